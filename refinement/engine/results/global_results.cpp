// The global parameters of a pattern after a cycle: their shifts, the
// wavelength when refined, and the listing of the zero point, the
// displacement or time-of-flight constants and the polynomial background.
#include <string>
#include <vector>

#include "engine/data_model/engine_records.h"
#include "engine_results_internal.h"
#include "text_math/format_io.h"

namespace Results {

void Global_Results(Cycle_Context& c, int p) {
  const Data_Model::Global_Control& g = Data_Model::Global();
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
  std::vector<Triple> t(static_cast<std::size_t>(Data_Model::NGL) + 1);
  for (int s = 1; s <= Data_Model::NGL; ++s)
    t[static_cast<std::size_t>(s)] =
        pr.GLB_Number[s] != 0 ? c.Apply(pr.GLB_Value[s], pr.GLB_Number[s], pr.GLB_Code[s], g.R_gl)
                              : Triple{pr.GLB_Value[s], 0.0f, 0.0f};
  const auto T = [&](int s) { return t[static_cast<std::size_t>(s)]; };
  const auto refined = [&](int s) { return pr.GLB_Number[s] != 0; };

  c.L(Format_IO::Write_Records("(/,a,i3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p));
  c.S(Format_IO::Write_Records("(/,a,i3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p));
  if (pr.IXUNIT == 10) return;

  // A refined wavelength that is not positive is listed but not taken.
  if (refined(9) && T(9).value > 0.0f) pr.Lambda1 = pr.Lambda2 = T(9).value;
  if (refined(13) && T(13).value > 0.0f) pr.Ratio[2] = T(13).value;
  c.L(Format_IO::Write_Records("(/,' => Zero-point: ',3F10.4)", T(1).value, T(1).shift,
                               T(1).sigma));
  if (refined(9))
    c.L(Format_IO::Write("(a,3f10.6)", " => Refined wavelength: ", T(9).value, T(9).shift,
                         T(9).sigma));
  if (refined(13))
    c.L(Format_IO::Write("(a,3f10.6)", " => Refined ratio(Lamba2/Lambda1): ", T(13).value,
                         T(13).shift, T(13).sigma));
  c.S(Format_IO::Write_Records("(/,' => Zero-point: ',2F10.4)", T(1).value, T(1).sigma));
  if (refined(9))
    c.S(Format_IO::Write("(a,2f10.6)", " => Refined wavelength: ", T(9).value, T(9).sigma));
  if (refined(13))
    c.S(Format_IO::Write("(a,2f10.6)", " => Refined ratio(Lamba2/Lambda1): ", T(13).value,
                         T(13).sigma));
  c.P(Format_IO::Write("(a,2f10.5)", "ZERO ", T(1).value, T(1).sigma));
  if (refined(9)) c.P(Format_IO::Write("(a,2f10.5)", "LAMB ", T(9).value, T(9).sigma));

  // The polynomial background (codes 0, and -1 or -3 for the first six
  // coefficients of those models).
  const bool polynomial =
      pr.NBCKGD == 0 || ((pr.NBCKGD == 1 || pr.NBCKGD == 3) && pr.NBCKGD_Sign < 0);
  if (polynomial) {
    std::vector<float> listing, summary, values, sigmas;
    for (int s = 14; s <= 19; ++s) {
      listing.insert(listing.end(), {T(s).value, T(s).shift, T(s).sigma});
      summary.insert(summary.end(), {T(s).value, T(s).sigma});
      values.push_back(T(s).value);
      sigmas.push_back(T(s).sigma);
    }
    c.L(Format_IO::Write_Records("(a,/,(5x,3e12.5))", " => Background Polynomial Parameters ==>",
                                 listing));
    c.S(Format_IO::Write_Records("(a,/,(29x,2e12.5))", " => Background Polynomial Parameters ==>",
                                 summary));
    c.S("");
    c.P(Format_IO::Write("(a,6e12.4)", "BACK ", values));
    c.P(Format_IO::Write("(a,6e12.4)", "SIGM ", sigmas));
  }

  // The two constants of the scattering variable (GLB 2 and 3): labels and
  // the field of their numbers by the pattern's kind.
  struct Constants {
    const char *first, *second, *field;
  };
  const Constants k =
      pr.IXUNIT == 1   ? Constants{" => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):",
                                 " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):", "f10.2"}
      : pr.IXUNIT == 2 ? Constants{" => Energy-StE1 (       Eo=StE1*s       ):",
                                   " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):", "f12.5"}
                       : Constants{pr.Displacement_Law ? " => Cos(2theta)-shift parameter : "
                                                       : " => Cos( theta)-shift parameter : ",
                                   " => Sin(2theta)-shift parameter : ", "f8.4"};
  const std::string f = k.field;
  c.L(Format_IO::Write_Records("(/,a,3" + f + ")", k.first, T(2).value, T(2).shift, T(2).sigma));
  c.L(Format_IO::Write("(a,3" + f + ")", k.second, T(3).value, T(3).shift, T(3).sigma));
  c.S(Format_IO::Write_Records("(/,a,2" + f + ")", k.first, T(2).value, T(2).sigma));
  c.S(Format_IO::Write("(a,2" + f + ")", k.second, T(3).value, T(3).sigma));
}

}  // namespace Results
