// Adding with rebinning: QA7 and QF numors, whose detectors sit at
// different angles, put through one cubic spline per detector strip (QA7)
// or bank (QF) and read on a common grid.
#include <algorithm>
#include <cmath>
#include <string>

#include "orbx_raw_data_internal.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Raw_Data {

namespace pd = ORBX_Powder_Data;

namespace {

using Internal::Fail;

constexpr float QA7_Detector_Spacing = 6.0f;  // degrees between neighbouring detectors
constexpr float QF_Bank_Spacing = 15.0f;
constexpr float QF_Cell_Spacing = 0.125f;  // also the grid step of QF
constexpr int QF_Banks = 9;
constexpr int QF_Cells = 64;

// One spline: its points in increasing angle, the second derivatives, its
// range, and what the variance of a value read from it is weighed with.
struct Strip {
  std::vector<float> x, y, y2;
  float a_min = 0.0f, a_max = 0.0f;
  // QA7: the weight at each point's frame (the weight of x is that of the
  // frame that opens its interval); QF: one weight.
  std::vector<float> weight;
  // QF: the full bank's cell angles and which cells count, for the cell of
  // each grid point.
  const std::vector<float>* bank_angles = nullptr;
  const std::vector<bool>* bank_usable = nullptr;
  int bank = 0;
};

void Set_Up(Strip& s) {
  s.a_min = *std::min_element(s.x.begin(), s.x.end());
  s.a_max = *std::max_element(s.x.begin(), s.x.end());
  if (s.x.size() >= 2)
    ORBX_Numerics::Spline_Setup_Fixed(s.x, s.y, static_cast<int>(s.x.size()), s.y2);
}

// Reads every strip on the grid x_min + (p - 1) step: the mean of the
// splines covering a point, the variance |sum w yi| / n^2, the count n.
// Each strip visits only the grid points of its range; a point's sums take
// the strips in list order all the same.
void Rebin(const std::vector<Strip>& strips, float x_min, float step, int n_points,
           std::optional<int> bank, bool per_frame_weight, pd::Diffraction_Pattern& pattern) {
  std::vector<float> y(static_cast<std::size_t>(n_points), 0.0f);
  std::vector<float> v(static_cast<std::size_t>(n_points), 0.0f);
  std::vector<int> n(static_cast<std::size_t>(n_points), 0);
  const auto grid = [&](int p) { return x_min + static_cast<float>(p) * step; };
  for (const Strip& s : strips) {
    if (bank && s.bank != *bank) continue;
    const int np = static_cast<int>(s.x.size());
    // The first and last grid points of the range, found from an estimate
    // and settled on the grid's own values.
    int lo = std::max(0, static_cast<int>(std::floor((s.a_min - x_min) / step)) - 1);
    while (lo < n_points && grid(lo) < s.a_min) ++lo;
    for (int p = lo; p < n_points; ++p) {
      const float x = grid(p);
      if (x > s.a_max) break;
      float w = s.weight.front();
      if (s.bank_angles) {
        const int j = ORBX_Numerics::Bisect_Interval_Index(*s.bank_angles, QF_Cells, x);
        if (!(*s.bank_usable)[static_cast<std::size_t>(j - 1)]) continue;
        w = s.weight[static_cast<std::size_t>(j - 1)];
      } else if (per_frame_weight) {
        const int j = ORBX_Numerics::Bisect_Interval_Index(s.x, np, x);
        w = s.weight[static_cast<std::size_t>(j - 1)];
      }
      float yi = s.y.front();
      if (np >= 2) ORBX_Numerics::Spline_Interpolate(s.x, s.y, s.y2, np, x, yi);
      const auto u = static_cast<std::size_t>(p);
      y[u] += yi;
      v[u] += w * yi;
      ++n[u];
    }
  }
  for (int p = 0; p < n_points; ++p) {
    const auto u = static_cast<std::size_t>(p);
    pattern.X[u] = grid(p);
    if (n[u] >= 1) {
      pattern.Y[u] = y[u] / static_cast<float>(n[u]);
      pattern.Sigma[u] = std::fabs(v[u]) / static_cast<float>(n[u] * n[u]);
      pattern.Ncount[u] = n[u];
    } else {
      pattern.Y[u] = 0.0f;
      pattern.Sigma[u] = 1.0f;
      pattern.Ncount[u] = 0;
    }
  }
}

// The grid, the pattern's fields and the rebinning; false (with a
// message) when no point or too many points result.
bool Fill_Pattern(const std::vector<Strip>& strips, float step, const char* instrument,
                  const Powder_Numor_Record& first, float monitor, float time,
                  std::optional<int> bank, bool per_frame_weight,
                  pd::Diffraction_Pattern& pattern) {
  float x_min = 1.0e10f, x_max = -1.0e10f;
  for (const Strip& s : strips) {
    x_min = std::min(x_min, s.a_min);
    x_max = std::max(x_max, s.a_max);
  }
  pattern.Kind = "neutrons_cw";
  pattern.Scat_Var = "2theta";
  pattern.Instrument = instrument;
  pattern.Monitor = monitor;
  pattern.Count_Time = time;
  pattern.Xmin = x_min;
  pattern.Xmax = x_max;
  pattern.Step = step;
  pattern.Title = Internal::Pattern_Title(first);
  pattern.TSetting = first.environment[0];
  pattern.TSample = first.environment[2];
  pattern.Lambda1 = first.wavelength;
  Internal::Set_Y_Range(pattern);
  if (strips.empty()) {
    Fail(std::string(" No usable detector cell in the ") + instrument + " numors to add");
    return false;
  }
  const double points = std::round(static_cast<double>((x_max - x_min) / step)) + 1.0;
  if (!(points >= 1.0) || points > pd::Max_Pattern_Points) {
    Fail(std::string(" The angular range of the ") + instrument +
         " numors over their step gives too many points");
    return false;
  }
  const int n_points = static_cast<int>(points);
  pd::Allocate_Pattern_Arrays(pattern, n_points);
  Rebin(strips, x_min, step, n_points, bank, per_frame_weight, pattern);
  Internal::Set_Y_Range(pattern);
  return true;
}

float Summed_Time(std::span<const Powder_Numor_Record> numors, const std::vector<int>& list) {
  float t = 0.0f;
  for (int i : list) t += numors[static_cast<std::size_t>(i - 1)].time;
  return t;
}

std::string Numor_Text(const Powder_Numor_Record& r) { return std::to_string(r.numor); }

}  // namespace

