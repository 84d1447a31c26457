// Wendrel's working directory, current file and File menu.
#include <filesystem>

#include "launchers/wendrel/wendrel.h"
#include "os/os.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace Wendrel {

namespace wk = Window_Kit;

// Each row ties a menu command to its menu text, an extension and a filter in the name|pattern|
// form that Select_File_Of_Kind is given. Main_Menu adds one item per row, so the order here is
// the order in the File menu. A null extension marks a row that Refresh_File_Menu leaves alone.
const std::vector<File_Kind>& File_Kinds() {
  static const std::vector<File_Kind> kinds = {
      {40029, "ATM (Atom List Files)", "atm", "Atom List File|*.atm|"},
      {40017, "BAC (Background Files)", "bac", "Background File|*.bac|"},
      {40032, "QDL (Output Quendal Information)", "qdl", "Output Quendal File|*.qdl|"},
      {40036, "BVS ( Bond Valence Information Files)", "bvs", "Bond Valence Information File|*.bvs|"},
      {40035, "CFL ( General Input Files)", "cfl", "General Input File|*.cfl|"},
      {40034, "CIF (Crystallographic Information Files)", "cif",
       "Crystallographic Information File|*.cif|"},
      {40039, "COL (Reflections Files)", "col", "Reflection File|*.col|"},
      {40022, "COR (Intensity Correction Files)", "cor", "Intensity Correction File|*.cor|"},
      {40019, "DAT (Input Data Files)", "dat", "Input Data File|*.dat|"},
      {40030, "DIS (Geometric Calculations Files)", "dis", "Geometric Calculations File|*.dis|"},
      {40042, "FOU ( Structure Factors Files)", "fou", "Structure Factors File|*.fou|"},
      {40041, "FSQ ( Reflections Data Files)", "fsq", "Reflections Data File|*.fsq|"},
      {40051, "VTL (Vistrelle Files)", "vtl", "Vistrelle File|*.vtl;*.cfl|"},
      {40038, "HKL ( General Reflections Files)", "hkl", "General Reflections File|*.hkl|"},
      {40031, "INP (Fourier Input Files)", "inp", "Input Fourier File|*.inp|"},
      {40027, "INT (Integrated Intensity Files)", "int", "Integrated Intensity File|*.int|"},
      {40020, "IRF  (Instrumental Resolution Files)", "irf", "Instrumental Resolution File|*.irf|"},
      {40023, "MIC (Microstructural Information Files)", "mic",
       "Microestructural Information File|*.mic|"},
      {40057, "MRG (Merged reflection Files)", "mrg", "Merged reflection File|*.mrg|"},
      {40024, "OUT (General Output Information)", "out", "Output General File|*.out|"},
      {40018, "PCR (Input Control Files)", "pcr", "Input Control File|*.pcr|"},
      {40056, "PKS (Peaks from Fourier Maps)", "pks", "Peaks from Fourier Maps|*.pks|"},
      {40052, "PRF (Profile Refinement Files)", "prf", "Profile Refinement File|*.prf|"},
      {40037, "RED ( Input Stovalen Files)", "red", "Input Stovalen File|*.red|"},
      {40040, "REJ (Rejected Reflections Files )", "rej", "Rejected Reflections File|*.rej|"},
      {40065, "SAT (Input file for Lumbrest)", "sat", "Input file for Lumbrest|*.sat|"},
      {40021, "SHP (Numerical Profile Files)", "shp", "Numerical Profile File|*.shp|"},
      {40033, "SMB (Input Quendal Files)", "smb", "Input Quendal File|*.smb|"},
      {40026, "SUB (Profile Output Files)", "sub", "Profile Output File|*.sub|"},
      {40025, "SUM (Summary Information Files)", "sum", "Summary Information File|*.sum|"},
      {40066, "SUP (Output File of Lumbrest)", "sup", "Lumbrest Output File|*.sup|"},
      {40028, "SYM (Symmetry Output Files)", "sym", "Symmetry Output File|*.sym|"},
      {40059, "XY, XYS (XY-files, Instr=10)", nullptr, "XY/XYS File|*.xy; *.xys|"}};
  return kinds;
}

// Enables a kind's menu item when the process's current directory has an entry with that
// extension, and disables it otherwise. The scan reads ".", so the directory must be changed
// before this is called.
void Refresh_File_Menu() {
  std::vector<std::string> extensions;
  // With an error code, a directory that cannot be opened gives an empty range instead of an
  // exception, and the items with an extension are then disabled.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    const std::string ext = e.path().extension().string();
    // extension() keeps its dot: "lab6.pcr" gives ".pcr", stored as "pcr". A name without an
    // extension gives nothing and one ending in a bare dot gives ".", so both are passed over.
    if (ext.size() > 1) extensions.push_back(ext.substr(1));
  }
  for (const File_Kind& k : File_Kinds()) {
    // Comparing a string with a null pointer below would be undefined, so this test must come
    // first.
    if (k.pattern == nullptr) continue;
    bool found = false;
    for (const std::string& e : extensions) found = found || e == k.pattern;
    wk::Set_Menu_Enabled(k.command, found);
  }
}

// Copies the state into the value slots 2, 4 and 6, whose captions Create_Wendrel_Window puts in
// 1, 3 and 5. The directory may be shortened for display, while the state keeps it whole.
void Show_File_Status() {
  const Wendrel_State& st = State();
  wk::Set_Status_Text(2, Directory_Display(st.working_directory));
  wk::Set_Status_Text(4, st.code);
  wk::Set_Status_Text(6, st.type);
}

