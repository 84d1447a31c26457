// The frame of the pattern data reader: the data file opened, shared by
// consecutive patterns and closed; the dispatch by INSTR; the common tail
// (point reduction, YMAX, YC, the extrapolated x); the point limit; the
// "DATT " lines; the stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/observed_data/observed_data.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"
#include "engine/tests/support/observed_reading.h"
#include "text_math/file_units.h"

namespace {

using Engine_Test::Has_Line;
using Engine_Test::Observed_Run;
using Engine_Test::Pattern_Setup;
using Engine_Test::Run_Setup_Values;
namespace od = Observed_Data;

// A free-format block: range line, then the counts.
std::string Free_Block(float first, float step, float last, const std::vector<int>& counts,
                       const std::string& heading = "") {
  std::string t = heading + std::to_string(first) + " " + std::to_string(step) + " " +
                  std::to_string(last) + "\n";
  for (int c : counts) t += std::to_string(c) + " ";
  return t + "\n";
}

std::vector<int> Counts(int n, int first = 100) {
  std::vector<int> c;
  for (int i = 0; i < n; ++i) c.push_back(first + 10 * i);
  return c;
}

TEST(Pattern_Data_Frame, Shared_File_Is_Read_On_And_Closed_After_Its_Last_Pattern) {
  // Patterns 1 and 2 share "shared.dat", pattern 3 has a file of its own.
  Observed_Run run(
      {.patterns = {{.data_name = "shared"}, {.data_name = "shared"}, {.data_name = "own"}}});
  run.Write("shared.dat", Free_Block(10.0f, 1.0f, 14.0f, Counts(5)) +
                              Free_Block(20.0f, 0.5f, 21.0f, {7, 8, 9}, "! second block\ntitle\n"));
  run.Write("own.dat", Free_Block(1.0f, 1.0f, 2.0f, {5, 6}));

  ASSERT_EQ(run.Read(1), std::nullopt);
  EXPECT_EQ(od::Reader().DataFileOpen, -1);
  EXPECT_GE(File_Units::Unit_Of_File("shared.dat"), 0);
  ASSERT_EQ(run.Read(2), std::nullopt);
  EXPECT_EQ(od::Reader().DataFileOpen, 0);
  EXPECT_LT(File_Units::Unit_Of_File("shared.dat"), 0);
  ASSERT_EQ(run.Read(3), std::nullopt);
  EXPECT_LT(File_Units::Unit_Of_File("own.dat"), 0);

  EXPECT_EQ(run.Pattern(1).NPTS, 5);
  EXPECT_EQ(run.Y(1), (std::vector<float>{100, 110, 120, 130, 140}));
  EXPECT_EQ(run.Pattern(2).NPTS, 3);
  EXPECT_FLOAT_EQ(run.Pattern(2).Thmin, 20.0f);
  EXPECT_EQ(run.Y(2), (std::vector<float>{7, 8, 9}));
  EXPECT_EQ(run.Y(3), (std::vector<float>{5, 6}));
}

TEST(Pattern_Data_Frame, Shared_File_Names_Its_Lines_As_The_File_Numbers_Them) {
  Observed_Run run({.patterns = {{.data_name = "shared"}, {.data_name = "shared"}}});
  run.Write("shared.dat", Free_Block(10.0f, 1.0f, 12.0f, {1, 2, 3}) + "2 1 3\n4 x 6\n");
  ASSERT_EQ(run.Read(1), std::nullopt);
  const auto stop = run.Read(2);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, od::Instr_Error_Text);
  EXPECT_EQ(
      stop->Screen_Lines,
      (std::vector<std::string>{" => Data file: shared.dat, line 4",
                                " => Pattern  2 reads on in the data file of pattern  1 "
                                "after its data: each pattern needs its own block of the file"}));
}

TEST(Pattern_Data_Frame, One_Pattern_Run_Closes_The_File) {
  Observed_Run run({});
  run.Write("data.dat", Free_Block(10.0f, 1.0f, 11.0f, {1, 2}));
  ASSERT_EQ(run.Read(1), std::nullopt);
  EXPECT_EQ(od::Reader().DataFileOpen, 0);
  EXPECT_LT(File_Units::Unit_Of_File("data.dat"), 0);
}

