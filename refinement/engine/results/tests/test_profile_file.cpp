// The profile file: each layout written and read back the way the plotter
// reads it (by the second line, the heading's length and fixed columns),
// the intensity scale and decimals, excluded regions, phases above 8 and
// the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "symmetry/orbx_cell.h"

namespace {

using namespace Data_Model;

struct Reflection {
  int phase, h, k, l;
  float position, d;
  int ihkl = 0;
};

// What the plotter takes from a tabbed file.
struct Tabbed {
  std::string title;
  int nphase = 0, npts = 0, ixunit = -1;
  float lambda1 = 0, lambda2 = 0, zero = 0;
  std::vector<int> counts;  // Nref..., Nvk..., Nexcrg, all count lines together
  int count_lines = 0;
  std::vector<std::pair<float, float>> regions;
  int layout = 0;  // 3 or -3, from the heading's length
  std::vector<float> x, yobs, ycal, diff, backg;
  struct Tick {
    float position;
    int tick, h, k, l, ihkl;
  };
  std::vector<Tick> ticks;
};

// Columns count from 0. std::stof skips leading blanks and throws on a field with no number, and
// substr throws when the line ends before the field, so a misplaced column fails the test instead
// of reading as 0.
float F(const std::string& s, std::size_t at, std::size_t width) {
  return std::stof(s.substr(at, width));
}
int I(const std::string& s, std::size_t at, std::size_t width) {
  return std::stoi(s.substr(at, width));
}

// Walks the file once with n as the cursor on the next unread line. Each section's length comes
// from the one before it: phase count, counts, regions, heading, points, reflections. A wrong
// count therefore shifts everything after it.
Tabbed Read_Tabbed(const std::vector<std::string>& lines) {
  Tabbed t;
  std::size_t n = 0;
  t.title = lines.at(n++);
  {
    std::istringstream w(lines.at(n++));
    std::vector<std::string> fields;
    for (std::string f; w >> f;) fields.push_back(f);
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns a Tabbed.
    EXPECT_EQ(fields.size(), 8u);
    t.nphase = std::stoi(fields[0]);
    t.npts = std::stoi(fields[1]);
    t.lambda1 = std::stof(fields[2]);
    t.lambda2 = std::stof(fields[3]);
    t.zero = std::stof(fields[4]);
    t.ixunit = std::stoi(fields[7]);
  }
  // Two counts per phase, Nref and Nvk, and one Nexcrg: 5 numbers for two phases, 21 for ten.
  // Lines are read until that many have come, so the way the counts are split over lines is
  // measured and not assumed.
  const std::size_t wanted = 2 * static_cast<std::size_t>(t.nphase) + 1;
  while (t.counts.size() < wanted) {
    std::istringstream w(lines.at(n++));
    ++t.count_lines;
    for (int v; w >> v;) t.counts.push_back(v);
  }
  const int nexcrg = t.counts.back();
  for (int r = 0; r < nexcrg; ++r, ++n)
    t.regions.emplace_back(F(lines[n], 0, 14), F(lines[n], 14, 14));
  const std::string& heading = lines.at(n++);
  // Trailing blanks do not count towards the length. An all-blank heading gives npos + 1 = 0,
  // which matches neither layout and is reported below.
  const std::size_t length = heading.find_last_not_of(' ') + 1;
  t.layout = length == 46 ? 3 : length == 52 ? -3 : 0;
  EXPECT_NE(t.layout, 0) << heading;
  // Nref of phases 1-8 open the first line, those of phases 9 on the second.
  int nref = 0;
  // The first count line holds eight Nref and then eight Nvk, so phase 9 is found at index 16 and
  // phase 10 at 17. With eight phases or fewer, Nref is simply at index i.
  for (int i = 0; i < t.nphase; ++i)
    nref += t.counts[static_cast<std::size_t>(i < 8 ? i : 16 + (i - 8))];
  for (int i = 0; i < t.npts; ++i, ++n) {
    const std::string& s = lines.at(n);
    t.x.push_back(F(s, 0, 12));
    t.yobs.push_back(F(s, 13, 8));
    t.ycal.push_back(F(s, 22, 8));
    t.diff.push_back(F(s, 31, 8));
    t.backg.push_back(F(s, 40, 8));
    // Layout -3 puts reflection i to the right of point i, so only the first nref rows are long.
    // The other rows have to end after the background, at 40 + 8 = 48 columns.
    if (t.layout == -3 && i < nref) {
      EXPECT_EQ(s.substr(70, 2), "\t(");
      t.ticks.push_back(
          {F(s, 49, 12), I(s, 62, 8), I(s, 72, 3), I(s, 75, 3), I(s, 78, 3), I(s, 83, 3)});
    } else {
      EXPECT_EQ(s.size(), 48u) << s;
    }
  }
  // Layout 3 lists the reflections after the last point. The position takes the x column, and the
  // four intensity columns stay blank between their tabs: 1 + 4 * 9 = 37 characters, which brings
  // the tick to column 49.
  if (t.layout == 3)
    for (int j = 0; j < nref; ++j, ++n) {
      const std::string& s = lines.at(n);
      EXPECT_EQ(s.substr(12, 37), "\t        \t        \t        \t        \t");
      t.ticks.push_back(
          {F(s, 0, 12), I(s, 49, 8), I(s, 59, 3), I(s, 62, 3), I(s, 65, 3), I(s, 70, 3)});
    }
  // Catches lines the writer added beyond what its own counts announce.
  EXPECT_EQ(n, lines.size());
  return t;
}

class Profile_File_Test : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;

