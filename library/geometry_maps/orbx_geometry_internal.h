// What the sources of ORBX_Geometry share: the error setter, small vector
// arithmetic in the evaluation order of the texts, and the degree factor.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbx_geometry.h"
#include "text_math/kit_math.h"
#include "text_math/kit_text.h"
#include "text_math/read_back_guard.h"

namespace ORBX_Geometry::Internal {

// Flag true and the message cut to Err_Geom_Mess_Length.
void Set_Error(std::string_view message);

// pi/180 and 180/pi in double precision; conversions multiply in double and
// round the product to single precision.
using ORBX_Kit::Degrees_To_Radians;
using ORBX_Kit::Radians_To_Degrees;

inline bool Flag_Degrees(std::string_view flag) {
  return !flag.empty() && (flag[0] == 'D' || flag[0] == 'd');
}
inline float To_Radians(float a) { return static_cast<float>(a * Degrees_To_Radians); }
inline float To_Degrees(float a) { return static_cast<float>(a * Radians_To_Degrees); }

// m v, each component ((m_i1 v_1 + m_i2 v_2) + m_i3 v_3).
inline Vec3 Times(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
inline Vec3 Minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 Plus(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }
inline Mat3 Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// ---------------------------------------------------------------------------
// The neighbour search of the distance listings
// ---------------------------------------------------------------------------

// One accepted neighbour of a central position: atom (0-based), operator
// (0-based, of the operators searched), centring translation (0-based), the
// whole-cell translation t, the translation tn = t + centring added to the
// operator's image, the position x1 and the distance d.
struct Neighbour {
  int atom = 0, op = 0, centring = 0;
  Int3 t{};
  Vec3 tn{}, x1{};
  float d = 0.0f;
};

// Every image x1 = R x + t_op + (t + L) of every atom, for the operators
// given, the centring translations L and every whole-cell translation t
// (Translation_Range), that passes, in this order, the lower bound
// |x1_l - xo_l| / a*_l <= dmax on each axis, is no repeat (sum of absolute
// coordinate differences above 0.001) of xo or of a position accepted
// before for the same atom, and lies at 0.001 <= d <= dmax.  The result is
// what a loop over atom, operator, t1, t2, t3 (t3 fastest) and centring
// (innermost) would accept, in that order; the images are found through
// bins of the cell, not by trying every translation.
class Neighbour_Search {
 public:
  Neighbour_Search(const Cell_Type& cell, float dmax, std::span<const Vec3> coordinates,
                   std::span<const ORBX_Space_Groups::Symmetry_Operator> operators,
                   std::span<const Vec3> centrings);
  // The accepted neighbours of xo in search order.
  void Around(const Vec3& xo, std::vector<Neighbour>& out) const;

 private:
  struct Image {
    int atom, op, centring;
    Vec3 xx;  // the operator's image, not brought into the cell
    Vec3 y;   // xx + L brought into [0, 1): its bin
  };
  const Cell_Type& cell_;
  float dmax_;
  Vec3 q_{};      // 1 / a*_l: spacings of the lattice planes
  Vec3 width_{};  // dmax a*_l: the reach of the lower bound in fractions
  Int3 bins_{};
  std::vector<Vec3> centrings_;
  std::vector<Image> images_;
  std::vector<int> bin_start_;  // images_ sorted by bin: bin b at [bin_start_[b], bin_start_[b+1])
  std::array<std::vector<float>, 3> reduced_;  // the y of images_, axis by axis
  mutable std::vector<Neighbour> scratch_;     // the candidates of one call of Around
};

// The operators the listings search: the reduced set, followed by its
// products with the inversion when the centre lies at the origin (code 2).
std::vector<ORBX_Space_Groups::Symmetry_Operator> Reduced_Operators(const SpaceGroup_Record& group);
// The centring translations of a group (the null one first).
std::vector<Vec3> Centring_Translations(const SpaceGroup_Record& group);

// Entry e (1-based) of atom i (1-based) of the coordination arrays; the
// per-atom arrays grow to hold it.  The deviation and the shift are left as
// they were when null.
void Store_Neighbour(int i, int e, int atom, int op, float d, const float* sigma,
                     const Vec3* shift);

// Listing pieces shared by the distance listings: the block of operators
// combined with the inversion (two to a line of 80 characters, at most 12
// lines), the heading of an atom's distances (its column line given), the
// heading of its angles, the 40-character translation text, the angles of
// the triangle of an atom at xo and two neighbours at x1 and x2 (fractional,
// `frame` the cell's Cr_Orth_cel; at the atom, at the second and at the first
// neighbour), and the symbol of operator j (1-based).  Outside
// Write_Distances_Around and Write_Restraints_File, the distances of the
// triangle stay those of the single-precision search.
void Write_Combined_Operators(int lun, const SpaceGroup_Record& group);
void Write_Atom_Heading(int lun, float dmax, std::string_view nam, const Vec3& xo,
                        std::string_view column_line);
void Write_Angle_Heading(int lun, std::string_view nam, const Vec3& xo);
std::string Translation_Text(const Vec3& t);
using Vec3_Double = std::array<double, 3>;
void Triangle_Angles(const Mat3& frame, const Vec3_Double& xo, const Vec3_Double& x1,
                     const Vec3_Double& x2, float& centre, float& second, float& first);
// The image R x + t + tn of x by operator `op` of `ops` (none: x + tn) in
// double precision, as the angles take it: images related by a centre of
// symmetry then lie exactly opposite each other.
Vec3_Double Image_In_Double(std::span<const ORBX_Space_Groups::Symmetry_Operator> ops, int op,
                            const Vec3& x, const Vec3& tn);
std::string Operator_Symbol(const SpaceGroup_Record& group, int j);

// The distance line of the restraints file (132 characters) and an angle
// line.
std::string Distance_Line_Text(const Distance_Restraint_Line& line);
std::string Angle_Line_Text(const Angle_Restraint_Line& line);

// The restraints file as text (one record per line, each ended by '\n'),
// and its reader on lines: false with the module error and the line at
// fault (from 1) when a line does not hold what its place asks.
std::string Restraints_Text(const Restraints_Document& doc);
bool Read_Restraints_Lines(std::string_view name, std::span<const std::string> lines,
                           Restraints_Document& doc, int& fault_line);
// The field of the restraints text at a place its reader refused.
std::string Restraints_Field_Name(std::span<const std::string> lines,
                                  const Read_Back_Guard::Field_Place& at);
// Writes the document over `name` on `unit` when it reads back, else to
// the name's ".new" file; the listing `lun` (when above 0) gets the report
// and the module error tells what was kept.  The error state the search
// left is kept otherwise.
Read_Back_Guard::Result Write_Restraints_Checked(const Restraints_Document& doc,
                                                 std::string_view name, int unit, int lun);

// The first `width` characters of a text, blank-padded, and a text
// without its trailing blanks: the kit's.
inline std::string Padded(std::string_view text, std::size_t width) {
  return ORBX_Kit::Padded_To_Width(text, width);
}
inline std::string_view Trimmed(std::string_view text) { return ORBX_Kit::Trim_Right(text); }

}  // namespace ORBX_Geometry::Internal
