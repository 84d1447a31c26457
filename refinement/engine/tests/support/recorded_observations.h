// The observations an integrated-intensity calculation hands to its sink,
// recorded for the tests (single-crystal and Laue calculations alike): the
// slot, the observed and calculated values, the weight and the derivatives.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/integrated/sxtal_intensities.h"

namespace Engine_Test {

struct Recorded_Observation {
  int slot;
  float fo, G, w;
  std::vector<float> d;
};

// `calculate(c, nparref, twins, sink)` on pattern 1 with DERIV cleared.
template <class Calculate>
std::vector<Recorded_Observation> Record_Observations(Calculate&& calculate, bool twins) {
  std::vector<Recorded_Observation> out;
  Data_Model::Arrays().DERIV.Fill(0.0f);
  calculate(Data_Model::Run_Pattern_Calculation(1), Data_Model::Global().NREF_Count, twins,
            [&](const Sxtal_Intensities::Observation& o) {
              out.push_back({o.slot, o.fo, o.G, o.w, {o.derivatives.begin(), o.derivatives.end()}});
            });
  return out;
}

// The calculated value of observation i (NaN when there is none).
template <class Calculate>
double Calculated_Value(Calculate&& calculate, std::size_t i, bool twins) {
  const auto obs = Record_Observations(calculate, twins);
  return i < obs.size() ? obs[i].G : std::nan("");
}

}  // namespace Engine_Test
