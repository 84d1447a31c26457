// The preferences dialog: its frame (pages, message loop, working copy,
// Apply, the file buttons) and its eight pages.
#include "preferences_dialog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "configuration.h"
#include "profile_list.h"
#include "quick_view.h"
#include "root_window.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;
using namespace Pref;

namespace {

// Every call on a field or page of this dialog passes this id, and the message loop compares it
// with a message's window to tell the dialog's own messages from the rest.
constexpr int D = Preferences_Dialog_Id;
// Shown on the custom palette swatches that lie beyond the chosen granularity.
constexpr wk::Colour Light_Grey{192, 192, 192};

// The one working copy, built on first use and kept until the program ends. Its contents outlive
// the dialog, so PutField_Preferences has to refill it from the record at each opening; that
// refill is also what drops edits left without Apply.
Preferences_Dialog_Copy& Copy() {
  static Preferences_Dialog_Copy c;
  return c;
}

// The order is tied to the stored numbers. Choices count from 1 and a profile's Line_Style is the
// choice less 2, so "-None-" is -1, "Solid" 0 and "DotDotDash" 4. A new entry belongs at the end,
// or saved styles change their meaning.
const std::vector<std::string> Line_Styles{"-None-", "Solid", "Dotted", "Dashed", "DotDash",
                                           "DotDotDash"};
const std::vector<std::string> Pitches{"1", "2", "3", "4", "5"};
// A marker is stored as its choice, counted from 1, so 1 means no marker. The profile rows may
// show just the front part of this list, while the curves of Profile PRF show all eight.
const std::vector<std::string> Markers{"-none-",  "circle",  "custom1", "custom2",
                                       "custom3", "custom4", "custom5", "custom6"};
const std::vector<std::string> Contour_Types{"Line base - fine", "Line base - gross",
                                             "Fill base - granulated", "Fill base - smooth",
                                             "Fill custom - granulated"};
// Entry n must stay equal to 4 * n: filling divides the granularity by 4 to find the choice, and a
// change multiplies the choice by 4.
const std::vector<std::string> Granularities{"4", "8", "12", "16", "20"};
// Stored as the choice itself, 1 to 4; the limit in PutField_Preferences has to grow with this
// list.
const std::vector<std::string> Surface_Types{"Graduated contouring, smooth shading",
                                             "Uniform colour", "Graduated colour", "Variable"};
const std::vector<std::string> Positions_X{"-none-", "Left", "Centre", "Right"};
// The stored position is the place in this list counted from 1, and its meaning differs from that
// in Positions_X: 3 is "Top/Rot-" for Label Y but "Centre" for Label X.
const std::vector<std::string> Positions_Y{" -none-",   "Top/Vert",  "Top/Rot-",  "Top/Rot+",
                                           "Cent/Vert", "Cent/Rot-", "Cent/Rot+", "Bott/Vert",
                                           "Bott/Rot-", "Bott/Rot+"};
const std::vector<std::string> Fonts{"Courier", "Helvetica/Arial", "Times Roman", "Symbol"};
const std::vector<std::string> Text_Styles{"Normal", "Bold",  "Italic", "Underline", "Opaque",
                                           "B+I",    "B+I+U", "I+U",    "B+U"};
const std::vector<std::string> Legend_Positions{"No leyend", "In left", "In right", "Out right"};
// The curves of a profile file draw a line in one of four styles.
const std::vector<std::string> Curve_Styles{"Solid", "Dotted", "Dashed", "DotDash"};

// A copy of the first n entries, or of the whole list when n is larger. First(Line_Styles, 5), for
// instance, ends at "DotDash".
std::vector<std::string> First(const std::vector<std::string>& v, std::size_t n) {
  return {v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size()))};
}
// The heading takes choice 1, which moves each real entry one place on: "Solid" is choice 2 in
// Line_Styles and 3 in the headed list. Profiles_Field_Changed undoes that shift.
std::vector<std::string> Headed(std::string head, const std::vector<std::string>& v) {
  std::vector<std::string> r{std::move(head)};
  r.insert(r.end(), v.begin(), v.end());
  return r;
}

// An id is passed only for a label whose text is set later, such as the file name on Profile PRF;
// plain captions leave it at 0.
wk::Field Label(std::string text, int page, int row, int column, int id = 0) {
  return {.id = id, .kind = wk::Field_Kind::Label, .text = std::move(text), .row = row,
          .column = column, .page = page};
}
wk::Field Button(int id, std::string text, int page, int row, int column) {
  return {.id = id, .kind = wk::Field_Kind::Push_Button, .text = std::move(text), .row = row,
          .column = column, .page = page};
}
// A label holding four blanks, so that it has an area to show; the colour itself comes later from
// Paint.
wk::Field Swatch(int id, int page, int row, int column) {
  return {.id = id, .kind = wk::Field_Kind::Label, .text = "    ", .row = row, .column = column,
          .page = page};
}
// With no items given the list starts empty. The lists on Profiles Data are built that way and get
// their entries during filling, because they differ from row to row.
wk::Field Combo(int id, int page, int row, int column, std::vector<std::string> items = {}) {
  return {.id = id, .kind = wk::Field_Kind::Combo_Box, .row = row, .column = column, .page = page,
          .items = std::move(items)};
}
wk::Field Text(int id, int page, int row, int column, int span = 1) {
  return {.id = id, .kind = wk::Field_Kind::Text, .row = row, .column = column,
          .column_span = span, .page = page};
}
// A framed caption round the cells from (row, column), `rows` by `columns`.
wk::Field Frame(int id, std::string caption, int page, int row, int column, int rows, int columns) {
  // The box takes up the same grid cells as the fields it surrounds, so a row added to a page also
  // means new spans for the frame there.
  return {.id = id, .kind = wk::Field_Kind::Group_Box, .text = std::move(caption), .row = row,
          .column = column, .row_span = rows, .column_span = columns, .page = page};
}
wk::Field Check(int id, std::string text, int page, int row, int column) {
  return {.id = id, .kind = wk::Field_Kind::Check_Box, .text = std::move(text), .row = row,
          .column = column, .page = page};
}

// ---- the layout ----

// The group boxes of the pages.
namespace Frames {
// These ids sit in a namespace of their own because several names, such as Contour_Title and
// Surface_Title, are also names of text controls. The numbers must not meet those of any control
// in the dialog.
inline constexpr int Suite_Context = 1950, Program_Utilities = 1951, Number = 1952, Line = 1953,
                     Marker = 1954, Match = 1955, Contour_Colours = 1956, Custom_Palette = 1957,
                     Surface_Colours = 1958, Graph2D_Frame = 1959, Graph2D_Titles = 1960,
                     Graph2D_Texts = 1961, Graph2D_Scales = 1962, Prf_Yobs = 1963,
                     Prf_Curves = 1964, Prf_Reflections = 1965, Prf_Excluded = 1966,
                     Prf_Axis_Y = 1967, QuickView_Colours = 1968, Contour_Title = 1969,
                     Graph3D_Title = 1970, Graph3D_Colours = 1971, Surface_Title = 1972;
}

// One line of the Environment page, and the single source for its layout, its filling, the file
// chooser and Apply. A further program needs an entry here and no code of its own.
struct Environment_Row {
  std::string Plotter_Preferences::* field;
  // The most characters kept of the text. Both Select_Program and Apply cut to it, so a 35
  // character name for Kestrano_Exe, with width 30, loses its last five.
  std::size_t width;
  // A button of 0 means the row has none; such a row is typed in by hand, and its title and filter
  // go unused.
  int control, button;
  const char* label;
  const char* title;
  const char* filter;
  // Chooses the directory chooser in place of the file chooser, and the caption "Search..." in
  // place of "Select...".
  bool directory;
};
// The order is the order on the page. The two suite entries have to stay in front, since the first
// frame in Environment_Layout covers fixed rows.
const std::array<Environment_Row, 9> Environment_Rows{{
    {&Plotter_Preferences::Install_Directory, 512, Install_Directory, Search_Install,
     "Path Kestrano", "Select Kestrano Directory", "", true},
    {&Plotter_Preferences::Kestrano_Exe, 30, Kestrano_Exe, Select_Kestrano, "Kestrano exe",
     "Select Kestrano Executable file", "Input executable Kestrano File |*.exe|", false},
    {&Plotter_Preferences::Text_Editor, 200, Text_Editor, Select_Editor, "Text editor",
     "Select text editor program", "Programs files|*.exe;*|", false},
    {&Plotter_Preferences::Web_Navigator, 200, Web_Navigator, Select_Web, "Web navigator",
     "Select web navigator program", "Programs files|*.exe;*|", false},
    {&Plotter_Preferences::PDF_Reader, 200, PDF_Reader, Select_PDF, "PDF reader",
     "Select web navigator program", "Programs files|*.exe;*|", false},
    {&Plotter_Preferences::CIF_Viewer, 200, CIF_Viewer, Select_CIF, "CIF viewer",
     "Select web navigator program", "Programs files|*.exe;*|", false},
    {&Plotter_Preferences::PS_Viewer, 200, PS_Viewer, Select_PS, "PS viewer",
     "Select web navigator program", "Programs files|*.exe;*|", false},
    {&Plotter_Preferences::Compression_Program, 200, Compression_Program, Select_Compression,
     "Compression", "Select Compression program", "Programs files|*.exe;*|", false},
    {&Plotter_Preferences::Console_Prefix, 30, Console_Prefix, 0,
     "Prefix command for invoking console programs", "", "", false},
}};

