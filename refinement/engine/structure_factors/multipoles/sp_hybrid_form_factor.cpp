// Form factor of an s-p hybrid orbital: spherical terms of its s and p
// parts, the quadrupole of the p part, and the dipole of the s.p cross
// density, which is odd and so gives the imaginary part.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_records.h"
#include "multipole_form_factors_internal.h"

namespace Multipole_Form_Factors {

using namespace Internal;

namespace {

// Slot numbers count from 1 and index Atom_Values directly, while the derivative vectors count
// from 0, so a slot's derivative sits one element lower.
constexpr int Occ_Slot = 19, Zp_Slot = 27, Zs_Slot = 28;
// The four components 11+, 11-, 10+, 00+: coefficient and phase slots (the
// first component has no phase).
constexpr std::array<int, 4> A_Slot = {20, 21, 23, 25};
// The leading 0 is a placeholder, not a slot. Loops over this table must skip c = 0, since slot 0
// would become element -1 of a derivative vector.
constexpr std::array<int, 4> Phi_Slot = {0, 22, 24, 26};
constexpr int S = 3;  // the s component

// The cross integral j1sp depends on both exponents, so it carries two derivatives, by zp and by
// zs.
struct Radial {
  float j0p = 0, j2p = 0, j0s = 0, j1sp = 0;
  float dj0p = 0, dj2p = 0, dj0s = 0, dj1sp_p = 0, dj1sp_s = 0;
};

bool Slater_Radial(int np, int ns, float zp, float zs, float q, const std::string& label,
                   Radial& r) {
  // Tested before any integral is formed. On false r keeps its zeros, and the caller must clear
  // the derivatives itself.
  if (np < 1 || zp <= 0.0f || zs <= 0.0f) {
    Warn(" Slater functions of atom " + label +
         " need np >= 1, Zeff(p) > 0 and Zeff(s) > 0: nothing is calculated");
    return false;
  }
  std::array<float, 2> v{}, d{};
  Slater_Radial_Integrals(np, 2, zp, q, v, d);
  // v and d are reused by the s call below, so the p results are copied out first.
  r.j0p = v[0], r.j2p = v[1], r.dj0p = d[0], r.dj2p = d[1];
  Slater_Radial_Integrals(ns, 0, zs, q, std::span(v).first(1), std::span(d).first(1));
  r.j0s = v[0], r.dj0s = d[0];
  // The cross density of the two normalised Slater functions, each
  // (2 zeta)^(n + 3/2) / sqrt((2n + 2)!) r^n exp(-zeta r): the product of
  // the normalisations keeps <j1>_sp the transform of R_s R_p.
  const double K = std::pow(2.0 * zs, ns + 1.5) * std::pow(2.0 * zp, np + 1.5) /
                   std::sqrt(Factorial(2 * ns + 2) * Factorial(2 * np + 2));
  const double I0 = ORBX_Spherical_Harmonics::Slater_Bessel_Integral(np + ns, 1, zs + zp, q);
  // K grows as zp^(np + 1.5), which gives the factor (np + 1.5) / zp. Differentiating exp(-(zs +
  // zp) r) brings down -r, one power of r more, hence np + ns + 1. The same I1 serves both
  // exponents.
  const double I1 = ORBX_Spherical_Harmonics::Slater_Bessel_Integral(np + ns + 1, 1, zs + zp, q);
  r.j1sp = static_cast<float>(K * I0);
  if (zp > 1e-4f) r.dj1sp_p = static_cast<float>((np + 1.5) / zp * K * I0 - K * I1);
  if (zs > 1e-4f) r.dj1sp_s = static_cast<float>((ns + 1.5) / zs * K * I0 - K * I1);
  return true;
}

void Hydrogen_Radial(int np, int ns, float zp, float zs, float q, Radial& r) {
  std::array<float, 2> v{}, d{};
  Hydrogen_Radial_Integrals(np, 1, 2, zp, q, v, d);
  r.j0p = v[0], r.j2p = v[1], r.dj0p = d[0], r.dj2p = d[1];
  Hydrogen_Radial_Integrals(ns, 0, 0, zs, q, std::span(v).first(1), std::span(d).first(1));
  r.j0s = v[0], r.dj0s = d[0];
  // d[0] is the derivative by zp and d[1] by zs, so d needs both elements although v needs only
  // one.
  Sp_Hybrid_Radial_Integral(ns, zp, zs, q, std::span(v).first(1), d);
  r.j1sp = v[0], r.dj1sp_p = d[0], r.dj1sp_s = d[1];
}

}  // namespace

// Every early exit leaves both values 0 and the derivatives cleared. A full run assigns slots 19
// to 28 only and leaves the other elements as the caller passed them.
void Sp_Hybrid_Form_Factor(Data_Model::Engine_Records& R, int atom, float s2,
                           const Direction& direction, float& value, float& value_imaginary,
                           Derivatives* derivatives, Derivatives* derivatives_imaginary) {
  value = 0.0f;
  value_imaginary = 0.0f;
  Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, atom);
  auto& v = at.Atom_Values;
  const float q = Four_Pi * std::sqrt(s2);
  std::array<double, 4> A{}, a{}, phi{};
  for (int c = 0; c < 4; ++c) {
    A[c] = v[A_Slot[c]];
    if (c > 0) {
      // The reduced phase is written back, so the call changes the atom's record, even when the
      // norm test below then gives up.
      v[Phi_Slot[c]] = Reduced_Phase(v[Phi_Slot[c]]);
      phi[c] = v[Phi_Slot[c]] * Degrees_To_Radians;
    }
  }
  // Only the ratios of the coefficients matter: 0.5, 0.3, 0.6, 0.45 have squares summing to
  // 0.9025, so norm = 0.95 and the first weight is 0.526.
  const double norm = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2] + A[3] * A[3]);
  if (norm <= Zero_Norm) {
    Warn(Zero_Norm_Message);
    Clear_Derivatives(derivatives, derivatives_imaginary);
    return;
  }
  for (int c = 0; c < 4; ++c) a[c] = A[c] / norm;
  const Data_Model::Multipole_Record* record = Form_Factor_Record(R, atom);
  if (!record) {
    Clear_Derivatives(derivatives, derivatives_imaginary);
    return;
  }
  // The sign of Exponents[3] picks the radial model: {2, 1, -1} is np = 2, ns = 1 with Slater
  // functions, while zero or above is hydrogen-like.
  const int np = std::abs(record->Exponents[1]), ns = std::abs(record->Exponents[2]);
  const float zp = v[Zp_Slot], zs = v[Zs_Slot];
  Radial r;
  if (record->Exponents[3] < 0) {
    if (!Slater_Radial(np, ns, zp, zs, q, at.Atom_Label, r)) {
      Clear_Derivatives(derivatives, derivatives_imaginary);
      return;
    }
  } else {
    Hydrogen_Radial(np, ns, zp, zs, q, r);
  }

  // The p part is an order-1 orbital with unnormalised weights â_0..â_2.
  const Orbital_Sums p =
      Orbital_Angular_Sums(1, std::span(a).first(3), std::span(phi).first(3), direction);
  const double y2 = double(Y00) * Y00;
  // The four weights have unit square sum, so tp + ts = y2. With both <j0> = 1 at Q = 0 the real
  // part is then just the occupancy.
  const double tp = (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * y2, ts = a[S] * a[S] * y2;
  const double S2 = p.S[1];
  std::array<double, 3> y1{}, cs{}, sn{};
  double S1 = 0.0;
  for (int c = 0; c < 3; ++c) {
    const Harmonic_Index h = Orbital_Component(1, c);
    y1[c] = Harmonic(h.l, h.m, h.p, direction);
    cs[c] = std::cos(phi[S] - phi[c]);
    sn[c] = std::sin(phi[S] - phi[c]);
    // The factor 2 counts s.p and p.s, whose phases combine to the cosine. With a[S] = 0 the
    // imaginary part is exactly 0.
    S1 += 2.0 * Y00 * a[S] * a[c] * cs[c] * y1[c];
  }
  const float occ = v[Occ_Slot];
  const double re = r.j0p * tp + r.j0s * ts - r.j2p * S2, im = r.j1sp * S1;
  value = static_cast<float>(Four_Pi * occ * re);
  value_imaginary = static_cast<float>(Four_Pi * occ * im);
  // Derivatives need both vectors. With one missing, the values stand and neither vector is
  // touched.
  if (!derivatives || !derivatives_imaginary) return;

  const double scale = Four_Pi * occ;
  Derivatives& dr = *derivatives;
  Derivatives& di = *derivatives_imaginary;
  const auto put = [](Derivatives& d, int slot, double x) {
    d[static_cast<std::size_t>(slot - 1)] = static_cast<float>(x);
  };
  put(dr, Occ_Slot, Four_Pi * re);
  put(di, Occ_Slot, Four_Pi * im);
  // By the normalised coefficients, then through the normalisation.
  std::array<double, 4> gr{}, gi{};
  for (int c = 0; c < 3; ++c) {
    gr[c] = r.j0p * 2.0 * a[c] * y2 - r.j2p * p.dS_da[1][c];
    gi[c] = r.j1sp * 2.0 * Y00 * a[S] * cs[c] * y1[c];
    // Each p weight enters one cross term, but the s weight enters all three, so its gradient is
    // summed over the loop.
    gi[S] += r.j1sp * 2.0 * Y00 * a[c] * cs[c] * y1[c];
  }
  gr[S] = r.j0s * 2.0 * a[S] * y2;
  double sr = 0.0, si = 0.0;
  // Since da_c/dA_k = (delta_ck - a_c a_k) / norm, the part of the gradient along the weights
  // drops out. A lone coefficient therefore gets derivative 0.
  for (int c = 0; c < 4; ++c) sr += a[c] * gr[c], si += a[c] * gi[c];
  for (int k = 0; k < 4; ++k) {
    put(dr, A_Slot[k], scale * (gr[k] - a[k] * sr) / norm);
    put(di, A_Slot[k], scale * (gi[k] - a[k] * si) / norm);
  }
  // Phases in degrees.
  double di_s = 0.0;
  for (int c = 1; c < 3; ++c) {
    put(dr, Phi_Slot[c], -scale * r.j2p * p.dS_dphi[1][c] * Degrees_To_Radians);
    const double t = r.j1sp * 2.0 * Y00 * a[S] * a[c] * sn[c] * y1[c];
    put(di, Phi_Slot[c], scale * t * Degrees_To_Radians);
  }
  // Starts at 0, unlike the loop above: the first component has no phase of its own, but its cross
  // term still depends on the s phase. The sign flips because phi[S] enters the cosine with the
  // opposite sign.
  for (int c = 0; c < 3; ++c) di_s -= r.j1sp * 2.0 * Y00 * a[S] * a[c] * sn[c] * y1[c];
  // The s phase occurs only in the cross density, so the real part does not depend on it.
  put(dr, Phi_Slot[S], 0.0);
  put(di, Phi_Slot[S], scale * di_s * Degrees_To_Radians);
  put(dr, Zp_Slot, scale * (r.dj0p * tp - r.dj2p * S2));
  put(di, Zp_Slot, scale * r.dj1sp_p * S1);
  put(dr, Zs_Slot, scale * r.dj0s * ts);
  put(di, Zs_Slot, scale * r.dj1sp_s * S1);
}

void Sp_Hybrid_Form_Factor(int atom, float s2, const Direction& direction, float& value,
                           float& value_imaginary, Derivatives* derivatives,
                           Derivatives* derivatives_imaginary) {
  Sp_Hybrid_Form_Factor(Data_Model::Records(), atom, s2, direction, value, value_imaginary,
                        derivatives, derivatives_imaginary);
}

}  // namespace Multipole_Form_Factors