  // One pattern of npts points from 10 degrees by 0.1, with Y peaking at
  // `top` on point npts/2 + 1, YC = 0.9 Y + background, background 40 + i;
  // the reflections given; nphase phases (phase 1 cubic F m -3 m).
  void Build(int npts, float top, const std::vector<Reflection>& refl, int nphase = 2) {
    // Has to come first, because everything below fills the state it prepares. For the same reason
    // a test changes the title or the excluded regions only after Build.
    Engine_Test::Fresh_Run({.NPAT = 1, .MaxPOINT = 400, .MaxREFLT = 400});
    Global().NPHASE = nphase;
    Global().Title = "Simulated test pattern";
    Phase(1).SG_Symbol = "F m -3 m";
    ORBX_Cell::Build_Cell_Metrics({5.6402f, 5.6402f, 5.6402f}, {90, 90, 90}, Phase(1).Phase_Cell);
    Pattern_Record& pr = Pattern(1);
    pr.NPTS = npts;
    pr.Thmin = 10.0f;
    pr.Step = 0.1f;
    pr.Thmax = 10.0f + 0.1f * static_cast<float>(npts - 1);
    pr.ConstantStep = 1;
    pr.Lambda1 = 1.54056f;
    pr.Lambda2 = 1.54439f;
    pr.GLB_Value[1] = -0.015f;
    Dynamic_Arrays& A = Arrays();
    // The integer division puts the centre exactly on point npts/2 + 1, where the exponential is 1
    // and Y equals top. For 40 points this is x = 12.0 at point 21.
    const float centre = 10.0f + 0.1f * static_cast<float>(npts / 2);
    for (int i = 1; i <= npts; ++i) {
      const float x = 10.0f + 0.1f * static_cast<float>(i - 1);
      A.TXV(i, 1) = x;
      A.BK(i, 1) = 40.0f + static_cast<float>(i);
      A.Y(i, 1) = A.BK(i, 1) + (top - A.BK(i, 1)) * std::exp(-0.05f * (x - centre) * (x - centre));
      A.YC(i, 1) = 0.9f * (A.Y(i, 1) - A.BK(i, 1)) + A.BK(i, 1);
    }
    for (std::size_t j = 0; j < refl.size(); ++j) {
      const Reflection& r = refl[j];
      const int n = static_cast<int>(j) + 1;
      A.IREFS(n, 1) = Profiles::Encode_Reflection({r.phase, 1, r.h, r.k, r.l});
      // Stored without the zero shift. The tabbed layouts write 27.37 - 0.015 = 27.355, while
      // layout 1 writes 27.370 and gives the zero in its second line.
      A.REFS(n, 2, 1) = r.position;
      A.REFS(n, 4, 1) = r.d;
      A.IHKL(n, 1) = r.ihkl;
      // Counts up from what is there, so Fresh_Run must leave it at 0: the test of both tabbed
      // layouts builds twice and expects counts of 2 and 1 each time.
      ++Phase_Pattern(r.phase, 1).Reflection_Counts;
    }
  }

