// ORBX_Hkl: reflections of a space group.
//
// Reflection records and lists; index vectors times rotations, sin(theta)/
// lambda, Cartesian directions and phases under operators; the asymmetric
// unit of reciprocal space by Laue class; equivalence, multiplicity and
// systematic absence; generation of reflection lists (one representative
// per set of equivalents, or every reflection of an index box); the search
// of integral, zonal and serial reflection conditions; the listing of a
// reflection list with structure factors.
//
// Conventions of this interface
// - A reflection transforms as a row vector: h' = h R, h'_j = sum_m h_m
//   R(m, j), with the operator's integer rotation R (Rotation[m][j]).
// - s = sin(theta)/lambda = 1/(2d) = sqrt(h GR h)/2 with the cell's
//   reciprocal metric tensor, in single precision.
// - Friedel's law: with the Friedel flag true, h and -h count as one
//   reflection; the asymmetric-unit tests always treat them as one.
// - Integer and real twins compare exactly and within 2e-4 per component.
// - Arrays are 0-based containers; the reflection at position i of a list
//   is the (i+1)-th of the listings.  A caller's array bounds every fill:
//   a full array stops it quietly with the count at the array's length.
// - Error state: Reflections_Error and its message (at most
//   Reflections_Error_Message_Length characters), set where a routine says
//   so and cleared by Reset_Error_Reflections.  Nothing here throws.
// - Module state: the error state and the table of condition texts,
//   filled once.  Working data of a call lives in the call.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_error.h"

