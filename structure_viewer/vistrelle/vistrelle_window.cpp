// Vistrelle's main window, its commands and its message loop.
#include "vistrelle_window.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cmath>
#include <optional>
#include <filesystem>
#include <system_error>

#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "vistrelle_dialogs.h"
#include "vtl_reader.h"
#include "vtl_writer.h"
#include "window_kit/window_kit.h"

namespace Vistrelle {

namespace wk = Window_Kit;

namespace {

constexpr const char* Program_Title = "Vistrelle Ver-2.0";
// The timer's identifier: Set_Continuous starts and stops it, and the message loop compares timer
// messages with it, so the three must use the same number.
constexpr int Poll_Timer = 1;
// The size of an exported picture, in pixels.
constexpr int Export_Width = 600, Export_Height = 480;
// The size the splash is placed by, and how long it stands.
constexpr int Splash_Width = 483, Splash_Height = 427, Splash_Milliseconds = 2000;

// The icon defaults to Stop because most callers report a failure; those with a notice or a
// warning pass their own.
void Box(std::string_view text, wk::Box_Icon icon = wk::Box_Icon::Stop) {
  wk::Message_Box(wk::Box_Buttons::OK, icon, text, "Vistrelle");
}

// While continuous reading is on, its notice stands in the place of the file name. Callers run
// this after they change either the name or the mode, since nothing else refreshes the field.
void Show_File_Status() {
  Viewer_State& v = Viewer();
  wk::Set_Field_Text(Dialogs::Id::Panel, Dialogs::Field::Status,
                     v.Continuous_Read ? "READ CONTINUOUS" : v.File_Name);
}

void Draw() {
  Viewer_State& v = Viewer();
  // The drawing context has to be current before the renderer is called. When there is no pane to
  // select, the frame is skipped and the rest of the program goes on.
  if (!wk::Select_GL(0)) return;
  // The size is taken afresh for each frame, which follows a resized pane and also undoes the size
  // that Export_Graphics leaves in the view.
  v.Scene.View.Window_Width = wk::Drawing_Width(0);
  v.Scene.View.Window_Height = wk::Drawing_Height(0);
  v.Renderer.Draw_Scene(v.Scene);
  wk::Show_GL(0);
}

void Open_File() {
  const auto name = wk::Select_File(wk::File_Mode::Open,
                                    "Vistrelle Input File (*.vtl or *.cfl))|*.vtl;*.cfl|",
                                    "Open Vistrelle files");
  if (!name) return;
  // A file that is refused leaves the scene on show and its name (Save
  // must not write over the file that was refused).
  const std::string shown = Viewer().File_Name;
  // Read_Current_File takes the name from the shared state and not as an argument, so the name
  // must be in place before the call and be put back when it returns false.
  Viewer().File_Name = *name;
  if (!Read_Current_File(true)) Viewer().File_Name = shown;
}

// Close: the scene's atoms, bonds and moments go; box and group return to
// their defaults; the file name, the cell and the k vectors stay.
// Asks whether to save the scene, and saves it on Yes.
void Offer_Save() {
  if (wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question,
                      "Do you want to save the changes ?", "Save") == wk::Pressed_Yes)
    Save_Current_File(false);
}

// May be called whether the editor is open, was never opened or has just been closed by its own
// close request: the existence test keeps the window from being closed twice, and the handle and
// the name are cleared in each case.
void Close_Editor() {
  Viewer_State& v = Viewer();
  if (v.Editor_Window && wk::Window_Exists(v.Editor_Window)) wk::Close_Window(v.Editor_Window);
  v.Editor_Window = 0;
  v.Edited_File.clear();
}

void Close_Scene() {
  // The offer comes before Close_Editor, because Save_Current_File looks at whether the editor
  // still holds the file and tells the writer so. With no file name there is no question.
  if (!Viewer().File_Name.empty()) Offer_Save();
  Close_Editor();
  Vtl_Scene::Scene& s = Viewer().Scene;
  Vtl_Scene::Init_Box_Defaults(s);
  Vtl_Scene::Set_Default_Group_P1(s);
  s.Atoms.Free();
  s.Bonds.clear();
  s.Magnetic_Atoms.clear();
  Vtl_Scene::Poly_List_Free(s);
  Viewer().Modified = false;
  // The renderer is told after the lists have been emptied, and the dialogs are filled last, so
  // both work from the scene as it is now.
  Viewer().Renderer.Scene_Edited();
  Vistrelle::Dialogs::Refresh_All_Dialogs(s);
}

// The scene file in the editor's child window; one editor at a time.
void Edit_File() {
  Viewer_State& v = Viewer();
  // A handle that is not zero does not prove that an editor is open, so the window's existence is
  // asked as well. With no file name there is nothing to edit.
  if (v.File_Name.empty() || (v.Editor_Window && wk::Window_Exists(v.Editor_Window))) return;
  std::string text, line;
  const int unit = File_Units::Open_For_Reading(v.File_Name);
  if (unit < 0) {
    Box("The file " + v.File_Name + " cannot be opened");
    return;
  }
  while (File_Units::Read_Line(unit, line) == 0) text += line + "\n";
  File_Units::Close(unit);
  v.Editor_Window =
      wk::Open_Child_Window("Edition of file: " + std::string(ORBX_Kit::Trim(v.File_Name)));
  wk::Make_Text_Pane(v.Editor_Window, wk::Pane_Mode::Editable);
  wk::Set_Pane_Text(v.Editor_Window, text);
  // The name is kept apart from File_Name, which Save As or Open may change while the editor stays
  // open. Save_Current_File compares the two to find out whether the editor shows the file being
  // written.
  v.Edited_File = v.File_Name;
}

void Export_Graphics() {
  if (!wk::Has_GL_Pane(0)) {
    Box(wk::No_GL_Text, wk::Box_Icon::Exclamation);
    return;
  }
  const auto name = wk::Select_File(wk::File_Mode::Save, "Bitmap file|*.bmp|", "Save as Bitmap");
  if (!name) return;
  // The scene drawn afresh into a picture of the export's size; the pane
  // gets its own size back at the next frame.
  Viewer_State& v = Viewer();
  // Stays false when the bitmap cannot be begun as well as when it cannot be finished, so one
  // message serves both failures.
  bool written = false;
  if (wk::Begin_GL_Bitmap(0, Export_Width, Export_Height)) {
    // The view must have the picture's size before Draw_Scene, which is given no other size: 600
    // by 480 here, whatever the pane measures.
    v.Scene.View.Window_Width = Export_Width;
    v.Scene.View.Window_Height = Export_Height;
    v.Renderer.Draw_Scene(v.Scene);
    written = wk::End_GL_Bitmap(0, *name);
  }
  if (!written) Box("The picture cannot be written to " + *name);
}

void Show_Manual() {
  // Vistrelle_Main takes the directory from the KESTRANO environment variable, trimmed, and it is
  // empty when the variable is not set. The page is looked for in its Html subdirectory.
  const std::string dir = Viewer().Install_Dir;
  if (dir.empty()) {
    Box("The manual cannot be shown: KESTRANO does not name the installation directory",
        wk::Box_Icon::Information);
    return;
  }
  const std::string file = OS::Join_Path(OS::Join_Path(dir, "Html"), "vistrelle.html");
  if (wk::Show_Help(file) == 0) Box("The help page " + file + " cannot be shown");
}

// The route for menu and tool bar commands that change what the scene holds: the change runs at
// once, then the renderer is told and the scene is marked as unsaved. A handler that changed the
// scene directly would leave old lists on show and no question at exit.
template <class F>
void Edit_Scene(F change) {
  change(Viewer().Scene);
  Viewer().Renderer.Scene_Edited();
  Viewer().Modified = true;
}

// Does for the dialogs what Edit_Scene does for commands, but by the kind of change the dialog
// reports.
void Dialog_Effect(Dialogs::Effect e) {
  Viewer_State& v = Viewer();
  switch (e) {
    case Dialogs::Effect::Scene:
      v.Renderer.Scene_Edited();
      v.Modified = true;
      break;
    case Dialogs::Effect::Shapes:
      // The unit shapes are built in the drawing context, so they are rebuilt only when it can be
      // selected; the scene is marked for compiling in either case.
      if (wk::Select_GL(0)) v.Renderer.Set_Full_Quality_Lists(v.Scene);
      v.Renderer.Scene_Edited();
      break;
    case Dialogs::Effect::View:
    // Nothing to do: the message loop draws a frame after the message, and that frame takes the
    // light and material as they now are.
    case Dialogs::Effect::None:
      break;
  }
}

// The pictures of the panel's buttons, in the units of their square (y up).
enum class Panel_Picture { Rotate, Zoom, Pan, Centre, Continuous };

void Filled_Triangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  const double x[] = {x1, x2, x3}, y[] = {y1, y2, y3};
  wk::Draw_Polygon(x, y);
}

