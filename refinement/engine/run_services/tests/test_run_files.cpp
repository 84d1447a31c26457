// The files of a run by kind: names, fallbacks, units and failure texts.
#include "engine/run_services/run_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/engine_test_support.h"
#include "text_math/file_units.h"

namespace {

using namespace Run_Services;
namespace fs = std::filesystem;

// Fixture for the tests of Open_Run_File. The state it drives is process-wide (Run_Files,
// Front_End, the pattern records and the file units), so Reset brings it to a known start before
// each test and the units are closed afterwards. A test places files in the working directory,
// which scratch_ must have made a scratch one, calls Open_Run_File with a kind and two numbers,
// and then reads the outcome from Run_Files or asks File_Units which unit holds a name. scratch_
// is a member, so it outlives TearDown and the units are closed before it is destroyed.
class Run_Files_Test : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { File_Units::Close_All_Units(); }
  // Static and separate from SetUp because the table test and the stopped-run test call it again
  // between their rounds.
  static void Reset() {
    File_Units::Close_All_Units();
    // Replacing the whole state also clears open_error, which a later successful open does not do
    // by itself.
    Run_Files() = Run_File_State{};
    Front_End_State& fe = Front_End();
    fe.pcr_code = "lab6";
    // The tables count from 1. Pattern 1 gets the bare name, the others their number: lab6d,
    // lab6d2, lab6d3.
    for (int p = 1; p <= 3; ++p) {
      fe.data_name[p] = "lab6d" + std::string(p == 1 ? "" : std::to_string(p));
      // A blank extension makes kind 5 search through its list of extensions; a given one would be
      // tried as it is.
      fe.data_ext[p] = "";
    }
    Data_Model::Pattern(1).Int_Flag = false;
    // The resolution file (kind 13) takes its name from this field and not from the code lab6.
    Data_Model::Pattern(1).irf_name = "inst.irf";
  }
  Engine_Test::Scratch_Directory scratch_;
};

// One row of the table: the files that exist beforehand, the suffix switch, the three arguments
// and the expected result. The message is compared only when `opened` is empty, so a row describes
// either a success or a failure.
struct Name_Case {
  const char* name;
  std::vector<const char*> existing;
  bool suffix_on;
  // In the order of the arguments of Open_Run_File. With the suffix on, d appears after an
  // underscore; k appears as digits behind the code for the kinds that use it, as in kind 18 with
  // k = 2, which gives lab62.atm.
  int kind, d, k;
  const char* opened;  // the name opened, or "" for a failure
  const char* message;
};

