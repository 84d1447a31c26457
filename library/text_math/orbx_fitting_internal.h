// Inside the least-squares module: what its sources share.  Only the
// module's own sources (orbx_fitting*.cpp) include this header.
//
// The kernels and drivers (orbx_fitting_marquardt.cpp, orbx_fitting_lm*.cpp)
// compute; every line a fit writes is written by orbx_fitting_listings.cpp.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/kit_error.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_fitting.h"

namespace ORBX_Fitting::Internal {

using ORBX_Numerics::Real_Matrix;
using ORBX_Numerics::Scaled_Norm;

inline constexpr float Epsmch = std::numeric_limits<float>::epsilon();  // 2^-23
inline constexpr float Dwarf = std::numeric_limits<float>::min();       // 2^-126

inline std::size_t Sz(int i) { return static_cast<std::size_t>(i); }

// Dot product of two columns, accumulated in eight interleaved partial sums
// so that the loop vectorises (the columns of a Jacobian are long).
inline float Column_Dot(const float* a, const float* b, int len) {
  float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int i = 0;
  for (; i + 8 <= len; i += 8)
    for (int l = 0; l < 8; ++l) acc[l] += a[i + l] * b[i + l];
  float tail = 0.0f;
  for (; i < len; ++i) tail += a[i] * b[i];
  return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7])) + tail;
}

using ORBX_Kit::Trim_Right;

// A name as a field of exactly Fit_Name_Length characters, and as the text
// such a field keeps (cut, trailing blanks dropped).
inline std::string Name_Field(std::string_view s) {
  return ORBX_Kit::Padded_To_Width(s, Fit_Name_Length);
}
inline std::string Name_Text(std::string_view s) {
  return std::string(Trim_Right(ORBX_Kit::Cut_To_Width(s, Fit_Name_Length)));
}

// A field with its trailing blanks moved to the front (same length).
std::string Right_Adjusted(std::string_view field);

// Sum of w(i) (y(i) - c(i))^2 over n points, the difference squared before
// it is weighted, in single precision.
float Weighted_Square_Sum(int n, std::span<const float> y, std::span<const float> w,
                          std::span<const float> c);

using Error = ORBX_Kit::Module_Error<Fitting_Error, Fitting_Error_Message>;

template <class... A>
void Put(int unit, std::string_view fmt, const A&... a) {
  File_Units::Write(unit, fmt, a...);
}

// Param_Count bounded by the vectors of the record.
int Bounded_Param_Count(const Fit_State& s);
// Model-parameter indices (0-based) of the free parameters, running rule.
std::vector<int> Running_Free_List(const Fit_State& s);
// Makes a module matrix at least n x n, keeping what it holds.
void Ensure_Block(Real_Matrix& a, int n);
// Makes a module matrix n x n of zeros, reusing its storage when it has
// that shape already (the matrices are formed anew every cycle and trial).
void Zero_Square(Real_Matrix& a, int n);
// The divergence test shared by the Marquardt drivers and
// Check_Local_Divergence: a relative change beyond the limit, measured
// against the magnitude of the old value so that negative parameters are
// tested like positive ones.
bool Diverges(float old_value, float new_value, float limit);
// The nearest integer, halves away from zero, for an integer field: values
// beyond any field width are held at +-1e9 (so the field shows asterisks,
// as for any number too wide) and a NaN gives 0.
int Nearest_Int(float v);
// Puts model parameter i (free position j) back to its old value: no
// shift, and its free name marked "-*" (still at most 40 characters).
void Put_Back(int j, int i, float old_value);
// The error of a singular normal matrix, naming free parameter l.
void Singular_Message(int l);
// The kernels' common input check: n >= 1, an n x n block in r, n elements
// in every vector, and pivots that are a numbering 1..n (a pivot outside it
// would index past the solution vector).
bool Kernel_Input_Ok(int n, const Jacobian_Matrix& r, std::span<const int> ipvt,
                     std::initializer_list<std::size_t> sizes);
// n bounded by the sizes of the arrays that hold it.
int Bounded_Count(int n, std::initializer_list<std::size_t> sizes);

// Relative change of chi2 in percent of the new value.  Two equal values
// make no change, also when both are 0 (a perfect fit), where the quotient
// would be 0/0.
inline float Chi2_Change_Percent(float chi2, float chi2_old) {
  return chi2 == chi2_old ? 0.0f : 100.0f * std::fabs(chi2 - chi2_old) / chi2;
}

// Progress and closing messages: into the caller's lines (bounded by their
// number) or to standard output.
class Line_Sink {
 public:
  explicit Line_Sink(std::span<std::string>* lines) : lines_(lines) {
    if (lines_)
      for (auto& l : *lines_) l.clear();
  }
  void Put_Line(std::string_view msg, bool to_stdout = true) {
    std::string m(Trim_Right(ORBX_Kit::Cut_To_Width(msg, Message_Width)));
    if (lines_) {
      if (next_ < lines_->size()) (*lines_)[next_++] = std::move(m);
      return;
    }
    if (to_stdout) File_Units::Write_Line(File_Units::Stdout_Unit, m);
  }

 private:
  static constexpr std::size_t Message_Width = 180;
  std::span<std::string>* lines_;
  std::size_t next_ = 0;
};

// ------------------------------------------------------------------ listings and messages
// The head of a Marquardt fit's listing.
void Write_Driver_Header(int unit, int cycles, int N, int n, float x1, float xn);
// The note that diverging parameters were put back.
void Write_Restore_Message(int unit, float max_change);
// The progress line of a cycle, and those of a fit that did not converge.
void Write_Cycle_Progress(Line_Sink& sink, int cycle, float chi2, float lambda, int ntrials);
void Write_Not_Reached_Progress(Line_Sink& sink, int unit, int cycle, float chi2, float lambda,
                                int ntrials);
void Write_Lambda_Too_Large(Line_Sink& sink, int unit);
void Write_Convergence(Line_Sink& sink, int unit, std::string_view msg);
void Write_Ifail_Line(Line_Sink& sink, int ifail);
// The help lines and the diagonal of the normal matrix after a failed fit.
void Write_Not_Reached_Help(int unit, int n);
inline constexpr std::string_view Converged_Text =
    " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)";
inline constexpr std::string_view Converged_Settled_Text =
    " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)";

// The diagnostic listing of the finite-difference driver: the Jacobian and
// the matrices before the inversion, then the diagonal of the inverse and
// the variances.
void Write_LM_Matrices_Before_Inversion(int unit, int n, const Jacobian_Matrix& fjac);
void Write_LM_Variances(int unit, int n);
// The text of the outcome code of a Levenberg-Marquardt fit.
void Outcome_Text(bool numeric, int info, float chi2_0, const Fit_Conditions& cond,
                  std::string& info_text);

// The width of the run-time layout LM_Listing_Format.
inline constexpr std::size_t LM_Listing_Format_Width = 20;

}  // namespace ORBX_Fitting::Internal
