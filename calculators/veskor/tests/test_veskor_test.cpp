// The space-group test against gemmi's absences on cctbx's intensities
// (tools/calculators/veskor_reference.py), its rules at their edges and
// its report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "calculators/test_support/calculator_test_support.h"
#include "calculators/veskor/veskor.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/format_io.h"

using namespace Veskor;
using Calculator_Test::Scratch_Dir;

namespace {

struct Expected {
  int position, number, absences, peaks;
};

std::vector<Expected> Read_Expected(const std::string& name) {
  std::ifstream in(Calculator_Test::Data(name));
  std::vector<Expected> v;
  Expected e{};
  while (in >> e.position >> e.number >> e.absences >> e.peaks) v.push_back(e);
  return v;
}

std::string Write(const std::string& name, const std::string& text) {
  Calculator_Test::Write_File(name, text);
  return name;
}

// n single-crystal reflections h 0 0 (h = 1..n) of intensity 1000 and
// sigma 1, then the given lines.
std::string Shelx(int n, const std::string& extra) {
  std::ostringstream o;
  char buf[64];
  for (int h = 1; h <= n; ++h) {
    std::snprintf(buf, sizeof buf, "%4d%4d%4d%8.2f%8.2f\n", h, 0, 0, 1000.0, 1.0);
    o << buf;
  }
  return o.str() + extra;
}

}  // namespace

TEST(VeskorTest, AcceptedSettingsAndRankingEqualGemmisAbsences) {
  struct Case {
    const char* data;
    const char* expected;
    int format;
    bool powder;
    char system;
  };
  const Case cases[] = {
      {"p21c.hkl", "p21c.expected", 0, false, 'M'},
      {"p21c_cif.cif", "p21c.expected", 2, false, 'M'},
      {"c2c.hkl", "c2c.expected", 1, false, 'M'},
      {"c2c_pycifrw.cif", "c2c.expected", 2, false, 'M'},
      {"pnma_powder.int", "pnma_powder.expected", 0, true, 'O'},
      // Data of monoclinic settings other than the standard one: P 1 1 21/a
      // ranks first, C 2/c is found in its I setting.
      {"p1121a.hkl", "p1121a.expected", 0, false, 'M'},
      {"i12a1.hkl", "i12a1.expected", 1, false, 'M'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    Scratch_Dir dir("veskor_ref");
    Veskor_Settings s = Default_Settings();
    s.reflections_file = Calculator_Test::Data(c.data);
    s.code = "run";
    s.format_code = c.format;
    s.cif = c.format == 2;
    s.powder = c.powder;
    s.crystal_system = c.system;
    if (c.powder) {
      s.wavelength = 1.5406f;
      s.cell = {7.48f, 5.62f, 5.33f, 90.0f, 90.0f, 90.0f};
      s.maximum_angle = 60.0f;
      s.fwhm_factor = 1.5f;
    }
    Test_Result r;
    const Outcome o = Test_Space_Groups(s, r);
    ASSERT_TRUE(o.ok) << o.message;
    const auto expected = Read_Expected(c.expected);
    ASSERT_EQ(r.accepted.size(), expected.size());
    const int largest = c.powder ? std::max_element(expected.begin(), expected.end(), [](auto& a, auto& b) {
                                     return a.peaks < b.peaks;
                                   })->peaks
                                 : 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r.accepted[i].table_position, expected[i].position);
      EXPECT_EQ(r.accepted[i].absences, expected[i].absences);
      if (c.powder) {
        EXPECT_EQ(r.accepted[i].peaks, expected[i].peaks);
        EXPECT_FLOAT_EQ(r.accepted[i].merit, static_cast<float>(largest) / expected[i].peaks);
      }
    }
    EXPECT_TRUE(r.report_written);
    EXPECT_EQ(r.file_lines, Calculator_Test::Lines("run.spg"));
  }
}

