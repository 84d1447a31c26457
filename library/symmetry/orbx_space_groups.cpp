// ORBX_Space_Groups: symmetry operators and space groups (see the header).
//
// The module is one translation unit made of the parts below; each part is
// an orbx_space_groups_*.inc file included here, so that the parts share the
// helpers and the module's working storage of this file.
#include "orbx_space_groups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "file_units.h"
#include "format_io.h"
#include "orbx_group_tables.h"
#include "orbx_numerics.h"
#include "orbx_text.h"
#include "orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

namespace {

// ------------------------------------------------------------------ text helpers
// (An empty result keeps pointing into the text: the format layer copies
// texts by their data pointer.)
std::string_view Trim_Left(std::string_view s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? s.substr(0, 0) : s.substr(k);
}
std::string_view Trim_Right(std::string_view s) {
  const std::size_t k = s.find_last_not_of(' ');
  return k == std::string_view::npos ? s.substr(0, 0) : s.substr(0, k + 1);
}
std::string_view Trim(std::string_view s) { return Trim_Right(Trim_Left(s)); }
bool Is_Blank_Text(std::string_view s) { return Trim_Left(s).empty(); }

// The non-blank characters of a text (Squeeze_Blanks without its padding).
std::string Without_Blanks(std::string_view s) {
  if (s.find(' ') == std::string_view::npos) return std::string(s);
  return std::string(Trim_Right(ORBX_Text::Squeeze_Blanks(s)));
}

std::string Cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// Number_Fraction_Text of the text module as a value.  The texts of the
// multiples of 1/24 up to 4 in magnitude, which are nearly all the values
// the module writes, are kept once made: within 1e-6 of such a multiple the
// text does not depend on the exact value (the fractions that the text
// routine tries lie 1/576 or more apart).
// The text is valid until the next call.
const std::string& Fraction_Text(float v) {
  static std::array<std::string, 193> memo;
  static std::array<bool, 193> made{};
  static std::string other;
  const float k = std::round(24.0f * v);
  if (std::fabs(k) <= 96.0f && std::fabs(24.0f * v - k) < 2.4e-5f) {
    const auto i = static_cast<std::size_t>(static_cast<int>(k) + 96);
    if (!made[i]) {
      ORBX_Text::Number_Fraction_Text(k / 24.0f, memo[i]);
      made[i] = true;
    }
    return memo[i];
  }
  ORBX_Text::Number_Fraction_Text(v, other);
  return other;
}

// ------------------------------------------------------------------ numbers
// Nearest integer, halves away from zero.
int Nint(float v) { return static_cast<int>(std::lround(v)); }
// Residue 0..11 of a translation counted in twelfths.
[[gnu::always_inline]] inline int Mod12(int v) {
  if (v >= 0 && v < 12) return v;
  return ((v % 12) + 12) % 12;
}
Real_Vector3 Reduced_Into_Cell(const Real_Vector3& v) {
  const std::vector<float> r = ORBX_Numerics::Reduce_Into_Cell(v);
  return {r[0], r[1], r[2]};
}

bool Near_Integer_Vector(const Real_Vector3& v) { return ORBX_Numerics::Vector_Near_Integer(v); }

// ------------------------------------------------------------------ matrices
constexpr Int_Matrix3 Identity3 = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

[[gnu::always_inline]] inline Int_Matrix3 Mul(const Int_Matrix3& a, const Int_Matrix3& b) {
  Int_Matrix3 c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}
Real_Vector3 Mul(const Int_Matrix3& a, const Real_Vector3& v) {
  Real_Vector3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    r[i] = (static_cast<float>(a[i][0]) * v[0] + static_cast<float>(a[i][1]) * v[1]) +
           static_cast<float>(a[i][2]) * v[2];
  return r;
}
Int_Vector3 Mul(const Int_Matrix3& a, const Int_Vector3& v) {
  Int_Vector3 r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2];
  return r;
}
Int_Matrix3 Neg(const Int_Matrix3& a) {
  Int_Matrix3 c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) c[i][j] = -a[i][j];
  return c;
}
bool Is_Minus_Identity(const Int_Matrix3& a) { return a == Neg(Identity3); }
Real_Matrix3 To_Real(const Int_Matrix3& a) {
  Real_Matrix3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = static_cast<float>(a[i][j]);
  return r;
}

