// Linear restraints and the soft distance, angle and moment restraints as
// weighted observations of the normal equations, w = chi2/sigma^2: a
// restraint weighs as much as the data misfit of the cycle.
#include <cmath>
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "engine/least_squares/least_squares.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "text_math/orbx_numerics.h"

namespace Least_Squares {

namespace {

using Data_Model::Arrays;

// The rotations as coordinate triplets of the International Tables: row i
// gives x'_i.
constexpr Int33 Point_Operations[36] = {
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},    {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
    {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},  {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
    {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},    {{{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},
    {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},  {{{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},
    {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},    {{{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}},
    {{{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}},  {{{0, -1, 0}, {0, 0, -1}, {1, 0, 0}}},
    {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},   {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},
    {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},   {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
    {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},   {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
    {{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
    {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},   {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
    {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},   {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}},
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},    {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}},
    {{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},  {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
    {{{0, 1, 0}, {-1, 1, 0}, {0, 0, 1}}},   {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
    {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},   {{{1, -1, 0}, {0, -1, 0}, {0, 0, -1}}},
    {{{-1, 0, 0}, {-1, 1, 0}, {0, 0, -1}}}, {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},
    {{{-1, 1, 0}, {0, 1, 0}, {0, 0, -1}}},  {{{1, 0, 0}, {1, -1, 0}, {0, 0, -1}}}};

// Cell lengths and the cosines of the cell angles. Both methods expect components already
// multiplied by the cell lengths, so the metric matrix has ones on its diagonal and only the
// cosines appear. A caller with fractional differences has to scale them first.
struct Metric {
  float a, b, c, ca, cb, cg;
  // With cg = -0.5 and ca = cb = 0, u = v = (1, 1, 0) gives 1 + 1 - 0.5 * 2 = 1, the squared
  // length of a + b in a hexagonal cell of unit edge.
  float Dot(const Vec3& u, const Vec3& v) const {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2] + cg * (u[0] * v[1] + u[1] * v[0]) +
           cb * (u[0] * v[2] + u[2] * v[0]) + ca * (u[1] * v[2] + u[2] * v[1]);
  }
  // The metric matrix times u: Dot(u, v) equals the plain sum of G(u)[k] * v[k]. G(u) is therefore
  // half the gradient of Dot(u, u), and the distance, angle and moment derivatives are built from
  // it.
  Vec3 G(const Vec3& u) const {
    return {u[0] + cg * u[1] + cb * u[2], u[1] + cg * u[0] + ca * u[2],
            u[2] + cb * u[0] + ca * u[1]};
  }
};

Metric Phase_Metric_Of(Data_Model::Engine_Records& R, int p) {
  // The angles are stored in degrees. angles[0] lies between the second and third axes, which is
  // why ca multiplies the products of components 1 and 2 in Dot.
  const auto& cell = Data_Model::Phase(R, p).Phase_Cell;
  return {cell.lengths[0],
          cell.lengths[1],
          cell.lengths[2],
          ORBX_Numerics::Cosine_Degrees_sp(cell.angles[0]),
          ORBX_Numerics::Cosine_Degrees_sp(cell.angles[1]),
          ORBX_Numerics::Cosine_Degrees_sp(cell.angles[2])};
}

// sign(s) R(|s|) x + t.
Vec3 Image(int s, const Data_Model::Real3& t, const Vec3& x) {
  // The absolute value selects the rotation and the sign adds the inversion; operator 0 becomes
  // the identity through the clamp in Point_Operation. With operator 15 and no translation, (0.1,
  // 0.2, 0.3) becomes (0.2, -0.1, 0.3), and with -15 all three signs turn. The translation is
  // added after the sign, so it is never inverted.
  const Int33& rot = Point_Operation(std::abs(s));
  const float sg = s < 0 ? -1.0f : 1.0f;
  Vec3 y{};
  for (int i = 0; i < 3; ++i)
    y[static_cast<std::size_t>(i)] =
        sg * (rot[i][0] * x[0] + rot[i][1] * x[1] + rot[i][2] * x[2]) + t[i + 1];
  return y;
}

// sign(s) R^T g.
Vec3 Back(int s, const Vec3& g) {
  // The chain rule through Image: a gradient at the image is carried back to the stored atom by
  // the transposed rotation, and the translation drops out. For operator 15 the gradient (1, 0, 0)
  // becomes (0, 1, 0), because the image's first coordinate is the atom's second. Sign and
  // rotation have to be chosen exactly as in Image.
  const Int33& rot = Point_Operation(std::abs(s));
  const float sg = s < 0 ? -1.0f : 1.0f;
  Vec3 y{};
  for (int j = 0; j < 3; ++j)
    y[static_cast<std::size_t>(j)] = sg * (rot[0][j] * g[0] + rot[1][j] * g[1] + rot[2][j] * g[2]);
  return y;
}

// The normal-equation update of one atom's block (slots first..first+count-1).
void Update_Atom(Data_Model::Engine_Records& R, int atom, int first, int count, const float* e,
                 float w, float r, float D) {
  // One call adds the square block of one atom only. A distance or angle calls it once per atom,
  // and products between the parameters of different atoms are not formed.
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, atom);
  const int P = Data_Model::Global(R).NREF_Count;
  float d[3] = {};
  int q[3] = {};
  for (int k = 0; k < count; ++k) {
    q[k] = a.Atom_Numbers[first + k];
    // e holds the derivative times D, so the division completes it; distances pass D = d, moment
    // moduli their modulus, and gradients that are already complete pass 1. The code then turns a
    // derivative by the slot's value into one by the refined parameter.
    d[k] = e[k] * a.Atom_Codes[first + k] / D;
  }
  auto& vx = Arrays().VX;
  auto& rjac = Arrays().RJAC;
  for (int k = 0; k < count; ++k) {
    // Number 0 is a slot that is not refined, and numbers above P have no row in the system. Slots
    // sharing one number add up correctly: derivatives 1 and 2 on the same number give the
    // diagonal w * (1 + 2 + 2 + 4) = 9w, the square of their sum.
    if (q[k] == 0 || q[k] > P) continue;
    vx(q[k]) += w * r * d[k];
    for (int l = 0; l < count; ++l)
      if (q[l] != 0 && q[l] <= P) rjac(q[k], q[l]) += w * d[k] * d[l];
  }
}

// Slots 1 to 3 are the ones Update_Atom addresses with first = 1 and count = 3; the two must stay
// in step.
Vec3 Coordinates(Data_Model::Engine_Records& R, int atom) {
  const auto& v = Data_Model::Atom(R, atom).Atom_Values;
  return {v[1], v[2], v[3]};
}

}  // namespace

// Operators count from 1. Zero or less gives the identity and anything above 36 the last entry, so
// the table is never read outside its bounds. The reference points into a constant table and stays
// valid.
const Int33& Point_Operation(int n) { return Point_Operations[std::clamp(n, 1, 36) - 1]; }

void Apply_Linear_Restraints(float chi2) { Apply_Linear_Restraints(Data_Model::Records(), chi2); }

// Each restraint is one extra observation, the sum of coefficient times parameter compared with
// Value. Its derivatives are simply the coefficients, so no gradient has to be computed.
void Apply_Linear_Restraints(Data_Model::Engine_Records& R, float chi2) {
  Data_Model::Global_Control& g = Data_Model::Global(R);
  // Cleared before the early return, so that a run without restraints does not keep an earlier
  // sum.
  g.Chi2_Linear_Restraints = 0.0f;
  if (g.NLIN <= 0) return;
  auto& valx = Arrays().VALX;
  auto& vx = Arrays().VX;
  auto& rjac = Arrays().RJAC;
  const int P = g.NREF_Count;
  float sum = 0.0f;
  for (int i = 1; i <= std::min(g.NLIN, Data_Model::N_LINC); ++i) {
    Data_Model::Linear_Restraint& lr = g.Linear_Restraints[i];
    const int n = std::clamp(lr.N_Terms, 0, Data_Model::Max_Restraint_Terms);
    float value = 0.0f;
    // A term whose number lies outside the parameter arrays (a slip of the
    // control file) adds nothing instead of reading past them.
    for (int j = 1; j <= n; ++j) {
      // The value takes in parameters up to MaxPARAM, not just the P refined ones. A parameter
      // above P thus counts as a constant: it changes the misfit but receives no entry in vx or
      // rjac below.
      const int k = lr.Parameter[j];
      if (k >= 0 && k <= Data_Model::Limits().MaxPARAM) value += lr.Coefficient[j] * valx(k);
    }
    // Stored before the sigma test, so the value is available even for a restraint that carries no
    // weight.
    lr.Calculated = value;
    // A restraint without a positive sigma carries no weight, as a point of
    // no variance does: 1/sigma^2 would put infinities into the matrix.
    if (!(lr.Sigma > 0.0f)) continue;
    // With chi2 = 2 and sigma = 0.1 the weight is 200. A misfit d of 0.05 then adds 0.5 to the
    // sum, and a coefficient of 1 adds 10 to vx and 200 to its diagonal element.
    const float w = chi2 / (lr.Sigma * lr.Sigma);
    const float d = lr.Value - value;
    sum += w * d * d;
    for (int j = 1; j <= n; ++j) {
      const int k = lr.Parameter[j];
      if (k < 1 || k > P) continue;
      vx(k) += lr.Coefficient[j] * w * d;
      for (int l = 1; l <= n; ++l) {
        const int m = lr.Parameter[l];
        // Only elements with column m at or beyond row k are added here, whereas Update_Atom
        // writes both (k, l) and (l, k).
        if (m >= k && m <= P) rjac(k, m) += lr.Coefficient[l] * lr.Coefficient[j] * w;
      }
    }
  }
  g.Chi2_Linear_Restraints = sum;
}

void Restraint_Distance(const Vec3& x1, const Vec3& x2, float& d, Vec3& g1, Vec3& g2, int p,
                        int i) {
  Restraint_Distance(Data_Model::Records(), x1, x2, d, g1, g2, p, i);
}

// The gradients come back multiplied by d: g1 is d times the derivative of the distance by the
// fractional x1, and likewise g2. The caller completes them by handing d to Update_Atom as the
// divisor.
void Restraint_Distance(Data_Model::Engine_Records& R, const Vec3& x1, const Vec3& x2, float& d,
                        Vec3& g1, Vec3& g2, int p, int i) {
  const Metric m = Phase_Metric_Of(R, p);
  const Data_Model::Distance_Restraint_Record& rr = Data_Model::Phase(R, p).Distance_Restraint[i];
  const Vec3 x2i = Image(rr.Operator, rr.Translation, x2);
  // Fractional differences times the cell lengths, the form Metric expects. With a = 5, x1 = (0.3,
  // 0, 0), x2 = (0.1, 0, 0) and the identity, delta is (1, 0, 0), d is 1, g1 is (5, 0, 0) and g2
  // is (-5, 0, 0).
  const Vec3 delta = {m.a * (x1[0] - x2i[0]), m.b * (x1[1] - x2i[1]), m.c * (x1[2] - x2i[2])};
  d = std::sqrt(m.Dot(delta, delta));
  const Vec3 gd = m.G(delta);
  g1 = {m.a * gd[0], m.b * gd[1], m.c * gd[2]};
  // The second atom enters through its image and with a minus sign, so its gradient is the
  // negative of g1 taken back through the operator.
  const Vec3 back = Back(rr.Operator, g1);
  g2 = {-back[0], -back[1], -back[2]};
}

void Restraint_Angle(const Vec3& x1, const Vec3& x2, const Vec3& x3, float& theta, Vec3& g1,
                     Vec3& g2, Vec3& g3, int p, int i) {
  Restraint_Angle(Data_Model::Records(), x1, x2, x3, theta, g1, g2, g3, p, i);
}

void Restraint_Angle(Data_Model::Engine_Records& R, const Vec3& x1, const Vec3& x2,
                     const Vec3& x3, float& theta, Vec3& g1, Vec3& g2, Vec3& g3, int p, int i) {
  const Metric m = Phase_Metric_Of(R, p);
  const Data_Model::Angle_Restraint_Record& ar = Data_Model::Phase(R, p).Angle_Restraint[i];
  // Atom 2 is the vertex. Atom 1 is used where it stands; operator 1 belongs to atom 2 and
  // operator 2 to atom 3.
  const Vec3 x2i = Image(ar.Operators[1], ar.Translations[1], x2);
  const Vec3 x3i = Image(ar.Operators[2], ar.Translations[2], x3);
  const Vec3 u = {m.a * (x1[0] - x2i[0]), m.b * (x1[1] - x2i[1]), m.c * (x1[2] - x2i[2])};
  const Vec3 v = {m.a * (x3i[0] - x2i[0]), m.b * (x3i[1] - x2i[1]), m.c * (x3i[2] - x2i[2])};
  const float nu = std::sqrt(m.Dot(u, u)), nv = std::sqrt(m.Dot(v, v));
  const float c = m.Dot(u, v) / (nu * nv);
  theta = ORBX_Numerics::Arccos_Degrees_sp(c);
  // The exact gradient of the angle (the metric vectors G u, G v and the
  // full cosine term).
  const float S = -1.0f / std::sqrt(std::abs(1.0f - c * c));
  const Vec3 Gu = m.G(u), Gv = m.G(v);
  Vec3 hu{}, hv{};
  for (int k = 0; k < 3; ++k) {
    // The bracket is the derivative of c by u: the first term comes from the product u.v, the
    // second from the length of u in the denominator. hv is the same expression with u and v
    // exchanged.
    hu[static_cast<std::size_t>(k)] = S * (Gv[static_cast<std::size_t>(k)] / (nu * nv) -
                                           c * Gu[static_cast<std::size_t>(k)] / (nu * nu));
    hv[static_cast<std::size_t>(k)] = S * (Gu[static_cast<std::size_t>(k)] / (nu * nv) -
                                           c * Gv[static_cast<std::size_t>(k)] / (nv * nv));
  }
  // The derivatives so far are by the scaled components; multiplying by the cell lengths makes
  // them derivatives by fractional coordinates.
  const float scale[3] = {m.a, m.b, m.c};
  for (int k = 0; k < 3; ++k) {
    hu[static_cast<std::size_t>(k)] *= scale[k];
    hv[static_cast<std::size_t>(k)] *= scale[k];
  }
  g1 = hu;
  // The vertex appears in both u and v with a minus sign, so it takes the negative sum of the two
  // end gradients. With identity operators the three gradients add up to zero, as a common
  // translation leaves the angle unchanged.
  const Vec3 s2 = Back(ar.Operators[1], {hu[0] + hv[0], hu[1] + hv[1], hu[2] + hv[2]});
  g2 = {-s2[0], -s2[1], -s2[2]};
  g3 = Back(ar.Operators[2], hv);
}

void Soft_Restraints(float chi2) { Soft_Restraints(Data_Model::Records(), chi2); }

void Soft_Restraints(Data_Model::Engine_Records& R, float chi2) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  for (int p = 1; p <= g.NPHASE; ++p) {
    Data_Model::Phase_Record& ph = Data_Model::Phase(R, p);
    // Reset for every phase first, so a kind of restraint with none applied reports zeros and not
    // the figures of an earlier call.
    for (auto& st : ph.Restraint_Stats) st = {};
    // Distances.
    {
      double swr2 = 0, sr2 = 0;
      int n = 0;
      for (int i = 1; i <= std::min(ph.Dis, Data_Model::NCONST); ++i) {
        Data_Model::Distance_Restraint_Record& rr = ph.Distance_Restraint[i];
        const int a1 = rr.Atom_Numbers[1], a2 = rr.Atom_Numbers[2];
        if (a1 == 0 || a2 == 0) {
          Run_Services::Observer().Screen(" => Warning distance constraint: " + std::to_string(i) +
                                          " not applied!");
          continue;
        }
        const float w = chi2 / (rr.Sigma * rr.Sigma);
        float d;
        Vec3 g1, g2;
        Restraint_Distance(R, Coordinates(R, a1), Coordinates(R, a2), d, g1, g2, p, i);
        rr.Calculated = d;
        // Target minus calculated, the sign Update_Atom needs for the solved shift to move the
        // calculated value towards the target.
        const float r = rr.Target - d;
        swr2 += w * r * r;
        sr2 += r * r;
        ++n;
        Update_Atom(R, a1, 1, 3, g1.data(), w, r, d);
        Update_Atom(R, a2, 1, 3, g2.data(), w, r, d);
      }
      if (n > 0)
        ph.Restraint_Stats[Data_Model::Restraint_Distance] = {
            n, static_cast<float>(swr2 / n), static_cast<float>(std::sqrt(sr2 / n))};
    }
    // Angles.
    {
      double swr2 = 0, sr2 = 0;
      int n = 0;
      for (int i = 1; i <= std::min(ph.Ang, Data_Model::NCONST); ++i) {
        Data_Model::Angle_Restraint_Record& ar = ph.Angle_Restraint[i];
        const int a1 = ar.Atom_Numbers[1], a2 = ar.Atom_Numbers[2], a3 = ar.Atom_Numbers[3];
        if (a1 == 0 || a2 == 0 || a3 == 0) {
          Run_Services::Observer().Screen(" => Warning angle constraint: " + std::to_string(i) +
                                          " not applied!");
          continue;
        }
        const float w = chi2 / (ar.Sigma * ar.Sigma);
        float theta;
        Vec3 g1, g2, g3;
        Restraint_Angle(R, Coordinates(R, a1), Coordinates(R, a2), Coordinates(R, a3), theta, g1, g2,
                        g3, p, i);
        ar.Calculated = theta;
        const float r = ar.Target - theta;
        swr2 += w * r * r;
        sr2 += r * r;
        ++n;
        Update_Atom(R, a1, 1, 3, g1.data(), w, r, 1.0f);
        Update_Atom(R, a2, 1, 3, g2.data(), w, r, 1.0f);
        Update_Atom(R, a3, 1, 3, g3.data(), w, r, 1.0f);
      }
      if (n > 0)
        ph.Restraint_Stats[Data_Model::Restraint_Angle] = {n, static_cast<float>(swr2 / n),
                                                           static_cast<float>(std::sqrt(sr2 / n))};
    }
    // Moments.
    if (ph.Mom != 0) {
      double swr2 = 0, sr2 = 0;
      int n = 0;
      // The atoms of a phase occupy consecutive places in the common list, from first + 1 to first
      // + Nat.
      const int first = Data_Model::Phase_Atom_Offset(R, p);
      // Moment components are not scaled by the cell lengths, so the lengths are set to 1 and only
      // the cell angles shape the modulus.
      const Metric unit{
          1.0f, 1.0f, 1.0f, Phase_Metric_Of(R, p).ca, Phase_Metric_Of(R, p).cb, Phase_Metric_Of(R, p).cg};
      for (int a = first + 1; a <= first + ph.Nat; ++a) {
        const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, a);
        if (atom.N_t == Data_Model::Atom_Kind::Isotropic ||
            atom.N_t == Data_Model::Atom_Kind::Anisotropic)
          continue;
        const std::string_view code = std::string_view(atom.Atom_Label).substr(0, 2);
        // The loop does not stop at the first match: a restraint acts on each atom whose label
        // begins with its code, and an atom takes every restraint that names it.
        for (int i = 1; i <= std::min(ph.Mom, Data_Model::NCONST); ++i) {
          const Data_Model::Moment_Restraint_Record& mr = ph.Moment_Restraint[i];
          if (Data_Model::Cut_Field(mr.Item, 2) != ORBX_Kit::Trim_Right(code)) continue;
          const float w = chi2 / (mr.Sigma * mr.Sigma);
          float r;
          if (ph.JBT == Data_Model::Phase_Job::Magnetic ||
              ph.JBT == Data_Model::Phase_Job::Nuclear_Magnetic ||
              ph.JBT == Data_Model::Phase_Job::Displacement_Modes) {
            const Vec3 M = {atom.Atom_Values[6], atom.Atom_Values[7], atom.Atom_Values[8]};
            // On orthogonal axes M = (3, 4, 0) has modulus 5, and G(M) divided by 5 in Update_Atom
            // gives the derivatives (0.6, 0.8, 0).
            const float mod = std::sqrt(unit.Dot(M, M));
            r = mr.Target - mod;
            const Vec3 e = unit.G(M);
            Update_Atom(R, a, 6, 3, e.data(), w, r, mod);
          } else {
            // In the other jobs slot 6 alone is compared with the target, so there is a single
            // derivative, equal to 1.
            r = mr.Target - atom.Atom_Values[6];
            const float e = 1.0f;
            Update_Atom(R, a, 6, 1, &e, w, r, 1.0f);
          }
          swr2 += w * r * r;
          sr2 += r * r;
          ++n;
        }
      }
      if (n > 0)
        ph.Restraint_Stats[Data_Model::Restraint_Moment] = {n, static_cast<float>(swr2 / n),
                                                            static_cast<float>(std::sqrt(sr2 / n))};
    }
  }
}

}  // namespace Least_Squares
