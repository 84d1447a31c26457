// ORBX_Space_Groups: group builders from generators: the generator check,
// the completion of centring translations, the generator closure and the
// symbol text of a generator group.
//
// The closure works exactly, on operators whose translations lie on the
// grid of twelfths of the cell edges (as the Hall interpreter's do).
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

using namespace Internal;

// ===========================================================================
// Generator check
// ===========================================================================

namespace {

bool Has_Axis_Letter(std::string_view s) {
  return s.find_first_of("xyz") != std::string_view::npos;
}

// The variable part of one component of a generator: a leading or trailing
// constant and its sign are removed ("1/2+x" -> "x", "x+1/2" -> "x",
// "1/2-x" -> "-x", "-x-1/2" -> "-x").
std::string Variable_Part(std::string c) {
  const std::size_t length = c.size();
  if (const std::size_t q = c.rfind('+'); q != std::string::npos) {
    if (Has_Axis_Letter(std::string_view(c).substr(q + 1))) {
      const std::size_t p = c.find('+');
      if (p > 0 && !Has_Axis_Letter(std::string_view(c).substr(0, p))) c = c.substr(p + 1);
    } else {
      c = c.substr(0, q);
    }
  }
  if (c.size() != length) return c;
  if (const std::size_t q = c.rfind('-'); q != std::string::npos) {
    if (Has_Axis_Letter(std::string_view(c).substr(q + 1))) {
      const std::size_t p = c.find('-');
      if (p > 0 && !Has_Axis_Letter(std::string_view(c).substr(0, p))) c = "-" + c.substr(p + 1);
    } else {
      c = c.substr(0, q);
    }
  }
  return c;
}

// The rotation rows of a generator as the check reads them: each component,
// without its constant part, by the basis reader.  That reader refuses a
// letter written in two terms ("z+2z") and keeps the first term alone,
// while the operator reader, from which the group is built, adds the terms
// (3z): for such a component the row is the operator reader's, so that the
// check judges the rotation the group is made of.  The text module's error
// state is left as it was.
Real_Matrix3 Generator_Rotation(std::string_view generator,
                                const std::array<std::string_view, 3>& parts) {
  const bool text_error = ORBX_Text::Text_Error_Flag;
  const std::string text_message = ORBX_Text::Text_Error_Message;
  Real_Matrix3 m{};
  std::optional<Int_Matrix3> summed;  // the operator reader's rotation, once read
  bool tried = false;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string c = Variable_Part(ORBX_Text::Lower_Case_Copy(Without_Blanks(parts[i])));
    std::array<float, 3> row{};
    ORBX_Text::Reset_Error_Text();
    ORBX_Text::Parse_Basis_Symbol(c, row, "xyz");
    if (ORBX_Text::Text_Error_Flag && !tried) {
      tried = true;
      Int_Matrix3 r{};
      Parse_Operator_Text(generator, 1, r, nullptr, false);
      if (!Symmetry_Error) summed = r;
      Reset_Symmetry_Error();
    }
    if (ORBX_Text::Text_Error_Flag && summed)
      for (std::size_t j = 0; j < 3; ++j) row[j] = static_cast<float>((*summed)[i][j]);
    m[i] = row;
  }
  ORBX_Text::Text_Error_Flag = text_error;
  ORBX_Text::Text_Error_Message = text_message;
  return m;
}

}  // namespace

void Parse_Generators(std::string_view Generator, bool& Valid, std::string* Kind) {
  Reset_Symmetry_Error();
  Valid = false;
  std::array<std::string_view, 3> parts{};
  const std::size_t first = Generator.find(',');
  const std::size_t last = Generator.rfind(',');
  if (first == std::string_view::npos) {
    parts[0] = Generator;
  } else {
    parts[0] = Generator.substr(0, first);
    if (last > first) parts[1] = Generator.substr(first + 1, last - first - 1);
    parts[2] = Generator.substr(last + 1);
  }
  const Real_Matrix3 m = Generator_Rotation(Generator, parts);
  float deviation = 0.0f;
  for (const auto& row : m)
    for (float x : row) deviation += std::fabs(x - std::round(x));
  const float det = ORBX_Vector_Algebra::Determinant_Real3(m);
  if (Kind) {
    const int t = Nint(m[0][0] + m[1][1] + m[2][2]);
    const int d = Nint(det);
    static constexpr struct {
      int t, d;
      std::string_view name;
    } kinds[] = {{3, 1, "1"},
                 {-1, 1, "2 or 21"},
                 {0, 1, "3 or 31/32"},
                 {1, 1, "4 or 41,42..."},
                 {2, 1, "6 or 61,62,..."},
                 {-3, -1, "-1"},
                 {1, -1, "m or g"},
                 {0, -1, "-3"},
                 {-1, -1, "-4"},
                 {-2, -1, "-6"}};
    for (const auto& k : kinds)
      if (k.t == t && k.d == d) *Kind = std::string(k.name);
    *Kind = std::string(Trim_Right(*Kind)) + "  [undet. loc.]";
  }
  if (deviation > 2.0e-4f) {
    Set_Symmetry_Error("The matrix corresponding to a generator has non-integer values!");
    return;
  }
  if (std::fabs(std::fabs(det) - 1.0f) > 2.0e-4f) {
    Set_Symmetry_Error(
        "The matrix corresponding to a generator has a determinant with absolute value different "
        "of 1.0");
    return;
  }
  Valid = true;
}

