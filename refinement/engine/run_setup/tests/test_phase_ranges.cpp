// The plot window of a pattern and the anomalous column of a phase.
#include <gtest/gtest.h>

#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/run_setup/phase_setup_internal.h"
#include "phase_setup_fixture.h"

namespace {

using namespace Data_Model;

// Tests two helpers that settle ranges and table columns before a pattern is used.
// Clip_Plot_Window works in place on the plot limits of the pattern, bounded by Thmin, Thmax and
// the excluded regions that SetUp stores. Anomalous_Column returns its answer and is driven by the
// phase-pattern fields and the column passed in.
class Phase_Ranges_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  void SetUp() override {
    Phase_Setup_Fixture::SetUp();
    Pattern_Record& p = Pattern(1);
    p.Thmin = 10.0f;
    p.Thmax = 100.0f;
    p.NEXCRG = 3;
    // The first region covers Thmin = 10 and moves the usable start to 12; the last covers Thmax =
    // 100 and moves the end to 95. The middle one, 50 to 60, touches neither end.
    const float low[] = {0.0f, 50.0f, 95.0f}, high[] = {12.0f, 60.0f, 120.0f};
    for (int i = 1; i <= 3; ++i) {
      p.Excl_Low[i] = low[i - 1];
      p.Excl_High[i] = high[i - 1];
    }
  }
};

TEST_F(Phase_Ranges_Test, PlotWindowInsideTheUsableRange) {
  struct Case {
    float th1, th2, expected1, expected2;
  };
  const Case cases[] = {{0.0f, 0.0f, 12.0f, 95.0f},     // no window: the usable range
                        {20.0f, 20.5f, 12.0f, 95.0f},   // narrower than 1 % of Thmax
                        {20.0f, 80.0f, 20.0f, 80.0f},   // inside: kept
                        {5.0f, 99.0f, 12.0f, 95.0f},    // beyond either end: cut
                        {-3.0f, 50.0f, 12.0f, 50.0f}};  // not positive: the start
  // The limits are rewritten by each call, so both are set afresh for every case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.th1);
    Pattern(1).Th1_TOF1 = c.th1;
    Pattern(1).Th2_TOF2 = c.th2;
    Run_Setup::Internal::Clip_Plot_Window(Data_Model::Records(), 1);
    EXPECT_FLOAT_EQ(Pattern(1).Th1_TOF1, c.expected1);
    EXPECT_FLOAT_EQ(Pattern(1).Th2_TOF2, c.expected2);
  }
}

// The start, 55, lies within the region 50 to 60 but stays there. The first region now ends at 5,
// below Thmin, so it has no effect either.
TEST_F(Phase_Ranges_Test, StartInsideAnInnerRegionIsNotMoved) {
  Pattern(1).Thmin = 55.0f;
  Pattern(1).Excl_High[1] = 5.0f;
  Run_Setup::Internal::Clip_Plot_Window(Data_Model::Records(), 1);
  EXPECT_FLOAT_EQ(Pattern(1).Th1_TOF1, 55.0f);
}

TEST_F(Phase_Ranges_Test, AnomalousColumnFromTheIntensityWavelength) {
  struct Case {
    int jtyp, irf;
    float lambda;
    int pattern_column, column;
  };
  // Where the wavelength decides, the column rises as it falls: 2.29 gives 1, 1.93597 gives 2,
  // 1.5406 gives 3, 0.7093 gives 4 and 0.45 gives 5. With Jtyp 1 or Irf 0 the pattern's own column
  // is used, though 7 comes back as 5.
  const Case cases[] = {{0, 4, 1.5406f, 1, 3},  {2, -4, 0.45f, 1, 5},  {4, 4, 2.29f, 3, 1},
                        {0, 4, 0.7093f, 1, 4},  {1, 4, 1.5406f, 2, 2}, {0, 0, 1.5406f, 4, 4},
                        {0, 4, 1.93597f, 1, 2}, {0, 0, 0.0f, 7, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lambda);
    Phase_Pattern(1, 1).Jtyp = c.jtyp;
    Phase_Pattern(1, 1).Irf = c.irf;
    Phase_Pattern(1, 1).Lambda = c.lambda;
    EXPECT_EQ(Run_Setup::Internal::Anomalous_Column(Data_Model::Records(), 1, 1, c.pattern_column),
              c.column);
  }
}

}  // namespace
