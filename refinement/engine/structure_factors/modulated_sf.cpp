// The structure factor of a displacively modulated phase by the supercell
// method: every atom of every symmetry image in every cell of the
// commensurate supercell L1 x L2 x L3, displaced by its modes, summed in
// the supercell and normalised to one basic cell.
//
// phi = 2 pi (h'.x + h.t + h.n) + sum_m 2 pi sum_c q_c (R_c cos theta_m +
// I_c sin theta_m) / a_c, theta_m = 2 pi (k.n + shift + psi_m), q = h T.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_messages.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "magnetic_sf_internal.h"
#include "structure_factors_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/format_io.h"

namespace Structure_Factors {

namespace {

constexpr float Two_Pi = 6.2831855f;

// The first denominator j (2..1000) of a fraction i/j (i = 1..500 tried in
// order, j in order for each i) within 0.001 of k; 0 when there is none.
// For each numerator only the denominators near i/k can qualify.
int Denominator(double k) {
  for (int i = 1; i <= 500; ++i) {
    const double lo = i / (k + 0.001), hi = k > 0.001 ? i / (k - 0.001) : 1e9;
    for (int j = std::max(2, static_cast<int>(std::floor(lo))); j <= 1000 && j <= hi + 1; ++j)
      if (std::abs(static_cast<double>(i) / j - k) < 0.001) return j;
  }
  return 0;
}

bool Near_Integer(float x) { return std::abs(x - std::round(x)) < 1e-5f; }

int Vector_Count(const Data_Model::Phase_Record& ph) {
  const int n = ph.Nvk_Pair_Flag == "Y" ? ph.Nvk / 2 : ph.Nvk;
  return std::max(n, 1);
}

// The mode m (1..Nki) of an atom: its seven slots, set and vector.
struct Mode {
  float R[3], I[3], psi;
  int set, vector;
  int first_slot;
};

}  // namespace

bool Kvector_Supercell(const Data_Model::Phase_Record& ph, int count, std::array<int, 3>& L,
                       int* failed_vector) {
  L = {1, 1, 1};
  for (int v = 1; v <= std::min(count, Data_Model::N_EQ); ++v) {
    if (ph.K_Used[v] == 1) continue;  // a vector of the moments takes no part
    for (int c = 1; c <= 3; ++c) {
      const float k = std::abs(ph.Kvec_Values(v, c));
      int d = 1;
      if (!Near_Integer(k)) d = Denominator(k);
      if (d == 0) {
        if (failed_vector) *failed_vector = v;
        return false;
      }
      int& l = L[static_cast<std::size_t>(c - 1)];
      l = std::lcm(l, d);
    }
  }
  return true;
}

std::array<double, 3> Modulation_Displacement(const Data_Model::Phase_Record& ph,
                                              const Data_Model::Atom_Param_Record& atom, int op,
                                              const std::array<int, 3>& cell) {
  std::array<double, 3> d{};
  const int sets = std::clamp(ph.DepMat, 0, Data_Model::NMAGM);
  if (op < 1 || op > Data_Model::N_EQ) return d;
  const auto& v = atom.Atom_Values;
  for (int m = 1; m <= std::clamp(atom.Nki, 0, Data_Model::Max_K_Lines); ++m) {
    const int set = atom.K_Line_Mag[m];
    if (set < 1 || set > sets) continue;
    const int s = 19 + 7 * (m - 1);
    const int kv = std::clamp(atom.K_Line_Vek[m], 1, Data_Model::N_EQ);
    double t = ph.Kvec_Values(kv, 1) * cell[0] + ph.Kvec_Values(kv, 2) * cell[1] +
               ph.Kvec_Values(kv, 3) * cell[2] + ph.DPhas(set, op) + v[s + 6];
    t -= std::round(t);
    const double ct = std::cos(Two_Pi * t), st = std::sin(Two_Pi * t);
    std::array<double, 3> u{};
    for (std::size_t c = 0; c < 3; ++c)
      u[c] = (v[s + static_cast<int>(c)] * ct + v[s + 3 + static_cast<int>(c)] * st) /
             ph.Phase_Cell.lengths[c];
    // Operator 1 is the identity; the others turn the wave by their matrix.
    if (op == 1) {
      for (std::size_t j = 0; j < 3; ++j) d[j] += u[j];
      continue;
    }
    const int index = ph.DispOp_Index(set, op);
    if (index == 0) continue;
    const auto T = ORBX_Space_Groups::Rotation_Catalogue_Entry(std::abs(index));
    const double sign = index < 0 ? -1.0 : 1.0;
    for (std::size_t j = 0; j < 3; ++j)
      d[j] += sign * (T[j][0] * u[0] + T[j][1] * u[1] + T[j][2] * u[2]);
  }
  return d;
}

void Modulated_Sf(const Data_Model::Pattern_Calculation& c, int r, int phase, int nsym, int nat,
                  int first_atom, int icent, const Real3& h, float s2, float& result) {
  const int p = c.p;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const Data_Model::Pattern_Record& pat = c.pattern;
  const Data_Model::Species_Table_Record& sp = pat.Species;
  const Magnetic_Cell cell = Magnetic_Cell_Of(pp);
  std::array<int, 3> L{};
  int failed = 0;
  if (!Kvector_Supercell(ph, Vector_Count(ph), L, &failed))
    Run_Services::Fatal_Stop(Format_IO::Write("(a,i3,a,i3,a)", " => Propagation vector", failed,
                                              " of phase", phase,
                                              " is no fraction i/j with i <= 500, j <= 1000"));
  const int N = L[0] * L[1] * L[2];
  const auto& group = ph.Phase_SpaceGroup.Operators;
  nsym = std::clamp(nsym, 0, static_cast<int>(group.size()));
  const bool wanted = Atom_Derivatives_Wanted(c, phase);
  const float norm = 1.0f / (static_cast<float>(N) * static_cast<float>(icent));
  const float norm2 = 1.0f / (2.0f * static_cast<float>(N));

  // Operators: h' = h R, h.t, and q = h T of every displacement set.
  struct Op {
    Real3 hr{};
    float ht = 0;
    std::array<Real3, Data_Model::NMAGM> q{};
  };
  std::vector<Op> ops(static_cast<std::size_t>(nsym));
  const int sets = std::clamp(ph.DepMat, 0, Data_Model::NMAGM);
  for (int g = 1; g <= nsym; ++g) {
    Op& o = ops[static_cast<std::size_t>(g - 1)];
    o.hr = h;
    if (g > 1) {
      const auto& R = group[static_cast<std::size_t>(g - 1)].Rotation;
      const auto& t = group[static_cast<std::size_t>(g - 1)].Translation;
      for (std::size_t j = 0; j < 3; ++j) o.hr[j] = h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j];
      o.ht = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
    }
    for (int m = 1; m <= sets; ++m) {
      Real3& q = o.q[static_cast<std::size_t>(m - 1)];
      if (g == 1) {
        q = h;
        continue;
      }
      const int index = ph.DispOp_Index(m, g);
      const auto T = ORBX_Space_Groups::Rotation_Catalogue_Entry(std::abs(index));
      const float sign = index < 0 ? -1.0f : 1.0f;
      for (std::size_t j = 0; j < 3; ++j)
        q[j] = sign * (h[0] * T[0][j] + h[1] * T[1][j] + h[2] * T[2][j]);
    }
  }

