// ORBX_Fitting: every line a fit writes: the progress lines and messages of
// the Marquardt drivers, the cycle tables, the final listings with
// correlations, the observed and calculated curve, the diagnostic listing of
// the finite-difference driver, and the outcome texts of the
// Levenberg-Marquardt fits.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_fitting_internal.h"
#include "text_math/format_io.h"

namespace ORBX_Fitting {

using namespace Internal;

// ===========================================================================
// Driver messages
// ===========================================================================

void Internal::Write_Driver_Header(int unit, int cycles, int N, int n, float x1, float xn) {
  Put(unit, "(/,a)", " -------------------------------------------------");
  Put(unit, "(a,i3,a)", " => Marquardt Least Squares Fitting for ", cycles, " cycles");
  Put(unit, "(a,/)", " -------------------------------------------------");
  Put(unit, "(a,i6)", " => Number of observations   : ", N);
  Put(unit, "(a,i6)", " => Number of free parameters: ", n);
  // The repeated group takes its values in pairs, a text and then a number, so "(" goes with x1
  // and "," with xn before the closing ")".
  Put(unit, "(2(a,f12.4),a)", " => Range of variable X      : (", x1, ",", xn, ")");
}

void Internal::Write_Restore_Message(int unit, float max_change) {
  // The limit is printed as a whole percentage through Nearest_Int, so 19.6 shows as 20. The i2
  // field holds two digits, and a larger limit shows as asterisks.
  Put(unit, "(/,a,/,a,i2,a)", " => Some parameters have been restored to their initial value ",
      "    because of local divergence (change > ", Nearest_Int(max_change), "%)");
  Put(unit, "(a,/)", "    Look at the above list for parameters having a '*'");
}

namespace {

// Lays out the figures common to the running and the closing progress line. The callers supply
// only the head and the chi2 label, so both lines keep the same fields in the same order.
std::string Progress_Line(std::string_view head, int cycle, std::string_view chi2_label, float chi2,
                          float lambda, int ntrials) {
  return Format_IO::Write("(a,i5,2(a,f14.6),a,i3)", head, cycle, chi2_label, chi2,
                          "  Marquardt-Lambda: ", lambda, "  Ntrials: ", ntrials);
}

}  // namespace

void Internal::Write_Cycle_Progress(Line_Sink& sink, int cycle, float chi2, float lambda,
                                    int ntrials) {
  sink.Put_Line(Progress_Line(" => Cycle No.:", cycle, "  Chi2 =", chi2, lambda, ntrials));
}

void Internal::Write_Not_Reached_Progress(Line_Sink& sink, int unit, int cycle, float chi2,
                                          float lambda, int ntrials) {
  const std::string msg = Progress_Line(" => Marquardt convergence not reached! Cycle No.:", cycle,
                                        "  Last Chi2 =", chi2, lambda, ntrials);
  // The sink cuts and trims its own copy of the message. The listing copy bypasses the sink, so it
  // is trimmed separately for the Put that follows.
  sink.Put_Line(msg);
  Put(unit, "(/,a)", Trim_Right(msg));
}

void Internal::Write_Lambda_Too_Large(Line_Sink& sink, int unit) {
  // The two destinations get different texts: the progress message points the reader to the output
  // file, while the line written to that listing leaves the reference out.
  sink.Put_Line(
      " => Marquardt convergence not reached (F-lambda increased too much, see output file).");
  Put(unit, "(/,a)", " => Marquardt convergence not reached (F-lambda increased too much).");
}

void Internal::Write_Convergence(Line_Sink& sink, int unit, std::string_view msg) {
  sink.Put_Line(msg);
  Put(unit, "(/,a,/)", msg);
}

void Internal::Write_Ifail_Line(Line_Sink& sink, int ifail) {
  // The last argument matters only when the sink has no caller's lines: an ifail of 1 is then kept
  // off standard output. With caller's lines the message is stored whatever ifail is.
  sink.Put_Line(Format_IO::Write("(a,i3,a)", " => IFAIL /= 0 : ", ifail,
                                 " " + std::string(Trim_Right(Fitting_Error_Message))),
                ifail != 1);
}

void Internal::Write_Not_Reached_Help(int unit, int n) {
  Put(unit, "(a)", "    If Chi2 is reasonably low, you may have reached the minimum");
  Put(unit, "(a)", "    within the precision of the machine.                       ");
  Put(unit, "(a)", "    Otherwise, look at the output file to search for the reason ");
  Put(unit, "(a,/)", "    of anomalous behaviour and try to start from new parameters");
  Put(unit, "(/,a,/)", " =>  Diagonal elements of LSQ-matrix before inversion");
  const Real_Matrix& C = Curvature_Matrix;
  for (int j = 1; j <= n; ++j) {
    // Curvature_Matrix may hold fewer than n rows or columns here, so an element outside its shape
    // is listed as 0 instead of being read. Free_Names has no such check, and n must stay within
    // it.
    const float c = j <= C.Rows && j <= C.Cols ? C(j - 1, j - 1) : 0.0f;
    Put(unit, "(a,i3,a,i3,a,f16.6)", "    " + Name_Field(Free_Names[Sz(j - 1)]) + "  (", j, ",", j,
        ")", c);
  }
}

// ===========================================================================
// Correlations and final lists
// ===========================================================================

namespace {

// Turns the leading n x n block of Correlation_Matrix (inverse of the scaled
// curvature) into correlations in percent and lists those above the
// threshold, with first_names[i] and second_names[j] as the pair's names.
// A nonpositive diagonal element (a parameter no observation depends on)
// gives correlations of 0 in its row and column.
void List_Correlations(int unit, const Fit_Conditions& cond, int n,
                       const std::vector<std::string>& first_names,
                       const std::vector<std::string>& second_names) {
  Put(unit, "(/,a,/)", " => Correlation Matrix: ");
  // Both matrices are indexed up to n - 1 below. Ensure_Block enlarges them where needed and keeps
  // their contents, so an existing inverse survives the call.
  Ensure_Block(Correlation_Matrix, n);
  Ensure_Block(Curvature_Matrix, n);
  Real_Matrix& c = Correlation_Matrix;
  const Real_Matrix& C = Curvature_Matrix;
  // First pass: undo the curvature scaling by dividing each element by the root of the product of
  // its two curvature diagonals. With C(0,0) = 4, C(1,1) = 9 and c(0,1) = 1.2 the result is 1.2 /
  // 6 = 0.2. Only the upper triangle is read, and each result is mirrored into the lower one.
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      const float s = C(i, i) * C(j, j);
      const float v = s > 0.0f ? c(i, j) / std::sqrt(s) : 0.0f;
      c(i, j) = v;
      c(j, i) = v;
    }
  // Second pass: divide by the roots of the matrix's own diagonal and scale to percent. Diagonals
  // of 0.25 and 1 with an element of 0.2 give 100 * 0.2 / (0.5 * 1) = 40. The matrix is changed in
  // place and holds percentages afterwards, so anything that needs the inverse, such as
  // Write_LM_Variances, has to read it before this.
  for (int i = 0; i < n; ++i) {
    // The root is taken before the inner loop because its first step, j == i, replaces c(i,i) with
    // 100. The diagonals further down are still unconverted at this point, since row i writes only
    // its own row and column.
    const float t = c(i, i) > 0.0f ? std::sqrt(c(i, i)) : 0.0f;
    for (int j = i; j < n; ++j) {
      const float den = c(j, j) > 0.0f ? t * std::sqrt(c(j, j)) : 0.0f;
      const float r = den > 0.0f ? 100.0f * c(i, j) / den : 0.0f;
      c(i, j) = r;
      c(j, i) = r;
    }
  }
  int count = 0;
  const float threshold = static_cast<float>(cond.Corr_Threshold);
  // Starting j after i visits each pair once and leaves out the diagonal. A value equal to the
  // threshold is not listed, and with n of 0 or 1 there are no pairs, so the "no correlations"
  // line is written.
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (c(i, j) > threshold) {
        ++count;
        // The test above uses the unrounded value but the line shows the nearest integer, so 50.3
        // against a threshold of 50 is listed as "50 > 50".
        Put(unit, "(a,i4,a,i2,4a)", "    Correlation:", Nearest_Int(c(i, j)), " > ",
            cond.Corr_Threshold, "% for parameters:   ", first_names[Sz(i)], " & ",
            second_names[Sz(j)]);
      }
  if (count > 0)
    Put(unit, "(/,a,i3,a,i2,a)", " => There are ", count, " values of Correlation > ",
        cond.Corr_Threshold, "%");
  else
    Put(unit, "(/,a,i2,a)", " => There is no correlations greater than ", cond.Corr_Threshold,
        "% ");
  // This title heads the parameter list that the callers write next, which is why
  // List_Correlations has to run before the final list.
  Put(unit, "(/,/,a,/,a,/)", "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
      "      --------------------------------------------------------");
}

// Final list by model parameter and the final chi2.
void Write_State_Final_List(int unit, const Fit_State& state, float chi2) {
  Put(unit, "(/,a,/)",
      "    #   Parameter name                       No.(Model)         Final-Value   Standard "
      "Deviation");
  const int np = Bounded_Param_Count(state);
  // Counts the listed parameters, while i + 1 gives the position in the model. If the second of
  // three codes is 0, the rows are numbered 1 and 2 and carry model numbers 1 and 3.
  int c = 0;
  for (int i = 0; i < np; ++i)
    if (state.Codes[Sz(i)] != 0)
      Put(unit, "(i5,a,i6,2f20.5)", ++c, "    " + Name_Field(state.Names[Sz(i)]), i + 1,
          state.Values[Sz(i)], state.Sigmas[Sz(i)]);
  Put(unit, "(/,a,g13.5)", " => Final value of Chi2: ", chi2);
}

// Free_Names of positions 1..n as 40-character fields; right-adjusted ones
// have their trailing blanks moved to the front.
std::vector<std::string> Free_Name_Fields(int n, bool right_adjust) {
  // n sizes the vector through an unsigned conversion, so it must not be negative, and it must not
  // exceed the length of Free_Names. The callers clamp it to 0..Max_Fit_Params first.
  std::vector<std::string> v(Sz(n));
  for (int j = 0; j < n; ++j) {
    const std::string s = Name_Field(Free_Names[Sz(j)]);
    v[Sz(j)] = right_adjust ? Right_Adjusted(s) : s;
  }
  return v;
}

}  // namespace

