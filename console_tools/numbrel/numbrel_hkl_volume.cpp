// The HKL volume of single-crystal area-detector numors: every pixel of
// every frame mapped into reciprocal space, the counts averaged in a grid
// chosen at the terminal, isolated empty cells filled from their
// neighbours, the grid written as "Z_hkl_<first>_<last>.bin".
#include <algorithm>
#include <cmath>
#include <sstream>

#include "numbrel_internal.h"
#include "raw_data/orbx_four_circle.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Numbrel {

using namespace ORBX_Raw_Data;
using Vec3 = std::array<float, 3>;

namespace {

Vec3 Times(const Matrix3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i)
    r[static_cast<std::size_t>(i)] = m[static_cast<std::size_t>(i)][0] * v[0] + m[static_cast<std::size_t>(i)][1] * v[1] +
                                     m[static_cast<std::size_t>(i)][2] * v[2];
  return r;
}

}  // namespace

// The h, k, l of the pixels of one frame after another: the laboratory
// vector of every pixel is computed once for each detector angle, and each
// frame turns them all by one matrix (UB^-1 times the inverse of the
// crystal's setting), the same vectors as the detector's scan positions.
Pixel_Hkl_Map::Pixel_Hkl_Map()
    : n_row(ORBX_Four_Circle::Current_Window.n_vert), n_col(ORBX_Four_Circle::Current_Window.n_horiz) {}

