// UB matrix from two reflections in the horizontal plane, or from a
// reflection and a zone axis, and the listing of what a UB matrix says.
#include <algorithm>
#include <cmath>
#include <string>

#include "orbx_four_circle_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Four_Circle {

using namespace Internal;

namespace {

// With the reciprocal metric this is the scalar product of two reflections given by their indices;
// for a = b it is 1/d squared.
float Metric_Product(const Mat3& g, const Vec3& a, const Vec3& b) { return Dot(a, Apply(g, b)); }

// The vector of length q and Bragg angle theta in diffraction position at
// sample rotation omega (chi = phi = 0), in the phi-axis frame.
Vec3 Horizontal_Vector(float q, float theta, float omega) {
  // The same vector as Lab_Scattering_Vector gives for gamma = 2 theta and nu = 0. After the
  // rotation back its azimuth is omega - theta, on which the omega formulas of both UB functions
  // rest.
  const Vec3 v{q * Cosd(theta), -q * Sind(theta), 0.0f};
  Vec3 out;
  Rotate_Z_Inverse(v, omega, out);
  return out;
}

struct Pair_Geometry {
  float q1, q2, theta1, theta2, alpha12;
};

// Lengths and mutual angle come from the cell alone, the Bragg angles also from lambda. Neither
// reflection may be zero, since alpha12 divides by both lengths. alpha12 has no sign, so the
// callers decide which vector lies ahead.
Pair_Geometry Pair_Of(float lambda, const ORBX_Cell::Cell_Type& cell, const Vec3& h1,
                      const Vec3& h2) {
  Pair_Geometry p{};
  p.q1 = std::sqrt(Metric_Product(cell.GR, h1, h1));
  p.q2 = std::sqrt(Metric_Product(cell.GR, h2, h2));
  p.theta1 = Asind(0.5f * lambda * p.q1);
  p.theta2 = Asind(0.5f * lambda * p.q2);
  p.alpha12 = Acosd(Metric_Product(cell.GR, h1, h2) / (p.q1 * p.q2));
  return p;
}

bool Null(const Vec3& v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

bool Proportional(const Vec3& a, const Vec3& b) {
  // Two zero vectors count as proportional without asking the library.
  if (Null(a) && Null(b)) return true;
  return ORBX_Numerics::Real_Vectors_Proportional(a, b, 3);
}

Vec3 As_Real(const ORBX_Cell::Int3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// Lengths and angles of the cell whose metric is g.
std::array<float, 6> Cell_Of_Metric(const Mat3& g) {
  const float a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
  return {a, b, c, Acosd(g[1][2] / (b * c)), Acosd(g[2][0] / (c * a)), Acosd(g[0][1] / (a * b))};
}

}  // namespace

// Finds the rotation that carries the crystal frame of h1, h2 onto the laboratory frame of l1, l2,
// and applies it after B. The direction of h1 is matched exactly; h2 only fixes the plane, so a
// mismatch between the two angles falls wholly on h2.
void UB_From_Frames(const Mat3& B, const Vec3& h1, const Vec3& h2, const Vec3& l1,
                    const Vec3& l2, Mat3& UB, int& ierr) {
  // Working copies, since Frame_From_Vector overwrites both vectors it is given.
  Vec3 c1 = Apply(B, h1), c2 = Apply(B, h2);
  Vec3 m1 = l1, m2 = l2;
  Mat3 Mc{}, Ml{};
  Frame_From_Vector(c1, c2, Mc, ierr);
  // Runs only after a success, or it would overwrite the first error with its own result.
  if (ierr == 0) Frame_From_Vector(m1, m2, Ml, ierr);
  if (ierr != 0) {
    ierr = -1;
    UB = Mat3{};
    return;
  }
  // Mc is orthonormal, so its transpose is its inverse.
  UB = Product(Product(Ml, Transposed(Mc)), B);
  ierr = 0;
}

namespace {

// UB of two reflections and their laboratory vectors, with the outcome.
void UB_Of_Pair(const ORBX_Cell::Cell_Type& cell, const Vec3& h1, const Vec3& h2, const Vec3& l1,
                const Vec3& l2, Mat3& UB, bool& ok, std::string& message) {
  int ierr = 0;
  // Touches ok and message only on failure, so both callers set them to success values before they
  // come here.
  UB_From_Frames(cell.BL_M, h1, h2, l1, l2, UB, ierr);
  if (ierr != 0) {
    ok = false;
    message = "Error in the calculation of UB-matrix ";
  }
}

}  // namespace

// omega is the sample rotation at which h2 diffracts; the rotation for h1 is derived. Both vectors
// are laid in the horizontal plane with chi = phi = 0.
void UB_From_Two_Reflections(float lambda, const ORBX_Cell::Cell_Type& cell, const Vec3& h1,
                             const Vec3& h2, float omega, Mat3& UB, bool& ok,
                             std::string& message) {
  ok = true;
  message.clear();
  if (Proportional(h1, h2)) {
    ok = false;
    message = "The two provided reflections are co-linear, no UB-matrix can be calculated";
    return;
  }
  const Pair_Geometry p = Pair_Of(lambda, cell, h1, h2);
  const Vec3 l2 = Horizontal_Vector(p.q2, p.theta2, omega);
  // Puts h1 ahead of h2 by alpha12 in azimuth. With omega = 10, alpha12 = 90, theta1 = 15 and
  // theta2 = 20, omega1 is 95; the azimuths are 95 - 15 = 80 and 10 - 20 = -10, which are 90
  // apart.
  const float omega1 = omega + p.alpha12 + p.theta1 - p.theta2;
  const Vec3 l1 = Horizontal_Vector(p.q1, p.theta1, omega1);
  UB_Of_Pair(cell, h1, h2, l1, l2, UB, ok, message);
}

// Here omega belongs to the given reflection r, and the second reflection is picked from the plane
// normal to plane.n. The basis found for that plane is left in plane for the caller.
void UB_From_Reflection_Plane(float lambda, const ORBX_Cell::Cell_Type& cell,
                              ORBX_Cell::Plane_Basis& plane, const Vec3& r, float omega,
                              Mat3& UB, bool& ok, std::string& message) {
  ok = true;
  message.clear();
  const Vec3 uvw = As_Real(plane.n);
  // A reflection lies in the zone when hu + kv + lw = 0; the tolerance leaves room for indices
  // that are not whole numbers.
  if (std::fabs(Dot(uvw, r)) > 0.01f) {
    ok = false;
    message = "The given reflection: " + Format_IO::Write("(3f8.3)", r[0], r[1], r[2]) +
              " is not perpendicular to: " + Format_IO::Write("(3f8.3)", uvw[0], uvw[1], uvw[2]);
    return;
  }
  // Copied because the call below receives the same plane as its result.
  const ORBX_Cell::Int3 zone = plane.n;
  bool found = false;
  ORBX_Cell::Plane_Lattice_Basis(1.0f, zone, cell, plane, found);
  if (!found) {
    ok = false;
    message = "Error in the calculation of reflection plane ";
    return;
  }
  Vec3 h2 = As_Real(plane.v1);
  // A partner parallel to r would fix no orientation. The two basis vectors are independent, so
  // when v1 is parallel to r, v2 is not.
  if (Proportional(r, h2)) h2 = As_Real(plane.v2);
  const Pair_Geometry p = Pair_Of(lambda, cell, r, h2);
  const Vec3 l1 = Horizontal_Vector(p.q1, p.theta1, omega);
  // Here the second vector is ahead: its azimuth omega2 - theta2 equals omega - theta1 + alpha12.
  // In UB_From_Two_Reflections it is the first.
  const float omega2 = omega + p.alpha12 - p.theta1 + p.theta2;
  const Vec3 l2 = Horizontal_Vector(p.q2, p.theta2, omega2);
  UB_Of_Pair(cell, r, h2, l1, l2, UB, ok, message);
}

void Write_UB_Info(const Mat3& UB, std::optional<int> unit, std::array<float, 6>* direct_cell,
                   std::array<float, 6>* reciprocal_cell) {
  // The rotation part of UB cancels in this product, so the cell follows whatever the crystal's
  // orientation. What is left is the reciprocal metric, and its inverse is the direct one.
  const Mat3 g_star = Product(Transposed(UB), UB);
  const std::array<float, 6> recip = Cell_Of_Metric(g_star);
  const Mat3 g = ORBX_Vector_Algebra::Invert_Matrix3_Plain(g_star);
  const std::array<float, 6> direct = Cell_Of_Metric(g);
  if (direct_cell) *direct_cell = direct;
  if (reciprocal_cell) *reciprocal_cell = recip;
  // The cells are handed back before this test, so a call without a unit computes them and prints
  // nothing.
  if (!unit) return;
  const int u = *unit;
  const auto line = [u](const std::string& text) { File_Units::Write_Line(u, text); };
  line(" ");
  line(" => Parameters deduced from the UB matrix ");
  line(" => Direct     cell dimensions: " +
       Format_IO::Write("(3f12.5,4x,3f9.4)", direct[0], direct[1], direct[2], direct[3],
                        direct[4], direct[5]));
  line(" => Reciprocal cell dimensions: " +
       Format_IO::Write("(3f12.8,4x,3f9.4)", recip[0], recip[1], recip[2], recip[3], recip[4],
                        recip[5]));
  line(" ");
  line(" =>  Inverse of UB-Matrix ");
  line(" ");
  line("             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)");
  // Column j holds the indices of the unit vector along laboratory axis X, Y or Z; each printed
  // row is one index.
  const Mat3 ub_inv = ORBX_Vector_Algebra::Invert_Matrix3_Plain(UB);
  const char* const index_labels[] = {"          H", "          K", "          L"};
  for (int i = 0; i < 3; ++i)
    line(index_labels[i] +
         Format_IO::Write("(3f14.8)", ub_inv[i][0], ub_inv[i][1], ub_inv[i][2]));
  Mat3 angles{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Component i of reciprocal axis j over that axis's length, which is the cosine of the angle
      // between them: 0.1 over 0.2 gives 0.5 and 60 degrees.
      const float x = UB[i][j] / recip[j];
      if (x > 1.0f) {
        line(" Error x >1.0! Values of x,ub,acal: " +
             Format_IO::Write("(3f12.4)", x, UB[i][j], direct[i]));
      }
      // A ratio beyond +-1 (rounding of a matrix with an axis along a
      // laboratory axis) is the angle 0 or 180.
      angles[i][j] = Acosd(std::clamp(x, -1.0f, 1.0f));
    }
  }
  line(" ");
  line("    With all diffractometer angles set to 0, the angles between the ");
  line("    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...");
  const char* const axis_labels[] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (",
                                     "    (A*-Z  B*-Z  C*-Z)  ("};
  for (int i = 0; i < 3; ++i)
    line(axis_labels[i] + Format_IO::Write("(3f12.4)", angles[i][0], angles[i][1], angles[i][2]) +
         ")");
}

}  // namespace ORBX_Four_Circle
