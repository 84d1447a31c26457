// The run set-up's listing in whole KestranoC runs on the bundled NaCl
// example, changed line by line where a case needs it: the stop of a
// calculated pattern with more points than the arrays hold, the atom
// lines of the cell content, the additional background profiles of
// X-Y-sigma data, whose unread records are each named on the screen, and
// the scattering factors that the control file supplies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"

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

// Six header lines, then one "x value [sigma]" record for each of the
// points 1..`last` of 2theta 10 by 0.5; the record of point `bad` holds no
// number.
std::string Xy_File(int last, const std::string& value, int bad = 0) {
  std::string t = "! 1\n! 2\n! 3\n! 4\n! 5\n! 6\n";
  for (int i = 1; i <= last; ++i)
    t += Format_IO::Write("(f8.2)", 10.0f + 0.5f * static_cast<float>(i - 1)) +
         (i == bad ? " x" : " " + value) + "\n";
  return t;
}

// X-Y-sigma data (Ins 10) of 61 points with two additional background
// profiles (MORE 2), one cycle with nothing refined: the first profile
// ends three points short, the second also holds a record that is not a
// number.  Every point not read has its own line, in the order read.
TEST_F(Setup_Runs, EveryUnreadPointOfAnXySigmaProfileIsNullifiedOnItsOwnLine) {
  Write_Example("xy",
                {{"   0   0   1   1   1   0  -4   0   0   3   0",
                  "   0   0   1   1   1   0  -4   0   0   3  10"},
                 {" 30  0.10", "  1  0.10"},
                 {"      11    !Number", "       0    !Number"},
                 {"  0.0080  81.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0",
                  "  0.0080   0.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   2\n"
                  "   2     10.0000     20.0000\n"
                  "          0.0000      0.0000"},
                 {"   91.00  101.00  111.00", "    0.00    0.00    0.00"},
                 {"    11.00000", "     0.00000"},
                 {"      31.000     41.000     51.000     61.000     71.000",
                  "       0.000      0.000      0.000      0.000      0.000"},
                 {"    21.00000   21.00000   21.00000", "     0.00000    0.00000    0.00000"}});
  constexpr int Points = 61;
  Engine_Test::Write_Text_File("xy.dat", Xy_File(Points, "500 22.36"));
  Engine_Test::Write_Text_File("xy_1.bac", Xy_File(Points - 3, "1.0"));
  Engine_Test::Write_Text_File("xy_2.bac", Xy_File(Points - 3, "2.0", 30));
  ASSERT_EQ(Run("xy"), 0) << Engine_Test::Log_Tail("xy.term");
  const std::string text = " Read background has been nullified at point: ";
  std::vector<std::string> nullified;
  for (const std::string& l : Engine_Test::Read_Lines("xy.term"))
    if (const auto at = l.find(text); at != std::string::npos) nullified.push_back(l.substr(at));
  std::vector<std::string> want;
  for (int i : {59, 60, 61, 30, 59, 60, 61}) want.push_back(text + Format_IO::Write("(i6)", i));
  EXPECT_EQ(nullified, want);
  EXPECT_TRUE(
      Has(Engine_Test::Read_Lines("xy.out"), " => Additional background profiles read :  2"));
}

// The intensities of the listing's reflection table by h, k, l.
std::map<std::tuple<int, int, int>, double> Listed_Intensities(const std::string& listing) {
  std::map<std::tuple<int, int, int>, double> out;
  bool table = false;
  for (const std::string& l : Engine_Test::Read_Lines(listing)) {
    if (l.rfind("   No.  Code     H   K   L  Mult     Hw         2theta      Icalc", 0) == 0) {
      table = true;
      continue;
    }
    if (!table || l.empty()) continue;
    std::istringstream w(l);
    int no = 0, code = 0, h = 0, k = 0, m = 0, mult = 0;
    double hw = 0, two_theta = 0, icalc = 0;
    if (!(w >> no >> code >> h >> k >> m >> mult >> hw >> two_theta >> icalc)) {
      if (!out.empty()) break;
      continue;
    }
    out[{h, k, m}] = icalc;
  }
  return out;
}

