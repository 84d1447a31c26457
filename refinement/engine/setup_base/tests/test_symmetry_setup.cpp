// The site-symmetry constraints of positions and displacement parameters,
// against cctbx's and against the library's solver of displacement
// constraints; the examples of the codeword rules; the cell codewords by
// Laue class and the metric coefficients of a constrained cell.
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/work_cell.h"
#include "engine/setup_base/symmetry_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/engine_records.h"
#include "engine/setup_base/codewords.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

namespace sg = ORBX_Space_Groups;
using namespace Run_Setup;
using Data_Model::Phase;
using Data_Model::Phase_Pattern;

// Symmetry_Error is shared state of the space-group library, so it is read straight after the call
// that sets it. A bad symbol marks the calling test as failed but the record is still returned;
// ASSERT could not be used here, as it needs a function that returns void.
sg::SpaceGroup_Record Group(const std::string& symbol, std::string_view mode = "HMS") {
  sg::SpaceGroup_Record g;
  sg::Set_SpaceGroup(symbol, g, mode);
  EXPECT_FALSE(sg::Symmetry_Error) << symbol << ": " << sg::Symmetry_Error_Message;
  return g;
}

// ---- spans of constraints ---------------------------------------------------------

using Basis = std::vector<std::vector<double>>;  // columns

// Gauss-Jordan elimination over the rows, on a copy because it destroys its columns. They must
// have one common length. Example: (1,1,0) and (2,2,0): row 0 picks the 2 as pivot and reduces the
// other column to zero, rows 1 and 2 find no pivot, and the rank is 1.
int Rank(Basis columns) {
  if (columns.empty()) return 0;
  const std::size_t n = columns[0].size();
  int rank = 0;
  // Stopping once rank reaches the number of columns matters for more than speed: rank is also the
  // index of the next candidate column, which would then lie past the end.
  for (std::size_t row = 0; row < n && rank < static_cast<int>(columns.size()); ++row) {
    std::size_t best = static_cast<std::size_t>(rank);
    for (std::size_t c = best; c < columns.size(); ++c)
      if (std::fabs(columns[c][row]) > std::fabs(columns[best][row])) best = c;
    // Values below 1e-4 count as zero; otherwise the rounding left by float multipliers and
    // printed reference numbers would pass for an extra dimension. The tolerance is absolute,
    // which suits columns with entries near 1. A skipped row leaves rank alone, so the same
    // columns are tried on the next row.
    if (std::fabs(columns[best][row]) < 1e-4) continue;
    std::swap(columns[best], columns[static_cast<std::size_t>(rank)]);
    const std::vector<double>& p = columns[static_cast<std::size_t>(rank)];
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c == static_cast<std::size_t>(rank)) continue;
      // The factor is taken before the inner loop, which overwrites columns[c][row]. The pivot
      // column itself was skipped above, since p refers to it and it would be reduced to zero.
      const double f = columns[c][row] / p[row];
      for (std::size_t k = 0; k < n; ++k) columns[c][k] -= f * p[k];
    }
    ++rank;
  }
  return rank;
}

// Two sets span the same space when joining them adds no dimension to either. (1,1,0) against
// (2,2,0) gives ranks 1, 1 and 1: equal. (1,1,0) against (1,0,0) gives 1, 1 but 2 together:
// different. Two empty sets, as for a point with no free coordinate, compare equal.
bool Same_Span(const Basis& a, const Basis& b) {
  Basis both = a;
  both.insert(both.end(), b.begin(), b.end());
  const int r = Rank(a);
  return r == Rank(b) && r == Rank(both);
}

// The shifts that codewords allow: one column per parameter number, holding
// the multiplier of every value that takes it.
template <std::size_t N>
Basis Basis_Of_Codes(const std::array<float, N>& codes) {
  // Keyed by parameter number, so values that share a number land in one column. Codes {111, -111,
  // 131} hold the numbers 11 and 13 and give the columns (1,-1,0) and (0,0,1).
  std::map<int, std::vector<double>> columns;
  for (std::size_t k = 0; k < N; ++k) {
    // A code 0 is a fixed value and must add no column; if all codes are 0 the basis stays empty,
    // which stands for a site without freedom.
    if (codes[k] == 0.0f) continue;
    const int n = Codeword_Number(codes[k]);
    auto& c = columns[n];
    // Fills with zeros when the number is first met; later it changes nothing, so multipliers
    // already stored in the column stay.
    c.resize(N, 0.0);
    c[k] = Codeword_Multiplier(codes[k], n);
  }
  Basis b;
  for (auto& [n, c] : columns) b.push_back(c);
  return b;
}

