// The 2D mode's computations on its state: strongest pixel, detector
// images and their scales, the panel's texts, the reciprocal-space volume
// of a numor with its cuts and projections, and the profiles along a line
// and over the frames.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <thread>

#include "detector2d.h"
#include "geometry_maps/orbx_density_grids.h"
#include "raw_data/orbx_four_circle.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Dravelin {

namespace rd = ORBX_Raw_Data;

TwoD_Mode_State& TwoD() {
  static TwoD_Mode_State state;
  return state;
}

void Strongest_Pixel(const rd::SXTAL_Numor_Record& num, int& pixel, int& frame) {
  pixel = 1;
  frame = 1;
  const int m = num.counts.rows(), n = num.counts.cols();
  if (m < 1 || n < 1) return;
  float best = num.counts(0, 0);
  for (int f = 0; f < n; ++f)
    for (int p = 0; p < m; ++p)
      if (num.counts(p, f) > best) {
        best = num.counts(p, f);
        pixel = p + 1;
        frame = f + 1;
      }
}

int Numor_Of_File_Name(std::string_view name) {
  const std::string_view t = ORBX_Kit::Trim(name);
  long long v = 0;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  if (first != last && *first == '+') ++first;
  const auto r = std::from_chars(first, last, v);
  if (t.empty() || r.ec != std::errc() || r.ptr != last || v > std::numeric_limits<int>::max() ||
      v < std::numeric_limits<int>::min())
    return -1;
  return static_cast<int>(v);
}

bool Read_UB_Text(std::string_view whole, rd::Matrix3& ub) {
  // Rows end at a line feed (a carriage return before it counts as a
  // blank); a line end after the last row, as a pasted text has, ends no
  // row of its own.
  const std::string_view text = ORBX_Kit::Trim_Right(whole, " \r\n\t");
  std::array<std::string_view, 3> rows{};
  const std::size_t i = text.find('\n');
  const std::size_t j = text.rfind('\n');
  if (i == std::string_view::npos) {
    rows[0] = text;
  } else {
    rows[0] = text.substr(0, i);
    rows[1] = j > i ? text.substr(i + 1, j - i - 1) : std::string_view{};
    rows[2] = j > i ? text.substr(j + 1) : std::string_view{};
  }
  bool all = true;
  for (std::size_t r = 0; r < 3; ++r) {
    std::string line(rows[r]);
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::array<float, 3> v{};
    if (ORBX_Kit::Is_Blank(line) || Format_IO::Read_List(line, v[0], v[1], v[2]) != 0 ||
        !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
      all = false;
      continue;
    }
    ub[r] = v;
  }
  return all;
}

std::string UB_Text(const rd::Matrix3& ub, std::string_view separator) {
  std::string out;
  for (std::size_t r = 0; r < 3; ++r) {
    if (r > 0) out += separator;
    out += Format_IO::Write("(3f10.6)", ub[r][0], ub[r][1], ub[r][2]);
  }
  return out;
}

std::string Reflection_Line(const rd::SXTAL_Numor_Record& num) {
  if (ORBX_Kit::Trim_Right(num.scan_type) == "q-scan")
    return Format_IO::Write("(a,3f5.1,a,3f5.1,a)", " => Q-scan: (", num.hkl_min, ") --> (",
                            num.hkl_max, ")");
  std::array<int, 3> h{};
  for (std::size_t k = 0; k < 3; ++k) h[k] = static_cast<int>(std::lround(num.hkl_min[k]));
  return Format_IO::Write("(a,3i4,a)", " ===> hkl: (", h, ")");
}

std::string Angles_Line(const rd::SXTAL_Numor_Record& num, int frame) {
  std::array<float, 4> a{num.angles[0], num.angles[1], num.angles[2], num.angles[3]};
  const auto& fp = num.frame_params;
  const int f = frame - 1;
  const std::string_view scan = ORBX_Kit::Trim_Right(num.scan_type);
  const auto row = [&](int r, float& v) {
    if (f >= 0 && f < fp.cols() && r < fp.rows()) v = fp(r, f);
  };
  if (scan == "omega") {
    row(3, a[2]);
  } else if (scan == "phi") {
    row(3, a[0]);
  } else if (scan == "q-scan") {
    row(3, a[3]);
    row(4, a[2]);
    row(5, a[1]);
    row(6, a[0]);
  }
  return Format_IO::Write("(4f12.4)", a[3], a[2], a[1], a[0]);
}

