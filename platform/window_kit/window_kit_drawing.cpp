// 2D drawing of the window kit: the drawing settings, the figures in world
// units and their painting on panes, bitmaps and hardcopies.
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPolygonF>
#include <QRegion>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

// The kit's drawing settings and target: one record, as the programs set
// them once and draw into several targets with them.
struct Draw_State {
  double area_x0 = 0.0, area_y0 = 0.0, area_x1 = 1.0, area_y1 = 1.0;
  double left = 0.0, bottom = 0.0, right = 1.0, top = 1.0;
  bool clip = true;
  Shape style{};  // colour, lines, fill, mode, marker and font of new figures
  QColor background{Qt::white};
  bool opaque_text = false;  // texts stand on a box of the background colour
  Target_Kind target = Target_Kind::None;
  int target_number = 0;
  std::array<QColor, 256> palette = Default_Palette();

  static std::array<QColor, 256> Default_Palette() {
    std::array<QColor, 256> p{};
    const QColor first[] = {Qt::black,  Qt::white, Qt::red,     QColor(0, 255, 0),    Qt::blue,
                            Qt::yellow, Qt::cyan,  Qt::magenta, QColor(128, 128, 128)};
    std::size_t k = 0;
    for (const QColor& c : first) p[k++] = c;
    // A spectrum from blue (hue 240) to red (hue 0) for maps and levels.
    for (; k < p.size(); ++k) {
      p[k] = QColor::fromHsv(static_cast<int>(240 - 240 * (k - 9) / 246), 255, 255);
    }
    return p;
  }
};

Draw_State& Drawing() {
  static Draw_State state;
  return state;
}

double Span(double from, double to) { return to != from ? to - from : 1.0; }

// The units' mapping to fractions, taken once for the many points of a
// figure (the same arithmetic as for one point).
struct Fraction_Map {
  double x0, left, span_x, width, y0, bottom, span_y, height;
  Fraction_Map() {
    const Draw_State& d = Drawing();
    x0 = d.area_x0;
    left = d.left;
    span_x = Span(d.left, d.right);
    width = d.area_x1 - d.area_x0;
    y0 = d.area_y0;
    bottom = d.bottom;
    span_y = Span(d.bottom, d.top);
    height = d.area_y1 - d.area_y0;
  }
  QPointF operator()(double x, double y) const {
    return {x0 + (x - left) / span_x * width, y0 + (y - bottom) / span_y * height};
  }
};

QPointF To_Fraction(double x, double y) { return Fraction_Map()(x, y); }

QRectF Area_Fractions() {
  const Draw_State& d = Drawing();
  return QRectF(QPointF(std::min(d.area_x0, d.area_x1), std::min(d.area_y0, d.area_y1)),
                QPointF(std::max(d.area_x0, d.area_x1), std::max(d.area_y0, d.area_y1)));
}

// The size in pixels of the selected target (figures that must keep their
// shape, arrow heads and axes, are laid out for it).
QSizeF Target_Size() {
  const Draw_State& d = Drawing();
  switch (d.target) {
    case Target_Kind::Pane:
      if (QWidget* w = Drawing_Surface(d.target_number)) return QSizeF(w->size());
      break;
    case Target_Kind::Bitmap:
      if (const QSize size = Bitmap_Size(d.target_number); !size.isEmpty()) return QSizeF(size);
      break;
    case Target_Kind::Hardcopy:
      if (Hardcopy_Shapes()) return QSizeF(Hardcopy_Size());
      break;
    case Target_Kind::None:
      break;
  }
  return QSizeF(1000.0, 1000.0);
}

// A new figure in the settings in force.
Shape New_Shape(Shape_Kind kind) {
  Shape s = Drawing().style;
  s.kind = kind;
  if (kind == Shape_Kind::Text && Drawing().opaque_text) s.text_box = Drawing().background;
  if (Drawing().clip) s.clip = Area_Fractions();
  return s;
}

QPointF To_Pixel(const QPointF& f, QSizeF size);
QRect Reach_Of(const Shape& s, QSizeF size, const QPaintDevice* device);

void Emit(Shape shape) {
  Draw_State& d = Drawing();
  switch (d.target) {
    case Target_Kind::Pane: {
      Pane_Set* panes = Panes_Of(d.target_number);
      if (panes && panes->drawing) panes->drawing->Add(std::move(shape));
      break;
    }
    case Target_Kind::Bitmap:
      {
        Paint_State* state = nullptr;
        const bool covered = shape.kind == Shape_Kind::Clear && !shape.exclusive_or &&
                             shape.clip.isEmpty() && shape.colour.alpha() == 255 &&
                             shape.points.size() == 2 && shape.points[0] == QPointF(0, 0) &&
                             shape.points[1] == QPointF(1, 1);
        const Figure_Reach reach(covered ? QRect()
                                         : Reach_Of(shape, QSizeF(Bitmap_Size(d.target_number)),
                                                    Bitmap_Device(d.target_number)));
        if (QPainter* painter = Bitmap_Painter(d.target_number, &state, covered)) {
          // A whole clear is done with the next figure, which may cover
          // part of it.
          if (covered) Clear_Bitmap_Later(shape.colour);
          else
            Paint_Shape(*painter, shape, QSizeF(painter->device()->width(), painter->device()->height()),
                        true, state);
        }
      }
      break;
    case Target_Kind::Hardcopy:
      if (auto* shapes = Hardcopy_Shapes()) shapes->push_back(std::move(shape));
      break;
    case Target_Kind::None:
      break;
  }
}

template <class Real>
std::vector<QPointF> Fractions(std::span<const Real> x, std::span<const Real> y) {
  const std::size_t n = std::min(x.size(), y.size());
  const Fraction_Map map;
  std::vector<QPointF> points(n);
  for (std::size_t k = 0; k < n; ++k)
    points[k] = map(static_cast<double>(x[k]), static_cast<double>(y[k]));
  return points;
}

constexpr qsizetype Fewest_Dense_Points = 64;
template <class Real>
bool Set_Dense_Points(QPainter& painter, const Shape& s, std::span<const Real> x,
                      std::span<const Real> y, QSizeF size);

template <class Real>
bool Set_Short_Segments(QPainter& painter, Shape& s, std::span<const Real> x,
                        std::span<const Real> y, QSizeF size);

// A bitmap paints a figure at once: one figure of the settings' lines,
// fill and colour is kept for it, and its points reuse their storage (no
// copy of the font text or the image of the settings).
Shape& Bitmap_Figure(Shape_Kind kind) {
  static Shape figure;
  const Draw_State& d = Drawing();
  const Shape& style = d.style;
  figure.kind = kind;
  figure.colour = style.colour;
  figure.line = style.line;
  figure.width = style.width;
  figure.fill = style.fill;
  figure.exclusive_or = style.exclusive_or;
  figure.marker = style.marker;
  figure.marker_size = style.marker_size;
  figure.clip = d.clip ? Area_Fractions() : QRectF();
  return figure;
}

void Set_Up_Painter(QPainter& painter, const Shape& s, QSizeF size, Paint_State* state,
                    bool plain);
QRect Covered_Pixels(const Shape& s, QSizeF size);
void Paint_Around(QPainter& painter, const Shape& s, QSizeF size, QRect inside, Paint_State* state);
struct Pixel_Centres {
  std::span<const std::int32_t> columns, rows;
};
void Paint_Marker_Centres(QPainter& painter, const Shape& s, QPolygonF& centres, QSizeF size,
                          bool on_grid, const Pixel_Centres* pixels = nullptr);

template <class Real>
QRect Points_Reach(const Shape& s, std::span<const Real> x, std::span<const Real> y, QSizeF size);

template <class Real>
void Emit_Points(Shape_Kind kind, std::span<const Real> x, std::span<const Real> y) {
  const Draw_State& d = Drawing();
  if (d.target == Target_Kind::Bitmap) {
    Shape& figure = Bitmap_Figure(kind);
    const std::size_t n = std::min(x.size(), y.size());
    const Figure_Reach reach(Points_Reach(figure, x.first(n), y.first(n), QSizeF(Bitmap_Size(d.target_number))));
    if (kind == Shape_Kind::Polyline && n >= static_cast<std::size_t>(Fewest_Dense_Points)) {
      if (QPainter* painter = Bitmap_Painter(d.target_number)) {
        const QSizeF size(painter->device()->width(), painter->device()->height());
        if (Set_Dense_Points(*painter, figure, x, y, size)) return;
      }
    }
    if (kind == Shape_Kind::Lines && n >= static_cast<std::size_t>(Fewest_Dense_Points)) {
      Paint_State* state = nullptr;
      if (QPainter* painter = Bitmap_Painter(d.target_number, &state)) {
        const QSizeF size(painter->device()->width(), painter->device()->height());
        if (Set_Short_Segments(*painter, figure, x, y, size)) {
          if (!figure.points.empty()) Paint_Shape(*painter, figure, size, true, state);
          return;
        }
      }
    }
    figure.points.resize(n);
    const Fraction_Map map;
    QPointF* out = figure.points.data();
    for (std::size_t k = 0; k < n; ++k)
      out[k] = map(static_cast<double>(x[k]), static_cast<double>(y[k]));
    if (n == 0) return;
    Paint_State* state = nullptr;
    // A solid rectangle over a clear still to be done: the clear leaves out
    // the rectangle's inside, which is filled at once, and the polygon is
    // painted around it.
    const QSizeF size(Bitmap_Size(d.target_number));
    const QRect inside =
        Bitmap_Clear_Pending(d.target_number) ? Covered_Pixels(figure, size) : QRect();
    if (!inside.isEmpty()) {
      if (QPainter* painter = Bitmap_Painter(d.target_number, &state, false, inside))
        Paint_Around(*painter, figure, size, inside, state);
      return;
    }
    if (QPainter* painter = Bitmap_Painter(d.target_number, &state))
      Paint_Shape(*painter, figure, QSizeF(painter->device()->width(), painter->device()->height()), true,
                  state);
    return;
  }
  Shape s = New_Shape(kind);
  s.points = Fractions(x, y);
  if (!s.points.empty()) Emit(std::move(s));
}

// ---- painting ----

QPointF To_Pixel(const QPointF& f, QSizeF size) {
  return {f.x() * size.width(), (1.0 - f.y()) * size.height()};
}

// Qt's pen and brush styles in the order of the kit's line and fill styles.
constexpr Qt::PenStyle Pen_Styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                       Qt::DashDotDotLine};
constexpr Qt::BrushStyle Brush_Styles[] = {Qt::NoBrush,      Qt::SolidPattern,    Qt::HorPattern,
                                           Qt::VerPattern,   Qt::BDiagPattern,    Qt::FDiagPattern,
                                           Qt::CrossPattern, Qt::DiagCrossPattern};

QPen Pen_Of(const Shape& s) {
  QPen pen(s.colour);
  pen.setWidth(std::max(1, s.width));
  pen.setStyle(Pen_Styles[static_cast<std::size_t>(s.line)]);
  return pen;
}

QBrush Brush_Of(const Shape& s) {
  const Qt::BrushStyle style = Brush_Styles[static_cast<std::size_t>(s.fill)];
  return style == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(s.colour, style);
}

// ---- dense polylines ----
//
// A polyline of more points than the pixel columns it spans (a measured
// pattern: a hundred points to a column) is set pixel by pixel into a
// picture of pixels, by a rule under which the points of one column that
// are neither its first, its last, its lowest nor its highest change no
// pixel, and are left out.  A segment sets the pixels holding its two
// ends and, where it is steeper than 45 degrees, the pixel at each row
// whose centre it passes, else the pixel at each column whose centre it
// passes.  Every pixel of a segment inside one pixel column is then in
// that column, and they are the rows from its lower end's to its higher
// end's: the segments within a column, joined end to end, set the rows
// from its lowest point's to its highest point's whatever their order, as
// do those through the four points kept; the segments between columns
// stay as they were.  QPainter's stroker carries a segment's start over
// the segments that set no pixel, so that no point of its line can be
// left out without the picture changing.

// Writes the pixels of a picture in its colour.
struct Pixel_Writer {
  QRgb* bits;
  qsizetype stride;  // in pixels
  int left, top, right, bottom;  // the pixels inside the clip, inclusive
  QRgb colour;
  void Put(QRgb* at) const { *at = colour; }
  // The pixel holding (x, y); inside the clip, whose edges are whole and
  // not negative, truncating is taking the floor.
  void Set(double x, double y) const {
    if (!(x >= left && x < right + 1.0 && y >= top && y < bottom + 1.0)) return;
    Put(bits + static_cast<qsizetype>(y) * stride + static_cast<qsizetype>(x));
  }
};

// floor and ceil without a call into the C library (the baseline x86-64
// has no instruction for them), the same values.
inline double Floor_Of(double v) {
  if (!(std::abs(v) < 0x1p52)) return std::floor(v);
  const double t = static_cast<double>(static_cast<std::int64_t>(v));
  return t > v ? t - 1.0 : t;
}
inline double Ceil_Of(double v) { return -Floor_Of(-v); }

