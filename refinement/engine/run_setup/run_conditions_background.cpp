// The starting background of every point of a pattern (BK): the analytic
// kinds (polynomial, Debye-like terms, cosine and Chebyshev series), the
// background file, linear and cubic-spline interpolation between points,
// and the additional background profiles added to all of them.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run_setup/run_conditions.h"
#include "reflections_patterns/orbx_data_lines.h"
#include "run_conditions_internal.h"
#include "text_math/helper_threads.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_numerics.h"

namespace Run_Setup {

using namespace Internal;
using Data_Model::Pattern_Record;

namespace {

constexpr std::size_t Bac_Line_Width = 256;
constexpr float Natural_End = 9.9e32f;  // end slopes above 1e30: zero second derivative

// B(k), the background coefficient k: global parameter 13 + k.
float B(const Pattern_Record& r, int k) {
  return r.GLB_Value[Data_Model::Global_Slot::Background(k)];
}

// sum B(k) w^(k-1), k = 1..9, with w = x / origin - 1, and B(10..12) over
// x, x^2, x^3 (a zero coefficient adds nothing, also at x = 0).
float Polynomial(const Pattern_Record& r, float x) {
  const float w = x / r.Bkpos - 1.0f;
  float sum = 0.0f, power = 1.0f;
  for (int k = 1; k <= 9; ++k) {
    sum += B(r, k) * power;
    power *= w;
  }
  float inverse = 1.0f;
  for (int k = 10; k <= 12; ++k) {
    inverse /= x;
    if (B(r, k) != 0.0f) sum += B(r, k) * inverse;
  }
  return sum;
}

// Debye-like terms: amplitude Bc(k) = B(12 + k) at distance D(k) = B(18 + k),
// Bc sin(qD)/(qD) with q = 4 pi sin(theta)/lambda.
float Debye_Terms(const Pattern_Record& r, float x) {
  const float q = ORBX_Kit::Four_Pi_sp * ORBX_Numerics::Sine_Degrees_sp(x / 2.0f) / r.Lambda1;
  float sum = 0.0f;
  for (int k = 1; k <= 6; ++k) {
    const float a = B(r, 18 + k) * q;
    sum += std::fabs(a) < 1.0e-4f ? B(r, 12 + k) : B(r, 12 + k) * std::sin(a) / a;
  }
  return sum;
}

float Cosine_Series(const Pattern_Record& r, float x) {
  const float f = r.IXUNIT == Data_Model::X_Unit::Time_Of_Flight ? 180.0f / r.Thmax : 1.0f;
  const float u = f * x;
  float sum = B(r, 1);
  for (int n = 1; n <= 17; ++n)
    sum += B(r, n + 1) * ORBX_Numerics::Cosine_Degrees_sp(static_cast<float>(n) * u);
  return sum;
}

float Chebyshev_Series(const Pattern_Record& r, float x) {
  const float span = r.Thmax - r.Thmin;
  float t = span != 0.0f ? 2.0f * (x - (r.Thmax + r.Thmin) / 2.0f) / span : 0.0f;
  t = std::clamp(t, -1.0f, 1.0f);
  const float theta = std::acos(t);
  float sum = B(r, 1);
  for (int n = 1; n <= 23; ++n) sum += B(r, n + 1) * std::cos(static_cast<float>(n) * theta);
  return sum;
}

// The interpolation points of the pattern, with the last data abscissa
// appended when the points end before it.  The appended point is kept in
// the pattern's tables while they have room for it (IBACP points): with
// all 277 in use its coefficient slot is the first additional-profile
// coefficient, so it is used for this background only.
struct Points {
  std::vector<float> x, y;
};

Points Interpolation_Points(Pattern_Record& r, int n, bool append) {
  Points pts;
  for (int k = 1; k <= n; ++k) {
    pts.x.push_back(r.Bkg_Position[k]);
    pts.y.push_back(B(r, k));
  }
  if (append) {
    pts.x.push_back(r.Thmax);
    pts.y.push_back(B(r, n));
    if (n < Data_Model::IBACP) {
      r.Bkg_Position[n + 1] = r.Thmax;
      r.GLB_Value[Data_Model::Global_Slot::Background(n + 1)] = B(r, n);
    }
  }
  return pts;
}

// The point j from which the background is interpolated: the point
// nearest P(1) (equal steps) or the bisection's point.
int First_Interpolated(const Pattern_Record& r, std::span<const float> txv, float p1) {
  int j = 1;
  if (r.ConstantStep == 1) {
    const float steps = (p1 - r.Thmin) / r.Step + 1.5f;
    j = std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 1.0f, float(r.NPTS))) : 1;
  } else {
    j = ORBX_Numerics::Bisect_Interval_Index(txv, r.NPTS, p1);
  }
  return std::clamp(j, 1, std::max(r.NPTS, 1));
}