void Environment_Layout(std::vector<wk::Field>& f) {
  const int p = Page_Environment;
  // The rows in the page's order: each check box below the field it
  // belongs with; the suite's folder, its program and the context saving
  // framed first, the programs the plotter starts after them.
  int row = 0;
  // The row counter runs ahead of the table because two entries are followed by a check box line.
  // The folder lands on 0, the program on 1, its check box on 2, the text editor on 3, its check
  // box on 4, and the web navigator on 5.
  for (const Environment_Row& e : Environment_Rows) {
    f.push_back(Label(e.label, p, row, 0));
    f.push_back(Text(e.control, p, row, 1));
    if (e.button != 0)
      f.push_back(Button(e.button, e.directory ? "Search..." : "Select...", p, row, 2));
    // The step comes before the two tests below, so a check box falls on the line under its field
    // and then moves the counter once more.
    ++row;
    if (e.control == Kestrano_Exe) f.push_back(Check(Always_Save_Context, "Always save context", p, row++, 0));
    if (e.control == Text_Editor) f.push_back(Check(Use_Internal_Editor, "Use internal text editor", p, row++, 0));
  }
  f.push_back(Frame(Frames::Suite_Context, " Kestrano Suite context", p, 0, 0, 3, 3));
  // After nine entries and two check boxes the counter stands at 11, so this frame starts at row 3
  // and is 8 rows high.
  f.push_back(Frame(Frames::Program_Utilities, " Program utilities", p, 3, 0, row - 3, 3));
}

// A grid of ten columns: the heads in row 0, the twelve profiles in rows 1 to 12 and the "All"
// line in row 13. The line style, pitch and marker lists are left empty here; Show_Row_Lists and
// Reset_All_Lists fill them.
void Profiles_Layout(std::vector<wk::Field>& f) {
  const int p = Page_Profiles;
  const char* heads[] = {"#", "Color", "", "Style", "Pitch", "Color", "", "Type", "Size", "color"};
  for (int c = 0; c < 10; ++c) f.push_back(Label(heads[c], p, 0, c));
  for (int k = 0; k < 12; ++k) {
    const Profile_Row_Controls& r = Profile_Rows[static_cast<std::size_t>(k)];
    const int row = k + 1;
    f.push_back(Label(std::to_string(k + 1), p, row, 0));
    f.push_back(Button(r.line_button, "Color", p, row, 1));
    f.push_back(Swatch(r.line_swatch, p, row, 2));
    f.push_back(Combo(r.line_style, p, row, 3));
    f.push_back(Combo(r.pitch, p, row, 4));
    f.push_back(Button(r.marker_button, "Color", p, row, 5));
    f.push_back(Swatch(r.marker_swatch, p, row, 6));
    f.push_back(Combo(r.marker_type, p, row, 7));
    // The marker size has no place in the "All" line and no handler for its changes; Apply reads
    // it from this field.
    f.push_back({.id = r.marker_size, .kind = wk::Field_Kind::Integer, .row = row, .column = 8,
                 .page = p, .minimum = 1, .maximum = 30, .step = 1});
    f.push_back(Check(r.match, "", p, row, 9));
  }
  f.push_back(Label("All", p, 13, 0));
  f.push_back(Button(All_Line_Colour, "Same color", p, 13, 1));
  f.push_back(Combo(All_Line_Style, p, 13, 3));
  f.push_back(Combo(All_Pitch, p, 13, 4));
  f.push_back(Button(All_Marker_Colour, "Same color", p, 13, 5));
  f.push_back(Combo(All_Marker_Type, p, 13, 7));
  // Fourteen rows take in the heads, the twelve profiles and the "All" line. The four frames stand
  // side by side and together span the ten columns.
  f.push_back(Frame(Frames::Number, "#", p, 0, 0, 14, 1));
  f.push_back(Frame(Frames::Line, "Line preferences", p, 0, 1, 14, 4));
  f.push_back(Frame(Frames::Marker, "Marker preferences", p, 0, 5, 14, 4));
  f.push_back(Frame(Frames::Match, "Match", p, 0, 9, 14, 1));
}

// A view's title, its type list and four colour rows (label, swatch,
// "Change").
void View_Layout(std::vector<wk::Field>& f, int p, int title_frame, std::string title_caption,
                 int title, int type, const std::vector<std::string>& types,
                 const std::array<const char*, 4>& names, int swatch_1, int button_1) {
  f.push_back(Frame(title_frame, std::move(title_caption), p, 0, 0, 1, 7));
  f.push_back(Text(title, p, 0, 0, 7));
  f.push_back(Label("Type graph", p, 1, 0));
  f.push_back(Combo(type, p, 1, 1, types));
  // Only the first swatch and button ids are passed, so the four of each must be consecutive, and
  // in the order of the names. The painters and Colour_Button count on the same order.
  for (int k = 0; k < 4; ++k) {
    f.push_back(Label(names[static_cast<std::size_t>(k)], p, 2 + k, 0));
    f.push_back(Swatch(swatch_1 + k, p, 2 + k, 1));
    f.push_back(Button(button_1 + k, "Change", p, 2 + k, 2));
  }
}

// The common view rows take up 0 to 5, the twenty custom colours 6 to 11, and the granularity,
// levels and palette button share row 12.
void Contour_Layout(std::vector<wk::Field>& f) {
  const int p = Page_Contour;
  View_Layout(f, p, Frames::Contour_Title, "Title for graph multi file 2D contour", Contour_Title,
              Contour_Type,
              Contour_Types, {"Background", "Foreground", "Minimun Z", "Maximum Z"},
              Contour_Swatch_1, Contour_Button_1);
  // Two banks of ten, each three rows high: number, swatch, button. For k = 13 the row is 6 + 3 *
  // 1 = 9 and the column 3, so colour 14 has its number in row 9, its swatch in 10 and its button
  // in 11.
  for (int k = 0; k < 20; ++k) {
    const int row = 6 + 3 * (k / 10), column = k % 10;
    f.push_back(Label(std::to_string(k + 1), p, row, column));
    f.push_back(Swatch(Custom_Swatch_1 + k, p, row + 1, column));
    f.push_back(Button(Custom_Button_1 + k, "C", p, row + 2, column));
  }
  f.push_back(Label("Granularity", p, 12, 0));
  f.push_back(Combo(Contour_Granularity, p, 12, 1, Granularities));
  f.push_back(Label("# Levels", p, 12, 2));
  // The limits 3 and 50 are repeated in PutFieldSubD_Pref_Contour, which brings the stored value
  // inside them before showing it; change both together.
  f.push_back({.id = Contour_Levels, .kind = wk::Field_Kind::Integer, .row = 12, .column = 3,
               .page = p, .minimum = 3, .maximum = 50, .step = 1});
  f.push_back(Button(Palette_A, "Palette A", p, 12, 4));
  f.push_back(Frame(Frames::Contour_Colours, "Plot 2D contour", p, 2, 0, 4, 3));
  f.push_back(Frame(Frames::Custom_Palette, "Type graph Fill Custom setting", p, 6, 0, 6, 10));
}

// Lays out two pages, Graphic 3D and, through View_Layout, Graphic 3D Surf.
void Graph3D_Layout(std::vector<wk::Field>& f) {
  const int p = Page_Graphic_3D;
  f.push_back(Frame(Frames::Graph3D_Title, "Title for graph multi file 3D", p, 0, 0, 1, 3));
  f.push_back(Text(Graph3D_Title, p, 0, 0, 3));
  f.push_back(Label("Background", p, 1, 0));
  f.push_back(Swatch(Graph3D_Swatch, p, 1, 1));
  f.push_back(Button(Graph3D_Button, "Change", p, 1, 2));
  f.push_back(Frame(Frames::Graph3D_Colours, "Plot 3D", p, 1, 0, 1, 3));
  // The page's type list: never filled, never enabled.
  f.push_back(Label("Type", p, 2, 0));
  wk::Field type = Combo(Graph3D_Type, p, 2, 1);
  // The flag goes in before the copy is pushed into the list; changing `type` afterwards would not
  // reach the dialog.
  type.enabled = false;
  f.push_back(type);
  View_Layout(f, Page_Surface, Frames::Surface_Title, "Title for graph multi file 3D surface",
              Surface_Title, Surface_Type, Surface_Types,
              {"Background", "Lattice", "Minimun Z", "Maximum Z"}, Surface_Swatch_1,
              Surface_Button_1);
  f.push_back(Frame(Frames::Surface_Colours, "Plot 3D Surface", Page_Surface, 2, 0, 4, 3));
}

