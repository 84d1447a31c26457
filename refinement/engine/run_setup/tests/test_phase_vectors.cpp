// Propagation vectors of a phase and its soft constraints.
#include <gtest/gtest.h>

#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_fixture.h"

namespace {

using namespace Data_Model;

// Checks how the propagation vectors of a phase are judged and how its distance, angle and moment
// constraints are listed. Vectors() loads the lattice letter, the augmentation flag and the vector
// list into phase 1, after which one call handles both vectors and constraints. Results appear in
// the phase record, in the global K_Vector_Used flags and in two outputs: the full listing from
// Lines() and the summary from Lines(8).
class Phase_Vectors_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  static void Vectors(std::string_view lattice, std::string_view pm,
                      std::vector<std::array<float, 3>> k) {
    Phase_Record& ph = Phase(1);
    ph.Phase_SpaceGroup.Lattice_Letter = std::string(lattice);
    ph.Nvk_Pair_Flag = std::string(pm);
    // Nvk follows the size of the list, so entries left by a longer list before it are not
    // counted.
    ph.Nvk = static_cast<int>(k.size());
    for (int i = 1; i <= ph.Nvk; ++i)
      for (int j = 1; j <= 3; ++j) {
        ph.Kvec_Values(i, j) = k[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
        // Gives every component its own code, such as 11, 12 and 13 for vector 1, so a swapped
        // index would show in the listing.
        ph.Kvec_Codes(i, j) = 10.0f * i + j;
      }
  }
};

// A vector is equivalent to its opposite when 2k is a reciprocal lattice point, that is, when it
// has integer indices that the centring allows.
TEST_F(Phase_Vectors_Test, VectorsEquivalentToTheirOpposite) {
  struct Case {
    const char* lattice;
    std::array<float, 3> k;
    int equivalent;
  };
  // For I, (1/2 1/2 1/2) doubles to 1 1 1, whose odd sum is not allowed, while (1 0 0) doubles to
  // 2 0 0, which is. C needs h + k even, F needs indices of equal parity, and R accepts 0 0 3.
  const Case cases[] = {{"P", {0.5f, 0.0f, 0.0f}, 1}, {"P", {0.3f, 0.0f, 0.0f}, 0},
                        {"P", {1.0f, 0.5f, 0.5f}, 1}, {"I", {0.5f, 0.5f, 0.5f}, 0},
                        {"I", {1.0f, 0.0f, 0.0f}, 1}, {"C", {0.5f, 0.5f, 0.0f}, 1},
                        {"C", {0.5f, 0.0f, 0.0f}, 0}, {"F", {0.5f, 0.5f, 0.0f}, 0},
                        {"F", {1.0f, 0.0f, 0.0f}, 1}, {"R", {0.0f, 0.0f, 1.5f}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lattice) + " " + std::to_string(c.k[0]) + " " +
                 std::to_string(c.k[1]) + " " + std::to_string(c.k[2]));
    Vectors(c.lattice, "N", {c.k});
    Run_Setup::Phase_Vectors_And_Constraints(1);
    EXPECT_EQ(Phase(1).K_Equivalent[1], c.equivalent);
    // In a plain list equivalence is recorded but does not switch the vector off.
    EXPECT_TRUE(Global().K_Vector_Used[1]);
    Lines();
  }
}

TEST_F(Phase_Vectors_Test, ListingOfAPlainList) {
  Vectors("P", "N", {{0.5f, 0.0f, 0.0f}});
  Run_Setup::Phase_Vectors_And_Constraints(1);
  const std::vector<std::string> expected = {"", " => Number of propagation vectors [K] =   1",
                                             " => Vector [K]:   1  0.5000  0.0000  0.0000",
                                             "          Code:   1   11.00   12.00   13.00"};
  EXPECT_EQ(Lines(), expected);
}

// An augmented list of three: its second half starts at vector 2.
TEST_F(Phase_Vectors_Test, AugmentedListSwitchesOffEquivalentSecondHalf) {
  // Vectors 1 and 2 are both equivalent to their opposites, but only 2 lies in the second half and
  // is switched off. Vector 3 lies there too and stays, since 2 x 0.3 = 0.6 is not an integer.
  Vectors("P", "Y", {{0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.3f, 0.0f, 0.0f}});
  Run_Setup::Phase_Vectors_And_Constraints(1);
  EXPECT_TRUE(Global().K_Vector_Used[1]);
  EXPECT_FALSE(Global().K_Vector_Used[2]);
  EXPECT_TRUE(Global().K_Vector_Used[3]);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[1], " => The list of [K] vectors has been augmented with [-K]");
  EXPECT_EQ(lines[4],
            " => Number of propagation vectors [K]+[-K] =   3 -> The effective number"
            " may be lower if some Ks are equivalent to -K");
  EXPECT_EQ(lines[7],
            " => Vector [K]:   2  0.5000  0.5000  0.0000 -> Not used (eq. to a "
            "previous k-vector)");
}

