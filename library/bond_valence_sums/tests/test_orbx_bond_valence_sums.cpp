// Tests of the bond-valence sums and maps: the listing, summary and map
// file layouts on small polyhedra, the bond test and its tolerance, the
// instability indices and costs, and the sums of NaCl, rutile, a perovskite
// and corundum against pymatgen's (tests/data/bvs_reference.txt, made by
// tools/bond_valence_sums/make_bvs_reference.py) with the same parameters
// and neighbours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bond_valence_sums/orbx_bond_valence.h"
#include "geometry_maps/orbx_geometry.h"
#include "reflections_patterns/tests/support/reference_data.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

using namespace ORBX_Bond_Valence;
using Test_Support::Number;

namespace {

// An aggregate, so tests can write an atom as a braced row of label, symbol, charge and, where
// needed, position. Members left out keep the defaults: the origin, full occupancy and
// multiplicity 1. Reordering the members would silently change the meaning of those rows.
struct Atom_Spec {
  std::string label, symbol;
  float charge;
  ORBX_Atoms::Vec3 x{};
  float occ = 1.0f;
  int mult = 1;
};

// Turns the rows into an atom list with species and charges set, but without bond-valence
// parameters; callers add those with Set_Bond_Valence_Table before asking for sums. The tolerance
// is a percentage on the ionic radii used by the bond test.
Bvs_Atom_List List_Of(const std::vector<Atom_Spec>& atoms, float tolerance = 20.0f) {
  Bvs_Atom_List a;
  Allocate_Bvs_Atom_List(static_cast<int>(atoms.size()), a);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    auto& r = a.Atom[i];
    r.label = atoms[i].label;
    r.chem_symbol = atoms[i].symbol;
    r.scatt_symbol = atoms[i].symbol;
    r.charge = atoms[i].charge;
    r.x = atoms[i].x;
    r.occ = atoms[i].occ;
    r.mult = atoms[i].mult;
  }
  // Err_Bvs is state shared by the whole module, so an error provoked on purpose by an earlier
  // test would otherwise make the check below fail.
  Reset_Error_Bvs();
  Set_Species_Charges(a, std::nullopt, tolerance);
  // A non-fatal check, since the fatal ASSERT macros need a function returning void and this one
  // returns the list.
  EXPECT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  return a;
}

// A file that cannot be opened gives an empty vector, so callers check the size before indexing
// into the result.
std::vector<std::string> Read_Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The process id keeps test binaries running at the same time apart. Within one process the same
// stem gives the same path, which is why a test may call this again just to delete its file.
std::string Temp(const std::string& stem) {
  return ::testing::TempDir() + "orbx_bvs_" + std::to_string(::getpid()) + "_" + stem;
}

// Si at the centre of four oxygens at the given distances; every oxygen
// lists the silicon and the other oxygens.
struct Tetrahedron {
  // The order fixes the atom numbers: silicon is atom 1 and the oxygens are atoms 2 to 5.
  Bvs_Atom_List list = List_Of(
      {{"Si1", "Si", 4}, {"O1", "O", -2}, {"O2", "O", -2}, {"O3", "O", -2}, {"O4", "O", -2}});
  Bvs_Neighbour_Lists neighbours;
  explicit Tetrahedron(std::array<float, 4> d) {
    neighbours.Of_Atom.resize(5);
    for (int o = 0; o < 4; ++o) {
      // Neighbour entries number atoms from 1, while Of_Atom is indexed from 0. For o = 0 the
      // silicon gets neighbour 2, which is O1, and O1's own list is Of_Atom[1].
      neighbours.Of_Atom[0].push_back({o + 2, d[o], 0.0f});
      neighbours.Of_Atom[o + 1].push_back({1, d[o], 0.0f});
      // The O-O contacts at 2.65 join atoms of like sign and must not count as bonds: the summary
      // is expected to show O1 with coordination 1.00 although it lists four neighbours.
      for (int p = 0; p < 4; ++p)
        if (p != o) neighbours.Of_Atom[o + 1].push_back({p + 2, 2.65f, 0.0f});
    }
    Reset_Error_Bvs();
    Set_Bond_Valence_Table(list);
  }
  // Runs the listing with the current neighbours, so a test may alter distances or deviations
  // after construction and then call this, several times if needed with different options.
  std::vector<std::string> Listing(const Calc_BVS_Options& options) const {
    return Test_Support::Written_Lines([&](int u) { Calc_BVS(list, neighbours, u, options); });
  }
};

// The start line itself is element 0 of the result, so results[1] is the line that follows it.
// When the start line is not found the failure is recorded and the result is empty, hence the size
// check before indexing.
std::vector<std::string> After(const std::vector<std::string>& lines, const std::string& start,
                               std::size_t count) {
  const auto it = std::find(lines.begin(), lines.end(), start);
  EXPECT_NE(it, lines.end()) << start;
  if (it == lines.end()) return {};
  return {it, std::min(lines.end(), it + static_cast<long>(count))};
}

}  // namespace

// ---------------------------------------------------------------------------
// Sums, listing and summary
// ---------------------------------------------------------------------------