// The counterpart of Basis_Of_Codes for solved relations: a column for each free value, with 1 at
// its own place and the factor at the places that follow it. Since follows counts from 1, j is
// compared as j + 1. With x and y free and z following 2 by a factor 1, the columns are (1,0,0)
// and (0,1,1). A fixed value stays 0 in every column.
template <std::size_t N>
Basis Basis_Of_Relations(const std::array<Site_Relation, N>& r) {
  Basis b;
  for (std::size_t j = 0; j < N; ++j) {
    if (r[j].kind != Site_Relation::Free) continue;
    std::vector<double> c(N, 0.0);
    c[j] = 1.0;
    for (std::size_t k = 0; k < N; ++k)
      if (r[k].kind == Site_Relation::Follows && r[k].follows == static_cast<int>(j) + 1)
        c[k] = r[k].factor;
    b.push_back(c);
  }
  return b;
}

// ---- the cctbx table ---------------------------------------------------------------

struct Reference_Site {
  // The symbol also serves as the key under which the test keeps the group it has built.
  std::string symbol, letter;
  Site_Position x{};
  // Columns of 3 rows for the position and of 6 for the tensor, the latter in the order of the
  // beta codes, because Same_Span compares the two row by row.
  Basis position, adp;
};

// Reads one site per line, with fields split at '|': symbol, letter, coordinates, position basis,
// tensor basis. A basis is the number of its columns followed by their entries, column after
// column, so "1 1 1 0" with 3 rows is the one column (1,1,0). A file that cannot be opened yields
// an empty list, which the caller has to refuse.
std::vector<Reference_Site> Reference_Sites() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/site_constraints.txt");
  std::vector<Reference_Site> sites;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, '|');) fields.push_back(f);
    Reference_Site r;
    // at() throws on a line with too few fields, which fails the test instead of reading beyond
    // the vector.
    r.symbol = std::string(ORBX_Kit::Trim(fields.at(0)));
    r.letter = std::string(ORBX_Kit::Trim(fields.at(1)));
    std::istringstream(fields.at(2)) >> r.x[0] >> r.x[1] >> r.x[2];
    // The text gives the number of columns but not of rows, so the caller supplies the rows. An
    // unreadable count becomes 0 and gives an empty basis.
    const auto read_basis = [](const std::string& text, std::size_t rows) {
      std::istringstream v(text);
      int count = 0;
      v >> count;
      Basis b(static_cast<std::size_t>(count), std::vector<double>(rows));
      for (auto& c : b)
        for (double& e : c) v >> e;
      return b;
    };
    r.position = read_basis(fields.at(3), 3);
    r.adp = read_basis(fields.at(4), 6);
    sites.push_back(std::move(r));
  }
  return sites;
}

// The coordinates belong in the label because symbol and letter alone do not tell apart the
// several forms of one special position.
std::string Where(const Reference_Site& r) {
  std::ostringstream s;
  s << r.symbol << " " << r.letter << " (" << r.x[0] << ", " << r.x[1] << ", " << r.x[2] << ")";
  return s.str();
}