// Vector 2 would be switched off under the flag "Y". Under "X" it stays in use although the
// listing still announces the augmentation.
TEST_F(Phase_Vectors_Test, OtherCharacterAugmentsButSwitchesNothingOff) {
  Vectors("P", "X", {{0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}});
  Run_Setup::Phase_Vectors_And_Constraints(1);
  EXPECT_TRUE(Global().K_Vector_Used[2]);
  EXPECT_EQ(Lines()[1], " => The list of [K] vectors has been augmented with [-K]");
}

TEST_F(Phase_Vectors_Test, DistanceConstraintsAndTheirOperators) {
  Phase_Record& ph = Phase(1);
  ph.Dis = 4;
  // Positive codes from 1 pick cubic operations and codes from 25 hexagonal ones; a minus sign
  // adds the inversion. So -1 is printed as number 25 (24 + 1), 25 as hexagonal 1, and -25 as
  // hexagonal 13 (12 + 1).
  const int ops[] = {1, -1, 25, -25};
  for (int i = 1; i <= 4; ++i) {
    ph.Distance_Restraint[i].Atom1 = "Fe";
    ph.Distance_Restraint[i].Atom2 = "O1";
    ph.Distance_Restraint[i].Operator = ops[i - 1];
    ph.Distance_Restraint[i].Target = 2.0f;
    ph.Distance_Restraint[i].Sigma = 0.01f;
  }
  // Given to the first constraint alone, so the other three must print zero translations.
  ph.Distance_Restraint[1].Translation[1] = 1.0f;
  Run_Setup::Phase_Vectors_And_Constraints(1);
  const auto out = Lines();
  const auto sum = Lines(8);
  // Three lines of heading, then four for each constraint: the distance, two lines of introduction
  // and the operator. The operators therefore stand at 6, 10, 14 and 18.
  ASSERT_EQ(out.size(), 3u + 16u);
  EXPECT_EQ(out[1], " => Constraints on distances for phase  1");
  EXPECT_EQ(out[3],
            "    Distance between Fe   and O1   is   2.00000 with standard error:   0.01000");
  EXPECT_EQ(out[4], " -> The following operation will be applied to the second atom:");
  EXPECT_EQ(out[5], "    ITnum  Rotation part       Associated Translation");
  EXPECT_EQ(out[6], "     ( 1)     ( x, y, z) + {  1.0000  0.0000  0.0000}");
  EXPECT_EQ(out[10], "     (25)     (-x,-y,-z) + {  0.0000  0.0000  0.0000}");
  EXPECT_EQ(out[14], "     ( 1) ( x  ,   y, z) + {  0.0000  0.0000  0.0000}");
  EXPECT_EQ(out[18], "     (13) (-x  ,  -y,-z) + {  0.0000  0.0000  0.0000}");
  // The summary leaves the operators out: one heading, four distances and a closing note that
  // points to the full output.
  ASSERT_EQ(sum.size(), 6u);
  EXPECT_EQ(sum[0], " => Constraints on distances for phase  1");
  EXPECT_EQ(sum[5], "    (See output file *.OUT for symmetry details)");
}

TEST_F(Phase_Vectors_Test, AnglesOnlyAndMoments) {
  Phase_Record& ph = Phase(1);
  ph.Ang = 1;
  Angle_Restraint_Record& a = ph.Angle_Restraint[1];
  a.Atom1 = "O1";
  a.Atom2 = "Fe";
  a.Atom3 = "O2";
  // One operator for the second atom and one for the third. Code 26 is the second hexagonal
  // operation, so both lines carry the number 2 but show different rotation parts.
  a.Operators[1] = 2;
  a.Operators[2] = 26;
  a.Target = 90.0f;
  a.Sigma = 0.5f;
  ph.Mom = 1;
  ph.Moment_Restraint[1].Item = "M1";
  ph.Moment_Restraint[1].Target = 4.5f;
  ph.Moment_Restraint[1].Sigma = 0.1f;
  Run_Setup::Phase_Vectors_And_Constraints(1);
  const auto out = Lines();
  const auto sum = Lines(8);
  const std::vector<std::string> expected = {
      "",
      " => Constraints on angles for phase  1",
      "",
      "    Angle between atoms O1  , Fe   and O2   is  90.00000 with standard error:   0.50000",
      " -> The following operation will be applied to the second and third atoms:",
      "    ITnum  Rotation part       Associated Translation",
      "     ( 2)     (-x,-y, z) + {  0.0000  0.0000  0.0000}",
      "     ( 2) (  -y, x-y, z) + {  0.0000  0.0000  0.0000}",
      "",
      " => Constraints on magnetic moments for phase  1",
      "",
      "    Moment of M1 is    4.500 with standard error:  0.10000",
      ""};
  EXPECT_EQ(out, expected);
  // The note about symmetry details follows the angles, which have operators, and is absent after
  // the moments, which have none.
  const std::vector<std::string> expected_sum = {
      " => Constraints on angles for phase  1",
      "    Angle between atoms O1  , Fe   and O2   is  90.00000 with standard error:   0.50000",
      "    (See output file *.OUT for symmetry details)",
      " => Constraints on magnetic moments for phase  1",
      "    Moment of M1 is    4.500 with standard error:  0.10000",
      ""};
  EXPECT_EQ(sum, expected_sum);
}

}  // namespace
