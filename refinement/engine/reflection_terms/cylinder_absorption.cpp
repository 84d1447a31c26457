// The coefficient set of the absorption of a cylinder.
#include <cmath>

#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine_reflection_terms_internal.h"

namespace Reflection_Terms {

// a = sin(theta).  c1 and c2 are the two-term form of small muR in
// sin^2(theta); c3..c10, the form that holds for every muR, are functions
// of sin^2(theta) too.  (The text evaluates c3..c10 at sin(theta) itself,
// which departs from the absorption of a cylinder by up to a quarter at
// muR 1.5-3; at sin^2(theta) they follow it to 0.3 %, as the numerical
// integral of the reference tests shows.)
std::array<float, 10> Cylinder_Absorption_Set(float sin_t) {
  std::array<float, 10> c{};
  const float s2 = sin_t * sin_t;
  // 1.71133 is the coefficient of this set; the constant-wavelength formula
  // of Iabscor 2 (Lorentz_Polar_Absorption) starts from 1.7133.  Both are
  // kept as the two formulas were fitted.
  c[0] = 1.71133f - 0.0368f * s2;
  c[1] = -0.0927f - 0.375f * s2;
  const float a = s2, a2 = a * a, root = std::sqrt(a), a15 = a * root;
  c[2] = 1.697653f;
  c[3] = (25.99978f - 0.01911f * std::pow(a, 0.25f)) * std::exp(-0.024514f * a) - 26.0456f +
         0.109561f * root;
  c[4] =
      (0.871081f * a15 - 0.2327f * a2 - 0.39499f) * a + 1.219077f * a15 - 0.02489f - 1.31268f * a2;
  c[5] = 0.018167f * a + 0.003045f - 0.03305f * a2;
  c[6] = (((0.1002088f - 0.0336778f * a) * a - 0.0877629f) * a + 0.11075504f) * a + 0.01433902f;
  c[7] = (0.013869f - 0.01249f * a) * std::exp(3.27094f * a) +
         (13.77317f * a + 0.337894f) / std::pow(1.0f + 11.53544f * a, 1.555039f);
  c[8] = 1.163198f - 0.13576f * root + 1.933433f / std::pow(1.0f + 23.12967f * a, 1.686715f);
  c[9] = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * a, 148.4202f);
  return c;
}

void Cylinder_Absorption_Coeffs(Data_Model::Engine_Records& R, float a) {
  const auto c = Cylinder_Absorption_Set(a);
  auto& g = Data_Model::Global(R).Cyl_Abs_Coeffs;
  for (int i = 1; i <= 10; ++i) g[i] = c[static_cast<std::size_t>(i - 1)];
}

void Cylinder_Absorption_Coeffs(float a) { Cylinder_Absorption_Coeffs(Data_Model::Records(), a); }

}  // namespace Reflection_Terms
