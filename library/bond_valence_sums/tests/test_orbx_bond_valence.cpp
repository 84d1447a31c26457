// Tests of the bond-valence species and parameter tables: the internal
// table's transcribed cells and its shape, the species of an atom list with
// their weights and radii, the pair tables from the internal table and from
// pair lines with every refusal, and the valence of one bond.
#include "bond_valence_sums/orbx_bond_valence.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace ORBX_Bond_Valence;

namespace {

// Short description of one atom for List_Of. The default occupancy and multiplicity of 1 describe
// a full site when no general multiplicity is given.
struct Atom_Spec {
  std::string label, symbol;
  float charge;
  float occ = 1.0f;
  int mult = 1;
};

// Allocates the list first, because that call sizes Atom and resets the header values, then fills
// in the fields the tests vary. Species, radii and weights are left to Set_Species_Charges.
Bvs_Atom_List List_Of(const std::vector<Atom_Spec>& atoms) {
  Bvs_Atom_List a;
  Allocate_Bvs_Atom_List(static_cast<int>(atoms.size()), a);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    a.Atom[i].label = atoms[i].label;
    a.Atom[i].chem_symbol = atoms[i].symbol;
    a.Atom[i].charge = atoms[i].charge;
    a.Atom[i].occ = atoms[i].occ;
    // An error of one percent of the occupancy, so the expected vars[1] is a hundredth of vars[0]:
    // 0.01 for a full site, 0.005 for a half one.
    a.Atom[i].occ_sigma = 0.01f * atoms[i].occ;
    a.Atom[i].mult = atoms[i].mult;
  }
  return a;
}

// A list of the given species (cations first, each group sorted) as the
// species set-up leaves it.
Bvs_Atom_List Species_List(const std::vector<std::string>& cations,
                           const std::vector<std::string>& anions) {
  // Atom and Radius are not filled, as the pair tables need only names and counts. Cations must
  // precede anions, since the set-up takes anion k as species N_Cations + k.
  Bvs_Atom_List a;
  a.N_Cations = static_cast<int>(cations.size());
  a.N_Anions = static_cast<int>(anions.size());
  a.N_Species = a.N_Cations + a.N_Anions;
  a.Species = cations;
  a.Species.insert(a.Species.end(), anions.begin(), anions.end());
  return a;
}

struct Cell {
  float d0, b0;
  int ref;
};

// Takes species numbers counted from 1, as atom indices do, and reads the zero-based tables. Both
// numbers must lie within the tables of the last set-up.
Cell Pair(int i, int j) {
  return {Table_d0(i - 1, j - 1), Table_B0(i - 1, j - 1), Table_Ref(i - 1, j - 1)};
}

void Expect_Pair(int i, int j, Cell want, const std::string& what) {
  // Both (i, j) and (j, i) are checked, because a pair is written symmetrically and the sums look
  // it up from either side.
  for (const auto& [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
    const Cell got = Pair(a, b);
    EXPECT_FLOAT_EQ(got.d0, want.d0) << what << " (" << a << "," << b << ")";
    EXPECT_FLOAT_EQ(got.b0, want.b0) << what << " (" << a << "," << b << ")";
    EXPECT_EQ(got.ref, want.ref) << what << " (" << a << "," << b << ")";
  }
}

const Bvs_Parameter_Row& Row(const std::string& cation) {
  for (const auto& r : Bvs_Parameter_Table)
    if (r.Cation == cation) return r;
  // A function that returns a value cannot use the fatal ASSERT macros, so the failure is recorded
  // and the first row returned; the table must therefore not be empty.
  ADD_FAILURE() << "no row " << cation;
  return Bvs_Parameter_Table.front();
}

}  // namespace

// ---------------------------------------------------------------------------
// Internal parameter table
// ---------------------------------------------------------------------------

