// Contours and iso-surfaces of the reference map against scikit-image, the
// atom cluster, the view turns, and the settings and directory files.
#include <cmath>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "fourier/fourier/tests/fourier_test_support.h"
#include "fourier/gharmesk/isosurface.h"
#include "fourier/gharmesk/sections.h"
#include "fourier/gharmesk/settings_files.h"
#include "fourier/gharmesk/tests/gharmesk_test_support.h"
#include "geometry_maps/orbx_density_grids.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace GHarmesk;
using namespace GHarmesk_Test;
using Fourier_Test::Scratch_Dir;
using Fourier_Test::Write_File;

// Checks what is drawn from the map, namely contour lines, the iso-surface and the atom cluster,
// and the files that keep settings and the last directory. Contours and surface are compared as
// sets of rounded positions, because the order and repetition of points differ between
// implementations. The surface tests choose a sigma level, rebuild the mesh in the session and
// carry the vertices back to fractional coordinates, where Periodic_Value gives an independent
// density. The file tests write text, read it into a second view and compare the two.
TEST(Contours, EdgeCrossingsOfTheLibraryEqualFindContours) {
  GHarmesk_Session s;
  Load_Reference_Map(s);
  const auto& B = s.Map.Rho_Box;
  std::vector<float> layer, x, y;
  // The plane k = 3 is laid out with i fastest, and x and y count grid steps from 0, so crossings
  // come out in grid steps.
  for (int j = 1; j <= 11; ++j)
    for (int i = 1; i <= 13; ++i) layer.push_back(B(i, j, 3));
  for (int i = 0; i < 13; ++i) x.push_back(static_cast<float>(i));
  for (int j = 0; j < 11; ++j) y.push_back(static_cast<float>(j));
  const std::vector<float> level{0.3f};
  int count = 0;
  std::vector<ORBX_Density_Grids::Contour_Point> points;
  ORBX_Density_Grids::Contour_Lines(layer, 1, 13, 1, 11, x, y, level, count, points);
  std::set<std::pair<long, long>> ours;
  for (const auto& p : points) {
    // A crossing on a grid edge has one whole-number coordinate. Points inside a grid cell are
    // dropped, since find_contours gives edge crossings only.
    const bool on_edge = std::fabs(p[0] - std::round(p[0])) < 1e-5f || std::fabs(p[1] - std::round(p[1])) < 1e-5f;
    if (on_edge) ours.insert({std::lround(p[0] * 1e4), std::lround(p[1] * 1e4)});
  }
  const auto ref = Reference_Blocks().at("contour");
  std::set<std::pair<long, long>> theirs;
  // The block is a flat list of x, y pairs.
  for (std::size_t k = 0; k + 1 < ref.size(); k += 2)
    theirs.insert({std::lround(ref[k] * 1e4), std::lround(ref[k + 1] * 1e4)});
  ASSERT_EQ(theirs.size(), 46u);
  // Positions agree to the rounding of the keys (1e-4 grid steps).
  std::size_t matched = 0;
  for (const auto& t : theirs)
    for (const auto& o : ours)
      if (std::labs(t.first - o.first) <= 1 && std::labs(t.second - o.second) <= 1) {
        // One key unit of slack is allowed because nearly equal positions may round to
        // neighbouring keys; the break counts each reference point once.
        ++matched;
        break;
      }
  EXPECT_EQ(matched, theirs.size());
  // Equal sizes also rule out extra crossings, which the matching above would not notice.
  EXPECT_EQ(ours.size(), theirs.size());
}

