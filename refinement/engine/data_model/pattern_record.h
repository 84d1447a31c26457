// Pattern_Record: everything the engine keeps for one pattern slot, in the
// pattern's job, instrument, range, background and output lines, its global
// parameters, the values taken from its resolution file, its intensity
// corrections and its agreement figures.  The engine holds one per pattern
// slot (Data_Model::Pattern(p), p = 1..80); the data-file name and
// extension of a pattern are in Run_Services::Front_End_State.
//
// Defaults are the member values, with three that only pattern 1 has (set by
// Run_Setup::Init_Globals): Lambda1 1.54056, Lambda2 1.54439 and Ratio
// (1.0, 0.5).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"
#include "engine/data_model/reflection_records.h"

namespace Data_Model {

// The refinable global parameters of the pattern: value, codeword and
// parameter number per slot 1..NGL (1 zero shift, 2-3 SyCos/SySin or
// Dtt1/Dtt2, 4-8 time-of-flight constants, 9 Lambda or 2 sin(theta) of the
// bank, 10-12 microabsorption, 13 + k background coefficient k, 291-300 the
// additional background profiles).
using Global_Parameter_Values = Slots<float, NGL>;

// Slots of the global parameters of a powder pattern (GLB_Value, GLB_Code,
// GLB_Number).
namespace Global_Slot {
inline constexpr int Zero = 1;
inline constexpr int SyCos = 2, SySin = 3;  // time of flight and energy: Dtt1, Dtt2
inline constexpr int Dtt1 = 2, Dtt2 = 3;
// Time of flight with an epithermal/thermal cross-over (profile 10): the
// zero and the two d-spacing coefficients of the thermal spectrum, the
// cross-over position in 1/d and the width of the cross-over region.
inline constexpr int Zero_Thermal = 4, Dtt1t = 5, Dtt2t = 6;
inline constexpr int Cross_Over = 7, Cross_Width = 8;
inline constexpr int Lambda = 9;          // the wavelength (constant wavelength)
inline constexpr int Two_Theta_Bank = 9;  // time of flight and energy: 2theta (2 sin theta) of the bank
inline constexpr int P0 = 10, Cp = 11, Tau = 12;  // microabsorption
inline constexpr int Ratio = 13;                  // I2/I1 of the two wavelength components
// The height of background point k of an interpolated background.
inline constexpr int Bkg_Point(int k) { return 13 + k; }
// Background coefficient or point k, as the parameter names count them.
inline constexpr int Background(int k) { return 13 + k; }
// The analytic backgrounds: the first coefficient, then term j (the
// powers of the polynomial, j = 1..8, its inverse powers 9..11, the terms
// of the cosine and Chebyshev series); the Debye-like amplitudes and
// distances j = 1..6.
inline constexpr int Bkg_Origin_Term = 14;
inline constexpr int Bkg_Term(int j) { return 14 + j; }
inline constexpr int Debye_Amplitude(int j) { return 25 + j; }
inline constexpr int Debye_Distance(int j) { return 31 + j; }
// A refined background read from a file: its scale, offset and the two
// terms of its slope.
inline constexpr int Bkg_File_Scale = 14, Bkg_File_Offset = 15;
inline constexpr int Bkg_File_X_Slope = 16, Bkg_File_Slope = 17;
// Integrated intensities of Laue data: detector-efficiency term k = 1..12
// (slots 1-12), absorption coefficient k (13 on), and the incident
// spectrum's flux: histogram point or Chebyshev term k in 40 + k.
inline constexpr int Efficiency(int k) { return k; }
inline constexpr int Absorption(int k) { return 12 + k; }
inline constexpr int Flux(int k) { return 40 + k; }
// The scale of additional background profile c = 1..Max_Bkg_Profiles.
inline constexpr int Bkg_Profile(int c) { return 290 + c; }
}  // namespace Global_Slot
using Global_Parameter_Numbers = Slots<int, NGL>;

// The intensity-correction table of a pattern (its ".cor" file, used when
// ICORR is 1 or 2): two columns of up to 150 entries.
inline constexpr int Max_Correction_Entries = 150;
struct Intensity_Correction {
  int Entries = 1;      // number of entries read
  int Layout_Kind = 1;  // layout kind of an ICORR = 2 file
  int Further = 0;      // the further integer of an ICORR = 2 file
  Slots<float, Max_Correction_Entries> First_Column = Ones();
  Slots<float, Max_Correction_Entries> Second_Column = Ones();
  // The second column holds the coefficients of a polynomial in x
  // (Cor_Polynomial) rather than values at the first column's points.
  bool Cor_Polynomial = false;

