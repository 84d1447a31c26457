// GQuendal's main window, its form, its commands and the launch of quendal.
#include "gquendal_window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "os/os.h"
#include "text_math/file_units.h"

namespace GQuendal {

namespace {

namespace wk = Window_Kit;
namespace fs = std::filesystem;

constexpr std::string_view Smb_Filter = "Quendal Input File|*.smb|";
constexpr std::string_view Program_Title = "Quendal Gui Interface";

std::string Trim(std::string_view t) {
  const auto b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(t.substr(b, t.find_last_not_of(' ') - b + 1));
}

void Error_Box(const std::string& text) { wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Stop, text, "Error Message"); }

// Through the unit layer: a file from Windows (CRLF, a byte-order mark) or
// of lone-CR line ends reads alike, tabs between its words as blanks.
std::vector<std::string> File_Lines(const std::string& name) {
  std::vector<std::string> lines;
  File_Units::Read_File_Lines(name, lines, true);
  return lines;
}

// The name up to its last "." and the code (the part after the last
// separator) of a chosen file.
void Set_Paths_From(const std::string& chosen) {
  GQuendal_State& s = State();
  const auto dot = chosen.rfind('.');
  const auto sep = chosen.rfind(s.Dir_Separator);
  s.Path_Without_Extension = dot == std::string::npos || (sep != std::string::npos && dot < sep) ? chosen : chosen.substr(0, dot);
  const auto sep2 = s.Path_Without_Extension.rfind(s.Dir_Separator);
  s.Code_Of_Files = sep2 == std::string::npos ? s.Path_Without_Extension : s.Path_Without_Extension.substr(sep2 + 1);
}

void Set_Atom_Rows_To(int n) {
  if (n <= 0) {
    wk::Set_Grid_Rows(Form_Dialog, Atom_Grid, 3);
    wk::Enable_Field(Form_Dialog, Atom_Grid, false);
    return;
  }
  wk::Enable_Field(Form_Dialog, Atom_Grid, true);
  wk::Set_Grid_Rows(Form_Dialog, Atom_Grid, n);
  for (int i = 1; i <= n; ++i) wk::Set_Grid_Row_Label(Form_Dialog, Atom_Grid, i, "Atom #" + std::to_string(i));
}

// The atom grid as the form opens: its first rows labelled, the rest
// unlabelled, and disabled until there are atoms.
void Set_Start_Atom_Rows() {
  constexpr int rows = 24, labelled = 3;
  wk::Set_Grid_Rows(Form_Dialog, Atom_Grid, rows);
  for (int i = 1; i <= rows; ++i)
    wk::Set_Grid_Row_Label(Form_Dialog, Atom_Grid, i,
                           i <= labelled ? "Atom #" + std::to_string(i) : "");
  wk::Enable_Field(Form_Dialog, Atom_Grid, false);
}

void Put_Form_Values() {
  GQuendal_State& s = State();
  const Smb_Form_Data& f = s.Form;
  wk::Set_Field_Text(Form_Dialog, Code_Field, s.Code_Of_Files);
  s.Working_Directory = fs::current_path().string();
  wk::Set_Field_Text(Form_Dialog, Directory_Field, s.Working_Directory);
  wk::Set_Field_Text(Form_Dialog, Title_Field, f.Title);
  wk::Set_Field_Text(Form_Dialog, Group_Field, f.Group_Text);
  for (int c = 0; c < 3; ++c) wk::Set_Cell_Real(Form_Dialog, Kvec_Grid, 1, c + 1, f.K[static_cast<std::size_t>(c)]);
  wk::Set_Field_Text(Form_Dialog, Zone_Field, f.Zone_Label);
  wk::Set_Field_Choice(Form_Dialog, Vector_Radio, f.Polar_Flag == 1 ? 1 : 2);
  wk::Set_Field_Checked(Form_Dialog, Full_Irreps_Box, f.Full_Irreps);
  wk::Set_Field_Integer(Form_Dialog, Atom_Count_Field, f.Atom_Count);
  wk::Set_Field_Checked(Form_Dialog, Cell_Box, f.Cell_Flag == 1);
  wk::Set_Field_Checked(Form_Dialog, Sublattice_Box, f.Sublattice_Flag == 1);
  // Without atoms the grid keeps its rows and cells, greyed.
  if (f.Atom_Count <= 0)
    wk::Enable_Field(Form_Dialog, Atom_Grid, false);
  else
    Set_Atom_Rows_To(f.Atom_Count);
  for (int i = 0; i < f.Atom_Count; ++i) {
    const Atom_Slot& a = f.Atoms[static_cast<std::size_t>(i)];
    wk::Set_Cell_Text(Form_Dialog, Atom_Grid, i + 1, 1, a.Label);
    for (int c = 0; c < 3; ++c) wk::Set_Cell_Real(Form_Dialog, Atom_Grid, i + 1, c + 2, a.X[static_cast<std::size_t>(c)]);
  }
}

void Reset_All() {
  GQuendal_State& s = State();
  Reset_Form_Data(s.Form);
  s.Form_Error = false;
  s.Path_Without_Extension.clear();
  s.Code_Of_Files.clear();
  s.Working_Directory.clear();
}

// False (with a box) when the file is not there or is no .smb file to
// read; the form and the paths are then left as they were.
bool Read_Smb_File() {
  GQuendal_State& s = State();
  if (Trim(s.Path_Without_Extension).empty()) return true;
  const std::string name = s.Path_Without_Extension + ".smb";
  if (!fs::exists(name)) {
    Error_Box("File not exists");
    return false;
  }
  const std::vector<std::string> lines = File_Lines(name);
  if (const std::string fault = Smb_Text_Fault(lines, fs::path(name).filename().string()); !fault.empty()) {
    Error_Box(fault);
    return false;
  }
  std::vector<std::string> notes;
  Read_Smb_Lines(lines, name, s.Form, notes);
  for (const std::string& n : notes) Error_Box(n);
  Put_Form_Values();
  return true;
}

void Get_Form_Values() {
  GQuendal_State& s = State();
  Smb_Form_Data& f = s.Form;
  s.Form_Error = false;
  auto fail = [&](const std::string& m) {
    Error_Box(m);
    s.Form_Error = true;
  };
  s.Code_Of_Files = Trim(wk::Field_Text(Form_Dialog, Code_Field));
  if (s.Code_Of_Files.empty()) fail("Codefil isn't defined");
  s.Working_Directory = Trim(wk::Field_Text(Form_Dialog, Directory_Field));
  if (!s.Working_Directory.empty()) {
    std::error_code ec;
    fs::current_path(s.Working_Directory, ec);
    if (ec) fail("The working directory " + s.Working_Directory + " cannot be entered: " + ec.message());
  }
  f.Title = Trim(wk::Field_Text(Form_Dialog, Title_Field));
  f.Group_Text = Trim(wk::Field_Text(Form_Dialog, Group_Field));
  if (f.Group_Text.empty()) fail("Space Group isn't defined");
  bool k_ok = true;
  for (int c = 0; c < 3; ++c) {
    const auto v = wk::Cell_Real(Form_Dialog, Kvec_Grid, 1, c + 1);
    if (v)
      f.K[static_cast<std::size_t>(c)] = static_cast<float>(*v);
    else
      k_ok = false;
  }
  if (!k_ok) fail("K-Vector isn't defined");
  f.Zone_Label = Trim(wk::Field_Text(Form_Dialog, Zone_Field)).substr(0, 2);
  if (f.Zone_Label.empty()) fail("Brillouin zone isn't defined");
  f.Polar_Flag = wk::Field_Choice(Form_Dialog, Vector_Radio) == 2 ? 0 : 1;
  f.Full_Irreps = wk::Field_Checked(Form_Dialog, Full_Irreps_Box);
  f.Cell_Flag = wk::Field_Checked(Form_Dialog, Cell_Box) ? 1 : 0;
  f.Sublattice_Flag = wk::Field_Checked(Form_Dialog, Sublattice_Box) ? 1 : 0;
  f.Atom_Count = static_cast<int>(std::clamp<long long>(wk::Field_Integer(Form_Dialog, Atom_Count_Field), 0, Max_Form_Atoms));
  bool atoms_ok = true;
  for (int i = 0; i < f.Atom_Count; ++i) {
    Atom_Slot& a = f.Atoms[static_cast<std::size_t>(i)];
    a.Label = Trim(wk::Cell_Text(Form_Dialog, Atom_Grid, i + 1, 1)).substr(0, Atom_Label_Width);
    if (a.Label.empty()) atoms_ok = false;
    for (int c = 0; c < 3; ++c) {
      const auto v = wk::Cell_Real(Form_Dialog, Atom_Grid, i + 1, c + 2);
      if (v)
        a.X[static_cast<std::size_t>(c)] = static_cast<float>(*v);
      else
        atoms_ok = false;
    }
  }
  if (!atoms_ok) fail("Maybe some cells on Atoms informations aren't defined");
}

// Writes code + ".smb"; false (with a box) when the data base cannot be
// read or the file cannot be written, which ends the command.
bool Write_Smb_File() {
  GQuendal_State& s = State();
  std::string why;
  const bool was_loaded = s.Db_Loaded;
  const std::string dir = Trim(s.Installation_Directory) + s.Dir_Separator;
  const std::vector<std::string> lines = Smb_Lines(s.Form, dir, s.Db_Loaded, why);
  if (s.Form.Full_Irreps && !was_loaded && !s.Db_Loaded) {
    Error_Box(why);
    return false;
  }
  if (!why.empty()) wk::Set_Status_Text(1, why);
  const std::string name = Trim(s.Code_Of_Files) + ".smb";
  constexpr int unit = 21;
  File_Units::Open_Options o;
  o.status = File_Units::Status::Replace;
  o.action = File_Units::Action::Write;
  if (File_Units::Open_Replacing(unit, name, o) != 0) {
    Error_Box("The file " + name + " cannot be written: " + File_Units::Last_Error());
    return false;
  }
  for (const std::string& l : lines) File_Units::Write_Line(unit, l);
  File_Units::Close(unit);
  return true;
}

void Show_Text_File(const std::string& extension) {
  GQuendal_State& s = State();
  const std::string name = Trim(s.Code_Of_Files) + "." + extension;
  if (!fs::exists(name)) {
    Error_Box("File not exists: " + name);
    return;
  }
  const int w = wk::Open_Child_Window("Quendal Text Editor");
  wk::Make_Text_Pane(w, wk::Pane_Mode::Editable);
  std::string text;
  for (const std::string& l : File_Lines(name)) text += l + "\n";
  wk::Set_Pane_Text(w, text);
  s.Editor_Window = w;
  // The editor's own loop: everything but its close request is dropped.
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Close_Request && (m.window == w || m.window == 0)) break;
  }
  wk::Close_Window(w);
  s.Editor_Window = 0;
}

