// Magnetic structure factors of phases described by magnetic symmetry
// operators, with the moments of each atom given as Fourier components R
// and I (crystallographic or spherical) or as a helix in real space.
//
// F_M = sum_j w_j f sum_g M_g (R_j - i s I_j) e^(i phi_g) T_g, phi_g = 2 pi
// [s_k (phase shift_g + MagPh_j) + h.(R_g x_j + t_g)], w_j = T_iso 0.2696
// occ <j0>; a centric phase (c = 2) keeps the real part of twice the
// cosine sums applied to R.  The intensity is |M_perp|^2 = |M|^2 - (e.M)^2.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "magnetic_sf_internal.h"
#include "structure_factors_internal.h"
#include "symmetry/orbx_space_groups.h"

namespace Structure_Factors {

// Turns a Cartesian vector into components along the unit vectors of the crystal axes: the matrix
// gives multiples of the cell edges, and the factor a_i turns these into the moment's own units.
Real3 Crystal_Components(const Data_Model::Phase_Record& ph, const Magnetic_Cell& cell,
                         const Real3& v) {
  Real3 m{};
  for (int i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (int j = 0; j < 3; ++j) s += ph.Work_Orth_Cr(i + 1, j + 1) * v[static_cast<std::size_t>(j)];
    m[static_cast<std::size_t>(i)] = cell.a[static_cast<std::size_t>(i)] * s;
  }
  return m;
}

// A moment of modulus 1 at azimuth phi and polar angle theta (degrees), and
// its derivatives by the two angles per degree.
void Spherical_Unit(float phi, float theta, Real3& u, Real3& du_phi, Real3& du_theta) {
  // At phi = 90 and theta = 90 this gives u = (0, 1, 0), du_phi = (-0.01745, 0, 0) and du_theta =
  // (0, 0, -0.01745), up to rounding. The factor Degree in the derivatives matches parameters kept
  // in degrees.
  constexpr float Degree = 0.017453292f;
  const float sp = std::sin(phi * Degree), cp = std::cos(phi * Degree);
  const float st = std::sin(theta * Degree), ct = std::cos(theta * Degree);
  u = {st * cp, st * sp, ct};
  du_phi = {-st * sp * Degree, st * cp * Degree, 0.0f};
  du_theta = {ct * cp * Degree, ct * sp * Degree, -st * Degree};
}

namespace {

constexpr float Two_Pi = 6.2831855f;
constexpr float Degree = 0.017453292f;

using M3 = std::array<std::array<float, 3>, 3>;

// The derivative of the prepared components (R, I) of an atom by one
// parameter slot.
struct Moment_Derivative {
  // The slot is the index in Atom_Values, and the same index finds the parameter number and code
  // of the atom.
  int slot = 0;
  Real3 dR{}, dI{};
};

// The moments of one atom in crystallographic components, with their
// derivatives by the moment parameters that are refined.
struct Prepared_Moment {
  Real3 R{}, I{};
  std::vector<Moment_Derivative> d;
};

// Chooses how atom slots 6 to 11 are read: as components of R and I, as modulus and two angles for
// each of them, or as two moduli followed by the angles Chi, Phi and Theta, where slot 11 is not
// used.
enum class Moment_Model { Components, Spherical, Helix };


Real3 Scaled(const Real3& v, float s) { return {v[0] * s, v[1] * s, v[2] * s}; }

void Prepare_Moment(const Data_Model::Phase_Record& ph, const Magnetic_Cell& cell,
                    const Data_Model::Atom_Param_Record& atom, Moment_Model model, bool wanted,
                    Prepared_Moment& out) {
  const auto& v = atom.Atom_Values;
  const auto refined = [&](int slot) { return wanted && atom.Atom_Numbers[slot] != 0; };
  out.d.clear();
  switch (model) {
    case Moment_Model::Components: {
      out.R = {v[6], v[7], v[8]};
      out.I = {v[9], v[10], v[11]};
      for (int q = 0; q < 3; ++q) {
        if (refined(6 + q)) {
          Moment_Derivative d{6 + q};
          // A component enters R directly, so its derivative is the unit vector along that
          // component.
          d.dR[static_cast<std::size_t>(q)] = 1.0f;
          out.d.push_back(d);
        }
        if (refined(9 + q)) {
          Moment_Derivative d{9 + q};
          d.dI[static_cast<std::size_t>(q)] = 1.0f;
          out.d.push_back(d);
        }
      }
      break;
    }
    case Moment_Model::Spherical: {
      // Modulus, azimuth, polar angle of R (6-8) and I (9-11).
      for (int part = 0; part < 2; ++part) {
        const int s0 = 6 + 3 * part;
        Real3 u, dphi, dtheta;
        // Slot s0 holds the modulus, s0 + 1 the azimuth and s0 + 2 the polar angle; s0 is 6 for R
        // and 9 for I.
        Spherical_Unit(v[s0 + 1], v[s0 + 2], u, dphi, dtheta);
        const Real3 unit = Crystal_Components(ph, cell, u);
        const Real3 m = Scaled(unit, v[s0]);
        (part == 0 ? out.R : out.I) = m;
        // The derivative by the modulus is the unit moment itself, so it stays defined at modulus
        // zero, while both angle derivatives vanish there.
        const Real3 dd[3] = {unit, Scaled(Crystal_Components(ph, cell, dphi), v[s0]),
                             Scaled(Crystal_Components(ph, cell, dtheta), v[s0])};
        for (int k = 0; k < 3; ++k) {
          if (!refined(s0 + k)) continue;
          Moment_Derivative d{s0 + k};
          (part == 0 ? d.dR : d.dI) = dd[k];
          out.d.push_back(d);
        }
      }
      break;
    }
    case Moment_Model::Helix: {
      // u and v: the x and y axes turned by Chi about z, Theta about y and
      // Phi about z; R = Mr u, I = Mi v.
      const float mr = v[6], mi = v[7];
      const float sc = std::sin(v[8] * Degree), cc = std::cos(v[8] * Degree);
      const float sp = std::sin(v[9] * Degree), cp = std::cos(v[9] * Degree);
      const float st = std::sin(v[10] * Degree), ct = std::cos(v[10] * Degree);
      // u and w are the first two columns of Rz(Phi) Ry(Theta) Rz(Chi). With all angles zero they
      // are the x and y axes, and they stay perpendicular unit vectors for any angles.
      const Real3 u{cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -st * cc};
      const Real3 w{-cp * ct * sc - sp * cc, -sp * ct * sc + cp * cc, st * sc};
      // d/dChi, d/dPhi, d/dTheta of u and v (per radian).
      const Real3 du[3] = {{-cp * ct * sc - sp * cc, -sp * ct * sc + cp * cc, st * sc},
                           {-sp * ct * cc - cp * sc, cp * ct * cc - sp * sc, 0.0f},
                           {-cp * st * cc, -sp * st * cc, -ct * cc}};
      // The rows follow the slots 8, 9 and 10, that is Chi, Phi and Theta, and the loop below
      // relies on that order. Turning by Chi mixes the two axes: du[0] equals w and dv[0] equals
      // -u.
      const Real3 dv[3] = {{-cp * ct * cc + sp * sc, -sp * ct * cc - cp * sc, st * cc},
                           {sp * ct * sc - cp * cc, -cp * ct * sc - sp * cc, 0.0f},
                           {cp * st * sc, sp * st * sc, ct * sc}};
      // The moduli are applied after the conversion, so uc and vc serve both as directions and as
      // the derivatives by the two moduli.
      const Real3 uc = Crystal_Components(ph, cell, u), vc = Crystal_Components(ph, cell, w);
      out.R = Scaled(uc, mr);
      out.I = Scaled(vc, mi);
      if (refined(6)) out.d.push_back({6, uc, {}});
      if (refined(7)) out.d.push_back({7, {}, vc});
      // One angle turns both axes, so each entry carries a dR and a dI; the factor Degree converts
      // from per radian to per degree.
      for (int k = 0; k < 3; ++k)
        if (refined(8 + k))
          out.d.push_back({8 + k, Scaled(Crystal_Components(ph, cell, du[k]), mr * Degree),
                           Scaled(Crystal_Components(ph, cell, dv[k]), mi * Degree)});
      break;
    }
  }
}

M3 To_M3(const Int33& m) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          static_cast<float>(m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
  return r;
}

M3 Product(const M3& a, const M3& b) {
  M3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

Real3 Apply(const M3& m, const Real3& v) {
  Real3 r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// The sums of one atom over the operators: C = sum M cos(phi) T, S = sum M
// sin(phi) T, and the same weighted by the phase's derivative by each
// coordinate (2 pi HR_q).
struct Atom_Sums {
  // Cq and Sq are filled only when derivatives are wanted and otherwise stay zero.
  M3 C{}, S{};
  std::array<M3, 3> Cq{}, Sq{};
};

void Accumulate(M3& acc, const M3& m, float f) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) acc[i][j] += m[i][j] * f;
}

// (Re, Im) of w f (X R + s Y I, Y R - s X I) for the centric rule: with c
// = 2 the real part c X R only.
void Contribution(const M3& X, const M3& Y, const Real3& R, const Real3& I, float s, int c,
                  float wf, Real3& re, Real3& im) {
  // The four products come from (X + iY)(R - i s I) = (X R + s Y I) + i (Y R - s X I).
  const Real3 XR = Apply(X, R), YR = Apply(Y, R), XI = Apply(X, I), YI = Apply(Y, I);
  for (std::size_t q = 0; q < 3; ++q) {
    if (c == 1) {
      re[q] = wf * (XR[q] + s * YI[q]);
      im[q] = wf * (YR[q] - s * XI[q]);
    } else {
      re[q] = wf * c * XR[q];
      im[q] = 0.0f;
    }
  }
}

// d(re, im) of the contribution when every phase phi_g moves by a_g: X ->
// -Y_a, Y -> X_a in the formula above (c = 2: -c Y_a R).
void Phase_Derivative(const M3& Xa, const M3& Ya, const Real3& R, const Real3& I, float s, int c,
                      float wf, Real3& re, Real3& im) {
  // Moving the phases turns cos into -sin and sin into cos, so the swapped sums can go through
  // Contribution unchanged, and the centric rule is applied in one place for values and
  // derivatives alike.
  M3 minus_Ya = Ya;
  for (auto& row : minus_Ya)
    for (float& e : row) e = -e;
  Contribution(minus_Ya, Xa, R, I, s, c, wf, re, im);
}

// One derivative of F_M by a refined parameter. The entries wait until all atoms are summed,
// because the intensity is quadratic in F_M and its gradient needs the complete sum.
struct Derivative_Entry {
  int number = 0;
  float multiplier = 0.0f;
  Real3 re{}, im{};
};

// Steps 8 and 9 of every member: |M_perp|^2 of F_M (only its real part
// when `centric` is not 1), F_M in Mhv, and the chain rule through the
// entries' derivatives of F_M.
void Finish(const Data_Model::Pattern_Calculation& c, const Data_Model::Phase_Record& ph, int r,
            const Magnetic_Cell& cell, const Real3& h, float s2, int centric, bool mhv_ok,
            Real3 re_F, Real3 im_F, const std::vector<Derivative_Entry>* entries, float& result) {
  auto& mhv = c.arrays.Mhv;
  // The vector is stored before the imaginary part may be dropped below, so Mhv keeps it even when
  // the intensity does not use it. Mult_Factor scales amplitudes, its square the intensity.
  if (mhv_ok)
    for (int i = 1; i <= 3; ++i)
      mhv(i, r, c.p) = std::complex<float>(re_F[static_cast<std::size_t>(i - 1)],
                                           im_F[static_cast<std::size_t>(i - 1)]) *
                       ph.Mult_Factor;
  // The cosines are stored by angle: element 0 belongs to axes 2 and 3, element 1 to axes 1 and 3,
  // element 2 to axes 1 and 2.
  const float g12 = cell.cos_angle[2], g13 = cell.cos_angle[1], g23 = cell.cos_angle[0];
  // The scalar product for components along unit axis vectors that need not be perpendicular. With
  // g12 = -0.5 and the other cosines zero, (1, 1, 0) has squared length 1 + 1 - 1 = 1.
  const auto metric_dot = [&](const Real3& u, const Real3& v) {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2] + g12 * (u[0] * v[1] + u[1] * v[0]) +
           g13 * (u[0] * v[2] + u[2] * v[0]) + g23 * (u[1] * v[2] + u[2] * v[1]);
  };
  if (centric != 1) im_F = {};
  float P = 0.0f, Q = 0.0f;
  for (std::size_t i = 0; i < 3; ++i) {
    // Dividing by the edge turns components along unit axes into lattice fractions, so h can be
    // applied directly. P and Q are then the projections on the scattering vector times its
    // length.
    P += h[i] * re_F[i] / cell.a[i];
    Q += h[i] * im_F[i] / cell.a[i];
  }
  const float M2 = metric_dot(re_F, re_F) + metric_dot(im_F, im_F);
  const float mult2 = static_cast<float>(ph.Mult_Factor_Sq);
  // The squared length of the reciprocal vector is 4 s2, which explains 0.25 / s2; s2 must not be
  // zero. For a cubic edge of 10, h = (1, 0, 0), s2 = 0.0025 and F = (3, 4, 0): M2 = 25, P = 0.3,
  // and 25 - 9 = 16 remains, the square of the perpendicular 4.
  result = (M2 - 0.25f * (P * P + Q * Q) / s2) * mult2;
  if (!entries || entries->empty()) return;
  Real3 dR{}, dI{};
  // The same metric as in metric_dot, written as rows, because the gradient needs the metric
  // applied to F_M component by component.
  const Real3 row_g[3] = {{1.0f, g12, g13}, {g12, 1.0f, g23}, {g13, g23, 1.0f}};
  for (std::size_t i = 0; i < 3; ++i) {
    float sr = 0.0f, si = 0.0f;
    for (std::size_t j = 0; j < 3; ++j) sr += row_g[i][j] * re_F[j], si += row_g[i][j] * im_F[j];
    // dR and dI are the gradient of |M_perp|^2 by the real and imaginary parts of F_M. dI is zero
    // for a centric phase, in line with the imaginary part left out of the intensity.
    dR[i] = 2.0f * (sr - h[i] / cell.a[i] * 0.25f / s2 * P);
    dI[i] = centric == 1 ? 2.0f * (si - h[i] / cell.a[i] * 0.25f / s2 * Q) : 0.0f;
  }
  // Parameter numbers count from 1, hence the pointer shifted by one element.
  float* deriv = c.deriv.data() - 1;
  for (const Derivative_Entry& e : *entries) {
    float d = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) d += e.re[i] * dR[i] + e.im[i] * dI[i];
    // Adding, not assigning, lets several slots and atoms share one parameter number, each with
    // its own multiplier. It also means that the caller has to clear the array beforehand.
    deriv[e.number] += e.multiplier * mult2 * d;
  }
}

