// The limits of the plot: the whole pattern within its plot window, less
// the excluded regions at the window's ends.
#include <algorithm>

#include "engine/data_model/pattern_record.h"
#include "live_plot_internal.h"
#include "text_math/orbx_numerics.h"

namespace Windowed_Live_Plot {

namespace {

// The starting values of the searches: a search over no point leaves them.
constexpr float Huge = 1.0e10f;

// Integrated intensities: the points with a small margin in x, from 0 up.
constexpr float Integrated_Margin = 0.02f;

struct Data_Range {
  float x_low = Huge, x_high = -Huge, y_low = Huge, y_high = -Huge;
  bool Empty() const { return x_low > x_high; }
};

Data_Range Range_Of(std::span<const float> x, std::span<const float> y) {
  Data_Range r;
  for (std::size_t i = 0; i < x.size(); ++i) {
    r.x_low = std::min(r.x_low, x[i]);
    r.x_high = std::max(r.x_high, x[i]);
    r.y_low = std::min(r.y_low, y[i]);
    r.y_high = std::max(r.y_high, y[i]);
  }
  return r;
}

// A frame of no width (a single point) is widened round it.
void Widen_Empty(float& low, float& high) {
  if (high > low) return;
  low -= 0.5f;
  high += 0.5f;
}

}  // namespace

void Compute_Plot_Limits() {
  const Internal::Pattern_Data d = Internal::Plot_Data();
  const Data_Model::Pattern_Record& p = Data_Model::Pattern(d.pattern);
  Plot_Limits_Values& l = Plot_State().Plot_Limits;
  const Data_Range all = Range_Of(d.x, d.y);

  if (all.Empty()) {
    // No point to show: an empty frame of unit size rather than the
    // searches' starting values, which would invert every axis.
    l = {0.0f, 1.0f, 0.0f, 1.0f, Offset_Share};
    return;
  }

  if (d.integrated) {
    l.x_min = all.x_low - Integrated_Margin;
    l.x_max = all.x_high + Integrated_Margin;
    l.y_min = 0.0f;
    l.y_max = all.y_high;
  } else {
    const int first = ORBX_Numerics::Bisect_Interval_Index(d.x, d.npts, p.Th1_TOF1);
    const int last = ORBX_Numerics::Bisect_Interval_Index(d.x, d.npts, p.Th2_TOF2);
    const auto from = static_cast<std::size_t>(std::min(first, last) - 1);
    const auto count = static_cast<std::size_t>(std::abs(last - first) + 1);
    const Data_Range window = Range_Of(d.x.subspan(from, count), d.y.subspan(from, count));
    float r = window.x_low, s = window.x_high;
    const int regions = std::clamp(p.NEXCRG, 0, Data_Model::IEXCL);
    for (int k = 1; k <= regions; ++k) {
      const float lo = p.Excl_Low[k], hi = p.Excl_High[k];
      if (lo <= r && r < hi) r = hi;
      if (lo <= s && s <= hi) s = lo;
    }
    l.x_min = std::max(r, p.Th1_TOF1);
    l.x_max = std::min(s, p.Th2_TOF2);
    l.y_min = std::max(0.0f, window.y_low);
    l.y_max = -Huge;
    for (std::size_t i = from; i < from + count; ++i)
      if (!Data_Model::In_Excluded_Region(p, d.x[i])) l.y_max = std::max(l.y_max, d.y[i]);

    // The whole window excluded leaves an inverted x range and no point
    // for y_max: the frame shows the whole data instead.
    if (!(l.x_min < l.x_max) || l.y_max < l.y_min) {
      l.x_min = all.x_low;
      l.x_max = all.x_high;
      l.y_min = std::max(0.0f, all.y_low);
      l.y_max = all.y_high;
    }
  }
  Widen_Empty(l.x_min, l.x_max);
  if (!(l.y_max > l.y_min)) l.y_max = l.y_min + 1.0f;
  l.y_offset = Offset_Share * (l.y_max - l.y_min);
}

}  // namespace Windowed_Live_Plot
