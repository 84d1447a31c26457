// The little group of k and its irreps against group theory and against the
// characters of an independent construction (numpy, on gemmi's operators:
// tools/representations/little_group_characters.py).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>

#include "representations/quendal/little_group.h"
#include "representations/quendal/tests/reference_characters.h"
#include "text_math/orbx_numerics.h"
#include "text_math/tests/support/test_files.h"

namespace {

using namespace Quendal;
using Cx = std::complex<double>;
using Quendal_Test::Reference_Case;
using Quendal_Test::Reference_Cases;
using Text_Math_Test_Support::Written_Lines;

// Matrices are stored flat, row after row, with the phase as a fraction of a turn: modulus 1 and
// phase 0.25 give i. The indices j, i, r and c count from 0; with d = 2, row 1 and column 0 are at
// position 2.
Cx Element(const Little_Group_Store& st, int j, int i, int r, int c) {
  const int d = st.Irrep_Dimension[static_cast<std::size_t>(j)];
  const auto a = static_cast<std::size_t>(r * d + c);
  return std::polar(static_cast<double>(st.Irrep_Modulus[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)][a]),
                    2.0 * M_PI * st.Irrep_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)][a]);
}

class Little_Group_Cases : public ::testing::TestWithParam<int> {};

TEST_P(Little_Group_Cases, Group_Theory_And_Independent_Characters) {
  const std::vector<Reference_Case> all = Reference_Cases();
  // The count must agree with the Range(0, 22) of the instantiation below: a case added to the
  // reference alone fails here instead of going untested.
  ASSERT_EQ(all.size(), 22u);
  const Reference_Case& ref = all[static_cast<std::size_t>(GetParam())];
  SCOPED_TRACE(ref.symbol + " k=(" + std::to_string(ref.k[0]) + "," + std::to_string(ref.k[1]) + "," +
               std::to_string(ref.k[2]) + ")");
  ORBX_Numerics::Set_Comparison_Tolerance(0.001f);
  Little_Group_State state;
  std::string message;
  Group_Source source{ref.symbol, false, ref.symbol};
  bool ok = false;
  Written_Lines([&](int u) { ok = Little_Group_Generators(u, ref.k, 0, "XX", source, 1, state, message); });
  ASSERT_TRUE(ok) << message;
  // The copy has to be taken before the listing call, which reduces translations and changes
  // phases in the store itself. The product test further down needs both states.
  const Little_Group_Store raw = state.Store;
  Written_Lines([&](int u) { ok = List_Gk_Irreps(u, ref.k, state.Store, message); });
  ASSERT_TRUE(ok) << message;
  const Little_Group_Store& st = state.Store;
  const int n = st.Gk_Count;

  // |G_k| equals the number of coset representatives that keep k.
  ASSERT_EQ(n, static_cast<int>(ref.rot.size()));
  int squares = 0;
  // The squares of the dimensions add up to the order of the group when the set of irreps is
  // complete: for order 8, 1+1+1+1+4 or, where the phase factors of fractional translations come
  // in, 4+4.
  for (int d : st.Irrep_Dimension) squares += d * d;
  EXPECT_EQ(squares, n);
  ASSERT_EQ(st.Irrep_Count, static_cast<int>(ref.chars.size()));

  // Orthonormal characters.
  auto chi = [&](int j, int i) {
    // After List_Gk_Irreps the two character arrays hold real and imaginary parts, whatever their
    // names say, so the pair goes straight into a complex number.
    return Cx(st.Character_Modulus[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)],
              st.Character_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)]);
  };
  for (int a = 0; a < st.Irrep_Count; ++a)
    for (int b = 0; b < st.Irrep_Count; ++b) {
      // For a = b the sum over the group is its order, the mark of an irreducible representation;
      // for a different pair it is 0, so two copies of one irrep would also be noticed.
      Cx s(0, 0);
      for (int i = 0; i < n; ++i) s += chi(a, i) * std::conj(chi(b, i));
      EXPECT_NEAR(std::abs(s - Cx(a == b ? n : 0, 0)), 0.0, 1e-3) << a << " " << b;
    }

  // D(g) D(h) = exp(2 pi i k.L) D(m), g h = {1|L} m, on the exported
  // (unreduced) operators and on the listed ones (translations in [0,1)).
  for (const Little_Group_Store* s : {&raw, &st}) {
    for (int g = 0; g < n; ++g)
      for (int h = 0; h < n; ++h) {
        const auto& Rg = s->Gk_Rotation[static_cast<std::size_t>(g)];
        const auto& Rh = s->Gk_Rotation[static_cast<std::size_t>(h)];
        Int_Matrix3 R{};
        std::array<double, 3> t{};
        for (int a = 0; a < 3; ++a) {
          // The product follows {Rg|tg}{Rh|th} = {Rg Rh | tg + Rg th}. R must start from zero
          // because the innermost loop adds into it.
          t[static_cast<std::size_t>(a)] = s->Gk_Translation[static_cast<std::size_t>(g)][static_cast<std::size_t>(a)];
          for (int b = 0; b < 3; ++b) {
            t[static_cast<std::size_t>(a)] += Rg[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] *
                                               s->Gk_Translation[static_cast<std::size_t>(h)][static_cast<std::size_t>(b)];
            for (int c = 0; c < 3; ++c)
              R[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] +=
                  Rg[static_cast<std::size_t>(a)][static_cast<std::size_t>(c)] * Rh[static_cast<std::size_t>(c)][static_cast<std::size_t>(b)];
          }
        }
        // The product is looked up by rotation alone, as the representatives have one operator per
        // rotation. If no entry matches, m stays -1 and the set is not closed.
        int m = -1;
        for (int q = 0; q < n; ++q)
          if (s->Gk_Rotation[static_cast<std::size_t>(q)] == R) m = q;
        ASSERT_GE(m, 0);
        // The difference of the translations is the lattice vector L that separates the product
        // from representative m. With k = (1/2,0,0) and L = (1,0,0), kl is 0.5 and the factor w is
        // -1; without w the comparison would fail wherever k.L is not an integer.
        double kl = 0;
        for (int a = 0; a < 3; ++a)
          kl += ref.k[static_cast<std::size_t>(a)] *
                (t[static_cast<std::size_t>(a)] - s->Gk_Translation[static_cast<std::size_t>(m)][static_cast<std::size_t>(a)]);
        const Cx w = std::polar(1.0, 2.0 * M_PI * kl);
        for (int j = 0; j < s->Irrep_Count; ++j) {
          const int d = s->Irrep_Dimension[static_cast<std::size_t>(j)];
          for (int r = 0; r < d; ++r)
            for (int c = 0; c < d; ++c) {
              Cx p(0, 0);
              for (int x = 0; x < d; ++x) p += Element(*s, j, g, r, x) * Element(*s, j, h, x, c);
              ASSERT_NEAR(std::abs(p - w * Element(*s, j, m, r, c)), 0.0, 1e-4)
                  << "irrep " << j + 1 << " g " << g + 1 << " h " << h + 1;
            }
        }
      }
  }

  // The characters equal the reference's, in some order, once each
  // reference operator is moved onto ours by its lattice translation.
  std::vector<std::vector<Cx>> chars(static_cast<std::size_t>(st.Irrep_Count));
  for (int j = 0; j < st.Irrep_Count; ++j)
    for (int i = 0; i < n; ++i) chars[static_cast<std::size_t>(j)].push_back(chi(j, i));
  std::string why;
  EXPECT_TRUE(
      Quendal_Test::Same_Characters(ref, st.Gk_Rotation, st.Gk_Translation, chars, 1e-4, why))
      << why;
}

