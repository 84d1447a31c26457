// The magnetic intensity of a conical structure: each atom's moment P6
// makes the angle P7 with the common cone axis; the axial component
// scatters into the fundamentals, the turning one into the satellites
// H +- k with the atom's spiral phase P8.
//
// I = G (A^2 + B^2), A + i B = sum_i w_i m_i e^(i phi_i), G = |1 - q^2| for
// a fundamental and (1 + q^2)/4 for a satellite, q the cosine of the angle
// between the scattering vector and the axis.
#include <cmath>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "magnetic_sf_internal.h"
#include "structure_factors_internal.h"

namespace Structure_Factors {

namespace {

constexpr float Two_Pi = 6.2831855f;
constexpr float Degree = 0.017453292f;

Real3 To_Crystal(const Data_Model::Phase_Record& ph, const Real3& v) {
  Real3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[static_cast<std::size_t>(i)] += ph.Work_Orth_Cr(i + 1, j + 1) * v[static_cast<std::size_t>(j)];
  return r;
}

float Dot(const Real3& a, const Real3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool Conical(const Data_Model::Phase_Record& ph) {
  return std::abs(ph.JBT) == Data_Model::Phase_Job::Magnetic_Spherical;
}

bool Magnetic_Phase(const Data_Model::Phase_Record& ph) {
  const int j = std::abs(ph.JBT);
  return j == Data_Model::Phase_Job::Magnetic || j == Data_Model::Phase_Job::Nuclear_Magnetic ||
         j == Data_Model::Phase_Job::Displacement_Modes;
}

}  // namespace

void Conical_Magnetic_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                         int /*nsym*/, int nat, int first_atom, int /*icent*/,
                         const std::array<int, 3>& H, const Real3& h, float s2, float& result,
                         std::optional<int> kvec) {
  const int p = c.p;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Pattern_Record& pat = c.pattern;
  result = 0.0f;
  if (nat <= 0 || !(s2 > 0.0f)) return;
  const int k = kvec ? *kvec : c.arrays.IHKL(reflection, p);
  const bool k_equiv = k >= 1 && k <= Data_Model::N_EQ && ph.K_Equivalent[k] == 1;
  const float s = k <= ph.Nvk / 2 ? -1.0f : (k_equiv ? -1.0f : 1.0f);
  const bool satellite = k != 0;

  // The cone axis from the first atom's slots 9 and 10.
  const Data_Model::Atom_Param_Record& first = c.atoms[first_atom + 1];
  const float phi_a = first.Atom_Values[9] * Degree, theta_a = first.Atom_Values[10] * Degree;
  const float sp = std::sin(phi_a), cp = std::cos(phi_a), st = std::sin(theta_a),
              ct = std::cos(theta_a);
  const Real3 e = To_Crystal(ph, {st * cp, st * sp, ct});
  const float root = 2.0f * std::sqrt(s2);
  const float q = Dot(e, h) / root;
  const float G = satellite ? 0.25f * (1.0f + q * q) : std::abs(1.0f - q * q);

  struct Atom_Terms {
    float a = 0, b = 0;    // w m cos(phi), w m sin(phi)
    float a1 = 0, b1 = 0;  // the same per unit occupancy
    float am = 0, bm = 0;  // per unit moment
    float ar = 0, br = 0;  // by the cone angle (per degree)
  };
  std::vector<Atom_Terms> terms(static_cast<std::size_t>(nat));
  float A = 0.0f, B = 0.0f;
  for (int i = 1; i <= nat; ++i) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[first_atom + i];
    const auto& v = atom.Atom_Values;
    const float rho = v[7] * Degree;
    const float unit_m = satellite ? std::sin(rho) : std::cos(rho);
    const float dm = satellite ? std::cos(rho) * Degree : -std::sin(rho) * Degree;
    float t = static_cast<float>(H[0]) * v[1] + static_cast<float>(H[1]) * v[2] +
              static_cast<float>(H[2]) * v[3];
    if (satellite) t += s * (v[8] - std::trunc(v[8]));
    t -= std::round(t);
    const float cs = std::cos(Two_Pi * t), sn = std::sin(Two_Pi * t);
    const int m_sp = std::abs(atom.Atom_Species_Index(2, p));
    const float j0 = m_sp > 0 ? Magnetic_J0(pat.Species, pat.NSCAT, m_sp, s2) : 1.0f;
    const float w1 = 0.2696f * j0 * std::exp(-v[4] * s2);  // per unit occupancy
    Atom_Terms& at = terms[static_cast<std::size_t>(i - 1)];
    at.a1 = w1 * v[6] * unit_m * cs, at.b1 = w1 * v[6] * unit_m * sn;
    at.a = v[5] * at.a1, at.b = v[5] * at.b1;
    at.am = v[5] * w1 * unit_m * cs, at.bm = v[5] * w1 * unit_m * sn;
    at.ar = v[5] * w1 * v[6] * dm * cs, at.br = v[5] * w1 * v[6] * dm * sn;
    A += at.a;
    B += at.b;
  }
  result = G * (A * A + B * B);
  if (!Atom_Derivatives_Wanted(c, phase)) return;

