// The instruction scan: each line upper-cased and left-adjusted, the
// keyword recognised by its first letters, the numbers read in free format.
#include "valtren_input.h"

#include <string_view>

#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Valtren {

namespace {

// Strips leading spaces only, not tabs; a blank line gives an empty string, which matches no
// keyword.
std::string Upper_Left(std::string_view line) {
  const std::string s = ORBX_Text::Upper_Case_Copy(line);
  const auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

bool Starts(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }

// Columns count from 1, and a line too short gives an empty view. The view points into `s`, which
// must outlive it.
std::string_view From_Column(std::string_view s, std::size_t column) {
  return s.size() >= column ? s.substr(column - 1) : std::string_view();
}

}  // namespace

void Read_Valtren_Instructions(std::span<const std::string> lines, Valtren_Options& o) {
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const int line_number = static_cast<int>(index) + 1;
    const std::string s = Upper_Left(lines[index]);
    if (Starts(s, "TITL")) {
      o.Title = std::string(From_Column(s, 6));
    } else if (Starts(s, "BVPAR")) {
      o.Bvpar = true;
      if (static_cast<int>(o.Bv_Lines.size()) >= Max_Bv_Lines) {
        ++o.Bv_Lines_Ignored;
        continue;
      }
      // A BVPAR with nothing after it still stores an empty entry and uses up one of the kept
      // places.
      const auto blank = s.find(' ');
      std::string rest = blank == std::string::npos ? std::string() : Upper_Left(s.substr(blank));
      if (rest.size() > Bv_Line_Width) rest.resize(Bv_Line_Width);
      o.Bv_Lines.push_back(std::string(ORBX_Kit::Trim(rest)));
      // Pushed together with Bv_Lines: Valtren_Main uses one index for both when it names a
      // refused line.
      o.Bv_Line_Numbers.push_back(line_number);
    } else if (Starts(s, "DMAX")) {
      float dmax = 0, dangl = 0;
      if (Format_IO::Read_List(From_Column(s, 5), dmax, dangl) == 0) {
        o.dmax = dmax;
        o.dangl = dangl;
        o.Dmax_Line = line_number;
      } else {
        o.dmax = 3.2f;
        o.dangl = 0.0f;
        o.Dmax_Line = 0;
        o.Unread_Lines.push_back(line_number);
      }
    } else if (Starts(s, "TOL")) {
      float tol = 0;
      if (Format_IO::Read_List(From_Column(s, 4), tol) != 0) {
        tol = 20.0f;
        // Zero and negative values read correctly but still become 20, so "TOL 0" gives 20 with no
        // warning.
        o.Unread_Lines.push_back(line_number);
      } else if (tol < 0.001f) {
        tol = 20.0f;
      }
      o.tolerance = tol;
    } else {
      if (Starts(s, "DISTAN")) o.Distances = true;
      if (Starts(s, "RESTR")) o.Restraints = true;
      if (Starts(s, "MAP")) {
        // Set before the values are read, so an unreadable MAP line still requests a map, on the
        // default 32 x 32 x 32 grid.
        o.Map = true;
        Map_Instruction m;
        std::string species;
        if (Format_IO::Read_List(From_Column(s, 4), m.na, m.nb, m.nc, species, m.drmax) == 0) {
          m.species = species.substr(0, 4);
          o.map = m;
        } else {
          o.map = Map_Instruction{};
          o.Unread_Lines.push_back(line_number);
        }
        // Must follow both branches, since each replaces the whole struct and would reset Line to
        // 0.
        o.map.Line = line_number;
      } else if (Starts(s, "VDIST")) {
        o.Distortion = true;
      }
    }
  }
}

}  // namespace Valtren
