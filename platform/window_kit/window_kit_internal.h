// Inside the window kit: the state shared by its sources and its test seam.
// Nothing outside platform/window_kit includes this header.
#pragma once

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "window_kit/window_kit.h"

namespace Window_Kit::Internal {

// Starts the kit with no command line when the program has not.
void Ensure_Started();

// Texts between the kit's interface (UTF-8 std::string) and Qt.
QString To_Q(std::string_view text);
std::string From_Q(const QString& text);
std::string_view Trim_Right(std::string_view text);
// CR LF and lone CR become LF.
std::string Unix_Line_Ends(std::string_view text);

// Lets Qt lay out and paint what the program changed while it computes
// between two waits for a message (see Insert_Pane_Text): the pending
// events but the user's input are served; `throttled`, not again within
// a short interval.  A call from inside a service does nothing.
void Serve_Screen(bool throttled);

// The message queue.  Resize and expose messages of a window that are still
// waiting are merged with a new one.
void Queue_Message(const Message& message);

// Called by Wait_Message whenever it would wait with no message pending;
// returns true when it did something that may have produced a message.
// The test seam installs one to play the user's part.
void Set_Idle_Hook(std::function<bool()> hook);
// Called by Poll_Message whenever it finds no message pending (a program
// that waits for another one polls so); the test seam installs one to play
// the user's part meanwhile.
void Set_Poll_Hook(std::function<void()> hook);
// Called by Pause with its length; returns true when it has taken the
// pause (the test seam takes them at once, without waiting).
void Set_Pause_Hook(std::function<bool(int)> hook);
// Called once when the kit has started (the test seam installs its watcher).
void Set_Start_Hook(std::function<void()> hook);

// Widgets behind numbers.
QMainWindow* Root();                   // null when no root window is open
QWidget* Window_Widget(int window);    // root or child window; null when none
QAction* Command_Action(int command);  // menu item or tool button
QAction* Child_Tool_Action(int window, int command);  // a child window's tool button
QWidget* Dialog_Widget(int dialog);    // a loaded dialog; null when none
// Dialog widgets carry the dialog id in this property; fields are named
// "field_<id>".
inline constexpr const char* Dialog_Id_Property = "window_kit_dialog";
inline constexpr const char* Filter_Property = "window_kit_filter";
inline constexpr const char* Mode_Property = "window_kit_file_mode";
inline constexpr const char* Start_Property = "window_kit_file_start";
QString Field_Object_Name(int field);
// Makes `content` what a window shows (the root window's central area or a
// child window's only content); the kit takes it over.  False when there
// is no such window.
bool Set_Window_Content(int window, QWidget* content);
// The window's content a GL pane with `below` under it; false when there is
// no such window or no OpenGL.
bool Set_GL_Pane_Over(int window, QWidget* below);

// Message boxes: the Qt buttons of each kind in the kind's order, and the
// mappings between the kit's kinds and Qt's.
std::vector<QMessageBox::StandardButton> Box_Button_Order(Box_Buttons buttons);
Box_Icon Kit_Icon(QMessageBox::Icon icon);
std::optional<Box_Buttons> Kit_Buttons(QMessageBox::StandardButtons buttons);
int Pressed_Value(QMessageBox::StandardButton button);

// Numbers in fields and cells: the text shown for a value (`decimals`
// below 0: the shortest text that reads back exactly, as a float when
// `single`), and the number a text holds (exponents also with D).
std::string Number_Text(double value, int decimals, bool single);
// The general form of a value with `significant` digits (see Grid_Column).
std::string General_Number_Text(double value, int significant, bool single);
std::optional<double> Parse_Number(const QString& text, bool integer);
QColor To_Q_Colour(Colour colour);
Colour From_Q_Colour(const QColor& colour);

// ---- figures --------------------------------------------------------------

// One figure of a drawing, in fractions of the target's width and height
// from its lower left corner, so that one list paints at any size.
enum class Shape_Kind { Clear, Polyline, Lines, Markers, Polygon, Ellipse, Arc, Text, Image };
struct Shape {
  Shape_Kind kind = Shape_Kind::Polyline;
  std::vector<QPointF> points{};  // Polyline, Markers, Polygon; Lines: pairs
                                  // of ends; Ellipse, Arc, Text: the centre or
                                  // position; Clear: two corners
  QColor colour{Qt::black};
  Line_Style line = Line_Style::Solid;
  int width = 1;
  Fill_Style fill = Fill_Style::Outline;
  bool exclusive_or = false;
  Marker marker = Marker::Dot;
  double marker_size = 0.01;  // fraction of the target's height
  double radius = 0.0;        // Ellipse, Arc: fraction of the target's width
  double start = 0.0;         // Arc: degrees
  double sweep = 360.0;
  QString text{};
  Font_Family family = Font_Family::Sans;
  double text_size = 0.02;  // fraction of the target's height
  bool bold = false;
  bool italic = false;
  double angle = 0.0;
  Text_Across across = Text_Across::Left;
  Text_Upright upright = Text_Upright::Baseline;
  QImage image{};
  QRectF place{};  // Image: in fractions from the top left corner
  QRectF clip{};   // fractions from the lower left corner; empty: none
  std::vector<QRgb> point_colours{};  // Markers: one colour per point; empty: `colour`
  bool underline = false;             // Text: a line under it
  QColor text_box{};  // Text: the box it stands on (an opaque text); invalid: none
  double letter_width = 0.0;  // Text: of its average character, a fraction of
                              // the target's width; 0: the face's own