bool Check_Generator_Texts(std::span<const std::string> Texts, int N) {
  const int n = std::min<int>(N, static_cast<int>(Texts.size()));
  std::string first_message;
  std::string numbers;
  int bad = 0;
  for (int i = 0; i < n; ++i) {
    const std::string& text = Texts[static_cast<std::size_t>(i)];
    // The check of the rotation part first, with its messages, then the
    // reader, which names what the check lets pass (a stray character in a
    // translation).
    bool valid = false;
    Parse_Generators(text, valid);
    if (valid) {
      Int_Matrix3 r{};
      Real_Vector3 t{};
      Parse_Operator_Text(text, 1, r, &t, true);
      valid = !Symmetry_Error;
    }
    if (valid) continue;
    if (bad++ == 0) first_message = Symmetry_Error_Message;
    numbers += (numbers.empty() ? "" : ",") + std::to_string(i + 1);
  }
  if (bad == 0) {
    Reset_Symmetry_Error();
    return true;
  }
  // One bad text keeps its own message; several are all named.
  Set_Symmetry_Error(bad == 1 ? first_message
                              : " Wrong generators " + numbers + " of " + std::to_string(n) + ": " +
                                    std::string(Trim(first_message)));
  return false;
}

// ===========================================================================
// Completion of centring translations
// ===========================================================================

namespace {

constexpr float Translation_Tolerance = 0.0006f;

bool Same_Vector(const Real_Vector3& a, const Real_Vector3& b) {
  return Abs_Difference(a, b) < Translation_Tolerance;
}

// The largest NINT(1/t) over the components of t that are not null.
int Translation_Multiplier(const Real_Vector3& t) {
  int m = 0;
  for (float x : t)
    if (std::fabs(x) > Translation_Tolerance) m = std::max(m, Nint(1.0f / x));
  return m;
}

}  // namespace