// An atom with a moment on the reflection's propagation vector k: not of
// kind 0 or 2, and its Vek 0 (every vector), k, or, negative, |Vek| or its
// partner.
bool Carries_Moment(const Data_Model::Atom_Param_Record& atom, int k, int nvk, bool pairs) {
  if (atom.N_t == Data_Model::Atom_Kind::Isotropic ||
      atom.N_t == Data_Model::Atom_Kind::Anisotropic)
    return false;
  if (atom.Vek == 0) return true;
  const int v = std::abs(atom.Vek);
  // For Vek = -1 and four vectors the partner is vector 3 when the list is arranged in halves, and
  // vector 2 when partners follow each other.
  const int partner = pairs ? v + nvk / 2 : v + 1;
  return k == v || (atom.Vek < 0 && k == partner);
}

// Step 1 of every member: the reflection's vector number k, the centric
// flag, the Fourier factor f, the signs s_k and s, the reflection vector
// (turned by a domain of kind T) and the domain matrix.
struct Reflection_Setup {
  // D is filled only when a domain is given. on_moments says that D turns the moments and not h,
  // and shifted that it moves the atoms too; mhv_ok says that this reflection and pattern have a
  // place in Mhv.
  int k = 0, nvk = 0, centric = 1, ajbt = 0;
  bool pairs = false, on_moments = false, shifted = false, mhv_ok = false;
  float f = 1.0f, s_k = -1.0f, s = -1.0f;
  Real3 h{};
  M3 D{};
  Magnetic_Cell cell;
};

