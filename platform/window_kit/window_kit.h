// The window kit of the suite's windowed programs, on Qt 6 Widgets.
//
// A windowed program is written against this header only; Qt stays inside
// the kit.  The kit offers one root window (number 0) with a menu bar, tool
// bars and a status bar, child windows (numbers from 1, given by the kit),
// text panes, drawing panes that keep and repaint their figures, off-screen
// bitmaps, 2D drawing in world units, export as pictures and vector files, printing,
// OpenGL panes, modal message boxes, dialogs defined as data (with grids,
// spinners, track bars and group boxes) and addressed by numeric dialog and
// field ids, file selectors, a colour chooser, a help viewer, timers and
// screen queries, and one message queue that the program reads in its own
// loop.
//
// Shape of a program
//
//   int main(int argc, char** argv) {
//     Window_Kit::Start(argc, argv);
//     Window_Kit::Open_Root_Window({.title = "Kestrano Program",
//                                   .menu = {Window_Kit::Item(40004, "E&xit")}});
//     Window_Kit::Loop_Handlers h;
//     h.commands[40004] = [] { Window_Kit::End_Message_Loop(); };
//     h.exit_command = 40004;              // the close request runs Exit
//     Window_Kit::Run_Message_Loop(h);
//   }
//
// or, with a loop of the program's own, `Wait_Message()` and a switch on the
// message kind.  There are no threads: every call is made from the thread
// that called Start, and the program waits inside a modal box, dialog or
// file selector until the user closes it (a nested message loop runs there).
//
// Numbers that the user or the program sees are as the suite counts them:
// status-bar parts, choices of combo boxes, list boxes and radio groups,
// tab pages and text positions start at 1.
//
// The program ends by returning from main or by std::exit from anywhere,
// also from inside a box or dialog (as File_Units::Stop_Program does after
// flushing every unit): the kit needs no shutdown of its own.  It never
// ends the program itself, not even when the last window closes.
//
// Tests drive the real widgets through window_kit_test_seam.h.
//
// Every routine may be called before Start: the kit then starts itself
// without command-line arguments.  Routines given a window, dialog, field or
// command number that does not exist do nothing and return an empty value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace Window_Kit {

// ---- start-up ---------------------------------------------------------------

// Initialises the kit with the process's command line.  Call it first in
// main; later calls do nothing.
void Start(int argc, char** argv);
// The command-line arguments after the program name.
const std::vector<std::string>& Arguments();

// Size of the primary screen in pixels.
int Screen_Width();
int Screen_Height();

// ---- messages ---------------------------------------------------------------

enum class Message_Kind {
  None,
  Menu_Command,   // value: command number (menu item or tool button)
  Push_Button,    // window: dialog id; value: button id
  Field_Changed,  // window: dialog id; value: field id (changed by the user);
                  //   for a grid also x, y: column and row of the cell
  Mouse_Down,     // drawing and GL panes: value: button (1 left, 2 middle,
  Mouse_Up,       //   3 right; a wheel step is a Mouse_Down of Wheel_Away or
  Mouse_Move,     //   Wheel_Towards); x, y: pixels in the pane from its top
                  //   left corner; world_x, world_y: the same point in the
                  //   drawing units in force (drawing panes)
  Key,            // drawing and GL panes: value: key code (see Key_Left)
  Expose,         // a window became visible: redraw what it shows
  Resize,         // x, y: the new width and height of the window in pixels
  Close_Request,  // the user asked to close the window or dialog
  Double_Click,   // drawing and GL panes: as Mouse_Down (after its Mouse_Down)
  Timer,          // value: timer number; window: as given to Start_Timer
  Page_Changed    // window: dialog id; value: the tab page entered (from 1),
                  //   sent only by a dialog that asked for it (Send_Page_Changes)
};

// Mouse buttons as Mouse_Down and Mouse_Up give them.
constexpr int Left_Button = 1;
constexpr int Middle_Button = 2;
constexpr int Right_Button = 3;
constexpr int Wheel_Away = 4;     // the wheel turned away from the user
constexpr int Wheel_Towards = 5;  // towards the user

// Key codes: a printable key gives its character code (Unicode); the others
// give these.
constexpr int Key_Left = 0x1001;
constexpr int Key_Right = 0x1002;
constexpr int Key_Up = 0x1003;
constexpr int Key_Down = 0x1004;
constexpr int Key_Page_Up = 0x1005;
constexpr int Key_Page_Down = 0x1006;
constexpr int Key_Home = 0x1007;
constexpr int Key_End = 0x1008;
constexpr int Key_Escape = 0x1009;
constexpr int Key_Enter = 0x100A;
constexpr int Key_Delete = 0x100B;
constexpr int Key_Backspace = 0x100C;
constexpr int Key_Tab = 0x100D;
constexpr int Key_F1 = 0x1011;  // F1 to F12: Key_F1 + 0 ... Key_F1 + 11

// One message.  `window` is 0 for the root window, a child-window number or
// a dialog id (programs give their dialogs ids from 100 up so that they never
// meet child-window numbers).
struct Message {
  Message_Kind kind = Message_Kind::None;
  int window = 0;
  int value = 0;
  int x = 0;
  int y = 0;
  double world_x = 0.0;
  double world_y = 0.0;
  // Pointer messages: the keys and buttons held, a sum of the Held_* values.
  int held = 0;
};
constexpr int Held_Ctrl = 1;
constexpr int Held_Shift = 2;
constexpr int Held_Left = 4;
constexpr int Held_Middle = 8;
constexpr int Held_Right = 16;

// Waits for the next message (the user's actions are served meanwhile).
Message Wait_Message();
// Takes the next message when one is pending, after serving pending events;
// never waits.
std::optional<Message> Poll_Message();
// Waits at most `milliseconds` for the next message (the user's actions
// are served meanwhile); nullopt when none came.
std::optional<Message> Wait_Message_For(int milliseconds);
// Puts a message of the program's own at the end of the queue.
void Post_Message(const Message& message);

// Mouse moves, button releases, double clicks, field changes and timer
// messages can be switched off (all kinds are on at start); a message of a
// kind switched off is dropped when it happens.
void Set_Message_Enabled(Message_Kind kind, bool enabled);
bool Message_Enabled(Message_Kind kind);

// Waits `milliseconds` while the kit serves the windows (paints, exposes,
// timers): a picture shown for a while.  The user's input waits, and the
// messages stay queued for the program's loop.
void Pause(int milliseconds);