TEST(BvsParameterTable, TranscribedRowsHoldExactlyAndNothingElse) {
  Set_Bvs_Parameter_Table();
  // Fatal, because the row look-ups that follow make no sense on a table of another size.
  ASSERT_EQ(Bvs_Parameter_Table.size(), 246u);
  // Whole rows: the cells listed, every other cell of the row empty.
  const std::map<std::string, std::map<std::string, Cell>> rows = {
      {"AG+1",
       {{"O-2", {1.842f, 0.37f, 1}},
        {"F-1", {1.80f, 0.37f, 2}},
        {"CL-1", {2.09f, 0.37f, 2}},
        {"S-2", {2.119f, 0.37f, 1}}}},
      {"FE+2",
       {{"O-2", {1.734f, 0.37f, 1}},
        {"F-1", {1.65f, 0.37f, 2}},
        {"CL-1", {2.06f, 0.37f, 2}},
        {"BR-1", {2.21f, 0.35f, 5}},
        {"I-1", {2.47f, 0.35f, 5}},
        {"S-2", {2.12f, 0.37f, 5}},
        {"N-3", {1.769f, 0.37f, 10}}}},
      {"FE+3",
       {{"O-2", {1.759f, 0.37f, 1}},
        {"F-1", {1.679f, 0.37f, 1}},
        {"CL-1", {2.09f, 0.37f, 2}},
        {"S-2", {2.149f, 0.37f, 1}},
        {"N-3", {1.815f, 0.37f, 10}}}},
      {"SI+4",
       {{"O-2", {1.624f, 0.37f, 2}},
        {"F-1", {1.58f, 0.37f, 2}},
        {"CL-1", {2.03f, 0.37f, 2}},
        {"BR-1", {2.20f, 0.37f, 2}},
        {"I-1", {2.41f, 0.37f, 2}},
        {"S-2", {2.126f, 0.37f, 1}},
        {"SE-2", {2.26f, 0.37f, 2}},
        {"TE-2", {2.49f, 0.37f, 2}},
        {"N-3", {1.724f, 0.37f, 1}},
        {"P-3", {2.23f, 0.37f, 2}},
        {"AS-3", {2.31f, 0.37f, 2}},
        {"H-1", {1.47f, 0.37f, 2}}}},
      {"NA+1",
       {{"O-2", {1.803f, 0.37f, 1}},
        {"F-1", {1.677f, 0.37f, 1}},
        {"CL-1", {2.15f, 0.37f, 2}},
        {"BR-1", {2.33f, 0.37f, 2}},
        {"I-1", {2.56f, 0.37f, 2}},
        {"S-2", {2.30f, 0.37f, 1}},
        {"SE-2", {2.41f, 0.37f, 2}},
        {"TE-2", {2.64f, 0.37f, 2}},
        {"N-3", {1.93f, 0.37f, 2}},
        {"P-3", {2.36f, 0.37f, 2}},
        {"AS-3", {2.53f, 0.37f, 2}},
        {"H-1", {1.68f, 0.37f, 2}}}},
      {"CU+2",
       {{"O-2", {1.679f, 0.37f, 1}},
        {"F-1", {1.594f, 0.37f, 1}},
        {"CL-1", {2.00f, 0.37f, 2}},
        {"BR-1", {1.99f, 0.37f, 2}},
        {"I-1", {2.16f, 0.37f, 2}},
        {"S-2", {2.054f, 0.37f, 1}},
        {"SE-2", {2.02f, 0.37f, 2}},
        {"TE-2", {2.27f, 0.37f, 2}},
        {"N-3", {1.751f, 0.37f, 10}},
        {"P-3", {1.97f, 0.37f, 2}},
        {"AS-3", {2.08f, 0.37f, 2}},
        {"H-1", {1.21f, 0.37f, 2}}}},
      {"U+6",
       {{"O-2", {2.051f, 0.519f, 18}},
        {"F-1", {1.98f, 0.40f, 16}},
        {"CL-1", {2.42f, 0.40f, 16}},
        {"N-3", {1.93f, 0.35f, 5}}}},
      {"H+1", {{"O-2", {0.569f, 0.94f, 5}}}},
      {"NH+1",
       {{"O-2", {2.226f, 0.37f, 19}}, {"F-1", {2.129f, 0.37f, 19}}, {"CL-1", {2.619f, 0.37f, 19}}}},
      {"AG+9",
       {{"BR-1", {2.22f, 0.37f, 2}},
        {"I-1", {2.38f, 0.37f, 2}},
        {"SE-2", {2.26f, 0.37f, 2}},
        {"TE-2", {2.51f, 0.37f, 2}},
        {"N-3", {1.85f, 0.37f, 2}},
        {"P-3", {2.22f, 0.37f, 2}},
        {"AS-3", {2.30f, 0.37f, 2}},
        {"H-1", {1.50f, 0.37f, 2}}}},
  };
  for (const auto& [cation, cells] : rows) {
    const auto& row = Row(cation);
    for (int c = 0; c < Bvs_Anion_Count; ++c) {
      const std::string anion(Bvs_Anions[c].Species);
      const auto it = cells.find(anion);
      // An anion not named in the expected row must be an empty cell, so a stray value in a wrong
      // column fails as well as a wrong value.
      const Cell want = it == cells.end() ? Cell{0.0f, 0.37f, 0} : it->second;
      EXPECT_FLOAT_EQ(row.d0[c], want.d0) << cation << " " << anion;
      EXPECT_FLOAT_EQ(row.B0[c], want.b0) << cation << " " << anion;
      EXPECT_EQ(row.Ref[c], want.ref) << cation << " " << anion;
    }
  }
  // Index 12 is column 13, the O-1 column, where U+2 is the one filled row.
  EXPECT_FLOAT_EQ(Row("U+2").d0[12], 2.08f);
  EXPECT_EQ(Row("U+2").Ref[12], 5);
  EXPECT_FLOAT_EQ(Row("PB+2").B0[0], 0.49f);
  EXPECT_EQ(Bvs_References[0], "Unknown");
  Deallocate_Bvs_Parameter_Table();
}

