// The standard deviation of the cell volume in whole KestranoC runs: a
// calculated pattern with counting noise of a cubic, tetragonal, hexagonal
// and orthorhombic phase (the bundled example's pattern set-up) is refined
// back with the phase's cell lengths refined, and the deviation of the
// volume in the listing and the sequential summary is that of
// V = a b c f(angles) with the lengths' deviations of the parameter list:
// lengths that are one refined parameter (a = b = c of the cubic cell,
// a = b of the others) move together, so that their relative deviations
// add; lengths of parameters of their own add in quadrature.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "text_math/format_io.h"

namespace {

namespace fs = std::filesystem;

const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "../../console/examples/nacl";

struct Atom_Line {
  const char* label;
  const char* type;
  std::array<float, 3> x;
  float occ;
};
struct Volume_Case {
  std::string name, group;
  std::array<float, 6> cell;
  std::array<Atom_Line, 2> atoms;
  std::array<int, 3> numbers;  // the refined-parameter numbers of a, b, c
};

// The control file of case `c` from the example's: with `refine`, a
// refinement of the scale, the cell lengths, the zero and the background
// over five cycles that writes the sequential summary (Rpa -3); otherwise
// an X-ray calculation with counting noise (Job 2, Dum 1).  The profile
// parameters stay fixed.
std::string Case_Control_File(const Volume_Case& c, bool refine) {
  std::vector<std::string> l = Engine_Test::Read_Lines(Example / "nacl.pcr");
  const auto at = [&l](const std::string& head) -> std::size_t {
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i].rfind(head, 0) == 0) return i;
    ADD_FAILURE() << head;
    return 0;
  };
  const auto f = [](const char* layout, auto... v) { return Format_IO::Write(layout, v...); };
  const auto code = [refine](int n) {
    return refine ? 10.0f * static_cast<float>(n) + 1.0f : 0.0f;
  };
  const int last = std::max({c.numbers[0], c.numbers[1], c.numbers[2]});
  l[at("!Job") + 1] = f("(2i4,a,i4,a)", refine ? 0 : 2, 7, "   1   0   0   0   0", refine ? 0 : 1,
                        "   0   0   1   0   0   0   0   0   0   0   0");
  l[at("!Ipr") + 1] = f("(a,i4,a)", "   0   0   1   1   0   0  -4   0   0   0   0", refine ? -3 : 0,
                        "   0   0   0   0   0");
  l[at("!NCY") + 1] =
      "  5  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000   110.0000   0.000   0.000";
  l[at("      11    !Number")] =
      f("(i8,a)", refine ? last + 4 : 0, "    !Number of refined parameters");
  l[at("!  Zero") + 1] = f("(a,f6.2,a)", "  0.0080 ", code(last + 1),
                           "  0.00000   0.00  0.00000   0.00 0.000000    0.00   0");
  l[at("!   Background") + 2] =
      f("(3f8.2,a)", code(last + 2), code(last + 3), code(last + 4), "  0.00  0.00  0.00");
  l[at("F m -3 m")] = f("(a25,a)", c.group, "<--Space group symbol");
  const std::size_t atoms = at("Na1");
  for (std::size_t k = 0; k < 2; ++k) {
    const Atom_Line& a = c.atoms[k];
    l[atoms + 2 * k] = f("(a6,1x,a4,1x,3f9.5,a,f9.6,a)", a.label, a.type, a.x[0], a.x[1], a.x[2],
                         "  0.64000 ", a.occ, "   0   0   0    0");
  }
  l[at("!  Scale") + 2] =
      f("(f12.5,a)", code(1), "     0.000     0.000     0.000     0.000     0.000");
  l[at("!       U") + 2] =
      "       0.000      0.000      0.000      0.000      0.000      0.000      0.000";
  const std::size_t cell = at("!     a");
  l[cell + 1] = f("(6f11.6)", c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
  l[cell + 2] = f("(3f11.5,a)", code(c.numbers[0]), code(c.numbers[1]), code(c.numbers[2]),
                  "    0.00000    0.00000    0.00000");
  std::string t;
  for (const std::string& s : l) t += s + "\n";
  return t;
}

