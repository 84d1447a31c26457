// Dravelin's numor commands driven through the window kit's seam on the
// numor directories of tools/plotter/numor_fixtures.py: the numor dialog
// and Numbrel's input file, numors of a range or chosen as files loaded as
// the profiles the raw-data library's own reading and adding give, the
// instrument dialog, and the header viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "plotter/dravelin/configuration.h"
#include "plotter/dravelin/numor_commands.h"
#include "plotter/dravelin/numor_files.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/x_space_commands.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "raw_data/orbx_raw_data.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
namespace rd = ORBX_Raw_Data;
using namespace Dravelin;
namespace F = Numor_Field;

// Runs the numor commands as a user would and checks what they leave behind. A test first scripts
// steps (queue the answers, issue the menu command, copy the profile list), then calls Run(),
// which carries the steps out in that order, and only then compares the copies, boxes and files.
// Expected profiles and header blocks come from calling the raw-data library directly on the same
// fixture files. SetUp generates those files under the scratch directory for each test, so a test
// may add directories of its own beside them.
class Dravelin_Numors : public Dravelin_Tests::Window_Test {
 protected:
  // numors is the root of the generated fixture tree; temp is the directory that TEMP names during
  // the test, where compressed numors are unpacked.
  fs::path numors, temp;
  // Optional because its value, the path of temp, is known only once SetUp runs. As a member it
  // lasts as long as the fixture and so covers Run().
  std::optional<Engine_Test::Env_Setting> temp_env;
  void SetUp() override {
    Window_Test::SetUp();
    numors = scratch.Path() / "numors";
    temp = scratch.Path() / "temp";
    // Some tests list this directory or ask whether it is empty, and both calls throw if it does
    // not exist.
    fs::create_directories(temp);
    temp_env.emplace("TEMP", temp.string());
    // A fatal failure in SetUp keeps the test body from running, so a failed generator is reported
    // here and not as a string of missing files.
    ASSERT_EQ(OS::Run_Program({"/usr/bin/python3",
                               (Dravelin_Runs::Source / "tools/plotter/numor_fixtures.py")
                                   .string(),
                               numors.string()},
                              true),
              0);
  }
  fs::path Plain(const char* instrument) const { return numors / "plain/data" / instrument; }
  // Dialog 182 answered with OK for a range of a directory.
  static seam::Dialog_Answer Range(int instrument, const fs::path& dir, int first, int last,
                                   bool compressed = false) {
    // Choices are passed as integers counted from 1. The instruments used in these tests are 1
    // QB3, 2 QN5, 3 QC9, 4 QF, 5 QA7 and 6 MERLO; Compressed takes 2 for packed files and 1 for
    // plain ones.
    return {.dialog = Numor_Dialog,
            .entries = {{F::Instrument, static_cast<long long>(instrument)},
                        {F::Data_Dir, dir.string()},
                        {F::First, static_cast<long long>(first)},
                        {F::Final, static_cast<long long>(last)},
                        {F::Compressed, compressed ? 2LL : 1LL}}};
  }
  // Command 40211 on a range; the list as the command leaves it.
  void Load_Range(seam::Dialog_Answer answer, Profile_List& seen) {
    // The answer is captured by value because this parameter is gone when the step runs. The list
    // is captured by reference, so the caller's variable must live until Run() returns. Queuing
    // the answer in its own step right before the command keeps the answers of several commands in
    // order.
    seam::Script_Action([answer] { seam::Queue_Dialog_Answer(answer); });
    seam::Script_Menu_Command(Command::Open_Instrument_Numors);
    seam::Script_Action([&seen] { seen = List(); });
  }
};

// The profile the library makes of one numor file.
Diffraction_Pattern Library_Profile(const fs::path& file, const char* instrument,
                                    std::string& numor_instrument) {
  rd::Powder_Numor_Record num;
  // The library reports failure through a global flag, tested after each call. EXPECT is used
  // because ASSERT cannot appear in a function that returns a value.
  rd::Read_Powder_Numor(file.string(), instrument, num);
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  numor_instrument = num.instrument;
  Diffraction_Pattern p;
  // A sum over a single numor, with its one flag set, is the reference for a profile loaded from
  // one file.
  rd::Add_Powder_Numors(std::vector<rd::Powder_Numor_Record>{num}, 1, {true}, p);
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  return p;
}

