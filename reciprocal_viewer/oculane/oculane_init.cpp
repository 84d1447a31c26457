// Oculane's start-up and main window.
#include "reciprocal_viewer/oculane/oculane_init.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace Oculane {

namespace {

namespace wk = Window_Kit;
namespace fs = std::filesystem;

// Builds the main window and keeps its status bar and input file name up to date. MAIN_WINDOW
// describes menus and tool bars as plain data, opens the window from it, and only then hides bars,
// makes the drawing pane and fills the status bar. The status bar pairs a fixed label with a value
// part, and the WRITE_ routines rewrite the value parts alone. SELECT_FILE changes the process's
// current directory as well as the shared state.
std::string Trim(std::string t) {
  const auto b = t.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return t.substr(b, t.find_last_not_of(" \t\r") - b + 1);
}

// The overload with an error code reports a failure through ec instead of throwing.
void Change_Directory(const std::string& dir) {
  std::error_code ec;
  fs::current_path(dir, ec);  // a directory that no longer exists changes nothing
}

}  // namespace

// A menu entry and a button with the same command number ask for the same action, so a new entry
// needs a number from Command. The bars and the pane need the root window, hence the order at the
// end.
void MAIN_WINDOW() {
  using namespace Command;
  wk::Root_Window_Layout layout;
  layout.title = "Oculane Program";
  layout.menu = {
      wk::Popup("&File",
                {wk::Item(Open, "&Open\tCtrl+O"), wk::Item(Edit_Input, "Edit input CFL file"),
                 wk::Item(Open_In_Editor, "Open a file in editor"), wk::Item(Close, "Close"),
                 wk::Separator(), wk::Item(Print, "Print", "Print current plot"),
                 wk::Popup("Export Plot",
                           {wk::Item(PostScript, "PostScript File",
                                     "Export current plot to PostScript File"),
                            wk::Item(Metafile, "Enhanced Windows Metafile",
                                     "Export current Plot to EMF file")}),
                 wk::Separator(), wk::Item(Exit, "Exit", "Exit of the Oculane Program")}),
      wk::Popup("&View",
                {wk::Popup("Direction", {wk::Check_Item(A_Star, "a*", false), wk::Check_Item(B_Star, "b*", false),
                                         wk::Check_Item(C_Star, "c*", false)}),
                 wk::Separator(),
                 wk::Popup("Intensities", {wk::Check_Item(I_Obs, "I_Obs", false),
                                           wk::Check_Item(I_Calc, "I_Calc", false),
                                           wk::Check_Item(I_Diff, "( I_Obs - I_Calc)", false)}),
                 wk::Separator(), wk::Item(List_Reflections, "List Reflections")}),
      wk::Popup(
          "&Settings",
          {wk::Item(Circles_Settings, "Resolucion circles", "Set resolution circles"),
           wk::Item(Change_Cells, "Change Unit Cells"),
           wk::Item(Dynamic_Cell, "Dynamic Change of Unit Cell"),
           wk::Item(Change_Group, "Change Space Group"), wk::Item(Change_D_Min, "Change d_min"),
           wk::Item(Limits_XYZ, "Setting Limits in XYZ"),
           wk::Item(ED_Angles, "Change ED-planes angles")}),
      wk::Popup("&Calculations", {wk::Item(Determine_Cell, "Determine Unit Cell")}),
      wk::Popup("&Help", {wk::Item(About, "About Oculane"), wk::Item(Help_F1, "Oculane Help\tF1")})};
  // Each button with a painted picture of a few letters, a colour per group.
  constexpr int File_Colour = 0x1F5FAF, View_Colour = 0x2E7D32, Show_Colour = 0x8A4A1F,
                Mouse_Colour = 0x6A3D9A;
  constexpr auto b = wk::Painted_Button;
  // A default button without command or picture, placed between groups as a spacer.
  const wk::Tool_Button gap{};
  // The order of the bars must match the numbers Main_Bar = 1, Plane_Bar = 2 and Space_Bar = 3, by
  // which they are shown and hidden. Observed and Recip_Cell stand on both the second and the
  // third bar.
  layout.tool_bars = {
      {.buttons = {b(Open, "Open Data File", "Op", File_Colour), b(Close, "Close Data File", "Cl", File_Colour),
                   gap, b(Edit_Input, "Edit input file", "Ed", File_Colour), gap,
                   b(Print, "Print Plot", "Pr", File_Colour), gap,
                   b(View_2D, "2D Visualization", "2D", View_Colour),
                   b(View_3D, "3D Visualization", "3D", View_Colour), gap,
                   b(Help_Bar, "Help", "?", File_Colour),
                   b(Exit, "Exit of the Oculane Program", "Ex", File_Colour)}},
      {.buttons = {b(A_Star, "View in a*", "a*", View_Colour), b(B_Star, "View in b*", "b*", View_Colour),
                   b(C_Star, "View in c*", "c*", View_Colour), gap,
                   b(Zone_Axis, "View on User choice", "uvw", View_Colour), gap,
                   b(Up, "Up direction", "Up", View_Colour), b(Down, "Down direction", "Dn", View_Colour), gap,
                   b(Resolution_Circles, "Active the resolution circles", "Rc", Show_Colour), gap,
                   b(Observed, "Observed reflections", "Ob", Show_Colour),
                   b(Absences, "Show the Systematic abscenses", "Ab", Show_Colour), gap,
                   b(Recip_Cell, "Plot reciprocal cell", "Ce", Show_Colour)}},
      {.buttons = {b(Observed, "Observed reflections", "Ob", Show_Colour),
                   b(Recip_Cell, "Plot reciprocal cell", "Ce", Show_Colour), gap,
                   b(Rotate_XY, "Rotation on X or Y axis", "Rxy", Mouse_Colour),
                   b(Rotate_Z, "Rotation on Z axis", "Rz", Mouse_Colour), gap,
                   b(Translate, "Traslation", "Tr", Mouse_Colour),
                   b(New_Centre, "Locate new center", "Ctr", Mouse_Colour), gap,
                   b(Zoom, "Zoom", "Zm", Mouse_Colour)}}};
  // Installed before the window opens, so that error texts from then on go through this box.
  Error_Box() = [](const std::string& text) { ORBX_Messages::Show_Error_Box(text); };
  wk::Open_Root_Window(layout);
  // Only the main bar is on show at the start.
  wk::Show_Tool_Bar(Plane_Bar, false);
  wk::Show_Tool_Bar(Space_Bar, false);
  // Window number 0 is the main window, the one the plotting code selects.
  wk::Make_Drawing_Pane(0);
  CREATE_STATUSBAR();
  // A negative number means no contour window is open yet; PLOT_CONTOUR opens one at first need.
  State().Contour_Window = -1;
}