// Has to run before Hkl, whose answers hold for the frame set last. Two stores work together: lab
// holds one vector for each pixel and is kept until the detector angle changes, while M is renewed
// for every frame. A scan at a fixed detector angle therefore fills the pixel table once and then
// needs only a new 3x3 matrix for each frame.
void Pixel_Hkl_Map::Set_Frame(const SXTAL_Numor_Record& num, int f) {
  float gamma_det = 0, omega = 0, chi = 0, phi = 0;
  const int kind = ORBX_Four_Circle::Current_Window.det_kind;
  if (!ORBX_Four_Circle::Frame_Setting(f, num, gamma_det, omega, chi, phi) || kind < 1 || kind > 3 || n_row < 1 ||
      n_col < 1) {
    // With M cleared, Hkl gives 0, 0, 0 for the pixels of this frame instead of positions left
    // over from the frame before.
    M = {};
    return;
  }
  // The wavelength also enters the vectors but is not part of this test, so one map object belongs
  // to one value of Current_Orient.wave.
  if (lab.empty() || gamma_det != lab_gamma) {
    lab.assign(static_cast<std::size_t>(n_row) * static_cast<std::size_t>(n_col), Vec3{});
    // Column q is the outer loop and row p the inner one, both from 0, so a pixel lies at q *
    // n_row + p: with 256 rows, p = 3 of q = 2 is element 515. Hkl reads the table by the same
    // rule.
    for (int q = 0; q < n_col; ++q)
      for (int p = 0; p < n_row; ++p) {
        float gamma = 0, nu = 0, x = 0, z = 0, col = static_cast<float>(q), row = static_cast<float>(p);
        int ierr = 0;
        ORBX_Four_Circle::Detector_Pixel_Angles(0, gamma_det, gamma, nu, x, z, col, row, ierr);
        ORBX_Four_Circle::Vec3 v{};
        ORBX_Four_Circle::Lab_Scattering_Vector(Current_Orient.wave, gamma, nu, v);
        lab[static_cast<std::size_t>(q) * static_cast<std::size_t>(n_row) + static_cast<std::size_t>(p)] = {v[0], v[1], v[2]};
      }
    lab_gamma = gamma_det;
  }
  // Columns of the turn from the laboratory into the phi-axis frame.
  Matrix3 R{};
  // The turn is linear, so it is fully known from the three unit vectors: the image of unit vector
  // j becomes column j of R.
  for (int j = 0; j < 3; ++j) {
    ORBX_Four_Circle::Vec3 e{0, 0, 0}, r{};
    e[static_cast<std::size_t>(j)] = 1.0f;
    ORBX_Four_Circle::Lab_To_Phi_Frame(e, omega, chi, phi, r);
    for (int i = 0; i < 3; ++i) R[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = r[static_cast<std::size_t>(i)];
  }
  // M is UBinv times R in this order, because a laboratory vector is first turned into the
  // phi-axis frame and only then expressed in h, k, l.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0;
      for (int k = 0; k < 3; ++k)
        s += Current_Orient.UBinv[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] * R[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
      M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = s;
    }
}

// Here p and q count from 1, while the table counts from 0. Before the first successful Set_Frame
// the table is empty and the answer is 0, 0, 0.
Vec3 Pixel_Hkl_Map::Hkl(int p, int q) const {
  if (lab.empty()) return {0, 0, 0};
  return Times(M, lab[static_cast<std::size_t>(q - 1) * static_cast<std::size_t>(n_row) + static_cast<std::size_t>(p - 1)]);
}

namespace {

// Three numbers of one answer; false when the input has ended.  An answer
// that is not three numbers leaves the values as they were.
bool Ask_Three(std::istream& In, std::ostream& T, std::string_view prompt, auto& v) {
  // The prompt ends without a newline, so it is flushed to be visible before the wait for the
  // answer.
  T << prompt << std::flush;
  std::string line;
  if (!std::getline(In, line)) return false;
  // The read goes into a copy, so an answer that breaks off after one or two numbers cannot leave
  // v half changed.
  std::remove_reference_t<decltype(v)> w = v;
  if (Format_IO::Read_List(line, w[0], w[1], w[2]) == 0) v = w;
  return true;
}

std::string F(std::string_view format, const Vec3& v) { return Format_IO::Write(format, v[0], v[1], v[2]); }

}  // namespace

// The numors are passed over twice with the same map: first for the limits of h, k, l, against
// which the answers are checked, then for the counts, once the grid is fixed. The result is false
// when there is no numor, when the answers end early or when the file cannot be written.
bool Build_Hkl_Volume(std::span<const SXTAL_Numor_Record> numors, int n, std::istream& In, std::ostream& T) {
  n = std::min(n, static_cast<int>(numors.size()));
  if (n < 1) return false;
  const int n_col = ORBX_Four_Circle::Current_Window.n_horiz, n_row = ORBX_Four_Circle::Current_Window.n_vert;
  std::array<float, 6> direct{}, reciprocal{};
  ORBX_Four_Circle::Write_UB_Info(Current_Orient.UB, std::nullopt, &direct, &reciprocal);
  T << " => Cell parameters: "
    << Format_IO::Write("(3F10.4,3F8.2)", direct[0], direct[1], direct[2], direct[3], direct[4], direct[5]) << "\n";

  // The limits start from those stored with the first numor and can only widen from there.
  Vec3 h_lo = numors[0].hkl_min, h_hi = numors[0].hkl_max;
  Pixel_Hkl_Map map;
  for (int i = 0; i < n; ++i) {
    const SXTAL_Numor_Record& num = numors[static_cast<std::size_t>(i)];
    // Only the first and last frame and the four corner pixels are tried, which keeps this pass
    // short. A numor with n_frames of 0 is taken as having frame 1, and one with a single frame is
    // simply tried twice.
    for (int f : {1, std::max(num.n_frames, 1)}) {
      map.Set_Frame(num, f);
      for (int p : {1, n_row})
        for (int q : {1, n_col}) {
          const Vec3 h = map.Hkl(p, q);
          for (int j = 0; j < 3; ++j) {
            h_lo[static_cast<std::size_t>(j)] = std::min(h_lo[static_cast<std::size_t>(j)], h[static_cast<std::size_t>(j)]);
            h_hi[static_cast<std::size_t>(j)] = std::max(h_hi[static_cast<std::size_t>(j)], h[static_cast<std::size_t>(j)]);
          }
        }
    }
  }

  // The chosen range starts as the full range, so a first answer that is not three numbers keeps
  // the full limits.
  Vec3 u_lo = h_lo, u_hi = h_hi;
  const auto end_of_input = [&] {
    T << "\n";
    Error_Line(T, " The answers ended before the HKL volume was set: no volume written");
    return false;
  };
  while (true) {
    T << "\n => HKL range, hmin=(" << F("(3F8.3)", h_lo) << ")   hmax=(" << F("(3F8.3)", h_hi) << ")\n";
    if (!Ask_Three(In, T, " => Enter (h,k,l)min: ", u_lo) || !Ask_Three(In, T, " => Enter (h,k,l)max: ", u_hi))
      return end_of_input();
    bool inside = true, ordered = true;
    for (int j = 0; j < 3; ++j) {
      const std::size_t k = static_cast<std::size_t>(j);
      // The limits themselves are allowed. A NaN fails these comparisons and is refused as out of
      // range.
      inside = inside && h_lo[k] <= u_lo[k] && u_lo[k] <= h_hi[k] && h_lo[k] <= u_hi[k] && u_hi[k] <= h_hi[k];
      // Equal limits are refused too, since they would give a step of 0, by which the positions
      // are divided below.
      ordered = ordered && u_lo[k] < u_hi[k];
    }
    if (!inside) {
      T << " => Warning! given hmin,hmax out of range!\n";
      continue;
    }
    if (!ordered) {
      T << " => Warning! All hmin components have to be lower than hmax components!\n";
      continue;
    }
    break;
  }
  // The zeros make the test for at least 1 refuse a first answer that could not be read.
  std::array<int, 3> m{0, 0, 0};
  while (true) {
    if (!Ask_Three(In, T, " => Enter the number of divisions for h,k and l: ", m)) return end_of_input();
    if (m[0] < 1 || m[1] < 1 || m[2] < 1) {
      T << " => Warning! The numbers of divisions have to be at least 1!\n";
      continue;
    }
    // The leading 4.0 is the size of one float cell and also makes the whole product a double:
    // 2000 divisions on each axis would overflow an int before the comparison. The limit is for
    // one array, and two of this size are held in memory.
    if (4.0 * m[0] * m[1] * m[2] > Max_Volume_Bytes) {
      T << " => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...\n";
      continue;
    }
    break;
  }
  // A range from -1 to 1 in 40 divisions gives a step of 0.05.
  Vec3 step{};
  for (int j = 0; j < 3; ++j)
    step[static_cast<std::size_t>(j)] =
        (u_hi[static_cast<std::size_t>(j)] - u_lo[static_cast<std::size_t>(j)]) / static_cast<float>(m[static_cast<std::size_t>(j)]);
  T << "    Number of divisions : " << Format_IO::Write("(3(1X,I0))", m[0], m[1], m[2]) << "\n"
    << "        h-steps(r.l.u.) : " << Format_IO::Write("(3(1X,G0))", step[0], step[1], step[2]) << "\n"
    << "      h-steps(1/angstr) : "
    << Format_IO::Write("(3(1X,G0))", step[0] * reciprocal[0], step[1] * reciprocal[1], step[2] * reciprocal[2]) << "\n";

  const std::size_t m1 = static_cast<std::size_t>(m[0]), m2 = static_cast<std::size_t>(m[1]), m3 = static_cast<std::size_t>(m[2]);
  // S collects the sum of the counts and C the number of pixels that fell in each cell.
  std::vector<float> S(m1 * m2 * m3, 0.0f), C(m1 * m2 * m3, 0.0f);
  // The first index runs fastest: in a grid of 10 x 20 x 30, cell (1, 2, 3) is (3 * 20 + 2) * 10 +
  // 1 = 621. The file keeps this order.
  const auto at = [&](std::size_t i, std::size_t j, std::size_t k) { return (k * m2 + j) * m1 + i; };
  for (int i = 0; i < n; ++i) {
    const SXTAL_Numor_Record& num = numors[static_cast<std::size_t>(i)];
    // A numor may announce more frames than it has columns of counts; only frames with counts are
    // read.
    const int frames = std::min(num.n_frames, num.counts.cols());
    for (int f = 1; f <= frames; ++f) {
      map.Set_Frame(num, f);
      for (int q = 1; q <= n_col; ++q)
        for (int p = 1; p <= n_row; ++p) {
          // The counts of a frame are stored column by column, as in the map's table, and pixels
          // beyond the stored rows are passed over.
          const int pixel = (q - 1) * n_row + (p - 1);
          if (pixel >= num.counts.rows()) continue;
          const float c = std::trunc(num.counts(pixel, f - 1));
          const Vec3 h = map.Hkl(p, q);
          std::array<long, 3> idx{};
          bool in = true;
          for (int j = 0; j < 3 && in; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            // Cell numbers count from 1 and round to the nearest step: from a lower limit of 0
            // with step 0.1, h = 0.26 is 2.6 steps and goes to cell 3, element 2. A position that
            // rounds to 0 or beyond m is left out.
            idx[k] = Internal::Nearest((h[k] - u_lo[k]) / step[k]);
            in = idx[k] >= 1 && idx[k] <= m[k];
          }
          if (!in) continue;
          const std::size_t cell = at(static_cast<std::size_t>(idx[0] - 1), static_cast<std::size_t>(idx[1] - 1),
                                      static_cast<std::size_t>(idx[2] - 1));
          C[cell] += 1.0f;
          S[cell] += c;
        }
    }
  }
  std::vector<float>& V = S;
  // The sum becomes the mean in place, and a cell no pixel reached gets 0 instead of a division by
  // zero.
  for (std::size_t k = 0; k < V.size(); ++k) V[k] = C[k] != 0.0f ? S[k] / C[k] : 0.0f;
  // The pixel numbers are no longer needed, so their storage takes the unfilled means. Filling
  // reads only from this copy; otherwise a cell just filled would feed the next one and values
  // would spread through empty regions.
  std::vector<float>& copy = C;
  copy = V;
  // The outermost layer lacks some of the six neighbours and stays as it is, so an axis with fewer
  // than three divisions leaves nothing to fill. A cell measured with a mean below 0.001 is
  // treated like an empty one. Neighbours of 12, 6 and four zeros give 18 / 6 = 3.
  for (std::size_t k = 1; k + 1 < m3; ++k)
    for (std::size_t j = 1; j + 1 < m2; ++j)
      for (std::size_t i = 1; i + 1 < m1; ++i)
        if (copy[at(i, j, k)] < 0.001f)
          V[at(i, j, k)] = (copy[at(i - 1, j, k)] + copy[at(i + 1, j, k)] + copy[at(i, j - 1, k)] + copy[at(i, j + 1, k)] +
                            copy[at(i, j, k - 1)] + copy[at(i, j, k + 1)]) /
                           6.0f;

  Internal::Byte_Stream file;
  file.Text("Z_HKL Binary File", 80);
  // The order of the writes is the file format: title, three reciprocal lengths times 100, three
  // reciprocal angles, three numbers of divisions, then the cells. A reader has to divide the
  // lengths by 100 again.
  for (int j = 0; j < 3; ++j) file.Float32(100.0f * reciprocal[static_cast<std::size_t>(j)]);
  for (int j = 3; j < 6; ++j) file.Float32(reciprocal[static_cast<std::size_t>(j)]);
  for (int j = 0; j < 3; ++j) file.Int32(m[static_cast<std::size_t>(j)]);
  for (float v : V) file.Float32(v);
  // The name takes the first and last numor in the order of the records, not the smallest and
  // largest.
  const std::string name = "Z_hkl_" + Internal::Zero_Padded(numors[0].numor, 6) + "_" +
                           Internal::Zero_Padded(numors[static_cast<std::size_t>(n - 1)].numor, 6) + ".bin";
  if (!Internal::Write_Bytes_Replacing(name, file.bytes)) {
    Error_Line(T, " The HKL volume " + name + " could not be written");
    return false;
  }
  return true;
}

}  // namespace Numbrel
