// The tables of the plot's calculation tools that the overlays read: the
// profile-fitting selection (two background end points and up to 100
// peaks picked on the plot) and the reflections of the hkl generator.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace Dravelin {

struct Fit_Peak {
  std::string Label = std::string(10, ' ');
  float Position = 0, Height = 0;
  bool Defined = false;
  float Half_X = 0, Half_Y = 0, Full_Width = 0;
  bool Width_Defined = false;
  std::array<int, 4> Refine{1, 1, 1, 1};  // position, intensity, width, mixing
  float Eta_Shift = 0;                     // the peak's mixing term
  int Use = 1;                             // a peak of the fit when positive
  std::array<int, 3> Extra{};
};

struct Fit_Peak_Table {
  int N_Peaks = 0;
  int Cycles = 30;
  float Bgr_X1 = 0, Bgr_Y1 = 0, Bgr_X2 = 0, Bgr_Y2 = 0;
  bool Bgr_Set1 = false, Bgr_Set2 = false;
  // The wavelengths of the constant-wavelength fit and I(K-alpha2)/I(K-alpha1).
  float Lambda1 = 0, Lambda2 = 0, Ratio = 0;
  // The constant-wavelength fit's starting values of S_L, D_L, U, V, W, Z,
  // Eta0 and X, and the refine flags of these, of the ratio and of the two
  // background ends.
  std::array<float, 8> Global{};
  std::array<int, 8> Global_Flag{};
  int Ratio_Flag = 0, Bgr_Flag1 = 0, Bgr_Flag2 = 0;
  // Time of flight: TOF = DTT d.  Its six globals (alpha, beta, Sig-2,
  // Sig-1, Sig-0, eta) take the places of U ... X in Global[2..7]; a peak's
  // sigma^2, alpha and beta shifts those of Half_X, Half_Y and Full_Width,
  // the refine flags of its beta and eta shifts Extra[0..1].
  float DTT = 0;
  std::array<Fit_Peak, 100> Peaks{};
};
Fit_Peak_Table& Fit_Selection();
// The largest number of peaks the fitting accepts.
inline int Fit_Peak_Limit = 30;

// The fitting selection emptied: no peak, no background end point, every
// record blank with its refinement switches on.
void Reset_Peak_Lists();

// The marks of the hkl generator: position in the plot's x-space, the
// height of the first profile there and the label " h k l".  The
// generator refuses a window that asks for more.
inline constexpr int Max_Generated_Reflections = 200000;
struct HKL_Gen_List {
  bool Active = false;
  int N_Refl = 0;
  std::vector<float> Position, Tick_Top;
  std::vector<std::string> Label;
};
HKL_Gen_List& Generated_Reflections();

}  // namespace Dravelin
