// The sites, their decomposition and the basis functions, checked as
// mathematics: the counts of the decomposition, the independence of the
// functions, the projection operator of each irrep returning them, G_k
// carrying their span into itself, and the spans against those of a numpy
// projection on the same site.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "representations/quendal/quendal_analysis.h"
#include "text_math/file_units.h"
#include "text_math/orbx_numerics.h"

namespace {

namespace fs = std::filesystem;
using namespace Quendal;
using cd = std::complex<double>;
using Vec = std::vector<cd>;
// Runs the analysis on small .smb inputs and checks its sites, decompositions and basis functions
// with separate linear algebra in double precision. Run_Analysis collects the results per site;
// Check_Sites rebuilds the representation matrices with Gamma and tests counts, independence,
// closure and projection against them. Further tests disturb the shared comparison tolerance, move
// an atom so that its image is lost, and compare spans with a reference file. Throughout, a vector
// on a site has three components per atom, stored at 3 * atom + axis.
constexpr double Two_Pi = 6.283185307179586;

// One analysis in this process, with the listing and block file in a
// directory of the test's own, removed afterwards.
struct Analysis {
  Analysis_Data data;
  // work, dec and basis run parallel to data.Site_Table, one entry per site. They stay empty when
  // the run fails or the input gives no atoms.
  std::vector<Site_Work> work;
  std::vector<Decomposition> dec;
  std::vector<std::vector<Irrep_Basis>> basis;
  std::string message;
  bool ok = false;
};

Analysis Run_Analysis(const std::vector<std::string>& smb) {
  // The counter separates runs within a process and the process id separates processes, so tests
  // running side by side do not write to each other's files.
  static int count = 0;
  const fs::path dir = fs::path(::testing::TempDir()) / ("quendal_basis_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string stem = (dir / ("run" + std::to_string(++count))).string();
  File_Units::Open_Options w;
  w.status = File_Units::Status::Replace;
  w.action = File_Units::Action::Write;
  // Both units are opened before the analysis starts and closed after the last site, because the
  // site steps write to the listing as well.
  File_Units::Open_Replacing(Listing_Unit, stem + ".qdl", w);
  File_Units::Open_Replacing(Block_Unit, stem + ".zk", w);
  Analysis a;
  a.ok = Quendal_Analysis_Of_Lines(smb, "test.smb", a.data, a.message);
  if (a.ok && a.data.Atoms_Given)
    for (int s = 0; s < static_cast<int>(a.data.Site_Table.size()); ++s) {
      a.work.emplace_back();
      a.dec.emplace_back();
      // The order is fixed: the decomposition takes the work of the site step, and the projection
      // takes both.
      Site_Calculations(a.data, s, a.work.back());
      Decompose_Representations(a.data, a.work.back(), a.dec.back());
      a.basis.push_back(Projection_Basis_Functions(a.data, s, a.work.back(), a.dec.back()));
    }
  File_Units::Close(Listing_Unit);
  File_Units::Close(Block_Unit);
  // With an error code remove_all does not throw, so a directory that cannot be removed does not
  // fail a test.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return a;
}

// Gamma(g) of the site, built from the positions: the vector on atom a
// goes to atom b with exp(-2 pi i k.r) V(g), g(x_a) + r = x_b.
std::vector<std::vector<cd>> Gamma(const Analysis_Data& d, int s, int g) {
  const Little_Group_Store& st = d.Little_Group.Store;
  const auto& atoms = d.Site_Table[static_cast<std::size_t>(s)].Atoms;
  const std::size_t n = 3 * atoms.size();
  std::vector<std::vector<cd>> m(n, std::vector<cd>(n));
  const auto& R = st.Gk_Rotation[static_cast<std::size_t>(g)];
  const auto& t = st.Gk_Translation[static_cast<std::size_t>(g)];
  // Determinant by expansion along the first row; the cyclic column indices carry the signs, so no
  // alternating factor is needed.
  int det = 0;
  for (int p = 0; p < 3; ++p)
    det += R[0][p] * (R[1][(p + 1) % 3] * R[2][(p + 2) % 3] - R[1][(p + 2) % 3] * R[2][(p + 1) % 3]);
  // Axial vectors take the determinant as an extra factor. Under inversion R is -1 on the diagonal
  // and det is -1, so a moment keeps its direction while a polar vector is reversed.
  const int f = d.Polar_Vectors == 1 ? 1 : det;
  for (std::size_t a = 0; a < atoms.size(); ++a) {
    std::array<double, 3> y{};
    for (int i = 0; i < 3; ++i) {
      y[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(i)];
      for (int j = 0; j < 3; ++j) y[static_cast<std::size_t>(i)] += R[i][j] * atoms[a].Pos[static_cast<std::size_t>(j)];
    }
    // Looks for the atom b that differs from the image y by a lattice translation, centring
    // included through the lattice letter. On success r holds that translation, and the phase
    // below needs it.
    std::size_t b = 0;
    Real_Vector3 r{};
    for (; b < atoms.size(); ++b) {
      for (int i = 0; i < 3; ++i)
        r[static_cast<std::size_t>(i)] = static_cast<float>(atoms[b].Pos[static_cast<std::size_t>(i)] - y[static_cast<std::size_t>(i)]);
      if (ORBX_Space_Groups::Is_Lattice_Translation(r, d.Lattice_Letter)) break;
    }
    EXPECT_LT(b, atoms.size()) << "an atom without image";
    // EXPECT_LT records the failure but does not leave the function, so this return is what
    // prevents reading atoms[b] past the end. The matrix is then incomplete.
    if (b == atoms.size()) return m;
    double kr = 0.0;
    // Rounding r to multiples of 1/24 clears the single-precision noise before it enters the
    // phase, while the halves and thirds of centring translations are kept: 0.49999 * 24 rounds to
    // 12, which gives 0.5.
    for (int i = 0; i < 3; ++i) kr += d.Kvec[static_cast<std::size_t>(i)] * std::round(r[static_cast<std::size_t>(i)] * 24.0) / 24.0;
    const cd ph = std::polar(1.0, -Two_Pi * kr);
    // Rows belong to the image atom b and columns to the source atom a, so Apply carries a vector
    // on a to b. With k = 0.5 and r = 1 along one axis the block is multiplied by -1.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[3 * b + static_cast<std::size_t>(i)][3 * a + static_cast<std::size_t>(j)] = ph * double(f * R[i][j]);
  }
  return m;
}

Vec Apply(const std::vector<std::vector<cd>>& m, const Vec& v) {
  Vec r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    for (std::size_t j = 0; j < v.size(); ++j) r[i] += m[i][j] * v[j];
  return r;
}

double Norm(const Vec& v) {
  double s = 0.0;
  // std::norm is the squared modulus, hence the root at the end.
  for (const cd& z : v) s += std::norm(z);
  return std::sqrt(s);
}

// An orthonormal basis of the span (Gram-Schmidt); vectors that add
// nothing are left out.
std::vector<Vec> Orthonormal(const std::vector<Vec>& vs, double tol = 1e-4) {
  std::vector<Vec> q;
  for (Vec v : vs) {
    const double n0 = Norm(v);
    // The second pass takes out what rounding leaves of the earlier directions after the first,
    // which matters when v lies almost inside their span.
    for (int pass = 0; pass < 2; ++pass)
      for (const Vec& e : q) {
        cd c;
        for (std::size_t i = 0; i < v.size(); ++i) c += std::conj(e[i]) * v[i];
        for (std::size_t i = 0; i < v.size(); ++i) v[i] -= c * e[i];
      }
    const double n = Norm(v);
    // The threshold scales with the original length only above 1: a vector of norm 3 is dropped
    // when at most 3e-4 of it remains, one of norm 0.5 when at most 1e-4 does.
    if (n > tol * std::max(1.0, n0)) {
      for (cd& z : v) z /= n;
      q.push_back(v);
    }
  }
  return q;
}

// |v - its projection on the span of q| / |v|.
double Residual(const std::vector<Vec>& q, const Vec& v) {
  Vec r = v;
  for (const Vec& e : q) {
    cd c;
    for (std::size_t i = 0; i < v.size(); ++i) c += std::conj(e[i]) * v[i];
    for (std::size_t i = 0; i < v.size(); ++i) r[i] -= c * e[i];
  }
  // Needs q orthonormal. The result is 0 for a vector inside the span and 1 for one at right
  // angles to it; the floor of 1e-30 makes a zero vector give 0 instead of dividing by zero.
  return Norm(r) / std::max(1e-30, Norm(v));
}

Vec To_Double(const std::vector<std::complex<float>>& f) {
  Vec v;
  for (const auto& z : f) v.emplace_back(z.real(), z.imag());
  return v;
}

// The checks every site must pass.
void Check_Sites(const Analysis& a, const std::string& what) {
  const Little_Group_Store& st = a.data.Little_Group.Store;
  const int n = st.Gk_Count;
  for (std::size_t s = 0; s < a.basis.size(); ++s) {
    SCOPED_TRACE(what + ", site " + std::to_string(s + 1));
    const int na = static_cast<int>(a.data.Site_Table[s].Atoms.size());
    EXPECT_FALSE(a.work[s].Atom_Without_Image);
    // Multiplicity times dimension, summed over the irreps, must give the size of the
    // representation: 3 per atom for vectors, 1 per atom for the permutation. For two atoms
    // exchanged by inversion at k = 0, each of the two irreps occurs 3 times, 6 in all, and once
    // in the permutation, 2 in all.
    int sum = 0, sum_perm = 0;
    for (int j = 0; j < st.Irrep_Count; ++j) {
      sum += a.dec[s].N_Nu[static_cast<std::size_t>(j)] * st.Irrep_Dimension[static_cast<std::size_t>(j)];
      sum_perm += a.dec[s].N_Nu_Perm[static_cast<std::size_t>(j)] * st.Irrep_Dimension[static_cast<std::size_t>(j)];
    }
    EXPECT_EQ(sum, 3 * na);
    EXPECT_EQ(sum_perm, na);
    std::vector<std::vector<std::vector<cd>>> gamma;
    // The matrices depend on the site and not on the irrep, so they are built once here and used
    // for each irrep below.
    for (int g = 0; g < n; ++g) gamma.push_back(Gamma(a.data, static_cast<int>(s), g));
    int total = 0;
    for (const Irrep_Basis& ib : a.basis[s]) {
      const std::size_t nu = static_cast<std::size_t>(ib.Irrep);
      const int d = st.Irrep_Dimension[nu];
      SCOPED_TRACE("irrep " + std::to_string(ib.Irrep + 1));
      // An irrep of dimension 2 occurring 3 times must bring 6 functions. A failed ASSERT leaves
      // Check_Sites, so the sites after this one are not checked.
      ASSERT_EQ(static_cast<int>(ib.Functions.size()), a.dec[s].N_Nu[nu] * d);
      total += static_cast<int>(ib.Functions.size());
      // This local name hides the filesystem alias fs up to the end of the loop body.
      std::vector<Vec> fs;
      for (const auto& f : ib.Functions) fs.push_back(To_Double(f));
      const std::vector<Vec> q = Orthonormal(fs);
      // Orthonormal leaves out a vector that depends on those before it, so a shorter q means
      // dependent functions.
      EXPECT_EQ(q.size(), fs.size()) << "the functions are not independent";
      for (std::size_t m = 0; m < fs.size(); ++m) {
        // The projector of the irrep, from its characters, returns f.
        Vec p(fs[m].size());
        for (int g = 0; g < n; ++g) {
          // The two tables are taken here as the real and imaginary parts of the character,
          // whatever their names suggest, and not as a modulus and an angle.
          const cd chi(st.Character_Modulus[nu][static_cast<std::size_t>(g)], st.Character_Phase[nu][static_cast<std::size_t>(g)]);
          const Vec gf = Apply(gamma[static_cast<std::size_t>(g)], fs[m]);
          // Builds P f = (d/n) * sum over g of conj(chi(g)) Gamma(g) f. P leaves a function of
          // this irrep unchanged and sends one of another irrep to zero, so p must come out equal
          // to f.
          for (std::size_t i = 0; i < p.size(); ++i) p[i] += double(d) / n * std::conj(chi) * gf[i];
          EXPECT_LT(Residual(q, gf), 2e-3) << "G_k leaves the span with operator " << g + 1;
        }
        Vec diff = p;
        for (std::size_t i = 0; i < p.size(); ++i) diff[i] -= fs[m][i];
        EXPECT_LT(Norm(diff) / Norm(fs[m]), 2e-3) << "function " << m + 1;
      }
    }
    // Together the irreps must fill the whole space of the site, so a missing irrep shows up here
    // even when those present pass their own checks.
    EXPECT_EQ(total, 3 * na);
  }
}

TEST(Basis_Functions, Sites_Of_Atom_Lines_And_Sublattices) {
  struct Case {
    std::string what;
    std::vector<std::string> smb;
    // The number of sites expected, which can exceed the number of ATOM lines: at k = (0.123, 0,
    // 0) in P 21/c only the identity and the glide plane keep k, so the general orbit of four
    // atoms falls into two sites, and with the Co site that makes three.
    int sites;
  };
  const std::vector<Case> cases = {
      {"P 21/c general and special positions, axial",
       {"SPGR P 21/c", "KVEC 0.5 0 0.5", "BASIR AXIAL", "ATOM Fe Fe 0.1 0.2 0.3", "ATOM Co Co 0 0 0"}, 2},
      {"P 21/c general k splits the orbit, polar",
       {"SPGR P 21/c", "KVEC 0.123 0 0", "ATOM Fe Fe 0.1 0.2 0.3", "ATOM Co Co 0.5 0 0.5"}, 3},
      {"P 21 21 21 with CEL", {"SPGR P 21 21 21", "KVEC 0.5 0.5 0", "BASIR AXIAL CEL", "ATOM Mn Mn 0.1 0.2 0.3"}, 1},
      {"I 4/m m m at X, body-centred", {"SPGR I 4/m m m", "KVEC 0.5 0.5 0", "BASIR AXIAL", "ATOM Cu Cu 0 0 0",
                                        "ATOM O O 0 0.5 0", "ATOM La La 0 0 0.36"}, 3},
      {"F m -3 m at X", {"SPGR F m -3 m", "KVEC 1 0 0", "BASIR AXIAL", "ATOM Ni Ni 0 0 0", "ATOM O O 0.25 0.25 0.25"}, 2},
      {"P 63/m m c at K, complex irreps", {"SPGR P 63/m m c", "KVEC 0.333333 0.333333 0", "BASIR AXIAL CEL",
                                           "ATOM Mn Mn 0.3333333 0.6666667 0.25", "ATOM X X 0.1 0.2 0.3"}, 2},
      {"P m -3 m at R, special positions", {"SPGR P m -3 m", "KVEC 0.5 0.5 0.5", "BASIR AXIAL", "ATOM Fe Fe 0 0.5 0.5",
                                            "ATOM O O 0.2 0.2 0"}, 2},
      {"GEN only", {"GEN -x,y+1/2,-z+1/2;-x,-y,-z", "KVEC 0 0.5 0", "BASIR AXIAL", "ATOM Fe Fe 0.1 0.2 0.3"}, 1},
      {"a SUBL block", {"SPGR P 21/c", "KVEC 0.5 0 0.5", "BASIR AXIAL", "SUBL Fe 2", "POS 0 0 0", "POS 0 0.5 0.5"}, 1},
      {"a LITTLE_GROUP block",
       {"SPGR P -1", "LITTLE_GROUP   2   2  1  1", "SG_SYMM: x,y,z", "IRREPR#1   1", "IRREPR#2   1",
        "SG_SYMM: -x,-y,-z", "IRREPR#1   1", "IRREPR#2  -1", "KVEC 0.5 0 0", "BASIR AXIAL", "ATOM Fe Fe 0.1 0.2 0.3"}, 1},
  };
  for (const Case& c : cases) {
    const Analysis a = Run_Analysis(c.smb);
    // A case that fails to run ends the whole test, as the checks below would have no data; the
    // name of the case is in the message.
    ASSERT_TRUE(a.ok) << c.what << ": " << a.message;
    ASSERT_TRUE(a.data.Atoms_Given) << c.what;
    EXPECT_EQ(static_cast<int>(a.data.Site_Table.size()), c.sites) << c.what;
    Check_Sites(a, c.what);
  }
}

TEST(Basis_Functions, Each_Step_Uses_Its_Own_Tolerance) {
  const std::vector<std::string> smb = {"SPGR P 21/c", "KVEC 0.5 0 0.5", "BASIR AXIAL", "ATOM Fe Fe 0.1 0.2 0.3"};
  const Analysis a = Run_Analysis(smb);
  ASSERT_TRUE(a.ok);
  ASSERT_EQ(a.work.size(), 1u);
  // A tolerance left by an earlier step, however wide, does not reach the
  // search for the images of the atoms.
  ORBX_Numerics::Set_Comparison_Tolerance(0.4f);
  Site_Work w;
  Decomposition dec;
  Site_Calculations(a.data, 0, w);
  // Set once more, so that the decomposition meets the wide tolerance too, whatever the step
  // before left behind.
  ORBX_Numerics::Set_Comparison_Tolerance(0.4f);
  Decompose_Representations(a.data, w, dec);
  // The values compared against come from the ordinary run above on the same data, so any
  // influence of the tolerance appears as a difference.
  EXPECT_EQ(w.Perm_Image, a.work[0].Perm_Image);
  EXPECT_EQ(dec.N_Nu, a.dec[0].N_Nu);
  EXPECT_EQ(dec.N_Nu_Perm, a.dec[0].N_Nu_Perm);
}

TEST(Basis_Functions, An_Image_That_Is_No_Atom_Of_The_Site_Is_Named_On_Terminal_And_Listing) {
  // The reader never makes such a site (a SUBL block that is no orbit
  // stops the run); one moved afterwards: inversion sends the first atom to
  // (-0.1,-0.2,-0.3), which is no atom of the site any more.
  Analysis a = Run_Analysis({"SPGR P -1", "KVEC 0 0 0", "BASIR AXIAL", "ATOM Fe Fe 0.1 0.2 0.3"});
  ASSERT_TRUE(a.ok);
  ASSERT_EQ(a.data.Site_Table[0].Atoms.size(), 2u);
  a.data.Site_Table[0].Atoms[1].Pos = {0.5f, 0.5f, 0.5f};
  const fs::path listing = fs::path(::testing::TempDir()) / ("quendal_image_" + std::to_string(::getpid()) + ".qdl");
  File_Units::Open_Options o;
  o.status = File_Units::Status::Replace;
  o.action = File_Units::Action::Write;
  // Run_Analysis has closed the listing unit, so it is opened again on a file that outlives the
  // call and can be read back.
  File_Units::Open_Replacing(Listing_Unit, listing.string(), o);
  Site_Work w;
  ::testing::internal::CaptureStdout();
  Site_Calculations(a.data, 0, w);
  std::fflush(stdout);
  const std::string terminal = ::testing::internal::GetCapturedStdout();
  File_Units::Close(Listing_Unit);
  // The coordinates are those of the image as computed, not brought back into the cell: -0.1 and
  // not 0.9.
  const std::string warning = " => Warning! no returning vector found for atom at:  -0.1000 -0.2000 -0.3000";
  EXPECT_EQ(terminal, warning + "\n");
  std::ifstream in(listing);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  fs::remove(listing);
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != warning) ++at;
  // Also fails when the warning was not found, since `at` then equals the number of lines; it
  // guards the three reads below.
  ASSERT_LT(at + 3, lines.size());
  EXPECT_EQ(lines[at + 1], " subsequent calculations are wrong!!!");
  EXPECT_EQ(lines[at + 2], " => Check the list of atoms in your input file!");
  // Written while inversion is treated, before its own line.
  EXPECT_EQ(lines[at + 3].rfind(" SYMM_K( 2): -x,-y,-z", 0), 0u) << lines[at + 3];
  // Once only: the moved atom at (0.5, 0.5, 0.5) goes to (-0.5, -0.5, -0.5), a lattice vector from
  // itself, and so has an image.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);
  // The calculation goes on with the last atom, and the run is told.
  EXPECT_TRUE(w.Atom_Without_Image);
  // Indexed by operator, then atom. Atom 0 lost its image under inversion and gets the last atom,
  // index 1, in its place; atom 1 is properly its own image.
  EXPECT_EQ(w.Perm_Image[1][0], 1);
  EXPECT_EQ(w.Perm_Image[1][1], 1);
}

// The reference: per case the operators, the atoms and, per irrep, its
// characters and an orthonormal basis of its space.
struct Reference_Irrep {
  int dim = 0;
  std::vector<cd> chi;
  // Empty when the irrep does not occur on the site; the closing count of the span test relies on
  // this.
  std::vector<Vec> basis;
};
struct Reference_Case {
  std::string symbol, axial;
  Real_Vector3 k{}, x{};
  std::vector<std::pair<Int_Matrix3, std::array<double, 3>>> ops;
  std::vector<std::array<double, 3>> atoms;
  std::vector<Reference_Irrep> irreps;
};

// Each line starting with a key opens a record, and OPS, ATOMS and IRREP add to the latest case,
// so CASE must come first. A file that cannot be opened gives an empty list, which the caller's
// check on the number of cases catches.
std::vector<Reference_Case> Read_Reference() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/site_projection_spans.txt");
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    if (key == "CASE") {
      Reference_Case c;
      // Skips "CASE "; the rest is split at "|" into symbol, k, atom position and the axial mark.
      const std::string rest = line.substr(5);
      std::vector<std::string> parts;
      std::stringstream ps(rest);
      for (std::string p; std::getline(ps, p, '|');) parts.push_back(p);
      c.symbol = parts[0];
      std::istringstream(parts[1]) >> c.k[0] >> c.k[1] >> c.k[2];
      std::istringstream(parts[2]) >> c.x[0] >> c.x[1] >> c.x[2];
      c.axial = parts[3];
      cases.push_back(c);
    } else if (key == "OPS") {
      int n = 0;
      ls >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream os(line);
        Int_Matrix3 r{};
        std::array<double, 3> t{};
        for (auto& row : r)
          for (int& v : row) os >> v;
        for (double& v : t) os >> v;
        cases.back().ops.emplace_back(r, t);
      }
    } else if (key == "ATOMS") {
      int n = 0;
      ls >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream os(line);
        std::array<double, 3> x{};
        os >> x[0] >> x[1] >> x[2];
        cases.back().atoms.push_back(x);
      }
    } else if (key == "IRREP") {
      Reference_Irrep ir;
      int rank = 0;
      // The line after this one holds the characters, one pair of real and imaginary parts per
      // operator, and then come `rank` lines with one basis vector each.
      ls >> ir.dim >> rank;
      std::getline(in, line);
      std::istringstream cs(line);
      for (double re, im; cs >> re >> im;) ir.chi.emplace_back(re, im);
      for (int r = 0; r < rank; ++r) {
        std::getline(in, line);
        std::istringstream bs(line);
        Vec v;
        for (double re, im; bs >> re >> im;) v.emplace_back(re, im);
        ir.basis.push_back(v);
      }
      cases.back().irreps.push_back(ir);
    }
  }
  return cases;
}

