// The run set-up: Setup_Run_Conditions prepares one refinement run after the
// control file has been read and before the run mode starts.  It reads the
// observed data and the auxiliary files of every pattern, computes the
// background of every point and writes the conditions of the run into the
// listing (Open_Run_File kind 2: the ".out" unit) and, shorter, into the
// summary (".sum"); the ".sym" and ".rpa" files are opened here when the
// control file asks for them.
//
// The order of the steps (each a routine below or a phase step):
//
//    1  reference tables; codewords decoded and built again    Setup_Opening
//    2  " => DAT file code: " lines, the title in the summary  Setup_Opening
//    3  pattern loop A: auxiliary files, the flag of a background without
//       points, the conditions of the pattern                  Setup_Pattern_Files,
//                                                               Write_Pattern_Conditions
//    4  Monte Carlo and annealing counts, linear restraints    Write_Global_Counts
//    5  ".sym" and ".rpa" files, input/output options          Write_Output_Options
//    6-8  instrument and refinement controls, background points and
//       excluded regions, scattering factors, resolution reports,
//       number of refined parameters                           Write_Instrument_Controls
//    9  pattern loop B: pattern heading, global parameters, the points
//       (observed data or the grid), temperature, the point limit, the
//       size check of Fourier filtering                        Setup_Pattern_Points
//   10  pattern loop C: additional background profiles         Read_Background_Profiles
//   11  pattern loop D: background at every point              Compute_Background
//   12  pattern loop E: wavelengths and limits checked, the
//       wavelength index                                       Check_Wavelengths,
//                                                               Set_Wavelength_Index
//   13-25  the phases and the closing steps: Phase_Steps() below.
//
// Every fatal condition raises the run's fault (Run_Services::Run_Fault)
// with the lines that explain it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/record_declarations.h"
#include "engine/run/run_fault.h"