TEST_F(Run_Files_Test, KindsOpenTheirNamesAndFallbacks) {
  // How the profile rows (kind 11) build their names: with the suffix on, d = 2 and k = -1 give
  // lab6_2.prf, k = -2 adds the digit 2 for lab6_22.prf, and d = 0 leaves a bare underscore,
  // lab6_.prf. With the suffix off, k = -12 gives lab612.prf. For the structure input (kind 17) d
  // selects the extension instead: 0 gives .ins and 1 gives .inp.
  const Name_Case cases[] = {
      {"control file", {"lab6.pcr"}, false, 1, 1, 1, "lab6.pcr", ""},
      {"control file missing", {}, false, 1, 1, 1, "", " => Error opening file: lab6.pcr Unit: 1"},
      {"new control file", {"lab6.new"}, false, -1, 1, 1, "lab6.new", ""},
      {"symmetry file", {}, false, 3, 1, 1, "lab6.sym", ""},
      {"profile file", {}, false, 11, 1, 0, "lab6.prf", ""},
      {"profile file with suffix", {}, true, 11, 2, -1, "lab6_2.prf", ""},
      {"profile file with suffix, no pattern", {}, true, 11, 0, 0, "lab6_.prf", ""},
      {"profile file of a phase", {}, true, 11, 2, -2, "lab6_22.prf", ""},
      {"profile file of a phase, one pattern", {}, false, 11, 1, -12, "lab612.prf", ""},
      {"data file by its extension", {"lab6d.dat"}, false, 5, 1, 1, "lab6d.dat", ""},
      {"data file found as csv", {"lab6d.csv"}, false, 5, 1, 1, "lab6d.csv", ""},
      {"no data file",
       {},
       false,
       5,
       1,
       1,
       "",
       " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=lab6d Unit: 4"},
      {"reflections of the code", {"lab63.hkl"}, false, 6, 1, 3, "lab63.hkl", ""},
      {"reflections of another program", {"hkl3.hkl"}, false, 6, 1, 3, "hkl3.hkl", ""},
      {"integrated intensities of the data file",
       {"lab6d_1.int"},
       true,
       6,
       1,
       3,
       "lab6d_1.int",
       ""},
      {"no reflection file",
       {},
       false,
       6,
       1,
       3,
       "",
       " => Error opening a (hkl)-file: lab63.hkl,hkl3.hkl,lab6d.int Unit:15"},
      {"Fourier file", {}, true, 7, 3, 1, "lab6_3.fou", ""},
      {"reflection output", {}, false, 8, 1, 1, "lab6.hkl", ""},
      {"simulation", {}, false, 14, 1, 1, "lab6.sim", ""},
      {"scheme", {}, false, 15, 1, 4, "lab64.sch", ""},
      {"updated control file", {}, false, 16, 1, 1, "lab6.new", ""},
      {"structure input, d = 0", {}, false, 17, 0, 1, "lab6.ins", ""},
      {"structure input, d = 1", {}, false, 17, 1, 1, "lab6.inp", ""},
      {"atoms", {}, false, 18, 1, 2, "lab62.atm", ""},
      {"sub file", {}, true, 19, 2, 2, "lab62_2.sub", ""},
      {"shape file of the code", {"lab6.shp"}, false, 20, 1, 1, "lab6.shp", ""},
      {"shape file falls back", {"global.shp"}, false, 20, 1, 1, "global.shp", ""},
      {"no shape file", {}, false, 20, 1, 1, "", " => Error opening file: global.shp Unit:24"},
      {"correction file falls back", {"cor_2.cor"}, true, 21, 2, 1, "cor_2.cor", ""},
      {"cluster file of pattern 1", {}, true, 22, 1, 5, "lab65_cltr.int", ""},
      {"cluster file of pattern 2", {}, true, 22, 2, 5, "lab65_2_cltr.int", ""},
      {"micro-structure file", {}, true, 24, 2, 1, "lab61_2.mic", ""},
      {"spf", {}, false, 25, 1, 1, "lab6.spf", ""},
      {"edma input", {}, false, 26, 1, 1, "edma.input", ""},
      {"background of the code", {"lab6_2.bac"}, true, 12, 2, 1, "lab6_2.bac", ""},
      {"background of the data file", {"lab6d.bac"}, false, 12, 1, 1, "lab6d.bac", ""},
      {"no background",
       {},
       false,
       12,
       1,
       1,
       "",
       " => Error opening a BAC-file: lab6.bac   - or - lab6d.bac"},
      {"background written", {}, false, -12, 1, 1, "lab6.bac", ""},
      {"resolution file", {"inst.irf"}, false, 13, 1, 1, "inst.irf", ""},
      {"no resolution file",
       {},
       false,
       13,
       1,
       1,
       "",
       "Error opening Instrumental Resolution File: inst.irf"},
      {"unknown kind", {}, false, 23, 1, 1, "", " => Illegal option nopf: 23"},
      {"unknown kind, negative", {}, false, -5, 1, 1, "", " => Illegal option nopf: -5"},
  };
  for (const Name_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed in each round: without it the error of a failing row would still be set when the next
    // row expects success.
    Reset();
    // Empties the directory, so that a file of an earlier row cannot satisfy a fallback of a later
    // one. This runs after Reset has closed the units.
    for (const fs::path& p : fs::directory_iterator(".")) fs::remove_all(p);
    for (const char* e : c.existing) Engine_Test::Write_Text_File(e, "x\n");
    // Set after Reset, which puts a fresh state in place and would undo it.
    Run_Files().suffix_on = c.suffix_on;
    Open_Run_File(c.kind, c.d, c.k);
    const Run_File_State& s = Run_Files();
    // An empty `opened` marks a row that must fail.
    if (*c.opened) {
      EXPECT_EQ(s.open_error, 0);
      EXPECT_EQ(s.open_name, c.opened);
      // The name must be connected, and to the very unit that Run_File_Unit reports for the kind;
      // this holds for the negative kinds too.
      EXPECT_EQ(File_Units::Unit_Of_File(c.opened), Run_File_Unit(c.kind));
    } else {
      EXPECT_EQ(s.open_error, -1);
      EXPECT_EQ(s.open_message, c.message);
    }
  }
}

