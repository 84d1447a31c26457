// Single-crystal numor readers (QH, QJ2, QL4 whole, QM8 frame by frame) and
// their dispatcher, on the fixtures of tools/raw_data/make_numors.py and on
// small numors the tests build.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "raw_data/orbx_raw_data.h"
#include "raw_data/tests/support/numor_test_files.h"

namespace rd = ORBX_Raw_Data;
using Numor_Test::Data;
using Numor_Test::Expected;

namespace {

// Turns a one- or two-level container into one list of floats, outer index first, so ub comes out
// as ub[0], ub[1], ub[2]. The branch must be "if constexpr": the inner loop does not compile for a
// plain number.
template <class A>
std::vector<float> Flat(const A& a) {
  std::vector<float> v;
  for (const auto& x : a) {
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(x)>>)
      v.push_back(static_cast<float>(x));
    else
      for (float y : x) v.push_back(y);
  }
  return v;
}

using Numor_Test::Column_Major;
using Numor_Test::Row_Major;

// The column index counts from 0 while frame numbers count from 1, so frame n is column n - 1.
std::vector<float> Column(const rd::Real_Table& t, int c) {
  std::vector<float> v;
  for (int r = 0; r < t.rows(); ++r) v.push_back(t(r, c));
  return v;
}

// Compares only the entries that the expected data names; a field of the record it does not
// mention goes unchecked. An unknown text key makes at() throw. The function returns void because
// the ASSERT macros need that, and a failed ASSERT leaves this function only, not the calling
// test.
void Expect_Numor(const rd::SXTAL_Numor_Record& num, const Expected& e, bool frames = true) {
  const std::map<std::string, std::string> texts = {{"instrument", num.instrument},
                                                    {"header", num.header},
                                                    {"title", num.title},
                                                    {"scan_type", num.scan_type}};
  for (const auto& [key, text] : e.texts) EXPECT_EQ(texts.at(key), text) << key;
  std::map<std::string, std::vector<float>> values = {
      {"numor", {static_cast<float>(num.numor)}},
      {"principal_angle", {static_cast<float>(num.principal_angle)}},
      {"calc_angle_type", {static_cast<float>(num.calc_angle_type)}},
      {"n_pixels", {static_cast<float>(num.n_pixels)}},
      {"n_frames", {static_cast<float>(num.n_frames)}},
      {"n_angles", {static_cast<float>(num.n_angles)}},
      {"wavelength", {num.wavelength}},
      {"aux_value", {num.aux_value}},
      {"preset", {num.preset}},
      {"coupling_factor", {num.coupling_factor}},
      {"hkl_min", Flat(num.hkl_min)},
      {"hkl_max", Flat(num.hkl_max)},
      {"delta_hkl", Flat(num.delta_hkl)},
      {"angles", Flat(num.angles)},
      {"ub", Flat(num.ub)},
      {"scan", Flat(num.scan)},
      {"environment", Flat(num.environment)},
      {"header_ints", Flat(num.header_ints)}};
  // The two tables are flattened in different orders to match the expected lists. Swapping the
  // orders would keep the sizes equal and show up only as wrong elements.
  if (frames) {
    values["frame_params"] = Row_Major(num.frame_params);
    values["counts"] = Column_Major(num.counts);
  }
  // With frames false, a key that is not in the map is passed over; with frames true it is a
  // failure.
  for (const auto& [key, want] : e.values) {
    if (!values.count(key)) {
      EXPECT_TRUE(!frames) << key;
      continue;
    }
    const auto& got = values.at(key);
    // The sizes must agree before the loop, which indexes both lists by the same i.
    ASSERT_EQ(want.size(), got.size()) << key;
    // Values must be equal as floats, with no tolerance, and the loop stops at the first
    // difference so that a large table does not flood the output.
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(static_cast<float>(want[i]), got[i]) << key << " element " << i;
  }
}

// The file member is the stem of both the .num and the .expected fixture and also names the test,
// so it must be unique and hold only letters, digits and underscores.
struct Fixture_Case {
  const char* file;
  const char* instrument;
};