namespace Run_Setup {

// The routines that take records R work on those; their forms without R
// work on the process's records (Data_Model::Records()).

void Setup_Run_Conditions(Data_Model::Engine_Records& R);
void Setup_Run_Conditions();

// ---- the phase steps ----------------------------------------------------------

// The steps of the phase side of the set-up, called in this order by
// Setup_Run_Conditions: for each phase k = 1..NPHASE the heading (14), the
// symmetry and counts (15), the atoms (16; not for |Jbt| 3, nor for |Jbt| 2
// without atoms), per pattern with the phase in it the cell and profile
// block (17), once the vectors and soft constraints (18), per pattern with
// the phase in it the reflections and scattering factors (19); then the
// wavelength histogram when a pattern has Uni 10 (20), the codewords again
// (21: false ends the set-up at once, after its warning), the parameter
// limits (22), the global-optimisation settings when |Cry| is 2 or 3 (23),
// the parameter names (24) and the final checks (25, not reached when a
// pattern has |Job| > 1).  An empty step does nothing.
// Each step works on the records the set-up was given.
struct Phase_Steps {
  using Records = Data_Model::Engine_Records;
  std::function<void(Records&, int phase)> Heading;
  std::function<void(Records&, int phase)> Symmetry_And_Counts;
  std::function<void(Records&, int phase)> Atoms;
  std::function<void(Records&, int phase, int pattern)> Cell_And_Profiles;
  std::function<void(Records&, int phase)> Vectors_And_Constraints;
  std::function<void(Records&, int phase, int pattern)> Reflections;
  std::function<void(Records&)> Wavelength_Histogram;
  std::function<bool(Records&)> Codes_Again;
  std::function<void(Records&)> Parameter_Limits;
  std::function<void(Records&)> Global_Optimisation_Settings;
  std::function<void(Records&)> Parameter_Names;
  std::function<void(Records&)> Final_Checks;
};

// The process's steps; Default_Phase_Steps() are the engine's routines.
Phase_Steps& Phase_Side();
Phase_Steps Default_Phase_Steps();

// ---- the pattern steps --------------------------------------------------------

// What one call of Setup_Run_Conditions remembers from one step to the next.
struct Setup_Context {
  bool numerical_profile_read = false;  // GLOBAL.SHP read for a pattern with Npr 8
  bool histogram_sized = false;         // the histogram table made for this run
};

// What ends the run after a failed reading of one of the set-up's input
// files: the lines shown first, in order, and the text of the stop box.
// The readers return it (tests and fuzz targets go on); the set-up shows
// it and stops.
using Setup_Stop = Run_Services::Run_Fault;
using Setup_Result = std::optional<Setup_Stop>;
// Raises the stop as the run's fault; nothing without a stop.
void Stop_If(const Setup_Result& stop);

// Steps 1 and 2.
void Setup_Opening(Data_Model::Engine_Records& R);
void Setup_Opening();
// Step 3.1 for pattern p: the numerical profile file (Npr 8, once per
// set-up) and the intensity-correction file (Cor not 0).
void Setup_Pattern_Files(Data_Model::Engine_Records& R, int p, Setup_Context& context);
void Setup_Pattern_Files(int p, Setup_Context& context);
Setup_Result Read_Numerical_Profile(Data_Model::Engine_Records& R, int p);
Setup_Result Read_Numerical_Profile(int p);
Setup_Result Read_Intensity_Corrections(Data_Model::Engine_Records& R, int p);
Setup_Result Read_Intensity_Corrections(int p);
// Step 3.3 for pattern p.
void Write_Pattern_Conditions(Data_Model::Engine_Records& R, int p);
void Write_Pattern_Conditions(int p);
// Steps 4 and 5.
void Write_Global_Counts(Data_Model::Engine_Records& R);
void Write_Global_Counts();
void Write_Output_Options(Data_Model::Engine_Records& R);
void Write_Output_Options();
// Steps 6 to 8.
void Write_Instrument_Controls(Data_Model::Engine_Records& R);
void Write_Instrument_Controls();
// Step 9 for pattern p.
void Setup_Pattern_Points(Data_Model::Engine_Records& R, int p, Setup_Context& context);
void Setup_Pattern_Points(int p, Setup_Context& context);
// Step 10 for pattern p (profiles of a pattern with MORE 2 or 3): the
// pattern's Background_Profiles.
Setup_Result Read_Background_Profiles(Data_Model::Engine_Records& R, int p);
Setup_Result Read_Background_Profiles(int p);
// The background file of pattern p into its BK column (Nba 1 and -2).
Setup_Result Read_Background_File(Data_Model::Engine_Records& R, int p);
Setup_Result Read_Background_File(int p);
// Step 11 for pattern p.
void Compute_Background(Data_Model::Engine_Records& R, int p);
void Compute_Background(int p);
// Step 12 for pattern p.
void Set_Wavelength_Index(Data_Model::Engine_Records& R, int p);
void Set_Wavelength_Index(int p);
// Step 12, first: the wavelengths of a pattern in 2theta (those of the
// control file, the resolution file or the refined one; not those of a
// pattern of integrated intensities, which has none there) and the limits
// of its scattering variable.  A wavelength that is not a number within
// Min_Wavelength..Max_Wavelength (a second one may be 0: none), or a limit
// that is not finite, stops the set-up naming the value; an impossible
// wavelength would give reflection limits without end.
inline constexpr float Min_Wavelength = 0.002f;  // Angstroms: below MeV electrons (0.0036)
inline constexpr float Max_Wavelength = 100.0f;  // beyond the coldest neutrons (about 30)
Setup_Result Check_Wavelengths(Data_Model::Engine_Records& R, int p);

// The observed data of pattern p: reading, intensity correction, weighting
// and the range listing.
void Read_Observed_Points(Data_Model::Engine_Records& R, int p);
void Read_Observed_Points(int p);
// The intensity correction of an ICORR 2 file of layout 2, function form 1
// (polynomial) or 2 (exponential form), applied to every point of p; any
// other form leaves the pattern unchanged.
void Correct_Intensities_Incident(Data_Model::Engine_Records& R, int p);
void Correct_Intensities_Incident(int p);
// The sample temperature of pattern p from the temperature file of a
// sequential series (Front_End().temp_file).
void Read_Sample_Temperature(Data_Model::Engine_Records& R, int p);
void Read_Sample_Temperature(int p);
// Weighting scheme 3: the variances of pattern p corrected by the table of
// "<code>.wgt" or "corr_var.wgt" (npts points).
void Correct_Variances_From_File(Data_Model::Engine_Records& R, int p, int npts);
void Correct_Variances_From_File(int p, int npts);
// The listing of an integrated-intensity pattern (Uni 10).
void Write_Integrated_Conditions(Data_Model::Engine_Records& R, int p, Setup_Context& context);
void Write_Integrated_Conditions(int p, Setup_Context& context);

// The corrected variance of a point: the variance less f times the
// interpolated square correction, formed so that it stays positive.
float Corrected_Variance(float variance, float f, float corr);

// ---- the incident spectrum -----------------------------------------------------

// The wavelengths of the fixed incident-spectrum histograms (point,
// pattern; the fluxes are in BK): made again by the first pattern of each
// run that reads one, grown for a later pattern with more lines, and kept
// for the cycles.  Its bytes count in the array memory.
struct Spectrum_Tables {
  Data_Model::Dynamic_Array<float> Histogram;
};
Spectrum_Tables& Spectra();

// The signed background kind of the control file: NBCKGD with its sign.
int Nba(Data_Model::Engine_Records& R, int p);

}  // namespace Run_Setup
