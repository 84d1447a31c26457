// The generated reflections of the Laue phases, the indexing of the observed
// ones and the histogram of the observed wavelengths.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/reflection_records.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/profiles/profiles.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "reflections_patterns/orbx_hkl.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace Laue_Intensities {

namespace {

using namespace Data_Model;

bool Laue_Pattern(Data_Model::Engine_Records& R, int p) {
  return Profiles::Pattern_In_Use(R, p) && Pattern(R, p).IXUNIT == X_Unit::Integrated_Intensities;
}

}  // namespace

// One state for the whole process, created at the first call and shared by set-up, indexing,
// corrections and calculation. A new set-up replaces its contents, so references into its columns
// or report slots must not be kept across one.
Laue_State& Laue() {
  static Laue_State state;
  return state;
}

void Setup_Wavelength_Histogram(Data_Model::Engine_Records& R,
                                std::vector<std::vector<float>> spectra) {
  Laue_State& L = Laue();
  // Made anew at every set-up, with the sizes of this run.
  L = Laue_State{};
  // Has to follow the reset above, which would otherwise empty the spectra again.
  L.spectra = std::move(spectra);
  const Global_Control& g = Global(R);
  const int nphase = std::min(g.NPHASE, NPHT);
  // One list per phase serves all patterns, so the window spans all of them: 0.10 to 0.50 and 0.05
  // to 0.40 give 0.05 to 0.50. Without a Laue phase the starting values stay inverted, which does
  // no harm because nothing is generated then.
  float smin = 50.0f, smax = 0.0f;
  for (int ph = 1; ph <= nphase; ++ph)
    for (int p = 1; p <= Limits().NPAT; ++p)
      if (Laue_Pattern(R, p) && Phase_Pattern(R, ph, p).Phase_Contributes != 0) {
        L.Laue_Phase[static_cast<std::size_t>(ph)] = 1;
        smin = std::min(smin, Pattern(R, p).Thmin);
        smax = std::max(smax, Pattern(R, p).Thmax);
      }
  // The largest cell and the lowest multiplicity give the highest count of reflections, so a
  // single estimate sizes the work array for every phase.
  float vmax = 0.0f;
  int mmin = 0;
  for (int ph = 1; ph <= nphase; ++ph) {
    vmax = std::max(vmax, Phase(R, ph).Phase_Cell.volume);
    const int m = Phase(R, ph).Phase_SpaceGroup.Multiplicity;
    mmin = ph == 1 ? m : std::min(mmin, m);
  }
  // Columns are numbered without gaps: if phases 1 and 3 are flagged they get columns 1 and 2, and
  // phase 2 keeps 0, which means no column.
  for (int ph = 1; ph <= nphase; ++ph)
    if (L.Laue_Phase[static_cast<std::size_t>(ph)] == 1)
      L.Laue_Column[static_cast<std::size_t>(ph)] = ++L.N_Laue_Phases;
  L.Max_Gen = L.N_Laue_Phases > 0
                  ? std::max(0, ORBX_Hkl::Estimate_Reflection_Count(smax, vmax, smin, mmin))
                  : 0;
  std::vector<ORBX_Hkl::Reflection_Record> work(static_cast<std::size_t>(L.Max_Gen));
  L.columns.assign(static_cast<std::size_t>(L.N_Laue_Phases), {});
  for (int ph = 1; ph <= nphase; ++ph) {
    const int c = L.Laue_Column[static_cast<std::size_t>(ph)];
    if (c == 0) continue;
    int n = 0;
    ORBX_Hkl::Generate_Hkl_Sorted(Phase(R, ph).Phase_Cell, Phase(R, ph).Phase_SpaceGroup, true,
                                  smin, smax, "S", n, work);
    // The work array holds Max_Gen records, so a count beyond that must not be used to read it.
    n = std::clamp(n, 0, L.Max_Gen);
    L.Ngen_Laue[static_cast<std::size_t>(ph)] = n;
    auto& column = L.columns[static_cast<std::size_t>(c - 1)];
    // Just the indices and sin(theta)/lambda are filled in; measured starts false and kvec 0. The
    // ascending order of stl must be kept, since the indexing searches it by bisection and KR
    // stores positions in it.
    column.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
      column[static_cast<std::size_t>(j)] = {.hkl = work[static_cast<std::size_t>(j)].H,
                                             .stl = work[static_cast<std::size_t>(j)].S};
  }
  // Comes last because the indexing reads the columns and counts of all the phases filled above.
  for (int p = 1; p <= Limits().NPAT; ++p)
    if (Laue_Pattern(R, p)) Index_Laue_Pattern(R, p);
}

void Setup_Wavelength_Histogram(std::vector<std::vector<float>> spectra) {
  Setup_Wavelength_Histogram(Data_Model::Records(), std::move(spectra));
}