INSTANTIATE_TEST_SUITE_P(Reference, Little_Group_Cases, ::testing::Range(0, 22));

// ---------------------------------------------------------------- closure

Seitz24 Op(const Int_Matrix3& r, Real_Vector3 t) { return To_Seitz24(r, t); }
// The rows give the images of x, y and z: this one is -y,x,z. Three_Z below is -y,x-y,z, a
// threefold rotation on hexagonal axes, where its matrix is made of integers.
const Int_Matrix3 Four_Z = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
const Int_Matrix3 Two_Z = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
const Int_Matrix3 Three_Z = {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
const Int_Matrix3 Mirror_Z = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};

// Translations count in 24ths of a cell edge: 0.25 is 6, and the second and third powers have 12
// and 18. The fourth power has the identity rotation, already in slot 1, so the closure ends with
// four operators. The counter next is the one-based number of the first free slot, here
// list.size() + 1.
TEST(Add_Generator_Cosets, Powers_Keep_Their_Translations_And_Stop_At_A_Known_Rotation) {
  Seitz24_List list{Identity_Seitz24()};
  int next = 2;
  ASSERT_TRUE(Add_Generator_Cosets(Op(Four_Z, {0, 0, 0.25f}), list, next));
  EXPECT_EQ(next, 5);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(At(list[1], 2, 3), 6);
  EXPECT_EQ(At(list[2], 2, 3), 12);
  EXPECT_EQ(At(list[3], 2, 3), 18);
  // A generator whose rotation is already present adds nothing.
  ASSERT_TRUE(Add_Generator_Cosets(Op(Two_Z, {0.5f, 0, 0}), list, next));
  EXPECT_EQ(next, 5);
  EXPECT_EQ(list.size(), 4u);
}

