// Reflection_Terms: what the reflection set-up and the cycles share of a
// powder pattern's reflections: their intensity factors and their order.
//
//   Lorentz_Polar_Absorption   Lorentz, polarisation and absorption factor of
//                              a constant-wavelength reflection (no
//                              absorption kinds, no user intensity
//                              correction yet: factor 1 for them)
//   Pref_Orient_Cw             the correction CORR of a constant-wavelength
//                              reflection: overall displacement, preferred
//                              orientation (models 0 and 1), wavelength
//                              weight, with derivatives
//   Reflection_List_Helper     reflections in order of position, every
//                              per-reflection array permuted alike
//
// These are the first share of the run set-up's reflection corrections;
// the absorption geometries, micro-absorption, the several-axes models and
// the time-of-flight and energy-dispersive forms come with the reflection
// set-up of the run.
#pragma once

#include "engine/data_model/engine_limits.h"

namespace Reflection_Terms {

// The factor of reflection position x (2theta, degrees) of pattern p for
// phase n: r = sin^2(theta), w the wavelength component.
void Lorentz_Polar_Absorption(int phase, int pattern, float r, float sin_t, float cos_t, float x,
                              float& factor, int w);

// CORR(r, p) of reflection r of phase i, wavelength component w; multiplies
// `intensity` by it, and with `derivatives` scales DERIV by it and adds the
// coefficients of Bov, Pref1 and Pref2.  Stops the program for a model it
// does not know.
void Pref_Orient_Cw(int pattern, int w, int r, int phase, float inv_d2, float s2, float h, float k,
                    float l, const Data_Model::Real33& metric, float sin_t, float& intensity,
                    bool derivatives);

// Orders the reflections of pattern p by increasing position REFS(., 2),
// equal positions keeping their order, and permutes every per-reflection
// array alike; mode 1000 takes all the pattern's reflections, a phase
// number only that phase's entries (those of the phases before it come
// first).
void Reflection_List_Helper(int pattern, int capacity, int mode);

}  // namespace Reflection_Terms
