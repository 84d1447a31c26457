// The vertical integration of QC9's bank of 128 tubes of 128 cells: counts
// corrected by monitor and efficiency, the bank unrolled into an image of
// intensity against 2theta and cell ("qc9.bin"), and a band of cells about
// the middle of the tubes integrated along the Debye-Scherrer cones.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "numbrel_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Numbrel {

using namespace ORBX_Raw_Data;

namespace {

// In degrees. It places the tubes when there is no calibration, and it is also the most a bank may
// travel over the frames of one numor.
constexpr float Tube_Spacing = 1.25f;
constexpr float Sample_To_Tube = 1500.0f;  // mm
constexpr float Tube_Height = 300.0f;      // mm between the first and last cell centres
constexpr int Cells_Per_Frame = QC9_Cells * QC9_Tubes;

// The text is cut to the length the library's message allows. Callers learn of a failure only from
// Numor_Error, so it must be tested after Vertical_Integration returns.
void Fail(std::string_view message) {
  Numor_Error = true;
  Numor_Error_Message = std::string(ORBX_Kit::Cut_To_Width(message, Numor_Error_Message_Length));
}

// Row 1 is read as the monitor and row 3 as the bank angle. A value outside the matrix comes back
// as 0, which the monitor check below then refuses.
float Frame_Value(const Powder_Numor_Record& r, int row, int f) {
  return row < r.frame_params.rows() && f < r.frame_params.cols() ? r.frame_params(row, f) : 0.0f;
}

// The 0-based grid point k with X(k) <= theta < X(k+1) of the ascending
// grid: a tube angle that falls on a grid point is that point's, where the
// library's bisection (a(j) < x <= a(j+1)) gives it to the point below.
// The first point below the grid, the last at or above its end.
int Grid_Point_Of(std::span<const float> X, float theta) {
  const std::ptrdiff_t n = std::ssize(X);
  // On a grid 1, 2, 3 an angle of 2 has two points at or below it, so k is 1. An angle of 0.5 has
  // none and is raised to 1, giving k = 0. The grid must not be empty.
  const std::ptrdiff_t above = std::upper_bound(X.begin(), X.end(), theta) - X.begin();
  return static_cast<int>(std::clamp<std::ptrdiff_t>(above, 1, n) - 1);
}

}  // namespace

