// Adding powder numors: plain sums, rebinning against the numpy/scipy
// reference of tools/raw_data/make_numors.py, numor to pattern, and the
// pattern written and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "raw_data/orbx_raw_data.h"
#include "raw_data/tests/support/numor_test_files.h"
#include "reflections_patterns/orbx_powder_data.h"
#include "text_math/file_units.h"

namespace rd = ORBX_Raw_Data;
namespace pd = ORBX_Powder_Data;
using Numor_Test::Data;

namespace {

// Adds powder numors into patterns and checks the results against reference tables, against small
// records whose sums can be done by hand, and against the expected refusals. Fixtures come in
// through Read and Calibration, while QA7_Numor and QB3_Numor build records in memory.
// Add_Powder_Numors chooses the method by the instrument of the first active numor: rebinning onto
// a grid for QA7 and QF, cell by cell sums for QB3 and QN5. Throughout, the Sigma array of a
// pattern holds variances, not standard deviations.
rd::Powder_Numor_Record Read(const std::string& name, const char* instrument) {
  rd::Powder_Numor_Record num;
  rd::Read_Powder_Numor(Data(name + ".num"), instrument, num);
  EXPECT_FALSE(rd::Numor_Error) << name << ": " << rd::Numor_Error_Message;
  return num;
}

// Uses EXPECT because the fatal ASSERT macros only work in functions returning void; after a
// failed read the caller still gets a record and carries on.
rd::Detector_Calibration Calibration(const std::string& name, const char* instrument) {
  rd::Detector_Calibration cal;
  rd::Read_Calibration_File(Data(name), instrument, cal);
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  return cal;
}

// Reference columns are x, y, variance and number of contributions. ASSERT leaves this helper at
// the first mismatch, which avoids a message for every later point, but it does not end the
// calling test.
void Expect_Reference(const pd::Diffraction_Pattern& p, const std::string& ref) {
  const auto rows = Numor_Test::Read_Table(Data(ref));
  ASSERT_EQ(p.Npts, static_cast<int>(rows.size())) << ref;
  const auto near = [](double want, double got) {
    // The tolerance is relative above 1 and absolute below: a reference of 5000 allows 0.5, one of
    // 0.02 allows 0.0001.
    return std::abs(want - got) <= 1e-4 * std::max(1.0, std::abs(want));
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_TRUE(near(rows[i][0], p.X[i])) << ref << " x at " << i;
    ASSERT_TRUE(near(rows[i][1], p.Y[i]))
        << ref << " y at " << i << ": " << rows[i][1] << " " << p.Y[i];
    ASSERT_TRUE(near(rows[i][2], p.Sigma[i]))
        << ref << " variance at " << i << ": " << rows[i][2] << " " << p.Sigma[i];
    // Contributions are whole numbers and must agree exactly.
    ASSERT_EQ(static_cast<int>(rows[i][3]), p.Ncount[i]) << ref << " contributions at " << i;
  }
}

// One run of the reference comparison. The name serves twice, as the middle of the file name
// rebin_<name>.ref and as the test name, so it must be unique and made of letters, digits and
// underscores.
struct Rebin_Case {
  const char* name;
  const char* instrument;
  const char* cal;  // or null
  int bank;         // 0: all
  float norm = 0;   // the monitor to normalise to; 0: none given
};

// GoogleTest registers the parameterised runs as Cases/Rebinning, so the plain TEST(Rebinning,
// ...) cases below form a separate suite and do not use this class.
class Rebinning : public ::testing::TestWithParam<Rebin_Case> {};

TEST_P(Rebinning, MatchesTheNumpyScipyReference) {
  const auto& c = GetParam();
  const bool qa7 = std::string(c.instrument) == "QA7";
  std::vector<rd::Powder_Numor_Record> numors = {Read(qa7 ? "qa7_1" : "qf_1", c.instrument),
                                                 Read(qa7 ? "qa7_2" : "qf_2", c.instrument)};
  rd::Detector_Calibration cal;
  if (c.cal) cal = Calibration(c.cal, c.instrument);
  pd::Diffraction_Pattern p;
  // The zeros and the null in the case table become absent arguments here: no norm, no bank and no
  // calibration each select the default behaviour.
  rd::Add_Powder_Numors(numors, 2, {true, true}, p,
                        c.norm > 0 ? std::optional<float>(c.norm) : std::nullopt,
                        c.bank ? std::optional<int>(c.bank) : std::nullopt, c.cal ? &cal : nullptr);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  Expect_Reference(p, std::string("rebin_") + c.name + ".ref");
  EXPECT_EQ(p.Instrument, c.instrument);
  EXPECT_EQ(p.Kind, "neutrons_cw");
  const std::string range =
      qa7 ? "  Numors added from   70001 to   70002" : "  Numors added from   80001 to   80002";
  // Title and header come from the first numor; the range is printed with each number eight
  // characters wide.
  EXPECT_EQ(p.Title, numors[0].title + ", Instr: " + numors[0].instrument +
                         ", Header:" + numors[0].header + range);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rebinning,
                         ::testing::Values(Rebin_Case{"qa7", "QA7", nullptr, 0},
                                           Rebin_Case{"qa7_cal", "QA7", "cal_qa7.txt", 0},
                                           // Normalised to a monitor without a calibration.
                                           Rebin_Case{"qa7_norm", "QA7", nullptr, 0, 1000.0f},
                                           Rebin_Case{"qf", "QF", nullptr, 0},
                                           Rebin_Case{"qf_cal", "QF", "cal_qf.txt", 0},
                                           Rebin_Case{"qf_bank3", "QF", nullptr, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

// A QA7 numor of 25 detectors whose frames stand at the given angles.
rd::Powder_Numor_Record QA7_Numor(std::vector<float> angles, int numor = 1) {
  rd::Powder_Numor_Record r;
  // Four parameters per frame, 25 detectors, one frame per angle.
  rd::Init_Powder_Numor(r, 4, 25, static_cast<int>(angles.size()));
  r.numor = numor;
  r.instrument = "QA7";
  r.monitor = 1000.0f;
  for (std::size_t f = 0; f < angles.size(); ++f) {
    r.frame_params(1, static_cast<int>(f)) = 1000.0f;
    // Row 2 of the frame parameters is the angle from which the grid is built.
    r.frame_params(2, static_cast<int>(f)) = angles[f];
    for (int d = 0; d < 25; ++d)
      r.counts(d, static_cast<int>(f)) = 100.0f + static_cast<float>(d + 10 * f);
  }
  return r;
}

TEST(Rebinning, WorkedQA7Grid) {
  // Two frames are the minimum: their distance, 150.5 - 150.0, becomes the step of the grid.
  const std::vector<rd::Powder_Numor_Record> one = {QA7_Numor({150.0f, 150.5f})};
  pd::Diffraction_Pattern p;
  rd::Add_Numors_QA7(one, 1, {true}, p);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  // The 25 detectors stand 6 degrees apart downwards from the frame angle, so the lowest is at 150
  // - 24 * 6 = 6. From 6.0 to 150.5 in steps of 0.5 makes 144.5 / 0.5 + 1 = 290 points.
  ASSERT_EQ(p.Npts, 290);
  EXPECT_EQ(p.Xmin, 6.0f);
  EXPECT_EQ(p.Xmax, 150.5f);
  EXPECT_EQ(p.Step, 0.5f);
  EXPECT_EQ(p.Monitor, 1000.0f);
  // Index = (x - 6) / 0.5, so 10 degrees is point 8 and 150 degrees is point 288.
  const std::size_t at10 = 8, at150 = 288;
  EXPECT_EQ(p.X[at10], 10.0f);
  // The detectors cover 6.0 to 6.5, then 12.0 to 12.5 and so on, so nothing reaches 10 degrees.
  // Such a point stays in the pattern with y 0 and variance 1, not variance 0; Ncount is what
  // tells it from a measured zero.
  EXPECT_EQ(p.Ncount[at10], 0);
  EXPECT_EQ(p.Y[at10], 0.0f);
  EXPECT_EQ(p.Sigma[at10], 1.0f);
  EXPECT_EQ(p.X[at150], 150.0f);
  EXPECT_EQ(p.Ncount[at150], 1);
  // Detector 0 in frame 0 holds 100 counts, and the variance of a count is the count itself.
  EXPECT_FLOAT_EQ(p.Y[at150], 100.0f);
  EXPECT_FLOAT_EQ(p.Sigma[at150], 100.0f);
  // Two identical numors: the same y, half the variance.
  const std::vector<rd::Powder_Numor_Record> two = {one[0], one[0]};
  pd::Diffraction_Pattern q;
  rd::Add_Numors_QA7(two, 2, {true, true}, q);
  // Overlapping numors are averaged, not summed: y = (100 + 100) / 2 = 100, variance = (100 + 100)
  // / 4 = 50.
  EXPECT_FLOAT_EQ(q.Y[at150], 100.0f);
  EXPECT_FLOAT_EQ(q.Sigma[at150], 50.0f);
  EXPECT_EQ(q.Ncount[at150], 2);
}

TEST(Rebinning, WorkedQFGrid) {
  rd::Powder_Numor_Record qf = Read("qf_1", "QF");
  // Moves the first frame of the fixture to 2 degrees, so that the limits below follow from a
  // round number.
  qf.frame_params(2, 0) = 2.0f;
  pd::Diffraction_Pattern p;
  // The span views the single record in place, without building a vector.
  rd::Add_Numors_QF(std::span(&qf, 1), 1, {true}, p);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  // Nine banks of 64 cells, 0.125 apart within a bank, start every 15 degrees. The last begins at
  // 2 + 8 * 15 = 122 and ends at 122 + 63 * 0.125 = 129.875, which makes 127.875 / 0.125 + 1 =
  // 1024 points.
  ASSERT_EQ(p.Npts, 1024);
  EXPECT_EQ(p.Xmin, 2.0f);
  EXPECT_EQ(p.Xmax, 129.875f);
  for (int i = 0; i < p.Npts; ++i) {
    const float x = p.X[static_cast<std::size_t>(i)];
    // The first bank ends at 2 + 63 * 0.125 = 9.875 and the second begins at 17, so the points
    // between have no contribution.
    if (x > 9.875f && x < 17.0f) {
      EXPECT_EQ(p.Ncount[static_cast<std::size_t>(i)], 0) << x;
    }
  }
  EXPECT_EQ(p.Ncount[0], 1);
}

// ---- plain sums --------------------------------------------------------

rd::Powder_Numor_Record QB3_Numor(int numor, float monitor, float wavelength = 1.594f,
                                  float start = 10.0f) {
  rd::Powder_Numor_Record r;
  // No frame parameters, eight cells and one frame: the shape of a plain sum, where the angles
  // come from scan instead.
  rd::Init_Powder_Numor(r, 0, 8, 1);
  r.numor = numor;
  r.instrument = "QB3";
  r.title = "sum";
  r.header = "head";
  r.monitor = monitor;
  r.time = 60.0f;
  r.wavelength = wavelength;
  r.scan = {start, 0.1f, 0.0f};
  r.n_frames = 1;
  // The monitor enters the counts so that numors can be told apart in a sum: cell 0 holds 20 for
  // monitor 1000 and 25 for monitor 1500.
  for (int j = 0; j < 8; ++j) r.counts(j, 0) = static_cast<float>(10 * (j + 1)) + monitor / 100.0f;
  return r;
}

TEST(Adding, QB3SumsTheActiveNumors) {
  const std::vector<rd::Powder_Numor_Record> numors = {
      QB3_Numor(12345, 1000.0f), QB3_Numor(12346, 9999.0f), QB3_Numor(12347, 1500.0f)};
  pd::Diffraction_Pattern p;
  // The inactive numor in the middle has a monitor of 9999, so including it by mistake would upset
  // the monitor, the time and all counts.
  rd::Add_Powder_Numors(numors, 3, {true, false, true}, p);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  ASSERT_EQ(p.Npts, 8);
  EXPECT_EQ(p.Monitor, 2500.0f);
  EXPECT_EQ(p.Count_Time, 120.0f);
  // With no monitor asked for, the pattern is normalised to its own total, 1000 + 1500, which
  // leaves the counts unscaled.
  EXPECT_EQ(p.Norm_Monitor, 2500.0f);
  for (int j = 0; j < 8; ++j) {
    const float want = numors[0].counts(j, 0) + numors[2].counts(j, 0);
    EXPECT_EQ(p.Y[static_cast<std::size_t>(j)], want);
    EXPECT_EQ(p.Sigma[static_cast<std::size_t>(j)], want);
    EXPECT_FLOAT_EQ(p.X[static_cast<std::size_t>(j)], 10.0f + 0.1f * static_cast<float>(j));
  }
  // The range names the first and last active numor only; it does not show that 12346 was left
  // out.
  EXPECT_EQ(p.Title, "sum, Instr: QB3, Header:head  Numors added from   12345 to   12347");
  // A calibration: cell 7 of efficiency 0.5 counts twice.
  rd::Detector_Calibration cal;
  cal.num_det = 8;
  cal.num_cells = 1;
  cal.effic.Assign(1, 8, 1.0f);
  cal.effic(0, 6) = 0.5f;
  rd::Powder_Numor_Record sum;
  // The count of 1 limits the sum to the first record, although the list holds three and only one
  // flag is given.
  rd::Add_Numors_Sum(numors, 1, {true}, sum, &cal);
  EXPECT_EQ(sum.counts(6, 0), 2.0f * numors[0].counts(6, 0));
  EXPECT_EQ(sum.counts(5, 0), numors[0].counts(5, 0));
  // The calibration changes the counts but not the monitor.
  EXPECT_EQ(sum.monitor, 1000.0f);
  // Normalised to a monitor: y doubled, variance four times.
  rd::Add_Powder_Numors(numors, 1, {true}, p, 2000.0f);
  EXPECT_EQ(p.Norm_Monitor, 2000.0f);
  EXPECT_EQ(p.Monitor, 1000.0f);
  // The factor is 2000 / 1000 = 2: the 20 counts of cell 0 become 40, and their variance 20 * 2 *
  // 2 = 80.
  EXPECT_EQ(p.Y[0], 2.0f * numors[0].counts(0, 0));
  EXPECT_EQ(p.Sigma[0], 4.0f * numors[0].counts(0, 0));
  EXPECT_EQ(p.Ymax, numors[0].counts(7, 0));
  EXPECT_EQ(p.Title, "sum, Instr: QB3, Header:head  Numors added from   12345 to   12345");
}

TEST(Adding, QN5FixtureWithCalibrationAndMonitor) {
  const std::vector<rd::Powder_Numor_Record> numors = {Read("qn5", "QN5"), Read("qn5", "QN5")};
  const rd::Detector_Calibration cal = Calibration("cal_qn5.txt", "QN5");
  pd::Diffraction_Pattern p;
  rd::Add_Powder_Numors(numors, 2, {true, true}, p, 100000.0f, std::nullopt, &cal);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  // One point per cell: the last of 1600 lies at 5 + 1599 * 0.1 = 164.9.
  ASSERT_EQ(p.Npts, 1600);
  EXPECT_EQ(p.Xmin, 5.0f);
  EXPECT_FLOAT_EQ(p.Xmax, 164.9f);
  // The fixture is added to itself, so the summed monitor is 200000 and the factor to reach 100000
  // is one half.
  const float f = 100000.0f / 200000.0f;
  // The first cell, one inside and the last, enough to show a shift between counts and
  // efficiencies.
  for (int j : {0, 17, 1599}) {
    const float sum =
        numors[0].counts(j, 0) / cal.effic(0, j) + numors[1].counts(j, 0) / cal.effic(0, j);
    EXPECT_FLOAT_EQ(p.Y[static_cast<std::size_t>(j)], sum * f);
    // The variance of counts divided by e is the counts divided by e^2.
    EXPECT_FLOAT_EQ(p.Sigma[static_cast<std::size_t>(j)], sum / cal.effic(0, j) * f * f);
  }
}

TEST(Adding, Refusals) {
  pd::Diffraction_Pattern p;
  struct Case {
    std::vector<rd::Powder_Numor_Record> numors;
    int n;
    std::vector<bool> active;
    std::string message;
  };
  rd::Powder_Numor_Record lower = QB3_Numor(2, 1000.0f, 1.594f);
  lower.instrument = "qn5";
  rd::Powder_Numor_Record qh = QB3_Numor(3, 1000.0f);
  qh.instrument = "QH";
  rd::Powder_Numor_Record qc9 = QB3_Numor(4, 1000.0f);
  qc9.instrument = "QC9";
  rd::Powder_Numor_Record blank = QB3_Numor(5, 1000.0f);
  // A name that begins with four blanks counts as empty, even with QB3 behind them.
  blank.instrument = "    QB3";
  rd::Powder_Numor_Record small = QB3_Numor(6, 1000.0f);
  // Only the table shrinks, to 4 cells against the 8 of the first active numor; wavelength and
  // angle still match, so the refusal is about the size.
  small.counts.Assign(4, 1, 1.0f);
  const std::vector<Case> cases = {
      {{}, 0, {}, " Number of Numors in the List was zero!"},
      {{QB3_Numor(1, 1.0f)}, 1, {false}, " Number of active Numors in the List was zero!"},
      {{QB3_Numor(1, 1.0f), QB3_Numor(2, 1.0f)},
       2,
       {true},
       " The numor list holds fewer numors or Active flags than its count 2"},
      {{blank}, 1, {true}, " The Instrument name for the first active numor was empty!"},
      {{QB3_Numor(1, 1.0f, 1.5f), QB3_Numor(2, 1.0f, 1.7f)},
       2,
       {true, true},
       "Impossible to add the numors selected. Not all Numors have the same Wavelength!"},
      {{QB3_Numor(1, 1.0f, 1.5f, 10.0f), QB3_Numor(2, 1.0f, 1.5f, 10.2f)},
       2,
       {true, true},
       "Impossible to add the numors selected. Not all Numors have the same initial Angle!"},
      {{qh}, 1, {true}, " The numors of instrument QH cannot be added into a powder pattern"},
      {{qc9}, 1, {true}, " The numors of instrument QC9 cannot be added into a powder pattern"},
      {{QB3_Numor(1, 1.0f), small},
       2,
       {true, true},
       " Numor 6 holds fewer counts than the 8 cells of the first active numor"},
      {{QA7_Numor({150.0f})},
       1,
       {true},
       " QA7 numor 1 holds fewer than two frames: no step, no spline"},
      {{QA7_Numor({150.0f, 150.0f})},
       1,
       {true},
       " The first two frames of QA7 numor 1 lie at one angle: no step for the grid"}};
  for (const Case& c : cases) {
    // The same pattern goes through all the cases, and each refusal has to leave it without
    // points.
    rd::Add_Powder_Numors(c.numors, c.n, c.active, p);
    EXPECT_TRUE(rd::Numor_Error) << c.message;
    EXPECT_EQ(rd::Numor_Error_Message, c.message);
    EXPECT_EQ(p.Npts, 0);
  }
  // Tolerances: 1.594 and 1.5, 10.0 and 10.05 add; an inactive numor of
  // another wavelength does not block the sum; qn5 in lower case is QN5.
  const std::vector<rd::Powder_Numor_Record> ok = {lower, QB3_Numor(7, 1.0f, 1.5f, 10.05f),
                                                   QB3_Numor(8, 1.0f, 3.0f)};
  // Differences of 0.094 in wavelength and 0.05 in start angle are accepted here, while 0.2 in
  // either was refused above.
  rd::Add_Powder_Numors(ok, 3, {true, true, false}, p);
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  EXPECT_EQ(p.Npts, 8);
  // A calibration smaller than the numors.
  rd::Detector_Calibration cal;
  // Five efficiencies for eight cells: the addition must stop before it looks up a cell that has
  // none.
  cal.effic.Assign(1, 5, 1.0f);
  rd::Add_Powder_Numors(ok, 1, {true}, p, std::nullopt, std::nullopt, &cal);
  EXPECT_EQ(rd::Numor_Error_Message,
            " The calibration holds fewer efficiencies than the 8 cells of the numors");
  // QF: a calibration of fewer cells, a numor of monitor zero.
  std::vector<rd::Powder_Numor_Record> qf = {Read("qf_1", "QF")};
  rd::Detector_Calibration qf_small;
  qf_small.num_det = 9;
  qf_small.det_pos.assign(9, 0.0f);
  // 32 cells per bank instead of 64. The number of banks, the positions and the active table agree
  // with each other, so only the cell count can be refused.
  qf_small.effic.Assign(32, 9, 1.0f);
  qf_small.active.Assign(32, 9, true);
  rd::Add_Powder_Numors(qf, 1, {true}, p, std::nullopt, std::nullopt, &qf_small);
  EXPECT_EQ(rd::Numor_Error_Message,
            " The calibration holds fewer than the 64 cells of 9 banks of QF");
  qf[0].monitor = 0.0f;
  rd::Add_Powder_Numors(qf, 1, {true}, p);
  EXPECT_EQ(rd::Numor_Error_Message, " QF numor 80001 has a monitor of zero");
  // Every QA7 detector inactive: no point, a message.
  const std::vector<rd::Powder_Numor_Record> qa7 = {QA7_Numor({150.0f, 150.5f})};
  rd::Detector_Calibration none;
  none.num_det = 25;
  none.num_cells = 1;
  none.det_pos.assign(25, 0.0f);
  none.effic.Assign(1, 25, 1.0f);
  // Efficiencies stay at 1 and only the active flags are false, so the flags alone remove every
  // cell.
  none.active.Assign(1, 25, false);
  rd::Add_Powder_Numors(qa7, 1, {true}, p, std::nullopt, std::nullopt, &none);
  EXPECT_EQ(rd::Numor_Error_Message, " No usable detector cell in the QA7 numors to add");
  // The pattern held 8 points earlier in this test, so zero here shows that a refusal also empties
  // a filled pattern.
  EXPECT_EQ(p.Npts, 0);
}

TEST(Adding, NumorWithoutCellsGivesAMessage) {
  rd::Powder_Numor_Record empty;
  pd::Diffraction_Pattern p;
  // Clears an error left by an earlier test, which would otherwise satisfy the check that this
  // call raises one.
  rd::Reset_Error_Numor();
  rd::Numor_to_Pattern(empty, p);
  EXPECT_TRUE(rd::Numor_Error);
  EXPECT_EQ(p.Npts, 0);
  EXPECT_TRUE(p.X.empty());
}

// ---- the pattern written and read back ------------------------------------

TEST(Adding, AddedPatternRoundTripsThroughTheXYSigmaFiles) {
  const std::vector<rd::Powder_Numor_Record> numors = {Read("qf_1", "QF"), Read("qf_2", "QF")};
  pd::Diffraction_Pattern p;
  rd::Add_Powder_Numors(numors, 2, {true, true}, p);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  const std::string file = Numor_Test::Scratch("added.xys");
  pd::Write_Pattern_XYSigma(file, p);
  // Pattern files report through Pattern_Error, a flag separate from Numor_Error, so each stage is
  // checked with its own.
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
  pd::Diffraction_Pattern back;
  pd::Read_Pattern_File(file, back, "XYSIGMA");
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
  ASSERT_EQ(back.Npts, p.Npts);
  for (int i = 0; i < p.Npts; ++i) {
    const auto u = static_cast<std::size_t>(i);
    // The relative part allows for the limited digits in the file and the absolute part for values
    // near zero: x = 100 may differ by 0.00051.
    EXPECT_NEAR(back.X[u], p.X[u], 5e-6 * std::abs(p.X[u]) + 1e-5) << i;
    EXPECT_NEAR(back.Y[u], p.Y[u], 5e-6 * std::abs(p.Y[u]) + 1e-5) << i;
    // Compared as standard deviations, since the arrays hold variances: a variance of 100 is
    // compared as 10, with a tolerance of 0.00011.
    EXPECT_NEAR(std::sqrt(back.Sigma[u]), std::sqrt(p.Sigma[u]),
                1e-5 * std::sqrt(p.Sigma[u]) + 1e-5)
        << i;
  }
}

}  // namespace