template <class Writer>
void Set_Segment(const Writer& w, QPointF a, QPointF b) {
  if (!(std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) &&
        std::isfinite(b.y())))
    return;
  w.Set(a.x(), a.y());
  w.Set(b.x(), b.y());
  // Along the major axis u (rows where the segment is steep, else
  // columns), the pixel at each u whose centre the segment passes.
  const bool steep = std::abs(b.y() - a.y()) >= std::abs(b.x() - a.x());
  if (steep && b.y() == a.y()) return;  // one point
  auto major = [steep](QPointF p) { return steep ? p.y() : p.x(); };
  auto minor = [steep](QPointF p) { return steep ? p.x() : p.y(); };
  const double u0 = std::min(major(a), major(b)), u1 = std::max(major(a), major(b));
  const double v0 = std::min(minor(a), minor(b)), v1 = std::max(minor(a), minor(b));
  const double first = std::max(Ceil_Of(u0 - 0.5), static_cast<double>(steep ? w.top : w.left));
  const double last =
      std::min(Floor_Of(u1 - 0.5), static_cast<double>(steep ? w.bottom : w.right));
  if (!(first <= last)) return;
  const double slope = (minor(b) - minor(a)) / (major(b) - major(a));
  const double m0 = minor(a), u_a = major(a);
  // Each u lies inside the clip: only v is tested.
  const int from = static_cast<int>(first), to = static_cast<int>(last);
  if (steep) {
    const double low = w.left, high = w.right + 1.0;
    auto* row = w.bits + static_cast<qsizetype>(from) * w.stride;
    for (int u = from; u <= to; ++u, row += w.stride) {
      const double v = std::clamp(m0 + (u + 0.5 - u_a) * slope, v0, v1);
      if (v >= low && v < high) w.Put(row + static_cast<qsizetype>(v));
    }
  } else {
    const double low = w.top, high = w.bottom + 1.0;
    for (int u = from; u <= to; ++u) {
      const double v = std::clamp(m0 + (u + 0.5 - u_a) * slope, v0, v1);
      if (v >= low && v < high) w.Put(w.bits + static_cast<qsizetype>(v) * w.stride + u);
    }
  }
}

// The first, lowest, highest and last point of each run of points in one
// pixel column, in their order.
void Thin_Columns(QPolygonF& pixels) {
  const qsizetype n = pixels.size();
  QPointF* p = pixels.data();
  qsizetype out = 0;
  for (qsizetype i = 0; i < n;) {
    const double column = std::floor(p[i].x());
    qsizetype j = i + 1, lo = i, hi = i;
    if (std::isfinite(column) && std::isfinite(p[i].y()))
      while (j < n && p[j].x() >= column && p[j].x() < column + 1.0 && std::isfinite(p[j].y())) {
        if (p[j].y() < p[lo].y()) lo = j;
        if (p[j].y() > p[hi].y()) hi = j;
        ++j;
      }
    const qsizetype keep[4] = {i, std::min(lo, hi), std::max(lo, hi), j - 1};
    qsizetype last = -1;
    for (qsizetype k : keep)
      if (k > last) {
        p[out++] = p[k];
        last = k;
      }
    i = j;
  }
  pixels.resize(out);
}

// The writer of a figure's one-pixel line into the painter's picture of
// `size`, clipped as the figure says; none when the figure's line is not
// solid, one pixel wide and opaque or the painter's target is not a
// picture it can set.
std::optional<Pixel_Writer> Line_Writer(QPainter& painter, const Shape& s, QSizeF size) {
  QPaintDevice* device = painter.device();
  if (s.line != Line_Style::Solid || s.width > 1 || s.colour.alpha() != 255 || s.exclusive_or ||
      !device || device->devType() != QInternal::Image || !painter.paintEngine() ||
      painter.paintEngine()->type() != QPaintEngine::Raster ||
      painter.testRenderHint(QPainter::Antialiasing) ||
      painter.deviceTransform().type() != QTransform::TxNone)
    return std::nullopt;
  QImage& picture = *static_cast<QImage*>(device);
  if ((picture.format() != QImage::Format_RGB32 &&
       picture.format() != QImage::Format_ARGB32_Premultiplied) ||
      !picture.isDetached() || QSizeF(picture.size()) != size)
    return std::nullopt;
  // The pixels whose centres are inside the clip.
  QRectF clip = QRectF(picture.rect());
  if (!s.clip.isEmpty())
    clip &= QRectF(To_Pixel(s.clip.topLeft(), size), To_Pixel(s.clip.bottomRight(), size)).normalized();
  Pixel_Writer w{reinterpret_cast<QRgb*>(picture.bits()), picture.bytesPerLine() / 4,
                 static_cast<int>(std::ceil(clip.left() - 0.5)),
                 static_cast<int>(std::ceil(clip.top() - 0.5)),
                 static_cast<int>(std::ceil(clip.right() - 0.5)) - 1,
                 static_cast<int>(std::ceil(clip.bottom() - 0.5)) - 1,
                 s.colour.rgba() | 0xFF000000u};
  return w;
}

// More points than the pixel columns they span.
bool Dense(qsizetype n, double x_min, double x_max) {
  return n >= Fewest_Dense_Points && static_cast<double>(n) > x_max - x_min + 1.0;
}

void Set_Segments(const Pixel_Writer& w, const QPolygonF& pixels) {
  if (w.right < w.left || w.bottom < w.top) return;
  for (qsizetype k = 1; k < pixels.size(); ++k) Set_Segment(w, pixels[k - 1], pixels[k]);
}

// A figure's polyline in pixels: set when dense, else stroked by QPainter.
void Stroke_Polyline(QPainter& painter, const Shape& s, QPolygonF& pixels, QSizeF size) {
  if (pixels.size() >= Fewest_Dense_Points) {
    double x_min = pixels.front().x(), x_max = x_min;
    for (const QPointF& q : pixels) {
      x_min = std::min(x_min, q.x());
      x_max = std::max(x_max, q.x());
    }
    if (Dense(pixels.size(), x_min, x_max))
      if (const auto w = Line_Writer(painter, s, size)) {
        if (Thin_Polyline_Columns) Thin_Columns(pixels);
        Set_Segments(*w, pixels);
        return;
      }
  }
  painter.drawPolyline(pixels);
}

// Units to pixels of a picture of `size` as one product and sum per
// coordinate (to the last bits as the fractions would give them is not
// needed: every point of a figure is mapped alike).
struct Unit_Pixels {
  double kx, bx, ky, by;
  explicit Unit_Pixels(QSizeF size) {
    const Fraction_Map map;
    const double width = size.width(), height = size.height();
    kx = map.width / map.span_x * width;
    bx = (map.x0 - map.left * (map.width / map.span_x)) * width;
    ky = -map.height / map.span_y * height;
    by = (1.0 - (map.y0 - map.bottom * (map.height / map.span_y))) * height;
  }
  template <class Real>
  QPointF operator()(Real x, Real y) const {
    return QPointF(static_cast<double>(x) * kx + bx, static_cast<double>(y) * ky + by);
  }
};

// The pixels of a picture of `size` within `box` (pixels) widened by
// `margin`; the whole picture for a box not finite.
QRect Widened(QRectF box, double margin, QSizeF size) {
  const QRect all(0, 0, static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
  if (!(std::isfinite(box.left()) && std::isfinite(box.right()) && std::isfinite(box.top()) &&
        std::isfinite(box.bottom())))
    return all;
  const auto within = [](double v, double high) { return std::clamp(v, -2.0, high + 2.0); };
  const QRectF wide(QPointF(within(box.left() - margin, size.width()), within(box.top() - margin, size.height())),
                    QPointF(within(box.right() + margin, size.width()),
                            within(box.bottom() + margin, size.height())));
  return wide.toAlignedRect() & all;
}

// A figure's reach within its clip, if it has one.
QRect Within_Clip(const Shape& s, QSizeF size, QRect reach) {
  if (s.clip.isEmpty()) return reach;
  return reach &
         Widened(QRectF(To_Pixel(s.clip.topLeft(), size), To_Pixel(s.clip.bottomRight(), size)).normalized(), 1.0,
                 size);
}

// How far a figure's pixels reach beyond its points: its line (with its
// joins) and its markers.
double Figure_Margin(const Shape& s, QSizeF size) {
  double margin = 2.0 * std::max(1, s.width) + 2.0;
  if (s.kind == Shape_Kind::Markers) margin += std::max(1.0, s.marker_size * size.height() / 2.0) + 2.0;
  return margin;
}

// Figures of more points than this reach their whole clip, if they have
// one, rather than their points' box (the pass over the points is left
// out).
constexpr std::size_t Fewest_Points_To_Clip = 64;

// The reach of a figure of the settings at points in units.
template <class Real>
QRect Points_Reach(const Shape& s, std::span<const Real> x, std::span<const Real> y, QSizeF size) {
  const QRect all = Widened(QRectF(QPointF(0, 0), size), 0.0, size);
  if (!s.clip.isEmpty() && x.size() > Fewest_Points_To_Clip) return Within_Clip(s, size, all);
  if (x.empty()) return {};
  double x_low = x[0], x_high = x[0], y_low = y[0], y_high = y[0];
  for (std::size_t k = 0; k < x.size(); ++k) {
    const double u = static_cast<double>(x[k]), v = static_cast<double>(y[k]);
    if (!std::isfinite(u) || !std::isfinite(v)) return Within_Clip(s, size, all);
    x_low = std::min(x_low, u);
    x_high = std::max(x_high, u);
    y_low = std::min(y_low, v);
    y_high = std::max(y_high, v);
  }
  const Unit_Pixels pixel(size);
  return Within_Clip(s, size,
                     Widened(QRectF(pixel(x_low, y_low), pixel(x_high, y_high)).normalized(),
                             Figure_Margin(s, size), size));
}

// Many separate segments (pairs of points in units) into a picture of
// pixels: those that span at most Short_Segment_Pixels along both axes (a
// contour's pieces across the cells of an image) set by the dense lines'
// rule, the others kept in the figure's points (as fractions) for QPainter;
// false, the figure untouched, when its line cannot be set.  Many are set
// in bands of the picture's rows side by side, each band setting the
// pixels of every segment in its rows: the pixels a segment sets do not
// depend on the rows the writer takes, so the picture is that of one band.
constexpr double Short_Segment_Pixels = 2.0;
// The bands worked side by side: as many as the cores the process may run
// on (not those of the machine: a process held to fewer cores would run
// two bands on one of them and wait for it), at most 8.
int Band_Threads() { return std::clamp(QThread::idealThreadCount(), 1, 8); }

// The threads that work the bands beside the calling one, kept from call
// to call (a picture's bands take a few milliseconds; starting threads for
// each took a tenth of that before the first band began).  Run(bands, f)
// calls f(1) .. f(bands - 1) on them and f(0) itself, and returns when all
// are done.  Only the drawing thread runs bands.
class Band_Workers {
 public:
  ~Band_Workers() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  void Run(int bands, const std::function<void(int)>& band) {
    while (static_cast<int>(threads_.size()) < bands - 1) {
      const int number = static_cast<int>(threads_.size()) + 1;
      threads_.emplace_back([this, number] { Work(number); });
    }
    {
      const std::lock_guard<std::mutex> hold(lock_);
      job_ = &band;
      bands_ = bands;
      left_ = bands - 1;
      ++round_;
    }
    if (bands > 1) start_.notify_all();
    band(0);
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return left_ == 0; });
    job_ = nullptr;
  }

 private:
  void Work(int number) {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job = nullptr;
      {
        std::unique_lock<std::mutex> hold(lock_);
        start_.wait(hold, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        if (number < bands_) job = job_;
      }
      if (!job) continue;
      (*job)(number);
      const std::lock_guard<std::mutex> hold(lock_);
      if (--left_ == 0) done_.notify_one();
    }
  }
  std::mutex lock_;
  std::condition_variable start_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  int bands_ = 0, left_ = 0;
  std::uint64_t round_ = 0;
  bool stop_ = false;
};
void Run_Bands(int bands, const std::function<void(int)>& band) {
  static Band_Workers workers;
  workers.Run(bands, band);
}
constexpr std::size_t Segments_Per_Band = 20000;
template <class Real>
bool Set_Short_Segments(QPainter& painter, Shape& s, std::span<const Real> x,
                        std::span<const Real> y, QSizeF size) {
  if (!Set_Segment_Pixels) return false;
  const auto w = Line_Writer(painter, s, size);
  if (!w) return false;
  const std::size_t n = std::min(x.size(), y.size()) / 2 * 2;
  const Unit_Pixels pixel(size);
  const auto is_short = [](QPointF a, QPointF b) {
    return std::abs(b.x() - a.x()) <= Short_Segment_Pixels &&
           std::abs(b.y() - a.y()) <= Short_Segment_Pixels;
  };
  // Band b sets the pixels of the short segments in its rows, and keeps the
  // long ones whose first end lies in its rows (the first band those above
  // and those not a number, the last those below).
  const int rows = w->bottom - w->top + 1;
  const int bands = static_cast<int>(std::clamp<std::size_t>(
      std::min<std::size_t>(n / 2 / Segments_Per_Band,
                            static_cast<std::size_t>(Band_Threads())),
      1, static_cast<std::size_t>(std::max(rows / 8, 1))));
  static std::vector<std::vector<QPointF>> kept;  // the long segments of each band
  kept.resize(static_cast<std::size_t>(bands));
  const Fraction_Map map;
  const auto set_band = [&](int b) {
    Pixel_Writer band = *w;
    band.top = w->top + rows * b / bands;
    band.bottom = w->top + rows * (b + 1) / bands - 1;
    const bool first = b == 0, last = b == bands - 1;
    std::vector<QPointF>& long_ones = kept[static_cast<std::size_t>(b)];
    long_ones.clear();
    const double top = band.top - Short_Segment_Pixels, bottom = band.bottom + 1 + Short_Segment_Pixels;
    const double own_top = band.top, own_bottom = band.bottom + 1.0;
    for (std::size_t k = 0; k < n; k += 2) {
      const double ya = static_cast<double>(y[k]) * pixel.ky + pixel.by;
      const bool own = (first || ya >= own_top) && (last || !(ya >= own_bottom));
      if (!own && !(ya >= top && ya < bottom)) continue;  // no pixel of the band
      const QPointF a(static_cast<double>(x[k]) * pixel.kx + pixel.bx, ya);
      const QPointF e = pixel(x[k + 1], y[k + 1]);
      if (is_short(a, e)) {
        if (band.right >= band.left && band.bottom >= band.top) Set_Segment(band, a, e);
      } else if (own) {
        long_ones.push_back(map(static_cast<double>(x[k]), static_cast<double>(y[k])));
        long_ones.push_back(map(static_cast<double>(x[k + 1]), static_cast<double>(y[k + 1])));
      }
    }
  };
  Run_Bands(bands, set_band);
  s.points.clear();
  for (const auto& part : kept) s.points.insert(s.points.end(), part.begin(), part.end());
  return true;
}

}  // namespace
}  // namespace Internal

