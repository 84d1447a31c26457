// ORBX_Structure_Factors: structure factors of a crystal for X-rays,
// electrons and neutrons.
//
// Two families share the module's data and its scattering-factor set-up:
// - one reflection at a time: Scattering_Factors_Alloc prepares the species
//   coefficients and the per-atom anomalous terms (or Fermi lengths) of an
//   atom list once; Structure_Factors_Calc then gives |F|^2 of any
//   reflection by its indices, with the complex F and the derivatives of
//   |F|^2 with respect to the refined atom parameters when asked;
// - a fixed reflection list: Setup_List_Tables computes once what depends
//   only on the reflections, the operators and the tables (rotated
//   indices, translation phases, form factors); Compute_List_Structure_
//   Factors then fills |F|, phase, A and B of the whole list as often as
//   the atom parameters change, and Listed_Structure_Factor gives one
//   reflection of the list with derivatives.
// Write_Structure_Factors_List lists a reflection list with its structure
// factors.
//
// Conventions of this interface
// - Radiation keys: "XRA" (X-rays, the default), "ELE" (electrons), "NUC"
//   (neutrons); a key given to a set-up loses its leading blanks and is
//   taken as its first three characters in upper case.  The one-reflection
//   routines take one letter, "X", "E" or "N".
// - Operators: the space group's reduced list (its operators without the
//   inversion and the centring translations), with the factor 2 of a centre
//   at the origin (centrosymmetry code 2) and the number of lattice points
//   inside the scattering factors.  A group whose centre lies off the origin
//   (code 0) is summed over its reduced operators and their inversion
//   products, as an acentric group: its structure factors are those of the
//   whole group, with no factor 2.  A reflection that the lattice centring
//   forbids has F = 0 in both families.
// - Anisotropic displacements: an atom whose thermal_type is "aniso" reads
//   its six u values as beta_11, beta_22, beta_33, beta_12, beta_13, beta_23
//   of T = exp(-(beta_11 h^2 + ... + 2 beta_12 h k + ...)), on top of
//   exp(-Biso s^2).
// - Electrons: f_e = 0.023934 (Z - f_x(s)) / s^2 (Mott-Bethe, angstrom); at
//   s = 0 the limit of the neutral atom, 0.023934 sum a_i b_i.
// - Tables: atoms (or operators) run fastest, one column per reflection;
//   indices are 0-based: AF0(j, i) is atom j + 1 of reflection i + 1.
// - Error state: SF_Error_Flag and SF_Error_Message (at most
//   SF_Error_Message_Length characters), cleared at the start of every
//   set-up.  Nothing here throws.  The module keeps its tables between
//   calls: single-threaded use only.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_error.h"