// Trilinear interpolation in the periodic map at the fractional point f, written apart from the
// library so that it can serve as a check. Along an axis of 12 points, f = 0.99 gives g = 11.88:
// the neighbours are 11 and, wrapped, 0, with weights 0.12 and 0.88.
float Periodic_Value(const ORBX_Density_Grids::Map_Values& R, Vec3 f) {
  const int n[3] = {R.nx, R.ny, R.nz};
  int k0[3], k1[3];
  float t[3];
  for (int a = 0; a < 3; ++a) {
    const float g = (f[a] - std::floor(f[a])) * static_cast<float>(n[a]);
    // A tiny negative f can round to exactly 1 after the subtraction, which makes g equal to n;
    // the remainder brings that back to 0.
    k0[a] = static_cast<int>(std::floor(g)) % n[a];
    k1[a] = (k0[a] + 1) % n[a];
    t[a] = g - std::floor(g);
  }
  float v = 0;
  for (int c = 0; c < 8; ++c) {
    // The three bits of c choose the lower or upper neighbour on each axis; c = 5 takes upper,
    // lower, upper. The eight weights add up to 1.
    const int b[3] = {c >> 2 & 1, c >> 1 & 1, c & 1};
    float w = 1;
    for (int a = 0; a < 3; ++a) w *= b[a] ? t[a] : 1 - t[a];
    v += w * R(1 + (b[0] ? k1[0] : k0[0]), 1 + (b[1] ? k1[1] : k0[1]), 1 + (b[2] ? k1[2] : k0[2]));
  }
  return v;
}

TEST(Isosurface, VerticesLieOnTheLevelAndMatchMarchingCubes) {
  GHarmesk_Session s;
  Load_Reference_Map(s);
  // The level is given in sigmas above the mean, so this is the value that puts the surface at
  // density 0.5.
  s.View.Iso_Sigma_Level = (0.5f - s.Map.Rho_Mean) / s.Map.Rho_Sigma;
  Rebuild_Iso_Mesh(s);
  const Iso_View& iso = s.Iso;
  ASSERT_GT(iso.Iso_Vertex_Count, 0);
  // Three vertices in a row make one triangle, and corners shared by triangles are stored again
  // for each.
  ASSERT_EQ(iso.Iso_Vertex_Count % 3, 0);
  const float range = s.Map.Rho_Max - s.Map.Rho_Min;
  std::set<std::array<long, 3>> unique;
  for (int i = 0; i < iso.Iso_Vertex_Count; ++i) {
    const auto& p = iso.Iso_Vertices[static_cast<std::size_t>(i)];
    // The vertices are kept relative to Iso_Centre, which has to be added before the change to
    // fractional coordinates.
    const Vec3 X{p[0] + iso.Iso_Centre[0], p[1] + iso.Iso_Centre[1], p[2] + iso.Iso_Centre[2]};
    const Vec3 f = Cartesian_To_Frac(s.Input.Cell, X);
    ASSERT_NEAR(Periodic_Value(s.Map.Rho, f), 0.5f, 1e-3f * range) << i;
    Vec3 w{};
    // A coordinate that wraps to just below 1 is the same place as 0; without this, points on
    // opposite faces would be counted twice.
    for (int a = 0; a < 3; ++a) w[a] = Wrap_Unit(f[a]) >= 0.99999f ? 0.0f : Wrap_Unit(f[a]);
    unique.insert({std::lround(w[0] * 1e4), std::lround(w[1] * 1e4), std::lround(w[2] * 1e4)});
  }
  // marching_cubes on the closed grid, without the far faces that repeat
  // the near ones.
  const double reference = Reference_Blocks().at("marching_cubes")[2];
  // The number of distinct vertices is compared within 5 %, not exactly.
  EXPECT_NEAR(static_cast<double>(unique.size()), reference, 0.05 * reference) << unique.size();
  // The window has 20 % margins around the vertices.
  float xmin = 1e30f, xmax = -1e30f;
  for (const auto& p : iso.Iso_Vertices) {
    xmin = std::min(xmin, p[0]);
    xmax = std::max(xmax, p[0]);
  }
  EXPECT_NEAR(s.View.Plot_Xmin, xmin - 0.2f * (xmax - xmin), 1e-4f);
}

TEST(Isosurface, DragsTurnAndZoomInPlace) {
  GHarmesk_Session s;
  Load_Reference_Map(s);
  Rebuild_Iso_Mesh(s);
  const auto before = s.Iso.Iso_Vertices;
  Zoom_Iso_View(s, 1.05f);
  // Every 97th vertex is enough of a sample here.
  for (std::size_t i = 0; i < before.size(); i += 97)
    EXPECT_FLOAT_EQ(s.Iso.Iso_Vertices[i][1], before[i][1] * 1.05f);
  Zoom_Iso_View(s, 1.0f / 1.05f);
  // Two opposite turns about the same axis have to bring back both the vertices and the axes.
  Turn_Iso_View(s, 1, 30.0f);
  Turn_Iso_View(s, 1, -30.0f);
  for (std::size_t i = 0; i < before.size(); i += 97)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.Iso.Iso_Vertices[i][k], before[i][k], 1e-4f);
  EXPECT_NEAR(s.Iso.Iso_Axes[0][0], 1.0f, 1e-6f);
  // The index falls from 95 at the low end to 83 at the high end, so the middle gives 95 - 6 = 89;
  // a value below the range is held at 95.
  EXPECT_EQ(Level_Colour_Index(0.0f, 0.0f, 1.0f), 95);
  EXPECT_EQ(Level_Colour_Index(1.0f, 0.0f, 1.0f), 83);
  EXPECT_EQ(Level_Colour_Index(-1.0f, 0.0f, 1.0f), 95);
  EXPECT_EQ(Level_Colour_Index(0.5f, 0.0f, 1.0f), 89);
}

