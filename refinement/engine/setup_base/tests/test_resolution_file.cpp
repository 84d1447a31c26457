// The instrumental resolution file in its three layouts, files shared by
// consecutive patterns, the faults that end the run, and the report.
#include "engine/setup_base/resolution_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/setup_base/init_globals.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"
#include "text_math/file_units.h"

namespace {

using namespace Data_Model;
namespace sink = Run_Services::Message_Sink;
using Resolution_File::Read_Resolution_File;

// Tests call SetUp and TearDown by hand inside loops, so both must stand being run more than once
// in a test. The pattern and phase records are global: without a fresh SetUp, a second reading in
// the same test starts from what the first one left, and several tests below rely on that.
class Resolution_File_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    sink::Set_Echo(false);
    sink::Clear();
    Run_Setup::Init_Globals();
    // With one pattern the reader has no following pattern to keep the file open for and closes it
    // after the block. Tests of shared files raise NPATT before they read.
    Global().NPATT = 1;
    // The PROF test depends on this count: phases 1 and 2 take the values of the line, phase 3
    // must stay untouched.
    Global().NPHASE = 2;
  }
  // A failed ASSERT leaves a test early, possibly with files open, so the reader's file and the
  // listing on unit 7 are both closed here. Unit 7 is closed even after tests that did not open
  // it.
  void TearDown() override {
    Resolution_File::Close_Resolution_File();
    File_Units::Close(7);
  }
  // Pattern p reads `text` from its file.
  void Give(int p, const std::string& name, const std::string& text, int ireso, int ixunit = 0) {
    // Give only writes the file and points the pattern at it. It neither reads nor closes
    // anything, so a file that the reader still holds open stays open across this call.
    Engine_Test::Write_Text_File(name, text);
    Pattern(p).irf_name = name;
    Pattern(p).IRESO = ireso;
    Pattern(p).IXUNIT = ixunit;
  }
  // Faults in opening and faults in reading are both seen through this one flag, with their text
  // in open_message.
  static bool Failed() { return Run_Services::Run_Files().open_error != 0; }
  static const std::string& Message() { return Run_Services::Run_Files().open_message; }
  // Built once per test, so calling SetUp by hand does not renew it; loops that reuse a name such
  // as bad.irf write over the file of the case before.
  Engine_Test::Scratch_Directory scratch_;
};

// ---- layout B -------------------------------------------------------------------

struct Keyword_Case {
  const char* name;
  std::string lines;                            // the keyword lines before the parameter line
  // May be null when the state after SetUp will do. It cannot set irf_name, IRESO or IXUNIT to any
  // effect, as Give assigns them afterwards.
  std::function<void(Pattern_Record&)> before;  // the pattern before the reading
  // Called without a null test, so a case has to supply it.
  std::function<void(const Pattern_Record&)> check;
};