// Profiles and companions are counted from 1, so n runs from 1 to nperfiles. The two ASSERTs end
// only this helper, not the test that called it; the first guards the indexing below.
void Expect_Library_Profile(const Profile_List& seen, int n, const fs::path& file,
                            const char* instrument, const std::string& companion_name) {
  std::string inst;
  const Diffraction_Pattern want = Library_Profile(file, instrument, inst);
  ASSERT_GE(seen.nperfiles, n);
  const Diffraction_Pattern& p = seen.Profiles[n];
  const Profile_Companion& c = seen.Companions[n];
  ASSERT_GT(want.Npts, 0) << file;
  EXPECT_EQ(p.Title, want.Title) << file;
  EXPECT_EQ(p.Scat_Var, want.Scat_Var) << file;
  EXPECT_EQ(p.Npts, want.Npts) << file;
  // The library's arrays may be longer than the pattern, so they are cut to Npts, while the loaded
  // profile must hold exactly that many points. Equality is exact because both sides come from the
  // same reading and adding.
  EXPECT_EQ(p.X, std::vector<float>(want.X.begin(), want.X.begin() + want.Npts)) << file;
  EXPECT_EQ(p.Y, std::vector<float>(want.Y.begin(), want.Y.begin() + want.Npts)) << file;
  // Compared whole, without a cut to Npts. This fits lists of up to twenty numors, whose last
  // profile keeps its sigmas.
  EXPECT_EQ(p.Sigma, want.Sigma) << file;
  EXPECT_EQ(p.Xmin, want.Xmin) << file;
  EXPECT_EQ(p.Xmax, want.Xmax) << file;
  EXPECT_EQ(p.Ymin, want.Ymin) << file;
  EXPECT_EQ(p.Ymax, want.Ymax) << file;
  EXPECT_EQ(p.Lambda1, want.Lambda1) << file;
  EXPECT_EQ(p.Monitor, want.Monitor) << file;
  EXPECT_EQ(p.TSample, want.TSample) << file;
  // A numor from a range carries its full path here and one chosen as a file its bare name; in
  // both cases File_Dir stays empty.
  EXPECT_EQ(c.File_Name, companion_name) << file;
  EXPECT_EQ(c.File_Dir, "") << file;
  EXPECT_EQ(c.File_Kind, "DATA") << file;
  EXPECT_EQ(c.Format_Name, inst) << file;
  // The reflection storage counts as allocated although it holds no reflection.
  EXPECT_TRUE(c.Refl_Allocated) << file;
  EXPECT_EQ(c.N_Refl, 0) << file;
}

