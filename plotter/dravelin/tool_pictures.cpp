// The tool-bar pictures and the About icon, drawn with the window kit's
// figures into bitmaps: each picture a few lines and fills on a square of
// unit side, so that they stay legible at 16 pixels.
#include "tool_pictures.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// Each tool-bar command gets a small picture drawn from simple figures instead of one loaded from
// a file. Pictures is the single table behind this: its row order decides both the square a
// picture takes in the strip and the number by which a button asks for it. Paint draws one row
// with the help of Square, which shifts the figures to their place in the strip. The play pictures
// and the About icon are drawn the same way into bitmaps of one square. All bitmap handles are
// kept in static variables and painted anew when the kit no longer knows them.
enum class Glyph {
  Folder,
  Floppy,
  Printer,
  Page_Pencil,
  Page_Letters,
  Letters,
  Cube,
  Console,
  Page_Lines,
  Globe,
  Reset,
  Exit,
  Peak_On,
  Peak_Off,
  Markers_On,
  Markers_Off,
  Background_On,
  Background_Off,
  Excluded,
  Graph2D,
  Contour,
  Graph3D,
  Surface,
  Model,
  First,
  Left,
  Right,
  Last,
  Up,
  Down,
  Contract,
  Expand,
  Pointer,
  Move,
  Focus,
  Question,
  Stop,
  Image_Contours,
  Omega_Scan,
  Section_Line,
  Scale_Linear,
  Scale_Root,
  Scale_Log,
  Select_Rectangle,
  Select_Line,
  Folder_Search,
  Page_Back,
  Page_Forward,
  Into_Window,
  Close_Window
};

// Only the glyphs Letters and Page_Letters read the letters; the other rows leave them empty. The
// pointer refers to a string literal, so a Picture owns nothing and can be a constant.
struct Picture {
  int command;
  Glyph glyph;
  wk::Colour colour;
  const char* letters;
};

// Bar_Grey is the ground on which the bitmaps are painted. It has to agree with the colour of the
// bar, or each picture would stand out as a square of another shade.
constexpr wk::Colour Run_Blue{40, 90, 170}, Run_Green{40, 130, 60}, Run_Red{170, 60, 40},
    Run_Purple{120, 60, 150}, Run_Amber{200, 140, 0}, Dark{60, 60, 60}, Paper{250, 250, 240},
    Folder_Yellow{230, 190, 70}, Ok_Green{0, 150, 0}, Stop_Red{210, 0, 0},
    Bar_Grey{239, 239, 239};  // the light grey of a tool bar