// What Set_Segment_Sets gives each band's sink.
struct Segment_Sink_Access {
  static void Set_Up(Segment_Sink& s, std::uint8_t* labels, std::ptrdiff_t stride, int left, int top,
                     int right, int bottom, bool first, bool last, double kx, double bx, double ky,
                     double by, std::size_t sets) {
    s.labels_ = labels;
    s.stride_ = stride;
    s.left_ = left, s.top_ = top, s.right_ = right, s.bottom_ = bottom;
    s.own_top_ = top, s.own_bottom_ = bottom + 1.0;
    s.first_ = first, s.last_ = last;
    s.kx_ = kx, s.bx_ = bx, s.ky_ = ky, s.by_ = by;
    s.sets_ = std::min(sets, s.counts_.size());
    s.counts_.fill(0);
    s.enough_from_ = 0, s.enough_to_ = 0;
    s.long_seen_ = false;
  }
  static const std::array<long, 256>& Counts(const Segment_Sink& s) { return s.counts_; }
  static bool Long_Seen(const Segment_Sink& s) { return s.long_seen_; }
};

// As Set_Short_Segments sets a short segment (Set_Segment's pixels), into
// the band's labels; a segment counts in the band of its first end's row
// (the first band takes those above, the last those below), as it is kept
// there.  A contour's segments turn every way, which no branch predicts:
// the axes are taken by selection, and the at most three steps along the
// major axis of a segment of at most two pixels are always worked out,
// those it has not put into spare bytes.  Most segments of a dense
// picture fall where every pixel they could set (within the box of their
// ends' pixels) already holds their label or a higher one: those change
// nothing and are left at that test.
void Segment_Sink::Add(int set, double x1, double y1, double x2, double y2) {
  using Internal::Floor_Of;
  if (!(set >= 0 && static_cast<std::size_t>(set) < sets_)) return;
  const double ax = x1 * kx_ + bx_, ay = y1 * ky_ + by_;
  const double ex = x2 * kx_ + bx_, ey = y2 * ky_ + by_;
  const double across = std::abs(ex - ax), upright = std::abs(ey - ay);
  if (!(across <= Internal::Short_Segment_Pixels && upright <= Internal::Short_Segment_Pixels)) {
    long_seen_ = true;
    return;
  }
  counts_[static_cast<std::size_t>(set)] +=
      (first_ || ay >= own_top_) && (last_ || !(ay >= own_bottom_));
  if (right_ < left_ || bottom_ < top_) return;
  const std::uint8_t label = static_cast<std::uint8_t>(set + 1);
  const double left = left_, right = right_ + 1.0, top = top_, bottom = bottom_ + 1.0;
  const double x_low = std::min(ax, ex), x_high = std::max(ax, ex);
  const double y_low = std::min(ay, ey), y_high = std::max(ay, ey);
  if (x_low >= left && x_high < right && y_low >= top && y_high < bottom) {
    // (Inside, truncating is taking the floor.)
    using Index = std::ptrdiff_t;
    const Index c0 = static_cast<Index>(x_low), c1 = static_cast<Index>(x_high);
    const Index r0 = static_cast<Index>(y_low), r1 = static_cast<Index>(y_high);
    if (c1 - c0 <= 1 && r1 - r0 <= 2) {
      // Its columns' pixels in its (up to three) rows.
      const std::uint8_t* p = labels_ + r0 * stride_ + c0;
      const Index dc = c1 - c0, second = (r1 > r0) * stride_, third = (r1 - r0 > 1) * 2 * stride_;
      const std::uint8_t held =
          std::min(std::min(std::min(p[0], p[dc]), std::min(p[second], p[second + dc])),
                   std::min(p[third], p[third + dc]));
      if (held >= label) return;
    }
  }
  const auto put = [label](std::uint8_t* at) { *at = *at < label ? label : *at; };
  const auto end = [&](double x, double y) {
    if (x >= left && x < right && y >= top && y < bottom)
      put(labels_ + static_cast<std::ptrdiff_t>(y) * stride_ + static_cast<std::ptrdiff_t>(x));
  };
  end(ax, ay);
  end(ex, ey);
  const bool steep = upright >= across;
  const double ua = steep ? ay : ax, ue = steep ? ey : ex;
  const double va = steep ? ax : ay, ve = steep ? ex : ey;
  if (ue == ua) return;  // one point (a segment not steep spans a column at least)
  const double u0 = std::min(ua, ue), u1 = std::max(ua, ue);
  const double v0 = std::min(va, ve), v1 = std::max(va, ve);
  const double first = std::max(Internal::Ceil_Of(u0 - 0.5), steep ? top : left);
  const double last = std::min(Floor_Of(u1 - 0.5), static_cast<double>(steep ? bottom_ : right_));
  const double slope = (ve - va) / (ue - ua);
  const double low = steep ? left : top, high = steep ? right : bottom;
  const std::ptrdiff_t du = steep ? stride_ : 1, dv = steep ? 1 : stride_;
  // (Steps: u1 - u0 is at most two pixels.)
  for (int k = 0; k < 3; ++k) {
    const double u = first + k;
    const double v = std::clamp(va + (u + 0.5 - ua) * slope, v0, v1);
    const bool in = (u <= last) & (v >= low) & (v < high);
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(in ? u : 0.0) * du +
                              static_cast<std::ptrdiff_t>(in ? v : 0.0) * dv;
    put(in ? labels_ + at : &spare_[static_cast<std::size_t>(k)]);
  }
}

bool Segment_Sink::Settled(int low, int high, double x_low, double y_low, double x_high,
                           double y_high) {
  return Unsettled_From(low, high, x_low, y_low, x_high, y_high) > high;
}

int Segment_Sink::Unsettled_From(int low, int high, double x_low, double y_low, double x_high,
                                 double y_high) {
  using Internal::Floor_Of;
  if (!(low >= 0 && low <= high && static_cast<std::size_t>(high) < sets_)) return low;
  // The box in pixels: each point of a segment in it maps within it (the
  // products and sums are monotonic).
  const double ax = x_low * kx_ + bx_, ex = x_high * kx_ + bx_;
  const double ay = y_low * ky_ + by_, ey = y_high * ky_ + by_;
  const double c_low = std::min(ax, ex), c_high = std::max(ax, ex);
  const double r_low = std::min(ay, ey), r_high = std::max(ay, ey);
  if (!(c_high - c_low <= Internal::Short_Segment_Pixels &&
        r_high - r_low <= Internal::Short_Segment_Pixels))
    return low;
  // Add sets pixels only within its ends' pixels and the sink's rows: at
  // most three by three of them.  A segment of a set below the lowest
  // label they hold changes none of them.
  const double c0 = std::max(Floor_Of(c_low), static_cast<double>(left_));
  const double c1 = std::min(Floor_Of(c_high), static_cast<double>(right_));
  const double r0 = std::max(Floor_Of(r_low), static_cast<double>(top_));
  const double r1 = std::min(Floor_Of(r_high), static_cast<double>(bottom_));
  int through = high;  // the last set settled by the pixels
  if (!(c0 > c1 || r0 > r1)) {
    using Index = std::ptrdiff_t;
    const Index i0 = static_cast<Index>(c0), di = static_cast<Index>(c1) - i0;
    const Index j0 = static_cast<Index>(r0), dj = static_cast<Index>(r1) - j0;
    const Index second = std::min<Index>(1, di), below = std::min<Index>(1, dj) * stride_,
                last = dj * stride_;
    const auto row = [&](const std::uint8_t* q) {
      return std::min(std::min(q[0], q[second]), q[di]);
    };
    const std::uint8_t* p = labels_ + j0 * stride_ + i0;
    const int held = std::min(std::min(row(p), row(p + below)), row(p + last));
    through = std::min(high, held - 1);  // (labels are the sets from 1)
    if (through < low) return low;
  }
  // (Set_Segment_Sets leaves a set of fewer to QPainter: its count must
  // reach that, whatever is left out.)
  if (!(low >= enough_from_ && through < enough_to_)) {
    int set = low;
    while (set <= through && counts_[static_cast<std::size_t>(set)] >= Internal::Fewest_Dense_Points / 2)
      ++set;
    if (low <= enough_to_ && set >= enough_from_)  // (the two ranges join)
      enough_from_ = std::min(low, enough_from_), enough_to_ = std::max(set, enough_to_);
    else if (set - low > enough_to_ - enough_from_)
      enough_from_ = low, enough_to_ = set;
    through = set - 1;
  }
  return through + 1;
}

namespace Internal {
namespace {

// The same for points in units, taken to pixels and thinned in one pass
// (the points a pattern holds are not copied); false when the line is not
// dense or cannot be set.
template <class Real>
bool Set_Dense_Points(QPainter& painter, const Shape& s, std::span<const Real> x,
                      std::span<const Real> y, QSizeF size) {
  const std::size_t n = std::min(x.size(), y.size());
  if (n < static_cast<std::size_t>(Fewest_Dense_Points)) return false;
  const auto w = Line_Writer(painter, s, size);
  if (!w) return false;
  const Unit_Pixels to_pixel(size);
  auto pixel = [&](std::size_t k) { return to_pixel(x[k], y[k]); };
  // The runs of points in one pixel column (as Thin_Columns finds them):
  // their first and last points and their lowest and highest y.  The
  // segments within a run set its column's rows from the lowest point's to
  // the highest point's, and no other pixel.
  struct Run {
    QPointF first, last;
    double y_low, y_high;
    bool single;
  };
  static std::vector<Run> runs;  // reused
  runs.clear();
  static QPolygonF all;  // every point, when they are not thinned
  all.clear();
  const bool thin = Thin_Polyline_Columns;
  // Whether every point lies above, or every point below, the clip's rows
  // (each pixel set lies on a segment between two finite points, or in
  // the rows of a run between finite points, so that such a line sets
  // none: a calculated curve of zeros under the view of a pattern).  The
  // pass ends at the first point that is neither, at once for a line in
  // view.
  const QPointF p0 = pixel(0);
  double x_min = p0.x(), x_max = x_min;
  {
    const double above = w->top, below = w->bottom + 1.0;
    bool all_above = true, all_below = true;
    double low = x_min, high = x_max;
    for (std::size_t k = 0; k < n && (all_above || all_below); ++k) {
      const QPointF p = pixel(k);
      low = std::min(low, p.x());
      high = std::max(high, p.x());
      // (Not a number passes both tests.)
      all_above &= !(p.y() >= above);
      all_below &= !(p.y() < below);
    }
    if (all_above || all_below) return Dense(static_cast<qsizetype>(n), low, high);
  }
  // The open run is held here and stored when the next one begins.
  bool open = false, started = false;
  double column = 0;
  Run run{};
  for (std::size_t k = 0; k < n; ++k) {
    const QPointF p = k == 0 ? p0 : pixel(k);
    x_min = std::min(x_min, p.x());
    x_max = std::max(x_max, p.x());
    if (!thin) {
      all.append(p);
      continue;
    }
    // (|y| <= the largest double: y is finite.)
    if (open && std::abs(p.y()) <= std::numeric_limits<double>::max() && p.x() >= column &&
        p.x() < column + 1.0) {
      run.y_low = std::min(run.y_low, p.y());
      run.y_high = std::max(run.y_high, p.y());
      run.last = p;
      run.single = false;
      continue;
    }
    if (started) runs.push_back(run);
    started = true;
    column = std::floor(p.x());
    open = std::isfinite(column) && std::isfinite(p.y());
    run = {p, p, p.y(), p.y(), true};
  }
  if (started) runs.push_back(run);
  if (!Dense(static_cast<qsizetype>(n), x_min, x_max)) return false;
  if (!Thin_Polyline_Columns) {
    Set_Segments(*w, all);
    return true;
  }
  if (w->right < w->left || w->bottom < w->top) return true;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Run& r = runs[k];
    if (k > 0) Set_Segment(*w, runs[k - 1].last, r.first);
    if (r.single) continue;
    const double c = std::floor(r.first.x());
    const double top = std::max(std::floor(r.y_low), static_cast<double>(w->top));
    const double bottom = std::min(std::floor(r.y_high), static_cast<double>(w->bottom));
    // The rows lie inside the clip; the column is tested once.
    if (!(top <= bottom && c >= w->left && c <= w->right)) continue;
    QRgb* pixel = w->bits + static_cast<qsizetype>(top) * w->stride + static_cast<qsizetype>(c);
    for (int row = static_cast<int>(top), end = static_cast<int>(bottom); row <= end;
         ++row, pixel += w->stride)
      *pixel = w->colour;
  }
  return true;
}

QPolygonF Pixels(const std::vector<QPointF>& points, QSizeF size) {
  QPolygonF pixels(static_cast<qsizetype>(points.size()));
  const double w = size.width();
  const double h = size.height();
  QPointF* out = pixels.data();
  for (const QPointF& p : points) *out++ = QPointF(p.x() * w, (1.0 - p.y()) * h);
  return pixels;
}

// A small filled circle as a picture, kept for the colours and radii in
// use: stamping it is far quicker than filling each circle's curve.
const QImage& Dot_Picture(const QPainter& painter, QColor colour, double r) {
  struct Kept {
    QRgb colour;
    double r;
    bool antialiased;
    QImage picture;
  };
  static std::vector<Kept> kept;
  const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
  for (const Kept& k : kept)
    if (k.colour == colour.rgba() && k.r == r && k.antialiased == smooth) return k.picture;
  if (kept.size() >= 64) kept.erase(kept.begin());
  const int n = static_cast<int>(std::ceil(2.0 * r)) + 2;
  QImage picture(n, n, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, smooth);
  p.setPen(QPen(colour, painter.pen().widthF()));
  p.setBrush(colour);
  p.drawEllipse(QPointF(n / 2.0, n / 2.0), r, r);
  p.end();
  kept.push_back({colour.rgba(), r, smooth, std::move(picture)});
  return kept.back().picture;
}

// One marker of radius r about (x, y) in pixels, in the painter's pen and
// brush.
void Draw_Marker_At(QPainter& painter, Marker marker, double x, double y, double r) {
  switch (marker) {
    case Marker::Dot:
      break;
    case Marker::Plus:
      painter.drawLine(QPointF(x - r, y), QPointF(x + r, y));
      painter.drawLine(QPointF(x, y - r), QPointF(x, y + r));
      break;
    case Marker::Cross:
      painter.drawLine(QPointF(x - r, y - r), QPointF(x + r, y + r));
      painter.drawLine(QPointF(x - r, y + r), QPointF(x + r, y - r));
      break;
    case Marker::Star:
      painter.drawLine(QPointF(x - r, y), QPointF(x + r, y));
      painter.drawLine(QPointF(x, y - r), QPointF(x, y + r));
      painter.drawLine(QPointF(x - 0.7 * r, y - 0.7 * r), QPointF(x + 0.7 * r, y + 0.7 * r));
      painter.drawLine(QPointF(x - 0.7 * r, y + 0.7 * r), QPointF(x + 0.7 * r, y - 0.7 * r));
      break;
    case Marker::Circle:
    case Marker::Filled_Circle:
      painter.drawEllipse(QPointF(x, y), r, r);
      break;
    case Marker::Square:
    case Marker::Filled_Square:
      painter.drawRect(QRectF(x - r, y - r, 2 * r, 2 * r));
      break;
    case Marker::Triangle:
    case Marker::Filled_Triangle: {
      const QPointF corners[] = {{x, y - r}, {x + r, y + r}, {x - r, y + r}};
      painter.drawPolygon(corners, 3);
      break;
    }
    case Marker::Diamond:
    case Marker::Filled_Diamond: {
      const QPointF corners[] = {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}};
      painter.drawPolygon(corners, 4);
      break;
    }
  }
}

