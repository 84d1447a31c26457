// Drawing panes and off-screen bitmaps of the window kit: the panes that
// keep their figures, their pointer and key messages, split windows, and
// PNG pictures.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSaveFile>
#include <QSplitter>
#include <QWheelEvent>

#include <cstring>
#include <map>
#include <memory>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

// What is known of a picture's pixels: since its last whole clear, those
// outside `drawn` are all of the clear's colour.
struct Drawn_Pixels {
  bool known = false;
  QRgb clear = 0;
  QRegion drawn{};
  void Add(QRect pixels) {
    if (!known || pixels.isEmpty()) return;
    drawn |= pixels;
    // (Many figures: the region stays small.)
    if (drawn.rectCount() > 48) drawn = drawn.boundingRect();
  }
};

struct Bitmap_Store {
  std::map<int, QImage> images;
  // A bitmap's second storage: the picture a pane was last given while the
  // bitmap is painted over again, taken back once the pane lets it go.
  std::map<int, QImage> spares;
  // What each storage's pixels are known to be.
  std::map<int, Drawn_Pixels> drawn, spares_drawn;
  int next = 1;
};

Bitmap_Store& Bitmaps() {
  static Bitmap_Store store;
  return store;
}

int Kit_Button(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return Left_Button;
    case Qt::MiddleButton:
      return Middle_Button;
    case Qt::RightButton:
      return Right_Button;
    default:
      return 0;
  }
}

struct Key_Pair {
  int qt;
  int kit;
};
constexpr Key_Pair Keys[] = {{Qt::Key_Left, Key_Left},
                             {Qt::Key_Right, Key_Right},
                             {Qt::Key_Up, Key_Up},
                             {Qt::Key_Down, Key_Down},
                             {Qt::Key_PageUp, Key_Page_Up},
                             {Qt::Key_PageDown, Key_Page_Down},
                             {Qt::Key_Home, Key_Home},
                             {Qt::Key_End, Key_End},
                             {Qt::Key_Escape, Key_Escape},
                             {Qt::Key_Return, Key_Enter},
                             {Qt::Key_Enter, Key_Enter},
                             {Qt::Key_Delete, Key_Delete},
                             {Qt::Key_Backspace, Key_Backspace},
                             {Qt::Key_Tab, Key_Tab}};

}  // namespace

Drawing_Pane::Drawing_Pane(int window) : Message_Pane(window) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Drawing_Pane::Add(Shape shape) {
  shown.reset();
  if (shape.exclusive_or) {
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it) {
      if (it->exclusive_or && it->Same_Figure(shape)) {
        shapes_.erase(std::next(it).base());
        update();
        return;
      }
    }
  } else if (shape.kind == Shape_Kind::Image && shape.place.contains(QRectF(0, 0, 1, 1)) &&
             !shape.image.hasAlphaChannel()) {
    shapes_.clear();  // an opaque picture over the whole pane hides all before it
  }
  shapes_.push_back(std::move(shape));
  update();
}

void Drawing_Pane::Add_Picture(Shape picture, const QRegion& changed) {
  shapes_.clear();
  shapes_.push_back(std::move(picture));
  update(changed);
}

void Drawing_Pane::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Only part of a bitmap's picture: copied rectangle by rectangle, each
  // its own clip (a clip of many rectangles takes Qt's slow path).
  if (shown && shapes_.size() == 1 && event->region().rectCount() > 1) {
    const QImage& picture = shapes_.front().image;
    for (const QRect& r : event->region()) {
      painter.setClipRect(r);
      painter.drawImage(r.topLeft(), picture, r);
    }
    return;
  }
  // An opaque picture over the whole pane is first (Add): nothing of the
  // white shows.
  const bool covered = !shapes_.empty() && shapes_.front().kind == Shape_Kind::Image &&
                       !shapes_.front().exclusive_or && shapes_.front().clip.isEmpty() &&
                       shapes_.front().place.contains(QRectF(0, 0, 1, 1)) &&
                       !shapes_.front().image.hasAlphaChannel();
  if (!covered) painter.fillRect(rect(), Qt::white);
  Paint_Shapes(painter, shapes_, QSizeF(size()), true);
}

namespace {

void Queue_Pointer_Message(int window, Message_Kind kind, int button, QPointF position,
                           bool world, int held = 0) {
  Message m{kind, window, button, static_cast<int>(std::floor(position.x())),
            static_cast<int>(std::floor(position.y()))};
  m.held = held;
  if (world) {
    const World_Point p = Pixel_To_World(window, m.x, m.y);
    m.world_x = p.x;
    m.world_y = p.y;
  }
  Queue_Message(m);
}

}  // namespace

