// The main window's menus and tool bars, the recent-file items and the
// menu states of the plot modes.
#include "configuration.h"
#include "fit_selection.h"
#include "profile_list.h"
#include "root_window.h"
#include "tool_pictures.h"

namespace Dravelin {

namespace wk = Window_Kit;
using wk::Item;
using wk::Popup;
using wk::Separator;

// Builds the main window's menu tree and its four tool bars, and decides for each plot mode which
// commands and bars the user can reach. Command numbers tie the parts together: one number may
// name a menu item, a tool button and an entry of the mode table, so a changed number has to
// change in each place. Every Menu_State function goes through Enter_Mode, which writes the mode's
// name into Root() and applies one column of Menu_Rows. Some read the old mode before that call
// and Menu_State_None changes settings after it, so the order of their steps matters.
wk::Menu Main_Menu() {
  wk::Menu_Item exit = Item(40005, "E&xit", "Exit Dravelux");
  wk::Menu_Item calc = Item(40140, "Crystalographic Calc");
  // Starts disabled, and neither the mode table nor Menu_State_Calculation lists 40140, so a
  // change of mode does not turn it on.
  calc.enabled = false;
  return {
      Popup("&File",
            {Item(40014, "Open Pattern file (*.dat)"),
             Item(40016, "Open Rietveld/Profile file (*.prf)"),
             Item(40015, "Open Buffer file (*.buf)"),
             Item(40157, "Open Raw Data file (ZVN: 7kx, hd2)"),
             Item(40212, "Open Numor File (VKR)"), Item(40211, "Open VKR Instrument + Numors"),
             Item(40210, "View Header Numor..."), Item(40030, "Quick View PRF"), Separator(),
             Item(40009, "Save Buffer file..."),
             Popup("Save Data as...", {Item(40208, "Free Format File (.dat)"),
                                       Item(40209, "XY / XYS Data File (.xys)")}),
             Item(40044, "Save Graphic into file..."), Item(40122, "Print..."), Separator(),
             Item(40169, "Dravelin 2D"), Item(40179, "Dravelin Generic Graphs"), Separator(),
             Item(40019, "Reset"), Separator(), Item(40038, "1. <Empty>"),
             Item(40067, "2. <Empty>"), Item(40068, "3. <Empty>"), Item(40069, "4. <Empty>"),
             Item(40070, "5. <Empty>"), Separator(), exit}),
      Popup("&Profiles",
            {Item(40023, "Show"), Item(40025, "Sorting"), Item(40037, "Delete"),
             Item(40102, "Copy profile"), Separator(), Item(40141, "Shift"),
             Item(40149, "Offset/Align"), Item(40124, "Scaling X"), Item(40115, "Scaling Y"),
             Item(40026, "Normalize(Monitor)")}),
      Popup("P&lot",
            {Item(40027, "Graph 2D"), Item(40031, "Graph 2D Contour"), Item(40028, "Graph 3D"),
             Item(40125, "Graph 3D Surface"), Item(40022, "OpenGL 3D model"), Separator(),
             Item(40021, "Focus"), wk::Check_Item(40111, "View target at centre", false)}),
      Popup("&X space",
            {Item(40042, "2theta"), Item(40043, "Time (TOF)"), Item(40017, "d-space"),
             Item(40089, "Q-space"), Item(40081, "s-space"), Separator(),
             Item(40087, "Change wavelength"), Item(40088, "Change ddt1/dtt2")}),
      Popup("&Calculations",
            {Popup("Profile fitting",
                   {Item(40095, "Enable"), Item(40099, "Disabled"),
                    wk::Check_Item(40194, "Auto detection", false), Item(40146, "Clear all"),
                    Item(40150, "Start Refinement")}),
             Popup("Peak detection",
                   {Item(40096, "Enable"), Item(40097, "Disabled"), Item(40092, "Auto detection"),
                    Item(40180, "Satellites detection"), Item(40093, "Insert peak"),
                    Item(40094, "Delete peak"), Item(40147, "Clear all"),
                    Popup("Save peaks",
                          {Item(40010, "Free Format"), Item(40098, "Dicvol Format"),
                           Item(40160, "Ito Format"), Item(40191, "Treor Format"),
                           Item(40177, "Lumbrest Format")})}),
             Popup("Background",
                   {Item(40138, "Enable"), Item(40139, "Disabled"), Item(40159, "Auto detection"),
                    Item(40144, "Insert point"), Item(40145, "Delete point"),
                    Item(40148, "Clear all"), Item(40002, "Save background")}),
             Popup("Smoothing",
                   {Item(40020, "Fourier filtering"), Item(40090, "Polynomial filtering")}),
             Separator(), Item(40100, "Summation"), Item(40123, "Average"),
             Item(40101, "Difference"), Item(40162, "Multiply Y / Shift X / Normalize"),
             Item(40163, "Apply Eff. Corr.")}),
      Popup("&Options",
            {Item(40033, "Preferences..."), Separator(), Item(40110, "Select excluded regions"),
             Item(40151, "Insert excluded regions"), Item(40034, "Admin excluded regions"),
             Separator(), Item(40158, "Playing")}),
      Popup("&Tools", {Item(40154, "HKL Gen"), calc}),
      Popup("&Ext. Applications",
            {Item(40107, "Text editor"), Item(40117, "Run Zintor"), Item(40135, "Run Kestrano"),
             Item(40108, "Run Vistrelle"), Item(40129, "Run GValtren"),
             Item(40134, "Run GHarmesk"), Item(40142, "Run Quendal"), Separator(),
             Item(40188, "Run Dicvol"), Item(40192, "Run Ito"), Item(40193, "Run Treor"),
             Item(40178, "Run Lumbrest"), Item(40197, "Run Numbrel"), Separator(),
             Item(40207, "Run Trovask"), Item(40213, "Prepare a CFL file for Trovask"),
             Separator(), Item(40128, "Open Cmd window"), Item(40132, "Explorer")}),
      Popup("&Help",
            {Item(40018, "About", "About Dravelin-2006"), Item(40076, "Dravelin-2006 news?"),
             Popup("Kestrano news?",
                   {Item(40121, "ZKnews Text Editor"), Item(40156, "ZKnews HTML")}),
             Popup("User's guides",
                   {Item(40082, "Kestrano user's guide (ASCII)"),
                    Popup("Kestrano Manual", {Item(40084, "HTML format"), Item(40085, "PDF file")}),
                    Item(40086, "Vistrelle user's guide")}),
             Separator(), Item(40079, "Download Kestrano Suite"),
             Item(40080, "Download Dravelin-2006"),
             Item(40130, "Dravelin-2006/Kestrano Web Site")}),
  };
}

// Bars 1 to 3 are a shared head, a middle of their own and a shared tail; bar 4, with the commands
// that move and scale the view, is written out whole. The order of the result corresponds to the
// numbers 1 to 4 in Show_Bars: mode none, single, multi and the graph modes, then view movement.
std::vector<wk::Tool_Bar> Main_Tool_Bars() {
  using B = wk::Tool_Button;
  // An entry with number 0 carries no command; it stands between groups of buttons.
  const std::vector<B> head = {{40014, "Open Data File"}, {40044, "Save Plot to File"}, {0, ""},
                               {40122, "Print Plot"}};
  // Two places depend on the flag: with `multi` they hold 40153 and 40143, otherwise 40112 and
  // 40140 with an empty text. Both variants have equally many entries, so the buttons after them
  // keep their positions.
  const auto tail = [](bool multi) {
    return std::vector<B>{{0, ""},
                          {40104, "Edit a PCR file"},
                          {40117, "Launch PCR editor"},
                          {40129, "Run Valtren"},
                          {40134, "Run GHarmesk"},
                          {40142, "Run  Quendal"},
                          {40135, "Run Kestrano"},
                          {40016, "Select a PRF file"},
                          {40108, "Run Vistrelle"},
                          multi ? B{40153, "View CIF file"} : B{40112, ""},
                          {40161, "Run Kestrano sequential refinement"},
                          {40155, "View result of sequential refinements"},
                          {0, ""},
                          {40188, "Run DicVol"},
                          {0, ""},
                          multi ? B{40143, "Run Crystallographic Calculator"} : B{40140, ""},
                          {40128, "Open a console window"},
                          {40132, "Windows explorer"},
                          {40107, "Text editor"},
                          {0, ""},
                          {40130, "Go Dravelin-2006 home page"},
                          {0, ""},
                          {40019, "Reset program"},
                          {0, ""},
                          {40005, "Exit Program"}};
  };
  // With an empty middle, as in the first bar, the tail follows the head directly, and the 0 entry
  // that opens the tail still parts the two.
  const auto bar = [&](std::vector<B> middle, bool multi) {
    std::vector<B> b = head;
    b.insert(b.end(), middle.begin(), middle.end());
    const std::vector<B> t = tail(multi);
    b.insert(b.end(), t.begin(), t.end());
    return Pictured_Tool_Bar(b, false);
  };
  // Of the first three bars just the third, which the modes multi, contour, 3D and 3D surface
  // show, takes the multi tail.
  return {bar({}, false),
          bar({{0, ""},
               {40095, "Profile fitting enabled"},
               {40099, "Profile fitting disabled"},
               {0, ""},
               {40096, "Peak detection enabled"},
               {40097, "Peak detection disabled"},
               {0, ""},
               {40138, "Background detection enabled"},
               {40139, "Background detection disabled"},
               {0, ""},
               {40110, "Set a excluded region"}},
              false),
          bar({{0, ""},
               {40027, "Graphic 2D"},
               {40031, "Graphic 2D contour"},
               {40028, "Graphic 3D"},
               {40125, "Graphic 3D Surface"},
               {40022, "OpenGL 3D model"},
               {0, ""},
               {40110, "Set a excluded region"}},
              true),
          Pictured_Tool_Bar({{40133, "All left"},
                             {40106, "Left"},
                             {40109, "Right"},
                             {40116, "Right"},
                             {0, ""},
                             {40118, "Go Up"},
                             {40119, "Go Down"},
                             {0, ""},
                             {40136, "Contract graph"},
                             {40137, "Expand graph"},
                             {0, ""},
                             {40113, ""},
                             {40105, "Shift all profiles graphically"},
                             {0, ""},
                             {40021, "Focus option"}},
                            true)};
}

// Rewrites the five items from Start().Recent_Files, where a lone "-" marks an unused slot. The
// position shown is k + 1, but the command number has to come from Recent_Commands because the
// five are not consecutive. With "a.dat" in the second slot (k = 1), item 40067 reads "2. a.dat"
// and is enabled; with "-" there it is shown as empty and disabled.
void Update_Recent_Files_Menu() {
  const auto& r = Start().Recent_Files;
  for (int k = 0; k < 5; ++k) {
    const bool empty = r[k] == "-";
    wk::Set_Menu_Text(Recent_Commands[k], std::to_string(k + 1) + (empty ? ". <Empty>" : ". " + r[k]));
    wk::Set_Menu_Enabled(Recent_Commands[k], !empty);
  }
}

namespace {

// Sets all four bars at each call, so the bars of the mode being left disappear without the caller
// having to know which they were.
void Show_Bars(bool b1, bool b2, bool b3, bool b4) {
  wk::Show_Tool_Bar(1, b1);
  wk::Show_Tool_Bar(2, b2);
  wk::Show_Tool_Bar(3, b3);
  wk::Show_Tool_Bar(4, b4);
}

// The menu states of the modes: per group of commands, enabled (1),
// disabled (0) or untouched (-1) in the modes calculation, 3D surface, 3D,
// contour, multi, single and none.
enum Mode_Column { Calculation, Surface, Graph3D, Contour, Multi, Single, None };
// Commands that share their setting in every mode. A position in `state` is the value of a
// Mode_Column, so a new mode needs an enumerator and a value at the same place in each row. A
// value missing at the end of a row would become 0, which disables.
struct Menu_Row {
  std::vector<int> commands;
  int state[7];
};
// Built at the first call and then shared. To read a row: 40028 has 0 under Graph3D and 1 under
// Surface, Contour and Multi, so the 3D view is offered from the other views but not from itself.
// The -1 entries keep an earlier setting: 40095, 40099 and 40150 are left as
// Menu_State_Calculation set them in the modes calculation, single and none, and the x-space
// commands are turned off on entering none but not turned on by any column.
const std::vector<Menu_Row>& Menu_Rows() {
  static const std::vector<Menu_Row> rows = {
      {{40014, 40016, 40015, 40157}, {0, 0, 0, 0, 1, 1, 1}},
      {{40009}, {1, 1, 1, 1, 1, 1, 0}},
      {{40122, 40044}, {1, 1, 1, 1, 1, 1, 0}},
      {{40021}, {1, 0, 0, 0, 1, 1, 0}},
      {{40141}, {0, 0, 0, 0, 1, 0, 0}},
      {{40149, 40124, 40115}, {0, 0, 0, 0, 1, 1, 0}},
      {{40105}, {0, 0, 0, 0, 1, 1, 0}},
      {{40113}, {0, 0, 0, 0, 0, 0, 0}},
      {{40026}, {0, 0, 0, 0, 1, 0, 0}},
      {{40102}, {0, 0, 0, 0, 1, 1, 0}},
      {{40027}, {0, 1, 1, 1, 0, 0, 0}},
      {{40028}, {0, 1, 0, 1, 1, 0, 0}},
      {{40031}, {0, 1, 1, 0, 1, 0, 0}},
      {{40125}, {0, 0, 1, 1, 1, 0, 0}},
      {{40022}, {0, 1, 1, 1, 1, 0, 0}},
      {{40023, 40025, 40037}, {0, 0, 0, 0, 1, 1, 0}},
      {{40110, 40151, 40034}, {0, 0, 0, 0, 1, 1, 0}},
      {{40158}, {0, 0, 0, 0, 1, 0, 0}},
      {{40100, 40101, 40123}, {0, 0, 0, 0, 1, 0, 0}},
      {{40162, 40163}, {0, 0, 0, 0, 1, 1, 0}},
      {{40020}, {0, 0, 0, 0, 1, 1, 0}},
      {{40095, 40099, 40150}, {-1, 0, 0, 0, 0, -1, -1}},
      {{40154}, {0, 0, 0, 0, 1, 1, 0}},
      {{40042, 40043, 40017, 40089, 40081, 40087, 40088}, {-1, -1, -1, -1, -1, -1, 0}}};
  return rows;
}

// The steps every mode shares, then its column of the table.
void Enter_Mode(const char* mode, Mode_Column column) {
  Root_State& r = Root();
  // The old mode's name is lost here, so a caller that compares it has to do so before calling.
  r.Plot_Mode = mode;
  r.Move_Mode = 0;
  wk::Set_Status_Text(5, mode);
  // Movement and button-down are reported from here on, button-up is not. Menu_State_None switches
  // the first two off again afterwards.
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, true);
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Down, true);
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, false);
  wk::Set_Cursor(0, wk::Cursor_Shape::Arrow);
  // Applied after whatever the caller has set directly, so a 0 or 1 in the column overrides that
  // setting and only a negative entry leaves a command as it was.
  for (const Menu_Row& row : Menu_Rows())
    if (row.state[column] >= 0)
      for (int c : row.commands) wk::Set_Menu_Enabled(c, row.state[column] == 1);
}

}  // namespace

