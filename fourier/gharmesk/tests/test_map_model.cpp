// The map model and the sections against scipy's map_coordinates (order 1,
// periodic), and the ASCII map reader with its binary copy.
#include <cmath>

#include <gtest/gtest.h>

#include "fourier/fourier/tests/fourier_test_support.h"
#include "fourier/gharmesk/map_model.h"
#include "fourier/gharmesk/sections.h"
#include "fourier/gharmesk/tests/gharmesk_test_support.h"
#include "text_math/format_io.h"

namespace {

using namespace GHarmesk;
using namespace GHarmesk_Test;
using Fourier_Test::Scratch_Dir;
using Fourier_Test::Write_File;

// Checks the periodic map, the sections cut from it, the text map reader and the section writer
// against reference or hand-worked values. Several tests load the reference map into a fresh
// session, change the limits, cell or view, call the builder again and look at what it leaves in
// the session or returns. Limits and steps have to be in place before Build_Closed_Grid runs,
// because the box is sampled from them. Map and section indices start at 1, while offsets into the
// flat value lists start at 0.
TEST(Closed_Grid, WholeCellRepeatsTheFirstPlaneAndBoxesResampleLikeScipy) {
  GHarmesk_Session s;
  Load_Reference_Map(s);
  const auto& R = s.Map.Rho;
  const auto& B = s.Map.Rho_Box;
  EXPECT_EQ(B(13, 4, 5), R(1, 4, 5));
  EXPECT_EQ(B(3, 11, 9), R(3, 1, 1));
  EXPECT_EQ(B(7, 2, 3), R(7, 2, 3));
  EXPECT_EQ(s.Map.Oblique, (std::array<int, 3>{1, 0, 0}));  // gamma = 120

  s.Map.Map_Lim = {-0.25f, 0.75f, 0.1f, 0.6f, 0.0f, 1.0f};
  // The steps cut the box into 12, 10 and 8 intervals, so the closed box again has 13 x 11 x 9
  // points although it covers only half of b.
  s.Map.Map_Step = {1.0f / 12, 0.5f / 10, 1.0f / 8};
  Build_Closed_Grid(s.Map, s.Input.Cell);
  const auto ref = Reference_Blocks().at("box");
  ASSERT_EQ(ref.size(), B.values.size());
  // The extremes are gathered from the reference box, so Rho_Min and Rho_Max have to describe the
  // re-sampled box and not the whole cell.
  float lo = 1e30f, hi = -1e30f;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    EXPECT_NEAR(B.values[i], ref[i], 2e-5) << i;
    lo = std::min(lo, static_cast<float>(ref[i]));
    hi = std::max(hi, static_cast<float>(ref[i]));
  }
  EXPECT_NEAR(s.Map.Rho_Min, lo, 2e-5);
  EXPECT_NEAR(s.Map.Rho_Max, hi, 2e-5);
}

TEST(Closed_Grid, ObliqueMarksKeepTheTolerance) {
  GHarmesk_Session s;
  Load_Reference_Map(s);
  for (const auto& [gamma, mark] : {std::pair{90.00005f, 0}, std::pair{90.001f, 1}}) {
    ORBX_Cell::Build_Cell_Metrics({6, 6, 7}, {90, 90, gamma}, s.Input.Cell);
    // The reference map has gamma = 120 and left a mark; clearing it makes the mark checked below
    // come from this build alone.
    s.Map.Oblique = {};
    Build_Closed_Grid(s.Map, s.Input.Cell);
    EXPECT_EQ(s.Map.Oblique[0], mark) << gamma;
  }
}

