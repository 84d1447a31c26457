// The Patterns dialog: steps through the patterns, adds, deletes and
// weighs them, and opens the dialogs of the pattern on show.
#include <algorithm>
#include <optional>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/slot_operations.h"
#include "engine/run/front_end_state.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"
#include "zintor/zintor.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
constexpr int Label = 1035, Weight = 1132, First = First_Button, Previous = Previous_Button,
              Add = Add_Button, Delete = Delete_Button, Next = Next_Button, Last = Last_Button, Profile_Data = 1022,
              Background_Type = 1133, Excluded_Regions = 1134, Geometry = 1039,
              Scattering = 1129;

void Set_Pattern_Count(int n) {
  dm::Global(Document()).NPATT = n;
  dm::Limits().NPAT = std::max(n, 1);
}

// The pattern on show and the count, each as one digit, in a label of
// twelve characters.
constexpr std::size_t Pattern_Label_Width = 12;
std::string Pattern_Label(int current, int count) {
  std::string text = "Pattern: " + std::to_string(current % 10) + "/" + std::to_string(count % 10);
  text.resize(Pattern_Label_Width, ' ');
  return text;
}

wk::Dialog_Layout Patterns_Layout() {
  using K = wk::Field_Kind;
  auto button = [](int id, const char* text, int row, int column) {
    return wk::Field{.id = id, .kind = K::Push_Button, .text = text, .row = row, .column = column};
  };
  wk::Dialog_Layout d{
      .id = Patterns_Dialog,
      .title = "Patterns Information",
      .fields = {{.id = Label, .kind = K::Label, .text = Pattern_Label(0, 0), .row = 0},
                 {.id = 1131, .kind = K::Label, .text = "Weight:", .row = 1},
                 {.id = Weight, .kind = K::Real, .row = 1, .column = 1, .minimum = 0.0,
                  .maximum = 1.0, .decimals = 4},
                 button(Profile_Data, "Data file/Peak shape", 4, 0),
                 button(Background_Type, "Background Type", 4, 1),
                 button(Excluded_Regions, "Excluded Regions", 4, 2),
                 button(Geometry, "Geometry/IRF", 4, 3),
                 button(Scattering, "User Scatt. Factors", 4, 4),
                 button(wk::OK_Button, "OK", 5, 0), button(wk::Cancel_Button, "Cancel", 5, 1)},
      .default_button = wk::OK_Button};
  Add_Navigation_Buttons(d, 2, "Pattern");
  return d;
}

}  // namespace

void Dialog_Patterns() {
  dm::Global_Control& g = dm::Global(Document());
  const int D = Patterns_Dialog;
  Load_Dialog_With_Help(Patterns_Layout());
  Show_Navigation_Pictures(D);
  int current = g.NPATT >= 1 ? 1 : 0;
  // The weight and the pattern's dialogs open as the file asks (no weight
  // in the classical layout, no background type outside powder jobs); a
  // pattern added to an empty list opens them all, an emptied list closes
  // them.
  bool weight_open = current > 0 && !(g.NPATT == 1 && g.Single_Pattern_Layout);
  bool patterns_open = current > 0;
  bool background_open = patterns_open && g.ICRYG == dm::Run_Kind::Pattern_Refinement;
  const auto show = [&] {
    const int n = g.NPATT;
    wk::Set_Field_Text(D, Label, Pattern_Label(current, n));
    if (current > 0) wk::Set_Field_Real(D, Weight, dm::Pattern(Document(), current).W_PAT);
    wk::Enable_Field(D, Weight, weight_open);
    wk::Enable_Field(D, First, current > 1);
    wk::Enable_Field(D, Previous, current > 1);
    wk::Enable_Field(D, Next, current < n);
    wk::Enable_Field(D, Last, current < n);
    wk::Enable_Field(D, Delete, current > 0);
    wk::Enable_Field(D, Profile_Data, patterns_open);
    wk::Enable_Field(D, Background_Type, background_open);
    wk::Enable_Field(D, Excluded_Regions, patterns_open);
    wk::Enable_Field(D, Geometry, patterns_open);
    wk::Enable_Field(D, Scattering, patterns_open);
  };
  const auto store_weight = [&] {
    if (current > 0 && wk::Field_Enabled(D, Weight))
      dm::Pattern(Document(), current).W_PAT = wk::Field_Real(D, Weight);
  };
  show();
  const int button = Run_Dialog_Steps(D, {}, [&](int pressed) {
    const int n = g.NPATT;
    if (const std::optional<int> to = Navigated_Item(pressed, current, n)) {
      store_weight();
      current = *to;
      show();
      return;
    }
    switch (pressed) {
      case Add:
        store_weight();
        if (n >= Max_Editor_Patterns) {  // never more than seven: the last is shown
          current = n;
          weight_open = true;
          break;
        }
        // The new pattern is what its slot holds (the defaults of a new
        // file, or what a deleted pattern left there); only the run arrays
        // gain its column.
        if (n > 0 && !dm::Increment_Pattern_Arrays()) {
          ORBX_Messages::Show_Info_Box("No pattern can be added");
          break;
        }
        Set_Pattern_Count(n + 1);
        current = g.NPATT;
        dm::Pattern(Document(), current).W_PAT = 1.0f;
        weight_open = true;
        if (current == 1) patterns_open = background_open = true;
        break;
      case Delete:
        store_weight();
        if (current == 0) break;
        dm::Delete_Pattern(Document(), current);
        Set_Pattern_Count(n - 1);
        current = std::min(current, g.NPATT);
        if (current == 0) weight_open = patterns_open = background_open = false;
        break;
      case Profile_Data:
        if (current > 0) Dialog_Profile_Data(current);
        break;
      case Background_Type:
        if (current > 0) Dialog_Background(current);
        break;
      case Excluded_Regions:
        if (current > 0) Dialog_Excluded_Regions(current);
        break;
      case Geometry:
        if (current > 0) Dialog_Geometry(current);
        break;
      case Scattering:
        if (current > 0) Dialog_Scattering_Sets(current);
        break;
      default: break;
    }
    show();
  });
  if (button == wk::OK_Button) {
    store_weight();
    if (g.NPATT != 1) g.Single_Pattern_Layout = false;
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
