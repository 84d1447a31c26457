// Oculane's event loop and the file and plane-view commands.
#include "reciprocal_viewer/oculane/oculane_gene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_plot.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_vector_algebra.h"
#include "window_kit/window_kit.h"

namespace Oculane {

namespace {

namespace wk = Window_Kit;
using namespace Command;

// The order matters: the list is made from the two axes and D_min, the scale follows, then the
// picture. A listing that raises Input_Error returns before either later step, so no scale or
// picture is made from a failed list.
void List_Plane_And_Draw() {
  Viewer_State& s = State();
  LIST_REFLEC_PLANE(s.Plane_Axes[0], s.Plane_Axes[1], s.D_min);
  if (s.Input_Error) return;
  SET_SCALE_LIMITS();
  DRAW_PLOT();
}

// Sets up menus, tool bars and state for a file shown as a plane. The menu marks are more than
// display: Switch_To_Plane and Direction read them to decide whether there is anything to do, so
// each mark must agree with the state set beside it.
void Open_Plane_View() {
  Viewer_State& s = State();
  for (int c : {Close, Print, View_2D, View_3D}) wk::Set_Menu_Enabled(c, true);
  wk::Set_Menu_Checked(View_2D, true);
  wk::Show_Tool_Bar(Space_Bar, false);
  wk::Show_Tool_Bar(Plane_Bar, true);
  wk::Set_Menu_Checked(C_Star, true);
  wk::Set_Menu_Enabled(Menu_40023, false);
  WRITE_CELL_STATUSBAR(s.Cells[0]);
  WRITE_SPGR_STATUSBAR(s.Space_Group);
  s.Plot_2D = true;
  // These axes, View_Axis 3 and the C_Star mark belong together and match what Direction sets for
  // C_Star. View_Axis counts from 1, so 3 means that the third index is held at Layer[2] while the
  // first two run over the plane.
  s.Plane_Axes = {Vec3{1, 0, 0}, Vec3{0, 1, 0}};
  s.View_Axis = 3;
  LIST_REFLEC_PLANE(s.Plane_Axes[0], s.Plane_Axes[1], s.D_min);
  if (s.Input_Error) return;
  REFLEC_OBS_LIMITS();
  SET_SCALE_LIMITS();
  // Without observed reflections the Observed and I_Obs marks and the flag stay as they were.
  if (s.Obs_Reflections.NRef > 0) {
    s.Show_Observed = true;
    wk::Set_Menu_Checked(Observed, true);
    wk::Set_Menu_Checked(I_Obs, true);
  }
  DRAW_PLOT();
}

// Replaces the stored picture that EVENTO_EXPOSE puts back on the window. The old bitmap is
// released first, since its handle is overwritten just below.
void Create_Bitmap_3D() {
  Viewer_State& s = State();
  if (s.Bitmap_3D > 0 && wk::Bitmap_Exists(s.Bitmap_3D)) wk::Destroy_Bitmap(s.Bitmap_3D);
  // A window with no drawing area, width or height 0, still gives a bitmap of at least 1 by 1
  // pixel.
  s.Bitmap_3D =
      wk::Create_Bitmap(std::max(1, wk::Drawing_Width(0)), std::max(1, wk::Drawing_Height(0)));
}

void Show_Space_Bar() {
  wk::Show_Tool_Bar(Plane_Bar, false);
  wk::Show_Tool_Bar(Space_Bar, true);
}

// Each flag comes from the same comparison, so passing one of the four commands turns exactly one
// mode on and the others off, with the menu marks kept in step.
void Only_Mode(int command) {
  Viewer_State& s = State();
  s.Mode_Rotate_XY = command == Rotate_XY;
  s.Mode_Rotate_Z = command == Rotate_Z;
  s.Mode_Translate = command == Translate;
  s.Mode_Zoom = command == Zoom;
  for (int c : {Rotate_XY, Rotate_Z, Translate, Zoom}) wk::Set_Menu_Checked(c, c == command);
}

// The cells' axes, the scale and a bitmap of the window's size for the
// points just built, which are shown when there are any; then the picture.
void Lay_Out_Space_View() {
  Viewer_State& s = State();
  RECIP_CELL_3D();
  SET_SCALE_LIMITS();
  Create_Bitmap_3D();
  // N_Points_3D is read here, so the caller must have built the points before calling.
  if (s.N_Points_3D > 0) {
    s.Show_Observed = true;
    wk::Set_Menu_Checked(Observed, true);
  }
  DRAW_PLOT_3D();
}

// The 3D counterpart of Open_Plane_View. The points are built before Lay_Out_Space_View, which
// needs their number, and the bitmap is made there before the first drawing.
void Open_Space_View() {
  Viewer_State& s = State();
  for (int c : {Close, Print}) wk::Set_Menu_Enabled(c, true);
  wk::Set_Menu_Enabled(View_2D, false);
  wk::Set_Menu_Enabled(View_3D, true);
  wk::Set_Menu_Checked(View_3D, true);
  s.Plot_2D = false;
  s.Plot_3D = true;
  Show_Space_Bar();
  s.Mode_Rotate_XY = true;
  wk::Set_Menu_Checked(Rotate_XY, true);
  WRITE_CELL_STATUSBAR(s.Cells[0]);
  WRITE_SPGR_STATUSBAR(s.Space_Group);
  if (s.ED_Data) {
    s.Show_Observed = true;
    wk::Set_Menu_Enabled(ED_Angles, true);
    // No view matrix is passed on opening, whereas REDO_PLOT_3D passes s.View_Matrix when it
    // builds the points again.
    GEN_CARTESIAN_ED(s.ED_Planes, s.N_ED_Planes, s.D_min);
  } else {
    REFLEC_ANG_3D();
  }
  Lay_Out_Space_View();
  if (s.N_Points_3D > 0) wk::Set_Menu_Checked(I_Obs, true);
}

void Open_Command() {
  Viewer_State& s = State();
  // A file that fails leaves the view as it was: the state it read over
  // half-way (cell, group, reflections) comes back.
  const Viewer_State shown = s;
  SELECT_FILE();
  READ_INPUT_FILE();
  if (s.Input_Error) {
    // The message is copied out because the next line overwrites the whole state, this field
    // included. The error flag and the message are then put back on top of the restored state, so
    // the failure itself is still recorded.
    const std::string why = s.Input_Error_Message;
    s = shown;
    s.Input_Error = true;
    s.Input_Error_Message = why;
    return;
  }
  // The directory and the last extension are dropped: an input file "data/run1.hkl" gives "run1",
  // from which Export_File_Name makes "run1.ps" or "run1.emf".
  s.Output_Base = std::filesystem::path(s.Input_File).stem().string();
  // A Geometry_Code of -1 selects the plane view; every other value opens in 3D.
  if (s.Geometry_Code == -1)
    Open_Plane_View();
  else
    Open_Space_View();
}

// Goes from 3D to the plane view. The check mark on View_2D serves as the test for being there
// already, so choosing the current view again changes nothing.
void Switch_To_Plane() {
  Viewer_State& s = State();
  if (wk::Menu_Checked(View_2D)) return;
  if (s.Bitmap_3D > 0) wk::Destroy_Bitmap(s.Bitmap_3D);
  // The handle is zeroed after the release, because Create_Bitmap_3D and EVENTO_EXPOSE take a
  // value above 0 as a bitmap that may exist.
  s.Bitmap_3D = 0;
  s.Plot_2D = true;
  s.Plot_3D = false;
  wk::Set_Menu_Checked(View_2D, true);
  wk::Set_Menu_Checked(View_3D, false);
  wk::Show_Tool_Bar(Space_Bar, false);
  wk::Show_Tool_Bar(Plane_Bar, true);
  if (s.Obs_Reflections.NRef > 0) {
    s.Show_Observed = true;
    wk::Set_Menu_Checked(Observed, true);
  }
  INIT_DISPLAY();
  // A file opened in 3D has no plane chosen yet: the plane of a* and b*.
  if (s.View_Axis == 0) {
    s.Plane_Axes = {Vec3{1, 0, 0}, Vec3{0, 1, 0}};
    s.View_Axis = 3;
    wk::Set_Menu_Checked(C_Star, true);
  }
  List_Plane_And_Draw();
}

// Goes from the plane view to 3D. Unlike opening a file, it takes its points from LIST_REFLEC_3D,
// which must run before the layout step reads N_Points_3D.
void Switch_To_Space() {
  Viewer_State& s = State();
  if (wk::Menu_Checked(View_3D)) return;
  s.Plot_2D = false;
  s.Plot_3D = true;
  wk::Set_Menu_Checked(View_2D, false);
  wk::Set_Menu_Checked(View_3D, true);
  Show_Space_Bar();
  s.Mode_Rotate_XY = true;
  wk::Set_Menu_Checked(Rotate_XY, true);
  LIST_REFLEC_3D();
  Lay_Out_Space_View();
}

// Divides the drawn cell vectors, and the four point columns zoomed with
// them, by the accumulated zoom, so that a cancelled dialog leaves both as
// they were.
void Undo_Zoom_3D() {
  Viewer_State& s = State();
  // A zoom of 0 would divide by zero, and a zoom of 1 has nothing to undo. Two steps of 1.1 give
  // Zoom_3D = 1.21, and dividing by 1.21 brings the values back to within float rounding.
  if (s.Zoom_3D != 0.0f && s.Zoom_3D != 1.0f) {
    for (auto& cell : s.Cell_Vectors_B)
      for (auto& v : cell)
        for (float& c : v) c /= s.Zoom_3D;
    // The loop stops at the smaller of the stated count and the real array size, so a count larger
    // than the array cannot index past its end.
    for (int i = 0; i < std::min<int>(s.N_Points_3D, static_cast<int>(s.Points_3D.size())); ++i)
      for (std::size_t c = 0; c < 4; ++c) s.Points_3D[static_cast<std::size_t>(i)][c] /= s.Zoom_3D;
  }
  // Resetting the factor makes a second call harmless: the same zoom is not divided out twice.
  s.Zoom_3D = 1.0f;
}

// Makes the reflection list again and then draws, for changes that alter which points exist or
// where they lie. Redraw is the cheaper choice when the lists still hold. With no view open,
// neither does anything.
void Rebuild() {
  if (State().Plot_2D)
    REDO_PLOT_2D();
  else if (State().Plot_3D)
    REDO_PLOT_3D();
}

void Redraw() {
  if (State().Plot_2D)
    DRAW_PLOT();
  else if (State().Plot_3D)
    DRAW_PLOT_3D();
}

// The search lists its cells and installs the best one as cell 1; the view,
// its turned axes and the status bar are left as the user has them.
void Determine_Unit_Cell() {
  bool found = false;
  SEARCH_SHORTEST_VECTORS(found);
}

// Takes the program back to its state without a file: names cleared, menus and tool bars off,
// status texts blanked, bitmap released, then display and parameters set up afresh and the logo
// drawn.
void Close_Command() {
  Viewer_State& s = State();
  // An empty Input_File also makes the Edit_Input command do nothing.
  s.Input_File.clear();
  s.Output_Base.clear();
  wk::Set_Menu_Enabled(Close, false);
  wk::Set_Menu_Enabled(Print, false);
  for (int c : {View_2D, View_3D}) {
    wk::Set_Menu_Checked(c, false);
    wk::Set_Menu_Enabled(c, false);
  }
  wk::Show_Tool_Bar(Plane_Bar, false);
  wk::Show_Tool_Bar(Space_Bar, false);
  for (int part : {2, 4, 6}) wk::Set_Status_Text(part, " ");
  if (s.Bitmap_3D > 0) wk::Destroy_Bitmap(s.Bitmap_3D);
  s.Bitmap_3D = 0;
  INIT_DISPLAY();
  INIT_GLOBAL_PARAMETERS();
  WRITE_LOGO_OCULANE();
}

// Draws the plot into a file instead of the window. Whatever DRAW_PLOT draws between
// Begin_Hardcopy and End_Hardcopy goes to the export, so the two calls must enclose it.
void Export(const std::string& extension, wk::Export_Format format) {
  const int w = std::max(1, wk::Drawing_Width(0));
  const int h = std::max(1, wk::Drawing_Height(0));
  const std::string name = Export_File_Name(extension);
  // A failed start returns at once, with nothing drawn and no End_Hardcopy to match.
  if (!wk::Begin_Hardcopy(name, format, w, h)) {
    ORBX_Messages::Show_Error_Box("The plot could not be exported to " + name);
    return;
  }
  DRAW_PLOT();
  if (!wk::End_Hardcopy())
    ORBX_Messages::Show_Error_Box("The plot could not be written to " + name);
  // Drawing goes back to the main window, number 0, whether or not the file could be finished.
  wk::Select_Drawing(0);
}

// The file is opened before the window is made, so an unreadable file gives a message and no empty
// editor. Binary mode passes the bytes to the pane without translating line ends. An empty file
// gives an empty text.
void Editor_Window(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ORBX_Messages::Show_Error_Box("The file " + file + " could not be read");
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const int window = wk::Open_Child_Window("Oculane ASCII Editor");
  wk::Make_Text_Pane(window);
  wk::Set_Pane_Text(window, text.str());
}

// Looks along one reciprocal axis. axis is the index held fixed and u1 and u2 span the plane:
// A_Star passes 1 with (0,1,0) and (0,0,1), so the second and third indices vary and Layer[0]
// gives the first.
void Direction(int command, int axis, const Vec3& u1, const Vec3& u2) {
  Viewer_State& s = State();
  if (wk::Menu_Checked(command)) return;
  s.Plane_Axes = {u1, u2};
  s.View_Axis = axis;
  for (int c : {A_Star, B_Star, C_Star, Zone_Axis}) wk::Set_Menu_Checked(c, c == command);
  // The zone axis view turns these three entries off, so coming back to a main axis has to turn
  // them on again.
  for (int c : {Up, Down, Recip_Cell}) wk::Set_Menu_Enabled(c, true);
  List_Plane_And_Draw();
}

// Works as a switch on the Zone_Axis mark. Turning it off goes to the C_Star plane, whichever axis
// was on view before; turning it on asks VIEW_ZONE_AXIS for a plane.
void View_On_User_Choice() {
  Viewer_State& s = State();
  if (!s.Plot_2D) return;
  if (wk::Menu_Checked(Zone_Axis)) {
    s.Plane_Axes = {Vec3{1, 0, 0}, Vec3{0, 1, 0}};
    s.View_Axis = 3;
    for (int c : {A_Star, B_Star, Zone_Axis}) wk::Set_Menu_Checked(c, false);
    wk::Set_Menu_Checked(C_Star, true);
    for (int c : {Up, Down, Recip_Cell}) wk::Set_Menu_Enabled(c, true);
    LIST_REFLEC_PLANE(s.Plane_Axes[0], s.Plane_Axes[1], s.D_min);
    if (s.Input_Error) return;
  } else {
    for (int c : {A_Star, B_Star, C_Star, Recip_Cell}) wk::Set_Menu_Checked(c, false);
    wk::Set_Menu_Checked(Zone_Axis, true);
    // Stepping through layers is tied to one of the three main axes, so Up and Down are disabled
    // here.
    for (int c : {Up, Down}) wk::Set_Menu_Enabled(c, false);
    if (s.Cell_Shown[0]) s.Cell_Shown[0] = false;
    s.Plot_Recip_Cell = false;
    wk::Set_Menu_Enabled(Recip_Cell, false);
    // A result of 0 means that the two basis vectors can be used for a new list. On any other
    // result the existing list stays and is drawn again below.
    if (VIEW_ZONE_AXIS() == 0) {
      const auto real = [](const Int3& v) { return Vec3{float(v[0]), float(v[1]), float(v[2])}; };
      LIST_REFLEC_PLANE(real(s.Zone_Basis_1), real(s.Zone_Basis_2), s.D_min);
      if (s.Input_Error) return;
    }
  }
  SET_SCALE_LIMITS();
  DRAW_PLOT();
}

// The menu mark decides, not the flag: the new state is the opposite of the mark, and both are set
// to it. A flag that had drifted from its mark is therefore back in step after one call.
void Toggle(int command, bool& flag) {
  const bool on = !wk::Menu_Checked(command);
  flag = on;
  wk::Set_Menu_Checked(command, on);
}

}  // namespace

// Returns a reference to one static value, so EVENTO_MENU can write the request and GENERAL_PROC
// can read it. A value of 1 ends the event loop.
int& Exit_Request() {
  static int request = 0;
  return request;
}

std::string Export_File_Name(const std::string& extension) {
  return State().Output_Base + extension;
}

void EVENTO_MENU(int command) {
  Viewer_State& s = State();
  // Cleared on every command, so a request left over from an earlier one cannot end the loop.
  Exit_Request() = 0;
  switch (command) {
    case Open:
      Open_Command();
      break;
    case Close:
      Close_Command();
      break;
    case Print: {
      const int w = std::max(1, wk::Drawing_Width(0));
      const int h = std::max(1, wk::Drawing_Height(0));
      if (wk::Begin_Printed_Hardcopy("Oculane", w, h)) {
        DRAW_PLOT();
        wk::End_Hardcopy();
        wk::Select_Drawing(0);
      }
      break;
    }
    case PostScript:
      Export(".ps", wk::Export_Format::PostScript);
      break;
    case Metafile:
      Export(".emf", wk::Export_Format::Emf);
      break;
    case Exit:
      Exit_Request() = 1;
      break;
    case Edit_Input:
      if (!s.Input_File.empty()) Editor_Window(s.Input_File);
      break;
    case Open_In_Editor: {
      const auto chosen = wk::Select_File(wk::File_Mode::Open, "All files|*.*|", "Editing-a-File");
      // Two cases are left out: no file chosen at all, and a choice with an empty name.
      if (chosen && !chosen->empty()) {
        s.Editor_File = *chosen;
        Editor_Window(*chosen);
      }
      break;
    }
    case I_Obs:
    case I_Calc:
    case I_Diff:
      s.Intensity_Mode = command == I_Obs ? 0 : command == I_Calc ? 1 : 2;
      for (int c : {I_Obs, I_Calc, I_Diff}) wk::Set_Menu_Checked(c, c == command);
      // In 3D the new mode is stored but the picture is not drawn again.
      if (!s.Plot_3D) DRAW_PLOT();
      break;
    case About:
      ABOUT();
      break;
    case A_Star:
      Direction(command, 1, {0, 1, 0}, {0, 0, 1});
      break;
    case B_Star:
      Direction(command, 2, {1, 0, 0}, {0, 0, 1});
      break;
    case C_Star:
      Direction(command, 3, {1, 0, 0}, {0, 1, 0});
      break;
    case Up:
    case Down:
      // View_Axis is turned into an array index below, so values outside 1 to 3 must not get
      // through. The step is held to the limits: with limits -2 and 2, Up from 2 gives min(3, 2) =
      // 2 and stays there, while Down gives max(1, -2) = 1.
      if (s.View_Axis >= 1 && s.View_Axis <= 3) {
        const auto a = static_cast<std::size_t>(s.View_Axis - 1);
        s.Layer[a] = command == Up ? std::min(s.Layer[a] + 1, s.Layer_Limits[a][1])
                                   : std::max(s.Layer[a] - 1, s.Layer_Limits[a][0]);
      }
      DRAW_PLOT();
      break;
    case Resolution_Circles:
      Toggle(command, s.Show_Resolution_Circles);
      DRAW_PLOT();
      break;
    case Absences:
      Toggle(command, s.Show_Absences);
      DRAW_PLOT();
      break;
    case Observed:
      Toggle(command, s.Show_Observed);
      Redraw();
      break;
    case Recip_Cell:
      Toggle(command, s.Plot_Recip_Cell);
      // In 3D the cell outline comes with a dialog. Turning it on sets Cell_Shown for the first
      // cell and opens the dialog; turning it off unloads the dialog if the flag says it is open.
      if (s.Plot_3D) {
        s.Cell_Shown[0] = s.Plot_Recip_Cell;
        if (s.Plot_Recip_Cell) {
          s.RecipCells_Dialog_Shown = true;
          DIALOG_RECIP_CELLS();
        } else if (s.RecipCells_Dialog_Shown) {
          wk::Unload_Dialog(Recip_Cells_Dialog);
          s.RecipCells_Dialog_Shown = false;
        }
      }
      Redraw();
      break;
    case View_2D:
      Switch_To_Plane();
      break;
    case View_3D:
      Switch_To_Space();
      break;
    case Rotate_XY:
    case Rotate_Z:
    case Translate:
    case Zoom:
      // Choosing the mode already in use keeps it, so one mode stays active instead of none.
      if (!wk::Menu_Checked(command)) Only_Mode(command);
      break;
    case New_Centre:
      Only_Mode(Rotate_XY);
      // Clears the shift that dragging in Translate mode has added up in EVENTO_MOUSEMOVE.
      s.Translate_X = s.Translate_Y = 0.0f;
      if (s.Plot_3D) DRAW_PLOT_3D();
      break;
    case Change_D_Min: {
      const int status = DIALOG_DMIN();
      // The zoom is undone whatever the dialog returned. After status 0 the points are built again
      // at zoom 1; otherwise the existing points are drawn at their unzoomed size, which is why
      // the 3D view is drawn in that case too.
      Undo_Zoom_3D();
      if (status == 0) {
        if (s.Plot_2D)
          REDO_PLOT_2D();
        else if (s.Plot_3D)
          REDO_PLOT_3D();
      } else if (s.Plot_3D) {
        DRAW_PLOT_3D();
      }
      break;
    }
    case Limits_XYZ: {
      const int status = DIALOG_LIMITS_XYZ();
      Undo_Zoom_3D();
      if (status == 0)
        Rebuild();
      else if (s.Plot_3D)
        DRAW_PLOT_3D();
      break;
    }
    case Circles_Settings: {
      const float old = s.D_min;
      DIALOG_RESOLUTION_CIRCLES();
      if (s.Plot_2D) {
        // A new list is made when the limit moved by more than 0.01. Going from 1.50 to 1.505
        // keeps the list and just draws again; going from 1.50 to 1.60 makes a new one.
        if (std::fabs(s.D_min - old) > 0.01f) {
          LIST_REFLEC_PLANE(s.Plane_Axes[0], s.Plane_Axes[1], s.D_min);
          // This leaves the switch before the plot is drawn from a failed list.
          if (s.Input_Error) break;
          SET_SCALE_LIMITS();
        }
        DRAW_PLOT();
      }
      break;
    }
    case Zone_Axis:
      View_On_User_Choice();
      break;
    case Change_Cells:
      // A return of 0 means the dialog changed something that the lists depend on; any other value
      // leaves the view alone.
      if (DIALOG_CELL() == 0) Rebuild();
      break;
    case Change_Group:
      if (DIALOG_SPACEGROUP() == 0) Rebuild();
      break;
    case Dynamic_Cell:
      DIALOG_DYNAMIC_CELL();
      break;
    case ED_Angles:
      DIALOG_ED_ANGLES();
      s.EDAngles_Dialog_Shown = true;
      break;
    case Determine_Cell:
      Determine_Unit_Cell();
      break;
    default:
      break;
  }
}

// Restores the window after it was covered. The plane is drawn afresh, while 3D copies its stored
// bitmap back, which avoids drawing all the points. In 3D without a usable bitmap nothing is
// drawn, and the logo appears when no view is open.
void EVENTO_EXPOSE() {
  const Viewer_State& s = State();
  if (s.Plot_2D)
    DRAW_PLOT();
  else if (s.Plot_3D && s.Bitmap_3D > 0 && wk::Bitmap_Exists(s.Bitmap_3D))
    wk::Put_Bitmap(s.Bitmap_3D, 0);
  else if (!s.Plot_3D)
    WRITE_LOGO_OCULANE();
}

// The reflection lists do not depend on the window size, so they are kept, and just the scale and
// picture are renewed. In 3D the bitmap must be replaced before drawing, as the old one has the
// old size.
void EVENTO_RESIZE() {
  const Viewer_State& s = State();
  if (s.Plot_2D) {
    SET_SCALE_LIMITS();
    DRAW_PLOT();
  } else if (s.Plot_3D) {
    // The units follow the new size, so that the picture keeps its scale
    // and centre in the new bitmap.
    SET_SCALE_LIMITS();
    Create_Bitmap_3D();
    DRAW_PLOT_3D();
  } else {
    WRITE_LOGO_OCULANE();
  }
}

void REDO_PLOT_2D() {
  Viewer_State& s = State();
  // The axes are copied, so a change to s.Plane_Axes while the list is made cannot alter the
  // arguments.
  const Vec3 u1 = s.Plane_Axes[0], u2 = s.Plane_Axes[1];
  LIST_REFLEC_PLANE(u1, u2, s.D_min);
  if (s.Input_Error) return;
  SET_SCALE_LIMITS();
  DRAW_PLOT();
}

// Builds the 3D points again from their source: electron diffraction planes first, then angle
// data, then the plain reflection list. GET_ROTMAT runs first because the first two cases are
// handed s.View_Matrix.
void REDO_PLOT_3D() {
  Viewer_State& s = State();
  GET_ROTMAT();
  if (s.ED_Data)
    GEN_CARTESIAN_ED(s.ED_Planes, s.N_ED_Planes, s.D_min, &s.View_Matrix);
  else if (s.Angles_Data)
    REFLEC_ANG_3D(&s.View_Matrix);
  else
    LIST_REFLEC_3D();
  SET_SCALE_LIMITS();
  Create_Bitmap_3D();
  DRAW_PLOT_3D();
}

namespace {

// The last pointer position in two units: pixels for the rotation angles and the zoom direction,
// plot coordinates for shifts and for turning the contour surface.
struct Pointer {
  std::array<int, 2> pixel{};
  std::array<double, 2> point{};
};
Pointer& Last_Pointer() {
  static Pointer last;
  return last;
}
// The reflection under the latest left press in the plane view, kept until a right press draws its
// contour. It is all zeros when that press hit nothing.
Int3& Picked_HKL() {
  static Int3 hkl{};
  return hkl;
}
// The last reflection the pointer passed over. It keeps its value when the pointer moves into the
// contour window, so a surface being turned there goes on showing the same reflection.
Int3& Cursor_HKL() {
  static Int3 hkl{};
  return hkl;
}

// The first reflection of the plane within +-5 units of the pointer.
bool Nearest_Reflection(double gx, double gy, Int3& hkl) {
  const Viewer_State& s = State();
  const int n = std::min<int>(s.Plane_List.NRef, static_cast<int>(s.Plane_Cartesian.size()));
  for (int i = 0; i < n; ++i) {
    const auto& x = s.Plane_Cartesian[static_cast<std::size_t>(i)];
    // Stored coordinates are multiplied by Plot_Scale to reach pointer units. With a scale of 100,
    // a point at 0.42 lies at 42: a pointer at 45 is 3 away and hits, one at 50 is 8 away and
    // misses. Both directions must match.
    if (std::fabs(gx - double(x[0]) * s.Plot_Scale) <= 5.0 &&
        std::fabs(gy - double(x[1]) * s.Plot_Scale) <= 5.0) {
      hkl = s.Plane_List.Ref[static_cast<std::size_t>(i)].H;
      // The index along the view axis is taken from the layer on show, not from the list. With
      // View_Axis 3 and Layer[2] = 1, a listed (2,1,0) is reported as (2,1,1). For other View_Axis
      // values the listed indices stand.
      if (s.View_Axis >= 1 && s.View_Axis <= 3)
        hkl[static_cast<std::size_t>(s.View_Axis - 1)] =
            s.Layer[static_cast<std::size_t>(s.View_Axis - 1)];
      return true;
    }
  }
  return false;
}

enum class Turned { Nothing, Everything, Drawn_Cells, Points_And_Axes };

// The whole held value is compared, not single bits, so the left button with both Ctrl and Shift
// matches no case and turns nothing. A drag with the right button turns nothing either, though it
// can still shift or zoom.
Turned Turned_By(int held) {
  switch (held) {
    case wk::Held_Left:
      return Turned::Everything;
    case wk::Held_Left + wk::Held_Ctrl:
      return Turned::Drawn_Cells;
    case wk::Held_Left + wk::Held_Shift:
      return Turned::Points_And_Axes;
    default:
      return Turned::Nothing;
  }
}

using Rotation = ORBX_Vector_Algebra::Real_Vector3 (*)(const ORBX_Vector_Algebra::Real_Vector3&,
                                                       float);

// Turns the points and cell vectors in place, so successive drags add up in the stored
// coordinates. what selects the sets: Drawn_Cells turns Cell_Vectors_B alone, Points_And_Axes
// turns the points and Cell_Vectors_A, and Everything turns all three.
void Turn(Rotation rotate, float angle, Turned what) {
  Viewer_State& s = State();
  if (what == Turned::Nothing) return;
  // The rotation's matrix from the images of the axes, applied to all.
  const Vec3 ex = rotate({1, 0, 0}, angle), ey = rotate({0, 1, 0}, angle),
             ez = rotate({0, 0, 1}, angle);
  // A rotation is linear, so three images are enough for every vector: (2,3,0) becomes 2*ex +
  // 3*ey. The rotation function is called three times however many points there are.
  auto turned = [&](const Vec3& v) {
    return Vec3{ex[0] * v[0] + ey[0] * v[1] + ez[0] * v[2],
                ex[1] * v[0] + ey[1] * v[1] + ez[1] * v[2],
                ex[2] * v[0] + ey[2] * v[1] + ez[2] * v[2]};
  };
  if (what != Turned::Drawn_Cells)
    for (int i = 0; i < s.N_Points_3D; ++i) {
      auto& p = s.Points_3D[static_cast<std::size_t>(i)];
      const Vec3 x = turned({p[0], p[1], p[2]});
      // Columns 0 to 2 hold the position; the fourth column, which the zoom does scale, is left
      // alone by a turn.
      p[0] = x[0], p[1] = x[1], p[2] = x[2];
    }
  for (int c = 0; c < std::clamp(s.N_Cells, 0, 3); ++c) {
    // Cells not marked movable in the dialog's grid keep their orientation while the rest turns.
    if (!s.Cell_Movable[static_cast<std::size_t>(c)]) continue;
    if (what != Turned::Drawn_Cells)
      for (Vec3& v : s.Cell_Vectors_A[static_cast<std::size_t>(c)]) v = turned(v);
    if (what != Turned::Points_And_Axes)
      for (Vec3& v : s.Cell_Vectors_B[static_cast<std::size_t>(c)]) v = turned(v);
  }
}

}  // namespace

// In 3D either button starts a drag. In the plane view the left button picks a reflection, or
// starts turning the surface in the contour window, and the right button draws the contour of the
// reflection picked before.
void EVENTO_MOUSEBUTDOWN(const wk::Message& m) {
  Viewer_State& s = State();
  if (m.value != wk::Left_Button && m.value != wk::Right_Button) return;
  if (s.Plot_3D) {
    s.Mouse_Drag = true;
    Last_Pointer() = {{m.x, m.y}, {m.world_x, m.world_y}};
  } else if (s.Plot_2D && m.value == wk::Left_Button) {
    // The check for a value above 0 is needed because GENERAL_PROC sets Contour_Window to -1 when
    // that window is closed.
    if (m.window == s.Contour_Window && s.Contour_Window > 0) {
      s.Mouse_Drag = true;
      Last_Pointer().point = {m.world_x, m.world_y};
    }
    // Cleared before the search, so a press on empty ground drops the earlier choice.
    Picked_HKL() = {0, 0, 0};
    Int3 hkl{};
    if (m.window == 0 && Nearest_Reflection(m.world_x, m.world_y, hkl)) Picked_HKL() = hkl;
  } else if (s.Plot_2D) {
    PLOT_CONTOUR(Picked_HKL(), 0);
  }
}

void EVENTO_MOUSEBUTUP(const wk::Message& m) {
  Viewer_State& s = State();
  if (s.Plot_3D || (s.Plot_2D && m.window == s.Contour_Window && s.Contour_Window > 0))
    s.Mouse_Drag = false;
}

void EVENTO_MOUSEMOVE(const wk::Message& m) {
  Viewer_State& s = State();
  if (s.Plot_2D) {
    Int3 hkl{};
    if (m.window == 0 && Nearest_Reflection(m.world_x, m.world_y, hkl)) {
      Cursor_HKL() = hkl;
      WRITE_HKL_STATUSBAR(hkl);
    }
    if (s.Mouse_Drag && m.window == s.Contour_Window && s.Contour_Window > 0) {
      // The surface turns by 2 degrees a step and tilts within 0 ... 45.
      Pointer& last = Last_Pointer();
      const double dx = m.world_x - last.point[0];
      const double dy = m.world_y - last.point[1];
      // Just the sign of the movement counts, not its length. fmod keeps the sign of its first
      // argument: 359 + 2 wraps to 1, while 0 - 2 stays -2, so the angle lies between -360 and
      // 360.
      s.Contour_Azimuth = std::fmod(s.Contour_Azimuth + (dx > 0.0 ? 2.0f : -2.0f), 360.0f);
      s.Contour_Elevation =
          std::clamp(s.Contour_Elevation + (dy > 0.0 ? 2.0f : -2.0f), 0.0f, 45.0f);
      last.point = {m.world_x, m.world_y};
      PLOT_CONTOUR(Cursor_HKL(), 1);
    }
    return;
  }
  if (!s.Plot_3D || !s.Mouse_Drag) return;
  Pointer& last = Last_Pointer();
  const int dx = m.x - last.pixel[0];
  const int dy = m.y - last.pixel[1];
  const float w = static_cast<float>(std::max(1, wk::Drawing_Width(0)));
  const float h = static_cast<float>(std::max(1, wk::Drawing_Height(0)));
  // A drag across the whole window is half a turn: with a width of 900 pixels, dx = 45 gives 9
  // degrees. The vertical angle uses the height in the same way.
  const float alpha_h = 180.0f / w * static_cast<float>(dx);
  const float alpha_v = 180.0f / h * static_cast<float>(dy);
  namespace VA = ORBX_Vector_Algebra;
  const Turned what = Turned_By(m.held);
  if (s.Mode_Rotate_XY) {
    // Horizontal movement turns about Y and vertical movement about X. A slanted drag does both, Y
    // first, and rotations about different axes do not commute, so swapping the two lines would
    // change the result.
    if (dx != 0 && s.Show_Observed) Turn(VA::Rotate_Vector_Y, alpha_h, what);
    if (dy != 0 && s.Show_Observed) Turn(VA::Rotate_Vector_X, alpha_v, what);
  }
  if (s.Mode_Rotate_Z && dx != 0 && s.Show_Observed) Turn(VA::Rotate_Vector_Z, alpha_h, what);
  if (s.Mode_Translate && s.Plot_Scale != 0.0f) {
    // Dividing by Plot_Scale turns a pointer distance into the units of the points: 30 at a scale
    // of 100 adds 0.3. A scale of 0 is excluded by the test above.
    s.Translate_X += static_cast<float>((m.world_x - last.point[0]) / s.Plot_Scale);
    s.Translate_Y += static_cast<float>((m.world_y - last.point[1]) / s.Plot_Scale);
  }
  if (s.Mode_Zoom && s.Show_Observed) {
    // One fixed step for each move message, by direction alone: positive dy shrinks to 0.9,
    // negative dy grows to 1.1, and a purely horizontal move changes nothing.
    const float f = dy > 0 ? 0.9f : dy < 0 ? 1.1f : 1.0f;
    // The first four columns of every point scale with the cells.
    for (int i = 0; i < std::min<int>(s.N_Points_3D, static_cast<int>(s.Points_3D.size())); ++i)
      for (std::size_t c = 0; c < 4; ++c) s.Points_3D[static_cast<std::size_t>(i)][c] *= f;
    for (auto& cell : s.Cell_Vectors_B)
      for (auto& v : cell)
        for (float& c : v) c *= f;
    // The product of all steps is kept so that Undo_Zoom_3D can divide it out again. It must
    // change together with the points and Cell_Vectors_B above, or that division would give wrong
    // sizes.
    s.Zoom_3D *= f;
  }
  DRAW_PLOT_3D();
  // last refers to the static value, so this moves the starting point for the next message. Each
  // move then measures its own increment, not the distance from where the drag began.
  last = {{m.x, m.y}, {m.world_x, m.world_y}};
}

// Copies a changed dialog field into the state, choosing by dialog and then by field, and then
// brings the open view up to date.
void EVENTO_FIELDCHANGED(const wk::Message& m) {
  Viewer_State& s = State();
  using namespace Dialog_Field;
  const int field = m.value;
  if (m.window == Recip_Cells_Dialog) {
    if (field == Cells_Shown_Grid || field == Cells_Moving_Grid) {
      auto& flags = field == Cells_Shown_Grid ? s.Cell_Shown : s.Cell_Movable;
      // Cells count from 0 in the state and from 1 in the grid, hence c + 1. The clamp keeps the
      // loop inside the three entries.
      for (int c = 0; c < std::clamp(s.N_Cells, 0, 3); ++c)
        flags[static_cast<std::size_t>(c)] = wk::Cell_Checked(Recip_Cells_Dialog, field, 1, c + 1);
    } else if (field == Cell_Range_Grid) {
      READ_DIALOG_RECIP_CELLS();
    }
  } else if (m.window == ED_Angles_Dialog) {
    const int n = std::min(s.N_ED_Planes, Max_ED_Planes);
    if (field == ED_Check_All) {
      if (wk::Field_Checked(ED_Angles_Dialog, ED_Check_All)) {
        // The two check boxes exclude each other, so switching one on switches the other off
        // before the grid is filled.
        wk::Set_Field_Checked(ED_Angles_Dialog, ED_All_Except, false);
        for (int i = 1; i <= n; ++i) wk::Set_Cell_Checked(ED_Angles_Dialog, ED_Grid, i, 3, true);
      }
      READ_DIALOG_ED_ANGLES();
    } else if (field == ED_All_Except) {
      if (wk::Field_Checked(ED_Angles_Dialog, ED_All_Except)) {
        wk::Set_Field_Checked(ED_Angles_Dialog, ED_Check_All, false);
        for (int i = 1; i <= n; ++i) wk::Set_Cell_Checked(ED_Angles_Dialog, ED_Grid, i, 3, false);
        // A plane number beyond the list leaves every plane unchecked.
        const auto keep = wk::Field_Integer(ED_Angles_Dialog, ED_Plane_Number);
        // With 5 planes, a typed 3 leaves just row 3 checked, and a typed 9 fails the test. The
        // grid has to be finished before READ_DIALOG_ED_ANGLES takes it over.
        if (keep >= 1 && keep <= n)
          wk::Set_Cell_Checked(ED_Angles_Dialog, ED_Grid, static_cast<int>(keep), 3, true);
      }
      READ_DIALOG_ED_ANGLES();
    } else if (field == ED_Grid) {
      READ_DIALOG_ED_ANGLES();
    }
  } else if (m.window == Dynamic_Cell_Dialog) {
    if (field == 1050) {
      Dynamic_Cell_Symbol_Typed();
    } else if (field >= 1057 && field <= 1062) {
      Dynamic_Cell_Track_Moved(field);
    } else if (field >= 1507 && field <= 1512) {
      Dynamic_Cell_Fine_Toggled(field);
    }
  }
  // The view on show follows at once (the plane view too: the dynamic
  // cell can be changed there).
  if (s.Plot_3D)
    DRAW_PLOT_3D();
  else if (s.Plot_2D)
    REDO_PLOT_2D();
}

// Handles the buttons of the three modeless dialogs. GENERAL_PROC also calls it when one of them
// is closed by its window box, so both ways out do the same tidying.
void EVENTO_PUSHBUTTON(const wk::Message& m) {
  Viewer_State& s = State();
  using namespace Dialog_Field;
  const int button = m.value;
  const int dialog = m.window;
  if (button == Exit_Button || button == wk::OK_Button || button == wk::Cancel_Button) {
    // Exit, OK and Cancel from any other dialog are left alone here.
    if (dialog != Recip_Cells_Dialog && dialog != ED_Angles_Dialog && dialog != Dynamic_Cell_Dialog)
      return;
    wk::Unload_Dialog(dialog);
    if (dialog == ED_Angles_Dialog) s.EDAngles_Dialog_Shown = false;
    if (dialog == Recip_Cells_Dialog) {
      s.RecipCells_Dialog_Shown = false;
      // Closing the dialog also switches the outline off, so the menu mark and the flag follow, as
      // if Recip_Cell had been chosen again.
      wk::Set_Menu_Checked(Recip_Cell, false);
      s.Plot_Recip_Cell = false;
      for (int c = 0; c < std::clamp(s.N_Cells, 0, 3); ++c)
        s.Cell_Movable[static_cast<std::size_t>(c)] = true;
    }
  } else if (button == ED_Calculate_Cell && dialog == ED_Angles_Dialog) {
    bool found = false;
    SEARCH_SHORTEST_VECTORS(found);
    if (!found) {
      ORBX_Messages::Show_Error_Box(" Problem! The unit cell has not been determined! ");
      return;
    }
    for (int i = 0; i < std::min(s.N_ED_Planes, Max_ED_Planes); ++i) {
      const ED_Plane& p = s.ED_Planes[static_cast<std::size_t>(i)];
      // Spot_2 counts from 1: a value of 12 tests Point_Visible[11]. Values below 1 or beyond the
      // array are skipped, as are planes whose point is not visible, and their rows keep the text
      // they had.
      if (p.Spot_2 <= 0 || p.Spot_2 > static_cast<int>(s.Point_Visible.size()) ||
          !s.Point_Visible[static_cast<std::size_t>(p.Spot_2 - 1)])
        continue;
      const Int3& h1 = p.Basis_HKL_1;
      const Int3& h2 = p.Basis_HKL_2;
      const Int3& z = s.Plane_Zone_Axes[static_cast<std::size_t>(i)];
      // Each index takes four places, so (1,0,0) and (0,1,-1) are written as "(   1   0   0)  (
      // 0   1  -1)". Grid rows count from 1, hence i + 1.
      wk::Set_Cell_Text(ED_Angles_Dialog, ED_Grid, i + 1, 5,
                        Format_IO::Write("(2(a,3i4),a)", "(", h1[0], h1[1], h1[2], ")  (", h2[0],
                                         h2[1], h2[2], ")"));
      wk::Set_Cell_Text(ED_Angles_Dialog, ED_Grid, i + 1, 6,
                        Format_IO::Write("(a,3i4,a)", "[", z[0], z[1], z[2], "]"));
    }
  }
}

// Sets up the state and display, then waits for messages and passes each to its handler until the
// Exit command or the closing of the main window. One message is finished before the next is
// fetched, so the handlers can share the state without locks.
void GENERAL_PROC() {
  Exit_Request() = 0;
  INIT_GLOBAL_PARAMETERS();
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, true);
  // Button releases stay on: one released before its press was handled
  // would otherwise be lost and leave a drag that never ends.
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, true);
  INIT_DISPLAY();
  WRITE_LOGO_OCULANE();
  for (int c : {Close, Print, View_2D, View_3D}) wk::Set_Menu_Enabled(c, false);
  State().Mouse_Drag = false;
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Menu_Command) {
      EVENTO_MENU(m.value);
      // The request is tested right after the menu handler, the one place in the loop where it can
      // have been set.
      if (Exit_Request() == 1) break;
    } else if (m.kind == wk::Message_Kind::Resize && m.window == 0) {
      EVENTO_RESIZE();
    } else if (m.kind == wk::Message_Kind::Expose && m.window == 0) {
      EVENTO_EXPOSE();
    } else if (m.kind == wk::Message_Kind::Field_Changed) {
      EVENTO_FIELDCHANGED(m);
    } else if (m.kind == wk::Message_Kind::Push_Button) {
      EVENTO_PUSHBUTTON(m);
    } else if (m.kind == wk::Message_Kind::Mouse_Down) {
      EVENTO_MOUSEBUTDOWN(m);
    } else if (m.kind == wk::Message_Kind::Mouse_Up) {
      EVENTO_MOUSEBUTUP(m);
    } else if (m.kind == wk::Message_Kind::Mouse_Move) {
      EVENTO_MOUSEMOVE(m);
    } else if (m.kind == wk::Message_Kind::Close_Request) {
      // Tested ahead of the general case for child windows, because the stored number must be set
      // to -1 as well. Otherwise the mouse handlers would go on comparing against a window that is
      // gone.
      if (m.window == State().Contour_Window && m.window > 0) {
        wk::Close_Window(m.window);
        State().Contour_Window = -1;
      } else if (m.window == Recip_Cells_Dialog || m.window == ED_Angles_Dialog ||
                 m.window == Dynamic_Cell_Dialog) {
        // The close box of a modeless dialog acts as its Exit button.
        EVENTO_PUSHBUTTON({wk::Message_Kind::Push_Button, m.window, Dialog_Field::Exit_Button});
      } else if (m.window != 0) {
        // Other child windows, such as the text editor, have no state to tidy and are just closed.
        wk::Close_Window(m.window);
      } else {
        break;
      }
    }
  }
  // Mouse moves and field changes were switched on for this loop and are switched off again on
  // both ways out.
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, false);
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, false);
}

}  // namespace Oculane
