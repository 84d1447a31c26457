// The conditions of a run as the listing and the summary show them, for a
// constant-wavelength, a time-of-flight (with X-ray and energy-dispersive
// patterns beside it) and an integrated-intensity control file read by the
// engine's reader; the ".rpa" header; the order of the phase steps.
// The golden listings (tests/data/golden) were checked by hand against the
// layouts of every line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/observed_data/observed_data.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_time.h"
#include "engine/run_setup/run_conditions.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"
#include "text_math/file_units.h"

namespace {

using namespace Data_Model;
namespace fs = std::filesystem;

std::string Golden_Dir() { return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/golden/"; }

std::vector<std::string> Trimmed_Lines(const fs::path& path) {
  std::vector<std::string> lines = Engine_Test::Read_Lines(path);
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

// XY-sigma data: six header lines, then x, y, sigma.
std::string Xy_Data(float first, float step, int n, float counts) {
  std::string text = "XYDATA\nline 2\nline 3\nline 4\nline 5\nline 6\n";
  for (int i = 0; i < n; ++i)
    text += std::to_string(first + step * static_cast<float>(i)) + " " +
            std::to_string(counts + static_cast<float>(i % 7)) + " " +
            std::to_string(std::sqrt(counts)) + "\n";
  return text;
}

struct Setup_Files {
  std::vector<std::string> out, sum, rpa;
};

// Reads the fixture in a scratch directory as a run does (listing and
// summary open first), writes the given files beside it, and runs the
// set-up with the phase steps given, on the process's records or on `into`.
Setup_Files Run_Fixture(const std::string& name, const std::map<std::string, std::string>& files,
                        const Run_Setup::Phase_Steps& steps = {}, std::string text = {},
                        const std::function<void()>& before_setup = {},
                        Engine_Records* into = nullptr) {
  Engine_Test::Scratch_Directory scratch;
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Services::Message_Sink::Clear();
  Observed_Data::Reader() = Observed_Data::Reader_State{};
  auto& fe = Run_Services::Front_End();
  fe.data_name[1] = name == "cw_single" ? "nacl_cw" : name + "_data";
  fe.data_ext[1] = ".dat";
  Run_Services::Run_Files() = Run_Services::Run_File_State{};
  Run_Services::Run_Time().date_text = "    Date: 19/12/2026  Time: 12:00:00.000";
  fe.pcr_code = name;
  Run_Services::Open_Run_File(2, 0, 0);
  const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get(name);
  if (text.empty()) text = Pcr_Fixtures::Text(f);
  EXPECT_EQ(into ? Pcr_Fixtures::Read(*into, f, text) : Pcr_Fixtures::Read(f, text), 0)
      << testing::PrintToString(Pcr_Fixtures::Error_Lines());
  for (const auto& [file, content] : files) Engine_Test::Write_Text_File(file, content);
  if (before_setup) before_setup();
  const Run_Setup::Phase_Steps kept = Run_Setup::Phase_Side();
  Run_Setup::Phase_Side() = steps;
  if (into)
    Run_Setup::Setup_Run_Conditions(*into);
  else
    Run_Setup::Setup_Run_Conditions();
  Run_Setup::Phase_Side() = kept;
  File_Units::Close_All_Units();
  Setup_Files out{Trimmed_Lines(name + ".out"), Trimmed_Lines(name + ".sum"), {}};
  if (fs::exists(name + ".rpa")) out.rpa = Trimmed_Lines(name + ".rpa");
  return out;
}

void Expect_Golden(const std::vector<std::string>& lines, const std::string& golden) {
  const fs::path path = Golden_Dir() + golden;
  if (std::getenv("ORBX_WRITE_GOLDEN")) {
    std::ofstream o(path);
    for (const auto& l : lines) o << l << "\n";
  }
  const std::vector<std::string> expected = Trimmed_Lines(path);
  ASSERT_FALSE(expected.empty()) << path;
  for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
    ASSERT_LT(i, lines.size()) << "missing line " << i + 1 << ": " << expected[i];
    ASSERT_LT(i, expected.size()) << "extra line " << i + 1 << ": " << lines[i];
    ASSERT_EQ(lines[i], expected[i]) << golden << " line " << i + 1;
  }
}

std::map<std::string, std::string> Cw_Files() {
  return {{"nacl_cw.dat", Xy_Data(10.0f, 0.05f, 2201, 100.0f)}};
}

TEST(Run_Conditions, ConstantWavelengthListingAndSummary) {
  const Setup_Files f = Run_Fixture("cw_single", Cw_Files());
  Expect_Golden(f.out, "cw_single.out");
  Expect_Golden(f.sum, "cw_single.sum");
}

std::map<std::string, std::string> Tof_Files() {
  std::string a = "profile A\n", b = "profile B\n";
  for (int i = 0; i < 4501; ++i) {
    a += "1.0\n";
    b += "2.0 ";
  }
  return {{"xray_p1.dat", Xy_Data(10.0f, 0.02f, 4501, 50.0f)},
          {"tof_p2.int", Xy_Data(1000.0f, 2.5f, 7601, 20.0f)},
          {"energy.p3.xy", Xy_Data(5.0f, 0.01f, 5501, 30.0f)},
          {"bkgA.bac", a},
          {"bkgB.bac", b}};
}

TEST(Run_Conditions, TimeOfFlightListingAndSummary) {
  const Setup_Files f = Run_Fixture("multi_tof_energy", Tof_Files());
  Expect_Golden(f.out, "multi_tof_energy.out");
  Expect_Golden(f.sum, "multi_tof_energy.sum");
}

TEST(Run_Conditions, IntegratedIntensityListingAndSummary) {
  const Setup_Files f = Run_Fixture("laue", {});
  Expect_Golden(f.out, "laue.out");
  Expect_Golden(f.sum, "laue.sum");
}

// The engine's phase steps without the reflections and the wavelength
// histogram: some of the fixtures below give species without scattering
// data.  The set-ups that read data and make reflections are the next test's.
Run_Setup::Phase_Steps Steps_Without_Reflections() {
  Run_Setup::Phase_Steps s = Run_Setup::Default_Phase_Steps();
  s.Reflections = nullptr;
  s.Wavelength_Histogram = nullptr;
  return s;
}

// A set-up on records of its own (read by the reader's form on given records)
// leaves the process's records as they were, while they hold another file,
// and gives that set the values and the listing the set-up on the process's
// records gives.  The patterns are calculated ones, as their observed data
// would be read into the process's records.
TEST(Run_Conditions, ASetUpOnOtherRecordsLeavesTheProcesssRecordsAlone) {
  // Each fixture with the job codes of its pattern (neutrons or X-rays) turned
  // into the calculated job of the same radiation.
  struct Case {
    const char* fixture;
    const char* job_line;
  };
  const Case cases[] = {
      {"cw_single", "   1   5   1   5   2   1   0   0   3   0   0   0   0   2   0   0   0   0   1"},
      {"auto_constraints",
       "   1   5   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1"},
      {"magnetic_magdom",
       "   1   5   2   0   0   0   0   3   0   0   0   0   0   0   0   0   0   1   1"},
      {"magnetic_layouts",
       "   1   5   4   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0"},
      {"modes_rigid",
       "   1   5   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0"},
      {"cw_options",
       "   0   7   2   0   0   0   2   0   0   0   0   0   0   0   0   0   0   0   0"},
      {"sa", "   0   5   1   0   0   0   0   0   0   0   0   0   0   3   3   0   0   0   0"},
      {"sx_calc", "   1   5   2   0   0   0   0   0   0   0   0   0   0   2   4   0   0   0   0"},
      {"file_hkl", "   0   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0"},
  };
  const Run_Setup::Phase_Steps steps = Steps_Without_Reflections();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::string calculated = c.job_line;
    calculated[3] = calculated[3] == '1' ? '3' : '2';
    const std::string text =
        Pcr_Fixtures::Variant(Pcr_Fixtures::Get(c.fixture), {{c.job_line, calculated}});
    const Setup_Files old_files = Run_Fixture(c.fixture, {}, steps, text);
    const auto old_path = std::make_unique<Engine_Records>(Records());

    Engine_Test::Scratch_Directory scratch;
    ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get("laue")), 0);
    const auto held = std::make_unique<Engine_Records>(Records());
    const auto other = std::make_unique<Engine_Records>();
    const Setup_Files other_files = Run_Fixture(c.fixture, {}, steps, text, {}, other.get());

