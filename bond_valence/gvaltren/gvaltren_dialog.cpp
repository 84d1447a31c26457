// Dialog 101, the form of GValtren: its fields, shown from and read into
// the form data, the grids resized by their spinners, and the commands that
// clear, open, import, load and write the form.
#include <algorithm>
#include <filesystem>

#include "structure_files/orbx_structure_input.h"
#include "bond_valence/gvaltren/gvaltren.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace GValtren {

namespace {

namespace wk = Window_Kit;
namespace msg = ORBX_Messages;
namespace si = ORBX_Structure_Input;
using ORBX_Kit::Trim;

// Pairs of description and pattern, each closed by a bar. Open and Save As both use it, so the two
// choosers offer the same kind of file.
const char* const Cfl_Filter = "Valtren Input File|*.cfl|";

// A label carries no id, so nothing later in this file can address it; its text is fixed once the
// dialog is loaded. Text and Check take an id because their contents are read back and rewritten.
wk::Field Label(const char* text, int row, int column, int span = 1) {
  return {.kind = wk::Field_Kind::Label, .text = text, .row = row, .column = column, .column_span = span};
}
wk::Field Text(int id, int row, int column, int span = 1) {
  return {.id = id, .kind = wk::Field_Kind::Text, .row = row, .column = column, .column_span = span};
}
wk::Field Check(int id, const char* text, int row, int column) {
  return {.id = id, .kind = wk::Field_Kind::Check_Box, .text = text, .row = row, .column = column};
}

// Fills a one-column grid from a list. Grid rows count from 1 and the list from 0, hence the r -
// 1. With two atoms the rows are labelled "Atom #1" and "Atom #2"; with an empty list the grid is
// disabled but keeps three rows, so it doesn't collapse to nothing.
void Show_Grid(int grid, const std::vector<std::string>& texts, const char* label) {
  const int n = static_cast<int>(texts.size());
  wk::Enable_Field(Form_Dialog, grid, n > 0);
  wk::Set_Grid_Rows(Form_Dialog, grid, n > 0 ? n : 3);
  for (int r = 1; r <= n; ++r) {
    wk::Set_Grid_Row_Label(Form_Dialog, grid, r, std::string(label) + std::to_string(r));
    wk::Set_Cell_Text(Form_Dialog, grid, r, 1, texts[static_cast<std::size_t>(r - 1)]);
  }
}

// A structure file read with its lines; false after the box of a failure.
bool Read_Structure(const std::string& file, std::string_view kind, si::Text_Line_List* lines, int& atom_count,
                    ORBX_Cell::Cell_Type& cell, ORBX_Space_Groups::SpaceGroup_Record& group,
                    ORBX_Atoms::Atom_Array& atoms) {
  // The error flag tested below outlives this call, so it is reset first; otherwise an earlier
  // failure could be taken for one of this file.
  si::Reset_Error_Structure_Input();
  si::Read_Structure_File(file, cell, group, atoms, kind, std::nullopt, nullptr, lines);
  // Set before the failure test, because Load_Cfl_Into_Form uses the count to size its atom list
  // even when this function returns false.
  atom_count = atoms.natoms;
  // A file read without error but holding no atom also counts as a failure. The fixed text about
  // zero atoms serves that case, and also an error that left a blank message.
  if (si::Structure_Input_Error || atoms.natoms < 1) {
    msg::Show_Error_Box(si::Structure_Input_Error && !Trim(si::Structure_Input_Message).empty()
                            ? si::Structure_Input_Message
                            : std::string("The number of atoms is zero!, Check the CIF file "));
    return false;
  }
  return true;
}

// The texts of a grid's rows, as many as its spinner says; false when one
// is blank.
bool Read_Grid(int spinner, int grid, std::vector<std::string>& texts) {
  // A negative spinner value is taken as 0; cast to std::size_t it would become a huge length.
  const int n = std::max(0, static_cast<int>(wk::Field_Integer(Form_Dialog, spinner)));
  texts.assign(static_cast<std::size_t>(n), std::string());
  for (int r = 1; r <= n; ++r) {
    // Trimming makes a cell of spaces count as blank. The first blank row ends the reading, and
    // the later entries stay empty strings. With a spinner of 0 no row is read and the result is
    // an empty list and true.
    texts[static_cast<std::size_t>(r - 1)] = std::string(Trim(wk::Cell_Text(Form_Dialog, grid, r, 1)));
    if (texts[static_cast<std::size_t>(r - 1)].empty()) return false;
  }
  return true;
}

// The chosen folder becomes the working directory, so that the files are
// read and written by their code where the user chose them.
void Enter_Directory_Of(const std::string& file) {
  // A name without a directory part leaves the working directory as it is.
  const std::string dir = OS::Directory_Part(file);
  if (!dir.empty()) OS::Change_Directory(dir);
}

}  // namespace

