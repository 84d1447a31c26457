// The main window: start-up, menu commands, the run of Fourier, loading of
// files, help, about and exit.
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "fourier/gharmesk/control_file.h"
#include "fourier/gharmesk/gharmesk_window.h"
#include "gharmesk_window_internal.h"
#include "fourier/gharmesk/map_model.h"
#include "fourier/gharmesk/settings_files.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace GHarmesk {

namespace wk = Window_Kit;
namespace fs = std::filesystem;

namespace {

// Runs the program from its root window: GHarmesk_Main resets the shared session, opens the
// window, handles a file named on the command line, then hands a table of command handlers to the
// message loop. A file name passes through Split_And_Classify, which enters its directory and sets
// Input_Kind; the loaders then use bare names relative to that directory. Error_Flag, Cancelled
// and Run_Ok in the session tell the next step whether to go on. Menu items are switched on and
// off as data, maps and listings become available.
wk::Menu Main_Menu() {
  using wk::Item;
  using wk::Popup;
  return {
      Popup("&File",
            {Item(Command::New, "&New"), Item(Command::Open, "&Open"), Item(Command::Save, "&Save"),
             Item(Command::Print_File, "Print &File"), wk::Separator(), Item(Command::Exit, "E&xit")},
            Command::File_Menu),
      Popup("&Edit",
            {Item(Command::Title, "&Title"), Item(Command::Data_Files, "Data Files"),
             Item(Command::Cell, "&Cell Parameters"), Item(Command::Space_Group, "&Space Group"),
             Item(Command::Atoms, "&Atoms"), Item(Command::List, "&List Informations"),
             Item(Command::Synthesis, "&Fourier Procedure"),
             Item(Command::Reflections, "&Reflections"), Item(Command::Peaks, "Scan &Peaks")},
            Command::Edit_Menu),
      Popup("&Calculations",
            {Item(Command::Fourier_Program, "Fourier Program"),
             Item(Command::Output_Fourier, "Output Fourier")},
            Command::Calc_Menu),
      Item(Command::Plot, "&Plot"),
      Popup("&Help", {Item(Command::Help, "H&elp"), Item(Command::About, "&About...")},
            Command::Help_Menu),
      Item(Command::Quit, "&Quit"),
  };
}

// The buttons carry the same command numbers as the menu items, so one handler in GHarmesk_Main
// serves both. Entries with 0 stand for no command.
wk::Tool_Bar Main_Tool_Bar() {
  return {{{Command::New, "Interactive Input Data"},
           {Command::Open, "Open an Input Data File"},
           {Command::Save, "Save the Current Data in a File"},
           {0, ""},
           {Command::Fourier_Program, "Fourier Calculations"},
           {Command::Output_Fourier, "View the Fourier Calculations Output"},
           {0, ""},
           {Command::Plot, "Plot the Fourier Maps"},
           {0, ""},
           {Command::Help, "Help File"},
           {0, ""},
           {Command::Quit, "Exit of the Graphic Part"}}};
}

void Enable(int command, bool on) { wk::Set_Menu_Enabled(command, on); }

// "run/a.inp" gives "run". A bare name gives an empty text, which Enter_Directory takes as staying
// where it is.
std::string Dir_Part(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// The error_code form does not throw; on failure the result is empty.
std::string Current_Directory() {
  std::error_code ec;
  return fs::current_path(ec).string();
}

// A failed change is silent and leaves the process where it was. Split_And_Classify and
// New_Input_Data therefore read the directory back instead of trusting the name they passed.
void Enter_Directory(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) fs::current_path(dir, ec);
}

}  // namespace

void Show_Main_Menus() {
  wk::Open_Root_Window({.title = "GHarmesk Program",
                        .menu = Main_Menu(),
                        .tool_bars = {Main_Tool_Bar()},
                        .status_parts = {5000, 3000}});
  wk::Make_Drawing_Pane(0);
}

