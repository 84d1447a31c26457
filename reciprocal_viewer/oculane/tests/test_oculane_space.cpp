// Oculane's 3D frame: the cells' reciprocal axes, the points of angle
// records and of electron-diffraction planes, and the cell found from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "raw_data/orbx_four_circle.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "symmetry/orbx_cell.h"

namespace {

using namespace Oculane;

// Angles are in degrees. Build_Cell_Metrics fills in the reciprocal lengths and angles as well,
// and the monoclinic test below reads those as its reference.
ORBX_Cell::Cell_Type Cell_Of(float a, float b, float c, float al, float be, float ga) {
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({a, b, c}, {al, be, ga}, cell);
  return cell;
}

// The tolerance is absolute and holds for each component on its own. A tolerance of 0 demands
// exact equality, as the direct beam test does.
void Expect_Near(const Vec3& got, const Vec3& want, float tol, const std::string& what) {
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(got[k], want[k], tol) << what << " component " << k;
}

// The index counts from 0, whereas Spot_1 and Spot_2 of a plane count from 1, so callers subtract
// 1 from those. The point's further values, its label and its d, are left out here.
Vec3 Point(int i) {
  const auto& p = State().Points_3D[static_cast<std::size_t>(i)];
  return {p[0], p[1], p[2]};
}

// Opens the window to 10 either way, far beyond the vectors used here, so that a test about
// positions does not depend on the limits. Tests of visibility set narrow limits of their own.
void Wide_Limits() {
  for (auto& lim : State().XYZ_Limits) lim = {-10.0f, 10.0f};
}

// ---- reciprocal cells ----------------------------------------------------------

TEST(Oculane_Recip_Cell_3D, EachCellInItsOwnFrameAndTheInverseOfTheFirst) {
  // State() is one object shared by the tests, so a test that uses it starts from the initial
  // parameters and then sets what it needs.
  INIT_GLOBAL_PARAMETERS();
  Viewer_State& s = State();
  s.Cells[0] = Cell_Of(5, 5, 5, 90, 90, 90);
  s.Cells[1] = Cell_Of(4, 8, 5, 90, 90, 90);
  s.Cells[2] = Cell_Of(8, 4, 5, 90, 90, 90);
  s.N_Cells = 3;
  // A wrong a* is planted here; the 0.2 expected below then shows that RECIP_CELL_3D rebuilds the
  // axes instead of keeping what it finds.
  s.Cell_Vectors_A[0][1] = {9, 9, 9};  // as a mouse rotation leaves it
  RECIP_CELL_3D();
  // Each cell has four vectors: the origin at 0, then a*, b* and c* at 1 to 3. An edge of 5 gives
  // 1/5 = 0.2.
  const auto& a = s.Cell_Vectors_A;
  Expect_Near(a[0][0], {0, 0, 0}, 1e-7f, "origin");
  Expect_Near(a[0][1], {0.2f, 0, 0}, 1e-6f, "a*");
  Expect_Near(a[0][2], {0, 0.2f, 0}, 1e-6f, "b*");
  Expect_Near(a[0][3], {0, 0, 0.2f}, 1e-6f, "c*");
  // The matrix inverts the axes of the first cell alone: 1/0.2 = 5 on the diagonal. An influence
  // of cell 2 or 3 would bring in a 4 or an 8.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.Rotation_Matrix[i][j], i == j ? 5.0f : 0.0f, 1e-4f);
  // Cells 2 and 3 exchange a and b: each draws its own a* along x.
  Expect_Near(a[1][1], {0.25f, 0, 0}, 1e-6f, "cell 2 a*");
  // Cell 3 has a = 8 and b = 4, hence 1/8 = 0.125 along x and 1/4 = 0.25 along y.
  Expect_Near(a[2][1], {0.125f, 0, 0}, 1e-6f, "cell 3 a*");
  Expect_Near(a[2][2], {0, 0.25f, 0}, 1e-6f, "cell 3 b*");
  // Both sets of vectors must be equal to the last bit after a rebuild, so the comparison takes no
  // tolerance.
  EXPECT_EQ(s.Cell_Vectors_B, s.Cell_Vectors_A);
}

// Checks lengths and the angle between axes rather than components, so it holds however the cell
// is oriented in the frame.
TEST(Oculane_Recip_Cell_3D, AMonoclinicCellKeepsItsReciprocalLengthsAndAngles) {
  INIT_GLOBAL_PARAMETERS();
  Viewer_State& s = State();
  s.Cells[0] = Cell_Of(5.1f, 7.3f, 9.2f, 90, 103.5f, 90);
  s.N_Cells = 1;
  RECIP_CELL_3D();
  const auto& v = s.Cell_Vectors_A[0];
  auto len = [](const Vec3& x) { return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]); };
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(len(v[k + 1]), s.Cells[0].recip_lengths[k], 1e-6f);
  // With alpha and gamma at 90, beta* is 180 - 103.5 = 76.5 degrees. The lines below get it from
  // the dot product of a* and c* over their lengths.
  const Vec3& as = v[1];
  const Vec3& cs = v[3];
  const float cosb = (as[0] * cs[0] + as[1] * cs[1] + as[2] * cs[2]) / len(as) / len(cs);
  EXPECT_NEAR(std::acos(cosb) * 180.0 / M_PI, s.Cells[0].recip_angles[1], 1e-3);
  // The base length for drawing spots follows the first cell: a* is about 0.2017 here, so 0.7 of
  // it is about 0.141.
  EXPECT_NEAR(s.Spot_Base_Length, 0.7f * s.Cells[0].recip_lengths[0], 1e-6f);
}

