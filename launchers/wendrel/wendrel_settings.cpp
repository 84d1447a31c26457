// Wendrel's settings file "wkn.set" (read, and its lines made; written,
// with the window's messages, by wendrel_files.cpp) and the rule of the
// working directory's display.  No window: the fuzz targets read settings
// without one.
#include <algorithm>
#include <filesystem>

#include "launchers/wendrel/wendrel.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/kit_text_bytes.h"
#include "text_math/orbx_text.h"

namespace Wendrel {

namespace {

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

// The first line the writer writes: a file that begins so and has no
// LastDirectory line was cut short.
constexpr std::string_view Writers_First_Line = "! External ASCII Editor for the Toolbar";

// "Tools Defined = command Text= label" into the next user tool.
void Add_Tool(std::string_view line, Wendrel_Settings& s) {
  const std::size_t eq = line.find('=');
  if (s.tool_count >= Max_User_Tools || eq == std::string_view::npos) return;
  User_Tool& t = s.tools[static_cast<std::size_t>(s.tool_count++)];
  const std::size_t text = line.find("Text=", eq + 1);
  if (text != std::string_view::npos) {
    t.command = ORBX_Kit::Field_Text(line.substr(eq + 1, text - eq - 1), User_Tool::Command_Width);
    t.label = ORBX_Kit::Field_Text(line.substr(text + 5), User_Tool::Label_Width);
  } else {
    const std::string_view value = line.substr(eq + 1);
    t.command = ORBX_Kit::Field_Text(value, User_Tool::Command_Width);
    t.label = ORBX_Kit::Field_Text(value, User_Tool::Label_Width);
  }
}

}  // namespace

std::string With_Separator(std::string_view dir, char separator) {
  std::string d = Trimmed(dir);
  if (!d.empty() && d.back() != separator) d += separator;
  return d;
}

// Under HOME whatever KESTRANO says: the plotter and the other programs
// that take the last directory from this file look for it there.
std::string Settings_Path() {
  return OS::Join_Path(OS::Join_Path(Trimmed(OS::Get_Env("HOME").value_or("")), ".qvx"), "wkn.set");
}

bool Write_Lines(const std::string& path, const std::vector<std::string>& lines) {
  const auto status = File_Units::Write_Replacing(path, [&lines](int unit) {
    for (const std::string& l : lines)
      if (File_Units::Write_Line(unit, l) != 0) return false;
    return true;
  });
  return status == File_Units::Replace_Status::Replaced;
}

Wendrel_Settings& Settings() {
  static Wendrel_Settings s;
  return s;
}

Wendrel_State& State() {
  static Wendrel_State s;
  return s;
}

void Parse_Wendrel_Settings(const std::vector<std::string>& lines, Wendrel_Settings& s) {
  for (const std::string& raw : lines) {
    // Lines are taken whole, so that a value as long as its field reads back.
    const std::string_view line = ORBX_Kit::Trim_Left(raw);
    if (line.empty() || line[0] == '!') continue;
    const std::string_view key = line.substr(0, 5);
    const std::size_t eq = line.find('=');
    const std::string value(ORBX_Kit::Field_Text(
        eq == std::string_view::npos ? line : line.substr(eq + 1), Wendrel_Settings::Path_Width));
    if (key == "Edito") s.editor = value;
    else if (key == "Kestr") s.refinement_program = value;
    else if (key == "Drave") s.plotter = value;
    else if (key == "Brows" && !value.empty()) s.browser = value;
    else if (key == "PDFVi") s.pdf_viewer = value;
    else if (key == "PSVie") s.ps_viewer = value;
    else if (key == "Behav" && !value.empty())
      s.behaviour = ORBX_Kit::Cut_Field(value, Wendrel_Settings::Behaviour_Width);
    else if (key == "Prefi" && !value.empty()) s.console_prefix = value;
    else if (key == "LastD") s.last_directory = value;
    else if (key == "Tools") Add_Tool(line, s);
  }
}

std::vector<std::string> Settings_Lines(const Wendrel_Settings& s, std::string_view last_directory) {
  const auto value = [](std::string_view v) { return std::string(ORBX_Kit::Trim_Right(v)); };
  std::vector<std::string> l = {std::string(Writers_First_Line),
                                "  Editor = " + value(s.editor),
                                " ",
                                "! Executable Kestrano program",
                                "  Kestrano = " + value(s.refinement_program),
                                " ",
                                "! Executable Dravelin program",
                                "  Dravelin = " + value(s.plotter),
                                " ",
                                "! Browser program version",
                                "  Browser = " + value(s.browser),
                                " ",
                                "! PDF Viewer program",
                                "  PDFViewer = " + value(s.pdf_viewer),
                                " ",
                                "! PS Viewer program version",
                                "  PSViewer = " + value(s.ps_viewer),
                                " ",
                                "! Behaviour of the toolbar (Always on Top - onTop, or Expose)",
                                "  Behaviour = " + value(s.behaviour),
                                " ",
                                "! Prefix for launching console programs",
                                "  Prefix = " + value(s.console_prefix),
                                " "};
  if (s.tool_count > 0) {
    l.emplace_back("! External Programs");
    for (int i = 0; i < s.tool_count; ++i) {
      const User_Tool& t = s.tools[static_cast<std::size_t>(i)];
      l.push_back("  Tools Defined = " + value(t.command) + " Text= " + value(t.label));
    }
    l.emplace_back(" ");
  }
  l.insert(l.end(), {"! Last Working Directory", "  LastDirectory = " + value(last_directory), " "});
  return l;
}

void Read_Wendrel_Settings() {
  Wendrel_Settings& s = Settings();
  s = Wendrel_Settings{};
  s.separator = OS::Separator();
  s.installation_directory = With_Separator(OS::Get_Env("KESTRANO").value_or(""), s.separator);
  s.dimension_file = Trimmed(s.installation_directory) + "kestrano.dim";
  s.settings_file = Settings_Path();
  // A missing file is no fault: the defaults stay without a word.  One that
  // is binary, empty or cut short is not read, and is told at start.
  if (File_Units::File_Exists(s.settings_file)) {
    int count = 0;
    ORBX_Text::Count_File_Lines(s.settings_file, count);
    std::vector<std::string> lines;
    if (count > 0) ORBX_Text::Read_Text_File_Lines(s.settings_file, count, lines);
    lines.resize(static_cast<std::size_t>(std::max(count, 0)));
    constexpr std::string_view Kind = "Wendrel's settings file";
    auto fault = ORBX_Kit::Text_Fault_Of(lines, Kind);
    if (!fault)
      fault = ORBX_Kit::Cut_Short_Fault_Of(lines, Writers_First_Line, "LastDirectory", Kind);
    if (fault)
      s.file_fault = fault->Named(s.settings_file);
    else
      Parse_Wendrel_Settings(lines, s);
  }
  if (!ORBX_Kit::Is_Blank(s.last_directory)) {
    s.last_directory = With_Separator(s.last_directory, s.separator);
    State().working_directory = s.last_directory;
    OS::Change_Directory(s.last_directory);  // a directory that is gone is ignored
  }
  s.help_directory = s.installation_directory + "Html" + s.separator;
  s.docs_directory = s.installation_directory + "Docs" + s.separator;
}

std::string Directory_Display(std::string_view directory) {
  const std::string d(ORBX_Kit::Trim_Right(directory));
  if (d.size() < 76) return d;
  return d.substr(0, 5) + "..." + d.substr(d.size() - 67);
}

}  // namespace Wendrel