void Linear_Interpolation(Pattern_Record& r, int n, std::span<const float> txv,
                          std::span<float> bk) {
  const int npts = r.NPTS;
  int j = 1;
  if (r.Bkg_Position[1] >= r.Thmin) {
    j = First_Interpolated(r, txv, r.Bkg_Position[1]);
    for (int i = 1; i <= j; ++i) bk[static_cast<std::size_t>(i - 1)] = B(r, 1);
  }
  const Points pts = Interpolation_Points(r, n, r.Bkg_Position[n] <= r.Thmax);
  const int last = static_cast<int>(pts.x.size());  // points, 1-based
  int s = 2;
  for (int i = j; i <= npts; ++i) {
    const float x = txv[static_cast<std::size_t>(i - 1)];
    s = std::max(s - 1, 2);
    while (s <= last && !(pts.x[static_cast<std::size_t>(s - 1)] > x)) ++s;
    float& b = bk[static_cast<std::size_t>(i - 1)];
    if (s > last) {
      // At the last point (only the last abscissa can be): its height,
      // rather than what a previous run left there.
      b = pts.y.back();
      s = last;
      continue;
    }
    const float x0 = pts.x[static_cast<std::size_t>(s - 2)],
                x1 = pts.x[static_cast<std::size_t>(s - 1)];
    const float y0 = pts.y[static_cast<std::size_t>(s - 2)],
                y1 = pts.y[static_cast<std::size_t>(s - 1)];
    const float g = std::fabs(x1 - x0) > 1.0e-4f ? (y1 - y0) / (x1 - x0) : 0.0f;
    b = y0 + (x - x0) * g;
  }
  // The convention of this kind: the last point repeats the one before it,
  // also when the points run on past the last abscissa.
  if (npts >= 2) bk[static_cast<std::size_t>(npts - 1)] = bk[static_cast<std::size_t>(npts - 2)];
}

void Spline_Interpolation(Pattern_Record& r, int n, std::span<const float> txv,
                          std::span<float> bk) {
  int j = 1;
  if (r.Bkg_Position[1] > r.Thmin) {
    j = First_Interpolated(r, txv, r.Bkg_Position[1]);
    for (int i = 1; i <= j; ++i) bk[static_cast<std::size_t>(i - 1)] = B(r, 1);
  }
  const Points pts = Interpolation_Points(r, n, r.Thmax > r.Bkg_Position[n]);
  const int m = static_cast<int>(pts.x.size());
  std::vector<float> y2(pts.x.size(), 0.0f);
  ORBX_Numerics::Spline_Setup(pts.x, pts.y, m, Natural_End, Natural_End, y2);
  for (int i = j; i <= r.NPTS; ++i) {
    float y = 0.0f;
    ORBX_Numerics::Spline_Interpolate(pts.x, pts.y, y2, m, txv[static_cast<std::size_t>(i - 1)], y);
    bk[static_cast<std::size_t>(i - 1)] = y;
  }
}

}  // namespace