// A row of Graphic 2D: its fields in the record (null: no such control).
struct Text_Row {
  // A reference, not a copy, so the set of controls it names has to live as long as the table.
  const Text_Row_Controls& controls;
  int Plotter_Preferences::* colour;
  int Preferences_Dialog_Copy::* copy;
  // Null exactly where `positions` is null. The code tests only `positions` before it goes through
  // this pointer, so the two must be set or left out together.
  int Plotter_Preferences::* position;
  int Plotter_Preferences::* font;
  int Plotter_Preferences::* style;
  int Plotter_Preferences::* size;
  const char* label;
  const std::vector<std::string>* positions;  // null: the disabled format list
  // The range offered by the size field, handed to Spin.
  int size_min, size_max;
};
using PP = Plotter_Preferences;
using PC = Preferences_Dialog_Copy;
// The order is the order on the page. The four text rows must come first and the two scales last,
// because Graph2D_Layout leaves a line for the scales' heads after the fourth.
const std::array<Text_Row, 6> Text_Rows{{
    {Title_Row, &PP::Title_Colour, &PC::Title_Colour, &PP::Title_Position, &PP::Title_Font,
     &PP::Title_Style, &PP::Title_Size, "Title", &Positions_X, 10, 60},
    {LabelX_Row, &PP::LabelX_Colour, &PC::LabelX_Colour, &PP::LabelX_Position, &PP::LabelX_Font,
     &PP::LabelX_Style, &PP::LabelX_Size, "Label X", &Positions_X, 1, 40},
    {LabelY_Row, &PP::LabelY_Colour, &PC::LabelY_Colour, &PP::LabelY_Position, &PP::LabelY_Font,
     &PP::LabelY_Style, &PP::LabelY_Size, "Label Y", &Positions_Y, 1, 40},
    {Legend_Row, nullptr, nullptr, &PP::Legend_Position, &PP::Legend_Font, &PP::Legend_Style,
     &PP::Legend_Size, "Legend", &Legend_Positions, 1, 30},
    {ScaleX_Row, &PP::ScaleX_Colour, &PC::ScaleX_Colour, nullptr, &PP::ScaleX_Font,
     &PP::ScaleX_Style, &PP::ScaleX_Size, "Scale X", nullptr, 1, 30},
    {ScaleY_Row, &PP::ScaleY_Colour, &PC::ScaleY_Colour, nullptr, &PP::ScaleY_Font,
     &PP::ScaleY_Style, &PP::ScaleY_Size, "Scale Y", nullptr, 1, 30},
}};
// The seven colours of the page: the frame's two, then the rows'.
struct Colour_Slot {
  // Ties a colour of the record to its twin in the working copy and to its two controls. Copying,
  // painting and the colour chooser all run over these tables, so a new colour needs just an
  // entry.
  int Plotter_Preferences::* field;
  int Preferences_Dialog_Copy::* copy;
  int button, swatch;
};
// The legend has no colour of its own, which is why the six text rows add only five entries here.
const std::array<Colour_Slot, 7> Graph2D_Colours{{
    {&PP::Graph2D_Background, &PC::Graph2D_Background, Background_Button, Background_Swatch},
    {&PP::Graph2D_Foreground, &PC::Graph2D_Foreground, Foreground_Button, Foreground_Swatch},
    {&PP::Title_Colour, &PC::Title_Colour, Title_Row.button, Title_Row.swatch},
    {&PP::LabelX_Colour, &PC::LabelX_Colour, LabelX_Row.button, LabelX_Row.swatch},
    {&PP::LabelY_Colour, &PC::LabelY_Colour, LabelY_Row.button, LabelY_Row.swatch},
    {&PP::ScaleX_Colour, &PC::ScaleX_Colour, ScaleX_Row.button, ScaleX_Row.swatch},
    {&PP::ScaleY_Colour, &PC::ScaleY_Colour, ScaleY_Row.button, ScaleY_Row.swatch},
}};
// Profile PRF's four colours.
const std::array<Colour_Slot, 4> Prf_Colours{{
    {&PP::Ycalc_Colour, &PC::Ycalc_Colour, Ycalc_Row.button, Ycalc_Row.swatch},
    {&PP::Ydif_Colour, &PC::Ydif_Colour, Ydif_Row.button, Ydif_Row.swatch},
    {&PP::Refl_Colour, &PC::Refl_Colour, Refl_Button, Refl_Swatch},
    {&PP::Excl_Colour, &PC::Excl_Colour, Excl_Button, Excl_Swatch},
}};

// The other fields the working copy holds, beside the rows and the colour
// slots; copied in when the dialog fills, back at Apply.
template <class T>
struct Copied {
  // Both pointers share the type T, so one plain assignment carries the value in either direction.
  T Plotter_Preferences::* field;
  T Preferences_Dialog_Copy::* copy;
};
// A field that is edited in the copy but left out here would neither be loaded at opening nor
// stored by Apply. Marker choices and sizes of the two curves are absent because Apply takes them
// straight from their controls.
const std::array<Copied<int>, 19> Copied_Ints{{
    {&PP::Contour_Background, &PC::Contour_Background},
    {&PP::Contour_Foreground, &PC::Contour_Foreground},
    {&PP::Contour_Min_Z_Colour, &PC::Contour_Min_Z_Colour},
    {&PP::Contour_Max_Z_Colour, &PC::Contour_Max_Z_Colour},
    {&PP::Contour_Type, &PC::Contour_Type},
    {&PP::Contour_Granularity, &PC::Contour_Granularity},
    {&PP::Graph3D_Background, &PC::Graph3D_Background},
    {&PP::Surface_Background, &PC::Surface_Background},
    {&PP::Surface_Lattice, &PC::Surface_Lattice},
    {&PP::Surface_Min_Z_Colour, &PC::Surface_Min_Z_Colour},
    {&PP::Surface_Max_Z_Colour, &PC::Surface_Max_Z_Colour},
    {&PP::Surface_Type, &PC::Surface_Type},
    {&PP::QuickView_Background, &PC::QuickView_Background},
    {&PP::QuickView_Foreground, &PC::QuickView_Foreground},
    {&PP::Ycalc_Line_Style, &PC::Ycalc_Line_Style},
    {&PP::Ycalc_Pitch, &PC::Ycalc_Pitch},
    {&PP::Ydif_Line_Style, &PC::Ydif_Line_Style},
    {&PP::Ydif_Pitch, &PC::Ydif_Pitch},
    {&PP::Refl_Pitch, &PC::Refl_Pitch},
}};

// Into the working copy (to_copy) or back into the record.
void Copy_Fields(Plotter_Preferences& p, Preferences_Dialog_Copy& c, bool to_copy) {
  // Generic so that the same two lines serve integers, the colour array and the Live_Mode flag.
  // Both arguments are references, as either side may be the one written.
  const auto pass = [to_copy](auto& field, auto& copy) {
    if (to_copy) copy = field;
    else field = copy;
  };
  for (const auto& f : Copied_Ints) pass(p.*f.field, c.*f.copy);
  for (const Colour_Slot& slot : Graph2D_Colours) pass(p.*slot.field, c.*slot.copy);
  for (const Colour_Slot& slot : Prf_Colours) pass(p.*slot.field, c.*slot.copy);
  // The whole palette travels, including colours beyond the current granularity, so these survive
  // a spell at a coarser setting.
  pass(p.Contour_Colours, c.Contour_Colours);
  pass(p.Live_Mode, c.Live_Mode);
}

// The casts are needed: a braced initialiser does not accept an int variable for a floating-point
// member without one.
wk::Field Spin(int id, int page, int row, int column, int minimum, int maximum) {
  return {.id = id, .kind = wk::Field_Kind::Integer, .row = row, .column = column, .page = page,
          .minimum = static_cast<double>(minimum), .maximum = static_cast<double>(maximum),
          .step = 1};
}

