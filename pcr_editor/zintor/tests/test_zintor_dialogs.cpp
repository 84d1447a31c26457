// The background dialogs driven through the window kit's seam: each edit
// is saved and the engine's reader reads the file back with the edited
// values and every other record as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/slot_operations.h"
#include "engine/run/front_end_state.h"
#include "engine/setup_base/codewords.h"
#include "engine/setup_base/parameter_names.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"
#include "zintor/dialogs/dialogs.h"
#include "zintor/tests/zintor_test_support.h"
#include "zintor/zintor.h"
#include "zintor/zintor_templates.h"

namespace {

namespace fs = std::filesystem;
namespace seam = Window_Kit::Test_Seam;
namespace wk = Window_Kit;
namespace dm = Data_Model;
using namespace Zintor;

const fs::path Pcr_Dir = PCR_DIR;

using Zintor_Test_Support::File_Text;
using Zintor_Test_Support::Shown;

int Signed_Nba() {
  return dm::Pattern(Zintor::Document(), 1).NBCKGD *
         (dm::Pattern(Zintor::Document(), 1).NBCKGD_Sign < 0 ? -1 : 1);
}

class Zintor_Dialogs : public Zintor_Test_Support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    // Without its VARY line, which would refine every background point at
    // each reading.
    std::string text = File_Text(Pcr_Dir / "cw_single.pcr");
    const std::size_t vary = text.find("VARY zero backgd ratio\n");
    ASSERT_NE(vary, std::string::npos);
    text.erase(vary, 23);
    Engine_Test::Write_Text_File("cw.pcr", text);
    Reopen();
  }
  void Reopen(const std::string& code = "cw") {
    Editor() = {};
    Code() = code;
    Load_Pcr();
    ASSERT_FALSE(Editor().read_failed) << Shown();
  }
  // An engine reader's fixture, with the files it names, opened.
  void Open_Fixture(const std::string& code) {
    for (const auto& e : fs::directory_iterator(Pcr_Dir))
      fs::copy_file(e.path(), scratch.Path() / e.path().filename(),
                    fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(Reopen(code));
  }
  // The engine's example "nacl" (its data file too) opened.
  void Open_Example() {
    const fs::path examples = EXAMPLE_DIR;
    fs::copy_file(examples / "nacl.dat", "nacl.dat");
    fs::copy_file(examples / "nacl.pcr", "nacl.pcr");
    ASSERT_NO_FATAL_FAILURE(Reopen("nacl"));
  }
  // The model as a saved file reads (a change made to the records before
  // a dialog runs).
  void Settle() {
    ASSERT_TRUE(Save_Pcr()) << Shown();
    ASSERT_NO_FATAL_FAILURE(Reopen());
  }
  // Runs the dialog, saves, reads back: the records are those before with
  // `expected` applied.
  void Expect_Only(const std::function<void()>& dialog,
                   const std::function<void(dm::Engine_Records&)>& expected) {
    const auto before = std::make_unique<dm::Engine_Records>(Zintor::Document());
    dialog();
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    ASSERT_TRUE(Save_Pcr()) << Shown();
    const std::string code = Code();
    ASSERT_NO_FATAL_FAILURE(Reopen(code));
    expected(*before);
    const dm::Engine_Records& after = Zintor::Document();
    // The highest number the last decoding met is its bookkeeping.
    before->Global.Maximum_Lcode = after.Global.Maximum_Lcode;
    EXPECT_EQ(Pcr_Fixtures::Differences(*before, after), std::vector<std::string>{});
  }
};

// A value ticked for refinement in a file that numbers its codes itself
// (the example, Aut 0) is saved with the next number after the file's own,
// which stay as they are; the engine's reader reads it refined.
TEST_F(Zintor_Dialogs, ATickedValueOfAFileWithoutAutIsSavedRefined) {
  ASSERT_NO_FATAL_FAILURE(Open_Example());
  ASSERT_FALSE(dm::Global(Zintor::Document()).Aut);
  ASSERT_EQ(dm::Global(Zintor::Document()).NREF_Count, 11);
  const float zero_code = dm::Pattern(Zintor::Document(), 1).GLB_Code[dm::Global_Slot::Zero];
  dm::Pattern(Zintor::Document(), 1).GLB_Code[dm::Global_Slot::SyCos] =
      1.0f;  // as a ticked box leaves it
  ASSERT_TRUE(Save_Pcr()) << Shown();
  ASSERT_NO_FATAL_FAILURE(Reopen("nacl"));
  EXPECT_FALSE(dm::Global(Zintor::Document()).Aut);
  EXPECT_EQ(dm::Global(Zintor::Document()).NREF_Count, 12);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).GLB_Code[dm::Global_Slot::SyCos], 121.0f);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).GLB_Code[dm::Global_Slot::Zero], zero_code);
}

TEST_F(Zintor_Dialogs, TheBackgroundKindByItsButtons) {
  struct Case {
    int start;   // NBCKGD before
    int choice;  // button of the group, from 1
    int nba;     // NBCKGD after
  } cases[] = {{5, 7, 5},   {15, 7, 15}, {5, 8, -10}, {-4, 8, -10}, {-12, 8, -12},
               {5, 2, -3},  {5, 3, -1},  {5, 4, -4},  {5, 1, 0},    {-3, 7, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.nba));
    dm::Pattern(Zintor::Document(), 1).NBCKGD = std::abs(c.start);
    dm::Pattern(Zintor::Document(), 1).NBCKGD_Sign = c.start < 0 ? -1 : 1;
    ASSERT_NO_FATAL_FAILURE(Settle());
    seam::Clear_Records();
    seam::Queue_Dialog_Answer({.dialog = 118, .entries = {{1015, static_cast<long long>(c.choice)}}});
    Expect_Only([] { Dialogs::Dialog_Background(1); },
                [&](dm::Engine_Records& r) {
                  r.Patterns[1].NBCKGD = std::abs(c.nba);
                  r.Patterns[1].NBCKGD_Sign = c.nba < 0 ? -1 : 1;
                  // A kind of more coefficients than points writes the
                  // coefficients the file then holds.
                  r.Patterns[1].GLB_Value = dm::Pattern(Zintor::Document(), 1).GLB_Value;
                  r.Patterns[1].GLB_Code = dm::Pattern(Zintor::Document(), 1).GLB_Code;
                  r.Patterns[1].GLB_Number = dm::Pattern(Zintor::Document(), 1).GLB_Number;
                  r.Patterns[1].Bkg_Position = dm::Pattern(Zintor::Document(), 1).Bkg_Position;
                  r.Patterns[1].Background_Interpolated =
                      dm::Pattern(Zintor::Document(), 1).Background_Interpolated;
                  r.Patterns[1].Bkg_Refined = dm::Pattern(Zintor::Document(), 1).Bkg_Refined;
                  // Codes of the background that the kind drops or adds
                  // number the phase's codes anew; the phase's refined
                  // parameters stay those they were.
                  dm::Phase_Pattern_Record& pp = r.Phase_Patterns[1][1];
                  const dm::Phase_Pattern_Record& now = dm::Phase_Pattern(Zintor::Document(), 1, 1);
                  for (int k = 1; k <= dm::MPAR; ++k)
                    EXPECT_EQ(pp.Phase_Codes[k] != 0.0f, now.Phase_Codes[k] != 0.0f) << k;
                  pp.Phase_Codes = now.Phase_Codes;
                  pp.Phase_Numbers = now.Phase_Numbers;
                  r.Global.NREF_Count = dm::Global(Zintor::Document()).NREF_Count;
                });
    EXPECT_EQ(Signed_Nba(), c.nba);
  }
  // Fourier filtering: its window and the origin of the polynomial.
  seam::Clear_Records();
  seam::Queue_Dialog_Answer(
      {.dialog = 118, .entries = {{1015, 5LL}, {1112, 12.5}, {1180, 30.0}}});
  Dialogs::Dialog_Background(1);
  EXPECT_EQ(Signed_Nba(), -2);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Fourier_Window, 12.5f);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Bkpos, 30.0f);
}

// The editor's document is its own set of records: opening, editing in a
// dialog, saving and reading again change the document alone, and the
// process's records keep the file the engine's reader read into them.
TEST_F(Zintor_Dialogs, EditingTheDocumentLeavesTheProcesssRecords) {
  ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get("magnetic_magdom")), 0);
  const auto held = std::make_unique<dm::Engine_Records>(dm::Records());
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_TRUE(dm::Records() == *held);
  ASSERT_NE(dm::Pattern(Zintor::Document(), 1).NEXCRG, 3);
  seam::Queue_Dialog_Answer({.dialog = 119,
                             .entries = {{1181, 3LL}},
                             .cells = {{1182, 3, 1, 130.0}, {1182, 3, 2, 150.0}}});
  Dialogs::Dialog_Excluded_Regions(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).NEXCRG, 3);
  EXPECT_TRUE(dm::Records() == *held);
  ASSERT_TRUE(Save_Pcr()) << Shown();
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).NEXCRG, 3);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Excl_High[3], 150.0f);
  EXPECT_TRUE(dm::Records() == *held)
      << ::testing::PrintToString(Pcr_Fixtures::Differences(*held, dm::Records()));
}

TEST_F(Zintor_Dialogs, ExcludedRegions) {
  // A row left empty keeps the dialog open with the message; the cells
  // filled, OK stores the three regions.
  seam::Queue_Dialog_Answer({.dialog = 119,
                             .entries = {{1181, 3LL}},
                             .cells = {{1182, 3, 1, 130.0}}});
  seam::Queue_Dialog_Answer({.dialog = 119,
                             .cells = {{1182, 3, 2, 150.0}}});
  Expect_Only([] { Dialogs::Dialog_Excluded_Regions(1); },
              [](dm::Engine_Records& r) {
                r.Patterns[1].NEXCRG = 3;
                r.Patterns[1].Excl_Low[3] = 130.0f;
                r.Patterns[1].Excl_High[3] = 150.0f;
              });
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Cells are undefined. Please check it!");
  // A count of 0 stores no region and keeps the bounds.
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = 119, .entries = {{1181, 0LL}}});
  Dialogs::Dialog_Excluded_Regions(1);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).NEXCRG, 0);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Excl_High[3], 150.0f);
}

TEST_F(Zintor_Dialogs, BackgroundPointsTypedAndImported) {
  // The height of point 2 typed and its box ticked; point 3's box (code
  // 21) cleared.
  seam::Queue_Dialog_Answer({.dialog = 127,
                             .cells = {{1201, 2, 2, 111.5}, {1201, 2, 3, true},
                                       {1201, 3, 3, false}}});
  Expect_Only([] { Dialogs::Dialog_Background_Points(1); },
              [](dm::Engine_Records& r) {
                dm::Pattern_Record& p = r.Patterns[1];
                p.GLB_Value[dm::Global_Slot::Bkg_Point(2)] = 111.5f;
                p.GLB_Code[dm::Global_Slot::Bkg_Point(3)] = 0.0f;
                // The new code is numbered by the writing.
                const float code =
                    dm::Pattern(Zintor::Document(), 1).GLB_Code[dm::Global_Slot::Bkg_Point(2)];
                EXPECT_NE(code, 0.0f);
                p.GLB_Code[dm::Global_Slot::Bkg_Point(2)] = code;
                p.GLB_Number = dm::Pattern(Zintor::Document(), 1).GLB_Number;
              });
  // Imported: two-number lines give linear interpolation with fixed
  // heights; a third number anywhere gives cubic splines.
  struct Case {
    const char* text;
    int nba;
    float code3;
  } cases[] = {{"! heights\n  20.0 150.0\n40 140\n\n60 130 5\n70\n80 120\n90 110 0\n100 105\n", -6, 5.0f},
               {"20 150\n40 140\n60 130\n", 3, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    seam::Clear_Records();
    Engine_Test::Write_Text_File("b.bgr", c.text);
    seam::Queue_File_Answer({(scratch.Path() / "b.bgr").string()});
    seam::Queue_Dialog_Answer({.dialog = 127, .button = 1506});
    seam::Queue_Dialog_Answer({.dialog = 127});
    Dialogs::Dialog_Background_Points(1);
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
    EXPECT_EQ(Signed_Nba(), c.nba);
    EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Bkg_Position[2], 40.0f);
    EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).GLB_Value[dm::Global_Slot::Bkg_Point(3)],
                    130.0f);
    for (int k = 1; k <= 2; ++k)
      EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).GLB_Code[dm::Global_Slot::Bkg_Point(k)], 0.0f);
    EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).GLB_Code[dm::Global_Slot::Bkg_Point(3)], c.code3);
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Signed_Nba(), c.nba);
    EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Bkg_Position[3], 60.0f);
  }
}

// Cubic splines with fewer than five points would be read as an analytic
// kind: OK refuses them until the count is right.
TEST_F(Zintor_Dialogs, SplinesNeedFivePoints) {
  seam::Queue_Dialog_Answer({.dialog = 127, .entries = {{1200, 4LL}, {1198, 2LL}}});
  seam::Queue_Dialog_Answer({.dialog = 127,
                             .entries = {{1200, 5LL}},
                             .cells = {{1201, 5, 1, 140.0}, {1201, 5, 2, 80.0}}});
  Dialogs::Dialog_Background_Points(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "You need 5 points as minimum");
  EXPECT_EQ(seam::Shown_Boxes()[1].text, "You need 5 points as minimum");
  EXPECT_EQ(Signed_Nba(), -5);
}

// More points than a pattern holds: an import of 278 is refused and
// nothing is stored; a count of 278 typed is refused at OK.
TEST_F(Zintor_Dialogs, MoreThan277BackgroundPointsAreRefused) {
  std::string text;
  for (int k = 0; k < 278; ++k) text += std::to_string(10 + k * 0.3) + " 100\n";
  Engine_Test::Write_Text_File("big.bgr", text);
  seam::Queue_File_Answer({(scratch.Path() / "big.bgr").string()});
  seam::Queue_Dialog_Answer({.dialog = 127, .button = 1506});
  seam::Queue_Dialog_Answer({.dialog = 127, .entries = {{1200, 278LL}}});
  seam::Queue_Dialog_Answer({.dialog = 127, .button = wk::Cancel_Button});
  Expect_Only([] { Dialogs::Dialog_Background_Points(1); }, [](dm::Engine_Records&) {});
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u) << Shown();
  for (const seam::Box_Record& b : seam::Shown_Boxes())
    EXPECT_EQ(b.text, "A pattern holds at most 277 background points");
  EXPECT_EQ(Dialogs::Read_Background_File_Lines({"1 2", " ! 3 4", "a 1", "1 2 3 4", "  5 6 7"}).size(),
            2u);
}

TEST_F(Zintor_Dialogs, BackgroundCoefficientsOfEachKind) {
  struct Case {
    int nba;
    int grid, column;  // the cell typed
    int slot;          // the global parameter it stores
  } cases[] = {{-1, 1106, 1, 26}, {-1, 1197, 11, 37}, {-1, 1042, 3, 15},
               {-3, 1197, 1, 20}, {-4, 1106, 11, 19}, {0, 1042, 11, 19},
               {1, 1042, 7, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nba) + " slot " + std::to_string(c.slot));
    dm::Pattern(Zintor::Document(), 1).NBCKGD = std::abs(c.nba);
    dm::Pattern(Zintor::Document(), 1).NBCKGD_Sign = c.nba < 0 ? -1 : 1;
    ASSERT_NO_FATAL_FAILURE(Settle());
    seam::Clear_Records();
    seam::Queue_Dialog_Answer({.dialog = 128, .cells = {{c.grid, 1, c.column, 7.25}}});
    Expect_Only([] { Dialogs::Dialog_Background_Parameters(1); },
                [&](dm::Engine_Records& r) { r.Patterns[1].GLB_Value[c.slot] = 7.25f; });
  }
  // Kind 1: a_4 and a_5 cannot be typed and are not stored.
  seam::Clear_Records();
  const float a5 = dm::Pattern(Zintor::Document(), 1).GLB_Value[19];
  seam::Queue_Dialog_Answer({.dialog = 128, .cells = {{1042, 1, 11, 9.5}}});
  Dialogs::Dialog_Background_Parameters(1);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).GLB_Value[19], a5);
}

// A new model given a resolution file: the file is read at OK, the phases'
// terms that it supplies are zeroed, and the saved file reads back with
// them; the geometry list stores at once, even when the dialog is then
// cancelled.
TEST_F(Zintor_Dialogs, GeometryWithANewResolutionFile) {
  Engine_Test::Write_Text_File("lab6.irf",
                               "LaB6 ireso 1\nWAVE 1.5406 1.5444 0.5\n"
                               "   0.01 -0.02 0.03 0.0 0.0 0.0\n");
  Editor().new_data = true;
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Geometry_Dialog, .entries = {{1108, 2LL}}});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Geometry_Dialog,
                             .entries = {{1185, std::string("lab6.irf")}, {1291, 2LL},
                                         {1096, 0.8}}});
  Expect_Only([] { Dialogs::Dialog_Geometry(1); },
              [](dm::Engine_Records& r) {
                dm::Pattern_Record& p = r.Patterns[1];
                p.IRESO = 1;
                p.irf_name = "lab6.irf";
                p.ICORR = 1;
                p.Cthm = 0.8f;
                p.Lambda1 = 1.5406f;
                p.Lambda2 = 1.5444f;
                EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Resolution.W_inst[1], 0.03f);
                p.Resolution = dm::Pattern(Zintor::Document(), 1).Resolution;
                dm::Phase_Pattern_Record& pp = r.Phase_Patterns[1][1];
                for (const int k : {3,  4,  5,  14, 15, 16, 33, 34, 35, 36, 37, 43, 44,
                                    45, 46, 47, 48, 49, 60, 61, 62, 63})
                  pp.Phase_Values[k] = 0.0f;
                // What the reading of the file sets beside the values.
                p.Lambda2_UVW = dm::Pattern(Zintor::Document(), 1).Lambda2_UVW;
                p.Ratio = dm::Pattern(Zintor::Document(), 1).Ratio;
                // The engine's reading of a file with a resolution function:
                // the reflection output switched on; the range stays the
                // file's (the resolution file gives none).
                p.IPC = 1;
              });
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Filename for IRF is neccessary");
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).IRESO, 1);
  EXPECT_FLOAT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Values[5], 0.0f);

  seam::Clear_Records();
  seam::Queue_Dialog_Answer(
      {.dialog = Dialogs::Geometry_Dialog, .entries = {{1114, 2LL}}, .button = wk::Cancel_Button});
  Dialogs::Dialog_Geometry(1);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).ILOR, 1);
}

// The fraction of mosaic crystal shows its four decimals, the synchrotron's
// polarisation factor all its digits (and OK keeps them); other geometries
// have neither.
TEST_F(Zintor_Dialogs, TheMosaicFractionOrThePolarisationFactorByTheGeometry) {
  constexpr int D = Dialogs::Geometry_Dialog;
  struct Case {
    int ilor;
    float rpolarz;
    const char* shown;  // nullptr: disabled
  } cases[] = {{2, 0.25f, "0.2500"}, {3, 0.25f, "0.25"}, {3, 0.123456f, "0.123456"},
               {0, 0.42f, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ilor) + " " + std::to_string(c.rpolarz));
    dm::Pattern(Zintor::Document(), 1).ILOR = c.ilor;
    dm::Pattern(Zintor::Document(), 1).Rpolarz = c.rpolarz;
    std::string shown;
    bool enabled = false;
    seam::Queue_Dialog_Answer({.dialog = D, .look = [&] {
                                 shown = wk::Field_Text(D, 1095);
                                 enabled = wk::Field_Enabled(D, 1095);
                               }});
    Dialogs::Dialog_Geometry(1);
    EXPECT_EQ(enabled, c.shown != nullptr);
    if (c.shown) EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).Rpolarz, c.rpolarz);
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  }
}

// The file selectors of the background, data and resolution files add
// their extension to a chosen name that holds no point anywhere, a folder's
// point included, and keep any other name as it was chosen.
TEST_F(Zintor_Dialogs, BrowsedNamesGetTheirExtensionOnlyWithoutAPoint) {
  Engine_Test::Write_Text_File("cw.dat", "");  // the data file's extension
  struct Dialog_Case {
    int dialog;
    int field;
    const char* extension;
    void (*run)(int);
  } dialogs[] = {{118, 1178, ".bac", Dialogs::Dialog_Background},
                 {Dialogs::Profile_Data_Dialog, 1099, ".dat", Dialogs::Dialog_Profile_Data},
                 {Dialogs::Geometry_Dialog, 1185, ".irf", Dialogs::Dialog_Geometry}};
  const std::string dir = scratch.Path().string();
  // A background and a resolution function read from files, so that their
  // name fields are open.
  dm::Pattern(Zintor::Document(), 1).NBCKGD = 1;
  dm::Pattern(Zintor::Document(), 1).NBCKGD_Sign = 1;
  dm::Pattern(Zintor::Document(), 1).IRESO = 1;
  fs::create_directory("d.x");
  for (const char* f : {"plain", "d.x/plain", "named.y"}) Engine_Test::Write_Text_File(f, "");
  for (const Dialog_Case& d : dialogs) {
    struct Name_Case {
      std::string chosen;
      std::string shown;
    } names[] = {{dir + "/plain", dir + "/plain" + d.extension},
                 {dir + "/d.x/plain", dir + "/d.x/plain"},
                 {dir + "/named.y", dir + "/named.y"}};
    for (const Name_Case& n : names) {
      SCOPED_TRACE(std::to_string(d.dialog) + " " + n.chosen);
      seam::Clear_Records();
      std::string shown;
      seam::Queue_Dialog_Answer({.dialog = d.dialog, .button = 1105});
      seam::Queue_File_Answer({n.chosen});
      seam::Queue_Dialog_Answer({.dialog = d.dialog,
                                 .button = wk::Cancel_Button,
                                 .look = [&] { shown = wk::Field_Text(d.dialog, d.field); }});
      d.run(1);
      EXPECT_EQ(shown, n.shown);
      EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    }
  }
}

// Add makes a pattern of what its slot holds, not a copy of the pattern on
// show, and opens its weight and all five dialogs of the pattern: also in
// the classical layout, and the background type also outside powder jobs.
TEST_F(Zintor_Dialogs, AnAddedPatternKeepsItsSlotAndOpensItsFields) {
  constexpr int D = Dialogs::Patterns_Dialog;
  const std::vector<int> fields = {1132, 1022, 1133, 1134, 1039, 1129};
  const auto enabled = [&] {
    std::string s;
    for (const int f : fields) s += wk::Field_Enabled(D, f) ? '+' : '-';
    return s;
  };
  // Slot 2 holds values of its own before pattern 2 is added.
  dm::Pattern(Zintor::Document(), 2).Thmax = 150.0f;
  dm::Pattern(Zintor::Document(), 2).W_PAT = 0.25f;
  Run_Services::Front_End().data_name[2] = "slot2";
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1138});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Patterns();
  ASSERT_EQ(dm::Global(Zintor::Document()).NPATT, 2);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 2).Thmax, 150.0f);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 2).W_PAT, 1.0f);
  EXPECT_EQ(Run_Services::Front_End().data_name[2], "slot2");
  EXPECT_NE(dm::Pattern(Zintor::Document(), 1).Thmax, 150.0f);

  struct Case {
    int icryg;
    bool classical;
    std::string on_opening;
  } cases[] = {{0, true, "-+++++"}, {0, false, "++++++"}, {1, true, "-+-+++"},
               {1, false, "++-+++"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.icryg) + (c.classical ? " classical" : ""));
    ASSERT_NO_FATAL_FAILURE(Reopen());
    dm::Global(Zintor::Document()).ICRYG = c.icryg;
    dm::Global(Zintor::Document()).Single_Pattern_Layout = c.classical;
    std::string opened, deleted, added;
    seam::Queue_Dialog_Answer({.dialog = D, .button = 1139, .look = [&] { opened = enabled(); }});
    seam::Queue_Dialog_Answer({.dialog = D, .button = 1138, .look = [&] { deleted = enabled(); }});
    seam::Queue_Dialog_Answer(
        {.dialog = D, .button = wk::Cancel_Button, .look = [&] { added = enabled(); }});
    Dialogs::Dialog_Patterns();
    EXPECT_EQ(opened, c.on_opening);
    EXPECT_EQ(deleted, "------");
    EXPECT_EQ(added, "++++++");
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  }
}

// Every dialog of the editor fits a screen of 1280 x 800 pixels as it
// opens on a file of one pattern and one phase.
TEST_F(Zintor_Dialogs, EveryDialogFitsTheScreen) {
  namespace dl = Dialogs;
  struct Case {
    int dialog;
    std::function<void()> open;
    int close = wk::Cancel_Button;  // the resolution-file form closes by Exit only
  } cases[] = {
      {dl::General_Dialog, [] { dl::Dialog_General(); }},
      {dl::Patterns_Dialog, [] { dl::Dialog_Patterns(); }},
      {dl::Phases_Dialog, [] { dl::Dialog_Phases(); }},
      {dl::Refinement_Dialog, [] { dl::Dialog_Refinement(); }},
      {dl::Constraints_Dialog, [] { dl::Dialog_Constraints(); }},
      {dl::Restraints_Dialog, [] { dl::Dialog_Restraints(); }},
      {dl::Output_Dialog, [] { dl::Dialog_Output(); }},
      {dl::Structure_Atoms_Dialog, [] { dl::Dialog_Structure_Atoms(1); }},
      {dl::Geometry_Dialog, [] { dl::Dialog_Geometry(1); }},
      {dl::Profile_Data_Dialog, [] { dl::Dialog_Profile_Data(1); }},
      {dl::Instrumental_Dialog, [] { dl::Dialog_Instrumental_Parameters(1); }},
      {dl::Profile_Dialog, [] { dl::Dialog_Profile_Parameters(1, 1); }},
      {dl::Symmetry_Dialog, [] { dl::Dialog_Symmetry(1, 0); }},
      {dl::Contribution_Dialog, [] { dl::Dialog_Pattern_Contribution(1); }},
      {dl::Microstructure_Dialog, [] { dl::Dialog_Microstructure(1, 1); }},
      {dl::SA_Options_Dialog, [] { dl::Dialog_SA_Options(); }},
      {Irf_Template_Dialog_Id, [] { Irf_Template_Dialog(); }, 1486},
      {Simple_Calculation_Dialog, [] { Simple_Calculation_Template(); }},
  };
  for (const Case& c : cases) {
    seam::Clear_Records();
    int width = 0, height = 0;
    seam::Queue_Dialog_Answer({.dialog = c.dialog,
                               .button = c.close,
                               .look = [&] {
                                 const seam::Screen_Picture p = seam::Grab_Dialog_On_Screen(c.dialog);
                                 width = p.own.width;
                                 height = p.own.height;
                               }});
    c.open();
    EXPECT_GT(width, 0) << c.dialog << Shown();
    EXPECT_LE(width, 1280) << c.dialog;
    EXPECT_LE(height, 800) << c.dialog;
  }
}

// The frames that hold the fields of the Patterns, Phases and geometry
// dialogs, and the navigation buttons: pictures named for what they step
// through, each with its short caption.
TEST_F(Zintor_Dialogs, FramesAndNavigationPicturesOfThePatternAndPhaseDialogs) {
  namespace dl = Dialogs;
  struct Frame {
    int dialog;
    std::function<void()> open;
    std::vector<std::pair<int, int>> fields_in_groups;  // field, group (0: none)
    std::vector<std::pair<int, std::string>> frames;     // group, its caption
    std::vector<std::string> captions;                  // laid out among the others
    const char* item;                                    // of the navigation; null: none
  } cases[] = {
      {dl::Geometry_Dialog, [] { dl::Dialog_Geometry(1); },
       {{1183, 1025}, {1095, 1025}, {1096, 1025}, {1036, 1025}, {1037, 1025}, {1109, 1050}},
       {{1025, "Others"}, {1050, "Absorption correction (T.O.F.)"}},
       {},
       nullptr},
      {dl::Phases_Dialog, [] { dl::Dialog_Phases(); },
       {{1283, 1303}, {1232, 1303}, {1136, 0}},
       {{1303, "General Information on Phases"}},
       {"Contribution to patterns, preferred orientation direction, reflection list, ...",
        "Space Group symbol/number, symmetry operators, basis functions, etc", "Initial",
        "Previous", "Add", "Del", "Next", "Last"},
       "Phase"},
      {dl::Patterns_Dialog, [] { dl::Dialog_Patterns(); }, {{1136, 0}}, {},
       {"Initial", "Previous", "Add", "Del", "Next", "Last"}, "Pattern"}};
  for (const Frame& c : cases) {
    seam::Clear_Records();
    std::vector<std::pair<int, int>> groups;
    std::vector<std::pair<int, std::string>> frames;
    std::vector<std::string> captions, tips;
    bool pictures = true;
    std::string label;
    seam::Queue_Dialog_Answer({.dialog = c.dialog, .button = wk::Cancel_Button, .look = [&] {
      for (const auto& [field, group] : c.fields_in_groups)
        groups.push_back({field, seam::Field_Group(c.dialog, field)});
      for (const auto& [group, caption] : c.frames)
        frames.push_back({group, wk::Field_Text(c.dialog, group)});
      captions = seam::Laid_Out_Captions(c.dialog);
      for (int b = 1136; b <= 1141 && c.item; ++b) {
        tips.push_back(seam::Field_Tip(c.dialog, b));
        pictures = pictures && seam::Field_Picture(c.dialog, b).width > 0;
      }
      label = wk::Field_Text(c.dialog, 1035);
    }});
    c.open();
    EXPECT_EQ(groups, c.fields_in_groups) << c.dialog;
    EXPECT_EQ(frames, c.frames) << c.dialog;
    for (const std::string& t : c.captions)
      EXPECT_EQ(std::count(captions.begin(), captions.end(), t), 1) << c.dialog << " " << t;
    if (!c.item) continue;
    const std::string item = c.item;
    EXPECT_EQ(tips, (std::vector<std::string>{"First " + item, "Previous " + item, "Add " + item,
                                              "Delete " + item, "Next " + item, "Last " + item}));
    EXPECT_TRUE(pictures) << c.dialog;
    if (c.dialog == dl::Patterns_Dialog) EXPECT_EQ(label, "Pattern: 1/1");
  }
}

// The Refinement dialog's patterns and phases are tabs: seven and eight,
// those beyond the file's greyed; the convergence limit and the relaxation
// factors in their group boxes.
TEST_F(Zintor_Dialogs, TheRefinementDialogHasATabForEachPatternAndPhase) {
  constexpr int D = Dialogs::Refinement_Dialog;
  std::vector<std::string> patterns, phases;
  std::vector<bool> pattern_on, phase_on;
  std::vector<std::string> captions;
  std::vector<int> groups;
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               captions = seam::Laid_Out_Captions(D);
                               // The convergence limit, the atomic and the
                               // global relaxation factors.
                               for (const int f : {1049, 1052, 1055})
                                 groups.push_back(seam::Field_Group(D, f));
                               patterns = wk::Field_Items(D, 1051);
                               phases = wk::Field_Items(D, 1093);
                               for (int k = 1; k <= 8; ++k) {
                                 pattern_on.push_back(wk::Field_Item_Enabled(D, 1051, k));
                                 phase_on.push_back(wk::Field_Item_Enabled(D, 1093, k));
                               }
                             }});
  Dialogs::Dialog_Refinement();
  ASSERT_EQ(patterns.size(), 7u);
  EXPECT_EQ(patterns.front(), "Pattern 1");
  EXPECT_EQ(patterns.back(), "Pattern 7");
  ASSERT_EQ(phases.size(), 8u);
  EXPECT_EQ(phases.back(), "Phase 8");
  EXPECT_EQ(pattern_on, (std::vector<bool>{true, false, false, false, false, false, false, false}));
  EXPECT_EQ(phase_on, (std::vector<bool>{true, false, false, false, false, false, false, false}));
  EXPECT_NE(std::find(captions.begin(), captions.end(), " x  E.S.D."), captions.end());
  EXPECT_EQ(groups, (std::vector<int>{1508, 1510, 1510}));
}

