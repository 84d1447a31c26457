// GQuendal, the windowed front end of Quendal: the main window with its
// menu, tool bar and status bar, the input form in its client area, the
// commands (New, Open, Save, Save as, Run, the results, help, Exit), the
// launch of quendal and the text-editor window of its outputs.
#pragma once

#include <string>
#include <vector>

#include "gquendal_form.h"
#include "window_kit/window_kit.h"

namespace GQuendal {

inline constexpr int Form_Dialog = 101;
// Fields of the form.
inline constexpr int Code_Field = 1002, Directory_Field = 1022, Browse_Button = 1023, Title_Field = 1004,
                     Group_Field = 1006, Kvec_Grid = 1007, Zone_Field = 1012, Vector_Radio = 1015,
                     Full_Irreps_Box = 1025, Atom_Count_Field = 1020, Sublattice_Box = 1026, Cell_Box = 1017,
                     Atom_Grid = 1013, Help_Button = 9;
// Commands.
inline constexpr int Run_Command = 40002, Help_Command = 40003, Exit_Top = 40004, New_Command = 40005,
                     Open_Command = 40006, Qdl_Command = 40007, Save_Command = 40008, Save_As_Command = 40009,
                     Zk_Command = 40010, Exit_Item = 40011, View_Command = 40012, Edit_Command = 40102;

// The program-wide state of one run.
struct GQuendal_State {
  std::string Installation_Directory, Dir_Separator = "/";
  std::string Path_Without_Extension, Code_Of_Files, Working_Directory;
  Smb_Form_Data Form;
  bool Form_Error = false, Db_Loaded = false;
  int Editor_Window = 0;  // the text-editor window while it is open
};
GQuendal_State& State();

Window_Kit::Dialog_Layout Form_Layout();
// Start-up with the command-line arguments (after the program name), the
// message loop and the end; the exit status.
int GQuendal_Main(const std::vector<std::string>& arguments);

}  // namespace GQuendal
