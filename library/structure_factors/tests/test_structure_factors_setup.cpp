// The set-ups, the list tables and their factors, the listings (golden
// text in tests/data), the edges of the list sums and the faults the
// module guards against: tables of another list, lower-case radiation
// keys, the anisotropic factor of a recomputed atom, electrons at s = 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <complex>
#include <string>
#include <vector>

#include "scattering_tables/orbx_element_data.h"
#include "structure_factors/orbx_structure_factors.h"
#include "structure_factors/orbx_structure_factors_internal.h"
#include "structure_factors/tests/support/sf_fixtures.h"
#include "text_math/tests/support/test_files.h"

namespace sf = ORBX_Structure_Factors;
namespace ED = ORBX_Element_Data;
using Text_Math_Test_Support::Read_Lines;
using Text_Math_Test_Support::Written_Lines;

namespace {

ORBX_Atoms::Atom_Array Iron_Oxide() {
  auto atoms = SF_Test::Atoms_Of({{"Fe", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f, {}},
                                  {"O", {0.3f, 0.1f, 0.4f}, 0.8f, 1.0f, {}},
                                  {"Fe", {0.6f, 0.7f, 0.1f}, 0.6f, 1.0f, {}}});
  atoms.atom[0].scatt_symbol = "FE+3";
  atoms.atom[2].scatt_symbol = "fe+3";
  return atoms;
}

ORBX_Hkl::Reflection_Array Small_List() {
  return SF_Test::Reflections_Of({{{1, 1, 0}, 0.12f, {}},
                                  {{2, 0, 1}, 0.21f, {}},
                                  {{1, 3, 2}, 0.33f, {}},
                                  {{4, 2, 2}, 0.45f, {}}});
}

void Expect_Golden(const std::vector<std::string>& lines, const std::string& name) {
  EXPECT_EQ(lines, Read_Lines(SF_Test::Data_Path(name))) << name;
}

// ---------------------------------------------------------------------------
// Set-up of the one-reflection family
// ---------------------------------------------------------------------------

TEST(Setup, SpeciesFromScatteringSymbols) {
  const auto atoms = Iron_Oxide();
  sf::Scattering_Factors_Alloc(atoms, "XRA", 1.5406f);
  ASSERT_FALSE(sf::SF_Error_Flag) << sf::SF_Error_Message;
  EXPECT_EQ(sf::Num_Species, 2);  // "FE+3" and "fe+3" are one entry
  EXPECT_EQ(sf::Species_Of_Atom, (std::vector<int>{1, 2, 1}));
  ED::Fill_Xray_Formfactor_Table();
  const auto& entry = ED::Xray_Formfactor_Table[ED::Xray_Formfactor_Row_Of("fe+3") - 1];
  EXPECT_EQ(sf::Coeff_C[0], entry.C);
  EXPECT_EQ(sf::Coeff_A[0], entry.A);
  EXPECT_EQ(sf::Coeff_Z[0], 26.0f);
  ED::Free_Xray_Formfactor_Table();
  EXPECT_TRUE(sf::SF_Tables_Ready);
}

// The anomalous column is the nearest K-alpha1 line; a tie takes the
// earlier column; no wavelength leaves f' and f'' at zero.
TEST(Setup, AnomalousColumnByWavelength) {
  const auto atoms = Iron_Oxide();
  ED::Fill_Anomalous_Table();
  const auto fe = ED::Anomalous_Table[ED::Anomalous_Row_Of("fe") - 1];
  ED::Free_Anomalous_Table();
  struct Row {
    std::optional<float> lambda;
    int column;  // 0: none
  };
  for (const Row& r : {Row{1.5406f, 3}, Row{0.5f * (2.28988f + 1.93631f), 1},
                       Row{0.71f, 4}, Row{0.3f, 5}, Row{std::nullopt, 0}}) {
    sf::Scattering_Factors_Alloc(atoms, "xra", r.lambda);
    const float fp = r.column ? fe.Fprime[r.column - 1] : 0.0f;
    const float fpp = r.column ? fe.Fdprime[r.column - 1] : 0.0f;
    EXPECT_EQ(sf::AFP[0], fp) << r.column;
    EXPECT_EQ(sf::AFPP[2], fpp) << r.column;
  }
}

TEST(Setup, RadiationKeys) {
  const auto atoms = Iron_Oxide();
  sf::Scattering_Factors_Alloc(atoms, "   nuc");
  EXPECT_EQ(sf::SF_Radiation, "NUC");
  EXPECT_FLOAT_EQ(sf::AFP[0], ED::Fermi_Length_Of("FE  "));
  EXPECT_FLOAT_EQ(sf::AFP[1], ED::Fermi_Length_Of("O   "));
  sf::Scattering_Factors_Alloc(atoms, "Electrons", 1.54f);
  EXPECT_EQ(sf::SF_Radiation, "ELE");
  EXPECT_EQ(sf::AFP, std::vector<float>(3, 0.0f));  // no anomalous terms for electrons
  EXPECT_EQ(sf::Num_Species, 2);
  sf::Scattering_Factors_Alloc(atoms, "gamma");
  EXPECT_EQ(sf::SF_Radiation, "GAM");
  EXPECT_FALSE(sf::SF_Error_Flag);
  EXPECT_EQ(sf::AFP.size(), 3u);
}

TEST(Setup, MissingSpeciesAndFermiLength) {
  auto atoms = Iron_Oxide();
  atoms.atom[1].scatt_symbol = "Xx";
  const auto lines = Written_Lines([&](int u) { sf::Scattering_Factors_Alloc(atoms, "XRA", 1.54f, u); });
  EXPECT_TRUE(sf::SF_Error_Flag);
  EXPECT_EQ(sf::SF_Error_Message, "The Species xx   was not found");
  // The heading was not yet written: a missing species lists nothing.
  EXPECT_TRUE(lines.empty());
  atoms = Iron_Oxide();
  atoms.atom[1].chem_symbol = "Ze";
  sf::Scattering_Factors_Alloc(atoms, "NUC");
  EXPECT_TRUE(sf::SF_Error_Flag);
  EXPECT_EQ(sf::SF_Error_Message, "The Fermi Length of Species ZE   was not found");
  sf::Scattering_Factors_Alloc(Iron_Oxide(), "NUC");
  EXPECT_FALSE(sf::SF_Error_Flag);  // cleared by the next set-up
}

// Listings of the three radiations; an empty atom list lists no species.
TEST(Setup, CoefficientListings) {
  const auto atoms = Iron_Oxide();
  Expect_Golden(Written_Lines([&](int u) { sf::Scattering_Factors_Alloc(atoms, "XRA", 1.5406f, u); }),
                "listing_xray.txt");
  Expect_Golden(Written_Lines([&](int u) { sf::Scattering_Factors_Alloc(atoms, "XRA", std::nullopt, u); }),
                "listing_xray_no_lambda.txt");
  Expect_Golden(Written_Lines([&](int u) { sf::Scattering_Factors_Alloc(atoms, "ELE", std::nullopt, u); }),
                "listing_electrons.txt");
  Expect_Golden(Written_Lines([&](int u) { sf::Scattering_Factors_Alloc(atoms, "NUC", std::nullopt, u); }),
                "listing_neutrons.txt");
  const ORBX_Atoms::Atom_Array none;
  const auto empty = Written_Lines([&](int u) { sf::Scattering_Factors_Alloc(none, "XRA", 1.54f, u); });
  EXPECT_EQ(sf::Num_Species, 0);
  EXPECT_TRUE(sf::AFP.empty());
  ASSERT_EQ(empty.size(), 13u);  // heading, coefficient heading, column head, 3 blank lines
  EXPECT_EQ(empty[7], "   Number of chemically different species:   0");
  EXPECT_EQ(empty[9].substr(0, 7), "   Atom");
}

// ---------------------------------------------------------------------------
// List tables
// ---------------------------------------------------------------------------

// Centric (code 2) and lattice factors: C 2/c multiplies AF0 and AFPP by 4
// for X-rays and AFP by 4 for neutrons; P 21 21 21 leaves them; a centre
// off the origin gives no factor 2.
TEST(ListTables, CentricAndLatticeFactors) {
  const auto atoms = Iron_Oxide();
  const auto list = Small_List();
  sf::Setup_List_Tables(list, atoms, SF_Test::Group_Of("P 21 21 21"), "XRA", 1.5406f);
  const std::vector<float> af0 = sf::AF0.Values, afpp = sf::AFPP, afp = sf::AFP;
  ED::Fill_Xray_Formfactor_Table();
  const auto& fe3 = ED::Xray_Formfactor_Table[ED::Xray_Formfactor_Row_Of("fe+3") - 1];
  EXPECT_NEAR(sf::AF0(0, 2), ED::Xray_Formfactor(fe3, 0.33f) + sf::AFP[0], 1e-5);
  ED::Free_Xray_Formfactor_Table();
  struct Row {
    const char* group;
    float factor;
  };
  for (const Row& r : {Row{"C 2/c", 4.0f}, Row{"P n n n:1", 1.0f}, Row{"P -1", 2.0f}, Row{"F d d d:1", 4.0f}}) {
    sf::Setup_List_Tables(list, atoms, SF_Test::Group_Of(r.group), "XRA", 1.5406f);
    for (std::size_t i = 0; i < af0.size(); ++i) EXPECT_FLOAT_EQ(sf::AF0.Values[i], r.factor * af0[i]) << r.group;
    for (std::size_t j = 0; j < afpp.size(); ++j) {
      EXPECT_FLOAT_EQ(sf::AFPP[j], r.factor * afpp[j]) << r.group;
      EXPECT_FLOAT_EQ(sf::AFP[j], afp[j]) << r.group;  // f' is inside AF0
    }
  }
  sf::Setup_List_Tables(list, atoms, SF_Test::Group_Of("C 2/c"), "NUC");
  EXPECT_FLOAT_EQ(sf::AFP[1], 4.0f * ED::Fermi_Length_Of("O"));
  EXPECT_EQ(sf::AF0.Values, std::vector<float>(af0.size(), 0.0f));
  EXPECT_EQ(sf::AFPP, std::vector<float>(3, 0.0f));
}

TEST(ListTables, OperatorTablesAndEmptyLists) {
  const auto group = SF_Test::Group_Of("P 21/c");
  const auto list = Small_List();
  sf::Setup_List_Tables(list, Iron_Oxide(), group);
  ASSERT_EQ(sf::HR.Rows, 2);
  ASSERT_EQ(sf::HR.Columns, 4);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 2; ++k) {
      const auto& op = group.Operators[static_cast<std::size_t>(k)];
      EXPECT_EQ(sf::HR(k, i), ORBX_Hkl::Hkl_Times_Rotation_Int(list.Ref[i].H, op.Rotation));
      const auto& h = list.Ref[i].H;
      EXPECT_FLOAT_EQ(sf::HTR(k, i), h[0] * op.Translation[0] + h[1] * op.Translation[1] +
                                         h[2] * op.Translation[2]);
    }
  // No reflections, no atoms: empty tables and no error.
  sf::Setup_List_Tables(ORBX_Hkl::Reflection_Array{}, ORBX_Atoms::Atom_Array{}, group);
  EXPECT_FALSE(sf::SF_Error_Flag);
  EXPECT_TRUE(sf::AF0.Values.empty());
  EXPECT_TRUE(sf::HR.Values.empty());
  // An empty list leaves the records as they are.
  ORBX_Hkl::Reflection_Array empty;
  sf::Compute_List_Structure_Factors(Iron_Oxide(), group, empty);
  EXPECT_EQ(empty.NRef, 0);
  EXPECT_FALSE(sf::SF_Error_Flag);
}