// The pixels one marker sets, as offsets from the pixel its centre falls
// in: the marker drawn once, by the same calls, into a small transparent
// picture at the same place within its pixel.  A sharp opaque marker sets
// the same pixels wherever a whole number of pixels moves it, so markers
// of one kind, size and place within their pixels (the plots put theirs
// at pixel centres) are written as these offsets.
struct Marker_Stamp {
  Marker marker;
  double r, phase_x, phase_y;
  QPen pen;
  bool filled;
  std::vector<QPoint> offsets;
  QRect box;  // bounding the offsets
  // The offsets of each row of the box, bit k for column box.left() + k;
  // empty when the box is wider than 64 pixels.
  std::vector<std::uint64_t> row_bits{};
};

const Marker_Stamp* Stamp_Of(const QPainter& painter, Marker marker, double r, double phase_x,
                             double phase_y, bool filled) {
  constexpr std::size_t Most_Stamps = 16;  // more places: drawn one by one
  static std::vector<Marker_Stamp> kept = [] {
    std::vector<Marker_Stamp> v;
    v.reserve(Most_Stamps);
    return v;
  }();
  for (const Marker_Stamp& k : kept)
    if (k.marker == marker && k.r == r && k.phase_x == phase_x && k.phase_y == phase_y &&
        k.filled == filled && k.pen == painter.pen())
      return &k;
  if (kept.size() >= Most_Stamps) return nullptr;
  const int reach = static_cast<int>(std::ceil(r + painter.pen().widthF())) + 2;
  const int n = 2 * reach + 1;
  QImage picture(n, n, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(painter.pen());
  p.setBrush(filled ? QBrush(painter.pen().color()) : QBrush(Qt::NoBrush));
  Draw_Marker_At(p, marker, reach + phase_x, reach + phase_y, r);
  p.end();
  Marker_Stamp stamp{marker, r, phase_x, phase_y, painter.pen(), filled, {}, {}};
  for (int v = 0; v < n; ++v) {
    const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(v));
    for (int u = 0; u < n; ++u) {
      const int a = qAlpha(row[u]);
      if (a == 0) continue;
      if (a != 255) return nullptr;  // not sharp: drawn one by one
      stamp.offsets.emplace_back(u - reach, v - reach);
      stamp.box |= QRect(u - reach, v - reach, 1, 1);
    }
  }
  // A marker reaching the picture's edge might have been cut there.
  if (!stamp.box.isEmpty() && (stamp.box.left() <= -reach || stamp.box.right() >= reach ||
                               stamp.box.top() <= -reach || stamp.box.bottom() >= reach))
    return nullptr;
  if (!stamp.box.isEmpty() && stamp.box.width() <= 64) {
    stamp.row_bits.assign(static_cast<std::size_t>(stamp.box.height()), 0);
    for (const QPoint& o : stamp.offsets)
      stamp.row_bits[static_cast<std::size_t>(o.y() - stamp.box.top())] |=
          std::uint64_t{1} << (o.x() - stamp.box.left());
  }
  kept.push_back(std::move(stamp));
  return &kept.back();
}

// Whether markers may be written as their pixels into the painter's
// picture: sharp, opaque and painted over what is there, in the
// picture's own pixels.
bool Stampable(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  return Stamp_Markers && device && device->devType() == QInternal::Image &&
         painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
         !painter.testRenderHint(QPainter::Antialiasing) &&
         painter.pen().style() == Qt::SolidLine && painter.pen().color().alpha() == 255 &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
         painter.deviceTransform().type() == QTransform::TxNone &&
         (static_cast<const QImage*>(device)->format() == QImage::Format_RGB32 ||
          static_cast<const QImage*>(device)->format() == QImage::Format_ARGB32_Premultiplied);
}

// The pixels a figure surely covers with an opaque colour: those a pixel
// or more inside a solid rectangle (a polygon of four corners, two by two
// on the same column and row) and inside its clip; none for other figures.
QRect Covered_Pixels(const Shape& s, QSizeF size) {
  if (s.kind != Shape_Kind::Polygon || s.points.size() != 4 || s.fill != Fill_Style::Solid ||
      s.exclusive_or || s.colour.alpha() != 255)
    return {};
  QPointF p[4];
  for (int k = 0; k < 4; ++k) p[k] = To_Pixel(s.points[static_cast<std::size_t>(k)], size);
  const bool rows_first = p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[3].y() &&
                          p[3].x() == p[0].x();
  const bool columns_first = p[0].x() == p[1].x() && p[1].y() == p[2].y() &&
                             p[2].x() == p[3].x() && p[3].y() == p[0].y();
  if (!rows_first && !columns_first) return {};
  // The pixels whose whole square lies a pixel or more inside `r`.
  auto inside = [](QRectF r) {
    if (!(std::abs(r.left()) < 1e9 && std::abs(r.right()) < 1e9 && std::abs(r.top()) < 1e9 &&
          std::abs(r.bottom()) < 1e9))
      return QRect();
    return QRect(QPoint(static_cast<int>(std::ceil(r.left() + 1.0)), static_cast<int>(std::ceil(r.top() + 1.0))),
                 QPoint(static_cast<int>(std::floor(r.right() - 1.0)) - 1,
                        static_cast<int>(std::floor(r.bottom() - 1.0)) - 1));
  };
  QRect covered = inside(QRectF(p[0], p[2]).normalized());
  if (!s.clip.isEmpty())
    covered &= inside(QRectF(To_Pixel(s.clip.topLeft(), size), To_Pixel(s.clip.bottomRight(), size)).normalized());
  return covered.isValid() ? covered : QRect();
}

// A figure that covers `inside` (Covered_Pixels) painted as the pixels of
// `inside` filled in its colour, and the figure clipped to the pixels
// around them: the pixels inside would all take its colour, from its fill
// or from its line of the same colour over it.
void Paint_Around(QPainter& painter, const Shape& s, QSizeF size, QRect inside, Paint_State* state) {
  Set_Up_Painter(painter, s, size, state, false);
  painter.fillRect(inside, s.colour);
  const QRect all(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()));
  painter.setClipRegion(QRegion(all).subtracted(QRegion(inside)), Qt::IntersectClip);
  painter.drawPolygon(Pixels(s.points, size));
}