// A dialog answered twice: `first` looks at it as it opens, then the
// entries are chosen and Help is pressed, which leaves it open; `second`
// looks at it then, and Cancel closes it.
void Look_Choose_Look(int dialog, std::vector<seam::Field_Entry> entries,
                      std::function<void()> first, std::function<void()> second) {
  Editor().help_dir = std::string(HELP_DIR) + "/";
  seam::Queue_Dialog_Answer({.dialog = dialog,
                             .entries = std::move(entries),
                             .button = Dialogs::Help_Button,
                             .look = std::move(first)});
  seam::Queue_Dialog_Answer(
      {.dialog = dialog, .button = wk::Cancel_Button, .look = std::move(second)});
}

// The Refinement dialog's pages by what the pattern and the phase are: a
// phase of integrated intensities reads "Intensities" and has no
// micro-structure; a phase that contributes to no pattern has none of the
// four per-pattern buttons; a single-crystal job has no background,
// instrument or micro-absorption.
TEST_F(Zintor_Dialogs, TheRefinementPagesByThePatternAndThePhase) {
  constexpr int D = Dialogs::Refinement_Dialog;
  dm::Copy_Phase(Zintor::Document(), 1);
  dm::Global(Zintor::Document()).NPHASE = 2;
  dm::Phase_Pattern(Zintor::Document(), 2, 1).Phase_Contributes = 0;
  dm::Phase_Pattern(Zintor::Document(), 1, 1).Irf = -4;
  std::string profile_text;
  bool micro = true, profile_2 = true, pattern_2 = true, background = false;
  Look_Choose_Look(
      D, {{1093, 2LL}},
      [&] {
        profile_text = wk::Field_Text(D, 1271);
        micro = wk::Field_Enabled(D, 1346);
        background = wk::Field_Enabled(D, 1125);
      },
      [&] {
        profile_2 = wk::Field_Enabled(D, 1271);
        pattern_2 = wk::Field_Item_Enabled(D, 1190, 1);
      });
  Dialogs::Dialog_Refinement();
  EXPECT_EQ(profile_text, "Intensities");
  EXPECT_FALSE(micro);
  EXPECT_TRUE(background);
  EXPECT_FALSE(profile_2);
  EXPECT_FALSE(pattern_2);

  seam::Clear_Records();
  dm::Global(Zintor::Document()).ICRYG = 1;
  std::vector<bool> pattern_buttons;
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               for (const int b : {1125, 1127, 1126})
                                 pattern_buttons.push_back(wk::Field_Enabled(D, b));
                             }});
  Dialogs::Dialog_Refinement();
  EXPECT_EQ(pattern_buttons, (std::vector<bool>{false, false, false}));
}

// The phase page's buttons for the propagation vectors and the further
// parameters open their dialogs.
TEST_F(Zintor_Dialogs, TheRefinementPhaseButtonsOpenTheirDialogs) {
  constexpr int D = Dialogs::Refinement_Dialog;
  const struct {
    int button;
    const char* text;
    int dialog;
  } buttons[] = {{1273, "Prop. Vectors", Dialogs::Propagation_Vectors_Dialog},
                 {1396, "Further Parameters", Dialogs::Further_Parameters_Dialog}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.text);
    seam::Clear_Records();
    std::string text;
    seam::Queue_Dialog_Answer(
        {.dialog = D, .button = b.button, .look = [&] { text = wk::Field_Text(D, b.button); }});
    seam::Queue_Dialog_Answer({.dialog = b.dialog, .button = wk::Cancel_Button});
    seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
    Dialogs::Dialog_Refinement();
    EXPECT_EQ(text, b.text);
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    std::vector<int> shown;
    for (const seam::Dialog_Record& r : seam::Shown_Dialogs()) shown.push_back(r.dialog);
    EXPECT_EQ(shown, (std::vector<int>{D, b.dialog, D})) << Shown();
  }
}

// A pattern page is filled from the records each time its tab comes up:
// what was typed there and not yet stored is gone after going to another
// pattern and back; a page left for another keeps what was typed for OK.
TEST_F(Zintor_Dialogs, APatternPageComesBackWithItsStoredValues) {
  constexpr int D = Dialogs::Refinement_Dialog;
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("multi_tof_energy"));
  ASSERT_GE(dm::Global(Zintor::Document()).NPATT, 2);
  const int step_1 = dm::Pattern(Zintor::Document(), 1).ISTEP;
  const int step_2 = dm::Pattern(Zintor::Document(), 2).ISTEP;
  ASSERT_NE(step_1, 7);
  long long shown = -1;
  Editor().help_dir = std::string(HELP_DIR) + "/";
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1094, 7LL}, {1051, 2LL}, {1051, 1LL}},
                             .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1094, 9LL}, {1051, 2LL}},
                             .look = [&] { shown = wk::Field_Integer(D, 1094); }});
  Dialogs::Dialog_Refinement();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(shown, step_1);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).ISTEP, 9);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 2).ISTEP, step_2);
}

// The symmetry dialog's symbol and operator mode stand in their group box,
// and the grid of operators has the caption of its "TR" columns.
TEST_F(Zintor_Dialogs, TheSymmetryDialogsCaptions) {
  constexpr int D = Dialogs::Symmetry_Dialog;
  std::vector<std::string> captions;
  int box = 0;
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               captions = seam::Laid_Out_Captions(D);
                               box = seam::Field_Group(D, 1233);
                             }});
  Dialogs::Dialog_Symmetry(1, 0);
  EXPECT_NE(std::find(captions.begin(), captions.end(),
                      "TR=Time reversal associated to symmetry operator"),
            captions.end());
  EXPECT_EQ(box, 1258);
}

// The Phases dialog's caption names the phase on show, down to phase 0
// when the last one is deleted; with no phase at opening it keeps its
// title.  The coefficient field has its label.
TEST_F(Zintor_Dialogs, ThePhasesCaptionNamesThePhaseOnShow) {
  constexpr int D = Dialogs::Phases_Dialog;
  std::string label;
  seam::Queue_Dialog_Answer(
      {.dialog = D, .button = 1138, .look = [&] { label = wk::Field_Text(D, 1302); }});
  for (const int b : {1139, 1139, 1138, wk::Cancel_Button})
    seam::Queue_Dialog_Answer({.dialog = D, .button = b});
  Dialogs::Dialog_Phases();
  EXPECT_EQ(label, "Coefficient to calculate the weight percentage of the Phase:");
  std::vector<std::string> captions;
  for (const seam::Dialog_Record& r : seam::Shown_Dialogs())
    if (r.dialog == D) captions.push_back(r.title);
  EXPECT_EQ(captions, (std::vector<std::string>{
                          "Phase Information: Phase 1", "Phase Information: Phase 2",
                          "Phase Information: Phase 1", "Phase Information: Phase 0",
                          "Phase Information: Phase 1"}));
  EXPECT_EQ(dm::Global(Zintor::Document()).NPHASE, 1);
  seam::Clear_Records();
  dm::Global(Zintor::Document()).NPHASE = 0;
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Phases();
  ASSERT_EQ(seam::Shown_Dialogs().size(), 1u);
  EXPECT_EQ(seam::Shown_Dialogs()[0].title, "Phases Information");
}

// The phases dialog's buttons and coefficient by the counts of phases and
// patterns.
TEST_F(Zintor_Dialogs, ThePhasesDialogByTheCounts) {
  constexpr int D = Dialogs::Phases_Dialog;
  dm::Engine_Records& R = Zintor::Document();
  // Delete goes to the new last phase.
  for (const int n : {2, 3, 4}) {
    dm::Copy_Phase(R, 1);
    dm::Global(R).NPHASE = n;
  }
  for (const int b : {1140, 1139, wk::Cancel_Button}) seam::Queue_Dialog_Answer({.dialog = D, .button = b});
  Dialogs::Dialog_Phases();
  ASSERT_EQ(seam::Shown_Dialogs().size(), 3u) << Shown();
  EXPECT_EQ(seam::Shown_Dialogs()[2].title, "Phase Information: Phase 3");
  EXPECT_EQ(dm::Global(R).NPHASE, 3);

  // The coefficient's radio buttons: automatic shows 0.00, the user's
  // choice the phase's own value again.
  seam::Clear_Records();
  dm::Phase(R, 1).ATZ = 2.5f;
  std::string automatic, provided;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1205, 1LL}}, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1205, 2LL}},
                             .button = Dialogs::Help_Button,
                             .look = [&] { automatic = wk::Field_Text(D, 1268); }});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               provided = wk::Field_Text(D, 1268);
                             }});
  Dialogs::Dialog_Phases();
  EXPECT_EQ(automatic, "0.00");
  EXPECT_EQ(provided, "2.50");

  // No pattern: no contribution to edit.
  seam::Clear_Records();
  const int npat = dm::Global(R).NPATT;
  dm::Global(R).NPATT = 0;
  bool contribution = true;
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               contribution = wk::Field_Enabled(D, 1283);
                             }});
  Dialogs::Dialog_Phases();
  EXPECT_FALSE(contribution);

  // Without a pattern still: the first phase added opens both of its
  // sub-dialogs.
  seam::Clear_Records();
  const int nphase = dm::Global(R).NPHASE;
  dm::Global(R).NPHASE = 0;
  std::string added;
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1138});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               for (const int f : {1239, 1270, 1283, 1232})
                                 added += std::to_string(f) + (wk::Field_Enabled(D, f) ? "+ " : "- ");
                             }});
  Dialogs::Dialog_Phases();
  EXPECT_EQ(added, "1239+ 1270+ 1283+ 1232+ ");
  EXPECT_EQ(dm::Global(R).NPHASE, 1);
  dm::Global(R).NPHASE = nphase;
  dm::Global(R).NPATT = npat;

  // Add on the sixteenth phase: the count stays and the phase is shown
  // again, without a box.
  seam::Clear_Records();
  while (dm::Global(R).NPHASE < 16) {
    dm::Copy_Phase(R, 1);
    ++dm::Global(R).NPHASE;
  }
  dm::Phase(R, 16).Phase_Title = "last";
  std::string name;
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1141});
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1138});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               name = wk::Field_Text(D, 1239);
                             }});
  Dialogs::Dialog_Phases();
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(dm::Global(R).NPHASE, 16);
  EXPECT_EQ(seam::Shown_Dialogs().back().title, "Phase Information: Phase 16");
  EXPECT_EQ(name, "last");
  dm::Global(R).NPHASE = 3;

  // No phase: the coefficient is the user's; the one phase added to the
  // one pattern contributes to it on OK.
  seam::Clear_Records();
  dm::Global(R).NPHASE = 0;
  dm::Phase_Pattern(R, 1, 1).Phase_Contributes = 0;
  int choice = 0;
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1138, .look = [&] {
                               choice = wk::Field_Choice(D, 1205);
                             }});
  seam::Queue_Dialog_Answer({.dialog = D});
  Dialogs::Dialog_Phases();
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(dm::Global(R).NPHASE, 1);
  EXPECT_EQ(dm::Phase_Pattern(R, 1, 1).Phase_Contributes, 1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
}

// What the phases dialog edits lives in its fields until OK, which stores
// the phase then on show: a phase left by a navigation button or by Add
// keeps its records, and Cancel keeps all of them.  Four phases, the third
// nuclear and magnetic, the fourth of a kind the list does not hold.
TEST_F(Zintor_Dialogs, PhaseEditsAreStoredByOkAlone) {
  constexpr int D = Dialogs::Phases_Dialog;
  using Step = std::pair<int, std::vector<seam::Field_Entry>>;
  const std::vector<seam::Field_Entry> edit = {
      {1239, std::string("edited")}, {1270, 4LL}, {1205, 2LL}, {1268, 7.0}};
  struct Case {
    const char* what;
    std::vector<Step> steps;  // the buttons pressed, after their entries
    int phases;               // the count after
    int stored;               // the phase that takes the edits, 0: none
  };
  const std::vector<Case> cases = {
      {"passing a phase of no list position", {{1141, {}}, {1137, {}}, {wk::Cancel_Button, {}}}, 4, 0},
      {"passing it, then OK on the next", {{1141, {}}, {1137, {}}, {wk::OK_Button, {}}}, 4, 0},
      {"edits, Next, Cancel", {{1140, edit}, {wk::Cancel_Button, {}}}, 4, 0},
      {"edits, Cancel", {{Dialogs::Help_Button, edit}, {wk::Cancel_Button, {}}}, 4, 0},
      {"edits, Next, Previous, OK", {{1140, edit}, {1137, {}}, {wk::OK_Button, {}}}, 4, 0},
      {"edits, Last, First, OK", {{1141, edit}, {1136, {}}, {wk::OK_Button, {}}}, 4, 0},
      {"edits, Add, Cancel", {{1140, {}}, {1138, edit}, {wk::Cancel_Button, {}}}, 5, 0},
      {"edits, OK", {{1140, {}}, {wk::OK_Button, edit}}, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Reopen());
    seam::Clear_Records();
    dm::Engine_Records& R = Zintor::Document();
    for (const int n : {2, 3, 4}) {
      dm::Copy_Phase(R, 1);
      dm::Global(R).NPHASE = n;
      dm::Phase(R, n).Phase_Title = "phase " + std::to_string(n);
    }
    dm::Phase(R, 1).ATZ = 1.5f;
    dm::Phase(R, 2).ATZ = 0.0005f;
    dm::Phase(R, 3).JBT = 10;
    dm::Phase(R, 3).ATZ = 2.0f;
    dm::Phase(R, 4).JBT = -4;
    dm::Phase(R, 4).ATZ = 3.25f;
    struct Kept {
      std::string title;
      int jbt;
      float atz;
    };
    const auto records = [&] {
      std::vector<Kept> k;
      for (int h = 1; h <= 5; ++h)
        k.push_back({dm::Phase(R, h).Phase_Title.substr(0, 8), dm::Phase(R, h).JBT,
                     dm::Phase(R, h).ATZ});
      return k;
    };
    std::vector<Kept> expected = records();
    if (c.stored > 0) expected[static_cast<std::size_t>(c.stored - 1)] = {"edited", 2, 7.0f};
    for (const Step& s : c.steps)
      seam::Queue_Dialog_Answer({.dialog = D, .entries = s.second, .button = s.first});
    Dialogs::Dialog_Phases();
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_EQ(dm::Global(R).NPHASE, c.phases);
    const std::vector<Kept> after = records();
    for (std::size_t h = 0; h < 4 && h < static_cast<std::size_t>(c.phases); ++h) {
      EXPECT_EQ(after[h].title, expected[h].title) << "phase " << h + 1;
      EXPECT_EQ(after[h].jbt, expected[h].jbt) << "phase " << h + 1;
      EXPECT_FLOAT_EQ(after[h].atz, expected[h].atz) << "phase " << h + 1;
    }
  }
}

// The profile data dialog: the data file guessed beside a classical file
// (".dat", then ".csv", then ".xrdml"), an anode's lines shown and not
// stored by Cancel, the numerical profile's file, and time of flight
// chosen: the wavelengths and the incident angle greyed, the range's
// labels renamed, the unit stored.
TEST_F(Zintor_Dialogs, ProfileDataByItsPages) {
  constexpr int D = Dialogs::Profile_Data_Dialog;
  for (const char* f : {"cw.csv", "cw.xrdml", "cw.shp"}) Engine_Test::Write_Text_File(f, "");
  dm::Pattern_Record& r = dm::Pattern(Zintor::Document(), 1);
  r.NPROF = 8;
  const float lambda = r.Lambda1;
  std::string name, min_label;
  double cu1 = 0, cu2 = 0, cu_ratio = 0;
  int shape_file = 0, anode = 0;
  bool wavelengths = true, psd = true;
  Look_Choose_Look(
      D, {{1207, 5LL}},  // Mo (the file's 1.54056 shows Cu)
      [&] {
        name = wk::Field_Text(D, 1099);
        shape_file = wk::Field_Choice(D, 1286);
        anode = wk::Field_Choice(D, 1207);
      },
      [&] {
        cu1 = wk::Field_Real<double>(D, 1159);
        cu2 = wk::Field_Real<double>(D, 1160);
        cu_ratio = wk::Field_Real<double>(D, 1161);
      });
  Dialogs::Dialog_Profile_Data(1);
  EXPECT_EQ(name, "cw.csv");
  EXPECT_EQ(shape_file, 1);
  EXPECT_EQ(anode, 4);
  EXPECT_NEAR(cu1, 0.70932, 1e-6);
  EXPECT_NEAR(cu2, 0.71360, 1e-6);
  EXPECT_NEAR(cu_ratio, 0.5, 1e-6);
  EXPECT_FLOAT_EQ(r.Lambda1, lambda);

  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1162, 2LL}}, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = D, .look = [&] {
                               wavelengths = wk::Field_Enabled(D, 1159);
                               psd = wk::Field_Enabled(D, 1169);
                               min_label = wk::Field_Text(D, 1098);
                             }});
  Dialogs::Dialog_Profile_Data(1);
  EXPECT_FALSE(wavelengths);
  EXPECT_FALSE(psd);
  EXPECT_EQ(min_label, "TOF_min:");
  EXPECT_EQ(r.IXUNIT, 1);
  EXPECT_EQ(r.NPROF, 8);
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
}

// The time-of-flight resolution functions by the pattern's unit and peak
// shape: both greyed for 2theta data, the d-spacing one greyed for shape 9
// and the plain one for shape 10.  The constant-wavelength forms are
// pictures, each drawn with its formulas.
TEST_F(Zintor_Dialogs, GeometryOffersTheTimeOfFlightFunctionsByUnitAndShape) {
  struct Case {
    int unit, shape;
    bool tof, tof_d;
  } cases[] = {{0, 7, false, false}, {1, 9, true, false}, {1, 10, false, true},
               {1, 7, true, true}};
  // Another drawing of the program's may have left the kit's text centred.
  wk::Set_Text_Alignment(wk::Text_Across::Centre);
  for (const Case& c : cases) {
    dm::Pattern(Zintor::Document(), 1).IXUNIT = c.unit;
    dm::Pattern(Zintor::Document(), 1).NPROF = c.shape;
    bool tof = !c.tof, tof_d = !c.tof_d, cw = false, pictures = false;
    seam::Queue_Dialog_Answer({.dialog = Dialogs::Geometry_Dialog,
                               .button = wk::Cancel_Button,
                               .look = [&] {
                                 tof = wk::Field_Item_Enabled(Dialogs::Geometry_Dialog, 1108, 7);
                                 tof_d = wk::Field_Item_Enabled(Dialogs::Geometry_Dialog, 1108, 8);
                                 cw = wk::Field_Item_Enabled(Dialogs::Geometry_Dialog, 1108, 2);
                                 // The five forms of the resolution function
                                 // are pictures, the others texts.
                                 pictures = true;
                                 for (int k = 1; k <= 8; ++k)
                                   pictures = pictures &&
                                              wk::Field_Item_Has_Picture(Dialogs::Geometry_Dialog,
                                                                         1108, k) == (k >= 2 && k <= 6);
                               }});
    Dialogs::Dialog_Geometry(1);
    EXPECT_EQ(tof, c.tof) << c.unit << " " << c.shape;
    EXPECT_TRUE(pictures) << c.unit << " " << c.shape;
    EXPECT_EQ(tof_d, c.tof_d) << c.unit << " " << c.shape;
    EXPECT_TRUE(cw);
  }
  for (const char* name : {"1", "2", "3", "4", "m1"}) {
    const std::optional<seam::Image> picture =
        seam::Read_Png((scratch.Path() / ".qvx" / (std::string("zintor_ireso_") + name + ".png")).string());
    ASSERT_TRUE(picture) << name;
    long ink = 0;
    int first_column = picture->width;
    for (int y = 0; y < picture->height; ++y)
      for (int x = 0; x < picture->width; ++x)
        if ((picture->pixels[static_cast<std::size_t>(y * picture->width + x)] & 0xFFFFFFu) <
            0x404040u) {
          ++ink;
          first_column = std::min(first_column, x);
        }
    EXPECT_GT(ink, 150) << name;
    // The formulas begin just inside the left edge: none is cut off there.
    EXPECT_GE(first_column, 2) << name;
    EXPECT_LT(first_column, 12) << name;
  }
}


// A box ticked again shows its value in the state of its codeword: red
// while another codeword shares its number (in the instrumental,
// background-coefficient and profile grids alike).
TEST_F(Zintor_Dialogs, BoxesTickedAgainShowTheStateOfTheirCodeword) {
  struct Case {
    int dialog, grid, column;
    std::function<float&()> code;
    std::function<void()> open;
  } cases[] = {
      {Dialogs::Instrumental_Dialog, 1415, 1,
       [] -> float& { return dm::Pattern(Zintor::Document(), 1).GLB_Code[1]; },
       [] { Dialogs::Dialog_Instrumental_Parameters(1); }},
      {128, 1042, 3, [] -> float& { return dm::Pattern(Zintor::Document(), 1).GLB_Code[15]; },
       [] { Dialogs::Dialog_Background_Parameters(1); }},
      {Dialogs::Profile_Dialog, 1266, 1,
       [] -> float& { return dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[1]; },
       [] { Dialogs::Dialog_Profile_Parameters(1, 1); }},
      {Dialogs::Profile_Dialog, 1381, 3,
       [] -> float& { return dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[4]; },
       [] { Dialogs::Dialog_Profile_Parameters(1, 1); }},
  };
  dm::Pattern(Zintor::Document(), 1).NBCKGD = 0;
  dm::Pattern(Zintor::Document(), 1).NBCKGD_Sign = 1;
  ASSERT_NO_FATAL_FAILURE(Settle());
  Editor().help_dir = std::string(HELP_DIR) + "/";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dialog) + " grid " + std::to_string(c.grid));
    c.code() = 21.0f;
    dm::Pattern(Zintor::Document(), 1).GLB_Code[300] = -20.5f;  // shares the number 2
    std::vector<wk::Colour> colours;
    const auto look = [&] { colours.push_back(wk::Cell_Text_Colour(c.dialog, c.grid, 1, c.column)); };
    const int box = c.column + 1;
    seam::Queue_Dialog_Answer({.dialog = c.dialog,
                               .button = Dialogs::Help_Button,
                               .cells = {{c.grid, 1, box, false}, {c.grid, 1, box, true}},
                               .look = look});
    seam::Queue_Dialog_Answer(
        {.dialog = c.dialog, .button = Dialogs::Help_Button, .cells = {{c.grid, 1, box, false}}, .look = look});
    seam::Queue_Dialog_Answer({.dialog = c.dialog, .button = wk::Cancel_Button, .look = look});
    c.open();
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    // As opened, cleared and ticked again, cleared.
    EXPECT_EQ(colours, (std::vector<wk::Colour>{wk::Red, wk::Red, wk::Black}));
    EXPECT_EQ(c.code(), 21.0f);  // Cancel stores nothing
    c.code() = 0.0f;
  }
}
// The instrumental parameters on the three kinds of pattern: the wavelength
// of a 2theta pattern, the bank angle of an energy pattern (column 7, never
// parameter 9) and the thermal constants of a time-of-flight pattern of
// profile function 10.
TEST_F(Zintor_Dialogs, InstrumentalParametersByTheUnitOfThePattern) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("multi_tof_energy"));
  ASSERT_EQ(dm::Pattern(Zintor::Document(), 2).IXUNIT, 1);
  ASSERT_EQ(dm::Pattern(Zintor::Document(), 2).NPROF, 10);
  ASSERT_EQ(dm::Pattern(Zintor::Document(), 3).IXUNIT, 2);
  constexpr int D = Dialogs::Instrumental_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1415, 1, 7, 1.6}, {1415, 1, 8, true}}});
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1416, 1, 1, 5.5}}});
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1415, 1, 7, 35.0}, {1415, 1, 3, 6.25}}});
  const auto before = std::make_unique<dm::Engine_Records>(Zintor::Document());
  for (int p = 1; p <= 3; ++p) Dialogs::Dialog_Instrumental_Parameters(p);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 3).Bank_Angle, 35.0f);
  ASSERT_TRUE(Save_Pcr()) << Shown();
  ASSERT_NO_FATAL_FAILURE(Reopen("multi_tof_energy"));
  dm::Engine_Records& b = *before;
  b.Patterns[1].GLB_Value[9] = 1.6f;
  EXPECT_NE(dm::Pattern(Zintor::Document(), 1).GLB_Code[9], 0.0f);
  b.Patterns[1].GLB_Code[9] = dm::Pattern(Zintor::Document(), 1).GLB_Code[9];
  b.Patterns[2].GLB_Value[4] = 5.5f;
  b.Patterns[3].Bank_Angle = 35.0f;
  b.Patterns[3].GLB_Value[2] = 6.25f;
  EXPECT_NEAR(dm::Pattern(Zintor::Document(), 3).GLB_Value[9],
              2.0 * std::sin(17.5 * std::acos(-1.0) / 180.0), 1e-5);
  b.Patterns[3].GLB_Value[9] = dm::Pattern(Zintor::Document(), 3).GLB_Value[9];
  b.Patterns[3].Dtt1_Eff = dm::Pattern(Zintor::Document(), 3).Dtt1_Eff;
  // The new code numbers those after it anew.
  for (int p = 1; p <= 3; ++p) {
    for (int k = 1; k <= dm::NGL; ++k)
      EXPECT_EQ(b.Patterns[p].GLB_Code[k] != 0.0f,
                dm::Pattern(Zintor::Document(), p).GLB_Code[k] != 0.0f)
          << p << " " << k;
    b.Patterns[p].GLB_Code = dm::Pattern(Zintor::Document(), p).GLB_Code;
    b.Patterns[p].GLB_Number = dm::Pattern(Zintor::Document(), p).GLB_Number;
  }
  b.Global.Maximum_Lcode = dm::Global(Zintor::Document()).Maximum_Lcode;
  b.Global.NREF_Count = dm::Global(Zintor::Document()).NREF_Count;
  // What the writing does to any file (the weights of the patterns, reals
  // cut to their fields).
  Pcr_Fixtures::Apply_Writing(b, Zintor::Document());
  EXPECT_EQ(Pcr_Fixtures::Differences(b, Zintor::Document()), std::vector<std::string>{});
}

// The profile parameters by the profile function: a constant-wavelength
// phase of Npr 5 (U, Eta_0, the cell, G1) and, on a time-of-flight pattern
// of Npr 10, the Lorentzian Gam-2 (parameter 46) and alph0t (60).
TEST_F(Zintor_Dialogs, ProfileParametersByTheProfileFunction) {
  ASSERT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Npr, 5);
  constexpr int D = Dialogs::Profile_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D,
                             .cells = {{1381, 1, 1, 0.0512}, {1380, 1, 1, 0.61},
                                       {1068, 1, 1, 0.95}}});
  Expect_Only([] { Dialogs::Dialog_Profile_Parameters(1, 1); },
              [](dm::Engine_Records& r) {
                dm::Phase_Pattern_Record& pp = r.Phase_Patterns[1][1];
                pp.Phase_Values[3] = 0.0512f;
                pp.Phase_Values[17] = 0.61f;
                pp.Phase_Values[12] = 0.95f;
              });
  // The cell of the cubic phase: a typed, the reading gives b and c by the
  // group's constraints.
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1378, 1, 1, 5.6512}}});
  Dialogs::Dialog_Profile_Parameters(1, 1);
  ASSERT_TRUE(Save_Pcr()) << Shown();
  ASSERT_NO_FATAL_FAILURE(Reopen());
  for (int k = 1; k <= 3; ++k)
    EXPECT_FLOAT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Cell_Constants[k], 5.6512f);

  ASSERT_NO_FATAL_FAILURE(Open_Fixture("multi_tof_energy"));
  ASSERT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 2).Npr, 10);
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1381, 1, 9, 2.5}, {1384, 1, 1, 0.11}}});
  Dialogs::Dialog_Profile_Parameters(1, 2);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  ASSERT_TRUE(Save_Pcr()) << Shown();
  ASSERT_NO_FATAL_FAILURE(Reopen("multi_tof_energy"));
  EXPECT_FLOAT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 2).Phase_Values[46], 2.5f);
  EXPECT_FLOAT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 2).Phase_Values[60], 0.11f);
}

// An empty cell of the cell grid keeps the dialog open with its message.
TEST_F(Zintor_Dialogs, ProfileParametersWithAnEmptyCell) {
  constexpr int D = Dialogs::Profile_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1378, 1, 3, std::string("")}}});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Profile_Parameters(1, 1);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Undefine Cell parameters");
}

// User operators of a modulated magnetic phase: 3 operators with 2
// magnetic matrices each store 9 lines (the phase of a matrix written
// F6.3), which the engine reads back; complex basis functions of 4
// operators and 2 representations store 20 lines; counts needing more
// lines than a phase holds are refused.
TEST_F(Zintor_Dialogs, SymmetryLinesOfUserOperatorsAndBasisFunctions) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("magnetic_layouts"));
  ASSERT_EQ(dm::Phase(Zintor::Document(), 4).JBT, 15);
  ASSERT_EQ(dm::Phase(Zintor::Document(), 4).Isy, -1);
  constexpr int D = Dialogs::Symmetry_Dialog;
  std::vector<seam::Cell_Entry> cells = {{1237, 1, 2, std::string("x,y,z")},
                                         {1237, 1, 5, std::string("-x,-y,z")},
                                         {1237, 2, 2, std::string("-x,y,-z")}};
  const char* rotations[] = {"u,v,w", "-u,-v,-w", "-u,-v,w", "u,v,-w", "-u,v,-w", "u,-v,w"};
  for (int r = 1; r <= 6; ++r) {
    cells.push_back({1241, r, 2, std::string(rotations[r - 1])});
    cells.push_back({1241, r, 3, r % 2 == 0 ? 0.5 : 0.0});
  }
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1234, 3LL}, {1240, 2LL}, {1249, 0LL}},
                             .cells = cells});
  Dialogs::Dialog_Symmetry(4, 15);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  const std::vector<std::string> lines = {
      "SYMM x,y,z",         "MSYM u,v,w, 0.000",  "MSYM -u,-v,-w, 0.500",
      "SYMM -x,-y,z",       "MSYM -u,-v,w, 0.000", "MSYM u,v,-w, 0.500",
      "SYMM -x,y,-z",       "MSYM -u,v,-w, 0.000", "MSYM u,-v,w, 0.500"};
  EXPECT_EQ(dm::Phase(Zintor::Document(), 4).Sym_Lines, lines);
  ASSERT_TRUE(Save_Pcr()) << Shown();
  ASSERT_NO_FATAL_FAILURE(Reopen("magnetic_layouts"));
  EXPECT_EQ(dm::Phase(Zintor::Document(), 4).Nsym, 3);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 4).MagMat, 2);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 4).DepMat, 0);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 4).Sym_Lines, lines);
  EXPECT_FLOAT_EQ(dm::Phase(Zintor::Document(), 4).MPhas(2, 3), 0.5f);

  // Complex basis functions of a magnetic phase.
  seam::Clear_Records();
  cells.clear();
  for (int t = 1; t <= 4; ++t)
    cells.push_back({1237, (t + 1) / 2, t % 2 == 1 ? 2 : 5, std::string("x,y,z")});
  for (int r = 1; r <= 16; ++r) cells.push_back({1243, r, 2, std::string("1,0,0")});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1236, 3LL}, {1234, 4LL}, {1250, 2LL}, {1252, true}},
                             .cells = cells});
  Dialogs::Dialog_Symmetry(1, 1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Isy, -2);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).MagMat, -2);
  ASSERT_EQ(dm::Phase(Zintor::Document(), 1).Sym_Lines.size(), 20u);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Sym_Lines[1], "BASR 1,0,0");
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Sym_Lines[2], "BASI 1,0,0");

  // Real basis functions: the lines shown and read in one layout, so an
  // unedited OK gives them back as they were.
  seam::Clear_Records();
  cells.clear();
  for (int t = 1; t <= 2; ++t) cells.push_back({1237, 1, t == 1 ? 2 : 5, std::string("x,y,z")});
  const char* bases[] = {"1,0,0", "0,1,0", "0,0,1", "1,1,0"};
  for (int r = 1; r <= 4; ++r) cells.push_back({1243, r, 2, std::string(bases[r - 1])});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1236, 3LL}, {1234, 2LL}, {1250, 2LL}, {1252, false}},
                             .cells = cells});
  Dialogs::Dialog_Symmetry(1, 1);
  const std::vector<std::string> real = {"SYMM x,y,z", "BASR 1,0,0", "BASR 0,1,0",
                                         "SYMM x,y,z", "BASR 0,0,1", "BASR 1,1,0"};
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Sym_Lines, real);
  seam::Queue_Dialog_Answer({.dialog = D});
  Dialogs::Dialog_Symmetry(1, 1);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Sym_Lines, real);

  // 2 operators with 3840 matrices each need 7682 lines.
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1236, 2LL}, {1234, 2LL}, {1240, 3840LL}}});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  const std::vector<std::string> kept = dm::Phase(Zintor::Document(), 4).Sym_Lines;
  Dialogs::Dialog_Symmetry(4, 15);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("at most 7680"), std::string::npos);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 4).Sym_Lines, kept);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 4).Nsym, 3);
}

