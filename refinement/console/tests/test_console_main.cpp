// The console program: its argument line, and KestranoC itself on a
// missing, a damaged and a readable control file (every line of the run in
// the log file named by the third argument).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console_main.h"
#include "console/console_messages.h"
#include "console/tests/support/tabbed_profile.h"
#include "engine/control_file/control_file.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run_driver/run_driver.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_services/stop_request.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/simulated_examples.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

extern char** environ;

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
      // The extension is cut in the last component of a path only.
      {{"nacl.v2/nacl"}, "nacl.v2/nacl", {"nacl.v2/nacl", "nacl.v2/nacl", "", ""}},
      {{"../nacl"}, "../nacl", {"../nacl", "../nacl", "", ""}},
      {{"../runs.1/nacl.pcr", "../d.x/y"},
       "../runs.1/nacl.pcr ../d.x/y",
       {"../runs.1/nacl", "../d.x/y", "", ""}},
      {{"./a.b/c.pcr", "e.f/g.xrdml"}, "./a.b/c.pcr e.f/g.xrdml", {"./a.b/c", "e.f/g", ".xrdml", ""}},
      {{"dir/.hidden"}, "dir/.hidden", {"dir/.hidden", "dir/.hidden", "", ""}},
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

TEST(Console_Arguments, TheExtensionIsThatOfTheLastComponent) {
  const std::pair<std::string, std::string> cases[] = {
      {"nacl", "nacl"},         {"nacl.pcr", "nacl"},       {"a.b.pcr", "a.b"},
      {"nacl.v2/nacl", "nacl.v2/nacl"}, {"../nacl", "../nacl"}, {"..", ".."},
      {"./x.pcr", "./x"},       {"/abs.d/x.y.pcr", "/abs.d/x.y"}, {".profile", ".profile"},
      {"d/.profile", "d/.profile"}, {"d.e/", "d.e/"},      {"", ""}};
  for (const auto& [path, code] : cases)
    EXPECT_EQ(Console_Front_End::Without_Extension(path), code) << path;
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
  // The program with its terminal output in `terminal` and nothing on its
  // standard input; the exit status, or -1 when it did not exit.
  static int Run_To_File(const std::vector<std::string>& args, const std::string& terminal) {
    return Run_Within(args, terminal, 600);
  }
  // "nacl nacl.dat" with its terminal output in terminal.txt, in an address
  // space of `kilobytes`; one thread of the linear algebra, whose buffers
  // grow with the threads.
  static int Run_In_Address_Space(long kilobytes) {
    const std::string command = "ulimit -v " + std::to_string(kilobytes) +
                                "; OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 exec '" +
                                std::string(std::getenv("KESTRANOC")) +
                                "' nacl nacl.dat > terminal.txt 2>&1";
    return OS::Run_Program({"/bin/sh", "-c", command}, true);
  }
  // The example with the normal matrix of 10000 parameters (400 MB) under
  // an address space of 400000 KB, which the dimension check lets pass but
  // the system refuses: a run that stops with status 1.
  static void Run_Refusing_The_Normal_Matrix() {
    Copy_Example();
    Engine_Test::Write_Text_File("kestrano.dim",
                                 "MaxPOINT  =    10 ! points\nMaxREFLX  =    10 ! refl\n"
                                 "MaxPARAM  = 10000 ! param\nMaxOVERL  =     1 ! overlap\n");
    EXPECT_EQ(Run_In_Address_Space(400000), 1) << Contents("terminal.txt");
  }
  // The program with `input` on its standard input (a file the test
  // writes), its terminal output in `terminal`.
  static int Run_With_Input(const std::vector<std::string>& args, const std::string& input,
                            const std::string& terminal) {
    Engine_Test::Write_Text_File("input.txt", input);
    return Run_Within(args, terminal, 600, "input.txt");
  }
  // The same, killed when it has not ended within `seconds` (-1 then).
  static int Run_Within(const std::vector<std::string>& args, const std::string& terminal,
                        int seconds, const std::string& input = "/dev/null") {
    std::vector<std::string> words = {std::getenv("KESTRANOC")};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (spawned != 0) return -1;
    int status = 0;
    for (int tenth = 0; tenth < 10 * seconds; ++tenth) {
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  // The example's control file with one line replaced (0-based index).
  static void Replace_Line(const std::string& file, std::size_t index, const std::string& line) {
    auto lines = Engine_Test::Read_Lines(file);
    ASSERT_LT(index, lines.size());
    lines[index] = line;
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    Engine_Test::Write_Text_File(file, text);
  }
  // The control file <code>.pcr read by the engine's reader, without errors.
  static void Read_Control_File(const std::string& code) {
    Engine_Test::Fresh_Run({.NPAT = 1});
    Run_Services::Front_End().pcr_code = code;
    Run_Services::Open_Run_File(1, 0, 0);
    ASSERT_EQ(Run_Services::Run_Files().open_error, 0);
    Control_File::Read_Pcr_File();
    EXPECT_EQ(Run_Services::Error_Code(), 0);
  }
  static void Copy_Example() {
    const std::filesystem::path example =
        std::filesystem::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
    for (const char* f : {"nacl.pcr", "nacl.dat"}) std::filesystem::copy_file(example / f, f);
  }
  // The example copied, its control file with the lines `replaced` (by
  // 0-based index) and the lines `models` after the preferred-orientation
  // and asymmetry codes, where the micro-structural lines go.
  static void Copy_Example_With(const std::vector<std::pair<std::size_t, std::string>>& replaced,
                                const std::vector<std::string>& models) {
    Copy_Example();
    auto lines = Engine_Test::Read_Lines("nacl.pcr");
    ASSERT_GE(lines.size(), 49u);
    for (const auto& [index, line] : replaced) lines.at(index) = line;
    lines.insert(lines.begin() + 48, models.begin(), models.end());
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    Engine_Test::Write_Text_File("nacl.pcr", text);
  }
  static std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

// The atoms' column header of the listing ends with an empty line before
// the atom rows, as the layout's closing "/" writes it.
TEST_F(Kestrano_C, TheAtomColumnHeaderIsFollowedByAnEmptyLine) {
  Copy_Example();
  ASSERT_EQ(Run_To_File({"nacl", "nacl"}, "terminal.txt"), 0);
  const auto out = Engine_Test::Read_Lines("nacl.out");
  int headers = 0;
  for (std::size_t k = 0; k + 2 < out.size(); ++k)
    if (out[k].rfind(" Atom        x       dx      sx", 0) == 0) {
      ++headers;
      EXPECT_EQ(out[k + 1], "") << k;
      EXPECT_EQ(out[k + 2].rfind(" Na1", 0), 0u) << out[k + 2];
    }
  EXPECT_GT(headers, 0);
}

// "print_pcr" in the title: the debug listing holds the lines of the
// control file the run read, not those of the updated file it wrote (whose
// check reads that file again).
TEST_F(Kestrano_C, TheDebugListingHoldsTheControlFileTheRunRead) {
  Copy_Example();
  auto lines = Engine_Test::Read_Lines("nacl.pcr");
  ASSERT_GT(lines.size(), 2u);
  Replace_Line("nacl.pcr", 0, lines[0] + " print_pcr");
  const std::string second = lines[1];
  ASSERT_EQ(Run_To_File({"nacl", "nacl"}, "terminal.txt"), 0);
  const auto listing = Engine_Test::Read_Lines("debug_PCR.lst");
  ASSERT_GT(listing.size(), 2u);
  EXPECT_NE(listing[0].find("print_pcr"), std::string::npos);
  EXPECT_EQ(listing[1], second);
  EXPECT_FALSE(Has(listing, "! Current global Chi2")) << "the updated file's line";
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("nacl.pcr"), "! Current global Chi2"));
}

TEST_F(Kestrano_C, AMissingControlFileStopsWithTheOpenErrorAndNoOutputs) {
  EXPECT_EQ(Run({"missing", "missing", "run1"}), 1);
  const auto log = Engine_Test::Read_Lines("run1.log");
  EXPECT_TRUE(Has(log, " => Error opening file: missing.pcr")) << log.size();
  EXPECT_FALSE(std::filesystem::exists("missing.out"));
  EXPECT_FALSE(std::filesystem::exists("missing.prf"));
}

// A listing or summary that cannot be written (a directory of its name in
// the way) stops the run as it is opened, before the first cycle, with the
// open-error text naming the file and its unit; the control file stays.
TEST_F(Kestrano_C, AListingThatCannotBeOpenedStopsTheRunAtTheOpen) {
  const struct {
    const char* blocked;
    const char* line;
  } cases[] = {
      {"nacl.out", " => Error opening file: nacl.out Unit: 7"},
      {"nacl.sum", " => Error opening file: nacl.sum Unit: 8"},
  };
  Copy_Example();
  const std::string pcr = Contents("nacl.pcr");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    std::filesystem::create_directory(c.blocked);
    EXPECT_EQ(Run_To_File({"nacl", "nacl"}, "terminal.txt"), 1);
    const auto terminal = Engine_Test::Read_Lines("terminal.txt");
    EXPECT_TRUE(Has(terminal, c.line)) << Contents("terminal.txt");
    EXPECT_FALSE(Has(terminal, "CYCLE:")) << Contents("terminal.txt");
    EXPECT_TRUE(std::filesystem::is_directory(c.blocked));
    EXPECT_FALSE(std::filesystem::exists("nacl.prf"));
    EXPECT_EQ(Contents("nacl.pcr"), pcr);
    for (const auto& e : std::filesystem::directory_iterator("."))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    std::filesystem::remove_all(c.blocked);
    std::filesystem::remove("nacl.out");
  }
}

// The program's own stops end it from its main: the line that says why is
// the last on the terminal, exit status 1.  A malformed series line ends
// the program at its error line.
TEST_F(Kestrano_C, TheProgramsOwnStopsEndItWithTheirLineAndStatusOne) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{}, " =>   No input file has been provided!"},
      {{"nacl", "nacl", "no_such_folder/run1"}, " => Error opening file: no_such_folder/run1.log"},
      {{"seq", "nacl"}, "  ==> Error in command line! cmd_line=nacl"},
      {{"seq", "nacl", "run_", "1"}, "  ==> Error in command line! cmd_line=nacl run_ 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run_To_File(c.args, "terminal.txt"), 1) << c.line;
    const auto terminal = Engine_Test::Read_Lines("terminal.txt");
    ASSERT_FALSE(terminal.empty()) << c.line;
    EXPECT_TRUE(terminal.back().ends_with(c.line)) << c.line << "\n" << Contents("terminal.txt");
  }
}

