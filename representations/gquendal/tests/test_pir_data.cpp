// The data base of physically irreducible representations: the one the
// build writes (every group at the zone centre, every record multiplying
// as its operators, its compact copy read back the same), the reader's
// faults on small files, the matrices of operators with lattice shifts, and
// the FULL_GROUP_IR block read by Quendal to the basis functions of the
// computed path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "os/os.h"
#include "representations/gquendal/pir_data.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/orbx_numerics.h"
#include "text_math/tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace Pir_Data;
using Text_Math_Test_Support::Read_Lines;

fs::path Generated() {
  const char* p = std::getenv("PIR_DATA");
  return p ? fs::path(p) : fs::path("PIR_data.txt");
}

class Pir_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / ("pir_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Pir_Test, The_Generated_Data_Base) {
  ASSERT_TRUE(pir_data_read(Generated().parent_path().string() + "/")) << Pir_Error_Message;
  int records = 0;
  for (int g = 1; g <= 230; ++g) {
    const auto range = Tables.Group_Records[static_cast<std::size_t>(g)];
    ASSERT_GT(range[0], 0) << "group " << g;
    for (int i = range[0]; i <= range[1]; ++i) {
      const Pir_Record& r = Tables.Records[static_cast<std::size_t>(i)];
      ASSERT_EQ(r.sgnumber, g) << "record " << i;
      EXPECT_TRUE(pir_data_test_multiplication_table(i)) << Pir_Error_Message;
      ++records;
    }
  }
  EXPECT_EQ(Tables.Group_Symbol[14], "P2_1/c");
  EXPECT_EQ(Tables.Group_Symbol[136], "P4_2/mnm");
  // The compact copy reads back to the same tables.
  const Pir_Data_Tables first = Tables;
  const std::string copy = (dir_ / "PIR_data2.txt").string();
  ASSERT_TRUE(pir_data_write_compact(copy)) << Pir_Error_Message;
  ASSERT_TRUE(pir_data_read_lines(Read_Lines(copy), copy)) << Pir_Error_Message;
  EXPECT_EQ(Tables.Kvec_Store, first.Kvec_Store);
  EXPECT_EQ(Tables.Op_Store, first.Op_Store);
  EXPECT_EQ(Tables.Matrix_Store, first.Matrix_Store);
  for (int i = 1; i <= records; ++i) {
    const Pir_Record &a = first.Records[static_cast<std::size_t>(i)], &b = Tables.Records[static_cast<std::size_t>(i)];
    EXPECT_EQ(a.sgsymbol, b.sgsymbol);
    EXPECT_EQ(a.irlabel, b.irlabel);
    EXPECT_EQ(a.irdim, b.irdim);
    EXPECT_EQ(a.irtype, b.irtype);
    EXPECT_EQ(a.nop, b.nop);
  }
  EXPECT_EQ(Read_Lines(copy)[0], "Physically Irreducible Representations of the 230 Crystallographic Space Groups");
}

// The generated data base read, and a reference file of the tests opened.
bool Generated_And_Reference(const std::string& name, std::ifstream& in) {
  if (!pir_data_read(Generated().parent_path().string() + "/")) {
    ADD_FAILURE() << Pir_Error_Message;
    return false;
  }
  in.open(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name);
  if (!in) ADD_FAILURE() << "no reference file " << name;
  return static_cast<bool>(in);
}

// The records at a star against characters made independently (gemmi and
// numpy: tools/representations/star_characters.py): the number of arms and
// of physically irreducible representations, and the characters of every
// record at the reference's operators, whose translations may differ from
// the records' by lattice vectors: points, lines, planes and general
// points (the records with parameters at the reference's k), stars of
// several arms without -k among them.
TEST_F(Pir_Test, Records_At_Stars_Have_The_Reference_Characters) {
  std::ifstream in;
  ASSERT_TRUE(Generated_And_Reference("star_characters.txt", in));
  std::string word;
  int cases = 0;
  while (in >> word) {
    ASSERT_EQ(word, "CASE");
    std::string rest;
    std::getline(in, rest);
    const std::string symbol = rest.substr(1, rest.find('|') - 1);
    std::istringstream kt(rest.substr(rest.find('|') + 1));
    std::array<double, 3> k{};
    kt >> k[0] >> k[1] >> k[2];
    int arms = 0, n = 0, m = 0;
    in >> word >> arms >> word >> n;
    std::vector<Operator_Matrix> ops(static_cast<std::size_t>(n));
    for (Operator_Matrix& op : ops) {
      op = {};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          in >> op[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
          op[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *= 24;
        }
      for (int i = 0; i < 3; ++i) {
        double t = 0.0;
        in >> t;
        op[static_cast<std::size_t>(i)][3] = static_cast<int>(std::lround(24.0 * t));
      }
      op[3][3] = 24;
    }
    in >> word >> m;
    std::vector<std::vector<double>> reference(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n)));
    for (auto& chi : reference)
      for (double& x : chi) in >> x;
    ++cases;
    ORBX_Space_Groups::SpaceGroup_Record sg;
    ORBX_Space_Groups::Set_SpaceGroup(symbol, sg);
    const auto range = Tables.Group_Records[static_cast<std::size_t>(sg.Group_Number)];
    std::vector<bool> used(reference.size(), false);
    // The records at the star of k: those of the star's size whose first
    // form is an arm k R (the first operator that gives one), of the
    // fewest parameters (a point before the line through it).  The
    // characters do not depend on the arm held first.
    std::vector<std::pair<int, Kparams>> at_k;
    for (std::size_t g = 0; g < ops.size() && at_k.empty(); ++g) {
      std::array<double, 3> arm{};
      for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t i = 0; i < 3; ++i) arm[j] += k[i] * ops[g][i][j] / 24.0;
      for (int i = range[0]; i <= range[1]; ++i) {
        Kparams p{};
        if (Tables.Records[static_cast<std::size_t>(i)].nstar == arms && Record_At_K(i, arm, p)) at_k.emplace_back(i, p);
      }
    }
    int fewest = 3;
    for (const auto& [i, p] : at_k) fewest = std::min(fewest, Free_Parameters(i));
    int found = 0;
    for (const auto& [i, p] : at_k) {
      if (Free_Parameters(i) > fewest) continue;
      const Pir_Record& r = Tables.Records[static_cast<std::size_t>(i)];
      ++found;
      // Arms k and -k of a real irrep are held as one.
      EXPECT_TRUE(r.nkvec == arms || (r.irtype == 1 && 2 * r.nkvec == arms)) << symbol << " record " << i;
      std::vector<double> chi;
      for (const Operator_Matrix& op : ops) {
        std::vector<double> mat;
        ASSERT_TRUE(pir_data_get_irmatrix(i, p, op, mat)) << symbol << ": " << Pir_Error_Message;
        double tr = 0.0;
        for (int d = 0; d < r.irdim; ++d) tr += mat[static_cast<std::size_t>(d * r.irdim + d)];
        chi.push_back(tr);
      }
      bool matched = false;
      for (std::size_t p = 0; p < reference.size() && !matched; ++p) {
        if (used[p]) continue;
        bool same = true;
        for (std::size_t g = 0; g < chi.size(); ++g) same = same && std::fabs(chi[g] - reference[p][g]) < 1e-4;
        if (same) used[p] = matched = true;
      }
      EXPECT_TRUE(matched) << symbol << " record " << i << " (" << r.irlabel << ") has no reference character";
    }
    EXPECT_EQ(found, m) << symbol << " at " << rest;
  }
  EXPECT_EQ(cases, 40);
}

