// The pattern files beside the profile file, on patterns built in the
// engine's records: the IGOR text (levels, offsets, blocks, names, a golden
// file with a fixed date), the plain files of the three forms (names,
// excluded regions, tick levels, read back), the observed-calculated table
// (its pages) and the calculated-pattern file (index range, value formats).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/run/front_end_state.h"
#include "engine/run_driver/run_driver.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "text_math/format_io.h"

namespace {

using namespace Data_Model;
namespace fs = std::filesystem;

struct Reflection {
  int phase, h, k, l;
  float position;
  int ihkl = 0;
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Text_Of(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Plot_Files_Test : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;

  // npts points from thmin by step; Y from `y`, YC = Y - `diff`(x),
  // background 10; the reflections given.
  void Build(int npts, float thmin, float step, const std::function<float(float)>& y,
             const std::function<float(float)>& diff, const std::vector<Reflection>& refl,
             int nphase = 1) {
    Engine_Test::Fresh_Run({.NPAT = 1, .MaxPOINT = 2100, .MaxREFLT = 400});
    Run_Services::Front_End().pcr_code = "abc";
    Run_Services::Front_End().data_name[1] = "abcdata";
    Global().NPHASE = nphase;
    Global().NPATT = 1;
    Global().Title = "COMM Sample A";
    for (int i = 1; i <= nphase; ++i) Phase(i).Phase_Title = "Phase number " + std::to_string(i);
    Pattern_Record& pr = Pattern(1);
    pr.JOBTYP = 0;
    pr.NPTS = npts;
    pr.Thmin = thmin;
    pr.Step = step;
    pr.Thmax = thmin + step * static_cast<float>(npts - 1);
    pr.ConstantStep = 1;
    Dynamic_Arrays& A = Arrays();
    for (int i = 1; i <= npts; ++i) {
      const float x = thmin + step * static_cast<float>(i - 1);
      A.TXV(i, 1) = x;
      A.BK(i, 1) = 10.0f;
      A.Y(i, 1) = y(x);
      A.YC(i, 1) = y(x) - diff(x);
      A.VAR(i, 1) = std::max(1.0f, y(x));
    }
    for (std::size_t j = 0; j < refl.size(); ++j) {
      const Reflection& r = refl[j];
      const int n = static_cast<int>(j) + 1;
      A.IREFS(n, 1) = Profiles::Encode_Reflection({r.phase, 1, r.h, r.k, r.l});
      A.REFS(n, 2, 1) = r.position;
      A.REFS(n, 4, 1) = 2.0f;
      A.IHKL(n, 1) = r.ihkl;
    }
  }
  static float Ymax() {
    float m = 0;
    for (int i = 1; i <= Pattern(1).NPTS; ++i)
      m = std::max({m, Arrays().Y(i, 1), Arrays().YC(i, 1)});
    return m;
  }
};

// ---- IGOR text -------------------------------------------------------------

// Two phases, largest intensity 3000, largest difference 150, a region
// reaching beyond the pattern: the golden file of a fixed date.
TEST_F(Plot_Files_Test, IgorTextOfTwoPhasesEqualsItsGoldenFile) {
  Build(
      5, 20.0f, 1.0f, [](float x) { return x == 22.0f ? 3000.0f : 100.0f * x; },
      [](float x) { return x == 23.0f ? 150.0f : 1.5f; },
      {{1, 1, 1, 1, 21.5f}, {2, 2, 0, 0, 22.25f}, {1, 2, 2, 0, 23.5f}}, 2);
  Pattern(1).NEXCRG = 1;
  Pattern(1).Excl_Low[1] = 0.0f;
  Pattern(1).Excl_High[1] = 20.5f;
  Pattern(1).Agreement.All.Chi2 = 1.234f;
  const std::vector<std::string> lines =
      Pattern_Files::Igor_Lines(Data_Model::Records(), 1, 3, "27/12/2026", "14:05:09.4");
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  EXPECT_EQ(text, Text_Of(fs::path(ORBX_TEST_DATA_DIR) / "tests/data/igor_two_phases.txt"));
  // The levels of the Part's example: g = 100, q = 25.
  EXPECT_TRUE(Has(lines, "X Modify offset(tik2)={0,  -125}"));
  EXPECT_TRUE(Has(lines, "X Modify offset(Diff)={0,   -400}"));
  EXPECT_TRUE(Has(lines, "       20.00       -225"));
  EXPECT_TRUE(Has(lines, "      22.250       -100"));
  EXPECT_TRUE(Has(lines, "X | Title of data set:  Sample A"));
}

TEST_F(Plot_Files_Test, IgorPatternCalculationAndEmptyBlocksAndTwoDigitNames) {
  Build(3, 10.0f, 0.5f, [](float) { return 50.0f; }, [](float) { return 0.0f; },
        {{12, 1, 0, 0, 10.5f}}, 12);
  Pattern(1).JOBTYP = 2;
  Pattern(1).NEXCRG = 10;
  for (int k = 1; k <= 10; ++k) Pattern(1).Excl_Low[k] = Pattern(1).Excl_High[k] = 10.0f;
  Global().IDUM = 0;
  const std::vector<std::string> lines =
      Pattern_Files::Igor_Lines(Data_Model::Records(), 1, 1, "01/02/2026", "00:00:00.0");
  for (const char* want : {"WAVES     TwoTheta,       Icalc", "      10.000       50.00",
                           "X Display Icalc vs TwoTheta", "WAVES Excrg10, excl10",
                           "WAVES     Phase12, tik12", "X Append tik12 vs Phase12"})
    EXPECT_TRUE(Has(lines, want)) << want;
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("SetAxis"), std::string::npos);
    EXPECT_EQ(l.find("offset(Diff)"), std::string::npos);
    EXPECT_EQ(l.find("Chi2"), std::string::npos);
  }
  // Phase 1 has no reflection: its block holds one empty line.
  const auto at = std::find(lines.begin(), lines.end(), "WAVES     Phase1, tik1");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 4),
            (std::vector<std::string>{"BEGIN", "", "END"}));
  const auto box = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("X TextBox", 0) == 0; });
  ASSERT_NE(box, lines.end());
  EXPECT_EQ(box->rfind("X TextBox /F=2/S=3/A=RT \"File:abc   \\rPattern calculation: \\Z09 01/02/2026/ "
                      "00:00:00.0\\Z12\\rPhase number 1\\rPhase number 2",
                      0),
            0u)
      << *box;
}