// ---- points from angle records ---------------------------------------------------------

struct Angle_Case {
  // One setting and the vector it must give; the name goes into the failure trace.
  const char* name;
  int code;
  // The first seven values of an angle record. Their meaning depends on the code: code 1 has the
  // detector angle at 0, omega at 2, chi at 3 and phi at 4; code 3 has the detector angle at 0, nu
  // at 1 and omega at 2.
  std::array<float, 7> values;
  Vec3 h;
};

// Puts the state where REFLEC_ANG_3D expects its input. It must follow INIT_GLOBAL_PARAMETERS,
// which sets the starting values of that same state.
void Set_Angles(int code, float lambda, float distance,
                const std::vector<std::array<float, 7>>& records) {
  Viewer_State& s = State();
  s.Geometry_Code = code;
  s.Wavelength = lambda;
  s.Detector_Distance = distance;
  // Each record starts as zeros and gets only its first seven values here. Values 8 to 10 are
  // results, so nothing from an earlier case can pass for them.
  s.Angle_Records.assign(records.size(), {});
  for (std::size_t i = 0; i < records.size(); ++i)
    for (std::size_t k = 0; k < 7; ++k) s.Angle_Records[i][k] = records[i][k];
  s.N_Spots = static_cast<int>(records.size());
  s.Angles_Data = true;
}

TEST(Oculane_Angles_3D, TheWorkedSettingsGiveTheirVectors) {
  // With wavelength 1 and a detector angle of 60, the vector's length is 2 sin 30 = 1. Code 0 gets
  // only omega = 30 and must take the detector angle as twice that. A lift of nu = 90 gives 2 sin
  // 45 = 1.414, the length of (0, -1, 1).
  const std::vector<Angle_Case> cases = {
      {"four circle", 1, {60, 0, 30, 0, 0, 0, 0}, {-1, 0, 0}},
      {"bisecting equals 2theta = 2 omega", 0, {0, 0, 30, 0, 0, 0, 0}, {-1, 0, 0}},
      {"chi 90", 1, {60, 0, 30, 90, 0, 0, 0}, {0, 0, -1}},
      {"area detector at its centre", 2, {60, 0, 30, 0, 0, 0, 0}, {-1, 0, 0}},
      {"normal beam in the equatorial plane", 3, {60, 0, 30, 0, 0, 0, 0}, {-1, 0, 0}},
      {"normal beam lifted by nu", 3, {0, 90, 0, 0, 0, 0, 0}, {0, -1, 1}},
  };
  for (const Angle_Case& c : cases) {
    SCOPED_TRACE(c.name);
    INIT_GLOBAL_PARAMETERS();
    Wide_Limits();
    Set_Angles(c.code, 1.0f, 100.0f, {c.values});
    REFLEC_ANG_3D();
    // An assertion rather than an expectation, because the checks below index point 0.
    ASSERT_EQ(State().N_Points_3D, 1);
    Expect_Near(Point(0), c.h, 2e-6f, "h");
    // The vector is written back into the angle record too, at indices 7 to 9, beside the entry in
    // Points_3D.
    const auto& rec = State().Angle_Records[0];
    Expect_Near({rec[7], rec[8], rec[9]}, c.h, 2e-6f, "record values 8-10");
    // The fifth value of a point is d = 1/|h|: 1 for (-1, 0, 0) and about 0.707 for (0, -1, 1).
    EXPECT_NEAR(State().Points_3D[0][4], 1.0f / std::hypot(c.h[0], c.h[1], c.h[2]), 2e-6f);
    EXPECT_EQ(State().Points_3D[0][3], 100.0f);
    // Angles alone give no indices, so each point starts at 0 0 0.
    EXPECT_EQ(State().Point_HKL[0], (Int3{0, 0, 0}));
  }
}

