// Veskor's dialog: its fields, Browse, Run, Help and Exit, and the loop.
#include "calculators/veskor/veskor_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "atoms_files/orbx_atoms.h"
#include "structure_files/orbx_structure_input.h"
#include "calculators/common/calculator_dialogs.h"
#include "os/os.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_cell_checks.h"
#include "symmetry/orbx_group_tables.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "veskor_internal.h"
#include "window_kit/window_kit.h"

namespace Veskor {

namespace {

namespace wk = Window_Kit;
namespace msg = ORBX_Messages;
using Internal::Trim;

// The one record that the whole dialog works on. Show_Cell_Fields writes its settings into the
// fields, Check_Cell_Fields reads them back, and Run passes them on. Between those two calls the
// fields may hold newer text than the settings do.
struct Program_State {
  Veskor_Settings settings = Default_Settings();
  std::string installation;  // KESTRANO, blank when unset
  // Set by Run once it has written report lines and read by Exit, which then adds its closing
  // lines.
  bool info_opened = false;
};

// Built at the first call and kept for the life of the process, so Veskor_Main has to assign a
// fresh record at its start.
Program_State& State() {
  static Program_State s;
  return s;
}

// The letter of entry c in the crystal-system list is Systems[c - 1], so 'T' at index 2 is entry
// 3, Tetragonal. The order must agree with the items in Layout, the names in System_Choice_Of and
// the numbers that Browse_Cif assigns. The blank seventh entry has no letter here.
const char* const Systems = "MOTRHC";

using Calculator_Dialogs::Field_At;

// The cell as the dialog shows it: the axes in fields of 8 with 4 decimals,
// the angles in fields of 8 with 3.  A value that fills its field gets a
// blank before it and one too wide for it a wider field, so that the text
// always reads back as the six numbers.
std::string Cell_Text(const std::array<float, 6>& cell) {
  std::string text;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // With f8.4, 100 becomes "100.0000", which fills all eight places and gets the extra blank
    // below. 1234.5678 needs nine places, comes back as asterisks and is written again with f16.4.
    std::string f = Format_IO::Write(i < 3 ? "(f8.4)" : "(f8.3)", cell[i]);
    if (f.find('*') != std::string::npos) f = Format_IO::Write("(f16.4)", cell[i]);
    if (!text.empty() && f.front() != ' ') text += ' ';
    text += f;
  }
  return text;
}

// The range of the dialog's real fields, and how a refusal writes it.
constexpr double Field_Minimum = 0.0, Field_Maximum = 0.34028e39;
// Must be kept equal to the two constants above. The maximum, 3.4028e38, lies just under the
// largest float, so a number that passes the range test can be narrowed to float without overflow.
constexpr const char* Field_Range_Text = "0 to 0.34028E+39";

// Gives a real field the same limits that Read_Real tests again when the text is read. A step of 0
// is the default; the Sigma field alone passes another, 0.5.
wk::Field Real(int id, std::string text, int row, int column, int decimals, double step = 0.0) {
  wk::Field f = Field_At(id, wk::Field_Kind::Real, std::move(text), row, column);
  f.minimum = Field_Minimum;
  f.maximum = Field_Maximum;
  f.decimals = decimals;
  f.step = step;
  return f;
}

// The labels carry bare id numbers that are repeated elsewhere: Label_Of finds the label of a real
// field by them, and Enable_Powder_Fields greys 1026, 1009 and 1011 together with their fields.
// Changing an id here means changing it there too.
wk::Dialog_Layout Layout() {
  using K = wk::Field_Kind;
  wk::Dialog_Layout d;
  d.id = Main_Dialog;
  d.title = "Veskor Program";
  d.default_button = Field::Run;
  auto group = [](int id, std::string text, int row, int rows) {
    return Calculator_Dialogs::Group_At(id, std::move(text), row, rows, 0, 6);
  };

  d.fields = {
      group(1007, "General Information", 0, 4),
      Field_At(1016, K::Label, "CodeFile:", 0, 0),
      Field_At(Field::Code, K::Text, "", 0, 1, 2),
      Field_At(1017, K::Label, "Title:", 1, 0),
      Field_At(Field::Title, K::Text, "", 1, 1, 5),
      Field_At(1019, K::Label, "Cell Parameters:", 2, 0),
      Field_At(Field::Cell, K::Text, "", 2, 1, 5),
      Field_At(1021, K::Label, "Lambda:", 3, 0),
      Real(Field::Lambda, "0.0000", 3, 1, 4),
      Field_At(1004, K::Label, "Crystallographic System:", 3, 2),
      Field_At(Field::System, K::Combo_Box, "", 3, 3),
      Field_At(Field::Centred, K::Check_Box, "Check centred lattices", 3, 4, 2),
      group(1001, "Reflection File", 4, 2),
      Field_At(1025, K::Label, "File:", 4, 0),
      Field_At(Field::File, K::Text, "", 4, 1, 4),
      Field_At(Field::Browse, K::Push_Button, "Browse...", 4, 5),
      Field_At(1023, K::Label, "Format:", 5, 0),
      Field_At(Field::Format, K::Combo_Box, "", 5, 1, 2),
      group(1014, "Setting Parameters", 6, 4),
      Field_At(1013, K::Label, "Intensity observed Def. (% Max. Intensity):", 6, 0, 3),
      Real(Field::Threshold, "0.00", 6, 3, 2),
      Field_At(1026, K::Label, "Intensities > n * Sigma (Intensities) :", 7, 0, 3),
      Real(Field::Sigma, "3.00", 7, 3, 2, 0.5),
      Field_At(1009, K::Label, "Max. Scattering Variable:", 8, 0, 3),
      Real(Field::Max_Angle, "0.0000", 8, 3, 4),
      Field_At(1011, K::Label, "Min. FWHM distance between 2 adjacent reflections:", 9, 0, 3),
      Real(Field::Fwhm, "0.0000", 9, 3, 4),
      Field_At(Field::Run, K::Push_Button, "Run", 0, 6),
      Field_At(Field::Exit, K::Push_Button, "Exit", 1, 6),
      Field_At(Field::Help, K::Push_Button, "Help", 2, 6),
  };
  // The lists are filled by id after the fields exist. Their order is part of the logic, because
  // choices are handled as numbers from 1: formats 1 to 3 stand for format_code 0 to 2, format 4
  // is powder data, and system 7 is the blank entry for no system.
  for (auto& f : d.fields) {
    if (f.id == Field::System)
      f.items = {"Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal/Rombohedral",
                 "Hexagonal",  "Cubic",        " "};
    if (f.id == Field::Format)
      f.items = {"Single Crystal (Shelx Format)", "Single Crystal (Free Format)",
                 "Single Crystal (CIF format)", "Integrated Intensities (Powder data)"};
    if (f.id == Field::Centred) f.text = "Check centred lattices";
  }
  return d;
}

// The sigma limit belongs to single-crystal data, the largest angle and the FWHM distance to
// powder data. Check_Cell_Fields reads the same split, so text left in a disabled field cannot
// stop a run. The threshold serves both kinds and stays enabled.
void Enable_Powder_Fields(bool powder) {
  for (int id : {1026, Field::Sigma}) wk::Enable_Field(Main_Dialog, id, !powder);
  for (int id : {1009, Field::Max_Angle, 1011, Field::Fwhm})
    wk::Enable_Field(Main_Dialog, id, powder);
}

using Calculator_Dialogs::Fixed;

// The crystal-system choice (1-6) of a group's system name; 0 for others.
int System_Choice_Of(std::string_view name) {
  static const char* const names[] = {"Monoclinic", "Orthorhombic", "Tetragonal",
                                      "Trigonal",   "Hexagonal",    "Cubic"};
  // The match is exact, capitals included, after blanks are trimmed. "Trigonal" gives 4 although
  // the list entry reads "Trigonal/Rombohedral", and "Triclinic" gives 0.
  for (int i = 0; i < 6; ++i)
    if (Trim(name) == names[i]) return i + 1;
  return 0;
}

// Shows a failed outcome in the box its kind asks for. The answer to the Stop question is not
// used, and kind None fails without a box.
void Box(const Outcome& o) {
  switch (o.box) {
    case Box_Kind::Error:
      msg::Show_Error_Box(o.message);
      break;
    case Box_Kind::Stop:
      msg::Ask_Stop_Question_Box(o.message);
      break;
    case Box_Kind::Warning:
      msg::Show_Warning_Box(o.message);
      break;
    case Box_Kind::None:
      break;
  }
}

// Fills the format, cell, system and wavelength fields from a CIF. The structure reader is tried
// first, and single items of the text stand in for what it does not give. An item found by neither
// way leaves its field as it was.
void Browse_Cif(const std::string& name, const std::vector<std::string>& lines,
                Veskor_Settings& s) {
  s.powder = false;
  wk::Set_Field_Choice(Main_Dialog, Field::Format, 3);
  Enable_Powder_Fields(false);
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  // Both error flags live outside this function and are tested after the read, so they are cleared
  // first; otherwise a failure from an earlier file could be taken for one of this file.
  ORBX_Structure_Input::Reset_Error_Structure_Input();
  ORBX_Space_Groups::Reset_Symmetry_Error();
  ORBX_Structure_Input::Read_Structure_File(name, cell, group, atoms, "CIF");
  // A read without error is not enough: the first axis must also be above zero before the cell is
  // taken as given.
  bool have_cell = !ORBX_Structure_Input::Structure_Input_Error && cell.lengths[0] > 0.0f;
  if (!have_cell) {
    // A file of reflections alone: the cell items themselves.
    static const char* const items[] = {"_cell_length_a",   "_cell_length_b",
                                        "_cell_length_c",   "_cell_angle_alpha",
                                        "_cell_angle_beta", "_cell_angle_gamma"};
    have_cell = true;
    // All six items are needed. The first one that is missing, unreadable or not finite ends the
    // loop with have_cell false, and the Cell field then keeps its text.
    for (int i = 0; i < 6; ++i) {
      bool found = false;
      std::string v = Read_Cif_Line_Item(lines, items[i], found);
      // CIF numbers may carry their uncertainty in brackets: "5.4310(2)" is cut to "5.4310".
      // Without a bracket, find gives npos and the whole text stays.
      v = v.substr(0, v.find('('));
      float x = 0.0f;
      if (!found || Format_IO::Read_List(v, x) != 0 || !std::isfinite(x)) {
        have_cell = false;
        break;
      }
      (i < 3 ? cell.lengths[i] : cell.angles[i - 3]) = x;
    }
  }
  // A blank before each angle: 100 degrees or more would touch the field
  // before it and the cell could not be read back.
  if (have_cell)
    wk::Set_Field_Text(Main_Dialog, Field::Cell,
                       Format_IO::Write("(3f15.5,3(1x,f8.4))", cell.lengths, cell.angles));
  // The group's own system is trusted only when no symmetry error was raised; a choice of 0 sends
  // the search on to the text of the symmetry item.
  int choice = ORBX_Space_Groups::Symmetry_Error ? 0 : System_Choice_Of(group.Crystal_System);
  if (choice == 0) {
    std::string setting;
    Read_Cif_Cell_Wave(lines, "symmetry", setting);
    const std::string v = Trim(setting);
    if (v == "monoclinic") choice = 1;
    if (v == "orthorhombic") choice = 2;
    if (v == "tetragonal") choice = 3;
    // The list has one entry for trigonal and rhombohedral cells, so all four spellings lead to
    // choice 4.
    if (v == "rhomboedric" || v == "trigonalh" || v == "trigonal" || v == "rhombohedral")
      choice = 4;
    if (v == "hexagonal") choice = 5;
    if (v == "cubic") choice = 6;
  }
  // A system that stayed unknown does not overwrite the one already selected.
  if (choice > 0) wk::Set_Field_Choice(Main_Dialog, Field::System, choice);
  std::string wave;
  Read_Cif_Cell_Wave(lines, "wave", wave);
  float w = 0.0f;
  // The setting and the field change together, and only for a finite number, so an absent or odd
  // wavelength leaves both alone.
  if (!Trim(wave).empty() && Format_IO::Read_List(wave, w) == 0 && std::isfinite(w)) {
    s.wavelength = w;
    wk::Set_Field_Text(Main_Dialog, Field::Lambda, Fixed("(f12.5)", w));
  }
}

// Takes what it can from the first two lines of a reflection file that is not a CIF. Each item is
// optional: "Pattern", "Lambda:" and "CELL:" are looked for in the first line, "SPGr:" in the
// second, and one that is absent leaves its field alone.
void Browse_Intensities(const std::vector<std::string>& lines, Veskor_Settings& s) {
  if (lines.empty()) return;
  const std::string& first = lines[0];
  s.powder = first.find("Pattern") != std::string::npos;
  // A file without "Pattern" is set to the Shelx format, entry 1. Free format is not detected here
  // and has to be chosen in the list.
  wk::Set_Field_Choice(Main_Dialog, Field::Format, s.powder ? 4 : 1);
  Enable_Powder_Fields(s.powder);
  // Only the fields enabled for this kind of data are written again from the settings.
  if (s.powder) {
    wk::Set_Field_Text(Main_Dialog, Field::Max_Angle, Fixed("(f8.4)", s.maximum_angle));
    wk::Set_Field_Text(Main_Dialog, Field::Fwhm, Fixed("(f8.4)", s.fwhm_factor));
  } else {
    wk::Set_Field_Real(Main_Dialog, Field::Sigma, s.sigma_factor);
  }
  wk::Set_Field_Text(Main_Dialog, Field::Threshold, Fixed("(f8.2)", s.threshold));
  // The 7 is the length of "Lambda:", so "Lambda: 1.5406" is read from just behind the colon.
  if (const auto at = first.find("Lambda:"); at != std::string::npos) {
    float w = 0.0f;
    if (Format_IO::Read_List(first.substr(at + 7), w) == 0 && std::isfinite(w)) {
      s.wavelength = w;
      wk::Set_Field_Text(Main_Dialog, Field::Lambda, Fixed("(f12.4)", w));
    }
  }
  // Everything after "CELL:" up to the end of the line goes into the field unparsed;
  // Check_Cell_Fields counts and checks the numbers when Run is pressed.
  if (const auto at = first.find("CELL:"); at != std::string::npos)
    wk::Set_Field_Text(Main_Dialog, Field::Cell, Trim(first.substr(at + 5)));
  if (lines.size() < 2) return;
  const std::string& second = lines[1];
  const auto sg = second.find("SPGr:");
  if (sg == std::string::npos) return;
  // The symbol is what stands between the mark and the arrow: "SPGr: P n m a <-" gives "P n m a".
  // The search begins behind the five characters of "SPGr:", which the length below subtracts as
  // well.
  const auto arrow = second.find("<-", sg + 5);
  if (arrow == std::string::npos) return;
  const std::string symbol = Trim(second.substr(sg + 5, arrow - sg - 5));
  if (symbol.empty()) return;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Reset_Symmetry_Error();
  ORBX_Space_Groups::Set_SpaceGroup(symbol, group);
  // A symbol the group tables refuse leaves the system choice as it was.
  if (ORBX_Space_Groups::Symmetry_Error) return;
  if (const int choice = System_Choice_Of(group.Crystal_System); choice > 0)
    wk::Set_Field_Choice(Main_Dialog, Field::System, choice);
}

// Loads a chosen file in a fixed order: read it, check it, then change the directory, the settings
// and the fields. Cancelling the selection or failing either check returns before any of those
// changes.
void Browse() {
  Veskor_Settings& s = State().settings;
  const auto chosen = wk::Select_File(wk::File_Mode::Open, "Reflections File|*.hkl;*.cif|",
                                      "Load Reflections File");
  if (!chosen) return;
  const std::string name = Trim(*chosen);
  // A file that is none is refused before anything of the job shown
  // changes.
  std::vector<std::string> lines;
  if (!Internal::Read_Lines(name, lines)) {
    msg::Show_Error_Box("The reflections file " + name + " cannot be read");
    return;
  }
  if (const std::string fault = Reflection_File_Fault(lines, name); !fault.empty()) {
    msg::Show_Error_Box(fault);
    return;
  }
  const auto slash = name.rfind('/');
  // For "/data/run/Abc.hkl" the working directory becomes "/data/run/", with its slash, and the
  // process moves there. A name without a slash keeps the present directory.
  if (slash != std::string::npos) {
    s.working_directory = name.substr(0, slash + 1);
    OS::Change_Directory(s.working_directory);
  }
  // The field gets the full name while the setting gets the part behind the slash. At the next
  // Run, Check_Cell_Fields replaces the setting with the field's text.
  wk::Set_Field_Text(Main_Dialog, Field::File, name);
  s.reflections_file = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::string lower = ORBX_Text::Lower_Case_Copy(name);
  // The extension is taken from the lowered name, so ".CIF" counts as well, and from the last dot,
  // so other dots in the name do no harm.
  const auto dot = lower.rfind('.');
  // The flag follows the file chosen last.
  s.cif = dot != std::string::npos && lower.substr(dot) == ".cif";
  // A code the user has typed is kept. An empty one is made from the lowered file name up to its
  // first dot: "Sample.v2.hkl" gives "sample".
  if (Trim(wk::Field_Text(Main_Dialog, Field::Code)).empty()) {
    std::string base = slash == std::string::npos ? lower : lower.substr(slash + 1);
    s.code = base.substr(0, base.find('.'));
    wk::Set_Field_Text(Main_Dialog, Field::Code, s.code);
  }
  if (s.cif)
    Browse_Cif(name, lines, s);
  else
    Browse_Intensities(lines, s);
}

// The label before each real field, which a refusal names.
int Label_Of(int field) {
  switch (field) {
    case Field::Lambda:
      return 1021;
    case Field::Threshold:
      return 1013;
    case Field::Sigma:
      return 1026;
    case Field::Max_Angle:
      return 1009;
    case Field::Fwhm:
      return 1011;
    default:
      return 0;
  }
}

// The real of a field within the range it states; the first field that
// holds none leaves in `fault` its label and what is wrong, and its value
// as it was.
void Read_Real(int field, float& value, std::string& fault) {
  const std::string text = Trim(wk::Field_Text(Main_Dialog, field));
  // Read wider than a real, so that a number beyond the range is told as
  // such.
  double v = 0.0;
  std::string wrong;
  if (text.empty() || Format_IO::Read_List(text, v) != 0 || !std::isfinite(v))
    wrong = text.empty() ? "it holds no number" : "\"" + text + "\" is not a number";
  else if (v < Field_Minimum || v > Field_Maximum)
    wrong = text + " is outside the field's range, " + Field_Range_Text;
  if (wrong.empty()) {
    // Stored even when an earlier field has already failed, so one bad field does not hold back
    // the good ones.
    value = static_cast<float>(v);
    return;
  }
  // Only the first fault is kept; later ones are dropped, and their values stay unchanged too.
  if (!fault.empty()) return;
  // The label's closing colon and blanks are stripped before a new colon is added, which gives,
  // for example, "Lambda: -1 is outside the field's range, 0 to 0.34028E+39".
  std::string label = Trim(wk::Field_Text(Main_Dialog, Label_Of(field)));
  while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
  fault = label + ": " + wrong;
}

void Run() {
  // The check has already shown its own box when it returns false, so nothing more is said here.
  if (!Check_Cell_Fields()) return;
  Test_Result result;
  const Outcome o = Test_Space_Groups(State().settings, result);
  // The lines are written before the outcome is looked at, so a run that fails part way still
  // shows what it reported, followed by its box.
  for (const auto& line : result.window_lines) msg::Append_Info_Window_Text(line, 1);
  if (!result.window_lines.empty()) State().info_opened = true;
  if (!o.ok) Box(o);
}

void Help() {
  const std::string dir = State().installation;
  if (Trim(dir).empty()) return;  // no installation directory: nothing to show
  const std::string file = OS::Join_Path(OS::Join_Path(Trim(dir), "Html"), "veskor.html");
  // A result of 0 from Show_Help is taken as failure.
  if (wk::Show_Help(file) == 0) msg::Show_Error_Box("The help page " + file + " cannot be shown");
}

// Leaves the loop: true.
bool Handle(const wk::Message& m) {
  // Window 0 is the root window in which the dialog is embedded. A close request from another
  // window, such as the one with the reports, does not end the program and is dropped by the next
  // test.
  if (m.kind == wk::Message_Kind::Close_Request && (m.window == 0 || m.window == Main_Dialog))
    return true;
  if (m.window != Main_Dialog) return false;
  if (m.kind == wk::Message_Kind::Push_Button) {
    switch (m.value) {
      case Field::Help:
        Help();
        break;
      case Field::Browse:
        Browse();
        break;
      case Field::Run:
        Run();
        break;
      case Field::Exit:
        // Without an earlier report nothing is written, so leaving without a run adds no lines to
        // the Info Window.
        if (State().info_opened)
          for (const char* l : {"   ", " Program finished OK!", "   "})
            msg::Append_Info_Window_Text(l, 1);
        return true;
      default:
        break;
    }
  } else if (m.kind == wk::Message_Kind::Field_Changed && m.value == Field::Format) {
    const int choice = wk::Field_Choice(Main_Dialog, Field::Format);
    Veskor_Settings& s = State().settings;
    // Choosing powder leaves format_code alone, so the last single-crystal format is remembered. A
    // choice below 1, meaning nothing selected, does not change it either.
    s.powder = choice == 4;
    if (!s.powder && choice >= 1) s.format_code = choice - 1;
    Enable_Powder_Fields(s.powder);
  }
  return false;
}

}  // namespace