// With H = {1, m} and the generator 3 the slots become 1, m, 3, 3m, 3^2, 3^2 m, so next is 7. The
// third power has the identity rotation and ends the series.
TEST(Add_Generator_Cosets, Order_Is_H_Then_Each_Power_Times_H) {
  Seitz24_List list{Identity_Seitz24()};
  int next = 2;
  ASSERT_TRUE(Add_Generator_Cosets(Op(Mirror_Z, {}), list, next));
  ASSERT_EQ(next, 3);
  ASSERT_TRUE(Add_Generator_Cosets(Op(Three_Z, {}), list, next));
  EXPECT_EQ(next, 7);
  EXPECT_TRUE(Same_Rotation(list[2], Op(Three_Z, {})));
  EXPECT_TRUE(Same_Rotation(list[3], Multiply_Seitz24(Op(Three_Z, {}), Op(Mirror_Z, {}))));
  EXPECT_TRUE(Same_Rotation(list[4], Multiply_Seitz24(Op(Three_Z, {}), Op(Three_Z, {}))));
}

TEST(Add_Generator_Cosets, A_Closure_Past_48_Slots_Is_Refused) {
  // 48 slots already hold distinct rotations (diagonal signs and
  // permutations of m-3m); one more generator cannot fit.
  Seitz24_List list{Identity_Seitz24()};
  // The five generators take the list from 1 to 2, 4, 12, 24 and 48 operators; the inversion comes
  // last and doubles the 24 proper rotations.
  int next = 2;
  for (const Int_Matrix3& g : {Two_Z, Int_Matrix3{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                               Int_Matrix3{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
                               Int_Matrix3{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
                               Int_Matrix3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}})
    ASSERT_TRUE(Add_Generator_Cosets(Op(g, {}), list, next));
  ASSERT_EQ(next, 49);
  // A generator outside the group (a sixfold rotation) would grow it.
  const Int_Matrix3 six = {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const Seitz24_List before = list;
  int n2 = next;
  // The sixfold matrix is no signed permutation, so its rotation is new to the list and its coset
  // needs slots beyond 48. The call must return false, and the list must still fit.
  EXPECT_FALSE(Add_Generator_Cosets(Op(six, {}), list, n2));
  EXPECT_LE(list.size(), 48u);
}

// ---------------------------------------------------------------- U

Complex_Matrix From(const std::vector<Cx>& z, int d) {
  Complex_Matrix m;
  m.d = d;
  for (int a = 0; a < d * d; ++a) m.z[static_cast<std::size_t>(a)] = {z[static_cast<std::size_t>(a)].real(), z[static_cast<std::size_t>(a)].imag()};
  return m;
}
std::vector<Cx> Mul(const std::vector<Cx>& a, const std::vector<Cx>& b, int d) {
  std::vector<Cx> c(static_cast<std::size_t>(d * d));
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      for (int l = 0; l < d; ++l) c[static_cast<std::size_t>(i * d + j)] += a[static_cast<std::size_t>(i * d + l)] * b[static_cast<std::size_t>(l * d + j)];
  return c;
}
std::vector<Cx> Adjoint(const std::vector<Cx>& a, int d) {
  std::vector<Cx> c(static_cast<std::size_t>(d * d));
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) c[static_cast<std::size_t>(j * d + i)] = std::conj(a[static_cast<std::size_t>(i * d + j)]);
  return c;
}

TEST(Extend_Invariant_Irrep, U_Intertwines_The_Conjugate_Irrep) {
  // D(h) for the generators of an irreducible group: the 2D irrep of 3m
  // and the 3D irrep of 23; A_r = V^+ B_r V for a unitary V, so that
  // U A_r = B_r U holds for U = V up to a scalar.
  const double c = std::cos(2 * M_PI / 3), s = std::sin(2 * M_PI / 3);
  // The first pair is a rotation by 120 degrees and a mirror; the second is a cyclic permutation
  // of the axes and a twofold rotation about z. Neither pair leaves a smaller subspace invariant,
  // so by Schur's lemma U is fixed up to a scalar.
  const std::vector<std::vector<std::vector<Cx>>> groups = {
      {{c, -s, s, c}, {1, 0, 0, -1}},
      {{0, 0, 1, 1, 0, 0, 0, 1, 0}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}}};
  for (const auto& B_list : groups) {
    const int d = B_list[0].size() == 4 ? 2 : 3;
    // A unitary V: the Cayley transform of a Hermitian matrix.
    std::vector<Cx> V(static_cast<std::size_t>(d * d));
    {
      const double th = 0.7;
      if (d == 2) V = {std::cos(th), Cx(0, std::sin(th)), Cx(0, std::sin(th)), std::cos(th)};
      else V = {std::cos(th), -std::sin(th), 0, std::sin(th), std::cos(th), 0, 0, 0, Cx(0, 1)};
    }
    std::vector<Complex_Matrix> A, B;
    for (const auto& b : B_list) {
      B.push_back(From(b, d));
      A.push_back(From(Mul(Mul(Adjoint(V, d), b, d), V, d), d));
    }
    Complex_Matrix U;
    int r = 0, cc = 0;
    double lambda = -1;
    ASSERT_TRUE(Extend_Invariant_Irrep(A, B, 2, U, r, cc, lambda));
    std::vector<Cx> u(static_cast<std::size_t>(d * d));
    for (int a = 0; a < d * d; ++a) u[static_cast<std::size_t>(a)] = Cx(U.z[static_cast<std::size_t>(a)][0], U.z[static_cast<std::size_t>(a)][1]);
    double norm = 0;
    // The first row of U must have length 1. The relation U A = B U below holds for any multiple
    // of U, zero included, so it cannot check the scale itself.
    for (int a = 0; a < d; ++a) norm += std::norm(u[static_cast<std::size_t>(a)]);
    EXPECT_NEAR(norm, 1.0, 1e-6);
    for (std::size_t q = 0; q < A.size(); ++q) {
      std::vector<Cx> a(static_cast<std::size_t>(d * d)), b(static_cast<std::size_t>(d * d));
      for (int x = 0; x < d * d; ++x) {
        a[static_cast<std::size_t>(x)] = Cx(A[q].z[static_cast<std::size_t>(x)][0], A[q].z[static_cast<std::size_t>(x)][1]);
        b[static_cast<std::size_t>(x)] = Cx(B[q].z[static_cast<std::size_t>(x)][0], B[q].z[static_cast<std::size_t>(x)][1]);
      }
      const auto lhs = Mul(u, a, d), rhs = Mul(b, u, d);
      for (int x = 0; x < d * d; ++x) EXPECT_NEAR(std::abs(lhs[static_cast<std::size_t>(x)] - rhs[static_cast<std::size_t>(x)]), 0.0, 1e-5);
    }
    // U^2 at (r, c) carries the reported phase.
    const auto u2 = Mul(u, u, d);
    // The positions r and cc come back one-based, hence the subtractions. The element must differ
    // from 0, as the phase of 0 has no meaning.
    const Cx e = u2[static_cast<std::size_t>((r - 1) * d + (cc - 1))];
    ASSERT_GT(std::abs(e), 1e-6);
    double m = 0, p = 0;
    Complex_To_Modulus_Phase(e.real(), e.imag(), m, p);
    EXPECT_NEAR(p, lambda, 1e-4);
  }
}

TEST(Extend_Invariant_Irrep, Commuting_Generator_Gives_A_Multiple_Of_The_Identity) {
  // A matrix that commutes with diag(1,-1) is diagonal, and commuting with the exchange matrix
  // makes its two diagonal elements equal. As B is a copy of A, U must therefore be a scalar times
  // the identity.
  const std::vector<Cx> b = {0, 1, 1, 0};
  const std::vector<Cx> b2 = {1, 0, 0, -1};
  std::vector<Complex_Matrix> A{From(b, 2), From(b2, 2)}, B = A;
  Complex_Matrix U;
  int r = 0, c = 0;
  double lambda = 0;
  ASSERT_TRUE(Extend_Invariant_Irrep(A, B, 2, U, r, c, lambda));
  const Cx u11(U.z[0][0], U.z[0][1]), u22(U.z[3][0], U.z[3][1]);
  EXPECT_NEAR(std::abs(u11), 1.0, 1e-6);
  EXPECT_NEAR(std::abs(u22 - u11), 0.0, 1e-6);
  EXPECT_NEAR(std::abs(Cx(U.z[1][0], U.z[1][1])), 0.0, 1e-6);
  // The free variable carries the -1 of the null vector: phase 12.
  double m = 0, p = 0;
  Complex_To_Modulus_Phase(u22.real(), u22.imag(), m, p);
  // Phases from this helper run in 24ths of a turn: 12 is half a turn, so U is minus the identity.
  EXPECT_NEAR(p, 12.0, 1e-4);
}

// ---------------------------------------------------------------- listing

Little_Group_Store One_Dimensional_Store(const std::vector<Real_Vector3>& tr, const std::vector<float>& phases) {
  Little_Group_Store st;
  // Size_Store has to come first, as the loop writes by index into the arrays it sets up for one
  // irrep of dimension 1. The list phases must be at least as long as tr. The operators share the
  // identity rotation, so they differ in translation and phase alone.
  Size_Store(st, static_cast<int>(tr.size()), {1});
  for (std::size_t i = 0; i < tr.size(); ++i) {
    st.Gk_Rotation[i] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    st.Gk_Translation[i] = tr[i];
    st.Irrep_Modulus[0][i][0] = 1.0f;
    st.Irrep_Phase[0][i][0] = phases[i];
  }
  return st;
}

std::vector<std::string> Listing(Little_Group_Store& st, const Real_Vector3& k, bool expect_ok = true) {
  ORBX_Numerics::Set_Comparison_Tolerance(0.001f);
  std::string message;
  bool ok = false;
  auto lines = Written_Lines([&](int u) { ok = List_Gk_Irreps(u, k, st, message); });
  EXPECT_EQ(ok, expect_ok) << message;
  return lines;
}

bool Has_Line(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

TEST(List_Gk_Irreps, Translations_Come_Into_The_Cell_With_Their_Phase) {
  // The second translation moves by (1,0,-1) to (0.5,0,0.25), and the phase gains k.(1,0,-1) = 0.5
  // - 0.25 = 0.25 of a turn, which turns the element 1 into i. The first needs no move and keeps
  // phase 0.
  Little_Group_Store st = One_Dimensional_Store({{0, 0, 0}, {-0.5f, 0, 1.25f}}, {0, 0});
  const auto lines = Listing(st, {0.5f, 0, 0.25f});
  EXPECT_FLOAT_EQ(st.Gk_Translation[1][0], 0.5f);
  EXPECT_FLOAT_EQ(st.Gk_Translation[1][2], 0.25f);
  EXPECT_FLOAT_EQ(st.Gk_Phase_Factor[1], 0.25f);
  EXPECT_FLOAT_EQ(st.Irrep_Phase[0][1][0], 0.25f);
  EXPECT_TRUE(Has_Line(lines, "    Phase factor for correcting input data:  0.2500"));
  EXPECT_TRUE(Has_Line(lines, "    Phase factor for correcting input data:  0.0000"));
  // The element exp(2 pi i/4) and the characters left as (re, im).
  EXPECT_TRUE(Has_Line(lines, "                      i "));
  EXPECT_NEAR(st.Character_Modulus[0][1], 0.0f, 1e-6);
  EXPECT_NEAR(st.Character_Phase[0][1], 1.0f, 1e-6);
}

TEST(List_Gk_Irreps, Element_Texts_And_Phase_Symbols) {
  struct Case {
    std::vector<float> phases;
    std::vector<std::string> rows, constants;
  };
  // Phases 0 and 1/2 are written 1 and -1 and need no symbol. Of the others, 3/4 takes the first
  // letter although it prints as -i, so 1/6 becomes b; 1/3 is not half a turn from 1/6 and gets c.
  // In the second case 5/6 = 1/3 + 1/2 becomes -a.
  const std::vector<Case> cases = {
      {{0.0f, 0.5f, 0.75f, 1.0f / 6, 1.0f / 3},
       {"                      1 ", "                     -1 ", "                     -i ",
        "                      0.5000+0.8660i ", "                     -0.5000+0.8660i "},
       {"  Phase factor: -i = exp{2.pi.i. 0.75000} = (-0.00000,-1.00000)     Exponent(fraction 2pi) = 3/4",
        "  Phase factor:  b = exp{2.pi.i. 0.16667} = ( 0.50000, 0.86603)     Exponent(fraction 2pi) = 1/6",
        "  Phase factor:  c = exp{2.pi.i. 0.33333} = (-0.50000, 0.86603)     Exponent(fraction 2pi) = 1/3"}},
      // 1/3 then 5/6: the second is the opposite of the first.
      {{0.0f, 1.0f / 3, 5.0f / 6},
       {},
       {"  Phase factor:  a = exp{2.pi.i. 0.33333} = (-0.50000, 0.86603)     Exponent(fraction 2pi) = 1/3",
        "  Phase factor: -a = exp{2.pi.i. 0.83333} = ( 0.50000,-0.86603)     Exponent(fraction 2pi) = 5/6"}},
      // 1/4 uses the letter a: 1/3 then gets b.
      {{0.0f, 0.25f, 1.0f / 3},
       {},
       {"  Phase factor:  i = exp{2.pi.i. 0.25000} = ( 0.00000, 1.00000)     Exponent(fraction 2pi) = 1/4",
        "  Phase factor:  b = exp{2.pi.i. 0.33333} = (-0.50000, 0.86603)     Exponent(fraction 2pi) = 1/3"}},
  };
  for (const Case& c : cases) {
    Little_Group_Store st = One_Dimensional_Store(std::vector<Real_Vector3>(c.phases.size()), c.phases);
    const auto lines = Listing(st, {0, 0, 0});
    for (const std::string& r : c.rows) EXPECT_TRUE(Has_Line(lines, r)) << "[" << r << "]";
    for (const std::string& r : c.constants) EXPECT_TRUE(Has_Line(lines, r)) << "[" << r << "]";
  }
}

TEST(List_Gk_Irreps, Identity_Alone) {
  Little_Group_Store st = One_Dimensional_Store({{0, 0, 0}}, {0});
  const auto lines = Listing(st, {0.1f, 0.2f, 0.3f});
  EXPECT_TRUE(Has_Line(lines, "                      1 "));
  EXPECT_TRUE(Has_Line(lines, "    v     {1|000}       "));
  EXPECT_TRUE(Has_Line(lines, std::string(28, '-')));
  EXPECT_TRUE(Has_Line(lines, " IRrep( 1):     1"));
  EXPECT_EQ(lines.back(), " The propagation vector is k=( 0.10000, 0.20000, 0.30000)");
}

TEST(List_Gk_Irreps, More_Phases_Than_Symbols_Is_A_Message) {
  std::vector<float> phases;
  // The phases run from 0.013 to 0.912 in steps of 0.031. No two are half a turn apart within the
  // tolerance of 0.001, as 16 steps make 0.496 and 17 make 0.527, so no pair can share a letter
  // with a minus sign.
  for (int i = 0; i < 30; ++i) phases.push_back(0.013f + 0.031f * static_cast<float>(i));
  Little_Group_Store st = One_Dimensional_Store(std::vector<Real_Vector3>(phases.size()), phases);
  ORBX_Numerics::Set_Comparison_Tolerance(0.001f);
  std::string message;
  bool ok = true;
  Written_Lines([&](int u) { ok = List_Gk_Irreps(u, {0, 0, 0}, st, message); });
  EXPECT_FALSE(ok);
  EXPECT_NE(message.find("20 letters"), std::string::npos) << message;
}

TEST(List_Gk_Irreps, Irreps_Above_Dimension_Six_Are_Listed_With_A_Note) {
  Little_Group_Store st;
  Size_Store(st, 1, {7});
  st.Gk_Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Index r * 7 + r is the diagonal of a 7 x 7 matrix, so this is the identity, with trace 7. The
  // character is still computed although the matrix gets no symbolic form.
  for (int r = 0; r < 7; ++r) st.Irrep_Modulus[0][0][static_cast<std::size_t>(r * 7 + r)] = 1.0f;
  const auto lines = Listing(st, {0, 0, 0});
  EXPECT_TRUE(Has_Line(lines, " IRrep( 1): of dimension 7, above 6: not shown in symbolic form"));
  EXPECT_FLOAT_EQ(st.Character_Modulus[0][0], 7.0f);
}

TEST(Seitz_Symbols, Screw_And_Glide_Codes) {
  Little_Group_Store st;
  Size_Store(st, 2, {1});
  st.Gk_Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  st.Gk_Rotation[1] = Two_Z;
  // The code p stands for 1/2, so (0.5,0,0.5) reads p0p, while the 1/12 of the first operator is
  // expected to read 0. The second symbol starts at offset 24, right after the first field.
  st.Gk_Translation[1] = {0.5f, 0, 0.5f};
  st.Gk_Translation[0] = {1.0f / 12, 0, 0};
  for (int i = 0; i < 2; ++i) st.Irrep_Modulus[0][static_cast<std::size_t>(i)][0] = 1.0f;
  const auto lines = Listing(st, {0, 0, 0});
  bool found = false;
  for (const auto& l : lines)
    if (l.rfind("    v     {1|000}", 0) == 0 && l.find("{2_00z|p0p}") == 24) found = true;
  EXPECT_TRUE(found);
}

// ---------------------------------------------------------------- groups

TEST(Space_Group_Generators, Refuses_What_The_Construction_Cannot_Hold) {
  struct Case {
    std::string text;
    std::string words;
  };
  // 1/5 of a cell edge is 4.8 of the 24ths in which translations are kept, so it has no exact
  // integer form. The second text has eight generators, one above the limit; that they repeat the
  // identity does not lower the count.
  const std::vector<Case> cases = {
      {"-x+1/5,-y,z", "multiple of 1/24"},
      {"x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z", "More than 7 generators"},
  };
  for (const Case& c : cases) {
    Little_Group_State state;
    std::string message;
    bool ok = true;
    Written_Lines([&](int u) { ok = Space_Group_Generators(u, {c.text, true, std::nullopt}, state, message); });
    EXPECT_FALSE(ok) << c.text;
    EXPECT_NE(message.find(c.words), std::string::npos) << message;
  }
}

TEST(Little_Group_Generators, Centring_Test_Of_Face_Centred_Cubic_At_Half_Zero_Zero) {
  // A rotation sending (1/2,0,0) to (-1/2,0,0) gives K = (-1,0,0), which is
  // not in the reciprocal lattice of F: G_k keeps only the operators that
  // fix the first component's sign.
  ORBX_Numerics::Set_Comparison_Tolerance(0.001f);
  Little_Group_State state;
  std::string message;
  bool ok = false;
  Written_Lines([&](int u) {
    ok = Little_Group_Generators(u, {0.5f, 0, 0}, 0, "  ", {"F m -3 m", false, "F m -3 m"}, 0, state, message);
  });
  ASSERT_TRUE(ok) << message;
  // A sign change of x is excluded because K = (-1,0,0) mixes odd and even indices, which F does
  // not allow. Of the 48 rotations of m-3m, 8 keep +x, the group 4mm; a primitive lattice would
  // add the 8 that send x to -x.
  for (const Int_Matrix3& r : state.Store.Gk_Rotation) EXPECT_EQ(r[0][0], 1);
  EXPECT_EQ(state.Store.Gk_Count, 8);
}

TEST(Little_Group_Generators, The_Identity_Alone) {
  ORBX_Numerics::Set_Comparison_Tolerance(0.001f);
  Little_Group_State state;
  std::string message;
  bool ok = false;
  const auto lines = Written_Lines([&](int u) {
    ok = Little_Group_Generators(u, {0.1f, 0.2f, 0.3f}, 0, "GP", {"P 1", false, "P 1"}, 0, state, message);
  });
  ASSERT_TRUE(ok) << message;
  // P 1 has no generator to count, yet the listing still shows a GENk(1) line with the identity,
  // and the store holds one operator with a 1 x 1 irrep.
  EXPECT_EQ(state.Generator_Count, 0);
  EXPECT_EQ(state.Store.Gk_Count, 1);
  ASSERT_EQ(state.Store.Irrep_Count, 1);
  EXPECT_FLOAT_EQ(state.Store.Irrep_Modulus[0][0][0], 1.0f);
  EXPECT_TRUE(Has_Line(lines, " The little group can be generated from the following elements: "));
  EXPECT_TRUE(Has_Line(lines, "  => GENk(1): x,y,z"));
}

}  // namespace