// Nothing is loaded when only the input file is asked for, so the instrument need not belong to
// the directory given.
TEST_F(Dravelin_Numors, TheDialogWritesNumbrelsInputFileWithItsOptionLine) {
  const fs::path save = scratch.Path() / "save";
  fs::create_directories(save);
  const fs::path raw = numors / "plain/data/qc9";
  seam::Dialog_Answer a = Range(6, raw, 85544, 85553);  // MERLO
  a.entries.push_back({F::Save_Only, true});
  a.entries.push_back({F::Save_Dir, save.string()});
  // The blank in the name checks that it is used whole, both for the file and in the box.
  a.entries.push_back({F::File_Name, "run qc9.inp"});
  a.entries.push_back({F::Add_Mode, 3LL});
  Profile_List seen;
  // A count of -1 shows that the copy was really taken: the 0 expected at the end can then come
  // only from the list itself.
  seen.nperfiles = -1;
  Load_Range(a, seen);
  Run();
  ASSERT_GE(seam::Shown_Dialogs().size(), 1u);
  EXPECT_EQ(seam::Shown_Dialogs()[0].title, "VKR 2-axes Diffractometer and Numors");
  // MERLO is cut to four letters. The last numor is right-aligned in eight characters, so 85553
  // follows three blanks. The answer sets no monitor, yet the line carries 10000.00, and add mode
  // 3 gives the closing -add.
  const std::string line =
      "-ins MERL -dir \"" + raw.string() + "\" -num 85544   85553 -nor 10000.00 -fmt 1 -add";
  EXPECT_EQ(Engine_Test::Read_Lines(save / "run qc9.inp"), std::vector<std::string>{line});
  EXPECT_TRUE(Box_Was_Shown("Input File for Numbrel: " + (save / "run qc9.inp").string() +
                            " has been created \nThe directory to store data files is: \n" +
                            save.string() + "\nThe written command line is: \n" + line))
      << ::testing::PrintToString(Box_Texts());
  // Save only: nothing is loaded.
  EXPECT_EQ(seen.nperfiles, 0);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

TEST_F(Dravelin_Numors, BrowsingTakesTheRangeOfTheDirectoryAndAnEmptyOneGivesNoNumors) {
  const fs::path qb3 = Plain("qb3");
  // Browse, then OK with the file saved in the current directory.
  seam::Script_Action([&] {
    // One command uses up three answers: Browse leaves the dialog for the directory selector, and
    // the dialog then takes a second answer, which accepts the range found.
    seam::Queue_Dialog_Answer({.dialog = Numor_Dialog, .button = F::Browse_Data});
    seam::Queue_File_Answer({qb3.string()});
    seam::Queue_Dialog_Answer({.dialog = Numor_Dialog,
                               .entries = {{F::Save_File, true}, {F::Monitor, 50.0}}});
  });
  seam::Script_Menu_Command(Command::Open_Instrument_Numors);
  Profile_List seen;
  std::string current;
  // Copied before the second command browses elsewhere, so that current is the directory left by
  // the first browse.
  seam::Script_Action([&] {
    seen = List();
    current = OS::Current_Directory();
  });
  // A directory of no numors: 999999 and 0, refused.
  const fs::path none = scratch.Path() / "none";
  fs::create_directories(none);
  // The directory is not empty, but its one file is no numor, so the search for a range must pass
  // over it.
  Engine_Test::Write_Text_File(none / "readme", "x\n");
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({.dialog = Numor_Dialog, .button = F::Browse_Data});
    seam::Queue_File_Answer({none.string()});
    seam::Queue_Dialog_Answer({.dialog = Numor_Dialog, .entries = {{F::Save_File, true}}});
  });
  seam::Script_Menu_Command(Command::Open_Instrument_Numors);
  // Cancel changes nothing.
  Profile_List after_cancel;
  // Save_File is set together with Cancel, so the button has to win over the entries.
  Load_Range({.dialog = Numor_Dialog, .entries = {{F::Save_File, true}}, .button = wk::Cancel_Button},
             after_cancel);
  Run();
  // These are the three numors of the first command, 85544 to 85546: neither the refused directory
  // nor the cancelled dialog emptied the list.
  EXPECT_EQ(after_cancel.nperfiles, 3);
  EXPECT_EQ(current, qb3.string());
  // The option line names the browsed range; the monitor of 50 is left out.
  EXPECT_EQ(Engine_Test::Read_Lines(qb3 / "numbrel.inp"),
            std::vector<std::string>{"-ins QB3 -dir \"" + qb3.string() +
                                     "\" -num 85544   85546 -fmt 1"});
  EXPECT_EQ(seam::Shown_File_Selectors().at(0).title, "Select Data Directory");
  EXPECT_EQ(seam::Shown_File_Selectors().at(0).mode, wk::File_Mode::Directory);
  EXPECT_EQ(seen.nperfiles, 3);
  EXPECT_TRUE(Box_Was_Shown("No Numors for allocating are present!!!"));
  EXPECT_FALSE(fs::exists(none / "numbrel.inp"));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

TEST_F(Dravelin_Numors, NumorsThatDoNotFitTheOptionLineOrAFileNameAreRefused) {
  const fs::path save = scratch.Path() / "save";
  fs::create_directories(save);
  // Eight digits break two limits at once: the option line takes at most seven and a file name
  // six. Save_File, unlike Save_Only, lets the command go on to loading, where the second limit is
  // met.
  seam::Dialog_Answer a = Range(1, Plain("qb3"), 85544, 12345678);
  a.entries.push_back({F::Save_File, true});
  a.entries.push_back({F::Save_Dir, save.string()});
  seam::Dialog_Answer big_monitor = Range(1, Plain("qb3"), 85544, 85544);
  big_monitor.entries.push_back({F::Save_Only, true});
  big_monitor.entries.push_back({F::Save_Dir, save.string()});
  // The whole part of 5.0e12 alone has 13 digits, one more than the field of twelve characters can
  // hold.
  big_monitor.entries.push_back({F::Monitor, 5.0e12});
  Profile_List seen;
  Load_Range(a, seen);
  Load_Range(big_monitor, seen);
  Run();
  EXPECT_TRUE(Box_Was_Shown("The numors 85544 to 12345678 do not fit the fields of eight "
                            "characters of the option line of Numbrel (at most seven digits "
                            "each): the input file for Numbrel is not written"))
      << ::testing::PrintToString(Box_Texts());
  EXPECT_TRUE(Box_Was_Shown("The numor 12345678 does not fit a file name of six digits"));
  // The box is matched in two pieces, which leaves the printed value between them open.
  EXPECT_TRUE(Box_Was_Shown("The monitor "));
  EXPECT_TRUE(Box_Was_Shown("does not fit its field of twelve characters in the option line of "
                            "Numbrel: the input file for Numbrel is not written"));
  // Both commands name the same directory, so this one check covers both refusals.
  EXPECT_FALSE(fs::exists(save / "numbrel.inp"));
  EXPECT_EQ(seen.nperfiles, 0);
}