TEST(BvsSums, RegularTetrahedronListingAndSummary) {
  // 1.624 is the d0 of the SI+4 O-2 pair, so s = exp(0) = 1 for each bond. The four bonds add up
  // to 4, the charge of silicon, and both deviations vanish.
  const Tetrahedron t({1.624f, 1.624f, 1.624f, 1.624f});
  const std::string code = Temp("FAP");
  // The blanks after the code must be trimmed by the routine: the summary is later looked up under
  // the code without them.
  const auto lines = t.Listing({.File_Code = code + "  "});
  ASSERT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  const std::vector<std::string> head = {
      "",
      "  ------------------------------------------------",
      "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}",
      "  ------------------------------------------------",
      "",
      " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
      "   (data read from internal table)",
      "",
      "   Type  1: SI+4 with type  2: O-2  d0= 1.624    B0= 0.370   => Reference: "
      "N.E.Brese and M.O'Keeffe, Acta Cryst. B47, 192-197 (1991) (extrapolated)",
      "   Cation (Eff. radius): SI+4( 0.260)      Anion  (Eff. radius): O-2 ( 1.400)",
      ""};
  ASSERT_GE(lines.size(), head.size());
  std::vector<std::string> first(lines.begin(), lines.begin() + head.size());
  EXPECT_EQ(first, head);
  const std::vector<std::string> si = {
      " => Bond-valence and coordination of atom: Si1  occupancy:  1.000(  0)",
      "    -------------------------------------------------------------------",
      "",
      " (Si1 )-(O1  ) :  1.6240(   0)   1.000(  0)",
      " (Si1 )-(O2  ) :  1.6240(   0)   1.000(  0)",
      " (Si1 )-(O3  ) :  1.6240(   0)   1.000(  0)",
      " (Si1 )-(O4  ) :  1.6240(   0)   1.000(  0)",
      "",
      " Coordination number:     4      Eff.Coor. number:  4.00  for atom: Si1 "};
  EXPECT_EQ(After(lines, si[0], si.size()), si);
  const auto results = After(lines, si.back(), 10);
  ASSERT_EQ(results.size(), 10u);
  // The line is compared only up to the distortion, which is a rounding residue of float averages
  // rather than an exact zero, and is therefore read as a number with a tolerance below.
  EXPECT_EQ(results[1].substr(0, 41), " Average distance  :  1.6240(   0)  Disto");
  EXPECT_NEAR(std::stod(results[1].substr(50, 8)), 0.0, 2e-3);
  EXPECT_EQ(results[2], " Predicted distance:  1.6240        Single bond-valence S= 1.000");
  EXPECT_EQ(results[3], "                                      Valence:    4.000");
  EXPECT_EQ(results[4], "                                         Sums:    4.000(  0)");
  EXPECT_EQ(results[5], " Deviation from the Valence Sum Rule (r1,%dev):   0.000   0.000");
  EXPECT_EQ(results[6], " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
  EXPECT_EQ(results[7], " Deviation from the Equal Valence Rule    (r2):   0.000");
  EXPECT_EQ(results[8], " {r2=<sij-<sij>>rms}");
  // Only the fixed text of the last index line is compared; its value follows after column 80.
  EXPECT_EQ(lines.back().substr(0, 80),
            " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=");
  // The summary: banner, title, heading, one line per bonded atom, indices.
  const auto summary = Read_Lines(code + "_sum.bvs");
  std::filesystem::remove(code + "_sum.bvs");
  // Three heading lines, one line for each of the five bonded atoms and four index lines make 12.
  ASSERT_EQ(summary.size(), 3u + 5 + 4);
  EXPECT_EQ(summary[0], "  Subroutine Calc_BVS (Orbelix, version: March-2005)");
  EXPECT_EQ(summary[1], "  Title: Summary of Bond-Valence calculations for file: " + code + ".cfl");
  EXPECT_EQ(summary[2],
            "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");
  EXPECT_EQ(summary[3].substr(0, 32), "    Si1       4.00  1.6240(   0)");
  // Columns 32 to 45 hold the distortion and are skipped, for the same rounding reason as in the
  // listing.
  EXPECT_EQ(summary[3].substr(46), "       4.000       4.000(  0)");
  EXPECT_EQ(summary[4].substr(0, 32), "    O1        1.00  1.6240(   0)");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(summary[8 + i], lines[lines.size() - 4 + i]);
}

TEST(BvsSums, HalfBondAndDeviations) {
  // Lengthening a bond by B0 ln 2 halves its valence: 1.624 + 0.37 * 0.6931 = 1.8805 gives s =
  // 0.5. The sum is then 3.5, r1 = 3.5 - 4 = -0.5, and the percentage 100 * 0.5 / 4 = 12.5.
  const float far = 1.624f + 0.37f * std::log(2.0f);
  const Tetrahedron t({1.624f, 1.624f, 1.624f, far});
  const auto lines = t.Listing({.File_Code = Temp("half")});
  std::filesystem::remove(Temp("half") + "_sum.bvs");
  const auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("(O4  ) :") != std::string::npos;
  });
  ASSERT_NE(it, lines.end());
  EXPECT_EQ(*it, " (Si1 )-(O4  ) :  1.8805(   0)   0.500(  0)");
  // The search stops at the first such line, which belongs to Si1 because it is the first atom of
  // the list.
  const auto sums = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("Sums:") != std::string::npos;
  });
  EXPECT_EQ(*sums, "                                         Sums:    3.500(  0)");
  EXPECT_EQ(*(sums + 1), " Deviation from the Valence Sum Rule (r1,%dev):  -0.500  12.500");
}