// A figure's markers about `centres` in pixels (which it may change);
// `on_grid`, the centres are on the grid of 1/256 pixel already; `pixels`,
// the same centres as the pixels they are the centres of.
void Paint_Marker_Centres(QPainter& painter, const Shape& s, QPolygonF& centres, QSizeF size,
                          bool on_grid, const Pixel_Centres* pixels) {
  if (s.marker == Marker::Dot) {
    painter.drawPoints(centres);
    return;
  }
  const double r = std::max(1.0, s.marker_size * size.height() / 2.0);
  const bool coloured = s.point_colours.size() >= static_cast<std::size_t>(centres.size());
  auto colour_of = [&](qsizetype k) {
    return coloured ? QColor::fromRgba(s.point_colours[static_cast<std::size_t>(k)]) : s.colour;
  };
  const bool raster =
      painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
  if (s.marker == Marker::Filled_Circle && raster && r <= 12.0 &&
      painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
    const QImage* dot = nullptr;
    QRgb dot_colour = 0;
    const QRgb own = s.colour.rgba();
    for (qsizetype k = 0; k < centres.size(); ++k) {
      const QRgb c = coloured ? s.point_colours[static_cast<std::size_t>(k)] : own;
      if (!dot || c != dot_colour) {
        dot = &Dot_Picture(painter, QColor::fromRgba(c), r);
        dot_colour = c;
      }
      const double half = dot->width() / 2.0;
      painter.drawImage(QPointF(centres[k].x() - half, centres[k].y() - half), *dot);
    }
    return;
  }
  const bool filled = s.marker == Marker::Filled_Circle || s.marker == Marker::Filled_Square ||
                      s.marker == Marker::Filled_Triangle || s.marker == Marker::Filled_Diamond;
  painter.setBrush(filled ? QBrush(s.colour) : QBrush(Qt::NoBrush));
  // The centres on a grid of 1/256 pixel: the units' mapping leaves a
  // marker meant for a pixel's centre a few ulps beside it, and so many
  // places within their pixels, of which each would need a stamp.
  // (Below 1e9 pixels a whole number of 1/256 is exact in a double and
  // rounding by way of a 64-bit integer is exact.)
  auto snap = [](double v) {
    const double t = v * 256.0;
    return static_cast<double>(static_cast<long long>(t + (t >= 0 ? 0.5 : -0.5))) / 256.0;
  };
  QPolygonF& snapped = centres;  // (the centres are not needed again)
  if (!on_grid)
    for (QPointF& c : snapped)
      if (std::abs(c.x()) < 1e9 && std::abs(c.y()) < 1e9) c = QPointF(snap(c.x()), snap(c.y()));
  if (!coloured && Stampable(painter)) {
    // Markers well inside the clip are written as their pixels; those near
    // its edges, or of places within their pixels not kept, are drawn.
    QImage& picture = *static_cast<QImage*>(painter.device());
    // Markers wholly inside `inside` are written, those wholly outside
    // `outside` are left out (they would set no pixel), the others drawn.
    QRect inside = picture.isDetached() ? picture.rect() : QRect();
    QRect outside = picture.rect().adjusted(-2, -2, 2, 2);
    // Markers across the edges of a clip of whole pixels (the kit's areas
    // are rectangles) are written as the offsets inside it: the pixels
    // such a clip keeps are those inside its rectangle.
    QRect kept = picture.rect();
    if (painter.hasClipping()) {
      const QRectF clip = painter.clipBoundingRect();
      inside &= QRect(QPoint(static_cast<int>(std::ceil(clip.left())) + 1,
                             static_cast<int>(std::ceil(clip.top())) + 1),
                      QPoint(static_cast<int>(std::floor(clip.right())) - 2,
                             static_cast<int>(std::floor(clip.bottom())) - 2));
      outside &= clip.toAlignedRect().adjusted(-2, -2, 2, 2);
      // (Edges a few ulps off whole pixels, as the units' mapping leaves
      // them, clip at the whole pixels.)
      const QRect near(QPoint(static_cast<int>(std::lround(clip.left())),
                              static_cast<int>(std::lround(clip.top()))),
                       QPoint(static_cast<int>(std::lround(clip.right())) - 1,
                              static_cast<int>(std::lround(clip.bottom())) - 1));
      const bool whole = std::abs(clip.left() - std::round(clip.left())) < 1e-6 &&
                         std::abs(clip.top() - std::round(clip.top())) < 1e-6 &&
                         std::abs(clip.right() - std::round(clip.right())) < 1e-6 &&
                         std::abs(clip.bottom() - std::round(clip.bottom())) < 1e-6 &&
                         painter.clipRegion().rectCount() == 1;
      kept = whole ? kept & near : QRect();
    }
    if (inside.isEmpty()) kept = QRect();
    const QRgb colour = s.colour.rgba() | 0xFF000000u;
    // (A picture still shared would be copied by taking its pixels, away
    // from the painter: its markers are drawn.)
    uchar* bits = inside.isEmpty() ? nullptr : picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    // The present stamp's offsets as steps through the picture's pixels,
    // and its box's edges.
    const Marker_Stamp* stepped = nullptr;
    static std::vector<qsizetype> steps;  // reused
    int box_l = 0, box_t = 0, box_r = -1, box_b = -1;
    const bool any_inside = !inside.isEmpty(), any_outside = !outside.isEmpty();
    // The markers well inside, as the bits of the pixels they set (one bit
    // per pixel, rows of `words` words): dense markers overlap many times
    // over, and each pixel is then written once.  All pixels take the one
    // colour, so the order they are set in does not matter.
    static std::vector<std::uint64_t> cover;  // left all zero
    const qsizetype words = picture.width() / 64 + 2;
    if (any_inside && cover.size() < static_cast<std::size_t>(words * picture.height()))
      cover.assign(static_cast<std::size_t>(words * picture.height()), 0);
    int cover_top = std::numeric_limits<int>::max(), cover_bottom = -1;
    qsizetype cover_first = std::numeric_limits<qsizetype>::max(), cover_last = -1;
    // One marker about (cx, cy), in pixel (ix, iy), of `stamp` (none: drawn).
    const auto place = [&](int ix, int iy, double cx, double cy, const Marker_Stamp* stamp) {
      if (!stamp) {
        Draw_Marker_At(painter, s.marker, cx, cy, r);
        return;
      }
      if (stamp != stepped) {
        stepped = stamp;
        steps.clear();
        for (const QPoint& o : stamp->offsets) steps.push_back(o.y() * (stride / 4) + o.x());
        box_l = stamp->box.left();
        box_t = stamp->box.top();
        box_r = stamp->box.right();
        box_b = stamp->box.bottom();
      }
      const int l = ix + box_l, t = iy + box_t, rr = ix + box_r, bb = iy + box_b;
      // (An empty box or area meets nothing.)
      if (box_r < box_l || box_b < box_t || !any_outside || l > outside.right() ||
          rr < outside.left() || t > outside.bottom() || bb < outside.top())
        return;
      if (any_inside && l >= inside.left() && rr <= inside.right() && t >= inside.top() &&
          bb <= inside.bottom()) {
        if (!stamp->row_bits.empty()) {
          const qsizetype word = l >> 6;
          const int shift = l & 63;
          std::uint64_t* row = cover.data() + static_cast<qsizetype>(t) * words + word;
          for (const std::uint64_t b : stamp->row_bits) {
            row[0] |= b << shift;
            if (shift != 0) row[1] |= b >> (64 - shift);
            row += words;
          }
          cover_top = std::min(cover_top, t);
          cover_bottom = std::max(cover_bottom, bb);
          cover_first = std::min(cover_first, word);
          cover_last = std::max(cover_last, word + 1);
          return;
        }
        QRgb* at = reinterpret_cast<QRgb*>(bits + iy * stride) + ix;
        for (const qsizetype d : steps) at[d] = colour;
        return;
      }
      if (!kept.isEmpty()) {
        for (const QPoint& o : stamp->offsets)
          if (kept.contains(ix + o.x(), iy + o.y()))
            reinterpret_cast<QRgb*>(bits + (iy + o.y()) * stride)[ix + o.x()] = colour;
        return;
      }
      Draw_Marker_At(painter, s.marker, cx, cy, r);
    };
    if (pixels) {
      // (Centres of pixels: one place within their pixels.)
      const Marker_Stamp* stamp = Stamp_Of(painter, s.marker, r, 0.5, 0.5, filled);
      const std::size_t n = std::min(pixels->columns.size(), pixels->rows.size());
      // Those whose box is well inside: their rows of bits set at once (as
      // `place` does).
      const bool bits_inside = stamp && !stamp->row_bits.empty() && any_inside && any_outside &&
                               stamp->box.right() >= stamp->box.left() &&
                               stamp->box.bottom() >= stamp->box.top();
      const int from_x = bits_inside ? inside.left() - stamp->box.left() : 0,
                to_x = bits_inside ? inside.right() - stamp->box.right() : -1,
                from_y = bits_inside ? inside.top() - stamp->box.top() : 0,
                to_y = bits_inside ? inside.bottom() - stamp->box.bottom() : -1;
      const std::uint64_t* stamp_rows = bits_inside ? stamp->row_bits.data() : nullptr;
      const std::size_t stamp_height = bits_inside ? stamp->row_bits.size() : 0;
      const int left = bits_inside ? stamp->box.left() : 0, top = bits_inside ? stamp->box.top() : 0;
      for (std::size_t k = 0; k < n; ++k) {
        const int ix = pixels->columns[k], iy = pixels->rows[k];
        if (ix >= from_x && ix <= to_x && iy >= from_y && iy <= to_y) {
          const int l = ix + left, t = iy + top;
          const qsizetype word = l >> 6;
          const int shift = l & 63;
          std::uint64_t* row = cover.data() + static_cast<qsizetype>(t) * words + word;
          if (shift == 0)
            for (std::size_t j = 0; j < stamp_height; ++j, row += words) row[0] |= stamp_rows[j];
          else
            for (std::size_t j = 0; j < stamp_height; ++j, row += words) {
              row[0] |= stamp_rows[j] << shift;
              row[1] |= stamp_rows[j] >> (64 - shift);
            }
          cover_top = std::min(cover_top, t);
          cover_bottom = std::max(cover_bottom, iy + stamp->box.bottom());
          cover_first = std::min(cover_first, word);
          cover_last = std::max(cover_last, word + 1);
          continue;
        }
        const double cx = ix + 0.5, cy = iy + 0.5;
        if (!(std::abs(cx) < 1e9 && std::abs(cy) < 1e9)) continue;  // far off: nothing to draw
        place(ix, iy, cx, cy, stamp);
      }
    } else {
      const Marker_Stamp* stamp = nullptr;
      for (const QPointF& c : snapped) {
        if (!(std::abs(c.x()) < 1e9 && std::abs(c.y()) < 1e9)) continue;  // far off: nothing to draw
        auto floor = [](double v) {  // of a value below 1e9
          const double t = static_cast<double>(static_cast<long long>(v));
          return t > v ? t - 1.0 : t;
        };
        const double fx = floor(c.x()), fy = floor(c.y());
        const double px = c.x() - fx, py = c.y() - fy;
        if (!stamp || stamp->phase_x != px || stamp->phase_y != py)
          stamp = Stamp_Of(painter, s.marker, r, px, py, filled);
        place(static_cast<int>(fx), static_cast<int>(fy), c.x(), c.y(), stamp);
      }
    }
    // The pixels of the markers inside, each once; the bits cleared again.
    for (int v = cover_top; v <= cover_bottom; ++v) {
      std::uint64_t* row = cover.data() + static_cast<qsizetype>(v) * words;
      QRgb* line = reinterpret_cast<QRgb*>(bits + v * stride);
      for (qsizetype k = cover_first; k <= cover_last; ++k) {
        std::uint64_t b = row[k];
        if (b == 0) continue;
        row[k] = 0;
        // (In runs of set bits: dense markers leave long ones.)
        QRgb* at = line + k * 64;
        while (b != 0) {
          const int first = std::countr_zero(b);
          const int run = std::countr_one(b >> first);
          std::fill_n(at + first, run, colour);
          if (first + run >= 64) break;
          b &= ~std::uint64_t{0} << (first + run);
        }
      }
    }
    return;
  }
  for (qsizetype k = 0; k < snapped.size(); ++k) {
    const QPointF& c = snapped[k];
    if (coloured) {
      const QColor colour = colour_of(k);
      QPen pen = painter.pen();
      pen.setColor(colour);
      painter.setPen(pen);
      if (filled) painter.setBrush(colour);
    }
    Draw_Marker_At(painter, s.marker, c.x(), c.y(), r);
  }
  if (coloured) {  // the figures after this one find the shape's own colour
    QPen pen = painter.pen();
    pen.setColor(s.colour);
    painter.setPen(pen);
    painter.setBrush(filled ? QBrush(s.colour) : QBrush(Qt::NoBrush));
  }
}

void Paint_Markers(QPainter& painter, const Shape& s, QSizeF size) {
  QPolygonF centres = Pixels(s.points, size);
  Paint_Marker_Centres(painter, s, centres, size, false);
}

