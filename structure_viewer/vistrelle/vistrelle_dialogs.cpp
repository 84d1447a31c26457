// The viewer's dialogs: layouts, filling from the scene, and the changes.
#include "vistrelle_dialogs.h"

#include <cmath>
#include <string_view>

#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Vistrelle::Dialogs {

namespace wk = Window_Kit;
using Scene_Lists::Colour;
using Scene_Lists::Vec3;
using Vtl_Scene::Scene;

namespace {

// Selected recognises the entry for a new element by comparing its trimmed text with these
// constants, so a list has to show the same wording. The atom and bond lists get their entries
// from the scene's own name functions, which must therefore agree with the first two.
constexpr const char* New_Atom = "-New atom-";
constexpr const char* New_Bond = "-New bond-";
constexpr const char* New_K = "-New k vector-";
// The options of the magnetic lattice combo, in order.
constexpr std::string_view Lattice_Letters = "PABCIRF";
constexpr const char* New_Operator = "-New operator-";
// Apply has the id of the OK button and is shared by several dialogs, so Button_Pressed has to
// look at the dialog as well to know what is applied.
constexpr int Apply = wk::OK_Button;
// The labels and the bars are matched by index, in the order red, green, blue, transparency. That
// is also the order of the components of a Colour, on which Show_Colour relies.
constexpr int Atom_Colour_Labels[] = {1121, 1122, 1123, 1104};
constexpr int Atom_Colour_Bars[] = {Field::Atom_Red, Field::Atom_Green, Field::Atom_Blue,
                                    Field::Atom_Transparency};
constexpr int Bond_Colour_Labels[] = {1159, 1160, 1161, 1162};
constexpr int Bond_Colour_Bars[] = {Field::Bond_Red, Field::Bond_Green, Field::Bond_Blue,
                                    Field::Bond_Transparency};

using K = wk::Field_Kind;

// The base of the helpers below. Page 0 is for fields outside the tabs, such as the list and its
// buttons in the atoms dialog; the tabs themselves count from 1.
wk::Field F(int id, K kind, std::string text, int row, int column, int page = 0) {
  wk::Field f;
  f.id = id;
  f.kind = kind;
  f.text = std::move(text);
  f.row = row;
  f.column = column;
  f.page = page;
  return f;
}
// The id 0 marks a text that is not addressed later. A label that has to be enabled or greyed is
// made with F and an id of its own.
wk::Field Label(std::string text, int row, int column, int page = 0) {
  return F(0, K::Label, std::move(text), row, column, page);
}
// The default limits of 1e30 either way amount to no limit. A field with a real range passes its
// own, as the box limits do with -50 and 50.
wk::Field Real(int id, int row, int column, int decimals, double step, double lo = -1e30,
               double hi = 1e30, int page = 0) {
  wk::Field f = F(id, K::Real, {}, row, column, page);
  f.decimals = decimals;
  f.step = step;
  f.minimum = lo;
  f.maximum = hi;
  return f;
}
wk::Field Track(int id, int row, int column, int hi, int page = 0) {
  wk::Field f = F(id, K::Track_Bar, {}, row, column, page);
  f.minimum = 0;
  f.maximum = hi;
  f.step = 1;
  return f;
}
wk::Field Choice(int id, K kind, std::vector<std::string> items, int row, int column,
                 int page = 0) {
  wk::Field f = F(id, kind, {}, row, column, page);
  f.items = std::move(items);
  return f;
}
wk::Field Button(int id, std::string text, int row, int column) {
  return F(id, K::Push_Button, std::move(text), row, column);
}
// Takes the field by value and hands back the changed copy, so it can be wrapped around another
// helper inside a list of fields.
wk::Field Disabled(wk::Field f) {
  f.enabled = false;
  return f;
}

// The splash picture: the program's name over a few atoms and their
// bonds, painted once per run.
int Splash_Picture() {
  // The static variable is set on the first call, and later calls return the same handle. The
  // caller takes 0 as no picture.
  static const int picture = wk::Painted_Strip(1, 420, wk::Colour{24, 40, 72}, [](int) {
    const double atoms[][2] = {{0.25, 0.32}, {0.5, 0.22}, {0.75, 0.32}, {0.5, 0.42}};
    wk::Set_Colour(wk::Colour{200, 200, 200});
    wk::Set_Line_Style(wk::Line_Style::Solid, 3);
    // The fourth point is the centre to which the other three are joined. The lines are drawn
    // before the circles, so that the filled atoms cover their ends.
    for (int i = 0; i < 3; ++i) wk::Draw_Line(atoms[i][0], atoms[i][1], atoms[3][0], atoms[3][1]);
    wk::Set_Fill(wk::Fill_Style::Solid);
    const wk::Colour colours[] = {{220, 60, 50}, {70, 160, 80}, {220, 60, 50}, {60, 110, 220}};
    for (int i = 0; i < 4; ++i) {
      wk::Set_Colour(colours[i]);
      wk::Draw_Circle(atoms[i][0], atoms[i][1], 0.05);
    }
    wk::Set_Colour(wk::White);
    wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
    wk::Set_Text_Font(wk::Font_Family::Sans, 0.12, true);
    wk::Draw_Text(0.5, 0.68, "Vistrelle");
    wk::Set_Text_Font(wk::Font_Family::Sans, 0.05);
    wk::Draw_Text(0.5, 0.82, "Ver-2.0");
  });
  return picture;
}

// A trackbar's value of a fraction (truncated to a whole percentage).
long long Percent(float x) { return static_cast<long long>(x * 100.0f); }

// The colour trackbars of a display page (red, green, blue, transparency;
// 0 to 100), greyed with their labels until a colour of its own is chosen.
void Add_Colour_Bars(std::vector<wk::Field>& fields, const int (&labels)[4], const int (&bars)[4],
                     int page) {
  const char* names[] = {"Red", "Green", "Blue", "Transparency"};
  // Takes rows 3 to 6 of the page, with names in column 2 and bars in column 3, so the page's
  // other fields in those columns have to stay above row 3.
  for (int i = 0; i < 4; ++i) {
    fields.push_back(Disabled(F(labels[i], K::Label, names[i], 3 + i, 2, page)));
    fields.push_back(Disabled(Track(bars[i], 3 + i, 3, 100, page)));
  }
}

// A display page's trackbars set from a colour (percentages, truncated),
// enabled only for a colour of its own.
void Show_Colour(int dialog, const int (&labels)[4], const int (&bars)[4], const Colour& c,
                 bool own) {
  // The bars are set whether or not they are enabled, so a colour from the table can still be read
  // off the greyed bars.
  for (int i = 0; i < 4; ++i) {
    wk::Set_Field_Integer(dialog, bars[i], Percent(c[static_cast<std::size_t>(i)]));
    wk::Enable_Field(dialog, bars[i], own);
    wk::Enable_Field(dialog, labels[i], own);
  }
}

// The way back from Percent, in steps of a hundredth: a component of 0.625 is shown as 62 and
// comes back as 0.62.
float Fraction(int dialog, int field) {
  return static_cast<float>(wk::Field_Integer(dialog, field)) / 100.0f;
}

std::string Trimmed(const std::string& t) { return std::string(ORBX_Kit::Trim(t)); }

// The selected entry of a list (0: none) and whether it is the list's
// "-New ...-" entry; no selection counts as the new entry, so that the
// first element can be inserted into an empty list.
struct Selection {
  int n = 0;
  bool is_new = true;
};
// List choices count from 1, with 0 for none. The range test stands before the text comparison and
// keeps the index inside the items. As n can be 0 when is_new is true, callers test is_new before
// they use n - 1.
Selection Selected(int dialog, int list, const char* new_entry) {
  Selection s;
  s.n = wk::Field_Choice(dialog, list);
  const auto items = wk::Field_Items(dialog, list);
  s.is_new = s.n < 1 || s.n > static_cast<int>(items.size()) ||
             Trimmed(items[static_cast<std::size_t>(s.n - 1)]) == new_entry;
  return s;
}

// The items go in first, because the choice refers to the new list.
void Set_List(int dialog, int list, const std::vector<std::string>& items, int selected) {
  wk::Set_Field_Items(dialog, list, items);
  wk::Set_Field_Choice(dialog, list, selected);
}


// Changes the state of the bars and not their values, for the moment when a colour of its own is
// chosen but no bar has been moved yet.
void Enable_Atom_Colour(bool on) {
  for (int i = 0; i < 4; ++i) {
    wk::Enable_Field(Id::Atoms, Atom_Colour_Bars[i], on);
    wk::Enable_Field(Id::Atoms, Atom_Colour_Labels[i], on);
  }
}

// Three states are told apart. Without a group the grid is emptied and the texts are left as they
// were; with operators the group is shown in full; a group without operators is marked as not
// valid.
void Refresh_Symmetry(const Scene& s) {
  const int d = Id::Symmetry;
  if (!s.Group_Set) {
    wk::Set_Grid_Rows(d, Field::Generators, 0);
    return;
  }
  const auto& g = s.Group;
  if (!g.Operators.empty()) {
    // The rows have to exist before their labels and cells are set. Rows count from 1, the
    // operators from 0.
    wk::Set_Grid_Rows(d, Field::Generators, static_cast<int>(g.Operators.size()));
    for (std::size_t i = 0; i < g.Operators.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      wk::Set_Grid_Row_Label(d, Field::Generators, row, Format_IO::Write("(I3)", row));
      wk::Set_Cell_Text(d, Field::Generators, row, 1,
                        ORBX_Space_Groups::Operator_To_Text(g.Operators[i]));
    }
    // The group is presented by its symbol, option 1, whichever way it was given, and the grid is
    // then for reading. Choosing Generators enables it again through Enable_Symbol_Or_Generators.
    wk::Enable_Field(d, Field::Generators, false);
    wk::Set_Field_Choice(d, Field::Symbol_Choice, 1);
    const std::string hm = Trimmed(g.HM_Symbol);
    // With a blank Hermann-Mauguin symbol the Hall symbol takes its place, so the input field
    // still names the group.
    wk::Set_Field_Text(d, Field::Symbol, hm.empty() ? Trimmed(g.Hall_Symbol) : hm);
    wk::Set_Field_Text(d, Field::HM_Symbol, g.HM_Symbol);
    wk::Set_Field_Text(d, Field::Hall_Symbol, g.Hall_Symbol);
    wk::Set_Field_Text(d, Field::Crystal_System, g.Crystal_System);
  } else {
    wk::Set_Field_Text(d, Field::Symbol, "--Non valid--");
    for (int f : {Field::HM_Symbol, Field::Hall_Symbol, Field::Crystal_System})
      wk::Set_Field_Text(d, f, "-NA-");
    wk::Set_Grid_Rows(d, Field::Generators, 1);
    wk::Set_Cell_Text(d, Field::Generators, 1, 1, "X,Y,Z");
  }
}

// Selects entry number Count(), the last atom, or none when there are no atoms. Refresh_Atom_Page
// reads this choice, so the list has to be filled first and the page afterwards; the bond list and
// its page follow the same order.
void Fill_Atom_List(const Scene& s) {
  Set_List(Id::Atoms, Field::Atom_List, s.Atoms.Names(), s.Atoms.Count());
}

void Fill_Bond_List(const Scene& s) {
  Set_List(Id::Bonds, Field::Bond_List, Vtl_Scene::Bond_Definition_Names(s),
           static_cast<int>(s.Bonds.size()));
}

Vec3 Read_Vec(int dialog, int x, int y, int z) {
  return {wk::Field_Real(dialog, x), wk::Field_Real(dialog, y), wk::Field_Real(dialog, z)};
}

// Just 2 stands for generators. A choice of 0, with nothing selected, therefore counts as the
// symbol and leaves one of the two inputs enabled.
void Enable_Symbol_Or_Generators(int choice) {
  const bool symbol = choice != 2;
  wk::Enable_Field(Id::Symmetry, 1007, symbol);
  wk::Enable_Field(Id::Symmetry, Field::Symbol, symbol);
  wk::Enable_Field(Id::Symmetry, 1011, !symbol);
  wk::Enable_Field(Id::Symmetry, Field::Generators, !symbol);
}

// An Insert or Delete of the magnetic operators dialog: Insert on the
// "-New operator-" entry appends the text, on an operator replaces it;
// Delete removes the selected operator (with its moment operators) or
// moment operator.  A text the library cannot read changes nothing.
Effect Edit_Magnetic_Operators(Scene& s, int button) {
  const int d = Id::Magnetic_Operators;
  // The edit is made on copies. The scene changes only if Set_Magnetic_Operators accepts the
  // result at the end, so an early return leaves it as it was.
  auto symm = s.Magnetic.Symm_Texts;
  auto msym = s.Magnetic.Msym_Texts;
  // Gives each operator a list of moment operators, empty if need be, so that one index serves
  // both vectors in the branches below.
  msym.resize(symm.size());
  const Selection op = Selected(d, Field::Symm_List, New_Operator);
  const Selection mo = Selected(d, Field::Msym_List, New_Operator);
  // Valid for a selected element only: with n = 0 the cast of -1 would give a huge index. The
  // branches below check is_new before they call it.
  const auto at = [](const Selection& sel) { return static_cast<std::size_t>(sel.n - 1); };
  int shown = op.n;
  // Trimmed before it is cut, so that leading blanks do not use up the 80 characters.
  const std::string symm_text = ORBX_Kit::Cut_Text(Trimmed(wk::Field_Text(d, Field::Symm_Text)), 80);
  const std::string msym_text = ORBX_Kit::Cut_Text(Trimmed(wk::Field_Text(d, Field::Msym_Text)), 80);
  if (button == Field::Symm_Insert) {
    if (symm_text.empty()) return Effect::None;
    if (op.is_new) {
      symm.push_back(symm_text);
      // An empty list goes in together with the operator, otherwise the later operators would be
      // paired with the wrong moment operators.
      msym.emplace_back();
      shown = static_cast<int>(symm.size());
    } else {
      symm[at(op)] = symm_text;
    }
  } else if (button == Field::Symm_Delete) {
    if (op.is_new) return Effect::None;
    symm.erase(symm.begin() + static_cast<long>(at(op)));
    msym.erase(msym.begin() + static_cast<long>(at(op)));
    // The entry shown is the one that moved up into the gap: after deleting 2 of 3 it is still 2.
    // After deleting 3 of 3 it is min(3, 2) = 2, and with the last operator gone it is 0, which
    // the refresh turns into the entry for a new one.
    shown = std::min(op.n, static_cast<int>(symm.size()));
  } else {
    // A moment operator belongs to an operator, so one has to be selected before its list can be
    // changed.
    if (op.is_new) return Effect::None;
    auto& moments = msym[at(op)];
    if (button == Field::Msym_Insert) {
      if (msym_text.empty()) return Effect::None;
      if (mo.is_new)
        moments.push_back(msym_text);
      else
        moments[at(mo)] = msym_text;
    } else {
      if (mo.is_new) return Effect::None;
      moments.erase(moments.begin() + static_cast<long>(at(mo)));
    }
  }
  // On a refusal the dialog is not refreshed either, so the text just typed stays in its field and
  // can be corrected.
  if (!Vtl_Scene::Set_Magnetic_Operators(s, symm, msym)) return Effect::None;
  Refresh_Magnetic_Operators(s, shown);
  return Effect::Scene;
}

// The selected atom changed as `change` sets its changes.
template <class Change>
Effect Write_Atom(Scene& s, Change change) {
  // The upper bound also turns away the entry after the last atom, so a display field changed
  // while a new atom is being typed in writes nothing.
  const int n = wk::Field_Choice(Id::Atoms, Field::Atom_List);
  if (n < 1 || n > s.Atoms.Count()) return Effect::None;
  Scene_Lists::Atom_Changes c;
  change(c);
  s.Atoms.Write(n, c, s.Group, s.Molecule_Mode);
  return Effect::Scene;
}

}  // namespace

