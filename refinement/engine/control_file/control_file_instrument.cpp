// Output flags, instrument lines, cycles and ranges, background points,
// excluded regions and additional scattering factors.
#include <algorithm>
#include <cmath>
#include <vector>

#include "control_file_internal.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/setup_base/init_globals.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Reads the lines from the output flags to the additional scattering factors into the pattern and
// global records. Read_Instrument_Blocks runs the steps in file order, and what one step stores
// decides which lines the next expects: the run kind, the abscissa unit and Int_Flag all make
// lines appear or drop out. Between the output flags and the instrument lines the flags are
// adjusted to the kind of run. The pattern count is asked for afresh from the limits, because the
// head of the file may have cut it to 1.
int Patterns() { return Limits().NPAT; }

// Called right after the output flags of a pattern are read, since the name line, when there is
// one, follows them directly.
bool Read_Spr_Name(Data_Model::Engine_Records& R, Pcr_Lines& lines, int p) {
  Pattern_Record& r = Pattern(R, p);
  // A pattern with a resolution file gets IPC 1 unless the file gave another value.
  if (r.IRESO != Resolution_Kind::None && r.IPC == 0) r.IPC = 1;
  // Of the two decomposition outputs, one is named after the control file and reads nothing; the
  // other takes its name from the next line that is not a comment.
  if (r.IOT == Point_Output::Decomposition)
    r.Spr_File = Trim_Right(Run_Services::Front_End().pcr_code);
  if (r.IOT != Point_Output::Decomposition_Named) return true;
  std::string text, name;
  do {
    if (!lines.Line(text))
      return Fault({With_Number(" Error reading the name of *.spr file of pattern ", p)});
    name = Adjusted(text);
  } while (!name.empty() && name[0] == '!');
  r.Spr_File = name;
  return true;
}

// With several patterns the common flags have a line of their own, and each pattern's line is
// followed by its *.spr name before the next pattern begins. The single-pattern layout mixes the
// same flags in one line of 17 values, in another order.
bool Read_Output_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines) {
  Global_Control& g = Global(R);
  if (!g.Single_Pattern_Layout) {
    if (!lines.Numbers("iiiiii", g.MAT, g.NXT, g.NLIN, g.JCIL, g.JSY, g.ISHOR)) return false;
    for (int p = 1; p <= Patterns(); ++p) {
      Pattern_Record& r = Pattern(R, p);
      if (!lines.Numbers("iiiiiiiiiii", r.IOT, r.IPL, r.IPC, r.LST1, r.LST2, r.LST3, r.PL_PRF,
                         r.INSTR, r.JLKH, r.JFOU, r.IANALY))
        return false;
      if (!Read_Spr_Name(R, lines, p)) return false;
    }
  } else {
    Pattern_Record& r = Pattern(R, 1);
    if (!lines.Numbers("iiiiiiiiiiiiiiiii", r.IOT, r.IPL, r.IPC, g.MAT, g.NXT, r.LST1, r.LST2,
                       r.LST3, g.NLIN, r.PL_PRF, r.INSTR, g.JCIL, g.JSY, r.JLKH, r.JFOU, g.ISHOR,
                       r.IANALY))
      return false;
    if (!Read_Spr_Name(R, lines, 1)) return false;
  }
  // The restraint count is checked here, where it is read, so that no later step meets a count
  // beyond N_LINC.
  if (g.NLIN < 0 || g.NLIN > N_LINC)
    return Fault({" Number of linear restraints (NLI) outside 0.." +
                  Format_IO::Write("(i0,a,i6)", N_LINC, ":", g.NLIN)});
  return true;
}