void Operator_Translations_Work(int& Count, std::vector<Real_Vector3>& List, std::string& Letter) {
  Letter = "P";
  int n = std::min<int>(Count, static_cast<int>(List.size()));
  if (n <= 0) return;
  // Given vectors are brought into the cell first, so that a translation and
  // its reduced form count once.
  std::vector<Real_Vector3> v(List.begin(), List.begin() + n);
  for (Real_Vector3& x : v) x = Reduced_Into_Cell(x);
  // Repeats and null vectors go.
  for (int j = 0; j + 1 < n; ++j) {
    const Real_Vector3& a = v[static_cast<std::size_t>(j)];
    if (a[0] + a[1] + a[2] < Translation_Tolerance) continue;
    for (int k = j + 1; k < n; ++k)
      if (Same_Vector(v[static_cast<std::size_t>(k)], a))
        v[static_cast<std::size_t>(k)] = {0.0f, 0.0f, 0.0f};
  }
  std::vector<Real_Vector3> list;
  for (const Real_Vector3& x : v)
    if (Abs_Sum(x) >= Translation_Tolerance) list.push_back(x);
  // Completion: sums of multiples, until nothing new appears.  A list
  // that holds the sum of every two of its vectors already holds every sum
  // of their multiples, and the passes would append nothing: they are
  // skipped (the new cells of the setting changes come here complete, with
  // up to 191 vectors whose multiples would be tried pair by pair).
  const std::size_t capacity = static_cast<std::size_t>(Max_Centring_Vectors - 1);
  bool overflow = list.size() > capacity;
  auto closed = [&] {
    for (std::size_t j = 0; j < list.size(); ++j)
      for (std::size_t k = j; k < list.size(); ++k) {
        const Real_Vector3 s = Reduced_Into_Cell(Added(list[j], list[k]));
        if (Abs_Sum(s) < Translation_Tolerance) continue;
        if (s[0] > 0.9994f || s[1] > 0.9994f || s[2] > 0.9994f) continue;
        if (std::none_of(list.begin(), list.end(),
                         [&](const Real_Vector3& u) { return Same_Vector(u, s); }))
          return false;
      }
    return true;
  };
  for (bool added = !overflow && !closed(); added && !overflow;) {
    added = false;
    const std::size_t w = list.size();
    for (std::size_t j = 0; j < w && !overflow; ++j) {
      const std::size_t top = list.size();
      for (std::size_t k = j; k < top && !overflow; ++k) {
        const int mj = Translation_Multiplier(list[j]);
        const int mk = Translation_Multiplier(list[k]);
        for (int l = 0; l <= mj && !overflow; ++l)
          for (int c = 0; c <= mk && !overflow; ++c) {
            const Real_Vector3 s = Reduced_Into_Cell(
                {static_cast<float>(c) * list[k][0] + static_cast<float>(l) * list[j][0],
                 static_cast<float>(c) * list[k][1] + static_cast<float>(l) * list[j][1],
                 static_cast<float>(c) * list[k][2] + static_cast<float>(l) * list[j][2]});
            if (Abs_Sum(s) < Translation_Tolerance) continue;
            if (s[0] > 0.9994f || s[1] > 0.9994f || s[2] > 0.9994f) continue;
            if (std::any_of(list.begin(), list.end(),
                            [&](const Real_Vector3& u) { return Same_Vector(u, s); }))
              continue;
            if (list.size() >= capacity) {
              overflow = true;
              break;
            }
            list.push_back(s);
            added = true;
          }
      }
    }
  }
  if (overflow) {
    Set_Symmetry_Error(" The centring translations do not close within 191 vectors");
    Letter = "Z";
  }
  Count = static_cast<int>(list.size());
  List = list;
  if (overflow) return;
  // The conventional centring whose vectors these are (each vector one of
  // its vectors, the counts equal), else Z.
  Letter = "Z";
  for (const Standard_Centring& c : Standard_Centrings) {
    const auto vectors =
        std::span<const Real_Vector3>(c.Vectors.data(), static_cast<std::size_t>(c.Count));
    const bool all = std::all_of(list.begin(), list.end(), [&](const Real_Vector3& x) {
      return std::any_of(vectors.begin(), vectors.end(),
                         [&](const Real_Vector3& r) { return Same_Vector(x, r); });
    });
    if (c.Count == Count && all) Letter = std::string(1, c.Letter);
  }
}

// ===========================================================================
// Group from generator operators
// ===========================================================================

