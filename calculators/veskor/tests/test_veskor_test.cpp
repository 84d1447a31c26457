// The space-group test against gemmi's absences on cctbx's intensities
// (tools/calculators/veskor_reference.py), its rules at their edges and
// its report.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
  int position, number, absences, peaks, outliers;
};

// The true group of noisy data and the score it has at the top of the
// list, the cell and the crystal system of the run.
struct Truth {
  int number = 0, score = 0;
  std::array<float, 6> cell{};
  char system = ' ';
};

std::vector<Expected> Read_Expected(const std::string& name, Truth* truth = nullptr) {
  std::ifstream in(Calculator_Test::Data(name));
  std::vector<Expected> v;
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    if (line.rfind("true", 0) == 0) {
      std::string word;
      Truth t;
      l >> word >> t.number >> t.score >> word;
      for (float& x : t.cell) l >> x;
      l >> word >> t.system;  // "system M" of the single-crystal data
      if (truth) *truth = t;
      continue;
    }
    Expected e{};
    if (l >> e.position >> e.number >> e.absences >> e.peaks >> e.outliers) v.push_back(e);
  }
  return v;
}

// The accepted list of a run against the reference, line by line.
void Expect_List(const Test_Result& r, const std::vector<Expected>& expected, bool powder) {
  ASSERT_EQ(r.accepted.size(), expected.size());
  int largest = 0;
  for (const Expected& e : expected) largest = std::max(largest, e.peaks);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.accepted[i].table_position, expected[i].position);
    EXPECT_EQ(r.accepted[i].absences, expected[i].absences);
    EXPECT_EQ(r.accepted[i].outliers, expected[i].outliers);
    if (powder) {
      EXPECT_EQ(r.accepted[i].peaks, expected[i].peaks);
      EXPECT_FLOAT_EQ(r.accepted[i].merit, static_cast<float>(largest) / expected[i].peaks);
    }
  }
}

// The true group ranks first, or level with the first: its number is
// accepted with the score of the top of the list.
void Expect_True_Group_First(const Test_Result& r, const Truth& t) {
  ASSERT_FALSE(r.accepted.empty());
  EXPECT_EQ(r.accepted.front().Score(), t.score);
  const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
  const auto mine = std::find_if(r.accepted.begin(), r.accepted.end(), [&](const Candidate& c) {
    return table[static_cast<std::size_t>(c.table_position - 1)].SG_Number == t.number;
  });
  ASSERT_NE(mine, r.accepted.end());
  EXPECT_EQ(mine->Score(), t.score);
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
    Expect_List(r, Read_Expected(c.expected), c.powder);
    EXPECT_TRUE(r.report_written);
    EXPECT_EQ(r.file_lines, Calculator_Test::Lines("run.spg"));
  }
}

// Single-crystal data of twenty groups of every system with noise and one
// reflection against the group's absences at 6 % of the strongest (above
// three sigma and the threshold): the true group is accepted and ranks
// first, its absences outweighing the one outlier; the cell tells the
// settings that fit it.
TEST(VeskorTest, NoisyDataOfTwentyGroupsRankTheTrueGroupFirst) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Calculator_Test::Data(""))) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("noisy_", 0) != 0 || entry.path().extension() != ".expected") continue;
    ++files;
    SCOPED_TRACE(name);
    Truth t;
    const auto expected = Read_Expected(name, &t);
    Scratch_Dir dir("veskor_noisy");
    Veskor_Settings s = Default_Settings();
    s.reflections_file = Calculator_Test::Data(entry.path().stem().string() + ".hkl");
    s.code = "noisy";
    s.format_code = 1;
    s.crystal_system = t.system;
    s.cell = t.cell;
    Test_Result r;
    const Outcome o = Test_Space_Groups(s, r);
    ASSERT_TRUE(o.ok) << o.message;
    Expect_List(r, expected, false);
    Expect_True_Group_First(r, t);
    // The outlier is named in the report.
    const auto& top = r.accepted.front();
    EXPECT_EQ(top.outliers == 1,
              Setting_Line(top, false, r.reflections).find("against") != std::string::npos);
  }
  EXPECT_EQ(files, 20);
}

