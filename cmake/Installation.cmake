# The installation directory that KESTRANO names: the help pages and data
# files the programs read from it.  The pages of GValtren, GQuendal and
# Zintor, PIR_data.txt and magnetic_data.txt are installed by their own
# directories; these are the pages the other programs open:
#   Html/veskor.html, grenalt.html  the calculators' Help
#   Html/fourier.html               GHarmesk's Help
#   Html/stovalen.html              GStovalen's Manual
#   Html/vistrelle.html             Vistrelle's Help
#   Html/kestrano_news.html, kestrano_downloads.html  Wendrel's web pages
install(FILES
  ${PROJECT_SOURCE_DIR}/calculators/veskor/Html/veskor.html
  ${PROJECT_SOURCE_DIR}/calculators/grenalt/Html/grenalt.html
  ${PROJECT_SOURCE_DIR}/fourier/gharmesk/Html/fourier.html
  ${PROJECT_SOURCE_DIR}/launchers/gstovalen/Html/stovalen.html
  ${PROJECT_SOURCE_DIR}/structure_viewer/vistrelle/Html/vistrelle.html
  ${PROJECT_SOURCE_DIR}/launchers/wendrel/Html/kestrano_news.html
  ${PROJECT_SOURCE_DIR}/launchers/wendrel/Html/kestrano_downloads.html
  DESTINATION Html)

# The tree as a user installs it, staged in the build directory by every
# build (kestrano/): the tests of the help commands and make demo run with
# KESTRANO naming it.
add_custom_target(kestrano_tree ALL
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${PROJECT_BINARY_DIR}/kestrano
          -P ${PROJECT_SOURCE_DIR}/cmake/stage_installation.cmake
  COMMENT "The installation tree in ${PROJECT_BINARY_DIR}/kestrano" VERBATIM)
if(TARGET pir_data_base)
  add_dependencies(kestrano_tree pir_data_base)
endif()
foreach(t test_gvaltren test_veskor_window)
  if(TARGET ${t})
    add_dependencies(${t} kestrano_tree)
    target_compile_definitions(${t} PRIVATE KESTRANO_TREE="${PROJECT_BINARY_DIR}/kestrano")
  endif()
endforeach()

# The test installs the tree into a scratch prefix and finds there every
# file a program reads under KESTRANO.
if(ORBX_BUILD_TESTS)
  add_test(NAME check_installation
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_installation.cmake)
endif()
