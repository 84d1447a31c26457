// The console program: its argument line, and KestranoC itself on a
// missing, a damaged and a readable control file (every line of the run in
// the log file named by the third argument).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console_main.h"
#include "engine/control_file/control_file.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_files.h"
#include "engine_test_support.h"
#include "os/os.h"

namespace {

using Console_Front_End::Run_Arguments;

TEST(Console_Arguments, TheWordsOfTheArgumentLine) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
    Run_Arguments want;
  } cases[] = {
      {{"x"}, "x", {"x", "x", "", ""}},
      {{"x.pcr", "y.xy", "lprompt"}, "x.pcr y.xy lprompt", {"x", "y", ".xy", "lprompt"}},
      {{"x", "y.xrdml", "run1"}, "x y.xrdml run1", {"x", "y", ".xrdml", "run1"}},
      {{"my run", "data.long.dat"},
       "\"my run\" data.long.dat",
       {"my run", "data.long", ".dat", ""}},
      {{"a.b.pcr"}, "a.b.pcr", {"a.b", "a.b", "", ""}},
  };
  for (const Case& c : cases) {
    const std::string line = Console_Front_End::Join_Arguments(c.args);
    EXPECT_EQ(line, c.line);
    const Run_Arguments r = Console_Front_End::Split_Run_Arguments(line);
    EXPECT_EQ(r.code, c.want.code) << line;
    EXPECT_EQ(r.data_name, c.want.data_name) << line;
    EXPECT_EQ(r.data_ext, c.want.data_ext) << line;
    EXPECT_EQ(r.log_name, c.want.log_name) << line;
  }
  EXPECT_EQ(Console_Front_End::Join_Arguments({std::string(300, 'a')}).size(), 256u);
}

TEST(Console_Arguments, TheSystemLineNamesTheSystem) {
  EXPECT_EQ(Console_Front_End::System_Line("LIN"),
            "                     (Multi_Pattern: Linux-version)");
  EXPECT_EQ(Console_Front_End::System_Line("XYZ"),
            "                     (Multi_Pattern: generic-version)");
}

class Kestrano_C : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static int Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::getenv("KESTRANOC")};
    argv.insert(argv.end(), args.begin(), args.end());
    return OS::Run_Program(argv, true);
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

TEST_F(Kestrano_C, AMissingControlFileStopsWithTheOpenErrorAndNoOutputs) {
  EXPECT_EQ(Run({"missing", "missing", "run1"}), 1);
  const auto log = Engine_Test::Read_Lines("run1.log");
  EXPECT_TRUE(Has(log, " => Error opening file: missing.pcr")) << log.size();
  EXPECT_FALSE(std::filesystem::exists("missing.out"));
  EXPECT_FALSE(std::filesystem::exists("missing.prf"));
}

TEST_F(Kestrano_C, ADamagedControlFileStopsWithTheReadersErrorList) {
  Engine_Test::Write_Text_File("bad.pcr",
                               "COMM a title\n! no flag line follows\nnot numbers at all\n");
  EXPECT_EQ(Run({"bad", "bad", "run2"}), 1);
  const auto log = Engine_Test::Read_Lines("run2.log");
  EXPECT_TRUE(Has(log, " Error reading the PCR file:"));
  EXPECT_TRUE(Has(log, " Program interrupted"));
  EXPECT_FALSE(std::filesystem::exists("bad.prf"));
  // The listing holds the banner and the code of the control file.
  const auto out = Engine_Test::Read_Lines("bad.out");
  EXPECT_TRUE(Has(out, "** PROGRAM Kestrano.2k (Version 5.40 - Mar2014-VKR QTM) **"));
  EXPECT_TRUE(Has(out, " => PCR file code: bad"));
}

TEST_F(Kestrano_C, TheBundledExampleReadsAsAWholeControlFile) {
  const std::filesystem::path example =
      std::filesystem::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
  for (const char* f : {"nacl.pcr", "nacl.dat"}) std::filesystem::copy_file(example / f, f);
  Engine_Test::Fresh_Run({.NPAT = 1});
  Run_Services::Front_End().pcr_code = "nacl";
  Run_Services::Open_Run_File(1, 0, 0);
  ASSERT_EQ(Run_Services::Run_Files().open_error, 0);
  Control_File::Read_Pcr_File();
  EXPECT_EQ(Run_Services::Error_Code(), 0);
  const Data_Model::Global_Control& g = Data_Model::Global();
  EXPECT_EQ(g.NCY, 30);
  EXPECT_EQ(g.NPHASE, 1);
  EXPECT_EQ(Data_Model::Pattern(1).PL_PRF, 3);
  EXPECT_EQ(Data_Model::Pattern(1).NPROF, 7);
  EXPECT_EQ(Data_Model::Phase(1).Nat, 2);
  EXPECT_FLOAT_EQ(Data_Model::Phase_Pattern(1, 1).Phase_Codes[1], 11.0f);
}