Reflection_Setup Setup(const Data_Model::Pattern_Calculation& c, int r, int phase, int nsym,
                       int icent, const Real3& h_in, const Magnetic_Options& o, bool helix) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  Reflection_Setup u;
  const auto& mhv = c.arrays.Mhv;
  // Mhv may be empty or may not cover this reflection or pattern. The test is made once here, and
  // Finish then skips the store while the intensity is still computed.
  u.mhv_ok = mhv.Size() > 0 && mhv.Rank() == 3 && r >= mhv.Lower(2) &&
             r < mhv.Lower(2) + mhv.Extent(2) && c.p >= mhv.Lower(3) &&
             c.p < mhv.Lower(3) + mhv.Extent(3);
  u.ajbt = std::abs(ph.JBT);
  // A vector number given in the options wins over the one stored for the reflection.
  u.k = o.kvec ? *o.kvec : c.arrays.IHKL(r, c.p);
  u.pairs = ph.Nvk_Pair_Flag == "Y";
  u.nvk = ph.Nvk;
  // The range test comes first, since the vector number can be 0 and then indexes no entry of
  // K_Equivalent.
  const bool k_equiv = u.k >= 1 && u.k <= Data_Model::N_EQ && ph.K_Equivalent[u.k] == 1;
  u.centric = icent;
  // If the last operator reverses time, the real-part rule for centric phases does not apply, and
  // the full complex sums are kept. The test uses the nsym passed in, before the callers limit it
  // to the operator list.
  if ((u.ajbt == 10 || u.ajbt == 15) && nsym >= 1 && nsym <= Data_Model::N_EQ &&
      ph.Time_Reversal[nsym] == -1)
    u.centric = 1;
  // A real modulated moment splits into equal parts for k and -k, hence one half. The factor is 1
  // without propagation vectors, or for a vector flagged as equivalent unless the phase uses
  // Fourier_Orthogonal; the helix model always takes one half.
  u.f = !helix && (u.nvk == 0 || (ph.Hel != Data_Model::Helix_Kind::Fourier_Orthogonal && k_equiv))
            ? 1.0f
            : 0.5f;
  // With four vectors, 1 and 2 get -1, while 3 and 4 get +1 unless flagged as equivalent. The
  // halving is an integer division, so a single vector counts as second half.
  u.s_k = u.k <= u.nvk / 2 ? -1.0f : (k_equiv ? -1.0f : 1.0f);
  // Opposite chirality flips only the sign in front of I; the phase terms go on using s_k.
  u.s = u.s_k * (o.opposite_chirality ? -1.0f : 1.0f);
  u.h = h_in;
  // The product is h D with h as a row vector, so the sum runs over the rows of D. The moments
  // then stay as they are, because on_moments is false for this kind.
  if (o.domain && o.domain_kind == 'T')
    for (std::size_t i = 0; i < 3; ++i)
      u.h[i] = (*o.domain)[0][i] * h_in[0] + (*o.domain)[1][i] * h_in[1] + (*o.domain)[2][i] * h_in[2];
  u.on_moments = o.domain && o.domain_kind != 'T';
  u.shifted = o.domain && o.shift;
  if (o.domain) u.D = To_M3(*o.domain);
  u.cell = Magnetic_Cell_Of(c.phase_patterns[phase]);
  return u;
}

// The position of an atom, moved to D x + t by a domain with a shift.
Real3 Atom_Position(const Data_Model::Atom_Param_Record& atom, const Reflection_Setup& u,
                    const Magnetic_Options& o) {
  Real3 x{atom.Atom_Values[1], atom.Atom_Values[2], atom.Atom_Values[3]};
  if (!u.shifted) return x;
  // The shift is added after the turn, in the order the position derivatives undo later.
  const Real3 dx = Apply(u.D, x);
  for (std::size_t q = 0; q < 3; ++q) x[q] = dx[q] + (*o.shift)[q];
  return x;
}

// What separates the public routines that share one summation: the moment model, whether
// derivatives are collected, and an optional table of form factors. An empty table means that they
// are computed from the species data.
struct Family_Call {
  Moment_Model model;
  bool derivatives;
  // Form factor from the annealing table, when given.
  std::span<const float> table;
  // The reflection number that the first row of the table belongs to; the rows run downwards from
  // it.
  int table_top = 0;
};

