// Wendrel's commands: the suite's programs started with the current code,
// the refinement program, user tools, manuals, pages and the dispatcher.
#include <cmath>
#include <fstream>
#include <sstream>

#include "launchers/wendrel/wendrel.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace Wendrel {

namespace {

namespace wk = Window_Kit;
namespace msg = ORBX_Messages;

// The copy owns its text, so a caller can keep it or append an extension after the setting it came
// from has changed.
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

// A program started with the current code and the first file of that code
// it reads.
struct Program_Start {
  // Menu command that Wendrel_Command matches against the table; the first row with that number is
  // the one started.
  int command;
  const char* program;
  // Endings appended to the code and tried in this order, so the first existing file wins. An
  // ending need not start with a dot: for code "abc", "1.vtl" stands for the file "abc1.vtl". An
  // empty list starts the program without a file argument.
  std::vector<const char*> candidates;
  bool console = false;
  // The file menu is built again after the start, whether or not the start succeeded.
  bool refresh = false;
  const char* missing = nullptr;  // error box when no candidate exists
  bool outside = false;           // a program the suite does not build
};

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. The values of a row follow the member order of Program_Start, and those left out
// take the defaults given there.
const std::vector<Program_Start>& Program_Starts() {
  static const std::vector<Program_Start> table = {
      {40006, "gstovalen", {".red"}, false, true},
      {40007, "veskor", {}},
      {40101, "gvaltren", {".cfl"}, false, true},
      {40102, "dicvol06", {".dic"}, true, true, nullptr, true},
      {40103, "zintor", {".pcr"}},
      {40105, "gharmesk", {".inp", ".bin"}},
      {40107, "vistrelle", {".vtl", "1.vtl", ".cfl"}},
      {40108, "Dravelin", {".prf", "_1.prf", ".dat"}, false, false,
       "Sorry, good file for Dravelin not found!"},
      {40109, "treor90", {".inp"}, true, true, nullptr, true},
      {40110, "gquendal", {".smb"}, false, true},
      {40111, "dravelin-2006", {".prf", "_1.prf", ".dat", ".xys", ".xy"}, false, false,
       "Sorry, good file for Dravelin-2006 not found!", true},
      {40113, "tarvessa", {}, false, false, nullptr, true},
      {40118, "lumbrest", {".sat"}, true, true},
      {40119, "nzintor", {".pcr"}},
  };
  return table;
}

// Looks for the first candidate file of the current code, hands it over as the one argument and
// starts the program through Run_Program, which shows the box when the start fails.
void Start_By_Code(const Program_Start& p) {
  // A program of another maker is named as such rather than left to the
  // console window or the start to fail on.
  if (p.outside && !OS::Program_Found(p.program)) {
    msg::Show_Error_Box("The program " + std::string(p.program) +
                        " could not be started: it is not part of this suite; set its path in "
                        "Settings (External Programs) or put it on the search path (PATH)");
    return;
  }
  const std::string code = Trimmed(State().code);
  std::vector<std::string> arguments;
  // Without a code there is nothing to append an ending to: the program starts bare and the
  // "missing" box is not shown either.
  if (!code.empty() && !p.candidates.empty()) {
    for (const char* extension : p.candidates) {
      if (File_Units::File_Exists(code + extension)) {
        arguments.push_back(code + extension);
        break;
      }
    }
    // The box does not end the function; once it is shown the program is still started, without a
    // file.
    if (arguments.empty() && p.missing) msg::Show_Error_Box(p.missing);
  }
  Run_Program(p.program, arguments, p.console);
  if (p.refresh) Refresh_File_Menu();
}

// The refinement program counts as windowed when its name is KestranoW's
// (any case) or begins with "w" as the windowed builds' names do; any other
// name (KestranoC) is a console program.
bool Windowed_Refinement(std::string_view program) {
  // The setting may hold more than a name, so it is split into words and the first word alone
  // decides. A blank setting counts as not windowed.
  const std::vector<std::string> words = OS::Command_Words(program);
  if (words.empty()) return false;
  const std::string stem = ORBX_Text::Lower_Case_Copy(OS::Stem_Part(words.front()));
  return stem == "kestranow" || stem.starts_with('w');
}

// Chooses the arguments from what exists for the current code. No code, or no .pcr file of that
// code, starts the program bare. A data file of the code, or a .pcr that needs none, starts it on
// the code, and otherwise the user picks the data file.
void Start_Refinement() {
  const Wendrel_Settings& s = Settings();
  Wendrel_State& st = State();
  const std::string code = Trimmed(st.code);
  const bool windowed = Windowed_Refinement(s.refinement_program);
  // An empty `data` means that the data file goes by the code. For code "abc" the windowed program
  // then gets "abc", and the console program gets "abc abc lprompt".
  const auto start = [&](const std::string& data) {
    if (windowed) {
      std::vector<std::string> args = {code};
      if (!data.empty()) args.push_back(data);
      Run_Program(s.refinement_program, args);
    } else {
      // The console program's arguments go by position, so the code fills the second place when
      // there is no separate data name and "lprompt" stays third.
      Run_Program(s.refinement_program, {code, data.empty() ? code : data, "lprompt"}, true);
    }
  };
  if (code.empty()) {
    Run_Program(s.refinement_program, {}, !windowed);
  } else if (!File_Units::File_Exists(code + ".pcr")) {
    Run_Program(s.refinement_program);
  } else {
    bool data = false;
    // One existing file with any of these endings is enough; which one it was is not passed on.
    for (const char* e : {".dat", ".uxd", ".udf", ".csv", ".xrdml", ".int"})
      data = data || File_Units::File_Exists(code + e);
    // The .pcr file is opened and read here only when no data file was found, because the second
    // test is skipped once `data` is true.
    if (data || No_Data_File_Needed(code + ".pcr")) {
      start("");
    } else {
      const auto chosen = wk::Select_File(
          wk::File_Mode::Open, "Data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
          "Select data file");
      // Cancelling the selection abandons the start, and the file menu is left as it was.
      if (!chosen) return;
      // The data file is passed by its bare name, so the working directory must be its directory
      // before the program starts. The name also stays in the state after the start.
      OS::Change_Directory(OS::Directory_Part(*chosen));
      st.data_file = OS::File_Part(*chosen);
      start(st.data_file);
    }
  }
  Refresh_File_Menu();
}

// Shows the error box itself, so a caller that gets false just returns and adds no message of its
// own.
bool Page_Exists(const std::string& file) {
  if (File_Units::File_Exists(file)) return true;
  msg::Show_Error_Box("The page " + file + " does not exist: the manuals are not installed there");
  return false;
}

// A manual page of the suite's own, in the help viewer.
void Show_Page(const std::string& file) {
  if (!Page_Exists(file)) return;
  // Show_Help reports a failure by returning 0.
  if (wk::Show_Help(file) == 0) msg::Show_Error_Box("The help page " + file + " cannot be shown");
}

// A PDF document: in the PDF viewer of the settings, else in the browser.
void Show_Pdf(const std::string& file) {
  if (!Page_Exists(file)) return;
  const Wendrel_Settings& s = Settings();
  Run_Program(ORBX_Kit::Is_Blank(s.pdf_viewer) ? s.browser : s.pdf_viewer, {file});
}

// Pairs a menu command with a document. The name has no directory; Wendrel_Command puts the help
// or documents directory in front of it.
struct Document {
  int command;
  const char* name;
};

// These names carry no extension, since Wendrel_Command appends ".html"; the names in the PDF and
// text tables below are complete.
const std::vector<Document> Help_Files = {{40074, "quendal"},  {40046, "valtren"},
                                          {40047, "stovalen"}, {40083, "veskor"},
                                          {40086, "dicvol06"}, {40092, "zintor"},
                                          {40062, "fourier"},  {40090, "vistrelle"}};
const std::vector<Document> Pdf_Files = {
    {40077, "quendal.pdf"},         {40080, "valtren.pdf"},
    {40075, "stovalen.pdf"},        {40084, "veskor.pdf"},
    {40087, "dicvol06.pdf"},        {40093, "zintor.pdf"},
    {40089, "fourier.pdf"},         {40098, "Kestrano_Manual.pdf"},
    {40049, "Flipping_Ratios_in_Kestrano.pdf"}, {40099, "TOF_Kestrano.pdf"},
    {40091, "vistrelle.pdf"},       {40095, "dravelin.pdf"}};
const std::vector<Document> Text_Files = {
    {40079, "quendal.inf"},  {40081, "valtren.inf"}, {40082, "stovalen.inf"},
    {40085, "veskor.inf"},   {40088, "dicvol06.inf"}, {40054, "ito15.inf"},
    {40094, "Lumbrest.inf"}, {40058, "Oculane.inf"}, {40015, "merivant.inf"},
    {40073, "treor90.inf"},  {40096, "dravelin.inf"}, {40061, "KestranoC.inf"},
    {40097, "dravelin.new"}};

// A null result means that the command is not in this list, which lets Wendrel_Command go on to
// the next table.
const char* Document_Of(const std::vector<Document>& list, int command) {
  for (const Document& d : list)
    if (d.command == command) return d.name;
  return nullptr;
}

}  // namespace