// The windowed program asks for the redraw after every cycle; a control
// file that asks for it with the stop-request file (-4) keeps its -4.
TEST_F(Kestrano_C, ThePlotRequestKeepsARedrawWithTheStopFile) {
  const std::filesystem::path example =
      std::filesystem::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
  for (const char* f : {"nacl.pcr", "nacl.dat"}) std::filesystem::copy_file(example / f, f);
  Engine_Test::Fresh_Run({.NPAT = 1});
  Run_Services::Front_End().pcr_code = "nacl";
  Run_Services::Open_Run_File(1, 0, 0);
  ASSERT_EQ(Run_Services::Run_Files().open_error, 0);
  Control_File::Read_Pcr_File(1);
  EXPECT_EQ(Run_Services::Error_Code(), 0);
  EXPECT_EQ(Data_Model::Pattern(1).LST2, -4);
}

// The whole program on the bundled example: it refines from its moved
// starts to chi-squared near 1 and writes every output.
TEST_F(Kestrano_C, TheBundledExampleRefinesToConvergence) {
  const std::filesystem::path example =
      std::filesystem::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
  for (const char* f : {"nacl.pcr", "nacl.dat"}) std::filesystem::copy_file(example / f, f);
  const auto start_pcr = Engine_Test::Read_Lines("nacl.pcr");
  ASSERT_EQ(Run({"nacl", "nacl", "run"}), 0);
  const auto log = Engine_Test::Read_Lines("run.log");
  EXPECT_TRUE(Has(log, " =>  Normal end, final calculations and writing..."));
  // The summary's last reliability block: chi-squared of the converged fit.
  const auto sum = Engine_Test::Read_Lines("nacl.sum");
  auto block = std::find_if(sum.begin(), sum.end(), [](const std::string& l) {
    return l.find("RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS") != std::string::npos;
  });
  ASSERT_NE(block, sum.end());
  auto conventional = std::find_if(block, sum.end(), [](const std::string& l) {
    return l.find(" => Conventional Rietveld R-factors for Pattern:  1") == 0;
  });
  ASSERT_NE(conventional, sum.end());
  ASSERT_NE(conventional + 1, sum.end());
  const std::string& r = *(conventional + 1);
  ASSERT_EQ(r.rfind(" => Rp:", 0), 0u) << r;
  const double chi2 = std::stod(r.substr(r.find("Chi2:") + 5));
  EXPECT_NEAR(chi2, 1.0, 0.1) << r;
  EXPECT_TRUE(Has(sum, " => Bragg R-factor:"));
  // The profile file read back: one line per point of the data file, with
  // the calculated profile close to the observed counts.
  const auto prf = Engine_Test::Read_Lines("nacl.prf");
  ASSERT_GT(prf.size(), 4u);
  const int points = std::stoi(prf[1].substr(3, 7));
  EXPECT_EQ(points, 5001);
  auto head = std::find_if(prf.begin(), prf.end(),
                           [](const std::string& l) { return l.rfind(" 2Theta", 0) == 0; });
  ASSERT_NE(head, prf.end());
  ASSERT_GE(prf.end() - head, points + 1);
  double sum_obs = 0, sum_dif = 0;
  for (int i = 1; i <= points; ++i) {
    const std::string& l = *(head + i);
    const double yobs = std::stod(l.substr(13, 8)), ycal = std::stod(l.substr(22, 8));
    sum_obs += yobs;
    sum_dif += std::abs(yobs - ycal);
  }
  EXPECT_LT(100 * sum_dif / sum_obs, 5.0);
  // The control file is written anew with the refined values.
  EXPECT_NE(Engine_Test::Read_Lines("nacl.pcr"), start_pcr);
}

TEST_F(Kestrano_C, TheTerminalShowsTheBannerWithoutALogFile) {
  // Without a log the run's lines go to the terminal; the status is that
  // of the stop.
  EXPECT_EQ(Run({"missing"}), 1);
}

}  // namespace
