// Tests of the VTK grid writer: the bytes of small grids against the layout
// they must have, the files VTK's reader opened (tests/data/*.vts, read back
// by tools/valence_harmonics/read_back_viewer_files.py into
// tests/data/viewer_files_readback.txt), and what the writer leaves alone.
#include "valence_harmonics/orbx_viewer_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reflections_patterns/tests/support/reference_data.h"
#include "support/viewer_files_support.h"
#include "symmetry/orbx_cell.h"
#include "text_math/file_units.h"

using namespace ORBX_Viewer_Files;
using Test_Support::Number;
using namespace Viewer_Files_Test_Support;

namespace {

// The oblique cell and the grid of the fixture that VTK read.
struct Fixture_Grid {
  static constexpr int na = 4, nb = 3, nc = 2;
  ORBX_Cell::Cell_Type cell;
  std::vector<float> values;
  Fixture_Grid() {
    ORBX_Cell::Build_Cell_Metrics({5, 6, 7}, {80, 95, 110}, cell);
    // The first index runs fastest, and each value spells out its own indices: i = 2, j = 3, k = 1
    // gives 2 + 30 + 100 + 0.25 = 132.25. Such values are exact in single precision, so they can
    // be compared for equality after a round trip.
    for (int k = 1; k <= nc; ++k)
      for (int j = 1; j <= nb; ++j)
        for (int i = 1; i <= na; ++i) values.push_back(i + 10.0f * j + 100.0f * k + 0.25f);
  }
  bool Write(const std::string& name) const {
    // Two of the three ranges do not start at 0, so a writer that dropped the lower limit would
    // put the points in the wrong place.
    return Write_Vtk_Grid(values, na, nb, nc, cell, -0.5f, 0.5f, 0, 1, 0.25f, 1.25f, name);
  }
};

}  // namespace

TEST(VtkGrid, TwoPointGridLayout) {
  ORBX_Cell::Cell_Type cubic;
  ORBX_Cell::Build_Cell_Metrics({10, 10, 10}, {90, 90, 90}, cubic);
  const std::vector<float> values = {1.5f, -2.25f};
  const std::string name = Output("two");
  // The blanks added to the name must be dropped before the extension is appended, since the file
  // is then looked for under the bare name.
  ASSERT_TRUE(Write_Vtk_Grid(values, 2, 1, 1, cubic, 0, 1, 0, 1, 0, 1, name + "   "));
  const std::string bytes = Read_Bytes(name + ".vts");
  // Offsets count from just after the underscore. The density starts at 28 because the points take
  // a 4-byte length word and 2 points * 3 components * 4 bytes = 24.
  const std::string header =
      "<?xml version=\"1.0\"?>\n"
      "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">\n"
      "<StructuredGrid WholeExtent=\"0 1 0 0 0 0\">\n"
      "<Piece Extent=\"0 1 0 0 0 0\">\n"
      "<Points>\n"
      "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" "
      "format=\"appended\"/>\n"
      "</Points>\n"
      "<PointData scalars=\"density\">\n"
      "<DataArray NumberOfComponents=\"1\" offset=\"28\" type=\"Float32\" Name=\"density\" "
      "format=\"appended\"/>\n"
      "</PointData>\n</Piece>\n</StructuredGrid>\n<AppendedData encoding=\"raw\">\n_";
  // Later positions are counted from the end of this header, so the test stops if it differs.
  ASSERT_EQ(bytes.substr(0, header.size()), header);
  EXPECT_EQ(bytes.find("<?xml"), 0u);
  EXPECT_EQ(bytes.find('\n'), 21u);  // 22 bytes with the line feed
  std::size_t at = header.size();
  EXPECT_EQ(Word_At(bytes, at), 24u);
  // The second point lies at 5, not 10: the step is the range divided by the number of points, 10
  // * (1 - 0)/2, so the upper limit itself is not reached.
  const float points[6] = {0, 0, 0, 5, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(Real_At(bytes, at + 4 + 4 * i), points[i], 1e-6) << i;
  // This steps over the points block, its length word and its 24 bytes, to the length word of the
  // values.
  at += 4 + 24;
  EXPECT_EQ(Word_At(bytes, at), 8u);
  EXPECT_EQ(Real_At(bytes, at + 4), 1.5f);
  EXPECT_EQ(Real_At(bytes, at + 8), -2.25f);
  EXPECT_EQ(bytes.substr(at + 12), "\n</AppendedData>\n</VTKFile>\n");
  std::remove((name + ".vts").c_str());
}

TEST(VtkGrid, FirstIndexFastestAndUpperLimitNeverAPoint) {
  ORBX_Cell::Cell_Type cubic;
  ORBX_Cell::Build_Cell_Metrics({2, 2, 2}, {90, 90, 90}, cubic);
  std::vector<float> values(4 * 3 * 2);
  // Each value is its own position in the array, so a value read back shows directly which element
  // was written there.
  for (std::size_t p = 0; p < values.size(); ++p) values[p] = static_cast<float>(p);
  const std::string name = Output("order");
  ASSERT_TRUE(Write_Vtk_Grid(values, 4, 3, 2, cubic, 0, 1, 0, 1, 0, 1, name));
  const std::string bytes = Read_Bytes(name + ".vts");
  // The 7 characters of the search text, underscore included, are skipped to reach the first
  // length word.
  const std::size_t first = bytes.find("raw\">\n_") + 7;
  ASSERT_EQ(Word_At(bytes, first), 12u * 24);
  std::size_t p = 0;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i, ++p) {
        const std::size_t at = first + 4 + 12 * p;
        // cos 90 of the cell leaves entries of order 1e-16 off the diagonal.
        EXPECT_NEAR(Real_At(bytes, at), 2 * i * 0.25f, 1e-6);
        EXPECT_NEAR(Real_At(bytes, at + 4), 2 * j / 3.0f, 1e-6);
        EXPECT_NEAR(Real_At(bytes, at + 8), 2 * k * 0.5f, 1e-6);
        // The values lie beyond the length word of the points, their 12 * 24 = 288 bytes and a
        // second length word.
        EXPECT_EQ(Real_At(bytes, first + 4 + 12 * 24 + 4 + 4 * p), static_cast<float>(p));
      }
  std::remove((name + ".vts").c_str());
}