void Menu_State_None() {
  // Has to come first, because it ends by entering the mode "calculation", whose name and column
  // the next line replaces. What remains is sub-mode 0: 40095, 40096 and 40138 stay enabled, since
  // column None leaves the first alone and the table does not list the other two.
  Menu_State_Calculation(0);
  Enter_Mode("none", None);
  Root_State& r = Root();
  Profile_List& l = List();
  // The count and the flags are what is reset; the other contents of the list are not touched in
  // this function.
  l.nperfiles = 0;
  l.ProfilePRFactive = 0;
  l.Prf_In_Memory = false;
  r.Mixed_Scat_Var = false;
  l.X_Space_Name = "----";
  // Thirty blanks rather than an empty string, keeping the title length that Root_State gives.
  r.X_Axis_Title = std::string(30, ' ');
  r.Y_Axis_Title = std::string(30, ' ');
  // Has to follow Enter_Mode, which has just enabled movement and button-down; placed before it,
  // both would stay on with no profile to act on.
  for (auto k : {wk::Message_Kind::Mouse_Move, wk::Message_Kind::Mouse_Down, wk::Message_Kind::Mouse_Up})
    wk::Set_Message_Enabled(k, false);
  Show_Bars(true, false, false, false);
}

// Each entry, a repeated one too, empties the peak selection, while the tool bars are set only on
// a change of mode. Coming back from "calculation" counts as such a change.
void Menu_State_Single() {
  // Tested before Enter_Mode, which would make the two names equal and so leave the previous
  // mode's bars on show.
  if (Root().Plot_Mode != "single") Show_Bars(false, true, false, true);
  Enter_Mode("single", Single);
  Root().N_Peaks = 0;  // the fitting selection is emptied on every entry
  Reset_Peak_Lists();
}

