// Sorvanti's form: the group and setting fields, the general information,
// the operator grid, the report buttons and the report box.
#include "calculators/sorvanti/sorvanti_window.h"

#include <cstdio>
#include <string>

#include "calculators/common/calculator_dialogs.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace Sorvanti {

namespace {

namespace wk = Window_Kit;
namespace msg = ORBX_Messages;
using K = wk::Field_Kind;

// Shows the form and runs its message loop, passing the field texts to the engine and the engine's
// texts back to the form. A button press goes to Buttons, which builds a group or cell in the
// shared State() or makes a report from what is there. A new group is put into the setting before
// it is shown, so the information fields, the operator grid and the report box agree. Changing the
// operator choice only redraws the group. The lines echoed by some reports go to the standard
// output.
std::string Trim(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

using Calculator_Dialogs::Field_At;

// Fields named in Field are read or written elsewhere in this code; those with bare numbers are
// labels and group boxes that nothing else here refers to.
wk::Dialog_Layout Layout() {
  wk::Dialog_Layout d;
  d.id = Form;
  d.title = "Sorvanti";
  d.default_button = Field::Go;
  const auto group = Calculator_Dialogs::Group_At;

  d.fields = {
      group(1038, "Space Group Information", 0, 3, 0, 4),
      Field_At(1007, K::Label, "Space Group:", 0, 0),
      Field_At(Field::Symbol, K::Text, "", 0, 1),
      Field_At(Field::Go, K::Push_Button, "Go!", 0, 2),
      Field_At(1012, K::Label, "(Hermman-Mauguin, Hall, IT Number)   Setting:", 1, 0),
      Field_At(Field::Setting, K::Text, "a,b,c ;  0,0,0", 1, 1, 2),
      Field_At(Field::From_Generators, K::Push_Button, "SG from Generators", 2, 0),
      Field_At(Field::Generators, K::Text, "", 2, 1, 3),
      group(1010, "General Information", 3, 7, 0, 4),
      Field_At(1013, K::Label, "Number of Sp.Group:", 3, 0),
      Field_At(Field::Number, K::Text, "", 3, 1),
      Field_At(1014, K::Label, "Hermann-Mauguin:", 4, 0),
      Field_At(Field::HM_Symbol, K::Text, "", 4, 1),
      Field_At(1015, K::Label, "Hall Symbol:", 4, 2),
      Field_At(Field::Hall_Symbol, K::Text, "", 4, 3),
      Field_At(1035, K::Label, "General Symbol:", 5, 0),
      Field_At(Field::General_Symbol, K::Text, "", 5, 1, 3),
      Field_At(1016, K::Label, "Crystal System:", 6, 0),
      Field_At(Field::Crystal_System, K::Text, "", 6, 1),
      Field_At(1017, K::Label, "Laue class:", 6, 2),
      Field_At(Field::Laue_Class, K::Text, "", 6, 3),
      Field_At(1018, K::Label, "Point group:", 7, 0),
      Field_At(Field::Point_Group, K::Text, "", 7, 1),
      Field_At(1019, K::Label, "Bravais Lattice:", 7, 2),
      Field_At(Field::Lattice, K::Text, "", 7, 3),
      Field_At(1021, K::Label, "Reduced # of S.O.:", 8, 0),
      Field_At(Field::Reduced_Count, K::Text, "", 8, 1),
      Field_At(1020, K::Label, "General multiplicity:", 8, 2),
      Field_At(Field::Multiplicity, K::Text, "", 8, 3),
      Field_At(1022, K::Label, "Centrosymmetry:", 9, 0),
      Field_At(Field::Centrosymmetry, K::Text, "", 9, 1, 3),
      Field_At(1049, K::Label, "Cell axes", 10, 0),
      Field_At(Field::Cell_Axes, K::Text, "", 10, 1),
      Field_At(1050, K::Label, "Cell angles", 10, 2),
      Field_At(Field::Cell_Angles, K::Text, "", 10, 3),
      group(1011, "Symmetry Operators", 0, 11, 4, 2),
      Field_At(Field::Operator_List, K::Radio_Group, "", 0, 4, 2),
      Field_At(Field::Operators, K::Grid, "", 1, 4, 2),
      group(1003, "Calculations", 11, 2, 0, 6),
      Field_At(Field::Symbol_Operators, K::Push_Button, "Symbol Operators", 11, 0),
      Field_At(Field::Metrics, K::Push_Button, "Metrics Data", 11, 1),
      Field_At(Field::Wyckoff, K::Push_Button, "Wyckoff positions", 11, 2),
      Field_At(Field::Extinctions, K::Push_Button, "Systematic Extinctions", 11, 3),
      Field_At(Field::Orbit, K::Push_Button, "Orbit of an Atom", 12, 0),
      Field_At(1041, K::Label, "(x, y, z)", 12, 1),
      Field_At(Field::Coordinates, K::Text, "Enter coordinates in this field", 12, 2, 2),
      group(1033, "Other Information", 13, 1, 0, 6),
      Field_At(Field::Report, K::Read_Only_Text, "", 13, 0, 6),
  };
  for (auto& f : d.fields) {
    // The order of the items matters: Choice reads them by position, counted from 1, and the
    // positions match the values of Operator_Choice.
    if (f.id == Field::Operator_List) f.items = {"Full List", "Reduced set", "No centring"};
    if (f.id == Field::Operators) {
      f.row_span = 10;
      f.lines = 1024;
      // A single column, which Show_Group_Information addresses as column 1.
      f.columns = {{.title = "Symmetry Operators", .kind = wk::Cell_Kind::Text, .width = 260}};
    }
    if (f.id == Field::Report) {
      // Ten lines high at the least (it scrolls), so that the window fits a
      // screen of 800 rows.
      f.lines = 10;
      f.fixed_pitch = true;  // the lists are in columns
    }
  }
  return d;
}

void Echo(const std::vector<std::string>& lines) {
  for (const auto& l : lines) std::printf("%s\n", l.c_str());
  // Flushed so that the lines appear at once even when the output goes to a pipe or a file, where
  // it would otherwise wait in a buffer.
  std::fflush(stdout);
}

// Positions count from 1; anything other than 2 or 3, such as no choice at all, means the full
// list.
Operator_Choice Choice() {
  const int c = wk::Field_Choice(Form, Field::Operator_List);
  return c == 2 ? Operator_Choice::Reduced_Set
                : (c == 3 ? Operator_Choice::No_Centring : Operator_Choice::Full_List);
}

void Show_Report(const std::string& text) {
  // Trailing line feeds go as well as blanks, so the box does not end in empty lines.
  wk::Set_Field_Text(Form, Field::Report, std::string(ORBX_Kit::Trim_Right(text, " \n")));
}

// Redraws everything that depends on the group, the report box included, so a report shown there
// before is replaced by the group text.
void Show_Group_Information() {
  const auto& g = State().Current_Group;
  const auto put = [](int field, std::string_view text, std::size_t width) {
    // Each value is cut to the width given for its field, then trimmed, so padded texts of the
    // record show without their blanks.
    wk::Set_Field_Text(Form, field, Trim(ORBX_Kit::Cut_To_Width(text, width)));
  };
  put(Field::Number, std::to_string(g.Group_Number), 3);
  put(Field::HM_Symbol, g.HM_Symbol, 20);
  put(Field::Hall_Symbol, g.Hall_Symbol, 16);
  put(Field::General_Symbol, g.Generators_Text, 90);
  put(Field::Crystal_System, g.Crystal_System, 12);
  put(Field::Laue_Class, g.Laue_Class, 5);
  put(Field::Point_Group, g.Point_Group, 5);
  put(Field::Lattice, g.Lattice_Letter, 1);
  put(Field::Reduced_Count, std::to_string(g.Reduced_Count), 3);
  put(Field::Multiplicity, std::to_string(g.Multiplicity), 5);
  put(Field::Centrosymmetry, g.Centrosymmetry_Text, 80);
  // The operator choice affects the grid only; the counts in the fields above come straight from
  // the record.
  const int n = std::min<int>(Listed_Count(g, Choice()), static_cast<int>(g.Operator_Texts.size()));
  wk::Set_Grid_Rows(Form, Field::Operators, std::max(n, 6));
  // The grid keeps at least six rows. With 4 operators, rows 5 and 6 get a blank label and an
  // empty, disabled cell, which also wipes what a longer list left there.
  for (int i = 1; i <= std::max(n, 6); ++i) {
    const bool used = i <= n;
    wk::Set_Grid_Row_Label(Form, Field::Operators, i, used ? Format_IO::Write("(i3)", i) : " ");
    wk::Set_Cell_Text(Form, Field::Operators, i, 1,
                      used ? Trim(g.Operator_Texts[static_cast<std::size_t>(i - 1)]) : "");
    wk::Enable_Cell(Form, Field::Operators, i, 1, used);
  }
  Show_Report(Group_Text(State()));
}

void Error(const std::string& message) { msg::Show_Error_Box(message); }

void Apply_Setting_And_Show() {
  // An empty setting is filled in on the form too, so the user sees which setting the result
  // belongs to.
  if (Trim(wk::Field_Text(Form, Field::Setting)).empty())
    wk::Set_Field_Text(Form, Field::Setting, Identity_Setting);
  std::string message;
  // A setting that fails brings up the error box, yet the group is still shown: it was built, and
  // it simply stays in the setting it had.
  if (!Apply_Setting(wk::Field_Text(Form, Field::Setting), State(), message)) Error(message);
  Show_Group_Information();
}

void Buttons(int button) {
  Sorvanti_State& s = State();
  std::string message;
  switch (button) {
    case Field::Go: {
      // Tested here because Build_From_Symbol returns true for a blank symbol, and going on would
      // apply the setting to the old group once more.
      if (Trim(wk::Field_Text(Form, Field::Symbol)).empty()) return;
      if (!Build_From_Symbol(wk::Field_Text(Form, Field::Symbol), s, message)) {
        Error(message);
        return;
      }
      Apply_Setting_And_Show();
      break;
    }
    case Field::From_Generators: {
      bool blank = false;
      if (!Build_From_Generators(wk::Field_Text(Form, Field::Generators), s, message, blank)) {
        Error(message);
        return;
      }
      // Blank text is no failure for the builder, so the separate flag is what brings up this
      // message.
      if (blank) msg::Show_Info_Box("You need introduce generators separed by \";\" !");
      if (!s.Generators_Failed) Apply_Setting_And_Show();
      break;
    }
    case Field::Metrics: {
      if (Trim(wk::Field_Text(Form, Field::Setting)).empty())
        wk::Set_Field_Text(Form, Field::Setting, Identity_Setting);
      std::string setting_message;
      if (!Build_Cell(wk::Field_Text(Form, Field::Cell_Axes),
                      wk::Field_Text(Form, Field::Cell_Angles),
                      wk::Field_Text(Form, Field::Setting), s, message, setting_message)) {
        // An empty message means that a cell field is blank: the button then does nothing and the
        // report box keeps its text.
        if (!message.empty()) Error(message);
        return;
      }
      // The cell itself is good here. After the error box the metrics are still shown, for the
      // untransformed cell.
      if (!setting_message.empty()) Error(setting_message);
      Show_Report(Cell_Metrics_Text(s.Current_Cell));
      break;
    }
    case Field::Symbol_Operators: {
      std::vector<std::string> echo;
      // Uses the same choice as the grid, so the numbers in the report match its rows.
      Show_Report(Operator_Symbols_Text(s.Current_Group, Choice(), &echo));
      Echo(echo);
      break;
    }
    case Field::Wyckoff: {
      std::vector<std::string> echo;
      // Without special positions the text is empty, which clears the report box.
      Show_Report(Wyckoff_Text(s.Current_Group, &echo));
      Echo(echo);
      break;
    }
    case Field::Extinctions:
      Show_Report(Extinctions_Text(s.Current_Group));
      break;
    case Field::Orbit: {
      std::string text;
      std::vector<std::string> echo;
      // On bad coordinates the box keeps the earlier report and nothing is echoed.
      if (!Orbit_Text(s.Current_Group, wk::Field_Text(Form, Field::Coordinates), text, &echo)) {
        Error("The coordinates in (x,y,z)-field are not correct!");
        return;
      }
      Show_Report(text);
      Echo(echo);
      break;
    }
    default:
      break;
  }
}

}  // namespace

Sorvanti_State& State() {
  // One object for the whole program, made on the first call, so the handlers share the group and
  // cell without passing them around.
  static Sorvanti_State s;
  return s;
}

int Sorvanti_Main() {
  // Starts from an empty state, so no group or cell of an earlier run is carried over.
  State() = Sorvanti_State{};
  // The form gives the window its size, which the user does not change.
  wk::Open_Root_Window({.title = "Sorvanti", .width = 980, .height = 720, .fixed_size = true});
  wk::Load_Dialog(Layout());
  wk::Embed_Dialog(Form, 0);
  // These fields only display the group; nothing reads them back, so typing in them would have no
  // effect.
  for (int id : {Field::Number, Field::HM_Symbol, Field::Hall_Symbol, Field::General_Symbol,
                 Field::Crystal_System, Field::Laue_Class, Field::Point_Group, Field::Lattice,
                 Field::Reduced_Count, Field::Multiplicity, Field::Centrosymmetry})
    wk::Set_Field_Read_Only(Form, id, true);
  // Position 1 is the full list, in line with what Choice falls back to.
  wk::Set_Field_Choice(Form, Field::Operator_List, 1);
  // The loop redraws the group on this kind of message, so it is switched on before the first
  // wait.
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
  while (true) {
    const wk::Message m = wk::Wait_Message();
    // A close request ends the loop whether it comes from the root window, number 0, or from the
    // form. Other messages count only if they belong to the form.
    if (m.kind == wk::Message_Kind::Close_Request && (m.window == 0 || m.window == Form)) break;
    if (m.window != Form) continue;
    // For a button the value is its field number, which Buttons switches on; for a changed field
    // it is the field concerned.
    if (m.kind == wk::Message_Kind::Push_Button) Buttons(m.value);
    if (m.kind == wk::Message_Kind::Field_Changed && m.value == Field::Operator_List)
      Show_Group_Information();
  }
  // Taken down in the reverse of the order of opening: the form first, then the root window that
  // holds it.
  wk::Unload_Dialog(Form);
  wk::Close_Root_Window();
  return 0;
}

}  // namespace Sorvanti
