// The time-of-flight resolution look-up file "TOF_irf_file.irf" of a run
// whose time-of-flight patterns have no resolution file: per bank, the
// refined Gaussian variance, Lorentzian width, rise and decay constants and
// shift at the distinct d-spacings of the listed reflections, in the
// keyword layout of the resolution file.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/final_output/final_output.h"
#include "engine/profiles/profiles.h"
#include "engine/run/run_fault.h"
#include "final_output_internal.h"
#include "text_math/file_units.h"

namespace Final_Output {

namespace {

using Detail::Put;
namespace Profile = Data_Model::Profile;
namespace G_Slot = Data_Model::Global_Slot;

// Open_Tof_Irf_File and Tof_Irf_Bank_Start share this test, so the file exists exactly when at
// least one pattern will get a bank in it.
bool Flagged(const Data_Model::Pattern_Record& pr) {
  return pr.IRESO == Data_Model::Resolution_Kind::None &&
         pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight;
}

// Phases that fail this give no rows, though the head and end of their pattern's bank are still
// written. The job is compared by its absolute value, so both signs of the nuclear and magnetic
// job are left out.
bool Tof_Layout(const Data_Model::Phase_Record& ph, const Data_Model::Phase_Pattern_Record& pp) {
  const int npr = pp.Npr;
  return (npr == Profile::Tch_Pseudo_Voigt || npr == Profile::Tof_Btb_Gauss ||
          npr == Profile::Tof_Btb_Gauss_Crossover || npr == Profile::Tof_Btb_Pseudo_Voigt) &&
         ph.Nvk == 0 && std::abs(ph.JBT) != Data_Model::Phase_Job::Nuclear_Magnetic;
}

}  // namespace

// Comes first, before the bank calls: start, rows for each phase, end, and at last the close. If
// no pattern qualifies, the unit stays 0, the later calls write nothing, and a file of that name
// from an earlier run is left as it is.
void Open_Tof_Irf_File(Data_Model::Engine_Records& R, Tof_Irf_File& f, int patterns) {
  f = {};
  bool any = false;
  for (int p = 1; p <= patterns; ++p) any = any || Flagged(Data_Model::Pattern(R, p));
  if (!any) return;
  f.unit = File_Units::Free_Unit();
  if (File_Units::Open_Replacing(f.unit, Tof_Irf_File::Name,
                                 {.status = File_Units::Status::Replace,
                                  .action = File_Units::Action::Write}) != 0)
    Run_Services::Fatal_Stop(std::string(" => Error opening file: ") + Tof_Irf_File::Name + " " +
                             File_Units::Last_Error());
  Put(f.unit, "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  Put(f.unit, "! To be used with function NPROF=9 in Kestrano (Res=5)");
}

void Tof_Irf_Bank_Start(Data_Model::Engine_Records& R, Tof_Irf_File& f, int p) {
  // Clearing the pattern before the test makes the rows and end calls do nothing for a pattern
  // without a bank, as patterns count from 1.
  f.pattern = 0;
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  if (f.unit == 0 || !Flagged(pr)) return;
  f.pattern = p;
  f.rows = 0;
  f.last_d = 0.0f;
  const auto& G = pr.GLB_Value;
  const Data_Model::Resolution_Record& res = pr.Resolution;
  Put(f.unit, "(a,i2)", "! ----------------------------------------------------  Bank", p);
  Put(f.unit, "!  Type of profile function: back-to-back expon * pseudo-Voigt");
  Put(f.unit, "NPROF   9");
  Put(f.unit, "!       Tof-min(us)       step      Tof-max(us)");
  Put(f.unit, "(a,3f14.5)", "TOFRG", pr.Thmin, pr.Step, pr.Thmax);
  Put(f.unit, "!             Zero        Dtt1              Dtt2");
  // Each constant is the refined global value plus the one of the resolution record.
  Put(f.unit, "(a,3f14.5)", "ZD2TOF", G[G_Slot::Zero] + res.Zero_i, G[G_Slot::Dtt1] + res.Dtt1_i,
      G[G_Slot::Dtt2] + res.Dtt2_i);
  Put(f.unit, "!     TOF-TWOTH of the bank");
  Put(f.unit, "(a,f12.3)", "TWOTH", pr.Bank_Angle);
  Put(f.unit, "(a,i2)",
      "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for "
      "pattern #",
      p);
  Put(f.unit,
      "LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by editing NPOINTS "
      "below");
}

// Adds one phase's reflections to the open bank. The row count and the last d-spacing live in f
// and carry over from phase to phase, so a later phase adds only rows beyond the largest d already
// listed.
void Tof_Irf_Rows(Data_Model::Engine_Records& R, Tof_Irf_File& f, int p, int k,
                  const Phase_Agreement& a) {
  if (f.pattern != p) return;
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
  if (pr.IPC == 0 || !Tof_Layout(ph, pp)) return;
  const float dtt1 = pr.GLB_Value[G_Slot::Dtt1] + pr.Resolution.Dtt1_i;
  for (const Reflection_Result& r : a.reflections) {
    const int X = r.X;
    // Reflections of the second wavelength are listed only when IPC is at least 2.
    if (Profiles::Decode_Reflection(A.IREFS(X, p)).wavelength == 2 && pr.IPC < 2) continue;
    const float d = A.REFS(X, 4, p);
    // A row needs a d more than 0.001 above the last one written, which keeps the table rising.
    // After 1.0000, 1.0008 is passed over and 1.0012 is written, since skipped reflections do not
    // move last_d. The negated form also drops a d that is not a number.
    if (!(d > f.last_d + 0.001f)) continue;
    // For this profile the shift is what REFS slot 2 holds beyond the linear part Dtt1 x d; the
    // other profiles start from zero.
    float shift = pp.Npr == Profile::Tof_Btb_Gauss_Crossover ? A.REFS(X, 2, p) - dtt1 * d : 0.0f;
    // Marked reflections add the phase's own shift, chosen by the code in ICOD.
    if (A.SPEC_REF(X, p)) shift += pp.Phase_Values[Data_Model::Phase_Slot::Special_Shift(A.ICOD(X, p))];
    Put(f.unit, "(f12.5,5f14.5)", d, A.HALFG(X, p), A.HALFL(X, p), A.REFS(X, 5, p),
        A.REFS(X, 6, p), shift);
    ++f.rows;
    f.last_d = d;
  }
}

// The number of rows is known only now, so it follows the table, and the text tells the user to
// move it into the list's head line by hand.
void Tof_Irf_Bank_End(Tof_Irf_File& f, int p) {
  if (f.pattern != p) return;
  Put(f.unit, "(a,i6,a)", "NPOINTS", f.rows,
      "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
  Put(f.unit, "END");
  f.pattern = 0;
}

void Close_Tof_Irf_File(Tof_Irf_File& f) {
  if (f.unit != 0) File_Units::Close(f.unit);
  // The reset puts the unit back to 0, so a second close does nothing.
  f = {};
}

}  // namespace Final_Output
