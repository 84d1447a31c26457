// The texts made of basis functions: their normalisation to readable
// numbers, the Fourier-coefficient expressions of the listing and the block
// of lines for the refinement control file, on functions the tests give.
#include <gtest/gtest.h>
#include <unistd.h>

#include <complex>
#include <filesystem>

#include "representations/quendal/quendal_analysis.h"
#include "representations/quendal/quendal_analysis_internal.h"
#include "text_math/file_units.h"
#include "text_math/orbx_numerics.h"
#include "text_math/tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace Quendal;
using C = std::complex<float>;
using Text_Math_Test_Support::Read_Lines;

// The table pins the scale chosen for a function: {2, 0.5, 0} is divided by 0.5 and gives {4, 1,
// 0}, while {2, 0.7071, 0} is divided by 2 and leaves 0.35355 to be recorded as a constant.
// Components that end up as integers, real or imaginary, record nothing.
TEST(Basis_Texts, Normalisation) {
  struct Case {
    std::string what;
    std::vector<C> in, out;
    std::vector<float> constants;
  };
  const float s2 = 0.7071f;
  const std::vector<Case> cases = {
      {"multiples of 1/6", {0.5f, 0.5f, -1.0f}, {1.0f, 1.0f, -2.0f}, {}},
      {"thirds", {1.0f / 3, 2.0f / 3, 0.0f}, {1.0f, 2.0f, 0.0f}, {}},
      {"imaginary halves", {C(0, 0.5f), C(0, -0.5f), 0.0f}, {C(0, 1), C(0, -1), 0.0f}, {}},
      {"largest 2, smallest 0.5", {2.0f, 0.5f, 0.0f}, {4.0f, 1.0f, 0.0f}, {}},
      {"no multiple of 1/6", {s2, 0.0f, 0.0f}, {s2, 0.0f, 0.0f}, {s2}},
      {"an integer above 1 divides", {2.0f, s2, 0.0f}, {1.0f, s2 / 2, 0.0f}, {s2 / 2}},
  };
  // 0.7071 and 0.7076 differ by 0.0005, well inside this tolerance, so the last part of the test
  // expects one constant for both. The setting outlives the call that makes it.
  ORBX_Numerics::Set_Comparison_Tolerance(0.002f);
  for (const Case& c : cases) {
    // The function rewrites its argument in place, so it works on a copy of the case. The list of
    // constants starts empty for each case because entries from an earlier call would be kept.
    std::vector<C> f = c.in;
    std::vector<float> constants;
    Normalise_Basis_Function(f, constants);
    for (std::size_t k = 0; k < f.size(); ++k) {
      EXPECT_NEAR(f[k].real(), c.out[k].real(), 1e-5) << c.what << " component " << k + 1;
      EXPECT_NEAR(f[k].imag(), c.out[k].imag(), 1e-5) << c.what << " component " << k + 1;
    }
    ASSERT_EQ(constants.size(), c.constants.size()) << c.what;
    for (std::size_t m = 0; m < constants.size(); ++m) EXPECT_NEAR(constants[m], c.constants[m], 1e-5) << c.what;
  }
  // A constant is kept once: -0.7071 and 0.7076 are r0 again, per irrep.
  std::vector<float> constants;
  for (float x : {s2, -s2, 0.7076f}) {
    std::vector<C> f{x, 0.0f, 0.0f};
    Normalise_Basis_Function(f, constants);
  }
  EXPECT_EQ(constants.size(), 1u);
}

// A constant moves in front of the bracket when the nonzero components share it: r0 stands in the
// u and the v term, and a component 0 does not prevent it. A sum of r0 and r1 terms has no common
// factor and stays whole, including the blank that holds the place of a sign.
TEST(Basis_Texts, Common_Constant) {
  EXPECT_EQ(Factor_Common_Constant(" r0.u", "-r0.v", "0"), "r0.(u,-v,0)");
  EXPECT_EQ(Factor_Common_Constant(" r0.u+r1.v", "0", "0"), "( r0.u+r1.v,0,0)");
  EXPECT_EQ(Factor_Common_Constant(" u", "v", "w"), "( u,v,w)");
  // Ten names go to a letter: index 10 is the first of the second letter, and 49 = 4 * 10 + 9 is
  // digit 9 of the fifth.
  EXPECT_EQ(Constant_Name(0), "r0");
  EXPECT_EQ(Constant_Name(10), "p0");
  EXPECT_EQ(Constant_Name(49), "t9");
}