// The program's end after a run: its last line on the terminal or in the
// log, every output renamed into place and no temporary file left, exit
// status 0; a log that cannot be written (a full device) fails the run at
// its end: status 1, and none of the run's files replaces anything.
TEST_F(Kestrano_C, TheEndOfARunLeavesItsLastLineAndOutputsOrFailsWhole) {
  const struct {
    std::vector<std::string> args;
    bool full_log;
    int status;
    const char* last_line_in;  // the file whose last line is the END line, or none
  } cases[] = {
      {{"nacl", "nacl"}, false, 0, "terminal.txt"},
      {{"nacl", "nacl", "run1"}, false, 0, "run1.log"},
      {{"nacl", "nacl", "run1"}, true, 1, nullptr},
  };
  int k = 0;
  for (const auto& c : cases) {
    const std::filesystem::path d = scratch.Path() / ("end_" + std::to_string(k++));
    std::filesystem::create_directory(d);
    std::filesystem::current_path(d);
    Copy_Example();
    const std::string pcr = Contents("nacl.pcr");
    if (c.full_log) std::filesystem::create_symlink("/dev/full", "run1.log");
    EXPECT_EQ(Run_To_File(c.args, "terminal.txt"), c.status) << Contents("terminal.txt");
    if (c.last_line_in != nullptr) {
      const auto lines = Engine_Test::Read_Lines(c.last_line_in);
      ASSERT_FALSE(lines.empty()) << c.last_line_in;
      EXPECT_EQ(lines.back(), " =>  END") << c.last_line_in;
    }
    for (const char* f : {"nacl.out", "nacl.prf", "nacl.sum"})
      EXPECT_EQ(std::filesystem::exists(f), c.status == 0) << f;
    if (c.status != 0) EXPECT_EQ(Contents("nacl.pcr"), pcr);
    for (const auto& e : std::filesystem::directory_iterator(d))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    std::filesystem::current_path(scratch.Path());
  }
}

// A run's lines, from the reading of the control file and the set-up on,
// go to the observer the run is given, none to the message build.
TEST_F(Kestrano_C, ARunsLinesGoToTheObserverItIsGiven) {
  Copy_Example();
  struct Lines : Run_Services::Run_Observer {
    std::vector<std::string> screen;
    void Screen(std::string_view text) override { screen.emplace_back(text); }
    void Screen_Values(std::string_view text, int ival, float, int) override {
      screen.push_back(std::string(text) + " " + std::to_string(ival));
    }
    void Plot(int) override {}
    void Stop_File(int&) override {}
    void User_Request(int&) override {}
  } o;
  ASSERT_EQ(File_Units::Open(
                34, "build.txt",
                {.status = File_Units::Status::Replace, .action = File_Units::Action::Write}),
            0);
  Run_Services::Front_End_State& fe = Run_Services::Front_End();
  fe.message_unit = 34;
  fe.pcr_code = "nacl";
  fe.data_name[1] = "nacl";
  fe.data_ext[1].clear();
  const Run_Driver::Run_End end = Run_Driver::Run_Refinement(std::nullopt, o);
  fe.message_unit = File_Units::Stdout_Unit;
  File_Units::Close(34);
  EXPECT_EQ(end, Run_Driver::Run_End::Normal);
  for (const std::string line :
       {" => Reading control file *.PCR ...", " => Generating reflections for pattern:  1",
        " => End of preliminary calculations !", " ===================>>> CYCLE: 1"})
    EXPECT_TRUE(Has(o.screen, line)) << line;
  const auto build = Engine_Test::Read_Lines("build.txt");
  for (const char* text : {"Reading control file", "preliminary calculations", "CYCLE:"})
    EXPECT_FALSE(Has(build, text)) << text;
}

// The time-of-flight shapes on the example's angle pattern stop the set-up
// with the profile function named, before any cycle.
TEST_F(Kestrano_C, ATimeOfFlightProfileOnAnAnglePatternStopsTheSetUp) {
  for (int npr : {9, 10, 13}) {
    SCOPED_TRACE(npr);
    std::filesystem::remove("nacl.pcr");
    std::filesystem::remove("nacl.dat");
    Copy_Example();
    std::string text = Contents("nacl.pcr");
    const std::string phase = "      233.771   0   7   0", global = "   0   7   1   0   0";
    ASSERT_NE(text.find(phase), std::string::npos);
    ASSERT_NE(text.find(global), std::string::npos);
    text.replace(text.find(phase), phase.size(),
                 "      233.771   0" + Format_IO::Write("(i4)", npr) + "   0");
    text.replace(text.find(global), global.size(), "   0" + Format_IO::Write("(i4)", npr) + "   1   0   0");
    Engine_Test::Write_Text_File("nacl.pcr", text);
    EXPECT_EQ(Run({"nacl", "nacl", "run3"}), 1);
    const auto log = Engine_Test::Read_Lines("run3.log");
    EXPECT_TRUE(Has(log, " => Phase  1: profile function" + Format_IO::Write("(i4)", npr) +
                             " has no laws for constant-wavelength data"));
    EXPECT_TRUE(Has(log, " => Use Npr = 0 to 8, 11 or 12"));
    EXPECT_FALSE(Has(log, "CYCLE:"));
  }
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
  Read_Control_File("nacl");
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

// The summary's 2theta shifts of the example follow the background table's
// closing empty line with no empty line of their own.
TEST_F(Kestrano_C, TheSummaryListsTheTwoThetaShiftsRightAfterTheBackgroundTable) {
  Copy_Example();
  ASSERT_EQ(Run({"nacl", "nacl", "run"}), 0);
  const auto sum = Engine_Test::Read_Lines("nacl.sum");
  const auto at = std::find_if(sum.begin(), sum.end(), [](const std::string& l) {
    return l.rfind(" => Cos( theta)-shift parameter :", 0) == 0;
  });
  ASSERT_NE(at, sum.end());
  ASSERT_GE(at - sum.begin(), 2);
  EXPECT_EQ(at[-1], "");
  EXPECT_NE(at[-2], "");
  ASSERT_NE(at + 1, sum.end());
  EXPECT_EQ(at[1].rfind(" => Sin(2theta)-shift parameter :", 0), 0u) << at[1];
}

// A series of three zero-padded data files, each the example's counts times
// a factor: every file is refined from the control file the run before it
// wrote, its chi-squared line names it with its padding, and the files kept
// by the options are copied under its name.
TEST_F(Kestrano_C, ASequentialSeriesRefinesEveryZeroPaddedFile) {
  Copy_Example();
  const auto counts = Engine_Test::Read_Lines("nacl.dat");
  ASSERT_GT(counts.size(), 3u);
  const std::pair<const char*, double> files[] = {
      {"run_008.dat", 1.0}, {"run_009.dat", 1.2}, {"run_010.dat", 0.8}};
  for (const auto& [name, factor] : files) {
    std::string text = counts[0] + "\n" + counts[1] + "\n";
    for (std::size_t i = 2; i < counts.size(); ++i) {
      std::istringstream in(counts[i]);
      double y = 0;
      while (in >> y) text += " " + std::to_string(std::lround(y * factor));
      text += "\n";
    }
    Engine_Test::Write_Text_File(name, text);
  }
  // A fourth file beside the series is not part of it.
  std::filesystem::copy_file("run_008.dat", "run_011.dat");
  ASSERT_EQ(Run_To_File({"seq", "nacl", "run_", "8", "10", "ynnnn", "n"}, "terminal.txt"), 0);
  const auto terminal = Engine_Test::Read_Lines("terminal.txt");
  std::vector<std::string> chi2_lines;
  for (const std::string& l : terminal)
    if (l.find(" ## Kestrano processing ") != std::string::npos) chi2_lines.push_back(l);
  ASSERT_EQ(chi2_lines.size(), 3u) << Contents("terminal.txt");
  std::vector<double> scales;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& l = chi2_lines[i];
    SCOPED_TRACE(l);
    EXPECT_EQ(l.substr(0, 29), "      ## Kestrano processing ");
    EXPECT_EQ(l.substr(29, 11), files[i].first);
    EXPECT_EQ(l.find(": Chi2 = "), 59u);
    // Counts times f have variances f^2 y against the weights' f y.
    EXPECT_NEAR(std::stod(l.substr(68)), files[i].second, 0.15);
    // The profile file of each run is kept under its data file's name.
    const std::string prf = std::string(files[i].first).substr(0, 7) + ".prf";
    ASSERT_TRUE(std::filesystem::exists(prf));
    EXPECT_EQ(std::stoi(Engine_Test::Read_Lines(prf)[1].substr(3, 7)), 5001);
  }
  EXPECT_FALSE(std::filesystem::exists("run_011.prf"));
  EXPECT_TRUE(Has(terminal, " => Number of processed files:     3"));
  EXPECT_TRUE(Has(terminal, " => Normal end...Details in nacl.log file"));
  EXPECT_FALSE(Has(terminal, "Press <Enter>"));  // the sixth option "n"
  // The listing and summary of the last run are gone; the log holds every
  // run's lines, closed by a line of 80 dashes each.
  EXPECT_FALSE(std::filesystem::exists("nacl.out"));
  EXPECT_FALSE(std::filesystem::exists("nacl.sum"));
  const auto log = Engine_Test::Read_Lines("nacl.log");
  ASSERT_GT(log.size(), 16u);
  EXPECT_EQ(log[8], "                 (LinuxConsole-version - Sequential mode)");
  EXPECT_EQ(log[9], "");
  EXPECT_EQ(log[10], "                       L O G   F I L E");
  EXPECT_TRUE(Has(log, " => Analysis of data files of code: run_"));
  EXPECT_TRUE(Has(log, "    between  numbers    8 and   10"));
  EXPECT_TRUE(Has(log, " => The code of the starting *.pcr file is:nacl"));
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string(80, '-')), 3);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) {
                            return l.find("Normal end, final calculations") != std::string::npos;
                          }),
            3);
  // The control file carries the last run's scale: the counts of the last
  // file are 0.8 of those simulated with the scale 0.01.
  const auto pcr = Engine_Test::Read_Lines("nacl.pcr");
  double last_scale = 0;
  for (std::size_t i = 0; i + 1 < pcr.size(); ++i)
    if (pcr[i].rfind("!  Scale", 0) == 0) last_scale = std::stod(pcr[i + 1]);
  EXPECT_NEAR(last_scale / 0.01, 0.8, 0.02);
}

