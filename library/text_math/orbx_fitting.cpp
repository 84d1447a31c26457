// orbx_fitting