// Powder data: P a -3 ranks above P n -3 by the absences it explains (the
// fewest peaks no longer decide first), and the settings on rhombohedral
// axes, which do not keep a hexagonal cell, are not tested for P 31 2 1.
TEST(VeskorTest, PowderDataRankByAbsencesAndSettingsFitTheCell) {
  for (const char* name : {"pa-3_powder", "p3121_powder"}) {
    SCOPED_TRACE(name);
    Truth t;
    const auto expected = Read_Expected(std::string(name) + ".expected", &t);
    Scratch_Dir dir("veskor_powder_rank");
    Veskor_Settings s = Default_Settings();
    s.reflections_file = Calculator_Test::Data(std::string(name) + ".int");
    s.code = "powder";
    s.powder = true;
    s.crystal_system = name[1] == 'a' ? 'C' : 'R';
    s.wavelength = 1.5406f;
    s.cell = t.cell;
    s.maximum_angle = 60.0f;
    s.fwhm_factor = 1.5f;
    Test_Result r;
    const Outcome o = Test_Space_Groups(s, r);
    ASSERT_TRUE(o.ok) << o.message;
    Expect_List(r, expected, true);
    Expect_True_Group_First(r, t);
    const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
    if (s.crystal_system == 'C') {
      EXPECT_EQ(table[static_cast<std::size_t>(r.accepted.front().table_position - 1)].SG_Number,
                205);
      EXPECT_EQ(r.not_kept, 0);
    } else {
      int rhombohedral = 0;
      for (int p = 495; p <= 526; ++p)
        rhombohedral +=
            table[static_cast<std::size_t>(p - 1)].Hall_Symbol.find('*') != std::string::npos;
      EXPECT_EQ(rhombohedral, 7);
      EXPECT_EQ(r.not_kept, rhombohedral);
      const auto lines = Calculator_Test::Lines("powder.spg");
      EXPECT_NE(std::find(lines.begin(), lines.end(), "    Not fitting the cell metric :   7"),
                lines.end());
    }
  }
}

// A cell whose beta is not 90 fits the unique axis b only.
TEST(VeskorTest, AMonoclinicCellFitsItsUniqueAxis) {
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({6.1f, 7.3f, 8.2f}, {90.0f, 104.5f, 90.0f}, cell);
  for (const auto& [symbol, kept] : std::vector<std::pair<const char*, bool>>{{"P 1 21/c 1", true},
                                                                              {"P 1 1 21/a", false},
                                                                              {"P 21/b 1 1", false},
                                                                              {"P m m m", false},
                                                                              {"P -1", true}}) {
    ORBX_Space_Groups::SpaceGroup_Record g;
    ORBX_Space_Groups::Set_SpaceGroup(symbol, g);
    EXPECT_EQ(Keeps_Metric(g, cell), kept) << symbol;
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
  // alone in capitals, 10 blanks, the Hall symbol, the absences I8 and the
  // outliers I9.
  const std::string first = "        14" + std::string(19, ' ') + "P 1 21/c 1  " +
                            std::string(10, ' ') + "-P 2ybc        " + "      39" + "        0";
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
  EXPECT_EQ(Calculator_Test::Lines("pnma.spg"),
            Calculator_Test::Lines(Calculator_Test::Data("pnma.spg")));
  // The powder conditions, the title from the file, the merit column.
  const auto& w = r.window_lines;
  EXPECT_NE(std::find(w.begin(), w.end(), "                Maximum angle       :  60.0000"),
            w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), "                Number of FWHMs     :   1.5000"),
            w.end());
  // The title takes the file's first line, 80 characters of it.
  EXPECT_EQ(s.title,
            "Pattern of a Pnma perovskite, Lambda: 1.5406  CELL: 7.4800 5.6200 5.3300 90 90 9");
  // Heading, rule and the 24 settings, the most absences explained (P b n
  // a, 14, also the fewest distinct peaks: 31 of the largest count 51)
  // first: the merit F8.2, the absences I10, the outliers I9.
  EXPECT_EQ(w[w.size() - 26],
            "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit  Absences "
            "Outliers");
  const std::string& best = w[w.size() - 24];
  EXPECT_EQ(best.substr(0, 10), "        60");
  EXPECT_EQ(best.substr(best.size() - 27),
            Format_IO::Write("(f8.2)", 51.0f / 31.0f) + "        14        0");
}

TEST(VeskorTest, ThresholdAndGoodnessRulesAtTheirEdges) {
  // 0 k 0 with k even at 1000 (the maximum; threshold 3 %: minimum 30),
  // and 0 3 0, absent for the 21 along b of P 1 21 1 (row 19, number 4).
  // Against row 19 (and row 20, the same group) 0 3 0 is an outlier: of
  // number 4, P 1 1 21 (row 21), which allows 0 3 0, scores higher.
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
    std::snprintf(buf, sizeof buf, "%d 0 0 1 %f 1.0 %f 0.1\n", i + 1,
                  i == 7 ? 1.0e6 : 100.0 * (i + 1), tth[i]);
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
  EXPECT_EQ(o.message,
            "Too few GOOD reflections! \r\n... diminish de value of DFW, now DFW=   1.5000");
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
      {"count below five", "title\n4\n", true, 1.5f,
       "The number of reflections read  4 is too low!", Box_Kind::Error, true},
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