// One directory of plain numors with the name the library's reader expects, the dialog's choice
// for the same instrument, and a range that includes both ends.
struct Range_Case {
  const char* dir;
  const char* instrument;
  int choice;  // of combo box 1664
  int first, last;
};

TEST_F(Dravelin_Numors, ARangeOfNumorsGivesOneProfilePerNumorAsTheLibraryAddsIt) {
  // QC9 and MERLO are absent because they yield no profile; the test of failing numors covers
  // them.
  const std::vector<Range_Case> cases = {{"qb3", "QB3", 1, 85544, 85546},
                                         {"qn5", "QN5", 2, 55555, 55555},
                                         {"qf", "QF", 4, 80001, 80002},
                                         {"qa7", "QA7", 5, 70001, 70002}};
  // Sized in full before the loop, with one extra element for the packed range. The scripted steps
  // keep references to the elements, and growing the vector later would leave them dangling.
  std::vector<Profile_List> seen(cases.size() + 1);
  for (std::size_t k = 0; k < cases.size(); ++k)
    Load_Range(Range(cases[k].choice, Plain(cases[k].dir), cases[k].first, cases[k].last), seen[k]);
  // The compressed copies, unpacked into the temporary directory by the
  // raw-data library whatever the Compression preference names.
  seam::Script_Action([] { Preferences().Compression_Program = "/nonexistent/unpacker"; });
  // The same three numors as the first case, so the plain files can serve as the reference for the
  // unpacked ones.
  Load_Range(Range(1, numors / "packed/data/qb3", 85544, 85546, true), seen.back());
  std::vector<std::string> temp_files;
  seam::Script_Action([&] {
    for (const auto& e : fs::directory_iterator(temp)) temp_files.push_back(e.path().string());
  });
  Run();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  // Any message from the five commands would raise this count above the three boxes that belong to
  // start and exit.
  EXPECT_EQ(Box_Texts().size(), 3u) << ::testing::PrintToString(Box_Texts());  // start and exit
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Range_Case& c = cases[k];
    // Each command replaces the list, so the count is that of its own range: 85544 to 85546 gives
    // 3.
    ASSERT_EQ(seen[k].nperfiles, c.last - c.first + 1) << c.instrument;
    for (int m = c.first; m <= c.last; ++m) {
      // The file name pads the numor to six digits, 85544 becoming 085544, and its place in the
      // list is m - first + 1, here 1.
      const fs::path file = Plain(c.dir) / Numor_File_Name(m);
      Expect_Library_Profile(seen[k], m - c.first + 1, file, c.instrument, file.string());
    }
    EXPECT_TRUE(seen[k].Uniform_Profiles);
  }
  const Profile_List& packed = seen.back();
  ASSERT_EQ(packed.nperfiles, 3);
  // Contents are checked against the plain files but the names against the temporary directory; m
  // - 85543 turns 85544 into place 1.
  for (int m = 85544; m <= 85546; ++m)
    Expect_Library_Profile(packed, m - 85543, Plain("qb3") / Numor_File_Name(m), "QB3",
                           (temp / Numor_File_Name(m)).string());
  // The unpacked copies are gone once read; the last one heads the recent
  // files.
  EXPECT_EQ(temp_files, std::vector<std::string>{});
  // Newest first: the last numor read is entry 0 and the one before it entry 1.
  EXPECT_EQ(Start().Recent_Files[0], (temp / "085546").string());
  EXPECT_EQ(Start().Recent_Files[1], (temp / "085545").string());
}

// Twenty and twenty-one numors are loaded from the same directory, one on each side of the limit.
TEST_F(Dravelin_Numors, MoreThanTwentyNumorsMakeTheLastADataProfile) {
  // Copies of one numor under 21 numbers.
  const fs::path dir = numors / "many/data/qb3";
  fs::create_directories(dir);
  for (int m = 1; m <= 21; ++m)
    fs::copy_file(Plain("qb3") / "085544", dir / Numor_File_Name(m));
  Profile_List twenty, twenty_one;
  Load_Range(Range(1, dir, 1, 20), twenty);
  Load_Range(Range(1, dir, 1, 21), twenty_one);
  Run();
  ASSERT_EQ(twenty.nperfiles, 20);
  ASSERT_EQ(twenty_one.nperfiles, 21);
  // "RIETV" keeps the sigmas of the last profile, "DATA" releases them.
  EXPECT_FALSE(twenty.Profiles[20].Sigma.empty());
  EXPECT_TRUE(twenty_one.Profiles[21].Sigma.empty());
  // Only the last profile loses its sigmas: number 20 of the longer list still has them.
  EXPECT_EQ(twenty_one.Profiles[20].Sigma, twenty.Profiles[20].Sigma);
}