// A repeating timer: every `milliseconds` a Timer message with the timer's
// number (and `window`) is queued until Stop_Timer.  Starting a running
// timer again replaces it.
void Start_Timer(int timer, int milliseconds, int window = 0);
void Stop_Timer(int timer);

// The common loop.  Menu and tool-bar commands run their entry of
// `commands`; a close request of the root window runs the entry of
// `exit_command` (the close request is treated as Exit) or, without one,
// ends the loop; every other message, and commands without an entry, go to
// `other`.  The loop returns after End_Message_Loop.
using Command_Table = std::map<int, std::function<void()>>;
struct Loop_Handlers {
  Command_Table commands{};
  int exit_command = 0;
  std::function<void(const Message&)> other{};
};
void Run_Message_Loop(const Loop_Handlers& handlers);
void End_Message_Loop();

// ---- root window: menu, tool bars, status bar ---------------------------------

// A menu entry: an item (command number and text), a popup (text and
// items; a popup number lets the program enable or refill the popup as a
// whole) or a separator (no text).  "&" marks the mnemonic letter; `help`
// is shown in the status bar while the entry is highlighted.
struct Menu_Item {
  int command = 0;
  std::string text{};
  std::string help{};
  bool checkable = false;
  bool checked = false;
  bool enabled = true;
  std::vector<Menu_Item> items{};
};
using Menu = std::vector<Menu_Item>;
Menu_Item Item(int command, std::string text, std::string help = {});
Menu_Item Check_Item(int command, std::string text, bool checked, std::string help = {});
Menu_Item Popup(std::string text, std::vector<Menu_Item> items, int popup = 0,
                std::string help = {});
Menu_Item Separator();

// A tool button sends its menu command number (command 0 is a separator).
// Its picture is number `image` (from 1) of the tool bar's strip picture,
// cut in squares of `image_size` pixels; without a picture the button shows
// its tip as text.
struct Tool_Button {
  int command = 0;
  std::string tip{};
  int image = 0;
  // Without an image from a strip: a picture the kit paints, this short
  // text (two or three letters) in white on a square of this colour
  // (red + 256 green + 65536 blue).
  std::string picture_text{};
  int picture_colour = 0x804020;
  std::string hint{};  // the status-bar hint of a button that no menu item shares
};
// A button with a painted picture.
inline Tool_Button Painted_Button(int command, std::string tip, std::string picture, int colour) {
  return {.command = command, .tip = std::move(tip), .picture_text = std::move(picture),
          .picture_colour = colour};
}
struct Tool_Bar {
  std::vector<Tool_Button> buttons{};
  std::string strip_picture{};  // image file
  int image_size = 24;
  int strip_bitmap = 0;  // a bitmap of the kit as the strip, when there is no file
  bool own_row = false;  // the root window's bar starts a row of its own
  bool tight = false;    // buttons with the least room round their pictures
};

struct Root_Window_Layout {
  std::string title{};
  int width = 0;  // pixels; below 1: 80 % of the screen
  int height = 0;
  Menu menu{};
  std::vector<Tool_Bar> tool_bars{};
  std::vector<int> status_parts{};  // widths, see Set_Status_Parts; empty: none
  bool stays_on_top = false;         // kept above the other windows
  int left = -1, top = -1;           // the frame's top left corner; -1: the window system's choice
  // The window keeps the size it opens at (more when its content needs
  // more): no sizing border and no maximise button.  Without a width and a
  // height it takes the size its content asks for, whatever that becomes.
  bool fixed_size = false;
  // A window the user sizes, with a minimise button but no maximise button.
  bool no_maximise = false;
};
// Opens (or rebuilds) the root window and shows it.
void Open_Root_Window(const Root_Window_Layout& layout);
void Close_Root_Window();

// Menu state by command number; a menu item and a tool button with the same
// number change together.  Popup numbers enable or grey a whole popup.
// Check marks are set by the program only: a click sends the command and
// leaves the mark as it was.
void Set_Menu_Enabled(int command, bool enabled);
void Set_Menu_Checked(int command, bool checked);
void Set_Menu_Text(int command, std::string_view text);
bool Menu_Enabled(int command);
bool Menu_Checked(int command);
std::string Menu_Text(int command);
// Replaces the entries of popup `popup` (recent files, user tools).
void Set_Popup_Items(int popup, const std::vector<Menu_Item>& items);

// Status bar: one part per width, in ten-thousandths of the window width;
// when the widths add up to less than 10000 one more part takes the rest.
// Texts by part number (from 1).
void Set_Status_Parts(const std::vector<int>& widths);
void Set_Status_Text(int part, std::string_view text);
std::string Status_Text(int part);

// Tool bars by number (from 1, in the layout's order): shown or hidden.
void Show_Tool_Bar(int bar, bool shown);
bool Tool_Bar_Shown(int bar);

// The pointer's shape over a window and its panes.
enum class Cursor_Shape { Arrow, Cross, Wait, Move, Hand, Text, Size_Horizontal, Size_Vertical };
void Set_Cursor(int window, Cursor_Shape shape);
Cursor_Shape Window_Cursor(int window);

// ---- child windows and text panes -------------------------------------------

// Opens a child window of the root window and returns its number (from 1).
// A width or height below 1 takes 80 % of the screen's.  When the user
// closes a child window it is gone and a Close_Request message tells so.
int Open_Child_Window(std::string_view title, int width = 0, int height = 0);
// A child window with a menu, a tool bar and a status bar of its own (each
// left out when empty).  Its menu items and tool buttons send Menu_Command
// messages whose `window` is the child's number; their state is kept by
// window and command (Set_Tool_Enabled, Set_Tool_Checked), apart from the
// root window's menu state, and a tool button with a menu item's number is
// that item.  Popup numbers are not registered for a child's menu.  Status
// parts as Set_Status_Parts, their texts by window and part (from 1).
struct Child_Window_Layout {
  std::string title{};
  int width = 0;  // pixels; below 1: 80 % of the screen
  int height = 0;
  Menu menu{};
  Tool_Bar tool_bar{};
  std::vector<int> status_parts{};
};
int Open_Child_Window(const Child_Window_Layout& layout);
void Set_Tool_Enabled(int window, int command, bool enabled);
bool Tool_Enabled(int window, int command);
// A child window's tool bar shown or hidden (a window opened with one
// shows it).
void Show_Window_Tool_Bar(int window, bool shown);
bool Window_Tool_Bar_Shown(int window);
// A child window's tool button as a check mark set by the program.
void Set_Tool_Checked(int window, int command, bool checked);
bool Tool_Checked(int window, int command);
void Set_Window_Status_Text(int window, int part, std::string_view text);
std::string Window_Status_Text(int window, int part);
// Closes a child window (0: the root window, as Close_Root_Window).
void Close_Window(int window);
bool Window_Exists(int window);
std::vector<int> Child_Windows();
void Set_Window_Title(int window, std::string_view title);
std::string Window_Title(int window);
int Window_Width(int window);
int Window_Height(int window);

