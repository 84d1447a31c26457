// The structure factor of one reflection and the derivatives of its square
// with respect to the refined atom parameters: by indices from the species
// coefficients, or by number from the list tables.
#include <algorithm>
#include <cmath>

#include "orbx_structure_factors.h"
#include "orbx_structure_factors_internal.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Factors {

namespace {

// Converts phases counted in cycles to radians, and enters the coordinate derivatives once more as
// the chain-rule factor.
constexpr double Two_Pi = 6.283185307179586;

// What one call knows of one atom before its phase sums.
struct Atom_Factors {
  double phi = 0.0;     // scattering factor, F0 inside
  double fpp = 0.0;     // f'', F0 inside
  // Only the isotropic part is here, since it is the same for every operator. The anisotropic
  // factor depends on the rotated indices and is applied inside Sums_Of.
  double t = 0.0;       // occupancy exp(-Biso s^2)
  double t_occ = 0.0;   // dt / d(occupancy)
};

// The operators of the reflection: h R and h t.
struct Rotated {
  // Both vectors run in step, one entry per operator. When they are empty the sums stay zero,
  // which is how a forbidden reflection gets F = 0.
  std::vector<Int3> hr;
  std::vector<double> ht;
};

// Sums of one atom over the operators: C, S and the two sets of nine
// derivative sums.
struct Atom_Sums {
  double c = 0.0, s = 0.0;
  // Elements 0 to 2 carry the weights h, k, l and elements 3 to 8 the weights hh, kk, ll, hk, hl,
  // kl, the order in which the six betas are stored. Reflection_Sum relies on this when it reads
  // element 3 + q for beta q.
  std::array<double, 9> set1{}, set2{};
};

Atom_Sums Sums_Of(const ORBX_Atoms::Atom_Record& a, const Rotated& ops, bool centric,
                  bool derivatives) {
  Atom_Sums r;
  const bool aniso = a.thermal_type == "aniso";
  const std::array<float, 6>& beta = a.u;
  for (std::size_t k = 0; k < ops.hr.size(); ++k) {
    const double h = ops.hr[k][0], kk = ops.hr[k][1], l = ops.hr[k][2];
    const double arg = h * a.x[0] + kk * a.x[1] + l * a.x[2] + ops.ht[k];
    // Whole cycles are taken off before the multiplication, so the angle stays within half a turn
    // and large indices cost no precision. An arg of 7.25 leaves 0.25 and gives theta = pi/2.
    const double theta = Two_Pi * (arg - std::nearbyint(arg));
    double t = 1.0;
    // The exponent uses the rotated indices, so t differs between operators and cannot be taken
    // out of the loop. Each cross term stands for two equal elements of the symmetric tensor,
    // hence the 2.0.
    if (aniso)
      t = std::exp(-(beta[0] * h * h + beta[1] * kk * kk + beta[2] * l * l +
                     2.0 * (beta[3] * h * kk + beta[4] * h * l + beta[5] * kk * l)));
    const double ck = t * std::cos(theta), sk = t * std::sin(theta);
    r.c += ck;
    // For a centric group s stays zero, which makes b and d in Reflection_Sum vanish without a
    // special case there.
    if (!centric) r.s += sk;
    if (!derivatives) continue;
    // Set 1 serves C (whose coordinate derivatives need the sines), set 2
    // serves S, which a centric group does not have.
    const std::array<double, 9> m{h, kk, l, h * h, kk * kk, l * l, h * kk, h * l, kk * l};
    // Coordinates act through the phase, so differentiating the cosine gives a sine. The betas act
    // through t and keep the cosine. The signs and the factor 2 pi are left to Reflection_Sum.
    for (int q = 0; q < 3; ++q) r.set1[q] += m[q] * sk;
    for (int q = 3; q < 9; ++q) r.set1[q] += m[q] * ck;
    if (centric) continue;
    for (int q = 0; q < 3; ++q) r.set2[q] += m[q] * ck;
    for (int q = 3; q < 9; ++q) r.set2[q] += m[q] * sk;
  }
  return r;
}

// sf2, fc and the derivatives from the atoms' factors and the operators.
void Reflection_Sum(bool powder, bool centric, const Atom_Array& atoms,
                    const std::vector<Atom_Factors>& factors, const Rotated& ops, float s2,
                    float& sf2, std::optional<std::span<float>> deriv, std::complex<float>* fc) {
  const std::size_t natoms = factors.size();
  // The sums are kept for a second pass, because the derivative of a square needs the totals over
  // all atoms, known only when the first loop has ended.
  std::vector<Atom_Sums> sums(natoms);
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
  for (std::size_t j = 0; j < natoms; ++j) {
    sums[j] = Sums_Of(atoms.atom[j], ops, centric, deriv.has_value());
    const double ft = factors[j].phi * factors[j].t, fppt = factors[j].fpp * factors[j].t;
    a += ft * sums[j].c;
    b += ft * sums[j].s;
    c += fppt * sums[j].c;
    d += fppt * sums[j].s;
  }
  // These are the real and imaginary parts of the sum of (phi + i fpp)(C + i S). With phi = 10,
  // fpp = 2, t = 1, C = 0.5 and S = 0.25 one atom gives A = 5 - 0.5 = 4.5 and B = 2.5 + 1 = 3.5.
  const double A = a - d, B = b + c;
  // The powder form is the mean of the squares for h and -h: S changes sign between the two, so
  // the cross terms 2(bc - ad) cancel.
  sf2 = static_cast<float>(powder ? a * a + b * b + c * c + d * d : A * A + B * B);
  // These parts belong to h itself in powder mode too, so there the square of fc can differ from
  // sf2.
  if (fc) *fc = {static_cast<float>(A), static_cast<float>(B)};
  if (!deriv) return;
  std::span<float> out = *deriv;
  // d(sf2) from the derivatives of atom j's four terms.
  const auto dsf2 = [&](double da, double db, double dc, double dd) {
    return powder ? 2.0 * (a * da + b * db + c * dc + d * dd)
                  : 2.0 * (A * (da - dd) + B * (db + dc));
  };
  const auto add = [&](int code, float multiplier, double value) {
    // Codes count from 1, and a code outside the span is ignored.
    if (code < 1 || code > static_cast<int>(out.size())) return;
    // Parameters sharing a code add up in one element, on top of what the span already holds. Only
    // the sign of the multiplier is used: code 3, multiplier -0.5 and value 2 add -2 to out[2].
    out[static_cast<std::size_t>(code - 1)] +=
        static_cast<float>(multiplier < 0.0f ? -value : value);
  };
  for (std::size_t j = 0; j < natoms; ++j) {
    const ORBX_Atoms::Atom_Record& at = atoms.atom[j];
    const Atom_Sums& u = sums[j];
    const double ft = factors[j].phi * factors[j].t, fppt = factors[j].fpp * factors[j].t;
    // A change of C and S of this atom.
    const auto by_sums = [&](double dc_, double ds_) {
      return dsf2(ft * dc_, ft * ds_, fppt * dc_, fppt * ds_);
    };
    // C falls with the sines and S rises with the cosines, which gives the opposite signs of the
    // two arguments.
    for (int q = 0; q < 3; ++q)
      if (at.x_code[q] != 0)
        add(at.x_code[q], at.x_mult[q], by_sums(-Two_Pi * u.set1[q], Two_Pi * u.set2[q]));
    if (at.occ_code != 0) {
      const double p = factors[j].phi * factors[j].t_occ, pp = factors[j].fpp * factors[j].t_occ;
      add(at.occ_code, at.occ_mult, dsf2(p * u.c, p * u.s, pp * u.c, pp * u.s));
    }
    // The derivative of exp(-Biso s2) by Biso is -s2 times itself, so the atom's own four terms
    // are reused.
    if (at.biso_code != 0)
      add(at.biso_code, at.biso_mult,
          dsf2(-s2 * ft * u.c, -s2 * ft * u.s, -s2 * fppt * u.c, -s2 * fppt * u.s));
    // The beta_ij enter the atom's sums only when it is anisotropic.
    if (at.thermal_type != "aniso") continue;
    for (int q = 0; q < 6; ++q) {
      if (at.u_code[q] == 0) continue;
      // Matches the 2.0 before the cross terms in the exponent of Sums_Of.
      const double w = q < 3 ? 1.0 : 2.0;
      add(at.u_code[q], at.u_mult[q], by_sums(-w * u.set1[3 + q], -w * u.set2[3 + q]));
    }
  }
}

bool Powder_Mode(std::string_view mode) {
  return !mode.empty() && (mode[0] == 'P' || mode[0] == 'p');
}

// dt/d(occupancy), also at occupancy 0.
double Occupancy_Derivative(const ORBX_Atoms::Atom_Record& a, double t, float s2) {
  // Dividing saves an exponential, but at zero occupancy t is zero as well and the quotient is
  // undefined, so the exponential is then computed directly.
  if (a.occ != 0.0f) return t / a.occ;
  return std::exp(-static_cast<double>(a.biso) * s2);
}

// The derivative span is not touched on failure.
void Fail(float& sf2, std::complex<float>* fc, std::string_view message) {
  Internal::Set_Error(message);
  sf2 = 0.0f;
  if (fc) *fc = {};
}

}  // namespace

