// The writer of the control file: every fixture of the reader read, written
// and read again gives the records of the first reading, and a second
// writing the bytes of the first; golden files of the layouts; the choice
// of the file written and its replacement; the lines it renders from values
// the reader keeps apart.
#include "engine/control_file/control_file_writer.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/control_file/control_file_writer_internal.h"
#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/message_sink.h"
#include "engine/setup_base/codewords.h"
#include "engine/tests/support/engine_test_support.h"
#include "text_math/file_units.h"
#include "text_math/read_back_guard.h"

namespace {

using namespace Data_Model;
namespace sink = Run_Services::Message_Sink;
using Pcr_Fixtures::Apply_Writing;
using Pcr_Fixtures::Differences;

class Writer_Test : public Pcr_Fixtures::Reading_Test {};

std::string File_Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the end of a run gives the writer: the chi-squared the file was read
// with, so that the head comment is written again.
void As_At_Run_End() { Global().Chi2_Final = Global().Previous_Chi2; }

// Every fixture of the reader, read, written and read again, gives the
// records of the first reading and the dynamic arrays the file fills; a
// second writing gives the bytes of the first.  A SAME command ties its
// pair anew at every reading: the pair's B codes and the highest number
// handed out differ, and so do the lines of those codes.
TEST_F(Writer_Test, EveryFixtureReadsBackAsItWasRead) {
  const std::vector<std::string> tied_anew = {"Global Maximum_Lcode (30/40)", "Atom 4 Fe1 slot 4",
                                              "Atom 5 Fe2 slot 4"};
  for (const Pcr_Fixtures::Fixture& f : Pcr_Fixtures::All()) {
    SCOPED_TRACE(f.name);
    ASSERT_EQ(Pcr_Fixtures::Read(f), 0) << Pcr_Fixtures::Error_Lines().front();
    As_At_Run_End();
    const auto first = std::make_unique<Engine_Records>(Records());
    const std::vector<WGHT_Record> weights(Arrays().WGHT.All().begin(), Arrays().WGHT.All().end());
    const std::string text = Control_File::Render_Pcr_File();
    EXPECT_TRUE(*first == Records()) << "the writing changed the records";

    const int code = Pcr_Fixtures::Read(f, text);
    ASSERT_EQ(code, 0) << Pcr_Fixtures::Error_Lines().front() << "\n" << text;
    As_At_Run_End();
    const std::string second_text = Control_File::Render_Pcr_File();
    const auto second = std::make_unique<Engine_Records>(Records());
    Apply_Writing(*first, *second);
    const std::vector<std::string> differences = Differences(*first, *second);
    const bool same_command = f.name == std::string("auto_constraints");
    EXPECT_EQ(differences, same_command ? tied_anew : std::vector<std::string>{}) << text;
    EXPECT_EQ(weights,
              std::vector<WGHT_Record>(Arrays().WGHT.All().begin(), Arrays().WGHT.All().end()));
    if (!same_command) EXPECT_EQ(second_text, text);
  }
}

// A size model beyond the classes' numbers reads six values, as every
// model from 15 on but the quadratic form does: the file written gives
// them back, and reads again to the same records.
TEST_F(Writer_Test, ASizeModelBeyondTheClassesReadsBackWithItsValues) {
  const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get("cw_single");
  for (const char* model : {"   25", "  -30", "   31"}) {
    SCOPED_TRACE(model);
    const std::string text = Pcr_Fixtures::Variant(
        f, {{"0.000000   0.000000    0\n", std::string("0.000000   0.000000") + model + "\n"},
            {"     0.00     0.00     0.00     0.00     0.00     0.00\n! Limits",
             "     0.00     0.00     0.00     0.00     0.00     0.00\n"
             "   0.110000   0.120000   0.130000   0.140000   0.150000   0.160000\n"
             "       0.00       0.00       0.00       0.00       0.00       0.00\n! Limits"}});
    ASSERT_EQ(Pcr_Fixtures::Read(f, text), 0) << Pcr_Fixtures::Error_Lines().front();
    EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Values[56], 0.16f);
    As_At_Run_End();
    const auto first = std::make_unique<Engine_Records>(Records());
    const std::string written = Control_File::Render_Pcr_File();
    ASSERT_EQ(Pcr_Fixtures::Read(f, written), 0) << Pcr_Fixtures::Error_Lines().front() << written;
    As_At_Run_End();
    const auto second = std::make_unique<Engine_Records>(Records());
    Apply_Writing(*first, *second);
    EXPECT_EQ(Differences(*first, *second), std::vector<std::string>{}) << written;
  }
}