// Three bands: the frame colours and titles in rows 0 and 1, the text rows with their heads in 2
// to 6, and the scales with theirs in 7 to 9. Text_Rows supplies the last two bands.
void Graph2D_Layout(std::vector<wk::Field>& f) {
  const int p = Page_Graphic_2D;
  f.push_back(Frame(Frames::Graph2D_Frame, "Frame Graph 2D", p, 0, 0, 1, 7));
  f.push_back(Label("Background", p, 0, 1));
  f.push_back(Button(Background_Button, "Color", p, 0, 2));
  f.push_back(Swatch(Background_Swatch, p, 0, 3));
  f.push_back(Label("Foreground", p, 0, 4));
  f.push_back(Button(Foreground_Button, "Color", p, 0, 5));
  f.push_back(Swatch(Foreground_Swatch, p, 0, 6));
  f.push_back(Frame(Frames::Graph2D_Titles, "Title graph 2D", p, 1, 0, 1, 7));
  f.push_back(Label("Single", p, 1, 1));
  f.push_back(Text(Title_Single, p, 1, 2, 2));
  f.push_back(Label("Multi", p, 1, 4));
  f.push_back(Text(Title_Multi, p, 1, 5, 2));
  const char* heads[] = {"Position", "Font", "Style", "Size"};
  const char* scale_heads[] = {"Format", "Font", "Style", "Size"};
  f.push_back(Frame(Frames::Graph2D_Texts, "Title and Axes Graph 2D", p, 2, 0, 5, 7));
  for (int c = 0; c < 4; ++c) f.push_back(Label(heads[c], p, 2, 3 + c));
  f.push_back(Frame(Frames::Graph2D_Scales, "Scales Graph 2D", p, 7, 0, 3, 7));
  for (int c = 0; c < 4; ++c) f.push_back(Label(scale_heads[c], p, 7, 3 + c));
  int row = 3;
  for (const Text_Row& r : Text_Rows) {
    // The rows start at 3, so title, Label X, Label Y and legend take 3 to 6. Row 7 already holds
    // the scales' heads, and Scale X moves on to 8 and Scale Y to 9.
    if (row == 7) ++row;  // below the scales' heads
    const Text_Row_Controls& c = r.controls;
    f.push_back(Label(r.label, p, row, 0));
    // A row without a colour leaves its button id at 0 and gets neither button nor swatch.
    if (c.button != 0) {
      f.push_back(Button(c.button, "Color", p, row, 1));
      f.push_back(Swatch(c.swatch, p, row, 2));
    }
    // The scales have no list of positions; they get an empty, disabled list so that their columns
    // still line up under the heads.
    wk::Field position = Combo(c.position, p, row, 3, r.positions ? *r.positions : std::vector<std::string>{});
    position.enabled = r.positions != nullptr;
    f.push_back(position);
    f.push_back(Combo(c.font, p, row, 4, Fonts));
    f.push_back(Combo(c.style, p, row, 5, Text_Styles));
    f.push_back(Spin(c.size, p, row, 6, r.size_min, r.size_max));
    ++row;
  }
}

void Prf_Layout(std::vector<wk::Field>& f) {
  const int p = Page_Profile_Prf;
  f.push_back(Frame(Frames::Prf_Yobs, "Yobs", p, 1, 0, 1, 7));
  f.push_back(Label("Profile # :", p, 1, 0));
  // This label and the file name below start out blank and carry ids, because
  // PutFieldSubD_Pref_PRF writes the active profile into them.
  f.push_back(Label("", p, 1, 1, Prf_Profile_Number));
  f.push_back(Label("Filename :", p, 1, 2));
  wk::Field name = Label("", p, 1, 3, Prf_File_Name);
  name.column_span = 4;
  f.push_back(name);
  f.push_back(Frame(Frames::Prf_Curves, " Ycalc / Ydif preferences .", p, 2, 0, 3, 7));
  const char* heads[] = {"Line style", "Pitch", "Marker style", "Marker size"};
  for (int c = 0; c < 4; ++c) f.push_back(Label(heads[c], p, 2, 3 + c));
  const Curve_Row_Controls* rows[] = {&Ycalc_Row, &Ydif_Row};
  const char* names[] = {"Ycalc", "Ydif"};
  for (int k = 0; k < 2; ++k) {
    const Curve_Row_Controls& c = *rows[k];
    f.push_back(Label(names[k], p, 3 + k, 0));
    f.push_back(Button(c.button, "Color", p, 3 + k, 1));
    f.push_back(Swatch(c.swatch, p, 3 + k, 2));
    // Curve_Styles has no "-None-", so a curve's choice is its stored style plus 1, where a
    // profile row adds 2.
    f.push_back(Combo(c.line_style, p, 3 + k, 3, Curve_Styles));
    f.push_back(Combo(c.pitch, p, 3 + k, 4, Pitches));
    f.push_back(Combo(c.marker, p, 3 + k, 5, Markers));
    f.push_back(Spin(c.marker_size, p, 3 + k, 6, 1, 30));
  }
  f.push_back(Frame(Frames::Prf_Reflections, " Reflexions preferences .", p, 5, 0, 2, 7));
  f.push_back(Label("Pitch", p, 5, 4));
  f.push_back(Label("Reflexions", p, 6, 0));
  f.push_back(Button(Refl_Button, "Color", p, 6, 1));
  f.push_back(Swatch(Refl_Swatch, p, 6, 2));
  f.push_back(Combo(Refl_Pitch, p, 6, 4, Pitches));
  wk::Field live = Check(Live_Mode, "Enable Live mode  Reflexions", p, 6, 5);
  live.column_span = 2;
  f.push_back(live);
  f.push_back(Frame(Frames::Prf_Excluded, "Exclude regions preferences", p, 8, 0, 1, 7));
  f.push_back(Check(Show_Excl, "Show exclude regions", p, 8, 0));
  f.push_back(Button(Excl_Button, "Color", p, 8, 1));
  f.push_back(Swatch(Excl_Swatch, p, 8, 2));
  f.push_back(Check(Excl_Match_Foreground, "Match color with foreground", p, 8, 3));
  wk::Field sides = Check(Ignore_Excl_At_Sides, "Ignore exclude region at sides", p, 8, 5);
  sides.column_span = 2;
  f.push_back(sides);
  f.push_back(Frame(Frames::Prf_Axis_Y, "Axe Y", p, 9, 0, 1, 7));
  f.push_back(Check(Hide_Negative, "Hide negative values", p, 9, 1));
}

// Collects the fields of all pages in one flat list, each field carrying its page number, and
// loads the dialog from it. No values are set here; PutField_Preferences does that once the dialog
// exists.
void Load_Preferences_Dialog() {
  std::vector<wk::Field> f;
  Environment_Layout(f);
  Profiles_Layout(f);
  Contour_Layout(f);
  Graph3D_Layout(f);
  Graph2D_Layout(f);
  Prf_Layout(f);
  f.push_back(Frame(Frames::QuickView_Colours, "Windowd QuickView PRF", Page_QuickView, 1, 0, 2, 3));
  const char* quick_view[] = {"Background", "Foreground"};
  for (int k = 0; k < 2; ++k) {
    f.push_back(Label(quick_view[k], Page_QuickView, 1 + k, 0));
    f.push_back(Swatch(QuickView_Swatch_1 + k, Page_QuickView, 1 + k, 1));
    f.push_back(Button(QuickView_Button_1 + k, "Change", Page_QuickView, 1 + k, 2));
  }
  // Page 0 stands for the frame itself: these five buttons are not part of any of the eight pages.
  f.push_back(Button(Apply, "Apply", 0, 1, 0));
  f.push_back(Button(Exit, "Exit", 0, 1, 1));
  f.push_back(Button(Save_Global, "Save global preferences", 0, 1, 2));
  f.push_back(Button(Save_Local, "Save local pref.", 0, 1, 3));
  f.push_back(Button(Load_Local, "Load local pref.", 0, 1, 4));
  // Has to come after the last field is added and before the list is moved into the dialog below.
  Number_Captions(f);
  // A caption carries no number of its own, so the Page_ constants must agree with the order of
  // the captions here.
  wk::Load_Dialog({.id = D,
                   .title = "Preferences",
                   .pages = {"Environment", "Graphic 2D", "Graphic 3D", "Graphic 3D Surf",
                             "Profiles Data", "Profile PRF", "QuickView PRF", "Graph 2D contour"},
                   .fields = std::move(f),
                   .default_button = Apply});
}

// ---- painting ----

void Paint(int field, int colour) { wk::Set_Field_Colour(D, field, wk::Colour_Of_Number(colour)); }

// Paints from the working copy rather than the record, so that a colour just chosen shows before
// it is applied.
void Paint_Pref_Profiles_Colours() {
  for (std::size_t k = 0; k < 12; ++k) {
    Paint(Profile_Rows[k].line_swatch, Copy().Rows[k].Line_Colour);
    Paint(Profile_Rows[k].marker_swatch, Copy().Rows[k].Marker_Colour);
  }
}

void Paint_Pref_Contour_Colours() {
  const Preferences_Dialog_Copy& c = Copy();
  const int four[] = {c.Contour_Background, c.Contour_Foreground, c.Contour_Min_Z_Colour,
                      c.Contour_Max_Z_Colour};
  for (int k = 0; k < 4; ++k) Paint(Contour_Swatch_1 + k, four[k]);
  // With a granularity of 8, swatches 1 to 8 show their colours and 9 to 20 turn grey. The hidden
  // colours remain in the copy and come back when the granularity is raised.
  for (int k = 0; k < 20; ++k) {
    if (k < c.Contour_Granularity) Paint(Custom_Swatch_1 + k, c.Contour_Colours[static_cast<std::size_t>(k)]);
    else wk::Set_Field_Colour(D, Custom_Swatch_1 + k, Light_Grey);
  }
}

void Paint_Pref_Graph3D_Colours() { Paint(Graph3D_Swatch, Copy().Graph3D_Background); }