// The pages the symmetry mode uses, as it opens and as the list changes:
// user operators the operators and the matrices, basis functions of a
// Jbt 1 phase the operators and the representations, the symbol alone the
// operators.
TEST_F(Zintor_Dialogs, TheSymmetryPagesFollowTheMode) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("magnetic_layouts"));
  constexpr int D = Dialogs::Symmetry_Dialog;
  Editor().help_dir = std::string(HELP_DIR) + "/";
  std::vector<std::string> seen;
  const auto look = [&] {
    std::string t;
    for (int p = 1; p <= 3; ++p) t += wk::Dialog_Page_Enabled(D, p) ? "+" : "-";
    seen.push_back(t);
  };
  for (const long long position : {3LL, 1LL, 2LL})
    seam::Queue_Dialog_Answer({.dialog = D,
                               .entries = {{1236, position}},
                               .button = Dialogs::Help_Button,
                               .look = look});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = look});
  Dialogs::Dialog_Symmetry(1, 1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(seen, (std::vector<std::string>{"++-", "+-+", "+--", "++-"}));
}

// The first row of the operators grid as each mode fills it: the text of
// operator 1, then whether the cells of columns 2, 3, 5 and 6 take typing.
// The symbol's operators are listed read-only; user operators come from
// the phase's stored lines (none for a phase given by its symbol) and take
// typing; the time-reversal boxes take it in a phase whose symbol is
// followed by magnetic symmetry, in every mode.
TEST_F(Zintor_Dialogs, TheOperatorsGridByModeAndPhase) {
  constexpr int D = Dialogs::Symmetry_Dialog;
  struct Case {
    const char* fixture;
    int phase, jbt;
    std::vector<long long> positions;  // chosen in the mode list one after the other
    std::vector<std::string> rows;     // at opening and after each choice
  };
  const std::vector<Case> cases = {
      {"cw", 1, 0, {2, 1}, {"x,y,z|----", "|+-+-", "x,y,z|----"}},
      {"magnetic_layouts", 3, 10, {2}, {"x,y,z|-+-+", "|++++"}},
      {"magnetic_layouts", 4, 15, {1, 2}, {"x,y,z|+-+-", "x,y,z|----", "x,y,z|+-+-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " phase " + std::to_string(c.phase));
    if (std::string(c.fixture) == "cw")
      ASSERT_NO_FATAL_FAILURE(Reopen());
    else
      ASSERT_NO_FATAL_FAILURE(Open_Fixture(c.fixture));
    Editor().help_dir = std::string(HELP_DIR) + "/";
    seam::Clear_Records();
    std::vector<std::string> rows;
    const auto look = [&] {
      std::string t = wk::Cell_Text(D, 1237, 1, 2);
      std::erase(t, ' ');
      t += "|";
      for (const int col : {2, 3, 5, 6}) t += wk::Cell_Enabled(D, 1237, 1, col) ? "+" : "-";
      rows.push_back(t);
    };
    for (const long long p : c.positions)
      seam::Queue_Dialog_Answer(
          {.dialog = D, .entries = {{1236, p}}, .button = Dialogs::Help_Button, .look = look});
    seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = look});
    Dialogs::Dialog_Symmetry(c.phase, c.jbt);
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
    EXPECT_EQ(rows, c.rows);
  }
}

// The contribution pages of a phase in three patterns: a new peak shape on
// page 1, the Ikeda-Carpenter entry (no Npr of its own) on page 2, saved
// and read back with nothing else changed; an unticked page stores only
// that the phase does not contribute.
TEST_F(Zintor_Dialogs, ContributionPages) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("multi_tof_energy"));
  constexpr int D = Dialogs::Contribution_Dialog;
  const int npr2 = dm::Phase_Pattern(Zintor::Document(), 1, 2).Npr;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1307, 6LL}, {2307, 14LL}}});
  const auto before = std::make_unique<dm::Engine_Records>(Zintor::Document());
  Dialogs::Dialog_Pattern_Contribution(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  ASSERT_TRUE(Save_Pcr()) << Shown();
  ASSERT_NO_FATAL_FAILURE(Reopen("multi_tof_energy"));
  before->Phase_Patterns[1][1].Npr = 6;
  // S_L and D_L belong to the axial-divergence profiles only: the file of
  // a Pearson VII phase has no place for them.
  before->Phase_Patterns[1][1].Phase_Values[41] = before->Phase_Patterns[1][1].Phase_Values[42] = 0.0f;
  before->Global.Maximum_Lcode = dm::Global(Zintor::Document()).Maximum_Lcode;
  Pcr_Fixtures::Apply_Writing(*before, Zintor::Document());
  EXPECT_EQ(Pcr_Fixtures::Differences(*before, Zintor::Document()), std::vector<std::string>{});
  EXPECT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 2).Npr, npr2);

  seam::Clear_Records();
  const int jtyp = dm::Phase_Pattern(Zintor::Document(), 1, 3).Jtyp;
  std::string tabs;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{3300, false}}, .look = [&] {
                               for (int p = 1; p <= 7; ++p)
                                 tabs += wk::Dialog_Page_Enabled(D, p) ? "+" : "-";
                             }});
  Dialogs::Dialog_Pattern_Contribution(1);
  // The tabs of the patterns the model has.
  EXPECT_EQ(tabs, std::string(static_cast<std::size_t>(dm::Global(Zintor::Document()).NPATT), '+') +
                      std::string(
                          static_cast<std::size_t>(7 - dm::Global(Zintor::Document()).NPATT), '-'));
  EXPECT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 3).Phase_Contributes, 0);
  EXPECT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 3).Jtyp, jtyp);
  EXPECT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Contributes, 1);

  // A page is kept as it was left for another page: Cancel then drops only
  // the edits of the page on show.
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1300, false}}, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{2300, false}},
                             .button = wk::Cancel_Button,
                             .look = [] { wk::Set_Dialog_Page(D, 2); }});
  Dialogs::Dialog_Pattern_Contribution(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Contributes, 0);
  EXPECT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 2).Phase_Contributes, 1);

  // The integrated intensities' weight opens with their list entry, with
  // or without the special values.
  seam::Clear_Records();
  dm::Phase(Zintor::Document(), 1).More = 0;
  bool weight_open = false;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{2308, 6LL}}, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               weight_open = wk::Field_Enabled(D, 2313);
                             }});
  Dialogs::Dialog_Pattern_Contribution(1);
  EXPECT_TRUE(weight_open);

  // The special values are the phase's: ticked on page 1, page 2 shows
  // them ticked when it is entered, and OK keeps them.
  seam::Clear_Records();
  dm::Phase(Zintor::Document(), 1).More = 0;
  dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Contributes = 1;
  dm::Phase_Pattern(Zintor::Document(), 1, 2).Phase_Contributes = 1;
  bool more_on_page_2 = false;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1568, true}}, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer(
      {.dialog = D, .button = Dialogs::Help_Button, .look = [] { wk::Set_Dialog_Page(D, 2); }});
  seam::Queue_Dialog_Answer({.dialog = D, .look = [&] { more_on_page_2 = wk::Field_Checked(D, 2568); }});
  Dialogs::Dialog_Pattern_Contribution(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_TRUE(more_on_page_2);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).More, 1);
}

// A page of a pattern the phase does not contribute to shows nothing of
// its records: it opens on X-rays and the first shape file, and ticked
// then, it stores X-rays whatever kind the records held.
TEST_F(Zintor_Dialogs, APageWithoutContributionOpensOnXRays) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("multi_tof_energy"));
  constexpr int D = Dialogs::Contribution_Dialog;
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Zintor::Document(), 1, 2);
  pp.Phase_Contributes = 0;
  pp.Jtyp = 1;
  int kind = -1, shape_file = -1;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{2300, true}}, .look = [&] {
                               kind = wk::Field_Choice(D, 2301);
                               shape_file = wk::Field_Choice(D, 2286);
                             }});
  Dialogs::Dialog_Pattern_Contribution(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(shape_file, 1);
  EXPECT_EQ(pp.Phase_Contributes, 1);
  EXPECT_EQ(pp.Jtyp, 0);
}

// A page frames its fields as it names them: the kinds of pattern under
// "Type of Pattern", the two neutron kinds captioned "Nuclear and
// Magnetic" in line with their texts, the profile and the shape files in
// "Peak Shape", the reflection list and the special values in
// "Intensities"; each frame drawn round what it holds.
TEST_F(Zintor_Dialogs, ContributionPagesFrameTheirFields) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("multi_tof_energy"));
  constexpr int D = Dialogs::Contribution_Dialog;
  struct Frame {
    int box;
    const char* title;
    std::vector<int> fields;
  };
  const Frame frames[] = {
      {1321, "Peak Shape", {1307, 1286}},
      {1322, "Intensities", {1319, 1308, 1568, 1320, 1309, 1316, 1313, 1317, 1314, 1318, 1315}},
  };
  std::vector<std::string> titles;
  std::vector<std::pair<int, int>> groups;  // (field, the box holding it)
  std::vector<seam::Place> boxes, held;
  std::vector<seam::Laid_Caption> notes;
  std::vector<seam::Place> kinds;
  seam::Screen_Picture picture;
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               for (const Frame& f : frames) {
                                 titles.push_back(wk::Field_Text(D, f.box));
                                 boxes.push_back(seam::Field_Place(D, f.box));
                                 for (const int id : f.fields) {
                                   groups.emplace_back(id, seam::Field_Group(D, id));
                                   held.push_back(seam::Field_Place(D, id));
                                 }
                               }
                               notes = seam::Field_Captions(D, 1301);
                               for (int k = 1; k <= 6; ++k)
                                 kinds.push_back(seam::Field_Item_Place(D, 1301, k));
                               picture = seam::Grab_Dialog_On_Screen(D);
                             }});
  Dialogs::Dialog_Pattern_Contribution(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(titles, (std::vector<std::string>{"Peak Shape", "Intensities"}));
  const auto inside = [](const seam::Place& in, const seam::Place& out) {
    return in.width > 0 && in.x >= out.x && in.y >= out.y && in.x + in.width <= out.x + out.width &&
           in.y + in.height <= out.y + out.height;
  };
  std::size_t k = 0;
  for (std::size_t b = 0; b < std::size(frames); ++b) {
    ASSERT_GT(boxes[b].width, 0) << frames[b].title;
    for (const int id : frames[b].fields) {
      EXPECT_EQ(groups[k].second, frames[b].box) << id;
      EXPECT_TRUE(inside(held[k], boxes[b])) << id << " in " << frames[b].title;
      ++k;
    }
  }
  // The boxes one under another, neither over the kinds of pattern.
  EXPECT_GE(boxes[0].y, kinds[5].y + kinds[5].height);
  EXPECT_GE(boxes[1].y, boxes[0].y + boxes[0].height);

  // The captions under the neutron choices (the second and the third), each
  // above the next choice, in line with it and drawn.
  ASSERT_EQ(notes.size(), 2u);
  for (std::size_t n = 0; n < 2; ++n) {
    const seam::Place& note = notes[n].place;
    const seam::Place& above = kinds[n + 1];
    const seam::Place& below = kinds[n + 2];
    EXPECT_EQ(notes[n].text, "Nuclear and Magnetic");
    EXPECT_GE(note.y, above.y + above.height) << n;
    EXPECT_LE(note.y + note.height, below.y) << n;
    EXPECT_EQ(note.x, above.x) << n;
    int ink = 0;
    for (int y = note.y; y < note.y + note.height; ++y)
      for (int x = note.x; x < note.x + note.width; ++x) {
        const wk::Colour c = picture.own.At(x, y);
        if (c.red + c.green + c.blue < 3 * 128) ++ink;
      }
    EXPECT_GT(ink, 20) << n;
  }
}

// ---- the structure atoms dialog ---------------------------------------------------

constexpr int Atoms_D = Dialogs::Structure_Atoms_Dialog, Atoms_Grid = 1353, Aniso_Grid = 1354,
              Sash_Grid = 1355;

// A SASH atom given in the second phase takes the description after the
// first phase's two: the entries are numbered over all phases, as the
// control file numbers them, and none of the first phase's is overwritten.
TEST_F(Zintor_Dialogs, SashEntriesAreNumberedOverAllPhases) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("atoms_nuclear"));
  ASSERT_EQ(dm::Atom_Blocks(Zintor::Document()).SASH_Count, 2);
  // The type and kind first (the harmonic grid gets its rows), then the
  // description.
  seam::Queue_Dialog_Answer({.dialog = Atoms_D,
                             .button = 1269,
                             .cells = {{Atoms_Grid, 1, 2, std::string("SASH")},
                                       {Atoms_Grid, 1, 13, 3LL}}});
  seam::Queue_Dialog_Answer({.dialog = Atoms_D,
                             .cells = {{Sash_Grid, 1, 1, 2LL},
                                       {Sash_Grid, 1, 3, 0.5},
                                       {Sash_Grid, 1, 4, 0.0},
                                       {Sash_Grid, 1, 5, 0.0},
                                       {Sash_Grid, 1, 6, 2LL},
                                       {Sash_Grid, 1, 8, 4LL},
                                       {Sash_Grid, 1, 9, 6LL},
                                       {Sash_Grid, 2, 3, 0.0},
                                       {Sash_Grid, 2, 4, 0.5},
                                       {Sash_Grid, 2, 5, 0.0},
                                       {Sash_Grid, 2, 8, 1LL},
                                       {Sash_Grid, 2, 9, 2LL},
                                       {Sash_Grid, 3, 3, 0.0},
                                       {Sash_Grid, 3, 4, 0.0},
                                       {Sash_Grid, 3, 5, 0.5}}});
  Expect_Only([] { Dialogs::Dialog_Structure_Atoms(2); },
              [](dm::Engine_Records& b) {
                dm::Atom_Param_Record& si = b.Atoms[7];
                si.Typ = "SASH";
                si.N_t = 4;
                si.Spc = 3;
                b.Phases[2].Aniso_Mode = dm::Phase(Zintor::Document(), 2).Aniso_Mode;
                b.Atom_Blocks.SASH_Count = 3;
                dm::SASH_Record& s = b.Atom_Blocks.SASH[3];
                s.Kind = "klj";
                s.N = 2;
                s.Index(1, 1) = 4, s.Index(1, 2) = 6, s.Index(2, 1) = 1, s.Index(2, 2) = 2;
                for (int i = 1; i <= 3; ++i) s.Frame(i, i) = 0.5f;
              });
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(dm::Atom_Blocks(Zintor::Document()).SASH[1].Kind, "klj");
  EXPECT_EQ(dm::Atom_Blocks(Zintor::Document()).SASH[2].Kind, "ylmp");
}

// The first phase's own entry edited: its second SASH atom (kind 4) shows
// the file's second description, and the edit lands there.
TEST_F(Zintor_Dialogs, ASashAtomShowsAndStoresItsOwnEntry) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("atoms_nuclear"));
  seam::Queue_Dialog_Answer({.dialog = Atoms_D, .cells = {{Sash_Grid, 2, 9, 3LL}}});
  Expect_Only([] { Dialogs::Dialog_Structure_Atoms(1); },
              [](dm::Engine_Records& b) {
                b.Atom_Blocks.SASH[2].Index(2, 2) = 3;
                // The anisotropic Fe1 stores the 0 its B cell shows.
                b.Atoms[1].Atom_Values[4] = 0.0f;
              });
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
}

// As it opens: the caption names the phase in four places; with a beta and
// a form-factor atom the second grid keeps its layout's titles ("F7"), and
// is numbered in two places ("F 7") once another atom is made
// anisotropic; outside a bond-valence phase the species are neither shown
// nor typed.
TEST_F(Zintor_Dialogs, TheStructureAtomsDialogAsItOpens) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("atoms_nuclear"));
  std::vector<std::string> titles;
  const auto record_titles = [&] {
    std::string t;
    for (const int c : {1, 11, 13, 27}) t += wk::Grid_Column_Label(Atoms_D, Aniso_Grid, c) + "|";
    titles.push_back(t);
  };
  std::string caption;
  std::vector<std::string> species;
  seam::Queue_Dialog_Answer({.dialog = Atoms_D,
                             .button = 1509,
                             .cells = {{Atoms_Grid, 2, 13, 2LL}},
                             .look = [&] {
                               caption = wk::Dialog_Title(Atoms_D);
                               record_titles();
                               for (int r = 1; r <= dm::Phase(Zintor::Document(), 1).Nat; ++r)
                                 species.push_back(wk::Cell_Text(Atoms_D, Atoms_Grid, r, 14) +
                                                   (wk::Cell_Enabled(Atoms_D, Atoms_Grid, r, 14) ? "+" : "-"));
                             }});
  seam::Queue_Dialog_Answer({.dialog = Atoms_D, .button = wk::Cancel_Button, .look = record_titles});
  Dialogs::Dialog_Structure_Atoms(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(caption, "Atoms Information: Phase    1");
  EXPECT_EQ(titles, (std::vector<std::string>{"B11/F1|B23/F6|F7|F14|", "B11/F1|B23/F6|F 7|F14|"}));
  EXPECT_EQ(species, std::vector<std::string>(
                         static_cast<std::size_t>(dm::Phase(Zintor::Document(), 1).Nat), "-"));
}

// The buttons change what the grids show; OK stores it.  Refine B_iso
// refines B of the isotropic kinds alone, and an anisotropic atom stores
// the 0 fixed that its B cell shows, whatever B the file gave it; Fix All
// clears the betas too; an
// atom of a kind the menu does not offer (N_t 5, -5) keeps its kind.
TEST_F(Zintor_Dialogs, StructureAtomsButtons) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("atoms_nuclear"));
  seam::Queue_Dialog_Answer({.dialog = Atoms_D, .button = 1509});
  seam::Queue_Dialog_Answer({.dialog = Atoms_D, .button = 1269});
  seam::Queue_Dialog_Answer({.dialog = Atoms_D});
  Dialogs::Dialog_Structure_Atoms(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  // Ticked values without a number are 1.0 (the file numbers none itself).
  // Fe1, anisotropic with B 0.5 in the file: OK reads B from its cell,
  // which shows 0 and takes no typing.
  EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[4], 0.0f);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Values[4], 0.0f);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[1], 21.0f);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[13], 51.0f);
  for (int a = 2; a <= 6; ++a) {
    // B of O1 (-2) only: the others are of the form-factor kinds.
    EXPECT_EQ(dm::Atom(Zintor::Document(), a).Atom_Codes[4], a == 2 ? 1.0f : 0.0f) << a;
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(dm::Atom(Zintor::Document(), a).Atom_Codes[k], 1.0f) << a << " " << k;
    EXPECT_EQ(dm::Atom(Zintor::Document(), a).Atom_Codes[5], 0.0f) << a;
  }
  EXPECT_EQ(dm::Atom(Zintor::Document(), 4).N_t, 5);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 6).N_t, -5);

  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = Atoms_D, .button = 1343});
  seam::Queue_Dialog_Answer({.dialog = Atoms_D});
  Dialogs::Dialog_Structure_Atoms(1);
  for (int a = 1; a <= 6; ++a)
    for (int k = 1; k <= 5; ++k)
      EXPECT_EQ(dm::Atom(Zintor::Document(), a).Atom_Codes[k], 0.0f) << a << " " << k;
  for (int k = 13; k <= 18; ++k)
    EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[k], 0.0f) << k;
  EXPECT_EQ(dm::Atom(Zintor::Document(), 3).Atom_Codes[19], 0.0f);  // Ni1's first form factor
}

// An atom made anisotropic: its B shows 0 fixed and takes no typing, the
// anisotropic grid gains its row, OK stores N_t 2 with the betas typed.
TEST_F(Zintor_Dialogs, AnAtomMadeAnisotropic) {
  seam::Queue_Dialog_Answer({.dialog = Atoms_D, .button = 1269, .cells = {{Atoms_Grid, 2, 13, 2LL}}});
  seam::Queue_Dialog_Answer(
      {.dialog = Atoms_D, .cells = {{Aniso_Grid, 1, 1, 0.0125}, {Aniso_Grid, 1, 2, true}}});
  const float x_code = dm::Atom(Zintor::Document(), 2).Atom_Codes[1];
  Dialogs::Dialog_Structure_Atoms(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  ASSERT_TRUE(Save_Pcr()) << Shown();
  ASSERT_NO_FATAL_FAILURE(Reopen());
  const dm::Atom_Param_Record& cl = dm::Atom(Zintor::Document(), 2);
  EXPECT_EQ(cl.N_t, 2);
  EXPECT_EQ(cl.Atom_Values[4], 0.0f);
  EXPECT_EQ(cl.Atom_Codes[4], 0.0f);
  EXPECT_FLOAT_EQ(cl.Atom_Values[13], 0.0125f);
  EXPECT_NE(cl.Atom_Codes[13], 0.0f);
  EXPECT_EQ(cl.Atom_Codes[14], 0.0f);
  EXPECT_EQ(x_code == 0.0f, cl.Atom_Codes[1] == 0.0f);
}

// Which cells of the beta grid take typing, row by row, as the kinds
// change: betas alone leave their blank seventh pair closed; beside form
// factors a beta row keeps the seventh pair open and closes the rest, and a
// form-factor row takes all fourteen, whatever kind it had before.
TEST_F(Zintor_Dialogs, TheBetaGridOpensTheCellsOfEachRowsKind) {
  dm::Atom(Zintor::Document(), 1).N_t = dm::Atom_Kind::Anisotropic;
  std::vector<std::string> shown;
  const auto look = [&] {
    std::string rows;
    for (int r = 1; r <= wk::Grid_Rows(Atoms_D, Aniso_Grid); ++r) {
      for (int c = 1; c <= wk::Grid_Columns(Atoms_D, Aniso_Grid); ++c)
        rows += wk::Cell_Enabled(Atoms_D, Aniso_Grid, r, c) ? '+' : '-';
      rows += ' ';
    }
    shown.push_back(rows);
  };
  // Cl made anisotropic, then given form factors, then isotropic again.
  for (const long long kind : {2LL, 3LL, 1LL})
    seam::Queue_Dialog_Answer(
        {.dialog = Atoms_D, .button = 1269, .cells = {{Atoms_Grid, 2, 13, kind}}, .look = look});
  seam::Queue_Dialog_Answer({.dialog = Atoms_D, .button = wk::Cancel_Button, .look = look});
  Dialogs::Dialog_Structure_Atoms(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  const std::string betas_alone = std::string(12, '+') + "-- ";
  const std::string beside_form_factors = std::string(14, '+') + std::string(14, '-') + " ";
  const std::string form_factors = std::string(28, '+') + " ";
  EXPECT_EQ(shown, (std::vector<std::string>{betas_alone, betas_alone + betas_alone,
                                             beside_form_factors + form_factors, betas_alone}));
}

// A change of kind that leaves the beta grid its number of rows keeps what
// was typed in it: O1 made isotropic, or Ni1 turned from form factors to
// betas (its own row shows its betas).  OK stores the typed beta.  As the
// dialog opens, a beta row beside form factors takes typing in every cell.
TEST_F(Zintor_Dialogs, TypedBetasStayThroughAChangeOfKindKeepingTheRows) {
  struct Case {
    int row;
    long long kind;
    std::vector<double> column_1;  // of each beta row, after the change
  };
  const std::vector<Case> cases = {{2, 1, {0.777, 0.3, 0.1}}, {3, 2, {0.777, 0.0, 0.1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_NO_FATAL_FAILURE(Open_Fixture("atoms_nuclear"));
    seam::Clear_Records();
    std::vector<double> shown;
    seam::Queue_Dialog_Answer({.dialog = Atoms_D,
                               .button = 1269,
                               .cells = {{Aniso_Grid, 1, 1, 0.777}, {Atoms_Grid, c.row, 13, c.kind}}});
    seam::Queue_Dialog_Answer({.dialog = Atoms_D, .button = wk::Cancel_Button, .look = [&] {
                                 for (int r = 1; r <= wk::Grid_Rows(Atoms_D, Aniso_Grid); ++r)
                                   shown.push_back(wk::Cell_Real(Atoms_D, Aniso_Grid, r, 1).value_or(-1.0));
                               }});
    Dialogs::Dialog_Structure_Atoms(1);
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_EQ(shown, c.column_1);
  }
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("atoms_nuclear"));
  seam::Clear_Records();
  std::string opened;
  seam::Queue_Dialog_Answer({.dialog = Atoms_D,
                             .cells = {{Aniso_Grid, 1, 1, 0.777}, {Atoms_Grid, 2, 13, 1LL}},
                             .look = [&] {
                               for (int c = 1; c <= wk::Grid_Columns(Atoms_D, Aniso_Grid); ++c)
                                 opened += wk::Cell_Enabled(Atoms_D, Aniso_Grid, 1, c) ? '+' : '-';
                             }});
  Expect_Only([] { Dialogs::Dialog_Structure_Atoms(1); },
              [](dm::Engine_Records& r) {
                r.Atoms[1].Atom_Values[4] = 0.0f;
                r.Atoms[1].Atom_Values[13] = 0.777f;
                r.Atoms[2].N_t = dm::Atom_Kind::Isotropic;
              });
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(opened, std::string(28, '+'));
}

// The matrix and index-name columns of the harmonic grid are read-only in
// every row, the first of each entry too, and so in the rows of an entry
// that a change of type adds.
TEST_F(Zintor_Dialogs, TheHarmonicGridsTextColumnsAreReadOnly) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("atoms_nuclear"));
  std::vector<std::string> shown;
  const auto look = [&] {
    std::string rows;
    for (int r = 1; r <= wk::Grid_Rows(Atoms_D, Sash_Grid); ++r)
      for (const int c : {2, 7}) rows += wk::Cell_Enabled(Atoms_D, Sash_Grid, r, c) ? '+' : '-';
    shown.push_back(rows);
  };
  // Ni1, of form factors, becomes a SASH atom: a second entry.
  seam::Queue_Dialog_Answer(
      {.dialog = Atoms_D, .button = 1269, .cells = {{Atoms_Grid, 3, 2, std::string("SASH")}}, .look = look});
  seam::Queue_Dialog_Answer({.dialog = Atoms_D, .button = wk::Cancel_Button, .look = look});
  Dialogs::Dialog_Structure_Atoms(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(shown, (std::vector<std::string>{std::string(6, '-'), std::string(12, '-')}));
}

// The box of a code cell recolours its value at once: cleared black,
// ticked blue, ticked on a number another codeword shares red; a change of
// a value cell or of a box beside an empty cell changes no colour.
TEST_F(Zintor_Dialogs, ABoxTickedRecoloursItsValue) {
  dm::Atom(Zintor::Document(), 1).Atom_Codes[1] = 21.0f;
  dm::Atom(Zintor::Document(), 2).Atom_Codes[2] = -20.5f;
  dm::Atom(Zintor::Document(), 1).Atom_Codes[2] = 0.0f;
  constexpr int D = 900, G = 1100;
  wk::Load_Dialog({.id = D,
                   .fields = {{.id = G,
                               .kind = wk::Field_Kind::Grid,
                               .columns = {{.kind = wk::Cell_Kind::Real},
                                           {.kind = wk::Cell_Kind::Check_Box},
                                           {.kind = wk::Cell_Kind::Real},
                                           {.kind = wk::Cell_Kind::Check_Box}}}}});
  wk::Set_Grid_Rows(D, G, 2);
  wk::Set_Cell_Real(D, G, 1, 1, 0.25);
  wk::Set_Cell_Real(D, G, 1, 3, 0.5);
  const auto stored = [](int row, int column) {
    return dm::Atom(Zintor::Document(), row).Atom_Codes[(column + 1) / 2];
  };
  struct Case {
    int row, column;
    bool ticked;
    wk::Colour colour;
  } cases[] = {{1, 2, true, wk::Red},     // 21.0 beside -20.5
               {1, 2, false, wk::Black},  // cleared
               {1, 4, true, wk::Blue},    // 0.0 becomes 1.0
               {1, 4, false, wk::Black}};
  for (const Case& c : cases) {
    wk::Set_Cell_Checked(D, G, c.row, c.column, c.ticked);
    Dialogs::Refine_Box_Toggled(D, {wk::Message_Kind::Field_Changed, D, G, c.column, c.row}, stored);
    EXPECT_EQ(wk::Cell_Text_Colour(D, G, c.row, c.column - 1), c.colour) << c.column << c.ticked;
    EXPECT_EQ(wk::Cell_Checked(D, G, c.row, c.column), c.ticked);
  }
  // A value cell's own change, and a box beside an empty cell.
  wk::Set_Cell_Text_Colour(D, G, 1, 3, wk::Green);
  Dialogs::Refine_Box_Toggled(D, {wk::Message_Kind::Field_Changed, D, G, 3, 1}, stored);
  EXPECT_EQ(wk::Cell_Text_Colour(D, G, 1, 3), wk::Green);
  wk::Set_Cell_Checked(D, G, 2, 2, true);
  Dialogs::Refine_Box_Toggled(D, {wk::Message_Kind::Field_Changed, D, G, 2, 2}, stored);
  EXPECT_EQ(wk::Cell_Text_Colour(D, G, 2, 1), wk::Black);
  wk::Unload_Dialog(D);
}

// Each dialog's Help button shows its page from the help folder (the pages
// installed with the editor); a page that is missing is said.
TEST_F(Zintor_Dialogs, HelpPagesOfTheDialogs) {
  const fs::path pages = HELP_DIR;
  for (const int d : {Dialogs::General_Dialog, Dialogs::Patterns_Dialog, Dialogs::Phases_Dialog,
                      Dialogs::Refinement_Dialog, Dialogs::Structure_Atoms_Dialog,
                      Dialogs::Cone_Atoms_Dialog, 118, 119, 127, 128, Dialogs::Geometry_Dialog,
                      Dialogs::Instrumental_Dialog, Dialogs::Profile_Dialog, Dialogs::Profile_Data_Dialog,
                      Dialogs::Symmetry_Dialog, Dialogs::Contribution_Dialog})
    EXPECT_TRUE(fs::exists(pages / Dialogs::Help_Topic(d))) << d << " " << Dialogs::Help_Topic(d);
  for (const char* page : {"index.htm", "dialog_main.htm", "dialog_template.htm",
                           "dialog_refphapatprofiletof.htm", "dialog_refpatinstrum2.htm",
                           "dialog_outputgeneral.htm", "dialog_outputpattern.htm",
                           "dialog_outputphase.htm"})
    EXPECT_TRUE(fs::exists(pages / page)) << page;
  EXPECT_EQ(Dialogs::Help_Topic(Dialogs::Cone_Atoms_Dialog), "dialog_refphaatm4.htm");

  Editor().help_dir = pages.string() + "/";
  seam::Queue_Dialog_Answer({.dialog = Atoms_D, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = Atoms_D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Structure_Atoms(1);
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  Editor().help_dir = (scratch.Path() / "nowhere").string() + "/";
  seam::Queue_Dialog_Answer({.dialog = Dialogs::General_Dialog, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::General_Dialog, .button = wk::Cancel_Button});
  Dialogs::Dialog_General();
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("nowhere/dialog_general.htm"), std::string::npos);
}

// The simulated-annealing options as they open and as OK stores them:
// the algorithm's entry and its label, the seed stored only when typed,
// the interchange by its box, a switch count set to 0 keeping the stored
// switches, the ranges of the best solutions and of the seed.
TEST_F(Zintor_Dialogs, SimulatedAnnealingOptions) {
  constexpr int D = Dialogs::SA_Options_Dialog;
  Editor().help_dir = std::string(HELP_DIR) + "/";
  dm::Global_Control& g = dm::Global(Zintor::Document());
  g.NAlgor = 2;
  g.InitConf = 0;
  g.Seed_Random = 0;
  g.ISwap = 5;
  g.Var_Real_Imag = 3;
  g.RealImag_Switch_List[1] = 1, g.RealImag_Switch_List[2] = 0, g.RealImag_Switch_List[3] = 1;
  struct Seen {
    std::string label;
    int algorithm = 0, initial = 0, seed = -1, swap = 0, rows = 0;
    bool swap_on = false, grid_on = false;
    std::string switches;
  };
  std::vector<Seen> seen;
  const auto look = [&] {
    Seen v{.label = wk::Field_Text(D, 1009),
           .algorithm = wk::Field_Choice(D, 1220),
           .initial = wk::Field_Choice(D, 1223),
           .seed = static_cast<int>(wk::Field_Integer(D, 1029)),
           .swap = static_cast<int>(wk::Field_Integer(D, 1229)),
           .rows = wk::Grid_Rows(D, 1231),
           .swap_on = wk::Field_Enabled(D, 1229),
           .grid_on = wk::Field_Enabled(D, 1231)};
    for (int r = 1; r <= v.rows; ++r)
      v.switches += wk::Grid_Row_Label(D, 1231, r) + (wk::Cell_Checked(D, 1231, r, 1) ? "+" : "-");
    seen.push_back(v);
  };
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1220, 2LL}, {1228, false}, {1230, 0LL}},
                             .button = Dialogs::Help_Button,
                             .look = look});
  seam::Queue_Dialog_Answer(
      {.dialog = D, .entries = {{1217, 0LL}, {1029, 2000000LL}}, .look = look});
  Dialogs::Dialog_SA_Options();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].label, "Percentage of accepted configurations for convergence:");
  EXPECT_EQ(seen[0].algorithm, 1);
  EXPECT_EQ(seen[0].initial, 2);
  EXPECT_EQ(seen[0].seed, 0);
  EXPECT_TRUE(seen[0].swap_on);
  EXPECT_EQ(seen[0].swap, 5);
  EXPECT_TRUE(seen[0].grid_on);
  EXPECT_EQ(seen[0].switches, "Coefficient #1+Coefficient #2-Coefficient #3+");
  EXPECT_EQ(seen[1].label, "Lowest admissible average step for convergence:");
  EXPECT_FALSE(seen[1].swap_on);
  EXPECT_FALSE(seen[1].grid_on);
  EXPECT_EQ(g.NAlgor, 0);
  EXPECT_EQ(g.InitConf, 0);
  EXPECT_EQ(g.ISwap, 0);
  EXPECT_EQ(g.Var_Real_Imag, 3);
  EXPECT_EQ(g.RealImag_Switch_List[3], 1);
  EXPECT_EQ(g.Nsolu, 1);
  EXPECT_EQ(g.Seed_Random, 1000000);

  // Unchanged, a seed of 0 stays 0.
  g.Seed_Random = 0;
  seam::Queue_Dialog_Answer({.dialog = D});
  Dialogs::Dialog_SA_Options();
  EXPECT_EQ(g.Seed_Random, 0);
}