// Sums F_M over atoms and operators. For each atom the operator sums are formed first, independent
// of the moment, and then combined with the prepared moment; Finish turns the total into an
// intensity and applies the stored derivatives.
void Operators_Sf(const Data_Model::Pattern_Calculation& c, int r, int phase, int nsym, int nat,
                  int first_atom, int icent, const Real3& h_in, float s2, float& result,
                  const Magnetic_Options& o, const Family_Call& call) {
  const int p = c.p;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Pattern_Record& pat = c.pattern;
  const Data_Model::Species_Table_Record& sp = pat.Species;
  result = 0.0f;
  const int jbt = ph.JBT;
  const Reflection_Setup u = Setup(c, r, phase, nsym, icent, h_in, o, call.model == Moment_Model::Helix);
  const int ajbt = u.ajbt, k = u.k, nvk = u.nvk, centric = u.centric;
  const bool pairs = u.pairs, on_moments = u.on_moments, mhv_ok = u.mhv_ok;
  const float f = u.f, s_k = u.s_k, s = u.s;
  const Real3& h = u.h;
  const Magnetic_Cell& cell = u.cell;
  Real3 re_F{}, im_F{};
  std::vector<Derivative_Entry> entries;
  const bool wanted = call.derivatives && Atom_Derivatives_Wanted(c, phase);
  const auto& group = ph.Phase_SpaceGroup.Operators;
  // The caller's count is limited to the operators the group really lists, so the indexing below
  // stays inside it.
  nsym = std::min(nsym, static_cast<int>(group.size()));
  if (nsym > 0 && nat > 0) {
    // 3. Operators: HR_g, HT_g, and the magnetic matrices of each set.
    struct Op {
      Real3 hr{};
      float ht = 0.0f;
    };
    std::vector<Op> ops(static_cast<std::size_t>(nsym));
    for (int g = 0; g < nsym; ++g) {
      Op& op = ops[static_cast<std::size_t>(g)];
      // The first operator is taken as the identity without reading it, so its index is h itself
      // and its translation phase zero.
      if (g == 0) {
        op.hr = h;
        continue;
      }
      const auto& R = group[static_cast<std::size_t>(g)].Rotation;
      const auto& t = group[static_cast<std::size_t>(g)].Translation;
      // The operator is moved from the position to the index: h.(R x + t) = (h R).x + h.t. Both
      // parts are the same for all atoms, so they are computed once.
      for (std::size_t j = 0; j < 3; ++j)
        op.hr[j] = h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j];
      op.ht = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
    }
    const int sets = std::clamp(ph.MagMat, 0, Data_Model::NMAGM);
    // One block of nsym matrices per set: set 2, operator 3 with nsym = 4 is element 6. The lower
    // limit of 1 keeps one block even when the phase has no sets.
    std::vector<M3> mag(static_cast<std::size_t>(std::max(sets, 1) * nsym));
    const M3& D = u.D;
    for (int m = 1; m <= sets; ++m)
      for (int g = 1; g <= nsym; ++g) {
        const int index = ph.MagOp_Index(m, g);
        M3 M = To_M3(Magnetic_Rotation_Table(std::abs(index)));
        // The size of the index selects the rotation, and a negative sign reverses the moment on
        // top of it.
        if (index < 0)
          for (auto& row : M)
            for (float& e : row) e = -e;
        // The domain matrix stands on the right, so it turns the atom's moment before the symmetry
        // operator acts.
        if (on_moments) M = Product(M, D);
        mag[static_cast<std::size_t>((m - 1) * nsym + g - 1)] = M;
      }

    Prepared_Moment moment;
    for (int j = 1; j <= nat; ++j) {
      const int a = first_atom + j;
      const Data_Model::Atom_Param_Record& atom = c.atoms[a];
      // 4. Atoms without a moment, or whose vector is not this one.
      if (!Carries_Moment(atom, k, nvk, pairs)) continue;
      if (atom.Mag < 1 || atom.Mag > sets) continue;  // no set of the phase: no moment
      const auto& v = atom.Atom_Values;
      const Real3 x = Atom_Position(atom, u, o);
      // Whole cycles do not change the phase; 1.25 becomes 0.25 and -1.25 becomes -0.25.
      const float magph = v[12] - std::trunc(v[12]);
      const float beta[6] = {v[13], v[14], v[15], v[16], v[17], v[18]};
      Atom_Sums sums;
      for (int g = 1; g <= nsym; ++g) {
        const Op& op = ops[static_cast<std::size_t>(g - 1)];
        const Real3& q = op.hr;
        // The thermal factor is evaluated with the turned index of each operator, so it has to
        // stay inside the operator sum; only the isotropic factor can be taken out as a common
        // weight.
        const float T = std::exp(-(beta[0] * q[0] * q[0] + beta[1] * q[1] * q[1] +
                                   beta[2] * q[2] * q[2] + 2 * beta[3] * q[0] * q[1] +
                                   2 * beta[4] * q[0] * q[2] + 2 * beta[5] * q[1] * q[2]));
        const float shift = ph.MPhas(atom.Mag, g);
        // The phase is counted in cycles, so 1 stands for a full turn and Two_Pi comes in only at
        // the cosine and sine.
        const float t = s_k * (shift + magph) + op.ht + q[0] * x[0] + q[1] * x[1] + q[2] * x[2];
        // Removing the nearest whole number keeps the argument within half a cycle, where single
        // precision is best; 12.75 becomes -0.25.
        const float t_reduced = t - std::round(t);
        const float cs = std::cos(Two_Pi * t_reduced) * T, sn = std::sin(Two_Pi * t_reduced) * T;
        const M3& M = mag[static_cast<std::size_t>((atom.Mag - 1) * nsym + g - 1)];
        Accumulate(sums.C, M, cs);
        Accumulate(sums.S, M, sn);
        if (wanted)
          for (std::size_t d = 0; d < 3; ++d) {
            // q[d] is the change of the phase with coordinate d, in cycles, so these sums already
            // contain the factor 2 pi HR_d.
            Accumulate(sums.Cq[d], M, cs * Two_Pi * q[d]);
            Accumulate(sums.Sq[d], M, sn * Two_Pi * q[d]);
          }
      }
      // 5. Form factor and weight.
      float j0 = 1.0f;
      const int m_sp = std::abs(atom.Atom_Species_Index(2, p));
      if (!call.table.empty()) {
        // With table_top = 10, reflection 8, three atoms and j = 2, the element is 2 * 3 + 1 = 7.
        // A reflection above table_top gives a negative number that becomes huge as size_t, so the
        // range test below catches it too and the form factor is 0.
        const std::size_t e =
            static_cast<std::size_t>((call.table_top - r) * nat + j - 1);
        j0 = e < call.table.size() ? call.table[e] : 0.0f;
      } else if (m_sp > 0) {
        j0 = Magnetic_J0(sp, pat.NSCAT, m_sp, s2);
      }
      // The smaller constant is half of 0.2696. Contribution multiplies centric sums by 2, so for
      // these phase types the two factors cancel.
      const float k_m = (ajbt == 10 || ajbt == 15) && centric == 2 ? 0.1348f : 0.2696f;
      const float t_iso = std::exp(-s2 * v[4]);
      const float w = t_iso * k_m * v[5] * j0;
      const float wf = w * f;
      // The signed job number decides between spherical and crystallographic input here, not its
      // absolute value as in the constant above. A helix call keeps its model whatever the job
      // number is.
      Prepare_Moment(ph, cell, atom,
                     call.model == Moment_Model::Helix       ? Moment_Model::Helix
                     : jbt < Data_Model::Phase_Job::Magnetic ? Moment_Model::Spherical
                                                             : Moment_Model::Components,
                     wanted, moment);
      // 6-7. The atom's contribution.
      Real3 re{}, im{};
      Contribution(sums.C, sums.S, moment.R, moment.I, s, centric, wf, re, im);
      for (std::size_t q = 0; q < 3; ++q) re_F[q] += re[q], im_F[q] += im[q];
      if (!wanted) continue;
      const auto add = [&](int slot, const Real3& dre, const Real3& dim) {
        // Number 0 means that the slot is not refined, and no entry is stored.
        const int number = atom.Atom_Numbers[slot];
        if (number != 0) entries.push_back({number, atom.Atom_Codes[slot], dre, dim});
      };
      // Positions: the phase moves by 2 pi HR_q; with a shift, x' = D x + t
      // turns the derivatives back by D^T.
      Real3 dpos_re[3], dpos_im[3];
      // These are derivatives by the position that entered the phase, which is the moved one when
      // the domain has a shift.
      for (std::size_t q = 0; q < 3; ++q)
        Phase_Derivative(sums.Cq[q], sums.Sq[q], moment.R, moment.I, s, centric, wf, dpos_re[q],
                         dpos_im[q]);
      for (int q = 0; q < 3; ++q) {
        Real3 dre = dpos_re[q], dim = dpos_im[q];
        if (o.domain && o.shift) {
          dre = {}, dim = {};
          for (std::size_t e = 0; e < 3; ++e) {
            // By the chain rule for x' = D x + t, coordinate q collects D[e][q] times the
            // derivative by x'_e; the constant t drops out.
            const float weight = D[e][static_cast<std::size_t>(q)];
            for (std::size_t i = 0; i < 3; ++i) {
              dre[i] += weight * dpos_re[e][i];
              dim[i] += weight * dpos_im[e][i];
            }
          }
        }
        add(q + 1, dre, dim);
      }
      // The isotropic factor is exp(-s2 B), so the derivative by B is the contribution times -s2.
      add(4, Scaled(re, -s2), Scaled(im, -s2));
      // The contribution is proportional to slot 5, so dividing by it gives the derivative. At
      // zero that is impossible, and the contribution is rebuilt without the factor, so that the
      // parameter can move away from zero.
      if (v[5] != 0.0f) {
        add(5, Scaled(re, 1.0f / v[5]), Scaled(im, 1.0f / v[5]));
      } else {
        Real3 r1{}, i1{};
        Contribution(sums.C, sums.S, moment.R, moment.I, s, centric, t_iso * k_m * j0 * f, r1, i1);
        add(5, r1, i1);
      }
      for (const Moment_Derivative& d : moment.d) {
        Real3 dre{}, dim{};
        Contribution(sums.C, sums.S, d.dR, d.dI, s, centric, wf, dre, dim);
        add(d.slot, dre, dim);
      }
      // The magnetic phase moves every phi_g by 2 pi s_k: for c = 2 this is
      // the derivative of the cosine sums themselves.
      {
        // All phases move by the same amount, so scaled copies of the plain sums replace the
        // per-coordinate ones.
        M3 Ca = sums.C, Sa = sums.S;
        for (auto* m3 : {&Ca, &Sa})
          for (auto& row : *m3)
            for (float& e : row) e *= Two_Pi * s_k;
        Real3 dre{}, dim{};
        Phase_Derivative(Ca, Sa, moment.R, moment.I, s, centric, wf, dre, dim);
        add(12, dre, dim);
      }
    }
  }

  // Finish is called even when no atom contributed, so that Mhv then receives a zero vector and
  // not an old one.
  Finish(c, ph, r, cell, h, s2, centric, mhv_ok, re_F, im_F, wanted ? &entries : nullptr, result);
}


