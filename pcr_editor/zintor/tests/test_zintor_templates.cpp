// The resolution-file template: the lines written, the reading back, the
// kind of a first line, the engine's resolution-file reader on what the
// template writes, and the form driven through the window kit's seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_files.h"
#include "engine/setup_base/resolution_file.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"
#include "zintor/tests/zintor_test_support.h"
#include "zintor/zintor.h"
#include "zintor/zintor_templates.h"

namespace {

namespace fs = std::filesystem;
namespace seam = Window_Kit::Test_Seam;
namespace wk = Window_Kit;
namespace dm = Data_Model;
using namespace Zintor;
using Zintor_Test_Support::File_Text;

Irf_Template Worked_Example() {
  Irf_Template t;
  t.title = "LaB6 standard";
  t.ireso = 1;
  t.jobt = true;
  t.job = 1;
  t.prof = true;
  t.profile_code = Irf_Profile_Code(7);
  t.shapes = {0.5f, 0.0f, 0.0f};
  t.wave = true;
  t.wavelengths = {1.5406f, 1.5443f, 0.5f};
  t.rows_present = true;
  t.row_count = 1;
  t.rows[0] = {0.01f, -0.02f, 0.03f, 0.0f, 0.0f, 0.0f};
  return t;
}

const std::vector<std::string> Worked_Lines = {
    "LaB6 standard ireso    1",
    "!       JOBT",
    "JOBT XR",
    "!      Profile      Shape_1     Shape_2     Shape_3",
    "PROF      5         0.5000      0.0000      0.0000",
    "!         Lambda_1    Lambda_2    Ratio",
    "WAVE       1.5406      1.5443      0.5000",
    "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst",
    "     0.01000    -0.02000     0.03000     0.00000     0.00000     0.00000"};

TEST(Zintor_Irf, TheWorkedExampleByteForByteAndReadBack) {
  EXPECT_EQ(Irf_Template_Lines(Worked_Example()), Worked_Lines);
  const std::optional<Irf_Template> t = Irf_Template_From_Lines(Worked_Lines, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->title, "LaB6 standard ireso    1");
  EXPECT_TRUE(t->jobt);
  EXPECT_EQ(t->job, 1);
  EXPECT_TRUE(t->prof);
  EXPECT_EQ(t->profile_code, 5);
  EXPECT_EQ(Irf_Profile_Entry(t->profile_code), 7);
  EXPECT_EQ(t->shapes, (std::array<float, 3>{0.5f, 0.0f, 0.0f}));
  EXPECT_TRUE(t->wave);
  EXPECT_EQ(t->wavelengths, (std::array<float, 3>{1.5406f, 1.5443f, 0.5f}));
  EXPECT_TRUE(t->rows_present);
  EXPECT_EQ(t->row_count, 1);
  EXPECT_EQ(t->rows[0], (std::array<float, 6>{0.01f, -0.02f, 0.03f, 0, 0, 0}));
  for (const bool other : {t->geom, t->thrg, t->tofrg, t->cthm, t->rkk, t->asym, t->twoth,
                           t->d2tof, t->sigma, t->gamma, t->d2tot, t->alfbe, t->alfbt})
    EXPECT_FALSE(other);
  // Written again from what was read: the title keeps its own IRESO word.
  EXPECT_EQ(Irf_Template_Lines(*t), Worked_Lines);
}

TEST(Zintor_Irf, WhatTheWriterWritesForEachCase) {
  struct Case {
    const char* name;
    std::function<void(Irf_Template&)> edit;
    std::vector<std::string> lines;
    bool reads_back = true;  // a comment line alone, a leading blank, are not read back
  } cases[] = {
      {"IRESO 0: the title alone", [](Irf_Template& t) { t.ireso = 0; t.jobt = false; }, {"LaB6 standard ireso    0"}},
      {"capital IRESO is no word", [](Irf_Template& t) { t = {}; t.title = "A IRESO 3"; t.ireso = 2; },
       {"A IRESO 3 ireso    2"}},
      {"blank title", [](Irf_Template& t) { t = {}; t.ireso = 3; }, {" ireso    3"}, false},
      {"table ignores JOBT; count 0",
       [](Irf_Template& t) { t = {}; t.title = "T"; t.ireso = 4; t.jobt = true; t.job = 1; },
       {"T ireso    4", "!   Points", "!     2-Theta     Gaussian-HW   Lorentzian-HW", "   0"}},
      {"table points",
       [](Irf_Template& t) {
         t = {}; t.title = "T"; t.ireso = 4; t.point_count = 2;
         t.points[0] = {10.0f, 0.1f, 0.02f}; t.points[1] = {120.5f, 0.25f, 0.125f};
       },
       {"T ireso    4", "!   Points", "!     2-Theta     Gaussian-HW   Lorentzian-HW", "   2",
        "        10.0000       0.100000       0.020000", "       120.5000       0.250000       0.125000"}},
      {"JOBT and GEOM without an entry",
       [](Irf_Template& t) { t = {}; t.title = "x"; t.ireso = 1; t.jobt = true; t.geom = true; },
       {"x ireso    1", "!       JOBT", "!   Geometry Type"}, false},
      {"TRMB without, TRMF with a value; TCH; two rows; eta comment",
       [](Irf_Template& t) {
         t = {}; t.title = "x"; t.ireso = -1; t.geom = true; t.geometry = 5; t.geometry_value = 3;
         t.prof = true; t.profile_code = Irf_Profile_Code(10);
         t.rows_present = true; t.row_count = 2; t.rows[1][0] = 1.0f;
         t.rkk = true; t.rkk_value = 0.8f; t.cthm = true; t.cthm_value = 0.91f;
         t.thrg = true; t.range = {5, 0.02f, 120}; t.asym = true; t.asym_values = {0.02f, 0.01f};
       },
       {"x ireso   -1", "!      Profile      Shape_1     Shape_2     Shape_3",
        "PROF      7         0.0000      0.0000      0.0000", "!   Geometry Type", "GEOM TRMB",
        "!         Th_min       Step        Th_max", "THRG       5.0000      0.0200    120.0000",
        "!       Cos(TwoThetaMonochromator)^2", "CTHM       0.9100", "!     Polarization factor",
        "RKK       0.8000", "!         S_L         S_D", "ASYM       0.0200      0.0100",
        "!    U-inst      V-inst      W-inst      Eta-inst   X-inst",
        "     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000",
        "     1.00000     0.00000     0.00000     0.00000     0.00000     0.00000"}},
      {"GEOM TRMF", [](Irf_Template& t) { t = {}; t.title = "x"; t.ireso = 2; t.geom = true; t.geometry = 6; t.geometry_value = 0.5f; },
       {"x ireso    2", "!   Geometry Type", "GEOM TRMF       0.5000"}},
      {"time of flight 5",
       [](Irf_Template& t) {
         t = {}; t.title = "bank ireso 5"; t.ireso = 5; t.jobt = true; t.job = 5;
         t.twoth = true; t.bank_angle = 144.75f; t.tofrg = true; t.range = {1000, 5, 19000};
         t.d2tof = true; t.d2tof_values = {7476.9f, -1.54f}; t.sigma = true; t.sigma_values = {1, 2, 3};
         t.gamma = true; t.gamma_values = {0, 1.5f, 0}; t.d2tot = true; t.d2tot_values = {1, 2, 3, 4};
         t.alfbe = true; t.alfbe_values = {0, 0.03f, 0.6f, 0.01f}; t.alfbt = true; t.alfbt_values = {1, 2, 3, 4};
       },
       {"bank ireso 5", "!       JOBT", "JOBT TOF", "!     TwoThetaBank", "TWOTH      144.75000",
        "!         Tof_min       Step        Tof_max", "TOFRG    1000.0000      5.0000  19000.0000",
        "!      Dtt1_i         Dtt2_i", "D2TOF     7476.89990      -1.54000",
        "!      Sig2_i        Sig1_i        Sig0_i", "SIGMA        1.00000       2.00000       3.00000",
        "!      Gamma2_i      Gamma1_i      Gamma0_i", "GAMMA        0.00000       1.50000       0.00000",
        "!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i",
        "D2TOT        1.00000       2.00000       3.00000       4.00000",
        "!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i",
        "ALFBE        0.00000       0.03000       0.60000       0.01000",
        "!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i",
        "ALFBT        1.00000       2.00000       3.00000       4.00000"}},
      {"time of flight 6: one D2TOF value",
       [](Irf_Template& t) { t = {}; t.title = "b"; t.ireso = 6; t.d2tof = true; t.d2tof_values = {5000, 3}; },
       {"b ireso    6", "!      Dtt1_i", "D2TOF     5000.00000"}},
  };
  for (const Case& c : cases) {
    Irf_Template t = Worked_Example();
    c.edit(t);
    EXPECT_EQ(Irf_Template_Lines(t), c.lines) << c.name;
    // Every file written reads back to what was written.
    if (!c.reads_back) continue;
    const std::optional<Irf_Template> back = Irf_Template_From_Lines(c.lines, t.ireso);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(Irf_Template_Lines(*back), Irf_Template_Lines([&] {
                Irf_Template u = t;
                u.title = c.lines.front();
                return u;
              }()))
        << c.name;
  }
}

TEST(Zintor_Irf, HandMadeLinesAndTheFirstLineRule) {
  const std::vector<std::string> lines = {
      "   My file ireso 1",
      "wave 1.1 1.2 0.3",
      "GEOM   SYNC 0.8",
      "# a comment",
      "",
      "PROF x 1 2 3",  // not read: passed over
      "JOBT foo",
      "RKK0.5",
      "rkk 0.7",
      "1 2 3 4 5 6",
      "1 2 3 4 5 7",
      "1 2 3 4 5 8",
      "TWOTHETA 90",  // a five-letter keyword on its first five letters
  };
  const std::optional<Irf_Template> t = Irf_Template_From_Lines(lines, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->title, "My file ireso 1");
  EXPECT_TRUE(t->wave);
  EXPECT_FLOAT_EQ(t->wavelengths[1], 1.2f);
  EXPECT_TRUE(t->geom);
  EXPECT_EQ(t->geometry, 3);
  EXPECT_FLOAT_EQ(t->geometry_value, 0.0f);
  EXPECT_FALSE(t->prof);
  EXPECT_TRUE(t->jobt);
  EXPECT_EQ(t->job, 0);
  EXPECT_TRUE(t->rkk);
  EXPECT_FLOAT_EQ(t->rkk_value, 0.7f);
  EXPECT_EQ(t->row_count, 2);  // a third row is passed over
  EXPECT_FLOAT_EQ(t->rows[1][5], 7.0f);
  EXPECT_FALSE(t->twoth);  // "TWOTHETA 90": the value is read from position 6 ("TA 90")
  // A TRMF line puts its value back; PSD reads from its own position.
  const auto trmf = Irf_Template_From_Lines({"t", "GEOM TRMF       0.5000", "GEOM PSD 2.5"}, 1);
  EXPECT_EQ(trmf->geometry, 4);
  EXPECT_FLOAT_EQ(trmf->geometry_value, 2.5f);
  EXPECT_FALSE(Irf_Template_From_Lines({}, 1));
  // More than 60 points: the first 60 are kept.
  std::vector<std::string> table = {"t ireso 4", "61"};
  for (int k = 1; k <= 61; ++k) table.push_back(std::to_string(k) + " 0.1 0.2");
  const auto many = Irf_Template_From_Lines(table, 4);
  EXPECT_EQ(many->point_count, 60);
  EXPECT_FLOAT_EQ(many->points[59][0], 60.0f);
  EXPECT_EQ(many->passed_over, 1);
  EXPECT_EQ(t->passed_over, 1);  // the third row
  EXPECT_EQ(t->refused_line, 0);
  // A count of points beyond the integers refuses the file at its line.
  const auto huge = Irf_Template_From_Lines({"t ireso 4", "! Points", "9999999999003"}, 4);
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->refused_line, 3);