TEST(Pattern_Data_Frame, Point_Reduction_Keeps_The_First_Of_Each_Group) {
  struct Case {
    int istep;
    std::vector<float> y;
    float step, thmax;
  };
  const Case cases[] = {
      {3, {100, 130, 160}, 3.0f, 16.0f},  // points 1, 4 and 7 of 10
      {1, {100, 110, 120, 130, 140, 150, 160, 170, 180, 190}, 1.0f, 19.0f},
      {0, {100, 110, 120, 130, 140, 150, 160, 170, 180, 190}, 1.0f, 19.0f},
      {20, {100}, 20.0f, 10.0f},  // a reduction past the points keeps the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ISTEP " + std::to_string(c.istep));
    Observed_Run run({.patterns = {{.ISTEP = c.istep}}});
    run.Write("data.dat", Free_Block(10.0f, 1.0f, 19.0f, Counts(10)));
    ASSERT_EQ(run.Read(1), std::nullopt);
    EXPECT_EQ(run.Y(1), c.y);
    EXPECT_EQ(run.VAR(1), c.y);  // the variances of the kept points, not rescaled
    EXPECT_FLOAT_EQ(run.Pattern(1).Step, c.step);
    EXPECT_FLOAT_EQ(run.Pattern(1).Thmax, c.thmax);
    std::vector<float> x;
    for (std::size_t i = 0; i < c.y.size(); ++i)
      x.push_back(10.0f + static_cast<float>(i) * c.step);
    EXPECT_EQ(run.TXV(1), x);
  }
}

TEST(Pattern_Data_Frame, Ymax_Counts_Every_Row_And_Yc_Is_Cleared) {
  Observed_Run run({.max_point = 50});
  run.Write("data.dat", Free_Block(10.0f, 1.0f, 12.0f, {-5, -3, -8}));
  auto yc = Data_Model::Arrays().YC.Column(1);
  std::fill(yc.begin(), yc.end(), 7.0f);
  ASSERT_EQ(run.Read(1), std::nullopt);
  // The rows that no count reached are zero, so all negative counts give 0.
  EXPECT_EQ(run.Pattern(1).YMAX, 0.0f);
  EXPECT_EQ(run.Whole_YC(1), std::vector<float>(50, 0.0f));
}

TEST(Pattern_Data_Frame, Ymax_Is_The_Largest_Count) {
  Observed_Run run({});
  run.Write("data.dat", Free_Block(10.0f, 1.0f, 12.0f, {5, 300, 8}));
  ASSERT_EQ(run.Read(1), std::nullopt);
  EXPECT_EQ(run.Pattern(1).YMAX, 300.0f);
}

TEST(Pattern_Data_Frame, A_Long_Pattern_Reads_Alike_On_One_And_On_Eight_Threads) {
  // Pieces of 32768 rows go on the threads: the highest count, the count
  // of variances of zero or less and the constant steps' x must be those of
  // the point-by-point reading, whatever piece holds the value that counts.
  constexpr int Points = 200000, Rows = Points + 10;
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> counts;  // the rest count "-3"
    std::uint32_t ymax_bits;
    int nonpositive;
  } cases[] = {
      {"highest on a piece's first row",
       {{32768, "900"}, {32767, "899"}, {5, "7"}},
       std::bit_cast<std::uint32_t>(900.0f),
       Points - 3},
      {"highest on the last row",
       {{Points - 1, "901"}, {0, "900"}},
       std::bit_cast<std::uint32_t>(901.0f),
       Points - 2},
      // Only the zero rows past the points reach 0 otherwise: the first of
      // the equal values, the -0, stays.
      {"a -0 before the zero rows", {{98303, "-0"}}, std::bit_cast<std::uint32_t>(-0.0f), Points},
      {"every count below the zero rows", {}, std::bit_cast<std::uint32_t>(0.0f), Points},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "10.0 0.0625 " + std::to_string(10.0 + 0.0625 * (Points - 1)) + "\n";
    auto odd = c.counts;
    std::sort(odd.begin(), odd.end());
    std::size_t o = 0;
    for (int i = 0; i < Points; ++i) {
      const bool at = o < odd.size() && odd[o].first == i;
      text += (at ? odd[o++].second : std::string("-3")) + (i % 10 == 9 ? "\n" : " ");
    }
    for (const char* threads : {"1", "8"}) {
      SCOPED_TRACE(threads);
      const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
      Observed_Run run({.max_point = Rows});
      run.Write("data.dat", text);
      ASSERT_EQ(run.Read(1), std::nullopt);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(run.Pattern(1).YMAX), c.ymax_bits);
      EXPECT_TRUE(Has_Line(run.Listing(),
                           "   -> " + std::string(8 - std::to_string(c.nonpositive).size(), ' ') +
                               std::to_string(c.nonpositive) +
                               " points with a variance of zero or less: kept as read; their "
                               "least-squares"));
      // The steps are sixteenths: every x is exact.
      const std::vector<float> x = run.TXV(1);
      ASSERT_EQ(x.size(), std::size_t{Points});
      int off_step = 0;
      for (int i = 0; i < Points; ++i) off_step += x[i] == 10.0f + 0.0625f * i ? 0 : 1;
      EXPECT_EQ(off_step, 0);
    }
  }
}

