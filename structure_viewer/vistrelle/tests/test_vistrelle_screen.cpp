// Vistrelle on a real X server (xvfb-run) with Mesa's renderer: the
// pictures of scenes read back from the OpenGL pane at the projected places
// of their atoms, bonds, cell edges and moments, before and after a drag;
// the command line, Open, Reload, Close, continuous reading, Export
// Graphics and the manual.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "structure_viewer/vistrelle/vistrelle_dialogs.h"
#include "structure_viewer/vistrelle/vistrelle_window.h"
#include "structure_viewer/vistrelle/vtl_reader.h"
#include "support/pixel_checks.h"
#include "support/test_files.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
namespace vs = Vtl_Scene;
using Scene_Lists::Vec3;
using Vistrelle::Viewer;

// Rock salt seen down c, one layer of atoms (the box is thin along c):
// Na red, Cl in its table green, white background, grey cell.
const char* Rock_Salt =
    "CELL 5.64 5.64 5.64 90 90 90\n"
    "SPACEG F m -3 m\n"
    "BOX -0.1 1.1 -0.1 1.1 -0.1 0.1\n"
    "BKG 1 1 1 1\n"
    "ATOM Na1 NA 0 0 0 RADIUS 0.8 COLOR 1 0 0 1\n"
    "ATOM Cl1 CL 0.5 0.5 0.5\n"
    "BOND Na1 Cl1 0.0 3.0\n";

// One moment of 2 along a at the cell centre, drawn blue; no sphere.
const char* One_Moment =
    "CELL 4 4 4 90 90 90\nBKG 1 1 1 1\n{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
    "MATOM Fe1 Fe 0.5 0.5 0.5 NODISPLAY\nSKP 1 1 2 0 0 0 0 0 0 COLOR 0 0 1 1\n}\n";

fs::path Write(const fs::path& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name) << text;
  return dir / name;
}

struct Point {
  double x, y;  // pane pixels from the top left corner
};

// Where the scene's drawing puts a Cartesian point (relative to nothing:
// the box centre is taken off here), and how many pixels an angstrom is.
Point Project(const vs::Scene& s, const Vec3& cart) {
  const Vec3& c = s.Box_Centre;
  const Vec3 d{cart[0] - c[0], cart[1] - c[1], cart[2] - c[2]};
  const vs::Matrix4& m = s.View.Rotation;
  double r[2];
  for (int i = 0; i < 2; ++i) r[i] = m[i] * d[0] + m[4 + i] * d[1] + m[8 + i] * d[2];
  const auto vp = vs::Scene_Viewport(s.View);
  const double h = vs::View_Half_Width(s);
  const double gx = vp[0] + (r[0] / h + 1) / 2 * vp[2];
  const double gy = vp[1] + (r[1] / h + 1) / 2 * vp[3];
  return {gx, s.View.Window_Height - gy};
}
double Pixels_Per_Angstrom(const vs::Scene& s) {
  return vs::Scene_Viewport(s.View)[2] / (2 * vs::View_Half_Width(s));
}

enum class Hue { Red, Green, Blue, Grey, White, Other };
Hue Hue_Of(const wk::Colour& c) {
  const int r = c.red, g = c.green, b = c.blue;
  if (r > 235 && g > 235 && b > 235) return Hue::White;
  if (r > 150 && g < 90 && b < 90) return Hue::Red;
  if (g > 150 && r < 90 && b < 90) return Hue::Green;
  if (b > 150 && r < 90 && g < 90) return Hue::Blue;
  if (std::abs(r - g) < 20 && std::abs(g - b) < 20 && r > 60 && r < 200) return Hue::Grey;
  return Hue::Other;
}
const char* Name(Hue h) {
  static const char* names[] = {"red", "green", "blue", "grey", "white", "other"};
  return names[static_cast<int>(h)];
}

// The hue at a point, or at one of its neighbours within `reach` pixels
// when the wanted hue is there (lines are smoothed over a pixel or two).
::testing::AssertionResult Hue_At(const seam::Image& img, Point p, Hue want, int reach = 0) {
  const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (Hue_Of(img.At(x + dx, y + dy)) == want) return ::testing::AssertionSuccess();
  const wk::Colour c = img.At(x, y);
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << c.red << ", "
                                       << c.green << ", " << c.blue << "), not " << Name(want);
}

// Every sphere of the scene's atoms inside the box, with its hue.
struct Sphere {
  Vec3 cart;
  float radius;
  Hue hue;
};
std::vector<Sphere> Spheres(const vs::Scene& s) {
  std::vector<Sphere> out;
  for (const auto& n : s.Atoms.Nodes())
    for (const Vec3& q : vs::Site_Images_In_Box(s, n.Entry))
      out.push_back({vs::Scene_Frac_To_Cart(s, q),
                     static_cast<float>(n.Entry.Radius * vs::Sphere_Radius),
                     n.Entry.Species == "NA" ? Hue::Red : Hue::Green});
  return out;
}

// Each sphere shows its species' colour off its centre (away from the
// highlight of the light and from the lines through its centre).
void Expect_Sphere_Colours(const vs::Scene& s, const seam::Image& img, const char* when) {
  const auto spheres = Spheres(s);
  ASSERT_EQ(spheres.size(), 9u) << when;
  for (const Sphere& sp : spheres) {
    const Point c = Project(s, sp.cart);
    const double off = 0.45 * sp.radius * Pixels_Per_Angstrom(s);
    EXPECT_TRUE(Hue_At(img, {c.x + off, c.y - off}, sp.hue)) << when << " sphere at " << sp.cart[0]
                                                             << " " << sp.cart[1];
  }
}

class Vistrelle_Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    seam::Clear_Records();
    dir_ = Test_Files::Temp_Dir("vistrelle");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Vistrelle_Screen, RockSaltColoursCellBondsAndATrackballDrag) {
  const fs::path file = Write(dir_, "rocksalt.vtl", Rock_Salt);
  seam::Image before, after;
  vs::Scene at_start, at_end;
  int w = 0, h = 0;
  vs::Quaternion expected{};
  seam::Script_Action([&] {
    before = seam::Grab_GL(0);
    at_start = Viewer().Scene;
    w = wk::Drawing_Width(0);
    h = wk::Drawing_Height(0);
  });
  // A drag to the right across the middle: 60 degrees about the vertical.
  seam::Script_Action([&] {
    const int d = static_cast<int>(std::lround(60.0 / 112.5 / 2 * w / 2));
    const int x1 = w / 2 - d, x2 = w / 2 + d, y = h / 2;
    expected = vs::Trackball_Rotation(vs::Trackball_Project(x1, y, w, h),
                                      vs::Trackball_Project(x2, y, w, h));
    seam::Send_Mouse(0, seam::Mouse_Action::Press, x1, y);
    seam::Send_Mouse(0, seam::Mouse_Action::Move, x2, y);
    seam::Send_Mouse(0, seam::Mouse_Action::Release, x2, y);
  });
  seam::Script_Action([&] {
    after = seam::Grab_GL(0);
    at_end = Viewer().Scene;
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});

  ASSERT_EQ(before.width, w);
  ASSERT_EQ(before.height, h);
  Expect_Sphere_Colours(at_start, before, "before the drag");
  // The grey cell along its top edges, in front of the layer of atoms.
  for (const Vec3& f : {Vec3{0.25f, 0, 1}, Vec3{0.75f, 1, 1}, Vec3{0, 0.25f, 1}, Vec3{1, 0.75f, 1}})
    EXPECT_TRUE(Hue_At(before, Project(at_start, vs::Scene_Frac_To_Cart(at_start, f)), Hue::Grey, 1))
        << "cell edge at " << f[0] << " " << f[1];
  // The bond from Na (1/2, 1/2, 0) to Cl (1/2, 0, 0): red near Na, green
  // near Cl, off the highlight along its middle.
  const double side = 0.03 * Pixels_Per_Angstrom(at_start);
  for (auto [y, hue] : {std::pair{0.43f, Hue::Red}, std::pair{0.12f, Hue::Green}}) {
    const Point p = Project(at_start, vs::Scene_Frac_To_Cart(at_start, {0.5f, y, 0}));
    EXPECT_TRUE(Hue_At(before, {p.x + side, p.y}, hue)) << "bond at y " << y;
  }
  // Between the atoms of a row, away from bonds and edges: background.
  EXPECT_TRUE(Hue_At(before, Project(at_start, vs::Scene_Frac_To_Cart(at_start, {0.25f, 0.25f, 0})),
                     Hue::White));

  // The view turned as the trackball says (60 degrees about y), and each
  // sphere shows its colour where the turned view projects it.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(at_end.View.View[i], expected[i], 1e-6);
  float angle = 0;
  Vec3 axis{};
  vs::Quaternion_To_Axis_Angle(at_end.View.View, angle, axis);
  EXPECT_NEAR(angle, 60, 0.5);
  EXPECT_NEAR(std::fabs(axis[1]), 1, 1e-4);
  Expect_Sphere_Colours(at_end, after, "after the drag");
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(before, "vistrelle_rocksalt_before.png");
    seam::Write_Png(after, "vistrelle_rocksalt_after.png");
  }
}