void Compute_Background(Data_Model::Engine_Records& R, int p) {
  Pattern_Record& r = Data_Model::Pattern(R, p);
  auto& a = Data_Model::Arrays();
  const std::span<const float> txv = a.TXV.Column(p);
  const std::span<float> bk = a.BK.Column(p);
  const int npts = std::clamp(r.NPTS, 0, static_cast<int>(bk.size()));
  const int nba = Nba(R, p);
  // The series of each point on its own, pieces of a long pattern on the
  // run's threads.
  const auto each_point = [&](auto f) {
    constexpr std::size_t Piece = 8192;
    const std::size_t n = static_cast<std::size_t>(npts), pieces = (n + Piece - 1) / Piece;
    std::atomic<std::size_t> next{0};
    File_Units::Run_On_Helpers(
        static_cast<int>(std::min<std::size_t>(
            pieces / 4, static_cast<std::size_t>(Data_Model::Requested_Threads()))),
        [&] {
          for (std::size_t q = next++; q < pieces; q = next++)
            for (std::size_t i = q * Piece; i < std::min(n, (q + 1) * Piece); ++i) f(i, txv[i]);
        });
  };
  if (nba == Data_Model::Background::Polynomial ||
      nba == Data_Model::Background::Debye_Polynomial ||
      nba == Data_Model::Background::Polynomial_12) {
    const bool debye = nba == Data_Model::Background::Debye_Polynomial;
    each_point([&](std::size_t i, float x) {
      bk[i] = Polynomial(r, x);
      if (debye) bk[i] += Debye_Terms(r, x);
    });
  } else if (nba == Data_Model::Background::Cosine_Series) {
    each_point([&](std::size_t i, float x) { bk[i] = Cosine_Series(r, x); });
  } else if (nba == Data_Model::Background::Chebyshev) {
    each_point([&](std::size_t i, float x) { bk[i] = Chebyshev_Series(r, x); });
  } else if (nba == Data_Model::Background::From_File ||
             nba == Data_Model::Background::Fourier_Filtered) {
    // Only these two kinds come from a file: Nba -3, which the set-up also
    // counts among the kinds without points, is its polynomial.
    Stop_If(Read_Background_File(R, p));
  } else if (npts > 0 && nba >= 2) {
    Linear_Interpolation(r, std::min(nba, Data_Model::IBACP), txv, bk);
  } else if (npts > 0 && nba <= -6) {
    Spline_Interpolation(r, std::min(-nba, Data_Model::IBACP), txv, bk);
  }
  if (Data_Model::More_Background_Profiles(r.MORE)) {
    for (std::size_t k = 0; k < r.Background_Profiles.size(); ++k) {
      const std::vector<float>& profile = r.Background_Profiles[k];
      const float c = r.GLB_Value[Data_Model::Global_Slot::Bkg_Profile(static_cast<int>(k) + 1)];
      const std::size_t rows = std::min(profile.size(), static_cast<std::size_t>(npts));
      for (std::size_t i = 0; i < rows; ++i) bk[i] += c * profile[i];
    }
  }
}

void Compute_Background(int p) { Compute_Background(Data_Model::Records(), p); }

Setup_Result Read_Background_File(Data_Model::Engine_Records& R, int p) {
  Pattern_Record& r = Data_Model::Pattern(R, p);
  Run_Services::Open_Run_File(R, 12, p, 0);
  if (Run_Services::Run_Files().open_error != 0) return Open_Failure();
  const int unit = Run_Services::Run_File_Unit(12);
  ORBX_Data_Lines::Line_Source lines(unit, Bac_Line_Width);
  const auto end_of_file = [unit]() -> Setup_Result {
    File_Units::Close(unit);
    return Setup_Stop{{}, " End of file *.BAC "};
  };
  std::string line;
  if (lines.Next(line) != 0) return end_of_file();
  const std::span<float> bk = Data_Model::Arrays().BK.Column(p);
  const int npts = std::clamp(r.NPTS, 0, static_cast<int>(bk.size()));
  if (r.ConstantStep == 1) {
    // Any number of values to a line; another fault than the end of the
    // file ends the reading where it stands.
    lines.Set_Threads(Data_Model::Requested_Threads());
    if (npts > 0 && lines.Read_Free_Reals(bk.first(static_cast<std::size_t>(npts))) < 0)
      return end_of_file();
  } else {
    // The n-th value line is the n-th point; the file's abscissae are not
    // used, and lines past the last point are not read.
    int n = 0;
    while (n < npts && lines.Next(line) == 0) {
      const std::string_view text = ORBX_Kit::Trim_Left(line);
      if (!text.empty() && text[0] == '!') continue;
      float x = 0.0f, y = 0.0f;
      if (Format_IO::Read_List(text, x, y) != 0) break;
      bk[static_cast<std::size_t>(n++)] = y;
    }
  }
  File_Units::Close(unit);
  return std::nullopt;
}

Setup_Result Read_Background_File(int p) { return Read_Background_File(Data_Model::Records(), p); }

}  // namespace Run_Setup
