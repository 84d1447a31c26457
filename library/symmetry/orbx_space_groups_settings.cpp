// ORBX_Space_Groups: setting changes: a group in an arbitrary cell and
// origin (real rotations), the text of a transformation and the inverse of
// an operator.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

using namespace Internal;

namespace {

// ------------------------------------------------------------------ real matrices
// The convention argument: "it" or "IT" as its first two characters.
bool Columns_Convention(const std::optional<std::string_view>& convention) {
  if (!convention) return false;
  const std::string_view c = convention->substr(0, std::min<std::size_t>(2, convention->size()));
  return c == "it" || c == "IT";
}

// A vector reduced into [0,1), components within 2e-4 below 1 taken as 0.
Real_Vector3 Reduced_Snapped(const Real_Vector3& v) {
  Real_Vector3 r = Reduced_Into_Cell(v);
  for (float& x : r)
    if (x > 1.0f - 2.0e-4f) x = 0.0f;
  return r;
}

// A vector within 0.0002 (sum of the distances) of a lattice point.
bool Null_Modulo_Cell(const Real_Vector3& v) {
  const Real_Vector3 r = Reduced_Into_Cell(v);
  float s = 0.0f;
  for (float x : r) s += std::min(x, 1.0f - x);
  return s < 0.0002f;
}

std::string Centre_Text(int code, const Real_Vector3& centre) {
  if (code == 1) return "Acentric";
  std::string f;
  ORBX_Text::Vector_Fraction_Text(centre, f);
  return "Centric, -1 at " + std::string(Trim(f));
}

}  // namespace

Real_Matrix3 Internal::Working_Matrix(const Real_Matrix3& M,
                                      const std::optional<std::string_view>& convention) {
  return Columns_Convention(convention) ? M : Transposed(M);
}

bool Internal::Invert_Working_Matrix(const Real_Matrix3& W, Real_Matrix3& Winv,
                                     std::string_view routine) {
  int singular = 0;
  ORBX_Vector_Algebra::Invert_Matrix3_Checked(W, Winv, singular);
  if (singular == 0) return true;
  Set_Symmetry_Error("Inversion Matrix Failed on: " + std::string(routine));
  return false;
}

