// The anomalous-difference patterns of a resonant pattern against the
// non-resonant reference, and the plotter graphics file they are written in.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_services/run_time.h"
#include "random_numbers/orbx_random_numbers.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/kit_text.h"

namespace Pattern_Files {

namespace {

// Returns an owning string, so the result stays valid after the viewed text has gone or changed.
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

// Written verbatim and in this order by Pgf_Lines, after the axis limits and before the number of
// patterns. Nothing here depends on the plot, so a setting that must vary with it has to leave
// this table.
constexpr const char* Fixed_Lines[] = {
    "# X AND Y GRADUATIONS:   6  8  5  5",
    "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1",
    "# GRID (X and Y):            0  0",
    "# FRAME FEATURES:           0.70    3    3    1    4    3",
    "# DRAW ERROR BARRS       :  N",
    "# MAIN TITLE COLOR       :  RGB(  0,  0,  0)",
    "# X LEGEND COLOR         :  RGB(  0,  0,  0)",
    "# Y LEGEND COLOR         :  RGB(  0,  0,  0)",
    "# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
    "# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
    "# BACKGROUND SCREEN COLOR:  RGB(240,202,166)",
    "# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)",
    "# BACKGROUND PLOT COLOR  :  RGB(255,255,255)",
    "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)"};

// The fixed texts of one curve's block in the graphics file. Numbers are kept as text because
// Pgf_Lines appends them unformatted.
struct Curve_Style {
  const char *prefix, *title, *size, *colour, *style;
};
// Row n describes plot.curves[n], so the order must stay that of the curves filled by
// Anomalous_Difference_Plot: observed difference, calculated difference, then the shifted
// residual.
constexpr Curve_Style Three_Curves[] = {
    {" Observed: ", " Delta{Yobs(res)-Yobs(nres)} ", "1.0", "RGB(  0,  0,255)", "0"},
    {" Calculated: ", " Delta{Ycal(res)-Ycal(nres)}", "0.0", "RGB(  0,  0,  0) ", "1"},
    {" Difference: ", " Difference {Delta(obs)-Delta(cal)}", "0.0", "RGB(255,  0,  0) ", "1"}};
// The rows for a plot of four curves, in the order in which
// Anomalous_Simulated_Difference_Patterns fills them: observed, resonant calculated, non-resonant
// calculated, then the difference of the last two.
constexpr Curve_Style Four_Curves[] = {
    {" Observed: ", " Yobs(res) ", "1.5", "RGB(  0,  0,255)", "0"},
    {" Observed: ", " Ycal(res) ", "0.0", "RGB(  0,  0,255)", "1"},
    {" Observed: ", " Ycal(non-res) ", "0.0", "RGB(  255,  0,0)", "1"},
    {" Calculated: ", "  Ycal(res)-Ycal(non-res)", "0.0", "RGB(  0,  0,  0) ", "1"}};

// The measured curves of one pattern: reciprocal spacing, and the net
// observed and the calculated intensities corrected for Lorentz and
// polarisation.
struct Corrected {
  // Parallel and 0-based: element i-1 of each belongs to the pattern's point i. The sum of c is
  // kept in double so that adding many small floats to a large total loses little.
  std::vector<float> x, o, c;
  double sum_c = 0.0;
};

// Divides the net observed and the calculated intensity of points 1 to n by the
// Lorentz-polarisation factor, which puts two patterns on a comparable footing before they are
// subtracted. With n below 1 the vectors stay empty and sum_c stays 0, two cases that
// Anomalous_Difference_Plot tests for.
Corrected Correct(Data_Model::Engine_Records& R, int r, int n) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, r);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, r);
  Corrected k;
  for (int i = 1; i <= n; ++i) {
    // Half of the zero-corrected 2theta, in radians, so t is theta itself and 2t below is the full
    // scattering angle.
    const float t = 0.5f * (A.TXV(i, r) - pr.GLB_Value[Data_Model::Global_Slot::Zero]) *
                    ORBX_Kit::Degrees_To_Radians_sp;
    const float s = std::sin(t), c = std::cos(t), c2 = std::cos(2.0f * t);
    const float denominator = 2.0f * s * s * c;
    // For theta = 30 degrees and Rpolarz = 0.5, s = 0.5, c = 0.866 and c2 = 0.5, so the
    // denominator is 0.433 and L = (0.5 + 0.5 * 0.25) / 0.433 = 1.44. L divides both intensities
    // below, which is why a zero or non-finite value has to be replaced.
    float L = (1.0f - pr.Rpolarz + pr.Rpolarz * c2 * c2) / denominator;
    if (!std::isfinite(L) || L == 0.0f) L = 1.0f;  // 2theta at 0 or 180: no correction
    // Twice sin(theta) over the wavelength does not depend on the wavelength used, so patterns
    // measured at different ones can share this axis. A zero wavelength gives x = 0 instead of a
    // division by zero.
    k.x.push_back(pr.Lambda1 != 0.0f ? 2.0f * s / pr.Lambda1 : 0.0f);
    // The background is taken off the observed counts only; YC is used as it is stored.
    k.o.push_back((A.Y(i, r) - Profiles::Background_At_Point(calc, i)) / L);
    k.c.push_back(A.YC(i, r) / L);
    k.sum_c += k.c.back();
  }
  return k;
}

