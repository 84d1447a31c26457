// The Phases dialog: steps through the phases, edits the name, the kind of
// calculation (Jbt) and the weight-percentage coefficient (ATZ), adds and
// deletes phases.
#include <algorithm>
#include <optional>
#include <string>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/slot_operations.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
constexpr int Name = 1239, Calculation = 1270, Atz_Kind = 1205, Atz = 1268, First = First_Button,
              Previous = Previous_Button, Add = Add_Button, Delete = Delete_Button,
              Next = Next_Button, Last = Last_Button;
// Jbt by position of the list (from 1).
constexpr int Symmetry_Button = 1232, Contribution_Button = 1283;
constexpr int Jbt_Of_Position[] = {0, 1, -1, 2, -2, 3, -3, 4, 5, 10, -10, 15, -15, 6};

int Position_Of_Jbt(int jbt) {
  for (int k = 0; k < 14; ++k)
    if (Jbt_Of_Position[k] == jbt) return k + 1;
  return 0;
}

wk::Dialog_Layout Phases_Layout() {
  using K = wk::Field_Kind;
  auto button = [](int id, const char* text, int row, int column) {
    return wk::Field{.id = id, .kind = K::Push_Button, .text = text, .row = row, .column = column};
  };
  wk::Dialog_Layout d{
      .id = Phases_Dialog,
      .title = "Phases Information",
      .fields =
          {{.id = 1300, .kind = K::Label, .text = "Name of Phase :", .row = 0},
           {.id = Name, .kind = K::Text, .row = 0, .column = 1, .column_span = 5},
           {.id = 1301, .kind = K::Label, .text = "Calculation:", .row = 1},
           {.id = Calculation,
            .kind = K::Combo_Box,
            .row = 1,
            .column = 1,
            .column_span = 5,
            .items = {"Structural Model (Rietveld Method)", "Magnetic Phase (Rietveld Method)",
                      "Magnetic Phase with magnetic moments in spherical mode (Rietveld Method)",
                      "Profile Matching with constant scale factor",
                      "Profile Matching with constant scale factor using CODFILn.HKL external file",
                      "Profile Matching with constant relative intensities",
                      "Profile Matching with constant relative intensities using CODFILn.HKL "
                      "external file",
                      "Intensities of nuclear reflections are calculated using Rigid Body",
                      "Intensities of magnetic reflections are calculated using conical magnetic "
                      "structures in real space",
                      "Nuclear and Magnetic phase",
                      "Nuclear and Magnetic phase using spherical components",
                      "Commensurate modulated crystal structure",
                      "Commensurate modulated structure with spherical components for magnetic "
                      "contribution",
                      "Symmetry modes"}},
           {.id = Atz_Kind,
            .kind = K::Radio_Group,
            .row = 2,
            .column_span = 2,
            .items = {"Calculated automatically", "Provided by user"}},
           {.id = 1302,
            .kind = K::Label,
            .text = "Coefficient to calculate the weight percentage of the Phase:",
            .row = 3,
            .column_span = 4},
           {.id = Atz, .kind = K::Real, .row = 3, .column = 4, .column_span = 2, .minimum = 0.0,
            .maximum = 1e15, .decimals = 2},
           {.id = 1303, .kind = K::Group_Box, .text = "General Information on Phases",
            .row = 4, .row_span = 2, .column_span = 6},
           button(Contribution_Button, "Contribution to Patterns", 4, 0),
           {.id = 1304, .kind = K::Label,
            .text = "Contribution to patterns, preferred orientation direction, reflection list, "
                    "...",
            .row = 4, .column = 1, .column_span = 5},
           button(Symmetry_Button, "Symmetry", 5, 0),
           {.id = 1305, .kind = K::Label,
            .text = "Space Group symbol/number, symmetry operators, basis functions, etc",
            .row = 5, .column = 1, .column_span = 5},
           button(wk::OK_Button, "OK", 8, 0),
           button(wk::Cancel_Button, "Cancel", 8, 1)},
      .default_button = wk::OK_Button};
  Add_Navigation_Buttons(d, 6, "Phase");
  return d;
}

}  // namespace