// Parts 1, 3 and 5 hold labels; parts 2, 4 and 6 take the cell, the space group and the indices. A
// change in the number or order of parts must be carried into the WRITE_ routines.
void CREATE_STATUSBAR() {
  wk::Set_Status_Parts({900, 5000, 720, 850, 290, 600});
  wk::Set_Status_Text(1, "Cell Parameters:");
  wk::Set_Status_Text(3, "Space group:");
  wk::Set_Status_Text(5, "HKL:");
}

// Three fields of 12 characters and three of 8 make 60 for ordinary values, well within the
// buffer; snprintf cuts anything longer. Leading blanks stay, so the columns keep their places.
void WRITE_CELL_STATUSBAR(const ORBX_Cell::Cell_Type& cell) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%12.4f%12.4f%12.4f%8.2f%8.2f%8.2f", cell.lengths[0],
                cell.lengths[1], cell.lengths[2], cell.angles[0], cell.angles[1], cell.angles[2]);
  std::string t(buf);
  wk::Set_Status_Text(2, t.substr(0, t.find_last_not_of(' ') + 1));
}

// Takes the Hermann-Mauguin symbol, then the Hall symbol if the first is blank, then the word
// Unknown, so the part is never left empty.
void WRITE_SPGR_STATUSBAR(const ORBX_Space_Groups::SpaceGroup_Record& group) {
  std::string t = Trim(group.HM_Symbol);
  if (t.empty()) t = Trim(group.Hall_Symbol);
  if (t.empty()) t = "Unknown";
  wk::Set_Status_Text(4, t);
}

// Two blanks separate the indices: (1,-2,3) becomes "1  -2  3". Text beyond 20 characters is cut.
void WRITE_HKL_STATUSBAR(const Int3& hkl) {
  std::string t;
  for (int k = 0; k < 3; ++k) {
    if (k) t += "  ";
    t += std::to_string(hkl[static_cast<std::size_t>(k)]);
  }
  wk::Set_Status_Text(6, t.substr(0, 20));
}

void ABOUT() {
  // The version and date are string views, so they are turned into std::string before being joined
  // with +.
  wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Information,
                  "Oculane\r" + std::string(Program_Version) + "\r" + std::string(Program_Date),
                  "About...");
}

// For a choice of /data/run/salt.cfl the current directory becomes /data/run and Input_File
// becomes salt.cfl.
void SELECT_FILE() {
  Viewer_State& s = State();
  std::error_code ec;
  const std::string start = fs::current_path(ec).string();
  const auto chosen =
      wk::Select_File(wk::File_Mode::Open, "Oculane File|*.cfl|", "Oculane Files", start);
  // Cleared before the answer is looked at, so after a cancelled selection the name is empty and
  // the earlier file is no longer named.
  s.Input_File.clear();
  if (!chosen) return;
  const fs::path p(*chosen);
  // The reader opens the file by its bare name in the current directory.
  if (p.has_parent_path()) Change_Directory(p.parent_path().string());
  s.Input_File = p.filename().string();
}

}  // namespace Oculane
