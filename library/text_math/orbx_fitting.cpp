// ORBX_Fitting: what the fits share: parameter lists, the module matrices,
// the divergence test, and the helpers every fit may call.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_fitting_internal.h"
#include "text_math/format_io.h"

namespace ORBX_Fitting {

using namespace Internal;

// The result is as long as the field, since the trailing blanks move to the front: "ab  " becomes
// "  ab".
std::string Internal::Right_Adjusted(std::string_view field) {
  const std::string t(Trim_Right(field));
  return std::string(field.size() - t.size(), ' ') + t;
}

// The three spans must each hold at least n elements; nothing is checked here, so Weighted_Chi2
// bounds its count first.
float Internal::Weighted_Square_Sum(int n, std::span<const float> y, std::span<const float> w,
                                    std::span<const float> c) {
  float s = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float e = y[Sz(i)] - c[Sz(i)];
    s += w[Sz(i)] * (e * e);
  }
  return s;
}

int Internal::Bounded_Param_Count(const Fit_State& s) {
  // The shortest of the six vectors limits the count, so an index below the result is valid in
  // each of them. A negative Param_Count gives 0.
  std::size_t cap = std::min({s.Values.size(), s.Sigmas.size(), s.Codes.size(), s.Names.size(),
                              s.Multipliers.size(), s.Derivatives.size()});
  return std::clamp(s.Param_Count, 0, static_cast<int>(std::min<std::size_t>(cap, Max_Fit_Params)));
}

// The code's value plays no part, only whether it is zero: codes 0, 3, 0, 5 give the 0-based
// positions 1 and 3.
std::vector<int> Internal::Running_Free_List(const Fit_State& s) {
  std::vector<int> pos;
  const int np = Bounded_Param_Count(s);
  for (int i = 0; i < np; ++i)
    if (s.Codes[Sz(i)] != 0) pos.push_back(i);
  return pos;
}

// A matrix already large enough in both directions is left as it is, even if larger than n x n.
// Otherwise it becomes exactly n x n and keeps the overlapping elements.
void Internal::Ensure_Block(Real_Matrix& a, int n) {
  if (a.Rows >= n && a.Cols >= n) return;
  Real_Matrix b(n, n);
  for (int i = 0; i < std::min(a.Rows, n); ++i)
    for (int j = 0; j < std::min(a.Cols, n); ++j) b(i, j) = a(i, j);
  a = std::move(b);
}

void Internal::Zero_Square(Real_Matrix& a, int n) {
  if (a.Rows == n && a.Cols == n)
    std::fill(a.Data.begin(), a.Data.end(), 0.0f);
  else
    a.Assign(n, n, 0.0f);
}

// The change is measured against the old value with its sign: a parameter
// that was negative is never put back.
bool Internal::Diverges(float old_value, float new_value, float limit) {
  // The first test keeps a value at or near zero out of the division. With old 2, new 2.5 and
  // limit 0.2 the ratio is 0.25, so the change counts as divergence.
  return std::fabs(old_value) > 1.0e-7f && std::fabs(new_value - old_value) / old_value > limit;
}

int Internal::Nearest_Int(float v) {
  // NaN is caught first because clamping would let it through to lround. The bounds of 1e9 keep
  // the result within a 32-bit int.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -1.0e9f, 1.0e9f)));
}

// j is the position in the free vector and i the 0-based model parameter; the two differ as soon
// as an earlier parameter is fixed.
void Internal::Put_Back(int j, int i, float old_value) {
  New_Values[Sz(i)] = old_value;
  Shifts[Sz(i)] = 0.0f;
  Free_Names[Sz(j)] = Name_Text(std::string(Trim_Right(Free_Names[Sz(j)])) + "-*");
}

void Internal::Singular_Message(int l) {
  // l counts from 1; a number outside the table gives a message without a name.
  const std::string name = l >= 1 && l <= Max_Fit_Params
                               ? std::string(Trim_Right(Free_Names[Sz(l - 1)]))
                               : std::string();
  Error::Set(Format_IO::Write("(a,i5,a)", " => Singular matrix!!, problem with parameter no.:", l,
                              " -> ") +
             name);
}

bool Internal::Kernel_Input_Ok(int n, const Jacobian_Matrix& r, std::span<const int> ipvt,
                               std::initializer_list<std::size_t> sizes) {
  // The length of ipvt is tested here, before the loop below reads its first n elements.
  if (n <= 0 || r.Rows < n || r.Cols < n || ipvt.size() < Sz(n)) return false;
  for (std::size_t s : sizes)
    if (s < Sz(n)) return false;
  for (int j = 0; j < n; ++j)
    if (ipvt[Sz(j)] < 1 || ipvt[Sz(j)] > n) return false;
  return true;
}

int Internal::Bounded_Count(int n, std::initializer_list<std::size_t> sizes) {
  // A negative n becomes 0 before the unsigned conversion, which would otherwise turn it into a
  // huge count. With n = 10 and sizes 8 and 12 the result is 8.
  std::size_t m = static_cast<std::size_t>(std::max(n, 0));
  for (std::size_t s : sizes) m = std::min(m, s);
  return static_cast<int>(m);
}

// ===========================================================================
// Helpers for every fit
// ===========================================================================

float Weighted_Chi2(int nf, int n, std::span<const float> obs, std::span<const float> w,
                    std::span<const float> calc) {
  const int k = Bounded_Count(n, {obs.size(), w.size(), calc.size()});
  const float s = Weighted_Square_Sum(k, obs, w, calc);
  return nf == 0 ? s : s / static_cast<float>(nf);
}

void Check_Local_Divergence(std::span<float> vector, std::span<float> sigma, bool& diverged,
                            const Fit_Conditions& cond, const Fit_State& state) {
  diverged = false;
  const float limit = 0.01f * cond.Max_Change_Percent;
  // Element j of vector and sigma belongs to model parameter pos[j], so both must be packed in
  // this order, and state.Values must still hold the values from before the step.
  const std::vector<int> pos = Running_Free_List(state);
  const int n = Bounded_Count(static_cast<int>(pos.size()), {vector.size(), sigma.size()});
  for (int j = 0; j < n; ++j) {
    const int i = pos[Sz(j)];
    const float old = state.Values[Sz(i)];
    if (!Diverges(old, vector[Sz(j)], limit)) continue;
    diverged = true;
    vector[Sz(j)] = old;
    sigma[Sz(j)] = 0.0f;
    Put_Back(j, i, old);
  }
}

}  // namespace ORBX_Fitting
