// Vector hardcopies of our own: PostScript, DXF, CGM (clear text), EMF and
// WMF.
// The figures are painted, as for SVG, on a device whose paint engine
// records what Qt asks it to draw (strokes, fills, texts, pictures) in the
// device's pixels, already transformed and clipped; one small writer per
// format turns the record into its file.
#include <QBuffer>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>

#include "window_kit_internal.h"

namespace Window_Kit::Internal {
namespace {

// One recorded drawing step; `kind` decides which of the other fields mean anything, and the rest
// keep their defaults. The order of a list of items is the painting order, so a writer must keep
// it for later figures to cover earlier ones. The points of a fill do not repeat the first corner
// at the end: each writer closes the figure itself.
struct Item {
  enum Kind { Stroke, Fill, Text, Picture } kind;
  QPolygonF points{};  // pixels, y down
  QColor colour{};
  double width = 1.0;    // of a stroke
  bool dashed = false;   // a stroke that is not solid
  bool hatched = false;  // a fill with a pattern
  bool odd_even = true;  // a fill's rule
  QString text{};        // a text at points[0] (its baseline's start)
  QFont font{};
  double pixels = 12.0;  // the text's size
  double angle = 0.0;    // degrees, anticlockwise on the page
  QImage image{};        // a picture filling `box`
  QRectF box{};
};

// The parts of a polyline inside `clip` (Liang and Barsky, segment by segment).
std::vector<QPolygonF> Clipped_Line(const QPolygonF& line, const QRectF& clip) {
  // Each segment is a + t * d with t from 0 to 1, and every edge of the clip narrows that range to
  // t0..t1. From (-10, 5) to (30, 5) in a clip of 0..20 by 0..10, the left edge gives t0 = -10 /
  // -40 = 0.25 and the right one t1 = 30 / 40 = 0.75, which leaves (0, 5) to (20, 5).
  std::vector<QPolygonF> parts;
  QPolygonF part;
  for (qsizetype k = 0; k + 1 < line.size(); ++k) {
    const QPointF a = line[k], d = line[k + 1] - line[k];
    double t0 = 0.0, t1 = 1.0;
    // One entry per edge: left, right, top, bottom. A negative p means the segment runs inwards
    // across that edge, a positive one outwards; q is the distance of the start from the edge,
    // negative when it lies outside.
    const double p[4] = {-d.x(), d.x(), -d.y(), d.y()};
    const double q[4] = {a.x() - clip.left(), clip.right() - a.x(), a.y() - clip.top(),
                         clip.bottom() - a.y()};
    bool inside = true;
    for (int i = 0; i < 4 && inside; ++i) {
      // Parallel to this edge, so dividing by p is impossible: the segment is wholly on one side,
      // and lying exactly on the edge counts as inside.
      if (p[i] == 0.0) {
        inside = q[i] >= 0.0;
      } else {
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
          t0 = std::max(t0, t);
        else
          t1 = std::min(t1, t);
        // Once the entry lies beyond the exit no point of the segment is inside, and the loop
        // stops early. Equality passes, so a segment that just touches a corner yields a part of
        // two coinciding points.
        inside = t0 <= t1;
      }
    }
    if (!inside) {
      // The line has left the clip, so what was gathered so far is finished; a lone point would
      // draw nothing and is dropped.
      if (part.size() > 1) parts.push_back(part);
      part.clear();
      continue;
    }
    const QPointF from = a + t0 * d, to = a + t1 * d;
    // While the line stays inside, each segment starts where the last one ended and extends the
    // same part, which keeps its joins. A different start means the line has just come in, and a
    // new part begins.
    if (part.isEmpty() || part.back() != from) {
      if (part.size() > 1) parts.push_back(part);
      part = QPolygonF{from};
    }
    part << to;
    // The segment was cut at its far end, so the line goes out here. The part is closed at once,
    // otherwise a later re-entry would be joined to it by a false line along the edge.
    if (t1 < 1.0) {
      parts.push_back(part);
      part.clear();
    }
  }
  // A line that ends inside the clip leaves its last part open; it is saved here.
  if (part.size() > 1) parts.push_back(part);
  return parts;
}

// Qt calls updateState before the drawing calls that depend on it, so the pen, brush and transform
// kept here are those of the figure being drawn. Each draw method maps its geometry to pixels and
// hands it to Add_Fill, Add_Stroke or Add_Item, or, for points, straight to `items`.
class Recording_Engine : public QPaintEngine {
 public:
  // Claiming all features stops Qt from emulating any of them: coordinates arrive untransformed
  // and strokes arrive as lines, not as filled outlines. This is why the methods below must apply
  // transform_ themselves.
  Recording_Engine() : QPaintEngine(AllFeatures) {}
  std::vector<Item> items;

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return User; }
  // The state holds valid values just for what is flagged as changed, hence the test before each
  // copy. The clip is not kept here; Clip asks the painter for it when needed.
  void updateState(const QPaintEngineState& s) override {
    if (s.state() & DirtyPen) pen_ = s.pen();
    if (s.state() & DirtyBrush) brush_ = s.brush();
    if (s.state() & DirtyTransform) transform_ = s.transform();
  }