void Dialog_Phases() {
  dm::Global_Control& g = dm::Global(Document());
  const int D = Phases_Dialog;
  Load_Dialog_With_Help(Phases_Layout());
  Show_Navigation_Pictures(D);
  int current = g.NPHASE >= 1 ? 1 : 0;
  // The caption names the phase on show from the first phase shown on; it
  // keeps the dialog's own title only while no phase has been.
  bool phase_shown = false;
  // The one phase of the one pattern contributes to it.
  const auto one_contributes = [&] {
    if (g.NPHASE == 1 && g.NPATT == 1) dm::Phase_Pattern(Document(), 1, 1).Phase_Contributes = 1;
  };
  one_contributes();
  if (current == 0) {
    wk::Set_Field_Choice(D, Atz_Kind, 2);
    wk::Set_Field_Real(D, Atz, 0.0f);
  }
  // Without a pattern there is no contribution to edit, until a first
  // phase is added.
  bool contribution_open = g.NPATT > 0;
  const auto show = [&] {
    const int n = g.NPHASE;
    phase_shown = phase_shown || current > 0;
    if (phase_shown)
      wk::Set_Dialog_Title(D, "Phase Information: Phase " + std::to_string(current));
    if (current > 0) {
      const dm::Phase_Record& ph = dm::Phase(Document(), current);
      wk::Set_Field_Text(D, Name, ph.Phase_Title);
      if (const int pos = Position_Of_Jbt(ph.JBT)) wk::Set_Field_Choice(D, Calculation, pos);
      const bool automatic = std::abs(ph.ATZ) <= 0.001f;
      wk::Set_Field_Choice(D, Atz_Kind, automatic ? 1 : 2);
      wk::Set_Field_Real(D, Atz, automatic ? 0.0f : ph.ATZ);
      wk::Enable_Field(D, Atz, !automatic);
    }
    for (const int f : {Name, Calculation, Delete, Symmetry_Button}) wk::Enable_Field(D, f, current > 0);
    wk::Enable_Field(D, Contribution_Button, current > 0 && contribution_open);
    wk::Enable_Field(D, First, current > 1);
    wk::Enable_Field(D, Previous, current > 1);
    wk::Enable_Field(D, Next, current < n);
    wk::Enable_Field(D, Last, current < n);
  };
  // What the fields show, into the current phase: done by OK alone, so an
  // edit left behind by a navigation button or Add is dropped, and Cancel
  // keeps every phase as it was.
  const auto store = [&] {
    if (current == 0) return;
    dm::Phase_Record& ph = dm::Phase(Document(), current);
    ph.Phase_Title = wk::Field_Text(D, Name);
    const int pos = wk::Field_Choice(D, Calculation);
    if (pos >= 1 && pos <= 14) ph.JBT = Jbt_Of_Position[pos - 1];
    ph.ATZ = wk::Field_Choice(D, Atz_Kind) == 2 ? wk::Field_Real(D, Atz) : 0.0f;
  };
  show();
  const auto field_changed = [&](const wk::Message& m) {
    if (m.value != Atz_Kind) return;
    const bool provided = wk::Field_Choice(D, Atz_Kind) == 2;
    wk::Enable_Field(D, Atz, provided);
    wk::Set_Field_Real(D, Atz, provided && current > 0 ? dm::Phase(Document(), current).ATZ : 0.0f);
  };
  const int button = Run_Dialog_Steps(D, field_changed, [&](int pressed) {
    const int n = g.NPHASE;
    if (const std::optional<int> to = Navigated_Item(pressed, current, n)) {
      current = *to;
      show();
      return;
    }
    switch (pressed) {
      case Add:
        // The new phase goes after the last one, so the phases behind the
        // current one keep their places and atoms; it is what its slot
        // holds, a phase deleted before or a blank one, and starts as a
        // structural model on show.  With every slot in use the last
        // phase is shown again as it is.
        if (n >= dm::NPHT) {
          current = n;
          break;
        }
        g.NPHASE = n + 1;
        current = g.NPHASE;
        if (g.NPHASE == 1) contribution_open = true;
        show();
        wk::Set_Field_Choice(D, Calculation, 1);
        return;
      case Contribution_Button:
        if (current > 0) Dialog_Pattern_Contribution(current);
        break;
      case Symmetry_Button:
        if (current > 0) {
          const int pos = wk::Field_Choice(D, Calculation);
          Dialog_Symmetry(current, pos >= 1 && pos <= 14 ? Jbt_Of_Position[pos - 1]
                                                         : dm::Phase(Document(), current).JBT);
        }
        break;
      case Delete:
        if (current == 0) break;
        dm::Delete_Phase(Document(), current);
        g.NPHASE = n - 1;
        current = g.NPHASE;
        break;
      default: break;
    }
    show();
  });
  if (button == wk::OK_Button) {
    store();
    one_contributes();
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
