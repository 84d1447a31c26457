// The hkl generator of the plot: the reflections of a trial cell and space
// group inside the plotted x range, as marks in the plot's x-space; the
// rule by which the crystal system ties the cell parameters.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "reflections_patterns/orbx_powder_data.h"

namespace Dravelin {

struct HklGen_State_Record {
  std::string Symbol = "P b m n";  // as the group gives it back
  std::string Typed_Symbol;
  std::string Crystal_System;
  std::array<float, 6> Cell{5, 5, 5, 90, 90, 90};  // a, b, c, alpha, beta, gamma
  std::array<float, 6> Reference{}, Divisor{};
  bool Open = false;
};
HklGen_State_Record& HklGen_State();

// The free parameters of a crystal system (a, b, c, alpha, beta, gamma);
// false for a name that is none of the seven.
bool Free_Cell_Parameters(std::string_view crystal_system, std::array<bool, 6>& free);
// The followers (b = a, c = a) and the fixed angles of the system; nothing
// for an unknown name.
void Tie_Cell(std::string_view crystal_system, std::array<float, 6>& cell);

// The window of the plot as sin(theta)/lambda limits: false with the
// message for an x-space not handled, limits that give no window, or a
// time of flight whose quadratic has no root there.
bool HklGen_Window(std::string_view x_space, float x_min, float x_max, float lambda_or_dtt1, float dtt2,
                   float& s_lo, float& s_hi, std::string& message);
// A sin(theta)/lambda value in the plot's x-space.
float HklGen_Position(std::string_view x_space, float s, float lambda_or_dtt1, float dtt2);

// The marks of the group of the stored symbol for the working cell over
// the window, into Generated_Reflections(), each as high as the first
// profile at its position; on failure (error -1 with the message) the
// previous marks stay.
void HklGen_Generate_Marks(std::string_view x_space, float x_min, float x_max,
                           const ORBX_Powder_Data::Diffraction_Pattern& first, int& error, std::string& message);

}  // namespace Dravelin
