// The job file: the template, what a written job reads back, and the
// keyword rules of the reading.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "calculators/grenalt/grenalt_job.h"
#include "calculators/test_support/calculator_test_support.h"

using namespace Grenalt_Job;
using Calculator_Test::Scratch_Dir;
using Calculator_Test::Write_File;

namespace {

// Returns the reader's own code, which the tests below see as 0 for a job read, 1 for a refusal
// with msg set, and -1 for a blank name. The state is not reset here, so a test that counts on
// defaults calls Reset_Job_Defaults first.
int Read(Job_State& s, const std::string& file, std::string& msg) {
  s.job_file = file;
  return Read_Pattern_Job(s, msg);
}

}  // namespace

TEST(GrenaltJobFile, TemplateReadsBackAsTheSrTiO3Job) {
  Scratch_Dir dir("template");
  Job_State s;
  Reset_Job_Defaults(s);
  // A step other than the default 0.05, so a template written with a fixed step, or a Pattern line
  // that falls back to its defaults, fails the check after the read.
  s.job.Step = 0.025f;
  std::string msg;
  ASSERT_TRUE(Write_Pattern_Template(s, "SrTiO3_Template.cfl", msg)) << msg;
  EXPECT_EQ(s.code, "SrTiO3_Template");
  EXPECT_EQ(s.data_file, "SrTiO3_Template_grenalt.dat");
  // Emptied so that the name checked after the read has to come from the read, not from the write
  // before it.
  s.data_file.clear();
  ASSERT_EQ(Read(s, "SrTiO3_Template.cfl", msg), 0) << msg;
  EXPECT_EQ(s.job.title, "Powder diffraction pattern calculation for SrTiO3");
  EXPECT_EQ(s.job.job_type, 1);
  EXPECT_FLOAT_EQ(s.job.Step, 0.025f);
  EXPECT_EQ(s.data_file, "SrTiO3_Template_grenalt.dat");
  EXPECT_EQ(s.atoms.natoms, 3);
  EXPECT_EQ(s.group.Group_Number, 221);
  EXPECT_FLOAT_EQ(s.cell.lengths[0], 3.9f);
  // The limit is sin(theta)/lambda at a theta of 75 degrees, a two-theta of 150: 0.965926 / 1.56 =
  // 0.619183.
  EXPECT_NEAR(s.max_sintl, std::sin(75.0 * M_PI / 180.0) / 1.56, 1e-6);
}

