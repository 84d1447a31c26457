// The kit's PostScript and enhanced-metafile hardcopies read back by the
// programs' tests: the page rendered, and the metafile's records walked.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "window_kit/window_kit_test_seam.h"

namespace Hardcopy_Files {

// The PostScript page rendered at 72 dpi (a pixel a point, so of the size
// the hardcopy was drawn at) into `png`; nullopt when it does not render.
inline std::optional<Window_Kit::Test_Seam::Image> Render_PostScript(const std::filesystem::path& ps,
                                                                     const std::filesystem::path& png) {
  const std::string gs = "/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" +
                         png.string() + "' '" + ps.string() + "' > /dev/null 2>&1";
  if (std::system(gs.c_str()) != 0) return std::nullopt;
  return Window_Kit::Test_Seam::Read_Png(png.string());
}

// What an enhanced metafile holds: whether its header says so and gives
// the file's size, the type of its last record (14, the end, when whole)
// and its count of polygons and polylines.
struct Emf_Outline {
  bool header = false;
  std::uint32_t last_record = 0;
  int figures = 0;
};
inline Emf_Outline Read_Emf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
  };
  Emf_Outline o;
  if (b.size() < 100) return o;
  o.header = u32(0) == 1 && u32(40) == 0x464D4520u /* " EMF" */ && u32(48) == b.size();
  for (std::size_t at = 0; at + 8 <= b.size() && u32(at + 4) >= 8; at += u32(at + 4)) {
    o.last_record = u32(at);
    o.figures += o.last_record == 3 || o.last_record == 4;
  }
  return o;
}

}  // namespace Hardcopy_Files
