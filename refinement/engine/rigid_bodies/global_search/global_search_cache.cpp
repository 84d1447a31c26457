// The scattering-factor cache of the searches and the nuclear structure
// factor of one reflection from it.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/observed_data/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/rigid_bodies/global_search/global_search.h"
#include "engine/run/run_fault.h"
#include "engine/structure_factors/structure_factors.h"
#include "text_math/kit_math.h"

namespace Global_Search {

namespace {

constexpr float Electron_Factor = 0.023934f;

// The magnetic form factor A exp(-a s2) + B exp(-b s2) + C exp(-c s2) + D of
// species v, or its table at 2000 sin(theta)/lambda.
float Magnetic_Form_Factor(const Data_Model::Pattern_Record& pat, int v, float s2) {
  const Data_Model::Species_Table_Record& sp = pat.Species;
  // A negative NSCAT gives species 1 to -NSCAT a table: with NSCAT = -3, species 3 is read from
  // its table and species 4 from its coefficients.
  if (pat.NSCAT < 0 && v <= -pat.NSCAT) {
    float value = 0.0f;
    Structure_Factors::Form_Factor_Table_Value(sp, 2000.0f * std::sqrt(s2), v, value);
    return value;
  }
  const auto k = [&](int i) { return sp.Coefficients(i, v); };
  return k(1) * std::exp(-k(2) * s2) + k(3) * std::exp(-k(4) * s2) + k(5) * std::exp(-k(6) * s2) +
         k(7);
}

}  // namespace

Metric Reciprocal_Metric(int pattern, int phase) {
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(phase, pattern);
  const auto v = [&](int k) { return pp.Phase_Values[Data_Model::Phase_Slot::Metric(k)]; };
  Metric m{};
  // Only the diagonal and the upper triangle are filled; the lower one stays zero, so readers must
  // take [0][1], [0][2] and [1][2].
  m[0][0] = v(1), m[1][1] = v(2), m[2][2] = v(3);
  m[1][2] = v(4), m[0][2] = v(5), m[0][1] = v(6);
  return m;
}

float Stl2(const Metric& m, const Real3& h) {
  // Each cross term enters once, so an off-diagonal entry must hold the full coefficient of its
  // index product, not half of it. With m[0][0] = 1/16 (a cell edge of 4), h = (2, 0, 0) gives
  // 0.25 * 4 / 16 = 0.0625, the square of sin(theta)/lambda = 0.25.
  return 0.25f * (m[0][0] * h[0] * h[0] + m[1][1] * h[1] * h[1] + m[2][2] * h[2] * h[2] +
                  m[1][2] * h[1] * h[2] + m[0][2] * h[0] * h[2] + m[0][1] * h[0] * h[1]);
}

Real3 Scattering_Vector(const Data_Model::Pattern_Calculation& c, int phase, int m) {
  const Reflection_Terms::Reflection_Code code =
      Reflection_Terms::Decode_Reflection(std::abs(c.arrays.IREFS(m, c.p)));
  Real3 h = {static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
  const int v = c.arrays.IHKL(m, c.p);
  // An index outside 1..N_EQ leaves the integer indices alone. Otherwise the row is added, so (1,
  // 0, 0) with (0.5, 0, 0) becomes (1.5, 0, 0).
  if (v >= 1 && v <= Data_Model::N_EQ)
    for (int i = 0; i < 3; ++i) h[static_cast<std::size_t>(i)] += c.phases[phase].Kvec_Values(v, i + 1);
  return h;
}

// Fills VAR with one row per reflection and atom, reflections running down from first to last and
// atoms up within each. With 3 atoms and first = 10, atom 2 of reflection 8 has row 2 * 3 + 2 = 8.
// Sa_Nuclear_Sf works out the same row again, so it must be given the same first and atom count.
void Natm_Nref_Check(const Data_Model::Pattern_Calculation& c, int phase, int atom_offset,
                     int first, int last, const Metric& m) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const int nat = ph.Nat;
  const long long nref = static_cast<long long>(first) - last + 1;
  // The product is taken in 64 bits, so a large case reaches the limit test without wrapping.
  const long long rows = static_cast<long long>(nat) * nref;
  if (rows > c.limits.MaxPOINT) {
    Run_Services::Raise_Fault(
        {.Screen_Lines = {"W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF = " +
                          std::to_string(rows)},
         .Box_Text = " To overcome this problem increase MaxPOINT above NATM x NREF in kestrano.dim"});
  }
  if (first < last) return;
  const Data_Model::Pattern_Record& pat = c.pattern;
  const Data_Model::Species_Table_Record& sp = pat.Species;
  Data_Model::Dynamic_Arrays& A = c.arrays;
  Sxtal_Intensities::Extinction_Warning warning;
  long long r = 0;
  for (int ref = first; ref >= last; --ref) {
    const Real3 h = Scattering_Vector(c, phase, ref);
    const float s2 = Stl2(m, h);
    // In a time-of-flight pattern each reflection has its own wavelength, so it comes from the
    // reflection's row and not from the pattern.
    const float lambda =
        pp.Jtyp == Data_Model::Job_Type::Neutron_Tof ? A.REFS(ref, 5, c.p) : pp.Lambda;
    Sxtal_Intensities::Extinction_Correction(c, ref, phase, h, s2, lambda, warning);
    for (int j = 1; j <= nat; ++j) {
      ++r;
      const int a = atom_offset + j;
      const int s = c.atoms[a].Atom_Species_Index(1, c.p);
      float f = 0.0f;
      if (s > 0) {
        if (pat.NSCAT < 0 && s <= -pat.NSCAT && sp.Table_Points[s] > 0) {
          f = Structure_Factors::Species_Scattering_Factor(c, phase, s, s2);
        } else {
          // Constant and real dispersion part first, then four Gaussians whose amplitudes sit in
          // the odd and exponents in the even coefficients 1 to 8.
          f = sp.Coefficients(9, s) + sp.Real_Part[s];
          for (int i = 1; i <= 4; ++i)
            f += sp.Coefficients(2 * i - 1, s) * std::exp(-sp.Coefficients(2 * i, s) * s2);
          // For job type 4 of either sign the X-ray factor is turned into an electron one by the
          // Mott-Bethe relation. Its division by s2 is why s2 = 0 is left out.
          if (std::abs(pp.Jtyp) == 4 && s2 > 0.0f)
            f = (sp.Coefficients(11, s) - f) * Electron_Factor / s2;
        }
      }
      A.VAR(r, 1) = f;
      const int v = c.atoms[a].Atom_Species_Index(2, c.p);
      if (v != 0) A.VAR(r, 2) = Magnetic_Form_Factor(pat, std::abs(v), s2);
    }
  }
}

float Sa_Nuclear_Sf(const Data_Model::Pattern_Calculation& c, int first, int m, int phase,
                    int nsym, int nat, int atom_offset, int icent, const Real3& h, float s2) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const Data_Model::Species_Table_Record& sp = c.pattern.Species;
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const auto& ops = ph.Phase_SpaceGroup.Operators;
  // The operators are indexed below, so a count larger than the group's list is cut to it and a
  // negative one becomes 0.
  nsym = std::clamp(nsym, 0, static_cast<int>(ops.size()));
  // h' = h^T R, its quadratic terms and h.t of each operator, once per
  // reflection.
  struct Op_Terms {
    float h1, h2, h3, ht, q[6];
  };
  Op_Terms terms[Data_Model::N_EQ];
  for (int j = 0; j < nsym; ++j) {
    const auto& R = ops[static_cast<std::size_t>(j)].Rotation;
    const auto& t = ops[static_cast<std::size_t>(j)].Translation;
    Op_Terms& o = terms[j];
    o.h1 = h[0] * R[0][0] + h[1] * R[1][0] + h[2] * R[2][0];
    o.h2 = h[0] * R[0][1] + h[1] * R[1][1] + h[2] * R[2][1];
    o.h3 = h[0] * R[0][2] + h[1] * R[1][2] + h[2] * R[2][2];
    o.ht = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
    o.q[0] = o.h1 * o.h1, o.q[1] = o.h2 * o.h2, o.q[2] = o.h3 * o.h3;
    // The cross terms are doubled here, so each atom's exponent needs just six products with its
    // stored tensor terms.
    o.q[3] = 2.0f * o.h1 * o.h2, o.q[4] = 2.0f * o.h1 * o.h3, o.q[5] = 2.0f * o.h2 * o.h3;
  }
  const bool acentric = icent == 1;
  // Rows of the reflections from first down to m + 1 come before this one; the cache must have
  // been filled with the same nat.
  const long long row0 = static_cast<long long>(first - m) * nat;
  float Ar = 0, Ai = 0, Br = 0, Bi = 0;
  for (int j = 1; j <= nat; ++j) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[atom_offset + j];
    const auto& v = atom.Atom_Values;
    const float w = v[5] * std::exp(-v[4] * s2);
    const float f = A.VAR(row0 + j, 1);
    const int s = std::abs(atom.Atom_Species_Index(1, c.p));
    const float f2 = s >= 1 && s <= Data_Model::N_SPE ? sp.Imag_Part[s] : 0.0f;
    const float b11 = v[13], b22 = v[14], b33 = v[15], b12 = v[16], b13 = v[17], b23 = v[18];
    const bool aniso = b11 != 0 || b22 != 0 || b33 != 0 || b12 != 0 || b13 != 0 || b23 != 0;
    const float x = v[1], y = v[2], z = v[3];
    float a = 0, b = 0;
    for (int k = 0; k < nsym; ++k) {
      const Op_Terms& o = terms[k];
      float T = 1.0f;
      if (aniso)
        T = std::exp(-(b11 * o.q[0] + b22 * o.q[1] + b33 * o.q[2] + b12 * o.q[3] + b13 * o.q[4] +
                       b23 * o.q[5]));
      const float phi = ORBX_Kit::Two_Pi_sp * (o.h1 * x + o.h2 * y + o.h3 * z + o.ht);
      a += T * std::cos(phi);
      // In a centric group the sine parts of inversion-related atoms cancel, so b, Br and Bi stay
      // zero.
      if (acentric) b += T * std::sin(phi);
    }
    Ar += f * w * a;
    Ai += f2 * w * a;
    if (acentric) {
      Br += f * w * b;
      Bi += f2 * w * b;
    }
  }
  // For these Irf values the stored amplitudes are an input, added to the calculated part.
  // Otherwise they are an output, the real and imaginary parts of the sum of (f + i f2)(a + i b)
  // w.
  if (pp.Irf == 3 || pp.Irf == -4) {
    Ar += A.ASFA(m, c.p);
    Br += A.BSFA(m, c.p);
  } else {
    A.ASFA(m, c.p) = Ar - Bi;
    A.BSFA(m, c.p) = Br + Ai;
  }
  float I = Ar * Ar + Ai * Ai + Br * Br + Bi * Bi;
  // The four squares are the average over a Friedel pair; this term restores the single
  // reflection. With Ar 3, Ai 1, Br 2, Bi 1 the squares give 15 and the term 2 (2 - 3) = -2, so 13
  // = (3 - 1)^2 + (2 + 1)^2.
  if (std::abs(pp.Irf) == 4 && std::abs(pp.ipow) < 2) I += 2.0f * (Br * Ai - Bi * Ar);
  return static_cast<float>(ph.Mult_Factor_Sq) * I;
}

}  // namespace Global_Search
