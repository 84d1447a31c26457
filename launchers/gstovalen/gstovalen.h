// GStovalen, the windowed front end of the data-reduction program
// stovalen: one ".red" control file in the input dialog (the main
// window's client area), its New, Open, Save and Print commands, the run
// of stovalen on the file's code, and the views of stovalen's output
// files.
//
// A failure (a file that cannot be read or written, a rejected value) is
// shown in a box and the program goes on with the dialog as it stood.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "launchers/gstovalen/red_file.h"

namespace GStovalen {

struct Front_End_State {
  static constexpr std::size_t Code_Width = 40;
  std::string Run_Code{};       // the file's name before its first "."
  std::string Red_Name{};       // the ".red" file's name without its directory
  std::string Work_Directory{};  // ends with the separator when set from a path
  std::string Install_Directory{};  // KESTRANO, blank when unset
  std::string System_Tag = "UNIX";
  char Dir_Separator = '/';
  int Front_End_Status = 0;  // 0 normal; 1 values rejected; -1 end the program
  bool Changed = false;      // the dialog holds values not yet saved
  // A cancelled Open leaves the record reset while the dialog still shows
  // the file it held: that file's values which the dialog has no field for
  // (EPSIL, WARN, and the OUTFIL the views follow) are kept here and go
  // back into the record when the dialog is saved, so that saving what is
  // shown does not drop them.
  std::optional<Red_File> Shown_File;
};

Front_End_State& Front_End();

// Commands of the menu and tool bar.
namespace Command {
inline constexpr int New = 40002, Open = 40003, Save = 40005, Print = 40006, Exit = 40007,
                     Run = 40008, View_Final = 40009, Manual = 40010, About = 40011,
                     View_Out = 40012, View_Red = 40013, View_Rej = 40014, View_Int = 40015;
}

inline constexpr int Main_Dialog = 102;
inline constexpr int About_Dialog = 104;

// Fields of the input dialog.
namespace Field {
inline constexpr int Code = 1004, Powder = 1024, Title = 1002, Cell = 1006, Space_Group = 1008,
                     Wavelength = 1016, Input_File = 1011, Browse = 1012, Hkl_Kind = 1014,
                     Transform = 1019, Friedel = 1017, Scale = 1045, K_Vector = 1021,
                     Average_Domains = 1022, Twin = 1025, Twin_Name = 1027,
                     Diffractometer = 1034, Twin_Type = 1030, Twin_Space_Group = 1032,
                     Domains = 1037, Twin_Grid = 1038, Twin_UB = 1042, Twin_UB_Transform = 1043;
inline constexpr int Help_Request = 9;
}

// The record at its defaults, and the code and file name blank.
void Reset_Red_Values();
// Reads Red_Name into the record; a failure is shown in an error box
// naming the file (and line) and sets Front_End_Status to -1.
void Read_Red_File();
// Writes the record to Red_Name (replacing it whole); a failure is shown
// and sets Front_End_Status to -1.
void Write_Red_File();

// The input dialog: its table, the record into the controls, the reaction
// to an edit, and the controls back into the record (status 1 on a
// rejected value).
void Load_Main_Dialog();
void Show_Red_Values();
void Stovalen_Field_Changed(int changed, int focus);
void Check_Red_Values();

// The commands and the program.
void Stovalen_Menu_Command(int command);
void Stovalen_Push_Button(int button);
void View_Text_File(const std::string& name);
// The program with its arguments (after the program name); returns when
// the user quits.
int Stovalen_Main(const std::vector<std::string>& arguments);

}  // namespace GStovalen