TEST(Oculane_Angles_3D, EveryGeometryRecoversTheNumpyForwardModel) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/angle_points.txt");
  ASSERT_TRUE(in.good());
  // The records of one geometry with the vectors expected for them. The two lists are filled in
  // step, so index i of one belongs to index i of the other.
  struct Group {
    int code;
    float lambda, distance;
    std::vector<std::array<float, 7>> records;
    std::vector<Vec3> h;
  };
  std::vector<Group> groups;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string word;
    is >> word;
    // A geometry line opens a group, and the record lines after it join the last group. The file
    // must therefore have a geometry line before its first record, or groups.back() would have
    // nothing to refer to.
    if (word == "geometry") {
      Group g{};
      is >> g.code >> g.lambda >> g.distance;
      groups.push_back(g);
    } else if (word == "record") {
      // A record line holds the seven angle values first and then the three components of the
      // expected vector.
      std::array<float, 7> r{};
      Vec3 h{};
      for (float& v : r) is >> v;
      for (float& v : h) is >> v;
      groups.back().records.push_back(r);
      groups.back().h.push_back(h);
    }
  }
  // An empty or shortened data file would let the loop below pass without testing anything, so the
  // number of groups and the records in each are asserted.
  ASSERT_EQ(groups.size(), 5u);
  for (const Group& g : groups) {
    SCOPED_TRACE("geometry " + std::to_string(g.code));
    ASSERT_GE(g.records.size(), 5u);
    INIT_GLOBAL_PARAMETERS();
    Wide_Limits();
    Set_Angles(g.code, g.lambda, g.distance, g.records);
    REFLEC_ANG_3D();
    ASSERT_EQ(State().N_Points_3D, static_cast<int>(g.records.size()));
    for (std::size_t i = 0; i < g.h.size(); ++i)
      Expect_Near(Point(static_cast<int>(i)), g.h[i], 3e-5f, "record " + std::to_string(i + 1));
  }
}

// The library's circles turn the other way round (its phi, omega and
// detector angle carry x towards -y); with those angles negated its
// scattering vectors in the phi-axis frame are the viewer's.
TEST(Oculane_Angles_3D, EqualsTheLibrarysDiffractometerGeometry) {
  // Each row is detector angle, omega, chi, phi. Negative and obtuse angles are included so that a
  // sign error cannot cancel out.
  const std::vector<std::array<float, 4>> four_circle = {
      {60, 30, 0, 0}, {35.5f, 12.25f, 47.0f, -122.0f}, {81, -20, -65, 33}, {12, 101, 170, 5}};
  for (const auto& a : four_circle) {
    INIT_GLOBAL_PARAMETERS();
    Wide_Limits();
    Set_Angles(1, 1.3f, 0.0f, {{a[0], 0, a[1], a[2], a[3], 0, 0}});
    REFLEC_ANG_3D();
    ORBX_Four_Circle::Vec3 z1{};
    // Chi alone keeps its sign; the other three angles are negated to match the viewer's sense of
    // rotation.
    ORBX_Four_Circle::Z1_From_Equatorial_Setting(1.3f, -a[0], -a[1], a[2], -a[3], z1);
    Expect_Near(Point(0), z1, 2e-6f, "four circle " + std::to_string(a[0]));
  }
  // Each row is detector angle, nu, omega, in the order of the viewer's record.
  const std::vector<std::array<float, 3>> normal_beam = {
      {40, 10, 25}, {-70, -20, 140}, {15, 35, -80}};
  for (const auto& a : normal_beam) {
    INIT_GLOBAL_PARAMETERS();
    Wide_Limits();
    Set_Angles(3, 0.9f, 0.0f, {{a[0], a[1], a[2], 0, 0, 0, 0}});
    REFLEC_ANG_3D();
    ORBX_Four_Circle::Vec3 z4{};
    // The library takes omega before nu, so the second and third values change places. Nu keeps
    // its sign.
    ORBX_Four_Circle::Z4_From_Lifting_Setting(0.9f, -a[0], -a[2], a[1], z4);
    Expect_Near(Point(0), z4, 2e-6f, "normal beam " + std::to_string(a[0]));
  }
}

