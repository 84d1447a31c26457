// |F|^2 of a reflection of a crystal phase whose sites may be special
// scatterers, and its derivatives with respect to the atom parameters.
//
// F = sum over atoms of (g + i e) sum over operators T (F_re + i F_im)
// e^(i phi), g = f occ exp(-B s^2), e = f'' occ exp(-B s^2), kept as the
// eight sums S1..S8 from which both the Friedel average of |F(h)|^2 and
// |F(-h)|^2 and A^2 + B^2 follow.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "structure_factors_internal.h"

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "text_math/kit_math.h"

namespace Structure_Factors {

namespace {

using Data_Model::NAT_P;

constexpr float Two_Pi = ORBX_Kit::Two_Pi_sp;

// h' = h R, h.t and the factors of the anisotropic exponent for one operator.
struct Operator_Terms {
  float h1, h2, h3, ht;
  float q[6];  // h1'^2, h2'^2, h3'^2, 2 h1'h2', 2 h1'h3', 2 h2'h3'
};

// The refined slots of an atom that enter through the four sums P, Q, U, V:
// the coordinates (all three when the position is built from modes with
// refined amplitudes), the betas and the site parameters.
void Collect_Terms(const Data_Model::Atom_Param_Record& atom, bool special, bool mode_coords,
                   Sf_Workspace& work, Sf_Workspace::Atom_Sums& sums) {
  sums.first_term = static_cast<int>(work.terms.size());
  for (int k = 1; k <= 3; ++k)
    if (atom.Atom_Numbers[k] != 0 || mode_coords) work.terms.push_back({k});
  if (atom.N_t > Data_Model::Atom_Kind::Moment) {
    for (int k = 13; k <= 18; ++k)
      if (atom.Atom_Numbers[k] != 0) work.terms.push_back({k});
    if (special)
      for (int k = 19; k <= NAT_P; ++k)
        if (atom.Atom_Numbers[k] != 0) work.terms.push_back({k});
  }
  sums.term_count = static_cast<int>(work.terms.size()) - sums.first_term;
}

// Plain: every atom is a species of the pattern with coefficient form
// factors (no special sites, no tables, no modes), the branches of the
// others left out of the loops.
template <bool Plain>
void Phase_Sf(const Data_Model::Pattern_Calculation& c, bool modes, int r, int phase, int nsym,
              int n, int offset, int centro, const Real3& h, float s2, float& f2,
              Sf_Workspace& work) {
  if constexpr (Plain) modes = false;
  const int p = c.p;
  const Data_Model::Pattern_Calculation& calc = c;  // `c` is also the cosine of the loops below
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const Data_Model::Pattern_Record& pat = c.pattern;
  const Data_Model::Species_Table_Record& sp = pat.Species;
  const bool wanted = Atom_Derivatives_Wanted(c, phase);
  const bool acentric = centro == 1;
  const bool electrons = Data_Model::Electron_Job(pp.Jtyp);
  if (modes) Build_Mode_Positions(c, phase, n, offset);
  const Data_Model::Mode_Phase_State& mode_state = c.objects.Mode_Phases[phase];
  const bool refined_modes =
      modes && std::any_of(ph.Mode_Amplitudes.begin(), ph.Mode_Amplitudes.end(),
                           [](const auto& a) { return a.Number != 0; });

  // The operators' terms.
  const auto& group = ph.Phase_SpaceGroup.Operators;
  nsym = std::clamp(nsym, 0, static_cast<int>(group.size()));
  Operator_Terms ops[Data_Model::N_EQ];
  for (int j = 0; j < nsym; ++j) {
    const auto& R = group[static_cast<std::size_t>(j)].Rotation;
    const auto& t = group[static_cast<std::size_t>(j)].Translation;
    Operator_Terms& o = ops[j];
    o.h1 = h[0] * R[0][0] + h[1] * R[1][0] + h[2] * R[2][0];
    o.h2 = h[0] * R[0][1] + h[1] * R[1][1] + h[2] * R[2][1];
    o.h3 = h[0] * R[0][2] + h[1] * R[1][2] + h[2] * R[2][2];
    o.ht = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
    o.q[0] = o.h1 * o.h1;
    o.q[1] = o.h2 * o.h2;
    o.q[2] = o.h3 * o.h3;
    o.q[3] = 2.0f * o.h1 * o.h2;
    o.q[4] = 2.0f * o.h1 * o.h3;
    o.q[5] = 2.0f * o.h2 * o.h3;
  }

  // Form factors once per species of the reflection.
  work.species_f.assign(Data_Model::N_SPE + 1, 0.0f);
  work.species_f2.assign(Data_Model::N_SPE + 1, 0.0f);
  work.species_done.assign(Data_Model::N_SPE + 1, 0);
  const auto species_f = [&](int s, float& f, float& f_im) {
    if (!work.species_done[static_cast<std::size_t>(s)]) {
      float value;
      if (!Plain && sp.Tabulated(pat.NSCAT, s)) {
        value = 1.0f;
        Form_Factor_Table_Value(sp, 2000.0f * std::sqrt(s2), s, value);
        value += sp.Real_Part[s];
      } else {
        value = Analytic_Form_Factor(sp, s, s2);
        if (electrons) value = Mott_Bethe(sp, s, value, s2);
      }
      work.species_f[static_cast<std::size_t>(s)] = value;
      work.species_f2[static_cast<std::size_t>(s)] = sp.Imag_Part[s];
      work.species_done[static_cast<std::size_t>(s)] = 1;
    }
    f = work.species_f[static_cast<std::size_t>(s)];
    f_im = work.species_f2[static_cast<std::size_t>(s)];
  };

  // The operators of an atom: In .. Fin of its line when both are set
  // (none when Fin is below In), otherwise all; plain phases take all.
  const auto operator_range = [&](const Data_Model::Atom_Param_Record& atom, int& first,
                                  int& last) {
    first = Plain ? 0 : atom.In, last = Plain ? 0 : atom.Fin;
    if (first == 0 || last == 0) {
      first = 1;
      last = nsym;
    }
    first = std::max(first, 1);
    last = std::min(last, nsym);
  };
  const auto position = [&](int i, const Data_Model::Atom_Param_Record& atom) -> Real3 {
    if (modes) return mode_state.Position[static_cast<std::size_t>(i - 1)];
    return {atom.Atom_Values[1], atom.Atom_Values[2], atom.Atom_Values[3]};
  };

  // Every phase first, then their cosines and sines at once.
  work.phase_arg.clear();
  for (int i = 1; i <= n; ++i) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[offset + i];
    int first, last;
    operator_range(atom, first, last);
    const Real3 x = position(i, atom);
    for (int j = first; j <= last; ++j) {
      const Operator_Terms& o = ops[j - 1];
      work.phase_arg.push_back(o.h1 * x[0] + o.h2 * x[1] + o.h3 * x[2] + o.ht);
    }
  }
  const std::size_t phases = work.phase_arg.size();
  work.phase_arg.resize((phases + 3) / 4 * 4, 0.0f);
  work.cos_phase.resize(work.phase_arg.size());
  work.sin_phase.resize(work.phase_arg.size());
  Cos_Sin_Cycles(work.phase_arg.data(), work.cos_phase.data(), work.sin_phase.data(),
                 work.phase_arg.size());
  std::size_t next_phase = 0;

