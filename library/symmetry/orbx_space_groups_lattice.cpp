// ORBX_Space_Groups: rotation types and crystal system, lattice type and
// centring vectors, point group and Laue class of a set of operators.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

using namespace Internal;

// ===========================================================================
// Rotation types and crystal system
// ===========================================================================

int Rotation_Type(const Int_Matrix3& Rot) {
  // Determinant and trace settle the type without looking at the axis. Proper rotations of order
  // 1, 2, 3, 4 and 6 have traces 3, -1, 0, 1 and 2 in any basis, so the diagonal matrix (-1,-1,1),
  // with determinant 1 and trace -1, is type 2.
  const int d = ORBX_Vector_Algebra::Determinant_Int3(Rot);
  const int t = Rot[0][0] + Rot[1][1] + Rot[2][2];
  if (d == 1) {
    switch (t) {
      case 3:
        return 1;
      case 2:
        return 6;
      case 1:
        return 4;
      case 0:
        return 3;
      case -1:
        return 2;
      default:
        return 0;
    }
  }
  // An improper operation is minus a proper one, so its trace is the proper trace with the sign
  // turned: the mirror (1,1,-1) has trace 1, the negative of the two-fold's -1, and gives -2.
  if (d == -1) {
    switch (t) {
      case 1:
        return -2;
      case 0:
        return -3;
      case -1:
        return -4;
      case -2:
        return -6;
      case -3:
        return -1;
      default:
        return 0;
    }
  }
  // Any other determinant cannot belong to a lattice symmetry; 0 is the value the callers test for
  // an invalid matrix.
  return 0;
}

namespace {

// Counts of rotation types, indexed by type + 6.
using Type_Counts = std::array<int, 13>;
// The offset maps types -6..6 to places 0..12; a type outside that range would read beyond the
// array.
int Count_Of(const Type_Counts& n, int type) { return n[static_cast<std::size_t>(type + 6)]; }

// System index and family letter from the counts of the types 2, 3, 4, 6
// and their improper partners.
void System_From_Counts(const Type_Counts& n, int& system, char& family) {
  // A rotation and its improper partner count alike, so 2, m and the representatives of 2/m all
  // give pair(2) = 1 and the same system.
  auto pair = [&](int t) { return Count_Of(n, t) + Count_Of(n, -t); };
  // The order of the tests matters. The class 23 also has three two-folds and would pass for
  // orthorhombic if the eight three-folds were not tested first.
  if (pair(3) == 8) {
    system = 7;
    family = 'c';
  } else if (pair(6) == 2) {
    // This must precede the test for two three-folds: a six-fold axis contains a three-fold one,
    // so the class 6 has pair(6) = 2 and pair(3) = 2 alike.
    system = 6;
    family = 'h';
  } else if (pair(3) == 2) {
    system = 5;
    family = 'h';
  } else if (pair(4) == 2) {
    system = 4;
    family = 't';
  } else if (pair(2) == 3) {
    system = 3;
    family = 'o';
  } else if (pair(2) == 1) {
    system = 2;
    family = 'm';
  } else {
    // Counts that fit no pattern above also end here, without an error.
    system = 1;
    family = 'a';
  }
}

// The distinct rotations of a list, one of each pair R, -R when the list
// holds the inversion: the rotations of the coset representatives whatever
// the list holds (a reduced set, or every operator of a group).  Returns
// false when a rotation is of no known type.
bool Coset_Rotations(int n, std::span<const Int_Matrix3> rots, std::vector<Int_Matrix3>& out) {
  out.clear();
  bool centric = false;
  for (int k = 0; k < n; ++k) {
    const Int_Matrix3& r = rots[static_cast<std::size_t>(k)];
    // On this return the output holds only the rotations met so far, so a caller must not use it
    // after false.
    if (Rotation_Type(r) == 0) return false;
    if (Is_Minus_Identity(r)) centric = true;
    // Centred copies of an operator differ only in translation, so comparing rotations alone drops
    // them.
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }
  if (centric) {
    // The first met of R and -R stays, in list order. The representatives of a centric group may
    // therefore be a mixture of proper and improper rotations, which is why the callers add the
    // counts of both signs.
    std::vector<Int_Matrix3> kept;
    for (const Int_Matrix3& r : out)
      if (std::find(kept.begin(), kept.end(), Negated(r)) == kept.end()) kept.push_back(r);
    out = std::move(kept);
  }
  return true;
}

}  // namespace