// The menus must exist before their items can be disabled. With nothing loaded, editing,
// calculating, plotting and saving start out off; the loaders and New_Input_Data switch them on.
void Open_Main_Window() {
  GHarmesk_Session& s = Session();
  Show_Main_Menus();
  Enable(Command::Edit_Menu, false);
  Enable(Command::Calc_Menu, false);
  for (int c : {Command::Plot, Command::Save, Command::Fourier_Program, Command::Output_Fourier})
    Enable(c, false);
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 125 are written as 1 and 2025.
  wk::Set_Status_Text(3, Format_IO::Write("(a,i2,a,i2,a,i4)", "Date: ", t->tm_mday, "-",
                                          t->tm_mon + 1, "-", t->tm_year + 1900));
  // The defaults go in first, so that what the settings reader stores replaces them and not the
  // other way round. The palette comes last because it is taken from the finished view.
  Default_Level_Styles(s.View);
  Read_GHarmesk_Settings(s.View, s.State.Browser);
  const char* k = std::getenv("KESTRANO");
  // A std::string must not be built from a null pointer, so an unset variable becomes an empty
  // directory, which Show_Help_File tests for.
  s.State.Install_Dir = k == nullptr ? std::string() : Trimmed(k);
  Reset_Map_View(s.View);
  Apply_Palette();
}

// Copies the view's colours to fixed palette slots: 0 for the background, 120 for the foreground
// and 197 onwards for the levels. It has to be called again after the view's colours change, as
// nothing here follows them by itself.
void Apply_Palette() {
  const Map_View& v = Session().View;
  wk::Set_Palette_Colour(0, wk::Colour_Of_Number(v.Background_Colour));
  wk::Set_Palette_Colour(120, wk::Colour_Of_Number(v.Foreground_Colour));
  const auto colours = Level_Colours(v);
  for (int i = 0; i < Max_Levels; ++i)
    wk::Set_Palette_Colour(197 + i, {colours[static_cast<std::size_t>(i)][0],
                                     colours[static_cast<std::size_t>(i)][1],
                                     colours[static_cast<std::size_t>(i)][2]});
}

// The values fill Menu_Enabled_State by position, so their order must follow the order of its
// fields.
Menu_Enabled_State Current_Menu_State() {
  return {wk::Menu_Enabled(Command::Edit_Menu),       wk::Menu_Enabled(Command::Calc_Menu),
          wk::Menu_Enabled(Command::Fourier_Program), wk::Menu_Enabled(Command::Plot),
          wk::Menu_Enabled(Command::Save),            wk::Menu_Enabled(Command::Print_File),
          wk::Menu_Enabled(Command::Output_Fourier)};
}

// Sets area, units, colours and fonts anew each time, because it is called at any moment: after
// dialogs, on expose and resize, and while Fourier runs. The units run from 0 to 1, so the text
// positions follow the window size.
void Draw_Title_Screen() {
  wk::Select_Drawing(0);
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Background(wk::White);
  wk::Clear_Drawing();
  wk::Set_Colour(wk::Blue);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
  wk::Set_Text_Font(wk::Font_Family::Serif, 0.08, true, true);
  wk::Draw_Text(0.5, 0.6, "GHarmesk Program " + std::string(Program_Version));
  wk::Set_Text_Font(wk::Font_Family::Serif, 0.045, false, true);
  wk::Draw_Text(0.5, 0.5, "A graphical tool for Fourier Maps");
  wk::Draw_Text(0.5, 0.45, "(X-ray & Neutron Data)");
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.035);
  wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Baseline);
  wk::Set_Colour(wk::Black);
}

