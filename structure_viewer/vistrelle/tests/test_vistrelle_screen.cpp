// Vistrelle on a real X server (xvfb-run) with Mesa's renderer: the
// pictures of scenes read back from the OpenGL pane at the projected places
// of their atoms, bonds, cell edges and moments, before and after a drag;
// the command line, Open, Reload, Close, continuous reading, Export
// Graphics and the manual.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "structure_viewer/vistrelle/vistrelle_window.h"
#include "support/pixel_checks.h"
#include "support/test_files.h"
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
  struct Step {
    int mode;  // command, 0: none
    int dy, dx;
    float zoom;
    std::array<int, 2> pan;
  };
  const Step steps[] = {
      {Vistrelle::Command::Zoom_Mode, 10, 0, 1.05f, {0, 0}},         // down: smaller
      {Vistrelle::Command::Zoom_Mode, -10, 0, 1.05f * 0.95f, {0, 0}},  // up: larger
      {Vistrelle::Command::Zoom_Mode, 0, 10, 1.05f * 0.95f * 0.95f, {0, 0}},  // across
      {Vistrelle::Command::Pan_Mode, 7, 5, 1.05f * 0.95f * 0.95f, {5, -7}},
      {Vistrelle::Command::Recentre, 0, 0, 1.05f * 0.95f * 0.95f, {0, 0}},
  };
  std::vector<vs::View_State> views;
  vs::Shape_Settings held{}, released{};
  for (const Step& st : steps) {
    seam::Script_Menu_Command(st.mode);
    if (st.mode == Vistrelle::Command::Recentre) {
      seam::Script_Action([&] { views.push_back(Viewer().Scene.View); });
      continue;
    }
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
  const fs::path png = dir_ / "picture.png";
  int atoms_open = 0, atoms_closed = 0, atoms_reloaded = 0;
  vs::Quaternion view_open{}, view_turned{}, view_reloaded{};
  std::string name_closed;
  seam::Image shown;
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
    shown = seam::Grab_GL(0);
    seam::Queue_File_Answer({png.string()});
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
  // The exported picture is the one the pane shows.
  const auto read = seam::Read_Png(png.string());
  ASSERT_TRUE(read);
  EXPECT_EQ(Pixel_Checks::Differing_Pixels(*read, shown, 0), 0);
}

TEST_F(Vistrelle_Screen, ContinuousModeFollowsAFileThatIsRewritten) {
  const fs::path file = Write(dir_, "cycle.vtl", Rock_Salt);
  int reads_before = 0, reads_after = 0, atoms_after = 0;
  seam::Image img;
  vs::Scene s;
  seam::Script_Menu_Command(Vistrelle::Command::Continuous);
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
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file.string()});
  EXPECT_EQ(reads_after, reads_before + 1);
  EXPECT_EQ(atoms_after, 3);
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
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({(dir_ / "missing").string()});
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), 3u);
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

}  // namespace