    EXPECT_TRUE(Records() == *held);
    // The fields a reading keeps hold what each set of records held before.
    Engine_Test::Forget_Fields_A_Reading_Keeps(*other);
    Engine_Test::Forget_Fields_A_Reading_Keeps(*old_path);
    EXPECT_TRUE(*other == *old_path);
    EXPECT_EQ(other_files.out, old_files.out);
    EXPECT_EQ(other_files.sum, old_files.sum);
    EXPECT_FALSE(old_files.out.empty());
  }
}

// The same with the observed data read and the reflections made on records
// of their own: a powder pattern from its data file with generated
// reflections, one whose reflections come from a reflection file, the
// integrated intensities of a single-crystal file and the Laue frames with
// their wavelength histogram.  The set-up reads the files, makes the
// reflections and their scattering factors in that set, and leaves the
// process's records (another file) as they were.
TEST(Run_Conditions, ASetUpReadingDataOnOtherRecordsLeavesTheProcesssRecordsAlone) {
  struct Case {
    const char* fixture;
    std::map<std::string, std::string> files;
    std::vector<std::pair<std::string, std::string>> replacements;
    const char* read_line;  // a line of the listing that shows the reading
  };
  const Case cases[] = {
      {"cw_single", Cw_Files(), {}, " => Reading Intensity data  =>>"},
      {"file_hkl",
       {{"file_hkl_data.dat", Xy_Data(10.0f, 0.02f, 4501, 100.0f)},
        {"ref_phase1.hkl",
         "Reflections of the orthorhombic phase\n header\n   1   0   1   4   12.50\n"
         "   0   2   0   2    8.00\n   1   1   1   8   20.00\n   2   0   0   2    5.00\n"}},
       {{"   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
         "   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0"}},
       " => The Number of Reflections read for phase     1 and pattern#   1 is:"},
      {"mc",
       {{"mc_data.int",
         "Single crystal\n(3i4,2f13.4,i3)\n  1.5406  0  0  0.0  0.0  0  0  0\n"
         "   1   0   0     100.0000       5.0000  1\n   2   0   0      30.0000       2.0000  1\n"
         "   1   1   1      40.0000       3.0000  1\n"}},
       {},
       " -> Nobserv (I>n*sigma):"},
      {"laue",
       {{"laue_frame1.int",
         "frame 1\n  1  0  0  100.0  5.0  0  2.5  0  0  1.0  0  0  1\n"
         "  1  1  1   50.0  4.0  0  1.8  0  0  1.2  0  0  1\n"},
        {"laue_frame2.int", "frame 2\n  2  0  0   30.0  3.0  0  1.3  0  0  0.9  0  0  1\n"}},
       {},
       " => Reading Laue (or monochromatic) raw intensity data:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get(c.fixture);
    const std::string text =
        c.replacements.empty() ? Pcr_Fixtures::Text(f) : Pcr_Fixtures::Variant(f, c.replacements);
    const Run_Setup::Phase_Steps steps = Run_Setup::Default_Phase_Steps();
    Setup_Files old_files;
    const std::string fault =
        Engine_Test::Fault_Text([&] { old_files = Run_Fixture(c.fixture, c.files, steps, text); });
    ASSERT_EQ(fault, "no fault was raised");
    const auto old_path = std::make_unique<Engine_Records>(Records());

    Engine_Test::Scratch_Directory scratch;
    ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get("sxtal")), 0);
    const auto held = std::make_unique<Engine_Records>(Records());
    const auto other = std::make_unique<Engine_Records>();
    const Setup_Files other_files = Run_Fixture(c.fixture, c.files, steps, text, {}, other.get());

    EXPECT_TRUE(Records() == *held)
        << testing::PrintToString(Pcr_Fixtures::Differences(*held, Records()));
    // The fields a reading keeps hold what each set of records held before.
    Engine_Test::Forget_Fields_A_Reading_Keeps(*other);
    Engine_Test::Forget_Fields_A_Reading_Keeps(*old_path);
    EXPECT_TRUE(*other == *old_path)
        << testing::PrintToString(Pcr_Fixtures::Differences(*old_path, *other));
    EXPECT_EQ(other_files.out, old_files.out);
    EXPECT_EQ(other_files.sum, old_files.sum);
    EXPECT_THAT(old_files.out, testing::Contains(testing::StartsWith(c.read_line)));
  }
}

