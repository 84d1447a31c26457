// The group, star and co-sets of a propagation vector, its equivalence
// tests and its listing.
#include "valence_harmonics/orbx_propagation_vectors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "reflections_patterns/orbx_hkl.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Propagation_Vectors {

namespace {

using ORBX_Space_Groups::SpaceGroup_Record;

constexpr std::size_t Operator_Text_Width = 50;

// `op` must lie between 1 and the number of operators, as it is not checked here; callers bound it
// first.
Vector3 Image(const Vector3& k, const SpaceGroup_Record& g, int op) {
  return ORBX_Hkl::Hkl_Times_Rotation_Real(k,
                                           g.Operators[static_cast<std::size_t>(op - 1)].Rotation);
}

// Whole numbers as doubles (nearest, halves away from zero), so that the
// parity rules hold for any component a float can carry.
bool Divisible(double v, double by) { return std::fmod(v, by) == 0.0; }
// The remainder takes the sign of the dividend, so -3 gives -1 and -4 gives -0.0. Comparing with
// zero handles both signs, where a comparison with 1 would miss odd negative sums.
bool Even(double v) { return Divisible(v, 2.0); }

// Gives an empty text for an operator without a symbol. Number 0 does too, since its index wraps
// to the largest unsigned value and fails the bound.
std::string Symbol(const SpaceGroup_Record& g, int op) {
  const std::size_t i = static_cast<std::size_t>(op - 1);
  return i < g.Operator_Texts.size() ? std::string(ORBX_Kit::Trim_Right(g.Operator_Texts[i]))
                                     : std::string();
}

}  // namespace

bool Kvector_Equivalent(const Vector3& k1, const Vector3& k2, std::string_view lattice) {
  const Vector3 d = {k1[0] - k2[0], k1[1] - k2[1], k1[2] - k2[2]};
  if (!ORBX_Numerics::Vector_Near_Integer(d)) return false;
  // The components are only near whole numbers at this point; without rounding, a difference of
  // 1.9999 would fail the exact parity tests below.
  const double m1 = std::round(d[0]), m2 = std::round(d[1]), m3 = std::round(d[2]);
  const std::size_t first = lattice.find_first_not_of(' ');
  // A blank lattice text makes even identical vectors compare as not equivalent.
  if (first == std::string_view::npos) return false;
  // The cast keeps a negative `char` from reaching `toupper`, for which that is undefined.
  switch (std::toupper(static_cast<unsigned char>(lattice[first]))) {
    case 'P':
      return true;
    case 'A':
      return Even(m2 + m3);
    case 'B':
      return Even(m1 + m3);
    case 'C':
      return Even(m1 + m2);
    case 'I':
      return Even(m1 + m2 + m3);
    case 'R':
      // The difference (1,0,1) gives -1+0+1 = 0 and passes; (1,0,0) gives -1 and fails.
      return Divisible(-m1 + m2 + m3, 3.0);
    case 'F':
      // Holds when the three indices are all even or all odd: (1,1,1) passes, (1,0,0) does not.
      return Even(m1 + m2) && Even(m1 + m3) && Even(m2 + m3);
    default:
      return false;
  }
}

bool Kvector_Opposite_Equivalent(const Vector3& k, std::string_view lattice) {
  // For k = (0.5,0,0) the difference is (1,0,0), which passes for P but fails for I, whose index
  // sum must be even.
  return Kvector_Equivalent(k, {-k[0], -k[1], -k[2]}, lattice);
}

