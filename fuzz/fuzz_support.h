// Small helpers shared by the fuzz targets.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// Takes values off the front of the input: numbers of any trivial type
// (zero bytes once the input runs out) and the rest as text.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  template <class T>
  T Take() {
    static_assert(std::is_trivially_copyable_v<T>);
    T v{};
    const std::size_t n = sizeof(T) < size_ ? sizeof(T) : size_;
    if (n > 0) std::memcpy(&v, data_, n);
    data_ += n;
    size_ -= n;
    return v;
  }
  // An integer in [lo, hi].
  int Take_In(int lo, int hi) {
    const auto u = Take<std::uint16_t>();
    return lo + static_cast<int>(u % static_cast<unsigned>(hi - lo + 1));
  }
  std::string_view Rest() const { return {reinterpret_cast<const char*>(data_), size_}; }
  std::size_t Left() const { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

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
