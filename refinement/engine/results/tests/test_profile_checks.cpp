// The checks of the profile parameters after a cycle's shifts: each fix
// with its value, deviation, halved multiplier and exact screen and
// listing texts, and the cases that are left alone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/results/engine_results_internal.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"

namespace {

using Data_Model::Pattern_Record;
using Data_Model::Phase_Pattern_Record;

// The texts given to the screen routines, in order.
std::vector<std::string> Screen_Texts() {
  std::vector<std::string> out;
  for (const auto& r : Run_Services::Message_Sink::Records()) out.push_back(r.text);
  return out;
}

struct Slot_Case {
  const char* name;
  int ixunit, npr, ireso, iabscor;
  int slot;
  float value, shift;  // the value after the shift, and the shift
  bool fixed;
  float want, sigma;  // the value and deviation after a fix
  const char* text;   // screen and listing
};
void PrintTo(const Slot_Case& c, std::ostream* os) { *os << c.name; }

const Slot_Case Slot_Cases[] = {
    {"X of profile 7", 0, 7, 0, 0, 15, -0.01f, -0.02f, true, 0.0001f, 1.0f,
     " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2"},
    {"X of profile 5 is left", 0, 5, 0, 0, 15, -0.01f, -0.02f, false, -0.01f, 0.3f, ""},
    {"Y of profile 4", 0, 4, 0, 0, 16, -0.5f, -1.0f, true, 0.0001f, 1.0f,
     " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2"},
    {"L_Aniso_Strain", 0, 7, 0, 0, 33, -0.2f, -0.3f, true, 0.00001f, 1.0f,
     " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2"},
    {"TOF sigma-1 without resolution file", 1, 9, 0, 0, 4, -3.0f, -10.0f, true, 7.0f, 0.0f,
     " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2"},
    {"TOF gamma-1 without resolution file", 1, 9, 0, 0, 47, -0.5f, -2.0f, true, 1.5f, 0.0f,
     " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2"},
    {"TOF sigma-1 with a resolution file is left", 1, 9, 1, 0, 4, -3.0f, -10.0f, false, -3.0f,
     0.3f, ""},
    {"TOF gamma-1 with a resolution file is left", 1, 9, 5, 0, 47, -0.5f, -2.0f, false, -0.5f,
     0.3f, ""},
    {"TOF absorption", 1, 9, 0, 4, 41, -0.1f, -0.2f, true, 0.0001f, 1.0f,
     " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2"},
    {"a positive sigma-1 is left", 1, 9, 0, 0, 4, 3.0f, -10.0f, false, 3.0f, 0.3f, ""},
};

class Slot_Check_Test : public Engine_Test::Quiet_Test<::testing::TestWithParam<Slot_Case>> {};

TEST_P(Slot_Check_Test, FixesAndReports) {
  const Slot_Case& c = GetParam();
  Pattern_Record pr;
  pr.IXUNIT = c.ixunit, pr.IRESO = c.ireso, pr.Iabscor = c.iabscor;
  Phase_Pattern_Record pp;
  pp.Npr = c.npr;
  float value = c.value, sigma = 0.3f, multiplier = 1.0f;
  std::vector<std::string> listing;
  {
    Engine_Test::Unit_Capture unit(7);
    EXPECT_EQ(Results::Check_Profile_Slot(c.slot, pr, pp, value, c.shift, sigma, multiplier, 7),
              c.fixed);
    listing = unit.Lines();
  }
  EXPECT_FLOAT_EQ(value, c.want);
  EXPECT_FLOAT_EQ(sigma, c.sigma);
  EXPECT_FLOAT_EQ(multiplier, c.fixed ? 0.5f : 1.0f);
  const std::vector<std::string> want =
      c.fixed ? std::vector<std::string>{c.text} : std::vector<std::string>{};
  EXPECT_EQ(Screen_Texts(), want);
  EXPECT_EQ(listing, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Slot_Check_Test, ::testing::ValuesIn(Slot_Cases));

using Phase_Check_Test = Engine_Test::Quiet_Test<>;

// A negative scale: 1e-10, the multiplier halved, two screen lines (the
// first with the phase) and one listing line.
TEST_F(Phase_Check_Test, ANegativeScaleIsFixedWithItsThreeTexts) {
  Pattern_Record pr;
  Phase_Pattern_Record pp;
  pp.Phase_Values[1] = -0.2f;
  pp.Phase_Codes[1] = 1.0f;
  Engine_Test::Unit_Capture unit(7);
  Results::Check_Profile_Phase(3, pr, pp, 7);
  EXPECT_FLOAT_EQ(pp.Phase_Values[1], 1e-10f);
  EXPECT_FLOAT_EQ(pp.Phase_Codes[1], 0.5f);
  const auto screen = Run_Services::Message_Sink::Records();
  ASSERT_EQ(screen.size(), 2u);
  EXPECT_EQ(screen[0].text, " WARNING, Negative Scale factor for phase:");
  EXPECT_EQ(screen[0].ival, 3);
  EXPECT_EQ(screen[1].text,
            " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
  EXPECT_EQ(unit.Lines(), std::vector<std::string>{
                              " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"});
}

// The preferred-orientation fraction: above 1 becomes 1; below 0 becomes 0
// and is not tested again above 1; March-Dollase's G1 below 0 becomes 1.
TEST_F(Phase_Check_Test, PreferredOrientationValuesAreBounded) {
  struct Case {
    int nori;
    float g1, g2;
    float want_g1, want_g2;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {0, 0.5f, 1.3f, 0.5f, 1.0f,
       {" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2"}},
      {0, 0.5f, -0.1f, 0.5f, 0.0f,
       {" WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2"}},
      {1, -0.3f, 0.5f, 1.0f, 0.5f,
       {" WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2"}},
      {0, -0.3f, 0.5f, -0.3f, 0.5f, {}},
  };
  for (const Case& c : cases) {
    Run_Services::Message_Sink::Clear();
    Pattern_Record pr;
    pr.NORI = c.nori;
    Phase_Pattern_Record pp;
    pp.Phase_Values[1] = 1.0f;
    pp.Phase_Values[12] = c.g1, pp.Phase_Values[13] = c.g2;
    Engine_Test::Unit_Capture unit(7);
    Results::Check_Profile_Phase(1, pr, pp, 7);
    EXPECT_FLOAT_EQ(pp.Phase_Values[12], c.want_g1);
    EXPECT_FLOAT_EQ(pp.Phase_Values[13], c.want_g2);
    EXPECT_EQ(unit.Lines(), c.texts);
    EXPECT_EQ(Screen_Texts(), c.texts);
  }
}

// Time of flight: a negative extinction, with the phase on the screen.
TEST_F(Phase_Check_Test, ANegativeTimeOfFlightExtinctionIsFixed) {
  Pattern_Record pr;
  pr.IXUNIT = 1;
  Phase_Pattern_Record pp;
  pp.Phase_Values[1] = 1.0f;
  pp.Phase_Values[17] = -0.5f;
  pp.Phase_Codes[17] = 2.0f;
  Engine_Test::Unit_Capture unit(7);
  Results::Check_Profile_Phase(2, pr, pp, 7);
  EXPECT_FLOAT_EQ(pp.Phase_Values[17], 0.0001f);
  EXPECT_FLOAT_EQ(pp.Phase_Codes[17], 1.0f);
  const auto screen = Run_Services::Message_Sink::Records();
  ASSERT_EQ(screen.size(), 2u);
  EXPECT_EQ(screen[0].text, " WARNING, Negative Extinction for phase:");
  EXPECT_EQ(screen[0].ival, 2);
  EXPECT_EQ(unit.Lines(), std::vector<std::string>{
                              " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2"});
}

}  // namespace
