// |F|^2 of a reflection of a rigid-body phase and its derivatives by the
// free atoms' parameters, the groups' centres, orientations and internal
// coordinates, and the TLS tensors.
//
// F = sum over atoms of (f + i f'') w sum over operators T e^(i phi), kept
// as the four sums A' = sum f w C, A'' = sum f'' w C, B' = sum f w S,
// B'' = sum f'' w S with C = sum T cos phi and S = sum T sin phi.  Every
// derivative of the intensity is then alpha_C dC + alpha_S dS per atom.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/structure_factors/structure_factors.h"
#include "rigid_bodies_internal.h"

namespace Rigid_Bodies {

namespace {

using Data_Model::Atom_Param_Record;

constexpr float Two_Pi = 6.2831853f;
constexpr float Two_Pi_Squared = 19.739208802178716f;

std::mutex Set_Up_Lock;

// The phase's groups for this cycle: set up at its first reflection.
void Groups_Of_Cycle(const Data_Model::Pattern_Calculation& c, int phase, int natoms, int offset,
                     bool listing) {
  std::lock_guard lock(Set_Up_Lock);
  Rigid_Body_Tables& tb = Tables();
  const int cycle = c.global.Current_Cycle;
  if (cycle != tb.Groups_Cycle) {
    tb.Groups_Set_Up.fill(false);
    tb.Groups_Cycle = cycle;
  }
  if (!tb.Groups_Set_Up[phase]) Set_Up_Groups(c, phase, natoms, offset, listing);
}

struct Atom_Sums {
  double C = 0, S = 0;
  double Ps[3] = {}, Pc[3] = {};
  double Qc[6] = {}, Qs[6] = {};
  double Rc[3] = {}, Rs[3] = {};  // d/dr of the TLS exponent times T cos, T sin
  float f = 0, f2 = 0, t_iso = 0, occ = 0;
  int tls_group = 0;  // the group whose tensors the atom takes
  int tls_sums = -1;  // its row of TLS derivative sums
  Real3 r{};          // its offset from the TLS origin
};

void Phase_Sf(const Data_Model::Pattern_Calculation& c, bool derivatives, int reflection,
              int phase, int nsym, int natoms, int offset, int icent, const Real3& h, float s2,
              float& f2) {
  Groups_Of_Cycle(c, phase, natoms, offset, derivatives);
  Rigid_Body_Tables& tb = Tables();
  const int p = c.p;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const Mat3& W = ph.Phase_Cell.Orth_Cr_cel;
  const bool acentric = icent == 1;
  const auto& ops = ph.Phase_SpaceGroup.Operators;
  nsym = std::clamp(nsym, 0, static_cast<int>(ops.size()));

  thread_local std::vector<Atom_Sums> sums;
  sums.assign(static_cast<std::size_t>(std::max(natoms, 0)), Atom_Sums{});
  // The scattering factor of each species once per reflection.
  thread_local std::array<float, Data_Model::N_SPE + 1> species_f;
  thread_local std::array<bool, Data_Model::N_SPE + 1> species_done;
  species_done.fill(false);
  // Per TLS atom: sum D_k T cos phi (k < 21) and sum D_k T sin phi.
  thread_local std::vector<std::array<double, 2 * Tls_Block>> tls_sums;
  tls_sums.clear();
  double Ar = 0, Ai = 0, Br = 0, Bi = 0;  // A', A'', B', B''
  // h^T R and h.t of each operator, then the phase of every atom under every
  // operator, and their cosines and sines at once.
  thread_local std::vector<Real3> hrs;
  thread_local std::vector<float> ht, turns;
  thread_local std::vector<double> cosines, sines;
  hrs.resize(static_cast<std::size_t>(nsym));
  ht.resize(static_cast<std::size_t>(nsym));
  for (int l = 0; l < nsym; ++l) {
    const auto& R = ops[static_cast<std::size_t>(l)].Rotation;
    const auto& t = ops[static_cast<std::size_t>(l)].Translation;
    hrs[static_cast<std::size_t>(l)] = {h[0] * R[0][0] + h[1] * R[1][0] + h[2] * R[2][0],
                                        h[0] * R[0][1] + h[1] * R[1][1] + h[2] * R[2][1],
                                        h[0] * R[0][2] + h[1] * R[1][2] + h[2] * R[2][2]};
    ht[static_cast<std::size_t>(l)] = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
  }
  const std::size_t terms = static_cast<std::size_t>(std::max(natoms, 0)) * static_cast<std::size_t>(nsym);
  const std::size_t padded = (terms + 3) / 4 * 4;
  turns.assign(padded, 0.0f);
  cosines.resize(padded);
  sines.resize(padded);
  for (int i = 1; i <= natoms; ++i) {
    const auto& v = c.atoms[offset + i].Atom_Values;
    float* t = turns.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(nsym);
    for (int l = 0; l < nsym; ++l) {
      const Real3& hr = hrs[static_cast<std::size_t>(l)];
      t[l] = Two_Pi * (hr[0] * v[1] + hr[1] * v[2] + hr[2] * v[3] + ht[static_cast<std::size_t>(l)]);
    }
  }
  Structure_Factors::Cos_Sin_Radians(turns.data(), cosines.data(), sines.data(), padded);
  for (int i = 1; i <= natoms; ++i) {
    const int a = offset + i;
    const Atom_Param_Record& at = c.atoms[a];
    const auto& v = at.Atom_Values;
    Atom_Sums& z = sums[static_cast<std::size_t>(i - 1)];
    const bool free_atom = tb.Group_Atom_Number[a] == 0;
    if (!free_atom && derivatives) z.tls_group = Tls_Group_Of(a, z.r);
    if (z.tls_group != 0) {
      z.tls_sums = static_cast<int>(tls_sums.size());
      tls_sums.emplace_back();
      tls_sums.back().fill(0.0);
    }
    Mat3 B{};
    if (z.tls_group != 0) {
      const Group_Record& T = tb.Groups[z.tls_group];
      B = Crystal_Tensor(W, Tls_Displacement(T.T, T.L, T.S, z.r));
    }
    const float beta[6] = {v[9], v[10], v[11], v[12], v[13], v[14]};
    const std::size_t row = static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(nsym);
    for (int l = 0; l < nsym; ++l) {
      const Real3& hr = hrs[static_cast<std::size_t>(l)];
      float Q = 0.0f;
      if (free_atom) {
        Q = beta[0] * hr[0] * hr[0] + beta[1] * hr[1] * hr[1] + beta[2] * hr[2] * hr[2] +
            2.0f * (beta[3] * hr[0] * hr[1] + beta[4] * hr[0] * hr[2] + beta[5] * hr[1] * hr[2]);
      } else if (z.tls_group != 0) {
        Q = Two_Pi_Squared * Dot(hr, Times(B, hr));
      }
      const double T = Q != 0.0f ? std::exp(-static_cast<double>(Q)) : 1.0;
      const double cs = cosines[row + static_cast<std::size_t>(l)];
      const double sn = sines[row + static_cast<std::size_t>(l)];
      const double tc = T * cs, ts = T * sn;
      z.C += tc;
      if (acentric) z.S += ts;
      if (!derivatives) continue;
      for (int k = 0; k < 3; ++k) {
        z.Ps[k] += hr[k] * ts;
        if (acentric) z.Pc[k] += hr[k] * tc;
      }
      if (free_atom) {
        const float q[6] = {hr[0] * hr[0], hr[1] * hr[1], hr[2] * hr[2],
                            hr[0] * hr[1], hr[0] * hr[2], hr[1] * hr[2]};
        for (int k = 0; k < 6; ++k) {
          z.Qc[k] += q[k] * tc;
          if (acentric) z.Qs[k] += q[k] * ts;
        }
      } else if (z.tls_group != 0) {
        const Group_Record& G = tb.Groups[z.tls_group];
        std::array<float, Tls_Block> D{};
        Real3 dr{};
        Tls_Exponent_Derivatives(hr, W, z.r, G.L, G.S, D, dr);
        auto& dsum = tls_sums[static_cast<std::size_t>(z.tls_sums)];
        for (int k = 0; k < Tls_Block; ++k) {
          dsum[static_cast<std::size_t>(k)] += D[k] * tc;
          if (acentric) dsum[static_cast<std::size_t>(Tls_Block + k)] += D[k] * ts;
        }
        for (int k = 0; k < 3; ++k) {
          z.Rc[k] += dr[k] * tc;
          if (acentric) z.Rs[k] += dr[k] * ts;
        }
      }
    }
    z.t_iso = std::exp(-s2 * v[4]);
    z.occ = v[5];
    const int sp = at.Atom_Species_Index(1, p);
    if (sp > 0 && !species_done[static_cast<std::size_t>(sp)]) {
      species_f[static_cast<std::size_t>(sp)] =
          Structure_Factors::Species_Scattering_Factor(c, phase, sp, s2);
      species_done[static_cast<std::size_t>(sp)] = true;
    }
    z.f = sp > 0 ? species_f[static_cast<std::size_t>(sp)] : 1.0f;
    z.f2 = sp > 0 ? c.pattern.Species.Imag_Part[sp] : 0.0f;
    const double w = static_cast<double>(z.occ) * z.t_iso;
    Ar += z.C * z.f * w;
    Ai += z.C * z.f2 * w;
    if (acentric) {
      Br += z.S * z.f * w;
      Bi += z.S * z.f2 * w;
    }
  }

  const float kc = ph.Mult_Factor;
  if (pp.Irf == Data_Model::Reflection_Source::List_Partial_Sf ||
      pp.Irf == Data_Model::Reflection_Source::Integrated_Partial_Sf) {
    if (kc != 0.0f) {
      Ar += c.arrays.ASFA(reflection, p) / kc;
      Br += c.arrays.BSFA(reflection, p) / kc;
    }
  } else {
    c.arrays.ASFA(reflection, p) = static_cast<float>((Ar - Bi) * kc);
    c.arrays.BSFA(reflection, p) = static_cast<float>((Ai + Br) * kc);
  }
  double I = Ar * Ar + Bi * Bi + Ai * Ai + Br * Br;
  if (c.pattern.JFOU != Data_Model::Fourier_Output::None) {
    const double a = Ar - Bi, b = Ai + Br, F2 = a * a + b * b;
    double sigma = F2 >= 1e-5 ? std::clamp(b / std::sqrt(F2), -1.0, 1.0) : 0.0;
    double psi = F2 > 0 ? std::asin(sigma) : 0.0;
    if (a < 0) psi = 3.141592653589793 - psi;
    if (psi < 0) psi += 6.283185307179586;
    c.arrays.FHASEN(reflection, p) = static_cast<float>(psi);
  }
  const bool pairs_apart =
      std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities &&
      std::abs(pp.ipow) < 2;
  if (pairs_apart) I += 2.0 * (Ai * Br - Bi * Ar);
  const float cfs = static_cast<float>(ph.Mult_Factor_Sq);
  f2 = static_cast<float>(cfs * I);
  if (!derivatives || c.global.NREF_Count == 0 || !Data_Model::Least_Squares_Run(c.global.ICRYG) ||
      ph.Atoms_Fixed)
    return;

  // ---- derivatives: dI = alpha_C dC + alpha_S dS per atom ----
  float* deriv = c.deriv.data() - 1;
  const auto add = [&](int atom, int slot, double d) {
    const Atom_Param_Record& at = c.atoms[atom];
    const int n = at.Atom_Numbers[slot];
    if (n != 0) deriv[n] += static_cast<float>(cfs * at.Atom_Codes[slot] * d);
  };
  const auto add_phase = [&](int slot, double d) {
    const int n = pp.Phase_Numbers[slot];
    if (n != 0) deriv[n] += static_cast<float>(cfs * pp.Phase_Codes[slot] * d);
  };
  const double a_full = Ar - Bi, b_full = Ai + Br;
  const auto alphas = [&](const Atom_Sums& z, double w, double& aC, double& aS) {
    if (pairs_apart) {
      aC = 2.0 * w * (a_full * z.f + b_full * z.f2);
      aS = 2.0 * w * (b_full * z.f - a_full * z.f2);
    } else {
      aC = 2.0 * w * (Ar * z.f + Ai * z.f2);
      aS = 2.0 * w * (Br * z.f + Bi * z.f2);
    }
  };

  // Fractional gradients of the positions and Cartesian gradients of the
  // TLS offsets, per atom of the phase.
  thread_local std::vector<Real3> grad_x, grad_r;
  grad_x.assign(sums.size(), Real3{});
  grad_r.assign(sums.size(), Real3{});
  for (int i = 1; i <= natoms; ++i) {
    const int a = offset + i;
    const Atom_Sums& z = sums[static_cast<std::size_t>(i - 1)];
    double aC = 0, aS = 0;
    alphas(z, z.occ * z.t_iso, aC, aS);
    const bool free_atom = tb.Group_Atom_Number[a] == 0;
    for (int k = 0; k < 3; ++k) {
      grad_x[static_cast<std::size_t>(i - 1)][k] =
          static_cast<float>(Two_Pi * (-aC * z.Ps[k] + aS * z.Pc[k]));
      grad_r[static_cast<std::size_t>(i - 1)][k] = static_cast<float>(aC * z.Rc[k] + aS * z.Rs[k]);
    }
    add(a, 4, -s2 * (aC * z.C + aS * z.S));
    double bC = 0, bS = 0;
    alphas(z, z.t_iso, bC, bS);
    add(a, 5, bC * z.C + bS * z.S);
    if (free_atom) {
      for (int k = 0; k < 3; ++k) add(a, k + 1, grad_x[static_cast<std::size_t>(i - 1)][k]);
      for (int k = 0; k < 6; ++k)
        add(a, 9 + k, -(k < 3 ? 1.0 : 2.0) * (aC * z.Qc[k] + aS * z.Qs[k]));
    } else if (z.tls_group != 0) {
      const int first = tb.Groups[z.tls_group].Tls_First;
      const auto& dsum = tls_sums[static_cast<std::size_t>(z.tls_sums)];
      for (int q = 0; q < Tls_Block; ++q)
        add_phase(first + q, aC * dsum[static_cast<std::size_t>(q)] +
                                 aS * dsum[static_cast<std::size_t>(Tls_Block + q)]);
    }
  }
  if (tb.Groups_Before_Phase[phase + 1] == tb.Groups_Before_Phase[phase]) return;

  // The TLS origin at a centre of mass moves with every atom of its group:
  // d r_a / d d_b = -(m_b / M) for the atoms b of that centre.
  thread_local std::array<Real3, Max_Groups + 1> com_grad;
  com_grad.fill(Real3{});
  for (int i = 1; i <= natoms; ++i) {
    const Atom_Sums& z = sums[static_cast<std::size_t>(i - 1)];
    if (z.tls_group == 0 || tb.Groups[z.tls_group].Sub_Option != 1) continue;
    for (int k = 0; k < 3; ++k) com_grad[z.tls_group][k] += grad_r[static_cast<std::size_t>(i - 1)][k];
  }

  const Mat3& Cr = ph.Phase_Cell.Cr_Orth_cel;
  // The gradients by each group's centre and orientation, summed over its
  // atoms before they enter the derivatives.
  struct Group_Gradient {
    double centre[3] = {}, theta = 0, phi = 0, chi = 0;
  };
  const int g_first = tb.Groups_Before_Phase[phase] + 1, g_last = tb.Groups_Before_Phase[phase + 1];
  thread_local std::array<Group_Gradient, Max_Groups + 1> group_grad;
  for (int g = g_first; g <= g_last; ++g) group_grad[g] = Group_Gradient{};
  // A fractional gradient gx of the position of atom b and a Cartesian one
  // gd of its offset d_b, carried to the parameters it is made of.
  const auto propagate = [&](const auto& self, int b, Real3 gx, Real3 gd) -> void {
    if (b <= offset || b > offset + natoms) return;
    if (tb.Group_Atom_Number[b] == 0) {
      for (int k = 0; k < 3; ++k) add(b, k + 1, gx[k]);
      return;
    }
    const int g = tb.Atom_Group[b];
    const Group_Record& G = tb.Groups[g];
    const Real3 wg = Times_Transposed(W, gx);
    Real3 cg{};
    for (int k = 0; k < 3; ++k) cg[k] = wg[k] + gd[k];
    const auto& J = tb.Atom_Jacobian[b];
    // A Z-matrix molecule's internal coordinates are not refined (the
    // set-up refuses them).
    if (std::abs(G.Kind) != Group_Kind::Zmatrix)
      for (int q = 0; q < 3; ++q) add(b, 9 + q, Dot(cg, J[3 + q]));
    const float g_theta = Dot(cg, J[0]), g_phi = Dot(cg, J[1]);
    group_grad[g].chi += Dot(cg, J[2]);
    if (std::abs(G.Kind) != Group_Kind::Satellite) {
      for (int k = 0; k < 3; ++k) group_grad[g].centre[k] += gx[k];
      group_grad[g].theta += g_theta;
      group_grad[g].phi += g_phi;
      return;
    }
    // A satellite hangs on its first reference atom; its axis is that of
    // its main group, or the direction from its second reference atom.
    self(self, G.Ref_Atoms[0], gx, Real3{});
    if (G.Ref_Atoms[1] == 0) {
      group_grad[G.Main].theta += g_theta;
      group_grad[G.Main].phi += g_phi;
      return;
    }
    Real3 d{};
    for (int k = 0; k < 3; ++k) d[k] = G.Ref1_Position[k] - G.Ref2_Position[k];
    const Real3 vv = Times(Cr, d);
    const float r2 = Dot(vv, vv), rho2 = vv[0] * vv[0] + vv[1] * vv[1];
    if (r2 <= 0.0f || rho2 <= 0.0f) return;
    const float rho = std::sqrt(rho2);
    // d theta / d v and d phi / d v of the polar angles of v.
    const Real3 dtheta{vv[0] * vv[2] / (r2 * rho), vv[1] * vv[2] / (r2 * rho), -rho / r2};
    const Real3 dphi{-vv[1] / rho2, vv[0] / rho2, 0.0f};
    Real3 gv{};
    for (int k = 0; k < 3; ++k) gv[k] = g_theta * dtheta[k] + g_phi * dphi[k];
    const Real3 g1 = Times_Transposed(Cr, gv);
    self(self, G.Ref_Atoms[0], g1, Real3{});
    self(self, G.Ref_Atoms[1], Real3{-g1[0], -g1[1], -g1[2]}, Real3{});
  };

  for (int i = 1; i <= natoms; ++i) {
    const int a = offset + i;
    if (tb.Group_Atom_Number[a] == 0) continue;
    const Atom_Sums& z = sums[static_cast<std::size_t>(i - 1)];
    Real3 gd = grad_r[static_cast<std::size_t>(i - 1)];
    const Group_Record& G = tb.Groups[tb.Atom_Group[a]];
    if (z.tls_group != 0 && z.tls_group != tb.Atom_Group[a])
      propagate(propagate, G.Ref_Atoms[0], Real3{}, gd);  // the satellite's offset adds that of its reference
    const int cg = std::abs(G.Kind) == Group_Kind::Satellite ? G.Main : tb.Atom_Group[a];
    if (tb.Atom_Mass[a] > 0.0f && tb.Groups[cg].Mass > 0.0f)
      for (int k = 0; k < 3; ++k) gd[k] -= tb.Atom_Mass[a] / tb.Groups[cg].Mass * com_grad[cg][k];
    const Real3& gx = grad_x[static_cast<std::size_t>(i - 1)];
    if (std::abs(G.Kind) == Group_Kind::Satellite) {
      propagate(propagate, a, gx, gd);
      continue;
    }
    // The atom of a main group, the common case, in line.
    const Real3 wg = Times_Transposed(W, gx);
    const Real3 cgd{wg[0] + gd[0], wg[1] + gd[1], wg[2] + gd[2]};
    const auto& J = tb.Atom_Jacobian[a];
    if (std::abs(G.Kind) != Group_Kind::Zmatrix) {
      const auto& numbers = c.atoms[a].Atom_Numbers;
      if (numbers[9] != 0 || numbers[10] != 0 || numbers[11] != 0)
        for (int q = 0; q < 3; ++q) add(a, 9 + q, Dot(cgd, J[3 + q]));
    }
    Group_Gradient& q = group_grad[tb.Atom_Group[a]];
    q.theta += Dot(cgd, J[0]);
    q.phi += Dot(cgd, J[1]);
    q.chi += Dot(cgd, J[2]);
    for (int k = 0; k < 3; ++k) q.centre[k] += gx[k];
  }
  for (int g = g_first; g <= g_last; ++g) {
    const Group_Record& G = tb.Groups[g];
    const Group_Gradient& q = group_grad[g];
    // A satellite's theta and phi are those of its main group (they hold
    // what the satellites that hang on it give).
    add(G.First_Atom, 15, q.chi);
    add(G.First_Atom, 7, q.theta);
    add(G.First_Atom, 8, q.phi);
    if (std::abs(G.Kind) != Group_Kind::Satellite)
      for (int k = 0; k < 3; ++k) add(G.First_Atom, 12 + k, q.centre[k]);
  }
}

}  // namespace

int Tls_Group_Of(int a, Real3& r) {
  const Rigid_Body_Tables& tb = Tables();
  const int g = tb.Atom_Group[a];
  if (tb.Group_Atom_Number[a] == 0 || g == 0) return 0;
  const Group_Record& G = tb.Groups[g];
  const int cg = std::abs(G.Kind) == Group_Kind::Satellite ? G.Main : g;
  if (!tb.Groups[cg].Is_Tls) return 0;
  r = tb.Rb_Rotated_Cartesian[a];
  if (cg != g)
    for (int k = 0; k < 3; ++k) r[k] += tb.Rb_Rotated_Cartesian[G.Ref_Atoms[0]][k];
  for (int k = 0; k < 3; ++k) r[k] -= tb.Groups[cg].Mass_Centre[k];
  return cg;
}

Mat3 Tls_Displacement(const std::array<float, 6>& T, const std::array<float, 6>& L,
                      const std::array<float, 9>& S, const Real3& r) {
  const Mat3 Tm{{{T[0], T[3], T[4]}, {T[3], T[1], T[5]}, {T[4], T[5], T[2]}}};
  const Mat3 Lm{{{L[0], L[3], L[4]}, {L[3], L[1], L[5]}, {L[4], L[5], L[2]}}};
  const Mat3 Sm{{{S[0], S[3], S[4]}, {S[6], S[1], S[5]}, {S[7], S[8], S[2]}}};
  const Mat3 A{{{0, r[2], -r[1]}, {-r[2], 0, r[0]}, {r[1], -r[0], 0}}};
  Mat3 At{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) At[i][j] = A[j][i];
  const Mat3 ALA = Product(Product(A, Lm), At);
  const Mat3 AS = Product(A, Sm);
  Mat3 U{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) U[i][j] = Tm[i][j] + ALA[i][j] + AS[i][j] + AS[j][i];
  return U;
}

void Tls_Exponent_Derivatives(const Real3& h, const Mat3& W, const Real3& r,
                              const std::array<float, 6>& L, const std::array<float, 9>& S,
                              std::array<float, Tls_Block>& D, Real3& dr) {
  // E = -2 pi^2 (s^T T s + v^T L v + 2 v^T S s), s = W^T h, v = A^T s = r x s.
  const Real3 s = Times_Transposed(W, h);
  const Real3 v = Cross(r, s);
  const float k = -Two_Pi_Squared;
  D[0] = k * s[0] * s[0], D[1] = k * s[1] * s[1], D[2] = k * s[2] * s[2];
  D[3] = 2 * k * s[0] * s[1], D[4] = 2 * k * s[0] * s[2], D[5] = 2 * k * s[1] * s[2];
  D[6] = k * v[0] * v[0], D[7] = k * v[1] * v[1], D[8] = k * v[2] * v[2];
  D[9] = 2 * k * v[0] * v[1], D[10] = 2 * k * v[0] * v[2], D[11] = 2 * k * v[1] * v[2];
  const auto dS = [&](int i, int j) { return 2 * k * v[i] * s[j]; };
  const float d22 = dS(1, 1);
  D[12] = dS(0, 0) - d22, D[13] = 0.0f, D[14] = dS(2, 2) - d22;
  D[15] = dS(0, 1), D[16] = dS(0, 2), D[17] = dS(1, 2);
  D[18] = dS(1, 0), D[19] = dS(2, 0), D[20] = dS(2, 1);
  // dE/dr_k with dv/dr_k = e_k x s.
  const Mat3 Lm{{{L[0], L[3], L[4]}, {L[3], L[1], L[5]}, {L[4], L[5], L[2]}}};
  const Mat3 Sm{{{S[0], S[3], S[4]}, {S[6], S[1], S[5]}, {S[7], S[8], S[2]}}};
  const Real3 Lv = Times(Lm, v), Ss = Times(Sm, s);
  for (int q = 0; q < 3; ++q) {
    Real3 e{};
    e[q] = 1.0f;
    const Real3 dv = Cross(e, s);
    dr[q] = k * (2 * Dot(Lv, dv) + 2 * Dot(dv, Ss));
  }
}

void Rigid_Body_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase, int nsym,
                   int natoms, int offset, int icent, const Real3& h, float s2, float& f2) {
  Phase_Sf(c, true, reflection, phase, nsym, natoms, offset, icent, h, s2, f2);
}

void Rigid_Body_Sf_Fast(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                        int nsym, int natoms, int offset, int icent, const Real3& h, float s2,
                        float& f2) {
  Phase_Sf(c, false, reflection, phase, nsym, natoms, offset, icent, h, s2, f2);
}

}  // namespace Rigid_Bodies
