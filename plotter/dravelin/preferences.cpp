// The preferences file: defaults, writing and reading of the 59 lines.
#include "preferences.h"

#include <vector>

#include "configuration.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace {

// Red, blue, yellow, green, magenta and cyan at full strength; rows 7 to
// 12 repeat them.
constexpr std::array<int, 6> Style_Colours = {RGB(255, 0, 0), RGB(0, 0, 255),   RGB(255, 255, 0),
                                              RGB(0, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};
constexpr std::array<int, 20> Ramp = {
    RGB(0, 0, 191),     RGB(0, 0, 251),     RGB(23, 23, 255),  RGB(62, 62, 255),
    RGB(31, 131, 184),  RGB(78, 176, 214),  RGB(128, 128, 255), RGB(3, 222, 222),
    RGB(103, 254, 213), RGB(10, 245, 169),  RGB(10, 245, 128), RGB(16, 248, 33),
    RGB(135, 222, 18),  RGB(199, 247, 53),  RGB(234, 234, 0),  RGB(255, 255, 0),
    RGB(255, 62, 62),   RGB(255, 60, 60),   RGB(255, 0, 0),    RGB(223, 0, 0)};

std::string Padded(std::string_view s, std::size_t w) { return ORBX_Kit::Padded_To_Width(s, w); }
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }
std::string L(bool b) { return b ? "  T" : "  F"; }

const char* const Titles[] = {"<-- Main window Preferences -->",
                              "<-- Environment Preferences -->",
                              "<-- Profile Data Preferences -->",
                              "<-- Graph 2D Preferences -->",
                              "<-- Preferences Profile PRF-->",
                              "<-- Graph 2D Contour Preferences -->",
                              "<-- Graph 3D Preferences -->",
                              "<-- Graph 3D Surface Preferences -->",
                              "<-- QuickView PRF Preferences -->"};

// Integers and logicals of one line in their columns: widths > 0 are
// integers, a width of 3 with a bool a logical.
struct Column {
  int* i = nullptr;
  bool* b = nullptr;
  int width = 10;
};
Column I(int& v, int w = 10) { return {&v, nullptr, w}; }
Column B(bool& v) { return {nullptr, &v, 3}; }

std::string Write_Columns(const std::vector<Column>& cols) {
  std::string s;
  for (const Column& c : cols)
    s += c.b ? L(*c.b) : Format_IO::Write("(i" + std::to_string(c.width) + ")", *c.i);
  return s;
}

// Reads the columns of a line: false when a field is not of its kind (the
// values before it keep what they read, it and the rest stay).
bool Read_Columns(std::string_view line, const std::vector<Column>& cols) {
  std::size_t at = 0;
  for (const Column& c : cols) {
    const std::string_view field =
        at < line.size() ? line.substr(at, c.width) : std::string_view();
    at += c.width;
    const std::string f = (c.b ? "(l" : "(i") + std::to_string(c.width) + ")";
    bool logical = false;
    int value = 0;
    const int status = c.b ? Format_IO::Read(field, f, logical) : Format_IO::Read(field, f, value);
    if (status > 0) return false;
    if (c.b) *c.b = logical;
    else *c.i = value;
  }
  return true;
}