TEST_F(Dravelin_Numors, TheCapacityOfTheListEndsTheLoadingWithItsMessage) {
  const fs::path dir = numors / "full/data/qb3";
  fs::create_directories(dir);
  // Hard links give many names to one file without copying its data. Two numors more than the list
  // can hold are offered.
  for (int m = 1; m <= Profile_Capacity + 2; ++m)
    fs::create_hard_link(Plain("qb3") / "085544", dir / Numor_File_Name(m));
  Profile_List seen;
  Load_Range(Range(1, dir, 1, Profile_Capacity + 2), seen);
  Run();
  EXPECT_EQ(seen.nperfiles, Profile_Capacity);
  const std::vector<std::string> texts = Box_Texts();
  // Exactly one message for two numors too many shows that loading stops at the first that does
  // not fit.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), Capacity_Message), 1);
  // The profiles loaded are finished.
  EXPECT_TRUE(seen.Uniform_Profiles);
  // The capacity is above twenty, so the last profile loaded is a "DATA" one and its sigmas are
  // released.
  EXPECT_TRUE(seen.Profiles[Profile_Capacity].Sigma.empty());
}

TEST_F(Dravelin_Numors, ANumorThatFailsShowsTheLibrarysMessage) {
  Profile_List missing, qc9, not_implemented, broken;
  // 085547 is missing: the three before it stay.
  Load_Range(Range(1, Plain("qb3"), 85544, 85547), missing);
  // QC9 numors are read but give no pattern: reported and skipped.
  Load_Range(Range(3, Plain("qc9"), 4567, 4567), qc9);
  Load_Range(Range(6, Plain("qb3"), 85544, 85546), not_implemented);  // MERLO
  // The fixture's broken file has the right name but cannot be unpacked.
  Load_Range(Range(1, numors / "broken/data/qb3", 85544, 85544, true), broken);
  bool temp_empty = false;
  // Looked at right after the broken numor, to see that a failed unpacking leaves no partial file.
  seam::Script_Action([&] { temp_empty = fs::is_empty(temp); });
  Run();
  const std::vector<std::string> texts = Box_Texts();
  // Of the three boxes of start and exit, two come before the commands and one after, so the four
  // commands own texts[2] to texts[5] in script order.
  ASSERT_EQ(texts.size(), 3u + 4u) << ::testing::PrintToString(texts);
  EXPECT_EQ(missing.nperfiles, 3);
  EXPECT_FALSE(missing.Uniform_Profiles);  // the command ended before its finish
  // rfind with position 0 returns 0 only if the text begins with the given string.
  EXPECT_EQ(texts[2].rfind("Problems trying to read the Numor for QB3 Instrument in file ", 0), 0u)
      << texts[2];
  EXPECT_NE(texts[2].find((Plain("qb3") / "085547").string()), std::string::npos) << texts[2];
  EXPECT_EQ(qc9.nperfiles, 0);
  // A pattern without points fails the first test of a new profile.
  EXPECT_EQ(texts[3], "ERROR Opening file: " + (Plain("qc9") / "004567").string() +
                          "\nxmin value >= xmax value");
  EXPECT_EQ(not_implemented.nperfiles, 0);
  // The library's message alone.
  EXPECT_EQ(texts[4], "Not Implemented for the Powder Instrument name: MERL");
  EXPECT_EQ(broken.nperfiles, 0);
  EXPECT_EQ(texts[5].rfind("The compressed numor " +
                               (numors / "broken/data/qb3/085544.Z").string() +
                               " could not be unpacked\nUnpacking failed",
                           0),
            0u)
      << texts[5];
  EXPECT_TRUE(temp_empty);
}

