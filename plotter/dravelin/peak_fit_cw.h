// The constant-wavelength profile fit of a stretch of a 2theta pattern: a
// straight background and K-alpha1/K-alpha2 doublets of pseudo-Voigt
// peaks with axial-divergence asymmetry, widths tied by U, V, W and Z,
// mixing by Eta0 + X 2theta; refined by the library's Marquardt driver.
// Outputs: the listing "<root>_pf.out" and, on request, the per-peak
// instrumental widths appended to "<root>_pf.IRF".
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "peak_fit_common.h"
#include "reflections_patterns/orbx_powder_data.h"
#include "text_math/orbx_fitting.h"

namespace Dravelin {

// Indices (from 1) of the global parameters in the fit's vector; the
// background heights follow from 10, then four per peak: position,
// intensity, width shift, mixing shift.
namespace CW_Param {
inline constexpr int Ratio = 1, S_L = 2, D_L = 3, U = 4, V = 5, W = 6, Z = 7, Eta0 = 8, X = 9;
}

// The derived values of one doublet for one pass of the model.
struct CW_Peak_Terms {
  bool Defined1 = false, Defined2 = false;  // a width (and, for K-alpha2, a centre) exists
  float I1 = 0, H1 = 0, Eta1 = 0, Centre1 = 0;
  std::array<float, 4> dH1{};  // dH1/dU, dV, dW, dZ
  float I2 = 0, Centre2 = 0, dCentre2 = 0, H2 = 0, Eta2 = 0;
  std::array<float, 4> dH2{};
  // d(width)/d(position) of each component through its Bragg angle.
  float dH1_dP = 0, dH2_dP = 0;
};

// The work of the fit, filled by the starting-values dialog and the run.
struct CW_Fit_Work : Peak_Fit_Work {
  float Lambda_Ratio = 1.0f;  // lambda2 / lambda1
  bool IRF_Option = false, IPC_Option = false;
  bool Asymmetry_On = false, DL_Zero = false;
  std::vector<CW_Peak_Terms> Peaks;
  // Mixing shifts held at the floor of the mixing in this run: their index
  // in the vector and their refinement code.
  std::vector<std::pair<int, std::int16_t>> Held_Mixing;
};
CW_Fit_Work& CW_Work();

// Names: blanks, the nine globals, then background_j, Bragg_Pos_n,
// Intensity_n, Shf_Gamma_n, Shf_EtaPV_n.
void Set_XRay_Param_Names(int nb, int npk);

// The model routine of the Marquardt driver on CW_Work(); the values of
// the parameters are taken at point 1 of each pass.
void XRay_Profile_Model(int i, const float& x, float& y, std::span<const float> free,
                        std::span<float> derivatives);

// Root of f between a and b by Brent's method; bracketed false when f(a)
// and f(b) have the same strict sign (it still runs).
float Brent_Root_Find(const std::function<float(float)>& f, float a, float b, float tolerance,
                      bool& bracketed);
// The Voigt widths (HG, HL) of a pseudo-Voigt of width H and mixing eta by
// the Thompson-Cox-Hastings relations.
void TCH_Voigt_Widths(float H, float eta, float& HG, float& HL);

// "<name>" up to its last "." (when at position 2 or later), else the name.
std::string Fit_Root_Name(std::string_view file_name);

// The points strictly inside (x_left, x_right): abscissae, values and
// weights 1/sigma^2 (a variance of zero or less weighs 1/max(|y|, 1)), with
// their indices in the profile.
struct Fit_Points {
  std::vector<float> X, Y, W, Yc;
  std::vector<std::size_t> Index;
};
Fit_Points Points_Inside(const ORBX_Powder_Data::Diffraction_Pattern& profile, float x_left,
                         float x_right);

// The lowest mixing of a K-alpha1 component: the profile is computed with
// no less, so the fit keeps no less either.
inline constexpr float Mixing_Floor = 1.0e-6f;

// After the engine has converged: a refined mixing shift that put its
// peak's K-alpha1 mixing below the floor is set to the floor and held
// there; a held one whose gradient pulls back inside is set free again.
// True when the set of held shifts changed (the engine then runs again).
bool Hold_Mixing_At_Floor(const Fit_Points& f);
// The held shifts get their refinement codes back (their deviations stay 0).
void Release_Held_Mixing();

}  // namespace Dravelin