void Queue_Mouse_Message(int window, Message_Kind kind, QMouseEvent* event, bool world) {
  if (Scripted_Pointer_Only && event->spontaneous()) return;
  // A move names no button.
  const int button = kind == Message_Kind::Mouse_Move ? 0 : Kit_Button(event->button());
  const Qt::KeyboardModifiers keys = event->modifiers();
  const Qt::MouseButtons buttons = event->buttons();
  const int held = (keys & Qt::ControlModifier ? Held_Ctrl : 0) |
                   (keys & Qt::ShiftModifier ? Held_Shift : 0) |
                   (buttons & Qt::LeftButton ? Held_Left : 0) |
                   (buttons & Qt::MiddleButton ? Held_Middle : 0) |
                   (buttons & Qt::RightButton ? Held_Right : 0);
  Queue_Pointer_Message(window, kind, button, event->position(), world, held);
}

void Queue_Wheel_Message(int window, QWheelEvent* event, bool world) {
  if (Scripted_Pointer_Only && event->spontaneous()) return;
  // One message per notch of 15 degrees (120 eighths of a degree).
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  const int steps = std::max(1, std::abs(delta) / 120);
  for (int k = 0; k < steps; ++k) {
    Queue_Pointer_Message(window, Message_Kind::Mouse_Down, delta > 0 ? Wheel_Away : Wheel_Towards,
                          event->position(), world);
  }
}

void Queue_Key_Message(int window, QKeyEvent* event) {
  int code = 0;
  for (const auto& k : Keys) {
    if (k.qt == event->key()) code = k.kit;
  }
  if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12) {
    code = Key_F1 + (event->key() - Qt::Key_F1);
  }
  if (code == 0 && !event->text().isEmpty() && event->text().front().isPrint()) {
    code = static_cast<int>(event->text().toUcs4().value(0));
  }
  if (code != 0) Queue_Message({Message_Kind::Key, window, code, 0, 0});
}

QWidget* Drawing_Surface(int window) {
  Pane_Set* panes = Panes_Of(window);
  if (!panes) return nullptr;
  if (panes->drawing) return panes->drawing.data();
  return panes->gl.data();
}

struct Open_Painter {
  int bitmap = 0;
  std::unique_ptr<QPainter> painter;
  Paint_State state;
  bool clear_pending = false;
  QColor clear_colour;
};

Open_Painter& Bitmap_Painting() {
  static Open_Painter open;
  return open;
}

QImage* Stored_Image(int bitmap) {
  auto& images = Bitmaps().images;
  auto it = images.find(bitmap);
  return it == images.end() ? nullptr : &it->second;
}

QImage* Bitmap_Image(int bitmap) {
  if (Bitmap_Painting().bitmap == bitmap) End_Bitmap_Painting();
  return Stored_Image(bitmap);
}

namespace {

Drawn_Pixels& Drawn_Of(int bitmap) { return Bitmaps().drawn[bitmap]; }

// The pending clear done but in `kept`: where the picture it clears drew
// since a clear of the same colour, or everywhere.
void Finish_Clear(Open_Painter& open, QRect kept) {
  if (!open.clear_pending || !open.painter) return;
  open.clear_pending = false;
  QPainter& painter = *open.painter;
  painter.setClipping(false);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QRect all(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()));
  kept &= all;
  Drawn_Pixels& drawn = Drawn_Of(open.bitmap);
  const QRgb clear = open.clear_colour.rgba();
  const bool known = Track_Drawn_Pixels && drawn.known && drawn.clear == clear;
  const QRegion fill = (known ? drawn.drawn & all : QRegion(all)).subtracted(kept);
  for (const QRect& band : fill) painter.fillRect(band, open.clear_colour);
  drawn = Drawn_Pixels{true, clear, {}};
  open.state.valid = false;
}

// A figure about to be painted into the open painter's bitmap.
void Note_Figure(const Open_Painter& open) {
  Drawn_Pixels& drawn = Drawn_Of(open.bitmap);
  if (const std::optional<QRect>& reach = Figure_Reach::Now()) drawn.Add(*reach);
  else drawn.known = false;
}

}  // namespace

void Clear_Bitmap_Later(QColor colour) {
  Open_Painter& open = Bitmap_Painting();
  if (!open.painter) return;
  open.clear_pending = true;
  open.clear_colour = colour;
}

bool Bitmap_Clear_Pending(int bitmap) {
  const Open_Painter& open = Bitmap_Painting();
  return open.painter && open.bitmap == bitmap && open.clear_pending;
}