// ------------------------------------------------------------------ exact group arithmetic
// An operator with its translation counted in 24ths (exact for every
// translation of a tabulated group and of the inversion centres).
struct Op24 {
  Int_Matrix3 R{};
  Int_Vector3 t{};
  bool operator==(const Op24&) const = default;
  bool operator<(const Op24& o) const { return std::tie(R, t) < std::tie(o.R, o.t); }
};

int Mod24(int v) { return ((v % 24) + 24) % 24; }

Op24 To_Op24(const Int_Matrix3& r, const Real_Vector3& t) {
  return {r, {Mod24(Nint(24.0f * t[0])), Mod24(Nint(24.0f * t[1])), Mod24(Nint(24.0f * t[2]))}};
}

// The complete set of a group given by its reduced set, centrosymmetry and
// centring vectors, every translation modulo 1, sorted.
std::vector<Op24> Expanded_Group(int n, std::span<const Int_Matrix3> rots, std::span<const Real_Vector3> trans,
                                 int centre_code, const Real_Vector3& centre,
                                 std::span<const Real_Vector3> centrings) {
  std::vector<Op24> base;
  for (int k = 0; k < n; ++k) base.push_back(To_Op24(rots[static_cast<std::size_t>(k)], trans[static_cast<std::size_t>(k)]));
  if (centre_code != 1) {
    const Op24 inv = To_Op24(Neg(Identity3), {2.0f * centre[0], 2.0f * centre[1], 2.0f * centre[2]});
    const std::size_t m = base.size();
    for (std::size_t k = 0; k < m; ++k) {
      const Int_Vector3 rt = Mul(inv.R, base[k].t);
      base.push_back({Neg(base[k].R), {Mod24(rt[0] + inv.t[0]), Mod24(rt[1] + inv.t[1]), Mod24(rt[2] + inv.t[2])}});
    }
  }
  std::vector<Op24> all;
  for (const Real_Vector3& c : centrings) {
    const Op24 l = To_Op24(Identity3, c);
    for (const Op24& b : base)
      all.push_back({b.R, {Mod24(b.t[0] + l.t[0]), Mod24(b.t[1] + l.t[1]), Mod24(b.t[2] + l.t[2])}});
  }
  if (centrings.empty()) all = base;
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// ------------------------------------------------------------------ working storage
// Data shared by Set_SpaceGroup and the group builders it calls.
struct Working_Data {
  std::string Mode;
  std::string Symbol;
  std::array<Int_Matrix3, Max_Working_Operators> Rotations{};
  std::array<Real_Vector3, Max_Working_Operators> Translations{};
  std::string Lattice_Symbol;
  Real_Vector3 Centre{};
};
Working_Data Work;

}  // namespace

// ===========================================================================
// Error state
// ===========================================================================

void Reset_Symmetry_Error() {
  Symmetry_Error = false;
  Symmetry_Error_Message.clear();
}

void Set_Symmetry_Error(std::string_view message) {
  Symmetry_Error = true;
  Symmetry_Error_Message = Cut(message, Symmetry_Error_Message_Length);
}

#include "orbx_space_groups_operators.inc"
#include "orbx_space_groups_names.inc"
#include "orbx_space_groups_lattice.inc"
#include "orbx_space_groups_hall.inc"
#include "orbx_space_groups_builders.inc"
#include "orbx_space_groups_orbits.inc"
#include "orbx_space_groups_settings.inc"
#include "orbx_space_groups_services.inc"
#include "orbx_space_groups_constructor.inc"
#include "orbx_space_groups_listing.inc"

}  // namespace ORBX_Space_Groups