class SxtalFixtures : public ::testing::TestWithParam<Fixture_Case> {};

TEST_P(SxtalFixtures, WholeAndHeaderOnly) {
  const auto& c = GetParam();
  const Expected e = Numor_Test::Read_Expected(Data(std::string(c.file) + ".expected"));
  rd::SXTAL_Numor_Record num;
  rd::Read_SXTAL_Numor(Data(std::string(c.file) + ".num"), c.instrument, num);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  Expect_Numor(num, e);
  // Header_Only is shared state of the library. It must be false after a whole read and, below,
  // also after a header-only read, or one call would affect the next.
  EXPECT_FALSE(rd::Header_Only);

  rd::SXTAL_Numor_Record head;
  rd::Read_SXTAL_Numor(Data(std::string(c.file) + ".num"), c.instrument, head, true);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  EXPECT_FALSE(rd::Header_Only);
  EXPECT_TRUE(head.counts.empty());
  EXPECT_TRUE(head.frame_params.empty());
  Expected header_part = e;
  header_part.values.erase("frame_params");
  header_part.values.erase("counts");
  // The frames of QH and QJ2 may turn the scan into a q-scan.
  if (std::string(c.file) == "qj2") header_part.texts["scan_type"] = "phi";
  Expect_Numor(head, header_part, false);
}

// The instrument names vary on purpose: lower case, a leading blank and further words after the
// name must still reach the right reader.
INSTANTIATE_TEST_SUITE_P(Layouts, SxtalFixtures,
                         ::testing::Values(Fixture_Case{"qh", "QH"}, Fixture_Case{"qj2", "qj2"},
                                           Fixture_Case{"qj2_phi", "QJ2 with more words"},
                                           Fixture_Case{"ql4", " QL4"},
                                           Fixture_Case{"qm8", "QM8"},
                                           Fixture_Case{"qm8_phi", "QM8"},
                                           Fixture_Case{"qm8_qscan", "QM8"}),
                         [](const auto& p) { return std::string(p.param.file); });

// ---------------------------------------------------------------------------
// Small numors built by the tests
// ---------------------------------------------------------------------------

std::string Ints(const std::vector<int>& v, int width = 8) {
  std::string s;
  char b[32];
  for (int x : v) {
    std::snprintf(b, sizeof b, "%*d", width, x);
    s += b;
  }
  return s;
}

// Writes a marker line of ten letters, a line with the number of values, then ten values a line.
// 31 values take 10 + 10 + 10 + 1, so the block has six lines; an empty list gives the first two
// lines only.
void Block_I(std::vector<std::string>& out, const std::vector<int>& v) {
  out.push_back(std::string(10, 'I'));
  out.push_back(Ints({static_cast<int>(v.size()), 0}));
  for (std::size_t i = 0; i < v.size(); i += 10)
    out.push_back(Ints(std::vector<int>(v.begin() + i, v.begin() + std::min(v.size(), i + 10))));
}

// Same layout as Block_I, but with five values a line in fields of 16 with three decimals: 50
// values fill ten lines, and the five values of a usual frame fill one.
void Block_F(std::vector<std::string>& out, const std::vector<double>& v) {
  out.push_back(std::string(10, 'F'));
  out.push_back(Ints({static_cast<int>(v.size()), 0}));
  char b[32];
  for (std::size_t i = 0; i < v.size(); i += 5) {
    std::string line;
    for (std::size_t k = i; k < std::min(v.size(), i + 5); ++k) {
      std::snprintf(b, sizeof b, "%16.3f", v[k]);
      line += b;
    }
    out.push_back(line);
  }
}

// The text goes on one line whatever its length, so a block with text has exactly three lines.
// Tests that erase or edit lines by index depend on that.
void Block_A(std::vector<std::string>& out, const std::string& text) {
  out.push_back(std::string(10, 'A'));
  out.push_back(Ints({static_cast<int>(text.size()), 0}));
  if (!text.empty()) out.push_back(text);
}