// ===========================================================================
// Marquardt listings
// ===========================================================================

void Marquardt_Cycle_Listing(int Cycle, int Unit, float Chi2, const Fit_State& State) {
  Put(Unit, "(/,/,a,i5,a,f14.6)", " => Cycle No.:", Cycle, "  Chi2 =", Chi2);
  Put(Unit, "(/,/,a,/)",
      "    Name-Par                 No.      Old-Value          Change        New-Value         "
      "Sigma        "
      "Change/Sigma");
  const int np = Bounded_Param_Count(State);
  // Two indices run side by side: i is the model parameter and selects from State, Shifts and
  // New_Values, while j is the free position and selects from Free_Names. j advances only past a
  // nonzero code, so the names match their values only if Free_Names follows the order of the
  // model parameters.
  int j = 0;
  for (int i = 0; i < np; ++i) {
    if (State.Codes[Sz(i)] == 0) continue;
    const float s = State.Sigmas[Sz(i)];
    // A sigma of zero, or one too small to divide by sensibly, gives a ratio of 0 in the table
    // instead of an infinite or overflowing quotient.
    const float ratio = s > 1.0e-36f ? Shifts[Sz(i)] / s : 0.0f;
    Put(Unit, "(a,i6,a,5f16.6)", " " + Name_Field(Free_Names[Sz(j)]), i + 1, " ",
        State.Values[Sz(i)], Shifts[Sz(i)], New_Values[Sz(i)], s, ratio);
    ++j;
  }
}

