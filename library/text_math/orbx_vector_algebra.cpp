// orbx_vector_algebra
