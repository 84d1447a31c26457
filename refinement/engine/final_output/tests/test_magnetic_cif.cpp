// The magnetic CIF in P1: files of a ferromagnet, of k = (1/2,0,0) (also
// given as -1/2) and of an I-centred antiferromagnet are read by gemmi and
// have, by spglib, the magnetic space group of the structure they describe
// built independently (tools/final_output/check_mcif.py); a component
// other than 0 and 1/2 gives no file and a line in the listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"

namespace {

using namespace Data_Model;

// One atom of a case: fractional position x and moment m, whose three components Build stores in
// the atom's parameter slots 6 to 8.
struct Moment_Site {
  const char* label;
  std::array<float, 3> x, m;
};

// The name is the phase title and also the stem of the case's .txt and .mcif files, so it must
// differ between cases.
struct Cif_Case {
  const char* name;
  char centring;
  std::array<float, 3> k;
  std::vector<Moment_Site> sites;
};

class Magnetic_Cif_Test : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;

  static void Build(const Cif_Case& c) {
    const std::array<float, 6> cell{5.1f, 6.2f, 7.3f, 90, 90, 90};
    Engine_Test::Phase_Setup phase{"P 1", cell, {}, 1, 7, 1};
    for (const Moment_Site& s : c.sites) phase.sites.push_back({s.label, "MFE3", s.x[0], s.x[1], s.x[2]});
    Engine_Test::Pattern_Setup pattern;
    pattern.jobtyp = 1;
    Engine_Test::Build_Calculation({phase}, {pattern},
                                   {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 10, .MaxPARAM = 10, .MaxOVERL = 5});
    // The records edited from here on are the ones Build_Calculation has just set up, so these
    // settings must follow it.
    Phase_Record& ph = Phase(1);
    // The setup above uses "P 1" for every case; the case's own centring enters only here, so 'I'
    // gives "I 1".
    ph.SG_Symbol = std::string(1, c.centring) + " 1";
    ph.Phase_Title = c.name;
    ph.Nsym = 1;
    ph.Cen = 1;
    ph.MagMat = 1;
    ph.MagOp_Index(1, 1) = 1;
    // A zero vector counts as no propagation vector (Nvk 0), as in "ferro"; one nonzero component
    // is enough for Nvk 1, so (1,0,0) is kept.
    const bool has_k = c.k[0] != 0 || c.k[1] != 0 || c.k[2] != 0;
    ph.Nvk = has_k ? 1 : 0;
    for (int q = 1; q <= 3; ++q) ph.Kvec_Values(1, q) = c.k[static_cast<std::size_t>(q - 1)];
    // Atoms are numbered from 1 in the order of the sites, while the case's arrays start at 0.
    for (std::size_t a = 0; a < c.sites.size(); ++a) {
      Atom_Param_Record& atom = Atom(static_cast<int>(a) + 1);
      atom.N_t = 1;
      atom.Mag = 1;
      for (int q = 0; q < 3; ++q) atom.Atom_Values[6 + q] = c.sites[a].m[static_cast<std::size_t>(q)];
    }
    // The output name is this code followed by the phase number, hence mag1.mcif in the tests.
    Run_Services::Front_End().pcr_code = "mag";
  }
  // Writes the structure straight from the case, not from the records, so the check does not
  // depend on what the writer read. The stream closes on return, so the text is complete before
  // the script starts.
  static std::string Description(const Cif_Case& c) {
    std::ofstream f(std::string(c.name) + ".txt");
    f << "cell 5.1 6.2 7.3 90 90 90\nk " << c.k[0] << ' ' << c.k[1] << ' ' << c.k[2]
      << "\ncentring " << c.centring << '\n';
    for (const Moment_Site& s : c.sites)
      f << "atom " << s.label << ' ' << s.x[0] << ' ' << s.x[1] << ' ' << s.x[2] << ' ' << s.m[0]
        << ' ' << s.m[1] << ' ' << s.m[2] << '\n';
    return std::string(c.name) + ".txt";
  }
};

TEST_F(Magnetic_Cif_Test, FilesHaveTheMagneticGroupOfTheirStructure) {
  const Cif_Case cases[] = {
      {"ferro", 'P', {0, 0, 0}, {{"Fe1", {0, 0, 0}, {0, 0, 3}}, {"Fe2", {0.5f, 0.5f, 0.25f}, {0, 0, 3}}}},
      {"k_half", 'P', {0.5f, 0, 0}, {{"Fe1", {0, 0, 0}, {1, 0, 2}}, {"Fe2", {0.5f, 0.5f, 0.25f}, {-1, 0, 2}}}},
      {"k_minus_half", 'P', {-0.5f, 0, 0}, {{"Fe1", {0, 0, 0}, {1, 0, 2}}, {"Fe2", {0.5f, 0.5f, 0.25f}, {-1, 0, 2}}}},
      {"i_centred", 'I', {1, 0, 0}, {{"Fe1", {0, 0, 0}, {0, 2.5f, 0}}}},
  };
  const std::string script = std::string(ORBX_TEST_DATA_DIR) + "/../../../tools/final_output/check_mcif.py";
  for (const Cif_Case& c : cases) {
    Build(c);
    ASSERT_TRUE(Final_Output::Write_Magnetic_Cif(Data_Model::Records(), 1, 0)) << c.name;
    ASSERT_TRUE(std::filesystem::exists("mag1.mcif")) << c.name;
    const std::string copy = std::string(c.name) + ".mcif";
    // Every case writes the same mag1.mcif; moving it away keeps the next case's existence check
    // from passing on an old file.
    std::filesystem::rename("mag1.mcif", copy);
    EXPECT_EQ(OS::Run_Program({"/usr/bin/python3", script, copy, Description(c)}, true), 0) << c.name;
  }
}

TEST_F(Magnetic_Cif_Test, AComponentOtherThanZeroAndOneHalfGivesNoFileAndSaysWhy) {
  Build({"third", 'P', {1.0f / 3, 0, 0}, {{"Fe1", {0, 0, 0}, {0, 0, 3}}}});
  // The capture must be in place before the writer runs, as the reason for the refusal goes to
  // unit 7.
  Engine_Test::Unit_Capture listing(7);
  EXPECT_FALSE(Final_Output::Write_Magnetic_Cif(Data_Model::Records(), 1, 0));
  EXPECT_FALSE(std::filesystem::exists("mag1.mcif"));
  const auto lines = listing.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            " => No magnetic CIF for phase  1: component 1 of the propagation vector (   0.33333) is "
            "neither 0 nor 1/2 (the file holds only such cells)");
}

}  // namespace