// A text pane fills a window (child or root) with a text editor in a fixed
// pitch font.  Line ends are held as one character each; texts given to the
// pane may end lines with CR LF, CR or LF.
enum class Pane_Mode { Editable, Read_Only };
// Makes the window's content a text pane on a new, empty text.
void Make_Text_Pane(int window, Pane_Mode mode = Pane_Mode::Editable);
bool Has_Text_Pane(int window);
// A child window titled `title` whose text pane holds the file's text; 0
// when the file cannot be read (nothing is opened then).
int Open_Text_File_Window(std::string_view title, std::string_view file_name,
                          Pane_Mode mode = Pane_Mode::Editable);
// Takes messages until a close request of `window` or of the root window
// comes, dropping the others (the program's commands wait meanwhile), and
// closes `window`.
void Wait_For_Window_Close(int window);
// Text written to a pane, a picture put into a drawing pane and a message
// box are shown also while the program computes on the GUI thread between
// two waits for a message (a refinement run): the kit then serves the
// pending layouts and paints, but not the user's input, which waits for the
// program's next wait or poll.  Pane text is served at most every 40 ms, so
// a line written just after another may wait for the next line, picture,
// box or poll.
//
// Inserts text at a character position (from 1; past the end: at the end).
void Insert_Pane_Text(int window, int position, std::string_view text);
// Appends one line (the text and a line end) at the end of the text.
void Add_Pane_Line(int window, std::string_view line);
void Set_Pane_Text(int window, std::string_view text);
int Pane_Text_Length(int window);
std::string Pane_Text(int window);  // lines ended by '\n'
std::vector<std::string> Pane_Lines(int window);
// The editor's own Save: writes the text to a file (replaced whole or left
// untouched on failure); false when it cannot be written.
bool Save_Pane_Text(int window, std::string_view file_name);

// ---- message boxes ------------------------------------------------------------

enum class Box_Buttons { OK, OK_Cancel, Yes_No, Yes_No_Cancel, Retry_Cancel };
enum class Box_Icon { None, Stop, Question, Exclamation, Information };

// The record of the button that closed the last message box.
constexpr int Pressed_Cancel = 0;
constexpr int Pressed_Yes = 1;  // also OK and Retry
constexpr int Pressed_OK = 1;
constexpr int Pressed_No = 2;

// Shows a modal box and waits until it is closed; returns the pressed
// button as Last_Box_Button does.  Trailing blanks of the text and the
// title are removed; a CR (or CR LF) in the text breaks the line.  The
// default button is counted from 1 in the order of the button kind's name.
int Message_Box(Box_Buttons buttons, Box_Icon icon, std::string_view text, std::string_view title,
                int default_button = 1);
int Last_Box_Button();

// ---- file selectors -------------------------------------------------------------

// Filters are written "Description|patterns|Description|patterns|", the
// patterns separated by ';' (blanks allowed): "Data files|*.dat; *.int|".
// A Save selector asks whether to replace a file that exists before it
// returns it; a Save_Unasked one returns it at once, for the programs that
// ask in their own words (about the name they write, an extension added).
// An Open selector returns only a file that exists; an Open_Unchecked one
// returns whatever name is chosen, for the programs that tell of a missing
// file in their own words.
enum class File_Mode { Open, Save, Directory, Save_Unasked, Open_Unchecked };
// Returns the chosen file (or directory), nullopt when cancelled.  `start`
// is a directory or a file name to start from (empty: current directory).
std::optional<std::string> Select_File(File_Mode mode, std::string_view filter,
                                       std::string_view title, std::string_view start = {});
// Several existing files; empty when cancelled.
std::vector<std::string> Select_Files(std::string_view filter, std::string_view title,
                                      std::string_view start = {});

// ---- colours ----------------------------------------------------------------

struct Colour {
  int red = 0;  // 0 to 255 each
  int green = 0;
  int blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};
inline constexpr Colour Black{0, 0, 0};
inline constexpr Colour White{255, 255, 255};
inline constexpr Colour Red{255, 0, 0};
inline constexpr Colour Green{0, 255, 0};
inline constexpr Colour Blue{0, 0, 255};
inline constexpr Colour Yellow{255, 255, 0};
inline constexpr Colour Cyan{0, 255, 255};
inline constexpr Colour Magenta{255, 0, 255};
inline constexpr Colour Grey{128, 128, 128};

// Colour numbers are red + 256 green + 65536 blue.
constexpr Colour Colour_Of_Number(int number) {
  return {number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF};
}
constexpr int Colour_Number(Colour c) { return c.red + 256 * c.green + 65536 * c.blue; }

// The kit's palette of 256 colours by index (0 to 255): 0 black, 1 white,
// 2 red, 3 green, 4 blue, 5 yellow, 6 cyan, 7 magenta, 8 grey, then a
// spectrum from blue through green to red in 9 to 255.  Programs may change
// any entry.
void Set_Palette_Colour(int index, Colour colour);
Colour Palette_Colour(int index);

// The colour chooser (modal), starting on `initial`; nullopt when
// cancelled.
std::optional<Colour> Choose_Colour(Colour initial, std::string_view title = {});
// The background of a dialog field (count spinners shown on yellow); grid
// cells take theirs by Set_Cell_Colour.
void Set_Field_Colour(int dialog, int field, Colour background);
Colour Field_Colour(int dialog, int field);
// The type of a field's text: its size in points, bold or not, its colour.
void Set_Field_Type(int dialog, int field, double points, bool bold, Colour text);

// ---- dialogs --------------------------------------------------------------------

