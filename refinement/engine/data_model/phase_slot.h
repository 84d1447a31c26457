// The slots of the refinable parameters of a phase in a pattern
// (Phase_Pattern_Record::Phase_Values, Phase_Codes, Phase_Numbers) by name.
#pragma once

#include <array>

namespace Data_Model {

// Slots of Phase_Values (and Phase_Codes, Phase_Numbers) of a powder
// phase, with the control file's header words.
namespace Phase_Slot {
inline constexpr int Scale = 1;
inline constexpr int Bov = 2;
inline constexpr int U = 3, V = 4, W = 5;  // time of flight: Sig-2, Sig-1, Sig-0
// The direct cell a, b, c, alpha, beta, gamma: Cell(1) .. Cell(6).
inline constexpr int Cell_a = 6, Cell_b = 7, Cell_c = 8;
inline constexpr int Cell_alpha = 9, Cell_beta = 10, Cell_gamma = 11;
inline constexpr int Cell(int k) { return 5 + k; }
inline constexpr int Pref1 = 12, Pref2 = 13;
inline constexpr int Asy1 = 14;  // time of flight: alph0
inline constexpr int X = 15, Y = 16;
inline constexpr int Shape1 = 17;                      // time of flight: Extinc
inline constexpr int Str1 = 18, Str2 = 19, Str3 = 20;  // time of flight: s2, s1, s0
inline constexpr int Lorentz_Strain = 33;              // the Lorentzian strain coefficient xi
inline constexpr int GauSiz = 34;                      // time of flight: Z1
inline constexpr int Lambda_Half = 35;                 // x-Lambda/2 of integrated intensities
inline constexpr int Asy2 = 35, Asy3 = 36, Asy4 = 37;  // time of flight: beta0, alph1, beta1
inline constexpr int Extra1 = 41, Extra2 = 42;         // S_L, D_L; ABSCOR1, ABSCOR2; Shp1, Shp2
inline constexpr int U2 = 43, V2 = 44, W2 = 45;
inline constexpr int Ur = 46, Vr = 47, Wr = 48;  // time of flight: Gam-2, Gam-1, Gam-0
inline constexpr int LStr = 49;                  // time of flight: Lorentzian strain
inline constexpr int LSiz = 50;                  // time of flight: Lorentzian size
inline constexpr int LorSiz = 51;                // time of flight: Z0
inline constexpr int Alph0t = 60, Beta0t = 61, Alph1t = 62, Beta1t = 63;
// The reciprocal metric A, B, C, D, E, F of the phase (1/d^2 = A h^2 + B k^2
// + C l^2 + D k l + E h l + F h k): Metric(1) .. Metric(6).
inline constexpr int Metric(int k) { return 5 + k; }
// Strain parameter m = 1..15 of the strain models, size parameter m = 1..9
// of the size models, shift parameter e = 1..21 of the hkl-dependent shifts.
inline constexpr int Strain(int m) { return 17 + m; }
inline constexpr int Size(int m) { return 50 + m; }
inline constexpr int Shift1 = 38;  // the shift of |ModS| 1 and 2 (38-40)
inline constexpr int Axis_Shift(int k) { return 37 + k; }  // k = 1..3: slots 38-40
// The chiral fraction of a magnetic phase whose vectors are not equivalent
// to their opposites.
inline constexpr int Chiral_Fraction = 39;
// Integrated intensities: scale factor j = 1..24 (Sc1 .. Sc24, the domain
// fractions after the first) in slots 1-5, 12, 20-34, 36-38, and
// extinction parameter k = 1..7 (Ext1 .. Ext7) in slots 13-19.
inline constexpr int Scale_Factor(int j) {
  return j <= 5 ? j : j == 6 ? 12 : j <= 21 ? j + 13 : j + 14;
}
inline constexpr int Max_Scale_Factors = 24;
// The slots of scale factors 1..24 in order.
inline constexpr std::array<int, Max_Scale_Factors> Scale_Factor_Slots = [] {
  std::array<int, Max_Scale_Factors> slots{};
  for (int j = 1; j <= Max_Scale_Factors; ++j) slots[static_cast<std::size_t>(j - 1)] = Scale_Factor(j);
  return slots;
}();
// Domain fraction i = 1..23 of a phase with domains is scale factor i + 1
// (the first scale factor is the phase's scale).
inline constexpr int Domain_Fraction(int i) { return Scale_Factor(i + 1); }
inline constexpr int Extinction(int k) { return 12 + k; }
inline constexpr int Shift(int e) { return 63 + e; }
// The right eta of the split pseudo-Voigt: Eta0_Right + X_Right 2theta.
inline constexpr int Eta0_Right = 49, X_Right = 50;
// The phase's own zero and displacement terms (Ph_Shift).
inline constexpr int Ph_Zero = 95, Ph_SyCos = 96, Ph_SySin = 97;
// The further parameters of the phase (named in its record): 98 on.
inline constexpr int Further(int j) { return 97 + j; }
// The slots of the special reflections follow the phase's own
// (Phase_Param_Count), five each; the code of a special reflection
// (ICOD) names its first: its extra Gaussian and Lorentzian widths, its
// shift, its extra U (time of flight: the d^2 term of the Gaussian) and Y.
inline constexpr int Special_Reflection_Slots = 5;
inline constexpr int Special_Gaussian(int first) { return first; }
inline constexpr int Special_Lorentzian(int first) { return first + 1; }
inline constexpr int Special_Shift(int first) { return first + 2; }
inline constexpr int Special_U(int first) { return first + 3; }
inline constexpr int Special_Y(int first) { return first + 4; }
// MD-r and fraction of preferred-orientation axis j: 83 + 2j, 84 + 2j.
inline constexpr int MD_r(int axis) { return 83 + 2 * axis; }
inline constexpr int PO_Fraction(int axis) { return 84 + 2 * axis; }
}  // namespace Phase_Slot

}  // namespace Data_Model