// A series without the sixth option waits for one line at its end, after
// the runs or after a data-file naming that fits no file: a standard input
// at its end (/dev/null) ends it at once; on a pipe that stays open it waits
// at the prompt until a line comes, then ends.
TEST_F(Kestrano_C, TheSeriesEndPromptReadsOneLineAndEndsAtTheEndOfTheInput) {
  Copy_Example();
  std::filesystem::copy_file("nacl.dat", "run_1.dat");
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* last_line;
    int status;
  } cases[] = {
      {"after the runs", {"seq", "nacl", "run_", "1", "1", "nnnnn"},
       " => Normal end...Details in nacl.log file", 0},
      {"no file fits", {"seq", "nacl", "none", "1", "3", "nnnnn"},
       " => Abnormal end... Illegal format of names of data files! ", 1},
  };
  const std::string prompt = " => Press <Enter> to close this session ....";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("nacl.log");
    ASSERT_EQ(Run_Within(c.args, "terminal.txt", 120), c.status) << Contents("terminal.txt");
    auto terminal = Engine_Test::Read_Lines("terminal.txt");
    ASSERT_GE(terminal.size(), 2u);
    EXPECT_EQ(terminal.back(), prompt);
    EXPECT_EQ(terminal[terminal.size() - 2], c.last_line);

    // Standard input a pipe the test keeps open.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<std::string> words = {std::getenv("KESTRANOC")};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    posix_spawn_file_actions_addopen(&fa, 1, "piped.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[0]);
    const auto ended = [&](int tenths) {
      int status = 0;
      for (int t = 0; t < tenths; ++t) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        usleep(100000);
      }
      return -1;
    };
    // Running until the prompt shows, then waiting for its line.
    bool prompted = false;
    for (int t = 0; t < 1200 && !prompted; ++t) {
      const std::string text = Contents("piped.txt");
      prompted = text.find(prompt) != std::string::npos;
      if (!prompted) usleep(100000);
    }
    EXPECT_TRUE(prompted) << Contents("piped.txt");
    EXPECT_EQ(ended(5), -1) << "the prompt waits for its line";
    ASSERT_EQ(write(fds[1], "\n", 1), 1);
    const int status = ended(300);
    close(fds[1]);
    if (status == -1) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(status, c.status);
  }
}

// A series that did not do its whole job exits 1, and its last words say
// so: a run that did not end normally (its control file could not be
// replaced) is not reported as a success, and neither is a naming that fits
// no file (its two lines alone) or an input that ends before the series is
// asked.  A number without its data file is skipped silently by a series
// that ends normally: it exits 0, as a whole series does.  The last words
// on the terminal agree with the exit status.
TEST_F(Kestrano_C, ASeriesThatDidNotDoItsJobEndsAbnormallyAndExitsOne) {
  const std::string normal_end = " => Normal end...Details in nacl.log file";
  const struct {
    const char* what;
    std::vector<int> numbers;  // the data files run_<n>.dat there
    bool read_only_pcr;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> terminal_lines, log_lines;
    std::string last_line;
    std::vector<std::string> absent;  // on neither the terminal nor in the log
  } cases[] = {
      {"a number without its file", {1, 3}, false,
       {"seq", "nacl", "run_", "1", "3", "nnnnn", "n"}, 0,
       {" => Number of processed files:     2"}, {}, normal_end, {"run_2.dat"}},
      {"a run that ends short is no success", {1}, true,
       {"seq", "nacl", "run_", "1", "1", "nnnnn", "n"}, 1,
       {" => Not refined to its end: run_1.dat (see nacl.log)"},
       {" => The run of run_1.dat did not end normally"},
       " => Abnormal end...Details in nacl.log file", {"Normal end...Details"}},
      {"no file fits", {}, false, {"seq", "nacl", "none", "1", "3", "nnnnn", "n"}, 1,
       {" => Press <Enter> to close this session ...."}, {},
       " => Abnormal end... Illegal format of names of data files! ",
       {"none1.dat", "No data file processed", "Number of processed files"}},
      {"the input ends at the first prompt", {1}, false, {"seq"}, 1, {}, {},
       " => End of input before the code of the starting *.pcr file: no series was run", {}},
      {"the whole series", {1, 2}, false, {"seq", "nacl", "run_", "1", "2", "nnnnn", "n"}, 0,
       {" => Number of processed files:     2"}, {}, normal_end, {}},
  };
  int n_case = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path d = scratch.Path() / ("series_" + std::to_string(++n_case));
    std::filesystem::create_directory(d);
    std::filesystem::current_path(d);
    Copy_Example();
    for (int n : c.numbers)
      std::filesystem::copy_file("nacl.dat", "run_" + std::to_string(n) + ".dat");
    if (c.read_only_pcr)
      std::filesystem::permissions("nacl.pcr", std::filesystem::perms::owner_read);
    EXPECT_EQ(Run_Within(c.args, "terminal.txt", 300), c.status) << Contents("terminal.txt");
    auto terminal = Engine_Test::Read_Lines("terminal.txt");
    const auto log = Engine_Test::Read_Lines("nacl.log");
    for (const std::string& l : c.terminal_lines)
      EXPECT_TRUE(Has(terminal, l)) << l << "\n" << Contents("terminal.txt");
    for (const std::string& l : c.log_lines) EXPECT_TRUE(Has(log, l)) << l;
    for (const std::string& l : c.absent) {
      EXPECT_FALSE(Has(terminal, l)) << l << "\n" << Contents("terminal.txt");
      EXPECT_FALSE(Has(log, l)) << l;
    }
    // The last words, before the prompt to close the session (which an
    // unattended run does not wait at).
    while (!terminal.empty() && (ORBX_Kit::Is_Blank(terminal.back()) ||
                                 terminal.back().starts_with(" => Press <Enter>")))
      terminal.pop_back();
    ASSERT_FALSE(terminal.empty());
    EXPECT_EQ(terminal.back(), c.last_line) << Contents("terminal.txt");
    if (c.status == 0) EXPECT_FALSE(Has(terminal, "Not refined")) << Contents("terminal.txt");
    std::filesystem::current_path(scratch.Path());
  }
}

// A series stopped by a fault (a data file cut short) ends the program
// with the fault, exit status 1: the run's stop lines are in the log only,
// with the file the series stopped at and the files it did not reach, and
// the listing of the run that stopped says why; the terminal has one line
// that names the file, the reason and the log, and the program's end line
// is written nowhere.  A log that cannot be written (a full device) is named on the
// terminal instead.
TEST_F(Kestrano_C, ASeriesStoppedByAFaultSaysWhereOnTheTerminalAndWhyInTheLog) {
  const std::string stop = " => The series stopped at run_2.dat: Error on Intensity file, check "
                           "your instr parameter!";
  const std::string terminal_line = stop + " (see nacl.log)";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> log_lines;
    const char* absent;  // in neither
  } cases[] = {
      {"upwards", {"seq", "nacl", "run_", "1", "4", "nnnnn", "n"},
       {stop, " => Not reached: run_3.dat to run_4.dat"}, "Normal end...Details"},
      {"downwards", {"seq", "nacl", "run_", "3", "1", "nnnnn", "n"},
       {stop, " => Not reached: run_1.dat"}, "Not reached: run_1.dat to"},
      {"at the last number", {"seq", "nacl", "run_", "1", "2", "nnnnn", "n"}, {stop},
       "Not reached"},
  };
  int n_case = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path d = scratch.Path() / ("stopped_" + std::to_string(++n_case));
    std::filesystem::create_directory(d);
    std::filesystem::current_path(d);
    Copy_Example();
    for (int n : {1, 3, 4})
      std::filesystem::copy_file("nacl.dat", "run_" + std::to_string(n) + ".dat");
    const std::string counts = Contents("nacl.dat");
    Engine_Test::Write_Text_File("run_2.dat", counts.substr(0, counts.find('\n', 300) + 1));
    EXPECT_EQ(Run_Within(c.args, "terminal.txt", 300), 1) << Contents("terminal.txt");
    const auto terminal = Engine_Test::Read_Lines("terminal.txt");
    const auto log = Engine_Test::Read_Lines("nacl.log");
    for (const std::string& l : c.log_lines) EXPECT_TRUE(Has(log, l)) << l;
    EXPECT_TRUE(Has(log, " => Data file: run_2.dat, end of file after line"));
    ASSERT_FALSE(terminal.empty());
    EXPECT_EQ(terminal.back(), terminal_line) << Contents("terminal.txt");
    // After the chi-squared lines of the runs before it, that line alone.
    const auto last_chi2 = std::find_if(terminal.rbegin(), terminal.rend(), [](const auto& l) {
      return l.find(" ## Kestrano processing ") != std::string::npos;
    });
    ASSERT_NE(last_chi2, terminal.rend());
    EXPECT_EQ(last_chi2 - terminal.rbegin(), 1) << Contents("terminal.txt");
    EXPECT_FALSE(Has(terminal, c.absent)) << Contents("terminal.txt");
    EXPECT_FALSE(Has(log, c.absent));
    // The run's stop line ends the log, without the program's end line.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), " =>  Error on Intensity file, check your instr parameter!");
    EXPECT_FALSE(Has(log, "Number of processed files"));
    EXPECT_TRUE(
        Has(Engine_Test::Read_Lines("nacl.out"), " => Run stopped: Error on Intensity file"))
        << Contents("nacl.out");
    std::filesystem::current_path(scratch.Path());
  }

  // The log on a device that takes no byte.
  const std::filesystem::path d = scratch.Path() / "full_log";
  std::filesystem::create_directory(d);
  std::filesystem::current_path(d);
  Copy_Example();
  std::filesystem::copy_file("nacl.dat", "run_1.dat");
  std::filesystem::create_symlink("/dev/full", "nacl.log");
  EXPECT_EQ(Run_Within({"seq", "nacl", "run_", "1", "1", "nnnnn", "n"}, "terminal.txt", 300), 1);
  const auto terminal = Engine_Test::Read_Lines("terminal.txt");
  ASSERT_FALSE(terminal.empty());
  EXPECT_TRUE(terminal.back().starts_with(" => The series stopped at run_1.dat: "))
      << Contents("terminal.txt");
  EXPECT_TRUE(terminal.back().ends_with(" (Error writing file 'nacl.log': Invalid argument)"))
      << Contents("terminal.txt");
  std::filesystem::current_path(scratch.Path());
}