  static Slots<float, Max_Correction_Entries> Ones() {
    Slots<float, Max_Correction_Entries> s;
    s.fill(1.0f);
    return s;
  }
  bool operator==(const Intensity_Correction&) const = default;
};

// Agreement figures of the pattern (profile R-factors, chi-squared and the
// correlated-residual factor).
struct Pattern_Statistics {
  float Rp = 0.0f;
  float Rwp = 0.0f;
  float Rexp = 0.0f;  // expected Rwp
  float Chi2 = 0.0f;
  float Scor = 0.0f;
  bool operator==(const Pattern_Statistics&) const = default;
};

// One additional scattering factor of a pattern (its "4ffi" line and what
// follows it): nine coefficients (Nsc positive) or a table of (x, y)
// points ended in the file by x = -100 (Nsc negative).
inline constexpr int Max_Scat_Table_Points = 59;
inline constexpr int Scat_Coefficients = 9;
struct Scat_Entry_Record {
  static constexpr std::size_t Name_Width = 4;
  std::string Name;
  Slots<float, 2> Values{};  // for neutrons the real and imaginary scattering lengths
  int Kind = 0;
  Slots<float, Scat_Coefficients> Coefficients{};
  int Point_Count = 0;
  Slots<float, Max_Scat_Table_Points> Table_X{};
  Slots<float, Max_Scat_Table_Points> Table_Y{};
  bool operator==(const Scat_Entry_Record&) const = default;
};

inline constexpr int Max_Bkg_Profiles = 10;       // additional background profiles
inline constexpr int Max_Histogram_Points = 260;  // incident-spectrum histogram of a Laue pattern

struct Pattern_Record {
  static constexpr std::size_t File_Name_Width = 512;
  static constexpr std::size_t Line_Width = 512;

  int Pattern_Used = 0;  // flag of the NPATT line: 1 refined, 0 excluded
  float W_PAT = 0.0f;    // weight of the pattern (W_PAT line)

  // Job line.
  int JOBTYP = 2;         // Job
  int NPROF = 7;          // Npr: default profile function
  int NBCKGD = 0;         // Nba, without its sign
  int NBCKGD_Sign = 0;    // the sign of Nba
  int NEXCRG = 0;         // Nex: excluded regions, at most IEXCL
  int NSCAT = 0;          // Nsc: additional scattering-factor sets
  int NORI = 0;           // Nor: preferred-orientation model
  int IWGT = 0;           // Iwg: weighting scheme
  int ILOR = 0;           // Ilo
  int IRESO = 0;          // Res: kind of resolution file
  int ISTEP = 0;          // Ste
  int IXUNIT = 0;         // Uni: 0 2theta, 1 time of flight, 2 energy, 10 integrated intensities
  int ICORR = 0;          // Cor
  int Anm = 0;            // Anm
  bool Int_Flag = false;  // Int: a pattern of integrated intensities

  // Output line ("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana").
  int IOT = 0;  // Ipr, also the per-cycle option
  int IPL = 0;  // Ppl
  int IPC = 1;  // Ioc
  int LST1 = 0, LST2 = 0, LST3 = 0;
  int PL_PRF = 1;  // Prf
  int INSTR = 0;   // Ins: data-file format
  int JLKH = 0;    // Hkl
  int JFOU = 0;    // Fou
  int IANALY = 0;  // Ana

  // Instrument lines.
  float Lambda1 = 0.0f;
  float Lambda2 = 0.0f;
  Slots<float, 2> Ratio{};  // [2] is the intensity ratio of the second wavelength
  int Lambda2_UVW = 0;      // 1 when the ratio read was negative
  float Bkpos = 40.0f;
  float Wdt = 8.0f;
  float Cthm = 0.91f;
  float muR = 0.0f;
  float muR_2nd = 0.0f;  // "2nd-muR"
  int Iabscor = 2;
  float AsyLim = 0.0f;
  float Rpolarz = 0.0f;
  float PSD = 0.0f;
  float Sent0 = 0.0f;

  // Range and plot range.
  float Thmin = 1.0f;
  float Step = 0.02f;
  float Thmax = 150.0f;
  float Th1_TOF1 = 0.0f;  // "2Th1/TOF1"
  float Th2_TOF2 = 0.0f;  // "2Th2/TOF2"

