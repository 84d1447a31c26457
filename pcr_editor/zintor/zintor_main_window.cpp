// The main window of the editor, its menus and buttons, the status bar,
// the dispatch of commands and the message loop.
#include <cmath>
#include <ctime>
#include <span>
#include <vector>
#include <filesystem>

#include "engine/data_model/global_control.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"
#include "zintor/zintor.h"
#include "zintor/zintor_templates.h"

namespace Zintor {

namespace {

namespace wk = Window_Kit;
namespace fs = std::filesystem;

// Both ids make Menu_Command return false, which ends the message loop. Exit_Top also serves the
// tool bar's exit button.
constexpr int Exit_Item = 40012, Exit_Top = 40005;
// Width and height are the size of the bitmap that Draw_Built_In_Picture creates; About_Picture is
// the field of the About box that shows it.
constexpr int About_Picture = 1289, Picture_Width = 321, Picture_Height = 238;

// Pairs a menu command with a file extension. The table is read both ways: Set_Editor_Menu_State
// asks whether a file with the extension exists, and Extension_Of finds the extension of a chosen
// command. The entry for the unsaved input file, 40037, stays out of it because Menu_Command gives
// it a case of its own.
struct Editor_Entry {
  int command;
  const char* extension;
};
// The Editor-menu entries in the order their state is updated.
constexpr Editor_Entry Editor_Entries[] = {
    {40023, "pcr"}, {40029, "dat"}, {40010, "irf"}, {40011, "shp"}, {40019, "cor"},
    {40030, "mic"}, {40025, "out"}, {40032, "sym"}, {40026, "bac"}, {40024, "sum"},
    {40027, "sub"}, {40028, "hkl"}, {40031, "int"}, {40033, "atm"}, {40034, "dis"},
    {40035, "inp"}};
// These ids have to agree with the rows in Main_Dialog_Layout and the cases in Main_Button. A
// button missing here would not be switched off while no document is open.
constexpr int Main_Buttons[] = {1002, 1004, 1005, 1030, 1457, 1006, 1008};
// Entries that need a document, among them the whole Editor popup (40002) and the refinement run
// (40013). 40023 and 40025 also stand in Editor_Entries, so where both state functions are called
// the later one decides for them.
constexpr int File_Entries[] = {40041, 40008, 40009, 40036, 40022, 40002, 40023, 40025, 40013};

// Every id that should act needs a case in Menu_Command or a row in Editor_Entries. "Empty"
// (40043) has neither and only fills the user's submenu until tools are put there; Zintor_Main
// calls Build_User_Tools_Menu once the window is open.
wk::Menu Main_Menu() {
  using wk::Item;
  using wk::Popup;
  using wk::Separator;
  return {
      Popup("&File",
            {Item(40006, "&New", "New File"), Item(40007, "&Open ...", "Open File"),
             Item(40041, "&Close", "Close file"), Separator(), Item(40008, "&Save", "Save File"),
             Item(40009, "Save &As...", "Save File as..."),
             Item(40036, "&Reload", "Reload actual PCR File"), Separator(),
             Item(40022, "&Print", "Print PCR File"), Separator(), Item(Exit_Item, "E&xit", "Exit")},
            40001, "File"),
      Popup("&Editor",
            {Item(40023, "Input Control File (.PCR)", "PCR File"),
             Item(40029, "Input Data File (.DAT)", "DAT File"),
             Item(40010, "Instrument Resolution File (.IRF)", "IRF File"),
             Item(40011, "Numerical Profile File (.SHP)", "SHP File"),
             Item(40019, "Intensity Correction File (.COR)", "COR File"),
             Item(40030, "Microstructural File (.MIC)", "MIC File"), Separator(),
             Item(40037, "Unsaved Input File", "Edit Temporal PCR"),
             Item(40025, "General Output File (.OUT)", "OUT File"),
             Item(40024, "Summary Information File (.SUM)", "SUM File"),
             Item(40026, "Background File (.BAC)", "BAC File"),
             Item(40027, "Profile Output File (.SUB)", "SUB File"),
             Item(40028, "Reflections Output File (.HKL)", "HKL File"),
             Item(40031, "Integrated Intensities File (.INT)", "INT File"),
             Item(40032, "Symmetry Output File (.SYM)", "SYM File"),
             Item(40033, "Atom List File (.ATM)", "ATM File"),
             Item(40034, "Distances/Angles/BVS File (.DIS)", "DIS File"),
             Item(40035, "Fourier Input File (.INP)", "INP File")},
            40002, "Edit or View Files"),
      Popup("T&ools",
            {Item(40038, "Tarvessa", "Crystallographic Calculator"),
             Item(40039, "Quendal", "Quendal Program"), Item(40013, "Kestrano", "Kestrano Program"),
             Item(40040, "Pleonor", "Pleonor"), Separator(),
             Popup("User Defined", {Item(40043, "Empty")}, 40042, "External Programs"), Separator(),
             Popup("Conversions",
                   {Item(40015, "CIF -> PCR", "Cif to Pcr"), Item(40017, "INS -> PCR", "Shelx to Pcr")},
                   40014, "Conversions")},
            40003, "Tools"),
      Popup("&Templates",
            {Item(40018, "Simple Calculations ...", "Template for Simple Calculations"), Separator(),
             Item(40045, "Instrumental Resolution File", "Template for IRF Files")},
            40016, "Simple Calculations Template"),
      Popup("&Help", {Item(40020, "Manual", "Manual"), Item(40021, "About...", "About")}, 40004,
            "Help"),
      Item(Exit_Top, "E&xit", "Exit")};
}

// The pictures of the tool bar's buttons, in their order: a square of the
// button's group colour with its letters, drawn into a PNG strip beside
// the settings when that is missing; empty when it cannot be written.
constexpr const char* Tool_Letters[] = {"N", "R", "O", "S", "SA", "P", "Ou", "Pr", "K",
                                        "Q", "Pl", "G", "T", "C", "X", "?", "E"};
// The count of 17 must match Tool_Letters, group_of in Tool_Strip and the buttons with a nonzero
// command in Main_Tool_Bar. Adding a button means changing all of them together.
constexpr int Tool_Images = 17, Tool_Size = 24;

std::string Tool_Strip() {
  const Editor_State& e = Editor();
  const std::string folder = OS::Get_Env("HOME").value_or(".") + e.separator + ".qvx";
  const std::string path = folder + e.separator + "zintor_tools.png";
  // An existing file is taken as it is, so a change to the letters, colours or size shows only
  // after the old PNG has been removed.
  if (File_Units::File_Exists(path)) return path;
  std::error_code ec;
  // With the error_code overload a folder that cannot be created raises no exception; the save
  // below then fails and the function returns an empty path.
  fs::create_directories(folder, ec);
  const wk::Colour groups[] = {{40, 90, 170}, {40, 130, 60}, {170, 60, 40}, {120, 60, 150},
                               {200, 140, 0}, {90, 90, 90}};
  // One colour group for each picture: index 8, the letter "K", has group 2 and so the colour
  // {170, 60, 40}.
  const int group_of[] = {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 4, 5};
  std::vector<wk::Lettered_Square> squares;
  for (int k = 0; k < Tool_Images; ++k) squares.push_back({Tool_Letters[k], groups[group_of[k]]});
  const int bitmap = wk::Lettered_Strip(squares, Tool_Size, wk::White);
  if (bitmap == 0) return {};
  const bool saved = wk::Save_Bitmap_Png(bitmap, path);
  // The bitmap is released whether or not the save worked, so the result is kept in a variable
  // first.
  wk::Destroy_Bitmap(bitmap);
  return saved ? path : std::string();
}

wk::Tool_Bar Main_Tool_Bar() {
  wk::Tool_Bar bar{.buttons = {{40006, "New Data"},
                      {40036, "Reload Data"},
                      {40007, "Open Data File"},
                      {40008, "Save Data"},
                      {40009, "Save Data as..."},
                      {0, ""},
                      {40023, "View PCR file"},
                      {40025, "View Output file"},
                      {40022, "Print file"},
                      {0, ""},
                      {40013, "Run Kestrano program"},
                      {40039, "Run Quendal profram"},
                      {40040, "Run Pleonor program"},
                      {40102, "GHarmesk Program"},
                      {40038, "Run Tarvessa program"},
                      {0, ""},
                      {40015, "Load CIF file"},
                      {40017, "Load SHELX file"},
                      {0, ""},
                      {40020, "Help"},
                      {0, ""},
                      {Exit_Top, "Exit of the Zintor program"}}};
  bar.strip_picture = Tool_Strip();
  // Pictures count from 1 and separators (command 0) take none. The first five buttons get 1 to 5,
  // and "View PCR file", after a separator, gets 6, the letter "P". Reordering the buttons
  // therefore means reordering Tool_Letters too. Without a strip the image numbers keep their
  // default.
  int image = 0;
  for (wk::Tool_Button& b : bar.buttons)
    if (b.command != 0 && !bar.strip_picture.empty()) b.image = ++image;
  return bar;
}

// Builds a grid with the picture in column 0 and, beside it, a label and a button for each row.
// Row 0 is left to the group box's heading, so the seven entries fill rows 1 to 7 and the spans of
// 8 cover them all; another entry needs larger spans.
wk::Dialog_Layout Main_Dialog_Layout() {
  using wk::Field_Kind;
  struct Row {
    int id;
    const char* caption;
    const char* label;
  };
  static const Row rows[] = {
      {1002, "General",
       "Title, type of job: Rietveld, Integrated Intensities,  Simulated Annealing, ..."},
      {1004, "Patterns",
       "Type of Patterns, profile, background, diffraction geometry, user-given scattering "
       "factors ..."},
      {1005, "Phases", "Phase name, type of calculations (JBT),  ATZ, contribution to patterns, "
                       "symmetry, ..."},
      {1030, "Refinement", "Number of cycles, relaxation factors, access to patterns and phases "
                           "(atoms and profile) parameters"},
      {1457, "Constraints", "Constraints definitions, adding, deleting, modifying..."},
      {1006, "Box/Restraints",
       "Fixing range of parameters, distances, angles, magnetic moments and linear restraints"},
      {1008, "Output", "Output options for patterns and phases:  Reflection lists, Fourier, "
                       "distances, BVS..."}};
  wk::Dialog_Layout d{.id = Main_Dialog, .default_button = 1002};
  d.fields.push_back({.id = Main_Picture, .kind = Field_Kind::Picture, .row = 0, .column = 0,
                      .row_span = 8});
  d.fields.push_back({.id = 1300, .kind = Field_Kind::Group_Box, .text = "Information", .row = 0,
                      .column = 1, .row_span = 8, .column_span = 2});
  int r = 1;
  for (const Row& row : rows) {
    // Labels get the ids 1401 to 1407 from their row number; these must stay apart from the button
    // ids, of which 1457 is the nearest.
    d.fields.push_back({.id = 1400 + r, .kind = Field_Kind::Label, .text = row.label, .row = r,
                        .column = 1});
    d.fields.push_back(
        {.id = row.id, .kind = Field_Kind::Push_Button, .text = row.caption, .row = r, .column = 2});
    ++r;
  }
  return d;
}

// Pads with a blank, not a zero, to at least two characters: 7 gives " 7", 12 gives "12", and
// longer numbers pass unchanged.
std::string Two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? " " + s : s;
}


// The built-in picture: a powder pattern as the refinement program fits
// it (observed points, the calculated profile, the reflections' ticks and
// the difference below), drawn into a PNG file beside the settings when
// that is missing.
std::string Draw_Built_In_Picture() {
  const Editor_State& e = Editor();
  const std::string folder = OS::Get_Env("HOME").value_or(".") + e.separator + ".qvx";
  const std::string path = folder + e.separator + "zintor_picture.png";
  if (File_Units::File_Exists(path)) return path;
  std::error_code ec;
  fs::create_directories(folder, ec);
  {
    const int bitmap = wk::Create_Bitmap(Picture_Width, Picture_Height);
    if (bitmap == 0) return std::string();
    wk::Select_Bitmap(bitmap);
    wk::Set_Area(0.0, 0.0, 1.0, 1.0);
    // The vertical range starts at -0.25 to leave room under the zero line for the ticks and the
    // difference curve.
    wk::Set_Units(10.0, -0.25, 70.0, 1.15);
    // Peaks of a cubic pattern, their heights falling with the angle.
    const double peaks[] = {21.5, 27.3, 31.7, 38.5, 45.4, 50.2, 56.4, 59.0, 66.2};
    // A constant background of 0.04 plus a Lorentzian for each peak, with 0.18 as half width at
    // half height. The loop's 9 must equal the number of entries in peaks.
    const auto profile = [&](double t) {
      double y = 0.04;
      for (int k = 0; k < 9; ++k) {
        // Every third peak, beginning with the second, is tall. For k = 1 the height is 0.95 *
        // 0.94 = 0.893, for k = 0 it is 0.55, so the curve stays under the upper limit of 1.15.
        const double h = (k % 3 == 1 ? 0.95 : 0.55) * (1.0 - 0.06 * k);
        const double d = (t - peaks[k]) / 0.18;
        y += h / (1.0 + d * d);
      }
      return y;
    };
    std::vector<double> x, calc, obs, diff, zero;
    for (double t = 10.0; t <= 70.0; t += 0.05) {
      const double c = profile(t);
      // The scatter is a sine of at most 4 percent, not a random number, so the picture comes out
      // the same each time it is drawn.
      const double o = c * (1.0 + 0.04 * std::sin(37.0 * t));
      x.push_back(t);
      calc.push_back(c);
      obs.push_back(o);
      // Shifted to -0.14 and scaled by 0.6. As the observed and calculated values differ by less
      // than 0.04, the curve stays roughly between -0.12 and -0.16, below the ticks, which end at
      // -0.07.
      diff.push_back(-0.14 + 0.6 * (o - c));
    }
    // The points are drawn first so that the calculated line lies on top of them.
    wk::Set_Colour(wk::Red);
    wk::Set_Marker(wk::Marker::Dot, 0.004);
    wk::Draw_Markers(x, obs);
    wk::Set_Colour(wk::Black);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
    wk::Draw_Polyline(x, calc);
    wk::Set_Colour(wk::Blue);
    wk::Draw_Polyline(x, diff);
    wk::Set_Colour(wk::Colour{0, 150, 0});
    for (const double t : peaks) wk::Draw_Line(t, -0.03, t, -0.07);
    wk::Set_Colour(wk::Black);
    wk::Set_Text_Font(wk::Font_Family::Sans, 0.09, true);
    wk::Draw_Text(48.0, 0.95, "Zintor");
    const bool saved = wk::Save_Bitmap_Png(bitmap, path);
    wk::Destroy_Bitmap(bitmap);
    return saved ? path : std::string();
  }
}

// The texts "Version" and "MMAA" are placeholders, replaced after loading and before the dialog
// runs. The dialog is loaded afresh for each showing and unloaded afterwards.
void Show_About_Box() {
  wk::Load_Dialog({.id = About_Dialog,
                   .title = "About...",
                   .fields = {{.id = About_Picture, .kind = wk::Field_Kind::Picture,
                               .text = Draw_Built_In_Picture(), .row = 0},
                              {.id = 1351, .kind = wk::Field_Kind::Label, .text = "Version", .row = 1},
                              {.id = 1312, .kind = wk::Field_Kind::Label, .text = "MMAA", .row = 2},
                              {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button,
                               .text = "OK", .row = 3, .closes = true}},
                   .default_button = wk::OK_Button});
  wk::Set_Field_Text(About_Dialog, 1351, "Zintor (version 2.00)");
  wk::Set_Field_Text(About_Dialog, 1312, "Apr-2005");
  wk::Run_Dialog(About_Dialog);
  wk::Unload_Dialog(About_Dialog);
}

// The template, then the model's commands usable once it holds a pattern
// and a phase.
void Run_Simple_Calculation_Template(std::optional<std::string_view> kind) {
  Simple_Calculation_Template(kind);
  const Data_Model::Global_Control& g = Data_Model::Global(Document());
  // The test looks at the model and not at how the template ended, so a template left without a
  // result changes nothing for an empty model.
  if (g.NPATT >= 1 && g.NPHASE >= 1) {
    Set_File_Menu_State(true);
    Set_Main_Buttons_State(true);
    Show_Status_Text();
  }
}

// An Editor-menu command and its extension; nullptr when not one.
const char* Extension_Of(int command) {
  // The nullptr matters to the default case of Menu_Command, which also receives ids that are no
  // Editor entry, such as those of user tools.
  for (const Editor_Entry& e : Editor_Entries)
    if (e.command == command) return e.extension;
  return nullptr;
}

}  // namespace