// A missing species in the list family still lists the species found and
// leaves AF0 at zero; the calculation does not sum such tables.
TEST(ListTables, MissingSpeciesStillLists) {
  auto atoms = Iron_Oxide();
  atoms.atom[1].scatt_symbol = "qq";
  auto list = Small_List();
  const auto group = SF_Test::Group_Of("P 21 21 21");
  const auto lines =
      Written_Lines([&](int u) { sf::Setup_List_Tables(list, atoms, group, "XRA", 1.54f, u); });
  EXPECT_TRUE(sf::SF_Error_Flag);
  EXPECT_EQ(sf::SF_Error_Message, "The Species qq   was not found");
  EXPECT_EQ(sf::AF0.Values, std::vector<float>(12, 0.0f));
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[7], "   Number of chemically different species:   1");  // iron
  list.Ref[0].Fc = 7.0f;
  sf::Compute_List_Structure_Factors(atoms, group, list, "XRA", 1.54f);
  EXPECT_TRUE(sf::SF_Error_Flag);
  EXPECT_EQ(list.Ref[0].Fc, 7.0f);  // not overwritten by sums of empty tables
}

// ---------------------------------------------------------------------------
// List sums
// ---------------------------------------------------------------------------

// Centric group: B = 0 without f'', phase 0 or 180; neutrons with a
// negative A give |F| = -A and phase 180.
TEST(ListSums, CentricPhases) {
  const auto group = SF_Test::Group_Of("P -1");
  auto list = Small_List();
  auto atoms = SF_Test::Atoms_Of({{"Mn", {0.0f, 0.0f, 0.0f}, 0.4f, 1.0f, {}}});
  sf::Compute_List_Structure_Factors(atoms, group, list, "NUC");
  for (int i = 0; i < 4; ++i) {
    const auto& r = list.Ref[i];
    ASSERT_LT(r.A, 0.0f);  // manganese scatters neutrons with a negative length
    EXPECT_FLOAT_EQ(r.Fc, -r.A);
    EXPECT_EQ(r.Phase, 180.0f);
    EXPECT_EQ(r.B, 0.0f);
  }
  atoms = Iron_Oxide();
  sf::Compute_List_Structure_Factors(atoms, group, list, "XRA");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.Ref[i].B, 0.0f);
    EXPECT_TRUE(list.Ref[i].Phase == 0.0f || list.Ref[i].Phase == 180.0f);
  }
  // With f'' the centric B is the f'' sum, and |F(h)|^2 = A^2 + B^2.
  sf::Compute_List_Structure_Factors(atoms, group, list, "XRA", 1.54f);
  for (int i = 0; i < 4; ++i) EXPECT_NE(list.Ref[i].B, 0.0f);
}

