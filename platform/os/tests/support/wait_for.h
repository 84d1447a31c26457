// Waiting in tests for what another process makes: a program started
// without waiting, a stand-in that records its arguments.  The wait ends as
// soon as the result is there, so its bound only matters when something is
// wrong; it is generous because a loaded machine (two test runs and a build
// beside each other, sanitizers) can hold a new process back for seconds.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace Test_Wait {

inline constexpr std::chrono::seconds Generous_Bound{120};

// Waits until `done()` holds; false when the bound passed first.
inline bool Until(const std::function<bool()>& done,
                  std::chrono::steady_clock::duration bound = Generous_Bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Waits until the file exists.  Writers that the tests wait for put the
// file in place whole (written under another name, then renamed), so a file
// that exists is complete.
inline bool For_File(const std::filesystem::path& file,
                     std::chrono::steady_clock::duration bound = Generous_Bound) {
  return Until([&] { return std::filesystem::exists(file); }, bound);
}

// Waits until the file holds exactly `text` (for writers that cannot
// rename, such as a shell's redirection).
inline bool For_Content(const std::filesystem::path& file, const std::string& text,
                        std::chrono::steady_clock::duration bound = Generous_Bound) {
  return Until(
      [&] {
        std::ifstream in(file, std::ios::binary);
        return in && std::string(std::istreambuf_iterator<char>(in), {}) == text;
      },
      bound);
}

}  // namespace Test_Wait
