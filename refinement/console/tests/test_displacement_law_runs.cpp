// KestranoC on the displacement law of a constant-wavelength pattern: the
// patterns of Debye-Scherrer geometry (neutrons, Job 1 or 3; X-rays with
// Ilo 3 or -2) shift their peaks by SyCos cos 2theta, the others by SyCos
// cos theta.  The bundled NaCl example with fixed displacements: the label
// of the cycle's listing and summary, the ticks of the profile file and
// the peaks of its calculated pattern follow the law the test computes,
// and the derivatives by the zero and both displacements equal central
// differences of the pattern.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/tests/support/tabbed_profile.h"
#include "engine/profiles/tests/profile_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"

namespace {

namespace fs = std::filesystem;

constexpr double Lambda = 1.54056, Cell = 5.6442;
constexpr double Deg = 57.29577951308232;

struct Law_Case {
  const char* name;
  int job, ilo;
  bool cos_two_theta;
};
// Named by its geometry in the test listing.
void PrintTo(const Law_Case& c, std::ostream* os) { *os << c.name; }

struct Shifts {
  float zero = 0.0f, sycos = 0.30f, sysin = 0.10f;
  bool refined = false;  // the three refined, nothing else
};

// The example with job `job` and geometry `ilo`, one wavelength, one
// cycle, the cell and the widths fixed, the zero and the displacements
// as `s` gives them; only the scale and the background refined, unless
// the shifts are.
std::string Control_File(int job, int ilo, const Shifts& s) {
  const fs::path example = fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl" / "nacl.pcr";
  std::vector<std::string> lines = Engine_Test::Read_Lines(example.string());
  if (lines.size() != 50) return {};
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  lines[3] = f("(i4,a,i4,a)", job, "   7   1   0   0   0   0   0   0", ilo,
               "   1   0   0   0   0   0   0   0   0");
  lines[9] = f("(2f9.6,a)", Lambda, Lambda,
               "  0.00000   70.000 10.0000  0.8000  0.0000    0.00    0.0000  0.0000");
  lines[11] = "  1  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000   110.0000   0.000   0.000";
  lines[14] = s.refined ? "       3    !Number of refined parameters"
                        : "       4    !Number of refined parameters";
  lines[17] =
      f("(f8.4,f7.2,f9.5,f7.2,f9.5,f7.2,a)", s.zero, s.refined ? 11.0f : 0.0f, s.sycos,
        s.refined ? 21.0f : 0.0f, s.sysin, s.refined ? 31.0f : 0.0f, " 0.000000    0.00   0");
  if (s.refined) {
    lines[20] = "    0.00    0.00    0.00  0.00  0.00  0.00";
    lines[38] = "     0.00000     0.000     0.000     0.000     0.000     0.000";
  } else {
    lines[20] = "   21.00   31.00   41.00  0.00  0.00  0.00";
  }
  lines[41] = "       0.000      0.000      0.000      0.000      0.000      0.000      0.000";
  lines[44] = f("(f12.7,5f11.5)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  std::ostringstream text;
  for (const std::string& l : lines) text << l << "\n";
  return text.str();
}

void Write_Run(const std::string& code, int job, int ilo, const Shifts& s) {
  const std::string text = Control_File(job, ilo, s);
  ASSERT_FALSE(text.empty());
  Engine_Test::Write_Text_File(code + ".pcr", text);
  fs::copy_file(fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl" / "nacl.dat", code + ".dat");
}

// The peak of reflection h k l under the law: the Bragg angle of the cubic
// cell, then the zero and the displacements.
double Law_Position(const std::array<int, 3>& h, const Shifts& s, bool cos_two_theta) {
  const double d = Cell / std::sqrt(double(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]));
  const double two_theta = 2.0 * std::asin(Lambda / (2.0 * d)) * Deg;
  const double c = cos_two_theta ? std::cos(two_theta / Deg) : std::cos(0.5 * two_theta / Deg);
  return two_theta + s.zero + s.sycos * c + s.sysin * std::sin(two_theta / Deg);
}

// The label of the SyCos line on the last cycle of a listing or summary.
std::string Last_Cos_Label(const std::string& file) {
  std::string label;
  for (const std::string& l : Engine_Test::Read_Lines(file))
    if (l.rfind(" => Cos(", 0) == 0) label = l.substr(0, l.find(':') + 1);
  return label;
}

class Displacement_Law : public ::testing::TestWithParam<Law_Case> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

TEST_P(Displacement_Law, LabelTicksAndPeaksFollowTheLawOfThePattern) {
  const Law_Case& c = GetParam();
  const Shifts s;
  Write_Run("law", c.job, c.ilo, s);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "law", "law", "law_run"}, true), 0)
      << Engine_Test::Log_Tail("law_run.log");
  // A calculation (Job 3) lists no cycle.
  const std::string label = c.job == 3        ? ""
                            : c.cos_two_theta ? " => Cos(2theta)-shift parameter :"
                                              : " => Cos( theta)-shift parameter :";
  EXPECT_EQ(Last_Cos_Label("law.out"), label);
  EXPECT_EQ(Last_Cos_Label("law.sum"), label);

  const Console_Test::Tabbed_Profile p = Console_Test::Read_Tabbed_Profile("law.prf");
  ASSERT_GT(p.x.size(), 5000u);
  ASSERT_GE(p.ticks.size(), 10u);
  int peaks = 0;
  for (const Console_Test::Tabbed_Profile::Tick& t : p.ticks) {
    const double want = Law_Position(t.h, s, c.cos_two_theta);
    EXPECT_NEAR(t.x, want, 2e-4) << t.h[0] << " " << t.h[1] << " " << t.h[2];
    // From (4 0 0) on the reflections lie two degrees or more apart, and
    // the two laws a tenth of a degree or more: the calculated maximum
    // within half a degree of the tick is the reflection's peak.
    if (want < 60.0 || want > 109.0) continue;
    std::size_t top = 0;
    for (std::size_t i = 0; i < p.x.size(); ++i)
      if (std::abs(p.x[i] - want) < 0.5 && (top == 0 || p.ycal[i] > p.ycal[top])) top = i;
    EXPECT_NEAR(p.x[top], want, 0.015) << t.h[0] << " " << t.h[1] << " " << t.h[2];
    ++peaks;
  }
  EXPECT_GE(peaks, 6);
}

