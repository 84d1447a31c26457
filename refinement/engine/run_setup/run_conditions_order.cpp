// Setup_Run_Conditions: the order of the set-up's steps, their loops and
// the shared pieces of its sources.
#include <cstdlib>
#include <system_error>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/run_conditions.h"
#include "run_conditions_internal.h"
#include "text_math/format_io.h"

namespace Run_Setup {

namespace Internal {

// Runs the whole set-up in a fixed order: opening, files and conditions of each pattern, global
// listings, points, backgrounds, wavelengths, then phases and closing steps. Failures travel in
// two ways: some code stops at once through Stop, other code returns a Setup_Result that Stop_If
// raises as a fault. The phase work is called through a replaceable table of steps, and the tables
// of spectra are shared through one static object. Later steps read what earlier ones left in the
// engine records, so the order is part of the contract.
void Stop(std::string_view text) { Run_Services::Fatal_Stop(text); }

// Takes the message from the shared file state, so it belongs directly after the failed open.
void Stop_After_Open() { Stop(Run_Services::Run_Files().open_message); }

// Hands the open message back as a value for a caller that returns a Setup_Result instead of
// stopping by itself.
Setup_Stop Open_Failure() { return {{}, Run_Services::Run_Files().open_message}; }

// "COMM Sample A  " is listed as " Sample A": the four letters and the trailing blanks go, the
// blank after COMM stays. A title shorter than four characters is handled too, since substr
// shortens its count.
std::string Listed_Title(Data_Model::Engine_Records& R) {
  std::string_view t = Data_Model::Global(R).Title;
  if (t.substr(0, 4) == "COMM") t.remove_prefix(4);
  return std::string(ORBX_Kit::Trim_Right(t));
}

// Keeps the wished unit when it is unconnected and otherwise looks for a free one. When none is
// free the wished unit comes back although it is connected.
int Own_Unit(int unit) {
  if (!File_Units::Is_Connected(unit)) return unit;
  const int free = File_Units::Free_Unit();
  return free < 0 ? unit : free;
}

// Writes two rows, the values in the caller's format and their codes below. It reads slots first
// to first + 5, so a first of 20 covers 20 to 25 and all six must exist.
void Six_Coefficients(Data_Model::Engine_Records& R, std::string_view value_format, int p,
                      int first) {
  const Data_Model::Pattern_Record& r = Data_Model::Pattern(R, p);
  float v[6], c[6];
  for (int k = 0; k < 6; ++k) {
    v[k] = r.GLB_Value[first + k];
    c[k] = r.GLB_Code[first + k];
  }
  Out(value_format, v[0], v[1], v[2], v[3], v[4], v[5]);
  Out("(6f12.2)", c[0], c[1], c[2], c[3], c[4], c[5]);
}

}  // namespace Internal

using namespace Internal;

void Stop_If(const Setup_Result& stop) {
  if (stop) Run_Services::Raise_Fault(*stop);
}

// The kind doubles as a count: 2 and above, or -6 and below, give a number of background points,
// while -5 to 1 name a method.
int Nba(Data_Model::Engine_Records& R, int p) {
  return Data_Model::Background_Kind(Data_Model::Pattern(R, p));
}

// The tables are created at the first call and live until the program ends; every caller gets the
// same object and may change it.
Spectrum_Tables& Spectra() {
  static Spectrum_Tables tables;
  return tables;
}

// Starts as the default steps and is returned by reference, so a step can be exchanged before the
// set-up reaches it.
Phase_Steps& Phase_Side() {
  static Phase_Steps steps = Default_Phase_Steps();
  return steps;
}

namespace {

// A phase is in a pattern when it contributes to it.
bool Phase_In_Pattern(Data_Model::Engine_Records& R, int k, int p) {
  return Data_Model::Phase_Pattern(R, k, p).Phase_Contributes != 0;
}

// An empty step is passed over silently, which lets the set-up run with part of the table unset.
template <class F, class... A>
void Call(const F& step, Data_Model::Engine_Records& R, A... a) {
  if (step) step(R, a...);
}

// The patterns are walked twice per phase because Vectors_And_Constraints runs once between them:
// after the cells and profiles of all the phase's patterns, before the reflections of any.
void Phase_Loop(Data_Model::Engine_Records& R) {
  const Phase_Steps& s = Phase_Side();
  for (int k = 1; k <= Data_Model::Global(R).NPHASE; ++k) {
    Call(s.Heading, R, k);
    Call(s.Symmetry_And_Counts, R, k);
    const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
    const int jbt = std::abs(ph.JBT);
    // Atoms are left out for Profile_Matching_Intensities in either sign of JBT, and for
    // Profile_Matching_Scale only without atoms; with Nat = 3 the latter still gets its atom
    // set-up.
    if (!(jbt == Data_Model::Phase_Job::Profile_Matching_Intensities ||
          (jbt == Data_Model::Phase_Job::Profile_Matching_Scale && ph.Nat == 0)))
      Call(s.Atoms, R, k);
    for (int p = 1; p <= Patterns(); ++p)
      if (Phase_In_Pattern(R, k, p)) Call(s.Cell_And_Profiles, R, k, p);
    Call(s.Vectors_And_Constraints, R, k);
    for (int p = 1; p <= Patterns(); ++p)
      if (Phase_In_Pattern(R, k, p)) Call(s.Reflections, R, k, p);
  }
}

// The test is a plain function pointer, so only lambdas without captures can be passed.
bool Any_Pattern(Data_Model::Engine_Records& R, bool (*test)(const Data_Model::Pattern_Record&)) {
  for (int p = 1; p <= Patterns(); ++p)
    if (test(Data_Model::Pattern(R, p))) return true;
  return false;
}

}  // namespace

void Setup_Run_Conditions(Data_Model::Engine_Records& R) {
  // One context serves both the file loop and the points loop, carrying what the first leaves for
  // the second.
  Setup_Context context;
  Setup_Opening(R);
  for (int p = 1; p <= Patterns(); ++p) {
    Setup_Pattern_Files(R, p, context);
    Data_Model::Pattern_Record& r = Data_Model::Pattern(R, p);
    const int nba = Nba(R, p);
    // Set after the pattern's files are handled and before its conditions are written; the flag
    // also covers the two kinds that adjust a background, not just the one read as it stands.
    r.Bkg_From_File = nba == Data_Model::Background::From_File ||
                      nba == Data_Model::Background::Fourier_Filtered ||
                      nba == Data_Model::Background::Polynomial_12;
    Write_Pattern_Conditions(R, p);
  }
  Write_Global_Counts(R);
  Write_Output_Options(R);
  Write_Instrument_Controls(R);
  for (int p = 1; p <= Patterns(); ++p) Setup_Pattern_Points(R, p, context);
  for (int p = 1; p <= Patterns(); ++p) {
    const Data_Model::Pattern_Record& r = Data_Model::Pattern(R, p);
    if (!r.Int_Flag && Data_Model::More_Background_Profiles(r.MORE))
      Stop_If(Read_Background_Profiles(R, p));
  }
  for (int p = 1; p <= Patterns(); ++p)
    if (!Data_Model::Pattern(R, p).Int_Flag) Compute_Background(R, p);
  for (int p = 1; p <= Patterns(); ++p) {
    // Comes after the points, because Setup_Pattern_Points may take a refined wavelength, and
    // before the index, which is chosen from Lambda1.
    Stop_If(Check_Wavelengths(R, p));
    Set_Wavelength_Index(R, p);
  }

  Phase_Loop(R);
  const Phase_Steps& s = Phase_Side();
  if (Any_Pattern(R, [](const Data_Model::Pattern_Record& r) {
        return r.IXUNIT == Data_Model::X_Unit::Integrated_Intensities;
      }))
    Call(s.Wavelength_Histogram, R);
  // The result matters here, so Call cannot be used: false ends the set-up without limits, names
  // or final checks, while an unset step counts as success.
  if (s.Codes_Again && !s.Codes_Again(R)) return;
  Call(s.Parameter_Limits, R);
  const int cry = Data_Model::Global(R).ICRYG;
  if (cry == 2 || cry == 3) Call(s.Global_Optimisation_Settings, R);
  Call(s.Parameter_Names, R);
  // A single pattern of such a job type skips the final checks for the whole run, not just for
  // itself.
  if (Any_Pattern(R, [](const Data_Model::Pattern_Record& r) {
        return std::abs(r.JOBTYP) > Data_Model::Job_Type::Neutron;
      }))
    return;
  Call(s.Final_Checks, R);
}

void Setup_Run_Conditions() { Setup_Run_Conditions(Data_Model::Records()); }

}  // namespace Run_Setup
