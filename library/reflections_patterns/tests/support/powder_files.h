// Test support of the powder-data tests (beside reference_data.h): fixture
// paths, scratch files
// written from a text, readers run on an opened unit, and the columns that
// an independent reader gave for a fixture.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reference_data.h"
#include "reflections_patterns/orbx_powder_data.h"
#include "text_math/file_units.h"

#include <gtest/gtest.h>

namespace Powder_Test {

namespace pd = ORBX_Powder_Data;

inline std::string Fixture(std::string_view name) {
  return Test_Support::Data_Path("powder/" + std::string(name));
}

// A file written from a text in the working directory of the test, removed
// when the object goes.
class Scratch_File {
 public:
  explicit Scratch_File(std::string_view text, std::string_view name = "scratch.dat")
      : path_(std::to_string(::getpid()) + "_" + std::string(name)) {
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~Scratch_File() { std::remove(path_.c_str()); }
  Scratch_File(const Scratch_File&) = delete;
  Scratch_File& operator=(const Scratch_File&) = delete;
  const std::string& Path() const { return path_; }
  std::string Text() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string path_;
};

// Runs one reader on a file opened on a free unit, as its callers do.
template <class Reader>
void Read_Unit(Reader reader, const std::string& path, pd::Diffraction_Pattern& p) {
  const int unit = File_Units::Free_Unit();
  ASSERT_EQ(
      File_Units::Open(unit, path,
                       {.status = File_Units::Status::Old, .action = File_Units::Action::Read}),
      0)
      << path;
  reader(unit, p);
  File_Units::Close(unit);
}

// The x and y columns of a cross-read (lines starting with '#' skipped).
inline std::vector<std::pair<double, double>> Columns(const std::string& path) {
  std::vector<std::pair<double, double>> c;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    double x = 0, y = 0;
    if (s >> x >> y) c.emplace_back(x, y);
  }
  return c;
}

}  // namespace Powder_Test
