// KestranoC on the hkl-condition models of a phase: the example NaCl
// pattern with peak shifts and sizes that act on the reflections meeting
// conditions n1 h + n2 k + n3 l = n4 n + n5, their parameters refined.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/profiles/tests/profile_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;

class Micro_Structure_Run_Test : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
};

// The example's control file with one cycle, the shift model ModS -2
// (first h + k + l odd, then every h other than 0: "1 0 0 = 1n +/- 0") and
// the size model -2 (h + k + l odd, then any h), the parameter of every
// condition refined but the last size one.  With `alone` these three are
// the only parameters refined, the shifts' values large enough (15 and 20,
// up to a degree) that the steps of a central difference move the peaks by
// many units of single precision; else they follow the example's eleven.
std::string Conditions_Control_File(bool alone) {
  const fs::path example = fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl" / "nacl.pcr";
  std::vector<std::string> lines = Engine_Test::Read_Lines(example.string());
  if (lines.size() < 49) return {};
  lines[11] = "  1  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000   110.0000   0.000   0.000";
  lines[14] = alone ? "       3    !Number of refined parameters"
                    : "      14    !Number of refined parameters";
  if (alone) {
    lines[17] = "  0.0080   0.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0";
    lines[20] = "    0.00    0.00    0.00  0.00  0.00  0.00";
    lines[38] = "     0.00000     0.000     0.000     0.000     0.000     0.000";
    lines[41] = "       0.000      0.000      0.000      0.000      0.000      0.000      0.000";
    lines[44] = "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
  }
  lines[27] = "   2   0   0 0.0 0.0 1.0   0   0   0   0   0      233.771   0   7   1";
  lines[40] = "   0.015600  -0.004900   0.007200   0.049000   0.010800   0.000000   0.000000   -2";
  const char* codes[] = {alone ? " 11.00" : "121.00", alone ? " 21.00" : "131.00",
                         alone ? " 31.00" : "141.00"};
  const std::vector<std::string> models = {
      "  0.00000  0.00000  0.00000   -2", "     0.00     0.00     0.00",
      std::string(alone ? "   1   1   1   2   1  15.00000  " : "   1   1   1   2   1   0.00100  ") +
          codes[0],
      std::string(alone ? "   1   0   0   1   0  20.00000  " : "   1   0   0   1   0   0.00200  ") +
          codes[1],
      std::string("   0   0   0  1.0 1.0 1.0 2.0 1.0  0.01000  ") + codes[2],
      "   0   0   0  1.0 0.0 0.0 1.0 0.0  0.00000    0.00"};
  lines.insert(lines.begin() + 48, models.begin(), models.end());
  const std::vector<std::string> sol = {
      "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains",
      "   0   0   0   1   0   0  1.0000 0.0000 0.0000 0.0000   0      0       0       0"};
  lines.insert(lines.begin() + 28, sol.begin(), sol.end());
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

void Write_Run(const std::string& code, bool alone) {
  const std::string text = Conditions_Control_File(alone);
  ASSERT_FALSE(text.empty());
  Engine_Test::Write_Text_File(code + ".pcr", text);
  fs::copy_file(fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl" / "nacl.dat", code + ".dat");
}

// The sigmas (the last of value, shift and sigma) of the lines of `path`
// that hold `name`, in order.
std::vector<double> Sigmas(const std::string& path, const std::string& name) {
  std::vector<double> found;
  for (const std::string& l : Engine_Test::Read_Lines(path))
    if (const auto at = l.find(name); at != std::string::npos) {
      std::istringstream w(l.substr(at + name.size()));
      double value = 0, shift = 0, sigma = 0;
      if (w >> value >> shift >> sigma) found.push_back(sigma);
    }
  return found;
}

// The run solves its equations instead of stopping on a singular matrix,
// and each refined condition's parameter gets a deviation.
TEST_F(Micro_Structure_Run_Test, ShiftAndSizeParametersOfHklConditionsRefine) {
  Write_Run("sel", false);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "sel"}, true), 0);
  const std::vector<double> shifts = Sigmas("sel.out", "   Shift-param:");
  const std::vector<double> sizes = Sigmas("sel.out", "   Size-param:");
  ASSERT_EQ(shifts.size(), 2u);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_GT(shifts[0], 0.0);
  EXPECT_GT(shifts[1], 0.0);
  EXPECT_GT(sizes[0], 0.0);
  EXPECT_EQ(sizes[1], 0.0);
}

// In a run of the conditions' parameters alone (read and set up by the
// program, in this process) the derivative of the pattern by each of them
// equals the central difference of the pattern.
TEST_F(Micro_Structure_Run_Test, TheDerivativesByTheConditionsParametersEqualCentralDifferences) {
  Write_Run("seld", true);
  Profile_Test::Expect_Pattern_Derivatives_Equal_Central_Differences("seld", 3);
}

}  // namespace
