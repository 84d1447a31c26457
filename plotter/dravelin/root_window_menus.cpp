// The main window's menus and tool bars, the recent-file items and the
// menu states of the plot modes.
#include "configuration.h"
#include "root_window.h"

namespace Dravelin {

namespace wk = Window_Kit;
using wk::Item;
using wk::Popup;
using wk::Separator;

wk::Menu Main_Menu() {
  wk::Menu_Item exit = Item(40005, "E&xit", "Exit Dravelux");
  wk::Menu_Item calc = Item(40140, "Crystalographic Calc");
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

std::vector<wk::Tool_Bar> Main_Tool_Bars() {
  using B = wk::Tool_Button;
  const std::vector<B> head = {{40014, "Open Data File"}, {40044, "Save Plot to File"}, {0, ""},
                               {40122, "Print Plot"}};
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
  const auto bar = [&](std::vector<B> middle, bool multi) {
    std::vector<B> b = head;
    b.insert(b.end(), middle.begin(), middle.end());
    const std::vector<B> t = tail(multi);
    b.insert(b.end(), t.begin(), t.end());
    return wk::Tool_Bar{b};
  };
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
          wk::Tool_Bar{{{40133, "All left"},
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
                        {40021, "Focus option"}}}};
}

void Update_Recent_Files_Menu() {
  const auto& r = Start().Recent_Files;
  for (int k = 0; k < 5; ++k) {
    const bool empty = r[k] == "-";
    wk::Set_Menu_Text(Recent_Commands[k], std::to_string(k + 1) + (empty ? ". <Empty>" : ". " + r[k]));
    wk::Set_Menu_Enabled(Recent_Commands[k], !empty);
  }
}

namespace {
void Show_Bars(bool b1, bool b2, bool b3, bool b4) {
  wk::Show_Tool_Bar(1, b1);
  wk::Show_Tool_Bar(2, b2);
  wk::Show_Tool_Bar(3, b3);
  wk::Show_Tool_Bar(4, b4);
}
}  // namespace

void Menu_State_None() {
  Root().Plot_Mode = "none";
  Root().Move_Mode = 0;
  Show_Bars(true, false, false, false);
  wk::Set_Cursor(0, wk::Cursor_Shape::Arrow);
}

void Menu_State_Single() {
  Root().Plot_Mode = "single";
  Root().Move_Mode = 0;
  Show_Bars(false, true, false, true);
}

void Menu_State_Multi() {
  Root().Plot_Mode = "multi";
  Root().Move_Mode = 0;
  Show_Bars(false, false, true, true);
}

void Menu_State_Calculation(int sub_mode) {
  Root().Calculation_Sub_Mode = sub_mode;
  Root().Plot_Mode = "calculation";
  Root().Move_Mode = 0;
  wk::Set_Cursor(0, wk::Cursor_Shape::Arrow);
  wk::Set_Status_Text(2, "calculation");
}

}  // namespace Dravelin
