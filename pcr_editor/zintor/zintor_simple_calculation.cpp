// The Simple Calculation Template: a model that calculates one powder
// pattern from one phase, its radiation, its structure (imported here or
// by the conversions) and its resolution (defaults or a resolution file).
// The form writes no file; the user saves the model it leaves.
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "engine/setup_base/resolution_file.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"
#include "zintor/zintor.h"
#include "zintor/zintor_templates.h"

namespace Zintor {

namespace {

namespace wk = Window_Kit;
namespace dm = Data_Model;
namespace msg = ORBX_Messages;
// Shows a form that leaves a one-phase calculation model in the shared Document().
// Simple_Calculation_Template loads the layout and runs the dialog again and again until OK is
// accepted, Cancel is pressed or the dialog is gone. Changes of fields go to Field_Changed, which
// only enables fields and sizes grids. The import buttons go through Import_Button, after which
// Fill_Template_Pages copies the document into the pages. OK goes to Accept, which writes the
// radiation and resolution choices to pattern 1 and can refuse; its `supplied` argument tells
// whether a structure came from an import or One_Phase_Model must set up the model.
constexpr int D = Simple_Calculation_Dialog;
// 1015 is the group's field id, while 1, 2 and 3 are positions in its list of items; they must
// follow the order given in Template_Layout.
constexpr int Type_Group = 1015, Xray = 1, Neutron = 2, Tof = 3;
constexpr int Ascii = 1456, Cif = 1452, Shelx = 1451;
// As with the type group, 1 and 2 are the positions of the two items, and 1050 is the field id.
constexpr int Resolution_Group = 1050, Default_Values = 1, Irf_File = 2;
constexpr int Irf_Name = 1370, Browse = 1105, Help = 9;
// Field_Changed tells the fields apart by these ids, so each must differ from the others in the
// dialog.
constexpr int Cell_Grid = 1372, Group_Field = 1373, Magnetic_Box = 1375, Operator_Spin = 1390,
              Operator_Grid = 1376, Atoms_Grid = 1374, Moments_Grid = 1395;
// Pages count from 1 in the order of the layout's page titles.
constexpr int Cell_Page = 1, Atoms_Page = 2;

// The profile parameters of the phase that a resolution file takes over.
constexpr int Taken_By_Resolution[] = {
    dm::Phase_Slot::U,      dm::Phase_Slot::V,      dm::Phase_Slot::W,
    dm::Phase_Slot::X,      dm::Phase_Slot::Y,      dm::Phase_Slot::GauSiz,
    dm::Phase_Slot::Lorentz_Strain, dm::Phase_Slot::Asy1, dm::Phase_Slot::Asy2,
    dm::Phase_Slot::Asy3,   dm::Phase_Slot::Asy4,   dm::Phase_Slot::U2,
    dm::Phase_Slot::V2,     dm::Phase_Slot::W2,     dm::Phase_Slot::Ur,
    dm::Phase_Slot::Vr,     dm::Phase_Slot::Wr,     dm::Phase_Slot::LStr,
    dm::Phase_Slot::Alph0t, dm::Phase_Slot::Beta0t, dm::Phase_Slot::Alph1t,
    dm::Phase_Slot::Beta1t};

wk::Dialog_Layout Template_Layout() {
  using K = wk::Field_Kind;
  // Makes one grid column of real numbers per title, all with the same number of decimals.
  auto real_columns = [](std::initializer_list<const char*> titles, int decimals) {
    std::vector<wk::Grid_Column> c;
    for (const char* t : titles)
      c.push_back({.title = t, .kind = wk::Cell_Kind::Real, .decimals = decimals});
    return c;
  };
  // Two text columns come first, so the k-th atom value belongs in grid column 2 + k;
  // Fill_Template_Pages relies on this.
  std::vector<wk::Grid_Column> atoms = {{.title = "Name"}, {.title = "Type"}};
  for (wk::Grid_Column& c : real_columns({"X", "Y", "Z", "B", "Occ"}, 5)) atoms.push_back(c);
  return {
      .id = D,
      .title = "Simple Calculation Template",
      .pages = {"Cell Parameters/ SpaceGroup", "Atoms Information"},
      .fields =
          {{.id = Type_Group, .kind = K::Radio_Group, .text = "Type", .row = 0,
            .items = {"Xray", "Neutron", "T.O.F."}},
           {.id = 1017, .kind = K::Label, .text = "Import Files", .row = 0, .column = 1},
           {.id = Ascii, .kind = K::Push_Button, .text = "Ascii", .row = 0, .column = 2},
           {.id = Cif, .kind = K::Push_Button, .text = "Cif", .row = 0, .column = 3},
           {.id = Shelx, .kind = K::Push_Button, .text = "Shelx", .row = 0, .column = 4},
           {.id = Resolution_Group, .kind = K::Radio_Group, .text = "Instrumental Resolution File",
            .row = 1, .items = {"Default values", "IRF File"}},
           {.id = Irf_Name, .kind = K::Text, .row = 1, .column = 1, .column_span = 3},
           {.id = Browse, .kind = K::Push_Button, .text = "Browse", .row = 1, .column = 4},
           {.id = Cell_Grid, .kind = K::Grid, .row = 2, .column_span = 5, .page = Cell_Page,
            .columns = real_columns({"a", "b", "c", "alpha", "beta", "gamma"}, 6)},
           {.id = 1391, .kind = K::Label, .text = "Space Group:", .row = 3, .page = Cell_Page},
           {.id = Group_Field, .kind = K::Text, .row = 3, .column = 1, .page = Cell_Page},
           {.id = Magnetic_Box, .kind = K::Check_Box, .text = "Magnetic Phase", .row = 4,
            .page = Cell_Page},
           {.id = 1392, .kind = K::Label, .text = "Number of total Operators:", .row = 5,
            .page = Cell_Page},
           {.id = Operator_Spin, .kind = K::Integer, .row = 5, .column = 1, .page = Cell_Page,
            .minimum = 0, .maximum = 300, .step = 1},
           {.id = Operator_Grid, .kind = K::Grid, .row = 6, .column_span = 5, .page = Cell_Page,
            .lines = 1,
            .columns = {{.title = "Num"}, {.title = "Symmetry"}, {.title = "Phase"}}},
           {.id = Atoms_Grid, .kind = K::Grid, .row = 2, .column_span = 5, .page = Atoms_Page,
            .lines = 1, .columns = atoms},
           {.id = Moments_Grid, .kind = K::Grid, .row = 3, .column_span = 5, .page = Atoms_Page,
            .lines = 1,
            .columns = real_columns({"Rx", "Ry", "Rz", "Ix", "Iy", "Iz", "MPhase"}, 4)},
           {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 7},
           {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 7,
            .column = 1},
           {.id = Help, .kind = K::Push_Button, .text = "Help", .row = 7, .column = 2}},
      .default_button = wk::OK_Button};
}

// Strips blanks only, at both ends; a text of nothing but blanks becomes empty, which is how
// Accept recognises a missing title or file name.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Copies the first phase of the document into the form, one way only. It is called after an
// import, so that the pages show what the document now holds.
void Fill_Template_Pages() {
  const dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), 1, 1);
  // Cell constants count from 1: 1 to 3 are the lengths, written with six decimals, and 4 to 6 the
  // angles, written with three. A length of 5.4 shows as 5.400000 and an angle of 90 as 90.000.
  for (int k = 1; k <= 6; ++k)
    wk::Set_Cell_Text(D, Cell_Grid, 1, k,
                      Format_IO::Write(k <= 3 ? "(f11.6)" : "(f11.3)", pp.Cell_Constants[k]));
  wk::Set_Field_Text(D, Group_Field, dm::Phase(Document(), 1).SG_Symbol.substr(0, 20));
  // The operator fields are locked again after each filling; a change of the Magnetic Phase box
  // sets them anew in Field_Changed.
  wk::Enable_Field(D, Operator_Spin, false);
  wk::Enable_Field(D, Operator_Grid, false);
  // The atom count is taken only when the document has a phase; otherwise it is 0 and no atom is
  // read.
  const int n = dm::Global(Document()).NPHASE >= 1 ? dm::Phase(Document(), 1).Nat : 0;
  // The grid keeps one row even when there are no atoms.
  wk::Set_Grid_Rows(D, Atoms_Grid, std::max(n, 1));
  for (int i = 1; i <= n; ++i) {
    // Index i runs over the document's atom list, so this relies on the atoms of phase 1 standing
    // first in it.
    const dm::Atom_Param_Record& a = dm::Atom(Document(), i);
    wk::Set_Cell_Text(D, Atoms_Grid, i, 1, a.Atom_Label.substr(0, 6));
    wk::Set_Cell_Text(D, Atoms_Grid, i, 2, a.Typ.substr(0, 4));
    for (int k = 1; k <= 5; ++k)
      wk::Set_Cell_Text(D, Atoms_Grid, i, 2 + k, Format_IO::Write("(f10.5)", a.Atom_Values[k]));
  }
  wk::Enable_Field(D, Moments_Grid, false);
}