Detector_Setup Detector_Window_Of(std::string_view instrument_name) {
  const std::string name = ORBX_Kit::Padded_To_Width(instrument_name, Instrument_Name_Width);
  const auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (name == ORBX_Kit::Padded_To_Width(n, Instrument_Name_Width)) return true;
    return false;
  };
  if (is({"qhnew", "QHNEW", "QHnew"})) return {488.0f, 1.0f, 1.0f, 128, 128, 2};
  if (is({"qm8", "QM8"})) return {760.0f, 2.5f, 1.56f, 640, 256, 3};
  return {488.0f, 2.0f, 2.0f, 32, 32, 2};  // QH, QJ2 and any other name
}

Instrument_Choice Instrument_Of_Item(int item) {
  switch (item) {
    case 2:
      return {"QC9", 3200, 128, true};
    case 3:
      return {"QH", 32, 32, true};
    case 4:
      return {"QH", 128, 128, true};
    case 5:
      return {"QJ2", 32, 32, true};
    case 6:
      return {"QM8", 640, 256, true};
    case 7:
      return {"ZEPHANO", 0, 0, false};
    case 8:
      return {"2DMatrix", 0, 0, false};
    default:
      return {"", 0, 0, false};
  }
}

void Apply_Intensity_Scale(std::vector<float>& image, int scale) {
  if (scale == 1) {
    // Counts are mostly whole numbers: their logarithms come from a table
    // of the same values.
    constexpr int Whole = 1 << 16;
    static const std::vector<float> logs = [] {
      std::vector<float> t(Whole);
      for (int k = 1; k < Whole; ++k) t[std::size_t(k)] = std::log(float(k));
      return t;
    }();
    for (float& v : image) {
      if (!(v >= 1.0f)) {
        v = 0.0f;
      } else if (const int k = v < float(Whole) ? int(v) : 0; k > 0 && float(k) == v) {
        v = logs[std::size_t(k)];
      } else {
        v = std::log(v);
      }
    }
  } else if (scale == 2) {
    for (float& v : image) v = v > 0.0f ? std::sqrt(v) : 0.0f;
  }
}

void Build_Detector_Image(TwoD_Mode_State& s) {
  const std::size_t n = static_cast<std::size_t>(std::max(s.pixels_x, 0)) *
                        static_cast<std::size_t>(std::max(s.pixels_y, 0));
  s.image.resize(n);
  float* image = s.image.data();
  std::size_t filled = 0;  // the pixels the frames give
  const rd::SXTAL_Numor_Record* num = s.Current();
  if (num) {
    const int rows = num->counts.rows(), frames = num->counts.cols();
    const int first = std::max(s.projection ? 1 : s.current_frame, 1);
    const int last = std::min(s.projection ? frames : s.current_frame, frames);
    const std::size_t pixels = std::min(static_cast<std::size_t>(std::max(rows, 0)), n);
    // The counts hold a pixel's frames side by side; stepping through the
    // frames reads a frame-major copy made once per record.
    const std::array<int, 2> key{s.numors_generation, s.current_index};
    if (frames > 1 && s.frame_major_of != key) {
      s.frame_major.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(frames));
      // By blocks of pixels: a block's frames are read once and each frame
      // gets a run of the block's pixels.
      constexpr int Block = 64;
      for (int p0 = 0; p0 < rows; p0 += Block) {
        const int p1 = std::min(p0 + Block, rows);
        for (int f = 0; f < frames; ++f) {
          float* out = s.frame_major.data() + static_cast<std::size_t>(f) * rows;
          for (int p = p0; p < p1; ++p) out[p] = num->counts(p, f);
        }
      }
      s.frame_major_of = key;
    }
    // A frame's counts (one frame: the counts themselves).
    const auto frame = [&](int f) {
      return frames > 1 ? s.frame_major.data() + static_cast<std::size_t>(f - 1) * rows
                        : num->counts.Data.data();
    };
    if (first <= last) {
      std::copy_n(frame(first), pixels, image);
      for (int f = first + 1; f <= last; ++f) {
        const float* column = frame(f);
        for (std::size_t p = 0; p < pixels; ++p) image[p] += column[p];
      }
      filled = pixels;
    }
  }
  std::fill(image + filled, image + n, 0.0f);
  Apply_Intensity_Scale(s.image, s.intensity_scale);
}

