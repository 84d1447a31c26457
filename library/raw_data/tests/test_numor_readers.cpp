// Powder numor readers and calibration files, on the fixtures of
// tools/raw_data/make_numors.py (every layout, values it also wrote out)
// and on small files the tests write.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "raw_data/tests/support/numor_test_files.h"
#include "raw_data/orbx_raw_data.h"

namespace rd = ORBX_Raw_Data;
using Numor_Test::Data;
using Numor_Test::Expected;

namespace {

// Exact, or within a relative tolerance (the calibration readers convert
// their free-format numbers digit by digit, not always to the nearest float).
void Expect_Values(const std::vector<double>& want, const std::vector<float>& got,
                   const std::string& what, double tolerance = 0.0) {
  // An ASSERT in a helper leaves the helper, not the test that called it; here it keeps the loop
  // within both lists.
  ASSERT_EQ(want.size(), got.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    // Without a tolerance the wanted value is first narrowed to float. A decimal such as 0.1
    // differs between double and float, so comparing in double would fail on a correct reading.
    if (tolerance == 0.0)
      ASSERT_EQ(static_cast<float>(want[i]), got[i]) << what << " element " << i;
    else
      ASSERT_NEAR(want[i], got[i], tolerance * (1.0 + std::abs(want[i]))) << what << " element " << i;
  }
}

template <class A>
std::vector<float> As_Floats(const A& a) {
  // Integers pass through float exactly up to 16777216, which is ample for numors such as 70001.
  return std::vector<float>(a.begin(), a.end());
}

// frame_params row-major (row, frame); counts frame-major (frame, cell).
using Numor_Test::Column_Major;
using Numor_Test::Row_Major;

void Expect_Numor(const rd::Powder_Numor_Record& num, const Expected& e) {
  const std::map<std::string, std::string> texts = {{"instrument", num.instrument},
                                                    {"header", num.header},
                                                    {"title", num.title},
                                                    {"scan_type", num.scan_type}};
  // Only keys found on both sides are compared. A new field of the record is tested once it stands
  // in this map and in the .expected file; a key missing from either is passed over in silence.
  for (const auto& [key, text] : e.texts)
    if (texts.count(key)) {
      EXPECT_EQ(texts.at(key), text) << key;
    }
  // Single numbers become lists of one element, so that scalars, arrays and tables all go through
  // the same comparison.
  const std::map<std::string, std::vector<float>> values = {
      {"numor", {static_cast<float>(num.numor)}},
      {"principal_angle", {static_cast<float>(num.principal_angle)}},
      {"calc_angle_type", {static_cast<float>(num.calc_angle_type)}},
      {"n_pixels", {static_cast<float>(num.n_pixels)}},
      {"n_frames", {static_cast<float>(num.n_frames)}},
      {"n_angles", {static_cast<float>(num.n_angles)}},
      {"wavelength", {num.wavelength}},
      {"monitor", {num.monitor}},
      {"time", {num.time}},
      {"scan", As_Floats(num.scan)},
      {"environment", As_Floats(num.environment)},
      {"header_ints", As_Floats(num.header_ints)},
      {"frame_params", Row_Major(num.frame_params)},
      {"counts", Column_Major(num.counts)}};
  for (const auto& [key, want] : e.values)
    if (values.count(key)) {
      Expect_Values(want, values.at(key), key);
    }
}

struct Fixture_Case {
  // The base name serves three times: for the .num file, for the .expected file and as the name of
  // the test.
  const char* file;
  const char* instrument;
};

class NumorFixtures : public ::testing::TestWithParam<Fixture_Case> {};

TEST_P(NumorFixtures, ReadBackEveryValue) {
  const auto& c = GetParam();
  rd::Powder_Numor_Record num;
  rd::Read_Powder_Numor(Data(std::string(c.file) + ".num"), c.instrument, num);
  // After a refused read the comparison with the expected values would only add noise, so the test
  // ends here.
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  Expect_Numor(num, Numor_Test::Read_Expected(Data(std::string(c.file) + ".expected")));
  EXPECT_FALSE(rd::Header_Only);
}

// Some instrument names are in lower case or have a leading blank, as " qa7": Read_Powder_Numor
// must accept them like the plain form.
INSTANTIATE_TEST_SUITE_P(Layouts, NumorFixtures,
                         ::testing::Values(Fixture_Case{"qa7_1", "QA7"},
                                           Fixture_Case{"qa7_2", " qa7"},
                                           Fixture_Case{"qb3_a", "QB3"},
                                           Fixture_Case{"qb3_b", "qb3"},
                                           Fixture_Case{"qb3_c", "QB3"},
                                           Fixture_Case{"qc9", "QC9"},
                                           Fixture_Case{"qf_1", "qf"},
                                           Fixture_Case{"qf_2", "QF"},
                                           Fixture_Case{"qn5", "QN5"}),
                         [](const auto& p) { return std::string(p.param.file); });

TEST(NumorReading, HeaderOnlyStopsBeforeTheCounts) {
  rd::Powder_Numor_Record num;
  rd::Read_Powder_Numor(Data("qa7_1.num"), "QA7", num, true);
  EXPECT_FALSE(rd::Numor_Error);
  // The request holds for one call: the shared flag is down again afterwards, so the next read is
  // a full one.
  EXPECT_FALSE(rd::Header_Only);
  EXPECT_EQ(num.numor, 70001);
  // How much a header-only read allocates depends on the instrument: QA7 leaves both tables empty,
  // while QC9, QB3 and QF below size the counts and leave them at zero.
  EXPECT_TRUE(num.counts.empty());
  EXPECT_TRUE(num.frame_params.empty());
  // QC9: both tables, the first frame's parameters, zero counts.
  rd::Read_Powder_Numor(Data("qc9.num"), "QC9", num, true);
  const Expected e = Numor_Test::Read_Expected(Data("qc9.expected"));
  ASSERT_EQ(num.frame_params.cols(), 3);
  // The expected table is row-major with three frames to a row, so row 1, frame 0 is element 1 * 3
  // + 0 = 3.
  EXPECT_EQ(num.frame_params(1, 0), static_cast<float>(e["frame_params"][3]));
  // The record's monitor is that of the first frame, the one frame whose parameters a header-only
  // read takes.
  EXPECT_EQ(num.monitor, num.frame_params(1, 0));
  EXPECT_EQ(num.frame_params(1, 1), 0.0f);
  for (float v : num.counts.Data) EXPECT_EQ(v, 0.0f);
  // QB3-a: header, time, monitor and frame_params, counts all 0.
  rd::Read_Powder_Numor(Data("qb3_a.num"), "QB3", num, true);
  EXPECT_EQ(num.monitor, 1500.0f);
  for (float v : num.counts.Data) EXPECT_EQ(v, 0.0f);
  // QN5: header values, no counts.
  rd::Read_Powder_Numor(Data("qn5.num"), "QN5", num, true);
  EXPECT_EQ(num.monitor, 100000.0f);
  EXPECT_EQ(num.scan[0], 5.0f);
  EXPECT_TRUE(num.counts.empty());
  // QF: counts allocated and zero.
  rd::Read_Powder_Numor(Data("qf_1.num"), "QF", num, true);
  EXPECT_EQ(num.counts.rows(), 64);
  for (float v : num.counts.Data) EXPECT_EQ(v, 0.0f);
}

TEST(NumorReading, DispatcherRefusals) {
  rd::Powder_Numor_Record num;
  struct Case {
    std::string file, instrument, message;
  };
  // A name longer than a message's own text keeps is given whole.
  const std::string long_name = "/no/such/" + std::string(200, 'x');
  // The ending of the file name is what marks a compressed numor: ".Z" in a directory name gets
  // past that check, and the second case fails on its instrument instead. Names match as a whole,
  // so QA7x is not taken for QA7. The wording differs between readers and is compared exactly.
  const std::vector<Case> cases = {
      {"/data/run/123456.Z", "QA7",
       " Numor file is compressed. Please uncompress the numor before to use this routine"},
      {"/data/run.Z/123456", "QA7x", " Not Implemented for the Powder Instrument name: QA7x"},
      {Data("qa7_1.num"), "QH", " Not Implemented for the Powder Instrument name: QH"},
      {"/no/such/file", "QB3",
       " Problems trying to read the Numor for QB3 Instrument in file /no/such/file"},
      {"/no/such/file", "QN5",
       " Problems trying to read the numor for QN5 Instrument in file /no/such/file"},
      {long_name, "QA7",
       " Problems trying to read the Numor for QA7 Instrument in file " + long_name},
      {Data("qb3_a.num"), "QA7", "This numor does not correspond with QA7 Format"},
      {Data("qc9.num"), "QB3", "This numor does not correspond with QB3 Format"},
      {Data("qa7_1.num"), "QF", "This numor does not correspond with QF Format"},
      {Data("qa7_1.num"), "QC9", "This numor does not correspond to QC9 Format"},
      {Data("qa7_1.num"), "QN5", "This numor does not correspond with QN5 Format"}};
  for (const Case& c : cases) {
    // The same record is used for all the cases, so each refusal also follows an earlier one.
    rd::Read_Powder_Numor(c.file, c.instrument, num);
    EXPECT_TRUE(rd::Numor_Error) << c.file;
    EXPECT_EQ(rd::Numor_Error_Message, c.message);
  }
  rd::Read_Powder_Numor("", "QA7", num);
  EXPECT_FALSE(rd::Numor_Error);
}

// Numor files written line by line from a fixture, with one change.
std::vector<std::string> Fixture_Lines(const std::string& name) {
  // Every call reads the fixture anew, so a change made for one case does not reach the next.
  return Numor_Test::Read_Lines(Data(name + ".num"));
}

std::size_t Find_Line(const std::vector<std::string>& lines, const std::string& marker,
                      int occurrence) {
  // Occurrences count from 1, and the counter goes down on matching lines alone, because && skips
  // it otherwise. The result is an index from 0, one less than the line number in messages. A
  // marker that is not there gives lines.size(), which must not be used as an index.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(marker, 0) == 0 && --occurrence == 0) return i;
  return lines.size();
}

TEST(NumorReading, QB3StepChangesAtNumor102577) {
  // The two numors lie on either side of the change: up to 102576 the step is 0.2, from 102577 on
  // it is 0.1.
  for (int numor : {102576, 102577}) {
    auto lines = Fixture_Lines("qb3_b");
    // The numor is right-justified in its eight columns; the two fields after it say that no text
    // lines follow and give a zero value.
    lines[1] = std::string(8 - std::to_string(numor).size(), ' ') + std::to_string(numor) + "       0       0";
    rd::Powder_Numor_Record num;
    rd::Read_Numor_QB3(Numor_Test::Write_File("step.num", lines), num);
    ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
    EXPECT_EQ(num.scan[1], numor < 102577 ? 0.2f : 0.1f);
  }
  auto lines = Fixture_Lines("qb3_a");
  // The format is recognised by the blocks present: one more block of another kind is enough to
  // refuse the file, even when it declares no values.
  lines.push_back(std::string(10, 'J'));
  lines.push_back("       0       0");
  rd::Powder_Numor_Record num;
  rd::Read_Numor_QB3(Numor_Test::Write_File("qb3j.num", lines), num);
  EXPECT_EQ(rd::Numor_Error_Message, "This numor does not correspond with QB3 Format");
}

TEST(NumorReading, BadInputNamesTheFileAndLine) {
  rd::Powder_Numor_Record num;
  // A count field that is not a number in the QA7 counts block.
  auto lines = Fixture_Lines("qa7_1");
  const std::size_t i2 = Find_Line(lines, std::string(10, 'I'), 2);
  // Columns 8 to 15 are the second field of the line. Index i2 + 3 counts from 0, which is why the
  // message names line i2 + 4.
  lines[i2 + 3].replace(8, 8, "   12x45");
  const std::string bad = Numor_Test::Write_File("bad_field.num", lines);
  rd::Read_Numor_QA7(bad, num);
  EXPECT_TRUE(rd::Numor_Error);
  EXPECT_EQ(rd::Numor_Error_Message, " A value that is not a number in line " +
                                         std::to_string(i2 + 4) + " of a block I in file " + bad);
  // A truncated counts block: the count disagrees with the layout.
  lines = Fixture_Lines("qa7_1");
  // The block still declares 348 values but has lost its last three lines. Read_Block_F alone
  // accepts missing lines and leaves zeros, as the block tests show, whereas the instrument reader
  // must refuse them.
  lines.resize(lines.size() - 3);
  const std::string truncated = Numor_Test::Write_File("short.num", lines);
  rd::Read_Numor_QA7(truncated, num);
  EXPECT_EQ(rd::Numor_Error_Message,
            " The block I from line 29 ends before its 348 values in file " + truncated);
  // A QF bank of 63 cells: banks before it are kept.
  lines = Fixture_Lines("qf_1");
  const std::size_t i4 = Find_Line(lines, std::string(10, 'I'), 4);
  lines[i4 + 1] = "      63       0";
  rd::Read_Numor_QF(Numor_Test::Write_File("qf63.num", lines), num);
  EXPECT_EQ(rd::Numor_Error_Message, "Problem reading Counts for Detector 4 for QF Instrument");
  const Expected e = Numor_Test::Read_Expected(Data("qf_1.expected"));
  // The expected counts run cell by cell within each bank, so cell 5 of the third bank is element
  // 2 * 64 + 5 = 133. That bank was read before the error and stays; the fourth is still zero.
  EXPECT_EQ(num.counts(5, 2), static_cast<float>(e["counts"][2 * 64 + 5]));
  EXPECT_EQ(num.counts(5, 3), 0.0f);
  // A QC9 frame 2 of a wrong count length.
  lines = Fixture_Lines("qc9");
  const std::size_t f2 = Find_Line(lines, std::string(10, 'I'), 3);
  lines[f2 + 1] = "      35       0";
  rd::Read_Numor_QC9(Numor_Test::Write_File("qc9bad.num", lines), num);
  EXPECT_EQ(rd::Numor_Error_Message, "Problem reading Counts in Frame: 2");
  // A QC9 frame F block missing: the frame error with the six-digit numor.
  lines = Fixture_Lines("qc9");
  // F blocks are offset by one in the same way: the fourth belongs to frame 3. Resizing to its
  // index removes the marker and everything after it.
  lines.resize(Find_Line(lines, std::string(10, 'F'), 4));
  rd::Read_Numor_QC9(Numor_Test::Write_File("qc9short.num", lines), num);
  EXPECT_EQ(rd::Numor_Error_Message,
            "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 3 Numor:004567");
  // A QA7 header whose sizes disagree with the counts block, and one whose
  // sizes agree with it (6 frames of 54 cells and 2 angles: 348 integers)
  // but not with the frames of 29 integers: no integer beyond the block.
  lines = Fixture_Lines("qa7_1");
  const std::size_t i1 = Find_Line(lines, std::string(10, 'I'), 1);
  // A frame takes its cells, two angles and two more integers. The fixture has 12 frames of 25 + 4
  // = 29, which is 348; with 24 cells the header asks for 12 * 28 = 336, which no longer agrees
  // with the counts block.
  lines[i1 + 4].replace(24, 8, "      24");
  rd::Read_Numor_QA7(Numor_Test::Write_File("sizes.num", lines), num);
  EXPECT_EQ(rd::Numor_Error_Message, "Counts problems in Numor format for QA7 Instrument");
  // The header stays, with the tables it sizes, all zero.
  EXPECT_EQ(num.numor, 70001);
  // The altered header value is kept as read, even though the counts were refused.
  EXPECT_EQ(num.n_pixels, 24);
  EXPECT_EQ(std::make_pair(num.counts.rows(), num.counts.cols()), std::make_pair(24, 12));
  EXPECT_EQ(std::make_pair(num.frame_params.rows(), num.frame_params.cols()),
            std::make_pair(4, 12));
  EXPECT_EQ(As_Floats(num.counts.Data), std::vector<float>(24 * 12, 0.0f));
  EXPECT_EQ(As_Floats(num.frame_params.Data), std::vector<float>(4 * 12, 0.0f));
  // A header naming more frames than the file could hold sizes nothing.
  auto many = lines;
  // Columns 48 to 55 hold the number of frames. It is checked against the size of the file before
  // any table is allocated, so a wild number costs an error message and not memory.
  many[i1 + 2].replace(48, 8, " 9999999");
  const std::string many_frames = Numor_Test::Write_File("frames.num", many);
  rd::Read_Numor_QA7(many_frames, num);
  EXPECT_EQ(rd::Numor_Error_Message,
            "The header of this QA7 numor names more frames or cells than it holds in file " +
                many_frames);
  EXPECT_TRUE(num.counts.empty());
  // Six frames of 54 + 4 = 58 integers make 348 again, so the total agrees and the check on frames
  // of 29 has to catch it.
  lines[i1 + 4].replace(24, 8, "      54");
  lines[i1 + 2].replace(48, 8, "       6");
  const std::string stride = Numor_Test::Write_File("stride.num", lines);
  rd::Read_Numor_QA7(stride, num);
  EXPECT_EQ(rd::Numor_Error_Message,
            "Counts problems in Numor format for QA7 Instrument: frames of 29 integers needed "
            "in file " + stride);
  // Unlike the case with 24 cells, this refusal leaves no tables behind.
  EXPECT_TRUE(num.counts.empty());
}

TEST(NumorReading, QN5Tables) {
  rd::QN5_Numor_Tables t;
  rd::Read_Numor_QN5_Tables(Data("qn5.num"), t);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  const Expected e = Numor_Test::Read_Expected(Data("qn5.expected"));
  EXPECT_EQ(t.numor, 55555);
  EXPECT_EQ(t.instrument, "QN5");
  EXPECT_EQ(t.header_a, "exp-n5");
  EXPECT_EQ(t.header_b, "27-Dec-26");
  EXPECT_TRUE(t.title.empty());
  std::string names, values;
  // Names and values are joined with bars into one text each, as the expected file stores them, so
  // a missing or swapped item shows up in a single comparison.
  for (int i = 0; i < t.header_items.n; ++i) {
    names += (i ? "|" : "") + t.header_items.names[static_cast<std::size_t>(i)];
    values += (i ? "|" : "") + t.header_items.values[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(names, e.texts.at("item_names"));
  EXPECT_EQ(values, e.texts.at("item_values"));
  // Pointers to the six tables let one loop pair block_f1 to block_f6 with the keys of the same
  // number.
  const rd::Numor_Table<float>* f[] = {&t.block_f1, &t.block_f2, &t.block_f3,
                                       &t.block_f4, &t.block_f5, &t.block_f6};
  for (int b = 0; b < 6; ++b) {
    const std::string k = std::to_string(b + 1);
    Expect_Values(e["block_f" + k], f[b]->values, "block_f" + k);
    std::string joined;
    for (const auto& n : f[b]->names) joined += (joined.empty() ? "" : " ") + n;
    EXPECT_EQ(joined, e.texts.at("names_f" + k));
  }
  ASSERT_EQ(t.block_j1.n, 1600);
  // The leading blank belongs to the name as it stands in the file; the reader does not trim it.
  EXPECT_EQ(t.block_j1.names, std::vector<std::string>{" N. of Counts"});
  // One element is compared as a sample; the fixture test above checks the whole list through
  // Read_Powder_Numor.
  EXPECT_EQ(t.block_j1.values[17], static_cast<int>(e["counts"][17]));
}

// ---- calibration files ---------------------------------------------------

struct Calibration_Case {
  // The base name of the .txt file read, of its .expected file and of the test.
  const char* file;
  const char* instrument;
};

class CalibrationFixtures : public ::testing::TestWithParam<Calibration_Case> {};

TEST_P(CalibrationFixtures, ReadBackEveryValue) {
  const auto& c = GetParam();
  rd::Detector_Calibration cal;
  rd::Read_Calibration_File(Data(std::string(c.file) + ".txt"), c.instrument, cal);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  EXPECT_TRUE(rd::Calibration_Read);
  const Expected e = Numor_Test::Read_Expected(Data(std::string(c.file) + ".expected"));
  // Positions and efficiencies allow for the digit-by-digit conversion: at 100 the difference may
  // be about 1e-4. The active flags further down are compared exactly.
  Expect_Values(e["det_pos"], cal.det_pos, "det_pos", 1e-6);
  Expect_Values(e["effic"], Column_Major(cal.effic), "effic", 1e-6);
  std::vector<float> active;
  // Detectors run in the outer loop and cells in the inner, the order in which Column_Major lays
  // out the efficiencies.
  for (int d = 0; d < cal.num_det; ++d)
    for (int i = 0; i < cal.num_cells; ++i) active.push_back(cal.active(i, d) ? 1.0f : 0.0f);
  Expect_Values(e["active"], active, "active");
}

INSTANTIATE_TEST_SUITE_P(Instruments, CalibrationFixtures,
                         ::testing::Values(Calibration_Case{"cal_qa7", "qa7"},
                                           Calibration_Case{"cal_qc9", "QC9"},
                                           Calibration_Case{"cal_qf", "QF"},
                                           Calibration_Case{"cal_qn5", "QN5"}),
                         [](const auto& p) { return std::string(p.param.file); });

TEST(Calibration, Refusals) {
  rd::Detector_Calibration cal;
  rd::Read_Calibration_File(Data("cal_qf.txt"), " QF", cal);
  // A leading blank is not removed here, although Read_Powder_Numor accepts " qa7". The message
  // repeats the name as given, hence its two blanks before QF.
  EXPECT_EQ(rd::Numor_Error_Message, " Problems reading Calibration File for  QF Instrument");
  rd::Read_Calibration_File("/no/such", "QN5", cal);
  EXPECT_EQ(rd::Numor_Error_Message, " Problems reading Calibration File for QN5 Instrument");
  // A failed read lowers the flag that the successful fixtures raise, so callers can rely on it
  // after either outcome.
  EXPECT_FALSE(rd::Calibration_Read);
  // QA7: 24 positions, then a wrong efficiency count with the positions kept.
  rd::Read_Calibration_QA7(Numor_Test::Write_File("qa7c.txt", {"x", std::string(24 * 2, ' ').replace(0, 3, "1 2"), "1"}), cal);
  EXPECT_EQ(rd::Numor_Error_Message, " Problems reading Positions of Detectors for QA7 Instrument");
  std::string pos, eff;
  // The loop writes the numbers 0 to 24, which makes 25 positions, so det_pos[24] is the last one
  // and holds 24. Three efficiencies are then too few, and the positions read before them stay.
  for (int k = 0; k < 25; ++k) pos += std::to_string(k) + " ";
  rd::Read_Calibration_QA7(Numor_Test::Write_File("qa7c.txt", {"x", pos, "1 2 3"}), cal);
  EXPECT_EQ(rd::Numor_Error_Message, " Problems reading Efficiency values for Detectors of QA7 Instrument");
  EXPECT_EQ(cal.det_pos[24], 24.0f);
  // QC9 zones: a line of three numbers, and one whose third number is 128.
  auto lines = Numor_Test::Read_Lines(Data("cal_qc9.txt"));
  const std::size_t z = Find_Line(lines, "active zones", 1);
  for (const char* zone : {"1 2 129", "1 128 128 256"}) {
    auto changed = lines;
    // The zones stand on the line after their heading; the rest of the file stays valid, so the
    // refusal can come from this line alone.
    changed[z + 1] = zone;
    rd::Read_Calibration_QC9(Numor_Test::Write_File("qc9c.txt", changed), cal);
    EXPECT_EQ(rd::Numor_Error_Message, " Problems reading active zones for Detectors in QC9 Instrument");
    // Refused zones leave no efficiencies behind, whereas QA7 above keeps the positions it had
    // read.
    EXPECT_TRUE(cal.effic.empty());
  }
  // Zones 10..20 and 200..210: cells 10..20 of the odd tube, 47..57 of the even.
  auto changed = lines;
  // The second pair runs from 129 to 256, against the direction of the first: number n is cell 257
  // - n. So 210 is cell 47 and 200 is cell 57, while 128, refused above, would fall on cell 129,
  // beyond the tube.
  changed[z + 1] = "10 20 200 210";
  rd::Read_Calibration_QC9(Numor_Test::Write_File("qc9c.txt", changed), cal);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  // Cells count from 1 in the file and from 0 in the table, hence c - 1. Column 0 is the first,
  // odd tube and column 1 the even one.
  for (int c = 1; c <= 128; ++c) {
    EXPECT_EQ(cal.active(c - 1, 0), c >= 10 && c <= 20) << c;
    EXPECT_EQ(cal.active(c - 1, 1), c >= 47 && c <= 57) << c;
  }
  // A QF efficiency line naming cell 65.
  auto qf = Numor_Test::Read_Lines(Data("cal_qf.txt"));
  // The line is added to an otherwise valid file. Detectors of this instrument have 64 cells, so
  // 65 is the first number out of range.
  qf.push_back("3 65 0.9");
  rd::Read_Calibration_QF(Numor_Test::Write_File("qfc.txt", qf), cal);
  EXPECT_EQ(rd::Numor_Error_Message, " Problems reading Efficiencies values for Detectors in QF Instrument");
  // QN5 with 3199 values.
  auto n5 = Numor_Test::Read_Lines(Data("cal_qn5.txt"));
  // Dropping this line leaves the file one value short, the smallest shortage the reader has to
  // notice.
  n5.pop_back();  // the last line holds one value
  rd::Read_Calibration_QN5(Numor_Test::Write_File("qn5c.txt", n5), cal);
  EXPECT_EQ(rd::Numor_Error_Message, " Problem reading efficiencies of QN5 detector");
}

}  // namespace