// Lays the form out on a grid of rows 0 to 10 and columns 0 to 4. Each of the two lists is a
// spinner paired with a one-column grid, so a whole atom or parameter line is typed into a single
// cell. The spinners' maxima bound how many rows the form can ask for.
void Load_Form_Dialog() {
  wk::Load_Dialog(
      {.id = Form_Dialog,
       .title = "Valtren GU-Interface",
       .fields = {Label("Code of files:", 0, 0), Text(Field::Code, 0, 1),
                  Label("Working Directory:", 0, 2), Text(Field::Work_Dir, 0, 3),
                  {.id = Field::Browse, .kind = wk::Field_Kind::Push_Button, .text = "Browse...", .row = 0,
                   .column = 4},
                  Label("Title:", 1, 0), Text(Field::Title, 1, 1, 4),
                  Label("SpaceGroup (HM or Hall symbol):", 2, 0), Text(Field::Space_Group, 2, 1),
                  Label("Cell parameters: (Sigmas are optional)", 2, 2), Text(Field::Cell, 2, 3, 2),
                  Check(Field::Distances, "Distances Output", 3, 0),
                  Check(Field::Restraints, "Restraints output", 3, 1),
                  Label("Dmax (Dist, Angl)", 3, 2), Text(Field::Dmax, 3, 3),
                  Label("Tolerance(%)", 4, 2), Text(Field::Tolerance, 4, 3),
                  Label("Number of Atoms:", 4, 0),
                  {.id = Field::Atom_Count, .kind = wk::Field_Kind::Integer, .text = "0", .row = 4, .column = 1,
                   .minimum = 0, .maximum = Max_Atoms, .step = 1},
                  Label("Example of atom string:    Fe-a      Fe+3     0.2311(2)     0.00     0.1234(2)     "
                        "0.45(1)      0.5",
                        5, 0, 5),
                  {.id = Field::Atoms, .kind = wk::Field_Kind::Grid, .row = 6, .column = 0, .column_span = 5,
                   .lines = 3,
                   .columns = {{.title = "Write as follows: Label  Spec.   x/a    y/b   z/c   Biso   Occ",
                                .width = 520}}},
                  Check(Field::Map, "Bond Valence Map", 7, 0),
                  Label("Number of Divisions along x,y,z, Atom Name and Drmax", 7, 1, 2),
                  Text(Field::Map_Text, 7, 3, 2),
                  Label("Number of user-given Bond-Valence parameters", 8, 0, 2),
                  {.id = Field::Bv_Count, .kind = wk::Field_Kind::Integer, .text = "0", .row = 8, .column = 2,
                   .minimum = 0, .maximum = Max_Bv_Parameters, .step = 1},
                  {.id = Field::Bv_Grid, .kind = wk::Field_Kind::Grid, .row = 9, .column = 0, .column_span = 5,
                   .lines = 3,
                   .columns = {{.title = "Write \"Cation, Anion, d0, B0\" as: FE+3 O-2 1.760 0.37", .width = 520}}},
                  {.id = Field::Help, .kind = wk::Field_Kind::Push_Button, .text = "Help", .row = 10,
                   .column = 4}}});
}

// The one instance, built on the first call and shared by reference: a change made by any command
// is seen by the next.
Bvs_Form_Data& Form() {
  static Bvs_Form_Data f;
  return f;
}

void Show_Form_Data() {
  const Bvs_Form_Data& f = Form();
  wk::Set_Field_Text(Form_Dialog, Field::Code, f.file_code);
  // Shows the directory the process is really in, not f.work_dir, so a folder entered through a
  // file chooser appears here without being stored in the form data first.
  wk::Set_Field_Text(Form_Dialog, Field::Work_Dir, OS::Current_Directory());
  wk::Set_Field_Text(Form_Dialog, Field::Title, f.title);
  wk::Set_Field_Text(Form_Dialog, Field::Space_Group, f.space_group);
  wk::Set_Field_Text(Form_Dialog, Field::Cell, f.cell_text);
  wk::Set_Field_Text(Form_Dialog, Field::Tolerance, f.tol_text);
  wk::Set_Field_Text(Form_Dialog, Field::Dmax, f.dmax_text);
  wk::Set_Field_Checked(Form_Dialog, Field::Distances, f.distances);
  wk::Set_Field_Checked(Form_Dialog, Field::Restraints, f.restraints);
  wk::Set_Field_Checked(Form_Dialog, Field::Map, f.map);
  wk::Set_Field_Text(Form_Dialog, Field::Map_Text, f.map_text);
  // Both spinners are set from the list lengths, because Read_Grid later trusts them for the
  // number of rows to read.
  wk::Set_Field_Integer(Form_Dialog, Field::Atom_Count, static_cast<long long>(f.atoms.size()));
  wk::Set_Field_Integer(Form_Dialog, Field::Bv_Count, static_cast<long long>(f.bvpar.size()));
  Show_Grid(Field::Atoms, f.atoms, "Atom #");
  Show_Grid(Field::Bv_Grid, f.bvpar, "BVSpar #");
}

