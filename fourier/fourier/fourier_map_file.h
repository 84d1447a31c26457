// Fourier_Map_File: the binary map file of the Fourier programs.
//
// A little-endian byte stream without record markers: title (80
// characters), version tag (5), cell (297 bytes), space group, atom list,
// file names and list choices, variables, grid and statistics, the density
// (k fastest, then j, then i) and, when the peak count is at least 1, the
// list of atoms and peaks.  The writer is Fourier's last stage; the
// readers serve the map viewer.  Reals are 4-byte IEEE, integers 4-byte,
// logicals 4-byte (true -1), texts blank-padded.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "atoms_files/orbx_atoms.h"
#include "geometry_maps/orbx_density_grids.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Fourier_Map_File {

inline constexpr std::size_t Title_Width = 80;
inline constexpr std::size_t Version_Width = 5;
inline constexpr std::size_t Name_Width = 150;

// Everything of the file before the density.
struct Map_Header {
  std::string Title;
  std::string Version = "04.06";
  ORBX_Cell::Cell_Type Cell;
  ORBX_Space_Groups::SpaceGroup_Record SpG;
  ORBX_Atoms::Atom_Array Atoms;
  std::string Input_File, Bin_File, Refl_File, Atoms_File;
  std::array<int, 9> Refl_Columns{};
  int List_Code = 0;
  std::array<float, 3> Distances{};  // minimum, maximum, angle limit
  float F000 = 0.0f, Scale = 1.0f;
  int Fourier_Kind = 1;
  float S_Min = 0.0f, S_Max = 0.0f, Sigma_Cut = 0.0f;
  int Peak_Count = 0;
  std::array<int, 3> Grid{};
  float Rho_Min = 0.0f, Rho_Max = 0.0f;
  std::array<float, 6> Map_Lim{};
  std::array<float, 3> Map_Step{};
  float Rho_Mean = 0.0f, Rho_Sigma = 0.0f;
};

// Writes the whole file on a unit open for unformatted stream output:
// the header, the density (Rho holds Grid's points, first index fastest in
// memory) and, when header.Peak_Count >= 1, the peak list.  False when a
// transfer failed or Rho is smaller than the grid.
bool Write_Map_File(int unit, const Map_Header& header, const ORBX_Density_Grids::Map_Values& Rho,
                    const ORBX_Atoms::Atom_Array* peaks);

// The readers, from a unit open for unformatted stream input at the right
// place; each returns false with the message of the block that failed
// (blank when the statistics after the steps fail).  Values read before
// the failure stay.
bool Read_Map_Header(int unit, Map_Header& header, std::string& message);
// Rho is resized to the header's grid.  A grid with an extent below 1 or
// more than 2^30 points is refused as a failure of the density block.
bool Read_Map_Density(int unit, const Map_Header& header, ORBX_Density_Grids::Map_Values& Rho,
                      std::string& message);
bool Read_Map_Peaks(int unit, ORBX_Atoms::Atom_Array& peaks, std::string& message);

// The whole file by name: the header, the density and, when the peak count
// is at least 1, the peaks.  False with the message on failure ("Error
// opening the binary file" when it cannot be opened).
struct Binary_Map {
  Map_Header Header;
  ORBX_Density_Grids::Map_Values Rho;
  ORBX_Atoms::Atom_Array Peaks;
};
bool Read_Map_Binary(std::string_view file_name, Binary_Map& map, std::string& message);

// The first word of a line of the programs' text files (a double-quoted
// part is one word, its blanks kept: file names with blanks) and the rest
// after it.
std::pair<std::string, std::string> Cut_Word(std::string_view text);

}  // namespace Fourier_Map_File