namespace {

// The view's axes: L view (H, K), K view (H, L), H view (K, L); the flags
// are tested in the order L, K, H.
enum class View { L, K, H };
View View_Of(const TwoD_Mode_State& s) { return s.l_view ? View::L : s.k_view ? View::K : View::H; }

std::size_t Cell(const TwoD_Mode_State& s, int i, int j, int k) {
  return (static_cast<std::size_t>(k) * static_cast<std::size_t>(s.n_k) +
          static_cast<std::size_t>(j)) *
             static_cast<std::size_t>(s.n_h) +
         static_cast<std::size_t>(i);
}

std::array<float, 3> Times(const rd::Matrix3& m, const std::array<float, 3>& z) {
  std::array<float, 3> h{};
  for (std::size_t r = 0; r < 3; ++r) h[r] = m[r][0] * z[0] + m[r][1] * z[1] + m[r][2] * z[2];
  return h;
}

}  // namespace

void Build_Reciprocal_Image(TwoD_Mode_State& s) {
  const View v = View_Of(s);
  const int nh = std::max(s.n_h, 0), nk = std::max(s.n_k, 0), nl = std::max(s.n_l, 0);
  const bool ready = s.volume.size() == static_cast<std::size_t>(nh) * nk * nl;
  const std::vector<float>& ax = v == View::H ? s.k_values : s.h_values;
  const std::vector<float>& ay = v == View::L ? s.k_values : s.l_values;
  const int nx = v == View::H ? nk : nh, ny = v == View::L ? nk : nl;
  const int nz = v == View::L ? nl : v == View::K ? nk : nh;
  s.image.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0.0f);
  const int s1 = s.projection ? 1 : s.current_frame, s2 = s.projection ? nz : s.current_frame;
  if (ready)
    for (int z = std::max(s1, 1); z <= std::min(s2, nz); ++z)
      for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
          const std::size_t c = v == View::L   ? Cell(s, x, y, z - 1)
                                : v == View::K ? Cell(s, x, z - 1, y)
                                               : Cell(s, z - 1, x, y);
          s.image[static_cast<std::size_t>(y) * nx + x] += s.volume[c];
        }
  s.image_x.assign(ax.begin(), ax.begin() + std::min<std::size_t>(ax.size(), nx));
  s.image_y.assign(ay.begin(), ay.begin() + std::min<std::size_t>(ay.size(), ny));
  s.pixels_per_frame = nx * ny;
  s.x_first = s.image_x.empty() ? 0.0f : s.image_x.front();
  s.x_last = s.image_x.empty() ? 0.0f : s.image_x.back();
  s.y_first = s.image_y.empty() ? 0.0f : s.image_y.front();
  s.y_last = s.image_y.empty() ? 0.0f : s.image_y.back();
  Apply_Intensity_Scale(s.image, s.intensity_scale);
}

std::array<float, 3> Pixel_HKL(const rd::SXTAL_Numor_Record& num, int c, int r, int frame) {
  ORBX_Four_Circle::Vec3 z{};
  ORBX_Four_Circle::Scan_Positions(r - 1, c - 1, frame, num, z);
  return Times(rd::Current_Orient.UBinv, z);
}

