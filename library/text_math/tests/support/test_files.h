// Test support of the text and maths area: its fixtures and the files its
// tests read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "text_math/file_units.h"

namespace Text_Math_Test_Support {

// A fixture of the area's tests: tests/data/<name>.
std::string Data_File(std::string_view name);
// The lines of a text file, without their line ends (none for a missing
// file).
std::vector<std::string> Read_Lines(const std::filesystem::path& path);
// Every byte of a file (empty for a missing file).
std::string Read_File(const std::filesystem::path& path);

// The lines that a writer puts on a unit opened on a scratch file of its
// own, one file per process (CTest runs the cases of a test program side by
// side); the file is removed after it is read.
template <class Writer>
std::vector<std::string> Written_Lines(Writer write) {
  const std::string file =
      ::testing::TempDir() + "orbx_written_lines_" + std::to_string(::getpid()) + ".txt";
  const int u = File_Units::Free_Unit(20, 99);
  File_Units::Open_Options o;
  o.status = File_Units::Status::Replace;
  o.action = File_Units::Action::Write;
  EXPECT_EQ(File_Units::Open(u, file, o), 0);
  write(u);
  File_Units::Close(u);
  std::vector<std::string> lines = Read_Lines(file);
  std::remove(file.c_str());
  return lines;
}

}  // namespace Text_Math_Test_Support
