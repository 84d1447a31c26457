// Tests of the propagation-vector group: the equivalence rules of each
// centring, and the little group, star and co-sets of many vectors in many
// groups against a computation of their own from the operators, in which a
// difference is a reciprocal-lattice vector when it is integral and has an
// integral product with every centring translation of the group.
#include "valence_harmonics/orbx_propagation_vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reflections_patterns/tests/support/reference_data.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

using namespace ORBX_Propagation_Vectors;
using ORBX_Space_Groups::SpaceGroup_Record;

namespace {

// The check is an EXPECT because a fatal assertion cannot be used in a function that returns a
// value; after a failure the test therefore goes on with the record as it is.
SpaceGroup_Record Group(const std::string& symbol) {
  SpaceGroup_Record g;
  ORBX_Space_Groups::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(ORBX_Space_Groups::Symmetry_Error)
      << symbol << ": " << ORBX_Space_Groups::Symmetry_Error_Message;
  return g;
}

// k R, in double precision.
std::array<double, 3> Times(const std::array<double, 3>& k,
                            const ORBX_Space_Groups::Int_Matrix3& r) {
  // The components are accumulated, so they must start at zero. The vector is a row multiplied
  // from the left, h_j = sum over i of k_i R_ij, as for reciprocal-space indices.
  std::array<double, 3> h{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) h[j] += k[i] * r[i][j];
  return h;
}

// The margin absorbs the single-precision rounding of the input vectors: 1/3 as a float is off by
// about 1e-8, so sums of a few such components still count as integers.
bool Near_Integer(double x) { return std::abs(x - std::round(x)) < 1e-6; }

// d belongs to the reciprocal lattice of the group's centring.
bool Reciprocal_Lattice_Vector(const std::array<double, 3>& d, const SpaceGroup_Record& g) {
  // Both conditions are needed. With the C centring (1/2, 1/2, 0), d = (1, 0, 0) is integral but
  // gives the product 1/2 and is rejected, while (1, 1, 0) gives 1 and is accepted.
  for (double c : d)
    if (!Near_Integer(c)) return false;
  for (const auto& t : g.Centring_Vectors)
    if (!Near_Integer(d[0] * t[0] + d[1] * t[1] + d[2] * t[2])) return false;
  return true;
}

// The order of a and b does not matter, since changing the sign of the difference leaves every
// integrality test as it was.
bool Same(const std::array<double, 3>& a, const std::array<double, 3>& b,
          const SpaceGroup_Record& g) {
  return Reciprocal_Lattice_Vector({a[0] - b[0], a[1] - b[1], a[2] - b[2]}, g);
}

// Widening a float to double is exact, so the comparison starts from the very values handed to the
// library.
std::array<double, 3> Wide(const Vector3& v) { return {v[0], v[1], v[2]}; }

}  // namespace

// ---------------------------------------------------------------------------
// Equivalence tests
// ---------------------------------------------------------------------------