// The counts of a long free-format pattern are read ahead in batches and
// parsed on the threads: the values are the same bits on one thread and on
// eight, and a pattern that stops the reading (a bad line in the middle,
// past the first batch, or a file that ends early) stops it with the same
// lines, naming the same line, either way.
TEST(Pattern_Data_Frame, A_Long_Free_Pattern_Reads_And_Stops_Alike_On_One_And_On_Eight_Threads) {
  constexpr int Points = 300000;
  struct Case {
    const char* name;
    int lines;                                          // of ten counts
    std::vector<std::pair<int, std::string>> replaced;  // line index, its text
    const char* stop;  // a line of the stop that names where, or none
  } cases[] = {
      {"lines alike", Points / 10, {}, nullptr},
      {"lines of the list reader among them",
       Points / 10,
       {{3, "1.5D1 2,3 , 4 5 6 7 8 9 10"}, {9000, "10*7"}, {21000, "1 2 3 4 5 +6 7 8 9 10"}},
       nullptr},
      {"a word in the middle", Points / 10, {{20000, "1 2 3 x4 5 6 7 8 9 10"}}, "line 20002"},
      {"a bad number in the first batch", Points / 10, {{1200, "1 2 3 4 5 6 7 8 9 1.0.0"}},
       "line 1202"},
      {"the file ends early", Points / 10 - 2500, {}, "end of file after line 27501"},
      // The first of two counts out of range in different pieces of rows.
      {"counts out of range",
       Points / 10,
       {{15000, "1 2 3 4 5 6 7 2e15 9 10"}, {25000, "1 2 3 4 5 6 7 8 9 3e15"}},
       "count 2e+15 of point 150008 is not"},
  };
  // Count j of line k.
  const auto count = [](int k, int j) {
    const int v = (k * 37 + j * 11) % 9973;
    return static_cast<float>(v) + (v % 3 == 0 ? 0.25f : 0.0f);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "10.0 0.0625 " + std::to_string(10.0 + 0.0625 * (Points - 1)) + "\n";
    std::size_t o = 0;
    for (int k = 0; k < c.lines; ++k) {
      if (o < c.replaced.size() && c.replaced[o].first == k) {
        text += c.replaced[o++].second + "\n";
        continue;
      }
      for (int j = 0; j < 10; ++j) {
        const int v = (k * 37 + j * 11) % 9973;
        text += std::to_string(v) + (v % 3 == 0 ? ".25" : "") + (j == 9 ? "\n" : " ");
      }
    }
    std::optional<od::Data_Stop> stops[2];
    std::vector<std::uint32_t> bits[2];
    for (int t : {0, 1}) {
      const Engine_Test::Env_Setting threads{"KESTRANO_THREADS", t == 0 ? "1" : "8"};
      Observed_Run run({.max_point = Points + 10});
      run.Write("data.dat", text);
      stops[t] = run.Read(1);
      if (stops[t]) continue;
      for (float y : run.Y(1)) bits[t].push_back(std::bit_cast<std::uint32_t>(y));
    }
    EXPECT_EQ(stops[0], stops[1]);
    EXPECT_EQ(bits[0], bits[1]);
    if (c.stop == nullptr) {
      EXPECT_FALSE(stops[0].has_value());
      ASSERT_EQ(bits[0].size(), std::size_t{Points});
      for (int k : {0, 4500, 20000, Points / 10 - 1})
        for (int j : {0, 3, 9})
          EXPECT_EQ(bits[0][static_cast<std::size_t>(10 * k + j)],
                    std::bit_cast<std::uint32_t>(count(k, j)));
      continue;
    }
    ASSERT_TRUE(stops[0].has_value());
    EXPECT_THAT(stops[0]->Screen_Lines, ::testing::Contains(::testing::HasSubstr(c.stop)));
  }
}

