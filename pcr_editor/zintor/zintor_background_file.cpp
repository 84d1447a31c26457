// The points of a background file (".bgr").
#include <array>

#include "text_math/orbx_text.h"
#include "zintor/zintor_files.h"

namespace Zintor {

std::vector<Background_File_Point> Read_Background_File_Lines(const std::vector<std::string>& lines) {
  std::vector<Background_File_Point> points;
  for (const std::string& raw : lines) {
    // The cut comes before the leading blanks are dropped, so those blanks use up part of the 150
    // characters.
    std::string line = raw.substr(0, 150);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '!') continue;
    line.erase(0, first);
    std::array<float, 4> v{};
    std::array<int, 4> iv{};
    int count = 0;
    ORBX_Text::GETNUM(line, v, iv, count);
    // A rejected line is passed over silently and reading goes on.
    if (ORBX_Text::Text_Error_Flag || (count != 2 && count != 3)) continue;
    // "12.5 300 0" and "12.5 300" both store code 0; only has_code tells them apart.
    points.push_back({v[0], v[1], count == 3 ? v[2] : 0.0f, count == 3});
  }
  return points;
}

}  // namespace Zintor