// One block for each dialog: the layout is put together, loaded, and then given its starting
// values. The calls that set a value or a read-only state come after Load_Dialog, as they address
// the loaded dialog by its id. Choices and pages are numbered from 1 in the handlers, so the order
// of options and page titles here is part of their meaning.
void Load_Viewer_Dialogs() {
  using L = wk::Dialog_Layout;
  {
    L d{.id = Id::Symmetry, .title = "Symmetry..."};
    d.fields = {Choice(Field::Symbol_Choice, K::Radio_Group, {"Symbol", "Generators"}, 0, 0),
                F(1007, K::Label, "Space group symbol :", 1, 0),
                F(Field::Symbol, K::Text, "P 1", 1, 1),
                F(1011, K::Group_Box, " Generators", 2, 0),
                Label("Info", 3, 0),
                Label("Herman-Mauguin Symbol :", 4, 0),
                F(Field::HM_Symbol, K::Text, "", 4, 1),
                Label("Hall Symbol :", 5, 0),
                F(Field::Hall_Symbol, K::Text, "", 5, 1),
                Label("System :", 6, 0),
                F(Field::Crystal_System, K::Text, "", 6, 1),
                Button(Apply, "Apply", 7, 1)};
    // Index 3 is the Generators group box. A field added before it moves the index, and also the
    // place of the grid inserted below.
    d.fields[3].column_span = 2;
    wk::Field grid = F(Field::Generators, K::Grid, "", 2, 0);
    grid.column_span = 2;
    grid.lines = 30;
    grid.columns = {wk::Grid_Column{.title = "Operator", .width = 240}};
    // Goes in directly after the group box, in the same row and over the same two columns.
    d.fields.insert(d.fields.begin() + 4, grid);
    d.default_button = Apply;
    wk::Load_Dialog(d);
    // These three show what the library found for the group and are filled by Refresh_Symmetry.
    for (int f : {Field::HM_Symbol, Field::Hall_Symbol, Field::Crystal_System})
      wk::Set_Field_Read_Only(Id::Symmetry, f, true);
  }
  {
    L d{.id = Id::Box, .title = "Box limits..."};
    const char* names[] = {"Xmin", "Xmax", "Ymin", "Ymax", "Zmin", "Zmax"};
    const int ids[] = {Field::Box_Xmin, Field::Box_Xmax, Field::Box_Ymin,
                       Field::Box_Ymax, Field::Box_Zmin, Field::Box_Zmax};
    // Minimum and maximum share a row: i = 0 gives row 0 with its label in column 0 and its field
    // in column 1, i = 5 gives row 2 with columns 2 and 3.
    for (int i = 0; i < 6; ++i) {
      d.fields.push_back(Label(names[i], i / 2, 2 * (i % 2)));
      d.fields.push_back(Real(ids[i], i / 2, 2 * (i % 2) + 1, 2, 0.1, -50, 50));
    }
    d.fields.push_back(Button(Apply, "Apply", 3, 3));
    d.default_button = Apply;
    wk::Load_Dialog(d);
    // Even indices are the minima and odd ones the maxima, so the dialog starts with the limits 0
    // to 1 along the three axes.
    for (int i = 0; i < 6; ++i) wk::Set_Field_Real(Id::Box, ids[i], i % 2 ? 1.0f : 0.0f);
  }
  {
    L d{.id = Id::Cell, .title = "Cell parameters..."};
    const char* names[] = {"a", "b", "c", "alpha", "beta", "gamma"};
    const int ids[] = {Field::Cell_A,     Field::Cell_B,    Field::Cell_C,
                       Field::Cell_Alpha, Field::Cell_Beta, Field::Cell_Gamma};
    // Here the fields run down the columns: the lengths fill rows 0 to 2 on the left and the
    // angles the same rows on the right, so beta, i = 4, lands in row 1, columns 2 and 3.
    for (int i = 0; i < 6; ++i) {
      d.fields.push_back(Label(names[i], i % 3, 2 * (i / 3)));
      d.fields.push_back(Real(ids[i], i % 3, 2 * (i / 3) + 1, 4, 0, 0));
    }
    d.fields.push_back(Button(Apply, "Apply", 3, 3));
    d.default_button = Apply;
    wk::Load_Dialog(d);
  }
  {
    // The program's name and version; shown modal, its OK closes it.
    L d{.id = Id::About, .title = "About Vistrelle"};
    wk::Field ok = Button(wk::OK_Button, "OK", 3, 0);
    ok.closes = true;
    d.fields = {Label("Vistrelle Ver-2.0", 0, 0), Label("3D viewer of crystal and magnetic structures", 1, 0),
                Label("Kestrano suite", 2, 0), ok};
    d.default_button = wk::OK_Button;
    wk::Load_Dialog(d);
  }
  {
    L d{.id = Id::Axes, .title = "Axes..."};
    d.fields = {Label("x", 0, 0), Real(1041, 0, 1, 2, 0.1), Label("y", 1, 0),
                Real(1043, 1, 1, 2, 0.1), Label("z", 2, 0), Real(1062, 2, 1, 2, 0.1),
                F(1064, K::Check_Box, "Show labels", 3, 0),
                Choice(1066, K::Radio_Group, {"RGB", "Single"}, 4, 0),
                Button(1068, "Change", 4, 1)};
    wk::Load_Dialog(d);
    for (int f : {1041, 1043, 1062}) wk::Set_Field_Real(Id::Axes, f, -0.3f);
  }
  {
    // The list and its two buttons keep page 0, while the fields after them name page 1, 2 or 3 in
    // the order of the titles here.
    L d{.id = Id::Atoms, .title = "Atoms...", .pages = {"General", "Display", "Thermal par."}};
    wk::Field list = Choice(Field::Atom_List, K::List_Box, {New_Atom}, 0, 0);
    list.row_span = 4;
    d.fields = {list, Button(Field::Atom_Delete, "Delete", 0, 1),
                Button(Field::Atom_Insert, "Insert", 1, 1),
                // General
                Label("Label:", 0, 2, 1), F(Field::Atom_Label, K::Text, "", 0, 3, 1),
                Label("Symbol :", 1, 2, 1), F(Field::Atom_Symbol, K::Text, "", 1, 3, 1),
                Label("x", 2, 2, 1), Real(Field::Atom_X, 2, 3, 5, 0, -1e30, 1e30, 1),
                Label("y", 3, 2, 1), Real(Field::Atom_Y, 3, 3, 5, 0, -1e30, 1e30, 1),
                Label("z", 4, 2, 1), Real(Field::Atom_Z, 4, 3, 5, 0, -1e30, 1e30, 1),
                Label("Multiplicity :", 5, 2, 1), F(Field::Atom_Multiplicity, K::Integer, "", 5, 3, 1),
                // Display
                F(Field::Atom_Shown, K::Check_Box, "Show atom", 0, 2, 2),
                Label("Radius", 1, 2, 2), Real(Field::Atom_Radius, 1, 3, 4, 0.1, 0, 1e30, 2),
                Choice(Field::Atom_Colour_Choice, K::Radio_Group, {"From table", "User defined"},
                       2, 2, 2),
                // Thermal parameters: shown, not used
                Disabled(Choice(1086, K::Radio_Group, {"Isotropic", "Anisotropic"}, 0, 2, 3))};
    // Added to page 2, where the radius and the colour choice take rows 1 and 2 and leave the rows
    // from 3 on free.
    Add_Colour_Bars(d.fields, Atom_Colour_Labels, Atom_Colour_Bars, 2);
    const char* u[] = {"U11", "U22", "U33", "U12", "U13", "U23"};
    for (int i = 0; i < 6; ++i) {
      d.fields.push_back(Label(u[i], 1 + i, 2, 3));
      // The ids go up in twos, from 1090 for U11 to 1100 for U23.
      d.fields.push_back(Disabled(Real(1090 + 2 * i, 1 + i, 3, 4, 0, -1e30, 1e30, 3)));
    }
    d.default_button = Field::Atom_Insert;
    wk::Load_Dialog(d);
    // The multiplicity follows from the position and the group; Refresh_Atom_Page fills it in and
    // no handler reads it.
    wk::Set_Field_Read_Only(Id::Atoms, Field::Atom_Multiplicity, true);
    wk::Set_Field_Choice(Id::Atoms, Field::Atom_Colour_Choice, 1);
    wk::Set_Field_Real(Id::Atoms, Field::Atom_Radius, 1.0f);
  }
  {
    L d{.id = Id::Magnetic_Phase, .title = "Magnetic phase..."};
    wk::Field list = Choice(Field::K_List, K::List_Box, {New_K}, 1, 0);
    list.row_span = 3;
    list.column_span = 2;
    // The frame covers rows 1 to 6 and columns 0 to 2. The list, the three components and the two
    // buttons are placed inside that area, so moving one of them means checking the spans here
    // too.
    wk::Field vectors = F(1111, K::Group_Box, "Propagation vectors", 1, 0);
    vectors.row_span = 6;
    vectors.column_span = 3;
    d.fields = {Label("Lattice type :", 0, 0),
                Choice(Field::Lattice, K::Combo_Box, {"P", "A", "B", "C", "I", "R", "F"}, 0, 1),
                vectors,
                list,
                Button(Field::K_Delete, "Delete", 1, 2),
                Label("kx", 4, 0), Real(Field::K_X, 4, 1, 4, 0),
                Label("ky", 5, 0), Real(Field::K_Y, 5, 1, 4, 0),
                Label("kz", 6, 0), Real(Field::K_Z, 6, 1, 4, 0),
                Button(Field::K_Insert, "Insert", 6, 2)};
    wk::Load_Dialog(d);
  }
  {
    L d{.id = Id::Magnetic_Operators, .title = "Magnetic symmetry operators ..."};
    d.fields = {Label("SYMM", 0, 0), Choice(Field::Symm_List, K::List_Box, {}, 1, 0),
                F(Field::Symm_Text, K::Text, "", 2, 0), Button(Field::Symm_Insert, "Insert", 2, 1),
                Button(Field::Symm_Delete, "Delete", 1, 1), Label("MSYM", 3, 0),
                Choice(Field::Msym_List, K::List_Box, {}, 4, 0),
                F(Field::Msym_Text, K::Text, "", 5, 0), Button(Field::Msym_Insert, "Insert", 5, 1),
                Button(Field::Msym_Delete, "Delete", 4, 1)};
    wk::Load_Dialog(d);
  }
  {
    L d{.id = Id::Bonds, .title = "Bonds...", .pages = {"General", "Display"}};
    wk::Field list = Choice(Field::Bond_List, K::List_Box, {New_Bond}, 0, 0);
    list.row_span = 4;
    d.fields = {list, Button(Field::Bond_Delete, "Delete", 0, 1),
                Button(Field::Bond_Insert, "Insert", 1, 1),
                Label("Connect by ...", 0, 2, 1),
                Choice(Field::Bond_By, K::Radio_Group, {"Symbol", "Label"}, 0, 3, 1),
                Label("Atom 1", 1, 2, 1), F(Field::Bond_Name1, K::Text, "", 1, 3, 1),
                Label("Atom 2", 2, 2, 1), F(Field::Bond_Name2, K::Text, "", 2, 3, 1),
                Label("Min distance", 3, 2, 1), Real(Field::Bond_Dmin, 3, 3, 4, 0.1, 0, 20, 1),
                Label("Max distance", 4, 2, 1), Real(Field::Bond_Dmax, 4, 3, 4, 0.1, 0, 20, 1),
                F(Field::Bond_Shown, K::Check_Box, "Show bond", 0, 2, 2),
                Label("Radius", 1, 2, 2), Real(Field::Bond_Radius, 1, 3, 4, 0.1, 0, 1e30, 2),
                Choice(Field::Bond_Colour_Choice, K::Radio_Group, {"From atoms", "User defined"},
                       2, 2, 2)};
    Add_Colour_Bars(d.fields, Bond_Colour_Labels, Bond_Colour_Bars, 2);
    d.default_button = Field::Bond_Insert;
    wk::Load_Dialog(d);
    // Option 1, Symbol, leads to a CONN definition and option 2, Label, to a BOND definition when
    // Insert is pressed.
    wk::Set_Field_Choice(Id::Bonds, Field::Bond_By, 1);
    wk::Set_Field_Checked(Id::Bonds, Field::Bond_Shown, true);
    wk::Set_Field_Choice(Id::Bonds, Field::Bond_Colour_Choice, 1);
    // Together with the radius this gives a first bond usable starting values; the distance fields
    // accept 0 to 20.
    wk::Set_Field_Real(Id::Bonds, Field::Bond_Dmax, 2.0f);
    wk::Set_Field_Real(Id::Bonds, Field::Bond_Radius, 1.0f);
  }
  {
    L d{.id = Id::Graphics, .title = "Graphics..."};
    d.fields = {Label("Graphic quality", 0, 0), Label("Min.", 1, 0), Track(Field::Quality, 1, 1, 60),
                Label("Max.", 1, 2), Label("Shininess", 2, 0), Track(Field::Shininess, 2, 1, 128),
                Label("Specular color", 3, 0), Label("Red", 4, 0),
                Track(Field::Specular_Red, 4, 1, 100), Label("Green", 5, 0),
                Track(Field::Specular_Green, 5, 1, 100), Label("Blue", 6, 0),
                Track(Field::Specular_Blue, 6, 1, 100)};
    wk::Load_Dialog(d);
  }
  {
    L d{.id = Id::Lamp, .title = "Lamp..."};
    d.fields = {Label("Position", 0, 0), Label("X", 1, 0), Real(Field::Lamp_X, 1, 1, 2, 1),
                Label("Y", 2, 0), Real(Field::Lamp_Y, 2, 1, 2, 1), Label("Z", 3, 0),
                Real(Field::Lamp_Z, 3, 1, 2, 1), Label("Color", 4, 0), Label("Red", 5, 0),
                Track(Field::Lamp_Red, 5, 1, 100), Label("Green", 6, 0),
                Track(Field::Lamp_Green, 6, 1, 100), Label("Blue", 7, 0),
                Track(Field::Lamp_Blue, 7, 1, 100), Button(Apply, "Apply", 8, 1)};
    d.default_button = Apply;
    wk::Load_Dialog(d);
  }
  {
    L d{.id = Id::Splash, .title = "Vistrelle"};
    d.fields = {F(1199, K::Picture, "", 0, 0)};
    wk::Load_Dialog(d);
    if (const int picture = Splash_Picture()) wk::Set_Field_Bitmap(Id::Splash, 1199, picture);
  }
  {
    L d{.id = Id::Moment, .title = "Magnetic moment..."};
    // The three bars work in hundredths, so 100 stands for 1.0 in the scene's shapes.
    d.fields = {Label("Arrow length", 0, 0), Track(Field::Arrow_Length, 0, 1, 100),
                Label("Arrow width", 1, 0), Track(Field::Arrow_Width, 1, 1, 100),
                Label("Moment radius", 2, 0), Track(Field::Moment_Radius, 2, 1, 100)};
    wk::Load_Dialog(d);
  }
}

