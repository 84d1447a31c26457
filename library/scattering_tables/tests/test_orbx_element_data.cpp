// Tests of the element-data module: the element table and its look-ups, the
// anomalous-scattering table, the X-ray and magnetic form-factor tables, and
// the fill / release life cycle of each.  Reference values computed by
// independent packages are read from tests/data.
#include "scattering_tables/orbx_element_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "scattering_tables/tests/support/reference_files.h"
#include "text_math/kit_text.h"

using namespace ORBX_Element_Data;

namespace {

using namespace Scattering_Test_Support;

// Checks the global element, anomalous, X-ray and magnetic tables against literal rows, structural
// rules and values read from reference files. Tests on the fixture start with freshly filled
// tables and release them afterwards; the lifecycle tests run without it, because they need to see
// absent tables, and release what they filled themselves. The tables are shared vectors, so a row
// changed by one test would reach the next if nothing released or refilled it. Row look-ups count
// from 1 and give 0 for no match, which is why the tests subtract 1 before indexing.
void Free_All() {
  Free_Element_Table();
  Free_Anomalous_Table();
  Free_Scattering_Tables();
  Free_Xray_Formfactor_Table();
}

// Fixture that gives a test its own fill of the tables. Tests on it may index rows directly, which
// a plain TEST may do only after filling the tables itself.
class Tables : public ::testing::Test {
 protected:
  // Releasing comes first because a fill on an existing table reuses its storage; starting from
  // absent tables makes the result independent of whatever ran before.
  void SetUp() override {
    Free_All();
    Fill_Element_Table();
    Fill_Anomalous_Table();
    Fill_Xray_Formfactor_Table();
    Fill_Magnetic_Formfactor_Tables();
  }
  // GoogleTest runs this even when an ASSERT has ended the test body early, so a failed test does
  // not hand its filled tables to the next one.
  void TearDown() override { Free_All(); }
};

// The life of a table filled by its users: a look-up finds nothing while it is
// absent; a second fill keeps the storage and undoes `change` (checked by
// `restored`); two releases leave it absent; the next fill creates all `rows`
// again (checked by `restored` too).
template <class Record, class Change, class Restored>
void Check_Fill_Keeps_Storage_And_Restores(std::vector<Record>& table, void (*fill)(),
                                           void (*release)(), int (*look_up)(), std::size_t rows,
                                           Change change, Restored restored) {
  // The callers are plain TESTs without a fixture, so the absent state that the first look-up
  // needs is produced here.
  release();
  // The look-up passed in must report 0 on an absent table without filling it. The element
  // look-ups behave differently, they fill their table on demand, so they do not fit this helper.
  EXPECT_EQ(look_up(), 0);
  fill();
  // The address of the first row identifies the allocation. If the second fill built a new vector
  // or reallocated, pointers held by users would dangle, and the comparison below would normally
  // show a different address.
  const auto* storage = table.data();
  change(table);
  fill();
  EXPECT_EQ(table.data(), storage);
  // `restored` runs twice, here on rows overwritten in place and later on rows created anew. It
  // must therefore compare with literals or with values saved before the damage, not with a
  // reference into the table, which the release invalidates.
  restored(table);
  release();
  // The second call finds the table already absent and must leave it so.
  release();
  EXPECT_TRUE(table.empty());
  fill();
  EXPECT_EQ(table.size(), rows);
  restored(table);
  release();
}

// Finds a row by its exact two-character symbol, so one-letter elements need their blank: "H "
// matches, "H" does not. A miss is recorded as a non-fatal failure and the first row is returned,
// which gives the caller a valid reference to go on with. That fallback needs a non-empty table.
const Element_Record& Element_Row(const std::string& symbol) {
  for (const auto& r : Element_Table)
    if (r.Symbol == symbol) return r;
  ADD_FAILURE() << "no row " << symbol;
  return Element_Table.front();
}

}  // namespace

// ================================================================ element table

TEST_F(Tables, ElementRowsInOrderWithNames) {
  // Symbols are listed without padding and in table order. Rows 1 to 105 follow the atomic number;
  // the three special rows BS, ZE and D come after them.
  const std::string symbols =
      "H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE "
      "AS SE BR KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM "
      "SM EU GD TB DY HO ER TM YB LU HF TA W RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH "
      "PA U NP PU AM CM BK CF ES FM MD NO LR KU HA BS ZE D";
  const auto expected = Words(symbols);
  // A fatal check, since the loop and the lines after it index the table up to 107 without testing
  // the size again.
  ASSERT_EQ(Element_Table.size(), 108u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& r = Element_Table[i];
    EXPECT_EQ(r.Symbol.size(), 2u);
    EXPECT_EQ(std::string(ORBX_Kit::Trim_Right(r.Symbol)), expected[i]) << "row " << i + 1;
    EXPECT_EQ(r.Name.size(), 12u);
    // For the first 105 rows the row number is the atomic number, so index 25 is iron with Z 26.
    // The last three rows break this rule by repeating Z 5, 1 and 1, and are checked separately at
    // the end.
    if (i < 105) {
      EXPECT_EQ(r.Z, static_cast<int>(i) + 1);
    }
    // Comparing two truth values tests both directions at once: KU and HA (indices 103 and 104)
    // must have a blank name of 12 characters, and no other row may have one.
    EXPECT_EQ(r.Name == std::string(12, ' '), i == 103 || i == 104) << r.Symbol;
  }
  EXPECT_EQ(Element_Table[0].Name, "Hydrogen    ");
  EXPECT_EQ(Element_Table[12].Name, "Aluminum    ");
  EXPECT_EQ(Element_Table[54].Name, "Cesium      ");
  EXPECT_EQ(Element_Table[90].Name, "Protactinium");
  EXPECT_EQ(Element_Table[105].Name, "Boron-11    ");
  EXPECT_EQ(Element_Table[106].Name, "Zero-scatter");
  EXPECT_EQ(Element_Table[107].Name, "Deuterium   ");
  EXPECT_EQ(Element_Table[105].Z, 5);
  EXPECT_EQ(Element_Table[106].Z, 1);
  EXPECT_EQ(Element_Table[107].Z, 1);
}

TEST_F(Tables, ElementTellingRows) {
  // Expected values are float literals, so they can be compared exactly with the stored floats.
  // Array slots left out of a brace list become 0: `{-1, 1}` for hydrogen stands for {-1, 1, 0, 0,
  // 0}, and the comparison thus also requires the remaining three slots to be empty.
  struct Row {
    int row;
    const char* symbol;
    int z;
    float w, cov, vdw, vol;
    std::array<int, 5> ox;
    std::array<float, 5> rad;
    float b, inc, abs;
  };
  const Row rows[] = {
      {1, "H ", 1, 1.00797f, 0.32f, 1.33f, 14.1f, {-1, 1}, {2.08f}, -0.3739f, 80.26f, 0.3326f},
      {8, "O ", 8, 15.9994f, 0.73f, 1.5f, 14, {-2, 6}, {1.4f, 0.09f}, 0.5803f, 0, 0.00019f},
      {25,
       "MN",
       25,
       54.938f,
       1.17f,
       2.45f,
       7.4f,
       {2, 3, 4, 6, 7},
       {0.8f, 0.72f, 0.53f, 0.46f, 0.46f},
       -0.373f,
       0.4f,
       13.3f},
      {26, "FE", 26, 55.847f, 1.17f, 2.44f, 7.1f, {2, 3}, {0.76f, 0.64f}, 0.945f, 0.4f, 2.56f},
      {43, "TC", 43, 97, 1.27f, 2.45f, 0, {7}, {}, 0.68f, 0.5f, 20},
      {64, "GD", 64, 157.25f, 1.61f, 2.89f, 19.9f, {3}, {1.02f}, 0.65f, 0, 49700},
      {70, "YB", 70, 173.04f, 0, 3.04f, 24.8f, {2, 3}, {1.13f, 0.94f}, 1.243f, 4, 34.8f},
      {84, "PO", 84, 209, 1.46f, 2.6f, 22.7f, {2, 4}, {}, 0, 0, 0},
      {99, "ES", 99, 254, 0, 0, 0, {}, {}, 0, 0, 0},
      {104, "KU", 104, 261, 0, 0, 0, {4}, {}, 0, 0, 0},
      {105, "HA", 105, 262, 0, 0, 0, {}, {}, 0, 0, 0},
      {106, "BS", 5, 10.81f, 0.82f, 1.93f, 4.6f, {3}, {0.2f}, 0.665f, 1.7f, 767},
      {107, "ZE", 1, 0, 0.82f, 1.93f, 4.6f, {}, {}, 0, 0, 0},
      {108, "D ", 1, 2.00797f, 0.32f, 1.33f, 14.1f, {-1, 1}, {2.08f}, 0.6671f, 0, 0},
  };
  for (const Row& e : rows) {
    SCOPED_TRACE(e.symbol);
    const Element_Record& r = Element_Table[e.row - 1];
    EXPECT_EQ(r.Symbol, e.symbol);
    EXPECT_EQ(r.Z, e.z);
    EXPECT_EQ(r.Atomic_Weight, e.w);
    EXPECT_EQ(r.Covalent_Radius, e.cov);
    EXPECT_EQ(r.Waals_Radius, e.vdw);
    EXPECT_EQ(r.Atomic_Volume, e.vol);
    EXPECT_EQ(r.Oxidation_States, e.ox);
    EXPECT_EQ(r.Ionic_Radii, e.rad);
    EXPECT_EQ(r.Fermi_Length, e.b);
    EXPECT_EQ(r.Incoherent_Cross_Section, e.inc);
    EXPECT_EQ(r.Absorption_Cross_Section, e.abs);
  }
}