// A grid of some 310 000 points, its points written in more blocks than
// the writer makes ahead and the last block partly filled: every point is
// the single-precision sum of the header's formula, bit for bit, and every
// value keeps its bits, whatever they are (the awkward ones first, then bit
// patterns of every kind).
TEST(VtkGrid, EveryNumberKeepsItsBitsAcrossBlocks) {
  constexpr int na = 97, nb = 61, nc = 53;
  constexpr float lim[6] = {-0.5f, 0.75f, 0.1f, 1.3f, 0.25f, 1.25f};
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({5.1f, 6.3f, 17.9f}, {80, 95, 110}, cell);
  const std::vector<std::uint32_t> awkward = {
      0x80000000u,                                                      // -0
      0x00000000u, 0x00000001u, 0x80000001u, 0x007fffffu, 0x00800000u,  // subnormals, least normal
      0x7f7fffffu, 0xff7fffffu, 0x7f800000u, 0xff800000u,               // largest, infinities
      0x7fc00000u, 0xffc12345u, 0x7f800001u, 0xff800abcu,               // quiet and signalling NaNs
      0x3f7fffffu, 0x3dcccccdu, 0xbf800001u};                           // 1 - ulp, 0.1, -(1 + ulp)
  std::vector<float> values(static_cast<std::size_t>(na) * nb * nc);
  // The xorshift steps below turn this seed into a fixed, repeatable sequence. The seed must not
  // be 0, because shifts and exclusive ors of 0 give only 0.
  std::uint32_t bits = 2463534242u;
  for (std::size_t p = 0; p < values.size(); ++p) {
    bits ^= bits << 13, bits ^= bits >> 17, bits ^= bits << 5;
    // The values are made from bit patterns and later compared as integers, since NaNs compare
    // unequal to themselves and -0 compares equal to 0.
    values[p] = std::bit_cast<float>(p < awkward.size() ? awkward[p] : bits);
  }
  const std::string name = Output("blocks");
  ASSERT_TRUE(Write_Vtk_Grid(values, na, nb, nc, cell, lim[0], lim[1], lim[2], lim[3], lim[4],
                             lim[5], name));
  const std::string bytes = Read_Bytes(name + ".vts");
  const std::size_t first = bytes.find("raw\">\n_") + 7;
  const std::size_t n = values.size();
  // Each point takes 12 bytes of coordinates and 4 of value, and the two length words add 8.
  ASSERT_EQ(bytes.size(),
            first + 8 + 16 * n + std::string("\n</AppendedData>\n</VTKFile>\n").size());
  ASSERT_EQ(Word_At(bytes, first), 12 * n);
  ASSERT_EQ(Word_At(bytes, first + 4 + 12 * n), 4 * n);
  const auto coordinate = [](int i, int extent, float low, float high) {
    // The order of operations matters, because the comparison is bit for bit: multiply by the
    // range first, then divide by the extent, then add the lower limit, all in single precision.
    // Another grouping could round differently.
    return static_cast<float>(i) * (high - low) / static_cast<float>(extent) + low;
  };
  const auto& m = cell.Cr_Orth_cel;
  std::size_t p = 0, wrong = 0;
  for (int k = 0; k < nc; ++k)
    for (int j = 0; j < nb; ++j)
      for (int i = 0; i < na; ++i, ++p) {
        const float f[3] = {coordinate(i, na, lim[0], lim[1]), coordinate(j, nb, lim[2], lim[3]),
                            coordinate(k, nc, lim[4], lim[5])};
        for (int c = 0; c < 3; ++c) {
          // The parentheses fix the order of the sum, x and y terms first, for the same reason.
          const float want = (f[0] * m[c][0] + f[1] * m[c][1]) + f[2] * m[c][2];
          if (Word_At(bytes, first + 4 + 12 * p + 4 * c) != std::bit_cast<std::uint32_t>(want)) {
            ADD_FAILURE() << "point " << p << " component " << c;
            ++wrong;
          }
        }
        if (Word_At(bytes, first + 8 + 12 * n + 4 * p) != std::bit_cast<std::uint32_t>(values[p])) {
          ADD_FAILURE() << "value " << p;
          ++wrong;
        }
        // With more than 300 000 points a systematic error would flood the log, so the test gives
        // up once more than five mismatches are counted.
        ASSERT_LE(wrong, 5u) << "and more";
      }
  std::remove((name + ".vts").c_str());
}

