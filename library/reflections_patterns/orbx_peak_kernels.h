// The Gaussian, Lorentzian and pseudo-Voigt kernels of the peak shapes, in
// a header of their own so that the innermost loops of the refinement can
// have them inline: the same arithmetic as the library's calls, so the same
// values to the bit.
#pragma once

#include <cmath>

namespace ORBX_Peak_Shapes {

namespace Detail {

// 2 sqrt(ln2/pi), 4 ln2 under the square root, 8 ln2, 2/pi, 16/pi.
inline constexpr float Gauss_Norm = 0.93943727f;
inline constexpr float Gauss_Root = 1.6651093f;
inline constexpr float Gauss_Slope = 5.545178f;
inline constexpr float Lorentz_Norm = 0.63661975f;
inline constexpr float Lorentz_Slope = 5.092958f;
inline constexpr float Gauss_Cut = 6.0f;  // FWHMs beyond which the Gaussian is 0

struct Kernel_Value {
  float value = 0.0f;
  float d_x0 = 0.0f;
  float d_H = 0.0f;
};

inline Kernel_Value gaussian(float d, float H) {
  Kernel_Value g;
  if (std::abs(d) / H > Gauss_Cut) return g;
  const float q = Gauss_Root * d / H;
  const float b = q * q;
  g.value = Gauss_Norm * std::exp(-b) / H;
  g.d_H = (2.0f * b - 1.0f) * g.value / H;
  g.d_x0 = Gauss_Slope * d * g.value / (H * H);
  return g;
}

inline Kernel_Value lorentzian(float d, float H) {
  Kernel_Value l;
  const float D = H * H + 4.0f * d * d;
  l.value = Lorentz_Norm * H / D;
  l.d_x0 = Lorentz_Slope * H * d / (D * D);
  l.d_H = Lorentz_Norm * (4.0f * d * d - H * H) / (D * D);
  return l;
}

struct Voigt_Value {
  float value = 0.0f;
  float d_x0 = 0.0f;
  float d_H = 0.0f;
  float d_eta = 0.0f;  // L - G
};

inline Voigt_Value pseudo_voigt(float d, float eta, float H) {
  const Kernel_Value g = gaussian(d, H);
  const Kernel_Value l = lorentzian(d, H);
  const float w = 1.0f - eta;
  return {w * g.value + eta * l.value, w * g.d_x0 + eta * l.d_x0, w * g.d_H + eta * l.d_H,
          l.value - g.value};
}

}  // namespace Detail

// Profile_Pseudo_Voigt (orbx_peak_shapes.h) as an inline function.
inline void Pseudo_Voigt_Inline(float x, float x0, float eta, float H, float& dP_dx0, float& dP_dH,
                                float& dP_deta, float& P) {
  const Detail::Voigt_Value p = Detail::pseudo_voigt(x - x0, eta, H);
  dP_dx0 = p.d_x0;
  dP_dH = p.d_H;
  dP_deta = p.d_eta;
  P = p.value;
}

}  // namespace ORBX_Peak_Shapes
