// The global parameters of a pattern after a cycle: their shifts, the
// wavelength when refined, the guards of the microabsorption and of the
// transformed background, and the listing of the zero point, the
// microabsorption, the background of each kind and the displacement or
// time-of-flight constants, which become the pattern's effective ones.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine_results_internal.h"
#include "text_math/format_io.h"

namespace Results {

namespace {

using Slot_Triple = std::function<Triple(int)>;

// Rows of slots first..last: (value, shift, sigma) for the listing and
// (value, sigma) for the summary.
void Slot_Rows(const Cycle_Context& c, const Slot_Triple& T, int first, int last,
               const std::string& title_l, const std::string& title_s, const std::string& layout_l,
               const std::string& layout_s) {
  std::vector<float> listing, summary;
  for (int s = first; s <= last; ++s) {
    listing.insert(listing.end(), {T(s).value, T(s).shift, T(s).sigma});
    summary.insert(summary.end(), {T(s).value, T(s).sigma});
  }
  c.L(Format_IO::Write_Records(layout_l, title_l, listing));
  c.S(Format_IO::Write_Records(layout_s, title_s, summary));
}

// "BACK " and "SIGM " records of the parameter file for slots first..first+5.
void Back_Sigm(const Cycle_Context& c, const Slot_Triple& T, int first, const char* tag = "BACK ",
               const char* layout = "(a,6e12.4)") {
  std::vector<float> values, sigmas;
  for (int s = first; s < first + 6; ++s) {
    values.push_back(T(s).value);
    sigmas.push_back(T(s).sigma);
  }
  c.P(Format_IO::Write(layout, tag, values));
  c.P(Format_IO::Write(layout, "SIGM ", sigmas));
}

// The background blocks in their order; the sign of the background code
// tells the functions (negative) from the interpolation points and files.
void Background_Blocks(const Cycle_Context& c, const Data_Model::Pattern_Record& pr,
                       const Slot_Triple& T) {
  const int nba = pr.NBCKGD;
  const bool function = pr.NBCKGD_Sign < 0;
  if (pr.Bkg_Refined) {
    const char* title = " => Background Parameters (linear interpolation)  ==>";
    Slot_Rows(c, T, 14, std::min(13 + nba, Data_Model::NGL), title, title, "(a,/,(5x,3e15.6))",
              "(a,/,(29x,2e15.6))");
  }
  const bool twelve = nba == 3 && function;
  if (nba == 0 || ((nba == 1 || nba == 3) && function)) {
    // The twelve-term polynomial lists its second six with the first.
    const char* title = " => Background Polynomial Parameters ==>";
    Slot_Rows(c, T, 14, twelve ? 25 : 19, title, title, "(a,/,(5x,3e12.5))", "(a,/,(29x,2e12.5))");
    c.S("");
    Back_Sigm(c, T, 14);
    if (twelve) Back_Sigm(c, T, 20, "BACK ", "(a,12e12.4)");
  }
  if (nba == 1 && function) {
    std::vector<float> listing, summary;
    for (int i = 0; i < 6; ++i) {
      const Triple b = T(26 + i), d = T(32 + i);
      listing.insert(listing.end(), {b.value, b.shift, b.sigma, d.value, d.shift, d.sigma});
      summary.insert(summary.end(), {b.value, b.sigma, d.value, d.sigma});
    }
    c.L(Format_IO::Write_Records(
        "(/,a,/,/,a,/,/,(3f10.4,2x,3f10.4))", " => Background Debye-Parameters ==>",
        "     Bc       DBc       SBc           d       Dd        Sd", listing));
    c.S(Format_IO::Write_Records("(/,a,/,/,a,/,/,(2f10.4,2x,2f10.4))",
                                 " => Background Debye-Parameters ==>",
                                 "      Bc        SBc            d       Sd", summary));
    c.S("");
    Back_Sigm(c, T, 26, "BACQ ");
    Back_Sigm(c, T, 32, "BACD ");
  }
  if ((nba == 4 || nba == 5) && function) {
    const bool fourier = nba == 4;
    const std::string name = fourier ? "Cosine Fourier Background Parameters ==>"
                                     : "Chebychev Polynomials Background Parameters ==>";
    Slot_Rows(c, T, 14, fourier ? 31 : 37, " =>  " + name, " => " + name, "(a,/,(5x,3e12.5))",
              "(a,/,(29x,2e12.5))");
    c.S("");
    Back_Sigm(c, T, 14);
    Back_Sigm(c, T, 20);
  }
  if (Data_Model::More_Background_Profiles(pr.MORE)) {
    const char* title =
        " => Additional background coefficients (linear combination of user-given profiles)";
    const int n = std::clamp(pr.N_Bkg_Profiles, 0, Data_Model::Max_Bkg_Profiles);
    if (n > 0)
      Slot_Rows(c, T, 291, 290 + n, title, title, "(a,/,(5x,3f15.6))", "(a,/,(29x,2f15.6))");
  }
  if (nba == 1 && !function) {
    std::vector<float> listing, values, sigmas;
    for (int s = 14; s <= 17; ++s) {
      listing.insert(listing.end(), {T(s).value, T(s).shift, T(s).sigma});
      values.push_back(T(s).value);
      sigmas.push_back(T(s).sigma);
    }
    c.L(Format_IO::Write_Records("(/,a,/,(10x,3f16.6))",
                                 " => Background transforming coefficients ==>", listing));
    c.S(Format_IO::Write_Records(
        "(/,a,/,/,a,/,/,4(f14.5),/,4(f14.5))", " => Background transforming coefficients  ==>",
        "         a/Sa          b/Sb          c/Sc          d/Sd ", values, sigmas));
    c.S("");
    c.P(Format_IO::Write("(a,6e12.4)", "BACT ", values));
    c.P(Format_IO::Write("(a,6e12.4)", "SIGM ", sigmas));
  }
}

// Values, shifts and deviations of six slots from `first`, one line each;
// the first line after an empty one.
std::vector<std::string> Six_Slot_Group(const Slot_Triple& T, int first) {
  std::vector<float> v, d, e;
  for (int s = first; s < first + 6; ++s) {
    v.push_back(T(s).value);
    d.push_back(T(s).shift);
    e.push_back(T(s).sigma);
  }
  std::vector<std::string> lines = Format_IO::Write_Records("(/,a,6f12.5)", " Values: ", v);
  lines.push_back(Format_IO::Write("(a,6f12.5)", " Shifts: ", d));
  lines.push_back(Format_IO::Write("(a,6f12.5)", " Sigmas: ", e));
  return lines;
}

// The global parameters of a Laue pattern: the incident spectrum, the
// absorption and the detector efficiency, each by the kind of its model.
// The listing gets every block, the summary the title and the spectrum.
void Laue_Blocks(const Cycle_Context& c, const Data_Model::Pattern_Record& pr,
                 const Slot_Triple& T) {
  if (pr.Abs_Model == Data_Model::Absorption_Model::None &&
      pr.Inc_Spect == Data_Model::Spectrum_Model::None &&
      pr.Det_Eff == Data_Model::Efficiency_Model::None) {
    const char* none =
        " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
    c.L(none);
    c.S(none);
    return;
  }
  if (!c.out_listing) return;
  const auto title = Format_IO::Write_Records("(a,/)", " => Global parameters of Laue pattern");
  c.L(title);
  c.S(title);
  if (pr.Inc_Spect == Data_Model::Spectrum_Model::Chebyshev) {
    const char* heading =
        " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
    std::vector<float> listing, summary;
    for (int s = 41; s <= 100; ++s) {
      listing.insert(listing.end(), {T(s).value, T(s).shift, T(s).sigma});
      summary.insert(summary.end(), {T(s).value, T(s).sigma});
    }
    c.L(heading);
    c.L(Format_IO::Write_Records("((1x,3f12.5,/))", listing));
    c.S(heading);
    c.S(Format_IO::Write_Records("((1x,2f12.5,/))", summary));
  } else if (pr.Inc_Spect > Data_Model::Spectrum_Model::Histogram_File) {
    // A spectrum of that many points, each a wavelength of the control
    // file with its flux.
    const char* heading = " =>  Histogram coefficients for interpolating the incident spectrum ";
    const int n = std::min(pr.Inc_Spect, Data_Model::Max_Histogram_Points);
    c.L(heading);
    c.L("    Wavelength       Flux          Shift          Sigma ");
    std::vector<float> summary;
    for (int k = 1; k <= n; ++k) {
      const Triple f = T(Data_Model::Global_Slot::Flux(k));
      c.L(Format_IO::Write("(4f15.5)", pr.Bkg_Position[k], f.value, f.shift, f.sigma));
      summary.insert(summary.end(), {pr.Bkg_Position[k], f.value, f.sigma});
    }
    c.S(heading);
    c.S(Format_IO::Write_Records("(3f15.5,/)", summary));
  }
  if (pr.Abs_Model == Data_Model::Absorption_Model::Exponential_Chebyshev) {
    c.L(" => Coefficients for modelling the absorption correction");
    c.L(" ->  A, B, C, D coefficients (exponential) ");
    c.L(Format_IO::Write("(4f12.5)", T(13).value, T(14).value, T(15).value, T(16).value));
    c.L(" -> Absorption Chebychev coefficients for horizontal variable ");
    c.L(Six_Slot_Group(T, 17));
    c.L(Six_Slot_Group(T, 23));
    c.L(" -> Absorption Chebychev coefficients for vertical variable ");
    c.L(Six_Slot_Group(T, 29));
    c.L(Six_Slot_Group(T, 35));
    c.L("");
  } else if (pr.Abs_Model == Data_Model::Absorption_Model::Pseudo_Spherical) {
    c.L("");
    c.L(" -> Absorption Coefficients for pseudo-spherical correction ");
    std::vector<std::string> group = Six_Slot_Group(T, 13);
    group.erase(group.begin());  // these values follow the title directly
    c.L(group);
  }
  if (pr.Det_Eff == Data_Model::Efficiency_Model::Twelve_Coefficients) {
    c.L("");
    c.L(" -> Detector Efficiency correction coefficients ");
    if (pr.JOBTYP == Data_Model::Job_Type::Xray ||
        pr.JOBTYP == Data_Model::Job_Type::Xray_Calculation)
      c.L("    The First coefficient is the synchrotron polarisation: rho ");
    c.L(Six_Slot_Group(T, 1));
    c.L(Six_Slot_Group(T, 7));
  }
}

// A shift taken back: the value it had before this cycle, and half the
// multiplier for the cycles to come.
void Take_Back(Data_Model::Pattern_Record& pr, Triple& t, int s) {
  pr.GLB_Value[s] -= t.shift;
  t.value = pr.GLB_Value[s];
  pr.GLB_Code[s] *= 0.5f;
}

// Microabsorption P0 (slot 10) above 1, or P0, Cp and Tau (10-12)
// negative: the first offender's shift is taken back.  Only refined slots
// are looked at, so that no warning tells of fixing a value the cycles do
// not change.
void Microabsorption_Guard(const Cycle_Context& c, Data_Model::Pattern_Record& pr,
                           std::vector<Triple>& t) {
  const auto refined = [&](int s) { return pr.GLB_Number[s] != 0; };
  if (refined(Data_Model::Global_Slot::P0) && pr.GLB_Value[Data_Model::Global_Slot::P0] > 1.0f) {
    Take_Back(pr, t[10], 10);
    Run_Services::Observer().Screen(
        " Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
    c.L(Format_IO::Write_Records(
        "(/,a,/,a)", " ----> Warning! Microabsorption parameter P0 >1 !",
        "       Program is fixing P0 to previous value (s.d. unreliable)"));
  }
  for (int s = 10; s <= 12; ++s) {
    if (!refined(s) || pr.GLB_Value[s] >= 0.0f) continue;
    Take_Back(pr, t[static_cast<std::size_t>(s)], s);
    Run_Services::Observer().Screen(" Warning! Some microabsorption parameter < 0");
    Run_Services::Observer().Screen(" Program is fixing such parameters to previous values! ");
    c.L(Format_IO::Write_Records(
        "(/,a,/,a)", " ----> Warning! Some microabsorption parameter is negative!",
        "    Program is fixing such parameters to previous values (s.d. unreliables)"));
    break;
  }
}

// A transformed background whose c or d leaves its range is put back to 0
// with a deviation of 0.9999.
void Transformed_Background_Guard(Data_Model::Pattern_Record& pr, std::vector<Triple>& t) {
  for (const auto& [s, bound] : {std::pair{16, 0.1f}, {17, 3.0f}}) {
    if (pr.GLB_Number[s] == 0 || std::abs(pr.GLB_Value[s]) <= bound) continue;
    pr.GLB_Value[s] = 0.0f;
    t[static_cast<std::size_t>(s)].value = 0.0f;
    t[static_cast<std::size_t>(s)].sigma = 0.9999f;
  }
}

}  // namespace

void Global_Results(Data_Model::Engine_Records& R, Cycle_Context& c, int p) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  std::vector<Triple> t(static_cast<std::size_t>(Data_Model::NGL) + 1);
  for (int s = 1; s <= Data_Model::NGL; ++s)
    t[static_cast<std::size_t>(s)] =
        c.Apply(pr.GLB_Value[s], pr.GLB_Number[s], pr.GLB_Code[s], g.R_gl);
  const bool microabsorption = Data_Model::More_Microabsorption(pr.MORE);
  if (microabsorption && pr.IXUNIT != Data_Model::X_Unit::Integrated_Intensities)
    Microabsorption_Guard(c, pr, t);
  if (Data_Model::Background_Kind(pr) == Data_Model::Background::From_File)
    Transformed_Background_Guard(pr, t);
  const auto T = [&](int s) { return t[static_cast<std::size_t>(s)]; };
  const auto refined = [&](int s) { return pr.GLB_Number[s] != 0; };