// Patterns 1 and 2 give "<code>_12", patterns 1 and 12 give "<code>_1_12", and patterns 11 and 2
// give "<code>_11_2". The caller adds the extension.
std::string File_Stem(int p, int q) {
  // Every digit of both pattern numbers; a separator between them when
  // either has two digits, so that no two pairs share a name.
  const std::string sp = std::to_string(p), sq = std::to_string(q);
  return Trimmed(Run_Services::Front_End().pcr_code) + "_" + sp +
         (sp.size() > 1 || sq.size() > 1 ? "_" : "") + sq;
}

}  // namespace

// Replaces y, given at the n abscissae x, by linear interpolation at start + j * step for j from 0
// to count - 1. Both x and the grid must ascend, because the interval index i only moves forward;
// that makes the whole pass linear in n + count. With x = {0, 1, 2}, y = {0, 10, 30}, start 0.5,
// step 1 and count 2, the result is {5, 20}.
void Resample_Uniform_Grid(int n, std::span<const float> x, std::vector<float>& y, float start,
                           float step, int count) {
  // The input is copied first because y is both source and destination and is overwritten by the
  // next statement.
  const std::vector<float> source(y.begin(), y.begin() + std::min<std::size_t>(y.size(), n));
  y.assign(static_cast<std::size_t>(std::max(count, 0)), 0.0f);
  // Without source points the result is count zeros, already in place.
  if (n < 1) return;
  int i = 0;  // 0-based interval i .. i+1
  for (int j = 0; j < count; ++j) {
    // Computed from j rather than by adding step repeatedly, so rounding errors do not build up
    // along the grid. The loop that follows stops at i = n - 2, which keeps i + 1 a valid index.
    const float g = start + static_cast<float>(j) * step;
    while (i < n - 2 && g > x[static_cast<std::size_t>(i + 1)]) ++i;
    // A single point has no interval to interpolate in, so its value fills the grid; this must
    // come before x[i + 1] is read.
    if (n == 1) {
      y[static_cast<std::size_t>(j)] = source[0];
      continue;
    }
    // Beyond the source's ends (rounding at the grid's ends): its end value.
    const float x0 = x[static_cast<std::size_t>(i)], x1 = x[static_cast<std::size_t>(i + 1)];
    const float y0 = source[static_cast<std::size_t>(i)], y1 = source[static_cast<std::size_t>(i + 1)];
    float v;
    // The end values are held constant outside the source range. Inside it, two equal abscissae
    // would divide by zero, so the left value is taken there.
    if (g <= x[0]) v = source[0];
    else if (g >= x[static_cast<std::size_t>(n - 1)]) v = source[static_cast<std::size_t>(n - 1)];
    else v = x1 != x0 ? y0 + (g - x0) * (y1 - y0) / (x1 - x0) : y0;
    y[static_cast<std::size_t>(j)] = v;
  }
}

