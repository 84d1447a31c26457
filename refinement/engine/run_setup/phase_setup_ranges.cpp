// The range of a pattern that the reflections of its phases serve: the
// plot window kept inside the usable data, and the anomalous-scattering
// column of a phase in the pattern.
#include <cstdlib>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

// Only the first and the last excluded region can cut the range.
void Internal::Clip_Plot_Window(Data_Model::Engine_Records& R, int k) {
  Pattern_Record& p = Pattern(R, k);
  float start = p.Thmin, end = p.Thmax;
  const int n = p.NEXCRG;
  if (n > 0) {
    if (p.Excl_Low[1] <= start && start < p.Excl_High[1]) start = p.Excl_High[1];
    if (p.Excl_Low[n] < end && end <= p.Excl_High[n]) end = p.Excl_Low[n];
  }
  if (p.Th2_TOF2 - p.Th1_TOF1 < 0.01f * p.Thmax) {
    p.Th1_TOF1 = start;
    p.Th2_TOF2 = end;
  }
  if (p.Th1_TOF1 <= 0.0f || p.Th1_TOF1 < start) p.Th1_TOF1 = start;
  if (p.Th2_TOF2 <= 0.0f || p.Th2_TOF2 > end) p.Th2_TOF2 = end;
}

int Internal::Anomalous_Column(Data_Model::Engine_Records& R, int phase, int k,
                               int pattern_column) {
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, k);
  int t = pattern_column;
  const int j = std::abs(pp.Jtyp);
  if ((j == 0 || j == 2 || j == 4) &&
      std::abs(pp.Irf) == Reflection_Source::Integrated_Intensities) {
    const float x = pp.Lambda + 0.1f;
    t = x > 2.28962f    ? 1
        : x > 1.93597f  ? 2
        : x > 1.54051f  ? 3
        : x > 0.70926f  ? 4
        : x > 0.556363f ? 5
                        : 6;
  }
  return t > 5 ? 5 : t;
}

}  // namespace Run_Setup
