// Sxtal_Simulation: the calculated values of every observed reflection of
// an integrated-intensity pattern without normal equations, for simulation
// runs (Cry 4) and for the set-up's check of the scale factors.
//
//   Simulate_Flipping_Ratios     every reflection as the least-squares
//                                calculation evaluates it; in a simulation
//                                the calculated flipping ratios become the
//                                observations; the ratio sum Fo / sum Icalc
//                                of every integrated-intensity phase
//   Simulate_Sxtal_Intensities   |F|^2 (FF) and the extinction factor (CORR)
//                                of every reflection from the searches'
//                                scattering-factor cache, no derivatives
//
// Conventions: single precision; the phases' reflections at the top of the
// arrays, phase 1 highest, processed from the highest slot down.  A job type
// without an intensity service stores 0.
#pragma once

#include <array>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Sxtal_Simulation {

// ratio[k - 1] = sum Fo / sum Icalc over the observed reflections of phase
// k (0 when the calculated sum is not positive); written only for the
// phases processed.  The calculation reads records R (the run set-up's);
// without R, the process's records.
void Simulate_Flipping_Ratios(Data_Model::Engine_Records& R, int pattern,
                              std::array<float, Data_Model::NPHT>& ratio);
void Simulate_Flipping_Ratios(int pattern, std::array<float, Data_Model::NPHT>& ratio);
void Simulate_Sxtal_Intensities(Data_Model::Engine_Records& R, int pattern);
void Simulate_Sxtal_Intensities(int pattern);

}  // namespace Sxtal_Simulation