// Row k is painted as square k and known to buttons as number k + 1. Rows may be added or moved
// freely because both follow from this order, but a command may occur only once, as the search
// stops at the first match. Rows that share a glyph need another colour or other letters to be
// told apart, as with the yellow folder of 40014 and the blue one of 40132.
const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> p = {
      {40014, Glyph::Folder, Folder_Yellow, ""},
      {40044, Glyph::Floppy, Run_Blue, ""},
      {40122, Glyph::Printer, Dark, ""},
      {40104, Glyph::Page_Pencil, Run_Blue, ""},
      {40117, Glyph::Page_Letters, Run_Blue, "Z"},
      {40129, Glyph::Letters, Run_Green, "V"},
      {40134, Glyph::Letters, Run_Green, "G"},
      {40142, Glyph::Letters, Run_Green, "Q"},
      {40135, Glyph::Letters, Run_Red, "K"},
      {40016, Glyph::Page_Letters, Run_Red, "P"},
      {40108, Glyph::Cube, Run_Purple, ""},
      {40112, Glyph::Letters, Run_Purple, "C"},
      {40153, Glyph::Page_Letters, Run_Purple, "C"},
      {40161, Glyph::Letters, Run_Red, "KS"},
      {40155, Glyph::Page_Letters, Run_Red, "S"},
      {40188, Glyph::Letters, Run_Amber, "D"},
      {40140, Glyph::Letters, Dark, "X"},
      {40143, Glyph::Letters, Run_Amber, "X"},
      {40128, Glyph::Console, Dark, ""},
      {40132, Glyph::Folder, Run_Blue, ""},
      {40107, Glyph::Page_Lines, Dark, ""},
      {40130, Glyph::Globe, Run_Blue, ""},
      {40019, Glyph::Reset, Run_Green, ""},
      {40005, Glyph::Exit, Stop_Red, ""},
      {40095, Glyph::Peak_On, Ok_Green, ""},
      {40099, Glyph::Peak_Off, Stop_Red, ""},
      {40096, Glyph::Markers_On, Ok_Green, ""},
      {40097, Glyph::Markers_Off, Stop_Red, ""},
      {40138, Glyph::Background_On, Ok_Green, ""},
      {40139, Glyph::Background_Off, Stop_Red, ""},
      {40110, Glyph::Excluded, Run_Red, ""},
      {40027, Glyph::Graph2D, Run_Blue, ""},
      {40031, Glyph::Contour, Run_Blue, ""},
      {40028, Glyph::Graph3D, Run_Blue, ""},
      {40125, Glyph::Surface, Run_Blue, ""},
      {40022, Glyph::Model, Run_Purple, ""},
      {40133, Glyph::First, Run_Blue, ""},
      {40106, Glyph::Left, Run_Blue, ""},
      {40109, Glyph::Right, Run_Blue, ""},
      {40116, Glyph::Last, Run_Blue, ""},
      {40118, Glyph::Up, Run_Blue, ""},
      {40119, Glyph::Down, Run_Blue, ""},
      {40136, Glyph::Contract, Run_Blue, ""},
      {40137, Glyph::Expand, Run_Blue, ""},
      {40113, Glyph::Pointer, Dark, ""},
      {40105, Glyph::Move, Dark, ""},
      {40021, Glyph::Focus, Run_Green, ""},
      {40018, Glyph::Question, Run_Blue, ""},
      // The 2D-detector mode's bar.
      {40189, Glyph::Image_Contours, Run_Blue, ""},
      {40190, Glyph::Omega_Scan, Run_Blue, ""},
      {40181, Glyph::Section_Line, Run_Red, ""},
      {40182, Glyph::Surface, Run_Purple, ""},
      {40183, Glyph::Scale_Linear, Run_Blue, ""},
      {40184, Glyph::Scale_Root, Run_Green, ""},
      {40185, Glyph::Scale_Log, Run_Red, ""},
      {40186, Glyph::Select_Rectangle, Dark, ""},
      {40187, Glyph::Select_Line, Dark, ""},
      // The Quick View window's bar.
      {40127, Glyph::Folder_Search, Folder_Yellow, ""},
      {40103, Glyph::Page_Back, Run_Green, ""},
      {40131, Glyph::Page_Forward, Run_Green, ""},
      {40126, Glyph::Into_Window, Run_Blue, ""},
      {40114, Glyph::Close_Window, Stop_Red, ""},
  };
  return p;
}

