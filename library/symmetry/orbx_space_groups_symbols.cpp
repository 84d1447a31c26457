// ORBX_Space_Groups: the geometric symbols of symmetry operations and the
// texts of their locations.
#include <cmath>
#include <string>

#include "orbx_space_groups_internal.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

using namespace Internal;

// ===========================================================================
// Symmetry-element symbols
// ===========================================================================

namespace {

bool Near(float a, float b) { return std::fabs(a - b) <= Element_Tolerance; }

// Coordinate j of the element is x0[j] + c[j] times a free parameter; n[j] is 1, 2 or 3 for the
// parameter x, y or z, and 0 where there is none.
struct Solution_Set {
  Real_Vector3 x0{};
  Real_Vector3 c{};
  Int_Vector3 n{};
};

// The points x with (A) x = b.
Solution_Set Solve(const Int_Matrix3& a, const Real_Vector3& b) {
  Solution_Set s;
  ORBX_Vector_Algebra::Solve_Linear_3x3(a, b, s.x0, s.c, s.n);
  return s;
}

// A fixed point satisfies W x + T = x, that is (W - I) x = -T, which is why callers pass Solve a
// negated translation.
Int_Matrix3 Minus_Identity_Added(const Int_Matrix3& w) {
  Int_Matrix3 m = w;
  for (std::size_t i = 0; i < 3; ++i) m[i][i] -= 1;
  return m;
}

std::string Location(const Solution_Set& s) {
  std::string t;
  Element_Location_Text(s.x0, s.c, s.n, t);
  return t;
}

// With no coefficients the three numbers are printed alone, so this also serves for glide and
// screw vectors.
std::string Point_Location(const Real_Vector3& p) {
  std::string t;
  Element_Location_Text(p, Real_Vector3{}, Int_Vector3{}, t);
  return t;
}

Real_Vector3 Minus(const Real_Vector3& v) { return {-v[0], -v[1], -v[2]}; }

// The sense of rotation about an axis: the determinant of (p1 - p0,
// q - p0, q' - p0), q a point off the axis and q' its image.
float Handedness(const Int_Matrix3& w, const Real_Vector3& t, const Solution_Set& axis) {
  const Real_Vector3 p0 = axis.x0;
  Real_Vector3 p1 = axis.x0;
  // p1 is the axis point one parameter unit further on, so p1 - p0 gives the direction of the
  // axis.
  for (std::size_t j = 0; j < 3; ++j)
    if (axis.n[j] != 0) p1[j] += axis.c[j];
  Real_Vector3 q{};  // the origin unless the axis gives a better point
  if (p1[0] > 0.0f) {
    q[2] = 0.5f * p1[2];
    q[1] = 0.7f * p1[1];
    q[0] = -(p1[1] * q[1] + p1[2] * q[2]) / p1[0];
  } else if (p1[1] > 0.0f) {
    q[0] = 0.5f * p1[0];
    q[2] = 0.7f * p1[2];
    q[1] = -(p1[0] * q[0] + p1[2] * q[2]) / p1[1];
  } else if (p1[2] > 0.0f) {
    q[0] = 0.5f * p1[0];
    q[1] = 0.7f * p1[1];
    q[2] = -(p1[0] * q[0] + p1[1] * q[1]) / p1[2];
  }
  // Coordinates equal to those of p0 are shifted by unequal amounts to bring q off the axis. For a
  // fourfold axis along z through the origin, q becomes (0.5, 1, 1.5); "-y,x,z" sends it to (-1,
  // 0.5, 1.5) and the determinant is 1.25, a positive sense.
  if (Near(q[0], p0[0])) q[0] = q[0] * q[0] + 0.5f;
  if (Near(q[1], p0[1])) q[1] = q[1] * q[1] + 1.0f;
  if (Near(q[2], p0[2])) q[2] = q[2] * q[2] + 1.5f;
  const Real_Vector3 qi = Apply_Symmetry_Op({w, t}, q);
  const Real_Matrix3 m = {Difference(p1, p0), Difference(q, p0), Difference(qi, p0)};
  return ORBX_Vector_Algebra::Determinant_Real3(m);
}

std::string Order_Text(int h) { return std::to_string(h); }

}  // namespace

