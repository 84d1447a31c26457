// The listing of the initial magnetic form factors of orbital and multipole
// atoms, value by value against numerical Fourier transforms (scipy) of the
// orbital's density and the tabulated amplitude of an "MPOL" atom.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup_internal.h"
#include "phase_setup_fixture.h"

namespace {

using namespace Data_Model;
using Lines_Of = std::vector<std::string>;

// Checks the printed form factors of two atoms in a phase of three against a reference file. The
// test fills the shared records by hand, calls the writer for phase 1 and pattern 1, and takes the
// output back through the fixture's Lines(). Reference() supplies the expected numbers by name,
// and their order must match the order of printing. The plain "Fe" atom is there to show that it
// gets no listing.
class Multipole_Listing_Test : public Phase_Setup_Test::Phase_Setup_Fixture {};

// Keeps the value column in file order. The s column is parsed but dropped, so the file must run
// through s from 0.01 to 1.00. If the file cannot be opened the map stays empty and the at() in
// the test throws.
std::map<std::string, std::vector<double>> Reference() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/multipole_listing_reference.txt");
  std::map<std::string, std::vector<double>> values;
  std::string word, name;
  double s = 0, v = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    if (is >> word >> name >> s >> v && word == "listing") values[name].push_back(v);
  }
  return values;
}

TEST_F(Multipole_Listing_Test, HundredValuesOfEachOrbitalAndMpolAtom) {
  Phase(1).Nat = 3;
  Atom(1).Atom_Label = "Fe1";
  Atom(1).Typ = "Fe";
  // The d orbital of the reference: hydrogen-like 3d, Zeff 5.
  Atom_Param_Record& d = Atom(2);
  d.Atom_Label = "Cu1";
  d.Typ = "QUAD";
  const float orbital[] = {1.2f, 0.7f, 0.2f, 30, 0.4f, 100, 0.1f, -45, 0.5f, 200, 5.0f};
  for (int k = 0; k < 11; ++k) d.Atom_Values[19 + k] = orbital[k];
  Records().Atom_Blocks.Multipole_Count = 1;
  Records().Atom_Blocks.Multipole[1].Exponents[2] = 3;
  // Spc is the index of the atom's multipole record, here the Multipole[1] filled just above.
  d.Spc = 1;
  Atom_Param_Record& m = Atom(3);
  m.Atom_Label = "Mn2+ab";
  m.Typ = "MPOL";
  // The magnitude, 2, is the species column that the table below is written to.
  m.Atom_Species_Index(2, 1) = -2;
  const float table[4][7] = {{0.4f, 12, 0.5f, 4, 0.1f, 1, 0},
                             {1.2f, 9, 0.8f, 3, 0.2f, 0.8f, 0},
                             {0.3f, 7, 0.2f, 2, 0.1f, 0.5f, 0},
                             {0.1f, 6, 0.05f, 1.5f, 0.02f, 0.4f, 0}};
  // Rows of seven are laid end to end from index 1: k = 3, i = 6 gives 28, the last coefficient.
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 7; ++i) Pattern(1).Species.Coefficients(7 * k + i + 1, 2) = table[k][i];
  const float c[] = {1.5f, 0.3f, -0.2f, 0.1f};
  for (int k = 0; k < 4; ++k) m.Atom_Values[19 + k] = c[k];

  Run_Setup::Internal::Write_Initial_Multipole_Form_Factors(Data_Model::Records(), 1, 1);
  const Lines_Of lines = Lines();
  // Fourteen lines for each listed atom: a blank, the heading, the range, a blank and ten rows of
  // values.
  ASSERT_EQ(lines.size(), 2u * 14u);
  const auto reference = Reference();
  const std::pair<std::string, std::string> atoms[] = {{"Cu1     QUAD", "quad_hydrogen"},
                                                       {"Mn2+ab  MPOL", "mpol"}};
  for (int a = 0; a < 2; ++a) {
    SCOPED_TRACE(atoms[a].second);
    const std::size_t first = 14u * static_cast<std::size_t>(a);
    EXPECT_EQ(lines[first], "");
    EXPECT_EQ(lines[first + 1], " => Initial magnetic form-factor for atom: " + atoms[a].first);
    EXPECT_EQ(lines[first + 2],
              "    100 values starting at sinTheta/Lambda=0.01 and ending at "
              "sinTheta/Lambda=1.00 (step=0.01):");
    EXPECT_EQ(lines[first + 3], "");
    const std::vector<double>& ref = reference.at(atoms[a].second);
    ASSERT_EQ(ref.size(), 100u);
    for (int row = 0; row < 10; ++row) {
      const std::string& line = lines[first + 4 + static_cast<std::size_t>(row)];
      // Ten fields of twelve characters. The width is asserted before the line is cut, because
      // substr throws when it starts beyond the end.
      ASSERT_EQ(line.size(), 120u) << line;
      for (int col = 0; col < 10; ++col) {
        const double printed =
            std::atof(line.substr(12u * static_cast<std::size_t>(col), 12).c_str());
        // Row 3, column 4 is reference index 34, which belongs to s = 0.35.
        EXPECT_NEAR(printed, ref[static_cast<std::size_t>(10 * row + col)], 1.2e-5)
            << "s = " << 0.01 * (10 * row + col + 1);
      }
    }
  }
  EXPECT_TRUE(Run_Services::Message_Sink::Lines().empty());
}

}  // namespace