// A write that fails halfway through the points (the file size limit
// reached, in a child process) ends the writer, helper thread and all, and
// leaves the older file as it was.
TEST(VtkGrid, AWriteFailingHalfwayKeepsTheOlderFile) {
  const std::string name = Output("limit");
  const std::string older = "an older grid file";
  // The temporary stream is closed at the end of this statement, so the older text is on disk
  // before the child starts.
  std::ofstream(name + ".vts") << older;
  // Eight million points need 96 million bytes of coordinates, far beyond the limit of 8 MiB set
  // below, so the failure falls within the points and not in the header or the values.
  const std::vector<float> values(static_cast<std::size_t>(200) * 200 * 200, 1.0f);
  ORBX_Cell::Cell_Type cubic;
  ORBX_Cell::Build_Cell_Metrics({10, 10, 10}, {90, 90, 90}, cubic);
  // The size limit, the ignored signal and the alarm are set in the child only and do not reach
  // the test process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    const rlimit limit = {std::size_t{8} << 20, std::size_t{8} << 20};
    alarm(60);  // a writer that never ends is killed
    const bool written = setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                         Write_Vtk_Grid(values, 200, 200, 200, cubic, 0, 1, 0, 1, 0, 1, name);
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // parent. A status of 1 means that the writer claimed success.
    _exit(written ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by the alarm did not exit normally, so a writer stuck waiting is reported here.
  ASSERT_TRUE(WIFEXITED(status)) << "the writer did not end";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a file past the limit was reported written";
  EXPECT_EQ(Read_Bytes(name + ".vts"), older);
  const auto dir = std::filesystem::path(name).parent_path();
  // The failed write must not leave its partial temporary file next to the target either.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(name + ".vts.tmp"), std::string::npos) << e.path();
  std::remove((name + ".vts").c_str());
}

TEST(VtkGrid, VtkReadsTheGridAndValuesWritten) {
  const Fixture_Grid grid;
  const std::string name = Output("fixture");
  ASSERT_TRUE(grid.Write(name));
  Expect_Fixture(name + ".vts", "grid_4x3x2.vts");
  // What VTK's structured-grid reader found in the fixture.
  const auto readback = Test_Support::Read_Reference("viewer_files_readback.txt");
  const auto& dims = readback.at("vtsdims");
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(dims[0], (std::vector<std::string>{"grid_4x3x2", "4", "3", "2", "density"}));
  std::vector<std::vector<std::string>> points, values;
  // The sections hold rows of more than one grid, so they are filtered by the grid name in the
  // first field before being matched by position.
  for (const auto& r : readback.at("vtspoint"))
    if (r[0] == "grid_4x3x2") points.push_back(r);
  for (const auto& r : readback.at("vtsvalue"))
    if (r[0] == "grid_4x3x2") values.push_back(r);
  ASSERT_EQ(points.size(), 24u);
  ASSERT_EQ(values.size(), 24u);
  const auto& m = grid.cell.Cr_Orth_cel;
  std::size_t p = 0;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i, ++p) {
        // The expected fractions are the limits plus index times step: 1/4 from -0.5, 1/3 from 0
        // and 1/2 from 0.25. The cell matrix then makes them Cartesian.
        const double f[3] = {-0.5 + i * 0.25, j / 3.0, 0.25 + k * 0.5};
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(Number(points[p][2 + c]), m[c][0] * f[0] + m[c][1] * f[1] + m[c][2] * f[2],
                      1e-5)
              << p << " " << c;
        EXPECT_EQ(Number(values[p][2]), grid.values[p]) << p;
      }
  EXPECT_EQ(dims[1], (std::vector<std::string>{"grid_empty", "0", "0", "0", "density"}));
}

