// The phase side of the run set-up as the engine has it.  The wavelength
// histogram of Uni 10 patterns has no routine yet: its step stops the run
// (a phase reading such data has stopped it before).
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/run_setup/run_conditions.h"

namespace Run_Setup {

Phase_Steps Default_Phase_Steps() {
  Phase_Steps s;
  s.Heading = Phase_Heading_Lines;
  s.Symmetry_And_Counts = Phase_Symmetry_And_Counts;
  s.Atoms = Phase_Atom_Setup;
  s.Cell_And_Profiles = [](int phase, int pattern) {
    Refuse_Dispersive_Phase(phase, pattern);
    Phase_Pattern_Profiles(phase, pattern);
  };
  s.Vectors_And_Constraints = Phase_Vectors_And_Constraints;
  s.Reflections = Phase_Reflections_And_Factors;
  s.Wavelength_Histogram = [] {
    for (int p = 1; p <= Data_Model::Pattern_Slots; ++p)
      if (Data_Model::Pattern(p).IXUNIT == Data_Model::X_Unit::Integrated_Intensities) Refuse_Uni10_Pattern(p);
  };
  s.Codes_Again = Codes_Decoded_Again;
  s.Parameter_Limits = Parameter_Limits_Listing;
  s.Global_Optimisation_Settings = Global_Optimisation_Settings;
  s.Parameter_Names = Varied_Parameters_Listing;
  s.Final_Checks = Final_Checks;
  return s;
}

}  // namespace Run_Setup
