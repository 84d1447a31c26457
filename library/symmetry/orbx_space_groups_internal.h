// Inside the space-group module: what its sources share.  Only the module's
// own sources (orbx_space_groups*.cpp) include this header.
//
// Nothing here holds the working state of a call: the builders' work areas
// are locals of Set_SpaceGroup, and the tables below are constants (some
// read from their texts on first use, none ever changed afterwards).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_error.h"
#include "text_math/kit_matrix.h"
#include "text_math/kit_operator.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Space_Groups::Internal {

// ------------------------------------------------------------------ texts
using ORBX_Kit::Cut_Text;
using ORBX_Kit::Is_Blank;
using ORBX_Kit::Trim;
using ORBX_Kit::Trim_Left;
using ORBX_Kit::Trim_Right;
using ORBX_Kit::Without_Blanks;

// Number_Fraction_Text of the text module as a value ("+1/2", "-2/3").
std::string Fraction_Text(float v);
// The three components as Number_Fraction_Text writes them, each cut to
// six characters and followed by a comma, then the last comma and the plus
// signs blanked: " 1/2,0,-1/3 ".
std::string Blank_Signed_Fields(const Real_Vector3& v);

// ------------------------------------------------------------------ numbers and vectors
// Nearest integer, halves away from zero.
inline int Nint(float v) { return static_cast<int>(std::lround(v)); }

inline Real_Vector3 Reduced_Into_Cell(const Real_Vector3& v) {
  const std::vector<float> r = ORBX_Numerics::Reduce_Into_Cell(v);
  return {r[0], r[1], r[2]};
}
inline bool Near_Integer_Vector(const Real_Vector3& v) {
  return ORBX_Numerics::Vector_Near_Integer(v);
}

using ORBX_Kit::Difference;
using ORBX_Kit::Scaled;

// Every component within the tolerance of the pattern plus an integer.
// The Hall reader's message for a first letter that is no lattice letter.
inline constexpr const char* No_Lattice_Letter_Message = " IBRAVL is Equal Zero";

