// The live plot of the windowed refinement program: the current pattern
// drawn in the graphics pane of the main window while the cycles run, and
// again on the main window's redraw, zoom, restore and resize.
//
// What is drawn: the observed points (red markers), the calculated curve
// (black), the difference curve (blue) under the pattern, the reflection
// positions (green marks, one row per phase) and the excluded regions
// (blanked in white), with axes, tick numbers, axis labels and a caption
// with the cycle and chi-squared.  Every drawing is made in an off-screen
// bitmap and copied to the pane in one step, so the pane never shows a
// half-drawn plot and its repaints need no redraw.
//
// The plot reads the engine's records (Data_Model) and Front_End() for the
// data-file name; it owns the state below.  The engine's cycle loops reach
// it through Run_Services::Plot_Progress, which this module defines for the
// windowed build (the console build has an empty one of its own), so a
// windowed program links windowed_messages and windowed_live_plot.
//
// Use from the main window:
//   Set_Plot_Window(window)                   once, the window whose drawing
//                                             pane shows the plot
//   Compute_Plot_Limits(); Setup_Plot_Frame(); Draw_Pattern(1);   restore
//   Plot_State().Plot_Limits = zoomed; Setup_Plot_Frame(); Draw_Pattern(1);
//   Setup_Plot_Frame(); Draw_Pattern(1);      resize
//   Repaint_Plot()                            expose
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace Windowed_Live_Plot {

// The world window of the drawing: x from x_min to x_max, the pattern from
// y_min to y_max, and y_offset, the height of one band under the pattern
// (the difference curve sits 2 y_offset under y_min, the reflection marks
// between y_min and that curve).  The frame's y units run from
// y_min - 3 y_offset to y_max + y_offset.
struct Plot_Limits_Values {
  float x_min = 0.0f;
  float x_max = 1.0f;
  float y_min = 0.0f;
  float y_max = 1.0f;
  float y_offset = 0.0f;
  bool operator==(const Plot_Limits_Values&) const = default;
};

// Share of y_max - y_min that one band under the pattern takes.
inline constexpr float Offset_Share = 0.08f;

inline constexpr std::size_t Caption_Width = 120;

// The plot's process-wide state (Front_End().plot_reset asks for a fresh
// frame after each run).
struct Live_Plot_State {
  Plot_Limits_Values Plot_Limits{};  // as the last set-up, zoom or restore left them
  bool plot_ready = false;           // the frame has been set up once
  int plot_bitmap = 0;               // the kit bitmap of the last drawing, 0 when none
  std::string plot_caption;          // the caption of the last drawing (Caption_Width)
  int plot_window = 0;               // the kit window whose drawing pane shows the plot
  Plot_Limits_Values frame{};        // the limits of the frame set up or drawn last
  int progress_number = 0;           // the last number given to Plot_Progress
};
Live_Plot_State& Plot_State();

// The window whose drawing pane receives the plot (0, the root window,
// until the main program sets it).
void Set_Plot_Window(int window);

// The pattern drawn: the control file's plot pattern when it is one of the
// patterns held, else pattern 1.
int Plot_Pattern();

// The cycles' hook: sets the frame up at the first call of the process and
// at the first call after a run (plot_reset), then draws unless n < 1.
void Plot_Progress(int n);

// Plot_Limits from the data of the plot pattern: the whole pattern (within
// its plot window and outside the excluded regions at its ends).
void Compute_Plot_Limits();

// The drawing area and units of the frame in the units of Plot_Limits.
void Setup_Plot_Frame();

// Draws the whole picture off-screen and copies it to the pane.  With
// `full` (the main window passes 1) the calculated curve is drawn as the
// engine holds it; without (the cycles) the background is added to it.
void Draw_Pattern(std::optional<int> full = std::nullopt);

// Copies the bitmap of the last drawing to the pane again (expose).
void Repaint_Plot();

// The point of the plot units under pixel (x, y) of the plot pane (from its
// top left corner), in the frame of the last Setup_Plot_Frame; the main
// window converts the corners of a zoom rectangle with it.
struct Plot_Point {
  double x = 0.0;
  double y = 0.0;
};
Plot_Point Plot_Units_At_Pixel(int x, int y);

}  // namespace Windowed_Live_Plot
