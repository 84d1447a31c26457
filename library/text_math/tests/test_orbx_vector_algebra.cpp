/*
 * Checks the vector algebra routines in three ways: fixed cases whose results can be worked out by
 * hand, records read from a reference text file, and random inputs judged by a property the result
 * must have. The routines report trouble through a module-wide error flag and message and compare
 * against a module-wide tolerance, so the fixture resets these before each test. The reference
 * file is parsed once, on first use, and shared by the tests that need it. The linear solver tests
 * share one result layout, in which an unknown is a constant plus a factor times a numbered free
 * value.
 */
#include "text_math/orbx_vector_algebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "text_math/tests/support/test_files.h"

using namespace ORBX_Vector_Algebra;
using C = std::complex<float>;

namespace {

// Absolute, not relative, so it suits results of order one; tests with larger or less exact values
// pass their own tolerance.
constexpr float Eps = 1.0e-5f;

// Uses EXPECT rather than ASSERT, so one call reports all the elements that differ. Elements are
// numbered from 1 in the message, although the index starts at 0.
void Expect_Vec(const Real_Vector3& got, const Real_Vector3& want, float tol = Eps) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "element " << i + 1;
}
void Expect_Mat(const Real_Matrix3& got, const Real_Matrix3& want, float tol = Eps) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      EXPECT_NEAR(got[i][j], want[i][j], tol) << "(" << i + 1 << "," << j + 1 << ")";
}

class VectorAlgebra : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flag, message and tolerance outlive a test. Without these two calls a test that ends
    // with the flag raised, as the error tests do, would make a later EXPECT_FALSE on the flag
    // fail.
    Reset_Error_Vector_Algebra();
    Reset_Vector_Algebra_Tolerance();
  }
};

// ---- reference data (tools/vector_algebra/make_reference.py) --------------

struct Reference {
  struct Hull {
    std::vector<Real_Vector3> v;
    double volume;
  };
  struct Points {
    // Points that all lie on one circle or sphere around centre. Both kinds of record share this
    // type; a circle has three points.
    std::vector<Real_Vector3> p;
    Real_Vector3 centre;
  };
  struct Jacobi {
    // The test compares eigenvalues with a list sorted in ascending order, index by index, so the
    // file has to give them in that order.
    Real_Matrix3 a;
    std::array<double, 3> eigenvalues;
  };
  struct Inverse {
    Real_Matrix3 a, inv;
  };
  std::vector<Hull> hulls;
  std::vector<Points> spheres, circles;
  std::vector<Jacobi> jacobi;
  std::vector<Inverse> inverses;
};

const Reference& Reference_Data() {
  // The lambda runs on the first call and the static keeps its result, so the file is read once
  // per process. If the file can't be opened, the failure is recorded in whichever test called
  // first and the lists stay empty.
  static const Reference ref = [] {
    Reference r;
    std::ifstream in(Text_Math_Test_Support::Data_File("vector_algebra_reference.txt"));
    EXPECT_TRUE(in.good());
    // Reads by whitespace-separated token, so line breaks in the file carry no meaning. The zero
    // initialisation gives defined values even when the stream has already failed.
    auto vec = [&in] {
      Real_Vector3 v{};
      in >> v[0] >> v[1] >> v[2];
      return v;
    };
    // The braces matter: elements of a braced list are evaluated left to right, so the rows are
    // read in file order. Function arguments in parentheses would have no such guarantee.
    auto mat = [&] { return Real_Matrix3{vec(), vec(), vec()}; };
    std::string kind;
    // Ends at the end of the file or after a failed read. A word that matches no branch is
    // skipped, and reading goes on with the next token as the kind.
    while (in >> kind) {
      if (kind == "hull") {
        int n = 0;
        Reference::Hull h;
        in >> n >> h.volume;
        for (int k = 0; k < n; ++k) h.v.push_back(vec());
        r.hulls.push_back(h);
      } else if (kind == "sphere" || kind == "circle") {
        // A circle record has no count, as three points fix it; a sphere record gives its count
        // first. In both the centre comes before the points.
        int n = 3;
        if (kind == "sphere") in >> n;
        Reference::Points p;
        p.centre = vec();
        for (int k = 0; k < n; ++k) p.p.push_back(vec());
        (kind == "sphere" ? r.spheres : r.circles).push_back(p);
      } else if (kind == "jacobi") {
        Reference::Jacobi j;
        in >> j.eigenvalues[0] >> j.eigenvalues[1] >> j.eigenvalues[2];
        // Has to follow the eigenvalues, since the record is consumed strictly in sequence.
        j.a = mat();
        r.jacobi.push_back(j);
      } else if (kind == "inverse") {
        Reference::Inverse v;
        v.a = mat();
        v.inv = mat();
        r.inverses.push_back(v);
      }
    }
    return r;
  }();
  return ref;
}

// ---- module state ----------------------------------------------------------

TEST_F(VectorAlgebra, ToleranceAndErrorState) {
  EXPECT_FLOAT_EQ(Vector_Algebra_Tolerance, 1.0e-5f);
  // A value different from the default, so that the reset below has something visible to undo.
  Set_Vector_Algebra_Tolerance(1.0e-3f);
  EXPECT_FLOAT_EQ(Vector_Algebra_Tolerance, 1.0e-3f);
  Reset_Vector_Algebra_Tolerance();
  EXPECT_FLOAT_EQ(Vector_Algebra_Tolerance, 1.0e-5f);
  // An empty initialiser for the input gives the zero matrix, which is singular and therefore
  // raises the flag that the reset must clear along with the message.
  Real_Matrix3 inv{};
  int ifail = 0;
  Invert_Matrix3_Checked({}, inv, ifail);
  EXPECT_TRUE(Vector_Algebra_Error_Flag);
  Reset_Error_Vector_Algebra();
  EXPECT_FALSE(Vector_Algebra_Error_Flag);
  EXPECT_EQ(Vector_Algebra_Error_Message, "");
}

// ---- products ----------------------------------------------------------------

