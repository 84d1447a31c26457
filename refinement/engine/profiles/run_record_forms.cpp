// The forms of the profile routines that take pattern and phase numbers,
// for the set-up, the outputs and the front ends: they make the pattern's
// calculation record from the run's records and call the core.
#include "engine_profiles_internal.h"

namespace Profiles {

Real33 Phase_Metric(int phase, int pattern) {
  return Phase_Metric(Data_Model::Run_Pattern_Calculation(pattern), phase);
}

float Background_At_Point(int i, int pattern) {
  return Background_At_Point(Data_Model::Run_Pattern_Calculation(pattern), i);
}

}  // namespace Profiles