TEST(GrenaltJobFile, AWrittenJobReadsBackTheSameJob) {
  Scratch_Dir dir("roundtrip");
  Job_State s;
  Reset_Job_Defaults(s);
  std::string msg;
  // The data file supplies the cell, group and atoms; the pattern values are then overwritten with
  // ones that differ from the known defaults (lambda 1.56, step 0.05, U 0.02, X 0.0015), so a
  // keyword lost in writing or reading shows.
  ASSERT_EQ(Read(s, Calculator_Test::Data("p21c.cfl"), msg), 0) << msg;
  s.job.title = "My job: Fe oxalate, 25 K";
  s.job.job_type = 0;
  s.job.lambda = 1.5406f;
  s.job.U = 0.0123f, s.job.V = -0.0045f, s.job.W = 0.0321f, s.job.X = 0.002f;
  s.job.Thmin = 5.0f, s.job.Step = 0.025f, s.job.Thmax = 120.5f;
  s.job.Lorentzian_Size = 1200.0f, s.job.Gaussian_Size = 800.0f;
  s.background = 35.5f;
  s.supercell = true;
  s.supercell_size = {2, 3, 1};
  s.random_box = 0.25f;
  s.all_atoms = true;
  s.reflection_list = true;
  s.data_file = "fe_ox.dat";
  ASSERT_TRUE(Write_Pattern_Job(s, "again.cfl", msg)) << msg;
  // Labels are A8: their first eight characters, left-adjusted.
  const auto written = Calculator_Test::Lines("again.cfl");
  const auto atom = std::find_if(written.begin(), written.end(),
                                 [](const std::string& l) { return l.rfind("Atom ", 0) == 0; });
  ASSERT_NE(atom, written.end());
  // 17 columns are 5 for the keyword and its blank, 8 for the label, 2 blanks and 2 for the
  // symbol. Eight blanks are added before the cut, so a short label is padded: "Fe1" becomes "Fe1"
  // and five blanks.
  EXPECT_EQ(atom->substr(0, 17), "Atom " + (s.atoms.atom[0].label + std::string(8, ' ')).substr(0, 8) +
                                     "  " + s.atoms.atom[0].chem_symbol.substr(0, 2))
      << *atom;

  // A second state, holding only defaults, so that nothing compared below can be left over from s.
  Job_State t;
  Reset_Job_Defaults(t);
  ASSERT_EQ(Read(t, "again.cfl", msg), 0) << msg;
  EXPECT_EQ(t.job.title, s.job.title);
  EXPECT_EQ(t.job.job_type, 0);
  EXPECT_FLOAT_EQ(t.job.lambda, 1.5406f);
  EXPECT_FLOAT_EQ(t.job.U, 0.0123f);
  EXPECT_FLOAT_EQ(t.job.V, -0.0045f);
  EXPECT_FLOAT_EQ(t.job.W, 0.0321f);
  EXPECT_FLOAT_EQ(t.job.X, 0.002f);
  EXPECT_FLOAT_EQ(t.job.Thmin, 5.0f);
  EXPECT_FLOAT_EQ(t.job.Step, 0.025f);
  EXPECT_FLOAT_EQ(t.job.Thmax, 120.5f);
  EXPECT_FLOAT_EQ(t.job.Lorentzian_Size, 1200.0f);
  EXPECT_FLOAT_EQ(t.job.Gaussian_Size, 800.0f);
  EXPECT_FLOAT_EQ(t.background, 35.5f);
  EXPECT_TRUE(t.supercell);
  EXPECT_EQ(t.supercell_size, (std::array<int, 3>{2, 3, 1}));
  EXPECT_FLOAT_EQ(t.random_box, 0.25f);
  EXPECT_TRUE(t.all_atoms);
  EXPECT_TRUE(t.reflection_list);
  EXPECT_EQ(t.data_file, "fe_ox.dat");
  ASSERT_EQ(t.atoms.natoms, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.atoms.atom[i].label, s.atoms.atom[i].label);
    EXPECT_EQ(t.atoms.atom[i].chem_symbol, s.atoms.atom[i].chem_symbol);
    EXPECT_NEAR(t.atoms.atom[i].x[0], s.atoms.atom[i].x[0], 1e-4);
    EXPECT_NEAR(t.atoms.atom[i].biso, s.atoms.atom[i].biso, 1e-4);
    EXPECT_NEAR(t.atoms.atom[i].occ, s.atoms.atom[i].occ, 1e-4);
  }
  EXPECT_EQ(t.group.Group_Number, 14);
}