TEST(Run_Conditions, RefinedParametersHeaderAndSymmetryTitle) {
  const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get("cw_single");
  const std::string text = Pcr_Fixtures::Variant(
      f, {{"   2   0   0   0   1   0   0   0   0   1  10   0   0   0   0   0   0",
           "   2   0   0   0   1   0   0   0   0   1  10   1   1   0   0   0   0"}});
  Engine_Test::Scratch_Directory outer;
  const Setup_Files out = Run_Fixture("cw_single", Cw_Files(), {}, text);
  const std::string dat = "nacl_cw" + std::string(505, ' ');
  const std::vector<std::string> expected = {
      "TITL  NaCl, constant wavelength, single-pattern layout",
      "FILES => PCR-file : cw_single",
      "FILES => DAT-files: " + std::string(ORBX_Kit::Trim_Right(dat)),
      "DATE & TIME     Date: 19/12/2026  Time: 12:00:00.000",
      "REM   NPHASE    IDUM   IASG    NRELL   ICRYG",
      "GLB1     1       0       0       2       0",
      "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI",
      "GLB1     1       5       5       2       1       0",
      "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR",
      "GLB2     3       0       0       0       0       0",
      "REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF",
      "OUT1    2     0     0     0     1     0     4     0     0     1",
      "REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly",
      "OUT2   10     1     1     0     0     0     0",
      "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR",
      "OUT1    0     1     0     1     1     0",
      "REM    IOT   IPL   IPC  LST1  LST2  LST3",
      "OUT2    2     0     0     0     4     0",
      "REM  PL_PRF INSTR  JLKH JFOU  IANALY",
      "OUT3    1    10     0     0     0"};
  EXPECT_EQ(out.rpa, expected);
}