// Fills KR and the measured flags that the calculation depends on: an observation with KR 0 is
// passed over there, and a generated reflection not flagged gets no structure factor. The
// histogram and the report slots are started afresh for the pattern, whereas the flags are set but
// not cleared here; they last until the next set-up.
void Index_Laue_Pattern(Data_Model::Engine_Records& R, int p) {
  Laue_State& L = Laue();
  Dynamic_Arrays& A = Arrays();
  const Pattern_Record& pat = Pattern(R, p);
  const Global_Control& g = Global(R);
  const int nphase = std::min(g.NPHASE, NPHT);
  L.Lambda_Histogram.fill(0);
  // 100 grid points enclose 99 intervals, so a band of 0.80 to 2.78 has a step of 0.02.
  const float step = (pat.Lambda_max - pat.Lambda_min) / static_cast<float>(Histogram_Points - 1);
  for (int i = 0; i < Histogram_Points; ++i)
    L.Lambda_Grid[static_cast<std::size_t>(i)] = pat.Lambda_min + static_cast<float>(i) * step;
  // One report slot per observation of the pattern, sized at each indexing.
  int total = 0;
  for (int ph = 1; ph <= nphase; ++ph) total += Phase_Pattern(R, ph, p).Int_Stats.NREF_INT;
  L.corrections.assign(static_cast<std::size_t>(total), {});
  L.N_Corr = Phase_Pattern(R, 1, p).Int_Stats.NREF_INT;
  int through = 0;
  for (int ph = 1; ph <= nphase; ++ph) {
    const int nref = Phase_Pattern(R, ph, p).Int_Stats.NREF_INT;
    // Counted before any phase is skipped, because a skipped phase still occupies its range. With
    // MaxREFLT 1000 and phases of 200 and 100 observations, phase 1 lies in 801 to 1000 and phase
    // 2 in 701 to 800.
    through += nref;
    const int first = std::max(Limits().MaxREFLT - through, 0) + 1;
    const int ngen = L.Ngen_Laue[static_cast<std::size_t>(ph)];
    // A phase has generated reflections only if it has a column, so the test on ngen also keeps
    // the column index below from becoming -1.
    if (!(std::abs(Phase_Pattern(R, ph, p).Irf) == Reflection_Source::Integrated_Intensities ||
          g.ICRYG == Run_Kind::Integrated_Intensities) ||
        ngen <= 0)
      continue;
    auto& column = L.columns[static_cast<std::size_t>(L.Laue_Column[static_cast<std::size_t>(ph)] - 1)];
    std::vector<float> stl(column.size());
    for (std::size_t j = 0; j < column.size(); ++j) stl[j] = column[j].stl;
    int assigned = 0, unassigned = 0;
    for (int i = first + nref - 1; i >= first; --i) {
      // The generated reflections all have kvec 0, so an observation with another vector number
      // cannot match one. Its KR is left as it was.
      if (A.IHKL(i, p) != 0 || A.Code_ph(i, p) != static_cast<char>(ph)) continue;
      const Reflection_Terms::Reflection_Code code = Reflection_Terms::Decode_Reflection(A.IREFS(i, p));
      const ORBX_Hkl::Int3 h{code.h, code.k, code.l};
      const float s = A.REFS(i, 4, p), lambda = A.REFS(i, 5, p);
      const int bin = ORBX_Numerics::Bisect_Interval_Index(L.Lambda_Grid, Histogram_Points, lambda);
      // Counted whether or not the observation finds a match. The clamp puts a wavelength outside
      // the band into the first or last bin instead of outside the array.
      ++L.Lambda_Histogram[static_cast<std::size_t>(std::clamp(bin, 1, Histogram_Points) - 1)];
      // Narrows the search to s +/- Delta_Stl, so the costly symmetry test runs on few candidates.
      // For stl = 0.1, 0.2, 0.3, 0.4 with s = 0.3 and a tolerance of 0.05, lo = 2 and hi = 3: the
      // lower end may start one reflection early, which the equivalence test sorts out.
      const int lo = std::max(1, ORBX_Numerics::Bisect_Interval_Index(stl, ngen, s - pat.Delta_Stl));
      const int hi =
          std::min(ngen, ORBX_Numerics::Bisect_Interval_Index(stl, ngen, s + pat.Delta_Stl));
      // The first equivalent in the window wins and ends the loop; 0 means none was found, as
      // positions count from 1.
      int found = 0;
      for (int j = lo; j <= hi && found == 0; ++j)
        if (ORBX_Hkl::Hkl_Equivalent_Int(h, column[static_cast<std::size_t>(j - 1)].hkl,
                                         Phase(R, ph).Phase_SpaceGroup, true))
          found = j;
      A.KR(i, p) = found;
      if (found != 0) {
        column[static_cast<std::size_t>(found - 1)].measured = true;
        ++assigned;
      } else {
        ++unassigned;
      }
    }
    // The generated reflections that no observation measures (several
    // observations of one reflection do not make the count negative).
    const int non_measured = static_cast<int>(std::count_if(
        column.begin(), column.end(), [](const Generated_Reflection& r) { return !r.measured; }));
    // Assigned counts observations, non_measured counts generated reflections: five observations
    // of two reflections out of ten give 5 and 8, so the two need not add up to ngen.
    L.counts[static_cast<std::size_t>(ph)] = {assigned, unassigned, non_measured};
    auto& obs = Run_Services::Observer();
    obs.Screen(Format_IO::Write("(a,i5)", " => Unasigned    reflections: ", unassigned));
    obs.Screen(Format_IO::Write("(a,i5)", " => Asigned      reflections: ", assigned));
    obs.Screen(Format_IO::Write("(a,i5)", " => Non measured reflections: ", non_measured));
    obs.Screen(Format_IO::Write("(a,f8.3)", " => Non measured reflections% ",
                                100.0f * static_cast<float>(non_measured) / static_cast<float>(ngen)));
  }
  // Written once per call, after the phase loop, so the histogram covers the indexed phases of
  // this pattern together. The file name does not depend on the pattern.
  const int unit = File_Units::Free_Unit();
  Run_Services::Open_Run_Output(unit, "exp_wavelength_histogram.dat");
  File_Units::Write(unit, "(3f12.5,a)", pat.Lambda_min, step, pat.Lambda_max,
                    "  !  Histogram of observed wavelengths");
  File_Units::Write(unit, "(10i8)", std::vector<int>(L.Lambda_Histogram.begin(), L.Lambda_Histogram.end()));
  File_Units::Close(unit);
}

void Index_Laue_Pattern(int p) { Index_Laue_Pattern(Data_Model::Records(), p); }

}  // namespace Laue_Intensities