void Paint_Panel_Picture(Panel_Picture p) {
  wk::Set_Colour(wk::Colour{20, 50, 120});
  wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  // Each picture starts with outlines. The cases that need solid arrow heads or a solid dot switch
  // the fill after their circles are drawn, or the rings would come out as discs.
  wk::Set_Fill(wk::Fill_Style::Outline);
  switch (p) {
    case Panel_Picture::Rotate:  // three quarters of a turn, its arrow head at the end
      wk::Draw_Arc(0.5, 0.5, 0.3, 90.0, 270.0);
      wk::Set_Fill(wk::Fill_Style::Solid);
      // The arc ends at the right of its circle, at x = 0.5 + 0.3 = 0.8, which is the middle of
      // the head's base from 0.66 to 0.94.
      Filled_Triangle(0.66, 0.5, 0.94, 0.5, 0.8, 0.72);
      break;
    case Panel_Picture::Zoom:  // a magnifier
      wk::Draw_Circle(0.42, 0.58, 0.24);
      wk::Set_Line_Style(wk::Line_Style::Solid, 3);
      // The handle starts at the lens's rim: the circle's lower right point is 0.24 × 0.707 = 0.17
      // from the centre each way, at about (0.59, 0.41).
      wk::Draw_Line(0.6, 0.4, 0.86, 0.14);
      break;
    case Panel_Picture::Pan:  // arrows to the four sides
      wk::Draw_Line(0.18, 0.5, 0.82, 0.5);
      wk::Draw_Line(0.5, 0.18, 0.5, 0.82);
      wk::Set_Fill(wk::Fill_Style::Solid);
      // Each head has its tip 0.06 from the edge and its base at 0.24, so it covers the end of the
      // line, which stops at 0.18.
      Filled_Triangle(0.06, 0.5, 0.24, 0.38, 0.24, 0.62);
      Filled_Triangle(0.94, 0.5, 0.76, 0.38, 0.76, 0.62);
      Filled_Triangle(0.5, 0.06, 0.38, 0.24, 0.62, 0.24);
      Filled_Triangle(0.5, 0.94, 0.38, 0.76, 0.62, 0.76);
      break;
    case Panel_Picture::Centre:  // a ring with its cross hairs and middle
      wk::Draw_Circle(0.5, 0.5, 0.3);
      // The hairs cross the ring, whose left side is at 0.5 - 0.3 = 0.2, and stop at 0.36, which
      // leaves a gap around the middle dot.
      wk::Draw_Line(0.04, 0.5, 0.36, 0.5);
      wk::Draw_Line(0.64, 0.5, 0.96, 0.5);
      wk::Draw_Line(0.5, 0.04, 0.5, 0.36);
      wk::Draw_Line(0.5, 0.64, 0.5, 0.96);
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Draw_Circle(0.5, 0.5, 0.06);
      break;
    case Panel_Picture::Continuous:  // a clock
      wk::Draw_Circle(0.5, 0.5, 0.38);
      wk::Draw_Line(0.5, 0.5, 0.5, 0.78);
      wk::Draw_Line(0.5, 0.5, 0.7, 0.42);
      break;
  }
}

