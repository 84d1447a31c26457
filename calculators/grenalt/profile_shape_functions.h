// Profile_Shape_Functions: the peak shapes of the powder-pattern calculator.
//
// Each shape is a function of the distance x from the peak position and of
// a short parameter vector read by position.  The value form returns f; the
// derivative form returns f in `value` and, when `deriv` is given, fills
// deriv[0] = df/dx and deriv[1..] = df/dp for the parameters in order.
// All shapes have unit area over x except the back-to-back exponential,
// whose factor 1/2 gives it area 1/2.  Single-precision arithmetic.
//
// Widths and the two Ikeda-Carpenter decay constants are checked: a width
// H <= 0 (or alpha <= 0 of the exponential shapes) and alpha = beta of the
// Ikeda-Carpenter shape give f = 0, zero derivatives and the module's error
// state (Profile_Error, Profile_Error_Message), which each call clears
// first.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace Profile_Shape_Functions {

inline constexpr float CG = 0.93943727f;      // 2 sqrt(ln2/pi)
inline constexpr float kG = 2.7725887f;       // 4 ln2
inline constexpr float CL = 0.63661975f;      // 2/pi
inline constexpr float SG = 2.128934f;        // sqrt(pi/ln2)
inline constexpr float SL = 1.0126586f;       // pi - sqrt(pi/ln2)
inline constexpr float SL_Quarter = 0.25316465f;

inline bool Profile_Error = false;
inline std::string Profile_Error_Message;

using Params = std::span<const float>;
using Derivs = std::optional<std::span<float>>;

float BackToBack_Exp_Profile(float x, Params p);          // alpha, beta
void BackToBack_Exp_Profile_Der(float x, Params p, float& value, Derivs deriv = std::nullopt);
float Exponential_Profile(float x, Params p);             // alpha
void Exponential_Profile_Der(float x, Params p, float& value, Derivs deriv = std::nullopt);
float Gaussian_Profile(float x, Params p);                // H
void Gaussian_Profile_Der(float x, Params p, float& value, Derivs deriv = std::nullopt);
float Hat_Profile(float x, Params p);                     // H
void Hat_Profile_Der(float x, Params p, float& value, Derivs deriv = std::nullopt);
float Ikeda_Carpenter_Profile(float x, Params p);         // alpha, beta, R
void Ikeda_Carpenter_Profile_Der(float x, Params p, float& value, Derivs deriv = std::nullopt);
float Lorentzian_Profile(float x, Params p);              // H
void Lorentzian_Profile_Der(float x, Params p, float& value, Derivs deriv = std::nullopt);
float Pseudo_Voigt_Profile(float x, Params p);            // H, eta
void Pseudo_Voigt_Profile_Der(float x, Params p, float& value, Derivs deriv = std::nullopt);
float Split_Pseudo_Voigt_Profile(float x, Params p);      // H1, H2, eta1, eta2
void Split_Pseudo_Voigt_Profile_Der(float x, Params p, float& value, Derivs deriv = std::nullopt);
float TCH_Pseudo_Voigt_Profile(float x, Params p);        // HG, HL
void TCH_Pseudo_Voigt_Profile_Der(float x, Params p, float& value, Derivs deriv = std::nullopt);

// The Thompson-Cox-Hastings total width of a Gaussian width hg and a
// Lorentzian width hl, and the Lorentzian fraction of the pair (at least
// 1e-6).
float TCH_Width(float hg, float hl);
float TCH_Mixing(float hl, float h);

}  // namespace Profile_Shape_Functions
