// The General dialog: title, job kind and the optimisation switch.
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
constexpr int Title_Field = 1023, Kind_Group = 1079, SA_Button = 1040, Opt_Box = 1038;

wk::Dialog_Layout General_Layout() {
  using K = wk::Field_Kind;
  return {.id = General_Dialog,
          .title = "General Information",
          .fields = {{.id = 1100, .kind = K::Label, .text = "Title", .row = 0},
                     {.id = Title_Field, .kind = K::Text, .row = 1, .column_span = 2},
                     {.id = Kind_Group,
                      .kind = K::Radio_Group,
                      .text = "Calculations",
                      .row = 2,
                      .column_span = 2,
                      .items = {"Refinement/Calculation of a Powder Diffraction Profile",
                                "Refinement on Single Crystal Data / Integrated Intensity Data",
                                "Simulated Annealing Optimization (Integrated Intensities)"}},
                     {.id = SA_Button, .kind = K::Push_Button, .text = "S.A. Options", .row = 3},
                     {.id = Opt_Box,
                      .kind = K::Check_Box,
                      .text = "Optimize calculations according to the particular options used "
                              "in this Job",
                      .row = 4,
                      .column_span = 2},
                     {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 5},
                     {.id = wk::Cancel_Button,
                      .kind = K::Push_Button,
                      .text = "Cancel",
                      .row = 5,
                      .column = 1}},
          .default_button = wk::OK_Button};
}
}  // namespace

void Dialog_General() {
  // A reference into the document, not a copy; this function assigns to it only after OK, so
  // Cancel leaves title, kind and switch as they were.
  Data_Model::Global_Control& g = Data_Model::Global(Document());
  Load_Dialog_With_Help(General_Layout());
  wk::Enable_Field(General_Dialog, SA_Button, false);
  std::string title = g.Title.substr(0, 80);
  // Drops the five characters of "COMM ", so "COMM Quartz" is shown as "Quartz". The size is
  // tested first because substr throws when its start lies past the end; a bare "COMM" gives an
  // empty title.
  if (title.starts_with("COMM")) title = g.Title.size() > 5 ? g.Title.substr(5, 80) : "";
  while (!title.empty() && title.back() == ' ') title.pop_back();
  wk::Set_Field_Text(General_Dialog, Title_Field, title);
  // The file's job kind; 2 and 4 are not offered here and are kept unless
  // the user picks another kind.
  const int kind = g.ICRYG;
  // A kind without a button of its own is shown as the first one. The choice on show therefore
  // does not tell what the record holds, and the kind is kept apart for the test after OK.
  int shown = 1;
  if (kind == Data_Model::Run_Kind::Integrated_Data) shown = 2;
  if (kind == Data_Model::Run_Kind::Simulated_Annealing) shown = 3;
  if (kind == Data_Model::Run_Kind::Monte_Carlo)
    ORBX_Messages::Show_Info_Box("Option not available in Zintor");
  wk::Set_Field_Choice(General_Dialog, Kind_Group, shown);
  wk::Enable_Field(General_Dialog, SA_Button, shown == 3);
  wk::Set_Field_Checked(General_Dialog, Opt_Box, g.Opt);
  // Tells a click on the group from an untouched group, even when the click ends on the button
  // already shown.
  bool kind_touched = false;
  const int button = Run_Dialog_Steps(
      General_Dialog,
      [&](const wk::Message& m) {
        if (m.value != Kind_Group) return;
        kind_touched = true;
        // The annealing options are open only while the third kind is chosen, also during editing.
        wk::Enable_Field(General_Dialog, SA_Button, wk::Field_Choice(General_Dialog, Kind_Group) == 3);
      },
      [](int pressed) {
        if (pressed == SA_Button) Dialog_SA_Options();
      });
  if (button == wk::OK_Button) {
    std::string text = wk::Field_Text(General_Dialog, Title_Field).substr(0, 80);
    // Puts back the prefix that was taken off for display. At most 5 + 80 = 85 characters result,
    // within the limit of 150.
    g.Title = g.Single_Pattern_Layout ? ("COMM " + text).substr(0, 150) : text;
    const int choice = wk::Field_Choice(General_Dialog, Kind_Group);
    const bool offered = kind == Data_Model::Run_Kind::Pattern_Refinement ||
                         kind == Data_Model::Run_Kind::Integrated_Data ||
                         kind == Data_Model::Run_Kind::Simulated_Annealing;
    // With a kind that has no button and the group left alone, shown and choice are both 1 and
    // nothing is written, so the kind survives OK. A click on the first button sets kind_touched,
    // and Pattern_Refinement is stored although the choice is still 1.
    if (offered || kind_touched || choice != shown)
      g.ICRYG = choice == 2   ? Data_Model::Run_Kind::Integrated_Data
                : choice == 3 ? Data_Model::Run_Kind::Simulated_Annealing
                              : Data_Model::Run_Kind::Pattern_Refinement;
    g.Opt = wk::Field_Checked(General_Dialog, Opt_Box);
  }
  wk::Unload_Dialog(General_Dialog);
}

}  // namespace Zintor::Dialogs