  struct Ireso_Case {
    const char* line;
    std::optional<int> ireso;
  } firsts[] = {{"x ireso    5", 5},  {"x IRESO 5", 0},   {"x ireso5 3", 3},
                {"x ireso 1 2", 0},   {"x ireso", 0},     {"iresoX  -1", -1},
                {"x ireso abc", 0},   {"", 0},            {"x ireso 5111111111", std::nullopt},
                {"x ireso -3e9", std::nullopt},           {"x ireso 2000000000", 2000000000}};
  for (const Ireso_Case& c : firsts) EXPECT_EQ(Irf_Ireso_Of_Line(c.line), c.ireso) << c.line;
  EXPECT_TRUE(Irf_Job_Fits(1, 4));
  EXPECT_FALSE(Irf_Job_Fits(1, 5));
  EXPECT_FALSE(Irf_Job_Fits(6, 2));
  EXPECT_TRUE(Irf_Job_Fits(6, 6));
}

class Zintor_Irf_Files : public Zintor_Test_Support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    dm::Read_Dim_File();
    dm::Allocate_Arrays();
    dm::Global(Zintor::Document()).NPATT = 1;
    Run_Services::Run_Files().open_error = 0;
  }
  void TearDown() override {
    Resolution_File::Close_Resolution_File();
    Editor_Test::TearDown();
  }
  // "<name>.irf" loaded into the form and saved from it as
  // "<name>_copy.irf" (`look` sees the form before the save).
  void Load_And_Save_Copy(const std::string& name, const std::function<void()>& look = {}) {
    constexpr int D = Irf_Template_Dialog_Id;
    seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1460, name}}, .button = 1459});
    seam::Queue_Dialog_Answer(
        {.dialog = D, .entries = {{1460, name + "_copy"}}, .button = 1458, .look = look});
    seam::Queue_Dialog_Answer({.dialog = D, .button = 1486});
    Irf_Template_Dialog();
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    EXPECT_TRUE(seam::Shown_Boxes().empty()) << seam::Shown_Boxes()[0].text;
  }
  // The engine's reader on a file that the template wrote.
  void Engine_Reads(const Irf_Template& t, int ixunit) {
    ASSERT_TRUE(File_Units::Write_Replacing("t.irf", Irf_Template_Lines(t)));
    dm::Pattern_Record& p = dm::Pattern(Zintor::Document(), 1);
    p.irf_name = "t.irf";
    p.IRESO = t.ireso;
    p.IXUNIT = ixunit;
    Run_Services::Run_Files().open_error = 0;
    Resolution_File::Close_Resolution_File();
    const auto box = Resolution_File::Read_Resolution_File_Checked(Zintor::Document(), 1);
    EXPECT_FALSE(box) << *box;
    EXPECT_EQ(Run_Services::Run_Files().open_error, 0) << Run_Services::Run_Files().open_message;
  }
};

