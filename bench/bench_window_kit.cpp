// Repaint of a drawing pane: a 100 000-point polyline in a 1600 x 1000
// pane, repainted by the kit from the figures it keeps, beside QPainter
// drawing the same points (in pixels) straight into a picture of the same
// size and kind, in the same run.
//
// Measured on the development machine (RelWithDebInfo, g++ 12, Qt 6.4,
// offscreen platform; shared machine, three runs), time per repaint:
//   kit pane repaint                     5.6-6.3 ms
//   QPainter direct, plain               7.8-8.4 ms   (kit / direct 0.69-0.77)
//   QPainter direct, clipped as the kit  5.1-5.5 ms   (kit / direct 1.03-1.17)
// The kit clips to the drawing area, which Qt's raster engine strokes
// faster than an unclipped polyline; its own cost over QPainter is the
// conversion of the kept points to pixels on each repaint.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

constexpr int Points = 100000;
constexpr int Width = 1600;
constexpr int Height = 1000;

// A pattern-like curve: peaks on a slow background with counting noise.
struct Curve {
  std::vector<double> x, y;
};

const Curve& Pattern() {
  static const Curve curve = [] {
    Curve c;
    std::uint64_t state = 12345;
    for (int i = 0; i < Points; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const double noise = static_cast<double>(state >> 40) / double(1 << 24) - 0.5;
      const double t = 10.0 + 100.0 * i / (Points - 1);
      double y = 200.0 + 50.0 * std::sin(t / 20.0) + 20.0 * noise;
      for (double peak = 15.0; peak < 110.0; peak += 7.3) {
        y += 800.0 * std::exp(-(t - peak) * (t - peak) / 0.02);
      }
      c.x.push_back(t);
      c.y.push_back(y);
    }
    return c;
  }();
  return curve;
}

void Start_Offscreen() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  wk::Start(0, nullptr);
}

// The kit: the program drew once; every repaint paints the kept polyline.
void BM_Kit_Pane_Repaint(benchmark::State& state) {
  Start_Offscreen();
  const Curve& c = Pattern();
  int w = wk::Open_Child_Window("Pattern", Width, Height);
  wk::Make_Drawing_Pane(w);
  while (wk::Poll_Message()) {
  }
  if (wk::Drawing_Width(w) != Width || wk::Drawing_Height(w) != Height) {
    state.SkipWithError("the pane is not 1600 x 1000");
    return;
  }
  wk::Select_Drawing(w);
  wk::Clear_Drawing();
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(10, 0, 110, 1200);
  wk::Set_Colour(wk::Black);
  wk::Draw_Polyline(c.x, c.y);
  for (auto _ : state) seam::Repaint_Now(w);
  state.SetItemsProcessed(state.iterations() * Points);
  wk::Close_Window(w);
  while (wk::Poll_Message()) {
  }
}

// The yardstick: QPainter on the same points, already in pixels; plainly
// (argument 0) or clipped to the picture (1), as the kit clips.
void BM_QPainter_Direct(benchmark::State& state) {
  Start_Offscreen();
  const Curve& c = Pattern();
  std::vector<double> px, py;
  for (int i = 0; i < Points; ++i) {
    px.push_back((c.x[i] - 10.0) / 100.0 * Width);
    py.push_back((1.0 - c.y[i] / 1200.0) * Height);
  }
  seam::Direct_Polyline direct(px, py, Width, Height, state.range(0) != 0);
  for (auto _ : state) direct.Paint();
  state.SetItemsProcessed(state.iterations() * Points);
}

BENCHMARK(BM_Kit_Pane_Repaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_QPainter_Direct)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