  // Taken over Y and YC together and over excluded points too. The tests derive the difference
  // offset (a quarter) and the tick spacing (a sixteenth) from this same number.
  static float Ymax() {
    float m = 0;
    for (int i = 1; i <= Pattern(1).NPTS; ++i)
      m = std::max({m, Arrays().Y(i, 1), Arrays().YC(i, 1)});
    return m;
  }
  static float Bg_Min() {
    float m = 1e20f;
    for (int i = 1; i <= Pattern(1).NPTS; ++i) m = std::min(m, Arrays().BK(i, 1));
    return m;
  }
  // The file of the layout, as lines.
  static std::vector<std::string> Write(int layout, int nref) {
    // The writer may change this value, so a test can look at PL_PRF afterwards to see which
    // layout was really used.
    Pattern(1).PL_PRF = layout;
    // The capture has to exist before the writer runs, as neither writer is handed a stream.
    Engine_Test::Unit_Capture prf(17);
    if (layout == 1)
      Pattern_Files::Write_Prf_File_3111(Data_Model::Records(), 1, 0, nref, Pattern(1).GLB_Value[1],
                                         Ymax());
    else
      Pattern_Files::Write_Prf_File(Data_Model::Records(), 1, nref, 0, Bg_Min(), Ymax());
    return prf.Lines();
  }
};

// Phases 1, 2, 1 in order of position, so the counts are 2 and 1 and the ticks must follow each
// reflection's own phase, not its place in the list.
const std::vector<Reflection> Three = {
    {1, 1, 1, 1, 27.37f, 3.2564f}, {2, 2, 0, 0, 31.71f, 2.8201f}, {1, 2, 2, 0, 45.45f, 1.9941f}};

TEST_F(Profile_File_Test, BothTabbedLayoutsReadBackWithTheirColumns) {
  for (const int layout : {3, -3}) {
    Build(60, 850.0f, Three);
    const Tabbed t = Read_Tabbed(Write(layout, 3));
    EXPECT_EQ(t.layout, layout);
    EXPECT_EQ(t.title,
              "Simulated test pattern    CELL:    5.64020   5.64020   5.64020   "
              "90.0000   90.0000   90.0000   SPGR: F m -3 m");
    EXPECT_EQ(t.nphase, 2);
    ASSERT_EQ(t.npts, 60);
    EXPECT_FLOAT_EQ(t.lambda1, 1.54056f);
    EXPECT_FLOAT_EQ(t.zero, -0.015f);
    EXPECT_EQ(t.counts, (std::vector<int>{2, 1, 0, 0, 0}));
    // Below 1000 the fields have three decimals; the difference sits a
    // quarter of the top below zero, the background a quarter of its
    // smallest value below it.
    const float top = Ymax();
    // The values read count from 0, the engine's arrays from 1. At the peak, point 31, Y - YC is
    // 850 - 772.1 = 77.9, written as 77.9 - 212.5 = -134.6. The background of point 1 is 41,
    // written as 41 - 10.25 = 30.75.
    for (int i = 0; i < t.npts; ++i) {
      const int p = i + 1;
      EXPECT_NEAR(t.x[i], Arrays().TXV(p, 1), 1e-4);
      EXPECT_NEAR(t.yobs[i], Arrays().Y(p, 1), 6e-4);
      EXPECT_NEAR(t.ycal[i], Arrays().YC(p, 1), 6e-4);
      EXPECT_NEAR(t.diff[i] + top / 4, Arrays().Y(p, 1) - Arrays().YC(p, 1), 1e-3);
      EXPECT_NEAR(t.backg[i] + Bg_Min() / 4, Arrays().BK(p, 1), 1e-3);
    }
    // Reflections: the position with the zero, the tick of the phase.
    ASSERT_EQ(t.ticks.size(), 3u);
    // Truncated before it is multiplied by the phase: 850 / 16 = 53.125 gives 53, so phase 1 ticks
    // at 0 and phase 2 at -53.
    const int T = static_cast<int>(top / 16);
    for (std::size_t j = 0; j < 3; ++j) {
      const Reflection& r = Three[j];
      EXPECT_NEAR(t.ticks[j].position, r.position - 0.015f, 1e-4) << j;
      EXPECT_EQ(t.ticks[j].tick, -(r.phase - 1) * T);
      EXPECT_EQ((std::vector<int>{t.ticks[j].h, t.ticks[j].k, t.ticks[j].l}),
                (std::vector<int>{r.h, r.k, r.l}));
    }
  }
}