// "xra" builds the X-ray tables and is summed as "XRA"; a key the module
// does not know makes no sums.
TEST(ListSums, RadiationKeyAsTheSetupReadsIt) {
  const auto group = SF_Test::Group_Of("P 21 21 21");
  auto upper = Small_List(), lower = Small_List(), other = Small_List();
  sf::Compute_List_Structure_Factors(Iron_Oxide(), group, upper, "XRA", 1.54f);
  sf::Compute_List_Structure_Factors(Iron_Oxide(), group, lower, "xra", 1.54f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(upper.Ref[i].Fc, 1.0f);
    EXPECT_EQ(lower.Ref[i].Fc, upper.Ref[i].Fc);
    EXPECT_EQ(lower.Ref[i].Phase, upper.Ref[i].Phase);
  }
  other.Ref[0].Fc = 3.0f;
  sf::Compute_List_Structure_Factors(Iron_Oxide(), group, other, "gamma");
  EXPECT_EQ(other.Ref[0].Fc, 3.0f);
}

// The tables are rebuilt when the reflections, the atoms, the group or
// the radiation are not those they were built for, and after a
// one-reflection set-up replaced AFP and AFPP.
TEST(ListSums, TablesFollowTheirList) {
  const auto p212121 = SF_Test::Group_Of("P 21 21 21");
  const auto p21c = SF_Test::Group_Of("P 21/c");
  const auto fresh = [](const ORBX_Atoms::Atom_Array& atoms, const ORBX_Space_Groups::SpaceGroup_Record& g,
                        ORBX_Hkl::Reflection_Array list, std::optional<std::string_view> key) {
    sf::Setup_List_Tables(list, atoms, g, key, 1.54f);
    sf::Compute_List_Structure_Factors(atoms, g, list, key, 1.54f);
    return list;
  };
  const auto expect_same = [](const ORBX_Hkl::Reflection_Array& a, const ORBX_Hkl::Reflection_Array& b,
                              const char* what) {
    ASSERT_EQ(a.NRef, b.NRef) << what;
    for (int i = 0; i < a.NRef; ++i) {
      EXPECT_EQ(a.Ref[i].A, b.Ref[i].A) << what << " " << i;
      EXPECT_EQ(a.Ref[i].B, b.Ref[i].B) << what << " " << i;
    }
  };
  auto atoms = Iron_Oxide();
  auto list = Small_List();
  sf::Setup_List_Tables(list, atoms, p212121, "XRA", 1.54f);
  // Other reflections.
  auto other = Small_List();
  other.Ref[1].H = {0, 2, 3};
  other.Ref[1].S = 0.27f;
  const auto other_list = other;
  sf::Compute_List_Structure_Factors(atoms, p212121, other, "XRA", 1.54f);
  expect_same(other, fresh(atoms, p212121, other_list, "XRA"), "reflections");
  // Other atoms (one more), another group, another radiation.
  auto more = atoms;
  more.atom.push_back(more.atom[1]);
  more.atom.back().x = {0.9f, 0.45f, 0.15f};
  more.natoms = 4;
  sf::Setup_List_Tables(list, atoms, p212121, "XRA", 1.54f);
  auto by_atoms = Small_List();
  sf::Compute_List_Structure_Factors(more, p212121, by_atoms, "XRA", 1.54f);
  expect_same(by_atoms, fresh(more, p212121, Small_List(), "XRA"), "atoms");
  sf::Setup_List_Tables(list, atoms, p212121, "XRA", 1.54f);
  auto by_group = Small_List();
  sf::Compute_List_Structure_Factors(atoms, p21c, by_group, "XRA", 1.54f);
  expect_same(by_group, fresh(atoms, p21c, Small_List(), "XRA"), "group");
  sf::Setup_List_Tables(list, atoms, p212121, "XRA", 1.54f);
  auto by_radiation = Small_List();
  sf::Compute_List_Structure_Factors(atoms, p212121, by_radiation, "NUC");
  expect_same(by_radiation, fresh(atoms, p212121, Small_List(), "NUC"), "radiation");
  // A one-reflection set-up of other atoms between two list calculations.
  sf::Setup_List_Tables(list, atoms, p212121, "XRA", 1.54f);
  sf::Scattering_Factors_Alloc(more, "NUC");
  auto after_alloc = Small_List();
  sf::Compute_List_Structure_Factors(atoms, p212121, after_alloc, "XRA", 1.54f);
  expect_same(after_alloc, fresh(atoms, p212121, Small_List(), "XRA"), "one-reflection set-up");
}