// The counts are meant for one rotation per coset. The eight rotations of mmm would give pair(2) =
// 6, which matches no system, while their four representatives give 3.
void Crystal_System_From_Rotations(int N, std::span<const Int_Matrix3> Rots, int& System,
                                   char& Family) {
  Type_Counts n{};
  const int m = std::min<int>(N, static_cast<int>(Rots.size()));
  for (int k = 0; k < m; ++k) {
    const int t = Rotation_Type(Rots[static_cast<std::size_t>(k)]);
    if (t == 0) {
      // System and Family keep the values they came in with when this error is set.
      Set_Symmetry_Error(" Axes rotation wrong");
      return;
    }
    if (t != 1 && t != -1) ++n[static_cast<std::size_t>(t + 6)];
  }
  System_From_Counts(n, System, Family);
}

bool Has_Hexagonal_Rotations(int N, std::span<const Int_Matrix3> Rots) {
  const int m = std::min<int>(N, static_cast<int>(Rots.size()));
  // The first rotation is not examined; the list is expected to begin with the identity, which
  // could not decide anything.
  for (int k = 1; k < m; ++k) {
    const Int_Matrix3& r = Rots[static_cast<std::size_t>(k)];
    // On orthogonal or rhombohedral axes the rotations are signed permutations, with one nonzero
    // element per column. The three-fold -y,x-y,z has the second column (-1,-1,0), whose absolute
    // sum 2 shows hexagonal axes.
    if (std::abs(r[0][0]) + std::abs(r[1][0]) + std::abs(r[2][0]) > 1) return true;
    if (std::abs(r[0][1]) + std::abs(r[1][1]) + std::abs(r[2][1]) > 1) return true;
  }
  return false;
}

void Crystal_System_From_Texts(int N, std::span<const std::string> Texts, int& System,
                               char& Family) {
  // A negative N has to become 0 before it is used as a vector size.
  const int m = std::max(0, std::min<int>(N, static_cast<int>(Texts.size())));
  std::vector<Int_Matrix3> rots(static_cast<std::size_t>(m));
  for (int k = 0; k < m; ++k)
    Parse_Operator_Text(Texts[static_cast<std::size_t>(k)], 1, rots[static_cast<std::size_t>(k)],
                        nullptr, true);
  Crystal_System_From_Rotations(m, rots, System, Family);
}

// ===========================================================================
// Lattice type and centring vectors
// ===========================================================================

namespace {

// The result goes into the shared Current_Lattice_Centring, replacing the previous lattice, and
// failure is told only through the module error state, which is cleared on entry.
void Set_Centring(std::string_view letter, int n, std::span<const Real_Vector3> vectors,
                  bool with_vectors) {
  Reset_Symmetry_Error();
  auto& c = Current_Lattice_Centring;
  char l = ' ';
  // Leading minus signs and blanks are passed over, so "-C" is read as C. A text of nothing else
  // leaves a blank, which ends in the wrong-symbol error.
  for (char x : letter)
    if (x != '-' && x != ' ') {
      l = x;
      break;
    }
  // Slot 0 is the null vector whatever follows, so Count includes it: an F lattice ends with Count
  // 4.
  c.Count = 1;
  c.Vectors[0] = {0.0f, 0.0f, 0.0f};
  if (const Standard_Centring* s = Find_Standard_Centring(Upper(l))) {
    c.Letter = std::string(1, s->Letter);
    c.Code = s->Code;
    for (int k = 0; k < s->Count; ++k)
      c.Vectors[static_cast<std::size_t>(c.Count++)] = s->Vectors[static_cast<std::size_t>(k)];
    return;
  }
  c.Letter = std::string(1, l);
  if (l == 'Z' || l == 'z') {
    if (!with_vectors) {
      Set_Symmetry_Error("Unconventional Lattice Symbol Z needs centring vectors");
      return;
    }
    const int m = std::max(0, n);
    // One place is reserved for the null vector in slot 0, and the second test keeps the copy
    // below from reading past the end of the given vectors.
    if (m > Max_Centring_Vectors - 1 || m > static_cast<int>(vectors.size())) {
      Set_Symmetry_Error(" Too many centring vectors for lattice Z (at most 191)");
      return;
    }
    c.Letter = "Z";
    c.Code = 8;
    for (int k = 0; k < m; ++k)
      c.Vectors[static_cast<std::size_t>(k + 1)] = vectors[static_cast<std::size_t>(k)];
    c.Count = m + 1;
    return;
  }
  Set_Symmetry_Error(std::string("Wrong Lattice Symbol ") + l);
}

// The code is the letter's position in Lattice_Letters, so indexing that text with the code gives
// the letter back. Position 0 and an absent letter both give 0.
int Lattice_Code_Of(char letter) {
  const std::size_t k = Lattice_Letters.find(letter);
  return k == std::string_view::npos || k == 0 ? 0 : static_cast<int>(k);
}

}  // namespace