// A dialog is data: a table of fields placed on a grid (rows and columns
// from 0; a field may span cells), optionally on tab pages.  Programs keep
// one table per dialog and load it around each use.
enum class Field_Kind {
  Label,           // text
  Text,            // edit field for a text; lines > 1: several lines
  Integer,         // edit field for an integer within [minimum, maximum]
  Real,            // edit field for a real within [minimum, maximum]
  Check_Box,       // text beside the box
  Radio_Group,     // one choice of `items`
  Combo_Box,       // one choice of `items`
  List_Box,        // one choice (or several when `multiple`) of `items`
  Push_Button,     // text on the button
  Read_Only_Text,  // several lines shown, not edited
  Picture,         // image file in `text`
  Group_Box,       // a framed caption; the fields whose cell lies in its
                   //   cells are placed inside it
  Grid,            // a table of typed `columns` and `lines` rows
  Track_Bar,       // a slider for an integer within [minimum, maximum]
  Tree_View,       // items in levels under one another, one selected
  Tab_Bar          // a row of tabs, one chosen of `items`; the fields beside it
                   //   show what belongs to the chosen tab
};

// The columns of a grid field.  Rows and columns count from 1.  Integer and
// real cells accept only numbers; a choice cell offers `items`.
enum class Cell_Kind { Text, Integer, Real, Check_Box, Choice };
struct Grid_Column {
  std::string title{};
  Cell_Kind kind = Cell_Kind::Text;
  int decimals = -1;  // real cells: digits after the point; -1: as short as exact
  std::vector<std::string> items{};
  bool enabled = true;
  int width = 0;  // pixels; 0: as the title needs
  // Integer and real cells: what is typed beyond these is taken as the
  // nearer bound.
  double minimum = -1.0e30;
  double maximum = 1.0e30;
  // Real cells: above 0, the general form with this many significant
  // digits in place of `decimals`: fixed point from 0.1 to below 10^n
  // (and 0), the exponent form 0.ddddE+ee otherwise.
  int significant = 0;
};

struct Field {
  int id = 0;
  Field_Kind kind = Field_Kind::Label;
  std::string text{};  // caption, label, initial text or image file
  int row = 0;
  int column = 0;
  int row_span = 1;
  int column_span = 1;
  int page = 0;  // tab page (from 1); 0: outside the tab pages
  double minimum = -1.0e30;
  double maximum = 1.0e30;
  int decimals = -1;  // reals: digits after the point; -1: as short as exact
  std::vector<std::string> items{};
  int lines = 1;
  bool multiple = false;
  bool closes = false;  // a push button that ends a modal dialog
  bool enabled = true;
  bool visible = true;
  double step = 0.0;                   // integer and real fields: a spinner of this step
                                       //   (0: a plain field); track bars: the key step
  std::vector<Grid_Column> columns{};  // grids
  bool fixed_pitch = false;            // text fields and tree views: in the fixed-pitch font
                                       //   (columns line up)
  bool across = false;                 // a radio group: its choices side by side, not one under another
  // A radio group: a caption laid under each choice (one under another), in
  // line with the choice's text; an empty or missing entry gives none.
  std::vector<std::string> item_notes{};
  // A text field of one line: at most this many characters, what is typed,
  // pasted or put in beyond them cut off (0: no limit).
  int max_length = 0;
  // A text field of one line: its change is reported once, when the user
  // ends the edit (Enter, or leaving the field), not at every key.
  bool report_when_done = false;
  // A radio group or a check box drawn as buttons that stay pressed while
  // chosen or ticked.
  bool push_like = false;
  // A push button or a check box: a bitmap of the kit (Painted_Strip, ...)
  // shown as its picture in place of its text, which becomes its tip
  // (0: the text).  The bitmap is copied; it may go after the loading.
  int picture = 0;
  // A radio group: the same for each choice, entry k for choice k + 1 (0
  // or a missing entry: the choice's text); new items keep them.
  std::vector<int> item_pictures{};
};

// Common button ids.
constexpr int OK_Button = 1;
constexpr int Cancel_Button = 2;

struct Dialog_Layout {
  int id = 0;
  std::string title{};
  std::vector<std::string> pages{};  // tab page names; empty: no tabs
  std::vector<Field> fields{};
  int default_button = 0;  // button id pressed by Enter
  int rows_above_pages = 0;  // the fields outside the pages in rows below this stand above the tabs
};

// Builds the dialog (hidden); a loaded dialog of the same id is replaced.
void Load_Dialog(const Dialog_Layout& layout);
void Unload_Dialog(int dialog);
bool Dialog_Loaded(int dialog);

// Modal use: shows the dialog and runs a nested loop until it is closed;
// returns the id of the button that closed it.  Without a handler a push
// button with `closes` ends the dialog; with a handler every push button
// and field change of the dialog goes to the handler, which returns true to
// end the dialog.  The title-bar close box and Escape count as the Cancel
// button (Cancel_Button when the dialog has one, 0 otherwise).
using Dialog_Handler = std::function<bool(const Message&)>;
int Run_Dialog(int dialog, const Dialog_Handler& handler = {});
int Last_Dialog_Button();

// Modeless use: the dialog stays open beside the windows; its push buttons,
// field changes and close request come as messages through Wait_Message.
void Show_Dialog(int dialog);
// The dialog fills a window (0: the root window); messages as modeless.
// With `scrolls` a dialog taller than the window scrolls in it, so that the
// window keeps the size it was opened at (a small screen).
void Embed_Dialog(int dialog, int window, bool scrolls = false);
// The dialog on the left of a window (taking `dialog_share` of its width)
// beside a drawing pane that the drawing routines address by the window's
// number.
void Embed_Dialog_Beside_Drawing(int dialog, int window, double dialog_share = 0.3);
void Hide_Dialog(int dialog);
bool Dialog_Shown(int dialog);
// A modeless dialog's frame moved to have its top left corner at screen
// pixel (x, y).
void Move_Dialog(int dialog, int x, int y);