namespace ORBX_Structure_Factors {

using ORBX_Atoms::Atom_Array;
using ORBX_Hkl::Int3;
using ORBX_Hkl::Reflection_Array;
using ORBX_Space_Groups::SpaceGroup_Record;

// ---------------------------------------------------------------------------
// Module data
// ---------------------------------------------------------------------------

inline constexpr std::size_t SF_Error_Message_Length = ORBX_Kit::Error_Message_Length;
inline bool SF_Error_Flag = false;
inline std::string SF_Error_Message;

inline constexpr std::size_t Radiation_Width = 3;
inline std::string SF_Radiation = "XRA";  // key of the last set-up
// True after the first set-up of either family that raised no error.
inline bool SF_Tables_Ready = false;

// Species of the last X-ray or electron coefficient set-up, numbered 1 to
// Num_Species in the order of their first atoms.
inline int Num_Species = 0;
inline std::vector<int> Species_Of_Atom;               // per atom, 1..Num_Species
inline std::vector<std::array<float, 4>> Coeff_A;      // per species, a1..a4
inline std::vector<std::array<float, 4>> Coeff_B;      // per species, b1..b4
inline std::vector<float> Coeff_C;                     // per species, c
inline std::vector<float> Coeff_Z;                     // per species, atomic number
// Per atom: f' (X-rays) or the Fermi length in 1e-12 cm (neutrons); f''
// (X-rays).  Zero when not set.  Both families fill them for their atoms,
// the list family with its centric and lattice factors inside: a set-up of
// one family replaces the other's, whose routines then refuse them
// (Structure_Factors_Calc, Listed_Structure_Factor) or build their tables
// again (Compute_List_Structure_Factors, Modify_Structure_Factors).
inline std::vector<float> AFP;
inline std::vector<float> AFPP;

// A table of Rows x Columns values, the row index running fastest.
template <class T>
struct Column_Table {
  int Rows = 0;
  int Columns = 0;
  std::vector<T> Values;
  T& operator()(int row, int column) {
    return Values[static_cast<std::size_t>(column) * static_cast<std::size_t>(Rows) +
                  static_cast<std::size_t>(row)];
  }
  const T& operator()(int row, int column) const {
    return Values[static_cast<std::size_t>(column) * static_cast<std::size_t>(Rows) +
                  static_cast<std::size_t>(row)];
  }
};

// The tables of the list family (valid for the reflections, atoms, group,
// radiation and wavelength of the last Setup_List_Tables).
inline Column_Table<float> AF0;       // (atoms, reflections): f0 + f' or f_e, times the factors
inline Column_Table<Int3> HR;         // (operators, reflections): h R
inline Column_Table<float> HTR;       // (operators, reflections): h t
inline Column_Table<float> TEMP_OCC;  // (atoms, reflections): occ exp(-Biso s^2)
inline Column_Table<float> Aj;        // (atoms, reflections): cosine phase sums
inline Column_Table<float> Bj;        // (atoms, reflections): sine phase sums

// ---------------------------------------------------------------------------
// Scattering-factor set-up (one reflection at a time)
// ---------------------------------------------------------------------------

// The set-up of the one-reflection family for an atom list: the radiation
// key, AFP and AFPP with one zero per atom, then the X-ray coefficients
// with the anomalous terms of the wavelength (angstrom), the electron
// coefficients, or the Fermi lengths.  A listing of the coefficients goes
// to `unit` when given.  Another key sets up nothing, without error.
void Scattering_Factors_Alloc(const Atom_Array& atoms,
                              std::optional<std::string_view> radiation = std::nullopt,
                              std::optional<float> wavelength = std::nullopt,
                              std::optional<int> unit = std::nullopt);
// The species look-up of the X-ray form-factor table by the atoms'
// scattering-factor symbols; the X-ray variant also takes f' and f'' of the
// atoms' elements from the anomalous table column nearest the wavelength
// (Cr, Fe, Cu, Mo, Ag K-alpha1), the electron variant takes none.  A symbol
// not in the table: "The Species <symbol> was not found", no listing.
void Set_Xray_Coefficients(const Atom_Array& atoms, std::optional<float> wavelength = std::nullopt,
                           bool electron = false, std::optional<int> unit = std::nullopt);
// The Fermi lengths of the atoms' elements into AFP.  An element without
// one: "The Fermi Length of Species <symbol> was not found", no listing.
void Set_Fermi_Lengths(const Atom_Array& atoms, std::optional<int> unit = std::nullopt);

// ---------------------------------------------------------------------------
// Reflection-list tables
// ---------------------------------------------------------------------------

// Builds every list table for the reflections (their indices and
// sin(theta)/lambda), the atoms and the group; a listing of the
// coefficients goes to `unit` when given.
void Setup_List_Tables(const Reflection_Array& reflections, const Atom_Array& atoms,
                       const SpaceGroup_Record& group,
                       std::optional<std::string_view> radiation = std::nullopt,
                       std::optional<float> wavelength = std::nullopt,
                       std::optional<int> unit = std::nullopt);
// Setup_List_Tables, then Set_Temperature_Table.
void Setup_List_With_Temperature(const Reflection_Array& reflections, const Atom_Array& atoms,
                                 const SpaceGroup_Record& group,
                                 std::optional<std::string_view> radiation = std::nullopt,
                                 std::optional<float> wavelength = std::nullopt,
                                 std::optional<int> unit = std::nullopt);
// The second half of Setup_List_Tables on allocated tables: HR, HTR and the
// form tables of the radiation, with the centric and lattice factors.
void Set_Form_Tables(const Reflection_Array& reflections, const Atom_Array& atoms,
                     const SpaceGroup_Record& group,
                     std::optional<std::string_view> radiation = std::nullopt,
                     std::optional<float> wavelength = std::nullopt,
                     std::optional<int> unit = std::nullopt);
// AF0 = f0(s) + f' (and AFP, AFPP from the anomalous table when a
// wavelength is given), without the factors.
void Set_Xray_Form_Table(const Reflection_Array& reflections, const Atom_Array& atoms,
                         std::optional<float> wavelength = std::nullopt,
                         std::optional<int> unit = std::nullopt);
// AF0 = the electron form factors, without the factors.
void Set_Electron_Form_Table(const Reflection_Array& reflections, const Atom_Array& atoms,
                             std::optional<int> unit = std::nullopt);
// HR and HTR alone.
void Set_Hkl_Operator_Tables(const Reflection_Array& reflections, const SpaceGroup_Record& group);
// TEMP_OCC = occupancy exp(-Biso s^2).
void Set_Temperature_Table(const Reflection_Array& reflections, const Atom_Array& atoms);

// ---------------------------------------------------------------------------
// Structure factors of a reflection list
// ---------------------------------------------------------------------------

// |F|, phase (degrees, 0 <= phase < 360), A and B of every reflection.  The
// tables are built first when they were not built for these reflections,
// atoms (their number and symbols), group, radiation and wavelength.
// TEMP_OCC, Aj and Bj are recomputed from the atom parameters every call.
void Compute_List_Structure_Factors(const Atom_Array& atoms, const SpaceGroup_Record& group,
                                    Reflection_Array& reflections,
                                    std::optional<std::string_view> radiation = std::nullopt,
                                    std::optional<float> wavelength = std::nullopt);
// Aj and Bj of reflections 1 to n (the others zero).
void Atom_Phase_Sums(int n, const Atom_Array& atoms, const SpaceGroup_Record& group);
// Recomputes the part of the listed atoms (1-based numbers, the first
// `count` of them) and sums again: mode "CO" (the default) their phase
// sums, "TH" their TEMP_OCC; any other mode only sums.  Tables that do
// not belong to these reflections, atoms and group are rebuilt first and
// everything is computed.
void Modify_Structure_Factors(Reflection_Array& reflections, const Atom_Array& atoms,
                              const SpaceGroup_Record& group, std::span<const int> atom_numbers,
                              int count, std::optional<std::string_view> mode = std::nullopt,
                              std::optional<std::string_view> radiation = std::nullopt);
// The final sums of the list (X-rays and electrons; neutrons).
void Sum_Xray_Structure_Factors(Reflection_Array& reflections, const Atom_Array& atoms,
                                int centrosymmetry_code);
void Sum_Nuclear_Structure_Factors(Reflection_Array& reflections, const Atom_Array& atoms,
                                   int centrosymmetry_code);

// ---------------------------------------------------------------------------
// One reflection and its derivatives
// ---------------------------------------------------------------------------

// c + sum a_i exp(-b_i s^2), s = sin(theta)/lambda.
float Form_Factor_Sum(float s, const std::array<float, 4>& a, const std::array<float, 4>& b,
                      float c);

// sf2 = |F(h)|^2 of the atoms prepared by Scattering_Factors_Alloc, s2 the
// reflection's (sin(theta)/lambda)^2; mode "P" (any case): the mean of
// |F(h)|^2 and |F(-h)|^2.  radiation "X", "E" or "N".  With `deriv`, adds
// sign(multiplier) d(sf2)/dp of every parameter p whose refinement code m
// is not 0 into deriv[m - 1] (codes beyond the span are skipped); with
// `fc`, the complex F(h).  Atoms that were not set up (or whose set-up a
// list set-up replaced), or another radiation letter, give the error state
// and sf2 = 0.  The beta_ij derivatives are those of anisotropic atoms.
void Structure_Factors_Calc(std::string_view mode, std::string_view radiation, const Int3& h,
                            float s2, const Atom_Array& atoms, const SpaceGroup_Record& group,
                            float& sf2, std::optional<std::span<float>> deriv = std::nullopt,
                            std::complex<float>* fc = nullptr);
// The same for reflection n (1-based) of the list tables, TEMP_OCC filled;
// radiation "N" for neutrons, anything else the X-ray and electron tables.
// s2 serves the Biso derivative (and the occupancy derivative of an atom of
// occupancy 0).  A reflection the tables do not hold, or tables whose AFP
// and AFPP a one-reflection set-up replaced: the error state, sf2 = 0.
void Listed_Structure_Factor(std::string_view mode, std::string_view radiation, int n, float s2,
                             const Atom_Array& atoms, const SpaceGroup_Record& group, float& sf2,
                             std::optional<std::span<float>> deriv = std::nullopt,
                             std::complex<float>* fc = nullptr);

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------

// The table of indices, multiplicity, sin(theta)/lambda, d, |Fc|, phase, A,
// B, |Fc|^2 and running number on `unit`; the title names neutrons for
// "NUC"/"nuc", electrons for "ELE"/"ele", X-rays otherwise.
void Write_Structure_Factors_List(int unit, const Reflection_Array& reflections,
                                  std::optional<std::string_view> radiation = std::nullopt);

}  // namespace ORBX_Structure_Factors