TEST_F(Zintor_Irf_Files, TheEngineReadsEachKindThatTheTemplateWrites) {
  Irf_Template cw = Worked_Example();
  cw.thrg = true;
  cw.range = {10.0f, 0.05f, 140.0f};
  cw.rows[1] = {0.02f, -0.01f, 0.04f, 0.001f, 0.002f, 0.0f};
  cw.row_count = 2;
  ASSERT_NO_FATAL_FAILURE(Engine_Reads(cw, 0));
  const dm::Pattern_Record& p = dm::Pattern(Zintor::Document(), 1);
  EXPECT_FLOAT_EQ(p.Lambda1, 1.5406f);
  EXPECT_FLOAT_EQ(p.Lambda2, 1.5443f);
  EXPECT_FLOAT_EQ(p.Resolution.U_inst[1], 0.01f);
  EXPECT_FLOAT_EQ(p.Resolution.V_inst[1], -0.02f);
  EXPECT_FLOAT_EQ(p.Resolution.W_inst[1], 0.03f);
  EXPECT_FLOAT_EQ(p.Resolution.U_inst[2], 0.02f);
  EXPECT_FLOAT_EQ(p.Resolution.Y_inst[2], 0.002f);
  EXPECT_EQ(p.NPROF, 5);

  Irf_Template table;
  table.title = "table";
  table.ireso = 4;
  table.point_count = 3;
  table.points[0] = {10.0f, 0.1f, 0.02f};
  table.points[1] = {60.0f, 0.15f, 0.03f};
  table.points[2] = {120.0f, 0.3f, 0.05f};
  ASSERT_NO_FATAL_FAILURE(Engine_Reads(table, 0));
  EXPECT_EQ(p.Resolution.Lut_Count, 3);
  EXPECT_FLOAT_EQ(p.Resolution.Lut_X[2], 60.0f);
  EXPECT_FLOAT_EQ(p.Resolution.Lut_Gauss[3], 0.3f);
  EXPECT_FLOAT_EQ(p.Resolution.Lut_Lorentz[1], 0.02f);

  Irf_Template tof;
  tof.title = "bank";
  tof.ireso = 5;
  tof.twoth = true;
  tof.bank_angle = 144.75f;
  tof.tofrg = true;
  tof.range = {1000.0f, 5.0f, 19000.0f};
  tof.d2tof = true;
  tof.d2tof_values = {7476.9f, -1.54f};
  tof.sigma = true;
  tof.sigma_values = {10.0f, 20.0f, 3.0f};
  tof.gamma = true;
  tof.gamma_values = {0.0f, 1.5f, 0.0f};
  tof.alfbe = true;
  tof.alfbe_values = {0.0f, 0.03f, 0.6f, 0.01f};
  ASSERT_NO_FATAL_FAILURE(Engine_Reads(tof, 1));
  EXPECT_FLOAT_EQ(p.Resolution.TwoThetaBank, 144.75f);
  EXPECT_FLOAT_EQ(p.Resolution.Dtt1_i, 7476.9f);
  EXPECT_FLOAT_EQ(p.Resolution.Dtt2_i, -1.54f);
  EXPECT_FLOAT_EQ(p.Resolution.Sig2_i, 10.0f);
  EXPECT_FLOAT_EQ(p.Resolution.Sig0_i, 3.0f);
  EXPECT_FLOAT_EQ(p.Resolution.Gamma1_i, 1.5f);
  EXPECT_FLOAT_EQ(p.Resolution.Alpha1_i, 0.6f);
  EXPECT_FLOAT_EQ(p.Resolution.Tof_max, 19000.0f);
}

