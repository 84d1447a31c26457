// The tabbed preferences dialog: the user edits Plotter_Preferences on its
// pages; Apply puts the edits into the record and redraws, two buttons
// save the preferences file (global or local), one loads the local file.
#pragma once

#include <array>

#include "preferences.h"

namespace Dravelin {

inline constexpr int Preferences_Dialog_Id = 115;
namespace Pref {
inline constexpr int Apply = 1, Exit = 2, Save_Global = 1076, Save_Local = 1321, Load_Local = 1393;
// Tab pages in their order.
inline constexpr int Page_Environment = 1, Page_Graphic_2D = 2, Page_Graphic_3D = 3,
                     Page_Surface = 4, Page_Profiles = 5, Page_Profile_Prf = 6,
                     Page_QuickView = 7, Page_Contour = 8;
// Profiles Data: the controls of the twelve rows.
struct Profile_Row_Controls {
  int line_button, line_swatch, line_style, pitch, marker_button, marker_swatch, marker_type,
      marker_size, match;
};
inline constexpr std::array<Profile_Row_Controls, 12> Profile_Rows{{
    {1187, 1107, 1108, 1109, 1199, 1110, 1213, 1082, 1114},
    {1191, 1115, 1205, 1209, 1200, 1116, 1214, 1089, 1117},
    {1195, 1118, 1206, 1210, 1201, 1119, 1215, 1094, 1120},
    {1196, 1121, 1122, 1123, 1202, 1124, 1216, 1097, 1125},
    {1197, 1126, 1207, 1211, 1203, 1127, 1217, 1106, 1128},
    {1198, 1129, 1208, 1212, 1204, 1130, 1131, 1132, 1133},
    {1139, 1134, 1135, 1136, 1140, 1137, 1218, 1138, 1141},
    {1143, 1142, 1144, 1145, 1147, 1182, 1148, 1149, 1150},
    {1152, 1151, 1153, 1154, 1156, 1146, 1157, 1158, 1159},
    {1161, 1160, 1162, 1163, 1165, 1155, 1166, 1167, 1168},
    {1170, 1169, 1171, 1172, 1174, 1164, 1175, 1176, 1177},
    {1179, 1178, 1180, 1181, 1183, 1173, 1184, 1185, 1186}}};
inline constexpr int All_Line_Colour = 1188, All_Line_Style = 1189, All_Pitch = 1190,
                     All_Marker_Colour = 1192, All_Marker_Type = 1193;
// Graph 2D contour, Graphic 3D and Graphic 3D Surf.
inline constexpr int Contour_Title = 1286, Contour_Type = 1281, Contour_Levels = 1484,
                     Contour_Granularity = 1442, Palette_A = 1506;
inline constexpr int Contour_Swatch_1 = 1273, Contour_Button_1 = 1277;  // four each
inline constexpr int Custom_Swatch_1 = 1444, Custom_Button_1 = 1464;    // twenty each
inline constexpr int Graph3D_Title = 1284, Graph3D_Swatch = 1073, Graph3D_Button = 1074,
                     Graph3D_Type = 1223;
inline constexpr int Surface_Title = 1287, Surface_Type = 1222, Surface_Swatch_1 = 1061,
                     Surface_Button_1 = 1065;  // four each
// Graphic 2D: the frame, the titles and the rows of title, labels,
// legend and scales (0: the row has no such control).
inline constexpr int Background_Button = 1059, Background_Swatch = 1057,
                     Foreground_Button = 1060, Foreground_Swatch = 1058, Title_Single = 1301,
                     Title_Multi = 1283;
struct Text_Row_Controls {
  int button, swatch, position, font, style, size;
};
inline constexpr Text_Row_Controls Title_Row{1078, 1077, 1080, 1079, 1081, 1088},
    LabelX_Row{1084, 1083, 1085, 1086, 1087, 1296}, LabelY_Row{1090, 1292, 1091, 1092, 1093, 1298},
    Legend_Row{0, 0, 1302, 1303, 1295, 1297}, ScaleX_Row{1096, 1095, 1098, 1294, 1099, 1100},
    ScaleY_Row{1102, 1101, 1103, 1104, 1105, 1304};
// Profile PRF: the profile shown with its file, the Ycalc and Ydif rows,
// the reflections and the excluded regions.
inline constexpr int Prf_Profile_Number = 1240, Prf_File_Name = 1241;
struct Curve_Row_Controls {
  int button, swatch, line_style, pitch, marker, marker_size;
};
inline constexpr Curve_Row_Controls Ycalc_Row{1255, 1251, 1243, 1242, 1244, 1194},
    Ydif_Row{1254, 1250, 1249, 1248, 1247, 1245};
inline constexpr int Refl_Button = 1256, Refl_Swatch = 1252, Refl_Pitch = 1253, Live_Mode = 1260;
inline constexpr int Show_Excl = 1394, Excl_Button = 1398, Excl_Swatch = 1399,
                     Excl_Match_Foreground = 1396, Ignore_Excl_At_Sides = 1395,
                     Hide_Negative = 1397;
// QuickView PRF.
inline constexpr int QuickView_Swatch_1 = 1069, QuickView_Button_1 = 1071;  // background, foreground
// Environment.
inline constexpr int Install_Directory = 1232, Kestrano_Exe = 1563, Text_Editor = 1233,
                     Web_Navigator = 1234, PDF_Reader = 1387, CIF_Viewer = 1389,
                     PS_Viewer = 1391, Compression_Program = 1645, Console_Prefix = 1576,
                     Always_Save_Context = 1235, Use_Internal_Editor = 1236;
inline constexpr int Search_Install = 1237, Select_Kestrano = 1564, Select_Editor = 1238,
                     Select_Web = 1239, Select_PDF = 1388, Select_CIF = 1390, Select_PS = 1392,
                     Select_Compression = 1646;
}  // namespace Pref

// The working copy of what the dialog changes by buttons and selections.
struct Preferences_Dialog_Copy {
  std::array<Profile_Style, 12> Rows{};  // marker type and size: only the All choice
  int Contour_Background = 0, Contour_Foreground = 0, Contour_Min_Z_Colour = 0,
      Contour_Max_Z_Colour = 0, Contour_Type = 1, Contour_Granularity = 20;
  std::array<int, 20> Contour_Colours{};
  int Graph3D_Background = 0;
  int Surface_Background = 0, Surface_Lattice = 0, Surface_Min_Z_Colour = 0,
      Surface_Max_Z_Colour = 0, Surface_Type = 1;
  int QuickView_Background = 0, QuickView_Foreground = 0;
  // Graphic 2D's seven colours.
  int Graph2D_Background = 0, Graph2D_Foreground = 0, Title_Colour = 0, LabelX_Colour = 0,
      LabelY_Colour = 0, ScaleX_Colour = 0, ScaleY_Colour = 0;
  // Profile PRF: colours, line styles and pitches, live mode.
  int Ycalc_Colour = 0, Ydif_Colour = 0, Refl_Colour = 0, Excl_Colour = 0;
  int Ycalc_Line_Style = 0, Ycalc_Pitch = 1, Ydif_Line_Style = 0, Ydif_Pitch = 1, Refl_Pitch = 1;
  bool Live_Mode = false;
};

// Runs the dialog until the user leaves it (Exit or the close box).  A
// mode with a window of its own (the generic graphics) passes it; the
// dialog is the same.
void Preferences_Dialog(int window = 0);

// Sets custom colours 1 to `granularity` to the built-in palette of that
// granularity; any granularity but 4, 8, 12, 16, 20 changes nothing.
void Palette_A_Custom_Fill(int granularity, std::array<int, 20>& colours);

}  // namespace Dravelin