// ---- Plain files .pl1 and .pl2 ---------------------------------------------

std::vector<std::vector<float>> Free_Numbers(const fs::path& file) {
  std::vector<std::vector<float>> rows;
  for (const std::string& l : Engine_Test::Read_Lines(file)) {
    std::istringstream w(l);
    std::vector<float> v;
    for (std::string f; w >> f;) v.push_back(std::stof(f));
    rows.push_back(v);
  }
  return rows;
}

TEST_F(Plot_Files_Test, FreeFormZeroesItsRegionsInTheFileOnlyAndLeavesOutTheirTicks) {
  const auto y = [](float x) { return 100.0f + x; };
  Build(501, 10.0f, 0.05f, y, [](float) { return 2.0f; },
        {{1, 0, 0, 0, 22.5f}, {1, 1, 1, 1, 20.0f}, {2, 1, 0, 0, 30.0f}}, 2);
  Pattern(1).NEXCRG = 1;
  Pattern(1).Excl_Low[1] = 20.0f;
  Pattern(1).Excl_High[1] = 25.0f;
  const std::vector<float> y_before(Arrays().Y.Column(1).begin(), Arrays().Y.Column(1).end());
  Pattern_Files::Write_Pl_Files_Free(Data_Model::Records(), 1, 3, 10.0f, Ymax());
  // The engine's Y stays as it was for the files written after this one.
  EXPECT_TRUE(std::equal(y_before.begin(), y_before.end(), Arrays().Y.Column(1).begin()));
  // Each point in order, the points 201 (20.00) to 301 (25.00) zeroed; a
  // zero line after the points in the tenth of lower - step (199 and 200,
  // at 19.90 and 19.95) and in that of upper (301 and 302).
  std::vector<std::vector<float>> want;
  for (int j = 1; j <= 501; ++j) {
    const bool zero = j >= 201 && j <= 301;
    const float yo = zero ? 0.0f : Arrays().Y(j, 1), yc = zero ? 0.0f : Arrays().YC(j, 1);
    want.push_back({Arrays().TXV(j, 1), yo, yc, yo - yc});
    if (j == 199 || j == 200) want.push_back({20.0f - 0.05f, 0.0f, 0.0f, 0.0f});
    if (j == 301 || j == 302) want.push_back({25.0f + 0.05f, 0.0f, 0.0f, 0.0f});
  }
  EXPECT_EQ(Free_Numbers("abc.pl1"), want);
  // The reflection at 22.5 is left out; the one at 20.0 is written; the
  // levels are 10 - phase, so that two phases never share one.
  const auto pl2 = Free_Numbers("abc.pl2");
  ASSERT_EQ(pl2.size(), 2u);
  EXPECT_EQ(pl2[0], (std::vector<float>{20.0f, 9.0f, 0.8f}));
  EXPECT_EQ(pl2[1], (std::vector<float>{30.0f, 8.0f, 0.8f}));
}

