// SHELX instruction files written from a structure.  The elements of the
// atoms are listed in SFAC with their numbers per cell in UNIT, and every
// atom line carries its element's SFAC number, so that the file ties its
// atoms to scattering factors.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orbx_structure_input_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/read_back_guard.h"

namespace ORBX_Structure_Input {

using namespace Internal;

int Internal::Writer_Unit(std::string_view file_name) {
  constexpr int Default_Writer_Unit = 61;
  const int open_on = File_Units::Unit_Of_File(Trim_Right(file_name));
  if (open_on >= 0) {
    File_Units::Close(open_on);
    return open_on;
  }
  // Unit 61 only when free: opening a connected unit would close another
  // file of the program.
  return File_Units::Is_Connected(Default_Writer_Unit) ? File_Units::Free_Unit()
                                                       : Default_Writer_Unit;
}

namespace {

int Lattice_Code(std::string_view letter) {
  const std::string_view letters = "PIRFABC";
  const std::size_t k = letter.empty() ? std::string_view::npos : letters.find(letter[0]);
  return k == std::string_view::npos ? 1 : static_cast<int>(k) + 1;
}

// Fixed fields that a value may fill to their first column (an angle of
// 101.500 under F7.3): a blank is put before such a field, so that the line
// stays readable in free format; the layout is kept otherwise.
std::string Fields(std::string_view descriptor, std::span<const float> values) {
  std::string s;
  for (float v : values) {
    std::string f = Format_IO::Write(std::string("(") + std::string(descriptor) + ")", v);
    if (!f.empty() && f[0] != ' ') f.insert(f.begin(), ' ');
    s += f;
  }
  return s;
}

std::string Count_Text(float v) {
  const float r = std::nearbyint(v);
  if (std::fabs(v - r) < 0.01f) return Format_IO::Write("(1x,i0)", static_cast<int>(r));
  return Format_IO::Write("(1x,f0.2)", v);
}

// The names of the items of the CELL and ZERR lines, and the columns of
// an atom line as Write_Shx_File lays it out (a4,i3,4f11.5).
constexpr std::string_view Cell_Items[] = {"CELL", "lambda", "a",    "b",
                                           "c",    "alpha",  "beta", "gamma"};
constexpr std::string_view Zerr_Items[] = {
    "ZERR", "Z", "sigma(a)", "sigma(b)", "sigma(c)", "sigma(alpha)", "sigma(beta)", "sigma(gamma)"};
struct Atom_Column {
  std::string_view name;
  int first, last;
};
constexpr Atom_Column Atom_Columns[] = {{"label", 1, 4}, {"SFAC number", 5, 7},
                                        {"x", 8, 18},    {"y", 19, 29},
                                        {"z", 30, 40},   {"occupancy", 41, 51}};

std::string Shx_Field_Name(std::span<const std::string> lines,
                           const Read_Back_Guard::Field_Place& at) {
  if (at.line < 1 || at.line > static_cast<int>(lines.size()) || at.first == 0) return {};
  const std::string& l = lines[static_cast<std::size_t>(at.line - 1)];
  const auto item_name = [&](std::span<const std::string_view> names) -> std::string {
    const auto items = Read_Back_Guard::Items_Of(lines, at.line);
    for (std::size_t k = 0; k < items.size() && k < names.size(); ++k)
      if (at.first <= items[k].last && at.last >= items[k].first) return std::string(names[k]);
    return {};
  };
  if (l.rfind("CELL", 0) == 0) return item_name(Cell_Items);
  if (l.rfind("ZERR", 0) == 0) return item_name(Zerr_Items);
  for (const Atom_Column& c : Atom_Columns)
    if (at.first <= c.last && at.last >= c.first) return std::string(c.name);
  return {};
}

// The text read by the SHELX reader, which must give the atoms' sites again
// to the five places they were written with.  A value that filled its field
// runs into the one before it and reads otherwise, or not at all.
std::optional<Read_Back_Guard::Refusal> Shx_Read_Back(std::string_view text,
                                                      const Atom_Array& atoms, int n,
                                                      Read_Back_Guard::Field_Place& misread) {
  const std::vector<std::string> lines = Read_Back_Guard::Lines_Of(text);
  // Asterisks: a value that did not fit (the title is the user's text).
  for (std::size_t k = 1; k < lines.size(); ++k)
    if (lines[k].find('*') != std::string::npos)
      return Read_Back_Guard::Refusal{static_cast<int>(k) + 1, "a value does not fit its field"};
  // The atom lines are the last n before HKLF and END.
  const int first_atom = static_cast<int>(lines.size()) - 2 - n + 1;
  // A field full to its first column runs into the one before it.
  for (int i = 0; i < n; ++i) {
    const std::string& l = lines[static_cast<std::size_t>(first_atom + i - 1)];
    for (const Atom_Column& c : std::span(Atom_Columns).subspan(1)) {
      const std::size_t at = static_cast<std::size_t>(c.first - 1);
      if (at < l.size() && l[at] != ' ' && l[at - 1] != ' ') {
        misread = {first_atom + i, c.first, c.last};
        return Read_Back_Guard::Refusal{first_atom + i, "a value runs into the one before it"};
      }
    }
  }
  Cell_Type cell;
  SpaceGroup_Record group;
  Atom_Array back;
  Clear();
  Shx_Get_Structure(lines, static_cast<int>(lines.size()), cell, group, back);
  if (Structure_Input_Error)
    return Read_Back_Guard::Refusal{Structure_Input_Line, Structure_Input_Message};
  constexpr float Half_Unit = 0.51e-5f;
  for (int i = 0; i < n; ++i) {
    const Atom_Record& a = atoms.atom[static_cast<std::size_t>(i)];
    const Read_Back_Guard::Refusal refused{first_atom + i,
                                           "an atom line reads back otherwise than it was written"};
    if (i >= back.natoms) return refused;
    const Atom_Record& b = back.atom[static_cast<std::size_t>(i)];
    for (int k = 0; k < 3; ++k) {
      if (std::abs(b.x[k] - a.x[k]) <= Half_Unit + 3.0e-7f * std::abs(a.x[k])) continue;
      const Atom_Column& c = Atom_Columns[2 + k];
      misread = {refused.line, c.first, c.last};
      return refused;
    }
  }
  return std::nullopt;
}

}  // namespace

void Write_Shx_File(std::string_view file_name, int job, std::string_view title, float wavelength,
                    int z, const Cell_Type& cell, const SpaceGroup_Record& group,
                    const Atom_Array& atoms) {
  std::string text;
  auto line = [&text](std::string_view l) {
    text += l;
    text += '\n';
  };
  line("TITL " + std::string(Trim_Right(title)));
  const float w[1] = {wavelength};
  line("CELL " + Fields("f8.5", w) + Fields("f8.4", cell.lengths) + Fields("f7.3", cell.angles));
  line(Format_IO::Write("(a,i3)", "ZERR ", z) + "     " + Fields("f8.4", cell.length_sigmas) +
       Fields("f7.3", cell.angle_sigmas));
  if (group.Centrosymmetry_Code == 0) {
    line(" ERROR: Origin not at -1 ");
    // Not an instruction file for its reader: written as it stands.
    Write_Read_Back_Checked(file_name, text, {}, {});
    return;
  }
  const int code = Lattice_Code(group.Lattice_Letter);
  line(Format_IO::Write("(a,i2)", "LATT ", group.Centrosymmetry_Code == 1 ? -code : code));
  for (int i = 1; i < group.Reduced_Count && i < static_cast<int>(group.Operator_Texts.size());
       ++i) {
    line("SYMM " + Padded(Upper(group.Operator_Texts[static_cast<std::size_t>(i)]), 50));
  }
  // Elements in the order the atoms name them, with their numbers per cell:
  // occ is the site occupancy times the site multiplicity over the general
  // one, so occ times the general multiplicity counts the atoms of a site.
  std::vector<std::string> elements;
  std::vector<float> counts;
  const int n = std::max(0, std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size())));
  std::vector<int> type(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    const Atom_Record& a = atoms.atom[static_cast<std::size_t>(i)];
    const std::string e = a.chem_symbol.empty() ? Cut(a.label, 2) : a.chem_symbol;
    auto it = std::find(elements.begin(), elements.end(), e);
    if (it == elements.end()) {
      elements.push_back(e);
      counts.push_back(0.0f);
      it = elements.end() - 1;
    }
    const std::size_t k = static_cast<std::size_t>(it - elements.begin());
    type[static_cast<std::size_t>(i)] = static_cast<int>(k) + 1;
    counts[k] += a.occ * static_cast<float>(std::max(group.Multiplicity, 1));
  }
  std::string sfac = "SFAC", unit_line = "UNIT";
  for (std::size_t k = 0; k < elements.size(); ++k) {
    sfac += " " + elements[k];
    unit_line += Count_Text(counts[k]);
  }
  line(sfac);
  line(unit_line);
  if (job == 0) line("PATT ");
  if (job == 1) line("TREF ");
  if (job == 2) {
    line("L.S. 10");
    line("FVAR 1.0");
    line("WGHT 0.2");
    line("FMAP 2");
    for (int i = 0; i < n; ++i) {
      const Atom_Record& a = atoms.atom[static_cast<std::size_t>(i)];
      line(Format_IO::Write("(a4,i3,4f11.5)", Padded(a.label, 4), type[static_cast<std::size_t>(i)],
                            a.x, a.occ + 10.0f));
    }
  }
  line("HKLF 4");
  line("END ");
  // Atom lines only in a least-squares job.
  Read_Back_Guard::Field_Place misread;
  Write_Read_Back_Checked(
      file_name, text,
      [&](std::string_view t) { return Shx_Read_Back(t, atoms, job == 2 ? n : 0, misread); },
      [&](std::span<const std::string> lines, const Read_Back_Guard::Field_Place& at) {
        // A value that ran into its neighbour has no asterisks to find.
        return Shx_Field_Name(lines, at.first == 0 && at.line == misread.line ? misread : at);
      });
}

}  // namespace ORBX_Structure_Input