// The rows that hold 0 are exactly the listed ones, field by field: a value
// missing elsewhere, or one filled in where the table holds none, fails.
TEST_F(Tables, ElementZerosExactlyWhereListed) {
  // Describes one check by a pointer to a float member or, when that pointer is null, by the array
  // to scan. A column with a null pointer needs array_kind 1 or 2, because kind 0 dereferences the
  // pointer.
  struct Column {
    const char* name;
    float Element_Record::*field;  // null: all five slots of the arrays
    int array_kind;                // 1 oxidation states, 2 ionic radii
    const char* zeros;
  };
  const Column columns[] = {
      {"weight", &Element_Record::Atomic_Weight, 0, "ZE"},
      {"covalent", &Element_Record::Covalent_Radius, 0,
       "YB AT RN FR RA AC PA NP PU AM CM BK CF ES FM MD NO LR KU HA"},
      {"waals", &Element_Record::Waals_Radius, 0, "ES FM MD NO LR KU HA"},
      {"volume", &Element_Record::Atomic_Volume, 0,
       "TC PM AT RN FR AC PU CM BK CF ES FM MD NO LR KU HA"},
      {"states", nullptr, 1, "HE NE AR KR XE RN ES FM MD NO LR HA ZE"},
      {"radii", nullptr, 2, "HE NE AR KR TC XE RE PO AT RN CM BK CF ES FM MD NO LR KU HA ZE"},
      {"fermi", &Element_Record::Fermi_Length, 0, "PO AT RN FR AC BK CF ES FM MD NO LR KU HA ZE"},
      {"incoherent", &Element_Record::Incoherent_Cross_Section, 0,
       "HE O SB XE CE GD IR PO AT RN FR RA AC TH PU CM BK CF ES FM MD NO LR KU HA ZE D"},
      {"absorption", &Element_Record::Absorption_Cross_Section, 0,
       "PO AT RN FR AC BK CF ES FM MD NO LR KU HA ZE D"},
  };
  for (const Column& c : columns) {
    std::vector<std::string> found;
    for (const auto& r : Element_Table) {
      bool zero;
      if (c.array_kind == 1) {
        // An array counts as zero only if all five slots are 0. Technetium shows why states and
        // radii have separate lists: it has the oxidation state 7 but no ionic radius, so it
        // stands in the second list and not in the first.
        zero = true;
        for (int q : r.Oxidation_States) zero = zero && q == 0;
      } else if (c.array_kind == 2) {
        zero = true;
        for (float x : r.Ionic_Radii) zero = zero && x == 0.0f;
      } else {
        zero = r.*c.field == 0.0f;
      }
      if (zero) found.push_back(std::string(ORBX_Kit::Trim_Right(r.Symbol)));
    }
    // `found` is collected in row order and compared as a sequence, so the lists above must keep
    // the order of the table too, with BS, ZE and D at the end. A right set of symbols in another
    // order fails.
    EXPECT_EQ(found, Words(c.zeros)) << c.name;
  }
}

TEST_F(Tables, ElementInvariants) {
  std::set<std::string> negative, symbols;
  for (const auto& r : Element_Table) {
    SCOPED_TRACE(r.Symbol);
    // `insert` reports false in `second` when the symbol is already present, which makes this the
    // check that no two rows share a symbol.
    EXPECT_TRUE(symbols.insert(r.Symbol).second);
    if (r.Fermi_Length < 0) negative.insert(std::string(ORBX_Kit::Trim_Right(r.Symbol)));
    // States are packed from the left: once a 0 has been met, the later slots must be 0 as well.
    // {-2, 6, 0, 0, 0} passes, while {2, 0, 3, 0, 0} would fail at the third slot.
    bool empty_seen = false;
    for (int j = 0; j < 5; ++j) {
      if (r.Oxidation_States[j] == 0) {
        empty_seen = true;
        // A radius may not stand in a slot without a state. The reverse is allowed: a state with
        // radius 0 means that the table holds no radius for it, as for Ku with state 4.
        EXPECT_EQ(r.Ionic_Radii[j], 0.0f);
      } else {
        EXPECT_FALSE(empty_seen) << "filled slot after an empty one";
      }
      EXPECT_GE(r.Ionic_Radii[j], 0.0f);
    }
    EXPECT_GE(r.Covalent_Radius, 0.0f);
    EXPECT_GE(r.Incoherent_Cross_Section, 0.0f);
    EXPECT_GE(r.Absorption_Cross_Section, 0.0f);
  }
  // The symbols were trimmed before insertion, hence "H" and not "H ". Deuterium is absent from
  // the set because its length is positive, 0.6671 against -0.3739 for hydrogen.
  EXPECT_EQ(negative, (std::set<std::string>{"H", "LI", "TI", "V", "MN"}));

  // Boron-11 and deuterium repeat boron and hydrogen except the listed fields.
  Element_Record bs = Element_Table[105], d = Element_Table[107];
  // `bs` and `d` are copies, so overwriting the fields that may differ leaves the table alone.
  // What is not overwritten must agree by itself: boron-11 keeps boron's cross-sections (1.7 and
  // 767), whereas deuterium has its own weight and cross-sections and gets hydrogen's values here
  // before the comparison.
  bs.Symbol = "B ";
  bs.Name = Element_Table[4].Name;
  bs.Fermi_Length = Element_Table[4].Fermi_Length;
  d.Symbol = "H ";
  d.Name = Element_Table[0].Name;
  d.Atomic_Weight = Element_Table[0].Atomic_Weight;
  d.Fermi_Length = Element_Table[0].Fermi_Length;
  d.Incoherent_Cross_Section = Element_Table[0].Incoherent_Cross_Section;
  d.Absorption_Cross_Section = Element_Table[0].Absorption_Cross_Section;
  for (auto [copy, original] :
       {std::pair{&bs, &Element_Table[4]}, std::pair{&d, &Element_Table[0]}}) {
    EXPECT_EQ(copy->Z, original->Z);
    EXPECT_EQ(copy->Atomic_Weight, original->Atomic_Weight);
    EXPECT_EQ(copy->Covalent_Radius, original->Covalent_Radius);
    EXPECT_EQ(copy->Waals_Radius, original->Waals_Radius);
    EXPECT_EQ(copy->Atomic_Volume, original->Atomic_Volume);
    EXPECT_EQ(copy->Oxidation_States, original->Oxidation_States);
    EXPECT_EQ(copy->Ionic_Radii, original->Ionic_Radii);
    EXPECT_EQ(copy->Incoherent_Cross_Section, original->Incoherent_Cross_Section);
    EXPECT_EQ(copy->Absorption_Cross_Section, original->Absorption_Cross_Section);
  }
}

// Neutron data against Sears (1992): every coherent length as gemmi's
// Neutron92 table carries it (periodictable's later C, Si, Cl, ... values
// were once in the table), the cross-sections as periodictable carries
// them.  The table keeps its listed zeros.
TEST_F(Tables, NeutronDataAgreeWithReference) {
  const std::set<std::string> own_incoherent = {"GD", "PU"};
  // Counts the coherent lengths really compared. Rows holding 0 are skipped below, so without this
  // count a fixture that had lost its data lines would let the test pass.
  int compared = 0;
  std::ifstream in(Data_Path("neutron_reference.txt"));
  ASSERT_TRUE(in.good());
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto w = Words(line);
    // A data line holds the symbol, the coherent length, the incoherent and the absorption
    // cross-section. It has no quoted label, so the file is split with Words here and not read
    // through Read_Reference.
    ASSERT_EQ(w.size(), 4u);
    // The file gives "H" where the table holds "H ", so a one-letter symbol gets its blank before
    // the exact search.
    const Element_Record& r = Element_Row(w[0].size() == 1 ? w[0] + " " : w[0]);
    SCOPED_TRACE(w[0]);
    if (r.Fermi_Length != 0.0f) {
      // The tolerance is relative above 1 and absolute below, wide enough only for float rounding.
      // Iron at 0.945 may differ by 2e-7, ytterbium at 1.243 by about 2.5e-7. The cross-sections
      // below get 1e-4 of the reference value instead.
      EXPECT_NEAR(r.Fermi_Length, std::stod(w[1]),
                  2e-7 * std::max(1.0, std::fabs(std::stod(w[1]))));
      ++compared;
    }
    if (!own_incoherent.count(w[0]) && r.Incoherent_Cross_Section != 0.0f) {
      EXPECT_NEAR(r.Incoherent_Cross_Section, std::stod(w[2]), 1e-4 * std::stod(w[2]));
    }
    if (r.Absorption_Cross_Section != 0.0f) {
      EXPECT_NEAR(r.Absorption_Cross_Section, std::stod(w[3]), 1e-4 * std::stod(w[3]));
    }
  }
  // The coherent column holds 0 in 15 of the 108 rows, so at most 93 distinct rows can be
  // compared; 90 leaves a little room for symbols that the file does not carry.
  EXPECT_GE(compared, 90);
  EXPECT_EQ(Fermi_Length_Of("SM"), 0.08f);
}