std::vector<Column> Line4(Plotter_Preferences& p) {
  return {I(p.Main_Width, 5), I(p.Main_Height, 5), I(p.Start_Background), I(p.Start_Text_Colour),
          B(p.Confirm_Exit)};
}
std::vector<Column> Style_Line(Profile_Style& s) {
  return {I(s.Line_Colour),  I(s.Line_Style),  I(s.Line_Pitch),  I(s.Marker_Colour),
          I(s.Marker_Type),  I(s.Marker_Size), B(s.Match_Colour)};
}
// Lines 32 to 38, 40 to 43, 46 to 48, 51, 54, 55, 57 to 59 by their number.
std::vector<Column> Number_Line(Plotter_Preferences& p, int n) {
  switch (n) {
    case 32: return {I(p.Graph2D_Background), I(p.Graph2D_Foreground), I(p.Excl_Colour), B(p.Show_Excl)};
    case 33: return {I(p.Title_Colour), I(p.Title_Position), I(p.Title_Font), I(p.Title_Style), I(p.Title_Size)};
    case 34: return {I(p.LabelX_Colour), I(p.LabelX_Position), I(p.LabelX_Font), I(p.LabelX_Style), I(p.LabelX_Size)};
    case 35: return {I(p.LabelY_Colour), I(p.LabelY_Position), I(p.LabelY_Font), I(p.LabelY_Style), I(p.LabelY_Size)};
    case 36: return {I(p.Legend_Position), I(p.Legend_Font), I(p.Legend_Style), I(p.Legend_Size)};
    case 37: return {I(p.ScaleX_Colour), I(p.ScaleX_Format), I(p.ScaleX_Font), I(p.ScaleX_Style), I(p.ScaleX_Size)};
    case 38: return {I(p.ScaleY_Colour), I(p.ScaleY_Format), I(p.ScaleY_Font), I(p.ScaleY_Style), I(p.ScaleY_Size)};
    case 40: return {I(p.Ycalc_Colour), I(p.Ycalc_Line_Style), I(p.Ycalc_Pitch), I(p.Ycalc_Marker), I(p.Ycalc_Marker_Size)};
    case 41: return {I(p.Ydif_Colour), I(p.Ydif_Line_Style), I(p.Ydif_Pitch), I(p.Ydif_Marker), I(p.Ydif_Marker_Size)};
    case 42: return {I(p.Refl_Colour), I(p.Refl_Pitch), B(p.Live_Mode)};
    case 43: return {I(p.Excl_Colour), B(p.Show_Excl), B(p.Ignore_Excl_At_Sides), B(p.Excl_Match_Foreground), B(p.Hide_Negative)};
    case 46: return {I(p.Contour_Background), I(p.Contour_Foreground), I(p.Contour_Min_Z_Colour), I(p.Contour_Max_Z_Colour)};
    case 47: return {I(p.Contour_Type), I(p.Contour_Granularity), I(p.Contour_Levels)};
    case 48: {
      std::vector<Column> c;
      for (int& v : p.Contour_Colours) c.push_back(I(v));
      return c;
    }
    case 51: return {I(p.Graph3D_Background)};
    case 54: return {I(p.Surface_Background), I(p.Surface_Lattice), I(p.Surface_Min_Z_Colour), I(p.Surface_Max_Z_Colour)};
    case 55: return {I(p.Surface_Type)};
    case 57: return {I(p.QuickView_Background), I(p.QuickView_Foreground)};
    case 58: return {B(p.QuickView_Show_Refl)};
    case 59: return {I(p.QuickView_Refl_Colour)};
    default: return {};
  }
}

}  // namespace

Plotter_Preferences::Plotter_Preferences() {
  for (int r = 0; r < 12; ++r) {
    Profile_Styles[r].Line_Colour = Style_Colours[r % 6];
    Profile_Styles[r].Marker_Colour = Style_Colours[r % 6];
  }
  Contour_Colours = Ramp;
}

Plotter_Preferences& Preferences() {
  static Plotter_Preferences p;
  return p;
}

void Set_Default_Preferences() {
  Plotter_Preferences& p = Preferences();
  Plotter_Preferences d;
  // The main window and the environment texts are not graphic settings.
  d.Main_Width = p.Main_Width;
  d.Main_Height = p.Main_Height;
  d.Start_Background = p.Start_Background;
  d.Start_Text_Colour = p.Start_Text_Colour;
  d.Confirm_Exit = p.Confirm_Exit;
  d.Install_Directory = p.Install_Directory;
  d.Text_Editor = p.Text_Editor;
  d.Web_Navigator = p.Web_Navigator;
  d.PDF_Reader = p.PDF_Reader;
  d.CIF_Viewer = p.CIF_Viewer;
  d.PS_Viewer = p.PS_Viewer;
  d.Compression_Program = p.Compression_Program;
  d.Kestrano_Exe = p.Kestrano_Exe;
  d.Console_Prefix = p.Console_Prefix;
  p = d;
}