void Paint_Pref_Graph3DSurf_Colours() {
  const Preferences_Dialog_Copy& c = Copy();
  const int four[] = {c.Surface_Background, c.Surface_Lattice, c.Surface_Min_Z_Colour,
                      c.Surface_Max_Z_Colour};
  for (int k = 0; k < 4; ++k) Paint(Surface_Swatch_1 + k, four[k]);
}

void Paint_Pref_QuickView_Colours() {
  Paint(QuickView_Swatch_1, Copy().QuickView_Background);
  Paint(QuickView_Swatch_1 + 1, Copy().QuickView_Foreground);
}

template <std::size_t N>
void Paint_Slots(const std::array<Colour_Slot, N>& slots) {
  for (const Colour_Slot& c : slots) Paint(c.swatch, Copy().*c.copy);
}
// These two take no arguments because Slot_Button receives its repaint as a plain function
// pointer.
void Paint_Pref_Graph2D_Colours() { Paint_Slots(Graph2D_Colours); }
void Paint_Pref_PRF_Colours() { Paint_Slots(Prf_Colours); }

// Every swatch of every page, in the order of an expose.
void Paint_All() {
  // Runs at the end of filling and again on each expose. It only reads the working copy, so
  // repeating it does no harm.
  Paint_Pref_Profiles_Colours();
  Paint_Pref_PRF_Colours();
  Paint_Pref_Contour_Colours();
  Paint_Pref_Graph2D_Colours();
  Paint_Pref_Graph3D_Colours();
  Paint_Pref_Graph3DSurf_Colours();
  Paint_Pref_QuickView_Colours();
}

// ---- filling ----

void PutFieldSubD_Pref_Env() {
  // This page bypasses the working copy: it is filled from the record, and its check boxes and
  // file choosers write to the record at once. Only typed text waits for Apply.
  const Plotter_Preferences& p = Preferences();
  for (const Environment_Row& e : Environment_Rows) wk::Set_Field_Text(D, e.control, p.*e.field);
  wk::Set_Field_Checked(D, Always_Save_Context, p.Always_Save_Context);
  wk::Set_Field_Checked(D, Use_Internal_Editor, p.Use_Internal_Editor);
  // The external editor can be named only while the internal one is off; Preferences_Field_Changed
  // keeps the same rule when the box changes.
  wk::Enable_Field(D, Text_Editor, !p.Use_Internal_Editor);
  wk::Enable_Field(D, Select_Editor, !p.Use_Internal_Editor);
}

// Fills the three lists of row k and sets their choices. `styles` and `markers` say how many
// entries to offer; the choices are clamped to those counts, so a stored value outside the list
// still selects an entry.
void Show_Row_Lists(std::size_t k, std::size_t styles, std::size_t markers, int marker_type) {
  const Profile_Row_Controls& r = Profile_Rows[k];
  Profile_Style& s = Copy().Rows[k];
  wk::Set_Field_Items(D, r.line_style, First(Line_Styles, styles));
  // A stored style of -1 becomes choice 1, "-None-", and 0 becomes choice 2, "Solid".
  wk::Set_Field_Choice(D, r.line_style, std::clamp(s.Line_Style + 2, 1, static_cast<int>(styles)));
  wk::Set_Field_Items(D, r.pitch, Pitches);
  wk::Set_Field_Choice(D, r.pitch, std::clamp(s.Line_Pitch, 1, 5));
  // A profile without a line has no use for a pitch.
  wk::Enable_Field(D, r.pitch, s.Line_Style != -1);
  wk::Set_Field_Items(D, r.marker_type, First(Markers, markers));
  wk::Set_Field_Choice(D, r.marker_type, std::clamp(marker_type, 1, static_cast<int>(markers)));
}

// Puts the three "All" lists back on their headings. Choice 1 means nothing has been asked for,
// and Profiles_Field_Changed ignores it.
void Reset_All_Lists() {
  wk::Set_Field_Items(D, All_Line_Style, Headed("------", Line_Styles));
  wk::Set_Field_Choice(D, All_Line_Style, 1);
  wk::Set_Field_Items(D, All_Pitch, Headed("---", Pitches));
  wk::Set_Field_Choice(D, All_Pitch, 1);
  wk::Set_Field_Items(D, All_Marker_Type, Headed("--------", Markers));
  wk::Set_Field_Choice(D, All_Marker_Type, 1);
}

// Expects the rows of the working copy to be loaded already. Marker type and size are shown from
// the record.
void PutFieldSubD_Pref_Profiles() {
  const Plotter_Preferences& p = Preferences();
  for (std::size_t k = 0; k < 12; ++k) {
    Profile_Style& s = Copy().Rows[k];
    const Profile_Row_Controls& r = Profile_Rows[k];
    // Each row offers five line styles and six markers, except the seventh (k = 6), which offers
    // all eight markers.
    Show_Row_Lists(k, 5, k == 6 ? 8 : 6, p.Profile_Styles[k].Marker_Type);
    wk::Set_Field_Checked(D, r.match, s.Match_Colour);
    wk::Enable_Field(D, r.marker_button, !s.Match_Colour);
    // The stored marker colour may differ from the line's. It is brought into step in the copy
    // here, before Paint_All shows the swatches.
    if (s.Match_Colour) s.Marker_Colour = s.Line_Colour;
    wk::Set_Field_Integer(D, r.marker_size, p.Profile_Styles[k].Marker_Size);
  }
  Reset_All_Lists();
}

void PutFieldSubD_Pref_Graph2D() {
  const Plotter_Preferences& p = Preferences();
  wk::Set_Field_Text(D, Title_Single, p.Title_Single);
  wk::Set_Field_Text(D, Title_Multi, p.Title_Multi);
  // Keeps a stored number inside its list: with the four entries of Positions_X, 0 becomes 1 and 9
  // becomes 4.
  const auto choose = [](int field, int option, const std::vector<std::string>& items) {
    wk::Set_Field_Choice(D, field, std::clamp(option, 1, static_cast<int>(items.size())));
  };
  for (const Text_Row& r : Text_Rows) {
    const Text_Row_Controls& c = r.controls;
    // The scales have a null position pointer, so this test must come before it is used.
    if (r.positions) choose(c.position, p.*r.position, *r.positions);
    else wk::Enable_Field(D, c.position, false);
    choose(c.font, p.*r.font, Fonts);
    choose(c.style, p.*r.style, Text_Styles);
    wk::Set_Field_Integer(D, c.size, p.*r.size);
  }
}

// Reads the check box itself, not a stored flag, so the box has to be set first;
// PutFieldSubD_Pref_PRF therefore calls this last.
void Enable_Excl_Button() {
  wk::Enable_Field(D, Excl_Button, !wk::Field_Checked(D, Excl_Match_Foreground));
}

void PutFieldSubD_Pref_PRF() {
  const Plotter_Preferences& p = Preferences();
  const Preferences_Dialog_Copy& c = Copy();
  const Profile_List& l = List();
  const int k = l.ProfilePRFactive;
  // The index of the active profile counts from 1. When it falls outside the list a fault line
  // goes to stderr and the page is filled as if no file were loaded, so Companions is never read
  // with it.
  bool shown = l.Prf_In_Memory;
  if (shown && (k < 1 || k > l.nperfiles)) {
    // The open command and the rebuild keep the index in range.
    std::fprintf(stderr, "Fault: /drvlo_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive%s\n",
                 k < 1 ? "=0" : ">nperfiles");
    shown = false;
  }
  const Curve_Row_Controls* curves[] = {&Ycalc_Row, &Ydif_Row};
  if (shown) {
    const Profile_Companion& companion = l.Companions[k];
    wk::Set_Field_Text(D, Prf_File_Name, companion.File_Name);
    // The number is the place within a group of twelve, matching the twelve rows of Profiles Data:
    // profile 12 shows 12, and profile 13 shows 1.
    wk::Set_Field_Text(D, Prf_Profile_Number, Format_IO::Write("(i5,5x)", (k - 1) % 12 + 1));
    // Files of this kind have line style and pitch switched off for both curves. Trailing blanks
    // are trimmed because the comparison is exact.
    const bool mono = ORBX_Kit::Trim_Right(companion.File_Kind) == "MONO";
    for (const Curve_Row_Controls* r : curves) {
      wk::Enable_Field(D, r->line_style, !mono);
      wk::Enable_Field(D, r->pitch, !mono);
    }
  } else {
    wk::Set_Field_Text(D, Prf_File_Name, "--- No file PRF loaded --");
    wk::Set_Field_Text(D, Prf_Profile_Number, "---");
    // The lists must be enabled again explicitly: loading a local file refills a dialog that is
    // already open, where a former filling may have switched them off.
    for (const Curve_Row_Controls* r : curves) {
      wk::Enable_Field(D, r->line_style, true);
      wk::Enable_Field(D, r->pitch, true);
    }
  }
  // Line styles and pitches come from the working copy, where changes are tracked; the markers and
  // their sizes come from the record, since the copy does not hold them.
  wk::Set_Field_Choice(D, Ycalc_Row.line_style, std::clamp(c.Ycalc_Line_Style + 1, 1, 4));
  wk::Set_Field_Choice(D, Ycalc_Row.pitch, std::clamp(c.Ycalc_Pitch, 1, 5));
  wk::Set_Field_Choice(D, Ycalc_Row.marker, std::clamp(p.Ycalc_Marker, 1, 8));
  wk::Set_Field_Integer(D, Ycalc_Row.marker_size, p.Ycalc_Marker_Size);
  wk::Set_Field_Choice(D, Ydif_Row.line_style, std::clamp(c.Ydif_Line_Style + 1, 1, 4));
  wk::Set_Field_Choice(D, Ydif_Row.pitch, std::clamp(c.Ydif_Pitch, 1, 5));
  wk::Set_Field_Choice(D, Ydif_Row.marker, std::clamp(p.Ydif_Marker, 1, 8));
  wk::Set_Field_Integer(D, Ydif_Row.marker_size, p.Ydif_Marker_Size);
  wk::Set_Field_Choice(D, Refl_Pitch, std::clamp(c.Refl_Pitch, 1, 5));
  wk::Set_Field_Checked(D, Live_Mode, c.Live_Mode);
  wk::Set_Field_Checked(D, Show_Excl, p.Show_Excl);
  wk::Set_Field_Checked(D, Excl_Match_Foreground, p.Excl_Match_Foreground);
  wk::Set_Field_Checked(D, Ignore_Excl_At_Sides, p.Ignore_Excl_At_Sides);
  wk::Set_Field_Checked(D, Hide_Negative, p.Hide_Negative);
  Enable_Excl_Button();
}

