// Reading a structure file by kind: the file's lines are read once and
// handed to the reader of its kind; a failure names the file and the line.
#include <algorithm>

#include "geometry_maps/orbx_geometry.h"
#include "orbx_structure_input_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text_bytes.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Input {

using namespace Internal;

namespace {

enum class Kind { Cfl, Cif, Pcr, Shx };

Kind Kind_Of(std::optional<std::string_view> mode) {
  if (!mode) return Kind::Cfl;
  const std::string m = Lower(mode->substr(0, 3));
  if (m == "cif") return Kind::Cif;
  if (m == "pcr") return Kind::Pcr;
  if (m == "shx") return Kind::Shx;
  return Kind::Cfl;
}

// The lines of a file, read in one pass, or false with "The file <name>
// contains nothing".  The lines of free-format files (all but CIF, whose
// syntax takes tabs itself and whose text fields keep them) read their
// tabs as blanks.
bool Read_Lines(std::string_view file_name, std::vector<std::string>& lines,
                bool free_format = true) {
  const std::string name(Trim_Right(file_name));
  lines.clear();
  const int unit = File_Units::Free_Unit();
  if (unit > 0 && File_Units::File_Exists(name) &&
      File_Units::Open(unit, name,
                       {.status = File_Units::Status::Old, .action = File_Units::Action::Read,
                        .free_format = free_format}) == 0) {
    std::string line;
    while (File_Units::Read_Line(unit, line) == 0) lines.push_back(line);
    File_Units::Close(unit);
  }
  if (lines.empty()) {
    Fail_Naming("The file ", name, " contains nothing");
    return false;
  }
  // A binary file chosen by mistake is named with its first such line,
  // before a reader takes its bytes for a cell or a group; none of its
  // lines is handed on.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!ORBX_Kit::Holds_Binary_Bytes(lines[i])) continue;
    const int line = static_cast<int>(i) + 1;
    Fail_Naming("binary data, not the text of a structure file (", name,
                ", line " + std::to_string(line) + ")", line);
    lines.clear();
    return false;
  }
  return true;
}

// The working lines: from the list when it holds lines, else from the file
// (and into the list when one is given).  CIF lines are kept whole: a CIF
// line may be 2048 characters long and a value cut at 132 would be lost.
bool Working_Lines(std::string_view file_name, Text_Line_List* line_list, Kind kind,
                   std::vector<std::string>& work) {
  if (line_list && line_list->nlines > 0) {
    work.assign(line_list->line.begin(),
                line_list->line.begin() +
                    std::min<std::size_t>(line_list->line.size(),
                                          static_cast<std::size_t>(line_list->nlines)));
  } else {
    if (!Read_Lines(file_name, work, kind != Kind::Cif)) return false;
    if (line_list) {
      line_list->nlines = static_cast<int>(work.size());
      line_list->line.clear();
      for (const std::string& l : work) line_list->line.push_back(Cut(l, Text_Line_Width));
    }
  }
  if (kind != Kind::Cif) {
    for (std::string& l : work) {
      if (l.size() > Working_Line_Width) l.resize(Working_Line_Width);
    }
  }
  return true;
}

// The file name and the line added to a reader's message.
void Locate_Failure(std::string_view file_name) {
  if (!Structure_Input_Error) return;
  if (Structure_Input_Message.rfind("The file ", 0) == 0) return;  // names the file already
  const int line = Structure_Input_Line;
  const std::string after = (line > 0 ? ", line " + std::to_string(line) : std::string()) + ")";
  Fail_Naming(std::string(Trim_Right(Structure_Input_Message)) + " (", Trim_Right(file_name), after,
              line);
}

void Dispatch(Kind kind, const std::vector<std::string>& work, Cell_Type& cell,
              SpaceGroup_Record& group, Atom_Array& atoms, std::optional<int> phase_number,
              Job_Info* job, std::optional<std::string_view> frame_choice) {
  const int n = static_cast<int>(work.size());
  switch (kind) {
    case Kind::Cif:
      Cif_Get_Structure(work, n, cell, group, atoms, frame_choice, phase_number);
      break;
    case Kind::Pcr:
      Pcr_Get_Structure(work, n, cell, group, atoms, frame_choice, phase_number);
      break;
    case Kind::Shx:
      Shx_Get_Structure(work, n, cell, group, atoms, frame_choice);
      break;
    case Kind::Cfl:
      Cfl_Get_Structure(work, n, cell, group, atoms, frame_choice, phase_number, job);
      break;
  }
}

}  // namespace

void Read_Structure_File(std::string_view file_name, Cell_Type& cell, SpaceGroup_Record& group,
                         Atom_Array& atoms, std::optional<std::string_view> mode,
                         std::optional<int> phase_number, Job_Info* job, Text_Line_List* line_list,
                         std::optional<std::string_view> frame_choice) {
  if (job) Reset_Job_Info(*job);
  Reset_Outputs(group, atoms);
  Clear();
  const Kind kind = Kind_Of(mode);
  std::vector<std::string> work;
  if (!Working_Lines(file_name, line_list, kind, work)) return;
  Dispatch(kind, work, cell, group, atoms, phase_number, job, frame_choice);
  Locate_Failure(file_name);
}