// The grids of one row title it: "Coefficients" in most, "Coefficient"
// for the single mixing term, "Parameters" for the shift axis, and the
// layouts' own "Coefficents" in three places.
TEST_F(Zintor_Dialogs, SingleRowGridsTitleTheirRow) {
  struct Case {
    int dialog;
    std::function<void()> open;
    std::vector<std::pair<int, std::string>> rows;
  } cases[] = {
      {Dialogs::Shifts_Dialog, [] { Dialogs::Dialog_Shift_Parameters(1, 1); },
       {{1259, "Coefficents"}, {1260, "Parameters"}, {1412, "Coefficients"}}},
      {Dialogs::Microstructure_Dialog, [] { Dialogs::Dialog_Microstructure(1, 1); },
       {{1385, "Coefficients"}, {1414, "Coefficient"}, {1247, "Coefficients"}, {1398, "Coefficents"},
        {1402, "Coefficients"}, {1294, "Coefficients"}, {1391, "Coefficients"}, {1394, "Coefficients"}}},
      {Dialogs::Profile_Dialog, [] { Dialogs::Dialog_Profile_Parameters(1, 1); },
       {{1266, "Coefficients"}, {1378, "Coefficients"}, {1381, "Coefficients"}, {1380, "Coefficients"},
        {1222, "Coefficients"}, {1383, "Coefficients"}, {1382, "Coefficients"}, {1384, "Coefficents"},
        {1068, "Coefficients"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, std::string>> shown;
    seam::Queue_Dialog_Answer({.dialog = c.dialog, .button = wk::Cancel_Button, .look = [&] {
      for (const auto& [grid, title] : c.rows) shown.push_back({grid, wk::Grid_Row_Label(c.dialog, grid, 1)});
    }});
    c.open();
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_EQ(shown, c.rows) << c.dialog;
  }
}

// The help page follows what the dialog shows: the time-of-flight pages of
// the profile and instrumental dialogs, and the Output dialog's own page
// followed by the page of its tab shown.  In a folder without the pages the
// boxes name the pages asked for.
TEST_F(Zintor_Dialogs, HelpPagesByWhatTheDialogShows) {
  const std::string nowhere = (scratch.Path() / "nowhere").string() + "/";
  Editor().help_dir = nowhere;
  dm::Pattern(Zintor::Document(), 1).IXUNIT = 1;
  struct Case {
    int dialog;
    std::function<void()> open;
    std::function<void()> look;
    std::vector<std::string> pages;
  } cases[] = {
      {Dialogs::Profile_Dialog, [] { Dialogs::Dialog_Profile_Parameters(1, 1); }, {},
       {"dialog_refphapatprofiletof.htm"}},
      {Dialogs::Instrumental_Dialog, [] { Dialogs::Dialog_Instrumental_Parameters(1); }, {},
       {"dialog_refpatinstrum2.htm"}},
      {Dialogs::Output_Dialog, [] { Dialogs::Dialog_Output(); },
       [] { wk::Set_Dialog_Page(Dialogs::Output_Dialog, 2); },
       {"dialog_output.htm", "dialog_outputpattern.htm"}}};
  for (const Case& c : cases) {
    seam::Clear_Records();
    seam::Queue_Dialog_Answer({.dialog = c.dialog, .button = Dialogs::Help_Button, .look = c.look});
    seam::Queue_Dialog_Answer({.dialog = c.dialog, .button = wk::Cancel_Button});
    c.open();
    std::vector<std::string> asked;
    for (const seam::Box_Record& b : seam::Shown_Boxes()) asked.push_back(b.text);
    std::vector<std::string> expected;
    for (const std::string& page : c.pages)
      expected.push_back("The help page " + nowhere + page + " cannot be shown");
    EXPECT_EQ(asked, expected) << c.dialog;
  }
}

// ---- parameter trees and constraints ---------------------------------------------

TEST(Zintor_Codewords, SplitMakeAndFamilies) {
  struct Split_Case {
    float code;
    int number;
    float factor;
  } splits[] = {{-21.0f, 2, -1.0f}, {20.5f, 2, 0.5f}, {71.0f, 7, 1.0f}, {1.0f, 0, 1.0f},
                {0.0f, 0, 0.0f},    {19.5f, 2, 9.5f}, {-0.5f, 0, -0.5f}};
  for (const Split_Case& c : splits) {
    const Dialogs::Code_Split s = Dialogs::Split_Code(c.code);
    EXPECT_EQ(s.number, c.number) << c.code;
    EXPECT_FLOAT_EQ(s.factor, c.factor) << c.code;
  }
  struct Make_Case {
    int number;
    float factor, code;
  } makes[] = {{7, 0.5f, 70.5f}, {2, -1.0f, -21.0f}, {3, 0.0f, 30.0f}, {0, 1.0f, 1.0f}};
  for (const Make_Case& c : makes) EXPECT_FLOAT_EQ(Dialogs::Make_Code(c.number, c.factor), c.code);
  EXPECT_EQ(Dialogs::Family_Of_Key("PAR"), Dialogs::Code_Family::Profile);
  EXPECT_EQ(Dialogs::Family_Of_Key("glb"), Dialogs::Code_Family::Global);
  EXPECT_EQ(Dialogs::Family_Of_Key("xl"), Dialogs::Code_Family::Atomic);
  EXPECT_EQ(Dialogs::Family_Of_Key("Nvk"), Dialogs::Code_Family::Kvector);
  EXPECT_EQ(Dialogs::Family_Of_Key("zz"), std::nullopt);
}

// Every parameter number shared by several codewords, with the name and
// factor of each codeword, over the four families.
std::map<int, std::set<std::pair<std::string, float>>> Ties() {
  std::map<int, std::set<std::pair<std::string, float>>> all;
  for (const auto f : {Dialogs::Code_Family::Global, Dialogs::Code_Family::Atomic,
                       Dialogs::Code_Family::Profile, Dialogs::Code_Family::Kvector})
    Dialogs::Visit_Family(f, [&](const Control_File::Parameter_Reference& r, float& code) {
      const Dialogs::Code_Split s = Dialogs::Split_Code(code);
      if (s.number != 0) all[s.number].insert({Dialogs::Reference_Name(r), s.factor});
    });
  std::erase_if(all, [](const auto& e) { return e.second.size() < 2; });
  return all;
}

class Zintor_Constraints : public Zintor_Dialogs {
 protected:
  // A number after every one in use, named.
  int Fresh_Number() { return dm::Global(Zintor::Document()).Maximum_Lcode + 1; }
  void Name(int n) { Control_File::Write_Parameter_Names(Zintor::Document(), n); }
  int Profile_Entry(const std::string& name) {
    const std::vector<std::string> names = Dialogs::Build_Name_List(Dialogs::Code_Family::Profile);
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k].starts_with(name)) return static_cast<int>(k) + 1;
    ADD_FAILURE() << name;
    return 0;
  }
};

// x at 21.0 and y at -20.5 of one atom: one atomic relation named by x with
// the factor 1.0000, y its only member with -0.5000.  A number shared by an
// atom and a profile parameter shows in both trees under the same name.
TEST_F(Zintor_Constraints, RelationTreesOfSharedNumbers) {
  const int n = Fresh_Number(), m = n + 1;
  dm::Atom(Zintor::Document(), 1).Atom_Codes[1] = Dialogs::Make_Code(n, 1.0f);
  dm::Atom(Zintor::Document(), 1).Atom_Codes[2] = Dialogs::Make_Code(n, -0.5f);
  dm::Atom(Zintor::Document(), 2).Atom_Codes[5] = Dialogs::Make_Code(m, 1.0f);
  dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[1] = Dialogs::Make_Code(m, 0.25f);
  Name(m);
  EXPECT_EQ(Dialogs::Count_Code_Sharers(Dialogs::Make_Code(n, 1.0f)), 1);
  EXPECT_EQ(Dialogs::Count_Code_Sharers(1.0f), -1);
  const std::vector<Dialogs::Constraint_Relation> atomic =
      Dialogs::Build_Relation_Tree(Dialogs::Code_Family::Atomic);
  ASSERT_EQ(atomic.size(), 2u);
  EXPECT_EQ(atomic[0].id, 1);
  EXPECT_EQ(atomic[0].label, "X_Na_ph1                     Factor:      1.0000");
  EXPECT_EQ(atomic[0].member_labels, std::vector<std::string>{"Y_Na_ph1                   Factor:     -0.5000"});
  EXPECT_EQ(atomic[0].member_ids, std::vector<int>{1001});
  EXPECT_EQ(atomic[1].label.substr(0, 20), "Occ_Cl_ph1          ");
  ASSERT_EQ(atomic[1].member_labels.size(), 1u);
  EXPECT_TRUE(atomic[1].member_labels[0].starts_with("Scale_ph1_pat1")) << atomic[1].member_labels[0];
  const std::vector<Dialogs::Constraint_Relation> profile =
      Dialogs::Build_Relation_Tree(Dialogs::Code_Family::Profile);
  const auto occ = std::find_if(profile.begin(), profile.end(), [](const auto& r) {
    return r.label.starts_with("Occ_Cl_ph1");
  });
  ASSERT_NE(occ, profile.end());
  EXPECT_EQ(occ->member_labels, atomic[1].member_labels);
  // The cubic cell's three lengths share a number too: one relation, two members.
  EXPECT_TRUE(std::any_of(profile.begin(), profile.end(), [](const auto& r) {
    return r.label.starts_with("Cell_A_ph1_pat1") &&
           r.member_ids == std::vector<int>{r.id * 1000 + 1, r.id * 1000 + 2};
  }));
  EXPECT_TRUE(Dialogs::Build_Relation_Tree(Dialogs::Code_Family::Kvector).empty());
}

// Five codewords of one number in the second relation: its fourth member
// is 2004.
TEST_F(Zintor_Constraints, MembersAreNumberedByTheirRelation) {
  const int n = Fresh_Number(), m = n + 1;
  dm::Atom(Zintor::Document(), 1).Atom_Codes[1] = Dialogs::Make_Code(n, 1.0f);
  dm::Atom(Zintor::Document(), 1).Atom_Codes[2] = Dialogs::Make_Code(n, 1.0f);
  for (int k = 1; k <= 3; ++k)
    dm::Atom(Zintor::Document(), 2).Atom_Codes[k] = Dialogs::Make_Code(m, 1.0f);
  dm::Atom(Zintor::Document(), 1).Atom_Codes[3] = Dialogs::Make_Code(m, 1.0f);
  dm::Atom(Zintor::Document(), 2).Atom_Codes[5] = Dialogs::Make_Code(m, 1.0f);
  Name(m);
  const auto atomic = Dialogs::Build_Relation_Tree(Dialogs::Code_Family::Atomic);
  ASSERT_EQ(atomic.size(), 2u);
  EXPECT_EQ(atomic[1].member_ids, (std::vector<int>{2001, 2002, 2003, 2004}));
}

// New, Add and Modify on the profile page through the seam: a new
// relation headed by U takes the scale with the factor 0.5, which Modify
// makes 2; Delete on the atomic page frees Cl's B from Na's.  After OK,
// Save and a new reading, the engine's numbering gives the same ties.
TEST_F(Zintor_Constraints, EditsOfTheConstraintsDialog) {
  constexpr int D = Dialogs::Constraints_Dialog, P = Dialogs::Parameter_Choice_Dialog;
  constexpr int Profiles = 1447, Atoms = 1448;
  dm::Atom(Zintor::Document(), 2).Atom_Codes[4] = Dialogs::Make_Code(
      Dialogs::Split_Code(dm::Atom(Zintor::Document(), 1).Atom_Codes[4]).number, 0.5f);
  const int u = Profile_Entry("U"), scale = Profile_Entry("Scale_ph1");
  const float u_code = dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[dm::Phase_Slot::U];
  // Relation 1 of the profile page is the cubic cell's: items 1 (Cell_A),
  // 2 (Cell_B), 3 (Cell_C).  The new relation is item 4, its member 5.
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{Profiles, 1LL}}, .button = 1449});
  seam::Queue_Dialog_Answer({.dialog = P, .entries = {{1046, static_cast<long long>(u)}}});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{Profiles, 4LL}}, .button = 1454});
  seam::Queue_Dialog_Answer(
      {.dialog = P, .entries = {{1046, static_cast<long long>(scale)}, {1444, 0.5}}});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{Profiles, 5LL}}, .button = 1453});
  seam::Queue_Dialog_Answer({.dialog = P, .entries = {{1444, 2.0}}});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{Atoms, 2LL}}, .button = 1455});
  seam::Queue_Dialog_Answer({.dialog = D});
  // The scale's codeword as the Add leaves it: U's number with 0.5.
  Dialogs::Dialog_Constraints();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  const dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Zintor::Document(), 1, 1);
  const Dialogs::Code_Split u_split = Dialogs::Split_Code(pp.Phase_Codes[dm::Phase_Slot::U]);
  const Dialogs::Code_Split s_split = Dialogs::Split_Code(pp.Phase_Codes[dm::Phase_Slot::Scale]);
  EXPECT_EQ(s_split.number, u_split.number);
  EXPECT_FLOAT_EQ(u_split.factor, Dialogs::Split_Code(u_code).factor);
  EXPECT_FLOAT_EQ(s_split.factor, 2.0f);
  const Dialogs::Code_Split na = Dialogs::Split_Code(dm::Atom(Zintor::Document(), 1).Atom_Codes[4]),
                            cl = Dialogs::Split_Code(dm::Atom(Zintor::Document(), 2).Atom_Codes[4]);
  EXPECT_NE(cl.number, na.number);
  EXPECT_NE(cl.number, 0);
  EXPECT_FLOAT_EQ(cl.factor, 1.0f);
  const auto ties = Ties();
  EXPECT_EQ(ties.size(), 2u);
  ASSERT_TRUE(Save_Pcr()) << Shown();
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(Ties(), ties);
}

// Opening applies the phases' symmetry to the codewords before it numbers
// them: x of Na at the origin of F m -3 m, ticked (1.0), is fixed by its
// site even when the dialog is cancelled; a phase whose vectors come with
// their opposites keeps the four it holds, after the opening and after OK.
TEST_F(Zintor_Constraints, OpeningAppliesTheSymmetryToTheCodewords) {
  // Without vectors in any phase their page is not usable.
  std::vector<bool> vector_page;
  bool fixed_pitch = true;
  const auto look = [&] {
    vector_page.push_back(wk::Dialog_Page_Enabled(Dialogs::Constraints_Dialog, 4));
    for (const int tree : {1445, 1446, 1447, 1448})
      fixed_pitch = fixed_pitch && seam::Field_Fixed_Pitch(Dialogs::Constraints_Dialog, tree);
  };
  seam::Queue_Dialog_Answer(
      {.dialog = Dialogs::Constraints_Dialog, .button = wk::Cancel_Button, .look = look});
  Dialogs::Dialog_Constraints();
  dm::Atom(Zintor::Document(), 1).Atom_Codes[1] = 1.0f;
  dm::Phase_Record& ph = dm::Phase(Zintor::Document(), 1);
  ph.Nvk = 4;
  ph.Nvk_Pair_Flag = "Y";
  for (int c = 1; c <= 3; ++c) {
    ph.Kvec_Values(1, c) = c == 1 ? 0.5f : 0.0f, ph.Kvec_Values(2, c) = c == 2 ? 0.25f : 0.0f;
    ph.Kvec_Values(3, c) = -ph.Kvec_Values(1, c), ph.Kvec_Values(4, c) = -ph.Kvec_Values(2, c);
  }
  seam::Queue_Dialog_Answer(
      {.dialog = Dialogs::Constraints_Dialog, .button = wk::Cancel_Button, .look = look});
  Dialogs::Dialog_Constraints();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(vector_page, (std::vector<bool>{false, true}));
  EXPECT_TRUE(fixed_pitch);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[1], 0.0f);
  EXPECT_EQ(ph.Nvk, 4);
  EXPECT_FLOAT_EQ(ph.Kvec_Values(4, 2), -0.25f);
  // OK after an edit renumbers the same way.
  const float scale =
      dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[dm::Phase_Slot::Scale];
  ASSERT_GT(Dialogs::Split_Code(scale).number, 0);
  dm::Atom(Zintor::Document(), 1).Atom_Codes[1] = 1.0f;
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Constraints_Dialog,
                             .entries = {{1447, 1LL}},
                             .button = 1453});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Parameter_Choice_Dialog, .entries = {{1444, 1.0}}});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Constraints_Dialog});
  Dialogs::Dialog_Constraints();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[1], 0.0f);
  EXPECT_EQ(ph.Nvk, 4);
}

// A relation made by New for a codeword 71.0 and given a member with the
// factor 0.5 by Add keeps the parent at 71.0 and gives the member 70.5.
TEST_F(Zintor_Constraints, AMemberAddedTakesTheParentsNumber) {
  constexpr int D = Dialogs::Constraints_Dialog, P = Dialogs::Parameter_Choice_Dialog;
  dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[dm::Phase_Slot::U] = 71.0f;
  const int u = Profile_Entry("U"), scale = Profile_Entry("Scale_ph1");
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1447, 1LL}}, .button = 1449});
  seam::Queue_Dialog_Answer({.dialog = P, .entries = {{1046, static_cast<long long>(u)}, {1444, 3.0}}});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1447, 4LL}}, .button = 1454});
  seam::Queue_Dialog_Answer(
      {.dialog = P, .entries = {{1046, static_cast<long long>(scale)}, {1444, 0.5}}});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  // Numbered afresh at the opening, U keeps a number of its own: 71.0
  // when the numbering gives it 7.
  Run_Setup::Decode_Codewords(Zintor::Document());
  Run_Setup::Make_Codewords(Zintor::Document());
  const float parent = dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[dm::Phase_Slot::U];
  Dialogs::Dialog_Constraints();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[dm::Phase_Slot::U], parent);
  EXPECT_FLOAT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[dm::Phase_Slot::Scale],
                  parent - 0.5f);
}

// Deleting the only member of a relation removes the relation and frees
// the member (1.0, numbered anew at OK); Cancel keeps the edits the
// buttons made but numbers nothing.  (B and Occ of Na: its coordinates at
// the origin are fixed by the site.)
TEST_F(Zintor_Constraints, DeletingTheOnlyMember) {
  const int n = Fresh_Number();
  dm::Atom(Zintor::Document(), 1).Atom_Codes[4] = Dialogs::Make_Code(n, 1.0f);
  dm::Atom(Zintor::Document(), 1).Atom_Codes[5] = Dialogs::Make_Code(n, -0.5f);
  constexpr int D = Dialogs::Constraints_Dialog, Tree = 1448;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{Tree, 2LL}}, .button = 1455});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Constraints();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[5], 1.0f);
  EXPECT_EQ(Dialogs::Split_Code(dm::Atom(Zintor::Document(), 1).Atom_Codes[4]).factor, 1.0f);
}

// Add to a relation of 50 members is refused; Delete and Add without a
// selection are refused; a file without refined parameters opens no dialog.
TEST_F(Zintor_Constraints, LimitsAndMissingSelections) {
  // B of 26 atoms and Occ of 25 share one number: a relation of 50
  // members (values the site of an atom does not fix).
  ASSERT_TRUE(Dialogs::Set_Phase_Atom_Count(1, 26));
  const int n = Fresh_Number();
  for (int a = 1; a <= 26; ++a) {
    dm::Atom(Zintor::Document(), a).Atom_Label = "A" + std::to_string(a);
    dm::Atom(Zintor::Document(), a).Typ = "O";
    dm::Atom(Zintor::Document(), a).Atom_Codes[4] = Dialogs::Make_Code(n, 1.0f);
    if (a <= 25) dm::Atom(Zintor::Document(), a).Atom_Codes[5] = Dialogs::Make_Code(n, 1.0f);
  }
  constexpr int D = Dialogs::Constraints_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1448, 1LL}}, .button = 1454});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1448, 0LL}}, .button = 1455});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Constraints();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "A constraint relation holds at most 50 parameters");
  EXPECT_EQ(seam::Shown_Boxes()[1].text, "Not found the Parent");

  seam::Clear_Records();
  for (int s = 1; s <= dm::MPAR; ++s)
    dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[s] = 0.0f;
  for (int a = 1; a <= 26; ++a)
    for (float& c : dm::Atom(Zintor::Document(), a).Atom_Codes) c = 0.0f;
  for (float& c : dm::Pattern(Zintor::Document(), 1).GLB_Code) c = 0.0f;
  Dialogs::Dialog_Constraints();
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Nor refinable parameters were found!");
  EXPECT_TRUE(seam::Shown_Dialogs().empty());
}

// ---- output ------------------------------------------------------------------------

// Only a leading "COMM " marks the classical layout in the title.
TEST_F(Zintor_Dialogs, TheClassicalLayoutAndTheTitle) {
  struct Case {
    const char* title;
    bool classical;
    const char* result;
  } cases[] = {{"COMM NaCl", false, "NaCl"},           {"Salt COMMON", false, "Salt COMMON"},
               {"COMMON salt", false, "COMMON salt"},  {"NaCl", true, "COMM NaCl"},
               {"COMM NaCl", true, "COMM NaCl"},       {"COMMON salt", true, "COMM COMMON salt"},
               {"COMM", false, ""}};
  for (const Case& c : cases) {
    dm::Global(Zintor::Document()).Title = c.title;
    Dialogs::Set_Classical_Layout(c.classical);
    EXPECT_EQ(dm::Global(Zintor::Document()).Title, c.result) << c.title;
    EXPECT_EQ(dm::Global(Zintor::Document()).Single_Pattern_Layout, c.classical);
  }
}

constexpr int Out_D = Dialogs::Output_Dialog;

// The Output dialog's three pages hold tab bars of their sub-pages; the
// chosen tab shows its grid alone; the list of reflections is greyed by the
// RPA file, the overlapped peaks without a profile-matching phase; the
// options outside the pages stand in their group boxes.
TEST_F(Zintor_Dialogs, OutputSubPagesAreTabs) {
  dm::Global(Zintor::Document()).JCIL = 1;
  std::vector<std::string> general, patterns, phases;
  bool sav = true, overlapped = true, distances = false, out_shown = false, sim_shown = true;
  bool fou_shown = false, bac_shown = true;
  std::vector<int> groups;
  Look_Choose_Look(
      Out_D, {{1552, 2LL}},
      [&] {
        general = wk::Field_Items(Out_D, 1551);
        patterns = wk::Field_Items(Out_D, 1552);
        phases = wk::Field_Items(Out_D, 1553);
        groups = {seam::Field_Group(Out_D, 1016), seam::Field_Group(Out_D, 1019),
                  seam::Field_Group(Out_D, 1018)};
        sav = wk::Field_Item_Enabled(Out_D, 1552, 6);
        overlapped = wk::Field_Item_Enabled(Out_D, 1553, 2);
        distances = wk::Field_Item_Enabled(Out_D, 1553, 3);
        out_shown = wk::Field_Shown(Out_D, 1514);
        sim_shown = wk::Field_Shown(Out_D, 1515);
      },
      [&] {
        fou_shown = wk::Field_Shown(Out_D, 1518);
        bac_shown = wk::Field_Shown(Out_D, 1517);
      });
  Dialogs::Dialog_Output();
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(general, (std::vector<std::string>{"Output Information File (OUT)",
                                               "Simulated Diffraction File (SIM)",
                                               "Summary Parameters File (SUM)"}));
  ASSERT_EQ(patterns.size(), 7u);
  EXPECT_EQ(patterns[0], "Background File (BAC)");
  EXPECT_EQ(patterns[5], "List Reflections File (SAV)");
  EXPECT_EQ(phases, (std::vector<std::string>{"Graphical Format (SCH)", "Overlapped peaks List (INT)",
                                              "Geometric Calculations (DIS)",
                                              "Atoms Information File (ATM)"}));
  EXPECT_FALSE(sav);
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(distances);
  EXPECT_TRUE(out_shown);
  EXPECT_FALSE(sim_shown);
  EXPECT_TRUE(fou_shown);
  EXPECT_FALSE(bac_shown);
  // The update list in "PCR Input File", the RPA and SYM boxes in "Output Files".
  EXPECT_EQ(groups, (std::vector<int>{1560, 1561, 1561}));
}

// The flags by the grids: Prf -3 shows DRAVELIN and stores 1; Hkl -2 shows
// row 2 and stores 2; row 6 of the OUT grid ticks row 5 and stores Ioc 2;
// GC beside BVS gives Jdi 3 and the keyword "BVS".  Saved and read back, with
// nothing else changed.
TEST_F(Zintor_Dialogs, OutputFlagsByTheirGrids) {
  dm::Pattern(Zintor::Document(), 1).PL_PRF = -3;
  dm::Pattern(Zintor::Document(), 1).JLKH = -2;
  ASSERT_NO_FATAL_FAILURE(Settle());
  ASSERT_EQ(dm::Pattern(Zintor::Document(), 1).PL_PRF, -3);
  // Bond-valence species the phase holds (its file gives them only with
  // the calculations asked for).
  dm::Phase_Record& ph = dm::Phase(Zintor::Document(), 1);
  ph.BVS_Flag = "BVS";
  ph.N_cations = ph.N_anions = 1;
  ph.Cation_Names[1] = "NA+1";
  ph.Anion_Names[1] = "CL-1";
  ph.Tolerance = 5.0f;
  seam::Queue_Dialog_Answer({.dialog = Out_D, .cells = {{1514, 6, 1, true}, {1524, 1, 1, true}}});
  Expect_Only([] { Dialogs::Dialog_Output(); },
              [](dm::Engine_Records& b) {
                b.Patterns[1].PL_PRF = 1;
                b.Patterns[1].JLKH = 2;
                b.Patterns[1].IPC = 2;
                b.Phases[1].Jdi = 3;
                b.Phases[1].BVS_Flag = "BVS";
                b.Phases[1].More = 1;
              });
}