// Follows the granularity of the working copy: at 12, buttons 1 to 12 are live and 13 to 20 are
// not. The first four stay live at any setting.
void Enable_Custom_Buttons() {
  for (int k = 0; k < 20; ++k)
    wk::Enable_Field(D, Custom_Button_1 + k, k < 4 || k < Copy().Contour_Granularity);
}

void PutFieldSubD_Pref_Contour() {
  Plotter_Preferences& p = Preferences();
  Preferences_Dialog_Copy& c = Copy();
  wk::Set_Field_Text(D, Contour_Title, p.Contour_Title);
  wk::Set_Field_Choice(D, Contour_Type, std::clamp(c.Contour_Type, 1, 5));
  p.Contour_Levels = std::clamp(p.Contour_Levels, 3, 50);  // kept even when the user exits
  wk::Set_Field_Integer(D, Contour_Levels, p.Contour_Levels);
  // Clamps first, then rounds down to a multiple of 4, so that the division below gives a valid
  // choice: 18 becomes 16 and choice 4, 3 becomes 4 and choice 1, and 25 becomes 20 and choice 5.
  c.Contour_Granularity = std::clamp(c.Contour_Granularity, 4, 20) / 4 * 4;
  wk::Set_Field_Choice(D, Contour_Granularity, c.Contour_Granularity / 4);
  // Reads the granularity just rounded, so it has to follow that step.
  Enable_Custom_Buttons();
}

// Fills the working copy and then every page. It runs at opening and after a local file is loaded,
// and in both cases overwrites any edits still pending.
void PutField_Preferences() {
  const Plotter_Preferences& p = Preferences();
  Preferences_Dialog_Copy& c = Copy();
  // The copy comes first: the page functions and Paint_All below read it, and would otherwise show
  // what an earlier opening left behind.
  c.Rows = p.Profile_Styles;
  Copy_Fields(Preferences(), c, true);
  PutFieldSubD_Pref_Env();
  PutFieldSubD_Pref_Profiles();
  PutFieldSubD_Pref_PRF();
  PutFieldSubD_Pref_Contour();
  PutFieldSubD_Pref_Graph2D();
  wk::Set_Field_Text(D, Graph3D_Title, p.Graph3D_Title);
  wk::Set_Field_Text(D, Surface_Title, p.Surface_Title);
  wk::Set_Field_Choice(D, Surface_Type, std::clamp(c.Surface_Type, 1, 4));
  // Last, because filling can still change colours and granularity in the copy.
  Paint_All();
}

// ---- Apply ----

void Apply_Preferences() {
  // Gathers the new settings from two places: what the change handlers tracked is in the working
  // copy, and the rest is read from the controls now. The plots are redrawn only after the whole
  // record is written.
  Plotter_Preferences& p = Preferences();
  const Preferences_Dialog_Copy& c = Copy();
  for (std::size_t k = 0; k < 12; ++k) {
    // Colours, style, pitch and match come from the copy; marker type and size are then taken from
    // the controls, which have the last word.
    Profile_Style s = c.Rows[k];
    s.Marker_Type = wk::Field_Choice(D, Profile_Rows[k].marker_type);
    s.Marker_Size = static_cast<int>(wk::Field_Integer(D, Profile_Rows[k].marker_size));
    p.Profile_Styles[k] = s;
  }
  // Graphic 2D.
  p.Title_Multi = wk::Field_Text(D, Title_Multi).substr(0, 50);
  // Titles are cut to a fixed length on their way into the record: 50 characters here and for the
  // 3D views, 120 for the contour title.
  p.Title_Single = wk::Field_Text(D, Title_Single).substr(0, 50);
  for (const Text_Row& r : Text_Rows) {
    const Text_Row_Controls& t = r.controls;
    // A scale has no position to store, and its pointer is null.
    if (r.positions) p.*r.position = wk::Field_Choice(D, t.position);
    p.*r.font = wk::Field_Choice(D, t.font);
    p.*r.style = wk::Field_Choice(D, t.style);
    p.*r.size = static_cast<int>(wk::Field_Integer(D, t.size));
  }
  // Profile PRF, then the QuickView PRF colours.
  p.Ycalc_Marker = wk::Field_Choice(D, Ycalc_Row.marker);
  p.Ydif_Marker = wk::Field_Choice(D, Ydif_Row.marker);
  p.Ycalc_Marker_Size = static_cast<int>(wk::Field_Integer(D, Ycalc_Row.marker_size));
  p.Ydif_Marker_Size = static_cast<int>(wk::Field_Integer(D, Ydif_Row.marker_size));
  // Writes back the fields that filling had copied in, the excluded regions' colour among them, so
  // a colour taken from the foreground arrives here too.
  Copy_Fields(p, Copy(), false);
  p.Show_Excl = wk::Field_Checked(D, Show_Excl);
  p.Excl_Match_Foreground = wk::Field_Checked(D, Excl_Match_Foreground);
  p.Ignore_Excl_At_Sides = wk::Field_Checked(D, Ignore_Excl_At_Sides);
  p.Hide_Negative = wk::Field_Checked(D, Hide_Negative);
  p.Graph3D_Title = wk::Field_Text(D, Graph3D_Title).substr(0, 50);
  p.Contour_Title = wk::Field_Text(D, Contour_Title).substr(0, 120);
  p.Contour_Levels = static_cast<int>(wk::Field_Integer(D, Contour_Levels));
  p.Surface_Title = wk::Field_Text(D, Surface_Title).substr(0, 50);
  for (const Environment_Row& e : Environment_Rows)
    p.*e.field = wk::Field_Text(D, e.control).substr(0, e.width);
  // An open QuickView window is plotted again within its present limits, so applying new colours
  // does not lose the user's zoom.
  const QuickView_State& q = QuickView();
  if (q.qv_open)
    QuickView_Plot_Entry(q.qv_view_limits[0], q.qv_view_limits[1], q.qv_view_limits[2],
                         q.qv_view_limits[3]);
  // The main plot is redrawn in every mode except this one.
  if (Root().Plot_Mode != "graph_2dcontour") Plot_Redraw();
}

// ---- buttons and field changes ----

// The colour chooser on `colour`; true when the user confirmed.
bool Choose(int& colour) {
  // `colour` is the starting point of the chooser and is written only after a confirmation.
  // Callers can therefore pass a field of the working copy directly, and a cancel leaves it as it
  // was.
  const std::optional<wk::Colour> chosen = wk::Choose_Colour(wk::Colour_Of_Number(colour));
  if (!chosen) return false;
  colour = wk::Colour_Number(*chosen);
  return true;
}

// `place` is "global" or "local". Saving does not apply first, so edits still waiting in the
// dialog are not moved into the record beforehand.
void Save_File(std::string_view place) {
  bool error = false;
  std::string message;
  Write_Preferences_File(error, message, place);
  if (error) Show_Error_Box("Trouble saving preferences! Check file!");
}

// Looks for the settings file in the current directory. When it is missing the user is told and
// nothing changes; when it cannot be read the defaults are set instead. In the last two outcomes,
// read or defaulted, dialog and plot are brought up to date without waiting for Apply.
void Load_Local_File() {
  std::error_code ec;
  const std::string name = std::filesystem::current_path(ec).string() +
                           Program_Identity().Path_Separator + Program_Identity().Settings_File_Name;
  if (!std::filesystem::exists(name, ec)) {
    wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::None,
                    "ERROR: Local preferences file not found", "Loading preferences file");
    return;
  }
  bool error = false;
  std::string message;
  Read_Preferences_File(name, error, message);
  if (error) {
    wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::None,
                    "ERROR: Reading local preferences file.\r" +
                        std::string(ORBX_Kit::Trim_Right(message)) +
                        "The preferences default will be restore",
                    "Loading preferences file");
    Set_Default_Preferences();
  }
  // Replaces the working copy as well, so changes made in the dialog before the load are gone.
  PutField_Preferences();
  Plot_Redraw();
}

