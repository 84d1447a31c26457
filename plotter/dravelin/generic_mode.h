// The generic graphics mode: a child window of its own with a menu and a
// tool bar for the mode's commands (open, close, reload, print, the
// PostScript and metafile exports, preferences, exit), its message loop,
// the drawing of the five plot types and the summary file's parameter
// dialog.  The readers are generic_files.h.
#pragma once

#include <string>
#include <string_view>

#include "generic_files.h"

namespace Dravelin {

namespace Generic_Command {
inline constexpr int Open = 40200, Close = 40203, Reload = 40198, Print = 40201;
inline constexpr int Export_Ps = 40195, Export_Emf = 40196, Exit = 40205, Preferences = 40206;
}  // namespace Generic_Command
inline constexpr int Seq_Dialog = 175;
inline constexpr int Seq_Type_Radio = 1638;  // 1 PolyLine, 2 Histogram, 3 Polar
inline constexpr int Seq_Title = 1635, Seq_Legend_X = 1636, Seq_Legend_Y = 1637;
inline constexpr int Seq_X_Grid = 1633, Seq_Y_Grid = 1634;
// The group boxes of the legends and of the two grids.
inline constexpr int Seq_Legends_Frame = 1680, Seq_X_Frame = 1681, Seq_Y_Frame = 1682;

// The mode; returns when its window is closed.  With open_at_start the
// file selector comes at once.
void Generic_Graphics_Main(bool open_at_start);
void Reset_Generic_Graph();
void Redraw_Generic_Plot();
void Draw_Generic_Welcome();
// The readers on a file, with their boxes: status 0 when curves were built.
void Read_Gdf_File(std::string_view name, int& status);
void Read_Seq_File(std::string_view name, bool reload, int& status);
// The export's file name: the extension after the last "." replaced, or
// appended when the name has none.
std::string Export_Name(std::string_view chosen, std::string_view extension);

// The sequential-run dialog (151) and the run it starts.
void Select_Temperature_Or_Pcr_File(std::string& arguments, int& status, std::string& message);
void Run_Sequential_Refinement();

}  // namespace Dravelin
