// ORBX_Cell: the unit cell of the library.
//
// The cell record Cell_Type and its constructor Build_Cell_Metrics
// (reciprocal cell, volumes, metric tensors, crystal-to-Cartesian and
// Busing-Levy matrices), conversions of vectors and displacement parameters
// between crystal frames, cell transformations, primitive cells of centred
// cells, Niggli reduction, lattice classification by two-fold axes, the
// binary cell block and the metrics listing, and the shortest lattice
// vectors of a zone or plane.
//
// Conventions of this interface
// - Reals are single precision (float); lengths in angstrom, angles in
//   degrees.
// - Vectors are std::array<float, 3>; matrices are
//   std::array<std::array<float, 3>, 3> indexed m[row][column] from 0, so
//   element (i, j) of the crystallographic texts is m[i-1][j-1].
// - Optional outputs are pointers that may be null; optional inputs are
//   std::optional or overloads.
// - Failures are reported through Cell_Error / Cell_Error_Message (cleared
//   by Reset_Cell_Error and by every cell construction).  Nothing here
//   throws.  The error state is the module's only state: the work of a
//   call is its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text_math/kit_error.h"

namespace ORBX_Cell {

using Vec3 = std::array<float, 3>;
using Int3 = std::array<int, 3>;
using Mat3 = std::array<std::array<float, 3>, 3>;
using Int_Mat3 = std::array<std::array<int, 3>, 3>;
// Anisotropic displacement parameters in the order 11, 22, 33, 12, 13, 23.
using Aniso6 = std::array<float, 6>;
// Niggli matrix: row 0 (a^2, b^2, c^2), row 1 (b c cos(alpha), a c cos(beta), a b cos(gamma)).
using Niggli_Matrix = std::array<std::array<float, 3>, 2>;
// Normalised Niggli parameters (A/C, B/C, xi/C, eta/C, zeta/C).
using Niggli_Parameters = std::array<float, 5>;
// Six cell parameters a, b, c, alpha, beta, gamma.
using Cell_Parameters = std::array<float, 6>;

// ---------------------------------------------------------------------------
// Error state
// ---------------------------------------------------------------------------

inline constexpr std::size_t Cell_Error_Message_Length = ORBX_Kit::Error_Message_Length;
inline bool Cell_Error = false;
inline std::string Cell_Error_Message;  // the text of the last failure (empty = blank)

void Reset_Cell_Error();

// ---------------------------------------------------------------------------
// Cell record and constructor
// ---------------------------------------------------------------------------

struct Cell_Type {
  Vec3 lengths{};
  Vec3 angles{};
  std::array<std::int32_t, 6> reserved{};  // kept for the callers; not read here
  Vec3 length_sigmas{};
  Vec3 angle_sigmas{};
  Vec3 recip_lengths{};  // a*, b*, c* (no factor 2 pi)
  Vec3 recip_angles{};
  Mat3 GD{};           // direct metric tensor
  Mat3 GR{};           // reciprocal metric tensor
  Mat3 Cr_Orth_cel{};  // columns: Cartesian components of a, b, c
  Mat3 Orth_Cr_cel{};  // inverse of Cr_Orth_cel
  Mat3 BL_M{};         // Busing-Levy B: Hc = B . H
  Mat3 BL_Minv{};      // inverse of BL_M
  float volume = 0.0f;
  float recip_volume = 0.0f;
  char frame = 'C';  // 'A': x // a; 'C': z // c (first letter as given)
};

// Builds the cell from its lengths and angles.  The frame letter is the
// first character of `frame` ('A'/'a' frame A, anything else frame C; no
// frame: 'C').  In frame C ('C' or 'c') BL_M is the transposed
// Orth_Cr_cel; with any other letter it is built explicitly from the
// reciprocal cell.  Deviations are stored only when both triples
// are given.
// Angles below 1.0e-5 are taken as 90.  A crystal-to-Cartesian or explicit
// Busing-Levy matrix that cannot be inverted (or undefined matrices from
// angles that cannot form a cell) gives " Bad cell parameters ".
void Build_Cell_Metrics(const Vec3& lengths, const Vec3& angles, Cell_Type& cell,
                        std::optional<std::string_view> frame = std::nullopt,
                        const std::optional<Vec3>& length_sigmas = std::nullopt,
                        const std::optional<Vec3>& angle_sigmas = std::nullopt);

// Crystal-to-Cartesian matrix of the frame ('A'/'a' frame A, else frame C).
void Cell_Cartesian_Matrices(const Vec3& lengths, const Vec3& angles, Mat3& m,
                             std::optional<std::string_view> frame = std::nullopt);

// d[k][i][j] = d Cr_Orth_cel(i,j) / d p_k for p = (a, b, c, alpha, beta,
// gamma): per angstrom for lengths, per radian for angles.
void Cartesian_Matrix_Derivatives(const Cell_Type& cell, std::array<Mat3, 6>& d,
                                  std::optional<std::string_view> frame = std::nullopt);

void Reciprocal_Cell(const Vec3& lengths, const Vec3& angles, Vec3& recip_lengths,
                     Vec3& recip_angles, float& volume, float& recip_volume);

void Cell_Volume_Sigma(const Vec3& lengths, const Vec3& angles, const Vec3& length_sigmas,
                       const Vec3& angle_sigmas, float& volume, float& sigma);

float Volume_Sigma_Of_Cell(const Cell_Type& cell);

// ---------------------------------------------------------------------------
// Vector-space and displacement-parameter conversions
// ---------------------------------------------------------------------------

// code "d"/"D": direct -> Cartesian; "r"/"R": reciprocal -> Cartesian;
// "bl"/"BL": reciprocal -> Busing-Levy frame; "bld"/"BLD": direct ->
// Busing-Levy frame.  Any other code gives the null vector.
Vec3 Convert_Vector_Space(std::string_view code, const Vec3& v, const Cell_Type& cell);
Vec3 Convert_Vector_Space_Unit(std::string_view code, const Vec3& v, const Cell_Type& cell);

Aniso6 Aniso_B_to_Beta(const Aniso6& b, const Cell_Type& cell);
Aniso6 Aniso_B_to_U(const Aniso6& b);
Aniso6 Aniso_Beta_to_B(const Aniso6& beta, const Cell_Type& cell);
Aniso6 Aniso_Beta_to_U(const Aniso6& beta, const Cell_Type& cell);
Aniso6 Aniso_U_to_B(const Aniso6& u);
Aniso6 Aniso_U_to_Beta(const Aniso6& u, const Cell_Type& cell);
Aniso6 Beta_From_Isotropic_B(float b, const Cell_Type& cell);

Mat3 Metric_From_Parameters(const Vec3& lengths, const Vec3& angles);

// Right-handed rotation by angle (degrees) about a Cartesian axis, or about
// an axis in direct components of the cell.  A null axis rotates about z.
Mat3 Rotation_Matrix_About_Axis(const Vec3& axis, float angle);
Mat3 Rotation_Matrix_About_Axis(const Vec3& axis, float angle, const Cell_Type& cell);

float Equivalent_Isotropic_U(const Cell_Type& cell, const Aniso6& u);

// ---------------------------------------------------------------------------
// Cell transformation and Niggli reduction
// ---------------------------------------------------------------------------

// Rows of t are the new basis vectors in terms of the old; option "it" or
// "IT" (first two characters) uses the transpose.  The new cell is in frame C.
void Transform_Cell_By_Matrix(const Cell_Type& old_cell, const Mat3& t, Cell_Type& new_cell,
                              std::optional<std::string_view> option = std::nullopt);

// Primitive cell of a cell centred A, B, C, I, R or F (first non-blank
// letter, any case); any other letter copies the cell and gives the identity.
void Primitive_Cell_From_Centring(std::string_view centring, const Cell_Type& centred,
                                  Cell_Type& primitive, Mat3& t);

// First unimodular integer matrix (elements -2..2) taking the cell to the
// target parameters within tol (sum of absolute differences).
void Find_Cell_Transformation(const Cell_Type& cell, const Cell_Parameters& target, Mat3& t,
                              bool& found, float tol = 0.3f);

// Niggli reduction of the Niggli matrix in place.  The transformation is
// produced only when the reduced cell is requested too.
void Niggli_Cell_NiggliMat(Niggli_Matrix& n, Niggli_Parameters* normalised = nullptr,
                           Cell_Type* reduced = nullptr, Mat3* trans = nullptr);

// The six parameters are replaced by those of the Niggli cell (unchanged on
// failure).
void Niggli_From_Cell_Parameters(Cell_Parameters& params, Niggli_Parameters* normalised = nullptr,
                                 Cell_Type* reduced = nullptr, Mat3* trans = nullptr);

// ---------------------------------------------------------------------------
// Niggli cell from scalars, a cell or basis vectors
// ---------------------------------------------------------------------------

// Without a reduced-cell record the six scalars are replaced by the
// reduced ones; with it they are left unchanged.
void Niggli_Cell_From_Scalars(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                              Niggli_Parameters* normalised = nullptr, Cell_Type* reduced = nullptr,
                              Mat3* trans = nullptr);
// Without a reduced-cell record the cell itself is replaced by the reduced one.
void Niggli_Cell_Of_Cell(Cell_Type& cell, Niggli_Parameters* normalised = nullptr,
                         Cell_Type* reduced = nullptr, Mat3* trans = nullptr);
// Three basis vectors in Cartesian components.
void Niggli_Cell_From_Vectors(const Vec3& v1, const Vec3& v2, const Vec3& v3,
                              Niggli_Parameters* normalised = nullptr, Cell_Type* reduced = nullptr,
                              Mat3* trans = nullptr);

// ---------------------------------------------------------------------------
// Lattice classification by two-fold axes
// ---------------------------------------------------------------------------

inline constexpr int Max_Twofold_Axes = 12;

struct Twofold_Axes {
  int count = 0;
  float tolerance = 3.0f;                                   // degrees
  std::array<Vec3, Max_Twofold_Axes> cartesian_axes{};      // u a + v b + w c
  std::array<Int3, Max_Twofold_Axes> direct_indices{};      // [uvw]
  std::array<Int3, Max_Twofold_Axes> reciprocal_indices{};  // (hkl)
  std::array<int, Max_Twofold_Axes> dot{};                  // |uh + vk + wl|
  std::array<float, Max_Twofold_Axes> deviation{};          // degrees
  std::array<float, Max_Twofold_Axes> length{};             // angstrom
  Mat3 frame{};                                             // the cell's Cr_Orth_cel
};

// Two-fold axes of the lattice within the angular tolerance, sorted by
// length.  The list holds at most 12: the search ends with the 12th axis
// found (a record of 12 is then refused by the classification).  No failure
// is reported.
void Search_Twofold_Axes(const Cell_Type& cell, float tolerance, Twofold_Axes& axes);

// Lattice type, conventional cell and transformation (rows: conventional
// a, b, c as direct indices of the input cell) from the two-fold axes.
// message receives the text naming the result (left as it was where none
// applies); ok is false on failure.  delta: length tolerance (default 0.2).
void Classify_Lattice_Twofold(const Twofold_Axes& axes, Cell_Type& conventional, Int_Mat3& t,
                              std::string& message, bool& ok,
                              std::optional<float> delta = std::nullopt);

// Crystal family, its one-letter symbol and the crystal system suggested by
// six cell parameters; " Error obtaining Crystal Familiy" otherwise.
void Crystal_Family_From_Cell(const Vec3& lengths, const Vec3& angles, std::string& family,
                              std::string& symbol, std::string& system);

// ---------------------------------------------------------------------------
// Binary cell block and metrics listing
// ---------------------------------------------------------------------------

inline constexpr std::size_t Cell_Binary_Size = 297;

// One unformatted transfer of the 297-byte block (little-endian reals).
void Write_Cell_Binary(const Cell_Type& cell, int unit);
// ok false when the block cannot be read whole; the cell is then unchanged.
void Read_Cell_Binary(Cell_Type& cell, int unit, bool& ok);
void Write_Cell_Metrics(const Cell_Type& cell, int unit = 6);

// ---------------------------------------------------------------------------
// Shortest lattice vectors in a zone or plane
// ---------------------------------------------------------------------------

struct Plane_Basis {
  int leading = 0;  // set to 0
  Int3 n{};         // the zone axis [uvw] or plane normal (hkl)
  Int3 v1{};        // the shortest vector
  Int3 v2{};        // the second shortest, not collinear with v1
};

// Default: n is a zone axis and v1, v2 are reciprocal vectors of the zone
// with d-spacing at least limit.  in_plane: n is (hkl) and v1, v2 are direct
// vectors in the plane, no longer than limit.
void Plane_Lattice_Basis(float limit, const Int3& n, const Cell_Type& cell, Plane_Basis& basis,
                         bool& found, bool in_plane = false);

}  // namespace ORBX_Cell