// Describes a numor that a test adjusts before Lines() builds its text. The number of frames is
// the size of frame_values, so with the default empty list the numor has a header and no frames.
struct Small_Numor {
  std::string code = "QH";
  int numor = 12345;
  int detector = 2;
  int n_angles = 2;
  int n_pixels = 4;
  std::string scan_type = "omega";
  // Puts an S block of two lines before each frame, as the numors for the QM8 reader need.
  bool frame_markers = false;
  // Values of each frame's F block (empty: the frame's standard values).
  std::vector<std::vector<double>> frame_values;

  std::vector<std::string> Lines() const {
    std::vector<std::string> out = {std::string(10, 'R'), Ints({numor, 0, 0})};
    // Pads the code to four characters, so "QH" gets two blanks and "QM8" one. A code longer than
    // four would make the count wrap round and the string constructor throw.
    Block_A(out, code + std::string(4 - code.size(), ' ') + "exp-small 28-Dec-26");
    std::string title = code + " small";
    // The title is cut or padded to 72 characters so that the scan type starts at the same column
    // for any code.
    title.resize(72, ' ');
    title += scan_type;
    Block_A(out, title);
    std::vector<int> i1(31, 0);
    i1[1] = detector;
    i1[4] = n_angles;
    i1[6] = static_cast<int>(frame_values.size());
    i1[23] = n_pixels;
    Block_I(out, i1);
    std::vector<double> f1(50, 0.0);
    f1[17] = 1.5;
    Block_F(out, f1);
    for (std::size_t f = 0; f < frame_values.size(); ++f) {
      if (frame_markers) {
        out.push_back(std::string(10, 'S'));
        out.push_back(Ints({0, 0, 0, 0, 0, 0}));
      }
      Block_F(out, frame_values[f]);
      std::vector<int> c(static_cast<std::size_t>(n_pixels));
      // Pixel k of frame f, both from 0, gets 100 * (f + 1) + k; the fourth pixel of frame 2 is
      // therefore 203, a value that names its own place.
      for (int k = 0; k < n_pixels; ++k) c[static_cast<std::size_t>(k)] = 100 * static_cast<int>(f + 1) + k;
      Block_I(out, c);
    }
    return out;
  }
  std::string File(const std::string& name) const { return Numor_Test::Write_File(name, Lines()); }
};

// Value k of frame f, both from 0, is 1000 * (f + 1) + k, so frame 3 holds 3000 to 3004 when five
// values are asked for.
std::vector<std::vector<double>> Frames(int n, int values) {
  std::vector<std::vector<double>> v;
  for (int f = 0; f < n; ++f) {
    std::vector<double> x;
    for (int k = 0; k < values; ++k) x.push_back(1000.0 * (f + 1) + k);
    v.push_back(x);
  }
  return v;
}