void Add_Numors_QA7(std::span<const Powder_Numor_Record> numors, int n,
                    const std::vector<bool>& active, pd::Diffraction_Pattern& pattern,
                    std::optional<float> norm_monitor, const Detector_Calibration* cal) {
  pattern = pd::Diffraction_Pattern{};
  Reset_Error_Numor();
  const std::vector<int> list = Internal::Active_Positions(numors, n, active);
  if (list.empty()) return;
  // The cell count is that of the first numor of the list.
  const int cells = numors[0].n_pixels;
  if (cells < 1) return Fail(" The first QA7 numor of the list holds no detector");
  for (int i : list) {
    const Powder_Numor_Record& r = numors[static_cast<std::size_t>(i - 1)];
    if (r.n_frames < 2)
      return Fail(" QA7 numor " + Numor_Text(r) +
                  " holds fewer than two frames: no step, no spline");
    if (r.n_pixels < cells || r.counts.rows() < cells || r.counts.cols() < r.n_frames ||
        r.frame_params.rows() < 3 || r.frame_params.cols() < r.n_frames)
      return Fail(" QA7 numor " + Numor_Text(r) +
                  " holds fewer detectors, frames or rows than the " + std::to_string(cells) +
                  " detectors of the first numor");
  }
  if (cal && (cal->num_det < cells || static_cast<int>(cal->det_pos.size()) < cells ||
              cal->effic.rows() < 1 || cal->effic.cols() < cells || cal->active.rows() < 1 ||
              cal->active.cols() < cells))
    return Fail(" The calibration holds fewer detectors than the " + std::to_string(cells) +
                " of the QA7 numors");
  const Powder_Numor_Record& first = numors[static_cast<std::size_t>(list.front() - 1)];
  const float step = std::fabs(first.frame_params(2, 0) - first.frame_params(2, 1));
  if (!(step > 0.0f))
    return Fail(" The first two frames of QA7 numor " + Numor_Text(first) +
                " lie at one angle: no step for the grid");
  const float m = norm_monitor ? *norm_monitor : first.frame_params(1, 0);
  // Counts are normalised to the monitor with a calibration, and without
  // one when a monitor to normalise to is given (without either they stay
  // as counted).
  const bool normalised = cal || norm_monitor;
  std::vector<Strip> strips;
  for (int i : list) {
    const Powder_Numor_Record& r = numors[static_cast<std::size_t>(i - 1)];
    const int nf = r.n_frames;
    if (normalised)
      for (int f = 0; f < nf; ++f)
        if (r.frame_params(1, f) == 0.0f)
          return Fail(" QA7 numor " + Numor_Text(r) + " has a frame of monitor zero");
    std::vector<std::vector<float>> angle(static_cast<std::size_t>(cells),
                                          std::vector<float>(static_cast<std::size_t>(nf)));
    for (int f = 0; f < nf; ++f) {
      // Position c holds detector cells + 1 - c: the top position (c =
      // cells) detector 1 at the frame angle, the others below it.
      const float top = r.frame_params(2, f) + (cal ? cal->det_pos[0] : 0.0f);
      angle[static_cast<std::size_t>(cells - 1)][static_cast<std::size_t>(f)] = top;
      for (int c = cells - 1; c >= 1; --c) {
        const int d = cells + 1 - c;
        angle[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(f)] =
            cal ? top + cal->det_pos[static_cast<std::size_t>(d - 1)]
                : angle[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] -
                      QA7_Detector_Spacing;
      }
    }
    for (int c = 1; c <= cells; ++c) {
      const int d = cells + 1 - c;
      float e = 1.0f;
      if (cal) {
        e = cal->effic(0, d - 1);
        // An efficiency of zero cannot normalise the detector's counts.
        if (!cal->active(0, d - 1) || e == 0.0f) continue;
      }
      Strip s;
      s.x = angle[static_cast<std::size_t>(c - 1)];
      s.y.resize(static_cast<std::size_t>(nf));
      s.weight.resize(static_cast<std::size_t>(nf));
      for (int f = 0; f < nf; ++f) {
        const float count = r.counts(d - 1, f);
        const float fm = r.frame_params(1, f);
        s.y[static_cast<std::size_t>(f)] = normalised ? m * count / (e * fm) : count;
        // The variance of a normalised value is value * M / (|effic| *
        // frame monitor), the efficiency 1 without a calibration.
        s.weight[static_cast<std::size_t>(f)] = normalised ? m / (std::fabs(e) * fm) : 1.0f;
      }
      Set_Up(s);
      strips.push_back(std::move(s));
    }
  }
  Fill_Pattern(strips, step, "QA7", first, m, Summed_Time(numors, list), std::nullopt, normalised,
               pattern);
}