// The reference stays valid across Veskor_Main's start, which assigns new contents to the same
// object.
Veskor_Settings& Settings() { return State().settings; }

void Show_Cell_Fields() {
  const Veskor_Settings& s = State().settings;
  wk::Set_Field_Text(Main_Dialog, Field::Code, Trim(s.code));
  wk::Set_Field_Text(Main_Dialog, Field::Title, Trim(s.title));
  // Three axes of 0.1 or less count as no cell, and the field is then blanked instead of showing
  // zeros.
  if (s.cell[0] > 0.1f || s.cell[1] > 0.1f || s.cell[2] > 0.1f)
    wk::Set_Field_Text(Main_Dialog, Field::Cell, Cell_Text(s.cell));
  else
    wk::Set_Field_Text(Main_Dialog, Field::Cell, "");
  // A wavelength of 0.05 or less is treated as not given and the field keeps its text.
  if (s.wavelength > 0.05f)
    wk::Set_Field_Text(Main_Dialog, Field::Lambda, Fixed("(f12.4)", s.wavelength));
  // A letter that is not in Systems, the blank among them, selects the empty seventh entry.
  const auto at = std::string_view(Systems).find(s.crystal_system);
  wk::Set_Field_Choice(Main_Dialog, Field::System,
                       at == std::string_view::npos ? 7 : static_cast<int>(at) + 1);
  wk::Set_Field_Checked(Main_Dialog, Field::Centred,
                        s.centred_answer == 'Y' || s.centred_answer == 'y');
  wk::Set_Field_Text(Main_Dialog, Field::File, Trim(s.reflections_file));
  // POWD selects the powder option whatever HKL_ says.
  if (s.powder) {
    wk::Set_Field_Choice(Main_Dialog, Field::Format, 4);
  } else {
    // Clamping keeps a format code outside 0 to 2 from selecting the powder entry or none: 5
    // becomes 2, shown as entry 3.
    wk::Set_Field_Choice(Main_Dialog, Field::Format, std::clamp(s.format_code, 0, 2) + 1);
  }
  Enable_Powder_Fields(s.powder);
  wk::Set_Field_Real(Main_Dialog, Field::Sigma, s.sigma_factor);
  wk::Set_Field_Text(Main_Dialog, Field::Max_Angle, Fixed("(f8.4)", s.maximum_angle));
  wk::Set_Field_Text(Main_Dialog, Field::Fwhm, Fixed("(f8.4)", s.fwhm_factor));
  wk::Set_Field_Text(Main_Dialog, Field::Threshold, Fixed("(f8.2)", s.threshold));
  // Switched on last, after the fields have been filled. Handle depends on this message to follow
  // a new Format choice.
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
}