// A moment restraint's identifier is written as read, in its two
// characters: a one-character one is followed by a blank.
TEST_F(Writer_Test, AShortMomentIdentifierIsWrittenAsRead) {
  const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get("magnetic_magdom");
  ASSERT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"Mn    4.6000", "M     4.6000"}})), 0)
      << Pcr_Fixtures::Error_Lines().front();
  As_At_Run_End();
  const std::string text = Control_File::Render_Pcr_File();
  EXPECT_NE(text.find("\nMn   4.500 0.10000\nM    4.600 0.20000\n"), std::string::npos) << text;
}

// A SAME pair whose type shares a mixed site with another type ties that
// atom's B too.  The file written after a reading, read again, ties the
// pair anew: it takes the number after the highest the file holds.
TEST_F(Writer_Test, ASamePairOnAMixedSiteTiesItsNeighbourAtEveryReading) {
  const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get("auto_constraints");
  std::string text = Pcr_Fixtures::Variant(f, {{"Fe2    FE ", "Co2    CO "}});
  const float tied[] = {81.0f, 311.0f, 321.0f};
  for (int reading = 1; reading <= 3; ++reading) {
    SCOPED_TRACE(reading);
    ASSERT_EQ(Pcr_Fixtures::Read(f, text), 0) << Pcr_Fixtures::Error_Lines().front();
    EXPECT_EQ(Atom(5).Typ, "CO");
    EXPECT_FLOAT_EQ(Atom(4).Atom_Codes[4], tied[reading - 1]);
    EXPECT_FLOAT_EQ(Atom(5).Atom_Codes[4], tied[reading - 1]);
    As_At_Run_End();
    text = Control_File::Render_Pcr_File();
  }
}

// The text against tests/data/writer/<name>; with PCR_WRITER_GOLDEN set
// in the environment the file is written instead (to make it anew after a
// deliberate change of a layout, then read over before committing).
void Expect_Golden(const std::string& name, const std::string& text) {
  const std::filesystem::path path = Pcr_Fixtures::Data_Dir().parent_path() / "writer" / name;
  if (std::getenv("PCR_WRITER_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(text, File_Text(path)) << name;
}

// The files of a single-pattern and of a multi-pattern run, byte for byte.
TEST_F(Writer_Test, GoldenFilesOfBothLayouts) {
  for (const char* name : {"cw_single", "multi_tof_energy", "magnetic_magdom"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get(name)), 0);
    As_At_Run_End();
    Expect_Golden(std::string(name) + ".pcr", Control_File::Render_Pcr_File());
  }
}

// The writer on records of their own (the editor's document) gives the
// bytes that it gives of the same file in the process's records, golden
// files included, while the process's records hold another file; neither
// set of records changes, and the file written is read back into the
// writer's own records.
TEST_F(Writer_Test, WritingFromOtherRecordsGivesTheSameBytes) {
  struct Case {
    const char* name;
    const char* held;  // the file the process's records hold meanwhile
    bool golden;
  };
  const Case cases[] = {
      {"cw_single", "multi_tof_energy", true}, {"multi_tof_energy", "cw_single", true},
      {"magnetic_magdom", "sxtal", true},      {"modes_rigid", "cw_single", false},
      {"auto_constraints", "laue", false},     {"phase_kinds", "magnetic_layouts", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get(c.name);
    ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
    As_At_Run_End();
    const std::string text = Control_File::Render_Pcr_File();
    const Run_Services::Front_End_State front_end = Run_Services::Front_End();

    ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get(c.held)), 0);
    const auto held = std::make_unique<Engine_Records>(Records());
    // The front end's state (the data-file names the head comment gives)
    // is the process's: the front end sets it for the file it reads.
    Run_Services::Front_End() = front_end;
    const auto other = std::make_unique<Engine_Records>();
    ASSERT_EQ(Pcr_Fixtures::Read(*other, f), 0);
    other->Global.Chi2_Final = other->Global.Previous_Chi2;
    const auto read = std::make_unique<Engine_Records>(*other);

    EXPECT_EQ(Control_File::Render_Pcr_File(*other), text);
    if (c.golden)
      Expect_Golden(std::string(c.name) + ".pcr", Control_File::Render_Pcr_File(*other));
    std::filesystem::remove(f.name + ".pcr");
    EXPECT_TRUE(Control_File::Write_Pcr_File_As(*other, ".pcr"));
    EXPECT_EQ(File_Text(f.name + ".pcr"), text);
    EXPECT_TRUE(*other == *read) << ::testing::PrintToString(Differences(*read, *other));
    EXPECT_TRUE(Records() == *held) << ::testing::PrintToString(Differences(*held, Records()));
  }
}