TEST_F(Plot_Files_Test, FreeFormWithoutRangeWritesNoFile) {
  Build(10, 10.0f, 0.1f, [](float) { return 10.0f; }, [](float) { return 0.0f; }, {});
  Pattern_Files::Write_Pl_Files_Free(Data_Model::Records(), 1, 0, 10.0f, 10.0f);
  EXPECT_FALSE(fs::exists("abc.pl1"));
  EXPECT_FALSE(fs::exists("abc.pl2"));
}

TEST_F(Plot_Files_Test, FixedFormsTruncateAndPlaceTheTicksOfEachPhase) {
  Build(3, 10.0f, 0.1f, [](float) { return 123.9f; }, [](float) { return -0.7f; },
        {{1, 1, 2, 3, 11.0f, 2}, {2, 0, 0, 2, 12.0f}, {3, -1, 0, 0, 13.0f}, {10, 4, 4, 0, 14.0f}},
        10);
  Global().NPATT = 12;  // files named with the pattern number
  struct Case {
    int form;
    std::vector<int> levels;  // phases 1, 2, 3, 10
  };
  for (const Case& c : {Case{5, {0, -62, -124, -558}}, Case{6, {0, -62, -125, -562}}}) {
    if (c.form == 5)
      Pattern_Files::Write_Pl_Files(Data_Model::Records(), 1, 4, 40.0f, 1000.0f);
    else
      Pattern_Files::Write_Pl_Files_Alt(Data_Model::Records(), 1, 4, 40.0f, 1000.0f);
    const auto pl1 = Engine_Test::Read_Lines("abc_1.pl1");
    ASSERT_EQ(pl1.size(), 3u);
    if (c.form == 5)
      EXPECT_EQ(pl1[0], Format_IO::Write("(f14.4,4(1x,i8))", 10.0f, 123, 124, 0 - 250, 10 - 10));
    else
      EXPECT_EQ(pl1[0], Format_IO::Write("(5f14.4)", 10.0f, 123.9f, 124.6f,
                                         (123.9f - 124.6f) - 250.0f, 10.0f - 10.0f));
    const auto pl2 = Engine_Test::Read_Lines("abc_1.pl2");
    ASSERT_EQ(pl2.size(), 4u);
    EXPECT_EQ(pl2[0], Format_IO::Write("(f14.4,i8,a,3i3,a,i3)", 11.0f, c.levels[0], " (", 1, 2, 3,
                                       ") ", 2));
    for (std::size_t j = 1; j < 4; ++j)
      EXPECT_EQ(std::stoi(pl2[j].substr(14, 8)), c.levels[j]) << c.form << " " << j;
    EXPECT_EQ(pl2[3].substr(22, 13), " (  4  4  0) ");
  }
}

TEST_F(Plot_Files_Test, PatternTwelveKeepsItsDigitsInTheNames) {
  Build(3, 10.0f, 0.1f, [](float) { return 5.0f; }, [](float) { return 0.0f; }, {});
  Engine_Test::Fresh_Run({.NPAT = 12, .MaxPOINT = 10, .MaxREFLT = 10});
  Run_Services::Front_End().pcr_code = "abc";
  Global().NPATT = 12;
  Pattern(12).NPTS = 2;
  Pattern_Files::Write_Pl_Files(Data_Model::Records(), 12, 0, 0.0f, 5.0f);
  EXPECT_TRUE(fs::exists("abc_12.pl1"));
  EXPECT_TRUE(fs::exists("abc_12.pl2"));
  // A pattern without points writes nothing.
  Pattern(11).NPTS = 0;
  for (const auto w : {&Pattern_Files::Write_Pl_Files, &Pattern_Files::Write_Pl_Files_Alt,
                       &Pattern_Files::Write_Pl_Files_Free})
    w(Data_Model::Records(), 11, 0, 1e20f, 0.0f);
  EXPECT_FALSE(fs::exists("abc_11.pl1"));
}

// ---- Grace project ----------------------------------------------------------

struct Grace {
  std::vector<std::string> lines;
  std::string Line_After(const std::string& prefix) const {
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
    return "<none>";
  }
  // The data lines of set s.
  std::vector<std::string> Set(int s) const {
    const std::string target = "@target G0.S" + std::to_string(s);
    auto at = std::find(lines.begin(), lines.end(), target);
    std::vector<std::string> out;
    if (at == lines.end()) return out;
    for (at += 2; at != lines.end() && at->rfind("@target", 0) != 0; ++at) out.push_back(*at);
    return out;
  }
};

Grace Grace_Of(float ymax, int npts) {
  return {Pattern_Files::Grace_Lines(Data_Model::Records(), 1, 0, ymax, npts,
                                     "    Date: 27/12/2026  Time: 14:05:09.412")};
}