TEST_F(Resolution_File_Test, KeywordLinesOfTheConstantWavelengthLayout) {
  // Several JOBT and GEOM cases seed a starting value through `before`, since the result depends
  // on it or the point is that it survives. The same word XR gives 2 from 2 but 0 from 1, so a
  // case without its seed would not tell the two rules apart.
  const Keyword_Case cases[] = {
      {"WAVE sets both wavelengths, the ratio and the first weight", "WAVE 1.5406 1.5444 0.5\n",
       nullptr,
       [](const Pattern_Record& p) {
         EXPECT_FLOAT_EQ(p.Lambda1, 1.5406f);
         EXPECT_FLOAT_EQ(p.Lambda2, 1.5444f);
         // The third number of the line goes to Ratio[2]; Ratio[1] is the fixed weight 1 of the
         // first wavelength.
         EXPECT_FLOAT_EQ(p.Ratio[1], 1.0f);
         EXPECT_FLOAT_EQ(p.Ratio[2], 0.5f);
         EXPECT_TRUE(p.Resolution.Wave_From_Irf);
       }},
      {"WAVELENGTH is a WAVE line, whose values then do not read", "WAVELENGTH 1.2 1.2 0.0\n",
       nullptr, [](const Pattern_Record& p) { EXPECT_FLOAT_EQ(p.Lambda1, 1.54056f); }},
      {"a WAVE line that does not read changes nothing", "WAVE 1.2 abc 0.5\n", nullptr,
       [](const Pattern_Record& p) {
         // The line counts as a whole: 1.2 could be read, but the word after it spoils the line,
         // so neither the wavelength nor the flag is touched.
         EXPECT_FLOAT_EQ(p.Lambda1, 1.54056f) << "pattern 1's default";
         EXPECT_FALSE(p.Resolution.Wave_From_Irf);
       }},
      {"NEUT leaves 3", "JOBT NEUT\n", [](Pattern_Record& p) { p.JOBTYP = 3; },
       [](const Pattern_Record& p) { EXPECT_EQ(p.JOBTYP, 3); }},
      {"NEUT turns 2 into 1", "JOBT NEUT\n", [](Pattern_Record& p) { p.JOBTYP = 2; },
       [](const Pattern_Record& p) { EXPECT_EQ(p.JOBTYP, 1); }},
      {"xrc gives 2", "JOBT xrc\n", [](Pattern_Record& p) { p.JOBTYP = 1; },
       [](const Pattern_Record& p) { EXPECT_EQ(p.JOBTYP, 2); }},
      {"XR leaves 2", "JOBT XR\n", [](Pattern_Record& p) { p.JOBTYP = 2; },
       [](const Pattern_Record& p) { EXPECT_EQ(p.JOBTYP, 2); }},
      {"XR turns 1 into 0", "JOBT XR\n", [](Pattern_Record& p) { p.JOBTYP = 1; },
       [](const Pattern_Record& p) { EXPECT_EQ(p.JOBTYP, 0); }},
      {"a mixed-case word is no kind", "JOBT Neut\n", [](Pattern_Record& p) { p.JOBTYP = 0; },
       [](const Pattern_Record& p) { EXPECT_EQ(p.JOBTYP, 0); }},
      {"NEUC gives 3", "JOBT NEUC\n", nullptr,
       [](const Pattern_Record& p) { EXPECT_EQ(p.JOBTYP, 3); }},
      {"GEOM SYNC 0.8", "GEOM SYNC 0.8\n", nullptr,
       [](const Pattern_Record& p) {
         EXPECT_EQ(p.ILOR, 3);
         // The number after the geometry word has no fixed target. After SYNC it is the
         // polarisation value Rpolarz, while after PSD and TRMF it goes to the field PSD.
         EXPECT_FLOAT_EQ(p.Rpolarz, 0.8f);
         EXPECT_TRUE(p.Resolution.Rpolarz_From_Irf);
         EXPECT_TRUE(p.Resolution.Geom_From_Irf);
       }},
      {"GEOM PSD 13.5", "GEOM PSD 13.5\n", nullptr,
       [](const Pattern_Record& p) {
         EXPECT_EQ(p.ILOR, 1);
         EXPECT_FLOAT_EQ(p.PSD, 13.5f);
       }},
      {"GEOM TRMF 20", "GEOM TRMF 20\n", nullptr,
       [](const Pattern_Record& p) {
         EXPECT_EQ(p.ILOR, 4);
         EXPECT_FLOAT_EQ(p.PSD, 20.0f);
       }},
      {"GEOM trmb", "GEOM trmb\n", [](Pattern_Record& p) { p.ILOR = 0; },
       [](const Pattern_Record& p) { EXPECT_EQ(p.ILOR, 2); }},
      {"GEOM debye", "GEOM debye\n", nullptr,
       [](const Pattern_Record& p) { EXPECT_EQ(p.ILOR, -2); }},
      {"GEOM of another word only sets the flag", "GEOM FLAT\n",
       [](Pattern_Record& p) { p.ILOR = 3; },
       [](const Pattern_Record& p) {
         // The flag records that a GEOM line was met, not that its word was understood: ILOR keeps
         // the seeded 3.
         EXPECT_EQ(p.ILOR, 3);
         EXPECT_TRUE(p.Resolution.Geom_From_Irf);
       }},
      {"THRG gives the range", "THRG 5.0 0.05 120.0\n", nullptr,
       [](const Pattern_Record& p) {
         // The order on the line is minimum, step, maximum, so the step 0.05 stands between the
         // two limits.
         EXPECT_FLOAT_EQ(p.Thmin, 5.0f);
         EXPECT_FLOAT_EQ(p.Step, 0.05f);
         EXPECT_FLOAT_EQ(p.Thmax, 120.0f);
         EXPECT_TRUE(p.Resolution.Range_From_Irf);
       }},
      {"S2ENRG gives the energy constants", "S2ENRG 0.5, -0.01, 0.2\n", nullptr,
       [](const Pattern_Record& p) {
         // Commas serve as separators as well as blanks. The zero comes last on this line, after
         // the two coefficients.
         EXPECT_FLOAT_EQ(p.Resolution.Dtt1_i, 0.5f);
         EXPECT_FLOAT_EQ(p.Resolution.Dtt2_i, -0.01f);
         EXPECT_FLOAT_EQ(p.Resolution.Zero_i, 0.2f);
       }},
      {"RKK from the fourth character", "RKK0.75\n", nullptr,
       [](const Pattern_Record& p) {
         // No blank is needed after the keyword: in "RKK0.75" the number starts right behind the
         // three letters.
         EXPECT_FLOAT_EQ(p.Rpolarz, 0.75f);
         EXPECT_TRUE(p.Resolution.Rpolarz_From_Irf);
       }},
      {"CTHM of an X-ray pattern", "CTHM 0.8\n", [](Pattern_Record& p) { p.JOBTYP = 0; },
       [](const Pattern_Record& p) {
         // The case seeds JOBTYP 0 because a neutron pattern has Cthm set to 0 at the end of the
         // reading, whatever the CTHM line said, as the next case shows.
         EXPECT_FLOAT_EQ(p.Cthm, 0.8f);
         EXPECT_TRUE(p.Resolution.Cthm_From_Irf);
       }},
      {"a neutron pattern ends with Cthm 0", "CTHM 0.8\nJOBT NEUT\n", nullptr,
       [](const Pattern_Record& p) { EXPECT_FLOAT_EQ(p.Cthm, 0.0f); }},
      {"ASYM fills the first point", "ASYM 0.02 0.03\n", nullptr,
       [](const Pattern_Record& p) {
         // Even a single asymmetry pair is kept in the look-up arrays, which count from 1, so
         // Lut_Count becomes 1 though the file holds no table.
         EXPECT_FLOAT_EQ(p.Resolution.Lut_SL[1], 0.02f);
         EXPECT_FLOAT_EQ(p.Resolution.Lut_DL[1], 0.03f);
         EXPECT_EQ(p.Resolution.Lut_Count, 1);
         EXPECT_TRUE(p.Resolution.Asym_From_Irf);
       }},
      {"TWOTH", "   TWOTH 145.0\n! comment\n#\n", nullptr,
       [](const Pattern_Record& p) { EXPECT_FLOAT_EQ(p.Resolution.TwoThetaBank, 145.0f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives the case fresh records; otherwise a flag or value set by one keyword line would still
    // be there when the next case checks it.
    SetUp();
    // Has to come after SetUp, which would wipe the seeded values.
    if (c.before) c.before(Pattern(1));
    Give(1, "b.irf", "Title of B\n" + c.lines + "0.1 -0.2 0.3 0.01 0.02 0.0\n", 1);
    Read_Resolution_File(1);
    ASSERT_FALSE(Failed()) << Message();
    // Third term of the parameter line. It shows in all cases, also those whose keyword line does
    // not read, that the reader got past the keyword lines and took the right line as parameters.
    EXPECT_FLOAT_EQ(Pattern(1).Resolution.W_inst[1], 0.3f);
    c.check(Pattern(1));
    TearDown();
  }
}

TEST_F(Resolution_File_Test, ProfLineSetsThePhasesUnlessTheProfileIs7) {
  Give(1, "p7.irf", "t\nPROF 7 0.5 0.1 0.0\n1 2 3 4 5 6\n", 2);
  // A seed that differs from the 0.1 of the PROF line, so that a phase value left alone can be
  // told from one that was written.
  Phase_Pattern(1, 1).Phase_Values[Phase_Slot::X] = 9.0f;
  Read_Resolution_File(1);
  EXPECT_EQ(Pattern(1).NPROF, 7);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Values[Phase_Slot::X], 9.0f);

  // Same records as before, without a new SetUp: X goes from the seeded 9 to 0.1 because the
  // profile is now 5. The numbers after the profile go to Shape1, X and Y in that order.
  Give(1, "p5.irf", "t\nPROF 5 0.5 0.1 0.25\n1 2 3 4 5 6\n", 2);
  Read_Resolution_File(1);
  EXPECT_EQ(Pattern(1).NPROF, 5);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_FLOAT_EQ(Phase_Pattern(i, 1).Phase_Values[Phase_Slot::Shape1], 0.5f);
    EXPECT_FLOAT_EQ(Phase_Pattern(i, 1).Phase_Values[Phase_Slot::X], 0.1f);
    EXPECT_FLOAT_EQ(Phase_Pattern(i, 1).Phase_Values[Phase_Slot::Y], 0.25f);
  }
  // Phase 3 lies beyond NPHASE = 2, so the loop over the phases must not reach it.
  EXPECT_FLOAT_EQ(Phase_Pattern(3, 1).Phase_Values[Phase_Slot::Shape1], 0.0f);
}

TEST_F(Resolution_File_Test, SecondWavelengthLineOrACopyOfTheFirst) {
  Give(1, "two.irf", "t\n1 2 3 4 5 6\n7 8 9 10 11 12\n", 1);
  Read_Resolution_File(1);
  // The second parameter line belongs to the second wavelength: its first number 7 becomes
  // U_inst[2] and its last, 12, Z_inst[2].
  EXPECT_FLOAT_EQ(Pattern(1).Resolution.U_inst[2], 7.0f);
  EXPECT_FLOAT_EQ(Pattern(1).Resolution.Z_inst[2], 12.0f);

  // The keyword line after the parameters is consumed: the next pattern,
  // sharing the file, begins after it.
  Global().NPATT = 2;
  Give(1, "copy.irf", "t\n1 2 3 4 5 6\nWAVE 2.0 2.0 0.0\n1.5 0 0 0 0 0\n", 1);
  Pattern(2).irf_name = "copy.irf";
  Pattern(2).IRESO = 1;
  Read_Resolution_File(1);
  // The previous reading left 7 and 12 in these places. Finding 1 and 6 proves that the first
  // line's terms were copied over them, and not that the old ones were merely kept.
  EXPECT_FLOAT_EQ(Pattern(1).Resolution.U_inst[2], 1.0f);
  EXPECT_FLOAT_EQ(Pattern(1).Resolution.Z_inst[2], 6.0f);
  // The WAVE line behind the parameters is used up in the search for a second parameter line, but
  // its wavelength 2.0 is not applied to this pattern.
  EXPECT_FLOAT_EQ(Pattern(1).Lambda1, 1.54056f);
  Read_Resolution_File(2);
  EXPECT_FLOAT_EQ(Pattern(2).Resolution.U_inst[1], 1.5f);
  // Nor is the 2.0 handed on to pattern 2, which starts at the line "1.5 0 0 0 0 0" and keeps its
  // initial wavelength of 0.
  EXPECT_FLOAT_EQ(Pattern(2).Lambda1, 0.0f);

  // At the end of the file the copy is made too; kind -1 reads five terms.
  Give(1, "eta.irf", "t\n0.1 0.2 0.3 0.4 0.5\n", -1);
  Read_Resolution_File(1);
  // Kind -1 has no separate field for its fourth term: 0.4 is stored in X_inst and the fifth, 0.5,
  // in Y_inst. The report prints them under the headings Eta-inst and X-inst.
  EXPECT_FLOAT_EQ(Pattern(1).Resolution.X_inst[1], 0.4f);
  EXPECT_FLOAT_EQ(Pattern(1).Resolution.Y_inst[2], 0.5f);
}

TEST_F(Resolution_File_Test, BlockThatEndsBeforeItsParametersKeepsTheTerms) {
  // Seeded to show that an end of file in place of the parameter line is no fault: the WAVE line
  // before it still takes effect, and the terms stay as they were.
  Pattern(1).Resolution.U_inst[1] = 4.0f;
  Give(1, "short.irf", "t\nWAVE 1.1 1.1 0\n", 1);
  Read_Resolution_File(1);
  EXPECT_FALSE(Failed());
  EXPECT_FLOAT_EQ(Pattern(1).Lambda1, 1.1f);
  EXPECT_FLOAT_EQ(Pattern(1).Resolution.U_inst[1], 4.0f);
}

// ---- layout A -------------------------------------------------------------------

TEST_F(Resolution_File_Test, TablesOfKinds4And8) {
  // The table is read as a stream of numbers, not row by row. The 30 at the end of the second row
  // opens point 3, and 0.3 0.03 on the next line complete it; words after the last needed number,
  // or after the count, are ignored.
  Give(1, "t4.irf",
       "Kind 4\n! comment\nWAVE 1.54 1.54 0\nS2ENRG 1 2 3\n3 table\n10 0.1 0.01\n"
       "20 0.2 0.02 30\n0.3 0.03 trailing words\n",
       4);
  Read_Resolution_File(1);
  ASSERT_FALSE(Failed()) << Message();
  // A reference into the global record, so the checks after the second reading below see the new
  // values through the same name.
  const Resolution_Record& r = Pattern(1).Resolution;
  EXPECT_EQ(r.Irf_Title, "Kind 4");
  EXPECT_EQ(r.Lut_Count, 3);
  EXPECT_FLOAT_EQ(r.Lut_X[3], 30.0f);
  EXPECT_FLOAT_EQ(r.Lut_Lorentz[3], 0.03f);
  EXPECT_FLOAT_EQ(r.Dtt1_i, 1.0f);
  EXPECT_FLOAT_EQ(Pattern(1).Lambda1, 1.54f);

  Give(1, "t8.irf", "Kind 8\n2\n10 0.1 0.01 0.5 0.6\n20 0.2 0.02 0.7 0.8\n", 8);
  Read_Resolution_File(1);
  ASSERT_FALSE(Failed()) << Message();
  EXPECT_EQ(r.Lut_Count, 2);
  // Kind 8 has five numbers per point where kind 4 has three; the fourth and fifth go to Lut_SL
  // and Lut_DL.
  EXPECT_FLOAT_EQ(r.Lut_SL[2], 0.7f);
  EXPECT_FLOAT_EQ(r.Lut_DL[2], 0.8f);
}

struct Fault_Case {
  const char* name;
  std::string text;
  // Together they pick the layout: kinds 4 and 8 a table, kinds 1 and 2 parameter lines, kind 5
  // with ixunit 1 the time-of-flight block.
  int ireso, ixunit;
  // Compared after a fixed opening text, so it starts with the file name.
  std::string expected;  // the end of the message
};

TEST_F(Resolution_File_Test, FaultsEndTheRunNamingFileAndLine) {
  const Fault_Case cases[] = {
      {"count 0", "t\n0\n", 4, 0, "bad.irf, line 2: the number of points 0 is outside 1..400"},
      // A blank line is no comment: it is taken as the count line, or as
      // the parameter line.
      {"a blank line before the count", "t\nWAVE 1.54 1.54 0\n\n1\n10 0.1 0.01\n", 4, 0,
       "bad.irf, line 3: the number of points of the table cannot be read"},
      {"a blank line before the parameter line", "t\nWAVE 1 1 0\n   \n0.1 0.2 0.3 0 0 0\n", 1, 0,
       "bad.irf, line 3: the resolution parameters cannot be read"},
      {"count 401", "t\n401\n", 8, 0,
       "bad.irf, line 2: the number of points 401 is outside 1..400"},
      {"count that does not read", "t\nS2ENRG 1 2 3\n", 8, 0,
       "bad.irf, line 2: the number of points of the table cannot be read"},
      {"no count", "t\n! only a comment\n", 4, 0,
       "bad.irf: end of file after line 2, the number of points of the table is missing"},
      {"table cut short", "t\n2\n10 0.1 0.01\n", 4, 0,
       "bad.irf: end of file after line 3, the table ends after 1 of 2 points"},
      {"a word in the table", "t\n2\n10 0.1 0.01\n! 20 0.2 0.02\n", 4, 0,
       "bad.irf, line 4: a value of the table cannot be read"},
      {"parameter line", "t\nWAVE 1 1 0\n0.1 0.2 zero 0 0 0\n", 1, 0,
       "bad.irf, line 3: the resolution parameters cannot be read"},
      {"parameter line of five", "t\n0.1 0.2 0.3 0.4 0.5\n", 2, 0,
       "bad.irf, line 2: the resolution parameters cannot be read"},
      {"a point line of a list", "t\nLIST_SIG_GAM_ALF_BET 2\n1 2 3 4 5\n1 2 x 4 5\n", 5, 1,
       "bad.irf, line 4: a point of the look-up table cannot be read"},
      {"a list of 500", "t\nLISTSIGGAM 500\n", 5, 1,
       "bad.irf, line 2: the number of points 500 is outside 1..400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Give(1, "bad.irf", c.text, c.ireso, c.ixunit);
    Read_Resolution_File(1);
    ASSERT_TRUE(Failed());
    EXPECT_EQ(Message(), "Error reading the Instrumental Resolution File " + c.expected);
    // Unit 13 is where the reader keeps its file. It must be released on a fault too, or a later
    // reading could find the broken file still connected.
    EXPECT_FALSE(File_Units::Is_Connected(13)) << "the file is closed";
    TearDown();
  }
}

TEST_F(Resolution_File_Test, OpeningFailuresAndThePatternLimit) {
  // Set directly and not through Give, which would create the file.
  Pattern(1).irf_name = "missing.irf";
  Pattern(1).IRESO = 1;
  Read_Resolution_File(1);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(Message(), "Error opening Instrumental Resolution File: missing.irf");

  SetUp();
  // One past the limit of 80. No file is prepared, since the number alone has to cause the fault.
  Read_Resolution_File(81);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(Message(), "The external instrumental function can be given only for  80 patterns!");
}

// ---- layout C -------------------------------------------------------------------

TEST_F(Resolution_File_Test, TimeOfFlightKeywords) {
  Give(1, "tof.irf",
       "TOF bank\nJOBT TOF\nNPROF 9\nD2TOF 5000.0 -1.2\nTWOTH 145.0\nTOFRG 1000 5 20000\n"
       "SIGMA 1 2 3\nGAMMA 4 5 6\nALFBE 0.1 0.2 0.3 0.4\nALFBT 0.5 0.6 0.7 0.8\n"
       "D2TOT 7000 0.5 2.0 3.0\nunknown line\nEND\n",
       5, 1);
  Read_Resolution_File(1);
  const Pattern_Record& p = Pattern(1);
  const Resolution_Record& r = p.Resolution;
  EXPECT_EQ(p.JOBTYP, -1);
  EXPECT_EQ(p.NPROF, 9);
  EXPECT_FLOAT_EQ(r.Dtt1_i, 5000.0f);
  EXPECT_FLOAT_EQ(r.Dtt2_i, -1.2f);
  // D2TOF takes two or three numbers. With two, as here, they are Dtt1_i and Dtt2_i and the zero
  // is 0; the third number in tof3.irf becomes Zero_i.
  EXPECT_FLOAT_EQ(r.Zero_i, 0.0f);
  EXPECT_FLOAT_EQ(r.TwoThetaBank, 145.0f);
  EXPECT_FLOAT_EQ(p.Thmin, 1000.0f);
  // The end of the range goes to Tof_max, while its start goes to Thmin as for the other layouts.
  EXPECT_FLOAT_EQ(r.Tof_max, 20000.0f);
  EXPECT_TRUE(r.Range_From_Irf);
  // SIGMA and GAMMA list the highest index first: "SIGMA 1 2 3" is Sig2_i, Sig1_i, Sig0_i, so
  // Sig0_i is the 3 and Gamma2_i the first number of its line.
  EXPECT_FLOAT_EQ(r.Sig0_i, 3.0f);
  EXPECT_FLOAT_EQ(r.Gamma2_i, 4.0f);
  EXPECT_FLOAT_EQ(r.Beta1_i, 0.4f);
  EXPECT_FLOAT_EQ(r.Alpha0t_i, 0.5f);
  EXPECT_FLOAT_EQ(r.wcross_i, 3.0f);
  EXPECT_FLOAT_EQ(p.Cthm, 0.0f) << "a neutron pattern";

  Give(1, "tof3.irf", "t\nJOBT TOFC\nD2TOF 5000.0 -1.2 3.0\nZD2TOT 1 2 3 4 5\n", 5, 1);
  Read_Resolution_File(1);
  EXPECT_EQ(p.JOBTYP, -3);
  EXPECT_FLOAT_EQ(r.Zero_i, 3.0f);
  // ZD2TOT puts the zero first, unlike D2TOF, where it comes last.
  EXPECT_FLOAT_EQ(r.Zerot_i, 1.0f);

  Give(1, "tof6.irf", "t\nZD2TOF 4 6000 9\nD2TOF 6100\n", 6, 1);
  // Kind 6 goes with profile 10: the 9 set here is replaced during the reading.
  Pattern(1).NPROF = 9;
  Read_Resolution_File(1);
  // For kind 6, "ZD2TOF 4 6000 9" gives the zero 4 and Dtt1_i 6000, and the 9 is not taken: Dtt2_i
  // ends at 0, not at the -1.2 left by tof3.irf. The D2TOF line then replaces Dtt1_i by 6100 and
  // leaves the zero alone.
  EXPECT_FLOAT_EQ(r.Zero_i, 4.0f);
  EXPECT_FLOAT_EQ(r.Dtt2_i, 0.0f);
  EXPECT_FLOAT_EQ(r.Dtt1_i, 6100.0f);
  EXPECT_EQ(p.NPROF, 10);

  // Other kinds ignore the conversion lines.
  Give(1, "tof7.irf", "t\nZD2TOF 4 6000 9\nD2TOF 6100\n", 7, 1);
  Read_Resolution_File(1);
  EXPECT_FLOAT_EQ(r.Dtt1_i, 6100.0f) << "kept from before";
  EXPECT_FLOAT_EQ(r.Zero_i, 4.0f);
}

TEST_F(Resolution_File_Test, LookUpLists) {
  Give(1, "lut.irf",
       "t\nLIST_SIG_GAM_ALF_BET_SHIFT 3\n0.5 1 2 3 4 5\n1.0 1.5 2.5 3.5 4.5 5.5\n"
       "2.0 2 3 4 5 6\nEND\n",
       5, 1);
  Read_Resolution_File(1);
  const Resolution_Record& r = Pattern(1).Resolution;
  EXPECT_EQ(r.Lut_Count, 3);
  EXPECT_TRUE(r.SigGam_Table && r.AlfBet_Table && r.Shift_Table);
  // The last number of the second row; a row of this list is d-spacing, sigma^2, gamma, alpha,
  // beta and shift.
  EXPECT_FLOAT_EQ(r.Lut_Shift[2], 5.5f);

  Give(1, "lut2.irf", "t\nLIST_SIG_GAM_ALF_BET 2\n0.5 1 2 3 4\n1.0 1 2 3 4\n", 5, 1);
  Read_Resolution_File(1);
  EXPECT_TRUE(r.SigGam_Table && r.AlfBet_Table);
  EXPECT_FALSE(r.Shift_Table) << "flags are cleared at each reading";
  // The values are cleared together with the flags: the 5.5 from the list before must not survive
  // under a list that has no shift column.
  EXPECT_FLOAT_EQ(r.Lut_Shift[2], 0.0f);

  // Free-format lists over lines; a list that does not read changes
  // nothing, not even the abscissae that the block's lists share.
  Give(1, "free.irf",
       "t\nLISTSIGGAM 2\n0.5 1 2\n   1.0 3 4\nLIST_SHIFT 2\n0.5 7 1.0 8\nLISTALFBET 2\n9 9\nEND\n",
       5, 1);
  Read_Resolution_File(1);
  EXPECT_TRUE(r.SigGam_Table);
  EXPECT_TRUE(r.Shift_Table);
  // LISTALFBET 2 needs six numbers, but after "9 9" the reader runs into END. This is no fault,
  // and the two lists read before it stay valid.
  EXPECT_FALSE(r.AlfBet_Table);
  EXPECT_FALSE(Failed());
  // Both good lists give the abscissae 0.5 and 1.0; the 9 of the failed list must not have
  // replaced them.
  EXPECT_FLOAT_EQ(r.Lut_X[2], 1.0f);
  EXPECT_FLOAT_EQ(r.Lut_Lorentz[2], 4.0f);
  EXPECT_FLOAT_EQ(r.Lut_Shift[2], 8.0f);
}

// A list whose count does not read (the look-up file a refinement writes
// has the word NPOINTS there) is passed over with its rows; the block still
// ends at its END and the next pattern reads its own block.
TEST_F(Resolution_File_Test, ListWhoseCountDoesNotReadIsPassedOver) {
  Global().NPATT = 2;
  Engine_Test::Write_Text_File(
      "banks.irf",
      "Two banks\nTWOTH 150.0\nLIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number\n"
      "0.5 1 2 3 4 5\n1.0 1.5 2.5 3.5 4.5 5.5\nNPOINTS     2   <- Remove this line\nEND\n"
      "TWOTH 90.0\nLIST_SIG_GAM_ALF_BET 1\n0.7 1 2 3 4\nEND\n");
  // Both patterns name the file before the first reading, because the reader looks at the next
  // pattern's name to decide whether to keep it open.
  for (int p : {1, 2}) {
    Pattern(p).irf_name = "banks.irf";
    Pattern(p).IRESO = 5;
    Pattern(p).IXUNIT = 1;
  }
  Read_Resolution_File(1);
  ASSERT_FALSE(Failed()) << Message();
  const Resolution_Record& r1 = Pattern(1).Resolution;
  EXPECT_FLOAT_EQ(r1.TwoThetaBank, 150.0f);
  EXPECT_FALSE(r1.SigGam_Table || r1.AlfBet_Table || r1.Shift_Table);
  // Neither the skipped rows nor the later "NPOINTS     2" line may be taken as a count.
  EXPECT_EQ(r1.Lut_Count, 0);
  Read_Resolution_File(2);
  ASSERT_FALSE(Failed()) << Message();
  // That pattern 2 finds 90.0 and its own list of one point proves that the skipped rows did not
  // take the END of the first block with them.
  const Resolution_Record& r2 = Pattern(2).Resolution;
  EXPECT_FLOAT_EQ(r2.TwoThetaBank, 90.0f);
  EXPECT_TRUE(r2.SigGam_Table && r2.AlfBet_Table);
  EXPECT_EQ(r2.Lut_Count, 1);
  EXPECT_FLOAT_EQ(r2.Lut_X[1], 0.7f);
}

TEST_F(Resolution_File_Test, ListCutShortByTheEndOfTheFileIsAStopBox) {
  Give(1, "cut.irf", "t\nLIST_SIG_GAM_ALF_BET_SHIFT 3\n0.5 1 2 3 4 5\n", 5, 1);
  // Opened before the reading, since the box text is also written to the listing on this unit.
  File_Units::Open(7, "listing.out", {.status = File_Units::Status::Replace});
  // The checked form hands the box text back to the caller, which lets the test go on and compare
  // it.
  const auto box = Resolution_File::Read_Resolution_File_Checked(1);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(*box,
            " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, "
            "beta & Shift");
  EXPECT_FALSE(Pattern(1).Resolution.SigGam_Table);
  File_Units::Close(7);
  EXPECT_EQ(Engine_Test::Read_Lines("listing.out"), std::vector<std::string>{*box});

  Give(1, "cut2.irf", "t\nLIST_SIG_GAM_ALF_BET 2\n", 5, 1);
  sink::Set_Echo(true);
  // The expected text is a regular expression, so the caret of sigma^2 is escaped; bare, it would
  // be an anchor.
  EXPECT_THAT(Engine_Test::Fault_Text([&] { Read_Resolution_File(1); }),
              ::testing::ContainsRegex(
                  "Error reading the LOOKUP table with items: d-spacing, sigma\\^2, gamma, alpha & "
                  "beta"));
}

TEST_F(Resolution_File_Test, DebugListingCopiesTheListLines) {
  Give(1, "dbg.irf", "t\n  LIST_SIG_GAM_ALF_BET 2   \n0.5 1 2 3 4\n1.0 1 2 3 4  \n", 5, 1);
  File_Units::Open(40, "debug_PCR.lst", {.status = File_Units::Status::Replace});
  // Holds the unit number of the debug listing, which has to be open already when the reader
  // writes to it.
  Global().Debug_Pcr_Listing = 40;
  Read_Resolution_File(1);
  File_Units::Close(40);
  // Lines are copied without their outer blanks, and the point lines get their number in a field
  // of eight characters plus two blanks. The title is not copied.
  EXPECT_EQ(Engine_Test::Read_Lines("debug_PCR.lst"),
            (std::vector<std::string>{"LIST_SIG_GAM_ALF_BET 2", "       1  0.5 1 2 3 4",
                                      "       2  1.0 1 2 3 4"}));
}

// ---- files shared by patterns -----------------------------------------------------

TEST_F(Resolution_File_Test, ConsecutivePatternsReadConsecutiveBlocks) {
  Global().NPATT = 3;
  // The title stands once at the top, and END separates the blocks. TOFRG is in the first block
  // only, so its range must not show up in pattern 2.
  Engine_Test::Write_Text_File(
      "shared.irf", "Shared\nTOFRG 1 2 3\nSIGMA 1 1 1\nEND\nSIGMA 2 2 2\nEND\nSIGMA 3 3 3\n");
  Engine_Test::Write_Text_File("other.irf", "Other\n0.1 0.2 0.3 0 0 0\n");
  for (int p : {1, 2}) {
    Pattern(p).irf_name = "shared.irf";
    Pattern(p).IRESO = 5;
    Pattern(p).IXUNIT = 1;
  }
  Pattern(3).irf_name = "other.irf";
  Pattern(3).IRESO = 1;
  // The patterns have to be read in ascending order: a reading begins where the one before stopped
  // in the file.
  Read_Resolution_File(1);
  EXPECT_TRUE(Pattern(1).Resolution.Range_From_Irf);
  EXPECT_TRUE(File_Units::Is_Connected(13)) << "kept for pattern 2";
  Read_Resolution_File(2);
  EXPECT_FLOAT_EQ(Pattern(2).Resolution.Sig2_i, 2.0f);
  EXPECT_TRUE(Pattern(2).Resolution.Irf_Title.empty()) << "the title is read once";
  EXPECT_FALSE(Pattern(2).Resolution.Range_From_Irf);
  EXPECT_FALSE(File_Units::Is_Connected(13)) << "pattern 3 names another file";
  Read_Resolution_File(3);
  EXPECT_EQ(Pattern(3).Resolution.Irf_Title, "Other");
  EXPECT_FLOAT_EQ(Pattern(3).Resolution.W_inst[1], 0.3f);
  EXPECT_FALSE(File_Units::Is_Connected(13)) << "the last pattern closes it";

  // A single-pattern run closes the file after its block.
  SetUp();
  Give(1, "shared.irf", "Shared\nTOFRG 1 2 3\nSIGMA 1 1 1\nEND\nSIGMA 2 2 2\nEND\nSIGMA 3 3 3\n", 5,
       1);
  Read_Resolution_File(1);
  EXPECT_FALSE(File_Units::Is_Connected(13));
}

TEST_F(Resolution_File_Test, TofFileWithoutEndLeavesNothingForTheNextPattern) {
  Global().NPATT = 2;
  Engine_Test::Write_Text_File("noend.irf", "t\nSIGMA 1 1 1\n");
  for (int p : {1, 2}) {
    Pattern(p).irf_name = "noend.irf";
    Pattern(p).IRESO = 5;
    Pattern(p).IXUNIT = 1;
  }
  Read_Resolution_File(1);
  // Seeded after the first reading. Pattern 1's block ran to the end of the file, so pattern 2
  // finds nothing: that is no fault, and its value stays 7.
  Pattern(2).Resolution.Sig2_i = 7.0f;
  Read_Resolution_File(2);
  EXPECT_FALSE(Failed());
  EXPECT_FLOAT_EQ(Pattern(2).Resolution.Sig2_i, 7.0f);
}

TEST_F(Resolution_File_Test, OpenFileOfAnotherNameIsClosedFirst) {
  // Pattern 2 names the file of pattern 1 but pattern 1's reading kept it
  // for a pattern 2 that then named another (a reader in between).
  Global().NPATT = 2;
  Give(1, "one.irf", "One\n1 1 1 0 0 0\n2 2 2 0 0 0\n", 1);
  // The name alone is enough for pattern 1's reading to leave the file open.
  Pattern(2).irf_name = "one.irf";
  Read_Resolution_File(1);
  ASSERT_TRUE(File_Units::Is_Connected(13));
  Give(2, "two.irf", "Two\n3 3 3 0 0 0\n", 1);
  // The reader has to compare the name of the open file with the pattern's own. Carrying on in the
  // open one.irf would miss the title "Two" and the 3 checked below.
  Read_Resolution_File(2);
  EXPECT_EQ(Pattern(2).Resolution.Irf_Title, "Two");
  EXPECT_FLOAT_EQ(Pattern(2).Resolution.U_inst[1], 3.0f);
}

TEST(Count_Items, ItemsBetweenSeparators) {
  struct Case {
    std::string_view text;
    char separator;
    int expected;
  };
  // A run of separators counts as one, and those at either end add nothing: "a,b,,c" has 3 items,
  // not 4.
  const Case cases[] = {
      {"", ' ', 0},
      {"     ", ' ', 0},
      {"5000.0 -1.2", ' ', 2},
      {"  5000.0   -1.2  3.0  ", ' ', 3},
      {"a,b,,c", ',', 3},
      {"single", ' ', 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Resolution_File::Count_Items(c.text, c.separator), c.expected) << c.text;
}

// ---- the report -------------------------------------------------------------------

class Resolution_Report_Test : public Resolution_File_Test {
 protected:
  // Reports on the pattern as it stands, without reading. Replace discards an earlier report, so a
  // test can call this twice and get just the lines of the latest one; the unit is closed before
  // the file is read back.
  std::vector<std::string> Report(int p) {
    File_Units::Open(7, "report.out", {.status = File_Units::Status::Replace});
    // Not a pure output routine: for kind 5 it can set coefficients in the record to 0 after
    // listing them, so checks made after this call see the changed values.
    Resolution_File::Resolution_Report(p);
    File_Units::Close(7);
    return Engine_Test::Read_Lines("report.out");
  }
  // `kinds` is passed ready formatted, because the width of the two number fields is part of what
  // is compared.
  static std::vector<std::string> Header(const std::string& name, const std::string& title,
                                         const std::string& kinds) {
    return {" => Instrumental Resolution read from file: " + name, " => Title of data: " + title,
            "", " => The resolution function is IRESOL:" + kinds,
            "    Input resolution parameters:"};
  }
  static std::vector<std::string> Join(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(Resolution_Report_Test, TofKind5WithASigmaGammaTableOnly) {
  Give(1, "sg.irf",
       "Bank 1\nNPROF 9\nD2TOF 5000 -1.5\nSIGMA 1 2 3\nGAMMA 4 5 6\nALFBE 0.1 0.2 0.3 0.4\n"
       "LISTSIGGAM 2\n0.5 10 11 1.5 12 13\nEND\n",
       5, 1);
  Read_Resolution_File(1);
  const auto lines = Report(1);
  const std::vector<std::string> expected = Join(
      Header("sg.irf", "Bank 1", "   5 for profile function #   9"),
      {"", "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i",
       "    5000.00000      -1.50000       0.00000       0.00000", "",
       "        Sig2_i        Sig1_i        Sig0_i", "       1.00000       2.00000       3.00000",
       "", "      Gamma2_i      Gamma1_i      Gamma0_i",
       "       4.00000       5.00000       6.00000", "",
       "      Variation of Sigma and Gamma FWHM parameters with d-spacing:",
       "          d-spacing          Sigma            Gamma",
       "            0.50000       10.000000       11.000000",
       "            1.50000       12.000000       13.000000", " ",
       "  The instrumental coefficients: sig_i and gamma_i have been put to zero! ",
       "  The calculation of the instrumental Sigma and Gamma are done by interpolating the "
       "above  values for each reflection"});
  EXPECT_EQ(lines, expected);
  const Resolution_Record& r = Pattern(1).Resolution;
  // The report lists 1, 2 and 3 for sigma and then clears them, since the table takes their place.
  // Alpha and beta have no table here and keep their values.
  EXPECT_FLOAT_EQ(r.Sig2_i, 0.0f);
  EXPECT_FLOAT_EQ(r.Gamma0_i, 0.0f);
  EXPECT_FLOAT_EQ(r.Alpha0_i, 0.1f) << "kept, and not listed";
}

TEST_F(Resolution_Report_Test, TofKind5WithAnAlphaBetaTableOnly) {
  Give(1, "ab.irf",
       "Bank 2\nNPROF 9\nD2TOF 5000 -1.5\nSIGMA 1 2 3\nGAMMA 4 5 6\nALFBE 0.1 0.2 0.3 0.4\n"
       "LISTALFBET 2\n0.5 0.01 0.02 1.5 0.03 0.04\nEND\n",
       5, 1);
  Read_Resolution_File(1);
  const auto lines = Report(1);
  // Compares just the last seven lines, which hold the table and its notes; the report must have
  // at least that many for the iterator to be valid.
  const std::vector<std::string> tail(lines.end() - 7, lines.end());
  const std::vector<std::string> expected = {
      "      Variation of alpha and beta decay parameters with d-spacing:",
      "          d-spacing          Alpha            Beta",
      "            0.50000        0.010000        0.020000",
      "            1.50000        0.030000        0.040000",
      " ",
      "  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to "
      "zero! ",
      "  The calculation of the instrumental Alpha and Beta are done by interpolating the "
      "above  values for each reflection"};
  EXPECT_EQ(tail, expected);
  const Resolution_Record& r = Pattern(1).Resolution;
  // The mirror of the test before: the alpha-beta table clears 0.4 from the ALFBE line, while the
  // sigma terms stay.
  EXPECT_FLOAT_EQ(r.Beta1_i, 0.0f);
  EXPECT_FLOAT_EQ(r.Sig0_i, 3.0f) << "kept without a sigma-gamma table";
}

TEST_F(Resolution_Report_Test, TofKind5WithProfile7ZeroesNothing) {
  Give(1, "p7.irf",
       "B\nNPROF 7\nSIGMA 1 2 3\nLIST_SIG_GAM_ALF_BET 1\n1 2 3 4 5\nTOFRG 1000 5 20000\nEND\n", 5,
       1);
  Read_Resolution_File(1);
  const auto lines = Report(1);
  // An ASSERT, because the fixed indices below would run past the end of a shorter report.
  ASSERT_EQ(lines.size(), 16u);
  // The gamma row, all 0 because the file has no GAMMA line. The range line follows two lines
  // later as the last one, so the point of the list is not printed for profile 7.
  EXPECT_EQ(lines[13], "       0.00000       0.00000       0.00000");
  EXPECT_EQ(lines[15],
            "  => Time of flight limited to the range: [     1000.00 ,     20000.00] "
            "microseconds");
  // Kept although the list gives both sigma-gamma and alpha-beta tables: with profile 7 the tables
  // do not displace the coefficients.
  EXPECT_FLOAT_EQ(Pattern(1).Resolution.Sig2_i, 1.0f);
}

TEST_F(Resolution_Report_Test, TofKind6NeverZeroes) {
  Give(1, "k6.irf", "B\nD2TOF 6000\nSIGMA 1 2 3\nLIST_SIG_GAM_ALF_BET 1\n1 2 3 4 5\nEND\n", 6, 1);
  Read_Resolution_File(1);
  const auto lines = Report(1);
  // The header shows profile 10, which kind 6 sets itself, as the file has no NPROF line. The
  // one-point list leaves no trace in the report, and sigma keeps its value afterwards.
  const std::vector<std::string> expected =
      Join(Header("k6.irf", "B", "   6 for profile function #  10"),
           {"",
            "        Dtt1_i  TwoThetaBank",
            "    6000.00000       0.00000",
            "",
            "       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i",
            "       0.00000       0.00000       0.00000       0.00000",
            "",
            "        Sig2_i        Sig1_i        Sig0_i",
            "       1.00000       2.00000       3.00000",
            "",
            "      Gamma2_i      Gamma1_i      Gamma0_i",
            "       0.00000       0.00000       0.00000",
            "",
            "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i",
            "       0.00000       0.00000       0.00000       0.00000",
            "",
            "",
            "     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i",
            "       0.00000       0.00000       0.00000       0.00000",
            ""});
  EXPECT_EQ(lines, expected);
  EXPECT_FLOAT_EQ(Pattern(1).Resolution.Sig2_i, 1.0f);
}

TEST_F(Resolution_Report_Test, EnergyDispersiveKind1) {
  // Unit 2 selects the energy dispersive report. With a single parameter line in the file, the two
  // rows of terms come out equal, the second being the copy.
  Give(1, "ed.irf", "ED\nS2ENRG 0.5 -0.01 0.2\n1 2 3 4 5 6\n", 1, 2);
  Pattern(1).NPROF = 7;
  Read_Resolution_File(1);
  const auto lines = Report(1);
  const std::vector<std::string> expected =
      Join(Header("ed.irf", "ED", "   1 for profile function #   7"),
           {" => The resolution function is for Energy Dispersive mode",
            " =>    Zero-inst:    0.20000 |",
            " =>    StE1-inst:    0.50000  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2",
            " =>    StE2-inst:   -0.01000 |",
            "    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W",
            "    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)",
            "    Strains affect U and Sizes affect W in energy space", "",
            "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst",
            "    1.00000    2.00000    3.00000    4.00000    5.00000    6.00000",
            "    1.00000    2.00000    3.00000    4.00000    5.00000    6.00000", ""});
  EXPECT_EQ(lines, expected);
}

TEST_F(Resolution_Report_Test, TablesOfEnergyAndAnEmptyTable) {
  Give(1, "ed4.irf", "ED4\n1\n10 0.1 0.01\n", 4, 2);
  Read_Resolution_File(1);
  EXPECT_EQ(Report(1), Join(Header("ed4.irf", "ED4", "   4 for profile function #   7"),
                            {" => The resolution function is for Energy Dispersive mode",
                             " =>    Zero-inst:    0.00000", " |", " =>    StE1-inst:    0.00000",
                             "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2",
                             " =>    StE2-inst:    0.00000", " |", "",
                             "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW", "",
                             "     10.0000        0.100000       0.010000", " "}));
  // Changes the record by hand and reports again without reading: a count of 0 gives the headings
  // with no rows, unit 0 drops the energy lines, and kind 8 adds the two S_L and D_L columns.
  Pattern(1).Resolution.Lut_Count = 0;
  Pattern(1).IRESO = 8;
  Pattern(1).IXUNIT = 0;
  EXPECT_EQ(Report(1),
            Join(Header("ed4.irf", "ED4", "   8 for profile function #   7"),
                 {"", "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)",
                  "", " "}));
}

TEST_F(Resolution_Report_Test, PseudoVoigtKind) {
  // Two lines of five terms, one per wavelength, so the second row of the report shows its own
  // numbers and not a copy.
  Give(1, "m1.irf", "PV\n0.1 0.2 0.3 0.4 0.5\n0.6 0.7 0.8 0.9 1.0\n", -1);
  Read_Resolution_File(1);
  EXPECT_EQ(Report(1), Join(Header("m1.irf", "PV", "  -1 for profile function #   7"),
                            {"", "   U-inst    V-inst     W-inst     Eta-inst    X-inst   ",
                             "    0.10000    0.20000    0.30000    0.40000    0.50000",
                             "    0.60000    0.70000    0.80000    0.90000    1.00000", ""}));
}

}  // namespace