// Moments from basis functions of irreducible representations: m_g =
// sum_n c_n (B^R_n - i s B^I_n) for operator g of the atom's set, c_n = f C_n
// or -i s_k f C_n, summed in full complex arithmetic.
void Basis_Sf(const Data_Model::Pattern_Calculation& c, int r, int phase, int nsym, int nat,
              int first_atom, int icent, const Real3& h_in, float s2, float& result,
              const Magnetic_Options& o, const Family_Call& call) {
  const bool derivatives = call.derivatives;
  using C = std::complex<float>;
  const int p = c.p;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Pattern_Record& pat = c.pattern;
  const Data_Model::Basis_Functions& B = c.records.Basis;
  result = 0.0f;
  // The helix flag is false, so the factor f follows the rule for Fourier components.
  const Reflection_Setup u = Setup(c, r, phase, nsym, icent, h_in, o, false);
  const int ajbt = u.ajbt, k = u.k, nvk = u.nvk, centric = u.centric;
  const bool pairs = u.pairs, on_moments = u.on_moments, mhv_ok = u.mhv_ok;
  const float f = u.f, s_k = u.s_k, s = u.s;
  const Real3& h = u.h;
  const M3& D = u.D;
  const Magnetic_Cell& cell = u.cell;
  const bool wanted = derivatives && Atom_Derivatives_Wanted(c, phase);
  int set_offset = 0;
  // The basis arrays number the sets through all phases in turn. If the two phases before have
  // MagMat 2 and -3, set 1 of this phase is number 6.
  for (int q = 1; q < phase; ++q) set_offset += std::abs(c.phases[q].MagMat);
  const int sets = std::abs(ph.MagMat);
  const int nbas = std::clamp(ph.N_Bas, 0, 9);
  // Slot 12 is left out because it holds the magnetic phase. Coefficients 7 to 9 therefore sit in
  // 13 to 15, and these slots are not read as thermal parameters here.
  static constexpr int Coefficient_Slot[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
  const auto& group = ph.Phase_SpaceGroup.Operators;
  nsym = std::min(nsym, static_cast<int>(group.size()));
  Real3 re_F{}, im_F{};
  std::vector<Derivative_Entry> entries;
  // The domain matrix acts on the basis vector already belonging to operator g, from the left,
  // whereas Operators_Sf multiplies it to the right of the operator's matrix.
  const auto rotate = [&](const std::array<C, 3>& m) {
    if (!on_moments) return m;
    std::array<C, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = D[i][0] * m[0] + D[i][1] * m[1] + D[i][2] * m[2];
    return out;
  };
  for (int j = 1; j <= nat && nsym > 0; ++j) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[first_atom + j];
    if (!Carries_Moment(atom, k, nvk, pairs)) continue;
    if (atom.Mag < 1 || atom.Mag > sets) continue;  // no set of the phase: no moment
    const int sigma = atom.Mag + set_offset;
    // A set number beyond the size of the basis arrays cannot be looked up, so the atom adds
    // nothing.
    if (sigma > Data_Model::NIREPS) continue;
    const auto& v = atom.Atom_Values;
    const Real3 x = Atom_Position(atom, u, o);
    const float magph = v[12] - std::trunc(v[12]);
    float j0 = 1.0f;
    if (!call.table.empty()) {
      const std::size_t e = static_cast<std::size_t>((call.table_top - r) * nat + j - 1);
      j0 = e < call.table.size() ? call.table[e] : 0.0f;
    } else if (const int m_sp = std::abs(atom.Atom_Species_Index(2, p)); m_sp > 0) {
      j0 = Magnetic_J0(pat.Species, pat.NSCAT, m_sp, s2);
    }
    const float k_m = (ajbt == 10 || ajbt == 15) && centric == 2 ? 0.1348f : 0.2696f;
    const float t_iso = std::exp(-s2 * v[4]);
    const float w = t_iso * k_m * v[5] * j0;
    // These sums leave out the weight w. It is applied when the atom is added to the total and
    // when each derivative is stored, so a derivative can use a different factor.
    std::array<C, 3> F_atom{}, dpos[3]{};
    std::vector<std::array<C, 3>> dcoef(static_cast<std::size_t>(nbas));
    for (int g = 1; g <= nsym; ++g) {
      Real3 hr = h;
      float ht = 0.0f;
      if (g > 1) {
        const auto& R = group[static_cast<std::size_t>(g - 1)].Rotation;
        const auto& t = group[static_cast<std::size_t>(g - 1)].Translation;
        for (std::size_t q = 0; q < 3; ++q) hr[q] = h[0] * R[0][q] + h[1] * R[1][q] + h[2] * R[2][q];
        ht = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
      }
      // The reduction to within half a cycle works as in Operators_Sf, but the set's tabulated
      // phase shift is not part of this sum.
      float t = hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + s_k * magph + ht;
      t -= std::round(t);
      const C e(std::cos(Two_Pi * t), std::sin(Two_Pi * t));
      std::array<C, 3> m{};
      for (int n = 1; n <= nbas; ++n) {
        // The coefficient's factor: f, or -i s_k f for an imaginary one.
        const C kind = ph.Coef_Imag_Flags[n] == 1 ? C(0.0f, -s_k * f) : C(f, 0.0f);
        std::array<C, 3> b{};
        for (int q = 1; q <= 3; ++q)
          b[static_cast<std::size_t>(q - 1)] =
              kind * C(B.BASR(q, n, sigma, g), -s * B.BASI(q, n, sigma, g));
        // The vector is kept without its coefficient, because it is also the derivative by that
        // coefficient, which stays defined when the coefficient is zero.
        const std::array<C, 3> rb = rotate(b);
        const float cn = v[Coefficient_Slot[n - 1]];
        for (std::size_t q = 0; q < 3; ++q) {
          m[q] += cn * rb[q];
          if (wanted) dcoef[static_cast<std::size_t>(n - 1)][q] += rb[q] * e;
        }
      }
      for (std::size_t q = 0; q < 3; ++q) {
        const C me = m[q] * e;
        F_atom[q] += me;
        // A coordinate enters only through the phase, so its derivative is the operator's term
        // times i 2 pi HR_d.
        if (wanted)
          for (std::size_t d = 0; d < 3; ++d) dpos[d][q] += C(0.0f, Two_Pi * hr[d]) * me;
      }
    }
    for (std::size_t q = 0; q < 3; ++q) re_F[q] += w * F_atom[q].real(), im_F[q] += w * F_atom[q].imag();
    if (!wanted) continue;
    const auto add = [&](int slot, const std::array<C, 3>& dF, float scale) {
      const int number = atom.Atom_Numbers[slot];
      if (number == 0) return;
      Derivative_Entry e{number, atom.Atom_Codes[slot]};
      for (std::size_t q = 0; q < 3; ++q) {
        e.re[q] = scale * dF[q].real();
        e.im[q] = scale * dF[q].imag();
      }
      entries.push_back(e);
    };
    for (int q = 0; q < 3; ++q) {
      std::array<C, 3> d = dpos[q];
      if (o.domain && o.shift) {
        d = {};
        for (std::size_t e = 0; e < 3; ++e)
          for (std::size_t i = 0; i < 3; ++i) d[i] += D[e][static_cast<std::size_t>(q)] * dpos[e][i];
      }
      add(q + 1, d, w);
    }
    add(4, F_atom, -s2 * w);
    // The scale is w without slot 5, so no division is needed and a zero value requires no
    // separate case.
    add(5, F_atom, t_iso * k_m * j0);
    for (int n = 1; n <= nbas; ++n) add(Coefficient_Slot[n - 1], dcoef[static_cast<std::size_t>(n - 1)], w);
    std::array<C, 3> dph{};
    // The magnetic phase adds s_k times its value to each operator's phase, so the whole atom sum
    // is multiplied by i 2 pi s_k.
    for (std::size_t q = 0; q < 3; ++q) dph[q] = C(0.0f, Two_Pi * s_k) * F_atom[q];
    add(12, dph, w);
  }
  Finish(c, ph, r, cell, h, s2, centric, mhv_ok, re_F, im_F, wanted ? &entries : nullptr, result);
}

}  // namespace