// Kind 1 tries one name and kind 5 several, and neither attempt may leave an empty file behind,
// since a later search would then find it.
TEST_F(Run_Files_Test, FailedOpensCreateNothing) {
  Open_Run_File(1, 1, 1);
  Open_Run_File(5, 1, 1);
  EXPECT_TRUE(fs::is_empty("."));
}

// data_ext works both ways: it is the extension to try and, after a search, the one the search
// ended on.
TEST_F(Run_Files_Test, TheDataFileExtensionNamesTheFormatThatWorked) {
  Engine_Test::Write_Text_File("lab6d.csv", "1 2\n");
  Open_Run_File(5, 1, 1);
  EXPECT_EQ(Front_End().data_ext[1], ".csv");
  File_Units::Close_All_Units();
  Run_Files() = Run_File_State{};
  // The search has stored ".csv" here; left in place, it would be taken as a given extension and
  // no search would follow.
  Front_End().data_ext[1] = "";
  fs::remove("lab6d.csv");
  Open_Run_File(5, 1, 1);
  // No file matches now, so the field keeps the last extension tried.
  EXPECT_EQ(Front_End().data_ext[1], ".xrdml");
  // A given extension is tried as it is; ".dat" is not tried then.
  Engine_Test::Write_Text_File("lab6d.dat", "1 2\n");
  Engine_Test::Write_Text_File("lab6d.xy", "1 2\n");
  Front_End().data_ext[1] = ".xy";
  Open_Run_File(5, 1, 1);
  // Only the name is checked: open_error still holds the failure of the search before, because
  // nothing has cleared it.
  EXPECT_EQ(Run_Files().open_name, "lab6d.xy");
}

// Kind 6 records in alt_hkl_input which name it found, and kind 10 chooses its output name by that
// flag, so kind 6 has to run first. With hkl3.hkl as input the output becomes hkl_out3.hkl and the
// input is not overwritten.
TEST_F(Run_Files_Test, TheReflectionOutputAvoidsTheInputOfAnotherProgram) {
  Engine_Test::Write_Text_File("hkl3.hkl", "input\n");
  Open_Run_File(6, 1, 3);
  EXPECT_TRUE(Run_Files().alt_hkl_input);
  Open_Run_File(10, 1, 3);
  EXPECT_EQ(Run_Files().open_name, "hkl_out3.hkl");
  // hkl3.hkl is still present, so the next open also shows that the name built from the code wins
  // over it.
  Engine_Test::Write_Text_File("lab63.hkl", "own\n");
  Open_Run_File(6, 1, 3);
  EXPECT_FALSE(Run_Files().alt_hkl_input);
  Open_Run_File(10, 1, 3);
  EXPECT_EQ(Run_Files().open_name, "lab63.hkl");
}

// One call with kind 2 opens two files. Run_File_Unit(2) gives the unit of the listing only; the
// summary has to be asked for through Summary_Unit.
TEST_F(Run_Files_Test, TheListingAndTheSummaryOpenTogether) {
  Open_Run_File(2, 1, 1);
  EXPECT_EQ(Run_Files().open_error, 0);
  EXPECT_EQ(File_Units::Unit_Of_File("lab6.out"), 7);
  EXPECT_EQ(File_Units::Unit_Of_File("lab6.sum"), 8);
  EXPECT_EQ(Run_File_Unit(2), 7);
  EXPECT_EQ(Summary_Unit(), 8);
}