// Every special position of every space group (cubic, hexagonal, trigonal
// in both axes, tetragonal, orthorhombic, monoclinic with unique axis b and
// c), each written in more than one form: the constraints of its position
// and of its displacement tensor span exactly what cctbx's site symmetry
// allows, and the betas' follow the library's displacement solver.
TEST(Site_Constraints, EqualThoseOfCctbxAndOfTheLibrarySolver) {
  const std::vector<Reference_Site> sites = Reference_Sites();
  // Without this lower bound a missing or shortened file would let the loop below pass with little
  // or nothing compared.
  ASSERT_GT(sites.size(), 3000u);
  std::map<std::string, sg::SpaceGroup_Record> groups;
  int failures = 0, from_symbols = 0, from_table = 0, beyond_table = 0;
  for (const Reference_Site& r : sites) {
    // Sites of one group share a record: the symbol is resolved when it first appears and looked
    // up afterwards.
    auto [it, fresh] = groups.try_emplace(r.symbol);
    if (fresh) it->second = Group(r.symbol);
    const sg::SpaceGroup_Record& g = it->second;
    // One stabilizer serves both codeword routines and the solvers, so a disagreement between them
    // cannot come from different site symmetries.
    const Site_Stabilizer s = Stabilizer_Of(r.x, g);
    int lcode = 0;
    // Code 1 asks for a new number on each coordinate; what the routine then removes or ties is
    // the site's constraint, which Basis_Of_Codes turns into columns.
    std::array<float, 3> xyz{1, 1, 1};
    Get_atompos_ctr(r.x, g, lcode, xyz, &s);
    std::array<float, 6> betas{}, beta_codes{1, 1, 1, 1, 1, 1};
    // Numbers need to be distinct only within one set of codes, so the count can start again for
    // the betas.
    lcode = 0;
    get_atombet_ctr(r.x, betas, g, lcode, beta_codes, &s);
    // The result may be empty; that counts as a failure below, where solved is tested before it is
    // dereferenced.
    const auto solved = Solve_Beta_Relations(g, s);
    const bool position_ok = Same_Span(Basis_Of_Codes(xyz), r.position);
    const bool adp_ok = Same_Span(Basis_Of_Codes(beta_codes), r.adp);
    const bool solver_ok =
        solved && Same_Span(Basis_Of_Relations(*solved), Basis_Of_Codes(beta_codes));
    if (!position_ok || !adp_ok || !solver_ok) {
      // Reports the first ten sites in detail and merely counts the others, so that a general
      // error does not flood the log; the check after the loop still fails for them.
      if (++failures <= 10)
        ADD_FAILURE() << Where(r) << (position_ok ? "" : " position") << (adp_ok ? "" : " betas")
                      << (solver_ok ? "" : " solver");
    }
    // How often the symbols and the table alone give the site's constraints.
    const auto equations = Solve_Position_Relations(g, s);
    // These three counts go into the printed summary and do not decide the test: the symbols or
    // the table may fall short of the solvers here without a failure.
    if (equations && Same_Constraints(Symbol_Position_Relations(r.x, g, s), *equations))
      ++from_symbols;
    const auto table = Table_Beta_Relations(g, s);
    if (solved && table && Same_Constraints(*table, *solved)) ++from_table;
    // A default Beta_Relations leaves all six terms free, so this counts sites whose solved
    // relations do constrain something while the table has no entry for them.
    if (solved && !table && !Same_Constraints(*solved, Beta_Relations{})) ++beyond_table;
  }
  EXPECT_EQ(failures, 0);
  // Printed rather than asserted, to show how far the symbols and the table reach over the
  // reference sites.
  std::cout << sites.size() << " sites: the symbols give " << from_symbols
            << " position constraints, the table " << from_table << " beta constraints; "
            << beyond_table << " constrained sites are not in the table\n";
}

// ---- the rules of the position codewords --------------------------------------------

struct Position_Case {
  const char* what;
  const char* group;
  Site_Position x;
  std::array<float, 3> codes;
  // The highest parameter number in use before the call; the routine counts up from it and leaves
  // the new highest there.
  int lcode;
  std::array<float, 3> expected;
  int lcode_after;
};