// Brings the dialogs into line with a whole scene. It writes to the fields and leaves the scene
// alone. Lists are filled before their pages, as a page shows the entry selected in its list.
void Refresh_All_Dialogs(const Scene& s) {
  Refresh_Symmetry(s);
  // Without a cell the six fields keep the numbers they had.
  if (s.Cell) {
    const auto& c = *s.Cell;
    const float v[] = {c.A, c.B, c.C, c.Alpha, c.Beta, c.Gamma};
    const int ids[] = {Field::Cell_A,     Field::Cell_B,    Field::Cell_C,
                       Field::Cell_Alpha, Field::Cell_Beta, Field::Cell_Gamma};
    for (int i = 0; i < 6; ++i) wk::Set_Field_Real(Id::Cell, ids[i], v[i]);
  }
  {
    const int ids[] = {Field::Box_Xmin, Field::Box_Xmax, Field::Box_Ymin,
                       Field::Box_Ymax, Field::Box_Zmin, Field::Box_Zmax};
    for (int i = 0; i < 6; ++i) wk::Set_Field_Real(Id::Box, ids[i], s.Box[static_cast<std::size_t>(i)]);
  }
  Fill_Atom_List(s);
  Refresh_Atom_Page(s);
  Fill_Bond_List(s);
  Refresh_Bond_Page(s);
  if (s.Magnetic.Lattice_Given) {
    // The position in the letters is the position in the combo box, less one: C is found at 3 and
    // selects option 4. A symbol that is not among the letters leaves the selection unchanged.
    const auto at = Lattice_Letters.find(s.Magnetic.Lattice_Symbol);
    if (at != std::string::npos) wk::Set_Field_Choice(Id::Magnetic_Phase, Field::Lattice, static_cast<int>(at) + 1);
  }
  Refresh_Kvector_Page(s);
  Refresh_Magnetic_Operators(s);
  const auto& sh = s.Shapes;
  const auto& light = s.View.Lighting;
  wk::Set_Field_Integer(Id::Graphics, Field::Quality, sh.User_Sphere_Slices);
  wk::Set_Field_Integer(Id::Graphics, Field::Shininess, light.Material_Shininess);
  const int spec[] = {Field::Specular_Red, Field::Specular_Green, Field::Specular_Blue};
  const int lamp[] = {Field::Lamp_Red, Field::Lamp_Green, Field::Lamp_Blue};
  const int pos[] = {Field::Lamp_X, Field::Lamp_Y, Field::Lamp_Z};
  // The three arrays run in step: index i is a colour component for the first two and an axis for
  // the third.
  for (int i = 0; i < 3; ++i) {
    wk::Set_Field_Integer(Id::Graphics, spec[i], Percent(light.Material_Specular[static_cast<std::size_t>(i)]));
    wk::Set_Field_Integer(Id::Lamp, lamp[i], Percent(light.Light_Diffuse[static_cast<std::size_t>(i)]));
    wk::Set_Field_Real(Id::Lamp, pos[i], light.Light_Position[static_cast<std::size_t>(i)]);
  }
  wk::Set_Field_Integer(Id::Moment, Field::Arrow_Width, static_cast<long long>(sh.Arrow_Head_Radius * 100));
  // The bar shows the head's share of the arrow, the rest after the shaft: a shaft of 0.75 gives
  // 25. The 1e-9 makes up for a product that falls a hair below a whole number, which truncation
  // would show as one less.
  wk::Set_Field_Integer(Id::Moment, Field::Arrow_Length,
                        static_cast<long long>((1 - sh.Arrow_Shaft_Length) * 100 + 1e-9));
  wk::Set_Field_Integer(Id::Moment, Field::Moment_Radius, static_cast<long long>(sh.Arrow_Shaft_Radius * 100 + 1e-9));
}

