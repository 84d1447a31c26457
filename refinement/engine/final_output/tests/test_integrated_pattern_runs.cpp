// Whole KestranoC runs with a pattern of integrated intensities: a
// single-crystal run, and a refinement of patterns (powder_and_integrated.pcr)
// whose pattern 1 holds a crystal's integrated intensities (phase 2 alone)
// and whose pattern 2 is the NaCl powder pattern (phase 1 alone, its cell
// refined).  Every pattern in use gets its reflection file and its block of
// extracted intensities; a phase outside a pattern gets none of that
// pattern's factors or files; the structure CIF of each pattern describes
// every phase with the phase's own cell and reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "text_math/format_io.h"

namespace {

namespace fs = std::filesystem;

const fs::path Data = fs::path(ORBX_TEST_DATA_DIR) / "tests/data";
const fs::path Sxtal = fs::path(ORBX_TEST_DATA_DIR) / "../../console/tests/data/sxtal";
const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "../../console/examples/nacl";

std::vector<std::string> Lines(const fs::path& p) { return Engine_Test::Read_Lines(p); }

std::string Trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// The text with the line that starts with `head` replaced by `line`.
std::string Replaced_Line(const fs::path& file, const std::string& head, const std::string& line) {
  std::string t;
  bool found = false;
  for (const std::string& l : Lines(file)) {
    const bool hit = !found && l.rfind(head, 0) == 0;
    found = found || hit;
    t += (hit ? line : l) + "\n";
  }
  EXPECT_TRUE(found) << head;
  return t;
}

// The single-crystal run "aniso" in `dir`, with Rpa and Hkl given.
void Prepare_Sxtal(const fs::path& dir, int rpa, int hkl) {
  fs::create_directories(dir);
  fs::copy_file(Sxtal / "aniso.int", dir / "aniso.int");
  // Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
  Engine_Test::Write_Text_File(
      dir / "aniso.pcr", Replaced_Line(Data / "sxtal_cif.pcr", "   0   0   1   0   1   0   4",
                                       Format_IO::Write("(17i4)", 0, 0, 1, 0, 1, 0, 4, 0, 0, 0, 0,
                                                        rpa, 0, hkl, 0, 0, 0)));
}

// The refinement of the two patterns "mix" in `dir`, with Rpa given.
void Prepare_Mixed(const fs::path& dir, int rpa) {
  fs::create_directories(dir);
  fs::copy_file(Sxtal / "shelx.int", dir / "shelx.int");
  fs::copy_file(Example / "nacl.dat", dir / "nacl.dat");
  // Mat Pcr NLI Rpa Sym Sho
  Engine_Test::Write_Text_File(dir / "mix.pcr",
                               Replaced_Line(Data / "powder_and_integrated.pcr", "   0   0   0  -1",
                                             Format_IO::Write("(6i4)", 0, 0, 0, rpa, 0, 0)));
}

class Integrated_Pattern_Runs : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

}  // namespace

// Rpa 2 and Hkl 1: the reflection file of a pattern of integrated
// intensities is there and empty (its reflections are listed by their
// agreement), and the block of extracted intensities of every pattern in
// use holds the title (from its fifth character after COMM), the count of
// phases with the pattern's number and temperature, and -100.
TEST_F(Integrated_Pattern_Runs, EveryPatternInUseGetsItsReflectionFileAndItsSavBlock) {
  struct Case {
    std::string dir, code;
    std::vector<std::string> empty_hkl;  // reflection files with no line
    std::vector<std::string> phase_hkl;  // reflection files that list phase 1
    std::string title;                   // of the .sav blocks
    int phases = 0, blocks = 0;
  };
  const std::vector<Case> cases = {
      {"sxtal", "aniso", {"aniso.hkl"}, {}, " Simulated single crystal, P 21/c, neutrons", 1, 1},
      {"mixed",
       "mix",
       {"mix_1.hkl"},
       {"mix_2.hkl"},
       " Powder pattern and integrated-intensity pattern in one refinement of patterns",
       2,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    if (c.code == "aniso")
      Prepare_Sxtal(c.dir, 2, 1);
    else
      Prepare_Mixed(c.dir, 2);
    ASSERT_EQ(Engine_Test::Run_KestranoC_In(c.dir, c.code), 0);
    for (const std::string& f : c.empty_hkl) {
      EXPECT_TRUE(fs::exists(fs::path(c.dir) / f)) << f;
      EXPECT_TRUE(Lines(fs::path(c.dir) / f).empty()) << f;
    }
    for (const std::string& f : c.phase_hkl) {
      const auto l = Lines(fs::path(c.dir) / f);
      ASSERT_FALSE(l.empty()) << f;
      EXPECT_EQ(l[0].rfind(">Phase no.:   1 NaCl", 0), 0u) << l[0];
    }
    const auto sav = Lines(fs::path(c.dir) / (c.code + ".sav"));
    EXPECT_EQ(sav.size(), static_cast<std::size_t>(3 * c.blocks));
    if (sav.size() != static_cast<std::size_t>(3 * c.blocks)) continue;
    for (int b = 0; b < c.blocks; ++b) {
      const std::size_t i = static_cast<std::size_t>(3 * b);
      EXPECT_EQ(Trimmed(sav[i]), c.title);
      EXPECT_EQ(sav[i + 1], Format_IO::Write("(2i8,f8.2)", c.phases, 0, 0.0f));
      EXPECT_EQ(sav[i + 2], "-100");
    }
  }
}

// A phase that takes no part in a pattern gets none of that pattern's
// outputs: the final factors of the integrated intensities (listing and
// summary), the phase lines of their Fourier file and the sorted lists of
// their reflections belong to the crystal (phase 2) alone, not to NaCl.
TEST_F(Integrated_Pattern_Runs, APhaseOutsideAPatternGetsNoneOfItsFactorsOrFiles) {
  Prepare_Mixed("mixed", 0);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In("mixed", "mix"), 0);
  for (const char* file : {"mixed/mix.out", "mixed/mix.sum"}) {
    SCOPED_TRACE(file);
    std::vector<std::string> phases;  // the phase line of each block of factors
    bool in_block = false;
    for (const std::string& l : Lines(file)) {
      if (l == "     R-Factors and Chi2 for Integrated Intensity Pattern #  1") in_block = true;
      if (in_block && l.rfind(" => Phase:", 0) == 0) {
        phases.push_back(Trimmed(l));
        in_block = false;
      }
    }
    EXPECT_EQ(phases, std::vector<std::string>{" => Phase:  2"});
  }
  std::vector<std::string> fourier_phases;
  for (const std::string& l : Lines("mixed/mix_1.fou"))
    if (l.rfind(" Phase no.:", 0) == 0) fourier_phases.push_back(l);
  EXPECT_EQ(fourier_phases,
            std::vector<std::string>{" Phase no.:   2 Simulated single crystal, P 21"});
  EXPECT_FALSE(fs::exists("mixed/mix_1.prf"));  // the sorted list of phase 1
  EXPECT_TRUE(fs::exists("mixed/mix_12.prf"));  // of phase 2
}