  void drawPath(const QPainterPath& path) override {
    // The fill is recorded before the outline so that the outline lies on top of it.
    // toFillPolygons joins overlapping subpaths into one polygon, which lets the fill rule leave
    // holes, while toSubpathPolygons keeps them apart for the strokes.
    if (brush_.style() != Qt::NoBrush) {
      for (const QPolygonF& p : path.toFillPolygons(transform_))
        Add_Fill(p, path.fillRule() == Qt::OddEvenFill);
    }
    for (const QPolygonF& p : path.toSubpathPolygons(transform_)) Add_Stroke(p);
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    QPolygonF p = transform_.map(QPolygonF(QList<QPointF>(points, points + count)));
    // A polyline is neither filled nor closed. For the other modes the fill is taken first, and
    // then the first corner is added again so that the stroke runs all the way round.
    if (mode != PolylineMode && brush_.style() != Qt::NoBrush) Add_Fill(p, mode != WindingMode);
    if (mode != PolylineMode && !p.isEmpty()) p << p.front();
    Add_Stroke(p);
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
    // Whole-number coordinates are converted and passed to the overload above, so that mapping,
    // filling and closing are done in one place; the other integer overloads work the same way.
    QPolygonF p;
    for (int k = 0; k < count; ++k) p << QPointF(points[k]);
    drawPolygon(p.constData(), count, mode);
  }
  void drawLines(const QLineF* lines, int count) override {
    for (int k = 0; k < count; ++k)
      Add_Stroke(transform_.map(QPolygonF{lines[k].p1(), lines[k].p2()}));
  }
  void drawLines(const QLine* lines, int count) override {
    for (int k = 0; k < count; ++k) drawLines(std::array{QLineF(lines[k])}.data(), 1);
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int k = 0; k < count; ++k) {
      const QPolygonF corners(rects[k]);  // closed: five corners
      // Four corners are passed although there are five, because drawPolygon adds the closing one
      // for the outline itself.
      drawPolygon(corners.constData(), 4, OddEvenMode);
    }
  }
  void drawRects(const QRect* rects, int count) override {
    for (int k = 0; k < count; ++k) drawRects(std::array{QRectF(rects[k])}.data(), 1);
  }
  void drawEllipse(const QRectF& box) override {
    QPainterPath path;
    // The curve stays a path until drawPath flattens it, after the transform, into polygons.
    path.addEllipse(box);
    drawPath(path);
  }
  void drawPoints(const QPointF* points, int count) override {
    // A point is a square of the pen's width in its colour.
    const double half = std::max(1.0, pen_.widthF()) / 2;
    for (int k = 0; k < count; ++k) {
      const QPointF at = transform_.map(points[k]);
      QPolygonF square(QRectF(at - QPointF(half, half), QSizeF(2 * half, 2 * half)));
      // A polygon made from a rectangle repeats its first corner; dropping it leaves four points,
      // which the DXF writer needs in order to write the dot as a SOLID.
      square.removeLast();
      items.push_back({.kind = Item::Fill, .points = square, .colour = pen_.color()});
    }
  }
  void drawPixmap(const QRectF& box, const QPixmap& pixmap, const QRectF& from) override {
    drawImage(box, pixmap.toImage(), from, Qt::AutoColor);
  }
  void drawImage(const QRectF& box, const QImage& image, const QRectF& from,
                 Qt::ImageConversionFlags) override {
    // Takes the whole cells that the source rectangle touches. The 32-bit format is what lets the
    // loop below, and later the writers, read a row as an array of QRgb.
    QImage cells = image.copy(from.toAlignedRect()).convertToFormat(QImage::Format_ARGB32);
    if (cells.isNull()) return;
    // Over the white page: the formats keep no transparency.
    for (int y = 0; y < cells.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(cells.scanLine(y));
      for (int x = 0; x < cells.width(); ++x) {
        const int a = qAlpha(row[x]);
        // Mixes one channel with white by its alpha, in integers: c = 100 with a = 51 gives (5100
        // + 52020) / 255 = 224. With a = 255 the colour is unchanged, and with a = 0 it is white.
        // qRgb then makes the cell opaque.
        auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
        row[x] = qRgb(over(qRed(row[x])), over(qGreen(row[x])), over(qBlue(row[x])));
      }
    }
    // mapRect returns the upright rectangle around the mapped box, so the writers can place a
    // picture with a plain rectangle.
    Add_Item({.kind = Item::Picture, .image = cells, .box = transform_.mapRect(box)});
  }
  void drawTextItem(const QPointF& at, const QTextItem& text) override {
    const QPointF start = transform_.map(at);
    // A step of one unit along the baseline, in pixels: its length is the scale of the text and
    // its direction the angle. If the painter was turned by -90 degrees the step is (0, -1), atan2
    // gives -90, and the changed sign makes it 90, anticlockwise with y up.
    const QPointF along = transform_.map(at + QPointF(1, 0)) - start;
    const double scale = std::hypot(along.x(), along.y());
    const QFont font = text.font();
    // pixelSize() is -1 for a font set in points. The point size then serves as it is, because the
    // device reports 72 dots an inch and a point is therefore a pixel.
    const double size = (font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF()) * scale;
    Add_Item({.kind = Item::Text,
              .points = QPolygonF{start},
              .colour = pen_.color(),
              .text = text.text(),
              .font = font,
              .pixels = size,
              .angle = -std::atan2(along.y(), along.x()) * 180 / std::numbers::pi});
  }

 private:
  // The clip in pixels, when the painter clips (a rectangle: the kit's clips are).
  std::optional<QRectF> Clip() const {
    // No value means that nothing is clipped, which differs from an empty rectangle, where nothing
    // would be left.
    if (!painter() || !painter()->hasClipping()) return std::nullopt;
    // The painter gives its clip in logical coordinates, so it goes through the same transform as
    // the figures before the two are compared.
    return transform_.mapRect(painter()->clipBoundingRect());
  }
  void Add_Item(Item item) {
    // Texts and pictures are not cut: they are kept or dropped whole, judged by the start of the
    // baseline or the centre of the box.
    if (item.kind == Item::Text || item.kind == Item::Picture) {
      const auto clip = Clip();
      const QPointF at = item.kind == Item::Text ? item.points.front() : item.box.center();
      // The margin of one pixel keeps a label that sits right on the border of the clip from
      // vanishing through rounding.
      if (clip && !clip->adjusted(-1, -1, 1, 1).contains(at)) return;
    }
    items.push_back(std::move(item));
  }
  void Add_Fill(QPolygonF p, bool odd_even) {
    // Cutting an area needs the polygon intersection, not Clipped_Line, since the result must
    // follow the edge of the clip where the figure was cut.
    if (const auto clip = Clip()) p = p.intersected(QPolygonF(*clip));
    // Nothing is left after clipping, or too few points to enclose an area.
    if (p.size() < 3) return;
    // Takes off the repeated first corner, if there is one. A filled rectangle thus has four
    // points, which the DXF writer counts to choose between SOLID and POLYLINE.
    if (p.isClosed()) p.removeLast();
    // Any style other than the solid one counts as hatched; which pattern it was is not recorded,
    // just its colour.
    const Qt::BrushStyle style = brush_.style();
    items.push_back({.kind = Item::Fill,
                     .points = p,
                     .colour = brush_.color(),
                     .hatched = style != Qt::SolidPattern,
                     .odd_even = odd_even});
  }
  void Add_Stroke(const QPolygonF& p) {
    if (pen_.style() == Qt::NoPen || p.size() < 2) return;
    // The determinant is the factor by which areas grow, so its root is a mean factor for lengths:
    // a scaling by 2 across and 8 down gives sqrt(16) = 4.
    const double scale = std::sqrt(std::abs(transform_.determinant()));
    // A cosmetic pen, or one of width 0, keeps its width in pixels whatever the transform, and is
    // at least 1 wide; other pens are scaled.
    const double width = pen_.isCosmetic() || pen_.widthF() == 0 ? std::max(1.0, pen_.widthF())
                                                                 : pen_.widthF() * scale;
    // Without a clip the line is a single part. With one it may fall into several, or none, and
    // each becomes a stroke of its own with the same pen.
    std::vector<QPolygonF> parts{p};
    if (const auto clip = Clip()) parts = Clipped_Line(p, *clip);
    for (QPolygonF& part : parts)
      items.push_back({.kind = Item::Stroke,
                       .points = std::move(part),
                       .colour = pen_.color(),
                       .width = width,
                       .dashed = pen_.style() != Qt::SolidLine});
  }