// The label lines and layouts of the tables of models: shift terms by Laue
// class, strain terms with and without harmonics, size harmonics, domain
// groups and amplitude selections, with each slot holding its own number
// (value k/100, code 10 k + 1).
TEST_F(Writer_Test, GoldenTablesOfModels) {
  Engine_Test::Fresh_Run(Dynamic_Limits{});
  Global().NPATT = 1;
  Phase_Record& ph = Phase(1);
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  for (int k = 1; k <= 120; ++k) {
    pp.Phase_Values[k] = static_cast<float>(k) / 100.0f;
    pp.Phase_Codes[k] = static_cast<float>(10 * k + 1);
  }
  pp.Npr = 7;
  pp.Phase_Contributes = 1;
  Control_File::Writer::Context c(Records(), Arrays());
  c.npatt = 1;
  c.irf[1][1] = 4;
  ph.Sol = 1;
  for (int mods :
       {101, 102, -102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, -1}) {
    ph.ModS = mods;
    c.Line("# ModS " + std::to_string(mods));
    Control_File::Writer::Write_Shift_Lines(c, 1, 1);
  }
  ph.Sol = 0;
  for (int str : {1, 4})
    for (int model : {1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
      ph.Str = str;
      ph.Strain_Model = model;
      c.Line("# Str " + std::to_string(str) + " Strain-Model " + std::to_string(model));
      Control_File::Writer::Write_Size_Strain(c, 1, 1);
    }
  ph.Strain_Model = 0;
  for (int model : {15, 16, 17, 18, 19, 20, 21, 22, -3, 1, 30}) {
    ph.Str = 0;
    ph.Size_Model = model;
    c.Line("# Size-Model " + std::to_string(model));
    Control_File::Writer::Write_Size_Strain(c, 1, 1);
  }
  ph.Size_Model = 0;
  pp.Irf = 4;
  for (int domains : {1, 3, 6, 7, 9, 13, 19, 24}) {
    ph.N_Domains = domains;
    c.Line("# N_Domains " + std::to_string(domains));
    Control_File::Writer::Write_Pattern_Block(c, 1, 1);
  }
  Expect_Golden("model_tables.txt", c.out);
}

// A least-squares run keeps the control file when its chi-squared grew to
// 1.2 times the one it was read with: the file written is "<code>.new".
TEST_F(Writer_Test, TheChiSquaredRuleForTheNewFile) {
  struct Case {
    const char* what;
    float previous, initial, final_chi2;
    int cry, job, nxt, sequential;
    bool keep;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"grew by 1.2", 10.0f, 0.0f, 12.0f, 0, 0, 1, 0, true},
      {"grew less", 10.0f, 0.0f, 11.9f, 0, 0, 1, 0, false},
      {"not a number", 10.0f, 0.0f, nan, 0, 1, 1, 0, true},
      {"no chi2 line: the first cycle's", 1.0e8f, 45.0f, 50.0f, 0, 4, 1, 0, false},
      {"no chi2 line, grew from the first cycle's", 1.0e8f, 34.0f, 51.3f, 0, 0, 1, 0, true},
      {"first cycle's when the file's is tiny", 1e-5f, 2.0f, 3.0f, 0, -1, 1, 0, true},
      {"Monte Carlo", 10.0f, 0.0f, 20.0f, 2, 0, 1, 0, false},
      {"Cry -1 is least squares", 10.0f, 0.0f, 20.0f, -1, 0, 1, 0, true},
      {"job 2", 10.0f, 0.0f, 20.0f, 0, 2, 1, 0, false},
      {"already a new file", 10.0f, 0.0f, 20.0f, 0, 0, 2, 0, false},
      {"sequential series", 10.0f, 0.0f, 20.0f, 0, 0, 1, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Engine_Test::Fresh_Run(Dynamic_Limits{});
    Global().NPATT = 1;
    Pattern(1).Pattern_Used = 1;
    Pattern(1).JOBTYP = k.job;
    Global().ICRYG = k.cry;
    Global().NXT = k.nxt;
    Global().Previous_Chi2 = k.previous;
    Global().Chi2_Initial = k.initial;
    Run_Services::Front_End().sequential_mode = k.sequential;
    EXPECT_EQ(Control_File::Keep_Control_File(k.final_chi2), k.keep);
  }
}

// NXT 1 replaces the control file whole, also by a shorter one; NXT 2
// writes "<code>.new" beside it (replacing an older one) and keeps it; the
// Pcr field of a new file written under the rule carries 2.
TEST_F(Writer_Test, TheFileReplacedAndTheNewFile) {
  const auto& f = Pcr_Fixtures::Get("cw_single");
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
  const std::string old_text = File_Text("cw_single.pcr") + std::string(5000, '!') + "\n";
  Engine_Test::Write_Text_File("cw_single.pcr", old_text);
  ASSERT_TRUE(Control_File::Write_Pcr_File());
  EXPECT_EQ(File_Text("cw_single.pcr"), Control_File::Render_Pcr_File());

  Engine_Test::Write_Text_File("cw_single.new", "an older new file\n");
  Global().NXT = 2;
  const std::string kept = File_Text("cw_single.pcr");
  ASSERT_TRUE(Control_File::Write_Pcr_File());
  EXPECT_EQ(File_Text("cw_single.new"), Control_File::Render_Pcr_File());
  EXPECT_EQ(File_Text("cw_single.pcr"), kept);

  Global().NXT = 1;
  Global().Previous_Chi2 = 1.0f;
  Global().Chi2_Final = 5.0f;
  sink::Clear();
  ASSERT_TRUE(Control_File::Write_Pcr_File_At_Run_End());
  EXPECT_EQ(File_Text("cw_single.pcr"), kept);
  const std::vector<std::string> lines = Engine_Test::Read_Lines("cw_single.new");
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[8], "   2   0   0   0   2   0   4   0   0   1  10   0   0   0   0   0   0");
  EXPECT_EQ(sink::Records().back().text,
            " Current parameters are saved in a file of extension NEW ");
  // Nothing but the two files is left in the directory.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator("."))
    files += e.path().extension() == ".new" || e.path().string().find(".tmp") != std::string::npos;
  EXPECT_EQ(files, 1);
}

