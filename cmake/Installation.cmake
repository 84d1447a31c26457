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

# The test installs the tree into a scratch prefix and finds there every
# file a program reads under KESTRANO.
if(ORBX_BUILD_TESTS)
  add_test(NAME check_installation
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_installation.cmake)
endif()