// Builds the argument list in the order console prefix, program, arguments, and hands it to
// Start_Argv. With the prefix "xterm -e", the program "veskor" and no arguments, the list is
// "xterm", "-e", "veskor". A blank program returns false without a box.
bool Run_Program(std::string_view program, const std::vector<std::string>& arguments, bool console) {
  const std::string p = Trimmed(program);
  if (p.empty()) return false;
  std::vector<std::string> argv;
  if (console) argv = OS::Command_Words(Settings().console_prefix);
  // A program path with blanks is one word; one written with quotes is
  // taken as the words it quotes.
  if (p.find('"') != std::string::npos) {
    for (std::string& w : OS::Command_Words(p)) argv.push_back(std::move(w));
  } else {
    argv.push_back(p);
  }
  // Arguments are added whole and not split into words, so a file name with blanks stays one
  // argument.
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Start_Argv(argv);
}

// Returns true when the start reports 0. The test for an empty list must come first, because the
// error box names the first word. With a console prefix that word is the prefix's program.
bool Start_Argv(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  if (OS::Run_Program(argv, false) == 0) return true;
  msg::Show_Error_Box("The program " + argv.front() + " could not be started: it is not installed or not on PATH");
  return false;
}

// Hands the file to the editor of the settings, or shows it in a text pane of the launcher's own
// when no editor is set. An empty name opens either of them without a file.
void Edit_File(std::string_view file) {
  const Wendrel_Settings& s = Settings();
  Wendrel_State& st = State();
  const std::string name = Trimmed(file);
  if (!ORBX_Kit::Is_Blank(s.editor)) {
    Run_Program(s.editor, name.empty() ? std::vector<std::string>{} : std::vector<std::string>{name});
    return;
  }
  if (st.editor_window > 0 && wk::Window_Exists(st.editor_window)) return;
  st.editor_window = wk::Open_Child_Window("Kestrano Suite Editor");
  wk::Make_Text_Pane(st.editor_window);
  if (name.empty()) return;
  // Binary mode takes the bytes as they stand, with no translation of line ends.
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  wk::Set_Pane_Text(st.editor_window, text.str());
}