// The painter set for a figure: its clip, composition, pen and brush, kept
// in `state` (valid for figures of the plain kinds only).
void Set_Up_Painter(QPainter& painter, const Shape& s, QSizeF size, Paint_State* state,
                    bool plain) {
  if (state) {
    *state = Paint_State{plain, s.clip, s.colour, s.line, s.width, s.fill, s.exclusive_or};
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (s.clip.isEmpty()) {
    painter.setClipping(false);
  } else {
    painter.setClipRect(
        QRectF(To_Pixel(s.clip.topLeft(), size), To_Pixel(s.clip.bottomRight(), size))
            .normalized());
  }
  painter.setCompositionMode(s.exclusive_or ? QPainter::RasterOp_SourceXorDestination
                                            : QPainter::CompositionMode_SourceOver);
  painter.setPen(Pen_Of(s));
  painter.setBrush(Brush_Of(s));
}

// A font of the kit with its metrics on a device (null: the screen's) and
// the widths of the texts measured in it, kept for the few fonts that the
// texts of the pictures use again and again: making a font's metrics and
// measuring a text cost more than drawing it.
struct Measured_Font {
  Font_Family family;
  int pixels;
  bool bold, italic;
  int dpi_x, dpi_y;
  QFont font;
  QFontMetricsF metrics;
  int stretch = 100;  // percent of the face's own width
  QHash<QString, double> widths{};
  double Width(const QString& text) {
    if (const auto it = widths.constFind(text); it != widths.cend()) return *it;
    if (widths.size() >= 4096) widths.clear();
    const double w = metrics.horizontalAdvance(text);
    widths.insert(text, w);
    return w;
  }
};

Measured_Font& Font_Of(Font_Family family, int pixels, bool bold, bool italic,
                       const QPaintDevice* device, int stretch = 100) {
  // (Never destroyed: fonts must not outlive the application's font
  // data at the program's exit.)
  static auto* kept = new std::deque<Measured_Font>;
  const int dpi_x = device ? device->logicalDpiX() : -1, dpi_y = device ? device->logicalDpiY() : -1;
  for (Measured_Font& k : *kept)
    if (k.family == family && k.pixels == pixels && k.bold == bold && k.italic == italic &&
        k.dpi_x == dpi_x && k.dpi_y == dpi_y && k.stretch == stretch)
      return k;
  if (kept->size() >= 32) kept->pop_front();
  QFont font = Kit_Font(family, pixels, bold, italic);
  if (stretch != 100) font.setStretch(stretch);
  kept->push_back(
      {family, pixels, bold, italic, dpi_x, dpi_y, font,
       device ? QFontMetricsF(font, const_cast<QPaintDevice*>(device)) : QFontMetricsF(font),
       stretch});
  return kept->back();
}

// Texts drawn again and again (an axis's tick numbers, titles, a legend)
// into a picture of opaque pixels over a solid background: the pixels one
// sets are kept as a small picture of the text over that background, one
// for each place within a pixel it is drawn at, and copied where the
// pixels under it are all of that background: the same pixels as drawing
// it afresh.
struct Kept_Text {
  QString text;
  Font_Family family;
  int pixels;
  bool bold, italic;
  QRgb colour, background;
  QPainter::RenderHints hints;
  double angle;           // turned by a multiple of 90 degrees
  double fx, fy, dx, dy;  // the anchor within its pixel; the text from it
  bool keepable = false;  // (false: its pixels reach the small picture's edges)
  QImage box;             // the pixels it sets and those between them
  QPoint offset;          // the box's corner from the anchor's pixel
  int stretch = 100;
};

bool Copy_Kept_Text(QPainter& painter, const Shape& s, Measured_Font& font, QPointF at,
                    QPointF from, double angle) {
  QPaintDevice* device = painter.device();
  if (!device || device->devType() != QInternal::Image || s.exclusive_or ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      painter.opacity() != 1.0 || !painter.transform().isIdentity() ||
      painter.pen().style() == Qt::NoPen || painter.pen().brush().style() != Qt::SolidPattern)
    return false;
  QImage& picture = *static_cast<QImage*>(device);
  if (picture.format() != QImage::Format_RGB32 || !picture.isDetached()) return false;
  if (!(std::abs(at.x()) < 1e6 && std::abs(at.y()) < 1e6)) return false;
  const double ax = std::floor(at.x()), ay = std::floor(at.y());
  const QPoint anchor(static_cast<int>(ax), static_cast<int>(ay));
  if (!picture.rect().contains(anchor)) return false;
  const double fx = at.x() - ax, fy = at.y() - ay;
  const QRgb background = picture.pixel(anchor);
  const QRgb colour = painter.pen().color().rgba();
  const QPainter::RenderHints hints = painter.renderHints();
  static std::deque<Kept_Text> kept;
  const Kept_Text* found = nullptr;
  for (const Kept_Text& k : kept)
    if (k.fx == fx && k.fy == fy && k.dx == from.x() && k.dy == from.y() && k.angle == angle &&
        k.colour == colour && k.background == background && k.pixels == font.pixels &&
        k.family == font.family && k.bold == font.bold && k.italic == font.italic &&
        k.stretch == font.stretch && k.hints == hints && k.text == s.text) {
      found = &k;
      break;
    }
  if (!found) {
    if (kept.size() >= 256) kept.pop_front();
    Kept_Text k{s.text, font.family, font.pixels, font.bold, font.italic, colour, background,
                hints, angle, fx, fy, from.x(), from.y(), false, QImage(), QPoint()};
    k.stretch = font.stretch;
    // The text drawn as it would be, its anchor at the same place within
    // a pixel, with a margin round the extent its metrics give (turned
    // with the text).
    const QFontMetricsF& m = font.metrics;
    const int margin = 4 + font.pixels;
    const double left = std::min(0.0, from.x()), top = from.y() - m.ascent();
    const double width = std::max(0.0, from.x()) + font.Width(s.text) - left;
    const QRectF extent = QTransform().rotate(-angle).mapRect(
        QRectF(left, top, width, m.ascent() + m.descent()).adjusted(-margin, -margin, margin, margin));
    const int mx = 1 - static_cast<int>(std::floor(extent.left())),
              my = 1 - static_cast<int>(std::floor(extent.top()));
    QImage small(static_cast<int>(std::ceil(extent.width())) + 3,
                 static_cast<int>(std::ceil(extent.height())) + 3, QImage::Format_RGB32);
    small.fill(background);
    {
      QPainter p(&small);
      p.setRenderHints(hints);
      p.setFont(font.font);
      p.setPen(painter.pen());
      p.translate(QPointF(fx + mx, fy + my));
      p.rotate(-angle);
      p.drawText(from, s.text);
    }
    QRect set;
    for (int r = 0; r < small.height(); ++r) {
      const QRgb* line = reinterpret_cast<const QRgb*>(small.constScanLine(r));
      for (int c = 0; c < small.width(); ++c)
        if (line[c] != background) set |= QRect(c, r, 1, 1);
    }
    k.keepable = set.isEmpty() || small.rect().adjusted(1, 1, -1, -1).contains(set);
    if (k.keepable && !set.isEmpty()) {
      k.box = small.copy(set);
      k.offset = set.topLeft() - QPoint(mx, my);
    }
    kept.push_back(std::move(k));
    found = &kept.back();
  }
  if (!found->keepable) return false;
  if (found->box.isNull()) return true;  // (a text of no pixels)
  const QRect target(anchor + found->offset, found->box.size());
  if (!picture.rect().contains(target)) return false;
  if (painter.hasClipping()) {
    if (painter.clipRegion().rectCount() != 1) return false;
    if (!painter.clipBoundingRect().adjusted(1, 1, -1, -1).contains(QRectF(target))) return false;
  }
  // The pixels under it all of the background.
  const qsizetype stride = picture.bytesPerLine();
  const uchar* bits = picture.constBits();
  for (int r = target.top(); r <= target.bottom(); ++r) {
    const QRgb* line = reinterpret_cast<const QRgb*>(bits + r * stride) + target.left();
    for (int c = 0; c < target.width(); ++c)
      if (line[c] != background) return false;
  }
  uchar* out = picture.bits();
  for (int r = 0; r < target.height(); ++r)
    std::memcpy(out + (target.top() + r) * stride + target.left() * 4, found->box.constScanLine(r),
                static_cast<std::size_t>(target.width()) * 4);
  return true;
}

// A text's font at the size it is drawn in a target of `size`; with a
// letter width, the face widened or narrowed (to the percent) so that the
// text's characters are on average that wide (with no text, the face's
// average character).
Measured_Font& Font_Of(const Shape& s, QSizeF size, const QPaintDevice* device) {
  const int pixels = std::max(1, static_cast<int>(std::lround(s.text_size * size.height())));
  Measured_Font& own = Font_Of(s.family, pixels, s.bold, s.italic, device);
  if (!(s.letter_width > 0.0)) return own;
  const qsizetype letters = s.text.size();
  const double average = letters > 0 ? own.Width(s.text) / static_cast<double>(letters)
                                     : own.metrics.averageCharWidth();
  if (!(average > 0.0)) return own;
  const double wanted = s.letter_width * size.width();
  const int stretch =
      static_cast<int>(std::clamp(std::lround(100.0 * wanted / average), 1L, 4000L));
  if (stretch == 100) return own;
  return Font_Of(s.family, pixels, s.bold, s.italic, device, stretch);
}

// Where a text starts from its anchor by its alignment (x right and y
// down, in pixels, to the left end of its baseline).
QPointF Text_Start(const Shape& s, Measured_Font& font) {
  const QFontMetricsF& metrics = font.metrics;
  double dx = 0.0;
  const double width = font.Width(s.text);
  if (s.across == Text_Across::Centre) dx = -width / 2.0;
  if (s.across == Text_Across::Right) dx = -width;
  double dy = 0.0;  // the baseline below the anchor, in pixels downwards
  switch (s.upright) {
    case Text_Upright::Baseline:
      break;
    case Text_Upright::Bottom:
      dy = -metrics.descent();
      break;
    case Text_Upright::Centre:
      dy = (metrics.ascent() - metrics.descent()) / 2.0;
      break;
    case Text_Upright::Top:
      dy = metrics.ascent();
      break;
  }
  return {dx, dy};
}

void Paint_Text(QPainter& painter, const Shape& s, QSizeF size) {
  Measured_Font& font = Font_Of(s, size, painter.device());
  const auto [dx, dy] = Text_Start(s, font);
  const QPointF at = To_Pixel(s.points.front(), size);
  const bool plain = !s.underline && !s.text_box.isValid();
  // (Turned by the angles Qt turns by exactly, a quarter or half a turn,
  // a text's pixels are those of the same text a whole number of pixels
  // away.)
  const double a = s.angle;
  if (plain) {
    painter.setFont(font.font);
    if (Keep_Texts && (a == 0.0 || a == 90.0 || a == -90.0 || a == 270.0 || a == -270.0 || a == -180.0) &&
        Copy_Kept_Text(painter, s, font, at, QPointF(dx, dy), a))
      return;
  } else {
    QFont underlined = font.font;
    underlined.setUnderline(s.underline);
    painter.setFont(underlined);
  }
  painter.save();
  painter.translate(at);
  painter.rotate(-s.angle);
  if (s.text_box.isValid()) {
    // The box of an opaque text: its advance across, its line's ascent
    // and descent up and down, turned with it.
    const QFontMetricsF& m = font.metrics;
    painter.fillRect(QRectF(dx, dy - m.ascent(), font.Width(s.text), m.ascent() + m.descent()),
                     s.text_box);
  }
  painter.drawText(QPointF(dx, dy), s.text);
  painter.restore();
}

// The pixels a figure can change, at most: the box of its points (of a
// text, its line's extent with a margin as wide as its font, turned with
// it) widened by its line and markers, within its clip.
QRect Reach_Of(const Shape& s, QSizeF size, const QPaintDevice* device) {
  if (s.points.empty() && s.kind != Shape_Kind::Image) return {};
  QRectF box;
  double margin = Figure_Margin(s, size);
  switch (s.kind) {
    case Shape_Kind::Image:
      box = QRectF(s.place.x() * size.width(), s.place.y() * size.height(), s.place.width() * size.width(),
                   s.place.height() * size.height());
      break;
    case Shape_Kind::Ellipse:
    case Shape_Kind::Arc: {
      const double r = std::abs(s.radius) * size.width();
      box = QRectF(To_Pixel(s.points.front(), size) - QPointF(r, r), QSizeF(2 * r, 2 * r));
      break;
    }
    case Shape_Kind::Text: {
      Measured_Font& font = Font_Of(s, size, device);
      const QPointF start = Text_Start(s, font);
      const QFontMetricsF& m = font.metrics;
      // (Room for what a glyph draws beyond its advance and the font's
      // ascent and descent: a slant, a bold stroke, smoothing.)
      const double wide = 0.3 * font.pixels + 3.0;
      const QRectF line = QRectF(start.x(), start.y() - m.ascent(), font.Width(s.text), m.ascent() + m.descent())
                              .adjusted(-wide, -wide, wide, wide);
      const QPointF at = To_Pixel(s.points.front(), size);
      if (!std::isfinite(s.angle)) return Widened(QRectF(QPointF(0, 0), size), 0.0, size);
      box = QTransform().translate(at.x(), at.y()).rotate(-s.angle).mapRect(line);
      break;
    }
    default: {
      double x_low = s.points.front().x(), x_high = x_low, y_low = s.points.front().y(), y_high = y_low;
      for (const QPointF& p : s.points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return Widened(QRectF(QPointF(0, 0), size), 0.0, size);
        x_low = std::min(x_low, p.x());
        x_high = std::max(x_high, p.x());
        y_low = std::min(y_low, p.y());
        y_high = std::max(y_high, p.y());
      }
      box = QRectF(To_Pixel({x_low, y_low}, size), To_Pixel({x_high, y_high}, size)).normalized();
      break;
    }
  }
  if (s.kind == Shape_Kind::Image || s.kind == Shape_Kind::Clear) margin = 2.0;
  return Within_Clip(s, size, Widened(box, margin, size));
}

}  // namespace

bool Shape::Same_Figure(const Shape& o) const {
  return kind == o.kind && points == o.points && colour == o.colour && line == o.line &&
         width == o.width && fill == o.fill && marker == o.marker && marker_size == o.marker_size &&
         radius == o.radius && start == o.start && sweep == o.sweep && text == o.text &&
         text_size == o.text_size && letter_width == o.letter_width && angle == o.angle &&
         clip == o.clip && point_colours == o.point_colours && underline == o.underline &&
         text_box == o.text_box;
}