TEST_F(Tables, SymbolLookUps) {
  // The look-ups share one signature, so a function pointer selects the quantity. The cases fix
  // where they differ: weight and volume give 0 for "O2" and "O-", while the covalent look-up
  // ignores the digit and finds oxygen's 0.73. An unknown symbol gives 0, except for the covalent
  // radius, which falls back to 1.4. That fallback does not replace a stored 0: "Yb" is known and
  // returns 0.
  struct Case {
    const char* what;
    float (*lookup)(std::string_view);
    const char* symbol;
    float expected;
  };
  const Case cases[] = {
      {"weight", Atomic_Weight_Of, "fe", 55.847f},
      {"weight", Atomic_Weight_Of, "FE", 55.847f},
      {"weight", Atomic_Weight_Of, "Fe2", 55.847f},
      {"weight", Atomic_Weight_Of, "Fe3+  ", 55.847f},
      {"weight", Atomic_Weight_Of, "O2", 0.0f},
      {"weight", Atomic_Weight_Of, "O", 15.9994f},
      {"weight", Atomic_Weight_Of, "", 0.0f},
      {"volume", Atomic_Volume_Of, "Gd", 19.9f},
      {"volume", Atomic_Volume_Of, "O-", 0.0f},
      {"volume", Atomic_Volume_Of, "Xx", 0.0f},
      {"covalent", Covalent_Radius_Of, "O2", 0.73f},
      {"covalent", Covalent_Radius_Of, "o", 0.73f},
      {"covalent", Covalent_Radius_Of, "Xx", 1.4f},
      {"covalent", Covalent_Radius_Of, "Yb", 0.0f},
      {"covalent", Covalent_Radius_Of, "Yb3+", 0.0f},
      {"fermi", Fermi_Length_Of, "H", -0.3739f},
      {"fermi", Fermi_Length_Of, "D", 0.6671f},
      {"fermi", Fermi_Length_Of, "Po", 0.0f},
      {"fermi", Fermi_Length_Of, "fe3+", 0.945f},
      {"fermi", Fermi_Length_Of, "Qq", 0.0f},
      {"incoherent", Incoherent_Cross_Section_Of, "H1", 80.26f},
      {"incoherent", Incoherent_Cross_Section_Of, "Mn", 0.4f},
      {"absorption", Absorption_Cross_Section_Of, "gd", 49700.0f},
      {"absorption", Absorption_Cross_Section_Of, "B", 767.0f},
      {"absorption", Absorption_Cross_Section_Of, "Zz", 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.lookup(c.symbol), c.expected) << c.what << " of '" << c.symbol << "'";

  // The valence argument selects the slot whose oxidation state equals it. Iron has the states {2,
  // 3} with radii {0.76, 0.64}, so 3 gives 0.64 and 4, which matches no slot, gives 0. "Ku" with 4
  // does match a state, but its stored radius is 0.
  struct Ionic {
    const char* symbol;
    int valence;
    float expected;
  };
  const Ionic ionic[] = {
      {"Fe", 3, 0.64f},  {"Fe", 4, 0.0f},  {"Fe", 0, 0.0f}, {"Fe2+", 2, 0.76f}, {"O", -2, 1.4f},
      {"O2-", -2, 1.4f}, {"Mn", 7, 0.46f}, {"Ku", 4, 0.0f}, {"Xx", 2, 0.0f},    {"He", 0, 0.0f},
  };
  for (const Ionic& c : ionic)
    EXPECT_EQ(Ionic_Radius_Of(c.symbol, c.valence), c.expected)
        << c.symbol << " valence " << c.valence;
}

TEST_F(Tables, ElementFromLabel) {
  // The cases fix how a label becomes a two-character symbol: leading blanks are dropped, the
  // first letter is capitalised and the second lowered, and a digit, sign or point in second place
  // becomes a blank. A second letter is kept even if no element results: "Ow1" gives "Ow", not
  // oxygen, and "CA1" is calcium, not carbon.
  struct Case {
    const char* label;
    const char* symbol;
    int z;  // -7: left unchanged
  };
  const Case cases[] = {
      {"Fe2+", "Fe", 26}, {"  o1", "O ", 8},   {"CA1", "Ca", 20}, {"C1A", "C ", 6},
      {"D12", "D ", 1},   {"Ow1", "Ow", -7},   {"H'", "H'", -7},  {"1H", "1h", -7},
      {"", "  ", -7},     {"     ", "  ", -7}, {"O", "O ", 8},    {"Zn.5", "Zn", 30},
      {"Mn-", "Mn", 25},  {"U", "U ", 92},     {"bs1", "Bs", 5},  {"ze", "Ze", 1},
  };
  for (const Case& c : cases) {
    // The start values make an untouched output visible. The symbol must be replaced as a whole,
    // since leftovers of the four x would show, while z must still be -7 when the symbol is not in
    // the table.
    std::string symbol = "xxxx";
    int z = -7;
    Element_From_Label(c.label, symbol, z);
    EXPECT_EQ(symbol, c.symbol) << "label '" << c.label << "'";
    EXPECT_EQ(z, c.z) << "label '" << c.label << "'";
    std::string plain;
    // The overload without z must give the same symbol, including for labels that name no element.
    Element_From_Label(c.label, plain);
    EXPECT_EQ(plain, c.symbol);
  }
}

TEST(ElementTableLifecycle, FillFreeAndLookUpsRefill) {
  Free_All();
  Free_All();  // removers on absent tables do nothing
  EXPECT_TRUE(Element_Table.empty());
  EXPECT_TRUE(Anomalous_Table.empty());
  EXPECT_TRUE(Xray_Formfactor_Table.empty());
  EXPECT_TRUE(Magnetic_J0_Table.empty() && Magnetic_J2_Table.empty() && Magnetic_J4_Table.empty() &&
              Magnetic_J6_Table.empty());

  // A look-up fills the absent table.
  EXPECT_EQ(Atomic_Weight_Of("Fe"), 55.847f);
  ASSERT_EQ(Element_Table.size(), 108u);

  // The option-less label form never touches the table.
  Free_Element_Table();
  std::string symbol;
  Element_From_Label("Fe1", symbol);
  EXPECT_TRUE(Element_Table.empty());
  int z = 0;
  // Asking for z needs the table, so this overload fills it when absent; the one above works on
  // the text alone. Callers that have released the table should expect it back after this call.
  Element_From_Label("Fe1", symbol, z);
  EXPECT_EQ(z, 26);
  EXPECT_EQ(Element_Table.size(), 108u);

  // A second fill keeps the storage and restores every field.
  const auto* storage = Element_Table.data();
  // A full copy, taken before the damage, because the refill is compared with it row by row.
  const auto original = Element_Table;
  Element_Table[25].Atomic_Weight = 1.0f;
  Element_Table[25].Symbol = "QQ";
  // Deuterium's fifth slot is normally 0. Damaging it shows that a refill also writes the empty
  // slots back; a fill that stored only the values present would leave the 9 behind.
  Element_Table[107].Oxidation_States[4] = 9;
  Fill_Element_Table();
  EXPECT_EQ(Element_Table.data(), storage);
  EXPECT_EQ(Element_Table[25].Atomic_Weight, 55.847f);
  for (std::size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(Element_Table[i].Symbol, original[i].Symbol);
    EXPECT_EQ(Element_Table[i].Oxidation_States, original[i].Oxidation_States);
  }

  // Free, then the next look-up fills it again with the same answer.
  Free_Element_Table();
  EXPECT_TRUE(Element_Table.empty());
  EXPECT_EQ(Covalent_Radius_Of("O2"), 0.73f);
  EXPECT_EQ(Element_Table.size(), 108u);
  Free_All();
}

// ================================================================ anomalous table

TEST_F(Tables, AnomalousRowsAndTellingValues) {
  // The anomalous table uses lower-case symbols, unlike the element table, and again pads them to
  // two characters. Rows 1 to 97 follow the atomic number, and "ze" in row 98 stands where
  // californium would be.
  const auto symbols = Words(
      "h he li be b c n o f ne na mg al si p s cl ar k ca sc ti v cr mn fe co ni cu zn ga ge "
      "as se br kr rb sr y zr nb mo tc ru rh pd ag cd in sn sb te i xe cs ba la ce pr nd pm "
      "sm eu gd tb dy ho er tm yb lu hf ta w re os ir pt au hg tl pb bi po at rn fr ra ac th "
      "pa u np pu am cm bk ze");
  ASSERT_EQ(Anomalous_Table.size(), 98u);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const std::string padded = symbols[i].size() == 1 ? symbols[i] + " " : symbols[i];
    EXPECT_EQ(Anomalous_Table[i].Symbol, padded) << "row " << i + 1;
  }
  // `index` counts rows from 1, and the five slots are the radiation columns. Empty braces mean
  // five zeros, as expected for hydrogen, helium and "ze".
  struct Row {
    int index;
    std::array<float, 5> fp, fdp;
  };
  const Row rows[] = {
      {1, {}, {}},
      {2, {}, {}},
      {6, {0.035f, 0.026f, 0.017f, 0.002f, 0}, {0.021f, 0.015f, 0.009f, 0.002f, 0.001f}},
      {22, {-1.683f, -0.357f, 0.189f, 0.248f, 0.175f}, {3.47f, 2.643f, 1.807f, 0.446f, 0.283f}},
      {23, {-3.841f, -0.896f, 0.035f, 0.267f, 0.194f}, {0.459f, 3.07f, 2.11f, 0.53f, 0.338f}},
      {26, {-1.339f, -2.095f, -1.179f, 0.301f, 0.244f}, {0.764f, 0.566f, 3.204f, 0.845f, 0.545f}},
      {28, {-0.956f, -1.343f, -2.956f, 0.285f, 0.261f}, {1.036f, 0.769f, 0.509f, 1.113f, 0.724f}},
      {29, {-0.795f, -1.129f, -2.019f, 0.263f, 0.265f}, {1.196f, 0.888f, 0.589f, 1.266f, 0.826f}},
      {40, {0.007f, -0.061f, -0.314f, -2.965f, -0.639f}, {4.422f, 3.329f, 2.245f, 0.56f, 2.63f}},
      {45, {-0.424f, -0.083f, -0.077f, -1.287f, -2.649f}, {6.984f, 5.3f, 3.605f, 0.919f, 0.596f}},
      {64,
       {-5.779f, -7.565f, -9.242f, -0.564f, -0.774f},
       {5.773f, 4.427f, 11.946f, 3.904f, 2.595f}},
      {92,
       {-10.93f, -7.126f, -5.359f, -10.673f, -6.735f},
       {23.121f, 18.879f, 13.409f, 9.654f, 10.637f}},
      {97,
       {-14.827f, -10.539f, -6.498f, -7.99f, -7.485f},
       {26.801f, 21.942f, 16.317f, 4.908f, 7.931f}},
      {98, {}, {}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Anomalous_Table[r.index - 1].Fprime, r.fp) << "row " << r.index;
    EXPECT_EQ(Anomalous_Table[r.index - 1].Fdprime, r.fdp) << "row " << r.index;
  }
  EXPECT_EQ(Anomalous_Table[57].Fdprime[1], 11.953f);  // ce, Fe K-alpha
  EXPECT_EQ(Anomalous_Table[58].Fdprime[1], 6.285f);   // pr
  EXPECT_EQ(Anomalous_Table[59].Fdprime[1], 9.874f);   // nd
}