// The stars of the points the data base holds (its records without
// parameters), group by group, against those found independently (gemmi
// and numpy: tools/representations/special_point_stars.py): the zone centre
// and every point of symmetry or k = -k, one star of each class, by its
// first arm and its number of arms.
TEST_F(Pir_Test, The_Stars_Of_Every_Group) {
  std::ifstream in;
  ASSERT_TRUE(Generated_And_Reference("special_point_stars.txt", in));
  std::string word;
  int groups = 0;
  for (int number = 0, count = 0; in >> word >> number >> count; ++groups) {
    ASSERT_EQ(word, "GROUP");
    std::vector<std::pair<std::array<double, 3>, int>> reference(static_cast<std::size_t>(count)), held;
    for (auto& [k, n] : reference) in >> k[0] >> k[1] >> k[2] >> n;
    const auto range = Tables.Group_Records[static_cast<std::size_t>(number)];
    for (int i = range[0]; i <= range[1] && i > 0; ++i) {
      if (!Tables.Records[static_cast<std::size_t>(i)].kspecial) continue;
      const std::array<double, 3> k = Decode_Kvector(i, 1, {0, 0, 0}, true);
      const int n = Tables.Records[static_cast<std::size_t>(i)].nstar;
      const bool same = !held.empty() && held.back().second == n &&
                        std::fabs(held.back().first[0] - k[0]) + std::fabs(held.back().first[1] - k[1]) +
                                std::fabs(held.back().first[2] - k[2]) < 1e-5;
      if (!same) held.emplace_back(k, n);
    }
    ASSERT_EQ(held.size(), reference.size()) << "group " << number;
    for (std::size_t s = 0; s < held.size(); ++s) {
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(held[s].first[static_cast<std::size_t>(j)], reference[s].first[static_cast<std::size_t>(j)], 1e-5)
            << "group " << number << ", star " << s + 1;
      EXPECT_EQ(held[s].second, reference[s].second) << "group " << number << ", star " << s + 1;
    }
  }
  EXPECT_EQ(groups, 230);
}

// The families with free parameters (lines, planes, the general point)
// the data base holds, group by group, against those found independently
// (gemmi, numpy and scipy: tools/representations/family_stars.py): the
// number of parameters and of arms of each class, none left out.
TEST_F(Pir_Test, The_Families_Of_Every_Group) {
  std::ifstream in;
  ASSERT_TRUE(Generated_And_Reference("family_stars.txt", in));
  std::string line;
  int groups = 0;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string word;
    int number = 0;
    w >> word >> number;
    ASSERT_EQ(word, "GROUP");
    std::multiset<std::pair<int, int>> reference, held;
    for (std::string pair; w >> pair;)
      reference.insert({std::stoi(pair.substr(0, pair.find(':'))), std::stoi(pair.substr(pair.find(':') + 1))});
    const auto range = Tables.Group_Records[static_cast<std::size_t>(number)];
    std::array<double, 3> last{-9, -9, -9};
    int last_n = 0;
    for (int i = range[0]; i <= range[1] && i > 0; ++i) {
      const Pir_Record& r = Tables.Records[static_cast<std::size_t>(i)];
      if (r.kspecial) continue;
      const std::array<double, 3> k = Decode_Kvector(i, 1, {0.11, 0.12, 0.13}, true);
      if (r.nstar != last_n || std::fabs(k[0] - last[0]) + std::fabs(k[1] - last[1]) + std::fabs(k[2] - last[2]) > 1e-9)
        held.insert({Free_Parameters(i), r.nstar});
      last = k;
      last_n = r.nstar;
    }
    EXPECT_EQ(held, reference) << "group " << number;
    ++groups;
  }
  EXPECT_EQ(groups, 230);
}

// A small data base: a P group record at k = (1/2,0,0) and a C group
// record at the zone centre.
std::vector<std::string> Small_Data_Base(const std::string& entry = "1") {
  return {"head 1", "head 2", "head 3",
          "1 1 \"P1\" \"Y1\" 1 1 1 1 1",
          " 1 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0",
          " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
          " " + entry,
          "2 5 \"C2\" \"GM1\" 1 1 1 1 2",
          " 0 0 0 1",
          " 0 0 0 0 0 0 0 0 0 0 0 0",
          " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
          " 1",
          " -1 0 0 0 0 1 0 0 0 0 -1 0 0 0 0 1",
          " -1"};
}