// The form: a constant-wavelength file typed in and saved, loaded into a
// fresh form and saved under a second name gives the same bytes; a wrong
// job, a blank name and IRESO 0 give their messages.
TEST_F(Zintor_Irf_Files, TheFormSavesLoadsAndRefuses) {
  constexpr int D = Irf_Template_Dialog_Id;
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1460, std::string("lab6")},
                                         {1463, std::string("LaB6 standard")},
                                         {1488, 1LL},
                                         {1501, true},
                                         {1465, 1LL},
                                         {1467, true},
                                         {1470, 7LL},
                                         {1466, true},
                                         {1484, true}},
                             .button = 1458,
                             .cells = {{1461, 1, 1, 0.5},
                                       {1461, 1, 2, 0.0},
                                       {1461, 1, 3, 0.0},
                                       {1469, 1, 1, 1.5406},
                                       {1469, 1, 2, 1.5443},
                                       {1469, 1, 3, 0.5},
                                       {1485, 1, 1, 0.01},
                                       {1485, 1, 2, -0.02},
                                       {1485, 1, 3, 0.03}}});
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1486});
  Irf_Template_Dialog();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  ASSERT_TRUE(seam::Shown_Boxes().empty()) << seam::Shown_Boxes()[0].text;
  EXPECT_EQ(Engine_Test::Read_Lines("lab6.irf"), Worked_Lines);

  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1460, std::string("lab6")}}, .button = 1459});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1460, std::string("copy")}}, .button = 1458});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1501, true}, {1465, 5LL}}, .button = 1458});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1460, std::string("  ")}}, .button = 1458});
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1488, 0LL}}, .button = 1486});
  Irf_Template_Dialog();
  EXPECT_EQ(Engine_Test::Read_Lines("copy.irf"), Worked_Lines);
  ASSERT_EQ(seam::Shown_Boxes().size(), 3u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "JOBT and IRESO are incompatibles!");
  EXPECT_EQ(seam::Shown_Boxes()[1].text, "You need introduce the name of the IRF file");
  EXPECT_EQ(seam::Shown_Boxes()[2].text, "Zero value is not permitted");
  // The refused write left the file as it was.
  EXPECT_EQ(Engine_Test::Read_Lines("copy.irf"), Worked_Lines);
}