// Split the name in Code into directory, code and file, and classify it.
void Split_And_Classify() {
  GHarmesk_Session& s = Session();
  Program_State& st = s.State;
  Map_Input_Data& d = s.Input;
  st.Error_Flag = false;
  std::string code = Trimmed(d.Code);
  // "data/run1.inp" gives the directory "data" and leaves "run1.inp". A name without a slash
  // leaves Work_Directory as it stands.
  if (const std::size_t slash = code.find_last_of('/'); slash != std::string::npos) {
    d.Work_Directory = code.substr(0, slash);
    code = code.substr(slash + 1);
  }
  // Code keeps the part before the first dot. A name without a dot is taken as a control file:
  // "run1" becomes "run1.inp".
  if (const std::size_t dot = code.find('.'); dot != std::string::npos) {
    st.Input_File = code;
    d.Code = code.substr(0, dot);
  } else {
    st.Input_File = code + ".inp";
    d.Code = code;
  }
  const std::string path = d.Work_Directory.empty() ? st.Input_File : d.Work_Directory + "/" + st.Input_File;
  // The test comes before the directory is entered, since the path is still relative to the old
  // one. On failure the names are cleared, so that no later step takes them for an open file.
  if (!File_Units::File_Exists(path)) {
    ORBX_Messages::Show_Error_Box("Input Control File Not Found: " + path);
    st.Input_File.clear();
    d.Code.clear();
    d.Work_Directory = Current_Directory();
    st.Error_Flag = true;
    return;
  }
  // The program works in the file's directory.
  if (!d.Work_Directory.empty()) Enter_Directory(d.Work_Directory);
  // Read back after the change: a relative name such as "data" would point to another place once
  // the program is inside it.
  d.Work_Directory = Current_Directory();
  const std::size_t dot = st.Input_File.find('.');
  // A dot is sure to be there, as ".inp" was added to names without one. Three characters are
  // taken and lowered, so "RUN.INP" counts as inp.
  const std::string ext = ORBX_Text::Lower_Case_Copy(st.Input_File.substr(dot + 1, 3));
  if (ext == "inp") {
    st.Input_Kind = 0;
  } else if (ext == "bin") {
    // Kinds 1 and 3 move the name to a field of their own and empty Input_File, which is kept for
    // the control file that Fourier is run on.
    st.Input_Kind = 1;
    d.Bin_File = st.Input_File;
    st.Input_File.clear();
  } else if (ext == "map") {
    st.Input_Kind = 3;
    st.Ascii_Map_File = st.Input_File;
    st.Input_File.clear();
  } else if (ext == "asc") {
    ORBX_Messages::Show_Error_Box("The file " + st.Input_File +
                                  " is a section text written by GHarmesk, not a map it can read");
    st.Input_File.clear();
    st.Error_Flag = true;
  } else {
    ORBX_Messages::Show_Error_Box("Input file type is unknown: " + st.Input_File);
    st.Input_File.clear();
    st.Error_Flag = true;
  }
}

