// GHarmesk's pictures at the size of real work, on Qt's offscreen platform.
//
// A 256 x 256 section: the cut from the box grid and its contour lines at
// 20 levels (the library's Contour_Lines), and the whole picture drawn into
// the off-screen bitmap and put into the pane; beside them, in the same
// run, matplotlib's contour of the same array (bench/
// gharmesk_contour_matplotlib.py, timed inside Python, the median of its
// repeats, the figure not rendered).
//
// An iso-surface drag frame of 150 000 vertices (one turn of the vertices
// and the frame drawn into the bitmap and put into the pane) beside the
// test seam's Direct_Polyline, QPainter stroking the same triangle outlines
// as one polyline of pixel points into a picture of the pane's size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "fourier/gharmesk/gharmesk_window.h"
#include "fourier/gharmesk/isosurface.h"
#include "fourier/gharmesk/map_model.h"
#include "fourier/gharmesk/sections.h"
#include "geometry_maps/orbx_density_grids.h"
#include "loadtxt_reference.h"
#include "os/os.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace GHarmesk;

constexpr int N = 256;

void Start_Window() {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    wk::Start(0, nullptr);
    wk::Open_Root_Window({.title = "GHarmesk", .width = 1000, .height = 800});
    wk::Make_Drawing_Pane(0);
    while (wk::Poll_Message()) {
    }
    return true;
  }();
  (void)started;
}

// A map of 256 x 256 x 4 points whose a-b layers are the section.
void Section_Map() {
  GHarmesk_Session& s = Session();
  s = GHarmesk_Session{};
  ORBX_Cell::Build_Cell_Metrics({20, 20, 5}, {90, 90, 90}, s.Input.Cell, "A");
  s.Input.Grid = {N, N, 4};
  Allocate_Map_Arrays(s.Map, s.Input.Grid);
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= N; ++j)
      for (int i = 1; i <= N; ++i) {
        const double x = (i - 1.0) / N, y = (j - 1.0) / N;
        s.Map.Rho(i, j, k) = static_cast<float>(std::cos(2 * M_PI * 3 * x) * std::sin(2 * M_PI * 2 * y) +
                                                0.5 * std::cos(2 * M_PI * 5 * (x + y)));
      }
  s.Map.Map_Lim = {0, 1, 0, 1, 0, 1};
  s.Map.Map_Step = {1.0f / N, 1.0f / N, 0.25f};
  Build_Closed_Grid(s.Map, s.Input.Cell);
  s.View.N_Levels = 20;
  for (int k = 0; k < 20; ++k) s.View.Level_Style[static_cast<std::size_t>(k)] = {197 + k, 1, 1};
}

void BM_Section_Cut_And_Contours(benchmark::State& state) {
  Section_Map();
  GHarmesk_Session& s = Session();
  long points = 0;
  for (auto _ : state) {
    const Section_Grid sec = Build_Section(s);
    float lo = sec.values[0], hi = lo;
    for (float x : sec.values) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    std::vector<float> levels, gx, gy;
    for (int k = 1; k <= 20; ++k) levels.push_back(lo + (hi - lo) * k / 21.0f);
    for (int i = 0; i < sec.nu; ++i) gx.push_back(static_cast<float>(i) / N);
    for (int j = 0; j < sec.nv; ++j) gy.push_back(static_cast<float>(j) / N);
    int count = 0;
    std::vector<ORBX_Density_Grids::Contour_Point> out;
    ORBX_Density_Grids::Contour_Lines(sec.values, 1, sec.nu, 1, sec.nv, gx, gy, levels, count, out);
    points = count;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["segments"] = static_cast<double>(points / 2);
}
BENCHMARK(BM_Section_Cut_And_Contours)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Section_Picture(benchmark::State& state) {
  Start_Window();
  Section_Map();
  for (auto _ : state) Draw_Map();
}
BENCHMARK(BM_Section_Picture)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Matplotlib_Contour(benchmark::State& state) {
  const std::string out = OS::Join_Path(OS::Temporary_Directory(),
                                        "orbx_bench_gharmesk_" + std::to_string(::getpid()) + ".out");
  Bench::Run_Loadtxt(state,
                     {"/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/gharmesk_contour_matplotlib.py",
                      "7", out},
                     out);
}
BENCHMARK(BM_Matplotlib_Contour)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// An iso-surface of 150 000 vertices (50 000 triangles).
void Iso_Map() {
  Section_Map();
  GHarmesk_Session& s = Session();
  s.Iso.Iso_Vertices.clear();
  s.View.Plot_Xmin = s.View.Plot_Ymin = -12;
  s.View.Plot_Xmax = s.View.Plot_Ymax = 12;
  for (int t = 0; t < 50000; ++t) {
    const float a = 0.001f * t, r = 8 + 2 * std::sin(0.37f * t);
    for (int c = 0; c < 3; ++c) {
      const float b = a + 0.02f * c;
      s.Iso.Iso_Vertices.push_back({r * std::cos(b), r * std::sin(3 * b), r * std::sin(b), 1.0f});
    }
  }
  s.Iso.Iso_Vertex_Count = 150000;
  s.View.Draw_Mode = 4;
}

void BM_Iso_Drag_Frame(benchmark::State& state) {
  Start_Window();
  Iso_Map();
  for (auto _ : state) {
    Turn_Iso_View(Session(), 1, 0.5f);
    Draw_Isosurface();
  }
  state.counters["vertices"] = 150000;
}
BENCHMARK(BM_Iso_Drag_Frame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Direct_Triangle_Lines(benchmark::State& state) {
  Start_Window();
  Iso_Map();
  const GHarmesk_Session& s = Session();
  const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
  std::vector<double> px, py;
  for (int t = 0; t < 50000; ++t)
    for (int c = 0; c <= 3; ++c) {
      const auto& p = s.Iso.Iso_Vertices[static_cast<std::size_t>(3 * t + c % 3)];
      px.push_back(w * (p[0] + 12) / 24.0);
      py.push_back(h * (1 - (p[1] + 12) / 24.0));
    }
  seam::Direct_Polyline direct(px, py, w, h, true);
  for (auto _ : state) direct.Paint();
}
BENCHMARK(BM_Direct_Triangle_Lines)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
