// The clicks of the calculation mode on the peak, background and
// fitting-selection tables.
#include "picking.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "background_file.h"
#include "fit_selection.h"
#include "mouse_events.h"
#include "peak_lists.h"
#include "profile_list.h"
#include "reflections_patterns/orbx_powder_data.h"
#include "root_window.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_numerics.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// Entries 0..n-1 of the columns in increasing order of the first, the
// others moved alike (stable).
template <std::size_t N>
void Sort_By_First(int n, std::initializer_list<std::array<float, N>*> columns) {
  // Sorts indices rather than values, so one permutation can be applied to every column. Positions
  // 30, 10, 20 give the order 1, 2, 0.
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // The key refers to the live first column, so the sort must finish before the loop below starts
  // rewriting the columns.
  const std::array<float, N>& key = **columns.begin();
  std::stable_sort(order.begin(), order.end(), [&key](int a, int b) { return key[a] < key[b]; });
  for (std::array<float, N>* c : columns) {
    // The copy is needed because writing in place would overwrite values that later entries still
    // read. Slots from n upward stay untouched.
    const std::array<float, N> old = *c;
    for (int i = 0; i < n; ++i) (*c)[i] = old[order[i]];
  }
}

template <std::size_t N>
void Remove_Entry(int at, int& n, std::initializer_list<std::array<float, N>*> columns) {
  // Needs 0 <= at < n. Every column is shifted with the old n, and the count drops only
  // afterwards; the slot past the new end keeps its old value.
  for (std::array<float, N>* c : columns)
    std::copy(c->begin() + at + 1, c->begin() + n, c->begin() + at);
  --n;
}

// The background of a peak inserted into an empty list: the lowest
// observed intensity of profile 1 in the view's x range (the view's lowest
// y when no point lies there).
float Lowest_Y_In_View() {
  const Root_State& r = Root();
  const Diffraction_Pattern& p = List().Profiles[1];
  float low = r.View_Y_Max;
  bool any = false;
  // Npts may differ from the vector lengths, so the smallest of the three bounds the scan.
  const int n = std::min<int>(p.Npts, static_cast<int>(std::min(p.X.size(), p.Y.size())));
  for (int i = 0; i < n; ++i)
    if (p.X[i] >= r.View_X_Min && p.X[i] <= r.View_X_Max) {
      // The first point in range replaces the starting value outright, so points lying above the
      // top of the view still count.
      low = any ? std::min(low, p.Y[i]) : p.Y[i];
      any = true;
    }
  return any ? low : r.View_Y_Min;
}

}  // namespace

// Acts only when exactly one of the two flags is set; with both or neither the table stays as it
// is.
void Edit_Peak(float x, float y, bool insert, bool remove) {
  Peak_Table& t = Peaks();
  const Root_State& r = Root();
  if (insert && !remove) {
    if (t.N_Peaks >= Max_Peaks) return Show_Error_Box("The limit number of peaks has been attained!");
    const int old = t.N_Peaks;
    // The lookup relies on the positions being sorted, which the sort after each insertion
    // maintains, and it must run before the new peak is appended.
    const int j = ORBX_Numerics::Bisect_Interval_Index(std::span<const float>(t.Peak_Pos.data(), old), old, x);
    // Between two peaks the background is the mean of the neighbours', so 100 and 140 give 120;
    // past the last peak its value is reused.
    const float bgr = j == 0     ? Lowest_Y_In_View()
                      : j < old ? 0.5f * (t.Peak_Bgr[j - 1] + t.Peak_Bgr[j])
                                : t.Peak_Bgr[old - 1];
    t.Peak_Pos[old] = x;
    t.Peak_Int[old] = y;
    t.Peak_Bgr[old] = bgr;
    t.N_Peaks = old + 1;
    Sort_By_First(t.N_Peaks, {&t.Peak_Pos, &t.Peak_Int, &t.Peak_Bgr});
  } else if (remove && !insert) {
    // The tolerance is 1% of the visible x range, so zooming in makes picking finer: a view from
    // 10 to 110 gives 1, and a click at 50 matches positions strictly between 49 and 51. The first
    // match in table order goes, not the nearest.
    const float tol = 0.01f * (r.View_X_Max - r.View_X_Min);
    for (int i = 0; i < t.N_Peaks; ++i)
      if (x - tol < t.Peak_Pos[i] && t.Peak_Pos[i] < x + tol)
        return Remove_Entry(i, t.N_Peaks, {&t.Peak_Pos, &t.Peak_Int, &t.Peak_Bgr});
    Show_Error_Box("No peaks found in this position for removing");
  }
}