// Derives edge lengths and angle cosines from the metric parameters in Phase_Values; the stored
// cell constants serve only when that metric cannot be inverted.
Magnetic_Cell Magnetic_Cell_Of(const Data_Model::Phase_Pattern_Record& pp) {
  namespace Slot = Data_Model::Phase_Slot;
  const auto& v = pp.Phase_Values;
  // The reciprocal metric from the refined A..F, inverted to the direct one.
  const double A = v[Slot::Metric(1)], B = v[Slot::Metric(2)], C = v[Slot::Metric(3)];
  const double Dm = v[Slot::Metric(4)], E = v[Slot::Metric(5)], F = v[Slot::Metric(6)];
  // The parameters are the coefficients of 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
  // Each mixed term stands for two equal elements of the symmetric matrix, hence the halves.
  const double g[3][3] = {{A, F / 2, E / 2}, {F / 2, B, Dm / 2}, {E / 2, Dm / 2, C}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  Magnetic_Cell cell;
  // Written as a negation so that a determinant that is not a number also takes this path, which a
  // comparison with zero would miss.
  if (!(std::abs(det) > 0.0)) {
    for (int i = 0; i < 3; ++i) {
      cell.a[static_cast<std::size_t>(i)] = pp.Cell_Constants[i + 1];
      cell.cos_angle[static_cast<std::size_t>(i)] = std::cos(pp.Cell_Constants[i + 4] * Degree);
    }
    return cell;
  }
  // The direct metric is the inverse of the reciprocal one, found from cofactors over the
  // determinant; symmetry makes six elements enough.
  const double G11 = (g[1][1] * g[2][2] - g[1][2] * g[2][1]) / det;
  const double G22 = (g[0][0] * g[2][2] - g[0][2] * g[2][0]) / det;
  const double G33 = (g[0][0] * g[1][1] - g[0][1] * g[1][0]) / det;
  const double G12 = -(g[0][1] * g[2][2] - g[0][2] * g[2][1]) / det;
  const double G13 = (g[0][1] * g[1][2] - g[0][2] * g[1][1]) / det;
  const double G23 = -(g[0][0] * g[1][2] - g[0][2] * g[1][0]) / det;
  // The diagonal of the direct metric holds the squared edges. With A = 0.01, B = 0.04, C = 0.0625
  // and no mixed terms, the edges are 10, 5 and 4 and the cosines are 0.
  const double a = std::sqrt(G11), b = std::sqrt(G22), c = std::sqrt(G33);
  cell.a = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)};
  cell.cos_angle = {static_cast<float>(G23 / (b * c)), static_cast<float>(G13 / (a * c)),
                    static_cast<float>(G12 / (a * b))};
  return cell;
}