namespace ORBX_Hkl {

using Int3 = std::array<int, 3>;
using Real3 = std::array<float, 3>;
using ORBX_Cell::Cell_Type;
using ORBX_Space_Groups::Int_Matrix3;
using ORBX_Space_Groups::SpaceGroup_Record;
using ORBX_Space_Groups::Symmetry_Operator;

// ---------------------------------------------------------------------------
// Records, error state
// ---------------------------------------------------------------------------

struct Reflection_Record {
  Int3 H{};
  int Mult = 0;
  float S = 0.0f;  // sin(theta)/lambda, 1/angstrom
};

struct Reflection_Sf_Record {
  Int3 H{};
  int Mult = 0;
  float Fo = 0.0f;     // observed modulus
  float Fc = 0.0f;     // calculated modulus
  float SFo = 0.0f;    // standard deviation of Fo
  float S = 0.0f;      // sin(theta)/lambda
  float Aux_1 = 0.0f;  // for the callers
  float Phase = 0.0f;  // of the calculated structure factor, degrees
  float A = 0.0f;      // real and imaginary parts of it
  float B = 0.0f;
  float Aux_2 = 0.0f;
  float Aux_3 = 0.0f;
};

// A counted list that owns its records: NRef <= Ref.size().  The default
// list has NRef 0 and no records.
struct Reflection_Array {
  int NRef = 0;
  std::vector<Reflection_Sf_Record> Ref;
};

inline constexpr std::size_t Reflections_Error_Message_Length = ORBX_Kit::Error_Message_Length;
inline bool Reflections_Error = false;
inline std::string Reflections_Error_Message;

void Reset_Error_Reflections();

// ---------------------------------------------------------------------------
// Reflection arithmetic
// ---------------------------------------------------------------------------

// Releases the list's records; with N: NRef = N and, for N > 0, N records
// with every field zero.
void Init_Reflection_List(Reflection_Array& list, std::optional<int> N = std::nullopt);

// Lattice points in the shell smin..smax of a cell of volume V (5 % margin
// on the outer sphere), or with a multiplicity m the unique reflections
// 2n / max(m, 1).
int Estimate_Reflection_Count(float smax, float volume, std::optional<float> smin = std::nullopt,
                              std::optional<int> multiplicity = std::nullopt);

bool Equal_Hkl_Int(const Int3& a, const Int3& b);
bool Equal_Vectors_Tol(const Real3& a, const Real3& b);  // every |a_i - b_i| <= 2e-4

Int3 Hkl_Times_Rotation_Int(const Int3& h, const Int_Matrix3& R);
Real3 Hkl_Times_Rotation_Real(const Real3& h, const Int_Matrix3& R);

float Hkl_Length_Int(const Int3& h, const Cell_Type& cell);
float Hkl_Length_Real(const Real3& h, const Cell_Type& cell);

// Unit vector along the reciprocal vector h in the cell's Cartesian frame.
Real3 Hkl_To_Cartesian_Int(const Int3& h, const Cell_Type& cell);
Real3 Hkl_To_Cartesian(const Real3& h, const Cell_Type& cell);

// h' = h R and phi' = mod(phi - 360 h.t + 3600, 360) (degrees, the sign of
// Fortran's mod; phi' in [0, 360) whenever phi - 360 h.t > -3600).
void Hkl_Phase_Under_Operator_Int(const Int3& h, float phi, const Symmetry_Operator& op,
                                  Int3& h_out, float& phi_out);
void Hkl_Phase_Under_Operator_Real(const Real3& h, float phi, const Symmetry_Operator& op,
                                   Real3& h_out, float& phi_out);

// ---------------------------------------------------------------------------
// Asymmetric unit of reciprocal space
// ---------------------------------------------------------------------------

// h or its Friedel mate when it lies in the unit of the group's Laue class,
// else 0 0 0.  The class follows from the group number (1..230; 231 gives
// 0 0 0), otherwise from the group's Laue symbol.
Int3 Hkl_In_Asymmetric_Unit(const Int3& h, const SpaceGroup_Record& group);

// The tests of one class.  axis: first character (any case) a, b or c;
// absent or blank: b; anything else gives 0 0 0.  laue: the class symbol
// (4/m, 4/mmm; -3, -3m, -31m; 6/m, 6/mmm; m-3, m-3m) in any case.
Int3 Hkl_Asu_Triclinic(const Int3& h);
Int3 Hkl_Asu_Monoclinic(const Int3& h, std::optional<std::string_view> axis = std::nullopt);
Int3 Hkl_Asu_Orthorhombic(const Int3& h);
Int3 Hkl_Asu_Tetragonal(const Int3& h, std::string_view laue);
Int3 Hkl_Asu_Trigonal(const Int3& h, std::string_view laue);
Int3 Hkl_Asu_Hexagonal(const Int3& h, std::string_view laue);
Int3 Hkl_Asu_Cubic(const Int3& h, std::string_view laue);

// The equivalent of h (under the reduced operators, Friedel mates merged)
// that lies in the unit.
Int3 Hkl_To_Asymmetric_Unit(const Int3& h, const SpaceGroup_Record& group);

// " => Reciprocal Asymmetric Unit " and the description of the unit on unit
// (6 when absent).  An unknown Laue symbol of a group outside 1..231 prints
// nothing and sets the error " SpaceGroup Laue Wrong".
void Write_Asymmetric_Unit(const SpaceGroup_Record& group, std::optional<int> unit = std::nullopt);

// ---------------------------------------------------------------------------
// Equivalence, multiplicity, absence
// ---------------------------------------------------------------------------

// h2 = h1 R for an operator of the reduced set (with the inversion products
// of a centrosymmetric group), or with the Friedel flag h2 = -(h1 R).
bool Hkl_Equivalent_Int(const Int3& h1, const Int3& h2, const SpaceGroup_Record& group,
                        std::optional<bool> friedel = std::nullopt);
bool Hkl_Equivalent_Real(const Real3& h1, const Real3& h2, const SpaceGroup_Record& group,
                         std::optional<bool> friedel = std::nullopt);

// The distinct equivalents of h in list[0..n-1]: the images under the
// reduced operators (h' and -h' once), followed by their negatives in the
// same order when the Friedel flag is true or the group is centrosymmetric.
// The list should hold twice the reduced number of operators; it is
// cleared that far and never filled beyond its length.
void Hkl_Equivalents_Int(const Int3& h, const SpaceGroup_Record& group, bool friedel, int& n,
                         std::span<Int3> list);
void Hkl_Equivalents_Real(const Real3& h, const SpaceGroup_Record& group, bool friedel, int& n,
                          std::span<Real3> list);

// The count of Hkl_Equivalents_Int.
int Hkl_Multiplicity(const Int3& h, const SpaceGroup_Record& group, bool friedel);
int Hkl_Multiplicity_Real(const Real3& h, const SpaceGroup_Record& group, bool friedel);

// True when an operator (centring translations included) maps h onto itself
// with a phase h.t that is not an integer (beyond 2e-4).
bool Hkl_Absent(const Int3& h, const SpaceGroup_Record& group);
bool Hkl_Absent_Real(const Real3& h, const SpaceGroup_Record& group);

// ---------------------------------------------------------------------------
// Generation of reflection lists
// ---------------------------------------------------------------------------

// Unique reflections (the representatives in the asymmetric unit, not
// absent) with smin <= s <= smax, smin and smax the smaller and larger of
// value1 and value2; with code "r"/"R" the values are d-spacings.
void Generate_Hkl_List(const Cell_Type& cell, const SpaceGroup_Record& group, bool friedel,
                       float value1, float value2, int& count, std::span<Reflection_Record> list);
// The same sorted by s, ascending and stable (equal s keep their order of
// generation); no_sort true keeps the order of generation.
void Generate_Hkl_Sorted(const Cell_Type& cell, const SpaceGroup_Record& group, bool friedel,
                         float value1, float value2, std::string_view code, int& count,
                         std::span<Reflection_Record> list,
                         std::optional<bool> no_sort = std::nullopt);
// Only H, Mult and S of each record are written.
void Generate_Hkl_Sorted_Full(const Cell_Type& cell, const SpaceGroup_Record& group, bool friedel,
                              float value1, float value2, std::string_view code, int& count,
                              std::span<Reflection_Sf_Record> list,
                              std::optional<bool> no_sort = std::nullopt);
// The list gets exactly the reflections found, at most max_reflections.
void Generate_Hkl_Sorted_Alloc(const Cell_Type& cell, const SpaceGroup_Record& group, bool friedel,
                               float value1, float value2, std::string_view code,
                               int max_reflections, Reflection_Array& list,
                               std::optional<bool> no_sort = std::nullopt);

// Every non-absent reflection of the index box with smin <= s <= smax
// (taken as given), multiplicities without Friedel's law.  order: index
// numbers 1 h, 2 k, 3 l, the first varying fastest (default 3 2 1).
// limits: h_min, k_min, l_min, h_max, k_max, l_max (default -Hm..Hm,
// -Km..Km, -Lm..Lm with Hm = nint(2 a smax + 1) and so on).
void Generate_Hkl_Box_List(const Cell_Type& cell, const SpaceGroup_Record& group, float smin,
                           float smax, int& count, std::span<Reflection_Record> list,
                           std::optional<Int3> order = std::nullopt,
                           std::optional<std::array<int, 6>> limits = std::nullopt);
// The same into a list of its own; at most (2Hm+1)(2Km+1)(2Lm+1) records.
void Generate_Hkl_Box(const Cell_Type& cell, const SpaceGroup_Record& group, float smin, float smax,
                      Reflection_Array& list, std::optional<Int3> order = std::nullopt,
                      std::optional<std::array<int, 6>> limits = std::nullopt);

// ---------------------------------------------------------------------------
// Reflection conditions
// ---------------------------------------------------------------------------

inline constexpr int Condition_Count = 58;
inline constexpr std::size_t Condition_Text_Length = 80;

// Rows 1-6 integral, 7-39 zonal, 40-58 serial conditions; row i is
// Condition_Texts()[i-1], blank-padded to 80 characters.  Filled on first
// use.
void Fill_Condition_Texts();
const std::array<std::string, Condition_Count>& Condition_Texts();

// Each tests its rows and, with a unit, prints its block: four header
// lines, one line per condition that holds, or the closing line of a block
// without any.  A condition holds when every reflection of its zone
// (indices -6..6) that it forbids is absent.
bool Write_Integral_Conditions(const SpaceGroup_Record& group,
                               std::optional<int> unit = std::nullopt);
void Write_Zonal_Conditions(const SpaceGroup_Record& group, std::optional<int> unit = std::nullopt);
void Write_Serial_Conditions(const SpaceGroup_Record& group,
                             std::optional<int> unit = std::nullopt);
void Write_Reflection_Conditions(const SpaceGroup_Record& group,
                                 std::optional<int> unit = std::nullopt);

// The lines of the three blocks as printed, without trailing blanks, in
// lines[0..count-1] (at most 70).  A shorter array receives what it holds
// and the error " Search_Extinctions: more condition lines than the array
// holds".
void Search_Extinctions(const SpaceGroup_Record& group, int& count, std::span<std::string> lines);

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------

// The table of indices, multiplicity, s, |Fobs|, sigma, |Fc| and their
// difference, then the count and the index ranges, on unit (6 when
// absent).  mode "NUC"/"nuc": the neutron title.
void Write_Reflection_List(const Reflection_Array& list, std::optional<int> unit = std::nullopt,
                           std::optional<std::string_view> mode = std::nullopt);

}  // namespace ORBX_Hkl