// Values by dialog and field id.  Integer and real fields read outside their
// range give the nearest limit; a text that is not a number gives the last
// value the program set.  Choices count from 1 (0: none).
void Set_Field_Text(int dialog, int field, std::string_view text);
std::string Field_Text(int dialog, int field);
void Set_Field_Integer(int dialog, int field, long long value);
long long Field_Integer(int dialog, int field);
void Set_Field_Real(int dialog, int field, float value);  // shown as the float it is
void Set_Field_Real(int dialog, int field, double value);
template <class Real = float>
Real Field_Real(int dialog, int field);
// The number an integer or real field holds as the dialog's reading sees
// it: nullopt (an error to show the dialog again for) when the text is not
// a number or the number lies outside the field's range.
std::optional<double> Field_Number_Read(int dialog, int field);
void Set_Field_Checked(int dialog, int field, bool checked);
bool Field_Checked(int dialog, int field);
void Set_Field_Items(int dialog, int field, const std::vector<std::string>& items);
std::vector<std::string> Field_Items(int dialog, int field);
void Set_Field_Choice(int dialog, int field, int choice);
int Field_Choice(int dialog, int field);
void Set_Field_Selection(int dialog, int field, const std::vector<int>& choices);
std::vector<int> Field_Selection(int dialog, int field);
void Set_Field_Range(int dialog, int field, double minimum, double maximum);
bool Set_Field_Picture(int dialog, int field, std::string_view image_file);
// The picture field, or the push button, shows a copy of a bitmap of the
// kit; a button then shows no text and gives its text as its tip.
bool Set_Field_Bitmap(int dialog, int field, int bitmap);
void Enable_Field(int dialog, int field, bool enabled);
bool Field_Enabled(int dialog, int field);
void Show_Field(int dialog, int field, bool visible);
bool Field_Shown(int dialog, int field);
// One choice of a radio group or tab bar (from 1) enabled or greyed; the
// user cannot choose a greyed one.
void Enable_Field_Item(int dialog, int field, int item, bool enabled);
bool Field_Item_Enabled(int dialog, int field, int item);
// A radio group's choice shown as a picture (PNG) in place of its text,
// which becomes its tooltip; false when the file is not a picture.
bool Set_Field_Item_Picture(int dialog, int field, int item, std::string_view image_file);
bool Field_Item_Has_Picture(int dialog, int field, int item);
void Set_Dialog_Page(int dialog, int page);
int Dialog_Page(int dialog);
// Whether a change of the dialog's tab page, by the user or by
// Set_Dialog_Page, is sent as a Page_Changed message (off when loaded).
void Send_Page_Changes(int dialog, bool on);
// A page whose tab is disabled cannot be chosen by the user.
void Enable_Dialog_Page(int dialog, int page, bool enabled);
bool Dialog_Page_Enabled(int dialog, int page);
// A page's tab shown or hidden: a dialog whose pages belong to the tabs of
// a tab bar above them shows only the pages of the tab chosen.  Choose a
// page that stays (Set_Dialog_Page) before hiding the one on show.
void Show_Dialog_Page(int dialog, int page, bool shown);
bool Dialog_Page_Shown(int dialog, int page);
// The caption of a page's tab.
void Set_Dialog_Page_Text(int dialog, int page, std::string_view text);
std::string Dialog_Page_Text(int dialog, int page);
// The caption of a loaded dialog's window.
void Set_Dialog_Title(int dialog, std::string_view title);
std::string Dialog_Title(int dialog);
void Set_Spinner_Step(int dialog, int field, double step);
// A read-only field shows its value but takes no typing; a read-only check
// box keeps its tick against the user's clicks and keys.  The program still
// sets both.
void Set_Field_Read_Only(int dialog, int field, bool read_only);
bool Field_Read_Only(int dialog, int field);

// Grid fields: rows, labels and cells (rows and columns from 1).  A cell
// that is empty or holds no number reads as nullopt.
void Set_Grid_Rows(int dialog, int field, int rows);
int Grid_Rows(int dialog, int field);
// The first `columns` of the grid's defined columns shown, the others
// hidden (they keep their kinds and contents); the number shown.
void Set_Grid_Columns(int dialog, int field, int columns);
int Grid_Columns(int dialog, int field);
// Gives a loaded grid new columns, all shown, with their titles, kinds,
// decimals and the rest as given.  A column of the kind the column in its
// place had (a choice column with the same items) keeps its cells; the
// others, and columns added, start empty.  Rows and their labels stay.
void Redefine_Grid_Columns(int dialog, int field, const std::vector<Grid_Column>& columns);
void Set_Grid_Row_Label(int dialog, int field, int row, std::string_view label);
std::string Grid_Row_Label(int dialog, int field, int row);
void Set_Grid_Column_Label(int dialog, int field, int column, std::string_view label);
std::string Grid_Column_Label(int dialog, int field, int column);
void Set_Cell_Text(int dialog, int field, int row, int column, std::string_view text);
std::string Cell_Text(int dialog, int field, int row, int column);
void Set_Cell_Integer(int dialog, int field, int row, int column, long long value);
std::optional<long long> Cell_Integer(int dialog, int field, int row, int column);
void Set_Cell_Real(int dialog, int field, int row, int column, float value);  // as the float
void Set_Cell_Real(int dialog, int field, int row, int column, double value);
std::optional<double> Cell_Real(int dialog, int field, int row, int column);
void Set_Cell_Checked(int dialog, int field, int row, int column, bool checked);
bool Cell_Checked(int dialog, int field, int row, int column);
void Set_Cell_Choice(int dialog, int field, int row, int column, int choice);
int Cell_Choice(int dialog, int field, int row, int column);
void Enable_Cell(int dialog, int field, int row, int column, bool enabled);
bool Cell_Enabled(int dialog, int field, int row, int column);
void Set_Cell_Colour(int dialog, int field, int row, int column, Colour background);
// The colour of a cell's text (black at start).
void Set_Cell_Text_Colour(int dialog, int field, int row, int column, Colour text);
Colour Cell_Text_Colour(int dialog, int field, int row, int column);

// Tree-view fields: items numbered from 1 in the order inserted (0: none,
// and the parent of a top-level item), each with its label and two
// integers of the program's own.  A selection by the user comes as a
// Field_Changed message; the seam chooses an item by its number.
void Clear_Tree(int dialog, int field);
// The new item's number, placed after its parent's other children; 0 when
// the field or the parent does not exist.
int Insert_Tree_Item(int dialog, int field, int parent, std::string_view label, int data_1 = 0,
                     int data_2 = 0);
int Tree_Item_Count(int dialog, int field);
int Tree_Item_Parent(int dialog, int field, int item);
std::string Tree_Item_Label(int dialog, int field, int item);
std::array<int, 2> Tree_Item_Data(int dialog, int field, int item);
void Set_Tree_Selection(int dialog, int field, int item);  // 0: none
int Tree_Selection(int dialog, int field);
// Whether an item shows its children.
void Set_Tree_Item_Expanded(int dialog, int field, int item, bool expanded);
bool Tree_Item_Expanded(int dialog, int field, int item);

// ---- drawing panes and off-screen bitmaps -------------------------------------
//
// A drawing pane is a window's graphics area.  What is drawn into it is
// kept as a list of figures in the pane's own proportions, so the kit
// repaints the pane on every expose and resize without the program; a
// resized pane shows the same picture stretched to its new size until the
// program draws again.  Figures drawn into a pane add to what it shows
// until Clear_Drawing.  An off-screen bitmap is a picture of fixed size in
// pixels: what is drawn into it is painted at once; Put_Bitmap copies it
// into a pane in one step, so the pane never shows a half-drawn picture.