QSize Bitmap_Size(int bitmap) {
  const QImage* image = Stored_Image(bitmap);
  return image ? image->size() : QSize(0, 0);
}

const QPaintDevice* Bitmap_Device(int bitmap) { return Stored_Image(bitmap); }

QPainter* Bitmap_Painter(int bitmap, Paint_State** state, bool covered, QRect kept) {
  Open_Painter& open = Bitmap_Painting();
  if (state) *state = &open.state;
  if (open.painter && open.bitmap == bitmap) {
    // A figure covering the whole bitmap makes a pending clear needless
    // (the only such figure is a whole clear, which sets what is known of
    // the pixels when it is done).
    if (covered) {
      open.clear_pending = false;
    } else {
      Finish_Clear(open, kept);
      Note_Figure(open);
    }
    return open.painter.get();
  }
  End_Bitmap_Painting();
  QImage* image = Stored_Image(bitmap);
  if (!image) return nullptr;
  // The pane keeps the picture it was given; the bitmap takes other
  // storage instead of a copy that would be painted over at once: the
  // picture put before that one, when no pane shows it any more.
  if (covered && !image->isDetached()) {
    Bitmap_Store& store = Bitmaps();
    QImage& spare = store.spares[bitmap];
    if (spare.isDetached() && spare.size() == image->size() && spare.format() == image->format()) {
      std::swap(*image, spare);
      std::swap(store.drawn[bitmap], store.spares_drawn[bitmap]);
    } else {
      spare = *image;
      store.spares_drawn[bitmap] = store.drawn[bitmap];
      *image = QImage(image->size(), image->format());
      store.drawn[bitmap] = Drawn_Pixels{};
    }
  }
  open.painter = std::make_unique<QPainter>(image);
  open.bitmap = bitmap;
  open.state = Paint_State{};
  if (!covered) Note_Figure(open);
  return open.painter.get();
}

void End_Bitmap_Painting() {
  Open_Painter& open = Bitmap_Painting();
  Finish_Clear(open, QRect());
  open.painter.reset();
  open.bitmap = 0;
}