TEST(VeskorTest, ReportLayout) {
  Scratch_Dir dir("veskor_report");
  Veskor_Settings s = Default_Settings();
  std::filesystem::copy_file(Calculator_Test::Data("p21c.hkl"), "p21c.hkl");
  s.reflections_file = "p21c";
  s.code = "p21c";
  s.title = "P 21/c crystal";
  Test_Result r;
  ASSERT_TRUE(Test_Space_Groups(s, r).ok);
  const auto lines = Calculator_Test::Lines("p21c.spg");
  const auto golden = Calculator_Test::Lines(Calculator_Test::Data("p21c.spg"));
  // The banner's credit line names our program and library; the rest is
  // held line by line.
  ASSERT_EQ(lines.size(), golden.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], golden[i]) << i + 1;
  // The accepted list: I10, 19 blanks, the symbol with its lattice letter
  // alone in capitals, 10 blanks, the Hall symbol, I8.
  const std::string first = "        14" + std::string(19, ' ') + "P 1 21/c 1  " + std::string(10, ' ') +
                            "-P 2ybc        " + "      39";
  EXPECT_NE(std::find(lines.begin(), lines.end(), first), lines.end());
  EXPECT_EQ(r.window_lines.front(), "    ");
  EXPECT_EQ(r.window_lines[r.window_lines.size() - 8], first);
  EXPECT_EQ(r.window_lines.back(), lines.back());
  // The window has no reflection list.
  EXPECT_LT(r.window_lines.size(), 60u);
  EXPECT_EQ(lines.size(), 530u);
}

TEST(VeskorTest, PowderReportLayout) {
  Scratch_Dir dir("veskor_powder_report");
  std::filesystem::copy_file(Calculator_Test::Data("pnma_powder.int"), "pnma.int");
  Veskor_Settings s = Default_Settings();
  s.reflections_file = "pnma.int";
  s.code = "pnma";
  s.powder = true;
  s.crystal_system = 'O';
  s.wavelength = 1.5406f;
  s.cell = {7.48f, 5.62f, 5.33f, 90.0f, 90.0f, 90.0f};
  s.maximum_angle = 60.0f;
  Test_Result r;
  ASSERT_TRUE(Test_Space_Groups(s, r).ok);
  EXPECT_EQ(Calculator_Test::Lines("pnma.spg"), Calculator_Test::Lines(Calculator_Test::Data("pnma.spg")));
  // The powder conditions, the title from the file, the merit column.
  const auto& w = r.window_lines;
  EXPECT_NE(std::find(w.begin(), w.end(), "                Maximum angle       :  60.0000"), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), "                Number of FWHMs     :   1.5000"), w.end());
  // The title takes the file's first line, 80 characters of it.
  EXPECT_EQ(s.title, "Pattern of a Pnma perovskite, Lambda: 1.5406  CELL: 7.4800 5.6200 5.3300 90 90 9");
  // Heading, rule and the 24 settings, the fewest distinct peaks (P b n a,
  // 31 of the largest count 51) first.
  EXPECT_EQ(w[w.size() - 26], "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit ");
  const std::string& best = w[w.size() - 24];
  EXPECT_EQ(best.substr(0, 10), "        60");
  EXPECT_EQ(best.substr(best.size() - 8), Format_IO::Write("(f8.2)", 51.0f / 31.0f));
}