void Add_Numors_QF(std::span<const Powder_Numor_Record> numors, int n,
                   const std::vector<bool>& active, pd::Diffraction_Pattern& pattern,
                   std::optional<float> norm_monitor, std::optional<int> bank,
                   const Detector_Calibration* cal) {
  pattern = pd::Diffraction_Pattern{};
  Reset_Error_Numor();
  const std::vector<int> list = Internal::Active_Positions(numors, n, active);
  if (list.empty()) return;
  for (int i : list) {
    const Powder_Numor_Record& r = numors[static_cast<std::size_t>(i - 1)];
    if (r.counts.rows() < QF_Cells || r.counts.cols() < QF_Banks || r.frame_params.rows() < 3 ||
        r.frame_params.cols() < 1)
      return Fail(" QF numor " + Numor_Text(r) + " holds fewer than 64 cells of 9 banks");
    if (r.monitor == 0.0f) return Fail(" QF numor " + Numor_Text(r) + " has a monitor of zero");
  }
  if (cal && (cal->num_det < QF_Banks || static_cast<int>(cal->det_pos.size()) < QF_Banks ||
              cal->effic.rows() < QF_Cells || cal->effic.cols() < QF_Banks ||
              cal->active.rows() < QF_Cells || cal->active.cols() < QF_Banks))
    return Fail(" The calibration holds fewer than the 64 cells of 9 banks of QF");
  const Powder_Numor_Record& first = numors[static_cast<std::size_t>(list.front() - 1)];
  const float m = norm_monitor ? *norm_monitor : first.monitor;
  // Which cells take part, per bank (the same for every numor).
  std::vector<std::vector<bool>> usable(QF_Banks, std::vector<bool>(QF_Cells, true));
  if (cal)
    for (int b = 0; b < QF_Banks; ++b)
      for (int j = 0; j < QF_Cells; ++j)
        usable[static_cast<std::size_t>(b)][static_cast<std::size_t>(j)] =
            cal->active(j, b) && cal->effic(j, b) != 0.0f;
  std::vector<std::vector<float>> bank_angles;
  bank_angles.reserve(list.size() * QF_Banks);
  std::vector<Strip> strips;
  for (int i : list) {
    const Powder_Numor_Record& r = numors[static_cast<std::size_t>(i - 1)];
    const float base = r.frame_params(2, 0);
    const float scale = m / r.monitor;
    for (int b = 1; b <= QF_Banks; ++b) {
      auto& angles = bank_angles.emplace_back(QF_Cells);
      Strip s;
      s.weight.assign(QF_Cells, 0.0f);
      for (int j = 1; j <= QF_Cells; ++j) {
        float a = base + QF_Bank_Spacing * static_cast<float>(b - 1);
        if (cal) a += cal->det_pos[static_cast<std::size_t>(b - 1)];
        a += QF_Cell_Spacing * static_cast<float>(j - 1);
        angles[static_cast<std::size_t>(j - 1)] = a;
        const float e = cal ? std::fabs(cal->effic(j - 1, b - 1)) : 1.0f;
        s.weight[static_cast<std::size_t>(j - 1)] = cal ? m / r.monitor / e : scale;
        if (!usable[static_cast<std::size_t>(b - 1)][static_cast<std::size_t>(j - 1)]) continue;
        float v = r.counts(j - 1, b - 1) * m / r.monitor;
        if (cal) v /= e;
        s.x.push_back(a);
        s.y.push_back(v);
      }
      if (s.x.empty()) continue;
      s.bank = b;
      // The tables were reserved whole: their addresses hold.
      s.bank_angles = &angles;
      s.bank_usable = &usable[static_cast<std::size_t>(b - 1)];
      Set_Up(s);
      strips.push_back(std::move(s));
    }
  }
  Fill_Pattern(strips, QF_Cell_Spacing, "QF", first, m, Summed_Time(numors, list), bank, false,
               pattern);
}

}  // namespace ORBX_Raw_Data