// Builds the whole file in memory, one string per line, and touches no file itself. The number of
// curves decides the layout: four curves get the 2theta legend and Four_Curves, otherwise the
// reciprocal-space legend and Three_Curves apply.
std::vector<std::string> Pgf_Lines(Data_Model::Engine_Records& R, const Pgf_Plot& plot,
                                   const std::string& date_line) {
  std::vector<std::string> out;
  const auto L = [&](std::string s) { out.push_back(std::move(s)); };
  const bool four = plot.curves.size() == 4;
  const std::string title = Trimmed(Data_Model::Global(R).Title);
  L("");
  L("# .PGF (Dravelin Graphics file) created by Kestrano:");
  L(date_line);
  L("#");
  L("# X SPACE:           1  0");
  L("# MAIN LEGEND TEXT:  " + title);
  // The second legend line drops a leading "COMM" from the title, so "COMM sample" is written as "
  // sample". rfind with position 0 matches only at the start, so the same letters further on are
  // kept.
  if (four)
    L("# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : " +
      (title.rfind("COMM", 0) == 0 ? title.substr(4) : title));
  L(four ? "# X LEGEND TEXT   : 2Theta (degrees)" : "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)");
  L("# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  // The limits are written twice on the line, followed by two ones; the y limits below take the
  // same form.
  L(Format_IO::Write("(a,4f14.6,2i4)", "# XMIN XMAX: ", plot.xmin, plot.xmax, plot.xmin, plot.xmax, 1, 1));
  L(Format_IO::Write("(a,4f14.6,2i4)", "# YMIN YMAX: ", plot.ymin, plot.ymax, plot.ymin, plot.ymax, 1, 1));
  for (const char* s : Fixed_Lines) L(s);
  L(four ? "# NUMBER OF PATTERNS:            4          "
         : "# NUMBER OF PATTERNS:            3          ");
  const Curve_Style* styles = four ? Four_Curves : Three_Curves;
  const std::string files = plot.code_p + " minus " + plot.code_q;
  for (std::size_t n = 0; n < plot.curves.size() && n < 4; ++n) {
    const Curve_Style& st = styles[n];
    const std::vector<float>& y = plot.curves[n];
    L("#" + std::string(128, '-'));
    L(Format_IO::Write("(a,i6)", "# >>>>>>>> PATTERN #: ", static_cast<int>(n + 1)));
    L("#        FILE NAME  : " + std::string(st.prefix) + files);
    L(std::string("#            TITLE  : ") + st.title);
    L(Format_IO::Write("(a,i10)", "#  NUMBER OF POINTS : ", static_cast<int>(y.size())));
    L("#            MARKER : 4");
    L(std::string("#              SIZE : ") + st.size);
    L(std::string("#          RGBCOLOR : ") + st.colour);
    L(std::string("#             STYLE : ") + st.style);
    L("#         PEN WIDTH : 1");
    L("#        DATA: X Y  ");
    // The abscissa is shared by the curves, so plot.x must hold at least as many values as the
    // longest of them.
    for (std::size_t j = 0; j < y.size(); ++j)
      L(Format_IO::Write("(f10.6,3f14.6)", plot.x[j], y[j]));
  }
  L("# END OF FILE ");
  return out;
}

// Computes the plot without writing it: both patterns are corrected, p is scaled to q, both are
// brought to one grid, and q is then subtracted from p. The order matters, since the scale comes
// from the sums over the patterns' own points, before resampling changes their number.
Pgf_Plot Anomalous_Difference_Plot(Data_Model::Engine_Records& R, int p, int q, int np, int nq) {
  Corrected cp = Correct(R, p, np), cq = Correct(R, q, nq);
  // Makes the summed calculated intensity of p equal to that of q. Sums of 150 for p and 300 for q
  // give a scale of 2, applied to the observed and calculated curves of p alike. A zero sum for p
  // leaves it unscaled.
  const float scale = cp.sum_c != 0.0 ? static_cast<float>(cq.sum_c / cp.sum_c) : 1.0f;
  for (float& v : cp.o) v *= scale;
  for (float& v : cp.c) v *= scale;
  Pgf_Plot plot;
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  plot.code_p = Trimmed(fe.data_name[p]);
  plot.code_q = Trimmed(fe.data_name[q]);
  // Returns before front() and back() are called on empty vectors. The empty plot.x tells
  // Anomalous_Difference_Patterns that there is nothing to write.
  if (np < 1 || nq < 1) return plot;
  // The grid covers the range common to both patterns, from the larger first abscissa to the
  // smaller last one. This takes the points as stored in ascending order.
  const float start = std::max(cp.x.front(), cq.x.front());
  const float end = std::min(cp.x.back(), cq.x.back());
  const int count = std::max(np, nq);
  // The grid has as many points as the longer pattern and includes both ends: 5 points from 0.1 to
  // 0.5 give a step of 0.1. A single point has no interval, hence the step of 0.
  const float step = count > 1 ? (end - start) / static_cast<float>(count - 1) : 0.0f;
  // Only the intensities are replaced; cp.x and cq.x keep their original points, so each can serve
  // for two curves.
  Resample_Uniform_Grid(np, cp.x, cp.o, start, step, count);
  Resample_Uniform_Grid(np, cp.x, cp.c, start, step, count);
  Resample_Uniform_Grid(nq, cq.x, cq.o, start, step, count);
  Resample_Uniform_Grid(nq, cq.x, cq.c, start, step, count);
  std::vector<float> dobs(count), dcal(count), res(count);
  float lowest = 0.0f, low_res = 0.0f, highest = 0.0f;
  for (int j = 0; j < count; ++j) {
    dobs[j] = cp.o[j] - cq.o[j];
    dcal[j] = cp.c[j] - cq.c[j];
    // The first point sets the extremes, so the initial zeros never act as a limit for data lying
    // wholly above or below zero.
    lowest = j == 0 ? dobs[j] : std::min(lowest, dobs[j]);
    highest = j == 0 ? dobs[j] : std::max(highest, dobs[j]);
    low_res = j == 0 ? dobs[j] - dcal[j] : std::min(low_res, dobs[j] - dcal[j]);
  }
  // The residual is displaced by 1.2 times the lowest observed difference, to part it from the
  // other curves. A lowest value of -10 gives e = -12, and a residual minimum of -2 then puts ymin
  // at -14.
  const float e = 1.2f * lowest;
  for (int j = 0; j < count; ++j) res[j] = dobs[j] - dcal[j] + e;
  for (int j = 0; j < count; ++j) plot.x.push_back(start + static_cast<float>(j) * step);
  plot.curves = {dobs, dcal, res};
  plot.xmin = start;
  plot.xmax = end;
  plot.ymin = low_res + e;
  plot.ymax = highest;
  return plot;
}

namespace {

// "<stem>.pgf" dated now.
void Write_Pgf(Data_Model::Engine_Records& R, const std::string& stem, const Pgf_Plot& plot) {
  std::string date8, time10;
  Run_Services::Date_Time_Text(date8, time10);
  // Cuts the texts by position: date8 is read as four digits of year, two of month and two of day,
  // and is written day first. A time10 starting "093005" becomes "09:30:05"; what follows its
  // sixth character is dropped.
  const std::string date_line = "# " + date8.substr(6, 2) + "-" + date8.substr(4, 2) + "-" +
                                date8.substr(0, 4) + "  at " + time10.substr(0, 2) + ":" +
                                time10.substr(2, 2) + ":" + time10.substr(4, 2);
  const std::string name = stem + ".pgf";
  if (!File_Units::Write_Replacing(name, Pgf_Lines(R, plot, date_line)))
    Run_Services::Fatal_Stop(" => Error writing file: " + name + " " + File_Units::Last_Error());
}

}  // namespace

// Writes no file when either pattern has no points, because the plot then comes back without
// abscissae.
void Anomalous_Difference_Patterns(Data_Model::Engine_Records& R, int p, int q, int np, int nq) {
  const Pgf_Plot plot = Anomalous_Difference_Plot(R, p, q, np, nq);
  if (plot.x.empty()) return;
  Write_Pgf(R, File_Stem(p, q), plot);
}

// For each reflection h of pattern p, gives the index of the reflection of q with the same IREFS
// code, or 0 when none is found. Indices are 1-based, so element 0 is only filler. A reflection of
// q is not used up by a match and can serve again.
std::vector<int> Match_Reflections(Data_Model::Engine_Records& R, int p, int q) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const int np = Profiles::Pattern_Reflection_Count(R, p),
            nq = Profiles::Pattern_Reflection_Count(R, q);
  std::vector<int> match(static_cast<std::size_t>(std::max(np, 0)) + 1, 0);
  int from = 1;
  for (int h = 1; h <= np; ++h) {
    const int code = A.IREFS(h, p);
    for (int m = from; m <= nq; ++m)
      if (A.IREFS(m, q) == code) {
        match[static_cast<std::size_t>(h)] = m;
        // The two lists are expected in nearly the same order, so the next search starts five
        // places before this match: a match at 12 makes it start at 7. Going back allows small
        // exchanges of order between the patterns without rescanning the list, but a partner lying
        // further back than that stays unmatched. A miss leaves the start unchanged.
        from = std::max(1, m - 5);
        break;
      }
  }
  return match;
}