// The single values of a file loaded into the form and saved again keep
// their digits: a bank angle, a geometry value, a monochromator term and
// a polarization factor with four decimals come back as they were.
TEST_F(Zintor_Irf_Files, TheSingleValuesOfALoadedFileAreSavedWithTheirDigits) {
  constexpr int D = Irf_Template_Dialog_Id;
  Irf_Template cw;
  cw.title = "synchrotron";
  cw.ireso = 1;
  cw.geom = true;
  cw.geometry = 3;
  cw.geometry_value = 123.4567f;
  cw.cthm = true;
  cw.cthm_value = 0.9123f;
  cw.rkk = true;
  cw.rkk_value = 12.3456f;
  Irf_Template tof;
  tof.title = "bank";
  tof.ireso = 5;
  tof.twoth = true;
  tof.bank_angle = 144.8452f;
  const struct {
    const char* name;
    Irf_Template t;
    std::vector<int> fields;
    std::vector<std::string> shown;
  } cases[] = {{"cw", cw, {1500, 1497, 1498}, {"  123.4567", "    0.9123", "   12.3456"}},
               {"tof", tof, {1481}, {"  144.8452"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seam::Clear_Records();
    const std::vector<std::string> lines = Irf_Template_Lines(c.t);
    ASSERT_TRUE(File_Units::Write_Replacing(std::string(c.name) + ".irf", lines));
    std::vector<std::string> shown;
    Load_And_Save_Copy(c.name, [&] {
      for (const int f : c.fields) shown.push_back(wk::Field_Text(D, f));
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(Engine_Test::Read_Lines(std::string(c.name) + "_copy.irf"), lines);
  }
}

// The form's enable rules as the user meets them: at the opening only the
// constant-wavelength page and none of its value controls; each box opens
// its control, the Thompson-Cox-Hastings profile closes the shapes, the
// geometries with a value open the value; the kind chooses the one usable
// page (0 refused, the pages kept); the point count opens its rows, an odd
// one half of the last; Browse cancelled blanks the name.
TEST_F(Zintor_Irf_Files, TheFormsPagesAndControlsFollowWhatIsChosen) {
  constexpr int D = Irf_Template_Dialog_Id;
  std::vector<std::string> seen;
  const auto pages = [] {
    std::string t;
    for (int p = 1; p <= 3; ++p) t += wk::Dialog_Page_Enabled(D, p) ? "+" : "-";
    return t + std::to_string(wk::Dialog_Page(D));
  };
  const auto on = [](std::initializer_list<int> fields) {
    std::string t;
    for (const int f : fields) t += wk::Field_Enabled(D, f) ? "+" : "-";
    return t;
  };
  const auto cells = [](std::initializer_list<std::pair<int, int>> at) {
    std::string t;
    for (const auto& [r, c] : at) t += wk::Cell_Enabled(D, 1489, r, c) ? "+" : "-";
    return t;
  };
  for (int k = 0; k < 4; ++k) seam::Queue_File_Cancel();
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1460, std::string("typed")}},
                             .button = 1105,
                             .look = [&] {
                               seen.push_back(pages() + on({1465, 1470, 1499, 1461, 1469, 1503,
                                                            1471, 1485, 1500, 1497, 1498}));
                             }});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1466, true}, {1467, true}, {1470, 10LL}, {1496, true},
                                         {1499, 3LL}, {1494, true}},
                             .button = 1105,
                             .look = [&] { seen.push_back("name:" + wk::Field_Text(D, 1460)); }});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1499, 5LL}, {1488, 5LL}},
                             .button = 1105,
                             .look = [&] {
                               seen.push_back(on({1469, 1470, 1461, 1499, 1500, 1497}));
                             }});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1488, 4LL}, {1493, 3LL}},
                             .button = 1105,
                             .look = [&] { seen.push_back(on({1500}) + pages()); }});
  seam::Queue_Dialog_Answer(
      {.dialog = D,
       .entries = {{1488, 0LL}},
       .button = 1486,
       .look = [&] { seen.push_back(pages() + cells({{1, 5}, {2, 4}, {2, 5}, {3, 1}})); }});
  Irf_Template_Dialog();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"+--1-----------", "name:", "++-+++", "--+-2",
                                            "--+3++--"}));
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Zero value is not permitted");
}

// A loaded file shows its values in the form's edit descriptors (the
// shapes and resolution rows g12.5, the range f8.2 and g12.4, the
// asymmetry g12.4, the single values f10.4); the resolution rows carry
// their wavelengths' titles, and the name and the title stand in their
// frames.
TEST_F(Zintor_Irf_Files, ALoadedFileShowsItsValuesInTheFormsFormats) {
  constexpr int D = Irf_Template_Dialog_Id;
  Irf_Template t = Worked_Example();
  t.shapes = {0.0123f, 0.0f, 0.0f};
  t.thrg = true;
  t.range = {10.0f, 0.025f, 140.5f};
  t.asym = true;
  t.asym_values = {0.0345f, 0.0123f};
  t.cthm = true;
  t.cthm_value = 0.8001f;
  t.rkk = true;
  t.rkk_value = 12.5f;
  t.geom = true;
  t.geometry = 3;
  t.geometry_value = 0.95f;
  t.rows[1] = {0.02f, -0.01f, 0.04f, 0.001f, 0.002f, 0.0f};
  t.row_count = 2;
  ASSERT_TRUE(File_Units::Write_Replacing("shown.irf", Irf_Template_Lines(t)));
  std::vector<std::string> shown;
  seam::Queue_Dialog_Answer(
      {.dialog = D, .entries = {{1460, std::string("shown")}}, .button = 1459});
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1486, .look = [&] {
    for (const auto& [grid, column] : std::initializer_list<std::pair<int, int>>{
             {1461, 1}, {1469, 1}, {1503, 1}, {1503, 2}, {1503, 3}, {1471, 1}, {1485, 3}})
      shown.push_back(wk::Cell_Text(D, grid, 1, column));
    shown.push_back(wk::Cell_Text(D, 1485, 2, 4));
    for (const int field : {1497, 1498, 1500}) shown.push_back(wk::Field_Text(D, field));
    shown.push_back(wk::Grid_Row_Label(D, 1485, 1) + "/" + wk::Grid_Row_Label(D, 1485, 2));
    for (const int field : {1460, 1105, 1459, 1458, 1463, 1488})
      shown.push_back(std::to_string(seam::Field_Group(D, field)));
  }});
  Irf_Template_Dialog();
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << seam::Shown_Boxes()[0].text;
  EXPECT_EQ(shown,
            (std::vector<std::string>{" 0.12300E-01", "    1.54060", "   10.00", "  0.2500E-01",
                                      "  140.50", "  0.3450E-01", " 0.30000E-01", " 0.10000E-02",
                                      "    0.8001", "   12.5000", "    0.9500", "Lambda1/Lambda2",
                                      "1015", "1015", "1015", "1015", "1025", "1025"}));
}