TEST_F(Tables, AnomalousInvariants) {
  for (const auto& r : Anomalous_Table) {
    for (int k = 0; k < 5; ++k) {
      EXPECT_GE(r.Fdprime[k], 0.0f) << r.Symbol;
      // three decimals
      EXPECT_NEAR(r.Fdprime[k] * 1000.0, std::round(r.Fdprime[k] * 1000.0), 1e-3);
      // Multiplied by 1000, a value with three decimals must lie next to a whole number. The
      // tolerance follows from float precision: between 16 and 32 a stored value is off by up to
      // about 9.5e-7, which becomes 9.5e-4 and stays just below 1e-3.
      EXPECT_NEAR(r.Fprime[k] * 1000.0, std::round(r.Fprime[k] * 1000.0), 1e-3);
    }
  }
  // f'' falls sharply at the first element whose absorption edge lies above
  // the radiation; below a K edge it rises over the elements just before.
  struct Edge {
    int column;           // 1..5
    int last_below_edge;  // atomic number before the fall
    int rising;           // elements before it checked for a rise
  };
  const Edge edges[] = {{1, 22, 3}, {2, 24, 3}, {3, 27, 3}, {4, 39, 3}, {5, 44, 3}, {3, 66, 1}};
  for (const Edge& e : edges) {
    const int k = e.column - 1;
    // Index Z - 1 is the element before the fall and index Z the one after it. For {1, 22, 3} that
    // is titanium with 3.47 and vanadium with 0.459, well below the limit of 0.8 * 3.47 = 2.776.
    const float before = Anomalous_Table[e.last_below_edge - 1].Fdprime[k];
    const float after = Anomalous_Table[e.last_below_edge].Fdprime[k];
    EXPECT_LT(after, 0.8f * before) << "column " << e.column << " Z " << e.last_below_edge;
    // With the edge after Z 22 and three steps, z runs from 19 to 21 and compares the pairs 19/20,
    // 20/21 and 21/22. It stops there because the pair 22/23 is the fall itself.
    for (int z = e.last_below_edge - e.rising; z < e.last_below_edge; ++z)
      EXPECT_LT(Anomalous_Table[z - 1].Fdprime[k], Anomalous_Table[z].Fdprime[k])
          << "column " << e.column << " Z " << z;
  }
  // Across the light elements each column rises with Z (no edge yet).
  for (int k = 0; k < 5; ++k)
    for (int z = 4; z < 19; ++z)
      EXPECT_LE(Anomalous_Table[z - 1].Fdprime[k], Anomalous_Table[z].Fdprime[k]);
  // From Th to U only U's weak M1 edge passes a radiation (Cr K-alpha), too
  // small to undo the rise with Z: f'' rises Th < Pa < U in every column.
  // Rows taken from two tabulations on different scales break this.
  for (int k = 0; k < 5; ++k)
    for (int z = 90; z < 92; ++z)
      EXPECT_LT(Anomalous_Table[z - 1].Fdprime[k], Anomalous_Table[z].Fdprime[k])
          << "column " << k + 1 << " Z " << z;
}

TEST_F(Tables, AnomalousRowsBySymbolAndColumns) {
  // The symbol is matched without regard to case. Elements beyond the table give 0, even "cf",
  // although its atomic number 98 is the row that "ze" occupies.
  const std::pair<const char*, int> rows[] = {{"fe", 26}, {"FE", 26}, {"Fe", 26}, {"h", 1},
                                              {"He", 2},  {"cf", 0},  {"es", 0},  {"ZE", 98}};
  for (const auto& [symbol, row] : rows)
    EXPECT_EQ(Anomalous_Row_Of(symbol), row) << "'" << symbol << "'";
  EXPECT_EQ(Anomalous_Table[97].Symbol, "ze");  // read by atomic number 98

  // The columns run from long to short wavelength. For 1.2 the first column not longer than it is
  // the fourth (0.70932), but the nearest is the third: 1.54059 is 0.341 away and 0.70932 is
  // 0.491. At 0.3 no column is shorter, and both functions settle on the last one.
  struct Case {
    float lambda;
    int first_shorter, nearest;
  };
  const Case cases[] = {
      {1.5406f, 3, 3}, {1.2f, 4, 3}, {2.18f, 2, 1},    {0.5594f, 5, 5},
      {0.3f, 5, 5},    {3.0f, 1, 1}, {1.93597f, 2, 2}, {0.709f, 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Anomalous_Column_First_Shorter(c.lambda), c.first_shorter) << c.lambda;
    EXPECT_EQ(Anomalous_Column_Nearest(c.lambda), c.nearest) << c.lambda;
  }
  // A tie between two K-alpha1 wavelengths goes to the earlier column.
  EXPECT_EQ(Anomalous_Column_Nearest((1.54059f + 0.70932f) / 2), 3);
}

