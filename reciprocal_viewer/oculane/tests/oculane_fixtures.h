// Input files of Oculane's window tests, and the pixel of a reciprocal
// point in the main window's drawing pane.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "reciprocal_viewer/oculane/oculane_param.h"
#include "window_kit/window_kit.h"

namespace Oculane_Fixtures {

// A directory of the test's own, removed afterwards.
class Scratch_Directory {
 public:
  Scratch_Directory() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("oculane_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::create_directories(path_);
  }
  ~Scratch_Directory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Scratch_Directory(const Scratch_Directory&) = delete;
  Scratch_Directory& operator=(const Scratch_Directory&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An environment variable set (or unset) for the test's time.
class Env_Setting {
 public:
  Env_Setting(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ~Env_Setting() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  Env_Setting(const Env_Setting&) = delete;
  Env_Setting& operator=(const Env_Setting&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A body-centred cubic cell, a = 4 A: in the plane l = 0 the nodes with
// h + k odd are absent.
inline const std::string Centred_Cubic =
    "TITLE body-centred\nCELL 4.0 4.0 4.0 90 90 90\nSPGR I m -3 m\nHKLFIL bcc.hkl\n";
// Observed reflections of the plane l = 0 and one of l = 1.
inline const std::string Centred_Cubic_Hkl =
    "1 1 0 10.0 1.0\n2 0 0 40.0 1.0\n2 2 0 100.0 1.0\n0 2 0 40.0 1.0\n1 0 1 70.0 1.0\n";

inline std::filesystem::path Write_File(const std::filesystem::path& dir, const std::string& name,
                                        const std::string& text) {
  std::ofstream(dir / name) << text;
  return dir / name;
}

struct Pixel {
  int column = 0;
  int row = 0;
};
// Where the reciprocal point (x, y) in 1/A lies in the drawing pane, from
// the scale and the centring that the plot's limits give.
inline Pixel Pixel_Of(double x, double y) {
  const auto& s = Oculane::State();
  const double w = Window_Kit::Drawing_Width(0);
  const double h = Window_Kit::Drawing_Height(0);
  const double sc = s.Plot_Scale;
  const auto& lim = s.Plot_Limits;
  const double left = lim[0] * sc - (w - (lim[1] - lim[0]) * sc) / 2.0;
  const double top = lim[3] * sc + (h - (lim[3] - lim[2]) * sc) / 2.0;
  return {static_cast<int>(std::floor(x * sc - left)), static_cast<int>(std::floor(top - y * sc))};
}

}  // namespace Oculane_Fixtures