TEST(Sections, ObliqueAndUserPlanesEqualScipyInterpolation) {
  GHarmesk_Session s;
  Load_Reference_Map(s);
  s.View.Layer = {1, 1, 3};
  Section_Grid sec = Build_Section(s);
  // The layer has 12 x 10 intervals and the oblique section 2 * 12 + 1 by 2 * 10 + 1 points, that
  // is two per interval and the closing one.
  ASSERT_EQ(sec.nu, 25);
  ASSERT_EQ(sec.nv, 21);
  auto ref = Reference_Blocks().at("oblique");
  ASSERT_EQ(ref.size(), sec.values.size());
  for (std::size_t i = 0; i < ref.size(); ++i) EXPECT_NEAR(sec.values[i], ref[i], 2e-5) << i;
  EXPECT_EQ(s.View.Outline_Kind, 2);  // the first edge (along a) is horizontal

  s.View.Plane_Mode = true;
  s.View.View_Angle_Y = 30;
  s.View.View_Angle_Z = 40;
  s.View.Plane_Umin = -3;
  s.View.Plane_Umax = 5;
  s.View.Plane_Vmin = -2;
  s.View.Plane_Vmax = 6;
  s.View.Plane_Shift = 0.7f;
  sec = Build_Section(s);
  ref = Reference_Blocks().at("plane");
  // 50 x 50 points: the window is 8 wide in both directions, so neighbouring points lie 8/49
  // apart.
  ASSERT_EQ(sec.values.size(), 2500u);
  // Coordinates within 1e-4 of 0 are set to 0 on the way, which moves a
  // few points by that much.
  for (std::size_t i = 0; i < ref.size(); ++i) EXPECT_NEAR(sec.values[i], ref[i], 5e-4) << i;
  // The read-out at a grid point of the plane is the section's value.
  const auto at = Section_Density_At(s, sec, -3.0f + 7 * 8.0f / 49, -2.0f + 11 * 8.0f / 49);
  ASSERT_TRUE(at);
  // Seven and eleven steps from the lower corner are points 8 and 12, as the section counts from
  // 1.
  EXPECT_NEAR(*at, sec(8, 12), 1e-5);
  // u = 5.5 lies beyond Plane_Umax = 5, so there is no density to return.
  EXPECT_FALSE(Section_Density_At(s, sec, 5.5f, 0.0f));
}

TEST(Sections, PlaneCoordinatesInvertAndSnapToZero) {
  Map_View v;
  v.View_Angle_Y = 37;
  v.View_Angle_Z = 211;
  const Vec3 p{1.25f, -2.5f, 0.75f};
  const Vec3 back = Cartesian_To_Plane(v, Plane_To_Cartesian(v, p));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-5);
  // With both angles zero the rotation changes nothing, and what remains to be seen is the snap of
  // 0.00009 to 0.
  v.View_Angle_Y = v.View_Angle_Z = 0;
  EXPECT_EQ(Plane_To_Cartesian(v, {1, 2, 0.00009f}), (Vec3{1, 2, 0}));
}

TEST(Sections, LayerSumsTakeTheLayersInTheRange) {
  GHarmesk_Session s;
  ORBX_Cell::Build_Cell_Metrics({5, 5, 5}, {90, 90, 90}, s.Input.Cell);
  s.Input.Grid = {4, 4, 20};
  Allocate_Map_Arrays(s.Map, s.Input.Grid);
  // Layer k (along c) holds the value k everywhere, layer 7 is negative.
  for (int k = 1; k <= 20; ++k)
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 4; ++i) s.Map.Rho(i, j, k) = k == 7 ? -7.0f : static_cast<float>(k);
  s.Map.Map_Lim = {0, 1, 0, 1, 0, 1};
  // A step of 0.05 along c puts layer k at (k - 1) / 20, so layer 6 is at 0.25, layer 7 at 0.30
  // and layer 11 at 0.50.
  s.Map.Map_Step = {0.25f, 0.25f, 0.05f};
  Build_Closed_Grid(s.Map, s.Input.Cell);
  struct Case {
    float low, high;
    bool positive;
    float expected;  // at every point
  };
  // The plane at c = 1 repeats layer 1 and must not be added twice, so the whole cell gives 210 -
  // 14 = 196. The range 0.31 to 0.34 falls between layer 7 at 0.30 and layer 8 at 0.35.
  const Case cases[] = {
      {0.25f, 0.5f, false, 6 - 7 + 8 + 9 + 10 + 11},  // layers 6..11 at 0.25..0.50
      {0.0f, 1.0f, false, 210 - 14},                  // layers 1..20 once each
      {0.3f, 0.3f, false, -7},                        // one layer
      {0.25f, 0.5f, true, 6 + 8 + 9 + 10 + 11},       // values >= 0 only
      {0.31f, 0.34f, false, 0},                       // no layer in the range
  };
  for (const Case& c : cases) {
    s.View.Sum_Active = true;
    s.View.Sum_Range_Count = 1;
    s.View.Sum_Range_Low = {c.low, 0};
    s.View.Sum_Range_High = {c.high, 0};
    // The session is reused from case to case, so both switches are written each time.
    s.View.Sum_All = !c.positive;
    s.View.Sum_Positive = c.positive;
    const Section_Grid sec = Build_Section(s);
    // In this right-angled cell the section keeps the grid's own points, 4 intervals and the
    // closing one.
    ASSERT_EQ(sec.nu, 5);
    for (float x : sec.values) ASSERT_FLOAT_EQ(x, c.expected) << c.low << " " << c.high;
  }
  EXPECT_EQ(Sum_Range_Layers(s.View, 0.25f, 0.5f, 20), (std::array<int, 2>{6, 11}));
}

