// Form factor of a spin density expanded in multipoles: two spherical terms
// and one term per order 1 to 4, each a density-normalised Slater radial
// function times density-normalised real harmonics.  The Rayleigh
// expansion of exp(i Q.r) weights order l by i^l: orders 0, 2, 4 give the
// real part with signs +, -, +, orders 1 and 3 the imaginary one with +, -.
#include <cmath>
#include <string>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_records.h"
#include "multipole_form_factors_internal.h"

namespace Multipole_Form_Factors {

using namespace Internal;

namespace {

struct Term {
  int first_slot;  // of the populations, 2l + 1 of them (one for a spherical term)
  int zed_slot;
  int power;  // index into the record's six exponents
  int l;
  int sign;
  bool imaginary;
};

constexpr std::array<Term, 6> Terms = {{{19, 20, 1, 0, 1, false},
                                        {21, 22, 2, 0, 1, false},
                                        {23, 26, 3, 1, 1, true},
                                        {27, 32, 4, 2, -1, false},
                                        {33, 40, 5, 3, -1, true},
                                        {41, 50, 6, 4, 1, false}}};

}  // namespace

void Multipole_Model_Form_Factor(Data_Model::Engine_Records& R, int atom, float s2,
                                 const Direction& direction, float& value, float& value_imaginary,
                                 Derivatives* derivatives, Derivatives* derivatives_imaginary) {
  value = 0.0f;
  value_imaginary = 0.0f;
  const bool wanted = derivatives && derivatives_imaginary;
  if (wanted)
    for (int k = 19; k <= 50; ++k) (*derivatives)[k - 1] = (*derivatives_imaginary)[k - 1] = 0.0f;
  const Data_Model::Multipole_Record* record = Form_Factor_Record(R, atom);
  if (!record) return;
  const Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, atom);
  const auto& v = at.Atom_Values;
  const float q = Four_Pi * std::sqrt(s2);
  double re = 0.0, im = 0.0;
  for (const Term& t : Terms) {
    const double zeta = v[t.zed_slot] / Bohr_Radius;
    // A negative exponent switches the term off; a zero one makes it 0
    // (zeta^(n+3) -> 0) with derivatives 0.
    if (zeta <= 0.0) continue;
    const int n = record->Exponents[t.power];
    // Below -2 the radial function r^n exp(-zeta r) has no finite norm
    // ((n + 2)! does not exist): nothing to compute.
    if (n < -2) {
      Warn(" Slater power " + std::to_string(n) + " of atom " + at.Atom_Label +
           " is below -2, where its radial function has no norm: that term is left out");
      continue;
    }
    const double norm = std::pow(zeta, n + 3) / Factorial(n + 2);
    const float z = static_cast<float>(zeta);
    const double j = norm * ORBX_Spherical_Harmonics::Slater_Bessel_Integral(n, t.l, z, q);
    const int count = 2 * t.l + 1;
    std::array<double, 9> d{};
    double A = 0.0;
    for (int i = -t.l; i <= t.l; ++i) {
      d[i + t.l] = ORBX_Spherical_Harmonics::Density_Normalized_Harmonic(t.l, std::abs(i),
                                                                         i < 0 ? 0 : 1, direction);
      A += v[t.first_slot + i + t.l] * d[i + t.l];
    }
    (t.imaginary ? im : re) += t.sign * j * A;
    if (!wanted) continue;
    Derivatives& out = t.imaginary ? *derivatives_imaginary : *derivatives;
    for (int i = 0; i < count; ++i)
      out[t.first_slot + i - 1] = static_cast<float>(Four_Pi * t.sign * j * d[i]);
    // A power below l - 1 is beyond the closed form of the integral, which
    // gives 0 there: the term is 0 for every exponent, and so is its
    // derivative (the formula below would take I(n + 1) = I(l - 1), which
    // the closed form does give, at n = l - 2).
    const double dj =
        n < t.l - 1 ? 0.0
                    : (n + 3) / zeta * j -
                          norm * ORBX_Spherical_Harmonics::Slater_Bessel_Integral(n + 1, t.l, z, q);
    out[t.zed_slot - 1] = static_cast<float>(Four_Pi * t.sign * A * dj / Bohr_Radius);
  }
  value = static_cast<float>(Four_Pi * re);
  value_imaginary = static_cast<float>(Four_Pi * im);
}

void Multipole_Model_Form_Factor(int atom, float s2, const Direction& direction, float& value,
                                 float& value_imaginary, Derivatives* derivatives,
                                 Derivatives* derivatives_imaginary) {
  Multipole_Model_Form_Factor(Data_Model::Records(), atom, s2, direction, value, value_imaginary,
                              derivatives, derivatives_imaginary);
}

}  // namespace Multipole_Form_Factors
