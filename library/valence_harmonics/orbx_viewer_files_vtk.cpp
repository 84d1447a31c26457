// The VTK XML structured-grid file: a short XML header, then the points and
// the values as raw appended blocks of little-endian 32-bit numbers, each
// block after a 4-byte count of its bytes.
//
// The file is twelve bytes of points and four of density a grid point, so
// that its cost is the system's copying of the bytes: the density goes to
// the file straight from the caller's values, and the points are made in
// blocks of whole rows, a helper thread filling the next blocks while the
// calling thread hands the finished ones to the file.
#include "valence_harmonics/orbx_viewer_files.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/helper_threads.h"
#include "text_math/kit_text.h"

namespace ORBX_Viewer_Files {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the grid file's numbers are written as they are stored in memory");

// Bytes of points a block holds at most (at least one row), and the blocks
// made ahead of the one being written.
constexpr std::size_t Point_Block_Bytes = std::size_t{1} << 20;
constexpr std::size_t Point_Slots = 3;

std::string Extent(int na, int nb, int nc) {
  return "0 " + std::to_string(na - 1) + " 0 " + std::to_string(nb - 1) + " 0 " +
         std::to_string(nc - 1);
}

void Append_Word(std::string& bytes, std::uint32_t word) {
  char raw[sizeof word];
  std::memcpy(raw, &word, sizeof word);
  bytes.append(raw, sizeof word);
}

// Everything before the first point: the XML and the points' byte count.
// The byte counts are 32-bit words, the header type of this file version.
std::string Grid_Header(int na, int nb, int nc) {
  const std::int64_t n = static_cast<std::int64_t>(na) * nb * nc;
  std::string head = "<?xml version=\"1.0\"?>\n";
  head += "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">\n";
  head += "<StructuredGrid WholeExtent=\"" + Extent(na, nb, nc) + "\">\n";
  head += "<Piece Extent=\"" + Extent(na, nb, nc) + "\">\n";
  head += "<Points>\n";
  head +=
      "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" "
      "format=\"appended\"/>\n";
  head += "</Points>\n";
  head += "<PointData scalars=\"density\">\n";
  head += "<DataArray NumberOfComponents=\"1\" offset=\"" + std::to_string(12 * n + 4) +
          "\" type=\"Float32\" Name=\"density\" format=\"appended\"/>\n";
  head += "</PointData>\n</Piece>\n</StructuredGrid>\n<AppendedData encoding=\"raw\">\n_";
  Append_Word(head, static_cast<std::uint32_t>(12 * n));
  return head;
}

// (i - 1)(max - min)/n + min, in single precision in that order.
float Grid_Coordinate(int i, int n, float min, float max) {
  const float product = static_cast<float>(i - 1) * (max - min);
  return product / static_cast<float>(n) + min;
}

// Point (i, j, k) in Cartesian coordinates is, row r of the matrix,
// (x_i m[r][0] + y_j m[r][1]) + z_k m[r][2] in single precision: the three
// products of each grid coordinate are made once, terms[3(i-1) + r] for
// column `column`, and the sums in that order give the very same floats.
std::vector<float> Terms_Along(int n, float min, float max, const ORBX_Cell::Mat3& m, int column) {
  std::vector<float> terms(3 * static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const float x = Grid_Coordinate(i, n, min, max);
    for (int r = 0; r < 3; ++r) terms[3 * static_cast<std::size_t>(i - 1) + r] = x * m[r][column];
  }
  return terms;
}

// One row of points, (x + y) + z component by component over the 3 na
// floats of x; four points (twelve floats) at a time through local copies,
// so that the compiler adds them side by side.
void Row_Points(const std::vector<float>& x, const float* y, const float* z, float* out) {
  constexpr std::size_t Span = 12;
  float ys[Span], zs[Span];
  for (std::size_t q = 0; q < Span; ++q) ys[q] = y[q % 3], zs[q] = z[q % 3];
  std::size_t t = 0;
  for (; t + Span <= x.size(); t += Span) {
    float v[Span];
    std::memcpy(v, x.data() + t, sizeof v);
    for (std::size_t q = 0; q < Span; ++q) v[q] = (v[q] + ys[q]) + zs[q];
    std::memcpy(out + t, v, sizeof v);
  }
  for (; t < x.size(); ++t) out[t] = (x[t] + ys[t % 3]) + zs[t % 3];
}

// The points of the grid, row (j, k) after row, in blocks of whole rows.
struct Point_Rows {
  std::vector<float> tx, ty, tz;
  std::size_t rows = 0, rows_a_block = 1;
  std::size_t Blocks() const { return (rows + rows_a_block - 1) / rows_a_block; }
  std::size_t Block_Floats() const { return rows_a_block * tx.size(); }
  // Block b into `out`; the floats it holds.
  std::size_t Fill(std::size_t b, float* out) const {
    const std::size_t nb = ty.size() / 3;
    const std::size_t last = std::min(rows, (b + 1) * rows_a_block);
    for (std::size_t r = b * rows_a_block; r < last; ++r, out += tx.size())
      Row_Points(tx, &ty[3 * (r % nb)], &tz[3 * (r / nb)], out);
    return (last - b * rows_a_block) * tx.size();
  }
};

// The blocks of `points` written in order on `unit`.  Block b is made in
// slot b % Point_Slots by whichever thread takes it: the helper runs up to
// Point_Slots blocks ahead of the file, and the calling thread, which alone
// writes, makes the next block to write itself when no one has taken it
// (so it does the whole work when no helper thread can be had).
bool Write_Point_Blocks(int unit, const Point_Rows& points) {
  const std::size_t blocks = points.Blocks();
  std::vector<std::vector<float>> slots(std::min(blocks, Point_Slots),
                                        std::vector<float>(points.Block_Floats()));
  std::vector<std::size_t> filled(slots.size(), 0);  // floats, 0 while not made
  std::size_t next = 0, written = 0;                 // blocks taken and written
  bool failed = false;
  std::mutex mutex;
  std::condition_variable changed;
  const std::thread::id caller = std::this_thread::get_id();
  const auto work = [&] {
    const bool writer = std::this_thread::get_id() == caller;
    std::unique_lock lock(mutex);
    while (!failed && written < blocks) {
      const std::size_t s = written % slots.size();
      if (writer && filled[s] > 0) {
        const std::span<const float> block(slots[s].data(), filled[s]);
        lock.unlock();
        const bool ok = File_Units::Write_Bytes(unit, std::as_bytes(block)) == 0;
        lock.lock();
        filled[s] = 0;
        ++written;
        failed = !ok;
        changed.notify_all();
      } else if (next < blocks && (writer ? next == written : next < written + slots.size())) {
        const std::size_t b = next++;
        lock.unlock();
        const std::size_t floats = points.Fill(b, slots[b % slots.size()].data());
        lock.lock();
        filled[b % slots.size()] = floats;
        changed.notify_all();
      } else if (!writer && next >= blocks) {
        break;
      } else {
        changed.wait(lock);
      }
    }
  };
  if (blocks > 1 && std::thread::hardware_concurrency() > 1)
    File_Units::Run_On_Helpers(2, work);
  else
    work();
  return !failed;
}

bool Write_Bytes_Of(int unit, std::span<const char> text) {
  return File_Units::Write_Bytes(unit, std::as_bytes(text)) == 0;
}

}  // namespace

