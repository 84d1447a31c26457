// The control file GHarmesk writes, read by the Fourier program's own
// reader and by GHarmesk's lenient reader.
#include <gtest/gtest.h>

#include "fourier/fourier/fourier_job.h"
#include "fourier/fourier/tests/fourier_test_support.h"
#include "fourier/gharmesk/control_file.h"
#include "symmetry/orbx_cell.h"
#include "text_math/orbx_text.h"
#include "text_math/tests/support/text_variants.h"

namespace {

using namespace Fourier_Test;
using GHarmesk::Map_Input_Data;

// Checks the control file by writing it, reading it back and feeding the reader awkward input.
// Each Written_Case alters the values of Base_Values; the result is written once and read by both
// Fourier's reader and GHarmesk's, and the altered values serve as the expectation. Reader_Case
// gives single lines to the lenient reader with the verdict and message expected. The last test
// compares variants of one file by writing what was read from each back to text.
struct Written_Case {
  const char* name;
  std::function<void(Map_Input_Data&)> change;
};

// Grid, cell lengths and distances all differ among themselves, so values that change places are
// noticed. The symbol is in upper case because the comparison raises Fourier's symbol to upper
// case first.
Map_Input_Data Base_Values() {
  Map_Input_Data d;
  d.Title = "Mixed Case Title of a map";
  ORBX_Cell::Build_Cell_Metrics({5.6402f, 6.25f, 7.125f}, {90.0f, 101.5f, 90.0f}, d.Cell);
  d.Spg_Symbol = "P 21/C";
  d.Fourier_Kind = 3;
  d.F000 = 112.0f;
  d.Scale = 1.25f;
  d.Grid = {32, 48, 64};
  d.Refl_File = "p21c.fou";
  d.Refl_Columns = {1, 2, 3, 4, 5, 6, 7, 0, 0};
  d.S_Min = 0.05f;
  d.S_Max = 0.6f;
  d.Sigma_Cut = 2.5f;
  d.Peak_Count = 12;
  d.List_Code = 3;
  d.Dist_Dmin = 1.2f;
  d.Dist_Dmax = 3.1f;
  d.Angle_Dmax = 2.6f;
  // The list must be allocated before its two entries are filled.
  ORBX_Atoms::Allocate_Atom_List(2, d.Atoms);
  d.Atoms.atom[0].label = "Na1";
  d.Atoms.atom[0].x = {0.125f, 0.25f, 0.375f};
  d.Atoms.atom[0].occ = 0.5f;
  d.Atoms.atom[1].label = "Cl1";
  d.Atoms.atom[1].x = {0.5f, 0.0f, 0.75f};
  // An occupancy of 0 is left off the atom's line, and the reader must still give 0 back.
  d.Atoms.atom[1].occ = 0.0f;
  return d;
}

// Every value the writer puts on a line comes back from Fourier's reader
// and from GHarmesk's reader (title in lower case, kind 7 as 6, the binary
// map requested).
const Written_Case Cases[] = {
    {"Base", [](Map_Input_Data&) {}},
    {"LongCellAndLargeGrid",
     [](Map_Input_Data& d) {
       // Lengths and grid counts with more digits than the base values. The length check is
       // relative: 1000.5 may come back 0.05 off, 99.9999 only 0.005.
       ORBX_Cell::Build_Cell_Metrics({123.4567f, 1000.5f, 99.9999f}, {90, 90, 120}, d.Cell);
       d.Spg_Symbol = "P 63";
       d.Grid = {1024, 1000, 8};
     }},
    {"NamesWithBlanks",
     [](Map_Input_Data& d) {
       // Both names contain a blank, so a reader that stops at the first one returns a shortened
       // name and fails the comparison.
       d.Refl_File = "my data.fou";
       d.Atoms_File = "the atoms.atm";
     }},
    {"PattersonFosq", [](Map_Input_Data& d) { d.Fourier_Kind = 4; }},
    {"PattersonFcsq", [](Map_Input_Data& d) { d.Fourier_Kind = 5; d.Grid = {0, 0, 0}; }},
    {"UserKind", [](Map_Input_Data& d) { d.Fourier_Kind = 7; d.List_Code = 1; d.Peak_Count = 0; }},
    {"AtomsFileOnly", [](Map_Input_Data& d) { d.Atoms_File = "x.atm"; d.List_Code = 2; }},
    {"NoLimits", [](Map_Input_Data& d) { d.S_Min = d.S_Max = d.Sigma_Cut = 0; d.List_Code = 0; }},
};

class Written_Control_File : public ::testing::TestWithParam<Written_Case> {};

TEST_P(Written_Control_File, ReadsBackToTheSameValuesInBothReaders) {
  const fs::path dir = Scratch_Dir();
  Map_Input_Data d = Base_Values();
  GetParam().change(d);
  // Puts the files that the control file names beside it. The names carry no directory, which is
  // why the working directory is changed before Fourier's reader runs.
  Write_File(dir / d.Refl_File, "   1   0   0   10.0   9.0   0.5   0.0\n");
  if (!d.Atoms_File.empty()) Write_File(dir / d.Atoms_File, "C1 0.1 0.2 0.3\n");
  ASSERT_TRUE(GHarmesk::Write_Map_Control_File((dir / "run.inp").string(), d));
  // The title and the atoms file's name take their whole fields.
  for (const std::string& l : Lines(Read_File(dir / "run.inp"))) {
    // The prefix is 8 characters long, so the 25-character title is padded to a line of 88. The
    // atoms file line appears only in some cases; where it is absent, its check does not run.
    if (l.rfind(" Title  ", 0) == 0) EXPECT_EQ(l.size(), 8u + 80u) << l;
    if (l.rfind(" File atom ", 0) == 0) EXPECT_EQ(l.size(), 11u + 150u) << l;
  }

  // Fourier's reader.
  Fourier_Run::Fourier_Job job;
  Fourier_Run::Init_Fourier_Job(job);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  Fourier_Run::Read_Fourier_Command_Line(job, {"run.inp"});
  Fourier_Run::Open_Fourier_Files(job);
  ASSERT_FALSE(job.Run_Error);
  Fourier_Run::Read_Fourier_Inp(job);
  Fourier_Run::Close_Fourier_Files(job);
  fs::current_path(here);
  ASSERT_FALSE(job.Run_Error) << Read_File(dir / "run.fout");
  // The readers lower the title's case, so the expected one is lowered too, and trimmed of blanks.
  EXPECT_EQ(job.Title, GHarmesk::Trimmed(ORBX_Text::Lower_Case_Copy(d.Title)));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(job.Cell.lengths[i], d.Cell.lengths[i], 5e-5f * d.Cell.lengths[i]) << i;
    // Ordinary angles are written with two decimals, so rounding moves them by at most 0.005.
    EXPECT_NEAR(job.Cell.angles[i], d.Cell.angles[i], 5e-3f) << i;
  }
  EXPECT_EQ(ORBX_Text::Upper_Case_Copy(GHarmesk::Trimmed(job.SpG.HM_Symbol)), d.Spg_Symbol);
  EXPECT_EQ(job.Synthesis_Type, d.Fourier_Kind == 7 ? 6 : d.Fourier_Kind);
  // A grid of 0 0 0 sets no expectation for Fourier's reader; GHarmesk's reader must return the
  // three zeros, as checked further down.
  if (d.Grid[0] > 0) { EXPECT_EQ(job.Grid, d.Grid); }
  EXPECT_FLOAT_EQ(job.F000, d.F000);
  EXPECT_FLOAT_EQ(job.Scale, d.Scale);
  EXPECT_NEAR(job.S_Min, d.S_Min, 1e-4f);
  EXPECT_NEAR(job.S_Max, d.S_Max, 1e-4f);
  EXPECT_NEAR(job.Sigma_Cut, d.Sigma_Cut, 1e-4f);
  EXPECT_EQ(job.Refl_Columns, d.Refl_Columns);
  EXPECT_EQ(job.Fou_Name, d.Refl_File);
  EXPECT_EQ(job.Peaks_Wanted, d.Peak_Count);
  EXPECT_EQ(job.List_Mode, d.List_Code);
  // The three distances are compared only for list codes 2 and 3; the cases with codes 0 and 1 say
  // nothing about them.
  if (d.List_Code >= 2) {
    EXPECT_NEAR(job.Dist_Min, d.Dist_Dmin, 1e-3f);
    EXPECT_NEAR(job.Dist_Max, d.Dist_Dmax, 1e-3f);
    EXPECT_NEAR(job.Angle_Dist, d.Angle_Dmax, 1e-3f);
  }
  // Atoms come either from the control file or from a file of their own. In the second case only
  // the file's name is compared, although d still holds the two base atoms.
  if (d.Atoms_File.empty()) {
    ASSERT_EQ(job.Atoms.natoms, d.Atoms.natoms);
    for (int i = 0; i < d.Atoms.natoms; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(job.Atoms.atom[i].x[k], d.Atoms.atom[i].x[k], 1e-4f);
  } else {
    EXPECT_EQ(job.Atm_Name, d.Atoms_File);
  }

  // GHarmesk's reader.
  Map_Input_Data back;
  std::string message;
  ASSERT_TRUE(GHarmesk::Read_Map_Control_File((dir / "run.inp").string(), back, message)) << message;
  // The title and the kind are held against what Fourier's reader returned, so the two readers
  // must agree with each other as well as with the input.
  EXPECT_EQ(back.Title, job.Title);
  EXPECT_EQ(back.Spg_Symbol, d.Spg_Symbol);
  EXPECT_EQ(back.Fourier_Kind, job.Synthesis_Type);
  EXPECT_EQ(back.Grid, (d.Grid[0] > 0 ? d.Grid : std::array<int, 3>{}));
  EXPECT_EQ(back.Refl_Columns, d.Refl_Columns);
  EXPECT_EQ(back.Refl_File, d.Refl_File);
  EXPECT_EQ(back.Atoms_File, d.Atoms_File);
  // Base_Values never sets this flag; it comes back true because the writer asks for the binary
  // map itself.
  EXPECT_TRUE(back.Binary_Output);
  EXPECT_EQ(back.Peak_Count, d.Peak_Count);
  EXPECT_EQ(back.List_Code, d.List_Code);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back.Cell.lengths[i], d.Cell.lengths[i], 5e-5f * d.Cell.lengths[i]);
  if (d.Atoms_File.empty()) {
    ASSERT_EQ(back.Atoms.natoms, 2);
    EXPECT_EQ(back.Atoms.atom[0].label, "Na1");
    EXPECT_NEAR(back.Atoms.atom[0].occ, 0.5f, 1e-4f);
    EXPECT_EQ(back.Atoms.atom[1].occ, 0.0f);
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, which binds the name of every new case.
INSTANTIATE_TEST_SUITE_P(Values, Written_Control_File, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Labels follow the fixed order h k l fo fc si ph, each with a blank after it, and a position of 0
// adds none. Two labels may share a position, as fo and fc do at 4. With no position at all a
// default line is given, ending in "phase" without a blank.
TEST(Control_File_Writer, FormLineFollowsThePositions) {
  EXPECT_EQ(GHarmesk::Form_Column_Text({1, 2, 3, 4, 5, 6, 7, 0, 0}), "h k l fo fc si ph ");
  EXPECT_EQ(GHarmesk::Form_Column_Text({1, 2, 3, 5, 0, 0, 0, 0, 0}), "h k l fo ");
  EXPECT_EQ(GHarmesk::Form_Column_Text({1, 2, 3, 4, 4, 0, 0, 0, 0}), "h k l fo fc ");
  EXPECT_EQ(GHarmesk::Form_Column_Text({}), "h k l fo fc phase");
  // The fixed layout of ordinary values is kept.
  const std::string text = GHarmesk::Map_Control_Text(Base_Values());
  EXPECT_TRUE(Contains(text, " Cell   5.6402  6.2500  7.1250   90.00  101.50   90.00\n")) << text;
  EXPECT_TRUE(Contains(text, " Atom  Na1   0.1250  0.2500  0.3750   0.500\n")) << text;
  // The second atom's occupancy is 0, so its line ends after the coordinates, unlike the line of
  // Na1.
  EXPECT_TRUE(Contains(text, " Atom  Cl1   0.5000  0.0000  0.7500\n")) << text;
  EXPECT_TRUE(Contains(text, " Grid   32  48  64\n"));
  EXPECT_TRUE(Contains(text, " Scan     12\n"));
  // List code 3 gives the word "dist" with the smallest distance, the largest and the one for
  // angles, in that order.
  EXPECT_TRUE(Contains(text, " List dist   1.200  3.100  2.600\n"));
}

// The text may hold more than one line, separated by a newline; the test puts it between a title
// and an end line.
struct Reader_Case {
  const char* lines;
  bool ok;
  const char* message;  // part of the message
};

class Lenient_Reader : public ::testing::TestWithParam<Reader_Case> {};

TEST_P(Lenient_Reader, FlagsGrammarErrorsNamingTheLine) {
  const Reader_Case& c = GetParam();
  Map_Input_Data d;
  std::string message;
  const auto lines = Lines(std::string(" Title t\n") + c.lines + "\n End\n");
  EXPECT_EQ(GHarmesk::Read_Map_Control_Lines(lines, d, message), c.ok) << message;
  EXPECT_TRUE(Contains(message, c.message)) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Lenient_Reader,
    ::testing::Values(Reader_Case{" Grid 1 2", false, "line 2: the grid"},
                      Reader_Case{" Atom 12 0 0 0", false, "line 2: the atom has no name"},
                      Reader_Case{" Atom C1 0 0", false, "line 2: the atom needs"},
                      Reader_Case{" Atom C1 1e99 0 0", false, "line 2: a number is out of range"},
                      Reader_Case{" Cell 5 5 1e40 90 90 90", false, "line 2: a number is out of"},
                      Reader_Case{" Scan", false, "line 2"},
                      Reader_Case{" Reflec Srange 0.1", false, "line 2"},
                      Reader_Case{" List dist 1", false, "line 2"},
                      Reader_Case{" Form", false, "line 2"},
                      Reader_Case{" Tran matr 1 0 0\n 0 1", false, "line 3"},
                      Reader_Case{" Cell 1 2 3", true, ""},
                      Reader_Case{" Misspelt key", true, ""},
                      Reader_Case{" Fourier xyz", true, ""},
                      Reader_Case{" Form h k l q fo", true, ""}));

TEST(Lenient_Reader, KeepsValuesBeforeAnErrorAndTheOddForms) {
  Map_Input_Data d;
  std::string message;
  const auto lines = Lines(
      " Title  My Map\n Spgr p 21/c extra words here\n Atom LongLabel 0.1 0.2 0.3 -0.5\n"
      " Form h k l q fo\n List dist 3.0 1.0\n File bin\n Grid 8 8\n Scan 4\n");
  // The grid has two numbers instead of three, so reading fails there. What was read before it
  // stays in d, and the "Scan" line after it is never taken.
  EXPECT_FALSE(GHarmesk::Read_Map_Control_Lines(lines, d, message));
  EXPECT_EQ(d.Title, "my map");
  // The symbol is raised to upper case and cut, losing the last two words of the line.
  EXPECT_EQ(d.Spg_Symbol, "P 21/C EXTRA");
  ASSERT_EQ(d.Atoms.natoms, 1);
  // Labels keep four characters, so "LongLabel" becomes "Long".
  EXPECT_EQ(d.Atoms.atom[0].label, "Long");
  EXPECT_EQ(d.Atoms.atom[0].occ, -0.5f);  // exactly four numbers: the fourth
  EXPECT_EQ(d.Refl_Columns[3], 5);        // "q" still counts as a position
  // The distances 3.0 and 1.0 are put in ascending order. With no third number given, the distance
  // for angles takes the larger, 3.0.
  EXPECT_FLOAT_EQ(d.Dist_Dmin, 1.0f);
  EXPECT_FLOAT_EQ(d.Angle_Dmax, 3.0f);
  EXPECT_TRUE(d.Binary_Output);
  EXPECT_EQ(d.Peak_Count, 0);  // after the error
}

}  // namespace

// The control file of the NaCl listing as users' machines and editors hand
// it over (CRLF line ends, a byte-order mark, trailing blanks, no newline
// at the end, tabs for blanks, indented, comment and blank lines, keywords
// in any case, line ends of a lone CR): read to the values of the plain
// file, which write the same control file.
TEST(GHarmesk_Control_File_Variants, EveryVariantReadsToThePlainFilesValues) {
  using namespace Text_Variants;
  const std::filesystem::path dir = Fourier_Test::Scratch_Dir();
  // The Fourier program's control file of its NaCl listing.
  const std::string plain = Fourier_Test::Read_File(std::filesystem::path(ORBX_TEST_DATA_DIR).parent_path() /
                                                    "fourier" / "tests" / "data" / "nacl_listing.inp");
  ASSERT_FALSE(plain.empty());
  // Reads one variant into fresh data and writes that back as control text, so a single string
  // comparison covers every value the writer puts out. A refused file must come with a message.
  const auto read = [&](const std::string& name, const std::string& text, bool& ok) {
    Fourier_Test::Write_File(dir / name, text);
    GHarmesk::Map_Input_Data data;
    std::string message;
    ok = GHarmesk::Read_Map_Control_File((dir / name).string(), data, message);
    EXPECT_TRUE(ok || !message.empty());
    return GHarmesk::Map_Control_Text(data);
  };
  bool ok = false;
  // The plain file's text is the standard for all variants, so the test stops here if that file
  // cannot be read.
  const std::string want = read("plain.inp", plain, ok);
  ASSERT_TRUE(ok);
  Keyword_File file;
  // Only lines with content that are not comments get a leading tab or a keyword in another case.
  // The test for an empty line must come first, since l[0] is looked at next.
  file.leading_tab = [](const std::string& l) { return !l.empty() && l[0] != '!'; };
  file.keyword = file.leading_tab;
  file.lone_cr_reads = true;
  For_Each_Case(Keyword_File_Cases(file), plain, [&](const Case& c, const std::string& text) {
    EXPECT_EQ(read(c.variant.name + ".inp", text, ok), want);
    // Each variant must both be marked as readable and be read.
    EXPECT_TRUE(ok && c.reads);
  });
  // Here the content is unchanged and only the file's name is unusual.
  EXPECT_EQ(read(Awkward_Name("nacl") + ".inp", plain, ok), want);
}