TEST(Run_Conditions, PhaseStepsRunInOrderAndStopWhereTheyShould) {
  std::vector<std::string> calls;
  Run_Setup::Phase_Steps steps;
  const auto note = [&calls](std::string s) { calls.push_back(std::move(s)); };
  steps.Heading = [=](Run_Setup::Phase_Steps::Records&, int k) {
    note("heading " + std::to_string(k));
  };
  steps.Symmetry_And_Counts = [=](Run_Setup::Phase_Steps::Records&, int k) {
    note("symmetry " + std::to_string(k));
  };
  steps.Atoms = [=](Run_Setup::Phase_Steps::Records&, int k) {
    note("atoms " + std::to_string(k));
  };
  steps.Cell_And_Profiles = [=](Run_Setup::Phase_Steps::Records&, int k, int p) {
    note("cell " + std::to_string(k) + " " + std::to_string(p));
  };
  steps.Vectors_And_Constraints = [=](Run_Setup::Phase_Steps::Records&, int k) {
    note("vectors " + std::to_string(k));
  };
  steps.Reflections = [=](Run_Setup::Phase_Steps::Records&, int k, int p) {
    note("reflections " + std::to_string(k) + " " + std::to_string(p));
  };
  steps.Wavelength_Histogram = [=](Run_Setup::Phase_Steps::Records&) { note("histogram"); };
  steps.Parameter_Limits = [=](Run_Setup::Phase_Steps::Records&) { note("limits"); };
  steps.Global_Optimisation_Settings = [=](Run_Setup::Phase_Steps::Records&) { note("search"); };
  steps.Parameter_Names = [=](Run_Setup::Phase_Steps::Records&) { note("names"); };
  steps.Final_Checks = [=](Run_Setup::Phase_Steps::Records&) { note("final"); };
  bool codes_ok = true;
  steps.Codes_Again = [&](Run_Setup::Phase_Steps::Records&) {
    note("codes");
    return codes_ok;
  };
  Run_Fixture("cw_single", Cw_Files(), steps);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"heading 1", "symmetry 1", "atoms 1", "cell 1 1", "vectors 1",
                                      "reflections 1 1", "codes", "limits", "names", "final"}));
  // Faults of the codewords end the set-up after their step.
  calls.clear();
  codes_ok = false;
  Run_Fixture("cw_single", Cw_Files(), steps);
  EXPECT_EQ(calls.back(), "codes");
  // A pattern calculation ends before the final checks.
  calls.clear();
  codes_ok = true;
  Run_Fixture("cw_single", {}, steps, {}, [] { Pattern(1).JOBTYP = 3; });
  EXPECT_EQ(calls.back(), "names");
  EXPECT_EQ(Pattern(1).NPTS, 2201);  // the grid 10..120 by 0.05
  // Uni 10 builds the incident spectrum.
  calls.clear();
  Run_Fixture("laue", {}, steps);
  EXPECT_EQ(calls, (std::vector<std::string>{"heading 1", "symmetry 1", "atoms 1", "cell 1 1",
                                             "vectors 1", "reflections 1 1", "histogram", "codes",
                                             "limits", "names", "final"}));
}

}  // namespace

