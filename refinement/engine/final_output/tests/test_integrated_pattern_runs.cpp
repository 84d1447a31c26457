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
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "structure_files/orbx_structure_input.h"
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

// A copy of NaCl (phase 1 of `text`) that takes part in no pattern: its
// block without the lines of a pattern, of which it has none.
std::string Phase_In_No_Pattern(const std::string& text) {
  const std::size_t from = text.find("NaCl\n"),
                    to = text.find("!-------> Profile Parameters for Pattern #  2", from);
  std::istringstream block(text.substr(from, to - from));
  std::string out;
  int skipped = 0;
  for (std::string l; std::getline(block, l);) {
    if (l.rfind("! Irf", 0) == 0 || l.rfind("!  Pr1", 0) == 0) skipped = 2;  // and its values
    if (skipped > 0) {
      --skipped;
      continue;
    }
    // Its sodium anisotropic: betas with no cell to turn them into U.
    if (l.rfind("Na1 ", 0) == 0) {
      out += l.substr(0, l.size() - 6) + "2    0\n";
      std::getline(block, l);
      out += l + "\n  0.00400  0.00400  0.00400  0.00000  0.00000  0.00000\n"
                 "     0.00     0.00     0.00     0.00     0.00     0.00\n";
      continue;
    }
    out += (l == "NaCl" ? "NaCl copy" : l == "   0   1" ? "   0   0" : l) + "\n";
  }
  return out;
}

// The refinement of the two patterns "mix" in `dir`, with Rpa given, and
// with the phase in no pattern after the two others when asked.
void Prepare_Mixed(const fs::path& dir, int rpa, bool phase_in_no_pattern = false) {
  fs::create_directories(dir);
  fs::copy_file(Sxtal / "shelx.int", dir / "shelx.int");
  fs::copy_file(Example / "nacl.dat", dir / "nacl.dat");
  // Mat Pcr NLI Rpa Sym Sho
  std::string text = Replaced_Line(Data / "powder_and_integrated.pcr", "   0   0   0  -1",
                                   Format_IO::Write("(6i4)", 0, 0, 0, rpa, 0, 0));
  if (phase_in_no_pattern) {
    // Nph Dum Ias Nre Cry Opt Aut, and the phase before the plot lines.
    const std::string phases = "\n   2   0   0   0   0   0   0\n";
    text.replace(text.find(phases), phases.size(), "\n   3   0   0   0   0   0   0\n");
    text.insert(text.find("!  2Th1/TOF1"), Phase_In_No_Pattern(text));
  }
  Engine_Test::Write_Text_File(dir / "mix.pcr", text);
}

// The lines of data block `block` (1 the first after data_global).
std::vector<std::string> Block(const std::vector<std::string>& cif, int block) {
  std::vector<std::string> out;
  int at = 0;
  for (const std::string& l : cif) {
    if (l.rfind("data_", 0) == 0) ++at;
    if (at == block) out.push_back(l);
  }
  return out;
}
std::vector<std::string> Cell_Lines(const std::vector<std::string>& block) {
  std::vector<std::string> out;
  for (const std::string& l : block)
    if (l.rfind("_cell_length_", 0) == 0 || l.rfind("_cell_angle_", 0) == 0 ||
        l.rfind("_cell_volume", 0) == 0)
      out.push_back(l);
  return out;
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

// Rpa -1: the structure CIF of each pattern has a block for each phase,
// and a phase outside the pattern carries its own cell (with its
// deviations and volume) from the pattern it takes part in; a phase in no
// pattern, whose cell no line gives, shows it unknown.  Both files read
// back whole and the converged run ends with status 0.
TEST_F(Integrated_Pattern_Runs, TheStructureCifOfEachPatternGivesEveryPhaseItsOwnCell) {
  for (const bool phase_in_no_pattern : {false, true}) {
    SCOPED_TRACE(phase_in_no_pattern);
    const fs::path dir = phase_in_no_pattern ? "three" : "two";
    Prepare_Mixed(dir, -1, phase_in_no_pattern);
    ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, "mix"), 0);
    const auto first = Lines(dir / "mix_1.cif"), second = Lines(dir / "mix_2.cif");
    for (const char* set_aside : {"mix_1.cif.new", "mix_2.cif.new"})
      EXPECT_FALSE(fs::exists(dir / set_aside)) << set_aside;
    // NaCl (block 1) takes part in pattern 2 with its cell refined, the
    // crystal (block 2) in pattern 1.
    const auto nacl = Cell_Lines(Block(second, 1));
    ASSERT_EQ(nacl.size(), 7u);
    EXPECT_NE(nacl[0].find('('), std::string::npos) << nacl[0];
    EXPECT_EQ(Cell_Lines(Block(first, 1)), nacl);
    EXPECT_EQ(Cell_Lines(Block(second, 2)), Cell_Lines(Block(first, 2)));
    if (phase_in_no_pattern)
      for (const auto* cif : {&first, &second}) {
        const auto unknown = Cell_Lines(Block(*cif, 3));
        ASSERT_EQ(unknown.size(), 7u);
        for (const std::string& l : unknown) EXPECT_EQ(l.substr(37), "?") << l;
        // Nor has its anisotropic atom any U without a cell.
        for (const std::string& l : Block(*cif, 3)) {
          EXPECT_EQ(l.find("Infinity"), std::string::npos) << l;
          EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
          if (l.rfind(" Na1 ", 0) == 0 && l.find("Uani") != std::string::npos)
            EXPECT_NE(l.find(" ? "), std::string::npos) << l;
        }
      }
    // The library's reader takes the blocks with a cell of both files.
    using namespace ORBX_Structure_Input;
    const double lengths[2][3] = {{5.6442, 5.6442, 5.6442}, {7.2, 9.1, 10.3}};
    for (const auto* cif : {&first, &second})
      for (int b = 1; b <= 2; ++b) {
        ORBX_Cell::Cell_Type cell;
        ORBX_Space_Groups::SpaceGroup_Record group;
        ORBX_Atoms::Atom_Array atoms;
        Structure_Input_Error = false;
        Cif_Get_Structure(*cif, static_cast<int>(cif->size()), cell, group, atoms, std::nullopt, b);
        ASSERT_FALSE(Structure_Input_Error) << b << " " << Structure_Input_Message;
        for (std::size_t k = 0; k < 3; ++k)
          EXPECT_NEAR(cell.lengths[k], lengths[b - 1][k], 0.01) << b << " " << k;
        EXPECT_EQ(atoms.natoms, b == 1 ? 2 : 3);
      }
  }
}
