// ORBX_Molecules: molecules and molecular crystals.
//
// The molecule and molecular-crystal records, the readers of MOLE and MOLEX
// blocks (from lines held in memory and from an open file) and of free-atom
// blocks, the rotation matrix of a molecule's orientation angles, and the
// conversions of a molecule between fractional, Cartesian, spherical and
// Z-matrix coordinates.
//
// Conventions: reals single precision, angles in degrees, atom arrays
// 0-based vectors of N_Atoms entries (atom i of the texts is entry i - 1),
// atom numbers (references, Fix_Reference) counted from 1, 3 x 3 matrices
// m[row][column].  Failures set Molecules_Error and Molecules_Error_Message
// (150 characters); only Reset_Error_Molecules clears them (and the
// routines that say they call it).
//
// The conversions share one contract.  A result record, when given, is
// emptied first (no arrays, numbers zero, letters '\0') and receives the
// result while the molecule is left as it was; without one the molecule is
// converted in place.  The work is done on a copy, so that on every failure
// the molecule is unchanged.  The input kind must be the exact upper-case
// letter; the kind is tested before the atom count.  A result record that is
// the molecule itself is refused, since it would be emptied before it is
// read.  No conversion clears the error state on entry or on success.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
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
inline constexpr std::size_t Molecule_Aux_Slots = 10;  // width of Atom_Aux_D and Atom_Aux_E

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
  Mat3 Euler_Matrix{};  // molecule frame -> crystal Cartesian frame
  // Companions of the codes, zero after set-up and carried by every copy and
  // reordering; nothing here reads them.
  std::array<int, 3> Centre_Aux{};
  std::array<int, 3> Orientation_Aux{};
  std::array<int, 6> T_Aux{};
  std::array<int, 6> L_Aux{};
  std::array<std::array<int, 3>, 3> S_Aux{};
  // The atom arrays, N_Atoms entries each (none while N_Atoms is 0).
  std::vector<std::string> Atom_Names;
  std::vector<std::string> Atom_Types;
  std::vector<int> Atom_Aux_A;
  std::vector<std::array<int, 2>> Atom_Aux_B;
  std::vector<Vec3> Atom_Coords;
  std::vector<Vec3> Atom_Coord_Codes;
  std::vector<std::array<int, 3>> Atom_Coord_Aux;
  std::vector<float> Atom_Biso;
  std::vector<float> Atom_Biso_Codes;
  std::vector<int> Atom_Biso_Aux;
  std::vector<float> Atom_Occ;
  std::vector<float> Atom_Occ_Codes;
  std::vector<int> Atom_Occ_Aux;
  std::vector<int> Atom_Aux_C;
  std::vector<std::array<int, Molecule_Aux_Slots>> Atom_Aux_D;
  std::vector<std::array<int, Molecule_Aux_Slots>> Atom_Aux_E;
  std::vector<std::array<int, 3>> Atom_Connectivity;  // N1, N2, N3 of a Z-matrix

  bool operator==(const Molecule_Record&) const = default;
};