TEST(BvsSums, DeviationsPropagate) {
  Tetrahedron t({1.624f, 1.624f, 1.624f, 1.624f});
  // Only silicon's own list gets deviations; the entries of the oxygens keep zero. Distances are
  // printed with four decimals, so 0.01 appears as 100 in the brackets.
  for (auto& nb : t.neighbours.Of_Atom[0]) nb.Sigma = 0.01f;
  const auto lines = t.Listing({.File_Code = Temp("sigma")});
  std::filesystem::remove(Temp("sigma") + "_sum.bvs");
  // sigma_s = s sigma_d / B0 = 0.027027: 27 in units of 1e-3; the sum's
  // deviation is sqrt(4) times that, the mean distance's 1e4 sqrt(4 1e-4)/4.
  EXPECT_NE(std::find(lines.begin(), lines.end(), " (Si1 )-(O1  ) :  1.6240( 100)   1.000( 27)"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "                                         Sums:    4.000( 54)"),
            lines.end());
}

TEST(BvsSums, BondTestRadiusFactorAndSigns) {
  struct Case {
    float tolerance, factor;
  };
  // Above 0.1 the factor is 1 + tolerance / 100, so 0.11 gives 1.0011 and 30 gives 1.3. At 0.1 and
  // below, zero and negative values included, it falls back to 1.2, the factor of a 20 %
  // tolerance.
  for (const auto& c : std::vector<Case>{
           {20, 1.2f}, {0, 1.2f}, {-5, 1.2f}, {0.1f, 1.2f}, {0.11f, 1.0011f}, {30, 1.3f}}) {
    Bvs_Atom_List a;
    a.Tolerance = c.tolerance;
    EXPECT_FLOAT_EQ(Radius_Factor(a), c.factor) << c.tolerance;
  }
  // A cation whose listed neighbours are all cations: the two warning
  // lines, no summary line, and GII still divided by all the atoms.
  auto a = List_Of({{"Na1", "Na", 1}, {"Cl1", "Cl", -1}, {"K1", "K", 1}});
  Set_Bond_Valence_Table(a);
  Bvs_Neighbour_Lists nb;
  // Na1 and Cl1 list each other, while K1 lists only Na1, a cation like itself, and so finds no
  // bond at any distance.
  nb.Of_Atom = {{{2, 2.82f, 0}}, {{1, 2.82f, 0}}, {{1, 3.0f, 0}}};
  const std::string code = Temp("lonely");
  const auto lines =
      Test_Support::Written_Lines([&](int u) { Calc_BVS(a, nb, u, {.File_Code = code}); });
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "  => Warning!! atom: K1                   is non-coordinated"),
            lines.end());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "     Increase the tolerance factor for ionic radii"),
      lines.end());
  const auto summary = Read_Lines(code + "_sum.bvs");
  std::filesystem::remove(code + "_sum.bvs");
  // Three heading lines, the lines of Na1 and Cl1, and four index lines; K1 gets none.
  EXPECT_EQ(summary.size(), 3u + 2 + 4);
  // GII = 100 sqrt(sum r1^2 / 3) with r1 of Na and Cl alike.
  const float v = std::exp((2.15f - 2.82f) / 0.37f);
  // With v = exp(-0.67 / 0.37) = 0.1635 the index is 100 * sqrt(2 * 0.6997 / 3) = 68.30. K1 counts
  // in the divisor but adds no deviation of its own; taking it in with r1 = -1 would give 89.43.
  const float gii = 100.0f * std::sqrt(2 * (v - 1) * (v - 1) / 3);
  // The first of the four closing index lines, with its value starting at column 81.
  EXPECT_NEAR(std::stof(lines[lines.size() - 4].substr(81, 7)), gii, 0.01f);
}

TEST(BvsSums, ZeroChargeCountsAsPositiveAndLastSpeciesPredicts) {
  // A neighbour of charge 0 bonds with anions only.
  auto a = List_Of({{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"F1", "F", -1}});
  Set_Bond_Valence_Table(a);
  a.Atom[0].charge = 0.0f;  // after the species set-up, as a refinement may leave it
  Bvs_Neighbour_Lists nb;
  nb.Of_Atom = {{{2, 2.0f, 0}, {3, 1.9f, 0}}, {{1, 2.0f, 0}}, {{1, 1.9f, 0}}};
  // The listing needs the formal charge of 3 to predict a distance, so it works on a copy with the
  // charge put back, while the list with charge 0 is kept for the cost routine further down.
  const auto r = [&] {
    Bvs_Atom_List b = a;
    b.Atom[0].charge = 3.0f;
    return b;
  }();
  const std::string code = Temp("zero");
  const auto lines =
      Test_Support::Written_Lines([&](int u) { Calc_BVS(r, nb, u, {.File_Code = code}); });
  std::filesystem::remove(code + "_sum.bvs");
  // Two anion species: the predicted distance uses the last one met (F-1).
  const float s = 3.0f / 2;
  const float dp = 1.679f - 0.37f * std::log(s);
  const auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind(" Predicted distance:", 0) == 0;
  });
  ASSERT_NE(it, lines.end());
  EXPECT_NEAR(std::stof(it->substr(20, 8)), dp, 1e-4f);
  float gii = 0, energy = 0;
  Bvs_Coulomb_Cost(a, nb, gii, energy);
  // The cost routines leave the number of bonds found for an atom in vars[2], overwriting what the
  // list held there.
  EXPECT_FLOAT_EQ(a.Atom[0].vars[2], 2.0f) << "charge 0 bonds with both anions";
}