TEST(GrenaltJobFile, KeywordRules) {
  Scratch_Dir dir("keywords");
  const std::string head = "Cell 5 5 5 90 90 90\nSpgr P 1\n";
  struct Case {
    const char* what;
    std::string body;
    std::function<void(const Job_State&)> check;
  };
  const Case cases[] = {
      // Its value columns begin with the S, so the numbers fail: defaults.
      {"PATTERNS is a PATTERN line", "Pattern 3.0 0.1 100.0\nPATTERNS 2.0 0.1 100.0\n",
       [](const Job_State& s) {
         // The defaults, not the 3.0 and 0.1 of the good line before it: a later line that fails
         // still replaces what an earlier one set.
         EXPECT_FLOAT_EQ(s.job.Thmin, 1.0f);
         EXPECT_FLOAT_EQ(s.job.Step, 0.05f);
       }},
      {"bad numbers give the keyword's defaults", "UVWX 0.1 zz 0.3 0.4\nPattern 3 0.2\n",
       [](const Job_State& s) {
         // One bad number drops the whole group: U is 0.02 although its own 0.1 reads well. The
         // Pattern line, with two numbers of three, falls back the same way.
         EXPECT_FLOAT_EQ(s.job.U, 0.02f);
         EXPECT_FLOAT_EQ(s.job.X, 0.0015f);
         EXPECT_FLOAT_EQ(s.job.Thmin, 1.0f);
         EXPECT_FLOAT_EQ(s.job.Step, 0.05f);
       }},
      {"SUPCEL without Y/N is ignored", "SupCel 2 2 2\n",
       [](const Job_State& s) { EXPECT_FALSE(s.supercell); }},
      {"a keyword after the first atom is ignored", "",
       [](const Job_State& s) { EXPECT_FLOAT_EQ(s.job.lambda, 1.56f); }},
      {"Title with one blank is not a title", "Title Xyz\n",
       [](const Job_State& s) { EXPECT_EQ(s.job.title, "Default Powder Pattern (neutrons)"); }},
      {"JOBTYPE x-rays, blank POWFILE gives the code's name", "JobType   xrays\nPowfile\n",
       [](const Job_State& s) {
         EXPECT_EQ(s.job.job_type, 0);
         EXPECT_EQ(s.data_file, "k_grenalt.dat");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case ends with a Lambda line after the atom; the case with an empty body relies on it,
    // expecting 1.56 and not 2.5.
    Write_File("k.cfl", head + c.body + "Atom Fe Fe 0 0 0 0.5 1\nLambda 2.5\n");
    Job_State s;
    Reset_Job_Defaults(s);
    s.code = "k";
    std::string msg;
    ASSERT_EQ(Read(s, "k.cfl", msg), 0) << msg;
    c.check(s);
  }
}

TEST(GrenaltJobFile, NamesAndFailures) {
  Scratch_Dir dir("names");
  Job_State s;
  std::string msg;
  EXPECT_EQ(Read(s, "  ", msg), -1);
  EXPECT_EQ(Read(s, "job.txt", msg), 1);
  EXPECT_EQ(msg, "Extention file unknown!");
  // There is no nothing.cfl in the scratch folder, so a bare name gets the same message as a wrong
  // extension.
  EXPECT_EQ(Read(s, "nothing", msg), 1);
  EXPECT_EQ(msg, "Extention file unknown!");
  Write_File("x.cfl", "Cell 5 5 5 90 90 90\nSpgr P 1\nLambda 2.0\nAtom Fe Fe 0 0 0 0.5 1\n");
  EXPECT_EQ(Read(s, "x", msg), 0) << msg;
  // The bare name "x" found x.cfl, and the state now holds the completed name.
  EXPECT_EQ(s.job_file, "x.cfl");
  EXPECT_FLOAT_EQ(s.job.lambda, 2.0f);
  // A job of no atoms reads its keywords: the dialog's check tells it has
  // no atoms when it is used.
  Write_File("noat.cfl", "Cell 5 5 5 90 90 90\nSpgr P 1\nLambda 2.5\n");
  EXPECT_EQ(Read(s, "noat.cfl", msg), 0) << msg;
  EXPECT_FLOAT_EQ(s.job.lambda, 2.5f);
  // The same state held one atom from x.cfl, so the count must be cleared by a read that finds
  // none.
  EXPECT_EQ(s.atoms.natoms, 0);
  // A broken structure line: the reader's message, naming the file.
  // A name longer than the message's own text is kept whole.
  for (const std::string bad : {std::string("bad.cfl"), std::string(180, 'b') + ".cfl"}) {
    Write_File(bad, "Cell 5 5 abc 90 90 90\nSpgr P 1\nAtom Fe Fe 0 0 0 0.5 1\n");
    EXPECT_EQ(Read(s, bad, msg), 1);
    // The long name has 184 characters with its extension, and must appear uncut before the line
    // number.
    EXPECT_EQ(msg, "Bad Cell Parameters... (" + bad + ", line 1)");
  }
}