// A codeword is ten times the parameter number plus the multiplier. From lcode 10 the first new
// number is 11, so a free x becomes 10*11 + 1 = 111; y = 2x becomes 112 and y = x/2 becomes 110.5.
TEST(Get_atompos_ctr, CodewordsOfEachKindOfSite) {
  // Numbers are given out to codes of 1 or -1 before the site removes or ties any, so lcode rises
  // even where a number ends up unused: on the mirror x,0,z it goes from 10 to 13 although 12
  // appears nowhere. In the case {-1,1,1} with y = -x, x becomes -11 and y takes -1 times that
  // multiplier, hence 11.
  const Position_Case cases[] = {
      {"general position", "P 1", {0.1f, 0.2f, 0.3f}, {1, 1, 1}, 10, {111, 121, 131}, 13},
      {"mirror x,0,z: the number of y stays used",
       "P 1 m 1",
       {0.1f, 0.0f, 0.3f},
       {1, 1, 1},
       10,
       {111, 0, 131},
       13},
      {"axis 0,0,z", "P 1 1 2", {0.0f, 0.0f, 0.3f}, {1, 1, 1}, 10, {0, 0, 131}, 13},
      {"axis x,x,0", "P 4 2 2", {0.2f, 0.2f, 0.0f}, {1, 1, 1}, 10, {111, 111, 0}, 13},
      {"mirror x,-x,z", "P 4 m m", {0.2f, 0.8f, 0.3f}, {1, 1, 1}, 10, {111, -111, 131}, 13},
      {"mirror x,2x,z", "P -3 m 1", {0.12f, 0.24f, 0.3f}, {1, 1, 1}, 10, {111, 112, 131}, 13},
      {"mirror 2x,x,z", "P -6 m 2", {0.24f, 0.12f, 0.3f}, {1, 1, 1}, 10, {111, 110.5f, 131}, 13},
      {"centre of symmetry", "P -1", {0.0f, 0.0f, 0.0f}, {1, 1, 1}, 10, {0, 0, 0}, 13},
      {"rotoinversion point", "P -4", {0.0f, 0.0f, 0.0f}, {1, 1, 1}, 10, {0, 0, 0}, 13},
      {"codes 0 stay 0", "P 4 2 2", {0.2f, 0.2f, 0.0f}, {0, 0, 0}, 10, {0, 0, 0}, 10},
      {"numbers of their own are kept",
       "P 1 m 1",
       {0.1f, 0.0f, 0.3f},
       {51, 61, 71},
       10,
       {51, 0, 71},
       10},
      {"a tied coordinate takes the number of x",
       "P 4 2 2",
       {0.2f, 0.2f, 0.0f},
       {51, 61, 0},
       10,
       {51, 51, 0},
       10},
      {"a negative multiplier of x is passed on",
       "P 4 m m",
       {0.2f, 0.8f, 0.3f},
       {-1, 1, 1},
       0,
       {-11, 11, 31},
       3},
      {"x fixed by the user fixes what follows it",
       "P 4 2 2",
       {0.2f, 0.2f, 0.0f},
       {0, 1, 0},
       10,
       {0, 0, 0},
       11},
      {"site 0,y,y: z follows y", "P m -3 m", {0.0f, 0.3f, 0.3f}, {1, 1, 1}, 0, {0, 21, 21}, 3},
      // The symbols leave y and z free on such a site; the site ties them.
      {"site x,y,y with x free: z follows y",
       "P m -3 m",
       {0.1f, 0.3f, 0.3f},
       {1, 1, 1},
       0,
       {11, 21, 21},
       3},
      {"site x,y,-y", "P m -3 m", {0.1f, 0.3f, 0.7f}, {1, 1, 1}, 0, {11, 21, -21}, 3},
      {"three-fold axis x,x,x", "P m -3 m", {0.2f, 0.2f, 0.2f}, {1, 1, 1}, 0, {11, 11, 11}, 3},
  };
  // Code and counter are copied because the routine changes both in place.
  for (const Position_Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sg::SpaceGroup_Record g = Group(c.group);
    int lcode = c.lcode;
    std::array<float, 3> codes = c.codes;
    // No stabilizer is passed here, in contrast to the comparison with the table of sites.
    Get_atompos_ctr(c.x, g, lcode, codes);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(codes[k], c.expected[k]) << k;
    EXPECT_EQ(lcode, c.lcode_after);
  }
}