// The rules are applied one after the other, and the later ones win: the sequential settings
// override what the run kind set. No line is read here.
void Apply_Run_Kind_Rules(Data_Model::Engine_Records& R, std::optional<int> plot_request) {
  Global_Control& g = Global(R);
  // An absent request compares unequal to 1 and leaves the flags alone. When no pattern asks for
  // the plot, the first one is made to.
  if (plot_request == 1) {
    bool redrawn = false;
    // -4 asks for the redraw too (with the stop-request file); turning it
    // into 4 would lose the stop-file check and write 4 into the control
    // file that the run writes back.
    for (int p = 1; p <= Patterns(); ++p)
      redrawn = redrawn || std::abs(Pattern(R, p).LST2) == Cycle_Output::Plot;
    if (!redrawn) Pattern(R, 1).LST2 = Cycle_Output::Plot;
  }
  // Tests the magnitude, so a negative run kind of this size counts too. The loop covers all
  // records, including those beyond the pattern count.
  if (std::abs(g.ICRYG) >= Run_Kind::Monte_Carlo) {
    for (Pattern_Record& r : R.Patterns) {
      r.IPL = 0;
      r.IPC = 1;
      r.LST1 = r.LST3 = r.JLKH = r.IANALY = 0;
    }
    g.MAT = 0;
    g.ISHOR = 0;
  }
  if (g.ICRYG == Run_Kind::Integrated_Intensities) {
    // Noted before the count is cut to 1, so that the next reset still covers the phases of the
    // original count.
    Run_Setup::Note_Records_In_Use(R, {.phases = g.NPHASE});
    g.NPHASE = 1;
    int& job = Pattern(R, 1).JOBTYP;
    // The three refinement job types become their calculation counterparts; another type, such as
    // one that is a calculation already, stays as it is.
    job = job == Job_Type::Xray       ? Job_Type::Xray_Calculation
          : job == Job_Type::Neutron  ? Job_Type::Neutron_Calculation
          : job == Job_Type::Electron ? Job_Type::Electron_Calculation
                                      : job;
  }
  if (Run_Services::Front_End().sequential_mode != 0) {
    // Another choice of parameter output made in the file is kept.
    if (g.JCIL == Parameter_Output::Cif || g.JCIL == Parameter_Output::None)
      g.JCIL = Parameter_Output::Sequential;
    g.JSY = 0;
    for (Pattern_Record& r : R.Patterns) {
      r.IOT = r.IPL = 0;
      r.IPC = 1;
      r.LST1 = r.LST3 = r.JLKH = r.JFOU = r.IANALY = 0;
    }
    g.MAT = 0;
    g.NXT = 1;
    g.ISHOR = 1;
  }
}

bool Read_Wavelength_Line(Data_Model::Engine_Records& R, Pcr_Lines& lines, int p) {
  Pattern_Record& r = Pattern(R, p);
  // These five are read into locals because the resolution file may have supplied its own values,
  // which the line must not overwrite. The other values go straight into the record.
  float lambda1 = 0, lambda2 = 0, ratio = 0, cthm = 0, rpolarz = 0;
  if (!lines.Numbers("ffffffffff", lambda1, lambda2, ratio, r.Bkpos, r.Wdt, cthm, r.muR, r.AsyLim,
                     rpolarz, r.muR_2nd))
    return false;
  const bool irf = r.IRESO != Resolution_Kind::None;
  if (!irf || !r.Resolution.Wave_From_Irf) {
    r.Lambda1 = lambda1;
    r.Lambda2 = lambda2;
    r.Ratio[2] = ratio;
  }
  if (!irf || !r.Resolution.Cthm_From_Irf) r.Cthm = cthm;
  if (!irf || !r.Resolution.Rpolarz_From_Irf) r.Rpolarz = rpolarz;
  // The sign of muR selects the correction and is then dropped: -0.8 gives Cylinder_Lobanov with
  // 0.8, while 0.8 gives Transmission or Cylinder_Hewat according to ILOR. From 0 to 1e-4 the
  // correction stays as it stood.
  if (r.muR < 0.0f) {
    r.Iabscor = Absorption_Correction::Cylinder_Lobanov;
    r.muR = -r.muR;
  } else if (r.muR > 1e-4f) {
    r.Iabscor = r.ILOR == Lorentz_Geometry::Transmission ? Absorption_Correction::Transmission
                                                         : Absorption_Correction::Cylinder_Hewat;
  }
  // The sign of the ratio is a flag as well: -0.5 sets Lambda2_UVW to 1 and leaves the ratio 0.5.
  // The flag has to be taken before the magnitude.
  r.Lambda2_UVW = r.Ratio[2] < 0.0f ? 1 : 0;
  r.Ratio[2] = std::fabs(r.Ratio[2]);
  r.Ratio[1] = 1.0f;
  // A second wavelength without its own muR takes that of the first. This comes after muR has lost
  // its sign, so -0.8 is passed on as 0.8.
  if (r.Ratio[2] > 0.0f && r.Ratio[2] < 1.0f && r.muR_2nd < 1e-9f) r.muR_2nd = r.muR;
  // Values below 3, including a zero in the file, are raised to 3.
  r.Wdt = std::max(r.Wdt, 3.0f);
  // The VARY and FIX lines follow the instrument line, so they have to be read before the test for
  // "ratio" below.
  Read_Vary_Fix_Lines(R, lines, p);
  if (Vary_Has(R, p, "ratio")) {
    // The slot gets the ratio after its sign has been removed, and the code 1 frees it.
    r.GLB_Value[Data_Model::Global_Slot::Ratio] = r.Ratio[2];
    r.GLB_Code[Data_Model::Global_Slot::Ratio] = 1.0f;
  }
  return true;
}