  work.atoms.assign(static_cast<std::size_t>(std::max(n, 0)), {});
  work.terms.clear();
  double S[9] = {};  // S1..S8; the sums of many atoms in double precision
  Site_Derivatives d_re{}, d_im{};

  for (int i = 1; i <= n; ++i) {
    const int a = offset + i;
    const Data_Model::Atom_Param_Record& atom = c.atoms[a];
    const auto& v = atom.Atom_Values;
    Sf_Workspace::Atom_Sums& sums = work.atoms[static_cast<std::size_t>(i - 1)];
    const float t_iso = std::exp(-v[4] * s2);
    const int s = atom.Atom_Species_Index(1, p);
    float f = 1.0f, f_im = 0.0f;
    if (s > 0) species_f(s, f, f_im);
    const float beta[6] = {v[13], v[14], v[15], v[16], v[17], v[18]};
    const bool aniso = beta[0] != 0 || beta[1] != 0 || beta[2] != 0 || beta[3] != 0 ||
                       beta[4] != 0 || beta[5] != 0;
    const bool special = !Plain && s < 0;
    if (wanted) Collect_Terms(atom, special, refined_modes, work, sums);
    Sf_Workspace::Derivative_Term* terms = work.terms.data() + sums.first_term;

    int first, last;
    operator_range(atom, first, last);
    double P = 0, Q = 0, U = 0, V = 0;
    for (int j = first; j <= last; ++j) {
      const Operator_Terms& o = ops[j - 1];
      const float c = work.cos_phase[next_phase], sn = work.sin_phase[next_phase];
      ++next_phase;
      float T = 1.0f;
      if (aniso)
        T = std::exp(-(beta[0] * o.q[0] + beta[1] * o.q[1] + beta[2] * o.q[2] + beta[3] * o.q[3] +
                       beta[4] * o.q[4] + beta[5] * o.q[5]));
      float fr = 1.0f, fi = 0.0f;
      if (special) {
        const Real3 hr{o.h1, o.h2, o.h3};
        Special_Site_Form_Factor(calc, phase, s, a, s2, hr, fr, fi, wanted ? &d_re : nullptr,
                                 wanted ? &d_im : nullptr);
      }
      const float Tr = T * fr, Ti = T * fi;
      P += Tr * c;
      Q += Ti * c;
      if (acentric) {
        V += Tr * sn;
        U += Ti * sn;
      }
      if (!wanted) continue;
      const float hk[3] = {o.h1, o.h2, o.h3};
      for (int t = 0; t < sums.term_count; ++t) {
        Sf_Workspace::Derivative_Term& d = terms[t];
        if (d.slot <= 3) {
          const float w = Two_Pi * hk[d.slot - 1];
          d.dP -= Tr * sn * w;
          d.dQ -= Ti * sn * w;
          if (acentric) {
            d.dV += Tr * c * w;
            d.dU += Ti * c * w;
          }
        } else if (d.slot <= 18) {
          const float w = -o.q[d.slot - 13];
          d.dP += w * Tr * c;
          d.dQ += w * Ti * c;
          if (acentric) {
            d.dV += w * Tr * sn;
            d.dU += w * Ti * sn;
          }
        } else {
          // A site parameter: the amplitude's own derivative, only through a
          // part of the amplitude that is not negligible.
          if (std::abs(fr) > 1e-6f) {
            const float dr = T * d_re[static_cast<std::size_t>(d.slot - 1)];
            d.dP += dr * c;
            if (acentric) d.dV += dr * sn;
          }
          if (std::abs(fi) > 1e-6f) {
            const float di = T * d_im[static_cast<std::size_t>(d.slot - 1)];
            d.dQ += di * c;
            if (acentric) d.dU += di * sn;
          }
        }
      }
    }
    sums.P = static_cast<float>(P);
    sums.Q = static_cast<float>(Q);
    sums.U = static_cast<float>(U);
    sums.V = static_cast<float>(V);
    sums.g = f * v[5] * t_iso;
    sums.e = f_im * v[5] * t_iso;
    S[1] += sums.g * sums.P;
    S[3] += sums.e * sums.P;
    S[6] += sums.e * sums.Q;
    S[8] += sums.g * sums.Q;
    if (acentric) {
      S[2] += sums.g * sums.U;
      S[7] += sums.e * sums.U;
      S[5] += sums.e * sums.V;
      S[4] += sums.g * sums.V;
    }
  }