// Sums a profile at the points of p with the positions, shapes, corrections and scales of p, but
// with the FF of the matching reflections of q. No background is added. Results go to out[i - 1]
// for point i.
void Calc_Nonresonant_Profile(Data_Model::Engine_Records& R, int p, int q,
                              std::vector<float>& out) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const int npts = std::max(pr.NPTS, 0);
  // Never shrinks out: a longer vector keeps its length, with zeros after the last point. Clearing
  // it is needed because the phases are added up below.
  out.assign(std::max(out.size(), static_cast<std::size_t>(npts)), 0.0f);
  const std::vector<int> match = Match_Reflections(R, p, q);
  const int maxreflt = Data_Model::Limits().MaxREFLT;
  const Data_Model::Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, p);
  Profiles::Profile_Work work;
  for (int phase = 1; phase <= Data_Model::Global(R).NPHASE; ++phase) {
    const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, p);
    const float scale = pp.Phase_Values[Data_Model::Phase_Slot::Scale];
    for (int i = 1; i <= npts; ++i) {
      // KR packs the range of reflections that reach the point. Excluded points and empty ranges
      // are passed over and so keep the value 0.
      const Data_Model::KR_Code kr = A.KR(i, p);
      if (Data_Model::Excluded_KR(kr, maxreflt)) continue;
      const auto [first, last] = Data_Model::Unpack_KR(kr, maxreflt);
      if (first == 0 || last == 0 || last < first) continue;
      const float x = A.TXV(i, p);
      double sum = 0.0;
      for (int j = first; j <= last; ++j) {
        // A reflection without a partner in q contributes nothing. The range may mix phases, so
        // those of other phases are left to their own pass, where their scale and profile function
        // apply.
        const int m = j < static_cast<int>(match.size()) ? match[static_cast<std::size_t>(j)] : 0;
        if (m == 0 || Profiles::Decode_Reflection(A.IREFS(j, p)).phase != phase) continue;
        // The reflection's profile at the point, as the cycles make it
        // (position with its shifts, widths, shape, asymmetry).
        const float two_theta = A.REFS(j, 2, p);
        const float t = 0.5f * two_theta * ORBX_Kit::Degrees_To_Radians_sp;
        // The tangent of 2theta diverges at 90 degrees, so a large finite number takes its place
        // close to that angle.
        const float tan_2t = std::abs(two_theta - 90.0f) < 1e-5f ? 1e37f : std::tan(2.0f * t);
        Profiles::Reflection_Point rp;
        if (!Profiles::Reflection_Profile_At(c, j, x, std::tan(t), tan_2t, work, rp)) continue;
        const float omega = Profiles::Profile_Value(c, pp.Npr, rp.x, work, x);
        // The product is formed and summed in double, and is reduced to float only once per phase
        // and point. Index j belongs to p and m to q; swapping them would read another
        // reflection's value.
        sum += static_cast<double>(scale) * A.REFS(j, 3, p) * A.CORR(j, p) * A.FF(m, q) * omega *
               rp.A;
      }
      out[static_cast<std::size_t>(i - 1)] += static_cast<float>(sum);
    }
  }
}

