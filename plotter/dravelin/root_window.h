// The plotter's main window: the start-up of the program, its one message
// loop, the menus and tool bars with the table of their commands, the
// handler of the main window's messages, the file commands and the exit
// sequence.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "window_kit/window_kit.h"

namespace Dravelin {

// Command numbers the tests and the other programs' drivers name.
namespace Command {
inline constexpr int Save_Background = 40002;
inline constexpr int Exit = 40005;
inline constexpr int Save_Buffer = 40009;
inline constexpr int Open_Pattern = 40014;
inline constexpr int Open_Buffer = 40015;
inline constexpr int Open_Prf = 40016;
inline constexpr int D_Space = 40017;
inline constexpr int About = 40018;
inline constexpr int Reset = 40019;
inline constexpr int Focus = 40021;
inline constexpr int Recent_1 = 40038;
inline constexpr int Recent_2 = 40067;
inline constexpr int Copy_Profile = 40102;
inline constexpr int Left = 40106;
inline constexpr int Right = 40109;
inline constexpr int All_Left = 40133;
inline constexpr int All_Right = 40116;
inline constexpr int Go_Up = 40118;
inline constexpr int Go_Down = 40119;
inline constexpr int Contract = 40136;
inline constexpr int Expand = 40137;
inline constexpr int Open_Raw = 40157;
inline constexpr int Save_Dat = 40208;
inline constexpr int Save_Xys = 40209;
}  // namespace Command
inline constexpr int Recent_Commands[5] = {40038, 40067, 40068, 40069, 40070};

// Dialogs.
inline constexpr int Format_Dialog = 104;
inline constexpr int Format_Radio_Group = 1002;
inline constexpr int About_Dialog = 103;
inline constexpr int About_Icon_Field = 1288;  // the program's icon in the About box
inline constexpr int Xys_Dialog = 183;
inline constexpr int Xys_Xmin = 1674, Xys_Xmax = 1681, Xys_A = 1685, Xys_B = 1686;
inline constexpr int Raw_Data_Dialog = 158;
inline constexpr int Raw_Efficiency_Radio = 1525;  // 1 correct, 2 do not
inline constexpr int ClipBoard_Dialog = 128;
inline constexpr int ClipBoard_Text = 1264, ClipBoard_Clear = 1266, ClipBoard_Close = 1267;

// The main window's state.
struct Root_State {
  std::string Plot_Mode = "none";
  int Move_Mode = 0;
  float View_X_Min = 0, View_X_Max = 1, View_Y_Min = 0, View_Y_Max = 1;
  float Data_X_Min = 0, Data_X_Max = 1, Data_Y_Min = 0, Data_Y_Max = 1;
  // The limits of the picture last drawn in 2D.
  float Drawn_X_Min = 0, Drawn_X_Max = 1, Drawn_Y_Min = 0, Drawn_Y_Max = 1;
  // The layout below the data of a profile-file profile: the zone of the
  // difference curve and the tick rows (offsets added to Diff_Zero).
  float Prf_Y_Min = 0, Prf_Zone = 0, Diff_Zero = 0, Tick_Unit = 0;
  int N_Phases = 0;
  std::array<float, 16> Tick_Top{}, Tick_Bottom{};
  int Contour_First = 1, Contour_Last = 1;
  // The loaded profiles do not all have the first one's scattering variable.
  bool Mixed_Scat_Var = false;
  bool Show_Ycalc = true, Show_Ydif = true, Show_Reflections = true;
  // The axis titles of the present x-space (Latin-1, 30 characters).
  std::string X_Axis_Title, Y_Axis_Title;
  int Plot_Bitmap = 0;  // the off-screen picture of the last plot
  int Pictures_Drawn = 0;  // pictures begun in the main window's bitmap
  bool Target_At_Centre = false;
  bool Peak_Insert_Mode = false, Peak_Delete_Mode = false;
  bool Bgr_Insert_Mode = false, Bgr_Delete_Mode = false;
  int N_Peaks = 0;
  int Calculation_Sub_Mode = 0;
  int Data_Format = 0;
  std::string Error_Message_Buffer;
  bool Running = false;  // the message loop runs until the exit sequence ends it
};
Root_State& Root();

// The program: start-up and the message loop; returns when the user
// leaves the program.  Arguments after the program's name: [file [width
// height]].
void Dravelin_Main(const std::vector<std::string>& arguments);
// The handler of the main window's messages.
void ihand_winroot(const Window_Kit::Message& message);
// The ClipBoard dialog: opened modeless (when it is not open) by the
// plot's reflection picking, served by its handler from the main loop.
void Open_ClipBoard_Dialog();
void Clipboard_Dialog_Handler(const Window_Kit::Message& message);
// The internal text editor's child window (0 while none is open): closed
// on its close request or its Cancel button.
inline int Text_Editor_Window = 0;
void Close_Child_Window(const Window_Kit::Message& message);

// The menus and tool bars of the main window.
Window_Kit::Menu Main_Menu();
std::vector<Window_Kit::Tool_Bar> Main_Tool_Bars();
// The five recent-file items of the File menu.
void Update_Recent_Files_Menu();
// The menus and tool bars of the plot modes.
void Menu_State_None();
void Menu_State_Single();
void Menu_State_Multi();
void Menu_State_Calculation(int sub_mode);
void Menu_State_Graph2DContour();
void Menu_State_Graph3D();
void Menu_State_Graph3DSurf();

// The plot: the empty window, the rebuild after the list changed and the
// redraw of the current view (what the plot modes draw in full comes with
// the plotting engine; this draws observed, calculated, difference and
// reflection ticks).
void Plot_Empty_Window();
void Plot_ReMake();
void Plot_Redraw();
void Plot_Refresh();
// The 2D plot of profiles 1..n over the limits.
void plot_graph2d(int n, float x_min, float x_max, float y_min, float y_max);
// The data x extent (trimmed by the excluded regions at the sides when the
// preference asks) into the view.
void Reset_View_X_Range();
// The extent of the profiles without their excluded regions at the sides;
// empty when x_min >= x_max.
void Trimmed_X_Extent(float& x_min, float& x_max, bool& empty);
// Markers that fall in a pixel already marked by their curve are left out
// (on by default; the picture is the same).
void Set_Marker_Thinning(bool on);
// Fits the intensity axis to the points in the visible x range.
void Focus_Y_Range();
// The hardcopies of the plot.
void Print_Plot();
void Save_Graphic_File();
// The same for the picture of another window: `draw` draws it again into
// the hardcopy that these have selected (of the window's size).  Printing
// here writes a PostScript file (the system's printer on "WIND"), whose
// blank name is refused with `blank_name`; saving asks for the file with
// a selector first when `file_selector`.
void Print_Picture(int window, const std::function<void()>& draw, std::string_view blank_name);
void Save_Picture_File(int window, const std::function<void()>& draw, bool file_selector);
void Draw_Plot_Signature();
// The About box of the program.
void About_Box();
inline constexpr int Graphic_Format_Dialog = 122;
inline constexpr int Graphic_Format_Radio = 1220;
inline constexpr int Graphic_Format_Windows_Metafile = 6;  // the group's last choice
inline constexpr int Hardcopy_Options_Dialog = 123;
inline constexpr int Hardcopy_File_Field = 1230;

// The file commands.
void Open_Pattern_Files(std::string_view name);
// The files chosen, in one format (1 to 14, the numbers of the format
// dialog), opened from the last to the first.
void Open_Pattern_List(const std::vector<std::string>& paths, int format);
void Open_Recent_File(std::string_view name);
void Open_Prf_File(std::string_view name);
void Read_Buffer_File(std::string_view name);
// A raw two-axis data file (one profile per detector).
void Open_TwoAxis_Raw_File(std::string_view name);
void Write_Buffer_File();
void Write_Dat_File();
void Write_Xys_File();
void Write_Background_File(int& status, std::string& message);
// The selected peaks as a free list (status 0 and the file's name, or the
// reason).
void Write_Free_Peak_List(int& status, std::string& message);

// The commands that start programs and documents: false for a command
// that is not one of them (or not yet).
struct Program_Start;
bool Run_External_Command(int command);
void Start_External(const Program_Start& start);
// Copies a chosen or written peak list to "ito_inp.dat" in the current
// directory; false (with the box shown) when that fails.
bool Copy_To_Ito_Input(const std::string& file);
// Whether a program can be started: a name with a directory as it stands,
// a bare name on PATH.
bool Program_Found(const std::string& program);
// A program started and waited for while the windows stay painted (what
// the user does meanwhile is dropped): its exit status, -1 when it could
// not be started.
int Run_Program_Waited(const std::vector<std::string>& argv);
// The selected peaks written in one layout ("FreeFormat", "DicvolFormat",
// "ItoFormat", "lumbrestFormat", "TreorFormat"): status 0 with the file's
// name as the message (and in `file_name` for the four program inputs),
// or the reason.
void Write_Peak_List(std::string_view format, int& status, std::string& message,
                     std::string* file_name = nullptr);
// "Save peaks" for an indexing program (40098, 40191, 40160, 40177): the
// file written, then the program run on it when the user says so.
void Peak_List_Command(int command);
// The plotter's own text editor window, on a file or empty.
void Open_Internal_Editor(std::string_view file);

// The refinement program run on a chosen control file, or the
// pair-distribution program on a chosen job file, waited for; the profile
// file written is loaded as a new profile (status 0) and the plot rebuilt.
void Run_Refinement_Load_Prf(int& status);
void Run_Pdf_Program_Load_Prf(std::string& job_file, int& status);
void Run_And_Load(int command);  // 40135, 40207, or 40213 (the job file prepared first)
// The directory of a chosen file becomes the working directory.
void Enter_Directory_Of(const std::string& file);

// The kit keeps one field per id: captions without an id of their own get
// ids from `first` on, so that each is shown.
void Number_Captions(std::vector<Window_Kit::Field>& fields, int first = 5000);

// The library's error box.
void Show_Error_Box(std::string_view text);

}  // namespace Dravelin