// Modify_Structure_Factors recomputes the listed atoms: after moving an
// anisotropic atom, mode "CO" gives the full calculation's values (its
// anisotropic factor kept); mode "TH" after changing occupancy and Biso.
TEST(ListSums, ModifyListedAtoms) {
  const auto group = SF_Test::Group_Of("P 21 21 21");
  auto atoms = Iron_Oxide();
  atoms.atom[0].thermal_type = "aniso";
  atoms.atom[0].u = {0.004f, 0.003f, 0.0025f, 0.0004f, 0.0008f, -0.0003f};
  auto list = Small_List();
  sf::Compute_List_Structure_Factors(atoms, group, list, "XRA", 1.54f);
  const auto full = [&](const ORBX_Atoms::Atom_Array& a) {
    auto l = Small_List();
    sf::Compute_List_Structure_Factors(a, group, l, "XRA", 1.54f);
    return l;
  };
  const int listed[] = {1};
  // Unchanged atoms: mode "CO" changes nothing.
  auto same = list;
  sf::Modify_Structure_Factors(same, atoms, group, listed, 1, std::nullopt, "XRA");
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(same.Ref[i].A, list.Ref[i].A, 1e-5 * list.Ref[i].Fc);
  sf::Compute_List_Structure_Factors(atoms, group, list, "XRA", 1.54f);
  atoms.atom[0].x = {0.15f, 0.22f, 0.31f};
  sf::Modify_Structure_Factors(list, atoms, group, listed, 1, " co", "XRA");
  auto expected = full(atoms);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(list.Ref[i].A, expected.Ref[i].A, 1e-5 * expected.Ref[i].Fc) << i;
    EXPECT_NEAR(list.Ref[i].B, expected.Ref[i].B, 1e-5 * expected.Ref[i].Fc) << i;
  }
  sf::Compute_List_Structure_Factors(atoms, group, list, "XRA", 1.54f);
  atoms.atom[0].occ = 0.5f;
  atoms.atom[0].biso = 1.5f;
  sf::Modify_Structure_Factors(list, atoms, group, listed, 1, "th", "XRA");
  expected = full(atoms);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(list.Ref[i].A, expected.Ref[i].A, 1e-5 * expected.Ref[i].Fc) << i;
  // Out-of-range atom numbers are skipped.
  const int bad[] = {0, 9};
  sf::Modify_Structure_Factors(list, atoms, group, bad, 2, "CO", "XRA");
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(list.Ref[i].A, expected.Ref[i].A, 1e-5 * expected.Ref[i].Fc) << i;
}