QFont Kit_Font(Font_Family family, int pixel_size, bool bold, bool italic) {
  // The DejaVu faces (fonts-dejavu-core) are asked for by name, so that a
  // picture is the same on every machine that has them.
  QFont font(family == Font_Family::Serif  ? QStringLiteral("DejaVu Serif")
             : family == Font_Family::Mono ? QStringLiteral("DejaVu Sans Mono")
                                           : QStringLiteral("DejaVu Sans"));
  font.setStyleHint(family == Font_Family::Serif  ? QFont::Serif
                    : family == Font_Family::Mono ? QFont::Monospace
                                                  : QFont::SansSerif);
  font.setPixelSize(std::max(1, pixel_size));
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

void Paint_Shape(QPainter& painter, const Shape& s, QSizeF size, bool raster, Paint_State* state) {
  if (s.exclusive_or && !raster) return;
  if (s.points.empty() && s.kind != Shape_Kind::Image) return;
  // Polylines, lines and polygons change nothing of the painter but what is
  // set here; the other kinds set brushes, fonts or transforms of their own.
  const bool plain = s.kind == Shape_Kind::Polyline || s.kind == Shape_Kind::Lines || s.kind == Shape_Kind::Polygon;
  if (state && state->valid && plain && state->clip == s.clip && state->line == s.line &&
      state->width == s.width && state->fill == s.fill && state->exclusive_or == s.exclusive_or) {
    // Only the colour may differ: the pen and brush take it, the clip and
    // the composition stay.
    if (state->colour != s.colour) {
      state->colour = s.colour;
      painter.setPen(Pen_Of(s));
      if (s.fill != Fill_Style::Outline) painter.setBrush(Brush_Of(s));
    }
    static QPolygonF pixels;  // reused: no allocation for each small figure
    pixels.resize(static_cast<qsizetype>(s.points.size()));
    QPointF* out = pixels.data();
    for (const QPointF& p : s.points) *out++ = QPointF(p.x() * size.width(), (1.0 - p.y()) * size.height());
    if (s.kind == Shape_Kind::Polyline) Stroke_Polyline(painter, s, pixels, size);
    else if (s.kind == Shape_Kind::Lines) painter.drawLines(pixels);
    else painter.drawPolygon(pixels);
    return;
  }
  Set_Up_Painter(painter, s, size, state, plain);
  switch (s.kind) {
    case Shape_Kind::Clear:
      painter.fillRect(
          QRectF(To_Pixel(s.points[0], size), To_Pixel(s.points[1], size)).normalized(), s.colour);
      break;
    case Shape_Kind::Polyline: {
      QPolygonF pixels = Pixels(s.points, size);
      Stroke_Polyline(painter, s, pixels, size);
      break;
    }
    case Shape_Kind::Lines:
      painter.drawLines(Pixels(s.points, size));
      break;
    case Shape_Kind::Markers:
      Paint_Markers(painter, s, size);
      break;
    case Shape_Kind::Polygon:
      painter.drawPolygon(Pixels(s.points, size));
      break;
    case Shape_Kind::Ellipse:
    case Shape_Kind::Arc: {
      const double r = s.radius * size.width();
      const QRectF box(To_Pixel(s.points.front(), size) - QPointF(r, r), QSizeF(2 * r, 2 * r));
      const int start = static_cast<int>(std::lround(s.start * 16));
      const int sweep = static_cast<int>(std::lround(s.sweep * 16));
      if (s.kind == Shape_Kind::Ellipse) {
        painter.drawEllipse(box);
      } else if (s.fill != Fill_Style::Outline) {
        painter.drawPie(box, start, sweep);
      } else {
        painter.drawArc(box, start, sweep);
      }
      break;
    }
    case Shape_Kind::Text:
      Paint_Text(painter, s, size);
      break;
    case Shape_Kind::Image:
      painter.drawImage(QRectF(s.place.x() * size.width(), s.place.y() * size.height(),
                               s.place.width() * size.width(), s.place.height() * size.height()),
                        s.image);
      break;
  }
}

void Paint_Shapes(QPainter& painter, const std::vector<Shape>& shapes, QSizeF size, bool raster) {
  for (const Shape& s : shapes) Paint_Shape(painter, s, size, raster);
  painter.setClipping(false);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Select_Target(Target_Kind kind, int number) {
  Drawing().target = kind;
  Drawing().target_number = number;
}

}  // namespace Internal

using namespace Internal;

// ---- colours ----------------------------------------------------------------

void Set_Palette_Colour(int index, Colour colour) {
  if (index >= 0 && index < 256)
    Drawing().palette[static_cast<std::size_t>(index)] = To_Q_Colour(colour);
}

Colour Palette_Colour(int index) {
  if (index < 0 || index >= 256) return Black;
  return From_Q_Colour(Drawing().palette[static_cast<std::size_t>(index)]);
}

// ---- settings -----------------------------------------------------------------

void Select_Drawing(int window) {
  if (Has_Drawing_Pane(window)) Select_Target(Target_Kind::Pane, window);
}

void Set_Area(double x_from, double y_from, double x_to, double y_to) {
  Draw_State& d = Drawing();
  d.area_x0 = x_from;
  d.area_y0 = y_from;
  d.area_x1 = x_to;
  d.area_y1 = y_to;
}

void Set_Units(double left, double bottom, double right, double top) {
  Draw_State& d = Drawing();
  d.left = left;
  d.bottom = bottom;
  d.right = right;
  d.top = top;
}

void Set_Clipping(bool clip) { Drawing().clip = clip; }

World_Point Pixel_To_World(int window, int x, int y) {
  QWidget* surface = Drawing_Surface(window);
  if (!surface || surface->width() < 1 || surface->height() < 1) return {};
  const Draw_State& d = Drawing();
  // The pixel's top left corner: a figure drawn at the point covers the
  // pixel the pointer was on.
  const double fx = static_cast<double>(x) / surface->width();
  const double fy = 1.0 - static_cast<double>(y) / surface->height();
  return {d.left + (fx - d.area_x0) / Span(d.area_x0, d.area_x1) * (d.right - d.left),
          d.bottom + (fy - d.area_y0) / Span(d.area_y0, d.area_y1) * (d.top - d.bottom)};
}

void Set_Colour(Colour colour) { Drawing().style.colour = To_Q_Colour(colour); }

void Set_Colour(int colour_number) { Set_Colour(Colour_Of_Number(colour_number)); }

void Set_Palette_Index(int index) {
  if (index >= 0 && index < 256)
    Drawing().style.colour = Drawing().palette[static_cast<std::size_t>(index)];
}

void Set_Background(Colour colour) { Drawing().background = To_Q_Colour(colour); }

void Set_Line_Style(Line_Style style, int width) {
  Drawing().style.line = style;
  Drawing().style.width = std::max(1, width);
}

void Set_Fill(Fill_Style style) { Drawing().style.fill = style; }

void Set_Drawing_Mode(Drawing_Mode mode) {
  Drawing().style.exclusive_or = mode == Drawing_Mode::Exclusive_Or;
}

void Set_Marker(Marker marker, double size) {
  Drawing().style.marker = marker;
  Drawing().style.marker_size = std::max(0.0, size);
}

void Set_Text_Font(Font_Family family, double size, bool bold, bool italic, bool underline,
                   bool opaque, double width) {
  Shape& s = Drawing().style;
  s.family = family;
  s.text_size = std::max(0.0, size);
  s.letter_width = std::max(0.0, width);
  s.bold = bold;
  s.italic = italic;
  s.underline = underline;
  Drawing().opaque_text = opaque;
}

void Set_Text_Angle(double degrees) { Drawing().style.angle = degrees; }

void Set_Text_Alignment(Text_Across across, Text_Upright upright) {
  Drawing().style.across = across;
  Drawing().style.upright = upright;
}

// ---- figures ------------------------------------------------------------------

void Clear_Drawing() {
  Draw_State& d = Drawing();
  if (d.target == Target_Kind::Pane) {
    if (Pane_Set* panes = Panes_Of(d.target_number); panes && panes->drawing) {
      panes->drawing->Clear();
    }
  } else if (d.target == Target_Kind::Hardcopy) {
    if (auto* shapes = Hardcopy_Shapes()) shapes->clear();
  }
  Shape s = d.style;
  s.kind = Shape_Kind::Clear;
  s.exclusive_or = false;
  s.colour = d.background;
  s.clip = QRectF();
  s.points = {QPointF(0, 0), QPointF(1, 1)};
  Emit(std::move(s));
}

void Clear_Area() {
  Shape s = New_Shape(Shape_Kind::Clear);
  s.exclusive_or = false;
  s.colour = Drawing().background;
  const QRectF area = Area_Fractions();
  s.points = {area.topLeft(), area.bottomRight()};
  Emit(std::move(s));
}

void Draw_Line(double x1, double y1, double x2, double y2) {
  Shape s = New_Shape(Shape_Kind::Polyline);
  s.points = {To_Fraction(x1, y1), To_Fraction(x2, y2)};
  Emit(std::move(s));
}

void Draw_Polyline(std::span<const float> x, std::span<const float> y) {
  Emit_Points(Shape_Kind::Polyline, x, y);
}
void Draw_Polyline(std::span<const double> x, std::span<const double> y) {
  Emit_Points(Shape_Kind::Polyline, x, y);
}
void Draw_Segments(std::span<const double> x, std::span<const double> y) {
  Emit_Points(Shape_Kind::Lines, x, y);
}

// The sets' segments labelled in bands of the picture's rows side by side
// (each band its own rows, from the segments its range holds), then the
// labels written as their sets' colours: a pixel takes the colour of the
// last set that reaches it, as when the sets are drawn in their order.
// The labels of the last call that set its segments stay for the next,
// with what they were set for.
namespace {
struct Kept_Segment_Sets {
  std::uint64_t serial = 0;  // of the labels kept (0: none)
  std::uint64_t issued = 0;  // the last serial given
  std::vector<std::uint8_t> labels;
  QSize size;
  qsizetype stride = 0;
  int left = 0, top = 0, right = -1, bottom = -1;
  double kx = 0, bx = 0, ky = 0, by = 0;
  std::vector<QRgb> rgb;
  bool Same(const Kept_Segment_Sets& o) const {
    return size == o.size && stride == o.stride && left == o.left && top == o.top &&
           right == o.right && bottom == o.bottom && kx == o.kx && bx == o.bx && ky == o.ky &&
           by == o.by && rgb == o.rgb;
  }
};
Kept_Segment_Sets& Kept_Sets() {
  static Kept_Segment_Sets kept;
  return kept;
}
}  // namespace

std::uint64_t Segment_Sets_Serial() { return Kept_Sets().serial; }

int Segment_Threads() { return Internal::Band_Threads(); }

bool Set_Segment_Sets(std::span<const Colour> colours,
                      const std::function<void(double, double, Segment_Sink&)>& segments,
                      std::uint64_t kept_serial) {
  const Draw_State& d = Drawing();
  if (!Set_Segment_Pixels || !Set_Segment_Sets_At_Once || d.target != Target_Kind::Bitmap ||
      colours.empty() || colours.size() > 255)
    return false;
  Shape& figure = Bitmap_Figure(Shape_Kind::Lines);
  const QSizeF bitmap(Bitmap_Size(d.target_number));
  const Figure_Reach reach(Within_Clip(figure, bitmap, Widened(QRectF(QPointF(0, 0), bitmap), 0.0, bitmap)));
  QPainter* painter = Bitmap_Painter(d.target_number);
  if (!painter) return false;
  const QSizeF size(painter->device()->width(), painter->device()->height());
  const auto w = Line_Writer(*painter, figure, size);
  if (!w || w->right < w->left || w->bottom < w->top) return false;
  const Unit_Pixels pixel(size);
  Kept_Segment_Sets& kept = Kept_Sets();
  Kept_Segment_Sets now;
  now.size = size.toSize();
  now.stride = w->stride;
  now.left = w->left, now.top = w->top, now.right = w->right, now.bottom = w->bottom;
  now.kx = pixel.kx, now.bx = pixel.bx, now.ky = pixel.ky, now.by = pixel.by;
  now.rgb.assign(colours.size() + 1, 0);
  for (std::size_t k = 0; k < colours.size(); ++k)
    now.rgb[k + 1] = To_Q_Colour(colours[k]).rgba() | 0xFF000000u;
  // The labels written as colours, in bands of rows side by side; eight
  // labels of none (most of a sparse picture) are passed over at once.
  const int rows = w->bottom - w->top + 1;
  const int threads = std::clamp(Internal::Band_Threads(), 1, std::max(rows / 8, 1));
  const auto put = [&] {
    Internal::Run_Bands(threads, [&](int b) {
      const int top = w->top + rows * b / threads, bottom = w->top + rows * (b + 1) / threads - 1;
      const QRgb* rgb = now.rgb.data();
      for (int r = top; r <= bottom; ++r) {
        const std::uint8_t* from = kept.labels.data() + r * w->stride;
        QRgb* to = w->bits + r * w->stride;
        int c = w->left;
        for (; c + 8 <= w->right + 1; c += 8) {
          std::uint64_t eight;
          std::memcpy(&eight, from + c, sizeof eight);
          if (eight == 0) continue;
          for (int k = c; k < c + 8; ++k)
            if (from[k]) to[k] = rgb[from[k]];
        }
        for (; c <= w->right; ++c)
          if (from[c]) to[c] = rgb[from[c]];
      }
    });
  };
  if (kept_serial != 0 && kept_serial == kept.serial && kept.Same(now)) {
    put();
    return true;
  }
  kept.serial = 0;
  std::vector<std::uint8_t>& labels = kept.labels;  // reused
  const qsizetype stride = w->stride;
  labels.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(w->bottom + 1));
  // More bands than threads, each taken by the next thread free: a band's
  // work follows its rows' lines, and the cores the threads get may be
  // shared.
  constexpr int Bands_Per_Thread = 2;
  const int bands = std::clamp(threads * Bands_Per_Thread, 1, std::max(rows / 8, 1));
  std::vector<Segment_Sink> sinks(static_cast<std::size_t>(bands));
  const auto band = [&](int b) {
    const int top = w->top + rows * b / bands, bottom = w->top + rows * (b + 1) / bands - 1;
    for (int r = top; r <= bottom; ++r)
      std::memset(labels.data() + r * stride + w->left, 0, static_cast<std::size_t>(w->right - w->left + 1));
    Segment_Sink& sink = sinks[static_cast<std::size_t>(b)];
    const bool first = b == 0, last = b == bands - 1;
    Segment_Sink_Access::Set_Up(sink, labels.data(), stride, w->left, top, w->right, bottom, first, last,
                                pixel.kx, pixel.bx, pixel.ky, pixel.by, colours.size());
    // The heights of the band's rows, a pixel wider (rows count
    // downwards): a segment sets pixels only at its own points, so that
    // one with no point in them sets none of the band's, and it is counted
    // in the band of its first end.
    const double inf = std::numeric_limits<double>::infinity();
    const double p_top = first ? -inf : top - 1.0, p_bottom = last ? inf : bottom + 2.0;
    const double h1 = (p_top - pixel.by) / pixel.ky, h2 = (p_bottom - pixel.by) / pixel.ky;
    segments(std::min(h1, h2), std::max(h1, h2), sink);
  };
  std::atomic<int> next_band{0};
  Internal::Run_Bands(threads, [&](int) {
    for (int b; (b = next_band.fetch_add(1, std::memory_order_relaxed)) < bands;) band(b);
  });
  // A set of fewer than 32 segments is stroked by QPainter, a long segment
  // too: that picture is left to Draw_Segments.
  std::vector<long> counts(colours.size(), 0);
  for (const Segment_Sink& sink : sinks) {
    if (Segment_Sink_Access::Long_Seen(sink)) return false;
    const auto& c = Segment_Sink_Access::Counts(sink);
    for (std::size_t k = 0; k < counts.size(); ++k) counts[k] += c[k];
  }
  for (long n : counts)
    if (n > 0 && n < Fewest_Dense_Points / 2) return false;
  put();
  now.labels = std::move(kept.labels);
  now.issued = kept.issued + 1;
  now.serial = now.issued;
  kept = std::move(now);
  return true;
}
void Draw_Markers(std::span<const float> x, std::span<const float> y) {
  Emit_Points(Shape_Kind::Markers, x, y);
}
void Draw_Markers(std::span<const double> x, std::span<const double> y) {
  Emit_Points(Shape_Kind::Markers, x, y);
}
void Draw_Pixel_Markers(std::span<const std::int32_t> columns, std::span<const std::int32_t> rows) {
  const std::size_t n = std::min(columns.size(), rows.size());
  if (n == 0) return;
  static QPolygonF centres;  // reused
  centres.resize(static_cast<qsizetype>(n));
  QPointF* c = centres.data();
  for (std::size_t k = 0; k < n; ++k)
    c[k] = QPointF(static_cast<double>(columns[k]) + 0.5, static_cast<double>(rows[k]) + 0.5);
  const Draw_State& d = Drawing();
  if (d.target == Target_Kind::Bitmap) {
    Paint_State* state = nullptr;
    const Shape& figure = Bitmap_Figure(Shape_Kind::Markers);
    const QSizeF bitmap(Bitmap_Size(d.target_number));
    QRect reach = Widened(QRectF(QPointF(0, 0), bitmap), 0.0, bitmap);
    if (figure.clip.isEmpty() || n <= Fewest_Points_To_Clip) {
      double x_low = c[0].x(), x_high = x_low, y_low = c[0].y(), y_high = y_low;
      for (std::size_t k = 0; k < n; ++k) {
        x_low = std::min(x_low, c[k].x());
        x_high = std::max(x_high, c[k].x());
        y_low = std::min(y_low, c[k].y());
        y_high = std::max(y_high, c[k].y());
      }
      reach = Widened(QRectF(QPointF(x_low, y_low), QPointF(x_high, y_high)), Figure_Margin(figure, bitmap), bitmap);
    }
    const Figure_Reach reaching(Within_Clip(figure, bitmap, reach));
    QPainter* painter = Bitmap_Painter(d.target_number, &state);
    if (!painter) return;
    const QSizeF size(painter->device()->width(), painter->device()->height());
    Set_Up_Painter(*painter, figure, size, state, false);
    // (Pixel centres below 1e9 are whole numbers of 1/256.)
    const Pixel_Centres pixels{columns.first(n), rows.first(n)};
    Paint_Marker_Centres(*painter, figure, centres, size, true, &pixels);
    return;
  }
  // Elsewhere as fractions of the target's size.
  Shape s = New_Shape(Shape_Kind::Markers);
  const QSizeF size = Target_Size();
  s.points.resize(n);
  for (std::size_t k = 0; k < n; ++k)
    s.points[k] = QPointF(c[k].x() / size.width(), 1.0 - c[k].y() / size.height());
  Emit(std::move(s));
}

