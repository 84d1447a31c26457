// Pattern utilities: peak width at half maximum, merging onto one constant
// step, background estimate by clipping and smoothing, noisy points.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_powder_data_internal.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Powder_Data {

using Detail::Fail;

// Returns the full width at the level halfway between y_bgr and y_peak. From the point at x it
// walks left and right to the first point below that level, interpolates both crossings and
// subtracts them. X must ascend. A failure returns -1 with the error set.
float Pattern_Interpolate_At(const Diffraction_Pattern& p, float x, float y_peak, float y_bgr,
                             std::optional<float> width) {
  Reset_Error_Pattern();
  const int n = std::min<int>(p.Npts, static_cast<int>(std::min(p.X.size(), p.Y.size())));
  auto X = [&](int i) { return p.X[static_cast<std::size_t>(i - 1)]; };
  auto Y = [&](int i) { return p.Y[static_cast<std::size_t>(i - 1)]; };
  // The crossings read X(k+1) and X(j-1): an x outside the points (or a
  // pattern of fewer than two points) has no interval to search, and the
  // text's test on k alone let the search run past the last point.
  if (n < 2 || !(x >= X(1) && x <= X(n))) {
    Fail("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0f;
  }
  // A peak of 110 over a background of 10 gives the level 60.
  const float level = (y_peak - y_bgr) * 0.5f + y_bgr;
  const float dx = X(2) - X(1);
  // The search distance is turned into points with the first step of the pattern: 0.5 at a step of
  // 0.02 is 25 points. Two equal first x values make the quotient non-finite, and then the whole
  // pattern may be searched.
  const float reach = (width ? *width : 0.5f) / dx;
  const int c = std::isfinite(reach)
                    ? static_cast<int>(std::clamp(std::round(reach), 0.0f, static_cast<float>(n)))
                    : n;
  // Capped at n - 1 because crossing(k) also reads point k + 1, which would not exist for x on the
  // last point.
  const int k = std::min(Detail::Point_At_Or_Before(p.X, n, x), n - 1);

  // Straight line through two points at the level (their x when flat).
  auto crossing = [&](int a) {
    // Points (10.0, 40) and (10.2, 80) cross level 60 at x = 10.1. The flat case avoids a division
    // by zero.
    const float dy = Y(a + 1) - Y(a);
    return dy == 0.0f ? X(a) : X(a) + (X(a + 1) - X(a)) * (level - Y(a)) / dy;
  };
  // If no point within reach is below the level, i stays at k and the line through k and k + 1 is
  // used, extended if need be.
  int i = k;
  for (int t = k; t >= std::max(k - c, 1); --t)
    if (Y(t) < level) {
      i = t;
      break;
    }
  int j = k;
  for (int t = k; t <= std::min(k + c, n); ++t)
    if (Y(t) < level) {
      j = t;
      break;
    }
  // The right crossing lies between j - 1 and j, the left one between i and i + 1. Raising j to 2
  // keeps the first index at 1 or more.
  return crossing(std::max(j, 2) - 1) - crossing(i);
}

// Averages the selected patterns on one grid, each scaled so that its Ymax becomes the given
// monitor or, without one, the largest Ymax among them. Every return replaces merged, so an empty
// selection or an error leaves it without points.
void Merge_Patterns(std::span<const Diffraction_Pattern> patterns, int n,
                    const std::vector<bool>& selected, Diffraction_Pattern& merged,
                    std::optional<float> monitor) {
  // Built apart and moved in at the end, so merged may be one of the inputs.
  Diffraction_Pattern out;
  Reset_Error_Pattern();
  n = std::min({n, static_cast<int>(patterns.size()), static_cast<int>(selected.size())});
  std::vector<const Diffraction_Pattern*> use;
  for (int k = 0; k < n; ++k)
    if (selected[static_cast<std::size_t>(k)])
      use.push_back(&patterns[static_cast<std::size_t>(k)]);
  auto finish = [&] { merged = std::move(out); };
  if (use.empty()) return finish();

  // The new grid spans the union of the input ranges at the finest of their steps.
  float x_start = use[0]->Xmin, x_end = use[0]->Xmax, step = use[0]->Step;
  float q = use[0]->Ymax;
  int n_max = use[0]->Npts;
  for (const auto* p : use) {
    x_start = std::min(x_start, p->Xmin);
    x_end = std::max(x_end, p->Xmax);
    step = std::min(step, p->Step);
    n_max = std::max(n_max, p->Npts);
    q = std::max(q, p->Ymax);
  }
  if (n_max < 1) {
    Fail("Number of Points in the new Pattern was zero! ");
    return finish();
  }
  if (std::abs(step) <= 1.0e-5f) {
    Fail("Step size in the new Pattern was close to zero! ");
    return finish();
  }
  // Points of each input that its arrays really hold.
  auto points = [](const Diffraction_Pattern& p) {
    return std::min<int>(p.Npts, static_cast<int>(std::min({p.X.size(), p.Y.size()})));
  };
  // The spline setup is done once per input, since the loop below evaluates it at each new point.
  std::vector<std::vector<float>> y2(use.size());
  for (std::size_t u = 0; u < use.size(); ++u)
    ORBX_Numerics::Spline_Setup_Fixed(use[u]->X, use[u]->Y, points(*use[u]), y2[u]);

  // Rounding absorbs float error in the quotient, and the extra one counts both ends: 10 to 20 by
  // 0.02 gives 501 points.
  Allocate_Pattern_Arrays(out, static_cast<int>(std::lround((x_end - x_start) / step)) + 1);
  if (Pattern_Error) return finish();
  if (monitor) q = *monitor;
  const auto m = static_cast<float>(use.size());
  for (int i = 0; i < out.Npts; ++i) {
    const float x = x_start + static_cast<float>(i) * step;
    out.X[i] = x;
    for (std::size_t u = 0; u < use.size(); ++u) {
      const Diffraction_Pattern& p = *use[u];
      const int np = points(p);
      if (np < 1) continue;
      float y = p.Y[0];  // a single point has no spline
      ORBX_Numerics::Spline_Interpolate(p.X, p.Y, y2[u], np, x, y);
      out.Y[i] += q / p.Ymax * y;
      const int k = ORBX_Numerics::Bisect_Interval_Index(p.X, np, x);
      // k is one-based. The size test lets an input whose Sigma was released, as Set_Pattern_Kind
      // can do, take part without adding a variance.
      if (k >= 1 && static_cast<std::size_t>(k) <= p.Sigma.size()) out.Sigma[i] += p.Sigma[k - 1];
    }
    out.Y[i] /= m;
    // The variance of a mean of m values is their summed variance over m squared: two inputs of
    // 100 each give 200 / 4 = 50.
    out.Sigma[i] = std::abs(out.Sigma[i]) / (m * m);
    out.Ncount[i] = static_cast<int>(use.size());
  }
  out.Monitor = q;
  out.Xmin = x_start;
  out.Xmax = x_end;
  out.Step = step;
  Detail::Set_Y_Limits(out);
  finish();
}

// Clips the high points, then repeatedly replaces each point by the mean of its neighbours, never
// letting it exceed the measured Y; peaks wear down while the slow background stays. Bgr is zero
// outside the chosen range, and an error return leaves it unfilled.
void Estimate_Background(Diffraction_Pattern& p, int n_cycles, int half_width,
                         std::optional<float> x_first, std::optional<float> x_last) {
  Reset_Error_Pattern();
  const int npts = std::min<int>(p.Npts, static_cast<int>(std::min(p.X.size(), p.Y.size())));
  if (npts < 1) return Fail("No Pattern points are defined");
  const float a = x_first ? *x_first : p.Xmin;
  const float b = x_last ? *x_last : p.Xmax;
  int count = 0;
  for (int i = 0; i < npts; ++i)
    if (p.X[i] >= a && p.X[i] <= b) ++count;
  if (count < 1) return Fail("No background points was determined into the range");
  // A limit within 1e-4 of the pattern's end takes that end's index directly, so rounding cannot
  // drop the end point; other results are held to 1..npts.
  auto index = [&](float v, float end, int end_index) {
    if (std::abs(v - end) <= 1.0e-4f) return end_index;
    return std::clamp(Detail::Point_At_Or_Before(p.X, npts, v), 1, npts);
  };
  const int i1 = index(a, p.Xmin, 1), i2 = index(b, p.Xmax, npts);
  if (i1 == i2) return Fail("Lower and Upper index for Xmin and Xmax are the same");
  const int lo = std::min(i1, i2), hi = std::max(i1, i2), n = hi - lo + 1;
  // The index span must hold exactly the points counted by their x, otherwise the range is
  // refused.
  if (count != n) return Fail("Error in total numbers of points into the defined range");
  // The smoothing window needs at least one neighbour on each side, and Bgr
  // the room of the pattern's points.
  const int h = std::max(half_width, 1);
  if (p.Bgr.size() < static_cast<std::size_t>(npts)) p.Bgr.resize(static_cast<std::size_t>(npts));
  p.Has_Bgr = p.Alloc_Bgr = true;

  auto Y = [&](int i) { return p.Y[static_cast<std::size_t>(i - 1)]; };
  // w holds h padding cells, the n points, then h more cells, so point lo + u sits at w[h + u].
  // The padding repeats the edge values and keeps the window inside the array.
  std::vector<float> w(static_cast<std::size_t>(n + 2 * h));
  for (int u = 0; u < h; ++u) {
    w[static_cast<std::size_t>(u)] = Y(lo);
    w[static_cast<std::size_t>(h + n + u)] = Y(hi);
  }
  float sum = 0.0f, low = Y(lo);
  for (int u = 0; u < n; ++u) {
    w[static_cast<std::size_t>(h + u)] = Y(lo + u);
    sum += Y(lo + u);
    low = std::min(low, Y(lo + u));
  }
  const float mean = sum / static_cast<float>(n);
  // The ceiling lies above the mean by twice the distance from mean to minimum: mean 100 and
  // minimum 80 give 140.
  const float t = mean + (mean - low) * 2.0f;
  for (float& v : w) v = std::min(v, t);
  std::vector<float> v(w.size());
  // Each cycle writes to v and reads w, so all its means use the previous cycle's values. Zero
  // cycles leave just the clipped data.
  for (int cycle = 0; cycle < n_cycles; ++cycle) {
    for (int u = 1; u <= n; ++u) {
      float s = 0.0f;
      for (int d = -h; d <= h; ++d)
        if (d != 0) s += w[static_cast<std::size_t>(h + u - 1 + d)];
      // The centre is left out of the sum, hence the divisor 2h. With h = 1 and neighbours 10 and
      // 14 the mean is 12; a measured 50 becomes 12, a measured 11 stays 11.
      v[static_cast<std::size_t>(h + u - 1)] =
          std::min(s / static_cast<float>(2 * h), Y(lo + u - 1));
    }
    // The padding must follow the new edge values, or the next cycle would average in the old
    // ones.
    for (int u = 0; u < h; ++u) {
      v[static_cast<std::size_t>(u)] = v[static_cast<std::size_t>(h)];
      v[static_cast<std::size_t>(h + n + u)] = v[static_cast<std::size_t>(h + n - 1)];
    }
    w.swap(v);
  }
  std::fill(p.Bgr.begin(), p.Bgr.end(), 0.0f);
  for (int u = 0; u < n; ++u)
    p.Bgr[static_cast<std::size_t>(lo - 1 + u)] = w[static_cast<std::size_t>(h + u)];
}

namespace {

int nearest(float v) { return static_cast<int>(std::lround(v)); }

const char* const Noisy_Header[] = {
    "",
    "",
    " => A Noisy point means the following:",
    "",
    "        NoMono .and. Iosci = .true. ",
    "",
    " where:",
    "",
    "     ci2 : counts at          left-left position",
    "     ci1 : counts at               left position",
    "     cc  : counts at            current position",
    "     cd1 : counts at              right position",
    "     cd2 : counts at              right position",
    "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)",
    "     dif1: cc -2.0*ci1+ci2",
    "     dif2: cc -2.0*cd1+cd2",
    "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
    "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2",
    "  cc(new): 0.5*(ci1+cd1)",
    "",
};

}  // namespace

// Replaces a spike by the mean of its two direct neighbours and counts the replacements in
// n_noisy. With report true it also writes the findings to NoisyPoints.inf.
void Correct_Noisy_Points(Diffraction_Pattern& p, int& n_noisy, std::optional<bool> report) {
  Reset_Error_Pattern();
  n_noisy = 0;
  const int npts = std::min<int>(p.Npts, static_cast<int>(p.Y.size()));
  if (npts < 1) return Fail("No Pattern points are defined");
  const bool write = report.value_or(false);
  std::string text;
  if (write) {
    text = " => Analysis of Noisy points of Pattern " + Detail::Field(p.Title, Title_Width) + "\n";
    for (const char* line : Noisy_Header) text += std::string(line) + "\n";
  }
  // Corrections go into this copy, so later points are judged against neighbours already
  // corrected, while p.Y stays unchanged until the end.
  std::vector<float> w(p.Y.begin(), p.Y.begin() + npts);
  // Two neighbours are needed on each side, so a pattern of fewer than five points is never
  // altered.
  for (int i = 2; i + 2 < npts; ++i) {  // 0-based: points 3 .. Npts-2
    const float ci2 = w[i - 2], ci1 = w[i - 1], cc = w[i], cd1 = w[i + 1], cd2 = w[i + 2];
    if (ci2 <= 0 || ci1 <= 0 || cc <= 0 || cd1 <= 0 || cd2 <= 0) continue;
    // A strictly rising or falling run of five is a slope, not a spike.
    if ((ci2 < ci1 && ci1 < cc && cc < cd1 && cd1 < cd2) ||
        (ci2 > ci1 && ci1 > cc && cc > cd1 && cd1 > cd2))
      continue;
    // With four neighbours of 100, sc is 80 and both differences are cc - 100, so a count of 180
    // or more is replaced by 100. Both sides must reach the threshold.
    const float sc = 8.0f * std::sqrt((ci1 + ci2 + cd1 + cd2) / 4.0f);
    const float dif1 = cc - 2.0f * ci1 + ci2, dif2 = cc - 2.0f * cd1 + cd2;
    if (!(dif1 >= sc && dif2 >= sc)) continue;
    const float fresh = 0.5f * (ci1 + cd1);
    if (write)
      text += Format_IO::Write("(a,2i6,a,i6,a,i6,a,2i6)", "   Counts-left: ", nearest(ci2),
                               nearest(ci1), " Counts: ", nearest(cc), " (", nearest(fresh),
                               ") Counts-right: ", nearest(cd1), nearest(cd2)) +
              "\n";
    ++n_noisy;
    w[i] = fresh;
  }
  if (write) {
    text += "\n";
    if (n_noisy == 0)
      text += " => No noisy points were found for this Pattern!";
    else if (n_noisy == 1)
      text += " => Only one noisy point was found for this Pattern!";
    else
      text += Format_IO::Write("(a,i3,a)", " => A ", n_noisy,
                               " noisy points were found for this Pattern!");
    // A report that cannot be written sets the error, but the corrected counts are still stored
    // below.
    if (!Detail::Write_Replacing("NoisyPoints.inf", text))
      Fail(" Error opening the file: NoisyPoints.inf for writing!");
  }
  std::copy(w.begin(), w.end(), p.Y.begin());
}

}  // namespace ORBX_Powder_Data