float Magnetic_J0(const Data_Model::Species_Table_Record& sp, int nscat, int species, float s2) {
  // A negative nscat marks tabulated form factors for species 1 to -nscat: with -3, species 4 uses
  // the analytic form. A species in that range without table points also falls through to it.
  if (nscat < 0 && species <= -nscat && sp.Table_Points[species] >= 1) {
    float value = 1.0f;
    // The table is entered with 2000 times sqrt(s2), so s2 = 0.0625 looks up 500. Beyond its ends
    // the table returns its end values.
    Form_Factor_Table_Value(sp, 2000.0f * std::sqrt(s2), species, value);
    return value;
  }
  const auto& k = sp.Coefficients;
  // Three Gaussians in s2 plus a constant; at s2 = 0 the value is the sum of coefficients 1, 3, 5
  // and 7.
  return k(1, species) * std::exp(-k(2, species) * s2) + k(3, species) * std::exp(-k(4, species) * s2) +
         k(5, species) * std::exp(-k(6, species) * s2) + k(7, species);
}

Int33 Magnetic_Rotation_Table(int n) { return ORBX_Space_Groups::Rotation_Catalogue_Entry(n); }

void Magnetic_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase, int nsym,
                 int nat, int first_atom, int icent, const Real3& h, float s2, float& result,
                 const Magnetic_Options& options) {
  // The model passed here is only a default: Operators_Sf changes it to spherical for the lower
  // job numbers. The empty table makes it compute the form factors.
  Operators_Sf(c, reflection, phase, nsym, nat, first_atom, icent, h, s2, result, options,
               {Moment_Model::Components, true, {}, 0});
}

void Magnetic_Sf_Helix(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                       int nsym, int nat, int first_atom, int icent, const Real3& h, float s2,
                       float& result, const Magnetic_Options& options) {
  Operators_Sf(c, reflection, phase, nsym, nat, first_atom, icent, h, s2, result, options,
               {Moment_Model::Helix, true, {}, 0});
}

void Magnetic_Sf_Basis(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                       int nsym, int nat, int first_atom, int icent, const Real3& h, float s2,
                       float& result, const Magnetic_Options& options) {
  Basis_Sf(c, reflection, phase, nsym, nat, first_atom, icent, h, s2, result, options,
           {Moment_Model::Components, true, {}, 0});
}

namespace {

// The members without derivatives: the form factors from the searches'
// table, the propagation vector that of the reflection.
void Fast_Sf(bool basis, const Data_Model::Pattern_Calculation& c, int table_top, int reflection,
             int phase, int nsym, int nat, int first_atom, int icent, const Real3& h, float s2,
             float& result, std::span<const float> form_factors, const Magnetic_Options& options) {
  Magnetic_Options o = options;
  // The options are copied so that a vector number set by the caller can be removed; Setup then
  // reads the one stored for the reflection.
  o.kvec.reset();
  // With derivatives off, no entries are collected and the derivative array is left alone.
  const Family_Call call{Moment_Model::Components, false, form_factors, table_top};
  if (basis)
    Basis_Sf(c, reflection, phase, nsym, nat, first_atom, icent, h, s2, result, o, call);
  else
    Operators_Sf(c, reflection, phase, nsym, nat, first_atom, icent, h, s2, result, o, call);
}

}  // namespace

void Magnetic_Sf_Fast(const Data_Model::Pattern_Calculation& c, int table_top, int reflection,
                      int phase, int nsym, int nat, int first_atom, int icent, const Real3& h,
                      float s2, float& result, std::span<const float> form_factors,
                      const Magnetic_Options& options) {
  Fast_Sf(false, c, table_top, reflection, phase, nsym, nat, first_atom, icent, h, s2, result,
          form_factors, options);
}

void Magnetic_Sf_Kind2_Fast(const Data_Model::Pattern_Calculation& c, int table_top, int reflection,
                            int phase, int nsym, int nat, int first_atom, int icent, const Real3& h,
                            float s2, float& result, std::span<const float> form_factors,
                            const Magnetic_Options& options) {
  Fast_Sf(true, c, table_top, reflection, phase, nsym, nat, first_atom, icent, h, s2, result,
          form_factors, options);
}

bool Phase_Magnetic_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                       int first_atom, const Real3& h, float s2, float& result,
                       const Magnetic_Options& options) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  // The helix test comes first, so a real-space helix uses its own routine even if the phase is
  // also given by basis functions.
  if (ph.Hel == Data_Model::Helix_Kind::Real_Space) {
    Magnetic_Sf_Helix(c, reflection, phase, ph.Nsym, ph.Nat, first_atom, ph.Cen, h, s2, result,
                      options);
    return true;
  }
  if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions) {
    Magnetic_Sf_Basis(c, reflection, phase, ph.Nsym, ph.Nat, first_atom, ph.Cen, h, s2, result,
                      options);
    return true;
  }
  Magnetic_Sf(c, reflection, phase, ph.Nsym, ph.Nat, first_atom, ph.Cen, h, s2, result, options);
  return true;
}

}  // namespace Structure_Factors