// OK: false while the form must stay open.
bool Accept(bool supplied) {
  // An imported structure must not be replaced, so the one-phase model is set up only when nothing
  // was supplied.
  if (!supplied) {
    One_Phase_Model();
    if (Trimmed(dm::Global(Document()).Title).empty()) dm::Global(Document()).Title = "COMM ";
  }
  // While the editor has no baseline text, this flag is enough for Model_Changed to report a
  // change.
  Editor().new_data = true;
  dm::Pattern_Record& p = dm::Pattern(Document(), 1);
  p.LST2 = 4;
  const int type = wk::Field_Choice(D, Type_Group);
  // The form's positions are not the model's codes: Neutron (2) becomes 3, T.O.F. (3) becomes -3,
  // and anything else, Xray included, becomes 2.
  p.JOBTYP = type == Neutron ? 3 : type == Tof ? -3 : 2;
  if (type == Tof) p.IXUNIT = 1;
  // Default values need no file, so the form can close without the checks below.
  if (wk::Field_Choice(D, Resolution_Group) != Irf_File) {
    p.PL_PRF = 3;
    return true;
  }
  // The text is cut to 150 characters before it is trimmed, so leading blanks count towards the
  // limit.
  const std::string name = Trimmed(wk::Field_Text(D, Irf_Name).substr(0, 150));
  if (name.empty()) {
    msg::Show_Error_Box("Instrumental Resolution File is neccesary...");
    return false;
  }
  // A file that is missing or empty is named, and the form stays open.
  if (!File_Units::File_Exists(name)) {
    msg::Show_Error_Box("The resolution file " + name + " does not exist");
    return false;
  }
  // Read_File_Lines also returns no lines for a file it cannot open, so that case gets this
  // message too.
  if (Read_File_Lines(name, 150).empty()) {
    msg::Show_Error_Box("The resolution file " + name + " is empty");
    return false;
  }
  // No value means that the number after "ireso" does not fit an integer, and the file is refused.
  // A first line without such a number gives 0 instead.
  const std::optional<int> ireso = Read_Irf_Ireso(name);
  if (!ireso) {
    msg::Show_Error_Box(Irf_Ireso_Refusal(name));
    return false;
  }
  // The name and the kind go into the pattern before the file is read, because the reader below is
  // handed only the document and the pattern number.
  p.irf_name = name;
  p.IRESO = *ireso;
  // A file that announces no resolution kind is accepted as it is, and the phase keeps its own
  // profile parameters.
  if (p.IRESO == dm::Resolution_Kind::None) {
    p.PL_PRF = 3;
    return true;
  }
  // The error mark is shared by all runs; one left from earlier would be taken below for a failure
  // of this reading.
  Run_Services::Run_Files().open_error = 0;
  std::optional<std::string> stop = Resolution_File::Read_Resolution_File_Checked(Document(), 1);
  // Closing comes before the result is looked at, so the file is closed after a failed reading as
  // well.
  Resolution_File::Close_Resolution_File();
  // A reading can fail in two ways, by the text it returns or by the shared error mark. The
  // returned text takes precedence when both are set.
  if (!stop && Run_Services::Run_Files().open_error != 0)
    stop = Run_Services::Run_Files().open_message;
  if (stop) {
    // The failure is reported here, so the mark is cleared and does not reach the next user of the
    // run files.
    Run_Services::Run_Files().open_error = 0;
    msg::Show_Error_Box(*stop);
    return false;
  }
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), 1, 1);
  // Done only once the file has been read without error, so that a refused file leaves the phase's
  // values untouched.
  for (const int slot : Taken_By_Resolution) pp.Phase_Values[slot] = 0.0f;
  // These two time-of-flight kinds also fix the phase's profile function; with other kinds Npr
  // stays as it was.
  if (p.IRESO == dm::Resolution_Kind::Tof_Shifts) pp.Npr = dm::Profile::Tof_Btb_Gauss;
  if (p.IRESO == dm::Resolution_Kind::Tof_Shifts_Linear)
    pp.Npr = dm::Profile::Tof_Btb_Gauss_Crossover;
  p.PL_PRF = 3;
  return true;
}