namespace {

// One lattice reduction of a translation (residues in 24ths) by lattice index
// (P 1 .. F 7 as the Hall interpreter reduces, Z 8): for lattice Z the
// representative with the smallest sum of components is taken.
Int_Vector3 Lattice_Reduce(int index, const Int_Vector3& t, const std::vector<Int_Vector3>& z) {
  if (index != 8) {
    bool unused = false;
    return index >= 1 && index <= 7
               ? Reduce_By_Centring(Lattice_Letters[static_cast<std::size_t>(index)], t, unused)
               : t;
  }
  Int_Vector3 best = t;
  for (const Int_Vector3& g : z) {
    const Int_Vector3 u = Residue(Difference(t, g));
    if (Sum(u) < Sum(best)) best = u;
  }
  return best;
}

// c = a.b computed exactly in 64 bits; false, with c unchanged, when an
// element of the product's rotation lies beyond the largest coefficient an
// operator text may give.  The generators of an infinite group (a rotation
// of infinite order, or two rotations whose product is one) multiply into
// ever larger elements: the closure stops at the bound, long before a
// product could overflow.
bool Bounded_Compose(const Exact_Op& a, const Exact_Op& b, Exact_Op& c) {
  Exact_Op p;
  for (std::size_t i = 0; i < 3; ++i) {
    long long t = a.t[i];
    for (std::size_t k = 0; k < 3; ++k) t += static_cast<long long>(a.R[i][k]) * b.t[k];
    for (std::size_t j = 0; j < 3; ++j) {
      long long e = 0;
      for (std::size_t k = 0; k < 3; ++k) e += static_cast<long long>(a.R[i][k]) * b.R[k][j];
      if (e > Max_Text_Coefficient || e < -Max_Text_Coefficient) return false;
      p.R[i][j] = static_cast<int>(e);
    }
    p.t[i] = Residue(static_cast<int>(t % ORBX_Kit::Translation_Steps));
  }
  c = p;
  return true;
}

// The order of a rotation: the n of 1, 2, 3, 4, 6 (the orders of
// crystallographic rotations) with R^n the identity; 0 for a rotation of
// infinite order.  The rotation type, read from the trace and the
// determinant alone, names an order for rotations that have none
// ("6z-y,z,x" passes for a -3), so the powers are formed.
int Finite_Order(const Int_Matrix3& r) {
  const Exact_Op g{r, {}};
  Exact_Op p;
  for (int n = 1; n <= 6; ++n) {
    if (!Bounded_Compose(p, g, p)) return 0;
    if (p.R == Identity3) return n;
  }
  return 0;
}

// Two translations whose difference d (residues in 24ths) fits the lattice.
bool Lattice_Pattern(int index, const Int_Vector3& d, const std::vector<Int_Vector3>& z) {
  auto pair = [&](std::size_t i, std::size_t j) {
    return (d[i] == 0 && d[j] == 0) || (d[i] == 12 && d[j] == 12);
  };
  switch (index) {
    case 2:
      return pair(1, 2);
    case 3:
      return pair(0, 2);
    case 4:
      return pair(0, 1);
    case 5:
      return Is_Zero(d) || d == Int_Vector3{12, 12, 12};
    case 6:
      return Is_Zero(d) || d == Int_Vector3{16, 8, 8} || d == Int_Vector3{8, 16, 16};
    case 7:
      return pair(1, 2) || pair(0, 2) || pair(0, 1);
    case 8:
      return Is_Zero(d) || std::find(z.begin(), z.end(), d) != z.end();
    default:
      return false;
  }
}

}  // namespace