// Writes the agreement factors, the correlations and the final parameter list to Unit, then on
// request the curve to a separate file. The correlation step overwrites Correlation_Matrix, so the
// call belongs after the last use of the inverse.
void Marquardt_Final_Output(float Chi2, float Lambda, int Nobs, std::span<const float> X,
                            std::span<const float> Y, std::span<const float> Yc,
                            std::span<const float> W, int Unit, const Fit_Conditions& Cond,
                            const Fit_State& State, bool Write_Xy) {
  // The shortest of the four spans limits the point count, so a too large Nobs cannot lead the
  // loops past the data.
  const int N = Bounded_Count(Nobs, {X.size(), Y.size(), Yc.size(), W.size()});
  const int n = std::clamp(Cond.Free_Count, 0, Max_Fit_Params);
  // The sums are kept in double because many single-precision terms are added. Each difference is
  // squared before it is weighted, the same order as in Weighted_Square_Sum.
  double sy = 0.0, sa = 0.0, sw = 0.0;
  for (int i = 0; i < N; ++i) {
    const float e = Y[Sz(i)] - Yc[Sz(i)];
    sy += Y[Sz(i)];
    sa += std::fabs(e);
    sw += W[Sz(i)] * (e * e);
  }
  // All three factors are percentages relative to the sum of Y, which must be positive for them to
  // have a meaning. With a sum of 200, absolute differences adding up to 10 give rf = 5, a
  // weighted square sum of 2 gives rw = 10, and N - n = 50 gives rex = 50.
  const float rf = static_cast<float>(100.0 * sa / sy);
  const float rw = static_cast<float>(100.0 * std::sqrt(sw / sy));
  const float rex = static_cast<float>(100.0 * std::sqrt(static_cast<double>(N - n) / sy));
  Put(Unit, "(/,3(a,f8.3))", "  Rfact= ", rf, "   Rwfact= ", rw, "   Rex= ", rex);
  Put(Unit, "(/,a,f16.3)", "  Final value of Marquardt F-Lambda = ", Lambda);
  const std::vector<std::string> names = Free_Name_Fields(n, false);
  List_Correlations(Unit, Cond, n, names, names);
  Write_State_Final_List(Unit, State, Chi2);

  if (!Write_Xy) return;
  const int u = File_Units::Free_Unit();
  File_Units::Open_Options o;
  o.status = File_Units::Status::Replace;
  o.action = File_Units::Action::Write;
  // A negative unit number means that none was free, and it is turned into a nonzero status. Every
  // later step runs only while ios is 0, so the first failure stops the writing and its status is
  // kept.
  int ios = u < 0 ? 1 : File_Units::Open(u, "LM_fit.xy", o);
  if (ios == 0)
    ios = File_Units::Write_Line(u, "!        X             Y-obs          Y-calc           Sigma");
  // The last column is the standard deviation implied by the weight, 1 / sqrt(W): a weight of 0.04
  // is written as 5.
  for (int i = 0; i < N && ios == 0; ++i)
    ios =
        File_Units::Write(u, "(4f16.4)", X[Sz(i)], Y[Sz(i)], Yc[Sz(i)], std::sqrt(1.0f / W[Sz(i)]));
  // The file is closed even after a failed write, so the unit does not stay connected. The status
  // of the close counts only if nothing failed earlier, which also catches errors that first
  // appear on closing.
  if (u >= 0 && File_Units::Is_Connected(u)) {
    const int cs = File_Units::Close(u);
    if (ios == 0) ios = cs;
  }
  // A failure here concerns only the curve file; the listing on Unit has already been written in
  // full.
  if (ios != 0) Error::Set(" => Error writing the file LM_fit.xy: " + File_Units::Last_Error());
}

