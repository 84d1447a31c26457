// The restraints after a cycle: the distance and angle restraints of a
// phase and the general linear restraints of the run, each restraint's
// observed and calculated value with their difference in deviations, and
// the weighted sums that the cycle loop formed.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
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
  const char *title, *mean, *ratio, *sm, *s2, *rms;
};

// The four lines of the sums of n restraints: the mean weighted misfit, the
// ratio of the restraints' sum SM to S2 (the weighted residual sum of the
// patterns, of the run's control record g), SM and S2.  A ratio over a
// zero S2 shows 0.
std::vector<std::string> Sum_Lines(const Data_Model::Global_Control& g, const Sum_Texts& t, int n,
                                   float mean, float sm) {
  const float s2 = g.Weighted_Residual_Total;
  return Format_IO::Write_Records("(/,a,/,a,i3,a,e12.3,4x,a,f12.5,/,a,e12.3,/,a,e12.3)", t.title,
                                  t.mean, n, " =", mean, t.ratio, s2 != 0.0f ? sm / s2 : 0.0f, t.sm,
                                  sm, t.s2, s2);
}

// The sums of the distance or angle restraints of a phase: n active
// restraints, S = Sum{W(obs-calc)^2}/n, SM = n chi2 S, then the rms misfit.
std::vector<std::string> Sums(const Data_Model::Global_Control& g, const Sum_Texts& t,
                              const Data_Model::Restraint_Statistics& st) {
  const float sm = static_cast<float>(st.Applied) * g.Chi2_Final * st.Mean_wr2;
  std::vector<std::string> lines = Sum_Lines(g, t, st.Applied, st.Mean_wr2, sm);
  lines.push_back(Format_IO::Write("(a,i3,a,f10.4)", t.rms, st.Applied, "}=", st.Rms_r));
  return lines;
}

void Both(const Cycle_Context& c, const std::vector<std::string>& lines) {
  c.L(lines);
  c.S(lines);
}

// The equation of linear restraint i with the values its terms had when
// the cycle computed it (VALX - DVX of each parameter; a term whose number
// lies outside the parameter arrays shows 0 rather than reading past them).  The layout is made for
// the number of terms, and the last "+" gives way to the calculated and observed values. A line of
// ten terms runs to 275 columns, so the line is not cut to a fixed buffer width.
std::string Equation_Line(int i, const Data_Model::Linear_Restraint& r) {
  using Item = Format_IO::Out_Item;
  const int n = std::clamp(r.N_Terms, 0, Data_Model::Max_Restraint_Terms);
  std::vector<Item> items = {{Item::Kind::Text, 0, 0.0, "    - Equation#"},
                             {Item::Kind::Integer, i, 0.0, {}},
                             {Item::Kind::Text, 0, 0.0, " -> "}};
  for (int j = 1; j <= n; ++j) {
    const int k = r.Parameter[j];
    const float v = k >= 1 && k <= Data_Model::Limits().MaxPARAM
                        ? Data_Model::Arrays().VALX(k) - Data_Model::Arrays().DVX(k)
                        : 0.0f;
    items.push_back({Item::Kind::Real4, 0, r.Coefficient[j], {}});
    items.push_back({Item::Kind::Text, 0, 0.0, "*"});
    items.push_back({Item::Kind::Real4, 0, v, {}});
    items.push_back({Item::Kind::Text, 0, 0.0, "+"});
  }
  std::string line;
  if (n > 0) {
    std::string layout = "(a,i2,a,  (f10.5,a,f10.5,a))";
    layout.replace(8, 2, Format_IO::Write("(i2)", n));
    Format_IO::Write_Into(line, layout, std::span<const Format_IO::Out_Item>(items));
    line.resize(line.find_last_not_of(' '));  // drops the final "+"
  } else {
    // No terms: a repeat count of zero is no layout, so the prefix keeps
    // its arrow and the values follow it.
    Format_IO::Write_Into(line, "(a,i2,a)", std::span<const Format_IO::Out_Item>(items));
  }
  line += Format_IO::Write("(2(a,f10.5))", " = ", r.Calculated, "        Obs:", r.Value);
  return std::string(ORBX_Kit::Trim_Right(line));
}

}  // namespace

void Restraint_Results(Data_Model::Engine_Records& R, Cycle_Context& c, int ph) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const Data_Model::Phase_Record& phase = Data_Model::Phase(R, ph);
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
    const Sum_Texts t{" => Restraints(dist):",
                      "         Sum{W(Dobs-Dcal)**2}/",
                      " SM/S2 =",
                      "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =",
                      "    S2=      Sum{w(yobs-ycal)**2} =",
                      "   Rms=Sqrt{Sum[Dobs-Dcal]**2/"};
    for (const std::string& l : Sums(g, t, phase.Restraint_Stats[Data_Model::Restraint_Distance]))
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
    const Sum_Texts t{" => Restraints(Angles):",
                      "         Sum{W(Angobs-Angcal)**2}/",
                      " SM/S2 =",
                      "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =",
                      "    S2=      Sum{w(yobs-ycal)**2}     =",
                      "   Rms=Sqrt{Sum[Angobs-Angcal]**2/"};
    for (const std::string& l : Sums(g, t, phase.Restraint_Stats[Data_Model::Restraint_Angle]))
      lines.push_back(l);
    Both(c, lines);
  }
}

void Linear_Restraint_Results(Data_Model::Engine_Records& R, Cycle_Context& c) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const int n = std::min(g.NLIN, Data_Model::N_LINC);
  if (n < 1) return;
  c.L(Format_IO::Write_Records("(/,/,a,/)",
                               " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm"));
  for (int i = 1; i <= n; ++i) {
    const Data_Model::Linear_Restraint& r = g.Linear_Restraints[i];
    c.L(Format_IO::Write(
        "(a,a,a,2f10.5,f12.5)", "    Indentifier: ",
        Data_Model::Padded_To_Width(r.Identifier, Data_Model::Linear_Restraint::Identifier_Width),
        "      ", r.Value, r.Calculated, Misfit(r.Value, r.Calculated, r.Sigma)));
    c.L(Equation_Line(i, r));
  }
  // LR = chi2 Sum{W(Vobs-Vcal)^2} as the cycle loop weighted it, so the
  // mean misfit divides chi2 out again (0 without a chi2).
  const float lr = g.Chi2_Linear_Restraints;
  const float mean = g.Chi2_Final != 0.0f ? lr / static_cast<float>(n) / g.Chi2_Final : 0.0f;
  const Sum_Texts t{
      " => Sum Restraints(linear):",         "         Sum{W(Vobs-Vcal)**2}/",      " LR/S2 =",
      "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2} =", nullptr};
  Both(c, Sum_Lines(g, t, n, mean, lr));
}

}  // namespace Results