TEST(AnomalousLifecycle, FillKeepsStorageAndRestores) {
  // The look-up parameter is a plain function pointer, to which only a lambda without captures
  // converts. The other two lambdas are template parameters and may capture.
  Check_Fill_Keeps_Storage_And_Restores(
      Anomalous_Table, Fill_Anomalous_Table, Free_Anomalous_Table,
      [] { return Anomalous_Row_Of("fe"); }, 98u,
      [](std::vector<Anomalous_Record>& t) {
        // Damages one number in the iron row and the symbol of the last row, so the refill has to
        // reach both kinds of field and the end of the table.
        t[25].Fprime[2] = 99.0f;
        t[97].Symbol = "xx";
      },
      [](const std::vector<Anomalous_Record>& t) {
        EXPECT_EQ(t[25].Fprime[2], -1.179f);
        EXPECT_EQ(t[97].Symbol, "ze");
        EXPECT_EQ(t[91].Symbol, "u ");
      });
}

// ================================================================ X-ray form factors

TEST_F(Tables, XrayOrderLabelsAndCounts) {
  const auto labels = Words(
      "h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4 p "
      "s cl cl-1 ar k k+1 ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2 "
      "mn+3 mn+4 fe fe+2 fe+3 co co+2 co+3 ni ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 "
      "as se br br-1 kr rb rb+1 sr sr+2 y y+3 zr zr+4 nb nb+3 nb+5 mo mo+3 mo+5 mo+6 tc ru "
      "ru+3 ru+4 rh rh+3 rh+4 pd pd+2 pd+4 ag ag+1 ag+2 cd cd+2 in in+3 sn sn+2 sn+4 sb sb+3 "
      "sb+5 te i i-1 xe cs cs+1 ba ba+2 la la+3 ce ce+3 ce+4 pr pr+3 pr+4 nd nd+3 pm pm+3 sm "
      "sm+3 eu eu+2 eu+3 gd gd+3 tb tb+3 dy dy+3 ho ho+3 er er+3 tm tm+3 yb yb+2 yb+3 lu lu+3 "
      "hf hf+4 ta ta+5 w w+6 re os os+4 ir ir+3 ir+4 pt pt+2 pt+4 au au+1 au+3 hg hg+1 hg+2 "
      "tl tl+1 tl+3 pb pb+2 pb+4 bi bi+3 bi+5 po at rn fr ra ra+2 ac ac+3 th th+4 pa u u+3 "
      "u+4 u+6 np np+3 np+4 np+6 pu pu+3 pu+4 pu+6 am cm bk cf o-2 ze d");
  ASSERT_EQ(labels.size(), 214u);
  ASSERT_EQ(Xray_Formfactor_Table.size(), 214u);
  // Counts the labels by charge suffix, with the empty string for those without a sign. The
  // expected counts below add up to 214, the size of the table.
  std::map<std::string, int> suffixes;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto& e = Xray_Formfactor_Table[i];
    EXPECT_EQ(e.Label.size(), 4u);
    EXPECT_EQ(std::string(ORBX_Kit::Trim_Right(e.Label)), labels[i]) << "entry " << i + 1;
    EXPECT_TRUE(seen.insert(e.Label).second) << e.Label;
    const auto sign = e.Label.find_first_of("+-");
    // Sign and digit are the two characters from the sign on: "fe+3" is counted under "+3", "siv "
    // under the empty string.
    ++suffixes[sign == std::string::npos ? "" : e.Label.substr(sign, 2)];
    // Z lies in the anomalous table, and that row is the label's element.
    ASSERT_GE(e.Z, 1);
    ASSERT_LE(e.Z, 98);
    // Cuts the label at its sign or first blank, so "fe+3" gives "fe" and "h   " gives "h". The
    // lines below map the labels that are no element symbols of the anomalous table to the row
    // their Z points at: the second fits "cv" and "siv" to c and si, "d" and "ze" with Z 1 to h.
    std::string element = e.Label.substr(0, e.Label.find_first_of("+- "));
    if (element == "cv") element = "c";
    if (element == "siv") element = "si";
    if (element == "d" || element == "ze") element = "h";
    if (element == "cf") element = "ze";  // californium reaches the zero row
    EXPECT_EQ(std::string(ORBX_Kit::Trim_Right(Anomalous_Table[e.Z - 1].Symbol)), element)
        << e.Label;
  }
  const std::map<std::string, int> expected = {{"", 102},  {"+1", 10}, {"+2", 24},
                                               {"+3", 40}, {"+4", 20}, {"+5", 6},
                                               {"+6", 5},  {"-1", 6},  {"-2", 1}};
  EXPECT_EQ(suffixes, expected);
}

TEST_F(Tables, XrayTellingEntries) {
  // `index` is the row counted from 1, and a and b hold the four amplitude and exponent pairs in
  // table order. Unused pairs are expected as 0, for example the last two of "o-2 ".
  struct Entry {
    int index;
    const char* label;
    int z;
    std::array<float, 4> a, b;
    float c;
  };
  const Entry entries[] = {
      {1,
       "h   ",
       1,
       {0.493002f, 0.322912f, 0.140191f, 0.04081f},
       {10.5109f, 26.1257f, 3.14236f, 57.7997f},
       0.003038f},
      {2,
       "h-1 ",
       1,
       {0.897661f, 0.565616f, 0.415815f, 0.116973f},
       {53.1368f, 15.187f, 186.576f, 3.56709f},
       0.002389f},
      {9,
       "c   ",
       6,
       {2.31f, 1.02f, 1.5886f, 0.865f},
       {20.8439f, 10.2075f, 0.5687f, 51.6512f},
       0.2156f},
      {10,
       "cv  ",
       6,
       {2.26069f, 1.56165f, 1.05075f, 0.839259f},
       {22.6907f, 0.656665f, 9.75618f, 55.5949f},
       0.286977f},
      {13,
       "o-1 ",
       8,
       {4.1916f, 1.63969f, 1.52673f, -20.307f},
       {12.8573f, 4.17236f, 47.0179f, -0.01404f},
       21.9412f},
      {24,
       "siv ",
       14,
       {5.66269f, 3.07164f, 2.62446f, 1.3932f},
       {2.6652f, 38.6634f, 0.916946f, 93.5458f},
       1.24707f},
      {54,
       "fe+3",
       26,
       {11.1764f, 7.3863f, 3.3948f, 0.0724f},
       {4.6147f, 0.3005f, 11.6729f, 38.5566f},
       0.9707f},
      {78,
       "sr+2",
       38,
       {18.0874f, 8.1373f, 2.5654f, -34.193f},
       {1.4907f, 12.6963f, 24.5651f, -0.0138f},
       41.4025f},
      {89,
       "mo+6",
       42,
       {17.8871f, 11.175f, 6.57891f, 0},
       {1.03649f, 8.48061f, 0.058881f, 0},
       0.344941f},
      {179,
       "pb  ",
       82,
       {31.0617f, 13.0637f, 18.442f, 5.9696f},
       {0.6902f, 2.3576f, 8.618f, 47.2579f},
       13.4118f},
      {199,
       "u+6 ",
       92,
       {34.8509f, 22.7584f, 14.0099f, 1.21457f},
       {0.507079f, 2.8903f, 13.1767f, 25.2017f},
       13.1665f},
      {212, "o-2 ", 8, {4.758f, 3.637f, 0, 0}, {7.831f, 30.05f, 0, 0}, 1.594f},
      {213, "ze  ", 1, {}, {}, 0},
      {214,
       "d   ",
       1,
       {0.493002f, 0.322912f, 0.140191f, 0.04081f},
       {10.5109f, 26.1257f, 3.14236f, 57.7997f},
       0.003038f},
  };
  for (const Entry& e : entries) {
    const auto& r = Xray_Formfactor_Table[e.index - 1];
    SCOPED_TRACE(e.label);
    EXPECT_EQ(r.Label, e.label);
    EXPECT_EQ(r.Z, e.z);
    EXPECT_EQ(r.A, e.a);
    EXPECT_EQ(r.B, e.b);
    EXPECT_EQ(r.C, e.c);
  }
  EXPECT_EQ(Xray_Formfactor_Table[210].Label, "cf  ");
  EXPECT_EQ(Xray_Formfactor_Table[51].Label, "fe  ");
  EXPECT_EQ(Xray_Formfactor_Table[52].Label, "fe+2");
}

