// The ".dat" and ".xys" pattern exports.
#include "pattern_exports.h"

#include <algorithm>
#include <cmath>

#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Dravelin {

// Turns a diffraction pattern into lines of text for two export formats and completes file names;
// saving the lines is left to the caller. Dat_Lines resamples the points by spline and lets
// Dat_Decimals choose the precision of its table. Xys_Lines keeps the original points of a range
// and subtracts a straight line.
int Dat_Decimals(float largest) {
  const double n = std::round(static_cast<double>(largest));
  if (n < 0.0) return 1;
  if (n < 100.0) return 4;
  if (n < 1000.0) return 3;
  if (n < 10000.0) return 2;
  return 1;
}

std::vector<std::string> Dat_Lines(const Diffraction_Pattern& p) {
  const int n = p.Npts;
  const float step = (p.Xmax - p.Xmin) / static_cast<float>(n - 1);
  std::vector<float> y2, v(static_cast<std::size_t>(n), 0.0f);
  ORBX_Numerics::Spline_Setup_Fixed(p.X, p.Y, n, y2);
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i) * step + p.Xmin;
    ORBX_Numerics::Spline_Interpolate(p.X, p.Y, y2, n, x, v[static_cast<std::size_t>(i)]);
  }
  // The largest spline value, not the largest measured one, sets the decimals of the whole table:
  // a maximum of 850.2 gives three, written as 850.200 in its field of eight.
  const int d = Dat_Decimals(*std::max_element(v.begin(), v.end()));
  std::vector<std::string> out;
  out.push_back(Format_IO::Write("(a,f14.6,a,f14.6,a,f14.6,a,a)", " ", p.Xmin, " ", step, " ",
                                 p.Xmax, "  ", std::string(ORBX_Kit::Trim(p.Title))));
  for (std::string& r : Format_IO::Write_Records("(10f8." + std::to_string(d) + ")", v))
    out.push_back(std::move(r));
  return out;
}

std::vector<std::string> Xys_Lines(const Diffraction_Pattern& p, std::string_view file_name,
                                   float x_lo, float x_hi, float a, float b) {
  const std::string var(ORBX_Kit::Trim(p.Scat_Var));
  std::vector<std::string> out = {"XYDATA",
                                  "TITLE: " + std::string(ORBX_Kit::Trim(p.Title)),
                                  "! File saved from Dravelin-2006",
                                  "! File name: " + std::string(ORBX_Kit::Trim(file_name)),
                                  "! Scattering variable: " + var,
                                  "! " + var + "     Intensity"};
  // Sigma holds variances, hence the root below. Without one for each point the count serves as
  // its own variance, a negative count as zero.
  const bool variances = p.Alloc_Sigma && p.Sigma.size() >= static_cast<std::size_t>(p.Npts);
  for (int i = 0; i < p.Npts && i < static_cast<int>(p.X.size()); ++i) {
    const float x = p.X[i];
    if (!(x_lo <= x && x <= x_hi)) continue;
    const float sigma = std::sqrt(variances ? p.Sigma[i] : std::max(p.Y[i], 0.0f));
    // Only the intensity loses the line: a count of 100 with a = 0, b = 10 and no variances gives
    // 90.000 and sigma 10.000.
    out.push_back(Format_IO::Write("(f14.4,a,2f14.3)", x, "  ", p.Y[i] - (a * x + b), sigma));
  }
  return out;
}

std::string With_Extension(std::string_view name, std::string_view extension) {
  std::string s(ORBX_Kit::Trim_Right(name));
  const std::size_t slash = s.rfind('/');
  const std::size_t dot = s.rfind('.');
  // A dot before the last slash belongs to a directory: run.1/scan gets the extension, scan.xy
  // stays as it is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) s += extension;
  return s;
}

}  // namespace Dravelin