std::string Built_In_Picture() { return Draw_Built_In_Picture(); }
std::string Tool_Bar_Pictures() { return Tool_Strip(); }

// The order counts: the dialog is loaded before it is embedded in the root window, which has the
// number 0, and the picture is set last because its field belongs to that dialog. The five status
// parts are the ones Show_Status_Text fills.
void Open_Main_Window() {
  wk::Open_Root_Window({.title = "Editor of PCR Files",
                        .menu = Main_Menu(),
                        .tool_bars = {Main_Tool_Bar()},
                        .status_parts = {6400, 900, 900, 900, 900}});
  wk::Load_Dialog(Main_Dialog_Layout());
  wk::Embed_Dialog(Main_Dialog, 0);
  Show_Status_Text();
  Show_Main_Picture();
}

// Gathers everything afresh from the code, the model and the clock. Nothing here runs on a timer,
// so the time shown is that of the last call. Empty_Document writes its own text into part 1 after
// calling this, and the reverse order would lose it.
void Show_Status_Text() {
  const Data_Model::Global_Control& g = Data_Model::Global(Document());
  wk::Set_Status_Text(1, Code().empty() ? " " : Code());
  wk::Set_Status_Text(2, "Profiles: " + Two(g.NPATT));
  wk::Set_Status_Text(3, "Phases: " + Two(g.NPHASE));
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_mon counts from 0 and tm_year from 1900: a month of 4 and a year of 105 appear as "
  // 5/2005".
  wk::Set_Status_Text(4, Two(t.tm_mday) + "/" + Two(t.tm_mon + 1) + "/" +
                             std::to_string(t.tm_year + 1900));
  wk::Set_Status_Text(5, Two(t.tm_hour) + ":" + Two(t.tm_min) + ":" + Two(t.tm_sec));
}