// The table as tools/bond_valence_sums/make_bond_valence_table.py writes it
// from the accumulated published table (bvparm2009.cif): the filled cells
// by column and by reference, every B0 other than 0.37, and cells of the
// common oxides with their published values.
TEST(BvsParameterTable, CountsByColumnAndReferenceAndTheB0Exceptions) {
  Set_Bvs_Parameter_Table();
  ASSERT_EQ(Bvs_Parameter_Table.size(), 246u);
  std::array<int, Bvs_Anion_Count> by_column{};
  std::map<int, int> by_reference;
  std::map<float, int> b0_count;
  std::map<std::string, float> b0_single;
  int filled = 0;
  for (const auto& row : Bvs_Parameter_Table)
    for (int c = 0; c < Bvs_Anion_Count; ++c) {
      if (row.Ref[c] == 0) continue;
      ++filled;
      ++by_column[static_cast<std::size_t>(c)];
      ++by_reference[row.Ref[c]];
      // Exact comparison needs the stored values to be the same floats as the literals; a B0
      // slightly off would land in b0_single and fail there.
      if (row.B0[c] == 0.35f || row.B0[c] == 0.40f) {
        ++b0_count[row.B0[c]];
      } else if (row.B0[c] != 0.37f) {
        b0_single[row.Cation + " " + std::string(Bvs_Anions[c].Species)] = row.B0[c];
      }
    }
  // The totals agree with each other: the column counts and the reference counts below both add up
  // to 1299, and 63 + 56 + 8 of these cells have a B0 other than 0.37. A change of one cell must
  // be carried into each count it touches.
  EXPECT_EQ(filled, 1299);
  EXPECT_EQ(by_column, (std::array<int, Bvs_Anion_Count>{178, 168, 140, 124, 99, 126, 78, 70, 107,
                                                         68, 68, 68, 1, 4}));
  const std::map<int, int> references = {
      {1, 128}, {2, 796}, {4, 2},  {5, 258}, {7, 1},  {9, 1},  {10, 19}, {11, 2}, {12, 7}, {13, 1},
      {15, 6},  {16, 68}, {17, 1}, {18, 1},  {19, 3}, {20, 1}, {23, 1},  {26, 1}, {27, 2}};
  EXPECT_EQ(by_reference, references);
  EXPECT_EQ(b0_count, (std::map<float, int>{{0.35f, 63}, {0.40f, 56}}));
  const std::map<std::string, float> singles = {
      {"MO+9 O-2", 0.30f}, {"FE+9 O-2", 0.38f}, {"CO+9 O-2", 0.42f}, {"PB+2 O-2", 0.49f},
      {"U+6 O-2", 0.519f}, {"H+1 O-2", 0.94f},  {"CR+9 O-2", 0.34f}, {"V+9 O-2", 0.34f}};
  EXPECT_EQ(b0_single, singles);
  // Oxides met every day, as the published table gives them.
  const std::map<std::string, Cell> oxides = {
      {"MG+2", {1.693f, 0.37f, 1}},  {"AL+3", {1.620f, 0.37f, 5}}, {"ZN+2", {1.704f, 0.37f, 1}},
      {"P+5", {1.617f, 0.37f, 1}},   {"TI+4", {1.815f, 0.37f, 1}}, {"CA+2", {1.967f, 0.37f, 1}},
      {"PB+2", {1.963f, 0.49f, 17}}, {"NI+2", {1.675f, 0.37f, 5}}};
  for (const auto& [cation, want] : oxides) {
    EXPECT_FLOAT_EQ(Row(cation).d0[0], want.d0) << cation;
    EXPECT_FLOAT_EQ(Row(cation).B0[0], want.b0) << cation;
    EXPECT_EQ(Row(cation).Ref[0], want.ref) << cation;
  }
  Deallocate_Bvs_Parameter_Table();
}