// Every flag of the pattern and phase output pages, a case a row: the
// boxes the page shows for the file's values, the cells the user then
// changes (ticking one box clears the others of its pattern or phase, as
// the page's reactions do), and what the saved file reads back with; no
// other record changes.
TEST_F(Zintor_Dialogs, EveryPatternAndPhaseOutputFlag) {
  struct Shown_Tick {
    int grid, row, column;
    bool ticked;
  };
  struct Case {
    const char* what;
    std::function<void()> file;  // values the file holds before the dialog
    std::vector<Shown_Tick> shown;
    std::vector<seam::Cell_Entry> cells;
    std::function<void(dm::Engine_Records&)> expected;
  };
  using R = dm::Engine_Records;
  const Case cases[] = {
      // Background and difference files (Ppl).
      {"Ppl 2 shown; row 2 clears row 1",
       [] { dm::Pattern(Zintor::Document(), 1).IPL = 2; },
       {{1517, 1, 1, true}, {1517, 2, 1, false}},
       {{1517, 2, 1, true}},
       [](R& b) { b.Patterns[1].IPL = 3; }},
      {"Ppl 3 shown; cleared stores 0",
       [] { dm::Pattern(Zintor::Document(), 1).IPL = 3; },
       {{1517, 1, 1, false}, {1517, 2, 1, true}},
       {{1517, 2, 1, false}},
       [](R& b) { b.Patterns[1].IPL = 0; }},
      // Structure-factor files (Fou).
      {"Fou 3 shown; row 4 clears it",
       [] { dm::Pattern(Zintor::Document(), 1).JFOU = 3; },
       {{1518, 3, 1, true}, {1518, 4, 1, false}},
       {{1518, 4, 1, true}},
       [](R& b) { b.Patterns[1].JFOU = 4; }},
      {"Fou 1 chosen",
       [] {},
       {{1518, 1, 1, false}},
       {{1518, 1, 1, true}},
       [](R& b) { b.Patterns[1].JFOU = 1; }},
      // Reflection files (Hkl).
      {"Hkl -2 shown as row 2, stored 2",
       [] { dm::Pattern(Zintor::Document(), 1).JLKH = -2; },
       {{1519, 2, 1, true}},
       {},
       [](R& b) { b.Patterns[1].JLKH = 2; }},
      {"Hkl 5 chosen after 3",
       [] { dm::Pattern(Zintor::Document(), 1).JLKH = 3; },
       {{1519, 3, 1, true}},
       {{1519, 5, 1, true}},
       [](R& b) { b.Patterns[1].JLKH = 5; }},
      // Profile files (Prf).
      {"Prf -3 shown as DRAVELIN, stored 1",
       [] { dm::Pattern(Zintor::Document(), 1).PL_PRF = -3; },
       {{1520, 1, 1, true}},
       {},
       [](R& b) { b.Patterns[1].PL_PRF = 1; }},
      {"Prf -1 shows no row and stores 0",
       [] { dm::Pattern(Zintor::Document(), 1).PL_PRF = -1; },
       {{1520, 1, 1, false}, {1520, 2, 1, false}, {1520, 5, 1, false}},
       {},
       [](R& b) { b.Patterns[1].PL_PRF = 0; }},
      {"Prf 4 shown; XGRACE chosen",
       [] { dm::Pattern(Zintor::Document(), 1).PL_PRF = 4; },
       {{1520, 4, 1, true}, {1520, 1, 1, false}},
       {{1520, 5, 1, true}},
       [](R& b) { b.Patterns[1].PL_PRF = 5; }},
      // Calculated profiles (Ipr), over the general page's value.
      {"Ipr 2 shown; row 2 stores 3",
       [] {},
       {{1521, 1, 1, true}, {1521, 2, 1, false}},
       {{1521, 2, 1, true}},
       [](R& b) { b.Patterns[1].IOT = 3; }},
      {"no SUB row keeps the general page's Ipr 1",
       [] { dm::Pattern(Zintor::Document(), 1).IOT = 1; },
       {{1514, 4, 1, true}, {1521, 1, 1, false}, {1521, 2, 1, false}},
       {},
       [](R&) {}},
      // The list of reflections (Rpa) and the plot (Ls2) with their ranges.
      // The reader plots the first pattern over its range when the file
      // names no plot: its box shows ticked.
      {"SAV ticked stores Rpa 2 and the range, the plot cleared",
       [] {},
       {{1525, 1, 1, false}, {1526, 1, 1, true}},
       {{1526, 1, 1, false}, {1525, 1, 1, true}, {1525, 1, 2, 12.5}, {1525, 1, 3, 80.0}},
       [](R& b) {
         b.Global.JCIL = 2;
         b.Patterns[1].Th1_TOF1 = 12.5f;
         b.Patterns[1].Th2_TOF2 = 80.0f;
       }},
      {"Rpa 2 shown with its range; cleared",
       [] {
         dm::Global(Zintor::Document()).JCIL = 2;
         dm::Pattern(Zintor::Document(), 1).Th1_TOF1 = 5.0f;
         dm::Pattern(Zintor::Document(), 1).Th2_TOF2 = 90.0f;
       },
       {{1525, 1, 1, true}},
       {{1525, 1, 1, false}},
       [](R& b) { b.Global.JCIL = 0; }},
      {"the plot's range typed",
       [] {},
       {{1526, 1, 1, true}},
       {{1526, 1, 2, 15.0}, {1526, 1, 3, 70.0}},
       [](R& b) {
         b.Patterns[1].Th1_TOF1 = 15.0f;
         b.Patterns[1].Th2_TOF2 = 70.0f;
       }},
      {"SAV and plot: the plot's range",
       [] {},
       {},
       {{1525, 1, 1, true},
        {1525, 1, 2, 11.0},
        {1525, 1, 3, 81.0},
        {1526, 1, 1, true},
        {1526, 1, 2, 21.0},
        {1526, 1, 3, 61.0}},
       [](R& b) {
         b.Global.JCIL = 2;
         b.Patterns[1].Th1_TOF1 = 21.0f;
         b.Patterns[1].Th2_TOF2 = 61.0f;
       }},
      // Graphical structure files (Jvi 1, 2) and More.
      {"Jvi 1 shown; STRUPLO chosen",
       [] {
         dm::Phase(Zintor::Document(), 1).Jvi = 1;
         dm::Phase(Zintor::Document(), 1).More = 1;
       },
       {{1523, 1, 1, true}, {1523, 2, 1, false}},
       {{1523, 2, 1, true}},
       [](R& b) { b.Phases[1].Jvi = 2; }},
      {"SCHAKAL chosen sets More",
       [] {},
       {{1523, 1, 1, false}},
       {{1523, 1, 1, true}},
       [](R& b) {
         b.Phases[1].Jvi = 1;
         b.Phases[1].More = 1;
       }},
      {"every box cleared keeps More",
       [] {
         dm::Phase(Zintor::Document(), 1).Jvi = 2;
         dm::Phase(Zintor::Document(), 1).More = 1;
       },
       {{1523, 2, 1, true}},
       {{1523, 2, 1, false}},
       [](R& b) { b.Phases[1].Jvi = 0; }},
      // Overlapped peaks (Jvi 11), for profile matching only.
      {"overlapped peaks of a profile-matching phase",
       [] { dm::Phase(Zintor::Document(), 1).JBT = 2; },
       {{1513, 1, 1, false}},
       {{1513, 1, 1, true}},
       [](R& b) {
         b.Phases[1].Jvi = 11;
         b.Phases[1].More = 1;
       }},
      // Geometric and bond-valence calculations (Jdi 3, 4).
      {"GC with its distances, a negative one stored 0",
       [] {},
       {{1524, 1, 1, false}, {1524, 1, 4, false}},
       {{1524, 1, 1, true}, {1524, 1, 2, 3.25}, {1524, 1, 3, -1.0}},
       [](R& b) {
         b.Phases[1].Jdi = 3;
         b.Phases[1].Max_dst = 3.25f;
         b.Phases[1].Max_Angle = 0.0f;
         b.Phases[1].More = 1;
       }},
      {"Jdi 3 shown; cleared",
       [] {
         dm::Phase(Zintor::Document(), 1).Jdi = 3;
         dm::Phase(Zintor::Document(), 1).More = 1;
       },
       {{1524, 1, 1, true}, {1524, 1, 4, false}},
       {{1524, 1, 1, false}},
       [](R& b) { b.Phases[1].Jdi = 0; }},
      {"BVS alone with species and tolerance",
       [] {},
       {{1524, 1, 4, false}},
       {{1524, 1, 4, true},
        {1524, 1, 2, 3.0},
        {1524, 1, 3, 2.5},
        {1524, 1, 5, 1LL},
        {1524, 1, 6, 1LL},
        {1524, 1, 7, 4.0},
        {1524, 1, 8, std::string("NA+1")},
        {1524, 1, 9, std::string("CL-1")}},
       [](R& b) {
         dm::Phase_Record& ph = b.Phases[1];
         ph.Jdi = 4;
         ph.BVS_Flag = "BVS";
         ph.Max_dst = 3.0f;
         ph.Max_Angle = 2.5f;
         ph.N_cations = ph.N_anions = 1;
         ph.Tolerance = 4.0f;
         ph.Cation_Names[1] = "NA+1";
         ph.Anion_Names[1] = "CL-1";
         ph.More = 1;
       }},
      {"Jdi 4 shown as BVS",
       [] {
         dm::Phase(Zintor::Document(), 1).Jdi = 4;
         dm::Phase(Zintor::Document(), 1).More = 1;
       },
       {{1524, 1, 1, false}, {1524, 1, 4, true}},
       {},
       [](R& b) { b.Phases[1].BVS_Flag = "BVS"; }},
      // Atom information files (Jdi 1, -1, 2).
      {"ATM row 1",
       [] {},
       {{1522, 1, 1, false}},
       {{1522, 1, 1, true}},
       [](R& b) {
         b.Phases[1].Jdi = 1;
         b.Phases[1].More = 1;
       }},
      {"Jdi -1 shown as row 2; row 3 chosen",
       [] {
         dm::Phase(Zintor::Document(), 1).Jdi = -1;
         dm::Phase(Zintor::Document(), 1).More = 1;
       },
       {{1522, 1, 1, false}, {1522, 2, 1, true}, {1522, 3, 1, false}},
       {{1522, 3, 1, true}},
       [](R& b) { b.Phases[1].Jdi = 2; }},
      {"ATM row 2 after 1",
       [] {
         dm::Phase(Zintor::Document(), 1).Jdi = 1;
         dm::Phase(Zintor::Document(), 1).More = 1;
       },
       {{1522, 1, 1, true}},
       {{1522, 2, 1, true}},
       [](R& b) { b.Phases[1].Jdi = -1; }},
  };
  const std::string original = File_Text("cw.pcr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine_Test::Write_Text_File("cw.pcr", original);
    ASSERT_NO_FATAL_FAILURE(Reopen());
    c.file();
    ASSERT_NO_FATAL_FAILURE(Settle());
    seam::Clear_Records();
    std::vector<std::string> wrong;
    seam::Queue_Dialog_Answer({.dialog = Out_D, .cells = c.cells, .look = [&] {
                                 for (const Shown_Tick& t : c.shown)
                                   if (wk::Cell_Checked(Out_D, t.grid, t.row, t.column) != t.ticked)
                                     wrong.push_back(std::to_string(t.grid) + " row " +
                                                     std::to_string(t.row));
                               }});
    Expect_Only([] { Dialogs::Dialog_Output(); }, c.expected);
    EXPECT_EQ(wrong, std::vector<std::string>{});
  }
}

// Two cations and an anion, with their tolerance.
void Give_Species(dm::Phase_Record& ph) {
  ph.N_cations = 2;
  ph.N_anions = 1;
  ph.Cation_Names[1] = "NA+1";
  ph.Cation_Names[2] = "K+1";
  ph.Anion_Names[1] = "CL-1";
  ph.Tolerance = 12.5f;
}

// The bond-valence species of a phase: a third cation typed into the count
// opens a new column before the anion's, which is empty and saved blank;
// the names stay where they were. A phase that holds its species with no
// calculation asked for (Jdi 0) shows them with its distances closed.
TEST_F(Zintor_Dialogs, BondValenceSpeciesKeepTheirColumns) {
  dm::Phase_Record& ph = dm::Phase(Zintor::Document(), 1);
  ph.BVS_Flag = "BVS";
  ph.Jdi = 0;
  Give_Species(ph);
  std::vector<bool> distances_open;
  std::vector<std::string> names;
  // The grid's columns, their titles and the tolerance as shown.
  const auto layout = [] {
    std::string text = std::to_string(wk::Grid_Columns(Out_D, 1524)) + ":";
    for (int c = 7; c <= wk::Grid_Columns(Out_D, 1524); ++c)
      text += " " + wk::Grid_Column_Label(Out_D, 1524, c);
    return text + " " + wk::Cell_Text(Out_D, 1524, 1, 7);
  };
  std::string opened, changed;
  seam::Queue_Dialog_Answer({.dialog = Out_D,
                             .button = Dialogs::Help_Button,
                             .cells = {{1524, 1, 5, 3LL}},
                             .look = [&] {
                               distances_open = {wk::Cell_Enabled(Out_D, 1524, 1, 2),
                                                 wk::Cell_Enabled(Out_D, 1524, 1, 3)};
                               for (int c = 8; c <= 10; ++c) names.push_back(wk::Cell_Text(Out_D, 1524, 1, c));
                               opened = layout();
                             }});
  seam::Queue_Dialog_Answer({.dialog = Out_D, .look = [&] { changed = layout(); }});
  Dialogs::Dialog_Output();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(distances_open, (std::vector<bool>{false, false}));
  EXPECT_EQ(names, (std::vector<std::string>{"NA+1", "K+1", "CL-1"}));
  EXPECT_EQ(opened, "10: (%) Tolerance Cation Cation Anion 12.500");
  EXPECT_EQ(changed, "11: (%) Tolerance Cation Cation Cation Anion 12.5000");
  const dm::Phase_Record& after = dm::Phase(Zintor::Document(), 1);
  EXPECT_EQ(after.N_cations, 3);
  EXPECT_EQ(after.N_anions, 1);
  EXPECT_EQ((std::vector<std::string>{after.Cation_Names[1], after.Cation_Names[2],
                                      after.Cation_Names[3], after.Anion_Names[1]}),
            (std::vector<std::string>{"NA+1", "K+1", "    ", "CL-1"}));
}

// A bond-valence calculation asked for without the "BVS" word of its
// species: the box is ticked and the distances open, the counts, the
// tolerance and the names closed and empty.
TEST_F(Zintor_Dialogs, BondValenceWithoutItsWordClosesTheSpecies) {
  dm::Phase_Record& ph = dm::Phase(Zintor::Document(), 1);
  ph.Jdi = 4;
  ph.More = 1;
  ph.BVS_Flag = "   ";
  ph.Max_dst = 3.25f;
  ph.Max_Angle = 0.0f;
  Give_Species(ph);
  // Each cell of the phase's row but the boxes: its column, open (+) or
  // closed (-), and its text.
  std::string cells;
  bool bvs = false;
  seam::Queue_Dialog_Answer({.dialog = Out_D, .button = wk::Cancel_Button, .look = [&] {
                               bvs = wk::Cell_Checked(Out_D, 1524, 1, 4);
                               for (int c = 2; c <= wk::Grid_Columns(Out_D, 1524); ++c)
                                 if (c != 4)
                                   cells += " " + std::to_string(c) +
                                            (wk::Cell_Enabled(Out_D, 1524, 1, c) ? "+" : "-") +
                                            wk::Cell_Text(Out_D, 1524, 1, c);
                             }});
  Dialogs::Dialog_Output();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_TRUE(bvs);
  EXPECT_EQ(cells, " 2+3.2500 3+0.0000 5- 6- 7- 8- 9- 10-");
}

// A phase that asks for no distance calculation shows no distances, even
// with the species' word; and the reflection list's ranges are read when
// its boxes are ticked, also once the RPA box closes the grid.
TEST_F(Zintor_Dialogs, DistancesOnlyForTheirCalculationsAndTheListsRangesAlways) {
  dm::Phase_Record& ph = dm::Phase(Zintor::Document(), 1);
  ph.Jdi = 0;
  ph.BVS_Flag = "BVS";
  ph.Max_dst = 2.5f;
  ph.Max_Angle = 1.5f;
  dm::Global(Zintor::Document()).JCIL = 2;  // the list of reflections asked for
  std::array<std::string, 2> distances;
  seam::Queue_Dialog_Answer({.dialog = Out_D,
                             .entries = {{1019, true}},
                             .button = wk::OK_Button,
                             .cells = {{1526, 1, 1, false}, {1525, 1, 2, 7.0}, {1525, 1, 3, 70.0}},
                             .look = [&] {
                               distances = {wk::Cell_Text(Out_D, 1524, 1, 2), wk::Cell_Text(Out_D, 1524, 1, 3)};
                             }});
  Dialogs::Dialog_Output();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(distances, (std::array<std::string, 2>{"", ""}));
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Th1_TOF1, 7.0f);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Th2_TOF2, 70.0f);
}

// The first five grids of the pattern page, a column per pattern, stand
// under the caption "Patterns".
TEST_F(Zintor_Dialogs, PatternColumnGridsAreCaptionedPatterns) {
  Editor().help_dir = std::string(HELP_DIR) + "/";
  const std::vector<int> grids = {1517, 1518, 1519, 1520, 1521};
  std::vector<std::string> texts(grids.size());
  std::vector<bool> above(grids.size());
  for (std::size_t k = 0; k <= grids.size(); ++k)
    seam::Queue_Dialog_Answer(
        {.dialog = Out_D,
         .entries = k < grids.size() ? std::vector<seam::Field_Entry>{{1552, static_cast<long long>(k + 1)}}
                                     : std::vector<seam::Field_Entry>{},
         .button = k < grids.size() ? Dialogs::Help_Button : wk::Cancel_Button,
         .look = [&, k] {
           if (k == 0) {
             wk::Set_Dialog_Page(Out_D, 2);
             return;
           }
           const int caption = 1532 + static_cast<int>(k - 1);
           texts[k - 1] = wk::Field_Text(Out_D, caption);
           const seam::Place c = seam::Field_Place(Out_D, caption), g = seam::Field_Place(Out_D, grids[k - 1]);
           above[k - 1] = c.height > 0 && c.y + c.height <= g.y;
         }});
  Dialogs::Dialog_Output();
  EXPECT_EQ(texts, std::vector<std::string>(5, "Patterns"));
  EXPECT_EQ(above, std::vector<bool>(5, true));
}

// The grids whose columns are the phases stand under the caption "Phases",
// shown with its grid's tab.
TEST_F(Zintor_Dialogs, PhaseColumnGridsAreCaptionedPhases) {
  Editor().help_dir = std::string(HELP_DIR) + "/";
  struct Look {
    bool shown = false, others_hidden = false, above = false;
    std::string text;
  };
  const std::vector<std::pair<int, int>> tabs = {{1, 1523}, {2, 1513}, {4, 1522}};  // (tab, grid)
  const std::vector<int> captions = {1529, 1530, 1531};
  dm::Phase(Zintor::Document(), 1).JBT = 2;  // the overlapped peaks' tab open
  std::vector<Look> looks(tabs.size());
  const auto look = [&](std::size_t k) {
    Look& l = looks[k];
    l.text = wk::Field_Text(Out_D, captions[k]);
    l.shown = wk::Field_Shown(Out_D, captions[k]);
    l.others_hidden = true;
    for (std::size_t o = 0; o < captions.size(); ++o)
      if (o != k) l.others_hidden = l.others_hidden && !wk::Field_Shown(Out_D, captions[o]);
    const seam::Place caption = seam::Field_Place(Out_D, captions[k]);
    const seam::Place grid = seam::Field_Place(Out_D, tabs[k].second);
    l.above = caption.height > 0 && caption.y + caption.height <= grid.y && caption.x >= grid.x;
  };
  for (std::size_t k = 0; k <= tabs.size(); ++k)
    seam::Queue_Dialog_Answer(
        {.dialog = Out_D,
         .entries = k < tabs.size() ? std::vector<seam::Field_Entry>{{1553, static_cast<long long>(tabs[k].first)}}
                                    : std::vector<seam::Field_Entry>{},
         .button = k < tabs.size() ? Dialogs::Help_Button : wk::Cancel_Button,
         .look = [&, k] {
           if (k == 0) wk::Set_Dialog_Page(Out_D, 3);
           else look(k - 1);
         }});
  Dialogs::Dialog_Output();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  for (std::size_t k = 0; k < tabs.size(); ++k) {
    SCOPED_TRACE(tabs[k].second);
    EXPECT_EQ(looks[k].text, "Phases");
    EXPECT_TRUE(looks[k].shown);
    EXPECT_TRUE(looks[k].others_hidden);
    EXPECT_TRUE(looks[k].above);
  }
}

// One pattern and one phase: the SAV and plot grids show four rows and the
// geometric grid three, the rows beyond blank and closed; the range cells
// of an unticked pattern are closed (the plot is ticked: the reader plots
// the first pattern when the file names no plot); a phase with Jdi 3 has its ATM
// column closed; the Hkl row 1 of a pattern calculation names what it holds.
TEST_F(Zintor_Dialogs, OutputGridsOfOnePatternAndOnePhase) {
  dm::Phase(Zintor::Document(), 1).Jdi = 3;
  dm::Phase(Zintor::Document(), 1).More = 1;
  dm::Pattern(Zintor::Document(), 1).JLKH = 1;
  dm::Pattern(Zintor::Document(), 1).JOBTYP = 2;
  struct Row_Look {
    int grid, rows;
  } row_looks[] = {{1525, 4}, {1526, 4}, {1524, 3}};
  std::vector<int> rows;
  std::vector<std::string> labels;
  std::vector<bool> open;
  std::string hkl_row, atm_column;
  bool atm_open = true;
  std::vector<int> columns;
  seam::Queue_Dialog_Answer({.dialog = Out_D, .button = wk::Cancel_Button, .look = [&] {
    for (const Row_Look& r : row_looks) {
      rows.push_back(wk::Grid_Rows(Out_D, r.grid));
      for (int k = 2; k <= r.rows; ++k) {
        labels.push_back(wk::Grid_Row_Label(Out_D, r.grid, k));
        open.push_back(wk::Cell_Enabled(Out_D, r.grid, k, 1));
      }
    }
    open.push_back(wk::Cell_Enabled(Out_D, 1525, 1, 2));
    hkl_row = wk::Grid_Row_Label(Out_D, 1519, 1);
    atm_column = wk::Grid_Column_Label(Out_D, 1522, 1);
    atm_open = wk::Cell_Enabled(Out_D, 1522, 1, 1);
    columns = {wk::Grid_Columns(Out_D, 1524), wk::Grid_Columns(Out_D, 1522)};
  }});
  Dialogs::Dialog_Output();
  // No bond-valence species: the six columns up to the anions; ten phase
  // columns at the least.
  EXPECT_EQ(columns, (std::vector<int>{6, 10}));
  EXPECT_EQ(rows, (std::vector<int>{4, 4, 3}));
  EXPECT_EQ(labels, std::vector<std::string>(8, " "));
  EXPECT_EQ(open, std::vector<bool>(9, false));
  EXPECT_EQ(hkl_row, "h,k,l,mult,I_calc,2TH,d_hkl");
  EXPECT_EQ(atm_column, "-");
  EXPECT_FALSE(atm_open);
}

// The RPA and CIF boxes exclude each other; Pcr, Sym, Sho, Mat; the
// classical box cleared takes "COMM " out of the title; a plot range.
TEST_F(Zintor_Dialogs, OutputGeneralOptions) {
  // The layout of several patterns names the data file, which must exist.
  Engine_Test::Write_Text_File("cw.dat", "");
  seam::Queue_Dialog_Answer({.dialog = Out_D,
                             .entries = {{1019, true}, {1020, true}, {1018, true}, {1016, 2LL},
                                         {1299, false}, {1031, true}, {1032, 3LL}},
                             .cells = {{1526, 1, 1, true}, {1526, 1, 2, 20.0}, {1526, 1, 3, 60.0}}});
  // Pcr 2 ("Create CODFIL.NEW") is saved in the file, which is written
  // in place: it is the run's option.
  Expect_Only([] {
                Dialogs::Dialog_Output();
                EXPECT_EQ(dm::Global(Zintor::Document()).NXT, 2);
              },
              [](dm::Engine_Records& b) {
                b.Global.NXT = 2;
                b.Global.JCIL = -1;
                b.Global.JSY = 1;
                b.Global.ISHOR = 1;
                b.Global.MAT = 2;
                b.Global.Single_Pattern_Layout = false;
                b.Global.Title = b.Global.Title.substr(5);
                b.Patterns[1].LST2 = 4;
                b.Patterns[1].Th1_TOF1 = 20.0f;
                b.Patterns[1].Th2_TOF2 = 60.0f;
              });
}

// A profile file and a reflection file asked for in the Output dialog are
// written by KestranoC's run of the saved file.
TEST_F(Zintor_Dialogs, TheRunWritesTheFilesAskedFor) {
  const char* kestrano = std::getenv("KESTRANOC");
  ASSERT_NE(kestrano, nullptr);
  ASSERT_NO_FATAL_FAILURE(Open_Example());
  dm::Pattern(Zintor::Document(), 1).PL_PRF = 0;
  dm::Pattern(Zintor::Document(), 1).JLKH = 0;
  dm::Global(Zintor::Document()).NCY = 2;
  seam::Queue_Dialog_Answer({.dialog = Out_D, .cells = {{1520, 1, 1, true}, {1519, 1, 1, true}}});
  Dialogs::Dialog_Output();
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).PL_PRF, 1);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).JLKH, 1);
  ASSERT_TRUE(Save_Pcr()) << Shown();
  ASSERT_FALSE(fs::exists("nacl.prf"));
  fs::remove("kestrano.dim");  // the program's own limits
  ASSERT_FALSE(fs::exists("nacl1.hkl") || fs::exists("nacl.hkl"));
  EXPECT_EQ(OS::Run_Program({kestrano, "nacl"}, true), 0);
  EXPECT_GT(fs::file_size("nacl.prf"), 1000u);
  EXPECT_TRUE(fs::exists("nacl.hkl") || fs::exists("nacl1.hkl"));
}

// ---- restraints ----------------------------------------------------------------------

TEST(Zintor_Restraints_Table, OperatorsAndTheirListEntries) {
  struct Case {
    int op, entry;
    bool centre;
  } cases[] = {{-26, 29, true}, {1, 3, false}, {24, 26, false}, {25, 28, false},
               {36, 39, false}, {-3, 5, true}, {0, 1, false}};
  for (const Case& c : cases) {
    const Dialogs::Rotation_Entry e = Dialogs::Operator_Entry(c.op);
    EXPECT_EQ(e.entry, c.entry) << c.op;
    EXPECT_EQ(e.centre, c.centre) << c.op;
    if (c.op != 0) { EXPECT_EQ(Dialogs::Entry_Operator(c.entry, c.centre), c.op); }
  }
  for (const int heading : {1, 2, 27, 40}) EXPECT_EQ(Dialogs::Entry_Operator(heading, false), std::nullopt);
  EXPECT_EQ(Dialogs::Rotation_Part_List().size(), 39u);
  EXPECT_EQ(Dialogs::Rotation_Part_List()[28], "(  -y, x-y, z)");
}

class Zintor_Restraints : public Zintor_Dialogs {
 protected:
  void SetUp() override {
    Zintor_Dialogs::SetUp();
    Editor().help_dir = std::string(HELP_DIR) + "/";
  }
  // The entry of an atomic parameter in the variable lists.
  static long long Atomic_Entry(const std::string& name) {
    const auto atomic = Dialogs::Build_Name_List(Dialogs::Code_Family::Atomic);
    for (std::size_t k = 0; k < atomic.size(); ++k)
      if (atomic[k].starts_with(name))
        return 2 + static_cast<long long>(Dialogs::Build_Name_List(Dialogs::Code_Family::Global).size() + k);
    ADD_FAILURE() << name;
    return 0;
  }
};
constexpr int Res_D = Dialogs::Restraints_Dialog;

// A range limit edited and a linear restraint of two terms added, saved
// and read back: the reader finds them and nothing else changed.
TEST_F(Zintor_Restraints, RangeLimitsAndLinearRestraints) {
  const long long na = Atomic_Entry("Biso_Na"), cl = Atomic_Entry("Biso_Cl");
  const int na_number = Dialogs::Split_Code(dm::Atom(Zintor::Document(), 1).Atom_Codes[4]).number;
  const int cl_number = Dialogs::Split_Code(dm::Atom(Zintor::Document(), 2).Atom_Codes[4]).number;
  ASSERT_EQ(dm::Global(Zintor::Document()).NRELL, 2);
  // The count first (the grid gets its row), then the cells.
  seam::Queue_Dialog_Answer({.dialog = Res_D, .entries = {{1371, 1LL}}, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = Res_D,
                             .cells = {{1215, 1, 2, 0.3},
                                       {1427, 1, 1, std::string("sum")},
                                       {1427, 1, 2, 2LL},
                                       {1427, 1, 3, 1.0},
                                       {1427, 1, 4, 0.01},
                                       {1427, 1, 5, 0.5},
                                       {1427, 1, 6, na},
                                       {1427, 1, 7, 0.5},
                                       {1427, 1, 8, cl}}});
  Expect_Only([] { Dialogs::Dialog_Restraints(); },
              [&](dm::Engine_Records& b) {
                b.Global.NLIN = 1;
                dm::Linear_Restraint& l = b.Global.Linear_Restraints[1];
                l.Identifier = "sum";
                l.N_Terms = 2;
                l.Value = 1.0f;
                l.Sigma = 0.01f;
                l.Coefficient[1] = l.Coefficient[2] = 0.5f;
                l.Parameter[1] = na_number;
                l.Parameter[2] = cl_number;
              });
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_FLOAT_EQ(dm::Arrays().VLIM1(dm::Arrays().ILI(1)), 0.3f);
  EXPECT_EQ(dm::Arrays().ILI(1), na_number);
}

// A distance with the operator -26 and a blank translation, an angle whose
// third operator is a heading ("Option no valid", the dialog stays) and
// then an operator: saved and read back.
TEST_F(Zintor_Restraints, DistanceAndAngleRestraints) {
  seam::Queue_Dialog_Answer({.dialog = Res_D, .entries = {{1256, 1LL}, {1257, 1LL}},
                             .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = Res_D,
                             .cells = {{1320, 1, 1, std::string("Na")},
                                       {1320, 1, 2, std::string("Cl")},
                                       {1320, 1, 3, 29LL},
                                       {1320, 1, 4, true},
                                       {1320, 1, 6, 2.82},
                                       {1320, 1, 7, 0.01},
                                       {1319, 1, 1, std::string("Cl")},
                                       {1319, 1, 2, std::string("Na")},
                                       {1319, 1, 3, std::string("Cl")},
                                       {1319, 1, 4, 3LL},
                                       {1319, 1, 6, 27LL},
                                       {1319, 1, 9, std::string("0 0 1")},
                                       {1319, 1, 10, 90.0},
                                       {1319, 1, 11, 0.5}}});
  seam::Queue_Dialog_Answer({.dialog = Res_D, .cells = {{1319, 1, 6, 4LL}}});
  Expect_Only([] { Dialogs::Dialog_Restraints(); },
              [](dm::Engine_Records& b) {
                b.Global.Soft_Constraints_Present = true;  // the reader's note
                dm::Phase_Record& ph = b.Phases[1];
                ph.Dis = ph.Ang = 1;
                dm::Distance_Restraint_Record& d = ph.Distance_Restraint[1];
                d.Atom1 = "Na", d.Atom2 = "Cl", d.Operator = -26, d.Target = 2.82f, d.Sigma = 0.01f;
                d.Atom_Numbers[1] = 1, d.Atom_Numbers[2] = 2;
                dm::Angle_Restraint_Record& a = ph.Angle_Restraint[1];
                a.Atom1 = "Cl", a.Atom2 = "Na", a.Atom3 = "Cl";
                a.Atom_Numbers[1] = 2, a.Atom_Numbers[2] = 1, a.Atom_Numbers[3] = 2;
                a.Operators[1] = 1, a.Operators[2] = 2;
                a.Translations[2][3] = 1.0f;
                a.Target = 90.0f, a.Sigma = 0.5f;
              });
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Option no valid");
}

// A variable left blank is refused naming its row (the count changed
// resets every variable); counts beyond what is held are refused; a
// translation that is not three numbers is said.
TEST_F(Zintor_Restraints, RefusedEntries) {
  struct Case {
    std::vector<seam::Field_Entry> entries;
    std::vector<seam::Cell_Entry> cells;
    const char* message;
  } cases[] = {
      {{{1214, 3LL}}, {}, "Relation #1: the variable is not a refined parameter"},
      {{{1371, 31LL}}, {}, "At most 30 linear restraints can be given"},
      {{{1214, 51LL}}, {}, "At most 50 range-limit relations can be given"},
      {{{1256, 1LL}},
       {{1320, 1, 3, 3LL}, {1320, 1, 5, std::string("0 1")}, {1320, 1, 6, 1.0}, {1320, 1, 7, 0.1}},
       "Three reals are expected"}};
  for (const Case& c : cases) {
    seam::Clear_Records();
    seam::Queue_Dialog_Answer({.dialog = Res_D, .entries = c.entries, .button = Dialogs::Help_Button});
    seam::Queue_Dialog_Answer({.dialog = Res_D, .cells = c.cells});
    seam::Queue_Dialog_Answer({.dialog = Res_D, .button = wk::Cancel_Button});
    const auto before = std::make_unique<dm::Engine_Records>(Zintor::Document());
    Dialogs::Dialog_Restraints();
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << c.message << "\n" << Shown();
    EXPECT_EQ(seam::Shown_Boxes()[0].text, c.message);
    EXPECT_EQ(Pcr_Fixtures::Differences(*before, Zintor::Document()), std::vector<std::string>{})
        << c.message;
  }
}

