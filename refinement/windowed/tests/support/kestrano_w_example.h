// What the tests of KestranoW share: the bundled example they run and the
// search of the text pane's lines.
#pragma once

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "window_kit/window_kit_test_seam.h"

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

// A drag with the left button over the drawing pane of `window`: pressed
// at the first point, moved through the others, released at the last.
inline void Drag(int window, std::initializer_list<std::pair<int, int>> points) {
  namespace seam = Window_Kit::Test_Seam;
  const auto first = *points.begin(), last = *(points.end() - 1);
  seam::Send_Mouse(window, seam::Mouse_Action::Press, first.first, first.second);
  for (auto p = points.begin() + 1; p != points.end(); ++p)
    seam::Send_Mouse(window, seam::Mouse_Action::Move, p->first, p->second);
  seam::Send_Mouse(window, seam::Mouse_Action::Release, last.first, last.second);
}

}  // namespace Kestrano_W_Example