// Checks properties that hold for the table as a whole: a second set-up gives the same rows, names
// are unique and short, and filled cells lie in a plausible range.
TEST(BvsParameterTable, ShapeOfTheTable) {
  Set_Bvs_Parameter_Table();
  // A copy, not a reference, so that it keeps the first contents while the table is filled again.
  const auto first = Bvs_Parameter_Table;
  Set_Bvs_Parameter_Table();  // refilled in place
  ASSERT_EQ(Bvs_Parameter_Table.size(), 246u);
  std::set<std::string> names;
  int nines = 0;
  for (std::size_t r = 0; r < Bvs_Parameter_Table.size(); ++r) {
    const auto& row = Bvs_Parameter_Table[r];
    EXPECT_EQ(row.Cation, first[r].Cation);
    EXPECT_EQ(row.d0, first[r].d0);
    // insert reports false in second for a name already present. The pair set-up stops at the
    // first matching row, so the values of a duplicate would not be used.
    EXPECT_TRUE(names.insert(row.Cation).second) << row.Cation;
    // Species names are compared as fields of four characters, so a longer cation name could not
    // be matched whole.
    EXPECT_LE(row.Cation.size(), 4u);
    if (row.Cation.back() == '9') ++nines;
    for (int c = 0; c < Bvs_Anion_Count; ++c) {
      if (row.Ref[c] == 0) {
        // An empty cell must hold exactly the defaults of Set_Bvs_Parameter_Table; a value entered
        // without a reference number would show here.
        EXPECT_EQ(row.d0[c], 0.0f) << row.Cation << " " << c;
        EXPECT_EQ(row.B0[c], 0.37f) << row.Cation << " " << c;
      } else {
        EXPECT_GT(row.d0[c], 0.5f) << row.Cation << " " << c;
        EXPECT_LT(row.d0[c], 3.5f) << row.Cation << " " << c;
        EXPECT_LT(row.Ref[c], Bvs_Reference_Count);
      }
    }
    // Column 13 (O-1) holds U+2 alone.
    EXPECT_EQ(row.Ref[12] != 0, row.Cation == "U+2") << row.Cation;
  }
  EXPECT_EQ(nines, 41);
  // The first and last names guard the order of the rows, since the constant cells refer to rows
  // by number.
  EXPECT_EQ(Bvs_Parameter_Table.front().Cation, "AC+3");
  EXPECT_EQ(Bvs_Parameter_Table.back().Cation, "ZR+4");
  for (const auto& text : Bvs_References) EXPECT_LE(text.size(), Bvs_Reference_Width);
  Deallocate_Bvs_Parameter_Table();
  EXPECT_TRUE(Bvs_Parameter_Table.empty());
  Deallocate_Bvs_Parameter_Table();  // nothing to release: nothing happens
  EXPECT_TRUE(Bvs_Parameter_Table.empty());
}

// A listing prints the text of every pair's reference: each published one
// names the authors first, then the journal with volume and pages and the
// year; the first three close with the note on how the values were found.
TEST(BvsReferences, EveryCitationNamesItsAuthorsThenTheSourceAndTheYear) {
  struct Citation {
    // Index of the text in Bvs_References. Texts 0, 5 and 32 name no journal and are not in the
    // list below; they are checked by direct comparisons instead.
    int number;
    std::string_view year, source, note;
  };
  const Citation citations[] = {
      {1, "1985", "Acta Cryst. B41, 244-247", "(empirical)"},
      {2, "1991", "Acta Cryst. B47, 192-197", "(extrapolated)"},
      {3, "2001", "Acta Cryst. B57, 278-287", "(includes second neighbours)"},
      {4, "1995", "Inorg. Chim. Acta, 232, 161-165", ""},
      {6, "1984", "Inorg. Chem. 23, 4506-4508", ""},
      {7, "1997", "Inorg. Chem. 36 4888-4890", ""},
      {8, "1998", "Inorg. Chem. 37 2086-2088", ""},
      {9, "1998", "Inorg. Chem. 37 4149-4151", ""},
      {10, "1993", "Inorg. Chem. 32 4102-4105", ""},
      {11, "1997", "Inorg. Chem. 36 3394-3397", ""},
      {12, "1999", "Acta Cryst.B56, 455-465", ""},
      {13, "2002", "Chinese Sci. Bul. 47, 978-980", ""},
      {14, "1963", "Ark. Kemi 21 471", ""},
      {15, "1975", "Monatshefte Chem. 106, 779", ""},
      {16, "1978", "J.Less Common Metals 62, 1", ""},
      {17, "2001", "Z. Krist. 216, 245", ""},
      {18, "1997", "Can. Miner. 35,1551-1570", ""},
      {19, "2000", "Acta Cryst. B56, 565-569", ""},
      {20, "1996", "J. Amer.Chem. Soc. 118, 11555", ""},
      {21, "1999", "Inorg. Chem. 38, 1031-1034", ""},
      {22, "1999", "Inorg. Chem. 38, 3926-3930", ""},
      {23, "2000", "Inorg. Chem. 39, 2065-2068", ""},
      {24, "1999", "Structure and Bonding 93, 1-66", ""},
      {25, "1999", "J. Phys. Chem. A 103, 4752-4754", ""},
      {26, "2000", "Solid State Sci. 2 383-387", ""},
      {27, "2001", "Polyhedron 20, 2137", ""},
      {28, "2002", "Inorg. Chem. 42, 118-121", ""},
      {29, "2002", "J.Solid State Chem 165, 48-55", ""},
      {30, "2004", "Acta Cryst. B60, 174-178", ""},
      {31, "2004", "Z.Krist. 219, 267-271", ""},
  };
  for (const auto& c : citations) {
    const std::string_view text = Bvs_References[static_cast<std::size_t>(c.number)];
    const std::size_t at = text.find(c.source);
    ASSERT_NE(at, std::string_view::npos) << c.number << ": " << text;
    // Authors: at least a surname and the comma that ends the list.
    if (at < 4) {
      // Recorded without ending the test, so the remaining texts are still examined. The continue
      // also keeps "at - 2" below from wrapping round for a source at the very start.
      ADD_FAILURE() << "no authors in text " << c.number << ": " << text;
      continue;
    }
    // The two characters before the source must be the comma and blank that close the author list,
    // as in "Altermatt, Acta Cryst.".
    EXPECT_EQ(text.substr(at - 2, 2), ", ") << c.number << ": " << text;
    EXPECT_NE(text.find(std::string("(") + std::string(c.year) + ")"), std::string_view::npos)
        << c.number << ": " << text;
    if (!c.note.empty()) {
      EXPECT_TRUE(text.ends_with(c.note)) << c.number << ": " << text;
    }
  }
  // This text joins two sources, so it is compared whole; the loop looks at its first source and
  // year alone.
  EXPECT_EQ(Bvs_References[14],
            "Kihlbourg, Ark. Kemi 21 471 (1963); Schroeder, Acta Cryst. B31, 2294 (1975)");
  EXPECT_EQ(Bvs_References[5], "I.D.Brown Private communication");
  EXPECT_TRUE(Bvs_References[32].ends_with("Private communication"));
}