// Figures in the square whose lower left corner is at x0.
struct Square {
  // The strip is one unit high and one unit wide for each picture, so x0 is k for square k. The
  // members add it to horizontal positions only; code that calls the kit directly must add it
  // itself.
  double x0;
  void Line(double a, double b, double c, double d) const { wk::Draw_Line(x0 + a, b, x0 + c, d); }
  // The fill is painted first, so that the edge stays visible on top. Afterwards the colour is
  // that of the edge and the fill style is Outline, so a caller has to set its own colour before
  // drawing on.
  void Box(double a, double b, double c, double d, wk::Colour fill, wk::Colour edge) const {
    wk::Set_Fill(wk::Fill_Style::Solid);
    wk::Set_Colour(fill);
    wk::Draw_Rectangle(x0 + a, b, x0 + c, d);
    wk::Set_Fill(wk::Fill_Style::Outline);
    wk::Set_Colour(edge);
    wk::Draw_Rectangle(x0 + a, b, x0 + c, d);
  }
  // A filled shape closes itself, while an outline stays open unless the first point is given
  // again at the end. Both use the current colour, and a filled one leaves the style at Outline
  // for the figures that follow.
  void Shape(std::initializer_list<std::pair<double, double>> points, bool filled) const {
    std::vector<double> x, y;
    for (const auto& [u, v] : points) x.push_back(x0 + u), y.push_back(v);
    if (filled) {
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Draw_Polygon(x, y);
      wk::Set_Fill(wk::Fill_Style::Outline);
    } else {
      wk::Draw_Polyline(x, y);
    }
  }
  void Text(double u, double v, const std::string& text, double size) const {
    // The text takes the current colour, so the caller sets that first. Font and alignment stay as
    // set here, which does not matter because every text in these pictures comes through this
    // function.
    wk::Set_Text_Font(wk::Font_Family::Sans, size, true);
    wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
    wk::Draw_Text(x0 + u, v, text);
  }
  // A pattern's peak over a base line.
  void Peak() const {
    // The foot of the peak lies at 0.2, which leaves room below it for the background line that
    // Paint draws at 0.12.
    Shape({{0.05, 0.2}, {0.3, 0.22}, {0.42, 0.4}, {0.5, 0.85}, {0.58, 0.4}, {0.7, 0.22}, {0.95, 0.2}}, false);
  }
  void Page() const { Box(0.18, 0.05, 0.82, 0.95, Paper, Dark); }
  // The cross fills the lower right corner, as Tick does, so the On and Off pictures of a pair
  // differ only in that mark. It sets its own colour and returns to thin lines.
  void Cross(wk::Colour c) const {
    wk::Set_Colour(c);
    wk::Set_Line_Style(wk::Line_Style::Solid, 2);
    Line(0.55, 0.1, 0.95, 0.5);
    Line(0.55, 0.5, 0.95, 0.1);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  }
  // Axes in the lower left and the curve of an intensity scale, v = f(u) for
  // u and v from 0 to 1.
  void Scale_Curve(wk::Colour c, double (*f)(double)) const {
    wk::Set_Colour(Dark);
    Shape({{0.1, 0.95}, {0.1, 0.1}, {0.95, 0.1}}, false);
    std::vector<double> x, y;
    // Thirteen points map u and f(u) from 0..1 to 0.15..0.9, inside the axes. For the square root,
    // k = 3 gives u = 0.25 and f = 0.5, drawn at (0.3375, 0.525). f is a plain function pointer,
    // so a lambda passed here cannot capture anything.
    for (int k = 0; k <= 12; ++k) {
      const double u = k / 12.0;
      x.push_back(x0 + 0.15 + 0.75 * u), y.push_back(0.15 + 0.75 * f(u));
    }
    wk::Set_Colour(c);
    wk::Set_Line_Style(wk::Line_Style::Solid, 2);
    wk::Draw_Polyline(x, y);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  }
  // A small window: its frame with a title bar of colour c.
  void Window(wk::Colour c) const {
    Box(0.04, 0.08, 0.96, 0.92, wk::White, Dark);
    // The title bar is painted second, since the white body reaches up to the same top edge and
    // would cover it.
    Box(0.04, 0.72, 0.96, 0.92, c, Dark);
  }
  // A magnifying glass about (u, v) of radius r in colour c, its glass
  // white or clear, its handle `handle` long to the lower right.
  void Lens(double u, double v, double r, wk::Colour c, bool white, double handle) const {
    // The white disc comes before the ring: it hides what lies under the glass, and the ring then
    // stays whole on top of it.
    if (white) {
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Set_Colour(wk::White);
      wk::Draw_Circle(x0 + u, v, r);
      wk::Set_Fill(wk::Fill_Style::Outline);
    }
    wk::Set_Colour(c);
    wk::Set_Line_Style(wk::Line_Style::Solid, 2);
    wk::Draw_Circle(x0 + u, v, r);
    // 0.714 is close to 1 / sqrt(2), so the handle starts on the ring at 45 degrees to the lower
    // right. For Focus, with r = 0.28 about (0.42, 0.58), e is 0.2 and the handle runs from (0.62,
    // 0.38) to (0.92, 0.08).
    const double e = 0.714 * r;
    Line(u + e, v - e, u + e + handle, v - e - handle);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  }
  // An arrow from (u0, v0) to its tip at (u1, v1): a shaft `width` pixels
  // wide and a filled head `length` long and twice `half` wide.
  void Arrow(double u0, double v0, double u1, double v1, double length, double half,
             int width) const {
    // (ux, uy) is the direction of the arrow at unit length, so the tail and the tip must differ,
    // or this divides by zero. For Exit, from (0.4, 0.5) to (0.98, 0.5) with length 0.23 and half
    // 0.2, the head's base lies at 0.75 and its corners at (0.75, 0.7) and (0.75, 0.3).
    const double d = std::hypot(u1 - u0, v1 - v0), ux = (u1 - u0) / d, uy = (v1 - v0) / d;
    const double bu = u1 - length * ux, bv = v1 - length * uy;
    wk::Set_Line_Style(wk::Line_Style::Solid, width);
    // The shaft ends at the base of the head; a wide line drawn on to the tip would blunt it.
    Line(u0, v0, bu, bv);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
    Shape({{u1, v1}, {bu - half * uy, bv + half * ux}, {bu + half * uy, bv - half * ux}}, true);
  }
  // The tick keeps to the corner that Cross uses and, like it, goes back to a line width of 1.
  void Tick(wk::Colour c) const {
    wk::Set_Colour(c);
    wk::Set_Line_Style(wk::Line_Style::Solid, 2);
    Shape({{0.55, 0.3}, {0.68, 0.12}, {0.95, 0.5}}, false);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  }
};

