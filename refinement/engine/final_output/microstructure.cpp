// The micro-structural analysis of a phase: per reflection the observed
// and instrumental widths, the sample's integral breadths, the apparent
// size and the maximum strain, with the explanatory header of the file and
// the averages of a Thompson-Cox-Hastings phase.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/final_output/final_output.h"
#include "engine/profiles/profiles.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_time.h"
#include "final_output_internal.h"

namespace Final_Output {

namespace {

using Detail::Put;
// The unit of the file being written (29 unless another file holds it).
int Mic_Unit = 29;
constexpr float Pi = 3.1415927f;
constexpr float Root_Pi_Ln2 = 2.1289341f;  // sqrt(pi / ln 2)

// Integral breadth of a pseudo-Voigt of FWHM w and mixing eta.
float Pv_Breadth(float w, float eta) { return 0.5f * w / (eta / Pi + (1.0f - eta) / Root_Pi_Ln2); }

// The null entries are placeholders that Write_Micro_Header fills by index, so a line added or
// removed near the top means changing its case numbers. Neighbouring literals without a comma
// between them form one line. The last entry holds the column titles and has to follow the order
// of the values written by Reflection_Microstructure.
const char* const Header_Lines[] = {
    "!  MICRO-STRUCTURAL ANALYSIS FROM KESTRANO (still under development!)",
    nullptr,  // the rule
    nullptr,  // pattern and phase
    nullptr,  // the control-file code
    nullptr,  // date and time
    "!  Micro-structural analysis based in the parameters used in the input control file PCR",
    "!  The values are given for each individual reflection in order to take into account"
    " eventual anisotropic broadening",
    "!  In some cases the comment \"<- Resolution limited\" appears, this means that the "
    "reflection is not broadened",
    "!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
    "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong",
    "!   ",
    "!  A summary of Micro-structural model is given at the end of the file.",
    "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
    "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
    "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
    "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
    "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
    "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
    "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",
    "!",
    "!  An apparent size equal to 99999 means no size broadening",
    "!  The following items are output:",
    "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
    "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
    "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",
    "!      ",
    "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ",
    "!     For internal calculations we use beta_TCH  (see below)  ",
    "!      ",
    "!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed"
    " pseudo-Voigt profile ",
    "!      ",
    "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
    "!      ",
    "!      App-size (Angstroms) =  1/(Beta-size)",
    "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",
    "!      ",
    "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
    "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
    "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
    "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
    "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
    "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ",
    "!      ",
    "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
    "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))",
    "!      ",
    "!      The standard deviations appearing in the global average apparent size and strain is",
    "!      calculated using the different reciprocal lattice directions. ",
    "!      It is a measure of the degree of anisotropy, not of the estimated error!",
    "!      ",
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo"
    "  App-size Max-strain    h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH",
};

// The average of the sizes (or strains) of n reflections with their
// spread, or the reasons why there is none.
void Write_Average(int n, double sum, double sum2, bool size) {
  // This also keeps the division below from running with a count of zero.
  if (n < 1) {
    Put(Mic_Unit, "(/,a)",
        size ? "  Average apparent size cannot be calculated (no size broadening)! "
             : "  Average apparent strain cannot be calculated! ");
    Put(Mic_Unit, "  Possible reasons: (1) The broadening of reflections is resolution limited");
    Put(Mic_Unit, size ? "                    (2) No size parameter has been refined"
                       : "                    (2) No strain parameter has been refined");
    Put(Mic_Unit, "                    (3) The resolution function is not properly given");
    return;
  }
  // The spread comes from the running sums, as the mean square less the square of the mean. Sizes
  // of 100 and 200 give a mean of 150, a mean square of 25000 and a spread of 50. For nearly equal
  // values rounding can make the difference slightly negative, hence the absolute value.
  const double m = sum / n, sd = std::sqrt(std::abs(sum2 / n - m * m));
  if (size)
    Put(Mic_Unit, "(/,2(a,f9.2),a)", "  Average apparent size   and standard deviation (anisotropy): ",
        static_cast<float>(m), " (", static_cast<float>(sd), ")");
  else
    Put(Mic_Unit, "(2(a,f9.4),a)", "  Average maximum strain and standard deviation (anisotropy): ",
        static_cast<float>(m), " (", static_cast<float>(sd), ")");
}

}  // namespace

// Tells whether the reflections of phase k in pattern p get rows: the pattern must ask for them,
// and the phase must have no propagation vectors, not be of the joint nuclear and magnetic job
// with either sign, and use one of the four profiles listed.
bool Microstructure_Row(Data_Model::Engine_Records& R, int p, int k) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
  const int npr = Data_Model::Phase_Pattern(R, k, p).Npr;
  using namespace Data_Model::Profile;
  return pr.IPC != 0 && ph.Nvk == 0 &&
         std::abs(ph.JBT) != Data_Model::Phase_Job::Nuclear_Magnetic &&
         (npr == Tch_Pseudo_Voigt || npr == Tof_Btb_Gauss || npr == Tof_Btb_Gauss_Crossover ||
          npr == Tof_Btb_Pseudo_Voigt);
}

