// Who the plotter is and where it lives: its identity texts, the system
// word and separator, the names of the programs it starts, the
// installation and settings directories, the last working directory and
// the refinement program's last control file, and the list of the five
// most recently used files.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Dravelin {

struct Identity {
  std::string Program_Name = "Dravelin-2006";
  std::string Program_Version = "Version: 0.50";
  std::string Program_Date = "June 2013";
  std::string Program_Subtitle = "a Powder Diffraction graphic tool";
  std::string Program_Platforms = "for Windows, Linux and MacOS";
  std::string Web_Site_Address = "https://kestrano.example.org/dravelin";
  std::string Download_Address = "https://kestrano.example.org/download";
  std::string OS_Word = "LINU";
  char Path_Separator = '/';
  std::string Line_Break = "\r\n";
  std::string Settings_File_Name = "drvwo050.set";
  std::string Recent_List_File_Name = "dravelin.mlf";
};
const Identity& Program_Identity();

// The programs the plotter starts and the commands of this system.
struct Program_Names {
  std::string Zintor_Exe = "zintor", Vistrelle_Exe = "vistrelle", GValtren_Exe = "gvaltren",
              GQuendal_Exe = "gquendal", GHarmesk_Exe = "gharmesk", Dicvol_Exe = "dicvol06",
              Lumbrest_Exe = "lumbrest", Treor_Exe = "treor90", Numbrel_Exe = "numbrel",
              Ito_Exe = "ito15", Trovask_Exe = "trovask";
  std::string File_Explorer = "konqueror", Terminal_Program = "xterm";
};
const Program_Names& Programs();

// The width of an entry of the recent-file list.
constexpr std::size_t Recent_Entry_Width = 200;
struct Start_State {
  std::string Startup_Directory;
  std::string Settings_Directory;
  std::string Last_Directory;
  std::string Last_Pcr_File;
  std::string Last_Data_File;
  std::array<std::string, 5> Recent_Files{"-", "-", "-", "-", "-"};
  bool ClipBoard_Is_Open = false;
  std::string Raw_Data_Directory;  // of the numor commands, set by the first of them
};
Start_State& Start();

// A box that a start-up step asks the caller to show.
struct Start_Message {
  enum class Kind { Warning, Error };
  Kind kind = Kind::Error;
  std::string title;
  std::string text;
};

// The identity, the main-window and environment defaults, the start-up
// directory (the current one), and the empty recent-file list.
void init_configure();
// The installation directory (from KESTRANO), the settings directory
// (~/.qvx, created when missing), the last working directory (wkn.set's
// LASTD before dravelin.dir; made current) and the refinement program's
// last control file (from its directory file ~/.kestrano_dir).  Each box is
// handed to `show` as the step meets it, before the step goes on, so that
// the start-up shows it before the main window opens; all are returned too.
std::vector<Start_Message> Locate_Installation(
    const std::function<void(const Start_Message&)>& show = {});
// dravelin.mlf in the start-up directory.
void Load_Recent_Files();
void Save_Recent_Files();
// Puts a path at the head of the recent files (an entry already there
// trades places with entry 1).
void Add_Recent_File(std::string_view path);
// At exit: the current directory into dravelin.dir of the settings
// directory (false when it cannot be written).
bool Save_Last_Directory();

// HOME/.qvx, and its creation.
std::string Settings_Home();
bool Make_Settings_Home();
// The refinement program's directory file on this system.
std::string Kestrano_Directory_File();

}  // namespace Dravelin
