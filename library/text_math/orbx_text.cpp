// orbx_text
