// The hkl generator's positions and the crystal-system rule.
#include "hklgen.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "fit_selection.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Dravelin {

// Turns the plot's x window into sin(theta)/lambda limits, generates the reflections of the trial
// cell and group between them, and converts each one back to a mark at a plot position. The single
// static record returned here is shared with the dialogs, so the symbol and cell they store are
// what the mark generation reads. The window and position conversions are inverses of each other
// and must change together. The crystal-system rules stand apart: the dialogs call them to keep
// the cell consistent before marks are made.
HklGen_State_Record& HklGen_State() {
  static HklGen_State_Record s;
  return s;
}

// Monoclinic leaves beta as its one free angle, so the unique axis is b. On false the array keeps
// what the caller put in it.
bool Free_Cell_Parameters(std::string_view crystal_system, std::array<bool, 6>& free) {
  const std::string_view s = ORBX_Kit::Trim_Right(crystal_system);
  if (s == "Triclinic") free = {true, true, true, true, true, true};
  else if (s == "Monoclinic") free = {true, true, true, false, true, false};
  else if (s == "Orthorhombic") free = {true, true, true, false, false, false};
  else if (s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal") free = {true, false, true, false, false, false};
  else if (s == "Cubic") free = {true, false, false, false, false, false};
  else return false;
  return true;
}

// Works from the free parameters and overwrites the others, so it must run after the free ones are
// set: a trigonal cell 4, 7, 9 becomes 4, 4, 9 with angles 90, 90, 120.
void Tie_Cell(std::string_view crystal_system, std::array<float, 6>& c) {
  const std::string_view s = ORBX_Kit::Trim_Right(crystal_system);
  if (s == "Triclinic") return;
  if (s == "Monoclinic") c[3] = c[5] = 90.0f;
  else if (s == "Orthorhombic") c[3] = c[4] = c[5] = 90.0f;
  else if (s == "Tetragonal") c[1] = c[0], c[3] = c[4] = c[5] = 90.0f;
  else if (s == "Trigonal" || s == "Hexagonal") c[1] = c[0], c[3] = c[4] = 90.0f, c[5] = 120.0f;
  else if (s == "Cubic") c[1] = c[2] = c[0], c[3] = c[4] = c[5] = 90.0f;
}

namespace {

// d of a time of flight t = dtt1 d + dtt2 d^2; false when the quadratic
// has no real root.
bool Tof_D(float t, float dtt1, float dtt2, float& d) {
  const float disc = dtt1 * dtt1 + 4.0f * dtt2 * t;
  if (disc < 0.0f) return false;
  const float r = std::sqrt(disc);
  // With dtt1 3, dtt2 1 and t 10 the discriminant is 49 and d is 2. Both roots divide by dtt2, so
  // the caller must keep it away from zero.
  d = (r - dtt1) / (2.0f * dtt2);
  if (!(d > 0.0f)) d = -(r + dtt1) / (2.0f * dtt2);
  return true;
}

}  // namespace

bool HklGen_Window(std::string_view x_space, float x_min, float x_max, float c1, float dtt2, float& s_lo,
                   float& s_hi, std::string& message) {
  const std::string_view x = ORBX_Kit::Trim_Right(x_space);
  constexpr float four_pi = 4.0f * std::numbers::pi_v<float>;
  if (x == "2theta") {
    // Half of 2theta is the Bragg angle: 60 degrees at wavelength 2 give 0.5 / 2 = 0.25.
    s_lo = ORBX_Numerics::Sine_Degrees_sp(0.5f * x_min) / c1;
    s_hi = ORBX_Numerics::Sine_Degrees_sp(0.5f * x_max) / c1;
  } else if (x == "TOF") {
    // So small a dtt2 counts as zero and the law becomes linear, d = TOF / dtt1. As s is 1 / (2d),
    // the largest time gives the lower limit and the smallest time the upper one.
    if (std::fabs(dtt2) <= 1.0e-20f) {
      s_lo = c1 / (2.0f * x_max);
      s_hi = c1 / (2.0f * x_min);
    } else {
      float d_lo = 0, d_hi = 0;
      if (!Tof_D(x_max, c1, dtt2, d_lo) || !Tof_D(x_min, c1, dtt2, d_hi)) {
        message = "No d-spacing for the TOF window: dtt1^2 + 4 dtt2 TOF < 0";
        return false;
      }
      s_lo = 0.5f / d_lo;
      s_hi = 0.5f / d_hi;
    }
  } else if (x == "d-space") {
    s_lo = 0.5f / x_max;
    s_hi = 0.5f / x_min;
  } else if (x == "q-space") {
    s_lo = x_min / four_pi;
    s_hi = x_max / four_pi;
  } else if (x == "s-space") {
    s_lo = 0.5f * x_min;
    s_hi = 0.5f * x_max;
  } else {
    message = "xspace not permited";
    return false;
  }
  if (s_lo <= 0.0f && s_hi <= 0.0f) {
    message = "Bad window limits";
    return false;
  }
  // A window that starts at or below zero is lifted to a small positive limit; it then passes the
  // product test only when s_hi is at least 0.5. The negated comparison below also refuses NaN.
  if (s_lo <= 1.0e-4f) s_lo = 2.0e-4f;
  if (!(s_lo * s_hi >= 1.0e-4f)) {
    message = "Error liminf*limsup < 0.0001";
    return false;
  }
  return true;
}

// The last line also takes any name not tested before it, so an unknown x-space has to be refused
// by HklGen_Window first.
float HklGen_Position(std::string_view x_space, float s, float c1, float dtt2) {
  const std::string_view x = ORBX_Kit::Trim_Right(x_space);
  if (x == "2theta") return std::asin(c1 * s) * 360.0f / std::numbers::pi_v<float>;
  if (x == "TOF") return c1 / (2.0f * s) + dtt2 / (4.0f * s * s);
  if (x == "d-space") return 0.5f / s;
  if (x == "q-space") return 4.0f * std::numbers::pi_v<float> * s;
  return 2.0f * s;
}

void HklGen_Generate_Marks(std::string_view x_space, float x_min, float x_max,
                           const ORBX_Powder_Data::Diffraction_Pattern& first, int& error, std::string& message) {
  error = -1;
  message.clear();
  HklGen_State_Record& st = HklGen_State();
  float s_lo = 0, s_hi = 0;
  if (!HklGen_Window(x_space, x_min, x_max, first.Lambda1, first.Lambda2, s_lo, s_hi, message)) return;
  for (float v : st.Cell)
    if (!(v > 0.0f)) {
      message = "Wrong cell parameters";
      return;
    }
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Set_SpaceGroup(st.Symbol, group);
  st.Crystal_System = ORBX_Kit::Cut_Text(group.Crystal_System, 12);
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({st.Cell[0], st.Cell[1], st.Cell[2]}, {st.Cell[3], st.Cell[4], st.Cell[5]}, cell);
  // The count is estimated a little past the window, and its limit is tested before the list is
  // allocated from it.
  const long estimate = std::max(0, ORBX_Hkl::Estimate_Reflection_Count(s_hi + 0.2f, cell.volume, std::nullopt,
                                                                        group.Multiplicity));
  if (estimate > Max_Generated_Reflections) {
    message = "The window asks for more than 200000 reflections: narrow the plot or take a smaller cell";
    return;
  }
  std::vector<ORBX_Hkl::Reflection_Record> list(static_cast<std::size_t>(estimate));
  int count = 0;
  ORBX_Hkl::Generate_Hkl_Sorted(cell, group, true, s_lo, s_hi, "s", count, list);
  count = std::clamp(count, 0, static_cast<int>(list.size()));
  // The failure returns are all above this line. A new check belongs above it too, or a refused
  // run would wipe the old marks.
  HKL_Gen_List& g = Generated_Reflections();
  g.Position.assign(static_cast<std::size_t>(count), 0.0f);
  g.Tick_Top.assign(static_cast<std::size_t>(count), 0.0f);
  g.Label.assign(static_cast<std::size_t>(count), std::string());
  const int n = std::min<int>(first.Npts, static_cast<int>(std::min(first.X.size(), first.Y.size())));
  for (int j = 0; j < count; ++j) {
    const auto k = static_cast<std::size_t>(j);
    const auto& h = list[k].H;
    g.Label[k] = ORBX_Kit::Padded_To_Width(
        " " + std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]), 30);
    const float x = HklGen_Position(x_space, list[k].S, first.Lambda1, first.Lambda2);
    g.Position[k] = x;
    if (n > 0) {
      // The index counts from 1, hence the clamp and the i - 1: a mark left of the first point
      // takes the first height, one right of the last point the last height.
      const int i = std::clamp(ORBX_Numerics::Bisect_Interval_Index(first.X, n, x), 1, n);
      g.Tick_Top[k] = first.Y[static_cast<std::size_t>(i - 1)];
    }
  }
  g.N_Refl = count;
  error = 0;
}

}  // namespace Dravelin