void Build_Reciprocal_Volume(TwoD_Mode_State& s) {
  const rd::SXTAL_Numor_Record* num = s.Current();
  s.volume.clear();
  s.h_values.clear();
  s.k_values.clear();
  s.l_values.clear();
  s.n_h = s.n_k = s.n_l = 0;
  if (!num) return;
  const int nx = s.pixels_x, ny = s.pixels_y, nf = num->counts.cols();
  if (nx < 1 || ny < 1 || nf < 1 || num->counts.rows() < nx * ny) return;
  // Box: from the numor's hkl (below) to its scan end (above), widened by
  // the eight corners.
  std::array<float, 3> lo = num->hkl_min, hi = num->hkl_max;
  for (int f : {1, nf})
    for (int c : {1, nx})
      for (int r : {1, ny}) {
        const auto h = Pixel_HKL(*num, c, r, f);
        for (std::size_t a = 0; a < 3; ++a) {
          lo[a] = std::min(lo[a], h[a]);
          hi[a] = std::max(hi[a], h[a]);
        }
      }
  // Natural steps: one pixel across, one up and one frame at the centre.
  const int cc = std::max(nx / 2, 1), rc = std::max(ny / 2, 1), fc = std::max(nf / 2, 1);
  const auto h0 = Pixel_HKL(*num, cc, rc, fc);
  std::array<float, 3> step{};
  const auto widen = [&](const std::array<float, 3>& h) {
    for (std::size_t a = 0; a < 3; ++a) step[a] = std::max(step[a], std::fabs(h[a] - h0[a]));
  };
  if (cc < nx) widen(Pixel_HKL(*num, cc + 1, rc, fc));
  if (rc < ny) widen(Pixel_HKL(*num, cc, rc + 1, fc));
  if (fc < nf) widen(Pixel_HKL(*num, cc, rc, fc + 1));
  std::array<int, 3> div{};
  std::array<float, 3> range{};
  for (std::size_t a = 0; a < 3; ++a) {
    range[a] = hi[a] - lo[a];
    div[a] = step[a] > 0.0f ? static_cast<int>(std::lround(range[a] / step[a])) : 0;
  }
  std::cout << "       h-min(r.l.u.) : " << lo[0] << ' ' << lo[1] << ' ' << lo[2] << '\n'
            << "       h-max(r.l.u.) : " << hi[0] << ' ' << hi[1] << ' ' << hi[2] << '\n'
            << "     h-range(r.l.u.) : " << range[0] << ' ' << range[1] << ' ' << range[2] << '\n'
            << "   Initial divisions : " << div[0] << ' ' << div[1] << ' ' << div[2] << '\n'
            << "     h-steps(r.l.u.) : " << step[0] << ' ' << step[1] << ' ' << step[2] << '\n';
  // The natural steps in reciprocal angstroms: each r.l.u. step times the
  // length of its reciprocal axis, the column of UB.
  std::array<float, 3> per_angstrom{};
  for (std::size_t a = 0; a < 3; ++a) {
    const auto& ub = rd::Current_Orient.UB;
    per_angstrom[a] =
        step[a] * std::sqrt(ub[0][a] * ub[0][a] + ub[1][a] * ub[1][a] + ub[2][a] * ub[2][a]);
  }
  std::cout << "   h-steps(1/angstr) : " << per_angstrom[0] << ' ' << per_angstrom[1] << ' '
            << per_angstrom[2] << std::endl;
  // Steps scaled so that the grid has about as many cells as the numor
  // has pixel measurements.
  const double cells = static_cast<double>(div[0]) * div[1] * div[2];
  double factor = std::cbrt(cells / (static_cast<double>(nf) * nx * ny));
  if (!(factor > 0.0) || !std::isfinite(factor)) factor = 1.0;
  std::array<int, 3> n{};
  for (std::size_t a = 0; a < 3; ++a) {
    step[a] = static_cast<float>(step[a] * factor);
    // Cell i (from 1) is centred on min + (i - 1) step, so that the pixels
    // at the minimum and at the maximum both fall into the grid.
    n[a] = step[a] > 0.0f ? static_cast<int>(std::lround(range[a] / step[a])) + 1 : 1;
  }
  // A grid far larger than the numor (a step tiny against the box, when
  // one axis does not move) gets coarser steps: memory stays of the order
  // of the numor's own.
  const double limit = 8.0 * nf * nx * ny + 1000.0;
  while (double(n[0]) * n[1] * n[2] > limit) {
    for (std::size_t a = 0; a < 3; ++a) {
      step[a] *= 2.0f;
      n[a] = step[a] > 0.0f ? static_cast<int>(std::lround(range[a] / step[a])) + 1 : 1;
    }
  }
  s.hkl_min = lo;
  s.hkl_max = hi;
  s.hkl_range = range;
  s.hkl_step = step;
  s.n_h = n[0];
  s.n_k = n[1];
  s.n_l = n[2];
  for (auto [axis, a] : {std::pair{&s.h_values, 0}, {&s.k_values, 1}, {&s.l_values, 2}}) {
    axis->resize(static_cast<std::size_t>(n[a]));
    for (int i = 0; i < n[a]; ++i) (*axis)[static_cast<std::size_t>(i)] = lo[a] + i * step[a];
  }
  const std::size_t total = static_cast<std::size_t>(n[0]) * n[1] * n[2];
  std::vector<double> sum(total, 0.0);
  std::vector<int> count(total, 0);
  for (int f = 1; f <= nf; ++f)
    for (int r = 1; r <= ny; ++r)
      for (int c = 1; c <= nx; ++c) {
        const auto h = Pixel_HKL(*num, c, r, f);
        std::array<long, 3> idx{};
        bool inside = true;
        for (std::size_t a = 0; a < 3 && inside; ++a) {
          idx[a] = step[a] > 0.0f ? std::lround((h[a] - lo[a]) / step[a]) : 0;
          inside = idx[a] >= 0 && idx[a] < n[a];
        }
        if (!inside) continue;
        const std::size_t cell =
            Cell(s, static_cast<int>(idx[0]), static_cast<int>(idx[1]), static_cast<int>(idx[2]));
        sum[cell] += num->counts((r - 1) * nx + c - 1, f - 1);
        ++count[cell];
      }
  s.volume.assign(total, 0.0f);
  for (std::size_t i = 0; i < total; ++i)
    if (count[i] > 0) s.volume[i] = static_cast<float>(sum[i] / count[i]);
  // Isolated empty cells inside the box take the mean of their six
  // neighbours, as they were before any filling.
  const std::vector<float> copy = s.volume;
  for (int k = 1; k + 1 < n[2]; ++k)
    for (int j = 1; j + 1 < n[1]; ++j)
      for (int i = 1; i + 1 < n[0]; ++i) {
        if (copy[Cell(s, i, j, k)] >= 0.001f) continue;
        s.volume[Cell(s, i, j, k)] =
            (copy[Cell(s, i - 1, j, k)] + copy[Cell(s, i + 1, j, k)] + copy[Cell(s, i, j - 1, k)] +
             copy[Cell(s, i, j + 1, k)] + copy[Cell(s, i, j, k - 1)] + copy[Cell(s, i, j, k + 1)]) /
            6.0f;
      }
}

