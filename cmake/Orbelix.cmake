# Shared build rules of the suite.

# Warnings for our own code.
set(ORBX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter)

# Include roots: headers are named from their area,
# "symmetry/orbx_space_groups.h", "window_kit/window_kit.h".  A module's
# internal header and .inc tables sit beside its sources and are named
# without a directory; scripts/check-layers keeps them private.
set(ORBX_INCLUDE_ROOTS ${PROJECT_SOURCE_DIR}/library ${PROJECT_SOURCE_DIR}/platform)

# The code of the tests themselves (not the code they test) is built with
# less optimisation and line tables only in the optimised build: the
# assertion macros make test sources the slowest to compile (about half of
# a cold build at -O2 -g, twice as fast at -O1 -g1), while the tests spend
# their time in the library and engine code, which keeps the build's flags.
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(ORBX_TEST_CODE_FLAGS -O1 -g1)
else()
  set(ORBX_TEST_CODE_FLAGS)
endif()

# orbx_module(<name> SOURCES ... [DEPENDS ...])
# One module of the library: an object library that the area's static
# library gathers, on the include roots.
function(orbx_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} OBJECT ${M_SOURCES})
  target_compile_options(${name} PRIVATE ${ORBX_WARNINGS})
  target_include_directories(${name} PUBLIC ${ORBX_INCLUDE_ROOTS})
  if(M_DEPENDS)
    target_link_libraries(${name} PUBLIC ${M_DEPENDS})
  endif()
endfunction()

# orbx_area(<name> MODULES ...)
# The static library of one library area, made of its modules' objects.
function(orbx_area name)
  cmake_parse_arguments(A "" "" "MODULES" ${ARGN})
  set(objs)
  foreach(m ${A_MODULES})
    list(APPEND objs $<TARGET_OBJECTS:${m}>)
  endforeach()
  add_library(${name} STATIC ${objs})
  target_link_libraries(${name} PUBLIC ${A_MODULES})
endfunction()

# orbx_test(<name> SOURCES ... LIBS ... [ENV ...])
# One GoogleTest executable beside the code it tests; every test case is a
# CTest test so that CTest runs them in parallel.  ORBX_TEST_DATA_DIR names
# the source directory, under which the fixtures lie in tests/data.
function(orbx_test name)
  if(NOT ORBX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${ORBX_WARNINGS} ${ORBX_TEST_CODE_FLAGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORBX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # The tests run (and are listed) through "cmake -E env", which takes any
  # number of settings.  Every test pins OpenBLAS to one kernel family (the
  # AVX2 one, which every machine we build on has): the normal equations are
  # summed through it, so the last digits of a refinement's golden files
  # would otherwise depend on the processor the library detects.
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;OPENBLAS_CORETYPE=Haswell;${T_ENV}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST)
endfunction()

# orbx_test_support(<name> SOURCES ... LIBS ...)
# The test-support library of one area (its tests/support/ folder): what
# the area's tests share, such as their own readers of the reference data.
# Its headers are named from the area root ("symmetry/tests/support/...");
# ORBX_TEST_DATA_DIR names the area's source directory, as for its tests.
function(orbx_test_support name)
  if(NOT ORBX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${S_SOURCES})
  target_compile_options(${name} PRIVATE ${ORBX_WARNINGS} ${ORBX_TEST_CODE_FLAGS})
  target_include_directories(${name} PUBLIC ${ORBX_INCLUDE_ROOTS})
  target_link_libraries(${name} PUBLIC ${S_LIBS} GTest::gtest)
  target_compile_definitions(${name} PRIVATE ORBX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# orbx_bench(<name> SOURCES ... LIBS ...)
function(orbx_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_compile_options(${name} PRIVATE ${ORBX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# orbx_use_cminpack(<target>)
# Links cminpack, the double-precision reference of the least-squares tests
# and benchmark, when it is installed, and defines ORBX_HAVE_CMINPACK.
function(orbx_use_cminpack target)
  find_library(CMINPACK_LIBRARY cminpack)
  find_path(CMINPACK_INCLUDE_DIR cminpack.h PATH_SUFFIXES cminpack-1)
  if(CMINPACK_LIBRARY AND CMINPACK_INCLUDE_DIR)
    target_link_libraries(${target} PRIVATE ${CMINPACK_LIBRARY})
    target_include_directories(${target} SYSTEM PRIVATE ${CMINPACK_INCLUDE_DIR})
    target_compile_definitions(${target} PRIVATE ORBX_HAVE_CMINPACK=1)
  endif()
endfunction()

# orbx_fuzz(<name> LIBS ...)
# The fuzz target fuzz/<name>.cpp (it defines LLVMFuzzerTestOneInput).  With
# ORBX_FUZZ on (the fuzz preset: clang, -fsanitize=fuzzer) it is a libFuzzer
# program; in the other builds it is linked with the replay driver and CTest
# replays its corpus fuzz/corpus/<name>/, so every seed and reproducer runs
# in the optimised and the sanitizer builds.
function(orbx_fuzz name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  set(src ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp)
  if(ORBX_FUZZ)
    add_executable(fuzz_${name} ${src})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  elseif(ORBX_BUILD_TESTS)
    add_executable(fuzz_${name} ${src} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay.${name}
             COMMAND fuzz_${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  else()
    return()
  endif()
  target_compile_options(fuzz_${name} PRIVATE ${ORBX_WARNINGS})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
endfunction()