void Show_Main_Picture() {
  // Without a file (at the start, after New and Close) the built-in one.
  if (Code().empty()) {
    if (const std::string picture = Draw_Built_In_Picture(); !picture.empty())
      wk::Set_Field_Picture(Main_Dialog, Main_Picture, picture);
    return;
  }
  // A PNG named after the code wins over a BMP. When neither exists the field is left as it is.
  for (const char* ext : {".png", ".bmp"})
    if (File_Units::File_Exists(Code() + ext)) {
      wk::Set_Field_Picture(Main_Dialog, Main_Picture, Code() + ext);
      return;
    }
}

void Set_File_Menu_State(bool enabled) {
  for (const int c : File_Entries) wk::Set_Menu_Enabled(c, enabled);
}

void Set_Main_Buttons_State(bool enabled) {
  for (const int b : Main_Buttons) wk::Enable_Field(Main_Dialog, b, enabled);
}

// Find_File_By_Extension accepts names that merely begin with the code, so for the code "lab6" a
// file "lab6_2.sub" also enables the .SUB entry. Each entry costs one pass over the directory.
// Load_Over and Reload_Pcr call this after Set_File_Menu_State(true), which would otherwise enable
// 40023 and 40025 without regard to the files.
void Set_Editor_Menu_State() {
  for (const Editor_Entry& e : Editor_Entries)
    wk::Set_Menu_Enabled(e.command, !Find_File_By_Extension(e.extension).empty());
}