TEST(Oculane_Angles_3D, DirectBeamLimitsAndRotation) {
  INIT_GLOBAL_PARAMETERS();
  Viewer_State& s = State();
  // The limits lie between the test vectors: the second record has length 1 and falls outside,
  // while the third has length 2 sin 20 = 0.684 and stays inside.
  for (auto& lim : s.XYZ_Limits) lim = {-0.9f, 0.9f};
  Set_Angles(1, 1.0f, 0.0f,
             {{0, 0, 0, 0, 0, 0, 0}, {60, 0, 30, 0, 0, 0, 0}, {40, 0, 10, 0, 0, 0, 0}});
  REFLEC_ANG_3D();
  ASSERT_EQ(s.N_Points_3D, 3);
  // The direct beam measures the origin; its d passes every limit.
  Expect_Near(Point(0), {0, 0, 0}, 0.0f, "direct beam");
  // With |h| = 0 the quotient 1/|h| would be infinite. The point must carry a huge but finite d
  // instead, which still passes as larger than any d limit.
  EXPECT_TRUE(std::isfinite(s.Points_3D[0][4]));
  EXPECT_GT(s.Points_3D[0][4], 1.0e30f);
  EXPECT_TRUE(s.Point_Visible[0]);
  EXPECT_FALSE(s.Point_Visible[1]);  // h = (-1, 0, 0) beyond -0.9
  EXPECT_TRUE(s.Point_Visible[2]);
  // This has to be a copy, because the next call overwrites the points in the state.
  const auto unturned = s.Points_3D;
  // A quarter turn about z: the new x is the negated old y, and the new y is the old x.
  const Mat3 quarter{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  REFLEC_ANG_3D(&quarter);
  EXPECT_FALSE(s.Point_Visible[1]);  // the limits hold in the crystal's frame
  for (std::size_t i = 0; i < 3; ++i) {
    // Turning the view leaves d unchanged, and the comparison is exact, so not even rounding from
    // the rotation may enter it.
    EXPECT_EQ(s.Points_3D[i][4], unturned[i][4]);
    EXPECT_NEAR(s.Points_3D[i][0], -unturned[i][1], 1e-6f);
    EXPECT_NEAR(s.Points_3D[i][1], unturned[i][0], 1e-6f);
  }
  // Narrower limits hide the third point, whose x is about -0.67, but do not remove it: the count
  // stays 3 and only its visibility flag changes.
  for (auto& lim : s.XYZ_Limits) lim = {-0.5f, 0.5f};
  REFLEC_ANG_3D();
  EXPECT_EQ(s.N_Points_3D, 3);
  EXPECT_FALSE(s.Point_Visible[2]);
}

// ---- electron-diffraction planes ----------------------------------------------------------

void One_Plane(float u1, float u2, float angle, float reference) {
  Viewer_State& s = State();
  // Clears all planes first, so that flags and spot numbers of an earlier call do not remain.
  s.ED_Planes = {};
  // The two spot distances, the angle between them, and the angle by which the plane is turned
  // about x.
  s.ED_Planes[0] = {u1, u2, angle, reference};
  s.ED_Planes[0].Plane_Active = true;
  s.N_ED_Planes = 1;
}

TEST(Oculane_ED_3D, ASquareNetToOneAngstrom) {
  INIT_GLOBAL_PARAMETERS();
  Wide_Limits();
  One_Plane(0.25f, 0.25f, 90, 0);
  std::ostringstream out;
  // With d_min = 1 the points reach out to length 1, which is four steps of 0.25. The circle h² +
  // k² <= 16 holds 49 net points, and without the origin 48 remain.
  GEN_CARTESIAN_ED(State().ED_Planes, 1, 1.0f, nullptr, out);
  const Viewer_State& s = State();
  EXPECT_EQ(s.Points_3D_Capacity, 121);
  ASSERT_EQ(s.N_Points_3D, 48);
  // The first index runs slowest and both run upwards, so the list starts at (-4, 0), the only
  // point of its row.
  Expect_Near(Point(0), {-1.0f, 0, 0}, 1e-6f, "point 1 is (-4, 0)");
  for (int i = 0; i < 48; ++i) {
    EXPECT_EQ(Point(i)[2], 0.0f);
    EXPECT_EQ(s.Points_3D[static_cast<std::size_t>(i)][3], 10.0f);
  }
  // Spot numbers count from 1. The rows h = -4 to -1 hold 1 + 5 + 7 + 7 = 20 points and (0, -4) to
  // (0, -1) four more; the origin is skipped, so (0, 1) is number 25. In the same way (1, 0) is
  // number 32.
  EXPECT_EQ(s.ED_Planes[0].Spot_2, 25);
  EXPECT_EQ(s.ED_Planes[0].Spot_1, 32);
  Expect_Near(Point(24), {0, 0.25f, 0}, 1e-6f, "spot u2");
  Expect_Near(Point(31), {0.25f, 0, 0}, 1e-6f, "spot u1");
  EXPECT_NEAR(s.Points_3D[31][4], 4.0f, 1e-5f);
  EXPECT_EQ(out.str(), " => D_min=   1.000   N_refobs=    48\n");
}

TEST(Oculane_ED_3D, PlanesTurnByTheirAnglesAndCarryTheirNumbers) {
  INIT_GLOBAL_PARAMETERS();
  Wide_Limits();
  Viewer_State& s = State();
  std::ostringstream out;
  One_Plane(0.25f, 0.25f, 90, 90);
  GEN_CARTESIAN_ED(s.ED_Planes, 1, 1.0f, nullptr, out);
  Expect_Near(Point(s.ED_Planes[0].Spot_2 - 1), {0, 0, 0.25f}, 1e-6f, "u2 turned about x");

  // Three equal planes give 3 x 48 = 144 points laid out plane after plane. The fourth value of a
  // point is ten times its plane's number, so it changes from 10 to 20 at index 48.
  s.ED_Planes[1] = s.ED_Planes[2] = s.ED_Planes[0];
  s.N_ED_Planes = 3;
  GEN_CARTESIAN_ED(s.ED_Planes, 3, 1.0f, nullptr, out);
  ASSERT_EQ(s.N_Points_3D, 144);
  EXPECT_EQ(s.Points_3D[47][3], 10.0f);
  EXPECT_EQ(s.Points_3D[48][3], 20.0f);
  // Spot numbers run on through the whole point list and do not restart in each plane.
  EXPECT_EQ(s.ED_Planes[1].Spot_1, 48 + 32);
  // A plane out of use gives no points, yet the others keep their own numbers: the labels run from
  // 20 to 30 and do not move down. Its spot number goes back to 0, which stands for no spot.
  s.ED_Planes[0].Plane_Active = false;
  GEN_CARTESIAN_ED(s.ED_Planes, 3, 1.0f, nullptr, out);
  ASSERT_EQ(s.N_Points_3D, 96);
  EXPECT_EQ(s.Points_3D[0][3], 20.0f);
  EXPECT_EQ(s.Points_3D[95][3], 30.0f);
  EXPECT_EQ(s.ED_Planes[0].Spot_1, 0);

  // The first spot beyond the limit; a plane of no known centring (no
  // lengths) gives no point and no division by zero.
  One_Plane(1.5f, 0.25f, 90, 0);
  s.ED_Planes[1] = {};
  s.ED_Planes[1].Plane_Active = true;
  s.N_ED_Planes = 2;
  GEN_CARTESIAN_ED(s.ED_Planes, 2, 1.0f, nullptr, out);
  EXPECT_EQ(s.ED_Planes[0].Spot_1, 0);
  EXPECT_GT(s.ED_Planes[0].Spot_2, 0);
  // 1.5 exceeds the reach of 1, so only the row along u2 is left: four spots of 0.25 steps on
  // either side of the origin.
  EXPECT_EQ(s.N_Points_3D, 8);

  // A half turn about x, which reverses y and z and leaves x alone.
  const Mat3 half{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  One_Plane(0.25f, 0.25f, 90, 0);
  for (auto& lim : s.XYZ_Limits) lim = {-0.6f, 0.6f};
  GEN_CARTESIAN_ED(s.ED_Planes, 1, 1.0f, &half, out);
  Expect_Near(Point(s.ED_Planes[0].Spot_2 - 1), {0, -0.25f, 0}, 1e-6f, "turned by the view");
  EXPECT_FALSE(s.Point_Visible[0]);  // x = -1 beyond the limit
  EXPECT_TRUE(s.Point_Visible[static_cast<std::size_t>(s.ED_Planes[0].Spot_2 - 1)]);
}

TEST(Oculane_ED_3D, NoPlaneInUseAndARefusedSize) {
  INIT_GLOBAL_PARAMETERS();
  Viewer_State& s = State();
  std::ostringstream out;
  // The summary line is written even when there is no plane to lay out.
  GEN_CARTESIAN_ED(s.ED_Planes, 0, 0.8f, nullptr, out);
  EXPECT_EQ(s.N_Points_3D, 0);
  EXPECT_EQ(out.str(), " => D_min=   0.800   N_refobs=     0\n");
  // Spots 1e-5 apart out to length 1/0.5 = 2 would need 200000 steps each way. Such a size must be
  // refused with a message and no points.
  One_Plane(1e-5f, 1e-5f, 90, 0);
  s.Input_Error = false;
  std::string shown;
  // The handler catches the message in a local variable by reference. It has to be removed before
  // the test ends, or a later error would write to a variable that is gone.
  Error_Box() = [&](const std::string& t) { shown = t; };
  GEN_CARTESIAN_ED(s.ED_Planes, 1, 0.5f, nullptr, out);
  Error_Box() = nullptr;
  EXPECT_EQ(s.N_Points_3D, 0);
  EXPECT_TRUE(s.Input_Error);
  EXPECT_NE(shown.find("raise D_MIN"), std::string::npos) << shown;
  // The flag lives in the shared state, so it is cleared for whatever runs next.
  s.Input_Error = false;
}

// ---- the cell search -----------------------------------------------------------------

struct ED_Series {
  // A generating lattice and the diffraction planes cut from it. The name also selects the
  // expected cell type in the search test.
  std::string name;
  std::array<float, 6> cell{};
  char centring = 'P';
  // The reduced cell of the generating lattice, used to recognise that lattice in whatever setting
  // the search returns.
  std::array<float, 6> niggli{};
  // Each plane has the four values of a reciprocal_bases line, in the order that One_Plane takes
  // them.
  std::vector<std::array<float, 4>> planes;
};

// A cell line opens a series, and the niggli and plane lines after it belong to the last one
// opened, so they must not come first. An unreadable file gives an empty list, which the callers
// catch by asserting on it.
std::vector<ED_Series> Read_Series() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/ed_cells.txt");
  std::vector<ED_Series> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string word;
    is >> word;
    if (word == "cell") {
      ED_Series e;
      is >> e.name;
      for (float& v : e.cell) is >> v;
      is >> e.centring;
      out.push_back(e);
    } else if (word == "niggli") {
      for (float& v : out.back().niggli) is >> v;
    } else if (word == "plane") {
      std::array<float, 4> p{};
      for (float& v : p) is >> v;
      out.back().planes.push_back(p);
    }
  }
  return out;
}

