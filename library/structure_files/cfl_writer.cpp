// CFL files written: title, cell, space group and atoms, every value with
// its deviation in parentheses so that a file read back keeps them.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orbx_structure_input_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"
#include "text_math/read_back_guard.h"

namespace ORBX_Structure_Input {

using namespace Internal;

namespace {

// Longer than any field written here, so a text is first made in full and then cut. Cfl_Read_Back
// uses the same width to see the uncut length.
constexpr std::size_t Value_Text_Width = 30;
constexpr std::string_view Cell_Heading =
    "!        a           b           c         alpha        beta        gamma";

// The first width characters of the 30-character value(deviation) text.
std::string Value_Text(float value, float sigma, std::size_t width) {
  std::string t;
  ORBX_Text::Value_Sigma_Text(value, sigma, t, Value_Text_Width);
  // Padding first guarantees that substr yields exactly width characters, which keeps the columns
  // aligned. A longer text loses its end here without notice; the read-back check is what detects
  // that.
  return Padded(t, Value_Text_Width).substr(0, width);
}

std::string Six_Values(const ORBX_Atoms::Aniso6& v, const ORBX_Atoms::Aniso6& s) {
  std::string line;
  for (int i = 0; i < 6; ++i) line += Value_Text(v[i], s[i], 14);
  return line;
}

// Shared by the writing and the read-back code: the columns reported for a misread value are
// computed from these widths, so both must change together.
constexpr std::size_t Cell_Field_Width = 12;
constexpr std::size_t Atom_Field_Width = 14;
// Columns before an atom line's first coordinate beyond the label's width:
// "Atom   ", one blank, two after the label, the symbol and three blanks.
constexpr std::size_t Atom_Line_Lead = 15;

// At least 4, the length of the word "Atom" in the heading, which also keeps the w - 3 of the
// heading line from wrapping below zero.
std::size_t Label_Width(const Atom_Array& atoms, int n) {
  std::size_t w = 4;
  for (int i = 0; i < n; ++i) w = std::max(w, Trim_Right(atoms.atom[i].label).size());
  return w;
}

// Takes the smaller of the stated count and the list's real length, so that neither a count that
// is too large nor a negative one leads to indexing outside the list.
int Atom_Count(const Atom_Array& atoms) {
  return std::max(0, std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size())));
}

