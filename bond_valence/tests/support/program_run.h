// Test support of the bond-valence tools: a fixture that runs one of the
// programs in a directory of its own, on files the test writes there.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os/os.h"
#include "text_math/tests/support/test_files.h"

extern char** environ;

namespace Bond_Valence_Test_Support {

class Program_Run : public ::testing::Test {
 protected:
  // The program's path from the environment variable `variable`, else
  // `name` on PATH.
  Program_Run(std::string variable, std::string name) : variable_(std::move(variable)), name_(std::move(name)) {}

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           (name_ + "_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string& file, const std::vector<std::string>& lines) {
    std::ofstream f(dir_ / file);
    for (const auto& l : lines) f << l << "\n";
  }
  std::string Exe() const {
    const char* exe = std::getenv(variable_.c_str());
    return exe ? exe : name_;
  }
  // Runs the program with `args` in the test's directory, its standard
  // output to "terminal.txt"; the exit status.
  int Run(const std::vector<std::string>& args) {
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(dir_);
    std::vector<std::string> argv = {Exe()};
    argv.insert(argv.end(), args.begin(), args.end());
    const int rc = OS::Run_Program_To_File(argv, (dir_ / "terminal.txt").string());
    std::filesystem::current_path(here);
    return rc;
  }
  // The same with the lines of `input` as its standard input.
  int Run_With_Input(const std::vector<std::string>& args, const std::vector<std::string>& input) {
    Write("input.txt", input);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, (dir_ / "input.txt").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, (dir_ / "terminal.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words = {Exe()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(dir_);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, words[0].c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    std::filesystem::current_path(here);
    if (err != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<std::string> Lines(const std::string& file) {
    return Text_Math_Test_Support::Read_Lines(dir_ / file);
  }
  std::vector<std::string> Terminal() { return Lines("terminal.txt"); }
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    return Count(lines, text) > 0;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos;
    return n;
  }

  std::filesystem::path dir_;

 private:
  std::string variable_, name_;
};

// The same for the cases of a table, each in a directory of its own under
// the test's: Run_Case writes `text` as `file` there and runs the program
// in it with `args`.
class Case_Runs : public Program_Run {
 protected:
  using Program_Run::Program_Run;
  void SetUp() override {
    Program_Run::SetUp();
    root_ = dir_;
  }
  void TearDown() override {
    dir_ = root_;
    Program_Run::TearDown();
  }
  int Run_Case(const std::string& name, const std::string& file, const std::string& text,
               const std::vector<std::string>& args) {
    dir_ = root_ / name;
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / file, std::ios::binary) << text;
    return Run(args);
  }
  std::filesystem::path root_;
};

// The numbers of a line, read one after another up to the first word that
// is none.
inline std::vector<float> Numbers(const std::string& s) {
  std::istringstream in(s);
  std::vector<float> v;
  float f;
  while (in >> f) v.push_back(f);
  return v;
}

}  // namespace Bond_Valence_Test_Support