TEST(VtkGrid, EmptyGridIsAWellFormedFile) {
  ORBX_Cell::Cell_Type cubic;
  ORBX_Cell::Build_Cell_Metrics({10, 10, 10}, {90, 90, 90}, cubic);
  const std::string name = Output("empty");
  ASSERT_TRUE(Write_Vtk_Grid({}, 0, 3, 2, cubic, 0, 1, 0, 1, 0, 1, name));
  const std::string bytes = Read_Bytes(name + ".vts");
  // An extent runs from 0 to the count less one, so no points along the first axis gives 0 -1,
  // while 3 and 2 give 0 2 and 0 1.
  EXPECT_NE(bytes.find("WholeExtent=\"0 -1 0 2 0 1\""), std::string::npos);
  // With no coordinates the points block is only its 4-byte length word, so the density begins at
  // 4.
  EXPECT_NE(bytes.find("offset=\"4\""), std::string::npos);
  const std::size_t first = bytes.find("raw\">\n_") + 7;
  EXPECT_EQ(Word_At(bytes, first), 0u);
  EXPECT_EQ(Word_At(bytes, first + 4), 0u);
  EXPECT_EQ(bytes.substr(first + 8), "\n</AppendedData>\n</VTKFile>\n");
  Expect_Fixture(name + ".vts", "grid_empty.vts");
}

TEST(VtkGrid, ReplacesAFileWholeAndTouchesNothingElse) {
  const Fixture_Grid grid;
  const std::string name = Output("replace");
  {
    // The inner scope closes this stream, so the older content is complete on disk before the
    // writer replaces it.
    std::ofstream old(name + ".vts");
    old << "an older file, much longer than nothing at all ...........................";
  }
  // The next free unit is noted before the write; finding the same number afterwards shows that
  // the writer holds none.
  const int free_before = File_Units::Free_Unit();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(grid.Write(name));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(File_Units::Free_Unit(), free_before) << "no unit left open";
  EXPECT_TRUE(File_Units::Is_Connected(File_Units::Stderr_Unit));
  // Comparing the whole file with the fixture also shows that nothing of the older text remains.
  EXPECT_EQ(Read_Bytes(name + ".vts"), Read_Bytes(Test_Support::Data_Path("grid_4x3x2.vts")));
  // No temporary file stays beside it.
  const auto dir = std::filesystem::path(name).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(name + ".vts.tmp"), std::string::npos) << e.path();
  std::remove((name + ".vts").c_str());
}

TEST(VtkGrid, RefusesTooFewValuesAndUnwritableFiles) {
  const Fixture_Grid grid;
  const std::string name = Output("short");
  // One value fewer than the 4 * 3 * 2 = 24 the grid needs. The call must fail without creating
  // the file.
  const std::vector<float> few(23, 1.0f);
  EXPECT_FALSE(Write_Vtk_Grid(few, 4, 3, 2, grid.cell, 0, 1, 0, 1, 0, 1, name));
  EXPECT_FALSE(std::filesystem::exists(name + ".vts"));
  // A negative extent is refused, unlike an extent of 0, which gives a valid empty grid.
  EXPECT_FALSE(Write_Vtk_Grid(few, -1, 3, 2, grid.cell, 0, 1, 0, 1, 0, 1, name));
  EXPECT_FALSE(grid.Write("/nonexistent-directory/grid"));
}