  bool Same_Figure(const Shape& other) const;
};
// Paints figures on a surface of `size` pixels; `raster` says whether the
// surface is a picture of pixels (exclusive-or figures are painted there
// only).
// What a painter kept open for many figures was last given, so that a
// figure of the same style and clip sets nothing again.
struct Paint_State {
  bool valid = false;
  QRectF clip{};
  QColor colour{};
  Line_Style line = Line_Style::Solid;
  int width = 1;
  Fill_Style fill = Fill_Style::Outline;
  bool exclusive_or = false;
};
void Paint_Shape(QPainter& painter, const Shape& shape, QSizeF size, bool raster,
                 Paint_State* state = nullptr);
void Paint_Shapes(QPainter& painter, const std::vector<Shape>& shapes, QSizeF size, bool raster);
QFont Kit_Font(Font_Family family, int pixel_size, bool bold, bool italic);

// The font of the text panes and of the fields that hold columns: one in
// which every printable ASCII character (letters, digits, blanks and
// signs) advances by the same width, whatever fonts the machine has.
QFont Fixed_Pitch_Font();
// Whether every printable ASCII character of the font advances by one
// width, as laid out on the screen (kerning included).
bool Has_One_Advance(const QFont& font);

// Set once a test drives the pointer through the seam: from then on the
// panes take only the pointer events the seam sends, not those of the real
// (virtual X server's) pointer, which arrive at times of their own.
inline bool Scripted_Pointer_Only = false;

// Whether sharp opaque markers are written into pictures of pixels as the
// pixels one of them sets (the test seam turns it off to compare with
// markers drawn one by one).
inline bool Stamp_Markers = true;
// Whether dense polylines set into pictures of pixels leave out the points
// of a pixel column that change none of its pixels (the test seam turns it
// off to compare).
inline bool Thin_Polyline_Columns = true;
// Whether many short separate segments drawn into pictures of pixels are
// set by the dense lines' rule (off, QPainter strokes them all).
inline bool Set_Segment_Pixels = true;
// Whether Set_Segment_Sets sets its segments (off, it refuses them and
// the caller draws them set by set).
inline bool Set_Segment_Sets_At_Once = true;
// Whether texts drawn into pictures of opaque pixels over a solid
// background are copied from the pixels kept of their last drawing there
// (off, each is drawn afresh).
inline bool Keep_Texts = true;

// Set by the test seam: GL panes are refused as on a display without
// OpenGL.
inline bool GL_Refused = false;

// Pointer and key messages of a pane (drawing or GL) of `window`; world
// coordinates are added for drawing panes.
void Queue_Mouse_Message(int window, Message_Kind kind, QMouseEvent* event, bool world);
void Queue_Wheel_Message(int window, QWheelEvent* event, bool world);
void Queue_Key_Message(int window, QKeyEvent* event);

// A pane of a window that sends the pointer and key messages: a drawing
// pane (with world coordinates) on QWidget, a GL pane on QOpenGLWidget.
template <class Base, bool World>
class Message_Pane : public Base {
 public:
  explicit Message_Pane(int window) : window_(window) {
    this->setMouseTracking(true);
    this->setFocusPolicy(Qt::StrongFocus);
    this->setMinimumSize(16, 16);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    Queue_Mouse_Message(window_, Message_Kind::Mouse_Down, event, World);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    Queue_Mouse_Message(window_, Message_Kind::Mouse_Up, event, World);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    Queue_Mouse_Message(window_, Message_Kind::Mouse_Move, event, World);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    Queue_Mouse_Message(window_, Message_Kind::Double_Click, event, World);
  }
  void wheelEvent(QWheelEvent* event) override { Queue_Wheel_Message(window_, event, World); }
  void keyPressEvent(QKeyEvent* event) override { Queue_Key_Message(window_, event); }