void Run_Quendal() {
  GQuendal_State& s = State();
  wk::Set_Cursor(0, wk::Cursor_Shape::Wait);
  // While quendal runs the window stays painted and answers; what the user
  // asks for meanwhile is dropped, so that nothing reads or writes the files
  // of the run before it ends.
  const int status = OS::Run_Program_Serving({"quendal", Trim(s.Code_Of_Files).substr(0, 80)}, [] {
    while (wk::Poll_Message()) {
    }
  });
  wk::Set_Cursor(0, wk::Cursor_Shape::Arrow);
  if (status == -1) {
    Error_Box("The program quendal cannot be started: it is not found on the search path (PATH)");
    return;
  }
  Show_Text_File("qdl");
}

void Help() {
  GQuendal_State& s = State();
  if (Trim(s.Installation_Directory).empty()) return;
  const std::string page = Trim(s.Installation_Directory) + s.Dir_Separator + "Html" + s.Dir_Separator + "quendal.html";
  if (wk::Show_Help(page) == 0) Error_Box("The help page " + page + " cannot be read");
}

// The folder of a file chosen in a selector (Open, Save as) becomes the
// working one, where Save and Run write; a file named at start leaves the
// folder the program was started in.
void Enter_Folder_Of(const std::string& chosen) {
  if (const fs::path folder = fs::path(chosen).parent_path(); !folder.empty()) {
    std::error_code ec;
    fs::current_path(folder, ec);
  }
}