double Mod1_Distance(double a, double b) {
  // Distance to the nearest whole number: 0.9999 and 0 are 0.0001 apart, not 0.9999.
  const double d = a - b;
  return std::fabs(d - std::round(d));
}

TEST(Basis_Functions, Spans_Equal_Those_Of_A_Numpy_Projection) {
  const std::vector<Reference_Case> cases = Read_Reference();
  ASSERT_EQ(cases.size(), 9u);
  for (const Reference_Case& c : cases) {
    SCOPED_TRACE(c.symbol + " " + c.axial);
    char atom[120];
    std::snprintf(atom, sizeof atom, "ATOM A A %.7f %.7f %.7f", c.x[0], c.x[1], c.x[2]);
    char kvec[120];
    std::snprintf(kvec, sizeof kvec, "KVEC %.7f %.7f %.7f", c.k[0], c.k[1], c.k[2]);
    // CEL is given for both kinds of vector, because the positions are later compared outright
    // with those of the reference.
    const Analysis a = Run_Analysis({"SPGR " + c.symbol, kvec, c.axial == "AXIAL" ? "BASIR AXIAL CEL" : "BASIR CEL", atom});
    ASSERT_TRUE(a.ok) << a.message;
    ASSERT_FALSE(a.basis.empty());
    const Little_Group_Store& st = a.data.Little_Group.Store;
    ASSERT_EQ(st.Gk_Count, static_cast<int>(c.ops.size()));
    // The reference operator of each operator of the store, and the phase
    // that a lattice shift of its translation gives the characters.
    std::vector<std::size_t> op_of(static_cast<std::size_t>(st.Gk_Count));
    std::vector<cd> shift(static_cast<std::size_t>(st.Gk_Count), 1.0);
    for (int g = 0; g < st.Gk_Count; ++g) {
      // The rotation alone identifies the operator; the translations may still differ by a lattice
      // vector, which the lines below measure.
      std::size_t m = 0;
      while (m < c.ops.size() && c.ops[m].first != st.Gk_Rotation[static_cast<std::size_t>(g)]) ++m;
      ASSERT_LT(m, c.ops.size());
      op_of[static_cast<std::size_t>(g)] = m;
      double kl = 0.0;
      for (int i = 0; i < 3; ++i) {
        const double l = st.Gk_Translation[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)] - c.ops[m].second[static_cast<std::size_t>(i)];
        // The difference must be whole within 1e-4 before it is rounded. With k = 0.5 and a shift
        // of 1 along that axis kl is 0.5, and the reference character changes sign.
        ASSERT_LT(std::fabs(l - std::round(l)), 1e-4);
        kl += c.k[static_cast<std::size_t>(i)] * std::round(l);
      }
      shift[static_cast<std::size_t>(g)] = std::polar(1.0, Two_Pi * kl);
    }
    // The site's atoms in the reference's order.
    const auto& atoms = a.data.Site_Table[0].Atoms;
    ASSERT_EQ(atoms.size(), c.atoms.size());
    std::vector<std::size_t> ref_atom(atoms.size());
    for (std::size_t j = 0; j < atoms.size(); ++j) {
      std::size_t r = 0;
      while (r < c.atoms.size() && !(Mod1_Distance(atoms[j].Pos[0], c.atoms[r][0]) < 1e-4 &&
                                     Mod1_Distance(atoms[j].Pos[1], c.atoms[r][1]) < 1e-4 &&
                                     Mod1_Distance(atoms[j].Pos[2], c.atoms[r][2]) < 1e-4))
        ++r;
      ASSERT_LT(r, c.atoms.size()) << "atom " << j + 1;
      // The search above works modulo 1, but here the positions must agree outright. An atom a
      // lattice vector away would carry a phase depending on k, and reordering the components
      // would no longer be enough to compare the functions.
      for (int i = 0; i < 3; ++i)
        ASSERT_LT(std::fabs(atoms[j].Pos[static_cast<std::size_t>(i)] - c.atoms[r][static_cast<std::size_t>(i)]), 1e-4)
            << "positions kept in the cell differ";
      ref_atom[j] = r;
    }
    int matched = 0;
    for (const Irrep_Basis& ib : a.basis[0]) {
      const std::size_t nu = static_cast<std::size_t>(ib.Irrep);
      const Reference_Irrep* ref = nullptr;
      for (const Reference_Irrep& ir : c.irreps) {
        bool same = true;
        for (int g = 0; g < st.Gk_Count && same; ++g) {
          const cd chi(st.Character_Modulus[nu][static_cast<std::size_t>(g)], st.Character_Phase[nu][static_cast<std::size_t>(g)]);
          // The shift is applied to the reference side, so both characters belong to the operator
          // with the store's translation.
          same = std::abs(chi - shift[static_cast<std::size_t>(g)] * ir.chi[op_of[static_cast<std::size_t>(g)]]) < 1e-3;
        }
        if (same) ref = &ir;
      }
      ASSERT_NE(ref, nullptr) << "irrep " << ib.Irrep + 1 << " has no reference";
      ++matched;
      EXPECT_EQ(ib.Functions.size(), ref->basis.size()) << "irrep " << ib.Irrep + 1;
      for (const auto& f : ib.Functions) {
        Vec v(f.size());
        // Moves each atom's three components to its place in the reference: if ref_atom[0] is 1,
        // components 0 to 2 go to 3 to 5.
        for (std::size_t j = 0; j < atoms.size(); ++j)
          for (std::size_t i = 0; i < 3; ++i) v[3 * ref_atom[j] + i] = cd(f[3 * j + i].real(), f[3 * j + i].imag());
        // Spans are compared, not single functions: any combination of the reference vectors
        // passes, since the choice of basis within an irrep's space is free.
        EXPECT_LT(Residual(ref->basis, v), 2e-3) << "irrep " << ib.Irrep + 1;
      }
    }
    int present = 0;
    for (const Reference_Irrep& ir : c.irreps) present += ir.basis.empty() ? 0 : 1;
    // Catches the opposite gap: an irrep that has functions in the reference but was left out by
    // the run.
    EXPECT_EQ(matched, present);
  }
}

}  // namespace