void Select_Program(const Environment_Row& e) {
  // A reference into the record: the chosen path takes effect at once and stays even if the user
  // leaves without Apply.
  std::string& field = Preferences().*e.field;
  const std::string start = std::string(ORBX_Kit::Trim_Right(field)).substr(0, 180);
  const std::optional<std::string> chosen =
      e.directory ? wk::Select_File(wk::File_Mode::Directory, "", e.title, start)
                  : wk::Select_File(wk::File_Mode::Open, e.filter, e.title, start);
  if (!chosen) return;
  // Cut to the row's width, and the field below shows the cut text, so what the user sees is what
  // is stored.
  field = chosen->substr(0, e.width);
  wk::Set_Field_Text(D, e.control, field);
}

// Returns true when the button belongs to this page, whether or not a colour was confirmed, so
// that the caller stops looking for another owner.
bool Profiles_Button(int b) {
  Preferences_Dialog_Copy& c = Copy();
  for (std::size_t k = 0; k < 12; ++k) {
    Profile_Style& s = c.Rows[k];
    if (b == Profile_Rows[k].line_button) {
      // With match on, the marker takes the new line colour at once; otherwise the swatches would
      // disagree until the next filling.
      if (Choose(s.Line_Colour) && s.Match_Colour) s.Marker_Colour = s.Line_Colour;
    } else if (b == Profile_Rows[k].marker_button) {
      Choose(s.Marker_Colour);
    } else {
      // Skips the repaint and return below, which are meant only for the row whose button was
      // pressed.
      continue;
    }
    Paint_Pref_Profiles_Colours();
    return true;
  }
  if (b == All_Line_Colour) {
    // The chooser starts from the first profile's colour but works on a local value, so a cancel
    // leaves all twelve rows alone.
    int colour = c.Rows[0].Line_Colour;
    if (Choose(colour))
      for (Profile_Style& s : c.Rows) {
        s.Line_Colour = colour;
        if (s.Match_Colour) s.Marker_Colour = colour;
      }
  } else if (b == All_Marker_Colour) {
    // The chosen colour goes only to rows without match; a matched row keeps its marker on its
    // line colour.
    int colour = c.Rows[0].Marker_Colour;
    if (Choose(colour))
      for (Profile_Style& s : c.Rows) s.Marker_Colour = s.Match_Colour ? s.Line_Colour : colour;
  } else {
    return false;
  }
  Paint_Pref_Profiles_Colours();
  return true;
}

// The excluded regions take the frame's foreground while the box says so.
void Excl_Follows_Foreground() {
  // Changes the working copy only, so the record follows at Apply. With the box off the excluded
  // regions keep whatever colour they have.
  if (!wk::Field_Checked(D, Excl_Match_Foreground)) return;
  Copy().Excl_Colour = Copy().Graph2D_Foreground;
  Paint_Pref_PRF_Colours();
}

// Finds the slot that owns button b, runs the chooser on its colour in the working copy, and
// repaints only after a confirmation. True means the button was found, not that a colour changed.
template <std::size_t N>
bool Slot_Button(int b, const std::array<Colour_Slot, N>& slots, void (*paint)()) {
  for (const Colour_Slot& slot : slots) {
    if (b != slot.button) continue;
    if (Choose(Copy().*slot.copy)) paint();
    return true;
  }
  return false;
}

// Tries the two slot tables first, then the views, whose buttons are known by ranges of
// consecutive ids. False means the button is none of these.
bool Colour_Button(int b) {
  Preferences_Dialog_Copy& c = Copy();
  if (Slot_Button(b, Graph2D_Colours, Paint_Pref_Graph2D_Colours)) {
    if (b == Foreground_Button) Excl_Follows_Foreground();  // confirmed or not
    return true;
  }
  if (Slot_Button(b, Prf_Colours, Paint_Pref_PRF_Colours)) return true;
  // The order of this array and the next has to match the ids given out by View_Layout, because
  // the distance from the first button is the index: the third button gives 2, the minimum Z
  // colour.
  int* contour[] = {&c.Contour_Background, &c.Contour_Foreground, &c.Contour_Min_Z_Colour,
                    &c.Contour_Max_Z_Colour};
  int* surface[] = {&c.Surface_Background, &c.Surface_Lattice, &c.Surface_Min_Z_Colour,
                    &c.Surface_Max_Z_Colour};
  if (b >= Contour_Button_1 && b < Contour_Button_1 + 4) {
    if (Choose(*contour[b - Contour_Button_1])) Paint_Pref_Contour_Colours();
  } else if (b >= Custom_Button_1 && b < Custom_Button_1 + 20) {
    if (Choose(c.Contour_Colours[static_cast<std::size_t>(b - Custom_Button_1)]))
      Paint_Pref_Contour_Colours();
  } else if (b == Graph3D_Button) {
    if (Choose(c.Graph3D_Background)) Paint_Pref_Graph3D_Colours();
  } else if (b >= Surface_Button_1 && b < Surface_Button_1 + 4) {
    if (Choose(*surface[b - Surface_Button_1])) Paint_Pref_Graph3DSurf_Colours();
  } else if (b == QuickView_Button_1 || b == QuickView_Button_1 + 1) {
    if (Choose(b == QuickView_Button_1 ? c.QuickView_Background : c.QuickView_Foreground))
      Paint_Pref_QuickView_Colours();
  } else if (b == Palette_A) {
    // Overwrites the custom colours in use, without asking; as they are in the working copy, the
    // record is untouched until Apply.
    Palette_A_Custom_Fill(c.Contour_Granularity, c.Contour_Colours);
    Paint_Pref_Contour_Colours();
  } else {
    return false;
  }
  return true;
}

// Exit is handled in the message loop and does not come here. The frame's buttons are tested
// first, then the file choosers, then the colours; a button nobody claims has no effect.
void Preferences_Push_Button(int b) {
  switch (b) {
    case Apply: Apply_Preferences(); return;
    case Save_Global: Save_File("global"); return;
    case Save_Local: Save_File("local"); return;
    case Load_Local: Load_Local_File(); return;
    default: break;
  }
  // Rows without a chooser hold button 0, which must never count as a match.
  for (const Environment_Row& e : Environment_Rows)
    if (e.button != 0 && b == e.button) return Select_Program(e);
  if (!Profiles_Button(b)) Colour_Button(b);
}

// Handles the twelve rows first, then the three "All" lists. Marker type and size of a single row
// have no branch, because Apply reads them from their controls.
void Profiles_Field_Changed(int f) {
  Preferences_Dialog_Copy& c = Copy();
  for (std::size_t k = 0; k < 12; ++k) {
    const Profile_Row_Controls& r = Profile_Rows[k];
    Profile_Style& s = c.Rows[k];
    if (f == r.line_style) {
      // The reverse of the shift made at filling: choice 1, "-None-", is stored as -1 and choice
      // 2, "Solid", as 0.
      s.Line_Style = wk::Field_Choice(D, f) - 2;
      wk::Enable_Field(D, r.pitch, s.Line_Style != -1);
    } else if (f == r.pitch) {
      s.Line_Pitch = wk::Field_Choice(D, f);
    } else if (f == r.match) {
      s.Match_Colour = wk::Field_Checked(D, f);
      wk::Enable_Field(D, r.marker_button, !s.Match_Colour);
      // Switching match on overwrites the marker's own colour in the copy; switching it off again
      // does not bring that colour back.
      if (s.Match_Colour) s.Marker_Colour = s.Line_Colour;
      Paint_Pref_Profiles_Colours();
    }
  }
  const int option = wk::Field_Choice(D, f);
  // Choice 1 is the heading, to which the lists are set back after use; without this test it would
  // be taken for an entry.
  if (option <= 1) return;
  if (f == All_Line_Style) {
    for (std::size_t k = 0; k < 12; ++k) {
      // The heading adds one more to the shift: choice 2, "-None-", gives -1 and choice 3,
      // "Solid", gives 0. The row's own list has no heading, so the same entry is option - 1
      // there.
      c.Rows[k].Line_Style = option - 3;
      const Profile_Row_Controls& r = Profile_Rows[k];
      // The rows were filled with five styles but the "All" list offers six, so each row gets the
      // full list before its choice is set; otherwise "DotDotDash", choice 6, would have no entry.
      wk::Set_Field_Items(D, r.line_style, Line_Styles);
      wk::Set_Field_Choice(D, r.line_style, option - 1);
      // Option 2 is "-None-", which leaves the pitch without a use, both in the rows and in the
      // "All" line.
      wk::Enable_Field(D, r.pitch, option != 2);
    }
    wk::Enable_Field(D, All_Pitch, option != 2);
    // Back to the heading, so that the same entry can be picked again later.
    wk::Set_Field_Choice(D, All_Line_Style, 1);
  } else if (f == All_Pitch) {
    for (std::size_t k = 0; k < 12; ++k) {
      c.Rows[k].Line_Pitch = option - 1;
      wk::Set_Field_Items(D, Profile_Rows[k].pitch, Pitches);
      wk::Set_Field_Choice(D, Profile_Rows[k].pitch, option - 1);
    }
    wk::Set_Field_Choice(D, All_Pitch, 1);
  } else if (f == All_Marker_Type) {
    for (std::size_t k = 0; k < 12; ++k) {
      c.Rows[k].Marker_Type = option - 1;
      // Most rows hold six markers; the full list makes room for choices 7 and 8.
      wk::Set_Field_Items(D, Profile_Rows[k].marker_type, Markers);
      wk::Set_Field_Choice(D, Profile_Rows[k].marker_type, option - 1);
    }
    wk::Set_Field_Choice(D, All_Marker_Type, 1);
  }
}