// Loading a missing file says which file; an empty file says it cannot
// be read; a file of more points than the form holds says so.
TEST_F(Zintor_Irf_Files, LoadingAMissingOrEmptyFile) {
  constexpr int D = Irf_Template_Dialog_Id;
  Engine_Test::Write_Text_File("empty.irf", "");
  std::string big = "table ireso 4\n61\n";
  for (int k = 1; k <= 61; ++k) big += std::to_string(k) + " 0.1 0.2\n";
  Engine_Test::Write_Text_File("big.irf", big);
  Engine_Test::Write_Text_File("count.irf", "table ireso 4\n! Points\n9999999999003\n1 0.1 0.2\n");
  Engine_Test::Write_Text_File("kind.irf", "odd ireso 5111111111\n");
  for (const char* name : {"none", "empty", "big", "count", "kind"})
    seam::Queue_Dialog_Answer(
        {.dialog = D, .entries = {{1460, std::string(name)}}, .button = 1459});
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1486});
  Irf_Template_Dialog();
  ASSERT_EQ(seam::Shown_Boxes().size(), 5u);
  EXPECT_EQ(seam::Shown_Boxes()[3].text,
            "The resolution file count.irf, line 3: the number of points is out of range");
  EXPECT_EQ(seam::Shown_Boxes()[4].text,
            "The resolution file kind.irf, line 1: the IRESO value is out of range");
  EXPECT_EQ(seam::Shown_Boxes()[2].text,
            "The resolution file big.irf holds more than 60 points or 2 resolution rows: the form "
            "shows the first of them");
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "The resolution file none.irf does not exist");
  EXPECT_EQ(seam::Shown_Boxes()[1].text, "Error reading IRF File!");
}

// The close box does not close the form: what was typed stays, and only
// Exit ends it.
TEST_F(Zintor_Irf_Files, TheCloseBoxLeavesTheFormOpen) {
  constexpr int D = Irf_Template_Dialog_Id;
  std::string title_after_close;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1463, std::string("kept")}}, .button = 0});
  seam::Queue_Dialog_Answer(
      {.dialog = D, .button = 1486, .look = [&] { title_after_close = wk::Field_Text(D, 1463); }});
  Irf_Template_Dialog();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  EXPECT_EQ(title_after_close, "kept");
  EXPECT_FALSE(wk::Dialog_Loaded(D));
}

// The job, profile and geometry lists open with no entry chosen, so that a
// JOBT or GEOM ticked without a choice writes its comment line alone; a
// loaded file still chooses the entries it names, on both pages.
TEST_F(Zintor_Irf_Files, TheListsOpenWithNoChoiceAndALoadedFileChoosesItsEntries) {
  constexpr int D = Irf_Template_Dialog_Id;
  std::vector<int> at_opening;
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1460, std::string("e1")},
                                         {1463, std::string("t")},
                                         {1488, 2LL},
                                         {1501, true},
                                         {1496, true}},
                             .button = 1458,
                             .look = [&] {
                               for (const int list : {1465, 1470, 1499, 1565})
                                 at_opening.push_back(wk::Field_Choice(D, list));
                             }});
  seam::Queue_Dialog_Answer({.dialog = D, .button = 1486});
  Irf_Template_Dialog();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << seam::Shown_Boxes()[0].text;
  EXPECT_EQ(at_opening, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(Engine_Test::Read_Lines("e1.irf"),
            (std::vector<std::string>{"t ireso    2", "!       JOBT", "!   Geometry Type"}));

  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> saved;
  } files[] = {{"cw", "cw ireso 1\nJOBT NEUT\nGEOM TRMB\n",
                {"cw ireso 1", "!       JOBT", "JOBT NEUT", "!   Geometry Type", "GEOM TRMB"}},
               {"tof", "bank ireso 6\njobt tofc\n", {"bank ireso 6", "!       JOBT", "JOBT TOFC"}}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    seam::Clear_Records();
    Engine_Test::Write_Text_File(std::string(f.name) + ".irf", f.text);
    Load_And_Save_Copy(f.name);
    EXPECT_EQ(Engine_Test::Read_Lines(std::string(f.name) + "_copy.irf"), f.saved);
  }
}

}  // namespace

