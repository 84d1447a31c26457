// Support of the Fourier program's tests: scratch directories, runs of the
// real program with its standard input and output on files, file texts.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Fourier_Test {

namespace fs = std::filesystem;

inline fs::path Data_Dir() { return fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data"; }

// The directories made by Scratch_Dir, removed when the program's tests
// all passed (kept for a look otherwise).
struct Scratch_Cleanup : ::testing::Environment {
  std::vector<fs::path> dirs;
  void TearDown() override {
    if (::testing::UnitTest::GetInstance()->Passed())
      for (const fs::path& d : dirs) fs::remove_all(d);
  }
};
inline Scratch_Cleanup& Scratch_Dirs() {
  static Scratch_Cleanup* cleanup =
      static_cast<Scratch_Cleanup*>(::testing::AddGlobalTestEnvironment(new Scratch_Cleanup));
  return *cleanup;
}

// A fresh directory of the running test.
inline fs::path Scratch_Dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path dir = fs::temp_directory_path() / ("fourier_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Scratch_Dirs().dirs.push_back(dir);
  return dir;
}

inline void Write_File(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs the program (path in FOURIER) in `dir` with the arguments, its
// standard input from `input` and its standard output into dir/console.txt
// (started by argument vector, no shell).  With `terminal`, the terminal's
// files are there instead (not in `dir`, which may be a file system under
// test) and standard error goes to terminal/errors.txt.  The exit status.
inline int Run_Fourier(const fs::path& dir, const std::vector<std::string>& args,
                       const std::string& input = "", const fs::path& terminal = {}) {
  const char* program = std::getenv("FOURIER");
  if (program == nullptr) return -1;
  const fs::path at = terminal.empty() ? dir : terminal;
  Write_File(at / "stdin.txt", input);
  const std::string in_name = (at / "stdin.txt").string(), out_name = (at / "console.txt").string(),
                    err_name = (at / "errors.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int in = open(in_name.c_str(), O_RDONLY);
    const int out = open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    if (!terminal.empty()) {
      const int err = open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0) _exit(126);
      dup2(err, 2);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace Fourier_Test