// ---------------------------------------------------------------------------
// Atom list and species
// ---------------------------------------------------------------------------

TEST(BvsAtomList, AllocateAndRelease) {
  Bvs_Atom_List a;
  // Values set before the call must not survive it: the species count goes back to 0 and the
  // tolerance to the default of 20.
  a.N_Species = 7;
  a.Tolerance = 3;
  Allocate_Bvs_Atom_List(3, a);
  EXPECT_EQ(a.Natoms, 3);
  EXPECT_EQ(a.N_Species + a.N_Anions + a.N_Cations, 0);
  EXPECT_EQ(a.Tolerance, 20.0f);
  EXPECT_EQ(a.Total_Atoms, 0.0f);
  ASSERT_EQ(a.Atom.size(), 3u);
  EXPECT_TRUE(a.Atom[2].active);
  EXPECT_EQ(a.Atom[2].mult, 1);
  EXPECT_EQ(a.Atom[2].info, "None");
  Deallocate_Bvs_Atom_List(a);
  EXPECT_TRUE(a.Atom.empty());
  EXPECT_EQ(a.Natoms, 0);
  // A list that was not allocated can be released too, and its counts are still cleared.
  Bvs_Atom_List never;
  never.N_Cations = 2;
  Deallocate_Bvs_Atom_List(never);
  EXPECT_EQ(never.N_Cations, 0);
}

// Follows a small mixed list through the species set-up. The charge 2.6 rounds to 3 and the symbol
// "fe" is put in upper case, so Fe1 and Fe2 share the species FE+3.
TEST(BvsSpecies, NamesOrderIndicesAndRadii) {
  auto a = List_Of({{"Fe1", "Fe", 3.0f},
                    {"O1", "O", -2.0f},
                    {"Fe2", "fe", 2.6f},
                    {"Na1", "Na", 1.0f},
                    {"O2", "O", -2.0f}});
  // The error flag is global and may still be set by an earlier test.
  Reset_Error_Bvs();
  Set_Species_Charges(a);
  ASSERT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  EXPECT_EQ(a.Species, (std::vector<std::string>{"FE+3", "NA+1", "O-2"}));
  EXPECT_EQ(a.N_Cations, 2);
  EXPECT_EQ(a.N_Anions, 1);
  EXPECT_EQ(a.N_Species, 3);
  std::vector<int> index;
  for (const auto& atom : a.Atom) index.push_back(atom.indices[0]);
  // Species numbers in atom order. Cations come first in alphabetical order, then anions, so FE+3
  // is 1, NA+1 is 2 and O-2 is 3.
  EXPECT_EQ(index, (std::vector<int>{1, 3, 1, 2, 3}));
  EXPECT_FLOAT_EQ(a.Radius[2], 1.40f);
  EXPECT_GT(a.Radius[0], 0.01f);
  EXPECT_FLOAT_EQ(a.Total_Atoms, 5.0f);
  EXPECT_FLOAT_EQ(a.Atom[1].vars[0], 1.0f);
  EXPECT_FLOAT_EQ(a.Atom[1].vars[1], 0.01f);
}