// Reads the old mode before Enter_Mode for the same reason as Menu_State_Single, but leaves the
// peak lists as they are.
void Menu_State_Multi() {
  if (Root().Plot_Mode != "multi") Show_Bars(false, false, true, true);
  Enter_Mode("multi", Multi);
}

// The three graph modes set their bars at every entry and so need no look at the old mode. Bar 4
// is hidden in them, and with it the buttons that move and scale the view.
void Menu_State_Graph2DContour() {
  Enter_Mode("graph2dcontour", Contour);
  Show_Bars(false, false, true, false);
}

// Column Graph3D keeps the ways to the 2D, contour, surface and OpenGL views open and closes
// 40028, its own command.
void Menu_State_Graph3D() {
  Enter_Mode("graph3d", Graph3D);
  Show_Bars(false, false, true, false);
}

// As in the other two graph modes, opening files and Focus are off while saving and printing stay
// on; here 40125 is the view command that is closed.
void Menu_State_Graph3DSurf() {
  Enter_Mode("graph3dsurf", Surface);
  Show_Bars(false, false, true, false);
}

// Turns the whole group of commands off and then one set on, so the result does not depend on the
// previous sub-mode. Kind 0 offers the three Enable commands; 1 is profile fitting, 2 peak
// detection and 3 background, each with its own Disabled command but without the Enable commands
// of the others, so one has to be left before the next begins. Another value leaves the whole list
// off. The tool bars are not changed.
void Menu_State_Calculation(int kind) {
  Root_State& r = Root();
  r.Calculation_Sub_Mode = kind;
  // 40154 is turned off here and is in none of the sets below; the Multi and Single columns of the
  // table enable it again.
  for (int c : {40095, 40099, 40194, 40146, 40150, 40096, 40097, 40092, 40180, 40147, 40093,
                40094, 40138, 40139, 40159, 40148, 40144, 40145, 40002, 40154})
    wk::Set_Menu_Enabled(c, false);
  std::vector<int> on;
  switch (kind) {
    case 0: on = {40095, 40096, 40138}; break;
    case 1: on = {40099, 40194, 40146, 40150}; break;
    case 2:
      on = {40097, 40092, 40147, 40093, 40094};
      // Satellites detection depends on the flag as it stands now; if the flag changes later, this
      // function has to run again for the menu to follow.
      if (List().Prf_In_Memory) on.push_back(40180);
      break;
    case 3: on = {40139, 40159, 40148, 40144, 40145, 40002}; break;
    default: break;
  }
  for (int c : on) wk::Set_Menu_Enabled(c, true);
  // Comes last and keeps the choice just made, because column Calculation has -1 for 40095, 40099
  // and 40150. A 0 there would undo parts of kinds 0 and 1.
  Enter_Mode("calculation", Calculation);
}

}  // namespace Dravelin
