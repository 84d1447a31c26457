// The pieces the two peak fits share.
#include "peak_fit_common.h"

#include <algorithm>
#include <string>

#include "text_math/kit_text.h"

namespace Dravelin {

// Moves values between the engine's short list of refined parameters and the full parameter vector
// of a fit, which runs globals, background heights, then one block per peak. A pass merges the
// free values with the fixed ones into P, the background line puts its two derivatives into a row
// as long as P, and that row is packed down to the refined entries. Merging and packing both walk
// the codes upward, so the codes must not change during a pass.
void Set_Fit_Names(ORBX_Fitting::Fit_State& state, std::initializer_list<const char*> globals, int nb,
                   std::initializer_list<const char*> per_peak, int npk) {
  std::vector<std::string>& names = state.Names;
  std::fill(names.begin(), names.end(), std::string(ORBX_Fitting::Fit_Name_Length, ' '));
  int k = 0;
  const auto next = [&names, &k](const std::string& text) {
    if (k < ORBX_Fitting::Max_Fit_Params)
      names[static_cast<std::size_t>(k)] = ORBX_Kit::Padded_To_Width(text, ORBX_Fitting::Fit_Name_Length);
    ++k;
  };
  for (const char* g : globals) next(g);
  for (int j = 1; j <= nb; ++j) next("background_" + std::to_string(j));
  for (int n = 1; n <= npk; ++n)
    for (const char* p : per_peak) next(p + std::to_string(n));
}

void Take_Pass_Values(const ORBX_Fitting::Fit_State& s, std::span<const float> free, std::vector<float>& P) {
  const int np = s.Param_Count;
  P.assign(static_cast<std::size_t>(np) + 1, 0.0f);
  std::size_t next = 0;
  for (int k = 1; k <= np; ++k) {
    const auto j = static_cast<std::size_t>(k - 1);
    P[static_cast<std::size_t>(k)] = s.Codes[j] != 0 && next < free.size() ? free[next++] : s.Values[j];
  }
}

float Background_Line(const Peak_Fit_Work& w, int first, float x, std::vector<float>& d) {
  int j = 1;
  for (int k = 1; k <= w.NB - 1; ++k)
    if (w.Bgr_X[static_cast<std::size_t>(k - 1)] <= x && x <= w.Bgr_X[static_cast<std::size_t>(k)]) {
      j = k;
      break;
    }
  const float left = w.Bgr_X[static_cast<std::size_t>(j - 1)], right = w.Bgr_X[static_cast<std::size_t>(j)];
  const float t = right != left ? (x - left) / (right - left) : 0.0f;
  // With first = 10 and abscissae 0, 10 and 20, x = 15 gives j = 2, t = 0.5 and lo = 11: the mean
  // of P[11] and P[12].
  const auto lo = static_cast<std::size_t>(first - 1 + j);
  d[lo] = 1.0f - t;
  d[lo + 1] = t;
  return w.P[lo] + t * (w.P[lo + 1] - w.P[lo]);
}

void Hand_Derivatives(const ORBX_Fitting::Fit_State& s, const std::vector<float>& d, std::span<float> out) {
  std::size_t next = 0;
  for (int k = 1; k <= s.Param_Count && next < out.size(); ++k)
    if (s.Codes[static_cast<std::size_t>(k - 1)] != 0) out[next++] = d[static_cast<std::size_t>(k)];
}

}  // namespace Dravelin
