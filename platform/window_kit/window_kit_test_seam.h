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
// never hangs.
//
// Scripted actions (menu commands, button presses, close requests, ...) are
// performed one at a time, each when the program waits for a message and
// none is pending, as a user acts on what the program last showed.  When
// the script is used up and the program waits again, the seam asks the root
// window to close (the user's close box); a program that goes on waiting
// after that is stopped with a message on standard error.
//
// Use it under QT_QPA_PLATFORM=offscreen.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "window_kit/window_kit.h"

namespace Window_Kit::Test_Seam {

// Answers, taken in the order queued.
void Queue_Box_Answer(int button);  // Pressed_Yes (OK), Pressed_No or Pressed_Cancel

// A value typed or chosen in a field: text for text fields (and typed into
// integer and real fields), a number for integer and real fields, true or
// false for check boxes, a choice (from 1) for radio groups, combo boxes
// and list boxes.
using Field_Value = std::variant<std::string, long long, double, bool>;
struct Field_Entry {
  int field = 0;
  Field_Value value{};
};
struct Dialog_Answer {
  int dialog = 0;
  std::vector<Field_Entry> entries{};
  int button = OK_Button;  // pressed after filling; 0: the close box
};
// The answer is taken by the next modal showing of that dialog.
void Queue_Dialog_Answer(Dialog_Answer answer);

// One file (or several for Select_Files), or a cancel.
void Queue_File_Answer(std::vector<std::string> files);
void Queue_File_Cancel();

// What the modal windows showed, in order.
struct Box_Record {
  std::string title{};
  std::string text{};
  Box_Icon icon = Box_Icon::None;
  Box_Buttons buttons = Box_Buttons::OK;
  int default_button = 0;  // from 1 in the kind's order; 0: none
};
struct Dialog_Record {
  int dialog = 0;
  std::string title{};
};
struct File_Record {
  std::string title{};
  std::string filter{};  // as the program gave it
  File_Mode mode = File_Mode::Open;
};
const std::vector<Box_Record>& Shown_Boxes();
const std::vector<Dialog_Record>& Shown_Dialogs();
const std::vector<File_Record>& Shown_File_Selectors();
int Unanswered_Count();
// Forgets the records, the answers not taken and the script.
void Clear_Records();

// Scripted user actions.
void Script_Menu_Command(int command);            // as a click on the menu item
void Script_Button(int dialog, int button);       // a click on a shown dialog's button
void Script_Fill(int dialog, Field_Entry entry);  // typing or choosing in a shown dialog
void Script_Close(int window);                    // the close box of a window
void Script_Resize(int window, int width, int height);
void Script_Action(std::function<void()> action);  // anything else

}  // namespace Window_Kit::Test_Seam
