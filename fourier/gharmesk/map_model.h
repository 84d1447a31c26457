// GHarmesk_Map: the loaded density map.  The binary map of the Fourier
// program is read into the session (its header replaces the control-file
// values, as a loaded map can be edited and run again); an ASCII map is
// first converted into a binary copy and read back the same way.  The
// closed box grid, from which every section is cut, repeats or
// re-samples the periodic cell on the display box.
#pragma once

#include <string>

#include "fourier/gharmesk/gharmesk_data.h"

namespace GHarmesk {

// Rho (n1, n2, n3) and Rho_Box (n1+1, n2+1, n3+1) for the grid; arrays of
// the same extents are kept.
void Allocate_Map_Arrays(Loaded_Map& map, const std::array<int, 3>& grid);
// Rho_Box from Rho on the box Map_Lim (steps Map_Step), then Rho_Min,
// Rho_Max (of the box) and the oblique marks from the cell's angles.
void Build_Closed_Grid(Loaded_Map& map, const ORBX_Cell::Cell_Type& cell);

// Reads a binary map file into the session's records: false with the
// reader's message.
bool Load_Binary_Map(const std::string& file_name, GHarmesk_Session& s, std::string& message);

// Reads an ASCII map (a structure file with a GRID line, a DENSITY_MAP line
// and the values) and writes its binary copy under bin_name; false with a
// message naming the file (and the line where it applies).
bool Read_Map_Ascii(const std::string& ascii_name, const std::string& bin_name,
                    GHarmesk_Session& s, std::string& message);
// The density part of an ASCII map from its lines (no structure part):
// title, grid and values; false with the message.
bool Parse_Map_Ascii_Lines(const std::vector<std::string>& lines, std::string& title,
                           std::array<int, 3>& grid, std::vector<float>& values,
                           std::string& message);

// The current layer of Rho_Box as text: title, CELL line, one line per
// point.  The file is replaced when complete; false when it cannot be
// written.
bool Write_Map_Section_Ascii(const std::string& file_name, const GHarmesk_Session& s);

}  // namespace GHarmesk