// A file that cannot be written leaves the old one as it was, no file under
// a temporary name, and the fault in the reading error state.
TEST_F(Writer_Test, AFailedWritingKeepsTheOldFile) {
  const auto& f = Pcr_Fixtures::Get("cw_single");
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
  std::filesystem::create_directory("cw_single.new");
  Global().NXT = 2;
  EXPECT_FALSE(Control_File::Write_Pcr_File());
  EXPECT_EQ(Run_Services::Error_Code(), 100);
  // The file made could not take the place of the directory: the reason
  // names both.
  const std::vector<std::string> rename = Pcr_Fixtures::Error_Lines();
  ASSERT_EQ(rename.size(), 1u);
  EXPECT_EQ(rename[0].rfind("Cannot rename 'cw_single.new.tmp", 0), 0u) << rename[0];
  EXPECT_TRUE(rename[0].ends_with("' to 'cw_single.new': Is a directory")) << rename[0];
  EXPECT_TRUE(std::filesystem::is_directory("cw_single.new"));
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();

  Run_Services::Front_End().pcr_code = "no_such_directory/cw_single";
  Global().NXT = 1;
  EXPECT_FALSE(Control_File::Write_Pcr_File());
  EXPECT_EQ(Pcr_Fixtures::Error_Lines(),
            (std::vector<std::string>{"Error opening file: no_such_directory/cw_single.pcr",
                                      "Cannot write file 'no_such_directory/cw_single.pcr': No "
                                      "such file or directory"}));
}

// The magnetic-domain commands get the current populations after their
// colon, two with their codes from the first operator with a chirality
// phase on, "TWIN" at the end of a twinned set, and the last population's
// code 0.
TEST_F(Writer_Test, MagneticDomainCommandsAreRewritten) {
  ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get("magnetic_magdom")), 0);
  MagDom_Record& m = Records().MagDom[Phase(2).MagDom_Index];
  ASSERT_EQ(m.Domain_Count, 3);
  m.Population(1, 1) = 0.55f;
  m.Population(3, 2) = 0.125f;
  m.Population_Code(3, 2) = 51.0f;
  const std::string text = Control_File::Render_Pcr_File();
  EXPECT_NE(text.find("COMMANDS\n"
                      "MAGDOM  u,v,w :   0.55000   31.00    TWIN\n"
                      "MAGDOM  -u,-v,-w,1.0 :   0.40000   0.50000   41.00    0.00    TWIN\n"
                      "MAGDOMT -x,y+1/2,-z :   0.00000   0.12500    0.00    0.00    TWIN\n"
                      "MAG_MERGE\n"
                      "END COMMANDS\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(m.Population_Code(3, 2), 51.0f);
}

// The data file of the next run of a sequential series: the number after
// the last "_" raised by one in the width it had.
TEST(Next_Data_Code, KeepsTheWidthOfTheNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"run_009", "run_010"}, {"scan_99", "scan_100"},      {"a_b_7", "a_b_8"},
      {"0099", "0100"},       {"no_number", "no_number"},   {"run_", "run_"},
      {"run_9x", "run_9x"},   {"d/x_2/y_41", "d/x_2/y_42"},
  };
  for (const auto& [code, next] : cases)
    EXPECT_EQ(Control_File::Writer::Next_Data_Code(code), next) << code;
}

TEST_F(Writer_Test, ASequentialSeriesNamesTheNextDataFiles) {
  ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get("multi_tof_energy")), 0);
  Run_Services::Front_End().data_name[1] = "xray_009";
  Run_Services::Front_End().sequential_mode = 1;
  Run_Services::Front_End().multi_pattern = true;
  const std::string text = Control_File::Render_Pcr_File();
  EXPECT_NE(text.find("!File names of data(patterns) files\nxray_010.dat\n"), std::string::npos);
  EXPECT_EQ(Run_Services::Front_End().data_name[1], "xray_009");
}

