// ORBX_Peak_Shapes: the peak shapes of powder patterns.
//
// Gaussian, Lorentzian and pseudo-Voigt peaks with their derivatives, the
// complementary error function and the scaled exponential integral
// exp(z) E1(z); the constant-wavelength pseudo-Voigt convoluted with the
// axial-divergence weight of Finger, Cox and Jephcoat (J. Appl. Cryst. 27
// (1994) 892) by Gauss-Legendre quadrature; the time-of-flight back-to-back
// exponentials convoluted with a Gaussian or a pseudo-Voigt; the
// Ikeda-Carpenter moderator shape convoluted the same way.
//
// Conventions of this interface
// - Shape arguments and results are single-precision reals; the error
//   function and the exponential integral also come in double precision.
// - Widths H are full widths at half maximum in the units of x; a
//   Gaussian's variance is tied to it by sigma^2 = H^2 / (8 ln 2).  Every
//   profile has unit area.  eta is the Lorentzian fraction.
// - Results and derivatives come back through reference arguments in the
//   order of each declaration; derivative records are optional (the
//   overload without one computes no derivatives).
// - No routine reports an error.  The module state (quadrature tables, the
//   remembered asymmetric peak, the time-of-flight Lorentzian switch) is
//   one per program and not reentrant.
#pragma once

#include <array>
#include <cmath>
#include <complex>