// ---------------------------------------------------------------------------
// One reflection: edges
// ---------------------------------------------------------------------------

// Electrons at s = 0 give the neutral atom's limit 0.023934 sum a_i b_i,
// not a division by zero, in both families.
TEST(OneReflection, ElectronsAtZeroS) {
  const auto atoms = SF_Test::Atoms_Of({{"O", {0.1f, 0.2f, 0.3f}, 0.0f, 0.5f, {}}});
  const auto group = SF_Test::Group_Of("P 1");
  ED::Fill_Xray_Formfactor_Table();
  const auto& o = ED::Xray_Formfactor_Table[ED::Xray_Formfactor_Row_Of("o") - 1];
  double limit = 0;
  for (int i = 0; i < 4; ++i) limit += 0.023934 * o.A[i] * o.B[i];
  ED::Free_Xray_Formfactor_Table();
  limit *= 0.5;  // the occupancy
  sf::Scattering_Factors_Alloc(atoms, "ELE");
  float at0 = 0;
  sf::Structure_Factors_Calc("S", "E", {0, 0, 0}, 0.0f, atoms, group, at0);
  EXPECT_NEAR(std::sqrt(at0), limit, 1e-5 * limit);
  auto list = SF_Test::Reflections_Of({{{0, 0, 0}, 0.0f, {}}});
  sf::Compute_List_Structure_Factors(atoms, group, list, "ELE");
  EXPECT_NEAR(list.Ref[0].Fc, limit, 1e-5 * limit);
}

