// The argument vectors of the programs and documents started from the
// main window.
#include "external_programs.h"

#include "configuration.h"
#include "os/os.h"
#include "preferences.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace {

// argv with the argument appended when it is not blank.
std::vector<std::string> With(std::vector<std::string> argv, std::string_view argument) {
  // Only trailing blanks are cut, and what remains is one argument even with blanks inside it. A
  // blank argument leaves argv as it was, which lets callers pass an optional file without testing
  // it.
  const std::string a(ORBX_Kit::Trim_Right(argument));
  if (!ORBX_Kit::Is_Blank(a)) argv.push_back(a);
  return argv;
}

// The size of front is also the index where back begins, so callers pass the prefix's size as
// Program_Start::program: with the prefix "xterm -e" the program stands at 2, with a blank prefix
// at 0.
std::vector<std::string> Joined(std::vector<std::string> front, const std::vector<std::string>& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

// The file of the last control file's base with this ending, when it exists.
std::string Beside_Last_Pcr(std::string_view ending) {
  const std::string pcr(ORBX_Kit::Trim(Start().Last_Pcr_File));
  const std::size_t dot = pcr.rfind('.');
  if (pcr.empty() || dot == std::string::npos) return {};
  // The ending replaces everything from the last dot and is joined as given, so it brings its own
  // dot: "/data/run.pcr" with "1.vtl" becomes "/data/run1.vtl". When that file is missing the
  // empty result makes With add nothing, and the program starts without a file.
  const std::string f = pcr.substr(0, dot) + std::string(ending);
  return File_Units::File_Exists(f) ? f : std::string{};
}

Program_Start Document(const std::string& viewer, std::string_view document) {
  const std::string dir(ORBX_Kit::Trim(Preferences().Install_Directory));
  const char sep = Program_Identity().Path_Separator;
  const std::string path = dir + sep + "docs" + sep + std::string(document);
  // The path is given twice: as the viewer's last argument and as the document, whose existence
  // Start_External checks before it starts anything.
  return {Joined(Command_Words(viewer), {path}), false, path};
}

}  // namespace

// The suite's program `name` in the installation directory (found on PATH
// when no installation directory is set).
std::string Program_Path(std::string_view name) {
  const std::string dir(ORBX_Kit::Trim(Preferences().Install_Directory));
  const std::string program(ORBX_Kit::Trim(name));
  const char sep = Program_Identity().Path_Separator;
  // A name with its own directory is taken as it is.
  if (dir.empty() || program.find(sep) != std::string::npos) return program;
  return dir + sep + program;
}

Program_Start Refinement_Start(std::string_view code, std::string_view data) {
  const std::string exe(ORBX_Kit::Trim(Preferences().Kestrano_Exe));
  const std::size_t slash = exe.find_last_of(Program_Identity().Path_Separator);
  // The build is judged by the file name alone, so a directory in the setting does not matter:
  // "/opt/bin/wkes" has the base "wkes" and counts as windowed. The comparison is case-sensitive.
  const std::string base = slash == std::string::npos ? exe : exe.substr(slash + 1);
  const bool windowed = base == "KestranoW" || (!base.empty() && base[0] == 'w');
  std::vector<std::string> argv = With({Program_Path(exe)}, code);
  argv = With(argv, data);
  if (windowed) return {argv, true, {}, 0};
  argv.push_back("lprompt");
  // With the prefix "xterm -e" the vector is xterm, -e, the program, the code, the data, lprompt,
  // and the program index is 2. That index lets Start_External report a missing program itself
  // instead of finding only the terminal.
  const std::vector<std::string> prefix = Command_Words(Preferences().Console_Prefix);
  return {Joined(prefix, argv), true, {}, prefix.size()};
}

Program_Start Pdf_Program_Start(std::string_view job_file) {
  const std::vector<std::string> prefix = Command_Words(Preferences().Console_Prefix);
  return {Joined(prefix, With({Program_Path(Programs().Trovask_Exe)}, job_file)), true, {}, prefix.size()};
}

// Words are split at blanks and tabs only. Quotes have no meaning here, so a program path
// containing a blank comes apart into two words.
std::vector<std::string> Command_Words(std::string_view field) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < field.size()) {
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < field.size() && field[j] != ' ' && field[j] != '\t') ++j;
    // Trailing blanks leave i and j both at the end of the field, and this test keeps them from
    // adding an empty word. A blank field thus gives an empty vector.
    if (j > i) words.emplace_back(field.substr(i, j - i));
    i = j;
  }
  return words;
}

// Run_External_Command asks for a file exactly when this returns texts, and hands the chosen name
// to External_Start. A command added here therefore needs a case there that uses the file.
std::optional<Selector_Texts> External_Selector(int command) {
  switch (command) {
    case 40188: return Selector_Texts{"Select DICVOL06 file (*.dic)|*.dic;*.dic04;*.dic06|", "Run DICVOL06 program"};
    case 40193: return Selector_Texts{"Select TREOR90 file (*.inp)|*.inp|", "Run TREOR90 program"};
    case 40192: return Selector_Texts{"Select ITO15 file (*.ito)|*.ito|", "Run ITO15 program"};
    case 40178: return Selector_Texts{"Select Lumbrest file (*.sat)|*.sat;*.cfl|", "Run LUMBREST program"};
    case 40197: return Selector_Texts{"Select Numbrel file (*.inp)|*.inp|", "Run Numbrel program"};
    default: return std::nullopt;
  }
}

