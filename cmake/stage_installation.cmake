# Installs the build tree BUILD_DIR into PREFIX quietly; a failure says why.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The installation tree ${PREFIX} could not be made: ${errors}")
endif()