  // ---- the observed pattern, set by the pattern data reader ------------------
  // Thmin, Step and Thmax above are its first x, step and last x.
  int NPTS = 0;          // number of points
  float TSAMP = 0.0f;    // sample temperature, where the data file gives one
  int NUMOR = 0;         // numor (run number of the measurement)
  int ConstantStep = 0;  // 1: x(i) = Thmin + (i - 1) * Step; 0: x of each point in TXV
  float Cnorm = 1.0f;    // ratio of the variance of a point to its count
  float YMAX = 0.0f;     // largest observed value of the column

  // Background points and excluded regions.
  Slots<float, IBACP + 1> Bkg_Position{};
  Slots<float, IEXCL> Excl_Low{};
  Slots<float, IEXCL> Excl_High{};

  Global_Parameter_Values GLB_Value{};
  Global_Parameter_Values GLB_Code{};
  Global_Parameter_Numbers GLB_Number{};

  // Files of the pattern as the control file gives them.
  std::string irf_name;  // instrumental resolution file
  std::string Spr_File;  // profile-intensity file of simulated annealing

  // The VARY and FIX lines found after the instrument block, kept verbatim.
  std::string Vary_Line;
  std::string Fix_Line;
  bool Vary_Flag = false;
  bool Fix_Flag = false;

  // ---- the pattern in the calculation: background model, species,
  // agreement (structure factors, profiles and cycles); NPTS, ConstantStep,
  // YMAX and Cnorm (the counting factor of weighting scheme 1) above ----
  bool Background_Interpolated = false;
  bool Background_Tabulated = false;     // BK holds the background (set by the cycle loop)
  bool Background_File_Refined = false;  // background file with refined scale and shift
  std::vector<std::vector<float>> Background_Profiles;  // [profile - 1][point - 1] (MORE 2, 3)
  float Exclusion_Margin = 0.0f;  // widens the excluded regions for the Bragg R-factors
  int Calc_Mode = 0;              // calculation mode of the cycles, 0..18 (the run set-up's)
  int Npts_Used = 0;              // points not excluded, in the last cycle
  int Npts_Bragg = 0;             // of them, the points with reflections
  Species_Table_Record Species{};
  Pattern_Agreement Agreement{};

  Intensity_Correction Correction{};
  Pattern_Statistics Statistics{};

  // ---- filled by the control-file reader ---------------------------------------
  // Job 1 or 3, or Ilo 3 or -2 (Debye-Scherrer geometry).  The one flag
  // of the displacement law: SyCos multiplies cos 2theta when set, cos
  // theta otherwise, in the peak positions, their derivatives, the ticks,
  // the corrected x of the files and the listing's label.
  bool Job_Ilo_Flag = false;
  float Dum3_Factor = 0.0f;   // 1.0 for every pattern when Dum is 3
  bool Bkg_Refined = false;   // some background point is refined
  Slots<Scat_Entry_Record, N_SPE> Scat_Entry{};
  Resolution_Record Resolution{};

  // ---- derived by the run set-up, read by its later steps and the cycles ----
  int Xray_Flag = 0;           // 1 for JOBTYP 0 and 2
  bool Bkg_From_File = false;  // Nba 1, -2 or -3: the background needs no points
  int Lambda_Index = 0;        // tabulated X-ray line nearest below Lambda1 (1..5), 0 none
  int N_Histogram = 0;         // points of the fixed incident-spectrum histogram read

  // Laue and monochromatic multiphase single-crystal block (Uni 10).
  static constexpr std::size_t Intensity_File_Width = 80;
  int Laue_Sets = 0;       // intensity files ("SXtal_Sets" for single crystals)
  int Inc_Spect = 0;       // incident spectrum: 0 none, 1 Chebychev, 2 histogram file, >= 3 points
  int Abs_Model = 0;       // 0 none, 1 exponential and Chebychev, 2 pseudo-spherical
  int Det_Eff = 0;         // detector efficiency: 0 none, 1 twelve coefficients
  float Delta_Stl = 0.0f;  // "Delta(SinT/Lamb)"
  float Lambda_min = 0.0f, Lambda_max = 0.0f, Lambda_norm = 0.0f;
  std::string Histogram_File;  // "W_HISTOGRAM" file of a fixed incident spectrum
  bool Multiphase_Flag = false;
  // The intensity files, one per data set: the list grows with Laue_Sets,
  // so that no pattern can pass the end of a table sized by another.
  std::vector<std::string> Intensity_Files;

