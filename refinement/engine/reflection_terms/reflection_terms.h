// Reflection_Terms: the per-reflection terms of the engine's reflections
// that the set-up and the cycles share.
//
//   Encode_Reflection, Decode_Reflection   the packed code IREFS
//   Intensity_Correction_Value/_Factor,    the Lorentz, polarisation and
//   Lorentz_Polar_Absorption               absorption factor of a powder
//                                          reflection with the user's
//                                          intensity correction
//   Extinction_Mosaic                      secondary extinction of a mosaic
//                                          crystal
//   Pref_Orient_Cw, _Tof, _Energy,         preferred orientation, overall
//   Cylinder_Absorption_Coeffs             displacement and the corrections
//                                          of each kind of data (CORR)
//   Order_Reflections                      the reflections of a phase or a
//                                          pattern in order of position
//   BC_Gauss_A ... Powder_Lp_Absorption    the formula terms of integrated
//                                          intensities
//
// Conventions
// - Single precision; angles in degrees unless said otherwise.  Patterns,
//   phases, reflections and parameter numbers count from 1.
// - A routine given `derivatives` multiplies DERIV(1..NREF_Count) by its
//   factor (the chain rule) and then adds the derivatives with respect to
//   the parameters it owns: DERIV(number) += multiplier * d(intensity)/dp,
//   number and multiplier those of the parameter's slot (Phase_Numbers and
//   Phase_Codes, GLB_Number and GLB_Code, once the codes are decoded).
// - A model number outside a routine's list stops the program through the
//   stop box with its one-line message.
// - The reciprocal metric passed to the preferred-orientation routines is
//   that of the 1/d^2 coefficients in its upper triangle: M11 = A, M22 = B,
//   M33 = C, M23 = D, M13 = E, M12 = F with 1/d^2 = A h^2 + B k^2 + C l^2 +
//   D k l + E h l + F h k (the lower triangle is not read).
#pragma once

#include <array>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_calculation.h"

namespace Reflection_Terms {

using Data_Model::Real33;

// ---- the packed reflection code ---------------------------------------------------

// p'.2^27 + c.2^24 + (h + 128).2^16 + (k + 128).2^8 + (l + 128), with
// p' = phase for phases 1 to 8 and p' = phase - 8 with the whole code
// negated for phases 9 to 16; indices -128..127.
struct Reflection_Code {
  int phase = 0;       // 1..16
  int wavelength = 0;  // component 1 or 2
  int h = 0, k = 0, l = 0;
  bool operator==(const Reflection_Code&) const = default;
};
// A byte of the code holds an index plus 128: indices -128..127 (128
// would carry into the next byte and change the code of another
// reflection; larger ones overflow the word).
inline constexpr int Min_Coded_Index = -128, Max_Coded_Index = 127;
inline bool Codable_Indices(int h, int k, int l) {
  for (int x : {h, k, l})
    if (x < Min_Coded_Index || x > Max_Coded_Index) return false;
  return true;
}
int Encode_Reflection(const Reflection_Code& c);
// The code of the origin satellites of phase `phase` (indices 0 0 0),
// whose sign stays positive whatever the phase.
int Encode_Origin_Satellite(int phase, int wavelength);
Reflection_Code Decode_Reflection(int code);

// ---- Lorentz, polarisation and absorption -------------------------------------------

// The user's intensity correction at x: the table (ICORR 1, linear between
// its points, the first and last intervals extended beyond them), else the
// polynomial of the second column, even when none was given.  The factors
// below (and the set-up's) take that polynomial only with Cor_Polynomial,
// else 1.  The forms with records R read those (the run set-up's); those
// without, the process's records.
float Intensity_Correction_Value(Data_Model::Engine_Records& R, int pattern, float x);
float Intensity_Correction_Value(int pattern, float x);
// factor = g q^4 / 2 times the correction at x (g: global slot 9).
void Intensity_Correction_Factor(Data_Model::Engine_Records& R, int pattern, float q, float x,
                                 float& factor);
void Intensity_Correction_Factor(int pattern, float q, float x, float& factor);
// The factor of a reflection of phase n in pattern p: r is sin^2(theta)
// for constant wavelength, d for time of flight and energy; x its position;
// w the wavelength component.
void Lorentz_Polar_Absorption(Data_Model::Engine_Records& R, int phase, int pattern, float r,
                              float sin_t, float cos_t, float x, float& factor, int w);
void Lorentz_Polar_Absorption(int phase, int pattern, float r, float sin_t, float cos_t, float x,
                              float& factor, int w);

// ---- extinction ---------------------------------------------------------------------

struct Extinction_Geometry {
  float K = 0.0f, T = 0.0f, A = 0.0f, B = 0.0f;
};
// y of an intensity Q for mosaic model 1 (Gaussian), 2 (Lorentzian) or
// another value (none); dy/dg1, dy/dg2 and dy/dQ are written where given.
void Extinction_Mosaic(float Q, const Extinction_Geometry& geometry, float g1, float g2, int model,
                       float& y, float* dy_dg1 = nullptr, float* dy_dg2 = nullptr,
                       float* dy_dq = nullptr);

// ---- preferred orientation and the corrections of each kind of data -------------------

// The cylinder-absorption coefficient set c1..c10 for a = sin(theta)
// (index 0 holds c1).
std::array<float, 10> Cylinder_Absorption_Set(float a);
// Global(R).Cyl_Abs_Coeffs = the set at a (the run set-up: a = g/2, the
// sine of the bank's Bragg angle); without R, of the process's records.
void Cylinder_Absorption_Coeffs(Data_Model::Engine_Records& R, float a);
void Cylinder_Absorption_Coeffs(float a);

// CORR(r, p) of reflection r of phase i; multiplies `intensity` by it.
// inv_d2 = 1/d^2, s2 = (sin(theta)/lambda)^2, h k l the reflection (with its
// propagation vector).
// The records come from c (pattern c.p); CORR(r, c.p) is written and the
// derivatives are those of c.deriv.
void Pref_Orient_Cw(const Data_Model::Pattern_Calculation& c, int w, int r, int phase, float inv_d2,
                    float s2, float h, float k, float l, const Real33& metric, float sin_t,
                    float& intensity, bool derivatives);
void Pref_Orient_Tof(const Data_Model::Pattern_Calculation& c, int r, int phase, float inv_d2,
                     float s2, float h, float k, float l, const Real33& metric, float& intensity,
                     bool derivatives);
void Pref_Orient_Energy(const Data_Model::Pattern_Calculation& c, int r, int phase, float inv_d2,
                        float s2, float h, float k, float l, const Real33& metric, float& intensity,
                        bool derivatives);

// ---- order --------------------------------------------------------------------------

// Sorts the reflections of phase n of pattern p (n = 1000: of every phase
// of the pattern) by increasing position REFS(., 2, p), equal positions
// keeping their order, and moves every per-reflection value with them.
// The counts are those of records R (without R, of the process's records).
void Order_Reflections(const Data_Model::Engine_Records& R, int pattern, int capacity, int phase);
void Order_Reflections(int pattern, int capacity, int phase);

// ---- terms of integrated intensities (c2 = cos 2theta) ---------------------------------

float BC_Gauss_A(float c2);
float BC_Gauss_B(float c2);
float BC_Lorentz_A(float c2);
float BC_Lorentz_B(float c2);
// Lorentz-polarisation-absorption factor of a powder peak cluster: C the
// monochromator's cos^2(2theta), K the polarisation constant.
float Powder_Lp_Absorption(int jtyp, float C, float K, float muR, float sin2_t, float cos_t);

}  // namespace Reflection_Terms
