// Hardcopy and export of drawings: PNG and BMP, SVG (Qt's SVG generator),
// PDF (Qt's PDF writer), the kit's own vector formats (window_kit_vector.cpp)
// and printing through Qt's print dialog.
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTextDocument>

#include <algorithm>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

// Renders a list of shapes to a file or a printer, either from a window's drawing pane or from a
// hardcopy, a picture collected off screen. The two begin functions fill one shared state and
// select the hardcopy target; while it is active, Hardcopy_Shapes hands out the list that collects
// figures, and End_Hardcopy takes the state away and writes or prints it. Files go through
// Write_Shapes, which picks the writer by format, and paper goes through Print_Shapes, which asks
// the user first.
struct Hardcopy_State {
  bool active = false;
  bool printed = false;
  std::string file_name{};
  std::string title{};
  Export_Format format = Export_Format::Pdf;
  QSize size{};
  std::vector<Shape> shapes{};
};

Hardcopy_State& Hardcopy() {
  static Hardcopy_State state;
  return state;
}

// Vector pictures start from the white a pane shows under its figures.
void Paint_Page(QPainter& painter, const std::vector<Shape>& shapes, QSizeF size) {
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  Paint_Shapes(painter, shapes, size, false);
}

bool Write_Svg(const std::vector<Shape>& shapes, QSize size, QSaveFile& file) {
  QSvgGenerator svg;
  svg.setOutputDevice(&file);
  svg.setSize(size);
  // With a view box equal to the size, one SVG user unit is one pixel, so shapes keep their
  // coordinates.
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(QStringLiteral("Kestrano drawing"));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  Paint_Page(painter, shapes, QSizeF(size));
  return painter.end();
}

bool Write_Pdf(const std::vector<Shape>& shapes, QSize size, QSaveFile& file) {
  // One page of the picture's size at 72 dots per inch: a pixel is a point.
  QPdfWriter pdf(&file);
  pdf.setResolution(72);
  // ExactMatch keeps Qt from snapping a size close to a standard paper to that paper, which would
  // leave page and picture slightly different.
  pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  pdf.setCreator(QStringLiteral("Kestrano"));
  QPainter painter;
  if (!painter.begin(&pdf)) return false;
  Paint_Page(painter, shapes, QSizeF(size));
  return painter.end();
}

// The print dialog on `printer`; true when the user chose to print.
bool Ask_To_Print(QPrinter& printer, std::string_view title) {
  Ensure_Started();
  QPrintDialog dialog(&printer, Root());
  dialog.setWindowTitle(title.empty() ? QStringLiteral("Print") : To_Q(title));
  return dialog.exec() == QDialog::Accepted;
}

// False covers a cancelled dialog as well as a painter that fails to begin or end.
bool Print_Shapes(const std::vector<Shape>& shapes, QSize size, std::string_view title) {
  QPrinter printer(QPrinter::HighResolution);
  if (!Ask_To_Print(printer, title)) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Fitted to the page with the picture's proportions.
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  // The smaller ratio wins so that neither side overflows. An 800 x 600 picture on a 4800 x 6000
  // page gives min(6, 10) = 6 and is painted 4800 x 3600 from the top left corner. The max with 1
  // avoids dividing by zero for an empty size.
  const double scale = std::min(page.width() / std::max(1, size.width()),
                                page.height() / std::max(1, size.height()));
  const QSizeF fitted(size.width() * scale, size.height() * scale);
  Paint_Page(painter, shapes, fitted);
  return painter.end();
}

// The empty list stands both for a missing pane and for a pane without figures, so callers that
// must tell them apart check first.
std::vector<Shape> Pane_Shapes(int window) {
  Pane_Set* panes = Panes_Of(window);
  return panes && panes->drawing ? panes->drawing->Shapes() : std::vector<Shape>{};
}

}  // namespace

// Null when no hardcopy is active. Otherwise the pointer leads into the shared state, so what is
// appended there is what End_Hardcopy writes.
std::vector<Shape>* Hardcopy_Shapes() { return Hardcopy().active ? &Hardcopy().shapes : nullptr; }

QSize Hardcopy_Size() { return Hardcopy().size; }

QSize& Last_Hardcopy_Size() {
  static QSize size;
  return size;
}

// Set by both begin functions and not reset by End_Hardcopy, so the chosen size outlives the
// hardcopy.
QSize& Hardcopy_Size_Setting() {
  static QSize size;
  return size;
}