// Draws one picture into its square. The colour carries over from whatever was drawn before, so
// each case must set one before its first figure, directly or through a helper that takes a
// colour. Later figures cover earlier ones, which makes the order within a case part of the
// picture.
void Paint(const Square& q, const Picture& p) {
  const wk::Colour c = p.colour;
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  switch (p.glyph) {
    case Glyph::Folder:
      wk::Set_Colour(c);
      q.Shape({{0.05, 0.15}, {0.05, 0.8}, {0.35, 0.8}, {0.45, 0.7}, {0.95, 0.7}, {0.95, 0.15}}, true);
      wk::Set_Colour(Dark);
      // The outline repeats the first corner to close itself; the filled shape above does not need
      // that.
      q.Shape({{0.05, 0.15}, {0.05, 0.8}, {0.35, 0.8}, {0.45, 0.7}, {0.95, 0.7}, {0.95, 0.15}, {0.05, 0.15}},
              false);
      break;
    case Glyph::Floppy:
      q.Box(0.08, 0.08, 0.92, 0.92, c, Dark);
      q.Box(0.25, 0.55, 0.75, 0.92, wk::White, Dark);
      q.Box(0.22, 0.08, 0.78, 0.38, Paper, Dark);
      break;
    case Glyph::Printer:
      q.Box(0.25, 0.55, 0.75, 0.95, Paper, Dark);
      // The order gives the depth: the body covers the lower end of the upper sheet, and the sheet
      // drawn next lies in front of the body.
      q.Box(0.05, 0.25, 0.95, 0.6, c, Dark);
      q.Box(0.25, 0.05, 0.75, 0.35, Paper, Dark);
      break;
    case Glyph::Page_Pencil:
      q.Page();
      wk::Set_Colour(c);
      wk::Set_Line_Style(wk::Line_Style::Solid, 2);
      q.Line(0.35, 0.2, 0.9, 0.8);
      break;
    case Glyph::Page_Letters:
      q.Page();
      wk::Set_Colour(c);
      q.Text(0.5, 0.48, p.letters, 0.62);
      break;
    case Glyph::Letters:
      q.Box(0.04, 0.04, 0.96, 0.96, c, c);
      wk::Set_Colour(wk::White);
      // Two letters, as in KS, are set at 0.5 instead of 0.7 so that they fit the width of the
      // square.
      q.Text(0.5, 0.48, p.letters, std::string(p.letters).size() > 1 ? 0.5 : 0.7);
      break;
    case Glyph::Cube:
      wk::Set_Colour(c);
      // Only the front face is filled. The two outlines that follow add the edges of the top and
      // of the right side.
      q.Shape({{0.1, 0.1}, {0.65, 0.1}, {0.65, 0.65}, {0.1, 0.65}}, true);
      wk::Set_Colour(Dark);
      q.Shape({{0.1, 0.65}, {0.35, 0.9}, {0.9, 0.9}, {0.65, 0.65}}, false);
      q.Shape({{0.9, 0.9}, {0.9, 0.35}, {0.65, 0.1}}, false);
      break;
    case Glyph::Console:
      q.Box(0.04, 0.1, 0.96, 0.9, wk::Black, Dark);
      wk::Set_Colour(wk::White);
      q.Shape({{0.2, 0.7}, {0.4, 0.5}, {0.2, 0.3}}, false);
      q.Line(0.5, 0.28, 0.8, 0.28);
      break;
    case Glyph::Page_Lines:
      q.Page();
      wk::Set_Colour(c);
      for (double v : {0.75, 0.6, 0.45, 0.3}) q.Line(0.3, v, 0.7, v);
      break;
    case Glyph::Globe:
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Set_Colour(c);
      // The kit's circle knows nothing of the square, so x0 is added here; without it every globe
      // would land in the first square of the strip.
      wk::Draw_Circle(q.x0 + 0.5, 0.5, 0.42);
      wk::Set_Fill(wk::Fill_Style::Outline);
      wk::Set_Colour(wk::White);
      q.Line(0.08, 0.5, 0.92, 0.5);
      q.Line(0.5, 0.08, 0.5, 0.92);
      break;
    case Glyph::Reset:
      wk::Set_Colour(c);
      wk::Set_Line_Style(wk::Line_Style::Solid, 2);
      wk::Draw_Arc(q.x0 + 0.5, 0.5, 0.35, 60, 270);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      q.Shape({{0.55, 0.95}, {0.85, 0.82}, {0.62, 0.6}}, true);
      break;
    case Glyph::Exit:
      q.Box(0.15, 0.05, 0.65, 0.95, Paper, Dark);
      wk::Set_Colour(c);
      q.Arrow(0.4, 0.5, 0.98, 0.5, 0.23, 0.2, 2);
      break;
    case Glyph::Peak_On:
    case Glyph::Peak_Off:
      wk::Set_Colour(Run_Blue);
      q.Peak();
      // The mark is drawn last so that it lies over the right foot of the peak and stays readable.
      p.glyph == Glyph::Peak_On ? q.Tick(c) : q.Cross(c);
      break;
    case Glyph::Markers_On:
    case Glyph::Markers_Off:
      wk::Set_Colour(Run_Blue);
      q.Peak();
      wk::Set_Colour(Run_Red);
      // The marker is a small triangle whose lower tip touches the top of the peak at (0.5, 0.85).
      q.Shape({{0.42, 0.95}, {0.58, 0.95}, {0.5, 0.85}}, true);
      p.glyph == Glyph::Markers_On ? q.Tick(c) : q.Cross(c);
      break;
    case Glyph::Background_On:
    case Glyph::Background_Off:
      wk::Set_Colour(Run_Blue);
      q.Peak();
      wk::Set_Colour(Run_Red);
      q.Line(0.05, 0.12, 0.95, 0.12);
      p.glyph == Glyph::Background_On ? q.Tick(c) : q.Cross(c);
      break;
    case Glyph::Excluded:
      // The shaded band goes first, so that the peak runs across it and is not hidden.
      q.Box(0.3, 0.05, 0.7, 0.95, wk::Colour{240, 200, 200}, c);
      wk::Set_Colour(Run_Blue);
      q.Peak();
      break;
    case Glyph::Graph2D:
      wk::Set_Colour(Dark);
      q.Shape({{0.1, 0.95}, {0.1, 0.1}, {0.95, 0.1}}, false);
      wk::Set_Colour(c);
      q.Shape({{0.15, 0.2}, {0.35, 0.25}, {0.45, 0.8}, {0.55, 0.25}, {0.9, 0.2}}, false);
      break;
    case Glyph::Contour:
      wk::Set_Colour(c);
      // These circles come out as rings because the fill style is Outline, the state that the
      // helpers and the end of Paint leave behind.
      for (double r : {0.12, 0.25, 0.4}) wk::Draw_Circle(q.x0 + 0.5, 0.5, r);
      break;
    case Glyph::Graph3D:
      // Each curve is moved by 0.2 to the right and upwards from the one before. The third
      // therefore ends at 0.55 + 0.4 = 0.95, still inside the square.
      for (int k = 0; k < 3; ++k) {
        const double d = 0.2 * k;
        wk::Set_Colour(k == 1 ? Run_Red : c);
        q.Shape({{0.05 + d, 0.08 + d}, {0.25 + d, 0.1 + d}, {0.32 + d, 0.45 + d}, {0.39 + d, 0.1 + d},
                 {0.55 + d, 0.08 + d}},
                false);
      }
      break;
    case Glyph::Surface:
      wk::Set_Colour(c);
      // Four lines each way make a slanted grid with corners at (0.05, 0.1), (0.65, 0.1), (0.95,
      // 0.6) and (0.35, 0.6). The peak is drawn over it afterwards.
      for (int k = 0; k <= 3; ++k) {
        const double t = k / 3.0;
        q.Line(0.05 + 0.3 * t, 0.1 + 0.5 * t, 0.65 + 0.3 * t, 0.1 + 0.5 * t);
        q.Line(0.05 + 0.6 * t, 0.1, 0.35 + 0.6 * t, 0.6);
      }
      wk::Set_Colour(Run_Red);
      q.Shape({{0.35, 0.35}, {0.55, 0.95}, {0.7, 0.35}}, false);
      break;
    case Glyph::Model:
      wk::Set_Colour(c);
      q.Shape({{0.5, 0.95}, {0.92, 0.72}, {0.92, 0.28}, {0.5, 0.05}, {0.08, 0.28}, {0.08, 0.72}}, true);
      wk::Set_Colour(wk::White);
      // Three white lines meet in the middle of the filled hexagon and divide it into the visible
      // faces of a cube.
      q.Shape({{0.08, 0.72}, {0.5, 0.5}, {0.92, 0.72}}, false);
      q.Line(0.5, 0.5, 0.5, 0.05);
      break;
    case Glyph::First:
    case Glyph::Last: {
      wk::Set_Colour(c);
      const bool first = p.glyph == Glyph::First;
      // The two glyphs are mirror images about 0.5. For First the bar stands at 0.15 and the
      // triangle points left to 0.25; for Last these become 0.85 and 0.75.
      const double bar = first ? 0.15 : 0.85, tip = first ? 0.25 : 0.75, back = first ? 0.85 : 0.15;
      q.Shape({{tip, 0.5}, {back, 0.9}, {back, 0.1}}, true);
      wk::Set_Line_Style(wk::Line_Style::Solid, 2);
      q.Line(bar, 0.1, bar, 0.9);
      break;
    }
    case Glyph::Left:
      wk::Set_Colour(c);
      q.Shape({{0.15, 0.5}, {0.8, 0.9}, {0.8, 0.1}}, true);
      break;
    case Glyph::Right:
      wk::Set_Colour(c);
      q.Shape({{0.85, 0.5}, {0.2, 0.9}, {0.2, 0.1}}, true);
      break;
    case Glyph::Up:
      wk::Set_Colour(c);
      q.Shape({{0.5, 0.85}, {0.9, 0.2}, {0.1, 0.2}}, true);
      break;
    case Glyph::Down:
      wk::Set_Colour(c);
      q.Shape({{0.5, 0.15}, {0.9, 0.8}, {0.1, 0.8}}, true);
      break;
    case Glyph::Contract:
    case Glyph::Expand: {
      wk::Set_Colour(c);
      const bool in = p.glyph == Glyph::Contract;
      // o is the place of the left triangle's tip and i that of its base, and the right triangle
      // mirrors both. Contract puts the tips at 0.45 and 0.55, pointing inwards; Expand swaps the
      // two values and puts them at 0.05 and 0.95, pointing outwards.
      const double o = in ? 0.45 : 0.05, i = in ? 0.05 : 0.45;
      q.Shape({{o, 0.5}, {i, 0.85}, {i, 0.15}}, true);
      q.Shape({{1.0 - o, 0.5}, {1.0 - i, 0.85}, {1.0 - i, 0.15}}, true);
      break;
    }
    case Glyph::Pointer:
      wk::Set_Colour(c);
      q.Shape({{0.25, 0.95}, {0.25, 0.2}, {0.42, 0.38}, {0.58, 0.08}, {0.68, 0.14}, {0.52, 0.44}, {0.75, 0.46}},
              true);
      break;
    case Glyph::Move:
      wk::Set_Colour(c);
      q.Line(0.5, 0.1, 0.5, 0.9);
      q.Line(0.1, 0.5, 0.9, 0.5);
      q.Shape({{0.5, 0.98}, {0.35, 0.78}, {0.65, 0.78}}, true);
      q.Shape({{0.5, 0.02}, {0.35, 0.22}, {0.65, 0.22}}, true);
      q.Shape({{0.02, 0.5}, {0.22, 0.35}, {0.22, 0.65}}, true);
      q.Shape({{0.98, 0.5}, {0.78, 0.35}, {0.78, 0.65}}, true);
      break;
    case Glyph::Focus:
      q.Lens(0.42, 0.58, 0.28, c, false, 0.3);
      break;
    case Glyph::Stop:
      // No row of Pictures uses this glyph; it serves the play pictures.
      q.Box(0.2, 0.2, 0.8, 0.8, c, c);
      break;
    case Glyph::Image_Contours:
      // A detector image: the spot's levels filled from the outside in.
      q.Box(0.04, 0.04, 0.96, 0.96, wk::Colour{20, 20, 110}, Dark);
      // Box has left the style at Outline, so it must be set to Solid again for the discs and put
      // back after them.
      wk::Set_Fill(wk::Fill_Style::Solid);
      for (const auto& [r, level] :
           {std::pair{0.36, wk::Colour{0, 170, 220}}, std::pair{0.24, wk::Colour{120, 220, 60}},
            std::pair{0.12, wk::Colour{250, 60, 30}}}) {
        wk::Set_Colour(level);
        wk::Draw_Circle(q.x0 + 0.5, 0.5, r);
      }
      wk::Set_Fill(wk::Fill_Style::Outline);
      break;
    case Glyph::Omega_Scan:
      // The intensity by frame: a peak in steps, one a frame.
      wk::Set_Colour(Dark);
      q.Shape({{0.08, 0.95}, {0.08, 0.08}, {0.95, 0.08}}, false);
      wk::Set_Colour(c);
      wk::Set_Line_Style(wk::Line_Style::Solid, 2);
      // Points with the same u make the jumps between steps and points with the same v the flat
      // runs. The width of 2 is left to the end of Paint to reset.
      q.Shape({{0.12, 0.18},
               {0.3, 0.18},
               {0.3, 0.4},
               {0.45, 0.4},
               {0.45, 0.88},
               {0.6, 0.88},
               {0.6, 0.5},
               {0.75, 0.5},
               {0.75, 0.22},
               {0.95, 0.22}},
              false);
      break;
    case Glyph::Section_Line:
      // A cut drawn across an image, its profile above it.
      q.Box(0.04, 0.04, 0.96, 0.6, wk::Colour{20, 20, 110}, Dark);
      wk::Set_Colour(wk::White);
      wk::Set_Line_Style(wk::Line_Style::Solid, 2);
      q.Line(0.12, 0.14, 0.88, 0.5);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      wk::Set_Colour(c);
      q.Shape({{0.05, 0.68}, {0.35, 0.7}, {0.5, 0.97}, {0.65, 0.7}, {0.95, 0.68}}, false);
      break;
    case Glyph::Scale_Linear:
      q.Scale_Curve(c, [](double u) { return u; });
      break;
    case Glyph::Scale_Root:
      q.Scale_Curve(c, [](double u) { return std::sqrt(u); });
      break;
    case Glyph::Scale_Log:
      // The decades of a logarithmic axis as ticks along it.
      q.Scale_Curve(c, [](double u) { return std::log10(1.0 + 99.0 * u) / 2.0; });
      wk::Set_Colour(Dark);
      for (double v : {0.4, 0.55, 0.63, 0.9}) q.Line(0.1, v, 0.2, v);
      break;
    case Glyph::Select_Rectangle:
      wk::Set_Colour(c);
      q.Shape({{0.2, 0.25}, {0.8, 0.25}, {0.8, 0.75}, {0.2, 0.75}, {0.2, 0.25}}, false);
      // The four handles are squares of side 0.16 about the corners, painted after the frame so
      // that they cover its corners.
      for (const auto& [u, v] :
           {std::pair{0.2, 0.25}, std::pair{0.8, 0.25}, std::pair{0.8, 0.75}, std::pair{0.2, 0.75}})
        q.Box(u - 0.08, v - 0.08, u + 0.08, v + 0.08, Run_Blue, Run_Blue);
      break;
    case Glyph::Select_Line:
      wk::Set_Colour(c);
      wk::Set_Line_Style(wk::Line_Style::Solid, 2);
      q.Line(0.22, 0.22, 0.78, 0.78);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      for (double t : {0.22, 0.78}) q.Box(t - 0.1, t - 0.1, t + 0.1, t + 0.1, Run_Blue, Run_Blue);
      break;
    case Glyph::Folder_Search:
      wk::Set_Colour(c);
      q.Shape({{0.02, 0.1}, {0.02, 0.7}, {0.3, 0.7}, {0.4, 0.6}, {0.8, 0.6}, {0.8, 0.1}}, true);
      wk::Set_Colour(Dark);
      q.Shape(
          {{0.02, 0.1}, {0.02, 0.7}, {0.3, 0.7}, {0.4, 0.6}, {0.8, 0.6}, {0.8, 0.1}, {0.02, 0.1}},
          false);
      // The lens is drawn with a white glass so that the folder's edge does not run through it.
      // Its handle ends near (0.98, 0.26), just inside the square.
      q.Lens(0.62, 0.62, 0.2, Run_Blue, true, 0.22);  // searching it
      break;
    case Glyph::Page_Back:
    case Glyph::Page_Forward: {
      q.Page();
      wk::Set_Colour(Run_Blue);
      for (double v : {0.8, 0.7}) q.Line(0.3, v, 0.7, v);
      wk::Set_Colour(c);
      const bool back = p.glyph == Glyph::Page_Back;
      // Both arrows run below the two text lines and past the edge of the page: back from 0.75 to
      // 0.1, forward from 0.25 to 0.9.
      q.Arrow(back ? 0.75 : 0.25, 0.35, back ? 0.1 : 0.9, 0.35, 0.3, 0.25, 3);
      break;
    }
    case Glyph::Into_Window:
      // The profile shown goes into the main window.
      q.Window(c);
      wk::Set_Colour(Run_Blue);
      q.Shape({{0.12, 0.2}, {0.3, 0.22}, {0.4, 0.6}, {0.5, 0.22}, {0.88, 0.2}}, false);
      wk::Set_Colour(Ok_Green);
      q.Arrow(0.45, 0.68, 0.92, 0.42, 0.25, 0.15, 2);
      break;
    case Glyph::Close_Window:
      q.Window(Run_Blue);
      // The cross comes after the window, whose white body would otherwise cover it.
      q.Cross(c);
      break;
    case Glyph::Question:
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Set_Colour(c);
      wk::Draw_Circle(q.x0 + 0.5, 0.5, 0.46);
      wk::Set_Fill(wk::Fill_Style::Outline);
      wk::Set_Colour(wk::White);
      // The sign shown is a white i on a filled disc.
      q.Text(0.5, 0.48, "i", 0.75);
      break;
  }
  // The next square is painted with the same kit state. Cases such as Page_Pencil, First and
  // Omega_Scan end with a line width of 2 and rely on this reset.
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Set_Fill(wk::Fill_Style::Outline);
}

}  // namespace