TEST(Isosurface, BoxLimitsTheSurface) {
  GHarmesk_Session s;
  Load_Reference_Map(s);
  s.View.Iso_Box_Active = true;
  // Low and high limits in pairs for a, b and c, as fractions of the cell.
  s.Iso.Iso_Box = {0.2f, 0.6f, 0.1f, 0.5f, 0.0f, 0.5f};
  s.View.Iso_Sigma_Level = (0.5f - s.Map.Rho_Mean) / s.Map.Rho_Sigma;
  Rebuild_Iso_Mesh(s);
  ASSERT_GT(s.Iso.Iso_Vertex_Count, 0);
  for (const auto& p : s.Iso.Iso_Vertices) {
    const Vec3 f = Cartesian_To_Frac(
        s.Input.Cell, {p[0] + s.Iso.Iso_Centre[0], p[1] + s.Iso.Iso_Centre[1], p[2] + s.Iso.Iso_Centre[2]});
    // The slack takes up the rounding of the way to Cartesian coordinates and back.
    EXPECT_GE(f[0], 0.2f - 1e-4f);
    EXPECT_LE(f[0], 0.6f + 1e-4f);
    // On the box re-sampled from the map.
    EXPECT_NEAR(Periodic_Value(s.Map.Rho, f), 0.5f, 0.1f);
  }
}

TEST(Cluster, EntriesOutOfRangeAreSkippedNamingTheLine) {
  GHarmesk_Session s;
  Load_Reference_Map(s);
  ORBX_Space_Groups::Set_SpaceGroup("P 63", s.Input.SpG);
  ORBX_Atoms::Allocate_Atom_List(2, s.Input.Atoms);
  s.Input.Atoms.atom[0].x = {0.1f, 0.2f, 0.3f};
  s.Input.Atoms.atom[1].x = {0.4f, 0.1f, 0.0f};
  const std::vector<std::string> lines{"! cluster",  "1 1 1 2", "2 2 2 1 9",
                                       "3 1 0",      "1 7 0",   "2 1 11 1 1 1 1 1 1 1 1 1 1 1",
                                       "1 3 0"};
  std::vector<std::string> warnings;
  Read_Cluster_Lines(lines, "c.enl", s, warnings);
  ASSERT_EQ(s.Iso.Cluster_Links.size(), 3u);
  EXPECT_TRUE(s.View.Iso_Frame_Fixed);
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_EQ(warnings[0], "c.enl, line 4: atom 3 is not in the atom list; skipped");
  EXPECT_EQ(warnings[1], "c.enl, line 5: operator 7 is not in the space group; skipped");
  EXPECT_NE(warnings[2].find("line 6: the neighbour count"), std::string::npos);
  // This warning comes last although its line is early: a neighbour may be a later entry, so the
  // links are checked after all lines are read.
  EXPECT_EQ(warnings[3], "c.enl, line 3: neighbour 9 is not an entry of the cluster; skipped");
  EXPECT_EQ(s.Iso.Cluster_Links[1].Neighbours, std::vector<int>{1});
  // Entry 2: operator 2 of P 63 on atom 2; the cluster is centred.
  Vec3 c{};
  for (const Vec3& p : s.Iso.Cluster_Cart)
    for (int k = 0; k < 3; ++k) c[k] += p[k];
  for (float x : c) EXPECT_NEAR(x, 0.0f, 1e-5f);
  // One line: nothing changes.
  Read_Cluster_Lines({"! only"}, "d.enl", s, warnings);
  EXPECT_EQ(s.Iso.Cluster_Links.size(), 3u);
}