TEST_F(Dravelin_Numors, ChosenNumorFilesTakeTheInstrumentOfTheirDirectoryOrAskForIt) {
  const fs::path qb3 = Plain("qb3"), nomark = numors / "nomark/qb3set";
  Profile_List chosen, asked, cut, cancelled;
  // Scripts one command on chosen files. The instrument answer is left out where the directory
  // name should settle the instrument and no dialog is due.
  const auto open = [&](std::vector<std::string> files, Profile_List& seen,
                        std::optional<seam::Dialog_Answer> instrument) {
    seam::Script_Action([files, instrument] {
      seam::Queue_File_Answer(files);
      if (instrument) seam::Queue_Dialog_Answer(*instrument);
    });
    seam::Script_Menu_Command(Command::Open_Numor_Files);
    seam::Script_Action([&seen] { seen = List(); });
  };
  // Plain and packed files are mixed and given out of numerical order; the list must keep the
  // order of choice.
  open({(qb3 / "085546").string(), (numors / "packed/data/qb3/085544.Z").string()}, chosen,
       std::nullopt);
  // The directory qb3set merely contains an instrument name, which is not enough to identify it,
  // so the dialog comes up. Choice 2 of its opening list is QB3.
  open({(nomark / "085545").string()}, asked,
       seam::Dialog_Answer{.dialog = Instrument_Dialog, .entries = {{Instrument_Name, 2LL}}});
  // Group 2, type 2, "PELSIN": the lists follow the group and the type; the
  // name is cut to four letters, which the reader refuses.
  open({(nomark / "085545").string()}, cut,
       seam::Dialog_Answer{.dialog = Instrument_Dialog,
                           .entries = {{Instrument_Group, 2LL},
                                       {Instrument_Type, 2LL},
                                       {Instrument_Name, 3LL}}});
  open({(nomark / "085546").string()}, cancelled,
       seam::Dialog_Answer{.dialog = Instrument_Dialog, .button = wk::Cancel_Button});
  Run();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  EXPECT_EQ(seam::Shown_File_Selectors().at(0).title, "Select Numors to open");
  EXPECT_EQ(seam::Shown_File_Selectors().at(0).filter, "Numor Data File |*.*;*.Z|");
  ASSERT_EQ(chosen.nperfiles, 2);
  Expect_Library_Profile(chosen, 1, qb3 / "085546", "QB3", "085546");
  Expect_Library_Profile(chosen, 2, qb3 / "085544", "QB3", "085544");  // unpacked, without ".Z"
  ASSERT_EQ(asked.nperfiles, 1);
  Expect_Library_Profile(asked, 1, nomark / "085545", "QB3", "085545");
  // The last three commands asked for an instrument; the first, on qb3 directories, did not.
  ASSERT_EQ(seam::Shown_Dialogs().size(), 3u);
  EXPECT_EQ(seam::Shown_Dialogs()[0].title, "VKR Instrument");
  EXPECT_TRUE(Box_Was_Shown("Not Implemented for the Powder Instrument name: PELS"));
  EXPECT_EQ(cut.nperfiles, 0);
  // Cancel leaves the list as the command before left it.
  EXPECT_EQ(cancelled.nperfiles, 0);
  EXPECT_EQ(cancelled.Profiles[1].Title, cut.Profiles[1].Title);
}

// Declared ahead of its definition because the next test but one already calls it.
std::vector<std::string> Library_Headers(const std::vector<fs::path>& files, const fs::path& out);

// Numors loaded into a list emptied by the command are tested against the
// x-space the list was in: numors in 2theta join a list converted to
// d-space as d-space profiles.
TEST_F(Dravelin_Numors, NumorsJoinTheXSpaceOfTheListTheyReplace) {
  Profile_List before, seen;
  Load_Range(Range(1, Plain("qb3"), 85544, 85544), before);
  seam::Script_Action([] {
    // Starting from -1 makes the step fail if the conversion never sets the code. The ASSERT
    // leaves only this step, and the rest of the script goes on.
    int ierr = -1;
    std::string message;
    Convert_XSpace("d-space", ierr, message);
    ASSERT_EQ(ierr, 0) << message;
  });
  Load_Range(Range(1, Plain("qb3"), 85545, 85546), seen);
  Run();
  ASSERT_EQ(before.nperfiles, 1);
  EXPECT_EQ(before.X_Space_Name, "2theta");
  ASSERT_EQ(seen.nperfiles, 2);
  EXPECT_EQ(seen.X_Space_Name, "d-space");
  std::string inst;
  // Read straight from the file, this pattern is still in 2theta and gives the angle and
  // wavelength for the expected d.
  const Diffraction_Pattern raw = Library_Profile(Plain("qb3") / "085545", "QB3", inst);
  const Diffraction_Pattern& p = seen.Profiles[1];
  ASSERT_GT(p.Npts, 10);
  // Bragg's law on the wavelength: d = lambda / (2 sin(2theta / 2)), the
  // largest d at the smallest angle.
  const double d0 = raw.Lambda1 / (2.0 * std::sin(0.5 * raw.X[0] * M_PI / 180.0));
  // With a wavelength of 2 and 2theta of 60 degrees, d is 2 / (2 sin 30) = 2. As d falls while the
  // angle grows, the largest d belongs to raw.X[0]; taking the maximum avoids relying on the order
  // of the converted points. The tolerance is a thousandth of d0.
  EXPECT_NEAR(*std::max_element(p.X.begin(), p.X.begin() + p.Npts), d0, 1e-3 * d0);
}

