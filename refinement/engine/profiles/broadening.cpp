// hkl-dependent broadening and shifts of a reflection: the strain variance
// (fixed laws, the quartic form of Stephens, J. Appl. Cryst. 32 (1999)
// 281, symmetry-adapted harmonics, spreads of lattice parameters), the
// Lorentzian size term and the peak-shift models.
#include <algorithm>
#include <cmath>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run/run_messages.h"
#include "engine_profiles_internal.h"
#include "symmetry/orbx_cell.h"
#include "text_math/file_units.h"
#include "text_math/kit_math.h"

namespace Profiles {

namespace {

namespace X_Unit = Data_Model::X_Unit;
namespace Laue_Class = Data_Model::Laue_Class;
namespace Size_Model = Data_Model::Size_Model;
namespace Strain_Model = Data_Model::Strain_Model;

constexpr float Deg = ORBX_Kit::Degrees_To_Radians_sp;

// The unnormalised harmonics of the size and strain models.
enum class Harm {
  Y00,
  Y20,
  Y40,
  Y60,
  Y21p,
  Y21m,
  Y22p,
  Y22m,
  Y42p,
  Y42m,
  Y44p,
  Y44m,
  Y43p,
  Y43m,
  Y63m,
  Y64p,
  Y64m,
  Y66p,
  Y66m,
  // Members from here on are polynomials in x, y and z built to keep their value under cyclic
  // exchange of the axes, while the Y members single out z as the polar axis. Harmonic_Set
  // therefore lists them only for the cubic classes.
  K00,
  K41,
  K61,
  K62,
  K81
};

// The argument must be a unit vector, since x2 + y2 + z2 = 1 is already built into the
// polynomials: Y20 writes 1 where the square of the length would stand. Along (0, 0, 1) Y20, Y40,
// Y60, K41 and K81 all come out as 1, for example (35 - 30 + 3) / 8 for Y40.
float Harmonic(Harm f, float x, float y, float z) {
  const float x2 = x * x, y2 = y * y, z2 = z * z;
  // These are the real and imaginary parts of (x + iy)^4, so they vary as the cosine and sine of
  // four times the azimuth. They are worked out once because the Y64 pair reuses them.
  const float y44p = (x2 - y2) * (x2 - y2) - 4.0f * x2 * y2;
  const float y44m = 2.0f * (x2 - y2) * 2.0f * x * y;
  const float s4 = x2 * x2 + y2 * y2 + z2 * z2;
  switch (f) {
    case Harm::Y00:
      return 1.0f;
    case Harm::Y20:
      return (3.0f * z2 - 1.0f) / 2.0f;
    case Harm::Y40:
      return (35.0f * z2 * z2 - 30.0f * z2 + 3.0f) / 8.0f;
    case Harm::Y60:
      return (231.0f * z2 * z2 * z2 - 315.0f * z2 * z2 + 105.0f * z2 - 5.0f) / 16.0f;
    case Harm::Y21p:
      return 2.0f * z * x;
    case Harm::Y21m:
      return 2.0f * z * y;
    case Harm::Y22p:
      return x2 - y2;
    case Harm::Y22m:
      return 2.0f * x * y;
    case Harm::Y42p:
      // The leading factor brings the largest value to 1: at z2 = 4/7 with y = 0 the product is
      // 0.77778 * 3 * 3/7 = 1. Changing it would rescale the parameter that multiplies this
      // harmonic.
      return 0.77778f * (7.0f * z2 - 1.0f) * (x2 - y2);
    case Harm::Y42m:
      return 0.77778f * (7.0f * z2 - 1.0f) * 2.0f * x * y;
    case Harm::Y44p:
      return y44p;
    case Harm::Y44m:
      return y44m;
    case Harm::Y43p:
      return 3.0792f * z * x * (x2 - 3.0f * y2);
    case Harm::Y43m:
      return 3.0792f * y * z * (3.0f * x2 - y2);
    case Harm::Y63m:
      return 1.41685f * y * z * (11.0f * z2 - 3.0f) * (3.0f * x2 - y2);
    case Harm::Y64p:
      return 0.81675f * (11.0f * z2 - 1.0f) * y44p;
    case Harm::Y64m:
      return 0.81675f * (11.0f * z2 - 1.0f) * y44m;
    case Harm::Y66p:
      // Real part of (x + iy)^6 in factored form; Y66m below is the imaginary part. Both keep
      // their value under a rotation by 60 degrees about z.
      return (x2 - y2) * (x2 * x2 - 14.0f * x2 * y2 + y2 * y2);
    case Harm::Y66m:
      return 2.0f * x * y * (3.0f * x2 * x2 - 10.0f * x2 * y2 + 3.0f * y2 * y2);
    case Harm::K00:
      return 1.0f;
    case Harm::K41:
      return 2.5f * s4 - 1.5f;
    case Harm::K61: {
      const float s6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
      return 21.65625f * s6 - 29.53125f * s4 + 8.4375f;
    }
    case Harm::K62:
      // Exchanging two axes reverses the sign of this polynomial, while a cyclic exchange leaves
      // it as it is. That is why the strain set of Cubic_Low contains it and that of Cubic_High
      // does not.
      return 10.392304f *
             ((x2 * x2 - z2 * z2) * y2 + (y2 * y2 - x2 * x2) * z2 + (z2 * z2 - y2 * y2) * x2);
    case Harm::K81: {
      const float s6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
      const float s8 = x2 * x2 * x2 * x2 + y2 * y2 * y2 * y2 + z2 * z2 * z2 * z2;
      return (97.5f * s8 - 182.0f * s6 + 105.0f * s4 - 17.5f) / 3.0f;
    }
  }
  // Every enumerator returns inside the switch, so this is reached only by a value outside the
  // enumeration.
  return 0.0f;
}

using Harm_Set = std::initializer_list<Harm>;
// The harmonics of a class; false when the class has none.
bool Harmonic_Set(int code, bool size, std::vector<Harm>& set, bool& polar_y) {
  using H = Harm;
  // Cleared first, so that a caller sees true only for the classes that set it below. When the
  // function returns false, the set keeps whatever the caller had in it.
  polar_y = false;
  // The order in each list is part of the parameter layout: the callers multiply the m-th harmonic
  // by the m-th strain or size parameter. Inserting or moving an entry would silently give
  // existing parameter values to other harmonics.
  const auto use = [&](Harm_Set s) {
    set.assign(s);
    return true;
  };
  // Size and strain models are looked up in separate switches, so a code is read as a size model
  // or as a Laue class depending on this flag alone.
  if (size) {
    switch (code) {
      case Size_Model::Harmonics_Monoclinic:
        polar_y = true;
        return use({H::Y00, H::Y20, H::Y22p, H::Y22m, H::Y40, H::Y42p, H::Y42m, H::Y44p, H::Y44m});
      case Size_Model::Harmonics_Trigonal_High:
        return use({H::Y00, H::Y20, H::Y40, H::Y43m, H::Y60, H::Y63m, H::Y66p});
      case Size_Model::Harmonics_Cubic:
        return use({H::K00, H::K41, H::K61, H::K62, H::K81});
      case Size_Model::Harmonics_Orthorhombic:
        return use({H::Y00, H::Y20, H::Y22p, H::Y40, H::Y42p, H::Y44p});
      case Size_Model::Harmonics_Hexagonal:
        return use({H::Y00, H::Y20, H::Y40, H::Y60, H::Y66p, H::Y66m});
      case Size_Model::Harmonics_Trigonal_Low:
        return use({H::Y00, H::Y20, H::Y40, H::Y43p, H::Y43m});
      case Size_Model::Harmonics_Tetragonal:
        return use({H::Y00, H::Y20, H::Y40, H::Y44p, H::Y44m, H::Y60, H::Y64p, H::Y64m});
      case Size_Model::Harmonics_Triclinic:
        return use({H::Y00, H::Y20, H::Y21p, H::Y21m, H::Y22p, H::Y22m});
      default:
        return false;
    }
  }
  switch (code) {
    case Laue_Class::Triclinic:
      return use({H::Y00, H::Y20, H::Y21p, H::Y21m, H::Y22p, H::Y22m});
    case Laue_Class::Monoclinic:
      // Both monoclinic settings use the same nine harmonics and differ only in the polar axis.
      // The fall-through shares the list, and the flag makes the caller turn y into the polar
      // direction for this one.
      polar_y = true;
      [[fallthrough]];
    case Strain_Model::Monoclinic_C:
      return use({H::Y00, H::Y20, H::Y22p, H::Y22m, H::Y40, H::Y42p, H::Y42m, H::Y44p, H::Y44m});
    case Laue_Class::Orthorhombic:
      return use({H::Y00, H::Y20, H::Y22p, H::Y40, H::Y42p, H::Y44p});
    case Laue_Class::Tetragonal_Low:
      return use({H::Y00, H::Y20, H::Y40, H::Y44p, H::Y44m, H::Y60, H::Y64p, H::Y64m});
    case Laue_Class::Tetragonal_High:
      return use({H::Y00, H::Y20, H::Y40, H::Y44p, H::Y60, H::Y64p});
    case Laue_Class::Rhombohedral_Low:
    case Laue_Class::Trigonal_Low:
      return use({H::Y00, H::Y20, H::Y40, H::Y43p, H::Y43m});
    case Laue_Class::Rhombohedral_High:
    case Laue_Class::Trigonal_3m1:
    case Laue_Class::Trigonal_31m:
      return use({H::Y00, H::Y20, H::Y40, H::Y43m, H::Y60, H::Y63m, H::Y66p});
    case Laue_Class::Hexagonal_Low:
      return use({H::Y00, H::Y20, H::Y40, H::Y60, H::Y66p, H::Y66m});
    case Laue_Class::Hexagonal_High:
      return use({H::Y00, H::Y20, H::Y40, H::Y60, H::Y66p});
    case Laue_Class::Cubic_Low:
      return use({H::K00, H::K41, H::K61, H::K62, H::K81});
    case Laue_Class::Cubic_High:
      return use({H::K00, H::K41, H::K61, H::K81});
    default:
      return false;
  }
}

// The unit vector of the scattering vector in the phase's Cartesian
// reciprocal frame.
void Unit_Scattering_Vector(const Data_Model::Phase_Record& ph, float h, float k, float l, float s2,
                            float& x, float& y, float& z) {
  // Dividing by the root of s2 gives unit length only if s2 is the squared length of the same
  // reciprocal vector. For s2 = 0 the divisor becomes 1, so the null reflection is not divided by
  // zero.
  const ORBX_Cell::Vec3 c = ORBX_Cell::Convert_Vector_Space("r", {h, k, l}, ph.Phase_Cell);
  const float r = s2 > 0.0f ? std::sqrt(s2) : 1.0f;
  x = c[0] / r, y = c[1] / r, z = c[2] / r;
}

// H.v in the metric passed (A..F from the upper triangle).
float Metric_Product(const Real33& M, float h, float k, float l, float v1, float v2, float v3) {
  // The off-diagonal elements hold twice the tensor components, hence the factors 0.5. With v =
  // (h, k, l) the sum becomes M11 h^2 + M22 k^2 + M33 l^2 + M23 kl + M13 hl + M12 hk, the usual
  // form of 1/d^2.
  return M(1, 1) * h * v1 + M(2, 2) * k * v2 + M(3, 3) * l * v3 +
         0.5f * M(2, 3) * (k * v3 + l * v2) + 0.5f * M(1, 3) * (h * v3 + l * v1) +
         0.5f * M(1, 2) * (h * v2 + k * v1);
}

// Packs the sign and the index position into one number: with units 1, 2 and 3 for H, K and L, K =
// -4 gives -2 and L = 5 gives 3, while a zero index gives 0.
int Sign_Code(int v, int unit) { return v > 0 ? unit : (v < 0 ? -unit : 0); }

// The integer m - n5 is a multiple of n4; a condition with n4 = 0 asks for
// m = n5 (the divisibility test has no meaning there).
bool Multiple_Of(int value, int n4) { return n4 == 0 ? value == 0 : value % n4 == 0; }

float Unit_Factor_Dtt1(const Data_Model::Pattern_Record& pr) {
  return pr.GLB_Value[Data_Model::Global_Slot::Dtt1];
}

}  // namespace

// Only the diagonal and the upper triangle are filled, which is all that Metric_Product reads. The
// stored order is 11, 22, 33, 23, 13, 12, so slot 4 belongs to kl and slot 6 to hk.
Real33 Phase_Metric(const Pattern_Calculation& calc, int phase) {
  using Data_Model::Phase_Slot::Metric;
  const auto& v = calc.phase_patterns[phase].Phase_Values;
  Real33 M{};
  M(1, 1) = v[Metric(1)];
  M(2, 2) = v[Metric(2)];
  M(3, 3) = v[Metric(3)];
  M(2, 3) = v[Metric(4)];
  M(1, 3) = v[Metric(5)];
  M(1, 2) = v[Metric(6)];
  return M;
}

// Sets vs to the strain variance of one reflection and, when d is given, d[m - 1] to its
// derivative with respect to strain parameter m. The branch is chosen by ph.Str; whatever no
// branch settles ends in the spreads of the lattice parameters at the bottom. Apart from a few
// laws, the terms are divided by s2 or its square, so s2 must not be zero.
void STRAIN(const Pattern_Calculation& calc, int reflection, float h, float k, float l, int phase,
            float& vs, float s2, const Real33& metric, Model_Derivatives* d) {
  const Data_Model::Pattern_Record& pr = calc.pattern;
  const Data_Model::Phase_Record& ph = calc.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = calc.phase_patterns[phase];
  // Carries the result into the units of the pattern's abscissa. It stays 0 for any unit code not
  // tested here, and then every law that multiplies by it gives a zero variance.
  float fu = 0.0f;
  if (pr.IXUNIT == X_Unit::Two_Theta) fu = 1.8203743e-4f;
  if (pr.IXUNIT == X_Unit::Time_Of_Flight)
    fu = 2.5e-9f * Unit_Factor_Dtt1(pr) * Unit_Factor_Dtt1(pr);
  if (pr.IXUNIT == X_Unit::Energy) fu = 1e-8f * Unit_Factor_Dtt1(pr);
  if (reflection > calc.limits.MaxREFLT) {
    Run_Services::Fatal_Stop("  Too many reflections passed to STRAIN!");
  }
  // Each law writes only the derivatives of its own parameters, so the rest must be zeroed here or
  // they would keep values from an earlier reflection.
  if (d) d->fill(0.0f);
  vs = 0.0f;
  const auto S = [&](int m) { return pp.Phase_Values[Data_Model::Phase_Slot::Strain(m)]; };
  // Parameters are numbered from 1 and the array from 0. The highest number written in this
  // function is 15, from the triclinic quartic form, so Model_Derivatives must hold at least that
  // many entries.
  const auto D = [&](int m, float v) {
    if (d) (*d)[static_cast<std::size_t>(m - 1)] = v;
  };
  const float S4 = s2 * s2;
  // Cell_Constants is used with indices from 1: lengths at 1 to 3 and, in degrees, beta at 5 and
  // gamma at 6.
  const float a = pp.Cell_Constants[1], b = pp.Cell_Constants[2], c = pp.Cell_Constants[3];
  const float gamma = pp.Cell_Constants[6], beta_angle = pp.Cell_Constants[5];

  if (ph.Str == Data_Model::Microstructure::Models) {
    const float x = h / a, y = k / b, z = l / c;
    float t = 0.0f, w = 0.0f;
    // Laws with a single parameter only set t and break, sharing the formula after the switch.
    // Laws with several parameters compute vs and their derivatives themselves and must return, or
    // the shared formula would overwrite them.
    switch (ph.Strain_Model) {
      case Strain_Model::Tetragonal_Orthorhombic:
        // Zero for every reflection with h = k or h = -k, so those lines get no broadening from
        // this law.
        t = 2.0f * std::abs(h * h - k * k) / (a * a * s2);
        break;
      case Strain_Model::Along_A:
        t = 2.0f * h * h / (a * a * s2);
        break;
      case Strain_Model::Along_110: {
        // For 110 with gamma = 90, r is 2 sqrt(2) / a and s2 is 2 / a^2, so t = 8 / 4 = 2. That
        // equals the value Along_A gives for h00 in an orthogonal cell, so S(1) has the same scale
        // in both laws.
        const float r = std::abs(h + k) / (a * std::cos(0.5f * gamma * Deg));
        t = r * r / (2.0f * s2);
        break;
      }
      case Strain_Model::Uniaxial: {
        const auto& T = ph.Strain_Axis;
        // With T[4] holding the squared length of the axis in this same metric, t is the squared
        // cosine of the angle between the axis and the scattering vector. The two must be kept
        // consistent, and T[4] must not be zero.
        const float ht = Metric_Product(metric, h, k, l, T[1], T[2], T[3]);
        t = ht * ht / (s2 * T[4]);
        break;
      }
      case Strain_Model::Along_110_And_1m10: {
        const float t1 = std::abs(h + k) / (a * std::cos(0.5f * gamma * Deg));
        const float t2 = std::abs(h - k) / (b * std::sin(0.5f * gamma * Deg));
        const float t14 = t1 * t1 * t1 * t1, t24 = t2 * t2 * t2 * t2;
        // The two directions add as independent variances. For 110 with a = b and gamma = 90, t14
        // is 64 / a^4, t2 is 0 and S4 is 4 / a^4, so vs is just fu * S(1)^2.
        vs = fu * (S(1) * S(1) * t14 + S(2) * S(2) * t24) / (16.0f * S4);
        D(1, 2.0f * fu * S(1) * t14 / (16.0f * S4));
        D(2, 2.0f * fu * S(2) * t24 / (16.0f * S4));
        return;
      }
      case Strain_Model::Along_A_B: {
        // S(3) acts as a correlation: at 1 the bracket is the square of S(1) x^2 + S(2) y^2, at -1
        // the square of their difference, and at 0 the two spreads are independent.
        const float x4 = x * x * x * x, y4 = y * y * y * y, xy = x * x * y * y;
        vs =
            4.0f * fu * (S(1) * S(1) * x4 + 2.0f * S(1) * S(2) * S(3) * xy + S(2) * S(2) * y4) / S4;
        D(1, 4.0f * fu * (2.0f * S(1) * x4 + 2.0f * S(2) * S(3) * xy) / S4);
        D(2, 4.0f * fu * (2.0f * S(1) * S(3) * xy + 2.0f * S(2) * y4) / S4);
        D(3, 4.0f * fu * 2.0f * S(1) * S(2) * xy / S4);
        return;
      }
      case Strain_Model::Along_A_B_C: {
        const float x2 = x * x, y2 = y * y, z2 = z * z;
        vs = 4.0f * fu *
             (S(1) * S(1) * x2 * x2 + S(2) * S(2) * y2 * y2 + S(3) * S(3) * z2 * z2 -
              2.0f * S(1) * S(2) * x2 * y2 + 2.0f * S(1) * S(3) * x2 * z2) /
             S4;
        D(1, 8.0f * fu * x2 * (S(1) * x2 - S(2) * y2 + S(3) * z2) / S4);
        D(2, 8.0f * fu * y2 * (S(2) * y2 - S(1) * x2) / S4);
        D(3, 8.0f * fu * z2 * (S(3) * z2 + S(1) * x2) / S4);
        return;
      }
      case Strain_Model::Hexagonal_Spreads: {
        // Here u takes the place of h^2 in the basal plane, so reflections equivalent by the
        // sixfold axis get the same width. The cell lengths do not enter, so they are absorbed in
        // S(1) and S(2); S(3) is the correlation between them.
        const float u = h * h + h * k + k * k, l2 = l * l;
        vs = fu *
             (S(1) * S(1) * u * u + 2.0f * S(1) * S(2) * S(3) * u * l2 + S(2) * S(2) * l2 * l2) /
             S4;
        D(1, fu * (2.0f * S(1) * u * u + 2.0f * S(2) * S(3) * u * l2) / S4);
        D(2, fu * (2.0f * S(1) * S(3) * u * l2 + 2.0f * S(2) * l2 * l2) / S4);
        D(3, fu * 2.0f * S(1) * S(2) * u * l2 / S4);
        return;
      }
      case Strain_Model::LaNi5: {
        // The law's third term, the only product of indices that is not
        // divided by N, is k^2 l^2/N + h^2 k^2.
        const float N = (h * h + k * k + l * l) * (h * h + k * k + l * l);
        const float q2 = l * l * l * l / N, q3 = k * k * l * l / N + h * h * k * k,
                    q4 = h * h * k * k / N;
        // Linear in the four parameters, so each derivative is simply the multiplier. The unit
        // factor fu is not applied, which leaves the parameters directly in the units of vs.
        vs = S(1) + S(2) * q2 + S(3) * q3 + S(4) * q4;
        D(1, 1.0f), D(2, q2), D(3, q3), D(4, q4);
        return;
      }
      case Strain_Model::Orthogonal_Spreads: {
        const float h4 = h * h * h * h, k4 = k * k * k * k, l4 = l * l * l * l;
        const float hk = h * h * k * k, hl = h * h * l * l, kl = k * k * l * l;
        // Parameters 1 to 3 are the spreads belonging to h^2, k^2 and l^2; 4, 5 and 6 correlate
        // the pairs (1, 2), (1, 3) and (2, 3). A correlation has no effect, and a zero derivative,
        // while either spread of its pair is zero.
        vs = fu *
             (S(1) * S(1) * h4 + S(2) * S(2) * k4 + S(3) * S(3) * l4 +
              2.0f * S(1) * S(2) * S(4) * hk + 2.0f * S(1) * S(3) * S(5) * hl +
              2.0f * S(2) * S(3) * S(6) * kl) /
             S4;
        D(1, fu * (2.0f * S(1) * h4 + 2.0f * S(2) * S(4) * hk + 2.0f * S(3) * S(5) * hl) / S4);
        D(2, fu * (2.0f * S(2) * k4 + 2.0f * S(1) * S(4) * hk + 2.0f * S(3) * S(6) * kl) / S4);
        D(3, fu * (2.0f * S(3) * l4 + 2.0f * S(1) * S(5) * hl + 2.0f * S(2) * S(6) * kl) / S4);
        D(4, fu * 2.0f * S(1) * S(2) * hk / S4);
        D(5, fu * 2.0f * S(1) * S(3) * hl / S4);
        D(6, fu * 2.0f * S(2) * S(3) * kl / S4);
        return;
      }
      case Strain_Model::Monoclinic_Spreads: {
        const float h4 = h * h * h * h, k4 = k * k * k * k, l4 = l * l * l * l;
        const float hk = h * h * k * k, hl = h * h * l * l, kl = k * k * l * l, hkl = h * k * l * l;
        // Besides the three axial spreads, S(4) weights the product hk and S(8) correlates it with
        // the l^2 term. That cross term is odd in h and in k, so it separates hkl from -hkl.
        vs = fu *
             (S(1) * S(1) * h4 + S(2) * S(2) * k4 + S(3) * S(3) * l4 + S(4) * S(4) * hk +
              2.0f * S(1) * S(2) * S(5) * hk + 2.0f * S(1) * S(3) * S(6) * hl +
              2.0f * S(2) * S(3) * S(7) * kl + 2.0f * S(3) * S(4) * S(8) * hkl) /
             S4;
        D(1, fu * (2.0f * S(1) * h4 + 2.0f * S(2) * S(5) * hk + 2.0f * S(3) * S(6) * hl) / S4);
        D(2, fu * (2.0f * S(2) * k4 + 2.0f * S(1) * S(5) * hk + 2.0f * S(3) * S(7) * kl) / S4);
        D(3, fu *
                 (2.0f * S(3) * l4 + 2.0f * S(1) * S(6) * hl + 2.0f * S(2) * S(7) * kl +
                  2.0f * S(4) * S(8) * hkl) /
                 S4);
        D(4, fu * (2.0f * S(4) * hk + 2.0f * S(3) * S(8) * hkl) / S4);
        D(5, fu * 2.0f * S(1) * S(2) * hk / S4);
        D(6, fu * 2.0f * S(1) * S(3) * hl / S4);
        D(7, fu * 2.0f * S(2) * S(3) * kl / S4);
        D(8, fu * 2.0f * S(3) * S(4) * hkl / S4);
        return;
      }
      default:
        return;
    }
    // S(1) enters as a square, so its sign does not matter to vs, and the derivative vanishes when
    // S(1) is 0.
    w = S(1) * t;
    vs = fu * w * w;
    D(1, 2.0f * fu * w * t);
    return;
  }

  if (ph.Str == Data_Model::Microstructure::Laue_Strain) {
    const float h2 = h * h, k2 = k * k, l2 = l * l;
    // The basal-plane invariant of trigonal and hexagonal axes; the other lattices do not use it.
    const float u = h2 + h * k + k2;
    std::vector<float> terms;
    // The strain model numbers the Laue class of its terms.
    using Data_Model::Laue_Lattice;
    const int model = ph.Strain_Model;
    // Monoclinic_C is a setting rather than a Laue class, so it is sent to the monoclinic terms
    // directly and Lattice_Of_Laue is asked only about the other codes.
    switch (model == Strain_Model::Monoclinic_C ? Laue_Lattice::Monoclinic
                                                : Data_Model::Lattice_Of_Laue(model)) {
      case Laue_Lattice::Triclinic:
        // The position of a term is the number of the parameter that multiplies it, so the order
        // of these lists must not change. For cubic 100, for instance, the terms are 1 and 0, and
        // only S(1) broadens the line.
        terms = {h2 * h2,    k2 * k2,    l2 * l2,    h2 * k2,    h2 * l2,
                 k2 * l2,    h2 * k * l, h * k2 * l, h * k * l2, h2 * h * k,
                 h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l};
        break;
      case Laue_Lattice::Monoclinic:
        // The first list keeps the products even in k, for b as the unique axis; the other keeps
        // those even in l, for c as the unique axis. The first six terms are the same in both.
        if (model == Laue_Class::Monoclinic)
          terms = {h2 * h2, k2 * k2,    l2 * l2,    h2 * k2,   h2 * l2,
                   k2 * l2, h * k2 * l, h2 * h * l, h * l2 * l};
        else
          terms = {h2 * h2, k2 * k2,    l2 * l2,    h2 * k2,   h2 * l2,
                   k2 * l2, h * k * l2, h2 * h * k, h * k2 * k};
        break;
      case Laue_Lattice::Orthorhombic:
        terms = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2};
        break;
      case Laue_Lattice::Tetragonal:
        terms = {h2 * h2 + k2 * k2, l2 * l2, h2 * k2, (h2 + k2) * l2};
        break;
      case Laue_Lattice::Rhombohedral:
        terms = {u * u, l2 * l2, u * l2, h2 * k * l - h * k2 * l + (2.0f / 3.0f) * h2 * h * l};
        break;
      case Laue_Lattice::Hexagonal:
        terms = {u * u, l2 * l2, u * l2};
        break;
      case Laue_Lattice::Cubic:
        terms = {h2 * h2 + k2 * k2 + l2 * l2, h2 * k2 + h2 * l2 + k2 * l2};
        break;
      case Laue_Lattice::None:
        // No terms are set here, so the test below fails and control passes on to the spreads of
        // the lattice parameters.
        break;
    }
    if (!terms.empty()) {
      for (std::size_t m = 0; m < terms.size(); ++m) {
        // The variance is linear in these parameters rather than a square, so the derivative does
        // not depend on their values, and a combination of signs can make vs negative.
        vs += fu * S(static_cast<int>(m) + 1) * terms[m] / S4;
        D(static_cast<int>(m) + 1, fu * terms[m] / S4);
      }
      return;
    }
  } else if (ph.Str == Data_Model::Microstructure::Harmonic_Strain) {
    std::vector<Harm> set;
    bool polar_y = false;
    // A class without harmonics leaves vs and the derivatives at zero and does not fall back on
    // the lattice spreads below.
    if (!Harmonic_Set(ph.Strain_Model, false, set, polar_y)) return;
    float x, y, z;
    Unit_Scattering_Vector(ph, h, k, l, s2, x, y, z);
    // A cyclic exchange that brings y into the polar position while keeping the axes right-handed:
    // (0, 1, 0) becomes (0, 0, 1). make_tuple copies the three values first, so no assignment
    // reads an already changed component.
    if (polar_y) std::tie(x, y, z) = std::make_tuple(z, x, y);
    float sum = 0.0f;
    std::vector<float> Y(set.size());
    for (std::size_t m = 0; m < set.size(); ++m) {
      Y[m] = Harmonic(set[m], x, y, z);
      sum += S(static_cast<int>(m) + 1) * Y[m];
    }
    // The whole sum is squared, so each derivative needs the finished sum. That is why the
    // harmonics are stored in Y and a second loop follows.
    vs = fu * sum * sum;
    for (std::size_t m = 0; m < set.size(); ++m) D(static_cast<int>(m) + 1, 2.0f * fu * sum * Y[m]);
    return;
  }