void Refresh_Atom_Page(const Scene& s) {
  const int d = Id::Atoms;
  // Takes the atom from the list's current choice, so a caller that changes the list has to set
  // its selection before calling this.
  const Scene_Lists::Atom_Values v = s.Atoms.Read(wk::Field_Choice(d, Field::Atom_List));
  wk::Set_Field_Text(d, Field::Atom_Label, Trimmed(v.Label));
  wk::Set_Field_Text(d, Field::Atom_Symbol, Trimmed(v.Species));
  wk::Set_Field_Real(d, Field::Atom_X, v.Position[0]);
  wk::Set_Field_Real(d, Field::Atom_Y, v.Position[1]);
  wk::Set_Field_Real(d, Field::Atom_Z, v.Position[2]);
  wk::Set_Field_Integer(d, Field::Atom_Multiplicity, v.Equivalent_Count);
  // The scene stores whether an atom is hidden and the box whether it is shown, so the value is
  // turned round here and again wherever the box is read.
  wk::Set_Field_Checked(d, Field::Atom_Shown, !v.Hidden);
  wk::Set_Field_Real(d, Field::Atom_Radius, v.Radius);
  wk::Set_Field_Choice(d, Field::Atom_Colour_Choice, v.Colour_Is_Default ? 1 : 2);
  Show_Colour(d, Atom_Colour_Labels, Atom_Colour_Bars, v.Colour_, !v.Colour_Is_Default);
}

