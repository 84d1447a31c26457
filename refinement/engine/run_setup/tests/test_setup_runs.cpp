// The run set-up's listing in whole KestranoC runs on the bundled NaCl
// example, changed line by line where a case needs it: the stop of a
// calculated pattern with more points than the arrays hold, and the atom
// lines of the cell content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;

const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "../../console/examples/nacl";

class Setup_Runs : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  // The example as `code`.pcr with its data file, the start of each line
  // that begins with a key of `changes` replaced by the key's new start.
  static void Write_Example(const std::string& code,
                            const std::vector<std::pair<std::string, std::string>>& changes) {
    std::ofstream pcr(code + ".pcr");
    for (std::string line : Engine_Test::Read_Lines(Example / "nacl.pcr")) {
      for (const auto& [from, to] : changes)
        if (line.rfind(from, 0) == 0) line = to + line.substr(from.size());
      pcr << line << "\n";
    }
    fs::copy_file(Example / "nacl.dat", code + ".dat", fs::copy_options::overwrite_existing);
  }
  static int Run(const std::string& code) {
    return OS::Run_Program_To_File({std::getenv("KESTRANOC"), code}, code + ".term");
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// Job 2 computes the pattern on its grid: 10 to 110 by 0.001 is 100001
// points, 30001 more than the arrays of a default run hold.  The stop
// lists the true count; a limit of five digits fills its I5 field, and a
// count of six takes the room it needs.
TEST_F(Setup_Runs, ACalculatedPatternBeyondThePointLimitStopsWithItsCount) {
  Write_Example("big", {{"   0   7   1   0", "   2   7   1   0"},
                        {" 30  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000",
                         " 30  0.10  1.00  1.00  1.00  1.00    10.0000   0.001000"}});
  ASSERT_EQ(Run("big"), 1);
  const auto out = Engine_Test::Read_Lines("big.out");
  const auto at = std::find(out.begin(), out.end(), " => Program can handle only70000 points");
  ASSERT_NE(at, out.end()) << Engine_Test::Log_Tail("big.out");
  ASSERT_NE(at + 1, out.end());
  EXPECT_EQ(*(at + 1), "     100001 points were input");
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("big.term"), " =>  Too many data points NPTS>MaxPOINT!"));
}

// The type of an atom fills its four characters before the comma.
TEST_F(Setup_Runs, AnAtomLineOfTheCellContentGivesTheTypeInFourCharacters) {
  Write_Example("nacl", {});
  ASSERT_EQ(Run("nacl"), 0) << Engine_Test::Log_Tail("nacl.term");
  const auto out = Engine_Test::Read_Lines("nacl.out");
  EXPECT_TRUE(Has(out, "      -> Atom: NA  ,  Chemical element: NA  Atomic Mass:    22.9898"));
  EXPECT_TRUE(Has(out, "      -> Atom: CL  ,  Chemical element: CL  Atomic Mass:    35.4530"));
}

}  // namespace
