// The species of a phase in a pattern: their listing for neutron, X-ray,
// electron and magnetic data and for objects, the species numbers of the
// atoms, the stops, and the tabulated form factors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/structure_factors/structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/fault_text.h"

namespace {

using namespace Data_Model;
namespace sf = Structure_Factors;
using Engine_Test::Phase_Setup;
using Engine_Test::Site;

// Small dimensions are enough because these tests build species tables only and calculate no
// reflections.
const Dynamic_Limits Small{
    .NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 20, .MaxPARAM = 10, .MaxOVERL = 5};

using Species_Test = Engine_Test::Quiet_Test<>;

// The capture of unit 7 must exist before the calculation is built, because the species are listed
// during the build. The records stay in place afterwards, so several tests call this only to set
// up the phase and ignore the returned lines. `jobtyp` is the pattern's kind of data and has to go
// with the phase's own `jtyp`.
std::vector<std::string> Listing_Of(const Phase_Setup& phase, int jobtyp, float lambda = 1.54056f) {
  Engine_Test::Unit_Capture listing(7);
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = jobtyp;
  pattern.lambda1 = lambda;
  Engine_Test::Build_Calculation({phase}, {pattern}, Small);
  return listing.Lines();
}

const std::string Header = " => Scattering coefficients from internal table";
// After the label come four pairs a, b and the constant c, then f(0), Z and the two dispersion
// terms. f(0) is the sum of the a values and c: 4.7626 + 3.1736 + 1.2674 + 1.1128 + 0.6760 =
// 10.9924.
const std::string Na_Xray =
    " NA      4.7626   3.2850   3.1736   8.8422   1.2674   0.3136   1.1128 129.4240   0.6760  "
    "10.9924  11.0000   0.1300   0.1240";
// The constant is negative here, and the sum still comes close to Z: 26.5579 - 9.5574 = 17.0005.
const std::string Cl_Xray =
    " CL     11.4604   0.0104   7.1964   1.1662   6.2556  18.5194   1.6455  47.7784  -9.5574  "
    "17.0005  17.0000   0.3470   0.7020";

// The second sodium comes after the chlorine, so sharing a species has to work across another one
// in between, and the listings must show sodium once.
Phase_Setup NaCl(int jtyp) {
  return {"F m -3 m",
          {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
          {{"Na1", "Na", 0, 0, 0, 0.6f},
           {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 0.8f},
           {"Na2", "Na", 0.25f, 0.25f, 0.25f}},
          0,
          7,
          jtyp};
}

// Each listing is compared as a whole, so a changed blank line, column width or order of species
// fails as well.
TEST_F(Species_Test, ListingsOfEachKindOfData) {
  struct Case {
    const char* what;
    Phase_Setup phase;
    int jobtyp;
    std::vector<std::string> lines;
  };
  Phase_Setup magnetic{"P 1", {5, 5, 5, 90, 90, 90}, {{"Fe1", "MFE3", 0, 0, 0}}, 1, 7, 1};
  // The species name MPOL says only what kind of site it is; the ion comes from the site's label,
  // so "Ce2a" leads to the three MCE2 lines expected below.
  Phase_Setup mpol{"P 1", {5, 5, 5, 90, 90, 90}, {{"Ce2a", "MPOL", 0, 0, 0}}, 1, 7, 1};
  // For an object the element is read from the site's label as well: "Fe12" gives FE and "O1"
  // gives O, each with its scattering length.
  Phase_Setup object{
      "P 1", {5, 5, 5, 90, 90, 90}, {{"Fe12", "SPHS", 0, 0, 0}, {"O1", "SPHE", 0.5f, 0, 0}}, 0, 7,
      1};
  Phase_Setup xray_object{
      "P 1", {5, 5, 5, 90, 90, 90}, {{"O1", "SPHE", 0, 0, 0}, {"Fe1", "CYLI", 0.5f, 0, 0}}, 0, 7,
      0};
  // The electron listing reuses the X-ray lines but with zero dispersion. The last 18 characters
  // of such a line are its two dispersion fields of nine characters each, so they are cut off and
  // two zeros put in their place.
  const Case cases[] = {
      {"neutron",
       NaCl(1),
       1,
       {Header, "", " => Scattering lengths:", "", " Na     0.3630", " Cl     0.9577"}},
      {"X-rays",
       NaCl(0),
       0,
       {Header, "", "", " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)", "",
        Na_Xray, Cl_Xray}},
      {"electrons",
       NaCl(4),
       4,
       {Header, "", "", " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)", "",
        "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * "
        "(Z-fx(s))/s^2 } ",
        "    for calculating Electron Diffraction Scattering Factors.",
        "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= "
        "Sum{a(i)exp(-b(i)*s^2)}+c  ",
        "", Na_Xray.substr(0, Na_Xray.size() - 18) + "   0.0000   0.0000",
        Cl_Xray.substr(0, Cl_Xray.size() - 18) + "   0.0000   0.0000"}},
      {"magnetic",
       magnetic,
       1,
       {Header, "", "", " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)", "",
        " MFE3    0.3972  13.2442   0.6295   4.9034  -0.0314   0.3496   0.0044"}},
      {"form-factor model",
       mpol,
       1,
       {Header, "", "", " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)", "",
        " MPOL   Magnetic Form-factor of an user-supplied object",
        " MCE2 <j0>:    0.2953  17.6846   0.2923   6.7329   0.4313   5.3827  -0.0194",
        " MCE2 <j2>:    0.9809  18.0630   1.8413   7.7690   0.9905   2.8450   0.0120",
        " MCE2 <j4>:   -0.6468  10.5330   0.4052   5.6240   0.3412   1.5350   0.0080"}},
      {"neutron objects",
       object,
       1,
       {Header, "", " => Scattering lengths:", "",
        " Fe12     SPHS   Form-factor of an user-supplied object",
        " => Fermi length of the Chemical Species of the object: FE      0.9450",
        " O1       SPHE   Form-factor of an user-supplied object",
        " => Fermi length of the Chemical Species of the object: O       0.5803"}},
      // "o1" is no X-ray species: the object keeps a blank species.
      {"X-ray objects",
       xray_object,
       0,
       {Header, "", "", " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)", "",
        " SPHE   Form-factor of an user-supplied object",
        " CYLI   Form-factor of an user-supplied object",
        " => X-ray chemical Species form-factor associated to the object:",
        " FE     11.7695   4.7611   7.3573   0.3072   3.5222  15.3535   2.3045  76.8805   1.0369  "
        "25.9904  26.0000  -1.1790   3.2040"}},
  };
  // A mismatch doesn't end the loop, so one run reports every kind of data that differs, by its
  // name.
  for (const Case& c : cases) EXPECT_EQ(Listing_Of(c.phase, c.jobtyp), c.lines) << c.what;
}

// An orbital atom takes a magnetic species from the label, as "MPOL" does,
// only when its radial model (0..l) reads the tabulated integrals.
TEST_F(Species_Test, OrbitalWithTabulatedRadialModelGetsAMagneticSpecies) {
  // For the quadrupole l is 2: the models 2 and 0 lie at the ends of the range, 3 is just above
  // it, and -3 shows that a negative model is not taken by its size.
  const std::pair<int, bool> models[] = {{2, true}, {0, true}, {3, false}, {-3, false}};
  for (auto [model, tabulated] : models) {
    SCOPED_TRACE(model);
    // Builds the phase afresh for each model, so nothing is carried over from the one before.
    Listing_Of({"P 1", {5, 5, 5, 90, 90, 90}, {{"Ce2a", "QUAD", 0, 0, 0}}, 1, 7, 1}, 1);
    Atom_Block_Records& blocks = Records().Atom_Blocks;
    // The multipole block is filled by hand after the build, and Spc = 1 ties the atom to block 1.
    // The species search must therefore be run again to see the model.
    blocks.Multipole_Count = 1;
    blocks.Multipole[1].Exponents[2] = model;
    Atom(1).Spc = 1;
    // Reset so that a number found afterwards can only come from the direct call below.
    sf::Atom_Magnetic_Species_Number(1, 1) = 0;
    // This second capture starts after the build, so the search below sees only the lines of the
    // direct call.
    Engine_Test::Unit_Capture listing(7);
    sf::Scattering_Factors(1, 1, 1, std::abs(Pattern(1).NSCAT), 0, 1);
    const std::vector<std::string> lines = listing.Lines();
    const bool listed =
        std::find(lines.begin(), lines.end(),
                  " QUAD   Magnetic Form-factor of an user-supplied object") != lines.end();
    EXPECT_EQ(listed, tabulated);
    // The species of such an atom is stored with a minus sign; the 0 set above remains when no
    // species was assigned.
    EXPECT_EQ(sf::Atom_Magnetic_Species_Number(1, 1) < 0, tabulated);
  }
}

TEST_F(Species_Test, AtomsShareSpeciesByTheirExactLabel) {
  Listing_Of(NaCl(0), 0);
  const Species_Table_Record& sp = Pattern(1).Species;
  // Three atoms but two species, numbered in the order in which the atoms first name them.
  EXPECT_EQ(sp.Count, 2);
  EXPECT_EQ(sf::Atom_Species_Number(1, 1), 1);
  EXPECT_EQ(sf::Atom_Species_Number(1, 2), 2);
  EXPECT_EQ(sf::Atom_Species_Number(1, 3), 1);  // the second Na
  // The X-ray lookup leaves the label in lower case, whereas the neutron and magnetic labels
  // tested below stay in capitals.
  EXPECT_EQ(sp.Label[1].View(), "na");
  EXPECT_FLOAT_EQ(sp.Coefficients(Coef_Z_Slot, 2), 17.0f);
  // Neutrons compare as typed: "Fe3+" and "FE" are two species of one length.
  Phase_Setup two{
      "P 1", {5, 5, 5, 90, 90, 90}, {{"A1", "Fe3+", 0, 0, 0}, {"A2", "FE", 0.5f, 0, 0}}, 0, 7, 1};
  Listing_Of(two, 1);
  EXPECT_EQ(Pattern(1).Species.Count, 2);
  // Exact equality is meant: both labels lead to the same element and so to the same tabulated
  // length.
  EXPECT_EQ(Pattern(1).Species.Real_Part[1], Pattern(1).Species.Real_Part[2]);
  // A nuclear-and-magnetic atom with N_type 1 gets the element's length and
  // its magnetic form factor.
  Phase_Setup both{"P 1", {5, 5, 5, 90, 90, 90}, {{"Fe1", "MFE3", 0, 0, 0, 0, 1, {}, 1}}, 10, 7, 1};
  Listing_Of(both, 1);
  // The element comes first and the magnetic species after it, which is why the atom's magnetic
  // number is 2.
  EXPECT_EQ(Pattern(1).Species.Label[1].View(), "FE");
  EXPECT_EQ(Pattern(1).Species.Label[2].View(), "MFE3");
  EXPECT_EQ(sf::Atom_Magnetic_Species_Number(1, 1), 2);
  // Objects: negative species numbers, counted per phase.
  Phase_Setup object{
      "P 1", {5, 5, 5, 90, 90, 90}, {{"Fe12", "SPHS", 0, 0, 0}, {"Fe2", "PARA", 0.5f, 0, 0}}, 0, 7,
      1};
  Listing_Of(object, 1);
  // Both sites are iron and both get -1, while the count of object sites goes up with each of them
  // and ends at 2.
  EXPECT_EQ(sf::Atom_Species_Number(1, 1), -1);
  EXPECT_EQ(sf::Atom_Species_Number(1, 2), -1);
  EXPECT_EQ(Phase(1).Object_Site_Count, 2);
}

using Species_Fault_Test = Species_Test;

TEST_F(Species_Fault_Test, MissingSpeciesAndTooManySpeciesStop) {
  Run_Services::Message_Sink::Set_Echo(true);  // the lines go to standard error
  // "O1" is given as the species itself, not just as the label, and the neutron table has no such
  // name.
  Phase_Setup length{"P 1", {5, 5, 5, 90, 90, 90}, {{"O1", "O1", 0, 0, 0}}, 0, 7, 1};
  // The pattern wants two messages: the line naming the species, padded to four characters, and
  // the closing one. `(.|\n)*` spans whatever lines lie between them.
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] { Listing_Of(length, 1); }),
      ::testing::ContainsRegex(
          "scattering length NOT FOUND for \\*O1  \\*(.|\n)* Some scattering length NOT FOUND"));
  Phase_Setup xray{"P 1", {5, 5, 5, 90, 90, 90}, {{"Q1", "Xq", 0, 0, 0}}, 0, 7, 0};
  EXPECT_THAT(Engine_Test::Fault_Text([&] { Listing_Of(xray, 0); }),
              ::testing::ContainsRegex(
                  "Scattering coefficients NOT FOUND for \\*Xq  \\*(.|\n)* Some scattering "
                  "coefficients NOT FOUND"));
  Phase_Setup many{"P 1", {5, 5, 5, 90, 90, 90}, {}, 0, 7, 1};
  // Seventeen different elements, one more than the limit of 16 named in the message. They all sit
  // at the origin, which is harmless because the stop comes from counting species.
  const char* elements[] = {"H",  "He", "Li", "Be", "B",  "C", "N", "O", "F",
                            "Ne", "Na", "Mg", "Al", "Si", "P", "S", "Cl"};
  for (const char* e : elements) many.sites.push_back({std::string(e) + "1", e, 0, 0, 0});
  EXPECT_THAT(Engine_Test::Fault_Text([&] { Listing_Of(many, 1); }),
              ::testing::ContainsRegex(
                  "Maximum number of chemical species: 16(.|\n)* Too many chemical species"));
}