void Refresh_Kvector_Page(const Scene& s) {
  std::vector<std::string> items;
  const auto& k = s.Magnetic.K_Vectors;
  // A vector 0.5, 0, 0.25 in first place becomes " 1-   0.500  0.000  0.250", padded to 80
  // characters. The padding is why Selected trims an entry before it compares.
  for (std::size_t i = 0; i < k.size(); ++i)
    items.push_back(ORBX_Kit::Padded_To_Width(
        Format_IO::Write("(I2,A,3F7.3)", static_cast<int>(i) + 1, "- ", k[i][0], k[i][1], k[i][2]),
        80));
  items.push_back(ORBX_Kit::Padded_To_Width(New_K, 80));
  // Selects the last entry, the one for a new vector, so the next Insert adds a vector instead of
  // replacing one.
  Set_List(Id::Magnetic_Phase, Field::K_List, items, static_cast<int>(items.size()));
}

void Refresh_Magnetic_Operators(const Scene& s, int n) {
  const int d = Id::Magnetic_Operators;
  const auto& symm = s.Magnetic.Symm_Texts;
  const int count = static_cast<int>(symm.size());
  // The entry after the last operator is valid, as it is the one for a new operator. Other numbers
  // outside the list fall back to the last operator, or to entry 1 when there is none: with two
  // operators 5 becomes 2, with none 0 becomes 1.
  if (n < 1 || n > count + 1) n = std::max(count, 1);
  const bool operator_shown = n <= count;  // not the "-New operator-" entry
  std::vector<std::string> items(symm.begin(), symm.end());
  items.push_back(New_Operator);
  Set_List(d, Field::Symm_List, items, n);
  wk::Set_Field_Text(d, Field::Symm_Text, operator_shown ? symm[static_cast<std::size_t>(n - 1)] : "");
  std::vector<std::string> moments;
  // Msym_Texts can be shorter than Symm_Texts, so its length is tested on its own. Such an
  // operator is shown without moment operators.
  if (operator_shown && static_cast<std::size_t>(n) <= s.Magnetic.Msym_Texts.size())
    moments = s.Magnetic.Msym_Texts[static_cast<std::size_t>(n - 1)];
  const int m = static_cast<int>(moments.size());
  wk::Set_Field_Text(d, Field::Msym_Text, m >= 1 ? moments.back() : "");
  moments.push_back(New_Operator);
  // Selects the last moment operator, whose text was put in the field above, or entry 1, the one
  // for a new operator, when there are none.
  Set_List(d, Field::Msym_List, moments, std::max(m, 1));
}