// Moves the fields into the settings from top to bottom and stops at a bad cell. A false result
// does not mean the settings are untouched: the code, the title and whatever was read before the
// refusal have already been stored.
bool Check_Cell_Fields() {
  Veskor_Settings& s = State().settings;
  s.code = Trim(wk::Field_Text(Main_Dialog, Field::Code)).substr(0, 40);
  s.title = Trim(wk::Field_Text(Main_Dialog, Field::Title)).substr(0, 80);
  const std::string cell_text = wk::Field_Text(Main_Dialog, Field::Cell).substr(0, 80);
  std::array<float, 8> v{};
  std::array<int, 8> iv{};
  int n = 0;
  ORBX_Text::GETNUM(cell_text, v, iv, n);
  // Exactly six numbers are required; five or seven are refused alike. The arrays have eight
  // places, of which the first six are used.
  if (n != 6) {
    msg::Show_Error_Box("Bad Cell Parameters!");
    return false;
  }
  // Six zeros: no cell (single-crystal data need none).
  if (std::any_of(v.begin(), v.begin() + 6, [](float x) { return x != 0.0f; }) &&
      !ORBX_Cell_Checks::Cell_Parameters_Possible({v[0], v[1], v[2]}, {v[3], v[4], v[5]})) {
    msg::Show_Error_Box("Bad Cell Parameters! \"" + Trim(cell_text) +
                        "\" is no cell: its edges a, b, c are above 0, and its angles alpha, "
                        "beta, gamma lie between 0 and 180 degrees, add up to less than 360 and "
                        "each is less than the sum of the other two");
    return false;
  }
  // Copied only after both checks, so a refused cell leaves the earlier one in the settings.
  std::copy(v.begin(), v.begin() + 6, s.cell.begin());
  // Shared by all Read_Real calls below, so the box names the first bad field in the order they
  // are read: Lambda, threshold, then those of the chosen data kind.
  std::string fault;
  Read_Real(Field::Lambda, s.wavelength, fault);
  s.check_centred = wk::Field_Checked(Main_Dialog, Field::Centred);
  s.centred_answer = s.check_centred ? 'Y' : 'N';
  const int system = wk::Field_Choice(Main_Dialog, Field::System);
  // The bounds guard the index into Systems; the blank entry 7 and no selection both become ' '.
  s.crystal_system = system >= 1 && system <= 6 ? Systems[system - 1] : ' ';
  s.reflections_file = Trim(wk::Field_Text(Main_Dialog, Field::File)).substr(0, 256);
  Read_Real(Field::Threshold, s.threshold, fault);
  const int format = wk::Field_Choice(Main_Dialog, Field::Format);
  if (format == 4) {
    s.powder = true;
    Read_Real(Field::Max_Angle, s.maximum_angle, fault);
    Read_Real(Field::Fwhm, s.fwhm_factor, fault);
  } else {
    s.powder = false;
    // No selection is treated as entry 1, so format_code cannot become negative.
    s.format_code = std::max(format, 1) - 1;
    Read_Real(Field::Sigma, s.sigma_factor, fault);
  }
  // A field the kit cannot read (a value outside its range among them) is
  // named before the advice.
  if (!fault.empty() || s.reflections_file.empty()) {
    // An empty file name alone brings only the general advice; a bad field puts its own line in
    // front.
    msg::Show_Warning_Box((fault.empty() ? "" : fault + "\r\n") +
                          "Please, Check your Input Information. Try again!");
    return false;
  }
  return true;
}