TEST(BvsSpecies, WeightsFromTheGeneralMultiplicity) {
  // The weight is the site occupancy, occ M / mult: 0.5 on multiplicity 4
  // of M = 8 is a full site, 0.125 on multiplicity 2 a half one.
  auto a = List_Of({{"A", "Ti", 4, 0.5f, 4}, {"B", "O", -2, 0.25f, 2}, {"C", "O", -2, 0.125f, 2}});
  Set_Species_Charges(a, 8, 35.0f);
  EXPECT_FLOAT_EQ(a.Atom[0].vars[0], 1.0f);
  EXPECT_FLOAT_EQ(a.Atom[1].vars[0], 1.0f);
  EXPECT_FLOAT_EQ(a.Atom[2].vars[0], 0.5f);
  // The error is scaled by the same factor as the occupancy: 0.01 * 0.125 * 8 / 2 = 0.005.
  EXPECT_FLOAT_EQ(a.Atom[2].vars[1], 0.005f);
  // Multiplicity times weight, summed over the atoms: 4 * 1 + 2 * 1 + 2 * 0.5 = 7.
  EXPECT_FLOAT_EQ(a.Total_Atoms, 4 + 2 + 1);
  EXPECT_EQ(a.Tolerance, 35.0f);
  // A partly occupied first atom changes no other weight.
  auto b = List_Of({{"C", "O", -2, 0.125f, 2}, {"A", "Ti", 4, 0.5f, 4}, {"B", "O", -2, 0.25f, 2}});
  Set_Species_Charges(b, 8);
  EXPECT_FLOAT_EQ(b.Atom[0].vars[0], 0.5f);
  EXPECT_FLOAT_EQ(b.Atom[1].vars[0], 1.0f);
  EXPECT_FLOAT_EQ(b.Atom[2].vars[0], 1.0f);
  EXPECT_FLOAT_EQ(b.Total_Atoms, 4 + 2 + 1);
  // A full site of 4 in 192 written to five decimals (0.02083) is full; a
  // half one keeps its written value.
  auto c = List_Of({{"A", "Na", 1, 0.02083f, 4}, {"B", "Cl", -1, 0.01042f, 4}});
  Set_Species_Charges(c, 192);
  // 0.02083 * 192 / 4 = 0.99984 is taken as 1, while 0.01042 * 48 = 0.50016 stays as it is.
  EXPECT_FLOAT_EQ(c.Atom[0].vars[0], 1.0f);
  EXPECT_FLOAT_EQ(c.Atom[1].vars[0], 0.01042f * 48.0f);
}

TEST(BvsSpecies, ChargeRoundingToZeroAndEmptyLists) {
  auto a = List_Of({{"Fe1", "Fe", 3.0f}, {"X_weak", "Cu", 0.4f}});
  a.Species = {"kept"};
  Reset_Error_Bvs();
  Set_Species_Charges(a, std::nullopt, 10.0f);
  EXPECT_TRUE(Err_Bvs);
  EXPECT_EQ(Err_Bvs_Mess, " The Atom X_weak              has not charge");
  EXPECT_EQ(a.Species, std::vector<std::string>{"kept"}) << "species untouched";
  // The tolerance is stored even though the set-up fails on the charge 0.4, which rounds to 0.
  EXPECT_EQ(a.Tolerance, 10.0f);
  Bvs_Atom_List empty;
  empty.Tolerance = 12;
  Reset_Error_Bvs();
  Set_Species_Charges(empty, 4, 50.0f);
  // With no atoms the call leaves the tolerance as it was and reports no error.
  EXPECT_EQ(empty.Tolerance, 12.0f);
  EXPECT_FALSE(Err_Bvs);
}

TEST(BvsSpecies, AnionsOutsideTheListAndFiftySpecies) {
  auto a = List_Of({{"Ca1", "Ca", 2}, {"C1", "C", -4}});
  Set_Species_Charges(a);
  EXPECT_EQ(a.Species, (std::vector<std::string>{"CA+2", "C-4"}));
  EXPECT_GT(a.Radius[1], 0.0f) << "a definite radius for C-4";
  // Sixty species: the first fifty met stay, the rest keep their number.
  std::vector<Atom_Spec> many;
  const char* symbols[] = {"Li", "Na", "K", "Rb", "Cs", "Be", "Mg", "Ca", "Sr", "Ba"};
  // Ten symbols with charges 1 to 6 give sixty distinct species, ten more than the list takes.
  for (int q = 1; q <= 6; ++q)
    for (const char* s : symbols) many.push_back({std::string(s) + std::to_string(q), s, float(q)});
  auto b = List_Of(many);
  // The last atom, Ba with charge 6, is the sixtieth species; 77 is a marker that must survive
  // because no number is assigned to it.
  b.Atom.back().indices[0] = 77;
  Set_Species_Charges(b);
  EXPECT_EQ(b.N_Species, 50);
  EXPECT_EQ(b.Atom.back().indices[0], 77);
  EXPECT_EQ(b.Atom[49].indices[0] > 0, true);
}