TEST_F(Tables, XrayElectronCountsAndCoefficients) {
  int with_negative = 0;
  std::vector<std::string> zero_fourth;
  for (const auto& e : Xray_Formfactor_Table) {
    SCOPED_TRACE(e.Label);
    // At s = 0 the exponentials are 1, so the form factor is the plain sum of the amplitudes and
    // the constant. Physically this is the number of electrons, which the charge check below
    // relies on.
    const float f0 = Xray_Formfactor(e, 0.0f);
    EXPECT_FLOAT_EQ(f0, e.A[0] + e.A[1] + e.A[2] + e.A[3] + e.C);
    // Marks an entry that has a negative constant, amplitude or exponent. The bool is added as 0
    // or 1, so an entry counts once however many of its coefficients are negative.
    bool negative = e.C < 0;
    for (int i = 0; i < 4; ++i) negative = negative || e.A[i] < 0 || e.B[i] < 0;
    with_negative += negative;
    if (e.A[3] == 0 && e.B[3] == 0)
      zero_fourth.push_back(std::string(ORBX_Kit::Trim_Right(e.Label)));
    // "ze" has Z 1 but does not scatter, so the electron count would fail for it and the loop
    // moves on. The counting above has already happened by then, which is why "ze" still appears
    // in the list of entries without a fourth pair.
    if (e.Label == "ze  ") {
      for (float s : {0.0f, 0.5f, 2.0f}) EXPECT_EQ(Xray_Formfactor(e, s), 0.0f);
      continue;
    }
    // A positive charge means missing electrons: "fe+3" gives charge 3 and expects 26 - 3 = 23,
    // close to the fitted 23.0006. "o-2" gives -2 and expects 10, where the fit yields 9.989.
    int charge = 0;
    const auto sign = e.Label.find_first_of("+-");
    if (sign != std::string::npos)
      charge = (e.Label[sign] == '+' ? 1 : -1) * (e.Label[sign + 1] - '0');
    EXPECT_NEAR(f0, e.Z - charge, 0.06);
  }
  EXPECT_EQ(with_negative, 25);
  EXPECT_EQ(zero_fourth, Words("mo+6 pd+2 ag+2 cd+2 in+3 sb+5 o-2 ze"));

  struct Sum {
    int index;
    float f0;
  };
  // These sums are held far tighter than the 0.06 above. For "o-1", row 13, the large negative
  // amplitude cancels against the constant: 4.1916 + 1.63969 + 1.52673 - 20.307 + 21.9412 =
  // 8.99222.
  const Sum sums[] = {{1, 0.99995f},  {2, 1.99845f}, {10, 5.99933f}, {24, 13.99906f},
                      {54, 23.0006f}, {212, 9.989f}, {13, 8.99222f}};
  for (const Sum& s : sums)
    EXPECT_NEAR(Xray_Formfactor(Xray_Formfactor_Table[s.index - 1], 0.0f), s.f0, 2e-5) << s.index;
  // Deuterium must follow hydrogen exactly, not just within a tolerance, at values of s from 0
  // upwards.
  for (float s : {0.0f, 0.3f, 1.1f, 4.0f})
    EXPECT_EQ(Xray_Formfactor(Xray_Formfactor_Table[213], s),
              Xray_Formfactor(Xray_Formfactor_Table[0], s));
  // The pairs keep the order of the tabulation.
  const auto& mo = Xray_Formfactor_Table[85];
  ASSERT_EQ(mo.Label, "mo  ");
  EXPECT_LT(mo.A[0], std::min({mo.A[1], mo.A[2], mo.A[3]}));
  const auto& sn = Xray_Formfactor_Table[106];
  ASSERT_EQ(sn.Label, "sn  ");
  EXPECT_EQ(sn.B[0], 5.8303f);
  EXPECT_EQ(sn.B[1], 0.5031f);
}

// f0(s) of every entry against gemmi's evaluation (neutral atoms) and cctbx's
// (ions, second fits) of the same International Tables coefficients, to 1e-4
// (relative 1e-6 where fits with a negative exponent grow huge at large s).
TEST_F(Tables, XrayAgreesWithReferenceEvaluation) {
  // The order must match the 20 numbers after the label on each reference line, because they are
  // paired by position.
  const float s_values[20] = {0,   0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f,
                              1.f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 2.f,  3.f,  4.f,  6.f};
  const auto lines = Read_Reference("xray_reference.txt");
  ASSERT_EQ(lines.size(), 212u);  // all but "o-2 " and "ze  "
  for (const auto& line : lines) {
    const int row = Xray_Formfactor_Row_Of(line.label);
    // Row 0 means that the label is unknown; going on would index the table at -1, so the test
    // stops here.
    ASSERT_GT(row, 0) << line.label;
    ASSERT_EQ(line.after.size(), 20u);
    // The absolute tolerance of 1e-4 governs up to a reference value of 100. Beyond that the
    // relative one takes over, so a value of 5000 may differ by 0.005.
    for (int k = 0; k < 20; ++k)
      EXPECT_NEAR(Xray_Formfactor(Xray_Formfactor_Table[row - 1], s_values[k]), line.after[k],
                  std::max(1e-4, 1e-6 * std::fabs(line.after[k])))
          << line.label << " s=" << s_values[k];
  }
}

TEST_F(Tables, XrayLabelKeys) {
  // Keys ignore case and are compared over four characters, so "fe+3xyz" finds "fe+3" and "i"
  // finds the padded neutral entry. The sign must precede the digit: "fe3+" finds nothing. Leading
  // blanks count unless `left_adjust` is set, as the two cases with "  fe+3" show.
  struct Case {
    const char* label;
    bool left_adjust;
    int row;
  };
  const Case cases[] = {
      {"BR-1", false, 73},  {"i", false, 114},   {"Fe+3", false, 54},    {"FE+3", false, 54},
      {"fe", false, 52},    {"fe+2", false, 53}, {"fe3+", false, 0},     {"  fe+3", false, 0},
      {"  fe+3", true, 54}, {"o-2", false, 212}, {"ze", false, 213},     {"D", false, 214},
      {"h", false, 1},      {"xx", false, 0},    {"fe+3xyz", false, 54},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Xray_Formfactor_Row_Of(c.label, c.left_adjust), c.row) << "'" << c.label << "'";
}

TEST(XrayLifecycle, FillKeepsStorageAndRestores) {
  // Lives outside both lambdas, which capture it by reference: the first stores the row, the
  // second reads it. Being a copy, it stays valid after the table has been released.
  Xray_Formfactor_Record original;
  Check_Fill_Keeps_Storage_And_Restores(
      Xray_Formfactor_Table, Fill_Xray_Formfactor_Table, Free_Xray_Formfactor_Table,
      [] { return Xray_Formfactor_Row_Of("fe"); }, 214u,
      [&original](std::vector<Xray_Formfactor_Record>& t) {
        // The row has to be saved before the next two lines damage it, otherwise the damaged
        // values would become the expectation.
        original = t[53];
        t[53].A[0] = 0.0f;
        t[53].Label = "zz  ";
      },
      [&original](const std::vector<Xray_Formfactor_Record>& t) {
        EXPECT_EQ(t[53].Label, original.Label);
        EXPECT_EQ(t[53].A, original.A);
      });
}

// ================================================================ magnetic form factors

TEST_F(Tables, MagneticLabelsAndPairing) {
  const auto j0 = Words(
      "MSC0 MSC1 MSC2 MTI0 MTI1 MTI2 MTI3 MV0 MV1 MV2 MV3 MV4 MCR0 MCR1 MCR2 MCR3 MCR4 MMN0 "
      "MMN1 MMN2 MMN3 MMN4 MFE0 MFE1 MFE2 MFE3 MFE4 MCO0 MCO1 MCO2 MCO3 MCO4 MNI0 MNI1 MNI2 "
      "MNI3 MNI4 MCU0 MCU1 MCU2 MCU3 MCU4 MY0 MZR0 MZR1 MNB0 MNB1 MMO0 MMO1 MTC0 MTC1 MRU0 "
      "MRU1 MRH0 MRH1 MPD0 MPD1 MCE2 MND2 MND3 MSM2 MSM3 MEU2 MEU3 MGD2 MGD3 MTB2 MTB3 MDY2 "
      "MDY3 MHO2 MHO3 MER2 MER3 MTM2 MTM3 MYB2 MYB3 MU3 MU4 MU5 MNP3 MNP4 MNP5 MNP6 MPU3 MPU4 "
      "MPU5 MPU6 MAM2 MAM3 MAM4 MAM5 MAM6 MAM7 MPR3 MO1 JCE2 JCE2 JPR3 JND2 JND3 JGD3 JTB2 "
      "JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 JER2 JER3 JTM2 JTM3 JYB3 JO1 MMN5");
  ASSERT_EQ(Magnetic_J0_Table.size(), 117u);
  ASSERT_EQ(Magnetic_J2_Table.size(), 96u);
  ASSERT_EQ(Magnetic_J4_Table.size(), 96u);
  ASSERT_EQ(Magnetic_J6_Table.size(), 38u);
  // Labels repeat in this table (JCE2 and JHO2 occur twice), so rows are compared by position and
  // uniqueness is not demanded as it is for the X-ray labels.
  for (int i = 0; i < 117; ++i) {
    EXPECT_EQ(Magnetic_J0_Table[i].Label.size(), 4u);
    EXPECT_EQ(std::string(ORBX_Kit::Trim_Right(Magnetic_J0_Table[i].Label)), j0[i])
        << "row " << i + 1;
  }
  // Rows 1-95 of the second and third tables name the ions of the first,
  // rows 1-38 of the fourth those of rows 58-95.
  for (int i = 1; i <= 95; ++i) {
    // The other tables leave out the leading M and pad on the right: "MFE3" becomes "FE3 ", and
    // "MU3 " becomes "U3  ".
    const std::string ion = Magnetic_J0_Table[i - 1].Label.substr(1) + " ";
    EXPECT_EQ(Magnetic_J2_Table[Magnetic_J2_J4_Partner_Row(i) - 1].Label, ion);
    EXPECT_EQ(Magnetic_J4_Table[Magnetic_J2_J4_Partner_Row(i) - 1].Label, ion);
    // The fourth table covers only rows 58 to 95 of the first, so row 58 maps to 1, row 66 to 9
    // and row 95 to 38. Lower rows must give 0, which callers have to test before they subtract 1.
    if (i >= 58) {
      EXPECT_EQ(Magnetic_J6_Table[Magnetic_J6_Partner_Row(i) - 1].Label, ion);
    } else {
      EXPECT_EQ(Magnetic_J6_Partner_Row(i), 0);
    }
  }
  // From row 96 on there is no partner. This includes MMN5 in row 117: the "MN5 " rows that close
  // the second and third tables are not reached through the partner functions.
  for (int i = 96; i <= 117; ++i) {
    EXPECT_EQ(Magnetic_J2_J4_Partner_Row(i), 0);
    EXPECT_EQ(Magnetic_J6_Partner_Row(i), 0);
  }
  EXPECT_EQ(Magnetic_J2_Table[95].Label, "MN5 ");
  EXPECT_EQ(Magnetic_J4_Table[95].Label, "MN5 ");
  EXPECT_EQ(Magnetic_J6_Table[0].Label, "CE2 ");
  EXPECT_EQ(Magnetic_J6_Table[37].Label, "AM7 ");
}