// Makes the window's content one drawing pane.
void Make_Drawing_Pane(int window);
// Makes the window's content a text pane and a drawing pane side by side;
// the text routines address the text pane and the drawing routines the
// drawing pane, both by the window's number.  `text_share` is the part of
// the height (Text_Above) or width (Text_Beside) that the text takes.
enum class Split { Text_Above, Text_Beside };
void Make_Split_Panes(int window, Split split, double text_share = 0.3,
                      Pane_Mode mode = Pane_Mode::Read_Only);
bool Has_Drawing_Pane(int window);
// Size of the window's drawing pane (or GL pane) in pixels.
int Drawing_Width(int window);
int Drawing_Height(int window);

// Selects the drawing pane of a window as the target of the drawing
// routines.  The drawing settings below (area, units, colour, styles, font)
// belong to the kit, not to the target, and stay when the target changes.
void Select_Drawing(int window);

// Bitmaps: numbers from 1, white when created.
int Create_Bitmap(int width, int height);
void Destroy_Bitmap(int bitmap);
bool Bitmap_Exists(int bitmap);
void Select_Bitmap(int bitmap);
// Copies the bitmap into the window's drawing pane with its top left
// corner at pixel (x, y); a bitmap that covers the whole pane replaces what
// the pane showed.
void Put_Bitmap(int bitmap, int window, int x = 0, int y = 0);
// Makes bitmap `to` a copy of bitmap `from` (its size and picture): a
// picture drawn once and finished differently each time starts from it.
void Copy_Bitmap(int from, int to);
// Copies the pixels of a rectangle of `from` (top left corner at pixel
// (x, y)) into the same place of `to`, cut to both bitmaps.
void Copy_Bitmap(int from, int to, int x, int y, int width, int height);

// PNG pictures of a pane (at its size) and of a bitmap; false when the
// file cannot be written (an existing file is then left as it was).
bool Save_Png(int window, std::string_view file_name);
bool Save_Bitmap_Png(int bitmap, std::string_view file_name);
// The bitmap's pixels (0xAARRGGBB, rows from the top); false when there is
// no such bitmap.
bool Bitmap_Cells(int bitmap, std::vector<std::uint32_t>& cells, int& width, int& height);

// Pictures of a program's own (tool-bar buttons, icons) painted into a
// bitmap that lives for the whole run: `count` squares of `side` pixels
// side by side on `background` (a bitmap is opaque), each painted by
// `paint(k)` with the drawing routines in units where square k spans
// [k, k + 1] x [0, 1]; 0 when no bitmap can be made.  The background stays
// the one in force, the text alignment is Left afterwards.
int Painted_Strip(int count, int side, Colour background, const std::function<void(int)>& paint);
// The simplest such pictures: a square of a colour with a few letters in
// white across it, one per entry.
struct Lettered_Square {
  std::string letters{};
  Colour colour{};
};
int Lettered_Strip(const std::vector<Lettered_Square>& squares, int side, Colour background);
// Gives the buttons of a tool bar, separators aside and in their order,
// the squares of `squares` as their pictures (at the bar's image size, on
// the light grey of a tool bar); false, the bar as it was, when the
// pictures cannot be made.
bool Set_Lettered_Pictures(Tool_Bar& bar, const std::vector<Lettered_Square>& squares);

// ---- 2D drawing -----------------------------------------------------------------
//
// Positions are in user (world) units: Set_Area chooses a rectangle of the
// target in fractions of its width and height, from its lower left corner,
// and Set_Units the world values at the rectangle's left, bottom, right and
// top edges (right < left or top < bottom turn the axis round).  Figures are
// clipped to the area unless clipping is off.  At start the area is the
// whole target with units 0 to 1.

void Set_Area(double x_from, double y_from, double x_to, double y_to);
void Set_Units(double left, double bottom, double right, double top);
void Set_Clipping(bool clip);
// World position of a pixel of a window's drawing pane (from its top left
// corner), in the area and units in force: the pixel's top left corner, so
// that a figure drawn there covers that pixel.
struct World_Point {
  double x = 0.0;
  double y = 0.0;
};
World_Point Pixel_To_World(int window, int x, int y);

void Set_Colour(Colour colour);
void Set_Colour(int colour_number);  // red + 256 green + 65536 blue
void Set_Palette_Index(int index);   // the palette entry's colour
void Set_Background(Colour colour);  // what Clear_Drawing fills with (white)

enum class Line_Style { Solid, Dash, Dot, Dash_Dot, Dash_Dot_Dot };
void Set_Line_Style(Line_Style style, int width = 1);  // width in pixels

// How rectangles, polygons and circles are filled.
enum class Fill_Style {
  Outline,
  Solid,
  Hatch_Horizontal,
  Hatch_Vertical,
  Hatch_Up,    // lines rising to the right
  Hatch_Down,  // lines falling to the right
  Hatch_Cross,
  Hatch_Diagonal_Cross
};
void Set_Fill(Fill_Style style);

// In exclusive-or mode a figure is combined with what the target shows so
// that drawing the same figure again removes it (rubber bands).  Hardcopies
// and exports leave such figures out.
enum class Drawing_Mode { Normal, Exclusive_Or };
void Set_Drawing_Mode(Drawing_Mode mode);

enum class Marker {
  Dot,
  Plus,
  Cross,
  Star,
  Circle,
  Filled_Circle,
  Square,
  Filled_Square,
  Triangle,
  Filled_Triangle,
  Diamond,
  Filled_Diamond
};
// Marker size: its width as a fraction of the target's height.
void Set_Marker(Marker marker, double size = 0.01);

// Fonts of the kit (DejaVu Sans, Serif and Sans Mono); the size is the
// height of a line of text as a fraction of the target's height.  An
// underlined text has the font's line under it; an opaque one stands on a
// box of the background colour (Set_Background, as it is when the text is
// drawn) as wide as its advance and as high as its line, turned with it.
// A width above 0 is that of a character as a fraction of the target's
// width: the face is widened or narrowed so that a text's characters are
// on average that wide, its advance their number times the width (0: the
// face's own proportions at that height).
enum class Font_Family { Sans, Serif, Mono };
void Set_Text_Font(Font_Family family, double size, bool bold = false, bool italic = false,
                   bool underline = false, bool opaque = false, double width = 0.0);