TEST(VeskorTest, ThresholdAndGoodnessRulesAtTheirEdges) {
  // 0 k 0 with k even at 1000 (the maximum; threshold 3 %: minimum 30),
  // and 0 3 0, absent for the 21 along b of P 1 21 1 (row 19, number 4).
  // A rejected row 19 takes row 20 (the same group) with it, and number 4
  // is then accepted as P 1 1 21 (row 21), which allows 0 3 0.
  struct Case {
    const char* what;
    const char* line;
    int row;
    int absences;
  };
  const Case cases[] = {
      {"good and above the minimum rejects", "   0   3   0   31.00    1.00\n", 21, 0},
      {"exactly the minimum neither counts nor rejects", "   0   3   0   30.00    1.00\n", 19, 0},
      {"good and below the minimum counts", "   0   3   0   29.00    1.00\n", 19, 1},
      {"weak (not above 3 sigma) counts, whatever its size", "   0   3   0  500.00  200.00\n", 19,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Dir dir("veskor_edges");
    std::string text;
    char buf[64];
    for (int k = 2; k <= 12; k += 2) {
      std::snprintf(buf, sizeof buf, "%4d%4d%4d%8.2f%8.2f\n", 0, k, 0, 1000.0, 1.0);
      text += buf;
    }
    Veskor_Settings s = Default_Settings();
    s.reflections_file = Write("edge.hkl", text + c.line);
    s.code = "edge";
    s.check_centred = false;
    Test_Result r;
    ASSERT_TRUE(Test_Space_Groups(s, r).ok);
    int row = 0, absences = -1;
    for (const auto& a : r.accepted) {
      const auto& t = ORBX_Group_Tables::SpaceGroup_Settings_Table()[a.table_position - 1];
      EXPECT_EQ(t.HM_Symbol[0], 'P');  // the centred box is unticked
      if (t.SG_Number == 4) row = a.table_position, absences = a.absences;
    }
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(absences, c.absences);
  }
}

TEST(VeskorTest, PowderReadingStopsBeyondTheAngleAndGoodnessNeedsGaps) {
  Scratch_Dir dir("veskor_powder");
  // 20 announced; the 8th lies beyond 40 + 1.5 * 0.1; the 3rd is within s
  // of the 4th.
  std::string text = "Title line\n20\n";
  const double tth[] = {10, 12, 14, 14.1, 18, 20, 22, 60, 62};
  for (int i = 0; i < 9; ++i) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d 0 0 1 %f 1.0 %f 0.1\n", i + 1, i == 7 ? 1.0e6 : 100.0 * (i + 1),
                  tth[i]);
    text += buf;
  }
  Veskor_Settings s = Default_Settings();
  s.reflections_file = Write("pow.int", text);
  s.code = "pow";
  s.powder = true;
  s.wavelength = 1.54f;
  s.cell = {5, 5, 5, 90, 90, 90};
  s.crystal_system = 'C';
  Test_Result r;
  const Outcome o = Test_Space_Groups(s, r);
  ASSERT_EQ(r.reflections.refl.size(), 7u);
  EXPECT_FLOAT_EQ(r.reflections.maximum_intensity, 700.0f);
  const short want[] = {1, 1, 0, 0, 1, 1, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r.reflections.refl[i].goodness, want[i]) << i;
  EXPECT_EQ(s.title, "Title line");
  // Four good reflections are too few: the run ends with the stop box,
  // and the file holds the header and the list of reflections 1 to 6.
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.box, Box_Kind::Stop);
  EXPECT_EQ(o.message, "Too few GOOD reflections! \r\n... diminish de value of DFW, now DFW=   1.5000");
  const auto lines = Calculator_Test::Lines("pow.spg");
  EXPECT_EQ(lines.back(), "       6   0   0    600.0000      1.0000     20.0000      0.1000   1");
}

TEST(VeskorTest, RunsThatEndWithAMessage) {
  struct Case {
    const char* what;
    std::string text;
    bool powder;
    float wavelength;
    const char* message;
    Box_Kind box;
    bool empty_report;
  };
  const Case cases[] = {
      {"unreadable count", "title\nmany\n", true, 1.5f,
       "Error reading the number of reflections in file in.int", Box_Kind::Error, true},
      {"count below five", "title\n4\n", true, 1.5f, "The number of reflections read  4 is too low!",
       Box_Kind::Error, true},
      {"wavelength zero for powder data", "title\n10\n", true, 0.0f,
       "The wavelength must be above zero to rank the settings of powder data", Box_Kind::Error,
       false},
      {"too few good single-crystal reflections", Shelx(4, ""), false, 0.0f,
       "Too few GOOD reflections! \r\nHumm..., re-measure your crystal!", Box_Kind::Stop, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Dir dir("veskor_errors");
    Veskor_Settings s = Default_Settings();
    s.reflections_file = Write("in.int", c.text);
    s.code = "out";
    s.powder = c.powder;
    s.wavelength = c.wavelength;
    s.cell = {5, 5, 5, 90, 90, 90};
    Test_Result r;
    const Outcome o = Test_Space_Groups(s, r);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.box, c.box);
    if (c.empty_report) {
      EXPECT_TRUE(Calculator_Test::Lines("out.spg").empty());
    }
  }
  Scratch_Dir dir("veskor_missing");
  Veskor_Settings s = Default_Settings();
  s.reflections_file = "nothing";
  Test_Result r;
  const Outcome o = Test_Space_Groups(s, r);
  EXPECT_EQ(o.message, "Sorry, not found the reflection file nothing.hkl");
  EXPECT_TRUE(dir.Files().empty());
}

TEST(VeskorTest, NoSystemTestsNothing) {
  Scratch_Dir dir("veskor_nosystem");
  Veskor_Settings s = Default_Settings();
  s.reflections_file = Write("x.hkl", Shelx(8, ""));
  s.code = "x";
  s.crystal_system = ' ';
  Test_Result r;
  ASSERT_TRUE(Test_Space_Groups(s, r).ok);
  EXPECT_EQ(r.tested, 0);
  EXPECT_TRUE(r.accepted.empty());
  const auto lines = Calculator_Test::Lines("x.spg");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " => LIST OF POSSIBLE SPACE GROUPS, a total of   0 groups are possible"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    Number of Space Group tested:   0"),
            lines.end());
}