void Refresh_Bond_Page(const Scene& s) {
  const int d = Id::Bonds;
  const Vtl_Scene::Bond_Values v = Vtl_Scene::Get_Bond_Definition(s, wk::Field_Choice(d, Field::Bond_List));
  // The reverse of the choice made on Insert: a CONN definition shows as Symbol, a BOND definition
  // as Label.
  wk::Set_Field_Choice(d, Field::Bond_By, v.Is_Conn ? 1 : 2);
  wk::Set_Field_Text(d, Field::Bond_Name1, Trimmed(v.Name1));
  wk::Set_Field_Text(d, Field::Bond_Name2, Trimmed(v.Name2));
  wk::Set_Field_Real(d, Field::Bond_Dmin, v.Dmin);
  wk::Set_Field_Real(d, Field::Bond_Dmax, v.Dmax);
  wk::Set_Field_Checked(d, Field::Bond_Shown, !v.Hidden);
  wk::Set_Field_Real(d, Field::Bond_Radius, v.Radius);
  wk::Set_Field_Choice(d, Field::Bond_Colour_Choice, v.Colour_Given ? 2 : 1);
  Show_Colour(d, Bond_Colour_Labels, Bond_Colour_Bars, v.Colour_, v.Colour_Given);
}

// Takes the six limits together, so a change of one field also passes on the current contents of
// the other five.
void Apply_Box(Scene& s) {
  const int d = Id::Box;
  Vtl_Scene::Scene_Set_Box(
      s, {wk::Field_Real(d, Field::Box_Xmin), wk::Field_Real(d, Field::Box_Xmax),
          wk::Field_Real(d, Field::Box_Ymin), wk::Field_Real(d, Field::Box_Ymax),
          wk::Field_Real(d, Field::Box_Zmin), wk::Field_Real(d, Field::Box_Zmax)});
}