std::vector<std::string> Preferences_Lines(const Plotter_Preferences& c) {
  Plotter_Preferences p = c;
  const Identity& id = Program_Identity();
  std::vector<std::string> out;
  out.push_back("<<<<< Preferences setting file (do not edit and modify) >>>>>");
  out.push_back(Trimmed(id.Program_Name) + " " + Trimmed(id.Program_Version) + " " +
                Trimmed(id.Program_Date));
  out.push_back(Titles[0]);
  out.push_back(Write_Columns(Line4(p)));
  out.push_back(Titles[1]);
  out.push_back(L(p.Always_Save_Context) + L(p.Use_Internal_Editor));
  out.push_back(Trimmed(p.Install_Directory));
  for (const std::string* s : {&p.Text_Editor, &p.Web_Navigator, &p.PDF_Reader, &p.CIF_Viewer,
                               &p.PS_Viewer, &p.Compression_Program})
    out.push_back(Padded(*s, 200));
  out.push_back(Trimmed(p.Kestrano_Exe));
  out.push_back(Trimmed(p.Console_Prefix));
  out.push_back(Titles[2]);
  for (Profile_Style& s : p.Profile_Styles) out.push_back(Write_Columns(Style_Line(s)));
  out.push_back(Titles[3]);
  out.push_back(Padded(p.Title_Single, 50));
  out.push_back(Padded(p.Title_Multi, 50));
  for (int n = 32; n <= 38; ++n) out.push_back(Write_Columns(Number_Line(p, n)));
  out.push_back(Titles[4]);
  for (int n = 40; n <= 43; ++n) out.push_back(Write_Columns(Number_Line(p, n)));
  out.push_back(Titles[5]);
  out.push_back(Padded(p.Contour_Title, 120));
  for (int n = 46; n <= 48; ++n) out.push_back(Write_Columns(Number_Line(p, n)));
  out.push_back(Titles[6]);
  out.push_back(Padded(p.Graph3D_Title, 50));
  out.push_back(Write_Columns(Number_Line(p, 51)));
  out.push_back(Titles[7]);
  out.push_back(Padded(p.Surface_Title, 50));
  out.push_back(Write_Columns(Number_Line(p, 54)));
  out.push_back(Write_Columns(Number_Line(p, 55)));
  out.push_back(Titles[8]);
  out.push_back(Write_Columns(Number_Line(p, 57)));
  out.push_back(Write_Columns(Number_Line(p, 58)));
  out.push_back(Write_Columns(Number_Line(p, 59)));
  return out;
}

std::string Global_Preferences_File() {
  return OS::Join_Path(Settings_Home(), Program_Identity().Settings_File_Name);
}

void Write_Preferences_File(bool& error, std::string& message, std::string_view place) {
  error = true;
  std::string name;
  if (place == "local") {
    name = OS::Join_Path(OS::Current_Directory(), Program_Identity().Settings_File_Name);
  } else {
    name = Global_Preferences_File();
    if (!Make_Settings_Home()) {
      message = "Unable to write setting file";
      return;
    }
  }
  if (!File_Units::Write_Replacing(name, Preferences_Lines(Preferences()))) {
    message = "Unable to write setting file";
    return;
  }
  error = false;
}

