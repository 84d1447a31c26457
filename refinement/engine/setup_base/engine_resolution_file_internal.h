// What the sources of Resolution_File share: the open resolution file and
// its lines.
#pragma once

#include <optional>
#include <string>

#include "engine/data_model/record_declarations.h"
#include "reflections_patterns/orbx_data_lines.h"

namespace Resolution_File::Internal {

inline constexpr std::size_t Irf_Line_Width = 132;

// The resolution file of the run: open from one pattern to the next while
// consecutive patterns name it (Irf_Kept_Open), its name and its lines
// with their count, so that a later block goes on where the previous one
// ended and every fault names its line.
struct Irf_State {
  bool Irf_Kept_Open = false;
  std::string name;
  int unit = 0;
  std::optional<ORBX_Data_Lines::Line_Source> lines;
};
Irf_State& State();

}  // namespace Resolution_File::Internal