// The pattern calculation of the example with the scattering factor of Na
// supplied by the control file: for X-rays as a table for linear
// interpolation (Nsc -1, abscissa 2000 sin(theta)/lambda) or as
// coefficients (Nsc 1), each with its own f' and f''; for neutrons as a
// scattering length (the scale raised to list the intensities to four
// digits).  Every reflection's intensity changes from that of the run with
// the internal data by the ratio of |F|^2 that numpy gives
// (tools/run_setup/make_additional_scattering_reference.py), and Na is no
// longer taken from the internal table.
TEST_F(Setup_Runs, SuppliedScatteringFactorsReplaceTheInternalOnes) {
  std::map<std::tuple<int, int, int>, std::vector<double>> reference;
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) +
                   "/tests/data/additional_scattering_reference.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    int h = 0, k = 0, l = 0;
    std::vector<double> ratios(3);
    if (w >> tag >> h >> k >> l >> ratios[0] >> ratios[1] >> ratios[2] && tag == "refl")
      reference[{h, k, l}] = ratios;
  }
  ASSERT_EQ(reference.size(), 15u);

  const std::string job = "   0   7   1   0   0   0";
  const std::string cycles =
      " 30  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000   110.0000   0.000   0.000";
  const std::string scale = "  0.011500";
  struct Case {
    const char* code;
    std::string job, scale, entry;
    std::size_t column;  // of the reference
    std::string internal_na;
  };
  const std::string xray_na =
      " NA      4.7626   3.2850   3.1736   8.8422   1.2674   0.3136   1.1128 129.4240   0.6760"
      "  10.9924  11.0000   0.1300   0.1240";
  const Case cases[] = {
      {"tab", "   2   7   1   0   0  -1", scale,
       "NA    0.50000    0.30000   0\n    0.000  20.0\n  500.000  15.0\n 2000.000  12.0\n"
       "  -100.0",
       0, xray_na},
      {"coe", "   2   7   1   0   0   1", scale,
       "NA    0.50000    0.30000   0\n   6.0   2.0   4.0  10.0   0.0   0.0   0.0   0.0   1.0", 1,
       xray_na},
      {"neu", "   3   7   1   0   0   1", " 11.500000", "NA    0.50000    0.00000   0", 2,
       " NA     0.3630"}};
  for (const Case& c : cases) {
    const std::string code = c.code;
    const std::string internal_job = c.job.substr(0, 20) + "   0";
    Write_Example(code + "_internal", {{job, internal_job}, {scale, c.scale}});
    ASSERT_EQ(Run(code + "_internal"), 0) << Engine_Test::Log_Tail(code + "_internal.term");
    EXPECT_TRUE(Has(Engine_Test::Read_Lines(code + "_internal.out"), c.internal_na)) << code;
    const auto internal = Listed_Intensities(code + "_internal.out");
    ASSERT_EQ(internal.size(), reference.size()) << code;

    Write_Example(code, {{job, c.job},
                         {scale, c.scale},
                         {cycles, cycles + "\n!Additional scattering factors\n" + c.entry}});
    ASSERT_EQ(Run(code), 0) << Engine_Test::Log_Tail(code + ".term");
    EXPECT_FALSE(Has(Engine_Test::Read_Lines(code + ".out"), c.internal_na)) << code;
    const auto supplied = Listed_Intensities(code + ".out");
    ASSERT_EQ(supplied.size(), internal.size()) << code;
    for (const auto& [hkl, intensity] : internal) {
      const auto [h, k, l] = hkl;
      const double ratio = reference.at(hkl)[c.column];
      const double ours = supplied.at(hkl);
      // Both intensities are listed to 0.1.
      EXPECT_NEAR(ours / intensity, ratio, ratio * (0.06 / intensity + 0.06 / ours) + 1e-4)
          << code << " " << h << " " << k << " " << l;
    }
  }
}

}  // namespace
