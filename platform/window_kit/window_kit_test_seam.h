// The window kit's test seam: tests play the user's part on the real
// widgets.  Linked only into tests (target window_kit_test_seam).
//
// The seam watches every window the kit shows.  When a modal message box,
// dialog or file selector appears it records what the window shows and
// answers it from the queues below, on the window itself: it presses the
// box's button, fills the dialog's fields and presses its button, or picks
// the files in the selector.  A box with only an OK button is pressed OK
// without taking an answer.  A modal window that appears with no answer
// queued for it is cancelled and counted in Unanswered_Count, so that a test
// never hangs; a dialog that the program shows again after each such cancel
// (a form that only its own button closes) stops the test with a message on
// standard error once it has come back unanswered fifty times in a row.
//
// Scripted actions (menu commands, button presses, close requests, ...) are
// performed one at a time, each when the program waits for a message and
// none is pending, as a user acts on what the program last showed.  When
// the script is used up and the program waits again, the seam asks the root
// window to close (the user's close box); a program that goes on waiting
// after that is stopped with a message on standard error.
//
// Use it under QT_QPA_PLATFORM=offscreen, or under xvfb-run on the xcb
// platform for the pictures of the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "window_kit/window_kit.h"

namespace Window_Kit::Test_Seam {

// Answers, taken in the order queued.
void Queue_Box_Answer(int button);  // Pressed_Yes (OK), Pressed_No or Pressed_Cancel

// A value typed or chosen in a field: text for text fields (and typed into
// integer and real fields), a number for integer and real fields, true or
// false for check boxes, a choice (from 1) for radio groups, combo boxes
// and list boxes, an item's number for tree views.
using Field_Value = std::variant<std::string, long long, double, bool>;
struct Field_Entry {
  int field = 0;
  Field_Value value{};
};
// A value typed or chosen in a grid cell: text (or a number) for text,
// integer and real cells, true or false for check-box cells, a choice
// (from 1) for choice cells.
struct Cell_Entry {
  int field = 0;
  int row = 1;
  int column = 1;
  Field_Value value{};
};
struct Dialog_Answer {
  int dialog = 0;
  std::vector<Field_Entry> entries{};
  int button = OK_Button;           // pressed after filling; 0: the close box
  std::vector<Cell_Entry> cells{};  // filled after the entries
  std::function<void()> look{};     // called with the dialog up, before the entries
};
// The answer is taken by the next modal showing of that dialog.
void Queue_Dialog_Answer(Dialog_Answer answer);

// One file (or several for Select_Files), or a cancel.
void Queue_File_Answer(std::vector<std::string> files);
void Queue_File_Cancel();

// The colour chosen in the next colour chooser, or nullopt: cancelled.
void Queue_Colour_Answer(std::optional<Colour> colour);
// The next print dialog prints into this PDF file, or is cancelled.
void Queue_Print_Answer(std::optional<std::string> pdf_file);

// Pauses (Pause) do not wait under the seam: each is recorded with its
// length, the next look queued here is called while it lasts (what the
// windows show then), and it ends at once.
void Queue_Pause_Look(std::function<void()> look);
const std::vector<int>& Pauses_Taken();  // their lengths in milliseconds

// What the modal windows showed, in order.
struct Box_Record {
  std::string title{};
  std::string text{};
  Box_Icon icon = Box_Icon::None;
  Box_Buttons buttons = Box_Buttons::OK;
  int default_button = 0;  // from 1 in the kind's order; 0: none
  int width = 0;           // in pixels, as laid out when it was answered
};
struct Dialog_Record {
  int dialog = 0;
  std::string title{};
};
struct File_Record {
  std::string title{};
  std::string filter{};  // as the program gave it
  File_Mode mode = File_Mode::Open;
  std::string start{};  // the name it was started from, trailing blanks cut
};
struct Colour_Record {
  std::string title{};
  Colour initial{};
};
const std::vector<Box_Record>& Shown_Boxes();
const std::vector<Dialog_Record>& Shown_Dialogs();
const std::vector<File_Record>& Shown_File_Selectors();
const std::vector<Colour_Record>& Shown_Colour_Choosers();
const std::vector<std::string>& Shown_Print_Dialogs();  // their titles
// The width and height the program gave the hardcopy it ended last.
std::pair<int, int> Last_Hardcopy_Size();
int Unanswered_Count();
// Forgets the records, the answers not taken and the script, and the
// hardcopy size kept from a run before (Current_Hardcopy_Size).
void Clear_Records();

// Scripted user actions.
void Script_Menu_Command(int command);            // as a click on the menu item
void Script_Tool_Button(int window, int command);  // a click on a child window's tool button
void Click_Tool_Button(int window, int command);   // the same at once (from a scripted action)
void Script_Button(int dialog, int button);       // a click on a shown dialog's button
void Script_Fill(int dialog, Field_Entry entry);  // typing or choosing in a shown dialog
// Ends the edit of a text field as the user's Enter does: at once, or
// when the program next waits.
void End_Edit(int dialog, int field);
void Script_End_Edit(int dialog, int field);
void Script_Close(int window);                    // the close box of a window
void Click_Close_Box(int window);                 // the same at once (from a scripted action)
void Script_Resize(int window, int width, int height);
void Script_Action(std::function<void()> action);     // anything else
void Script_Fill_Cell(int dialog, Cell_Entry entry);  // typing or choosing in a grid cell
// An action taken when the program next polls for messages with none
// pending, as a program does while it waits for another one to end; the
// count of such actions not yet taken.
void Script_While_Polled(std::function<void()> action);
int Polled_Script_Left();
void Click_Menu_Command(int command);                 // a menu click at once (from an action)
void Resize_Window(int window, int width, int height);  // at once (from an action)
// Runs `action` on the program's thread the next time the program serves
// its windows (waits for or polls a message, also inside a wait for
// another program); callable from any thread.
void Act_When_Served(std::function<void()> action);

// The pointer and the keyboard on a window's drawing or GL pane, at pixel
// (x, y) from the pane's top left corner.  Send_* acts at once (the pane
// queues its message); Script_* acts when the program next waits.
enum class Mouse_Action { Press, Release, Move, Double_Click, Wheel_Away, Wheel_Towards };
// `keys`: Held_Ctrl and Held_Shift, the keys held during the action.
void Send_Mouse(int window, Mouse_Action action, int x, int y, int button = Left_Button,
                int keys = 0);
void Send_Key(int window, int key);  // a key code as Key messages give it
void Script_Mouse(int window, Mouse_Action action, int x, int y, int button = Left_Button,
                  int keys = 0);
void Script_Key(int window, int key);

// Whether GL panes are refused as on a display without OpenGL (GL_Available
// false, Make_GL_Pane making none), for the programs' answer to such a
// display on one that has it; Clear_Records turns it off.
void Refuse_GL(bool refused);

// Pictures read back: what a drawing pane, a bitmap or a GL pane shows, a
// PNG file, and an SVG file rendered by Qt's SVG renderer on white.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels{};  // 0xAARRGGBB, rows from the top
  Colour At(int x, int y) const;        // black outside the picture
};
Image Grab_Drawing(int window);
Image Grab_Bitmap(int bitmap);
Image Grab_GL(int window);
// The picture a tool button of a window (0: the root window) shows, at
// its bar's size; empty when it shows none.
Image Tool_Button_Picture(int window, int command);
// The tip a tool button of a window (0: the root window) shows, and the
// hint the status bar shows while the pointer is on it.
std::string Tool_Button_Tip(int window, int command);
std::string Tool_Button_Hint(int window, int command);
// The top left corner of a window's frame on the screen (x, y); a number
// that names no window names a dialog.
std::pair<int, int> Window_Corner(int window);
// Whether a window (0: the root window) is kept above the other windows.
bool Window_Stays_On_Top(int window);
// Whether a window (0: the root window) keeps its size: no sizing border
// (its least and greatest sizes are one) and no maximise button.
bool Window_Fixed_Size(int window);
// Whether a window (0: the root window) has a maximise button.
bool Window_Maximisable(int window);
// A dialog embedded in the root window: the size it shows at, the size
// its layout asks for, the least size that lays out all its fields, and
// the size of the client area that holds it, in pixels (all 0 when it is
// not embedded there).
struct Embedded_Sizes {
  int width = 0, height = 0;
  int own_width = 0, own_height = 0;
  int least_width = 0, least_height = 0;
  int client_width = 0, client_height = 0;
};
Embedded_Sizes Embedded_Dialog_Sizes(int dialog);
// The picture a loaded dialog's picture field or push button shows; empty
// when none.
Image Field_Picture(int dialog, int field);
// The tip a loaded dialog's field shows (a picture button's text).
std::string Field_Tip(int dialog, int field);
// The picture a radio group's choice (from 1) shows, and its tip; empty
// when it shows its text.
Image Field_Item_Picture(int dialog, int field, int item);
std::string Field_Item_Tip(int dialog, int field, int item);
// Whether a shown tool bar of the window has the button in its row, not
// only behind the bar's extension button.
bool Tool_Button_Reachable(int window, int command);
// The menu a window (0: the root window) shows, read back from its menu bar:
// texts, command numbers, status-bar help, states and separators; popups
// carry no number here.  Empty when the window has no menu.
Menu Window_Menu(int window);
// A menu as lines, one per entry: two blanks per popup level, the command
// number and the text, " | " and the help when there is one, " (off)" when
// greyed, " (checked)" when marked; a separator is "-".
std::vector<std::string> Menu_Lines(const Menu& menu);
std::optional<Image> Read_Png(std::string_view file_name);
// A picture file in any format Qt reads (BMP, ...), found from its content.
std::optional<Image> Read_Picture(std::string_view file_name);
bool Write_Png(const Image& image, std::string_view file_name);
std::optional<Image> Render_Svg(std::string_view file_name, int width, int height);