TEST_F(Pir_Test, Matrices_Of_Operators) {
  ASSERT_TRUE(pir_data_read_lines(Small_Data_Base(), "small.txt")) << Pir_Error_Message;
  EXPECT_TRUE(Tables.Records[1].kspecial);
  Operator_Matrix op{};
  for (int i = 0; i < 4; ++i) op[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1;
  std::vector<double> m;
  ASSERT_TRUE(pir_data_get_irmatrix(1, {0, 0, 0}, op, m));
  EXPECT_EQ(m, std::vector<double>{1.0});
  // A lattice shift (1,0,0) at k = (1/2,0,0): the phase pi.
  op[0][3] = 1;
  ASSERT_TRUE(pir_data_get_irmatrix(1, {0, 0, 0}, op, m));
  EXPECT_NEAR(m[0], -1.0, 1e-12);
  // (1/2,1/2,0) is a lattice translation of C, not of P.
  op[0][3] = 1;
  op[1][3] = 1;
  op[3][3] = 2;
  for (int i = 0; i < 3; ++i) op[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 2;
  EXPECT_TRUE(pir_data_get_irmatrix(2, {0, 0, 0}, op, m)) << Pir_Error_Message;
  EXPECT_FALSE(pir_data_get_irmatrix(1, {0, 0, 0}, op, m));
  EXPECT_EQ(Pir_Error_Message, "Error in pir_data_get_irmatrix: translational part of operator is invalid");
  // Rotation entries not scaled by the denominator match no operator.
  op = {};
  for (int i = 0; i < 3; ++i) op[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1;
  op[3][3] = 2;
  EXPECT_FALSE(pir_data_get_irmatrix(1, {0, 0, 0}, op, m));
  EXPECT_EQ(Pir_Error_Message, "Error in pir_data_get_irmatrix: operator not found");
  EXPECT_TRUE(pir_data_test_multiplication_table(1)) << Pir_Error_Message;
  EXPECT_TRUE(pir_data_test_multiplication_table(2)) << Pir_Error_Message;

  Rational_Vector v{0, 0, 0, 4};
  pir_data_reduce_vector(4, v.data());
  EXPECT_EQ(v, (Rational_Vector{0, 0, 0, 1}));
  v = {2, -4, 6, 8};
  pir_data_reduce_vector(4, v.data());
  EXPECT_EQ(v, (Rational_Vector{1, -2, 3, 4}));
  EXPECT_FALSE(pir_data_unpack_operatormatrix(0, 1, op));
  EXPECT_EQ(Pir_Error_Message, "Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  EXPECT_FALSE(irr_data_unpack_irmatrix_pointoperator(1, 2, m));
  EXPECT_EQ(Pir_Error_Message, "Error in irr_data_unpack_irmatrix_pointoperator: invalid value of opnumber");
}

TEST_F(Pir_Test, Reader_Faults_And_Ends) {
  struct Case {
    std::string what;
    std::vector<std::string> lines;
    bool ok;
    std::string message;
    int records;
  };
  auto base = Small_Data_Base();
  auto cut_header = base;
  cut_header.push_back("3 5 \"C2\"");
  auto cut_matrix = base;
  cut_matrix.pop_back();
  auto twice = base;
  twice.insert(twice.end(), base.begin() + 3, base.begin() + 7);
  twice[twice.size() - 4] = "1 1 \"P1\" \"Y2\" 1 1 1 1 1";
  auto wide = base;
  wide[4] = " 1 0 0 200 0 0 0 0 0 0 0 0 0 0 0 0";
  const std::vector<Case> cases = {
      {"0.70711 is a constant", Small_Data_Base("0.70711"), true, "", 2},
      {"0.707 is none", Small_Data_Base("0.707"), false,
       "Error in pir_data_constant: value of x not found. (\"0.707\") (file f.txt, line 7)", 0},
      {"a header cut by the end", cut_header, true, "", 2},
      {"a matrix cut by the end", cut_matrix, false, "The data base ends inside a matrix (file f.txt, line 13)", 0},
      {"a record twice", twice, true, "", 2},
      {"a value beyond a byte", wide, false,
       "Unreadable k-vector forms: \"200\" is no integer in -128..127 (file f.txt, line 5)", 0},
  };
  for (const Case& c : cases) {
    const bool ok = pir_data_read_lines(c.lines, "f.txt");
    EXPECT_EQ(ok, c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(Pir_Error_Message, c.message) << c.what;
      continue;
    }
    int n = 0;
    for (const auto& r : Tables.Records) n += r.sgnumber > 0 ? 1 : 0;
    EXPECT_EQ(n, c.records) << c.what;
  }
  ASSERT_TRUE(pir_data_read_lines(Small_Data_Base("0.70711"), "f.txt"));
  std::vector<double> m;
  ASSERT_TRUE(irr_data_unpack_irmatrix_pointoperator(1, 1, m));
  EXPECT_EQ(m[0], 0.7071067690849304);
  EXPECT_EQ(Tables.Matrix_Store[0], 10);
  ASSERT_TRUE(pir_data_read_lines(twice, "f.txt"));
  EXPECT_EQ(Tables.Records[1].irlabel, "Y2");
  EXPECT_FALSE(pir_data_read((dir_ / "none/").string()));
  EXPECT_NE(Pir_Error_Message.find("none/PIR_data.txt cannot be opened"), std::string::npos);
}

// The transformation to complex blocks: the identity of a real record, the
// 2 x 2 of a record joined with its conjugate, the exchange of sub-blocks 2
// and 4 of a record whose arm k stands for -k too; and on the generated data
// base, every record joined with its conjugate falls into two blocks, the
// irrep and its conjugate, for every operator.
TEST_F(Pir_Test, Complex_Transformation) {
  using cd = std::complex<double>;
  auto record = [](int n, int dim, int type, int nstar) {
    std::vector<std::string> l = {std::to_string(n) + " 1 \"P1\" \"X" + std::to_string(n) + "\" " + std::to_string(dim) + " " +
                                      std::to_string(type) + " " + std::to_string(nstar) + " 1 1",
                                  " 1 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0", " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"};
    std::string m;
    for (int i = 0; i < dim * dim; ++i) m += i % (dim + 1) == 0 ? " 1" : " 0";
    l.push_back(m);
    return l;
  };
  std::vector<std::string> lines = {"h", "h", "h"};
  for (const auto& r : {record(1, 1, 1, 1), record(2, 2, 2, 1), record(3, 4, 2, 2)}) lines.insert(lines.end(), r.begin(), r.end());
  ASSERT_TRUE(pir_data_read_lines(lines, "c.txt")) << Pir_Error_Message;
  const double h = 1.0 / std::sqrt(2.0);
  const cd i(0.0, 1.0);
  const std::vector<std::vector<cd>> expected = {
      {1.0},
      {h, -i * h, h, i * h},
      {h, 0.0, -i * h, 0.0, 0.0, -i * h, 0.0, h, h, 0.0, i * h, 0.0, 0.0, i * h, 0.0, h}};
  for (int n = 1; n <= 3; ++n) {
    std::vector<cd> u, uadj;
    ASSERT_TRUE(pir_data_get_complex_transformation(n, u, uadj)) << Pir_Error_Message;
    const auto& e = expected[static_cast<std::size_t>(n - 1)];
    ASSERT_EQ(u.size(), e.size()) << "record " << n;
    for (std::size_t x = 0; x < e.size(); ++x) {
      EXPECT_LT(std::abs(u[x] - e[x]), 1e-12) << "record " << n << ", entry " << x;
      const int d = static_cast<int>(std::lround(std::sqrt(static_cast<double>(e.size()))));
      const std::size_t t = static_cast<std::size_t>((static_cast<int>(x) % d) * d + static_cast<int>(x) / d);
      EXPECT_EQ(uadj[t], std::conj(u[x]));
    }
  }

  ASSERT_TRUE(pir_data_read(Generated().parent_path().string() + "/")) << Pir_Error_Message;
  int joined = 0;
  for (int n = 1; n <= Max_Records && Tables.Records[static_cast<std::size_t>(n)].sgnumber > 0; ++n) {
    const Pir_Record& r = Tables.Records[static_cast<std::size_t>(n)];
    if (r.irtype == 1) continue;
    ++joined;
    std::vector<cd> u, uadj;
    ASSERT_TRUE(pir_data_get_complex_transformation(n, u, uadj)) << Pir_Error_Message;
    const int d = r.irdim;
    for (int g = 1; g <= r.nop; ++g) {
      Operator_Matrix op{};
      ASSERT_TRUE(pir_data_unpack_operatormatrix(n, g, op));
      std::vector<double> m;
      ASSERT_TRUE(pir_data_get_irmatrix(n, {0, 0, 0}, op, m)) << Pir_Error_Message;
      std::vector<cd> x(m.begin(), m.end());
      pir_data_multiply_complex_matrices(u, x, x, d, d, d);
      pir_data_multiply_complex_matrices(x, uadj, x, d, d, d);
      double off = 0.0;
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b)
          if ((a < d / 2) != (b < d / 2)) off = std::max(off, std::abs(x[static_cast<std::size_t>(a * d + b)]));
      ASSERT_LT(off, 1e-6) << "record " << n << " (" << r.irlabel << "), operator " << g;
    }
  }
  EXPECT_GT(joined, 500);
}

// A k of a star of several arms selects the records of its star (nstar the
// number of arms) whose first arm is k: one record of each arm count at the
// X point of P m -3 m, and a record whose first arm is another arm.
TEST_F(Pir_Test, Selection_By_The_Star_Of_K) {
  auto record = [](int n, int nstar, const std::string& arm, const std::string& label) {
    return std::vector<std::string>{std::to_string(n) + " 221 \"Pm-3m\" \"" + label + "\" 1 1 " + std::to_string(nstar) + " 1 1",
                                    " " + arm + " 2 0 0 0 0 0 0 0 0 0 0 0 0", " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", " -1"};
  };
  std::vector<std::string> lines = {"h", "h", "h"};
  for (const auto& r : {record(1, 1, "0 0 1", "Z1"), record(2, 3, "0 0 1", "X1"), record(3, 3, "1 0 0", "X2"),
                        record(4, 3, "0 0 1", "X3")})
    lines.insert(lines.end(), r.begin(), r.end());
  ASSERT_TRUE(pir_data_read_lines(lines, "x.txt")) << Pir_Error_Message;
  bool loaded = true;
  std::vector<std::string> block;
  ASSERT_TRUE(Write_Pir_Irreps(block, std::nullopt, "P m -3 m", {0.0f, 0.0f, 0.5f}, loaded)) << Pir_Error_Message;
  ASSERT_EQ(block.size(), 6u);
  EXPECT_EQ(block[2], "FULL_GROUP_IR    1   2  1  1");
  // An arm that no record holds first, and that no stored operator (here
  // the identity alone) carries onto one held, selects nothing.
  block.clear();
  EXPECT_FALSE(Write_Pir_Irreps(block, std::nullopt, "P m -3 m", {0.0f, 0.5f, 0.0f}, loaded));
  EXPECT_TRUE(block.empty());
  ASSERT_TRUE(Write_Pir_Irreps(block, std::nullopt, "P m -3 m", {0.5f, 0.0f, 0.0f}, loaded)) << Pir_Error_Message;
  EXPECT_EQ(block[2], "FULL_GROUP_IR    1   1  1");

  // The generated data base: the ten irreps of the X point, of dimensions 3
  // and 6, and the five of the W point of F m -3 m (a star of six arms, k unlike
  // -k), with the matrices of all 48 operators.
  ASSERT_TRUE(pir_data_read(Generated().parent_path().string() + "/")) << Pir_Error_Message;
  struct Case {
    std::string group;
    std::array<float, 3> k;
    std::string head;
  };
  for (const Case& c : {Case{"P m -3 m", {0.0f, 0.0f, 0.5f}, "FULL_GROUP_IR   48  10  3  3  3  3  3  3  3  3  6  6"},
                        Case{"F m -3 m", {0.0f, 0.5f, 1.0f}, "FULL_GROUP_IR   48   5  6  6  6  6 12"}}) {
    block.clear();
    ASSERT_TRUE(Write_Pir_Irreps(block, std::nullopt, c.group, c.k, loaded)) << Pir_Error_Message;
    EXPECT_EQ(block[2], c.head) << c.group;
    int symm = 0;
    for (const auto& l : block) symm += l.rfind("SG_SYMM: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(symm, 48) << c.group;
  }
  // A k of a point that also lies on a line or at the general point of the
  // same little co-group takes the point's records alone: the zone centre
  // and (1/2,0,0) of P 1 (on its general point), (0,1/2,0) of P 2 (on the
  // twofold axis); off them, the line's and the general point's.
  for (const Case& c : {Case{"P 1", {0.0f, 0.0f, 0.0f}, "FULL_GROUP_IR    1   1  1"},
                        Case{"P 1", {0.5f, 0.0f, 0.0f}, "FULL_GROUP_IR    1   1  1"},
                        Case{"P 1", {0.1f, 0.2f, 0.3f}, "FULL_GROUP_IR    1   1  2"},
                        Case{"P 2", {0.0f, 0.5f, 0.0f}, "FULL_GROUP_IR    2   2  1  1"},
                        Case{"P 2", {0.0f, 0.3f, 0.0f}, "FULL_GROUP_IR    2   2  2  2"}}) {
    block.clear();
    ASSERT_TRUE(Write_Pir_Irreps(block, std::nullopt, c.group, c.k, loaded)) << Pir_Error_Message;
    EXPECT_EQ(block[2], c.head) << c.group << " at " << c.k[0] << " " << c.k[1] << " " << c.k[2];
  }
}

// The sections of a .zk file: per irrep, the SYMM, BASR and BASI lines of
// each atom, atoms in any order.
std::multiset<std::multiset<std::string>> Sections(const std::vector<std::string>& zk) {
  std::multiset<std::multiset<std::string>> s;
  std::multiset<std::string> cur;
  std::string atom;
  bool open = false;
  for (const auto& l : zk) {
    if (l.rfind(" => Basis functions of Representation", 0) == 0) {
      if (open) s.insert(cur);
      cur.clear();
      open = true;
    }
    if (l.rfind("SYMM", 0) == 0) atom = l;
    if (l.rfind("BASR", 0) == 0) atom += "|" + l;
    if (l.rfind("BASI", 0) == 0) cur.insert(atom + "|" + l);
  }
  if (open) s.insert(cur);
  return s;
}

// The basis functions of each irrep in a .zk file as complex vectors over
// the atoms in their order (BASR and BASI lines hold three components of
// every function), and the number of functions of each irrep summed over
// the sites.
std::map<int, std::vector<std::vector<std::complex<double>>>> Functions(const std::vector<std::string>& zk) {
  std::map<int, std::vector<std::vector<std::complex<double>>>> f;
  int irrep = 0;
  std::vector<double> re;
  auto numbers = [](std::string l) {
    for (std::size_t i = 1; i < l.size(); ++i)
      if (l[i] == '-' && std::isdigit(static_cast<unsigned char>(l[i - 1]))) l.insert(i++, " ");
    std::istringstream in(l.substr(4));
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
  };
  for (const auto& l : zk) {
    if (l.rfind(" => Basis functions of Representation IRrep(", 0) == 0) {
      irrep = std::stoi(l.substr(45, 2));
      f[irrep].clear();
    }
    if (l.rfind("BASR", 0) == 0) re = numbers(l);
    if (l.rfind("BASI", 0) != 0) continue;
    const std::vector<double> im = numbers(l);
    auto& fs = f[irrep];
    fs.resize(re.size() / 3);
    for (std::size_t n = 0; n < fs.size(); ++n)
      for (std::size_t i = 0; i < 3; ++i) fs[n].emplace_back(re[3 * n + i], im[3 * n + i]);
  }
  return f;
}

// The rank of a set of vectors: the eigenvalues of their Gram matrix, the
// vectors made unit, that are not nought.
int Rank(const std::vector<std::vector<std::complex<double>>>& v) {
  const int n = static_cast<int>(v.size());
  ORBX_Numerics::Complex_Matrix gram(n, n);
  std::vector<double> norm;
  for (const auto& x : v) {
    double s = 0.0;
    for (const auto& z : x) s += std::norm(z);
    norm.push_back(std::sqrt(s));
  }
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      std::complex<double> s = 0.0;
      for (std::size_t i = 0; i < v[0].size(); ++i) s += std::conj(v[static_cast<std::size_t>(a)][i]) * v[static_cast<std::size_t>(b)][i];
      gram(a, b) = std::complex<float>(s / (norm[static_cast<std::size_t>(a)] * norm[static_cast<std::size_t>(b)]));
    }
  std::vector<float> w;
  ORBX_Numerics::Diagonalize_HERM(gram, n, w);
  int rank = 0;
  for (float x : w) rank += x > 1e-4f ? 1 : 0;
  return rank;
}

std::map<int, int> Counts(const std::vector<std::string>& zk) {
  std::map<int, int> c;
  int irrep = 0;
  for (const auto& l : zk) {
    if (l.rfind(" => Basis functions of Representation IRrep(", 0) == 0) irrep = std::stoi(l.substr(45, 2));
    if (l.rfind("    Number of basis functions:", 0) == 0 && std::stoi(l.substr(30)) > 0) c[irrep] += std::stoi(l.substr(30));
  }
  return c;
}

// A whole run of quendal in `dir` on code.smb made of the group text (a
// GEN line when it holds a ",", else SPGR), the lines `block` (the
// FULL_GROUP_IR block, or none for the computed path), k, axial vectors and
// the atom line; the exit status and the terminal, listing and block file.
struct Quendal_Output {
  int status = -1;
  std::vector<std::string> terminal, qdl, zk;
};
Quendal_Output Run_Quendal(const fs::path& dir, const std::string& code, const std::string& group,
                           const std::vector<std::string>& block, const std::array<float, 3>& k,
                           const std::string& atom) {
  {
    std::ofstream f(dir / (code + ".smb"));
    f << (group.find(',') != std::string::npos ? "GEN  " : "SPGR  ") << group << "\n";
    for (const auto& l : block) f << l << "\n";
    f << "KVEC " << std::to_string(k[0]) << " " << std::to_string(k[1]) << " "
      << std::to_string(k[2]) << "\n"
      << "BASIR AXIAL\n"
      << atom << "\n";
  }
  const std::string here = fs::current_path().string();
  fs::current_path(dir);
  const char* exe = std::getenv("QUENDAL");
  Quendal_Output out;
  out.status = OS::Run_Program_To_File({exe ? exe : "quendal", code}, code + ".txt");
  fs::current_path(here);
  out.terminal = Read_Lines(dir / (code + ".txt"));
  out.qdl = Read_Lines(dir / (code + ".qdl"));
  out.zk = Read_Lines(dir / (code + ".zk"));
  return out;
}

// The multiset of (dimension, multiplicity) of the irreps in GAMMA, from
// the listing's " => Dimensions:" and " -> GAMMA(Magnetic):" lines.
std::multiset<std::pair<int, int>> Decomposition(const std::vector<std::string>& qdl) {
  std::vector<int> dims;
  std::multiset<std::pair<int, int>> d;
  for (const auto& l : qdl) {
    if (l.rfind(" => Dimensions:", 0) == 0) {
      std::istringstream in(l.substr(15));
      dims.clear();
      for (int x; in >> x;) dims.push_back(x);
    }
    if (l.rfind(" -> GAMMA(Magnetic):", 0) != 0) continue;
    for (std::size_t at = l.find("Irep_k("); at != std::string::npos;
         at = l.find("Irep_k(", at + 1)) {
      const int j = std::stoi(l.substr(at + 7, 2));
      std::size_t b = at;
      while (b > 0 && l[b - 1] == ' ') --b;
      std::size_t a = b;
      while (a > 0 && std::isdigit(static_cast<unsigned char>(l[a - 1]))) --a;
      const int n = std::stoi(l.substr(a, b - a));
      d.insert(
          {j >= 1 && j <= static_cast<int>(dims.size()) ? dims[static_cast<std::size_t>(j - 1)] : 0,
           n});
    }
  }
  return d;
}

// The atoms of the listing's sites: their positions in listing order.
std::vector<std::array<double, 3>> Atom_Positions(const std::vector<std::string>& qdl) {
  std::vector<std::array<double, 3>> x;
  bool in_list = false;
  for (const auto& l : qdl) {
    if (l.rfind(" => List of atoms within a primitive unit cell:", 0) == 0) in_list = true;
    if (!in_list || l.rfind(" -> ", 0) != 0 || l.size() < 38 || l[12] != ':') continue;
    std::istringstream in(l.substr(14, 24));
    std::array<double, 3> p{};
    in >> p[0] >> p[1] >> p[2];
    x.push_back(p);
  }
  return x;
}

TEST_F(Pir_Test, Full_Group_Block_Gives_The_Basis_Functions_Of_The_Computed_Path) {
  bool loaded = false;
  const std::string db = Generated().parent_path().string() + "/";
  struct Case {
    std::string group, computed_group, atom;
    bool compare;  // all irreps one-dimensional: the blocks compare as text
    std::array<float, 3> k{};
    bool spans = false;  // one site on both paths: the spans compare
    bool conjugates = false;  // with the conjugates of the computed path's
  };
  const std::vector<Case> cases = {
      {"P 21/c", "P 21/c", "ATOM Fe Fe 0.1 0.2 0.3", true},
      {"P 21 21 21", "P 21 21 21", "ATOM Mn Mn 0.1 0.2 0.3", true},
      {"P 42/m n m", "P 42/m n m", "ATOM Mn Mn 0.3 0.3 0.0", false},
      // The group is the built one, whatever the spelling of its symbol.
      {"P42/mnm", "P 42/m n m", "ATOM Mn Mn 0.3 0.3 0.0", false},
      // A zone-boundary point of a star of one arm.
      {"P 21/c", "P 21/c", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.5f, 0.0f, 0.5f}},
      {"P m -3 m", "P m -3 m", "ATOM Fe Fe 0 0.5 0.5", false, {0.5f, 0.5f, 0.5f}},
      // Stars of several arms k = -k: the full orbit holds the sites into
      // which G_k splits it.
      {"P m -3 m", "P m -3 m", "ATOM Fe Fe 0 0 0", true, {0.0f, 0.0f, 0.5f}},
      {"P m -3 m", "P m -3 m", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.0f, 0.0f, 0.5f}},
      {"P 4/m m m", "P 4/m m m", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.0f, 0.5f, 0.0f}},
      {"P 4/m m m", "P 4/m m m", "ATOM Fe Fe 0.5 0.5 0.5", false, {0.0f, 0.5f, 0.0f}},
      {"P 42/m n m", "P 42/m n m", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.0f, 0.5f, 0.0f}},
      {"F m -3 m", "F m -3 m", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.5f, 0.5f, 0.5f}},
      // k unlike -k: a star of one arm joined with the star of -k, and
      // stars holding -k, in the real basis of the pairs.
      {"P -6", "P -6", "ATOM Fe Fe 0.1 0.2 0.3", false, {1.0f / 3, 1.0f / 3, 0.0f}, true},
      {"I 21 3", "I 21 3", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.5f, 0.5f, 0.5f}, true},
      {"P 6/m m m", "P 6/m m m", "ATOM Fe Fe 0 0 0", false, {1.0f / 3, 1.0f / 3, 0.0f}, true},
      {"P 6/m m m", "P 6/m m m", "ATOM Fe Fe 0.1 0.2 0.3", false, {1.0f / 3, 1.0f / 3, 0.0f}},
      {"F m -3 m", "F m -3 m", "ATOM Fe Fe 0 0 0", false, {0.0f, 0.5f, 1.0f}, true},
      {"F m -3 m", "F m -3 m", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.0f, 0.5f, 1.0f}},
      // k on a line, on a plane and at a general point: the records with
      // parameters, at the k asked for.  Where the star is k and -k, the
      // real functions of the data base's irreps span those of k and
      // their conjugates (those of -k).
      {"P 21/c", "P 21/c", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.0f, 0.3f, 0.0f}, true, true},
      {"P 21/c", "P 21/c", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.3f, 0.0f, 0.0f}},
      {"P 21/c", "P 21/c", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.5f, 0.3f, 0.0f}, true, true},
      {"P 21/c", "P 21/c", "ATOM Fe Fe 0.1 0.2 0.3", false, {0.1f, 0.2f, 0.3f}},
      {"P m -3 m", "P m -3 m", "ATOM Fe Fe 0 0 0", false, {0.0f, 0.3f, 0.0f}, true},
      {"P m -3 m", "P m -3 m", "ATOM Fe Fe 0 0.5 0.5", false, {0.3f, 0.3f, 0.0f}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> block;
    ASSERT_TRUE(Write_Pir_Irreps(block, db, c.group, c.k, loaded)) << Pir_Error_Message;
    const std::string kvec = "KVEC " + std::to_string(c.k[0]) + " " + std::to_string(c.k[1]) + " " + std::to_string(c.k[2]);
    EXPECT_TRUE(loaded);
    ASSERT_GE(block.size(), 4u);
    EXPECT_EQ(block[0], "! Put the number of operators, irreps and dimensions of each irrep   " + c.group);
    EXPECT_EQ(block[1].rfind("! Operators of the setting ", 0), 0u) << block[1];
    EXPECT_EQ(block[2].rfind("FULL_GROUP_IR ", 0), 0u);
    const Quendal_Output full = Run_Quendal(dir_, "full", c.group, block, c.k, c.atom);
    const Quendal_Output computed =
        Run_Quendal(dir_, "computed", c.computed_group, {}, c.k, c.atom);
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(computed.status, 0);
    const auto &a = full.zk, &b = computed.zk;
    EXPECT_GT(a.size(), 6u) << c.group;
    const std::string what = c.group + " at " + kvec + ", " + c.atom;
    if (c.compare) { EXPECT_EQ(Sections(a), Sections(b)) << what; }
    // The functions of each irrep, over the sites, agree in number in any
    // case, and span the same space on a site of both paths.
    EXPECT_EQ(Counts(a), Counts(b)) << what;
    if (!c.spans) continue;
    const auto fa = Functions(a), fb = Functions(b);
    for (auto [irrep, f] : fb) {
      if (c.conjugates) {
        const auto k_only = f;
        for (auto x : k_only) {
          for (auto& z : x) z = std::conj(z);
          f.push_back(x);
        }
      }
      auto both = f;
      const auto& g = fa.at(irrep);
      both.insert(both.end(), g.begin(), g.end());
      EXPECT_EQ(Rank(g), Rank(f)) << what << ", irrep " << irrep;
      EXPECT_EQ(Rank(both), Rank(f)) << what << ", irrep " << irrep;
    }
  }
  // A blank group, and irreps whose matrix lines Quendal would cut (the
  // line of threefold axes of P m -3 m holds one of dimension 16 with
  // entries of halves and roots of 3: 256 entries of ten characters; the
  // line of I a -3 d through (1/12,1/2,1/2) one of dimension 24, whose
  // translations turn its arms' pairs by cosines and sines of k).
  std::vector<std::string> none;
  EXPECT_FALSE(Write_Pir_Irreps(none, db, "   ", {0.0f, 0.0f, 0.0f}, loaded));
  for (const auto& [group, k, irrep] :
       {std::tuple{"P m -3 m", std::array<float, 3>{0.2f, 0.2f, 0.2f}, "(dimension 16)"},
        std::tuple{"I a -3 d", std::array<float, 3>{0.2f, 0.5f, 0.5f},
                   "K8_1 of group 230 (dimension 24)"}}) {
    EXPECT_FALSE(Write_Pir_Irreps(none, db, group, k, loaded)) << group;
    EXPECT_NE(Pir_Error_Message.find("longer than the 2530 characters that Quendal reads"),
              std::string::npos)
        << Pir_Error_Message;
    EXPECT_NE(Pir_Error_Message.find(irrep), std::string::npos) << Pir_Error_Message;
  }
  EXPECT_TRUE(none.empty());
}