struct Molecular_Crystal_Record {
  int N_Free = 0;
  int N_Mol = 0;
  std::array<int, 2> Crystal_Aux{};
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

// The start of the message of a block whose atom lines run into the next
// MOLE or MOLEX instruction before its count of atoms is reached: a reader
// of several blocks tells it from the end of its molecules.
inline constexpr std::string_view Atoms_Cut_Short_Message =
    "Fewer atom lines than the count of atoms before the next MOLE line, molecule: ";

// True when the first word of line (before any "!") begins with MOLE in
// any case and an integer follows it: the instruction of the next block,
// which a block's atom lines must not run into. An atom named Mole or
// Molec, whose chemical symbol follows its name, is no such line.
bool Starts_Molecule_Block(std::string_view line);

// The same block read forward from the file open on `unit`, which stands
// after the last line read on return.  A Z-matrix torsion above 180 or below
// -180 is brought once into that range.
void Read_Molecule_File(int unit, Molecule_Record& mol);

// An ATOM block of free atoms from the file open on `unit` into atoms[0..n).
// n is the count of the ATOM line; a count beyond atoms.size() is refused
// before any atom is read (n is then 0).  Fields a line does not give keep
// the caller's values.
void Read_Free_Atoms(int unit, std::span<ORBX_Atoms::Atom_Record> atoms, int& n);

// Rz(A) Ry(B) Rz(C) of the three angles; kind "E" (Euler angles) takes
// A + 90 and C - 90, any other letter the polar angles as given.
void Molecule_Rotation_Matrix(char kind, float angle1, float angle2, float angle3, Mat3& matrix);

// Conversions (the contract above).  The Cartesian coordinates are those of
// the molecule's own frame; a positioned molecule is placed in the crystal by
// Centre and Euler_Matrix (computed from the angles when not yet set):
// x_frac = Centre + Orth_Cr_cel * Euler_Matrix * x_cart.
void Fractional_to_Cartesian(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                             Molecule_Record* new_mol = nullptr);
void Cartesian_to_Fractional(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                             Molecule_Record* new_mol = nullptr);
void Spherical_to_Cartesian(Molecule_Record& mol, Molecule_Record* new_mol = nullptr);
void Cartesian_to_Spherical(Molecule_Record& mol, Molecule_Record* new_mol = nullptr);
// A positive torsion turns the atom towards (N2 - N1) x (N3 - N2): it is the
// dihedral angle (atom, N1, N2, N3) of the usual convention with its sign
// changed.
void Zmatrix_to_Cartesian(Molecule_Record& mol, Molecule_Record* new_mol = nullptr);
// Through Cartesian coordinates; a failed step is reported by the flag (a
// flag already set on entry counts as a failed first step).
void Spherical_to_Fractional(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                             Molecule_Record* new_mol = nullptr);
void Zmatrix_to_Fractional(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                           Molecule_Record* new_mol = nullptr);
void Fractional_to_Spherical(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                             Molecule_Record* new_mol = nullptr);

// Atoms n1, n2, n3 (1, 2, 3 when absent) become atoms 1, 2, 3, the others
// following in their order; every atom array moves with its atom, and a
// valid connectivity is renumbered.  Clears the error state first.
void Fix_Reference(Molecule_Record& mol, Molecule_Record* new_mol = nullptr,
                   std::optional<int> n1 = {}, std::optional<int> n2 = {},
                   std::optional<int> n3 = {});

// The molecule (its coordinates taken as Cartesian) in the frame of its
// reference atoms after Fix_Reference: atom 1 at the origin, atom 2 on +x,
// atom 3 in the xy plane at positive y.  axes (columns: the new axes in the
// old frame) gives r = r1 + axes * r'.  Needs three atoms that are neither
// coincident nor collinear.
void Fix_Orient_Cartesian(Molecule_Record& mol, Molecule_Record* new_mol = nullptr,
                          std::optional<int> n1 = {}, std::optional<int> n2 = {},
                          std::optional<int> n3 = {}, Mat3* axes = nullptr);

// ---------------------------------------------------------------------------
// Connectivity and Z-matrices
// ---------------------------------------------------------------------------

// Z-matrix coordinates of one point P against its references A, B, C: the
// distance |P - A|, the angle at A between P and B, the torsion of the chain
// P, A, B, C (Dihedral_Angle_Points' sign, -180 stored as 180).  Returns
// false, and (0, 0, 0), when P or B coincides with A.
bool Zmatrix_Point_Coordinates(Vec3& dtt, const Vec3& P, const Vec3& A, const Vec3& B,
                               const Vec3& C);
// The inverse: P from (distance, angle, torsion) and A, B, C; a positive
// torsion puts P on the side towards which (B - A) x (C - B) points.
// Returns false, and P = A, when A, B, C are coincident or collinear.
bool Zmatrix_Point_Position(const Vec3& dtt, Vec3& P, const Vec3& A, const Vec3& B, const Vec3& C);

// Reference atoms N1, N2, N3 of every atom of a Cartesian molecule from its
// bonds: two atoms are bonded at a distance within [dmin, dmax] (0.6 and 3.0
// by default) unless both are of type "H   ".  When some atom r >= 2 has no
// bonded atom numbered below it the atoms are first renumbered by a walk
// over the bonds from atom 1 (atoms bonded to nothing follow, in their
// order), and the molecule keeps the new order.  Connectivity_Valid is not
// changed.
void Connectivity(Molecule_Record& mol, std::optional<float> dmin = {},
                  std::optional<float> dmax = {});

// The references that Connectivity gives to atoms at `coords` in their own
// order (no renumbering: an atom bonded to no lower atom gets N1 = 1);
// hydrogen[i] marks the atoms of which no two are bonded.  False when some
// reference stays 0.
bool Reference_Atoms(std::span<const Vec3> coords, const std::vector<bool>& hydrogen,
                     std::optional<float> dmin, std::optional<float> dmax,
                     std::vector<std::array<int, 3>>& refs);

// Cartesian to Z-matrix (at least three atoms).  An unset connectivity is
// derived on the molecule itself first (with the distance window), which may
// renumber its atoms, and Connectivity_Valid is then set there whatever
// follows.  A positioned molecule gets the orientation of its new frame
// (Euler_Matrix * frame of atoms 1, 2, 3) and, with a cell, its centre moved
// onto its first atom; without a cell its first atom must lie at the origin.
// References outside the molecule, coincident atoms and collinear frames are
// refused with the atom's name.
void Cartesian_to_Zmatrix(Molecule_Record& mol, Molecule_Record* new_mol = nullptr,
                          const ORBX_Cell::Cell_Type* cell = nullptr,
                          std::optional<float> dmin = {}, std::optional<float> dmax = {});
// Through Cartesian coordinates (the message of a failed step replaced by
// "Intermediate procedure fail (I)!" or "(II)!").
void Spherical_to_ZMatrix(Molecule_Record& mol, Molecule_Record* new_mol = nullptr,
                          const ORBX_Cell::Cell_Type* cell = nullptr);
void Zmatrix_to_Spherical(Molecule_Record& mol, Molecule_Record* new_mol = nullptr);
void Fractional_to_Zmatrix(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                           Molecule_Record* new_mol = nullptr);

// ---------------------------------------------------------------------------
// Molecules as atom lists, formulae, listings
// ---------------------------------------------------------------------------

// The molecule's atoms with coordinates of the kind asked for (the first
// character of `kind` after leading blanks, upper case only; "F" when
// absent; an unknown letter or the stored kind converts nothing), through
// the one conversion the stored kind and the target call for on a copy:
// the molecule itself is never changed.  Conversions into or out of
// fractional coordinates need the cell.  The list is emptied first and
// stays empty on every failure.
void Convert_Molecule_Coordinates(const Molecule_Record& mol, ORBX_Atoms::Atom_Array& atoms,
                                  std::optional<std::string_view> kind = {},
                                  const ORBX_Cell::Cell_Type* cell = nullptr);
// The free atoms, then the atoms of every positioned molecule in fractional
// coordinates; the list ends after its last filled atom.  A failed
// conversion stops at that molecule (the flag and its message tell).
void Molecular_Crystal_To_Atom_List(const Molecular_Crystal_Record& crystal,
                                    ORBX_Atoms::Atom_Array& atoms);

// The empirical formula ("H12C6O6": elements in the element table's order,
// each with its count) cut to formula.size() (blank-padded), and the
// formula weight.  The molecule and the crystal's molecules take the
// element of each atom type as Element_From_Label gives it.
void Empirical_Formula_Text(const ORBX_Atoms::Atom_Array& atoms, std::string& formula,
                            float* weight = nullptr);
void Empirical_Formula_Text(const Molecular_Crystal_Record& crystal, std::string& formula,
                            float* weight = nullptr);
void Empirical_Formula_Text(const Molecule_Record& mol, std::string& formula,
                            float* weight = nullptr);

// Listings on `unit` (standard output by default).
void Write_Molecule_Info(const Molecule_Record& mol, std::optional<int> unit = {});
void Write_Free_Atoms(std::span<const ORBX_Atoms::Atom_Record> atoms, int n,
                      std::optional<int> unit = {});
void Write_Molecular_Crystal(const Molecular_Crystal_Record& crystal, std::optional<int> unit = {});

}  // namespace ORBX_Molecules