// The symbols of the stabilizer read with the tie of y and z on a site
// x,y,y, and the equations of its rotations, agree; so they do on a site
// -x,x,z, which the library writes x,-x,z.
TEST(Get_atompos_ctr, TheSymbolsAndTheEquationsOfASite) {
  // Relations are compared entry by entry, which is stricter than Same_Span: it also fixes which
  // coordinate is the free one. For -x,x,z that is x, with y following by -1, although x is the
  // one written with the minus sign.
  const struct {
    const char* group;
    Site_Position x;
    Position_Relations expected;
  } cases[] = {
      {"P m -3 m",
       {0.1f, 0.3f, 0.3f},
       {Site_Relation{}, Site_Relation{}, Site_Relation{Site_Relation::Follows, 2, 1.0f}}},
      {"P 4 m m",
       {0.8f, 0.2f, 0.3f},
       {Site_Relation{}, Site_Relation{Site_Relation::Follows, 1, -1.0f}, Site_Relation{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    const sg::SpaceGroup_Record g = Group(c.group);
    const Site_Stabilizer s = Stabilizer_Of(c.x, g);
    const auto equations = Solve_Position_Relations(g, s);
    // Must stop the test when there is no solution, as the next line dereferences it.
    ASSERT_TRUE(equations);
    EXPECT_EQ(*equations, c.expected);
    EXPECT_EQ(Symbol_Position_Relations(c.x, g, s), c.expected);
  }
}

// ---- the rules of the beta codewords -------------------------------------------------

TEST(get_atombet_ctr, CodewordsAndValuesOfEachKindOfSite) {
  struct Case {
    const char* what;
    const char* group;
    Site_Position x;
    // Both arrays are in the order 11, 22, 33, 12, 13, 23; the routine may change values as well
    // as codes.
    std::array<float, 6> betas, codes;
    int lcode;
    std::array<float, 6> expected_betas, expected_codes;
    int lcode_after;
  };
  // On the cubic site six codes of 1 use the numbers 21 to 26, and the ties then leave 21 alone in
  // use. A code 0 keeps its value out of the refinement but not out of the symmetry: in
  // {1,0,1,0,0,0} beta22 is still set to beta11. With six codes of 0 the values are left alone,
  // even those the site would tie. A code -1 on a free beta loses its sign, unlike one on a free
  // coordinate.
  const Case cases[] = {
      {"cubic site",
       "P m -3 m",
       {0, 0, 0},
       {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f},
       {1, 1, 1, 1, 1, 1},
       20,
       {0.01f, 0.01f, 0.01f, 0, 0, 0},
       {211, 211, 211, 0, 0, 0},
       26},
      {"hexagonal site: beta12 is half beta11",
       "P 6/m m m",
       {0, 0, 0},
       {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f},
       {1, 1, 1, 1, 1, 1},
       0,
       {0.01f, 0.01f, 0.03f, 0.005f, 0, 0},
       {11, 11, 31, 10.5f, 0, 0},
       6},
      {"a beta without a code keeps 0 but follows the site",
       "P m -3 m",
       {0, 0, 0},
       {0.01f, 0.02f, 0.03f, 0, 0, 0},
       {1, 0, 1, 0, 0, 0},
       0,
       {0.01f, 0.01f, 0.01f, 0, 0, 0},
       {11, 0, 11, 0, 0, 0},
       2},
      {"the sign comes from the site",
       "P 1",
       {0.1f, 0.2f, 0.3f},
       {0, 0, 0, 0, 0, 0},
       {-1, -1, -1, -1, -1, -1},
       0,
       {0, 0, 0, 0, 0, 0},
       {11, 21, 31, 41, 51, 61},
       6},
      {"all codes 0: nothing changes",
       "P m -3 m",
       {0, 0, 0},
       {0.01f, 0.02f, 0.03f, 0, 0, 0},
       {0, 0, 0, 0, 0, 0},
       5,
       {0.01f, 0.02f, 0.03f, 0, 0, 0},
       {0, 0, 0, 0, 0, 0},
       5},
      {"three-fold axis: the off-diagonal terms are tied",
       "P m -3 m",
       {0.2f, 0.2f, 0.2f},
       {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f},
       {1, 1, 1, 1, 1, 1},
       0,
       {0.01f, 0.01f, 0.01f, 0.004f, 0.004f, 0.004f},
       {11, 11, 11, 41, 41, 41},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sg::SpaceGroup_Record g = Group(c.group);
    int lcode = c.lcode;
    // Working copies, since values and codes are both updated in place.
    std::array<float, 6> betas = c.betas, codes = c.codes;
    get_atombet_ctr(c.x, betas, g, lcode, codes);
    for (std::size_t k = 0; k < 6; ++k) {
      EXPECT_FLOAT_EQ(betas[k], c.expected_betas[k]) << k;
      EXPECT_FLOAT_EQ(codes[k], c.expected_codes[k]) << k;
    }
    EXPECT_EQ(lcode, c.lcode_after);
  }
}

// B/4 times the reciprocal metric of the phase's cell.
TEST(Biso_To_Betas, AQuarterOfBTimesTheReciprocalMetric) {
  Engine_Test::Fresh_Run({});
  // With beta at 100 degrees the 13 term of the reciprocal metric is not zero, so a wrong place
  // for it among the off-diagonal terms would show.
  ORBX_Cell::Build_Cell_Metrics({4.0f, 5.0f, 6.0f}, {90.0f, 100.0f, 90.0f}, Phase(1).Phase_Cell,
                                "A");
  std::array<float, 6> betas{}, codes{};
  // B = 2 gives the factor 0.5. For b = 5 the reciprocal term is 1/25 = 0.04, hence beta22 = 0.02.
  Biso_To_Betas(1, 2.0f, 41.0f, betas, codes);
  const auto& gr = Phase(1).Phase_Cell.GR;
  const float expected[6] = {gr[0][0], gr[1][1], gr[2][2], gr[0][1], gr[0][2], gr[1][2]};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(betas[k], 0.5f * expected[k], 1e-7f) << k;
  // The code of B goes to the first beta, and the other five become 1 whatever they held before.
  EXPECT_EQ(codes, (std::array<float, 6>{41, 1, 1, 1, 1, 1}));
  // The arrays still hold the previous result, so this also shows that a B of 0 overwrites old
  // values.
  Biso_To_Betas(1, 0.0f, 0.0f, betas, codes);
  EXPECT_EQ(betas, (std::array<float, 6>{}));
  EXPECT_EQ(codes, (std::array<float, 6>{0, 1, 1, 1, 1, 1}));
}

// ---- cell codewords and metrics ------------------------------------------------------

class Cell_Test : public ::testing::Test {
 protected:
  // Each test gets new records with room for two patterns, because the cell codes are stored per
  // pattern and the tests below use patterns 1 and 2.
  void SetUp() override {
    Data_Model::Dynamic_Limits limits;
    limits.NPAT = 2;
    Engine_Test::Fresh_Run(limits);
  }
  // Returns a reference, so tests write the stored codes through it.
  Data_Model::Slots<float, Data_Model::MPAR>& Codes(int pattern) {
    return Phase_Pattern(1, pattern).Phase_Codes;
  }
  // The Laue number has to be set along with the space group: it is stored separately in the
  // phase, and the cell rules are chosen by it.
  void Set_Phase(const std::string& symbol) {
    Phase(1).Phase_SpaceGroup = Group(symbol);
    Phase(1).Laue = sg::Laue_Class_Number(Phase(1).Phase_SpaceGroup.Laue_Class);
  }
  // Slots 6 to 11 hold the cell codes: a, b, c, then the terms of alpha, beta and gamma. The hk
  // term is therefore the last one, slot 11.
  std::array<float, 6> Cell_Codes(int pattern) {
    std::array<float, 6> c{};
    for (int k = 0; k < 6; ++k) c[static_cast<std::size_t>(k)] = Codes(pattern)[6 + k];
    return c;
  }
};

// One call of CELL_const handles both patterns of the phase, and the numbering runs on from the
// first to the second, so the cells refine independently.
TEST_F(Cell_Test, CellCodesOfEveryPatternByTheLaueClass) {
  struct Case {
    const char* what;
    const char* group;
    std::array<float, 6> codes;
    bool vary, fix;
    int lcode;
    std::array<float, 6> pattern1, pattern2;
    int lcode_after;
  };
  // From lcode 30 the cubic a gets number 31 in pattern 1 (311) and 32 in pattern 2 (321). The
  // rhombohedral cell needs two per pattern, for a and the angle term: 1 and 2, then 3 and 4.
  // Elsewhere a code of 1 outside the first slot stays 1 without a number, as for b and c of the
  // monoclinic cell, while angle terms the class forbids become 0. A number already given, such as
  // 51 for c, is kept in both patterns.
  const Case cases[] = {
      {"cubic: a number for a, b and c follow",
       "F m -3 m",
       {1, 0, 0, 0, 0, 0},
       false,
       false,
       30,
       {311, 311, 311, 0, 0, 0},
       {321, 321, 321, 0, 0, 0},
       32},
      {"FIX cell wins over VARY cell",
       "F m -3 m",
       {1, 0, 0, 0, 0, 0},
       true,
       true,
       30,
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0},
       30},
      {"a multiplier -1 becomes a number with 1",
       "P 4/m m m",
       {-1, 0, 1, 0, 0, 0},
       false,
       false,
       0,
       {11, 11, 1, 0, 0, 0},
       {21, 21, 1, 0, 0, 0},
       2},
      {"hexagonal: the hk term follows a",
       "P 6/m m m",
       {1, 0, 51, 0, 0, 0},
       false,
       false,
       5,
       {61, 61, 51, 0, 0, 61},
       {71, 71, 51, 0, 0, 71},
       7},
      {"rhombohedral axes: the angle terms get a number of their own",
       "R -3 m:R",
       {1, 0, 0, 1, 0, 0},
       false,
       false,
       0,
       {11, 11, 11, 21, 21, 21},
       {31, 31, 31, 41, 41, 41},
       4},
      {"monoclinic, unique axis b",
       "P 1 21/c 1",
       {1, 1, 1, 1, 1, 1},
       false,
       false,
       0,
       {11, 1, 1, 0, 1, 0},
       {21, 1, 1, 0, 1, 0},
       2},
      {"monoclinic, unique axis c",
       "P 1 1 21/b",
       {1, 1, 1, 1, 1, 1},
       false,
       false,
       0,
       {11, 1, 1, 0, 0, 1},
       {21, 1, 1, 0, 0, 1},
       2},
      {"VARY cell on a triclinic cell",
       "P -1",
       {0, 0, 0, 0, 0, 0},
       true,
       false,
       0,
       {11, 1, 1, 1, 1, 1},
       {21, 1, 1, 1, 1, 1},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set_Phase(c.group);
    // All six codes of both patterns are rewritten, so nothing carries over from the case before.
    for (int p = 1; p <= 2; ++p)
      for (int k = 0; k < 6; ++k) Codes(p)[6 + k] = c.codes[static_cast<std::size_t>(k)];
    // The counter is global and still holds the end value of the previous case, so it must be set
    // before the call.
    Data_Model::Global().Maximum_Lcode = c.lcode;
    CELL_const(1, c.vary, c.fix);
    EXPECT_EQ(Cell_Codes(1), c.pattern1);
    EXPECT_EQ(Cell_Codes(2), c.pattern2);
    EXPECT_EQ(Data_Model::Global().Maximum_Lcode, c.lcode_after);
  }
}

TEST_F(Cell_Test, ConstrainedCellAndItsMetricCoefficients) {
  // Refers to the shared work cell, which Cell_Constraints reads and corrects in place; the cell
  // has to be assigned before the call whose result depends on it.
  Data_Model::Work_Cell& w = Data_Model::Records().Cell;
  // Cubic: the lengths of a, right angles, A = B = C = 1/a^2.
  Set_Phase("F m -3 m");
  // b, c, alpha and beta do not fit a cubic cell, so the checks can see them being replaced.
  // Assigning the whole struct also resets the metric coefficients, which therefore cannot be left
  // over from an earlier call.
  w = {.a = 5.0f, .b = 5.1f, .c = 4.9f, .alpha = 89.0f, .beta = 91.0f, .gamma = 90.0f};
  // Slot k gets the code 10k + 1, that is 61 to 111, so the result shows from which slot a code
  // was copied.
  for (int k = 6; k <= 11; ++k) Codes(1)[k] = static_cast<float>(10 * k + 1);
  Cell_Constraints(1, 1);
  EXPECT_FLOAT_EQ(w.b, 5.0f);
  EXPECT_FLOAT_EQ(w.c, 5.0f);
  EXPECT_FLOAT_EQ(w.alpha, 90.0f);
  EXPECT_NEAR(w.A, 0.04f, 1e-7f);
  EXPECT_NEAR(w.C, 0.04f, 1e-7f);
  EXPECT_NEAR(w.D, 0.0f, 1e-7f);
  EXPECT_EQ(Cell_Codes(1), (std::array<float, 6>{61, 61, 61, 0, 0, 0}));
  // This flag is what makes the next call, for pattern 2, leave the phase's cell alone.
  EXPECT_TRUE(Phase(1).Phase_Cell_Set);
  // The phase keeps the cell of its first pattern.
  w = {.a = 6.0f, .b = 6.0f, .c = 6.0f, .alpha = 90.0f, .beta = 90.0f, .gamma = 90.0f};
  Cell_Constraints(1, 2);
  EXPECT_FLOAT_EQ(Phase(1).Phase_Cell.lengths[0], 5.0f);
  // The work cell follows the second pattern, 1/6^2, while the phase still has a = 5.
  EXPECT_NEAR(w.A, 1.0f / 36.0f, 1e-7f);
  // Hexagonal: gamma 120, D = A, the hk codeword follows a.
  Set_Phase("P 6/m");
  w = {.a = 5.0f, .b = 5.0f, .c = 8.0f, .alpha = 90.0f, .beta = 90.0f, .gamma = 90.0f};
  for (int k = 6; k <= 11; ++k) Codes(1)[k] = static_cast<float>(10 * k + 1);
  Cell_Constraints(1, 1);
  EXPECT_FLOAT_EQ(w.gamma, 120.0f);
  // A = 1/(a^2 sin^2 120) = 1/(25 * 0.75) = 4/75. The hk coefficient is 2 A cos 60, which equals
  // A.
  EXPECT_NEAR(w.A, 4.0f / 75.0f, 1e-6f);
  EXPECT_NEAR(w.D, w.A, 1e-6f);
  EXPECT_EQ(Cell_Codes(1), (std::array<float, 6>{61, 61, 81, 0, 0, 61}));
  // Rhombohedral axes: the angle codewords follow that of slot 9.
  Set_Phase("R -3 m:R");
  for (int k = 6; k <= 11; ++k) Codes(1)[k] = static_cast<float>(10 * k + 1);
  // The work cell still holds the hexagonal lengths and angles; what is checked here is the codes.
  Cell_Constraints(1, 1);
  EXPECT_EQ(Cell_Codes(1), (std::array<float, 6>{61, 61, 61, 91, 91, 91}));
  // Monoclinic with a setting "-c1": unique axis c.
  Phase(1).Laue = 2;
  // Laue class and setting are overwritten directly while the rest of the record remains that of
  // the rhombohedral group, so these two must be enough to select the unique axis.
  Phase(1).Phase_SpaceGroup.Setting_Choice = "-c1";
  for (int k = 6; k <= 11; ++k) Codes(1)[k] = static_cast<float>(10 * k + 1);
  w = {.a = 5.0f, .b = 6.0f, .c = 7.0f, .alpha = 80.0f, .beta = 85.0f, .gamma = 95.0f};
  Cell_Constraints(1, 1);
  EXPECT_FLOAT_EQ(w.alpha, 90.0f);
  EXPECT_FLOAT_EQ(w.beta, 90.0f);
  EXPECT_FLOAT_EQ(w.gamma, 95.0f);
  // Slot 11 keeps its 111 because gamma is the free angle, and the three lengths keep separate
  // numbers.
  EXPECT_EQ(Cell_Codes(1), (std::array<float, 6>{61, 71, 81, 0, 0, 111}));
  // Triclinic: nothing changes, the metrics are still built.
  Phase(1).Laue = 1;
  Cell_Constraints(1, 1);
  // The work cell was not reassigned, so alpha is still the 90 set by the monoclinic call.
  EXPECT_FLOAT_EQ(w.alpha, 90.0f);
  EXPECT_GT(w.A, 0.0f);
}

// Angles that make no cell (the three-fold product of their cosines beyond
// what a cell allows) give no metrics: the phase's cell is not taken from
// them, as it is not from a cell of an edge 0, but from the first that is a
// cell.
TEST_F(Cell_Test, AnglesThatMakeNoCellDoNotBecomeThePhasesCell) {
  Data_Model::Work_Cell& w = Data_Model::Records().Cell;
  Set_Phase("P 1");
  Phase(1).Laue = 1;
  // Neither set closes a cell: 80 exceeds 8 + 1, and three times 170 exceeds 360. In both, 1 -
  // cos^2 alpha - cos^2 beta - cos^2 gamma + 2 cos alpha cos beta cos gamma is negative, about
  // -0.67 and -3.8, so the volume has no real value.
  for (const std::array<float, 3> angles :
       {std::array<float, 3>{80, 8, 1}, std::array<float, 3>{170, 170, 170}}) {
    // The first pass ends with the flag set, so it has to be cleared or the second set of angles
    // would not be tested.
    Phase(1).Phase_Cell_Set = false;
    w = {.a = 5.0f, .b = 6.0f, .c = 7.0f, .alpha = angles[0], .beta = angles[1], .gamma = angles[2]};
    Cell_Constraints(1, 1);
    EXPECT_FALSE(Phase(1).Phase_Cell_Set) << angles[0];
    w = {.a = 5.0f, .b = 6.0f, .c = 7.0f, .alpha = 90.0f, .beta = 100.0f, .gamma = 90.0f};
    // The second pattern supplies the phase's cell here because the first one left the flag clear;
    // beta = 100 identifies it as the source.
    Cell_Constraints(1, 2);
    EXPECT_TRUE(Phase(1).Phase_Cell_Set);
    EXPECT_FLOAT_EQ(Phase(1).Phase_Cell.angles[1], 100.0f);
  }
}

}  // namespace
