// The loop of a dialog with buttons that act and leave it open, and its
// navigation buttons.
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace wk = Window_Kit;

int Run_Dialog_Steps(int dialog, const std::function<void(const wk::Message&)>& field_changed,
                     const std::function<void(int button)>& button_pressed) {
  for (;;) {
    const int button = wk::Run_Dialog(dialog, [&](const wk::Message& m) {
      if (m.kind == wk::Message_Kind::Push_Button) return true;
      if (m.kind == wk::Message_Kind::Field_Changed && field_changed) field_changed(m);
      return false;
    });
    if (button == wk::OK_Button || button == wk::Cancel_Button || button == 0) return button;
    button_pressed(button);
  }
}

std::optional<int> Navigated_Item(int button, int current, int count) {
  switch (button) {
    case First_Button: return 1;
    case Previous_Button: return current > 1 ? current - 1 : 1;
    case Next_Button: return current < count ? current + 1 : count;
    case Last_Button: return count;
    default: return std::nullopt;
  }
}

}  // namespace Zintor::Dialogs
