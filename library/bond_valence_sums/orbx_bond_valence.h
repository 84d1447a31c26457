// ORBX_Bond_Valence: bond-valence sums of the library.
//
// The module's atom list with the chemical species of its atoms, the species
// charges and radii, the tables of the bond-valence parameters d0 and B0
// (s = exp((d0 - d)/B0), both in angstrom) of every pair of species, filled
// from the internal parameter table or from pair lines, and the valence of
// one bond.
//
// Conventions of this interface
// - Reals are single precision, integers 32-bit.  Species, atoms and table
//   entries are numbered from 1 as the listings show them: species i is
//   Species[i-1], atom k is Atom[k-1], the pair (i, j) of the tables is
//   Table_d0(i-1, j-1).
// - Species names are the element symbol in upper case followed by the sign
//   and the digit of the charge ("FE+3", "O-2"), at most 4 characters, held
//   without blank padding.
// - Failures set Err_Bvs and Err_Bvs_Mess (150 characters at most); the
//   routines that set them do not clear them on success, so callers reset
//   them with Reset_Error_Bvs before a call they test.  Nothing here throws
//   or stops the program.
// - The tables, the internal parameter table and the error state are module
//   state, one instance per program, one thread.  Use the module in this
//   order: Allocate_Bvs_Atom_List, a copy of the caller's atoms into Atom,
//   Set_Species_Charges, Set_Bond_Valence_Table, then the sums, and
//   Deallocate_Bvs_Atom_List.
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
#include "text_math/orbx_numerics.h"