// The f'' term carries the centring and centric factor in both routines:
// an F-centred centrosymmetric group gives the same F either way.
TEST(OneReflection, AnomalousTermWithTheFactors) {
  const auto atoms = Iron_Oxide();
  const auto group = SF_Test::Group_Of("F m m m");
  const auto list = SF_Test::Reflections_Of({{{2, 2, 0}, 0.2f, {}}, {{1, 1, 1}, 0.17f, {}}});
  sf::Scattering_Factors_Alloc(atoms, "XRA", 1.54f);
  std::complex<float> by_indices[2];
  float sf2 = 0;
  for (int i = 0; i < 2; ++i)
    sf::Structure_Factors_Calc("S", "X", list.Ref[i].H, list.Ref[i].S * list.Ref[i].S, atoms,
                               group, sf2, std::nullopt, &by_indices[i]);
  sf::Setup_List_With_Temperature(list, atoms, group, "XRA", 1.54f);
  for (int i = 0; i < 2; ++i) {
    std::complex<float> listed;
    sf::Listed_Structure_Factor("S", "X", i + 1, list.Ref[i].S * list.Ref[i].S, atoms, group, sf2,
                                std::nullopt, &listed);
    EXPECT_GT(std::abs(by_indices[i].imag()), 1.0f) << i;  // 16 times f'' of the atoms
    EXPECT_NEAR(by_indices[i].real(), listed.real(), 1e-5 * std::abs(listed)) << i;
    EXPECT_NEAR(by_indices[i].imag(), listed.imag(), 1e-5 * std::abs(listed)) << i;
  }
  // Each family refuses the other's AFP and AFPP.
  sf::Structure_Factors_Calc("S", "X", list.Ref[0].H, 0.04f, atoms, group, sf2);
  EXPECT_TRUE(sf::SF_Error_Flag);
  EXPECT_EQ(sf2, 0.0f);
  sf::Scattering_Factors_Alloc(atoms, "XRA", 1.54f);
  sf::Listed_Structure_Factor("S", "X", 1, 0.04f, atoms, group, sf2);
  EXPECT_TRUE(sf::SF_Error_Flag);
  EXPECT_EQ(sf2, 0.0f);
}