// A magnetic phase edits moment restraints (its angle page is closed and
// stores no angles); a moment cell left empty is said.
TEST_F(Zintor_Restraints, MomentRestraintsOfAMagneticPhase) {
  dm::Phase(Zintor::Document(), 1).JBT = 1;
  dm::Phase(Zintor::Document(), 1).Ang = 0;
  seam::Queue_Dialog_Answer({.dialog = Res_D, .entries = {{1258, 1LL}}, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = Res_D, .cells = {{1261, 1, 1, std::string("Fe")}, {1261, 1, 3, 0.1}}});
  seam::Queue_Dialog_Answer({.dialog = Res_D, .cells = {{1261, 1, 2, 4.5}}});
  Dialogs::Dialog_Restraints();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Fields undefined");
  ASSERT_EQ(dm::Phase(Zintor::Document(), 1).Mom, 1);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Ang, 0);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Moment_Restraint[1].Item, "Fe");
  EXPECT_FLOAT_EQ(dm::Phase(Zintor::Document(), 1).Moment_Restraint[1].Target, 4.5f);
  EXPECT_FLOAT_EQ(dm::Phase(Zintor::Document(), 1).Moment_Restraint[1].Sigma, 0.1f);
}

// The Phase spinner chooses the phase the soft restraints are edited for.
TEST_F(Zintor_Restraints, ThePhaseSpinnerChoosesThePhase) {
  dm::Global(Zintor::Document()).NRELL = 0;
  dm::Copy_Phase(Zintor::Document(), 1);
  dm::Global(Zintor::Document()).NPHASE = 2;
  seam::Queue_Dialog_Answer({.dialog = Res_D, .entries = {{1507, 2LL}}, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = Res_D, .entries = {{1256, 1LL}}, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = Res_D,
                             .cells = {{1320, 1, 1, std::string("Na")},
                                       {1320, 1, 2, std::string("Cl")},
                                       {1320, 1, 3, 3LL},
                                       {1320, 1, 6, 2.82},
                                       {1320, 1, 7, 0.01}}});
  Dialogs::Dialog_Restraints();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Dis, 0);
  ASSERT_EQ(dm::Phase(Zintor::Document(), 2).Dis, 1);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 2).Distance_Restraint[1].Operator, 1);
}

// The angle page is open for a phase whose JBT is neither +-1 nor +-5 and
// the moment page for one whose JBT is; the Phase spinner applies the same
// rule to the phase it shows.  Without phases the three phase pages are
// closed.
TEST_F(Zintor_Restraints, TheAngleOrTheMomentPageByThePhasesKind) {
  const auto pages = [] {
    std::string open;
    for (int p = 3; p <= 5; ++p) open += wk::Dialog_Page_Enabled(Res_D, p) ? '+' : '-';
    return open;
  };
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "++-"}, {2, "++-"}, {-5, "+-+"}, {5, "+-+"}, {1, "+-+"}, {-1, "+-+"}, {3, "++-"}};
  for (const auto& [jbt, expected] : cases) {
    dm::Phase(Zintor::Document(), 1).JBT = jbt;
    std::string shown;
    seam::Queue_Dialog_Answer(
        {.dialog = Res_D, .button = wk::Cancel_Button, .look = [&] { shown = pages(); }});
    Dialogs::Dialog_Restraints();
    EXPECT_EQ(shown, expected) << "JBT " << jbt;
  }

  dm::Phase(Zintor::Document(), 1).JBT = 0;
  dm::Copy_Phase(Zintor::Document(), 1);
  dm::Global(Zintor::Document()).NPHASE = 2;
  dm::Phase(Zintor::Document(), 2).JBT = -1;
  std::vector<std::string> shown;
  seam::Queue_Dialog_Answer(
      {.dialog = Res_D, .entries = {{1507, 2LL}}, .button = Dialogs::Help_Button, .look = [&] {
         shown.push_back(pages());
       }});
  seam::Queue_Dialog_Answer(
      {.dialog = Res_D, .entries = {{1507, 1LL}}, .button = Dialogs::Help_Button, .look = [&] {
         shown.push_back(pages());
       }});
  seam::Queue_Dialog_Answer(
      {.dialog = Res_D, .button = wk::Cancel_Button, .look = [&] { shown.push_back(pages()); }});
  Dialogs::Dialog_Restraints();
  EXPECT_EQ(shown, (std::vector<std::string>{"++-", "+-+", "++-"}));

  dm::Global(Zintor::Document()).NPHASE = 0;
  std::string none;
  seam::Queue_Dialog_Answer(
      {.dialog = Res_D, .button = wk::Cancel_Button, .look = [&] { none = pages(); }});
  Dialogs::Dialog_Restraints();
  EXPECT_EQ(none, "---");
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
}

// ---- microstructure --------------------------------------------------------------

// The words of the comment lines of the control file written for a model,
// those lines picked by a name they hold.
std::vector<std::string> Written_Names(const std::string& text, const std::vector<std::string>& marks) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("!")) continue;
    bool wanted = false;
    for (const std::string& m : marks) wanted = wanted || line.find(m) != std::string::npos;
    if (!wanted) continue;
    std::istringstream w(line.substr(1));
    for (std::string word; w >> word;)
      if (word != "(Strain)") words.push_back(word);
  }
  return words;
}

// Every strain model's quartic terms and every size model's harmonics are
// named as the engine's writer names them in the file it writes.
TEST_F(Zintor_Dialogs, CoefficientNamesAreTheWritersOwn) {
  dm::Phase(Zintor::Document(), 1).Str = 1;
  for (const Dialogs::Laue_Model& m : Dialogs::Strain_Classes()) {
    dm::Phase(Zintor::Document(), 1).Strain_Model = m.model;
    const std::vector<std::string> names = Dialogs::Strain_Names(m.model);
    EXPECT_FALSE(names.empty()) << m.text;
    EXPECT_EQ(names, Written_Names(Model_Text(), {"S_0", "S_1", "S_2", "S_3", "S_4"})) << m.text;
  }
  dm::Phase(Zintor::Document(), 1).Strain_Model = 3;
  EXPECT_EQ(Dialogs::Strain_Names(3),
            (std::vector<std::string>{"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}));
  dm::Phase(Zintor::Document(), 1).Str = 0;
  dm::Phase(Zintor::Document(), 1).Strain_Model = 0;
  // The harmonics are named as the refinement holds them: the writer's
  // comment lines agree but for the monoclinic class (another order) and
  // the tetragonal one (its "Y64-+").
  for (int model = 15; model <= 22; ++model) {
    dm::Phase(Zintor::Document(), 1).Size_Model = model;
    const std::vector<std::string> names = Dialogs::Harmonic_Names(model);
    EXPECT_FALSE(names.empty()) << model;
    std::vector<std::string> written =
        Written_Names(Model_Text(), {"Y00", "K00", "Y42-", "Y66+", "Y64+"});
    if (model == 15 || model == 21) {
      EXPECT_NE(names, written) << model;
      EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << model;
      EXPECT_EQ(names.size(), written.size()) << model;
    } else {
      EXPECT_EQ(names, written) << model;
    }
  }
  EXPECT_EQ(Dialogs::Harmonic_Names(17), (std::vector<std::string>{"K00", "K41", "K61", "K62", "K81"}));
}

constexpr int Micro_D = Dialogs::Microstructure_Dialog;

// The coefficient names of every Laue class of the quartic strain form and
// of the size harmonics, in the order the coefficients are held.
TEST_F(Zintor_Dialogs, CoefficientNamesOfEachLaueClass) {
  using Names = std::vector<std::string>;
  const Names triclinic = {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121",
                           "S_112", "S_310", "S_301", "S_130", "S_103", "S_013", "S_031"};
  const Names tetragonal = {"S_400", "S_004", "S_220", "S_202"};
  const Names rhombohedral = {"S_400", "S_004", "S_112", "S_211"};
  const Names hexagonal = {"S_400", "S_004", "S_112"};
  const Names cubic = {"S_400", "S_220"};
  const std::vector<std::pair<int, Names>> strain = {
      {1, triclinic},
      {2, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_121", "S_301", "S_103"}},
      {-2, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"}},
      {3, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}},
      {4, tetragonal}, {5, tetragonal}, {6, rhombohedral}, {7, rhombohedral},
      {8, hexagonal}, {9, hexagonal}, {10, hexagonal}, {11, hexagonal}, {12, hexagonal},
      {13, cubic}, {14, cubic}};
  const std::vector<std::pair<int, Names>> size = {
      {22, {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}},
      {15, {"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"}},
      {16, {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"}},
      {17, {"K00", "K41", "K61", "K62", "K81"}},
      {18, {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}},
      {19, {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}},
      {20, {"Y00", "Y20", "Y40", "Y43+", "Y43-"}},
      {21, {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}}};
  for (const auto& [model, names] : strain) EXPECT_EQ(Dialogs::Strain_Names(model), names) << model;
  for (const auto& [model, names] : size) EXPECT_EQ(Dialogs::Harmonic_Names(model), names) << model;
  std::vector<std::string> texts;
  for (const Dialogs::Laue_Model& m : Dialogs::Strain_Classes()) texts.push_back(m.text);
  EXPECT_EQ(texts, (Names{"-1", "1 2/m 1", "1 1 2/m", "mmm", "4/m", "4/mmm", "-3R", "-3mR", "-3",
                          "-3m1", "-31m", "6/m", "6/mmm", "m3", "m3m"}));
}


// The quartic strain form of class mmm chosen, its first coefficient typed
// and refined: saved and read back with nothing else changed.
TEST_F(Zintor_Dialogs, MicrostructureQuarticStrain) {
  seam::Queue_Dialog_Answer({.dialog = Micro_D,
                             .entries = {{1413, 2LL}, {1310, 4LL}, {1392, 4LL}},
                             .button = Dialogs::Help_Button});
  // The six coefficients of the class are typed (the grid shows none
  // for a model chosen anew).
  seam::Queue_Dialog_Answer({.dialog = Micro_D,
                             .cells = {{1402, 1, 1, 0.5}, {1402, 1, 2, true}, {1402, 1, 3, 0.0},
                                       {1402, 1, 5, 0.0}, {1402, 1, 7, 0.0}, {1402, 1, 9, 0.0},
                                       {1402, 1, 11, 0.0}}});
  Editor().help_dir = std::string(HELP_DIR) + "/";
  Expect_Only([] { Dialogs::Dialog_Microstructure(1, 1); },
              [](dm::Engine_Records& b) {
                b.Phases[1].Str = 1;
                b.Phases[1].Strain_Model = 3;
                b.Phase_Patterns[1][1].Phase_Values[18] = 0.5f;
                b.Phase_Patterns[1][1].Phase_Codes[18] =
                    dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[18];
                b.Phase_Patterns[1][1].Phase_Numbers =
                    dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Numbers;
                b.Global.NREF_Count =
                    dm::Global(Zintor::Document()).NREF_Count;  // one parameter more
              });
  EXPECT_NE(dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[18], 0.0f);
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
}

// The Laue-class grids as wide as their class: m3 of the quartic form 8
// columns, S_400 and S_220 titled and the pair after them untitled and
// read-only, -1 all 30; the harmonics of 2/m 18 columns, of m3 10.
TEST_F(Zintor_Dialogs, LaueClassGridsAsWideAsTheirClass) {
  Editor().help_dir = std::string(HELP_DIR) + "/";
  std::vector<std::string> seen;
  const auto grid = [&](int g) {
    return [&seen, g] {
      std::string t = std::to_string(wk::Grid_Columns(Micro_D, g)) + ":";
      for (const int c : {1, 3, 5})
        t += wk::Grid_Column_Label(Micro_D, g, c) +
             (wk::Cell_Enabled(Micro_D, g, 1, c) ? "+" : "-") + "|";
      seen.push_back(t);
    };
  };
  seam::Queue_Dialog_Answer({.dialog = Micro_D,
                             .entries = {{1413, 2LL}, {1310, 4LL}, {1392, 14LL}},
                             .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = Micro_D,
                             .entries = {{1392, 1LL}},
                             .button = Dialogs::Help_Button,
                             .look = grid(1402)});
  seam::Queue_Dialog_Answer({.dialog = Micro_D,
                             .entries = {{1255, 4LL}, {1393, 2LL}},
                             .button = Dialogs::Help_Button,
                             .look = grid(1402)});
  seam::Queue_Dialog_Answer({.dialog = Micro_D,
                             .entries = {{1393, 4LL}},
                             .button = Dialogs::Help_Button,
                             .look = grid(1391)});
  seam::Queue_Dialog_Answer({.dialog = Micro_D, .button = wk::Cancel_Button, .look = grid(1391)});
  Dialogs::Dialog_Microstructure(1, 1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(seen, (std::vector<std::string>{"8:S_400+|S_220+| -|", "30:S_400+|S_040+|S_004+|",
                                            "18:Y00+|Y22++|Y22-+|", "10:K00+|K41+|K61+|"}));
}

// The strain model's pages as the formulation and the model open them: only
// the model's page can be chosen, the general parameters are captioned so
// (and cannot be chosen with the formulation of size and strain), and a
// model chosen anew opens its page alone.
TEST_F(Zintor_Dialogs, MicrostructureStrainPagesByFormulationAndModel) {
  Editor().help_dir = std::string(HELP_DIR) + "/";
  struct Case {
    int str, strain_model;
    long long chosen;  // entry of the strain model then chosen; 0: none
    const char* pages;
  } cases[] = {{0, 7, 0, "+--1 Additional Parameters"}, {0, 9, 0, "-+-2 Additional Parameters"},
               {1, 0, 0, "-+-2 General Parameters"},    {3, 0, 0, "---2 General Parameters"},
               {1, 3, 0, "--+3 Additional Parameters"}, {0, 0, 0, "---1 Additional Parameters"},
               {0, 7, 3, "-+-2 Additional Parameters"}, {0, 9, 1, "---1 Additional Parameters"}};
  for (const Case& c : cases) {
    dm::Phase(Zintor::Document(), 1).Str = c.str;
    dm::Phase(Zintor::Document(), 1).Strain_Model = c.strain_model;
    std::string seen;
    seam::Clear_Records();
    std::vector<seam::Field_Entry> entries;
    if (c.chosen) entries.push_back({1310, c.chosen});
    seam::Queue_Dialog_Answer(
        {.dialog = Micro_D, .entries = entries, .button = Dialogs::Help_Button});
    seam::Queue_Dialog_Answer({.dialog = Micro_D, .button = wk::Cancel_Button, .look = [&] {
      for (int p = 1; p <= 3; ++p) seen += wk::Dialog_Page_Enabled(Micro_D, p) ? "+" : "-";
      seen += std::to_string(wk::Dialog_Page(Micro_D)) + " " + wk::Dialog_Page_Text(Micro_D, 2);
    }});
    Dialogs::Dialog_Microstructure(1, 1);
    EXPECT_EQ(seen, c.pages) << c.str << " " << c.strain_model << " " << c.chosen;
  }
  // The size rules' page says how a rule reads.
  std::vector<std::string> captions;
  seam::Queue_Dialog_Answer({.dialog = Micro_D, .button = wk::Cancel_Button,
                             .look = [&] { captions = seam::Laid_Out_Captions(Micro_D); }});
  Dialogs::Dialog_Microstructure(1, 1);
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "n1 H + n2 K + n3 L = n4 N + n5"), 1);
}

// The size model's pages: the generalized parameters' page open for Str
// -1, 2 and 3 (and by the formulation chosen anew), of the others only the
// model's; a model chosen anew opens its page alone and leaves the
// generalized one.  The additional strain parameters' grid holds Str4 to
// Str12 as loaded, five pairs for Str 0 with its additional model, twelve
// for the general formulation; the rules' grid n1 to n5, Sz and its box.
TEST_F(Zintor_Dialogs, MicrostructureSizePagesAndTheirGrids) {
  Editor().help_dir = std::string(HELP_DIR) + "/";
  struct Case {
    int str, strain_model, size_model;
    long long size_chosen, model_chosen;  // entries then chosen; 0: none
    const char* seen;
  } cases[] = {{0, 0, 0, 0, 0, "---- 18 Str4 Str12"},   {2, 0, 0, 0, 0, "---+ 18 Str4 Str12"},
               {0, 0, -3, 0, 0, "-+-- 18 Str4 Str12"},  {0, 0, 1, 0, 0, "+--- 18 Str4 Str12"},
               {-1, 0, 17, 0, 0, "--++ 24 Str1 Str12"}, {0, 0, 1, 3, 0, "-+-- 18 Str4 Str12"},
               {3, 0, 0, 1, 0, "---+ 24 Str1 Str12"},   {2, 0, 0, 0, 1, "---- 18 Str4 Str12"},
               {0, 0, 0, 0, 3, "---+ 18 Str4 Str12"},   {0, 9, 0, 0, 0, "---- 10 Str4 Str8"},
               {1, 0, 0, 0, 0, "---- 24 Str1 Str12"}};
  for (const Case& c : cases) {
    dm::Phase(Zintor::Document(), 1).Str = c.str;
    dm::Phase(Zintor::Document(), 1).Strain_Model = c.strain_model;
    dm::Phase(Zintor::Document(), 1).Size_Model = c.size_model;
    std::string seen;
    seam::Clear_Records();
    std::vector<seam::Field_Entry> entries;
    if (c.size_chosen) entries.push_back({1255, c.size_chosen});
    if (c.model_chosen) entries.push_back({1413, c.model_chosen});
    seam::Queue_Dialog_Answer(
        {.dialog = Micro_D, .entries = entries, .button = Dialogs::Help_Button});
    seam::Queue_Dialog_Answer({.dialog = Micro_D, .button = wk::Cancel_Button, .look = [&] {
                                 for (int p = 4; p <= 7; ++p)
                                   seen += wk::Dialog_Page_Enabled(Micro_D, p) ? "+" : "-";
                                 const int n = wk::Grid_Columns(Micro_D, 1398);
                                 seen += " " + std::to_string(n) + " " +
                                         wk::Grid_Column_Label(Micro_D, 1398, 1) + " " +
                                         wk::Grid_Column_Label(Micro_D, 1398, n - 1);
                               }});
    Dialogs::Dialog_Microstructure(1, 1);
    EXPECT_EQ(seen, c.seen) << c.str << " " << c.strain_model << " " << c.size_model;
  }
  std::vector<std::string> rules;
  seam::Queue_Dialog_Answer({.dialog = Micro_D, .button = wk::Cancel_Button, .look = [&] {
                               for (int c = 1; c <= wk::Grid_Columns(Micro_D, 1387); ++c)
                                 rules.push_back(wk::Grid_Column_Label(Micro_D, 1387, c));
                             }});
  Dialogs::Dialog_Microstructure(1, 1);
  EXPECT_EQ(rules, (std::vector<std::string>{"n1", "n2", "n3", "n4", "n5", "Sz", ""}));
}

// The strain and the size halves by the tab bar over them, each with its
// "Model:" box: the fields and the inner pages of the half chosen show,
// the other half's are hidden, and a half comes back on the page it was
// left on.
TEST_F(Zintor_Dialogs, MicrostructureStrainAndSizeByTheirTabs) {
  Editor().help_dir = std::string(HELP_DIR) + "/";
  dm::Phase(Zintor::Document(), 1).Str = 0;
  dm::Phase(Zintor::Document(), 1).Strain_Model = 7;
  dm::Phase(Zintor::Document(), 1).Size_Model = -3;
  std::vector<std::string> seen;
  std::vector<std::string> tabs, captions;
  const auto look = [&] {
    std::string t = std::to_string(wk::Field_Choice(Micro_D, 1208)) + " ";
    for (const int f : {1310, 1012, 1385, 1011, 1414, 1255})
      t += wk::Field_Shown(Micro_D, f) ? "+" : "-";
    t += " ";
    for (int p = 1; p <= 7; ++p) t += wk::Dialog_Page_Shown(Micro_D, p) ? "+" : "-";
    seen.push_back(t + " " + std::to_string(wk::Dialog_Page(Micro_D)));
  };
  seam::Queue_Dialog_Answer({.dialog = Micro_D, .entries = {{1208, 2LL}}, .button = Dialogs::Help_Button,
                             .look = [&] {
                               tabs = wk::Field_Items(Micro_D, 1208);
                               captions = seam::Laid_Out_Captions(Micro_D);
                               look();
                             }});
  seam::Queue_Dialog_Answer(
      {.dialog = Micro_D, .entries = {{1208, 1LL}}, .button = Dialogs::Help_Button, .look = look});
  seam::Queue_Dialog_Answer({.dialog = Micro_D, .button = wk::Cancel_Button, .look = look});
  Dialogs::Dialog_Microstructure(1, 1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(tabs, (std::vector<std::string>{"Strain", "Size"}));
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "Model:"), 3);
  for (const char* gone : {"Strain Model:", "Size Model:"})
    EXPECT_EQ(std::count(captions.begin(), captions.end(), gone), 0) << gone;
  EXPECT_EQ(seen, (std::vector<std::string>{"1 +++++- +++---- 1", "2 -----+ ---++++ 5",
                                            "1 +++++- +++---- 1"}));
}

// Size rules: one complete row is too few ("Incorrect number of rules",
// the dialog stays), three give Size-Model -3.
TEST_F(Zintor_Dialogs, MicrostructureSizeRules) {
  Editor().help_dir = std::string(HELP_DIR) + "/";
  std::vector<seam::Cell_Entry> row1 = {{1387, 1, 1, 1LL}, {1387, 1, 2, 0LL}, {1387, 1, 3, 0LL},
                                        {1387, 1, 4, 2LL}, {1387, 1, 5, 0LL}, {1387, 1, 6, 0.05}};
  std::vector<seam::Cell_Entry> more;
  for (int r = 2; r <= 3; ++r)
    for (seam::Cell_Entry c : row1) {
      c.row = r;
      more.push_back(c);
    }
  seam::Queue_Dialog_Answer({.dialog = Micro_D, .entries = {{1255, 3LL}}, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = Micro_D, .cells = row1});
  seam::Queue_Dialog_Answer({.dialog = Micro_D, .cells = more});
  Dialogs::Dialog_Microstructure(1, 1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Incorrect number of rules");
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Size_Model, -3);
  EXPECT_FLOAT_EQ(dm::Phase(Zintor::Document(), 1).Size_Cond_Values(1, 3), 1.0f);
  EXPECT_FLOAT_EQ(dm::Phase(Zintor::Document(), 1).Size_Cond_Values(4, 3), 2.0f);
  EXPECT_FLOAT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Values[53], 0.05f);
}

// ---- integrated intensities --------------------------------------------------------

// Sc6 is stored in slot 12 and Ext1 to Ext7 in 13 to 19, the cell in its
// constants; the cell's codes in 6 to 11 stay.  An empty cell keeps the
// dialog open with its message.
TEST_F(Zintor_Dialogs, IntegratedIntensitiesSlots) {
  constexpr int D = Dialogs::Intensities_Dialog;
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Zintor::Document(), 1, 1);
  std::array<float, 6> cell_codes{};
  for (int k = 0; k < 6; ++k) cell_codes[k] = pp.Phase_Codes[6 + k];
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1267, 1, 1, std::string("")}}});
  std::vector<seam::Cell_Entry> cells = {{1267, 1, 1, 5.5}, {1359, 1, 11, 0.75}, {1359, 1, 12, true}};
  for (int k = 1; k <= 7; ++k) cells.push_back({1369, 1, 2 * k - 1, 0.01 * k});
  cells.push_back({1369, 1, 14, true});
  seam::Queue_Dialog_Answer({.dialog = D, .cells = cells});
  Dialogs::Dialog_Integrated_Intensities(1, 1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Some fields are undefined");
  EXPECT_FLOAT_EQ(pp.Cell_Constants[1], 5.5f);
  EXPECT_FLOAT_EQ(pp.Phase_Values[12], 0.75f);
  EXPECT_EQ(pp.Phase_Codes[12], 1.0f);
  for (int k = 1; k <= 7; ++k) EXPECT_FLOAT_EQ(pp.Phase_Values[12 + k], 0.01f * k) << k;
  EXPECT_EQ(pp.Phase_Codes[19], 1.0f);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pp.Phase_Codes[6 + k], cell_codes[k]) << k;
}

// Scale factors and extinction (and the profile dialog's scale and
// overall B) show five significant digits, in exponent form outside 0.1 to
// 10^5; the profile dialog's cell shows a, b, c with 6 decimals and the
// angles with 3, all six with 6 once Refine All has shown them again, an
// angle with 3 when its box shows it again.
TEST_F(Zintor_Dialogs, CodeValuesInTheirDisplayForms) {
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Zintor::Document(), 1, 1);
  pp.Phase_Values[1] = 1234.5678f;
  pp.Phase_Values[2] = 0.000123456f;
  pp.Phase_Values[12] = 0.0f;
  pp.Phase_Values[13] = 123456.7f;
  pp.Phase_Values[14] = -0.0999996f;
  pp.Phase_Values[15] = 9.999996f;
  struct Case {
    int dialog, grid, column;
    const char* text;
  };
  const std::vector<Case> cases = {
      {Dialogs::Intensities_Dialog, 1359, 1, "1234.6"},
      {Dialogs::Intensities_Dialog, 1359, 3, "0.12346E-03"},
      {Dialogs::Intensities_Dialog, 1359, 11, "0.0000"},
      {Dialogs::Intensities_Dialog, 1369, 1, "0.12346E+06"},
      {Dialogs::Intensities_Dialog, 1369, 3, "-0.10000"},
      {Dialogs::Intensities_Dialog, 1369, 5, "10.000"},
      {Dialogs::Profile_Dialog, 1266, 1, "1234.6"},
      {Dialogs::Profile_Dialog, 1266, 3, "0.12346E-03"},
      {Dialogs::Profile_Dialog, 1378, 1, "5.640000"},
      {Dialogs::Profile_Dialog, 1378, 7, "90.000"},
      {Dialogs::Profile_Dialog, 1378, 11, "90.000"},
  };
  std::map<int, std::vector<std::string>> shown;
  for (const int d : {Dialogs::Intensities_Dialog, Dialogs::Profile_Dialog})
    seam::Queue_Dialog_Answer({.dialog = d, .button = wk::Cancel_Button, .look = [&, d] {
                                 for (const Case& c : cases)
                                   if (c.dialog == d)
                                     shown[d].push_back(wk::Cell_Text(d, c.grid, 1, c.column));
                               }});
  Dialogs::Dialog_Integrated_Intensities(1, 1);
  Dialogs::Dialog_Profile_Parameters(1, 1);
  std::map<int, std::size_t> next;
  for (const Case& c : cases) {
    const std::size_t k = next[c.dialog]++;
    ASSERT_LT(k, shown[c.dialog].size());
    EXPECT_EQ(shown[c.dialog][k], c.text)
        << c.dialog << " grid " << c.grid << " column " << c.column;
  }
  // The shown texts read back as the values.
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Intensities_Dialog});
  Dialogs::Dialog_Integrated_Intensities(1, 1);
  EXPECT_FLOAT_EQ(pp.Phase_Values[2], 0.00012346f);
  EXPECT_FLOAT_EQ(pp.Phase_Values[13], 123460.0f);

  constexpr int P = Dialogs::Profile_Dialog;
  std::vector<std::string> after;
  seam::Queue_Dialog_Answer({.dialog = P, .button = 1342});
  seam::Queue_Dialog_Answer({.dialog = P, .button = wk::Cancel_Button, .look = [&] {
                               for (const int c : {1, 7, 11})
                                 after.push_back(wk::Cell_Text(P, 1378, 1, c));
                               after.push_back(wk::Cell_Text(P, 1266, 1, 1));
                             }});
  Dialogs::Dialog_Profile_Parameters(1, 1);
  EXPECT_EQ(after, (std::vector<std::string>{"5.640000", "90.000000", "90.000000", "1234.6"}));
  // After Refine All, alpha's box cleared (and a emptied, which keeps the
  // dialog open): alpha is shown with 3 decimals again, gamma keeps 6.
  after.clear();
  seam::Queue_Dialog_Answer({.dialog = P, .button = 1342});
  seam::Queue_Dialog_Answer(
      {.dialog = P, .cells = {{1378, 1, 1, std::string("")}, {1378, 1, 8, false}}});
  seam::Queue_Dialog_Answer({.dialog = P, .button = wk::Cancel_Button, .look = [&] {
                               for (const int c : {7, 11})
                                 after.push_back(wk::Cell_Text(P, 1378, 1, c));
                             }});
  Dialogs::Dialog_Profile_Parameters(1, 1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(after, (std::vector<std::string>{"90.000", "90.000000"}));
}

// A group with a cell that cannot be read keeps the dialog open, its
// readable cells and the groups before it stored, the groups after it not
// read; a length typed beyond 0 to 1000 or an angle beyond 0 to 180 is
// taken as the nearer bound.
TEST_F(Zintor_Dialogs, IntegratedIntensitiesPartlyReadAndInRange) {
  constexpr int D = Dialogs::Intensities_Dialog;
  struct Case {
    const char* what;
    std::vector<seam::Cell_Entry> cells;
    bool refused;
    std::array<float, 3> cell;  // a, b, alpha
    float sc1, sc3, ext1;
  };
  const std::vector<Case> cases = {
      {"b empty",
       {{1267, 1, 1, 6.5}, {1267, 1, 2, std::string("")}, {1359, 1, 1, 2.5}},
       true,
       {6.5f, 5.64f, 90.0f},
       0.0f,
       0.0f,
       0.0f},
      {"Sc2 empty",
       {{1267, 1, 1, 6.5},
        {1359, 1, 1, 2.5},
        {1359, 1, 3, std::string("")},
        {1359, 1, 5, 8.5},
        {1369, 1, 1, 0.3}},
       true,
       {6.5f, 5.64f, 90.0f},
       2.5f,
       8.5f,
       0.0f},
      {"beyond the ranges",
       {{1267, 1, 1, 2000.0}, {1267, 1, 2, -5.0}, {1267, 1, 4, 200.0}},
       false,
       {1000.0f, 0.0f, 180.0f},
       0.0f,
       0.0f,
       0.0f},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Reopen());
    dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Zintor::Document(), 1, 1);
    pp.Phase_Values[1] = pp.Phase_Values[3] = pp.Phase_Values[13] = 0.0f;
    seam::Clear_Records();
    seam::Queue_Dialog_Answer({.dialog = D, .cells = c.cells});
    if (c.refused) seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
    Dialogs::Dialog_Integrated_Intensities(1, 1);
    EXPECT_EQ(seam::Unanswered_Count(), 0) << c.what << Shown();
    EXPECT_EQ(seam::Shown_Boxes().size(), c.refused ? 1u : 0u) << c.what << Shown();
    EXPECT_FLOAT_EQ(pp.Cell_Constants[1], c.cell[0]) << c.what;
    EXPECT_FLOAT_EQ(pp.Cell_Constants[2], c.cell[1]) << c.what;
    EXPECT_FLOAT_EQ(pp.Cell_Constants[4], c.cell[2]) << c.what;
    EXPECT_FLOAT_EQ(pp.Phase_Values[1], c.sc1) << c.what;
    EXPECT_FLOAT_EQ(pp.Phase_Values[3], c.sc3) << c.what;
    EXPECT_FLOAT_EQ(pp.Phase_Values[13], c.ext1) << c.what;
  }
}

// ---- hkl shifts ------------------------------------------------------------------