// A bitmap of one of those pictures on the grey of a raised button (0
// when none can be made).
int Panel_Bitmap(Panel_Picture p) {
  return wk::Painted_Strip(1, 24, wk::Colour{232, 232, 232}, [p](int) { Paint_Panel_Picture(p); });
}

// The drawing panel under the picture: the mouse mode, re-centring,
// continuous reading and the file's status.  Its buttons show pictures,
// their captions as tips.
void Load_Panel() {
  namespace f = Dialogs::Field;
  using P = Panel_Picture;
  const int pictures[] = {Panel_Bitmap(P::Rotate), Panel_Bitmap(P::Zoom), Panel_Bitmap(P::Pan),
                          Panel_Bitmap(P::Centre), Panel_Bitmap(P::Continuous)};
  wk::Dialog_Layout d{.id = Dialogs::Id::Panel};
  wk::Field mode{.id = f::Mouse_Mode, .kind = wk::Field_Kind::Radio_Group, .column = 0};
  // The order is a rule: Panel_Changed casts the chosen position, counted from 1, straight to
  // Mouse_Mode. An item moved or inserted here needs the same change in that enumeration and in
  // the range test there.
  mode.items = {"Rotate", "Zoom", "Pan"};
  mode.item_pictures = {pictures[0], pictures[1], pictures[2]};
  mode.across = true;
  mode.push_like = true;
  wk::Field centre{
      .id = f::Recentre, .kind = wk::Field_Kind::Push_Button, .text = "Centre", .column = 1};
  centre.picture = pictures[3];
  wk::Field continuous{.id = f::Continuous, .kind = wk::Field_Kind::Check_Box, .text = "Read continuous",
                       .column = 2};
  continuous.push_like = true;
  continuous.picture = pictures[4];
  d.fields = {
      mode, centre, continuous, {.id = f::Status, .kind = wk::Field_Kind::Text, .column = 3}};
  wk::Load_Dialog(d);
  // The dialog keeps copies of the pictures.
  for (int bitmap : pictures) wk::Destroy_Bitmap(bitmap);
  // Starts the buttons at the first choice, Rotate.
  wk::Set_Field_Choice(Dialogs::Id::Panel, f::Mouse_Mode, 1);
  wk::Set_Field_Read_Only(Dialogs::Id::Panel, f::Status, true);
}

void Set_Continuous(bool on) {
  Viewer_State& v = Viewer();
  // Panel_Changed calls this for each change on the panel, a new mouse mode included. Without this
  // test, such a call would start the timer again and count the file's present stamp as read, and
  // a change not yet picked up would be lost.
  if (on != v.Continuous_Read) {
    v.Continuous_Read = on;
    if (on) {
      // The file as it stands counts as already read, so ticking the box does not itself load it;
      // the first later change does.
      v.Watch.Read_Now(Stamp_Of(v.File_Name));
      wk::Start_Timer(Poll_Timer, Continuous_Poll_Interval);
    } else {
      wk::Stop_Timer(Poll_Timer);
    }
  }
  Show_File_Status();
}