TEST(BvsSums, ExternalPairsAndTheirErrors) {
  // 1.7 equals the d0 of the external pair used below, so that pair makes the sum exactly 4
  // whatever its B0; the table's 1.624 would give less.
  const Tetrahedron t({1.7f, 1.7f, 1.7f, 1.7f});
  const std::string code = Temp("pairs");
  // A pair count without pair lines changes the heading but raises no error.
  auto lines = t.Listing({.N_Pairs = 3, .File_Code = code});
  EXPECT_EQ(lines[6], "   (read from external conditions)");
  EXPECT_FALSE(Err_Bvs);
  const std::vector<std::string> pairs = {"SI+4 O-2 1.70 0.40"};
  lines = t.Listing({.N_Pairs = 1, .Pair_Lines = pairs, .File_Code = code});
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "                                         Sums:    4.000(  0)"),
            lines.end());
  // The species are named but the two numbers are absent. This sets the error, yet the listing
  // still runs to the end, as the coordination line checked below shows.
  const std::vector<std::string> bad = {"SI+4 O-2"};
  lines = t.Listing({.N_Pairs = 1, .Pair_Lines = bad, .File_Code = code});
  EXPECT_TRUE(Err_Bvs);
  EXPECT_EQ(Err_Bvs_Mess, "Cation-Anion d0 and B0 parameters must be provided");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " Coordination number:     4      Eff.Coor. number:  4.00  for atom: Si1 "),
            lines.end())
      << "the sums are computed in any case";
  std::filesystem::remove(code + "_sum.bvs");
  // Without a code the summary is summary.bvs in the working directory.
  const auto here = std::filesystem::current_path();
  const auto dir = std::filesystem::path(Temp("dir"));
  std::filesystem::create_directories(dir);
  // The working directory belongs to the whole process, so the previous one is saved first and put
  // back as soon as the relative file name has been read.
  std::filesystem::current_path(dir);
  t.Listing({});
  const auto summary = Read_Lines("summary.bvs");
  std::filesystem::current_path(here);
  // A failing ASSERT leaves the test at once. Placed before the directory is restored, it would
  // make later tests run in the temporary directory.
  ASSERT_GE(summary.size(), 2u);
  EXPECT_EQ(summary[1], "  Title: Summary of Bond-Valence calculations ");
  std::filesystem::remove_all(dir);
  // A summary that cannot be written is reported; the listing is complete.
  lines = t.Listing({.File_Code = "/nonexistent-directory/x"});
  EXPECT_TRUE(Err_Bvs);
  EXPECT_EQ(Err_Bvs_Mess, "Summary file /nonexistent-directory/x_sum.bvs cannot be written");
  EXPECT_EQ(lines.back().substr(0, 20), " =>  Normalized   GI");
}

TEST(BvsCosts, RepulsionAndIndices) {
  auto a = List_Of({{"Na1", "Na", 1}, {"Na2", "Na", 1}, {"Cl1", "Cl", -1}});
  Set_Bond_Valence_Table(a);
  // The contact distance of two Na ions, from the radius of the first species. The two sodiums are
  // placed at 0.8 of it, close enough to count as repelling each other.
  const float rr = a.Radius[0] + a.Radius[0];
  Bvs_Neighbour_Lists nb;
  nb.Of_Atom = {{{2, 0.8f * rr, 0}, {3, 2.82f, 0}}, {{1, 0.8f * rr, 0}}, {{1, 2.82f, 0}}};
  float gii = -1, repulsion = -1;
  Bvs_Global_Cost(a, nb, gii, &repulsion);
  EXPECT_FLOAT_EQ(repulsion, 2.0f) << "one from each side of the pair";
  const float v = std::exp((2.15f - 2.82f) / 0.37f);
  // GII(a) = 100 sum |r1| m w / Total_Atoms: Na1 and Cl1 bonded, Na2 with V 0.
  EXPECT_NEAR(gii, 100.0f * (2 * (1 - v) + 1) / 3, 1e-3f);
  float rms = 0;
  // The last argument selects the root-mean-square form, and the repulsion may be left out with a
  // null pointer. The same deviations then give 100 * sqrt((2 * 0.6997 + 1) / 3) = 89.43.
  Bvs_Global_Cost(a, nb, rms, nullptr, true);
  EXPECT_NEAR(rms, 100.0f * std::sqrt((2 * (1 - v) * (1 - v) + 1) / 3), 1e-3f);
  EXPECT_FLOAT_EQ(a.Atom[1].vars[2], 0.0f);
  EXPECT_FLOAT_EQ(a.Atom[0].vars[2], 1.0f);
  float energy = 0;
  Bvs_Coulomb_Cost(a, nb, gii, energy);
  // Only the like-signed Na-Na pair contributes, once from each side: the inverse distance plus
  // (contact / distance)^18. For 0.8 of the contact the second term is 1.25^18 = 55.51, so it
  // outweighs the first by far.
  EXPECT_NEAR(energy, 2 * (1 / (0.8f * rr) + std::pow(1 / 0.8f, 18.0f)), 1e-3f);
}

// ---------------------------------------------------------------------------
// Textbook structures against pymatgen
// ---------------------------------------------------------------------------