TEST_F(Profile_File_Test, MoreReflectionsThanPointsTurnLayoutMinusThreeIntoPlusThree) {
  std::vector<Reflection> many;
  // Twelve reflections against ten points: layout -3 would have no row for the last two.
  for (int j = 0; j < 12; ++j) many.push_back({1, j, 0, 0, 10.5f + 0.2f * j, 2.0f});
  Build(10, 500.0f, many, 1);
  const Tabbed t = Read_Tabbed(Write(-3, 12));
  EXPECT_EQ(t.layout, 3);
  EXPECT_EQ(Pattern(1).PL_PRF, 3);
  EXPECT_EQ(t.ticks.size(), 12u);
}

TEST_F(Profile_File_Test, ScaleDecimalsAndTickOffsetFollowTheLargestIntensity) {
  struct Case {
    float ymax, scale;
    int decimals;
  } cases[] = {{2.5e7f, 0.01f, 0}, {5.0e6f, 0.1f, 0}, {99.9f, 1.0f, 4},   {100.0f, 1.0f, 3},
               {999.0f, 1.0f, 3},  {9999.f, 1.0f, 2}, {99999.f, 1.0f, 1}, {2.0e5f, 1.0f, 0}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Pattern_Files::Prf_Scale(c.ymax), c.scale) << c.ymax;
    EXPECT_EQ(Pattern_Files::Intensity_Decimals(c.ymax), c.decimals) << c.ymax;
  }
  // 2.5e7 is written as 2.5e5 with no decimals and ticks 15625 apart.
  Build(40, 2.5e7f, Three);
  const std::vector<std::string> lines = Write(3, 3);
  const Tabbed t = Read_Tabbed(lines);
  EXPECT_EQ(t.ticks[1].tick, -15625);
  // Title, scalars, one count line and the heading come first, so point 1 is at index 4.
  const std::string& peak = lines[4 + 20];  // point 21
  EXPECT_EQ(peak.substr(12, 9), "\t 250000.");
}

TEST_F(Profile_File_Test, AnExcludedPointShowsMinusAQuarterOfTheTop) {
  Build(30, 600.0f, Three);
  Pattern(1).NEXCRG = 1;
  Pattern(1).Excl_Low[1] = 0.0f;
  // Halfway between the points at 12.0 and 12.1, so rounding in the steps cannot move the limit.
  // Points 1 to 21 are excluded, and index 21 is the first one outside.
  Pattern(1).Excl_High[1] = 12.05f;
  const Tabbed t = Read_Tabbed(Write(3, 3));
  ASSERT_EQ(t.regions.size(), 1u);
  EXPECT_FLOAT_EQ(t.regions[0].second, 12.05f);
  const float quarter = Ymax() / 4;
  for (int i = 0; i <= 20; ++i) EXPECT_NEAR(t.diff[i], -quarter, 6e-4) << i;
  EXPECT_GT(std::abs(t.diff[21] + quarter), 1e-3);
}