TEST_F(Plot_Files_Test, GraceFormatsAndTickSpacingsFollowTheLargestIntensity) {
  struct Case {
    float ymax, diff;  // Y = ymax at every point, YC = Y - diff
    const char* data_line;
    int y_tick;
  };
  // ymin = diff - ymax/4; (ymax - ymin)/tick rounds below 10.
  for (const Case& c : {Case{1000.0f, 0.0f, "    10.00000    1000.000", 1000},
                        Case{999.99f, 0.0f, "    10.00000    999.9900", 200},  // 1250/100 rounds to 12
                        Case{5000.0f, 0.0f, "    10.00000    5000.000", 1000},
                        Case{20000.0f, 0.0f, "    10.00000    20000.00", 10000},
                        Case{900.0f, 0.0f, "    10.00000    900.0000", 200}}) {
    Build(3, 10.0f, 1.0f, [&](float) { return c.ymax; }, [&](float) { return c.diff; }, {});
    const Grace g = Grace_Of(c.ymax, 3);
    EXPECT_EQ(g.Set(0).at(0), c.data_line) << c.ymax;
    EXPECT_EQ(g.Line_After("@    yaxis  tick major"), Format_IO::Write("(i8)", c.y_tick)) << c.ymax;
    EXPECT_EQ(g.Line_After("@    xaxis  tick major"), "      10");
    EXPECT_EQ(g.Line_After("@    world ymin "), Format_IO::Write("(f14.2)", -c.ymax / 4.0f));
  }
  // Time of flight from 5000 to 95000: the x tick doubles from 500 to 16000
  // and the x values keep three decimals.
  Build(2, 5000.0f, 90000.0f, [](float) { return 50.0f; }, [](float) { return 0.0f; }, {});
  Pattern(1).IXUNIT = 1;
  const Grace g = Grace_Of(50.0f, 2);
  EXPECT_EQ(g.Line_After("@    xaxis  tick major"), "   16000");
  EXPECT_EQ(g.Set(0).at(1), "   95000.000     50.0000");
  EXPECT_EQ(g.Line_After("@    xaxis  label "), "\"T.O.F.(micro-seconds)\"");
}

TEST_F(Plot_Files_Test, GraceLeavesExcludedPointsAndTicksOutAndRowsThePhases) {
  Build(5, 10.0f, 1.0f, [](float) { return 1000.0f; }, [](float) { return 10.0f; },
        {{1, 1, 0, 0, 10.5f}, {3, 1, 1, 0, 11.5f}, {2, 2, 0, 0, 12.5f}, {1, 2, 2, 0, 13.5f}}, 10);
  Arrays().IREFS(4, 1) = -(2 * (1 << 27) + 5);  // phase 10
  Pattern(1).NEXCRG = 1;
  Pattern(1).Excl_Low[1] = 12.0f;  // the point at 12 is on the limit
  Pattern(1).Excl_High[1] = 12.75f;
  Arrays().Y(3, 1) = -5000.0f;  // excluded: its difference counts as 0
  const Grace g{Pattern_Files::Grace_Lines(Data_Model::Records(), 1, 4, 1000.0f, 5, "stamp   ")};
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(g.Set(s).size(), 4u) << s;
    EXPECT_EQ(g.Set(s)[2].substr(0, 12), "    13.00000");
  }
  EXPECT_EQ(g.Set(2)[0], "    10.00000    -240.000");
  EXPECT_EQ(g.Line_After("@    world ymin "), "       -250.00");  // the excluded point
  // h = 62: phase 1 at 0, phase 3 at -124, phase 10 at -558; 12.5 is out.
  EXPECT_EQ(g.Set(3), (std::vector<std::string>{"    10.50000         0", "    11.50000      -124",
                                                "    13.50000      -558"}));
  EXPECT_EQ(g.Line_After("@timestamp def"), "  \"stamp\" ");
}

TEST_F(Plot_Files_Test, GraceTitleNamesAndLayout) {
  Build(2, 10.0f, 1.0f, [](float) { return 10.0f; }, [](float) { return 0.0f; }, {});
  Global().Title = "COMM  Two blanks";
  Grace g = Grace_Of(10.0f, 2);
  EXPECT_EQ(g.Line_After("@    title "), "\"   Two blanks \" ");
  Global().Title = "Comm title";
  g = Grace_Of(10.0f, 2);
  EXPECT_EQ(g.Line_After("@    title "), "\" Comm title \" ");
  // The fixed layout: 7 head, 14 fonts, 16 colours, 20 defaults, 35 region,
  // 11 graph, 10 world and view, 12 title, 102 axis, 25 legend and frame,
  // 196 set lines, then the four sets.
  ASSERT_EQ(g.lines.size(), 448u + 2 * 3 + 2 + 2 + 2 + 2);
  EXPECT_EQ(g.lines[0], "# Grace project file");
  EXPECT_EQ(g.lines[7], "@map font 0 to \"Times-Roman\", \"Times-Roman\"  ");
  EXPECT_EQ(g.lines[447], "@    s3 legend  \"Bragg Pos.\"");
  // The name carries the pattern number in runs of several patterns.
  Pattern_Files::Write_Grace_File(Data_Model::Records(), 1, 0, 10.0f, 2);
  EXPECT_TRUE(fs::exists("abc.agr"));
  Global().NPATT = 10;
  Pattern_Files::Write_Grace_File(Data_Model::Records(), 1, 0, 10.0f, 2);
  EXPECT_TRUE(fs::exists("abc_1.agr"));
}