// A run whose cycles read the stop-request file (as the windowed build's
// do, here through the run's observer): a finish request ends the cycles
// after the first one and the run still writes every output whole; a stop
// request ends the run and leaves the files of the run before it as they
// were.
TEST_F(Kestrano_C, TheStopFileEndsTheCyclesWithEveryOutputWhole) {
  Copy_Example();
  Engine_Test::Env_Setting stop_file_directory{"KESTRANO", scratch.Path().string()};
  struct Reading_The_Stop_File : Run_Services::Run_Observer {
    void Stop_File(int& cycle) override { Run_Services::Apply_Stop_Request(cycle); }
  } observer;
  Run_Services::Front_End_State& fe = Run_Services::Front_End();
  // The run's lines in `log`; the fault that ends it, closed as the
  // console program closes it.
  const auto run = [&](const std::string& log) {
    EXPECT_EQ(File_Units::Open(34, log,
                               {.status = File_Units::Status::Replace,
                                .action = File_Units::Action::Write}),
              0);
    fe.message_unit = 34;
    fe.pcr_code = "nacl";
    fe.data_name[1] = "nacl";
    fe.data_ext[1].clear();
    std::optional<Run_Driver::Run_End> end;
    try {
      end = Run_Driver::Run_Refinement(std::nullopt, observer);
    } catch (const Run_Services::Run_Fault& fault) {
      Console_Front_End::Console_Fault(fault);
    }
    fe.message_unit = File_Units::Stdout_Unit;
    File_Units::Close(34);
    return end;
  };
  Engine_Test::Write_Text_File("kestrano.tmp", "  KESTRANO FINISH REQUIRED  \n");
  ASSERT_EQ(run("finish.log"), Run_Driver::Run_End::Normal);
  const auto log = Engine_Test::Read_Lines("finish.log");
  EXPECT_TRUE(Has(log, " =>  Normal end, final calculations and writing..."));
  const auto out = Engine_Test::Read_Lines("nacl.out");
  EXPECT_TRUE(Has(out, " => CYCLE No.:    1"));
  EXPECT_FALSE(Has(out, " => CYCLE No.:    2")) << "one cycle only";
  for (const char* file : {"nacl.out", "nacl.sum"}) {
    const auto lines = Engine_Test::Read_Lines(file);
    ASSERT_FALSE(lines.empty()) << file;
    EXPECT_EQ(lines.back().rfind(" => Run finished at:", 0), 0u) << file;
    EXPECT_TRUE(Has(lines, "CPU Time:")) << file;
  }
  const auto prf = Engine_Test::Read_Lines("nacl.prf");
  ASSERT_GT(prf.size(), 2u);
  EXPECT_EQ(std::stoi(prf[1].substr(3, 7)), 5001);
  auto head = std::find_if(prf.begin(), prf.end(),
                           [](const std::string& l) { return l.rfind(" 2Theta", 0) == 0; });
  ASSERT_NE(head, prf.end());
  EXPECT_GE(prf.end() - head, 5002);
  // The control file written is one the reader takes whole again.
  Read_Control_File("nacl");
  EXPECT_EQ(Data_Model::Phase(1).Nat, 2);
  File_Units::Close(Run_Services::Run_File_Unit(1));

  const std::map<std::string, std::string> before = {{"nacl.out", Contents("nacl.out")},
                                                     {"nacl.sum", Contents("nacl.sum")},
                                                     {"nacl.prf", Contents("nacl.prf")},
                                                     {"nacl.pcr", Contents("nacl.pcr")}};
  Engine_Test::Write_Text_File("kestrano.tmp", "KESTRANO STOP REQUIRED\n");
  EXPECT_EQ(run("stop.log"), std::nullopt);
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("stop.log"), "KESTRANO INTERRUPTED"));
  for (const auto& [file, text] : before) EXPECT_EQ(Contents(file), text) << file;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    if (name != "kestrano.tmp") {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
  }
}

// KestranoC reads no stop-request file: with a finish or a stop request
// in it, the run goes through its cycles to its normal end.
TEST_F(Kestrano_C, KestranoCReadsNoStopRequestFile) {
  Engine_Test::Env_Setting stop_file_directory{"KESTRANO", scratch.Path().string()};
  for (const char* request : {"KESTRANO FINISH REQUIRED", "KESTRANO STOP REQUIRED"}) {
    SCOPED_TRACE(request);
    const std::filesystem::path d = scratch.Path() / (request[9] == 'F' ? "finish" : "stop");
    std::filesystem::create_directory(d);
    std::filesystem::current_path(d);
    Copy_Example();
    Engine_Test::Write_Text_File(scratch.Path() / "kestrano.tmp", std::string(request) + "\n");
    EXPECT_EQ(Run({"nacl", "nacl", "run"}), 0);
    const auto log = Engine_Test::Read_Lines("run.log");
    EXPECT_FALSE(Has(log, "KESTRANO INTERRUPTED"));
    EXPECT_FALSE(Has(log, "Termination forced by user"));
    EXPECT_TRUE(Has(Engine_Test::Read_Lines("nacl.out"), " => CYCLE No.:    2"));
    std::filesystem::current_path(scratch.Path());
  }
}

// Rp, Rwp, Rexp and chi-squared of the converged example, both the plain
// and the conventional (background-corrected) ones, as the summary and the
// listing print them, against numpy's evaluation of the same definitions
// on the columns of the run's profile file
// (tools/refinement_examples/agreement_from_profile_file.py).
TEST_F(Kestrano_C, TheListedAgreementFactorsAgreeWithNumpyToTheLastDigit) {
  std::map<std::string, double> ref;
  for (const std::string& l :
       Engine_Test::Read_Lines(std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests" / "data" /
                               "nacl_agreement_reference.txt")) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    std::string name;
    double v = 0;
    in >> name >> v;
    ref[name] = v;
  }
  ASSERT_EQ(ref.size(), 9u);
  Copy_Example();
  ASSERT_EQ(Run({"nacl", "nacl", "run"}), 0);
  const auto after = [](const std::vector<std::string>& lines, const std::string& mark,
                        std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(mark) != std::string::npos) return i;
    return lines.size();
  };
  const auto last = [](const std::vector<std::string>& lines, const std::string& mark) {
    for (std::size_t i = lines.size(); i-- > 0;)
      if (lines[i].find(mark) != std::string::npos) return i;
    return lines.size();
  };
  const std::string all_points = "RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS";
  const std::string four = "(a,g10.3,a,g10.3,a,f8.2,a,g10.3)";
  const auto sum = Engine_Test::Read_Lines("nacl.sum");
  const std::size_t block = last(sum, all_points);
  ASSERT_LT(block, sum.size());
  const std::size_t plain = after(sum, "R-factors (not corrected for background)", block) + 1;
  const std::size_t conventional = after(sum, "Conventional Rietveld R-factors", block) + 1;
  ASSERT_LT(plain, sum.size());
  ASSERT_LT(conventional, sum.size());
  // A printed line begins with the reference values in its layout.
  const auto begins = [](const std::string& line, const std::string& want) {
    EXPECT_EQ(line.substr(0, want.size()), want);
  };
  begins(sum[plain], Format_IO::Write(four, " => Rp:", ref["Rp"], " Rwp:", ref["Rwp"],
                                      " Rexp:", ref["Rexp"], " Chi2:", ref["Chi2"]));
  begins(sum[conventional], Format_IO::Write(four, " => Rp:", ref["Rp_c"], " Rwp:", ref["Rwp_c"],
                                             " Rexp:", ref["Rexp_c"], " Chi2:", ref["Chi2_c"]));
  EXPECT_TRUE(Has(sum, Format_IO::Write("(a,i5)", " => N-P+C: ", static_cast<int>(ref["N-P"]))));

  const auto out = Engine_Test::Read_Lines("nacl.out");
  const std::size_t listed = last(out, all_points);
  ASSERT_LT(listed, out.size());
  const std::size_t r = after(out, " => R-Factors: ", listed);
  ASSERT_LT(r + 1, out.size());
  begins(out[r], Format_IO::Write("(a,2g10.3,a,g10.3)", " => R-Factors: ", ref["Rp"], ref["Rwp"],
                                  " Chi2:", ref["Chi2"]));
  begins(out[r + 1], Format_IO::Write("(a,g10.3)", " => Expected :          ", ref["Rexp"]));
  const std::size_t c = after(out, " => Conventional Rietveld Rp,Rwp,Re and Chi2: ", listed);
  ASSERT_LT(c, out.size());
  EXPECT_EQ(out[c], Format_IO::Write("(a,3g10.3,g11.4)",
                                     " => Conventional Rietveld Rp,Rwp,Re and Chi2: ", ref["Rp_c"],
                                     ref["Rwp_c"], ref["Rexp_c"], ref["Chi2_c"]));
}

// The files of one of the background examples (tests/data/backgrounds,
// made by tools/refinement_examples/make_simulated_examples.py) in the
// scratch directory.
void Copy_Background_Example(const std::string& kind) {
  const std::filesystem::path dir =
      std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "backgrounds";
  for (const char* ext : {".pcr", ".dat", ".bac"})
    if (std::filesystem::exists(dir / (kind + ext)))
      std::filesystem::copy_file(dir / (kind + ext), kind + ext,
                                 std::filesystem::copy_options::overwrite_existing);
}

// The generating values of an example: "slotN" the refined background
// slots, the points its background every 20th point.
Engine_Test::Simulated_Pattern Reference_Of(const std::string& kind) {
  return Engine_Test::Read_Simulated_Pattern((std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests" /
                                              "data" / "backgrounds" / (kind + "_reference.txt"))
                                                 .string());
}

// Chi-squared of the last conventional R-factor block of a summary.
double Final_Chi2(const std::vector<std::string>& sum) {
  for (std::size_t i = sum.size(); i-- > 1;)
    if (sum[i - 1].find(" => Conventional Rietveld R-factors for Pattern:  1") == 0)
      return std::stod(sum[i].substr(sum[i].find("Chi2:") + 5));
  return -1;
}

// The value and deviation of each background slot from 14 on, as the last
// background block of the summary lists them.
std::map<int, std::pair<double, double>> Refined_Background(const std::vector<std::string>& sum) {
  std::map<int, std::pair<double, double>> slots;
  std::size_t at = sum.size();
  for (std::size_t i = sum.size(); i-- > 0 && at == sum.size();)
    if (sum[i].find("Background") != std::string::npos && sum[i].find("==>") != std::string::npos)
      at = i;
  if (at == sum.size()) return slots;
  if (sum[at].find("transforming") != std::string::npos) {
    // Four values on one line and their deviations on the next.
    std::size_t k = at + 1;
    while (k < sum.size() && (sum[k].find_first_not_of(' ') == std::string::npos ||
                              sum[k].find("a/Sa") != std::string::npos))
      ++k;
    if (k + 1 >= sum.size()) return slots;
    std::istringstream values(sum[k]), sigmas(sum[k + 1]);
    for (int s = 14; s <= 17; ++s) values >> slots[s].first, sigmas >> slots[s].second;
    return slots;
  }
  int s = 14;
  for (std::size_t k = at + 1; k < sum.size(); ++k, ++s) {
    std::istringstream in(sum[k]);
    double v = 0, sigma = 0;
    if (!(in >> v >> sigma)) break;
    slots[s] = {v, sigma};
  }
  return slots;
}

// The background of the profile file at each point, 2theta in hundredths:
// the column holds it less a quarter of its least value.
std::map<long, double> Profile_Background(const std::string& prf_file) {
  const auto prf = Engine_Test::Read_Lines(prf_file);
  auto head = std::find_if(prf.begin(), prf.end(),
                           [](const std::string& l) { return l.rfind(" 2Theta", 0) == 0; });
  std::vector<std::pair<long, double>> column;
  if (prf.size() < 2 || head == prf.end()) return {};
  const long points = std::stol(prf[1].substr(3, 7));
  for (auto it = head + 1; it != prf.end() && it - head <= points; ++it) {
    std::vector<std::string> cells;
    std::istringstream in(*it);
    for (std::string c; std::getline(in, c, '\t');) cells.push_back(c);
    if (cells.size() < 5) break;
    column.emplace_back(std::lround(100 * std::stod(cells[0])), std::stod(cells[4]));
  }
  double low = 1e30;
  for (const auto& [x, b] : column) low = std::min(low, b);
  std::map<long, double> background;
  for (const auto& [x, b] : column) background[x] = b + low / 3;
  return background;
}