float Form_Factor_Sum(float s, const std::array<float, 4>& a, const std::array<float, 4>& b,
                      float c) {
  const double s2 = static_cast<double>(s) * s;
  double f = c;
  for (int i = 0; i < 4; ++i) f += a[i] * std::exp(-b[i] * s2);
  return static_cast<float>(f);
}

// Works from the species coefficients and the AFP and AFPP of a one-reflection set-up: it checks
// that state, forms the factors per species and then per atom, rotates the indices, and leaves the
// summing to Reflection_Sum.
void Structure_Factors_Calc(std::string_view mode, std::string_view radiation, const Int3& h,
                            float s2, const Atom_Array& atoms, const SpaceGroup_Record& group,
                            float& sf2, std::optional<std::span<float>> deriv,
                            std::complex<float>* fc) {
  const int natoms = Internal::Atom_Count(atoms);
  // An empty radiation becomes a blank, which the next test rejects.
  const char letter = radiation.empty() ? ' ' : ORBX_Text::Upper_Case_Copy(radiation.substr(0, 1))[0];
  if (letter != 'X' && letter != 'E' && letter != 'N')
    return Fail(sf2, fc, "Unknown radiation for the structure factors: " + std::string(radiation));
  const auto n = static_cast<std::size_t>(natoms);
  // Both set-ups share AFP and AFPP, so matching sizes are not enough. The list set-up may already
  // have multiplied them by the lattice factor, which would then be applied twice here.
  bool ready = Internal::AFP_Owner == Internal::Afp_Owner::One_Reflection && AFP.size() == n &&
               AFPP.size() == n;
  if (letter != 'N') {
    ready = ready && Species_Of_Atom.size() == n;
    // Species numbers count from 1 and index f and the coefficient arrays below, so each is
    // checked first.
    for (std::size_t j = 0; ready && j < n; ++j)
      ready = Species_Of_Atom[j] >= 1 && Species_Of_Atom[j] <= Num_Species &&
              Num_Species <= static_cast<int>(Coeff_C.size());
  }
  if (!ready) return Fail(sf2, fc, "The scattering factors were not set up for these atoms");
  const double f0 = Internal::Centric_Lattice_Factor(group);
  // The species' form factors, once per call.
  std::vector<double> f(static_cast<std::size_t>(letter == 'N' ? 0 : Num_Species));
  // A negative s2 is taken as zero to keep the root real.
  const float s = std::sqrt(std::max(s2, 0.0f));
  for (std::size_t k = 0; k < f.size(); ++k) {
    f[k] = Form_Factor_Sum(s, Coeff_A[k], Coeff_B[k], Coeff_C[k]);
    // The electron factor is derived from the X-ray factor, so f[k] must be computed first.
    if (letter == 'E') f[k] = Internal::Electron_Factor(Coeff_Z[k], Coeff_A[k], Coeff_B[k], f[k], s2);
  }
  std::vector<Atom_Factors> factors(n);
  for (std::size_t j = 0; j < n; ++j) {
    const ORBX_Atoms::Atom_Record& a = atoms.atom[j];
    Atom_Factors& q = factors[j];
    if (letter == 'N') {
      q.phi = f0 * AFP[j];
    } else {
      const double fk = f[static_cast<std::size_t>(Species_Of_Atom[j] - 1)];
      q.phi = f0 * (letter == 'X' ? fk + AFP[j] : fk);
    }
    q.fpp = f0 * AFPP[j];
    q.t = a.occ * std::exp(-static_cast<double>(a.biso) * s2);
    q.t_occ = Occupancy_Derivative(a, q.t, s2);
  }
  Rotated ops;
  // With no operators the sums are zero, so a forbidden reflection gives sf2 = 0 by the normal
  // path and not as an error.
  const int nops = Internal::Forbidden_By_Centring(h, group) ? 0 : Internal::Summed_Operator_Count(group);
  for (int k = 0; k < nops; ++k) {
    const ORBX_Space_Groups::Symmetry_Operator& op = group.Operators[static_cast<std::size_t>(k)];
    ops.hr.push_back(ORBX_Hkl::Hkl_Times_Rotation_Int(h, op.Rotation));
    ops.ht.push_back(h[0] * static_cast<double>(op.Translation[0]) +
                     h[1] * static_cast<double>(op.Translation[1]) +
                     h[2] * static_cast<double>(op.Translation[2]));
  }
  Reflection_Sum(Powder_Mode(mode), Internal::Centric(group), atoms, factors, ops, s2, sf2, deriv,
                 fc);
}

