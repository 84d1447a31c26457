// The plotter's main plot at the size of real work, on Qt's offscreen
// platform: a 100 000-point XY pattern from the open command to the first
// complete picture (read, rebuild, drawing into the bitmap and putting it
// into the pane), one rubber-band zoom to a tenth of the x range and one
// full repaint.  Beside each, in the same run: numpy.loadtxt of the same
// file (timed inside Python by bench/plotter_loadtxt_numpy.py, the median
// of its repeats) and the test seam's Direct_Polyline, QPainter stroking
// the points that picture holds, in pixels, into a picture of the pane's
// size.
//
// Measured on the development machine (RelWithDebInfo, g++ 12, Qt 6.4,
// offscreen platform, shared machine at load 4-19), per picture:
//   open to first picture (100 000 points)        24-31 ms
//   numpy.loadtxt 20-30 ms + Direct_Polyline 7-8  28-38 ms   ratio 0.75-1.0
//   full repaint, circle markers                 5.1-7.5 ms  beside 5.3-8.0   ratio 0.84-1.05
//   full repaint, line only                      2.9-4.2 ms                   ratio 0.5-0.6
//   zoom to 10 %, line only                      0.88-1.65 ms beside 0.57-0.79 ratio 1.4-2.4
//   zoom to 10 %, circle markers                 1.9-3.4 ms                   ratio 3.1-4.8
//   full repaint, every marker drawn              11-15 ms
// Later, the same machine at load 4-7, the zoom with circle markers beside
// the build before (interleaved runs): 1.8-2.5 ms against 2.5-2.9 ms,
// Direct_Polyline 0.63-0.79 ms, ratio 2.9-3.2 (was 3.6-4.5); the markers
// across the plot area's edges are written as their pixels inside it
// instead of drawn one by one.
// A dense line is set pixel by pixel from four points a pixel column and
// the markers are written as the pixels of one; what is left of a picture
// is mostly the fixed cost of filling the bitmap and the plot area,
// copying the picture into the pane, the axes and the texts (about
// 0.5 ms, more on a loaded machine: it moves 8 MB).
// Later (load 11-17, medians of 5, interleaved): the pattern's calculated
// curve of zeros, under the view, is no longer traced; the markers go to
// the kit as pixels and are collected as the bits of the pixels they set
// (9 700 markers in the zoom, each pixel written once instead of nine
// times); the clear leaves out the inside of the plot area, filled once;
// fonts and the widths of texts are kept:
//   zoom to 10 %, circle markers   1.22-1.6 ms beside 0.72-0.80   ratio 1.5-2.1 (was 2.4-2.8)
//   zoom to 10 %, line only        0.78-1.15 ms                   ratio 1.05-1.45 (was 1.6-1.8)
//   full repaint, circle markers   4.65-4.73 ms beside 6.8-7.0    ratio 0.68
//   open to first picture          25.4-25.6 ms beside 25.7-29.4 + 6.8-7.0   ratio 0.7-0.8
// The zoom's ratio grows with the machine's load: a third of the picture's
// time is moving memory (the clear, the plot area and the copy into the
// pane), which the other builds slow down most.
// Later (load 5-14, medians of 5, interleaved with the build before): the
// texts drawn again over a solid background are copied from the pixels
// kept of their drawing (their share of the zoom 9 % -> 4.5 %), markers
// given by their pixels set as rows of bits in one loop and the bits
// written in runs:
//   zoom to 10 %, circle markers   1.12-2.14 ms beside 0.60-0.87   ratio 1.6-2.9 (was 1.13-2.45, 1.6-2.9)
//   full repaint, circle markers   4.67-4.72 ms (was 4.92-5.45)
// The machine's load moved the figures more than the change did; what is
// left of the zoom is the line (a quarter), the copy into the pane (15 %),
// the clear and the plot area (15 %) and the markers (15 %).
// Later (load 12-13, medians of 5 on one core, interleaved with the build
// before): a dense line's pixels are set with the clip tested once a pixel
// column and, along a segment, only across its major axis (the line's
// share of the zoom 35 % -> 15 %):
//   zoom to 10 %, circle markers   1.05-1.13 ms beside 0.63-0.80   ratio 1.35-1.7 (was 1.42-1.63, 1.9-2.2)
//   zoom to 10 %, line only        0.70-0.96 ms                    ratio 1.1-1.2 (was 0.93-1.15, 1.2-1.7)
//   full repaint, circle markers   3.89-4.42 ms beside 6.3-6.5    (was 4.66-4.85)
//   open to first picture          19.7 ms (was 23.3)
// What is left of the zoom: the copy of the picture into the pane (a
// blit of the same format, 19 %), the clear and the plot area (each pixel
// filled once, 15 %), the markers (14 %) and the line (15 %).
// Later (load 9-13, medians of 5, seven runs interleaved with the build
// before on cores 2 and 4, ratios within each run): the clear fills only
// what the picture before in the same storage drew, the pane repaints
// only where the picture and the one it showed drew (the margins but the
// numbers and titles are left), and the upright axis title is copied
// from its kept pixels:
//   zoom to 10 %, circle markers   0.98-1.22 ms beside 0.65-0.84   ratio 1.34-1.82, median 1.47 (was 1.05-1.51, ratio 1.51-2.05, median 1.80)
//   zooms to two tenths in turn    1.01-1.36 ms                    ratio 1.46-1.99, median 1.64
//   zoom to 10 %, line only        0.63-1.18 ms                    ratio 0.94-1.4 (was 0.68-1.18)
//   full repaint, circle markers   3.71 ms beside 6.48             ratio 0.57 (was 4.20 beside 6.08)
// What is left of the zoom: the plot area, whose fill (11 %) and copy
// into the pane (15 %) the curve's reach covers whole, the markers (22 %,
// a third of it placing them by pixel), the line (25 %).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "os/os.h"
#include "loadtxt_reference.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