void Edit_Background_Point(float x, float y, bool insert, bool remove) {
  Background_Table& t = Background_Points();
  const Root_State& r = Root();
  if (insert && !remove) {
    // The check comes first because the new point is written at index N_Bgr_Points, which must lie
    // inside the arrays.
    if (t.N_Bgr_Points >= Max_Background_Points)
      return Show_Error_Box("The limit number of background points has been attained!");
    t.Bgr_Pos[t.N_Bgr_Points] = x;
    t.Bgr_Value[t.N_Bgr_Points] = y;
    ++t.N_Bgr_Points;
    Sort_By_First(t.N_Bgr_Points, {&t.Bgr_Pos, &t.Bgr_Value});
  } else if (remove && !insert) {
    // Unlike peaks, a background point must match in both x and y, each within 1% of its own
    // visible range.
    const float tx = 0.01f * (r.View_X_Max - r.View_X_Min), ty = 0.01f * (r.View_Y_Max - r.View_Y_Min);
    for (int i = 0; i < t.N_Bgr_Points; ++i)
      if (x - tx < t.Bgr_Pos[i] && t.Bgr_Pos[i] < x + tx && y - ty < t.Bgr_Value[i] && t.Bgr_Value[i] < y + ty)
        return Remove_Entry(i, t.N_Bgr_Points, {&t.Bgr_Pos, &t.Bgr_Value});
    Show_Error_Box("No background point found in this position for removing");
  }
}

// Works as a small state machine kept in the Fit_Selection() table: the first click sets the lower
// background point, the second the upper one, and later clicks add or delete peaks between them.
void Select_Fit_Peak(float x, float y, bool time_of_flight) {
  Fit_Peak_Table& t = Fit_Selection();
  const auto status = [](std::string_view text) { wk::Set_Status_Text(1, text); };
  if (!t.Bgr_Set1) {
    t.Bgr_X1 = x;
    t.Bgr_Y1 = y;
    t.Bgr_Set1 = true;
    return status("Select now the upper limit on background points");
  }
  if (!t.Bgr_Set2) {
    t.Bgr_X2 = x;
    t.Bgr_Y2 = y;
    t.Bgr_Set2 = true;
    if (t.Bgr_X1 >= t.Bgr_X2) {
      Show_Error_Box("ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value");
      t.Bgr_Set2 = false;
    }
    return status("From now, you only need add/delete peaks into the range define previously");
  }
  if (t.N_Peaks >= static_cast<int>(t.Peaks.size())) {
    ORBX_Messages::Show_Info_Box("The maximum number of peaks to fit was reached!");
    return;
  }
  // Clicks outside the background range are ignored without a message; both ends are included.
  if (!(t.Bgr_X1 <= x && x <= t.Bgr_X2)) return;
  // Straight line between the two background points: (10, 100) and (20, 200) give 150 at x = 15.
  // The second click is kept only if X1 < X2, so the divisor is positive.
  const float b = t.Bgr_Y1 + (t.Bgr_Y2 - t.Bgr_Y1) * (x - t.Bgr_X1) / (t.Bgr_X2 - t.Bgr_X1);
  float w = 0;
  if (!time_of_flight) {
    // A negative width abandons the click, before the search for a peak to delete. Time-of-flight
    // data skip this step and store no width.
    w = ORBX_Powder_Data::Pattern_Interpolate_At(List().Profiles[1], x, y, b);
    if (w < 0) return;
  }
  // A click within 0.1% of the background range from an existing peak deletes it instead of adding
  // another; a range of 10 to 20 gives 0.01.
  const float tol = 0.001f * (t.Bgr_X2 - t.Bgr_X1);
  for (int i = 0; i < t.N_Peaks; ++i)
    if (std::abs(t.Peaks[i].Position - x) <= tol) {
      // Closes the gap, then resets the vacated last slot so no stale peak remains beyond the
      // count.
      std::move(t.Peaks.begin() + i + 1, t.Peaks.begin() + t.N_Peaks, t.Peaks.begin() + i);
      --t.N_Peaks;
      t.Peaks[t.N_Peaks] = Fit_Peak{};
      return status("A peak was deleted");
    }
  Fit_Peak& p = t.Peaks[t.N_Peaks++];
  p.Position = x;
  p.Height = y;
  p.Defined = true;
  if (!time_of_flight) {
    p.Full_Width = w;
    // The half-height point on the low-x side: x = 15 and w = 0.4 give 14.8, and a height of 950
    // over a background of 150 gives 550.
    p.Half_X = x - 0.5f * w;
    p.Half_Y = b + 0.5f * (y - b);
    p.Width_Defined = true;
  }
  status("A peak was added");
}

void Calculation_Click(float x, float y) {
  const Root_State& r = Root();
  switch (r.Calculation_Sub_Mode) {
    case 1: {
      std::string var(ORBX_Kit::Trim(List().Profiles[1].Scat_Var));
      // The cast to unsigned char matters because std::tolower is undefined for negative char
      // values. Lower-casing lets "TOF" and "tof" select the same branch; any other variable
      // ignores the click.
      std::transform(var.begin(), var.end(), var.begin(), [](unsigned char c) { return std::tolower(c); });
      if (var == "2theta") Select_Fit_Peak(x, y, false);
      else if (var == "tof") Select_Fit_Peak(x, y, true);
      break;
    }
    case 2: Edit_Peak(x, y, r.Peak_Insert_Mode, r.Peak_Delete_Mode); break;
    case 3: Edit_Background_Point(x, y, r.Bgr_Insert_Mode, r.Bgr_Delete_Mode); break;
    default: break;
  }
  // Runs for every sub-mode, even when the click changed nothing.
  Plot_Redraw();
}

}  // namespace Dravelin