namespace {

// The engine's own phase steps in a whole set-up: every block of the phase
// side is reached, in the order of the set-up, and the set-up ends with the
// calculation modes.
TEST(Run_Conditions, EnginePhaseStepsRunEveryBlockInOrder) {
  const Setup_Files f = Run_Fixture("cw_single", Cw_Files(), Run_Setup::Default_Phase_Steps());
  // One line of each block; the limits of the cell edge 5.5 .. 5.8 become
  // 1/5.8^2 .. 1/5.5^2 of the reciprocal metric.
  const char* blocks[] = {
      " => Phase  No. 1",
      "=>-------> Data for PHASE: 1",
      " => Symmetry information on space group: F m -3 m",
      " => Initial parameters ==>",
      " => The density (volumic mass) of the compound is:    2.164 g/cm3",
      " =>-------> PROFILE PARAMETERS FOR PATTERN:  1",
      " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1",
      " => Cell constraints according to Laue symmetry: m-3m",
      "Metric information:",
      " => The number of reflections generated is:           16",
      " => Scattering lengths:",
      " => The following parameter limits have been read:",
      "  -> Modified internal limit for cell parameter no.:    8 Limits:      0.02973     0.03306",
      "SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:",
      " => No optimization for routine tasks",
  };
  std::size_t at = 0;
  for (const char* b : blocks) {
    while (at < f.out.size() && f.out[at].find(b) == std::string::npos) ++at;
    ASSERT_LT(at, f.out.size()) << "missing or out of order: " << b;
  }
  // The 16 reflections at each of the two wavelengths.
  EXPECT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 32);
}

// Uni 10 data are read by the Laue reader: the fixture's reflection files
// hold a title and no reflection, which stops the run.
TEST(Run_Conditions, Uni10FilesWithoutReflectionsStopTheRun) {
  // The stopped run cannot remove its own scratch files: they go here.
  const Engine_Test::Scratch_Directory outer;
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                Run_Fixture("laue", {}, Run_Setup::Default_Phase_Steps(), {},
                            [] { Run_Services::Message_Sink::Set_Echo(true); });
              }),
              ::testing::ContainsRegex("Zero reflections!!"));
}

}  // namespace
