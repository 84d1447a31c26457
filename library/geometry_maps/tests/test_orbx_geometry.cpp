// Tests of the geometry module's basic routines: torsion angles, angles,
// distances, rotations, Euler and four-circle angles, orientation frames,
// rotations between vectors, axis and angle, point lists and the new cell.
#include "geometry_maps/orbx_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "molecules/orbx_molecules.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/orbx_vector_algebra.h"

using namespace ORBX_Geometry;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

Cell_Type Cell(float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({a, b, c}, {al, be, ga}, cell);
  return cell;
}

Vec3 Apply(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

Mat3 Product(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

float Det(const Mat3& m) { return ORBX_Vector_Algebra::Determinant_Real3(m); }

void Expect_Near(const Vec3& a, const Vec3& b, float tol, const std::string& what = {}) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " component " << i;
}

void Expect_Matrix_Near(const Mat3& a, const Mat3& b, float tol, const std::string& what = {}) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << what << " (" << i << j << ")";
}

// Rz(-a): the Omega and Phi circles of the four-circle convention.
Mat3 Circle(float a) { return Rotation_About_Z_Opt(-a, "D"); }

}  // namespace

// ---------------------------------------------------------------------------
// Torsion angles
// ---------------------------------------------------------------------------

TEST(Dihedral, SignConventionAndPlanarCases) {
  const Vec3 p1{1, 0, 0}, p2{0, 0, 0}, p3{0, 0, 1};
  struct Case {
    Vec3 p4;
    float expected;
  };
  // The convention is positive for a negative triple product: p4 = (0, 1, 1)
  // gives -90, the mirror +90; trans gives -180 (not +180), cis 0.
  const Case cases[] = {{{0, 1, 1}, -90}, {{0, -1, 1}, 90}, {{-1, 0, 1}, -180}, {{1, 0, 1}, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(Dihedral_Angle_Points(p1, p2, p3, c.p4), c.expected, 1e-4f)
        << c.p4[0] << " " << c.p4[1];
  EXPECT_EQ(Dihedral_Angle_Points({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}), 0.0f);
}

TEST(Dihedral, VectorFormAgreesWithPointsOnRandomChains) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-2, 2);
  for (int n = 0; n < 200; ++n) {
    const Vec3 a{u(rng), u(rng), u(rng)}, b{u(rng), u(rng), u(rng)}, c{u(rng), u(rng), u(rng)};
    const Vec3 p2 = a, p3 = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    const Vec3 p4 = {p3[0] + c[0], p3[1] + c[1], p3[2] + c[2]};
    const float t = Dihedral_Angle_Vectors(a, b, c);
    EXPECT_NEAR(t, Dihedral_Angle_Points({0, 0, 0}, p2, p3, p4), 1e-3f);
    // The sign is opposite to that of the triple product (the module's
    // convention); the size is the angle between the two plane normals.
    const float triple = ORBX_Vector_Algebra::Triple_Product_Real(a, b, c);
    if (std::fabs(triple) > 1e-3f && std::fabs(t) > 0.01f && std::fabs(t) < 179.99f) {
      EXPECT_EQ(t > 0, triple < 0);
    }
    EXPECT_FALSE(std::isnan(t));
  }
}

// ---------------------------------------------------------------------------
// Angles, cell reduction, distances
// ---------------------------------------------------------------------------

TEST(PrincipalAngle, OneTurnAndBelowMinusSixPi) {
  EXPECT_NEAR(Principal_Angle(1.5f * Pi), -0.5f * Pi, 1e-6f);
  EXPECT_EQ(Principal_Angle(0.0f), 0.0f);
  // The float nearest pi lies above pi: it comes back as about -pi.
  EXPECT_NEAR(Principal_Angle(Pi), -Pi, 1e-6f);
  EXPECT_NEAR(Principal_Angle(-7.5f * Pi), -1.5f * Pi, 1e-5f);
  const std::vector<float> in = {1.5f * Pi, 0.25f, -3.0f * Pi + 0.1f};
  const std::vector<float> out = Principal_Angles(in);
  ASSERT_EQ(out.size(), 3u);
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_FLOAT_EQ(out[i], Principal_Angle(in[i]));
}