// Every background kind whose coefficients are refined comes back to the
// simulated pattern's background within three deviations, at chi-squared
// near 1; the heights of interpolation points are refined (their
// derivatives were missing, and the run stopped on a singular matrix).
TEST_F(Kestrano_C, EveryBackgroundKindRefinesBackToTheSimulatedOne) {
  struct Case {
    const char* kind;
    const char* job_line;  // the job line written over the example's, when not null
  } cases[] = {
      {"polynomial", nullptr},
      {"points", nullptr},
      // The same points given with Nba -7 (spline interpolation at the set-up).
      {"points", "   0   7   1  -7   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0"},
      {"chebyshev", nullptr},
      {"file", nullptr}};
  for (const auto& [kind, job_line] : cases) {
    SCOPED_TRACE(std::string(kind) + (job_line ? " Nba -7" : ""));
    Copy_Background_Example(kind);
    if (job_line) {
      auto lines = Engine_Test::Read_Lines(std::string(kind) + ".pcr");
      ASSERT_GT(lines.size(), 4u);
      ASSERT_EQ(lines[3].substr(0, 16), "   0   7   1   7");
      lines[3] = job_line;
      std::string text;
      for (const std::string& l : lines) text += l + "\n";
      Engine_Test::Write_Text_File(std::string(kind) + ".pcr", text);
    }
    ASSERT_EQ(Run({kind, kind, std::string(kind) + "_run"}), 0);
    const auto log = Engine_Test::Read_Lines(std::string(kind) + "_run.log");
    EXPECT_FALSE(Has(log, "Singular")) << kind;
    EXPECT_TRUE(Has(log, " =>  Normal end, final calculations and writing..."));
    const auto sum = Engine_Test::Read_Lines(std::string(kind) + ".sum");
    EXPECT_NEAR(Final_Chi2(sum), 1.0, 0.15);
    const auto refined = Refined_Background(sum);
    const Engine_Test::Simulated_Pattern ref = Reference_Of(kind);
    int compared = 0;
    for (const auto& [name, value] : ref.values) {
      if (name.rfind("slot", 0) != 0) continue;
      const int slot = std::stoi(name.substr(4));
      SCOPED_TRACE(slot);
      ++compared;
      ASSERT_EQ(refined.count(slot), 1u);
      const auto [v, sigma] = refined.at(slot);
      EXPECT_GT(sigma, 0.0);
      EXPECT_LE(std::abs(v - value), 3 * sigma) << v << " +/- " << sigma << " for " << value;
    }
    EXPECT_EQ(compared, static_cast<int>(ref.values.size()) - 1);
    EXPECT_GE(compared, 2);
    // The control file is rewritten with the refined values (it reads back).
    EXPECT_FALSE(std::filesystem::exists(std::string(kind) + ".new"));
  }
}

// The contribution file of the only phase with its background added (Ipr 3)
// holds, at every point, the calculated pattern of the profile file: the
// phase's peaks plus the background, the file's curve scaled, shifted and
// read at the transformed abscissa once.
TEST_F(Kestrano_C, TheContributionFileAddsTheTransformedFileBackgroundOnce) {
  Copy_Background_Example("file");
  auto lines = Engine_Test::Read_Lines("file.pcr");
  const auto at = [&](const std::string& head) {
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    return static_cast<std::size_t>(it - lines.begin()) + 1;
  };
  const std::size_t flags = at("!Ipr"), transform = at("!   Background Tranf");
  ASSERT_LT(transform, lines.size());
  ASSERT_EQ(lines[flags].substr(0, 4), "   0");
  lines[flags].replace(0, 4, "   3");
  // The abscissa transform fixed away from the identity.
  ASSERT_EQ(lines[transform], "       1.00000       0.00000       0.00000       0.00000");
  lines[transform] = "       1.00000       0.00000       0.00200       0.15000";
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  Engine_Test::Write_Text_File("file.pcr", text);
  ASSERT_EQ(Run({"file", "file", "file_run"}), 0);
  const std::vector<double> ycal = Console_Test::Read_Tabbed_Profile("file.prf").ycal;
  const auto sub = Engine_Test::Read_Lines("file1.sub");
  std::vector<double> values;
  for (std::size_t l = 1; l < sub.size(); ++l)
    for (std::size_t c = 0; c + 8 <= sub[l].size(); c += 8)
      values.push_back(std::stod(sub[l].substr(c, 8)));
  ASSERT_EQ(ycal.size(), 2001u);
  ASSERT_EQ(values.size(), ycal.size());
  // The profile file holds the last cycle's pattern, the contribution file
  // the one of the shifts that cycle applied: 1e-3 of the value between them
  // at most, beside the integer cut.
  int off = 0;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (std::abs(values[i] - ycal[i]) > 1.01 + 1e-3 * ycal[i] && off++ < 5)
      ADD_FAILURE() << "point " << i + 1 << ": " << values[i] << " in the .sub file, " << ycal[i]
                    << " in the .prf file";
  EXPECT_EQ(off, 0);
}

// Fourier filtering refines no coefficient: from a flat start in its file
// (300 counts) the filtered background follows the simulated one.
TEST_F(Kestrano_C, TheFourierFilteredBackgroundFollowsTheSimulatedOne) {
  Copy_Background_Example("fourier");
  ASSERT_EQ(Run({"fourier", "fourier", "fourier_run"}), 0);
  EXPECT_NEAR(Final_Chi2(Engine_Test::Read_Lines("fourier.sum")), 1.0, 0.15);
  const std::map<long, double> background = Profile_Background("fourier.prf");
  const Engine_Test::Simulated_Pattern ref = Reference_Of("fourier");
  ASSERT_GT(ref.x.size(), 90u);
  const double n = static_cast<double>(ref.x.size());
  double start = 0, worst = 0, mean = 0;
  for (std::size_t i = 0; i < ref.x.size(); ++i) {
    const long x = std::lround(100.0 * ref.x[i]);
    const double want = ref.y[i];
    ASSERT_EQ(background.count(x), 1u) << x;
    const double d = std::abs(background.at(x) - want) / want;
    worst = std::max(worst, d);
    mean += d / n;
    start += std::abs(300.0 - want) / want / n;
  }
  EXPECT_GT(start, 0.2);
  EXPECT_LT(mean, 0.02);
  EXPECT_LT(worst, 0.1);
}

// The run's Fourier-filtered background is the fixed point of the filter:
// numpy's low-pass of the final residual Y - Ycal of the profile file
// (tools/fourier_filter/check_run_background.py, window 300) adds less than
// a count anywhere, where it adds about a hundred to the flat start.  A
// dimension file too small for the filter's transform stops the run at its
// set-up with the power of two it needs.
TEST_F(Kestrano_C, TheFourierFilteredBackgroundIsNumpysLowPassOfItsResidual) {
  Copy_Background_Example("fourier");
  ASSERT_EQ(Run({"fourier", "fourier", "fourier_run"}), 0);
  const std::filesystem::path script = std::filesystem::path(ORBX_TEST_DATA_DIR) / ".." / ".." /
                                       "tools" / "fourier_filter" / "check_run_background.py";
  ASSERT_EQ(OS::Run_Program({"/usr/bin/python3", script.string(), "fourier.prf", "300", "added.txt"},
                            true),
            0);
  std::istringstream added(Engine_Test::Read_Lines("added.txt").at(0));
  int points = 0;
  double largest = -1, mean = -1;
  added >> points >> largest >> mean;
  EXPECT_EQ(points, 2001);
  EXPECT_GE(largest, 0.0);
  EXPECT_LT(largest, 1.0);
  EXPECT_LT(mean, 0.2);

  Copy_Background_Example("fourier");
  Engine_Test::Write_Text_File("kestrano.dim", "MaxPOINT  =  4096     ! points\n");
  EXPECT_NE(Run({"fourier", "fourier", "fourier_run"}), 0);
  const auto log = Engine_Test::Read_Lines("fourier_run.log");
  for (const char* line : {" => Too many data points for Fourier filtering, NPTS=    2001",
                           " => Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)=    8192",
                           " => M(2^k) should be less than    4096"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

// The chi-squared rule of the rewrite at the end of a run: a file without
// the "Current global Chi2" comment is judged against the run's first
// cycle.  Relaxation 4 on the background makes the refinement diverge (from
// 7 to 39): that file is kept and the values go to ".new"; with a comment
// of 200 the same run rewrites the file.
TEST_F(Kestrano_C, AWorseRunKeepsAControlFileWithoutTheChiSquaredComment) {
  struct Case {
    const char* what;
    const char* comment;
    bool kept;
  } cases[] = {{"no chi2 comment", nullptr, true},
               {"a comment of 200", "! Current global Chi2 (Bragg contrib.) =      200.0", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Copy_Background_Example("polynomial");
    std::filesystem::remove("polynomial.new");
    auto lines = Engine_Test::Read_Lines("polynomial.pcr");
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string l = lines[i];
      if (l.rfind(" 20  0.05  1.00  1.00  1.00  1.00", 0) == 0)
        l.replace(0, 34, "  4  0.05  1.00  1.00  1.00  4.00");
      text += l + "\n";
      if (i == 0 && k.comment) text += std::string(k.comment) + "\n";
    }
    Engine_Test::Write_Text_File("polynomial.pcr", text);
    ASSERT_EQ(Run({"polynomial", "polynomial", "chi2_run"}), 0);
    const auto log = Engine_Test::Read_Lines("chi2_run.log");
    EXPECT_EQ(Contents("polynomial.pcr") == text, k.kept);
    EXPECT_EQ(std::filesystem::exists("polynomial.new"), k.kept);
    EXPECT_EQ(Has(log, "Current parameters not saved to the current PCR file"), k.kept);
  }
}

// A SAME command ties the B of the atoms of each type of its pairs with
// automatic numbering: every run gives each pair the next free number, so
// that the file written by one run, read again, ties its pairs anew (the
// numbers of the gaps left behind are closed from the top).
TEST_F(Kestrano_C, ASameCommandTakesTheNextNumbersAtEveryRun) {
  Copy_Example();
  auto lines = Engine_Test::Read_Lines("nacl.pcr");
  ASSERT_GE(lines.size(), 36u);
  ASSERT_EQ(lines[24], "NaCl");
  lines[3].back() = '1';           // Aut
  lines[11].replace(0, 3, "  1");  // one cycle
  lines[24] = "NaCl VARY b";
  lines.insert(lines.begin() + 25, {"COMMANDS", "SAME     NA -1.5 CL 0.6", "END_COMMANDS"});
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  Engine_Test::Write_Text_File("nacl.pcr", text);
  // The codes line under each atom: its B code.
  const auto b_codes = [] {
    const auto written = Engine_Test::Read_Lines("nacl.pcr");
    std::vector<std::string> codes;
    for (std::size_t k = 0; k + 1 < written.size(); ++k)
      if (written[k].rfind("Na1 ", 0) == 0 || written[k].rfind("Cl1 ", 0) == 0) {
        std::istringstream in(written[k + 1]);
        std::string word;
        for (int field = 0; field < 4; ++field) in >> word;
        codes.push_back(word);
      }
    return codes;
  };
  ASSERT_EQ(Run_To_File({"nacl", "nacl"}, "terminal.txt"), 0) << Contents("terminal.txt");
  EXPECT_EQ(b_codes(), (std::vector<std::string>{"121.00", "131.00"}));
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("nacl.pcr"), "SAME     NA  1.5 CL 0.6"));
  ASSERT_EQ(Run_To_File({"nacl", "nacl"}, "terminal.txt"), 0) << Contents("terminal.txt");
  EXPECT_EQ(b_codes(), (std::vector<std::string>{"131.00", "121.00"}));
}

// A refined value that does not fit its field of the control file (a
// background of 2e8 counts in a field of twelve characters) is written as
// asterisks that the reader refuses: the run keeps the control file it
// started from, writes the new one as ".new", the listing names the field,
// and the run exits non-zero.
TEST_F(Kestrano_C, ARefinedValueThatDoesNotFitKeepsTheControlFile) {
  Copy_Background_Example("polynomial");
  const auto counts = Engine_Test::Read_Lines("polynomial.dat");
  ASSERT_GT(counts.size(), 3u);
  std::string data = counts[0] + "\n" + counts[1] + "\n";
  for (std::size_t i = 2; i < counts.size(); ++i) {
    std::istringstream in(counts[i]);
    for (long y = 0; in >> y;) data += " " + std::to_string(y + 200000000L);
    data += "\n";
  }
  Engine_Test::Write_Text_File("polynomial.dat", data);
  const std::string start = Contents("polynomial.pcr");
  ASSERT_EQ(Run({"polynomial", "polynomial", "big_run"}), 1);
  EXPECT_EQ(Contents("polynomial.pcr"), start);
  const auto written = Engine_Test::Read_Lines("polynomial.new");
  EXPECT_TRUE(Has(written, "************"));
  const auto out = Engine_Test::Read_Lines("polynomial.out");
  EXPECT_TRUE(
      Has(out, " => The file written for polynomial.pcr does not read back, at its line 22:"));
  EXPECT_TRUE(
      Has(out, " => The value of Background does not fit its field (line 22, columns 1-12)"));
  EXPECT_TRUE(
      Has(out, " => polynomial.pcr is kept as it was; the new values are in polynomial.new"));
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("big_run.log"), "does not fit its field"));
  // The outputs after the control file are written all the same.
  EXPECT_GT(Engine_Test::Read_Lines("polynomial.prf").size(), 2000u);
}