// Returns false for the two exit commands only; the caller then does the leaving. Ids it does not
// know still give true, so that the message loop can go on to the user's tools.
bool Menu_Command(int command) {
  switch (command) {
    case 40006: New_Pcr(); break;
    case 40007: Open_Pcr(); break;
    case 40041: Close_Pcr(); break;
    case 40008: Save_Pcr(); break;
    case 40009: Save_Pcr_As(); break;
    case 40036: Reload_Pcr(); break;
    case 40022: Print_File(); break;
    case Exit_Item:
    case Exit_Top: return false;
    case 40037: View_Unsaved_Pcr(); break;
    case 40013:
      Run_Refinement_Program();
      // A run can leave new output files, so their entries are looked up again.
      Set_Editor_Menu_State();
      break;
    case 40038:
    case 40040:
      ORBX_Messages::Show_Info_Box("Sorry! This option is under construction!");
      break;
    case 40015:
      Select_Cif_File();
      Run_Simple_Calculation_Template("cif");
      break;
    case 40017:
      Select_Shelx_File();
      Run_Simple_Calculation_Template("shelx");
      break;
    case 40018: Run_Simple_Calculation_Template(std::nullopt); break;
    case 40045: Irf_Template_Dialog(); break;
    case 40039: Start_Command({"gquendal"}, false); break;
    case 40102: Start_Command({"gharmesk"}, false); break;
    case 40020: Dialogs::Show_Help_Topic("index.htm"); break;
    case 40021: Show_About_Box(); break;
    default:
      // The file commands share this path; an id without an extension does nothing here.
      if (const char* ext = Extension_Of(command)) View_File_By_Extension(ext);
      break;
  }
  return true;
}

