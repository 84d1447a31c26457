// The time-of-flight profile fit of a stretch of a TOF pattern: a
// straight background and back-to-back exponentials convoluted with a
// Gaussian whose variance follows the d-spacing, optionally mixed with
// their Lorentzian counterpart; refined by the library's Marquardt driver.
#pragma once

#include <span>
#include <vector>

#include "peak_fit_common.h"
#include "text_math/orbx_fitting.h"

namespace Dravelin {

// Indices (from 1) of the six globals; the background heights follow
// from 7, then six per peak: position, intensity and the shifts of sigma^2,
// alpha, beta and eta.
namespace TOF_Param {
inline constexpr int Alpha = 1, Beta = 2, Sig2 = 3, Sig1 = 4, Sig0 = 5, Eta = 6;
}

struct TOF_Peak_Terms {
  float I = 0, Sigma2 = 0;
  float dSigma2_dS2 = 0, dSigma2_dS1 = 0, dSigma2_dS0 = 0;
};

struct TOF_Fit_Work : Peak_Fit_Work {
  float DTT = 0;
  bool Lorentzian = false;
  std::vector<TOF_Peak_Terms> Peaks;
};
TOF_Fit_Work& TOF_Work();

// Names: blanks, the six globals, background_j, then TOF___Pos_n,
// Intensity_n, Shf_Sigma_n, Shf_Alpha_n, Shf__Beta_n, Shf___Eta_n.
void Set_Tof_Param_Names(int nb, int npk);

// The model routine of the Marquardt driver on TOF_Work().
void Tof_Profile_Model(int i, const float& x, float& y, std::span<const float> free,
                       std::span<float> derivatives);

}  // namespace Dravelin