namespace {

// The pure translations of the group that a set of operators, its inversions and
// its centring vectors generate, beyond those centring vectors (in 24ths,
// residues): products of the generators may add lattice translations that
// no generator is ("-x,-y,z+1/4" squared is a translation of c/2), and
// two inversions differ by one.  Empty when there are none, or when the
// products exceed a bound no space group reaches.
std::vector<Int_Vector3> Emerging_Translations(const std::vector<Exact_Op>& operators,
                                               const std::vector<Exact_Op>& inversions,
                                               const std::vector<Int_Vector3>& centrings) {
  std::vector<Exact_Op> generators = operators;
  generators.insert(generators.end(), inversions.begin(), inversions.end());
  for (const Int_Vector3& c : centrings) generators.push_back({Identity3, c});
  constexpr std::size_t bound = 8192;
  std::vector<Exact_Op> group(1, Exact_Op{});
  std::vector<Exact_Op> sorted = group;
  for (std::size_t next = 0; next < group.size(); ++next) {
    for (const Exact_Op& g : generators) {
      Exact_Op p;
      if (!Bounded_Compose(g, group[next], p)) return {};
      const auto at = std::lower_bound(sorted.begin(), sorted.end(), p);
      if (at != sorted.end() && *at == p) continue;
      if (group.size() >= bound) return {};
      sorted.insert(at, p);
      group.push_back(p);
    }
  }
  std::vector<Int_Vector3> emerged;
  for (const Exact_Op& e : group) {
    if (e.R != Identity3 || Is_Zero(e.t)) continue;
    if (std::find(centrings.begin(), centrings.end(), e.t) == centrings.end())
      emerged.push_back(e.t);
  }
  return emerged;
}

void Group_From_Operators_Once(int& System, int& Centro, int& Lattice_Index, int& Count,
                               std::span<Int_Matrix3> Rotations,
                               std::span<Real_Vector3> Translations, std::string& Lattice_Symbol,
                               Real_Vector3& Centre, int& Generator_Count, std::string& Letter,
                               int* Centring_Count, std::vector<Real_Vector3>* Centring_List,
                               std::vector<Int_Vector3>& Emerged) {
  Emerged.clear();
  System = 0;
  Centro = 1;
  Lattice_Index = 0;
  Centre = {0.0f, 0.0f, 0.0f};
  Lattice_Symbol.clear();
  Letter.clear();
  Generator_Count = 0;
  Current_Lattice_Centring.Count = 0;
  Current_Lattice_Centring.Vectors = {};
  const int n = std::max(0, std::min({Count, static_cast<int>(Rotations.size()),
                                      static_cast<int>(Translations.size())}));
  if (!Arrays_Hold_A_Group(Rotations, Translations)) return;
  std::vector<Int_Matrix3> R(Rotations.begin(), Rotations.begin() + n);
  std::vector<Real_Vector3> T(Translations.begin(), Translations.begin() + n);
  const Int_Matrix3 zero{};
  const Int_Matrix3 minus_identity = Negated(Identity3);
  auto deleted = [&](std::size_t k) {
    R[k] = zero;
    T[k] = {0.0f, 0.0f, 0.0f};
  };
  auto special = [&](std::size_t k) {
    return R[k] == zero || R[k] == Identity3 || R[k] == minus_identity;
  };

  // 1. Generators with equal or opposite rotations give a translation or
  //    the inversion.
  for (std::size_t i = 0; i < R.size(); ++i) {
    if (special(i)) continue;
    for (std::size_t j = i + 1; j < R.size(); ++j) {
      if (special(j) || special(i)) continue;
      const Int_Vector3 a = Twelfths_In_24ths(T[i]), b = Twelfths_In_24ths(T[j]);
      if (R[j] == R[i]) {
        const Int_Vector3 d = Residue(Difference(a, b));
        if (Is_Zero(d)) {
          deleted(j);
        } else {
          R[j] = Identity3;
          T[j] = From_Counts(d);
        }
      } else if (R[j] == Negated(R[i])) {
        // (-R, b) (R, a)^-1 is the inversion with translation a + b.
        const Int_Vector3 s = Residue(Added(a, b));
        R[j] = minus_identity;
        T[j] = From_Counts(s);
      }
    }
  }

  // 2. Pure translations, reduced into the cell, give the lattice.
  std::vector<Real_Vector3> pure;
  std::array<bool, 5> flag{};  // A B C I R
  bool flag_z = false;
  for (std::size_t i = 0; i < R.size(); ++i) {
    if (R[i] != Identity3) continue;
    const Int_Vector3 v = Residue(Twelfths_In_24ths(T[i]));
    if (!Is_Zero(v)) {
      if (static_cast<int>(pure.size()) >= Max_Centring_Vectors - 1) {
        Set_Symmetry_Error(" Too many pure translations among the generators (at most 191)");
        return;
      }
      pure.push_back(Reduced_Into_Cell(T[i]));
      const int r = Reference_Centring(Reduced_Into_Cell(T[i]));
      if (r < 0)
        flag_z = true;
      else
        flag[static_cast<std::size_t>(r)] = true;
    }
    deleted(i);
  }

  // 3. The lattice from the flags.
  bool flag_f = int(flag[0]) + int(flag[1]) + int(flag[2]) >= 2;
  if (flag_f) flag[0] = flag[1] = flag[2] = flag[3] = false;
  if (flag[4] && (flag[0] || flag[1] || flag[2] || flag[3] || flag_f)) flag_z = true;
  if (flag_z) {
    flag = {};
    flag_f = false;
  }
  std::vector<Real_Vector3> centrings;
  if (!flag_f && !flag_z) {
    Letter = "P";
    Lattice_Index = 1;
  }
  static constexpr char letters[5] = {'A', 'B', 'C', 'I', 'R'};
  for (std::size_t k = 0; k < 5; ++k)
    if (flag[k]) {
      Letter = std::string(1, letters[k]);
      Lattice_Index = static_cast<int>(k) + 2;
    }
  if (flag_f) {
    Letter = "F";
    Lattice_Index = 7;
  }
  if (flag_z) {
    int m = static_cast<int>(pure.size());
    centrings = pure;
    // The error state is not cleared on entry: only a failure of the
    // completion itself ends the routine here.
    const bool stale = Symmetry_Error;
    Symmetry_Error = false;
    Operator_Translations_Work(m, centrings, Letter);
    if (Symmetry_Error) return;
    Symmetry_Error = stale;
    Lattice_Index = 8;
  } else {
    const std::span<const Real_Vector3> c =
        Centring_Vectors_Of(Lattice_Letters[static_cast<std::size_t>(Lattice_Index)]);
    centrings.assign(c.begin(), c.end());
  }
  if (Centring_Count && Centring_List) {
    *Centring_Count = static_cast<int>(centrings.size());
    *Centring_List = centrings;
  }
  if (Letter.empty() || Letter == " ") {
    Set_Symmetry_Error(" Lattice Type couldn't be determined");
    return;
  }
  Lattice_Centring_Vectors(Letter, static_cast<int>(centrings.size()), centrings);
  std::vector<Int_Vector3> z;
  for (const Real_Vector3& c : centrings) z.push_back(Residue(Twelfths_In_24ths(c)));

  // 6. The inversion leaves the generators and gives the centrosymmetry.
  std::vector<Exact_Op> inversions;
  for (std::size_t i = 0; i < R.size(); ++i) {
    if (R[i] != minus_identity) continue;
    inversions.push_back(To_Exact_Twelfths(R[i], T[i]));
    if (Is_Zero(Twelfths_In_24ths(T[i]))) {
      Centro = 2;
    } else {
      Centro = 0;
      Centre = Scaled(T[i], 0.5f);
    }
    deleted(i);
  }

  // 7. The remaining generators.
  std::vector<Exact_Op> table(1, Exact_Op{});
  std::size_t g = 0;
  for (std::size_t i = 0; i < R.size(); ++i) {
    if (R[i] == zero) continue;
    ++g;
    if (table.size() >= static_cast<std::size_t>(Max_Reduced_Operators)) {
      Set_Symmetry_Error(
          " Too many generators: at most 23 besides the identity, the inversion and the "
          "translations");
      return;
    }
    table.push_back(To_Exact_Twelfths(R[i], T[i]));
  }
  Generator_Count = static_cast<int>(g);

  auto exact = [&](const Exact_Op& a) {
    return std::find(table.begin(), table.end(), a) != table.end();
  };
  auto present = [&](const Exact_Op& w) {
    for (const Exact_Op& e : table)
      if (e == w ||
          (e.R == w.R && Lattice_Pattern(Lattice_Index, Residue(Difference(w.t, e.t)), z)))
        return true;
    return false;
  };
  // A new entry whose rotation the table holds already: the two differ by
  // a translation that the lattice lacks, and the group is to be built
  // again with it.
  auto clash = [&](const Exact_Op& w) {
    for (const Exact_Op& e : table)
      if (e.R == w.R) {
        Emerged.push_back(Residue(Difference(w.t, e.t)));
        return true;
      }
    return false;
  };
  if (g > 0) {
    // 9. Powers of each generator.
    const std::size_t entries = table.size();
    for (std::size_t k = 1; k < entries; ++k) {
      const Exact_Op gk = table[k];
      const int order = Finite_Order(gk.R);
      if (order == 0) {  // its powers would fill any table
        Set_Symmetry_Error(" Dimension of Table exceeded (I)");
        return;
      }
      // The power goes on from its reduced form: the next power is this one,
      // brought to the lattice's representative, times the generator.
      Exact_Op p{};
      for (int q = 1; q < order; ++q) {
        Bounded_Compose(p, gk, p);  // within the bound: Finite_Order formed these powers
        if (exact(p)) continue;
        const Int_Vector3 reduced = Lattice_Reduce(Lattice_Index, p.t, z);
        const bool changed = reduced != p.t;
        p.t = reduced;
        if (changed && Is_Zero(reduced)) continue;
        // A reduced power the table holds already (the same operator up to
        // a lattice translation) is not entered twice: a second copy would
        // fill the table of a group as large as F d -3 before its closure.
        if (present(p)) continue;
        if (clash(p)) return;
        if (table.size() >= static_cast<std::size_t>(Max_Reduced_Operators)) {
          Set_Symmetry_Error(" Dimension of Table exceeded (I)");
          return;
        }
        table.push_back(p);
      }
    }
    // 10. Closure: products i.j with i <= j, repeated until nothing new
    //     appears; a last sweep over the other order of the pairs makes sure
    //     that the table is closed.
    for (bool all_pairs = false;;) {
      bool added = false;
      const std::size_t m = table.size();
      for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = all_pairs ? 0 : i; j < (all_pairs ? i : m); ++j) {
          Exact_Op w;
          const bool bounded = Bounded_Compose(table[i], table[j], w);
          if (bounded) {
            w.t = Lattice_Reduce(Lattice_Index, w.t, z);
            if (present(w)) continue;
            if (clash(w)) return;
          }
          // A product beyond the bound belongs to an infinite group, which
          // would exceed the table as surely as the 25th entry does.
          if (!bounded || table.size() >= static_cast<std::size_t>(Max_Reduced_Operators)) {
            Set_Symmetry_Error(" Dimension of Table exceeded (II): " +
                               Format_IO::Write("(i5)", Max_Reduced_Operators + 1));
            return;
          }
          table.push_back(w);
          added = true;
        }
      if (added)
        all_pairs = false;
      else if (!all_pairs)
        all_pairs = true;
      else
        break;
    }
  }

