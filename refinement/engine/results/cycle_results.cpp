// The frame of one cycle's results: the switches, the header, the order of
// the blocks, the common step that applies a slot's shift, and the closing
// lines.
#include "engine/data_model/engine_codes.h"
#include "engine/results/cycle_results.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine_results_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Results {

namespace {

using Data_Model::Arrays;

// True when the phase contributes to at least one pattern that is itself in use; a contribution to
// an unused pattern does not count.
bool Phase_In_Use(Data_Model::Engine_Records& R, int phase) {
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p)
    if (Data_Model::Phase_Pattern(R, phase, p).Phase_Contributes != 0 &&
        Profiles::Pattern_In_Use(R, p))
      return true;
  return false;
}

}  // namespace

// Applies the shift of refined parameter k to one value, where m is the value's multiplier in the
// constraint and R a factor on the shift. With VX = 0.2, R = 0.8 and m = 0.5 the shift is 0.08; a
// diagonal RJAC of 0.04 gives sigma = 0.2 * 0.5 = 0.1. A k outside 1 to n_refined marks a value
// that is not refined, and it is returned unchanged.
Triple Cycle_Context::Apply(float& value, int k, float m, float R,
                            const std::function<void(float& value, Triple& t)>& check) {
  Triple t;
  if (k < 1 || k > n_refined) {
    t.value = value;
    return t;
  }
  Data_Model::Dynamic_Arrays& A = Arrays();
  // The outer absolute value keeps sigma positive for a negative multiplier, while the shift below
  // keeps its sign.
  t.sigma = std::abs(std::sqrt(std::abs(A.RJAC(k, k))) * m);
  t.shift = R * A.VX(k) * m;
  // Under limits the shift goes through Apply_Parameter_Shift, which is also handed the clipped
  // counter. The check callback is used only without limits, and since it may change the value,
  // t.value is read again after it.
  if (limits)
    Apply_Parameter_Shift(value, t.shift, m, k, clipped);
  else
    value += t.shift;
  t.value = value;
  if (check && !limits) {
    check(value, t);
    t.value = value;
  }
  // Several values can share one k. The first with a positive multiplier supplies the listed
  // value, sigma and shift; later ones are still shifted but do not overwrite them.
  if (!published[static_cast<std::size_t>(k)] && m > 0.0f) {
    A.VALX(k) = value;
    A.SVALX(k) = t.sigma;
    A.DVX(k) = t.shift;
    published[static_cast<std::size_t>(k)] = 1;
  }
  return t;
}

void Cycle_Context::L(const std::string& line) const {
  if (out_listing) File_Units::Write_Line(listing, line);
}
void Cycle_Context::S(const std::string& line) const {
  if (out_summary) File_Units::Write_Line(summary, line);
}
// Needs both a summary pass and a connected file, since rpa is 0 when there is none.
void Cycle_Context::P(const std::string& line) const {
  if (out_summary && rpa != 0) File_Units::Write_Line(rpa, line);
}
void Cycle_Context::L(const std::vector<std::string>& lines) const {
  for (const std::string& l : lines) L(l);
}
void Cycle_Context::S(const std::vector<std::string>& lines) const {
  for (const std::string& l : lines) S(l);
}
void Cycle_Context::P(const std::vector<std::string>& lines) const {
  for (const std::string& l : lines) P(l);
}

// Runs the same step on the shared engine records.
void Cycle_Results(int cycle, bool final_pass, const Profiles::Cycle_State* state) {
  Cycle_Results(Data_Model::Records(), cycle, final_pass, state);
}

