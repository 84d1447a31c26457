// The checks of the profile parameters after a cycle's shifts: each fix
// with its value, deviation, halved multiplier and exact screen and
// listing texts, and the cases that are left alone.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/results/engine_results_internal.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"

namespace {

using Data_Model::Pattern_Record;
using Data_Model::Phase_Pattern_Record;

// The texts given to the screen routines, in order.
std::vector<std::string> Screen_Texts() {
  // Only the text is kept here, so tests that also check the phase number given with a message
  // read the records directly instead.
  std::vector<std::string> out;
  for (const auto& r : Run_Services::Message_Sink::Records()) out.push_back(r.text);
  return out;
}

// One row sets up a single call of Check_Profile_Slot: the first integers go into the pattern and
// phase records and decide whether the check applies to the slot. The remaining fields are the
// state expected afterwards, and the text is empty when nothing should be fixed.
struct Slot_Case {
  const char* name;
  int ixunit, npr, ireso, iabscor;
  int slot;
  // The value already includes the shift, so the value before the cycle is value minus shift. A
  // row that expects a return to the previous value must satisfy that: -3.0 - (-10.0) = 7.0.
  float value, shift;  // the value after the shift, and the shift
  bool fixed;
  float want, sigma;  // the value and deviation after a fix
  const char* text;   // screen and listing
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes of the struct, so it must stay in the same namespace as the type.
void PrintTo(const Slot_Case& c, std::ostream* os) { *os << c.name; }

// Two kinds of fix are covered. A reset to a small constant expects a deviation of 1, while a
// return to the previous value expects 0, as for gamma-1: -0.5 - (-2.0) = 1.5. Rows that are left
// alone repeat the input value and the starting deviation 0.3, and differ from a fixed row in the
// profile number, the resolution setting or the sign of the value.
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

// The value, deviation and multiplier are passed as separate variables and changed in place, so
// the test checks them after the call together with the returned flag and both message channels.
TEST_P(Slot_Check_Test, FixesAndReports) {
  const Slot_Case& c = GetParam();
  Pattern_Record pr;
  pr.IXUNIT = c.ixunit, pr.IRESO = c.ireso, pr.Iabscor = c.iabscor;
  Phase_Pattern_Record pp;
  pp.Npr = c.npr;
  // The deviation starts at 0.3, which no fix produces, so an untouched one can be told from one
  // set to 0 or 1.
  float value = c.value, sigma = 0.3f, multiplier = 1.0f;
  std::vector<std::string> listing;
  {
    // The unit captured here must be the one passed as the last argument of the check, or the
    // listing would come back empty.
    Engine_Test::Unit_Capture unit(7);
    EXPECT_EQ(Results::Check_Profile_Slot(c.slot, pr, pp, value, c.shift, sigma, multiplier, 7),
              c.fixed);
    // The lines are copied out while the capture still exists; the vector is declared outside the
    // block so that they outlast it.
    listing = unit.Lines();
  }
  EXPECT_FLOAT_EQ(value, c.want);
  EXPECT_FLOAT_EQ(sigma, c.sigma);
  EXPECT_FLOAT_EQ(multiplier, c.fixed ? 0.5f : 1.0f);
  // A row left alone expects no message at all, which is an empty vector and not a vector holding
  // one empty text.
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
  // Slot 1 holds the scale, and the code of the same index is the multiplier of its shifts, which
  // the fix halves from 1 to 0.5.
  pp.Phase_Values[1] = -0.2f;
  pp.Phase_Codes[1] = 1.0f;
  Engine_Test::Unit_Capture unit(7);
  Results::Check_Profile_Phase(3, pr, pp, 7);
  EXPECT_FLOAT_EQ(pp.Phase_Values[1], 1e-10f);
  EXPECT_FLOAT_EQ(pp.Phase_Codes[1], 0.5f);
  const auto screen = Run_Services::Message_Sink::Records();
  // The count is asserted first because the records are indexed below; a missing message then ends
  // the test instead of reading past the end.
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
  // The first three rows each break one bound. The last has the same negative G1 as the third but
  // NORI 0, and must pass unchanged without a message, since that bound belongs to the
  // March-Dollase choice.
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
    // All rows run inside one test, so the messages of the previous row have to be dropped or they
    // would be counted again for this one.
    Run_Services::Message_Sink::Clear();
    Pattern_Record pr;
    pr.NORI = c.nori;
    Phase_Pattern_Record pp;
    // A positive scale keeps the scale check silent, so the expected texts come from the
    // orientation check alone.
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
  // Starting from 2 shows that the multiplier is really halved: a fix that set it to a constant
  // 0.5 would fail here.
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

// The amplitude bound of the further parameters: only when its switch is
// set, and on both sides.
TEST(Further_Bound, ClampsOnlyUnderItsSwitch) {
  struct Case {
    int flag;
    float value, want;
  };
  // With the bound at 0.5 and the flag at -1, 0.8 and -0.8 are cut to 0.5 and -0.5 while 0.3
  // passes; with the flag at 0 even 0.8 is returned unchanged.
  const Case cases[] = {{-1, 0.8f, 0.5f}, {-1, -0.8f, -0.5f}, {-1, 0.3f, 0.3f}, {0, 0.8f, 0.8f}};
  for (const Case& c : cases) {
    Data_Model::Phase_Record ph;
    ph.Max_Amplitude = 0.5f;
    ph.Max_Amplitude_Flag = c.flag;
    EXPECT_FLOAT_EQ(Results::Bound_Further(ph, c.value), c.want) << c.value << " " << c.flag;
  }
}

// The multi-axial March-Dollase model: (ratio, shift) and (fraction,
// shift) of each direction after the shifts, the slot values after the
// checks, the warnings (screen and listing) and the table lines.
struct Axes_Case {
  const char* name;
  int nori;
  std::vector<std::array<float, 4>> axes;  // r, its shift, f, its shift
  // These can differ from the numbers in the table lines, which show the values before a ratio or
  // fraction is put back.
  std::vector<std::array<float, 2>> want;  // r, f in the slots
  std::vector<float> multipliers;          // of r1, f1, r2, f2 ...
  std::vector<std::string> warnings;
  std::vector<std::string> rows;  // the table's direction lines
};
void PrintTo(const Axes_Case& c, std::ostream* os) { *os << c.name; }

const char* const Ratio_Text =
    " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2";
const char* const Fraction_Text =
    " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier "
    "divided by 2";
const char* const Inconsistent_Text =
    " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes";

// In the first case the last fraction is not taken as given but becomes 1 - 0.7 = 0.3. In the
// second, 1.2 leaves 1 - 1.2 = -0.2 for the last one, so both slots end at 1/2 while the table
// still shows 1.2 and -0.2. In the other two a ratio returns by its shift: 3.5 - 1.0 = 2.5 and
// -0.2 - (-0.3) = 0.1, with its multiplier halved.
const Axes_Case Axes_Cases[] = {
    {"the last fraction completes the others",
     2,
     {{1.1f, 0.1f, 0.7f, 0.1f}, {0.9f, 0.1f, 0.6f, 0.1f}},
     {{1.1f, 0.7f}, {0.9f, 0.3f}},
     {1, 1, 1, 1},
     {},
     {"  1.00  0.00  0.00      1.1000   0.0100      0.7000   0.0200",
      "  0.00  1.00  1.00      0.9000   0.0100      0.3000   0.0200"}},
    {"a diverging fraction makes the sum inconsistent",
     2,
     {{1.1f, 0.1f, 1.2f, 0.5f}, {0.9f, 0.1f, 0.6f, 0.1f}},
     {{1.1f, 0.5f}, {0.9f, 0.5f}},
     {1, 0.5f, 1, 1},
     {Fraction_Text, Inconsistent_Text},
     {"  1.00  0.00  0.00      1.1000   0.0100      1.2000   0.0200",
      "  0.00  1.00  1.00      0.9000   0.0100     -0.2000   0.0200"}},
    {"a diverging ratio goes back by its shift, with the cone steps",
     3,
     {{3.5f, 1.0f, 1.0f, 0.0f}},
     {{2.5f, 1.0f}},
     {0.5f, 1},
     {Ratio_Text},
     {"  1.00  0.00  0.00      3.5000   0.0100      1.0000   0.0200"}},
    {"a negative ratio of the second direction",
     2,
     {{1.0f, 0.0f, 0.4f, 0.0f}, {-0.2f, -0.3f, 0.6f, 0.0f}},
     {{1.0f, 0.4f}, {0.1f, 0.6f}},
     {1, 1, 0.5f, 1},
     {Ratio_Text},
     {"  1.00  0.00  0.00      1.0000   0.0100      0.4000   0.0200",
      "  0.00  1.00  1.00     -0.2000   0.0100      0.6000   0.0200"}},
};

class Multiaxial_Test : public Engine_Test::Quiet_Test<::testing::TestWithParam<Axes_Case>> {};

TEST_P(Multiaxial_Test, ChecksCompletesAndLists) {
  const Axes_Case& k = GetParam();
  Pattern_Record pr;
  pr.NORI = k.nori;
  Phase_Pattern_Record pp;
  pp.naxes = static_cast<int>(k.axes.size());
  pp.N_Int_steps = 12;
  // The extra element lets the triples be indexed by the same one-based slot numbers as the phase
  // values.
  std::vector<Results::Triple> t(Data_Model::MPAR + 1);
  for (int i = 1; i <= pp.naxes; ++i) {
    const auto& a = k.axes[static_cast<std::size_t>(i - 1)];
    // Each direction takes two neighbouring slots, ratio then fraction: 85 and 86 for the first,
    // 87 and 88 for the second.
    const int r = 83 + 2 * i, f = 84 + 2 * i;
    pp.Phase_Values[r] = a[0], pp.Phase_Values[f] = a[2];
    pp.Phase_Codes[r] = pp.Phase_Codes[f] = 1.0f;
    // A triple holds the shifted value, its shift and its deviation; the deviations 0.01 and 0.02
    // reappear in the expected table lines.
    t[static_cast<std::size_t>(r)] = {a[0], a[1], 0.01f};
    t[static_cast<std::size_t>(f)] = {a[2], a[3], 0.02f};
    // The first direction is (1 0 0) and any further one (0 1 1), matching the leading columns of
    // the expected lines.
    pp.PO_Axis_Hkl(1, i) = i == 1 ? 1.0f : 0.0f;
    pp.PO_Axis_Hkl(2, i) = pp.PO_Axis_Hkl(3, i) = i == 1 ? 0.0f : 1.0f;
  }
  Results::Cycle_Context c;
  c.out_listing = c.out_summary = true;
  c.listing = 7, c.summary = 8;
  std::vector<std::string> listing, summary;
  {
    Engine_Test::Unit_Capture l(7), s(8);
    Results::Multiaxial_MD(c, pr, pp, t);
    listing = l.Lines(), summary = s.Lines();
  }
  for (int i = 1; i <= pp.naxes; ++i) {
    const auto& w = k.want[static_cast<std::size_t>(i - 1)];
    EXPECT_FLOAT_EQ(pp.Phase_Values[83 + 2 * i], w[0]) << i;
    EXPECT_FLOAT_EQ(pp.Phase_Values[84 + 2 * i], w[1]) << i;
    // The expected multipliers are stored flat from zero, so direction 2 reads elements 2 and 3.
    EXPECT_FLOAT_EQ(pp.Phase_Codes[83 + 2 * i], k.multipliers[2 * (i - 1)]) << i;
    EXPECT_FLOAT_EQ(pp.Phase_Codes[84 + 2 * i], k.multipliers[2 * (i - 1) + 1]) << i;
  }
  EXPECT_EQ(Screen_Texts(), k.warnings);
  // Four blanks before the count give the five-character field of the heading, which holds for the
  // one-digit counts used here.
  std::vector<std::string> table = {
      "", "", " =>  March-Dollase multi-axial model for preferred orientation ",
      "     Number of Preferred Orientation Directions: " + std::to_string(pp.naxes).insert(0, 4, ' ')};
  // The cone line belongs to NORI 3 alone, although the step count is set for every case.
  if (k.nori == 3)
    table.push_back("     Number of Steps for Integration of cones around (hkl):    12");
  table.push_back("     Pref-hkl         March-Dollase(r)          Fraction  ");
  table.insert(table.end(), k.rows.begin(), k.rows.end());
  // The listing receives the warnings ahead of the table, whereas the summary is expected to hold
  // the table without them.
  std::vector<std::string> want_listing = k.warnings;
  want_listing.insert(want_listing.end(), table.begin(), table.end());
  EXPECT_EQ(listing, want_listing);
  EXPECT_EQ(summary, table);
}

INSTANTIATE_TEST_SUITE_P(Cases, Multiaxial_Test, ::testing::ValuesIn(Axes_Cases));

}  // namespace