// The import buttons: the importers' own selection (the structure read
// when a file is chosen), then the pages show the model's first phase.
void Import_Button(int button) {
  if (button == Shelx) Select_Shelx_File();
  else if (button == Cif) Select_Cif_File();
  else Select_Keyword_File();
  Fill_Template_Pages();
}

void Field_Changed(const wk::Message& m) {
  // The second test lets through every message from this dialog, so the file name and Browse
  // fields are brought in line with the resolution choice at each change.
  if (m.value == Resolution_Group || m.window == D) {
    const bool file = wk::Field_Choice(D, Resolution_Group) == Irf_File;
    wk::Enable_Field(D, Irf_Name, file);
    wk::Enable_Field(D, Browse, file);
  }
  // Ticking the box opens the operator count, but the operator grid opens only when that count is
  // above 0. Unticking closes both.
  if (m.value == Magnetic_Box) {
    const bool on = wk::Field_Checked(D, Magnetic_Box);
    wk::Enable_Field(D, Operator_Spin, on);
    const int n = static_cast<int>(wk::Field_Integer(D, Operator_Spin));
    wk::Enable_Field(D, Operator_Grid, on && n > 0);
    // The grid has at most 100 rows: a count of 12 gives 12 rows and a count of 150 gives 100.
    if (on && n > 0) wk::Set_Grid_Rows(D, Operator_Grid, std::min(n, 100));
  }
  if (m.value == Operator_Spin) {
    const int n = static_cast<int>(wk::Field_Integer(D, Operator_Spin));
    // The magnetic box is not asked here, because the count is enabled only while that box is
    // ticked.
    wk::Enable_Field(D, Operator_Grid, n >= 1);
    if (n >= 1) wk::Set_Grid_Rows(D, Operator_Grid, std::min(n, 100));
  }
  // Any change on the atoms page, in either of its grids, sets the moments
  // grid by the magnetic mark.
  if (m.value == Atoms_Grid || m.value == Moments_Grid)
    wk::Enable_Field(D, Moments_Grid, wk::Field_Checked(D, Magnetic_Box));
}

}  // namespace

