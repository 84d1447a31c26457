// Zintor, the editor of refinement control files (".pcr").
//
// The editor keeps the control file in a set of the refinement engine's
// records of its own (Document()) and reads and writes it through the
// engine's control-file reader and writer on that set, so that it handles
// exactly the files the refinement program reads and writes.  Its main window (menu, tool bar, the
// main dialog with the buttons of the editing dialogs, a status bar of five parts) runs one message
// loop; after every message it looks whether another program has rewritten the control file.
//
// What the editor keeps for the whole run is one Editor_State.  The code
// of the control file (path and base name, without ".pcr") is the engine's
// own control-file code (Run_Services::Front_End().pcr_code), so that the
// reader and the writer form "<code>.pcr" from it.
//
// Safety of the user's file: a control file whose reading failed (the
// reader's errors or a stop of the reader) is never written over: Save,
// Close and a run refuse to write the partial model and say so.  Close and
// Exit write or ask only when the model differs from what was last read or
// saved.  Programs (the refinement program, the external editor, the user's
// tools) are started by an argument vector, never through a shell.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window_kit/window_kit.h"
#include "zintor/zintor_files.h"

namespace Zintor {

// ---- program starts --------------------------------------------------------------

// Starts a command text by its words; a program that cannot be started
// gets an error box naming it.  With wait the program's exit status is
// returned, -1 when it did not start; the windows are served meanwhile and
// the user's input of that time dropped, the status bar and the caption
// saying "<program> is running on <subject>" (a command chosen meanwhile
// adds ": wait for it to end") until the program ends.
int Start_Command(const std::vector<std::string>& words, bool wait,
                  std::string_view subject = {});

// ---- the model ---------------------------------------------------------------------

// The records reset to a model of one pattern and one phase that
// contributes to it, in the single-pattern layout, without a data file
// (the arrays allocated first when they are not).
void One_Phase_Model();

// ---- file commands -----------------------------------------------------------------

void New_Pcr();
void Open_Pcr();
// Reads "<code>.pcr" as the model.  A file that cannot be read is refused
// with a box naming it, and the job shown before stays whole, its code
// with it.
void Load_Pcr();
// The same on the file of another code (the command line's).
void Load_Pcr_Of(const std::string& code);
void Reload_Pcr();
void Close_Pcr();
// False when nothing was written (cancelled, refused or failed).
bool Save_Pcr();
void Save_Pcr_As();
void Print_File();
// The watch: asks to re-load when another program rewrote "<code>.pcr".
void Check_Pcr_Modified();

// ---- settings and tools ------------------------------------------------------------

// The entries of the User Defined popup, each tool given its command
// number: the first tool 40043, tool i 40143 + i, listed first, then the
// last back to the second.
std::vector<Window_Kit::Menu_Item> User_Tools_Menu_Items();
void Build_User_Tools_Menu();
// Starts every tool whose command number is `command`.
void Check_User_Tools(int command);

// ---- runs and views ----------------------------------------------------------------

void Run_Refinement_Program();
// The file "<code>*.<extension>" in the working directory (first in name
// order), blank when none.
std::string Find_File_By_Extension(std::string_view extension);
void View_File_By_Extension(std::string_view extension);
void View_Unsaved_Pcr();

// ---- structure importers ----------------------------------------------------------

// Each import replaces the model by one pattern and one phase: the file's
// title, cell, space group and atoms.  SHELX reads "<code>.ins" (else
// "<code>.res"), CIF "<code>.cif"; the keyword file is named in full.  A
// structure of more atoms than the atom table holds, or of more operators
// than the importers read, is refused with a message and the model kept.
void Import_Shelx_Structure();
void Import_Cif_Structure();
void Import_Keyword_Structure(const std::string& file_name);
// The file selectors of the three kinds, then the import.
void Select_Cif_File();
void Select_Shelx_File();
void Select_Keyword_File();
// The operators that a SHELX lattice code adds: the inversion for a
// positive code, then the centring translations of its lattice.
std::vector<std::string> Shelx_Lattice_Operators(int latt);

// ---- main window ---------------------------------------------------------------------

inline constexpr int Main_Dialog = 181;
inline constexpr int About_Dialog = 102;
inline constexpr int Main_Picture = 1287;

void Open_Main_Window();
void Show_Status_Text();
void Show_Main_Picture();
// The file of the built-in picture of the main dialog and the About box
// (321 x 238 pixels), drawn when missing; empty when it cannot be written.
std::string Built_In_Picture();
// The strip of the 17 pictures of the tool bar's buttons (24 x 24 pixels
// each), drawn when missing; empty when it cannot be written.
std::string Tool_Bar_Pictures();
void Set_File_Menu_State(bool enabled);
void Set_Main_Buttons_State(bool enabled);
void Set_Editor_Menu_State();
// One menu or tool-bar command, as the message loop dispatches it; false
// for Exit.
bool Menu_Command(int command);
// One button of the main dialog.
void Main_Button(int button);
// The program: command line, settings, window, loading, message loop.
void Zintor_Main(const std::vector<std::string>& arguments);

}  // namespace Zintor