namespace {

// One reference crystal: the atoms are those of the asymmetric unit, expanded later by the
// operators of the group, and sums holds the expected valence sum by atom label.
struct Structure {
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  std::vector<Atom_Spec> atoms;
  std::vector<std::string> pair_lines;
  std::map<std::string, double> sums;
};

// Reads the tables of the reference file into structures keyed by name. The atoms must be read
// before the pairs, since the pair lines take their charges from the atoms.
std::map<std::string, Structure> Structures() {
  const auto ref = Test_Support::Read_Reference("bvs_reference.txt");
  std::map<std::string, Structure> out;
  for (const auto& r : ref.at("bvstruct")) {
    auto& s = out[r[0]];
    ORBX_Cell::Build_Cell_Metrics({std::stof(r[1]), std::stof(r[2]), std::stof(r[3])},
                                  {std::stof(r[4]), std::stof(r[5]), std::stof(r[6])}, s.cell);
    std::string symbol = r[7];
    // The reference file writes the blanks of a space-group symbol as underscores, so that the
    // symbol stays one column.
    std::replace(symbol.begin(), symbol.end(), '_', ' ');
    ORBX_Space_Groups::Set_SpaceGroup(symbol, s.group);
    EXPECT_FALSE(ORBX_Space_Groups::Symmetry_Error) << symbol;
  }
  for (const auto& r : ref.at("bvatom"))
    out[r[0]].atoms.push_back(
        {r[1], r[2], std::stof(r[3]), {std::stof(r[4]), std::stof(r[5]), std::stof(r[6])}});
  for (const auto& r : ref.at("bvpair")) {
    // Species names are in capitals in the pair lines, whereas the atoms carry the usual chemical
    // symbols, as in Si and SI+4.
    auto upper = [](std::string e) {
      for (auto& c : e) c = static_cast<char>(std::toupper(c));
      return e;
    };
    auto& s = out[r[0]];
    int qc = 0, qa = 0;
    for (const auto& a : s.atoms) {
      if (a.symbol == r[1]) qc = static_cast<int>(a.charge);
      if (a.symbol == r[2]) qa = static_cast<int>(a.charge);
    }
    // Only the cation needs an explicit plus sign, because to_string already writes the minus of
    // the anion: charges 4 and -2 give "SI+4 O-2" followed by d0 and B0.
    s.pair_lines.push_back(upper(r[1]) + "+" + std::to_string(qc) + " " + upper(r[2]) +
                           std::to_string(qa) + " " + r[3] + " " + r[4]);
  }
  for (const auto& r : ref.at("bvsum")) out[r[0]].sums[r[1]] = Number(r[2]);
  return out;
}

// Every image of every atom within `radius` of each atom, as a distance
// listing gives them (images repeated by site symmetry counted once).
Bvs_Neighbour_Lists Neighbours(const Structure& s, float radius) {
  Bvs_Neighbour_Lists nb;
  nb.Of_Atom.resize(s.atoms.size());
  const auto& g = s.cell.GD;
  for (std::size_t t = 0; t < s.atoms.size(); ++t) {
    // The distinct positions of atom t in one cell, folded into 0 to 1. On a special position
    // several operators give the same point, and keeping duplicates would count its bonds more
    // than once.
    std::vector<std::array<double, 3>> images;
    for (const auto& op : s.group.Operators) {
      const auto y = ORBX_Space_Groups::Apply_Symmetry_Op(op, s.atoms[t].x);
      std::array<double, 3> w = {y[0] - std::floor(y[0]), y[1] - std::floor(y[1]),
                                 y[2] - std::floor(y[2])};
      bool again = false;
      for (const auto& v : images) {
        double d = 0;
        // The remainder measures the difference to the nearest whole cell, so 0.999999 and 0 are
        // recognised as the same point although folding put them at opposite ends of the cell.
        for (int c = 0; c < 3; ++c) d += std::abs(std::remainder(v[c] - w[c], 1.0));
        again = again || d < 1e-5;
      }
      if (!again) images.push_back(w);
    }
    for (std::size_t i = 0; i < s.atoms.size(); ++i)
      for (const auto& w : images)
        for (int a = -3; a <= 3; ++a)
          for (int b = -3; b <= 3; ++b)
            for (int c = -3; c <= 3; ++c) {
              // The images are folded into the cell but atom i is taken as listed. For an atom
              // inside the cell, offsets of -3 to 3 reach at least two whole cells to either side;
              // an atom listed far outside would lose neighbours.
              const double d[3] = {w[0] + a - s.atoms[i].x[0], w[1] + b - s.atoms[i].x[1],
                                   w[2] + c - s.atoms[i].x[2]};
              double q = 0;
              // The differences are fractional, so the squared length needs the metric tensor; a
              // plain sum of squares would not be a distance, least of all in a cell with oblique
              // axes.
              for (int m = 0; m < 3; ++m)
                for (int n = 0; n < 3; ++n) q += d[m] * g[m][n] * d[n];
              const double dist = std::sqrt(q);
              // The lower limit drops the atom itself, which the search meets at distance zero,
              // but keeps its translated and symmetry-related copies. The index stored is t + 1,
              // as neighbour lists count from 1.
              if (dist > 0.001 && dist <= radius)
                nb.Of_Atom[i].push_back({static_cast<int>(t + 1), static_cast<float>(dist), 0.0f});
            }
  }
  return nb;
}

// The sum of each atom as the listing shows it.
std::map<std::string, float> Listed_Sums(const Bvs_Atom_List& a,
                                         const std::vector<std::string>& lines) {
  std::map<std::string, float> sums;
  std::string atom;
  for (const auto& l : lines) {
    // The label starts at column 43, right after the fixed text, and is read four characters wide;
    // trailing blanks are removed before it becomes a key.
    if (l.rfind(" => Bond-valence and coordination of atom: ", 0) == 0) atom = l.substr(43, 4);
    if (l.find("Sums:") != std::string::npos) {
      while (!atom.empty() && atom.back() == ' ') atom.pop_back();
      // An atom whose block has no such line gets no entry, so callers check that a label is
      // present before using at().
      sums[atom] = std::stof(l.substr(48, 8));
    }
  }
  (void)a;
  return sums;
}

// The sums of the listing against pymatgen's, from the neighbour lists
// given or (none given) from the coordination arrays.
void Expect_Pymatgen_Sums(const std::string& name, const Structure& s, const Bvs_Atom_List& a,
                          const Bvs_Neighbour_Lists* nb) {
  const std::string code = Temp(name + (nb ? "" : "_arrays"));
  const Calc_BVS_Options options = {.N_Pairs = static_cast<int>(s.pair_lines.size()),
                                    .Pair_Lines = s.pair_lines,
                                    .File_Code = code};
  const auto lines = Test_Support::Written_Lines([&](int u) {
    // A null pointer selects the overload that reads the coordination arrays of the geometry
    // module, which the caller must have filled for the same atoms beforehand.
    if (nb)
      Calc_BVS(a, *nb, u, options);
    else
      Calc_BVS(a, u, options);
  });
  std::filesystem::remove(code + "_sum.bvs");
  // A fatal failure leaves only this helper; the calling test goes on with its next structure.
  ASSERT_FALSE(Err_Bvs) << name << ": " << Err_Bvs_Mess;
  const auto sums = Listed_Sums(a, lines);
  for (const auto& [label, want] : s.sums) {
    ASSERT_TRUE(sums.count(label)) << name << " " << label;
    // The fixed part covers the three printed decimals and the relative part the float arithmetic:
    // a sum of 4 may differ by 0.0023.
    EXPECT_NEAR(sums.at(label), want, 1.5e-3 + 2e-4 * want) << name << " " << label;
  }
}

}  // namespace