// The number n counts from 1. Here s2 serves only the occupancy and Biso derivatives, as the
// temperature factor itself comes from TEMP_OCC.
void Listed_Structure_Factor(std::string_view mode, std::string_view radiation, int n, float s2,
                             const Atom_Array& atoms, const SpaceGroup_Record& group, float& sf2,
                             std::optional<std::span<float>> deriv, std::complex<float>* fc) {
  const int natoms = Internal::Atom_Count(atoms);
  const int nops = Internal::Summed_Operator_Count(group);
  const int i = n - 1;
  // Compares owner and shapes, not contents. Tables_Belong_To is the check that the tables were
  // built from the same data.
  const bool ready = Internal::AFP_Owner == Internal::Afp_Owner::List_Tables && i >= 0 &&
                     AF0.Rows == natoms && i < AF0.Columns && TEMP_OCC.Rows == natoms &&
                     i < TEMP_OCC.Columns && HR.Rows == nops && i < HR.Columns &&
                     HTR.Rows == nops && i < HTR.Columns &&
                     AFP.size() == static_cast<std::size_t>(natoms) &&
                     AFPP.size() == static_cast<std::size_t>(natoms);
  if (!ready)
    return Fail(sf2, fc, "The list tables do not hold reflection " + std::to_string(n) +
                             " of these atoms");
  const bool neutrons = !radiation.empty() && radiation[0] == 'N';
  std::vector<Atom_Factors> factors(static_cast<std::size_t>(natoms));
  for (int j = 0; j < natoms; ++j) {
    Atom_Factors& q = factors[static_cast<std::size_t>(j)];
    // AF0 already includes the AFP term and the lattice factor, so neither is applied again.
    q.phi = neutrons ? AFP[static_cast<std::size_t>(j)] : AF0(j, i);
    q.fpp = AFPP[static_cast<std::size_t>(j)];
    q.t = TEMP_OCC(j, i);
    q.t_occ = Occupancy_Derivative(atoms.atom[static_cast<std::size_t>(j)], q.t, s2);
  }
  // No operator of a reflection the centring forbids: F = 0.
  Rotated ops;
  const auto& forbidden = Internal::Forbidden_Reflections;
  const bool none = static_cast<std::size_t>(i) < forbidden.size() && forbidden[static_cast<std::size_t>(i)];
  for (int k = 0; k < (none ? 0 : nops); ++k) {
    ops.hr.push_back(HR(k, i));
    ops.ht.push_back(HTR(k, i));
  }
  Reflection_Sum(Powder_Mode(mode), Internal::Centric(group), atoms, factors, ops, s2, sf2, deriv,
                 fc);
}

}  // namespace ORBX_Structure_Factors