void Open_File() {
  // A name of no file comes back from the selector, so that the program's
  // own box tells of it as it does for the name given at start.
  const auto chosen = wk::Select_File(wk::File_Mode::Open_Unchecked, Smb_Filter, Program_Title);
  // Cancel keeps the form and the paths as they were.
  if (!chosen) return;
  Enter_Folder_Of(*chosen);
  // A file that cannot be read leaves the form as it shows and the paths
  // of the file before, so that Save and Run go on with those.
  const GQuendal_State before = State();
  Reset_All();
  Set_Paths_From(*chosen);
  if (!Read_Smb_File()) State() = before;
}

void Save_As() {
  const auto chosen = wk::Select_File(wk::File_Mode::Save, Smb_Filter, Program_Title);
  if (!chosen) return;
  Enter_Folder_Of(*chosen);
  GQuendal_State& s = State();
  const auto dot = chosen->rfind('.');
  s.Path_Without_Extension = dot == std::string::npos ? *chosen : chosen->substr(0, dot);
  // Only this write follows the chosen file: the form keeps its code, which
  // the next Save and Run read back and write under.
  s.Code_Of_Files = s.Path_Without_Extension;
  Write_Smb_File();
}

}  // namespace

GQuendal_State& State() {
  static GQuendal_State s;
  return s;
}