std::optional<Program_Start> External_Start(int command, std::string_view file) {
  const Plotter_Preferences& p = Preferences();
  const Program_Names& n = Programs();
  const Identity& id = Program_Identity();
  const std::vector<std::string> console = Command_Words(p.Console_Prefix);
  // Taken from the settings on each call, so a newly opened control file is used at the next
  // start. When it is blank, With leaves the argument out.
  const std::string last_pcr(ORBX_Kit::Trim(Start().Last_Pcr_File));
  switch (command) {
    case 40128: return Program_Start{Command_Words(n.Terminal_Program)};
    case 40132: return Program_Start{Command_Words(n.File_Explorer)};
    case 40142: return Program_Start{{Program_Path(n.GQuendal_Exe)}};
    case 40130: return Program_Start{With(Command_Words(p.Web_Navigator), id.Web_Site_Address)};
    case 40079:
    case 40080: return Program_Start{With(Command_Words(p.Web_Navigator), id.Download_Address)};
    case 40117: return Program_Start{With({Program_Path(n.Zintor_Exe)}, last_pcr)};
    case 40134: return Program_Start{With({Program_Path(n.GHarmesk_Exe)}, Beside_Last_Pcr(".inp"))};
    case 40129: return Program_Start{With({Program_Path(n.GValtren_Exe)}, Beside_Last_Pcr(".cfl"))};
    case 40108: return Program_Start{With({Program_Path(n.Vistrelle_Exe)}, Beside_Last_Pcr("1.vtl"))};
    // The two editor commands arrive here only when the internal editor is not preferred;
    // Run_External_Command handles them itself otherwise. This one opens no file, the next the
    // last control file.
    case 40107: return Program_Start{Command_Words(p.Text_Editor)};
    case 40104: return Program_Start{With(Command_Words(p.Text_Editor), last_pcr)};
    case 40076: return Document(p.Text_Editor, "dravelin-2006_news.txt");
    case 40082: return Document(p.Text_Editor, "kestrano.ins");
    case 40084: return Document(p.Web_Navigator, "zk_frame.htm");
    case 40085: return Document(p.PDF_Reader, "Kestrano_Manual.pdf");
    case 40086: return Document(p.PDF_Reader, "Manual_Vistrelle.pdf");
    case 40121: return Document(p.Text_Editor, "KestranoC.inf");
    case 40156: return Document(p.Web_Navigator, "Kestrano_News.htm");
    case 40188: return Program_Start{With({Program_Path(n.Dicvol_Exe)}, file)};
    case 40193: return Program_Start{With({Program_Path(n.Treor_Exe)}, file)};
    // The chosen file is not used here: Run_External_Command has already copied it to ito_inp.dat,
    // and gives up the start if that copy fails.
    case 40192: return Program_Start{{Program_Path(n.Ito_Exe), "ito_inp.dat"}};
    case 40178:
      // The program index skips the console words, so the existence check falls on the program and
      // not on the terminal.
      return Program_Start{Joined(console, With({Program_Path(n.Lumbrest_Exe)}, file)), false, {}, console.size()};
    case 40197: {
      // Console prefix in front for a name with a blank, as the program is
      // started for such names.
      std::vector<std::string> argv = {Program_Path(n.Numbrel_Exe), "-fil",
                                       std::string(ORBX_Kit::Trim(file))};
      // argv[2] is the file name after the program and "-fil". A name without blanks starts the
      // program directly; one with a blank goes behind the console prefix, with the index moved
      // past its words.
      if (argv[2].find(' ') == std::string::npos) return Program_Start{argv};
      return Program_Start{Joined(console, argv), false, {}, console.size()};
    }
    // The indexing programs on a written peak list, found on PATH.
    case 40098: return Program_Start{With({std::string(ORBX_Kit::Trim(n.Dicvol_Exe))}, file), true};
    // The true makes the main window wait for the program's end. Of the four commands on a written
    // peak list, 40177 is the one that does not wait.
    case 40191: return Program_Start{With({std::string(ORBX_Kit::Trim(n.Treor_Exe))}, file), true};
    case 40160: return Program_Start{{std::string(ORBX_Kit::Trim(n.Ito_Exe)), "ito_inp.dat"}, true};
    case 40177:
      return Program_Start{Joined(console, With({std::string(ORBX_Kit::Trim(n.Lumbrest_Exe))}, file)), false, {},
                           console.size()};
    // Run_External_Command turns this into false, which tells its caller that the command was not
    // handled.
    default: return std::nullopt;
  }
}

}  // namespace Dravelin
