// The plotter's saved settings (Plotter_Preferences) and its preferences
// file "drvwo050.set": a text file of 59 lines in fixed order that is not
// meant to be edited by hand.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Dravelin {

struct Profile_Style {
  int Line_Colour = 0;
  int Line_Style = 0;
  int Line_Pitch = 1;
  int Marker_Colour = 0;
  int Marker_Type = 2;
  int Marker_Size = 5;
  bool Match_Colour = true;
  friend bool operator==(const Profile_Style&, const Profile_Style&) = default;
};

// A colour is red + 256 green + 65536 blue.
constexpr int RGB(int r, int g, int b) { return r + 256 * g + 65536 * b; }

struct Plotter_Preferences {
  // Main window.
  int Main_Width = 800, Main_Height = 500;
  int Start_Background = RGB(130, 200, 130), Start_Text_Colour = RGB(0, 0, 255);
  bool Confirm_Exit = true;
  // Environment.
  bool Always_Save_Context = false, Use_Internal_Editor = true;
  std::string Install_Directory;  // 512
  std::string Text_Editor = "gedit", Web_Navigator = "firefox", PDF_Reader = "acroread",
              CIF_Viewer, PS_Viewer, Compression_Program = "gzip";  // 200 each
  std::string Kestrano_Exe = "KestranoW", Console_Prefix = "xterm -e";  // 30 each
  // Profile styles.
  std::array<Profile_Style, 12> Profile_Styles{};
  // Graph 2D.
  std::string Title_Single, Title_Multi = "Plot multi file";  // 50 each
  int Graph2D_Background = RGB(150, 200, 150), Graph2D_Foreground = RGB(235, 235, 235);
  int Title_Colour = RGB(128, 0, 64), Title_Position = 3, Title_Font = 1, Title_Style = 1,
      Title_Size = 20;
  int LabelX_Colour = RGB(0, 64, 128), LabelX_Position = 3, LabelX_Font = 1, LabelX_Style = 1,
      LabelX_Size = 15;
  int LabelY_Colour = RGB(0, 64, 128), LabelY_Position = 7, LabelY_Font = 1, LabelY_Style = 1,
      LabelY_Size = 15;
  int Legend_Position = 3, Legend_Font = 1, Legend_Style = 1, Legend_Size = 10;
  int ScaleX_Colour = 0, ScaleX_Format = 0, ScaleX_Font = 1, ScaleX_Style = 1, ScaleX_Size = 12;
  int ScaleY_Colour = 0, ScaleY_Format = 0, ScaleY_Font = 1, ScaleY_Style = 1, ScaleY_Size = 12;
  // Profile-file plots.
  int Ycalc_Colour = 0, Ycalc_Line_Style = 0, Ycalc_Pitch = 1, Ycalc_Marker = 2,
      Ycalc_Marker_Size = 5;
  int Ydif_Colour = RGB(0, 0, 255), Ydif_Line_Style = 0, Ydif_Pitch = 1, Ydif_Marker = 2,
      Ydif_Marker_Size = 5;
  int Refl_Colour = RGB(0, 128, 0), Refl_Pitch = 1;
  bool Live_Mode = false;
  int Excl_Colour = RGB(192, 192, 192);
  bool Show_Excl = true, Ignore_Excl_At_Sides = false, Excl_Match_Foreground = true,
       Hide_Negative = true;
  // 2D contour, 3D, 3D surface and Quick View.
  std::string Contour_Title = "Plot 2D contour multi file";  // 120
  int Contour_Background = RGB(214, 214, 214), Contour_Foreground = RGB(255, 255, 202);
  int Contour_Min_Z_Colour = RGB(50, 50, 235), Contour_Max_Z_Colour = RGB(235, 50, 50);
  int Contour_Type = 1, Contour_Granularity = 20, Contour_Levels = 30;
  std::array<int, 20> Contour_Colours{};
  std::string Graph3D_Title = "Plot 3D multi file";  // 50
  int Graph3D_Background = RGB(220, 200, 253);
  std::string Surface_Title = "Plot 3D surface multi file";  // 50
  int Surface_Background = RGB(193, 193, 132), Surface_Lattice = RGB(198, 255, 198);
  int Surface_Min_Z_Colour = RGB(128, 0, 0), Surface_Max_Z_Colour = RGB(255, 255, 0);
  int Surface_Type = 1;
  int QuickView_Background = RGB(164, 202, 246), QuickView_Foreground = RGB(255, 255, 255);
  // The Quick View's switch and colour of the excluded regions (lines 58
  // and 59 of the file, named as the file's record names them): the reset
  // of the profile list turns the switch on again, and the Quick View's
  // own reflection ticks have no switch (always drawn, in green).
  bool QuickView_Show_Refl = true;
  int QuickView_Refl_Colour = RGB(192, 192, 192);

  Plotter_Preferences();
};

Plotter_Preferences& Preferences();

// The graphic fields (and the two environment switches) back at their
// defaults; the main-window fields and the environment texts stay.
void Set_Default_Preferences();

// Reads the file; error false when all 59 lines (or 57 of an earlier
// version's file) were read, else true with the message of the failed read.
void Read_Preferences_File(std::string_view file_name, bool& error, std::string& message);
// Writes the 59 lines to the file of `place` ("local": the current
// directory; anything else: ~/.qvx, created when missing).
void Write_Preferences_File(bool& error, std::string& message, std::string_view place);
// The 59 lines of the record.
std::vector<std::string> Preferences_Lines(const Plotter_Preferences& p);
// Where the global file lives: HOME/.qvx/drvwo050.set.
std::string Global_Preferences_File();

}  // namespace Dravelin