// Decoded code tables are written as codewords and kept decoded.
TEST_F(Writer_Test, DecodedCodesAreWrittenAsCodewords) {
  ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get("cw_single")), 0);
  As_At_Run_End();
  const std::string encoded = Control_File::Render_Pcr_File();
  Run_Setup::Decode_Codewords();
  ASSERT_TRUE(Global().Codes_Decoded);
  const auto decoded = std::make_unique<Engine_Records>(Records());
  const std::vector<float> low(Arrays().VLIM1.All().begin(), Arrays().VLIM1.All().end());
  const std::string text = Control_File::Render_Pcr_File();
  EXPECT_TRUE(*decoded == Records());
  EXPECT_EQ(low, std::vector<float>(Arrays().VLIM1.All().begin(), Arrays().VLIM1.All().end()));
  // The numbers are made gap-free by the decoding: the Biso of Na keeps 4.
  EXPECT_NE(text.find("                  0.00     0.00     0.00    41.00      0.00\n"),
            std::string::npos)
      << text;
}

// A rigid-group head whose internal coordinates are of a kind outside 0-3
// is written (in the layout of all decimals), so that the file keeps every
// atom of the phase.
TEST_F(Writer_Test, ARigidGroupOfAnotherKindIsWritten) {
  const auto& f = Pcr_Fixtures::Get("modes_rigid");
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
  int head = 0, rigid = 1;
  while (rigid < NPHT && std::abs(Phase(rigid).JBT) != 4) ++rigid;
  for (int n = Phase_Atom_Offset(rigid) + 1; n <= NATS && head == 0; ++n)
    if (Atom(n).Atom_Label == "N1") head = n;
  ASSERT_NE(head, 0);
  Atom(head).Mag = 7;
  const std::string text = Control_File::Render_Pcr_File();
  const std::size_t at = text.find("\nN1 ");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(Pcr_Fixtures::Read(f, text), 0)
      << ::testing::PrintToString(Pcr_Fixtures::Error_Lines()) << text.substr(at, 400);
  EXPECT_EQ(Atom(head).Mag, 7);
  EXPECT_EQ(Atom(head + 1).Atom_Label, "H1A");
}

// Records the reader fills and the Parts' layouts would not give back: each
// set on a fixture's records, written, and read back as set.
TEST_F(Writer_Test, FormsThatReadBack) {
  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<bool()> read_back;
    const char* fixture = "multi_tof_energy";
  };
  const Case cases[] = {
      {"MORE of a time-of-flight pattern with its microabsorption",
       [] {
         Pattern(2).MORE = 1;
         Pattern(2).GLB_Value[11] = 0.25f;
       },
       [] { return Pattern(2).MORE == 1 && Pattern(2).GLB_Value[11] == 0.25f; }},
      {"an angle restraint's sigma below the hundredths",
       [] { Phase(1).Angle_Restraint[1].Sigma = 0.004f; },
       [] { return Phase(1).Angle_Restraint[1].Sigma == 0.004f; }},
      {"an angle restraint's sigma of ten degrees",
       [] { Phase(1).Angle_Restraint[1].Sigma = 12.5f; },
       [] { return Phase(1).Angle_Restraint[1].Sigma == 12.5f; }},
      {"a linear restraint without terms before another",
       [] { Global().Linear_Restraints[1].N_Terms = 0; },
       [] {
         return Global().NLIN == 2 && Global().Linear_Restraints[1].N_Terms == 0 &&
                Global().Linear_Restraints[2].Identifier == "Rest2";
       }},
      {"preferred orientation of model 4 with an axis",
       [] {
         Pattern(1).NORI = 4;
         Phase_Pattern(1, 1).naxes = 1;
       },
       [] { return Pattern(1).NORI == 4 && Phase(1).Dis == 1; }},
      {"shift lines of Sol 2", [] { Phase(1).Sol = 2; },
       [] { return Phase(1).Sol == 2 && Phase(1).Dis == 1; }},
      {"bond-valence lines of a phase with Jdi 3 and Jvi 0",
       [] {
         Phase(1).Jvi = 0;
         Phase(1).Jdi = 3;
       },
       [] {
         return Phase(1).Jdi == 3 && Phase(1).BVS_Flag == "BVS" && Phase(1).Max_dst == 3.0f &&
                Phase(1).Anion_Names[1] == "O-2";
       }},
      {"bond-valence lines without cations, then without ions at all",
       [] {
         Phase(1).Jvi = 0;
         Phase(1).Jdi = 3;
         Phase(1).N_cations = 0;
       },
       [] {
         return Phase(1).BVS_Flag == "BVS" && Phase(1).N_cations == 0 && Phase(1).N_anions == 1 &&
                Phase(1).Anion_Names[1] == "O-2" && Phase(1).Phase_SpaceGroup.Group_Number == 14;
       }},
      {"bond-valence lines without any ion",
       [] {
         Phase(1).Jvi = 0;
         Phase(1).Jdi = 3;
         Phase(1).N_cations = 0;
         Phase(1).N_anions = 0;
       },
       [] {
         return Phase(1).BVS_Flag == "BVS" && Phase(1).N_anions == 0 &&
                Phase(1).Phase_SpaceGroup.Group_Number == 14;
       }},
      {"a phase with Jdi 1 keeps its More line",
       [] { Phase(1).Jvi = 0; Phase(1).Jdi = 1; },
       [] { return Phase(1).More == 1 && Phase(1).Jdi == 1 && Phase(1).Max_dst == 2.5f; }},
      // Atom 5, O, is a free atom of the rigid-group phase.
      {"a free atom of a rigid-group phase keeps its listing P6 and its Uij mark P15",
       [] {
         auto& v = Atom(5).Atom_Values;
         v[6] = -1.0f, v[7] = 0.25f, v[8] = 0.5f, v[9] = 0.01f, v[15] = 1.0f, v[16] = 2.0f;
       },
       [] {
         const auto& v = Atom(5).Atom_Values;
         return Atom(5).Atom_Label == "O" && v[6] == -1.0f && v[7] == 0.25f && v[8] == 0.5f &&
                v[9] == 0.01f && v[12] == 0.4f && v[15] == 1.0f && v[16] == 2.0f &&
                Atom(6).Atom_Label == "N2";
       },
       "modes_rigid"},
      {"a SASH atom of the klj kind with all twelve terms",
       [] {
         SASH_Record& r = Records().Atom_Blocks.SASH[1];
         r.N = 12;
         for (int t = 1; t <= 12; ++t) r.Index(1, t) = t, r.Index(2, t) = t % 3 + 1;
       },
       [] {
         const SASH_Record& r = Records().Atom_Blocks.SASH[1];
         return r.Kind == "klj" && r.N == 12 && r.Index(1, 11) == 11 && r.Index(1, 12) == 12 &&
                r.Index(2, 12) == 1;
       },
       "atoms_nuclear"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto& f = Pcr_Fixtures::Get(k.fixture);
    ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
    k.set();
    const std::string text = Control_File::Render_Pcr_File();
    ASSERT_EQ(Pcr_Fixtures::Read(f, text), 0)
        << ::testing::PrintToString(Pcr_Fixtures::Error_Lines());
    EXPECT_TRUE(k.read_back()) << text;
  }
}