// ---- One rule for the ticks of every writer ---------------------------------

// 2theta, time of flight and energy: the IGOR text, the plain files and
// the Grace project place a reflection at the same corrected position.
TEST_F(Plot_Files_Test, EveryWriterPlacesTheTicksByTheXUnit) {
  struct Case {
    int unit;
    float thmin, step, position, d, want;
  };
  // Zero 0.05, SyCos 0 (2theta) and Dtt2 2 (time of flight, energy).
  for (const Case& c : {Case{0, 10.0f, 0.1f, 10.5f, 2.0f, 10.5f + 0.05f},
                        Case{1, 5000.0f, 100.0f, 5250.0f, 2.0f, 5250.0f + 0.05f + 2.0f * 4.0f},
                        Case{2, 20.0f, 0.5f, 21.0f, 2.0f, 21.0f + 0.05f + 2.0f / 4.0f}}) {
    Build(6, c.thmin, c.step, [](float) { return 100.0f; }, [](float) { return 0.0f; },
          {{1, 1, 1, 1, c.position}});
    Pattern(1).IXUNIT = c.unit;
    Pattern(1).GLB_Value[1] = 0.05f;
    Pattern(1).GLB_Value[3] = c.unit == 0 ? 0.0f : 2.0f;
    Arrays().REFS(1, 4, 1) = c.d;
    const std::vector<std::string> igor =
        Pattern_Files::Igor_Lines(Data_Model::Records(), 1, 1, "d", "t");
    const auto at = std::find(igor.begin(), igor.end(), "WAVES     Phase1, tik1");
    ASSERT_NE(at, igor.end());
    EXPECT_NEAR(std::stof((at + 2)->substr(0, 12)), c.want, 1e-3f) << c.unit;
    Pattern_Files::Write_Pl_Files_Alt(Data_Model::Records(), 1, 1, 0.0f, 100.0f);
    EXPECT_NEAR(std::stof(Engine_Test::Read_Lines("abc.pl2").at(0).substr(0, 14)), c.want, 1e-3f)
        << c.unit;
    const Grace g{Pattern_Files::Grace_Lines(Data_Model::Records(), 1, 1, 100.0f, 6, "s")};
    ASSERT_EQ(g.Set(3).size(), 1u);
    EXPECT_NEAR(std::stof(g.Set(3)[0].substr(0, 12)), c.want, 1e-3f) << c.unit;
    // The x values stand in the unit's own decimals in the Grace sets.
    EXPECT_EQ(g.Set(0)[0].substr(0, 12), Format_IO::Write(c.unit == 1 ? "(f12.3)" : "(f12.5)", c.thmin));
  }
}

// ---- Anomalous differences and the plotter graphics file ------------------

