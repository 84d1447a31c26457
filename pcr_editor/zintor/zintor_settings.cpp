// The settings file "zintor.set".
#include <algorithm>
#include <filesystem>

#include "os/os.h"
#include "text_math/file_units.h"
#include "zintor/zintor_files.h"

namespace Zintor {

namespace {

// Keeps the editor's settings in "zintor.set" and carries them to and from the shared Editor()
// state. Read_Zintor_Settings first takes the system word, the separator and the install directory
// from the environment, because Settings_Path builds the file's name from them, then clears the
// old values and passes the file's lines to Read_Settings_Lines. Write_Zintor_Settings goes the
// other way: Settings_Lines turns the state into text, which replaces the file at the same path.
// Reading has to come before writing, since the writer uses the system word and separator that the
// reader stored.
std::string Trimmed(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const std::size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// The text after the first "=", or the whole line without one.
std::string Value_Of(const std::string& line) {
  const std::size_t eq = line.find('=');
  return Trimmed(eq == std::string::npos ? std::string_view(line)
                                         : std::string_view(line).substr(eq + 1));
}

}  // namespace

std::string Settings_Path() {
  const Editor_State& e = Editor();
  if (e.os_word == "WIND") {
    return e.install_dir.empty() ? std::string("zintor.set")
                                 : e.install_dir + e.separator + "zintor.set";
  }
  const std::string home = OS::Get_Env("HOME").value_or("");
  return home + e.separator + ".qvx" + e.separator + "zintor.set";
}

// Keys are matched on their first five characters, case included, so "Editor = x" and "Edito=x"
// both set the editor. Unknown keys are passed over and a repeated key overwrites the earlier
// value. Tools are appended at tool_count, so the caller must have reset it.
void Read_Settings_Lines(const std::vector<std::string>& lines) {
  Editor_State& e = Editor();
  for (const std::string& raw : lines) {
    // Paths are kept whole; a Tools line is read as 80 characters.
    std::string line = raw;
    // Trimmed strips only blanks; a tab left in the line would stay in the value.
    std::replace(line.begin(), line.end(), '\t', ' ');
    const std::size_t first = line.find_first_not_of(' ');
    // This also guarantees that line[0] exists below.
    if (first == std::string::npos) continue;
    line.erase(0, first);
    if (line[0] == '!') continue;
    const std::string key = line.substr(0, 5);
    if (key == "Edito") {
      e.external_editor = Value_Of(line);
    } else if (key == "Kestr") {
      e.refinement_program = Value_Of(line);
    } else if (key == "Brows") {
      e.browser = Value_Of(line);
    } else if (key == "LastD") {
      e.last_directory = Value_Of(line);
    } else if (key == "Tools") {
      // The 80 characters count from the keyword, since the leading blanks are already gone.
      line.resize(std::min<std::size_t>(line.size(), 80));
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      // This leaves the loop over all lines, not just this one. Settings_Lines writes the tools
      // last, so in a file written here no other setting follows them.
      if (e.tool_count >= Max_User_Tools) break;
      User_Tool& t = e.tools[e.tool_count++];
      // For "Tools Defined = calc.exe Text= Calc", eq is 14 and text_at is 25; the ten characters
      // between them trim to "calc.exe", and the text becomes "Calc".
      const std::size_t text_at = line.find("Text=", eq + 1);
      if (text_at != std::string::npos) {
        t.command_line = Trimmed(std::string_view(line).substr(eq + 1, text_at - eq - 1));
        t.text = Trimmed(std::string_view(line).substr(text_at + 5)).substr(0, 20);
      } else {
        t.command_line = Trimmed(std::string_view(line).substr(eq + 1));
        t.text = t.command_line.substr(0, 20);
      }
    }
  }
}

void Read_Zintor_Settings() {
  Editor_State& e = Editor();
  e.install_dir = OS::Get_Env("KESTRANO").value_or("");
  e.os_word = std::string(OS::OS_Word());
  e.separator = OS::Separator();
  e.external_editor.clear();
  e.refinement_program.clear();
  e.browser.clear();
  e.last_directory.clear();
  e.tool_count = 0;
  e.tools = {};
  const std::string path = Settings_Path();
  if (File_Units::File_Exists(path)) {
    std::vector<std::string> lines;
    const int unit = File_Units::Open_For_Reading(path);
    if (unit > 0) {
      std::string line;
      while (File_Units::Read_Line(unit, line) == 0) lines.push_back(line);
      File_Units::Close(unit);
    }
    Read_Settings_Lines(lines);
  } else {
    // Only a file that does not exist gives this default. A file without a Kestr line leaves the
    // name empty until Write_Zintor_Settings fills it.
    e.refinement_program = e.os_word == "WIND" ? "KestranoW" : "KestranoC";
  }
  e.help_dir = e.install_dir + e.separator + "zintor_htman" + e.separator;
}

// The first five letters of each keyword must stay as they are, because Read_Settings_Lines
// recognises lines by them.
std::vector<std::string> Settings_Lines(const Editor_State& e) {
  std::vector<std::string> l = {"! External ASCII Editor for Zintor",
                                "  Editor = " + Trimmed(e.external_editor),
                                " ",
                                "! Executable Kestrano program",
                                "  Kestrano = " + Trimmed(e.refinement_program),
                                " "};
  if (e.os_word == "UNIX")
    l.insert(l.end(), {"! Browser for Linux version", "  Browser = " + Trimmed(e.browser), " "});
  l.insert(l.end(), {"! Last Directory Worked", "  LastDirectory = " + Trimmed(e.last_directory),
                     " ", "! External Programs"});
  for (int i = 0; i < e.tool_count; ++i)
    l.push_back("  Tools Defined = " + Trimmed(e.tools[i].command_line) +
                " Text= " + Trimmed(e.tools[i].text));
  l.push_back(" ");
  return l;
}

void Write_Zintor_Settings() {
  Editor_State& e = Editor();
  if (e.os_word != "WIND") {
    const std::string folder = OS::Get_Env("HOME").value_or("") + e.separator + ".qvx";
    std::error_code ignored;
    if (!File_Units::Directory_Exists(folder)) std::filesystem::create_directories(folder, ignored);
  }
  if (Trimmed(e.refinement_program).empty()) e.refinement_program = "KestranoW";
  // This has to precede Settings_Lines, so that the directory saved is the current one and not the
  // one read at the start.
  e.last_directory = OS::Current_Directory();
  const std::vector<std::string> lines = Settings_Lines(e);
  File_Units::Write_Replacing(Settings_Path(), lines);
}

}  // namespace Zintor