// Lines whose columns the reader does not check (it reads them as lists of
// values, or skips them as comments) and that the layouts still fix: each
// fixture read, its records set, and the block of lines looked for whole
// in the text written.
TEST_F(Writer_Test, LinesInTheColumnsOfTheirLayouts) {
  struct Case {
    const char* what;
    const char* fixture;
    std::function<void()> set;
    std::string lines;
  };
  const Case cases[] = {
      {"a SASH kind of three letters in four columns", "atoms_nuclear", [] {},
       "klj   3  1.0000  0.0000  0.0000  0.0000  1.0000  0.0000  0.0000  0.0000  1.0000"},
      {"moments of the nuclear and magnetic layout two columns in", "magnetic_layouts", [] {},
       "     0.00000   0.00000   4.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
       "        0.00      0.00     21.00      0.00      0.00      0.00      0.00\n"
       "     0.01000   0.01000   0.01000   0.00000   0.00000   0.00000 <-Betas"},
      {"the coefficients of a linear restraint a blank apart", "multi_tof_energy", [] {},
       "  1.0000  3   1.0000  4"},
      {"time-of-flight instrument values of resolution kind 5 with their shifts",
       "multi_tof_energy",
       [] {
         Pattern_Record& p = Pattern(2);
         p.IRESO = 5;
         p.Resolution.Zero_i = 2.5f, p.Resolution.Dtt1_i = 10.0f, p.Resolution.Dtt2_i = 0.5f;
         p.Resolution.TwoThetaBank = 145.0f;
       },
       "!      -2.50000    6010.00000      -1.00000     145.00000"},
      {"time-of-flight instrument values of kind 6, thermal branch too", "multi_tof_energy",
       [] {
         Pattern_Record& p = Pattern(2);
         p.IRESO = 6;
         p.Resolution.Zero_i = 2.5f, p.Resolution.Dtt1_i = 10.0f,
         p.Resolution.TwoThetaBank = 145.0f;
         p.Resolution.Zerot_i = 1.0f, p.Resolution.Dtt1t_i = 10.0f, p.Resolution.Dtt2t_i = 0.2f;
         p.Resolution.xcross_i = 0.25f, p.Resolution.wcross_i = 0.05f;
       },
       "!      -2.50000    6010.00000     145.00000\n"
       "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 2\n"
       "    -5.000   51.00  6000.000   21.00    -1.500    0.00   145.000    0.00   0\n"
       "! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF\n"
       "!       1.10000    6110.00000      -1.00000       0.75000       0.15000"},
      {"energy-dispersive instrument values with their shifts", "multi_tof_energy",
       [] {
         Pattern_Record& p = Pattern(3);
         p.IRESO = 1;
         p.Resolution.Zero_i = 0.02f, p.Resolution.TwoThetaBank = 35.0f;
       },
       "!       0.03000      20.61553       0.00000      35.00000"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get(k.fixture)), 0)
        << Pcr_Fixtures::Error_Lines().front();
    k.set();
    const std::string text = Control_File::Render_Pcr_File();
    EXPECT_NE(text.find("\n" + k.lines + "\n"), std::string::npos) << text;
  }
}