void Calc_Kvector_Group(const Vector3& K, const SpaceGroup_Record& group, Kvector_Group& result) {
  // Clearing also zeroes `Coset_Ops`, whose zeros end each operator list. Because it comes first,
  // `K` and `group` must not refer to parts of `result`.
  result = Kvector_Group{};
  result.Parent_Group = group;
  const std::string& lattice = group.Lattice_Letter;
  // Operator 1 is taken to be the identity and entered without a test, which is why the loop below
  // starts at 2.
  result.Num_Gk_Ops = 1;
  result.Gk_Ops[0] = 1;
  result.Num_Arms = 1;
  result.Star_K[0] = K;
  result.Coset_Ops[0][0] = 1;
  result.K_Equiv_Minus_K = true;
  const int available = static_cast<int>(group.Operators.size());
  int n = std::min(group.Reduced_Count, available);
  if (group.Centrosymmetry_Code == 1) {
    result.K_Equiv_Minus_K = Kvector_Opposite_Equivalent(K, lattice);
  } else if (n + 1 <= available) {
    // Operator n + 1 is the first inversion partner, so its image of K stands for -K. With 8
    // reduced operators it is number 9, and the loop then runs to 16. If the list has no such
    // entry, the flag stays true and n is not doubled.
    result.K_Equiv_Minus_K = Kvector_Equivalent(Image(K, group, n + 1), K, lattice);
    n *= 2;
  }
  // At most twice the largest reduced set: the capacities of the record.
  n = std::min({n, available, 2 * ORBX_Space_Groups::Max_Reduced_Operators});
  // Holds the number of operators already entered for each arm, which is also the next free
  // position in its row of `Coset_Ops`.
  std::array<int, Max_Arms> column_count{};
  column_count[0] = 1;
  for (int i = 2; i <= n; ++i) {
    const Vector3 h = Image(K, group, i);
    // With the identity and the inversion in a P lattice, K = (0.5,0,0) has the image (-0.5,0,0),
    // a whole step away, so both operators join G_k. For K = (0.25,0,0) the step is 0.5 and the
    // image starts a second arm.
    if (Kvector_Equivalent(h, K, lattice)) {
      result.Gk_Ops[static_cast<std::size_t>(result.Num_Gk_Ops++)] = i;
      result.Coset_Ops[0][static_cast<std::size_t>(column_count[0]++)] = i;
      continue;
    }
    bool placed = false;
    // Starts at 1 because arm 0, K itself, has just been ruled out.
    for (int j = 1; j < result.Num_Arms && !placed; ++j) {
      if (!Kvector_Equivalent(h, result.Star_K[static_cast<std::size_t>(j)], lattice)) continue;
      result.Coset_Ops[static_cast<std::size_t>(j)][static_cast<std::size_t>(column_count[j]++)] =
          i;
      placed = true;
    }
    if (placed) continue;
    const int arm = result.Num_Arms++;
    // The first operator to reach an arm fixes its representative; later images may differ from it
    // by a reciprocal-lattice vector.
    result.Star_K[static_cast<std::size_t>(arm)] = h;
    result.Coset_Ops[static_cast<std::size_t>(arm)][0] = i;
    column_count[static_cast<std::size_t>(arm)] = 1;
  }
}

bool Kvector_Equivalent_In_Group(const Vector3& k, const Vector3& h, const Kvector_Group& group,
                                 std::optional<bool> extended) {
  const auto& g = group.Parent_Group;
  // An absent `extended` counts as false, so opposites are compared only on request.
  const bool with_opposite =
      extended.value_or(false) && g.Centrosymmetry_Code != 2 && group.K_Equiv_Minus_K;
  for (int i = 0; i < group.Num_Gk_Ops; ++i) {
    const int op = group.Gk_Ops[static_cast<std::size_t>(i)];
    // The record's members are public and may be filled by hand, so a number outside the operator
    // list is skipped rather than used as an index.
    if (op < 1 || op > static_cast<int>(g.Operators.size())) continue;
    const Vector3 kr = Image(k, g, op);
    if (ORBX_Hkl::Equal_Vectors_Tol(h, kr)) return true;
    if (with_opposite && ORBX_Hkl::Equal_Vectors_Tol(h, {-kr[0], -kr[1], -kr[2]})) return true;
  }
  // A record that was never built has no G_k operators and therefore ends here as well.
  return false;
}