// The series as the reader leaves it: planes sorted, in use, and the
// 3D points laid out from them.
void Load_Series(const ED_Series& e, float d_min) {
  INIT_GLOBAL_PARAMETERS();
  Viewer_State& s = State();
  // The planes go through the reader as text, not straight into the state, so the search meets
  // them as it would after loading a file.
  std::string text = "reciprocal_bases\n";
  for (const auto& p : e.planes) {
    std::ostringstream l;
    l << p[0] << " " << p[1] << " " << p[2] << " " << p[3] << "\n";
    text += l.str();
  }
  text += "end_reciprocal_bases\n";
  std::vector<std::string> lines;
  std::istringstream is(text);
  for (std::string l; std::getline(is, l);) lines.push_back(l);
  s.Camera_Constant = 1.0f;
  READ_INPUT_ED(lines);
  s.ED_Data = true;
  s.D_min = d_min;
  // Points reach out to length 1/d_min, so limits of the same size hide none of them. For d_min =
  // 2 both are 0.5.
  for (auto& lim : s.XYZ_Limits) lim = {-1.0f / d_min, 1.0f / d_min};
  s.Cells[0] = Cell_Of(10, 10, 10, 90, 90, 90);
  s.N_Cells = 1;
  std::ostringstream quiet;
  GEN_CARTESIAN_ED(s.ED_Planes, s.N_ED_Planes, d_min, nullptr, quiet);
}