void Element_Location_Text(const Real_Vector3& X0, const Real_Vector3& C, const Int_Vector3& N,
                           std::string& Text) {
  Real_Vector3 c = C;
  // The parameters are free, so all coefficients can be doubled together to avoid halves: (1/2, 1,
  // 0) is written as x,2x,0. The break keeps this to one doubling.
  for (float x : C)
    if (Fraction_Text(x).find("1/2") != std::string::npos) {
      for (float& y : c) y *= 2.0f;
      break;
    }
  std::string t;
  for (std::size_t j = 0; j < 3; ++j) {
    std::string part;
    if (std::fabs(c[j]) <= Element_Tolerance) {
      part = std::string(Trim_Left(Fraction_Text(X0[j])));
      if (!part.empty() && part[0] == '+') part.erase(0, 1);
    } else {
      part = std::string(Trim_Left(Fraction_Text(c[j])));
      // A coefficient of one is not written: "+1" becomes nothing and "-1" a bare minus, giving
      // "x" or "-x".
      if (Near(std::fabs(c[j]), 1.0f)) {
        if (part.rfind("+1", 0) == 0)
          part.erase(0, 2);
        else if (part.rfind("-1", 0) == 0)
          part = "-" + part.substr(2);
      } else if (!part.empty() && part[0] == '+') {
        part.erase(0, 1);
      }
      if (N[j] >= 1 && N[j] <= 3) part += static_cast<char>('x' + N[j] - 1);
      // The constant follows with its sign, as in "x+1/4".
      if (std::fabs(X0[j]) > Element_Tolerance) part += Trim_Left(Fraction_Text(X0[j]));
    }
    t += part;
    if (j < 2) t += ", ";
  }
  Text = Without_Blanks(t);
}

