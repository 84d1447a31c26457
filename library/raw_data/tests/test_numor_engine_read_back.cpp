// An added pattern written by the library's XYSigma writer and read by the
// refinement engine's reader of observed data (INSTR 10): the same points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/observed_data/observed_data.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "raw_data/orbx_raw_data.h"
#include "raw_data/tests/support/numor_test_files.h"
#include "reflections_patterns/orbx_powder_data.h"

namespace rd = ORBX_Raw_Data;
namespace pd = ORBX_Powder_Data;

namespace {

TEST(NumorEngineReadBack, AddedQFPatternReadsAsTheSamePoints) {
  std::vector<rd::Powder_Numor_Record> numors(2);
  rd::Read_Powder_Numor(Numor_Test::Data("qf_1.num"), "QF", numors[0]);
  rd::Read_Powder_Numor(Numor_Test::Data("qf_2.num"), "QF", numors[1]);
  pd::Diffraction_Pattern p;
  // Both flags are true, so both numors go into the sum.
  rd::Add_Powder_Numors(numors, 2, {true, true}, p);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  const std::string base = Numor_Test::Scratch("added_qf");
  pd::Write_Pattern_XYSigma(base + ".dat", p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;

  Run_Services::Message_Sink::Set_Echo(false);
  // The engine's arrays are global. Those of an earlier test go first, then the limits are set,
  // and the allocation follows with them.
  Data_Model::Deallocate_Arrays();
  Data_Model::Limits() = Data_Model::Dynamic_Limits{
      .NPAT = 1, .MaxPOINT = 4000, .MaxREFLT = 1, .MaxPARAM = 1, .MaxOVERL = 1};
  Data_Model::Allocate_Arrays();
  auto& pat = Data_Model::Pattern(1);
  pat = Data_Model::Pattern_Record{};
  pat.INSTR = 10;
  pat.JOBTYP = 2;
  // The engine takes name and extension apart, and together they must give the file written above.
  // Pattern numbers start at 1, here and in the columns below.
  Run_Services::Front_End().data_name[1] = base;
  Run_Services::Front_End().data_ext[1] = ".dat";
  Observed_Data::Reader() = Observed_Data::Reader_State{};
  const auto stop = Observed_Data::Read_Pattern_Data_Checked(1);
  ASSERT_FALSE(stop.has_value());
  // The loop runs over p.Npts on both sides, so a different number of points has to stop the test.
  ASSERT_EQ(pat.NPTS, p.Npts);
  auto& a = Data_Model::Arrays();
  const auto x = a.TXV.Column(1), y = a.Y.Column(1), var = a.VAR.Column(1);
  for (int i = 0; i < p.Npts; ++i) {
    const auto u = static_cast<std::size_t>(i);
    // The text file keeps a limited number of digits, hence a relative part: at x = 100 the
    // difference may be 5.1e-4.
    EXPECT_NEAR(x[u], p.X[u], 1e-5 + 5e-6 * std::abs(p.X[u])) << i;
    EXPECT_NEAR(y[u], p.Y[u], 1e-5 + 5e-6 * std::abs(p.Y[u])) << i;
    // VAR and p.Sigma both hold variances, in spite of the second name. The roots are compared
    // because the file carries standard deviations.
    EXPECT_NEAR(std::sqrt(var[u]), std::sqrt(p.Sigma[u]), 1e-5 + 1e-5 * std::sqrt(p.Sigma[u])) << i;
  }
}

}  // namespace