  int window_;
};

// The drawing pane: it keeps its figures and paints them.
class Drawing_Pane : public Message_Pane<QWidget, true> {
 public:
  explicit Drawing_Pane(int window);
  // Adds a figure; an exclusive-or figure equal to one shown removes it.
  void Add(Shape shape);
  void Clear() {
    shapes_.clear();
    shown.reset();
  }
  const std::vector<Shape>& Shapes() const { return shapes_; }
  // A bitmap's opaque picture over the whole pane, which differs from the
  // one shown before at most in `changed`: only that is repainted.
  void Add_Picture(Shape picture, const QRegion& changed);
  // What the picture shown last outside its pixels `drawn` is all of
  // (`clear`); none when the pane shows anything else.
  struct Shown_Picture {
    QRgb clear;
    QRegion drawn;
    QSize size;
  };
  std::optional<Shown_Picture> shown{};

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Shape> shapes_;
};

// The panes a window's content holds, by window number (null when the
// window does not exist).  Set_Window_Content forgets them.
struct Pane_Set {
  QPointer<QPlainTextEdit> text;
  QPointer<Drawing_Pane> drawing;
  QPointer<QWidget> gl;
};
Pane_Set* Panes_Of(int window);
QPlainTextEdit* New_Text_Pane(Pane_Mode mode);
// The widget whose size is the window's drawing size (drawing or GL pane).
QWidget* Drawing_Surface(int window);

// Where figures go.
enum class Target_Kind { None, Pane, Bitmap, Hardcopy };
void Select_Target(Target_Kind kind, int number);
// The bitmap's picture, complete: a painter left open on it by the drawing
// routines is ended first.
QImage* Bitmap_Image(int bitmap);
// A picture's pixels as the kit's cells (0xAARRGGBB, rows from the top).
void Image_Cells(const QImage& image, std::vector<std::uint32_t>& cells, int& width, int& height);
// The painter that draws figures into a bitmap: one stays open on the
// bitmap being drawn into (opening one for every figure costs more than
// most figures), until something reads or removes the bitmap, another
// bitmap is drawn into, or the program waits for a message.
// `covered`: the first figure painted covers the whole bitmap with an
// opaque colour, so a picture still shared with a pane that shows it is
// not copied before it is painted over.
// A whole opaque clear of the bitmap is left pending (Clear_Bitmap_Later)
// and done before anything else paints or reads it, except in `kept`: the
// pixels (of the bitmap) the first figure painted after it covers with an
// opaque colour.
QPainter* Bitmap_Painter(int bitmap, Paint_State** state = nullptr, bool covered = false,
                         QRect kept = QRect());
// The pixels of a bitmap a figure can change, at most, while it is painted
// (one of these alive around its painting): what a bitmap's pictures drew
// since their clears, so that the next clear fills only those and a pane
// given the picture repaints only where the pictures differ.  A figure
// painted with none alive may have changed any pixel.
class Figure_Reach {
 public:
  explicit Figure_Reach(QRect pixels) : outer_(Now()) { Now() = pixels; }
  ~Figure_Reach() { Now() = outer_; }
  Figure_Reach(const Figure_Reach&) = delete;
  Figure_Reach& operator=(const Figure_Reach&) = delete;
  static std::optional<QRect>& Now() {
    static std::optional<QRect> now;
    return now;
  }

 private:
  std::optional<QRect> outer_;
};
// Whether the clears and the panes given bitmaps use what the pictures
// drew (the test seam turns it off to compare with whole clears and whole
// repaints).
inline bool Track_Drawn_Pixels = true;

// Clears the bitmap the open painter draws into with `colour` when the next
// figure is painted.
void Clear_Bitmap_Later(QColor colour);
bool Bitmap_Clear_Pending(int bitmap);
QSize Bitmap_Size(int bitmap);  // (0, 0) when there is none
// The bitmap's picture as the device figures are painted on (null when
// there is none); nothing painting it is ended.
const QPaintDevice* Bitmap_Device(int bitmap);
void End_Bitmap_Painting();
std::vector<Shape>* Hardcopy_Shapes();  // null when no hardcopy is open
QSize Hardcopy_Size();
QSize& Last_Hardcopy_Size();  // of the hardcopy ended last
QSize& Hardcopy_Size_Setting();  // of the hardcopy begun last; kept for the next
// Writes figures as a file of `format` at `size`; false when it cannot.
bool Write_Shapes(const std::vector<Shape>& shapes, QSize size, std::string_view file_name,
                  Export_Format format);
// Writes figures as PostScript, DXF, CGM or EMF (the formats drawn on the
// kit's own recording device); false when the file cannot be written.
bool Write_Recorded(const std::vector<Shape>& shapes, QSize size, Export_Format format, QIODevice& file);
// Renders a pane's figures as a picture of its size.
QImage Render_Pane(int window);
// Writes a picture as PNG through a temporary file.
bool Write_Png(const QImage& image, std::string_view file_name);
// The same in another format Qt writes ("BMP", ...).
bool Write_Image(const QImage& image, std::string_view file_name, const char* format);

// The widget of a dialog's field; null when none.
QWidget* Field_Widget(int dialog, int field);
// Grid fields (dialogs build them; `changed` reports an edited cell).
QWidget* Make_Grid(const Field& field, std::function<void(int row, int column)> changed);
// Tree-view fields; Select_Tree_Item chooses an item by its number (false
// when the widget is no tree).
QWidget* Make_Tree(std::function<void()> changed);
bool Select_Tree_Item(QWidget* widget, int item);

}  // namespace Window_Kit::Internal