// A run that stops on an error keeps the listing and the summary that say
// why, and the program exits with status 1: a singular normal matrix (a
// strain parameter that no reflection of the Gaussian profile feels), a
// hole in the matrix (one refined parameter more than the codes give) and
// a data file that does not read.  The older files of the code are
// replaced by these.
TEST_F(Kestrano_C, AnErrorStopKeepsTheListingAndSummaryThatSayWhyAndExitsOne) {
  Copy_Example();
  const auto pcr = Engine_Test::Read_Lines("nacl.pcr");
  const auto dat = Engine_Test::Read_Lines("nacl.dat");
  ASSERT_GT(dat.size(), 3u);
  const auto write = [](const std::string& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    Engine_Test::Write_Text_File(file, text);
  };
  std::vector<std::string> damaged = dat;
  damaged.insert(damaged.begin() + 3, "12 13 abc 14");
  struct Case {
    const char* code;
    std::vector<std::string> pcr, dat;
    std::vector<std::string> out, sum;
  } cases[] = {
      {"singular",
       Engine_Test::Stopping_Control_File(pcr, Engine_Test::Example_Stop::Singular),
       dat,
       {" ==> Singular matrix!!, problem with parameter no.:   12 ->Strain1_ph1_pat1"},
       {" ==> Singular matrix!!, problem with parameter no.:   12 ->Strain1_ph1_pat1"}},
      {"hole",
       Engine_Test::Stopping_Control_File(pcr, Engine_Test::Example_Stop::Hole),
       dat,
       {" => Hole in the matrix!, element  12in the Normal matrix is missing",
        " => Run stopped: Hole(s) in the Normal Matrix"},
       {" => Run stopped: Hole(s) in the Normal Matrix"}},
      {"unread",
       pcr,
       damaged,
       {" => Run stopped: Error on Intensity file, check your instr parameter!"},
       {" => Run stopped: Error on Intensity file, check your instr parameter!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string code = c.code;
    write(code + ".pcr", c.pcr);
    write(code + ".dat", c.dat);
    Engine_Test::Write_Text_File(code + ".out", "an older listing\n");
    Engine_Test::Write_Text_File(code + ".sum", "an older summary\n");
    EXPECT_EQ(Run({code, code, code}), 1);
    const auto out = Engine_Test::Read_Lines(code + ".out");
    const auto sum = Engine_Test::Read_Lines(code + ".sum");
    for (const std::string& l : c.out) EXPECT_TRUE(Has(out, l)) << l;
    for (const std::string& l : c.sum) EXPECT_TRUE(Has(sum, l)) << l;
    // A singular matrix ends the cycles, and the run ends as any run does;
    // a stop ends the files with its note.
    const bool stopped = Has(out, " => Run stopped: ");
    for (const auto* lines : {&out, &sum}) {
      ASSERT_FALSE(lines->empty());
      EXPECT_TRUE(Has(*lines, " => PCR file code: " + code));
      EXPECT_EQ(lines->back().rfind(stopped ? " => Run stopped: " : " => Run finished at:", 0), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(code + ".prf"));
  }
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// The code of a control file in a directory whose name has a point: the
// program refines the file there and leaves the working directory alone;
// and a code that goes up a directory finds its file there.
TEST_F(Kestrano_C, ACodeInADirectoryWithAPointRefinesTheFileThere) {
  std::filesystem::create_directory("nacl.v2");
  const std::filesystem::path example =
      std::filesystem::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
  for (const char* f : {"nacl.pcr", "nacl.dat"})
    std::filesystem::copy_file(example / f, std::filesystem::path("nacl.v2") / f);
  const auto start = Engine_Test::Read_Lines("nacl.v2/nacl.pcr");
  ASSERT_EQ(Run_Within({"nacl.v2/nacl"}, "terminal.txt", 120), 0) << Contents("terminal.txt");
  EXPECT_NE(Engine_Test::Read_Lines("nacl.v2/nacl.pcr"), start);
  EXPECT_TRUE(std::filesystem::exists("nacl.v2/nacl.sum"));
  EXPECT_FALSE(std::filesystem::exists("nacl.pcr"));
  EXPECT_FALSE(std::filesystem::exists("nacl.v2/nacl.v2.pcr"));

  std::filesystem::create_directory("below");
  std::filesystem::current_path("below");
  const auto again = Engine_Test::Read_Lines("../nacl.v2/nacl.pcr");
  const int status = Run_Within({"../nacl.v2/nacl.pcr"}, "terminal.txt", 120);
  std::filesystem::current_path("..");
  ASSERT_EQ(status, 0) << Contents("below/terminal.txt");
  EXPECT_NE(Engine_Test::Read_Lines("nacl.v2/nacl.pcr"), again);
}

// Wavelengths no instrument has, in the control file or in the resolution
// file, stop the set-up at once with a line naming the value (they used to
// send the generation of reflections round some 10^18 indices), and the
// resolution file and its line when they come from there.
TEST_F(Kestrano_C, AnImpossibleWavelengthStopsTheSetUpNamingIt) {
  struct Case {
    std::string lambdas;  // the first two fields of the wavelength line
    std::string irf;      // a resolution file, when not empty
    std::string shown;
  } cases[] = {
      {" 0.000000 0.000000", "", "Lambda1 = 0 Angstroms"},
      {" 1.0E-030 0.000000", "", "Lambda1 = 1e-30 Angstroms"},
      {" 0.001000 0.000000", "", "Lambda1 = 0.001 Angstroms"},
      {" 1.540560 -1.00000", "", "Lambda2 = -1 Angstroms"},
      {" 1.540560 1.544390", "! the instrument\nWAVE 0 0 0.5\n",
       "Lambda1 = 0 Angstroms: a wavelength lies between 0.002 and 100 (WAVE, line 3 of the "
       "resolution file nacl.irf)"},
      {" 1.540560 1.544390", "WAVE 1.5406 -1 0.5\n",
       "Lambda2 = -1 Angstroms: a wavelength lies between 0.002 and 100 (WAVE, line 2 of the "
       "resolution file nacl.irf)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lambdas + " " + c.irf);
    std::filesystem::remove("nacl.pcr");
    std::filesystem::remove("nacl.dat");
    Copy_Example();
    auto lines = Engine_Test::Read_Lines("nacl.pcr");
    ASSERT_EQ(lines[9].substr(0, 18), " 1.540560 1.544390");
    Replace_Line("nacl.pcr", 9, c.lambdas + lines[9].substr(18));
    if (!c.irf.empty()) {
      // Res 1 on the job line, and the name of the resolution file after it.
      std::string job = lines[3];
      job[47] = '1';
      Replace_Line("nacl.pcr", 3, job + "\nnacl.irf");
      Engine_Test::Write_Text_File("nacl.irf", "TITLE resolution\n" + c.irf);
    }
    EXPECT_EQ(Run_Within({"nacl", "nacl", "run"}, "terminal.txt", 60), 1);
    const auto log = Engine_Test::Read_Lines("run.log");
    EXPECT_TRUE(Has(log, c.shown)) << Contents("run.log");
    EXPECT_EQ(Has(log, "resolution file"), !c.irf.empty()) << Contents("run.log");
    EXPECT_FALSE(Has(log, "Generating reflections"));
  }
}

// A wavelength that passes but asks for reflections far beyond the capacity
// is refused before the generation loops, with the estimate.
TEST_F(Kestrano_C, ReflectionsBeyondTheCapacityAreRefusedBeforeTheirGeneration) {
  Copy_Example();
  const auto lines = Engine_Test::Read_Lines("nacl.pcr");
  Replace_Line("nacl.pcr", 9, " 0.003000 0.000000" + lines[9].substr(18));
  EXPECT_EQ(Run_Within({"nacl", "nacl", "run"}, "terminal.txt", 60), 1);
  const auto log = Engine_Test::Read_Lines("run.log");
  EXPECT_TRUE(Has(log, "for a capacity of 20000")) << Contents("run.log");
  EXPECT_TRUE(Has(log, "Too many reflections"));
}

// A run whose new control file cannot take the place of the old one keeps
// the old file as it was and writes the refined values to "<code>.new":
// the listing and the terminal say why, every other output of the run is
// written, and the run exits non-zero.  Two causes: a control file the run
// may not replace (read-only), and a text the reader refuses when it reads
// it back (a value too wide for its field).
TEST_F(Kestrano_C, ANewControlFileThatCannotReplaceTheOldOneGoesBesideItAndTheRunFails) {
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::vector<std::string> reasons;
  };
  const std::vector<Case> cases = {
      {"read_only",
       [] {
         std::filesystem::permissions("nacl.pcr", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
       },
       {" => The file nacl.pcr cannot be replaced"}},
      {"value_too_wide",
       [] {
         // The convergence criterion is written in five columns.
         const auto lines = Engine_Test::Read_Lines("nacl.pcr");
         Replace_Line("nacl.pcr", 11, " 30  999.0" + lines[11].substr(10));
       },
       {" => The file written for nacl.pcr does not read back",
        " => The value of Eps does not fit its field"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directory(c.name);
    std::filesystem::current_path(c.name);
    Copy_Example();
    c.prepare();
    const std::string old_text = Contents("nacl.pcr");
    EXPECT_EQ(Run_Within({"nacl", "nacl.dat"}, "terminal.txt", 120), 1);
    EXPECT_EQ(Contents("nacl.pcr"), old_text);
    const auto terminal = Engine_Test::Read_Lines("terminal.txt");
    const auto listing = Engine_Test::Read_Lines("nacl.out");
    std::vector<std::string> reasons = c.reasons;
    reasons.push_back(" => nacl.pcr is kept as it was; the new values are in nacl.new");
    for (const std::string& r : reasons) {
      EXPECT_TRUE(Has(terminal, r)) << r << "\n" << Contents("terminal.txt");
      EXPECT_TRUE(Has(listing, r)) << r;
    }
    // The new file holds the refined values: the run's last chi-squared
    // stands in its head.
    ASSERT_TRUE(std::filesystem::exists("nacl.new"));
    EXPECT_NE(Contents("nacl.new"), old_text);
    EXPECT_TRUE(
        Has(Engine_Test::Read_Lines("nacl.new"), "! Current global Chi2 (Bragg contrib.) ="));
    EXPECT_TRUE(std::filesystem::exists("nacl.prf"));
    EXPECT_TRUE(Has(listing, " => Run finished at: "));
    std::filesystem::current_path("..");
  }
}

// A dimension far beyond the machine's memory is refused before anything
// is allocated, naming its key (the program used to grow until the kernel
// killed it).
TEST_F(Kestrano_C, ADimensionBeyondTheMemoryIsRefusedNamingItsKey) {
  Copy_Example();
  Engine_Test::Write_Text_File("kestrano.dim",
                               "MaxPOINT  = 2147483647 ! points\nMaxREFLX  =  20000 ! refl\n"
                               "MaxPARAM  =   500 ! param\nMaxOVERL  =  2024 ! overlap\n");
  EXPECT_EQ(Run_Within({"nacl", "nacl", "run"}, "terminal.txt", 60), 1);
  const auto log = Engine_Test::Read_Lines("run.log");
  EXPECT_TRUE(Has(log, "MaxPOINT = 2147483647 is beyond the memory")) << Contents("run.log");
  // An error stop: the listing and the summary say why; nothing else but
  // the inputs, the log and the terminal's copy is left.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator("."))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"kestrano.dim", "nacl.dat", "nacl.out", "nacl.pcr",
                                            "nacl.sum", "run.log", "terminal.txt"}));
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("nacl.out"), "MaxPOINT = 2147483647 is beyond the memory"));
}

// When neither the control file nor "<code>.new" can be written (the
// control file read-only, a directory of that name in the way), the run
// fails saying which file, and the control file stays as it was.
TEST_F(Kestrano_C, ARunThatCanWriteItsControlFileNowhereFailsSayingSo) {
  Copy_Example();
  std::filesystem::permissions("nacl.pcr", std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
  std::filesystem::create_directory("nacl.new");
  const std::string old_text = Contents("nacl.pcr");
  EXPECT_EQ(Run_Within({"nacl", "nacl.dat"}, "terminal.txt", 120), 1);
  EXPECT_EQ(Contents("nacl.pcr"), old_text);
  EXPECT_TRUE(std::filesystem::is_directory("nacl.new"));
  const auto terminal = Engine_Test::Read_Lines("terminal.txt");
  EXPECT_TRUE(Has(terminal, " => Cannot write file 'nacl.new': Is a directory"))
      << Contents("terminal.txt");
  EXPECT_TRUE(Has(terminal, " => The files of this run were not written; older files are kept"));
}

// Storage that the system refuses once the dimension file has passed its
// check (an address-space limit below the arrays and what the program
// needs beside them) stops the run non-zero, saying which array could not
// be had or that the run's working storage could not, and every file the
// user had stays as it was, with no file left under a temporary name.
TEST_F(Kestrano_C, StorageTheSystemRefusesStopsTheRunKeepingTheUsersFiles) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit leaves the sanitizer no room for its shadow memory";
#endif
  Copy_Example();
  Engine_Test::Write_Text_File("nacl.prf", "the profile file of an earlier run\n");
  const std::string pcr = Contents("nacl.pcr"), prf = Contents("nacl.prf");
  for (const char* points : {"22000000", "25000000", "27000000"}) {
    SCOPED_TRACE(points);
    Engine_Test::Write_Text_File("kestrano.dim", std::string("MaxPOINT  = ") + points +
                                                     " ! points\nMaxREFLX  =  20000 ! refl\n"
                                                     "MaxPARAM  =   500 ! param\n"
                                                     "MaxOVERL  =  2024 ! overlap\n");
    EXPECT_EQ(Run_In_Address_Space(1000000), 1) << Contents("terminal.txt");
    const auto terminal = Engine_Test::Read_Lines("terminal.txt");
    EXPECT_TRUE(Has(terminal, " => Error allocating ") ||
                Has(terminal, " => Not enough memory for the working storage of the run"))
        << Contents("terminal.txt");
    EXPECT_EQ(Contents("nacl.pcr"), pcr);
    EXPECT_EQ(Contents("nacl.prf"), prf);
    for (const auto& e : std::filesystem::directory_iterator("."))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// An array that the system refuses is reported with the approximate array
// memory of the arrays allocated before it: the normal matrix of 10000
// parameters (400 MB) under an address space of 400000 KB, which the
// dimension check lets pass, follows the 14 parameter arrays, and the
// figure is 97726916 for the static arrays and the bytes counted for those
// (20 for a name, 4 for a number, 1 for a flag; 10000 values of VALX and
// SVALX, whose element 0 is not counted).
TEST_F(Kestrano_C, ARefusedArrayIsReportedWithTheMemoryOfTheArraysBeforeIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit leaves the sanitizer no room for its shadow memory";
#endif
  Run_Refusing_The_Normal_Matrix();
  const long long P = 10000;
  const long long before = 97726916 + 20 * P + 7 * 4 * P + 1 * P + 3 * 4 * P + 2 * 4 * P;
  const auto terminal = Engine_Test::Read_Lines("terminal.txt");
  const auto first = std::find(terminal.begin(), terminal.end(), " => Error allocating RJAC");
  ASSERT_NE(first, terminal.end()) << Contents("terminal.txt");
  ASSERT_GE(terminal.end() - first, 3);
  EXPECT_EQ(first[1],
            Format_IO::Write("(a,i10,a)", " =>     Already allocated memory: ", before, " bytes"));
  EXPECT_EQ(first[2], " =>     Deallocation of memory and stop proceeds");
}

// The allocation report ends the terminal with its three lines; the
// listing and the summary follow them with the line that says the run
// stopped.
TEST_F(Kestrano_C, AFailedAllocationEndsTheTerminalWithTheReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit leaves the sanitizer no room for its shadow memory";
#endif
  Run_Refusing_The_Normal_Matrix();
  const auto terminal = Engine_Test::Read_Lines("terminal.txt");
  ASSERT_GE(terminal.size(), 3u);
  EXPECT_EQ(terminal[terminal.size() - 3], " => Error allocating RJAC") << Contents("terminal.txt");
  EXPECT_EQ(terminal.back(), " =>     Deallocation of memory and stop proceeds");
  for (const char* file : {"nacl.out", "nacl.sum"}) {
    const auto lines = Engine_Test::Read_Lines(file);
    const auto last =
        std::find(lines.begin(), lines.end(), "    Deallocation of memory and stop proceeds");
    ASSERT_NE(last, lines.end()) << file;
    ASSERT_NE(last + 1, lines.end()) << file;
    EXPECT_EQ(last[1], " => Run stopped: Error allocating RJAC") << file;
  }
}

// A run whose arrays fit once in its address space, and not twice, writes
// its control file back: the reading that checks the text first reads
// beside the run's arrays without a second set of them (the stored
// derivatives take 800 MB of an address space of 1.5 GB).
TEST_F(Kestrano_C, ARunWhoseArraysFitOnceWritesItsControlFileBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit leaves the sanitizer no room for its shadow memory";
#endif
  Copy_Example();
  Engine_Test::Write_Text_File("kestrano.dim",
                               "MaxPOINT  =  70000 ! points\nMaxREFLX  =  20000 ! refl\n"
                               "MaxPARAM  =    500 ! param\nMaxOVERL  = 400000 ! overlap\n");
  const std::string pcr = Contents("nacl.pcr");
  EXPECT_EQ(Run_In_Address_Space(1500000), 0) << Contents("terminal.txt");
  EXPECT_FALSE(Has(Engine_Test::Read_Lines("terminal.txt"), "Error allocating"));
  EXPECT_NE(Contents("nacl.pcr"), pcr);
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("nacl.pcr"), "! Current global Chi2 (Bragg contrib.) ="));
  EXPECT_TRUE(std::filesystem::exists("nacl.prf"));
}

// The warnings of the dimension file are shown once a run: the reading
// that checks the control file before it is written back shows nothing.
TEST_F(Kestrano_C, TheDimensionFileWarningsAreShownOnce) {
  Copy_Example();
  Engine_Test::Write_Text_File("kestrano.dim",
                               "MaxPOINT  =  70000 ! points\nMaxREFLX  =  20000 ! refl\n"
                               "MaxPARAM  =    500 ! param\nMaxOVERL  =   lots ! overlap\n");
  ASSERT_EQ(Run_To_File({"nacl", "nacl.dat"}, "terminal.txt"), 0);
  const auto terminal = Engine_Test::Read_Lines("terminal.txt");
  for (const char* warning : {"WARNING: error reading MaxOVERL  in file kestrano.dim",
                              "Standard value MaxOVERL = 2024 adopted"})
    EXPECT_EQ(
        std::count_if(terminal.begin(), terminal.end(),
                      [&](const std::string& l) { return l.find(warning) != std::string::npos; }),
        1)
        << warning << "\n"
        << Contents("terminal.txt");
}

// Working storage refused beyond the dynamic arrays is a fault of the run:
// its lines name the dimensions in use, and the run's files are closed.
TEST_F(Kestrano_C, RefusedWorkingStorageIsAFaultOfTheRun) {
  Copy_Example();
  Run_Services::Front_End_State& fe = Run_Services::Front_End();
  fe.pcr_code = "nacl";
  fe.data_name[1] = "nacl";
  fe.data_ext[1].clear();
  Run_Driver::Run_Driver_Hooks().Setup_Run_Conditions = [] { throw std::bad_alloc(); };
  struct Quiet : Run_Services::Run_Observer {
    void Screen(std::string_view) override {}
    void Screen_Values(std::string_view, int, float, int) override {}
    void Plot(int) override {}
    void Stop_File(int&) override {}
    void User_Request(int&) override {}
  } quiet;
  std::optional<Run_Services::Run_Fault> fault;
  try {
    Run_Driver::Run_Refinement(std::nullopt, quiet);
  } catch (const Run_Services::Run_Fault& f) {
    fault = f;
  }
  Run_Driver::Run_Driver_Hooks().Setup_Run_Conditions = nullptr;
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->Box_Text, " Not enough memory for the working storage of the run");
  ASSERT_EQ(fault->Screen_Lines.size(), 3u);
  EXPECT_EQ(fault->Screen_Lines[1],
            " => The dimensions in use: MaxPOINT = 70000, MaxREFLX = 20000, MaxPARAM = 500, "
            "MaxOVERL = 2024");
  Run_Driver::Close_Faulted_Run(*fault);
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("nacl.out"),
                  " => Run stopped: Not enough memory for the working storage of the run"));
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A reflection limit far above the default works like the default: a
// calculated two-phase pattern of 20 000 points and about 12 500 reflections
// (NaCl and a 13.6 A triclinic cell) gives the same profile file with the
// limits of the dimension file as without one.  (The first and last
// reflection of each point, packed as first + MaxREFLX x last, passed 32
// bits beyond MaxREFLX x 11 600, and the run stopped on a slot outside
// the table.)
TEST_F(Kestrano_C, AnyReflectionLimitOfTheDimensionFileGivesTheSamePattern) {
  const auto data = std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests" / "data";
  std::filesystem::copy_file(data / "large_cell_two_phases.pcr", "large.pcr");
  ASSERT_EQ(Run_Within({"large", "large", "run"}, "terminal.txt", 300), 0) << Contents("run.log");
  const std::string reference = Contents("large.prf");
  ASSERT_GT(Engine_Test::Read_Lines("large.prf").size(), 20000u);
  for (const char* limit : {"46341", "185000", "500000"}) {
    SCOPED_TRACE(limit);
    Engine_Test::Write_Text_File("kestrano.dim", std::string("MaxPOINT  =  70000 ! points\n") +
                                                     "MaxREFLX  = " + limit + " ! reflections\n" +
                                                     "MaxPARAM  =   500 ! parameters\n" +
                                                     "MaxOVERL  =  2024 ! overlap\n");
    std::filesystem::remove("large.prf");
    ASSERT_EQ(Run_Within({"large", "large", "run"}, "terminal.txt", 300), 0) << Contents("run.log");
    // The dimension report of the listing names the limit in force.
    long long reported = 0;
    for (const std::string& l : Engine_Test::Read_Lines("large.out"))
      if (const auto at = l.find("MaxREFLT="); at != std::string::npos)
        reported = std::stoll(l.substr(at + 9));
    EXPECT_EQ(reported, std::stoll(limit));
    EXPECT_EQ(Contents("large.prf"), reference);
  }
}