// Makes the atom block for both the complete file and Write_CFL_Atoms. With a null cell the
// anisotropic values are written only in their own form, without the converted comment line.
std::vector<std::string> Atom_Lines(const Atom_Array& atoms, const Cell_Type* cell) {
  std::vector<std::string> lines;
  auto line = [&lines](std::string text) { lines.push_back(std::move(text)); };
  const int n = Atom_Count(atoms);
  if (n == 0) {
    line("!  No atoms ...");
    return lines;
  }
  const std::size_t w = Label_Width(atoms, n);
  line("!     " + std::string(w - 3, ' ') +
       "Atom  Type     x/a           y/b           z/c           Biso          Occ           "
       "Spin    Charge    Info");
  for (int i = 0; i < n; ++i) {
    const Atom_Record& a = atoms.atom[i];
    const std::string label(Trim_Right(a.label));
    // Right-aligns the label. The widest label still has one blank before it, and w is the maximum
    // of all sizes, so the unsigned difference cannot wrap.
    std::string l = "Atom   " + std::string(w + 1 - label.size(), ' ') + label + "  " +
                    Padded(a.chem_symbol, 2) + "   ";
    for (int k = 0; k < 3; ++k) l += Value_Text(a.x[k], a.x_sigma[k], Atom_Field_Width);
    l += Value_Text(a.biso, a.biso_sigma, Atom_Field_Width);
    l += Value_Text(a.occ, a.occ_sigma, Atom_Field_Width);
    l += Format_IO::Write("(2f8.2)", a.moment, a.charge);
    // The "#" is what the reader splits on, so nothing that must be read as a number may follow
    // it.
    l += "   # " + Padded(a.info, ORBX_Atoms::Info_Width);
    line(l);
    if (a.thermal_type != "aniso") continue;
    if (a.u_type == "beta") {
      // Has to come straight after its atom line, because the reader looks for anisotropic values
      // only there.
      line("Beta   " + Six_Values(a.u, a.u_sigma));
      if (cell) {
        // The leading "!" keeps the reader from recognising the line as anisotropic values: it is
        // information for people. The deviations go through the same conversion as the values.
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
  return lines;
}

// Builds the whole file in memory, so that Write_CFL and Write_CFL_File give the same lines. The
// "Cell " prefix has five characters, which is where Cfl_Read_Back starts counting the cell's
// fields.
std::vector<std::string> Cfl_Lines(const Cell_Type& cell, const SpaceGroup_Record& group,
                                   const Atom_Array& atoms, std::optional<std::string_view> title) {
  std::vector<std::string> lines;
  if (title) lines.push_back("TITLE " + std::string(Trim_Right(*title)));
  lines.emplace_back("!  Automatically generated CFL file (Write_CFL)");
  lines.emplace_back(Cell_Heading);
  std::string c = "Cell ";
  for (int i = 0; i < 3; ++i)
    c += Value_Text(cell.lengths[i], cell.length_sigmas[i], Cell_Field_Width);
  for (int i = 0; i < 3; ++i)
    c += Value_Text(cell.angles[i], cell.angle_sigmas[i], Cell_Field_Width);
  lines.push_back(c);
  // Written as a comment: on reading, the group comes from the symbol on the Spgr line that
  // follows.
  lines.push_back(Format_IO::Write("(a,i3)", "!     Space Group # ", group.Group_Number));
  lines.push_back("Spgr  " + Padded(group.HM_Symbol, Space_Group_Text_Width));
  for (std::string& l : Atom_Lines(atoms, &cell)) lines.push_back(std::move(l));
  return lines;
}

// The values of an atom line's fields with their deviations: x, y, z, B, occupancy.
std::array<std::array<float, 2>, 5> Atom_Values(const Atom_Record& a) {
  return {{{a.x[0], a.x_sigma[0]},
           {a.x[1], a.x_sigma[1]},
           {a.x[2], a.x_sigma[2]},
           {a.biso, a.biso_sigma},
           {a.occ, a.occ_sigma}}};
}

// A value read back as it was written: to the places its deviation gave
// it (a quarter of the deviation at most), else to those of F14.5 or
// seven digits; its deviation to its last digit.
bool Same_Value(float got, float got_sigma, float value, float sigma) {
  const float dev = std::fabs(sigma);
  // The allowance that remains without a deviation: for 0.25 it is about 5.4e-6. A deviation of
  // 0.002 adds 0.0006 to it.
  const float places = 0.51e-5f + 1.0e-6f * std::fabs(value);
  // Written as a negated comparison so that a NaN on either side counts as a difference.
  if (!(std::fabs(got - value) <= 0.3f * dev + places)) return false;
  // A deviation below 1.0e-7 counts as none, and then the one read back is not compared.
  return dev < 1.0e-7f || std::fabs(std::fabs(got_sigma) - dev) <= 0.3f * dev + 1.0e-6f;
}

// The file's cell and atoms read back by the CFL reader.  A value whose
// text is longer than its field is cut there and runs into the next one:
// it reads as another number, or its deviation is lost.
std::optional<Read_Back_Guard::Refusal> Cfl_Read_Back(std::string_view text, const Cell_Type& cell,
                                                      const Atom_Array& atoms,
                                                      Read_Back_Guard::Field_Place& misread) {
  const std::vector<std::string> lines = Read_Back_Guard::Lines_Of(text);
  const auto at = [&](int line, std::size_t first, std::size_t width) {
    // Turns a 0-based start into 1-based columns: start 5 and width 12 become columns 6 to 17. The
    // place is also left in misread for the caller.
    misread = {line, static_cast<int>(first) + 1, static_cast<int>(first + width)};
    return Read_Back_Guard::Refusal{line, "a value reads back otherwise than it was written"};
  };
  // A value text that fills its field whole runs into the next one.
  const auto fills = [](float value, float sigma, std::size_t width) {
    std::string t;
    ORBX_Text::Value_Sigma_Text(value, sigma, t, Value_Text_Width);
    // A text exactly as long as its field is not cut, but it leaves no blank before the next
    // value, so it counts as too long as well.
    return Trim_Right(t).size() >= width;
  };
  const int n = Atom_Count(atoms);
  const std::size_t lead = Label_Width(atoms, n) + Atom_Line_Lead;
  int cell_line = 0, line = 0, i = 0;
  // First pass: lengths are tested before anything is parsed, so an overfull field is reported at
  // its own place and not as some later reading error.
  for (const std::string& l : lines) {
    ++line;
    if (l.rfind("Cell ", 0) == 0) {
      cell_line = line;
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t first = 5 + Cell_Field_Width * k;
        if (fills(cell.lengths[k], cell.length_sigmas[k], Cell_Field_Width))
          return at(line, first, Cell_Field_Width);
        // The angles follow the three lengths, so each one stands three fields further right:
        // alpha starts at 5 + 36 = 41.
        if (fills(cell.angles[k], cell.angle_sigmas[k], Cell_Field_Width))
          return at(line, first + 3 * Cell_Field_Width, Cell_Field_Width);
      }
    }
    if (l.rfind("Atom ", 0) != 0 || i >= n) continue;
    const Atom_Record& a = atoms.atom[static_cast<std::size_t>(i++)];
    const auto want = Atom_Values(a);
    for (std::size_t f = 0; f < 5; ++f)
      if (fills(want[f][0], want[f][1], Atom_Field_Width))
        return at(line, lead + Atom_Field_Width * f, Atom_Field_Width);
  }
  Cell_Type cell_back;
  SpaceGroup_Record group_back;
  Atom_Array back;
  Clear();
  // Uses the ordinary reader, so the check covers what a later user of the file would get,
  // including the cell and space-group tests. It also overwrites the shared error state.
  Cfl_Get_Structure(lines, static_cast<int>(lines.size()), cell_back, group_back, back);
  // A file the reader refuses is reported with the reader's own line and message.
  if (Structure_Input_Error)
    return Read_Back_Guard::Refusal{Structure_Input_Line, Structure_Input_Message};
  line = cell_line;
  for (int k = 0; k < 3; ++k) {
    const std::size_t first = 5 + Cell_Field_Width * static_cast<std::size_t>(k);
    if (!Same_Value(cell_back.lengths[k], cell_back.length_sigmas[k], cell.lengths[k],
                    cell.length_sigmas[k]))
      return at(line, first, Cell_Field_Width);
    if (!Same_Value(cell_back.angles[k], cell_back.angle_sigmas[k], cell.angles[k],
                    cell.angle_sigmas[k]))
      return at(line, first + 3 * Cell_Field_Width, Cell_Field_Width);
  }
  i = 0;
  line = 0;
  // Second pass: the reader stores atoms in file order, so the i-th atom line, the i-th atom
  // written and the i-th atom read belong together.
  for (const std::string& l : lines) {
    ++line;
    if (l.rfind("Atom ", 0) != 0 || i >= n) continue;
    // Fewer atoms came back than were written; the test also guards the index into back.
    if (i >= back.natoms) return Read_Back_Guard::Refusal{line, "an atom line does not read back"};
    const Atom_Record& a = atoms.atom[static_cast<std::size_t>(i)];
    const Atom_Record& b = back.atom[static_cast<std::size_t>(i)];
    const auto want = Atom_Values(a);
    const auto got = Atom_Values(b);
    for (std::size_t f = 0; f < 5; ++f)
      if (!Same_Value(got[f][0], got[f][1], want[f][0], want[f][1]))
        return at(line, lead + Atom_Field_Width * f, Atom_Field_Width);
    ++i;
  }
  return std::nullopt;
}

// The field under the heading comment nearest above the place.
std::string Cfl_Field_Name(std::span<const std::string> lines,
                           const Read_Back_Guard::Field_Place& place) {
  // A first column of 0 means that no field is known, so there is no name to look up.
  if (place.first == 0) return {};
  // Searches upwards from the line above the place; line numbers are 1-based, hence the k - 1 in
  // the index. The space-group and generator comments are passed over because they head no
  // columns.
  for (int k = place.line - 1; k >= 1; --k) {
    const std::string& above = lines[static_cast<std::size_t>(k - 1)];
    if (above.rfind('!', 0) == 0 && above.find("Space Group") == std::string::npos &&
        above.find("Automatically") == std::string::npos)
      return Read_Back_Guard::Heading_Word(above, place.first, place.last);
  }
  return {};
}

}  // namespace

// Writes straight to an open unit, without the read-back check that Write_CFL_File makes.
void Write_CFL(int unit, const Cell_Type& cell, const SpaceGroup_Record& group,
               const Atom_Array& atoms, std::optional<std::string_view> title) {
  for (const std::string& l : Cfl_Lines(cell, group, atoms, title)) File_Units::Write_Line(unit, l);
}

// Writes the atom block alone, to standard output when no unit is given.
void Write_CFL_Atoms(const Atom_Array& atoms, std::optional<int> unit_in, const Cell_Type* cell) {
  const int unit = unit_in.value_or(File_Units::Stdout_Unit);
  for (const std::string& l : Atom_Lines(atoms, cell)) File_Units::Write_Line(unit, l);
}

// Joins the lines into one text and hands it over together with a check that reads it back and
// compares it with the cell and atoms given.
void Write_CFL_File(std::string_view file_name, const Cell_Type& cell,
                    const SpaceGroup_Record& group, const Atom_Array& atoms,
                    std::optional<std::string_view> title) {
  std::string text;
  for (const std::string& l : Cfl_Lines(cell, group, atoms, title)) text += l + "\n";
  // Shared by the two callbacks below: the check records in it where a value went wrong, and the
  // naming callback uses that place when it is handed the same line without columns.
  Read_Back_Guard::Field_Place misread;
  Write_Read_Back_Checked(
      file_name, text, [&](std::string_view t) { return Cfl_Read_Back(t, cell, atoms, misread); },
      [&](std::span<const std::string> lines, const Read_Back_Guard::Field_Place& at) {
        // A value cut at its field's end has no asterisks to find.
        return Cfl_Field_Name(lines, at.first == 0 && at.line == misread.line ? misread : at);
      });
}

}  // namespace ORBX_Structure_Input