// A k is looked up modulo the reciprocal lattice of the group's centring,
// and as any arm of its star: (1,0,0) and (1,1,1) of I m -3 m are its H
// point (0,0,1), (1,0,0) of P m -3 m and (1,1,1) of F m -3 m the zone
// centre (the block is the one of the data base's k); (0,1/2,0) of P m -3 m,
// (1/2,0,1) of F m -3 m and (1/2,1/2,0) of P 43 3 2 other arms of the stars
// held as (0,0,1/2), (0,1/2,1) and (0,1/2,1/2) (the same irreps).  A whole
// run at either k gives the same decomposition.
TEST_F(Pir_Test, K_Is_Looked_Up_Modulo_The_Reciprocal_Lattice_And_As_Any_Arm) {
  ASSERT_TRUE(pir_data_read(Generated().parent_path().string() + "/")) << Pir_Error_Message;
  bool loaded = true;
  struct Case {
    std::string group;
    std::array<float, 3> k, held;
    bool same_block;
  };
  for (const Case& c :
       {Case{"I m -3 m", {1, 0, 0}, {0, 0, 1}, true}, Case{"I m -3 m", {1, 1, 1}, {0, 0, 1}, true},
        Case{"P m -3 m", {1, 0, 0}, {0, 0, 0}, true}, Case{"F m -3 m", {1, 1, 1}, {0, 0, 0}, true},
        Case{"P m -3 m", {0, 0.5f, 0}, {0, 0, 0.5f}, false},
        Case{"F m -3 m", {0.5f, 0, 1}, {0, 0.5f, 1}, false},
        Case{"P 43 3 2", {0.5f, 0.5f, 0}, {0, 0.5f, 0.5f}, false}}) {
    const std::string what = c.group + " at (" + std::to_string(c.k[0]) + "," +
                             std::to_string(c.k[1]) + "," + std::to_string(c.k[2]) + ")";
    std::vector<std::string> a, b;
    ASSERT_TRUE(Write_Pir_Irreps(a, std::nullopt, c.group, c.k, loaded))
        << what << ": " << Pir_Error_Message;
    ASSERT_TRUE(Write_Pir_Irreps(b, std::nullopt, c.group, c.held, loaded))
        << what << ": " << Pir_Error_Message;
    if (c.same_block) {
      EXPECT_EQ(std::vector<std::string>(a.begin() + 2, a.end()),
                std::vector<std::string>(b.begin() + 2, b.end()))
          << what;
    } else {
      EXPECT_EQ(a[2], b[2]) << what;
    }
    const std::string atom =
        c.group == "P 43 3 2" ? "ATOM Fe Fe 0.125 0.125 0.125" : "ATOM Fe Fe 0.1 0.2 0.3";
    const Quendal_Output ra = Run_Quendal(dir_, "a", c.group, a, c.k, atom),
                         rb = Run_Quendal(dir_, "b", c.group, b, c.held, atom);
    EXPECT_EQ(ra.status, 0) << what;
    EXPECT_FALSE(Decomposition(ra.qdl).empty()) << what;
    EXPECT_EQ(Decomposition(ra.qdl), Decomposition(rb.qdl)) << what;
    for (const auto& l : ra.terminal)
      EXPECT_EQ(l.find("Warning"), std::string::npos) << what << ": " << l;
  }
}

