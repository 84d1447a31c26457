// ORBX_Molecules: molecules and molecular crystals.
//
// For now the part that the structure-file reader needs: the molecule and
// molecular-crystal records, the reader of one MOLE or MOLEX block from
// lines held in memory, the rotation matrix of a molecule's orientation
// angles, and the orientation angles of a frame given by three points.  The
// molecule conversions, the file readers and the listings join this module.
//
// Conventions: reals single precision, angles in degrees, atom arrays
// 0-based vectors of N_Atoms entries (atom i of the texts is entry i - 1),
// 3 x 3 matrices m[row][column].  Failures set Molecules_Error and
// Molecules_Error_Message (150 characters); only Reset_Error_Molecules
// clears them.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_error.h"

namespace ORBX_Molecules {

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<std::array<float, 3>, 3>;

inline constexpr std::size_t Molecules_Error_Message_Length = ORBX_Kit::Error_Message_Length;
inline bool Molecules_Error = false;
inline std::string Molecules_Error_Message;

void Reset_Error_Molecules();

inline constexpr std::size_t Molecule_Name_Width = 20;  // characters kept from a block
inline constexpr std::size_t Molecule_Atom_Name_Width = 6;
inline constexpr std::size_t Molecule_Atom_Type_Width = 4;

struct Molecule_Record {
  std::string Molecule_Name;
  int N_Atoms = 0;
  bool Is_Positioned = false;     // centre and orientation given (MOLEX)
  bool Euler_Matrix_Set = false;  // Euler_Matrix computed from Orientation
  bool Connectivity_Valid = false;
  char Orientation_Type = ' ';  // "E" Euler angles, "P" polar angles
  char Coordinates_Type = ' ';  // "C", "F", "S" or "Z"
  std::string TLS_Type;         // "T", "L", "S" in positions 1-3 mark the tensors given
  Vec3 Centre{};                // fractional
  Vec3 Centre_Codes{};
  Vec3 Orientation{};
  Vec3 Orientation_Codes{};
  std::array<float, 6> T_Tensor{};  // 11, 22, 33, 12, 13, 23
  std::array<float, 6> T_Codes{};
  std::array<float, 6> L_Tensor{};
  std::array<float, 6> L_Codes{};
  Mat3 S_Tensor{};
  Mat3 S_Codes{};
  Mat3 Euler_Matrix{};
  std::vector<std::string> Atom_Names;
  std::vector<std::string> Atom_Types;
  std::vector<Vec3> Atom_Coords;
  std::vector<Vec3> Atom_Coord_Codes;
  std::vector<float> Atom_Biso;
  std::vector<float> Atom_Biso_Codes;
  std::vector<float> Atom_Occ;
  std::vector<float> Atom_Occ_Codes;
  std::vector<std::array<int, 3>> Atom_Connectivity;  // N1, N2, N3 of a Z-matrix
};

struct Molecular_Crystal_Record {
  int N_Free = 0;
  int N_Mol = 0;
  ORBX_Cell::Cell_Type Cell;
  ORBX_Space_Groups::SpaceGroup_Record SpaceGroup;
  std::vector<ORBX_Atoms::Atom_Record> Free_Atoms;
  std::vector<Molecule_Record> Molecules;
};

// The record reset and its atom arrays sized for n atoms (none for n < 1).
void Setup_Molecule_Arrays(Molecule_Record& mol, int n);

// One MOLE or MOLEX block from lines[first..last] (1-based, inclusive).
// first becomes the number of the last line read; Last + 1 when no MOLE
// line is found.
void Read_Molecule_Lines(std::span<const std::string> lines, int& first, int last,
                         Molecule_Record& mol);

// Rz(A) Ry(B) Rz(C) of the three angles; kind "E" (Euler angles) takes
// A + 90 and C - 90, any other letter the polar angles as given.
void Molecule_Rotation_Matrix(char kind, float angle1, float angle2, float angle3, Mat3& matrix);

}  // namespace ORBX_Molecules