QImage Render_Pane(int window) {
  Pane_Set* panes = Panes_Of(window);
  if (!panes || !panes->drawing) return {};
  Drawing_Pane* pane = panes->drawing;
  QImage image(pane->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  Paint_Shapes(painter, pane->Shapes(), QSizeF(image.size()), true);
  return image;
}

bool Write_Png(const QImage& image, std::string_view file_name) {
  return Write_Image(image, file_name, "PNG");
}

bool Write_Image(const QImage& image, std::string_view file_name, const char* format) {
  if (image.isNull()) return false;
  QSaveFile file(To_Q(file_name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!image.save(&file, format)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace Internal

using namespace Internal;

void Make_Drawing_Pane(int window) {
  if (!Window_Widget(window)) return;
  auto* pane = new Drawing_Pane(window);
  Set_Window_Content(window, pane);
  Panes_Of(window)->drawing = pane;
}

void Make_Split_Panes(int window, Split split, double text_share, Pane_Mode mode) {
  if (!Window_Widget(window)) return;
  auto* splitter = new QSplitter(split == Split::Text_Above ? Qt::Vertical : Qt::Horizontal);
  QPlainTextEdit* text = New_Text_Pane(mode);
  auto* pane = new Drawing_Pane(window);
  splitter->addWidget(text);
  splitter->addWidget(pane);
  const double share = std::clamp(text_share, 0.05, 0.95);
  const int parts = 1000;
  splitter->setStretchFactor(0, static_cast<int>(share * parts));
  splitter->setStretchFactor(1, parts - static_cast<int>(share * parts));
  splitter->setSizes({static_cast<int>(share * parts), parts - static_cast<int>(share * parts)});
  Set_Window_Content(window, splitter);
  Pane_Set* panes = Panes_Of(window);
  panes->text = text;
  panes->drawing = pane;
}

bool Has_Drawing_Pane(int window) {
  Pane_Set* panes = Panes_Of(window);
  return panes && panes->drawing;
}

namespace {

// The size of a window's drawing surface as its window lays it out: a
// pane made in a shown window is shown and laid out by events that only a
// loop serves, and a program that draws before it first waits for a
// message (a run from the command line) would otherwise get the size of a
// widget never laid out.
QSize Laid_Out_Size(int window) {
  QWidget* surface = Drawing_Surface(window);
  if (!surface) return {0, 0};
  if (!surface->isVisible() && surface->window()->isVisible()) Serve_Screen(false);
  return surface->size();
}

}  // namespace

int Drawing_Width(int window) { return Laid_Out_Size(window).width(); }

int Drawing_Height(int window) { return Laid_Out_Size(window).height(); }

int Create_Bitmap(int width, int height) {
  Ensure_Started();
  auto& store = Bitmaps();
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.fill(Qt::white);
  const int number = store.next++;
  store.images.emplace(number, std::move(image));
  store.drawn[number] = Drawn_Pixels{true, QColor(Qt::white).rgba(), {}};
  return number;
}

void Destroy_Bitmap(int bitmap) {
  if (Bitmap_Painting().bitmap == bitmap) End_Bitmap_Painting();
  Bitmaps().images.erase(bitmap);
  Bitmaps().spares.erase(bitmap);
  Bitmaps().drawn.erase(bitmap);
  Bitmaps().spares_drawn.erase(bitmap);
}

bool Bitmap_Exists(int bitmap) { return Bitmap_Image(bitmap) != nullptr; }

void Select_Bitmap(int bitmap) {
  if (Bitmap_Exists(bitmap)) Select_Target(Target_Kind::Bitmap, bitmap);
}

void Put_Bitmap(int bitmap, int window, int x, int y) {
  QImage* image = Bitmap_Image(bitmap);
  Pane_Set* panes = Panes_Of(window);
  if (!image || !panes || !panes->drawing) return;
  Drawing_Pane& pane = *panes->drawing;
  const QSizeF size(pane.size().expandedTo(QSize(1, 1)));
  Shape s;
  s.kind = Shape_Kind::Image;
  s.image = *image;  // shared until the bitmap is drawn into again
  s.place = QRectF(x / size.width(), y / size.height(), image->width() / size.width(),
                   image->height() / size.height());
  // An opaque picture filling the pane, whose pixels are known, after one
  // the pane shows of the same kind: only where either drew is repainted.
  const Drawn_Pixels& drawn = Drawn_Of(bitmap);
  const bool whole = x == 0 && y == 0 && image->size() == pane.size() && !image->hasAlphaChannel();
  std::optional<Drawing_Pane::Shown_Picture> now;
  if (Track_Drawn_Pixels && whole && drawn.known) now = {drawn.clear, drawn.drawn, image->size()};
  const std::optional<Drawing_Pane::Shown_Picture> before = pane.shown;
  if (now && before && pane.Shapes().size() == 1 && before->clear == now->clear &&
      before->size == now->size) {
    pane.Add_Picture(std::move(s), now->drawn | before->drawn);
  } else {
    pane.Add(std::move(s));
  }
  pane.shown = now;
  // A picture put while the program computes (a live plot between cycles)
  // is shown at once.
  Serve_Screen(false);
}

void Copy_Bitmap(int from, int to) {
  QImage* source = Bitmap_Image(from);
  QImage* target = Bitmap_Image(to);
  // Shared until either is drawn into.
  if (source && target && source != target) {
    *target = *source;
    Drawn_Of(to) = Drawn_Of(from);
  }
}

void Copy_Bitmap(int from, int to, int x, int y, int width, int height) {
  const QImage* source = Bitmap_Image(from);
  QImage* target = Bitmap_Image(to);
  if (!source || !target || source == target) return;
  const QRect part =
      QRect(x, y, width, height).intersected(source->rect()).intersected(target->rect());
  if (part.isEmpty()) return;
  Drawn_Of(to).Add(part);
  if (source->format() != target->format() || source->depth() % 8 != 0) {
    QPainter painter(target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(part.topLeft(), *source, part);
    return;
  }
  const int bytes = source->depth() / 8;
  for (int r = part.top(); r <= part.bottom(); ++r)
    std::memcpy(target->scanLine(r) + std::size_t(part.left()) * bytes,
                source->constScanLine(r) + std::size_t(part.left()) * bytes,
                std::size_t(part.width()) * bytes);
}

bool Save_Png(int window, std::string_view file_name) {
  return Write_Png(Render_Pane(window), file_name);
}

void Internal::Image_Cells(const QImage& image, std::vector<std::uint32_t>& cells, int& width, int& height) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  width = argb.width();
  height = argb.height();
  cells.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(cells.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), argb.constScanLine(y),
                static_cast<std::size_t>(width) * 4);
}

bool Bitmap_Cells(int bitmap, std::vector<std::uint32_t>& cells, int& width, int& height) {
  const QImage* image = Bitmap_Image(bitmap);
  if (!image) return false;
  Image_Cells(*image, cells, width, height);
  return true;
}

bool Save_Bitmap_Png(int bitmap, std::string_view file_name) {
  QImage* image = Bitmap_Image(bitmap);
  return image && Write_Png(*image, file_name);
}

}  // namespace Window_Kit
