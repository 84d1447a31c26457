// The background points selected on the plot, and their file (".bgr").
#pragma once

#include <array>
#include <string>
#include <vector>

namespace Dravelin {

inline constexpr int Max_Background_Points = 300;
struct Background_Table {
  int N_Bgr_Points = 0;
  std::array<float, Max_Background_Points> Bgr_Pos{};
  std::array<float, Max_Background_Points> Bgr_Value{};
};
Background_Table& Background_Points();

// The lines of the file: the data file and format of profile 1, a heading
// and one line per point in table order.
std::vector<std::string> Background_Lines(const Background_Table& table);

}  // namespace Dravelin
