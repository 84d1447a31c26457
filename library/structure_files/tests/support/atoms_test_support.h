// Test support of the atoms and structure-file area: a temporary directory
// per test, files written and read whole, and the lines a routine writes on
// a file unit.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "structure_files/orbx_structure_input.h"
#include "text_math/file_units.h"

namespace Atoms_Test {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with
// the object.
class Temp_Dir {
 public:
  Temp_Dir() {
    std::string tmpl = (fs::temp_directory_path() / "atoms_files_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~Temp_Dir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Temp_Dir(const Temp_Dir&) = delete;
  Temp_Dir& operator=(const Temp_Dir&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // A file in a folder of a long name (made on the first call), so that its
  // path is longer than a message's own text may be: a message naming it
  // must keep it whole.
  std::string Long_File(const std::string& name) const {
    const fs::path folder = path_ / std::string(Long_Folder_Width, 'n');
    fs::create_directories(folder);
    return (folder / name).string();
  }
  static constexpr std::size_t Long_Folder_Width = 170;

 private:
  fs::path path_;
};

inline std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Write_File(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::vector<std::string> Split_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> Read_Lines(const std::string& path) {
  return Split_Lines(Read_File(path));
}

// The lines that body writes on the unit it is given (a file opened for
// the call and closed after it).
inline std::vector<std::string> Lines_Written(const std::function<void(int unit)>& body) {
  Temp_Dir dir;
  const std::string path = dir.File("out.txt");
  const int unit = File_Units::Free_Unit(20, 99);
  EXPECT_EQ(File_Units::Open(unit, path, {File_Units::Status::Replace, File_Units::Action::Write}),
            0);
  body(unit);
  File_Units::Close(unit);
  return Read_Lines(path);
}

// A fixture file of tests/data.
inline std::string Data_File(const std::string& name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}

// What a structure reader fills.
struct Structure {
  ORBX_Structure_Input::Cell_Type cell;
  ORBX_Structure_Input::SpaceGroup_Record group;
  ORBX_Structure_Input::Atom_Array atoms;
  ORBX_Structure_Input::Job_Info job;
};

}  // namespace Atoms_Test