Window_Kit::Dialog_Layout Form_Layout() {
  using wk::Field;
  using wk::Field_Kind;
  wk::Dialog_Layout d;
  d.id = Form_Dialog;
  d.title = "Quendal";
  // One field of a kind at a cell of the form's grid.
  auto make = [](int id, Field_Kind kind, std::string text, int row, int col, int span = 1) {
    Field f;
    f.id = id;
    f.kind = kind;
    f.text = std::move(text);
    f.row = row;
    f.column = col;
    f.column_span = span;
    return f;
  };
  auto label = [&](int id, std::string t, int row, int col, int span = 1) {
    return make(id, Field_Kind::Label, std::move(t), row, col, span);
  };
  auto text = [&](int id, int row, int col, int span = 1) { return make(id, Field_Kind::Text, "", row, col, span); };
  auto box = [&](int id, std::string t, int row, int col) { return make(id, Field_Kind::Check_Box, std::move(t), row, col); };
  auto button = [&](int id, std::string t, int row, int col) {
    return make(id, Field_Kind::Push_Button, std::move(t), row, col);
  };
  d.fields.push_back(label(1001, "Code of files:", 0, 0));
  d.fields.push_back(text(Code_Field, 0, 1, 2));
  d.fields.push_back(label(1021, "Working Directory:", 1, 0));
  d.fields.push_back(text(Directory_Field, 1, 1, 2));
  d.fields.push_back(button(Browse_Button, "Browse...", 1, 3));
  d.fields.push_back(label(1003, "Title:", 2, 0));
  d.fields.push_back(text(Title_Field, 2, 1, 3));
  d.fields.push_back(label(1005, "SpaceGroup (HM/Hall symbols) or generators separated by \";\"", 3, 0, 2));
  d.fields.push_back(text(Group_Field, 3, 2, 2));
  Field k;
  k.id = Kvec_Grid;
  k.kind = Field_Kind::Grid;
  k.row = 4;
  k.column = 0;
  k.column_span = 3;
  for (const char* t : {"kx", "ky", "kz"}) k.columns.push_back({t, wk::Cell_Kind::Real, 5, {}, true, 60});
  d.fields.push_back(k);
  d.fields.push_back(label(1011, "Brillouin Zone Label:", 5, 0));
  Field zone = text(Zone_Field, 5, 1);
  zone.max_length = 2;
  d.fields.push_back(zone);
  Field radio;
  radio.id = Vector_Radio;
  radio.kind = Field_Kind::Radio_Group;
  radio.items = {"Polar Vector", "Axial Vector"};
  radio.row = 6;
  radio.column = 0;
  radio.column_span = 2;
  d.fields.push_back(radio);
  d.fields.push_back(box(Full_Irreps_Box, "Use Full Physically Irreps (PIR_data.txt)", 6, 2));
  d.fields.push_back(label(1019, "Number of Atoms:", 7, 0));
  Field count;
  count.id = Atom_Count_Field;
  count.kind = Field_Kind::Integer;
  count.minimum = 0;
  count.maximum = Max_Form_Atoms;
  count.step = 1;
  count.row = 7;
  count.column = 1;
  d.fields.push_back(count);
  d.fields.push_back(box(Sublattice_Box, "Explicit Sublattices", 7, 2));
  d.fields.push_back(box(Cell_Box, "Atoms in unit cell", 7, 3));
  Field atoms;
  atoms.id = Atom_Grid;
  atoms.kind = Field_Kind::Grid;
  atoms.row = 8;
  atoms.column = 0;
  atoms.column_span = 4;
  atoms.enabled = false;
  atoms.columns = {{"Symbol", wk::Cell_Kind::Text, -1, {}, true, 60},
                   {"x/a", wk::Cell_Kind::Real, 5, {}, true, 60},
                   {"y/a", wk::Cell_Kind::Real, 5, {}, true, 60},
                   {"z/a", wk::Cell_Kind::Real, 5, {}, true, 60}};
  d.fields.push_back(atoms);
  d.fields.push_back(button(Help_Button, "Help", 9, 3));
  return d;
}