// Prepares the state and the group tables, applies the optional argument, then opens the window
// and handles messages until Handle returns true.
int Veskor_Main(const std::vector<std::string>& arguments) {
  Program_State& st = State();
  st = Program_State{};
  st.installation = OS::Get_Env("KESTRANO").value_or("");
  st.settings.working_directory = OS::Current_Directory();
  ORBX_Group_Tables::Fill_SpaceGroup_Settings_Table();
  std::string keyword_file;
  if (!arguments.empty()) {
    const Command_Line c = Parse_Command_Argument(arguments[0]);
    // The directory is changed before the keyword file is read. An argument without a directory
    // keeps the current one.
    if (!c.directory.empty()) {
      st.settings.working_directory = c.directory;
      OS::Change_Directory(c.directory);
    }
    keyword_file = c.keyword_file;
    st.settings.code = c.code;
  }
  if (!keyword_file.empty()) {
    const Outcome o = Read_Veskor_Cfl(keyword_file, st.settings);
    // A keyword file that cannot be used ends the program with status 1 before the root window is
    // opened.
    if (!o.ok) {
      Box(o);
      return 1;
    }
  }
  // The order matters: the root window must exist for the dialog to be embedded in it, and the
  // dialog must be loaded before Show_Cell_Fields can fill its fields.
  wk::Open_Root_Window({.title = "Veskor Program", .width = 900, .height = 420});
  wk::Load_Dialog(Layout());
  wk::Embed_Dialog(Main_Dialog, 0);
  Show_Cell_Fields();
  while (true) {
    const wk::Message m = wk::Wait_Message();
    if (Handle(m)) break;
  }
  // Taken down in the reverse order of the set-up.
  wk::Unload_Dialog(Main_Dialog);
  wk::Close_Root_Window();
  return 0;
}

}  // namespace Veskor