namespace ORBX_Bond_Valence {

// ---------------------------------------------------------------------------
// Error state
// ---------------------------------------------------------------------------

inline constexpr std::size_t Err_Bvs_Mess_Length = ORBX_Kit::Error_Message_Length;
inline bool Err_Bvs = false;
inline std::string Err_Bvs_Mess;  // empty = blank

void Reset_Error_Bvs();

// ---------------------------------------------------------------------------
// Atom list
// ---------------------------------------------------------------------------

inline constexpr std::size_t Species_Width = 4;
inline constexpr int Max_Species = 50;

struct Bvs_Atom_List {
  int Natoms = 0;
  int N_Species = 0;  // N_Cations + N_Anions, at most Max_Species
  int N_Anions = 0;
  int N_Cations = 0;
  float Tolerance = 20.0f;           // per cent, on the sum of two ionic radii
  float Total_Atoms = 0.0f;          // atoms in the conventional cell: sum of mult x weight
  std::vector<std::string> Species;  // Species_Width: cations, then anions, each sorted
  std::vector<float> Radius;         // ionic radius of each species, angstrom
  // The atoms.  The module keeps the species number of an atom in
  // indices[0], its occupancy weight in vars[0], the weight's deviation in
  // vars[1] and its effective coordination number in vars[2].
  std::vector<ORBX_Atoms::Atom_Record> Atom;
  bool Has_Atoms = false;  // the atom records exist
};

// Natoms = n, no species, Tolerance 20, Total_Atoms 0, and n default atoms
// (Init_Atom_Record).  An atom array the list already holds stays as it is
// (its first n records are reset), Species and Radius are not touched.
void Allocate_Bvs_Atom_List(int n, Bvs_Atom_List& A);
// Releases the atom records and zeroes the four counts.
void Deallocate_Bvs_Atom_List(Bvs_Atom_List& A);

// The species table of A from its atoms: occupancy weights (with the
// general multiplicity of the space group, the site occupancy: occ times the
// general multiplicity over the site's, 1 where occ is the full site's value
// to the five decimals the files carry), Total_Atoms, the species names
// (charges rounded to the nearest integer; at most 50 species), their radii
// and the species number of every atom; Tolerance from `tolerance` when
// given.  An atom whose charge rounds to 0 sets " The Atom <label, 20
// characters>has not charge".
void Set_Species_Charges(Bvs_Atom_List& A, std::optional<int> multiplicity = std::nullopt,
                         std::optional<float> tolerance = std::nullopt);

// ---------------------------------------------------------------------------
// Internal parameter table
// ---------------------------------------------------------------------------

inline constexpr int Bvs_Anion_Count = 14;
inline constexpr int Bvs_Table_Rows = 246;
inline constexpr int Bvs_Reference_Count = 33;
inline constexpr std::size_t Bvs_Reference_Width = 80;

struct Bvs_Anion {
  std::string_view Species;
  float Radius;  // angstrom
};

// The anions of the table's columns, in column order, with their radii.
inline constexpr std::array<Bvs_Anion, Bvs_Anion_Count> Bvs_Anions = {{{"O-2", 1.40f},
                                                                       {"F-1", 1.19f},
                                                                       {"CL-1", 1.67f},
                                                                       {"BR-1", 1.95f},
                                                                       {"I-1", 2.16f},
                                                                       {"S-2", 1.84f},
                                                                       {"SE-2", 1.98f},
                                                                       {"TE-2", 2.21f},
                                                                       {"N-3", 1.71f},
                                                                       {"P-3", 2.12f},
                                                                       {"AS-3", 2.22f},
                                                                       {"H-1", 2.08f},
                                                                       {"O-1", 1.35f},
                                                                       {"SE-1", 1.80f}}};

// Reference texts by number (0 "Unknown"), as Table_Ref and Ref hold them.
extern const std::array<std::string_view, Bvs_Reference_Count> Bvs_References;

// One cation row: d0 and B0 of each anion column (0 and 0.37 where the cell
// is empty) and the reference of each cell (0 where empty).
struct Bvs_Parameter_Row {
  std::string Cation;
  std::array<float, Bvs_Anion_Count> d0{};
  std::array<float, Bvs_Anion_Count> B0{};
  std::array<int, Bvs_Anion_Count> Ref{};
};

// The internal table while a set-up runs (empty otherwise).
inline std::vector<Bvs_Parameter_Row> Bvs_Parameter_Table;

// Creates the table of 246 rows if it does not exist and sets every row to
// its constant values.
void Set_Bvs_Parameter_Table();
// Releases the table (nothing when it does not exist).
void Deallocate_Bvs_Parameter_Table();

// ---------------------------------------------------------------------------
// Parameter tables of the species of a structure
// ---------------------------------------------------------------------------

// N_Species x N_Species, created by Set_Bond_Valence_Table and kept until
// its next call; symmetric.
inline ORBX_Numerics::Real_Matrix Table_d0;  // 0 where no parameter is known
inline ORBX_Numerics::Real_Matrix Table_B0;  // 0.37 where none is given
inline ORBX_Numerics::Int_Matrix Table_Ref;  // reference numbers, 0 for defaults and pair lines

// Fills the three tables for the species of A from the internal table.  A
// cation missing from it takes the pair lines when they are given (all of
// them, again at every missing cation); without them it is an error.
// Errors: " The number of different species was zero on Table_d0",
// " Anion not found on the internal list: <name>", " Cation not found on the
// internal list: <name>" (names padded to 4 characters), and those of
// Set_Bond_Valence_Pairs.
void Set_Bond_Valence_Table(const Bvs_Atom_List& A);
void Set_Bond_Valence_Table(const Bvs_Atom_List& A, int N_Pairs,
                            std::span<const std::string> Pair_Lines);

// Applies lines 1 to N_Pairs of Pair_Lines ("FE+3 O-2 1.759 0.37": a cation
// and an anion in either order and any case, d0, and B0 (0.37 when absent);
// a word in double quotes may hold blanks; a blank line is skipped) to the
// pair entries.  Lines before a failing one stay applied.  Errors:
// "Cation-Anion d0 and B0 parameters must be provided", "The given Cation or
// Anion cannot be found in the atom list", "A given cation is not found in
// the atom list", "Pair line <l>: d0 and B0 must be numbers, B0 above 0".
void Set_Bond_Valence_Pairs(const Bvs_Atom_List& A, int N_Pairs,
                            std::span<const std::string> Pair_Lines);

// ---------------------------------------------------------------------------
// Bonds
// ---------------------------------------------------------------------------

// s = exp((d0 - d)/B0) and its deviation s sigma_d / B0.
void Valence_Of_Bond(float d0, float B0, float d, float sigma_d, float& s, float& sigma_s);

// The neighbours of every atom as a distance listing leaves them (the
// coordination arrays of ORBX_Geometry, or lists of the caller's): for atom
// i (Of_Atom[i-1]) its neighbours t (1-based in Atom), at distance d with
// deviation sigma_d (angstrom), of either charge sign.
struct Bvs_Neighbour {
  int Atom = 0;
  float Distance = 0.0f;
  float Sigma = 0.0f;
};
struct Bvs_Neighbour_Lists {
  std::vector<std::vector<Bvs_Neighbour>> Of_Atom;
};

// A bond counts between atoms of opposite charge sign (a charge of 0 counts
// as positive) when d <= (R_i + R_t) F, F = 1 + Tolerance/100 (1.2 when
// that tolerance is 0.1 % or less); its valence is exp((d0 - d)/B0) of the
// central atom's species pair.
float Radius_Factor(const Bvs_Atom_List& A);

// The options of Calc_BVS: pair lines (applied after the set-up when both
// the count and the lines are given; with the count alone the listing says
// the parameters were read from outside and the tables stay), and the
// structure's code, which names the summary file "<code>_sum.bvs"
// ("summary.bvs" without it).
struct Calc_BVS_Options {
  std::optional<int> N_Pairs = std::nullopt;
  std::optional<std::span<const std::string>> Pair_Lines = std::nullopt;
  std::optional<std::string> File_Code = std::nullopt;
};

// Bond valences, valence sums, polyhedron distortions and the deviations
// from the valence-sum and equal-valence rules of every atom, and four
// global instability indices: listed on Listing_Unit and summarised in the
// summary file (written under a temporary name and renamed when complete).
// Clears Err_Bvs first; afterwards it is set only by a failing pair line,
// or when the summary file cannot be written ("Summary file <name> cannot
// be written"); the listing is complete in every case.
void Calc_BVS(const Bvs_Atom_List& A, const Bvs_Neighbour_Lists& neighbours, int Listing_Unit,
              const Calc_BVS_Options& options = {});
// The same with the neighbours that the geometry module's last distance
// listing with deviations (Write_Restraints_File) left in its coordination
// arrays, for the same atoms in the same order.
void Calc_BVS(const Bvs_Atom_List& A, int Listing_Unit, const Calc_BVS_Options& options = {});
// The coordination arrays as neighbour lists.
Bvs_Neighbour_Lists Neighbours_From_Coordination();

// The normalised instability index of the structure, GII(a), or GII(c)
// with Rms; Repulsion (when given) the sum of (0.8 (R_i + R_t)/d)^18 over
// the neighbours of the same sign.  Free_Values(3) (vars[2]) of every atom
// becomes its effective coordination number.
void Bvs_Global_Cost(Bvs_Atom_List& A, const Bvs_Neighbour_Lists& neighbours, float& GII,
                     float* Repulsion = nullptr, bool Rms = false);
void Bvs_Global_Cost(Bvs_Atom_List& A, float& GII, float* Repulsion = nullptr, bool Rms = false);
// GII(a), and in Energy the Coulomb and repulsion sum q q_t/d + ((R_i +
// R_t)/d)^18 over the neighbours of the same sign.
void Bvs_Coulomb_Cost(Bvs_Atom_List& A, const Bvs_Neighbour_Lists& neighbours, float& GII,
                      float& Energy);
void Bvs_Coulomb_Cost(Bvs_Atom_List& A, float& GII, float& Energy);

// ---------------------------------------------------------------------------
// Bond-valence map
// ---------------------------------------------------------------------------

// The bond-valence sum that an ion of the probe species (such as "LI+1")
// would receive at every point of an ndimx x ndimy x ndimz grid over the
// cell from the atoms of the cell within Max_Distance, the points where it
// comes within 0.15 of the probe's valence, and the map file "<code>.map"
// (written under a temporary name and renamed when complete).  Nothing
// happens for an empty list or grid.  Errors: "The point atom <probe> is
// not in the Species Table", "The atom is not in the Species Table", "Map
// file <name> cannot be written".
void Calc_Bvs_Map(const Bvs_Atom_List& A, const ORBX_Space_Groups::SpaceGroup_Record& SpG,
                  const ORBX_Cell::Cell_Type& Cell, std::string_view File_Code, int ndimx,
                  int ndimy, int ndimz, std::string_view Probe_Species, float Max_Distance);

}  // namespace ORBX_Bond_Valence
