// A tag of the running test process for the names of its scratch files, so
// that two runs of one test executable (two suites on one build tree) keep
// apart.  A death test's child that runs the test again from the start
// (the "threadsafe" style) is told the parent's tag through the
// environment, and finds the files the parent made.
#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace Test_Run {

inline const std::string& Tag() {
  static const std::string tag = [] {
    if (const char* inherited = std::getenv("ORBX_TEST_RUN_TAG")) return std::string(inherited);
    std::string own = std::to_string(::getpid());
    ::setenv("ORBX_TEST_RUN_TAG", own.c_str(), 1);
    return own;
  }();
  return tag;
}

}  // namespace Test_Run