  QPen pen_{};
  QBrush brush_{};
  QTransform transform_{};
};

// Gives QPainter a surface of `size` pixels that has no raster behind it; what is painted ends up
// in the list of its engine.
class Recording_Device : public QPaintDevice {
 public:
  explicit Recording_Device(QSize size) : size_(size) {}
  // Qt asks for the engine through a const method but needs to change it, which is why engine_ is
  // mutable.
  QPaintEngine* paintEngine() const override { return &engine_; }
  // The list belongs to the engine inside the device, so the reference is good just as long as the
  // device lives.
  std::vector<Item>& Items() { return engine_.items; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmWidthMM:
        // 25.4 / 72 millimetres a pixel in whole numbers: 720 pixels give 254 mm. It must agree
        // with the 72 dots an inch reported below.
        return size_.width() * 254 / 720;
      case PdmHeightMM:
        return size_.height() * 254 / 720;
      case PdmNumColors:
        return 1 << 24;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 72;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        // Qt expects the ratio of 1 multiplied by its own fixed scale here, not the plain ratio.
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  QSize size_;
  mutable Recording_Engine engine_;
};

// The order matters: the values are row indices in Standard_Font and, plus one, positions in the
// FONTLIST of the CGM writer.
enum class Face_Kind { Sans, Serif, Mono };
Face_Kind Face_Of(const QFont& font) {
  const QString family = font.family();
  // Mono is tested first, so that a name such as "DejaVu Sans Mono" is not taken for a sans face.
  if (family.contains(QStringLiteral("Mono")) || font.styleHint() == QFont::Monospace)
    return Face_Kind::Mono;
  // "Sans Serif" contains both words and must not count as a serif face. A name with none of these
  // words falls through to Sans, unless the style hint made it Mono.
  if (family.contains(QStringLiteral("Serif")) && !family.contains(QStringLiteral("Sans")))
    return Face_Kind::Serif;
  return Face_Kind::Sans;
}

// The standard font of a text: its face, bold, italic.
std::string Standard_Font(const QFont& font) {
  static const char* const names[3][4] = {
      {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
      {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
      {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}};
  // Bold adds 1 and italic 2 to the column, so a bold italic serif font is names[1][3],
  // Times-BoldItalic.
  return names[static_cast<int>(Face_Of(font))][(font.bold() ? 1 : 0) + (font.italic() ? 2 : 0)];
}

std::string Number(double v) {
  char buffer[32];
  // Values that would round to zero are made exactly zero, since -0.004 would otherwise print as
  // -0.00 and end as "-0".
  std::snprintf(buffer, sizeof buffer, "%.2f", std::abs(v) < 5e-3 ? 0.0 : v);
  std::string s = buffer;
  while (s.back() == '0') s.pop_back();
  // The loop above stops at the point at the latest, so the zeros of 100 are not touched; the
  // point itself goes here.
  if (s.back() == '.') s.pop_back();
  return s;
}

// Latin-1 bytes of a text, '?' for what it lacks.
std::string Latin1(const QString& text) {
  std::string out;
  // Works by UTF-16 unit, so the result has as many bytes as the text has units; a character made
  // of a surrogate pair gives two question marks.
  for (QChar c : text) out += c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?';
  return out;
}

// ---- PostScript: level 2, one page of the picture's size, a pixel a point

std::string PostScript(const std::vector<Item>& items, QSize size) {
  // The page has its origin at the bottom, so each y is written as h - y: with a height of 200, a
  // point 50 pixels from the top lands at 150.
  const double h = size.height();
  std::string out =
      "%!PS-Adobe-3.0\n%%Creator: Kestrano\n%%LanguageLevel: 2\n%%BoundingBox: 0 0 " +
      std::to_string(size.width()) + ' ' + std::to_string(size.height()) +
      "\n%%Pages: 1\n%%EndComments\n"
      "%%BeginProlog\n/M {moveto} bind def /L {lineto} bind def\n"
      "/Latin1 {findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} forall\n"
      "  /Encoding ISOLatin1Encoding def currentdict end definefont pop} bind def\n"
      "%%EndProlog\n%%Page: 1 1\n<< /PageSize [" +
      std::to_string(size.width()) + ' ' + std::to_string(size.height()) +
      "] >> setpagedevice\n1 setlinejoin 1 setlinecap\n";
  // Names of the fonts already re-encoded in this file, so that each is defined once, just before
  // its first use.
  std::vector<std::string> fonts;
  auto path = [&](const QPolygonF& p) {
    // Builds the path without painting it; the caller adds stroke, fill or eofill.
    std::string s = "newpath";
    for (qsizetype k = 0; k < p.size(); ++k)
      s += ' ' + Number(p[k].x()) + ' ' + Number(h - p[k].y()) + (k == 0 ? " M" : " L");
    return s;
  };
  auto colour = [](const QColor& c) {
    return Number(c.redF()) + ' ' + Number(c.greenF()) + ' ' + Number(c.blueF()) + " setrgbcolor\n";
  };
  for (const Item& it : items) {
    switch (it.kind) {
      case Item::Stroke:
        // Colour, width and dash are set anew for every stroke, so nothing carries over from the
        // item before. Dashes follow the width: at 2 pixels they are 6 long with gaps of 4, and an
        // empty array makes the line solid.
        out +=
            colour(it.colour) + Number(it.width) + " setlinewidth " +
            (it.dashed ? "[" + Number(3 * it.width) + ' ' + Number(2 * it.width) + "] 0" : "[] 0") +
            " setdash\n" + path(it.points) + " stroke\n";
        break;
      case Item::Fill:
        // The path is closed here because the recorded points leave out the repeated corner; the
        // operator follows the recorded fill rule.
        out += colour(it.colour) + path(it.points) +
               (it.odd_even ? " closepath eofill\n" : " closepath fill\n");
        break;
      case Item::Text: {
        const std::string name = Standard_Font(it.font);
        if (std::find(fonts.begin(), fonts.end(), name) == fonts.end()) {
          fonts.push_back(name);
          // Calls the procedure of the prolog, which copies the font under a new name with the
          // Latin-1 encoding. Without it the octal codes above 126 would select other glyphs.
          out += '/' + name + "-Latin1 /" + name + " Latin1\n";
        }
        std::string text;
        // The byte must be unsigned: as a signed char, é (233) would be negative and its octal
        // form would come out wrong. As it is, it becomes \351.
        for (unsigned char c : Latin1(it.text)) {
          // Brackets delimit a PostScript string and the backslash begins an escape, so each of
          // them needs a backslash in front.
          if (c == '(' || c == ')' || c == '\\') text += '\\';
          if (c < 32 || c > 126) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            text += octal;
          } else {
            text += static_cast<char>(c);
          }
        }
        // The origin is moved to the start of the baseline before the rotation, so the text turns
        // about that point; gsave and grestore keep both from affecting later items.
        out += colour(it.colour) + '/' + name + "-Latin1 findfont " + Number(it.pixels) +
               " scalefont setfont\ngsave " + Number(it.points[0].x()) + ' ' +
               Number(h - it.points[0].y()) + " translate " + Number(it.angle) + " rotate 0 0 M (" +
               text + ") show grestore\n";
        break;
      }
      case Item::Picture: {
        const int w = it.image.width(), ih = it.image.height();
        // The image is drawn in a unit square, which is moved and stretched to the box. The
        // negative height in ImageMatrix turns the rows over, so that the first row of data, the
        // top one, comes out on top.
        out += "gsave " + Number(it.box.left()) + ' ' + Number(h - it.box.bottom()) +
               " translate " + Number(it.box.width()) + ' ' + Number(it.box.height()) +
               " scale\n/DeviceRGB setcolorspace\n<< /ImageType 1 /Width " + std::to_string(w) +
               " /Height " + std::to_string(ih) +
               " /BitsPerComponent 8 /Decode [0 1 0 1 0 1] /ImageMatrix [" + std::to_string(w) +
               " 0 0 -" + std::to_string(ih) + " 0 " + std::to_string(ih) +
               "]\n   /DataSource currentfile /ASCIIHexDecode filter >> image\n";
        static const char hex[] = "0123456789abcdef";
        int column = 0;
        for (int y = 0; y < ih; ++y) {
          const auto* row = reinterpret_cast<const QRgb*>(it.image.constScanLine(y));
          for (int x = 0; x < w; ++x) {
            // The order of the channels follows DeviceRGB, two hex digits each.
            for (int c : {qRed(row[x]), qGreen(row[x]), qBlue(row[x])}) {
              out += hex[c >> 4];
              out += hex[c & 15];
            }
            // Breaks the line after 12 cells, or 72 digits. The count runs on across rows, as the
            // filter ignores line breaks.
            if (++column == 12) {
              out += '\n';
              column = 0;
            }
          }
        }
        // The > tells the hex filter that its data end, after which the interpreter reads commands
        // again; it must follow the last cell directly.
        out += ">\ngrestore\n";
        break;
      }
    }
  }
  return out + "showpage\n%%Trailer\n%%EOF\n";
}

// ---- DXF: ASCII, of the oldest widely read kind (AC1009), y up, a pixel a unit.
// It holds no pictures: they are left out.

int Colour_Index(const QColor& c) {
  struct Entry {
    int index, r, g, b;
  };
  static constexpr Entry table[] = {{1, 255, 0, 0},      {2, 255, 255, 0},   {3, 0, 255, 0},
                                    {4, 0, 255, 255},    {5, 0, 0, 255},     {6, 255, 0, 255},
                                    {7, 0, 0, 0},        {8, 128, 128, 128}, {9, 192, 192, 192},
                                    {255, 255, 255, 255}};
  int best = 7;
  // A negative value marks that nothing has been compared yet, so the first entry is always taken;
  // on a tie the earlier entry stays.
  long nearest = -1;
  for (const Entry& e : table) {
    const long d = (c.red() - e.r) * (c.red() - e.r) + (c.green() - e.g) * (c.green() - e.g) +
                   (c.blue() - e.b) * (c.blue() - e.b);
    if (nearest < 0 || d < nearest) {
      nearest = d;
      best = e.index;
    }
  }
  return best;
}

std::string Dxf(const std::vector<Item>& items, QSize size) {
  // The file is a sequence of pairs, a group code on one line and its value on the next. Each
  // piece appended below must hold whole pairs, or all that follows is misread.
  const double h = size.height();
  std::string out =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$EXTMIN\n10\n0\n20\n0\n9\n$EXTMAX\n10\n" +
      std::to_string(size.width()) + "\n20\n" + std::to_string(size.height()) +
      "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  // Starts an entity: code 0 its type, 8 its layer (here the one named 0), 62 its colour index.
  auto entity = [](const char* name, const QColor& c) {
    return std::string("0\n") + name + "\n8\n0\n62\n" + std::to_string(Colour_Index(c)) + '\n';
  };
  // The codes of x, y and z are 10, 20 and 30 plus the number of the point, so the second point of
  // a line uses 11, 21 and 31. z is 0 throughout.
  auto point = [&](int code, QPointF p) {
    return std::to_string(10 + code) + '\n' + Number(p.x()) + '\n' + std::to_string(20 + code) +
           '\n' + Number(h - p.y()) + '\n' + std::to_string(30 + code) + "\n0\n";
  };
  for (const Item& it : items) {
    const QPolygonF& p = it.points;
    // Two points make a LINE and longer strokes a POLYLINE. A plain fill of up to four corners
    // becomes a SOLID; for a triangle the last corner is given twice, as p.back() serves as both
    // third and fourth point.
    if (it.kind == Item::Stroke && p.size() == 2) {
      out += entity("LINE", it.colour) + point(0, p[0]) + point(1, p[1]);
    } else if (it.kind == Item::Fill && !it.hatched && p.size() <= 4) {
      // The corners of a solid go 1, 2, 4, 3 around it.
      out += entity("SOLID", it.colour) + point(0, p[0]) + point(1, p[1]) + point(2, p.back()) +
             point(3, p.size() == 4 ? p[2] : p.back());
    } else if (it.kind == Item::Stroke || it.kind == Item::Fill) {
      // Code 66 announces that vertices follow, and flag 70 closes the figure when it is 1. Fills
      // that are hatched or have more than four corners are thus written as closed outlines.
      out += entity("POLYLINE", it.colour) + "66\n1\n10\n0\n20\n0\n30\n0\n70\n" +
             (it.kind == Item::Fill ? "1\n" : "0\n");
      for (const QPointF& v : p) out += "0\nVERTEX\n8\n0\n" + point(0, v);
      // Ends the list of vertices; a reader goes on collecting them until it meets this entry.
      out += "0\nSEQEND\n8\n0\n";
    } else if (it.kind == Item::Text) {
      // The height of a capital, about seven tenths of the font's size.
      out += entity("TEXT", it.colour) + point(0, p[0]) + "40\n" + Number(0.7 * it.pixels) +
             "\n1\n" + Latin1(it.text) + "\n50\n" + Number(it.angle) + '\n';
    }
  }
  return out + "0\nENDSEC\n0\nEOF\n";
}

// ---- CGM: the clear-text encoding, y up, a pixel a unit of real VDC

std::string Cgm_String(const QString& text) {
  std::string out = "\"";
  // A quotation mark inside the string is written twice, so that it does not end the string: a"b
  // becomes "a""b".
  for (char c : Latin1(text)) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + '"';
}

std::string Cgm(const std::vector<Item>& items, QSize size) {
  const double h = size.height();
  // These settings decide how the body is read: direct colours mean RGB triples from 0 to 255
  // instead of table indices, and absolute line widths mean that a width is in the same units as
  // the coordinates.
  std::string out =
      "BEGMF \"Kestrano drawing\";\nMFVERSION 1;\nMFDESC \"Kestrano\";\nMFELEMLIST "
      "\"DRAWINGPLUS\";\n"
      "VDCTYPE REAL;\nCOLRPREC 255;\nFONTLIST \"Helvetica\", \"Times-Roman\", \"Courier\";\n"
      "BEGPIC \"Picture 1\";\nSCALEMODE ABSTRACT;\nCOLRMODE DIRECT;\nLINEWIDTHMODE ABS;\n"
      "VDCEXT (0,0) (" +
      std::to_string(size.width()) + ',' + std::to_string(size.height()) +
      ");\nBACKCOLR 255 255 255;\nBEGPICBODY;\n";
  auto point = [&](QPointF p) { return " (" + Number(p.x()) + ',' + Number(h - p.y()) + ')'; };
  auto colour = [](const QColor& c) {
    return ' ' + std::to_string(c.red()) + ' ' + std::to_string(c.green()) + ' ' +
           std::to_string(c.blue());
  };
  for (const Item& it : items) {
    switch (it.kind) {
      case Item::Stroke:
        out += "LINECOLR" + colour(it.colour) + ";\nLINEWIDTH " + Number(it.width) +
               ";\nLINETYPE " + (it.dashed ? "2" : "1") + ";\nLINE";
        for (const QPointF& p : it.points) out += point(p);
        out += ";\n";
        break;
      case Item::Fill:
        // The edge is switched off because an outline, if the figure had one, is recorded as a
        // separate stroke.
        out += "FILLCOLR" + colour(it.colour) + ";\nINTSTYLE " + (it.hatched ? "HATCH" : "SOLID") +
               ";\nEDGEVIS OFF;\nPOLYGON";
        for (const QPointF& p : it.points) out += point(p);
        out += ";\n";
        break;
      case Item::Text: {
        // CHARORI takes the up vector and then the base vector of the text: (-sin, cos) and (cos,
        // sin). At 90 degrees that is -1 0 0 1: letters point left and the line runs upwards.
        const double a = it.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        // Font indices start at 1, hence the + 1: Mono is 2 and selects the third name of
        // FONTLIST, Courier.
        out += "TEXTCOLR" + colour(it.colour) + ";\nTEXTFONTINDEX " +
               std::to_string(static_cast<int>(Face_Of(it.font)) + 1) + ";\nCHARHEIGHT " +
               Number(0.7 * it.pixels) + ";\nCHARORI " + Number(-s) + ' ' + Number(c) + ' ' +
               Number(c) + ' ' + Number(s) + ";\nTEXT" + point(it.points[0]) + " FINAL " +
               Cgm_String(it.text) + ";\n";
        break;
      }
      case Item::Picture: {
        // Corners P (first cell's, top left), Q (last cell's, bottom right)
        // and R (the first row's end, top right).
        const QRectF& b = it.box;
        const int w = it.image.width(), ih = it.image.height();
        out += "CELLARRAY" + point(b.topLeft()) + point(b.bottomRight()) + point(b.topRight()) +
               ' ' + std::to_string(w) + ' ' + std::to_string(ih) + " 8\n";
        // The cells go row by row from the top, each from left to right, which is the order that
        // the three corners just written prescribe.
        for (int y = 0; y < ih; ++y) {
          const auto* row = reinterpret_cast<const QRgb*>(it.image.constScanLine(y));
          for (int x = 0; x < w; ++x) out += colour(QColor(row[x]));
          out += '\n';
        }
        out += ";\n";
        break;
      }
    }
  }
  return out + "ENDPIC;\nENDMF;\n";
}

// ---- EMF: little-endian records in the device's pixels, y down

class Emf_Records {
 public:
  // Appends the value with its lowest byte first, whatever the byte order of the machine.
  void U32(std::uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    bytes_.append(b, 4);
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // Copies the bit pattern of the float into an integer, so that it gets the same byte order as
  // the rest; a cast would convert the value instead.
  void F32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void Bytes(const QByteArray& b) { bytes_.append(b); }
  // Begins a record of `type`; its size is filled in by End.
  void Begin(std::uint32_t type) {
    // Just one start is remembered, so records cannot be nested: each Begin needs its End before
    // the next one.
    start_ = bytes_.size();
    U32(type);
    U32(0);
  }
  void End() {
    while (bytes_.size() % 4) bytes_.append('\0');
    // The size is written after the padding and counts the type and size fields too: a record with
    // a single value has 12 bytes.
    qToLittleEndian(static_cast<std::uint32_t>(bytes_.size() - start_), bytes_.data() + start_ + 4);
    ++records_;
  }
  // Rounds outwards, so that the whole-number rectangle covers the whole figure.
  void Rect(QRectF r) {
    I32(static_cast<std::int32_t>(std::floor(r.left())));
    I32(static_cast<std::int32_t>(std::floor(r.top())));
    I32(static_cast<std::int32_t>(std::ceil(r.right())));
    I32(static_cast<std::int32_t>(std::ceil(r.bottom())));
  }
  // Gives access for changes, because the header's totals are known just at the end and are
  // written over the zeros left there.
  QByteArray& Data() { return bytes_; }
  std::uint32_t Records() const { return records_; }

 private:
  QByteArray bytes_;
  qsizetype start_ = 0;
  std::uint32_t records_ = 0;
};

// A bottom-up device-independent bitmap of 24 bits, rows padded to 4 bytes.
QByteArray Dib_Bits(const QImage& image) {
  // Rounds the three bytes a pixel up to a multiple of 4: five pixels need 15 bytes and get 16.
  // The extra bytes stay zero from the initial fill.
  const int w = image.width(), h = image.height(), stride = (3 * w + 3) / 4 * 4;
  QByteArray bits(static_cast<qsizetype>(stride) * h, '\0');
  for (int y = 0; y < h; ++y) {
    // The first row stored is the bottom one, so the image is read from its last row upwards.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
    char* out = bits.data() + static_cast<qsizetype>(y) * stride;
    for (int x = 0; x < w; ++x) {
      // The bytes of a pixel are stored as blue, green, red.
      out[3 * x] = static_cast<char>(qBlue(row[x]));
      out[3 * x + 1] = static_cast<char>(qGreen(row[x]));
      out[3 * x + 2] = static_cast<char>(qRed(row[x]));
    }
  }
  return bits;
}

// Its info header (40 bytes): size, width, height, planes and bits a
// pixel, no compression, the bits' size, 72 pixels an inch.
QByteArray Dib_Header(int width, int height, qsizetype bits) {
  QByteArray b(40, '\0');
  char* d = b.data();
  qToLittleEndian<std::uint32_t>(40, d);
  qToLittleEndian<std::int32_t>(width, d + 4);
  qToLittleEndian<std::int32_t>(height, d + 8);
  // Two 16-bit fields in one write: planes, 1, in the low half and bits a pixel, 24, in the high
  // half. The positive height above marks the rows as bottom-up, which matches Dib_Bits.
  qToLittleEndian<std::uint32_t>(1 | 24 << 16, d + 12);
  qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(bits), d + 20);
  // The resolution is in pixels a metre: 72 / 0.0254 is about 2835.
  qToLittleEndian<std::uint32_t>(2835, d + 24);
  qToLittleEndian<std::uint32_t>(2835, d + 28);
  return b;
}

// Red is in the lowest byte, the reverse of a QRgb: (255, 128, 0) becomes 0x000080FF.
std::uint32_t Colour_Ref(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
         static_cast<std::uint32_t>(c.blue()) << 16;
}

QByteArray Emf(const std::vector<Item>& items, QSize size) {
  enum : std::uint32_t {
    Header = 1,
    Polygon = 3,
    Polyline = 4,
    Eof = 14,
    Set_Bk_Mode = 18,
    Set_Poly_Fill_Mode = 19,
    Set_Text_Align = 22,
    Set_Text_Colour = 24,
    Select_Object = 37,
    Create_Pen = 38,
    Create_Brush = 39,
    Delete_Object = 40,
    Stretch_Dib = 81,
    Create_Font = 82,
    Text_Out = 84
  };
  // Stock objects, marked by the high bit; they need no creating or deleting and take no slot in
  // the handle table.
  constexpr std::uint32_t Null_Pen = 0x80000008, Null_Brush = 0x80000005;
  Emf_Records e;
  const QRectF page(QPointF(0, 0), QSizeF(size));
  // The header: bounds, frame (hundredths of a millimetre at 96 pixels an
  // inch), " EMF", version, bytes, records, handles, the reference device.
  e.Begin(Header);
  // The bounds include their last pixel, hence the 1 taken off; the frame on the next line is a
  // measure and uses the full size.
  e.Rect(page.adjusted(0, 0, -1, -1));
  e.Rect(QRectF(0, 0, size.width() * 2540.0 / 96, size.height() * 2540.0 / 96));
  // The two zeros after the version are places for the byte and record counts. Three handles are
  // needed for two objects because entry 0 is reserved.
  for (std::uint32_t v : {0x464D4520u, 0x10000u, 0u, 0u, 3u /* handles */, 0u, 0u, 0u}) e.U32(v);
  e.I32(size.width());
  e.I32(size.height());
  e.I32(static_cast<std::int32_t>(std::lround(size.width() * 25.4 / 96)));
  e.I32(static_cast<std::int32_t>(std::lround(size.height() * 25.4 / 96)));
  e.End();
  auto simple = [&](std::uint32_t type, std::uint32_t value) {
    e.Begin(type);
    e.U32(value);
    e.End();
  };
  simple(Set_Bk_Mode, 1);         // transparent
  simple(Set_Text_Align, 24);     // on the baseline, from the left
  simple(Set_Poly_Fill_Mode, 1);  // alternate
  // Writes the bounds, the count and then the points, for Polyline and Polygon alike; a polygon is
  // closed by the player, not by a repeated point.
  auto points = [&](std::uint32_t type, const QPolygonF& p) {
    e.Begin(type);
    e.Rect(p.boundingRect());
    e.U32(static_cast<std::uint32_t>(p.size()));
    for (const QPointF& v : p) {
      e.I32(static_cast<std::int32_t>(std::lround(v.x())));
      e.I32(static_cast<std::int32_t>(std::lround(v.y())));
    }
    e.End();
  };
  // Object 1 is the pen or the font, 2 the brush: made, selected, used, deleted.
  auto use = [&](std::uint32_t type, auto&& fields, std::uint32_t handle) {
    e.Begin(type);
    e.U32(handle);
    fields();
    e.End();
    simple(Select_Object, handle);
  };
  auto drop = [&](std::uint32_t handle) { simple(Delete_Object, handle); };
  for (const Item& it : items) {
    switch (it.kind) {
      case Item::Stroke:
        use(
            Create_Pen,
            [&] {
              // The width is a point of which x counts, so a 0 follows it as y.
              e.U32(it.dashed ? 1 : 0);
              e.I32(static_cast<std::int32_t>(std::lround(it.width)));
              e.I32(0);
              e.U32(Colour_Ref(it.colour));
            },
            1);
        simple(Select_Object, Null_Brush);
        points(Polyline, it.points);
        drop(1);
        break;
      case Item::Fill:
        // Without the null pen the polygon would also get an outline from whatever pen is
        // selected.
        simple(Select_Object, Null_Pen);
        use(
            Create_Brush,
            [&] {
              e.U32(it.hatched ? 2 : 0);  // hatched (crossed) or solid
              e.U32(Colour_Ref(it.colour));
              e.U32(it.hatched ? 4 : 0);
            },
            2);
        points(Polygon, it.points);
        drop(2);
        break;
      case Item::Text: {
        use(
            Create_Font,
            [&] {
              // The negative sign asks for the height of the em, which is what a font size means;
              // a positive value would be the height of the whole cell.
              e.I32(-static_cast<std::int32_t>(std::lround(it.pixels)));  // the em's height
              e.I32(0);
              // Tenths of a degree, once for the baseline and once for the letters, so that both
              // turn together: 90 degrees is 900.
              e.I32(static_cast<std::int32_t>(std::lround(it.angle * 10)));
              e.I32(static_cast<std::int32_t>(std::lround(it.angle * 10)));
              e.I32(it.font.bold() ? 700 : 400);
              e.U32(static_cast<std::uint32_t>(
                  it.font.italic() ? 1 : 0));  // italic, underline, strike-out, charset
              e.U32(0);                        // precisions, quality, pitch and family
              // The field has a fixed size of 32 UTF-16 units. Cutting the name to 31 leaves at
              // least one zero at its end.
              QByteArray face(64, '\0');
              const QString name = it.font.family().left(31);
              for (qsizetype k = 0; k < name.size(); ++k)
                qToLittleEndian(name[k].unicode(), face.data() + 2 * k);
              e.Bytes(face);
            },
            1);
        simple(Set_Text_Colour, Colour_Ref(it.colour));
        QFont measured = it.font;
        // QFont accepts just positive pixel sizes, so a tiny text is measured at 1.
        measured.setPixelSize(std::max(1, static_cast<int>(std::lround(it.pixels))));
        const QFontMetricsF metrics(measured);
        const auto n = static_cast<std::uint32_t>(it.text.size());
        // Offsets from the start of the record: the fixed fields take 76 bytes, then comes the
        // text padded to 4. Three characters take 6 bytes, padded to 8, so the advances start at
        // 84. Adding a field before the text would mean changing the 76.
        const std::uint32_t text_at = 76, dx_at = text_at + (2 * n + 3) / 4 * 4;
        e.Begin(Text_Out);
        e.Rect(QRectF(it.points[0], QSizeF(0, 0)));
        e.U32(1);  // compatible graphics mode
        e.F32(1.0f);
        e.F32(1.0f);
        e.I32(static_cast<std::int32_t>(std::lround(it.points[0].x())));
        e.I32(static_cast<std::int32_t>(std::lround(it.points[0].y())));
        e.U32(n);
        e.U32(text_at);
        e.U32(0);
        e.Rect(QRectF());
        e.U32(dx_at);
        QByteArray text(static_cast<qsizetype>(dx_at - text_at), '\0');
        for (qsizetype k = 0; k < it.text.size(); ++k)
          qToLittleEndian(it.text[k].unicode(), text.data() + 2 * k);
        e.Bytes(text);
        // One advance for each UTF-16 unit, as many as the count n given above; they fix the
        // spacing, so it does not depend on the player's own font metrics.
        for (QChar c : it.text)
          e.I32(static_cast<std::int32_t>(std::lround(metrics.horizontalAdvance(c))));
        e.End();
        drop(1);
        break;
      }
      case Item::Picture: {
        const int w = it.image.width(), ih = it.image.height();
        const QByteArray bits = Dib_Bits(it.image);
        const QRect box = it.box.toRect();
        e.Begin(Stretch_Dib);
        e.Rect(it.box);
        // Target position, source position and source size; the target size comes after the
        // offsets, as the record demands.
        for (int v : {box.x(), box.y(), 0, 0, w, ih}) e.I32(v);
        // Offset and length of the info header, then of the bits: the fixed fields end at 80 and
        // the header takes 40 bytes, so the bits start at 120.
        for (std::uint32_t v :
             {80u, 40u, 120u, static_cast<std::uint32_t>(bits.size()), 0u, 0x00CC0020u})
          e.U32(v);
        e.I32(box.width());
        e.I32(box.height());
        e.Bytes(Dib_Header(w, ih, bits.size()));
        e.Bytes(bits);
        e.End();
        break;
      }
    }
  }
  e.Begin(Eof);
  e.U32(0);
  // The closing record has no palette entries; its last field repeats its own size, 8 + 12 = 20
  // bytes.
  e.U32(16);
  e.U32(20);
  e.End();
  // The header's count of bytes and records.
  qToLittleEndian(static_cast<std::uint32_t>(e.Data().size()), e.Data().data() + 48);
  // The offsets follow from the header: type and size take 8 bytes, the two rectangles 32,
  // signature and version 8, which puts the bytes at 48 and the records at 52. This must come
  // after the last End, so that the closing record is counted.
  qToLittleEndian(e.Records(), e.Data().data() + 52);
  return e.Data();
}

// ---- WMF: the 16-bit metafile behind a placeable header; records of words,
// the device's pixels y down (the frame at 96 pixels an inch).

class Wmf_Records {
 public:
  void U16(std::uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    bytes_.append(b, 2);
  }
  void I16(double v) {  // a coordinate, kept to what a word holds
    // Rounds, then limits the value, then keeps its bits: 40000 becomes 32767 instead of wrapping
    // round to a negative number.
    U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L))));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v & 0xFFFF));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void Bytes(const QByteArray& b) {
    bytes_.append(b);
    // Records are measured in words, so an odd number of bytes gets one zero more: a text of 5
    // bytes takes 6.
    if (bytes_.size() % 2) bytes_.append('\0');
  }
  // Begins a record of `function`; its size in words is filled in by End.
  void Begin(std::uint16_t function) {
    // Here the size comes first and the function second, unlike in EMF. As there, one record must
    // be ended before the next begins.
    start_ = bytes_.size();
    U32(0);
    U16(function);
  }
  void End() {
    // The three words of size and function are counted as well, so a record with one parameter has
    // 4 words.
    const auto words = static_cast<std::uint32_t>((bytes_.size() - start_) / 2);
    qToLittleEndian(words, bytes_.data() + start_);
    // The file header must state the size of the largest record, which is gathered here as the
    // records are closed.
    largest_ = std::max(largest_, words);
  }
  QByteArray& Data() { return bytes_; }
  std::uint32_t Largest() const { return largest_; }

 private:
  QByteArray bytes_;
  qsizetype start_ = 0;
  std::uint32_t largest_ = 0;
};