// Splits a bare file name, without its directory, at the first dot: "lab6.pcr" gives the code
// "lab6" and, with Type_Case::Upper, the type "PCR". file_name keeps the name as given.
void Take_File_Name(std::string_view name, Type_Case type_case) {
  Wendrel_State& st = State();
  st.file_name = name;
  const std::size_t dot = name.find('.');
  st.code = std::string(name.substr(0, dot));
  // At most three characters are kept, so "notes.html" gives "htm". A name ending in its dot gives
  // an empty type, because substr may start exactly at the end.
  st.type = dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1, 3));
  if (type_case == Type_Case::Upper) st.type = ORBX_Text::Upper_Case_Copy(st.type);
}

void Select_File_Of_Kind(std::string_view filter) {
  const auto chosen = wk::Select_File(wk::File_Mode::Open, filter, "Select Kestrano Suite Files");
  if (!chosen) return;
  const char sep = Settings().separator;
  const std::size_t slash = chosen->rfind(sep);
  // A choice without a separator cannot be split into directory and name, so it is dropped before
  // any state has changed.
  if (slash == std::string::npos) return;
  // The separator stays with the directory: "/data/run/lab6.pcr" gives "/data/run/" and
  // "lab6.pcr".
  State().working_directory = chosen->substr(0, slash + 1);
  OS::Change_Directory(State().working_directory);
  Take_File_Name(chosen->substr(slash + 1));
  Show_File_Status();
}

void Select_Suite_File() {
  Select_File_Of_Kind(
      "Input Control Files (*.pcr)|*.pcr|General Output Information (*.out)|*.out|"
      "Cristallographic Information Files (*.cif)|*.cif|General Input Files (*.cfl)|*.cfl|"
      "Input Quendal Files (*.smb)|*.smb|Fourier Input Files (*.inp)|*.inp|");
}

// Forgets the code and type and blanks their status slots. The working directory and its slot stay
// as they are.
void Clear_Current_File() {
  State().code.clear();
  State().type.clear();
  wk::Set_Status_Text(4, "");
  wk::Set_Status_Text(6, "");
  Refresh_File_Menu();
}

void Select_Working_Directory() {
  const auto chosen = wk::Select_File(wk::File_Mode::Directory, "", "Select Working Directory",
                                      State().working_directory);
  if (!chosen) return;
  // Must precede Refresh_File_Menu, which looks at the process's directory and not at the state.
  OS::Change_Directory(*chosen);
  std::string dir(ORBX_Kit::Trim(*chosen));
  // Keeps the rule that the stored directory ends in a separator. An empty text stays empty, since
  // a lone separator would mean the root.
  if (!dir.empty() && dir.back() != Settings().separator) dir += Settings().separator;
  State().working_directory = dir;
  Refresh_File_Menu();
  wk::Set_Status_Text(2, Directory_Display(dir));
  Write_Wendrel_Settings();
}

void Write_Wendrel_Settings(std::string_view mode) {
  Wendrel_Settings& s = Settings();
  const std::string m = std::string(ORBX_Kit::Trim(mode));
  // A mode beginning with "dialog_box" means that the user asked for the save: it lifts the block
  // set by a file fault and brings the confirmation box at the end.
  const bool asked = m.size() >= 10 && m.starts_with("dialog_box");
  // The user was told that the file was not read and that it stays.
  if (!s.file_fault.empty() && !asked) return;
  s.settings_file = Settings_Path();
  std::error_code ignored;
  // An error here is not reported by itself: if the directory is missing, the write below fails
  // and shows its own box.
  std::filesystem::create_directories(OS::Directory_Part(s.settings_file), ignored);
  // The last directory is the working directory the user sees (a script
  // chosen in Run a Script may have moved the process elsewhere).
  std::string last = std::string(ORBX_Kit::Trim(State().working_directory));
  // The file holds the directory without its last separator, "/data/run/" becoming "/data/run".
  // The size test keeps the root "/" from becoming empty.
  if (last.size() > 1 && last.back() == s.separator) last.pop_back();
  if (last.empty()) last = OS::Current_Directory();
  s.last_directory = last;
  const std::vector<std::string> lines = Settings_Lines(s, last);
  // On failure file_fault is left as it was, so a block that was in force stays in force.
  if (!Write_Lines(s.settings_file, lines)) {
    ORBX_Messages::Show_Error_Box("The settings file " + s.settings_file + " cannot be written");
    return;
  }
  // The faulty file has now been replaced, so later saves that nobody asked for, such as the one
  // at exit, may go through.
  s.file_fault.clear();
  if (asked)
    ORBX_Messages::Show_Info_Box(" Preferences have been saved in " + s.settings_file +
                                 " setting file");
}

void Reset_Wendrel_State(const std::vector<std::string>& arguments) {
  Wendrel_State& st = State();
  const char sep = Settings().separator;
  // This also clears the working directory that Read_Wendrel_Settings took from the file. It is
  // not lost: the process was already moved there, and the fallback below reads it back from the
  // process.
  st = Wendrel_State{};
  std::string name;
  // Only the first argument is used. With none, or with more than two, the program starts without
  // a current file.
  if (arguments.size() == 1 || arguments.size() == 2) {
    const std::string& a = arguments[0];
    const std::size_t slash = a.rfind(sep);
    // "/data/lab6.pcr" sets both directory and name, while "lab6.pcr" sets only the name and
    // leaves the directory to the fallback.
    if (slash != std::string::npos) {
      st.working_directory = a.substr(0, slash + 1);
      name = a.substr(slash + 1);
    } else {
      name = a;
    }
  }
  if (st.working_directory.empty()) {
    st.working_directory = With_Separator(OS::Current_Directory(), sep);
  } else {
    OS::Change_Directory(st.working_directory);  // a failure leaves the process where it is
  }
  if (!ORBX_Kit::Is_Blank(name)) Take_File_Name(ORBX_Kit::Trim(name), Type_Case::As_Given);
}

}  // namespace Wendrel