void Open_Web_Page(std::string_view page) {
  const std::string file(page);
  if (!Page_Exists(file)) return;
  if (ORBX_Kit::Is_Blank(Settings().browser)) {
    Show_Page(file);
    return;
  }
  Run_Program(Settings().browser, {file});
}

// Looks the command up in the tables first: programs, user tools, help pages, PDF files, text
// files and file kinds. The switch handles what is left, and an unknown command does nothing. The
// first match returns, so a number used in an earlier table hides a later one.
void Wendrel_Command(int command) {
  const Wendrel_Settings& s = Settings();
  Wendrel_State& st = State();
  for (const Program_Start& p : Program_Starts()) {
    if (p.command != command) continue;
    if (command == 40119) {
      // The name is joined on without a separator, so the installation directory has to end with
      // its own.
      const std::string installed = Trimmed(s.installation_directory) + "nzintor";
      if (!File_Units::File_Exists(installed)) {
        msg::Show_Info_Box("Sorry, this version of Zintor is not implemented yet!");
        return;
      }
      // The build found there is the one started.
      Program_Start from_installation = p;
      // The row keeps a bare pointer into `installed`, which must therefore outlive the call
      // below. The table's own row stays unchanged because the copy is edited.
      from_installation.program = installed.c_str();
      return Start_By_Code(from_installation);
    }
    return Start_By_Code(p);
  }
  for (int i = 0; i < Max_User_Tools; ++i) {
    if (command != Command::Tools[static_cast<std::size_t>(i)]) continue;
    // The command of a slot beyond tool_count is accepted and ignored; Set_Tool_Items disables its
    // menu item.
    if (i < s.tool_count) Run_Program(s.tools[static_cast<std::size_t>(i)].command);
    return;
  }
  if (const char* name = Document_Of(Help_Files, command))
    return Show_Page(s.help_directory + name + ".html");
  if (const char* name = Document_Of(Pdf_Files, command)) return Show_Pdf(s.docs_directory + name);
  if (const char* name = Document_Of(Text_Files, command)) {
    const std::string file = s.docs_directory + name;
    // The check comes first so that a missing file gives a box and no editor is opened.
    if (Page_Exists(file)) Edit_File(file);
    return;
  }
  for (const File_Kind& k : File_Kinds()) {
    if (k.command == command) return Select_File_Of_Kind(k.filter);
  }
  switch (command) {
    case Command::Refinement: return Start_Refinement();
    case Command::Editor: return Edit_File(st.file_name);
    case 40050:
      return Show_Page(Trimmed(s.installation_directory) + "zintor_htman" + s.separator + "index.htm");
    case 40060: return Show_Page(s.docs_directory + "Kestrano_News.htm");
    case 40068: return Show_Page(s.docs_directory + "dravelin_news.htm");
    case Command::News_Web: return Open_Web_Page(s.help_directory + "kestrano_news.html");
    case Command::Updates: return Open_Web_Page(s.help_directory + "kestrano_downloads.html");
    case Command::About: return Show_About_Box();
    case Command::Help: return msg::Show_Info_Box("Sorry, It is under construction!");
    case Command::Xlens:
      return msg::Show_Info_Box(
          "Sorry, XLENS has now its own GUI, visit the site: the web page of its distributors");
    case Command::Exit: st.exit = true; return;
    case Command::Settings: return Tools_Setup_Dialog();
    case Command::Run_Script: return Select_User_Script();
    case Command::Dimensions: return Write_Dim_File();
    case Command::Search_Files:
      // The settings are written after the selection has returned, so that they hold what it
      // changed.
      Select_Suite_File();
      return Write_Wendrel_Settings();
    case Command::Working_Directory: return Select_Working_Directory();
    case Command::Remove_File: return Clear_Current_File();
    default: return;
  }
}

// Brings the tool menu in line with tool_count and the labels. It has to run again whenever these
// change, as Tools_Setup_Dialog does after OK. With two tools, the first two items are enabled
// under their labels and the rest read "Not Defined".
void Set_Tool_Items() {
  const Wendrel_Settings& s = Settings();
  for (int i = 0; i < Max_User_Tools; ++i) {
    const int item = Command::Tools[static_cast<std::size_t>(i)];
    const bool defined = i < s.tool_count;
    wk::Set_Menu_Enabled(item, defined);
    wk::Set_Menu_Text(item, defined ? Trimmed(s.tools[static_cast<std::size_t>(i)].label)
                                    : std::string("---- Not Defined ----"));
  }
  wk::Set_Menu_Enabled(Command::Tools_Popup, s.tool_count > 0);
}

}  // namespace Wendrel
