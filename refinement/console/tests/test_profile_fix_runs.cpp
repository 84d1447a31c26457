// KestranoC on the bundled NaCl example whose one cycle pushes a profile
// parameter past its bound: the preferred-orientation fraction or the
// March-Dollase parameter shares the number of the atoms' displacement
// (started far above its value), the scale is held below 0 by its limits.
// The cycle's listing and summary show the value the fix put back, beside
// the shift the cycle computed, as the next cycle starts from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/tests/support/refined_values.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;
using Console_Test::Listed_Row;

const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";

struct Fix_Case {
  const char* name;
  int nor = 0;                   // the preferred-orientation model
  const char* pref;              // Pref1 and Pref2
  const char* codes;             // their codes
  const char* limits = nullptr;  // a line of limits (the run then uses them)
  const char* warning;
  float fixed;
  Listed_Row listing, summary;
};
void PrintTo(const Fix_Case& c, std::ostream* os) { *os << c.name; }

// The rows of the cycle's blocks, past the echo of the control file: row
// `row` of the preferred-orientation block (listing, summary) and the
// scale factor's row.
constexpr const char* Heading = " ==> PROFILE PARAMETERS FOR PATTERN#";
constexpr const char* Po = " => Preferred orientation: ";
constexpr Listed_Row Po_Listed(int row) { return {Po, row, 5, 10, Heading}; }
constexpr Listed_Row Po_Summed(int row) { return {Po, row - 1, row == 1 ? 0u : 27u, 10, Heading}; }
constexpr Listed_Row Scale_Listed = {" => Overall scale factor: ", 0, 0, 16, Heading};
constexpr Listed_Row Scale_Summed = {" => overall scale factor : ", 0, 0, 16, Heading};

const Fix_Case Fix_Cases[] = {
    {"fraction below 0", 0, "  0.05000  0.10000", "     0.00   120.10", nullptr,
     " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2", 0.0f, Po_Listed(2),
     Po_Summed(2)},
    {"fraction above 1", 0, "  0.00000  0.70000", "     0.00  -120.10", nullptr,
     " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2", 1.0f,
     Po_Listed(2), Po_Summed(2)},
    {"March-Dollase below 0", 1, "  1.00000  0.00000", "   120.50     0.00", nullptr,
     " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2", 1.0f,
     Po_Listed(1), Po_Summed(1)},
    {"scale held below 0 by its limits", 0, "  0.00000  0.00000", "     0.00     0.00",
     "   1     -1.0000     -0.5000      0.0000   0  Scale\n",
     " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2", 1e-10f, Scale_Listed,
     Scale_Summed},
};

// The example with one cycle, the case's preferred orientation and limits,
// and both atoms' displacement (5 against 0.64 and 0.82) refined as
// parameter 12.
std::string Control_File(const Fix_Case& c) {
  std::string t;
  for (const std::string& l : Engine_Test::Read_Lines(Example / "nacl.pcr")) t += l + "\n";
  const auto replace = [&t](const std::string& from, const std::string& to) {
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
  };
  replace("   0   7   1   0   0   0   0   0   0   0   1   0   0   0   0",
          std::string("   0   7   1   0   0   0   ") + std::to_string(c.nor) +
              "   0   0   0   1   0   0   " + (c.limits ? "1" : "0") + "   0");
  replace(" 30  0.10", "  1  0.10");
  replace("      11    !Number of refined parameters", "      12    !Number of refined parameters");
  for (const char* biso : {"  0.64000  0.020833", "  0.82000  0.020833"}) {
    replace(biso, "  5.00000  0.020833");
    replace("                   0.00     0.00     0.00     0.00     0.00",
            "                   0.00     0.00     0.00   121.00     0.00");
  }
  replace(
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
      "     0.00     0.00     0.00",
      std::string(c.pref) + "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n" + c.codes +
          "     0.00");
  if (c.limits)
    replace("!  2Th1/TOF1",
            std::string("! Limits for selected parameters :\n") + c.limits + "!  2Th1/TOF1");
  return t;
}

class Profile_Fix_Runs : public ::testing::TestWithParam<Fix_Case> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

TEST_P(Profile_Fix_Runs, TheCycleListsTheFixedValueBesideTheComputedShift) {
  const Fix_Case& c = GetParam();
  fs::copy_file(Example / "nacl.dat", "fix.dat");
  Engine_Test::Write_Text_File("fix.pcr", Control_File(c));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "fix", "fix", "fix_run"}, true), 0)
      << Engine_Test::Log_Tail("fix_run.log");
  const auto out = Engine_Test::Read_Lines("fix.out");
  EXPECT_NE(std::find(out.begin(), out.end(), c.warning), out.end()) << c.warning;
  Console_Test::Expect_Fixed_Rows("fix", c.listing, c.summary, c.fixed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Profile_Fix_Runs, ::testing::ValuesIn(Fix_Cases),
                         [](const auto& test) {
                           std::string n;
                           for (const char ch : std::string(test.param.name))
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

}  // namespace