// Only the presence of import_kind matters here, not its text: the import is already done, and the
// pages are filled from the document.
void Simple_Calculation_Template(std::optional<std::string_view> import_kind) {
  // The dialog must be loaded before any of its fields can be set.
  wk::Load_Dialog(Template_Layout());
  wk::Set_Field_Choice(D, Type_Group, Xray);
  wk::Set_Field_Choice(D, Resolution_Group, Default_Values);
  // The operator count sizes its grid: highlighted as the count spinners.
  wk::Set_Field_Colour(D, Operator_Spin, wk::Yellow);
  // These four start locked to agree with an unticked magnetic box and the choice of default
  // values; Field_Changed opens them later.
  wk::Enable_Field(D, Operator_Spin, false);
  wk::Enable_Field(D, Operator_Grid, false);
  wk::Enable_Field(D, Irf_Name, false);
  wk::Enable_Field(D, Browse, false);
  wk::Set_Dialog_Page(D, Cell_Page);
  bool supplied = false;
  if (import_kind) {
    Fill_Template_Pages();
    supplied = true;
  }
  for (;;) {
    // The close box (and Escape) ends the kit's run as Cancel would, but
    // with no button pressed; it is ignored, so that only OK and Cancel
    // close the form.
    int pressed = 0;
    // Returning true ends this run of the dialog with the button's id in `pressed`. Field changes
    // are handled in place and return false, so the form goes on running.
    wk::Run_Dialog(D, [&pressed](const wk::Message& m) {
      if (m.kind == wk::Message_Kind::Push_Button) {
        pressed = m.value;
        return true;
      }
      if (m.kind == wk::Message_Kind::Field_Changed) Field_Changed(m);
      return false;
    });
    // A dialog gone with the program's end is not shown again.
    if (!wk::Dialog_Loaded(D)) break;
    // If no button was pressed this is 0, which matches none of the branches below, and the loop
    // shows the form again.
    const int button = pressed;
    // Cancel skips Accept, but nothing is undone here: a structure already imported stays in the
    // document.
    if (button == wk::Cancel_Button) break;
    if (button == wk::OK_Button) {
      // When Accept refuses, the loop runs the same loaded dialog again, so what the user entered
      // is still there to correct.
      if (Accept(supplied)) break;
    } else if (button == Help) {
      Dialogs::Show_Help_Topic("dialog_template.htm");
    } else if (button == Browse) {
      const std::optional<std::string> chosen = wk::Select_File(
          wk::File_Mode::Open, "Name of Intrumental Resolution File|*.irf|", "IRF Files");
      // A cancelled selection gives an empty name, which clears the field below. A chosen "lab"
      // becomes "lab.irf", while "lab.dat" is kept.
      std::string name = chosen ? chosen->substr(0, 150) : std::string();
      if (chosen && name.find('.') == std::string::npos) name += ".irf";
      wk::Set_Field_Text(D, Irf_Name, name);
    } else if (button == Shelx || button == Cif || button == Ascii) {
      Import_Button(button);
      supplied = true;
    }
  }
  // Every way out of the loop passes here, so the dialog loaded at the start is released once.
  wk::Unload_Dialog(D);
}

}  // namespace Zintor