// A reflection that the lattice centring forbids has F = 0 in both
// families (the reduced operators alone would give it the lattice factor
// times their sum); an allowed one beside it does not.
TEST(OneReflection, CentringAbsences) {
  const auto atoms = Iron_Oxide();
  struct Row {
    const char* group;
    ORBX_Hkl::Int3 forbidden, allowed;
  };
  for (const Row& r : {Row{"C 2/c", {1, 0, 0}, {1, 1, 0}}, Row{"I 41/a m d", {1, 0, 0}, {1, 0, 1}},
                       Row{"F m m m", {1, 1, 0}, {1, 1, 1}}, Row{"R -3 m", {1, 0, 0}, {1, 0, 1}}}) {
    const auto group = SF_Test::Group_Of(r.group);
    sf::Scattering_Factors_Alloc(atoms, "XRA", 1.54f);
    float absent = 1, present = 0;
    std::vector<float> deriv(3, 0.0f);
    auto refined = atoms;
    refined.atom[0].x_code = {1, 2, 3};
    refined.atom[0].x_mult = {1, 1, 1};
    std::complex<float> fc{1, 1};
    sf::Structure_Factors_Calc("S", "X", r.forbidden, 0.04f, refined, group, absent,
                               std::span<float>(deriv), &fc);
    sf::Structure_Factors_Calc("S", "X", r.allowed, 0.04f, refined, group, present);
    EXPECT_EQ(absent, 0.0f) << r.group;
    EXPECT_EQ(fc, std::complex<float>{}) << r.group;
    EXPECT_EQ(deriv, std::vector<float>(3, 0.0f)) << r.group;
    EXPECT_GT(present, 1.0f) << r.group;
    auto list = SF_Test::Reflections_Of({{r.forbidden, 0.2f, {}}, {r.allowed, 0.2f, {}}});
    sf::Compute_List_Structure_Factors(atoms, group, list, "NUC");
    EXPECT_EQ(list.Ref[0].Fc, 0.0f) << r.group;
    EXPECT_GT(list.Ref[1].Fc, 0.1f) << r.group;
    sf::Listed_Structure_Factor("S", "N", 1, 0.04f, atoms, group, absent);
    sf::Listed_Structure_Factor("S", "N", 2, 0.04f, atoms, group, present);
    EXPECT_EQ(absent, 0.0f) << r.group;
    EXPECT_GT(present, 0.01f) << r.group;
  }
}

// Atoms that were not set up, another radiation letter, a reflection
// outside the tables: the error state and sf2 = 0, never a read outside
// the tables.
TEST(OneReflection, RefusedCalls) {
  const auto atoms = Iron_Oxide();
  const auto group = SF_Test::Group_Of("P 21 21 21");
  sf::Scattering_Factors_Alloc(SF_Test::Atoms_Of({{"O", {}, 0.0f, 1.0f, {}}}), "XRA");
  float sf2 = 5;
  std::complex<float> fc{1, 1};
  sf::Structure_Factors_Calc("S", "X", {1, 2, 3}, 0.1f, atoms, group, sf2, std::nullopt, &fc);
  EXPECT_TRUE(sf::SF_Error_Flag);
  EXPECT_EQ(sf2, 0.0f);
  EXPECT_EQ(fc, std::complex<float>{});
  sf::Scattering_Factors_Alloc(atoms, "XRA");
  sf::Structure_Factors_Calc("S", "Q", {1, 2, 3}, 0.1f, atoms, group, sf2);
  EXPECT_TRUE(sf::SF_Error_Flag);
  sf::Setup_List_With_Temperature(Small_List(), atoms, group);
  sf2 = 5;
  sf::Listed_Structure_Factor("S", "X", 5, 0.1f, atoms, group, sf2);
  EXPECT_TRUE(sf::SF_Error_Flag);
  EXPECT_EQ(sf2, 0.0f);
  sf::Listed_Structure_Factor("S", "X", 4, 0.1f, atoms, group, sf2);
  EXPECT_GT(sf2, 0.0f);
}

