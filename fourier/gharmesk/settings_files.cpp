// The settings file, the directory file and the launcher's last directory.
#include "fourier/gharmesk/settings_files.h"

#include <cstdlib>
#include <filesystem>

#include "fourier/gharmesk/control_file.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace GHarmesk {

// Turns the colours, level styles and browser command of a view into the lines of a settings file
// and back, and finds the files under HOME that hold them and the last working directory.
// Settings_Text and Read_Settings_Lines depend on each other: values are known by their order, and
// the colour set number decides how many numbers a level line carries. A change to one needs the
// same change in the other. The path functions return an empty string without a HOME, and their
// callers then neither read nor write.
const std::array<RGB, Max_Levels>& Level_Colour_Set_1() {
  static const std::array<RGB, Max_Levels> set{{{128, 255, 255}, {55, 255, 255},  {0, 255, 255},
                                                {181, 218, 255}, {77, 166, 255},  {6, 131, 255},
                                                {153, 153, 255}, {94, 94, 255},   {0, 0, 249},
                                                {0, 0, 170},     {231, 81, 16},   {241, 107, 50},
                                                {255, 128, 0},   {255, 152, 49},  {230, 169, 9},
                                                {247, 189, 36},  {249, 205, 89},  {206, 191, 2},
                                                {251, 232, 2},   {254, 240, 73}}};
  return set;
}
const std::array<RGB, Max_Levels>& Level_Colour_Set_2() {
  static const std::array<RGB, Max_Levels> set{{{68, 120, 57},  {73, 150, 57},   {76, 186, 54},
                                                {44, 252, 3},   {166, 163, 72},  {199, 194, 55},
                                                {224, 218, 33}, {250, 242, 0},   {120, 48, 6},
                                                {158, 67, 14},  {214, 91, 19},   {250, 144, 82},
                                                {238, 167, 242}, {223, 99, 230}, {226, 50, 235},
                                                {242, 3, 255},  {31, 95, 115},   {37, 132, 161},
                                                {18, 161, 204}, {3, 204, 255}}};
  return set;
}
// Any set number other than 2 or 3 falls back to set 1. The result is a copy, so changing it
// alters neither the fixed tables nor the view.
std::array<RGB, Max_Levels> Level_Colours(const Map_View& v) {
  if (v.Colour_Set == 2) return Level_Colour_Set_2();
  if (v.Colour_Set == 3) return v.User_Colours;
  return Level_Colour_Set_1();
}
// Red lies in the lowest byte: {6, 131, 255} gives 6 + 33536 + 16711680 = 16745222. Components
// must be 0 to 255, since a larger one carries into the next colour.
int Packed_RGB(const RGB& c) { return c[0] + 256 * c[1] + 65536 * c[2]; }
// The masks keep each component within 0 to 255 whatever number a settings file holds; bits above
// the third byte are dropped.
RGB Unpacked_RGB(int p) { return {p & 255, (p >> 8) & 255, (p >> 16) & 255}; }

// The first value of a style runs upwards from 197, so level 4 (i = 3) gets 200. The user colours
// are left as they are.
void Default_Level_Styles(Map_View& v) {
  v.Colour_Set = 1;
  for (int i = 0; i < Max_Levels; ++i) v.Level_Style[static_cast<std::size_t>(i)] = {197 + i, 0, 1};
}

std::string Settings_Text(const Map_View& v, const std::string& browser) {
  std::string t = "!---- Background /Foreground ----!\n";
  t += Format_IO::Write("(2i20)", v.Background_Colour, v.Foreground_Colour) + "\n";
  t += "!---- Levels ----!\n";
  t += Format_IO::Write("(i3)", v.Colour_Set) + "\n";
  for (int i = 0; i < Max_Levels; ++i) {
    const Level_Style_Entry& e = v.Level_Style[static_cast<std::size_t>(i)];
    // A set outside 1 to 3 writes no level lines. The reader tests the same range before it takes
    // any, so the two stay in step. User colours are written only under set 3.
    if (v.Colour_Set == 1 || v.Colour_Set == 2)
      t += Format_IO::Write("(2i5)", e.Line_Type, e.Line_Width) + "\n";
    else if (v.Colour_Set == 3)
      t += Format_IO::Write("(i15,2i5)", Packed_RGB(v.User_Colours[static_cast<std::size_t>(i)]),
                            e.Line_Type, e.Line_Width) + "\n";
  }
  t += "!---- Browser for Linux version ----!\n";
  std::string name = browser;
  // Pads a short name with blanks, which the reader trims off again; a longer one is written
  // whole.
  if (name.size() < 162) name.resize(162, ' ');
  t += "  Browser = " + name + "\n";
  t += " \n";
  return t;
}