void Draw_Markers(std::span<const float> x, std::span<const float> y,
                  std::span<const int> colour_numbers) {
  Shape s = New_Shape(Shape_Kind::Markers);
  const std::size_t n = std::min({x.size(), y.size(), colour_numbers.size()});
  s.points = Fractions(x.first(n), y.first(n));
  s.point_colours.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const int c = colour_numbers[k];
    s.point_colours.push_back(qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  }
  if (!s.points.empty()) Emit(std::move(s));
}
void Draw_Polygon(std::span<const float> x, std::span<const float> y) {
  Emit_Points(Shape_Kind::Polygon, x, y);
}
void Draw_Polygon(std::span<const double> x, std::span<const double> y) {
  Emit_Points(Shape_Kind::Polygon, x, y);
}

void Draw_Rectangle(double x1, double y1, double x2, double y2) {
  const double x[] = {x1, x2, x2, x1};
  const double y[] = {y1, y1, y2, y2};
  Draw_Polygon(std::span<const double>(x), std::span<const double>(y));
}

void Draw_Pixels(double x1, double y1, double x2, double y2, int width, int height,
                 std::span<const std::uint32_t> cells) {
  if (width < 1 || height < 1 ||
      cells.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return;
  Shape s = New_Shape(Shape_Kind::Image);
  if (Drawing().target == Target_Kind::Bitmap) {
    // Painted at once: the cells are read where they are, and cells all
    // opaque are copied rather than blended.
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::uint32_t alpha = 0xFFFFFFFFu;
    std::size_t k = 0;
    for (; k + 64 <= n; k += 64) {
      std::uint32_t a = 0xFFFFFFFFu;
      for (std::size_t i = 0; i < 64; ++i) a &= cells[k + i];
      alpha &= a;
    }
    for (; k < n; ++k) alpha &= cells[k];
    s.image = QImage(reinterpret_cast<const uchar*>(cells.data()), width, height,
                     static_cast<qsizetype>(width) * 4,
                     alpha >> 24 == 0xFFu ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  } else {
    s.image = QImage(width, height, QImage::Format_ARGB32);
    for (int r = 0; r < height; ++r)
      std::memcpy(s.image.scanLine(r), cells.data() + static_cast<std::size_t>(r) * width,
                  static_cast<std::size_t>(width) * sizeof(std::uint32_t));
  }
  const QPointF a = To_Fraction(x1, y1), b = To_Fraction(x2, y2);
  s.place = QRectF(std::min(a.x(), b.x()), 1.0 - std::max(a.y(), b.y()), std::abs(b.x() - a.x()),
                   std::abs(b.y() - a.y()));
  Emit(std::move(s));
}

void Draw_Circle(double x, double y, double radius) { Draw_Arc(x, y, radius, 0.0, 360.0); }

void Draw_Arc(double x, double y, double radius, double start, double sweep) {
  const Draw_State& d = Drawing();
  const bool whole = std::abs(sweep) >= 360.0;
  Shape s = New_Shape(whole ? Shape_Kind::Ellipse : Shape_Kind::Arc);
  s.points = {To_Fraction(x, y)};
  s.radius = std::abs(radius / Span(d.left, d.right) * (d.area_x1 - d.area_x0));
  // A turned axis mirrors the angles: about the upright for x, about the
  // level for y.
  const bool mirror_x = (d.right < d.left) != (d.area_x1 < d.area_x0);
  const bool mirror_y = (d.top < d.bottom) != (d.area_y1 < d.area_y0);
  s.start = mirror_x ? 180.0 - start : start;
  if (mirror_y) s.start = -s.start;
  s.sweep = mirror_x != mirror_y ? -sweep : sweep;
  Emit(std::move(s));
}

void Draw_Error_Bars(std::span<const double> x, std::span<const double> y,
                     std::span<const double> low, std::span<const double> high) {
  const std::size_t n = std::min({x.size(), y.size(), low.size(), high.size()});
  if (n == 0) return;
  Shape s = New_Shape(Shape_Kind::Lines);
  const QSizeF size = Target_Size();
  const double cap = s.marker_size * size.height() / 4.0 / size.width();  // half a half marker
  s.points.reserve(6 * n);
  for (std::size_t k = 0; k < n; ++k) {
    const QPointF a = To_Fraction(x[k], y[k] - low[k]);
    const QPointF b = To_Fraction(x[k], y[k] + high[k]);
    s.points.insert(s.points.end(), {a, b, a - QPointF(cap, 0), a + QPointF(cap, 0),
                                     b - QPointF(cap, 0), b + QPointF(cap, 0)});
  }
  Emit(std::move(s));
}

void Draw_Arrow(double x1, double y1, double x2, double y2) {
  Draw_Line(x1, y1, x2, y2);
  // The head is laid out in pixels of the target, so that it keeps its
  // shape whatever the units.
  const QSizeF size = Target_Size();
  const QPointF a = To_Fraction(x1, y1);
  const QPointF b = To_Fraction(x2, y2);
  const QPointF d((b.x() - a.x()) * size.width(), (b.y() - a.y()) * size.height());
  const double length = std::hypot(d.x(), d.y());
  if (length <= 0.0) return;
  const double head = std::max(4.0, Drawing().style.marker_size * size.height());
  const QPointF u = d / length;
  const QPointF n(-u.y(), u.x());
  auto back = [&](double side) {
    const QPointF p = -u * head + n * (side * head / 3.0);
    return b + QPointF(p.x() / size.width(), p.y() / size.height());
  };
  Shape s = New_Shape(Shape_Kind::Polygon);
  s.fill = Fill_Style::Solid;
  s.points = {b, back(1.0), back(-1.0)};
  Emit(std::move(s));
}

void Draw_Text(double x, double y, std::string_view text) {
  Shape s = New_Shape(Shape_Kind::Text);
  s.points = {To_Fraction(x, y)};
  s.text = To_Q(text);
  if (!s.text.isEmpty()) Emit(std::move(s));
}

std::string Fitted_Text(std::string_view text, double width) {
  const QSizeF size = Target_Size();
  const double pixels = std::abs(To_Fraction(width, 0.0).x() - To_Fraction(0.0, 0.0).x()) * size.width();
  Measured_Font& font = Font_Of(Drawing().style, size, nullptr);
  return font.metrics.elidedText(To_Q(text), Qt::ElideRight, pixels).toStdString();
}

// ---- axes -----------------------------------------------------------------------

namespace {

// Round steps 1, 2 and 5 times a power of ten, about five to a range.
struct Tick_Set {
  std::vector<double> values;
  int decimals = 0;
};

Tick_Set Ticks(double a, double b) {
  Tick_Set t;
  const double lo = std::min(a, b);
  const double hi = std::max(a, b);
  if (!(hi > lo) || !std::isfinite(hi - lo)) return t;
  const double raw = (hi - lo) / 5.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double n = raw / magnitude;
  const double step = (n < 1.5 ? 1.0 : n < 3.0 ? 2.0 : n < 7.0 ? 5.0 : 10.0) * magnitude;
  t.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; k += 1.0) {
    const double v = k * step;
    t.values.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  }
  return t;
}

QString Tick_Text(double v, int decimals) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  return QString::fromLatin1(buffer, r.ptr - buffer);
}

// A text of the axes: in the style in force, or in its own.
Shape Axis_Text(const QPointF& at, const QString& text, Text_Across across, Text_Upright upright,
                double angle, const std::optional<Axes_Text_Style>& style) {
  Shape s = New_Shape(Shape_Kind::Text);
  s.clip = QRectF();
  s.points = {at};
  s.text = text;
  s.across = across;
  s.upright = upright;
  s.angle = angle;
  if (style) {
    s.colour = To_Q_Colour(style->colour);
    s.family = style->family;
    s.text_size = std::max(0.0, style->size);
    s.letter_width = 0.0;
    s.bold = style->bold;
    s.italic = style->italic;
    s.underline = style->underline;
    s.text_box = style->opaque ? Drawing().background : QColor();
  }
  return s;
}

// The font a text of the axes is drawn in, measured.
Measured_Font& Axis_Font(const std::optional<Axes_Text_Style>& style, QSizeF size) {
  const Shape& d = Drawing().style;
  if (!style) return Font_Of(d, size, nullptr);
  const int pixels =
      std::max(1, static_cast<int>(std::lround(std::max(0.0, style->size) * size.height())));
  return Font_Of(style->family, pixels, style->bold, style->italic, nullptr);
}

// Where a text placed along an edge from `low` to `high` stands, and which
// of its points is there.
std::pair<double, Text_Across> Along(const std::optional<Axes_Text_Style>& style, double low,
                                     double high) {
  const Axes_Place place = style ? style->place : Axes_Place::Centre;
  if (place == Axes_Place::Start) return {low, Text_Across::Left};
  if (place == Axes_Place::End) return {high, Text_Across::Right};
  return {0.5 * (low + high), Text_Across::Centre};
}

}  // namespace

void Draw_Axes(const Axes_Layout& axes) {
  const Draw_State& d = Drawing();
  const QRectF area = Area_Fractions();
  const QSizeF size = Target_Size();
  const double tick_y = 0.012;  // fractions of the height, and the same length across
  const double tick_x = tick_y * size.height() / size.width();
  const double gap_y = 0.006;
  const double gap_x = gap_y * size.height() / size.width();

  Shape lines = New_Shape(Shape_Kind::Lines);
  lines.clip = QRectF();
  const QPointF corners[] = {area.bottomLeft(), area.bottomRight(), area.topRight(),
                             area.topLeft()};
  for (int k = 0; axes.frame && k < 4; ++k) {
    lines.points.push_back(corners[k]);
    lines.points.push_back(corners[(k + 1) % 4]);
  }
  const Tick_Set xt = axes.x_axis ? Ticks(d.left, d.right) : Tick_Set{};
  const Tick_Set yt = axes.y_axis ? Ticks(d.bottom, d.top) : Tick_Set{};
  std::vector<Shape> texts;
  const double y0 = area.top();  // the lower edge (fractions grow upwards)
  const double x0 = area.left();
  for (double v : xt.values) {
    const double fx = To_Fraction(v, d.bottom).x();
    lines.points.push_back({fx, y0});
    lines.points.push_back({fx, y0 + tick_y});
    if (axes.numbers) {
      texts.push_back(Axis_Text({fx, y0 - gap_y}, Tick_Text(v, xt.decimals), Text_Across::Centre,
                                Text_Upright::Top, 0.0, axes.x_numbers_style));
    }
  }
  const double x_number_line = Axis_Font(axes.x_numbers_style, size).metrics.height() / size.height();
  Measured_Font& y_font = Axis_Font(axes.y_numbers_style, size);
  double widest = 0.0;
  for (double v : yt.values) {
    const double fy = To_Fraction(d.left, v).y();
    lines.points.push_back({x0, fy});
    lines.points.push_back({x0 + tick_x, fy});
    if (axes.numbers) {
      const QString text = Tick_Text(v, yt.decimals);
      widest = std::max(widest, y_font.Width(text) / size.width());
      texts.push_back(Axis_Text({x0 - gap_x, fy}, text, Text_Across::Right, Text_Upright::Centre,
                                0.0, axes.y_numbers_style));
    }
  }
  if (!lines.points.empty()) Emit(std::move(lines));
  if (!axes.x_label.empty()) {
    const double below = axes.numbers ? gap_y + x_number_line + gap_y : gap_y;
    const auto [x, across] = Along(axes.x_label_style, area.left(), area.right());
    texts.push_back(Axis_Text({x, y0 - below}, To_Q(axes.x_label), across, Text_Upright::Top, 0.0,
                              axes.x_label_style));
  }
  if (!axes.y_label.empty()) {
    const double beside = axes.numbers ? gap_x + widest + gap_x : gap_x;
    Measured_Font& label_font = Axis_Font(axes.y_label_style, size);
    const QString label = To_Q(axes.y_label);
    if (axes.y_label_reading == Axes_Reading::Stacked) {
      // Upright letters one under the other in a column as wide as the
      // widest, each a line below the one before; the column stands along
      // the edge as a turned label would.
      double column = 0.0;
      for (const QChar c : label) column = std::max(column, label_font.Width(QString(c)));
      column /= size.width();
      const double line = label_font.metrics.height() / size.height();
      const double height = line * static_cast<double>(label.size());
      const auto [at, across] = Along(axes.y_label_style, area.top(), area.bottom());
      const double top = across == Text_Across::Left    ? at + height
                         : across == Text_Across::Right ? at
                                                        : at + 0.5 * height;
      const double x = std::max(x0 - beside, column) - 0.5 * column;
      for (qsizetype k = 0; k < label.size(); ++k)
        texts.push_back(Axis_Text({x, top - line * static_cast<double>(k)}, QString(label[k]),
                                  Text_Across::Centre, Text_Upright::Top, 0.0, axes.y_label_style));
    } else {
      // Wide numbers can leave too little room left of them: the label then
      // keeps to the target's left edge rather than being cut off there.
      const double upright_line = label_font.metrics.height() / size.width();
      auto [y, across] = Along(axes.y_label_style, area.top(), area.bottom());
      // Read downwards the label starts at the top: its ends change places
      // and it hangs left of its anchor from the top of its letters.
      const bool down = axes.y_label_reading == Axes_Reading::Downwards;
      if (down && across != Text_Across::Centre)
        across = across == Text_Across::Left ? Text_Across::Right : Text_Across::Left;
      texts.push_back(Axis_Text({std::max(x0 - beside, upright_line), y}, label, across,
                                down ? Text_Upright::Top : Text_Upright::Bottom,
                                down ? -90.0 : 90.0, axes.y_label_style));
    }
  }
  if (!axes.title.empty()) {
    const auto [x, across] = Along(axes.title_style, area.left(), area.right());
    texts.push_back(Axis_Text({x, area.bottom() + gap_y}, To_Q(axes.title), across,
                              Text_Upright::Bottom, 0.0, axes.title_style));
  }
  for (Shape& t : texts) Emit(std::move(t));
}

}  // namespace Window_Kit