void Read_Molecular_Crystal_File(std::string_view file_name,
                                 ORBX_Molecules::Molecular_Crystal_Record& crystal,
                                 std::optional<std::string_view> mode,
                                 std::optional<int> phase_number, Job_Info* job,
                                 Text_Line_List* line_list,
                                 std::optional<std::string_view> frame_choice) {
  if (job) Reset_Job_Info(*job);
  crystal = ORBX_Molecules::Molecular_Crystal_Record{};
  Reset_Error_Structure_Input();
  const Kind kind = Kind_Of(mode);
  std::vector<std::string> work;
  if (!Working_Lines(file_name, line_list, kind, work)) return;
  Atom_Array atoms;
  Dispatch(kind, work, crystal.Cell, crystal.SpaceGroup, atoms, phase_number, job, frame_choice);
  if (kind == Kind::Cfl) {
    // A failure of the structure stays reported: the molecules do not clear it.
    const bool failed = Structure_Input_Error;
    const std::string message = Structure_Input_Message;
    const int line = Structure_Input_Line;
    Cfl_Get_Molecules(work, static_cast<int>(work.size()), crystal);
    if (failed && !Structure_Input_Error) Fail(message, line);
  }
  Locate_Failure(file_name);
  if (Structure_Input_Error) return;
  crystal.N_Free = std::max(atoms.natoms, 0);
  crystal.Free_Atoms.assign(atoms.atom.begin(), atoms.atom.begin() + crystal.N_Free);
  const auto& l = crystal.Cell.lengths;
  if (l[0] > 0.0f && l[1] > 0.0f && l[2] > 0.0f) {
    for (auto& m : crystal.Molecules) m.Is_Positioned = true;
  }
}

void File_To_Line_List(std::string_view file_name, Text_Line_List& line_list) {
  line_list = Text_Line_List{};
  std::vector<std::string> lines;
  if (!Read_Lines(file_name, lines)) return;
  line_list.nlines = static_cast<int>(lines.size());
  for (const std::string& l : lines) line_list.line.push_back(Cut(l, Text_Line_Width));
}

void Cfl_Get_Molecules(Lines lines, int line_count,
                       ORBX_Molecules::Molecular_Crystal_Record& crystal) {
  line_count = Clamped_Count(line_count, lines);
  if (line_count <= 0) return;
  // A molecule block starts with a MOLE or MOLEX instruction; a title or a
  // comment that merely contains the letters ("Molecular crystal") is not one.
  auto is_molecule_line = [&](int k) {
    const std::string u = Upper(Trim_Left(Line(lines, k)));
    return u.rfind("MOLE", 0) == 0;
  };
  int count = 0;
  for (int k = 1; k <= line_count; ++k) count += is_molecule_line(k) ? 1 : 0;
  if (count == 0) return;
  crystal.Molecules.assign(static_cast<std::size_t>(count), ORBX_Molecules::Molecule_Record{});
  crystal.N_Mol = count;
  int j = 1;
  for (int m = 0; m < count; ++m) {
    while (j <= line_count && !is_molecule_line(j)) ++j;
    ORBX_Molecules::Molecule_Record& mol = crystal.Molecules[static_cast<std::size_t>(m)];
    ORBX_Molecules::Read_Molecule_Lines(lines, j, line_count, mol);
    if (ORBX_Molecules::Molecules_Error) {
      Fail(ORBX_Molecules::Molecules_Error_Message, std::min(j, line_count));
      crystal.N_Mol = m;
      crystal.Molecules.resize(static_cast<std::size_t>(m));
      return;
    }
    Structure_Input_Error = false;
    Structure_Input_Message.clear();
    // The orientation frame of this molecule, before the next MOLE line.
    for (++j; j <= line_count; ++j) {
      const std::string t(Trim_Left(Line(lines, j)));
      const std::string u = Upper(t.substr(0, 9));
      if (u == "XYZ_FRAME") {
        const std::vector<float> v = Numbers(Columns(t, 10, t.size()), 10);
        if (v.size() >= 9) {
          const Vec3 p1{v[0], v[1], v[2]}, p2{v[3], v[4], v[5]}, p0{v[6], v[7], v[8]};
          ORBX_Geometry::Molecule_Orientation_Angles(p1, p2, p0, crystal.Cell.Cr_Orth_cel,
                                                     mol.Orientation[0], mol.Orientation[1],
                                                     mol.Orientation[2], nullptr, "D");
          mol.Centre = p0;
          ORBX_Molecules::Molecule_Rotation_Matrix(mol.Orientation_Type, mol.Orientation[0],
                                                   mol.Orientation[1], mol.Orientation[2],
                                                   mol.Euler_Matrix);
          mol.Is_Positioned = true;
          mol.Euler_Matrix_Set = true;
        }
        ++j;
        break;
      }
      if (u.substr(0, 4) == "MOLE") break;
    }
  }
}

}  // namespace ORBX_Structure_Input