// Compares the observed pattern p with a simulated non-resonant one: the profile made with the FF
// of q, given Poisson counting noise. Writes a ".prf" and a ".pgf" file with a common stem.
void Anomalous_Simulated_Difference_Patterns(Data_Model::Engine_Records& R, int p, int q, int np) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const int n = std::min(np, pr.NPTS);
  if (n < 1) return;
  std::vector<float> yn(static_cast<std::size_t>(n)), ycr(yn.size()), bg(yn.size());
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, p);
  float highest = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    bg[k] = Profiles::Background_At_Point(calc, i);
    yn[k] = A.Y(i, p) - bg[k];
    ycr[k] = A.YC(i, p);
    highest = i == 1 ? yn[k] : std::max(highest, yn[k]);
  }
  // The net observed maximum becomes 100 (no scaling of a pattern without
  // a positive net count).
  const float s = highest > 0.0f ? 100.0f / highest : 1.0f;
  std::vector<float> ynr;
  Calc_Nonresonant_Profile(R, p, q, ynr);
  // The profile covers NPTS points, which may be more than the n used here, so it is cut to the
  // length of the other curves.
  ynr.resize(yn.size());
  // The counts of the non-resonant profile, from the run's seed words.
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  // Seeding just before the draws makes the noise repeatable for the same seed words and the same
  // profile, whatever was drawn earlier in the run.
  const int seed[] = {g.Seed_Words[1], g.Seed_Words[2]};
  ORBX_Random_Numbers::Set_Random_Seeds(std::span<const int>(seed));
  std::vector<float> ysim(yn.size());
  for (std::size_t k = 0; k < yn.size(); ++k) {
    // The Poisson mean must be in counts with the background included, so this comes before the
    // scaling. A profile of 30 on a background of 10 gives a mean of 40; a draw of 43 leaves 33
    // net, which a scale of 0.04 turns into 1.32.
    ysim[k] = static_cast<float>(ORBX_Random_Numbers::Random_Poisson(ynr[k] + bg[k])) - bg[k];
    yn[k] *= s, ycr[k] *= s, ynr[k] *= s, ysim[k] *= s;
  }
  Prf_3111_Curves curves;
  std::string title = Trimmed(g.Title);
  if (title.rfind("COMM", 0) == 0) title = title.substr(4);
  curves.title = "Anomalous-Difference patterns for : " + title;
  float e = 0.0f, low = 0.0f, top = 0.0f;
  for (std::size_t k = 0; k < yn.size(); ++k) {
    // The observed difference uses the noisy simulation, the calculated one the smooth profile.
    const float obs = yn[k] - ysim[k], cal = ycr[k] - ynr[k];
    curves.first.push_back(obs);
    curves.second.push_back(cal);
    e = k == 0 ? obs : std::min(e, obs);
    top = k == 0 ? obs : std::max(top, obs);
  }
  // Enlarged only once the minimum over the points is known; from here on e is the displacement of
  // the difference curve in the plot.
  e *= 1.2f;
  for (std::size_t k = 0; k < yn.size(); ++k)
    low = k == 0 ? curves.first[k] - curves.second[k] : std::min(low, curves.first[k] - curves.second[k]);
  // Counts the Nvk only of phases that contribute to pattern p.
  int n_vectors = 0;
  for (int ph = 1; ph <= g.NPHASE; ++ph)
    if (Data_Model::Phase_Pattern(R, ph, p).Phase_Contributes != 0)
      n_vectors += Data_Model::Phase(R, ph).Nvk;
  const std::string stem = File_Stem(p, q);
  const std::vector<std::string> prf =
      Prf_3111_Lines(R, p, n_vectors, Profiles::Pattern_Reflection_Count(R, p),
                     pr.GLB_Value[Data_Model::Global_Slot::Zero], curves);
  if (!File_Units::Write_Replacing(stem + ".prf", prf))
    Run_Services::Fatal_Stop(" => Error writing file: " + stem + ".prf " + File_Units::Last_Error());

  Pgf_Plot plot;
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  plot.code_p = Trimmed(fe.data_name[p]);
  plot.code_q = Trimmed(fe.data_name[q]);
  for (int i = 1; i <= n; ++i) plot.x.push_back(A.TXV(i, p));
  std::vector<float> dif(yn.size());
  for (std::size_t k = 0; k < yn.size(); ++k) dif[k] = ycr[k] - ynr[k] + e;
  // This order is the one Four_Curves describes, and the four entries are what makes Pgf_Lines
  // choose its 2theta layout.
  plot.curves = {yn, ycr, ynr, dif};
  plot.xmin = pr.Thmin;
  plot.xmax = pr.Thmax;
  plot.ymin = low + e;
  plot.ymax = top;
  Write_Pgf(R, stem, plot);
}