TEST(SxtalReading, FrameValueCounts) {
  // Frame 2 of three with the values given; what each reader makes of it.
  struct Case {
    std::string code;
    int values;          // in frame 2
    bool fails;
    std::string scan;    // scan type at the end
  };
  // With two angles a full frame has 3 + 2 = 5 values. QL4 is expected to accept just that number
  // here, while QH and QJ2 also take a frame with none and turn the scan into a q-scan when there
  // are 6 or 7.
  const std::vector<Case> cases = {
      {"QH", 0, false, "omega"},  {"QJ2", 0, false, "omega"}, {"QL4", 0, true, "omega"},
      {"QH", 3, true, "omega"},   {"QJ2", 1, true, "omega"},  {"QL4", 3, true, "omega"},
      {"QH", 4, false, "omega"},  {"QL4", 4, true, "omega"},  {"QH", 6, false, "q-scan"},
      {"QJ2", 7, false, "q-scan"}, {"QL4", 6, true, "omega"}, {"QL4", 5, false, "omega"}};
  for (const Case& c : cases) {
    Small_Numor s;
    s.code = c.code;
    s.frame_values = Frames(3, 5);
    // Cuts frame 2 or extends it with 7000: six values become 2000 to 2004 and 7000. Frames 1 and
    // 3 stay regular, so frame 3 shows whether reading goes on at the right place.
    s.frame_values[1].resize(static_cast<std::size_t>(c.values), 7000.0);
    rd::SXTAL_Numor_Record num;
    rd::Read_SXTAL_Numor(s.File("values.num"), c.code, num);
    const std::string what = c.code + " with " + std::to_string(c.values);
    EXPECT_EQ(rd::Numor_Error, c.fails) << what << ": " << rd::Numor_Error_Message;
    if (c.fails) {
      // The message gives the numor with six digits, so 12345 appears as 012345.
      EXPECT_EQ(rd::Numor_Error_Message,
                "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, "
                "Numor:012345")
          << what;
      // Frame 1 is kept, frame 2 and on are 0.
      EXPECT_EQ(num.frame_params(1, 0), 1001.0f) << what;
      EXPECT_EQ(num.frame_params(1, 1), 0.0f) << what;
      continue;
    }
    EXPECT_EQ(num.scan_type, c.scan) << what;
    // Values 1, 4 and 5 of a frame are stored times 0.001, values 2 and 3 as they stand. The
    // expected number is the same float product, because a literal such as 3.003f could differ in
    // the last bit.
    EXPECT_EQ(num.frame_params(0, 2), 3000.0f * 0.001f) << what;
    EXPECT_EQ(num.frame_params(1, 2), 3001.0f) << what;
    EXPECT_EQ(num.frame_params(2, 2), 3002.0f) << what;
    EXPECT_EQ(num.frame_params(3, 2), 3003.0f * 0.001f) << what;
    EXPECT_EQ(num.frame_params(4, 2), 3004.0f * 0.001f) << what;
    EXPECT_EQ(num.counts(3, 1), 203.0f) << what;  // counts of frame 2 are read
    // A frame with no values is accepted and its column stays 0.
    if (c.values == 0) { EXPECT_EQ(num.frame_params(1, 1), 0.0f) << what; }
  }
}

TEST(SxtalReading, Refusals) {
  Small_Numor point;
  point.code = "QJ2";
  point.detector = 1;
  point.frame_values = Frames(2, 5);
  Small_Numor counts;
  counts.frame_values = Frames(8, 5);
  counts.n_pixels = 4;
  std::vector<std::string> lines = counts.Lines();
  // The I block of frame 7 declares 3 values.
  int seen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == std::string(10, 'I') && ++seen == 8) {
      // Four pixels fit on one line, so only the count line and one value line change and the rest
      // of the numor stays in place.
      lines[i + 1] = Ints({3, 0});
      lines[i + 2] = Ints({1, 2, 3});
    }
  const std::string bad_counts = Numor_Test::Write_File("counts7.num", lines);
  struct Case {
    std::string file, instrument, message;
  };
  // Messages are compared in full, with their leading blanks. In the last case the name is
  // reported with its leading blank and its case kept but its trailing blanks cut.
  const std::vector<Case> cases = {
      {Data("qh.num"), "QJ2", "This numor does not correspond with QJ2 Format"},
      {Data("qj2.num"), "QL4", "This numor does not correspond with QL4 Format"},
      {Data("qh.num"), "QM8", "This numor does not match with QM8 Format"},
      {point.File("point.num"), "QJ2", "This numor was made using Point detector in the QJ2 Instrument"},
      {bad_counts, "QH", "Problem reading Counts in the Frame: 7"},
      {"/no/such/file", "QH", " Problems trying to read the Numor for QH Instrument in file /no/such/file"},
      {"/no/such/file", "QM8", " The file /no/such/file does not exist."},
      {"/data/run/123456.Z", "QH",
       " Numor file is compressed. Please uncompress the numor before to use this routine"},
      {Data("qh.num"), "QM8X", " Not Implemented for the SXTAL Instrument name: QM8X"},
      {Data("qh.num"), " qa7  ", " Not Implemented for the SXTAL Instrument name:  qa7"}};
  for (const Case& c : cases) {
    rd::SXTAL_Numor_Record num;
    rd::Read_SXTAL_Numor(c.file, c.instrument, num);
    EXPECT_TRUE(rd::Numor_Error) << c.file << " " << c.instrument;
    EXPECT_EQ(rd::Numor_Error_Message, c.message);
  }
  // A wrong format leaves the record cleared; the point detector keeps
  // the texts read before it.
  rd::SXTAL_Numor_Record num;
  rd::Read_SXTAL_Numor(Data("qh.num"), "QJ2", num);
  EXPECT_EQ(num.numor, 0);
  EXPECT_TRUE(num.title.empty());
  // The same record is used again after the failed read, so the texts found below come from this
  // call. The refusal comes before the number of frames is stored.
  rd::Read_SXTAL_Numor(point.File("point.num"), "QJ2", num);
  EXPECT_EQ(num.numor, 12345);
  EXPECT_EQ(num.instrument, "QJ2");
  EXPECT_EQ(num.title, "QJ2 small");
  EXPECT_EQ(num.scan_type, "omega");
  EXPECT_EQ(num.n_frames, 0);
  // Blank names: nothing happens; a lower-case ".z" is read.
  num.numor = 99;
  rd::Read_SXTAL_Numor("", "QH", num);
  rd::Read_SXTAL_Numor(Data("qh.num"), "   ", num);
  EXPECT_FALSE(rd::Numor_Error);
  EXPECT_EQ(num.numor, 99);
  const std::string lower = Numor_Test::Scratch("012345.z");
  // Without overwrite_existing the copy would throw when the scratch file is left from an earlier
  // run.
  std::filesystem::copy_file(Data("qh.num"), lower, std::filesystem::copy_options::overwrite_existing);
  rd::Read_SXTAL_Numor(lower, "qh", num);
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  EXPECT_EQ(num.numor, 12345);
}