// The decomposition of the magnetic representation of a site into the
// physically irreducible representations of the data base, in a whole run,
// against an independent one (gemmi and numpy:
// tools/representations/physical_decompositions.py): complex irreps joined
// with their conjugates count once (P -3, P 4/m, P 21 21 21 at S, P n m a
// at U, P 43 3 2 at R; P -6 at K, where k is unlike -k), stars of three
// arms count by the irreps of G_k (P 43 3 2 at M, P m -3 m at X), and
// F d -3 m means origin choice 2 (Mg at 0,0,0 is the site of 4 atoms, not
// that of 2).
TEST_F(Pir_Test, Decompositions_Into_Physically_Irreducible_Representations) {
  std::ifstream in;
  ASSERT_TRUE(Generated_And_Reference("physical_decompositions.txt", in));
  bool loaded = true;
  std::string line;
  struct Case {
    std::string symbol;
    std::array<float, 3> k{};
    std::string atom;
    int atoms = 0;
    std::multiset<std::pair<int, int>> pirs;
  };
  std::vector<Case> cases;
  while (std::getline(in, line)) {
    if (line.rfind("CASE ", 0) == 0) {
      Case c;
      std::vector<std::string> f;
      std::stringstream fields(line.substr(5));
      for (std::string x; std::getline(fields, x, '|');) f.push_back(x);
      ASSERT_EQ(f.size(), 4u) << line;
      c.symbol = f[0];
      std::istringstream k(f[1]), x(f[2]);
      k >> c.k[0] >> c.k[1] >> c.k[2];
      std::array<double, 3> pos{};
      x >> pos[0] >> pos[1] >> pos[2];
      c.atom = "ATOM Fe Fe " + std::to_string(pos[0]) + " " + std::to_string(pos[1]) + " " +
               std::to_string(pos[2]);
      c.atoms = std::stoi(f[3]);
      cases.push_back(c);
    } else if (line.rfind("PIR ", 0) == 0 && !cases.empty()) {
      std::istringstream p(line.substr(4));
      int dim = 0, count = 0;
      p >> dim >> count;
      cases.back().pirs.insert({dim, count});
    }
  }
  ASSERT_EQ(cases.size(), 13u);
  for (const Case& c : cases) {
    const std::string what = c.symbol + " at (" + std::to_string(c.k[0]) + "," +
                             std::to_string(c.k[1]) + "," + std::to_string(c.k[2]) + "), " + c.atom;
    std::vector<std::string> block;
    ASSERT_TRUE(Write_Pir_Irreps(block, std::nullopt, c.symbol, c.k, loaded))
        << what << ": " << Pir_Error_Message;
    const Quendal_Output run = Run_Quendal(dir_, "pir", c.symbol, block, c.k, c.atom);
    ASSERT_EQ(run.status, 0) << what;
    EXPECT_EQ(Atom_Positions(run.qdl).size(), static_cast<std::size_t>(c.atoms)) << what;
    EXPECT_EQ(Decomposition(run.qdl), c.pirs) << what;
    bool warned = false;
    for (const auto& l : run.terminal)
      warned = warned || l.find("Warning! Non-integer N_nu") != std::string::npos;
    EXPECT_FALSE(warned) << what;
  }
  // The block says the setting of its operators.
  std::vector<std::string> block;
  ASSERT_TRUE(Write_Pir_Irreps(block, std::nullopt, "F d -3 m", {0.0f, 0.0f, 0.0f}, loaded))
      << Pir_Error_Message;
  EXPECT_EQ(block[1],
            "! Operators of the setting F d -3 m (Hall symbol -F 4vw 2vw 3), origin choice 2");
}