TEST_F(Tables, MagneticTellingRows) {
  using Coeff = std::array<float, 7>;
  // Rows are addressed by number because a label may be ambiguous: rows 98 and 99 are both JCE2
  // with different coefficients. In `c` amplitudes and exponents alternate and the constant comes
  // last, at index 6.
  struct Row {
    const std::vector<Magnetic_Formfactor_Record>* table;
    int row;
    const char* label;
    Coeff c;
  };
  const Row rows[] = {
      {&Magnetic_J0_Table,
       15,
       "MCR2",
       {1.2024f, -0.0055f, 0.4158f, 20.5475f, 0.6032f, 6.956f, -1.2218f}},
      {&Magnetic_J0_Table,
       20,
       "MMN2",
       {0.422f, 17.684f, 0.5948f, 6.005f, 0.0043f, -0.609f, -0.0219f}},
      {&Magnetic_J0_Table,
       26,
       "MFE3",
       {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f}},
      {&Magnetic_J0_Table,
       66,
       "MGD3",
       {0.0186f, 25.3867f, 0.2895f, 11.1421f, 0.7135f, 3.752f, -0.0217f}},
      {&Magnetic_J0_Table,
       79,
       "MU3 ",
       {0.5058f, 23.2882f, 1.3464f, 7.0028f, -0.8724f, 4.8683f, 0.0192f}},
      {&Magnetic_J0_Table,
       96,
       "MPR3",
       {0.0504f, 24.9989f, 0.2572f, 12.0377f, 0.7142f, 5.0039f, -0.0219f}},
      {&Magnetic_J0_Table,
       97,
       "MO1 ",
       {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
      {&Magnetic_J0_Table,
       98,
       "JCE2",
       {0.031972f, 8.926222f, 0.265792f, 7.67851f, 0.682151f, 2.329783f, 0.020578f}},
      {&Magnetic_J0_Table,
       99,
       "JCE2",
       {0.051183f, 6.115375f, 0.277738f, 7.952485f, 0.654079f, 2.287f, 0.016355f}},
      {&Magnetic_J0_Table,
       107,
       "JDY3",
       {0.146536f, 12.639305f, 0.375822f, 5.511785f, 0.515731f, 2.090789f, 0.093576f}},
      {&Magnetic_J0_Table,
       116,
       "JO1 ",
       {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}},
      {&Magnetic_J0_Table,
       117,
       "MMN5",
       {0.7405f, 5.07409f, 0.29237f, 11.66547f, -1.78834f, 0.00593f, 1.75568f}},
      {&Magnetic_J2_Table,
       26,
       "FE3 ",
       {1.3602f, 11.998f, 1.5188f, 5.003f, 0.4705f, 1.991f, 0.0038f}},
      {&Magnetic_J2_Table, 36, "NI3 ", {1.1612f, 7.7f, 1.0027f, 3.263f, 0.2719f, 1.378f, 0.0025f}},
      {&Magnetic_J2_Table, 37, "NI4 ", {1.1612f, 7.7f, 1.0027f, 3.263f, 0.2719f, 1.378f, 0.0025f}},
      {&Magnetic_J2_Table,
       66,
       "GD3 ",
       {0.3347f, 18.476f, 1.2465f, 6.877f, 0.9537f, 2.318f, 0.0217f}},
      {&Magnetic_J2_Table,
       79,
       "U3  ",
       {4.1582f, 16.534f, 2.4675f, 5.952f, -0.0252f, 0.765f, 0.0057f}},
      {&Magnetic_J2_Table,
       96,
       "MN5 ",
       {-0.11904f, 6.59893f, -0.23941f, 10.73086f, 0.35048f, 1.49116f, 0.00776f}},
      {&Magnetic_J4_Table,
       26,
       "FE3 ",
       {-0.5507f, 11.493f, 0.2153f, 4.906f, 0.3468f, 1.523f, 0.0095f}},
      {&Magnetic_J4_Table,
       66,
       "GD3 ",
       {-0.3621f, 10.353f, 0.1016f, 5.31f, 0.2649f, 1.219f, 0.0147f}},
      {&Magnetic_J4_Table,
       79,
       "U3  ",
       {-0.9859f, 16.601f, 0.6116f, 6.515f, 0.602f, 2.597f, -0.001f}},
      {&Magnetic_J4_Table,
       96,
       "MN5 ",
       {0.19236f, 0.32487f, 1.67062f, 6.65663f, -1.82036f, 6.19424f, -0.04334f}},
      {&Magnetic_J6_Table,
       9,
       "GD3 ",
       {-0.0662f, 6.031f, -0.085f, 2.154f, 0.1323f, 0.891f, 0.0048f}},
      {&Magnetic_J6_Table,
       19,
       "TM3 ",
       {-0.0727f, 4.073f, 0.0243f, 0.689f, 3.9459f, 0.002f, -3.9076f}},
      {&Magnetic_J6_Table,
       22,
       "U3  ",
       {-0.3797f, 9.953f, 0.0459f, 5.038f, 0.2748f, 1.607f, 0.0016f}},
  };
  for (const Row& r : rows) {
    const auto& rec = (*r.table)[r.row - 1];
    EXPECT_EQ(rec.Label, r.label) << r.row;
    EXPECT_EQ(rec.Coeff, r.c) << r.label << " row " << r.row;
  }
  EXPECT_EQ(Magnetic_J0_Table[107].Coeff, Magnetic_J0_Table[108].Coeff);  // the two JHO2 rows
  EXPECT_EQ(Magnetic_J0_Table[2].Coeff[6], 0.0f);                         // MSC2 D
  for (int row : {86, 88, 90, 93}) EXPECT_EQ(Magnetic_J4_Table[row - 1].Coeff[6], 0.0f) << row;
  EXPECT_EQ(Magnetic_J4_Table[1].Coeff[0], 7.1167f);
  EXPECT_EQ(Magnetic_J4_Table[1].Coeff[2], -6.6671f);
}

// The published fits carry at most four decimals (three in the exponents of
// the <jl> rows); the Mn5+ rows and the J rows carry more.
TEST_F(Tables, MagneticDecimals) {
  // Scales the value by 10^n and tests how far it is from a whole number. With four decimals
  // 0.0186 becomes about 186 and may miss by 1e-3, while 25.3867 becomes about 253867 and may miss
  // by 0.076, since the float error grows with the value.
  const auto decimals_at_most = [](float x, int n) {
    const double scaled = x * std::pow(10.0, n);
    // a few units of the float's last place
    return std::fabs(scaled - std::round(scaled)) < std::max(1e-3, 3e-7 * std::fabs(scaled));
  };
  // Stops after row 95, before the rows with more decimals begin in each of the three tables.
  for (int i = 0; i < 95; ++i) {
    for (const auto* table : {&Magnetic_J0_Table, &Magnetic_J2_Table, &Magnetic_J4_Table}) {
      const auto& r = (*table)[i];
      for (int k = 0; k < 7; ++k) {
        // The odd indices 1, 3 and 5 are the exponents, which have three decimals outside the
        // first table. Amplitudes and the constant get four everywhere.
        const int n = (table != &Magnetic_J0_Table && k % 2 == 1 && k < 6) ? 3 : 4;
        EXPECT_TRUE(decimals_at_most(r.Coeff[k], n)) << r.Label << " coefficient " << k + 1;
      }
    }
  }
  for (const auto& r : Magnetic_J6_Table)
    for (int k = 1; k < 6; k += 2) EXPECT_TRUE(decimals_at_most(r.Coeff[k], 3)) << r.Label;
}

TEST_F(Tables, MagneticValuesAtZero) {
  for (int i = 1; i <= 117; ++i) {
    const auto& r = Magnetic_J0_Table[i - 1];
    const auto& c = r.Coeff;
    EXPECT_FLOAT_EQ(Magnetic_J0(r, 0.0f), c[0] + c[2] + c[4] + c[6]);
    // Rows 101 and 107 do not sum to 1 within 0.003, so they are exempt here and their sums are
    // fixed after the loop. Row 107 gives 0.146536 + 0.375822 + 0.515731 + 0.093576 = 1.131665.
    if (i != 101 && i != 107) {
      EXPECT_NEAR(Magnetic_J0(r, 0.0f), 1.0f, 0.003f) << r.Label;
    }
  }
  EXPECT_NEAR(Magnetic_J0(Magnetic_J0_Table[100], 0.0f), 1.013817f, 1e-6f);
  EXPECT_NEAR(Magnetic_J0(Magnetic_J0_Table[106], 0.0f), 1.131665f, 1e-6f);
  // The factor s^2 makes these functions exactly 0 at s = 0, whatever the coefficients, so no
  // tolerance is needed.
  for (const auto* table : {&Magnetic_J2_Table, &Magnetic_J4_Table, &Magnetic_J6_Table})
    for (const auto& r : *table) EXPECT_EQ(Magnetic_Jl(r, 0.0f), 0.0f) << r.Label;
  // <jl> carries the factor s^2
  const auto& fe3 = Magnetic_J2_Table[25];
  const auto& c = fe3.Coeff;
  // Recomputes one value by hand: the exponents multiply s^2 = 0.25, and the same 0.25 stands in
  // front of the whole sum, constant included.
  const float s = 0.5f, s2 = 0.25f;
  EXPECT_FLOAT_EQ(Magnetic_Jl(fe3, s),
                  s2 * (c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) +
                        c[4] * std::exp(-c[5] * s2) + c[6]));
}

// <j0>, <j2>, <j4>, <j6> of every row against periodictable's evaluation of
// the published fits; the exponents of the <jl> rows are rounded to three
// decimals, hence the wider tolerance there.
TEST_F(Tables, MagneticAgreesWithReferenceEvaluation) {
  const auto lines = Read_Reference("magnetic_reference.txt");
  // The four tables have 117 + 96 + 96 + 38 = 347 rows, and three of them are left out.
  ASSERT_EQ(lines.size(), 344u);  // all rows but the three Mn5+ fits
  const std::map<int, const std::vector<Magnetic_Formfactor_Record>*> tables = {
      {0, &Magnetic_J0_Table},
      {2, &Magnetic_J2_Table},
      {4, &Magnetic_J4_Table},
      {6, &Magnetic_J6_Table}};
  for (const auto& line : lines) {
    // The two numbers before the label are the order l, which selects the table, and the row
    // counted from 1.
    ASSERT_EQ(line.before.size(), 2u);
    const int l = static_cast<int>(line.before[0]), row = static_cast<int>(line.before[1]);
    const auto& rec = tables.at(l)->at(row - 1);
    // Guards against a shifted row: the label includes its padding and must match before the
    // values are compared.
    ASSERT_EQ(rec.Label, line.label);
    for (int k = 0; k < 20; ++k) {
      // The 20 reference values belong to s = 0, 0.05 and so on up to 0.95.
      const float s = 0.05f * k;
      const float value = l == 0 ? Magnetic_J0(rec, s) : Magnetic_Jl(rec, s);
      EXPECT_NEAR(value, line.after[k], l == 0 ? 1e-5 : 1e-3)
          << "<j" << l << "> " << line.label << " row " << row << " s=" << s;
    }
  }
}

TEST_F(Tables, MagneticKeys) {
  struct Case {
    const char* key;
    int row;
  };
  // These keys are case-sensitive, unlike the X-ray labels: "mv0 " finds nothing. A missing
  // trailing blank does not matter, as "MV0" shows. Of two rows with the same label the first is
  // returned, 98 for JCE2 and 108 for JHO2.
  const Case cases[] = {{"MV0 ", 8},  {"MV0", 8},   {"mv0 ", 0},   {"MFE5", 0},   {"MO1 ", 97},
                        {"MMO1", 49}, {"JCE2", 98}, {"JHO2", 108}, {"MMN5", 117}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(Magnetic_J0_Row_Of(c.key), c.row) << "'" << c.key << "'";

  // Follows an atom name through the whole chain: name to key, key to row of the first table, row
  // to partner rows. "Fe3_1" gives "MFE3", row 26, partner 26 and no row in the fourth table.
  struct Atom {
    const char* name;
    const char* key;
    int j0_row, j2_row, j6_row;
  };
  const Atom atoms[] = {
      {"Ho3a", "MHO3", 72, 72, 15}, {"Mn5", "MMN5", 117, 0, 0},  {"Fe3_1", "MFE3", 26, 26, 0},
      {"V3", "MV3 ", 11, 11, 0},    {"Pd1", "MPD1", 57, 57, 0},  {"ce2x", "MCE2", 58, 58, 1},
      {"Gd3", "MGD3", 66, 66, 9},   {"Am7", "MAM7", 95, 95, 38}, {"U", "MU  ", 0, 0, 0},
  };
  for (const Atom& a : atoms) {
    const std::string key = Mpol_Formfactor_Key(a.name);
    EXPECT_EQ(key, a.key) << a.name;
    // The row is passed on even when it is 0: "U" has no digit, its key "MU  " matches nothing,
    // and both partner functions must then answer 0 as well.
    const int row = Magnetic_J0_Row_Of(key);
    EXPECT_EQ(row, a.j0_row) << a.name;
    EXPECT_EQ(Magnetic_J2_J4_Partner_Row(row), a.j2_row) << a.name;
    EXPECT_EQ(Magnetic_J6_Partner_Row(row), a.j6_row) << a.name;
  }
}

TEST(MagneticLifecycle, FillTwiceFreeFill) {
  Free_Scattering_Tables();
  Free_Scattering_Tables();
  // A magnetic look-up does not fill an absent table, so users have to call the fill first.
  EXPECT_EQ(Magnetic_J0_Row_Of("MFE3"), 0);
  Fill_Magnetic_Formfactor_Tables();
  const auto* storage = Magnetic_J6_Table.data();
  // Copied before the damage, and used again at the end to compare the newly created table.
  const auto j0 = Magnetic_J0_Table;
  // Damages the first and the last of the four tables, as one fill call has to restore both.
  Magnetic_J0_Table[25].Coeff[0] = 5.0f;
  Magnetic_J6_Table[37].Label = "XX  ";
  Fill_Magnetic_Formfactor_Tables();
  EXPECT_EQ(Magnetic_J6_Table.data(), storage);
  EXPECT_EQ(Magnetic_J0_Table[25].Coeff, j0[25].Coeff);
  EXPECT_EQ(Magnetic_J6_Table[37].Label, "AM7 ");
  // Each table is tested on its own: a lost one is created again.
  Magnetic_J4_Table.clear();
  Fill_Magnetic_Formfactor_Tables();
  EXPECT_EQ(Magnetic_J4_Table.size(), 96u);
  // Recreating the lost table must not disturb the others, whose rows may still be in use.
  EXPECT_EQ(Magnetic_J6_Table.data(), storage);
  Free_Scattering_Tables();
  EXPECT_TRUE(Magnetic_J0_Table.empty() && Magnetic_J2_Table.empty() && Magnetic_J4_Table.empty() &&
              Magnetic_J6_Table.empty());
  Fill_Magnetic_Formfactor_Tables();
  for (std::size_t i = 0; i < j0.size(); ++i) {
    EXPECT_EQ(Magnetic_J0_Table[i].Label, j0[i].Label);
    EXPECT_EQ(Magnetic_J0_Table[i].Coeff, j0[i].Coeff);
  }
  // No fixture cleans up after this test, so it releases the tables itself.
  Free_Scattering_Tables();
}