TEST(Anomalous_Differences, CommonGridCorrectionAndDifferencesEqualNumpys) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Fresh_Run({.NPAT = 2, .MaxPOINT = 300, .MaxREFLT = 10});
  Run_Services::Front_End().pcr_code = "anm";
  Run_Services::Front_End().data_name[1] = "res";
  Run_Services::Front_End().data_name[2] = "nonres";
  Global().Title = "COMM Edge pair";
  std::ifstream in(fs::path(ORBX_TEST_DATA_DIR) / "tests/data/anomalous_reference.txt");
  int npts[3] = {0, 0, 0};
  for (int k = 0; k < 2; ++k) {
    int p, n;
    float zero, lambda, rpol;
    in >> p >> zero >> lambda >> rpol >> n;
    Pattern_Record& pr = Pattern(p);
    pr.GLB_Value[1] = zero;
    pr.Lambda1 = lambda;
    pr.Rpolarz = rpol;
    pr.NPTS = npts[p] = n;
    for (int i = 1; i <= n; ++i) in >> Arrays().TXV(i, p) >> Arrays().Y(i, p) >> Arrays().YC(i, p) >> Arrays().BK(i, p);
  }
  int count;
  float start, step;
  in >> count >> start >> step;
  std::vector<double> dobs(count), dcal(count);
  for (int j = 0; j < count; ++j) in >> dobs[j] >> dcal[j];
  ASSERT_TRUE(in);
  const Pattern_Files::Pgf_Plot plot =
      Pattern_Files::Anomalous_Difference_Plot(Data_Model::Records(), 1, 2, npts[1], npts[2]);
  ASSERT_EQ(plot.x.size(), 300u);  // the larger count, between the larger start and smaller end
  ASSERT_EQ(plot.curves.size(), 3u);
  EXPECT_NEAR(plot.xmin, start, 1e-6);
  double scale = 0;
  for (double v : dobs) scale = std::max(scale, std::abs(v));
  for (int j = 0; j < count; ++j) {
    EXPECT_NEAR(plot.x[j], start + j * step, 1e-5) << j;
    EXPECT_NEAR(plot.curves[0][j], dobs[j], 2e-4 * scale) << j;
    EXPECT_NEAR(plot.curves[1][j], dcal[j], 2e-4 * scale) << j;
  }
  const double lowest = *std::min_element(plot.curves[0].begin(), plot.curves[0].end());
  EXPECT_NEAR(plot.curves[2][5], plot.curves[0][5] - plot.curves[1][5] + 1.2 * lowest, 1e-3 * scale);
  // The file: its head, one block per curve, its end.
  Pattern_Files::Anomalous_Difference_Patterns(Data_Model::Records(), 1, 2, npts[1], npts[2]);
  const std::vector<std::string> l = Engine_Test::Read_Lines("anm_12.pgf");
  ASSERT_EQ(l.size(), 25u + 3u * (11u + 300u) + 1u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "# .PGF (Dravelin Graphics file) created by Kestrano:");
  EXPECT_TRUE(std::regex_match(l[2], std::regex(R"(# \d\d-\d\d-\d{4}  at \d\d:\d\d:\d\d)"))) << l[2];
  EXPECT_EQ(l[5], "# MAIN LEGEND TEXT:  COMM Edge pair");
  EXPECT_EQ(l[6], "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)");
  EXPECT_EQ(l[8], Format_IO::Write("(a,4f14.6,2i4)", "# XMIN XMAX: ", plot.xmin, plot.xmax, plot.xmin,
                                   plot.xmax, 1, 1));
  EXPECT_EQ(l[24], "# NUMBER OF PATTERNS:            3          ");
  EXPECT_EQ(l[25], "#" + std::string(128, '-'));
  EXPECT_EQ(l[26], "# >>>>>>>> PATTERN #:      1");
  EXPECT_EQ(l[27], "#        FILE NAME  :  Observed: res minus nonres");
  EXPECT_EQ(l[32], "#          RGBCOLOR : RGB(  0,  0,255)");
  EXPECT_EQ(l[36], Format_IO::Write("(f10.6,3f14.6)", plot.x[0], plot.curves[0][0]));
  EXPECT_EQ(l.back(), "# END OF FILE ");
}

// The non-resonant profile of a pattern against itself is its own
// calculated profile: every reflection finds itself, with its own squared
// structure factor, so the sum over the reflections at each point is the
// calculated intensity that the run left (without its background).  The
// caller's array is cleared over its whole extent.
TEST(Anomalous_Differences, TheNonResonantProfileOfAPatternAgainstItselfIsItsCalculatedProfile) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  const fs::path example = fs::path(ORBX_TEST_DATA_DIR) / "../../console/examples/nacl";
  // A calculated pattern (job 2): no shift moves the parameters after the
  // profile is made.
  std::vector<std::string> pcr = Engine_Test::Read_Lines(example / "nacl.pcr");
  ASSERT_EQ(pcr.at(3).substr(0, 4), "   0");
  pcr[3].replace(0, 4, "   2");
  std::string text;
  for (const std::string& l : pcr) text += l + "\n";
  Engine_Test::Write_Text_File("nacl.pcr", text);
  fs::copy_file(example / "nacl.dat", "nacl.dat");
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Services::Front_End_State& fe = Run_Services::Front_End();
  fe.pcr_code = "nacl";
  fe.data_name[1] = "nacl";
  fe.data_ext[1].clear();
  ASSERT_EQ(Run_Driver::Run_Refinement(), Run_Driver::Run_End::Normal);
  const int npts = Pattern(1).NPTS;
  ASSERT_EQ(npts, 5001);
  std::vector<float> out(6000, 7.0f);
  Pattern_Files::Calc_Nonresonant_Profile(Data_Model::Records(), 1, 1, out);
  ASSERT_EQ(out.size(), 6000u);
  for (std::size_t i = static_cast<std::size_t>(npts); i < out.size(); ++i)
    ASSERT_EQ(out[i], 0.0f) << i;
  double top = 0.0;
  for (int i = 1; i <= npts; ++i)
    top = std::max(top, static_cast<double>(out[static_cast<std::size_t>(i - 1)]));
  ASSERT_GT(top, 1000.0);
  for (int i = 1; i <= npts; ++i) {
    const double calc = Arrays().YC(i, 1) - Profiles::Background_At_Point(i, 1);
    EXPECT_NEAR(out[static_cast<std::size_t>(i - 1)], calc, 1e-5 * top + 1e-5 * std::abs(calc))
        << "point " << i << " at " << Arrays().TXV(i, 1);
  }
  // An empty array grows to the pattern's points.
  std::vector<float> fresh;
  Pattern_Files::Calc_Nonresonant_Profile(Data_Model::Records(), 1, 1, fresh);
  EXPECT_EQ(fresh.size(), static_cast<std::size_t>(npts));
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + npts), fresh);
}