// A numor that cannot be read ends the header viewer without showing it,
// and the header file written up to it stays for a look; an instrument
// name is reported in capitals.
TEST_F(Dravelin_Numors, AHeaderThatCannotBeReadEndsTheViewerAndItsFileStays) {
  const fs::path junk = numors / "junk/data/qb3";
  fs::create_directories(junk);
  {
    // The inner block closes the stream, so the text is on disk before the command opens the file.
    std::ofstream out(junk / "085599");
    out << "not a numor\n";
  }
  // A readable numor chosen ahead of the junk one, so that one header block is written before the
  // failure.
  fs::copy_file(Plain("qb3") / "085544", junk / "085544");
  const fs::path header = scratch.Path() / Header_File_Name;
  int viewers = 0;
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(junk / "085544").string(), (junk / "085599").string()});
  });
  seam::Script_Menu_Command(Command::View_Numor_Header);
  std::vector<std::string> kept;
  bool kept_exists = false;
  seam::Script_Action([&] {
    for (const int w : wk::Child_Windows()) viewers += wk::Window_Title(w) == "Internal Viewer Window";
    // Read between the two commands, because the second uses the viewer again and could change
    // what the first left behind.
    kept_exists = fs::exists(header);
    if (kept_exists) kept = Engine_Test::Read_Lines(header);
  });
  // Group 2, type 2: "Trunwelda", cut to four letters.
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(numors / "nomark/qb3set/085544").string()});
    seam::Queue_Dialog_Answer({.dialog = Instrument_Dialog,
                               .entries = {{Instrument_Group, 2LL}, {Instrument_Type, 2LL}}});
  });
  seam::Script_Menu_Command(Command::View_Numor_Header);
  // A refused instrument still opens an empty viewer, which has to be closed; the count of viewers
  // was taken before this command.
  seam::Script_Action([&] {
    for (const int w : wk::Child_Windows())
      if (wk::Window_Title(w) == "Internal Viewer Window")
        wk::Post_Message({.kind = wk::Message_Kind::Close_Request, .window = w});
  });
  Run();
  EXPECT_EQ(viewers, 0);
  const std::vector<std::string> texts = Box_Texts();
  std::vector<std::string> errors;
  for (const std::string& t : texts)
    if (t.find("085599") != std::string::npos || t.find("QB3 Format") != std::string::npos) errors.push_back(t);
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(texts);
  // The box must carry the bare message, without a "File: " label and without blanks at either
  // end.
  EXPECT_EQ(errors[0].find("File: "), std::string::npos) << errors[0];
  EXPECT_EQ(errors[0], ORBX_Kit::Trim(errors[0])) << errors[0];
  EXPECT_TRUE(Box_Was_Shown("Impossible to read Numor of Instrument TRUN"));
  EXPECT_FALSE(Box_Was_Shown("Impossible to read Numor of Instrument Trun"));
  // The file holds the block of the numor read before the failure.
  ASSERT_TRUE(kept_exists);
  const std::vector<std::string> want =
      Library_Headers({junk / "085544"}, scratch.Path() / "want.txt");
  // Guards the comparison below, since two empty lists would also be equal.
  ASSERT_GT(want.size(), 3u);
  EXPECT_EQ(kept, want);
}

// The header blocks the library writes of the numors, in order.
std::vector<std::string> Library_Headers(const std::vector<fs::path>& files, const fs::path& out) {
  EXPECT_EQ(File_Units::Write_Replacing(out.string(),
                                        [&](int unit) {
                                          for (const fs::path& f : files) {
                                            // A fresh record for each file keeps values of one
                                            // numor out of the header of the next.
                                            rd::Powder_Numor_Record num;
                                            rd::Read_Powder_Numor(f.string(), "QB3", num, true);
                                            rd::Write_Powder_Numor_Header(num, unit);
                                          }
                                          return true;
                                        }),
            File_Units::Replace_Status::Replaced);
  return Engine_Test::Read_Lines(out);
}