bool Write_Vtk_Grid(std::span<const float> values, int na, int nb, int nc,
                    const ORBX_Cell::Cell_Type& cell, float xmin, float xmax, float ymin,
                    float ymax, float zmin, float zmax, std::string_view name) {
  if (na < 0 || nb < 0 || nc < 0) return false;
  const std::int64_t n = static_cast<std::int64_t>(na) * nb * nc;
  if (static_cast<std::int64_t>(values.size()) < n) return false;
  const auto& m = cell.Cr_Orth_cel;
  Point_Rows points;
  if (n > 0) {
    points.tx = Terms_Along(na, xmin, xmax, m, 0);
    points.ty = Terms_Along(nb, ymin, ymax, m, 1);
    points.tz = Terms_Along(nc, zmin, zmax, m, 2);
    points.rows = static_cast<std::size_t>(nb) * static_cast<std::size_t>(nc);
    points.rows_a_block =
        std::max<std::size_t>(1, Point_Block_Bytes / (12 * static_cast<std::size_t>(na)));
  }
  return File_Units::Write_Replacing(
             std::string(ORBX_Kit::Trim_Right(name)) + ".vts",
             [&](int unit) {
               std::string count;
               Append_Word(count, static_cast<std::uint32_t>(4 * n));
               const std::string_view tail = "\n</AppendedData>\n</VTKFile>\n";
               return Write_Bytes_Of(unit, Grid_Header(na, nb, nc)) &&
                      Write_Point_Blocks(unit, points) && Write_Bytes_Of(unit, count) &&
                      File_Units::Write_Bytes(
                          unit, std::as_bytes(values.first(static_cast<std::size_t>(n)))) == 0 &&
                      Write_Bytes_Of(unit, tail);
             },
             File_Units::Form::Unformatted) == File_Units::Replace_Status::Replaced;
}

}  // namespace ORBX_Viewer_Files