void Write_Kvector_Group(const Kvector_Group& group, std::optional<int> unit) {
  const int u = unit.value_or(File_Units::Stdout_Unit);
  const auto& g = group.Parent_Group;
  const Vector3& K = group.Star_K[0];
  auto line = [u](std::string_view text) { File_Units::Write_Line(u, text); };
  line("");
  line("      PROPAGATION VECTOR GROUP INFORMATION");
  line("      ====================================");
  line("");
  File_Units::Write(u, "(a,3f8.4,a)", " => The input propagation vector is: K=(", K, " )");
  line(group.K_Equiv_Minus_K ? " => K .. IS .. equivalent to -K "
                             : " => K .. IS NOT .. equivalent to -K ");
  line(" => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
  line("    The list of equivalent k-vectors are also given on the right of operators.     ");
  File_Units::Write(u, "(a,i3,a)", " => The star of K is formed by the following ", group.Num_Arms,
                    " vectors:");
  line("");
  std::size_t w = 0;
  for (int i = 1; i <= std::min(g.Multiplicity, static_cast<int>(g.Operator_Texts.size())); ++i)
    w = std::max(w, Symbol(g, i).size());
  // The column is as wide as the longest symbol, up to the width the symbols are padded to below.
  // A longest symbol of 9 characters gives "(a,i3,a,a9,a,3f8.4,a)"; the lower bound of 1 keeps the
  // format valid when all symbols are blank.
  w = std::min(w, Operator_Text_Width);
  const std::string coset_format =
      "(a,i3,a,a" + std::to_string(std::max<std::size_t>(w, 1)) + ",a,3f8.4,a)";
  const Vector3 minus_k = {-K[0], -K[1], -K[2]};
  for (int i = 1; i <= group.Num_Arms; ++i) {
    const auto& arm = group.Star_K[static_cast<std::size_t>(i - 1)];
    const auto& column = group.Coset_Ops[static_cast<std::size_t>(i - 1)];
    // Both prefixes have 11 characters, so marking the arm equivalent to -K does not shift the
    // columns.
    const std::string prefix =
        Kvector_Equivalent(minus_k, arm, g.Lattice_Letter) ? "  Eqv. -K: " : "           ";
    // Either form is four characters wide, "k_9 " or "k_10", which keeps the vectors aligned.
    const std::string label =
        i < 10 ? Format_IO::Write("(a,i1,a)", "k_", i, " ") : Format_IO::Write("(a,i2)", "k_", i);
    line("");
    File_Units::Write(u, "(a,3f8.4,a,i3,a,a)", prefix + label + " = (", arm, " )    Op: (",
                      column[0], ") ", Symbol(g, column[0]));
    // A zero ends the list; the size test stops a row that is completely filled.
    for (std::size_t j = 1; j < column.size() && column[j] != 0; ++j) {
      const std::string symbol =
          ORBX_Kit::Padded_To_Width(Symbol(g, column[j]), Operator_Text_Width);
      // The image is computed again because the record keeps only the first one of each arm, and
      // this one may differ by a lattice vector.
      File_Units::Write(u, coset_format, "                                                 Op: (",
                        column[j], ") ", symbol, "  -> ( ",
                        ORBX_Hkl::Hkl_Times_Rotation_Real(
                            K, g.Operators[static_cast<std::size_t>(column[j] - 1)].Rotation),
                        " )");
    }
  }
  line("");
  line(" => G_k has the following symmetry operators: ");
  line("");
  for (int m = 1; m <= group.Num_Gk_Ops; ++m) {
    const int op = group.Gk_Ops[static_cast<std::size_t>(m - 1)];
    File_Units::Write(u, "(2(a,i3),a,a)", "    ", m, " SYMM(", op, ") = ", Symbol(g, op));
  }
  // With inversion partners among the operators, the star already holds a vector equivalent to -K,
  // so the note is confined to code 1.
  if (!group.K_Equiv_Minus_K && g.Centrosymmetry_Code == 1) {
    line("");
    line(" => The original space group is non-centrosymmetric and K is not equivalent to -K");
    line("    If the vector k=-K does not appear within the arm of the K-vector, the propagation");
    line("    vector k=-K should be included in applications where final vector components have ");
    line("    to be real values.   ");
    line("");
  }
}

}  // namespace ORBX_Propagation_Vectors