// ---------------------------------------------------------------------------
// Pair tables
// ---------------------------------------------------------------------------

TEST(BvsTables, FromTheInternalTable) {
  Reset_Error_Bvs();
  // Species numbers here: FE+3 is 1, SI+4 is 2, F-1 is 3 and O-2 is 4.
  Set_Bond_Valence_Table(Species_List({"FE+3", "SI+4"}, {"F-1", "O-2"}));
  ASSERT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  Expect_Pair(1, 3, {1.679f, 0.37f, 1}, "FE+3 F-1");
  Expect_Pair(1, 4, {1.759f, 0.37f, 1}, "FE+3 O-2");
  Expect_Pair(2, 3, {1.58f, 0.37f, 2}, "SI+4 F-1");
  Expect_Pair(2, 4, {1.624f, 0.37f, 2}, "SI+4 O-2");
  // Pairs of two cations or two anions are not filled from the internal table and keep the
  // defaults.
  for (const auto& [i, j] : {std::pair{1, 1}, {1, 2}, {2, 2}, {3, 3}, {3, 4}, {4, 4}})
    Expect_Pair(i, j, {0.0f, 0.37f, 0}, "same kind");
  EXPECT_TRUE(Bvs_Parameter_Table.empty()) << "released after a set-up";
  // Every cation found: pair lines are not applied.
  const std::vector<std::string> lines = {"FE+3 O-2 1.80 0.40"};
  Set_Bond_Valence_Table(Species_List({"FE+3", "SI+4"}, {"F-1", "O-2"}), 1, lines);
  Expect_Pair(1, 4, {1.759f, 0.37f, 1}, "lines unused");
  Set_Bond_Valence_Table(Species_List({"AG+1"}, {"O-2", "S-2"}));
  Expect_Pair(1, 2, {1.842f, 0.37f, 1}, "AG+1 O-2");
  Expect_Pair(1, 3, {2.119f, 0.37f, 1}, "AG+1 S-2");
  Set_Bond_Valence_Table(Species_List({"AG+1"}, {"BR-1"}));
  EXPECT_FALSE(Err_Bvs);
  // AG+1 has no BR-1 value in the internal table. The empty cell is copied as it stands and no
  // error is raised.
  Expect_Pair(1, 2, {0.0f, 0.37f, 0}, "empty cell");
  // Without cations the fill loop does not run, so the tables keep their initial values.
  Set_Bond_Valence_Table(Species_List({}, {"O-2", "S-2"}));
  EXPECT_FALSE(Err_Bvs);
  Expect_Pair(1, 2, {0.0f, 0.37f, 0}, "anions only");
}

TEST(BvsTables, Failures) {
  struct Case {
    Bvs_Atom_List list;
    std::vector<std::string> lines;
    std::string message;
  };
  // Each case stops at its first error. Species names in messages are padded to four characters,
  // hence the blank after S-1. In the last case the blank first line is skipped but still counted,
  // so the refused line is number 2.
  const std::vector<Case> cases = {
      {Species_List({"FE+3"}, {"O-2", "S-1"}), {}, " Anion not found on the internal list: S-1 "},
      {Species_List({"QQ+2"}, {"O-2"}), {}, " Cation not found on the internal list: QQ+2"},
      {Species_List({"QQ+2"}, {"O-2"}),
       {"QQ+2 O-2"},
       "Cation-Anion d0 and B0 parameters must be provided"},
      {Species_List({"QQ+2"}, {"O-2"}),
       {"O-2 O-2 1.2"},
       "A given cation is not found in the atom list"},
      {Species_List({"QQ+2"}, {"O-2"}),
       {"QQ+2 ZZ-1 1.2"},
       "The given Cation or Anion cannot be found in the atom list"},
      {Species_List({"QQ+2"}, {"O-2"}),
       {"QQ+2 O-2 x1.9 0.4"},
       "Pair line 1: d0 and B0 must be numbers, B0 above 0"},
      {Species_List({"QQ+2"}, {"O-2"}),
       {"", "QQ+2 O-2 1.9 0"},
       "Pair line 2: d0 and B0 must be numbers, B0 above 0"},
  };
  for (const auto& c : cases) {
    Reset_Error_Bvs();
    // An empty line list selects the overload without pairs, where an unknown cation is an error
    // at once.
    if (c.lines.empty())
      Set_Bond_Valence_Table(c.list);
    else
      Set_Bond_Valence_Table(c.list, static_cast<int>(c.lines.size()), c.lines);
    EXPECT_TRUE(Err_Bvs) << c.message;
    EXPECT_EQ(Err_Bvs_Mess, c.message);
  }
  // The FE+3 - O-2 pair was set before the missing anion stopped the set-up.
  Reset_Error_Bvs();
  Set_Bond_Valence_Table(Species_List({"FE+3"}, {"O-2", "S-1"}));
  Expect_Pair(1, 2, {1.759f, 0.37f, 1}, "before the failure");
  // No species: the tables of the last set-up stay.
  Reset_Error_Bvs();
  // The check for zero species comes before the tables are resized, so the FE+3 and O-2 values
  // from above are still there.
  Set_Bond_Valence_Table(Species_List({}, {}));
  EXPECT_EQ(Err_Bvs_Mess, " The number of different species was zero on Table_d0");
  Expect_Pair(1, 2, {1.759f, 0.37f, 1}, "kept");
}