  float* deriv = c.deriv.data() - 1;
  for (int i = 1; i <= nat; ++i) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[first_atom + i];
    const Atom_Terms& at = terms[static_cast<std::size_t>(i - 1)];
    const auto add = [&](int slot, float d) {
      const int n = atom.Atom_Numbers[slot];
      if (n != 0) deriv[n] += atom.Atom_Codes[slot] * d;
    };
    const float turn = 2.0f * G * (B * at.a - A * at.b);  // by a phase, per radian
    for (int q3 = 0; q3 < 3; ++q3) add(q3 + 1, Two_Pi * static_cast<float>(H[static_cast<std::size_t>(q3)]) * turn);
    add(4, -s2 * 2.0f * G * (A * at.a + B * at.b));
    add(5, 2.0f * G * (A * at.a1 + B * at.b1));
    add(6, 2.0f * G * (A * at.am + B * at.bm));
    add(7, 2.0f * G * (A * at.ar + B * at.br));
    if (satellite) add(8, Two_Pi * s * turn);
    if (i != 1) continue;
    // The axis angles move q and so G.
    const float dG = satellite ? 0.5f * q : -2.0f * q * (1.0f - q * q >= 0.0f ? 1.0f : -1.0f);
    const Real3 de_phi = To_Crystal(ph, {-st * sp * Degree, st * cp * Degree, 0.0f});
    const Real3 de_theta = To_Crystal(ph, {ct * cp * Degree, ct * sp * Degree, -st * Degree});
    add(9, (A * A + B * B) * dG * Dot(de_phi, h) / root);
    add(10, (A * A + B * B) * dG * Dot(de_theta, h) / root);
  }
}

void Fold_Magnetic_Phases() { Fold_Magnetic_Phases(Data_Model::Records()); }

void Fold_Magnetic_Phases(Data_Model::Engine_Records& R) {
  Data_Model::Global_Control& g = Data_Model::Global(R);
  int offset = 0;
  for (int n = 1; n <= g.NPHASE && n <= Data_Model::NPHT; ++n) {
    Data_Model::Phase_Record& ph = Data_Model::Phase(R, n);
    const int slot = Conical(ph) ? 8 : Magnetic_Phase(ph) ? 12 : 0;
    if (slot != 0)
      for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
        Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, a);
        float& v = atom.Atom_Values[slot];
        if (atom.Atom_Numbers[slot] != 0) v -= std::trunc(v);
      }
    if (Conical(ph)) {
      if (ph.Cen != Data_Model::Centrosymmetry::Acentric)
        List_Line(" Warning! ICENT should be equal to 1");
      if (ph.Nsym != 0) List_Line(" Warning! NSYM should be equal to 0");
    }
    offset += ph.Nat;
  }
}

}  // namespace Structure_Factors
