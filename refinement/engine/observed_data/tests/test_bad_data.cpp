// Data files that no pattern can come from, in every format the readers
// take: a count that is not a finite number within the count limit, and
// files of junk, NUL bytes, binary bytes or nothing.  Each stops the reading
// with a line that names the data file and its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "observed_fixture_cases.h"
#include "reflections_patterns/tests/support/bad_files.h"

namespace {

using namespace Observed_Cases;

// One count of a fixture: the line that holds it (1-based) and the field
// it fills, with the leading blanks of a fixed-column field, so that the
// replacement fills the same columns (a free-format field has none: a
// longer value is put one blank apart).
struct Count_Field {
  std::string fixture;
  int instr;
  int line;
  std::string field;
};

const Count_Field Count_Fields[] = {
    {"instr0_free.dat", 0, 5, "102"},
    {"instr1_qa7.dat", 1, 3, "  1011"},
    {"instr2_qb3.dat", 2, 6, "   202"},
    {"instr3_psd.dat", 3, 6, "      52"},
    {"instr4_bnbl.dat", 4, 4, "     250"},
    {"instr-4_scans.dat", -4, 5, "    1001"},
    {"instr5_general.dat", 5, 8, "400.0"},
    {"instr6_summed.dat", 6, 6, "   401"},
    {"instr7_triplets.dat", 7, 2, "    1234"},
    {"instr8_dmc.dat", 8, 4, "     101"},
    {"instr9_counts.uxd", 9, 8, "     103"},
    {"instr9_theta_cps.uxd", 9, 7, "10.0"},
    {"instr10_heading.xys", 10, 8, "100.0"},
    {"instr10_plain.xys", 10, 7, "50.0"},
    {"instr11_variable_time.dat", 11, 6, "       200"},
    {"instr-11_variable_time.dat", -11, 6, "       200"},
    {"instr12_banks.gsa", 12, 3, "   302"},
    {"instr12_ralf.gsa", 12, 3, "  10.00"},
    {"instr13_scan.csv", 13, 12, ",100"},
    {"instr13_scan.jcp", 13, 11, "    120.000"},
    {"instr13_scan.udf", 13, 10, "     211"},
    {"instr13_scan.xrdml", 13, 11, "112"},
    {"instr14_banks.his", 14, 7, "0.100"},
    {"instr14_ralf.his", 14, 4, "40.0"},
    {"instr-14_banks.his", -14, 7, "0.100"},
};

// The fixture of a case: "instr-11_..." names the fixture of code 11 read
// with its negative code.
std::string Fixture_Of(const Count_Field& c) {
  if (c.fixture.rfind("instr-11_", 0) == 0 || c.fixture.rfind("instr-14_", 0) == 0)
    return "instr" + c.fixture.substr(6);
  return c.fixture;
}

std::string All_Lines(const Observed_Data::Data_Stop& stop) {
  std::string t;
  for (const auto& l : stop.Screen_Lines) t += l + "\n";
  return t + stop.Box_Text;
}

bool Names_Line(const Observed_Data::Data_Stop& stop, const std::string& file, int line) {
  return std::any_of(stop.Screen_Lines.begin(), stop.Screen_Lines.end(), [&](const auto& l) {
    return l.find(file) != std::string::npos &&
           l.find("line " + std::to_string(line)) != std::string::npos;
  });
}

TEST(Bad_Data, Counts_That_Are_Not_Finite_Or_Beyond_The_Limit_Stop_At_Their_Line) {
  for (const Count_Field& c : Count_Fields) {
    const std::string ext = Extension_Of(c.fixture);
    // The fixture reads as it is: the field is a count of the pattern.
    {
      SCOPED_TRACE(c.fixture + " as it is");
      Observed_Run run({.patterns = {{.INSTR = c.instr, .data_ext = ext}}});
      run.Copy_In(Observed_Fixture(Fixture_Of(c)), "data" + ext);
      EXPECT_EQ(run.Read(1), std::nullopt);
    }
    for (const std::string& value : Bad_Files::Counts_Out_Of_Range()) {
      SCOPED_TRACE(c.fixture + " with " + value);
      auto lines = Fixture_Lines(Fixture_Of(c));
      ASSERT_LE(c.line, static_cast<int>(lines.size()));
      auto& l = lines[static_cast<std::size_t>(c.line - 1)];
      ASSERT_NE(l.find(c.field), std::string::npos) << c.field << " in " << l;
      l = Bad_Files::With_Value(l, c.field, value);
      Observed_Run run({.patterns = {{.INSTR = c.instr, .data_ext = ext}}});
      run.Write("data" + ext, Joined(lines));
      const auto stop = run.Read(1);
      EXPECT_TRUE(stop);
      if (stop) {
        EXPECT_TRUE(Names_Line(*stop, "data" + ext, c.line)) << All_Lines(*stop);
      }
    }
  }
}

// Every format and extension, on files that hold no pattern.
TEST(Bad_Data, Junk_Nul_Binary_And_Empty_Files_Stop_Naming_The_Line) {
  struct Format {
    int instr;
    std::string ext;
  };
  const Format formats[] = {{0, ".dat"},  {1, ".dat"},  {2, ".dat"},    {3, ".dat"},
                            {4, ".dat"},  {-4, ".dat"}, {5, ".dat"},    {6, ".dat"},
                            {7, ".dat"},  {8, ".dat"},  {9, ".uxd"},    {10, ".xys"},
                            {11, ".dat"}, {-11, ".dat"}, {12, ".gsa"},  {13, ".csv"},
                            {13, ".jcp"}, {13, ".udf"}, {13, ".xrdml"}, {14, ".his"},
                            {-14, ".his"}};
  for (const Format& f : formats) {
    for (const auto& [kind, text] : Bad_Files::No_Pattern_Texts()) {
      SCOPED_TRACE(std::to_string(f.instr) + f.ext + ": " + kind);
      Observed_Run run({.patterns = {{.INSTR = f.instr, .data_ext = f.ext}}});
      run.Write("data" + f.ext, text);
      const auto stop = run.Read(1);
      EXPECT_TRUE(stop);
      if (!stop) continue;
      const bool located =
          std::any_of(stop->Screen_Lines.begin(), stop->Screen_Lines.end(), [&](const auto& l) {
            return l.find("data" + f.ext) != std::string::npos &&
                   (l.find("line") != std::string::npos ||
                    l.find("end of file") != std::string::npos);
          });
      EXPECT_TRUE(located) << All_Lines(*stop);
    }
  }
}

}  // namespace
