// The scene files after every cycle (the per-cycle option 5 of the first
// pattern): the cycle loop calls the writer once per cycle, and each file
// carries the cell of its cycle, read back by the viewer's reader, on the
// disk while the run's other outputs are still held; another option writes
// none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/final_output/final_output.h"
#include "engine/final_output/scene_file.h"
#include "engine/least_squares/least_squares.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/simulated_examples.h"
#include "text_math/file_units.h"

namespace {

using namespace Data_Model;

class Cycle_Scenes : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

TEST_F(Cycle_Scenes, EachCycleWritesTheScenesOfItsCell) {
  const Engine_Test::Simulated_Pattern s = Engine_Test::Read_Simulated_Pattern(
      std::string(ORBX_TEST_DATA_DIR) + "/tests/data/simulated_nacl_noisy.txt");
  for (int option : {5, 0}) {
    SCOPED_TRACE(option);
    Engine_Test::Build_Simulated_Example(s, 1);
    Engine_Test::Unit_Capture listing(7), summary(8);
    Pattern(1).LST2 = option;
    const std::string name = Run_Services::Front_End().pcr_code + "1.vtl";
    std::filesystem::remove(name);
    std::vector<double> cells_written, cells_read;
    int abnormal = 0, n = Global().NREF_Count;
    // As in a run: the run's outputs are held until its end.
    File_Units::Begin_Replacement_Set();
    Least_Squares::Lsq_Cycles(abnormal, n, Run_Services::Observer(), [&] {
      Final_Output::Write_Scene_Files(Data_Model::Records(), Global().NPHASE, true);
      cells_written.push_back(Phase_Pattern(1, 1).Cell_Constants[1]);
      Scene_File::Scene scene;
      std::string error;
      ASSERT_TRUE(Scene_File::Read_Scene_File(name, scene, error)) << error;
      cells_read.push_back(scene.cell[0]);
      // What another program reads: the file itself, not a held one.
      std::ifstream on_disk(name);
      std::ostringstream text;
      text << on_disk.rdbuf();
      EXPECT_NE(text.str().find("CELL"), std::string::npos) << "cycle " << cells_written.size();
    });
    EXPECT_EQ(File_Units::Commit_Replacement_Set(), 0);
    ASSERT_EQ(abnormal, 0);
    if (option != 5) {
      EXPECT_TRUE(cells_written.empty());
      EXPECT_FALSE(std::filesystem::exists(name));
      continue;
    }
    // One scene per cycle of the listing (the converged cycle is listed
    // twice, with its results and as the final pass).
    int cycles = 0;
    for (const std::string& l : listing.Lines())
      if (l.rfind(" => CYCLE No.: ", 0) == 0) cycles = std::max(cycles, std::stoi(l.substr(15)));
    ASSERT_EQ(static_cast<int>(cells_written.size()), cycles);
    ASSERT_GE(cells_written.size(), 2u);
    for (std::size_t c = 0; c < cells_written.size(); ++c)
      EXPECT_NEAR(cells_read[c], cells_written[c], 5e-6) << c;
    // The starts were moved: the first cycle's cell is not the last.
    EXPECT_GT(std::abs(cells_written.front() - cells_written.back()), 1e-5);
  }
}

}  // namespace