// A change on the panel (or its OK): the mode of its radio buttons, and
// continuous reading while its check box is ticked.
void Panel_Changed() {
  const int mode = wk::Field_Choice(Dialogs::Id::Panel, Dialogs::Field::Mouse_Mode);
  // A choice outside 1 to 3, such as no button chosen, leaves the mode as it was.
  if (mode >= 1 && mode <= 3) Viewer().Mode = static_cast<Mouse_Mode>(mode);
  Set_Continuous(wk::Field_Checked(Dialogs::Id::Panel, Dialogs::Field::Continuous));
}

// Builds the table that the message loop looks commands up in. The handlers outlive this function,
// so they hold copies of what they capture and fetch the state through Viewer() each time they
// run.
wk::Command_Table Commands() {
  using S = Vtl_Scene::Scene;
  wk::Command_Table t;
  t[Command::Open] = Open_File;
  t[Command::Reload] = [] {
    if (!Viewer().File_Name.empty()) Read_Current_File(false);
  };
  t[Command::Close] = Close_Scene;
  t[Command::Export_Graphics] = Export_Graphics;
  t[Command::Exit] = [] {
    // The question comes first, while the scene is whole. The renderer is then released with its
    // context current, and the loop draws no further frame.
    if (Viewer().Modified) Offer_Save();
    if (wk::Select_GL(0)) Viewer().Renderer.Release();
  };
  t[Command::Save] = [] { Save_Current_File(false); };
  t[Command::Save_As] = [] { Save_Current_File(true); };
  // The tool bar has its own identifiers for these commands. The handlers are copied, so these
  // three lines must stay below the ones that fill Open, Save and Save_As.
  t[Command::Open_File] = t[Command::Open];
  t[Command::Save_File] = t[Command::Save];
  t[Command::Save_As_File] = t[Command::Save_As];
  t[Command::Edit_File] = Edit_File;
  t[Command::List_Moments] = List_Magnetic_Moments;
  for (auto [command, dialog] :
       {std::pair{Command::Symmetry, Dialogs::Id::Symmetry},
        {Command::Lattice_Parameters, Dialogs::Id::Cell}, {Command::Atoms, Dialogs::Id::Atoms},
        {Command::Bonds, Dialogs::Id::Bonds}, {Command::K_Vectors, Dialogs::Id::Magnetic_Phase},
        {Command::Magnetic_Operators, Dialogs::Id::Magnetic_Operators},
        {Command::Graphics, Dialogs::Id::Graphics}, {Command::Lamp, Dialogs::Id::Lamp},
        {Command::Box_Limits, Dialogs::Id::Box}, {Command::Axes, Dialogs::Id::Axes},
        {Command::Magnetic_Moment, Dialogs::Id::Moment}})
    t[command] = [d = dialog] { wk::Show_Dialog(d); };
  t[Command::Manual] = Show_Manual;
  // Makes the handler for one state of the cell. Hiding passes no value for Multiple, so that
  // setting is kept: after Multiple_Cells, Hide_Cell sets Hidden and leaves Multiple true.
  auto cell = [](bool hidden, std::optional<bool> multiple) {
    return [=] {
      Edit_Scene([&](S& s) {
        // A scene may have no cell, and then there is nothing to flag.
        if (!s.Cell) return;
        s.Cell->Hidden = hidden;
        if (multiple) s.Cell->Multiple = *multiple;
      });
    };
  };
  // The colour chooser's red, green and blue over 256, as the scene file
  // keeps colours (alpha 1).
  auto chosen = [](const Scene_Lists::Colour& now, const char* title) -> std::optional<Scene_Lists::Colour> {
    // Rounding gives back exactly what was stored as n / 256: 128 is kept as 0.5 and returns as
    // 128. The clamp is for a full 1.0, which would give 256 and becomes 255.
    auto byte = [](float f) { return std::clamp(static_cast<int>(std::lround(f * 256)), 0, 255); };
    const auto c = wk::Choose_Colour({byte(now[0]), byte(now[1]), byte(now[2])}, title);
    // A cancelled chooser gives no colour, and the callers then leave the scene untouched.
    if (!c) return std::nullopt;
    return Scene_Lists::Colour{c->red / 256.0f, c->green / 256.0f, c->blue / 256.0f, 1.0f};
  };
  // The background belongs to the view, so it is set without Edit_Scene: no list is compiled
  // again, the scene is not marked as modified, and the next frame shows the colour.
  t[Command::Background] = [chosen] {
    Viewer_State& v = Viewer();
    if (const auto c = chosen(v.Scene.View.Background_Colour, "Background color"))
      v.Scene.View.Background_Colour = *c;
  };
  t[Command::Cell_Colour] = [chosen] {
    Viewer_State& v = Viewer();
    if (!v.Scene.Cell) return;
    if (const auto c = chosen(v.Scene.Cell->Line_Colour, "Change cell color"))
      Edit_Scene([&](S& s) { s.Cell->Line_Colour = *c; });
  };
  t[Command::About] = [] { wk::Run_Dialog(Dialogs::Id::About); };
  t[Command::Hide_Cell] = cell(true, std::nullopt);
  t[Command::Single_Cell] = cell(false, false);
  t[Command::Multiple_Cells] = cell(false, true);
  t[Command::Hide_Axes] = [] { Edit_Scene([](S& s) { s.Axes.Hidden = true; }); };
  t[Command::Show_Axes] = [] { Edit_Scene([](S& s) { s.Axes.Hidden = false; }); };
  // The atom and bond pages show the flags as they now are.
  auto atoms = [](void (Scene_Lists::Atom_List::*flag)(bool), bool hidden) {
    return [=] {
      Edit_Scene([&](S& s) { (s.Atoms.*flag)(hidden); });
      Dialogs::Refresh_Atom_Page(Viewer().Scene);
    };
  };
  t[Command::Hide_Atoms] = atoms(&Scene_Lists::Atom_List::Flag_All, true);
  t[Command::Show_Atoms] = atoms(&Scene_Lists::Atom_List::Flag_All, false);
  t[Command::Hide_H_Atoms] = atoms(&Scene_Lists::Atom_List::Flag_Hydrogens, true);
  t[Command::Show_H_Atoms] = atoms(&Scene_Lists::Atom_List::Flag_Hydrogens, false);
  // Hides or shows every element of one of the scene's lists.
  auto flag = [](auto list, bool hidden) {
    return [=] {
      Edit_Scene([&](S& s) {
        for (auto& e : s.*list) e.Hidden = hidden;
      });
    };
  };
  t[Command::Hide_Bonds] = [=] {
    // The maker returns a handler, and the second pair of parentheses runs it at once, so the
    // flags are set before the bond page is filled.
    flag(&S::Bonds, true)();
    Dialogs::Refresh_Bond_Page(Viewer().Scene);
  };
  t[Command::Show_Bonds] = [=] {
    flag(&S::Bonds, false)();
    Dialogs::Refresh_Bond_Page(Viewer().Scene);
  };
  t[Command::Hide_Moments] = flag(&S::Magnetic_Atoms, true);
  t[Command::Show_Moments] = flag(&S::Magnetic_Atoms, false);
  return t;
}