TEST_F(Profile_File_Test, NinePhasesTakeTwoCountLinesAndPhaseTenTicksBelowNine) {
  Build(20, 300.0f, {{1, 1, 1, 1, 12.0f, 3.0f}, {10, -2, 3, -4, 13.0f, 2.9f}}, 10);
  const Tabbed t = Read_Tabbed(Write(3, 2));
  EXPECT_EQ(t.count_lines, 2);
  // The packed code of a phase 10 reflection is negative, so the signs of h, k and l below show
  // that the writer still unpacks it correctly.
  EXPECT_LT(Arrays().IREFS(2, 1), 0);
  // 300 / 16 = 18.75 is cut to 18, which puts phase 10 at -162.
  const int T = static_cast<int>(Ymax() / 16);
  EXPECT_EQ(t.ticks[1].tick, -9 * T);
  EXPECT_EQ((std::vector<int>{t.ticks[1].h, t.ticks[1].k, t.ticks[1].l}),
            (std::vector<int>{-2, 3, -4}));
}

TEST_F(Profile_File_Test, ATitleBeginningWithCommLosesTheWord) {
  Build(5, 50.0f, {}, 1);
  Global().Title = "COMM NaCl at room temperature";
  // Only the word goes and the blank after it stays. The comparison stops at 27 characters because
  // the cell text follows.
  EXPECT_EQ(Write(3, 0).front().substr(0, 27), " NaCl at room temperature  ");
}

TEST_F(Profile_File_Test, LayoutOneReadsBackByItsFormats) {
  Build(20, 99.9f, Three);
  const std::vector<std::string> lines = Write(1, 3);
  // Five lines before the intensities and at least five for 40 values at eight to a line.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[1], "3111   1.0000  -0.0150");
  // The upper limit comes before the lower one: 10 + 19 * 0.1 = 11.9, then 10, then the step.
  EXPECT_EQ(lines[2], "  11.900  10.000 0.10000       8       0");
  EXPECT_EQ(lines[4], "    2    1    0    0");
  // Y and YC eight to a line in f7.4 (the top is below 100).
  std::vector<float> y;
  std::size_t n = 5;
  for (; y.size() < 40; ++n)
    for (std::size_t at = 0; at + 7 <= lines[n].size(); at += 8) y.push_back(F(lines[n], at, 7));
  for (int i = 1; i <= 20; ++i) {
    EXPECT_NEAR(y[i - 1], Arrays().Y(i, 1), 6e-5);
    EXPECT_NEAR(y[20 + i - 1], Arrays().YC(i, 1), 6e-5);
  }
  // Seven columns with four decimals put the point at index 2, with three decimals at index 3, so
  // this one character tells the two formats apart.
  EXPECT_EQ(lines[5][2], '.') << lines[5];
  // The loop above left n on the line after the last intensity.
  for (int j = 0; j < 3; ++j) EXPECT_EQ(I(lines[n], 10 * j, 10), Arrays().IREFS(j + 1, 1));
  ++n;
  EXPECT_EQ(lines[n++], "  27.370  31.710  45.450");
  EXPECT_EQ(lines[n++], "       0");
  EXPECT_EQ(n, lines.size());
  // At 100 the fields take three decimals.
  Build(20, 100.0f, Three);
  EXPECT_EQ(Write(1, 3)[5][3], '.');
}

TEST_F(Profile_File_Test, OtherLayoutsWriteNothing) {
  Build(5, 50.0f, {}, 1);
  // Write passes every layout but 1 to the tabbed writer, which for these values leaves out even
  // the title.
  EXPECT_TRUE(Write(8, 0).empty());
  EXPECT_TRUE(Write(-2, 0).empty());
}

}  // namespace