// The expressions and the block of one irrep on a site the test gives.
class Expressions : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("quendal_texts_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ORBX_Numerics::Set_Comparison_Tolerance(0.002f);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each function must hold 3 * na components, atom after atom. The ASSERT macros need a void
  // function, so the results are handed over in qdl_ and zk_, which a further Run replaces.
  void Run(int na, const std::vector<std::vector<C>>& functions, const std::vector<float>& constants,
           const std::string& symbol = "P 21/c", bool spg_given = true) {
    Analysis_Data d;
    d.Spg_Given = spg_given;
    d.Spg_Symbol = symbol;
    // This differs from the P of the default symbol, so the block shows whether its letter came
    // from the symbol or from here.
    d.Lattice_Letter = "I";
    d.Site_Table.emplace_back();
    for (int j = 0; j < na; ++j) {
      Site_Atom a;
      a.Name = "Fe_" + std::to_string(j + 1);
      a.Pos = {0.1f * static_cast<float>(j), 0.2f, 0.3f};
      a.Op_Text = j == 0 ? "x,y,z" : "-x,-y,-z";
      d.Site_Table[0].Atoms.push_back(a);
    }
    Irrep_Basis ib;
    ib.Functions = functions;
    ib.Is_Complex.assign(functions.size(), true);
    ib.Real_Constants = constants;
    File_Units::Open_Options w;
    w.status = File_Units::Status::Replace;
    w.action = File_Units::Action::Write;
    ASSERT_EQ(File_Units::Open_Replacing(Listing_Unit, (dir_ / "x.qdl").string(), w), 0);
    ASSERT_EQ(File_Units::Open_Replacing(Block_Unit, (dir_ / "x.zk").string(), w), 0);
    Fourier_Expressions(d, 0, ib);
    // Closing comes before reading so that buffered lines are in the files, and it frees the two
    // fixed units for the next Run.
    File_Units::Close(Listing_Unit);
    File_Units::Close(Block_Unit);
    qdl_ = Read_Lines(dir_ / "x.qdl");
    zk_ = Read_Lines(dir_ / "x.zk");
  }
  std::vector<std::string> Sk() const {
    std::vector<std::string> r;
    for (const auto& l : qdl_)
      if (l.rfind("       Sk(", 0) == 0) r.push_back(l);
    return r;
  }
  std::vector<std::string> Zk(const std::string& head) const {
    std::vector<std::string> r;
    for (const auto& l : zk_)
      if (l.rfind(head, 0) == 0) r.push_back(l);
    return r;
  }
  fs::path dir_;
  std::vector<std::string> qdl_, zk_;
};

// Functions of one atom (three components each).
std::vector<std::vector<C>> One_Atom(const std::vector<std::array<C, 3>>& f) {
  std::vector<std::vector<C>> r;
  for (const auto& v : f) r.push_back({v[0], v[1], v[2]});
  return r;
}