TEST_F(VectorAlgebra, CrossProducts) {
  Expect_Vec(Vector_Cross_Product({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  // The second vector is twice the first, and parallel vectors have a zero cross product.
  Expect_Vec(Vector_Cross_Product({1, 2, 3}, {2, 4, 6}), {0, 0, 0});
  // By elements: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
  EXPECT_EQ(Vector_Cross_Product_Int({1, 2, 3}, {4, 5, 6}), (Int_Vector3{-3, 6, -3}));
  const auto z =
      Vector_Cross_Product_Complex_sp({C(1, 2), C(0, 1), C(3, 0)}, {C(2, 0), C(1, -1), C(0, 2)});
  // The first element is i*2i - 3*(1-i) = -2 - 3 + 3i = -5 + 3i. Conjugating either operand would
  // change it.
  EXPECT_EQ(z, (Vector3<C>{C(-5, 3), C(10, -2), C(3, -1)}));  // no conjugation
  const auto zd = Vector_Cross_Product_Complex_dp({std::complex<double>(1, 2), {0, 1}, {3, 0}},
                                                  {std::complex<double>(2, 0), {1, -1}, {0, 2}});
  EXPECT_EQ(zd[0], std::complex<double>(-5, 3));
  const auto d = Vector_Cross_Product_dp({0, 0, 1}, {1, 0, 0});
  EXPECT_EQ(d, (Double_Vector3{0, 1, 0}));
}

TEST_F(VectorAlgebra, SkewAndTensorProducts) {
  const Real_Matrix3 skew = Skew_Matrix_sp({1, 2, 3});
  // The signs are those of the transpose of the usual cross product matrix, the one with M w = v x
  // w. Code that multiplies by this matrix from the left therefore gets the opposite order of
  // operands, as checked below.
  Expect_Mat(skew, {{{0, 3, -2}, {-3, 0, 1}, {2, -1, 0}}});
  // Skew(v) w = w x v, and w Skew(v) = v x w (w as a row).
  const Real_Vector3 v = {0.3f, -1.2f, 2.0f}, w = {1.5f, 0.7f, -0.4f};
  Real_Vector3 mw{}, wm{};
  const Real_Matrix3 s = Skew_Matrix_sp(v);
  // One pass builds both products: mw sums along a row of s, wm down a column. Both start from
  // zero because the loop only adds.
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      mw[i] += s[i][j] * w[j];
      wm[j] += w[i] * s[i][j];
    }
  Expect_Vec(mw, Vector_Cross_Product(w, v));
  Expect_Vec(wm, Vector_Cross_Product(v, w));
  EXPECT_EQ(Skew_Matrix_Int({1, 2, 3})[0], (Int_Vector3{0, 3, -2}));
  // Element (i,j) is the i-th element of the first vector times the j-th of the second, so row 2,
  // column 3 is 2*6 = 12. Swapping the operands would give the transpose.
  Expect_Mat(Tensor_Product_sp({1, 2, 3}, {4, 5, 6}), {{{4, 5, 6}, {8, 10, 12}, {12, 15, 18}}});
  // i*i = -1; if one factor were conjugated the element would be +1.
  EXPECT_EQ(Tensor_Product_Complex_sp({C(0, 1), C(1), C(1)}, {C(0, 1), C(1), C(1)})[0][0],
            C(-1, 0));  // plain product
}

TEST_F(VectorAlgebra, DeterminantsAndTripleProducts) {
  struct Case {
    Int_Matrix3 a;
    int det;
  } cases[] = {
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1},     {{{{2, 0, 0}, {0, 4, 0}, {1, 0, 5}}}, 40},
      {{{{1, 2, 3}, {2, 4, 6}, {1, 0, 0}}}, 0},     {{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}, -1},
      {{{{2, -1, 3}, {1, 4, -2}, {5, 0, 1}}}, -41},
  };
  // Each matrix goes through the integer and real determinants and both triple products, which
  // must agree. For the last one: 2*4 + 1*(1 + 10) + 3*(0 - 20) = 8 + 11 - 60 = -41.
  for (const auto& c : cases) {
    EXPECT_EQ(Determinant_Int3(c.a), c.det);
    Real_Matrix3 r{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) r[i][j] = static_cast<float>(c.a[i][j]);
    EXPECT_FLOAT_EQ(Determinant_Real3(r), static_cast<float>(c.det));
    // The triple product of the rows is the determinant.
    EXPECT_EQ(Triple_Product_Int(c.a[0], c.a[1], c.a[2]), c.det);
    EXPECT_FLOAT_EQ(Triple_Product_Real(r[0], r[1], r[2]), static_cast<float>(c.det));
  }
  EXPECT_EQ(Triple_Product_Int({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(Triple_Product_Int({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -1);
  // Elements of the size operator texts may give (up to 999): the products
  // are summed in 64 bits; a determinant beyond the int range is the end of
  // the range, with its sign.
  constexpr int big = 999;
  // With 999 factored out, the signs alone have determinant 4, so the true value is 4 * 999^3 =
  // 3988011996, above the largest 32-bit int, 2147483647. Negating the first row in the next check
  // gives the same size with a minus sign.
  EXPECT_EQ(Determinant_Int3({{{big, -big, big}, {big, big, -big}, {-big, big, big}}}),
            std::numeric_limits<int>::max());
  EXPECT_EQ(Determinant_Int3({{{-big, big, -big}, {big, big, -big}, {-big, big, big}}}),
            std::numeric_limits<int>::min());
  // 999*999 - 998*1000 = 998001 - 998000 = 1: two large products cancel down to a small result,
  // which has to come out exactly.
  EXPECT_EQ(Determinant_Int3({{{big, big - 1, 0}, {big + 1, big, 0}, {0, 0, 1}}}), 1);
}

// ---- inverses ------------------------------------------------------------------

TEST_F(VectorAlgebra, CheckedInverse) {
  Real_Matrix3 inv{};
  // Neither of the two values the calls report, so the first check also shows that ifail is
  // written.
  int ifail = -1;
  Invert_Matrix3_Checked({{{1, 2, 3}, {2, 4, 6}, {1, 0, 0}}}, inv, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_TRUE(Vector_Algebra_Error_Flag);
  EXPECT_EQ(Vector_Algebra_Error_Message, "Singular Matrix: inversion imposible");
  // For a singular matrix the output is still filled, with the cofactors not divided by the zero
  // determinant. Element (2,1), for instance, is 6*1 - 2*0 = 6.
  Expect_Mat(inv, {{{0, 0, 0}, {6, -3, 0}, {-4, 2, 0}}});  // the adjugate
  // A good matrix clears the error left by the call before.
  Invert_Matrix3_Checked({{{2, 0, 0}, {0, 4, 0}, {1, 0, 5}}}, inv, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(Vector_Algebra_Error_Flag);
  // The determinant is 40, so element (3,1) is -4/40 = -0.1.
  Expect_Mat(inv, {{{0.5f, 0, 0}, {0, 0.25f, 0}, {-0.1f, 0, 0.2f}}});
}

TEST_F(VectorAlgebra, PlainInverse) {
  Vector_Algebra_Error_Flag = true;  // left as it was
  // Unlike the checked inverse, a singular matrix gives the zero matrix here, not the adjugate,
  // and nothing is reported. A caller has to recognise the zeros itself.
  Expect_Mat(Invert_Matrix3_Plain({{{1, 2, 3}, {2, 4, 6}, {1, 0, 0}}}), {});
  EXPECT_TRUE(Vector_Algebra_Error_Flag);
  Reset_Error_Vector_Algebra();
  // det = 1e-24: inverted by the plain inverse, singular for the checked one.
  const Real_Matrix3 tiny = {{{1e-8f, 0, 0}, {0, 1e-8f, 0}, {0, 0, 1e-8f}}};
  const Real_Matrix3 inv = Invert_Matrix3_Plain(tiny);
  EXPECT_FLOAT_EQ(inv[0][0], 1e8f);
  Real_Matrix3 checked{};
  int ifail = 0;
  // The same matrix that was just inverted: the checked version refuses it because its determinant
  // is far below the tolerance. The two are not interchangeable for matrices with very small
  // elements.
  Invert_Matrix3_Checked(tiny, checked, ifail);
  EXPECT_EQ(ifail, 1);
  const Double_Matrix3 dinv = Invert_Matrix3_Plain_dp({{{2, 0, 0}, {0, 4, 0}, {1, 0, 5}}});
  EXPECT_DOUBLE_EQ(dinv[2][0], -0.1);
  EXPECT_EQ(Invert_Matrix3_Plain_dp({}), Double_Matrix3{});
}

TEST_F(VectorAlgebra, InversesMatchReference) {
  // An empty list would let the loop pass without checking anything, so it counts as a failure.
  // The other reference tests guard themselves in the same way.
  ASSERT_FALSE(Reference_Data().inverses.empty());
  for (const auto& r : Reference_Data().inverses) {
    Expect_Mat(Invert_Matrix3_Plain(r.a), r.inv, 1e-4f * 10);
    Real_Matrix3 inv{};
    // Starts at the failure value, so the test passes only if the routine itself sets it to 0.
    int ifail = 1;
    Invert_Matrix3_Checked(r.a, inv, ifail);
    EXPECT_EQ(ifail, 0);
    Expect_Mat(inv, r.inv, 1e-3f);
  }
}

// ---- rotations -------------------------------------------------------------------

TEST_F(VectorAlgebra, RotationsTurnCounterClockwise) {
  // Angles are in degrees. The three checks take x to y, y to z and z to x, which fixes the sense
  // of rotation about each axis.
  Expect_Vec(Rotate_Vector_Z({1, 0, 0}, 90), {0, 1, 0});
  Expect_Vec(Rotate_Vector_X({0, 1, 0}, 90), {0, 0, 1});
  Expect_Vec(Rotate_Vector_Y({0, 0, 1}, 90), {1, 0, 0});
  // (1,1) already stands at 45 degrees; another 45 brings it onto the y axis at its full length,
  // the root of 2. The z element stays as it is.
  Expect_Vec(Rotate_Vector_Z({1, 1, 5}, 45), {0, std::sqrt(2.0f), 5});
  // A turn keeps the length; opposite turns undo each other.
  const Real_Vector3 v = {0.3f, -2.0f, 1.1f};
  Expect_Vec(Rotate_Vector_Y(Rotate_Vector_Y(v, 33), -33), v);
  // With the identity as the matrix, the function gives the plain length of the vector.
  EXPECT_NEAR(
      Transformed_Vector_Length({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Rotate_Vector_X(v, 71)),
      Transformed_Vector_Length({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, v), Eps);
  EXPECT_FLOAT_EQ(Transformed_Vector_Length({{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}}, {1, 1, 1}),
                  std::sqrt(29.0f));
  // The matrix takes (1,1,0) to (2,1,0), whose squared length is 4 + 1 = 5.
  EXPECT_FLOAT_EQ(Transformed_Vector_Length({{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 1, 0}),
                  std::sqrt(5.0f));
}

// ---- polyhedron volume ---------------------------------------------------------

TEST_F(VectorAlgebra, PolyhedronVolumeOfKnownSolids) {
  const std::vector<Real_Vector3> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  std::vector<Real_Vector3> cube;
  // The three low bits of k are the x, y and z of a corner: k = 5, binary 101, is (1,0,1).
  // Counting to 7 gives all eight corners once.
  for (int k = 0; k < 8; ++k)
    cube.push_back({float(k & 1), float((k >> 1) & 1), float((k >> 2) & 1)});
  const std::vector<Real_Vector3> octa = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  // A triangular prism: triangle of area 6 and height 2.5.
  const std::vector<Real_Vector3> prism = {{0, 0, 0},    {4, 0, 0},    {0, 3, 0},
                                           {0, 0, 2.5f}, {4, 0, 2.5f}, {0, 3, 2.5f}};
  // A box 2 x 3 x 0.5 turned about z by 30 degrees and moved.
  std::vector<Real_Vector3> box;
  for (int k = 0; k < 8; ++k) {
    Real_Vector3 p = {2.0f * float(k & 1), 3.0f * float((k >> 1) & 1), 0.5f * float((k >> 2) & 1)};
    // Turning and moving leave the volume at 2 * 3 * 0.5 = 3, but no longer put the side faces
    // parallel to the axes. The rotation has to come first, as it is about the z axis through the
    // origin.
    p = Rotate_Vector_Z(p, 30);
    box.push_back({p[0] + 5, p[1] - 2, p[2] + 1});
  }
  // A square pyramid: base 2 x 2, apex 3 above the centre.
  const std::vector<Real_Vector3> pyramid = {
      {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 3}};
  struct Case {
    const char* name;
    const std::vector<Real_Vector3>& v;
    // A point inside the solid, given in the same coordinates as the vertices. For the turned box,
    // taking off the shift and turning back by 30 degrees gives about (1.06, 1.24, 0.2), which is
    // within 2 x 3 x 0.5.
    Real_Vector3 centre;
    float volume;
  } cases[] = {
      {"tetrahedron", tetra, {0.1f, 0.1f, 0.1f}, 1.0f / 6},
      {"cube about its middle", cube, {0.5f, 0.5f, 0.5f}, 1.0f},
      {"cube about an inner point", cube, {0.2f, 0.3f, 0.4f}, 1.0f},
      {"octahedron", octa, {0, 0, 0}, 4.0f / 3},
      // A plane through the vertices that passes just beside the centre
      // is no face, however small the centre's height above it.
      {"octahedron about a point just off its middle plane", octa, {0, 0, 0.0003f}, 4.0f / 3},
      {"prism", prism, {1, 1, 1}, 15.0f},
      {"turned box", box, {5.3f, -0.4f, 1.2f}, 3.0f},
      {"square pyramid", pyramid, {0, 0, 0.5f}, 4.0f},
  };
  for (const auto& c : cases) {
    // The tolerance scales with the volume, so the small tetrahedron is held to the same relative
    // accuracy as the prism.
    EXPECT_NEAR(Polyhedron_Volume(static_cast<int>(c.v.size()), c.v, c.centre), c.volume,
                1e-4f * c.volume)
        << c.name;
    EXPECT_FALSE(Vector_Algebra_Error_Flag) << c.name;
  }
}

TEST_F(VectorAlgebra, PolyhedronVolumeMatchesConvexHulls) {
  ASSERT_FALSE(Reference_Data().hulls.empty());
  for (const auto& h : Reference_Data().hulls) {
    // The mean of the vertices lies inside their convex hull, which gives an inner point for any
    // shape in the file. Each term is divided before adding, so the loop needs no final step.
    Real_Vector3 centre{};
    for (const auto& p : h.v)
      for (std::size_t i = 0; i < 3; ++i) centre[i] += p[i] / static_cast<float>(h.v.size());
    const float vol = Polyhedron_Volume(static_cast<int>(h.v.size()), h.v, centre);
    EXPECT_NEAR(vol, h.volume, 2e-4 * h.volume) << h.v.size() << " vertices";
  }
}

TEST_F(VectorAlgebra, PolyhedronVolumeNeedsFourVertices) {
  const std::vector<Real_Vector3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Four vertices are supplied, but the count passed is what is judged. The result is 0 with the
  // flag raised, so 0 alone doesn't tell the caller the reason.
  EXPECT_EQ(Polyhedron_Volume(3, v, {0.1f, 0.1f, 0.1f}), 0.0f);
  EXPECT_TRUE(Vector_Algebra_Error_Flag);
  EXPECT_EQ(Vector_Algebra_Error_Message,
            "The number of vertices for polyhedron volume is less than 4");
  // n beyond the vertices given counts only those.
  EXPECT_NEAR(Polyhedron_Volume(10, v, {0.1f, 0.1f, 0.1f}), 1.0f / 6, 1e-6f);
  EXPECT_FALSE(Vector_Algebra_Error_Flag);
}

// ---- centroids and planes -------------------------------------------------------

TEST_F(VectorAlgebra, CentroidsOfKnownPoints) {
  // c receives the point at equal distance from the vertices, b their mean. The two differ in
  // general: in the right triangle below c is the middle of the longest side, (1,1,0), while b is
  // (2/3,2/3,0).
  Real_Vector3 c{}, b{};
  const std::vector<Real_Vector3> tri = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  Centroid_Of_Points(3, tri, c, b);
  EXPECT_FALSE(Vector_Algebra_Error_Flag);
  Expect_Vec(c, {1, 1, 0});
  Expect_Vec(b, {2.0f / 3, 2.0f / 3, 0});
  const std::vector<Real_Vector3> tet = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  Centroid_Of_Points(4, tet, c, b);
  Expect_Vec(c, {0, 0, 0});
  Expect_Vec(b, {0, 0, 0});
  const std::vector<Real_Vector3> octa = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  // Six points, more than the four that fix a sphere; they all lie on the unit sphere, so its
  // centre is still the answer.
  Centroid_Of_Points(6, octa, c, b);
  Expect_Vec(c, {0, 0, 0});
}

TEST_F(VectorAlgebra, CentroidsMatchTheirCircleAndSphere) {
  ASSERT_FALSE(Reference_Data().circles.empty());
  // Three points are treated as lying on a circle and larger sets as lying on a sphere, but the
  // call is the same, so both lists go through one loop.
  for (const auto& set : {Reference_Data().circles, Reference_Data().spheres}) {
    for (const auto& r : set) {
      Real_Vector3 c{}, b{};
      Centroid_Of_Points(static_cast<int>(r.p.size()), r.p, c, b);
      EXPECT_FALSE(Vector_Algebra_Error_Flag) << Vector_Algebra_Error_Message;
      // The centre is allowed a wider error than the mean below, which is a simple sum.
      Expect_Vec(c, r.centre, 2e-3f);
      Real_Vector3 mean{};
      for (const auto& p : r.p)
        for (std::size_t i = 0; i < 3; ++i) mean[i] += p[i] / static_cast<float>(r.p.size());
      Expect_Vec(b, mean, 1e-4f);
    }
  }
}

TEST_F(VectorAlgebra, CentroidErrors) {
  struct Case {
    // The cases are two points, three on a line, three with a duplicate, and the corners of a unit
    // square. The square has four points, but they share a plane, and infinitely many spheres pass
    // through them.
    std::vector<Real_Vector3> p;
    const char* message;
  } cases[] = {
      {{{0, 0, 0}, {1, 1, 1}}, "Centroid calculation needs 3 vertives as minimum"},
      {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
       "Imposible to define a Plane with the three given points "},
      {{{0, 0, 0}, {0, 0, 0}, {2, 2, 2}},
       "Imposible to define a Plane with the three given points "},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
       "Determinant is singular to calculate Centroid point"},
  };
  for (const auto& c : cases) {
    // Start values other than zero show that an error overwrites both outputs with zeros instead
    // of leaving the caller's old contents.
    Real_Vector3 cen = {9, 9, 9}, bar = {9, 9, 9};
    Centroid_Of_Points(static_cast<int>(c.p.size()), c.p, cen, bar);
    EXPECT_TRUE(Vector_Algebra_Error_Flag);
    // Compared character for character, including the trailing blank in the plane message, so a
    // change to a text in the module has to be made here too.
    EXPECT_EQ(Vector_Algebra_Error_Message, c.message);
    EXPECT_EQ(cen, (Real_Vector3{0, 0, 0}));
    EXPECT_EQ(bar, (Real_Vector3{0, 0, 0}));
  }
}

TEST_F(VectorAlgebra, PlaneThroughPoints) {
  float a, b, c, d;
  Plane_Through_Points({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, a, b, c, d);
  // The coefficients are not scaled to a unit normal: the plane x + y + z - 1 = 0 comes back as
  // whole numbers, so evaluating it at a point gives a distance only after division by the length
  // of (a,b,c).
  EXPECT_EQ((std::array<float, 4>{a, b, c, d}), (std::array<float, 4>{1, 1, 1, -1}));
  const Real_Vector3 p[3] = {{0.5f, -1, 2}, {3, 0.25f, -1}, {-2, 4, 0.5f}};
  Plane_Through_Points(p[0], p[1], p[2], a, b, c, d);
  for (const auto& q : p) EXPECT_NEAR(a * q[0] + b * q[1] + c * q[2] + d, 0.0f, 1e-4f);
  // Points on one line define no plane, and the result is four zeros. A caller can detect this
  // from a, b and c all being zero.
  Plane_Through_Points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, a, b, c, d);
  EXPECT_EQ((std::array<float, 4>{a, b, c, d}), (std::array<float, 4>{0, 0, 0, 0}));
}

// ---- coordinate conversions -----------------------------------------------------

TEST_F(VectorAlgebra, CartesianToCylindricalAndSpherical) {
  const float pi = 3.14159265f;
  struct Case {
    Real_Vector3 v;
    const char* mode;
    // The two azimuths are kept apart because they can differ near the z axis. For (0, 2e-5, 1)
    // the cylindrical angle is pi/2, but r*r = 1 + 4e-10 rounds to 1 in float, so the spherical
    // form takes the point as on the axis and gives 0. Modes beginning with D or d mean degrees;
    // the empty mode and R mean radians.
    float rho, phi_cyl, r, theta, phi_sph;
  } cases[] = {
      {{0, 0, 5}, "", 0, 0, 5, 0, 0},
      {{0, 2e-5f, 1}, "", 2e-5f, pi / 2, 1, 0, 0},  // r rounds to 1: on the axis
      {{0, 2e-5f, 1}, "D", 2e-5f, 90, 1, 0, 0},
      {{0, 0.01f, 1}, "", 0.01f, pi / 2, std::sqrt(1.0001f), 0.0099997f, pi / 2},
      {{0, 0, -2}, "", 0, 0, 2, pi, 0},
      {{0, 0, 0}, "d", 0, 0, 0, 0, 0},
      {{1, 1, 0}, "Degrees", std::sqrt(2.0f), 45, std::sqrt(2.0f), 90, 45},
      {{-1, 0, 1}, "R", 1, pi, std::sqrt(2.0f), pi / 4, pi},
      {{0, -3, 0}, "d", 3, -90, 3, 90, -90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.v[0]) + "," + std::to_string(c.v[1]) +
                 "," + std::to_string(c.v[2]));
    float rho, phi, z, r, theta, phis;
    Vector_To_Cylindrical_sp(c.v, rho, phi, z, c.mode);
    EXPECT_NEAR(rho, c.rho, 1e-6f);
    EXPECT_NEAR(phi, c.phi_cyl, 1e-4f);
    EXPECT_EQ(z, c.v[2]);
    Vector_To_Spherical(c.v, r, theta, phis, c.mode);
    EXPECT_NEAR(r, c.r, 1e-6f);
    EXPECT_NEAR(theta, c.theta, 1e-4f);
    EXPECT_NEAR(phis, c.phi_sph, 1e-4f);
  }
  // z/r rounding above 1 still gives theta = 0.
  float r, theta, phi;
  Vector_To_Spherical(Real_Vector3{1e-30f, 0, 1}, r, theta, phi);
  EXPECT_EQ(theta, 0.0f);
}

TEST_F(VectorAlgebra, ConversionsRoundTrip) {
  // A fixed seed repeats the same points on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-3, 3);
  for (int n = 0; n < 200; ++n) {
    const Double_Vector3 v = {u(gen), u(gen), u(gen)};
    // The same mode must go to both halves of a round trip, otherwise the angles would be read
    // back in the wrong unit.
    for (const char* mode : {"", "D"}) {
      double rho, phi, z, r, theta, phs;
      Double_Vector3 back{};
      Vector_To_Cylindrical_dp(v, rho, phi, z, mode);
      Cylindrical_To_Vector_dp(rho, phi, z, back, mode);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(back[i], v[i], 1e-12);
      Vector_To_Spherical_dp(v, r, theta, phs, mode);
      Spherical_To_Vector_dp(r, theta, phs, back, mode);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(back[i], v[i], 1e-12);
      const Real_Vector3 f = {float(v[0]), float(v[1]), float(v[2])};
      float fr, ft, fp, fz;
      Real_Vector3 fb{};
      // The output order differs between the two systems: spherical gives r, theta, phi, and
      // cylindrical gives rho, phi, z. The variables fr and fp are reused below for rho and the
      // cylindrical angle.
      Vector_To_Spherical(f, fr, ft, fp, mode);
      Spherical_To_Vector_sp(fr, ft, fp, fb, mode);
      Expect_Vec(fb, f, 2e-5f);
      Vector_To_Cylindrical_sp(f, fr, fp, fz, mode);
      Cylindrical_To_Vector_sp(fr, fp, fz, fb, mode);
      Expect_Vec(fb, f, 2e-5f);
    }
  }
}

// ---- Jacobi ---------------------------------------------------------------------

// Checks A v = lambda v for each column and that the columns are orthonormal.
void Expect_Eigen_System(const Real_Matrix3& a, const Real_Vector3& e, const Real_Matrix3& v,
                         float tol) {
  for (std::size_t j = 0; j < 3; ++j) {
    for (std::size_t i = 0; i < 3; ++i) {
      float av = 0;
      // Sorting the two indices reads the upper triangle only, so element (3,1) is taken from
      // (1,3). This matches what the diagonalisation reads and lets a test put arbitrary numbers
      // below the diagonal.
      for (std::size_t k = 0; k < 3; ++k) av += a[std::min(i, k)][std::max(i, k)] * v[k][j];
      EXPECT_NEAR(av, e[j] * v[i][j], tol) << "column " << j + 1;
    }
    // The dot product of columns j and k has to be 1 for a column with itself and 0 for two
    // different ones.
    for (std::size_t k = 0; k < 3; ++k) {
      float d = 0;
      for (std::size_t i = 0; i < 3; ++i) d += v[i][j] * v[i][k];
      EXPECT_NEAR(d, j == k ? 1.0f : 0.0f, tol);
    }
  }
}

TEST_F(VectorAlgebra, JacobiKnownMatrices) {
  Real_Vector3 e{};
  Real_Matrix3 v{};
  Jacobi_Diagonalize3({{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}}, e, v);
  Expect_Vec(e, {1, 2, 3});
  Expect_Mat(v, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  Jacobi_Diagonalize3({{{2, 1, 0}, {1, 2, 0}, {0, 0, 5}}}, e, v);
  // The eigenvalues are not sorted: 3 and 1 come from the upper 2 x 2 block and stay in its
  // places. Column j of v belongs to e[j], here (h,h,0) to 3 and (h,-h,0) to 1.
  Expect_Vec(e, {3, 1, 5});
  const float h = 0.70710677f;
  Expect_Mat(v, {{{h, h, 0}, {h, -h, 0}, {0, 0, 1}}});
  // The identity still gets the 45-degree transformations.
  Jacobi_Diagonalize3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, e, v);
  // Any orthonormal set of vectors diagonalises the identity, so the matrix checked below pins
  // down the particular set this routine returns, not the only correct one.
  EXPECT_FALSE(Vector_Algebra_Error_Flag);
  Expect_Vec(e, {1, 1, 1});
  Expect_Mat(
      v, {{{0.5f, 0.8535533f, 0.1464466f}, {0.5f, -0.1464466f, -0.8535533f}, {h, -0.5f, 0.5f}}});
  // Only the upper triangle is read.
  const Real_Matrix3 upper = {{{4, 1, 2}, {99, 3, 0.5f}, {-7, 13, 1}}};
  Jacobi_Diagonalize3(upper, e, v);
  Expect_Eigen_System(upper, e, v, 1e-4f);
}

TEST_F(VectorAlgebra, JacobiZeroMatrixNeverConverges) {
  Real_Vector3 e = {9, 9, 9};
  Real_Matrix3 v{};
  Jacobi_Diagonalize3({}, e, v);
  // The eigenvalues are written, and are correct, although the flag says that convergence was not
  // reached.
  EXPECT_EQ(e, (Real_Vector3{0, 0, 0}));
  EXPECT_TRUE(Vector_Algebra_Error_Flag);
  EXPECT_EQ(Vector_Algebra_Error_Message, " Convergence not reached in diagonalization ");
}

TEST_F(VectorAlgebra, JacobiMatchesReferenceEigenvalues) {
  ASSERT_FALSE(Reference_Data().jacobi.empty());
  for (const auto& r : Reference_Data().jacobi) {
    Real_Vector3 e{};
    Real_Matrix3 v{};
    Jacobi_Diagonalize3(r.a, e, v);
    EXPECT_FALSE(Vector_Algebra_Error_Flag);
    // Sorts a copy. The original order in e has to survive, because the eigenvector check below
    // pairs each value with its column.
    Real_Vector3 sorted = e;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(sorted[i], r.eigenvalues[i], 1e-5);
    Expect_Eigen_System(r.a, e, v, 1e-5f);
  }
}

// ---- small linear systems ---------------------------------------------------------

struct Solved {
  // Unknown j is values[j] + factors[j] * X, where X is the free value named by free[j].
  Real_Vector3 values, factors;
  // Numbers the free values from 1, with 0 for an unknown that is fully determined. Unknowns with
  // the same number depend on the same free value: {1,1,0} means that the first two move together
  // and the third is fixed.
  Int_Vector3 free;
};

void Expect_Solution(const Solved& got, const Solved& want) {
  Expect_Vec(got.values, want.values);
  Expect_Vec(got.factors, want.factors);
  EXPECT_EQ(got.free, want.free);
}

// Solves each case (fields w, t, want) and checks the solution.
template <class Cases, class Solve>
void Expect_Solved(const Cases& cases, Solve solve) {
  for (const auto& c : cases) {
    Solved s{};
    // The callback unpacks Solved into the separate output arguments, so solvers for systems of
    // different sizes can share this loop.
    solve(c.w, c.t, s);
    EXPECT_FALSE(Vector_Algebra_Error_Flag) << Vector_Algebra_Error_Message;
    Expect_Solution(s, c.want);
  }
}

TEST_F(VectorAlgebra, Solve3x3Cases) {
  struct Case {
    Int_Matrix3 w;
    Real_Vector3 t;
    // For the rows (1,1,0), (2,2,0), (0,0,1) with right side (1,2,3), the second equation repeats
    // the first. The expected result reads x1 = X1, x2 = 1 - X1, x3 = 3. The zero matrix leaves
    // three separate free values, numbered 1, 2 and 3.
    Solved want;
  } cases[] = {
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 2, 3}, {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}}},
      {{{{2, -1, 3}, {1, 4, -2}, {5, 0, 1}}}, {-11, 23, 2}, {{1, 4, -3}, {0, 0, 0}, {0, 0, 0}}},
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {1, 2, 0}, {{1, 2, 0}, {0, 0, 1}, {0, 0, 3}}},
      {{{{-1, -1, 0}, {1, -2, 0}, {0, 0, 0}}}, {0, 0, 0.5f}, {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}}},
      {{{{2, 0, 0}, {0, 0, 0}, {0, 0, -2}}},
       {1, 0, 0.5f},
       {{0.5f, 0, -0.25f}, {0, 1, 0}, {0, 2, 0}}},
      {{{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}}, {1, 2, 3}, {{0, 1, 3}, {1, -1, 0}, {1, 1, 0}}},
      {{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0}, {{0, 0, 0}, {1, 1, 1}, {1, 2, 3}}},
      // Rows in the ratio 2 : 3 are one equation too.
      {{{{2, 2, 0}, {3, 3, 0}, {0, 0, 1}}}, {2, 3, 7}, {{0, 1, 7}, {1, -1, 0}, {1, 1, 0}}},
  };
  Expect_Solved(cases, [](const auto& w, const auto& t, Solved& s) {
    Solve_Linear_3x3(w, t, s.values, s.factors, s.free);
  });
}

TEST_F(VectorAlgebra, SolveReducedCases) {
  struct Case {
    std::array<Int_Vector3, 2> w;
    std::array<float, 2> t;
    // Two equations in three unknowns leave at least one free. In the first case x2 + x3 = 1 and
    // x1 + x3 = 2, so with x1 = X the others are x3 = 2 - X and x2 = -1 + X.
    Solved want;
  } cases[] = {
      {{{{0, 1, 1}, {1, 0, 1}}}, {1, 2}, {{0, -1, 2}, {1, 1, -1}, {1, 1, 1}}},
      {{{{0, 1, 1}, {1, 1, 0}}}, {1, 2}, {{0, 2, -1}, {1, -1, 1}, {1, 1, 1}}},
      {{{{1, 0, 2}, {1, 1, 0}}}, {1, 2}, {{0, 2, 0.5f}, {1, -1, -0.5f}, {1, 1, 1}}},
      {{{{0, 0, 2}, {1, 1, 0}}}, {4, 2}, {{0, 2, 2}, {1, -1, 0}, {1, 1, 0}}},
      {{{{1, 1, 0}, {0, 0, 2}}}, {2, 4}, {{0, 2, 2}, {1, -1, 0}, {1, 1, 0}}},
      // One zero coefficient in each row, quotients not exact: x = y = X, z = 0.5 - X / 2.
      {{{{0, 1, 2}, {1, 0, 2}}}, {1, 1}, {{0, 0, 0.5f}, {1, 1, -0.5f}, {1, 1, 1}}},
      // The reduced equation fixes x1 and leaves x2 free: x1 = 1, x3 = 2 - x2.
      {{{{0, 1, 1}, {1, 1, 1}}}, {2, 3}, {{1, 0, 2}, {0, 1, -1}, {0, 2, 2}}},
  };
  Expect_Solved(cases, [](const auto& w, const auto& t, Solved& s) {
    Solve_Linear_Reduced(w, t, s.values, s.factors, s.free);
  });
}

TEST_F(VectorAlgebra, SolveSmallSystemCases) {
  std::array<float, 2> v2{}, f2{};
  std::array<int, 2> fr2{};
  Solve_Linear_2x2({{{1, 2}, {2, 4}}}, {1, 2}, v2, f2, fr2);
  // Both rows say x1 + 2 x2 = 1, so x1 is the free value and x2 = 0.5 - 0.5 X1.
  EXPECT_EQ(v2, (std::array<float, 2>{0, 0.5f}));
  EXPECT_EQ(f2, (std::array<float, 2>{1, -0.5f}));
  EXPECT_EQ(fr2, (std::array<int, 2>{1, 1}));
  // The first column is zero, so x1 is free while both rows agree on x2 = 2.
  Solve_Linear_2x2({{{0, 3}, {0, 1}}}, {6, 2}, v2, f2, fr2);
  EXPECT_EQ(v2, (std::array<float, 2>{0, 2}));
  EXPECT_EQ(fr2, (std::array<int, 2>{1, 0}));

  struct Case {
    Int_Vector3 a;
    // For 2 x2 + 3 x3 = 1 the unknowns x1 and x2 are free values 1 and 2, and x3 = 1/3 - 2/3 X2,
    // hence the 2 as its free number. When x2 has the zero coefficient, x3 follows X1 instead.
    Solved want;
  } cases[] = {
      {{0, 2, 3}, {{0, 0, 1.0f / 3}, {1, 1, -2.0f / 3}, {1, 2, 2}}},
      {{2, 0, 3}, {{0, 0, 1.0f / 3}, {1, 1, -2.0f / 3}, {1, 2, 1}}},
      {{2, 3, 0}, {{0, 1.0f / 3, 0}, {1, -2.0f / 3, 1}, {1, 1, 3}}},
      {{0, 0, 3}, {{0, 0, 1.0f / 3}, {1, 1, 0}, {1, 2, 0}}},
  };
  for (const auto& c : cases) {
    Solved s{};
    Solve_Linear_1x3(c.a, 1.0f, s.values, s.factors, s.free);
    EXPECT_FALSE(Vector_Algebra_Error_Flag);
    Expect_Solution(s, c.want);
  }
  // The equation 0 = t is accepted when t is under the tolerance of 1e-5, and both unknowns are
  // then free. The first case of the next test puts t at 1e-5 itself, which is refused.
  Solve_Linear_1x2({0, 0}, 9.0e-6f, v2, f2, fr2);
  EXPECT_FALSE(Vector_Algebra_Error_Flag);
  EXPECT_EQ(fr2, (std::array<int, 2>{1, 2}));
}

TEST_F(VectorAlgebra, SolverErrors) {
  Solved s{};
  std::array<float, 2> v2{}, f2{};
  std::array<int, 2> fr2{};
  struct Case {
    // Wrapping each call in a function without arguments lets solvers with different signatures
    // share one table. The lambdas capture by reference and write to the same output variables.
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] {
         Solve_Linear_1x2({0, 0}, 1.0e-5f, v2, f2, fr2);
       },
       "Inconsistent solution (1x2)"},
      {[&] {
         Solve_Linear_1x3({0, 0, 0}, 1.0f, s.values, s.factors, s.free);
       },
       "Inconsistent solution (1 x 3)"},
      {[&] {
         // With all three coefficients non-zero, x3 = (1 - X1 - 2 X2) / 3 depends on two free
         // values. The result has room for one factor and one free number per unknown, so this is
         // reported as an error although solutions exist.
         Solve_Linear_1x3({1, 2, 3}, 1.0f, s.values, s.factors, s.free);
       },
       "Inconsistent case ax+by+cz=t (1x3)"},
      {[&] {
         Solve_Linear_2x2({}, {0, 1}, v2, f2, fr2);
       },
       "Inconsistent solution (2x2)"},
      {[&] {
         Solve_Linear_Reduced({}, {0, 1}, s.values, s.factors, s.free);
       },
       "Inconsistent solution in (2x3)"},
      {[&] {
         Solve_Linear_Reduced({{{1, 1, 1}, {1, -1, 1}}}, {1, 2}, s.values, s.factors, s.free);
       },
       "Inconsistent case ax+by+cz=t (1x3)"},
      {[&] {
         Solve_Linear_3x3({}, {0, 0, 1.0e-5f}, s.values, s.factors, s.free);
       },
       "Inconsistent system (3 x 3)"},
      // Reached through the larger solvers, the innermost message stays.
      {[&] {
         Solve_Linear_3x3({{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}}, {0, 0, 1}, s.values, s.factors,
                          s.free);
       },
       "Inconsistent case ax+by+cz=t (1x3)"},
  };
  for (const auto& c : cases) {
    c.call();
    EXPECT_TRUE(Vector_Algebra_Error_Flag) << c.message;
    EXPECT_EQ(Vector_Algebra_Error_Message, c.message);
  }
  // The start values are left for an inconsistent system.
  Solve_Linear_3x3({}, {0, 0, 1}, s.values, s.factors, s.free);
  Expect_Solution(s, {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}});
}

// Finds the rank by exact integer arithmetic, independently of the solvers, testing from the
// highest down. Rows (1,1,0), (2,2,0), (0,0,1) have determinant 0, but the cross product of the
// first and last is (1,-1,0), so two rows are independent and the rank is 2.
int Rank3(const Int_Matrix3& w) {
  if (Determinant_Int3(w) != 0) return 3;
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = a + 1; b < 3; ++b)
      if (Vector_Cross_Product_Int(w[a], w[b]) != Int_Vector3{0, 0, 0}) return 2;
  for (const auto& r : w)
    if (r != Int_Vector3{0, 0, 0}) return 1;
  return 0;
}