int Internal::Reference_Centring(const Real_Vector3& v) {
  // The components are rounded but not taken modulo 1, so they should lie in the cell: (1/2,1/2,0)
  // becomes (12,12,0) and matches C, while (-1/2,1/2,0) becomes (-12,12,0) and matches nothing.
  const Int_Vector3 t = Twelfths_In_24ths(v);
  for (int k = 0; k < 5; ++k)
    for (const Int_Vector3& c : Centring_In_24ths("ABCIR"[k]))
      if (c == t) return k;
  return -1;
}

char Internal::Letter_From_Flags(const std::array<bool, 5>& f) {
  // The sum of two different face centrings is the third modulo the lattice, for example A + B =
  // (1/2,1/2,1) = C, so two flags are enough for F.
  if (int(f[0]) + int(f[1]) + int(f[2]) >= 2) return 'F';
  char l = 'P';
  static constexpr char letters[5] = {'A', 'B', 'C', 'I', 'R'};
  for (std::size_t k = 0; k < 5; ++k)
    if (f[k]) l = letters[k];
  return l;
}

// Flags are only ever raised here, so the caller must pass them cleared. The null vector matches
// no reference and makes the result false, so it must be left out of the list.
bool Internal::Centring_Flags(int n, std::span<const Real_Vector3> v, std::array<bool, 5>& f) {
  bool all = true;
  const int m = std::min<int>(n, static_cast<int>(v.size()));
  for (int k = 0; k < m; ++k) {
    const int r = Reference_Centring(v[static_cast<std::size_t>(k)]);
    // The loop goes on after an unmatched vector, so that the flags are complete even when the
    // result is false.
    if (r < 0)
      all = false;
    else
      f[static_cast<std::size_t>(r)] = true;
  }
  return all;
}

void Lattice_Centring_Vectors(std::string_view Letter) { Set_Centring(Letter, 0, {}, false); }

void Lattice_Centring_Vectors(std::string_view Letter, int N,
                              std::span<const Real_Vector3> Vectors) {
  Set_Centring(Letter, N, Vectors, true);
}

void Lattice_Type_From_Vectors(int N, std::span<const Real_Vector3> V, char& Letter) {
  std::array<bool, 5> f{};
  // The result is ignored on purpose of this variant's rule: unmatched vectors do not count. A
  // single (1/4,1/4,1/4) gives P here but Z in Lattice_Type_Or_Z_From_Vectors.
  if (N > 0) Centring_Flags(N, V, f);
  Letter = N <= 0 ? 'P' : Letter_From_Flags(f);
}

void Lattice_Type_Or_Z_From_Vectors(int N, std::span<const Real_Vector3> V, char& Letter) {
  // No conventional lattice has more than three vectors besides the null one (F has three), so a
  // longer list needs no comparison.
  if (N >= 4) {
    Letter = 'Z';
    return;
  }
  std::array<bool, 5> f{};
  if (N > 0 && !Centring_Flags(N, V, f)) {
    Letter = 'Z';
    return;
  }
  Letter = N <= 0 ? 'P' : Letter_From_Flags(f);
}

