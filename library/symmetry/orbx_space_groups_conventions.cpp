// ORBX_Space_Groups: the conversion of a group between the tabulated
// setting conventions, multiplied exactly with fractions.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/orbx_text.h"

namespace ORBX_Space_Groups {

using namespace Internal;

namespace {

// ------------------------------------------------------------------ exact transformations
// The fraction nearest a single-precision translation: the first
// denominator up to 288 that fits within 2e-6 (every translation of a
// tabulated group, its settings and their conventions), else 288ths.
Rational Rational_Of(float x) {
  if (!(std::fabs(x) <= 1.0e6f)) return Rational::Overflow();  // no translation of a group; NaN too
  for (long long d = 1; d <= 288; ++d) {
    const double v = static_cast<double>(x) * static_cast<double>(d);
    const double r = std::round(v);
    if (std::fabs(v - r) <= 2.0e-6 * static_cast<double>(d)) return {static_cast<long long>(r), d};
  }
  return {static_cast<long long>(std::llround(static_cast<double>(x) * 288.0)), 288};
}

// Augmented 4x4 matrix of fractions (row 4 = 0 0 0 1).
using Rational_Affine = std::array<std::array<Rational, 4>, 4>;

Rational_Affine Affine_Of(const Int_Matrix3& r, const Real_Vector3& t) {
  Rational_Affine a{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) a[i][j] = Rational(r[i][j]);
    a[i][3] = Rational_Of(t[i]);
  }
  a[3][3] = Rational(1);
  return a;
}

Rational_Affine Affine_Product(const Rational_Affine& a, const Rational_Affine& b) {
  Rational_Affine c{};
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) {
      Rational s;
      for (std::size_t k = 0; k < 4; ++k) s = s + a[i][k] * b[k][j];
      c[i][j] = s;
    }
  return c;
}

// The exact inverse; false for a singular rotation part.
bool Affine_Inverse(const Rational_Affine& a, Rational_Affine& inv) {
  auto at = [&](int i, int j) {
    return a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  };
  auto minor = [&](int i, int j) {
    int r[2], c[2], p = 0, q = 0;
    for (int k = 0; k < 3; ++k) {
      if (k != i) r[p++] = k;
      if (k != j) c[q++] = k;
    }
    return at(r[0], c[0]) * at(r[1], c[1]) - at(r[0], c[1]) * at(r[1], c[0]);
  };
  const Rational det = at(0, 0) * minor(0, 0) - at(0, 1) * minor(0, 1) + at(0, 2) * minor(0, 2);
  if (det.Is_Zero()) return false;
  inv = Rational_Affine{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const Rational cof = ((i + j) % 2 == 0 ? Rational(1) : Rational(-1)) * minor(j, i);
      inv[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = cof / det;
    }
  for (std::size_t i = 0; i < 3; ++i) {
    Rational s;
    for (std::size_t k = 0; k < 3; ++k) s = s - inv[i][k] * a[k][3];
    inv[i][3] = s;
  }
  inv[3][3] = Rational(1);
  return true;
}

// True when a value of the transformation overflowed.
bool Overflowed(const Rational_Affine& a) {
  for (const auto& row : a)
    for (const Rational& x : row)
      if (x.Overflowed()) return true;
  return false;
}

// The tabulated transformations as Text1 and Text2 keep them.
constexpr std::size_t Tabulated_Transformation_Width = 35;

}  // namespace

// ===========================================================================
// Conversion between tabulated setting conventions
// ===========================================================================