// The files of a run stopped by a fault: the listing and the summary
// replace the older ones when kept, the other written files are abandoned
// (the older file stays, no temporary is left) and a file read in place is
// closed, never removed; without keeping, every older file stays.
TEST_F(Run_Files_Test, AStoppedRunKeepsItsListingsAndAbandonsTheRest) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    Reset();
    for (const char* f : {"lab6.pcr", "lab6.out", "lab6.sum", "lab6.sym"})
      Engine_Test::Write_Text_File(f, "older\n");
    // The control file is opened for reading, the listing, summary and symmetry file for writing;
    // each has an older version on disk.
    Open_Run_File(1, 0, 0);
    Open_Run_File(2, 0, 0);
    Open_Run_File(3, 0, 0);
    ASSERT_EQ(Run_Files().open_error, 0);
    // The control file is left out, as it is only read.
    for (const int u : {Run_File_Unit(2), Summary_Unit(), Run_File_Unit(3)})
      File_Units::Write_Line(u, "newer");
    Close_Run_Files(keep);
    for (const int u : {Run_File_Unit(1), Run_File_Unit(2), Summary_Unit(), Run_File_Unit(3)})
      EXPECT_FALSE(File_Units::Is_Connected(u)) << u;
    // Only the listing and the summary depend on `keep`; the symmetry and control files must read
    // "older" in both rounds.
    const std::string listing = keep ? "newer" : "older";
    EXPECT_EQ(Engine_Test::Read_Lines("lab6.out"), std::vector<std::string>{listing});
    EXPECT_EQ(Engine_Test::Read_Lines("lab6.sum"), std::vector<std::string>{listing});
    EXPECT_EQ(Engine_Test::Read_Lines("lab6.sym"), std::vector<std::string>{"older"});
    EXPECT_EQ(Engine_Test::Read_Lines("lab6.pcr"), std::vector<std::string>{"older"});
    for (const auto& e : fs::directory_iterator("."))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST_F(Run_Files_Test, AppendingKindsKeepWhatTheFileHeld) {
  Engine_Test::Write_Text_File("lab6.rpa", "first run\n");
  // Kind 4 finds a file and must write behind its line; kind 9 finds none and must create it.
  Open_Run_File(4, 1, 1);
  File_Units::Write_Line(Run_File_Unit(4), "second run");
  Open_Run_File(9, 1, 1);
  File_Units::Write_Line(Run_File_Unit(9), "saved");
  // The units are closed before the files are read back, so that what was written has reached
  // them.
  File_Units::Close_All_Units();
  EXPECT_EQ(Engine_Test::Read_Lines("lab6.rpa"),
            (std::vector<std::string>{"first run", "second run"}));
  EXPECT_EQ(Engine_Test::Read_Lines("lab6.sav"), std::vector<std::string>{"saved"});
}

TEST_F(Run_Files_Test, TheSuffixFollowsTheRun) {
  // Kind 1000 is used here for its effect on the switch: it turns the suffix on for the opens that
  // follow.
  Open_Run_File(1000, 0, 0);
  EXPECT_TRUE(Run_Files().suffix_on);
  Open_Run_File(11, 3, 0);
  EXPECT_EQ(Run_Files().open_name, "lab6_3.prf");
  EXPECT_EQ(Run_Files().file_suffix, "_3");
  // The next run has one pattern: the run clears the switch at its start.
  Run_Files().suffix_on = false;
  Open_Run_File(11, 1, 0);
  EXPECT_EQ(Run_Files().open_name, "lab6.prf");
  // The suffix text is worked out anew at the open, so the "_3" of the earlier run does not
  // survive.
  EXPECT_EQ(Run_Files().file_suffix, "");
}

TEST_F(Run_Files_Test, AUnitHeldElsewhereIsLeftAlone) {
  ASSERT_EQ(File_Units::Open(
                17, "mine.txt",
                {.status = File_Units::Status::Replace, .action = File_Units::Action::Write}),
            0);
  Open_Run_File(11, 1, 0);
  EXPECT_EQ(Run_Files().open_error, 0);
  EXPECT_EQ(File_Units::Unit_Of_File("mine.txt"), 17);
  EXPECT_NE(Run_File_Unit(11), 17);
  EXPECT_EQ(File_Units::Unit_Of_File("lab6.prf"), Run_File_Unit(11));
  // A unit this routine opened is reopened in place.
  Open_Run_File(3, 1, 1);
  Open_Run_File(3, 1, 1);
  EXPECT_EQ(Run_File_Unit(3), 3);
}

// The second open succeeds, as the connected unit shows, yet the error and message of the first
// remain. Several opens can therefore be checked once at the end, but a caller that wants the
// result of one open must clear the state before it.
TEST_F(Run_Files_Test, TheErrorStaysUntilTheCallerClearsIt) {
  Open_Run_File(1, 1, 1);
  Engine_Test::Write_Text_File("lab6.pcr", "x\n");
  Open_Run_File(1, 1, 1);
  EXPECT_EQ(Run_Files().open_error, -1);
  EXPECT_EQ(Run_Files().open_message, " => Error opening file: lab6.pcr Unit: 1");
  EXPECT_EQ(File_Units::Unit_Of_File("lab6.pcr"), 1);
}

}  // namespace
