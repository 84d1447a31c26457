// Oculane's event loop and the file and plane-view commands.
#include "reciprocal_viewer/oculane/oculane_gene.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_plot.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace Oculane {

namespace {

namespace wk = Window_Kit;
using namespace Command;

void List_Plane_And_Draw() {
  Viewer_State& s = State();
  LIST_REFLEC_PLANE(s.Plane_Axes[0], s.Plane_Axes[1], s.D_min);
  if (s.Input_Error) return;
  SET_SCALE_LIMITS();
  DRAW_PLOT();
}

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
  s.Plane_Axes = {Vec3{1, 0, 0}, Vec3{0, 1, 0}};
  s.View_Axis = 3;
  LIST_REFLEC_PLANE(s.Plane_Axes[0], s.Plane_Axes[1], s.D_min);
  if (s.Input_Error) return;
  REFLEC_OBS_LIMITS();
  SET_SCALE_LIMITS();
  if (s.Obs_Reflections.NRef > 0) {
    s.Show_Observed = true;
    wk::Set_Menu_Checked(Observed, true);
    wk::Set_Menu_Checked(I_Obs, true);
  }
  DRAW_PLOT();
}

void Open_Command() {
  Viewer_State& s = State();
  SELECT_FILE();
  READ_INPUT_FILE();
  if (s.Input_Error) return;
  s.Output_Base = std::filesystem::path(s.Input_File).stem().string();
  if (s.Geometry_Code == -1) {
    Open_Plane_View();
  } else {
    // The 3D view of measured reflections is not part of this program yet.
    ORBX_Messages::Show_Warning_Box(
        "This file describes measured reflections (diffractometer geometry or electron "
        "diffraction planes): only the reciprocal plane view is available");
  }
}

void Close_Command() {
  Viewer_State& s = State();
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

void Export(const std::string& extension, wk::Export_Format format) {
  const int w = std::max(1, wk::Drawing_Width(0));
  const int h = std::max(1, wk::Drawing_Height(0));
  const std::string name = Export_File_Name(extension);
  if (!wk::Begin_Hardcopy(name, format, w, h)) {
    ORBX_Messages::Show_Error_Box("The plot could not be exported to " + name);
    return;
  }
  DRAW_PLOT();
  if (!wk::End_Hardcopy()) ORBX_Messages::Show_Error_Box("The plot could not be written to " + name);
  wk::Select_Drawing(0);
}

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

void Direction(int command, int axis, const Vec3& u1, const Vec3& u2) {
  Viewer_State& s = State();
  if (wk::Menu_Checked(command)) return;
  s.Plane_Axes = {u1, u2};
  s.View_Axis = axis;
  for (int c : {A_Star, B_Star, C_Star, Zone_Axis}) wk::Set_Menu_Checked(c, c == command);
  for (int c : {Up, Down, Recip_Cell}) wk::Set_Menu_Enabled(c, true);
  List_Plane_And_Draw();
}

void Toggle(int command, bool& flag) {
  const bool on = !wk::Menu_Checked(command);
  flag = on;
  wk::Set_Menu_Checked(command, on);
}

}  // namespace

int& Exit_Request() {
  static int request = 0;
  return request;
}

std::string Export_File_Name(const std::string& extension) {
  return State().Output_Base + extension;
}

void EVENTO_MENU(int command) {
  Viewer_State& s = State();
  Exit_Request() = 0;
  switch (command) {
    case Open: Open_Command(); break;
    case Close: Close_Command(); break;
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
    case PostScript: Export(".pdf", wk::Export_Format::Pdf); break;
    case Metafile: Export(".svg", wk::Export_Format::Svg); break;
    case Exit: Exit_Request() = 1; break;
    case Edit_Input:
      if (!s.Input_File.empty()) Editor_Window(s.Input_File);
      break;
    case Open_In_Editor: {
      const auto chosen = wk::Select_File(wk::File_Mode::Open, "All files|*.*|", "Editing-a-File");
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
      DRAW_PLOT();
      break;
    case About: ABOUT(); break;
    case A_Star: Direction(command, 1, {0, 1, 0}, {0, 0, 1}); break;
    case B_Star: Direction(command, 2, {1, 0, 0}, {0, 0, 1}); break;
    case C_Star: Direction(command, 3, {1, 0, 0}, {0, 1, 0}); break;
    case Up:
    case Down:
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
      if (s.Plot_2D) DRAW_PLOT();
      break;
    case Recip_Cell:
      Toggle(command, s.Plot_Recip_Cell);
      if (s.Plot_2D) DRAW_PLOT();
      break;
    default: break;
  }
}

void GENERAL_PROC() {
  Exit_Request() = 0;
  INIT_GLOBAL_PARAMETERS();
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, true);
  INIT_DISPLAY();
  WRITE_LOGO_OCULANE();
  for (int c : {Close, Print, View_2D, View_3D}) wk::Set_Menu_Enabled(c, false);
  State().Mouse_Drag = false;
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Menu_Command) {
      EVENTO_MENU(m.value);
      if (Exit_Request() == 1) break;
    } else if (m.kind == wk::Message_Kind::Resize && m.window == 0) {
      if (State().Plot_2D) {
        SET_SCALE_LIMITS();
        DRAW_PLOT();
      } else {
        WRITE_LOGO_OCULANE();
      }
    } else if (m.kind == wk::Message_Kind::Close_Request) {
      if (m.window == State().Contour_Window && m.window > 0) {
        wk::Close_Window(m.window);
        State().Contour_Window = -1;
      } else if (m.window != 0) {
        wk::Close_Window(m.window);
      } else {
        break;
      }
    }
  }
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, false);
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, false);
}

}  // namespace Oculane
