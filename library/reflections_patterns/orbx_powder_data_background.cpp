// Backgrounds: points joined by straight lines, polynomials in the reduced
// scattering variable, and the background file that carries either.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_powder_data_internal.h"
#include "text_math/file_units.h"
#include "text_math/orbx_text.h"

namespace ORBX_Powder_Data {

namespace {

// Bgr from the table (positions p, values v) of m points.  The end point
// (Xmax, last value) that makes the background flat after the last point
// is appended to a copy: the caller's arrays are never written.
void interpolate_background(Diffraction_Pattern& pat, std::span<const float> p,
                            std::span<const float> v, int m) {
  m = std::min({m, static_cast<int>(p.size()), static_cast<int>(v.size())});
  const int npts = std::min<int>(pat.Npts, static_cast<int>(pat.X.size()));
  if (m < 1 || npts < 1) return;
  if (pat.Bgr.size() < static_cast<std::size_t>(npts)) {
    pat.Bgr.resize(static_cast<std::size_t>(npts), 0.0f);
    pat.Has_Bgr = pat.Alloc_Bgr = true;
  }
  std::vector<float> pos(p.begin(), p.begin() + m), val(v.begin(), v.begin() + m);
  if (pos.back() <= pat.Xmax) {
    pos.push_back(pat.Xmax);
    val.push_back(val.back());
  }
  int j1 = 1;
  if (pos[0] >= pat.Xmin) {
    if (pat.Constant_Step && pat.Step != 0.0f) {
      const float k = (pos[0] - pat.Xmin) / pat.Step + 1.5f;
      j1 = std::isfinite(k) ? static_cast<int>(std::clamp(k, 1.0f, static_cast<float>(npts))) : 1;
    } else {
      j1 = Detail::Point_At_Or_Before(pat.X, npts, pos[0]);
    }
    j1 = std::clamp(j1, 1, npts);
    std::fill(pat.Bgr.begin(), pat.Bgr.begin() + j1, val[0]);
  }
  const int last = static_cast<int>(pos.size());  // 1-based index of the last entry
  if (last < 2) {  // one point beyond Xmax: no segment, the background is flat
    std::fill(pat.Bgr.begin() + (j1 - 1), pat.Bgr.begin() + npts, val[0]);
    return;
  }
  int s = 2;
  for (int j = j1; j <= npts; ++j) {
    const float x = pat.X[static_cast<std::size_t>(j - 1)];
    int a = s;
    while (a < last && pos[static_cast<std::size_t>(a - 1)] < x) ++a;
    const float p0 = pos[static_cast<std::size_t>(a - 2)],
                p1 = pos[static_cast<std::size_t>(a - 1)];
    const float v0 = val[static_cast<std::size_t>(a - 2)],
                v1 = val[static_cast<std::size_t>(a - 1)];
    const float slope = std::abs(p1 - p0) > 1.0e-4f ? (v1 - v0) / (p1 - p0) : 0.0f;
    pat.Bgr[static_cast<std::size_t>(j - 1)] = v0 + (x - p0) * slope;
    s = std::max(a - 1, 2);
  }
}

}  // namespace

void Background_From_Points(Diffraction_Pattern& pattern, std::span<const float> values,
                            std::span<const float> positions, int n) {
  interpolate_background(pattern, positions, values, n);
}

void Background_From_Polynomial(Diffraction_Pattern& p, float x0,
                                std::span<const float> coefficients, int n) {
  n = std::clamp(n, 0, static_cast<int>(coefficients.size()));
  const int npts = std::max(p.Npts, 0);
  p.Bgr.assign(static_cast<std::size_t>(npts), 0.0f);
  p.Has_Bgr = p.Alloc_Bgr = npts > 0;
  for (int i = 0; i < npts && i < static_cast<int>(p.X.size()); ++i) {
    const float t = p.X[i] / x0 - 1.0f;
    float sum = 0.0f, power = 1.0f;
    for (int k = 0; k < n; ++k, power *= t) sum += coefficients[k] * power;
    p.Bgr[i] = sum;
  }
}

void Read_Background_File(std::string_view file_name, std::string_view mode,
                          Diffraction_Pattern& pattern) {
  Reset_Error_Pattern();
  const auto unit = Detail::Open_For_Reading(file_name, " Error opening the file: ");
  if (!unit) return;
  constexpr std::size_t Line_Width = 132;
  Detail::Line_Source lines(*unit, Line_Width);
  auto data_line = [](const std::string& line) {
    return line.find_first_not_of(' ') != std::string::npos &&
           line.find_first_of("!#") == std::string::npos;
  };
  std::string line;
  std::vector<float> p, v;
  while (lines.Next(line) == 0) {
    if (!data_line(line)) continue;
    float a = 0.0f, b = 0.0f;
    if (Format_IO::Read_List(line, a, b) != 0) {
      lines.Fail(" Error reading background file!");
      File_Units::Close(*unit);
      return;
    }
    p.push_back(a);
    v.push_back(b);
  }
  const std::string m = ORBX_Text::Upper_Case_Copy(mode.substr(0, 3));
  if (m == "POL")
    Background_From_Polynomial(pattern, 50.0f, p, static_cast<int>(p.size()));
  else if (m == "INT")
    interpolate_background(pattern, p, v, static_cast<int>(p.size()));
  else
    Detail::Fail(" Not a valid mode");
  if (File_Units::Close(*unit) != 0) Detail::Fail(" Problems closing data file");
}

}  // namespace ORBX_Powder_Data