wk::Root_Window_Layout Layout() {
  using wk::Item;
  using wk::Popup;
  using wk::Separator;
  wk::Root_Window_Layout l;
  l.title = Program_Title;
  l.width = 800;
  l.height = 640;
  l.menu = {
      Popup("&File", {Item(Command::New, "&New"), Item(Command::Open, "&Open"),
                      Item(Command::Reload, "Reload File"), Item(Command::Save, "&Save"),
                      Item(Command::Save_As, "S&ave as"), Item(Command::Close, "&Close"),
                      Separator(), Item(Command::Export_Graphics, "Export Graphics"), Separator(),
                      Item(Command::Exit, "E&xit")}),
      Popup("&Crystal Structure",
            {Item(Command::Symmetry, "Symmetry"),
             Item(Command::Lattice_Parameters, "Lattice parameters"),
             Item(Command::Atoms, "Atoms"), Item(Command::Bonds, "Bonds"),
             Item(Command::Polyhedra, "Polyhedra")}),
      Popup("&Magnetic structure",
            {Item(Command::K_Vectors, "Lattice and K vectors"),
             Item(Command::Magnetic_Operators, "Magnetic Operators"),
             Item(Command::Magnetic_Atoms, "Magnetic atoms"),
             Item(Command::List_Moments, "List magnetic moments")}),
      Popup("&Options", {Popup("General", {Item(Command::Graphics, "Graphics"),
                                          Item(Command::Lamp, "Lamp")}),
                        Item(Command::Box_Limits, "Box limits"), Item(Command::Axes, "Axes"),
                        Item(Command::Magnetic_Moment, "Magnetic moment")}),
      Popup("&Help", {Item(Command::Manual, "Manual"), Item(Command::About, "&About")}),
  };
  // Each button with a painted picture of a few letters, a colour per group.
  constexpr int File_Colour = 0x1F5FAF, Cell_Colour = 0x505050, Axes_Colour = 0x2E7D32,
                Atom_Colour = 0x8A4A1F, Bond_Colour = 0x6A3D9A, Moment_Colour = 0x1F6F8A;
  constexpr auto b = wk::Painted_Button;
  // A button left at its defaults stands as the space between two groups.
  const wk::Tool_Button gap{};
  l.tool_bars = {
      {.buttons = {b(Command::New_File, "New File", "Nw", File_Colour),
                   b(Command::Open_File, "Open File", "Op", File_Colour),
                   b(Command::Reload, "Reload File", "Re", File_Colour),
                   b(Command::Save_File, "Save File", "Sv", File_Colour),
                   b(Command::Save_As_File, "Save as ...", "As", File_Colour),
                   b(Command::Edit_File, "Edit *.vtl file", "Ed", File_Colour)}},
      {.buttons = {b(Command::Background, "Background color", "Bg", Cell_Colour), gap,
                   b(Command::Hide_Cell, "Hide Cell", "C-", Cell_Colour),
                   b(Command::Single_Cell, "Display single cell", "C1", Cell_Colour),
                   b(Command::Multiple_Cells, "Display multiple cells", "Cn", Cell_Colour),
                   b(Command::Cell_Colour, "Change cell color", "Cc", Cell_Colour), gap,
                   b(Command::Hide_Axes, "Hide axes", "X-", Axes_Colour),
                   b(Command::Show_Axes, "Display axes", "X+", Axes_Colour), gap,
                   b(Command::Hide_Atoms, "Hide atoms", "A-", Atom_Colour),
                   b(Command::Show_Atoms, "Display atoms", "A+", Atom_Colour),
                   b(Command::Show_H_Atoms, "Display H atoms", "H+", Atom_Colour),
                   b(Command::Hide_H_Atoms, "Hide H atoms", "H-", Atom_Colour), gap,
                   b(Command::Hide_Bonds, "Hide bonds", "B-", Bond_Colour),
                   b(Command::Show_Bonds, "Display bonds", "B+", Bond_Colour), gap,
                   b(Command::Hide_Moments, "Hide moments", "M-", Moment_Colour),
                   b(Command::Show_Moments, "Display moments", "M+", Moment_Colour)}}};
  l.status_parts = {-1};
  return l;
}