void Set_Text_Angle(double degrees);  // counter-clockwise from the x axis
enum class Text_Across { Left, Centre, Right };
enum class Text_Upright { Baseline, Bottom, Centre, Top };
// Which point of the text the drawing position names.
void Set_Text_Alignment(Text_Across across, Text_Upright upright = Text_Upright::Baseline);

// Fills the whole target with the background colour and forgets what a
// pane showed; Clear_Area fills only the area.
void Clear_Drawing();
void Clear_Area();

void Draw_Line(double x1, double y1, double x2, double y2);
// The points of a polyline, a set of markers or a polygon are given as two
// spans of equal length (the shorter one counts).
void Draw_Polyline(std::span<const float> x, std::span<const float> y);
void Draw_Polyline(std::span<const double> x, std::span<const double> y);
// Separate segments as one figure: points 1-2, 3-4, ...
void Draw_Segments(std::span<const double> x, std::span<const double> y);
// Many short separate segments in sets (a contour's levels across the
// cells of an image), set straight into the bitmap selected without being
// stored: set k in colours[k] over the sets before it, in the line style,
// area, units and clip in force, the same pixels as Draw_Segments of the
// sets one by one in their order.  `segments(low, high, sink)` hands
// sink.Add(set, x1, y1, x2, y2) (units) at least every segment with a
// point between the heights low and high (units, low < high, infinite at
// the picture's ends) and may hand others; it is called from several
// threads at once, each with a range and a sink of its own.  False, the
// bitmap untouched, where that picture needs more than setting pixels: the
// target is not a bitmap, the line is not solid and one pixel wide, a
// segment spans more than two pixels along an axis or a set has fewer than
// 32 segments; the caller then draws the sets with Draw_Segments.
class alignas(64) Segment_Sink {  // (one to a thread, apart in memory)
 public:
  void Add(int set, double x1, double y1, double x2, double y2);
  // Whether segments of the sets low .. high with every point in the box
  // x_low .. x_high, y_low .. y_high (units) may be left out: Add of any of
  // them would change nothing the call gives (each pixel they could set in
  // the sink's rows holds a later set already, none of them is long, and
  // each of those sets has been handed enough segments to be set).
  bool Settled(int low, int high, double x_low, double y_low, double x_high, double y_high);
  // The first of the sets low .. high whose segments in that box may change
  // something, high + 1 when none may: those before it are settled as
  // Settled finds them.
  int Unsettled_From(int low, int high, double x_low, double y_low, double x_high, double y_high);

 private:
  friend struct Segment_Sink_Access;
  std::uint8_t* labels_ = nullptr;
  std::ptrdiff_t stride_ = 0;
  int left_ = 0, top_ = 0, right_ = -1, bottom_ = -1;  // the band's pixels
  double own_top_ = 0, own_bottom_ = 0;  // the rows whose segments it counts
  bool first_ = true, last_ = true;
  double kx_ = 1, bx_ = 0, ky_ = 1, by_ = 0;  // units to pixels
  std::size_t sets_ = 0;
  std::array<long, 256> counts_{};
  int enough_from_ = 0, enough_to_ = 0;  // sets counted enough, as Settled last found
  bool long_seen_ = false;
  std::array<std::uint8_t, 3> spare_{};  // where the steps a segment has not go
};
// The pixels a call sets are kept till the next call under a serial
// number (Segment_Sets_Serial() after the call; 0 when it set none).  A
// caller whose segments are those of that call (its values, levels and
// units the same) gives the number as `kept`: where the picture's size,
// the area, the units, the clip and the colours are those of that call
// too, the pixels kept are set without asking for the segments; else they
// are asked for as without it.
// The threads Set_Segment_Sets hands ranges to: as many as the cores the
// process may run on, at most 8 (a caller that works bands of its own
// beside it may take as many).
int Segment_Threads();
bool Set_Segment_Sets(std::span<const Colour> colours,
                      const std::function<void(double, double, Segment_Sink&)>& segments,
                      std::uint64_t kept = 0);
std::uint64_t Segment_Sets_Serial();
void Draw_Markers(std::span<const float> x, std::span<const float> y);
void Draw_Markers(std::span<const double> x, std::span<const double> y);
// Markers centred on pixels of the target (counted from its top left
// corner, as Pixel_To_World counts them): a plot that places its markers
// on pixel centres hands them over as they are, in the present marker,
// colour and clip.
void Draw_Pixel_Markers(std::span<const std::int32_t> columns, std::span<const std::int32_t> rows);
// Markers each in a colour of its own (colour numbers red + 256 green +
// 65536 blue), painted in the order given.
void Draw_Markers(std::span<const float> x, std::span<const float> y,
                  std::span<const int> colour_numbers);
void Draw_Polygon(std::span<const float> x, std::span<const float> y);
void Draw_Polygon(std::span<const double> x, std::span<const double> y);
void Draw_Rectangle(double x1, double y1, double x2, double y2);
// Circles and arcs: the radius is in x units; angles in degrees,
// counter-clockwise from the x axis.  A filled arc is a pie slice.
void Draw_Circle(double x, double y, double radius);
void Draw_Arc(double x, double y, double radius, double start, double sweep);
// A vertical bar from y - low to y + high at each x, with caps half a
// marker wide.
void Draw_Error_Bars(std::span<const double> x, std::span<const double> y,
                     std::span<const double> low, std::span<const double> high);
// A line with an arrow head at (x2, y2), the head a marker long.
void Draw_Arrow(double x1, double y1, double x2, double y2);
void Draw_Text(double x, double y, std::string_view text);
// The text as it fits `width` world units across in the font in force on
// the target: whole, or cut at its end with an ellipsis.
std::string Fitted_Text(std::string_view text, double width);
// A picture of width x height cells (0xAARRGGBB, rows from the top)
// stretched over the rectangle from (x1, y1) to (x2, y2), each cell a block
// of its own colour (no smoothing).
void Draw_Pixels(double x1, double y1, double x2, double y2, int width, int height,
                 std::span<const std::uint32_t> cells);

// A text of the axes in a style of its own: colour, font (as
// Set_Text_Font) and where it stands along its edge (the y label's start
// is the bottom of the edge, whichever way it reads).
enum class Axes_Place { Start, Centre, End };
struct Axes_Text_Style {
  Colour colour{};
  Font_Family family = Font_Family::Sans;
  double size = 0.02;
  bool bold = false;
  bool italic = false;
  Axes_Place place = Axes_Place::Centre;
  bool underline = false;
  bool opaque = false;
};
// How the y label stands: turned a quarter turn to read upwards or
// downwards, or upright letters one under the other.
enum class Axes_Reading { Upwards, Downwards, Stacked };