TEST(BvsTextbook, SumsAgreeWithPymatgenWithItsParameters) {
  // The cut-off comes from the reference file, so both sums include neighbours up to the same
  // distance; another radius would change the sums through the long, weak bonds.
  const float radius =
      std::stof(Test_Support::Read_Reference("bvs_reference.txt").at("radius")[0][0]);
  for (const auto& [name, s] : Structures()) {
    // A tolerance wide enough that every neighbour of opposite sign within
    // the radius bonds, as in pymatgen's sums.
    auto a = List_Of(s.atoms, 300.0f);
    Set_Bond_Valence_Table(a);
    const auto nb = Neighbours(s, radius);
    Expect_Pymatgen_Sums(name, s, a, &nb);
  }
}

// The sums that read the coordination arrays: the same structures with
// every atom moved by whole cells, off the cell or beyond its far side,
// where a translation range about 0 once lost neighbours.
TEST(BvsTextbook, SumsFromTheCoordinationArraysOfAtomsOffTheCell) {
  const float radius =
      std::stof(Test_Support::Read_Reference("bvs_reference.txt").at("radius")[0][0]);
  for (const auto& [name, s] : Structures()) {
    std::vector<Atom_Spec> moved = s.atoms;
    for (std::size_t i = 0; i < moved.size(); ++i) {
      // Whole-cell shifts leave the crystal unchanged, so the same reference sums apply. Atoms of
      // even and odd index move in opposite directions, which puts neighbours in the list (3, -2,
      // 3) cells further apart than before.
      const std::array<float, 3> shift =
          i % 2 == 0 ? std::array<float, 3>{1, -1, 2} : std::array<float, 3>{-2, 1, -1};
      for (int c = 0; c < 3; ++c) moved[i].x[c] += shift[c];
    }
    auto a = List_Of(moved, 300.0f);
    Set_Bond_Valence_Table(a);
    // The coordination search needs only labels and positions. The atoms are kept in the order of
    // the bond-valence list, because the arrays refer to them by number.
    ORBX_Atoms::Atom_Array atoms;
    ORBX_Atoms::Allocate_Atom_List(static_cast<int>(moved.size()), atoms);
    for (std::size_t i = 0; i < moved.size(); ++i) {
      atoms.atom[i].label = moved[i].label;
      atoms.atom[i].x = moved[i].x;
    }
    int max = 0;
    // This call comes first because it sizes the arrays for the radius and returns in max the
    // limit that Compute_Coordination takes.
    ORBX_Geometry::Allocate_Coordination(atoms.natoms, s.group.Multiplicity, radius, max);
    ORBX_Geometry::Compute_Coordination(max, radius, s.cell, s.group, atoms);
    ASSERT_FALSE(ORBX_Geometry::Err_Geom) << name << ": " << ORBX_Geometry::Err_Geom_Mess;
    Expect_Pymatgen_Sums(name, s, a, nullptr);
  }
}

TEST(BvsTextbook, InternalTableGivesTheFormalValences) {
  // The transcribed NaCl parameters and the extrapolated ones of Ti, Sr and
  // Al: within 15 % of the formal charges (Al in corundum, by the
  // extrapolation, 13 % high).
  for (const auto& [name, s] : Structures()) {
    auto a = List_Of(s.atoms, 20.0f);
    Set_Bond_Valence_Table(a);
    ASSERT_FALSE(Err_Bvs) << name << ": " << Err_Bvs_Mess;
    // The search radius only limits the candidates; with the tolerance of 20 % it is the bond test
    // that decides which of them are summed.
    const auto nb = Neighbours(s, 3.5f);
    const std::string code = Temp(name + "_internal");
    const auto lines =
        Test_Support::Written_Lines([&](int u) { Calc_BVS(a, nb, u, {.File_Code = code}); });
    std::filesystem::remove(code + "_sum.bvs");
    const auto sums = Listed_Sums(a, lines);
    for (const auto& atom : s.atoms)
      if (atom.charge > 0) {
        ASSERT_TRUE(sums.count(atom.label)) << name << " " << atom.label;
        // The margin grows with the charge: 0.6 for a charge of 4, and 0.45 for 3, where a sum 13
        // % too high is 3.39.
        EXPECT_NEAR(sums.at(atom.label), atom.charge, 0.15 * atom.charge)
            << name << " " << atom.label;
      }
  }
}