inline constexpr float Element_Tolerance = 2.0e-4f;
inline bool Near_Modulo_Integers(const Real_Vector3& g, const Real_Vector3& pattern) {
  for (std::size_t i = 0; i < 3; ++i) {
    const float d = g[i] - pattern[i];
    if (std::fabs(d - std::round(d)) > Element_Tolerance) return false;
  }
  return true;
}
// The sum of the absolute components, and of those of a difference.
inline float Abs_Sum(const Real_Vector3& v) {
  return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]);
}
inline float Abs_Difference(const Real_Vector3& a, const Real_Vector3& b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

using ORBX_Kit::Added;
// The sum of the components.
inline int Sum(const Int_Vector3& v) { return v[0] + v[1] + v[2]; }
inline bool Is_Zero(const Int_Vector3& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

// ------------------------------------------------------------------ matrices
inline constexpr Int_Matrix3 Identity3 = ORBX_Kit::Identity3<int>();

// Products of matrices and vectors in the kit's order of evaluation.
using ORBX_Kit::Converted;
using ORBX_Kit::Negated;
using ORBX_Kit::Product;
using ORBX_Kit::Transposed;
inline bool Is_Minus_Identity(const Int_Matrix3& a) { return a == Negated(Identity3); }

// A rotation with elements -2..2 packed into 27 bits (a search key; other
// elements make keys that may coincide, and matches are confirmed).
[[gnu::always_inline]] inline std::uint32_t Rotation_Key(const Int_Matrix3& r) {
  std::uint32_t k = 0;
  for (const auto& row : r)
    for (int x : row) k = k * 5u + static_cast<std::uint32_t>((x + 2) & 7);
  return k;
}

// The largest coefficient of a letter that an operator text may give; the
// generator closure makes no operator with a larger rotation element.
inline constexpr int Max_Text_Coefficient = 999;

// The rotation of a constant operator text of the module's tables, read
// without touching the error state.
Int_Matrix3 Rotation_From_Text(std::string_view text);

// ------------------------------------------------------------------ exact operators
// Operators are held exactly as the kit's Exact_Operator (translations in
// 24ths, residues 0..23).  The Hall interpreter and the generator closure
// read translations on the grid of twelfths, NINT(12 t), as the builders
// always have: a generator "x+1/8" is taken as "x+1/6".
using Exact_Op = ORBX_Kit::Exact_Operator;
using ORBX_Kit::Compose;
using ORBX_Kit::Counts;
using ORBX_Kit::From_Counts;
using ORBX_Kit::Residue;
using ORBX_Kit::To_Exact;

// A translation rounded to twelfths, counted in 24ths.  A component
// beyond a million cells (which operator texts may write, as "x+2835267166/12")
// is first taken modulo 2 cells, so that the count fits an int and both the
// translation and its half (an inversion centre) keep their place modulo
// the lattice.
inline int Twelfths_In_24ths(float t) {
  if (!(std::fabs(t) < 1.0e6f)) t = std::isfinite(t) ? std::fmod(t, 2.0f) : 0.0f;
  return 2 * Nint(12.0f * t);
}
inline Int_Vector3 Twelfths_In_24ths(const Real_Vector3& t) {
  return {Twelfths_In_24ths(t[0]), Twelfths_In_24ths(t[1]), Twelfths_In_24ths(t[2])};
}
// The operator (R, t) with t rounded to twelfths.
inline Exact_Op To_Exact_Twelfths(const Int_Matrix3& r, const Real_Vector3& t) {
  return {r, Residue(Twelfths_In_24ths(t))};
}
// The inversion centre of an inversion whose translation is v (in 24ths):
// half the translation, v/48.
inline Real_Vector3 Centre_Of_Inversion(const Int_Vector3& v) {
  return {static_cast<float>(v[0]) / 48.0f, static_cast<float>(v[1]) / 48.0f,
          static_cast<float>(v[2]) / 48.0f};
}

// One operator of each pair {g, -1.g}, the first met in list order.
std::vector<Exact_Op> One_Per_Inversion_Pair(const std::vector<Exact_Op>& list);

// The complete set of a group given by its reduced set, centrosymmetry and
// centring vectors, every translation modulo 1, sorted.
std::vector<Exact_Op> Expanded_Group(int n, std::span<const Int_Matrix3> rots,
                                     std::span<const Real_Vector3> trans, int centre_code,
                                     const Real_Vector3& centre,
                                     std::span<const Real_Vector3> centrings);

// ------------------------------------------------------------------ conventional centrings
// Letter, lattice code (P 1 .. F 7) and the centring vectors after the null
// vector, in 24ths of the cell edges and as reals.
struct Standard_Centring {
  char Letter;
  int Code;
  int Count;
  std::array<Int_Vector3, 3> Steps;
  std::array<Real_Vector3, 3> Vectors;
};

constexpr Standard_Centring Centring_Of(char letter, int code, int count,
                                        std::array<Int_Vector3, 3> steps) {
  Standard_Centring s{letter, code, count, steps, {}};
  for (std::size_t k = 0; k < 3; ++k) s.Vectors[k] = From_Counts(steps[k]);
  return s;
}

inline constexpr std::array<Standard_Centring, 7> Standard_Centrings = {
    Centring_Of('P', 1, 0, {}),
    Centring_Of('A', 2, 1, {{{0, 12, 12}}}),
    Centring_Of('B', 3, 1, {{{12, 0, 12}}}),
    Centring_Of('C', 4, 1, {{{12, 12, 0}}}),
    Centring_Of('I', 5, 1, {{{12, 12, 12}}}),
    Centring_Of('R', 6, 2, {{{16, 8, 8}, {8, 16, 16}}}),
    Centring_Of('F', 7, 3, {{{12, 12, 0}, {12, 0, 12}, {0, 12, 12}}}),
};

// A letter in upper case.
inline char Upper(char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// The conventional centring of an upper-case letter, null for any other
// character.
const Standard_Centring* Find_Standard_Centring(char c);
// Its vectors after the null vector, in 24ths and as reals (none for a
// letter that names no conventional centring).
std::span<const Int_Vector3> Centring_In_24ths(char letter);
std::span<const Real_Vector3> Centring_Vectors_Of(char letter);
// The null vector and the centring vectors of a letter.
std::vector<Real_Vector3> With_Null_Vector(char letter);

// The flag 0..4 (A, B, C, I, R) of the conventional centring vector that v
// matches in twelfths, the vectors tested in the order A, B, C, I, R; -1
// for none.
int Reference_Centring(const Real_Vector3& v);
// The letter of a set of recognised vectors (flags A, B, C, I, R).
char Letter_From_Flags(const std::array<bool, 5>& f);
// Flags of the vectors; false when one matches no reference vector.
bool Centring_Flags(int n, std::span<const Real_Vector3> v, std::array<bool, 5>& f);

// Reduction of a translation (24ths, residues) by the centring of a
// lattice letter as the Hall interpreter reduces: the centring vector is
// taken off when the translation holds its components; discard tells
// whether the reduced translation vanishes in the components the rule looks
// at.
Int_Vector3 Reduce_By_Centring(char letter, const Int_Vector3& t, bool& discard);

// ------------------------------------------------------------------ Hall symbols
// The translation letters of Hall symbols and their vectors in 24ths.
struct Translation_Symbol {
  char letter;
  Int_Vector3 v;
};
inline constexpr std::array<Translation_Symbol, 8> Hall_Translations = {{{'N', {12, 12, 12}},
                                                                         {'A', {12, 0, 0}},
                                                                         {'B', {0, 12, 0}},
                                                                         {'C', {0, 0, 12}},
                                                                         {'D', {6, 6, 6}},
                                                                         {'U', {6, 0, 0}},
                                                                         {'V', {0, 6, 0}},
                                                                         {'W', {0, 0, 6}}}};

// The origin shift of a Hall symbol is written in twelfths of the cell
// edges ("(0 0 1)": 1/12 along c).
inline constexpr int Steps_Per_Shift_Unit = ORBX_Kit::Translation_Steps / 12;

// The difference d (residues in 24ths) is a lattice translation of the
// letter.
inline bool Lattice_Difference(char letter, const Int_Vector3& d) {
  if (Is_Zero(d)) return true;
  for (const Int_Vector3& c : Centring_In_24ths(letter))
    if (c == d) return true;
  return false;
}

// The group a Hall symbol names: its lattice, centrosymmetry and reduced
// set, or the reason it names none.
struct Hall_Result {
  char letter = ' ';
  int lattice_index = 0;
  int centre_code = 1;
  Int_Vector3 inversion{};  // translation of the inversion in 24ths
  int tokens = 0;
  std::vector<Exact_Op> ops;  // the reduced set
  std::string error;
};
// False, with the reason in r.error, for a text that names no space group.
bool Interpret_Hall(std::string_view text, Hall_Result& r);
// Every operator of an interpreted group, sorted.
std::vector<Exact_Op> Expanded_Hall_Group(const Hall_Result& r);

// ------------------------------------------------------------------ symbols as written
// What a space-group symbol as users and files write it stands for: a row
// of the settings table (its own H-M symbol in text), a Hermann-Mauguin
// symbol that the table does not hold, with blanks between its parts, for
// the interpreter, the Hall symbol of another name of a setting, or nothing
// else than the text as written (numbers, Hall symbols, the table's own
// spellings, ambiguous and unreadable texts).
struct Symbol_Reading {
  enum class Form { As_Written, Table_Row, Hermann_Mauguin, Hall };
  Form form = Form::As_Written;
  std::string text;
};
Symbol_Reading Read_Symbol_Form(std::string_view symbol);

// ------------------------------------------------------------------ text fields of a record
// Text f of a space-group record (either kind: both name their fields alike).
template <class Record>
auto& Text_Field(Record& g, Group_Text f) {
  switch (f) {
    case Group_Text::HM_Symbol:
      return g.HM_Symbol;
    case Group_Text::Hall_Symbol:
      return g.Hall_Symbol;
    case Group_Text::Generators_Text:
      return g.Generators_Text;
    case Group_Text::Crystal_System:
      return g.Crystal_System;
    case Group_Text::Laue_Class:
      return g.Laue_Class;
    case Group_Text::Point_Group:
      return g.Point_Group;
    case Group_Text::Setting_Choice:
      return g.Setting_Choice;
    case Group_Text::Setting_Type:
      return g.Setting_Type;
    case Group_Text::Lattice_Letter:
      return g.Lattice_Letter;
    case Group_Text::Lattice_Symbol:
      return g.Lattice_Symbol;
    case Group_Text::Centring_Text:
      return g.Centring_Text;
    case Group_Text::Centrosymmetry_Text:
      break;
  }
  return g.Centrosymmetry_Text;
}
// Whether text f was given a value, blank or not.
template <class Record>
bool Text_Was_Set(const Record& g, Group_Text f) {
  return g.Texts_Set.Noted(f) || !Text_Field(g, f).empty();
}
// Gives text f its value and notes it as set.
template <class Record>
void Set_Text(Record& g, Group_Text f, std::string value) {
  Text_Field(g, f) = std::move(value);
  g.Texts_Set.Note(f);
}
// Text f of one record copied into another as it stands there: a field
// never set stays never set.
template <class From, class To>
void Copy_Text(const From& from, To& to, Group_Text f) {
  Text_Field(to, f) = Text_Field(from, f);
  if (Text_Was_Set(from, f)) to.Texts_Set.Note(f);
}

// ------------------------------------------------------------------ tables of the settings
// The record fields of settings-table row k (1-based).
void Fill_From_Setting(SpaceGroup_Record& g, int k);
// The complete group of each tabulated setting, built on first use.
const std::vector<std::vector<Exact_Op>>& Tabulated_Groups();
// The first row (1-based) whose group is the given one, 0 for none.
int Tabulated_Row_Of_Group(const std::vector<Exact_Op>& group);

// ------------------------------------------------------------------ setting changes
// The working matrix of a transformation M: its columns are the new basis
// vectors in the old one (M itself with the convention "it" or "IT", else
// its transpose).
Real_Matrix3 Working_Matrix(const Real_Matrix3& M,
                            const std::optional<std::string_view>& convention);
// The inverse of the working matrix; false, with the error naming the
// routine, when the matrix is singular.
bool Invert_Working_Matrix(const Real_Matrix3& W, Real_Matrix3& Winv, std::string_view routine);
// The centring translations of the new cell: the old centring vectors, the
// old basis vectors and, for a larger cell, the lattice points inside it,
// all in the new basis, completed and named.
void New_Cell_Centring(const SpaceGroup_Record& g, const Real_Matrix3& Winv, float det,
                       std::vector<Real_Vector3>& list, std::string& letter);
// The translation of an operator after the change of origin:
// W^-1 (t + R p - p), reduced into the cell.
Real_Vector3 Moved_Translation(const Real_Matrix3& Winv, const Int_Matrix3& R,
                               const Real_Vector3& t, const Real_Vector3& p);

// ------------------------------------------------------------------ rotation catalogue
struct Rotation_Texts {
  std::string_view Coordinates;
  std::string_view Moment;
  std::string_view Element;
  std::string_view H_Number;
};
// Signed entry of Rot in entries n1..n2 (1-based): +i, -i for minus entry
// i, 0 when not found.
int Catalogue_Search(const Int_Matrix3& rot, int n1, int n2);
// The signed entry of Rot in the part of the catalogue the hexagonal-axes
// flag selects; 0 and the error when it is not there.
int Catalogue_Entry_By_Axes(const Int_Matrix3& rot);
// The number (1-based) of the operation of a signed catalogue entry in its
// table, and the texts of that operation.
int Operation_Number(int e);
const Rotation_Texts& Operation_Of_Entry(int e);

// ------------------------------------------------------------------ error state
// False, with the message, when the operator arrays of a builder hold fewer
// than the 24 operators of a reduced set.
bool Arrays_Hold_A_Group(std::span<const Int_Matrix3> rotations,
                         std::span<const Real_Vector3> translations);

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

// ------------------------------------------------------------------ exact fractions
// A fraction n/d (d > 0, lowest terms); the setting conversions multiply
// transformations whose inverses are not integral (cells of determinant 2,
// 3 or 4) exactly with it, and the displacement constraints eliminate with
// it.  A result that does not fit 64 bits (rotations with huge elements) is
// 0 and marked overflowed, instead of wrapping; the mark passes to every
// value computed from it, and the callers test the values they keep.
class Rational {
 public:
  long long n = 0, d = 1;
  Rational() = default;
  Rational(long long num, long long den = 1) : n(num), d(den) { Normalise(); }

  // Set when this value or one it was computed from overflowed.
  bool Overflowed() const { return overflow_; }
  bool Is_Zero() const { return n == 0; }
  bool Is_Integer() const { return d == 1; }
  float Value() const {
    return static_cast<float>(static_cast<double>(n) / static_cast<double>(d));
  }
  bool operator==(const Rational& o) const { return n == o.n && d == o.d; }
  // The fractional part, in [0,1).
  Rational Fraction() const {
    long long r = n % d;
    if (r < 0) r += d;
    return Marked({r, d}, overflow_);
  }
  // A value that cannot be represented (no translation of a group).
  static Rational Overflow() {
    Rational r;
    r.overflow_ = true;
    return r;
  }

  friend Rational operator+(const Rational& a, const Rational& b) {
    bool o = a.overflow_ || b.overflow_;
    const long long g = Gcd(a.d, b.d);
    const Rational r(Plus(Times(a.n, b.d / g, o), Times(b.n, a.d / g, o), o),
                     Times(a.d / g, b.d, o));
    return Marked(r, o);
  }
  friend Rational operator-(const Rational& a, const Rational& b) {
    return a + Marked(Rational(-b.n, b.d), b.overflow_);
  }
  friend Rational operator*(const Rational& a, const Rational& b) {
    bool o = a.overflow_ || b.overflow_;
    const long long g1 = Gcd(a.n, b.d), g2 = Gcd(b.n, a.d);
    const long long h1 = g1 == 0 ? 1 : g1, h2 = g2 == 0 ? 1 : g2;
    const Rational r(Times(a.n / h1, b.n / h2, o), Times(a.d / h2, b.d / h1, o));
    return Marked(r, o);
  }
  friend Rational operator/(const Rational& a, const Rational& b) {
    if (b.n == 0) return Overflow();
    return a * Marked(Rational(b.d, b.n), b.overflow_);
  }

 private:
  static constexpr long long Lowest = -9223372036854775807LL - 1;
  bool overflow_ = false;

  static Rational Marked(Rational r, bool overflow) {
    r.overflow_ = r.overflow_ || overflow;
    return r;
  }
  static long long Gcd(long long a, long long b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
      const long long r = a % b;
      a = b;
      b = r;
    }
    return a;
  }
  // x.y and x + y, or 0 with the overflow noted.
  static long long Times(long long x, long long y, bool& overflow) {
    long long r = 0;
    if (__builtin_mul_overflow(x, y, &r)) {
      overflow = true;
      return 0;
    }
    return r;
  }
  static long long Plus(long long x, long long y, bool& overflow) {
    long long r = 0;
    if (__builtin_add_overflow(x, y, &r)) {
      overflow = true;
      return 0;
    }
    return r;
  }
  void Normalise() {
    if (d == 0 || n == Lowest || d == Lowest) {
      overflow_ = true;
      n = 0;
      d = 1;
      return;
    }
    if (d < 0) {
      n = -n;
      d = -d;
    }
    const long long a = Gcd(n, d);
    if (a > 1) {
      n /= a;
      d /= a;
    }
  }
};

}  // namespace ORBX_Space_Groups::Internal