// The same structure in two settings of a group (gemmi's change of basis:
// tools/representations/setting_changes.py), each with the block the data
// base gives for its own setting, gives in whole runs the same
// decomposition, the same atoms and, irrep by irrep, basis functions that
// span the same space once carried to the reference setting: P 21/n and
// P 21/c (typed as symbols, a full symbol, lower case and generators),
// I 1 2/a 1 and C 1 2/c 1, F d -3 m in its two origins, R -3 m on
// rhombohedral and hexagonal axes.
TEST_F(Pir_Test, A_Setting_Gives_The_Analysis_Of_The_Standard_Setting) {
  std::ifstream in;
  ASSERT_TRUE(Generated_And_Reference("setting_changes.txt", in));
  bool loaded = true;
  std::string line;
  int cases = 0;
  using V3 = std::array<double, 3>;
  auto numbers = [](const std::string& t, std::size_t n) {
    std::istringstream words(t);
    std::vector<double> v(n);
    for (double& x : v) words >> x;
    return v;
  };
  auto atom = [](const std::vector<double>& x) {
    return "ATOM Fe Fe " + std::to_string(x[0]) + " " + std::to_string(x[1]) + " " +
           std::to_string(x[2]);
  };
  auto kf = [](const std::vector<double>& k) {
    return std::array<float, 3>{static_cast<float>(k[0]), static_cast<float>(k[1]),
                                static_cast<float>(k[2])};
  };
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string x; std::getline(fields, x, '|');) f.push_back(x);
    ASSERT_EQ(f.size(), 8u) << line;
    ++cases;
    const std::string setting = f[0], reference = f[1];
    const auto k_ref = numbers(f[2], 3), k_set = numbers(f[3], 3), x_ref = numbers(f[4], 3),
               x_set = numbers(f[5], 3);
    const auto q = numbers(f[6], 9), shift = numbers(f[7], 3);
    const std::string what = setting + " against " + reference + " at k = " + f[2];
    std::vector<std::string> ref_block, set_block;
    ASSERT_TRUE(Write_Pir_Irreps(ref_block, std::nullopt, reference, kf(k_ref), loaded))
        << what << ": " << Pir_Error_Message;
    ASSERT_TRUE(Write_Pir_Irreps(set_block, std::nullopt, setting, kf(k_set), loaded))
        << what << ": " << Pir_Error_Message;
    const Quendal_Output a = Run_Quendal(dir_, "ref", reference, ref_block, kf(k_ref), atom(x_ref));
    const Quendal_Output b = Run_Quendal(dir_, "set", setting, set_block, kf(k_set), atom(x_set));
    ASSERT_EQ(a.status, 0) << what;
    ASSERT_EQ(b.status, 0) << what;
    for (const auto& l : b.terminal)
      EXPECT_EQ(l.find("Warning"), std::string::npos) << what << ": " << l;
    EXPECT_EQ(Decomposition(a.qdl), Decomposition(b.qdl)) << what;
    const auto xa = Atom_Positions(a.qdl), xb = Atom_Positions(b.qdl);
    ASSERT_EQ(xa.size(), xb.size()) << what;
    // Each atom of the setting is an atom of the reference: x_ref = Q x +
    // q up to a lattice translation L of the reference, whose Fourier
    // coefficient is Q S exp(-2 pi i k_ref.L).
    ORBX_Space_Groups::SpaceGroup_Record ref_group;
    ORBX_Space_Groups::Set_SpaceGroup(reference, ref_group);
    std::vector<std::size_t> image(xb.size());
    std::vector<std::complex<double>> phase(xb.size());
    for (std::size_t j = 0; j < xb.size(); ++j) {
      V3 y{};
      for (std::size_t r = 0; r < 3; ++r)
        y[r] = q[3 * r] * xb[j][0] + q[3 * r + 1] * xb[j][1] + q[3 * r + 2] * xb[j][2] + shift[r];
      bool found = false;
      for (std::size_t i = 0; i < xa.size() && !found; ++i)
        for (const auto& c : ref_group.Centring_Vectors) {
          V3 l{};
          bool whole = true;
          for (std::size_t r = 0; r < 3; ++r) {
            const double d = xa[i][r] - y[r] - c[r];
            whole = whole && std::fabs(d - std::round(d)) < 2e-4;
            l[r] = std::round(d) + c[r];
          }
          if (!whole) continue;
          image[j] = i;
          phase[j] =
              std::polar(1.0, -2.0 * M_PI * (k_ref[0] * l[0] + k_ref[1] * l[1] + k_ref[2] * l[2]));
          found = true;
          break;
        }
      ASSERT_TRUE(found) << what << ": atom " << j + 1
                         << " of the setting is no atom of the reference";
    }
    const auto fa = Functions(a.zk), fb = Functions(b.zk);
    ASSERT_EQ(fa.size(), fb.size()) << what;
    for (const auto& [irrep, functions] : fa) {
      ASSERT_TRUE(fb.count(irrep)) << what << ", irrep " << irrep;
      std::vector<std::vector<std::complex<double>>> carried;
      for (const auto& g : fb.at(irrep)) {
        std::vector<std::complex<double>> v(3 * xa.size());
        for (std::size_t j = 0; j < xb.size(); ++j)
          for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
              v[3 * image[j] + r] += q[3 * r + c] * g[3 * j + c] * phase[j];
        carried.push_back(v);
      }
      auto both = functions;
      both.insert(both.end(), carried.begin(), carried.end());
      EXPECT_EQ(Rank(carried), Rank(functions)) << what << ", irrep " << irrep;
      EXPECT_EQ(Rank(both), Rank(functions)) << what << ", irrep " << irrep;
    }
  }
  EXPECT_EQ(cases, 8);
  // A block of the standard setting under the symbol of another setting
  // (as the data base gave it before) is set aside, and the irreps are
  // calculated: the atoms are those of P 21/n.
  std::vector<std::string> standard;
  ASSERT_TRUE(Write_Pir_Irreps(standard, std::nullopt, "P 21/c", {0.0f, 0.0f, 0.0f}, loaded))
      << Pir_Error_Message;
  const Quendal_Output old =
      Run_Quendal(dir_, "old", "P 21/n", standard, {0.0f, 0.0f, 0.0f}, "ATOM Fe Fe 0.1 0.2 0.3");
  EXPECT_EQ(old.status, 0);
  bool warned = false, computed = false, image = false;
  for (const auto& l : old.terminal)
    warned = warned || l.find(
                           " => Warning! The operator -x,y+1/2,-z+1/2 of the irreps block at line "
                           "4 of file old.smb "
                           "is not an operator of the space group given") != std::string::npos;
  for (const auto& l : old.qdl) {
    computed = computed || l == " => The representations of Gk will be calculated ";
    image = image || l.rfind(" -> Fe_2    :   0.4000  0.7000  0.2000", 0) == 0;
  }
  EXPECT_TRUE(warned);
  EXPECT_TRUE(computed);
  EXPECT_TRUE(image);
}

}  // namespace
