// SHELX instruction files written from a structure.  The elements of the
// atoms are listed in SFAC with their numbers per cell in UNIT, and every
// atom line carries its element's SFAC number, so that the file ties its
// atoms to scattering factors.
#include <algorithm>
#include <cmath>

#include "orbx_structure_input_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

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

}  // namespace

void Write_Shx_File(std::string_view file_name, int job, std::string_view title, float wavelength,
                    int z, const Cell_Type& cell, const SpaceGroup_Record& group,
                    const Atom_Array& atoms) {
  const int unit = Writer_Unit(file_name);
  if (unit < 0 || File_Units::Open(unit, Trim_Right(file_name),
                                   {File_Units::Status::Replace, File_Units::Action::Write}) != 0) {
    Fail("Cannot open the file " + std::string(Trim_Right(file_name)) + " for writing");
    return;
  }
  auto line = [unit](std::string_view text) { File_Units::Write_Line(unit, text); };
  line("TITL " + std::string(Trim_Right(title)));
  const float w[1] = {wavelength};
  line("CELL " + Fields("f8.5", w) + Fields("f8.4", cell.lengths) + Fields("f7.3", cell.angles));
  line(Format_IO::Write("(a,i3)", "ZERR ", z) + "     " + Fields("f8.4", cell.length_sigmas) +
       Fields("f7.3", cell.angle_sigmas));
  if (group.Centrosymmetry_Code == 0) {
    line(" ERROR: Origin not at -1 ");
    File_Units::Close(unit);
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
  File_Units::Close(unit);
}

}  // namespace ORBX_Structure_Input