void Compute_Section_Profile(TwoD_Mode_State& s) {
  if (s.display_kind == 1) {
    s.omega_values.clear();
    const rd::SXTAL_Numor_Record* num = s.Current();
    if (!num || s.frame_count < 1) return;
    const auto& fp = num->frame_params;
    s.omega_values.assign(static_cast<std::size_t>(s.frame_count), 0.0f);
    for (int k = 0; k < s.frame_count; ++k) {
      const float v = k < fp.cols() && fp.rows() > 2 ? fp(2, k) : 0.0f;
      float& o = s.omega_values[static_cast<std::size_t>(k)];
      o = s.intensity_scale == 1   ? (v > 0.0f ? std::log(v) : 0.0f)
          : s.intensity_scale == 2 ? (v > 0.0f ? std::sqrt(v) : 0.0f)
                                   : v;
    }
    return;
  }
  const int nx = static_cast<int>(s.image_x.size()), ny = static_cast<int>(s.image_y.size());
  if (s.image.size() < static_cast<std::size_t>(nx) * ny) return;
  const auto at = [&](int c, int r) { return s.image[static_cast<std::size_t>(r) * nx + c]; };
  // The interval of x in the axis (0-based c with a[c] <= x <= a[c + 1]),
  // -1 outside; the fraction is taken over the axis spacing there.
  const auto interval = [](const std::vector<float>& a, float x, float& t) {
    for (std::size_t c = 0; c + 1 < a.size(); ++c)
      if (a[c] <= x && x <= a[c + 1]) {
        const float d = a[c + 1] - a[c];
        t = d != 0.0f ? (x - a[c]) / d : 0.0f;
        return static_cast<int>(c);
      }
    return -1;
  };
  for (int i = 0; i < Section_Points; ++i) {
    float t = 0.0f, u = 0.0f;
    const int c = interval(s.image_x, s.section_points[static_cast<std::size_t>(i)][0], t);
    const int r = interval(s.image_y, s.section_points[static_cast<std::size_t>(i)][1], u);
    s.section_values[static_cast<std::size_t>(i)] =
        c < 0 || r < 0 ? 0.0f
                       : ORBX_Density_Grids::Bilinear_Interpol(t, u, at(c, r), at(c, r + 1),
                                                               at(c + 1, r), at(c + 1, r + 1));
  }
}

std::array<int, 4> Zone_Indices(const TwoD_Mode_State& s) {
  const int nx = static_cast<int>(s.image_x.size()), ny = static_cast<int>(s.image_y.size());
  // Pixels in detector space; in reciprocal space the zone is in r.l.u.
  // and its cells are found on the view's axes.
  const auto index = [&](const std::vector<float>& axis, float v) {
    return s.reciprocal_space ? ORBX_Numerics::Bisect_Interval_Whole_Array(axis, v)
                              : static_cast<int>(std::lround(v));
  };
  return {std::max(1, index(s.image_x, s.zone[0])), std::min(index(s.image_x, s.zone[1]), nx),
          std::max(1, index(s.image_y, s.zone[2])), std::min(index(s.image_y, s.zone[3]), ny)};
}

