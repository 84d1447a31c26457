// The reflections of a phase in a pattern: which patterns produce them,
// the stops for an unknown source and for data of Uni 10.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/run_setup/run_conditions.h"
#include "engine/tests/support/fault_text.h"
#include "phase_setup_fixture.h"
#include "symmetry/orbx_cell.h"

namespace {

using namespace Data_Model;

class Phase_Reflections_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  void SetUp() override {
    Phase_Setup_Fixture::SetUp();
    Set_Group(1, "P m -3 m");
    ORBX_Cell::Build_Cell_Metrics({4, 4, 4}, {90, 90, 90}, Phase(1).Phase_Cell);
    Phase(1).JBT = 2;  // profile matching: no scattering factors wanted
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    for (int m = 1; m <= 3; ++m) pp.Cell_Constants[m] = 4.0f;
    for (int m = 4; m <= 6; ++m) pp.Cell_Constants[m] = 90.0f;
    pp.Npr = 5;
    Pattern_Record& p = Pattern(1);
    p.Lambda1 = p.Lambda2 = 1.54056f;
    p.Thmin = 10.0f;
    p.Step = 0.05f;
    p.Thmax = 60.0f;
  }
  static bool Said(std::string_view text) {
    for (const std::string& l : Run_Services::Message_Sink::Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // The step with its lines echoed on standard error too (a failed test
  // shows what the run said).
  static void Echoed(void (*step)()) {
    Run_Services::Message_Sink::Set_Echo(true);
    step();
  }
};

// The flag of the NPATT line decides whether a pattern's reflections are
// generated: an excluded pattern gets none.
TEST_F(Phase_Reflections_Test, ExcludedPatternGetsNoGeneratedReflections) {
  Pattern(1).Pattern_Used = 0;
  Run_Setup::Phase_Reflections_And_Factors(1, 1);
  EXPECT_FALSE(Said("Generating reflections for pattern"));
  EXPECT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 0);
  Pattern(1).Pattern_Used = 1;
  Run_Setup::Phase_Reflections_And_Factors(1, 1);
  EXPECT_TRUE(Said("Generating reflections for pattern"));
  // 100 110 111 200 210 211 (2theta 22.2 .. 56.3 at Cu; 220 is at 66.0).
  EXPECT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 6);
}

TEST_F(Phase_Reflections_Test, StopsForAnUnknownSourceAndForUni10DataWithoutReflections) {
  struct Case {
    const char* what;
    int irf, uni;
    const char* said;
  };
  const Case cases[] = {
      {"Irf 5", 5, 0, "Illegal IRF value"},
      {"Irf -6", -6, 0, "Illegal IRF value"},
      {"Uni 10 intensities, no file", 4, 10, "Zero reflections!!"},
      {"Uni 10, Irf -4, no file", -4, 10, "Zero reflections!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Phase_Pattern(1, 1).Irf = c.irf;
    Pattern(1).IXUNIT = c.uni;
    EXPECT_THAT(Engine_Test::Fault_Text(
                    [&] { Echoed([] { Run_Setup::Phase_Reflections_And_Factors(1, 1); }); }),
                ::testing::ContainsRegex(c.said));
  }
}


}  // namespace