constexpr int Points = 100000;

std::string path_of(const std::string& name) {
  return OS::Join_Path(OS::Temporary_Directory(),
                       "orbx_bench_plot_" + std::to_string(::getpid()) + "_" + name);
}

float x_of(int i) { return 5.0f + 0.0014f * static_cast<float>(i); }
float y_of(int i) {
  const float t = x_of(i);
  float y = 300.0f + 40.0f * std::sin(t / 9.0f) + static_cast<float>((i * 7919) % 31);
  for (float peak = 12.0f; peak < 145.0f; peak += 6.1f)
    y += 900.0f * std::exp(-(t - peak) * (t - peak) / 0.01f);
  return y;
}

const std::string& xy_file() {
  static const std::string path = [] {
    const std::string p = path_of("pattern.xy");
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::fprintf(f, "XYDATA\nTITLE benchmark pattern\n");
    for (int i = 0; i < Points; ++i)
      std::fprintf(f, "%10.4f %12.3f %10.3f\n", x_of(i), y_of(i), std::sqrt(y_of(i)));
    std::fclose(f);
    return p;
  }();
  return path;
}

// The main window as the program opens it, its pane at its size.
void Start_Window() {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    wk::Start(0, nullptr);
    Dravelin::Preferences() = Dravelin::Plotter_Preferences{};
    wk::Open_Root_Window({.title = "Dravelin",
                          .width = 1200,
                          .height = 800,
                          .menu = Dravelin::Main_Menu(),
                          .tool_bars = Dravelin::Main_Tool_Bars(),
                          .status_parts = {4500, 1500, 1500, 1500}});
    wk::Make_Drawing_Pane(0);
    while (wk::Poll_Message()) {
    }
    Dravelin::Reset_All_Profiles();
    Dravelin::Menu_State_None();
    return true;
  }();
  (void)started;
}

void Open_Once() {
  Dravelin::Reset_All_Profiles();
  Dravelin::Menu_State_None();
  Dravelin::Open_Pattern_Files(xy_file());
  Dravelin::Plot_ReMake();
}