// Takes the fields in order and stops at the first one refused. Fields before it have already been
// stored in the form data by then, so false means a partly updated form, and read_failed keeps
// that outcome for later.
bool Get_Form_Data() {
  Bvs_Form_Data& f = Form();
  f.read_failed = false;
  const auto fail = [&f](const char* message) {
    msg::Show_Error_Box(message);
    f.read_failed = true;
    return false;
  };
  f.file_code = std::string(Trim(wk::Field_Text(Form_Dialog, Field::Code)));
  if (f.file_code.empty()) return fail("Codefil is not defined");
  // The longer path is kept while its last part still matches the code. With path_code
  // "/data/run1", the code "run1" leaves it alone, but typing "run2" replaces it by plain "run2",
  // which is then looked up in the working directory.
  if (f.path_code.empty() || OS::File_Part(f.path_code) != f.file_code) f.path_code = f.file_code;
  f.work_dir = std::string(Trim(wk::Field_Text(Form_Dialog, Field::Work_Dir)));
  // The directory is entered here, before any file is written, because Write_Valtren_Cfl uses a
  // bare file name. A blank field means staying in the current directory.
  if (!f.work_dir.empty() && !OS::Change_Directory(f.work_dir)) {
    msg::Show_Error_Box("The working directory " + f.work_dir + " cannot be entered");
    f.read_failed = true;
    return false;
  }
  f.title = wk::Field_Text(Form_Dialog, Field::Title);
  f.space_group = std::string(Trim(wk::Field_Text(Form_Dialog, Field::Space_Group)));
  if (f.space_group.empty()) return fail("Space Group is not defined");
  f.cell_text = wk::Field_Text(Form_Dialog, Field::Cell);
  f.tol_text = wk::Field_Text(Form_Dialog, Field::Tolerance);
  f.dmax_text = wk::Field_Text(Form_Dialog, Field::Dmax);
  f.distances = wk::Field_Checked(Form_Dialog, Field::Distances);
  f.restraints = wk::Field_Checked(Form_Dialog, Field::Restraints);
  f.map = wk::Field_Checked(Form_Dialog, Field::Map);
  if (!Read_Grid(Field::Atom_Count, Field::Atoms, f.atoms))
    return fail("Maybe some cells on Atoms information are not defined");
  f.map_text = wk::Field_Text(Form_Dialog, Field::Map_Text);
  if (!Read_Grid(Field::Bv_Count, Field::Bv_Grid, f.bvpar))
    return fail("Maybe some cells on BVS parameters are not defined");
  // Follows from the list just read: a spinner at 0 gives an empty list, and so no user-given
  // parameters.
  f.bvpar_given = !f.bvpar.empty();
  return true;
}

// Any spinner other than Atom_Count is treated as that of the bond-valence grid. The matching list
// in the form data is replaced by n empty strings; Get_Form_Data fills it again from the cells.
void Resize_Form_Grid(int spinner) {
  Bvs_Form_Data& f = Form();
  const bool atoms = spinner == Field::Atom_Count;
  const int grid = atoms ? Field::Atoms : Field::Bv_Grid;
  const int n = std::max(0, static_cast<int>(wk::Field_Integer(Form_Dialog, spinner)));
  (atoms ? f.atoms : f.bvpar).assign(static_cast<std::size_t>(n), std::string());
  wk::Enable_Field(Form_Dialog, grid, n > 0);
  wk::Set_Grid_Rows(Form_Dialog, grid, n > 0 ? n : 3);
  for (int r = 1; r <= n; ++r)
    wk::Set_Grid_Row_Label(Form_Dialog, grid, r, std::string(atoms ? "Atom #" : "BVSpar #") + std::to_string(r));
}

void New_Form() {
  Clear_Form_Data(Form());
  Show_Form_Data();
}