// The list is made once from Pictures and keeps its order, so index k here is also square k of the
// strip.
const std::vector<int>& Tool_Picture_Commands() {
  static const std::vector<int> commands = [] {
    std::vector<int> c;
    for (const Picture& p : Pictures()) c.push_back(p.command);
    return c;
  }();
  return commands;
}

// Gives the place of the command in the strip, counted from 1, so that 0 is free to mean that
// there is no picture: 40014 gives 1, 40044 gives 2, and a command of 0 gives 0.
int Tool_Picture_Of(int command) {
  const std::vector<int>& c = Tool_Picture_Commands();
  for (std::size_t k = 0; k < c.size(); ++k)
    if (c[k] == command) return static_cast<int>(k) + 1;
  return 0;
}

// The buttons come by value, so the caller's list is left alone while each image number is filled
// in here; a number already set in a button is overwritten. The numbers refer to the squares of
// Tool_Picture_Strip, and image_size must be the size that strip is painted with.
wk::Tool_Bar Pictured_Tool_Bar(std::vector<wk::Tool_Button> buttons, bool own_row) {
  for (wk::Tool_Button& b : buttons) b.image = Tool_Picture_Of(b.command);
  return wk::Tool_Bar{.buttons = std::move(buttons),
                      .image_size = Tool_Picture_Size,
                      .own_row = own_row,
                      .tight = true};
}

