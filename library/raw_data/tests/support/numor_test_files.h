// What the raw-data tests share: the committed fixtures of
// tools/raw_data/make_numors.py, their ".expected" value lists, scratch
// files written by a test, and the line-by-line writer of numor blocks.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "text_math/file_units.h"

namespace Numor_Test {

inline std::string Data(const std::string& name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}

// "key: v v v" and "key|text" lines.
struct Expected {
  std::map<std::string, std::vector<double>> values;
  std::map<std::string, std::string> texts;
  bool Has(const std::string& k) const { return values.count(k) != 0; }
  const std::vector<double>& operator[](const std::string& k) const { return values.at(k); }
};

inline Expected Read_Expected(const std::string& path) {
  Expected e;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t bar = line.find('|'), colon = line.find(':');
    if (bar != std::string::npos && (colon == std::string::npos || bar < colon)) {
      e.texts[line.substr(0, bar)] = line.substr(bar + 1);
    } else if (colon != std::string::npos) {
      std::istringstream words(line.substr(colon + 1));
      std::vector<double>& v = e.values[line.substr(0, colon)];
      double x;
      while (words >> x) v.push_back(x);
    }
  }
  return e;
}

inline std::vector<std::vector<double>> Read_Table(const std::string& path) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<double> row;
    double x;
    while (words >> x) row.push_back(x);
    rows.push_back(row);
  }
  return rows;
}

// A file of the test's own in a scratch directory of the process, removed
// when the process ends.
inline std::string Scratch(const std::string& name) {
  struct Directory {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("orbx_raw_data_" + std::to_string(::getpid()));
    Directory() { std::filesystem::create_directories(path); }
    ~Directory() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Directory dir;
  return (dir.path / name).string();
}

inline std::string Write_File(const std::string& name, const std::vector<std::string>& lines) {
  const std::string path = Scratch(name);
  std::ofstream out(path);
  for (const auto& l : lines) out << l << '\n';
  return path;
}

// A table of a record (frame_params, counts) as the .expected files list
// it: row after row, or column after column.
template <class Table>
std::vector<float> Row_Major(const Table& t) {
  std::vector<float> v;
  for (int r = 0; r < t.rows(); ++r)
    for (int c = 0; c < t.cols(); ++c) v.push_back(t(r, c));
  return v;
}
template <class Table>
std::vector<float> Column_Major(const Table& t) {
  std::vector<float> v;
  for (int c = 0; c < t.cols(); ++c)
    for (int r = 0; r < t.rows(); ++r) v.push_back(t(r, c));
  return v;
}

// A whole text file.
inline std::string Read_Text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Golden(const std::string& name) { return Read_Text(Data(name)); }

// What `write` puts on a unit, as text.
template <class Write>
inline std::string Listing(const std::string& name, Write write) {
  const std::string path = Numor_Test::Scratch(name);
  const int unit = File_Units::Free_Unit();
  EXPECT_EQ(File_Units::Open(unit, path,
                             {.status = File_Units::Status::Replace, .action = File_Units::Action::Write}),
            0);
  write(unit);
  File_Units::Close(unit);
  return Numor_Test::Read_Text(path);
}

inline std::vector<std::string> Read_Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace Numor_Test
