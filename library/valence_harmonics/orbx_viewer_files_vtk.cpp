// The VTK XML structured-grid file: a short XML header, then the points and
// the values as raw appended blocks of little-endian 32-bit numbers, each
// block after a 4-byte count of its bytes.
#include "valence_harmonics/orbx_viewer_files.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace ORBX_Viewer_Files {

namespace {

// Bytes gathered a few thousand points at a time: the writer streams the
// grid without a copy of it.
class Byte_Sink {
 public:
  explicit Byte_Sink(int unit) : unit_(unit) { buffer_.reserve(Capacity); }
  void Text(std::string_view s) {
    for (char c : s) buffer_.push_back(static_cast<std::byte>(c));
    Spill();
  }
  void Word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) buffer_.push_back(static_cast<std::byte>((w >> (8 * i)) & 0xFF));
    Spill();
  }
  void Real(float x) { Word(std::bit_cast<std::uint32_t>(x)); }
  void Integer(std::int64_t n) { Word(static_cast<std::uint32_t>(n)); }
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  static constexpr std::size_t Capacity = 1 << 16;
  void Spill() {
    if (buffer_.size() >= Capacity) Flush();
  }
  void Flush() {
    if (!buffer_.empty() && ok_) ok_ = File_Units::Write_Bytes(unit_, buffer_) == 0;
    buffer_.clear();
  }
  int unit_;
  bool ok_ = true;
  std::vector<std::byte> buffer_;
};

std::string Extent(int na, int nb, int nc) {
  return "0 " + std::to_string(na - 1) + " 0 " + std::to_string(nb - 1) + " 0 " +
         std::to_string(nc - 1);
}

// (i - 1)(max - min)/n + min, in single precision in that order.
float Grid_Coordinate(int i, int n, float min, float max) {
  const float product = static_cast<float>(i - 1) * (max - min);
  return product / static_cast<float>(n) + min;
}

}  // namespace

bool Write_Vtk_Grid(std::span<const float> values, int na, int nb, int nc,
                    const ORBX_Cell::Cell_Type& cell, float xmin, float xmax, float ymin,
                    float ymax, float zmin, float zmax, std::string_view name) {
  if (na < 0 || nb < 0 || nc < 0) return false;
  const std::int64_t n = static_cast<std::int64_t>(na) * nb * nc;
  if (static_cast<std::int64_t>(values.size()) < n) return false;
  const auto& m = cell.Cr_Orth_cel;
  return File_Units::Write_Replacing(
             std::string(ORBX_Kit::Trim_Right(name)) + ".vts",
             [&](int unit) {
               Byte_Sink out(unit);
               out.Text("<?xml version=\"1.0\"?>\n");
               out.Text(
                   "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" "
                   "type=\"StructuredGrid\">\n");
               out.Text("<StructuredGrid WholeExtent=\"" + Extent(na, nb, nc) + "\">\n");
               out.Text("<Piece Extent=\"" + Extent(na, nb, nc) + "\">\n");
               out.Text("<Points>\n");
               out.Text("<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float" +
                        std::to_string(32) + "\" Name=\"points\" format=\"appended\"/>\n");
               out.Text("</Points>\n");
               out.Text("<PointData scalars=\"density\">\n");
               out.Text("<DataArray NumberOfComponents=\"1\" offset=\"" +
                        std::to_string(12 * n + 4) + "\" type=\"Float" + std::to_string(32) +
                        "\" Name=\"density\" format=\"appended\"/>\n");
               out.Text(
                   "</PointData>\n</Piece>\n</StructuredGrid>\n<AppendedData encoding=\"raw\">\n");
               out.Text("_");
               out.Integer(12 * n);
               for (int k = 1; k <= nc; ++k) {
                 const float z = Grid_Coordinate(k, nc, zmin, zmax);
                 for (int j = 1; j <= nb; ++j) {
                   const float y = Grid_Coordinate(j, nb, ymin, ymax);
                   for (int i = 1; i <= na; ++i) {
                     const float x = Grid_Coordinate(i, na, xmin, xmax);
                     out.Real((x * m[0][0] + y * m[0][1]) + z * m[0][2]);
                     out.Real((x * m[1][0] + y * m[1][1]) + z * m[1][2]);
                     out.Real((x * m[2][0] + y * m[2][1]) + z * m[2][2]);
                   }
                 }
               }
               out.Integer(4 * n);
               for (std::int64_t p = 0; p < n; ++p) out.Real(values[static_cast<std::size_t>(p)]);
               out.Text("\n</AppendedData>\n</VTKFile>\n");
               return out.Finish();
             },
             File_Units::Form::Unformatted) == File_Units::Replace_Status::Replaced;
}

}  // namespace ORBX_Viewer_Files
