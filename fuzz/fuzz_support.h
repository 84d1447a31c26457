// Small helpers shared by the fuzz targets.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Fuzz_Support {

// The input as text.
inline std::string_view As_Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The lines of the input, split at each '\n' (a last line without one
// counts; an empty input has no lines).
inline std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t cut = text.find('\n');
    lines.push_back(text.substr(0, cut));
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return lines;
}

// The input written to a file of its own in the temporary directory, for
// readers that open files by name; the file is removed when the object goes.
class Temp_File {
 public:
  Temp_File(const std::uint8_t* data, std::size_t size, std::string_view extension = ".dat") {
    const auto dir = std::filesystem::temp_directory_path();
    path_ = (dir / ("orbx_fuzz_" + std::to_string(::getpid()) + std::string(extension))).string();
    if (std::FILE* f = std::fopen(path_.c_str(), "wb")) {
      if (size > 0) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
  }
  ~Temp_File() { std::remove(path_.c_str()); }
  Temp_File(const Temp_File&) = delete;
  Temp_File& operator=(const Temp_File&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A free unit with the existing file open on it, or -1 when it cannot be
// opened.
inline int Open_Unit(const std::string& path, File_Units::Action action,
                     File_Units::Form form = File_Units::Form::Formatted,
                     File_Units::Access access = File_Units::Access::Sequential) {
  const int unit = File_Units::Free_Unit(20, 99);
  const File_Units::Open_Options o{File_Units::Status::Old, action, form, access};
  return File_Units::Open(unit, path, o) == 0 ? unit : -1;
}

// A formatted unit on /dev/null for the listings a target writes, opened
// once per process.
inline int Listing_Unit() {
  static const int unit = Open_Unit("/dev/null", File_Units::Action::Write);
  return unit;
}

// One variable of every kind that Format_IO reads, and the items that
// refer to them.
struct Every_Kind {
  std::int8_t small = 0;
  std::int16_t mid = 0;
  int n = 0;
  std::int64_t big = 0;
  float x = 0;
  double y = 0;
  bool b = false;
  std::string word;

  std::vector<Format_IO::In_Item> Items() {
    using K = Format_IO::In_Item::Kind;
    return {{K::Int8, &small}, {K::Real4, &x},   {K::Text, &word}, {K::Logical, &b},
            {K::Real8, &y},    {K::Int16, &mid}, {K::Int64, &big}, {K::Int32, &n}};
  }
};

}  // namespace Fuzz_Support
