// CFL files written: title, cell, space group and atoms, every value with
// its deviation in parentheses so that a file read back keeps them.
#include <algorithm>

#include "orbx_structure_input_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Input {

using namespace Internal;

namespace {

constexpr std::size_t Value_Text_Width = 30;

// The first width characters of the 30-character value(deviation) text.
std::string Value_Text(float value, float sigma, std::size_t width) {
  // The text is made at the full 30 characters and only then reduced to the column, so a column of
  // 12 keeps characters 1 to 12 and drops the other 18.
  std::string t;
  ORBX_Text::Value_Sigma_Text(value, sigma, t, Value_Text_Width);
  return Padded(t, Value_Text_Width).substr(0, width);
}

// Puts the six components on one line in their stored order, 11, 22, 33, 12, 13, 23, each in 14
// characters, 84 in all.
std::string Six_Values(const ORBX_Atoms::Aniso6& v, const ORBX_Atoms::Aniso6& s) {
  std::string line;
  for (int i = 0; i < 6; ++i) line += Value_Text(v[i], s[i], 14);
  return line;
}

}  // namespace

void Write_CFL(int unit, const Cell_Type& cell, const SpaceGroup_Record& group,
               const Atom_Array& atoms, std::optional<std::string_view> title) {
  auto line = [unit](std::string_view text) { File_Units::Write_Line(unit, text); };
  if (title) line("TITLE " + std::string(Trim_Right(*title)));
  line("!  Automatically generated CFL file (Write_CFL)");
  line("!        a           b           c         alpha        beta        gamma");
  std::string c = "Cell ";
  // Lengths come before angles, in 12-character columns that follow the order of the heading line
  // above.
  for (int i = 0; i < 3; ++i) c += Value_Text(cell.lengths[i], cell.length_sigmas[i], 12);
  for (int i = 0; i < 3; ++i) c += Value_Text(cell.angles[i], cell.angle_sigmas[i], 12);
  line(c);
  line(Format_IO::Write("(a,i3)", "!     Space Group # ", group.Group_Number));
  line("Spgr  " + Padded(group.HM_Symbol, Space_Group_Text_Width));
  // Passing the cell on lets each anisotropic atom also get its tensor in the other convention, on
  // a line that starts with "!".
  Write_CFL_Atoms(atoms, unit, &cell);
}

// Without a unit the lines go to standard output; without a cell the converted "!" lines are left
// out. An empty list gives a single remark and no heading.
void Write_CFL_Atoms(const Atom_Array& atoms, std::optional<int> unit_in, const Cell_Type* cell) {
  const int unit = unit_in.value_or(File_Units::Stdout_Unit);
  auto line = [unit](std::string_view text) { File_Units::Write_Line(unit, text); };
  const int n = std::max(0, std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size())));
  if (n == 0) {
    line("!  No atoms ...");
    return;
  }
  // Starting at 4 keeps w - 3 at 1 or more, so the unsigned subtraction in the heading cannot wrap
  // round. It also makes w the longest trimmed label when that exceeds 4.
  std::size_t w = 4;
  for (int i = 0; i < n; ++i) w = std::max(w, Trim_Right(atoms.atom[i].label).size());
  line("!     " + std::string(w - 3, ' ') +
       "Atom  Type     x/a           y/b           z/c           Biso          Occ           "
       "Spin    Charge    Info");
  for (int i = 0; i < n; ++i) {
    const Atom_Record& a = atoms.atom[i];
    const std::string label(Trim_Right(a.label));
    // Labels are aligned on the right with at least one blank before them, as w is never less than
    // a label's size. With w = 6, "O1" gets 5 blanks and a six-character label gets 1.
    std::string l = "Atom   " + std::string(w + 1 - label.size(), ' ') + label + "  " +
                    Padded(a.chem_symbol, 2) + "   ";
    for (int k = 0; k < 3; ++k) l += Value_Text(a.x[k], a.x_sigma[k], 14);
    l += Value_Text(a.biso, a.biso_sigma, 14);
    l += Value_Text(a.occ, a.occ_sigma, 14);
    // Moment and charge are plain numbers here, with no deviation in parentheses.
    l += Format_IO::Write("(2f8.2)", a.moment, a.charge);
    l += "   # " + Padded(a.info, ORBX_Atoms::Info_Width);
    line(l);
    if (a.thermal_type != "aniso") continue;
    if (a.u_type == "beta") {
      line("Beta   " + Six_Values(a.u, a.u_sigma));
      if (cell) {
        // Converting between beta and U multiplies each component by a factor of its own, so the
        // same routine also converts the deviations.
        line("!U_ij  " + Six_Values(ORBX_Cell::Aniso_Beta_to_U(a.u, *cell),
                                    ORBX_Cell::Aniso_Beta_to_U(a.u_sigma, *cell)));
      }
    } else if (a.u_type == "u_ij") {
      line("U_ij  " + Six_Values(a.u, a.u_sigma));
      if (cell) {
        line("!Beta  " + Six_Values(ORBX_Cell::Aniso_U_to_Beta(a.u, *cell),
                                    ORBX_Cell::Aniso_U_to_Beta(a.u_sigma, *cell)));
      }
    }
  }
}

}  // namespace ORBX_Structure_Input