TEST(SxtalReading, BlocksTheFileLacks) {
  // The file cut inside frame 4 of 4: the reader says which block is
  // missing and where, after keeping frames 1 to 3.
  std::vector<std::string> lines = Numor_Test::Read_Lines(Data("qh.num"));
  std::size_t cut = 0;
  int seen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == std::string(10, 'I') && ++seen == 5) cut = i;
  lines.resize(cut);
  const std::string file = Numor_Test::Write_File("cut.num", lines);
  rd::SXTAL_Numor_Record num;
  rd::Read_SXTAL_Numor(file, "QH", num);
  EXPECT_TRUE(rd::Numor_Error);
  EXPECT_EQ(rd::Numor_Error_Message, " The numor has no block I number 5 in file " + file);
  // Column 2 is frame 3, read before the error. Column 3 exists and holds 0, since the table has
  // room for all four frames.
  EXPECT_NE(num.counts(0, 2), 0.0f);
  EXPECT_EQ(num.counts(0, 3), 0.0f);
  // Without the second A block; with a header I block of 20 values.
  Small_Numor s;
  s.frame_values = Frames(1, 5);
  lines = s.Lines();
  // Indices 5 to 7 are the marker, count and text of the second A block.
  lines.erase(lines.begin() + 5, lines.begin() + 8);
  rd::Read_SXTAL_Numor(Numor_Test::Write_File("noa2.num", lines), "QH", num);
  EXPECT_EQ(rd::Numor_Error_Message,
            " The numor has no block A number 2 in file " + Numor_Test::Scratch("noa2.num"));
  lines = s.Lines();
  lines[9] = Ints({20, 0});
  lines.erase(lines.begin() + 12);
  rd::Read_SXTAL_Numor(Numor_Test::Write_File("short.num", lines), "QH", num);
  EXPECT_EQ(rd::Numor_Error_Message, " The header block I holds 20 values, 31 needed in file " +
                                         Numor_Test::Scratch("short.num"));
  // A header naming 10^8 pixels a frame in a small file allocates nothing.
  lines = s.Lines();
  // Index 12 holds values 21 to 30 of the block, so value 24 is the fourth field and starts at
  // column 3 * 8 = 24. The eight digits fill the field exactly and leave the other values where
  // they were.
  lines[12].replace(24, 8, "99999999");  // value 24 of I block 1
  rd::Read_SXTAL_Numor(Numor_Test::Write_File("huge.num", lines), "QH", num);
  EXPECT_TRUE(rd::Numor_Error);
  EXPECT_TRUE(num.counts.empty());
}