// Each failing return comes before qc9.bin is written and before the pattern is filled, so a
// failure leaves the pattern empty. The tables belong to the caller and may already have been
// changed by then.
void Vertical_Integration(std::span<const Powder_Numor_Record> numors, int count, const std::vector<bool>& active,
                          const std::array<bool, QC9_Tubes>& excluded,
                          ORBX_Powder_Data::Diffraction_Pattern& pattern, QC9_Tables& tables, std::ostream& T,
                          std::optional<float> monitor, std::optional<float> percent,
                          const Detector_Calibration* calibration) {
  pattern = ORBX_Powder_Data::Diffraction_Pattern{};
  const std::clock_t start = std::clock();
  Reset_Error_Numor();
  // A count larger than the list is cut down, as the loops below index the list by it.
  count = std::min(count, static_cast<int>(numors.size()));
  if (count <= 0) return Fail(" Number of Numors in the List is zero!");
  std::vector<int> on;  // the active numors, in array order
  for (int i = 0; i < count; ++i)
    if (i < static_cast<int>(active.size()) && active[static_cast<std::size_t>(i)]) on.push_back(i);
  if (on.empty()) return Fail(" Number of active Numors in the List was zero!");

  std::vector<float> tube_angle;
  if (calibration) {
    const Detector_Calibration& cal = *calibration;
    for (int d = 0; d < QC9_Tubes; ++d)
      for (int c = 0; c < QC9_Cells; ++c) {
        // A calibration smaller than 128 x 128 changes only the cells it holds; the others keep
        // what the caller's tables had.
        if (c < cal.effic.rows() && d < cal.effic.cols()) tables.Cell_Efficiency(c, d) = cal.effic(c, d);
        if (c < cal.active.rows() && d < cal.active.cols()) tables.Cell_Active(c, d) = cal.active(c, d);
      }
    // Tubes past the end of det_pos keep an offset of 0 from the bank angle.
    tube_angle.assign(QC9_Tubes, 0.0f);
    for (int d = 0; d < QC9_Tubes && d < static_cast<int>(cal.det_pos.size()); ++d)
      tube_angle[static_cast<std::size_t>(d)] = cal.det_pos[static_cast<std::size_t>(d)];
  }
  // An active cell of no efficiency would give counts that are not finite:
  // it is left out, with a message.
  for (int d = 0; d < QC9_Tubes; ++d)
    for (int c = 0; c < QC9_Cells; ++c)
      if (tables.Cell_Active(c, d) && !(std::abs(tables.Cell_Efficiency(c, d)) > 0.0f)) {
        // The negated comparison also catches an efficiency that is not a number. The division by
        // efficiency below still runs for this cell, but its result is not used, because the image
        // loop passes over inactive cells.
        tables.Cell_Active(c, d) = false;
        T << " => Cell " << c + 1 << " of tube " << d + 1 << " has an efficiency of 0: it is left out\n";
      }

  // All active numors are checked before any is used: later code indexes counts and frame_params
  // by frame without further tests, and divides by each monitor.
  for (int i : on) {
    const Powder_Numor_Record& r = numors[static_cast<std::size_t>(i)];
    if (r.n_frames < 1 || r.counts.rows() < Cells_Per_Frame || r.counts.cols() < r.n_frames ||
        r.frame_params.rows() < 4 || r.frame_params.cols() < r.n_frames)
      return Fail(" The numor " + Internal::Zero_Padded(r.numor, 6) +
                  " does not hold the 128 x 128 cells and the bank angle of QC9 for every frame");
    for (int f = 0; f < r.n_frames; ++f)
      if (!(std::abs(Frame_Value(r, 1, f)) > 0.0f))
        return Fail(" Frame " + std::to_string(f + 1) + " of numor " + Internal::Zero_Padded(r.numor, 6) +
                    " has a monitor of 0");
  }
  // Every frame is scaled to this one monitor. With 10000 here, a frame of monitor 5000 has its
  // counts doubled.
  const float m0 = monitor ? *monitor : Frame_Value(numors[static_cast<std::size_t>(on[0])], 1, 0);
  for (int i : on) {
    const Powder_Numor_Record& r = numors[static_cast<std::size_t>(i)];
    float t = 0.0f;
    // The travel is the sum of the steps whatever their sign: 25 frames 0.05 apart move 1.2
    // degrees and pass, 27 such frames move 1.3 and are refused.
    for (int f = 0; f + 1 < r.n_frames; ++f) t += std::abs(Frame_Value(r, 3, f + 1) - Frame_Value(r, 3, f));
    if (t > Tube_Spacing) return Fail(" The number of frames and step for each frame are incompatible with this routine!");
  }

  // Arrays are sized for the longest numor. Shorter ones leave zeros at the end, which are not
  // read because the loops stop at each numor's own n_frames.
  int f_max = 0;
  for (int i : on) f_max = std::max(f_max, numors[static_cast<std::size_t>(i)].n_frames);
  const int n_act = static_cast<int>(on.size());
  const std::size_t frame_cells = static_cast<std::size_t>(f_max) * Cells_Per_Frame;
  // A(f, c, d, n) at ((n * 128 + d) * 128 + c) * f_max + f; Theta(f, d, n).
  std::vector<float> A(frame_cells * static_cast<std::size_t>(n_act), 0.0f);
  std::vector<float> theta(static_cast<std::size_t>(f_max) * QC9_Tubes * static_cast<std::size_t>(n_act), 0.0f);
  const auto a_at = [&](int f, int c, int d, int n) -> float& {
    return A[((static_cast<std::size_t>(n) * QC9_Tubes + static_cast<std::size_t>(d)) * QC9_Cells +
              static_cast<std::size_t>(c)) * static_cast<std::size_t>(f_max) + static_cast<std::size_t>(f)];
  };
  const auto th_at = [&](int f, int d, int n) -> float& {
    return theta[(static_cast<std::size_t>(n) * QC9_Tubes + static_cast<std::size_t>(d)) * static_cast<std::size_t>(f_max) +
                 static_cast<std::size_t>(f)];
  };
  float theta_max = -1.0e30f;
  for (int n = 0; n < n_act; ++n) {
    const Powder_Numor_Record& r = numors[static_cast<std::size_t>(on[static_cast<std::size_t>(n)])];
    for (int f = 0; f < r.n_frames; ++f) {
      const float s = m0 / Frame_Value(r, 1, f);
      for (int d = 0; d < QC9_Tubes; ++d) {
        const bool even = (d + 1) % 2 == 0;
        for (int raw = 0; raw < QC9_Cells; ++raw) {
          // Tubes of even number, counted from 1, hold their cells in reverse: raw cell 0 of tube
          // 2 becomes cell 127. The efficiency and active tables are indexed by the turned cell c,
          // not by raw.
          const int c = even ? QC9_Cells - 1 - raw : raw;
          a_at(f, c, d, n) = r.counts(d * QC9_Cells + raw, f) * s / tables.Cell_Efficiency(c, d);
        }
        const float bank = Frame_Value(r, 3, f);
        // Without calibration the bank angle is that of the last tube: at a bank angle of 160 tube
        // 128 lies at 160 and tube 1 at 160 - 127 * 1.25 = 1.25.
        th_at(f, d, n) = calibration ? bank + tube_angle[static_cast<std::size_t>(d)]
                                     : bank - static_cast<float>(QC9_Tubes - 1 - d) * Tube_Spacing;
        theta_max = std::max(theta_max, th_at(f, d, n));
      }
    }
  }

  const int n_pts = f_max * QC9_Tubes;
  // The step is a whole number of thousandths of a degree. For 25 frames and a largest angle of
  // 160, 160000 / 3199 rounds to 50, a step of 0.05. There are at least 128 points, so the divisor
  // is not zero.
  const long istep = Internal::Nearest(1000.0f * theta_max / static_cast<float>(n_pts - 1));
  // A step of zero or less would give a grid that does not ascend, which Grid_Point_Of needs.
  if (istep < 1) return Fail(" The bank angles of the numors give no 2theta range to integrate");
  const float step = static_cast<float>(istep) * 0.001f;
  std::vector<float> X(static_cast<std::size_t>(n_pts));
  // Points are counted in whole thousandths from 0.05, so rounding does not build up along the
  // grid.
  for (int i = 0; i < n_pts; ++i) X[static_cast<std::size_t>(i)] = 0.001f * static_cast<float>(50 + i * istep);

  std::vector<float> img(static_cast<std::size_t>(QC9_Cells) * static_cast<std::size_t>(n_pts), 0.0f);
  std::vector<int> hits(static_cast<std::size_t>(n_pts), 0);
  const auto img_at = [&](int c, int k) -> float& {
    return img[static_cast<std::size_t>(k) * QC9_Cells + static_cast<std::size_t>(c)];
  };
  for (int n = 0; n < n_act; ++n) {
    const int frames = numors[static_cast<std::size_t>(on[static_cast<std::size_t>(n)])].n_frames;
    for (int d = 0; d < QC9_Tubes; ++d) {
      if (excluded[static_cast<std::size_t>(d)]) continue;
      for (int c = 0; c < QC9_Cells; ++c) {
        if (!tables.Cell_Active(c, d)) continue;
        for (int f = 0; f < frames; ++f) {
          const float th = th_at(f, d, n);
          const int k = Grid_Point_Of(X, th);
          // The first frame is its own predecessor, so its delta is 0 and its counts are taken as
          // they are.
          const int fp = std::max(f - 1, 0);
          const float delta = th - th_at(fp, d, n);
          float v = a_at(f, c, d, n);
          // When the bank moved more than 0.1 degree, the value is interpolated at the grid point
          // between the previous frame and this one: 100 at 10.0 and 140 at 10.2 give 130 at
          // 10.15. Smaller moves are not interpolated, which also avoids dividing by a delta near
          // 0.
          if (std::abs(delta) > 0.1f)
            v = a_at(fp, c, d, n) + (X[static_cast<std::size_t>(k)] - th_at(fp, d, n)) / delta * (a_at(f, c, d, n) - a_at(fp, c, d, n));
          img_at(c, k) += v;
          // Counted once per cell and frame, so one tube with all its cells active adds 128 for a
          // frame.
          ++hits[static_cast<std::size_t>(k)];
        }
      }
    }
  }
  int n_on = 0;
  for (int d = 0; d < QC9_Tubes; ++d)
    for (int c = 0; c < QC9_Cells; ++c) n_on += tables.Cell_Active(c, d) ? 1 : 0;
  std::vector<float> var(img.size(), 0.0f);
  for (int k = 0; k < n_pts; ++k) {
    // Points met by more cells are scaled down to compare with the others: with 16384 active
    // cells, 128 hits give a factor of 128 and 256 hits give 64. A point without hits stays 0.
    const float g = static_cast<float>(n_on) / static_cast<float>(std::max(hits[static_cast<std::size_t>(k)], 1));
    for (int c = 0; c < QC9_Cells; ++c) {
      img_at(c, k) *= g;
      // The image value is already multiplied by g here, so the variance is the unscaled sum times
      // g squared: a sum of 50 with g = 2 gives intensity 100 and variance 200. Swapping these two
      // lines would lose one factor.
      var[static_cast<std::size_t>(k) * QC9_Cells + static_cast<std::size_t>(c)] = img_at(c, k) * g;
    }
  }

  Internal::Byte_Stream image;
  image.Int32(QC9_Cells);
  image.Int32(n_pts);
  // Values are limited before narrowing to 32 bits, and lie cell by cell within each grid point.
  for (float v : img) image.Int32(static_cast<std::int32_t>(std::clamp<long>(Internal::Nearest(v), INT32_MIN, INT32_MAX)));
  // A failed write is only reported; the pattern is still computed.
  if (!Internal::Write_Bytes_Replacing("qc9.bin", image.bytes))
    T << " => The image file qc9.bin could not be written\n";

  const Powder_Numor_Record& first = numors[0];
  ORBX_Powder_Data::Allocate_Pattern_Arrays(pattern, n_pts);
  pattern.Title = std::string(ORBX_Kit::Trim_Right(first.title));
  pattern.Kind = "neutron";
  pattern.Scat_Var = "2theta";
  pattern.Instrument = "QC9";
  pattern.Monitor = Frame_Value(first, 1, 0);
  pattern.TSetting = first.environment[0];
  pattern.TSample = first.environment[2];
  pattern.Lambda1 = first.wavelength;
  pattern.Xmin = 0.05f;
  pattern.Xmax = theta_max;
  pattern.Step = step;
  // The last grid point is left out, as in the loops below; Grid_Point_Of also puts there every
  // angle past the end of the grid.
  pattern.Npts = n_pts - 1;
  pattern.X = X;
  std::fill(pattern.Y.begin(), pattern.Y.end(), 0.0f);
  std::fill(pattern.Sigma.begin(), pattern.Sigma.end(), 0.0f);
  pattern.Ncount.assign(static_cast<std::size_t>(n_pts), 0);

  const float pc = percent ? *percent : 100.0f;
  // Half the height of the band in cells: 100 percent gives 64, the whole tube, and 50 percent
  // gives 32, cells 32 to 95 from 0. The limits keep at least the two middle cells and stay inside
  // the tube.
  const int h = static_cast<int>(std::clamp<long>(Internal::Nearest(0.64f * pc), 1, 64));
  std::array<float, QC9_Cells> cos_nu{};
  for (int c = 0; c < QC9_Cells; ++c)
    cos_nu[static_cast<std::size_t>(c)] = std::cos(std::atan2(-0.5f * Tube_Height + static_cast<float>(c) * Tube_Height / 127.0f, Sample_To_Tube));
  // Printed counting from 1, so h = 32 shows 33 and 96.
  T << " => Vertical Integration between cells: " << Format_IO::Write("(2I4)", 65 - h, 64 + h) << "\n";
  for (int k = 0; k + 1 < n_pts; ++k) {
    const float cos_x = ORBX_Numerics::Cosine_Degrees_sp(X[static_cast<std::size_t>(k)]);
    for (int c = 64 - h; c <= 63 + h; ++c) {
      // A cell above or below the middle sees a cone of another angle than its tube: at 10 degrees
      // the end cells, 150 mm off at 1500 mm, belong to about 11.5.
      const float t = ORBX_Numerics::Arccos_Degrees_sp(cos_nu[static_cast<std::size_t>(c)] * cos_x);
      // Inverse of the grid formula: with a step of 0.05, 11.5 degrees is point 229.
      const long j = Internal::Nearest((t - 0.05f) / step);  // 0-based point
      if (j < 0 || j >= n_pts - 1) continue;
      pattern.Y[static_cast<std::size_t>(j)] += img_at(c, k);
      pattern.Sigma[static_cast<std::size_t>(j)] += var[static_cast<std::size_t>(k) * QC9_Cells + static_cast<std::size_t>(c)];
      ++pattern.Ncount[static_cast<std::size_t>(j)];
    }
  }
  for (int j = 0; j + 1 < n_pts; ++j) {
    const float q = static_cast<float>(std::max(pattern.Ncount[static_cast<std::size_t>(j)], 1));
    pattern.Y[static_cast<std::size_t>(j)] /= q;
    // Sigma holds variances, not their roots, so the mean of q values divides by q squared: a sum
    // of 400 over 4 cells gives 25.
    pattern.Sigma[static_cast<std::size_t>(j)] /= q * q;
  }
  T << " => CPU-time for calculating and writing image and diff-pat: "
    << Format_IO::Write("(F8.2)", Seconds_Since(start)) << " seconds\n";
}

}  // namespace Numbrel