void Change_Setting_Tabulation(std::string_view From, std::string_view To, SpaceGroup_Record& Group,
                               std::string& Text1, std::string& Text2) {
  Reset_Symmetry_Error();
  ORBX_Group_Tables::Fill_Setting_Equivalence_Table();
  // The codes as the two-character fields they are read into ("I " for "I").
  constexpr std::size_t code_width = 2;
  std::string from = Cut_Text(From, code_width), to = Cut_Text(To, code_width);
  Text1.clear();
  Text2.clear();
  ORBX_Text::Upper_Case_InPlace(from);
  ORBX_Text::Upper_Case_InPlace(to);
  if (Is_Blank(from) || Is_Blank(to)) {
    Set_Symmetry_Error(" Blank Option");
    return;
  }
  if (Group.Group_Number < 1 || Group.Group_Number > 230) {
    Set_Symmetry_Error(" Space Group Not Defined...");
    return;
  }
  from.resize(code_width, ' ');
  to.resize(code_width, ' ');
  Set_Text(Group, Group_Text::Setting_Type,
           Cut_Text("Changed from " + from + " to " + to, SpaceGroup_Record::Setting_Type_Width));
  from = std::string(Trim_Right(from));
  to = std::string(Trim_Right(to));
  const auto& row = ORBX_Group_Tables::Setting_Equivalence_Table()[static_cast<std::size_t>(
      Group.Group_Number - 1)];
  auto text_of = [&](std::string_view code, bool& known) -> std::string {
    known = true;
    if (code == "ML") return row.ML_Setting;
    if (code == "KO") return row.KO_Setting;
    if (code == "BC") return row.BC_Setting;
    if (code == "ZA") return row.ZA_Setting;
    known = code == "IT";
    return "";
  };
  bool from_known = false, to_known = false;
  const std::string from_text = text_of(from, from_known);
  const std::string to_text = text_of(to, to_known);
  if (from_known && to_known && from == to) return;

  // The transformation from the IT setting to a convention, exactly; a
  // convention that is not one of the five gives the unit transformation.
  Rational_Affine identity{};
  for (std::size_t i = 0; i < 4; ++i) identity[i][i] = Rational(1);
  auto read = [&](const std::string& text, Rational_Affine& a, Rational_Affine& inverse) {
    Text1 = text;
    Int_Matrix3 r{};
    Real_Vector3 t{};
    Parse_Operator_Text(text, 1, r, &t, false);
    Reset_Symmetry_Error();
    a = Affine_Of(r, t);
    if (!Affine_Inverse(a, inverse)) {
      Set_Symmetry_Error("Inversion Matrix Failed");
      return false;
    }
    return true;
  };
  Rational_Affine forward = identity, backward = identity;
  if (from == "IT" && !to_known) {
    Set_Symmetry_Error("Inversion Matrix Failed");
    return;
  }
  if (from == "IT") {
    if (!read(to_text, forward, backward)) return;
  } else if (to == "IT" && from_known) {
    if (!read(from_text, backward, forward)) return;
  } else if (from_known && to_known) {
    Rational_Affine tx, tx_inv, ty, ty_inv;
    if (!read(from_text, tx, tx_inv) || !read(to_text, ty, ty_inv)) return;
    forward = Affine_Product(ty, tx_inv);
    backward = Affine_Product(tx, ty_inv);
  }

  // The translations of the new setting are reduced modulo the unit cell
  // when its edges are lattice translations of the group (the usual case),
  // else modulo the smallest multiples of the edges that are: the KO and ZA
  // cells of the rhombohedral groups are not spanned by lattice vectors.
  // The group's lattice is that of its centring vectors in the IT setting.
  Rational_Affine to_it = identity;  // from the new setting back to IT
  bool to_it_known = true;
  if (to != "IT" && to_known) {
    Int_Matrix3 r{};
    Real_Vector3 t{};
    Parse_Operator_Text(to_text, 1, r, &t, false);
    Reset_Symmetry_Error();
    to_it_known = Affine_Inverse(Affine_Of(r, t), to_it);
  } else if (!to_known) {
    to_it = backward;
  }
  // Whether a value the conversion rests on overflowed (translations far
  // outside any cell).
  bool overflow = Overflowed(forward) || Overflowed(backward) || (to_it_known && Overflowed(to_it));
  std::vector<std::array<Rational, 3>> lattice;
  for (const Real_Vector3& c : Group.Centring_Vectors) {
    lattice.push_back({Rational_Of(c[0]), Rational_Of(c[1]), Rational_Of(c[2])});
    for (const Rational& x : lattice.back()) overflow = overflow || x.Overflowed();
  }
  if (lattice.empty()) lattice.push_back({});
  std::array<long long, 3> period = {1, 1, 1};
  for (std::size_t i = 0; i < 3 && to_it_known; ++i)
    for (long long k = 1; k <= 24; ++k) {
      bool member = false;
      for (const auto& c : lattice) {
        bool integral = true;
        for (std::size_t q = 0; q < 3 && integral; ++q) {
          const Rational x = to_it[q][i] * Rational(k) - c[q];
          overflow = overflow || x.Overflowed();
          integral = x.Is_Integer();
        }
        member = member || integral;
      }
      if (member) {
        period[i] = k;
        break;
      }
    }

  // Every operator S becomes F S B; the rotations must stay integral.
  const int m = std::min<int>(Group.Multiplicity, static_cast<int>(Group.Operators.size()));
  std::vector<Symmetry_Operator> converted(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) {
    const Symmetry_Operator& op = Group.Operators[static_cast<std::size_t>(i)];
    const Rational_Affine s =
        Affine_Product(Affine_Product(forward, Affine_Of(op.Rotation, op.Translation)), backward);
    Symmetry_Operator& c = converted[static_cast<std::size_t>(i)];
    overflow = overflow || Overflowed(s);
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t q = 0; q < 3; ++q) {
        if (!s[r][q].Is_Integer()) {
          Set_Symmetry_Error(" The setting " + to + " of group " +
                             std::to_string(Group.Group_Number) +
                             " gives a non-integral rotation for operator " + Operator_To_Text(op));
          return;
        }
        c.Rotation[r][q] = static_cast<int>(s[r][q].n);
      }
      const Rational t = (s[r][3] / Rational(period[r])).Fraction() * Rational(period[r]);
      overflow = overflow || t.Overflowed();
      c.Translation[r] = t.Value();
    }
  }
  if (overflow) {
    Set_Symmetry_Error(" The operators of group " + std::to_string(Group.Group_Number) +
                       " hold translations that cannot be converted");
    return;
  }
  for (int i = 0; i < m; ++i) {
    Group.Operators[static_cast<std::size_t>(i)] = converted[static_cast<std::size_t>(i)];
    if (i < static_cast<int>(Group.Operator_Texts.size()))
      Group.Operator_Texts[static_cast<std::size_t>(i)] =
          Cut_Text(Operator_To_Text(converted[static_cast<std::size_t>(i)]),
                   SpaceGroup_Record::Operator_Text_Width);
  }
  // Text 2: the backward transformation.
  Real_Matrix3 b{};
  Real_Vector3 bt{};
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t q = 0; q < 3; ++q) b[r][q] = backward[r][q].Value();
    bt[r] = backward[r][3].Value();
  }
  Real_Operator_Text(b, bt, Text2);
  Text2 = Cut_Text(Text2, Tabulated_Transformation_Width);
  Text1 = Cut_Text(Text1, Tabulated_Transformation_Width);
}

}  // namespace ORBX_Space_Groups