// ---------------------------------------------------------------------------
// QM8: frames by list, several calls
// ---------------------------------------------------------------------------

rd::SXTAL_Numor_Record Whole_QM8() {
  rd::SXTAL_Numor_Record num;
  rd::Read_SXTAL_Numor(Data("qm8.num"), "QM8", num);
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  return num;
}

TEST(QM8Reading, FrameLists) {
  const rd::SXTAL_Numor_Record whole = Whole_QM8();
  ASSERT_EQ(whole.n_frames, 10);
  ASSERT_EQ(whole.counts.cols(), 10);
  struct Case {
    std::vector<int> list, read;
  };
  // Numbers outside 1 to 10 are dropped, and the rest keep their order and repeats: {0, 3, 99, 2}
  // reads frames 3 and 2, and {4, 4} reads frame 4 twice.
  for (const Case& c : std::vector<Case>{{{0, 3, 99, 2}, {3, 2}}, {{4, 4}, {4, 4}},
                                         {{3}, {3}}, {{10, 1, 10}, {10, 1, 10}}}) {
    rd::SXTAL_Numor_Record num;
    rd::Read_SXTAL_Numor(Data("qm8.num"), "QM8", num, std::nullopt, c.list);
    ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
    EXPECT_EQ(num.selected_frames, c.read);
    ASSERT_EQ(num.counts.cols(), static_cast<int>(c.read.size()));
    ASSERT_EQ(num.frame_params.cols(), static_cast<int>(c.read.size()));
    for (std::size_t j = 0; j < c.read.size(); ++j) {
      // Column j belongs to the j-th frame read, not to frame j + 1, so the frame number has to be
      // looked up in the list.
      EXPECT_EQ(Column(num.counts, static_cast<int>(j)), Column(whole.counts, c.read[j] - 1));
      EXPECT_EQ(Column(num.frame_params, static_cast<int>(j)),
                Column(whole.frame_params, c.read[j] - 1));
    }
  }
  rd::SXTAL_Numor_Record num;
  // Neither 0 nor 11 is a frame, so nothing is left to read. That is an error, yet the header
  // values stay in the record.
  rd::Read_SXTAL_Numor(Data("qm8.num"), "QM8", num, std::nullopt, std::vector<int>{0, 11});
  EXPECT_TRUE(rd::Numor_Error);
  EXPECT_EQ(rd::Numor_Error_Message, " Invalid frames selection.");
  EXPECT_EQ(num.numor, 45678);
  EXPECT_EQ(num.n_frames, 10);
}

TEST(QM8Reading, SeveralCallsEqualOneWholeRead) {
  const rd::SXTAL_Numor_Record whole = Whole_QM8();
  rd::SXTAL_Numor_Record num;
  // Header only first: no frames, then frames in several calls, in
  // an order that goes back and forth.
  rd::Read_SXTAL_Numor(Data("qm8.num"), "QM8", num, true);
  EXPECT_TRUE(num.counts.empty());
  EXPECT_EQ(num.header_lines, 26);
  // The changed title serves as a mark: if a later call read the header again, the fixture's own
  // title would replace it.
  num.title = "kept";  // the header is not read again for the same file
  rd::Real_Table counts(whole.counts.rows(), 10, 0.0f), params(whole.frame_params.rows(), 10, 0.0f);
  // The four lists together name each frame from 1 to 10 once, so both collecting tables are
  // filled completely before the comparison.
  for (const std::vector<int>& list :
       std::vector<std::vector<int>>{{7, 8, 9, 10}, {1, 2}, {5}, {3, 4, 6}}) {
    rd::Read_SXTAL_Numor(Data("qm8.num"), "QM8", num, false, list);
    ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
    for (std::size_t j = 0; j < list.size(); ++j)
      for (int r = 0; r < counts.rows(); ++r) {
        counts(r, list[j] - 1) = num.counts(r, static_cast<int>(j));
        // One row loop serves both tables. It runs over the rows of counts, so it relies on params
        // having no more rows than counts.
        if (r < params.rows()) params(r, list[j] - 1) = num.frame_params(r, static_cast<int>(j));
      }
  }
  EXPECT_EQ(num.title, "kept");
  EXPECT_EQ(counts.Data, whole.counts.Data);
  EXPECT_EQ(params.Data, whole.frame_params.Data);
  // A header-only call for the same file changes nothing.
  const auto frames = num.selected_frames;
  rd::Read_SXTAL_Numor(Data("qm8.num"), "QM8", num, true);
  EXPECT_EQ(num.selected_frames, frames);
  // Another file starts afresh.
  rd::Read_Numor_QM8(Data("qm8.num") + "  ", num, std::vector<int>{2});
  EXPECT_EQ(num.title, "kept");
  const std::string copy = Numor_Test::Scratch("045678");
  std::filesystem::copy_file(Data("qm8.num"), copy, std::filesystem::copy_options::overwrite_existing);
  // The copy has the same contents under another name. The name alone decides that the header is
  // read again, and the mark is replaced.
  rd::Read_Numor_QM8(copy, num, std::vector<int>{2});
  EXPECT_EQ(num.title, "QM8 crystal 45678");
}