TEST(Anomalous_Differences, FourCurveFileAndResampling) {
  Engine_Test::Fresh_Run({.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 10});
  Global().Title = "COMM Edge";
  Pattern_Files::Pgf_Plot plot;
  plot.x = {10.0f, 180.0f};
  plot.curves.assign(4, {1.0f, 2.0f});
  plot.code_p = "a";
  plot.code_q = "b";
  const std::vector<std::string> l =
      Pattern_Files::Pgf_Lines(Data_Model::Records(), plot, "# 03-03-2025  at 09:05:07");
  EXPECT_EQ(l[2], "# 03-03-2025  at 09:05:07");
  EXPECT_EQ(l[5], "# MAIN LEGEND TEXT:  COMM Edge");
  EXPECT_EQ(l[6], "# MAIN LEGEND TEXT:  Anomalous dispersion patterns for :  Edge");
  EXPECT_EQ(l[7], "# X LEGEND TEXT   : 2Theta (degrees)");
  EXPECT_EQ(l[25], "# NUMBER OF PATTERNS:            4          ");
  EXPECT_TRUE(Has(l, "#          RGBCOLOR : RGB(  255,  0,0)"));
  EXPECT_TRUE(Has(l, "180.000000      2.000000"));
  // Linear between the source points, their end values beyond them.
  std::vector<float> y = {0.0f, 10.0f, 30.0f};
  const std::vector<float> x = {1.0f, 2.0f, 4.0f};
  Pattern_Files::Resample_Uniform_Grid(3, x, y, 0.5f, 0.75f, 6);
  EXPECT_EQ(y, (std::vector<float>{0.0f, 2.5f, 10.0f, 17.5f, 25.0f, 30.0f}));
}

// ---- Observed-calculated table ---------------------------------------------

TEST_F(Plot_Files_Test, CompactListingPagesItsPoints) {
  struct Case {
    int npts;
    std::size_t lines;
    int last_groups_first, last_groups_after, boundary;  // of the last block
  };
  // 1000: four pages (62 lines each), then an empty line, the header and 60
  // lines (40 of one group, 20 empty); 240: one page; 120: header, blank
  // line, empty line, header and 60 lines of two groups.
  for (const Case& c : {Case{1000, 4 * 62 + 62, 1, 0, 40}, Case{240, 62, 0, 0, 0},
                        Case{120, 2 + 62, 2, 2, 60}}) {
    Build(c.npts, 10.0f, 0.01f, [](float x) { return 1000.0f * x; }, [](float) { return 3.0f; },
          {});
    const std::vector<std::string> l =
        Pattern_Files::Obs_Calc_Compact_Lines(Data_Model::Records(), 1);
    ASSERT_EQ(l.size(), c.lines) << c.npts;
    const std::string header =
        "1 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    "
        "YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE ";
    EXPECT_EQ(l[0], header);
    const int pages = c.npts / 240;
    for (int k = 0; k < pages; ++k) {
      EXPECT_EQ(l[static_cast<std::size_t>(62 * k)], header);
      EXPECT_EQ(l[static_cast<std::size_t>(62 * k + 61)], "");
      // Line r holds points r, 60 + r, 120 + r and 180 + r of the page.
      const int p1 = 240 * k + 7;
      EXPECT_EQ(l[static_cast<std::size_t>(62 * k + 7)],
                Format_IO::Write("(4(' ',f7.3,3f8.0))", Arrays().TXV(p1, 1), Arrays().Y(p1, 1),
                                 Arrays().YC(p1, 1), Arrays().VAR(p1, 1), Arrays().TXV(p1 + 60, 1),
                                 Arrays().Y(p1 + 60, 1), Arrays().YC(p1 + 60, 1),
                                 Arrays().VAR(p1 + 60, 1), Arrays().TXV(p1 + 120, 1),
                                 Arrays().Y(p1 + 120, 1), Arrays().YC(p1 + 120, 1),
                                 Arrays().VAR(p1 + 120, 1), Arrays().TXV(p1 + 180, 1),
                                 Arrays().Y(p1 + 180, 1), Arrays().YC(p1 + 180, 1),
                                 Arrays().VAR(p1 + 180, 1)));
    }
    if (pages == 0) { EXPECT_EQ(l[1], " "); }
    if (c.npts % 240 == 0) continue;
    const std::size_t start = pages == 0 ? 2 : static_cast<std::size_t>(62 * pages);
    EXPECT_EQ(l[start], "");
    EXPECT_EQ(l[start + 1], header);
    for (int r = 1; r <= 60; ++r) {
      const std::string& row = l[start + 1 + static_cast<std::size_t>(r)];
      const int groups = r <= c.boundary ? c.last_groups_first : c.last_groups_after;
      EXPECT_EQ(row.size(), static_cast<std::size_t>(32 * groups)) << c.npts << " line " << r;
    }
    const int first = 240 * pages + 1;
    EXPECT_EQ(l[start + 2].substr(0, 32),
              Format_IO::Write("(1x,f7.3,3f8.0)", Arrays().TXV(first, 1), Arrays().Y(first, 1),
                               Arrays().YC(first, 1), Arrays().VAR(first, 1)));
  }
}