TEST(BvsTables, PairLinesForMissingCations) {
  Reset_Error_Bvs();
  std::vector<std::string> lines = {"QQ+2 O-2 1.9 0.41"};
  Set_Bond_Valence_Table(Species_List({"QQ+2"}, {"O-2"}), 1, lines);
  ASSERT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  Expect_Pair(1, 2, {1.9f, 0.41f, 0}, "line");
  // Lines hold for the cations before the missing one; a cation found later
  // takes the internal values.
  lines = {"QQ+2 O-2 1.90 0.41", "FE+3 O-2 1.80 0.40", "SI+4 O-2 1.70 0.40"};
  // Cations are handled in order. FE+3 first gets internal values, then QQ+2 is not found and all
  // three lines are applied, then SI+4 is found and its internal values replace those of the line.
  Set_Bond_Valence_Table(Species_List({"FE+3", "QQ+2", "SI+4"}, {"O-2"}), 3, lines);
  ASSERT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  Expect_Pair(1, 4, {1.80f, 0.40f, 0}, "FE+3 from the line");
  Expect_Pair(2, 4, {1.90f, 0.41f, 0}, "QQ+2 from the line");
  Expect_Pair(3, 4, {1.624f, 0.37f, 2}, "SI+4 internal");
  // Case and order of the words do not count; quotes, words past the fifth
  // and blank lines; three words keep B0 at 0.37; cation pairs are allowed.
  lines = {"o-2 qq+2 1.75 0.38", "   ", "\"QQ+2\" \"CU+2\" 2.5 0.5 w5 w6 w7", "cu+2 O-2 1.7"};
  // Species numbers here: CU+2 is 1, QQ+2 is 2 and O-2 is 3.
  const auto list = Species_List({"CU+2", "QQ+2"}, {"O-2"});
  Set_Bond_Valence_Table(list);  // the CU+2 row is found, QQ+2 is not
  EXPECT_TRUE(Err_Bvs);
  // Needed before the next set-up, which does not clear the flag itself and gives up after
  // applying the pair lines when Err_Bvs is set.
  Reset_Error_Bvs();
  Set_Bond_Valence_Table(list, 4, lines);
  ASSERT_FALSE(Err_Bvs) << Err_Bvs_Mess;
  Expect_Pair(2, 3, {1.75f, 0.38f, 0}, "QQ+2 O-2");
  Expect_Pair(1, 2, {2.5f, 0.5f, 0}, "cation pair");
  // CU+2 came before the missing QQ+2: the line that names it holds, and
  // with three words its B0 is 0.37.
  Expect_Pair(1, 3, {1.7f, 0.37f, 0}, "CU+2 O-2 from the line");
  // More lines claimed than given: only those given are read.
  Reset_Error_Bvs();
  // The count says 10 but the span holds one line; the smaller number limits the loop.
  Set_Bond_Valence_Pairs(list, 10, std::span<const std::string>(lines).first(1));
  EXPECT_FALSE(Err_Bvs);
}

TEST(BvsBonds, ValenceOfOneBond) {
  float s, sigma;
  // At d = d0 the exponent is 0 and the valence 1; its error is 0.01 / 0.37 = 0.027027.
  Valence_Of_Bond(1.624f, 0.37f, 1.624f, 0.01f, s, sigma);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_NEAR(sigma, 0.027027f, 1e-6);
  // A bond longer than d0 by B0 * ln 2 has half the valence, exp(-ln 2) = 0.5.
  Valence_Of_Bond(1.624f, 0.37f, 1.624f + 0.37f * std::log(2.0f), 0, s, sigma);
  EXPECT_NEAR(s, 0.5f, 1e-6);
}