TEST(Ascii_Map, ConvertsToABinaryCopyThatReadsBack) {
  const auto dir = Scratch_Dir();
  std::string text = "! a map\nA map title\nTitle ignored\nCell 5 6 7 90 90 90\nSpgr P 1\n"
                     "Atom C1 C 0.1 0.2 0.3 0.5 1.0\n  GRID 3 2 2  0 1 0 1 0 1\nDENSITY_MAP\n";
  // The 12 values are spread over rows of 5, 5 and 2, so the reader has to go on across line ends.
  for (int i = 0; i < 12; ++i) text += std::to_string(i * 0.5) + (i % 5 == 4 ? "\n" : " ");
  Write_File(dir / "m.map", text + "\n");
  GHarmesk_Session s;
  std::string message;
  ASSERT_TRUE(Read_Map_Ascii((dir / "m.map").string(), (dir / "m.bin").string(), s, message)) << message;
  EXPECT_EQ(s.Input.Title, "A map title");
  EXPECT_EQ(s.Input.Grid, (std::array<int, 3>{3, 2, 2}));
  EXPECT_FLOAT_EQ(s.Input.Cell.lengths[1], 6.0f);
  EXPECT_EQ(s.Input.Atoms.natoms, 1);
  EXPECT_FLOAT_EQ(s.Map.Rho(2, 1, 2), 3.5f);  // value 8 of 12, i fastest
  EXPECT_FLOAT_EQ(s.Map.Map_Step[0], 1.0f / 3);
  EXPECT_EQ(s.Input.Peak_Count, 0);
  EXPECT_FLOAT_EQ(s.Map.Rho_Max, 5.5f);
}

TEST(Ascii_Map, BadFilesNameTheLine) {
  struct Case {
    const char* tail;
    const char* message;
  };
  // DENSITY_MAP is refused when blanks precede it, and GRID is not recognised in small letters. In
  // the last case the dimensions are 2^21, 2^21 and 2^22, whose product is 2^64.
  const Case cases[] = {
      {"GRID 2 0 2\nDENSITY_MAP\n1\n", "line 3: Opening the Ascii File in MAP format (Grid Dimensions)"},
      {"GRID 2 2 2\n DENSITY_MAP\n1\n", "line 4: Keyword DENSITY_MAP not provided!"},
      {"grid 2 2 2\nDENSITY_MAP\n1\n", "no GRID line"},
      {"GRID 1 1 2\nDENSITY_MAP\n1 x\n", "line 5: Error reading the Ascii File in MAP format (data)"},
      {"GRID 2 2 2\nDENSITY_MAP\n1 2 3\n", "3 values of 8"},
      {"GRID -2 2 2\nDENSITY_MAP\n1\n", "must be positive"},
      // The product of the dimensions overflows a 64-bit integer to 0.
      {"GRID 2097152 2097152 4194304\nDENSITY_MAP\n1\n", "at most 2^27 points"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Fourier_Test::Lines(std::string("x\ntitle\n") + c.tail);
    std::string title, message;
    std::array<int, 3> grid{};
    std::vector<float> values;
    EXPECT_FALSE(Parse_Map_Ascii_Lines(lines, title, grid, values, message));
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(Section_Text, WritesTheRawLayerOfTheKind) {
  GHarmesk_Session s;
  Load_Reference_Map(s);
  s.Input.Title = "Section";
  s.View.Section_Kind = 2;
  s.View.Layer = {4, 1, 1};
  Build_Section_Frame(s);
  const auto dir = Scratch_Dir();
  ASSERT_TRUE(Write_Map_Section_Ascii((dir / "s.asc").string(), s));
  const auto lines = Fourier_Test::Lines(Fourier_Test::Read_File(dir / "s.asc"));
  // Two heading lines, then one line for each of the 11 points along b and 9 along c.
  ASSERT_EQ(lines.size(), 2u + 11 * 9);
  EXPECT_EQ(lines[1], "CELL      6.00000     6.00000     7.00000    90.00000    90.00000   120.00000");
  // Point (i = 3 along b, j = 2 along c).
  const std::string expected = Format_IO::Write("(2f10.4,3x,f15.3)", 0.2f, 0.125f, s.Map.Rho_Box(4, 3, 2));
  // The points along c run fastest, so 2 * 9 + 1 points come before this one; it lies at b = 2/10
  // and c = 1/8.
  EXPECT_EQ(lines[2 + 2 * 9 + 1], expected);
}

}  // namespace
