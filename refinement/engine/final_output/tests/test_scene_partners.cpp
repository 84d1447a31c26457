// Where the magnetic section of a magnetic phase goes: into the open scene
// file of the first earlier phase whose name holds "magph" and its number
// over seven characters, else into a file of its own; a partner that got
// no scene file (Jvi 1) leaves the section in the magnetic phase's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/final_output/scene_file.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;

class Scene_Partner_Test : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;

  // Phase 1 nuclear, named `host`, phase 2 magnetic (Jbt 1).
  static void Build(const std::string& host, int host_jvi) {
    const std::array<float, 6> cell{5.1f, 6.2f, 7.3f, 90, 90, 90};
    Engine_Test::Phase_Setup nuclear{"P 1", cell, {{"O1", "O", 0.1f, 0.2f, 0.3f}}, 0, 7, 1};
    Engine_Test::Phase_Setup magnetic{"P 1", cell, {{"Fe1", "MFE3", 0, 0, 0}}, 1, 7, 1};
    Engine_Test::Pattern_Setup pattern;
    pattern.jobtyp = 1;
    Engine_Test::Build_Calculation({nuclear, magnetic}, {pattern},
                                   {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 10, .MaxPARAM = 10, .MaxOVERL = 5});
    Phase(1).Phase_Title = host;
    Phase(1).SG_Symbol = Phase(2).SG_Symbol = "P 1";
    Phase(1).Jvi = host_jvi;
    Phase(2).Phase_Title = "moments";
    Atom(2).N_t = 1;
    Atom(2).Mag = 1;
    Atom(2).Atom_Values[8] = 2.5f;
    Run_Services::Front_End().pcr_code = "pt";
  }
  static Scene_File::Scene Read(const std::string& path) {
    Scene_File::Scene s;
    std::string error;
    EXPECT_TRUE(Scene_File::Read_Scene_File(path, s, error)) << error;
    return s;
  }
};

TEST_F(Scene_Partner_Test, TheSectionJoinsItsPartnerOrStaysInItsOwnFile) {
  struct Case {
    const char* host;
    int jvi;
    bool appended;
  };
  const Case cases[] = {
      {"host magph2 here", 0, true},
      {"host magph2", 0, true},    // the blank after the number from the padding
      {"host magph2x", 0, false},  // the search text ends with a blank
      {"host magph2 here", 1, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("pt1.vtl");
    std::filesystem::remove("pt2.vtl");
    Build(c.host, c.jvi);
    Final_Output::Write_Scene_Files(Data_Model::Records(), 2);
    EXPECT_EQ(std::filesystem::exists("pt1.vtl"), c.jvi == 0) << c.host;
    EXPECT_EQ(std::filesystem::exists("pt2.vtl"), !c.appended) << c.host;
    const Scene_File::Scene s = Read(c.appended ? "pt1.vtl" : "pt2.vtl");
    ASSERT_EQ(s.sections.size(), 1u) << c.host;
    ASSERT_EQ(s.sections[0].sites.size(), 1u);
    EXPECT_EQ(s.sections[0].sites[0].label, "Fe1");
    EXPECT_EQ(s.sections[0].sites[0].species, "FE");
    EXPECT_NEAR(s.sections[0].sites[0].moments.at(0).re[2], 2.5, 1e-5);
    // A magnetic phase alone has no atom lines.
    EXPECT_EQ(s.atoms.size(), c.appended ? 1u : 0u) << c.host;
  }
}

}  // namespace