bool Read_Instrument_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines) {
  const Global_Control& g = Global(R);
  // The reset before a reading leaves the kept VARY and FIX lines alone:
  // a pattern has those of this file or none.
  for (Pattern_Record& r : R.Patterns) {
    r.Vary_Line.clear();
    r.Fix_Line.clear();
    r.Vary_Flag = r.Fix_Flag = false;
  }
  // Such a run has no instrument lines; the whole intensity goes to the first wavelength.
  if (g.ICRYG != Run_Kind::Pattern_Refinement &&
      Pattern(R, 1).IXUNIT != X_Unit::Integrated_Intensities) {
    for (Pattern_Record& r : R.Patterns) r.Ratio = {1.0f, 0.0f};
    return true;
  }
  for (int p = 1; p <= Patterns(); ++p) {
    Pattern_Record& r = Pattern(R, p);
    // Tested before Int_Flag, which Read_Flag_Lines may have set for pattern 1: in the other order
    // a Laue pattern would skip its block, and the lines of the block would be taken for the next
    // ones.
    if (r.IXUNIT == X_Unit::Integrated_Intensities) {
      if (!Read_Laue_Block(R, lines, p)) return false;
    } else if (r.Int_Flag) {
      continue;
    } else if (r.IXUNIT == X_Unit::Time_Of_Flight || r.IXUNIT == X_Unit::Energy) {
      // Time-of-flight and energy patterns have a short line with no wavelengths; the wavelengths
      // and ratios are set to 1 below.
      if (!lines.Numbers("ffi", r.Bkpos, r.Wdt, r.Iabscor)) return false;
      Read_Vary_Fix_Lines(R, lines, p);
      r.Lambda1 = r.Lambda2 = 1.0f;
      r.Ratio = {1.0f, 1.0f};
      if (r.IXUNIT == X_Unit::Time_Of_Flight) {
        // Replaces the column-block profile file by the tabbed one, and uses the tabbed one for a
        // neutron calculation whatever the file asked for.
        if (std::abs(r.JOBTYP) == Job_Type::Neutron_Calculation ||
            r.PL_PRF == Profile_File::Column_Blocks)
          r.PL_PRF = Profile_File::Tabbed;
        // A profile function outside these four is replaced by Tof_Btb_Gauss for time of flight;
        // energy patterns keep theirs.
        if (r.NPROF != Profile::Tch_Pseudo_Voigt &&
            r.NPROF != Profile::Tof_Btb_Gauss &&
            r.NPROF != Profile::Tof_Btb_Gauss_Crossover && r.NPROF != Profile::Tof_Btb_Pseudo_Voigt)
          r.NPROF = Profile::Tof_Btb_Gauss;
      }
    } else if (!Read_Wavelength_Line(R, lines, p)) {
      return false;
    }
  }
  return true;
}

// The range line's five values; with a resolution file that gave a range
// of its own, the larger of each pair.  (Without one, the values standing
// are the defaults, which must not widen the user's range or step.)
void Take_Range(Pattern_Record& r, const float (&range)[5]) {
  // The order is that of the values on the line. With 10, 0.02, 120 in the control file and 5,
  // 0.05, 150 from the resolution file, the result is 10, 0.05, 150.
  float* fields[5] = {&r.Thmin, &r.Step, &r.Thmax, &r.PSD, &r.Sent0};
  const bool widen = r.IRESO != Resolution_Kind::None && r.Resolution.Range_From_Irf;
  for (int k = 0; k < 5; ++k) *fields[k] = widen ? std::max(range[k], *fields[k]) : range[k];
}

