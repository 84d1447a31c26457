// The windowed build of the library's message routines: modal boxes of the
// window kit, framed blocks on the caller's unit, and the "Info Window"
// pane.
#include <algorithm>
#include <cmath>
#include <string>

#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace ORBX_Messages {
namespace {

namespace wk = Window_Kit;

// The "Info Window" child window: its kit number, -1 while none is open.
int Info_Window_Handle = -1;
bool Info_Window_Open = false;

// The title field of the question boxes.
constexpr std::size_t Title_Length = 80;

using ORBX_Kit::Trim_Right;

// One line of a framed block: a blank column, then the line.
void Write_Block_Line(int unit, std::string_view line) { File_Units::Write(unit, "(1x,a)", line); }

void Write_Block(int unit, std::string_view prefix, std::string_view text) {
  std::string line(prefix);
  line += Trim_Right(text);
  Write_Block_Line(unit, line);
}

// The title as its field holds it, cut after 80 characters (blank without
// one); the box shows it without trailing blanks.
void Ask(wk::Box_Icon icon, std::string_view text, std::optional<std::string_view> title) {
  const std::string field = ORBX_Kit::Padded_To_Width(title.value_or(""), Title_Length);
  wk::Message_Box(wk::Box_Buttons::Yes_No, icon, text, field, 1);
}

// The OK box, then, with a unit, the block: the frame line, the prefixed
// text, the frame line.
void Show_Box_And_Block(wk::Box_Icon icon, std::string_view title, std::string_view text,
                        std::optional<int> unit, std::string_view frame, std::string_view prefix) {
  wk::Message_Box(wk::Box_Buttons::OK, icon, text, title, 1);
  if (!unit) return;
  Write_Block_Line(*unit, frame);
  Write_Block(*unit, prefix, text);
  Write_Block_Line(*unit, frame);
}

}  // namespace

void Show_Info_Box(std::string_view text, std::optional<int> unit) {
  Show_Box_And_Block(wk::Box_Icon::Information, "Information Message", text, unit, " ", " ");
}

void Ask_Question_Box(std::string_view text, std::optional<std::string_view> title) {
  Ask(wk::Box_Icon::Question, text, title);
}

void Show_Warning_Box(std::string_view text, std::optional<int> unit) {
  Show_Box_And_Block(wk::Box_Icon::Exclamation, "Warning Message", text, unit, "****",
                     "**** WARNING: ");
}

void Ask_Stop_Question_Box(std::string_view text, std::optional<std::string_view> title) {
  Ask(wk::Box_Icon::Stop, text, title);
}

void Show_Error_Box(std::string_view text, std::optional<int> unit,
                    std::optional<std::string_view> routine, std::optional<bool> fatal) {
  Show_Box_And_Block(wk::Box_Icon::Exclamation, "Error Message", text, unit, "****",
                     "**** ERROR: ");
  if (!unit) return;
  Write_Block_Line(*unit, " ");
  if (routine) Write_Block(*unit, "**** Subroutine: ", *routine);
  if (fatal.value_or(false)) {
    // An empty record here, unlike the framed lines, has no leading blank column.
    File_Units::Write_Line(*unit, "");
    Write_Block_Line(*unit, "**** The Program Will Stop Here.");
    File_Units::Stop_Program(0);
  }
}

void Append_Info_Window_Text(std::string_view text, int option) {
  // A pane the user has closed is opened afresh, so that no line is lost.
  if (Info_Window_Open && !wk::Window_Exists(Info_Window_Handle)) Info_Window_Open = false;
  if (!Info_Window_Open) {
    int height = static_cast<int>(std::lround(0.5 * wk::Screen_Height()));
    Info_Window_Handle = wk::Open_Child_Window("Info Window", 0, height);
    if (option == 0) wk::Make_Text_Pane(Info_Window_Handle, wk::Pane_Mode::Editable);
    if (option == 1) wk::Make_Text_Pane(Info_Window_Handle, wk::Pane_Mode::Read_Only);
    Info_Window_Open = true;
  }
  std::string line(Trim_Right(text));
  line += "\r\n";
  wk::Insert_Pane_Text(Info_Window_Handle, wk::Pane_Text_Length(Info_Window_Handle) + 1, line);
}

void Close_Info_Window() {
  if (Info_Window_Open) wk::Close_Window(Info_Window_Handle);
  Info_Window_Handle = -1;
  Info_Window_Open = false;
}

int Last_Pressed_Button() { return wk::Last_Box_Button(); }

}  // namespace ORBX_Messages
