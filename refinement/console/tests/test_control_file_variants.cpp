// KestranoC on the bundled example's control file as users' machines and
// editors hand it over: CRLF line ends, a byte-order mark, trailing blanks,
// no newline at the end, tabs between the values, comment, blank and very
// long lines.  Each variant refines to the very listing, summary, profile
// file and new control file of the plain file; a variant the reader cannot
// take (line ends of a lone CR, a tab before the first value of a line of
// numbers) stops the run non-zero, saying so in its log, without a profile
// file and with the control file as it was.  A control file whose name
// holds blanks and letters beyond ASCII runs as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/tests/support/text_variants.h"

namespace {

namespace fs = std::filesystem;
using namespace Text_Variants;

const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";

// The lines that differ from run to run: the dates and the CPU time (in
// seconds and minutes).
bool Varies(const std::string& line) {
  return line.find("Date:") != std::string::npos || line.find("CPU Time:") != std::string::npos ||
         line.find(" minutes") != std::string::npos;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Runs KestranoC in `dir` on <code>.pcr and the example's data: the exit
// status.
int Run_In(const fs::path& dir, const std::string& code) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const int rc = OS::Run_Program({std::getenv("KESTRANOC"), code, "nacl.dat", "run"}, true);
  fs::current_path(here);
  return rc;
}

fs::path Case_Directory(const fs::path& root, const std::string& name, const std::string& code,
               const std::string& pcr) {
  const fs::path dir = root / name;
  fs::create_directories(dir);
  fs::copy_file(Example / "nacl.dat", dir / "nacl.dat");
  Engine_Test::Write_Text_File(dir / (code + ".pcr"), pcr);
  return dir;
}

const std::vector<std::string> Outputs = {"nacl.out", "nacl.sum", "nacl.prf", "nacl.pcr"};

// The line of the log that says why a variant stops, by variant.
const std::map<std::string, std::string> Stop_Reasons = {
    {"lone_cr", " => The file nacl.pcr has lines that end in a carriage return alone (no line feed)"}};


TEST(Control_File_Variants, EveryVariantRefinesAsThePlainFileOrStopsSayingSo) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  const std::string plain = File_Text(Example / "nacl.pcr");
  const fs::path good = Case_Directory(scratch.Path(), "plain", "nacl", plain);
  ASSERT_EQ(Run_In(good, "nacl"), 0) << Engine_Test::Log_Tail(good / "run.log");

  For_Each_Case(Engine_Test::Control_File_Cases(), plain, [&](const Case& c, const std::string& text) {
    const fs::path dir = Case_Directory(scratch.Path(), c.variant.name, "nacl", text);
    const int rc = Run_In(dir, "nacl");
    if (c.reads) {
      ASSERT_EQ(rc, 0) << Engine_Test::Log_Tail(dir / "run.log");
      Expect_Same_Files(good, dir, Outputs, Varies);
    } else {
      EXPECT_NE(rc, 0);
      EXPECT_TRUE(Has(Engine_Test::Read_Lines(dir / "run.log"), " =>  Error reading the PCR file:"))
          << Engine_Test::Log_Tail(dir / "run.log");
      // Why it stops, where the reader alone would not tell.
      const auto reason = Stop_Reasons.find(c.variant.name);
      if (reason != Stop_Reasons.end())
        EXPECT_TRUE(Has(Engine_Test::Read_Lines(dir / "run.log"), reason->second))
            << Engine_Test::Log_Tail(dir / "run.log");
      EXPECT_FALSE(fs::exists(dir / "nacl.prf"));
      EXPECT_EQ(File_Text(dir / "nacl.pcr"), text);
    }
  });

  // A name with blanks and letters beyond ASCII: the same outputs under it
  // (the lines that name the file aside).
  const std::string code = Awkward_Name("nacl");
  const fs::path dir = Case_Directory(scratch.Path(), "awkward_name", code, plain);
  ASSERT_EQ(Run_In(dir, code), 0) << Engine_Test::Log_Tail(dir / "run.log");
  Rename_Outputs(dir, code, "nacl", Outputs);
  Expect_Same_Files(good, dir, Outputs, [&](const std::string& l) {
    return Varies(l) || l.find(code) != std::string::npos || l.find("nacl") != std::string::npos;
  });
}

// A data file of lone carriage returns is one line to the readers: the run
// stops non-zero saying what is wrong with the file, before any profile.
TEST(Data_File_Variants, LoneCarriageReturnsStopTheRunSayingSo) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  const std::string plain = File_Text(Example / "nacl.pcr");
  const fs::path dir = Case_Directory(scratch.Path(), "lone_cr_data", "nacl", plain);
  Engine_Test::Write_Text_File(dir / "nacl.dat", Lone_Cr(File_Text(Example / "nacl.dat")));
  EXPECT_NE(Run_In(dir, "nacl"), 0);
  const auto log = Engine_Test::Read_Lines(dir / "run.log");
  EXPECT_TRUE(Has(log, " => The file nacl.dat has lines that end in a carriage return alone (no line feed)"))
      << Engine_Test::Log_Tail(dir / "run.log");
  EXPECT_FALSE(fs::exists(dir / "nacl.prf"));
  EXPECT_EQ(File_Text(dir / "nacl.pcr"), plain);
}

// A number the reader cannot use (NaN, an infinity, a value beyond the
// range of a real) stops the run non-zero; the log names the file, the
// line and the field, and the control file stays as it was.
TEST(Control_File_Variants, ANumberThatIsNotFiniteStopsTheRunNamingItsPlace) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  const std::vector<std::string> plain = Engine_Test::Read_Lines(Example / "nacl.pcr");
  struct Case {
    std::string name, line_start, old_value, new_value;
    int field;
  };
  const std::vector<Case> cases = {
      {"biso_nan", "Na1 ", "0.64000", "NaN", 6},
      {"u_beyond_real", "   0.015600", "0.015600", "1.0E39", 1},
      {"cell_inf", "   5.644200", "90.000000", "Inf", 4},
      {"background_minus_infinity", "  440.00", "-48.00", "-Infinity", 2},
      {"wavelength_nan", " 1.540560", "1.544390", "nan", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    int line = 0;
    for (std::size_t k = 0; k < plain.size(); ++k) {
      std::string l = plain[k];
      if (line == 0 && l.starts_with(c.line_start)) {
        l.replace(l.find(c.old_value), c.old_value.size(), c.new_value);
        line = static_cast<int>(k) + 1;
      }
      text += l + "\n";
    }
    ASSERT_NE(line, 0);
    const fs::path dir = Case_Directory(scratch.Path(), c.name, "nacl", text);
    EXPECT_NE(Run_In(dir, "nacl"), 0);
    const auto log = Engine_Test::Read_Lines(dir / "run.log");
    EXPECT_TRUE(Has(log, " => The number in field " + std::to_string(c.field) + " of line " +
                             std::to_string(line) +
                             " of file nacl.pcr is not finite (NaN or infinity)"))
        << Engine_Test::Log_Tail(dir / "run.log");
    EXPECT_FALSE(fs::exists(dir / "nacl.prf"));
    EXPECT_EQ(File_Text(dir / "nacl.pcr"), text);
  }
}

}  // namespace