bool Read_Cycles_And_Ranges(Data_Model::Engine_Records& R, Pcr_Lines& lines) {
  Global_Control& g = Global(R);
  float range[5] = {};
  if (!g.Single_Pattern_Layout) {
    if (!lines.Numbers("ifffff", g.NCY, g.Eps, g.R_at, g.R_an, g.R_pr, g.R_gl)) return false;
    for (int p = 1; p <= Patterns(); ++p) {
      // A pattern with Int_Flag has no range line in the file.
      if (Pattern(R, p).Int_Flag) continue;
      if (!lines.Numbers("fffff", range[0], range[1], range[2], range[3], range[4])) return false;
      Take_Range(Pattern(R, p), range);
    }
  } else {
    // In this layout the range stands on the same line as the cycles and is read for a Laue
    // pattern too, though not used for it.
    if (!lines.Numbers("iffffffffff", g.NCY, g.Eps, g.R_at, g.R_an, g.R_pr, g.R_gl, range[0],
                       range[1], range[2], range[3], range[4]))
      return false;
    // A Laue pattern's range is that of its block.
    if (Pattern(R, 1).IXUNIT != X_Unit::Integrated_Intensities) Take_Range(Pattern(R, 1), range);
  }
  // A missing or tiny limit becomes 0.01, while 0.005 stays as given.
  if (g.Eps < 0.001f) g.Eps = 0.01f;
  // At least one cycle is run, also when the file gives 0.
  g.NCY = std::max(g.NCY, 1);
  return true;
}

// The interpolation runs from point to point in the order of the
// positions: points given out of order are put in order, each with its
// height and code (the background went back and forth between them).
void Sort_Background_Points(Pattern_Record& r) {
  const int n = r.NBCKGD;
  bool ordered = true;
  // Equal positions count as ordered, so a list with duplicates is not rearranged for their sake.
  // Zero or one point returns here as well.
  for (int k = 2; k <= n; ++k) ordered = ordered && !(r.Bkg_Position[k] < r.Bkg_Position[k - 1]);
  if (ordered) return;
  struct Point {
    float position, height, code;
  };
  std::vector<Point> sorted;
  // Position, height and code are gathered first and written back afterwards, because writing in
  // place would overwrite points not yet moved.
  for (int k = 1; k <= n; ++k)
    sorted.push_back({r.Bkg_Position[k], r.GLB_Value[Data_Model::Global_Slot::Bkg_Point(k)],
                      r.GLB_Code[Data_Model::Global_Slot::Bkg_Point(k)]});
  // A stable sort, so that points at the same position keep the order of the file.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Point& a, const Point& b) { return a.position < b.position; });
  for (int k = 1; k <= n; ++k) {
    const Point& q = sorted[static_cast<std::size_t>(k - 1)];
    r.Bkg_Position[k] = q.position;
    r.GLB_Value[Data_Model::Global_Slot::Bkg_Point(k)] = q.height;
    r.GLB_Code[Data_Model::Global_Slot::Bkg_Point(k)] = q.code;
  }
}

bool Read_Background_Points(Data_Model::Engine_Records& R, Pcr_Lines& lines, int p) {
  Pattern_Record& r = Pattern(R, p);
  if (r.Bkpos <= 0.0f) r.Bkpos = (r.Thmax - r.Thmin) / 2.0f;
  if (r.Int_Flag) return true;
  // Puts the sign that Read_Head split off back on the count. 2 or more and -6 or less mean a list
  // of points: 8 and -6 do, while 1, 0 and -5 read no point lines here.
  const int signed_nba = r.NBCKGD * r.NBCKGD_Sign;
  const bool points = (signed_nba >= 2) || signed_nba <= -6;
  // The cycles tabulate such a background from the heights of its points
  // and give each height its derivative.
  r.Background_Interpolated = points;
  if (points)
    for (int k = 1; k <= r.NBCKGD; ++k) {
      if (!lines.Numbers("fff", r.Bkg_Position[k],
                         r.GLB_Value[Data_Model::Global_Slot::Bkg_Point(k)],
                         r.GLB_Code[Data_Model::Global_Slot::Bkg_Point(k)]))
        return false;
      // One code above 0.5 in magnitude is enough to mark the background as refined.
      if (std::fabs(r.GLB_Code[Data_Model::Global_Slot::Bkg_Point(k)]) > 0.5f) r.Bkg_Refined = true;
    }
  if (points) Sort_Background_Points(r);
  // The excluded regions are read for the other background kinds too, and before the VARY test,
  // which asks whether a point lies in one.
  for (int k = 1; k <= r.NEXCRG; ++k)
    if (!lines.Numbers("ff", r.Excl_Low[k], r.Excl_High[k])) return false;
  // "backgd" frees or fixes the heights of the background points; the
  // other background kinds have their own keywords ("back_").
  if (!points) return true;
  // Points that have a code of their own keep it, and points in an excluded region are not freed.
  if (Vary_Has(R, p, "backgd")) {
    for (int k = 1; k <= r.NBCKGD; ++k)
      if (!In_Excluded_Region(r, r.Bkg_Position[k]) &&
          std::fabs(r.GLB_Code[Data_Model::Global_Slot::Bkg_Point(k)]) < 0.05f)
        r.GLB_Code[Data_Model::Global_Slot::Bkg_Point(k)] = 1.0f;
    r.Bkg_Refined = true;
  }
  // Comes after VARY, so a pattern that names the keyword in both lines ends with its heights
  // fixed.
  if (Fix_Has(R, p, "backgd")) {
    for (int k = 1; k <= r.NBCKGD; ++k) r.GLB_Code[Data_Model::Global_Slot::Bkg_Point(k)] = 0.0f;
    r.Bkg_Refined = false;
  }
  return true;
}