void Main_Button(int button) {
  switch (button) {
    case 1002: Dialogs::Dialog_General(); break;
    case 1004:
      Dialogs::Dialog_Patterns();
      // The counts of patterns and phases stand in the status bar and may differ after this
      // dialog, as after the one for phases.
      Show_Status_Text();
      break;
    case 1005:
      Dialogs::Dialog_Phases();
      Show_Status_Text();
      break;
    case 1030: Dialogs::Dialog_Refinement(); break;
    case 1457: Dialogs::Dialog_Constraints(); break;
    case 1008: Dialogs::Dialog_Output(); break;
    case 1006: Dialogs::Dialog_Restraints(); break;
    case 9: Dialogs::Show_Help_Topic("dialog_main.htm"); break;
    default: break;
  }
}

// Exit: the settings written; a model changed since it was last read or
// saved is offered for saving first.
static void Exit_Editor() {
  // A model whose reading failed is not offered, since Save_Pcr refuses to write it.
  if (!Code().empty() && !Editor().read_failed && Model_Changed()) {
    ORBX_Messages::Ask_Question_Box("The PCR File has unsaved changes\r\nSave it before leaving?");
    // Button 1 is the answer yes, as in the questions about loading the file again.
    if (ORBX_Messages::Last_Pressed_Button() == 1) Save_Pcr();
  }
  Write_Zintor_Settings();
  wk::Close_Root_Window();
}