// Axes of a plot: a frame round the area, ticks at round steps on its
// bottom and left edges with their numbers, and the labels: x under the
// numbers, y turned upright left of them (or at the target's left edge when
// wide numbers leave no room), the title over the area.  Drawn in the
// colour, font and line style in force; a text with a style of its own
// takes that style instead (the room the numbers and labels take follows
// their fonts).  An axis switched off draws neither ticks nor numbers, and
// the frame can be left out, so that the two axes can be drawn one at a
// time in styles of their own.
struct Axes_Layout {
  std::string x_label{};
  std::string y_label{};
  std::string title{};
  bool numbers = true;
  bool frame = true;
  bool x_axis = true;
  bool y_axis = true;
  std::optional<Axes_Text_Style> title_style{};
  std::optional<Axes_Text_Style> x_label_style{};
  std::optional<Axes_Text_Style> y_label_style{};
  std::optional<Axes_Text_Style> x_numbers_style{};
  std::optional<Axes_Text_Style> y_numbers_style{};
  Axes_Reading y_label_reading = Axes_Reading::Upwards;
};
void Draw_Axes(const Axes_Layout& axes);

// ---- hardcopy and export ------------------------------------------------------------
//
// A pane's picture can be written as PNG or BMP (Qt's image writers), SVG
// (Qt's SVG generator), PDF (Qt's PDF writer, one page), or PostScript
// (level 2, one page, a pixel a point, texts in the standard fonts), DXF
// (ASCII, the oldest common version: lines, polylines, solids, texts; no
// pictures), CGM (clear-text encoding), EMF (enhanced metafile) and WMF
// (the 16-bit Windows metafile behind a placeable header), drawn
// by the kit itself, at its own size or another; figures keep their
// proportions.  A hardcopy is a target of its own: the program selects it,
// draws its picture again and ends it, which writes the file (or prints).
// Formats other than these are not offered.
enum class Export_Format { Png, Svg, Pdf, PostScript, Bmp, Dxf, Cgm, Emf, Wmf };
bool Export_Drawing(int window, std::string_view file_name, Export_Format format, int width = 0,
                    int height = 0);
bool Begin_Hardcopy(std::string_view file_name, Export_Format format, int width, int height);
// Printing: the print dialog is shown when the hardcopy ends; false when
// it was cancelled.
bool Begin_Printed_Hardcopy(std::string_view title, int width, int height);
// The width and height the hardcopy begun last was given, printed or
// written: they stay set as the starting size of the next one.  (0, 0)
// before the first.
std::pair<int, int> Current_Hardcopy_Size();
// The shorter side of the printable area of the printer's page, in the
// printer's pixels (what a printed picture may fill in either orientation).
int Printable_Page_Side();
// False when the file was not written (or the print dialog was cancelled);
// a DXF hardcopy whose picture holds an image (Draw_Pixels, a bitmap put)
// is not written either, since the format has no pictures.
bool End_Hardcopy();
// Why the last End_Hardcopy gave false, in a few words ("" after one that
// gave true).
std::string Hardcopy_Failure();
// Prints the pane's picture through the print dialog, fitted to the page.
bool Print_Drawing(int window, std::string_view title = {});
// Prints a text in the fixed-pitch font through the print dialog.
bool Print_Text(std::string_view text, std::string_view title = {});

// ---- OpenGL panes -----------------------------------------------------------------
//
// A GL pane is a window's OpenGL drawing area (a compatibility context of
// OpenGL 2.1 or later with a depth buffer, so the fixed-function pipeline
// serves).  Its mouse, key, expose and resize messages come as a drawing
// pane's do.  The program draws either from a painter the kit calls
// whenever the pane needs painting, or at a time of its own between
// Select_GL and Show_GL; the pane keeps the last frame.
//
// Not every display has OpenGL: Qt's offscreen platform, a remote X display
// without GLX, a machine without a GL driver.  GL_Available tells (found
// once per run): a context of the panes' kind can be made there and made
// current, and the platform shows GL panes in its windows.  Where it
// cannot, Make_GL_Pane makes no pane and returns false, and the kit writes
// No_GL_Text on standard error once; the program tells its user (a box)
// and goes on without its 3D view.
bool GL_Available();
inline constexpr std::string_view No_GL_Text =
    "OpenGL is not available on this display: the 3D view is not shown";
[[nodiscard]] bool Make_GL_Pane(int window);
// The window's content a GL pane with a loaded dialog embedded under it (a
// panel of controls at its natural height, the pane taking the rest); the
// dialog's messages come as an embedded one's.  False, and nothing made,
// where Make_GL_Pane makes none.
[[nodiscard]] bool Make_GL_Pane_Over_Dialog(int window, int dialog);
bool Has_GL_Pane(int window);
void Set_GL_Painter(int window, std::function<void()> painter);
// Makes the pane's GL context current; false when the pane has none yet
// (before it has been shown) or does not exist.
bool Select_GL(int window);
// Ends the frame drawn since Select_GL and shows it.
void Show_GL(int window);
bool Save_GL_Png(int window, std::string_view file_name);
// An off-screen picture of width x height pixels (with depth) made the GL
// target of a window's pane, in the pane's context: what the program draws
// after Begin_GL_Bitmap goes there, not to the pane.  End_GL_Bitmap writes
// it as a BMP file and gives the target back to the pane; false when the
// pane has no context or the file cannot be written.
bool Begin_GL_Bitmap(int window, int width, int height);
bool End_GL_Bitmap(int window, std::string_view bmp_file);
// The pane's last frame as cells (0xAARRGGBB, rows from the top), for
// Draw_Pixels into a hardcopy; false when the pane has none.
bool GL_Picture(int window, std::vector<std::uint32_t>& cells, int& width, int& height);

// ---- help viewer -----------------------------------------------------------------------

// Shows an HTML (".htm", ".html") or plain-text file in the help window,
// opening it (a child window) when it is not open; returns its number, 0
// when the file cannot be read.
int Show_Help(std::string_view file_name);

// ---- implementation of the template above ----
double Field_Real_Value(int dialog, int field);
template <class Real>
Real Field_Real(int dialog, int field) {
  return static_cast<Real>(Field_Real_Value(dialog, field));
}

}  // namespace Window_Kit