// ---------------------------------------------------------------------------
// Map
// ---------------------------------------------------------------------------

namespace {

// A small cubic cell with Fe at the corner, the probe species at the centre and O at the edge
// midpoints, shared by the map tests.
struct Map_Case {
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  Bvs_Atom_List list;
  Map_Case() {
    ORBX_Cell::Build_Cell_Metrics({4.2f, 4.2f, 4.2f}, {90, 90, 90}, cell);
    ORBX_Space_Groups::Set_SpaceGroup("P m -3 m", group);
    list = List_Of({{"Fe1", "Fe", 3, {0, 0, 0}},
                    {"li+1", "Li", 1, {0.5f, 0.5f, 0.5f}},
                    {"O1", "O", -2, {0.5f, 0, 0}}});
    Set_Bond_Valence_Table(list);
    const std::vector<std::string> line = {"LI+1 O-2 1.466 0.37"};
    // This comes after the internal table so that the given Li-O parameters replace the table's,
    // and the expected map values can be worked out from 1.466 and 0.37.
    Set_Bond_Valence_Pairs(list, 1, line);
  }
};

}  // namespace

TEST(BvsMap, ProbeSpeciesAndFileLayout) {
  Map_Case m;
  ASSERT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  const std::string code = Temp("map");
  // The probe is given in lower case and the code with a trailing blank; the file must show LI+1
  // and be found under the trimmed name.
  Calc_Bvs_Map(m.list, m.group, m.cell, code + " ", 4, 3, 2, "li+1", 3.0f);
  ASSERT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  const auto lines = Read_Lines(code + ".map");
  std::filesystem::remove(code + ".map");
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "BVS Map Calculations using Valtren Program");
  EXPECT_EQ(lines[1], "BVS Map for species LI+1");
  EXPECT_EQ(lines[2], "CELL       4.2000      4.2000      4.2000     90.000  90.000  90.000");
  EXPECT_EQ(lines[3], "SPGR  P m -3 m");
  EXPECT_EQ(lines[4], "! List ot atoms  ");
  EXPECT_EQ(lines[5],
            "Atom Fe1  Fe            0.00000     0.00000     0.00000     0.00000     1.00000");
  EXPECT_EQ(lines[6].substr(0, 19), "Atom li+1  Li      ");
  EXPECT_EQ(lines[8], "! List ot favourable positions for inserting the species LI+1");
  std::size_t at = 9;
  while (at < lines.size() && lines[at][0] == '#') ++at;
  EXPECT_LE(at - 9, 4u) << "at most ndimx favourable positions";
  EXPECT_EQ(lines[at], "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
  EXPECT_EQ(lines[at + 1], "GRID      4     3     2     0     3     0     2     0     1");
  EXPECT_EQ(lines[at + 2], "DENSITY_MAP");
  // Three lines close the header, and 4 * 3 * 2 = 24 values fill three more.
  ASSERT_EQ(lines.size(), at + 3 + 3);  // 24 values, eight to a line
  // The first value: the probe at the origin, on the iron, which sums over
  // every cell atom but the atom labelled as the probe: Fe at 0 with the
  // pair Li-Fe (no parameter: d0 0, B0 0.37) and six O at 2.1.
  const float want = 1.0f + 6 * std::exp((1.466f - 2.1f) / 0.37f);
  // The expected value is 1 + 6 * exp(-0.634 / 0.37) = 2.0814. The next oxygens lie at 4.70,
  // outside the reach of 3.0, and a value takes 12 columns.
  EXPECT_NEAR(std::stof(lines[at + 3].substr(0, 12)), want, 2e-4f);
}

// In an oblique cell the reach of Max_Distance along an axis is
// Max_Distance a*, more than Max_Distance / a: the map sums every image
// within reach (the shorter reach left one of the six images of O1 within
// 3 A of the origin out).
TEST(BvsMap, SumsEveryImageWithinReachInAnObliqueCell) {
  ORBX_Cell::Cell_Type cell;
  // With edges of 3.4 and angles of 60 degrees the lattice planes are only 2.776 apart, so a reach
  // of 3 spans 3 / 2.776 = 1.08 cells along an axis, not 3 / 3.4 = 0.88.
  ORBX_Cell::Build_Cell_Metrics({3.4f, 3.4f, 3.4f}, {60, 60, 60}, cell);
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Set_SpaceGroup("P 1", group);
  auto list = List_Of({{"li+1", "Li", 1, {0.5f, 0.5f, 0.5f}}, {"O1", "O", -2, {0.5f, 0, 0}}});
  Set_Bond_Valence_Table(list);
  const std::vector<std::string> pair = {"LI+1 O-2 1.466 0.37"};
  Set_Bond_Valence_Pairs(list, 1, pair);
  ASSERT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  const std::string code = Temp("oblique");
  Calc_Bvs_Map(list, group, cell, code, 2, 2, 2, "li+1", 3.0f);
  ASSERT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  const auto lines = Read_Lines(code + ".map");
  std::filesystem::remove(code + ".map");
  const auto grid = std::find(lines.begin(), lines.end(), "DENSITY_MAP");
  ASSERT_NE(grid, lines.end());
  ASSERT_NE(grid + 1, lines.end());
  // Every image of O1 within 3 A of the origin, found over a wide box.
  double want = 0;
  int images = 0;
  for (int a = -4; a <= 4; ++a)
    for (int b = -4; b <= 4; ++b)
      for (int c = -4; c <= 4; ++c) {
        const double x[3] = {0.5 + a, 0.0 + b, 0.0 + c};
        double q = 0;
        for (int m = 0; m < 3; ++m)
          for (int n = 0; n < 3; ++n) q += x[m] * cell.GD[m][n] * x[n];
        const double d = std::sqrt(q);
        if (d > 3.0) continue;
        want += std::exp((1.466 - d) / 0.37);
        ++images;
      }
  // Checks the test's own geometry: two images lie at 1.70 and four at 2.94. Their sum is about
  // 1.136, and losing one of the far ones would lower it by 0.018, well above the tolerance used
  // below.
  EXPECT_EQ(images, 6);
  EXPECT_NEAR(std::stof((grid + 1)->substr(0, 12)), want, 2e-4 * want);
}