namespace {

// A time-of-flight resolution file of a bank, of kind `ireso`.
void Write_Tof_Bank(const std::string& file, const std::string& title, int ireso) {
  Irf_Template tof;
  tof.title = title;
  tof.ireso = ireso;
  tof.d2tof = true;
  tof.d2tof_values = {7000.0f, -1.0f};
  tof.sigma = true;
  tof.sigma_values = {10.0f, 20.0f, 3.0f};
  ASSERT_TRUE(File_Units::Write_Replacing(file, Irf_Template_Lines(tof)));
}

class Zintor_Simple_Calculation : public Zintor_Test_Support::Editor_Test {
 protected:
  Zintor_Simple_Calculation() : Editor_Test(10000) {}
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  void SetUp() override {
    Editor_Test::SetUp();
    dm::Global(Zintor::Document()).Title.clear();  // a title of an earlier model is kept by OK
  }
};

// "CIF -> PCR", the template with X-rays and the default resolution, OK,
// Save: the model of a pattern calculation, which the refinement program
// calculates with its peaks at the reflections gemmi allows.
TEST_F(Zintor_Simple_Calculation, CifToPcrThenTheRefinementProgramCalculatesThePattern) {
  const char* kestrano = std::getenv("KESTRANOC");
  ASSERT_NE(kestrano, nullptr);
  fs::copy_file(fs::path(IMPORT_DATA_DIR) / "operators_only.cif", "rutile.cif");
  seam::Queue_File_Answer({(scratch.Path() / "rutile.cif").string()});
  seam::Queue_Dialog_Answer({.dialog = Simple_Calculation_Dialog});
  seam::Script_Menu_Command(40015);
  seam::Script_Menu_Command(40008);
  Zintor_Main({});
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  ASSERT_TRUE(seam::Shown_Boxes().empty()) << seam::Shown_Boxes()[0].text;
  ASSERT_TRUE(fs::exists("rutile.pcr"));
  EXPECT_EQ(OS::Run_Program({kestrano, "rutile"}, true), 0);
  // The model as saved: a pattern calculation with X-rays.
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).JOBTYP, 2);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).PL_PRF, 3);
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).LST2, 4);

  // gemmi's d-spacings of the allowed reflections, as 2theta for lambda1.
  const float lambda1 = 1.54056f, lambda2 = 1.54439f;
  std::vector<double> d_ref;
  {
    std::ifstream in(fs::path(IMPORT_DATA_DIR) / "d_spacings.txt");
    double d = 0;
    int m = 0;
    while (in >> d >> m) d_ref.push_back(d);
  }
  ASSERT_GT(d_ref.size(), 10u);
  const auto two_theta = [](double lambda, double d) {
    return 2.0 * std::asin(lambda / (2.0 * d)) * 180.0 / std::acos(-1.0);
  };
  const double top = two_theta(lambda1, d_ref.back());
  // The calculated profile and the reflection positions of the .prf file.
  std::ifstream prf("rutile.prf");
  std::string line;
  for (int k = 0; k < 4; ++k) std::getline(prf, line);
  std::vector<double> x, ycal;
  std::vector<double> positions;  // lambda1 reflections
  while (std::getline(prf, line)) {
    std::istringstream w(line);
    double t = 0;
    if (!(w >> t)) continue;
    const std::size_t open = line.find('(');
    if (open == std::string::npos) {
      double yobs = 0, yc = 0;
      w >> yobs >> yc;
      x.push_back(t);
      ycal.push_back(yc);
    } else if (line.substr(line.find(')') + 1).find(" 1") != std::string::npos) {
      positions.push_back(t);
    }
  }
  ASSERT_EQ(x.size(), 7451u);
  // Every reflection the program places is at one of gemmi's, and every
  // one of gemmi's is placed, up to the largest angle of the list.
  const auto near_any = [](double t, const std::vector<double>& list, double tol) {
    return std::any_of(list.begin(), list.end(), [&](double u) { return std::fabs(u - t) < tol; });
  };
  std::vector<double> ref_1, ref_both;
  for (const double d : d_ref) {
    ref_1.push_back(two_theta(lambda1, d));
    ref_both.push_back(two_theta(lambda1, d));
    ref_both.push_back(two_theta(lambda2, d));
  }
  int placed = 0;
  for (const double t : positions) {
    if (t > top - 0.01) continue;
    ++placed;
    EXPECT_TRUE(near_any(t, ref_1, 2e-3)) << t;
  }
  for (const double t : ref_1) EXPECT_TRUE(near_any(t, positions, 2e-3)) << t;
  EXPECT_GT(placed, 10);
  // The peaks of the calculated pattern stand at those reflections.
  const double y_max = *std::max_element(ycal.begin(), ycal.end());
  ASSERT_GT(y_max, 0.0);
  int peaks = 0;
  for (std::size_t k = 1; k + 1 < x.size(); ++k) {
    if (x[k] > top - 0.5 || ycal[k] < 0.01 * y_max) continue;
    if (ycal[k] < ycal[k - 1] || ycal[k] < ycal[k + 1]) continue;
    ++peaks;
    EXPECT_TRUE(near_any(x[k], ref_both, 0.021)) << "a peak at " << x[k];
  }
  EXPECT_GT(peaks, 5);
}

// OK from the menu, nothing imported: a clean model by the form's choices;
// a resolution file sets Res and, for the two time-of-flight kinds, the
// phase's profile function.
TEST_F(Zintor_Simple_Calculation, TheModelAfterOk) {
  ASSERT_NO_FATAL_FAILURE(Write_Tof_Bank("bank5.irf", "bank", 5));
  ASSERT_NO_FATAL_FAILURE(Write_Tof_Bank("bank6.irf", "bank6", 6));
  Engine_Test::Write_Text_File("none.irf", "no kind here\n");
  struct Case {
    int type;        // 1 Xray, 2 Neutron, 3 T.O.F.
    const char* irf;  // "" default values
    int job, uni, res, npr;
  } cases[] = {{1, "", 2, 0, 0, 0},          {2, "", 3, 0, 0, 0},
               {3, "", -3, 1, 0, 0},         {3, "bank5.irf", -3, 1, 5, 9},
               {3, "bank6.irf", -3, 1, 6, 10}, {1, "none.irf", 2, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " " + c.irf);
    seam::Clear_Records();
    Editor() = {};
    std::vector<seam::Field_Entry> entries = {{1015, static_cast<long long>(c.type)}};
    if (*c.irf) {
      entries.push_back({1050, 2LL});
      entries.push_back({1370, std::string(c.irf)});
    }
    bool highlighted = false, count_on = true;
    seam::Queue_Dialog_Answer({.dialog = Simple_Calculation_Dialog,
                               .entries = entries,
                               .look = [&] {
                                 highlighted = wk::Field_Colour(Simple_Calculation_Dialog, 1390) ==
                                               wk::Yellow;
                                 count_on = wk::Field_Enabled(Simple_Calculation_Dialog, 1390);
                               }});
    Simple_Calculation_Template();
    EXPECT_TRUE(highlighted);
    EXPECT_FALSE(count_on);
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    ASSERT_TRUE(seam::Shown_Boxes().empty()) << seam::Shown_Boxes()[0].text;
    const dm::Pattern_Record& p = dm::Pattern(Zintor::Document(), 1);
    EXPECT_EQ(dm::Global(Zintor::Document()).NPATT, 1);
    EXPECT_EQ(dm::Global(Zintor::Document()).NPHASE, 1);
    EXPECT_EQ(dm::Global(Zintor::Document()).NXT, 1);
    EXPECT_EQ(dm::Global(Zintor::Document()).Title, "COMM ");
    EXPECT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Contributes, 1);
    EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Nat, 0);
    EXPECT_EQ(p.JOBTYP, c.job);
    EXPECT_EQ(p.IXUNIT, c.uni);
    EXPECT_EQ(p.IRESO, c.res);
    EXPECT_EQ(p.PL_PRF, 3);
    EXPECT_EQ(p.LST2, 4);
    EXPECT_TRUE(Editor().new_data);
    if (c.npr) {
      EXPECT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Npr, c.npr);
    }
    if (c.res == 5) { EXPECT_FLOAT_EQ(p.Resolution.Sig2_i, 10.0f); }
  }
  // A resolution file not named, missing or empty: the form stays open
  // with its message until Cancel.
  Engine_Test::Write_Text_File("empty.irf", "");
  seam::Clear_Records();
  for (const char* name : {"", "missing.irf", "empty.irf"})
    seam::Queue_Dialog_Answer({.dialog = Simple_Calculation_Dialog,
                               .entries = {{1050, 2LL}, {1370, std::string(name)}}});
  seam::Queue_Dialog_Answer({.dialog = Simple_Calculation_Dialog, .button = wk::Cancel_Button});
  Simple_Calculation_Template();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  ASSERT_EQ(seam::Shown_Boxes().size(), 3u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Instrumental Resolution File is neccesary...");
  EXPECT_EQ(seam::Shown_Boxes()[1].text, "The resolution file missing.irf does not exist");
  EXPECT_EQ(seam::Shown_Boxes()[2].text, "The resolution file empty.irf is empty");
}