// A drag on the pane: rotate by the trackball, zoom or pan.
void Mouse_Message(const wk::Message& m) {
  Viewer_State& v = Viewer();
  const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
  // Buttons numbered above the right one start no drag. The left and right buttons act alike,
  // since the panel's mode decides what the drag does.
  if (m.kind == wk::Message_Kind::Mouse_Down && m.value <= wk::Right_Button) {
    // The coarser shapes keep the picture moving during the drag; the release of the button brings
    // the full ones back.
    v.Renderer.Set_Fast_Quality_Lists(v.Scene);
    // Both starting points are set whatever the mode: rotation goes on from the projected point,
    // zoom and pan from the plain one.
    v.Drag_Start = Vtl_Scene::Trackball_Project(m.x, m.y, w, h);
    v.Last_Point = {m.x, m.y};
    v.Dragging = true;
  } else if (m.kind == wk::Message_Kind::Mouse_Up) {
    // A release without a press that began a drag here is passed over, so the full shapes are not
    // rebuilt for nothing.
    if (!v.Dragging) return;
    v.Dragging = false;
    if (wk::Select_GL(0)) v.Renderer.Set_Full_Quality_Lists(v.Scene);
  } else if (m.kind == wk::Message_Kind::Mouse_Move && v.Dragging) {
    switch (v.Mode) {
      case Mouse_Mode::Rotate: {
        const Scene_Lists::Vec3 p = Vtl_Scene::Trackball_Project(m.x, m.y, w, h);
        Vtl_Scene::Apply_View_Rotation(v.Scene.View,
                                       Vtl_Scene::Trackball_Rotation(v.Drag_Start, p));
        // The point moves along with the mouse, so each message adds just the turn since the last
        // one. Kept at the press, it would apply the whole turn again at each move.
        v.Drag_Start = p;
        break;
      }
      case Mouse_Mode::Zoom:
        // The step depends on the number of move messages and not on the distance: three moves
        // with growing y multiply the zoom by 1.05 three times, about 1.158.
        v.Scene.View.Zoom *= m.y > v.Last_Point[1] ? 1.05f : 0.95f;
        v.Last_Point[1] = m.y;
        break;
      case Mouse_Mode::Pan:
        Vtl_Scene::Pan_View(v.Scene.View, v.Last_Point[0], v.Last_Point[1], m.x, m.y);
        // Pan_View is given the way from the last point to this one, so both coordinates are
        // carried on; zoom above needs y alone.
        v.Last_Point = {m.x, m.y};
        break;
    }
  }
}

void Other_Message(const wk::Message& m) {
  switch (m.kind) {
    case wk::Message_Kind::Mouse_Down:
    case wk::Message_Kind::Mouse_Up:
    case wk::Message_Kind::Mouse_Move:
      if (m.window == 0) Mouse_Message(m);
      break;
    case wk::Message_Kind::Close_Request:
      if (wk::Dialog_Loaded(m.window)) {
        // A dialog is hidden and not closed, because it is loaded once at the start and the menu
        // command merely shows it again.
        wk::Hide_Dialog(m.window);
      } else if (m.window != 0) {
        wk::Close_Window(m.window);
        // The window is already closed here; Close_Editor then clears the handle and the edited
        // name, so that Edit_File can open a new editor.
        if (m.window == Viewer().Editor_Window) Close_Editor();
      }
      break;
    case wk::Message_Kind::Push_Button:
      if (m.window == Dialogs::Id::Panel) {
        // Takes back the shift alone; the rotation and the zoom stay.
        if (m.value == Dialogs::Field::Recentre) Viewer().Scene.View.Pan = {0, 0};
        if (m.value == wk::OK_Button) Panel_Changed();
      } else if (m.value == wk::Cancel_Button)
        wk::Hide_Dialog(m.window);
      else
        Dialog_Effect(Dialogs::Button_Pressed(Viewer().Scene, m.window, m.value));
      break;
    case wk::Message_Kind::Field_Changed:
      if (m.window == Dialogs::Id::Panel)
        Panel_Changed();
      else
        Dialog_Effect(Dialogs::Field_Changed(Viewer().Scene, m.window, m.value));
      break;
    default:
      break;
  }
}

