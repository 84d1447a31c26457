// Pattern loop B of the run set-up: the heading of each pattern, its
// global parameters (zero point, refined wavelength, microabsorption,
// background coefficients by kind, dispersive or time-of-flight constants,
// displacements), its points (observed or on the grid of a calculation),
// the point limit; and the wavelength index of each pattern.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/run_conditions.h"
#include "run_conditions_internal.h"
#include "text_math/kit_text.h"

namespace Run_Setup {

using namespace Internal;
using Data_Model::Pattern;
using Data_Model::Pattern_Record;

namespace {

// Prepares each pattern's points and lists the global parameters that go with them, then offers
// the wavelength check and index for the later loop. Setup_Pattern_Points leads: it writes the
// parameters, takes a refined wavelength, reads observed points or builds a grid, and then tests
// the number of points against MaxPOINT. The point count must be known before these tests, and the
// tests must pass before later steps use the points. Too many points stop the run directly, while
// a bad limit or wavelength is returned as a Setup_Result.
void Write_Microabsorption(const Pattern_Record& r) {
  // Both conditions are needed: the switch in MORE and one of the three geometries; otherwise
  // nothing is listed, even if the parameters have values.
  if (!Data_Model::More_Microabsorption(r.MORE) ||
      !(r.ILOR == Data_Model::Lorentz_Geometry::Bragg_Brentano ||
        r.ILOR == Data_Model::Lorentz_Geometry::Synchrotron ||
        r.ILOR == Data_Model::Lorentz_Geometry::No_Correction))
    return;
  Sum_Line(" => Microabsorption is refined");
  const auto& v = r.GLB_Value;
  const auto& c = r.GLB_Code;
  Out("(a,3(f8.4,f8.2))",
      " => Microabsorption parameters P0,Cp,Tau: ", v[Data_Model::Global_Slot::P0],
      c[Data_Model::Global_Slot::P0], v[Data_Model::Global_Slot::Cp],
      c[Data_Model::Global_Slot::Cp], v[Data_Model::Global_Slot::Tau],
      c[Data_Model::Global_Slot::Tau]);
}

// B(k) is global parameter 13 + k.
constexpr int B(int k) { return 13 + k; }

// Chooses the coefficient rows by background kind; kinds that interpolate between given points
// match no branch and print nothing.
void Write_Background_Coefficients(Data_Model::Engine_Records& R, const Pattern_Record& r, int p) {
  const int nba = Nba(R, p);
  if (nba == Data_Model::Background::Fourier_Filtered)
    Both("(a,f8.2)", " => Window for Fourier filtering :", r.Fourier_Window);
  if (nba == Data_Model::Background::Polynomial || nba == Data_Model::Background::Polynomial_12) {
    Out_Line(" => Background parameters and codes ==>");
    Out("(a,f8.3,2x)", " => Origin of polynomial at 2theta/TOF/E(KeV): ", r.Bkpos);
    Six_Coefficients(R, "(6e12.5)", p, B(1));
  }
  // The 12-term polynomial has already printed its first six with the plain polynomial above; this
  // adds slots 20 to 25.
  if (nba == Data_Model::Background::Polynomial_12) Six_Coefficients(R, "(6e15.6)", p, B(7));
  if (nba == Data_Model::Background::Cosine_Series) {
    Out_Line(" => Background parameters and codes for cosine Fourier series ==>");
    // Three blocks of six give the 18 cosine terms, slots 14 to 31.
    for (int k : {1, 7, 13}) Six_Coefficients(R, "(6e12.5)", p, B(k));
  }
  if (nba == Data_Model::Background::Chebyshev) {
    Out_Line(" => Background parameters and codes for Chebychev polynomials ==>");
    // Four blocks of six give the 24 Chebychev terms, slots 14 to 37.
    for (int k : {1, 7, 13, 19}) Six_Coefficients(R, "(6f12.5)", p, B(k));
  }
  if (nba == Data_Model::Background::Debye_Polynomial) {
    Out("(a,/)", " => Background Polynomial parameters and codes ==>");
    Six_Coefficients(R, "(6e12.5)", p, B(1));
    Out("(a,/)", " => Background Bc(i) parameters and codes ==>");
    Six_Coefficients(R, "(6e12.5)", p, B(13));
    Out("(a,/)", " => Background D(i) parameters and codes ==>");
    Six_Coefficients(R, "(6e12.5)", p, B(19));
  }
  if (nba == Data_Model::Background::From_File) {
    Out("(/,a,/,a,/)", " => Background read from file and transformed according to:",
        "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b");
    Out("(a,/)", " => Background coefficients a,b,c,d and codes ==>");
    const auto& v = r.GLB_Value;
    const auto& c = r.GLB_Code;
    // Only four coefficients belong to this kind, so Six_Coefficients would show two unrelated
    // slots. By the formula listed, a = 2, b = 10, c = 0 and d = 0.5 make the background at 30
    // equal to 2*BackRead[30.5] + 10.
    Out("(10x,4f12.6)", v[B(1)], v[B(2)], v[B(3)], v[B(4)]);
    Out("(10x,4f12.2)", c[B(1)], c[B(2)], c[B(3)], c[B(4)]);
  }
}

// The scattering variable picks the set: energy and time of flight list their conversion constants
// and return, all others list the two displacement parameters. The conversion values come from the
// record's Eff fields, while their codes come from GLB_Code.
void Write_Instrument_Constants(const Pattern_Record& r) {
  const auto& v = r.GLB_Value;
  const auto& c = r.GLB_Code;
  if (r.IXUNIT == Data_Model::X_Unit::Energy) {
    Out("(a,2f10.3)", " =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ", r.Dtt1_Eff,
        c[Data_Model::Global_Slot::Dtt1]);
    Out("(a,2f10.3)", " =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ", r.Dtt2_Eff,
        c[Data_Model::Global_Slot::Dtt2]);
    Out("(a,f10.3)", " => X-rays Energy Dispersive 2theta detector angle: ", r.Bank_Angle);
    return;
  }
  if (r.IXUNIT == Data_Model::X_Unit::Time_Of_Flight) {
    Out("(a,2f10.3)", " => D-spacing to T.O.F. coefficient dtt1 and code: ", r.Dtt1_Eff,
        c[Data_Model::Global_Slot::Dtt1]);
    Out("(a,2f10.3)", " => D-spacing to T.O.F. coefficient dtt2 and code: ", r.Dtt2_Eff,
        c[Data_Model::Global_Slot::Dtt2]);
    Out("(a,f10.3)", " => T.O.F. 2theta average detector angle      : ", r.Bank_Angle);
    // Only the crossover profile has the thermal constants that follow.
    if (r.NPROF != Data_Model::Profile::Tof_Btb_Gauss_Crossover) return;
    Out("(a,2f10.3)", " => T.O.F. Zero for Thermal spectrum and code : ",
        v[Data_Model::Global_Slot::Zero_Thermal], c[Data_Model::Global_Slot::Zero_Thermal]);
    Out("(a,2f10.3)", " => D-spacing to T.O.F. coefficient 1 and code: ", r.Dtt1t_Eff,
        c[Data_Model::Global_Slot::Dtt1t]);
    Out("(a,2f10.3)", " => D-spacing to T.O.F. coefficient 2 and code: ", r.Dtt2t_Eff,
        c[Data_Model::Global_Slot::Dtt2t]);
    Out("(a,2f10.3)",
        " => Cross-over position in s=1/d      and code: ", v[Data_Model::Global_Slot::Cross_Over],
        c[Data_Model::Global_Slot::Cross_Over]);
    Out("(a,2f10.3)",
        " => Width of the cross-over region    and code: ", v[Data_Model::Global_Slot::Cross_Width],
        c[Data_Model::Global_Slot::Cross_Width]);
    return;
  }
  // The same two slots, SyCos and SySin, are listed under different names depending on this flag.
  if (r.Job_Ilo_Flag)
    Out("(a,2f8.2,/,a,2f8.2)",
        " => Perpendicular Displacement parameter and code: ", v[Data_Model::Global_Slot::SyCos],
        c[Data_Model::Global_Slot::SyCos],
        " => Parallel      Displacement parameter and code: ", v[Data_Model::Global_Slot::SySin],
        c[Data_Model::Global_Slot::SySin]);
  else
    Out("(a,2f8.2,/,a,2f8.2)",
        " => Displacement peak-shift parameter and code: ", v[Data_Model::Global_Slot::SyCos],
        c[Data_Model::Global_Slot::SyCos],
        " => Transparency peak-shift parameter and code: ", v[Data_Model::Global_Slot::SySin],
        c[Data_Model::Global_Slot::SySin]);
}

// The grid of a calculated pattern, Thmin to Thmax by Step.  Points past
// MaxPOINT are counted (the limit check then stops the run, naming the
// count) but not stored; a count beyond an integer is held at the largest.
void Build_Grid(Pattern_Record& r, int p) {
  r.ConstantStep = 1;
  const int max_point = Data_Model::Limits().MaxPOINT;
  // The 1.5 adds the starting point and half a step for rounding. From 0 to 100 by 0.05 there are
  // 2000 steps, 2001.5 is floored to 2001 points, and a quotient that came out as 1999.9998 gives
  // the same count.
  const float steps = (r.Thmax - r.Thmin) / r.Step + 1.5f;
  const double n = std::floor(static_cast<double>(steps));
  // A NaN, as from equal limits with a zero step, becomes 0 points. The clamp comes before the
  // cast because converting a double outside the range of int is undefined; an infinite count is
  // held at the largest int and a negative one at 0.
  r.NPTS = std::isnan(n) ? 0
                         : static_cast<int>(std::clamp(
                               n, 0.0, static_cast<double>(std::numeric_limits<int>::max())));
  // The column is indexed from 0 while points are counted from 1, hence the i - 1.
  auto txv = Data_Model::Arrays().TXV.Column(p);
  // Each position is computed from Thmin, not added to the previous one, so rounding does not
  // build up: Thmin 10 and Step 0.05 put point 3 at 10.1.
  for (int i = 1; i <= std::min(r.NPTS, max_point); ++i)
    txv[static_cast<std::size_t>(i - 1)] = r.Thmin + static_cast<float>(i - 1) * r.Step;
}

void Check_Point_Limit(const Pattern_Record& r) {
  const int max_point = Data_Model::Limits().MaxPOINT;
  // A count equal to MaxPOINT still fits.
  if (r.NPTS <= max_point) return;
  // Counts of 5 columns; one of more digits takes the columns it needs
  // rather than a row of stars.
  const auto field = [](long long v) {
    // 400 gives "i5" and 2000000 gives "i7".
    return "i" + std::to_string(std::max(5, static_cast<int>(std::to_string(v).size())));
  };
  Out("(a," + field(max_point) + ",a,/,5x," + field(r.NPTS) + ",a)", " => Program can handle only",
      max_point, " points", r.NPTS, " points were input");
  Run_Services::Observer().Screen(" Too many data points NPTS>MaxPOINT!");
  Stop(" Too many data points ");
}

// Fourier filtering works on the smallest power of 2 at least twice the
// points and the window; it must fit in MaxPOINT.
void Check_Fourier_Size(const Pattern_Record& r) {
  const long long max_point = Data_Model::Limits().MaxPOINT;
  // Limits the window so that llround gets a value that fits a long long, however large the input.
  const float window = std::clamp(r.Fourier_Window, -1.0e9f, 1.0e9f);
  const long long w = std::llround(window);
  // Worked in long long, since doubling a large NPTS could overflow an int. With 3000 points and a
  // window of 100, t is 6200.
  const long long t = 2 * (static_cast<long long>(r.NPTS) + w);
  // The doubling ends at the first power that reaches t or passes MaxPOINT. For t = 6200 it goes
  // from 4096 to 8192: a MaxPOINT of 10000 accepts that, one of 8000 does not.
  long long m = 2;
  while (m < t && m <= max_point) m *= 2;
  if (m <= max_point) return;
  Run_Services::Observer().Screen_Values(
      " Too many data points for Fourier filtering, NPTS= ", r.NPTS, 0.0f, 1);
  Run_Services::Observer().Screen_Values("                                          FWINDOW= ", 0,
                                         r.Fourier_Window, 2);
  // The power that the listing names is the one the window needs.
  while (m < t) m *= 2;
  // The power can exceed an int for very large input, so the number shown is capped at 2^30.
  Run_Services::Observer().Screen_Values(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ",
                                         static_cast<int>(std::min<long long>(m, 1LL << 30)), 0.0f,
                                         1);
  Run_Services::Observer().Screen_Values(" M(2^k) should be less than ",
                                         static_cast<int>(max_point), 0.0f, 1);
  Stop(" You should diminish your maximum 2Theta/TOF/En ! ");
}

}  // namespace

// Three kinds of pattern part ways here: integrated ones in another unit return without output,
// those with the integrated unit get their own listing, and the rest go through parameters, points
// and checks.
void Setup_Pattern_Points(Data_Model::Engine_Records& R, int p, Setup_Context& context) {
  Pattern_Record& r = Pattern(R, p);
  if (r.Int_Flag && r.IXUNIT != Data_Model::X_Unit::Integrated_Intensities) return;
  Out("(/,a,/,a,i3,/,a)", " =>--------------------------->", " =>------->  PATTERN number:", p,
      " =>--------------------------->");
  if (r.IXUNIT == Data_Model::X_Unit::Integrated_Intensities) {
    Write_Integrated_Conditions(R, p, context);
    return;
  }
  Out_Line(" => Global parameters and codes ==>");
  Out("(a,2f10.4)", " => Zero-point: ", r.GLB_Value[Data_Model::Global_Slot::Zero],
      r.GLB_Code[Data_Model::Global_Slot::Zero]);
  // A wavelength is taken as refined only with a code above 0.5, a value above 0.01 and a 2theta
  // scale; an unset slot of 0 therefore leaves the given wavelength alone.
  if (r.GLB_Code[Data_Model::Global_Slot::Lambda] > 0.5f &&
      r.GLB_Value[Data_Model::Global_Slot::Lambda] > 0.01f &&
      r.IXUNIT == Data_Model::X_Unit::Two_Theta) {
    Data_Model::Take_Refined_Wavelength(r, r.GLB_Value[Data_Model::Global_Slot::Lambda]);
    Sum_Line(" => Wavelength is refined");
    Out("(a,f9.6,f8.2)", " => Refined Wavelength: ", r.GLB_Value[Data_Model::Global_Slot::Lambda],
        r.GLB_Code[Data_Model::Global_Slot::Lambda]);
  }
  Write_Microabsorption(r);
  Write_Background_Coefficients(R, r, p);
  Write_Instrument_Constants(r);
  const int job = std::abs(r.JOBTYP);
  // Job types -1, 0 and 1 and positive Electron have observed data to read; all others are
  // calculations and get a grid.
  if (job <= 1 || r.JOBTYP == Data_Model::Job_Type::Electron)
    Read_Observed_Points(R, p);
  else
    Build_Grid(r, p);
  if (!Run_Services::Front_End().temp_file.empty()) Read_Sample_Temperature(R, p);
  // Needs the final NPTS, whether read or built, so it has to follow both branches.
  Check_Point_Limit(r);
  // The stricter limit applies only to Fourier filtering (-2) and is tested after the plain one.
  if (Nba(R, p) == -2) Check_Fourier_Size(r);
}

void Setup_Pattern_Points(int p, Setup_Context& context) {
  Setup_Pattern_Points(Data_Model::Records(), p, context);
}

// Returns the first value that fails, or nothing when the pattern passes; the caller turns a
// result into a fault with Stop_If.
Setup_Result Check_Wavelengths(Data_Model::Engine_Records& R, int p) {
  const Pattern_Record& r = Pattern(R, p);
  // Wavelengths that the resolution file gave are told with its name and
  // line: the control file's own values were not used.
  const std::string from_file =
      r.IRESO != Data_Model::Resolution_Kind::None && r.Resolution.Wave_From_Irf
          ? " (WAVE, line " + std::to_string(r.Resolution.Wave_Line) + " of the resolution file " +
                std::string(ORBX_Kit::Trim(r.irf_name)) + ")"
          : std::string();
  // Builds the full line for the listing and a short message: for pattern 2 with Lambda1 = 0 these
  // begin " => Pattern 2: Lambda1 = 0 Angstroms" and read " Impossible Lambda1 ".
  const auto refuse = [p](const char* name, float value, const char* rule,
                          const std::string& where = {}) -> Setup_Result {
    char head[96];
    std::snprintf(head, sizeof head, " => Pattern %d: %s = %g", p, name,
                  static_cast<double>(value));
    return Setup_Stop{{head + std::string(" ") + rule + where},
                      std::string(" Impossible ") + name + " "};
  };
  // The limits are tested ahead of the early return, so they must be finite for integrated
  // patterns too; NaN and infinity both fail.
  if (!std::isfinite(r.Thmin)) return refuse("Thmin", r.Thmin, "is not a finite limit");
  if (!std::isfinite(r.Thmax)) return refuse("Thmax", r.Thmax, "is not a finite limit");
  // A pattern of integrated intensities reads no wavelength line: its
  // intensity file has the wavelength, and the pattern keeps 0.
  if (r.IXUNIT != Data_Model::X_Unit::Two_Theta || r.Int_Flag) return std::nullopt;
  char rule[96];
  std::snprintf(rule, sizeof rule, "Angstroms: a wavelength lies between %g and %g",
                static_cast<double>(Min_Wavelength), static_cast<double>(Max_Wavelength));
  // A NaN fails both comparisons and so counts as outside the range.
  const auto within = [](float w) { return w >= Min_Wavelength && w <= Max_Wavelength; };
  if (!within(r.Lambda1)) return refuse("Lambda1", r.Lambda1, rule, from_file);
  // A second wavelength of 0 is accepted as absent; any other value must lie in the range.
  if (r.Lambda2 != 0.0f && !within(r.Lambda2)) return refuse("Lambda2", r.Lambda2, rule, from_file);
  return std::nullopt;
}

// Picks the table column by Lambda1 for X-ray and electron jobs and leaves 0 for all others.
// Lambda1 should have passed Check_Wavelengths first.
void Set_Wavelength_Index(Data_Model::Engine_Records& R, int p) {
  // The Kalpha1 lines of Cr, Fe, Cu, Mo and Ag: the columns of the
  // anomalous-dispersion table.
  static constexpr float W[5] = {2.28962f, 1.93597f, 1.54051f, 0.70926f, 0.556363f};
  Pattern_Record& r = Pattern(R, p);
  r.Lambda_Index = 0;
  if (!(r.JOBTYP == Data_Model::Job_Type::Xray ||
        r.JOBTYP == Data_Model::Job_Type::Xray_Calculation ||
        std::abs(r.JOBTYP) == Data_Model::Job_Type::Electron))
    return;
  // Kept when no line matches, that is for wavelengths too short even for the last one, at about
  // 0.456 and below.
  r.Lambda_Index = 5;
  // The list runs from long to short and the first line below Lambda1 + 0.1 wins, so its order
  // must stay descending. For 1.5406 the bound is 1.6406: 2.28962 and 1.93597 are too long,
  // 1.54051 fits, and the index is 3.
  for (int k = 1; k <= 5; ++k)
    if (W[k - 1] < r.Lambda1 + 0.1f) {
      r.Lambda_Index = k;
      return;
    }
}

void Set_Wavelength_Index(int p) { Set_Wavelength_Index(Data_Model::Records(), p); }

}  // namespace Run_Setup