namespace ORBX_Peak_Shapes {

// ---------------------------------------------------------------------------
// Primitives and special functions
// ---------------------------------------------------------------------------

// G(x) = 2 sqrt(ln2/pi)/H exp(-4 ln2 (x-x0)^2/H^2); exactly 0 (value and
// derivatives) beyond 6 H from x0.
void Profile_Gaussian(float x, float x0, float H, float& dG_dx0, float& dG_dH, float& G);
// L(x) = (2/pi) H / (H^2 + 4 (x-x0)^2), never cut.
void Profile_Lorentzian(float x, float x0, float H, float& dL_dx0, float& dL_dH, float& L);
// P = (1-eta) G + eta L with the two above; dP/deta = L - G.  Inline: the
// point sums of a refinement take it for most peaks at every point.
inline void Profile_Pseudo_Voigt(float x, float x0, float eta, float H, float& dP_dx0,
                                 float& dP_dH, float& dP_deta, float& P);

// erfc by the Chebyshev fit of Numerical Recipes (fractional error below
// 1.2e-7); the single-precision routine computes in single precision.
float Erfc_Approx(float x);
double Erfc_Approx_Dp(double x);
// d erfc/dx = -2/sqrt(pi) exp(-x^2).
float Erfc_Derivative(float x);
double Erfc_Derivative_Dp(double x);

// exp(z) E1(z), principal branch; on the negative real axis the value
// approached from above (Im z -> +0).  (1e300, 0) at z = 0.
std::complex<double> Exp_E1_Complex(std::complex<double> z);

// ---------------------------------------------------------------------------
// Gauss-Legendre tables and the axial-divergence asymmetry
// ---------------------------------------------------------------------------

inline constexpr int Quad_Order_Count = 14;
inline constexpr std::array<int, Quad_Order_Count> Quad_Orders = {
    6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000};
// Start of each order's block (sum of N/2 over the orders before it).
inline constexpr std::array<int, Quad_Order_Count> Quad_Offsets = {
    0, 3, 8, 18, 38, 68, 108, 158, 233, 333, 483, 683, 983, 1383};
inline constexpr int Quad_Table_Size = 1883;

// Block i holds the N/2 positive nodes of the N-point rule on [-1, 1] in
// increasing order and their weights (a block's weights sum to 1), rounded
// to single precision.  Zero until Init_Profile_Quadrature.
inline std::array<float, Quad_Table_Size> Quad_Abscissas{};
inline std::array<float, Quad_Table_Size> Quad_Weights{};
inline bool Quadrature_Ready = false;

// Fills the tables (computed in double precision at the first call) and
// sets Quadrature_Ready.
void Init_Profile_Quadrature();

// The peak that Profile_PV_Asymmetric set up last on the calling thread:
// reused while 2theta0, S_L and D_L stay within 1e-6 of the values
// remembered here (each thread remembers its own, so that threads that
// compute points of different peaks at once do not take each other's).
// Angles in degrees.  Setup_Count counts the set-ups of the thread.
struct Asymmetric_Peak {
  float Two_Theta = 0.0f;  // the arguments as passed
  float S_L = 0.0f;
  float D_L = 0.0f;
  float P1 = 0.0f;  // working asymmetry parameters
  float P2 = 0.0f;
  float P_Sum = 0.0f;
  float Cos_Two_Theta = 0.0f;
  float Two_Phi_Min = 0.0f;
  float Two_Phi_Infl = 0.0f;
  float Cos_Two_Phi_Infl = 0.0f;
  int Order = 0;  // N of the rule, N/2 and the start of its block
  int Half_Order = 0;
  int Block_Start = 0;
  float Norm = 0.0f;
  float dNorm_dP1 = 0.0f;
  float dNorm_dP2 = 0.0f;
  // d(2phi_min)/d(2theta0) and d(2phi_min)/d(P1 + P2), degrees.
  float dPhi_dTwo_Theta = 0.0f;
  float dPhi_dP_Sum = 0.0f;
  // True when the asymmetry has no extent (no divergence, or 2theta0 at
  // 90 degrees where the weight collapses onto the peak): the plain
  // pseudo-Voigt is returned.
  bool Collapsed = false;
  long Setup_Count = 0;
};
inline thread_local Asymmetric_Peak Remembered_Asymmetric_Peak;

// The pseudo-Voigt (eta, H in degrees) at 2theta = x of a reflection at
// two_theta0, convoluted with the axial-divergence weight of the ratios
// S_L and D_L (or their sum and difference with sum_form, or when D_L <
// 1e-6).  Outputs: dF/d2theta0, dF/dH, dF/deta, dF/dS_L, dF/dD_L, F.  With
// asymmetric false the plain pseudo-Voigt and zero asymmetry derivatives.
// The derivatives are those of the computed F, the motion of the
// convolution points and of 2phi_min with 2theta0, S_L and D_L included.
void Profile_PV_Asymmetric(float eta, float H, float S_L, float D_L, float x, float two_theta0,
                           float& dF_d2theta0, float& dF_dH, float& dF_deta, float& dF_dSL,
                           float& dF_dDL, float& F, bool asymmetric, bool sum_form);

// Whether the peak of S_L and D_L at two_theta0 (sum_form as above) has
// no asymmetry: Profile_PV_Asymmetric then gives the plain pseudo-Voigt,
// as with asymmetric false (Init_Profile_Quadrature first).
bool Asymmetry_Collapsed(float S_L, float D_L, float two_theta0, bool sum_form);

// The terms psi(delta) and lambda(delta) of the normalisation (radians).
float Axial_Psi_Term(float delta, float two_theta0);
float Axial_Log_Term(float delta);

// ---------------------------------------------------------------------------
// Time-of-flight profiles
// ---------------------------------------------------------------------------

// Set by the callers before a time-of-flight evaluation: adds the
// Lorentzian part (through exp(z) E1(z)) to the Gaussian convolution.
// Each thread has its own switch.
inline thread_local bool Tof_Lorentzian_On = false;

// Derivative records: d/dalpha, d/dbeta, d/ddelta, d/dsigma^2, d/dH, then
// d/deta and d/dkappa for the profiles that have them.
struct Tof_Gauss_Derivatives {
  float D_Alpha = 0.0f;
  float D_Beta = 0.0f;
  float D_Delta = 0.0f;
  float D_Sigma2 = 0.0f;
  float D_H = 0.0f;
};

struct Tof_Derivatives : Tof_Gauss_Derivatives {
  float D_Eta = 0.0f;
};

struct Ikeda_Carpenter_Derivatives : Tof_Derivatives {
  float D_Kappa = 0.0f;
};

// Back-to-back exponentials (rise alpha, decay beta, 1/microsecond)
// convoluted with a Gaussian of FWHM H, and with Tof_Lorentzian_On the
// pseudo-Voigt of mixing eta; delta = T - T_hkl in microseconds.
void Profile_TOF_BtB_Gauss(float delta, float alpha, float beta, float H, float eta, float& omega);
void Profile_TOF_BtB_Gauss(float delta, float alpha, float beta, float H, float eta, float& omega,
                           Tof_Derivatives& record);
// The Gaussian convolution from its variance, in double precision.
void Profile_TOF_BtB_Gauss_Dp(float delta, float alpha, float beta, float sigma2, float& omega);
void Profile_TOF_BtB_Gauss_Dp(float delta, float alpha, float beta, float sigma2, float& omega,
                              Tof_Gauss_Derivatives& record);

// Ikeda-Carpenter moderator (fast rate alpha, storage rate beta, storage
// fraction R = exp(-81.799/(kappa lambda^2)), lambda = lambda_1 lambda_2)
// convoluted with a Gaussian of FWHM H, or the pseudo-Voigt with
// Tof_Lorentzian_On.
void Profile_TOF_BtB_PV(float delta, float lambda_1, float alpha, float beta, float H, float eta,
                        float kappa, float lambda_2, float& omega);
void Profile_TOF_BtB_PV(float delta, float lambda_1, float alpha, float beta, float H, float eta,
                        float kappa, float lambda_2, float& omega,
                        Ikeda_Carpenter_Derivatives& record);

// ---------------------------------------------------------------------------
// The Gaussian, Lorentzian and pseudo-Voigt kernels at d = x - x0
// ---------------------------------------------------------------------------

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

inline void Profile_Pseudo_Voigt(float x, float x0, float eta, float H, float& dP_dx0,
                                 float& dP_dH, float& dP_deta, float& P) {
  const Detail::Voigt_Value p = Detail::pseudo_voigt(x - x0, eta, H);
  dP_dx0 = p.d_x0;
  dP_dH = p.d_H;
  dP_deta = p.d_eta;
  P = p.value;
}

}  // namespace ORBX_Peak_Shapes
