// Installation paths, the directory files and the recent-file list.
#include "configuration.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "os/os.h"
#include "preferences.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Dravelin {

namespace {

// Only trailing blanks go; callers that must drop leading ones trim the left side themselves.
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

// The opened flag tells a file that could not be opened from an empty one, as both give no lines.
// Any nonzero result of Read_Line ends the reading.
std::vector<std::string> File_Lines(const std::string& name, bool& opened) {
  std::vector<std::string> lines;
  const int unit = File_Units::Open_For_Reading(name);
  opened = unit >= 0;
  if (!opened) return lines;
  for (std::string l; File_Units::Read_Line(unit, l) == 0;) lines.push_back(std::move(l));
  File_Units::Close(unit);
  return lines;
}

bool Is_Directory(const std::string& path) {
  return !ORBX_Kit::Is_Blank(path) && File_Units::Directory_Exists(path);
}

// Removes a single trailing separator, "/opt/k/" becoming "/opt/k", but leaves the root "/" whole.
std::string Without_Separator(std::string s) {
  s = Trimmed(s);
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

const Identity& Program_Identity() {
  static const Identity id;
  return id;
}

const Program_Names& Programs() {
  static const Program_Names names;
  return names;
}

Start_State& Start() {
  static Start_State s;
  return s;
}

std::string Settings_Home() {
  return OS::Join_Path(ORBX_Kit::Trim(OS::Get_Env("HOME").value_or("")), ".qvx");
}

// The error code form keeps a file system error from throwing. The result comes from testing the
// directory, because create_directories also returns false when it already exists.
bool Make_Settings_Home() {
  const std::string dir = Settings_Home();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return File_Units::Directory_Exists(dir);
}

std::string Kestrano_Directory_File() {
  return OS::Join_Path(ORBX_Kit::Trim(OS::Get_Env("HOME").value_or("")), ".kestrano_dir");
}

void init_configure() {
  Plotter_Preferences& p = Preferences();
  p.Main_Width = 800;
  p.Main_Height = 500;
  p.Start_Background = RGB(130, 200, 130);
  p.Start_Text_Colour = RGB(0, 0, 255);
  p.Confirm_Exit = true;
  p.Install_Directory.clear();
  // A default-constructed object supplies the program commands, so their defaults are kept in one
  // place, the type itself.
  const Plotter_Preferences d;
  p.Text_Editor = d.Text_Editor;
  p.Web_Navigator = d.Web_Navigator;
  p.PDF_Reader = d.PDF_Reader;
  p.CIF_Viewer = d.CIF_Viewer;
  p.PS_Viewer = d.PS_Viewer;
  p.Compression_Program = d.Compression_Program;
  p.Kestrano_Exe = d.Kestrano_Exe;
  p.Console_Prefix = d.Console_Prefix;
  Start_State& s = Start();
  // This resets the recent files along with the rest, so they have to be loaded afterwards. The
  // startup directory must be taken before Locate_Installation, which may change the current one.
  s = Start_State{};
  s.Startup_Directory = OS::Current_Directory();
}

// Each message is passed to show at once, if one is given, and also returned, so a caller that
// uses both gets it twice.
std::vector<Start_Message> Locate_Installation(
    const std::function<void(const Start_Message&)>& show) {
  std::vector<Start_Message> boxes;
  const auto box = [&](Start_Message m) {
    if (show) show(m);
    boxes.push_back(std::move(m));
  };
  Plotter_Preferences& p = Preferences();
  Start_State& s = Start();
  // A valid directory in the preferences wins; otherwise the environment variable is tried, and if
  // that fails too the path is left empty.
  if (!Is_Directory(p.Install_Directory)) {
    p.Install_Directory = Trimmed(OS::Get_Env("KESTRANO").value_or(""));
    if (!Is_Directory(p.Install_Directory)) {
      box({Start_Message::Kind::Warning, "Warning", "Kestrano path not found..."});
      p.Install_Directory.clear();
    }
  }
  Make_Settings_Home();
  s.Settings_Directory = Settings_Home();
  s.Last_Directory.clear();
  s.Last_Pcr_File.clear();
  s.Last_Data_File.clear();
  // Without an installation the last directory and files stay empty and no directory file is read,
  // but the settings directory has been set.
  if (p.Install_Directory.empty()) return boxes;
  p.Install_Directory = Without_Separator(p.Install_Directory);
  s.Settings_Directory = Without_Separator(s.Settings_Directory);
  // Returns the full list so that a failing step can leave the function in one statement; values
  // set by earlier steps remain.
  const auto error = [&](const char* file) {
    box({Start_Message::Kind::Error, "Error Message",
         std::string("The file: ") + file + ", cannot be opened!"});
    return boxes;
  };
  const std::string wkn = OS::Join_Path(s.Settings_Directory, "wkn.set");
  const std::string dir_file = OS::Join_Path(s.Settings_Directory, "dravelin.dir");
  bool opened = false;
  // When wkn.set exists, dravelin.dir is not looked at, even if wkn.set names no directory.
  if (File_Units::File_Exists(wkn)) {
    const std::vector<std::string> lines = File_Lines(wkn, opened);
    if (!opened) return error("wkn.set");
    for (const std::string& raw : lines) {
      const std::string line(ORBX_Kit::Trim_Left(ORBX_Kit::Cut_Text(raw, 512)));
      if (line.empty() || line[0] == '!') continue;
      // Five letters are compared without regard to case, so "LastDir = /data" gives "/data". The
      // first such line ends the search.
      if (ORBX_Text::Upper_Case_Copy(line.substr(0, 5)) != "LASTD") continue;
      const std::size_t eq = line.find('=');
      s.Last_Directory =
          Trimmed(ORBX_Kit::Trim_Left(eq == std::string::npos ? line : line.substr(eq + 1)));
      if (!s.Last_Directory.empty()) OS::Change_Directory(s.Last_Directory);
      break;
    }
  } else if (File_Units::File_Exists(dir_file)) {
    const std::vector<std::string> lines = File_Lines(dir_file, opened);
    if (!opened) return error("dravelin.dir");
    if (!lines.empty()) {
      s.Last_Directory = Trimmed(ORBX_Kit::Cut_Text(lines[0], 512));
      if (!s.Last_Directory.empty()) OS::Change_Directory(s.Last_Directory);
    }
  }
  // The refinement program's directory file: its working directory and
  // its control file (a code in that directory, or a path).
  const std::string kdir = Kestrano_Directory_File();
  if (File_Units::File_Exists(kdir)) {
    const std::vector<std::string> lines = File_Lines(kdir, opened);
    if (!opened) return error(".kestrano_dir");
    const std::string line1 = lines.empty() ? "" : Trimmed(lines[0]);
    const std::string line2 = lines.size() < 2 ? "" : Trimmed(ORBX_Kit::Cut_Text(lines[1], 512));
    // With "/work" or "/work/" on the first line, "abc" becomes "/work/abc". A second line that
    // contains a separator is taken as it stands, and an empty first line leaves just "abc".
    if (ORBX_Kit::Is_Blank(line2))
      s.Last_Pcr_File.clear();
    else if (line2.find('/') != std::string::npos)
      s.Last_Pcr_File = line2;
    else if (line1.empty() || line1.back() == '/')
      s.Last_Pcr_File = line1 + line2;
    else
      s.Last_Pcr_File = line1 + "/" + line2;
  }
  return boxes;
}

namespace {
// Built on the startup directory, so the list stays in one place when the current directory
// changes.
std::string Recent_List_Path() {
  return OS::Join_Path(Start().Startup_Directory, Program_Identity().Recent_List_File_Name);
}
}  // namespace

void Load_Recent_Files() {
  const std::string name = Recent_List_Path();
  if (!File_Units::File_Exists(name)) return;
  bool opened = false;
  const std::vector<std::string> lines = File_Lines(name, opened);
  // At most five lines are taken; if the file has fewer, the remaining entries keep their values.
  for (std::size_t k = 0; k < lines.size() && k < 5; ++k)
    Start().Recent_Files[k] = Trimmed(ORBX_Kit::Cut_Text(lines[k], Recent_Entry_Width));
}

void Save_Recent_Files() {
  std::vector<std::string> lines;
  // Empty entries are written as well, which keeps each path at its position when the list is
  // loaded again.
  for (const std::string& r : Start().Recent_Files) lines.push_back(Trimmed(r));
  File_Units::Write_Replacing(Recent_List_Path(), lines);
}

void Add_Recent_File(std::string_view path) {
  std::array<std::string, 5>& r = Start().Recent_Files;
  // The whole path is compared; only the stored entry is cut.
  const std::string whole = Trimmed(path);
  // w is the position found, counted from 1, with 0 for a new path.
  int w = 0;
  for (int k = 0; k < 5; ++k)
    if (Trimmed(r[k]) == whole) w = k + 1;
  if (w == 1) return;
  // A known path changes places with the first entry: choosing c in a, b, c gives c, b, a. A new
  // path moves all entries down and drops the fifth.
  if (w >= 2) {
    r[w - 1] = r[0];
  } else {
    // Runs from the end, so that each entry is copied before it is overwritten.
    for (int k = 4; k > 0; --k) r[k] = r[k - 1];
  }
  r[0] = Trimmed(ORBX_Kit::Cut_Text(whole, Recent_Entry_Width));
}

// Locate_Installation reads this file back at a later start, provided that there is no wkn.set.
bool Save_Last_Directory() {
  Start_State& s = Start();
  s.Last_Directory = OS::Current_Directory();
  const std::string name = OS::Join_Path(Trimmed(s.Settings_Directory), "dravelin.dir");
  return File_Units::Write_Replacing(name, std::vector<std::string>{Trimmed(s.Last_Directory)});
}

}  // namespace Dravelin
