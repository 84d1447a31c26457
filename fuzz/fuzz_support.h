// Small helpers shared by the fuzz targets.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/format_io.h"

// Defined by replay_main.cpp only: the corpus replay of the default and
// sanitizer builds reads every input in every way (see For_Ways).
extern "C" __attribute__((weak)) const int Orbx_Fuzz_Replay_Every_Way;

namespace Fuzz_Support {

// Reads the input in one of a target's ways (the kinds of phase, layouts,
// units): under libFuzzer the way of the input's size, so that a mutation
// that keeps the size keeps the way and the coverage it finds is the way's,
// and every way is met as the sizes vary; reading each input in every way
// opened its file as many times per input.  The corpus replay reads every
// input in every way.
template <class Way, std::size_t N, class Read>
void For_Ways(std::size_t size, const Way (&ways)[N], Read&& read) {
  if (&Orbx_Fuzz_Replay_Every_Way != nullptr) {
    for (const Way& w : ways) read(w);
  } else {
    read(ways[size % N]);
  }
}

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

// The scratch directory of this process, made at the first call:
// orbx_fuzz_<pid> in /dev/shm (a file system in memory, so that writing an
// input costs no disk), else in the temporary directory.  It is removed when
// the process ends, however it ends: libFuzzer's fork mode kills a child on
// a crash, a timeout or too much memory, and no destructor runs then.  A
// guardian process of its own, made once, waits on a pipe whose writing end
// only this process holds; the end of the process closes it, and the
// guardian removes the directory.
inline const std::filesystem::path& Scratch_Directory() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
      base = std::filesystem::temp_directory_path();
    const auto d = base / ("orbx_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d, ec);
    int fds[2];
    if (::pipe(fds) != 0) return d;
    const std::string name = d.string();
    const pid_t guardian = ::fork();
    if (guardian == 0) {
      // Out of the fuzzer's process group (a kill of the group leaves it),
      // with nothing open but the pipe's reading end.
      ::setsid();
      ::dup2(fds[0], 3);
      const int null = ::open("/dev/null", O_RDWR);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
      ::close_range(4, ~0U, 0);
      char c = 0;
      for (;;) {
        const ssize_t n = ::read(3, &c, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
      }
      ::execl("/bin/rm", "rm", "-rf", "--", name.c_str(), static_cast<char*>(nullptr));
      ::_exit(0);
    }
    ::close(fds[0]);
    if (guardian < 0) ::close(fds[1]);
    else ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return d;
  }();
  return dir;
}

// Makes the directory `name` in the scratch directory the current one, for
// a target whose reader or program works in the current directory.
inline void Enter_Directory(const std::string& name) {
  const std::filesystem::path dir = Scratch_Directory() / name;
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

// The input written to a file of its own in the scratch directory, for
// readers that open files by name; the file is removed when the object goes.
class Temp_File {
 public:
  Temp_File(const std::uint8_t* data, std::size_t size, std::string_view extension = ".dat") {
    path_ = (Scratch_Directory() / ("input" + std::string(extension))).string();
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