// Counts that single precision cannot hold, or that are not numbers, stop
// the reading of the data with the file and the line (they used to give
// undefined R-factors and infinite chi-squared).
TEST_F(Kestrano_C, CountsThatAreNotFiniteStopTheRunAtTheirLine) {
  for (const std::string value : {"Inf", "NaN", "1e39", "1e300", "1e38"}) {
    SCOPED_TRACE(value);
    std::filesystem::remove("nacl.pcr");
    std::filesystem::remove("nacl.dat");
    Copy_Example();
    auto lines = Engine_Test::Read_Lines("nacl.dat");
    ASSERT_GT(lines.size(), 10u);
    std::istringstream first(lines[9]);
    std::string word;
    first >> word;
    const std::size_t at = lines[9].find(word);
    Replace_Line("nacl.dat", 9, lines[9].substr(0, at) + value + lines[9].substr(at + word.size()));
    EXPECT_EQ(Run_Within({"nacl", "nacl", "run"}, "terminal.txt", 60), 1);
    const auto log = Engine_Test::Read_Lines("run.log");
    EXPECT_TRUE(Has(log, "nacl.dat, line 10")) << Contents("run.log");
    EXPECT_TRUE(Has(log, "is not a finite number within"));
    EXPECT_FALSE(std::filesystem::exists("nacl.new"));
  }
}