// A resolution file takes over the phase's profile parameters that it
// gives: the twenty-two the control file names U, V, W, X, Y, GauSiz, the
// Lorentzian strain, Asy1 to Asy4, U2, V2, W2, Gam-2, Gam-1, Gam-0, LStr
// and alph0t, beta0t, alph1t, beta1t become 0, and no other one changes.
TEST_F(Zintor_Simple_Calculation, AResolutionFileZeroesTheProfileParametersItGives) {
  ASSERT_NO_FATAL_FAILURE(Write_Tof_Bank("bank5.irf", "bank", 5));
  seam::Queue_Dialog_Answer({.dialog = Simple_Calculation_Dialog});
  Simple_Calculation_Template();
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Zintor::Document(), 1, 1);
  for (int slot = 1; slot <= 63; ++slot) pp.Phase_Values[slot] = 0.5f;
  seam::Clear_Records();
  seam::Queue_Dialog_Answer(
      {.dialog = Simple_Calculation_Dialog,
       .entries = {{1015, 3LL}, {1050, 2LL}, {1370, std::string("bank5.irf")}}});
  Simple_Calculation_Template(std::string_view("cif"));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  ASSERT_TRUE(seam::Shown_Boxes().empty()) << seam::Shown_Boxes()[0].text;
  ASSERT_EQ(dm::Pattern(Zintor::Document(), 1).IRESO, 5);
  std::vector<int> zeroed;
  for (int slot = 1; slot <= 63; ++slot)
    if (pp.Phase_Values[slot] == 0.0f) zeroed.push_back(slot);
  EXPECT_EQ(zeroed, (std::vector<int>{3, 4, 5, 14, 15, 16, 33, 34, 35, 36, 37, 43, 44, 45, 46, 47,
                                      48, 49, 60, 61, 62, 63}));
}

// The close box does not close the form: what was chosen stays, and the
// OK that follows applies it.
TEST_F(Zintor_Simple_Calculation, TheCloseBoxLeavesTheFormOpen) {
  constexpr int D = Simple_Calculation_Dialog;
  int type_after_close = 0;
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1015, 2LL}}, .button = 0});
  seam::Queue_Dialog_Answer(
      {.dialog = D, .look = [&] { type_after_close = wk::Field_Choice(D, 1015); }});
  Simple_Calculation_Template();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  EXPECT_EQ(type_after_close, 2);
  EXPECT_FALSE(wk::Dialog_Loaded(D));
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).JOBTYP, 3);
}

// A change of any field of the atoms page sets the moments grid by the
// magnetic mark, a change inside the moments grid itself too.
TEST_F(Zintor_Simple_Calculation, AChangeOnTheAtomsPageSetsTheMomentsGridByTheMagneticMark) {
  constexpr int D = Simple_Calculation_Dialog;
  bool after_atoms = false, after_moments = true;
  seam::Queue_Dialog_Answer(
      {.dialog = D, .entries = {{1375, true}}, .button = 0, .cells = {{.field = 1374, .value = std::string("Fe")}}});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .entries = {{1375, false}},
                             .button = 0,
                             .cells = {{.field = 1395, .value = std::string("1.0")}},
                             .look = [&] { after_atoms = wk::Field_Enabled(D, 1395); }});
  seam::Queue_Dialog_Answer({.dialog = D,
                             .button = wk::Cancel_Button,
                             .look = [&] { after_moments = wk::Field_Enabled(D, 1395); }});
  Simple_Calculation_Template();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  EXPECT_TRUE(after_atoms);
  EXPECT_FALSE(after_moments);
}

// The Cif button with the selector cancelled still counts as a structure
// supplied: the model loaded before stays, with the form's choices.
TEST_F(Zintor_Simple_Calculation, ACancelledImportKeepsTheModel) {
  fs::copy_file(fs::path(IMPORT_DATA_DIR) / "hall_only.cif", "mono.cif");
  Code() = "mono";
  Import_Cif_Structure();
  ASSERT_EQ(dm::Phase(Zintor::Document(), 1).Nat, 3);
  seam::Queue_File_Cancel();
  seam::Queue_Dialog_Answer({.dialog = Simple_Calculation_Dialog, .button = 1452});
  seam::Queue_Dialog_Answer({.dialog = Simple_Calculation_Dialog, .entries = {{1015, 2LL}}});
  Simple_Calculation_Template();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Nat, 3);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).SG_Symbol, "P 1 21/c 1");
  EXPECT_EQ(dm::Pattern(Zintor::Document(), 1).JOBTYP, 3);
}

}  // namespace