  // Pattern parameter block.
  int MORE = 0;  // 1 microabsorption line, 2 additional background profiles, 3 both
  static constexpr std::size_t Bkg_Profile_Code_Width = 9;
  int N_Bkg_Profiles = 0;
  Slots<std::string, Max_Bkg_Profiles> Bkg_Profile_Codes{};
  float Fourier_Window = 0.0f;  // window of Fourier filtering (Nba -2)
  float Bank_Angle = 0.0f;      // 2theta of the bank, degrees (time of flight, energy)
  // The file's constants plus those of the resolution file.
  float Dtt1_Eff = 0.0f, Dtt2_Eff = 0.0f, Dtt1t_Eff = 0.0f, Dtt2t_Eff = 0.0f;

  // ---- reflections: what the reflection set-up reads ----
  // Job_Ilo_Flag (above): the two displacement parameters (global slots
  // 2 and 3) are the parallel and perpendicular displacements when set,
  // otherwise the transparency and the displacement.
  bool Range_From_Data = false;  // Thmin and Thmax follow the data read

  bool operator==(const Pattern_Record&) const = default;
};

// Whether x lies in one of the pattern's excluded regions, ends included.
inline bool In_Excluded_Region(const Pattern_Record& p, float x) {
  for (int k = 1; k <= std::min(p.NEXCRG, IEXCL); ++k)
    if (p.Excl_Low[k] <= x && x <= p.Excl_High[k]) return true;
  return false;
}

// The record of pattern slot p of the run (engine_records.h holds them).
Pattern_Record& Pattern(int p);
Pattern_Record& Pattern(Engine_Records& R, int p);

// The codes of a pattern read off its record (engine_codes.h names them).
inline int Background_Kind(const Pattern_Record& pr) {
  return pr.NBCKGD_Sign < 0 ? -pr.NBCKGD : pr.NBCKGD;
}

// The time-of-flight (or energy) constant Dtt1 of the cycle: the control
// file holds a shift on the resolution file's instrumental value (0 without
// a file), so neither alone places a point in d.
inline float Effective_Dtt1(const Pattern_Record& pr) {
  return pr.GLB_Value[Global_Slot::Dtt1] + pr.Resolution.Dtt1_i;
}

// The effective dispersive constants kept on the record for the set-up and
// the final outputs: dtt1 and dtt2 (StE1 and StE2 in energy) and, with the
// thermal cross-over (profile 10), dtt1t and dtt2t, each the resolution
// file's value plus the control file's shift.  Set at reading and again
// after every cycle, so that no reader sees the values of the start.
inline void Set_Effective_Constants(Pattern_Record& pr) {
  const Slots<float, NGL>& v = pr.GLB_Value;
  pr.Dtt1_Eff = Effective_Dtt1(pr);
  pr.Dtt2_Eff = v[Global_Slot::Dtt2] + pr.Resolution.Dtt2_i;
  if (pr.NPROF != Profile::Tof_Btb_Gauss_Crossover) return;
  pr.Dtt1t_Eff = v[Global_Slot::Dtt1t] + pr.Resolution.Dtt1t_i;
  pr.Dtt2t_Eff = v[Global_Slot::Dtt2t] + pr.Resolution.Dtt2t_i;
}

// A refined wavelength of an angle pattern becomes its first; a second
// line keeps its ratio to the first (the doublet moved as one pair; it had
// collapsed onto the first line).
inline void Take_Refined_Wavelength(Pattern_Record& pr, float lambda) {
  const bool doublet = pr.Lambda1 > 0.0f && pr.Lambda2 > 0.0f && pr.Lambda2 != pr.Lambda1;
  pr.Lambda2 = doublet ? lambda * (pr.Lambda2 / pr.Lambda1) : lambda;
  pr.Lambda1 = lambda;
}

// |Job| < 2 or Job 4: the pattern's observations are fitted.  An electron
// pattern (Job 4) reads its data and is refined as X-ray and neutron
// patterns are; only the other jobs above 1 are calculated patterns.
inline bool Job_Refines(const Pattern_Record& pr) {
  return std::abs(pr.JOBTYP) < Job_Type::Xray_Calculation || pr.JOBTYP == Job_Type::Electron;
}
inline bool Job_Is_Xray(const Pattern_Record& pr) {
  return pr.JOBTYP == Job_Type::Xray || pr.JOBTYP == Job_Type::Xray_Calculation;
}

}  // namespace Data_Model
