// The cell content of a phase: molar mass of the cell, ATZ and density
// against gemmi's cell volume and site multiplicities and a hand
// computation, and the lines of the content listing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/run_setup/phase_setup_internal.h"
#include "phase_setup_fixture.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Data_Model;

// Compares the mass, ATZ and density of phase 1 with values from a reference file, with hand
// calculations and with the printed listing. Read_Reference parses the file into Reference_Phase
// records, and Load copies one of them into the shared phase and atom records, from which the
// tested functions work. Compute_Cell_Content returns its results, while Write_Cell_Content prints
// them and may also replace the ATZ of the phase. Element_And_Mass_Factor is tested separately, on
// atoms built in the test itself.
struct Reference_Atom {
  std::string label, type;
  float x = 0, y = 0, z = 0;
  int multiplicity = 0;
};
// One phase of the reference file. The volume, mass and density are the expected results; Load
// copies only the cell and the atoms.
struct Reference_Phase {
  std::string name, symbol;
  std::array<float, 6> cell{};
  std::vector<Reference_Atom> atoms;
  double volume = 0, mass = 0, density = 0;
};

// Reads one keyword per line. A "phase" line opens a new record and the other keywords fill the
// latest one, so "phase" has to come before them. Lines with an unknown keyword are skipped, and a
// file that cannot be opened gives an empty list.
std::vector<Reference_Phase> Read_Reference() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/cell_content_reference.txt");
  std::vector<Reference_Phase> phases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "phase") {
      phases.emplace_back();
      words >> phases.back().name >> phases.back().symbol;
      // The symbol is read as a single word, so the file writes its blanks as underscores;
      // F_m_-3_m would become "F m -3 m".
      for (char& c : phases.back().symbol)
        if (c == '_') c = ' ';
    } else if (key == "cell") {
      for (float& v : phases.back().cell) words >> v;
    } else if (key == "atom") {
      Reference_Atom a;
      words >> a.label >> a.type >> a.x >> a.y >> a.z >> a.multiplicity;
      phases.back().atoms.push_back(a);
    } else if (key == "volume") {
      words >> phases.back().volume;
    } else if (key == "mass") {
      words >> phases.back().mass;
    } else if (key == "density") {
      words >> phases.back().density;
    }
  }
  return phases;
}

class Phase_Content_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  // Phase 1 in its cell, its atoms fully occupied at their sites.
  static void Load(const Reference_Phase& r) {
    Phase_Record& ph = Phase(1);
    ORBX_Cell::Build_Cell_Metrics({r.cell[0], r.cell[1], r.cell[2]},
                                  {r.cell[3], r.cell[4], r.cell[5]}, ph.Phase_Cell);
    ph.Nat = static_cast<int>(r.atoms.size());
    // Atom records count from 1 and the vector from 0, hence the i - 1 below.
    for (int i = 1; i <= ph.Nat; ++i) {
      const Reference_Atom& ra = r.atoms[static_cast<std::size_t>(i - 1)];
      Atom_Param_Record& a = Atom(i);
      a.Atom_Label = ra.label;
      a.Typ = ra.type;
      a.Atom_Values[1] = ra.x;
      a.Atom_Values[2] = ra.y;
      a.Atom_Values[3] = ra.z;
      // Taken from the file and not from the space group, so the mass does not depend on the
      // library's own multiplicities. Those are checked separately against the same numbers.
      a.Site_Multiplicity = ra.multiplicity;
      a.Occupation_Number = 1.0f;
    }
  }
};

TEST_F(Phase_Content_Test, MassVolumeAndDensityAgreeWithTheReference) {
  const auto phases = Read_Reference();
  // Also catches a reference file that could not be read, which would otherwise leave the loop
  // with nothing to check.
  ASSERT_EQ(phases.size(), 3u);
  for (const Reference_Phase& r : phases) {
    SCOPED_TRACE(r.name);
    Load(r);
    EXPECT_NEAR(Phase(1).Phase_Cell.volume, r.volume, 1e-4 * r.volume);
    // The library's site multiplicities are those gemmi counts.
    ORBX_Space_Groups::SpaceGroup_Record g;
    ORBX_Space_Groups::Set_SpaceGroup(r.symbol, g);
    for (const Reference_Atom& a : r.atoms)
      EXPECT_EQ(ORBX_Space_Groups::Site_Multiplicity({a.x, a.y, a.z}, g), a.multiplicity)
          << a.label;
    const Run_Setup::Cell_Content c = Run_Setup::Compute_Cell_Content(1);
    // The element tables differ in the last digits of some weights.
    EXPECT_NEAR(c.cell_mass, r.mass, 2e-4 * r.mass);
    // The density is mass over volume, so its tolerance is the sum of theirs: 2e-4 + 1e-4 = 3e-4.
    EXPECT_NEAR(c.density, r.density, 3e-4 * r.density);
    EXPECT_FLOAT_EQ(c.scale, 1.0f);
    // With a scale of 1 the ATZ must equal the cell mass.
    EXPECT_NEAR(c.atz, c.cell_mass, 1e-3f);
  }
}