TEST(Pattern_Data_Frame, One_X_Is_Extrapolated_After_The_Last_Point) {
  struct Case {
    std::string name;
    int max_point;
    std::string text;
    int instr;
    int row;         // the row after the last point
    float expected;  // its x
  };
  const Case cases[] = {
      // Uneven x: from the last two points.
      {"x-y-sigma", 100, "XYDATA\n\n\n\n\n\n10.0 5 1\n10.5 6 1\n11.5 7 1\n", 10, 4, 12.5f},
      // One point: by the step.
      {"one point", 100, Free_Block(10.0f, 0.25f, 10.0f, {4}), 0, 2, 10.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = c.instr}}, .max_point = c.max_point});
    run.Write("data.dat", c.text);
    ASSERT_EQ(run.Read(1), std::nullopt);
    EXPECT_FLOAT_EQ(run.TXV_Row(1, c.row), c.expected);
  }
}

TEST(Pattern_Data_Frame, A_Pattern_That_Fills_Every_Row_Is_Accepted_Without_The_Extra_X) {
  Observed_Run run({.max_point = 5});
  run.Write("data.dat", Free_Block(10.0f, 1.0f, 14.0f, Counts(5)));
  ASSERT_EQ(run.Read(1), std::nullopt);
  EXPECT_EQ(run.Pattern(1).NPTS, 5);
  EXPECT_FLOAT_EQ(run.TXV_Row(1, 5), 14.0f);
}

