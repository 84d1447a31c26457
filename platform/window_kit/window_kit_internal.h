// Inside the window kit: the state shared by its sources and its test seam.
// Nothing outside platform/window_kit includes this header.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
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

// The message queue.  Resize and expose messages of a window that are still
// waiting are merged with a new one.
void Queue_Message(const Message& message);

// Called by Wait_Message whenever it would wait with no message pending;
// returns true when it did something that may have produced a message.
// The test seam installs one to play the user's part.
void Set_Idle_Hook(std::function<bool()> hook);
// Called once when the kit has started (the test seam installs its watcher).
void Set_Start_Hook(std::function<void()> hook);

// Widgets behind numbers.
QMainWindow* Root();                   // null when no root window is open
QWidget* Window_Widget(int window);    // root or child window; null when none
QAction* Command_Action(int command);  // menu item or tool button
QWidget* Dialog_Widget(int dialog);    // a loaded dialog; null when none
// Dialog widgets carry the dialog id in this property; fields are named
// "field_<id>".
inline constexpr const char* Dialog_Id_Property = "window_kit_dialog";
inline constexpr const char* Filter_Property = "window_kit_filter";
inline constexpr const char* Mode_Property = "window_kit_file_mode";
QString Field_Object_Name(int field);
// Makes `content` what a window shows (the root window's central area or a
// child window's only content); the kit takes it over.  False when there
// is no such window.
bool Set_Window_Content(int window, QWidget* content);

// Message boxes: the Qt buttons of each kind in the kind's order, and the
// mappings between the kit's kinds and Qt's.
std::vector<QMessageBox::StandardButton> Box_Button_Order(Box_Buttons buttons);
Box_Icon Kit_Icon(QMessageBox::Icon icon);
std::optional<Box_Buttons> Kit_Buttons(QMessageBox::StandardButtons buttons);
int Pressed_Value(QMessageBox::StandardButton button);

}  // namespace Window_Kit::Internal