// The simulated pattern of a calculation in the data-file layout of the
// example: a title, start, step and end, the counts.
void Data_File_Of_Simulation(const fs::path& sim, const fs::path& dat) {
  const auto l = Engine_Test::Read_Lines(sim);
  ASSERT_FALSE(l.empty());
  std::string t = "Simulated pattern\n" + l[0].substr(0, 48) + "\n";
  for (std::size_t i = 1; i < l.size(); ++i) t += l[i] + "\n";
  Engine_Test::Write_Text_File(dat, t);
}

class Cell_Volume_Runs : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

}  // namespace

TEST_F(Cell_Volume_Runs, TheVolumeDeviationFollowsTheLengthsThatShareARefinedParameter) {
  const std::vector<Volume_Case> cases = {
      {"cubic",
       "F m -3 m",
       {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
       {{{"Na1", "NA", {0, 0, 0}, 1.0f / 48}, {"Cl1", "CL", {0.5f, 0.5f, 0.5f}, 1.0f / 48}}},
       {2, 2, 2}},
      {"tetragonal",
       "P 4/m m m",
       {4.0f, 4.0f, 5.9f, 90, 90, 90},
       {{{"Na1", "NA", {0, 0, 0}, 1.0f / 16}, {"Cl1", "CL", {0.5f, 0.5f, 0.5f}, 1.0f / 16}}},
       {2, 2, 3}},
      {"hexagonal",
       "P 6/m m m",
       {4.1f, 4.1f, 3.2f, 90, 90, 120},
       {{{"Na1", "NA", {0, 0, 0}, 1.0f / 24},
         {"Cl1", "CL", {1.0f / 3, 2.0f / 3, 0.5f}, 2.0f / 24}}},
       {2, 2, 3}},
      {"orthorhombic",
       "P m m m",
       {4.0f, 4.6f, 5.3f, 90, 90, 90},
       {{{"Na1", "NA", {0, 0, 0}, 1.0f / 8}, {"Cl1", "CL", {0.5f, 0.5f, 0.5f}, 1.0f / 8}}},
       {2, 3, 4}},
  };
  for (const Volume_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = c.name;
    fs::create_directories(dir);
    Engine_Test::Write_Text_File(dir / "calc.pcr", Case_Control_File(c, false));
    ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, "calc"), 0);
    Data_File_Of_Simulation(dir / "calc.sim", dir / "nacl.dat");
    Engine_Test::Write_Text_File(dir / "nacl.pcr", Case_Control_File(c, true));
    ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, "nacl"), 0);

    // The lengths and their deviations from the parameter list, grouped by
    // their refined parameter; each relative deviation counts once per
    // length of its group.
    std::map<int, std::pair<double, double>> parameter;  // number -> value, sigma
    for (const Engine_Test::Listed_Parameter& p : Engine_Test::Listed_Parameters(dir / "nacl.out"))
      parameter[p.number] = {p.value, p.sigma};
    std::map<int, double> relative;
    for (const int n : c.numbers) {
      ASSERT_TRUE(parameter.count(n)) << n;
      relative[n] += parameter[n].second / parameter[n].first;
    }
    double sum = 0;
    for (const auto& [n, r] : relative) sum += r * r;

    // The sequential summary: the volume and its deviation.
    double volume = 0, sigma = 0;
    for (const std::string& l : Engine_Test::Read_Lines(dir / "nacl.seq"))
      if (const auto at = l.find("Unit_Cell_Volume:"); at != std::string::npos)
        std::istringstream(l.substr(at + 17)) >> volume >> sigma;
    ASSERT_GT(volume, 0.0);
    const double want = volume * std::sqrt(sum);
    EXPECT_NEAR(sigma, want, 2e-4 * want);
    // The listing's last phase line: "Vol:  V( s)".
    std::string listed;
    for (const std::string& l : Engine_Test::Read_Lines(dir / "nacl.out"))
      if (const auto at = l.find("Vol:"); at != std::string::npos) listed = l.substr(at);
    const auto open = listed.find('('), close = listed.find(')');
    ASSERT_NE(close, std::string::npos) << listed;
    EXPECT_NEAR(std::stod(listed.substr(open + 1, close - open - 1)), want, 5.1e-4) << listed;
  }
}