TEST(KvectorEquivalence, OppositeVectorsByCentring) {
  struct Case {
    Vector3 k;
    std::string lattice;
    bool equivalent;
  };
  const std::vector<Case> cases = {
      {{0.5f, 0, 0}, "P", true},
      {{0.5f, 0, 0}, "A", true},
      {{0.5f, 0, 0}, "B", false},
      {{0.5f, 0, 0}, "C", false},
      {{0.5f, 0, 0}, "I", false},
      {{0.5f, 0, 0}, "R", false},
      {{0.5f, 0, 0}, "F", false},
      {{0.5f, 0.5f, 0.5f}, "P", true},
      {{0.5f, 0.5f, 0.5f}, "A", true},
      {{0.5f, 0.5f, 0.5f}, "B", true},
      {{0.5f, 0.5f, 0.5f}, "C", true},
      {{0.5f, 0.5f, 0.5f}, "F", true},
      {{0.5f, 0.5f, 0.5f}, "I", false},
      {{0.5f, 0.5f, 0.5f}, "R", false},
      {{0.5f, 0.5f, 0}, "R", true},
      {{1 / 3.0f, 1 / 3.0f, 0}, "P", false},
      {{1 / 3.0f, 1 / 3.0f, 0}, "R", false},
      {{0, 0, 0.5f}, " r", false},
      {{0, 0, 0.5f}, "P", true},
      {{0, 0, 0}, "Z", false},
      {{0, 0, 0}, "p", true},
      {{0.500003f, 0, 0}, "P", true},
      {{0.500003f, 0, 0}, "B", false},
      {{0.5f, 0, 0}, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Kvector_Opposite_Equivalent(c.k, c.lattice), c.equivalent)
        << "(" << c.k[0] << "," << c.k[1] << "," << c.k[2] << ") '" << c.lattice << "'";
}

TEST(KvectorEquivalence, DifferencesByCentring) {
  struct Case {
    Vector3 k1, k2;
    std::string lattice;
    bool equivalent;
  };
  // The difference k1 - k2 decides. With "b", 0.3 - 1.3 = -1 along the first axis alone has an odd
  // h + l and fails; with -1 along the third axis as well the sum is -2 and passes. With "R", (2,
  // 1, 1) passes because -2 + 1 + 1 = 0.
  const std::vector<Case> cases = {
      {{1, 0, 0}, {0, 0, 0}, "I", false},
      {{1, 1, 0}, {0, 0, 0}, "I", true},
      // F: all even or all odd, so (1, 1, 0) is no lattice vector.
      {{1, 1, 0}, {0, 0, 0}, "F", false},
      {{1, 0, 0}, {0, 0, 0}, "F", false},
      {{1, 1, 1}, {0, 0, 0}, "F", true},
      {{2, 0, 0}, {0, 0, 0}, "F", true},
      {{2, 1, 1}, {0, 0, 0}, "R", true},
      {{1, 0, 0}, {0, 0, 0}, "R", false},
      {{1, 1, 0}, {0, 0, 0}, "C", true},
      {{0, 0, 1}, {0, 0, 0}, "C", true},
      {{1, 0, 0}, {0, 0, 0}, "c", false},
      {{0.25f, 0, 1}, {0.25f, 1, 0}, "a", true},
      {{0.3f, 0, 0}, {1.3f, 0, 0}, "b", false},
      {{0.3f, 0, 0}, {1.3f, 0, 1}, "b", true},
      {{0, 1.3f, 0}, {0, 0.3f, 0}, "P", true},
      {{0.1f, 0, 0}, {0.2f, 0, 0}, "P", false},
      // A difference of exactly the tolerance from an integer is integral.
      {{1e-5f, 0, 0}, {0, 0, 0}, "P", true},
      {{2e-5f, 0, 0}, {0, 0, 0}, "P", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Kvector_Equivalent(c.k1, c.k2, c.lattice), c.equivalent) << c.lattice;
    // Equivalence must be symmetric, so each case is also tested with its vectors exchanged.
    EXPECT_EQ(Kvector_Equivalent(c.k2, c.k1, c.lattice), c.equivalent) << c.lattice;
  }
}

// ---------------------------------------------------------------------------
// Group, star and co-sets
// ---------------------------------------------------------------------------

TEST(KvectorGroup, AgreesWithAComputationFromTheOperators) {
  // The symbols cover the P, A, C, I, F and R centrings, with and without a centre of symmetry.
  // Integral vectors among the k values are not trivial: in R -3 m, k = (1, 0, 0) differs from -k
  // by (2, 0, 0), whose product with the translation (2/3, 1/3, 1/3) is 4/3, so the two are not
  // equivalent.
  const std::vector<std::string> groups = {
      "P 1",        "P -1",    "P 2/m",    "C 2/c",     "P m m m",  "F d d d", "I 4/m m m",
      "P 42/n b c", "R -3 m",  "R 3",      "P 6/m m m", "P 63 2 2", "P 21 3",  "F m -3 m",
      "I a -3 d",   "P 4 3 2", "F -4 3 m", "A b a 2",   "I 41/a",   "P -6 2 m"};
  const std::vector<Vector3> vectors = {{0, 0, 0},
                                        {0.5f, 0, 0},
                                        {0, 0.5f, 0},
                                        {0, 0, 0.5f},
                                        {0.5f, 0.5f, 0},
                                        {0.5f, 0.5f, 0.5f},
                                        {1 / 3.0f, 1 / 3.0f, 0},
                                        {0.1f, 0.2f, 0.3f},
                                        {1, 0, 0},
                                        {0.25f, 0.25f, 0.25f},
                                        {0.5f, 0, 0.5f},
                                        {0, 0, 0.37f},
                                        {1, 1, 1},
                                        {2 / 3.0f, -1 / 3.0f, 0.5f}};
  for (const auto& symbol : groups) {
    const SpaceGroup_Record g = Group(symbol);
    // Only operators with different rotations are examined: the reduced set, doubled by the
    // inversion unless the code is 1. Centring translations would merely repeat the same
    // rotations.
    const int examined = g.Centrosymmetry_Code == 1 ? g.Reduced_Count : 2 * g.Reduced_Count;
    for (const auto& kf : vectors) {
      Kvector_Group r;
      Calc_Kvector_Group(kf, g, r);
      const std::string what = symbol + " k=(" + std::to_string(kf[0]) + "," +
                               std::to_string(kf[1]) + "," + std::to_string(kf[2]) + ")";
      const auto k = Wide(kf);
      // G_k: the examined operators whose rotation keeps k, in order.
      std::vector<int> gk;
      // Operator numbers count from 1, as in Gk_Ops and Coset_Ops, while the Operators array
      // counts from 0.
      for (int i = 1; i <= examined; ++i)
        if (Same(Times(k, g.Operators[i - 1].Rotation), k, g)) gk.push_back(i);
      // Fatal, because the loop that follows takes its length from the expected list and would
      // compare entries beyond the library's count.
      ASSERT_EQ(r.Num_Gk_Ops, static_cast<int>(gk.size())) << what;
      for (std::size_t i = 0; i < gk.size(); ++i) EXPECT_EQ(r.Gk_Ops[i], gk[i]) << what;
      // The co-sets divide the examined operators into equal parts: in P -1 a general k has 2 arms
      // with 1 operator in G_k, and k = 0 has 1 arm with 2 operators.
      EXPECT_EQ(r.Num_Arms * r.Num_Gk_Ops, examined) << what;
      // The arms: distinct images, each in its co-set with every operator
      // that makes it, the first operator producing it stored.
      std::vector<int> arm_of(examined + 1, -1);
      // Indexed by operator number, so element 0 is unused; -1 marks an operator not yet met in
      // any co-set.
      for (int a = 0; a < r.Num_Arms; ++a) {
        for (int b = 0; b < a; ++b)
          EXPECT_FALSE(Same(Wide(r.Star_K[a]), Wide(r.Star_K[b]), g)) << what << " arms " << a << b;
        const auto& column = r.Coset_Ops[a];
        EXPECT_NE(column[0], 0) << what;
        // The stored arm must be the image made by the first operator itself. It is therefore
        // compared component by component, as Same would also accept an image shifted by a
        // reciprocal-lattice vector.
        const auto first = Times(k, g.Operators[column[0] - 1].Rotation);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(r.Star_K[a][c], first[c], 1e-6) << what;
        int count = 0;
        // A zero ends a column, but a full column has none, hence the second bound.
        for (int j = 0; j < Max_Coset_Operators && column[j] != 0; ++j, ++count) {
          EXPECT_TRUE(Same(Times(k, g.Operators[column[j] - 1].Rotation), Wide(r.Star_K[a]), g))
              << what;
          if (j > 0) {
            EXPECT_GT(column[j], column[j - 1]) << what << ": in the order found";
          }
          arm_of[column[j]] = a;
        }
        EXPECT_EQ(count, r.Num_Gk_Ops) << what << ": every co-set as large as G_k";
      }
      // Every examined operator must have been met. As the co-set sizes add up to Num_Arms *
      // Num_Gk_Ops = examined, this also shows that no operator appears twice.
      for (int i = 1; i <= examined; ++i) EXPECT_GE(arm_of[i], 0) << what << " operator " << i;
      // Operator 1 is the identity, so the first arm is k itself.
      EXPECT_EQ(arm_of[1], 0);
      EXPECT_EQ(r.Coset_Ops[0][0], 1);
      EXPECT_EQ(r.K_Equiv_Minus_K, Same({-k[0], -k[1], -k[2]}, k, g)) << what;
      EXPECT_EQ(r.Parent_Group.HM_Symbol, g.HM_Symbol);
    }
  }
}

// With an unknown letter no two vectors are equivalent, not even k = 0 and itself. The identity
// must then enter G_k without that comparison, and each examined operator opens an arm of its own
// although all the images are zero.
TEST(KvectorGroup, IdentityAloneUnderAnUnknownCentring) {
  SpaceGroup_Record g = Group("P m m m");
  // Only the letter is replaced; the operators and their count remain those of P m m m.
  g.Lattice_Letter = "Z";
  Kvector_Group r;
  Calc_Kvector_Group({0, 0, 0}, g, r);
  EXPECT_EQ(r.Num_Gk_Ops, 1);
  EXPECT_EQ(r.Num_Arms, 2 * g.Reduced_Count);
  EXPECT_FALSE(r.K_Equiv_Minus_K);
}

TEST(KvectorGroup, EquivalenceInTheLittleGroup) {
  const SpaceGroup_Record g = Group("P 4/m");
  Kvector_Group r;
  // The fourfold rotations keep this k up to integers in the first two components, while the
  // inversion and the mirror turn 1/4 into -1/4, a difference of 1/2. G_k is thus the rotations
  // alone.
  const Vector3 k = {0.5f, 0.5f, 0.25f};
  Calc_Kvector_Group(k, g, r);
  EXPECT_TRUE(Kvector_Equivalent_In_Group(k, k, r));
  // The images by G_k themselves, not vectors a reciprocal-lattice vector
  // away from them.
  EXPECT_TRUE(Kvector_Equivalent_In_Group(k, {-0.5f, 0.5f, 0.25f}, r));
  // This vector differs from k by (1, 0, 0), a reciprocal-lattice vector, yet no operator of G_k
  // produces it.
  EXPECT_FALSE(Kvector_Equivalent_In_Group(k, {1.5f, 0.5f, 0.25f}, r));
  // The mirror of P 4/m would give this vector, but it belongs to another arm of the star.
  EXPECT_FALSE(Kvector_Equivalent_In_Group(k, {0.5f, 0.5f, -0.25f}, r));
  // -k counts only in the extended test of a group that is not centric at
  // the origin and whose k is equivalent to -k.
  const SpaceGroup_Record p4 = Group("P 4");
  Kvector_Group q;
  // 2k = (1, 0, 1) is integral, so k is equivalent to -k. The twofold rotation gives (-1/2, 0,
  // 1/2) and the fourfold ones leave G_k, so that -k = (-1/2, 0, -1/2) is no image and can be
  // accepted through the extended test alone.
  const Vector3 half = {0.5f, 0, 0.5f};
  Calc_Kvector_Group(half, p4, q);
  ASSERT_TRUE(q.K_Equiv_Minus_K);
  EXPECT_FALSE(Kvector_Equivalent_In_Group(half, {-0.5f, 0, -0.5f}, q));
  EXPECT_TRUE(Kvector_Equivalent_In_Group(half, {-0.5f, 0, -0.5f}, q, true));
  // The extended test changes nothing here: P 4/m has a centre, and 2k = (1, 1, 1/2) is not
  // integral.
  EXPECT_FALSE(Kvector_Equivalent_In_Group(k, {-0.5f, -0.5f, -0.25f}, r, true));
  // A group that was never calculated has no operators, so not even k matches itself.
  Kvector_Group empty;
  EXPECT_FALSE(Kvector_Equivalent_In_Group(k, k, empty));
}

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------

TEST(KvectorListing, CentricGroupWithAGeneralVector) {
  Kvector_Group r;
  Calc_Kvector_Group({0.1f, 0.2f, 0.3f}, Group("P -1"), r);
  EXPECT_EQ(r.Num_Gk_Ops, 1);
  EXPECT_EQ(r.Num_Arms, 2);
  const auto lines = Test_Support::Written_Lines([&](int u) { Write_Kvector_Group(r, u); });
  // Operator 2 turns k into -k, which puts the "Eqv. -K:" prefix on the second arm. In the last
  // line the first number counts within G_k and the one in brackets is the operator's number in
  // the space group.
  const std::vector<std::string> expected = {
      "",
      "      PROPAGATION VECTOR GROUP INFORMATION",
      "      ====================================",
      "",
      " => The input propagation vector is: K=(  0.1000  0.2000  0.3000 )",
      " => K .. IS NOT .. equivalent to -K ",
      " => The operators following the k-vectors constitute the co-set decomposition G[Gk]",
      "    The list of equivalent k-vectors are also given on the right of operators.     ",
      " => The star of K is formed by the following   2 vectors:",
      "",
      "",
      "           k_1  = (  0.1000  0.2000  0.3000 )    Op: (  1) x,y,z",
      "",
      "  Eqv. -K: k_2  = ( -0.1000 -0.2000 -0.3000 )    Op: (  2) -x,-y,-z",
      "",
      " => G_k has the following symmetry operators: ",
      "",
      "      1 SYMM(  1) = x,y,z"};
  EXPECT_EQ(lines, expected);
}

TEST(KvectorListing, AdviceLinesOfAnAcentricGroup) {
  Kvector_Group r;
  Calc_Kvector_Group({0.1f, 0, 0}, Group("P 1"), r);
  auto lines = Test_Support::Written_Lines([&](int u) { Write_Kvector_Group(r, u); });
  // Fatal, because lines[5] and the range of the last six lines need at least six lines.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[5], " => K .. IS NOT .. equivalent to -K ");
  const std::vector<std::string> advice(lines.end() - 6, lines.end());
  EXPECT_EQ(
      advice,
      (std::vector<std::string>{
          "", " => The original space group is non-centrosymmetric and K is not equivalent to -K",
          "    If the vector k=-K does not appear within the arm of the K-vector, the "
          "propagation",
          "    vector k=-K should be included in applications where final vector components "
          "have ",
          "    to be real values.   ", ""}));
  // The same r is calculated again, so nothing of the previous vector may survive. Now 2k = (1, 0,
  // 0) is integral, the advice is left out, and the listing ends with the operators of G_k.
  Calc_Kvector_Group({0.5f, 0, 0}, Group("P 1"), r);
  lines = Test_Support::Written_Lines([&](int u) { Write_Kvector_Group(r, u); });
  EXPECT_EQ(lines[5], " => K .. IS .. equivalent to -K ");
  EXPECT_EQ(lines.back(), "      1 SYMM(  1) = x,y,z");
}

TEST(KvectorListing, CosetLinesAndTwoDigitArmLabels) {
  // k = 0 in P 2/m: one arm (-K = K, so it carries the prefix), every other
  // operator listed under it with its image of K (all zero), the symbols in
  // the width of the longest.
  Kvector_Group r;
  Calc_Kvector_Group({0, 0, 0}, Group("P 2/m"), r);
  auto lines = Test_Support::Written_Lines([&](int u) { Write_Kvector_Group(r, u); });
  EXPECT_EQ(lines[11], "  Eqv. -K: k_1  = (  0.0000  0.0000  0.0000 )    Op: (  1) x,y,z");
  EXPECT_EQ(lines[12],
            "                                                 Op: (  2) -x,y,-z   -> (   0.0000  "
            "0.0000  0.0000 )");
  EXPECT_EQ(lines[13],
            "                                                 Op: (  3) -x,-y,-z  -> (   0.0000  "
            "0.0000  0.0000 )");
  // 48 arms in m-3m: labels k_1 to k_9 with a blank, then two digits.
  Calc_Kvector_Group({0.1f, 0.2f, 0.3f}, Group("P m -3 m"), r);
  // Only the identity keeps this general vector, so each of the 48 operators makes an arm.
  ASSERT_EQ(r.Num_Arms, 48);
  lines = Test_Support::Written_Lines([&](int u) { Write_Kvector_Group(r, u); });
  int labels = 0;
  for (const auto& l : lines) {
    // Arm lines are recognised by " = (" at column 15, counted from 0, after eleven columns of
    // prefix and a four-column label; 15 + 4 gives the least length of 19. Titles and operator
    // lines are passed over.
    if (l.size() < 19 || l.find(" = (") != 15) continue;
    const std::string label = l.substr(11, 4);
    // `labels` still counts the arms before this one, so 0 to 8 stand for k_1 to k_9, which are
    // padded with a blank, and 9 is k_10.
    EXPECT_EQ(label, labels < 9 ? "k_" + std::to_string(labels + 1) + " "
                                : "k_" + std::to_string(labels + 1));
    ++labels;
  }
  EXPECT_EQ(labels, 48);
}

TEST(KvectorListing, StandardOutputByDefault) {
  Kvector_Group r;
  Calc_Kvector_Group({0.5f, 0, 0}, Group("P 1"), r);
  testing::internal::CaptureStdout();
  Write_Kvector_Group(r);
  // The unit is flushed while the capture is still running, so that text held in its buffer is not
  // missing from the captured output.
  File_Units::Flush(File_Units::Stdout_Unit);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("      PROPAGATION VECTOR GROUP INFORMATION\n"), std::string::npos);
}