// Carries a changed field into the scene at once and returns what the caller has to bring up to
// date: the scene, the shapes, the view or nothing. Selecting a list entry just refills fields and
// returns None. Positions, labels, bonds and vectors wait for Insert, and the cell and the group
// wait for Apply; these are handled in Button_Pressed.
Effect Field_Changed(Scene& s, int dialog, int field) {
  auto& light = s.View.Lighting;
  switch (dialog) {
    case Id::Symmetry:
      Enable_Symbol_Or_Generators(wk::Field_Choice(dialog, Field::Symbol_Choice));
      return Effect::None;
    case Id::Box:
      Apply_Box(s);
      return Effect::Scene;
    case Id::Atoms:
      switch (field) {
        case Field::Atom_List:
          Refresh_Atom_Page(s);
          return Effect::None;
        case Field::Atom_Shown:
          return Write_Atom(s, [&](auto& c) { c.Hidden = !wk::Field_Checked(dialog, field); });
        case Field::Atom_Radius:
          return Write_Atom(s, [&](auto& c) { c.Radius = wk::Field_Real(dialog, field); });
        case Field::Atom_Red:
        case Field::Atom_Green:
        case Field::Atom_Blue:
        case Field::Atom_Transparency:
          // A colour is written whole, so the four bars are read whichever of them was moved.
          // Components not touched are thereby rounded to the hundredths their bars show.
          return Write_Atom(s, [&](auto& c) {
            c.Colour_ = Colour{Fraction(dialog, Field::Atom_Red), Fraction(dialog, Field::Atom_Green),
                               Fraction(dialog, Field::Atom_Blue),
                               Fraction(dialog, Field::Atom_Transparency)};
          });
        case Field::Atom_Colour_Choice:
          // Choosing a colour of its own just frees the bars. The atom keeps its colour until a
          // bar is moved and the case above writes it.
          if (wk::Field_Choice(dialog, field) == 2) {
            Enable_Atom_Colour(true);
            return Effect::None;
          } else {
            // The reset is written before the page is refreshed, so that the bars show the colour
            // from the table and are greyed again.
            const Effect e = Write_Atom(s, [](auto& c) { c.Colour_Reset = true; });
            Refresh_Atom_Page(s);
            return e;
          }
        default:
          return Effect::None;
      }
    case Id::Magnetic_Phase:
      if (field == Field::Lattice) {
        const int n = wk::Field_Choice(dialog, field);
        if (n < 1 || n > static_cast<int>(Lattice_Letters.size())) return Effect::None;
        Vtl_Scene::Set_Magnetic_Lattice(s, Lattice_Letters[static_cast<std::size_t>(n - 1)]);
        return Effect::Scene;
      }
      if (field == Field::K_List) {
        const Selection k = Selected(dialog, Field::K_List, New_K);
        // On the entry for a new vector the three fields are left alone, so the numbers of the
        // vector selected before can serve as a start. The second test keeps the index inside the
        // scene's vectors.
        if (!k.is_new && k.n <= static_cast<int>(s.Magnetic.K_Vectors.size())) {
          const Vec3& v = s.Magnetic.K_Vectors[static_cast<std::size_t>(k.n - 1)];
          wk::Set_Field_Real(dialog, Field::K_X, v[0]);
          wk::Set_Field_Real(dialog, Field::K_Y, v[1]);
          wk::Set_Field_Real(dialog, Field::K_Z, v[2]);
        }
      }
      return Effect::None;
    case Id::Magnetic_Operators:
      if (field == Field::Symm_List) {
        // The whole dialog is filled anew, since the list of moment operators belongs to the
        // operator just selected.
        Refresh_Magnetic_Operators(s, wk::Field_Choice(dialog, field));
      } else if (field == Field::Msym_List) {
        const Selection m = Selected(dialog, field, New_Operator);
        const auto items = wk::Field_Items(dialog, field);
        wk::Set_Field_Text(dialog, Field::Msym_Text,
                           m.is_new ? std::string() : Trimmed(items[static_cast<std::size_t>(m.n - 1)]));
      }
      return Effect::None;
    case Id::Bonds:
      if (field == Field::Bond_List) Refresh_Bond_Page(s);
      return Effect::None;
    case Id::Graphics:
      if (field == Field::Quality)
        return Vtl_Scene::Set_Render_Resolution(s.Shapes, static_cast<int>(wk::Field_Integer(dialog, field)))
                   ? Effect::Shapes
                   : Effect::None;
      if (field == Field::Shininess) {
        light.Material_Shininess = static_cast<int>(wk::Field_Integer(dialog, field));
        return Effect::View;
      }
      // The index is the distance from the first id, 0 for red to 2 for blue. This needs the three
      // ids to be consecutive and in that order, and the same holds for the lamp's position and
      // colour ids below.
      if (field >= Field::Specular_Red && field <= Field::Specular_Blue) {
        light.Material_Specular[static_cast<std::size_t>(field - Field::Specular_Red)] = Fraction(dialog, field);
        return Effect::View;
      }
      return Effect::None;
    case Id::Lamp:
      if (field >= Field::Lamp_X && field <= Field::Lamp_Z) {
        light.Light_Position[static_cast<std::size_t>(field - Field::Lamp_X)] = wk::Field_Real(dialog, field);
        return Effect::View;
      }
      if (field >= Field::Lamp_Red && field <= Field::Lamp_Blue) {
        light.Light_Diffuse[static_cast<std::size_t>(field - Field::Lamp_Red)] = Fraction(dialog, field);
        return Effect::View;
      }
      return Effect::None;
    case Id::Moment: {
      const int v = static_cast<int>(wk::Field_Integer(dialog, field));
      // Stays false for a field that is none of the three and for a value the scene refuses, and
      // then no shapes have to be made again.
      bool taken = false;
      if (field == Field::Arrow_Length) taken = Vtl_Scene::Set_Arrow_Head_Length(s.Shapes, v);
      if (field == Field::Arrow_Width) taken = Vtl_Scene::Set_Arrow_Head_Radius(s.Shapes, v);
      if (field == Field::Moment_Radius) taken = Vtl_Scene::Set_Arrow_Shaft_Radius(s.Shapes, v);
      return taken ? Effect::Shapes : Effect::None;
    }
    default:
      return Effect::None;
  }
}