int Tool_Picture_Strip() {
  static int strip = 0;
  // The stored handle is used only while the kit still knows it. Once the bitmap is gone, the
  // strip is painted again and the new handle replaces the old one.
  if (strip > 0 && wk::Bitmap_Exists(strip)) return strip;
  const std::vector<Picture>& p = Pictures();
  // The painter is called with the number of a square, and Square{double(k)} moves the drawing
  // there. The table is captured by reference, which holds because it is a static that outlives
  // the call.
  strip = wk::Painted_Strip(static_cast<int>(p.size()), Tool_Picture_Size, Bar_Grey,
                        [&p](int k) { Paint(Square{double(k)}, p[static_cast<std::size_t>(k)]); });
  return strip;
}

int Play_Picture_Bitmap(Play_Picture which) {
  // The enum value is used directly as the index, so the order of these rows must follow that of
  // Play_Picture, and a new value there needs a row here. The command is 0 because Paint does not
  // read it.
  static constexpr Picture pictures[] = {{0, Glyph::Right, Ok_Green, ""},
                                         {0, Glyph::Stop, Stop_Red, ""},
                                         {0, Glyph::First, Run_Blue, ""},
                                         {0, Glyph::Last, Run_Blue, ""},
                                         {0, Glyph::Exit, Stop_Red, ""}};
  // There is one handle for each row, and 0 means not painted yet. The size is taken from the
  // table above, so the two cannot drift apart.
  static int bitmaps[std::size(pictures)] = {};
  const auto k = static_cast<std::size_t>(which);
  if (bitmaps[k] > 0 && wk::Bitmap_Exists(bitmaps[k])) return bitmaps[k];
  // The bitmap has a single square, so the painter ignores its argument and draws at 0. k says
  // which row to draw, not where to put it.
  bitmaps[k] = wk::Painted_Strip(1, Play_Picture_Size, Bar_Grey, [k](int) { Paint(Square{0.0}, pictures[k]); });
  return bitmaps[k];
}

