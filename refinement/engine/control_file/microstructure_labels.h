// The comment lines that head the coefficients of the anisotropic
// broadening models in a control file, with the slots of the phase
// parameters they head and the layout of their value and code lines: the
// strain terms of a strain model (from slot 18) and the size harmonics of a
// size model (from slot 51).  The writer writes them; the editor names the
// coefficients by the words of the same lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Control_File {

struct Coefficient_Line {
  std::string_view label;  // the comment line, "!" first
  int first = 0;           // first slot
  int count = 0;
  int width = 14;  // the value fields
  int decimals = 6;
  int code_decimals = 2;
};

// The strain terms of Strain-Model `model`: the quartic form's S_hkl of a
// Laue class (-2: monoclinic with c unique), or with `harmonic` the
// spherical or cubic harmonics of the strain; empty for a model without
// terms.
std::vector<Coefficient_Line> Strain_Term_Lines(int model, bool harmonic);
// The size harmonics of Size-Model `model` (15 to 22, either sign).
std::vector<Coefficient_Line> Size_Harmonic_Lines(int model);
// The hkl-dependent shift terms of a ModS of the Laue-class formulation
// (101 to 114, -102): the second-order ones from slot 64, the fourth-order
// ones from 70.
std::vector<Coefficient_Line> Shift_Term_Lines(int mods);
// The coefficient names of lines, in slot order: the words of the labels
// after the "!" and before a mark in parentheses ("(Strain)", "(Laue: m3)").
std::vector<std::string> Coefficient_Names(const std::vector<Coefficient_Line>& lines);

}  // namespace Control_File