// True when the file was read again.
bool Continuous_Turn() {
  Viewer_State& v = Viewer();
  if (!v.Continuous_Read || v.File_Name.empty()) return false;
  if (!v.Watch.Poll(Stamp_Of(v.File_Name))) return false;
  // Unlike Read_Current_File, this shows no message box for a refusal or for notes, which could
  // otherwise come up at one change after another while another program writes the file. The view
  // argument is false, as for Reload.
  const Vtl_Reader::Read_Result r = Vtl_Reader::Read_Vtl_File(v.File_Name, v.Scene, false);
  // A refused text (caught half-written) is read again at its next change.
  if (!r.Ok) return false;
  ++v.Reads;
  // The box stays the one the box dialog holds, whatever the file says.
  Dialogs::Apply_Box(v.Scene);
  v.Renderer.Scene_Edited();
  // The open dialogs show the scene just read, as after any other reading.
  Dialogs::Refresh_All_Dialogs(v.Scene);
  return true;
}

}  // namespace

// The one state shared by the handlers and the message loop, made at the first call.
// Vistrelle_Main resets it when it starts.
Viewer_State& Viewer() {
  static Viewer_State state;
  return state;
}

// Gives no stamp when the size or the time cannot be had, as for a missing file; the error_code
// forms report this without throwing. The size is kept beside the time so that two writes with the
// same time but different lengths still differ.
std::optional<File_Stamp> Stamp_Of(const std::string& path) {
  std::error_code e;
  const auto size = std::filesystem::file_size(path, e);
  if (e) return std::nullopt;
  const auto time = std::filesystem::last_write_time(path, e);
  if (e) return std::nullopt;
  return File_Stamp{static_cast<long long>(size),
                    static_cast<long long>(time.time_since_epoch().count())};
}

// A new stamp must be seen at two polls running before the file is reported as changed, so that a
// file still being written is left alone. With A already read, the polls B, C, C answer false,
// false, true.
bool Change_Watch::Poll(std::optional<File_Stamp> stamp) {
  if (!stamp || stamp == last_) {
    // A missing file, or one back at the stamp already read, drops the waiting stamp, and a later
    // change has to be seen twice again.
    pending_.reset();
    return false;
  }
  if (pending_ && *pending_ == *stamp) {
    Read_Now(stamp);
    return true;
  }
  pending_ = stamp;
  return false;
}

// Quotes and the blanks around or inside them are taken off, then .vtl is added when the name has
// neither extension in either case: "my scene" in quotes gives my scene.vtl, and data.CFL stays.
// An empty argument stays empty, which the caller takes as no file.
std::string Command_Line_File(std::string_view argument) {
  std::string s(ORBX_Kit::Trim(argument));
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  s = std::string(ORBX_Kit::Trim(s));
  std::string upper = s;
  // The character goes through unsigned char because toupper is undefined for negative values,
  // which letters outside ASCII can have in a plain char.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (!s.empty() && upper.find(".VTL") == std::string::npos &&
      upper.find(".CFL") == std::string::npos)
    s += ".vtl";
  return s;
}

// Returns false after showing the reader's message when the file is refused; the modified mark,
// the count of reads and the dialogs are then left as they were.
bool Read_Current_File(bool set_view) {
  Viewer_State& v = Viewer();
  // The stamp is taken before the reading. If the file is written meanwhile, its new stamp differs
  // from this one and continuous reading picks the change up.
  v.Watch.Read_Now(Stamp_Of(v.File_Name));
  const Vtl_Reader::Read_Result r = Vtl_Reader::Read_Vtl_File(v.File_Name, v.Scene, set_view);
  if (!r.Ok) {
    Box(r.Message);
    return false;
  }
  ++v.Reads;
  v.Modified = false;
  v.Renderer.Scene_Edited();
  Dialogs::Refresh_All_Dialogs(v.Scene);
  Show_File_Status();
  if (!r.Notes.empty()) {
    std::string text;
    // The box is kept short: 13 notes give ten lines and then "... and 3 more".
    for (std::size_t i = 0; i < r.Notes.size() && i < 10; ++i) text += r.Notes[i] + "\n";
    if (r.Notes.size() > 10) text += "... and " + std::to_string(r.Notes.size() - 10) + " more";
    Box(text, wk::Box_Icon::Exclamation);
  }
  return true;
}

bool Save_Current_File(bool choose) {
  Viewer_State& v = Viewer();
  if (choose || v.File_Name.empty()) {
    const auto name = wk::Select_File(wk::File_Mode::Save, "Vistrelle Input File|*.vtl;*.cfl|",
                                      "Save Vistrelle files");
    // A cancelled choice ends here, before the name or the file is touched.
    if (!name) return false;
    v.File_Name = *name;
  }
  // The writer is told when the open editor shows this very file; an editor left open on another
  // file does not count.
  const bool edited = v.Editor_Window && wk::Window_Exists(v.Editor_Window) &&
                      v.Edited_File == v.File_Name;
  const Vtl_Writer::Write_Result r =
      Vtl_Writer::Write_Vtl_File(v.File_Name, v.Scene, v.Scene.View.View, edited);
  Show_File_Status();
  if (r.Error) {
    Box(r.Text);
    return false;
  }
  v.Modified = false;
  // Our own writing changes the stamp, so it is counted as read; otherwise continuous reading
  // would load the file just saved.
  v.Watch.Read_Now(Stamp_Of(v.File_Name));
  return true;
}