bool Write_Shapes(const std::vector<Shape>& shapes, QSize size, std::string_view file_name,
                  Export_Format format) {
  if (size.width() < 1 || size.height() < 1) return false;
  if (format == Export_Format::Png || format == Export_Format::Bmp) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint_Shapes(painter, shapes, QSizeF(size), true);
    // Painting must end before the image is saved or converted.
    painter.end();
    if (format == Export_Format::Png) return Write_Png(image, file_name);
    QSaveFile file(To_Q(file_name));
    if (!file.open(QIODevice::WriteOnly) ||
        !image.convertToFormat(QImage::Format_RGB32).save(&file, "BMP")) {
      file.cancelWriting();
      return false;
    }
    return file.commit();
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
  // export leaves an existing file as it was.
  QSaveFile file(To_Q(file_name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const bool written = format == Export_Format::Svg   ? Write_Svg(shapes, size, file)
                       : format == Export_Format::Pdf ? Write_Pdf(shapes, size, file)
                                                      : Write_Recorded(shapes, size, format, file);
  if (!written) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace Internal

using namespace Internal;

bool Export_Drawing(int window, std::string_view file_name, Export_Format format, int width,
                    int height) {
  Pane_Set* panes = Panes_Of(window);
  if (!panes || !panes->drawing) return false;
  const QSize own = panes->drawing->size();
  // Each side falls back by itself: width 0 and height 600 on an 800 x 400 pane give 800 x 600.
  const QSize size(width >= 1 ? width : own.width(), height >= 1 ? height : own.height());
  return Write_Shapes(panes->drawing->Shapes(), size, file_name, format);
}

bool Begin_Hardcopy(std::string_view file_name, Export_Format format, int width, int height) {
  // Bad arguments are refused before the state is touched, so a hardcopy already under way goes
  // on. A successful begin discards its shapes.
  if (width < 1 || height < 1 || file_name.empty()) return false;
  Hardcopy() = Hardcopy_State{true, false, std::string(file_name), {}, format, {width, height}, {}};
  Hardcopy_Size_Setting() = {width, height};
  Select_Target(Target_Kind::Hardcopy, 0);
  return true;
}

bool Begin_Printed_Hardcopy(std::string_view title, int width, int height) {
  if (width < 1 || height < 1) return false;
  Hardcopy() =
      Hardcopy_State{true, true, {}, std::string(title), Export_Format::Pdf, {width, height}, {}};
  Hardcopy_Size_Setting() = {width, height};
  Select_Target(Target_Kind::Hardcopy, 0);
  return true;
}

std::pair<int, int> Current_Hardcopy_Size() {
  const QSize size = Hardcopy_Size_Setting();
  // A default QSize is -1 x -1, so before the first hardcopy this yields 0 and 0.
  return {std::max(size.width(), 0), std::max(size.height(), 0)};
}

int Printable_Page_Side() {
  Ensure_Started();
  QPrinter printer(QPrinter::HighResolution);
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  return std::min(page.width(), page.height());
}

namespace {
std::string& Failure() {
  static std::string failure;
  return failure;
}
}  // namespace

bool End_Hardcopy() {
  Internal::Last_Hardcopy_Size() = Hardcopy().size;
  Hardcopy_State done = std::move(Hardcopy());
  // Moving copies plain fields, so without this reset the old state would still count as active.
  // It also comes before the print dialog runs its own event loop.
  Hardcopy() = Hardcopy_State{};
  Select_Target(Target_Kind::None, 0);
  Failure().clear();
  // Returns false after storing the reason, so it can close an || chain: it runs only when the
  // step before it failed.
  const auto failed = [](const char* why) {
    Failure() = why;
    return false;
  };
  if (!done.active) return failed("no hardcopy was begun");
  if (done.printed)
    return Print_Shapes(done.shapes, done.size, done.title) || failed("nothing was printed");
  // Checked before Write_Shapes opens anything, so a refused DXF leaves the target file alone.
  if (done.format == Export_Format::Dxf &&
      std::any_of(done.shapes.begin(), done.shapes.end(),
                  [](const Shape& s) { return s.kind == Shape_Kind::Image; }))
    return failed("a DXF drawing holds lines and texts only, not the picture's image");
  return Write_Shapes(done.shapes, done.size, done.file_name, done.format) ||
         failed("the file cannot be written");
}

// Holds the reason from the latest End_Hardcopy, and is empty after a success; beginning a new
// hardcopy does not clear it.
std::string Hardcopy_Failure() { return Failure(); }

bool Print_Drawing(int window, std::string_view title) {
  // Without this test a missing pane would give an empty list and still bring up the print dialog.
  if (!Has_Drawing_Pane(window)) return false;
  return Print_Shapes(Pane_Shapes(window), QSize(Drawing_Width(window), Drawing_Height(window)),
                      title);
}

bool Print_Text(std::string_view text, std::string_view title) {
  QPrinter printer(QPrinter::HighResolution);
  if (!Ask_To_Print(printer, title)) return false;
  QTextDocument document;
  document.setDefaultFont(Fixed_Pitch_Font());
  document.setPlainText(To_Q(Unix_Line_Ends(text)));
  document.print(&printer);
  // True means the user accepted the dialog; QTextDocument::print returns no result to pass on.
  return true;
}

}  // namespace Window_Kit
