// Stub programs for the launchers' tests: shell scripts put into a folder
// in front of PATH (or anywhere) that record the argument vector they were
// started with, one argument a line, in "<folder>/<name>.args", and may
// then write files of their own.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>

#include "os/tests/support/wait_for.h"

namespace Launcher_Stubs {

// A directory of its own for the running test, the working directory while
// the object lives (removed afterwards).
class Scratch {
 public:
  Scratch()
      : previous_(std::filesystem::current_path()),
        path_(std::filesystem::temp_directory_path() /
              ("launchers_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_, path_;
};

// An environment variable set (or unset) while the object lives.
class Env {
 public:
  Env(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* v = std::getenv(name_.c_str())) previous_ = v;
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ~Env() {
    if (previous_)
      ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

inline void Write_File(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// PATH with `folder` in front.
inline std::string Path_With(const std::filesystem::path& folder) {
  const char* p = std::getenv("PATH");
  return folder.string() + ":" + (p ? p : "/usr/bin:/bin");
}

// Writes the stub `name` into `folder`; `then` is more shell lines run
// after the arguments are recorded (in the stub's working directory).
inline void Write_Stub(const std::filesystem::path& folder, const std::string& name,
                       const std::string& then = {}) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path script = folder / name;
  const std::filesystem::path record = folder / (name + ".args");
  {
    // A start made while STUB_CASE is set records under that case's name,
    // so that a late start of one case is never taken for the next's.
    std::ofstream out(script);
    out << "#!/bin/sh\n"
        << "r='" << record.string() << "'${STUB_CASE:+.$STUB_CASE}\n"
        << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$r.part\"\n"
        << "mv \"$r.part\" \"$r\"\n"
        << then << "\n";
  }
  ::chmod(script.c_str(), 0755);
}

// The argument vector a stub recorded (without the program name); with
// `wait`, waits for a stub started without waiting (a start the caller
// expects).  Empty when it was never started.
inline std::filesystem::path Record_Of(const std::filesystem::path& folder,
                                       const std::string& name) {
  const char* c = std::getenv("STUB_CASE");
  return folder / (name + ".args" + (c && *c ? std::string(".") + c : std::string()));
}

inline std::vector<std::string> Recorded_Arguments(const std::filesystem::path& folder,
                                                   const std::string& name, bool wait = true) {
  const std::filesystem::path record = Record_Of(folder, name);
  if (wait) Test_Wait::For_File(record);
  std::vector<std::string> args;
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) args.push_back(line);
  return args;
}

inline bool Was_Started(const std::filesystem::path& folder, const std::string& name) {
  return std::filesystem::exists(Record_Of(folder, name));
}

}  // namespace Launcher_Stubs
