// ORBX_Space_Groups: symmetry operators and space groups (see the header).
//
// The module is one translation unit made of the parts below; each part is
// an orbx_space_groups_*.inc file included here, so that the parts share the
// helpers and the module's working storage of this file.
#include "symmetry/orbx_space_groups.h"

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

#include "symmetry/orbx_group_tables.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"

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

std::string Cut(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, std::min(n, s.size())));
}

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
// Residue 0..D-1 of a translation counted in 1/D of a cell edge.
template <int D>
[[gnu::always_inline]] inline int Residue(int v) {
  if (v >= 0 && v < D) return v;
  return ((v % D) + D) % D;
}
Real_Vector3 Reduced_Into_Cell(const Real_Vector3& v) {
  const std::vector<float> r = ORBX_Numerics::Reduce_Into_Cell(v);
  return {r[0], r[1], r[2]};
}

bool Near_Integer_Vector(const Real_Vector3& v) { return ORBX_Numerics::Vector_Near_Integer(v); }

// ------------------------------------------------------------------ vectors
Real_Vector3 Difference(const Real_Vector3& a, const Real_Vector3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Real_Vector3 Scaled(const Real_Vector3& v, float s) { return {s * v[0], s * v[1], s * v[2]}; }

// Every component within the tolerance of the pattern plus an integer.
constexpr float Element_Tolerance = 2.0e-4f;
bool Near_Modulo_Integers(const Real_Vector3& g, const Real_Vector3& pattern) {
  for (std::size_t i = 0; i < 3; ++i) {
    const float d = g[i] - pattern[i];
    if (std::fabs(d - std::round(d)) > Element_Tolerance) return false;
  }
  return true;
}

Int_Vector3 Add(const Int_Vector3& a, const Int_Vector3& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Int_Vector3 Sub(const Int_Vector3& a, const Int_Vector3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
int Sum(const Int_Vector3& v) { return v[0] + v[1] + v[2]; }
bool Is_Zero(const Int_Vector3& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }
template <int D>
Int_Vector3 Residue(const Int_Vector3& v) {
  return {Residue<D>(v[0]), Residue<D>(v[1]), Residue<D>(v[2])};
}
// A translation counted in 1/D of the cell edges: NINT(D t), and back.
template <int D>
Int_Vector3 Counts(const Real_Vector3& t) {
  constexpr float d = static_cast<float>(D);
  return {Nint(d * t[0]), Nint(d * t[1]), Nint(d * t[2])};
}
template <int D>
Real_Vector3 From_Counts(const Int_Vector3& v) {
  constexpr float d = static_cast<float>(D);
  return {static_cast<float>(v[0]) / d, static_cast<float>(v[1]) / d, static_cast<float>(v[2]) / d};
}

// ------------------------------------------------------------------ matrices
constexpr Int_Matrix3 Identity3 = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Products of 3x3 matrices and vectors of any element types (integer
// elements are converted first); each element ((a1 b1 + a2 b2) + a3 b3).
template <class T, class U>
[[gnu::always_inline]] inline auto Mul(const std::array<std::array<T, 3>, 3>& a,
                                       const std::array<std::array<U, 3>, 3>& b) {
  using V = decltype(T{} * U{});
  std::array<std::array<V, 3>, 3> c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      c[i][j] = static_cast<V>(a[i][0]) * static_cast<V>(b[0][j]) +
                static_cast<V>(a[i][1]) * static_cast<V>(b[1][j]) +
                static_cast<V>(a[i][2]) * static_cast<V>(b[2][j]);
  return c;
}
template <class T, class U>
auto Mul(const std::array<std::array<T, 3>, 3>& a, const std::array<U, 3>& v) {
  using V = decltype(T{} * U{});
  std::array<V, 3> r{};
  for (std::size_t i = 0; i < 3; ++i)
    r[i] = static_cast<V>(a[i][0]) * static_cast<V>(v[0]) +
           static_cast<V>(a[i][1]) * static_cast<V>(v[1]) +
           static_cast<V>(a[i][2]) * static_cast<V>(v[2]);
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
// Order of the rotation of a type (Rotation_Type): -1 and -3 have orders 2
// and 6.
int Rotation_Order(int type) { return type == -1 ? 2 : type == -3 ? 6 : std::abs(type); }

// ------------------------------------------------------------------ conventional centrings
// Letter, lattice code (P 1 .. F 7) and the centring vectors after the null
// vector, in twelfths of the cell edges and as reals.
struct Standard_Centring {
  char Letter;
  int Code;
  int Count;
  std::array<Int_Vector3, 3> Twelfths;
  std::array<Real_Vector3, 3> Vectors;
};

constexpr Standard_Centring Centring_Of(char letter, int code, int count,
                                        std::array<Int_Vector3, 3> twelfths) {
  Standard_Centring s{letter, code, count, twelfths, {}};
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < 3; ++i)
      s.Vectors[k][i] = static_cast<float>(twelfths[k][i]) / 12.0f;
  return s;
}

constexpr std::array<Standard_Centring, 7> Standard_Centrings = {
    Centring_Of('P', 1, 0, {}),
    Centring_Of('A', 2, 1, {{{0, 6, 6}}}),
    Centring_Of('B', 3, 1, {{{6, 0, 6}}}),
    Centring_Of('C', 4, 1, {{{6, 6, 0}}}),
    Centring_Of('I', 5, 1, {{{6, 6, 6}}}),
    Centring_Of('R', 6, 2, {{{8, 4, 4}, {4, 8, 8}}}),
    Centring_Of('F', 7, 3, {{{6, 6, 0}, {6, 0, 6}, {0, 6, 6}}}),
};

// A letter in upper case.
char Upper(char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// The conventional centring of an upper-case letter, null for any other
// character.
const Standard_Centring* Find_Standard_Centring(char c) {
  for (const Standard_Centring& s : Standard_Centrings)
    if (s.Letter == c) return &s;
  return nullptr;
}
std::span<const Int_Vector3> Centring_In_Twelfths(char letter) {
  const Standard_Centring* s = Find_Standard_Centring(letter);
  return s ? std::span<const Int_Vector3>(s->Twelfths.data(), static_cast<std::size_t>(s->Count))
           : std::span<const Int_Vector3>{};
}
std::span<const Real_Vector3> Centring_Vectors_Of(char letter) {
  const Standard_Centring* s = Find_Standard_Centring(letter);
  return s ? std::span<const Real_Vector3>(s->Vectors.data(), static_cast<std::size_t>(s->Count))
           : std::span<const Real_Vector3>{};
}

// The null vector and the centring vectors of a letter.
std::vector<Real_Vector3> With_Null_Vector(char letter) {
  std::vector<Real_Vector3> v = {{0.0f, 0.0f, 0.0f}};
  const std::span<const Real_Vector3> c = Centring_Vectors_Of(letter);
  v.insert(v.end(), c.begin(), c.end());
  return v;
}

// ------------------------------------------------------------------ exact group arithmetic
// An operator with its translation counted in 1/D of the cell edges,
// residues 0..D-1: the Hall interpreter and the generator closure work in
// twelfths, the comparison of complete groups in 24ths (exact for every
// translation of a tabulated group and of the inversion centres).
template <int D>
struct Exact_Operator {
  Int_Matrix3 R = Identity3;
  Int_Vector3 t{};
  bool operator==(const Exact_Operator&) const = default;
  bool operator<(const Exact_Operator& o) const { return std::tie(R, t) < std::tie(o.R, o.t); }
};
using Op12 = Exact_Operator<12>;
using Op24 = Exact_Operator<24>;

// a.b (b applied first), the translation reduced.
template <int D>
[[gnu::always_inline]] inline Exact_Operator<D> Compose(const Exact_Operator<D>& a,
                                                        const Exact_Operator<D>& b) {
  Exact_Operator<D> c;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& r = a.R[i];
    for (std::size_t j = 0; j < 3; ++j)
      c.R[i][j] = r[0] * b.R[0][j] + r[1] * b.R[1][j] + r[2] * b.R[2][j];
    c.t[i] = Residue<D>(r[0] * b.t[0] + r[1] * b.t[1] + r[2] * b.t[2] + a.t[i]);
  }
  return c;
}

template <int D>
Exact_Operator<D> To_Exact(const Int_Matrix3& r, const Real_Vector3& t) {
  return {r, Residue<D>(Counts<D>(t))};
}

// One operator of each pair {g, -1.g}, the first met in list order.
template <int D>
std::vector<Exact_Operator<D>> One_Per_Inversion_Pair(const std::vector<Exact_Operator<D>>& list) {
  std::vector<Exact_Operator<D>> kept;
  for (const Exact_Operator<D>& a : list)
    if (std::none_of(kept.begin(), kept.end(),
                     [&](const Exact_Operator<D>& b) { return b.R == Neg(a.R); }))
      kept.push_back(a);
  return kept;
}

// The complete set of a group given by its reduced set, centrosymmetry and
// centring vectors, every translation modulo 1, sorted.
std::vector<Op24> Expanded_Group(int n, std::span<const Int_Matrix3> rots,
                                 std::span<const Real_Vector3> trans, int centre_code,
                                 const Real_Vector3& centre,
                                 std::span<const Real_Vector3> centrings) {
  std::vector<Op24> base;
  for (int k = 0; k < n; ++k)
    base.push_back(
        To_Exact<24>(rots[static_cast<std::size_t>(k)], trans[static_cast<std::size_t>(k)]));
  if (centre_code != 1) {
    const Op24 inv = To_Exact<24>(Neg(Identity3), Scaled(centre, 2.0f));
    const std::size_t m = base.size();
    for (std::size_t k = 0; k < m; ++k) base.push_back(Compose(inv, base[k]));
  }
  std::vector<Op24> all;
  for (const Real_Vector3& c : centrings) {
    const Op24 l = To_Exact<24>(Identity3, c);
    for (const Op24& b : base) all.push_back(Compose(l, b));
  }
  if (centrings.empty()) all = base;
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// ------------------------------------------------------------------ error state
// False, with the message, when the operator arrays of a builder hold fewer
// than the 24 operators of a reduced set.
bool Arrays_Hold_A_Group(std::span<const Int_Matrix3> rotations,
                         std::span<const Real_Vector3> translations) {
  if (rotations.size() >= static_cast<std::size_t>(Max_Reduced_Operators) &&
      translations.size() >= static_cast<std::size_t>(Max_Reduced_Operators))
    return true;
  Set_Symmetry_Error(" The operator arrays are too small for a space group (24 operators)");
  return false;
}

// Keeps the module error state of its construction and gives it back when
// it goes out of scope: for work whose own errors do not count.
struct Kept_Error_State {
  bool flag = Symmetry_Error;
  std::string message = Symmetry_Error_Message;
  Kept_Error_State() = default;
  Kept_Error_State(const Kept_Error_State&) = delete;
  Kept_Error_State& operator=(const Kept_Error_State&) = delete;
  ~Kept_Error_State() {
    Symmetry_Error = flag;
    Symmetry_Error_Message = message;
  }
};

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

// clang-format off
// (The parts come in the order of their dependencies.)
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
// clang-format on

}  // namespace ORBX_Space_Groups