// What is written depends on the scale of the pattern: the full header for two-theta, a single
// line for time of flight, and nothing for other scales. Mic_Unit must already be the open unit.
void Write_Micro_Header(Data_Model::Engine_Records& R, int k, int p) {
  const int uni = Data_Model::Pattern(R, p).IXUNIT;
  if (uni == Data_Model::X_Unit::Time_Of_Flight) {
    Put(Mic_Unit, "(a)", "!   Microstructural analysis not available at present for T.O.F.");
    return;
  }
  if (uni != Data_Model::X_Unit::Two_Theta) return;
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  std::string date, time;
  Run_Services::Date_Time_Text(date, time);
  const std::string& when = Run_Services::Run_Time().date_text;
  // Indices 1 to 4 must be caught by the cases, since their table entries are null and the default
  // branch would build a text from a null pointer.
  for (std::size_t i = 0; i < std::size(Header_Lines); ++i) {
    switch (i) {
      case 1:
        Put(Mic_Unit, "!  " + std::string(66, '='));
        break;
      case 2:
        Put(Mic_Unit, "(2(a,i3),1x,a30)", "!  Pattern No:", p, " Phase No: ", k,
            Data_Model::Padded_To_Width(Data_Model::Phase(R, k).Phase_Title, 30));
        break;
      case 3:
        Put(Mic_Unit, "!  Code of PCR-file: " + Data_Model::Padded_To_Width(fe.pcr_code, 512));
        break;
      case 4:
        Put(Mic_Unit, "!  Date and Time   : " + Data_Model::Padded_To_Width(when, 70));
        break;
      default:
        Put(Mic_Unit, std::string_view(Header_Lines[i]));
        break;
    }
  }
}