void Read_Settings_Lines(const std::vector<std::string>& lines, Map_View& v, std::string& browser) {
  std::size_t i = 0;
  // Clears iv first, so numbers missing from a line read as 0 and nothing is left over from the
  // line before. Returns how many were found.
  auto numbers = [](const std::string& line, std::array<int, 25>& iv) {
    std::array<float, 25> r{};
    iv.fill(0);
    int n = 0;
    ORBX_Text::GETNUM(ORBX_Kit::Trim(line), r, iv, n);
    return n;
  };
  // Moves the shared index i past blank lines and "!" headings and leaves it just after the line
  // returned. The pointer refers into the caller's lines; it is null at the end of the text.
  auto next_value_line = [&]() -> const std::string* {
    while (i < lines.size()) {
      const std::string t = Trimmed(lines[i]);
      ++i;
      if (!t.empty() && t[0] != '!') return &lines[i - 1];
    }
    return nullptr;
  };
  std::array<int, 25> iv{};
  if (const std::string* l = next_value_line()) {
    numbers(*l, iv);
    v.Background_Colour = iv[0];
    v.Foreground_Colour = iv[1];
  }
  if (const std::string* l = next_value_line()) {
    // Only a line of exactly one number changes the set. Otherwise the view's earlier set stays
    // and decides how the level lines below are read.
    if (numbers(*l, iv) == 1) v.Colour_Set = iv[0];
  }
  if (v.Colour_Set >= 1 && v.Colour_Set <= 3) {
    // Level lines are taken one after another without skipping headings or blanks, so a line put
    // between them would use up a level.
    for (int k = 0; k < Max_Levels && i < lines.size(); ++k, ++i) {
      numbers(lines[i], iv);
      Level_Style_Entry& e = v.Level_Style[static_cast<std::size_t>(k)];
      if (v.Colour_Set == 3) {
        v.User_Colours[static_cast<std::size_t>(k)] = Unpacked_RGB(iv[0]);
        e.Line_Type = iv[1];
        e.Line_Width = iv[2];
      } else {
        e.Line_Type = iv[0];
        e.Line_Width = iv[1];
      }
    }
    if (v.Colour_Set == 3) v.User_Colours_Set = true;
  }
  for (; i < lines.size(); ++i) {
    const std::string t = Trimmed(lines[i]);
    // The heading above the browser line starts with "!" and so does not match. Without a matching
    // line the caller's browser is kept.
    if (t.rfind("Brow", 0) == 0) {
      const std::size_t eq = t.find('=');
      // Splits at the first "=", so a command may itself contain one.
      browser = eq == std::string::npos ? std::string() : Trimmed(t.substr(eq + 1));
      break;
    }
  }
}

namespace {
std::string Home() {
  const char* h = std::getenv("HOME");
  return h == nullptr ? std::string() : Trimmed(h);
}
}  // namespace

std::string Settings_File_Path() {
  const std::string h = Home();
  return h.empty() ? std::string() : h + "/.qvx/gharmesk.set";
}
std::string Directory_File_Path() {
  const std::string h = Home();
  return h.empty() ? std::string() : h + "/.gharmesk_dir";
}
std::string Launcher_Settings_Path() {
  const std::string h = Home();
  return h.empty() ? std::string() : h + "/.qvx/wkn.set";
}

// With no path, no file or a failed read, both arguments keep what the caller put in them.
void Read_GHarmesk_Settings(Map_View& view, std::string& browser) {
  const std::string path = Settings_File_Path();
  std::vector<std::string> lines;
  if (path.empty() || !File_Units::File_Exists(path) || !Read_Text_Lines(path, lines)) return;
  Read_Settings_Lines(lines, view, browser);
}

bool Write_GHarmesk_Settings(const Map_View& view, const std::string& browser) {
  const std::string path = Settings_File_Path();
  if (path.empty()) return false;
  std::error_code ec;
  // The error code keeps this from throwing; whether the settings were saved is told by the write
  // that follows.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return File_Units::Write_Replacing_Text(path, Settings_Text(view, browser));
}

std::optional<std::string> Last_Working_Directory() {
  std::vector<std::string> lines;
  const std::string launcher = Launcher_Settings_Path();
  if (!launcher.empty() && File_Units::File_Exists(launcher) && Read_Text_Lines(launcher, lines)) {
    for (const std::string& l : lines) {
      // Lines without "=" or with nothing after it are passed over, so a later "LastD" line, or
      // else the directory file, can still answer.
      if (l.find("LastD") == std::string::npos) continue;
      const std::size_t eq = l.find('=');
      if (eq == std::string::npos) continue;
      const std::string dir = Trimmed(l.substr(eq + 1));
      if (!dir.empty()) return dir;
    }
  }
  const std::string file = Directory_File_Path();
  if (!file.empty() && File_Units::File_Exists(file) && Read_Text_Lines(file, lines) && !lines.empty()) {
    const std::string dir = Trimmed(lines[0]);
    if (!dir.empty()) return dir;
  }
  return std::nullopt;
}

bool Write_Directory_File() {
  const std::string file = Directory_File_Path();
  if (file.empty()) return false;
  std::error_code ec;
  // On failure this gives an empty path, and the blank line then written is read by
  // Last_Working_Directory as no directory.
  const std::string here = std::filesystem::current_path(ec).string();
  return File_Units::Write_Replacing_Text(file, here + "\n");
}

}  // namespace GHarmesk
