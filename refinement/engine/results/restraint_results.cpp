// The distance and angle restraints of a phase after a cycle: each
// restraint's observed and calculated value with their difference in
// deviations, and the weighted sums that the cycle loop formed.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine_results_internal.h"
#include "text_math/format_io.h"

namespace Results {

namespace {

std::string Label(const std::string& s) {
  return Data_Model::Padded_To_Width(s, Data_Model::Distance_Restraint_Record::Label_Width);
}

// (observed - calculated) / sigma; a restraint without a deviation shows 0
// rather than a division by zero.
float Misfit(float observed, float calculated, float sigma) {
  return sigma != 0.0f ? (observed - calculated) / sigma : 0.0f;
}

// The texts of the sums of one kind of restraint.
struct Sum_Texts {
  const char *title, *mean, *sm, *s2, *rms;
};

// The sums of one kind of restraint, as the listing and the summary show
// them: n active restraints, S = Sum{W(obs-calc)^2}/n, SM = n chi2 S and
// S2 the weighted residual sum of the patterns.
std::vector<std::string> Sums(const Sum_Texts& t, const Data_Model::Restraint_Statistics& st) {
  const Data_Model::Global_Control& g = Data_Model::Global();
  const float s = st.Mean_wr2;
  const float sm = static_cast<float>(st.Applied) * g.Chi2_Final * s;
  const float s2 = g.Weighted_Residual_Total;
  std::vector<std::string> lines = Format_IO::Write_Records(
      "(/,a,/,a,i3,a,e12.3,4x,a,f12.5,/,a,e12.3,/,a,e12.3)", t.title, t.mean, st.Applied, " =", s,
      " SM/S2 =", s2 != 0.0f ? sm / s2 : 0.0f, t.sm, sm, t.s2, s2);
  lines.push_back(Format_IO::Write("(a,i3,a,f10.4)", t.rms, st.Applied, "}=", st.Rms_r));
  return lines;
}

void Both(const Cycle_Context& c, const std::vector<std::string>& lines) {
  c.L(lines);
  c.S(lines);
}

}  // namespace

void Restraint_Results(Cycle_Context& c, int ph) {
  const Data_Model::Phase_Record& phase = Data_Model::Phase(ph);
  const int n_dist = std::min(phase.Dis, Data_Model::NCONST);
  if (n_dist > 0) {
    std::vector<std::string> lines = Format_IO::Write_Records(
        "(/,a,/)", " => Distance  restraints:      Dobs     Dcalc  diff/sigma");
    for (int i = 1; i <= n_dist; ++i) {
      const Data_Model::Distance_Restraint_Record& r = phase.Distance_Restraint[i];
      lines.push_back(Format_IO::Write("(a,a,a,a,a,2f10.5,f12.5)", "    (", Label(r.Atom1), " - ",
                                       Label(r.Atom2), "):       ", r.Target, r.Calculated,
                                       Misfit(r.Target, r.Calculated, r.Sigma)));
    }
    const Sum_Texts t{" => Restraints(dist):", "         Sum{W(Dobs-Dcal)**2}/",
                      "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2} =",
                      "   Rms=Sqrt{Sum[Dobs-Dcal]**2/"};
    for (const std::string& l : Sums(t, phase.Restraint_Stats[Data_Model::Restraint_Distance]))
      lines.push_back(l);
    Both(c, lines);
  }
  const int n_angle = std::min(phase.Ang, Data_Model::NCONST);
  if (n_angle > 0) {
    std::vector<std::string> lines = Format_IO::Write_Records(
        "(/,a,/)", " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ");
    for (int i = 1; i <= n_angle; ++i) {
      const Data_Model::Angle_Restraint_Record& r = phase.Angle_Restraint[i];
      lines.push_back(Format_IO::Write("(3(a,a),a,2f10.2,f12.5)", "    (", Label(r.Atom1), " - ",
                                       Label(r.Atom2), " - ", Label(r.Atom3), "):", r.Target,
                                       r.Calculated, Misfit(r.Target, r.Calculated, r.Sigma)));
    }
    const Sum_Texts t{
        " => Restraints(Angles):", "         Sum{W(Angobs-Angcal)**2}/",
        "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2}     =",
        "   Rms=Sqrt{Sum[Angobs-Angcal]**2/"};
    for (const std::string& l : Sums(t, phase.Restraint_Stats[Data_Model::Restraint_Angle]))
      lines.push_back(l);
    Both(c, lines);
  }
}

}  // namespace Results
