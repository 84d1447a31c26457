// The starts of programs from the window and the user-defined tools of
// the User Defined popup.
#include "os/os.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/zintor.h"

namespace Zintor {

namespace {

constexpr int User_Popup = 40042;
constexpr int First_Tool_Command = 40043;

}  // namespace

int Start_Command(const std::vector<std::string>& words, bool wait, std::string_view subject) {
  namespace wk = Window_Kit;
  if (words.empty()) return -1;
  if (!wait) {
    const int status = OS::Run_Program(words, false);
    if (status == -1)
      ORBX_Messages::Show_Error_Box("The program \"" + words.front() + "\" could not be started");
    return status;
  }
  // While a program is waited for, the windows are repainted and what the
  // user does meanwhile is dropped: no command runs on a file that the
  // program is writing.  The status bar and the caption say what runs,
  // and a command chosen meanwhile is answered there, not silently lost.
  const std::size_t slash = words.front().find_last_of('/');
  const std::string running =
      (slash == std::string::npos ? words.front() : words.front().substr(slash + 1)) +
      " is running" + (subject.empty() ? std::string() : " on " + std::string(subject));
  const std::string status_before = wk::Status_Text(1);
  const std::string title_before = wk::Window_Title(0);
  wk::Set_Status_Text(1, running);
  wk::Set_Window_Title(0, title_before + " - " + running);
  const int status = OS::Run_Program_Serving(words, [&running] {
    while (const std::optional<wk::Message> m = wk::Poll_Message())
      if (m->kind == wk::Message_Kind::Menu_Command || m->kind == wk::Message_Kind::Push_Button ||
          (m->kind == wk::Message_Kind::Close_Request && m->window == 0))
        wk::Set_Status_Text(1, running + ": wait for it to end");
  });
  wk::Set_Status_Text(1, status_before);
  wk::Set_Window_Title(0, title_before);
  if (status == -1)
    ORBX_Messages::Show_Error_Box("The program \"" + words.front() + "\" could not be started");
  return status;
}

std::vector<Window_Kit::Menu_Item> User_Tools_Menu_Items() {
  Editor_State& e = Editor();
  namespace wk = Window_Kit;
  // The first tool, then the last back to the second: every tool after the
  // first goes in directly after the first.
  std::vector<wk::Menu_Item> items;
  if (e.tool_count == 0) return items;
  e.tools[0].command = First_Tool_Command;
  items.push_back(wk::Item(First_Tool_Command, e.tools[0].text));
  for (int i = 2; i <= e.tool_count; ++i) {
    e.tools[i - 1].command = 40143 + i;
    items.insert(items.begin() + 1, wk::Item(40143 + i, e.tools[i - 1].text));
  }
  return items;
}

void Build_User_Tools_Menu() {
  namespace wk = Window_Kit;
  const std::vector<wk::Menu_Item> items = User_Tools_Menu_Items();
  if (items.empty()) {
    wk::Set_Menu_Enabled(User_Popup, false);
    return;
  }
  wk::Set_Popup_Items(User_Popup, items);
  wk::Set_Menu_Enabled(User_Popup, true);
}

void Check_User_Tools(int command) {
  const Editor_State& e = Editor();
  for (int i = 0; i < e.tool_count; ++i)
    if (e.tools[i].command == command) {
      const std::vector<std::string> words = Command_Words(e.tools[i].command_line);
      if (!words.empty()) Start_Command(words, false);
    }
}

}  // namespace Zintor