// NaCl by hand: W = 4 (22.990 + 35.453) = 233.77, V = 5.6402^3 = 179.43 A3,
// rho = 1.66058 W / V = 2.1636 g/cm3.
TEST_F(Phase_Content_Test, RockSaltByHand) {
  // Relies on rock salt being the first phase in the reference file.
  Load(Read_Reference().front());
  const Run_Setup::Cell_Content c = Run_Setup::Compute_Cell_Content(1);
  EXPECT_NEAR(c.cell_mass, 233.77f, 0.01f);
  EXPECT_NEAR(c.density, 2.1636f, 0.0005f);
}

TEST_F(Phase_Content_Test, OccupationScaleFromTheFirstSite) {
  struct Case {
    const char* what;
    float n1, n2;
    float x2;  // the second atom at the first one's site when 0
    float scale;
  };
  // The scale is the summed occupation of the atoms at the first atom's site. 0.6 + 0.4 gives 1,
  // an atom alone at 0.5 gives 0.5, and a second atom displaced by 0.0009 in x still counts as
  // sharing the site, so 0.7 + 0.3 gives 1.
  const Case cases[] = {{"mixed site", 0.6f, 0.4f, 0.0f, 1.0f},
                        {"half site alone", 0.5f, 1.0f, 0.3f, 0.5f},
                        {"within 0.001", 0.7f, 0.3f, 0.0009f, 1.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Load(Read_Reference().front());
    Atom(1).Occupation_Number = k.n1;
    Atom(2).Occupation_Number = k.n2;
    Atom(2).Atom_Values[1] = k.x2;
    // With y and z at zero, x alone decides whether the two atoms share a site.
    Atom(2).Atom_Values[2] = Atom(2).Atom_Values[3] = 0.0f;
    EXPECT_FLOAT_EQ(Run_Setup::Compute_Cell_Content(1).scale, k.scale);
  }
}

TEST_F(Phase_Content_Test, ElementSymbolAndMassFactor) {
  struct Case {
    const char* label;
    const char* type;
    int kind;
    float p20;
    const char* symbol;
    float factor;
  };
  // Symbols are upper case and padded to two characters, with the charge dropped: "fe3+" gives
  // "FE" and "O2-" gives "O ". Kind 1 skips the leading M, so "MNI2" gives "NI". Kind 4 takes the
  // element from the label instead of the type. Value 20 scales the mass for SASH but not for
  // MULT, although both rows set it to 0.5.
  const Case cases[] = {{"O1", "O2-", 0, 0.0f, "O ", 1.0f},   {"Fe1", "fe3+", 0, 0.0f, "FE", 1.0f},
                        {"C1", "C", 0, 0.0f, "C ", 1.0f},     {"M1", "MNI2", 1, 0.0f, "NI", 1.0f},
                        {"Cu1", "MULT", 4, 0.5f, "CU", 1.0f}, {"Co2", "SASH", 4, 0.5f, "CO", 0.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    Atom_Param_Record a;
    a.Atom_Label = k.label;
    a.Typ = k.type;
    a.N_t = k.kind;
    a.Atom_Values[20] = k.p20;
    const auto e = Run_Setup::Internal::Element_And_Mass_Factor(a);
    EXPECT_EQ(e.symbol, k.symbol);
    EXPECT_FLOAT_EQ(e.factor, k.factor);
  }
}

// Eleven atoms, the first two sharing a site at 0.6 and 0.4; an element
// missing from the table weighs nothing; a calculated ATZ replaces 0.
TEST_F(Phase_Content_Test, ContentListing) {
  Phase_Record& ph = Phase(1);
  ORBX_Cell::Build_Cell_Metrics({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell);
  ph.Nat = 11;
  for (int i = 1; i <= 11; ++i) {
    Atom_Param_Record& a = Atom(i);
    a.Atom_Label = "A" + std::to_string(i);
    a.Typ = i == 11 ? "Xx" : "O";
    a.Site_Multiplicity = 2;
    // Atoms 1 and 2 add up to a full first site, so the scale stays 1 and the other occupations
    // are not rescaled.
    a.Occupation_Number = i == 1 ? 0.6f : i == 2 ? 0.4f : 1.0f;
    a.Atom_Values[1] = i <= 2 ? 0.0f : 0.05f * static_cast<float>(i);
  }
  Run_Setup::Internal::Write_Cell_Content(Data_Model::Records(), 1);
  const auto lines = Lines();
  // Lines(8) reads a separate output, whose last line repeats the density.
  const auto summary = Lines(8);
  // W = 2 (0.6 + 0.4 + 8) 15.9994 (oxygen) and nothing for Xx.
  const float w = 2.0f * 9.0f * 15.9994f;
  EXPECT_NEAR(ph.ATZ, w, 0.05f);
  EXPECT_FLOAT_EQ(ph.Occupation_Scale, 1.0f);
  ASSERT_GE(lines.size(), 24u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED");
  // The shared site makes this line appear where a phase with full sites prints the m/M factor.
  // The eleven atom lines follow at indices 5 to 15.
  EXPECT_EQ(lines[4], "    The phase contains sites partially occupied");
  EXPECT_EQ(lines[5], "      -> Atom: O   ,  Chemical element: O   Atomic Mass:    15.9994");
  EXPECT_EQ(lines[15], "      -> Atom: Xx  ,  Chemical element: XX  Atomic Mass:     0.0000");
  EXPECT_EQ(lines[16], " => The suggested value of ATZ is    287.99");
  EXPECT_EQ(lines[18], " => The chemical content of the unit cell is:");
  // An entry is multiplicity times occupation: 2 * 0.6 = 1.2 and 2 * 0.4 = 0.8. A row holds ten
  // entries, so the eleventh atom moves to the next line. It is listed there although it adds no
  // mass.
  std::string first = "     ";
  first += "  1.2000 O    +   0.8000 O    + ";
  for (int i = 3; i <= 10; ++i) first += "  2.0000 O    + ";
  // The final blank of the built string is cut off, because the listed line ends at the plus sign.
  EXPECT_EQ(lines[19], first.substr(0, first.size() - 1));
  EXPECT_EQ(lines[20], "       2.0000 Xx");
  EXPECT_EQ(lines[21], " => The normalized site occupation numbers in % are:");
  EXPECT_EQ(lines[22].substr(0, 36), "           60.0000 A1     :       40");
  EXPECT_EQ(lines[23], "          100.0000 A11");
  EXPECT_EQ(lines[24].substr(0, 51), " => The density (volumic mass) of the compound is: ");
  // The cell volume is 10^3 = 1000, so the density is 1.66058 * 287.989 / 1000, printed as 0.478.
  EXPECT_EQ(summary.back(),
            Format_IO::Write("(A,I2,A,F8.3,A)", " => The density (volumic mass) of phase", 1,
                             " is: ", 1.66058f * w / 1000.0f, " g/cm3"));
}

TEST_F(Phase_Content_Test, GivenAtzStaysAndFullSitesNameTheScale) {
  Load(Read_Reference().front());
  // A nonzero ATZ must survive the call; the calculated 233.77 is only reported beside it.
  Phase(1).ATZ = 250.0f;
  Run_Setup::Internal::Write_Cell_Content(Data_Model::Records(), 1);
  const auto lines = Lines();
  EXPECT_EQ(lines[4],
            "    The given occupation factors have been obtained mutiplying m/M by   1.0000");
  EXPECT_FLOAT_EQ(Phase(1).ATZ, 250.0f);
  // Two atom lines at indices 5 and 6 put the ATZ message at 7.
  EXPECT_EQ(lines[7],
            " => The given value of ATZ is        250.00 the program has calculated:"
            "         233.77");
  EXPECT_EQ(lines[8],
            "    The value of ATZ given in the input PCR file will be used for quantitative "
            "analysis");
}

TEST_F(Phase_Content_Test, PhaseWithoutAtoms) {
  Run_Setup::Internal::Write_Cell_Content(Data_Model::Records(), 1);
  const auto lines = Lines();
  // Without atoms both the occupation line and the atom lines drop out, so the ATZ line moves up
  // to index 4. Mass and density must print as plain zeros.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4], " => The suggested value of ATZ is      0.00");
  EXPECT_EQ(lines[8], " => The density (volumic mass) of the compound is:    0.000 g/cm3");
}

}  // namespace