TEST(Oculane_Cell_Search, FindsTheNiggliCellOfEachGeneratingLattice) {
  const auto series = Read_Series();
  ASSERT_EQ(series.size(), 3u);
  const std::map<std::string, std::string> types = {
      {"cubic_F", "Cubic, F-centred"},
      {"orthorhombic_C", "Orthorhombic, "},  // one face centred, in the setting found
      {"monoclinic_P", "Monoclinic, primitive"}};
  for (const ED_Series& e : series) {
    SCOPED_TRACE(e.name);
    Load_Series(e, 2.0f);
    std::ostringstream out;
    bool found = false;
    SEARCH_SHORTEST_VECTORS(found, out);
    const std::string listing = out.str();
    ASSERT_TRUE(found) << listing;
    // The installed conventional cell: the generating cell's lengths, and
    // its primitive cell reduces to the generating cell's Niggli cell.
    const auto& c = State().Cells[0];
    // The search may name the axes in another order, so both sets of lengths are sorted before
    // they are compared, to within 1 percent.
    std::array<float, 3> found_lengths = c.lengths, cell_lengths{e.cell[0], e.cell[1], e.cell[2]};
    std::sort(found_lengths.begin(), found_lengths.end());
    std::sort(cell_lengths.begin(), cell_lengths.end());
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(found_lengths[k], cell_lengths[k], 0.01f * cell_lengths[k]);
    std::smatch m;
    // Groups 1 and 2 are the repeated lengths and angles, of which only the last repetition is
    // kept. Group 3 is the R factor and group 4 the cell type, up to the end of the line.
    const std::regex best(
        R"( -> Cell #   1: ( *-?\d+\.\d{3}){3}( *-?\d+\.\d{2}){3}  RFactor: +(\d\.\d{4})  Cell-Type: (.*))");
    ASSERT_TRUE(std::regex_search(listing, m, best)) << listing;
    EXPECT_LT(std::stof(m[3].str()), 0.05f);
    const std::string type = m[4].str();
    EXPECT_NE(type.find(types.at(e.name)), std::string::npos) << type;
    // The found lattice is the generating one: its primitive cell goes
    // over into the Niggli cell of the generating cell by a unimodular
    // integer matrix.
    const auto centred = type.find("-centred");
    // The centring letter stands just before "-centred": "Cubic, F-centred" gives "F". A type
    // without that word counts as primitive.
    const std::string letter = centred == std::string::npos ? "P" : type.substr(centred - 1, 1);
    // Renaming the axes can turn a C-centred cell into an A- or B-centred one, so any of the three
    // letters is accepted.
    if (e.centring == 'C') { EXPECT_NE(std::string("ABC").find(letter), std::string::npos) << type; }
    ORBX_Cell::Cell_Type primitive;
    ORBX_Cell::Mat3 to_primitive{};
    // Reducing to the primitive cell takes the choice of conventional setting out of the
    // comparison.
    ORBX_Cell::Primitive_Cell_From_Centring(letter, c, primitive, to_primitive);
    ORBX_Cell::Mat3 to_niggli{};
    bool equivalent = false;
    ORBX_Cell::Find_Cell_Transformation(primitive, e.niggli, to_niggli, equivalent, 1.0f);
    EXPECT_TRUE(equivalent) << listing;
    // Every basis spot carries the plane's basis indices, the zone axis
    // is perpendicular to both.
    const Viewer_State& s = State();
    int planes_listed = 0;
    for (int q = 0; q < s.N_ED_Planes; ++q) {
      const ED_Plane& pl = s.ED_Planes[static_cast<std::size_t>(q)];
      // Number 0 means that the plane has no such spot. Subtracting 1 from it would index far
      // outside the point list.
      if (pl.Spot_1 == 0 || pl.Spot_2 == 0) continue;
      ++planes_listed;
      const Int3& z = s.Plane_Zone_Axes[static_cast<std::size_t>(q)];
      EXPECT_EQ(pl.Basis_HKL_1, s.Point_HKL[static_cast<std::size_t>(pl.Spot_1 - 1)]);
      // Zone axis and indices must have a zero product: for (1, 0, 0) and (0, 1, 0) the axis (0,
      // 0, 1) gives 0 with both. An axis of 0 0 0 would pass as well, so it is ruled out
      // separately below.
      EXPECT_EQ(z[0] * pl.Basis_HKL_1[0] + z[1] * pl.Basis_HKL_1[1] + z[2] * pl.Basis_HKL_1[2], 0);
      EXPECT_EQ(z[0] * pl.Basis_HKL_2[0] + z[1] * pl.Basis_HKL_2[1] + z[2] * pl.Basis_HKL_2[2], 0);
      EXPECT_NE(z, (Int3{0, 0, 0}));
    }
    // Guards against every plane having been skipped, which would leave the checks in the loop
    // without effect.
    EXPECT_GT(planes_listed, 0);
    const std::regex plane_line(
        R"(  Reciprocal plane #  1  basis indices: \(( +-?\d+){3}\)  \(( +-?\d+){3}\)    uvw =\[( +-?\d+){3}\])");
    EXPECT_TRUE(std::regex_search(listing, plane_line)) << listing;
    EXPECT_TRUE(std::regex_search(
        listing, std::regex(R"( => Number of spot \+ inter-spot vectors: +\d+\n)")));
    EXPECT_TRUE(
        std::regex_search(listing, std::regex(R"( => There are +\d+ non-parallel vectors\n)")));
    EXPECT_TRUE(std::regex_search(
        listing, std::regex(R"( => A total of +\d+ different cells has been found\n)")));
    EXPECT_TRUE(std::regex_search(listing, std::regex(R"(Niggli Cell: ( +-?\d+\.\d{4}){6}\n)")));
  }
}