  float s1 = static_cast<float>(S[1]), s2s = static_cast<float>(S[2]);
  float s3 = static_cast<float>(S[3]), s4 = static_cast<float>(S[4]);
  const float s5 = static_cast<float>(S[5]), s6 = static_cast<float>(S[6]);
  const float s7 = static_cast<float>(S[7]), s8 = static_cast<float>(S[8]);
  float A = s1 - s2s - s5 - s6;
  float B = s3 - s7 + s4 + s8;
  const float w = ph.Mult_Factor;
  auto& asfa = c.arrays.ASFA;
  auto& bsfa = c.arrays.BSFA;
  if (pp.Irf == Data_Model::Reflection_Source::List_Partial_Sf ||
      pp.Irf == Data_Model::Reflection_Source::Integrated_Partial_Sf) {
    // The stored amplitude of the reflection is added (and enters the
    // Friedel average through S1 and S3); it stays as it was.
    const float a0 = w != 0.0f ? asfa(r, p) / w : 0.0f;
    const float b0 = w != 0.0f ? bsfa(r, p) / w : 0.0f;
    A += a0;
    B += b0;
    s1 += a0;
    s3 += b0;
  } else {
    asfa(r, p) = w * A;
    bsfa(r, p) = w * B;
  }
  float F2 = s1 * s1 + s2s * s2s + s3 * s3 + s4 * s4 + s5 * s5 + s6 * s6 + s7 * s7 + s8 * s8 +
             2.0f * (s2s * s5 - s4 * s7 - s1 * s6 + s3 * s8);
  if (pat.JFOU != Data_Model::Fourier_Output::None ||
      c.global.JCIL == Data_Model::Parameter_Output::Cif) {
    const float t = A * A + B * B;
    float psi = 0.0f;
    if (t >= 1e-5f) {
      psi = std::asin(std::clamp(B / std::sqrt(t), -1.0f, 1.0f));
      if (A < 0.0f) psi = 3.1415927f - psi;
      if (psi < 0.0f) psi += 6.2831853f;
    }
    c.arrays.FHASEN(r, p) = psi;
  }
  const bool pairs_apart =
      std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities &&
      std::abs(pp.ipow) < 2;
  if (pairs_apart) F2 = A * A + B * B;
  const float m = static_cast<float>(ph.Mult_Factor_Sq);
  f2 = F2 * m;
  if (!wanted) return;