TEST_F(Vistrelle_Screen, AMomentArrowLiesAlongItsDirection) {
  const fs::path file = Write(dir_, "moment.vtl", One_Moment);
  seam::Image img;
  vs::Scene s;
  seam::Script_Action([&] {
    img = seam::Grab_GL(0);
    s = Viewer().Scene;
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  ASSERT_EQ(s.Magnetic_Atoms.size(), 1u);
  const Vec3 c = vs::Scene_Frac_To_Cart(s, {0.5f, 0.5f, 0.5f});
  const double px = Pixels_Per_Angstrom(s);
  // The arrow runs from -1 to 1 A along a: shaft, then head; nothing across.
  struct Probe {
    float along, across;
    Hue hue;
  };
  for (const Probe& p : {Probe{-0.8f, 0.04f, Hue::Blue}, Probe{-0.3f, 0.04f, Hue::Blue},
                         Probe{0.55f, 0.1f, Hue::Blue}, Probe{0.0f, 0.5f, Hue::White},
                         Probe{-1.3f, 0.0f, Hue::White}}) {
    const Point q = Project(s, {c[0] + p.along, c[1], c[2]});
    EXPECT_TRUE(Hue_At(img, {q.x, q.y - p.across * px}, p.hue)) << "at " << p.along;
  }
  if (::testing::Test::HasFailure()) seam::Write_Png(img, "vistrelle_moment.png");
}

TEST_F(Vistrelle_Screen, ViewportCentredInTallAndWidePanes) {
  // The frame drawn in a pane resized tall keeps the scene's centre in the
  // middle of the pane.
  const fs::path file = Write(dir_, "moment.vtl", One_Moment);
  seam::Image img;
  vs::Scene s;
  seam::Script_Resize(0, 500, 800);
  seam::Script_Action([&] {
    img = seam::Grab_GL(0);
    s = Viewer().Scene;
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  ASSERT_GT(s.View.Window_Height, s.View.Window_Width);
  const Point q = Project(s, vs::Scene_Frac_To_Cart(s, {0.5f, 0.5f, 0.5f}));
  EXPECT_NEAR(q.x, s.View.Window_Width / 2.0, 1.0);
  EXPECT_NEAR(q.y, s.View.Window_Height / 2.0, 1.0);
  EXPECT_TRUE(Hue_At(img, {q.x - 0.3 * Pixels_Per_Angstrom(s), q.y - 2}, Hue::Blue, 1));
}

// Drags by mouse mode, and the resolution of the shapes while a button is
// held, as one table of what each drag leaves.
TEST_F(Vistrelle_Screen, ZoomPanRecentreAndDragQuality) {
  const fs::path file = Write(dir_, "rocksalt.vtl", Rock_Salt);
  namespace d = Vistrelle::Dialogs;
  constexpr long long Zoom = 2, Pan = 3, Recentre = 0;
  struct Step {
    long long mode;  // the panel's mode; 0: its re-centre button
    int dy, dx;
    float zoom;
    std::array<int, 2> pan;
  };
  const Step steps[] = {
      {Zoom, 10, 0, 1.05f, {0, 0}},                        // down: smaller
      {Zoom, -10, 0, 1.05f * 0.95f, {0, 0}},               // up: larger
      {Zoom, 0, 10, 1.05f * 0.95f * 0.95f, {0, 0}},        // across
      {Pan, 7, 5, 1.05f * 0.95f * 0.95f, {5, -7}},
      {Recentre, 0, 0, 1.05f * 0.95f * 0.95f, {0, 0}},
  };
  std::vector<vs::View_State> views;
  vs::Shape_Settings held{}, released{};
  for (const Step& st : steps) {
    if (st.mode == Recentre) {
      seam::Script_Button(d::Id::Panel, d::Field::Recentre);
      seam::Script_Action([&] { views.push_back(Viewer().Scene.View); });
      continue;
    }
    seam::Script_Fill(d::Id::Panel, {d::Field::Mouse_Mode, st.mode});
    seam::Script_Action([st] {
      seam::Send_Mouse(0, seam::Mouse_Action::Press, 200, 200);
      seam::Send_Mouse(0, seam::Mouse_Action::Move, 200 + st.dx, 200 + st.dy);
    });
    seam::Script_Action([&] { held = Viewer().Scene.Shapes; });
    seam::Script_Action([st] { seam::Send_Mouse(0, seam::Mouse_Action::Release, 200 + st.dx, 200 + st.dy); });
    seam::Script_Action([&] {
      views.push_back(Viewer().Scene.View);
      released = Viewer().Scene.Shapes;
    });
  }
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  ASSERT_EQ(views.size(), std::size(steps));
  for (std::size_t i = 0; i < views.size(); ++i) {
    EXPECT_NEAR(views[i].Zoom, steps[i].zoom, 1e-6) << "step " << i;
    EXPECT_EQ(views[i].Pan, steps[i].pan) << "step " << i;
    EXPECT_EQ(views[i].View, (vs::Quaternion{1, 0, 0, 0})) << "step " << i;  // not turned
  }
  EXPECT_EQ(held.Sphere_Slices, 6);
  EXPECT_EQ(held.Bond_Slices, 2);
  EXPECT_EQ(held.Arrow_Slices, 6);
  EXPECT_EQ(released.Sphere_Slices, 20);
  EXPECT_EQ(released.Bond_Slices, 20);
}

TEST_F(Vistrelle_Screen, OpenReloadCloseAndExportGraphics) {
  const fs::path file = Write(dir_, "rocksalt.vtl", std::string(Rock_Salt) + "ROTAX 30 0 0 1\n");
  const fs::path bmp = dir_ / "picture.bmp";
  int atoms_open = 0, atoms_closed = 0, atoms_reloaded = 0;
  vs::Quaternion view_open{}, view_turned{}, view_reloaded{};
  std::string name_closed;
  vs::Scene scene;
  seam::Queue_File_Answer({file.string()});
  seam::Script_Menu_Command(Vistrelle::Command::Open);
  seam::Script_Action([&] {
    atoms_open = Viewer().Scene.Atoms.Count();
    view_open = Viewer().Scene.View.View;
    // The user turns the structure.
    vs::Apply_View_Rotation(Viewer().Scene.View, vs::Axis_Angle_To_Quaternion(20, {1, 0, 0}));
    view_turned = Viewer().Scene.View.View;
  });
  seam::Script_Menu_Command(Vistrelle::Command::Reload);
  seam::Script_Action([&] { view_reloaded = Viewer().Scene.View.View; });
  seam::Script_Menu_Command(Vistrelle::Command::Close);
  seam::Script_Action([&] {
    atoms_closed = Viewer().Scene.Atoms.Count();
    name_closed = Viewer().File_Name;
  });
  seam::Script_Menu_Command(Vistrelle::Command::Reload);
  seam::Script_Action([&] {
    atoms_reloaded = Viewer().Scene.Atoms.Count();
    scene = Viewer().Scene;
    seam::Queue_File_Answer({bmp.string()});
  });
  seam::Script_Menu_Command(Vistrelle::Command::Export_Graphics);
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({});

  EXPECT_EQ(atoms_open, 2);
  const vs::Quaternion rotax = vs::Axis_Angle_To_Quaternion(30, {0, 0, 1});
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(view_open[i], rotax[i], 1e-6);  // Open takes the file's
  EXPECT_EQ(view_reloaded, view_turned);                                   // Reload keeps the user's
  EXPECT_EQ(atoms_closed, 0);
  EXPECT_EQ(name_closed, file.string());
  EXPECT_EQ(atoms_reloaded, 2);
  // The export asks for a bitmap file and writes one of 600 x 480 pixels,
  // the scene drawn at that size: sodium red at its place, the background
  // white.
  ASSERT_EQ(seam::Shown_File_Selectors().size(), 2u);
  EXPECT_EQ(seam::Shown_File_Selectors()[1].title, "Save as Bitmap");
  EXPECT_EQ(seam::Shown_File_Selectors()[1].filter, "Bitmap file|*.bmp|");
  std::ifstream in(bmp, std::ios::binary);
  char magic[2] = {};
  in.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "BM");
  const auto read = seam::Read_Picture(bmp.string());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 600);
  EXPECT_EQ(read->height, 480);
  scene.View.Window_Width = 600;
  scene.View.Window_Height = 480;
  const Point c = Project(scene, vs::Scene_Frac_To_Cart(scene, {0.5f, 0.5f, 0}));
  const double off = 0.45 * 0.24 * Pixels_Per_Angstrom(scene);
  EXPECT_TRUE(Hue_At(*read, {c.x + off, c.y - off}, Hue::Red));
  EXPECT_TRUE(Hue_At(*read, {3, 3}, Hue::White));
  if (::testing::Test::HasFailure()) seam::Write_Png(*read, "vistrelle_export.png");
}

TEST_F(Vistrelle_Screen, ContinuousModeFollowsAFileThatIsRewritten) {
  const fs::path file = Write(dir_, "cycle.vtl", Rock_Salt);
  int reads_before = 0, reads_after = 0, atoms_after = 0;
  seam::Image img;
  vs::Scene s;
  std::vector<std::string> atom_entries;
  std::array<float, 6> box_after{};
  float zmin_shown = 0;
  // The atoms dialog stays open over the rereading; the box dialog's lower
  // z limit, typed before, holds over the file's.
  seam::Script_Menu_Command(Vistrelle::Command::Atoms);
  seam::Script_Menu_Command(Vistrelle::Command::Box_Limits);
  seam::Script_Fill(Vistrelle::Dialogs::Id::Box, {Vistrelle::Dialogs::Field::Box_Zmin, -0.3});
  seam::Script_Fill(Vistrelle::Dialogs::Id::Panel, {Vistrelle::Dialogs::Field::Continuous, true});
  seam::Script_Action([&] {
    reads_before = Viewer().Reads;
    // The next cycle's file: sodium now blue, and one atom more.
    std::string text = Rock_Salt;
    text.replace(text.find("COLOR 1 0 0 1"), 13, "COLOR 0 0 1 1");
    Write(dir_, "cycle.vtl", text + "ATOM O1 O 0.25 0.25 0.0\n");
  });
  // The program looks at the file at every poll; it reads it once it has
  // stayed unchanged over two looks.
  for (int i = 0; i < 6; ++i)
    seam::Script_Action([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(Vistrelle::Continuous_Poll_Interval + 20));
    });
  seam::Script_Action([&] {
    reads_after = Viewer().Reads;
    atoms_after = Viewer().Scene.Atoms.Count();
    img = seam::Grab_GL(0);
    s = Viewer().Scene;
    atom_entries = wk::Field_Items(Vistrelle::Dialogs::Id::Atoms, 1069);
    box_after = Viewer().Scene.Box;
    zmin_shown = wk::Field_Real(Vistrelle::Dialogs::Id::Box, Vistrelle::Dialogs::Field::Box_Zmin);
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  EXPECT_EQ(reads_after, reads_before + 1);
  EXPECT_EQ(atoms_after, 3);
  EXPECT_EQ(box_after, (std::array<float, 6>{-0.1f, 1.1f, -0.1f, 1.1f, -0.3f, 0.1f}));
  EXPECT_FLOAT_EQ(zmin_shown, -0.3f);
  // The open dialog lists the atoms of the file as read again.
  ASSERT_EQ(atom_entries.size(), 4u);
  EXPECT_NE(atom_entries[2].find("O1"), std::string::npos) << atom_entries[2];
  EXPECT_EQ(ORBX_Kit::Trim(atom_entries[3]), "-New atom-");
  ASSERT_TRUE(s.Cell);
  // The picture follows: sodium at the cell centre is blue now.
  const Point c = Project(s, vs::Scene_Frac_To_Cart(s, {0.5f, 0.5f, 0}));
  const double off = 0.45 * 0.24 * Pixels_Per_Angstrom(s);
  EXPECT_TRUE(Hue_At(img, {c.x + off, c.y - off}, Hue::Blue));
}

TEST_F(Vistrelle_Screen, BadFilesAreNamedInBoxesAndTheSceneStays) {
  const fs::path bad = Write(dir_, "bad.vtl", "CELL 4 4 x 90 90 90\nATOM O1 O 0 0 0\n");
  std::string k_lines = "CELL 6 6 6 90 90 90\n{\n";
  for (int i = 0; i < 25; ++i) k_lines += "K 0 0 0\n";
  const fs::path refused = Write(dir_, "refused.vtl", k_lines + "}\n");
  int atoms_after_refusal = 0;
  seam::Queue_File_Answer({bad.string()});
  seam::Script_Menu_Command(Vistrelle::Command::Open);
  seam::Script_Action([&] { seam::Queue_File_Answer({refused.string()}); });
  seam::Script_Menu_Command(Vistrelle::Command::Open);
  seam::Script_Action([&] { atoms_after_refusal = Viewer().Scene.Atoms.Count(); });
  // A picture chosen by mistake, and an empty file (a program that has not
  // written it yet): no scene, and no empty scene, in place of the one on
  // show.
  const fs::path binary = Write(dir_, "picture.vtl", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const fs::path empty = Write(dir_, "empty.vtl", "\n  \n");
  const std::vector<std::pair<fs::path, std::string>> not_scenes = {
      {binary, ", line 2: binary data, not the text of a scene file"},
      {empty, ": an empty file, not a scene file"}};
  std::vector<std::pair<int, std::string>> after_not_scenes;
  for (const auto& [file, box] : not_scenes) {
    seam::Script_Action([&file = file] { seam::Queue_File_Answer({file.string()}); });
    seam::Script_Menu_Command(Vistrelle::Command::Open);
    seam::Script_Action(
        [&] { after_not_scenes.emplace_back(Viewer().Scene.Atoms.Count(), wk::Field_Text(Vistrelle::Dialogs::Id::Panel, Vistrelle::Dialogs::Field::Status)); });
  }
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({(dir_ / "missing").string()});
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), 3 + not_scenes.size());
  for (std::size_t i = 0; i < not_scenes.size(); ++i) {
    EXPECT_EQ(boxes[3 + i].text,
              not_scenes[i].first.string() + not_scenes[i].second + "; the file is not read");
    // The scene of bad.vtl stays, and its name.
    EXPECT_EQ(after_not_scenes[i], (std::pair<int, std::string>{1, bad.string()}));
  }
  EXPECT_EQ(boxes[0].text, "The file " + (dir_ / "missing.vtl").string() + " cannot be opened");
  EXPECT_EQ(boxes[1].text, bad.string() + ", line 1: the CELL values cannot be read; a 10 A cubic "
                                          "cell is used\n");
  EXPECT_EQ(boxes[2].text,
            refused.string() + ", line 27: more than 24 propagation vectors; the file is not read");
  EXPECT_EQ(atoms_after_refusal, 1);  // the scene of bad.vtl stays
}

TEST(Vistrelle_Command_Line, ExtensionAndQuotes) {
  struct Case {
    const char* argument;
    const char* file;
  };
  const Case cases[] = {{"scene", "scene.vtl"},          {"scene.VTL", "scene.VTL"},
                        {"crystal.cfl", "crystal.cfl"},  {"\"my scene\"", "my scene.vtl"},
                        {"\"a b.vtl\"  ", "a b.vtl"},    {"dir.cfl/x", "dir.cfl/x"}};
  for (const Case& c : cases) EXPECT_EQ(Vistrelle::Command_Line_File(c.argument), c.file);
}

TEST(Vistrelle_Continuous, AChangedFileIsReadOnceItStaysUnchanged) {
  Vistrelle::Change_Watch w;
  const Vistrelle::File_Stamp a{10, 1}, b{12, 2}, c{14, 3};
  w.Read_Now(a);
  EXPECT_FALSE(w.Poll(a));       // unchanged since read
  EXPECT_FALSE(w.Poll(b));       // changed: seen once
  EXPECT_FALSE(w.Poll(c));       // still being written
  EXPECT_TRUE(w.Poll(c));        // unchanged over two looks: read
  EXPECT_FALSE(w.Poll(c));       // read already
  EXPECT_FALSE(w.Poll(std::nullopt));  // gone for a moment
  EXPECT_FALSE(w.Poll(c));
}

TEST_F(Vistrelle_Screen, HelpOpensTheManualAndAMissingPageIsNamed) {
  fs::create_directories(dir_ / "Html");
  fs::copy_file(fs::path(ORBX_TEST_DATA_DIR) / "Html" / "vistrelle.html",
                dir_ / "Html" / "vistrelle.html");
  std::string text;
  ::setenv("KESTRANO", dir_.string().c_str(), 1);
  seam::Script_Menu_Command(Vistrelle::Command::Manual);
  seam::Script_Action([&] {
    for (int w : wk::Child_Windows()) text += seam::Help_Text(w);
    fs::remove(dir_ / "Html" / "vistrelle.html");
  });
  seam::Script_Menu_Command(Vistrelle::Command::Manual);
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({});
  ::unsetenv("KESTRANO");
  EXPECT_NE(text.find("Vistrelle manual"), std::string::npos);
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "The help page " + (dir_ / "Html" / "vistrelle.html").string() + " cannot be shown");
}


// SrTiO3 seen down c with only its TiO6 octahedron drawn: blue faces lit
// on the outside, black edges along the projected edges, the background
// beyond the octahedron's outline.
TEST_F(Vistrelle_Screen, APolyhedronShowsItsLitFacesAndItsEdges) {
  const fs::path file = Write(
      dir_, "srtio3.vtl",
      "CELL 3.905 3.905 3.905 90 90 90 NODISPLAY\nSPACEG P m -3 m\n"
      "BOX -0.1 1.1 -0.1 1.1 -0.1 1.1\nBKG 1 1 1 1\n"
      "ATOM Sr1 SR 0 0 0 NODISPLAY\nATOM Ti1 TI 0.5 0.5 0.5 NODISPLAY\n"
      "ATOM O1 O 0.5 0.5 0 NODISPLAY\nCONN TI O 0.0 2.5 NODISPLAY\n"
      "POLY Ti1 COLOR 0 0 1 1 EDGE EDGECOL 0 0 0 RADIUS 2\n");
  seam::Image img;
  vs::Scene s;
  float line_width = 0;
  std::array<float, 4> colour{};
  seam::Script_Action([&] {
    img = seam::Grab_GL(0);
    s = Viewer().Scene;
    // The hull's edges (2 pixels, black) leave their line width and colour
    // set: only the lighting is given back.
    if (wk::Select_GL(0)) {
      glGetFloatv(GL_LINE_WIDTH, &line_width);
      glGetFloatv(GL_CURRENT_COLOR, colour.data());
      wk::Show_GL(0);
    }
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  ASSERT_EQ(s.Polyhedra.size(), 1u);
  EXPECT_EQ(line_width, 2.0f);
  EXPECT_EQ(colour, (std::array<float, 4>{0, 0, 0, 1}));
  auto at = [&](float x, float y) { return Project(s, vs::Scene_Frac_To_Cart(s, {x, y, 1.0f})); };
  for (auto [x, y] : {std::pair{0.7f, 0.6f}, {0.3f, 0.6f}, {0.35f, 0.25f}, {0.62f, 0.3f}})
    EXPECT_TRUE(Hue_At(img, at(x, y), Hue::Blue)) << "face at " << x << " " << y;
  for (auto [x, y] : {std::pair{0.88f, 0.88f}, {0.1f, 0.12f}})
    EXPECT_TRUE(Hue_At(img, at(x, y), Hue::White)) << "outside at " << x << " " << y;
  // The lit faces are bright: their normals point out, towards the light.
  const wk::Colour face = img.At(static_cast<int>(at(0.7f, 0.6f).x), static_cast<int>(at(0.7f, 0.6f).y));
  EXPECT_GT(face.blue, 170);
  // An edge from the apex to an equatorial corner, drawn black.
  bool dark = false;
  const Point e = at(0.75f, 0.5f);
  for (int dy = -2; dy <= 2; ++dy) {
    const wk::Colour c = img.At(static_cast<int>(e.x), static_cast<int>(e.y) + dy);
    dark = dark || (c.red < 60 && c.green < 60 && c.blue < 60);
  }
  EXPECT_TRUE(dark);
  if (::testing::Test::HasFailure()) seam::Write_Png(img, "vistrelle_polyhedron.png");
}

// The main window with its file and the main dialogs, one at a time, as
// the X server shows them: painted whole (the GL picture compared by the
// pane's own test) and inside the screen.
TEST_F(Vistrelle_Screen, TheWindowAndItsMainDialogsArePaintedWholeOnTheScreen) {
  namespace d = Vistrelle::Dialogs;
  const fs::path file = Write(dir_, "rocksalt.vtl", Rock_Salt);
  using Shown = Pixel_Checks::Screen_Look;
  std::vector<Shown> shown = {{"vistrelle_symmetry", d::Id::Symmetry, Vistrelle::Command::Symmetry},
                              {"vistrelle_cell", d::Id::Cell, Vistrelle::Command::Lattice_Parameters},
                              {"vistrelle_atoms", d::Id::Atoms, Vistrelle::Command::Atoms},
                              {"vistrelle_bonds", d::Id::Bonds, Vistrelle::Command::Bonds},
                              {"vistrelle_box", d::Id::Box, Vistrelle::Command::Box_Limits}};
  bool window_inside = false;
  for (Shown& k : shown) {
    seam::Script_Menu_Command(k.command);
    seam::Script_Action([&k] {
      k.picture = seam::Grab_Dialog_On_Screen(k.dialog);
      k.inside = seam::Dialog_Inside_Screen(k.dialog);
      wk::Hide_Dialog(k.dialog);
    });
  }
  std::vector<std::string> bond_captions;
  int k_list_group = 0;
  std::vector<std::string> hidden_tools{"not looked at"};
  // The drawing panel under the picture, beside which the picture still
  // has its GL pane.
  Shown panel{"vistrelle_panel", d::Id::Panel, 0};
  bool panel_with_gl = false;
  seam::Script_Action([&] {
    panel.picture = seam::Grab_Dialog_On_Screen(d::Id::Panel);
    panel.inside = seam::Dialog_Inside_Screen(d::Id::Panel);
    panel_with_gl = wk::Dialog_Shown(d::Id::Panel) && wk::Has_GL_Pane(0);
    window_inside = seam::Window_Inside_Screen(0);
    hidden_tools = seam::Tool_Buttons_Out_Of_Sight(0);
    bond_captions = seam::Laid_Out_Captions(d::Id::Bonds);
    k_list_group = seam::Field_Group(d::Id::Magnetic_Phase, Vistrelle::Dialogs::Field::K_List);
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  EXPECT_TRUE(window_inside);
  EXPECT_TRUE(panel_with_gl);
  shown.push_back(panel);
  EXPECT_TRUE(hidden_tools.empty()) << hidden_tools.front();
  EXPECT_NE(std::find(bond_captions.begin(), bond_captions.end(), "Connect by ..."), bond_captions.end());
  EXPECT_EQ(k_list_group, 1111);  // the k vectors in their group "Propagation vectors"

  for (const Shown& k : shown) {
    EXPECT_TRUE(k.inside) << k.name;
    Pixel_Checks::Expect_Painted_Whole(k.picture, k.name, fs::current_path());
  }
}

// The axis letters stand at the arrows' tips and turn with them: down c,
// the "b" is centred on the b arrow's tip and lies on its side, its stem
// across the arrow just below the tip, reaching left beyond the arrow's
// head, and no ink stands above the letter's bowl.
TEST_F(Vistrelle_Screen, TheAxisLettersLieAtTheTipsTurnedWithTheArrows) {
  const fs::path file = Write(dir_, "cell.vtl", "CELL 6 6 6 90 90 90\nBKG 1 1 1 1\nBOX -0.6 1.2 -0.6 1.2 -0.6 1.2\n");
  seam::Image img;
  vs::Scene s;
  seam::Script_Action([&] {
    img = seam::Grab_GL(0);
    s = Viewer().Scene;
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  ASSERT_TRUE(s.Cell);
  const double ppa = Pixels_Per_Angstrom(s);
  const Vec3 o = vs::Scene_Frac_To_Cart(s, s.Axes.Origin);
  const Point tip = Project(s, {o[0], o[1] + s.Axes.Length, o[2]});
  // Green pixels in a box of the picture, in angstroms from the tip (up and
  // right positive).
  auto ink = [&](double left, double right, double low, double high) {
    long n = 0;
    for (int y = static_cast<int>(tip.y - high * ppa); y <= static_cast<int>(tip.y - low * ppa); ++y)
      for (int x = static_cast<int>(tip.x + left * ppa); x <= static_cast<int>(tip.x + right * ppa); ++x)
        if (Hue_Of(img.At(x, y)) == Hue::Green) ++n;
    return n;
  };
  // The stem, 1.5 x 0.15 A below the tip, runs from 0.68 A left of it.
  const long stem = ink(-0.65, -0.35, -0.3, -0.15);
  // The bowl's top, 0.23 A above the tip; nothing higher.
  const long bowl = ink(-0.1, 0.1, 0.15, 0.3);
  const long above = ink(-0.5, 0.5, 0.4, 1.0);
  if (stem == 0 || bowl == 0 || above > 0) seam::Write_Png(img, "vistrelle_letters.png");
  EXPECT_GT(stem, 0);
  EXPECT_GT(bowl, 0);
  EXPECT_EQ(above, 0);
}

// The background and cell colours from the colour chooser (its red, green
// and blue over 256), and the About box of the Help menu.
TEST_F(Vistrelle_Screen, BackgroundAndCellColoursAndTheAboutBox) {
  const fs::path file = Write(dir_, "rocksalt.vtl", Rock_Salt);
  seam::Image picture;
  vs::Scene s;
  seam::Script_Action([] {
    seam::Queue_Colour_Answer(wk::Colour{0, 0, 128});
    seam::Queue_Colour_Answer(wk::Colour{255, 128, 0});
  });
  seam::Script_Menu_Command(Vistrelle::Command::Background);
  seam::Script_Menu_Command(Vistrelle::Command::Cell_Colour);
  seam::Script_Action([] { seam::Queue_Dialog_Answer({.dialog = Vistrelle::Dialogs::Id::About}); });
  seam::Script_Menu_Command(Vistrelle::Command::About);
  seam::Script_Action([&] {
    picture = seam::Grab_GL(0);
    s = Viewer().Scene;
    seam::Queue_Box_Answer(wk::Pressed_No);
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  ASSERT_EQ(seam::Shown_Colour_Choosers().size(), 2u);
  EXPECT_EQ(seam::Shown_Colour_Choosers()[0].title, "Background color");
  EXPECT_EQ(seam::Shown_Colour_Choosers()[1].title, "Change cell color");
  EXPECT_EQ(s.View.Background_Colour, (Scene_Lists::Colour{0, 0, 0.5f, 1}));
  ASSERT_TRUE(s.Cell);
  EXPECT_EQ(s.Cell->Line_Colour, (Scene_Lists::Colour{255 / 256.0f, 0.5f, 0, 1}));
  const wk::Colour corner = picture.At(2, 2);
  EXPECT_LE(corner.red + corner.green, 10);
  EXPECT_NEAR(corner.blue, 128, 3);
  // The About dialog, then the question about the changed cell colour.
  ASSERT_EQ(seam::Shown_Dialogs().size(), 1u);
  EXPECT_EQ(seam::Shown_Dialogs()[0].dialog, Vistrelle::Dialogs::Id::About);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Do you want to save the changes ?");
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// The dialogs filled from the scene, and the picture after each change.
TEST_F(Vistrelle_Screen, DialogsShowTheSceneAndTheirChangesShowInThePicture) {
  namespace d = Vistrelle::Dialogs;
  namespace f = Vistrelle::Dialogs::Field;
  const fs::path file = Write(dir_, "rocksalt.vtl", Rock_Salt);
  struct Shot {
    seam::Image img;
    vs::Scene s;
  };
  std::map<std::string, Shot> shots;
  auto shot = [&](const std::string& name) {
    seam::Script_Action([&, name] { shots[name] = {seam::Grab_GL(0), Viewer().Scene}; });
  };
  std::vector<std::string> atom_items, bond_items;
  int atom_choice = -1, multiplicity = 0, rows = 0, quality = 0, lamp_red = 0, width = 0;
  std::string label, symbol;
  float a = 0, xmin = 0;
  seam::Screen_Picture screen;
  // The atoms dialog last, on top of the others.
  for (int c : {Vistrelle::Command::Symmetry, Vistrelle::Command::Lattice_Parameters,
                Vistrelle::Command::Box_Limits, Vistrelle::Command::Bonds,
                Vistrelle::Command::Graphics, Vistrelle::Command::Lamp,
                Vistrelle::Command::Magnetic_Moment, Vistrelle::Command::Atoms})
    seam::Script_Menu_Command(c);
  seam::Script_Action([&] {
    atom_items = wk::Field_Items(d::Id::Atoms, f::Atom_List);
    atom_choice = wk::Field_Choice(d::Id::Atoms, f::Atom_List);
    label = wk::Field_Text(d::Id::Atoms, f::Atom_Label);
    multiplicity = static_cast<int>(wk::Field_Integer(d::Id::Atoms, f::Atom_Multiplicity));
    symbol = wk::Field_Text(d::Id::Symmetry, f::Symbol);
    rows = wk::Grid_Rows(d::Id::Symmetry, f::Generators);
    a = wk::Field_Real(d::Id::Cell, f::Cell_A);
    xmin = wk::Field_Real(d::Id::Box, f::Box_Xmin);
    bond_items = wk::Field_Items(d::Id::Bonds, f::Bond_List);
    quality = static_cast<int>(wk::Field_Integer(d::Id::Graphics, f::Quality));
    lamp_red = static_cast<int>(wk::Field_Integer(d::Id::Lamp, f::Lamp_Red));
    width = static_cast<int>(wk::Field_Integer(d::Id::Moment, f::Arrow_Width));
    screen = seam::Grab_Dialog_On_Screen(d::Id::Atoms);
  });
  shot("start");
  // Chlorine's own colour from the trackbars, then back to the table's.
  seam::Script_Fill(d::Id::Atoms, {f::Atom_Colour_Choice, 2LL});
  for (auto [bar, v] : {std::pair{f::Atom_Red, 0LL}, {f::Atom_Green, 0LL}, {f::Atom_Blue, 100LL}})
    seam::Script_Fill(d::Id::Atoms, {bar, v});
  shot("blue chlorine");
  seam::Script_Fill(d::Id::Atoms, {f::Atom_Colour_Choice, 1LL});
  shot("table chlorine");
  // A new atom, then deleted.
  seam::Script_Fill(d::Id::Atoms, {f::Atom_List, 3LL});
  seam::Script_Fill(d::Id::Atoms, {f::Atom_Label, std::string("K1")});
  seam::Script_Fill(d::Id::Atoms, {f::Atom_Symbol, std::string("K")});
  seam::Script_Fill(d::Id::Atoms, {f::Atom_X, 0.25});
  seam::Script_Fill(d::Id::Atoms, {f::Atom_Y, 0.25});
  seam::Script_Fill(d::Id::Atoms, {f::Atom_Z, 0.0});
  seam::Script_Fill(d::Id::Atoms, {f::Atom_Shown, true});
  seam::Script_Fill(d::Id::Atoms, {f::Atom_Radius, 0.5});
  seam::Script_Button(d::Id::Atoms, f::Atom_Insert);
  shot("inserted");
  seam::Script_Button(d::Id::Atoms, f::Atom_Delete);
  shot("deleted");
  // The bond deleted, then inserted by labels.
  seam::Script_Fill(d::Id::Bonds, {f::Bond_List, 1LL});
  seam::Script_Button(d::Id::Bonds, f::Bond_Delete);
  shot("no bond");
  seam::Script_Fill(d::Id::Bonds, {f::Bond_List, 1LL});
  seam::Script_Fill(d::Id::Bonds, {f::Bond_By, 2LL});
  seam::Script_Fill(d::Id::Bonds, {f::Bond_Name1, std::string("Na1")});
  seam::Script_Fill(d::Id::Bonds, {f::Bond_Name2, std::string("Cl1")});
  seam::Script_Fill(d::Id::Bonds, {f::Bond_Dmax, 3.0});
  seam::Script_Button(d::Id::Bonds, f::Bond_Insert);
  shot("bond again");
  // A dark lamp, then coarse spheres.
  for (int bar : {f::Lamp_Red, f::Lamp_Green, f::Lamp_Blue})
    seam::Script_Fill(d::Id::Lamp, {bar, 0LL});
  shot("dark");
  seam::Script_Fill(d::Id::Graphics, {f::Quality, 6LL});
  shot("coarse");
  // The box follows its spinner; cell and group are applied.
  seam::Script_Fill(d::Id::Box, {f::Box_Xmax, 0.6});
  shot("narrow box");
  seam::Script_Fill(d::Id::Cell, {f::Cell_A, 8.0});
  seam::Script_Button(d::Id::Cell, wk::OK_Button);
  seam::Script_Fill(d::Id::Symmetry, {f::Symbol, std::string("P 1")});
  seam::Script_Button(d::Id::Symmetry, wk::OK_Button);
  int multiplicity_p1 = 0, rows_p1 = 0;
  bool shown_before = false, shown_after = true;
  seam::Script_Action([&] {
    multiplicity_p1 = static_cast<int>(wk::Field_Integer(d::Id::Atoms, f::Atom_Multiplicity));
    rows_p1 = wk::Grid_Rows(d::Id::Symmetry, f::Generators);
    shown_before = wk::Dialog_Shown(d::Id::Atoms);
    wk::Post_Message({.kind = wk::Message_Kind::Close_Request, .window = d::Id::Atoms});
  });
  shot("applied");
  seam::Script_Action([&] { shown_after = wk::Dialog_Shown(d::Id::Atoms); });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});

  // Filled from the scene.
  ASSERT_EQ(atom_items.size(), 3u);
  EXPECT_EQ(atom_items[0], "NA Na1       ");
  EXPECT_EQ(atom_items[2], "-New atom-   ");
  EXPECT_EQ(atom_choice, 2);
  EXPECT_EQ(label, "Cl1");
  EXPECT_EQ(multiplicity, 4);
  EXPECT_EQ(symbol, "F m -3 m");
  EXPECT_EQ(rows, 192);
  EXPECT_FLOAT_EQ(a, 5.64f);
  EXPECT_FLOAT_EQ(xmin, -0.1f);
  ASSERT_EQ(bond_items.size(), 2u);
  EXPECT_EQ(ORBX_Kit::Trim(bond_items[0]), "Na1--Cl1");
  EXPECT_EQ(quality, 20);
  EXPECT_EQ(lamp_red, 90);
  EXPECT_EQ(width, 27);
  // The screen shows the atoms dialog as it renders itself.
  ASSERT_GT(screen.screen.width, 100);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(screen), 0.05);

  ASSERT_EQ(shots.size(), 11u);
  auto hue = [&](const std::string& name, Vec3 frac, Hue want, double dx = 0.3) {
    const Shot& sh = shots.at(name);
    const Point p = Project(sh.s, vs::Scene_Frac_To_Cart(sh.s, frac));
    const double off = dx * Pixels_Per_Angstrom(sh.s);
    return Hue_At(sh.img, {p.x + off, p.y - off}, want);
  };
  EXPECT_TRUE(hue("start", {0.5f, 0, 0}, Hue::Green));
  EXPECT_TRUE(hue("blue chlorine", {0.5f, 0, 0}, Hue::Blue));
  EXPECT_TRUE(hue("table chlorine", {0.5f, 0, 0}, Hue::Green));
  EXPECT_EQ(shots.at("inserted").s.Atoms.Count(), 3);
  EXPECT_FALSE(hue("inserted", {0.25f, 0.25f, 0}, Hue::White, 0.03));
  EXPECT_EQ(shots.at("deleted").s.Atoms.Count(), 2);
  EXPECT_TRUE(hue("deleted", {0.25f, 0.25f, 0}, Hue::White, 0.03));
  EXPECT_TRUE(shots.at("no bond").s.Bonds.empty());
  EXPECT_TRUE(hue("no bond", {0.5f, 0.43f, 0}, Hue::White, 0.03));
  ASSERT_EQ(shots.at("bond again").s.Bonds.size(), 1u);
  EXPECT_FALSE(shots.at("bond again").s.Bonds[0].Is_Conn);
  EXPECT_TRUE(hue("bond again", {0.5f, 0.43f, 0}, Hue::Red, 0.03));
  // Sodium's red dims without the lamp's light.
  auto red_of = [&](const std::string& name) {
    const Shot& sh = shots.at(name);
    const Point p = Project(sh.s, vs::Scene_Frac_To_Cart(sh.s, {0.5f, 0.5f, 0}));
    const double off = 0.45 * 0.24 * Pixels_Per_Angstrom(sh.s);
    return sh.img.At(static_cast<int>(p.x + off), static_cast<int>(p.y - off)).red;
  };
  EXPECT_LT(red_of("dark"), red_of("bond again") - 80);
  EXPECT_EQ(shots.at("coarse").s.Shapes.Sphere_Slices, 6);
  EXPECT_GT(Pixel_Checks::Differing_Pixels(shots.at("coarse").img, shots.at("dark").img, 8), 20);
  EXPECT_FLOAT_EQ(shots.at("narrow box").s.Box[1], 0.6f);
  EXPECT_TRUE(hue("narrow box", {1.0f, 0, 0}, Hue::White));
  EXPECT_FLOAT_EQ(shots.at("applied").s.Cell->A, 8.0f);
  EXPECT_EQ(shots.at("applied").s.Group.Multiplicity, 1);
  EXPECT_EQ(multiplicity_p1, 1);
  EXPECT_EQ(rows_p1, 1);
  EXPECT_TRUE(shown_before);
  EXPECT_FALSE(shown_after);
  if (::testing::Test::HasFailure())
    for (const auto& [name, sh] : shots) seam::Write_Png(sh.img, "vistrelle_dialogs_" + name + ".png");
}

// The k vectors of the magnetic dialog, and the arrow's proportions.
TEST_F(Vistrelle_Screen, KVectorEditsAndArrowShapeChangeTheMoments) {
  namespace d = Vistrelle::Dialogs;
  namespace f = Vistrelle::Dialogs::Field;
  const fs::path file = Write(dir_, "moment.vtl", One_Moment);
  std::vector<std::string> items_start, items_after;
  seam::Image start, wide, deleted;
  vs::Scene s_start, s_deleted, s_inserted;
  seam::Script_Menu_Command(Vistrelle::Command::K_Vectors);
  seam::Script_Menu_Command(Vistrelle::Command::Magnetic_Moment);
  seam::Script_Action([&] {
    items_start = wk::Field_Items(d::Id::Magnetic_Phase, f::K_List);
    start = seam::Grab_GL(0);
    s_start = Viewer().Scene;
  });
  seam::Script_Fill(d::Id::Moment, {f::Arrow_Width, 50LL});
  seam::Script_Action([&] { wide = seam::Grab_GL(0); });
  seam::Script_Fill(d::Id::Magnetic_Phase, {f::K_List, 1LL});
  seam::Script_Button(d::Id::Magnetic_Phase, f::K_Delete);
  seam::Script_Action([&] {
    deleted = seam::Grab_GL(0);
    s_deleted = Viewer().Scene;
  });
  seam::Script_Fill(d::Id::Magnetic_Phase, {f::K_X, 0.5});
  seam::Script_Button(d::Id::Magnetic_Phase, f::K_Insert);
  seam::Script_Action([&] {
    items_after = wk::Field_Items(d::Id::Magnetic_Phase, f::K_List);
    s_inserted = Viewer().Scene;
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  ASSERT_EQ(items_start.size(), 2u);
  EXPECT_EQ(ORBX_Kit::Trim(items_start[0]), "1-   0.000  0.000  0.000");
  EXPECT_EQ(ORBX_Kit::Trim(items_start[1]), "-New k vector-");
  EXPECT_EQ(s_start.Shapes.Arrow_Head_Radius, 0.27);
  EXPECT_GT(Pixel_Checks::Differing_Pixels(wide, start, 8), 20);  // a wider head
  // The k vector gone: so are the moment sets on it and their arrow.
  EXPECT_TRUE(s_deleted.Magnetic.K_Vectors.empty());
  EXPECT_TRUE(s_deleted.Magnetic_Atoms.empty());
  const Vec3 c = vs::Scene_Frac_To_Cart(s_start, {0.5f, 0.5f, 0.5f});
  const Point q = Project(s_start, {c[0] - 0.3f, c[1], c[2]});
  EXPECT_TRUE(Hue_At(start, {q.x, q.y - 0.04 * Pixels_Per_Angstrom(s_start)}, Hue::Blue));
  EXPECT_TRUE(Hue_At(deleted, {q.x, q.y - 0.04 * Pixels_Per_Angstrom(s_start)}, Hue::White));
  ASSERT_EQ(s_inserted.Magnetic.K_Vectors.size(), 1u);
  EXPECT_EQ(s_inserted.Magnetic.K_Vectors[0], (Vec3{0.5f, 0, 0}));
  ASSERT_EQ(items_after.size(), 2u);
  EXPECT_EQ(ORBX_Kit::Trim(items_after[0]), "1-   0.500  0.000  0.000");
}

// A scene the program saved, read back.
bool Read_Saved(const fs::path& saved, vs::Scene& back) {
  std::ifstream in(saved);
  std::stringstream text;
  text << in.rdbuf();
  return Vtl_Reader::Read_Vtl_Text(text.str(), saved.filename().string(), back, true).Ok;
}

// The lattice type of the magnetic dialog centres the magnetic atoms: a body
// centring doubles their sites, each with its moment, and the saved scene
// reads back with them.
TEST_F(Vistrelle_Screen, TheMagneticLatticeTypeRebuildsTheMagneticAtoms) {
  namespace d = Vistrelle::Dialogs;
  namespace f = Vistrelle::Dialogs::Field;
  const fs::path file =
      Write(dir_, "centred.vtl",
            "CELL 5 5 5 90 90 90\nATOM Fe1 FE 0.1 0.2 0.3\n{\nLATTICE P\nK 0.5 0 0\n"
            "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,z\nMSYM -u,-v,w,0.0\n"
            "MATOM Fe1 FE 0.1 0.2 0.3\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  const fs::path saved = dir_ / "saved.vtl";
  vs::Scene primitive, centred;
  seam::Script_Menu_Command(Vistrelle::Command::K_Vectors);
  seam::Script_Action([&] { primitive = Viewer().Scene; });
  seam::Script_Fill(d::Id::Magnetic_Phase, {f::Lattice, 5LL});  // I
  seam::Script_Action([&] { centred = Viewer().Scene; });
  seam::Queue_File_Answer({saved.string()});
  seam::Script_Menu_Command(Vistrelle::Command::Save_As);
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  ASSERT_EQ(primitive.Magnetic_Atoms.size(), 1u);
  EXPECT_EQ(primitive.Magnetic_Atoms[0].Sites.size(), 2u);
  ASSERT_EQ(centred.Magnetic_Atoms.size(), 1u);
  const vs::Magnetic_Atom& m = centred.Magnetic_Atoms[0];
  EXPECT_EQ(centred.Magnetic.Lattice_Symbol, 'I');
  ASSERT_EQ(m.Sites.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.Sites[2][i], 0.6f + 0.1f * static_cast<float>(i), 1e-6f);
  ASSERT_EQ(m.Sets[0].Coefficients.size(), 4u);
  // k = (1/2, 0, 0) and the centring (1/2, 1/2, 1/2): the phase turns by a
  // quarter of a cycle.
  EXPECT_NEAR(m.Sets[0].Coefficients[2][0].real(), 0.0f, 1e-6f);
  EXPECT_NEAR(m.Sets[0].Coefficients[2][0].imag(), -1.0f, 1e-6f);
  vs::Scene back;
  ASSERT_TRUE(Read_Saved(saved, back));
  ASSERT_EQ(back.Magnetic_Atoms.size(), 1u);
  EXPECT_EQ(back.Magnetic_Atoms[0].Sites, m.Sites);
  EXPECT_EQ(back.Magnetic_Atoms[0].Sets[0].Coefficients, m.Sets[0].Coefficients);
}

// The magnetic operators dialog edits the operators of the magnetic atoms:
// deleting one takes its sites away, a new operator without its moment
// operator leaves the atom without sites until the moment operator comes,
// a text that is no operator changes nothing, and the saved scene reads
// back with the operators and sites shown.
TEST_F(Vistrelle_Screen, TheMagneticOperatorsDialogRebuildsTheMagneticAtoms) {
  namespace d = Vistrelle::Dialogs;
  namespace f = Vistrelle::Dialogs::Field;
  const fs::path file =
      Write(dir_, "operators.vtl",
            "CELL 5 5 5 90 90 90\nATOM Fe1 FE 0.1 0.2 0.3\n{\nK 0 0 0\n"
            "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,z\nMSYM -u,-v,w,0.0\n"
            "MATOM Fe1 FE 0.1 0.2 0.3\nSKP 1 1 1 0 2 0 0 0 0\n}\n");
  const fs::path saved = dir_ / "saved.vtl";
  std::vector<std::string> listed;
  std::map<std::string, vs::Scene> at;
  auto keep = [&](const std::string& name) {
    seam::Script_Action([&, name] { at[name] = Viewer().Scene; });
  };
  seam::Script_Menu_Command(Vistrelle::Command::Magnetic_Operators);
  seam::Script_Action([&] { listed = wk::Field_Items(d::Id::Magnetic_Operators, f::Symm_List); });
  seam::Script_Fill(d::Id::Magnetic_Operators, {f::Symm_List, 2LL});
  seam::Script_Button(d::Id::Magnetic_Operators, f::Symm_Delete);
  keep("deleted");
  seam::Script_Fill(d::Id::Magnetic_Operators, {f::Symm_List, 2LL});  // -New operator-
  seam::Script_Fill(d::Id::Magnetic_Operators, {f::Symm_Text, std::string("x,q,z")});
  seam::Script_Button(d::Id::Magnetic_Operators, f::Symm_Insert);
  keep("unreadable");
  seam::Script_Fill(d::Id::Magnetic_Operators, {f::Symm_Text, std::string("-x,-y,-z")});
  seam::Script_Button(d::Id::Magnetic_Operators, f::Symm_Insert);
  keep("without moment operator");
  seam::Script_Fill(d::Id::Magnetic_Operators, {f::Msym_Text, std::string("u,v,w,0.0")});
  seam::Script_Button(d::Id::Magnetic_Operators, f::Msym_Insert);
  keep("complete");
  seam::Queue_File_Answer({saved.string()});
  seam::Script_Menu_Command(Vistrelle::Command::Save_As);
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(ORBX_Kit::Trim(listed[1]), "-x,-y,z");
  EXPECT_EQ(ORBX_Kit::Trim(listed[2]), "-New operator-");
  ASSERT_EQ(at.size(), 4u);
  for (const auto& [name, s] : at) ASSERT_EQ(s.Magnetic_Atoms.size(), 1u) << name;
  EXPECT_EQ(at["deleted"].Magnetic.Symm_Texts, (std::vector<std::string>{"x,y,z"}));
  EXPECT_EQ(at["deleted"].Magnetic_Atoms[0].Sites.size(), 1u);
  EXPECT_EQ(at["unreadable"].Magnetic.Symm_Texts.size(), 1u);
  EXPECT_TRUE(at["without moment operator"].Magnetic_Atoms[0].Sites.empty());
  const vs::Scene& done = at["complete"];
  EXPECT_EQ(done.Magnetic.Symm_Texts, (std::vector<std::string>{"x,y,z", "-x,-y,-z"}));
  const vs::Magnetic_Atom& m = done.Magnetic_Atoms[0];
  ASSERT_EQ(m.Sites.size(), 2u);
  EXPECT_EQ(m.Sites[1], (Vec3{0.9f, 0.8f, 0.7f}));
  ASSERT_EQ(m.Sets[0].Coefficients.size(), 2u);
  // The moment operator u,v,w keeps the components at the new site.
  EXPECT_EQ(m.Sets[0].Coefficients[1], (vs::Complex3{1.0f, 0.0f, 2.0f}));
  vs::Scene back;
  ASSERT_TRUE(Read_Saved(saved, back));
  EXPECT_EQ(back.Magnetic.Symm_Texts, done.Magnetic.Symm_Texts);
  EXPECT_EQ(back.Magnetic.Msym_Texts, done.Magnetic.Msym_Texts);
  ASSERT_EQ(back.Magnetic_Atoms.size(), 1u);
  EXPECT_EQ(back.Magnetic_Atoms[0].Sites, m.Sites);
  EXPECT_EQ(back.Magnetic_Atoms[0].Sets[0].Coefficients, m.Sets[0].Coefficients);
}

// Save as, a save refused while the editor holds the file, the moment list
// from a file of the temporary directory, and Exit asking for a changed
// scene.
TEST_F(Vistrelle_Screen, SaveEditorMomentListAndExit) {
  const fs::path file = Write(dir_, "moment.vtl", One_Moment);
  const fs::path saved = dir_ / "saved.vtl";
  std::string saved_text, after_refusal, listing, listing_title;
  int editor = 0;
  seam::Queue_File_Answer({saved.string()});
  seam::Script_Menu_Command(Vistrelle::Command::Save_As);
  auto text_of = [](const fs::path& p) {
    std::ifstream in(p);
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
  };
  seam::Script_Action([&] {
    saved_text = text_of(saved);
    std::ofstream(saved) << "BKG 1 1 1 1\n";  // so that a later save shows
  });
  seam::Script_Menu_Command(Vistrelle::Command::Edit_File);
  seam::Script_Menu_Command(Vistrelle::Command::Save);
  seam::Script_Action([&] {
    after_refusal = text_of(saved);
    editor = Viewer().Editor_Window;
  });
  seam::Script_Action([&] { wk::Post_Message({.kind = wk::Message_Kind::Close_Request, .window = editor}); });
  seam::Script_Menu_Command(Vistrelle::Command::Save);
  seam::Script_Menu_Command(Vistrelle::Command::List_Moments);
  seam::Script_Action([&] {
    const int w = Viewer().Moment_Window;
    listing = wk::Pane_Text(w);
    listing_title = wk::Window_Title(w);
  });
  seam::Script_Menu_Command(Vistrelle::Command::Hide_Atoms);
  seam::Queue_Box_Answer(wk::Pressed_No);
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  Vistrelle::Vistrelle_Main({file.string()});
  fs::current_path(cwd);

  vs::Scene back;
  ASSERT_TRUE(Vtl_Reader::Read_Vtl_Text(saved_text, "saved.vtl", back, true).Ok);
  ASSERT_EQ(back.Magnetic_Atoms.size(), 1u);
  EXPECT_EQ(back.Magnetic_Atoms[0].Sets[0].Sk[0], std::complex<float>(2, 0));
  EXPECT_EQ(after_refusal, "BKG 1 1 1 1\n");  // refused while edited
  vs::Scene again;
  ASSERT_TRUE(Vtl_Reader::Read_Vtl_File(saved.string(), again, true).Ok);
  EXPECT_EQ(again.Magnetic_Atoms.size(), 1u);  // saved once the editor closed
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, " The file is being edited! Please close the file before saving!");
  EXPECT_EQ(boxes[1].text, "Do you want to save the changes ?");
  EXPECT_EQ(listing_title, "Vistrelle Magnetic list");
  std::string want;
  for (const auto& l : vs::Magnetic_Listing(again)) want += l + "\n";
  EXPECT_EQ(listing, want);
  EXPECT_FALSE(fs::exists(dir_ / "temp.dat"));
}

// With no atoms the list holds only "-New atom-", none selected; Insert
// adds the first atom all the same.
// The bonds and polyhedra follow the cell, group and atoms the dialogs apply:
// SrTiO3's six Ti-O bonds of 1.95 A, four once a is 4.5 A (2.25 A is out of
// range), two in P 1 (one oxygen, bonded above and below), none once the
// atoms dialog deletes the oxygen.
TEST_F(Vistrelle_Screen, CellGroupAndAtomDialogsRebuildTheBondsAndPolyhedra) {
  namespace d = Vistrelle::Dialogs;
  namespace f = Vistrelle::Dialogs::Field;
  const fs::path file =
      Write(dir_, "srtio3.vtl",
            "CELL 3.905 3.905 3.905 90 90 90\nSPACEG P m -3 m\nATOM Ti1 TI 0.5 0.5 0.5\n"
            "ATOM O1 O 0.5 0.5 0\nCONN TI O 0.0 2.1\nPOLY Ti1\n");
  struct Counts {
    std::size_t segments = 0, corners = 0;
  };
  std::map<std::string, Counts> counts;
  auto count = [&](const std::string& name) {
    seam::Script_Action([&, name] {
      const vs::Scene& s = Viewer().Scene;
      Counts c;
      for (const vs::Bond_Definition& b : s.Bonds)
        for (const auto& p : b.Pairs) c.segments += p.Segments.size();
      for (const vs::Poly_Entry& e : s.Polyhedra)
        for (const vs::Polyhedron_Record& r : e.Polyhedra)
          for (const auto& k : r.Corners) c.corners += k.size();
      counts[name] = c;
    });
  };
  seam::Script_Menu_Command(Vistrelle::Command::Lattice_Parameters);
  seam::Script_Menu_Command(Vistrelle::Command::Symmetry);
  count("read");
  // The bond gone, the polyhedra lose their corners; made again, they
  // have them back.
  seam::Script_Menu_Command(Vistrelle::Command::Bonds);
  seam::Script_Fill(d::Id::Bonds, {f::Bond_List, 1LL});
  seam::Script_Button(d::Id::Bonds, f::Bond_Delete);
  count("no bond");
  seam::Script_Fill(d::Id::Bonds, {f::Bond_List, 1LL});  // -New bond-
  for (const seam::Field_Entry& e : {seam::Field_Entry{f::Bond_By, 1LL}, seam::Field_Entry{f::Bond_Name1, std::string("TI")},
                               seam::Field_Entry{f::Bond_Name2, std::string("O")},
                               seam::Field_Entry{f::Bond_Dmin, 0.0}, seam::Field_Entry{f::Bond_Dmax, 2.1}})
    seam::Script_Fill(d::Id::Bonds, e);
  seam::Script_Button(d::Id::Bonds, f::Bond_Insert);
  count("bond again");
  seam::Script_Fill(d::Id::Cell, {f::Cell_A, 4.5});
  seam::Script_Button(d::Id::Cell, wk::OK_Button);
  count("long a");
  seam::Script_Fill(d::Id::Symmetry, {f::Symbol, std::string("P 1")});
  seam::Script_Button(d::Id::Symmetry, wk::OK_Button);
  count("P 1");
  seam::Script_Menu_Command(Vistrelle::Command::Atoms);
  seam::Script_Fill(d::Id::Atoms, {f::Atom_List, 2LL});
  seam::Script_Button(d::Id::Atoms, f::Atom_Delete);
  count("no oxygen");
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  ASSERT_EQ(counts.size(), 6u);
  EXPECT_EQ(counts["read"].segments, 6u);
  EXPECT_EQ(counts["read"].corners, 6u);
  EXPECT_EQ(counts["no bond"].segments, 0u);
  EXPECT_EQ(counts["no bond"].corners, 0u);
  EXPECT_EQ(counts["bond again"].segments, 6u);
  EXPECT_EQ(counts["bond again"].corners, 6u);
  EXPECT_EQ(counts["long a"].segments, 4u);
  EXPECT_EQ(counts["long a"].corners, 4u);
  EXPECT_EQ(counts["P 1"].segments, 2u);
  EXPECT_EQ(counts["P 1"].corners, 2u);
  EXPECT_EQ(counts["no oxygen"].segments, 0u);
  EXPECT_EQ(counts["no oxygen"].corners, 0u);
}

TEST_F(Vistrelle_Screen, TheFirstAtomIsInsertedIntoAnEmptyList) {
  namespace d = Vistrelle::Dialogs;
  namespace f = Vistrelle::Dialogs::Field;
  int choice = -1, atoms = 0;
  std::vector<std::string> items;
  seam::Script_Menu_Command(Vistrelle::Command::Atoms);
  seam::Script_Action([&] { choice = wk::Field_Choice(d::Id::Atoms, f::Atom_List); });
  seam::Script_Fill(d::Id::Atoms, {f::Atom_Label, std::string("Fe1")});
  seam::Script_Fill(d::Id::Atoms, {f::Atom_Symbol, std::string("Fe")});
  seam::Script_Fill(d::Id::Atoms, {f::Atom_X, 0.5});
  seam::Script_Button(d::Id::Atoms, f::Atom_Insert);
  seam::Script_Action([&] {
    atoms = Viewer().Scene.Atoms.Count();
    items = wk::Field_Items(d::Id::Atoms, f::Atom_List);
  });
  // The tool bar's Hide atoms shows on the atom's page.
  bool shown = false;
  seam::Script_Menu_Command(Vistrelle::Command::Hide_Atoms);
  seam::Script_Action([&] { shown = wk::Field_Checked(d::Id::Atoms, f::Atom_Shown); });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({});
  EXPECT_FALSE(shown);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(atoms, 1);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "Fe Fe1       ");
}

}  // namespace
