// Small helpers shared by the fuzz targets.
#pragma once

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace Fuzz_Support {

// The input as text.
inline std::string_view As_Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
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

}  // namespace Fuzz_Support