// Every solution returned for a consistent system satisfies all three
// equations for any free values, and has as many free values as the
// system leaves undetermined.
TEST_F(VectorAlgebra, SolutionsOfConsistentSystemsSolveThem) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> coef(-2, 2), pick(0, 4), x0(-3, 3);
  int solved = 0, inexpressible = 0;
  for (int n = 0; n < 20000; ++n) {
    Int_Matrix3 w{};
    for (auto& row : w)
      for (auto& x : row) x = pick(gen) < 2 ? 0 : coef(gen);  // many zeros, as in W - I
    // Random rows are seldom dependent on purpose, so about one system in five gets a third row
    // twice the first, and separately one in five a second row equal to it. When both happen the
    // rank is at most 1.
    if (pick(gen) == 0) w[2] = {w[0][0] * 2, w[0][1] * 2, w[0][2] * 2};
    if (pick(gen) == 0) w[1] = w[0];
    // Halves and quarters are exact in binary, and the coefficients are small integers, so the
    // right side computed from x has no rounding error. Building t from a known x is what makes
    // each system consistent.
    const Real_Vector3 x = {float(x0(gen)), float(x0(gen)) / 2, float(x0(gen)) / 4};
    Real_Vector3 t{};
    for (std::size_t i = 0; i < 3; ++i) t[i] = w[i][0] * x[0] + w[i][1] * x[1] + w[i][2] * x[2];
    Solved s{};
    Solve_Linear_3x3(w, t, s.values, s.factors, s.free);
    // The loop doesn't reset the flag, so it depends on each solver call clearing what an earlier
    // system left behind.
    if (Vector_Algebra_Error_Flag) {
      // One free value cannot express the solutions of one full equation.
      ASSERT_EQ(Vector_Algebra_Error_Message, "Inconsistent case ax+by+cz=t (1x3)");
      ++inexpressible;
      continue;
    }
    ++solved;
    // A set, because several unknowns may share one free value: free = {1,1,0} counts as one. The
    // number of distinct values has to be 3 minus the rank.
    std::set<int> params;
    for (int f : s.free)
      if (f > 0) params.insert(f);
    ASSERT_EQ(static_cast<int>(params.size()), 3 - Rank3(w))
        << "rows " << w[0][0] << w[0][1] << w[0][2] << " " << w[1][0] << w[1][1] << w[1][2] << " "
        << w[2][0] << w[2][1] << w[2][2];
    // With zeros the constants alone must solve the system; the second choice, three different
    // non-zero numbers, also brings in the factors and shows up a wrong free number.
    for (const Real_Vector3 big_x : {Real_Vector3{0, 0, 0}, Real_Vector3{1.5f, -2, 0.75f}}) {
      Real_Vector3 sol{};
      // The test for a positive free number has to stay: for 0 the index free - 1 would wrap round
      // to a huge unsigned value.
      for (std::size_t j = 0; j < 3; ++j)
        sol[j] =
            s.values[j] +
            (s.free[j] > 0 ? s.factors[j] * big_x[static_cast<std::size_t>(s.free[j] - 1)] : 0.0f);
      for (std::size_t i = 0; i < 3; ++i) {
        const float lhs = w[i][0] * sol[0] + w[i][1] * sol[1] + w[i][2] * sol[2];
        // ASSERT ends the test at the first wrong equation, so a broken solver doesn't print
        // thousands of failures. The rows in the message are enough to rebuild the matrix.
        ASSERT_NEAR(lhs, t[i], 1e-4f)
            << "equation " << i + 1 << " of rows " << w[0][0] << w[0][1] << w[0][2] << " "
            << w[1][0] << w[1][1] << w[1][2] << " " << w[2][0] << w[2][1] << w[2][2];
      }
    }
  }
  // Guards against an empty success: a solver that flagged everything would otherwise skip all the
  // checks above. The second count shows that the error path was taken as well.
  EXPECT_GT(solved, 10000);
  EXPECT_GT(inexpressible, 0);
}

}  // namespace
