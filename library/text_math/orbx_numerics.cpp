// orbx_numerics