// The four-wide cosines and sines of the list's phase sums over a whole
// turn: every quarter, its boundaries and the ends.
TEST(ListSums, CosinesAndSinesOfTurns) {
  std::vector<float> t;
  for (int i = -50000; i <= 50000; ++i) t.push_back(static_cast<float>(i) / 100000.0f);
  for (float e : {0.125f, 0.375f, -0.125f, -0.375f, 0.49999997f, -0.49999997f, 1e-30f})
    t.push_back(e);
  const std::size_t n = t.size();
  t.resize((n + 3) / 4 * 4, 0.0f);
  std::vector<float> c(t.size()), s(t.size());
  sf::Internal::Cos_Sin_Turns(t.data(), c.data(), s.data(), static_cast<int>(n));
  double worst = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * t[i];
    worst = std::max({worst, std::abs(c[i] - std::cos(a)), std::abs(s[i] - std::sin(a))});
  }
  EXPECT_LT(worst, 2e-7);
}

TEST(OneReflection, FormFactorSum) {
  ED::Fill_Xray_Formfactor_Table();
  for (const char* label : {"o   ", "fe+3", "cl-1"}) {
    const auto& e = ED::Xray_Formfactor_Table[ED::Xray_Formfactor_Row_Of(label) - 1];
    for (float s : {0.0f, 0.25f, 0.9f})
      EXPECT_NEAR(sf::Form_Factor_Sum(s, e.A, e.B, e.C), ED::Xray_Formfactor(e, s), 1e-5) << label;
  }
  EXPECT_FLOAT_EQ(sf::Form_Factor_Sum(0.0f, {1, 2, 3, 4}, {5, 6, 7, 8}, 0.5f), 10.5f);
  ED::Free_Xray_Formfactor_Table();
}

// ---------------------------------------------------------------------------
// Listing of a reflection list
// ---------------------------------------------------------------------------

TEST(Listing, ReflectionsAndStructureFactors) {
  auto list = Small_List();
  list.Ref[0].Mult = 4;
  sf::Compute_List_Structure_Factors(Iron_Oxide(), SF_Test::Group_Of("P 21 21 21"), list, "XRA",
                                     1.54f);
  Expect_Golden(Written_Lines([&](int u) { sf::Write_Structure_Factors_List(u, list, "XRA"); }),
                "listing_structure_factors.txt");
  // Titles by radiation; no radiation: the title first.
  struct Row {
    std::optional<std::string_view> radiation;
    const char* title;
  };
  for (const Row& r : {Row{"NUC", "(NEUTRONS)"}, Row{"nuc", "(NEUTRONS)"}, Row{"Nuc", "(X-RAYS)"},
                       Row{"ele", "(ELECTRONS)"}, Row{std::nullopt, "(X-RAYS)"}}) {
    const auto lines = Written_Lines(
        [&](int u) { sf::Write_Structure_Factors_List(u, ORBX_Hkl::Reflection_Array{}, r.radiation); });
    const std::size_t t = r.radiation ? 2 : 0;
    ASSERT_EQ(lines.size(), t + 5) << r.title;  // an empty list: title, underline, head only
    EXPECT_EQ(lines[t], std::string("    LIST OF REFLECTIONS AND STRUCTURE FACTORS") + r.title);
    EXPECT_EQ(lines[t + 1], "    " + std::string(lines[t].size() - 4, '='));
  }
  // |Fc| = 12.5 lists 156.250; a value too wide for its field is asterisks.
  auto one = SF_Test::Reflections_Of({{{1, 0, 0}, 0.1f, {}}});
  one.Ref[0].Fc = 12.5f;
  one.Ref[0].A = 1.0e12f;
  const auto lines = Written_Lines([&](int u) { sf::Write_Structure_Factors_List(u, one); });
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5].substr(lines[5].size() - 22), "       156.250       1");
  EXPECT_NE(lines[5].find(std::string(14, '*')), std::string::npos);
}

}  // namespace