// The Laue classes' terms and their slots: "1 1 2/m" holds D2 in 64 to 67
// and D4 in 70 to 78; every class is named as the writer's comment lines
// name it.
TEST_F(Zintor_Dialogs, ShiftTermsAndTheirSlots) {
  const auto monoclinic = Dialogs::Shift_Coefficients(-102);
  ASSERT_EQ(monoclinic.size(), 13u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(monoclinic[k].slot, 64 + k);
  for (int k = 4; k < 13; ++k) EXPECT_EQ(monoclinic[k].slot, 66 + k);
  EXPECT_EQ(monoclinic[3].name, "D2_110");
  EXPECT_EQ(monoclinic[12].name, "D4_130");
  EXPECT_EQ(Dialogs::Shift_Coefficients(101).size(), 21u);
  EXPECT_EQ(Dialogs::Shift_Coefficients(113).size(), 3u);
  EXPECT_TRUE(Dialogs::Shift_Coefficients(5).empty());
  dm::Phase(Zintor::Document(), 1).Sol = 1;
  dm::Phase(Zintor::Document(), 1).More = 1;
  for (const int mods : {101, 102, -102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114}) {
    dm::Phase(Zintor::Document(), 1).ModS = mods;
    std::vector<std::string> names;
    for (const auto& t : Dialogs::Shift_Coefficients(mods)) names.push_back(t.name);
    std::vector<std::string> written = Written_Names(Model_Text(), {"D2_", "D4_"});
    // The written lines carry the class in parentheses after the names.
    std::erase_if(written, [](const std::string& w) { return !w.starts_with("D"); });
    EXPECT_EQ(names, written) << mods;
  }
}

// A phase with shifts by class "1 1 2/m": a D4 term typed and refined is
// stored in its slot; saved and read back with nothing else changed.
TEST_F(Zintor_Dialogs, ShiftsOfALaueClass) {
  dm::Phase(Zintor::Document(), 1).Sol = 1;
  dm::Phase(Zintor::Document(), 1).More = 1;
  dm::Phase(Zintor::Document(), 1).ModS = -102;
  ASSERT_NO_FATAL_FAILURE(Settle());
  ASSERT_EQ(dm::Phase(Zintor::Document(), 1).ModS, -102);
  Editor().help_dir = std::string(HELP_DIR) + "/";
  // Column 11 is the sixth term, the second of D4: slot 71.
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Shifts_Dialog,
                             .cells = {{1412, 1, 11, 0.125}, {1412, 1, 12, true}}});
  Expect_Only([] { Dialogs::Dialog_Shift_Parameters(1, 1); },
              [](dm::Engine_Records& b) {
                b.Phase_Patterns[1][1].Phase_Values[71] = 0.125f;
                b.Phase_Patterns[1][1].Phase_Codes[71] =
                    dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[71];
                b.Phase_Patterns[1][1].Phase_Numbers =
                    dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Numbers;
                b.Global.NREF_Count = dm::Global(Zintor::Document()).NREF_Count;
              });
  EXPECT_NE(dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[71], 0.0f);
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
}

// As the dialog opens: which pages can be chosen and the page shown; on
// the general page the grid's columns for the class and whether its last
// pair takes typing (m3 and m3m hold three terms in four pairs).  Without
// shifts in use, or with a ModS of no formulation, no page can be chosen.
TEST_F(Zintor_Dialogs, TheShiftPagesAndTheColumnsOfEachLaueClass) {
  constexpr int D = Dialogs::Shifts_Dialog;
  struct Case {
    int sol, mods;
    std::string shown;
  } cases[] = {{1, 101, "+++3 42++"}, {1, 102, "+++3 26++"}, {1, -102, "+++3 26++"},
               {1, 103, "+++3 18++"}, {1, 104, "+++3 12++"}, {1, 107, "+++3 12++"},
               {1, 108, "+++3 10++"}, {1, 112, "+++3 10++"}, {1, 113, "+++3 8--"},
               {1, 114, "+++3 8--"},  {1, -1, "+++1"},       {1, -3, "+++2"},
               {1, 5, "---1"},        {1, 0, "---1"},        {0, 101, "---1"}};
  const auto shown = [] {
    std::string t;
    for (int p = 1; p <= 3; ++p) t += wk::Dialog_Page_Enabled(D, p) ? "+" : "-";
    t += std::to_string(wk::Dialog_Page(D));
    if (wk::Dialog_Page(D) == 3) {
      const int n = wk::Grid_Columns(D, 1412);
      t += " " + std::to_string(n);
      for (const int c : {n - 1, n}) t += wk::Cell_Enabled(D, 1412, 1, c) ? "+" : "-";
    }
    return t;
  };
  for (const Case& c : cases) {
    seam::Clear_Records();
    dm::Phase(Zintor::Document(), 1).Sol = c.sol;
    dm::Phase(Zintor::Document(), 1).ModS = c.mods;
    std::string seen;
    seam::Queue_Dialog_Answer(
        {.dialog = D, .button = wk::Cancel_Button, .look = [&] { seen = shown(); }});
    Dialogs::Dialog_Shift_Parameters(1, 1);
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_EQ(seen, c.shown) << c.sol << " " << c.mods;
  }
  // The box ticked makes the pages usable; another class gives its columns.
  seam::Clear_Records();
  dm::Phase(Zintor::Document(), 1).Sol = 0;
  std::vector<std::string> seen;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1386, true}}, .button = 1342});
  seam::Queue_Dialog_Answer(
      {.dialog = D, .button = wk::Cancel_Button, .look = [&] { seen.push_back(shown()); }});
  Dialogs::Dialog_Shift_Parameters(1, 1);
  dm::Phase(Zintor::Document(), 1).Sol = 1;
  dm::Phase(Zintor::Document(), 1).ModS = 101;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1284, 14LL}}, .button = 1342});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1284, 4LL}}, .button = 1342, .look = [&] {
                               seen.push_back(shown());
                             }});
  seam::Queue_Dialog_Answer(
      {.dialog = D, .button = wk::Cancel_Button, .look = [&] { seen.push_back(shown()); }});
  Dialogs::Dialog_Shift_Parameters(1, 1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(seen, (std::vector<std::string>{"+++1", "+++3 8--", "+++3 18++"}));
}

// Rules: one complete row is too few ("Insufficient number of relations"),
// two give ModS -2; the check box cleared stores Sol 0 alone.
TEST_F(Zintor_Dialogs, ShiftRules) {
  dm::Phase(Zintor::Document(), 1).Sol = 1;
  dm::Phase(Zintor::Document(), 1).More = 1;
  dm::Phase(Zintor::Document(), 1).ModS = -3;  // opens on the rules
  std::vector<seam::Cell_Entry> row1 = {{1277, 1, 1, 1LL}, {1277, 1, 2, 0LL}, {1277, 1, 3, 0LL},
                                        {1277, 1, 4, 2LL}, {1277, 1, 5, 0LL}, {1277, 1, 6, 0.01}};
  std::vector<seam::Cell_Entry> first = row1;
  for (int c = 1; c <= 6; ++c) first.push_back({1277, 2, c, std::string("")});
  std::vector<seam::Cell_Entry> second = row1;
  for (seam::Cell_Entry& c : second) c.row = 2;
  // The third rule the file had is cleared: the rows end at it.
  for (int c = 1; c <= 6; ++c) second.push_back({1277, 3, c, std::string("")});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Shifts_Dialog, .cells = first});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Shifts_Dialog, .cells = second});
  Dialogs::Dialog_Shift_Parameters(1, 1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Insufficient number of relations");
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).ModS, -2);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Shift_Cond(4, 2), 2);

  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Shifts_Dialog, .entries = {{1386, false}}});
  Dialogs::Dialog_Shift_Parameters(1, 1);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Sol, 0);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).ModS, -2);
}

}  // namespace

// ---- phase kinds: vectors, further parameters, atoms dialogs -------------------------

class Zintor_Phase_Kinds : public Zintor_Dialogs {
 protected:
  // The rigid-body phase of "modes_rigid" made the free atom O0 and the
  // block Mo of three atoms, which a save writes back as they are.
  void Open_Mo_Block() {
    ASSERT_NO_FATAL_FAILURE(Open_Fixture("modes_rigid"));
    const int o = dm::Phase_Atom_Offset(Zintor::Document(), 2);
    ASSERT_TRUE(Dialogs::Set_Phase_Atom_Count(2, 4));
    const dm::Atom_Param_Record c1 = dm::Atom(Zintor::Document(), o + 1),
                                c2 = dm::Atom(Zintor::Document(), o + 2),
                                ox = dm::Atom(Zintor::Document(), o + 3);
    dm::Atom(Zintor::Document(), o + 1) = ox, dm::Atom(Zintor::Document(), o + 2) = c1,
                                     dm::Atom(Zintor::Document(), o + 3) = c2;
    const char* names[] = {"O0", "Mo1", "Mo2", "Mo3"};
    for (int k = 0; k < 4; ++k) dm::Atom(Zintor::Document(), o + 1 + k).Atom_Label = names[k];
    ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  }
  // The model as its saved file reads.
  void Settle_Fixture() {
    ASSERT_TRUE(Save_Pcr()) << Shown();
    ASSERT_NO_FATAL_FAILURE(Reopen(Code()));
  }
};

// "-k added": the dialog shows half the list with the box ticked; OK
// unchanged keeps 4 and "Y", clearing the box stores 2 and "N"; a phase
// without vectors gets one.
TEST_F(Zintor_Phase_Kinds, PropagationVectorsWithTheirOpposites) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("magnetic_layouts"));
  // Two vectors and their opposites.
  dm::Phase(Zintor::Document(), 1).Nvk_Pair_Flag = "Y";
  dm::Phase(Zintor::Document(), 1).Nvk = 4;
  dm::Global(Zintor::Document()).Aut =
      true;  // a component newly refined is numbered by the writing
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  ASSERT_EQ(dm::Phase(Zintor::Document(), 1).Nvk, 4);  // the vectors and their opposites
  EXPECT_FLOAT_EQ(dm::Phase(Zintor::Document(), 1).Kvec_Values(3, 1),
                  -dm::Phase(Zintor::Document(), 1).Kvec_Values(1, 1));
  constexpr int D = Dialogs::Propagation_Vectors_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D});
  Expect_Only([] { Dialogs::Dialog_Propagation_Vectors(1); }, [](dm::Engine_Records&) {});
  const float k1 = dm::Phase(Zintor::Document(), 1).Kvec_Values(1, 1),
              k2 = dm::Phase(Zintor::Document(), 1).Kvec_Values(2, 2);
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1348, false}}});
  Expect_Only([] { Dialogs::Dialog_Propagation_Vectors(1); },
              [](dm::Engine_Records& r) {
                r.Phases[1].Nvk = 2;
                r.Phases[1].Nvk_Pair_Flag = "N";
                r.Phases[1].Kvec_Values = dm::Phase(Zintor::Document(), 1).Kvec_Values;
              });
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Kvec_Values(1, 1), k1);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Kvec_Values(2, 2), k2);
  // A phase without vectors: the spinner gives the grid its row.
  ASSERT_EQ(dm::Phase(Zintor::Document(), 3).Nvk, 0);
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1347, 1LL}},
                             .cells = {{1349, 1, 1, 0.5}, {1349, 1, 3, 0.0}, {1349, 1, 5, 0.25},
                                       {1349, 1, 6, true}}});
  Expect_Only([] { Dialogs::Dialog_Propagation_Vectors(3); },
              [](dm::Engine_Records& r) {
                r.Phases[3].Nvk = 1;
                r.Phases[3].Kvec_Values(1, 1) = 0.5f;
                r.Phases[3].Kvec_Values(1, 3) = 0.25f;
                EXPECT_NE(dm::Phase(Zintor::Document(), 3).Kvec_Codes(1, 3), 0.0f);
                r.Phases[3].Kvec_Codes = dm::Phase(Zintor::Document(), 3).Kvec_Codes;
                r.Phases[3].Kvec_Numbers = dm::Phase(Zintor::Document(), 3).Kvec_Numbers;
                r.Phases[3].K_Used = dm::Phase(Zintor::Document(), 3).K_Used;
                r.Global.NREF_Count = dm::Global(Zintor::Document()).NREF_Count;
              });
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
}

// The micro-absorption bit of MORE: 2 -> 3 when the box is ticked with its
// values, 3 -> 2 when cleared; the coefficients saved and read back; the
// buttons act on an enabled grid only.
TEST_F(Zintor_Phase_Kinds, MicroAbsorption) {
  constexpr int D = Dialogs::Micro_Absorption_Dialog;
  const std::vector<seam::Cell_Entry> values = {{1103, 1, 1, 0.5}, {1103, 1, 3, 0.25}, {1103, 1, 5, 0.125},
                                                {1103, 1, 2, true}};
  struct Case {
    int more, after;
    bool ticked;
  } cases[] = {{2, 3, true}, {3, 2, false}, {0, 1, true}, {1, 0, false}};
  for (const Case& c : cases) {
    dm::Pattern(Zintor::Document(), 1).MORE = c.more;
    seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1344, c.ticked}}, .cells = c.ticked ? values : std::vector<seam::Cell_Entry>{}});
    Dialogs::Dialog_Micro_Absorption(1);
    EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).MORE, c.after) << c.more;
  }
  dm::Pattern(Zintor::Document(), 1).MORE = 0;
  dm::Pattern(Zintor::Document(), 1).GLB_Code[10] = 0.0f;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1344, true}}, .cells = values});
  Expect_Only([] { Dialogs::Dialog_Micro_Absorption(1); },
              [](dm::Engine_Records& r) {
                dm::Pattern_Record& p = r.Patterns[1];
                p.MORE = 1;
                p.GLB_Value[10] = 0.5f, p.GLB_Value[11] = 0.25f, p.GLB_Value[12] = 0.125f;
                EXPECT_NE(dm::Pattern(Zintor::Document(), 1).GLB_Code[10], 0.0f);
                p.GLB_Code = dm::Pattern(Zintor::Document(), 1).GLB_Code;
                p.GLB_Number = dm::Pattern(Zintor::Document(), 1).GLB_Number;
                r.Global.NREF_Count = dm::Global(Zintor::Document()).NREF_Count;
              });
  // Refine All on the disabled grid changes nothing.
  dm::Pattern(Zintor::Document(), 1).MORE = 0;
  const auto codes = dm::Pattern(Zintor::Document(), 1).GLB_Code;
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1342});
  seam::Queue_Dialog_Answer({.dialog = D});
  Dialogs::Dialog_Micro_Absorption(1);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).GLB_Code, codes);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).MORE, 0);
  // A value left empty keeps the dialog open with the message.
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1344, true}}, .cells = {{1103, 1, 3, std::string("")}}});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Micro_Absorption(1);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Some fields are undefined");
}

// Further parameter r is profile parameter 97 + r: a third one added to
// the rigid-body phase's two, named, valued and refined.
TEST_F(Zintor_Phase_Kinds, FurtherParameters) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("modes_rigid"));
  dm::Global(Zintor::Document()).Aut = true;  // the new refined value numbered by the writing
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  ASSERT_EQ(dm::Phase(Zintor::Document(), 2).Furth, 2);
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Further_Parameters_Dialog,
                             .entries = {{1274, 3LL}},
                             .cells = {{1350, 3, 1, std::string("T33")}, {1350, 3, 2, 0.5}, {1350, 3, 3, true}}});
  Expect_Only([] { Dialogs::Dialog_Further_Parameters(2, 1); },
              [](dm::Engine_Records& r) {
                dm::Phase_Record& ph = r.Phases[2];
                ph.Furth = 3;
                ph.Phase_Param_Count = 100;
                ph.Amplitude_Name[3] = "T33";
                dm::Phase_Pattern_Record& pp = r.Phase_Patterns[1][2];
                pp.Phase_Values[100] = 0.5f;
                EXPECT_NE(dm::Phase_Pattern(Zintor::Document(), 2, 1).Phase_Codes[100], 0.0f);
                pp.Phase_Codes = dm::Phase_Pattern(Zintor::Document(), 2, 1).Phase_Codes;
                pp.Phase_Numbers = dm::Phase_Pattern(Zintor::Document(), 2, 1).Phase_Numbers;
                r.Global.NREF_Count = dm::Global(Zintor::Document()).NREF_Count;
              });
  EXPECT_FLOAT_EQ(dm::Phase_Pattern(Zintor::Document(), 2, 1).Phase_Values[98], 0.01f);
}

// The algorithm list's entries and NAlgor (1 -> 2, 2 -> 0, 3 -> 1); a switch
// count of 0 keeps the stored flags; the seed kept unless typed; the dialog
// reached from the General dialog stores on its own OK.
TEST_F(Zintor_Phase_Kinds, SimulatedAnnealingOptions) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("sa"));
  constexpr int D = Dialogs::SA_Options_Dialog;
  for (const auto [entry, nalgor] : {std::pair{1LL, 2}, {2LL, 0}, {3LL, 1}}) {
    seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1220, entry}}});
    Dialogs::Dialog_SA_Options();
    EXPECT_EQ(dm::Global(Zintor::Document()).NAlgor, nalgor) << entry;
  }
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1220, 2LL}, {1230, 0LL}, {1221, 6.5}, {1228, true}, {1229, 7LL}}});
  Expect_Only([] { Dialogs::Dialog_SA_Options(); },
              [](dm::Engine_Records& r) {
                r.Global.NAlgor = 0;
                r.Global.T_ini = 6.5f;
                r.Global.ISwap = 7;
              });
  const dm::Global_Control& g = dm::Global(Zintor::Document());
  EXPECT_EQ(g.Var_Real_Imag, 3);
  EXPECT_EQ(g.RealImag_Switch_List[1], 1);
  EXPECT_EQ(g.RealImag_Switch_List[2], 0);
  EXPECT_EQ(g.RealImag_Switch_List[3], 1);
  EXPECT_EQ(g.Seed_Random, 12345);
  EXPECT_TRUE(g.Accept_Negative);
  const std::string text = File_Text("sa.pcr");
  EXPECT_NE(text.find("! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random\n   6.500   0.900  -0.500"),
            std::string::npos) << text;
  EXPECT_NE(text.find("! ISwap     Var-Real/Imag\n       7       3\n"), std::string::npos);
  // From the General dialog's button, which its Cancel does not undo.
  seam::Queue_Dialog_Answer({.dialog = Dialogs::General_Dialog, .button = 1040});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1220, 3LL}, {1230, 2LL}}, .cells = {{1231, 2, 1, true}}});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::General_Dialog, .button = wk::Cancel_Button});
  Dialogs::Dialog_General();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(g.NAlgor, 1);
  EXPECT_EQ(g.Var_Real_Imag, 2);
  EXPECT_EQ(g.RealImag_Switch_List[2], 1);
}

// A simulated-annealing job edited and run: the run lists the options
// the dialog stored.
TEST_F(Zintor_Phase_Kinds, SimulatedAnnealingRun) {
  const char* kestrano = std::getenv("KESTRANOC");
  ASSERT_NE(kestrano, nullptr);
  const fs::path search = SEARCH_DIR;
  fs::copy_file(search / "live_plot.pcr", "search.pcr");
  fs::copy_file(search / "annealing.int", "search.int");
  ASSERT_NO_FATAL_FAILURE(Reopen("search"));
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  seam::Queue_Dialog_Answer({.dialog = Dialogs::SA_Options_Dialog,
                             .entries = {{1220, 1LL}, {1224, 3LL}, {1285, 0.9}, {1223, 1LL}, {1217, 1LL}}});
  Expect_Only([] { Dialogs::Dialog_SA_Options(); },
              [](dm::Engine_Records& r) {
                r.Global.NAlgor = 2;
                r.Global.NumTemps = 3;
                r.Global.Anneal = 0.9f;
                r.Global.InitConf = 1;
                r.Global.Nsolu = 1;
              });
  fs::remove("kestrano.dim");
  ASSERT_EQ(OS::Run_Program({kestrano, "search"}, true), 0);
  const std::string out = File_Text("search.out");
  for (const char* line : {"  => The annealing parameter        is    :   0.900",
                           "  => The maximum number of temperatures is:       3",
                           "     The best   1 solutions will be printed"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  EXPECT_EQ(out.find("The Corana Algorithm is selected"), std::string::npos);
}

TEST(Zintor_Scattering, KindsByTheirFilledCells) {
  const std::pair<int, std::optional<int>> cases[] = {{2, 0}, {3, 2}, {10, 1}, {12, 0}, {5, std::nullopt}, {0, std::nullopt}};
  for (const auto& [cells, kind] : cases) EXPECT_EQ(Dialogs::Scattering_Kind_Of_Cells(cells), kind) << cells;
}

// A neutron pattern's set of a scattering length alone: OK unchanged keeps
// it, its imaginary part too; a magnetic form factor of seven coefficients.
TEST_F(Zintor_Phase_Kinds, NeutronScatteringSets) {
  dm::Pattern(Zintor::Document(), 1).Scat_Entry[1].Values[2] = 0.25f;
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  constexpr int D = Dialogs::Scattering_Sets_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D});
  Expect_Only([] { Dialogs::Dialog_Scattering_Sets(1); }, [](dm::Engine_Records&) {});
  std::vector<seam::Cell_Entry> cells = {{1193, 2, 1, std::string("MFE3")}, {1193, 2, 2, 0.0}, {1193, 2, 3, 0.0}};
  for (int j = 1; j <= 7; ++j) cells.push_back({1193, 2, 3 + j, 0.125 * j});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1186, 2LL}}, .cells = cells});
  Expect_Only([] { Dialogs::Dialog_Scattering_Sets(1); },
              [](dm::Engine_Records& r) {
                r.Patterns[1].NSCAT = 2;
                dm::Scat_Entry_Record& e = r.Patterns[1].Scat_Entry[2];
                e = {};
                e.Name = "MFE3", e.Kind = 1;
                for (int j = 1; j <= 7; ++j) e.Coefficients[j] = 0.125f * j;
              });
}

// Analytic sets of an X-ray pattern saved, read back and listed by the
// run; a row of five cells is refused and its set kept.
TEST_F(Zintor_Phase_Kinds, AnalyticScatteringSetsInARun) {
  const char* kestrano = std::getenv("KESTRANOC");
  ASSERT_NE(kestrano, nullptr);
  ASSERT_NO_FATAL_FAILURE(Open_Example());
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  const double cl[] = {11.4604, 0.0104, 7.1962, 1.1662, 6.2556, 18.5194, 1.6455, 47.7784, -9.5574};
  std::vector<seam::Cell_Entry> cells = {{1193, 1, 1, std::string("Cl")}, {1193, 1, 2, 0.3}, {1193, 1, 3, 0.7},
                                         {1193, 2, 1, std::string("Na")}, {1193, 2, 2, 0.1}, {1193, 2, 3, 0.2}};
  for (int j = 0; j < 9; ++j) cells.push_back({1193, 1, 4 + j, cl[j]});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Scattering_Sets_Dialog,
                             .entries = {{1189, true}, {1186, 2LL}}, .cells = cells});
  Expect_Only([] { Dialogs::Dialog_Scattering_Sets(1); },
              [&](dm::Engine_Records& r) {
                dm::Pattern_Record& p = r.Patterns[1];
                p.NSCAT = 2;
                dm::Scat_Entry_Record& c = p.Scat_Entry[1];
                c.Name = "cl";  // the reader's own case for kind 0
                c.Values[1] = 0.3f, c.Values[2] = 0.7f;
                for (int j = 0; j < 9; ++j) c.Coefficients[j + 1] = static_cast<float>(cl[j]);
                dm::Scat_Entry_Record& n = p.Scat_Entry[2];
                n.Name = "Na", n.Kind = 2, n.Values[1] = 0.1f, n.Values[2] = 0.2f;
              });
  // Five cells: no layout; the set keeps what it had.
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Scattering_Sets_Dialog,
                             .cells = {{1193, 2, 4, 1.0}, {1193, 2, 5, 2.0}}});
  Dialogs::Dialog_Scattering_Sets(1);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Format is incompatible");
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).Scat_Entry[2].Kind, 2);
  dm::Global(Zintor::Document()).NCY = 1;
  ASSERT_TRUE(Save_Pcr()) << Shown();
  fs::remove("kestrano.dim");
  EXPECT_EQ(OS::Run_Program({kestrano, "nacl"}, true), 0);
  const std::string out = File_Text("nacl.out");
  EXPECT_NE(out.find(" -> For cl   Dfp=  0.300000 Dfpp=  0.700000"), std::string::npos);
  EXPECT_NE(out.find(" -> For NA   Dfp=  0.100000 Dfpp=  0.200000"), std::string::npos);
}

// A tabulated set: its points and the end mark the file gives it, NSCAT
// negative; a set of more points than a set holds is refused.
TEST_F(Zintor_Phase_Kinds, TabulatedScatteringSet) {
  ASSERT_NO_FATAL_FAILURE(Open_Example());
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  constexpr int D = Dialogs::Scattering_Sets_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1192, true}, {1297, 1LL}},
                             .cells = {{1194, 1, 1, std::string("Na")}, {1194, 1, 2, 0.1}, {1194, 1, 3, 0.2},
                                       {1194, 1, 4, 0.0}, {1194, 1, 5, 11.0}, {1194, 2, 4, 0.5},
                                       {1194, 2, 5, 8.0}, {1194, 3, 4, 1.0}, {1194, 3, 5, 5.0}}});
  Expect_Only([] { Dialogs::Dialog_Scattering_Sets(1); },
              [](dm::Engine_Records& r) {
                dm::Pattern_Record& p = r.Patterns[1];
                p.NSCAT = -1;
                dm::Scat_Entry_Record& e = p.Scat_Entry[1];
                e.Name = "na", e.Values[1] = 0.1f, e.Values[2] = 0.2f, e.Point_Count = 3;
                e.Table_X[2] = 0.5f, e.Table_X[3] = 1.0f;
                e.Table_Y[1] = 11.0f, e.Table_Y[2] = 8.0f, e.Table_Y[3] = 5.0f;
              });
  EXPECT_NE(File_Text("nacl.pcr").find("   1.000      5.00000\n  -100.0\n"), std::string::npos);
  // A tabulated magnetic form factor opened and stored unchanged.
  dm::Pattern(Zintor::Document(), 1).Scat_Entry[1].Kind = 1;
  dm::Pattern(Zintor::Document(), 1).Scat_Entry[1].Name = "MNA1";
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  seam::Queue_Dialog_Answer({.dialog = D});
  Expect_Only([] { Dialogs::Dialog_Scattering_Sets(1); }, [](dm::Engine_Records&) {});
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).Scat_Entry[1].Kind, 1);
  std::vector<seam::Cell_Entry> many;
  for (int m = 1; m <= 60; ++m) many.push_back({1194, m, 4, 0.01 * m}), many.push_back({1194, m, 5, 1.0});
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1297, 2LL}, {1297, 1LL}}, .cells = many});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Scattering_Sets(1);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("at most 60 points"), std::string::npos);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).Scat_Entry[1].Point_Count, 3);
}

// A count whose box is cleared is still read: the tabulated set stays.
// Ticking the other box instead starts that kind afresh: its sets replace
// the tabulated ones.  The total is shown in a field of its own.
TEST_F(Zintor_Phase_Kinds, AClearedBoxKeepsItsCount) {
  ASSERT_NO_FATAL_FAILURE(Open_Example());
  dm::Pattern_Record& p = dm::Pattern(Zintor::Document(), 1);
  p.NSCAT = -1;
  dm::Scat_Entry_Record& e = p.Scat_Entry[1];
  e.Name = "na", e.Values[1] = 0.1f, e.Values[2] = 0.2f, e.Point_Count = 2;
  e.Table_X[1] = 0.0f, e.Table_X[2] = 0.5f, e.Table_Y[1] = 11.0f, e.Table_Y[2] = 8.0f;
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  constexpr int D = Dialogs::Scattering_Sets_Dialog;
  std::string total;
  bool total_open = false;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1192, false}}, .look = [&] {
                               total = wk::Field_Text(D, 1188);
                               total_open = wk::Field_Enabled(D, 1188);
                             }});
  Expect_Only([] { Dialogs::Dialog_Scattering_Sets(1); }, [](dm::Engine_Records&) {});
  EXPECT_EQ(total, "1");
  EXPECT_TRUE(total_open);

  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1189, true}, {1186, 1LL}},
                             .cells = {{1193, 1, 1, std::string("Na")}, {1193, 1, 2, 0.3},
                                       {1193, 1, 3, 0.4}}});
  Dialogs::Dialog_Scattering_Sets(1);
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).NSCAT, 1);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).Scat_Entry[1].Kind, 2);
}

TEST(Zintor_Atoms_Tables, MomentHeadingsAndRigidLabels) {
  struct Heading_Case {
    int jbt, isy;
    bool basis;
    const char* first;
  } headings[] = {{10, -2, true, "Re[x]"}, {-10, -2, true, "C1"}, {-10, 0, true, "Re[m]"},
                  {15, 0, false, "Re[x]"}, {-15, -2, false, "Re[m]"}};
  for (const Heading_Case& c : headings) {
    const std::vector<std::string> h = Dialogs::Moment_Headings(c.jbt, c.isy, c.basis);
    ASSERT_EQ(h.size(), 6u);
    EXPECT_EQ(h[0], c.first) << c.jbt << " " << c.isy;
  }
  EXPECT_EQ(Dialogs::Moment_Headings(-15, 0, false)[5], "Im[Thet]");
  EXPECT_EQ(Dialogs::Moment_Headings(15, 0, false)[5], "Im[z]");
  const std::pair<const char*, std::optional<int>> labels[] = {
      {"O0", 0}, {"Mo1", 1}, {"Mo2", 2}, {"Fe", 0}, {"Fe1", 1}, {"O2", 2}, {"Mo10", 10}, {"H1A", std::nullopt}};
  for (const auto& [label, n] : labels) EXPECT_EQ(Dialogs::Rigid_Label_Number(label), n) << label;
}

// Each phase kind's atoms dialog is the one the Refinement dialog opens
// for it; OK unchanged saves the file as it was.
TEST_F(Zintor_Phase_Kinds, EachKindOpensItsAtomsDialogAndKeepsItsFile) {
  struct Case {
    const char* fixture;
    int phase, dialog;
  } cases[] = {{"magnetic_layouts", 1, Dialogs::Magnetic_Atoms_Dialog},
               {"magnetic_layouts", 2, Dialogs::Magnetic_Atoms_Dialog},
               {"magnetic_layouts", 3, Dialogs::Form_Factor_Atoms_Dialog},
               {"magnetic_layouts", 4, Dialogs::Displacement_Atoms_Dialog},
               {"sa", 1, Dialogs::Magnetic_Atoms_Dialog},
               {"modes_rigid", 1, Dialogs::Mode_Atoms_Dialog},
               {"modes_rigid", 2, Dialogs::Rigid_Atoms_Dialog}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " phase " + std::to_string(c.phase));
    // Block atoms are written back under their block's name: a phase
    // labelled so reads back as it was.
    if (c.dialog == Dialogs::Rigid_Atoms_Dialog) ASSERT_NO_FATAL_FAILURE(Open_Mo_Block());
    else ASSERT_NO_FATAL_FAILURE(Open_Fixture(c.fixture));
    const std::string saved = Model_Text();
    seam::Clear_Records();
    seam::Queue_Dialog_Answer({.dialog = Dialogs::Refinement_Dialog,
                               .entries = {{1093, static_cast<long long>(c.phase)}},
                               .button = 1034});
    seam::Queue_Dialog_Answer({.dialog = c.dialog});
    seam::Queue_Dialog_Answer({.dialog = Dialogs::Refinement_Dialog, .button = wk::Cancel_Button});
    Dialogs::Dialog_Refinement();
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
    ASSERT_GE(seam::Shown_Dialogs().size(), 2u);
    EXPECT_EQ(seam::Shown_Dialogs()[1].dialog, c.dialog);
    EXPECT_EQ(Model_Text(), saved);
  }
}

