// The derivative search of background points, peaks and shoulders.
// Arrays below are indexed from 1 (entry 0 unused) as the points are
// counted: X, Y the resampled curve, C its spline's second derivatives,
// D the smoothed derivative, L the length of the resampled working range.
#include "peak_detection.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Dravelin {

namespace {

using ORBX_Powder_Data::Diffraction_Pattern;
using Column = std::vector<float>;  // 1-based

// Finds background points and peaks in one stretch of a profile by following the derivative of a
// splined, twice as dense copy of it. The window is cut out first, resampled and differentiated;
// flat segment minima give the background, and sign changes and flank dips of the derivative give
// peak candidates. The candidates get a background height, are tested against it and may lose
// their doublet companions. The survivors go to a text file and then to the caller. Success or
// failure is kept in one shared state that each run resets.
struct Detection_State {
  bool error = false;
  std::string message;
};
Detection_State& State() {
  static Detection_State s;
  return s;
}

void Fail(std::string_view text) {
  State().error = true;
  State().message = ORBX_Kit::Cut_Text(text, 120);
}

std::span<const float> From1(const Column& v, int n) {
  return std::span<const float>(v).subspan(1, static_cast<std::size_t>(n));
}

float Spline_At(const Column& x, const Column& y, const Column& c, int n, float at) {
  float v = 0.0f;
  ORBX_Numerics::Spline_Interpolate(From1(x, n), From1(y, n), From1(c, n), n, at, v);
  return v;
}

Column Spline_Of(const Column& x, const Column& y, int n) {
  std::vector<float> c;
  ORBX_Numerics::Spline_Setup_Fixed(From1(x, n), From1(y, n), n, c);
  Column out(static_cast<std::size_t>(n) + 1, 0.0f);
  std::copy_n(c.begin(), std::min<std::size_t>(c.size(), static_cast<std::size_t>(n)), out.begin() + 1);
  return out;
}

void Smooth(Column& v, int n, int passes) {
  ORBX_Numerics::Smooth_Curve(std::span<float>(v).subspan(1, static_cast<std::size_t>(n)), n, passes);
}

// The curve resampled on the doubled grid with its derivatives.
struct Resampled {
  // X, Y and C hold 2n - 1 entries but D only L = 2n - 2, so loops over D must end at L.
  Column X, Y, C, D;
  int L = 0;
};

// Needs n of 2 or more, since the step divides by n - 1. Five points from 10 to 14 give a step of
// 0.5 and nine grid points from 10, 10.5 on to 14, with L = 8. On evenly spaced data point j lands
// on grid index 2j - 1, which the background search relies on.
Resampled Resample(const Column& x, const Column& y, int n, int passes) {
  Resampled r;
  const Column c = Spline_Of(x, y, n);
  const int m_points = 2 * n - 1;
  const float h = 0.5f * (x[static_cast<std::size_t>(n)] - x[1]) / static_cast<float>(n - 1);
  r.X.assign(static_cast<std::size_t>(m_points) + 1, 0.0f);
  r.Y = r.X;
  for (int m = 1; m < m_points; ++m) {
    r.X[static_cast<std::size_t>(m)] = x[1] + static_cast<float>(m - 1) * h;
    r.Y[static_cast<std::size_t>(m)] = Spline_At(x, y, c, n, r.X[static_cast<std::size_t>(m)]);
  }
  r.X[static_cast<std::size_t>(m_points)] = x[static_cast<std::size_t>(n)];
  r.Y[static_cast<std::size_t>(m_points)] = y[static_cast<std::size_t>(n)];
  r.C = Spline_Of(r.X, r.Y, m_points);
  r.L = 2 * n - 2;
  std::vector<float> d;
  ORBX_Numerics::Derivative_Spline(From1(r.X, r.L), From1(r.Y, r.L), r.L, From1(r.C, r.L), d);
  r.D.assign(static_cast<std::size_t>(r.L) + 1, 0.0f);
  std::copy_n(d.begin(), std::min<std::size_t>(d.size(), static_cast<std::size_t>(r.L)), r.D.begin() + 1);
  Smooth(r.D, r.L, passes);
  return r;
}

// Entry 0 of each column is a filler, so a fresh object counts 0 points. Add extends all three
// columns together; Count looks at position alone and depends on that.
struct Points {
  Column position{0.0f}, value{0.0f}, background{0.0f};
  int Count() const { return static_cast<int>(position.size()) - 1; }
  void Add(float p, float v, float b = 0.0f) {
    position.push_back(p);
    value.push_back(v);
    background.push_back(b);
  }
};

// The lowest point of each of floor(sqrt(N)) equal segments of the window,
// kept where the derivative around it is flat.  A segment that holds no
// point adds nothing (its minimum would be the previous segment's again).
Points Select_Background_Points(const Column& x, const Column& y, int n, const Resampled& r,
                                float bkg_threshold) {
  const Column& D = r.D;
  // The largest change of the derivative over two grid steps sets the scale, and bkg_threshold
  // takes a fraction of it as the limit for flat. A derivative that never changes gives a limit of
  // 0, and since the test below is strict no point is then accepted.
  float g = -1.0e30f;
  for (int m = 1; m <= r.L - 2; ++m)
    g = std::max(g, std::fabs(D[static_cast<std::size_t>(m)] - D[static_cast<std::size_t>(m + 2)]));
  const float limit = g * bkg_threshold;
  const int segments = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
  Points bg;
  // j runs on from segment to segment and stays within 2..n-1, because a chosen point is averaged
  // with both neighbours.
  int j = 2, j_min = 2;
  for (int k = 1; k <= segments; ++k) {
    const float end = x[1] + static_cast<float>(k) * (x[static_cast<std::size_t>(n)] - x[1]) /
                                 static_cast<float>(segments);
    float lowest = 1.0e30f;
    bool taken = false;
    while (j <= n - 1 && x[static_cast<std::size_t>(j)] < end) {
      taken = true;
      if (y[static_cast<std::size_t>(j)] < lowest) {
        lowest = y[static_cast<std::size_t>(j)];
        j_min = j;
      }
      ++j;
    }
    if (!taken) continue;
    const auto at = [&D](int i) { return D[static_cast<std::size_t>(i)]; };
    // Grid indices around original point j_min: for j_min = 5 these are D[8], D[9] and D[10]. The
    // largest j_min, n - 1, reaches index 2n - 2 = L, the last entry of D.
    const float d1 = at(2 * j_min - 2), d2 = at(2 * j_min - 1), d3 = at(2 * j_min);
    if (std::max({d1, d2, d3}) - std::min({d1, d2, d3}) < limit) {
      const auto s = static_cast<std::size_t>(j_min);
      bg.Add(x[s], (y[s - 1] + y[s] + y[s + 1]) / 3.0f);
    }
  }
  return bg;
}

// The swing of the derivative across a sign change from + at m to - at
// m + 1: from the maximum reached walking back to the minimum walking on.
float Swing(const Column& D, int m, int L) {
  // Needs m from 2 to L - 2, as m - 1 and m + 2 are read. With D = 1, 3, 2, -1, -4, -2 and m = 3
  // the high is 3, the low -4 and the swing 7.
  const auto at = [&D](int i) { return D[static_cast<std::size_t>(i)]; };
  float high = at(m), low = at(m + 1);
  if (at(m - 1) > at(m)) {
    int i = m - 1;
    while (i > 2 && at(i - 1) > at(i)) --i;
    high = at(i);
  }
  if (at(m + 2) < at(m + 1)) {
    int i = m + 2;
    while (i < L - 1 && at(i + 1) < at(i)) ++i;
    low = at(i);
  }
  return high - low;
}

// The first grid index from 4 whose X lies above `p`, searched up to
// `last`; `none` when there is none.
int Grid_Index_Above(const Column& X, float p, int last, int none) {
  for (int m = 4; m <= last; ++m)
    if (X[static_cast<std::size_t>(m)] > p) return m;
  return none;
}

Points Find_Derivative_Peaks(const Resampled& r, const Points& bg,
                             const Detection_Settings_Record& s) {
  const Column &X = r.X, &Y = r.Y, &C = r.C, &D = r.D;
  const int L = r.L;
  const auto d = [&D](int i) { return D[static_cast<std::size_t>(i)]; };
  const auto c = [&C](int i) { return C[static_cast<std::size_t>(i)]; };
  // First pass: the largest swing, against which peak_threshold is relative. Without a sign change
  // it stays hugely negative, and the second pass then finds nothing either.
  float widest = -1.0e30f;
  for (int m = 2; m <= L - 2; ++m)
    if (d(m) > 0.0f && d(m + 1) < 0.0f) widest = std::max(widest, Swing(D, m, L));
  Points found;
  for (int m = 2; m <= L - 2; ++m) {
    if (!(d(m) > 0.0f && d(m + 1) < 0.0f) || !(Swing(D, m, L) > widest * s.peak_threshold)) continue;
    const auto i = static_cast<std::size_t>(m);
    // The zero of the derivative on the straight line between both grid points. With X 10.0 and
    // 10.1 and D 3 and -1 it falls at 10.075. The signs differ, so the divisor cannot be 0.
    const float p = X[i] - d(m) * (X[i + 1] - X[i]) / (d(m + 1) - d(m));
    found.Add(p, Y[i] + (Y[i + 1] - Y[i]) * (p - X[i]) / (X[i + 1] - X[i]));
  }
  // The noise of the derivative: its largest spread over seven grid points
  // around a background point.
  float noise = -1.0e30f;
  for (int b = 1; b <= bg.Count(); ++b) {
    const int m = Grid_Index_Above(X, bg.position[static_cast<std::size_t>(b)], L - 3, L - 3);
    float lo = 1.0e30f, hi = -1.0e30f;
    for (int i = std::max(1, m - 3); i <= std::min(L, m + 3); ++i) {
      lo = std::min(lo, d(i));
      hi = std::max(hi, d(i));
    }
    noise = std::max(noise, hi - lo);
  }
  const float dip = noise * s.shoulder_threshold;
  // True when D rises strictly over three steps to m and falls strictly over the next three; sign
  // -1 turns the test into one for a minimum. It reads m - 3 to m + 3, hence the loop from 4 to L
  // - 3.
  const auto seven = [&d](int m, int sign) {
    for (int k = 1; k <= 3; ++k)
      if (!(sign * d(m - k) < sign * d(m - k + 1) && sign * d(m + k) < sign * d(m + k - 1))) return false;
    return true;
  };
  for (int m = 4; m <= L - 3; ++m) {
    if (d(m) < 0.0f && seven(m, 1)) {  // falling flank: a maximum of D below zero
      // k walks on to the next minimum of D; the drop from m to k must exceed the noise limit for
      // the shoulder to count.
      int k = m;
      while (k <= L - 3 && !(d(k) < d(k + 1))) ++k;
      if (k > L - 3) k = L - 2;
      if (std::fabs(d(k) - d(m)) > dip) {
        // The shoulder is placed where the smoothed second derivative stops falling, the point of
        // strongest downward bend beside m.
        int q = m;
        while (q <= L - 3 && !(c(q) < c(q + 1))) ++q;
        if (q > L - 3) q = L - 2;
        found.Add(X[static_cast<std::size_t>(q)], Y[static_cast<std::size_t>(q)]);
      }
    } else if (d(m) > 0.0f && seven(m, -1)) {  // rising flank: a minimum of D above zero
      int k = m;
      while (k >= 4 && !(d(k - 1) < d(k))) --k;
      if (k < 4) k = 3;
      if (std::fabs(d(k) - d(m)) > dip) {
        int q = m;
        while (q >= 4 && !(c(q) < c(q - 1))) --q;
        if (q < 4) q = 3;
        found.Add(X[static_cast<std::size_t>(q)], Y[static_cast<std::size_t>(q)]);
      }
    }
  }
  // Shoulders were appended after the true maxima, so the list is put in ascending order.
  // Backgrounds are not exchanged, because they are all still 0 here.
  for (int i = 1; i <= found.Count(); ++i)
    for (int j = i + 1; j <= found.Count(); ++j)
      if (found.position[static_cast<std::size_t>(j)] < found.position[static_cast<std::size_t>(i)]) {
        std::swap(found.position[static_cast<std::size_t>(i)], found.position[static_cast<std::size_t>(j)]);
        std::swap(found.value[static_cast<std::size_t>(i)], found.value[static_cast<std::size_t>(j)]);
      }
  return found;
}

void Background_At_Peaks(Points& peaks, const Points& bg) {
  const int nb = bg.Count();
  const Column c = Spline_Of(bg.position, bg.value, nb);
  for (int i = 1; i <= peaks.Count(); ++i) {
    const float p = peaks.position[static_cast<std::size_t>(i)];
    // A peak at or left of the first background point has no background points on both sides; -1
    // marks it, and the filter drops every negative background.
    peaks.background[static_cast<std::size_t>(i)] =
        p <= bg.position[1] ? -1.0f : Spline_At(bg.position, bg.value, c, nb, p);
  }
}

Points Filter_Peaks_Above_Background(const Points& peaks, const Resampled& r, float threshold) {
  Points kept;
  for (int i = 1; i <= peaks.Count(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float b = peaks.background[k];
    if (b < 0.0f) continue;
    // With the four or more points the caller demands, m lies from 4 to L - 1, so the five heights
    // from m - 3 to m + 1 exist. All must exceed the background by the threshold: 100 and 0.02 ask
    // for more than 102.
    const int m = r.L < 6 ? 4 : Grid_Index_Above(r.X, peaks.position[k], r.L - 2, r.L - 1);
    bool high = true;
    for (int j = m - 3; j <= m + 1 && high; ++j) high = r.Y[static_cast<std::size_t>(j)] > b * (1.0f + threshold);
    if (high) kept.Add(peaks.position[k], peaks.value[k], b);
  }
  return kept;
}

// Drops the K-alpha2 companion that follows each K-alpha1 peak (x read as
// 2theta in degrees): the sine ratio of the tube and half the net height.
Points Remove_Kalpha2_Peaks(const Points& peaks, int peak_type) {
  // By Bragg's law both lines reflect from the same planes, so their sines stand as their
  // wavelengths. For Cu a peak at 30 degrees has its companion near 30.077.
  const float ratio = peak_type == 2 ? 1.0025f : peak_type == 3 ? 1.006f : 1.0022f;
  Points kept;
  for (int i = 1; i <= peaks.Count(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (i >= 2) {
      const float sines = ORBX_Numerics::Sine_Degrees_sp(peaks.position[k] / 2.0f) /
                          ORBX_Numerics::Sine_Degrees_sp(peaks.position[k - 1] / 2.0f);
      const float heights = (peaks.value[k] - peaks.background[k]) /
                            (peaks.value[k - 1] - peaks.background[k - 1]);
      // Both tests must hold: net heights 400 and 210 give 0.525, inside 0.3 to 0.7. The
      // comparison is with the previous entry of the input, whether or not that one was kept.
      if (std::fabs(sines - ratio) < 0.005f && std::fabs(heights - 0.5f) < 0.2f) continue;
    }
    kept.Add(peaks.position[k], peaks.value[k], peaks.background[k]);
  }
  return kept;
}

// The file of the result: the data file, its format, a heading and one
// line of `columns` fields F15.5 per entry.
bool Write_Result_File(const char* file, const Diffraction_Pattern& profile, const char* heading,
                       const Points& points, int columns, std::string_view open_message,
                       std::string_view write_message) {
  const std::string data_file =
      std::string(ORBX_Kit::Trim(profile.File_Path)) + std::string(ORBX_Kit::Trim(profile.File_Name));
  const auto status = File_Units::Write_Replacing(file, [&](int unit) {
    const bool header =
        File_Units::Write_Line(unit, "! Data file: " + data_file) == 0 &&
        File_Units::Write_Line(unit, "! Format:    " + std::string(ORBX_Kit::Trim(profile.Instrument))) == 0 &&
        File_Units::Write_Line(unit, heading) == 0;
    if (!header) return false;
    for (int i = 1; i <= points.Count(); ++i) {
      const auto k = static_cast<std::size_t>(i);
      File_Units::Write_Line(unit, columns == 3 ? Format_IO::Write("(3f15.5)", points.position[k],
                                                                   points.value[k], points.background[k])
                                                : Format_IO::Write("(2f15.5)", points.position[k],
                                                                   points.value[k]));
    }
    return true;
  });
  if (status == File_Units::Replace_Status::Replaced) return true;
  Fail(status == File_Units::Replace_Status::Not_Opened ? open_message : write_message);
  return false;
}

void Hand_Back(const Points& points, bool with_background, Detection_Result& result) {
  const auto n = static_cast<std::size_t>(points.Count());
  result.count = points.Count();
  result.position.assign(points.position.begin() + 1, points.position.begin() + 1 + static_cast<long>(n));
  result.intensity.assign(points.value.begin() + 1, points.value.begin() + 1 + static_cast<long>(n));
  if (with_background)
    result.background.assign(points.background.begin() + 1,
                             points.background.begin() + 1 + static_cast<long>(n));
  else result.background.clear();
}

}  // namespace

Detection_Settings_Record& Detection_Settings() {
  static Detection_Settings_Record s;
  return s;
}
bool Detection_Error() { return State().error; }
const std::string& Detection_Message() { return State().message; }

void Detect_Peaks_And_Background(const Diffraction_Pattern& profile, float x_low, float x_high,
                                 std::string_view mode_word, Detection_Result& result) {
  State() = Detection_State{};
  const Detection_Settings_Record& s = Detection_Settings();
  const std::string_view mode = ORBX_Kit::Trim_Right(mode_word);
  const bool background_mode = mode == "background", satellites = mode == "satellites";
  const int npts = std::min<int>(profile.Npts, static_cast<int>(std::min(profile.X.size(), profile.Y.size())));
  // The window: from the first point at or above x_low (point 1 when none)
  // while the points stay at or below x_high.
  int first = 1;
  while (first <= npts && !(profile.X[static_cast<std::size_t>(first - 1)] >= x_low)) ++first;
  if (first > npts) first = 1;
  if (satellites && (profile.Ycalc.size() < static_cast<std::size_t>(npts) ||
                     profile.Bgr.size() < static_cast<std::size_t>(npts))) {
    Fail(" The profile holds no calculated pattern: satellites cannot be searched");
    return;
  }
  Column x{0.0f}, y{0.0f};
  for (int i = first; i <= npts && profile.X[static_cast<std::size_t>(i - 1)] <= x_high; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    x.push_back(profile.X[k]);
    float v = profile.Y[k];
    // The part of the observation the calculated pattern does not explain, set back on the
    // background: 520 observed, 480 calculated and 100 background give 140. Negative sums are
    // raised to 0.
    if (satellites) v = std::max(0.0f, v - profile.Ycalc[k] + profile.Bgr[k]);
    y.push_back(v);
  }
  const int n = static_cast<int>(x.size()) - 1;
  const char* too_few =
      " The number of determined background points is too low, peak search impossible!";
  // Fewer than four points hold fewer than two background segments.
  if (n < 4) {
    Fail(too_few);
    return;
  }
  const Resampled r = Resample(x, y, n, s.Iterations);
  const Points bg = Select_Background_Points(x, y, n, r, s.bkg_threshold);
  if (bg.Count() < 2) {
    Fail(too_few);
    return;
  }
  if (background_mode) {
    if (!Write_Result_File(Background_Detection_File, profile, "! position      background_value", bg, 2,
                           " Problem opening the 'background.xy' file",
                           " Problem writing in the 'background.xy' file: please check file properties ! "))
      return;
    Hand_Back(bg, false, result);
    return;
  }
  Resampled smoothed = r;
  Smooth(smoothed.C, smoothed.L, s.Iterations);
  Points peaks = Find_Derivative_Peaks(smoothed, bg, s);
  if (peaks.Count() == 0) {
    Fail(" ! No peak detected ! ");
    return;
  }
  Background_At_Peaks(peaks, bg);
  // Order matters: the filter needs the backgrounds just assigned, and the doublet test needs them
  // too for its net heights. peak_threshold serves a second time here, as the margin over the
  // background.
  peaks = Filter_Peaks_Above_Background(peaks, smoothed, s.peak_threshold);
  if (s.Peak_Type != 1) peaks = Remove_Kalpha2_Peaks(peaks, s.Peak_Type);
  if (peaks.Count() == 0) {
    // Candidates existed but none survived: this counts as success with 0 peaks, no file is
    // written and only count is set, so the vectors must not be read.
    result.count = 0;
    return;
  }
  // The file comes before the hand-back, so a failed write leaves the result as it came.
  if (!Write_Result_File(Peak_Detection_File, profile, "! peak_position   peak_intensity   background", peaks,
                         3, " Problem opening the 'peak.aps' file: please check the file properties. ",
                         " Problem writing in the 'peak.aps' file: please check the file properties. "))
    return;
  Hand_Back(peaks, true, result);
}

}  // namespace Dravelin