TEST(BvsMap, ProbesThatAreNoSpeciesAndEmptyGrids) {
  Map_Case m;
  const std::string code = Temp("nomap");
  Reset_Error_Bvs();
  // A grid dimension of zero is no error: the call returns without writing a file.
  Calc_Bvs_Map(m.list, m.group, m.cell, code, 0, 3, 2, "LI+1", 3.0f);
  EXPECT_FALSE(Err_Bvs);
  EXPECT_FALSE(std::filesystem::exists(code + ".map"));
  // The species is checked before the file is created, so an unknown probe leaves nothing on disk.
  Calc_Bvs_Map(m.list, m.group, m.cell, code, 4, 3, 2, "ZN+2", 3.0f);
  EXPECT_TRUE(Err_Bvs);
  EXPECT_EQ(Err_Bvs_Mess, "The point atom ZN+2 is not in the Species Table");
  EXPECT_FALSE(std::filesystem::exists(code + ".map"));
  // The element is matched whole and the sign respected: an oxide probe
  // does not take the cobalt cation whose name contains an O.
  auto co = List_Of({{"Co1", "Co", 2, {0, 0, 0}}, {"O1", "O", -2, {0.5f, 0, 0}}});
  Set_Bond_Valence_Table(co);
  Reset_Error_Bvs();
  Calc_Bvs_Map(co, m.group, m.cell, code, 2, 2, 2, "O-2", 3.0f);
  EXPECT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  const auto lines = Read_Lines(code + ".map");
  std::filesystem::remove(code + ".map");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "BVS Map for species O-2");
  Reset_Error_Bvs();
  Calc_Bvs_Map(co, m.group, m.cell, code, 2, 2, 2, "S-2", 3.0f);
  // The probe name is padded to four characters in the message, hence the two blanks after S-2.
  EXPECT_EQ(Err_Bvs_Mess, "The point atom S-2  is not in the Species Table");
}

TEST(BvsMap, GridLineAndValueFormats) {
  Map_Case m;
  const std::string code = Temp("grid");
  Calc_Bvs_Map(m.list, m.group, m.cell, code, 20, 30, 40, "LI+1", 2.2f);
  const auto lines = Read_Lines(code + ".map");
  std::filesystem::remove(code + ".map");
  const auto grid = std::find(lines.begin(), lines.end(), "DENSITY_MAP");
  ASSERT_NE(grid, lines.end());
  // The line gives the three grid sizes and then the first and last index along each axis, the
  // last being the size less one.
  EXPECT_EQ(*(grid - 1), "GRID     20    30    40     0    19     0    29     0    39");
  // 20 * 30 * 40 = 24000 values, eight to a line, make exactly 3000 lines. No line is left partly
  // filled, so the width of 8 * 12 = 96 columns holds for the last one too.
  EXPECT_EQ(lines.end() - grid - 1, 3000);
  for (auto it = grid + 1; it != lines.end(); ++it) ASSERT_EQ(it->size(), 96u);
}

TEST(BvsTextbook, CoordinationArraysOfTheDistanceListing) {
  // The road of the programs: the distance listing with deviations fills the
  // geometry module's coordination arrays, which the sums read; the same
  // sums as from the neighbours of the test's own search.
  for (const auto& entry : Structures()) {
    const auto& name = entry.first;
    const auto& s = entry.second;
    auto a = List_Of(s.atoms, 20.0f);
    Set_Bond_Valence_Table(a);
    ORBX_Atoms::Atom_Array atoms;
    ORBX_Atoms::Allocate_Atom_List(static_cast<int>(a.Atom.size()), atoms);
    for (std::size_t i = 0; i < a.Atom.size(); ++i) atoms.atom[i] = a.Atom[i];
    // Called for its side effect of filling the coordination arrays; the listing without neighbour
    // lists below depends on it having run for this structure.
    ORBX_Geometry::Write_Restraints_File(3.5f, 0.0f, s.cell, s.group, atoms);
    const std::string code = Temp(name + "_listing");
    const auto listed =
        Test_Support::Written_Lines([&](int u) { Calc_BVS(a, u, {.File_Code = code}); });
    const auto own = Test_Support::Written_Lines(
        [&](int u) { Calc_BVS(a, Neighbours(s, 3.5f), u, {.File_Code = code}); });
    std::filesystem::remove(code + "_sum.bvs");
    const auto from_arrays = Listed_Sums(a, listed), from_search = Listed_Sums(a, own);
    // Requires a sum for the anions as well as the cations, and a complete map keeps at() in the
    // loop below from throwing.
    ASSERT_EQ(from_arrays.size(), s.atoms.size()) << name;
    for (const auto& [label, v] : from_search) EXPECT_NEAR(from_arrays.at(label), v, 2e-3) << name;
  }
}
