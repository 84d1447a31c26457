// The control file, the reflection input, the density and the peaks of the
// Fourier program, stage by stage on files written here.
#include <cmath>
#include <cstdio>
#include <numeric>

#include <gtest/gtest.h>

#include "fourier/fourier/fourier_job.h"
#include "symmetry/orbx_space_groups.h"
#include "fourier/fourier/tests/fourier_test_support.h"
#include "text_math/file_units.h"

namespace {

using namespace Fourier_Test;
using Fourier_Run::Fourier_Job;

// The cube of edge 10 in P 1 keeps the expected numbers easy to work out: (h 0 0) has S = h / 20,
// so (1 0 0) lies at 0.05, the volume is 1000, and no symmetry operator adds equivalents.
const std::string Cell_Group = " Cell 10 10 10 90 90 90\n Spgr P 1\n";

// A run up to the end of the control file (and of the reflection stage
// when `reflections`): the job, and the listing as written.
struct Stage_Run {
  // The job as the last stage left it. Tests either check its fields or pass it on to the density
  // and peak steps, which then need an output unit of their own because the listing is already
  // closed.
  Fourier_Job job;
  std::string listing;
};

// Writes the control text as abc.inp and, when `fou` is not empty, the reflections as abc.fou,
// then runs the program's stages in order from inside `dir`. The names given in control files are
// relative, so the working directory has to be `dir` while the stages run. It is put back before
// returning, since it belongs to the whole process and later tests would otherwise inherit it.
Stage_Run Run_Stages(const fs::path& dir, const std::string& control, bool reflections,
                     const std::string& fou = "") {
  Stage_Run r;
  Fourier_Run::Init_Fourier_Job(r.job);
  Write_File(dir / "abc.inp", control);
  if (!fou.empty()) Write_File(dir / "abc.fou", fou);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  Fourier_Run::Read_Fourier_Command_Line(r.job, {"abc.inp"});
  Fourier_Run::Open_Fourier_Files(r.job);
  // Each stage runs only when the ones before it left Run_Error unset, so a listing holds the
  // message of the first failing stage. Closing the files and restoring the directory happen
  // either way.
  if (!r.job.Run_Error) Fourier_Run::Read_Fourier_Inp(r.job);
  if (!r.job.Run_Error && reflections) Fourier_Run::Read_Fourier_Reflections(r.job);
  Fourier_Run::Close_Fourier_Files(r.job);
  fs::current_path(here);
  // Read only after Close_Fourier_Files, so that the listing is complete on disk. The full path is
  // needed here because the working directory is the old one again.
  r.listing = Read_File(dir / "abc.fout");
  return r;
}

// ---------------------------------------------------------------------------
// Errors: one bad line per message, each ending the reading
// ---------------------------------------------------------------------------

struct Bad_Input {
  // For Reflection_Stage_Errors this is the whole control file, with its own line ends and no
  // title line added after it.
  const char* lines;    // lines of the control file before a " Title after" line
  const char* message;  // the text after " => Message Error: "
};

class Control_File_Errors : public ::testing::TestWithParam<Bad_Input> {};

// The " Title after" line is the probe for stopping: had reading gone on past the bad line,
// Got_Title would no longer be 0. The file x.atm has to exist so that the case joining an Atom
// line with an atoms file meets the clash between the two and not a missing file.
TEST_P(Control_File_Errors, GiveTheirMessageAndStopReading) {
  const Bad_Input& c = GetParam();
  const fs::path dir = Scratch_Dir();
  Write_File(dir / "x.atm", "C1 0 0 0\n");
  const Stage_Run r = Run_Stages(dir, std::string(c.lines) + "\n Title after\n", false);
  EXPECT_TRUE(r.job.Run_Error);
  // An empty `message`, as for the unknown space group, matches whatever text follows the prefix,
  // so that case asks only that some error is reported.
  EXPECT_TRUE(Contains(r.listing, std::string(" => Message Error: ") + c.message)) << r.listing;
  EXPECT_EQ(r.job.Got_Title, 0);
}

// Several cases sit just past a rule. Angles of 10, 10 and 170 are each possible alone but close
// no cell, because 10 + 10 is less than 170; 1e39 is beyond the largest float, about 3.4e38;
// "endx" shows that a key must match as a whole and not by its first letters; and the label "12"
// is refused because it is a number.
INSTANTIATE_TEST_SUITE_P(
    Messages, Control_File_Errors,
    ::testing::Values(
        Bad_Input{" Cell 1 2 3", "Cell Parameters in Input File"},
        Bad_Input{" Cell 0 5 5 90 90 90", "Bad cell parameters"},
        Bad_Input{" Cell 5 -5 5 90 90 90", "Bad cell parameters"},
        Bad_Input{" Cell 5 5 5 10 10 170", "Bad cell parameters"},
        Bad_Input{" Cell 5 5 1e39 90 90 90", "Bad cell parameters"},
        Bad_Input{" F000 1 2 3", "F000 Parameters in Input File"},
        Bad_Input{" Spgr Q 7 7", ""},
        Bad_Input{" Atom 12 0.1 0.2 0.3", "Name of the atom not found"},
        Bad_Input{" Atom C1 0.1 0.2", "Coordinates of the atom are wrong"},
        Bad_Input{" Fourier patterson", "Patterson type wrong"},
        Bad_Input{" Fourier xyz", "Fourier Synthesis Type Wrong"},
        Bad_Input{" Fourier fobs mem nofile.mem", "File with Maximum Entropy Density doesn't exist!"},
        Bad_Input{" Tran matr 1 2", "In U transformation matrix"},
        Bad_Input{" Tran matr 1 0 0\n 0 1", "Invalid format for transformation U matrix"},
        Bad_Input{" Refl sran 0.1", "You must write the values for (Smax-Smin) range"},
        Bad_Input{" Refl smax", "Write the value for Smax"},
        Bad_Input{" Refl smin 1 2", "Write the value for Smin"},
        Bad_Input{" Refl sigm", "Write the value for Sigma"},
        Bad_Input{" Refl xyz 1", "In reflections limits"},
        Bad_Input{" Grid 8 8", "In Grid values"},
        Bad_Input{" Form", "You are using an incorrect format for reading data..."},
        Bad_Input{" Form hkl fo", "In the format instructions"},
        Bad_Input{" Atom C1 0 0 0\n File atom x.atm", "Atom command incompatible with atoms file"},
        Bad_Input{" File fou missing.fou", "Opening the HKL - F's Data File: missing.fou"},
        Bad_Input{" File atom missing.atm", "Opening the ATM Data File: missing.atm"},
        Bad_Input{" File xyz a", "In File command..."},
        Bad_Input{" Scan", "You need indicate the number of peaks to found..."},
        Bad_Input{" List dist 2", "In List Dist values"},
        Bad_Input{" List xyz", "In List command..."},
        Bad_Input{" endx", "Unknown command name: endx"}));

// This needs a test of its own because the parameterised cases append a title line, which would
// stand where the third row is due. Here the file ends after two rows, and the message differs
// from the one for a row with too few numbers.
TEST(Control_File, AMatrixCutShortByTheEndOfTheFile) {
  const fs::path dir = Scratch_Dir();
  const Stage_Run r = Run_Stages(dir, " Tran matr 1 0 0\n 0 1 0\n", false);
  EXPECT_TRUE(r.job.Run_Error);
  EXPECT_TRUE(Contains(r.listing, " => Message Error: Reading the Matrix..."));
}

class Reflection_Stage_Errors : public ::testing::TestWithParam<Bad_Input> {};

TEST_P(Reflection_Stage_Errors, GiveTheirMessage) {
  const Bad_Input& c = GetParam();
  const fs::path dir = Scratch_Dir();
  Write_File(dir / "num.atm", "12 0.1 0.2 0.3\n");
  Write_File(dir / "short.atm", "C1 0.1 0.2 0.3\nO1 0.1\n");
  Write_File(dir / "empty.atm", "C1 0.1 0.2 0.3\n\n");
  Write_File(dir / "short.fou", "title\nheading\nh k l\n1 0 0 5 5 0\nfour\n");
  Write_File(dir / "huge.fou", "600000 0 1 5 5 0\n");
  Write_File(dir / "beyond.fou", "1 0 0 5 5 0\n! h beyond the largest grid\n2 88888888888 1 5 5 0\n");
  // A plain abc.fou is always present, so " File fou" without a name finds its file and the cases
  // that leave out the cell, the group or the synthesis type fail for that reason alone.
  const Stage_Run r = Run_Stages(dir, c.lines, true, "1 0 0 5 5 0\n");
  EXPECT_TRUE(r.job.Run_Error);
  EXPECT_TRUE(Contains(r.listing, std::string(" => Message Error: ") + c.message)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Reflection_Stage_Errors,
    ::testing::Values(
        Bad_Input{" Spgr P 1\n Fourier fobs\n File fou\n", "You must provide cell parameters"},
        Bad_Input{" Cell 10 10 10 90 90 90\n Fourier fobs\n File fou\n",
                  "You must provide the symbol of the Space Group"},
        Bad_Input{" Cell 10 10 10 90 90 90\n Spgr P 1\n File atom num.atm\n Fourier fobs\n File fou\n",
                  "Name of the atom not found"},
        Bad_Input{" Cell 10 10 10 90 90 90\n Spgr P 1\n File atom short.atm\n Fourier fobs\n File fou\n",
                  "In coordinates of the atom"},
        Bad_Input{" Cell 10 10 10 90 90 90\n Spgr P 1\n File atom empty.atm\n Fourier fobs\n File fou\n",
                  "In coordinates of the atom"},
        Bad_Input{" Cell 10 10 10 90 90 90\n Spgr P 1\n File fou\n",
                  "You need give the type of Fourier synthesis"},
        Bad_Input{" Cell 10 10 10 90 90 90\n Spgr P 1\n Fourier fobs\n",
                  "You must provide a Reflections File"},
        Bad_Input{" Cell 10 10 10 90 90 90\n Spgr P 1\n Fourier fobs\n File fou\n Form h k fo fc\n",
                  "No defined HKL-index"},
        Bad_Input{" Cell 10 10 10 90 90 90\n Spgr P 1\n Fourier fobs\n File fou short.fou\n",
                  "In the Reflections File..."},
        Bad_Input{" Cell 10 10 10 90 90 90\n Spgr P 1\n Fourier fobs\n File fou huge.fou\n",
                  "The grid needs more than 1048576 points along an axis: 1200001"},
        Bad_Input{" Cell 10 10 10 90 90 90\n Spgr P m -3 m\n Fourier fobs\n File fou beyond.fou\n",
                  "In the Reflections File beyond.fou, line 3: an index beyond 1048576"}));

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

TEST(Control_File, KeysInAnyCaseCommentsAndTheirValues) {
  const fs::path dir = Scratch_Dir();
  Write_File(dir / "x.atm", "C1 0 0 0\n");
  Write_File(dir / "my data.fou", "1 0 0 5 5 0\n");
  // One control file carries nearly all the keys, so that they are also checked against each
  // other. The commented cell line must leave no trace, the matrix starts on the line below its
  // key, and the quoted file name holds a blank.
  const Stage_Run r = Run_Stages(
      dir,
      "! Cell 1 1 1 90 90 90\n   TITLE Some CAPITALS\n cell 5 6 7 90 95 90\n"
      " SPGR P 21/n 21/m 21/a\n File atom x.atm\n Atom Carbon1 0.1 0.2 0.3 0.5\n"
      " FOURIER FOBS msf sflist\n Refl Sran 0.5 0.1\n List dist 3 1.5\n List atom\n"
      " File fou \"my data.fou\"\n File bin other\n Tran matr\n"
      " 1 0 0\n 0 1 0\n 0 0 1\n Grid 8 16 32\n Scan 5\n END\n Title never\n",
      false);
  ASSERT_FALSE(r.job.Run_Error) << r.listing;
  // Shows two things at once: the title is stored in lower case, and the title line after END is
  // not read, as it would have replaced this one.
  EXPECT_EQ(r.job.Title, "some capitals");
  // The whole symbol, not one cut at 12 characters: the operators of P n m a.
  ORBX_Space_Groups::SpaceGroup_Record pnma;
  ORBX_Space_Groups::Set_SpaceGroup("P n m a", pnma);
  ASSERT_EQ(r.job.SpG.Multiplicity, 8);
  // The operators are compared as a set, since the two symbols may list them in different orders.
  // With the multiplicity already known to be 8, finding each reference operator is enough to show
  // that the groups agree.
  for (const auto& op : pnma.Operators) {
    bool found = false;
    for (const auto& mine : r.job.SpG.Operators) {
      bool same = mine.Rotation == op.Rotation;
      for (int d = 0; d < 3; ++d) {
        // Translations count as equal when they differ by whole cells: 1/2 against -1/2 gives t =
        // 1, which rounding takes to 0. Rotations have to match exactly.
        const float t = mine.Translation[d] - op.Translation[d];
        same = same && std::fabs(t - std::round(t)) < 1e-5f;
      }
      found = found || same;
    }
    EXPECT_TRUE(found);
  }
  // An Atom line after "File atom" is accepted, while the opposite order is an error in the cases
  // above. Its label is cut to four characters, whereas labels from an atoms file keep ten.
  EXPECT_EQ(r.job.Atoms.natoms, 1);
  EXPECT_EQ(r.job.Atoms.atom[0].label, "Carb");
  EXPECT_EQ(r.job.Synthesis_Type, 1);
  EXPECT_TRUE(r.job.Use_Msf);
  EXPECT_TRUE(r.job.Use_Sflist);
  // The two limits were given as 0.5 0.1, high value first, and are stored in rising order. The
  // distances 3 1.5 below are sorted in the same way.
  EXPECT_FLOAT_EQ(r.job.S_Min, 0.1f);
  EXPECT_FLOAT_EQ(r.job.S_Max, 0.5f);
  EXPECT_FLOAT_EQ(r.job.Dist_Min, 1.5f);
  EXPECT_FLOAT_EQ(r.job.Dist_Max, 3.0f);
  EXPECT_FLOAT_EQ(r.job.Angle_Dist, 0.0f);
  EXPECT_EQ(r.job.List_Mode, 3);
  EXPECT_EQ(r.job.Fou_Name, "my data.fou");
  // The value 3 stands for both an atoms file and a reflection file having been named, in either
  // order.
  EXPECT_EQ(r.job.Files_Given, 3);
  EXPECT_EQ(r.job.Bin_Name, "other.bin");
  EXPECT_EQ(r.job.Got_Bin, 1);
  EXPECT_EQ(r.job.Got_Tran, 1);
  EXPECT_FLOAT_EQ(r.job.U_Matrix[2][2], 1.0f);
  EXPECT_EQ(r.job.Grid, (std::array<int, 3>{8, 16, 32}));
  EXPECT_EQ(r.job.Peaks_Wanted, 5);
  EXPECT_EQ(r.job.Got_Scan, 1);
  EXPECT_EQ(r.job.Got_Title, 1);
  EXPECT_FLOAT_EQ(r.job.Cell.angles[1], 95.0f);
}

TEST(Control_File, KindsTitlesAndRepeats) {
  struct Case {
    const char* lines;
    int type;
  };
  // Both "aabb" and "user" select type 6, and the Patterson kinds are told apart by their second
  // word. The bare " Title" line added to each case must leave the default title in place.
  for (const Case& c : {Case{" Fourier fcalc", 2}, Case{" Fourier difference", 3},
                        Case{" Fourier patterson fosq", 4}, Case{" Fourier Patterson FCSQ", 5},
                        Case{" Fourier aabb", 6}, Case{" Fourier user", 6}}) {
    const fs::path dir = Scratch_Dir();
    const Stage_Run r = Run_Stages(dir, std::string(c.lines) + "\n Title\n", false);
    EXPECT_FALSE(r.job.Run_Error) << c.lines;
    EXPECT_EQ(r.job.Synthesis_Type, c.type) << c.lines;
    EXPECT_EQ(r.job.Title, " !****  Fourier Maps Calculations Program ****!");
  }
  // Four numbers after "list dist" set the two limits only; "file bin"
  // without a name keeps the derived one; the reflection file before the
  // atoms file gives 3 as well.
  const fs::path dir = Scratch_Dir();
  Write_File(dir / "x.atm", "C1 0 0 0\n");
  // The reflection text is passed although that stage is not run, because " File fou" without a
  // name stands for abc.fou and the file must be there when the control file is read.
  const Stage_Run r = Run_Stages(
      dir, " List dist 2 1 4 5\n File bin\n File fou\n File atom x.atm\n", false, "1 0 0 5 5 0\n");
  EXPECT_FLOAT_EQ(r.job.Dist_Min, 1.0f);
  EXPECT_FLOAT_EQ(r.job.Dist_Max, 2.0f);
  EXPECT_FLOAT_EQ(r.job.Angle_Dist, 0.0f);
  EXPECT_EQ(r.job.Bin_Name, "abc.bin");
  EXPECT_EQ(r.job.Files_Given, 3);
}

TEST(Control_File, AtomsBeyondEightHundredAreDroppedWithOneWarning) {
  const fs::path dir = Scratch_Dir();
  std::string control = " Spgr P 1\n";
  // The labels run from C0 to C800, so exactly one atom is over the limit. Exceeding it is a
  // warning and not an error: the run goes on with the first 800.
  for (int i = 0; i < 801; ++i) control += " Atom C" + std::to_string(i) + " 0.1 0.2 0.3\n";
  const Stage_Run r = Run_Stages(dir, control, false);
  EXPECT_FALSE(r.job.Run_Error);
  EXPECT_EQ(r.job.Atoms.natoms, 800);
  std::size_t warnings = 0;
  for (const std::string& l : Lines(r.listing))
    if (l == " => You have exceeded the maximum number of atoms, skipping...") ++warnings;
  EXPECT_EQ(warnings, 1u);
  // Occupancies of atoms given without one: site multiplicity over the group's.
  EXPECT_FLOAT_EQ(r.job.Atoms.atom[0].occ, 1.0f);
}

// ---------------------------------------------------------------------------
// Reflections
// ---------------------------------------------------------------------------

const std::string Reflection_Control = Cell_Group + " Fourier fobs\n File fou\n";

TEST(Reflection_Input, HeadingsPhaseWrappingAndTheEndRow) {
  const fs::path dir = Scratch_Dir();
  // The title, the heading, the comment and the blank lines are passed over, both before and
  // between the rows. The row 0 0 0 ends the list, so (3 0 0) is not read: four reflections remain
  // and the largest h is 2.
  const Stage_Run r = Run_Stages(
      dir, Reflection_Control, true,
      "A title line\nh k l Fo Fc Phase\n# comment\n\n 1 0 0 10 9 -90\n 0 1 0 8 7 725\n"
      " 0 0 1 6 5 3600\n\n 2 0 0 4 3 10\n 0 0 0 0 0 0\n 3 0 0 1 1 1\n\n\n\n\n");
  ASSERT_FALSE(r.job.Run_Error) << r.listing;
  ASSERT_EQ(r.job.N_Refl, 4);
  // Phases are brought into 0 to 360: -90 + 360 = 270, 725 - 2 * 360 = 5, and 3600 is exactly ten
  // turns, which gives 0 and not 360.
  EXPECT_FLOAT_EQ(r.job.Refl[0].Phase, 270.0f);
  EXPECT_FLOAT_EQ(r.job.Refl[1].Phase, 5.0f);
  EXPECT_FLOAT_EQ(r.job.Refl[2].Phase, 0.0f);
  EXPECT_FLOAT_EQ(r.job.Refl[0].Fo, 10.0f);
  EXPECT_FLOAT_EQ(r.job.Refl[0].Fc, 9.0f);
  EXPECT_FLOAT_EQ(r.job.Refl[0].S, 0.05f);
  EXPECT_EQ(r.job.Refl[0].Mult, 1);
  EXPECT_EQ(r.job.Hkl_Max, (std::array<int, 3>{2, 1, 1}));
  // Without a Refl line the limits come from the data: 0.05 from the index-1 reflections and 2 /
  // 20 = 0.1 from (2 0 0).
  EXPECT_FLOAT_EQ(r.job.S_Min, 0.05f);
  EXPECT_FLOAT_EQ(r.job.S_Max, 0.1f);
}

// Phases of any number of turns below zero come into one turn.
TEST(Reflection_Input, PhasesManyTurnsBelowZeroWrapIntoOneTurn) {
  const fs::path dir = Scratch_Dir();
  // Adding a single turn would not be enough here: -3690 needs 11 turns to reach 270 and -21648
  // needs 61 to reach 312, while -7200 is exactly 20 turns.
  const Stage_Run r = Run_Stages(dir, Reflection_Control, true,
                                 " 1 0 0 10 9 -3690\n 0 1 0 8 7 -21648\n 0 0 1 6 5 -7200\n"
                                 " 1 1 0 6 5 -3600.00001\n");
  ASSERT_FALSE(r.job.Run_Error) << r.listing;
  ASSERT_EQ(r.job.N_Refl, 4);
  const float expected[] = {270.0f, 312.0f, 0.0f};
  for (std::size_t k = 0; k < std::size(expected); ++k)
    EXPECT_FLOAT_EQ(r.job.Refl[k].Phase, expected[k]) << k;
  // Only the range is asked of the last phase, because rounding decides its value. As a float,
  // -3600.00001 is just -3600 and gives 0; wrapped in double precision it would be 359.99999,
  // which rounds up to 360 when stored as a float and would fall outside the range.
  EXPECT_GE(r.job.Refl[3].Phase, 0.0f);
  EXPECT_LT(r.job.Refl[3].Phase, 360.0f);
}

TEST(Reflection_Input, APhaseHeadingFromTheSixthLineEndsTheList) {
  const fs::path dir = Scratch_Dir();
  std::string fou;
  for (int i = 1; i <= 5; ++i) fou += " " + std::to_string(i) + " 0 0 5 5 0\n";
  fou += "  h   k   l   Phase\n 6 0 0 5 5 0\n";
  const Stage_Run r = Run_Stages(dir, Reflection_Control, true, fou);
  ASSERT_FALSE(r.job.Run_Error);
  EXPECT_EQ(r.job.N_Refl, 5);
}

TEST(Reflection_Input, UserCoefficientsAndMagneticFactors) {
  const fs::path dir = Scratch_Dir();
  const Stage_Run ab = Run_Stages(dir, Reflection_Control + " Form h k l fo a b\n", true,
                                  " 1 0 0 5 3 -4\n 2 0 0 5 0 2\n");
  ASSERT_FALSE(ab.job.Run_Error) << ab.listing;
  // Amplitude and phase are derived from A and B: the square root of 3 * 3 + 4 * 4 is 5, and the
  // angle of (3, -4) is -53.13 degrees, stored as 306.87.
  EXPECT_FLOAT_EQ(ab.job.Refl[0].Fc, 5.0f);
  EXPECT_NEAR(ab.job.Refl[0].Phase, 360.0f - 53.130102f, 1e-3);
  EXPECT_FLOAT_EQ(ab.job.Refl[1].Phase, 0.0f);  // A = 0: the phase stays 0
  const Stage_Run msf = Run_Stages(dir, Cell_Group + " Fourier fobs msf\n File fou\n", true,
                                   " 1 0 0 -12.5 3 45\n 2 0 0 4 3 45\n");
  ASSERT_FALSE(msf.job.Run_Error);
  // With msf the sign of Fo turns into the phase: -12.5 becomes 12.5 at 180 degrees and a positive
  // value gets 0. Fc takes the same magnitude, so the 3 and the 45 in the row have no effect.
  EXPECT_FLOAT_EQ(msf.job.Refl[0].Fo, 12.5f);
  EXPECT_FLOAT_EQ(msf.job.Refl[0].Fc, 12.5f);
  EXPECT_FLOAT_EQ(msf.job.Refl[0].Phase, 180.0f);
  EXPECT_FLOAT_EQ(msf.job.Refl[1].Phase, 0.0f);
}

TEST(Reflection_Input, GridsFollowTheCellAndTheIndices) {
  struct Case {
    const char* grid;  // control line, "" for none
    int hmax;
    int expected;
    bool warning;
  };
  // An axis needs at least 2 * h + 1 points. For h = 7 that is 15: a grid of 30 suffices and comes
  // out as 32, while 12 is too small and is replaced by 64 with the warning. For h = 25 the 51
  // points needed still fit in the 64 used when no grid is given.
  for (const Case& c : {Case{"", 7, 64, false}, Case{"", 25, 64, false},
                        Case{" Grid 30 30 30\n", 7, 32, false}, Case{" Grid 12 12 12\n", 7, 64, true},
                        Case{"", 0, 64, false}}) {
    const fs::path dir = Scratch_Dir();
    const std::string fou = " " + std::to_string(c.hmax) + " 1 1 5 5 0\n";
    const Stage_Run r = Run_Stages(dir, Reflection_Control + c.grid, true, fou);
    ASSERT_FALSE(r.job.Run_Error) << r.listing;
    EXPECT_EQ(r.job.Grid[0], c.expected) << c.grid << " h " << c.hmax;
    EXPECT_EQ(Contains(r.listing, " => Modifying your Grid dimensions: Grid > 2 H max"), c.warning);
  }
}

TEST(Reflection_Input, LimitsAreClippedToTheData) {
  const fs::path dir = Scratch_Dir();
  // The range asked for, 0 to 9, is wider than the data on both sides, so it shrinks to the S of
  // (1 0 0) and (4 0 0), 1 / 20 and 4 / 20.
  const Stage_Run r = Run_Stages(dir, Reflection_Control + " Refl sran 0.0 9\n", true,
                                 " 1 0 0 5 5 0\n 4 0 0 5 5 0\n");
  EXPECT_FLOAT_EQ(r.job.S_Min, 0.05f);
  EXPECT_FLOAT_EQ(r.job.S_Max, 0.2f);
}

TEST(Reflection_Input, AtomsFileReplacesAtomLinesAndGetsSiteFractions) {
  const fs::path dir = Scratch_Dir();
  // Words after the three coordinates are ignored, and the long label is cut at ten characters.
  Write_File(dir / "x.atm", "Na1 0 0 0 extra words\nCl_long_label 0.5 0.5 0.5\n");
  const Stage_Run r = Run_Stages(
      dir, " Cell 5.64 5.64 5.64 90 90 90\n Spgr F m -3 m\n File atom x.atm\n Fourier fobs\n File fou\n",
      true, " 2 0 0 5 5 0\n");
  ASSERT_FALSE(r.job.Run_Error) << r.listing;
  ASSERT_EQ(r.job.Atoms.natoms, 2);
  EXPECT_EQ(r.job.Atoms.atom[1].label, "Cl_long_la");
  // The origin of F m -3 m is a site of multiplicity 4 in a group of 192 operators, so the
  // occupancy is 4 / 192, about 0.0208.
  EXPECT_NEAR(r.job.Atoms.atom[0].occ, 4.0f / 192.0f, 1e-6);
}

TEST(Reflection_Input, TheTableHoldsAtMostAHundredThousandRows) {
  const fs::path dir = Scratch_Dir();
  std::string fou;
  fou.reserve(2000000);
  // The rows are identical, yet each takes a place in the table: equal reflections are not merged
  // while reading. The one row too many is dropped with a message, and the run is not stopped.
  for (int i = 0; i < 100001; ++i) fou += " 1 2 3 5 5 0\n";
  const Stage_Run r = Run_Stages(dir, Reflection_Control, true, fou);
  EXPECT_FALSE(r.job.Run_Error);
  EXPECT_EQ(r.job.N_Refl, 100000);
  EXPECT_TRUE(Contains(r.listing, " => You have more than 100000 reflections"));
}

// ---------------------------------------------------------------------------
// Density
// ---------------------------------------------------------------------------

TEST(Density_Synthesis, IndicesWrapAndCoefficientsFollowTheType) {
  // The result lies in 0 to n - 1 for negative indices too, where the C++ remainder alone would be
  // negative: -1 gives 7, -8 gives 0 and not 8, and -9 needs two turns to reach 7.
  EXPECT_EQ(Fourier_Run::Wrap_Index(9, 8), 1);
  EXPECT_EQ(Fourier_Run::Wrap_Index(-1, 8), 7);
  EXPECT_EQ(Fourier_Run::Wrap_Index(-8, 8), 0);
  EXPECT_EQ(Fourier_Run::Wrap_Index(-9, 8), 7);
  EXPECT_EQ(Fourier_Run::Wrap_Index(5, 8), 5);
  Fourier_Job job;
  job.Refl.resize(1);
  job.Refl[0].Fo = 3;
  job.Refl[0].Fc = 3;
  // Type 4 is a Patterson map: its coefficient is Fo squared, 3 * 3 = 9, with no B part. Type 3 is
  // the difference Fo - Fc, which is 0 here, so the second call must also overwrite the 9 left by
  // the first.
  job.Synthesis_Type = 4;
  Fourier_Run::Set_Synthesis_Coefficients(job);
  EXPECT_FLOAT_EQ(job.Refl[0].A_Syn, 9.0f);
  EXPECT_FLOAT_EQ(job.Refl[0].B_Syn, 0.0f);
  job.Synthesis_Type = 3;
  Fourier_Run::Set_Synthesis_Coefficients(job);
  EXPECT_FLOAT_EQ(job.Refl[0].A_Syn, 0.0f);
}

TEST(Density_Synthesis, OneCoefficientInP1GivesACosineAndLimitsAreInclusive) {
  const fs::path dir = Scratch_Dir();
  // A equal to the cell volume, (1 0 0) and its Friedel mate (-1 0 0) of A
  // too: 2 cos 2 pi x; the sigma test and both limits exactly met.
  Stage_Run r = Run_Stages(dir,
                           " Cell 4 5 6 90 90 90\n Spgr P 1\n Fourier aabb\n File fou\n"
                           " Form h k l fo si a b\n Grid 16 8 8\n Refl sigm 2\n",
                           true, " 1 0 0 4 2 120 0\n 0 0 -1 1 2 0 0\n");
  ASSERT_FALSE(r.job.Run_Error) << r.listing;
  Fourier_Run::Fourier_Synthesis(r.job);
  ASSERT_FALSE(r.job.Run_Error);
  EXPECT_EQ(r.job.Refl_Used, 1);
  for (int i = 1; i <= 16; ++i)
    for (int k : {1, 5})
      EXPECT_NEAR(r.job.Rho(i, 3, k), 2 * std::cos(2 * M_PI * (i - 1) / 16.0), 1e-5) << i;
  EXPECT_NEAR(r.job.Rho_Max, 2.0f, 1e-5);
  EXPECT_NEAR(r.job.Rho_Min, -2.0f, 1e-5);
  EXPECT_EQ(r.job.Map_Lim, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
}

TEST(Density_Synthesis, NoAcceptedReflectionGivesZerosWithoutF000) {
  const fs::path dir = Scratch_Dir();
  // Fo / sigma is 2 against a limit of 10, so no reflection is left. The F000 term must then stay
  // out as well; added in, it would lift the whole map to 100 / 1000 = 0.1.
  Stage_Run r = Run_Stages(dir, Reflection_Control + " F000 100\n Refl sigm 10\n Form h k l fo si\n",
                           true, " 1 0 0 4 2\n");
  Fourier_Run::Fourier_Synthesis(r.job);
  EXPECT_EQ(r.job.Refl_Used, 0);
  EXPECT_FLOAT_EQ(r.job.Rho_Max, 0.0f);
  EXPECT_FLOAT_EQ(r.job.Rho_Min, 0.0f);
}

std::string Density_File(int nx, int ny, int nz, const std::string& limits,
                         const std::vector<float>& values) {
  std::string text = "density block\n" + std::string(4 - std::to_string(nx).size(), ' ') +
                     std::to_string(nx) + std::string(4 - std::to_string(ny).size(), ' ') +
                     std::to_string(ny) + std::string(4 - std::to_string(nz).size(), ' ') +
                     std::to_string(nz) + "\n" + limits + "values\n";
  for (std::size_t i = 0; i < values.size(); ++i) {
    char field[16];
    // Each value fills ten columns, and a line ends after eight values or after the last one, so a
    // short final row is closed too.
    std::snprintf(field, sizeof field, "%10.3E", values[i]);
    text += field;
    if (i % 8 == 7 || i + 1 == values.size()) text += "\n";
  }
  return text;
}

Fourier_Job Mem_Job(const fs::path& dir, const std::string& group, const std::string& file) {
  Write_File(dir / "rho.mem", file);
  // No reflection file is named: with "mem" the density comes from rho.mem, and the reflection
  // stage must accept that.
  Stage_Run r = Run_Stages(dir, " Cell 5 5 5 90 90 90\n Spgr " + group + "\n Fourier fobs mem rho.mem\n",
                           true);
  // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function that returns a job.
  EXPECT_FALSE(r.job.Run_Error) << r.listing;
  EXPECT_TRUE(r.job.Use_Mem);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  // Run_Stages has closed the listing, so the messages of Read_Mem_Density need a newly opened
  // output unit. The directory is changed again because the job holds the relative name rho.mem.
  File_Units::Open(Fourier_Run::Out_Unit, "mem.fout");
  Fourier_Run::Read_Mem_Density(r.job);
  File_Units::Close(Fourier_Run::Out_Unit);
  fs::current_path(here);
  r.job.Out_Name = (dir / "mem.fout").string();
  return r.job;
}

TEST(Density_File, WholeCellBlocksAreUsedAsTheyStand) {
  const fs::path dir = Scratch_Dir();
  std::vector<float> v(4 * 2 * 2);
  std::iota(v.begin(), v.end(), 1.0f);
  const Fourier_Job job =
      Mem_Job(dir, "P 1", Density_File(4, 2, 2, " 0.000 1.000\n 0.000 1.000\n 0.000 1.000\n", v));
  ASSERT_FALSE(job.Run_Error);
  EXPECT_EQ(job.Grid, (std::array<int, 3>{4, 2, 2}));
  // The first index runs fastest, so with values counting from 1, Rho(i, j, k) = i + 4 (j - 1) + 8
  // (k - 1); for (1, 2, 2) that is 1 + 4 + 8 = 13.
  EXPECT_FLOAT_EQ(job.Rho(2, 1, 1), 2.0f);
  EXPECT_FLOAT_EQ(job.Rho(1, 2, 2), 13.0f);
  EXPECT_FLOAT_EQ(job.Rho_Max, 16.0f);
}

TEST(Density_File, HalfCellsAreCompletedBySymmetry) {
  const fs::path dir = Scratch_Dir();
  std::vector<float> v(4 * 4 * 4);
  std::iota(v.begin(), v.end(), 1.0f);
  const Fourier_Job job =
      Mem_Job(dir, "P -1", Density_File(4, 4, 4, " 0.000 0.500\n 0.000 1.000\n 0.000 1.000\n", v));
  ASSERT_FALSE(job.Run_Error);
  // Four points cover half of x, so the whole cell has eight, and the map limit along x grows from
  // 0.5 to 1.
  EXPECT_EQ(job.Grid, (std::array<int, 3>{8, 4, 4}));
  EXPECT_FLOAT_EQ(job.Map_Lim[1], 1.0f);
  // (i, j, k) -> the inversion image (10 - i, 6 - j, 6 - k) in grid numbers.
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 4; ++j)
      for (int k = 2; k <= 4; ++k) EXPECT_FLOAT_EQ(job.Rho(10 - i, 6 - j, 6 - k), job.Rho(i, j, k));
}

TEST(Density_File, BadFilesAreRefusedWithTheirLine) {
  struct Case {
    std::string file;
    const char* message;
  };
  const std::vector<float> v(8, 1.0f);
  for (const Case& c :
       {Case{Density_File(2, 2, 2, " 0.000 0.000\n 0.000 1.000\n 0.000 1.000\n", v),
             "gives a high limit that is not positive"},
        Case{Density_File(2, 2, 2, " 0.000-0.500\n 0.000 1.000\n 0.000 1.000\n", v),
             "gives a high limit that is not positive"},
        Case{Density_File(2, 2, 2, " 0.000 1.000\n 0.000 1.000\n 0.000 1.000\n", {1, 2, 3}),
             "wrong numbers in line 7"},
        Case{"title\n   1   1   1\n 0.000 1.000\n 0.000 1.000\n 0.000 1.000\n", "line 6 is missing"},
        Case{"title\n 500 500 500\n 0.000 1.000\n 0.000 1.000\n 0.000 1.000\n",
             "is shorter than its block of 125000000 values"},
        Case{"title\n   2   2   2\n 0.000 1.000\n x.xxx 1.000\n", "wrong numbers in line 4"},
        Case{"title\n   0   2   2\n 0.000 1.000\n 0.000 1.000\n 0.000 1.000\n",
             "does not fit a map grid"},
        // A tenth of each axis: 1000 copies, more than any group makes.
        Case{Density_File(2, 2, 2, " 0.000 0.100\n 0.000 0.100\n 0.000 0.100\n", v),
             "does not fit a map grid"}}) {
    const fs::path dir = Scratch_Dir();
    const Fourier_Job job = Mem_Job(dir, "P 1", c.file);
    EXPECT_TRUE(job.Run_Error) << c.message;
    EXPECT_TRUE(Contains(Read_File(dir / "mem.fout"), c.message)) << Read_File(dir / "mem.fout");
  }
}

// ---------------------------------------------------------------------------
// Peaks
// ---------------------------------------------------------------------------

Fourier_Job Peak_Job(const fs::path& dir, int wanted) {
  // cos 2 pi x + cos 2 pi y + cos 2 pi z: a maximum at the origin, a minimum at the centre.
  Stage_Run r = Run_Stages(dir, Reflection_Control + " Grid 16 16 16\n", true,
                           " 1 0 0 5 5 0\n 0 1 0 5 5 0\n 0 0 1 5 5 0\n");
  // The count is set in the job directly instead of through a Scan line, so that zero and negative
  // values reach Find_Map_Peaks itself.
  r.job.Peaks_Wanted = wanted;
  r.job.Pks_Name = (dir / "abc.pks").string();
  Fourier_Run::Fourier_Synthesis(r.job);
  File_Units::Open(Fourier_Run::Out_Unit, (dir / "peaks.fout").string());
  Fourier_Run::Find_Map_Peaks(r.job);
  File_Units::Close(Fourier_Run::Out_Unit);
  return r.job;
}

TEST(Peak_Search, FewerMaximaThanWantedAreListedAsFound) {
  const fs::path dir = Scratch_Dir();
  // The older file must be replaced and not added to: the new one has exactly six lines, four of
  // heading and one for each of the two peaks.
  Write_File(dir / "abc.pks", "an older peaks file\n");
  const Fourier_Job job = Peak_Job(dir, 10);
  ASSERT_FALSE(job.Run_Error);
  EXPECT_EQ(job.Peaks_Found, 2);
  const std::vector<std::string> lines = Lines(Read_File(dir / "abc.pks"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "       Number of Peaks =     2");
  EXPECT_EQ(lines[2], "       Peak    x/a       y/b       z/c      Occ      Density");
  EXPECT_EQ(lines[4].substr(0, 11), "       Pk_1");
  EXPECT_EQ(lines[5].substr(0, 11), "       Pk_2");
  // The five numbers of a peak follow the columns of the heading: x, y, z, occupancy, density.
  EXPECT_LT(job.Peaks[1][4], 0.0f);  // the hole counts by its magnitude
  EXPECT_FLOAT_EQ(job.Peaks[0][3], 1.0f);
}

TEST(Peak_Search, NonPositiveCountsAreRefused) {
  // Zero and negative counts have separate messages, and both are refused before a peaks file is
  // created.
  for (int wanted : {0, -3}) {
    const fs::path dir = Scratch_Dir();
    const Fourier_Job job = Peak_Job(dir, wanted);
    EXPECT_TRUE(job.Run_Error);
    EXPECT_TRUE(Contains(Read_File(dir / "peaks.fout"),
                         wanted == 0 ? " => Message Error: Number of peaks to found is zero"
                                     : " => Message Error: The number of peaks to find is negative: -3"));
    EXPECT_FALSE(fs::exists(dir / "abc.pks"));
  }
}

}  // namespace