void Read_Preferences_File(std::string_view file_name, bool& error, std::string& message) {
  error = true;
  const int unit = File_Units::Open_For_Reading(ORBX_Kit::Trim_Right(file_name));
  if (unit < 0) {
    message = "Unable to read setting file";
    return;
  }
  std::vector<std::string> lines;
  for (std::string l; File_Units::Read_Line(unit, l) == 0;) lines.push_back(std::move(l));
  File_Units::Close(unit);
  std::size_t at = 0;
  std::string line;
  // A tested read fails at the end of the file; an untested one leaves
  // what it would have set.
  const auto next = [&]() {
    if (at >= lines.size()) return false;
    line = lines[at++];
    return true;
  };
  const auto fail = [&](const char* text) {
    message = text;
    return;
  };
  Plotter_Preferences& p = Preferences();
  const auto text = [&](std::string& field, std::size_t width, bool trim) {
    if (!next()) return;
    field = trim ? Trimmed(ORBX_Kit::Cut_Text(line, width))
                 : std::string(ORBX_Kit::Cut_Text(line, width));
    field = Trimmed(field);
  };
  const auto columns = [&](std::vector<Column> cols) {
    if (next()) Read_Columns(line, cols);
  };
  const auto tested_columns = [&](std::vector<Column> cols) {
    return next() && Read_Columns(line, cols);
  };
  if (!next()) return fail("Error reading line 1 of header");
  if (!next()) return fail("Error reading line 2 of header");
  if (!next()) return fail("Error reading line 1 of main window preferences values");
  if (!tested_columns(Line4(p))) return fail("Error reading main window preferences values");
  if (!next()) return fail("Error reading title section environment");
  columns({B(p.Always_Save_Context), B(p.Use_Internal_Editor)});
  text(p.Install_Directory, 512, true);
  text(p.Text_Editor, 200, false);
  text(p.Web_Navigator, 200, false);
  text(p.PDF_Reader, 200, false);
  text(p.CIF_Viewer, 200, false);
  text(p.PS_Viewer, 200, false);
  if (!next()) return fail("Error reading enviroment preferences values");
  p.Compression_Program = Trimmed(ORBX_Kit::Cut_Text(line, 200));
  // Lines 14 and 15 are missing in files of earlier versions.
  if (!next()) return fail("Error reading enviroment preferences values");
  if (ORBX_Kit::Cut_Text(line, 100).find("KestranoW") != std::string::npos ||
      ORBX_Kit::Cut_Text(line, 100).find("KestranoC") != std::string::npos)
    p.Kestrano_Exe = Trimmed(ORBX_Kit::Cut_Text(line, 30));
  else
    --at;
  if (!next()) return fail("Error reading enviroment preferences values");
  {
    const std::string l100 = ORBX_Kit::Cut_Text(line, 100);
    if (l100.find('<') != std::string::npos)
      --at;
    else if (!ORBX_Kit::Is_Blank(l100))
      p.Console_Prefix = Trimmed(ORBX_Kit::Cut_Text(line, 30));
  }
  if (!next()) return fail("Error reading title section profiles data");
  for (Profile_Style& s : p.Profile_Styles)
    if (!tested_columns(Style_Line(s))) return fail("Error reading setting of profiles data");
  if (!next()) return fail("Error reading title section graphic 2D");
  text(p.Title_Single, 50, true);
  text(p.Title_Multi, 50, true);
  for (int n = 32; n <= 37; ++n) columns(Number_Line(p, n));
  if (!tested_columns(Number_Line(p, 38))) return fail("Error reading graphic 2D preferences values");
  next();
  for (int n = 40; n <= 42; ++n) columns(Number_Line(p, n));
  if (!tested_columns(Number_Line(p, 43))) return fail("Error reading PRF preferences values");
  next();
  text(p.Contour_Title, 120, true);
  columns(Number_Line(p, 46));
  columns(Number_Line(p, 47));
  if (!tested_columns(Number_Line(p, 48)))
    return fail("Error reading graphic 2D contour preferences values");
  next();
  text(p.Graph3D_Title, 50, true);
  if (!tested_columns(Number_Line(p, 51))) return fail("Error reading graphic 3D preferences values");
  next();
  text(p.Surface_Title, 50, true);
  columns(Number_Line(p, 54));
  if (!tested_columns(Number_Line(p, 55)))
    return fail("Error reading graphic 3D Surface preferences values");
  next();
  columns(Number_Line(p, 57));
  columns(Number_Line(p, 58));
  if (!tested_columns(Number_Line(p, 59))) return fail("Error reading QuickView preferences values");
  error = false;
}

}  // namespace Dravelin
