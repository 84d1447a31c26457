// The window kit of the suite's windowed programs, on Qt 6 Widgets.
//
// A windowed program is written against this header only; Qt stays inside
// the kit.  The kit offers one root window (number 0) with a menu bar, tool
// bars and a status bar, child windows (numbers from 1, given by the kit),
// text panes, modal message boxes, dialogs defined as data and addressed by
// numeric dialog and field ids, file selectors and screen queries, and one
// message queue that the program reads in its own loop.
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

#include <functional>
#include <map>
#include <optional>
#include <string>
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
  Field_Changed,  // window: dialog id; value: field id (changed by the user)
  Mouse_Down,     // drawing panes: value: button (1 left, 2 middle,
  Mouse_Up,       //   3 right); x, y: pixels in the pane from its top
  Mouse_Move,     //   left corner
  Key,            // drawing panes: value: key code
  Expose,         // a window became visible: redraw what it shows
  Resize,         // x, y: the new width and height of the window in pixels
  Close_Request   // the user asked to close the window or dialog
};

// One message.  `window` is 0 for the root window, a child-window number or
// a dialog id (programs give their dialogs ids from 100 up so that they never
// meet child-window numbers).
struct Message {
  Message_Kind kind = Message_Kind::None;
  int window = 0;
  int value = 0;
  int x = 0;
  int y = 0;
};

// Waits for the next message (the user's actions are served meanwhile).
Message Wait_Message();
// Takes the next message when one is pending, after serving pending events;
// never waits.
std::optional<Message> Poll_Message();
// Puts a message of the program's own at the end of the queue.
void Post_Message(const Message& message);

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
};
struct Tool_Bar {
  std::vector<Tool_Button> buttons{};
  std::string strip_picture{};  // image file
  int image_size = 24;
};

struct Root_Window_Layout {
  std::string title{};
  int width = 0;  // pixels; below 1: 80 % of the screen
  int height = 0;
  Menu menu{};
  std::vector<Tool_Bar> tool_bars{};
  std::vector<int> status_parts{};  // widths, see Set_Status_Parts; empty: none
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

// ---- child windows and text panes -------------------------------------------

// Opens a child window of the root window and returns its number (from 1).
// A width or height below 1 takes 80 % of the screen's.  When the user
// closes a child window it is gone and a Close_Request message tells so.
int Open_Child_Window(std::string_view title, int width = 0, int height = 0);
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
enum class File_Mode { Open, Save, Directory };
// Returns the chosen file (or directory), nullopt when cancelled.  `start`
// is a directory or a file name to start from (empty: current directory).
std::optional<std::string> Select_File(File_Mode mode, std::string_view filter,
                                       std::string_view title, std::string_view start = {});
// Several existing files; empty when cancelled.
std::vector<std::string> Select_Files(std::string_view filter, std::string_view title,
                                      std::string_view start = {});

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
  Picture          // image file in `text`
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
void Embed_Dialog(int dialog, int window);
void Hide_Dialog(int dialog);
bool Dialog_Shown(int dialog);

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
void Enable_Field(int dialog, int field, bool enabled);
bool Field_Enabled(int dialog, int field);
void Show_Field(int dialog, int field, bool visible);
bool Field_Shown(int dialog, int field);
void Set_Dialog_Page(int dialog, int page);
int Dialog_Page(int dialog);

// ---- implementation of the template above ----
double Field_Real_Value(int dialog, int field);
template <class Real>
Real Field_Real(int dialog, int field) {
  return static_cast<Real>(Field_Real_Value(dialog, field));
}

}  // namespace Window_Kit
