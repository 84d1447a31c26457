// The forms of the profile routines that take pattern and phase numbers,
// for the set-up, the outputs and the front ends: they make the pattern's
// calculation record from the run's records and call the core.
#include <algorithm>
#include <vector>

#include "engine_profiles_internal.h"

#include "engine/data_model/engine_limits.h"

namespace Profiles {

Real33 Phase_Metric(int phase, int pattern) {
  return Phase_Metric(Data_Model::Run_Pattern_Calculation(pattern), phase);
}

float Background_At_Point(int i, int pattern) {
  return Background_At_Point(Data_Model::Run_Pattern_Calculation(pattern), i);
}

void Order_Contributing_Reflections(int pattern, int points) {
  Order_Contributing_Reflections(Data_Model::Run_Pattern_Calculation(pattern), points);
}

void Fourier_Filter_Driver(int pattern, int n) {
  Fourier_Filter_Driver(Data_Model::Run_Pattern_Calculation(pattern), n);
}

void Write_Phase_Contributions(int pattern, int phase) {
  const Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(pattern);
  std::vector<float> background(static_cast<std::size_t>(std::max(c.pattern.NPTS, 0)));
  for (std::size_t i = 0; i < background.size(); ++i)
    background[i] = Background_At_Point(c, static_cast<int>(i) + 1);
  Write_Phase_Contributions(c, phase, background);
}

}  // namespace Profiles