namespace {

// Cuts at the first dot and adds the new ending. An empty ext leaves the dot in place: "run.inp"
// gives "run.", to which callers append "fout" or "out".
std::string With_Extension(const std::string& name, const std::string& ext) {
  const std::size_t dot = name.find('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + "." + ext;
}

// After a map was read: the menu items of a loaded map.
void Map_Loaded_Menus() {
  Enable(Command::Edit_Menu, true);
  Enable(Command::Calc_Menu, true);
  Enable(Command::Plot, true);
  Enable(Command::Save, true);
  Enable(Command::Print_File, true);
}

}  // namespace

bool Load_Binary_Map_File(const std::string& name) {
  GHarmesk_Session& s = Session();
  std::string message;
  // Load_Binary_Map gets the whole session and may change Input_File, so the name is kept here and
  // put back below. If it was empty, whatever the loader left there stands.
  const std::string input_file = s.State.Input_File;
  if (!Load_Binary_Map(name, s, message)) {
    ORBX_Messages::Show_Error_Box(message);
    s.State.Error_Flag = true;
    return false;
  }
  if (!input_file.empty()) s.State.Input_File = input_file;
  s.Input.Bin_File = name;
  Map_Loaded_Menus();
  Update_Output_Menu();
  return true;
}

// Only switches the item on, when "run.fout" or "run.out" lies in the current directory; it does
// not switch it off when no listing is found.
void Update_Output_Menu() {
  const Program_State& st = Session().State;
  if (st.Input_File.empty()) return;
  const std::string base = With_Extension(st.Input_File, "");
  if (File_Units::File_Exists(base + "fout") || File_Units::File_Exists(base + "out"))
    Enable(Command::Output_Fourier, true);
}

void Run_Fourier_Program() {
  GHarmesk_Session& s = Session();
  Program_State& st = s.State;
  // Cleared before any return, so that a run that did not take place is not mistaken for a good
  // one left from before. Callers test Run_Ok before they load the map.
  st.Run_Ok = false;
  if (st.Cancelled || st.Error_Flag) return;
  wk::Set_Cursor(0, wk::Cursor_Shape::Wait);
  wk::Set_Status_Text(1, "Fourier Program is running...");
  wk::Load_Dialog({.id = Dialog::Running,
                   .fields = {{.id = 1001, .kind = wk::Field_Kind::Label,
                               .text = "Fourier Program is running..."}}});
  wk::Show_Dialog(Dialog::Running);
  // While Fourier runs the windows stay painted and answer; what the user
  // asks for meanwhile is dropped, so that nothing starts on files the run
  // is still writing.
  const int status = OS::Run_Program_Serving({"fourier", Trimmed(st.Input_File)}, [] {
    // Takes every waiting message off the queue, but acts only on expose and resize of window 0.
    while (const auto m = wk::Poll_Message())
      if ((m->kind == wk::Message_Kind::Expose || m->kind == wk::Message_Kind::Resize) && m->window == 0)
        Draw_Title_Screen();
  });
  wk::Unload_Dialog(Dialog::Running);
  wk::Set_Status_Text(1, "");
  wk::Set_Cursor(0, wk::Cursor_Shape::Arrow);
  // A negative status means that the program did not start, a positive one that it ended with an
  // error. In both cases Run_Ok stays false.
  if (status < 0) {
    ORBX_Messages::Show_Error_Box(
        "Error executing Fourier Calculations: the program fourier could not be started "
        "(is it on the PATH?)");
    st.Error_Flag = true;
  } else if (status > 0) {
    // Fourier stopped on the control file: its own messages (which name the
    // line) are shown, and no map is read after it (it would only say that
    // the binary file is missing or old).
    const std::string listing = With_Extension(st.Input_File, "fout");
    std::vector<std::string> lines;
    std::string why;
    if (Read_Text_Lines(listing, lines))
      for (const std::string& l : lines)
        if (l.rfind(" => ", 0) == 0 && why.size() < 2000) why += "\n" + Trimmed(l);
    ORBX_Messages::Show_Error_Box("Fourier stopped with an error (see " + listing + ")" +
                                  (why.empty() ? std::string() : ":" + why));
  } else {
    st.Run_Ok = true;
    Enable(Command::Plot, true);
    st.Modified = st.Cancelled = false;
  }
  // Done after failed runs as well, since the listing is then what the user needs to see.
  Update_Output_Menu();
  wk::Set_Status_Text(2, "File: " + st.Input_File);
}

namespace {

void View_Fourier_Output() {
  GHarmesk_Session& s = Session();
  Program_State& st = s.State;
  // The "fout" listing is preferred to "out". Without a control file, or with neither listing
  // there, the user picks a file instead.
  const std::string base = With_Extension(st.Input_File, "");
  std::string file = base + "fout";
  if (!File_Units::File_Exists(file)) file = base + "out";
  if (st.Input_File.empty() || !File_Units::File_Exists(file)) {
    s.Input.Output_File.clear();
    const auto chosen = wk::Select_File(wk::File_Mode::Open, "Fourier Output |*.out;*.fout|",
                                        "Load Output Fourier File");
    if (!chosen) return;
    file = *chosen;
  }
  s.Input.Output_File = file;
  std::vector<std::string> lines;
  if (!Read_Text_Lines(file, lines)) {
    ORBX_Messages::Show_Error_Box("The listing " + file + " cannot be read");
    return;
  }
  // The window is reused while it exists. The close handler in GHarmesk_Main sets the number back
  // to -1, and a new window is then opened.
  if (st.Output_Window < 0 || !wk::Window_Exists(st.Output_Window)) {
    st.Output_Window = wk::Open_Child_Window("View of calculations");
    wk::Make_Text_Pane(st.Output_Window, wk::Pane_Mode::Read_Only);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  wk::Set_Pane_Text(st.Output_Window, text);
}

void Write_Control_File_Command() {
  GHarmesk_Session& s = Session();
  Program_State& st = s.State;
  Map_Input_Data& d = s.Input;
  st.Cancelled = false;
  std::string proposed;
  // The proposed name follows the kind of file loaded: a control file keeps its own name, while
  // "run.bin" or "run.map" gives "run.inp".
  if (st.Input_Kind == 0) proposed = st.Input_File;
  else if (st.Input_Kind == 1) proposed = With_Extension(d.Bin_File, "inp");
  else proposed = With_Extension(st.Ascii_Map_File, "inp");
  const auto chosen = wk::Select_File(wk::File_Mode::Save, "Fourier Input File|*.inp|",
                                      "Save Input Data", proposed);
  if (!chosen) {
    // New_Input_Data reads this flag to stop before it enables any menu.
    st.Cancelled = true;
    st.Modified = false;
    return;
  }
  std::string name = *chosen;
  // Only the last part of the path is searched for a dot, so one in a directory name does not
  // count as an extension.
  if (fs::path(name).filename().string().find('.') == std::string::npos) name += ".inp";
  if (Trimmed(d.Refl_File).empty()) {
    const auto refl = wk::Select_File(wk::File_Mode::Open, "Fourier Reflections File|*.fou|",
                                      "Load Reflections File");
    d.Refl_File = refl ? *refl : std::string();
    if (fs::path(d.Refl_File).filename().string().find('.') == std::string::npos) d.Refl_File += ".fou";
  }
  const std::string dir = Dir_Part(name);
  // Entered before the file is written, because the relative reflection name and the bare
  // Input_File below both depend on the current directory.
  if (!dir.empty()) Enter_Directory(dir);
  st.Input_File = fs::path(name).filename().string();
  // Names in the file are relative to the control file's directory.
  if (!d.Refl_File.empty() && d.Refl_File[0] == '/') {
    std::error_code ec;
    // From "/w/run", "/w/run/a.fou" becomes "a.fou". "/w/data/a.fou" would become "../data/a.fou",
    // so it keeps its absolute form.
    const fs::path rel = fs::relative(d.Refl_File, Current_Directory(), ec);
    if (!ec && !rel.empty() && rel.string().rfind("..", 0) != 0) d.Refl_File = rel.string();
  }
  if (!Write_Map_Control_File(st.Input_File, d)) {
    ORBX_Messages::Show_Error_Box("Cannot open the input file " + name);
    st.Error_Flag = true;
  }
}

void New_Input_Data() {
  GHarmesk_Session& s = Session();
  Program_State& st = s.State;
  st.Cancelled = false;
  Input_Data_Dialog(0);
  Draw_Title_Screen();
  if (st.Cancelled) return;
  if (!Trimmed(s.Input.Work_Directory).empty()) Enter_Directory(s.Input.Work_Directory);
  s.Input.Work_Directory = Current_Directory();
  st.Input_File = With_Extension(Trimmed(s.Input.Code), "inp");
  // Name and kind are set before the save command, which takes its proposed name from them.
  st.Input_Kind = 0;
  Write_Control_File_Command();
  if (st.Error_Flag || st.Cancelled) return;
  wk::Set_Status_Text(2, "File: " + st.Input_File);
  // Reached only when the control file was written, since Fourier reads that file and not the
  // session.
  Enable(Command::Edit_Menu, true);
  Enable(Command::Calc_Menu, true);
  Enable(Command::Fourier_Program, true);
}

// Whether the chosen file opens at all, tried before any reader runs, so that
// a file that exists but cannot be opened is told as such, with its name and
// the system's reason, not as a fault of its contents.  A file still open on
// a unit is closed first.
bool Chosen_File_Opens(const std::string& name, std::string_view refusal) {
  if (const int unit = File_Units::Unit_Of_File(name); unit >= 0) File_Units::Close(unit);
  const int unit = File_Units::Open_For_Reading(name);
  if (unit < 0) {
    ORBX_Messages::Show_Error_Box(std::string(refusal) + ": " + File_Units::Last_Error());
    Session().State.Error_Flag = true;
    return false;
  }
  File_Units::Close(unit);
  return true;
}

// Opens the file named in Code (after the split) by its kind.
bool Load_Classified_File() {
  GHarmesk_Session& s = Session();
  Program_State& st = s.State;
  std::string message;
  // Split_And_Classify sets the kinds 0, 1 and 3; any other value fails without a message. Each
  // reader that fails sets Error_Flag, here or in the function it calls.
  switch (st.Input_Kind) {
    case 0:
      if (!Chosen_File_Opens(st.Input_File, "Error opening the input file")) return false;
      if (!Read_Map_Control_File(st.Input_File, s.Input, message)) {
        ORBX_Messages::Show_Error_Box(message);
        st.Error_Flag = true;
        return false;
      }
      // A control file brings values but no map, so Fourier can run and plotting waits for its
      // result.
      Enable(Command::Fourier_Program, true);
      Enable(Command::Plot, false);
      break;
    case 1:
      if (!Chosen_File_Opens(s.Input.Bin_File, "Error opening the binary file")) return false;
      if (!Load_Binary_Map_File(s.Input.Bin_File)) return false;
      break;
    case 3: {
      if (!Chosen_File_Opens(st.Ascii_Map_File, "Error opening the MAP file")) return false;
      // The reader also gets the name of a binary file beside the map: "run.map" goes with
      // "run.bin".
      s.Input.Bin_File = With_Extension(st.Ascii_Map_File, "bin");
      if (!Read_Map_Ascii(st.Ascii_Map_File, s.Input.Bin_File, s, message)) {
        ORBX_Messages::Show_Error_Box(message);
        st.Error_Flag = true;
        return false;
      }
      Map_Loaded_Menus();
      break;
    }
    default:
      return false;
  }
  // A map opened directly has no control file to run on. Edit_Command enables the item again once
  // the data are modified.
  if (st.Input_Kind >= 1) Enable(Command::Fourier_Program, false);
  wk::Set_Status_Text(2, "File: " + (st.Input_Kind == 0   ? st.Input_File
                                     : st.Input_Kind == 1 ? s.Input.Bin_File
                                                          : st.Ascii_Map_File));
  Enable(Command::Edit_Menu, true);
  Enable(Command::Calc_Menu, true);
  Update_Output_Menu();
  return true;
}

void Open_Input_File() {
  GHarmesk_Session& s = Session();
  Program_State& st = s.State;
  const std::string start = Trimmed(s.Input.Work_Directory).empty() ? std::string() : s.Input.Work_Directory + "/";
  const auto chosen = wk::Select_File(wk::File_Mode::Open, "Fourier Input File|*.inp;*.bin;*.map|",
                                      "Load Input File", start);
  if (!chosen) {
    s.Input.Work_Directory.clear();
    // Tells the Open handler not to go on to the map window.
    st.Cancelled = true;
    Draw_Title_Screen();
    return;
  }
  // A file that fails to open or read leaves what was loaded before (the
  // control values, the map and its view), as the menus still offer it.
  const GHarmesk_Session before = s;
  Reset_Program_State(s);
  Reset_Map_View(s.View);
  // Set after the reset, so that the reset cannot wipe the chosen name.
  s.Input.Code = Trimmed(*chosen);
  Split_And_Classify();
  Draw_Title_Screen();
  if (st.Error_Flag || !Load_Classified_File()) {
    // The copy brings back the old flags too, so Error_Flag has to be set after it; otherwise the
    // Open handler could take the failure for a success.
    s = before;
    st.Error_Flag = true;
  }
}

// The map that a run of Fourier wrote for the control file.
void Load_Map_After_Run() {
  GHarmesk_Session& s = Session();
  // For "run.inp" the map is looked for in "run.bin". The result of the load is not returned; a
  // failure shows in Error_Flag.
  s.Input.Bin_File = With_Extension(s.State.Input_File, "bin");
  Load_Binary_Map_File(s.Input.Bin_File);
}

void Show_Help_File() {
  const Program_State& st = Session().State;
  // With an empty directory the path below would start at the root, so the user is told about the
  // variable instead.
  if (st.Install_Dir.empty()) {
    ORBX_Messages::Show_Error_Box("The help pages are under $KESTRANO/Html, and KESTRANO is not set");
    return;
  }
  const std::string path = st.Install_Dir + "/Html/fourier.html";
  if (wk::Show_Help(path) == 0) ORBX_Messages::Show_Error_Box("The help page " + path + " cannot be read");
}

void Show_About_Box() {
  wk::Load_Dialog({.id = Dialog::About,
                   .title = "About GHarmesk",
                   .fields = {{.id = 1001, .kind = wk::Field_Kind::Label, .text = "GHarmesk Program"},
                              {.id = 1033, .kind = wk::Field_Kind::Label, .text = std::string(Program_Version), .row = 1},
                              {.id = 1058, .kind = wk::Field_Kind::Label, .text = std::string(Release_Date), .row = 2},
                              {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK",
                               .row = 3, .closes = true}},
                   .default_button = wk::OK_Button});
  wk::Run_Dialog(Dialog::About);
  wk::Unload_Dialog(Dialog::About);
}

// Prints the chosen file as it is on disk, so edits not yet saved are not in the output.
void Print_Fourier_Files() {
  const auto chosen = wk::Select_File(wk::File_Mode::Open, "Fourier files|*.inp;*.out;*.fout|",
                                      "Print Fourier Files");
  if (!chosen) return;
  std::vector<std::string> lines;
  if (!Read_Text_Lines(*chosen, lines)) {
    ORBX_Messages::Show_Error_Box("The file " + *chosen + " cannot be read");
    return;
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  wk::Print_Text(text, *chosen);
}

void Edit_Command(int page) {
  GHarmesk_Session& s = Session();
  // Cleared first, so that an earlier cancel does not hide this edit. Modified is not cleared, so
  // changes from an earlier dialog count as well.
  s.State.Cancelled = false;
  Input_Data_Dialog(page);
  if (!s.State.Cancelled && s.State.Modified) {
    Enable(Command::Fourier_Program, true);
    Enable(Command::Save, true);
    Enable(Command::Print_File, true);
    // Page -1 is the title, which leaves the map valid. Any other page may change what the map was
    // calculated from, so plotting is off until it is calculated again.
    if (page != -1) Enable(Command::Plot, false);
  }
}

// Asks about changed data and changed settings separately. The loop ends whatever the answers are,
// even when the save is cancelled or fails.
void Exit_Sequence() {
  GHarmesk_Session& s = Session();
  if (s.State.Modified) {
    ORBX_Messages::Ask_Question_Box("Do you want to save the last modifications?");
    if (wk::Last_Box_Button() == wk::Pressed_Yes) Write_Control_File_Command();
  }
  if (s.State.Settings_Changed) {
    ORBX_Messages::Ask_Question_Box("Do you want to save the present settings?");
    if (wk::Last_Box_Button() == wk::Pressed_Yes &&
        !Write_GHarmesk_Settings(s.View, s.State.Browser))
      ORBX_Messages::Show_Error_Box("The settings file " + Settings_File_Path() + " cannot be written");
  }
  Write_Directory_File();
  wk::End_Message_Loop();
}

void Open_Map_Window() {
  Map_Graphics_Window();
  Draw_Title_Screen();
}

}  // namespace

void GHarmesk_Main(const std::vector<std::string>& args) {
  GHarmesk_Session& s = Session();
  // Session() returns the one shared object, so assigning a fresh value here resets it for every
  // function that uses it.
  s = GHarmesk_Session{};
  Reset_Program_State(s);
  Open_Main_Window();
  if (!args.empty()) s.Input.Code = args[0];
  if (!Trimmed(s.Input.Code).empty()) {
    Split_And_Classify();
    if (!s.State.Error_Flag) {
      // A control file named at start-up is run at once and its map loaded. Opened from the menu
      // it is only read, and Fourier waits for its own command.
      if (s.State.Input_Kind == 0) {
        Run_Fourier_Program();
        if (s.State.Run_Ok) Load_Map_After_Run();
      } else {
        Load_Classified_File();
      }
      if (!s.State.Error_Flag) Map_Graphics_Window();
    }
  } else if (const auto dir = Last_Working_Directory()) {
    // The last directory is used only when no file was named, as a named file brings its own.
    Enter_Directory(*dir);
    s.Input.Work_Directory = Current_Directory();
  }
  Draw_Title_Screen();

  wk::Loop_Handlers h;
  h.commands[Command::New] = New_Input_Data;
  h.commands[Command::Open] = [] {
    Open_Input_File();
    // Kinds from 1 up have loaded a map that can be drawn at once; kind 0 has none yet.
    if (!Session().State.Error_Flag && !Session().State.Cancelled && Session().State.Input_Kind >= 1)
      Open_Map_Window();
  };
  h.commands[Command::Save] = Write_Control_File_Command;
  h.commands[Command::Print_File] = Print_Fourier_Files;
  h.commands[Command::Exit] = Exit_Sequence;
  h.commands[Command::Quit] = Exit_Sequence;
  // The number selects the dialog page, and Edit_Command treats -1 differently from the rest.
  h.commands[Command::Title] = [] { Edit_Command(-1); };
  h.commands[Command::Data_Files] = [] { Edit_Command(102); };
  h.commands[Command::Cell] = [] { Edit_Command(103); };
  h.commands[Command::Space_Group] = [] { Edit_Command(104); };
  h.commands[Command::Atoms] = [] { Edit_Command(118); };
  h.commands[Command::List] = [] { Edit_Command(105); };
  h.commands[Command::Synthesis] = [] { Edit_Command(106); };
  h.commands[Command::Reflections] = [] { Edit_Command(115); };
  h.commands[Command::Peaks] = [] { Edit_Command(109); };
  h.commands[Command::Fourier_Program] = [] {
    Run_Fourier_Program();
    if (Session().State.Run_Ok) {
      Load_Map_After_Run();
      if (!Session().State.Error_Flag) Open_Map_Window();
    }
  };
  h.commands[Command::Output_Fourier] = View_Fourier_Output;
  h.commands[Command::Plot] = Open_Map_Window;
  h.commands[Command::Help] = Show_Help_File;
  h.commands[Command::About] = Show_About_Box;
  h.exit_command = Command::Exit;
  h.other = [](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Expose && m.window == 0) Draw_Title_Screen();
    if (m.kind == wk::Message_Kind::Resize && m.window == 0) Draw_Title_Screen();
    // Closes child windows only; a request for window 0 is not acted on here. Forgetting the
    // number of the listing window makes View_Fourier_Output open a new one next time.
    if (m.kind == wk::Message_Kind::Close_Request && m.window != 0) {
      wk::Close_Window(m.window);
      if (m.window == Session().State.Output_Window) Session().State.Output_Window = -1;
    }
  };
  // All handlers must be in place by now, as the loop takes over until Exit_Sequence ends it.
  wk::Run_Message_Loop(h);
}

}  // namespace GHarmesk