// Pairs the resonant patterns with the reference, marked by Anm = -1. With Anm of 1, -1 and 2 for
// three patterns in use, pattern 1 is plotted as a measured difference from pattern 2, and pattern
// 3 as a simulated one.
void Write_Anomalous_Differences(Data_Model::Engine_Records& R) {
  const int npat = Data_Model::Limits().NPAT;
  int q = 0;
  // The loop does not stop at the first hit, so the last marked pattern in use becomes the
  // reference. Without one, nothing is written.
  for (int r = 1; r <= npat; ++r)
    if (Profiles::Pattern_In_Use(R, r) && Data_Model::Pattern(R, r).Anm == -1) q = r;
  if (q == 0) return;
  for (int p = 1; p <= npat; ++p) {
    if (!Profiles::Pattern_In_Use(R, p) || p == q) continue;
    if (Data_Model::Pattern(R, p).Anm == 1) {
      Anomalous_Difference_Patterns(R, p, q, Data_Model::Pattern(R, p).NPTS,
                                    Data_Model::Pattern(R, q).NPTS);
      Run_Services::Observer().Screen(" Calculating Anomalous_Difference_Patterns ");
    } else if (Data_Model::Pattern(R, p).Anm == 2) {
      Anomalous_Simulated_Difference_Patterns(R, p, q, Data_Model::Pattern(R, p).NPTS);
      Run_Services::Observer().Screen(" Calculating Anomalous_Simulated_Difference_Patterns ");
    }
  }
}

}  // namespace Pattern_Files
