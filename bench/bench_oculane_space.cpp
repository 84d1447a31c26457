// Oculane's 3D view at the size of real work, on Qt's offscreen platform:
// the reciprocal lattice of a 10 A cubic crystal to d_min 0.5 A (about
// 33 500 points) in the main window, and one frame of a mouse rotation
// (a move message of the drag: every point and cell vector turned, the
// picture drawn into the bitmap and put into the pane).  Beside it, in the
// same run: the test seam's Direct_Polyline, QPainter stroking the same
// points, in pixels, into a picture of the pane's size.
//
// Measured on the development machine (RelWithDebInfo, g++ 12, Qt 6.4,
// offscreen platform, shared machine at load 12-15), per frame:
//   rotation frame, 33 400 points of 20 colours   6.6-7.6 ms
//   Direct_Polyline through the same points        3.3-3.5 ms   ratio 2.0-2.2
// The frame draws all dots as one marker figure with a colour per point,
// each dot stamped from a picture the kit keeps per colour and radius.
// Drawn as one ellipse per dot the frame took 104 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "reciprocal_viewer/oculane/oculane_gene.h"
#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_plot.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "symmetry/orbx_cell.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Oculane;

// The main window as Oculane opens it, the 3D view of the lattice built.
void Start_View() {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    wk::Start(0, nullptr);
    MAIN_WINDOW();
    while (wk::Poll_Message()) {
    }
    INIT_GLOBAL_PARAMETERS();
    Viewer_State& s = State();
    ORBX_Cell::Build_Cell_Metrics({10, 10, 10}, {90, 90, 90}, s.Cells[0]);
    s.N_Cells = 1;
    s.D_min = 0.5f;
    for (auto& lim : s.XYZ_Limits) lim = {-2.0f, 2.0f};
    std::vector<std::array<float, 5>> points;
    for (int h = -20; h <= 20; ++h)
      for (int k = -20; k <= 20; ++k)
        for (int l = -20; l <= 20; ++l) {
          const float q = 0.01f * float(h * h + k * k + l * l);
          if ((h || k || l) && q <= 4.0f)
            points.push_back({0.1f * h, 0.1f * k, 0.1f * l, float((h * 7 + k * 3 + l) % 50 + 50),
                              1.0f / std::sqrt(q)});
        }
    Rebuild_Point_Set(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
      s.Points_3D[i] = points[i];
      s.Point_Visible[i] = true;
    }
    s.N_Points_3D = static_cast<int>(points.size());
    s.Plot_3D = true;
    s.Show_Observed = true;
    s.Mode_Rotate_XY = true;
    RECIP_CELL_3D();
    SET_SCALE_LIMITS();
    DRAW_PLOT_3D();
    return true;
  }();
  (void)started;
}

void BM_Rotation_Frame(benchmark::State& state) {
  Start_View();
  Viewer_State& s = State();
  wk::Message press{wk::Message_Kind::Mouse_Down, 0, wk::Left_Button, 300, 300};
  EVENTO_MOUSEBUTDOWN(press);
  int x = 300;
  for (auto _ : state) {
    x += 1;  // one pixel to the right: a turn about y
    wk::Message move{wk::Message_Kind::Mouse_Move, 0, 0, x, 300};
    move.held = wk::Held_Left;
    EVENTO_MOUSEMOVE(move);
  }
  s.Mouse_Drag = false;
  state.counters["points"] = s.N_Points_3D;
}
BENCHMARK(BM_Rotation_Frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Direct_Points(benchmark::State& state) {
  Start_View();
  const Viewer_State& s = State();
  const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
  std::vector<double> px, py;
  for (int i = 0; i < s.N_Points_3D; ++i) {
    const auto& p = s.Points_3D[static_cast<std::size_t>(i)];
    px.push_back(0.5 * w + p[0] * s.Plot_Scale);
    py.push_back(0.5 * h - p[1] * s.Plot_Scale);
  }
  seam::Direct_Polyline direct(px, py, w, h, true);
  for (auto _ : state) direct.Paint();
  state.counters["points"] = static_cast<double>(px.size());
}
BENCHMARK(BM_Direct_Points)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
