// The reflection family of the engine's records:
//
//   Resolution_Record        one per pattern slot (in Pattern_Record): what
//                            the instrumental resolution file of the pattern
//                            gives
//   Intensity_Statistics     one per phase and pattern slot (in
//                            Phase_Pattern_Record): the sums over the
//                            observations of an integrated-intensity phase
//   Cell_Content_Entry       one species of the chemical content of a
//                            phase's cell
//   Reflection_Work_Record   run-wide: the scattering vector being set up,
//                            read by the routines the set-up calls
//
// Defaults are the member values (Run_Setup::Init_Globals brings every
// record back to them at each reading of a control file).
#pragma once

#include <string>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Data_Model {

// Points of a look-up table of a resolution file.
inline constexpr int Max_Lut_Points = 400;

struct Resolution_Record {
  static constexpr std::size_t Title_Width = 132;
  std::string Irf_Title;  // first line of the file

  // The analytic terms, element 1 for the first wavelength and element 2
  // for the second; for kind -1 X_inst and Y_inst hold Eta-inst and X-inst.
  Slots<float, 2> U_inst{}, V_inst{}, W_inst{}, X_inst{}, Y_inst{}, Z_inst{};
  // TOF = Zero_i + Dtt1_i d + Dtt2_i d^2; energy-dispersive patterns keep
  // Zero-inst, StE1-inst and StE2-inst here.
  float Dtt1_i = 0.0f, Dtt2_i = 0.0f, Zero_i = 0.0f;
  float TwoThetaBank = 0.0f;  // degrees
  // The thermal branch of the d-to-TOF law and its cross-over.
  float Zerot_i = 0.0f, Dtt1t_i = 0.0f, Dtt2t_i = 0.0f, xcross_i = 0.0f, wcross_i = 0.0f;
  float Sig2_i = 0.0f, Sig1_i = 0.0f, Sig0_i = 0.0f;        // TOF Gaussian variance
  float Gamma2_i = 0.0f, Gamma1_i = 0.0f, Gamma0_i = 0.0f;  // TOF Lorentzian
  // Beta1_i is reported as Kappa_i for profile function 13.
  float Alpha0_i = 0.0f, Beta0_i = 0.0f, Alpha1_i = 0.0f, Beta1_i = 0.0f;
  float Alpha0t_i = 0.0f, Beta0t_i = 0.0f, Alpha1t_i = 0.0f, Beta1t_i = 0.0f;
  float Tof_min = 0.0f, Tof_max = 0.0f;  // microseconds, from TOFRG

  // Look-up tables: abscissa 2theta (degrees) or energy (keV) for kinds 4
  // and 8, d (angstrom) for the time-of-flight lists.  Lut_Gauss and
  // Lut_Lorentz hold the Gaussian and Lorentzian widths of kinds 4 and 8,
  // sigma^2 and gamma of the time-of-flight lists.
  int Lut_Count = 0;
  Slots<float, Max_Lut_Points> Lut_X{};
  Slots<float, Max_Lut_Points> Lut_Gauss{};
  Slots<float, Max_Lut_Points> Lut_Lorentz{};
  Slots<float, Max_Lut_Points> Lut_SL{};
  Slots<float, Max_Lut_Points> Lut_DL{};
  Slots<float, Max_Lut_Points> Lut_Alpha{};
  Slots<float, Max_Lut_Points> Lut_Beta{};
  Slots<float, Max_Lut_Points> Lut_Shift{};  // microseconds

  // What the file gave (cleared at each reading of the file).
  bool Wave_From_Irf = false;
  int Wave_Line = 0;  // the line of the file that gave the wavelengths
  bool Range_From_Irf = false;
  bool Rpolarz_From_Irf = false;
  bool Geom_From_Irf = false;
  bool Cthm_From_Irf = false;
  bool Asym_From_Irf = false;
  bool SigGam_Table = false;
  bool AlfBet_Table = false;
  bool Shift_Table = false;

  bool operator==(const Resolution_Record&) const = default;
};

// Sums over the observations of an integrated-intensity phase in a
// pattern (an observation: F^2 >= n sigma, or |R - 1| >= n sigma for
// flipping ratios, with a code not 0).  _Fund and _Sat split them into
// fundamental reflections and satellites.
struct Intensity_Statistics {
  int NREF_INT = 0;  // integrated intensities stored for the phase
  int Nobserv = 0, Nobserv_Fund = 0, Nobserv_Sat = 0;
  float SumF2 = 0.0f, SumF2_Fund = 0.0f, SumF2_Sat = 0.0f;     // sum F^2, or sum |R - 1|
  float SumF = 0.0f, SumF_Fund = 0.0f, SumF_Sat = 0.0f;        // sum F
  float SumF2w = 0.0f, SumF2w_Fund = 0.0f, SumF2w_Sat = 0.0f;  // sum (F^2/sigma)^2
  float Sum_Variance = 0.0f;                                   // sum sigma^2
  float Mean_Variance = 0.0f;
  float SumFlip = 0.0f, SumFlipW = 0.0f;  // flipping ratios: sum R, sum (R/sigma)^2
  bool operator==(const Intensity_Statistics&) const = default;
};

// One species of the chemical content of a phase's cell.
struct Cell_Content_Entry {
  int Atomic_Number = 0;
  int Count = 0;
  bool operator==(const Cell_Content_Entry&) const = default;
};

// The scattering vector that the reflection set-up is working on, shared
// with the correction and structure-factor routines it calls.
struct Reflection_Work_Record {
  Real3 H{};                     // the vector, with its propagation vector
  Slots<int, 4> Indices{};       // h, k, l and the propagation-vector number
  Slots<int, 4> Origin{};        // of the reflection it came from
  Slots<int, 5> Further_Ints{};  // cleared by each generation call
  bool operator==(const Reflection_Work_Record&) const = default;
};

// The run's reflection work record (engine_records.h holds it).
Reflection_Work_Record& Reflection_Work();
Reflection_Work_Record& Reflection_Work(Engine_Records& R);

}  // namespace Data_Model