TEST(Oculane_Cell_Search, NothingToIndexLeavesTheStateAsItWas) {
  const auto series = Read_Series();
  ASSERT_FALSE(series.empty());
  Load_Series(series[0], 2.0f);
  Viewer_State& s = State();
  // The points stay in the list and are only hidden. The zero counts expected below show that the
  // search takes visible points alone.
  for (std::size_t i = 0; i < s.Point_Visible.size(); ++i) s.Point_Visible[i] = false;
  const auto cell = s.Cells[0];
  std::ostringstream out;
  // Starts as true, so a false afterwards must have been set by the search itself.
  bool found = true;
  SEARCH_SHORTEST_VECTORS(found, out);
  EXPECT_FALSE(found);
  EXPECT_EQ(s.Cells[0].lengths, cell.lengths);
  EXPECT_EQ(out.str(),
            " => Number of spot + inter-spot vectors:      0\n"
            " => There are      0 non-parallel vectors\n"
            " => A total of    0 different cells has been found\n");
  // One plane only: its vectors are coplanar, so no basis is found.
  Load_Series(series[0], 2.0f);
  for (int q = 1; q < s.N_ED_Planes; ++q)
    s.ED_Planes[static_cast<std::size_t>(q)].Plane_Active = false;
  std::ostringstream quiet, out2;
  // The points must be laid out again after the flags change, since the list still holds those of
  // the planes just switched off.
  GEN_CARTESIAN_ED(s.ED_Planes, s.N_ED_Planes, s.D_min, nullptr, quiet);
  SEARCH_SHORTEST_VECTORS(found, out2);
  EXPECT_FALSE(found);
  EXPECT_NE(out2.str().find(" => A total of    0 different cells has been found"),
            std::string::npos);
}

TEST(Oculane_Cell_Search, ACellFromThreeReflections) {
  ORBX_Cell::Cell_Type cell;
  Mat3 t{};
  bool ok = false;
  std::string message;
  // The third reflection is 0 0 2 at length 0.4, so c* = 0.4/2 = 0.2. All three reciprocal axes
  // are then 0.2 long and at right angles, which gives a cube of edge 5.
  GET_CELL_FROM_3REFLECTIONS(0.2f, 0.2f, 0.4f, 90, 90, 90, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, cell, t,
                             ok, message);
  ASSERT_TRUE(ok) << message;
  for (float a : cell.lengths) EXPECT_NEAR(a, 5.0f, 1e-3f);
  for (float a : cell.angles) EXPECT_NEAR(a, 90.0f, 1e-2f);
  // Angles to x and y that leave no z component, and coplanar indices.
  GET_CELL_FROM_3REFLECTIONS(0.2f, 0.2f, 0.2f, 30, 30, 90, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, cell, t,
                             ok, message);
  // Two angles of 30 to perpendicular axes are impossible: cos² 30 twice makes 1.5, leaving -0.5
  // for the square of the z component.
  EXPECT_FALSE(ok);
  EXPECT_FALSE(message.empty());
  // The third index triple is the sum of the first two, so the index matrix has determinant 0 and
  // cannot be inverted.
  GET_CELL_FROM_3REFLECTIONS(0.2f, 0.2f, 0.2f, 90, 90, 90, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, cell, t,
                             ok, message);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(message.empty());
}

}  // namespace