void List_Magnetic_Moments() {
  Viewer_State& v = Viewer();
  const std::string path = OS::New_Temporary_File("vistrelle_moments_", ".txt");
  if (path.empty()) {
    Box("The list of magnetic moments cannot be written: no temporary file can be made in " +
        OS::Temporary_Directory());
    return;
  }
  if (!File_Units::Write_Replacing(path, Vtl_Scene::Magnetic_Listing(v.Scene))) {
    // The temporary file exists from the moment its name is given, so it is removed when the
    // listing cannot be written.
    std::remove(path.c_str());
    Box("The list of magnetic moments cannot be written to " + path);
    return;
  }
  std::string text, line;
  const int unit = File_Units::Open_For_Reading(path);
  if (unit >= 0) {
    while (File_Units::Read_Line(unit, line) == 0) text += line + "\n";
    File_Units::Close(unit, true);
  } else {
    std::remove(path.c_str());
  }
  // The window is used again while it stands. Its handle is not cleared when the user closes it,
  // so its existence has to be asked before the text is set.
  if (!v.Moment_Window || !wk::Window_Exists(v.Moment_Window)) {
    v.Moment_Window = wk::Open_Child_Window("Vistrelle Magnetic list");
    wk::Make_Text_Pane(v.Moment_Window, wk::Pane_Mode::Editable);
  }
  wk::Set_Pane_Text(v.Moment_Window, text);
}

void Vistrelle_Main(const std::vector<std::string>& arguments) {
  Viewer_State& v = Viewer();
  // The state is static and would otherwise carry the scene and the window handles of an earlier
  // call into this one.
  v = {};
  v.File_Name = arguments.empty() ? "" : Command_Line_File(arguments.front());
  v.Install_Dir = std::string(ORBX_Kit::Trim(OS::Get_Env("KESTRANO").value_or("")));
  wk::Open_Root_Window(Layout());
  wk::Set_Menu_Enabled(Command::Polyhedra, false);
  Dialogs::Load_Viewer_Dialogs();
  Load_Panel();
  Dialogs::Refresh_All_Dialogs(v.Scene);
  // The splash picture for two seconds, centred on the screen a little low;
  // the windows are painted meanwhile.
  wk::Show_Dialog(Dialogs::Id::Splash);
  wk::Move_Dialog(Dialogs::Id::Splash, (wk::Screen_Width() - Splash_Width) / 2,
                  (wk::Screen_Height() - Splash_Height) / 2 + 42);
  wk::Pause(Splash_Milliseconds);
  wk::Hide_Dialog(Dialogs::Id::Splash);
  // Without OpenGL the scene is still read, edited in the dialogs and
  // saved; only the view is missing.
  if (wk::Make_GL_Pane_Over_Dialog(0, Dialogs::Id::Panel)) {
    // Messages are handled while the context comes up, for at most 200 waits. If it never does,
    // the view is not set up and Draw skips its frames.
    for (int k = 0; k < 200 && !wk::Select_GL(0); ++k) wk::Wait_Message_For(10);
    if (wk::Select_GL(0)) v.Renderer.Init_GL_View();
  } else {
    wk::Embed_Dialog(Dialogs::Id::Panel, 0);
    Box(wk::No_GL_Text, wk::Box_Icon::Exclamation);
  }
  if (!v.File_Name.empty()) Read_Current_File(true);
  Dialogs::Refresh_All_Dialogs(v.Scene);
  Show_File_Status();
  // The first frame is drawn here because the loop draws only after a message has come.
  Draw();
  const wk::Command_Table commands = Commands();
  bool running = true;
  // Every message, handled or not, is followed by a new frame.  In
  // continuous mode a timer wakes the loop once per poll interval to look at
  // the file; the loop sleeps in between.
  while (running) {
    const wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Menu_Command) {
      // Exit ends the loop, but its handler still runs below to offer the save and release the
      // renderer.
      if (m.value == Command::Exit) running = false;
      if (auto c = commands.find(m.value); c != commands.end()) c->second();
    } else if (m.kind == wk::Message_Kind::Close_Request && m.window == 0) {
      // Closing the main window takes the same way out as the menu's Exit. Commands() fills this
      // entry, so the lookup cannot fail.
      commands.at(Command::Exit)();
      running = false;
    } else if (m.kind == wk::Message_Kind::Timer && m.value == Poll_Timer) {
      // A poll that read nothing goes straight back to waiting, so an unchanged file costs no
      // frame.
      if (!Continuous_Turn()) continue;
    } else {
      Other_Message(m);
    }
    if (running) Draw();
  }
  wk::Stop_Timer(Poll_Timer);
  wk::Close_Root_Window();
}

}  // namespace Vistrelle