// Writes the row of reflection X and adds its size and strain to the sums. A flag returned as 1
// means that nothing was added to that sum, and the caller leaves the reflection out of the
// matching count.
void Reflection_Microstructure(Data_Model::Engine_Records& R, int p, int X, float icalc, float iobs,
                               Micro_Sums& sums, int& no_size, int& no_strain) {
  no_size = no_strain = 0;
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Profiles::Reflection_Code code = Profiles::Decode_Reflection(A.IREFS(X, p));
  const int k = code.phase;
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
  const auto& v = pp.Phase_Values;
  namespace Slot = Data_Model::Phase_Slot;
  const int ivk = A.IHKL(X, p);
  const float d = A.REFS(X, 4, p);
  float hgo, hgi, hli;
  const float hlo = A.HALFL(X, p);
  if (pr.IXUNIT == Data_Model::X_Unit::Two_Theta) {
    // On this scale HALFG is already a full width, while GGI is a squared one and needs the root.
    hgo = A.HALFG(X, p);
    hgi = std::sqrt(std::abs(A.GGI(X, p)));
    hli = A.CCI(X, p);
  } else if (pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight) {
    const Data_Model::Resolution_Record& res = pr.Resolution;
    // For time of flight HALFG holds a variance. The factor is 2 sqrt(2 ln 2), which turns a
    // Gaussian standard deviation into a full width: a variance of 4 gives 4.70964.
    hgo = 2.35482f * std::sqrt(std::abs(A.HALFG(X, p)));
    hgi = 2.35482f * std::sqrt(std::abs((res.Sig2_i * d * d + res.Sig1_i) * d * d + res.Sig0_i));
    hli = res.Gamma1_i * d + res.Gamma0_i + res.Gamma2_i * d * d;
  } else {
    // Without an instrumental width on this scale the whole observed width counts as the sample's.
    hgo = A.HALFG(X, p);
    hgi = hli = 0.0f;
  }
  // Gaussian widths subtract in squares and Lorentzian ones directly. With 0.5 observed and 0.3
  // instrumental, hg2 is 0.16, a sample width of 0.4; Lorentzian widths of 0.20 and 0.05 leave
  // 0.15.
  const float hg2 = hgo * hgo - hgi * hgi, hl = hlo - hli;
  const float s = d != 0.0f ? 1.0f / d : 0.0f;
  // An observed width below the instrumental one leaves no sample broadening to analyse. One
  // negative part is enough: the short row is written and both flags are set, so neither average
  // sees the reflection.
  if (hg2 < 0.0f || hl < 0.0f) {
    Put(Mic_Unit, "(7f8.4,3i6,i6,a)", s, hgo, hgi, hlo, hli, hg2, hl, code.h, code.k, code.l,
        ivk, " <- Resolution limited");
    no_size = no_strain = 1;
    return;
  }
  // A satellite is indexed by its main reflection plus the vector that ivk selects: (1, 0, 0) with
  // k = (0, 0, 0.5) becomes (1, 0, 0.5). The broadening calls below get these fractional indices.
  const bool satellite = ph.Nvk != 0 && ivk >= 1 && ivk <= ph.Nvk;
  float h = static_cast<float>(code.h), kk = static_cast<float>(code.k), l = static_cast<float>(code.l);
  if (satellite) {
    h += ph.Kvec_Values(ivk, 1);
    kk += ph.Kvec_Values(ivk, 2);
    l += ph.Kvec_Values(ivk, 3);
  }
  const Data_Model::Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, p);
  const Data_Model::Real33 metric = Profiles::Phase_Metric(c, k);
  float dst2 = 0.0f, f = 0.0f;
  Profiles::STRAIN(c, X, h, kk, l, k, dst2, s * s, metric, nullptr);
  Profiles::Size_Broadening(c, X, 1, h, kk, l, k, f, s * s, metric, nullptr);
  // Both stay zero unless the reflection is marked as special. Its code is then an offset from the
  // U and V slots to the extra Gaussian and Lorentzian terms.
  float gsel = 0.0f, lsel = 0.0f;
  if (A.SPEC_REF(X, p)) {
    const int off = A.ICOD(X, p);
    gsel = v[Slot::U + off];
    lsel = v[Slot::V + off];
  }
  // The formulas from here on need the Bragg angle, so on another scale the function ends without
  // writing a full row or adding to the sums.
  if (pr.IXUNIT != Data_Model::X_Unit::Two_Theta) return;
  constexpr float Deg = 0.017453292f;
  const float theta = 0.5f * A.REFS(X, 2, p) * Deg;
  const float ct = std::cos(theta), tt = std::tan(theta);
  const float z = v[Slot::Lorentz_Strain];
  // dst2 is a squared strain width, shared out by z: the Gaussian part takes (1 - z) squared of
  // it, while the Lorentzian part below takes z times its root. With z = 1 all of it is Lorentzian
  // and U and the special term remain here. Strain widths grow with tan(theta), size widths with
  // 1/cos(theta).
  const float hgs = tt * std::sqrt(std::abs(gsel + dst2 * (1.0f - z) * (1.0f - z) + v[Slot::U]));
  const float hls = (z * std::sqrt(std::abs(dst2)) + v[Slot::X]) * tt;
  const float hlz = (lsel + f + v[Slot::Y]) / ct;
  // The size uses |GauSiz|: a refined negative value still means a width.
  const float hgz = std::sqrt(std::abs(v[Slot::GauSiz])) / ct;
  float Hs = 0.0f, es = 0.0f, Hz = 0.0f, ez = 0.0f, HT = 0.0f, eT = 0.0f;
  // When both parts vanish the combination is skipped, and the width and mixing stay at zero.
  // Pv_Breadth then gives a zero breadth, which the tests below read as no broadening.
  if (std::abs(hgs) + std::abs(hls) >= 1.0e-6f) Profiles::Tch_Eta(hgs, hls, Hs, es);
  if (std::abs(hgz) + std::abs(hlz) >= 1.0e-6f) Profiles::Tch_Eta(hgz, hlz, Hz, ez);
  // Sample widths both zero give a total of zero width (no division).
  if (std::abs(hg2) + std::abs(hl) > 0.0f) Profiles::Tch_Eta(std::sqrt(std::abs(hg2)), hl, HT, eT);
  const float lambda = pr.Lambda1;
  // Turns a breadth in radians of two-theta into reciprocal length. A zero wavelength gives q = 0,
  // so the breadths vanish and no size or strain is derived.
  const float q = lambda != 0.0f ? ct / lambda : 0.0f;
  // The factor is pi/2, the breadth of a Lorentzian per unit of full width, times pi/180 for
  // degrees: a width of 0.1 degrees gives about 0.00274 radians. The Gaussian factor below is
  // likewise half of sqrt(pi / ln 2) times pi/180.
  float bl = hl * 0.027415568f * q;
  const float H = A.REFS(X, 1, p), eta = A.GAM(X, p);
  float bvo = Pv_Breadth(H, eta) * Deg * q;
  const float g1 = 0.018578455f * hgo, g2 = 0.018578455f * hgi;
  float bg = std::sqrt(std::abs(g1 * g1 - g2 * g2)) * q;
  float beta;
  // The ratio kr divides by the Gaussian breadth, so a vanishing one goes to the other branch,
  // where the total is the Lorentzian breadth. At the other end, bl = 0 makes kr zero, the divisor
  // becomes 0.5 sqrt(4) = 1, and beta equals bg.
  if (bg > 1.0e-8f) {
    const float kr = std::abs(bl / (1.7724539f * bg));
    beta = bg / ((-0.88622695f - 0.234f * std::exp(-2.176f * kr)) * kr +
                 0.5f * std::sqrt(Pi * kr * kr + 4.0f));
  } else {
    beta = bl;
  }
  const float bs = Pv_Breadth(Hs, es) * Deg * q;
  float bt = Pv_Breadth(HT, eT) * Deg * q;
  const float bz = Pv_Breadth(Hz, ez) * Deg * q;
  float size, strain;
  // Below this limit the size is shown as 99999 and kept out of the sums, where it would swamp the
  // average. Otherwise the size is the inverse breadth: 0.002 gives 500.
  if (bz < 1.0e-5f) {
    size = 99999.0f;
    no_size = 1;
  } else {
    size = 1.0f / bz;
    sums.size += size;
    sums.size2 += static_cast<double>(size) * size;
  }
  // The test on s also prevents the division by zero of a reflection whose d is zero.
  if (bs < 1.0e-5f || s == 0.0f) {
    strain = 0.0f;
    no_strain = 1;
  } else {
    // Half the breadth times d, times 10000: bs = 0.001 and s = 0.5 give a strain of 10.
    strain = 0.5f * bs / s * 10000.0f;
    sums.strain += strain;
    sums.strain2 += static_cast<double>(strain) * strain;
  }
  // The scaling to the header's units of 1/1000 comes last, because beta, the size and the strain
  // above are worked out from the unscaled breadths.
  bg *= 1000.0f;
  bl *= 1000.0f;
  beta *= 1000.0f;
  bvo *= 1000.0f;
  bt *= 1000.0f;
  // The two layouts differ in the indices alone, with two decimals for a satellite and integers
  // otherwise. Both use three fields of six, so the columns after them stay in line.
  if (satellite)
    Put(Mic_Unit, "(9f10.4,f10.2,f10.4,3f6.2,2x,3f8.4,2f10.2,f10.4)", s, hgo, hgi, hlo, hli, bg,
        bl, beta, bvo, size, strain, h, kk, l, A.REFS(X, 2, p), H, eta, icalc, iobs, bt);
  else
    Put(Mic_Unit, "(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)", s, hgo, hgi, hlo, hli, bg, bl,
        beta, bvo, size, strain, code.h, code.k, code.l, A.REFS(X, 2, p), H, eta, icalc, iobs, bt);
}