  double Ap = 0, Bp = 0, As = 0, Bs = 0;  // A', B', A'', B''
  // C and S sum the real part of each image's amplitude, Ci and Si its
  // imaginary part, which only a special site has.
  struct Atom_Terms {
    double C = 0, S = 0, Ci = 0, Si = 0;
    float w = 0, w2 = 0, f = 0, f2 = 0, t_iso = 0;
    std::vector<double> dC, dS, dCi, dSi;  // by slot 1..64
  };
  std::vector<Atom_Terms> terms(static_cast<std::size_t>(std::max(nat, 0)));
  // Per mode of the atom in hand: cos and sin of theta and of the image's
  // theta, kept for the derivatives.
  struct Mode_Phase {
    double ct, st, ct2, st2;
  };
  std::vector<Mode_Phase> mp;
  std::vector<Mode> modes;
  std::vector<int> site_slots;
  Site_Derivatives d_re{}, d_im{};
  for (int i = 1; i <= nat; ++i) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[first_atom + i];
    const auto& v = atom.Atom_Values;
    Atom_Terms& at = terms[static_cast<std::size_t>(i - 1)];
    // Scattering factor; a special site's amplitude, f'' included, comes
    // per operator.
    const int n = atom.Atom_Species_Index(1, p);
    const bool site = n < 0;
    if (wanted) {
      at.dC.assign(Data_Model::NAT_P + 1, 0.0), at.dS.assign(Data_Model::NAT_P + 1, 0.0);
      if (site) at.dCi.assign(Data_Model::NAT_P + 1, 0.0), at.dSi.assign(Data_Model::NAT_P + 1, 0.0);
    }
    site_slots.clear();
    if (site && wanted)
      for (int slot = 19; slot <= Data_Model::NAT_P; ++slot)
        if (atom.Atom_Numbers[slot] != 0) site_slots.push_back(slot);
    float f = 1.0f, f2 = 0.0f;
    if (n > 0) {
      if (pat.NSCAT < 0 && n <= -pat.NSCAT && sp.Table_Points[n] > 0) {
        float value = 1.0f;
        Form_Factor_Table_Value(sp, 2000.0f * std::sqrt(s2), n, value);
        f = value + sp.Real_Part[n];
      } else {
        f = Analytic_Form_Factor(sp, n, s2);
        if (std::abs(pp.Jtyp) == Data_Model::Job_Type::Electron) f = Mott_Bethe(sp, n, f, s2);
      }
      f2 = sp.Imag_Part[n];
    }
    at.f = f, at.f2 = f2;
    at.t_iso = std::exp(-v[4] * s2);
    at.w = v[5] * at.t_iso * f;
    at.w2 = v[5] * at.t_iso * f2;
    // Modes.
    modes.clear();
    for (int m = 1; m <= std::clamp(atom.Nki, 0, Data_Model::Max_K_Lines); ++m) {
      const int s = 19 + 7 * (m - 1);
      Mode md{{v[s], v[s + 1], v[s + 2]}, {v[s + 3], v[s + 4], v[s + 5]}, v[s + 6],
              atom.K_Line_Mag[m], atom.K_Line_Vek[m], s};
      if (md.set < 1 || md.set > sets) continue;
      modes.push_back(md);
    }
    const bool betas = Data_Model::Beta_Kind(atom.N_t);
    const float b[6] = {v[13], v[14], v[15], v[16], v[17], v[18]};
    for (int g = 1; g <= nsym; ++g) {
      const Op& o = ops[static_cast<std::size_t>(g - 1)];
      const Real3& q = o.hr;
      const float qq[6] = {q[0] * q[0], q[1] * q[1], q[2] * q[2], 2 * q[0] * q[1], 2 * q[0] * q[2],
                           2 * q[1] * q[2]};
      const float T = std::exp(-(b[0] * qq[0] + b[1] * qq[1] + b[2] * qq[2] + b[3] * qq[3] +
                                 b[4] * qq[4] + b[5] * qq[5]));
      float fr = 1.0f, fi = 0.0f;
      if (site)
        Special_Site_Form_Factor(c, phase, n, first_atom + i, s2, q, fr, fi,
                                 wanted ? &d_re : nullptr, wanted ? &d_im : nullptr);
      const double Tr = T * fr, Ti = T * fi;
      // The amplitude's own derivatives, only through an amplitude that is
      // not negligible.
      const bool site_terms = !site_slots.empty() && std::hypot(fr, fi) > 1e-6f;
      const double phi0 = Two_Pi * (q[0] * v[1] + q[1] * v[2] + q[2] * v[3] + o.ht);
      for (int n1 = 0; n1 < L[0]; ++n1)
        for (int n2 = 0; n2 < L[1]; ++n2)
          for (int n3 = 0; n3 < L[2]; ++n3) {
            const double hn = Two_Pi * (h[0] * n1 + h[1] * n2 + h[2] * n3);
            double delta = 0, delta_image = 0;
            mp.resize(modes.size());
            for (std::size_t m = 0; m < modes.size(); ++m) {
              const Mode& md = modes[m];
              const int kv = std::clamp(md.vector, 1, Data_Model::N_EQ);
              const double kn = ph.Kvec_Values(kv, 1) * n1 + ph.Kvec_Values(kv, 2) * n2 +
                                ph.Kvec_Values(kv, 3) * n3;
              // In cycles, reduced to within half a turn before the sines.
              double t1 = kn + ph.DPhas(md.set, g) + md.psi;
              t1 -= std::round(t1);
              const float theta = Two_Pi * static_cast<float>(t1);
              mp[m].ct = std::cos(theta), mp[m].st = std::sin(theta);
              if (icent == 2) {
                double t2 = t1 - (ph.Kvec_Values(kv, 1) + ph.Kvec_Values(kv, 2) + ph.Kvec_Values(kv, 3));
                t2 -= std::round(t2);
                const float theta2 = Two_Pi * static_cast<float>(t2);
                mp[m].ct2 = std::cos(theta2), mp[m].st2 = std::sin(theta2);
              } else {
                mp[m].ct2 = mp[m].ct, mp[m].st2 = mp[m].st;
              }
              const Real3& qd = o.q[static_cast<std::size_t>(md.set - 1)];
              for (int cc = 0; cc < 3; ++cc) {
                const double qa = Two_Pi * qd[static_cast<std::size_t>(cc)] / cell.a[static_cast<std::size_t>(cc)];
                delta += qa * (md.R[cc] * mp[m].ct + md.I[cc] * mp[m].st);
                delta_image += qa * (md.R[cc] * mp[m].ct2 + md.I[cc] * mp[m].st2);
              }
            }
            const double phi = phi0 + hn + delta;
            // Brought within half a turn first: the library's sines of small
            // arguments are the fast ones.
            const double phi_r = phi - 6.283185307179586 * std::round(phi / 6.283185307179586);
            const double cs = std::cos(phi_r), sn = std::sin(phi_r);
            double cs2 = 0, sn2 = 0;
            const double phi2 = -phi0 + hn - delta_image;
            if (icent == 2) {
              const double phi2_r = phi2 - 6.283185307179586 * std::round(phi2 / 6.283185307179586);
              cs2 = std::cos(phi2_r), sn2 = std::sin(phi2_r);
            }
            // One part t of the image's amplitude into its cosine and sine
            // sums, with the centric partner's.
            const auto add_term = [&](double& C, double& S, double t) {
              C += t * cs * norm;
              S += t * sn * norm;
              if (icent == 2) {
                C += t * cs2 * norm2;
                S += t * sn2 * norm2;
              }
            };
            add_term(at.C, at.S, Tr);
            if (site) add_term(at.Ci, at.Si, Ti);
            if (!wanted) continue;
            // d(T cos phi)/dp = -T sin phi dphi/dp; d(T sin phi)/dp = T cos phi dphi/dp.
            const auto phase_term = [&](int slot, double d1, double d2) {
              const auto one = [&](std::vector<double>& dC, std::vector<double>& dS, double t) {
                dC[static_cast<std::size_t>(slot)] += -t * sn * d1 * norm;
                dS[static_cast<std::size_t>(slot)] += t * cs * d1 * norm;
                if (icent == 2) {
                  dC[static_cast<std::size_t>(slot)] += -t * sn2 * d2 * norm2;
                  dS[static_cast<std::size_t>(slot)] += t * cs2 * d2 * norm2;
                }
              };
              one(at.dC, at.dS, Tr);
              if (site) one(at.dCi, at.dSi, Ti);
            };
            // A parameter that scales the image's amplitude by dT (re, im).
            const auto amplitude_term = [&](int slot, double dr, double di) {
              add_term(at.dC[static_cast<std::size_t>(slot)], at.dS[static_cast<std::size_t>(slot)], dr);
              if (site)
                add_term(at.dCi[static_cast<std::size_t>(slot)], at.dSi[static_cast<std::size_t>(slot)], di);
            };
            for (int cc = 0; cc < 3; ++cc)
              phase_term(cc + 1, Two_Pi * q[static_cast<std::size_t>(cc)], -Two_Pi * q[static_cast<std::size_t>(cc)]);
            if (betas)
              for (int e = 0; e < 6; ++e) amplitude_term(13 + e, -qq[e] * Tr, -qq[e] * Ti);
            if (site_terms)
              for (int slot : site_slots)
                amplitude_term(slot, T * d_re[static_cast<std::size_t>(slot - 1)],
                               T * d_im[static_cast<std::size_t>(slot - 1)]);
            for (std::size_t m = 0; m < modes.size(); ++m) {
              const Mode& md = modes[m];
              const Real3& qd = o.q[static_cast<std::size_t>(md.set - 1)];
              double dpsi = 0, dpsi2 = 0;
              for (int cc = 0; cc < 3; ++cc) {
                const double qa = Two_Pi * qd[static_cast<std::size_t>(cc)] / cell.a[static_cast<std::size_t>(cc)];
                phase_term(md.first_slot + cc, qa * mp[m].ct, -qa * mp[m].ct2);
                phase_term(md.first_slot + 3 + cc, qa * mp[m].st, -qa * mp[m].st2);
                dpsi += Two_Pi * qa * (md.I[cc] * mp[m].ct - md.R[cc] * mp[m].st);
                dpsi2 += -Two_Pi * qa * (md.I[cc] * mp[m].ct2 - md.R[cc] * mp[m].st2);
              }
              phase_term(md.first_slot + 6, dpsi, dpsi2);
            }
          }
    }
    // The imaginary part of a site's amplitude enters as f'' does.
    Ap += at.w * at.C, Bp += at.w * at.S;
    As += at.w2 * at.C + at.w * at.Ci, Bs += at.w2 * at.S + at.w * at.Si;
  }
  auto& asfa = c.arrays.ASFA;
  auto& bsfa = c.arrays.BSFA;
  if (pp.Irf == Data_Model::Reflection_Source::List_Partial_Sf ||
      pp.Irf == Data_Model::Reflection_Source::Integrated_Partial_Sf) {
    Ap += asfa(r, p);
    Bp += bsfa(r, p);
  } else {
    asfa(r, p) = static_cast<float>(Ap - Bs);
    bsfa(r, p) = static_cast<float>(Bp + As);
  }
  const double A = Ap - Bs, B = Bp + As;
  if (pat.JFOU != Data_Model::Fourier_Output::None) {
    const double F2t = A * A + B * B;
    double psi;
    if (F2t < 1e-5) {
      psi = A >= 0 ? 0.0 : 3.141592653589793;
    } else {
      psi = std::asin(std::clamp(B / std::sqrt(F2t), -1.0, 1.0));
      if (A < 0) psi = 3.141592653589793 - psi;
      if (psi < 0) psi += 6.283185307179586;
    }
    c.arrays.FHASEN(r, p) = static_cast<float>(psi);
  }
  const bool cross = std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities &&
                     std::abs(pp.ipow) < 2;
  result = static_cast<float>(cross ? A * A + B * B : Ap * Ap + Bp * Bp + As * As + Bs * Bs);
  if (!wanted || nat <= 0) return;
  // dF2 by the sums of each atom: C, S, Ci and Si enter A', B', A'', B''.
  const double dAp = cross ? 2 * A : 2 * Ap, dBp = cross ? 2 * B : 2 * Bp;
  const double dAs = cross ? 2 * B : 2 * As, dBs = cross ? -2 * A : 2 * Bs;
  float* deriv = c.deriv.data() - 1;
  for (int i = 1; i <= nat; ++i) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[first_atom + i];
    const Atom_Terms& at = terms[static_cast<std::size_t>(i - 1)];
    const bool site = !at.dCi.empty();
    // dF2/dC, dF2/dS, dF2/dCi and dF2/dSi of this atom.
    const double gC = dAp * at.w + dAs * at.w2, gS = dBp * at.w + dBs * at.w2;
    const double gCi = dAs * at.w, gSi = dBs * at.w;
    const auto add = [&](int slot, double d) {
      const int k = atom.Atom_Numbers[slot];
      if (k != 0) deriv[k] += atom.Atom_Codes[slot] * static_cast<float>(d);
    };
    for (int slot = 1; slot <= Data_Model::NAT_P; ++slot) {
      if (slot == 4 || slot == 5 || slot == 12) continue;
      if (slot >= 13 && slot <= 18 && !Data_Model::Beta_Kind(atom.N_t)) continue;
      if (atom.Atom_Numbers[slot] == 0) continue;
      const auto k = static_cast<std::size_t>(slot);
      double d = gC * at.dC[k] + gS * at.dS[k];
      if (site) d += gCi * at.dCi[k] + gSi * at.dSi[k];
      add(slot, d);
    }
    // Biso and occupancy act through w and w''.
    const double dw = dAp * at.C + dBp * at.S + dAs * at.Ci + dBs * at.Si;
    const double dw2 = dAs * at.C + dBs * at.S;
    add(4, -s2 * (dw * at.w + dw2 * at.w2));
    add(5, (dw * at.f + dw2 * at.f2) * at.t_iso);
  }
}

}  // namespace Structure_Factors
