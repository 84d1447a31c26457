// Test support of the bond-valence tools: a fixture that runs one of the
// programs in a directory of its own, on files the test writes there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/os.h"
#include "text_math/tests/support/test_files.h"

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

}  // namespace Bond_Valence_Test_Support