void Internal::New_Cell_Centring(const SpaceGroup_Record& g, const Real_Matrix3& Winv, float det,
                                 std::vector<Real_Vector3>& list, std::string& letter) {
  list.clear();
  letter = "P";
  // A cell with more lattice points than a centring holds is refused before
  // the search, which would otherwise run over det^3 points.
  const long long points =
      static_cast<long long>(std::llround(std::fabs(static_cast<double>(det)))) *
      std::max(1, g.Centring_Count);
  if (!(std::fabs(det) < 1.0e6f) || points > Max_Centring_Vectors) {
    Set_Symmetry_Error(
        " The new cell holds more lattice points than a centring can list (at most 192)");
    return;
  }
  auto add = [&](const Real_Vector3& v) {
    if (!Null_Modulo_Cell(v)) list.push_back(Reduced_Snapped(v));
  };
  for (int i = 1; i < std::min<int>(g.Centring_Count, static_cast<int>(g.Centring_Vectors.size()));
       ++i)
    add(Product(Winv, g.Centring_Vectors[static_cast<std::size_t>(i)]));
  for (std::size_t j = 0; j < 3; ++j) add({Winv[0][j], Winv[1][j], Winv[2][j]});
  if (det > 1.0f) {
    const int n = Nint(det);
    const std::size_t target = list.size() + static_cast<std::size_t>(n) - 1;
    // The points W^-1 (i, j, k) repeat along k with the period of the third
    // column of W^-1 (the smallest p with p times it a lattice vector), and
    // so along j and i: a point past a period was met one period earlier,
    // and was appended then or refused for the same reason, so the search
    // stops at the periods.  The columns of a supercell have periods that
    // divide the determinant; without them the search would walk n^3 points
    // (7 million for a cell of 190 points), and the target is not reached
    // when the candidates above already hold some of the points.
    auto period = [&](std::size_t c) {
      const Real_Vector3 column = {Winv[0][c], Winv[1][c], Winv[2][c]};
      for (int p = 1; p < n; ++p) {
        const Real_Vector3 r = Reduced_Into_Cell(Scaled(column, static_cast<float>(p)));
        float s = 0.0f;
        for (float x : r) s += std::min(x, 1.0f - x);
        if (s < 1.0e-4f) return p;
      }
      return n;
    };
    const int ni = period(0), nj = period(1), nk = period(2);
    bool done = false;
    for (int i = 0; i < ni && !done; ++i)
      for (int j = 0; j < nj && !done; ++j)
        for (int k = 0; k < nk && !done; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          const Real_Vector3 v = Product(
              Winv,
              Real_Vector3{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
          if (Null_Modulo_Cell(v)) continue;
          const Real_Vector3 r = Reduced_Snapped(v);
          if (std::any_of(list.begin(), list.end(),
                          [&](const Real_Vector3& u) { return Abs_Difference(u, r) < 0.0002f; }))
            continue;
          list.push_back(r);
          if (list.size() == target) done = true;
        }
  }
  int count = static_cast<int>(list.size());
  Operator_Translations_Work(count, list, letter);
}

Real_Vector3 Internal::Moved_Translation(const Real_Matrix3& Winv, const Int_Matrix3& R,
                                         const Real_Vector3& t, const Real_Vector3& p) {
  const Real_Vector3 rp = Product(R, p);
  return Reduced_Snapped(
      Product(Winv, Real_Vector3{t[0] + rp[0] - p[0], t[1] + rp[1] - p[1], t[2] + rp[2] - p[2]}));
}

void Reset_NonConv_SpaceGroup_Record(NonConv_SpaceGroup_Record& G) {
  G = NonConv_SpaceGroup_Record{};
}

// ===========================================================================
// Setting change to a non-conventional setting
// ===========================================================================

namespace {

// The fields of the texts of a setting change: the transformation, its
// origin, and the tabulated transformations of a change of convention.
constexpr std::size_t Transformation_Width = 180;
constexpr std::size_t Origin_Width = 22;

}  // namespace

void Setting_Change_Text(const Real_Matrix3& M, const Real_Vector3& P, std::string& Text,
                         std::optional<std::string_view> Convention) {
  const Real_Matrix3 T = Columns_Convention(Convention) ? Transposed(M) : M;
  std::string t;
  Real_Operator_Text(T, Real_Vector3{}, t);
  const std::size_t i = t.find(',');
  if (i != std::string::npos) t = "a'=" + t.substr(0, i + 1) + " b'=" + t.substr(i + 1);
  const std::size_t j = t.rfind(',');
  if (j != std::string::npos) t = t.substr(0, j + 1) + " c'=" + t.substr(j + 1);
  for (char& c : t) {
    if (c == 'x') c = 'a';
    if (c == 'y') c = 'b';
    if (c == 'z') c = 'c';
  }
  std::string origin;
  ORBX_Text::Vector_Fraction_Text(P, origin);
  Text = std::string(Trim_Right(t)) +
         "  -> Origin: " + std::string(Trim(Cut_Text(origin, Origin_Width)));
}

void Setting_Change_NonConv(const Real_Matrix3& M, const Real_Vector3& P,
                            const SpaceGroup_Record& Group, NonConv_SpaceGroup_Record& New_Group,
                            std::optional<std::string_view> Convention) {
  Reset_NonConv_SpaceGroup_Record(New_Group);
  Reset_Symmetry_Error();
  std::string text;
  Setting_Change_Text(M, P, text, Convention);
  text = Cut_Text(text, Transformation_Width);
  const std::string symbol = Without_Blanks(Group.HM_Symbol);
  const Real_Matrix3 W = Working_Matrix(M, Convention);
  const float det = ORBX_Vector_Algebra::Determinant_Real3(M);
  text = Cut_Text(std::string(Trim_Right(text)) + " det: " + Format_IO::Write("(f6.2)", det),
                  Transformation_Width);
  const bool unit = ORBX_Numerics::Real_Matrices_Close(W, Converted<float>(Identity3), 3);
  Real_Matrix3 Winv{};
  if (!Invert_Working_Matrix(W, Winv, "Setting_Change_NonConv")) return;

  // Centring of the new cell.
  std::vector<Real_Vector3> centrings;
  std::string letter;
  New_Cell_Centring(Group, Winv, det, centrings, letter);
  if (Symmetry_Error) return;
  Lattice_Centring_Vectors(letter, static_cast<int>(centrings.size()), centrings);
  if (Symmetry_Error) return;
  Set_Text(New_Group, Group_Text::Lattice_Letter, letter);
  Set_Text(New_Group, Group_Text::Lattice_Symbol,
           (Group.Lattice_Symbol.empty() ? std::string(" ") : Group.Lattice_Symbol.substr(0, 1)) +
               letter);

  // The reduced operators, one per rotation.
  std::vector<Real_Symmetry_Operator> accepted;
  const int nr = std::min<int>(Group.Reduced_Count, static_cast<int>(Group.Operators.size()));
  if (nr >= 1)
    accepted.push_back(
        {Converted<float>(Group.Operators[0].Rotation), Group.Operators[0].Translation});
  for (int k = 2; k <= nr; ++k) {
    const Symmetry_Operator& op = Group.Operators[static_cast<std::size_t>(k - 1)];
    const Real_Matrix3 r = Product(Product(Winv, Converted<float>(op.Rotation)), W);
    if (std::any_of(accepted.begin(), accepted.end(), [&](const Real_Symmetry_Operator& a) {
          return ORBX_Numerics::Real_Matrices_Close(a.Rotation, r, 3);
        }))
      continue;
    accepted.push_back({r, Moved_Translation(Winv, op.Rotation, op.Translation, P)});
  }

  // The inversion: its new position decides the centrosymmetry, whichever
  // way it moves (onto or off the origin, or onto a new centring vector).
  // A complete operator list (mode FIX) holds no centrosymmetric half after
  // its reduced set: its inversion is one of the transformed operators, and
  // nothing is added for it.
  New_Group.Centrosymmetry_Code = Group.Centrosymmetry_Code;
  New_Group.Inversion_Centre = Group.Inversion_Centre;
  int factor = 1;
  std::size_t inversion_text = 0;  // 1-based entry of the inversion's text, 0 none
  const auto place_inversion = [&](const Real_Vector3& t) {
    if (Is_Lattice_Translation(t, "Z")) {  // the current centring is the new cell's
      New_Group.Centrosymmetry_Code = 2;
      New_Group.Inversion_Centre = {0.0f, 0.0f, 0.0f};
    } else {
      New_Group.Centrosymmetry_Code = 0;
      New_Group.Inversion_Centre = {0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
    }
  };
  if (Group.Centrosymmetry_Code != 1 && nr < static_cast<int>(Group.Operators.size())) {
    const Symmetry_Operator& inv = Group.Operators[static_cast<std::size_t>(nr)];
    place_inversion(Moved_Translation(Winv, inv.Rotation, inv.Translation, P));
    factor = 2;
    inversion_text = accepted.size() + 1;
  } else if (Group.Centrosymmetry_Code != 1) {
    const Real_Matrix3 minus_identity = Converted<float>(Negated(Identity3));
    const auto inv =
        std::find_if(accepted.begin(), accepted.end(), [&](const Real_Symmetry_Operator& a) {
          return ORBX_Numerics::Real_Matrices_Close(a.Rotation, minus_identity, 3);
        });
    if (inv == accepted.end()) {
      New_Group.Centrosymmetry_Code = 1;
      New_Group.Inversion_Centre = {0.0f, 0.0f, 0.0f};
    } else {
      place_inversion(inv->Translation);
      inversion_text = static_cast<std::size_t>(inv - accepted.begin()) + 1;
    }
  }
  const int N = Current_Lattice_Centring.Count;
  New_Group.Reduced_Count = static_cast<int>(accepted.size());
  New_Group.Multiplicity = New_Group.Reduced_Count * N * factor;
  New_Group.Centring_Count = N;
  New_Group.Centring_Vectors.assign(Current_Lattice_Centring.Vectors.begin(),
                                    Current_Lattice_Centring.Vectors.begin() + N);
  Copy_Text(Group, New_Group, Group_Text::Crystal_System);
  Set_Text(New_Group, Group_Text::Setting_Type,
           Cut_Text(text, SpaceGroup_Record::Setting_Type_Width));
  const int code = Current_Lattice_Centring.Code;
  Set_Text(New_Group, Group_Text::Centring_Text,
           code >= 1 && code <= 8 ? std::string(Centring_Texts[static_cast<std::size_t>(code - 1)])
                                  : std::string());
  Set_Text(New_Group, Group_Text::Centrosymmetry_Text,
           Centre_Text(New_Group.Centrosymmetry_Code, New_Group.Inversion_Centre));
  New_Group.Generator_Count = Group.Generator_Count;
  Copy_Text(Group, New_Group, Group_Text::Point_Group);
  Copy_Text(Group, New_Group, Group_Text::Laue_Class);
  New_Group.Group_Number = Group.Group_Number;

  std::vector<Real_Symmetry_Operator>& ops = New_Group.Operators;
  ops = accepted;
  if (factor == 2) {
    const Real_Vector3 c2 = {2.0f * New_Group.Inversion_Centre[0],
                             2.0f * New_Group.Inversion_Centre[1],
                             2.0f * New_Group.Inversion_Centre[2]};
    for (const Real_Symmetry_Operator& a : accepted) {
      Real_Symmetry_Operator b;
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) b.Rotation[i][j] = -a.Rotation[i][j];
      b.Translation = Reduced_Snapped(Difference(c2, a.Translation));
      ops.push_back(b);
    }
  }
  const std::size_t m = ops.size();
  for (int L = 1; L < N; ++L) {
    const Real_Vector3& c = New_Group.Centring_Vectors[static_cast<std::size_t>(L)];
    for (std::size_t i = 0; i < m; ++i)
      ops.push_back({ops[i].Rotation,
                     Reduced_Snapped({ops[i].Translation[0] + c[0], ops[i].Translation[1] + c[1],
                                      ops[i].Translation[2] + c[2]})});
  }
  New_Group.Operator_Texts.resize(ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) {
    Real_Operator_Text(ops[i].Rotation, ops[i].Translation, New_Group.Operator_Texts[i]);
    New_Group.Operator_Texts[i] =
        Cut_Text(New_Group.Operator_Texts[i], SpaceGroup_Record::Operator_Text_Width);
  }

  constexpr std::size_t hall_width = SpaceGroup_Record::Hall_Symbol_Width;
  constexpr std::size_t hm_width = SpaceGroup_Record::HM_Symbol_Width;
  Set_Text(New_Group, Group_Text::Hall_Symbol,
           Cut_Text("From:" + std::string(Trim(Group.Hall_Symbol)), hall_width));
  Set_Text(New_Group, Group_Text::HM_Symbol,
           Cut_Text("From:" + std::string(Trim(Group.HM_Symbol)), hm_width));
  if (unit)
    Set_Text(New_Group, Group_Text::HM_Symbol, Cut_Text(symbol, hm_width));
  else if (New_Group.Group_Number == 0)
    Set_Text(New_Group, Group_Text::HM_Symbol, Cut_Text("From:" + symbol, hm_width));

  // The generator text; the operator texts of a cell that is not a lattice
  // basis of the old one may not read as integral operators, and that does
  // not make the setting change fail.
  std::vector<std::string> list;
  const std::string lattice(1, letter.empty() ? 'P' : letter[0]);
  if (New_Group.Centrosymmetry_Code == 1)
    list.push_back(lattice);
  else if (New_Group.Centrosymmetry_Code == 2)
    list.push_back("-" + lattice);
  else {
    list.push_back(lattice);
    list.push_back(New_Group.Operator_Texts[inversion_text - 1]);
  }
  // (The inversion of a complete list, listed above, is not repeated.)
  if (New_Group.Reduced_Count > 1 && inversion_text != 2)
    list.push_back(New_Group.Operator_Texts[1]);
  if (New_Group.Reduced_Count > 3 && inversion_text != 3)
    list.push_back(New_Group.Operator_Texts[2]);
  Derive_Group_Symbol(list, static_cast<int>(list.size()), New_Group.Generators_Text);
  New_Group.Texts_Set.Note(Group_Text::Generators_Text);
  Reset_Symmetry_Error();
}

void Invert_Symmetry_Operator(const Int_Matrix3& R, const Real_Vector3& T, Int_Matrix3& R_Inverse,
                              Real_Vector3& T_Inverse) {
  Reset_Symmetry_Error();
  R_Inverse = {};
  T_Inverse = {};
  Real_Matrix3 inv{};
  int singular = 0;
  ORBX_Vector_Algebra::Invert_Matrix3_Checked(Converted<float>(R), inv, singular);
  if (singular != 0) {
    Set_Symmetry_Error("Inversion Matrix Failed");
    return;
  }
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) R_Inverse[i][j] = Nint(inv[i][j]);
  const Real_Vector3 it = Product(inv, T);
  T_Inverse = {-it[0], -it[1], -it[2]};
}

}  // namespace ORBX_Space_Groups