// Without arguments the program asks on the terminal: each prompt stays on
// its line, before the answer read; a code whose control file does not
// name its data file gets the reader's question for it, and the answer is
// the data file of the run; the continue answer is taken by its first
// character as typed (" s" is no "s"); the code is taken as typed, a point
// in it included.
TEST_F(Kestrano_C, ThePromptsShowOnTheTerminalAndTheDataFileIsAskedFor) {
  Copy_Example();
  std::filesystem::copy_file("nacl.dat", "y.xy");
  std::filesystem::copy_file("nacl.pcr", "run.1.pcr");
  const std::string code_prompt = "  ==> Give the code of the files (xx for xx.pcr): ";
  const std::string continue_prompt = "         (s:same, a:another problem): ";
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* input;
    int status;
    std::vector<std::string> lines;  // each the start of a line of the terminal, in order
  } cases[] = {
      {"a blank code", {}, "\n", 1, {code_prompt + " =>   No input file has been provided!"}},
      {"the data file asked for", {}, "nacl\ny.xy\n a\n", 0,
       {code_prompt, "==> Give the name of data file (yy for yy.dat)",
        " =>                            (yy.uxd, or yy.acq)", " =>                  (<cr> =nacl):",
        " => Data Files : ", "            - y.xy", " => PCR  File  : nacl",
        " => Do you want to continue (<cr>=N)?", continue_prompt + " =>  END"}},
      {"a code with a point in it", {}, "run.1\nnacl.dat\n\n", 0,
       {code_prompt, " => Data Files : ", "            - nacl.dat", " => PCR  File  : run.1",
        " => Do you want to continue (<cr>=N)?"}},
      {"lprompt", {"nacl", "nacl.dat", "lprompt"}, "\n", 0,
       {"            - nacl.dat", "  ==> Please press <Enter> to finish ...   =>  END"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run_With_Input(c.args, c.input, "terminal.txt"), c.status);
    const auto terminal = Engine_Test::Read_Lines("terminal.txt");
    auto at = terminal.begin();
    for (const std::string& l : c.lines) {
      at = std::find_if(at, terminal.end(), [&](const std::string& t) { return t.starts_with(l); });
      ASSERT_NE(at, terminal.end()) << "[" << l << "]\n" << Contents("terminal.txt");
    }
    // The run read the data file it was given.
    const bool asked_y = std::string_view(c.input).find("y.xy") != std::string_view::npos;
    if (c.args.empty() && c.status == 0 && asked_y)
      EXPECT_TRUE(Has(Engine_Test::Read_Lines("nacl.out"), "y.xy")) << Contents("nacl.out");
  }
}

// With a log file every line of the run goes to the log; the terminal shows
// the banner, the three file lines and the files the run took, one line for
// each pattern of the run.
TEST_F(Kestrano_C, WithALogTheTerminalShowsTheBannerTheFilesAndTheDataFiles) {
  Copy_Example();
  std::filesystem::copy_file("nacl.dat", "y.xy");
  ASSERT_EQ(Run_To_File({"nacl", "y.xy", "run1"}, "terminal.txt"), 0) << Contents("terminal.txt");
  const auto terminal = Engine_Test::Read_Lines("terminal.txt");
  ASSERT_EQ(terminal.size(), 15u) << Contents("terminal.txt");
  EXPECT_EQ(terminal[1], " =>         ** PROGRAM Kestrano.2k (Version 5.40 - Mar2014-VKR QTM) **");
  EXPECT_EQ(terminal[8], " =>                        PCR file: nacl.pcr");
  EXPECT_EQ(terminal[9], " =>                        DAT file: y.xy");
  EXPECT_EQ(terminal[10], " =>     Kestrano log-output in file: run1.log");
  EXPECT_EQ(std::vector<std::string>(terminal.begin() + 11, terminal.end()),
            (std::vector<std::string>{" ", " => Data Files : ", "            - y.xy",
                                      " => PCR  File  : nacl"}));
  const auto log = Engine_Test::Read_Lines("run1.log");
  EXPECT_TRUE(Has(log, "CYCLE:"));
  EXPECT_FALSE(Has(log, "Data Files"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), " =>  END");
  // The minutes line of the time report in the listing and the summary as
  // in the log, after " => "; the seconds line without it.
  const std::string minutes = " => " + std::string(23, ' ');
  for (const char* file : {"nacl.out", "nacl.sum"}) {
    const auto lines = Engine_Test::Read_Lines(file);
    const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.starts_with("              CPU Time: ");
    });
    ASSERT_TRUE(at != lines.end() && at + 1 != lines.end()) << file;
    EXPECT_TRUE(at[1].starts_with(minutes) && at[1].ends_with(" minutes")) << file << ": " << at[1];
  }
}

TEST_F(Kestrano_C, TheTerminalShowsTheBannerWithoutALogFile) {
  // Without a log the run's lines go to the terminal; the status is that
  // of the stop.
  EXPECT_EQ(Run({"missing"}), 1);
}

// The example with a spherical-harmonics size model and the cubic S_HKL
// strain model (S_400 and S_220 fixed, the Lorentzian mixing beside them):
// the size, strain and mixing blocks of the last cycle in the listing and
// the summary are those kept beside the test.
TEST_F(Kestrano_C, TheSizeAndStrainBlocksOfTheLastCycleAreGolden) {
  Copy_Example_With(
      {{27, "   2   0   0 0.0 0.0 1.0   0   0   0   1   0      233.771   0   7   0"},
       {37, "  0.011500   0.0000   0.00000   0.00000   0.00000   0.00000      14"},
       {40, "   0.015600  -0.004900   0.007200   0.049000   0.010800   0.000000   0.000000   15"}},
      {"   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
       "      0.00      0.00      0.00      0.00      0.00      0.00",
       "   0.00000   0.00000   0.00000", "      0.00      0.00      0.00",
       "   0.01000   0.00200   0.00000   0.00000   0.00000",
       "      0.00      0.00      0.00      0.00      0.00", "   0.05000      0.00"});
  ASSERT_EQ(Run({"nacl", "nacl", "run"}), 0);
  // The last block from its first line to the mixing parameter's value.
  const auto block = [](const std::vector<std::string>& all) {
    std::size_t first = all.size();
    for (std::size_t i = all.size(); i-- > 0;)
      if (all[i] == " => Spherical Harmonics coeff.(size):") {
        first = i;
        break;
      }
    std::size_t last = first;
    while (last < all.size() &&
           all[last] != " =>   Lorentzian-Anisotropic-Strain Mixing Parameter")
      ++last;
    return std::vector<std::string>(all.begin() + static_cast<long>(first),
                                    all.begin() + static_cast<long>(std::min(last + 2, all.size())));
  };
  const std::filesystem::path golden =
      std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "micro_structure";
  EXPECT_EQ(block(Engine_Test::Read_Lines("nacl.out")),
            Engine_Test::Read_Lines(golden / "listing.txt"));
  EXPECT_EQ(block(Engine_Test::Read_Lines("nacl.sum")),
            Engine_Test::Read_Lines(golden / "summary.txt"));
}

}  // namespace