void Lattice_Type_From_Operators(int& System, int& Centre_Code, int& Code, int N,
                                 std::span<const Int_Matrix3> Rots,
                                 std::span<const Real_Vector3> Trans, std::string& Symbol,
                                 Real_Vector3& Centre, char& Letter, std::optional<char> Given) {
  // Every output gets its neutral value first, because the error returns below leave the later
  // ones as they stand here; centre code 1 means no inversion.
  System = 0;
  Centre_Code = 1;
  Code = 0;
  Symbol = "  ";
  Centre = {0.0f, 0.0f, 0.0f};
  Letter = ' ';
  const int n =
      std::max(0, std::min({N, static_cast<int>(Rots.size()), static_cast<int>(Trans.size())}));
  // A given P or blank counts as not given, and the letter is then worked out from the pure
  // translations.
  const bool given = Given && *Given != 'P' && *Given != 'p' && *Given != ' ';
  if (given) Letter = *Given;
  // The pure translations: the centring vectors of a complete list.
  std::vector<Real_Vector3> pure;
  std::array<bool, 5> f{};
  bool z = false;
  for (int k = 0; k < n; ++k) {
    const Real_Vector3& t = Trans[static_cast<std::size_t>(k)];
    if (Rots[static_cast<std::size_t>(k)] != Identity3) continue;
    // This passes over the identity operator itself, whose translation is null and no centring
    // vector.
    if (Is_Zero(Twelfths_In_24ths(t))) continue;
    if (static_cast<int>(pure.size()) >= Max_Centring_Vectors - 1) {
      Set_Symmetry_Error(" Too many pure translations among the operators (at most 191)");
      return;
    }
    pure.push_back(t);
    const int r = Reference_Centring(t);
    if (r < 0)
      z = true;
    else
      f[static_cast<std::size_t>(r)] = true;
  }
  if (!given) {
    // One unrecognised translation outweighs all recognised ones: C centring together with
    // (1/4,1/4,1/4) gives Z, with every vector collected.
    Letter = z ? 'Z' : Letter_From_Flags(f);
    Code = Lattice_Code_Of(Letter);
  }
  if (Letter == 'Z' || Letter == 'z')
    Lattice_Centring_Vectors(std::string(1, Letter), static_cast<int>(pure.size()), pure);
  else
    Lattice_Centring_Vectors(std::string(1, Letter));
  // Setting the centring clears the error state first, so an error seen here comes from that call
  // and not from earlier work.
  if (Symmetry_Error) return;
  // The inversion: at the origin when one inversion operator carries a
  // lattice translation (a complete list holds its centred copies too),
  // otherwise centred at half the translation of the last one.
  bool at_origin = false;
  for (int k = 0; k < n; ++k) {
    if (!Is_Minus_Identity(Rots[static_cast<std::size_t>(k)])) continue;
    const Real_Vector3& t = Trans[static_cast<std::size_t>(k)];
    if (Is_Zero(Twelfths_In_24ths(t)) ||
        Is_Lattice_Translation(t, std::string(1, Letter == 'z' ? 'Z' : Letter))) {
      at_origin = true;
    } else if (!at_origin) {
      // The inversion -x + t leaves x = t/2 fixed: a translation (1/2,0,0) on a P lattice puts the
      // centre at (1/4,0,0).
      Centre_Code = 0;
      Centre = Scaled(t, 0.5f);
    }
  }
  // An earlier operator of the list may already have set an off-origin centre, so both values are
  // written again.
  if (at_origin) {
    Centre_Code = 2;
    Centre = {0.0f, 0.0f, 0.0f};
  }
  // A complete list repeats rotations for centring and inversion, which would upset the counts by
  // system, so it is cut to representatives first.
  std::vector<Int_Matrix3> cosets;
  if (!Coset_Rotations(n, Rots, cosets)) {
    Set_Symmetry_Error(" Axes rotation wrong");
    return;
  }
  char family = ' ';
  Crystal_System_From_Rotations(static_cast<int>(cosets.size()), cosets, System, family);
  Symbol = std::string(1, family) + Lattice_Letters[static_cast<std::size_t>(Code)];
}

// ===========================================================================
// Point group and Laue class from operators
// ===========================================================================