INSTANTIATE_TEST_SUITE_P(Geometries, Displacement_Law,
                         ::testing::Values(Law_Case{"XrayBraggBrentano", 0, 0, false},
                                           Law_Case{"Neutrons", 1, 0, true},
                                           Law_Case{"NeutronCalculation", 3, 0, true},
                                           Law_Case{"Synchrotron", 0, 3, true},
                                           Law_Case{"XrayDebyeScherrer", 0, -2, true}),
                         [](const ::testing::TestParamInfo<Law_Case>& i) {
                           return std::string(i.param.name);
                         });

using Displacement_Derivatives = Displacement_Law;

// The zero, the displacements and the derivatives by them in a run of the
// three alone, read and set up by the program in this process.
TEST_P(Displacement_Derivatives,
       TheDerivativesByTheZeroAndTheDisplacementsEqualCentralDifferences) {
  const Law_Case& c = GetParam();
  Shifts s;
  s.zero = 0.02f;
  s.refined = true;
  Write_Run("lawd", c.job, c.ilo, s);
  Profile_Test::Expect_Pattern_Derivatives_Equal_Central_Differences("lawd", 3);
}

INSTANTIATE_TEST_SUITE_P(RefinedGeometries, Displacement_Derivatives,
                         ::testing::Values(Law_Case{"XrayBraggBrentano", 0, 0, false},
                                           Law_Case{"Neutrons", 1, 0, true},
                                           Law_Case{"Synchrotron", 0, 3, true},
                                           Law_Case{"XrayDebyeScherrer", 0, -2, true}),
                         [](const ::testing::TestParamInfo<Law_Case>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