QByteArray Wmf(const std::vector<Item>& items, QSize size) {
  enum : std::uint16_t {
    Eof = 0x0000,
    Set_Bk_Mode = 0x0102,
    Set_Poly_Fill_Mode = 0x0106,
    Select_Object = 0x012D,
    Set_Text_Align = 0x012E,
    Delete_Object = 0x01F0,
    Set_Window_Org = 0x020B,
    Set_Window_Ext = 0x020C,
    Set_Text_Colour = 0x0209,
    Create_Pen = 0x02FA,
    Create_Font = 0x02FB,
    Create_Brush = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    Text_Out = 0x0521,
    Stretch_Dib = 0x0F43
  };
  // There are no stock objects to select here, so a fill without an outline needs a real pen of
  // this style.
  constexpr std::uint16_t Null_Pen_Style = 5;
  Wmf_Records e;
  // The placeable header: key, bounds, units an inch, the checksum.
  e.U32(0x9AC6CDD7u);
  e.U16(0);
  for (int v : {0, 0, size.width(), size.height()}) e.I16(v);
  e.U16(96);
  e.U32(0);
  std::uint16_t sum = 0;
  // The checksum is the exclusive or of the ten words before it (key, handle, bounds, units,
  // reserved), so it has to be computed before it is appended itself.
  for (qsizetype k = 0; k < 20; k += 2) sum ^= qFromLittleEndian<std::uint16_t>(e.Data().constData() + k);
  e.U16(sum);
  // The header: in memory, 9 words, version 3; its sizes are filled in last.
  constexpr qsizetype Head = 22;
  // The zeros at bytes 6 and 12 of this header are 32-bit places for the file size and the largest
  // record. Two objects suffice, since no item holds more than a pen and a brush.
  for (std::uint16_t v : {1, 9, 0x300, 0, 0, 2 /* objects */, 0, 0, 0}) e.U16(v);
  auto simple = [&](std::uint16_t function, std::initializer_list<double> values) {
    e.Begin(function);
    for (double v : values) e.I16(v);
    e.End();
  };
  simple(Set_Window_Org, {0, 0});
  // Parameters of these records are stored last one first, so the height comes before the width.
  simple(Set_Window_Ext, {static_cast<double>(size.height()), static_cast<double>(size.width())});
  simple(Set_Bk_Mode, {1});          // transparent
  simple(Set_Poly_Fill_Mode, {1});   // alternate
  simple(Set_Text_Align, {24});      // on the baseline, from the left
  // The points of a figure are an array, not parameters, and so keep the order x, y.
  auto points = [&](std::uint16_t function, const QPolygonF& p) {
    e.Begin(function);
    e.I16(static_cast<double>(p.size()));
    for (const QPointF& v : p) {
      e.I16(v.x());
      e.I16(v.y());
    }
    e.End();
  };
  // An object takes the lowest free slot: the pen (or the font) 0, the
  // brush 1, each deleted after its figure.
  auto pen = [&](std::uint16_t style, double width, const QColor& c) {
    e.Begin(Create_Pen);
    e.U16(style);
    e.I16(width);
    e.I16(0);
    e.U32(Colour_Ref(c));
    e.End();
    simple(Select_Object, {0});
  };
  for (const Item& it : items) {
    switch (it.kind) {
      case Item::Stroke:
        pen(it.dashed ? 1 : 0, it.width, it.colour);
        points(Polyline, it.points);
        simple(Delete_Object, {0});
        break;
      case Item::Fill:
        // The pen has to come before the brush: it takes slot 0 and leaves 1 to the brush, as the
        // selections and deletions below assume.
        pen(Null_Pen_Style, 0, it.colour);
        e.Begin(Create_Brush);
        e.U16(it.hatched ? 2 : 0);  // hatched (crossed) or solid
        e.U32(Colour_Ref(it.colour));
        e.U16(it.hatched ? 4 : 0);
        e.End();
        simple(Select_Object, {1});
        points(Polygon, it.points);
        // Both slots are freed, so that the next item finds 0 free again; a forgotten deletion
        // would shift the slots of all later objects.
        simple(Delete_Object, {0});
        simple(Delete_Object, {1});
        break;
      case Item::Text: {
        e.Begin(Create_Font);
        // Height (negative for the em), width, the two angles in tenths of a degree, and weight.
        for (double v : {-it.pixels, 0.0, it.angle * 10, it.angle * 10, it.font.bold() ? 700.0 : 400.0}) e.I16(v);
        e.U16(it.font.italic() ? 1 : 0);  // italic, underline
        e.U16(0);                         // strike-out, charset
        e.U16(0);                         // precisions
        e.U16(0);                         // quality, pitch and family
        QByteArray face = QByteArray::fromStdString(Latin1(it.font.family().left(31)));
        // The name has no length field and is ended by this zero; Bytes may add another to fill
        // the word.
        face.append('\0');
        e.Bytes(face);
        e.End();
        simple(Select_Object, {0});
        e.Begin(Set_Text_Colour);
        e.U32(Colour_Ref(it.colour));
        e.End();
        const QByteArray text = QByteArray::fromStdString(Latin1(it.text));
        e.Begin(Text_Out);
        // The count is that of the text without padding, so the player does not draw the byte that
        // Bytes may add.
        e.I16(static_cast<double>(text.size()));
        e.Bytes(text);
        // Again last parameter first: y, then x.
        e.I16(it.points[0].y());
        e.I16(it.points[0].x());
        e.End();
        simple(Delete_Object, {0});
        break;
      }
      case Item::Picture: {
        const QByteArray bits = Dib_Bits(it.image);
        const QRect box = it.box.toRect();
        const int w = it.image.width(), ih = it.image.height();
        e.Begin(Stretch_Dib);
        e.U32(0x00CC0020u);  // copy the source
        e.U16(0);            // colours as they are
        // Source height and width, source y and x, then the same for the target: the reverse of
        // the order of the call.
        for (int v : {ih, w, 0, 0, box.height(), box.width(), box.y(), box.x()}) e.I16(v);
        e.Bytes(Dib_Header(w, ih, bits.size()));
        e.Bytes(bits);
        e.End();
        break;
      }
    }
  }
  // A record of function 0 without parameters, three words long, ends the file.
  e.Begin(Eof);
  e.End();
  // Counts words from the ordinary header on; the 22 bytes of the placeable header are left out.
  qToLittleEndian(static_cast<std::uint32_t>((e.Data().size() - Head) / 2), e.Data().data() + Head + 6);
  qToLittleEndian(e.Largest(), e.Data().data() + Head + 12);
  return e.Data();
}

}  // namespace