// The table is written over the coefficients of species 1, the sodium of the phase just built; its
// values share that array, while the abscissas have one of their own.
TEST_F(Species_Test, TabulatedFormFactorsInterpolateLinearlyAndHoldTheirEnds) {
  Listing_Of(NaCl(0), 0);
  Species_Table_Record& sp = Pattern(1).Species;
  const float X[] = {0, 100, 100, 300};
  const float Y[] = {10, 8, 7, 5};
  for (int i = 1; i <= 4; ++i) {
    sp.Table_Abscissa(i, 1) = X[i - 1];
    sp.Coefficients(i, 1) = Y[i - 1];
  }
  // The number of points tells the lookup how much of the two columns belongs to the table.
  sp.Table_Points[1] = 4;
  struct Case {
    float x, want;
  };
  // Two equal abscissas: their empty interval is never taken.
  const Case cases[] = {{-5, 10}, {0, 10}, {50, 9}, {100, 7}, {200, 6}, {300, 5}, {400, 5}};
  for (const Case& c : cases) {
    // Starts at a value that is not in the table, so a call that writes nothing is noticed.
    float value = -1.0f;
    sf::Form_Factor_Table_Value(1, c.x, 1, value);
    EXPECT_FLOAT_EQ(value, c.want) << c.x;
  }
  float preset = 42.0f;
  // A NaN compares false with every abscissa, so no interval is found and the caller's value must
  // stay as it was.
  sf::Form_Factor_Table_Value(1, std::numeric_limits<float>::quiet_NaN(), 1, preset);
  EXPECT_EQ(preset, 42.0f);
  // With a single point there is no interval to interpolate in; its value, 10, is returned even
  // far away at 250.
  sp.Table_Points[1] = 1;
  float one = 0.0f;
  sf::Form_Factor_Table_Value(1, 250.0f, 1, one);
  EXPECT_EQ(one, 10.0f);
}

TEST_F(Species_Test, AnAdditionalFactorTakesTheBuiltInCoefficientsByItsLabel) {
  Listing_Of(NaCl(0), 0);
  Species_Table_Record& sp = Pattern(1).Species;
  // The phase has only two species, so entry 3 is free to stand for an added one. Its label is set
  // in capitals to show that the lookup changes it to lower case.
  sp.Label[3].Set("FE");
  // A preset that differs from iron's built-in dispersion term of -1.1790, so an overwritten value
  // would show.
  sp.Real_Part[3] = -1.0f;
  sf::Xray_Scattering_Lookup(3, 1);
  EXPECT_EQ(sp.Label[3].View(), "fe");
  // The same first coefficient as in the listing of the iron object above, which shows that both
  // ways lead to the same table entry.
  EXPECT_FLOAT_EQ(sp.Coefficients(1, 3), 11.7695f);
  EXPECT_FLOAT_EQ(sp.Coefficients(Coef_Z_Slot, 3), 26.0f);
  EXPECT_EQ(sp.Real_Part[3], -1.0f);  // as the control file gave it
}

}  // namespace
