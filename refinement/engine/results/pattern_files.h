// Pattern files of a finished run: the profile file (".prf") that the
// plotter reads, in its column layout (1) and its two tab-separated
// layouts (+3: profile lines, then one line per reflection; -3: the
// reflections on the profile lines).
//
// Both writers write on the unit of run-file kind 11, which the caller has
// opened, and read everything else from the engine's records as the last
// cycle left them, with YC already holding the background.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/record_declarations.h"

namespace Pattern_Files {

// Intensities of the tabbed layouts are scaled by the largest power of ten
// (1, 0.1, 0.01, ...) that keeps the largest of them below 1e6.
float Prf_Scale(float ymax);
// Decimals of an intensity field: 4 below 100, 3 below 1000, 2 below 1e4,
// 1 below 1e5, else 0.
int Intensity_Decimals(float ymax);

// Layout +3 or -3 (by PL_PRF of the pattern; any other value writes
// nothing).  A layout -3 with more reflections than points is written in
// layout +3 and PL_PRF becomes 3.  n_reflections is the pattern's count,
// n_vectors the propagation vectors of all phases.
void Write_Prf_File(Data_Model::Engine_Records& R, int pattern, int n_reflections, int n_vectors,
                    float bg_min, float ymax);
// Layout 1.
void Write_Prf_File_3111(Data_Model::Engine_Records& R, int pattern, int n_vectors,
                         int n_reflections, float zero, float ymax);
// The lines of layout 1 for pattern p with another title line and two
// other curves in place of Y and YC (fixed format f7.3).
struct Prf_3111_Curves {
  std::string title;
  std::vector<float> first, second;
};
std::vector<std::string> Prf_3111_Lines(Data_Model::Engine_Records& R, int p, int n_vectors,
                                        int n_reflections, float zero,
                                        const Prf_3111_Curves& curves);

// The other files of a finished run for pattern p, chosen by its flags (the
// hook of the end-of-run dispatcher, after the profile file): the
// calculated-pattern file of a sequential series that keeps them, the IGOR
// text (PL_PRF 2, on the profile file's unit), the plain files (4, 5, 6),
// the Grace project (7) and the observed-calculated table (IOT 1).
// n_reflections is the pattern's reflection count.
void Write_Plot_Files(Data_Model::Engine_Records& R, int p, int n_reflections, float bg_min,
                      float ymax);

// The IGOR text on the unit of run-file kind 11; Igor_Lines gives its lines
// for a given date ("dd/mm/yyyy") and time ("hh:mm:ss.s").
void Write_Igor_File(Data_Model::Engine_Records& R, int p, int n_reflections);
std::vector<std::string> Igor_Lines(Data_Model::Engine_Records& R, int p, int n_reflections,
                                    const std::string& date, const std::string& time);

// The plain files "<code>[_p].pl1" and ".pl2": free form (PL_PRF 4; the
// excluded regions zeroed in the file only), integer columns (5) and real
// columns (6).  A pattern without points writes nothing.
void Write_Pl_Files_Free(Data_Model::Engine_Records& R, int p, int n_reflections, float bgmin,
                         float ymax);
void Write_Pl_Files(Data_Model::Engine_Records& R, int p, int n_reflections, float bgmin,
                    float ymax);
void Write_Pl_Files_Alt(Data_Model::Engine_Records& R, int p, int n_reflections, float bgmin,
                        float ymax);

// The Grace project "<code>[_p].agr" (PL_PRF 7); Grace_Lines gives its lines
// for a given date-time text ("    Date: dd/mm/yyyy  Time: hh:mm:ss.sss").
void Write_Grace_File(Data_Model::Engine_Records& R, int p, int n_reflections, float ymax,
                      int npts);
std::vector<std::string> Grace_Lines(Data_Model::Engine_Records& R, int p, int n_reflections,
                                     float ymax, int npts, const std::string& stamp);

// A plotter graphics file: its curves on one x list, their range and the
// data-file codes of the two patterns it compares.
struct Pgf_Plot {
  std::vector<float> x;
  std::vector<std::vector<float>> curves;  // three (measured) or four (simulated)
  float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
  std::string code_p, code_q;
};
// Its lines, with the date line ("# dd-mm-yyyy  at hh:mm:ss") given.
std::vector<std::string> Pgf_Lines(Data_Model::Engine_Records& R, const Pgf_Plot& plot,
                                   const std::string& date_line);

// The anomalous differences, before the background is added to YC: for
// every pattern in use with Anm 1 against the last pattern with Anm -1,
// "<code>_<p><q>.pgf" (with "_" between the numbers when one has two
// digits).  Anomalous_Difference_Plot gives the curves of one pair.
// Also, for every pattern with Anm 2, the simulated differences: the
// profile file "<code>_<p><q>.prf" (layout 1: the normalised net observed
// minus its simulated non-resonant counterpart, the calculated minus the
// non-resonant profile) and a four-curve ".pgf"; the noise from the run's
// seed words, so that a control file gives the same files.
void Write_Anomalous_Differences(Data_Model::Engine_Records& R);
void Anomalous_Difference_Patterns(Data_Model::Engine_Records& R, int p, int q, int np, int nq);
Pgf_Plot Anomalous_Difference_Plot(Data_Model::Engine_Records& R, int p, int q, int np, int nq);
void Anomalous_Simulated_Difference_Patterns(Data_Model::Engine_Records& R, int p, int q, int np);
// The non-resonant profile of pattern p: its reflections with the squared
// structure factors of the same reflections (by packed code) of pattern q,
// without background, into out[0 .. npts(p) - 1] (out cleared first).
void Calc_Nonresonant_Profile(Data_Model::Engine_Records& R, int p, int q, std::vector<float>& out);
// For each reflection 1..N_p of p (entry 0 unused) the number of the same
// reflection in q, or 0.
std::vector<int> Match_Reflections(Data_Model::Engine_Records& R, int p, int q);
// y (the values at the n increasing x) replaced by its linear interpolation
// at start + j step, j = 0 .. count - 1 (the end values beyond the ends).
void Resample_Uniform_Grid(int n, std::span<const float> x, std::vector<float>& y, float start,
                           float step, int count);

// The analysis of a finished refinement for one pattern (its Ana flag):
// per phase 1..phase_count (index 0 unused) the chi-squared sum of its
// integrated intensities, its Bragg and RF factors and the sum of its
// observed integrated intensities; the seeds of the counting simulation
// (a new sequence from the clock when absent).
struct Analysis_Input {
  int pattern = 1, phase_count = 0, parameter_count = 0, reflection_count = 0;
  std::vector<float> phase_chi2, phase_rbragg, phase_rf, phase_weight;
  std::vector<int> seeds;
};
struct Analysis_Result {
  std::vector<std::string> summary, rpa;  // the lines of the summary and the parameter file
  std::vector<float> fractions;           // the phase fractions x
  double expected_rp = 0.0;
  std::array<double, 3> effective{}, ratios{};  // at p = 1, 1/2, 1/4
};
Analysis_Result Refinement_Analysis_Lines(Data_Model::Engine_Records& R, const Analysis_Input& in);
// Writes the lines on the summary and, when JCIL > 0, the parameter file;
// phase_weight gets the phase fractions.
void Refinement_Analysis(Data_Model::Engine_Records& R, Analysis_Input in,
                         std::vector<float>& phase_weight);
// The advice lines from the warning score w, the reduced chi-squared, the
// average Bragg R-factor, the preferred-orientation warning and the
// eclectic ratio.
std::vector<std::string> Analysis_Advice(int w, double chi2, double rb, bool po_warning,
                                         double eclectic);

// The observed-calculated table of the listing (pages of 240 points in
// four columns of 60 lines).
void Write_Obs_Calc_Compact(Data_Model::Engine_Records& R, int p);
std::vector<std::string> Obs_Calc_Compact_Lines(Data_Model::Engine_Records& R, int p);
// "<data code>.calc": the calculated pattern with its background over the
// output range (clipped to the points), by constant step or as XYDATA.
void Write_Calc_Pattern(Data_Model::Engine_Records& R, int p, float ymax);
std::vector<std::string> Calc_Pattern_Lines(Data_Model::Engine_Records& R, int p, float ymax);

}  // namespace Pattern_Files