  // d(F2)/d(S1..S8).
  float dS[9];
  if (pairs_apart) {
    dS[1] = 2 * A, dS[2] = -2 * A, dS[5] = -2 * A, dS[6] = -2 * A;
    dS[3] = 2 * B, dS[7] = -2 * B, dS[4] = 2 * B, dS[8] = 2 * B;
  } else {
    dS[1] = 2 * (s1 - s6), dS[2] = 2 * (s2s + s5), dS[3] = 2 * (s3 + s8), dS[4] = 2 * (s4 - s7);
    dS[5] = 2 * (s5 + s2s), dS[6] = 2 * (s6 - s1), dS[7] = 2 * (s7 - s4), dS[8] = 2 * (s8 + s3);
  }
  // DERIV(k) = deriv[k - 1].
  float* deriv = c.deriv.data() - 1;
  for (int i = 1; i <= n; ++i) {
    const int a = offset + i;
    const Data_Model::Atom_Param_Record& atom = c.atoms[a];
    const Sf_Workspace::Atom_Sums& z = work.atoms[static_cast<std::size_t>(i - 1)];
    const float cP = dS[1] * z.g + dS[3] * z.e, cQ = dS[6] * z.e + dS[8] * z.g;
    const float cU = dS[2] * z.g + dS[7] * z.e, cV = dS[4] * z.g + dS[5] * z.e;
    const float cg = dS[1] * z.P + dS[2] * z.U + dS[4] * z.V + dS[8] * z.Q;
    const float ce = dS[3] * z.P + dS[5] * z.V + dS[6] * z.Q + dS[7] * z.U;
    const auto add = [&](int slot, float d) {
      const int k = atom.Atom_Numbers[slot];
      if (k != 0) deriv[k] += m * atom.Atom_Codes[slot] * d;
    };
    // Biso acts through exp(-B s^2) of g and e, the occupancy through
    // f T_iso and f'' T_iso (also at zero occupancy).
    const float t_iso = std::exp(-atom.Atom_Values[4] * s2);
    const int s = atom.Atom_Species_Index(1, p);
    float f = 1.0f, f_im = 0.0f;
    if (s > 0) {
      f = work.species_f[static_cast<std::size_t>(s)];
      f_im = work.species_f2[static_cast<std::size_t>(s)];
    }
    add(4, -s2 * (cg * z.g + ce * z.e));
    add(5, (cg * f + ce * f_im) * t_iso);
    const Sf_Workspace::Derivative_Term* terms = work.terms.data() + z.first_term;
    for (int t = 0; t < z.term_count; ++t) {
      const Sf_Workspace::Derivative_Term& d = terms[t];
      const float dd = cP * d.dP + cQ * d.dQ + cU * d.dU + cV * d.dV;
      if (d.slot <= 3 && modes && atom.Atom_Numbers[d.slot] == 0) {
        // A coordinate built from modes passes its derivative to the modes.
        for (int mode = 1; mode <= mode_state.Modes; ++mode) {
          const Data_Model::Mode_Amplitude_Record& amp =
              ph.Mode_Amplitudes[static_cast<std::size_t>(mode - 1)];
          if (amp.Number == 0) continue;
          const float dx = mode_state.dPosition[static_cast<std::size_t>(
              ((i - 1) * mode_state.Modes + mode - 1) * 3 + d.slot - 1)];
          if (dx != 0.0f) deriv[amp.Number] += dx * m * dd * amp.Multiplier;
        }
        continue;
      }
      add(d.slot, dd);
    }
  }
}

}  // namespace

