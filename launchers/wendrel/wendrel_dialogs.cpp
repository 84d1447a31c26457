// Wendrel's Settings, Run-a-Script and About dialogs.
#include "launchers/wendrel/wendrel.h"
#include "os/os.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Wendrel {

namespace {

namespace wk = Window_Kit;
using wk::Field_Kind;

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

// What a field of `width` keeps of a text, without trailing blanks.
std::string Kept(std::string_view s, std::size_t width) {
  return std::string(ORBX_Kit::Cut_Field(s, width));
}

// One row of the Settings dialog: a setting's field and its Browse button.
struct Program_Row {
  // Rows of one group must stand together, since Settings_Layout adds a heading whenever the group
  // differs from that of the row before.
  const char* group;
  const char* label;
  // Identifiers of the text field and of its button. The field number also selects the setting in
  // Row_Setting, so a new row needs a case there, as well as its lines in Fill_Settings_Dialog and
  // Take_Settings_Dialog.
  int field, browse;
  const char* title;
};
const std::vector<Program_Row> Program_Rows = {
    {"Kestrano Suite Programs", "Kestrano:", 1011, 1038, "Select Kestrano program"},
    {"Kestrano Suite Programs", "Dravelin:", 1012, 1039, "Select Dravelin program"},
    {"General Programs", "Editor:", 1014, 1040, "Select editor program"},
    {"General Programs", "Browser:", 1015, 1041, "Select browser program"},
    {"General Programs", "PDF Viewer:", 1001, 1042, "Select PDF viewer program"},
    {"General Programs", "PS Viewer:", 1003, 1043, "Select PostScript viewer program"},
    {"External Programs", "Program 1:", 1005, 1034, "Select external program #1"},
    {"External Programs", "Program 2:", 1020, 1035, "Select external program #2"},
    {"External Programs", "Program 3:", 1024, 1036, "Select external program #3"},
    {"External Programs", "Program 4:", 1028, 1037, "Select external program #4"}};
// Position i belongs to tool i and matches the command fields 1005, 1020, 1024 and 1028 in that
// order.
constexpr std::array<int, Max_User_Tools> Tool_Label_Fields = {1019, 1023, 1027, 1031};
constexpr int On_Top_Box = 1032, Prefix_Field = 1045, Save_Button = 1033;

// The setting a row of the dialog edits.
std::string* Row_Setting(int field, Wendrel_Settings& s) {
  // The pointer leads into `s` itself, so a write through it changes the setting directly. An
  // unknown field gives null, which Browse_Program checks.
  switch (field) {
    case 1011: return &s.refinement_program;
    case 1012: return &s.plotter;
    case 1014: return &s.editor;
    case 1015: return &s.browser;
    case 1001: return &s.pdf_viewer;
    case 1003: return &s.ps_viewer;
    case 1005: return &s.tools[0].command;
    case 1020: return &s.tools[1].command;
    case 1024: return &s.tools[2].command;
    case 1028: return &s.tools[3].command;
    default: return nullptr;
  }
}

// Lays the dialog out from Program_Rows, with `row` as the running grid line. The first heading
// takes row 0, "Kestrano:" row 1 and "Dravelin:" row 2, so the next heading falls on row 3.
wk::Dialog_Layout Settings_Layout() {
  wk::Dialog_Layout d{.id = Settings_Dialog, .title = "Settings for Kestrano Suite Toolbar"};
  // Labels are numbered from 2000 upwards, clear of the fields and buttons, whose numbers lie
  // between 1001 and 1045.
  int row = 0, label = 2000;
  std::string group;
  for (const Program_Row& r : Program_Rows) {
    if (r.group != group) {
      group = r.group;
      d.fields.push_back({.id = label++, .kind = Field_Kind::Label, .text = group, .row = row++,
                          .column = 0, .column_span = 4});
    }
    d.fields.push_back({.id = label++, .kind = Field_Kind::Label, .text = r.label, .row = row});
    d.fields.push_back({.id = r.field, .kind = Field_Kind::Text, .row = row, .column = 1});
    d.fields.push_back(
        {.id = r.browse, .kind = Field_Kind::Push_Button, .text = "Browse", .row = row, .column = 2});
    // A user tool takes two grid lines, its command and below it its label. Program 1 stands on
    // row 9 and its label on row 10, so Program 2 begins on row 11.
    if (r.field == 1005 || r.field == 1020 || r.field == 1024 || r.field == 1028) {
      const int tool = r.field == 1005 ? 0 : r.field == 1020 ? 1 : r.field == 1024 ? 2 : 3;
      // The increment happens while this label is built, and the text field added next relies on
      // it to stand on the same line.
      d.fields.push_back(
          {.id = label++, .kind = Field_Kind::Label, .text = "Label Program:", .row = ++row});
      d.fields.push_back({.id = Tool_Label_Fields[static_cast<std::size_t>(tool)],
                          .kind = Field_Kind::Text, .row = row, .column = 1});
    }
    ++row;
  }
  d.fields.push_back(
      {.id = On_Top_Box, .kind = Field_Kind::Check_Box, .text = "Toolbar always on TOP", .row = row++});
  d.fields.push_back({.id = label++, .kind = Field_Kind::Label, .text = "Prefix for console programs",
                      .row = row});
  d.fields.push_back({.id = Prefix_Field, .kind = Field_Kind::Text, .row = row++, .column = 1});
  d.fields.push_back({.id = Save_Button, .kind = Field_Kind::Push_Button, .text = "Save settings",
                      .row = row, .column = 0});
  d.fields.push_back(
      {.id = wk::OK_Button, .kind = Field_Kind::Push_Button, .text = "OK", .row = row, .column = 1});
  d.fields.push_back({.id = wk::Cancel_Button, .kind = Field_Kind::Push_Button, .text = "Cancel",
                      .row = row, .column = 2});
  return d;
}

// Shows the settings in the loaded dialog. Tools from tool_count on are shown blank, whatever
// their slots hold.
void Fill_Settings_Dialog(const Wendrel_Settings& s) {
  const auto put = [](int field, std::string_view v) {
    wk::Set_Field_Text(Settings_Dialog, field, ORBX_Kit::Trim(v));
  };
  put(1011, s.refinement_program);
  put(1012, s.plotter);
  put(1014, s.editor);
  put(1015, s.browser);
  put(1003, s.ps_viewer);
  put(Prefix_Field, s.console_prefix);
  put(1001, s.pdf_viewer);
  const std::array<int, Max_User_Tools> commands = {1005, 1020, 1024, 1028};
  for (int i = 0; i < Max_User_Tools; ++i) {
    const bool used = i < s.tool_count;
    const User_Tool& t = s.tools[static_cast<std::size_t>(i)];
    put(commands[static_cast<std::size_t>(i)], used ? t.command : "");
    put(Tool_Label_Fields[static_cast<std::size_t>(i)], used ? t.label : "");
  }
  // The box is ticked for the exact word "onTop"; any other behaviour leaves it clear.
  wk::Set_Field_Checked(Settings_Dialog, On_Top_Box, Trimmed(s.behaviour) == "onTop");
}

// The dialog read back into the settings (OK).
void Take_Settings_Dialog(Wendrel_Settings& s) {
  const auto get = [](int field) { return Trimmed(wk::Field_Text(Settings_Dialog, field)); };
  s.refinement_program = get(1011);
  s.plotter = get(1012);
  s.editor = get(1014);
  s.browser = get(1015);
  s.ps_viewer = get(1003);
  s.console_prefix = get(Prefix_Field);
  s.pdf_viewer = get(1001);
  const std::array<int, Max_User_Tools> commands = {1005, 1020, 1024, 1028};
  // The tools are gathered in a fresh array that replaces the old one whole, so no entry of a
  // removed tool is left behind.
  std::array<User_Tool, Max_User_Tools> tools{};
  int count = 0;
  for (int i = 0; i < Max_User_Tools; ++i) {
    const std::string command = get(commands[static_cast<std::size_t>(i)]);
    // A tool without a command is dropped together with its label, and later ones move up. If
    // programs 1 and 3 are filled in, they become tools 0 and 1 and the count is 2.
    if (command.empty()) continue;
    tools[static_cast<std::size_t>(count++)] = {
        Kept(get(Tool_Label_Fields[static_cast<std::size_t>(i)]), User_Tool::Label_Width),
        Kept(command, User_Tool::Command_Width)};
  }
  s.tools = tools;
  s.tool_count = count;
  s.behaviour = wk::Field_Checked(Settings_Dialog, On_Top_Box) ? "onTop" : "Expose";
}

// A Browse button: the chosen program into its setting at once.
void Browse_Program(const Program_Row& r, Wendrel_Settings& s) {
  std::string* setting = Row_Setting(r.field, s);
  if (setting == nullptr) return;
  const auto chosen = wk::Select_File(wk::File_Mode::Open, "Programs files|*.exe;*|", r.title, *setting);
  if (!chosen) return;
  if (r.field == 1011 || r.field == 1012) {
    *setting = OS::File_Part(*chosen);  // the suite's programs go by their names
  } else if (r.browse >= 1034 && r.browse <= 1037) {
    *setting = Kept(*chosen, User_Tool::Command_Width);
  } else {
    *setting = *chosen;
  }
  // The field must show the new value as well, because OK reads the fields back and would
  // otherwise restore the old text.
  wk::Set_Field_Text(Settings_Dialog, r.field, *setting);
}

}  // namespace

