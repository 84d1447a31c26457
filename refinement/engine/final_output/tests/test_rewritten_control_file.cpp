// The control file a whole KestranoC run rewrites at its end, for phases
// whose More line asks for the atom-coordinate file (Jdi 1) or for the
// distance and bond-valence run (Jdi 3 and 4, with and without the BVS
// request) with a Jvi of 0: the rewritten file keeps the More line and the
// distance and bond-valence lines, and the reader gives the records of the
// file the run started from.  The outputs those values ask for are there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "engine/data_model/phase_record.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;
using Data_Model::Phase;

const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "../../console/examples/nacl";

std::string Text_Of(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The phase's values that the More line and the bond-valence lines carry.
struct Header_Values {
  int more = 0, jvi = 0, jdi = 0;
  float max_dst = 0.0f, max_angle = 0.0f, tolerance = 0.0f;
  std::string bvs;
  int cations = 0, anions = 0;
  std::string cation1, anion1;
  bool operator==(const Header_Values&) const = default;
};
Header_Values Header_Of_Phase_1() {
  const Data_Model::Phase_Record& ph = Phase(1);
  return {ph.More,      ph.Jvi,       ph.Jdi,      ph.Max_dst,         ph.Max_Angle,
          ph.Tolerance, ph.BVS_Flag, ph.N_cations, ph.N_anions,      ph.Cation_Names[1],
          ph.Anion_Names[1]};
}
void PrintTo(const Header_Values& h, std::ostream* os) {
  *os << h.more << " " << h.jvi << " " << h.jdi << " " << h.max_dst << " " << h.max_angle << " '"
      << h.bvs << "' " << h.cations << " " << h.anions << " " << h.cation1 << " " << h.anion1;
}

class Rewritten_Control_File : public Pcr_Fixtures::Reading_Test {};

TEST_F(Rewritten_Control_File, KeepsTheMoreLineAndTheBondValenceLines) {
  struct Case {
    const char* name;
    const char* more;     // the values of the More line before Brind
    const char* lines;    // the distance and bond-valence lines
    const char* output;   // a file the values ask for
    float max_dst;        // the distance limit read
  };
  const std::string bvs =
      "! Max_dst(dist) (angles)  Bond-Valence Calc.\n      3.2000      0.0000        BVS\n"
      "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
      "       1           1               0.00\nNA+1\nCL-1\n";
  const Case cases[] = {
      {"jdi1", "   0   1", "", "jdi11.atm", 2.5f},
      {"jdi3", "   0   3", bvs.c_str(), "jdi3_1_sum.bvs", 3.2f},
      {"jdi4", "   0   4", "! Max_dst(dist) (angles)  Bond-Valence Calc.\n      3.0000      0.0000\n",
       "jdi4_1.dis", 3.0f},
  };
  // The example with the species of its ions and a More line.
  const std::string example = Text_Of(fs::path(ORBX_TEST_DATA_DIR) / "tests/data/nacl_bvs.pcr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pcr = example;
    const auto replace = [&](const std::string& from, const std::string& to) {
      ASSERT_NE(pcr.find(from), std::string::npos) << from;
      pcr.replace(pcr.find(from), from.size(), to);
    };
    replace("   3   3   0   0   0   0  1.0000", std::string(c.more) + "   0   0   0   0  1.0000");
    replace(bvs, c.lines);
    const fs::path dir = c.name;
    fs::create_directory(dir);
    fs::copy_file(Example / "nacl.dat", dir / (std::string(c.name) + ".dat"));
    std::ofstream(dir / (std::string(c.name) + ".pcr")) << pcr;
    const fs::path back = fs::current_path();
    fs::current_path(dir);
    const int rc = OS::Run_Program({std::getenv("KESTRANOC"), c.name}, true);
    fs::current_path(back);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(fs::exists(dir / c.output));

    const Pcr_Fixtures::Fixture f{.name = c.name};
    ASSERT_EQ(Pcr_Fixtures::Read(f, pcr), 0) << Pcr_Fixtures::Error_Lines().front();
    const Header_Values before = Header_Of_Phase_1();
    EXPECT_EQ(before.more, 1);
    EXPECT_EQ(before.max_dst, c.max_dst);
    const std::string rewritten = Text_Of(dir / (std::string(c.name) + ".pcr"));
    EXPECT_NE(rewritten.find("!Jvi Jdi Hel Sol Mom Ter"), std::string::npos) << rewritten;
    ASSERT_EQ(Pcr_Fixtures::Read(f, rewritten), 0) << Pcr_Fixtures::Error_Lines().front();
    EXPECT_EQ(Header_Of_Phase_1(), before);
    EXPECT_EQ(Phase(1).Phase_SpaceGroup.Multiplicity, 192);
    EXPECT_EQ(Phase(1).Nat, 2);
  }
}

}  // namespace