// In the single-pattern layout the count of special reflections stands on
// the More line alone: a phase given special reflections without that line
// (as an editor may give them) is written with it, and its reflection
// reads back as a reflection, not as the next block of the file.
TEST_F(Writer_Test, SpecialReflectionsOfASinglePatternPhaseWithoutItsMoreLineReadBack) {
  const auto& f = Pcr_Fixtures::Get("cw_single");
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
  ASSERT_EQ(Phase(1).More, 0);
  Phase_Pattern(1, 1).Nsp_Ref = 1;
  Phase_Pattern(1, 1).Special_Reflections.assign(1, {.h = 1, .k = 1, .l = 1, .nvk = 0});
  const std::string text = Control_File::Render_Pcr_File();
  ASSERT_EQ(Pcr_Fixtures::Read(f, text), 0)
      << ::testing::PrintToString(Pcr_Fixtures::Error_Lines()) << "\n" << text;
  EXPECT_EQ(Phase(1).More, 1);
  ASSERT_EQ(Phase_Pattern(1, 1).Nsp_Ref, 1) << text;
  ASSERT_FALSE(Phase_Pattern(1, 1).Special_Reflections.empty());
  EXPECT_EQ(Phase_Pattern(1, 1).Special_Reflections[0],
            (Special_Reflection_Record{.h = 1, .k = 1, .l = 1, .nvk = 0}));
  EXPECT_EQ(Control_File::Render_Pcr_File(), text);
}

}  // namespace

// A value too wide for its field is written as asterisks (or, filling its
// field whole, runs into the one before it), and the reader refuses the
// line: the writer reads its text back before it replaces the control file,
// keeps the old one, writes the text to "<code>.new" and names the field.
TEST_F(Writer_Test, AValueThatDoesNotFitKeepsTheControlFile) {
  struct Case {
    const char* field;
    std::function<void()> set;
  };
  const Case cases[] = {
      {"NCY", [] { Global().NCY = 1000; }},
      {"Biso", [] { Atom(1).Atom_Values[4] = 1234.56f; }},
      {"Eps", [] { Global().Eps = 999.0f; }},
      {"R_at", [] { Global().R_at = 123.0f; }},
      {"Bkpos", [] { Pattern(1).Bkpos = 1234567.0f; }},
      {"Wdt", [] { Pattern(1).Wdt = 99999.0f; }},
      {"PSD", [] { Pattern(1).PSD = 12345.0f; }},
      {"Sent0", [] { Pattern(1).Sent0 = 12345.0f; }},
      {"ATZ", [] { Phase(1).ATZ = 1.2e10f; }},
  };
  const auto& f = Pcr_Fixtures::Get("cw_single");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
    std::filesystem::remove("cw_single.new");
    const std::string old_text = File_Text("cw_single.pcr");
    k.set();
    const auto before = std::make_unique<Engine_Records>(Records());
    const std::string text = Control_File::Render_Pcr_File();
    sink::Clear();
    EXPECT_FALSE(Control_File::Write_Pcr_File());
    EXPECT_EQ(File_Text("cw_single.pcr"), old_text);
    EXPECT_EQ(File_Text("cw_single.new"), text);
    EXPECT_EQ(Run_Services::Error_Code(), 0);
    // The reading back left the run's records as they were.
    EXPECT_TRUE(*before == Records());
    bool named = false;
    for (const auto& m : sink::Records())
      named = named || m.text.find(std::string(" => The value of ") + k.field +
                                   " does not fit its field") != std::string::npos;
    EXPECT_TRUE(named) << ::testing::PrintToString(sink::Records().size()) << "\n" << text;
    for (const auto& e : std::filesystem::directory_iterator("."))
      EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// A line the reader refuses without asterisks on it names a field only
// when it holds numbers run together under their heading; an operator line
// under the counts that head the symmetry lines names none (the reader's
// message quotes the line).
TEST(Writer_Field_Name, OnlyNumbersRunTogetherNameTheirHeadingsField) {
  struct Case {
    std::vector<std::string> lines;
    std::string field;
  };
  const Case cases[] = {
      {{"!NCY  Eps  R_at", " 30999.00  1.00"}, "Eps"},
      {{"!Nsym Cen Laue MagMat", "   4   1   2   1", "!", "SYMM x+1/2,y+1/2,z"}, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines.back());
    const int line = static_cast<int>(k.lines.size());
    EXPECT_EQ(Control_File::Writer::Field_Name(k.lines, {line, 0, 0}), k.field);
  }
}

// A value that fits leaves no ".new" file beside the control file it
// replaces, and the dynamic arrays keep what the run had put in them.
TEST_F(Writer_Test, TheReadingBackKeepsTheRunsArrays) {
  ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get("cw_single")), 0);
  ASSERT_TRUE(Arrays().Y.Allocated());
  Arrays().Y(1, 1) = 123.5f;
  const long long memory = Arrays().Array_Memory_Counter;
  const int npat = Limits().NPAT;
  ASSERT_TRUE(Control_File::Write_Pcr_File());
  EXPECT_FALSE(std::filesystem::exists("cw_single.new"));
  EXPECT_EQ(Arrays().Y(1, 1), 123.5f);
  EXPECT_EQ(Arrays().Array_Memory_Counter, memory);
  EXPECT_EQ(Limits().NPAT, npat);
}