void Build_Mode_Positions(const Data_Model::Pattern_Calculation& c, int phase, int n, int offset) {
  Data_Model::Mode_Phase_State& st = c.objects.Mode_Phases[phase];
  if (st.Done) return;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  st.Modes = static_cast<int>(ph.Mode_Amplitudes.size());
  st.Position.assign(static_cast<std::size_t>(n), {});
  st.dPosition.assign(static_cast<std::size_t>(n) * st.Modes * 3, 0.0f);
  for (int i = 1; i <= n; ++i) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[offset + i];
    auto& x = st.Position[static_cast<std::size_t>(i - 1)];
    for (int k = 0; k < 3; ++k) x[static_cast<std::size_t>(k)] = atom.Atom_Values[k + 1];
    const std::string_view label =
        Data_Model::Cut_Field(atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width);
    for (const Data_Model::Mode_Vector_Record& mv : ph.Mode_Vectors) {
      if (Data_Model::Cut_Field(mv.Atm, Data_Model::Mode_Vector_Record::Atm_Width) != label)
        continue;
      if (mv.Nm < 1 || mv.Nm > st.Modes) continue;
      const Data_Model::Mode_Amplitude_Record& amp =
          ph.Mode_Amplitudes[static_cast<std::size_t>(mv.Nm - 1)];
      const float v[3] = {mv.Vx, mv.Vy, mv.Vz};
      for (int k = 1; k <= 3; ++k) {
        x[static_cast<std::size_t>(k - 1)] += amp.Amplitude * mv.Coeff * v[k - 1];
        if (amp.Number != 0)
          st.dPosition[static_cast<std::size_t>(((i - 1) * st.Modes + mv.Nm - 1) * 3 + k - 1)] +=
              mv.Coeff * v[k - 1];
      }
    }
  }
  st.Done = true;
}


namespace {

// cos and sin of 2 pi t(i), i < n, n a multiple of 4, four phases in one
// register.  t is brought to the nearest quarter cycle m/4 and a remainder
// of at most 1/8 cycle (pi/4), where the Taylor series to the 9th (sine)
// and 8th (cosine) power are within 4e-8; the quarter turns rotate the pair
// back.  Within 1e-7 of cos and sin of 2 pi t for |t| up to 50 cycles (the
// reduction in single precision included), without the cost of a library
// call per atom and operator, and without a branch (the turn of each atom
// is a coin toss).
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));
using Bits4 = unsigned __attribute__((vector_size(16)));
// The same in double precision for angles in radians (quarter turns of
// pi/2 in double, the series to the 15th and 16th powers): within 1e-13 of
// the library's cos and sin for |x| up to 1000, so that the sums keep the
// digits of a call per term.
using Double4 = double __attribute__((vector_size(32)));
using Long4 = long long __attribute__((vector_size(32)));
using Bits4x64 = unsigned long long __attribute__((vector_size(32)));

}  // namespace