TEST(QM8Reading, Lines) {
  int header = 0, frame = 0;
  rd::Count_QM8_Numor_Lines(Data("qm8.num"), header, frame);
  EXPECT_FALSE(rd::Numor_Error);
  EXPECT_EQ(header, 26);
  EXPECT_EQ(frame, 2 + 3 + 2 + 103);
  struct Case {
    std::vector<std::string> lines;
    std::string message_tail;
  };
  // The header is what precedes the first S line. An S on the first line leaves no header, an S
  // with nothing after it gives no frame, and neither does a file without an S.
  const std::vector<Case> cases = {
      {{std::string(10, 'S'), "x"}, " has no header."},
      {{"a", "b", std::string(10, 'S')}, " has no frame."},
      {{"a", "b"}, " has no frame."}};
  for (const Case& c : cases) {
    const std::string file = Numor_Test::Write_File("lines.num", c.lines);
    rd::Count_QM8_Numor_Lines(file, header, frame);
    EXPECT_EQ(rd::Numor_Error_Message, " " + file + c.message_tail);
    // The reader must report the same message as the line count, so a change of wording affects
    // both.
    rd::SXTAL_Numor_Record num;
    rd::Read_SXTAL_Numor(file, "QM8", num);
    EXPECT_EQ(rd::Numor_Error_Message, " " + file + c.message_tail);
  }
}

TEST(QM8Reading, DamagedFrames) {
  Small_Numor s;
  s.code = "QM8";
  s.frame_markers = true;
  s.frame_values = Frames(4, 5);
  // Two angles need five values, so four make frame 3 fail. Frame 2 is kept, with 2001 as its
  // second value, and the column of frame 3 stays 0.
  s.frame_values[2].resize(4);  // frame 3: a value short
  rd::SXTAL_Numor_Record num;
  rd::Read_SXTAL_Numor(s.File("qm8bad.num"), "QM8", num);
  EXPECT_EQ(rd::Numor_Error_Message,
            "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 3, Numor:012345");
  EXPECT_EQ(num.frame_params(1, 1), 2001.0f);
  EXPECT_EQ(num.frame_params(1, 2), 0.0f);
  // The file ends inside frame 4.
  s.frame_values = Frames(4, 5);
  std::vector<std::string> lines = s.Lines();
  lines.resize(lines.size() - 2);
  const std::string file = Numor_Test::Write_File("qm8cut.num", lines);
  // Frame 1 is read first and goes to column 0. Its first count, 100, must still be there after
  // frame 4 fails.
  rd::Read_SXTAL_Numor(file, "QM8", num, std::nullopt, std::vector<int>{1, 4});
  EXPECT_EQ(rd::Numor_Error_Message, " The numor ends before frame 4 is complete in file " + file);
  EXPECT_EQ(num.counts(0, 0), 100.0f);
}

}  // namespace