// The picture's points in pixels of the pane, as the plot area maps them.
seam::Direct_Polyline* Direct_Of(double x0, double x1) {
  const Dravelin::Root_State& r = Dravelin::Root();
  const Dravelin::Diffraction_Pattern& p = Dravelin::List().Profiles[1];
  const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
  std::vector<double> px, py;
  for (int i = 0; i < p.Npts; ++i) {
    if (p.X[i] < x0 || p.X[i] > x1) continue;
    px.push_back(w * (0.15 + 0.7 * (p.X[i] - x0) / (x1 - x0)));
    py.push_back(h * (0.85 - 0.7 * (p.Y[i] - r.View_Y_Min) / (r.View_Y_Max - r.View_Y_Min)));
  }
  return new seam::Direct_Polyline(px, py, w, h, true);
}

void BM_Open_To_Picture(benchmark::State& state) {
  Start_Window();
  xy_file();
  for (auto _ : state) {
    Open_Once();
    if (Dravelin::List().nperfiles != 1 || Dravelin::List().Profiles[1].Npts < Points * 99 / 100)
      state.SkipWithError(("the pattern was not opened: " + std::to_string(Dravelin::List().nperfiles) + " " + std::to_string(Dravelin::List().Profiles[1].Npts)).c_str());
  }
  state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_Open_To_Picture)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Numpy_Loadtxt_Xy(benchmark::State& state) {
  const std::vector<std::string> args = {
      "/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/plotter_loadtxt_numpy.py", "xy",
      "5", path_of("numpy.out"), xy_file()};
  Bench::Run_Loadtxt(state, args, path_of("numpy.out"));
}
BENCHMARK(BM_Numpy_Loadtxt_Xy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Zoom (argument 1: the view set to a tenth of the x range, as the rubber
// band leaves it, and drawn) and full repaint (0: the whole view drawn
// again).
void BM_Plot_View(benchmark::State& state) {
  Start_Window();
  Open_Once();
  Dravelin::Root_State& r = Dravelin::Root();
  const float x0 = r.Data_X_Min, x1 = r.Data_X_Max;
  const int kind = static_cast<int>(state.range(0));
  const bool zoom = kind == 1 || kind == 3 || kind == 5;
  // 0 full repaint, 1 zoom; 2, 3 the same with the curve style's markers
  // off (only the line); 4 the full repaint with every marker drawn; 5 a
  // zoom to another tenth of the range each time, in turn (every picture
  // differs from the one before in its curve and its numbers).
  Dravelin::Preferences().Profile_Styles[0].Marker_Type = kind == 2 || kind == 3 ? 1 : 2;
  Dravelin::Set_Marker_Thinning(kind != 4);
  bool other = false;
  for (auto _ : state) {
    if (zoom) {
      const float from = kind == 5 && other ? 0.30f : 0.45f;
      r.View_X_Min = x0 + from * (x1 - x0);
      r.View_X_Max = x0 + (from + 0.10f) * (x1 - x0);
      other = !other;
    }
    Dravelin::Plot_Redraw();
  }
  static const char* labels[] = {"full repaint", "zoom to 10 %", "full repaint, line only",
                                 "zoom to 10 %, line only", "full repaint, markers not thinned",
                                 "zooms to two tenths in turn"};
  state.SetLabel(labels[kind]);
  Dravelin::Preferences().Profile_Styles[0].Marker_Type = 2;
  Dravelin::Set_Marker_Thinning(true);
}
BENCHMARK(BM_Plot_View)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Direct_Polyline(benchmark::State& state) {
  Start_Window();
  Open_Once();
  const Dravelin::Root_State& r = Dravelin::Root();
  const float x0 = r.Data_X_Min, x1 = r.Data_X_Max;
  const bool zoom = state.range(0) == 1;
  seam::Direct_Polyline* direct =
      zoom ? Direct_Of(x0 + 0.45f * (x1 - x0), x0 + 0.55f * (x1 - x0)) : Direct_Of(x0, x1);
  for (auto _ : state) direct->Paint();
  delete direct;
  state.SetLabel(zoom ? "points of the zoom" : "all points");
}
BENCHMARK(BM_Direct_Polyline)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

struct Remove_Files {
  ~Remove_Files() { std::remove(path_of("pattern.xy").c_str()); }
} remove_files;

}  // namespace