// Needs path_code set, without its extension; a blank one returns silently. The form is redrawn
// whether or not the file could be read, but not when it doesn't exist.
void Load_Cfl_Into_Form() {
  Bvs_Form_Data& f = Form();
  if (Trim(f.path_code).empty()) return;
  const std::string file = std::string(Trim(f.path_code)) + ".cfl";
  if (!File_Units::File_Exists(file)) {
    msg::Show_Error_Box("Operation Cancelled: File does not exist");
    return;
  }
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  si::Text_Line_List lines;
  int count = 0;
  const bool ok = Read_Structure(file, "CFL", &lines, count, cell, group, atoms);
  if (ok) {
    // Only the first nlines entries are passed on, since that count, not the container's size,
    // says how many lines were read.
    Read_Form_Lines(std::span<const std::string>(lines.line.data(), static_cast<std::size_t>(lines.nlines)), count, f);
  } else {
    // After a failed read the form still shows as many atom rows as were counted.
    f.atoms.resize(static_cast<std::size_t>(std::max(count, 0)));
    // A file that gave no lines of text (binary data, or nothing) is not
    // the form's input: the editor, Save and Run do not take it for one.
    if (lines.nlines == 0) {
      f.file_code.clear();
      f.path_code.clear();
    }
  }
  Show_Form_Data();
}

void Open_Cfl_File() {
  Clear_Form_Data(Form());
  const auto chosen = wk::Select_File(wk::File_Mode::Open, Cfl_Filter, "Valtren GU-Interface");
  if (!chosen) return;
  Enter_Directory_Of(*chosen);
  Codes_From_Name(*chosen, Form());
  if (!Trim(Form().file_code).empty()) Load_Cfl_Into_Form();
}

void Import_Cif_File() {
  Bvs_Form_Data& f = Form();
  Clear_Form_Data(f);
  const auto chosen = wk::Select_File(wk::File_Mode::Open, "Valtren Input File|*.cif|", "Valtren GU-Interface");
  if (!chosen) {
    f.file_code.clear();
    return;
  }
  Enter_Directory_Of(*chosen);
  Codes_From_Name(*chosen, f);
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  int count = 0;
  // A copy, because f.file_code is reassigned further down while the names are still built from
  // the original code.
  const std::string code(Trim(f.file_code));
  if (Read_Structure(std::string(Trim(f.path_code)) + ".cif", "CIF", nullptr, count, cell, group, atoms)) {
    // Writes the structure as CFL and adds two instruction lines with fixed text, whatever the CIF
    // holds.
    const auto write = [&](int unit) {
      File_Units::Write_Line(unit, "Title   CFL-file imported from CIF-file:" + code + ".cif");
      si::Write_CFL(unit, cell, group, atoms);
      File_Units::Write_Line(unit, "DISTANCE");
      return File_Units::Write_Line(unit, "DMAX   3.200  0.000") == 0;
    };
    // For "abc.cif" the result is "abc_cfl.cfl", so an "abc.cfl" already in that folder is not
    // overwritten.
    if (File_Units::Write_Replacing(code + "_cfl.cfl", write) != File_Units::Replace_Status::Replaced) {
      msg::Show_Error_Box("The file " + code + "_cfl.cfl could not be written: " + File_Units::Last_Error());
      return;
    }
  }
  // The form now names the converted file, which is loaded just as an opened CFL would be. The
  // bare name is resolved in the folder entered above.
  f.file_code = code + "_cfl";
  f.path_code = f.file_code;
  Load_Cfl_Into_Form();
}

// Writes what the form data holds, not what the fields show, so Get_Form_Data has to run first if
// the user has been typing.
bool Write_Valtren_Cfl() {
  const Bvs_Form_Data& f = Form();
  const std::string name = std::string(Trim(f.file_code)) + ".cfl";
  if (File_Units::Write_Replacing(name, Valtren_Cfl_Lines(f))) return true;
  msg::Show_Error_Box("The file " + name + " could not be written: " + File_Units::Last_Error());
  return false;
}

void Save_Valtren_Cfl_As() {
  // The fields are read before the chooser opens: a refused field ends the command, and the code
  // just read supplies the suggested file name.
  if (!Get_Form_Data()) return;
  const auto chosen = wk::Select_File(wk::File_Mode::Save, Cfl_Filter, "Valtren GU-Interface",
                                      std::string(Trim(Form().file_code)) + ".cfl");
  if (!chosen) return;
  Enter_Directory_Of(*chosen);
  // The new codes must be in place before the write, which takes its file name from file_code.
  Codes_From_Name(*chosen, Form());
  Write_Valtren_Cfl();
  Show_Form_Data();
}

// Changes the field only; the directory itself is entered when Get_Form_Data next reads the form.
// A cancelled choice empties the field, which is read there as no change of directory.
void Browse_Directory() {
  const auto chosen = wk::Select_File(wk::File_Mode::Directory, "", "Select Working Directory");
  wk::Set_Field_Text(Form_Dialog, Field::Work_Dir, chosen ? *chosen : std::string());
}

}  // namespace GValtren