  // 11, 12. The reduced set: with the inversion among the products, one
  // operator of each pair {g, -1.g}, the first met in table order.
  std::vector<Exact_Op> reduced = table;
  const auto inversion = std::find_if(table.begin(), table.end(),
                                      [&](const Exact_Op& a) { return a.R == minus_identity; });
  if (inversion != table.end()) {
    if (Centro == 1) {
      if (Is_Zero(inversion->t)) {
        Centro = 2;
      } else {
        Centro = 0;
        Centre = Centre_Of_Inversion(inversion->t);
      }
    }
    reduced = One_Per_Inversion_Pair(table);
  }
  Emerged = Emerging_Translations(table, inversions, z);
  if (!Emerged.empty()) return;
  Count = static_cast<int>(reduced.size());
  std::fill(Rotations.begin(), Rotations.end(), Int_Matrix3{});
  std::fill(Translations.begin(), Translations.end(), Real_Vector3{});
  for (std::size_t k = 0; k < reduced.size(); ++k) {
    Rotations[k] = reduced[k].R;
    Translations[k] = From_Counts(reduced[k].t);
  }
  char family = ' ';
  Crystal_System_From_Rotations(Count, Rotations, System, family);
  Lattice_Symbol =
      std::string(1, family) + Lattice_Letters[static_cast<std::size_t>(Lattice_Index)];
}

}  // namespace