// Handles the buttons in two steps: Apply, whose id is shared, is sorted out by dialog, and the
// other buttons by their own ids. An Apply from a dialog without a case ends in the first step and
// does not reach the second.
Effect Button_Pressed(Scene& s, int dialog, int button) {
  if (button == Apply) {
    switch (dialog) {
      case Id::Symmetry: {
        Enable_Symbol_Or_Generators(wk::Field_Choice(dialog, Field::Symbol_Choice));
        const std::string symbol = ORBX_Kit::Cut_Text(wk::Field_Text(dialog, Field::Symbol), 80);
        if (Trimmed(symbol).empty()) return Effect::None;
        // The order matters: the group is set first, the atoms' equivalents are generated from it,
        // and the bonds and polyhedra are rebuilt from those atoms. The two pages come last, since
        // they show the new operators and the new multiplicity.
        Vtl_Scene::Scene_Set_SpaceGroup(s, Trimmed(symbol));
        s.Atoms.Regenerate_All(s.Group, s.Molecule_Mode);
        Vtl_Scene::Rebuild_Bonds_And_Polyhedra(s);
        Refresh_Symmetry(s);
        Refresh_Atom_Page(s);
        return Effect::Scene;
      }
      case Id::Box:
        Apply_Box(s);
        return Effect::Scene;
      case Id::Cell:
        Vtl_Scene::Scene_Set_Cell(
            s, Read_Vec(dialog, Field::Cell_A, Field::Cell_B, Field::Cell_C),
            Read_Vec(dialog, Field::Cell_Alpha, Field::Cell_Beta, Field::Cell_Gamma));
        // The distances between atoms depend on the cell, so the pairs that fall within a bond's
        // limits have to be found again.
        Vtl_Scene::Rebuild_Bonds_And_Polyhedra(s);
        return Effect::Scene;
      case Id::Lamp:
        s.View.Lighting.Light_Position = Read_Vec(dialog, Field::Lamp_X, Field::Lamp_Y, Field::Lamp_Z);
        return Effect::View;
      default:
        return Effect::None;
    }
  }
  switch (button) {
    case Field::Atom_Delete: {
      const int n = wk::Field_Choice(dialog, Field::Atom_List);
      // No selection, nothing to remove. Otherwise the bonds and polyhedra are rebuilt without the
      // atom, and the list is refilled before the page, which then shows the last atom left.
      if (n == 0) return Effect::None;
      s.Atoms.Remove(n);
      Vtl_Scene::Rebuild_Bonds_And_Polyhedra(s);
      Fill_Atom_List(s);
      Refresh_Atom_Page(s);
      return Effect::Scene;
    }
    case Field::Atom_Insert: {
      const Selection a = Selected(dialog, Field::Atom_List, New_Atom);
      // Ten characters for a label and two for a species; longer input is cut and not refused.
      const std::string label = ORBX_Kit::Cut_Text(wk::Field_Text(dialog, Field::Atom_Label), 10);
      const std::string species = ORBX_Kit::Cut_Text(wk::Field_Text(dialog, Field::Atom_Symbol), 2);
      const Vec3 x = Read_Vec(dialog, Field::Atom_X, Field::Atom_Y, Field::Atom_Z);
      const float radius = wk::Field_Real(dialog, Field::Atom_Radius);
      if (a.is_new) {
        // A new atom needs both names. With one of them blank nothing is added and the typed
        // values stay in the dialog.
        if (Trimmed(label).empty() || Trimmed(species).empty()) return Effect::None;
        Vtl_Scene::Atom_List_Append(s, label, species, x, radius,
                                    !wk::Field_Checked(dialog, Field::Atom_Shown), std::nullopt);
      } else {
        Scene_Lists::Atom_Changes c;
        c.Label = label;
        c.Species = species;
        c.Position = x;
        c.Radius = radius;
        // The colour is reset only with "From table" chosen. A colour of its own needs nothing
        // here, nor does the Show atom box, because Field_Changed has written both already.
        c.Colour_Reset = wk::Field_Choice(dialog, Field::Atom_Colour_Choice) == 1;
        s.Atoms.Write(a.n, c, s.Group, s.Molecule_Mode);
      }
      Vtl_Scene::Rebuild_Bonds_And_Polyhedra(s);
      Fill_Atom_List(s);
      Refresh_Atom_Page(s);
      return Effect::Scene;
    }
    case Field::Bond_Insert: {
      // Insert adds a definition and does not change a selected one: to alter a bond it is deleted
      // and inserted anew.
      if (!Selected(dialog, Field::Bond_List, New_Bond).is_new) return Effect::None;
      const float radius = wk::Field_Real(dialog, Field::Bond_Radius);
      const bool hidden = !wk::Field_Checked(dialog, Field::Bond_Shown);
      const std::string n1 = ORBX_Kit::Cut_Text(wk::Field_Text(dialog, Field::Bond_Name1), 10);
      const std::string n2 = ORBX_Kit::Cut_Text(wk::Field_Text(dialog, Field::Bond_Name2), 10);
      const float dmin = wk::Field_Real(dialog, Field::Bond_Dmin),
                  dmax = wk::Field_Real(dialog, Field::Bond_Dmax);
      if (wk::Field_Choice(dialog, Field::Bond_By) == 2)
        Vtl_Scene::Add_Bond_Definition(s, n1, n2, dmin, dmax, radius, hidden, std::nullopt);
      else
        Vtl_Scene::Add_Conn_Definition(s, n1, n2, dmin, dmax, radius, hidden, std::nullopt);
      // Runs once the definition is in the scene, so that the polyhedra are made from the bonds as
      // they now are. Delete does the same after taking a definition out.
      Vtl_Scene::Poly_List_Rebuild_All(s);
      Fill_Bond_List(s);
      Refresh_Bond_Page(s);
      return Effect::Scene;
    }
    case Field::Bond_Delete: {
      const int n = wk::Field_Choice(dialog, Field::Bond_List);
      if (n == 0) return Effect::None;
      Vtl_Scene::Delete_Bond_Definition(s, n);
      Vtl_Scene::Poly_List_Rebuild_All(s);
      Fill_Bond_List(s);
      Refresh_Bond_Page(s);
      return Effect::Scene;
    }
    case Field::Symm_Insert:
    case Field::Symm_Delete:
    case Field::Msym_Insert:
    case Field::Msym_Delete:
      return Edit_Magnetic_Operators(s, button);
    case Field::K_Insert: {
      const Selection k = Selected(dialog, Field::K_List, New_K);
      const Vec3 v = Read_Vec(dialog, Field::K_X, Field::K_Y, Field::K_Z);
      // Replaces the selected vector, or adds one on the last entry. The refresh then selects that
      // last entry, so pressing Insert twice after editing a vector changes it first and appends a
      // copy the second time.
      if (k.is_new)
        Vtl_Scene::Add_K_Vector(s, v);
      else
        Vtl_Scene::Set_K_Vector(s, k.n, v);
      Refresh_Kvector_Page(s);
      return Effect::Scene;
    }
    case Field::K_Delete: {
      const Selection k = Selected(dialog, Field::K_List, New_K);
      // Covers an empty selection as well, as Selected reports n = 0 as the new entry; the number
      // passed on is therefore that of a listed vector.
      if (k.is_new) return Effect::None;
      Vtl_Scene::Delete_K_Vector(s, k.n);
      Refresh_Kvector_Page(s);
      return Effect::Scene;
    }
    default:
      return Effect::None;
  }
}

}  // namespace Vistrelle::Dialogs