  c.L(Format_IO::Write_Records("(/,a,i3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p));
  c.S(Format_IO::Write_Records("(/,a,i3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p));
  if (pr.IXUNIT == Data_Model::X_Unit::Integrated_Intensities) {
    Laue_Blocks(c, pr, T);
    return;
  }

  // A refined wavelength that is not positive is listed but not taken.
  if (refined(9) && T(9).value > 0.0f) Data_Model::Take_Refined_Wavelength(pr, T(9).value);
  if (refined(13) && T(13).value > 0.0f) pr.Ratio[2] = T(13).value;
  c.L(Format_IO::Write_Records("(/,' => Zero-point: ',3F10.4)", T(1).value, T(1).shift,
                               T(1).sigma));
  if (refined(9))
    c.L(Format_IO::Write("(a,3f10.6)", " => Refined wavelength: ", T(9).value, T(9).shift,
                         T(9).sigma));
  if (refined(13))
    c.L(Format_IO::Write("(a,3f10.6)", " => Refined ratio(Lamba2/Lambda1): ", T(13).value,
                         T(13).shift, T(13).sigma));
  if (microabsorption)
    c.L(Format_IO::Write_Records("(/,a,/,3(1x,3f12.5,/))", " => Microabsorption parameters ==> ",
                                 T(10).value, T(10).shift, T(10).sigma, T(11).value, T(11).shift,
                                 T(11).sigma, T(12).value, T(12).shift, T(12).sigma));
  c.S(Format_IO::Write_Records("(/,' => Zero-point: ',2F10.4)", T(1).value, T(1).sigma));
  if (refined(9))
    c.S(Format_IO::Write("(a,2f10.6)", " => Refined wavelength: ", T(9).value, T(9).sigma));
  if (refined(13))
    c.S(Format_IO::Write("(a,2f10.6)", " => Refined ratio(Lamba2/Lambda1): ", T(13).value,
                         T(13).sigma));
  if (microabsorption)
    c.S(Format_IO::Write_Records("(/,a,/,3(29x,2f12.5,/))", " => Microabsorption parameters ==> ",
                                 T(10).value, T(10).sigma, T(11).value, T(11).sigma, T(12).value,
                                 T(12).sigma));
  c.P(Format_IO::Write("(a,2f10.5)", "ZERO ", T(1).value, T(1).sigma));
  if (refined(9)) c.P(Format_IO::Write("(a,2f10.5)", "LAMB ", T(9).value, T(9).sigma));
  if (microabsorption)
    c.P(Format_IO::Write("(a,6f10.5)", "MICR ", T(10).value, T(10).sigma, T(11).value, T(11).sigma,
                         T(12).value, T(12).sigma));

  Background_Blocks(c, pr, T);

  // The two constants of the scattering variable (GLB 2 and 3): labels, the
  // field of their numbers and the opening of the summary's first line by
  // the pattern's kind (the 2theta pair follows the background block's
  // closing empty line directly; the others open with an empty line).
  struct Constants {
    const char *first, *second, *field, *summary_head;
  };
  const Constants k = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight
                          ? Constants{" => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):",
                                      " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):", "f10.2", "/,"}
                      : pr.IXUNIT == Data_Model::X_Unit::Energy
                          ? Constants{" => Energy-StE1 (       Eo=StE1*s       ):",
                                      " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):", "f12.5", "/,"}
                          : Constants{pr.Job_Ilo_Flag ? " => Cos(2theta)-shift parameter : "
                                                      : " => Cos( theta)-shift parameter : ",
                                      " => Sin(2theta)-shift parameter : ", "f8.4", ""};
  const std::string f = k.field;
  c.L(Format_IO::Write_Records("(/,a,3" + f + ")", k.first, T(2).value, T(2).shift, T(2).sigma));
  c.L(Format_IO::Write("(a,3" + f + ")", k.second, T(3).value, T(3).shift, T(3).sigma));
  c.S(Format_IO::Write_Records("(" + std::string(k.summary_head) + "a,2" + f + ")", k.first,
                               T(2).value, T(2).sigma));
  c.S(Format_IO::Write("(a,2" + f + ")", k.second, T(3).value, T(3).sigma));
  if (pr.IXUNIT != Data_Model::X_Unit::Time_Of_Flight && pr.IXUNIT != Data_Model::X_Unit::Energy)
    return;
  Data_Model::Set_Effective_Constants(pr);
  if (pr.IXUNIT != Data_Model::X_Unit::Time_Of_Flight ||
      pr.NPROF != Data_Model::Profile::Tof_Btb_Gauss_Crossover)
    return;
  namespace G_Slot = Data_Model::Global_Slot;
  static constexpr std::pair<int, const char*> Thermal[] = {
      {G_Slot::Zero_Thermal, " => T.O.F.- Zero-Thermal component      :"},
      {G_Slot::Dtt1t, " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):"},
      {G_Slot::Dtt2t, " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):"},
      {G_Slot::Cross_Over, " => T.O.F.- X-cross-over (in 1/dsp)     :"},
      {G_Slot::Cross_Width, " => T.O.F.- Width of cross-over in  dsp :"}};
  for (const auto& [s, label] : Thermal) {
    c.L(Format_IO::Write("(a,3f10.4)", label, T(s).value, T(s).shift, T(s).sigma));
    c.S(Format_IO::Write("(a,2f10.4)", label, T(s).value, T(s).sigma));
  }
}

}  // namespace Results