void Group_From_Operators(int& System, int& Centro, int& Lattice_Index, int& Count,
                          std::span<Int_Matrix3> Rotations, std::span<Real_Vector3> Translations,
                          std::string& Lattice_Symbol, Real_Vector3& Centre, int& Generator_Count,
                          std::string& Letter, int* Centring_Count,
                          std::vector<Real_Vector3>* Centring_List) {
  // The translations that the products add join the given operators as
  // pure translations, and the group is built again, until the lattice
  // holds every translation of the group.
  const int given = std::max(0, std::min({Count, static_cast<int>(Rotations.size()),
                                          static_cast<int>(Translations.size())}));
  std::vector<Int_Matrix3> rotations(Rotations.begin(), Rotations.begin() + given);
  std::vector<Real_Vector3> translations(Translations.begin(), Translations.begin() + given);
  constexpr int most_rounds = 16;  // each round adds a translation of a finite group
  for (int round = 0; round < most_rounds; ++round) {
    std::vector<Int_Vector3> emerged;
    Group_From_Operators_Once(System, Centro, Lattice_Index, Count, Rotations, Translations,
                              Lattice_Symbol, Centre, Generator_Count, Letter, Centring_Count,
                              Centring_List, emerged);
    if (Symmetry_Error || emerged.empty()) return;
    for (const Int_Vector3& t : emerged) {
      rotations.push_back(Identity3);
      translations.push_back(From_Counts(t));
    }
    if (rotations.size() > Rotations.size()) {
      Set_Symmetry_Error(" Too many operators: the translations of the group do not fit");
      return;
    }
    std::copy(rotations.begin(), rotations.end(), Rotations.begin());
    std::copy(translations.begin(), translations.end(), Translations.begin());
    Count = static_cast<int>(rotations.size());
  }
}

int Matching_Setting_Row(int K, int Count, std::span<const Int_Matrix3> Rotations,
                         std::span<const Real_Vector3> Translations, int Centre_Code,
                         const Real_Vector3& Centre) {
  const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
  if (K < 1 || K > static_cast<int>(table.size())) return K;
  const auto& c = Current_Lattice_Centring;
  const std::vector<Real_Vector3> centrings(c.Vectors.begin(),
                                            c.Vectors.begin() + std::max(c.Count, 1));
  const std::vector<Exact_Op> group =
      Expanded_Group(Count, Rotations, Translations, Centre_Code, Centre, centrings);
  const auto& groups = Tabulated_Groups();
  const int number = table[static_cast<std::size_t>(K - 1)].SG_Number;
  if (groups[static_cast<std::size_t>(K - 1)] == group) return K;
  for (std::size_t k = 0; k < table.size(); ++k)
    if (table[k].SG_Number == number && groups[k] == group) return static_cast<int>(k) + 1;
  return K;
}