namespace {

// ---- the spots about a reflection and their grid ------------------------------------------

TEST(Oculane_Contour, TheGridEqualsScipysLinearGriddingInsideTheHull) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/contour_grid.txt");
  ASSERT_TRUE(in.good());
  INIT_GLOBAL_PARAMETERS();
  Viewer_State& s = State();
  s.Spot_List.clear();
  std::array<float, 4> range{};
  std::vector<double> expected;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string word;
    is >> word;
    if (word == "spot") {
      // Only four of the seven values matter here: the indices at 0 to 2 and the height to be
      // gridded at 6. The rest stay 0.
      std::array<float, 7> p{};
      is >> p[0] >> p[1] >> p[2] >> p[6];
      s.Spot_List.push_back(p);
    } else if (word == "range") {
      for (float& v : range) is >> v;
    } else if (word == "node") {
      std::string v;
      is >> v;
      // The word nan marks a node outside the hull of the spots, where linear interpolation has no
      // value.
      expected.push_back(v == "nan" ? std::nan("") : std::stod(v));
    }
  }
  s.N_Spots = static_cast<int>(s.Spot_List.size());
  s.View_Axis = 2;
  const std::vector<Vec3> spots = Contour_Spots({1, 0, -2});
  ASSERT_EQ(spots.size(), 60u);  // the three beyond the windows are left out
  ASSERT_EQ(expected.size(), 2500u);
  std::vector<float> grid;
  // Nodes outside the hull get the fill value -100000, which is compared exactly below.
  Grid_Spots_Linear(spots, 50, 50, range, -100000.0f, grid);
  int inside = 0;
  for (std::size_t k = 0; k < 2500; ++k) {
    if (std::isnan(expected[k])) {
      EXPECT_EQ(grid[k], -100000.0f) << "node " << k;
    } else {
      ++inside;
      // The tolerance is relative for large values and absolute for small ones: 0.5 at a value of
      // 500, and 0.001 at anything up to 1.
      EXPECT_NEAR(grid[k], expected[k], 1e-3 * std::max(1.0, std::fabs(expected[k])))
          << "node " << k;
    }
  }
  // Ensures that a good part of the 2500 nodes were compared as interpolated values and not just
  // as fill.
  EXPECT_GT(inside, 1500);
  // The zone view gathers nothing; collinear points give no triangle.
  s.View_Axis = 4;
  EXPECT_TRUE(Contour_Spots({1, 0, -2}).empty());
  // The three points lie on one diagonal, so all 25 nodes must hold the fill value -1.
  Grid_Spots_Linear({{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}, 5, 5, {0, 2, 0, 2}, -1.0f, grid);
  for (float v : grid) EXPECT_EQ(v, -1.0f);
}

TEST(Oculane_Contour, TheWindowsBoundsAreInclusiveAndTheListStopsAtAThousand) {
  INIT_GLOBAL_PARAMETERS();
  Viewer_State& s = State();
  s.View_Axis = 3;
  // About (1, 0, 0) the window reaches 0.5 in h and k and 0.05 in l. The first two spots lie
  // exactly on its bounds and count; 1.51 and 0.051 lie just beyond and do not.
  s.Spot_List = {{1.5f, 0.0f, 0.05f, 0, 0, 0, 7},
                 {0.5f, -0.5f, -0.05f, 0, 0, 0, 8},
                 {1.51f, 0.0f, 0.0f, 0, 0, 0, 9},
                 {1.0f, 0.0f, 0.051f, 0, 0, 0, 9}};
  s.N_Spots = 4;
  const auto two = Contour_Spots({1, 0, 0});
  ASSERT_EQ(two.size(), 2u);
  // A gathered spot holds its two in-plane indices and, as third component, the value at index 6
  // of the list entry, here 8.
  Expect_Near(two[1], {0.5f, -0.5f, 8.0f}, 0.0f, "second spot");
  // All 1200 equal spots lie inside the window and repeats are not merged, so the result of 1000
  // comes from the upper bound alone.
  s.Spot_List.assign(1200, {1.0f, 0.0f, 0.0f, 0, 0, 0, 1});
  s.N_Spots = 1200;
  EXPECT_EQ(Contour_Spots({1, 0, 0}).size(), 1000u);
}

}  // namespace