// The reading back of the text reads beside the run's arrays, which stay
// held and count against the allocation limit: room for the few arrays
// the reader fills is enough (a second set of the run's arrays is never
// asked for, though it would fit beside them without the limit), and with
// no room at all the reading's first array is refused, as the run's own
// allocation is, the run's arrays as they were.
TEST_F(Writer_Test, TheReadingBackNeedsRoomOnlyForTheArraysTheReaderFills) {
  struct Limit_Scope {
    explicit Limit_Scope(long long bytes) { Set_Allocation_Limit(bytes); }
    ~Limit_Scope() { Set_Allocation_Limit(std::nullopt); }
  };
  struct Case {
    long long room;
    const char* fault;  // the fault's box, or nullptr
  };
  const Case cases[] = {{64 << 10, nullptr}, {0, " Error allocating NAMPAR"}};
  for (const char* name : {"cw_single", "multi_tof_energy"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ", room " + std::to_string(c.room));
      ASSERT_EQ(Pcr_Fixtures::Read(Pcr_Fixtures::Get(name)), 0);
      const std::string text = Control_File::Render_Pcr_File();
      const long long held = Arrays().Array_Bytes_Held;
      ASSERT_GT(Arrays_Bytes(Limits()), double{64 << 10});  // a second set would not fit
      Arrays().DERSTO(1, 1) = 7.5f;
      const std::vector<WGHT_Record> weights(Arrays().WGHT.All().begin(),
                                             Arrays().WGHT.All().end());
      std::optional<Run_Services::Run_Fault> fault;
      std::optional<Read_Back_Guard::Refusal> refusal;
      {
        const Limit_Scope limit(held + c.room);
        try {
          refusal = Control_File::Read_Back_Pcr_Text(text);
        } catch (const Run_Services::Run_Fault& f) {
          fault = f;
        }
      }
      EXPECT_FALSE(refusal) << refusal->message;
      EXPECT_EQ(fault.has_value(), c.fault != nullptr);
      if (fault && c.fault) EXPECT_EQ(fault->Box_Text, c.fault);
      EXPECT_EQ(Arrays().Array_Bytes_Held, held);
      EXPECT_EQ(Arrays().DERSTO(1, 1), 7.5f);
      EXPECT_EQ(std::vector<WGHT_Record>(Arrays().WGHT.All().begin(), Arrays().WGHT.All().end()),
                weights);
    }
  }
}

// The reading back shows nothing: the warnings of the dimension file and
// of the control file were shown once, by the run's own reading.
TEST_F(Writer_Test, TheReadingBackShowsNothing) {
  Engine_Test::Write_Text_File("kestrano.dim",
                               "MaxPOINT  =  2000 !\nMaxREFLX  =  1000 !\nMaxPARAM  =    60 !\n"
                               "MaxOVERL  =  lots !\n");
  for (const Pcr_Fixtures::Fixture& f : Pcr_Fixtures::All()) {
    SCOPED_TRACE(f.name);
    sink::Clear();
    ASSERT_EQ(Pcr_Fixtures::Read(f), 0) << Pcr_Fixtures::Error_Lines().front();
    ASSERT_FALSE(sink::Lines().empty());  // the dimension file's warning at least
    const std::string text = Control_File::Render_Pcr_File();
    sink::Clear();
    EXPECT_FALSE(Control_File::Read_Back_Pcr_Text(text));
    EXPECT_EQ(sink::Lines(), std::vector<std::string>{});
  }
}