// The number of lines of an entry depends on its kind, on the radiation and on the sign of NSCAT,
// so a wrong choice here would put all later lines out of step.
bool Read_Scattering_Entry(Data_Model::Engine_Records& R, Pcr_Lines& lines, int p,
                           Scat_Entry_Record& e) {
  const Pattern_Record& r = Pattern(R, p);
  if (!lines.Numbers("4ffi", e.Name, e.Values[1], e.Values[2], e.Kind)) return false;
  const bool neutron = std::abs(r.JOBTYP) == Job_Type::Neutron ||
                       std::abs(r.JOBTYP) == Job_Type::Neutron_Calculation;
  // These entries are complete with their first line.
  if (e.Kind == 2 || (neutron && e.Kind == 0)) return true;
  if (e.Kind == 0) e.Name = ORBX_Text::Lower_Case_Copy(e.Name);
  // A negative NSCAT gives a table of x and y instead of coefficients.
  if (r.NSCAT < 0) {
    e.Point_Count = 0;
    while (e.Point_Count < Max_Scat_Table_Points) {
      float x = 0.0f, y = 0.0f;
      if (!lines.Numbers("ff", x, y)) return false;
      // A first value of -100 closes the table and is not stored as a point.
      if (std::fabs(x + 100.0f) < 1e-4f) return true;
      ++e.Point_Count;
      e.Table_X[e.Point_Count] = x;
      e.Table_Y[e.Point_Count] = y;
    }
    return true;
  }
  // A coefficient line whose third value is zero does not end the entry.
  constexpr int Max_Coefficient_Lines = 60;
  for (int line = 1;; ++line) {
    // All lines go into the same nine slots, so the last line read is the one that remains.
    Slots<float, Scat_Coefficients>& c = e.Coefficients;
    if (!lines.Numbers("fffffffff", c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]))
      return false;
    if (std::fabs(c[3]) > 1e-6f) return true;
    // Without this bound, a run of lines with a zero third value would be read as coefficients
    // until the file ended.
    if (line >= Max_Coefficient_Lines) return Fault({" Too many scattering factor entries "});
  }
}

bool Read_Scattering_Factors(Data_Model::Engine_Records& R, Pcr_Lines& lines) {
  for (int p = 1; p <= Patterns(); ++p) {
    Pattern_Record& r = Pattern(R, p);
    // The magnitude is the number of entries and the sign their form. The number is checked before
    // it indexes the entries.
    const int n = std::abs(r.NSCAT);
    if (n > N_SPE)
      return Fault({With_Number(" Too many additional scattering factors (Nsc) for Pattern#", p),
                    Format_IO::Write("(a,i4,a,i3)", " Nsc:", r.NSCAT, "   maximum:", N_SPE)});
    for (int k = 1; k <= n; ++k)
      if (!Read_Scattering_Entry(R, lines, p, r.Scat_Entry[k])) return false;
  }
  return true;
}

}  // namespace

// The steps cannot change places: the run-kind rules need the output flags, and the background
// step uses the ranges for a default Bkpos and the VARY and FIX lines for its codes.
bool Read_Instrument_Blocks(Data_Model::Engine_Records& R, Pcr_Lines& lines,
                            std::optional<int> plot_request) {
  if (!Read_Output_Lines(R, lines)) return false;
  Apply_Run_Kind_Rules(R, plot_request);
  if (!Read_Instrument_Lines(R, lines)) return false;
  if (!Read_Cycles_And_Ranges(R, lines)) return false;
  // Other kinds of run have no background or excluded-region lines to read.
  if (Global(R).ICRYG == Run_Kind::Pattern_Refinement)
    for (int p = 1; p <= Patterns(); ++p)
      if (!Read_Background_Points(R, lines, p)) return false;
  return Read_Scattering_Factors(R, lines);
}

}  // namespace Control_File