TEST(Settings_Files, RoundTripAndTheOddShapes) {
  Map_View v;
  Default_Level_Styles(v);
  v.Background_Colour = 0x102030;
  v.Foreground_Colour = 0xFFFFFF;
  v.Colour_Set = 3;
  for (int i = 0; i < Max_Levels; ++i) {
    // Types run through 1 to 4 and widths through 1 to 5, so a mix-up of the two columns or a
    // shift by one level would show.
    v.User_Colours[static_cast<std::size_t>(i)] = {i * 10, 255 - i, 7};
    v.Level_Style[static_cast<std::size_t>(i)].Line_Type = 1 + i % 4;
    v.Level_Style[static_cast<std::size_t>(i)].Line_Width = 1 + i % 5;
  }
  const std::string text = Settings_Text(v, "firefox");
  // The browser's name takes its whole field and is read back without it.
  EXPECT_TRUE(Fourier_Test::Contains(text, "\n  Browser = firefox" + std::string(162 - 7, ' ') + "\n"))
      << text;
  Map_View back;
  Default_Level_Styles(back);
  std::string browser;
  Read_Settings_Lines(Fourier_Test::Lines(text), back, browser);
  EXPECT_EQ(back.Background_Colour, v.Background_Colour);
  EXPECT_EQ(back.Colour_Set, 3);
  EXPECT_EQ(back.User_Colours, v.User_Colours);
  for (int i = 0; i < Max_Levels; ++i) {
    EXPECT_EQ(back.Level_Style[i].Line_Type, v.Level_Style[i].Line_Type);
    EXPECT_EQ(back.Level_Style[i].Line_Width, v.Level_Style[i].Line_Width);
  }
  EXPECT_EQ(browser, "firefox");
  // Set 4 reads no level lines; a short file keeps the remaining levels.
  Map_View odd;
  Default_Level_Styles(odd);
  // The comment lines before the set number are skipped, and the "3 3" after set 4 is left unread.
  Read_Settings_Lines({"! c", "1 2", "!", "4", "3 3"}, odd, browser);
  EXPECT_EQ(odd.Colour_Set, 4);
  EXPECT_EQ(odd.Level_Style[0].Line_Type, 0);
  Map_View shortfile;
  Default_Level_Styles(shortfile);
  // Once the set number is read, a comment line takes the place of a level: it stands for the
  // second one, whose type stays 0. The third level has no line and keeps its width of 1.
  Read_Settings_Lines({"1 2", "2", "3 4", "! comment read as a level"}, shortfile, browser);
  EXPECT_EQ(shortfile.Level_Style[0].Line_Type, 3);
  EXPECT_EQ(shortfile.Level_Style[1].Line_Type, 0);
  EXPECT_EQ(shortfile.Level_Style[2].Line_Width, 1);
}

TEST(Settings_Files, OneFileUnderHomeAndTheLastDirectory) {
  const auto home = Scratch_Dir();
  const char* old = std::getenv("HOME");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("HOME", home.c_str(), 1);
  Map_View v;
  Default_Level_Styles(v);
  v.Colour_Set = 2;
  v.Level_Style[4].Line_Type = 3;
  ASSERT_TRUE(Write_GHarmesk_Settings(v, "b"));
  EXPECT_TRUE(std::filesystem::exists(home / ".qvx" / "gharmesk.set"));
  Map_View back;
  std::string browser;
  Read_GHarmesk_Settings(back, browser);
  EXPECT_EQ(back.Colour_Set, 2);
  EXPECT_EQ(back.Level_Style[4].Line_Type, 3);

  // There is no directory file in the new home yet, so no directory is returned.
  EXPECT_FALSE(Last_Working_Directory());
  ASSERT_TRUE(Write_Directory_File());
  EXPECT_EQ(*Last_Working_Directory(), std::filesystem::current_path().string());
  // Another key and an empty LastDirectory are passed over, and the blank inside the path is kept.
  Write_File(home / ".qvx" / "wkn.set", "Other = 1\nLastDirectory =   \nLastDirectory = /tmp/x y\n");
  EXPECT_EQ(*Last_Working_Directory(), "/tmp/x y");
  if (old) setenv("HOME", saved.c_str(), 1);
}

}  // namespace
