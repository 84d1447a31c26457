// The fixed model texts: size, strain and shift models.
#include <gtest/gtest.h>

#include "engine/run_setup/phase_setup.h"
#include "phase_setup_fixture.h"

namespace {

// Checks the fixed explanatory texts for size, strain and shift models, the rigid-body heading and
// the notes on conical magnetic structures. Each writer takes just a model or phase number, so the
// tests need no records filled in. The tables pair model numbers with the first line expected, and
// for size and strain with the line count too; they include numbers at both sides of the ranges
// that have a text.
class Phase_Models_Test : public Phase_Setup_Test::Phase_Setup_Fixture {};

TEST_F(Phase_Models_Test, SizeModels) {
  struct Case {
    int model;
    std::size_t lines;
    const char* first;
  };
  // Numbers without a text write nothing at all: 22 is described but 23 is not, -9 is but -10 is
  // not. The range has gaps, as -14 has a line while -13 and -15 stay silent.
  const Case cases[] = {
      {0, 0, ""},
      {-10, 0, ""},
      {-13, 0, ""},
      {-15, 0, ""},
      {23, 0, ""},
      {22, 4, " => Triclinic Anisotropic Broadening using Spherical Harmonics up"},
      {17, 6, " => Cubic Anisotropic Broadening using Cubic Harmonics up"},
      {14, 1, " => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects"},
      {-14, 1,
       " => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase "
       "Domains)"},
      {10, 1, " => Only (H0L) wiht H+L=2n are broadened by size effects"},
      {1, 3, " => Platelet-like size effect: Lorentzian FWHM"},
      {-1, 3, " => Needle-like size effect: Lorentzian FWHM"},
      {-2, 8, " =>  Broadening of Bragg reflections according to the expressions:"},
      {-9, 8, " =>  Broadening of Bragg reflections according to the expressions:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    Run_Setup::Write_Size_Model_Text(c.model);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), c.lines);
    // An empty listing has no front element, so silent models stop at the count.
    if (c.lines > 0) {
      EXPECT_EQ(lines.front(), c.first);
    }
  }
  // -2 to -9 end with a blank line.
  Run_Setup::Write_Size_Model_Text(-5);
  // Model -5 lies between the tabled ends -2 and -9, which have eight lines each; the blank one is
  // part of that count.
  EXPECT_EQ(Lines().back(), "");
}

TEST_F(Phase_Models_Test, StrainModels) {
  struct Case {
    int model;
    std::size_t lines;  // with the closing blank line
    const char* first;
  };
  // Models 0 and 12 lie just outside the described range 1 to 11 and write nothing, not even the
  // closing blank line.
  const Case cases[] = {{0, 0, ""},
                        {12, 0, ""},
                        {1, 4, " => Orth. strain in a tetragonal lattice"},
                        {7, 5, " => Uniaxial strain along a direction [S1,S2,S3]"},
                        {9, 8, " => Strain adapted for compounds LaNi5-like. Formula by:"},
                        {11, 11, " => Strain in Monoclinic lattices (001-> 2-fold axis)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    Run_Setup::Write_Strain_Model_Text(c.model);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), c.lines);
    // Leaves before front and back are called on an empty vector.
    if (c.lines == 0) continue;
    EXPECT_EQ(lines.front(), c.first);
    EXPECT_EQ(lines.back(), "");
  }
}

TEST_F(Phase_Models_Test, ShiftModels) {
  struct Case {
    int model;
    const char* first;
  };
  // Unlike the size and strain writers, this one answers an unknown number with a line of its own,
  // the number set right in four columns (3, 100 and -11 all end in the same column). The sign is
  // ignored for 1 but not for 2: 2 has its own text, while -2 shares that of -10, 101 and -102.
  const Case cases[] = {
      {2, " =>  Shift of Bragg reflections of the form (Ishif= 2):"},
      {1, " => Uniaxial shifts along a direction [S1,S2,S3]"},
      {-1, " => Uniaxial shifts along a direction [S1,S2,S3]"},
      {-2, " =>  Shifts of Bragg reflections according to the expressions:"},
      {-10, " =>  Shifts of Bragg reflections according to the expressions:"},
      {101, " =>  Shifts of Bragg reflections according to the expressions:"},
      {-102, " =>  Shifts of Bragg reflections according to the expressions:"},
      {3, " ==> Sorry, no shift model available!   3"},
      {100, " ==> Sorry, no shift model available! 100"},
      {-11, " ==> Sorry, no shift model available! -11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    Run_Setup::Write_Shift_Model_Text(c.model);
    // No guard is needed here, because every number in the table yields at least one line.
    EXPECT_EQ(Lines().front(), c.first);
  }
  Run_Setup::Write_Shift_Model_Text(101);
  const auto lines = Lines();
  EXPECT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[6], "     The refined parameters are the coefficients of the quadratic, D2_HKL,");
}

TEST_F(Phase_Models_Test, RigidBodyHeadingAndConicalNotes) {
  Run_Setup::Write_Rigid_Body_Heading(3);
  auto lines = Lines();
  // The count is asserted before lines are picked by index, since a shorter text would put those
  // indices out of range.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], " ==>  Rigid Body constraints for phase  3");
  EXPECT_EQ(lines[5], "                 See Kestrano Manual for more informations");
  EXPECT_EQ(lines[7], "");
  Run_Setup::Write_Conical_Magnetic_Notes(2);
  lines = Lines();
  // The notes are long, so only the count and a few lines are checked: the first, which carries
  // the phase number, two from the body and the closing blank one at index 19.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], " ==> Comments on Magnetic Refinement of phase:  2");
  EXPECT_EQ(lines[6], "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)");
  EXPECT_EQ(lines[17], "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)");
  EXPECT_EQ(lines[19], "");
}

}  // namespace
