// The phase side of the run set-up as the engine has it.
#include <algorithm>
#include <vector>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/run_setup/run_conditions.h"

namespace Run_Setup {

// Builds the table of phase steps that Phase_Side starts with, each entry a small lambda passing
// the records and indices to the matching phase routine. The wavelength histogram step does work
// of its own, collecting tabulated spectra for the Laue set-up, and Codes_Again returns a result
// that can end the set-up.
Phase_Steps Default_Phase_Steps() {
  Phase_Steps s;
  using Records = Data_Model::Engine_Records;
  s.Heading = [](Records& R, int phase) { Phase_Heading_Lines(R, phase); };
  s.Symmetry_And_Counts = [](Records& R, int phase) { Phase_Symmetry_And_Counts(R, phase); };
  s.Atoms = [](Records& R, int phase) { Phase_Atom_Setup(R, phase); };
  s.Cell_And_Profiles = [](Records& R, int phase, int pattern) {
    // The refusal comes first, so that no profile is set up for a phase and pattern that is turned
    // down.
    Refuse_Phase_Without_Laws(R, phase, pattern);
    Phase_Pattern_Profiles(R, phase, pattern);
  };
  s.Vectors_And_Constraints = [](Records& R, int phase) {
    Phase_Vectors_And_Constraints(R, phase);
  };
  s.Reflections = [](Records& R, int phase, int pattern) {
    Phase_Reflections_And_Factors(R, phase, pattern);
  };
  // The generated reflections and the indexing of the Laue patterns, with
  // the wavelengths of their tabulated spectra.
  s.Wavelength_Histogram = [](Records& R) {
    bool laue = false;
    // Tests the patterns itself, so the step does nothing when called without Laue data, whatever
    // its caller checked.
    for (int p = 1; p <= Data_Model::Pattern_Slots; ++p)
      laue = laue || Data_Model::Pattern(R, p).IXUNIT == Data_Model::X_Unit::Integrated_Intensities;
    if (!laue) return;
    // One list per pattern, at index p - 1; it stays empty for a pattern without a histogram, so
    // positions still match pattern numbers.
    std::vector<std::vector<float>> spectra(static_cast<std::size_t>(Data_Model::Limits().NPAT));
    const auto& table = Spectra().Histogram;
    for (int p = 1; p <= Data_Model::Limits().NPAT; ++p) {
      const Data_Model::Pattern_Record& r = Data_Model::Pattern(R, p);
      // The order matters: Allocated() is asked before the extent is read, and a table with fewer
      // columns than p is not indexed.
      if (r.Inc_Spect != Data_Model::Spectrum_Model::Histogram_File || !table.Allocated() ||
          table.Extent(2) < p)
        continue;
      // Copies no more than the table holds: 500 declared entries with 400 rows give 400. The long
      // long type lets both counts be compared.
      for (int j = 1; j <= std::min<long long>(r.N_Histogram, table.Extent(1)); ++j)
        spectra[static_cast<std::size_t>(p - 1)].push_back(table(j, p));
    }
    // The lists are handed over by move and must not be used here afterwards.
    Laue_Intensities::Setup_Wavelength_Histogram(R, std::move(spectra));
  };
  s.Codes_Again = [](Records& R) { return Codes_Decoded_Again(R); };
  s.Parameter_Limits = [](Records& R) { Parameter_Limits_Listing(R); };
  s.Global_Optimisation_Settings = [](Records& R) { Global_Optimisation_Settings(R); };
  s.Parameter_Names = [](Records& R) { Varied_Parameters_Listing(R); };
  s.Final_Checks = [](Records& R) { Final_Checks(R); };
  return s;
}

}  // namespace Run_Setup
