// What the tests of KestranoW share: the bundled example they run and the
// search of the text pane's lines.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Kestrano_W_Example {

// The console program's bundled example (ORBX_TEST_DATA_DIR is the test's
// source directory, refinement/windowed).
inline const std::filesystem::path Example =
    std::filesystem::path(ORBX_TEST_DATA_DIR) / ".." / "console" / "examples" / "nacl";

inline bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}
inline long Count(const std::vector<std::string>& lines, const std::string& text) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The example's control file and data into `to`, the data under `data_name`.
inline void Copy_Example(const std::filesystem::path& to,
                         const std::string& data_name = "nacl.dat") {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  fs::copy_file(Example / "nacl.pcr", to / "nacl.pcr", fs::copy_options::overwrite_existing);
  fs::copy_file(Example / "nacl.dat", to / data_name, fs::copy_options::overwrite_existing);
}

}  // namespace Kestrano_W_Example
