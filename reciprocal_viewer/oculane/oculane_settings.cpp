// Oculane's settings file ($HOME/.qvx/ocln.set, or Ocln.set in the
// installation directory on Windows) and the directory of the command
// line's file: no window, so that the fuzz targets read the settings in
// every build.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Oculane {

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Blanks, tabs and a carriage return at either end go.
std::string Trim(std::string_view t) { return std::string(ORBX_Kit::Trim(t, " \t\r")); }

// A directory that no longer exists changes nothing.
void Enter(const std::string& dir) {
  std::error_code ec;
  fs::current_path(dir, ec);
}

}  // namespace

std::string Settings_File(bool writing) {
  const Viewer_State& s = State();
  const std::string sep(1, s.Dir_Separator);
  if (s.OS_Word == "WIND") {
    const std::string name = writing ? "ocln.set" : "Ocln.set";
    return s.Install_Dir.empty() ? name : Trim(s.Install_Dir) + sep + name;
  }
  return Trim(Env("HOME")) + sep + ".qvx" + sep + "ocln.set";
}

void LOAD_SETTINGS_OCLN() {
  Viewer_State& s = State();
  s.Install_Dir = Env("KESTRANO");
#ifdef _WIN32
  s.OS_Word = "WIND";
  s.Dir_Separator = '\\';
#else
  s.OS_Word = "UNIX";
  s.Dir_Separator = '/';
#endif
  std::error_code ec;
  s.Start_Directory = fs::current_path(ec).string();
  std::ifstream in(Settings_File(false));
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '!') continue;
    if (ORBX_Text::Lower_Case_Copy(line.substr(0, 5)) != "lastd") continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Kept whole, as it is written: a folder deeper than the record's 150
    // characters must be found again at the next start.
    const std::string dir = Trim(line.substr(eq + 1));
    s.Last_Directory = dir;
    if (!dir.empty()) Enter(dir);
  }
}

void LINE_ARGUMENTS(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  const std::string& path = arguments[0];
  const auto sep = path.find_last_of(State().Dir_Separator);
  if (sep == std::string::npos || sep == 0) return;
  const std::string dir = Trim(path.substr(0, sep));
  if (!dir.empty()) Enter(dir);
}

void SAVE_SETTINGS_OCLN() {
  Viewer_State& s = State();
  const std::string name = Settings_File(true);
  std::error_code ec;
  if (s.OS_Word == "UNIX") fs::create_directories(fs::path(name).parent_path(), ec);
  s.Last_Directory = fs::current_path(ec).string();
  // Written under a temporary name and renamed when complete.
  const std::string temporary = name + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    if (out)
      out << "! Last Working Directory \n  LastDirectory = " << s.Last_Directory << "\n   \n";
    if (!out) {
      fs::remove(temporary, ec);
      return;
    }
  }
  fs::rename(temporary, name, ec);
  if (ec) fs::remove(temporary, ec);
  if (!s.Start_Directory.empty()) Enter(s.Start_Directory);
}

}  // namespace Oculane