void Cos_Sin_Radians(const float* t, double* c, double* s, std::size_t n) {
  constexpr double Half_Pi = 1.5707963267948966, Two_Over_Pi = 0.6366197723675814;
  const Double4 zero{}, half{0.5, 0.5, 0.5, 0.5};
  const Bits4x64 one{1u, 1u, 1u, 1u}, two{2u, 2u, 2u, 2u};
  for (std::size_t b = 0; b < n; b += 4) {
    Float4 tf;
    std::memcpy(&tf, t + b, sizeof tf);
    const Double4 tv = __builtin_convertvector(tf, Double4);
    const Double4 q = tv * Two_Over_Pi;
    const Double4 towards = half + __builtin_convertvector(q < zero, Double4);
    const Long4 m = __builtin_convertvector(q + towards, Long4);
    const Double4 x = tv - Half_Pi * __builtin_convertvector(m, Double4);
    const Double4 x2 = x * x;
    const Double4 sx =
        x * (1.0 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 +
             x2 * (-1.0 / 39916800 + x2 * (1.0 / 6227020800 + x2 * (-1.0 / 1307674368000))))))));
    const Double4 cx =
        1.0 + x2 * (-0.5 + x2 * (1.0 / 24 + x2 * (-1.0 / 720 + x2 * (1.0 / 40320 +
              x2 * (-1.0 / 3628800 + x2 * (1.0 / 479001600 + x2 * (-1.0 / 87178291200 +
              x2 * (1.0 / 20922789888000))))))));
    const Bits4x64 mb = std::bit_cast<Bits4x64>(m);
    const Bits4x64 odd = -(mb & one);
    const Bits4x64 sxb = std::bit_cast<Bits4x64>(sx), cxb = std::bit_cast<Bits4x64>(cx);
    const Bits4x64 a = (sxb & odd) | (cxb & ~odd), bb = (cxb & odd) | (sxb & ~odd);
    const Bits4x64 cb = a ^ (((mb + one) & two) << 62u), sb = bb ^ ((mb & two) << 62u);
    std::memcpy(c + b, &cb, sizeof cb);
    std::memcpy(s + b, &sb, sizeof sb);
  }
}

void Cos_Sin_Cycles(const float* t, float* c, float* s, std::size_t n) {
  const Float4 zero{}, half{0.5f, 0.5f, 0.5f, 0.5f};
  const Bits4 one{1u, 1u, 1u, 1u}, two{2u, 2u, 2u, 2u};
  for (std::size_t b = 0; b < n; b += 4) {
    Float4 tv;
    std::memcpy(&tv, t + b, sizeof tv);
    const Float4 q = tv * 4.0f;
    // Nearest integer, halves away from zero: q + 0.5 or q - 0.5, truncated.
    const Float4 towards = half + __builtin_convertvector(q < zero, Float4);
    const Int4 m = __builtin_convertvector(q + towards, Int4);
    const Float4 x = Two_Pi * (tv - 0.25f * __builtin_convertvector(m, Float4));
    const Float4 x2 = x * x;
    const Float4 sx =
        x *
        (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * (1.0f / 362880)))));
    const Float4 cx =
        1.0f + x2 * (-0.5f + x2 * (1.0f / 24 + x2 * (-1.0f / 720 + x2 * (1.0f / 40320))));
    // Quarter turns 0..3: (c, s) = (cx, sx), (-sx, cx), (-cx, -sx), (sx, -cx).
    const Bits4 mb = std::bit_cast<Bits4>(m);
    const Bits4 odd = -(mb & one);  // all bits set for an odd turn
    const Bits4 sxb = std::bit_cast<Bits4>(sx), cxb = std::bit_cast<Bits4>(cx);
    const Bits4 a = (sxb & odd) | (cxb & ~odd), bb = (cxb & odd) | (sxb & ~odd);
    const Bits4 cb = a ^ (((mb + one) & two) << 30u), sb = bb ^ ((mb & two) << 30u);
    std::memcpy(c + b, &cb, sizeof cb);
    std::memcpy(s + b, &sb, sizeof sb);
  }
}


void Object_Phase_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase, int nsym,
                     int n, int offset, int centro_code, const Real3& h, float s2, float& f2,
                     Sf_Workspace* work) {
  Sf_Workspace own;
  Phase_Sf<false>(c, false, reflection, phase, nsym, n, offset, centro_code, h, s2, f2,
                  work ? *work : own);
}
void Object_Phase_Sf_Alt(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                         int nsym, int n, int offset, int centro_code, const Real3& h, float s2,
                         float& f2, Sf_Workspace* work) {
  Sf_Workspace own;
  Phase_Sf<false>(c, true, reflection, phase, nsym, n, offset, centro_code, h, s2, f2,
                  work ? *work : own);
}
void Sf_Fast(const Data_Model::Pattern_Calculation& c, int reflection, int phase, int nsym, int n,
             int offset, int centro_code, const Real3& h, float s2, float& f2, Sf_Workspace& work) {
  Phase_Sf<true>(c, false, reflection, phase, nsym, n, offset, centro_code, h, s2, f2, work);
}

}  // namespace Structure_Factors
