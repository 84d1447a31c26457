// What the calculators' tests share: a scratch directory made current for
// one test, and reading a text file.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Calculator_Test {

inline std::string Data(const std::string& name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}

// The current directory belongs to the whole process, so objects that overlap must end in the
// reverse order of their making, or old_ puts back the wrong one.
class Scratch_Dir {
 public:
  explicit Scratch_Dir(const std::string& name)
      : old_(std::filesystem::current_path()),
        dir_(std::filesystem::temp_directory_path() /
             ("calculator_" + name + "_" + std::to_string(::getpid()))) {
    // Process numbers come round again, so leftovers of an earlier run under the same name are
    // cleared first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~Scratch_Dir() {
    // Step out before deleting, so that the process is not left in a directory that is gone.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      v.push_back(e.path().filename().string());
    return v;
  }

 private:
  std::filesystem::path old_, dir_;
};

// A file that cannot be opened gives an empty list, just as an empty file does.
inline std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

inline void Write_File(const std::string& file, const std::string& text) {
  std::ofstream(file) << text;
}

}  // namespace Calculator_Test