void Write_Microstructure_File(Data_Model::Engine_Records& R, int p, int k,
                               const Phase_Agreement& a) {
  Detail::Open_Checked(R, 24, p, k);
  // Every writer above sends its lines to Mic_Unit, so it has to be set after the opening and
  // before the header.
  Mic_Unit = Run_Services::Run_Files().open_unit;
  Write_Micro_Header(R, k, p);
  Micro_Sums sums;
  int n_size = 0, n_strain = 0;
  if (Microstructure_Row(R, p, k)) {
    const int ioc = Data_Model::Pattern(R, p).IPC;
    for (const Reflection_Result& r : a.reflections) {
      // Reflections of the second wavelength get a row only when IPC is 2 or more; otherwise they
      // stay out of the averages as well.
      if (Profiles::Decode_Reflection(Data_Model::Arrays().IREFS(r.X, p)).wavelength == 2 && ioc < 2)
        continue;
      int no_size = 0, no_strain = 0;
      Reflection_Microstructure(R, p, r.X, r.icalc, r.iobs, sums, no_size, no_strain);
      // These counts are the divisors of the averages and decide below whether the size and strain
      // files are written, so they have to follow the flags and not the number of rows.
      if (no_size != 1) ++n_size;
      if (no_strain != 1) ++n_strain;
    }
  }
  if (Data_Model::Phase_Pattern(R, k, p).Npr == Data_Model::Profile::Tch_Pseudo_Voigt) {
    Write_Average(n_size, sums.size, sums.size2, true);
    Write_Average(n_strain, sums.strain, sums.strain2, false);
  }
  // Closed before the size and strain files are begun, so a failure in the last buffered rows
  // stops the run first.
  Detail::Close_Checked(Mic_Unit);
  if (std::abs(Data_Model::Phase(R, k).Jvi) == 5) {
    if (n_size > 0) Write_Size_File(R, k, p);
    if (n_strain > 0) Write_Strain_File(R, k, p);
  }
}

}  // namespace Final_Output
