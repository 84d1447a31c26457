// Four-circle geometry: building blocks, UB matrices and diffractometer
// angles against the numpy reference (tools/raw_data/four_circle_reference.py)
// and against the forward model h_L = Om(omega).Chi(chi).Phi(phi).z1.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "raw_data/orbx_four_circle.h"
#include "raw_data/orbx_raw_data.h"
#include "raw_data/tests/support/numor_test_files.h"
#include "geometry_maps/orbx_geometry.h"
#include "symmetry/orbx_cell.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace fc = ORBX_Four_Circle;
using fc::Mat3;
using fc::Vec3;
using Numor_Test::Data;

namespace {

using D3 = std::array<double, 3>;

// Degrees to radians in double precision, so that the forward model below adds no single-precision
// rounding of its own to the comparisons with the float routines.
double Rad(double a) { return a * M_PI / 180.0; }

// Om(omega).Chi(chi).Phi(phi).z in double precision.
D3 To_Lab(const D3& z, double omega, double chi, double phi) {
  // The rotation shared by phi and omega, about the vertical z axis. A positive angle takes x
  // toward -y: (1,0,0) turned by 90 gives (0,-1,0), the sense that the Phi(90) check of
  // RotationsAndInverses expects.
  const auto rz = [](const D3& v, double a) {
    const double c = std::cos(Rad(a)), s = std::sin(Rad(a));
    return D3{c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]};
  };
  // Phi is applied first because it is the innermost circle, then chi, then omega. Rotations do
  // not commute, so another order would describe a different instrument.
  const D3 p = rz(z, phi);
  const double c = std::cos(Rad(chi)), s = std::sin(Rad(chi));
  // Chi turns about the y axis and leaves that component alone. With chi = 90 the vector (1,0,0)
  // goes to (0,0,-1) and (0,0,1) goes to (1,0,0).
  const D3 x{c * p[0] + s * p[2], p[1], -s * p[0] + c * p[2]};
  return rz(x, omega);
}

// The scattering vector in the laboratory for a detector at gamma and elevation nu: the unit
// vector of the diffracted beam minus that of the incident beam, which runs along +y, divided by
// the wavelength. For lambda 1, gamma 90, nu 0 it is (1,-1,0); its length is 2 sin(theta)/lambda.
D3 Lab_Vector(double lambda, double gamma, double nu) {
  return {std::sin(Rad(gamma)) * std::cos(Rad(nu)) / lambda,
          (std::cos(Rad(gamma)) * std::cos(Rad(nu)) - 1.0) / lambda, std::sin(Rad(nu)) / lambda};
}

D3 Dbl(const Vec3& v) { return {v[0], v[1], v[2]}; }

void Expect_Near3(const D3& a, const D3& b, double tol, const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " component " << i;
}

