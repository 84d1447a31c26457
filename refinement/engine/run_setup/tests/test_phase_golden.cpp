// The phase blocks of the listing for whole control files of the reader's
// fixtures, line by line against the listings kept in tests/data/golden:
// a nuclear phase of every atom kind beside a profile-matching phase,
// magnetic phases of every layout, a rigid-body and a symmetry-mode phase.
// ORBX_WRITE_GOLDEN=1 writes the listings instead (to be read through
// before they are kept).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "engine/data_model/global_control.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/tests/support/engine_test_support.h"
#include "phase_setup_fixture.h"

namespace {

using namespace Data_Model;

class Phase_Golden_Test : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    Run_Services::Message_Sink::Set_Echo(false);
    Run_Services::Message_Sink::Clear();
  }
  Engine_Test::Scratch_Directory scratch_;
};

TEST_P(Phase_Golden_Test, PhaseBlocksMatchTheKeptListing) {
  const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get(GetParam());
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0) << testing::PrintToString(Pcr_Fixtures::Error_Lines());
  for (int unit : {3, 7, 8})
    File_Units::Open(unit, "unit" + std::to_string(unit) + ".txt", {File_Units::Status::Replace});
  for (int k = 1; k <= Global().NPHASE; ++k) {
    Run_Setup::Phase_Heading_Lines(k);
    Run_Setup::Phase_Symmetry_And_Counts(k);
    Run_Setup::Phase_Atom_Setup(k);
    for (int p = 1; p <= Global().NPATT; ++p) Run_Setup::Phase_Pattern_Profiles(k, p);
    Run_Setup::Phase_Vectors_And_Constraints(k);
  }
  for (int unit : {3, 7, 8}) File_Units::Close(unit);
  const auto listing = Engine_Test::Read_Lines(scratch_.Path() / "unit7.txt");
  const std::string name = GetParam() + "_phases.out";
  const std::filesystem::path kept =
      std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests/data/golden" / name;
  if (const char* w = std::getenv("ORBX_WRITE_GOLDEN"); w && std::string(w) == "1") {
    std::ofstream out(kept);
    for (const std::string& l : listing) out << l << '\n';
    GTEST_SKIP() << "written " << kept;
  }
  const auto expected = Engine_Test::Read_Lines(kept);
  ASSERT_EQ(listing.size(), expected.size());
  for (std::size_t i = 0; i < listing.size(); ++i)
    EXPECT_EQ(listing[i], expected[i]) << "line " << i + 1;
  Data_Model::Deallocate_Arrays();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Phase_Golden_Test,
                         ::testing::Values("atoms_nuclear", "magnetic_layouts", "modes_rigid"));

}  // namespace