TEST(AngleBetween, PlainMetricAndDegenerate) {
  const Cell_Type hex = Cell(3, 3, 5, 90, 90, 120);
  EXPECT_NEAR(Angle_Between_Int_Vectors(Int3{1, 0, 0}, Int3{0, 1, 0}, hex.GD), 120.0f, 1e-3f);
  const std::vector<int> a{1, 0, 0}, b{0, 1, 0}, z{0, 0, 0};
  EXPECT_NEAR(Angle_Between_Int_Vectors(a, b), 90.0f, 1e-5f);
  EXPECT_EQ(Angle_Between_Int_Vectors(a, z), 0.0f);
  ORBX_Numerics::Real_Matrix g(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g(i, j) = hex.GD[i][j];
  EXPECT_NEAR(Angle_Between_Int_Vectors(a, b, g), 120.0f, 1e-3f);
  // Reciprocal vectors in the reciprocal metric: a* and b* of a hexagonal
  // cell make 60 degrees.
  EXPECT_NEAR(Angle_Between_Real_Vectors(Vec3{1, 0, 0}, Vec3{0, 1, 0}, hex.GR), 60.0f, 1e-3f);
  // Parallel vectors (whose cosine may round beyond 1) give no NaN.
  const std::vector<float> p{0.1f, 0.7f, 0.3f}, q{0.3f, 2.1f, 0.9f};
  EXPECT_NEAR(Angle_Between_Real_Vectors(p, q), 0.0f, 0.05f);
  const std::vector<float> r{-0.3f, -2.1f, -0.9f};
  EXPECT_NEAR(Angle_Between_Real_Vectors(p, r), 180.0f, 0.05f);
  // Mismatched sizes answer 0.
  const std::vector<float> two{1, 0};
  EXPECT_EQ(Angle_Between_Real_Vectors(p, two), 0.0f);
  EXPECT_EQ(Angle_Between_Real_Vectors(two, two, g), 0.0f);
}

TEST(ReduceCoordinate, Table) {
  struct Case {
    float x, expected;
  };
  const Case cases[] = {
      {1.25f, 0.25f}, {-0.25f, 0.75f}, {-10.5f, -0.5f}, {0.0f, 0.0f}, {3.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Reduce_Coordinate_Into_Cell(c.x), c.expected) << c.x;
}

TEST(Distances, CellCartesianSpherical) {
  const Cell_Type tri = Cell(5.1f, 6.2f, 7.3f, 81, 95, 103);
  EXPECT_NEAR(Distance_In_Cell({0, 0, 0}, {1, 0, 0}, tri), 5.1f, 1e-5f);
  EXPECT_NEAR(Distance_In_Cell({0, 0, 0}, {0.5f, 0.5f, 0}, Cell(4, 4, 4)), 2 * std::sqrt(2.0f),
              1e-5f);
  // Law of cosines in the triclinic cell: |a + b|^2 = a^2 + b^2 + 2ab cos(gamma).
  const double g = 103 * std::numbers::pi / 180;
  EXPECT_NEAR(Distance_In_Cell({0.2f, 0.3f, 0.4f}, {1.2f, 1.3f, 0.4f}, tri),
              std::sqrt(5.1 * 5.1 + 6.2 * 6.2 + 2 * 5.1 * 6.2 * std::cos(g)), 1e-4);
  EXPECT_NEAR(Distance_Cartesian_Or_Spherical({1, 90, 0}, {1, 90, 90}, "S"), std::sqrt(2.0f),
              1e-6f);
  EXPECT_EQ(Distance_Cartesian_Or_Spherical({1, 90, 0}, {1, 90, 90}, "x"), 0.0f);
  EXPECT_NEAR(Distance_Cartesian_Or_Spherical({1, 2, 3}, {4, 6, 3}), 5.0f, 1e-6f);
  EXPECT_NEAR(Distance_Cartesian_Or_Spherical({1, 2, 3}, {4, 6, 3}, "cart"), 5.0f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Rotation matrices
// ---------------------------------------------------------------------------

TEST(Rotations, AxesDegreesAndRadians) {
  Expect_Near(Apply(Rotation_About_Z_Opt(90, "D"), {1, 0, 0}), {0, 1, 0}, 1e-6f);
  Expect_Near(Apply(Rotation_About_X_Opt(90, "d"), {0, 1, 0}), {0, 0, 1}, 1e-6f);
  Expect_Near(Apply(Rotation_About_Y_Opt(90, "D"), {0, 0, 1}), {1, 0, 0}, 1e-6f);
  // Without the flag the angle is in radians.
  const Mat3 r = Rotation_About_Z_Opt(90);
  EXPECT_NEAR(r[0][0], std::cos(90.0f), 1e-6f);
  EXPECT_NEAR(r[1][0], std::sin(90.0f), 1e-6f);

  struct Case {
    Vec3 angles, in, out;
  };
  const Case cases[] = {{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
                        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}}};
  for (const Case& c : cases) {
    Mat3 m{};
    Rotation_From_XYZ_Angles(c.angles, m);
    Expect_Near(Apply(m, c.in), c.out, 1e-6f);
  }
  // The product order Rx (Ry Rz) against the closed form of its elements.
  Mat3 m{};
  Rotation_From_XYZ_Angles({20, 35, 50}, m);
  Expect_Matrix_Near(m,
                     Product(Rotation_About_X_Opt(20, "D"),
                             Product(Rotation_About_Y_Opt(35, "D"), Rotation_About_Z_Opt(50, "D"))),
                     1e-6f);
  const float s2 = std::sin(35 * Pi / 180), c2 = std::cos(35 * Pi / 180);
  EXPECT_NEAR(m[0][2], s2, 1e-6f);
  EXPECT_NEAR(m[1][2], -std::sin(20 * Pi / 180) * c2, 1e-6f);
}

// ---------------------------------------------------------------------------
// Euler and four-circle angles
// ---------------------------------------------------------------------------

TEST(PhiTheChi, RoundTripAndDegenerateCases) {
  struct Case {
    Vec3 angles;
  };
  const Case cases[] = {{{30, 40, 50}}, {{-120, 150, 60}}, {{170, 5, -170}}, {{-10, 179, 100}}};
  for (const Case& c : cases) {
    float p = 0, t = 0, x = 0;
    Reset_Error_Geom();
    Get_PhiTheChi(Rotation_From_PhiTheChi(c.angles[0], c.angles[1], c.angles[2], "D"), p, t, x,
                  "D");
    EXPECT_FALSE(Err_Geom);
    Expect_Near({p, t, x}, c.angles, 2e-3f, "angles");
  }
  // Radians in and out.
  float p = 0, t = 0, x = 0;
  Get_PhiTheChi(Rotation_From_PhiTheChi(0.3f, 0.4f, 0.5f), p, t, x);
  Expect_Near({p, t, x}, {0.3f, 0.4f, 0.5f}, 2e-5f);

  struct Degenerate {
    Mat3 m;
    Vec3 expected;
  };
  const Mat3 half = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  // theta 0 or 180: the turn about z is chi with its sign; Rz(-40) gives
  // -40 (an arc cosine would give +40 and another matrix).
  const Degenerate cases2[] = {
      {Rotation_About_Z_Opt(0, "D"), {0, 0, 0}},
      {Rotation_About_Z_Opt(-40, "D"), {0, 0, -40}},
      {Rotation_About_Z_Opt(125, "D"), {0, 0, 125}},
      {half, {0, 180, 0}},
      {Product(half, Rotation_About_Z_Opt(-70, "D")), {0, 180, -70}},
  };
  for (const Degenerate& d : cases2) {
    Get_PhiTheChi(d.m, p, t, x, "D");
    Expect_Near({p, t, x}, d.expected, 1e-3f, "degenerate");
    Expect_Matrix_Near(Rotation_From_PhiTheChi(p, t, x, "D"), d.m, 1e-5f, "reproduced");
  }
}

TEST(PhiTheChi, NotOrthogonalKeepsAnglesAndSetsMessage) {
  Reset_Error_Geom();
  float p = 1, t = 2, x = 3;
  const Mat3 two = {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
  Get_PhiTheChi(two, p, t, x, "D");
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(Err_Geom_Mess, " Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
  EXPECT_EQ(p, 1);
  EXPECT_EQ(t, 2);
  EXPECT_EQ(x, 3);
  // A later success leaves the error for the reset to clear.
  Get_PhiTheChi(Rotation_About_Z_Opt(10, "D"), p, t, x, "D");
  EXPECT_TRUE(Err_Geom);
  Reset_Error_Geom();
  EXPECT_FALSE(Err_Geom);
  EXPECT_TRUE(Err_Geom_Mess.empty());
}

TEST(PhiTheChi, NearlyOrthogonalWithElementAboveOneGivesNoNaN) {
  // Passes the orthogonality test with M(3,3) a little above 1 (but not
  // within 1e-5): the arc cosine is clamped.
  Mat3 m = Rotation_About_Z_Opt(0, "D");
  m[2][2] = 1.0f + 1.2e-5f;
  float p = 0, t = 0, x = 0;
  Reset_Error_Geom();
  Get_PhiTheChi(m, p, t, x, "D");
  EXPECT_FALSE(Err_Geom);
  EXPECT_FALSE(std::isnan(t));
  EXPECT_EQ(t, 0.0f);
}

TEST(OmegaChiPhi, RoundTripAndDegenerateCases) {
  struct Case {
    Vec3 angles;
  };
  const Case cases[] = {{{30, 40, 50}}, {{-150, 120, 170}}, {{10, 1, -80}}};
  for (const Case& c : cases) {
    const Mat3 m = Product(Circle(c.angles[0]),
                           Product(Rotation_About_Y_Opt(c.angles[1], "D"), Circle(c.angles[2])));
    float o = 0, x = 0, p = 0;
    Get_OmegaChiPhi(m, o, x, p, "D");
    Expect_Near({o, x, p}, c.angles, 2e-3f);
  }
  // chi = 0: the whole turn to phi.
  float o = 0, x = 0, p = 0;
  Get_OmegaChiPhi(Product(Circle(30), Circle(40)), o, x, p, "D");
  Expect_Near({o, x, p}, {0, 0, 70}, 1e-3f);
  // chi = 180: phi reproduces the matrix.
  const Mat3 m = Product(Rotation_About_Y_Opt(180, "D"), Circle(35));
  Get_OmegaChiPhi(m, o, x, p, "D");
  Expect_Near({o, x, p}, {0, 180, 35}, 1e-3f);
  Expect_Matrix_Near(Product(Circle(o), Product(Rotation_About_Y_Opt(x, "D"), Circle(p))), m,
                     1e-5f);
  Reset_Error_Geom();
  const Mat3 bad = {{{1, 0.1f, 0}, {0, 1, 0}, {0, 0, 1}}};
  Get_OmegaChiPhi(bad, o, x, p, "D");
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(Err_Geom_Mess, " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
}

TEST(MoleculeOrientation, FramesOfThreePoints) {
  const Mat3 I = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  float p = 9, t = 9, x = 9;
  Mat3 F{};
  Reset_Error_Geom();
  Molecule_Orientation_Angles({0, 0, 1}, {1, 0, 0}, {0, 0, 0}, I, p, t, x, &F, "D");
  Expect_Matrix_Near(F, I, 1e-6f);
  Expect_Near({p, t, x}, {0, 0, 0}, 1e-5f);
  Molecule_Orientation_Angles({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, I, p, t, x, &F, "D");
  Expect_Matrix_Near(F, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, 1e-6f);
  Expect_Near({p, t, x}, {0, 90, 90}, 1e-4f);
  EXPECT_FALSE(Err_Geom);
  // In a monoclinic cell: F is a proper rotation whose z' points from O to A.
  const Cell_Type mono = Cell(5, 6, 7, 90, 110, 90);
  Molecule_Orientation_Angles({0.3f, 0.1f, 0.2f}, {0.1f, 0.4f, 0.1f}, {0.1f, 0.1f, 0.1f},
                              mono.Cr_Orth_cel, p, t, x, &F);
  EXPECT_NEAR(Det(F), 1.0f, 1e-5f);
  const Vec3 oa = Apply(mono.Cr_Orth_cel, {0.2f, 0.0f, 0.1f});
  const float len = std::sqrt(oa[0] * oa[0] + oa[1] * oa[1] + oa[2] * oa[2]);
  Expect_Near({F[0][2], F[1][2], F[2][2]}, {oa[0] / len, oa[1] / len, oa[2] / len}, 1e-5f);
  Expect_Matrix_Near(Rotation_From_PhiTheChi(p, t, x), F, 1e-5f);
  // Collinear points have no frame: an error, no NaN in the angles.
  p = t = x = 5;
  Molecule_Orientation_Angles({1, 0, 0}, {2, 0, 0}, {0, 0, 0}, I, p, t, x, &F);
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(p, 5);
}

// The molecule records take these angles (in degrees) to build their
// orientation matrix: the matrix of the angles is the frame.
TEST(MoleculeOrientation, AnglesRebuildTheFrameAsTheMoleculeMatrix) {
  const Mat3 I = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  float p = 0, t = 0, x = 0;
  Mat3 F{}, R{};
  Reset_Error_Geom();
  Molecule_Orientation_Angles({0.3f, 0.1f, 0.7f}, {0.2f, 0.9f, 0.1f}, {0.1f, 0.1f, 0.1f}, I, p, t,
                              x, &F, "D");
  ASSERT_FALSE(Err_Geom) << Err_Geom_Mess;
  ORBX_Molecules::Molecule_Rotation_Matrix('P', p, t, x, R);
  Expect_Matrix_Near(R, F, 1e-5f);
}

// ---------------------------------------------------------------------------
// Rotation between vectors, axis and angle
// ---------------------------------------------------------------------------

TEST(RotationBetweenVectors, ParallelPerpendicularAntiparallel) {
  Mat3 R{};
  Vec3 axis{9, 9, 9};
  float angle = 9;
  Rotation_Between_Vectors({1, 0, 0}, {2, 0, 0}, R, &axis, &angle);
  Expect_Matrix_Near(R, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 0);
  Expect_Near(axis, {0, 0, 0}, 0);
  EXPECT_EQ(angle, 0);
  Rotation_Between_Vectors({1, 0, 0}, {0, 1, 0}, R, &axis, &angle);
  Expect_Matrix_Near(R, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, 1e-6f);
  Expect_Near(axis, {0, 0, 1}, 1e-6f);
  EXPECT_NEAR(angle, 90, 1e-5f);
  // Antiparallel: a half turn (determinant +1), not the inversion.
  Rotation_Between_Vectors({1, 0, 0}, {-1, 0, 0}, R, &axis, &angle);
  EXPECT_NEAR(Det(R), 1.0f, 1e-6f);
  Expect_Near(Apply(R, {1, 0, 0}), {-1, 0, 0}, 1e-6f);
  EXPECT_NEAR(angle, 180, 1e-5f);
  EXPECT_NEAR(axis[0], 0, 1e-6f);
  EXPECT_NEAR(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2], 1, 1e-6f);
}

TEST(RotationBetweenVectors, RandomPairsGiveProperRotationsOntoTheDirection) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-3, 3);
  for (int n = 0; n < 300; ++n) {
    const Vec3 a{u(rng), u(rng), u(rng)};
    Vec3 b{u(rng), u(rng), u(rng)};
    if (n % 3 == 0) b = {-2.5f * a[0], -2.5f * a[1], -2.5f * a[2]};  // antiparallel
    if (n % 3 == 1 && n % 2 == 0) b = {0.5f * a[0], 0.5f * a[1], 0.5f * a[2]};
    Mat3 R{};
    Rotation_Between_Vectors(a, b, R);
    EXPECT_NEAR(Det(R), 1.0f, 1e-4f);
    const Vec3 ra = Apply(R, a);
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    Expect_Near({ra[0] / la, ra[1] / la, ra[2] / la}, {b[0] / lb, b[1] / lb, b[2] / lb}, 1e-4f);
  }
}

TEST(AxisAngle, UnitAxisOfTheRotationItself) {
  Vec3 axis{};
  float angle = 0;
  Axis_Angle_From_Matrix(Rotation_About_Z_Opt(60, "D"), axis, angle);
  EXPECT_NEAR(angle, 60, 1e-4f);
  Expect_Near(axis, {0, 0, 1}, 1e-6f);
  Axis_Angle_From_Matrix({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, axis, angle);
  EXPECT_NEAR(angle, 180, 1e-5f);
  Expect_Near(axis, {0, 0, 1}, 1e-6f);
  Axis_Angle_From_Matrix({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, axis, angle);
  EXPECT_EQ(angle, 0);
  Expect_Near(axis, {0, 0, 0}, 0);
  // A half turn about (0,1,-1): the signs of the axis are not those of the
  // first row (both 0 there) but of the off-diagonal pair.
  Axis_Angle_From_Matrix({{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}, axis, angle);
  EXPECT_NEAR(angle, 180, 1e-5f);
  Expect_Near({axis[1] * axis[2], axis[0], axis[1] * axis[1]}, {-0.5f, 0, 0.5f}, 1e-6f);

  // Rotations about random axes by angles up to the half turn: the axis
  // and angle are found again (the axis of a half turn up to its sign).
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1, 1), t(0.5f, 180.0f);
  for (int n = 0; n < 300; ++n) {
    Vec3 a{u(rng), u(rng), u(rng)};
    const float len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    a = {a[0] / len, a[1] / len, a[2] / len};
    const float ang = n % 10 == 0 ? 180.0f : t(rng);
    Axis_Angle_From_Matrix(ORBX_Cell::Rotation_Matrix_About_Axis(a, ang), axis, angle);
    EXPECT_NEAR(angle, ang, 2e-3f);
    const float sign =
        ang > 179.9f && axis[0] * a[0] + axis[1] * a[1] + axis[2] * a[2] < 0 ? -1 : 1;
    Expect_Near({sign * axis[0], sign * axis[1], sign * axis[2]}, a, 2e-3f, std::to_string(ang));
  }
}

// ---------------------------------------------------------------------------
// Point lists and the new cell
// ---------------------------------------------------------------------------

TEST(PointList, AllocationKeepsExistingLengths) {
  Point_List list;
  int status = -1;
  Allocate_Point_List(0, list, status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(list.Coords.empty());
  Allocate_Point_List(10, list, status);
  EXPECT_EQ(status, 0);
  list.Num_Points = 10;
  list.Labels[9] = "X";
  list.Tags[9] = 4;
  list.Coords[9] = {1, 2, 3};
  Allocate_Point_List(5, list, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(list.Coords.size(), 10u);
  EXPECT_EQ(list.Num_Points, 0);
  EXPECT_EQ(list.Labels[9], "");
  EXPECT_EQ(list.Tags[9], 0);
  Expect_Near(list.Coords[9], {0, 0, 0}, 0);
  list.Num_Points = 3;
  Deallocate_Point_List(list);
  EXPECT_TRUE(list.Labels.empty() && list.Tags.empty() && list.Coords.empty());
  EXPECT_EQ(list.Num_Points, 3);
}

namespace {

Point_List Points(const std::vector<std::pair<std::string, Vec3>>& points, int capacity = 0) {
  Point_List list;
  int status = 0;
  Allocate_Point_List(std::max(capacity, static_cast<int>(points.size())), list, status);
  for (std::size_t i = 0; i < points.size(); ++i) {
    list.Labels[i] = points[i].first;
    list.Coords[i] = points[i].second;
  }
  list.Num_Points = static_cast<int>(points.size());
  return list;
}

}  // namespace

TEST(PointsInNewCell, Table) {
  const Mat3 I = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Mat3 D2 = {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  struct Case {
    const char* name;
    Mat3 M;
    Vec3 O;
    std::vector<std::pair<std::string, Vec3>> in;
    std::vector<std::pair<std::string, Vec3>> out;
  };
  const Case cases[] = {
      {"identity",
       I,
       {0, 0, 0},
       {{"O1", {0.1f, 0.2f, 0.3f}}, {"O2", {0.5f, 0.5f, 0.5f}}},
       {{"O1_1", {0.1f, 0.2f, 0.3f}}, {"O2_2", {0.5f, 0.5f, 0.5f}}}},
      {"doubled a",
       D2,
       {0, 0, 0},
       {{"Fe1", {0.1f, 0.2f, 0.3f}}},
       {{"Fe1_1", {0.05f, 0.2f, 0.3f}}, {"Fe1_2", {0.55f, 0.2f, 0.3f}}}},
      {"origin shift", I, {0.5f, 0, 0}, {{"X", {0.1f, 0.2f, 0.3f}}}, {{"X_1", {0.6f, 0.2f, 0.3f}}}},
      {"lattice repeat",
       I,
       {0, 0, 0},
       {{"A", {0.1f, 0.2f, 0.3f}}, {"B", {1.1f, 0.2f, -0.7f}}},
       {{"A_1", {0.1f, 0.2f, 0.3f}}}},
      {"empty", I, {0, 0, 0}, {}, {}},
  };
  for (const Case& c : cases) {
    const Point_List in = Points(c.in);
    Point_List out = Points({}, 16);
    out.Num_Points = 7;
    int status = -1;
    Points_In_New_Cell(c.M, c.O, in, out, status);
    EXPECT_EQ(status, 0) << c.name;
    ASSERT_EQ(out.Num_Points, static_cast<int>(c.out.size())) << c.name;
    for (std::size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_EQ(out.Labels[i], c.out[i].first) << c.name;
      Expect_Near(out.Coords[i], c.out[i].second, 1e-6f, c.name);
    }
  }
}

TEST(PointsInNewCell, SingularMatrixAndLabelsAndRoom) {
  const Mat3 zero_row = {{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
  Point_List in = Points({{"X", {0.1f, 0.2f, 0.3f}}});
  Point_List out = Points({}, 4);
  out.Num_Points = 3;
  int status = -1;
  Points_In_New_Cell(zero_row, {0, 0, 0}, in, out, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.Num_Points, 3);

  // A 2 x 2 x 3 supercell of twelve old cells: ten points give the suffix
  // _10 from the tenth on; a long label gives way to its number.
  const Mat3 big = {{{2, 0, 0}, {0, 2, 0}, {0, 0, 3}}};
  in = Points({{"ABCDEFGHIJKL", {0.1f, 0.2f, 0.3f}}});
  out = Points({}, 12);
  Points_In_New_Cell(big, {0, 0, 0}, in, out, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(out.Num_Points, 12);
  EXPECT_EQ(out.Labels[0], "ABCDEFGHIJ_1");
  EXPECT_EQ(out.Labels[9], "ABCDEFGHI_10");
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(ORBX_Space_Groups::Is_Lattice_Translation(
          {out.Coords[i][0] - out.Coords[j][0], out.Coords[i][1] - out.Coords[j][1],
           out.Coords[i][2] - out.Coords[j][2]},
          "P"));

  // No room for all twelve: status 2 and a message, what fitted kept.
  Reset_Error_Geom();
  out = Points({}, 5);
  Points_In_New_Cell(big, {0, 0, 0}, in, out, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(out.Num_Points, 5);
  EXPECT_TRUE(Err_Geom);
  EXPECT_NE(Err_Geom_Mess.find("No room"), std::string::npos);
}

TEST(AssignPointOrbits, OrbitsOfACentredGroup) {
  ORBX_Space_Groups::SpaceGroup_Record g;
  ORBX_Space_Groups::Set_SpaceGroup("C 2/m", g);
  ASSERT_FALSE(ORBX_Space_Groups::Symmetry_Error);
  // x, y, z and its images under 2/m with the C centring: one orbit; a
  // point at the origin is a second; then the first point again.
  Point_List list = Points({{"", {0.1f, 0.2f, 0.3f}},
                            {"", {0.6f, 0.7f, 0.3f}},
                            {"", {0.9f, 0.2f, 0.7f}},
                            {"", {0.0f, 0.0f, 0.0f}},
                            {"", {0.5f, 0.5f, 0.0f}},
                            {"", {0.4f, 0.3f, 0.7f}}},
                           8);
  list.Tags[7] = 9;
  Assign_Point_Orbits(g, list);
  const std::vector<int> expected = {1, 1, 1, 2, 2, 1, 0, 0};
  EXPECT_EQ(list.Tags, expected);
}