// The difference of two angles in degrees, brought to -180..180, so that settings on either side
// of the cut compare as neighbours. fmod leaves a value between -360 and 360, hence one shift is
// enough: 179 and -179 differ by 358, which becomes -2.
double Wrapped_Difference(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

// Matrix times column vector, the first index being the row. Column j of an orientation matrix is
// therefore the phi-frame vector of reciprocal axis j, which the expected values in
// FramesAndReferences and the transposed matrix in FlatCone rely on.
Vec3 Apply(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// One reflection of the reference: its indices, its phi-frame vector in double precision, and
// angles in degrees. The pair chi1, phi1 is compared with mode 1 of Angles_From_HKL and chi2, phi2
// with mode 2; omega is not stored, being half of two_theta in mode 1.
struct Reference_Row {
  Vec3 h;
  D3 z;
  double two_theta, chi1, phi1, chi2, phi2;
};

// A crystal with its orientation. The reflections h1 and h2 together with omega are the input from
// which UB_From_Two_Reflections must reproduce UB, while the rows hold reflections expressed with
// that same UB and wavelength.
struct Reference_Case {
  std::array<float, 6> cell;
  std::array<double, 6> recip;
  float lambda;
  std::array<D3, 3> B, UB;
  Vec3 h1, h2;
  float omega;
  std::vector<Reference_Row> rows;
  ORBX_Cell::Cell_Type Cell() const {
    ORBX_Cell::Cell_Type c;
    ORBX_Cell::Build_Cell_Metrics({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, c);
    return c;
  }
};

// Fields are taken in a fixed order by stream extraction. The word "cell" that opens a case is
// compared; the later key words are consumed without a look, so a change in the order of the
// reference file has to be made here too.
std::vector<Reference_Case> Read_Reference() {
  std::ifstream in(Data("four_circle_reference.txt"));
  EXPECT_TRUE(in.good());
  std::vector<Reference_Case> cases;
  std::string key;
  while (in >> key) {
    Reference_Case c;
    EXPECT_EQ(key, "cell");
    for (float& v : c.cell) in >> v;
    in >> key;
    for (double& v : c.recip) in >> v;
    in >> key >> c.lambda;
    for (auto& row : c.B) in >> row[0] >> row[1] >> row[2];
    in >> key;
    for (float& v : c.h1) in >> v;
    for (float& v : c.h2) in >> v;
    in >> c.omega;
    for (auto& row : c.UB) in >> row[0] >> row[1] >> row[2];
    // Starts at zero because an extraction from a stream that has already failed leaves the
    // variable alone; the row loop then does nothing and the outer loop ends at its next read.
    int n = 0;
    in >> key >> n;
    for (int i = 0; i < n; ++i) {
      Reference_Row r;
      in >> r.h[0] >> r.h[1] >> r.h[2] >> r.z[0] >> r.z[1] >> r.z[2] >> r.two_theta >> r.chi1 >>
          r.phi1 >> r.chi2 >> r.phi2;
      c.rows.push_back(r);
    }
    cases.push_back(c);
  }
  // The tests address the cases by position, with [0] used for the zone and flat-cone checks and
  // [1] for the general cell and the listing, so both the number and the order of the cases
  // matter.
  EXPECT_EQ(cases.size(), 2u);
  return cases;
}

// The file is read at the first call and kept for the rest of the process. Expectations inside the
// reader are thus reported under whichever test happens to ask first.
const std::vector<Reference_Case>& Reference() {
  static const std::vector<Reference_Case> cases = Read_Reference();
  return cases;
}

// Narrows the double matrix to the float type that the routines take. Comparisons that go through
// it carry this rounding, one reason for tolerances near 1e-4 degrees and not tighter.
Mat3 Reference_UB(const Reference_Case& c) {
  Mat3 ub{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ub[i][j] = static_cast<float>(c.UB[i][j]);
  return ub;
}

// ---------------------------------------------------------------------------
// Building blocks
// ---------------------------------------------------------------------------

TEST(FourCircleBlocks, AngleReductions) {
  // The two reductions differ just at the half turns: 540 - 360 gives 180 from the first and -180
  // from the second, and the signs swap again for -540. Elsewhere they agree, as with 190 - 360 =
  // -170 and -725 + 720 = -5.
  const struct {
    float a, in180, truncated;
  } cases[] = {{540.0f, 180.0f, -180.0f}, {-540.0f, -180.0f, 180.0f}, {181.0f, -179.0f, -179.0f},
               {180.0f, 180.0f, -180.0f}, {-180.0f, -180.0f, 180.0f}, {190.0f, -170.0f, -170.0f},
               {0.0f, 0.0f, 0.0f},        {-725.0f, -5.0f, -5.0f}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(fc::Angle_In_180(c.a), c.in180) << c.a;
    EXPECT_FLOAT_EQ(fc::Angle_Truncated_180(c.a), c.truncated) << c.a;
  }
}

TEST(FourCircleBlocks, RotationsAndInverses) {
  Mat3 M;
  fc::Phi_Rotation_Matrix(90.0f, M);
  Expect_Near3(Dbl(Apply(M, {1, 0, 0})), {0, -1, 0}, 1e-7, "Phi(90)");
  fc::Chi_Rotation_Matrix(90.0f, M);
  Expect_Near3(Dbl(Apply(M, {1, 0, 0})), {0, 0, -1}, 1e-7, "Chi(90)");
  // The rotation about x has the opposite sense to the phi and chi ones: a positive angle takes y
  // toward +z, whereas phi takes x toward -y and chi takes x toward -z.
  fc::X_Rotation_Matrix(90.0f, M);
  Expect_Near3(Dbl(Apply(M, {0, 1, 0})), {0, 0, 1}, 1e-7, "Rx(90)");

  const Vec3 v{0.3f, -1.2f, 0.7f};
  Vec3 t, back;
  fc::Rotate_Z_Then_Y(v, 37.0f, -112.0f, t);
  // The inverse routine receives the same two angles in the same order and with the same signs as
  // the forward one; it does the reversing itself. The phi-frame and Z pairs below follow the same
  // convention.
  fc::Rotate_Y_Then_Z(t, 37.0f, -112.0f, back);
  Expect_Near3(Dbl(back), Dbl(v), 2e-6, "Y then Z undoes Z then Y");
  fc::Phi_Frame_To_Lab(v, 23.0f, -61.0f, 145.0f, t);
  Expect_Near3(Dbl(t), To_Lab(Dbl(v), 23.0, -61.0, 145.0), 2e-6, "phi frame to lab");
  fc::Lab_To_Phi_Frame(t, 23.0f, -61.0f, 145.0f, back);
  Expect_Near3(Dbl(back), Dbl(v), 2e-6, "lab to phi frame");
  fc::Rotate_Z_Forward(v, 30.0f, t);
  fc::Rotate_Z_Inverse(t, 30.0f, back);
  Expect_Near3(Dbl(back), Dbl(v), 2e-6, "Z inverse");
}

TEST(FourCircleBlocks, ScatteringVectorsOfSettings) {
  Vec3 h;
  fc::Lab_Scattering_Vector(1.0f, 90.0f, 0.0f, h);
  Expect_Near3(Dbl(h), {1, -1, 0}, 1e-7, "gamma 90");
  for (float phi : {0.0f, 77.0f, -150.0f}) {
    Vec3 z;
    // Omega is half of gamma and chi is 90, so the vector lies on the phi axis and phi cannot move
    // it. Three different phi values must therefore give the same z of length 2 sin(20)/1.2, about
    // 0.57.
    fc::Z1_From_Four_Circle(1.2f, 40.0f, 20.0f, 90.0f, phi, z);
    Expect_Near3(Dbl(z), {0, 0, 2 * std::sin(Rad(20.0)) / 1.2}, 1e-6, "chi 90");
  }
  // Every form of z1 turned back by its setting lands on h_L.
  const float lambda = 0.9f, gamma = 48.0f, omega = 13.0f, nu = 11.0f, chi = 35.0f, phi = -70.0f;
  Vec3 z1, z4;
  fc::Z1_From_Lifting_Setting(lambda, chi, phi, gamma, omega, nu, z1);
  Expect_Near3(To_Lab(Dbl(z1), omega, chi, phi), Lab_Vector(lambda, gamma, nu), 1e-6, "lifting");
  fc::Z4_From_Lifting_Setting(lambda, gamma, omega, nu, z4);
  // This vector belongs to the frame in which only omega has been undone, so it is turned back
  // with chi and phi at zero.
  Expect_Near3(To_Lab(Dbl(z4), omega, 0, 0), Lab_Vector(lambda, gamma, nu), 1e-6, "z4");
  fc::Z1_From_Equatorial_Setting(lambda, gamma, omega, chi, phi, z1);
  Expect_Near3(To_Lab(Dbl(z1), omega, chi, phi), Lab_Vector(lambda, gamma, 0), 1e-6, "equatorial");
  fc::Z1_From_Four_Circle(lambda, gamma, omega, chi, phi, z1);
  Expect_Near3(To_Lab(Dbl(z1), omega, chi, phi), Lab_Vector(lambda, gamma, 0), 1e-6, "four circle");
}

TEST(FourCircleBlocks, FramesAndReferences) {
  // Both vectors are overwritten. The first is reduced to unit length, and the second ends as the
  // unit vector of its part perpendicular to the first: (1,1,0) loses its x part and becomes
  // (0,1,0). With that pair the frame is the identity.
  Vec3 a{2, 0, 0}, b{1, 1, 0};
  Mat3 M{};
  int ierr = 5;
  fc::Frame_From_Vector(a, b, M, ierr);
  EXPECT_EQ(ierr, 0);
  Expect_Near3(Dbl(a), {1, 0, 0}, 0, "a");
  Expect_Near3(Dbl(b), {0, 1, 0}, 0, "b");
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(M[i][j], i == j ? 1.0f : 0.0f);
  // Filled with sevens to show that a failure leaves the matrix alone. The vectors do change
  // before the failure is found: b, parallel to a, comes back as the null vector.
  Mat3 untouched{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
  a = {2, 0, 0};
  b = {3, 0, 0};
  fc::Frame_From_Vector(a, b, untouched, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(untouched[1][1], 7.0f);
  Expect_Near3(Dbl(b), {0, 0, 0}, 0, "parallel b");

  // The reference axis is a column of this matrix: normally the third, (0.03, 0.04, 0.3), but the
  // second, (0.02, 0.2, 0), when the direction given is vertical. A null direction gives -1 and
  // leaves r as it was.
  const Mat3 UB{{{0.1f, 0.02f, 0.03f}, {0.0f, 0.2f, 0.04f}, {0.0f, 0.0f, 0.3f}}};
  Vec3 r{9, 9, 9}, e{9, 9, 9};
  fc::Reference_Axes_Lab({0, 0, 2}, UB, r, e, ierr);
  EXPECT_EQ(ierr, 0);
  Expect_Near3(Dbl(r), {0.02, 0.2, 0.0}, 1e-7, "b* for d along z");
  Expect_Near3(Dbl(e), {0, 0, 1}, 0, "vertical");
  fc::Reference_Axes_Lab({1, 0, 0}, UB, r, e, ierr);
  Expect_Near3(Dbl(r), {0.03, 0.04, 0.3}, 1e-7, "c*");
  r = {9, 9, 9};
  fc::Reference_Axes_Lab({0, 0, 0}, UB, r, e, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(r[0], 9.0f);

  float chi = 1, phi = 1;
  fc::Chi_Phi_From_Vector({0, 0, 0}, chi, phi);
  EXPECT_EQ(chi, 90.0f);
  EXPECT_EQ(phi, 0.0f);
  fc::Chi_Phi_From_Vector({0, 0, -3}, chi, phi);
  EXPECT_EQ(chi, -90.0f);
  // The horizontal part (-1,1) has length sqrt(2), equal to the vertical part, hence chi = 45, and
  // phi = atan2(1,-1) = 135. A null vector, tested above, takes the values chi 90 and phi 0.
  fc::Chi_Phi_From_Vector({-1, 1, std::sqrt(2.0f)}, chi, phi);
  EXPECT_NEAR(chi, 45.0f, 1e-5);
  EXPECT_NEAR(phi, 135.0f, 1e-5);

  Vec3 v{0, 0, 0};
  fc::Normalize_Vector(v, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(FourCircleBlocks, BraggAngles) {
  // With lambda 1 the sine of theta is q/2. For q = 2 it is 1, the last reachable value; for q =
  // 2.5 it is 1.25, giving code 2 with d still returned as 0.4; a q of 5e-5 counts as null, giving
  // code 1 and zeros.
  const struct {
    float q;
    int ierr;
    float d, theta;
  } cases[] = {{2.0f, 0, 0.5f, 90.0f}, {2.5f, 2, 0.4f, 0.0f}, {5e-5f, 1, 0.0f, 0.0f},
               {1.0f, 0, 1.0f, 30.0f}};
  for (const auto& c : cases) {
    float d = -1, theta = -1;
    int ierr = -9;
    fc::Bragg_Theta_D(1.0f, {0, c.q, 0}, d, theta, ierr);
    EXPECT_EQ(ierr, c.ierr) << c.q;
    EXPECT_NEAR(d, c.d, 1e-6) << c.q;
    EXPECT_NEAR(theta, c.theta, 1e-4) << c.q;
  }
  float d = 0, theta = 0;
  int ierr = 0;
  fc::D_Theta_From_Cell(1.0f, {1, 0, 0}, {4, 4, 4, 90, 90, 90}, d, theta, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FLOAT_EQ(d, 4.0f);
  EXPECT_NEAR(theta, std::asin(0.125) * 180 / M_PI, 1e-5);
  fc::D_Theta_From_Cell(1.0f, {1, 0, 0}, {4, 4, 4, 0, 0, 0}, d, theta, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(d, 0.0f);
  ierr = 0;
  fc::D_Theta_From_Cell(1.0f, {0, 0, 0}, {4, 4, 4, 90, 90, 90}, d, theta, ierr);
  EXPECT_EQ(ierr, 1);
  ierr = 0;
  // The sine would be 10 / (2 x 4/3) = 3.75, out of reach, yet the spacing is still returned along
  // with code 2. Cell angles of zero, by contrast, give -1 and a zero spacing.
  fc::D_Theta_From_Cell(10.0f, {3, 0, 0}, {4, 4, 4, 90, 90, 90}, d, theta, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_NEAR(d, 4.0f / 3.0f, 1e-6);
  // A general cell against the reference B: 1/d = |B h|.
  const Reference_Case& tri = Reference()[1];
  ierr = 0;
  fc::D_Theta_From_Cell(tri.lambda, {2, -1, 3}, tri.cell, d, theta, ierr);
  D3 bh{};
  // The product of the reference matrix with the indices (2,-1,3), written out so that it stays in
  // double precision.
  for (int i = 0; i < 3; ++i) bh[i] = tri.B[i][0] * 2 - tri.B[i][1] + tri.B[i][2] * 3;
  EXPECT_NEAR(1.0 / d, std::sqrt(bh[0] * bh[0] + bh[1] * bh[1] + bh[2] * bh[2]), 1e-5);
}

TEST(FourCircleBlocks, BMatrixIsTheCellsBusingLevyMatrix) {
  for (const Reference_Case& c : Reference()) {
    const ORBX_Cell::Cell_Type cell = c.Cell();
    Mat3 B;
    fc::B_Matrix_From_Cell(cell, B);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // The matrix made here and the one held by the cell are compared separately with the same
        // reference, so a change of axis convention in either of them shows up.
        EXPECT_NEAR(B[i][j], c.B[i][j], 2e-6) << i << j;
        EXPECT_NEAR(cell.BL_M[i][j], c.B[i][j], 2e-6) << i << j;
      }
  }
}

// ---------------------------------------------------------------------------
// UB matrices
// ---------------------------------------------------------------------------

TEST(FourCircleUB, TwoReflectionsAgainstReference) {
  for (const Reference_Case& c : Reference()) {
    Mat3 UB{};
    bool ok = false;
    // Given a non-empty text beforehand so that the check for "" proves that success clears the
    // message.
    std::string message = "x";
    fc::UB_From_Two_Reflections(c.lambda, c.Cell(), c.h1, c.h2, c.omega, UB, ok, message);
    ASSERT_TRUE(ok) << message;
    EXPECT_EQ(message, "");
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(UB[i][j], c.UB[i][j], 1e-6) << i << j;
  }
}

TEST(FourCircleUB, CubicPairPlacement) {
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({5, 5, 5}, {90, 90, 90}, cell);
  Mat3 UB{};
  bool ok = false;
  std::string message;
  fc::UB_From_Two_Reflections(1.0f, cell, {1, 0, 0}, {0, 1, 0}, 0.0f, UB, ok, message);
  ASSERT_TRUE(ok);
  // For a cell of 5 and lambda 1, q is 0.2 and the sine of theta is 0.1. The given omega belongs
  // to the second reflection: it lies at azimuth omega - theta, here -theta, and the first
  // reflection, at 90 degrees to it, follows at 90 - theta.
  const double th = std::asin(0.1);
  Expect_Near3(Dbl(Apply(UB, {0, 1, 0})), {0.2 * std::cos(th), -0.2 * std::sin(th), 0}, 1e-6, "h2");
  Expect_Near3(Dbl(Apply(UB, {1, 0, 0})), {0.2 * std::sin(th), 0.2 * std::cos(th), 0}, 1e-6, "h1");
}

TEST(FourCircleUB, FailuresOfTwoReflections) {
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({5, 5, 5}, {90, 90, 90}, cell);
  const std::string colinear =
      "The two provided reflections are co-linear, no UB-matrix can be calculated";
  // Two kinds of failure leave different matrices. Co-linear reflections, which include two null
  // ones, are refused before the matrix is touched, so the sevens stay. A null first reflection
  // with a valid second one fails later and leaves zeros.
  const struct {
    Vec3 h1, h2;
    std::string message;
  } cases[] = {{{1, 0, 0}, {2, 0, 0}, colinear},
               {{0, 0, 0}, {0, 0, 0}, colinear},
               {{0, 0, 0}, {0, 1, 0}, "Error in the calculation of UB-matrix "}};
  for (const auto& c : cases) {
    Mat3 UB{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    bool ok = true;
    std::string message;
    fc::UB_From_Two_Reflections(1.0f, cell, c.h1, c.h2, 0.0f, UB, ok, message);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, c.message);
    const float expected = c.message == colinear ? 7.0f : 0.0f;
    for (const auto& row : UB)
      for (float v : row) EXPECT_EQ(v, expected);
  }
}

TEST(FourCircleUB, ReflectionAndZoneAxis) {
  const Reference_Case& mono = Reference()[0];
  const ORBX_Cell::Cell_Type cell = mono.Cell();
  // Zone [0 1 -1]: (1 0 0) and (0 1 1) are in its zero layer, which must be
  // horizontal; r = (1 0 0) lies at azimuth omega - theta.
  ORBX_Cell::Plane_Basis plane;
  plane.n = {0, 1, -1};
  Mat3 UB{};
  bool ok = false;
  std::string message;
  const float omega = 31.0f;
  fc::UB_From_Reflection_Plane(mono.lambda, cell, plane, {1, 0, 0}, omega, UB, ok, message);
  ASSERT_TRUE(ok) << message;
  // The three reflections satisfy k - l = 0, the zero layer of the zone [0 1 -1]; for (2,-3,-3)
  // the sum is -3 + 3 = 0. Their vectors must therefore have no vertical component.
  for (const Vec3& h : {Vec3{1, 0, 0}, Vec3{0, 1, 1}, Vec3{2, -3, -3}})
    EXPECT_NEAR(Apply(UB, h)[2], 0.0f, 1e-6) << h[0] << h[1] << h[2];
  const Vec3 z = Apply(UB, {1, 0, 0});
  const double q = cell.recip_lengths[0];
  const double theta = std::asin(0.5 * mono.lambda * q) * 180 / M_PI;
  Expect_Near3(Dbl(z), {q * std::cos(Rad(omega - theta)), q * std::sin(Rad(omega - theta)), 0},
               1e-6, "r");
  // UB = U.B with U a rotation.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The product of the transposed matrix with itself cancels the rotation and leaves the
      // reciprocal metric. This check finds a wrong scale or a sheared matrix independently of the
      // orientation.
      double g = 0;
      for (int k = 0; k < 3; ++k) g += UB[k][i] * UB[k][j];
      EXPECT_NEAR(g, cell.GR[i][j], 1e-6);
    }
  // The zone's first vector parallel to r: the second one is used.
  ORBX_Cell::Plane_Basis probe;
  bool found = false;
  ORBX_Cell::Plane_Lattice_Basis(1.0f, {0, 1, -1}, cell, probe, found);
  ASSERT_TRUE(found);
  const Vec3 first{float(probe.v1[0]), float(probe.v1[1]), float(probe.v1[2])};
  fc::UB_From_Reflection_Plane(mono.lambda, cell, plane, first, omega, UB, ok, message);
  EXPECT_TRUE(ok) << message;
  EXPECT_NEAR(Apply(UB, {0, 1, 1})[2], 0.0f, 1e-6);

  plane.n = {0, 0, 1};
  // The scalar product of (1,1,1) with the zone (0,0,1) is 1 and not 0, so the reflection is
  // outside the zero layer and is refused. Both triplets are quoted in the message, and the
  // spacing of the numbers is part of the comparison.
  fc::UB_From_Reflection_Plane(mono.lambda, cell, plane, {1, 1, 1}, omega, UB, ok, message);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message,
            "The given reflection:    1.000   1.000   1.000 is not perpendicular to:    0.000   "
            "0.000   1.000");
}

TEST(FourCircleUB, InfoCellsAgainstGemmi) {
  for (const Reference_Case& c : Reference()) {
    std::array<float, 6> direct{}, recip{};
    // Without a unit nothing is listed, and the cells come back through the two pointers. Lengths
    // are compared with a relative tolerance of 2e-5 and angles with an absolute one of 2e-3
    // degrees, since the reciprocal lengths are much smaller than the direct ones.
    fc::Write_UB_Info(Reference_UB(c), std::nullopt, &direct, &recip);
    for (int i = 0; i < 6; ++i) {
      const double tol = i < 3 ? 2e-5 * c.cell[i] : 2e-3;
      EXPECT_NEAR(direct[i], c.cell[i], tol) << i;
      EXPECT_NEAR(recip[i], c.recip[i], i < 3 ? 2e-5 * c.recip[i] : 2e-3) << i;
    }
  }
}

TEST(FourCircleUB, InfoListing) {
  const Mat3 ub = Reference_UB(Reference()[1]);
  EXPECT_EQ(Numor_Test::Listing("ub_info.txt", [&](int u) { fc::Write_UB_Info(ub, u); }),
            Numor_Test::Golden("four_circle_ub_info.txt"));
  // An axis along a laboratory axis: rounding may give |x| beyond 1 on
  // either side; the angle printed is then 0 or 180, never undefined.
  const Mat3 flipped{{{-0.2000001f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
  const std::string text =
      Numor_Test::Listing("ub_flip.txt", [&](int u) { fc::Write_UB_Info(flipped, u); });
  EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  // Only a ratio above 1 is told: a column whose square underflows gives
  // x of +1 or -1 by its sign, and only +1 has the error line.
  for (const float sign : {1.0f, -1.0f}) {
    const Mat3 tiny{{{sign * 1e-20f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}}};
    const std::string listed =
        Numor_Test::Listing("ub_tiny.txt", [&](int u) { fc::Write_UB_Info(tiny, u); });
    EXPECT_EQ(listed.find(" Error x >1.0!") != std::string::npos, sign > 0) << listed;
  }
}

// ---------------------------------------------------------------------------
// Diffractometer angles
// ---------------------------------------------------------------------------

TEST(FourCircleAngles, BisectingModesAgainstReference) {
  for (const Reference_Case& c : Reference()) {
    const Mat3 UB = Reference_UB(c);
    for (const Reference_Row& r : c.rows) {
      // Modes 1 and 2 have angles in the reference file. Modes 3 and 4 fix chi at -90 and 90 and
      // are checked through the forward model, which the other two must satisfy as well.
      for (int mode = 1; mode <= 4; ++mode) {
        float tt = 0, om = 0, chi = 0, phi = 0;
        int ierr = -9;
        fc::Angles_From_HKL(r.h, tt, om, chi, phi, ierr, c.lambda, &UB, mode);
        ASSERT_EQ(ierr, 0);
        EXPECT_NEAR(tt, r.two_theta, 2e-4);
        if (mode == 1) {
          EXPECT_NEAR(Wrapped_Difference(chi, r.chi1), 0.0, 2e-4);
          EXPECT_NEAR(Wrapped_Difference(phi, r.phi1), 0.0, 2e-4);
          EXPECT_FLOAT_EQ(om, 0.5f * tt);
        } else if (mode == 2) {
          EXPECT_NEAR(Wrapped_Difference(chi, r.chi2), 0.0, 2e-4);
          EXPECT_NEAR(Wrapped_Difference(phi, r.phi2), 0.0, 2e-4);
          // Mode 2 delivers chi in the range -160 to 200, upper end excluded, and not in -180 to
          // 180, which is why the comparison with the reference goes through Wrapped_Difference.
          EXPECT_GE(chi, -160.0f);
          EXPECT_LT(chi, 200.0f);
        } else {
          EXPECT_EQ(chi, mode == 3 ? -90.0f : 90.0f);
        }
        Expect_Near3(To_Lab(r.z, om, chi, phi), Lab_Vector(c.lambda, r.two_theta, 0), 1e-4,
                     "mode " + std::to_string(mode));
      }
      float tt, om, chi, phi;
      int ierr;
      const Vec3 z{float(r.z[0]), float(r.z[1]), float(r.z[2])};
      fc::Bisecting_Angles_From_Z1(c.lambda, z, tt, om, chi, phi, ierr);
      EXPECT_EQ(ierr, 0);
      EXPECT_NEAR(Wrapped_Difference(chi, r.chi1), 0.0, 2e-4);
      EXPECT_NEAR(Wrapped_Difference(phi, r.phi1), 0.0, 2e-4);
    }
  }
}

TEST(FourCircleAngles, NormalBeamAndFixedNuByForwardModel) {
  int checked_nb = 0, checked_nu = 0;
  for (const Reference_Case& c : Reference()) {
    const Mat3 UB = Reference_UB(c);
    for (const Reference_Row& r : c.rows) {
      for (int branch : {1, -1}) {
        for (int nu_sign : {1, -1}) {
          // A copy, because the branch is passed by reference and the routine may write it;
          // EdgeValuesAndFailureCodes shows a 0 coming back as 1.
          int b = branch, ierr = -9;
          std::array<float, 5> angles{9, 9, 9, 9, 9};
          fc::Normal_Beam_Angles_From_HKL(c.lambda, UB, r.h, b, angles, ierr, nullptr, nu_sign);
          // Not every reflection can be reached in normal-beam geometry. Such a case must report a
          // positive code and clear the angles, here preset to 9, and is then left out of the
          // forward check.
          if (ierr != 0) {
            EXPECT_GT(ierr, 0);
            for (float a : angles) EXPECT_EQ(a, 0.0f);
            continue;
          }
          ++checked_nb;
          D3 z = r.z;
          if (nu_sign < 0) z[2] = -z[2];  // nu_sign turns the vertical over
          // Branch -1 is the mirror instrument: gamma, omega and theta change
          // sign together (omega turning the other way).
          Expect_Near3(To_Lab(z, branch * angles[1], 0, 0),
                       Lab_Vector(c.lambda, branch * angles[0], angles[2]), 1e-4, "normal beam");
          EXPECT_NEAR(angles[3], branch * r.two_theta / 2, 2e-4);
        }
      }
      for (float nu : {0.0f, 7.5f, -12.0f}) {
        const Vec3 z{float(r.z[0]), float(r.z[1]), float(r.z[2])};
        float chi, phi, gamma, omega;
        int ierr = -9;
        // Here chi and phi are results along with gamma and omega, nu being the one angle
        // prescribed. A vector that cannot be reached at this nu gives -2 and a gamma of zero.
        fc::Fixed_Nu_Angles_From_Z1(c.lambda, z, nu, chi, phi, gamma, omega, ierr);
        if (ierr != 0) {
          EXPECT_EQ(ierr, -2);
          EXPECT_EQ(gamma, 0.0f);
          continue;
        }
        ++checked_nu;
        Expect_Near3(To_Lab(r.z, omega, chi, phi), Lab_Vector(c.lambda, gamma, nu), 1e-4,
                     "fixed nu");
        // Normal-beam angles of the same z1 at this chi, phi: the elevation
        // is nu again and z1 lands on h_L.
        float g2, w2, n2;
        fc::Normal_Beam_Angles_From_Z1(c.lambda, z, chi, phi, g2, w2, n2, ierr);
        ASSERT_EQ(ierr, 0);
        EXPECT_NEAR(n2, nu, 2e-3);
        Expect_Near3(To_Lab(r.z, w2, chi, phi), Lab_Vector(c.lambda, g2, n2), 1e-4, "nb z1");
      }
    }
  }
  // Unreachable reflections are skipped inside the loops, so these lower bounds keep the test from
  // passing when nearly everything is skipped.
  EXPECT_GT(checked_nb, 500);
  EXPECT_GT(checked_nu, 1000);
}

TEST(FourCircleAngles, BisectingNormalBeamRoundTrip) {
  int converted = 0;
  for (const Reference_Case& c : Reference()) {
    for (const Reference_Row& r : c.rows) {
      // Near chi = 90 the vector is almost parallel to the phi axis and phi is poorly determined;
      // at small two-theta the angles suffer from rounding in a similar way. Both would break the
      // return comparison without telling anything about the conversion.
      if (std::fabs(r.chi1) > 89.0 || r.two_theta < 1.0) continue;
      // The order is two-theta, omega, chi, phi, with omega at half of two-theta as bisecting
      // geometry demands. The normal-beam triplet below is gamma, omega, nu.
      const std::array<float, 4> bi{float(r.two_theta), float(r.two_theta / 2), float(r.chi1),
                                    float(r.phi1)};
      std::array<float, 3> nb{};
      int ierr = -9;
      fc::Bisecting_To_Normal_Beam(bi, nb, ierr);
      if (ierr != 0) {  // in the blind cone about the vertical
        EXPECT_GT(ierr, 0);
        continue;
      }
      ++converted;
      // The normal-beam setting (chi = phi = 0) puts z1 turned by nb's omega
      // onto h_L(gamma, nu).
      Expect_Near3(To_Lab(r.z, nb[1], 0, 0), Lab_Vector(c.lambda, nb[0], nb[2]), 1e-4, "BI->NB");
      std::array<float, 4> back{};
      fc::Normal_Beam_To_Bisecting(nb, back);
      EXPECT_NEAR(back[0], bi[0], 2e-3);
      EXPECT_NEAR(back[1], bi[0] / 2, 2e-3);
      EXPECT_NEAR(back[2], bi[2], 5e-3);
      EXPECT_NEAR(Wrapped_Difference(back[3], bi[3]), 0.0, 5e-3);
    }
  }
  EXPECT_GT(converted, 150);
}

TEST(FourCircleAngles, EdgeValuesAndFailureCodes) {
  float tt = 7, om = 7, chi = 7, phi = 7;
  int ierr = -9;
  // A vertical vector of length 0.5 gives a sine of theta of 0.25. Phi has no effect on it, so chi
  // must be exactly 90 and phi exactly 0, and for the downward vector chi is -90.
  fc::Bisecting_Angles_From_Z1(1.0f, {0, 0, 0.5f}, tt, om, chi, phi, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(tt, 2 * std::asin(0.25) * 180 / M_PI, 1e-4);
  EXPECT_EQ(chi, 90.0f);
  EXPECT_EQ(phi, 0.0f);
  fc::Bisecting_Angles_From_Z1(1.0f, {0, 0, -0.5f}, tt, om, chi, phi, ierr);
  EXPECT_EQ(chi, -90.0f);

  // Null and unreachable vectors: a code and zero angles, never NaN.
  const struct {
    Vec3 z;
    int bisecting, normal_beam;
  } table[] = {{{0, 0, 0}, 1, 1}, {{0, 3, 0}, 2, 2}, {{0, 0, 0.5f}, 0, -1}};
  for (const auto& t : table) {
    tt = om = chi = phi = 7;
    fc::Bisecting_Angles_From_Z1(1.0f, t.z, tt, om, chi, phi, ierr);
    EXPECT_EQ(ierr, t.bisecting);
    float g = 7, w = 7, n = 7;
    fc::Normal_Beam_Angles_From_Z4(1.0f, t.z, g, w, n, ierr);
    EXPECT_EQ(ierr, t.normal_beam);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(n, 0.0f);
  }
  // Beyond reach in the normal-beam plane: q > 1.
  float g, w, n;
  // A vertical component of 1 at lambda 1 requires nu = 90, where the laboratory vector is
  // (0,-1,1). Its horizontal part has length 1, whereas this vector offers 0.05.
  fc::Normal_Beam_Angles_From_Z4(1.0f, {0.05f, 0, 1.0f}, g, w, n, ierr);
  EXPECT_EQ(ierr, -2);

  // Fixed nu = 90 reaches only theta = 45.
  fc::Fixed_Nu_Angles_From_Z1(1.0f, {0.5f, 0.3f, 0.2f}, 90.0f, chi, phi, g, w, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(phi, 0.0f);
  // At nu = 90 the cosine of nu is zero and the scattering vector has length sqrt(2)/lambda for
  // whatever gamma, which is 2 sin(45). The vector tried before has a length of about 0.62 and so
  // cannot fit.
  const float q45 = 2 * std::sin(Rad(45.0));
  fc::Fixed_Nu_Angles_From_Z1(1.0f, {q45, 0, 0}, 90.0f, chi, phi, g, w, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(g, 90.0f);
  EXPECT_NEAR(chi, -45.0f, 1e-4);
  fc::Fixed_Nu_Angles_From_Z1(1.0f, {0, 0, 0}, 10.0f, chi, phi, g, w, ierr);
  EXPECT_EQ(ierr, 1);
  // For nu = 60 the shortest scattering vector, reached at gamma 0, has length 2 sin(30) = 1. A
  // length of 0.1 is therefore too short and gives -2, unlike the wrong length at nu = 90, which
  // gives -1.
  fc::Fixed_Nu_Angles_From_Z1(1.0f, {0, 0.1f, 0}, 60.0f, chi, phi, g, w, ierr);
  EXPECT_EQ(ierr, -2);

  // Normal beam from h k l: null (4), out of reach (1), vertical (2).
  const Mat3 I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const struct {
    Vec3 h;
    int ierr;
  } nb_cases[] = {{{0, 0, 0}, 4}, {{3, 0, 0}, 1}, {{0, 0, 0.5f}, 2}};
  for (const auto& c : nb_cases) {
    int b = 0;
    std::array<float, 4> a{9, 9, 9, 9};
    fc::Normal_Beam_Angles_From_HKL(1.0f, I, c.h, b, a, ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(b, 1);
    for (float x : a) EXPECT_EQ(x, 0.0f);
  }
  int b = 1;
  std::array<float, 4> a{};
  const Vec3 offsets{1, 2, 3};
  std::array<float, 4> plain{};
  fc::Normal_Beam_Angles_From_HKL(1.0f, I, {0.3f, -0.2f, 0.1f}, b, plain, ierr);
  fc::Normal_Beam_Angles_From_HKL(1.0f, I, {0.3f, -0.2f, 0.1f}, b, a, ierr, &offsets);
  // The offsets are added to the first three angles, gamma, omega and nu. The fourth value, theta,
  // is a property of the reflection and stays as it was.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(a[i], plain[i] + offsets[i]);
  EXPECT_FLOAT_EQ(a[3], plain[3]);
}

TEST(FourCircleAngles, LaueWavelengthAndAngles) {
  float lambda = 9, gamma = 9, nu = 9;
  int ierr = 0;
  fc::Laue_Angles_From_Vector({0, 0.5f, 0}, lambda, gamma, nu, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(lambda, 0.0f);
  ierr = 0;
  // The wavelength follows from the vector as -2y/|z|^2, so y must be negative. Here it is 2/1 =
  // 2, with the beam sent straight back at gamma 180; the vector with y = 0.5 above has no
  // solution and gives code 1 and a zero wavelength.
  fc::Laue_Angles_From_Vector({0, -1, 0}, lambda, gamma, nu, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FLOAT_EQ(lambda, 2.0f);
  EXPECT_EQ(nu, 0.0f);
  EXPECT_FLOAT_EQ(gamma, 180.0f);
  // A general vector: h_L(gamma, nu) at the found wavelength is z.
  for (const Vec3& z : {Vec3{0.3f, -0.2f, 0.1f}, Vec3{-0.5f, -0.4f, -0.2f}, Vec3{0.05f, -0.9f, 0.3f}}) {
    ierr = 0;
    fc::Laue_Angles_From_Vector(z, lambda, gamma, nu, ierr);
    ASSERT_EQ(ierr, 0);
    Expect_Near3(Lab_Vector(lambda, gamma, nu), Dbl(z), 1e-5, "Laue");
  }
}

TEST(FourCircleAngles, HklFromCurrentOrientationAndLimits) {
  namespace rd = ORBX_Raw_Data;
  const Reference_Case& c = Reference()[0];
  const Mat3 UB = Reference_UB(c);
  // The orientation and the instrument limits are state shared by the whole process, and they stay
  // set after this test. The detector tests further down therefore install their own orientation
  // before they compute positions.
  rd::Set_UB_Setting_Matrices(c.lambda, UB);
  rd::Current_Instrm.ang_limits[0] = {5.0f, 30.0f};
  rd::Current_Instrm.ang_limits[2] = {-100.0f, 100.0f};
  rd::Current_Instrm.geom_code = 1;
  int inside = 0, outside = 0;
  for (const Reference_Row& r : c.rows) {
    float tt = 0, om = 0, chi = 123, phi = 123;
    int ierr = -9;
    // Only lambda and UB given: the current orientation and instrument are used.
    fc::Angles_From_HKL(r.h, tt, om, chi, phi, ierr, 5.0f, &UB);
    EXPECT_NEAR(tt, r.two_theta, 2e-4);
    // Outside the limits two-theta has already been written, but chi keeps its 123. That differs
    // from a reflection out of reach, tested below, where two-theta is not written either.
    if (r.two_theta < 5.0 || r.two_theta > 30.0) {
      EXPECT_EQ(ierr, 1);
      EXPECT_EQ(chi, 123.0f);
      ++outside;
    } else {
      EXPECT_EQ(ierr, 0);
      EXPECT_NEAR(Wrapped_Difference(chi, r.chi1), 0.0, 2e-4);
      ++inside;
    }
  }
  EXPECT_GT(inside, 10);
  EXPECT_GT(outside, 10);
  // Out of reach at this wavelength: no angle written.
  float tt = 55, om = 55, chi = 55, phi = 55;
  int ierr = 0;
  const Mat3 big{{{3, 0, 0}, {0, 3, 0}, {0, 0, 3}}};
  // Naming a mode makes the call use its own wavelength and matrix. The vector has length 3,
  // beyond the limit 2/lambda = 2.
  fc::Angles_From_HKL({1, 0, 0}, tt, om, chi, phi, ierr, 1.0f, &big, 1);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(tt, 55.0f);
  // Mode 2 of chi 10, phi 30.
  const Mat3 I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // A vector of length 0.3 built to have chi 10 and phi 30. Mode 2 gives the equivalent setting
  // with chi = 180 - 10 = 170 and phi = 30 - 180 = -150, which brings the same vector into
  // position.
  const Vec3 h{0.3f * std::cos(float(Rad(10))) * std::cos(float(Rad(30))),
               0.3f * std::cos(float(Rad(10))) * std::sin(float(Rad(30))),
               0.3f * std::sin(float(Rad(10)))};
  fc::Angles_From_HKL(h, tt, om, chi, phi, ierr, 1.0f, &I, 2);
  EXPECT_NEAR(chi, 170.0f, 1e-4);
  EXPECT_NEAR(phi, -150.0f, 1e-4);
}

}  // namespace

// ---------------------------------------------------------------------------
// Detector window and scan positions
// ---------------------------------------------------------------------------

namespace {

namespace rd = ORBX_Raw_Data;

// The window of the reference: from the instrument, with offsets.
void Reference_Window(int kind) {
  // The window is taken from the shared instrument, so these values must be in place before
  // Set_Detector_Window is called without arguments. A test that needs another kind calls the
  // whole function again.
  rd::Current_Instrm.det_offsets = {1.5f, -2.0f, 3.0f};
  rd::Current_Instrm.dist_sdetr = 488.0f;
  rd::Current_Instrm.cathode_gap = 2.0f;
  rd::Current_Instrm.anode_gap = 1.8f;
  rd::Current_Instrm.horiz_pixels = 32;
  rd::Current_Instrm.vert_pixels = 32;
  rd::Current_Instrm.ipsd = kind;
  fc::Set_Detector_Window();
}

TEST(FourCircleDetector, WindowFromArgumentsOrInstrument) {
  fc::Set_Detector_Window(488.0f, 2.0f, 2.0f, 32, 32, 2);
  // A reference to the shared window and not a copy, so the checks at the end of the test see the
  // values set by the second call.
  const fc::Detector_Window& w = fc::Current_Window;
  EXPECT_EQ(w.distance, 488.0f);
  EXPECT_EQ(w.n_horiz, 32);
  EXPECT_EQ(w.x_offset, 0.0f);
  // Pixels are counted from 0, so the middle of 32 is 15.5. There the pixel's gamma equals that of
  // the detector, and nu is 0.
  float gamma = 0, nu = 9, x = 0, z = 0, col = 15.5f, row = 15.5f;
  int ierr = 9;
  fc::Detector_Pixel_Angles(1, 20.0f, gamma, nu, x, z, col, row, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FLOAT_EQ(gamma, 20.0f);
  EXPECT_EQ(nu, 0.0f);
  col = 0.0f;
  fc::Detector_Pixel_Angles(1, 20.0f, gamma, nu, x, z, col, row, ierr);
  // Column 0 lies 15.5 steps of 2 from the centre, that is 31, on the side of larger gamma; at
  // distance 488 this adds about 3.6 degrees.
  EXPECT_NEAR(gamma, 20.0 + std::atan2(31.0, 488.0) * 180 / M_PI, 1e-5);
  EXPECT_FLOAT_EQ(x, 31.0f);
  // Five of six arguments: everything from the instrument.
  Reference_Window(3);
  fc::Set_Detector_Window(100.0f, 1.0f, 1.0f, 8, 8);
  EXPECT_EQ(w.distance, 488.0f);
  EXPECT_EQ(w.v_step, 1.8f);
  EXPECT_EQ(w.det_kind, 3);
  EXPECT_EQ(w.y_offset, -2.0f);
}

TEST(FourCircleDetector, PixelAnglesPixelRoundTrips) {
  for (int kind : {1, 2, 3}) {
    Reference_Window(kind);
    int inside = 0;
    for (float row : {0.5f, 3.0f, 15.5f, 22.25f, 30.5f}) {
      for (float col : {0.75f, 9.0f, 15.5f, 27.0f, 30.9f}) {
        // Column and row are copied because the routine takes them by reference: with a first
        // argument of 0 or 1 they are input, with -1 they are results.
        float gamma = 0, nu = 0, x = 0, z = 0, c = col, r = row;
        int ierr = 9;
        fc::Detector_Pixel_Angles(0, 35.0f, gamma, nu, x, z, c, r, ierr);
        EXPECT_EQ(ierr, 0);
        // Above the centre row: nu positive for the flat kind, negative for
        // the curved ones.
        if (row > 16.0f) {
          EXPECT_EQ(nu > 0.0f, kind == 2) << kind;
        }
        float c2 = -1, r2 = -1, x2 = 0, z2 = 0;
        fc::Detector_Pixel_Angles(-1, 35.0f, gamma, nu, x2, z2, c2, r2, ierr);
        EXPECT_EQ(ierr, 0) << kind << " " << row << " " << col;
        EXPECT_NEAR(c2, col, 2e-3) << kind;
        EXPECT_NEAR(r2, row, 2e-3) << kind;
        ++inside;
      }
    }
    EXPECT_EQ(inside, 25);
    // Row 0 exactly and a pixel beyond the edge are outside.
    float gamma = 0, nu = 0, x = 0, z = 0, c = 12.0f, r = 0.0f;
    int ierr = 0;
    fc::Detector_Pixel_Angles(0, 35.0f, gamma, nu, x, z, c, r, ierr);
    float c2 = 0, r2 = 0;
    // The angles of a pixel seen with the detector at 35 are offered to a detector turned to 55.
    // The 20 degrees amount to some 170 length units at distance 488, against a half width of
    // about 32, so the pixel is outside for the three kinds.
    fc::Detector_Pixel_Angles(-1, 35.0f + 20.0f, gamma, nu, x, z, c2, r2, ierr);
    EXPECT_EQ(ierr, -1) << kind;
  }
  // Row 0 exactly on a window without offsets.
  fc::Set_Detector_Window(488.0f, 2.0f, 2.0f, 32, 32, 2);
  // Row 0 is 15.5 steps of 2 below the centre, hence the -31. The position is still calculated,
  // close to 0, but the lower edge does not belong to the window, so the code is -1.
  float gamma = 20, nu = std::atan2(-31.0f, 488.0f) * 180 / float(M_PI), x, z, c, r;
  int ierr = 0;
  fc::Detector_Pixel_Angles(-1, 20.0f, gamma, nu, x, z, c, r, ierr);
  EXPECT_NEAR(r, 0.0f, 1e-4);
  EXPECT_EQ(ierr, -1);
}

TEST(FourCircleDetector, CurvedAndTimeOfFlight) {
  Reference_Window(1);
  // The kind-1 rule, whatever the window's kind.
  fc::Current_Window.det_kind = 2;
  float gamma = 35, nu = 0, col = 15.5f + 1.5f / 2.0f, row = 7.0f;
  int ierr = 0;
  fc::Curved_Detector_Pixel_Angles(0, gamma, nu, col, row, ierr);
  fc::Current_Window.det_kind = 1;
  float g1 = 0, n1 = 0, x = 0, z = 0, c = col, r = 7.0f;
  fc::Detector_Pixel_Angles(0, 35.0f, g1, n1, x, z, c, r, ierr);
  EXPECT_FLOAT_EQ(gamma, g1);
  EXPECT_FLOAT_EQ(nu, n1);
  float c2 = 0, r2 = 0;
  fc::Curved_Detector_Pixel_Angles(-1, gamma, nu, c2, r2, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(c2, col, 1e-4);
  EXPECT_NEAR(r2, 7.0f, 2e-3);

  fc::TOF_Detector t;
  t.flight_path = 10000.0f;
  t.distance = 500.0f;
  t.width = 256.0f;
  t.height = 128.0f;
  t.x_offset = 2.0f;
  t.y_offset = -1.0f;
  t.z_offset = 0.5f;
  t.time_offset = 3.0f;
  t.time_factor = 3.956f;
  t.n_horiz = 64;
  t.n_vert = 32;
  fc::Set_TOF_Detector(t);
  float lambda = 0, tof = 5000.0f;
  // In the time-of-flight routine pixels are counted from the centre, so a negative row is valid.
  // The 64 columns reach 32 to either side: 10 is inside, while the 40 tried later is outside and
  // gives -1.
  col = 10.0f;
  row = -6.0f;
  ierr = 0;
  fc::TOF_Detector_Pixel_Angles(0, 40.0f, lambda, nu, gamma, x, z, col, tof, row, ierr);
  EXPECT_EQ(ierr, 0);
  float col_back = 0, row_back = 0, tof_back = 0;
  fc::TOF_Detector_Pixel_Angles(-1, 40.0f, lambda, nu, gamma, x, z, col_back, tof_back, row_back,
                                ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(col_back, 10.0f, 1e-3);
  EXPECT_NEAR(row_back, -6.0f, 1e-3);
  EXPECT_NEAR(tof_back, 5000.0f, 0.05f);
  col = 40.0f;
  fc::TOF_Detector_Pixel_Angles(0, 40.0f, lambda, nu, gamma, x, z, col, tof, row, ierr);
  EXPECT_EQ(ierr, -1);
  ierr = 0;
  // The detector stands at 40, so this ray is 91 degrees away from its normal and cannot meet the
  // front of the panel.
  gamma = 131.0f;
  fc::TOF_Detector_Pixel_Angles(-1, 40.0f, lambda, nu, gamma, x, z, col, tof, row, ierr);
  EXPECT_EQ(ierr, -1);
}

rd::SXTAL_Numor_Record Scan_Numor(const std::string& scan, const std::array<float, 4>& angles,
                                  const std::vector<std::vector<float>>& frames) {
  rd::SXTAL_Numor_Record num;
  // The number of angles is taken from the first frame, and the fill loop below reads that many
  // values from the others, so the frames given must be at least as long as the first.
  const int n_angles = static_cast<int>(frames[0].size());
  // frame_params: time, monitor, total count, then the angles.
  rd::Init_SXTAL_Numor(num, n_angles + 3, 1024, static_cast<int>(frames.size()));
  num.n_angles = n_angles;
  num.scan_type = scan;
  num.wavelength = 0.7f;  // not the orientation's: never used
  for (int i = 0; i < 4; ++i) num.angles[i] = angles[i];
  // Frames are numbered from 1 in Scan_Positions but stored from column 0 here, so the first list
  // passed is frame 1.
  for (std::size_t f = 0; f < frames.size(); ++f)
    for (int a = 0; a < n_angles; ++a) num.frame_params(3 + a, static_cast<int>(f)) = frames[f][a];
  return num;
}

// The omega, phi and q-scan numors of QM8 (qm8.num, qm8_phi.num,
// qm8_qscan.num, made by tools/raw_data/make_numors.py) as the reader gives
// them, every pixel's vector against the script's forward model.
TEST(FourCircleDetector, ScanPositionsAgainstReference) {
  std::ifstream in(Data("four_circle_detector_reference.txt"));
  ASSERT_TRUE(in.good());
  const Mat3 I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  rd::Set_UB_Setting_Matrices(1.1f, I);
  const std::map<std::string, std::string> files{
      {"omega", "qm8.num"}, {"phi", "qm8_phi.num"}, {"q-scan", "qm8_qscan.num"}};
  std::string line;
  rd::SXTAL_Numor_Record num;
  std::map<std::string, int> checked;
  // Zero is not a detector kind used here, so the first data line installs a window. After that
  // the shared window is rebuilt just when the kind changes.
  int current_kind = 0;
  std::string scan;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    if (line.rfind("numor", 0) == 0) {
      std::string key;
      std::array<float, 4> angles{};
      s >> key >> scan >> angles[0] >> angles[1] >> angles[2] >> angles[3];
      rd::Read_SXTAL_Numor(Data(files.at(scan)), "QM8", num);
      ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
      // The scan type is compared without trailing blanks. A wrong type or wrong angles would
      // otherwise show up later as thousands of wrong vectors.
      ASSERT_EQ(std::string(ORBX_Kit::Trim_Right(num.scan_type)), scan);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(num.angles[i], angles[i], 1e-5f) << scan;
      continue;
    }
    if (line.rfind("frame", 0) == 0) continue;  // the numor's own frames are read
    int kind, frame, row, col;
    D3 z;
    s >> kind >> frame >> row >> col >> z[0] >> z[1] >> z[2];
    if (kind != current_kind) {
      Reference_Window(kind);
      current_kind = kind;
    }
    Vec3 z1{};
    fc::Scan_Positions(row, col, frame, num, z1);
    Expect_Near3(Dbl(z1), z, 2e-6, scan + " " + std::to_string(kind));
    ++checked[scan];
  }
  // The exact counts prove that data lines were read for the three scans; a truncated file would
  // otherwise pass unnoticed.
  EXPECT_EQ(checked["omega"], 2244);
  EXPECT_EQ(checked["phi"], 2244);
  EXPECT_EQ(checked["q-scan"], 2244);
}

TEST(FourCircleDetector, ScanPositionsEdges) {
  Reference_Window(2);
  const Mat3 I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  rd::Set_UB_Setting_Matrices(1.1f, I);
  // The frame values 99 and 77 are decoys: this scan type must ignore them. The four angles stand
  // in the order phi, chi, omega, gamma, as the expected vector built below from 40, 20, 10 and 30
  // shows.
  rd::SXTAL_Numor_Record twotheta = Scan_Numor("2theta", {10, 20, 30, 40}, {{99}, {77}});
  Vec3 a{}, b{}, expected{};
  fc::Scan_Positions(4, 9, 1, twotheta, a);
  fc::Scan_Positions(4, 9, 2, twotheta, b);
  EXPECT_EQ(a, b);  // every frame at the numor's angles
  float gamma = 0, nu = 0, x = 0, z = 0, col = 9, row = 4;
  int ierr = 0;
  fc::Detector_Pixel_Angles(0, 40.0f, gamma, nu, x, z, col, row, ierr);
  fc::Z1_From_Lifting_Setting(1.1f, 20.0f, 10.0f, gamma, 30.0f, nu, expected);
  EXPECT_EQ(a, expected);
  // Another wavelength scales every vector.
  rd::Set_UB_Setting_Matrices(2.2f, I);
  fc::Scan_Positions(4, 9, 1, twotheta, b);
  // The vector is proportional to 1/lambda, so going from 1.1 to 2.2 halves it, although the
  // numor's own wavelength has stayed at 0.7.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], 0.5f * a[i], 1e-7);
  // A frame the numor does not hold gives the null vector.
  rd::SXTAL_Numor_Record omega = Scan_Numor("phi", {10, 20, 30, 40}, {{99}, {77}});
  b = {9, 9, 9};
  fc::Scan_Positions(4, 9, 3, omega, b);
  EXPECT_EQ(b, (Vec3{0, 0, 0}));
  fc::Scan_Positions(4, 9, 0, omega, b);
  EXPECT_EQ(b, (Vec3{0, 0, 0}));
}

}  // namespace

// ---------------------------------------------------------------------------
// Azimuthal settings
// ---------------------------------------------------------------------------

namespace {

TEST(FourCirclePsi, AnglesFromPsiRoundTrip) {
  int checked = 0;
  for (const Reference_Case& c : Reference()) {
    const Mat3 UB = Reference_UB(c);
    for (std::size_t k = 0; k < c.rows.size(); k += 7) {
      const Reference_Row& r = c.rows[k];
      const Vec3 z{float(r.z[0]), float(r.z[1]), float(r.z[2])};
      for (float psi : {-150.0f, -45.0f, 0.0f, 30.0f, 120.0f, 179.0f}) {
        // These three are input and output: they enter as the bisecting setting of the reflection
        // and leave as the setting for the requested psi.
        float om = float(r.two_theta / 2), chi = float(r.chi1), phi = float(r.phi1);
        int ierr = -9;
        fc::Angles_From_Psi(r.h, z, psi, UB, om, chi, phi, ierr);
        ASSERT_EQ(ierr, 0);
        // The scattering vector stays in diffraction position.
        Expect_Near3(To_Lab(r.z, om, chi, phi), Lab_Vector(c.lambda, r.two_theta, 0), 1e-4, "psi");
        // A value no psi can have, so that a routine that returned without writing its result
        // would fail the comparison.
        float back = 999;
        fc::Psi_From_Angles(r.h, z, om, chi, phi, UB, back, ierr);
        ASSERT_EQ(ierr, 0);
        EXPECT_NEAR(Wrapped_Difference(back, psi), 0.0, 5e-3) << psi;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 300);
}

TEST(FourCirclePsi, ChiZeroAndHalfTurn) {
  // z1 along x with c* vertical: psi 0 leaves chi at 0, psi 180 turns it to 180.
  const Mat3 I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Vec3 z{0.3f, 0, 0};
  // The vector has length 0.3, so at lambda 1 the sine of theta is 0.15; the unit wavelength
  // appears again in the forward check.
  const float theta = std::asin(0.15f) * 180.0f / float(M_PI);
  for (float psi : {0.0f, 180.0f}) {
    float om = theta, chi = 0, phi = 0;
    int ierr = -9;
    fc::Angles_From_Psi({1, 0, 0}, z, psi, I, om, chi, phi, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(chi, psi == 0.0f ? 0.0f : 180.0f);
    Expect_Near3(To_Lab(Dbl(z), om, chi, phi), Lab_Vector(1.0, 2 * theta, 0), 1e-5, "chi 0/180");
    float back = 999;
    fc::Psi_From_Angles({1, 0, 0}, z, om, chi, phi, I, back, ierr);
    EXPECT_NEAR(Wrapped_Difference(back, psi), 0.0, 1e-3);
  }
}

TEST(FourCirclePsi, DegenerateFrames) {
  const Mat3 I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  float psi = 77;
  int ierr = 0;
  // Scattering vector vertical in the laboratory (its reference is b*).
  fc::Psi_From_Angles({0, 0, 1}, {0, 0, 0.3f}, 0.0f, 0.0f, 0.0f, I, psi, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(psi, 77.0f);
  fc::Psi_From_Angles({0, 0, 0}, {0.3f, 0, 0}, 10.0f, 0.0f, 0.0f, I, psi, ierr);
  EXPECT_EQ(ierr, -1);
  // Reflection along its reference axis c*.
  fc::Psi_From_Angles({1, 0, 0}, {0, 0, 0.3f}, 10.0f, 0.0f, 0.0f, I, psi, ierr);
  EXPECT_EQ(ierr, -1);
  float om = 1, chi = 2, phi = 3;
  fc::Angles_From_Psi({0, 0, 0}, {0.3f, 0, 0}, 20.0f, I, om, chi, phi, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(om, 1.0f);
}

TEST(FourCirclePsi, PsiScans) {
  const std::array<std::array<float, 2>, 3> wide{{{-180, 180}, {-180, 180}, {-180, 180}}};
  const Vec3 z{0.2f, -0.1f, 0.3f};
  std::array<float, 3> x{}, om{}, chi{}, phi{};
  std::array<int, 3> flag{};
  Mat3 M0{};
  // Three steps from 0 to 180 are 180/(3-1) = 90 apart, both ends included. The matrix is an
  // optional result, left out in the later calls; applied to the vector it gives the scan
  // direction.
  fc::Psi_Scan_Angles(z, 20.0f, 0.0f, 180.0f, 3, wide, x, om, chi, phi, flag, &M0);
  EXPECT_EQ(x, (std::array<float, 3>{0, 90, 180}));
  EXPECT_EQ(flag, (std::array<int, 3>{-1, -1, -1}));
  // Every step holds z along w = (0, sin 20, cos 20).
  const double zn = std::sqrt(0.04 + 0.01 + 0.09);
  for (int i = 0; i < 3; ++i)
    Expect_Near3(To_Lab(Dbl(z), om[i], chi[i], phi[i]),
                 {0, zn * std::sin(Rad(20)), zn * std::cos(Rad(20))}, 1e-5, "scan step");
  Expect_Near3(Dbl(Apply(M0, z)), {0, zn * std::sin(Rad(20)), zn * std::cos(Rad(20))}, 1e-5, "M0");
  // Limits that neither setting meets: angles kept, x and flag zero.
  const std::array<std::array<float, 2>, 3> tight{{{-0.1f, 0.1f}, {-0.1f, 0.1f}, {-0.1f, 0.1f}}};
  std::array<float, 3> om2{};
  // The angles of a step outside the limits are still written, so a caller has to look at the flag
  // and not at the angles to know whether the step can be measured.
  fc::Psi_Scan_Angles(z, 20.0f, 0.0f, 180.0f, 3, tight, x, om2, chi, phi, flag);
  EXPECT_EQ(flag, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(x, (std::array<float, 3>{0, 0, 0}));
  EXPECT_NE(om2, (std::array<float, 3>{0, 0, 0}));
  // n = 0 writes zeros; n = 1 gives the start.
  x = {5, 5, 5};
  // The arrays may be longer than n: with n = 0 the three entries are cleared, so no values of an
  // earlier scan survive.
  fc::Psi_Scan_Angles(z, 20.0f, 10.0f, 180.0f, 0, wide, x, om, chi, phi, flag);
  EXPECT_EQ(x, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(om, (std::array<float, 3>{0, 0, 0}));
  fc::Psi_Scan_Angles(z, 20.0f, 10.0f, 180.0f, 1, wide, x, om, chi, phi, flag);
  EXPECT_EQ(x[0], 10.0f);
  EXPECT_EQ(flag[0], -1);
  // A state left set by an earlier failure does not skip the scan.
  ORBX_Geometry::Err_Geom = true;
  fc::Psi_Scan_Angles(z, 20.0f, 0.0f, 180.0f, 3, wide, x, om, chi, phi, flag);
  EXPECT_EQ(flag, (std::array<int, 3>{-1, -1, -1}));
}

TEST(FourCirclePsi, FlatCone) {
  const Reference_Case& mono = Reference()[0];
  const Mat3 UB = Reference_UB(mono);
  int checked = 0;
  // Zone [0 0 1]: layers l = const; reflections of layers 1 and 2.
  for (const Vec3& h : {Vec3{1, 2, 1}, Vec3{-2, 1, 1}, Vec3{3, -1, 2}, Vec3{0, 3, 1}}) {
    for (float sense : {1.0f, -1.0f}) {
      // Passed by reference and possibly reversed by the routine, so it is declared inside the
      // loop and starts afresh with each sense.
      Vec3 uvw{0, 0, sense};
      const Vec3 z1 = Apply(UB, h);
      float psi, chi, phi, gamma, omega, nu;
      int ierr = -9;
      fc::Flat_Cone_Angles(mono.lambda, z1, UB, uvw, psi, chi, phi, gamma, omega, nu, ierr);
      ASSERT_EQ(ierr, 0);
      // The zone axis toward the reflection: a reversed axis is turned back.
      EXPECT_EQ(uvw[2], 1.0f);
      Expect_Near3(To_Lab(Dbl(z1), omega, chi, phi), Lab_Vector(mono.lambda, gamma, nu), 1e-4,
                   "flat cone");
      // The zone axis (its phi-frame direction) lies horizontal at (cos g, -sin g, 0).
      const Mat3 G = ORBX_Vector_Algebra::Invert_Matrix3_Plain(fc::Mat3{
          {{UB[0][0], UB[1][0], UB[2][0]}, {UB[0][1], UB[1][1], UB[2][1]},
           {UB[0][2], UB[1][2], UB[2][2]}}});
      Vec3 n = Apply(G, uvw);
      const float nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (float& v : n) v /= nn;
      // The expected direction is horizontal and perpendicular to (sin g, cos g, 0), the
      // horizontal direction of the diffracted beam: cos g sin g - sin g cos g = 0. It is a unit
      // vector, hence the normalization above.
      Expect_Near3(To_Lab(Dbl(n), omega, chi, phi),
                   {std::cos(Rad(gamma)), -std::sin(Rad(gamma)), 0}, 1e-4, "zone axis");
      ++checked;
    }
  }
  EXPECT_EQ(checked, 8);
  // Failures: a null reflection and a null zone axis.
  Vec3 uvw{0, 0, 1};
  float psi = 5, chi = 5, phi = 5, gamma = 5, omega = 5, nu = 5;
  int ierr = 0;
  fc::Flat_Cone_Angles(mono.lambda, {0, 0, 0}, UB, uvw, psi, chi, phi, gamma, omega, nu, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(gamma, 0.0f);
  // A null reflection gives 1 and clears the angles, whereas a null zone axis, which defines no
  // layer, gives -1 even with a valid reflection.
  uvw = {0, 0, 0};
  fc::Flat_Cone_Angles(mono.lambda, Apply(UB, {1, 2, 1}), UB, uvw, psi, chi, phi, gamma, omega,
                       nu, ierr);
  EXPECT_EQ(ierr, -1);
}

}  // namespace