void Point_Group_From_Operators(const SpaceGroup_Record& SpG, std::string& Laue, std::string& PG) {
  Laue.clear();
  PG.clear();
  Reset_Symmetry_Error();
  const int count = std::min<int>(SpG.Reduced_Count, static_cast<int>(SpG.Operators.size()));
  // Both texts are already empty here, and they also stay empty when the counts below fit no
  // class.
  if (count <= 0) {
    Set_Symmetry_Error(" No symmetry operators are given");
    return;
  }
  std::vector<Int_Matrix3> all(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k)
    all[static_cast<std::size_t>(k)] = SpG.Operators[static_cast<std::size_t>(k)].Rotation;
  std::vector<Int_Matrix3> rots;
  if (!Coset_Rotations(count, all, rots)) {
    Set_Symmetry_Error(" Rotation Not Determined");
    return;
  }
  // A complete list that holds the inversion is centric whatever its code.
  const bool centric = SpG.Centrosymmetry_Code != 1 ||
                       std::any_of(all.begin(), all.end(),
                                   [](const Int_Matrix3& r) { return Is_Minus_Identity(r); });
  Type_Counts n{};
  // Coset_Rotations has refused type 0, so the index stays within the thirteen places.
  for (const Int_Matrix3& r : rots) ++n[static_cast<std::size_t>(Rotation_Type(r) + 6)];
  const int total = static_cast<int>(rots.size());
  auto N = [&](int t) { return Count_Of(n, t); };
  // Catalogue entry of the first rotation of a type, searched in n1..n2.
  auto first_entry = [&](int type, int n1, int n2) {
    // Only the first rotation of the type is looked up. The result is 0 both when the list has
    // none and when that one lies outside n1..n2.
    for (const Int_Matrix3& r : rots)
      if (Rotation_Type(r) == type) return Catalogue_Search(r, n1, n2);
    return 0;
  };
  auto in = [](int e, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), e) != set.end();
  };
  auto set = [&](std::string_view acentric, std::string_view centric_pg, std::string_view laue) {
    // For a centric group the acentric name is ignored, so the branches need not care which of R
    // and -R was kept.
    PG = std::string(centric ? centric_pg : acentric);
    Laue = std::string(laue);
  };
  const bool hexagonal = Has_Hexagonal_Rotations(total, rots) || SpG.Hexagonal_Axes;
  if (N(3) + N(-3) == 8) {
    // The total counts rotations modulo the inversion: m-3 has 24 operations but 12
    // representatives, as many as 23, and only the centric flag separates them.
    if (total == 12) set("23", "m-3", "m-3");
    if (total == 24) set(N(4) == 6 ? "432" : N(-4) == 6 ? "-43m" : "", "m-3m", "m-3m");
  } else if (N(6) + N(-6) == 2) {
    if (total == 6) set(N(6) == 2 ? "6" : N(-6) == 2 ? "-6" : "", "6/m", "6/m");
    if (total == 12) {
      std::string a;
      // -6 2 m: the two-fold axes along a, b and a+b; -6 m 2: along a-b, a+2b, 2a+b.
      if (N(-6) == 2) a = in(first_entry(2, 25, 36), {31, 32, 33}) ? "-62m" : "-6m2";
      // 622 has six two-folds in the plane and one along the six-fold axis, 7 in all; 6mm has that
      // axial one and six mirrors.
      if (N(6) == 2) a = N(2) == 7 ? "622" : N(-2) == 6 ? "6mm" : "";
      set(a, "6/mmm", "6/mmm");
    }
  } else if (N(3) + N(-3) == 2) {
    // The class names of the operators are those of the axes-free classes:
    // "-3 R", "-3m R" and "-3m1" name tabulated settings only.
    if (total == 3) set("3", "-3", "-3");
    if (total == 6 && !hexagonal) set(N(2) == 3 ? "32" : N(-2) == 3 ? "3m" : "", "-3m", "-3m");
    if (total == 6 && hexagonal) {
      // The two-fold axes (or the normals of the mirrors) along a-b, a+2b,
      // 2a+b give the settings 3 1 2, 3 1 m, -3 1 m; along a, b, a+b 3 2 1,
      // 3 m 1, -3 m 1.
      const int two = first_entry(2, 25, 36);
      // Mirrors are looked up as minus the two-fold along their normal, hence the negative
      // entries. They decide only when no two-fold was found.
      const int mirror = first_entry(-2, 25, 36);
      const bool tertiary = two != 0 ? in(two, {34, 35, 36}) : in(mirror, {-34, -35, -36});
      if (!centric && N(2) == 3)
        set(tertiary ? "312" : "32", "", tertiary ? "-31m" : "-3m");
      else if (!centric && N(-2) == 3)
        set(tertiary ? "31m" : "3m", "", tertiary ? "-31m" : "-3m");
      else if (centric)
        set("", tertiary ? "-31m" : "-3m", tertiary ? "-31m" : "-3m");
    }
  } else if (N(4) + N(-4) == 2) {
    if (total == 4) set(N(4) == 2 ? "4" : N(-4) == 2 ? "-4" : "", "4/m", "4/m");
    if (total == 8) {
      std::string a;
      // -4 m 2: mirrors perpendicular to a and b; -4 2 m: diagonal mirrors.
      if (N(-4) == 2) a = in(first_entry(-2, 1, 24), {-4, -3}) ? "-4m2" : "-42m";
      // As with 622, the two-fold contained in the main axis is counted: 422 has 4 + 1 = 5, and
      // 4mm has four mirrors.
      if (N(4) == 2) a = N(2) == 5 ? "422" : N(-2) == 4 ? "4mm" : "";
      set(a, "4/mmm", "4/mmm");
    }
  } else if (N(2) + N(-2) == 3) {
    std::string a;
    if (N(2) == 3) a = "222";
    if (N(-2) == 2) {
      // The single two-fold fixes the order of the symbol: entry 4 puts the 2 first, entry 3
      // second, and any other result gives mm2.
      const int e = first_entry(2, 1, 24);
      a = e == 4 ? "2mm" : e == 3 ? "m2m" : "mm2";
    }
    set(a, "mmm", "mmm");
  } else if (N(2) + N(-2) == 1) {
    set(N(2) == 1 ? "2" : "m", "2/m", "2/m");
  } else if (total == 1) {
    set("1", "-1", "-1");
  }
}

}  // namespace ORBX_Space_Groups