// Sets up the window, loads the file named by the first argument, if there is one, and then
// handles one message at a time until an exit command or the closing of the root window.
void Zintor_Main(const std::vector<std::string>& arguments) {
  Code().clear();
  const std::string code = arguments.empty() ? std::string() : Code_Of_Argument(arguments.front());
  Read_Zintor_Settings();
  Open_Main_Window();
  Build_User_Tools_Menu();
  // Must come before the loading: with an empty code Load_Over returns without touching menus or
  // buttons, so this state stays, while a good reading enables them again.
  Set_File_Menu_State(false);
  Set_Main_Buttons_State(false);
  if (Editor().os_word == "UNIX") Editor().help_browser = Editor().browser;
  Load_Pcr_Of(code);
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    switch (m.kind) {
      case wk::Message_Kind::Menu_Command:
        if (!Menu_Command(m.value)) {
          Exit_Editor();
          return;
        }
        // Runs after Menu_Command for known and unknown ids alike, because the ids of user tools
        // have no case there.
        if (Editor().tool_count > 0) Check_User_Tools(m.value);
        break;
      case wk::Message_Kind::Push_Button:
        // Buttons of other dialogs are ignored here, whatever their number.
        if (m.window == Main_Dialog) Main_Button(m.value);
        break;
      case wk::Message_Kind::Resize:
      case wk::Message_Kind::Expose:
        Show_Status_Text();
        Show_Main_Picture();
        break;
      case wk::Message_Kind::Close_Request:
        // Only a request for the root window, number 0, ends the program.
        if (m.window == 0) {
          Exit_Editor();
          return;
        }
        break;
      default: break;
    }
    // Follows each handled message, so a change made by another program is noticed at the next
    // message and not at once. Save_Pcr renews the stamp, which keeps the editor's own writing
    // from raising the question, and the check stores the new stamp after asking, so one change is
    // asked about once.
    Check_Pcr_Modified();
  }
}

}  // namespace Zintor