// A magnetic phase: the magnetic phase of the moment (slot 12) edited; in
// a phase of basis functions C7 goes to slot 13 and MPhase to 12, and
// Fix All then OK fixes the slots shown.
TEST_F(Zintor_Phase_Kinds, MagneticAtoms) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("magnetic_layouts"));
  constexpr int D = Dialogs::Magnetic_Atoms_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1358, 1, 13, 0.25}, {1357, 1, 3, 1LL}}});
  Expect_Only([] { Dialogs::Dialog_Magnetic_Atoms(1); },
              [](dm::Engine_Records& r) { r.Atoms[1].Atom_Values[12] = 0.25f; });
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("sa"));
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1272, 1, 13, 0.5}, {1272, 1, 19, 0.125}, {1272, 1, 1, 2.0}}});
  Expect_Only([] { Dialogs::Dialog_Magnetic_Atoms(1); },
              [](dm::Engine_Records& r) {
                r.Atoms[1].Atom_Values[13] = 0.5f;
                r.Atoms[1].Atom_Values[12] = 0.125f;
                r.Atoms[1].Atom_Values[6] = 2.0f;
              });
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1343});
  seam::Queue_Dialog_Answer({.dialog = D});
  Dialogs::Dialog_Magnetic_Atoms(1);
  for (int k = 1; k <= 15; ++k) EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[k], 0.0f) << k;
  // A count raised beyond the rows: the new row is empty and said.
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1356, 2LL}}});
  Dialogs::Dialog_Magnetic_Atoms(1);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Nat, 2);
  ASSERT_FALSE(seam::Shown_Boxes().empty());
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Some Cells are undefined");
}

// The internal-coordinate grid by the Z-matrix box: unticked, the type and
// the five values with their boxes; ticked, the coordinates are named as a
// Z-matrix's and the three atoms they refer to take the place of B and Occ.
// What is typed in the coordinates stays across the change, and B and Occ
// come back as they were when the box is cleared again.
TEST_F(Zintor_Phase_Kinds, TheInternalCoordinateColumnsFollowTheZMatrixBox) {
  ASSERT_NO_FATAL_FAILURE(Open_Mo_Block());
  constexpr int D = Dialogs::Rigid_Atoms_Dialog;
  Editor().help_dir = std::string(HELP_DIR) + "/";
  std::vector<std::vector<std::string>> seen;
  const auto look = [&] {
    std::vector<std::string> t;
    for (int c = 1; c <= wk::Grid_Columns(D, 1408); ++c) t.push_back(wk::Grid_Column_Label(D, 1408, c));
    t.push_back(wk::Cell_Text(D, 1408, 2, 2) + " " + wk::Cell_Text(D, 1408, 2, 8));
    seen.push_back(t);
  };
  const auto answer = [&](std::vector<seam::Field_Entry> entries, std::vector<seam::Cell_Entry> cells,
                          bool looked, int button = Dialogs::Help_Button) {
    seam::Queue_Dialog_Answer({.dialog = D, .entries = std::move(entries), .button = button,
                               .cells = std::move(cells), .look = looked ? std::function<void()>(look) : nullptr});
  };
  answer({}, {{1408, 2, 2, 1.75}, {1408, 2, 8, 0.7}}, false);
  answer({{1311, true}}, {}, false);
  answer({}, {{1408, 2, 8, 3LL}}, true);
  answer({{1311, false}}, {}, false);
  answer({{1311, true}}, {}, true);
  answer({}, {}, true, wk::Cancel_Button);
  Dialogs::Dialog_Rigid_Atoms(2);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  using Titles = std::vector<std::string>;
  const Titles z = {"Type", "Distance", "", "Angle", "", "Torsion", "", "N1", "N2", "N3"};
  const Titles plain = {"Type", "R", "", "Theta", "", "Phi", "", "B", "", "Occ", ""};
  const auto with = [](Titles t, const char* cells) {
    t.push_back(cells);
    return t;
  };
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], with(z, "1.75 0"));            // N1 of the record
  EXPECT_EQ(seen[1], with(plain, "1.75 0.70000"));  // B as typed
  EXPECT_EQ(seen[2], with(z, "1.75 3"));            // N1 as typed
}

// As opened, the internal-coordinate grid has all its defined columns and
// the Z-matrix box is clear, even for a block given as a Z-matrix; the free
// atoms are numbered in three places, and again without blanks once their
// count is changed.
TEST_F(Zintor_Phase_Kinds, TheRigidAtomsDialogAsOpened) {
  ASSERT_NO_FATAL_FAILURE(Open_Mo_Block());
  constexpr int D = Dialogs::Rigid_Atoms_Dialog;
  const int o = dm::Phase_Atom_Offset(Zintor::Document(), 2);
  struct Seen {
    std::vector<std::string> titles, free_rows;
    bool z_matrix = true;
  };
  const auto look = [](Seen& s) {
    return [&s] {
      for (int c = 1; c <= wk::Grid_Columns(D, 1408); ++c)
        s.titles.push_back(wk::Grid_Column_Label(D, 1408, c));
      for (int r = 1; r <= wk::Grid_Rows(D, 1361); ++r)
        s.free_rows.push_back(wk::Grid_Row_Label(D, 1361, r));
      s.z_matrix = wk::Field_Checked(D, 1311);
    };
  };
  const std::vector<std::string> defined = {"Type", "R", "", "Theta", "", "Phi",
                                            "",     "B", "", "Occ",   "", "N"};
  for (const float kind : {0.0f, 4.0f}) {
    SCOPED_TRACE(kind);
    dm::Atom(Zintor::Document(), o + 2).Atom_Values[6] = kind;
    Seen opened, counted;
    Editor().help_dir = std::string(HELP_DIR) + "/";
    seam::Queue_Dialog_Answer({.dialog = D, .button = Dialogs::Help_Button, .look = look(opened)});
    seam::Queue_Dialog_Answer(
        {.dialog = D, .entries = {{1411, 3LL}}, .button = Dialogs::Help_Button});
    seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = look(counted)});
    Dialogs::Dialog_Rigid_Atoms(2);
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_EQ(opened.titles, defined);
    EXPECT_FALSE(opened.z_matrix);
    EXPECT_EQ(opened.free_rows, std::vector<std::string>{"Atom #  1"});
    EXPECT_EQ(counted.titles, defined);  // a count changed keeps the columns
    EXPECT_EQ(counted.free_rows, (std::vector<std::string>{"Atom #1", "Atom #2", "Atom #3"}));
  }
}

// OK gives every atom of a block the block's position and Chi; their codes
// are its first atom's alone, so that a refined X0 reads back as refined
// by the block only.  The other atoms keep the atoms their Z-matrix
// coordinates refer to.
TEST_F(Zintor_Phase_Kinds, EveryAtomOfABlockHoldsItsPlace) {
  ASSERT_NO_FATAL_FAILURE(Open_Mo_Block());
  constexpr int D = Dialogs::Rigid_Atoms_Dialog;
  const int o = dm::Phase_Atom_Offset(Zintor::Document(), 2);
  for (int k = 3; k <= 4; ++k)
    for (int s = 6; s <= 8; ++s)
      dm::Atom(Zintor::Document(), o + k).Atom_Values[s] = static_cast<float>(k + s);
  dm::Atom(Zintor::Document(), o + 2).Atom_Codes[12] = 121.0f;
  seam::Queue_Dialog_Answer({.dialog = D,
                             .cells = {{1407, 1, 3, 0.55},
                                       {1407, 1, 4, true},
                                       {1407, 1, 5, 0.25},
                                       {1407, 1, 7, 0.125},
                                       {1407, 1, 13, 12.5},
                                       {1407, 1, 9, 30.0}}});
  Dialogs::Dialog_Rigid_Atoms(2);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  const dm::Atom_Param_Record& head = dm::Atom(Zintor::Document(), o + 2);
  EXPECT_EQ(head.Atom_Label, "Mo1");
  EXPECT_FLOAT_EQ(head.Atom_Values[7], 30.0f);
  EXPECT_NE(head.Atom_Codes[12], 0.0f);
  for (int k = 2; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const dm::Atom_Param_Record& a = dm::Atom(Zintor::Document(), o + k);
    const float place[] = {0.55f, 0.25f, 0.125f, 12.5f};
    for (int s = 12; s <= 15; ++s) {
      EXPECT_FLOAT_EQ(a.Atom_Values[s], place[s - 12]) << s;
      if (k > 2) EXPECT_EQ(a.Atom_Codes[s], 0.0f) << s;
    }
    if (k > 2)
      for (int s = 6; s <= 8; ++s)
        EXPECT_FLOAT_EQ(a.Atom_Values[s], static_cast<float>(k + s)) << s;
  }
  // Opened again, X0 shows its codeword as the block's own.
  seam::Clear_Records();
  wk::Colour x0 = wk::Black;
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               x0 = wk::Cell_Text_Colour(D, 1407, 1, 3);
                             }});
  Dialogs::Dialog_Rigid_Atoms(2);
  EXPECT_EQ(x0, wk::Blue);
}

// A block given no atoms writes none, and needs no name.
TEST_F(Zintor_Phase_Kinds, ABlockOfNoAtomsNeedsNoName) {
  ASSERT_NO_FATAL_FAILURE(Open_Mo_Block());
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Rigid_Atoms_Dialog, .entries = {{1409, 2LL}}});
  Expect_Only([] { Dialogs::Dialog_Rigid_Atoms(2); }, [](dm::Engine_Records&) {});
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
}

// Rigid blocks: an internal coordinate edited; a free atom added stands
// before the blocks; names that would not read back are refused.
TEST_F(Zintor_Phase_Kinds, RigidBodyBlocks) {
  ASSERT_NO_FATAL_FAILURE(Open_Mo_Block());
  const int o = dm::Phase_Atom_Offset(Zintor::Document(), 2);
  constexpr int D = Dialogs::Rigid_Atoms_Dialog;
  // Row 2 of the internal coordinates is Mo2's; the block's X0 is Mo1's.
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1408, 2, 2, 1.75}, {1407, 1, 3, 0.15}}});
  Expect_Only([] { Dialogs::Dialog_Rigid_Atoms(2); },
              [&](dm::Engine_Records& r) {
                r.Atoms[o + 3].Atom_Values[9] = 1.75f;
                r.Atoms[o + 2].Atom_Values[12] = 0.15f;
              });
  // As a Z-matrix: the first atom's P6 is 4, the others' P6 to P8 the
  // atoms they refer to; opened again, it shows the same and keeps them.
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1311, true}},
                             .cells = {{1408, 2, 8, 1LL}, {1408, 2, 9, 0LL}, {1408, 2, 10, 0LL},
                                       {1408, 3, 8, 2LL}, {1408, 3, 9, 1LL}, {1408, 3, 10, 0LL}}});
  Expect_Only([] { Dialogs::Dialog_Rigid_Atoms(2); },
              [&](dm::Engine_Records& r) {
                r.Atoms[o + 2].Atom_Values[6] = 4.0f;
                r.Atoms[o + 3].Atom_Values[6] = 1.0f;
                r.Atoms[o + 4].Atom_Values[6] = 2.0f, r.Atoms[o + 4].Atom_Values[7] = 1.0f;
              });
  seam::Queue_Dialog_Answer({.dialog = D});
  Expect_Only([] { Dialogs::Dialog_Rigid_Atoms(2); }, [](dm::Engine_Records&) {});
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1407, 1, 1, std::string("Mol")}}});
  seam::Queue_Dialog_Answer(
      {.dialog = D, .cells = {{1407, 1, 1, std::string("Mo")}, {1361, 1, 1, std::string("O1")}}});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Rigid_Atoms(2);
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u) << Shown();
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("at most two characters"), std::string::npos);
  EXPECT_NE(seam::Shown_Boxes()[1].text.find("would read back as an atom of a rigid block"), std::string::npos);
  // A free atom added, and a block atom more: the box ticked shows the
  // atoms stored, B and Occ of the new atom are typed with the box cleared
  // and kept when it is ticked again.
  seam::Clear_Records();
  Editor().help_dir = std::string(HELP_DIR) + "/";
  seam::Queue_Dialog_Answer(
      {.dialog = D,
       .entries = {{1411, 2LL}, {1311, true}},
       .button = Dialogs::Help_Button,
       .cells = {{1361, 2, 1, std::string("Ow")}, {1361, 2, 2, std::string("O")}, {1361, 2, 3, 0.1},
                 {1361, 2, 5, 0.2}, {1361, 2, 7, 0.3}, {1361, 2, 9, 1.0}, {1361, 2, 11, 1.0},
                 {1407, 1, 2, 4LL}, {1408, 4, 1, std::string("MO")}, {1408, 4, 2, 2.0}, {1408, 4, 4, 90.0},
                 {1408, 4, 6, 0.0}, {1408, 4, 8, 3LL}, {1408, 4, 9, 2LL}, {1408, 4, 10, 1LL}}});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1311, false}},
                             .button = Dialogs::Help_Button,
                             .cells = {{1408, 4, 8, 0.5}, {1408, 4, 10, 1.0}}});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1311, true}}});
  Dialogs::Dialog_Rigid_Atoms(2);
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  ASSERT_EQ(dm::Phase(Zintor::Document(), 2).Nat, 6);
  const char* now[] = {"O0", "Ow", "Mo1", "Mo2", "Mo3", "Mo4"};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(dm::Atom(Zintor::Document(), o + 1 + k).Atom_Label, now[k]) << k;
  EXPECT_FLOAT_EQ(dm::Atom(Zintor::Document(), o + 6).Atom_Values[9], 2.0f);
  EXPECT_FLOAT_EQ(dm::Atom(Zintor::Document(), o + 6).Atom_Values[6], 3.0f);
  EXPECT_FLOAT_EQ(dm::Atom(Zintor::Document(), o + 6).Atom_Values[4], 0.5f);
  EXPECT_FLOAT_EQ(dm::Atom(Zintor::Document(), o + 2).Atom_Values[3], 0.3f);
  // The pattern calculated by KestranoC from the saved file: the free atoms
  // and the block of four atoms as one group.
  const char* kestrano = std::getenv("KESTRANOC");
  ASSERT_NE(kestrano, nullptr);
  dm::Pattern(Zintor::Document(), 1).JOBTYP = dm::Job_Type::Neutron_Calculation;
  ASSERT_TRUE(Save_Pcr()) << Shown();
  fs::remove("kestrano.dim");
  EXPECT_EQ(OS::Run_Program({kestrano, "modes_rigid"}, true), 0);
  const std::string out = File_Text("modes_rigid.out");
  EXPECT_EQ(out.find("Atoms in a group must have the same label"), std::string::npos);
  EXPECT_NE(out.find("Mo4"), std::string::npos);
}

// Symmetry modes: an amplitude refined and given a value; no vector at
// all is refused.
TEST_F(Zintor_Phase_Kinds, SymmetryModes) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("modes_rigid"));
  dm::Global(Zintor::Document()).Aut = true;
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  constexpr int D = Dialogs::Mode_Atoms_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1066, 2, 2, 0.25}, {1066, 2, 3, true}, {1065, 1, 7, 0.75}}});
  Expect_Only([] { Dialogs::Dialog_Mode_Atoms(1); },
              [](dm::Engine_Records& r) {
                dm::Phase_Pattern_Record& pp = r.Phase_Patterns[1][1];
                pp.Phase_Values[99] = 0.25f;
                EXPECT_NE(dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[99], 0.0f);
                pp.Phase_Codes = dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes;
                pp.Phase_Numbers = dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Numbers;
                r.Phases[1].Mode_Amplitudes =
                    dm::Phase(Zintor::Document(), 1).Mode_Amplitudes;  // from the codes
                r.Phases[1].Mode_Vectors[0].Coeff = 0.75f;
                r.Global.NREF_Count = dm::Global(Zintor::Document()).NREF_Count;
              });
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1062, 0LL}}});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Mode_Atoms(1);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).N_vector_modes, 3);
}

// The atoms dialog of a mode phase numbers its atoms and beta grids 1028
// and 1064, and has neither the harmonic grid of SASH atoms nor a help
// page.
TEST_F(Zintor_Phase_Kinds, TheModesDialogsOwnGrids) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("modes_rigid"));
  constexpr int D = Dialogs::Mode_Atoms_Dialog;
  std::vector<std::string> captions;
  std::vector<int> columns;
  std::string help = "?";
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               captions = seam::Laid_Out_Captions(D);
                               help = wk::Field_Text(D, Dialogs::Help_Button);
                               for (const int g : {1028, 1064, 1353, 1354, 1355})
                                 columns.push_back(wk::Grid_Columns(D, g));
                             }});
  Dialogs::Dialog_Mode_Atoms(1);
  EXPECT_EQ(columns[0], 14);
  EXPECT_GT(columns[1], 0);
  EXPECT_EQ(std::vector<int>(columns.begin() + 2, columns.end()), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(std::find(captions.begin(), captions.end(), "Special Form Factor"), captions.end());
  EXPECT_EQ(help, "");
}

// The atom count of a mode phase: none closes the atoms, betas, vectors
// and amplitudes; a count above 0 opens the atoms and closes the vectors.
// A beta row beside form-factor rows keeps the seventh pair open. Any edit
// of the amplitudes shows every amplitude refined by its box alone, shared
// number or not.
TEST_F(Zintor_Phase_Kinds, TheModesDialogByTheAtomCountTheKindsAndTheBoxes) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("modes_rigid"));
  constexpr int D = Dialogs::Mode_Atoms_Dialog;
  const auto open = [](const std::vector<int>& grids) {
    std::string text;
    for (const int g : grids) text += std::to_string(g) + (wk::Field_Enabled(D, g) ? "+ " : "- ");
    return text;
  };
  std::string none, three;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1356, 0LL}}, .button = 1269});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1356, 3LL}}, .button = 1269, .look = [&] {
                               none = open({1028, 1064, 1065, 1066});
                             }});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               three = open({1028, 1065});
                             }});
  Dialogs::Dialog_Mode_Atoms(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(none, "1028- 1064- 1065- 1066- ");
  EXPECT_EQ(three, "1028+ 1065- ");

  // Ti with form factors, O anisotropic: O's betas are row 2 of 28 columns.
  seam::Clear_Records();
  std::vector<bool> beta_row;
  seam::Queue_Dialog_Answer(
      {.dialog = D, .button = 1269, .cells = {{1028, 1, 13, 3LL}, {1028, 2, 13, 2LL}}});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               for (const int c : {11, 13, 14, 15, 28}) beta_row.push_back(wk::Cell_Enabled(D, 1064, 2, c));
                             }});
  Dialogs::Dialog_Mode_Atoms(1);
  EXPECT_EQ(beta_row, (std::vector<bool>{true, true, true, false, false}));

  // Q1 and Q2 share number 11.
  seam::Clear_Records();
  dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes[dm::Phase_Slot::Further(2)] = 11.0f;
  std::vector<wk::Colour> q1;
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1269, .cells = {{1066, 3, 2, 0.55}}, .look = [&] {
                               q1.push_back(wk::Cell_Text_Colour(D, 1066, 1, 2));
                             }});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = [&] {
                               q1.push_back(wk::Cell_Text_Colour(D, 1066, 1, 2));
                             }});
  Dialogs::Dialog_Mode_Atoms(1);
  EXPECT_EQ(q1, (std::vector<wk::Colour>{wk::Red, wk::Blue}));
}

// A count taken to 0 only closes the grids: taken back, the rows show
// what they held, and OK stores the atoms as they were (an anisotropic
// atom's B the 0 its cell shows).
TEST_F(Zintor_Phase_Kinds, AtomsCountedDownToNoneAndBackKeepTheirRows) {
  struct Case {
    const char* name;
    std::function<void()> open, run;
    int dialog, spinner, step;
    long long back;
    std::function<void(dm::Engine_Records&)> expected;
  };
  const auto fixture = [this](const char* code) {
    return [this, code] {
      ASSERT_NO_FATAL_FAILURE(Open_Fixture(code));
      ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
    };
  };
  const auto mo_block = [this] { ASSERT_NO_FATAL_FAILURE(Open_Mo_Block()); };
  const auto unchanged = [](dm::Engine_Records&) {};
  const std::vector<Case> cases = {
      {"structure atoms", fixture("atoms_nuclear"), [] { Dialogs::Dialog_Structure_Atoms(1); },
       Atoms_D, 1356, Dialogs::Help_Button, 6,
       [](dm::Engine_Records& r) { r.Atoms[1].Atom_Values[4] = 0.0f; }},
      // Refine B_aniso has no betas to show here.
      {"mode atoms", fixture("modes_rigid"), [] { Dialogs::Dialog_Mode_Atoms(1); },
       Dialogs::Mode_Atoms_Dialog, 1356, 1510, 2, unchanged},
      {"free atoms", mo_block, [] { Dialogs::Dialog_Rigid_Atoms(2); }, Dialogs::Rigid_Atoms_Dialog,
       1411, Dialogs::Help_Button, 1, unchanged},
      {"rigid blocks", mo_block, [] { Dialogs::Dialog_Rigid_Atoms(2); }, Dialogs::Rigid_Atoms_Dialog,
       1409, Dialogs::Help_Button, 1, unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.open());
    seam::Clear_Records();
    Editor().help_dir = std::string(HELP_DIR) + "/";
    seam::Queue_Dialog_Answer({.dialog = c.dialog, .entries = {{c.spinner, 0LL}}, .button = c.step});
    seam::Queue_Dialog_Answer({.dialog = c.dialog, .entries = {{c.spinner, c.back}}});
    Expect_Only(c.run, c.expected);
    EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  }
}

// Integer cells keep to the ranges of their columns as they are typed:
// the species of a bond-valence phase (20 in a structure phase, 16 in a
// phase of modes), the scene option of a mode amplitude and the numbers of
// a displacement vector.
TEST_F(Zintor_Phase_Kinds, IntegerCellsKeepToTheirRanges) {
  struct Case {
    const char* fixture;
    int dialog;
    std::function<void()> run;
    int grid, row, column;
    long long typed;
    std::function<int()> stored;
    int expected;
  };
  const auto bond_valence = [](int phase) {
    dm::Phase(Zintor::Document(), phase).Jdi = 3;
    dm::Phase(Zintor::Document(), phase).BVS_Flag = "BVS";
  };
  const std::vector<Case> cases = {
      {"atoms_nuclear", Atoms_D, [&] { bond_valence(1), Dialogs::Dialog_Structure_Atoms(1); },
       Atoms_Grid, 1, 14, 25, [] { return dm::Atom(Zintor::Document(), 1).Spc; }, 20},
      {"atoms_nuclear", Atoms_D, [&] { bond_valence(1), Dialogs::Dialog_Structure_Atoms(1); },
       Atoms_Grid, 2, 14, -4, [] { return dm::Atom(Zintor::Document(), 2).Spc; }, 0},
      {"modes_rigid", Dialogs::Mode_Atoms_Dialog,
       [&] { bond_valence(1), Dialogs::Dialog_Mode_Atoms(1); }, 1028, 1, 14, 25,
       [] { return dm::Atom(Zintor::Document(), 1).Spc; }, 16},
      {"modes_rigid", Dialogs::Mode_Atoms_Dialog, [] { Dialogs::Dialog_Mode_Atoms(1); }, 1066, 1, 4,
       7, [] { return dm::Phase(Zintor::Document(), 1).Amplitude_Flags[1]; }, 2},
      {"magnetic_layouts", Dialogs::Displacement_Atoms_Dialog,
       [] { Dialogs::Dialog_Displacement_Atoms(4); }, 1368, 2, 15, 250,
       [] { return dm::Atom(Zintor::Document(), 7).K_Line_Mag[2]; }, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + ", column " + std::to_string(c.column) + ", typed " +
                 std::to_string(c.typed));
    ASSERT_NO_FATAL_FAILURE(Open_Fixture(c.fixture));
    seam::Clear_Records();
    seam::Queue_Dialog_Answer({.dialog = c.dialog, .cells = {{c.grid, c.row, c.column, c.typed}}});
    c.run();
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
    EXPECT_EQ(c.stored(), c.expected);
  }
}

// Form factors and displacement vectors: vector k of an atom is slots
// 19 + 7 (k - 1) on; seven vectors are refused.
TEST_F(Zintor_Phase_Kinds, FormFactorAndDisplacementAtoms) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("magnetic_layouts"));
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Form_Factor_Atoms_Dialog, .cells = {{1363, 2, 5, 4.5}}});
  Expect_Only([] { Dialogs::Dialog_Form_Factor_Atoms(3); },
              [](dm::Engine_Records& r) { r.Atoms[4].Atom_Values[8] = 4.5f; });
  constexpr int D = Dialogs::Displacement_Atoms_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1368, 2, 3, 2.5}, {1368, 2, 16, 1LL}}});
  Expect_Only([] { Dialogs::Dialog_Displacement_Atoms(4); },
              [](dm::Engine_Records& r) {
                r.Atoms[7].Atom_Values[27] = 2.5f;
                r.Atoms[7].K_Line_Vek[2] = 1;
              });
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .cells = {{1365, 1, 16, 7LL}}});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Displacement_Atoms(4);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("at most 6 displacement vectors"), std::string::npos);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 7).Nki, 2);
}

// The grid of betas shows the six betas with their boxes (14 columns) when
// no atom shown has form factors, and all 28 columns when one has: as the
// dialog opens, and once the kinds typed change it.
TEST_F(Zintor_Phase_Kinds, TheBetaGridHasTheColumnsOfTheKindsShown) {
  struct Case {
    const char* fixture;
    int dialog;
    std::function<void()> open;
    int grid;
    std::vector<seam::Cell_Entry> kinds;
    int opened, changed;
  };
  const std::vector<Case> cases = {
      // Cl made anisotropic beside isotropic atoms.
      {"cw",
       Atoms_D,
       [] { Dialogs::Dialog_Structure_Atoms(1); },
       Aniso_Grid,
       {{Atoms_Grid, 2, 13, 2LL}},
       28,
       14},
      // Cl anisotropic as the dialog opens.
      {"cw",
       Atoms_D,
       [] {
         dm::Atom(Zintor::Document(), 2).N_t = dm::Atom_Kind::Anisotropic;
         Dialogs::Dialog_Structure_Atoms(1);
       },
       Aniso_Grid,
       {},
       14,
       14},
      {"atoms_nuclear",
       Atoms_D,
       [] { Dialogs::Dialog_Structure_Atoms(1); },
       Aniso_Grid,
       {},
       28,
       28},
      // The form-factor atoms Ni1 and O1 made isotropic: Fe2's betas alone.
      {"magnetic_layouts",
       Dialogs::Form_Factor_Atoms_Dialog,
       [] { Dialogs::Dialog_Form_Factor_Atoms(3); },
       1364,
       {{1362, 3, 15, 1LL}, {1362, 4, 15, 1LL}},
       28,
       14},
      {"magnetic_layouts",
       Dialogs::Displacement_Atoms_Dialog,
       [] { Dialogs::Dialog_Displacement_Atoms(4); },
       1367,
       {},
       14,
       14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " dialog " + std::to_string(c.dialog));
    if (std::string(c.fixture) == "cw")
      ASSERT_NO_FATAL_FAILURE(Reopen());
    else
      ASSERT_NO_FATAL_FAILURE(Open_Fixture(c.fixture));
    seam::Clear_Records();
    std::vector<int> columns;
    const auto look = [&] { columns.push_back(wk::Grid_Columns(c.dialog, c.grid)); };
    seam::Queue_Dialog_Answer({.dialog = c.dialog, .button = 1269, .cells = c.kinds, .look = look});
    seam::Queue_Dialog_Answer({.dialog = c.dialog, .button = wk::Cancel_Button, .look = look});
    c.open();
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_EQ(columns, (std::vector<int>{c.opened, c.changed}));
  }
}

// The integrated-intensities dialog on a phase of integrated intensities:
// Sc6 (slot 12) and Ext1 to Ext7 (slots 13 to 19) and the cell, saved and
// read back by the engine's reader.
TEST_F(Zintor_Phase_Kinds, IntegratedIntensitiesReadBack) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("laue"));
  ASSERT_EQ(std::abs(dm::Phase_Pattern(Zintor::Document(), 1, 1).Irf), 4);
  dm::Global(Zintor::Document()).Aut = true;  // the values newly refined numbered by the writing
  ASSERT_NO_FATAL_FAILURE(Settle_Fixture());
  std::vector<seam::Cell_Entry> cells = {{1359, 1, 11, 0.75}, {1359, 1, 12, true}};
  for (int k = 1; k <= 7; ++k) cells.push_back({1369, 1, 2 * k - 1, 0.125 * k});
  cells.push_back({1369, 1, 14, true});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Intensities_Dialog, .cells = cells});
  Expect_Only([] { Dialogs::Dialog_Integrated_Intensities(1, 1); },
              [](dm::Engine_Records& r) {
                dm::Phase_Pattern_Record& pp = r.Phase_Patterns[1][1];
                const dm::Phase_Pattern_Record& now = dm::Phase_Pattern(Zintor::Document(), 1, 1);
                pp.Phase_Values[12] = 0.75f;
                for (int k = 1; k <= 7; ++k) pp.Phase_Values[12 + k] = 0.125f * k;
                EXPECT_NE(now.Phase_Codes[12], 0.0f);
                EXPECT_NE(now.Phase_Codes[19], 0.0f);
                for (int k = 13; k <= 18; ++k) EXPECT_EQ(now.Phase_Codes[k], 0.0f) << k;
                pp.Phase_Codes = now.Phase_Codes;
                pp.Phase_Numbers = now.Phase_Numbers;
                r.Global.NREF_Count = dm::Global(Zintor::Document()).NREF_Count;
              });
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
}

// The buttons of the displacement-vector dialog act as in its sister
// dialogs: Refine Positions and Refine B_iso tick x, y, z and B, Refine
// B_aniso the betas.  An atom added to the first phase moves the later
// phases' atoms, which keep their records.
TEST_F(Zintor_Phase_Kinds, DisplacementButtonsAndAtomsOfLaterPhases) {
  ASSERT_NO_FATAL_FAILURE(Open_Fixture("magnetic_layouts"));
  constexpr int D = Dialogs::Displacement_Atoms_Dialog;
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1269});
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1509});
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1510});
  seam::Queue_Dialog_Answer({.dialog = D});
  Dialogs::Dialog_Displacement_Atoms(4);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(dm::Atom(Zintor::Document(), 7).Atom_Codes[k], 1.0f) << k;
  EXPECT_EQ(dm::Atom(Zintor::Document(), 7).Atom_Codes[5], 0.0f);
  for (int k = 13; k <= 18; ++k)
    EXPECT_EQ(dm::Atom(Zintor::Document(), 7).Atom_Codes[k], 1.0f) << k;
  const dm::Atom_Param_Record second = dm::Atom(Zintor::Document(), 2),
                              last = dm::Atom(Zintor::Document(), 7);
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Magnetic_Atoms_Dialog,
                             .entries = {{1356, 2LL}},
                             .cells = {{1357, 2, 1, std::string("Co2")}, {1357, 2, 2, std::string("MCO2")},
                                       {1357, 2, 3, 1LL}, {1357, 2, 4, 1LL}, {1357, 2, 5, 0.5}, {1357, 2, 7, 0.5},
                                       {1357, 2, 9, 0.5}, {1357, 2, 11, 0.3}, {1357, 2, 13, 1.0}}});
  Dialogs::Dialog_Magnetic_Atoms(1);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Nat, 2);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 2).Atom_Label, "Co2");
  EXPECT_EQ(dm::Atom(Zintor::Document(), 3), second);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 8), last);
  // All phases together hold at most 830 atoms: refused with a message,
  // the dialog stays open.
  ASSERT_TRUE(Dialogs::Set_Phase_Atom_Count(2, 400));
  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Magnetic_Atoms_Dialog, .entries = {{1356, 500LL}}});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Magnetic_Atoms_Dialog, .button = wk::Cancel_Button});
  Dialogs::Dialog_Magnetic_Atoms(1);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Nat, 2);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("830"), std::string::npos);
  // Each new dialog's Help button has its page (the mode phases' atoms dialog
  // has neither).
  for (const int d : {Dialogs::Micro_Absorption_Dialog, Dialogs::Propagation_Vectors_Dialog,
                      Dialogs::Further_Parameters_Dialog, Dialogs::SA_Options_Dialog,
                      Dialogs::Scattering_Sets_Dialog, Dialogs::Magnetic_Atoms_Dialog, Dialogs::Rigid_Atoms_Dialog,
                      Dialogs::Form_Factor_Atoms_Dialog, Dialogs::Displacement_Atoms_Dialog})
    EXPECT_TRUE(fs::exists(fs::path(HELP_DIR) / Dialogs::Help_Topic(d))) << d;
}