// Loads the dialog, fills it, runs it, and on OK takes the fields over before unloading it.
void Tools_Setup_Dialog() {
  Wendrel_Settings& s = Settings();
  wk::Load_Dialog(Settings_Layout());
  Fill_Settings_Dialog(s);
  // The handler returns true to end the dialog, which it does for OK and Cancel. Save and the
  // Browse buttons do their work and leave it open.
  const int button = wk::Run_Dialog(Settings_Dialog, [&s](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == wk::OK_Button || m.value == wk::Cancel_Button) return true;
    if (m.value == Save_Button) {
      Write_Wendrel_Settings("dialog_box");
      return false;
    }
    for (const Program_Row& r : Program_Rows)
      if (r.browse == m.value) Browse_Program(r, s);
    return false;
  });
  if (button == wk::OK_Button) {
    Take_Settings_Dialog(s);
    // The menu items are set from the new tool count and labels, so this follows the reading of
    // the dialog.
    Set_Tool_Items();
    // Settings the user has set replace a file that could not be read.
    s.file_fault.clear();
  }
  wk::Unload_Dialog(Settings_Dialog);
}

// Lets the user type or browse for a program, then starts it behind the console prefix.
void Select_User_Script() {
  constexpr int Script_Field = 1046, Browse = 1047;
  wk::Load_Dialog(
      {.id = Script_Dialog,
       .title = "Running a Script File or a Program",
       .fields = {{.id = 1045, .kind = Field_Kind::Label, .text = "Name of the Program/Script:"},
                  {.id = Script_Field, .kind = Field_Kind::Text, .row = 1, .column_span = 2},
                  {.id = Browse, .kind = Field_Kind::Push_Button, .text = "Browse", .row = 1,
                   .column = 2},
                  {.id = wk::OK_Button, .kind = Field_Kind::Push_Button, .text = "OK", .row = 2},
                  {.id = wk::Cancel_Button, .kind = Field_Kind::Push_Button, .text = "Cancel",
                   .row = 2, .column = 1}}});
  const int button = wk::Run_Dialog(Script_Dialog, [](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value != Browse) return m.value == wk::OK_Button || m.value == wk::Cancel_Button;
    const auto chosen = wk::Select_File(wk::File_Mode::Open, "Programs/Scripts files|*.exe;*;*.bat|",
                                        "Select Script/Program");
    if (chosen) {
      // The working directory moves as soon as a file is chosen, before OK is pressed. The field
      // receives the path as selected, so the start does not depend on that move.
      OS::Change_Directory(OS::Directory_Part(*chosen));
      wk::Set_Field_Text(Script_Dialog, Script_Field, *chosen);
    }
    return false;
  });
  if (button == wk::OK_Button) {
    // The chosen program or script is one argument behind the prefix's
    // words: nothing of it is read by a shell.
    const std::string script = Trimmed(wk::Field_Text(Script_Dialog, Script_Field));
    std::vector<std::string> argv = OS::Command_Words(Settings().console_prefix);
    // The path is added as one word, so "/my files/run.sh" is not split at its blank. With an
    // empty field the prefix's words are started alone, and an empty list makes Start_Argv return
    // without a box.
    if (!script.empty()) argv.push_back(script);
    Start_Argv(argv);
  }
  wk::Unload_Dialog(Script_Dialog);
}

// The labels are loaded without text and filled in afterwards. No handler is needed, because the
// OK button is marked as closing the dialog.
void Show_About_Box() {
  wk::Load_Dialog({.id = About_Dialog,
                   .title = "About",
                   .fields = {{.id = 1021, .kind = Field_Kind::Label, .row = 0},
                              {.id = 1023, .kind = Field_Kind::Label, .row = 1},
                              {.id = 1022, .kind = Field_Kind::Label, .row = 2},
                              {.id = wk::OK_Button, .kind = Field_Kind::Push_Button, .text = "OK",
                               .row = 3, .closes = true}}});
  wk::Set_Field_Text(About_Dialog, 1021, "Wendrel (2.05)");
  wk::Set_Field_Text(About_Dialog, 1023, "July-2011");
  wk::Set_Field_Text(About_Dialog, 1022, "The launcher tool bar of the Kestrano Suite");
  wk::Run_Dialog(About_Dialog);
  wk::Unload_Dialog(About_Dialog);
}

}  // namespace Wendrel