// Pictures of what the screen shows, for tests on a real X server
// (xvfb-run, Qt's xcb platform): the screen's own pixels at the place of a
// widget, beside the widget's rendering off-screen at the same size, which
// paints it afresh from what it holds.  A widget that the screen shows as
// it is gives the same picture twice; one left unpainted or stale does not.
struct Screen_Picture {
  Image screen{};
  Image own{};
};
// The text pane of a window, its own picture being the pane's text as a
// pane of its size and font shows it scrolled to the last line (what a
// pane that a run writes to should show); the drawing pane of a window,
// its own picture Grab_Drawing's.
Screen_Picture Grab_Text_Pane_On_Screen(int window);
Screen_Picture Grab_Drawing_On_Screen(int window);
// A shown dialog (also one embedded in a window), its own picture the
// dialog's rendering; of a dialog that scrolls in its window, the part in
// view.
Screen_Picture Grab_Dialog_On_Screen(int dialog);
// A window whole (menu, tool bars, panes, status bar), its own picture the
// window's rendering.
Screen_Picture Grab_Window_On_Screen(int window);
// Whether a shown window or dialog lies wholly on its screen, frame and
// all (false when it is not shown).
bool Window_Inside_Screen(int window);
bool Dialog_Inside_Screen(int dialog);
// The message box that a look (below) is given to; empty pictures outside
// a look.
Screen_Picture Grab_Box_On_Screen();
// The next message box shown is looked at by `look` once it has been up
// for `milliseconds` (its own loop serving the screen meanwhile), and then
// answered as any box is.
void Queue_Box_Look(std::function<void()> look, int milliseconds = 500);
// The same for the next modal showing of a dialog: `look` runs once it has
// been up for `milliseconds`, before the answer queued for it is applied.
void Queue_Dialog_Look(int dialog, std::function<void()> look, int milliseconds = 500);

