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
# In the sanitizer build (Debug, -O1 for the code under test) the tests' own
# code is compiled at -O0, which the sanitizers check as fully and which
# compiles in half the time.
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(ORBX_TEST_CODE_FLAGS -O1 -g1)
elseif(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(ORBX_TEST_CODE_FLAGS -O0)
else()
  set(ORBX_TEST_CODE_FLAGS)
endif()

# The linker: gold (of binutils, beside the default linker), which links the
# test executables, each with the static engine, in about 60 % of the time
# and with the same rules for the archives.
find_program(ORBX_GOLD ld.gold)
if(ORBX_GOLD AND NOT ORBX_FUZZ)
  add_link_options(-fuse-ld=gold)
endif()

# The code of the tests is compiled against one precompiled header of
# GoogleTest and the standard headers that most tests include
# (orbx_test_code below); it takes most of the parse of a test source.  The
# modules' code is compiled against one of the standard headers that most
# of it includes (orbx_module below): their parse took a third of the
# compile of a module's source at -O2.  ccache caches the compilations that
# use a precompiled header only with these sloppiness settings, which the
# launcher of those targets passes on.
set(ORBX_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <cmath> <cstdio> <cstdlib> <filesystem> <fstream> <functional>
  <map> <optional> <set> <sstream> <string> <vector>)
set(ORBX_CODE_PCH_HEADERS <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <map> <memory> <optional> <span> <string> <string_view> <utility>
  <vector>)
if(CCACHE_PROGRAM)
  set(ORBX_PCH_LAUNCHER ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
endif()

# The warnings of GCC 12's optimisers on the bounds of string copies are off
# in the code that uses a precompiled header: it reports their known false
# alarms in the standard string headers when the headers come from a
# precompiled header (clang has not those warnings; the sanitizer build
# checks the bounds as the code runs).
set(ORBX_PCH_WARNINGS ${ORBX_WARNINGS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ORBX_PCH_WARNINGS
    -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
endif()
set(ORBX_TEST_PCH_FLAGS ${ORBX_PCH_WARNINGS} ${ORBX_TEST_CODE_FLAGS})
set(ORBX_CODE_PCH_FLAGS ${ORBX_PCH_WARNINGS})

# _orbx_shared_pch(<target> <pch> <source> <flags> <headers> [<links>...])
# Compiles <target> with the lists <flags> against the shared precompiled
# header of the lists <headers>.  The header is made twice, by <pch> and
# (position-independent, for the users of the window kit, whose Qt asks for
# -fPIC) by <pch>_pic, from <source> with <flags> and linking <links>; which
# one a target uses is chosen at the end of its directory, when the
# libraries it links are defined.
function(_orbx_shared_pch target pch source flags headers)
  foreach(p ${pch} ${pch}_pic)
    if(NOT TARGET ${p})
      add_library(${p} OBJECT ${PROJECT_SOURCE_DIR}/cmake/${source})
      target_compile_options(${p} PRIVATE ${${flags}})
      if(ARGN)
        target_link_libraries(${p} PRIVATE ${ARGN})
      endif()
      target_precompile_headers(${p} PRIVATE ${${headers}})
      if(ORBX_PCH_LAUNCHER)
        set_target_properties(${p} PROPERTIES CXX_COMPILER_LAUNCHER "${ORBX_PCH_LAUNCHER}")
      endif()
    endif()
  endforeach()
  target_compile_options(${pch}_pic PRIVATE -fPIC)
  target_compile_options(${target} PRIVATE ${${flags}})
  if(ORBX_PCH_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${ORBX_PCH_LAUNCHER}")
  endif()
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL _orbx_pch_choice [[${target}]] [[${pch}]])")
endfunction()

# orbx_test_code(<target>)
# The flags of the tests' own code and the tests' precompiled header.
function(orbx_test_code target)
  _orbx_shared_pch(${target} orbx_test_pch test_pch.cpp
    ORBX_TEST_PCH_FLAGS ORBX_TEST_PCH_HEADERS GTest::gtest)
endfunction()

# Whether <target> or anything it links asks for position-independent code.
function(_orbx_wants_pic target out)
  set(todo ${target})
  set(seen)
  set(pic OFF)
  while(todo)
    list(POP_FRONT todo t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(t MATCHES "^Qt6::")
      set(pic ON)
      break()
    endif()
    if(NOT TARGET "${t}" OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(alias ${t} ALIASED_TARGET)
    if(alias)
      list(APPEND todo ${alias})
      continue()
    endif()
    get_target_property(p ${t} INTERFACE_POSITION_INDEPENDENT_CODE)
    get_target_property(options ${t} INTERFACE_COMPILE_OPTIONS)
    if(p OR "-fPIC" IN_LIST options)
      set(pic ON)
      break()
    endif()
    get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    if(libs)
      list(APPEND todo ${libs})
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(p ${t} POSITION_INDEPENDENT_CODE)
      if(p)
        set(pic ON)
        break()
      endif()
      get_target_property(imported ${t} IMPORTED)
      if(NOT imported)
        get_target_property(libs ${t} LINK_LIBRARIES)
        if(libs)
          list(APPEND todo ${libs})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${pic} PARENT_SCOPE)
endfunction()

function(_orbx_pch_choice target pch)
  _orbx_wants_pic(${target} pic)
  if(pic)
    target_precompile_headers(${target} REUSE_FROM ${pch}_pic)
    # clang takes a header only with the code model it was made with (g++
    # takes it either way): the target's own code is position-independent
    # too when only a library it links asked for it.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(${target} PRIVATE -fPIC)
    endif()
  else()
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()

# The modules' precompiled header: only GCC takes it (clang's would have to
# be made with each module's exact flags).
function(_orbx_code_pch target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    _orbx_shared_pch(${target} orbx_code_pch code_pch.cpp
      ORBX_CODE_PCH_FLAGS ORBX_CODE_PCH_HEADERS)
  endif()
endfunction()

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
  _orbx_code_pch(${name})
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
  orbx_test_code(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest orbx_test_main)
  target_compile_definitions(${name} PRIVATE
    ORBX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # The tests run (and are listed) through "cmake -E env", which takes any
  # number of settings.  Every test pins OpenBLAS to one kernel family (the
  # AVX2 one, which every machine we build on has): the normal equations are
  # summed through it, so the last digits of a refinement's golden files
  # would otherwise depend on the processor the library detects.
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;OPENBLAS_CORETYPE=Haswell;${T_ENV}")
  # The list of cases is made when the executable is built, so that a test
  # run only reads the build tree (two runs side by side would otherwise
  # both rewrite the lists as they start, and read each other's halves).
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE POST_BUILD
    DISCOVERY_TIMEOUT 120)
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
  orbx_test_code(${name})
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
    # The replay driver is compiled once for all the targets.
    if(NOT TARGET orbx_fuzz_replay)
      add_library(orbx_fuzz_replay OBJECT ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
      target_compile_options(orbx_fuzz_replay PRIVATE ${ORBX_WARNINGS} ${ORBX_TEST_CODE_FLAGS})
      target_include_directories(orbx_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
    endif()
    add_executable(fuzz_${name} ${src} $<TARGET_OBJECTS:orbx_fuzz_replay>)
    # The target's own code is test code here: the readers it replays keep
    # the build's flags.
    target_compile_options(fuzz_${name} PRIVATE ${ORBX_TEST_CODE_FLAGS})
    add_test(NAME fuzz_replay.${name}
             COMMAND fuzz_${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  else()
    return()
  endif()
  target_compile_options(fuzz_${name} PRIVATE ${ORBX_WARNINGS})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
endfunction()