void Write_LSQ_Results(float chi2, int unit, const Fit_Conditions& cond,
                       std::span<const float> values, std::span<const float> sigmas,
                       std::span<const std::string> names) {
  // n is held to the shortest of the three spans, so values, sigmas and names can all be indexed
  // by the same free position.
  const int n = Bounded_Count(cond.Free_Count, {values.size(), sigmas.size(), names.size()});
  std::size_t len = 0;
  for (int j = 0; j < n; ++j) len = std::max(len, names[Sz(j)].size());
  std::vector<std::string> left(Sz(n)), plain(Sz(n));
  for (int j = 0; j < n; ++j) {
    plain[Sz(j)] = names[Sz(j)];
    // len is the longest name, so resize only adds blanks and cuts nothing. The equal widths keep
    // the columns of both lists aligned.
    plain[Sz(j)].resize(len, ' ');
    // The first name of a pair is pushed right so that it ends next to the " & ". With the names
    // "a" and "scale" the pair reads "    a & scale".
    left[Sz(j)] = Right_Adjusted(plain[Sz(j)]);
  }
  List_Correlations(unit, cond, n, left, plain);
  Put(unit, "(/,a,/)", "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
  for (int j = 0; j < n; ++j)
    Put(unit, "(a,i6,2f20.5)", "    " + plain[Sz(j)], j + 1, values[Sz(j)], sigmas[Sz(j)]);
  Put(unit, "(/,a,g13.5)", " => Final value of Chi2: ", chi2);
}

void Write_LSQ_Results_State(float chi2, int unit, const Fit_Conditions& cond,
                             const Fit_State& state) {
  // Correlations go by free position and use Free_Names, while the final list goes by model
  // parameter and uses the state's own names. The clamp keeps n within the fixed limit on free
  // parameters.
  const int n = std::clamp(cond.Free_Count, 0, Max_Fit_Params);
  List_Correlations(unit, cond, n, Free_Name_Fields(n, true), Free_Name_Fields(n, false));
  Write_State_Final_List(unit, state, chi2);
}

// ===========================================================================
// Levenberg-Marquardt listing and outcome texts
// ===========================================================================

namespace {

// A row of the diagnostic listing of the finite-difference driver.
void Write_Values(int unit, const std::vector<float>& v) { Put(unit, LM_Listing_Format, v); }

}  // namespace

void Internal::Write_LM_Matrices_Before_Inversion(int unit, int n, const Jacobian_Matrix& fjac) {
  const Real_Matrix& C = Curvature_Matrix;
  const Real_Matrix& M = Correlation_Matrix;
  // The layout of the rows, one field for each of the n values.
  LM_Listing_Format = Format_IO::Write("(a,i4,a)", "(", std::clamp(n, 1, 9999), "g10.3)");
  // The layout is filled up to its fixed width with blanks after the closing parenthesis. For n =
  // 12 it is "(  12g10.3)" plus nine blanks. It stays in the module variable, where Write_Values
  // picks it up for each row.
  LM_Listing_Format.resize(LM_Listing_Format_Width, ' ');
  Put(unit, "(a,i5,a,/)", "  Output pseudo-Jacobian for ", n, " free parameters");
  std::vector<float> row(Sz(n));
  for (int i = 0; i < n; ++i) {
    // Only the leading n x n block of fjac is listed, so it needs at least n rows and n columns.
    for (int j = 0; j < n; ++j) row[Sz(j)] = fjac(i, j);
    Write_Values(unit, row);
  }
  Put(unit, "(/,a,i5,a,/)", "  Diagonal of the calculated Curvature matrix for ", n,
      " free parameters");
  for (int k = 0; k < n; ++k) row[Sz(k)] = C(k, k);
  Write_Values(unit, row);
  // The search runs over everything in Data, not just the leading n x n block, so elements outside
  // the block count too. Data must not be empty, because both results are dereferenced.
  const auto [mn, mx] = std::minmax_element(M.Data.begin(), M.Data.end());
  Put(unit, "(a,g14.4)", "  Maxvalue of Correl before inversion: ", *mx);
  Put(unit, "(a,g14.4)", "  Minvalue of Correl before inversion: ", *mn);
}

// Relies on LM_Listing_Format as left by Write_LM_Matrices_Before_Inversion, so that function has
// to run first with the same n. In between, Correlation_Matrix must have been replaced by its
// inverse.
void Internal::Write_LM_Variances(int unit, int n) {
  const Real_Matrix& C = Curvature_Matrix;
  const Real_Matrix& M = Correlation_Matrix;
  std::vector<float> row(Sz(n));
  Put(unit, "(/,a,i5,a,/)", "  Diagonal of the Inverse Correlation matrix for ", n,
      " free parameters");
  for (int k = 0; k < n; ++k) row[Sz(k)] = M(k, k);
  Write_Values(unit, row);
  Put(unit, "(/,a,i5,a,/)", "  Variances for ", n, " free parameters");
  // Dividing by the curvature diagonal takes the scaling out of the inverse: an inverse element of
  // 2 over a curvature of 8 gives a variance of 0.25. Each C(k,k) must therefore be nonzero.
  for (int k = 0; k < n; ++k) row[Sz(k)] = M(k, k) / C(k, k);
  Write_Values(unit, row);
}

// Turns the outcome code into one line of text. Codes 1 to 4 and 8 report convergence and start
// with the initial chi2; codes 5 to 7 report a stop without it and show the cycle limit or the
// tolerance instead.
void Internal::Outcome_Text(bool numeric, int info, float chi2_0, const Fit_Conditions& cond,
                            std::string& info_text) {
  // Only codes 3, 4 and 8 use this variable gap; codes 1 and 2 carry a fixed one of five blanks.
  const std::string lead = numeric ? "    " : "     ";
  const float tol = cond.Tolerance;
  switch (info) {
    case 1:
      info_text = Format_IO::Write(
          "(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_0,
          "     Convergence reached: The relative error in the sum of squares is at most ", tol);
      break;
    case 2:
      info_text = Format_IO::Write(
          "(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_0,
          "     Convergence reached: The relative error between x and the solution is at most ",
          tol);
      break;
    case 3:
      info_text = Format_IO::Write(
          "(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_0,
          lead +
              "Convergence reached: The relative error in the sum of squares and the "
              "difference between x and the solution are both at most ",
          tol);
      break;
    case 4:
    case 8:
      info_text = Format_IO::Write("(a,f12.5,a)", "Initial Chi2:", chi2_0,
                                   lead +
                                       "Convergence reached: Residuals vector is orthogonal to the "
                                       "columns of the Jacobian to machine precision");
      break;
    case 5:
      info_text = Format_IO::Write(
          "(a,i6)",
          "Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
          cond.Cycles);
      break;
    case 6:
      info_text =
          Format_IO::Write("(a,e12.5,a)", "Convergence NOT reached: Provided tolerance ", tol,
                           " is too small! No further reduction in the sum of squares is possible");
      break;
    case 7:
      info_text = Format_IO::Write(
          "(a,e12.5,a)", "Convergence NOT reached: Provided tolerance ", tol,
          " is too small! No further improvement in the approximate solution x is possible");
      break;
    // Any other code, 0 included, leaves info_text as the caller passed it, so a text set
    // beforehand survives.
    default:
      break;
  }
}

}  // namespace ORBX_Fitting