// The tips of a window's tool buttons that its tool bars show only behind
// their extension arrow (bars too narrow for their row).
std::vector<std::string> Tool_Buttons_Out_Of_Sight(int window);
// The tips of the buttons of a window's tool bar (from 1, in the layout's
// order), an empty tip for each gap between groups.
std::vector<std::string> Tool_Button_Tips(int window, int bar);
// Where the root window's menu holds a command: the texts of the popups
// from the menu bar down and the item's, joined by " > " (empty when the
// menu has no such item; separators are not counted).
std::string Menu_Path(int command);

// The group-box field that holds a dialog's field; 0 when none.
int Field_Group(int dialog, int field);
// The field shows its text in a font whose characters (letters, digits,
// blanks and signs) all advance by one width.
bool Field_Fixed_Pitch(int dialog, int field);
// The field's buttons (a check box, a radio group's choices) are drawn as
// push buttons, without an indicator.
bool Field_Push_Like(int dialog, int field);
// The type a field shows its text in, as Set_Field_Type gives it: the
// size in points, bold or not, and the colour of the text.
struct Type_Record {
  double points = 0.0;
  bool bold = false;
  Colour text{};
};
Type_Record Field_Type(int dialog, int field);
// Where a loaded dialog lays out a field, and its tab control, in pixels
// from the dialog's top left corner (all 0 when there is none).
struct Place {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
Place Field_Place(int dialog, int field);
Place Pages_Place(int dialog);
// How a grid field lays out its columns: their widths in pixels, the width
// of the part that shows cells, and whether its horizontal scroll bar shows.
struct Grid_Layout {
  std::vector<int> column_widths{};
  int viewport_width = 0;
  bool scroll_bar_shown = false;
};
Grid_Layout Grid_Place(int dialog, int field);
// The texts of the captions a loaded dialog lays out (on its pages and in
// its group boxes), in the order of the layout's fields.
std::vector<std::string> Laid_Out_Captions(int dialog);
// Where a radio group lays out one of its choices (from 1), and the
// captions laid out straight in a group box's or radio group's frame (the
// label fields a box holds, the captions under a group's choices), each
// with its place, in the order laid out.
Place Field_Item_Place(int dialog, int field, int item);
struct Laid_Caption {
  std::string text{};
  Place place{};
};
std::vector<Laid_Caption> Field_Captions(int dialog, int field);

// The text the help window shows.
std::string Help_Text(int window);

// For the repaint benchmark: repaints a drawing pane at once, and, as its
// yardstick, QPainter drawing a polyline of pixel points straight into a
// picture of the same kind as a pane's backing store, plainly or clipped to
// the picture as the kit clips to the drawing area (Qt's raster engine
// strokes faster with a clip).
void Repaint_Now(int window);
class Direct_Polyline {
 public:
  Direct_Polyline(std::span<const double> x, std::span<const double> y, int width, int height,
                  bool clipped = false);
  ~Direct_Polyline();
  Direct_Polyline(const Direct_Polyline&) = delete;
  Direct_Polyline& operator=(const Direct_Polyline&) = delete;
  void Paint();
  Image Picture() const;  // what the last Paint drew

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Whether markers painted into pictures of pixels are written as the
// pixels one of them sets (on by default); off, each is drawn by QPainter,
// for pictures to compare with.
void Set_Marker_Stamping(bool on);
// Whether dense polylines set into pictures of pixels leave out the points
// of a pixel column other than its first, lowest, highest and last (on by
// default); off, every segment is set, for pictures to compare with.
void Set_Column_Thinning(bool on);

// Whether many short separate segments (64 points or more, each within two
// pixels along both axes) drawn into pictures of pixels are set by the
// dense lines' rule (on by default); off, QPainter strokes them, for
// pictures to compare with.
void Set_Segment_Setting(bool on);
// Whether Set_Segment_Sets sets segments in sets at once (on by default);
// off, it refuses them and its callers draw them set by set.
void Set_Segment_Sets_Setting(bool on);

// Whether texts drawn into pictures of opaque pixels over a solid
// background are copied from the pixels kept of their drawing before (on
// by default); off, each is drawn afresh, for pictures to compare with.
void Set_Text_Keeping(bool on);

// Whether a bitmap's whole clear fills only the pixels its picture drew,
// and a pane given a bitmap's picture repaints only where it and the one
// before drew (on by default); off, every clear fills the whole bitmap and
// every put repaints the whole pane, for pictures to compare with.
void Set_Drawn_Tracking(bool on);

// The yardstick of a picture's repaint: QPainter drawing a picture of
// width x height cells (0xAARRGGBB, rows from the top) stretched over a
// picture of the pane's kind and size.
class Direct_Image {
 public:
  Direct_Image(std::span<const std::uint32_t> cells, int width, int height, int target_width,
               int target_height);
  ~Direct_Image();
  Direct_Image(const Direct_Image&) = delete;
  Direct_Image& operator=(const Direct_Image&) = delete;
  void Paint();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace Window_Kit::Test_Seam