// Painted on first use and kept like the strip, but drawn straight from Square without a Glyph, as
// no button shows it. At 48 pixels there is room for a framed graph with two peaks.
int About_Icon_Bitmap() {
  static int icon = 0;
  if (icon > 0 && wk::Bitmap_Exists(icon)) return icon;
  icon = wk::Painted_Strip(1, 48, Bar_Grey, [](int) {
    const Square q{0.0};
    q.Box(0.04, 0.04, 0.96, 0.96, Paper, Dark);
    wk::Set_Colour(Dark);
    q.Shape({{0.1, 0.9}, {0.1, 0.12}, {0.92, 0.12}}, false);
    wk::Set_Colour(Run_Blue);
    wk::Set_Line_Style(wk::Line_Style::Solid, 2);
    q.Shape({{0.14, 0.2}, {0.3, 0.22}, {0.38, 0.75}, {0.46, 0.22}, {0.6, 0.25}, {0.66, 0.5}, {0.72, 0.25},
             {0.9, 0.2}},
            false);
    wk::Set_Colour(Run_Red);
    // The short marks stand under the tops of the two peaks, at the same u of 0.38 and 0.66 as in
    // the curve; moving a peak means moving its mark too.
    for (double u : {0.38, 0.66}) q.Line(u, 0.06, u, 0.1);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  });
  return icon;
}

}  // namespace Dravelin