void Symmetry_Element_Symbol(const Int_Matrix3& W, const Real_Vector3& T, std::string& Symbol) {
  Symbol.clear();
  // Any earlier error is lost here, so callers must test for it before they call. A rotation type
  // not handled below leaves Symbol empty.
  Reset_Symmetry_Error();
  const int h = Rotation_Type(W);
  const Int_Matrix3 wi = Minus_Identity_Added(W);
  // The image of the translation: W T + T.
  const Real_Vector3 wt_t = Apply_Symmetry_Op({W, T}, T);
  switch (h) {
    case 1:
      if (std::fabs(T[0]) + std::fabs(T[1]) + std::fabs(T[2]) <= 3.0f * Element_Tolerance)
        Symbol = "1";
      else
        Symbol = "t (" + Point_Location(T) + ")";
      return;
    case -1:
      // x = -x + T puts the centre at T/2.
      Symbol = "-1 " + Point_Location(Scaled(T, 0.5f));
      return;
    case -2: {
      // A reflection applied twice is a pure translation by twice the glide vector. For
      // "x+1/2,-y+1/2,z" that is (1, 0, 0), so g is (1/2, 0, 0); the rest of T, (0, 1/2, 0),
      // places the plane at y = 1/4 and the symbol is "a x,1/4,z".
      const Real_Vector3 g = Scaled(wt_t, 0.5f);
      const Solution_Set plane = Solve(wi, Minus(Difference(T, g)));
      if (Near_Modulo_Integers(g, {0.0f, 0.0f, 0.0f})) {
        Symbol = "m " + Location(plane);
        return;
      }
      // Glide letters name the glide vector modulo lattice translations.
      char letter = 'g';
      if (Near_Modulo_Integers(g, {0.5f, 0.0f, 0.0f})) letter = 'a';
      if (Near_Modulo_Integers(g, {0.0f, 0.5f, 0.0f})) letter = 'b';
      if (Near_Modulo_Integers(g, {0.0f, 0.0f, 0.5f})) letter = 'c';
      for (const Real_Vector3& p : {Real_Vector3{0.5f, 0.5f, 0.0f}, Real_Vector3{0.0f, 0.5f, 0.5f},
                                    Real_Vector3{0.5f, 0.0f, 0.5f}, Real_Vector3{0.5f, 0.5f, 0.5f}})
        if (Near_Modulo_Integers(g, p)) letter = 'n';
      // A diamond glide: each component 0 or a quarter (modulo 1, taken in
      // (-1/2, 1/2]), at least two of them quarters.  Quarter glides occur
      // only in centred lattices, where both senses along a diagonal are the
      // same glide, so the signs do not matter.
      int quarters = 0;
      bool d = true;
      for (float r : Reduced_Into_Cell(g)) {
        if (r > 0.5f) r -= 1.0f;
        if (Near(std::fabs(r), 0.25f))
          ++quarters;
        else if (!Near(r, 0.0f))
          d = false;
      }
      if (d && quarters >= 2) letter = 'd';
      if (letter == 'a' || letter == 'b' || letter == 'c')
        Symbol = std::string(1, letter) + " " + Location(plane);
      else
        Symbol = std::string(1, letter) + " (" + Point_Location(g) + ") " + Location(plane);
      return;
    }
    case -3:
    case -4:
    case -6: {
      const Solution_Set point = Solve(wi, Minus(T));
      const Solution_Set axis = Solve(Minus_Identity_Added(Product(W, W)), Minus(wt_t));
      // The test is the reverse of the one for proper rotations, because the inversion carries the
      // image of q to the opposite side of the axis.
      const char sense = Handedness(W, T, axis) <= 0.0f ? '+' : '-';
      Symbol = Order_Text(h) + sense + " " + Location(axis) + "; " + Location(point);
      return;
    }
    case 2:
    case 3:
    case 4:
    case 6: {
      // s adds up T, W T and so on to the power h - 1, the translation of the operation applied h
      // times; divided by h it is the screw part. For "-x+1/2,-y,z+1/2" s is (0, 0, 1) and sigma
      // (0, 0, 1/2).
      Real_Vector3 s = T;
      Int_Matrix3 power = Identity3;
      for (int k = 1; k < h; ++k) {
        power = Product(power, W);
        const Real_Vector3 p = Product(power, T);
        for (std::size_t i = 0; i < 3; ++i) s[i] += p[i];
      }
      const float inv = 1.0f / static_cast<float>(h);
      const Real_Vector3 sigma = {s[0] * inv, s[1] * inv, s[2] * inv};
      const bool screw = !Near_Modulo_Integers(sigma, {0.0f, 0.0f, 0.0f});
      // Without sigma the remaining motion is a plain rotation with a line of fixed points; with a
      // screw part left in, no point would be fixed. The example above leaves (1/2, 0, 0) and
      // gives "2 (0,0,1/2) 1/4,0,z".
      const Solution_Set axis = Solve(wi, Minus(Difference(T, sigma)));
      std::string head = Order_Text(h);
      // A twofold rotation is the same in both senses, so it gets no sign.
      if (h != 2) head += Handedness(W, T, axis) > 0.0f ? '+' : '-';
      Symbol = head + " " + (screw ? "(" + Point_Location(sigma) + ") " : std::string()) +
               Location(axis);
      return;
    }
    default:
      return;
  }
}

void Operator_Element_Symbol(const Symmetry_Operator& Op, std::string& Symbol) {
  Symmetry_Element_Symbol(Op.Rotation, Op.Translation, Symbol);
}

void Symbol_Of_Operator_Text(std::string_view Text, std::string& Symbol) {
  Int_Matrix3 w{};
  Real_Vector3 t{};
  Parse_Operator_Text(Text, 1, w, &t, false);
  // Returns before the call below, which would reset the error; the caller finds an empty symbol
  // and the flag still set.
  if (Symmetry_Error) {
    Symbol.clear();
    return;
  }
  Symmetry_Element_Symbol(w, t, Symbol);
}

}  // namespace ORBX_Space_Groups
