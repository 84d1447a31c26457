// orbx_files_dates