TEST(Pattern_Data_Frame, More_Points_Than_MaxPOINT_Stop_With_The_Limit_Lines) {
  Observed_Run run({.max_point = 100});
  run.Write("data.dat", Free_Block(10.0f, 0.1f, 20.0f, Counts(101)));
  const auto stop = run.Read(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(*stop, (od::Data_Stop{{" => Data file: data.dat, line 1",
                                   " => Program can handle  100 points,   101 points were input"},
                                  std::string(od::Too_Many_Points_Text)}));
  const auto listing = run.Listing();
  EXPECT_TRUE(Has_Line(listing, " => Program can handle  100 points,"));
  EXPECT_TRUE(Has_Line(listing, "                        101 points were input"));
}

// Counts wider than the 5 columns keep a blank before them.
TEST(Pattern_Data_Frame, A_Limit_And_Count_Of_Six_Digits_Keep_Their_Blanks) {
  Observed_Run run({.max_point = 70000});
  run.Write("data.dat", Free_Block(0.0f, 1.0f, 123455.0f, Counts(123456)));
  const auto stop = run.Read(1);
  ASSERT_TRUE(stop);
  ASSERT_EQ(stop->Screen_Lines.size(), 2u);
  EXPECT_EQ(stop->Screen_Lines[1],
            " => Program can handle 70000 points,  123456 points were input");
  EXPECT_TRUE(Has_Line(run.Listing(), " => Program can handle 70000 points,"));
}

TEST(Pattern_Data_Frame, Instr_Codes_Outside_The_Table_Are_Invalid) {
  // An empty data file: every valid code fails on it in its own way, an
  // invalid one before reading.
  for (int instr : {-1, -2, -5, -10, -12, -13, 15, 99}) {
    SCOPED_TRACE(instr);
    Observed_Run run({.patterns = {{.INSTR = instr}}});
    run.Write("data.dat", "");
    const auto stop = run.Read(1);
    ASSERT_TRUE(stop);
    EXPECT_EQ(*stop, (od::Data_Stop{{}, std::string(od::Invalid_Instr_Text)}));
  }
  for (int instr : {-4, -11, -14, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}) {
    SCOPED_TRACE(instr);
    Observed_Run run({.patterns = {{.INSTR = instr}}});
    run.Write("data.dat", "");
    const auto stop = run.Read(1);
    ASSERT_TRUE(stop);
    EXPECT_NE(stop->Box_Text, od::Invalid_Instr_Text);
  }
}

TEST(Pattern_Data_Frame, Negative_Codes_11_And_14_Read_As_Their_Positive) {
  struct Case {
    int instr;
    std::string fixture;
  };
  for (const Case& c : {Case{11, "instr11_variable_time.dat"}, Case{14, "instr14_banks.his"}}) {
    SCOPED_TRACE(c.instr);
    std::vector<std::vector<float>> columns;
    for (int instr : {c.instr, -c.instr}) {
      Observed_Run run({.patterns = {{.INSTR = instr}}});
      run.Copy_In(Engine_Test::Observed_Fixture(c.fixture), "data.dat");
      ASSERT_EQ(run.Read(1), std::nullopt);
      columns.push_back(run.TXV(1));
      columns.push_back(run.Y(1));
      columns.push_back(run.VAR(1));
    }
    EXPECT_EQ(columns[0], columns[3]);
    EXPECT_EQ(columns[1], columns[4]);
    EXPECT_EQ(columns[2], columns[5]);
  }
}

TEST(Pattern_Data_Frame, Datt_Lines_Only_When_Asked) {
  for (int jcil : {0, 1}) {
    SCOPED_TRACE(jcil);
    Observed_Run run({.patterns = {{}, {.data_name = "second"}}, .JCIL = jcil});
    // Columns 5-41: data-set number and points; columns 47-90: first x, step.
    run.Write("data.dat",
              "BANK" + std::string(4, ' ') + "3 2" + std::string(38, ' ') + "5.0 0.1\n1 2\n");
    run.Write("second.dat", Free_Block(10.0f, 1.0f, 11.0f, {1, 2}, "x\n"));
    ASSERT_EQ(run.Read(1), std::nullopt);
    ASSERT_EQ(run.Read(2), std::nullopt);
    if (jcil == 0) {
      EXPECT_TRUE(run.Rpa().empty());
    } else {
      // The free format keeps DataSetNumber from the BANK line of pattern 1.
      EXPECT_EQ(run.Rpa(), (std::vector<std::string>{"DATT        0   3        0.00",
                                                     "DATT        0   3        0.00"}));
    }
  }
}

TEST(Pattern_Data_Frame, A_Missing_Data_File_Stops_With_The_Open_Message) {
  Observed_Run run({.patterns = {{.data_name = "absent"}}});
  const auto stop = run.Read(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text,
            " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=absent "
            "Unit: 4");
  EXPECT_TRUE(stop->Screen_Lines.empty());
}

TEST(Pattern_Data_Frame, Nonpositive_Variances_Are_Kept_And_Their_Weights_Floored) {
  Observed_Run run({});
  run.Write("data.dat", Free_Block(10.0f, 1.0f, 13.0f, {-40, 0, 25, -0}));
  ASSERT_EQ(run.Read(1), std::nullopt);
  const std::vector<float> var = run.VAR(1);
  EXPECT_EQ(var, (std::vector<float>{-40, 0, 25, 0}));
  EXPECT_TRUE(Has_Line(run.Listing(),
                       "   ->        3 points with a variance of zero or less: kept as read; their "
                       "least-squares"));
  const float cnorm = run.Pattern(1).Cnorm;
  for (float v : var) EXPECT_GT(1.0f / od::Least_Squares_Variance(v, cnorm), 0.0f);
}

TEST(Pattern_Data_Frame, Least_Squares_Variance_Floors_What_Is_Not_Positive) {
  struct Case {
    float variance, cnorm, expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {25.0f, 1.0f, 25.0f},  {0.25f, 2.0f, 0.25f},  // positive: as stored
      {-40.0f, 1.0f, 40.0f}, {0.0f, 1.0f, 1.0f},    // magnitude, at least one count
      {-0.5f, 2.0f, 2.0f},   {0.0f, 0.0f, 1.0f},    // Cnorm not positive: 1
      {nan, 3.0f, 3.0f},     {inf, 1.0f, 1.0f},    {-inf, -1.0f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(od::Least_Squares_Variance(c.variance, c.cnorm), c.expected)
        << c.variance << " " << c.cnorm;
}

TEST(Pattern_Data_Frame_Fault, A_Failed_Reading_Shows_Its_Lines_And_Stops) {
  Observed_Run run({});
  run.Write("data.dat", "title\n10 1 12\n1 2\n");
  Run_Services::Message_Sink::Set_Echo(true);
  EXPECT_THAT(Engine_Test::Fault_Text([&] { od::Read_Pattern_Data(1); }),
              ::testing::ContainsRegex(" => Data file: data.dat, end of file after line 3\n"
                                       " Error on Intensity file, check your instr parameter!"));
}

}  // namespace