// Only fields with a consequence inside the dialog, or held by the working copy, are treated here.
// The first two go straight to the record, the others to the copy. Titles, fonts, sizes and the
// like are read at Apply.
void Preferences_Field_Changed(int f) {
  Preferences_Dialog_Copy& c = Copy();
  Plotter_Preferences& p = Preferences();
  if (f == Always_Save_Context) {
    p.Always_Save_Context = wk::Field_Checked(D, f);
  } else if (f == Use_Internal_Editor) {
    p.Use_Internal_Editor = wk::Field_Checked(D, f);
    wk::Enable_Field(D, Text_Editor, !p.Use_Internal_Editor);
    wk::Enable_Field(D, Select_Editor, !p.Use_Internal_Editor);
  } else if (f == Contour_Type) {
    c.Contour_Type = wk::Field_Choice(D, f);
  } else if (f == Contour_Granularity) {
    // Choice 3 gives 12. The lower bound of 1 keeps the granularity at 4 or more should the list
    // report no choice.
    c.Contour_Granularity = 4 * std::max(1, wk::Field_Choice(D, f));
    Enable_Custom_Buttons();
    Paint_Pref_Contour_Colours();
  } else if (f == Surface_Type) {
    c.Surface_Type = wk::Field_Choice(D, f);
    Paint_Pref_Graph3DSurf_Colours();
  } else if (f == Ycalc_Row.line_style) {
    // Curves count their styles from 0 and have no "-None-", so the shift is 1 here, not 2.
    c.Ycalc_Line_Style = wk::Field_Choice(D, f) - 1;
  } else if (f == Ycalc_Row.pitch) {
    c.Ycalc_Pitch = wk::Field_Choice(D, f);
  } else if (f == Ydif_Row.line_style) {
    c.Ydif_Line_Style = wk::Field_Choice(D, f) - 1;
  } else if (f == Ydif_Row.pitch) {
    c.Ydif_Pitch = wk::Field_Choice(D, f);
  } else if (f == Refl_Pitch) {
    c.Refl_Pitch = wk::Field_Choice(D, f);
  } else if (f == Live_Mode) {
    c.Live_Mode = wk::Field_Checked(D, f);
  } else if (f == Excl_Match_Foreground) {
    Enable_Excl_Button();
    // Ticking the box takes the foreground colour at once; clearing it only frees the button and
    // leaves the colour as it stands.
    Excl_Follows_Foreground();
  } else {
    Profiles_Field_Changed(f);
  }
}

// Opens the dialog on the page that suits the current plot. A mode not named here leaves the page
// alone.
void Select_First_Page() {
  const std::string& mode = Root().Plot_Mode;
  if (mode == "none") wk::Set_Dialog_Page(D, Page_Environment);
  else if (mode == "single" || mode == "multi")
    wk::Set_Dialog_Page(D, List().Prf_In_Memory ? Page_Profile_Prf : Page_Graphic_2D);
  else if (mode == "graph2dcontour" || mode == "graph_2dcontour") wk::Set_Dialog_Page(D, Page_Contour);
  else if (mode == "graph3d") wk::Set_Dialog_Page(D, Page_Graphic_3D);
  else if (mode == "graph3dsurf") wk::Set_Dialog_Page(D, Page_Surface);
  // The views of all profiles at once have no rows nor profile file to edit.
  const bool views = mode == "graph2dcontour" || mode == "graph_2dcontour" || mode == "graph3d" ||
                     mode == "graph3dsurf";
  // Set in both directions on each opening, following the current mode.
  wk::Enable_Dialog_Page(D, Page_Profiles, !views);
  wk::Enable_Dialog_Page(D, Page_Profile_Prf, !views);
  // Comes last on purpose: an open QuickView window wins over the page picked for the plot mode.
  if (QuickView().qv_open) wk::Set_Dialog_Page(D, Page_QuickView);
}

}  // namespace

// Writes the first `granularity` colours and leaves the others untouched. It knows 4, 8, 12, 16
// and 20; with any other number the array stays as it was.
void Palette_A_Custom_Fill(int granularity, std::array<int, 20>& colours) {
  static const std::vector<int> p4{RGB(255, 255, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 0, 0)};
  static const std::vector<int> p8{RGB(255, 255, 192), RGB(255, 255, 0), RGB(192, 255, 0),
                                   RGB(0, 255, 0),     RGB(0, 128, 128), RGB(0, 0, 255),
                                   RGB(128, 0, 128),   RGB(255, 0, 0)};
  static const std::vector<int> p12{RGB(255, 255, 255), RGB(255, 255, 162), RGB(255, 255, 0),
                                    RGB(212, 255, 0),   RGB(150, 255, 0),   RGB(0, 255, 0),
                                    RGB(0, 192, 64),    RGB(0, 128, 128),   RGB(0, 0, 255),
                                    RGB(64, 0, 192),    RGB(128, 0, 128),   RGB(255, 0, 0)};
  // Serves 16 as well as 20: entry 16 and entry 20 are both pure red, so either cut ends on the
  // same colour as the shorter tables.
  static const std::vector<int> p20{
      RGB(255, 255, 255), RGB(255, 255, 162), RGB(255, 255, 0), RGB(212, 255, 0),
      RGB(150, 255, 0),   RGB(0, 255, 0),     RGB(0, 192, 64),  RGB(0, 128, 128),
      RGB(200, 193, 255), RGB(0, 169, 255),   RGB(0, 0, 255),   RGB(100, 0, 115),
      RGB(170, 0, 153),   RGB(255, 0, 137),   RGB(100, 0, 115), RGB(255, 0, 0),
      RGB(170, 0, 153),   RGB(255, 0, 137),   RGB(100, 0, 115), RGB(255, 0, 0)};
  const std::vector<int>* table = granularity == 4    ? &p4
                                  : granularity == 8  ? &p8
                                  : granularity == 12 ? &p12
                                  : (granularity == 16 || granularity == 20) ? &p20
                                                                             : nullptr;
  if (table == nullptr) return;
  // The table holds at least `granularity` entries in each case chosen above, so the index stays
  // inside both the table and the array.
  for (int k = 0; k < granularity; ++k)
    colours[static_cast<std::size_t>(k)] = (*table)[static_cast<std::size_t>(k)];
}

void Preferences_Dialog(int /*window*/) {
  // The kit's dialogs stand by themselves: the mode's window needs no part.
  Load_Preferences_Dialog();
  // The fields must exist before they are filled, and filling before showing means the user never
  // sees empty pages.
  PutField_Preferences();
  wk::Show_Dialog(D);
  Select_First_Page();
  // Remembered because this switch belongs to the kit and not to the dialog; it is put back when
  // the loop ends.
  const bool changes_were_on = wk::Message_Enabled(wk::Message_Kind::Field_Changed);
  // Without these messages the choices made in the lists and check boxes would not reach the
  // working copy.
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
  // Runs until Exit or a close request, so the caller waits here for as long as the dialog is up.
  // Apply does not end it.
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    // Tested before the window, because uncovering any window may call for both the swatches and
    // the plot to be drawn again.
    if (m.kind == wk::Message_Kind::Expose) {
      Paint_All();
      Plot_Refresh();
      continue;
    }
    // Other windows get no answer while the dialog is open; their messages are taken from the
    // queue and dropped.
    if (m.window != D) continue;
    // Closing is the same as Exit: neither applies, and edits left in the working copy are
    // overwritten at the next opening.
    if (m.kind == wk::Message_Kind::Close_Request) break;
    if (m.kind == wk::Message_Kind::Push_Button) {
      if (m.value == Exit) break;
      Preferences_Push_Button(m.value);
    } else if (m.kind == wk::Message_Kind::Field_Changed) {
      Preferences_Field_Changed(m.value);
    }
  }
  // Both ways out of the loop pass through here, so the former setting is restored and the dialog
  // unloaded however the user leaves.
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, changes_were_on);
  wk::Unload_Dialog(D);
}

}  // namespace Dravelin