namespace Structure_Factors {

namespace {

// The magnetic share of a reflection over the phase's set of magnetic
// domains (none: the phase's own routine once): M = sum_i pop(i,1) M+(i),
// plus sum_i pop(i,2) M-(i) of the opposite-chirality domains when the set
// has them.  The atom derivatives of each domain enter weighted by its
// population; the populations sum to one with the last one following the
// others, so a refined population gets M(i) - M(last).  Mhv keeps the
// vector of the last domain computed.
bool Domain_Magnetic_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                        int first_atom, const Real3& h, float s2, int kv, float& result) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const int set = ph.MagDom_Index;
  const Data_Model::MagDom_Record* m =
      set >= 1 && set <= Data_Model::Max_MagDom_Records ? &c.records.MagDom[set] : nullptr;
  const int n = m ? std::clamp(m->Domain_Count, 0, Data_Model::Max_Domains) : 0;
  // Without domains the phase routine gets the caller's own calculation, so its derivatives go
  // straight into the shared array with weight 1.
  if (n == 0) return Phase_Magnetic_Sf(c, reflection, phase, first_atom, h, s2, result, {.kvec = kv});
  const bool derivatives =
      c.global.NREF_Count != 0 && Data_Model::Least_Squares_Run(c.global.ICRYG);
  const std::size_t refined =
      derivatives ? std::min(c.deriv.size(), static_cast<std::size_t>(c.global.NREF_Count)) : 0;
  // A separate buffer receives the derivatives of one domain at a time. They have to be multiplied
  // by the population, which is impossible once they are added to the shared array.
  std::vector<float> own(derivatives ? c.deriv.size() : 0, 0.0f);
  const Data_Model::Pattern_Calculation dc =
      derivatives ? Data_Model::With_Own_Outputs(c, own, c.vx, c.rjac, c.objects) : c;
  const int components = m->Chirality ? 2 : 1;
  // The translations go only to the operators' routine.
  const bool with_shift = m->Time_Reversal && ph.Hel != Data_Model::Helix_Kind::Real_Space &&
                          ph.Isy != Data_Model::Symmetry_Input::Basis_Functions;
  // The unweighted intensity of each domain is kept, because the population derivatives need them
  // all after the loop.
  float values[Data_Model::Max_Domains][2] = {};
  result = 0.0f;
  for (int i = 1; i <= n; ++i) {
    Int33 D{};
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q)
        D[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)] = m->Rotation[i](r + 1, q + 1);
    const Real3 t{m->Translation[i][1], m->Translation[i][2], m->Translation[i][3]};
    for (int k = 1; k <= components; ++k) {
      // The options hold pointers to D and t, which live for one pass of the outer loop only. Both
      // chirality components use the same matrix and translation.
      const Magnetic_Options o{.opposite_chirality = k == 2,
                               .domain = &D,
                               .shift = with_shift ? &t : nullptr,
                               .domain_kind = m->Twin ? 'T' : 'N',
                               .kvec = kv};
      // Finish adds to the array, so without this reset each domain would also carry the
      // derivatives of those before it.
      std::fill(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(refined), 0.0f);
      float v = 0.0f;
      if (!Phase_Magnetic_Sf(dc, reflection, phase, first_atom, h, s2, v, o)) return false;
      const float pop = m->Population(i, k);
      values[i - 1][k - 1] = v;
      result += pop * v;
      for (std::size_t q = 0; q < refined; ++q) c.deriv[q] += pop * own[q];
    }
  }
  if (!derivatives) return true;
  // The last population is one minus the others, so raising another one lowers it by the same
  // amount. For populations 0.3 and 0.7 with intensities 100 and 40, the sum is 58 and the
  // derivative by the first population is 100 - 40 = 60.
  const float last = values[n - 1][components - 1];
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= components; ++k) {
      const int number = static_cast<int>(m->Population_Number(i, k));
      // Numbers below 1 mark populations that are not refined, and those above the limit have no
      // place in the array.
      if (number < 1 || static_cast<std::size_t>(number) > refined) continue;
      c.deriv[static_cast<std::size_t>(number - 1)] +=
          m->Population_Code(i, k) * (values[i - 1][k - 1] - last);
    }
  return true;
}

}  // namespace

// Chooses the sums by the phase's job type, stores the magnetic share by itself and returns the
// total. The result is false for a job type not listed here or when a domain sum fails, and FF_Mag
// is then not written.
bool Magnetic_Phase_Intensity(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                              int first_atom, const Real3& h, float s2, float& intensity,
                              Sf_Workspace* work) {
  namespace Job = Data_Model::Phase_Job;
  const int p = c.p;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const int kv = c.arrays.IHKL(reflection, p);
  intensity = 0.0f;
  float magnetic = 0.0f;
  switch (std::abs(ph.JBT)) {
    case Job::Magnetic:
      // For a phase with propagation vectors, reflections without a vector get no magnetic
      // intensity; the break still lets the zero be stored in FF_Mag.
      if (kv == 0 && ph.Nvk != 0) break;
      if (!Domain_Magnetic_Sf(c, reflection, phase, first_atom, h, s2, kv, magnetic)) return false;
      break;
    case Job::Magnetic_Spherical: {
      std::array<int, 3> H{};
      for (int q = 0; q < 3; ++q) {
        // The conical routine wants the integer indices of the parent reflection besides h. Taking
        // off the vector leaves them up to rounding error, so h = 1.5 with k = 0.5 gives 1; an
        // unknown vector number subtracts nothing.
        const float k = kv >= 1 && kv <= Data_Model::N_EQ ? ph.Kvec_Values(kv, q + 1) : 0.0f;
        H[static_cast<std::size_t>(q)] =
            static_cast<int>(std::lround(h[static_cast<std::size_t>(q)] - k));
      }
      Conical_Magnetic_Sf(c, reflection, phase, ph.Nsym, ph.Nat, first_atom, ph.Cen, H, h, s2,
                          magnetic, kv);
      break;
    }
    case Job::Nuclear_Magnetic: {
      // Only reflections without a propagation vector get the nuclear part; for satellites the
      // intensity stays zero until the magnetic share is added.
      if (kv == 0)
        Object_Phase_Sf(c, reflection, phase, ph.Nsym, ph.Nat, first_atom, ph.Cen, h, s2,
                        intensity, work);
      // Moments modulated by propagation vectors scatter only into their
      // satellites; without vectors they add to the fundamentals.
      const bool any_moment = ph.MagMat > 0 && (kv != 0 || ph.Nvk == 0);
      if (any_moment &&
          !Domain_Magnetic_Sf(c, reflection, phase, first_atom, h, s2, kv, magnetic))
        return false;
      break;
    }
    case Job::Displacement_Modes: {
      Modulated_Sf(c, reflection, phase, ph.Nsym, ph.Nat, first_atom, ph.Cen, h, s2, intensity);
      // Moments add here only for a vector number in range that is marked as used; the range test
      // guards the lookup in K_Used.
      const bool moments = ph.MagMat > 0 && kv >= 1 && kv <= Data_Model::N_EQ && ph.K_Used[kv] == 1;
      if (moments &&
          !Domain_Magnetic_Sf(c, reflection, phase, first_atom, h, s2, kv, magnetic))
        return false;
      break;
    }
    default:
      return false;
  }
  // Up to here intensity holds just the part without moments, so the magnetic share is recorded
  // separately before the two are added.
  c.arrays.FF_Mag(reflection, p) = magnetic;
  intensity += magnetic;
  return true;
}

}  // namespace Structure_Factors