// Paints the shapes once into a record and passes it to the writer of the chosen format. The
// result is built in memory first, so nothing reaches `file` if painting cannot start or the
// format is not one of the five.
bool Write_Recorded(const std::vector<Shape>& shapes, QSize size, Export_Format format,
                    QIODevice& file) {
  Recording_Device device(size);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  Paint_Shapes(painter, shapes, QSizeF(size), false);
  // Painting is finished before the list is read; the device must outlive `items`, which refers
  // into it.
  painter.end();
  const std::vector<Item>& items = device.Items();
  QByteArray bytes;
  switch (format) {
    case Export_Format::PostScript:
      bytes = QByteArray::fromStdString(PostScript(items, size));
      break;
    case Export_Format::Dxf:
      bytes = QByteArray::fromStdString(Dxf(items, size));
      break;
    case Export_Format::Cgm:
      bytes = QByteArray::fromStdString(Cgm(items, size));
      break;
    case Export_Format::Emf:
      bytes = Emf(items, size);
      break;
    case Export_Format::Wmf:
      bytes = Wmf(items, size);
      break;
    default:
      return false;
  }
  // A write error, or a device that takes just part of the bytes, counts as failure.
  return file.write(bytes) == bytes.size();
}

}  // namespace Window_Kit::Internal