// Function n contributes its coefficient times the n-th letter to each component: {1,-1,0} and
// {2,0,0} give x = u+2v, y = -u, z = 0. For 0.7071+0.7071i the modulus is 1 and the angle 45
// degrees, so the second form carries 1/8 = 0.125 of a turn; the conjugate has -0.125.
TEST_F(Expressions, Fourier_Coefficients) {
  struct Case {
    std::string what;
    std::vector<std::array<C, 3>> atom_functions;  // on the last of two atoms when `second`
    bool second;
    std::vector<float> constants;
    std::string sk;
  };
  const C r0(0.7071f, 0.0f);
  const std::vector<Case> cases = {
      {"unit vectors", {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, false, {}, "       Sk(1): (u,v,w)"},
      {"integer combinations", {{1.0f, -1.0f, 0.0f}, {2.0f, 0.0f, 0.0f}}, false, {}, "       Sk(1): (u+2v,-u,0)"},
      {"imaginary only", {{C(0, 1), 0.0f, 0.0f}}, false, {}, "       Sk(1): i.(u,0,0)"},
      {"a complex constant", {{C(0.7071f, 0.7071f), 0.0f, 0.0f}}, true, {0.7071f},
       "       Sk(2): (r0+i.r0).(u,0,0) = (u,0,0) . exp{ 2.pi.i. 0.1250000}"},
      {"its conjugate", {{C(0.7071f, -0.7071f), 0.0f, 0.0f}}, true, {0.7071f},
       "       Sk(2): (r0-i.r0).(u,0,0) = (u,0,0) . exp{-2.pi.i. 0.1250000}"},
      {"no term", {{0.0f, 0.0f, 0.0f}}, false, {}, "       Sk(1):"},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<C>> f = One_Atom(c.atom_functions);
    // Three zeros in front turn a one-atom function into a two-atom one whose values sit on atom
    // 2.
    if (c.second)
      for (auto& v : f) v.insert(v.begin(), 3, C(0.0f, 0.0f));
    Run(c.second ? 2 : 1, f, c.constants);
    const auto sk = Sk();
    // An atom without a term still gets its line, so the count follows the atoms, and back() is
    // the line of the last one.
    ASSERT_EQ(sk.size(), c.second ? 2u : 1u) << c.what;
    EXPECT_EQ(sk.back(), c.sk) << c.what;
  }
  (void)r0;
}

TEST_F(Expressions, Block_Lines) {
  Run(1, One_Atom({{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}), {});
  EXPECT_EQ(Zk("BASR"), std::vector<std::string>{"BASR   1  0  0   0  1  0   0  0  1"});
  EXPECT_EQ(Zk("BASI"), std::vector<std::string>{"BASI   0  0  0   0  0  0   0  0  0"});
  EXPECT_EQ(Zk("P -1"), std::vector<std::string>{"P -1                           <--Space group symbol for hkl generation"});
  EXPECT_EQ(Zk("P -1")[0].size(), 71u);

  // A real group beside an integer one; the kind is decided per group.
  Run(1, One_Atom({{0.7071f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}), {0.7071f});
  EXPECT_EQ(Zk("BASR"), std::vector<std::string>{"BASR   0.7071  0.0000  0.0000   1  0  0"});

  // Four atoms, three functions: the counts, the indicators, four SYMM entries.
  std::vector<std::vector<C>> f(3, std::vector<C>(12, C(0.0f, 0.0f)));
  // Function n has its single 1 in component n of the first atom; the nine components of atoms 2
  // to 4 stay zero.
  for (int n = 0; n < 3; ++n) f[static_cast<std::size_t>(n)][static_cast<std::size_t>(n)] = 1.0f;
  Run(4, f, {});
  const auto counts = std::find(zk_.begin(), zk_.end(), "! Nsym   Cen  Laue Ireps N_Bas ");
  ASSERT_NE(counts, zk_.end());
  EXPECT_EQ(*(counts + 1), "     4     1     1    -1     3");
  EXPECT_EQ(*(counts + 3), "  0  0  0");
  EXPECT_EQ(Zk("SYMM ").size(), 4u);
  EXPECT_EQ(Zk("SYMM ")[0], "SYMM " + std::string("x,y,z") + std::string(55, ' '));
  EXPECT_EQ(zk_.back(), " ----- End-of-block of lines for PCR ");

  // Ten functions: nine indicators, then one.
  std::vector<std::vector<C>> ten(10, std::vector<C>(3, C(1.0f, 0.0f)));
  Run(1, ten, {});
  const auto c10 = std::find(zk_.begin(), zk_.end(), "! Real(0)-Imaginary(1) indicator for Ci");
  ASSERT_NE(c10, zk_.end());
  EXPECT_EQ(*(c10 + 1), "  0  0  0  0  0  0  0  0  0");
  EXPECT_EQ(*(c10 + 2), "  0");

  // The lattice letter of the symbol; a group of generators only has the
  // letter of the group built from them.
  Run(1, One_Atom({{1.0f, 0.0f, 0.0f}}), {}, "C 2/c");
  EXPECT_EQ(Zk("C -1").size(), 1u);
  Run(1, One_Atom({{1.0f, 0.0f, 0.0f}}), {}, "", false);
  EXPECT_EQ(Zk("I -1").size(), 1u);
}

TEST_F(Expressions, Table_Of_Constants) {
  std::vector<float> constants;
  std::vector<C> f;
  // Eleven constants from 0.10 to 0.20 overflow a line of ten by one, p0. The function uses them
  // as its components and is padded to 12, the components of four atoms.
  for (int m = 0; m < 11; ++m) {
    constants.push_back(0.1f + 0.01f * static_cast<float>(m));
    f.push_back(constants.back());
  }
  while (f.size() % 3 != 0) f.push_back(0.0f);
  Run(static_cast<int>(f.size() / 3), {f}, constants);
  const auto head = std::find(qdl_.begin(), qdl_.end(), "        Values of real constants r0,r1,...");
  ASSERT_NE(head, qdl_.end());
  const std::string first = *(head + 1), second = *(head + 2);
  EXPECT_EQ(first.substr(0, 29), "              r0 =   0.100000");
  // Ten blanks of indent and ten fields of 19 characters make 200; the continuation line has no
  // indent, so its single field is 19 long.
  EXPECT_EQ(first.size(), 10u + 10u * 19u);
  EXPECT_EQ(second, "    p0 =   0.200000");
}

}  // namespace
