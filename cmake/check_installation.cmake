# Installs the build tree BUILD_DIR into a scratch prefix and checks that it
# holds every file the programs read under $KESTRANO; removes the prefix.
string(RANDOM LENGTH 12 tag)
if(DEFINED ENV{ORBX_TEST_RUN_DIR})
  set(prefix "$ENV{ORBX_TEST_RUN_DIR}/installation_${tag}")
else()
  set(prefix "${BUILD_DIR}/Testing/installation_${tag}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE ${prefix})
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()
set(missing "")
foreach(f Html/valtren.html Html/Valtren.html Html/quendal.html Html/veskor.html
          Html/grenalt.html Html/fourier.html Html/stovalen.html Html/vistrelle.html
          Html/kestrano_news.html Html/kestrano_downloads.html PIR_data.txt
          Docs/magnetic_data.txt zintor_htman)
  if(NOT EXISTS "${prefix}/${f}")
    list(APPEND missing ${f})
  endif()
endforeach()
file(REMOVE_RECURSE ${prefix})
if(missing)
  message(FATAL_ERROR "Not installed: ${missing}")
endif()
message(STATUS "Every page and data file is installed")