  // Spreads of the lattice parameters with their correlations.
  if (ph.Laue >= Data_Model::Laue_Class::Rhombohedral_Low &&
      ph.Laue <= Data_Model::Laue_Class::Hexagonal_High) {
    // ga and gc are the derivatives of 1/d^2 = 4 (h^2 + hk + k^2) / (3 a^2) + l^2 / c^2 with
    // respect to a and c. The test above selects the classes by a range, so the Laue codes between
    // its two ends must stay contiguous.
    const float ga = -8.0f * (h * h + h * k + k * k) / (3.0f * a * a * a);
    const float gc = -2.0f * l * l / (c * c * c);
    // The correlation is the sine of an angle, which keeps it between -1 and 1 for any parameter
    // value, and with it the variance from going negative. The angle is in degrees, hence the
    // factor Deg in its derivative.
    const float sa = S(1), sc = S(2), phi = S(3) * Deg;
    vs = fu * (sa * sa * ga * ga + 2.0f * sa * sc * std::sin(phi) * ga * gc + sc * sc * gc * gc) /
         S4;
    D(1, 2.0f * fu * ga * (sa * ga + std::sin(phi) * sc * gc) / S4);
    D(2, 2.0f * fu * gc * (sc * gc + std::sin(phi) * sa * ga) / S4);
    D(3, 2.0f * fu * sa * sc * std::cos(phi) * ga * gc * Deg / S4);
    return;
  }
  const float cb = std::cos(beta_angle * Deg), sb = std::sin(beta_angle * Deg),
              tb = std::tan(beta_angle * Deg);
  // The first three entries are the derivatives of a monoclinic 1/d^2 with respect to a, b and c.
  // For beta = 90 they reduce to -2 h^2 / a^3, -2 k^2 / b^3 and -2 l^2 / c^3. Laue classes outside
  // the range tested above use these formulas as well.
  const float g[4] = {(-2.0f * h * h / (a * a * a) + 2.0f * h * l * cb / (a * a * c)) / (sb * sb),
                      -2.0f * k * k / (b * b * b),
                      (-2.0f * l * l / (c * c * c) + 2.0f * h * l * cb / (a * c * c)) / (sb * sb),
                      2.0f * (k * k / (b * b) + h * l / (a * c) - s2) * Deg / tb};
  // Parameters 1 to 4 are the spreads and 5 to 10 the correlation angles, in the order of the
  // pairs listed next.
  float sig[4] = {S(1), S(2), S(3), S(4)};
  // Correlation angles phi_ab, phi_ac, phi_abeta, phi_bc, phi_bbeta, phi_cbeta.
  const int pair[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  // Stored for both index orders, so the derivative loop can look up (i, j) without sorting the
  // pair. The diagonal stays zero.
  float sphi[4][4] = {}, cphi[4][4] = {};
  for (int q = 0; q < 6; ++q) {
    const float ang = S(5 + q) * Deg;
    sphi[pair[q][0]][pair[q][1]] = sphi[pair[q][1]][pair[q][0]] = std::sin(ang);
    cphi[pair[q][0]][pair[q][1]] = cphi[pair[q][1]][pair[q][0]] = std::cos(ang);
  }
  float sum = 0.0f;
  for (int i = 0; i < 4; ++i) sum += sig[i] * sig[i] * g[i] * g[i];
  // Each pair is visited once, so its cross term carries the factor 2 of the expanded square.
  for (int q = 0; q < 6; ++q) {
    const int i = pair[q][0], j = pair[q][1];
    sum += 2.0f * sig[i] * sig[j] * sphi[i][j] * g[i] * g[j];
  }
  vs = fu * sum / S4;
  for (int i = 0; i < 4; ++i) {
    // Starts with the spread's own term and adds the correlated share of the other three.
    // Multiplied by 2 g[i], this is the derivative of the sum above with respect to sig[i].
    float t = sig[i] * g[i];
    for (int j = 0; j < 4; ++j)
      if (j != i) t += sphi[i][j] * sig[j] * g[j];
    D(i + 1, 2.0f * fu * g[i] * t / S4);
  }
  for (int q = 0; q < 6; ++q) {
    const int i = pair[q][0], j = pair[q][1];
    D(5 + q, 2.0f * fu * sig[i] * sig[j] * cphi[i][j] * g[i] * g[j] * Deg / S4);
  }
}

// Sets ys to the Lorentzian size term and d to its derivatives. Every model here is linear in its
// parameters, so a derivative is the parameter's multiplier. The models are tried in order and
// each one returns, because the code at the very end treats whatever is left as isotropic.
void Size_Broadening(const Pattern_Calculation& calc, int reflection, int w, float h, float k,
                     float l, int phase, float& ys, float s2, const Real33& metric,
                     Model_Derivatives* d) {
  const Data_Model::Pattern_Record& pr = calc.pattern;
  const Data_Model::Phase_Record& ph = calc.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = calc.phase_patterns[phase];
  float fu = 0.0f;
  // With two wavelengths in the pattern, w = 2 takes the second one and any other value the first,
  // so the two components of a reflection get different widths.
  if (pr.IXUNIT == X_Unit::Two_Theta) fu = (w == 2 ? pr.Lambda2 : pr.Lambda1) * 0.036475625f;
  if (pr.IXUNIT == X_Unit::Time_Of_Flight) fu = Unit_Factor_Dtt1(pr) * 0.00063661975f;
  if (pr.IXUNIT == X_Unit::Energy) fu = Unit_Factor_Dtt1(pr) * 0.00063661975f;
  // Parity and zero tests need integers, so the indices are rounded once here. The formulas below
  // keep the unrounded h, k and l.
  const int H = static_cast<int>(std::lround(h)), K = static_cast<int>(std::lround(k)),
            L = static_cast<int>(std::lround(l));
  if (d) d->fill(0.0f);
  ys = 0.0f;
  const auto c = [&](int m) { return pp.Phase_Values[Data_Model::Phase_Slot::Size(m)]; };
  const auto D = [&](int m, float v) {
    if (d) (*d)[static_cast<std::size_t>(m - 1)] = v;
  };
  const int model = ph.Size_Model;
  // Two of the microstructure codes force the quadratic form whatever Size_Model says, so this
  // test has to come before the models are looked at.
  if (ph.Str == Data_Model::Microstructure::Quadratic_Size ||
      ph.Str == Data_Model::Microstructure::Quadratic_Size_Strain ||
      model == Size_Model::Quadratic_Form) {
    // The mixed products are doubled, so parameters 4 to 6 are the plain tensor components for kl,
    // hl and hk. Division by s2 leaves only the direction: for h00 with orthogonal axes the result
    // is fu * c(1) * a^2 in every order.
    const float q[6] = {h * h, k * k, l * l, 2 * k * l, 2 * h * l, 2 * h * k};
    for (int m = 0; m < 6; ++m) {
      ys += fu / s2 * c(m + 1) * q[m];
      D(m + 1, fu / s2 * q[m]);
    }
    return;
  }
  if (model == Size_Model::None) return;
  if (Data_Model::Size_Harmonics(model)) {
    std::vector<Harm> set;
    bool polar_y = false;
    // The result is not tested because an empty set merely skips the loop below and leaves ys at
    // 0.
    Harmonic_Set(model, true, set, polar_y);
    float x, y, z;
    if (model == Size_Model::Harmonics_Hexagonal || model == Size_Model::Harmonics_Trigonal_Low) {
      const float as = std::sqrt(metric(1, 1)), bs = std::sqrt(metric(2, 2)),
                  cs = std::sqrt(metric(3, 3));
      const float r = std::sqrt(s2);
      // Cartesian components for reciprocal axes 60 degrees apart, with x along the first: 010
      // gives (0.5, 0.866, 0) when the two basal lengths are equal. Then x^2 + y^2 is proportional
      // to h^2 + hk + k^2.
      x = as * (h + k / 2.0f) / r, y = 0.8660254f * bs * k / r, z = cs * l / r;
    } else if (model == Size_Model::Harmonics_Tetragonal) {
      const float r = std::sqrt(s2);
      x = std::sqrt(metric(1, 1)) * h / r, y = std::sqrt(metric(2, 2)) * k / r,
      z = std::sqrt(metric(3, 3)) * l / r;
    } else {
      Unit_Scattering_Vector(ph, h, k, l, s2, x, y, z);
    }
    if (polar_y) std::tie(x, y, z) = std::make_tuple(z, x, y);
    for (std::size_t m = 0; m < set.size(); ++m) {
      const float Y = Harmonic(set[m], x, y, z);
      ys += fu * c(static_cast<int>(m) + 1) * Y;
      D(static_cast<int>(m) + 1, fu * Y);
    }
    return;
  }
  if (model == Size_Model::Platelet || model == Size_Model::Needle) {
    const auto& v = ph.Size_Axis;
    const float hv = Metric_Product(metric, h, k, l, v[1], v[2], v[3]);
    // v[4] serves as the squared length of the axis, so this is the cosine between axis and
    // scattering vector. The absolute value makes both senses of the axis equivalent.
    const float cphi = std::abs(hv) / std::sqrt(s2 * v[4]);
    // A platelet broadens most along the axis and not at all at right angles to it; a needle does
    // the reverse through the sine. The inner abs keeps the root real when rounding lifts the
    // cosine slightly above 1.
    const float f =
        model == Size_Model::Needle ? fu * std::sqrt(std::abs(1.0f - cphi * cphi)) : fu * cphi;
    ys = c(1) * f;
    D(1, f);
    return;
  }
  if ((model >= Size_Model::Only_00l && model <= Size_Model::Only_Odd_L_Not_Even_Hk) ||
      model == Size_Model::Mixed_Parity) {
    bool in = false;
    // Compared with 0 rather than 1, because the remainder of a negative odd index is -1: -3 % 2
    // would fail a test for 1.
    const bool odd_h = H % 2 != 0, odd_k = K % 2 != 0, odd_l = L % 2 != 0;
    switch (model) {
      case Size_Model::Only_00l:
        in = H == 0 && K == 0 && L != 0;
        break;
      case Size_Model::Only_0k0:
        in = H == 0 && L == 0 && K != 0;
        break;
      case Size_Model::Only_h00:
        in = K == 0 && L == 0 && H != 0;
        break;
      case Size_Model::Only_hk0:
        in = H != 0 && K != 0 && L == 0;
        break;
      case Size_Model::Only_h0l:
        in = H != 0 && K == 0 && L != 0;
        break;
      case Size_Model::Only_0kl:
        in = H == 0 && K != 0 && L != 0;
        break;
      case Size_Model::Only_Satellites:
        in = calc.arrays.IHKL(reflection, calc.p) != 0;
        break;
      case Size_Model::Only_Odd_H_Odd_K:
        in = odd_h && odd_k;
        break;
      case Size_Model::Only_h0l_Even_Sum:
        in = K == 0 && (H + L) % 2 == 0;
        break;
      case Size_Model::Only_H_Not_K:
        in = H != K;
        break;
      case Size_Model::Only_Odd_H:
        in = odd_h;
        break;
      case Size_Model::Only_Even_H_Odd_K:
        in = !odd_h && odd_k;
        break;
      case Size_Model::Only_Odd_L_Not_Even_Hk:
        in = odd_l && !(!odd_h && !odd_k);
        break;
      case Size_Model::Mixed_Parity:
        in = !((!odd_h && !odd_k && !odd_l) || (odd_h && odd_k && odd_l));
        break;
    }
    // A reflection outside the selected group keeps zero width and a zero derivative, so it has no
    // influence on the parameter.
    if (in) {
      ys = fu * c(1);
      D(1, fu);
    }
    return;
  }
  if (Data_Model::Size_Conditions(model)) {
    // The conditions as the control file gives them: three sign codes of
    // H, K and L, and n1 ... n5 of n1 h + n2 k + n3 l = n4 n + n5.
    const auto& sign = ph.Size_Cond_Hkl;
    const auto& n = ph.Size_Cond_Values;
    // The size of the model code is the number of conditions, capped so that the loop never reads
    // beyond the stored ones.
    const int count = std::min(std::abs(model), Data_Model::Max_Size_Conditions);
    for (int ci = 1; ci <= count; ++ci) {
      // Three zero sign codes place no restriction on the reflection. Otherwise all three must
      // match: (0, 0, 3) admits 00l with l > 0 only, as L = -2 gives the code -3.
      const bool all_zero = sign(1, ci) == 0 && sign(2, ci) == 0 && sign(3, ci) == 0;
      if (!all_zero && !(Sign_Code(H, 1) == sign(1, ci) && Sign_Code(K, 2) == sign(2, ci) &&
                         Sign_Code(L, 3) == sign(3, ci)))
        continue;
      const int m = static_cast<int>(std::lround(n(1, ci) * h + n(2, ci) * k + n(3, ci) * l));
      const int n4 = static_cast<int>(std::lround(n(4, ci))),
                n5 = static_cast<int>(std::lround(n(5, ci)));
      // With n3 = 1, n1 = n2 = 0, n4 = 2 and n5 = 1 the condition asks for odd l: l = 3 leaves 2,
      // a multiple of 2, while l = 2 leaves 1 and fails.
      if ((n4 == n5 && m == 0) || Multiple_Of(m - n5, n4)) {
        // The first condition that holds decides, and its number picks the parameter. Overlapping
        // conditions therefore depend on their order.
        ys = fu * pp.Phase_Values[Data_Model::Phase_Slot::Size(ci)];
        D(ci, fu);
        return;
      }
    }
    return;
  }
  // Every other value: isotropic.
  ys = fu * c(1);
  D(1, fu);
}

// Sets shift to the displacement of the peak at x and d to its derivatives, with the model chosen
// by ModS. The outputs are cleared before the first return, so a phase without a shift model, or
// with a code no branch handles, gives exact zeros.
void Peak_Shift(const Pattern_Calculation& calc, int reflection, int w, float h, float k, float l,
                int phase, float x, float& shift, float s2, const Real33& metric,
                Model_Derivatives* d) {
  const Data_Model::Pattern_Record& pr = calc.pattern;
  const Data_Model::Phase_Record& ph = calc.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = calc.phase_patterns[phase];
  shift = 0.0f;
  if (d) d->fill(0.0f);
  if (ph.ModS == 0) return;
  float fu = 0.0f;
  // Used by the polynomial and the condition models only; the axis models and model 2 apply their
  // parameter without it.
  if (pr.IXUNIT == X_Unit::Two_Theta) fu = 0.02f * x / s2;
  if (pr.IXUNIT == X_Unit::Time_Of_Flight) fu = -0.01f * Unit_Factor_Dtt1(pr) * x / s2;
  if (pr.IXUNIT == X_Unit::Energy) fu = 0.005f * Unit_Factor_Dtt1(pr) / x;
  const auto D = [&](int m, float v) {
    if (d) (*d)[static_cast<std::size_t>(m - 1)] = v;
  };
  const int mods = ph.ModS;
  if (mods == 1 || mods == -1) {
    const auto& a = ph.Shift_Axis;
    const float ha = Metric_Product(metric, h, k, l, a[1], a[2], a[3]);
    const float cphi = std::abs(ha) / std::sqrt(s2 * a[4]);
    // Code 1 shifts with the cosine to the axis and -1 with the sine, so the first acts fully
    // along the axis and the second at right angles to it.
    const float t = mods == 1 ? cphi : std::sqrt(std::abs(1.0f - cphi * cphi));
    shift = pp.Phase_Values[Data_Model::Phase_Slot::Shift1] * t;
    D(1, t);
    return;
  }
  if (mods == 2) {
    const float lambda = w == 2 ? pr.Lambda2 : pr.Lambda1;
    // By Bragg's law this is the squared sine of the Bragg angle, so the root on the next line is
    // its tangent. The abs there keeps the root real when s exceeds 1.
    const float s = s2 * lambda * lambda / 4.0f;
    const float t = std::sqrt(std::abs(s / (1.0f - s))) * calc.arrays.FHASEN(reflection, calc.p);
    shift = pp.Phase_Values[Data_Model::Phase_Slot::Shift1] * t;
    D(1, t);
    return;
  }
  if ((mods >= 101 && mods <= 114) || mods == -102) {
    const float h2 = h * h, k2 = k * k, l2 = l * l, u = h2 + h * k + k2;
    // The quadratic terms number at most six and use parameters from 1, the quartic ones always
    // start at 7. Model 103 thus uses 1 to 3 and 7 to 12, and the triclinic model reaches 21,
    // which Model_Derivatives must be able to hold.
    std::vector<float> quad, quart;
    switch (mods) {
      case 101:
        quad = {h2, k2, l2, k * l, h * l, h * k};
        quart = {h2 * h2,    k2 * k2,    l2 * l2,    h2 * k2,    h2 * l2,
                 k2 * l2,    h2 * k * l, h * k2 * l, h * k * l2, h2 * h * k,
                 h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l};
        break;
      case 102:
        quad = {h2, k2, l2, h * l};
        quart = {h2 * h2, k2 * k2,    l2 * l2,    h2 * k2,   h2 * l2,
                 k2 * l2, h * k2 * l, h2 * h * l, h * l2 * l};
        break;
      case -102:
        // The counterpart of model 102 with c as the unique axis: hk replaces hl, and the odd
        // quartic products are those even in l.
        quad = {h2, k2, l2, h * k};
        quart = {h2 * h2, k2 * k2,    l2 * l2,    h2 * k2,   h2 * l2,
                 k2 * l2, h * k * l2, h2 * h * k, h * k2 * k};
        break;
      case 103:
        quad = {h2, k2, l2};
        quart = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2};
        break;
      case 104:
      case 105:
        quad = {h2 + k2, l2};
        quart = {h2 * h2 + k2 * k2, l2 * l2, h2 * k2, (h2 + k2) * l2};
        break;
      case 106:
      case 107:
        quad = {u, l2};
        quart = {u * u, l2 * l2, u * l2, h2 * k * l - h * k2 * l + (2.0f / 3.0f) * h2 * h * l};
        break;
      case 108:
      case 109:
      case 110:
      case 111:
      case 112:
        quad = {u, l2};
        quart = {u * u, l2 * l2, u * l2};
        break;
      default:  // 113, 114
        quad = {h2 + k2 + l2 + h * k + h * l + k * l};
        quart = {h2 * h2 + k2 * k2 + l2 * l2, h2 * k2 + h2 * l2 + k2 * l2};
        break;
    }
    for (std::size_t m = 0; m < quad.size(); ++m) {
      shift +=
          fu * pp.Phase_Values[Data_Model::Phase_Slot::Shift(1 + static_cast<int>(m))] * quad[m];
      D(1 + static_cast<int>(m), fu * quad[m]);
    }
    for (std::size_t m = 0; m < quart.size(); ++m) {
      shift +=
          fu * pp.Phase_Values[Data_Model::Phase_Slot::Shift(7 + static_cast<int>(m))] * quart[m];
      D(7 + static_cast<int>(m), fu * quart[m]);
    }
    return;
  }
  // Code -102 has already returned above, so only -2 to -10 arrive here, and their absolute value
  // is the number of conditions.
  if (mods <= -2 && mods >= -10) {
    // n1 ... n5 of n1 h + n2 k + n3 l = n4 n + n5, as the control file
    // gives them.
    const auto& n = ph.Shift_Cond;
    const int count = std::min(std::abs(mods), Data_Model::Max_Shift_Conditions);
    for (int ci = 1; ci <= count; ++ci) {
      const int m = static_cast<int>(std::lround(n(1, ci) * h + n(2, ci) * k + n(3, ci) * l));
      const int n4 = n(4, ci), n5 = n(5, ci);
      bool holds;
      // With n4 = n5 a sum of m = 0 counts as fulfilling the condition. With different values m =
      // 0 ends the search at once, so later conditions are not tried and the shift stays zero.
      if (n4 == n5) {
        holds = m == 0 || Multiple_Of(m - n5, n4);
      } else {
        if (m == 0) return;
        holds = Multiple_Of(m - n5, n4);
      }
      if (holds) {
        // As with the size conditions, the first one that holds supplies the parameter with its
        // own number, here multiplied by the position-dependent fu.
        shift = fu * pp.Phase_Values[Data_Model::Phase_Slot::Shift(ci)];
        D(ci, fu);
        return;
      }
    }
  }
}

}  // namespace Profiles
