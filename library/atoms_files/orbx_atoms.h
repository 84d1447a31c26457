// ORBX_Atoms: atom records and atom lists of the library.
//
// The atom record and its counted list, the larger extended record, the
// cell-atoms record in column form, the symmetry expansion of an asymmetric
// unit into the atoms of a cell, the merging of density-map peaks with the
// atoms of a structure, the listing of an atom list for people, and the
// binary atom-list block of the map files.
//
// Conventions of this interface
// - Reals are single precision, integers 32-bit; coordinates are fractions
//   of the cell edges, B and U in square angstrom.
// - Texts hold their characters without blank padding; each text field has
//   a width constant beside it and is cut to that width where the routines
//   below store it.  The binary block pads texts to those widths.
// - Lists are 0-based C++ vectors: atom k of a list (as users count, from 1)
//   is atom[k - 1].  natoms is the number of atoms in use; after
//   Allocate_Atom_List the vector holds exactly that many records.
// - The module keeps an error flag and a 150-character message like every
//   library module; none of its routines sets them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_error.h"

namespace ORBX_Atoms {

using Vec3 = std::array<float, 3>;
using Aniso6 = std::array<float, 6>;

// ---------------------------------------------------------------------------
// Error state
// ---------------------------------------------------------------------------

inline constexpr std::size_t Atoms_Error_Message_Length = ORBX_Kit::Error_Message_Length;
inline bool Atoms_Error = false;
inline std::string Atoms_Error_Message;

void Reset_Error_Atoms();

// ---------------------------------------------------------------------------
// Atom record and atom list
// ---------------------------------------------------------------------------

inline constexpr std::size_t Label_Width = 20;
inline constexpr std::size_t Chem_Symbol_Width = 2;
inline constexpr std::size_t Scatt_Symbol_Width = 4;
inline constexpr std::size_t U_Type_Width = 4;
inline constexpr std::size_t Thermal_Type_Width = 5;
inline constexpr std::size_t Info_Width = 40;
inline constexpr int Atom_Index_Slots = 5;
inline constexpr int Atom_Var_Slots = 10;

// Field order, widths and defaults are shared by the whole suite (the binary
// block stores the fields in this order); the initialisers are the values
// Init_Atom_Record gives.
struct Atom_Record {
  std::string label;         // Label_Width
  std::string chem_symbol;   // Chem_Symbol_Width
  std::string scatt_symbol;  // Scatt_Symbol_Width
  char mark = '.';
  bool active = true;
  int int_tag = 0;
  int mult = 1;
  Vec3 x{};
  Vec3 x_sigma{};
  Vec3 x_mult{};
  std::array<int, 3> x_code{};
  float occ = 0.0f;
  float occ_sigma = 0.0f;
  float occ_mult = 0.0f;
  int occ_code = 0;
  float biso = 0.0f;
  float biso_sigma = 0.0f;
  float biso_mult = 0.0f;
  int biso_code = 0;
  std::string u_type = "none";         // U_Type_Width: "none", "u_ij", "b_ij", "beta"
  std::string thermal_type = "isotr";  // Thermal_Type_Width: "isotr" or "aniso"
  Aniso6 u{};                          // order 11, 22, 33, 12, 13, 23
  Aniso6 u_sigma{};
  float u_equiv = 0.0f;
  Aniso6 u_mult{};
  std::array<int, 6> u_code{};
  float charge = 0.0f;
  float moment = 0.0f;
  std::array<int, Atom_Index_Slots> indices{};
  int n_vars = 0;
  std::array<float, Atom_Var_Slots> vars{};
  std::string info = "None";  // Info_Width
};

struct Atom_Array {
  int natoms = 0;
  std::vector<Atom_Record> atom;
};

void Init_Atom_Record(Atom_Record& atom);
// A list of n freshly initialised atoms.  err: 0, or -1 when the storage
// cannot be obtained (natoms is then 0).  A negative n leaves natoms
// negative with an empty array.
void Allocate_Atom_List(int n, Atom_Array& list, int* err = nullptr);
// Releases the records; natoms is left as it was.
void Free_Atom_List(Atom_Array& list);
// to becomes an independent copy of from (the same list may be passed twice).
void Copy_Atom_List(const Atom_Array& from, Atom_Array& to);
// u_equiv of each of the natoms atoms from its six u values.
void Set_Atom_List_Uequiv(const ORBX_Cell::Cell_Type& cell, Atom_Array& list);

// Labels of bonded pairs, "Fe_1" and "O_3": the leading part of a label is
// the text before its first "_".  True when the two leading parts equal the
// two names in either order, whole parts compared (F_1 does not match Fe);
// a label without "_" never matches.
bool Match_Label_Pair(std::string_view label1, std::string_view label2,
                      const std::array<std::string, 2>& names);
// 8 characters: the leading part of label1 (or its first four characters
// when it has no "_") in 1-4, that of label2 in 5-8, each cut to four.
std::string Label_Pair_Text(std::string_view label1, std::string_view label2);

// ---------------------------------------------------------------------------
// Extended atom record (kept for programs outside the suite's own callers)
// ---------------------------------------------------------------------------

inline constexpr std::size_t Extended_Label_Width = 10;

// The fields of Atom_Record (the label within Extended_Label_Width), an
// info text that starts blank, then slots of its own.
struct Extended_Atom_Record : Atom_Record {
  Extended_Atom_Record() { info.clear(); }
  // Slots whose meaning their users give: one integer, then integer and real
  // blocks of 12, 384 and 48 values, four of 12 and four of 12 x 12.
  int n_extra = 0;
  std::array<int, 12> extra_index{};
  std::array<int, 384> extra_codes{};
  std::array<float, 48> extra_values{};
  std::array<std::array<float, 12>, 4> extra_vectors{};
  std::array<std::array<float, 144>, 4> extra_matrices{};
};

struct Extended_Atom_List {
  int natoms = 0;
  std::vector<Extended_Atom_Record> atom;
};

void Init_Extended_Atom_Record(Extended_Atom_Record& atom);
void Allocate_Extended_Atom_List(int n, Extended_Atom_List& list);
void Free_Extended_Atom_List(Extended_Atom_List& list);

// ---------------------------------------------------------------------------
// Cell atoms in column form
// ---------------------------------------------------------------------------

struct Cell_Atoms_Record {
  int natoms = 0;
  int neighbour_capacity = 0;                // m: neighbour slots per atom
  std::vector<std::string> labels;           // n, Label_Width each
  std::vector<Vec3> xyz;                     // n
  std::vector<float> charge;                 // n
  std::vector<float> moment;                 // n
  std::vector<std::array<float, 10>> vars;   // n
  std::vector<int> n_neighbours;             // n
  std::vector<int> neighbour_index;          // m x n: slot j of atom i at [i * m + j]
  std::vector<float> neighbour_dist;         // m x n
  std::vector<Vec3> neighbour_trans;         // m x n
  std::vector<float> distances;              // n m
  std::vector<std::string> distance_labels;  // n m
};

// n = n_asym x mult atoms and m = max(n, round(0.74048 (dmax / 1.1)^3))
// neighbour slots (spheres of radius 1.1 A packed at the close-packing
// density in a sphere of radius dmax).  Arrays are (re)sized to at least
// these shapes and cleared; natoms = n.
void Allocate_Cell_Atoms(int n_asym, int mult, float dmax, Cell_Atoms_Record& cell_atoms);
void Free_Cell_Atoms(Cell_Atoms_Record& cell_atoms);
// The atoms of the record into the list (grown when it holds fewer records).
void Cell_Atoms_To_Atom_List(const Cell_Atoms_Record& cell_atoms, Atom_Array& atoms);
// Labels, positions and free reals of the list into the record (grown when
// it holds fewer atoms).
void Atom_List_To_Cell_Atoms(const Atom_Array& atoms, Cell_Atoms_Record& cell_atoms);

// ---------------------------------------------------------------------------
// Symmetry expansion
// ---------------------------------------------------------------------------

inline constexpr int Max_Equivalent_Positions = 192;

struct Atom_Equiv_Record {
  int n_pos = 0;
  std::string chem_symbol;
  std::vector<std::string> labels;
  std::vector<Vec3> xyz;
};

struct Atom_Equiv_List {
  int natoms = 0;
  std::vector<Atom_Equiv_Record> atom;
};

// The active atoms of the asymmetric unit and their images in the cell,
// numbered Fe1, Fe1_2, Fe1_3, ...  Images that coincide with a kept
// position of the same atom modulo a lattice translation add the source's
// occupancy to it.  conventional: every operator (centring included);
// otherwise the reduced set, with the inversion products for a group
// centrosymmetric at the origin.
void Expand_Atoms_Numbered(const ORBX_Space_Groups::SpaceGroup_Record& group,
                           const Atom_Array& atoms, Atom_Array& cell_atoms, bool conventional);
// Every atom and its images (repeats modulo the group's lattice left out)
// into cell_record, grown when too small; mult of each atom becomes the
// number of its positions.  With print, the positions are listed on unit.
void List_Cell_Atoms(int unit, bool print, bool conventional,
                     const ORBX_Space_Groups::SpaceGroup_Record& group, Atom_Array& atoms,
                     Cell_Atoms_Record& cell_record);
// The distinct positions of every atom under all operators, with the
// Cartesian coordinates listed on unit when it is given.
void List_Equivalent_Positions(const ORBX_Space_Groups::SpaceGroup_Record& group,
                               const ORBX_Cell::Cell_Type& cell, const Atom_Array& atoms,
                               Atom_Equiv_List& equiv_list, std::optional<int> unit = std::nullopt);

// ---------------------------------------------------------------------------
// Atoms and density-map peaks
// ---------------------------------------------------------------------------

// One peak: x, y, z (fractional) and the density at it.
using Map_Peak = std::array<float, 4>;

// Atoms lying within 0.25 A of an image of a peak (modulo lattice
// translations) first, chemical symbol replaced by the peak number; then the
// other atoms; then one atom "Pk_<n>" per peak that no atom explains.
void Merge_Atoms_With_Peaks(const ORBX_Cell::Cell_Type& cell, const Atom_Array& atoms,
                            std::span<const Map_Peak> peaks,
                            const ORBX_Space_Groups::SpaceGroup_Record& group, Atom_Array& result);

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------

// level 0 (default) short lines, 1 long lines; unit 6 by default.  With a
// cell the anisotropic values are shown in all three conventions with the
// principal axes of the ellipsoid.
void Write_Atom_List_Info(const Atom_Array& atoms, std::optional<int> level = std::nullopt,
                          std::optional<int> unit = std::nullopt,
                          const ORBX_Cell::Cell_Type* cell = nullptr);

// ---------------------------------------------------------------------------
// Binary atom-list block
// ---------------------------------------------------------------------------

inline constexpr std::size_t Atom_Binary_Size = 339;  // bytes per atom after the count

// The count and the atoms (mark excepted) at the unit's current position,
// little-endian, one transfer per atom.
void Write_Atom_List_Binary(const Atom_Array& atoms, int unit);
// Reads a block back; ok false on a read error or an impossible count (the
// atoms read so far stay, the last of them incomplete, and natoms counts
// them).  A count beyond what the file holds ends as a read error: the list
// grows with the atoms read, never ahead of them.
void Read_Atom_List_Binary(Atom_Array& atoms, int unit, bool& ok);
// The same block as bytes in memory: encoding and decoding.
std::vector<std::byte> Encode_Atom_List(const Atom_Array& atoms);
// Decodes from the front of bytes; used is the number of bytes taken.
void Decode_Atom_List(std::span<const std::byte> bytes, Atom_Array& atoms, bool& ok,
                      std::size_t* used = nullptr);

}  // namespace ORBX_Atoms