TEST_F(Plot_Files_Test, CompactListingLabelsTimeOfFlightAndEnergy) {
  for (const auto& [unit, label] : {std::pair{1, "T.O.F."}, std::pair{2, "Energy"}}) {
    Build(2, 5000.0f, 3.0f, [](float) { return 10.0f; }, [](float) { return 1.0f; }, {});
    Pattern(1).IXUNIT = unit;
    const std::vector<std::string> l =
        Pattern_Files::Obs_Calc_Compact_Lines(Data_Model::Records(), 1);
    EXPECT_EQ(l[0].substr(0, 8), std::string("1 ") + label);
    EXPECT_EQ(l[3].substr(0, 8), std::string("1 ") + label);
    EXPECT_EQ(l[4], "   5000.     10.      9.     10.");
  }
}

// ---- Calculated-pattern file -----------------------------------------------

TEST_F(Plot_Files_Test, CalcFileWritesTheOutputRangeByTheLargestIntensity) {
  struct Case {
    float ymax;
    const char* format;
  };
  for (const Case& c : {Case{150000.0f, "(8(f9.0,1x))"}, Case{99.5f, "(8(f7.4,1x))"},
                        Case{1000.0f, "(8(f7.2,1x))"}}) {
    Build(501, 10.0f, 0.05f, [](float x) { return x; }, [](float) { return 0.0f; }, {});
    Pattern(1).Th1_TOF1 = 20.0f;
    Pattern(1).Th2_TOF2 = 30.0f;
    Pattern(1).TSAMP = 295.5f;
    const std::vector<std::string> l =
        Pattern_Files::Calc_Pattern_Lines(Data_Model::Records(), 1, c.ymax);
    ASSERT_EQ(l.size(), 3u + 26u);
    EXPECT_EQ(l[0], "! Calculated Pattern for abcdata");
    EXPECT_EQ(l[1], "! TITLE: COMM Sample A");
    EXPECT_EQ(l[2], Format_IO::Write("(3f15.6,a,f10.3)", 20.0f, 0.05f, 30.0f, "   TSAMP ", 295.5f));
    std::vector<float> want;
    for (int j = 201; j <= 401; ++j) want.push_back(Arrays().YC(j, 1));
    // Every value with the blank after it, the last of a line too.
    EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.end()),
              Format_IO::Write_Records(Format_IO::Record_Tail::Blanks, c.format, want));
  }
}

TEST_F(Plot_Files_Test, CalcFileClipsItsRangeToThePoints) {
  Build(20, 10.0f, 0.5f, [](float x) { return x; }, [](float) { return 0.0f; }, {});
  Pattern(1).Th1_TOF1 = 0.0f;
  Pattern(1).Th2_TOF2 = 100.0f;
  std::vector<std::string> l = Pattern_Files::Calc_Pattern_Lines(Data_Model::Records(), 1, 20.0f);
  EXPECT_EQ(l.size(), 3u + 3u);  // the 20 points, 8 to a line
  // Variable step: XYDATA from the first point on.
  Pattern(1).ConstantStep = 0;
  Pattern(1).Th2_TOF2 = 12.0f;
  l = Pattern_Files::Calc_Pattern_Lines(Data_Model::Records(), 1, 20.0f);
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[0], "XYDATA");
  EXPECT_EQ(l[1], "! Calculated pattern for data  file: abcdata");
  EXPECT_EQ(l[2], "! Calculated pattern using PCR file: abc");
  EXPECT_EQ(l[5], "TEMP       0.000");
  EXPECT_EQ(l[6], Format_IO::Write("(2f14.4)", 10.0f, 10.0f));
  EXPECT_EQ(l.back(), Format_IO::Write("(2f14.4)", 11.5f, 11.5f));
}

}  // namespace
