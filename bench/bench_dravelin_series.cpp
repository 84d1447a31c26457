// Dravelin's views of a pattern series on a grid of 200 patterns by 5000
// points (two peaks that move with the pattern on a flat background).
//
// The contour map (filled, ten graded bands, drawn into the plot's bitmap)
// beside matplotlib's contourf of the same grid and levels, timed inside
// Python by bench/dravelin_contourf_matplotlib.py (the median of its
// repeats; the figure is not rendered).
//
// Under xvfb-run with Mesa (LIBGL_ALWAYS_SOFTWARE=1, QT_QPA_PLATFORM=xcb):
// the 3D model's scene build with its first frame, and one frame of the
// animation's rotation; beside them plain OpenGL drawing of the same quads
// from vertex arrays (the same projection and light, glDrawElements).
// Every frame ends with glFinish.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "loadtxt_reference.h"
#include "os/os.h"
#include "plotter/dravelin/model3d_scene.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/series_grid.h"
#include "plotter/dravelin/series_views.h"
#include "window_kit/window_kit.h"

namespace {

namespace wk = Window_Kit;
using namespace Dravelin;

constexpr int NX = 5000, NY = 200;

void Fill_Grid() {
  Pattern_Grid& g = Grid();
  if (g.nx() == NX) return;
  g.x.resize(NX);
  g.y.resize(NY);
  g.z.resize(static_cast<std::size_t>(NX) * NY);
  for (int i = 0; i < NX; ++i) g.x[i] = static_cast<float>(i);
  for (int k = 0; k < NY; ++k) {
    g.y[k] = static_cast<float>(k);
    const float c1 = 1500.0f + 5 * k, c2 = 3500.0f - 4 * k;
    for (int i = 0; i < NX; ++i) {
      const float a = (i - c1) / 20, b = (i - c2) / 30;
      g.z[static_cast<std::size_t>(i) + static_cast<std::size_t>(NX) * k] =
          50 + 2000 * std::exp(-0.5f * a * a) + 1200 * std::exp(-0.5f * b * b);
    }
  }
  g.y_title = "Pattern";
}

// The main window and its pane, as the program opens them.
void Start_Window() {
  static const bool started = [] {
    wk::Start(0, nullptr);
    Preferences() = Plotter_Preferences{};
    wk::Open_Root_Window({.title = "Dravelin", .width = 1200, .height = 800, .menu = Main_Menu()});
    wk::Make_Drawing_Pane(0);
    while (wk::Poll_Message()) {
    }
    return true;
  }();
  (void)started;
}

void BM_Contour_Map(benchmark::State& state) {
  Start_Window();
  Fill_Grid();
  Preferences().Contour_Type = 3;  // ten graded bands
  for (auto _ : state) Plot_Graph2DContour(NY, 0, NX - 1, 1, NY);
}
BENCHMARK(BM_Contour_Map)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Matplotlib_Contourf(benchmark::State& state) {
  const std::string out = OS::Join_Path(OS::Temporary_Directory(),
                                        "orbx_bench_dravelin_" + std::to_string(::getpid()) + ".out");
  Bench::Run_Loadtxt(state,
                     {"/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/dravelin_contourf_matplotlib.py",
                      "5", out},
                     out);
}
BENCHMARK(BM_Matplotlib_Contourf)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- the 3D model -----------------------------------------------------------------

int GL_Window() {
  static int w = 0;
  if (!w) {
    wk::Start(0, nullptr);
    w = wk::Open_Child_Window("Bench", 800, 600);
    if (!wk::Make_GL_Pane(w)) return 0;
    for (int k = 0; k < 300 && !wk::Select_GL(w); ++k) wk::Wait_Message_For(10);
  }
  return wk::Select_GL(w) ? w : 0;
}

Model3D_State View_State() {
  Model3D_State s;
  Update_View_Position(s);
  Update_Light_Position(s);
  return s;
}

void BM_Model_Scene_And_First_Frame(benchmark::State& state) {
  const int w = GL_Window();
  if (!w) return state.SkipWithError("no OpenGL pane (run under xvfb-run)");
  Fill_Grid();
  const Model3D_State s = View_State();
  for (auto _ : state) {
    const Model3D_Scene scene = Build_Model3D_Scene(Grid(), s, "x", NY);
    Render_Model3D_Scene(scene, s, wk::Drawing_Width(w), wk::Drawing_Height(w));
    glFinish();
  }
}
BENCHMARK(BM_Model_Scene_And_First_Frame)->Unit(benchmark::kMillisecond);

void BM_Model_Rotation_Frame(benchmark::State& state) {
  const int w = GL_Window();
  if (!w) return state.SkipWithError("no OpenGL pane (run under xvfb-run)");
  Fill_Grid();
  Model3D_State s = View_State();
  const Model3D_Scene scene = Build_Model3D_Scene(Grid(), s, "x", NY);
  s.animation_step = 1;
  for (auto _ : state) {
    Animation_Step(s);
    Render_Model3D_Scene(scene, s, wk::Drawing_Width(w), wk::Drawing_Height(w));
    glFinish();
  }
}
BENCHMARK(BM_Model_Rotation_Frame)->Unit(benchmark::kMillisecond);

// Plain OpenGL: the same quads from vertex arrays of its own, with the same
// projection, light and material, no rods.
void BM_Plain_GL_Quads_Frame(benchmark::State& state) {
  const int w = GL_Window();
  if (!w) return state.SkipWithError("no OpenGL pane (run under xvfb-run)");
  Fill_Grid();
  Model3D_State s = View_State();
  const Pattern_Grid& g = Grid();
  std::vector<float> xyz(3 * static_cast<std::size_t>(NX) * NY), normals(xyz.size(), 0.0f);
  const auto [lo, hi] = std::minmax_element(g.z.begin(), g.z.end());
  for (int k = 0; k < NY; ++k)
    for (int i = 0; i < NX; ++i) {
      const std::size_t v = static_cast<std::size_t>(k) * NX + i;
      xyz[3 * v] = -1.5f + 3.0f * i / (NX - 1);
      xyz[3 * v + 1] = (g.z[v] - *lo) / (*hi - *lo) * 2.5f - 2.5f / 3;
      xyz[3 * v + 2] = -1.0f + 2.0f * k / (NY - 1);
      normals[3 * v + 1] = 1;
    }
  std::vector<unsigned> quads;
  for (int k = 0; k + 1 < NY; ++k)
    for (int i = 0; i + 1 < NX; ++i) {
      const unsigned a = static_cast<unsigned>(k * NX + i);
      quads.insert(quads.end(), {a, a + 1, a + NX + 1, a + NX});
    }
  s.animation_step = 1;
  const int width = wk::Drawing_Width(w), height = wk::Drawing_Height(w);
  for (auto _ : state) {
    Animation_Step(s);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double a = static_cast<double>(width) / height;
    gluPerspective(19.0 / a, a, 15, 25);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(s.eye_x, s.eye_y, s.eye_z, 0, 0, 0, 0, 1, 0);
    glClearColor(0.75f, 0.75f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat position[4] = {s.light_x, s.light_y, s.light_z, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    glColor3f(160 / 255.0f, 50 / 255.0f, 192 / 255.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glDrawElements(GL_QUADS, static_cast<GLsizei>(quads.size()), GL_UNSIGNED_INT, quads.data());
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
  }
}
BENCHMARK(BM_Plain_GL_Quads_Frame)->Unit(benchmark::kMillisecond);

}  // namespace
