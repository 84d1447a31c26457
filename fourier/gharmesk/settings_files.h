// GHarmesk_Settings: what GHarmesk keeps from one run to the next: the
// settings file (window colours, the level colour set and the line style of
// every level, the browser command) in $HOME/.qvx/gharmesk.set, read at
// start and written on exit to the same file; the directory file
// $HOME/.gharmesk_dir (the last working directory); and the launcher's
// last directory from $HOME/.qvx/wkn.set.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fourier/gharmesk/gharmesk_data.h"

namespace GHarmesk {

using RGB = std::array<int, 3>;
const std::array<RGB, Max_Levels>& Level_Colour_Set_1();
const std::array<RGB, Max_Levels>& Level_Colour_Set_2();
// The 20 level colours of the view's set (the user set for 3).
std::array<RGB, Max_Levels> Level_Colours(const Map_View& view);
int Packed_RGB(const RGB& c);
RGB Unpacked_RGB(int packed);

// The default level styles and colour set.
void Default_Level_Styles(Map_View& view);

// The text of the settings file and its reader; the reader takes what it
// finds (fewer numbers give 0, a short file keeps the remaining levels).
std::string Settings_Text(const Map_View& view, const std::string& browser);
void Read_Settings_Lines(const std::vector<std::string>& lines, Map_View& view, std::string& browser);

// $HOME/.qvx/gharmesk.set, $HOME/.gharmesk_dir, $HOME/.qvx/wkn.set; empty
// when HOME is not set.
std::string Settings_File_Path();
std::string Directory_File_Path();
std::string Launcher_Settings_Path();

// Reads the settings file when it exists.
void Read_GHarmesk_Settings(Map_View& view, std::string& browser);
// Writes it (creating $HOME/.qvx); false when it cannot be written.
bool Write_GHarmesk_Settings(const Map_View& view, const std::string& browser);

// The launcher's last directory ("LastD" line, text after "=") or else the
// directory file's first line; nullopt when neither names one.
std::optional<std::string> Last_Working_Directory();
// Records the process's current directory in the directory file.
bool Write_Directory_File();

}  // namespace GHarmesk