TEST_F(Dravelin_Numors, TheHeaderViewerShowsTheBlocksOfTheChosenNumorsAndDeletesItsFile) {
  const fs::path qb3 = Plain("qb3"), packed = numors / "packed/data/qb3";
  // Neither ascending nor descending, so a viewer that sorted its files would be caught.
  const std::vector<fs::path> order = {qb3 / "085545", qb3 / "085544", qb3 / "085546"};
  std::vector<std::string> plain_view, packed_view, wr3_view;
  bool file_while_shown = false;
  int loaded_during = -1;
  const fs::path header = scratch.Path() / Header_File_Name;
  // Scripts one use of the viewer. While its window is open, a step copies the text and notes
  // whether the header file exists and how many profiles are loaded; the close request is posted
  // last, since closing ends the state being looked at.
  const auto view = [&](std::vector<std::string> files, std::vector<std::string>& shown,
                        std::optional<seam::Dialog_Answer> instrument) {
    seam::Script_Action([files, instrument] {
      seam::Queue_File_Answer(files);
      if (instrument) seam::Queue_Dialog_Answer(*instrument);
    });
    seam::Script_Menu_Command(Command::View_Numor_Header);
    seam::Script_Action([&] {
      for (const int w : wk::Child_Windows())
        if (wk::Window_Title(w) == "Internal Viewer Window") {
          shown = wk::Pane_Lines(w);
          file_while_shown = fs::exists(header);
          loaded_during = List().nperfiles;
          wk::Post_Message({.kind = wk::Message_Kind::Close_Request, .window = w});
        }
    });
  };
  // A profile loaded before stays.
  seam::Script_Action([&] { seam::Queue_File_Answer({(qb3 / "085544").string()}); });
  seam::Script_Menu_Command(Command::Open_Numor_Files);
  std::vector<std::string> files;
  for (const fs::path& f : order) files.push_back(f.string());
  view(files, plain_view, std::nullopt);
  // The packed files are chosen in the same order as the plain ones, so one expected text serves
  // both views.
  view({(packed / "085545.Z").string(), (packed / "085544.Z").string(),
        (packed / "085546.Z").string()},
       packed_view, std::nullopt);
  std::vector<std::string> qh_view;
  view({(Plain("qh") / "012345").string()}, qh_view, std::nullopt);
  view({(numors / "nomark/qb3set/085544").string()}, wr3_view,
       seam::Dialog_Answer{.dialog = Instrument_Dialog, .entries = {{Instrument_Group, 4LL}}});
  Profile_List after;
  seam::Script_Action([&] { after = List(); });
  Run();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  // Written after Run() and under another name, so it cannot be mistaken for the viewer's own
  // file.
  const std::vector<std::string> want = Library_Headers(order, scratch.Path() / "want.txt");
  ASSERT_GT(want.size(), 6u);
  EXPECT_EQ(plain_view, want);
  EXPECT_EQ(packed_view, want);
  // The blocks in the order chosen.
  std::vector<std::size_t> heads;
  // Finds the heading line of each block; the numor stands on that same line, so the order of the
  // blocks can be read from these lines alone.
  for (std::size_t i = 0; i < plain_view.size(); ++i)
    if (plain_view[i].find("Header Information about the NUMOR:") != std::string::npos) heads.push_back(i);
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_NE(plain_view[heads[0]].find("85545"), std::string::npos);
  EXPECT_NE(plain_view[heads[1]].find("85544"), std::string::npos);
  EXPECT_NE(plain_view[heads[2]].find("85546"), std::string::npos);
  // A single-crystal numor: the library's information block.
  ASSERT_EQ(File_Units::Write_Replacing((scratch.Path() / "qh.txt").string(),
                                        [&](int unit) {
                                          rd::SXTAL_Numor_Record num;
                                          rd::Read_SXTAL_Numor((Plain("qh") / "012345").string(),
                                                               "QH", num, true);
                                          rd::Write_SXTAL_Numor_Info(num, unit);
                                          // A failed read makes the callback return false, so it
                                          // is not passed off as a finished file.
                                          return !rd::Numor_Error;
                                        }),
            File_Units::Replace_Status::Replaced);
  EXPECT_EQ(qh_view, Engine_Test::Read_Lines(scratch.Path() / "qh.txt"));
  ASSERT_GT(qh_view.size(), 2u);
  EXPECT_NE(qh_view[1].find("Information about the NUMOR:"), std::string::npos) << qh_view[1];
  EXPECT_TRUE(file_while_shown);
  // After a normal close the header file is gone, unlike after a numor that cannot be read, where
  // it stays.
  EXPECT_FALSE(fs::exists(header));
  // The copies unpacked for the packed view have been removed as well.
  EXPECT_TRUE(fs::is_empty(temp));
  // An instrument the viewer does not read: the box, then an empty viewer.
  EXPECT_TRUE(Box_Was_Shown("Impossible to read Numor of Instrument WR3"));
  EXPECT_EQ(wr3_view, std::vector<std::string>{});
  // The one profile opened before the views is still loaded while a viewer is shown, and also
  // after the last one has closed.
  EXPECT_EQ(loaded_during, 1);
  EXPECT_EQ(after.nperfiles, 1);
}

}  // namespace