// ===========================================================================
// Symbol text of a group given by generators
// ===========================================================================

namespace {

// A first generator text that is a lattice symbol: "P", "-C", "Z" (upper
// case, nothing else in the text).  Operator texts, whatever their case,
// hold commas and are never taken for one.
std::string Lattice_Symbol_Of(std::string_view text) {
  const std::string_view t = Trim(text);
  const bool negative = !t.empty() && t[0] == '-';
  const std::string_view letter = negative ? t.substr(1) : t;
  if (letter.size() != 1 || std::string_view("IABCRFPZ").find(letter[0]) == std::string_view::npos)
    return "";
  return std::string(t);
}

// The short form of a symmetry-element symbol: "2(0,1/2,0)", "n(1/2,1/2,0)",
// "2", "4", "m", "-4".
std::string Short_Element_Symbol(std::string s, const Int_Matrix3& r) {
  if (Is_Blank(s)) return std::to_string(Rotation_Type(r));
  if (const std::size_t p = s.find(')'); p != std::string::npos) {
    s = s.substr(0, p + 1);
    if (const std::size_t q = s.find('+'); q != std::string::npos) s[q] = ' ';
    return Without_Blanks(s);
  }
  s = std::string(Trim_Left(s));
  s = s.substr(0, s.find(' '));
  return s.substr(0, s.find('+'));
}

}  // namespace

// The inversion entry of the symbol, "-1" and its centre.
constexpr std::size_t Inversion_Text_Width = 20;

void Derive_Group_Symbol(std::span<const std::string> Texts, int N, std::string& Result) {
  Result.clear();
  const int n = std::min<int>(N, static_cast<int>(Texts.size()));
  if (n <= 0) return;
  std::string symbol = Lattice_Symbol_Of(Texts[0]);
  const std::size_t first = symbol.empty() ? 0 : 1;
  char letter = symbol.empty() ? ' ' : symbol.back();
  struct Generator {
    Int_Matrix3 R{};
    Real_Vector3 t{};
    bool removed = false;
  };
  std::vector<Generator> gens;
  for (std::size_t i = first; i < static_cast<std::size_t>(n); ++i) {
    Generator g;
    Parse_Operator_Text(Texts[i], 1, g.R, &g.t, true);
    gens.push_back(g);
  }
  if (first == 0) {
    std::vector<Real_Vector3> pure;
    for (Generator& g : gens)
      if (g.R == Identity3) {
        pure.push_back(g.t);
        g.removed = true;
        g.R = {};
      }
    letter = 'P';
    if (!pure.empty()) {
      int m = static_cast<int>(pure.size());
      std::string l;
      const Kept_Error_State kept;
      Operator_Translations_Work(m, pure, l);
      letter = l.empty() ? 'P' : l[0];
    }
  }
  std::string inversion_text;
  for (Generator& g : gens) {
    if (g.removed || !Is_Minus_Identity(g.R)) continue;
    g.removed = true;
    if (Abs_Sum(g.t) < 2.0e-4f) {
      Result = std::string("-") + letter;
    } else {
      std::string f;
      ORBX_Text::Vector_Fraction_Text(Scaled(g.t, 0.5f), f);
      inversion_text = Cut_Text("-1" + std::string(Trim_Right(f)), Inversion_Text_Width);
      if (first == 0) Result = std::string(1, letter);
    }
    break;
  }
  if (Result.empty()) Result = first == 0 ? std::string(1, letter) : symbol;
  // The element symbols clear the error state; a reading error stays.
  const Kept_Error_State kept;
  for (const Generator& g : gens) {
    if (g.removed) continue;
    std::string s;
    Symmetry_Element_Symbol(g.R, g.t, s);
    Result = std::string(Trim_Right(Result)) + " " +
             std::string(Trim_Right(Short_Element_Symbol(s, g.R)));
  }
  if (!inversion_text.empty()) Result = std::string(Trim_Right(Result)) + " " + inversion_text;
  Result = Cut_Text(Trim_Right(Result), SpaceGroup_Record::Generators_Text_Width);
}

}  // namespace ORBX_Space_Groups