int GQuendal_Main(const std::vector<std::string>& arguments) {
  GQuendal_State& s = State();
  s = GQuendal_State{};
  if (!arguments.empty()) {
    const std::string a = arguments[0].substr(0, 250);
    if (a.find('.') != std::string::npos) {
      s.Path_Without_Extension = a.substr(0, a.find('.'));
      const auto sep = s.Path_Without_Extension.rfind(s.Dir_Separator);
      s.Code_Of_Files = sep == std::string::npos ? s.Path_Without_Extension : s.Path_Without_Extension.substr(sep + 1);
    }
  }
  using wk::Item;
  using wk::Popup;
  using wk::Separator;
  wk::Root_Window_Layout layout;
  layout.title = std::string(Program_Title);
  layout.left = 15;
  layout.top = 15;
  // The form decides the window's size; the user cannot change it.
  layout.fixed_size = true;
  layout.menu = {Popup("&File", {Item(New_Command, "New", "New Data"),
                                 Item(Open_Command, "Open...", "Open file"), Separator(),
                                 Item(Save_Command, "Save", "Save data"),
                                 Item(Save_As_Command, "Save as ...", "Save data as..."),
                                 Separator(), Item(Exit_Item, "Exit", "Exit of the  program")}),
                 Item(Run_Command, "&Run", "Run Calculations"),
                 Popup("Re&sults", {Item(Qdl_Command, "QDL Files", "View a QDL extension files"),
                                    Item(Zk_Command, "ZK Files", "View a ZK extenxion files")}),
                 Item(Help_Command, "&Help", "Help"),
                 Item(Exit_Top, "E&xit", "Quit of the Program")};
  wk::Tool_Bar bar;
  bar.image_size = 16;
  bar.buttons = {{New_Command, "New Data"},
                 {Open_Command, "Open File"},
                 {Save_Command, "Save data on File"},
                 {Save_As_Command, "Save Data File as..."},
                 {0, ""},
                 {Run_Command, "Run Quendal program"},
                 {.command = View_Command, .tip = "View results of Quendal calculations", .hint = "View Calculations"},
                 {0, ""},
                 {Help_Command, "Help"},
                 {Edit_Command, "Edit current input file"},
                 {0, ""},
                 {Exit_Top, "Quit of program"}};
  const wk::Colour files{40, 90, 170}, run{40, 130, 60}, help{120, 60, 150}, quit{170, 60, 40};
  wk::Set_Lettered_Pictures(bar, {{"N", files}, {"O", files}, {"S", files}, {"SA", files},
                                  {"R", run}, {"V", run}, {"?", help}, {"Ed", help}, {"E", quit}});
  layout.tool_bars = {bar};
  layout.status_parts = {6000, 3000};
  wk::Open_Root_Window(layout);
  if (const char* k = std::getenv("KESTRANO")) s.Installation_Directory = k;
  wk::Load_Dialog(Form_Layout());
  wk::Embed_Dialog(Form_Dialog, 0);
  wk::Set_Field_Choice(Form_Dialog, Vector_Radio, 1);
  wk::Set_Field_Integer(Form_Dialog, Atom_Count_Field, 0);
  wk::Set_Grid_Rows(Form_Dialog, Kvec_Grid, 1);
  wk::Set_Grid_Row_Label(Form_Dialog, Kvec_Grid, 1, "K-Vector");
  Set_Start_Atom_Rows();
  wk::Set_Field_Text(Form_Dialog, Directory_Field, fs::current_path().string());
  Read_Smb_File();
  bool done = false;
  while (!done) {
    const wk::Message m = wk::Wait_Message();
    switch (m.kind) {
      case wk::Message_Kind::Menu_Command:
        switch (m.value) {
          case Run_Command:
            Get_Form_Values();
            if (!s.Form_Error && Write_Smb_File()) Run_Quendal();
            break;
          case Help_Command:
            Help();
            break;
          case Exit_Top:
          case Exit_Item:
            done = true;
            break;
          case New_Command:
            Reset_All();
            Put_Form_Values();
            break;
          case Open_Command:
            Open_File();
            break;
          case Qdl_Command:
          case View_Command:
            Show_Text_File("qdl");
            break;
          case Save_Command:
            Get_Form_Values();
            if (!s.Form_Error) Write_Smb_File();
            break;
          case Save_As_Command:
            Get_Form_Values();
            if (!s.Form_Error) Save_As();
            break;
          case Zk_Command:
            Show_Text_File("zk");
            break;
          case Edit_Command:
            Show_Text_File("smb");
            break;
          default:
            break;
        }
        break;
      case wk::Message_Kind::Push_Button:
        if (m.value == Help_Button) {
          Help();
        } else if (m.value == Browse_Button) {
          if (const auto d = wk::Select_File(wk::File_Mode::Directory, "", "Select Working Directory",
                                             wk::Field_Text(Form_Dialog, Directory_Field)))
            wk::Set_Field_Text(Form_Dialog, Directory_Field, *d);
        }
        break;
      case wk::Message_Kind::Field_Changed:
        if (m.window == Form_Dialog && m.value == Atom_Count_Field)
          Set_Atom_Rows_To(static_cast<int>(wk::Field_Integer(Form_Dialog, Atom_Count_Field)));
        break;
      case wk::Message_Kind::Close_Request:
        if (m.window == 0) done = true;
        break;
      default:
        break;
    }
  }
  wk::Close_Root_Window();
  return 0;
}

}  // namespace GQuendal