void Set_Numor_Geometry(const TwoD_Mode_State& s) {
  const rd::SXTAL_Numor_Record* num = s.Current();
  if (!num || !s.has_geometry) return;
  rd::Set_UB_Setting_Matrices(num->wavelength, s.user_ub_given ? s.user_ub : num->ub);
  if (s.use_instrument_file) {
    ORBX_Four_Circle::Set_Detector_Window();
  } else {
    // The list's "QHnew" keeps the name "QH" with its 128 x 128 pixels.
    const bool qh_new = ORBX_Kit::Trim(s.instrument_name) == "QH" && s.pixels_x == 128;
    const Detector_Setup d = Detector_Window_Of(qh_new ? "QHnew" : s.instrument_name);
    ORBX_Four_Circle::Set_Detector_Window(d.distance, d.width, d.height, d.across, d.up, d.kind);
  }
}

namespace {

// Rows j0 .. j1 - 1 of cells.
void Contour_Band(const float* values, int stride, const std::vector<double>& x,
                  const std::vector<double>& y, const std::vector<double>& levels,
                  const std::vector<int>& into, int j0, int j1, std::vector<Contour_Segments>& out) {
  for (auto& o : out) o.x.clear(), o.y.clear();
  ORBX_Density_Grids::For_Each_Contour_Segment<ORBX_Density_Grids::Cell_Cut::Crossed_Edges>(
      values, std::size_t(stride), x, y, levels, j0, j1,
      [&](int m, double xa, double ya, double xb, double yb) {
        Contour_Segments& o = out[std::size_t(into[std::size_t(m)])];
        o.x.push_back(xa), o.y.push_back(ya);
        o.x.push_back(xb), o.y.push_back(yb);
      });
}

}  // namespace

void Contour_Lines(const float* values, int stride, const std::vector<double>& x,
                   const std::vector<double>& y, const std::vector<double>& levels, int bands,
                   std::vector<Contour_Segments>& segments, const std::vector<int>& into) {
  const int rows = std::max(int(y.size()) - 1, 0);
  bands = std::clamp(bands, 1, std::max(rows, 1));
  std::vector<int> to(levels.size());
  for (std::size_t m = 0; m < to.size(); ++m)
    to[m] = m < into.size() ? std::clamp(into[m], 0, int(to.size()) - 1) : int(m);
  const std::size_t outputs = to.empty() ? 0 : std::size_t(*std::max_element(to.begin(), to.end())) + 1;
  segments.resize(outputs);
  if (bands == 1 || x.size() < 2) {
    Contour_Band(values, stride, x, y, levels, to, 0, x.size() < 2 ? 0 : rows, segments);
    return;
  }
  // Each band into its own segments (kept for the next call), then joined
  // in the bands' order.
  static std::vector<std::vector<Contour_Segments>> parts;
  parts.resize(std::size_t(bands));
  for (auto& p : parts) p.resize(outputs);
  std::vector<std::thread> workers;
  for (int b = 1; b < bands; ++b)
    workers.emplace_back(Contour_Band, values, stride, std::cref(x), std::cref(y),
                         std::cref(levels), std::cref(to), rows * b / bands,
                         rows * (b + 1) / bands, std::ref(parts[std::size_t(b)]));
  Contour_Band(values, stride, x, y, levels, to, 0, rows / bands, parts[0]);
  for (auto& w : workers) w.join();
  workers.clear();
  // Joined: each band's copied to its place side by side (the lists keep
  // their storage from the last call, seldom grown).
  std::vector<std::size_t> at(std::size_t(bands) * outputs);
  for (std::size_t m = 0; m < outputs; ++m) {
    std::size_t n = 0;
    for (int p = 0; p < bands; ++p) {
      at[std::size_t(p) * outputs + m] = n;
      n += parts[std::size_t(p)][m].x.size();
    }
    segments[m].x.resize(n);
    segments[m].y.resize(n);
  }
  const auto copy = [&](int p) {
    for (std::size_t m = 0; m < outputs; ++m) {
      const Contour_Segments& from = parts[std::size_t(p)][m];
      const std::size_t k = at[std::size_t(p) * outputs + m];
      std::copy(from.x.begin(), from.x.end(), segments[m].x.begin() + std::ptrdiff_t(k));
      std::copy(from.y.begin(), from.y.end(), segments[m].y.begin() + std::ptrdiff_t(k));
    }
  };
  for (int p = 1; p < bands; ++p) workers.emplace_back(copy, p);
  copy(0);
  for (auto& w : workers) w.join();
}

}  // namespace Dravelin