// The order of the blocks matters: shifts are applied while the phase and pattern results are
// written, so the count of clipped parameters and the Bragg factors come after them.
void Cycle_Results(Data_Model::Engine_Records& R, int cycle, bool final_pass,
                   const Profiles::Cycle_State* state) {
  Data_Model::Global_Control& g = Data_Model::Global(R);
  const int npat = Data_Model::Limits().NPAT;
  Cycle_Context c;
  // The summary is written on the last planned cycle or on convergence. The listing is written
  // then too, and on the other cycles only if ISHOR is 0.
  c.out_summary = cycle == g.NCY || final_pass;
  c.out_listing = c.out_summary || g.ISHOR == 0;
  c.listing = Run_Services::Run_File_Unit(2);
  c.summary = Run_Services::Summary_Unit();
  const int rpa = Run_Services::Run_File_Unit(4);
  c.rpa = Data_Model::Rpa_File(g.JCIL) && File_Units::Is_Connected(rpa) ? rpa : 0;
  c.n_refined = g.NREF_Count;
  // Starts afresh each cycle, so Apply publishes each parameter again. The extra element lets it
  // be indexed by the 1-based k.
  c.published.assign(static_cast<std::size_t>(std::max(g.NREF_Count, 0)) + 1, 0);
  c.limits = g.NRELL != 0;
  // Clears the marks of the previous cycle before any shift of this one is applied.
  if (c.limits)
    for (int k = 1; k <= g.NREF_Count; ++k) Arrays().IANA(k) = 0;

  c.L(" " + std::string(120, '+'));
  c.L("");
  c.L(Format_IO::Write("(a,i4)", " => CYCLE No.: ", cycle));
  if (final_pass) {
    Run_Services::Observer().Screen(" ");
    Run_Services::Observer().Screen_Values(" Convergence reached at this CYCLE !!!!: CYCLE No.",
                                           cycle, 0.0f, 1);
    File_Units::Write_Line(c.listing, " =>  Convergence reached at this CYCLE !!!!");
    File_Units::Write_Line(c.listing, " =>  Parameter shifts set to zero");
  }
  c.S(Format_IO::Write_Records("(/,a,/)", " ==> RESULTS OF REFINEMENT:"));
  c.S(Format_IO::Write_Records("(/,a,i4,/)", " => No. of fitted parameters: ", g.NREF_Count));
  if (g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement)
    for (int p = 1; p <= npat; ++p)
      if (Profiles::Pattern_In_Use(R, p) && !Data_Model::Pattern(R, p).Int_Flag)
        Agreement::Pattern_Statistics(R, p);

  // Phases come before the pattern-wide parameters. For a k shared by both, Apply therefore
  // publishes the phase's value if its multiplier is positive.
  for (int ph = 1; ph <= g.NPHASE; ++ph)
    if (Phase_In_Use(R, ph)) Phase_Results(R, c, ph);

  for (int p = 1; p <= npat; ++p) {
    const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
    // A pattern flagged Int_Flag is passed over unless its IXUNIT is integrated intensities. Such
    // a pattern gets its global results but no reliability factors, which the test below
    // withholds.
    if (!Profiles::Pattern_In_Use(R, p) ||
        (pr.Int_Flag && pr.IXUNIT != Data_Model::X_Unit::Integrated_Intensities))
      continue;
    Global_Results(R, c, p);
    if (pr.IXUNIT != Data_Model::X_Unit::Integrated_Intensities)
      Agreement::Reliability_Factors(
          R, p, c.out_listing, c.out_summary, cycle,
          pr.IWGT == Data_Model::Weight_Scheme::Maximum_Likelihood ? "M.L." : "L.S.");
  }
  Linear_Restraint_Results(R, c);

  // Placed after the blocks that apply shifts, because c.clipped is complete only then.
  if (c.out_listing && c.limits && c.clipped > 0)
    Report_Parameters_Out_Of_Limits(c.out_summary, c.clipped);
  const std::string chi2_line = Format_IO::Write(
      "(a,e10.3)", " => Global user-weigthed Chi2 (Bragg contrib.): ", g.Chi2_Final);
  c.L("");
  c.L(chi2_line);
  c.S("");
  c.S(chi2_line);
  Run_Services::Observer().Screen_Values(" => Global user-weigthed Chi2 (Bragg contrib.): ", 0,
                                         g.Chi2_Final, 2);
  // Called on every cycle, whether or not the listing is on, because it also updates R_Bragg and,
  // in profile matching, FF.
  Agreement::Bragg_R_Factors(R, c.out_listing, cycle, state);
  // Comes last, after the agreement factors have been computed with the present background. Only
  // profile patterns with a Fourier-filtered background take part. The length handed over is four
  // times the rounded window plus the points: a window of 50.4 and 1000 points give 4 * 1050 =
  // 4200.
  for (int p = 1; p <= npat; ++p) {
    const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
    if (Profiles::Pattern_In_Use(R, p) && !pr.Int_Flag &&
        Data_Model::Background_Kind(pr) == Data_Model::Background::Fourier_Filtered &&
        g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement)
      Profiles::Fourier_Filter_Driver(
          Data_Model::Run_Pattern_Calculation(R, p),
          4 * (static_cast<int>(std::lround(pr.Fourier_Window)) + pr.NPTS));
  }
}

}  // namespace Results
