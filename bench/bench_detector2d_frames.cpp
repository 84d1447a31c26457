// Dravelin's 2D mode stepping to the next frame of a QM8 numor of 640 x 256
// pixels: the frame's image built, drawn with its fill into the off-screen
// picture and the pane repainted, beside QPainter drawing a picture of the
// same cells over a picture of the pane's size (the window kit's offscreen
// platform).  Line contours: about 10^6 segments a frame, set straight
// into the picture; the lists of segments drawn level by level beside;
// and the same frame drawn again, its lines set from the pixels kept.
// Beside these frames of about six crossings a cell, the line contours of
// a second numor of the same size with frames as a detector sees them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plotter/dravelin/detector2d.h"
#include "plotter/dravelin/preferences.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace rd = ORBX_Raw_Data;
namespace wk = Window_Kit;
constexpr int Frames = 100, NH = 640, NV = 256;

// A frame as a detector sees it: a few counts of background on every
// pixel and some thirty Bragg spots of a few thousand counts, a little
// further along from frame to frame.
void Fill_Spots(rd::SXTAL_Numor_Record& r) {
  rd::Init_SXTAL_Numor(r, 5, NH * NV, Frames);
  r.numor = 402;
  std::uint32_t seed = 12345u;
  const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  struct Spot { float x, y, sigma, peak, drift; };
  std::vector<Spot> spots(30);
  for (Spot& p : spots)
    p = {float(next() % NH), float(next() % NV), 1.2f + float(next() % 100) / 50.0f,
         1500.0f + float(next() % 6000), float(next() % 100) / 100.0f - 0.5f};
  for (int f = 0; f < Frames; ++f)
    for (int k = 0; k < NH * NV; ++k) r.counts(k, f) = float(2 + next() % 5);
  for (int f = 0; f < Frames; ++f)
    for (const Spot& p : spots) {
      const float cx = p.x + p.drift * f, cy = p.y;
      const int half = int(4 * p.sigma) + 1;
      for (int j = std::max(0, int(cy) - half); j <= std::min(NV - 1, int(cy) + half); ++j)
        for (int i = std::max(0, int(cx) - half); i <= std::min(NH - 1, int(cx) + half); ++i) {
          const float d2 = (i - cx) * (i - cx) + (j - cy) * (j - cy);
          r.counts(j * NH + i, f) += std::floor(p.peak * std::exp(-d2 / (2 * p.sigma * p.sigma)));
        }
    }
}

Dravelin::TwoD_Mode_State& Mode() {
  static bool ready = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Dravelin::TwoD_Mode_State& c = Dravelin::TwoD();
    c.instrument_name = "QM8";
    c.pixels_x = NH;
    c.pixels_y = NV;
    c.pixels_per_frame = NH * NV;
    c.numors.resize(2);
    rd::SXTAL_Numor_Record& r = c.numors[0];
    rd::Init_SXTAL_Numor(r, 5, NH * NV, Frames);
    r.numor = 401;
    for (int f = 0; f < Frames; ++f)
      for (int k = 0; k < NH * NV; ++k) r.counts(k, f) = static_cast<float>((k * 7 + f * 13) % 101);
    Fill_Spots(c.numors[1]);
    c.numors_read = 2;
    c.current_index = 1;
    c.frame_count = Frames;
    c.mode_window = c.graphics_pane = wk::Open_Child_Window("Graphics in 2D", 700, 650);
    wk::Make_Drawing_Pane(c.graphics_pane);
    for (int k = 0; k < 20; ++k) wk::Wait_Message_For(5);
    return true;
  }();
  (void)ready;
  return Dravelin::TwoD();
}

void BM_Detector2D_Next_Frame(benchmark::State& state) {
  Dravelin::TwoD_Mode_State& s = Mode();
  Dravelin::Preferences().Contour_Type = static_cast<int>(state.range(0));
  for (auto _ : state) {
    s.current_frame = s.current_frame % Frames + 1;
    // What the panel's frame buttons end in.
    Dravelin::TwoD_Redraw();
    wk::Test_Seam::Repaint_Now(s.graphics_pane);
  }
  state.counters["pane_w"] = wk::Drawing_Width(s.graphics_pane);
  state.counters["pane_h"] = wk::Drawing_Height(s.graphics_pane);
}
// Fill types 4 (graded colours) and 5 (stepped colours with a key), and
// the line contours of type 1.
BENCHMARK(BM_Detector2D_Next_Frame)->Arg(4)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond);
// The line contours' frame with the CPU time of every thread of the
// process (the work, apart from how many cores the machine leaves it).
BENCHMARK(BM_Detector2D_Next_Frame)
    ->Name("BM_Detector2D_Next_Frame_All_Threads")
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The line contours of frames of spots on a few counts of background.
void BM_Detector2D_Next_Frame_Spots(benchmark::State& state) {
  Dravelin::TwoD_Mode_State& s = Mode();
  s.current_index = 2;
  BM_Detector2D_Next_Frame(state);
  s.current_index = 1;
}
BENCHMARK(BM_Detector2D_Next_Frame_Spots)->Arg(1)->Unit(benchmark::kMillisecond);

// The same frame drawn again (the pane exposed, a side view opened): its
// line contours set from the pixels kept of them.
void BM_Detector2D_Same_Frame(benchmark::State& state) {
  Dravelin::TwoD_Mode_State& s = Mode();
  Dravelin::Preferences().Contour_Type = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Dravelin::TwoD_Redraw();
    wk::Test_Seam::Repaint_Now(s.graphics_pane);
  }
}
BENCHMARK(BM_Detector2D_Same_Frame)->Arg(1)->Unit(benchmark::kMillisecond);

// The line contours as the segments' lists of each level drawn one by one
// (what the kit falls back to), for the gain of setting them at once.
void BM_Detector2D_Next_Frame_Segment_Lists(benchmark::State& state) {
  wk::Test_Seam::Set_Segment_Sets_Setting(false);
  BM_Detector2D_Next_Frame(state);
  wk::Test_Seam::Set_Segment_Sets_Setting(true);
}
BENCHMARK(BM_Detector2D_Next_Frame_Segment_Lists)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QPainter_Draw_Frame_Image(benchmark::State& state) {
  Dravelin::TwoD_Mode_State& s = Mode();
  std::vector<std::uint32_t> cells(std::size_t(NH) * NV);
  for (std::size_t k = 0; k < cells.size(); ++k)
    cells[k] = 0xFF000000u | std::uint32_t(k * 2654435761u >> 8);
  wk::Test_Seam::Direct_Image direct(cells, NH, NV, wk::Drawing_Width(s.graphics_pane),
                                     wk::Drawing_Height(s.graphics_pane));
  for (auto _ : state) direct.Paint();
}
BENCHMARK(BM_QPainter_Draw_Frame_Image)->Unit(benchmark::kMillisecond);

}  // namespace
