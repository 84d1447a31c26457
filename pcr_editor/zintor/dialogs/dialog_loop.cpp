// The loop of a dialog with buttons that act and leave it open, and its
// navigation buttons.
#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"
#include "zintor/zintor.h"

namespace Zintor::Dialogs {

namespace wk = Window_Kit;

// Runs a loaded dialog until OK, Cancel or a return of 0, and gives that value back; unloading is
// left to the caller, which may call this again on the same dialog. Other buttons are handled here
// and the dialog resumes. field_changed and help may be empty, but button_pressed is called
// without a test, and an empty std::function throws when called.
int Run_Dialog_Steps(int dialog, const std::function<void(const wk::Message&)>& field_changed,
                     const std::function<void(int button)>& button_pressed,
                     const std::function<void()>& help) {
  for (;;) {
    // The callback's result is true only for a push button, so that field and page changes are
    // handled while the dialog goes on running.
    const int button = wk::Run_Dialog(dialog, [&](const wk::Message& m) {
      if (m.kind == wk::Message_Kind::Push_Button) return true;
      if ((m.kind == wk::Message_Kind::Field_Changed || m.kind == wk::Message_Kind::Page_Changed) &&
          field_changed)
        field_changed(m);
      return false;
    });
    if (button == wk::OK_Button || button == wk::Cancel_Button || button == 0) return button;
    // A dialog's own help action goes first; without one, the topic is looked up by the dialog's
    // id.
    if (button == Help_Button && help) help();
    else if (button == Help_Button) Show_Help_Topic(Help_Topic(dialog));
    else button_pressed(button);
  }
}

// Looks up the help page for a dialog id. An id with no entry gets the index page, so a new dialog
// has working help before it has a topic. Two ids may share a page, but an id can have only one:
// std::map keeps a single entry per key and drops a duplicate without notice.
std::string Help_Topic(int dialog) {
  // Built on the first call and kept for the rest of the run; it is only read afterwards.
  static const std::map<int, std::string> topics = {
      {General_Dialog, "dialog_general.htm"},
      {Patterns_Dialog, "dialog_patterns.htm"},
      {Phases_Dialog, "dialog_phases.htm"},
      {Refinement_Dialog, "dialog_refinement.htm"},
      {Structure_Atoms_Dialog, "dialog_refphaatm1.htm"},
      {Cone_Atoms_Dialog, "dialog_refphaatm4.htm"},
      {118, "dialog_patbackground.htm"},
      {119, "dialog_patexcludereg.htm"},
      {127, "dialog_refpatbackground.htm"},
      {128, "dialog_refpatbackground.htm"},
      {Geometry_Dialog, "dialog_patgeometry.htm"},
      {Instrumental_Dialog, "dialog_refpatinstrum.htm"},
      {Profile_Dialog, "dialog_refphapatprofile.htm"},
      {Profile_Data_Dialog, "dialog_patdatafile.htm"},
      {Symmetry_Dialog, "dialog_phasymmetry.htm"},
      {Contribution_Dialog, "dialog_phapatcontrib.htm"},
      {Constraints_Dialog, "dialog_constraints.htm"},
      {Parameter_Choice_Dialog, "dialog_constraints.htm"},
      {Output_Dialog, "dialog_output.htm"},
      {Restraints_Dialog, "dialog_restraints.htm"},
      {Microstructure_Dialog, "dialog_refphapatmicrostruct.htm"},
      {Intensities_Dialog, "dialog_refphapatintensities.htm"},
      {Shifts_Dialog, "dialog_refphapatshifts.htm"},
      {Micro_Absorption_Dialog, "dialog_refpatmicroabs.htm"},
      {Propagation_Vectors_Dialog, "dialog_refphapropvec.htm"},
      {Further_Parameters_Dialog, "dialog_refphapatfurther.htm"},
      {SA_Options_Dialog, "dialog_simann.htm"},
      {Scattering_Sets_Dialog, "dialog_patscatterform.htm"},
      {Magnetic_Atoms_Dialog, "dialog_refphaatm2.htm"},
      {Rigid_Atoms_Dialog, "dialog_refphaatm3.htm"},
      {Form_Factor_Atoms_Dialog, "dialog_refphaatm5.htm"},
      {Displacement_Atoms_Dialog, "dialog_refphaatm6.htm"}};
  const auto t = topics.find(dialog);
  return t == topics.end() ? "index.htm" : t->second;
}

// Shows a page with the configured browser command if there is one, and otherwise through the
// window kit.
void Show_Help_Topic(std::string_view topic) {
  // Works on a copy, so trimming the blanks at its end leaves the editor's setting alone. No
  // separator is added before the topic: the folder has to end with its own, as "help/" and
  // "index.htm" give "help/index.htm".
  std::string folder = Editor().help_dir;
  while (!folder.empty() && folder.back() == ' ') folder.pop_back();
  const std::string page = folder + std::string(topic);
  if (!Editor().help_browser.empty()) {
    std::vector<std::string> words = Command_Words(Editor().help_browser);
    // The page is added after the command has been split, so blanks in the folder's name do not
    // break it into several words.
    words.push_back(page);
    Start_Command(words, false);
    // The window kit is not tried after a browser command, whatever became of that command.
    return;
  }
  if (wk::Show_Help(page) == 0) ORBX_Messages::Show_Error_Box("The help page " + page + " cannot be shown");
}

// Adds a Help button to the layout unless it already has one, then loads it. The layout is taken
// by value, so the caller's own copy does not gain the button.
void Load_Dialog_With_Help(wk::Dialog_Layout layout) {
  int last_row = 0;
  bool has_help = false;
  for (const wk::Field& f : layout.fields) {
    // A field's last row counts its span: one in row 3 spanning 2 rows ends in row 4. The Help
    // button then goes one row below the lowest field, so the other buttons must be in the layout
    // before this call.
    last_row = std::max(last_row, f.row + f.row_span - 1);
    has_help = has_help || f.id == Help_Button;
  }
  if (!has_help)
    layout.fields.push_back({.id = Help_Button, .kind = wk::Field_Kind::Push_Button, .text = "Help",
                             .row = last_row + 1});
  wk::Load_Dialog(layout);
}

// Makes n pairs of a value column and an untitled check box, numbered from first. Prefix "C" with
// n = 9 and first = 1 gives C1 to C9 in 18 columns, C1 in column 1 and C9 in column 17. Callers
// find values by this odd and even pattern, so a column must not be put between the two of a pair.
std::vector<wk::Grid_Column> Value_Box_Pairs(const std::string& prefix, int n, int first) {
  std::vector<wk::Grid_Column> c;
  for (int k = first; k < first + n; ++k) {
    c.push_back({.title = prefix + std::to_string(k), .kind = wk::Cell_Kind::Real, .decimals = 5});
    c.push_back({.title = "", .kind = wk::Cell_Kind::Check_Box});
  }
  return c;
}

// The same pairing as Value_Box_Pairs, with given titles in place of numbered ones.
std::vector<wk::Grid_Column> Value_Box_Columns(std::initializer_list<const char*> titles, int decimals) {
  std::vector<wk::Grid_Column> c;
  for (const char* t : titles) {
    c.push_back({.title = t, .kind = wk::Cell_Kind::Real, .decimals = decimals});
    c.push_back({.title = "", .kind = wk::Cell_Kind::Check_Box});
  }
  return c;
}

// Four single columns come first, so the first pair, X, starts at column 5 and Occ is in column
// 13, 14 columns in all. The magnetic atoms dialog uses these column numbers directly and must
// change with this list.
std::vector<wk::Grid_Column> Magnetic_Atom_Columns() {
  std::vector<wk::Grid_Column> c = {{.title = "Label"}, {.title = "Ntyp"},
                                    {.title = "Mag. Rot.", .kind = wk::Cell_Kind::Integer},
                                    {.title = "Prog. Vec.", .kind = wk::Cell_Kind::Integer}};
  for (wk::Grid_Column& v : Value_Box_Columns({"X", "Y", "Z", "B", "Occ"})) c.push_back(v);
  return c;
}

// Takes two rows, row for these buttons and row + 1 for OK and Cancel. The ids 1342 and 1343 are
// the ones dialogs test for in their button handlers.
void Add_Code_Buttons(wk::Dialog_Layout& layout, int row) {
  using K = wk::Field_Kind;
  layout.fields.push_back({.id = 1342, .kind = K::Push_Button, .text = "Refine All", .row = row});
  layout.fields.push_back({.id = 1343, .kind = K::Push_Button, .text = "Fix All", .row = row, .column = 1});
  Add_OK_Cancel(layout, row + 1);
}

// Both buttons are marked as closing, unlike the action buttons, and OK becomes the default button
// of the layout.
void Add_OK_Cancel(wk::Dialog_Layout& layout, int row) {
  using K = wk::Field_Kind;
  layout.fields.push_back({.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = row, .closes = true});
  layout.fields.push_back({.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = row,
                           .column = 1, .closes = true});
  layout.default_button = wk::OK_Button;
}

void Title_Single_Rows(int dialog, std::initializer_list<std::pair<int, const char*>> titles) {
  for (const auto& [grid, title] : titles) {
    // Only an empty grid is given a row, so one that already has rows keeps them. The row must
    // exist before it is labelled.
    if (wk::Grid_Rows(dialog, grid) < 1) wk::Set_Grid_Rows(dialog, grid, 1);
    wk::Set_Grid_Row_Label(dialog, grid, 1, title);
  }
}

// An integer field that moves in steps of 1 from 0 to maximum, so a count cannot go below zero.
wk::Field Count_Spinner(int id, int row, int column, int maximum) {
  return {.id = id, .kind = wk::Field_Kind::Integer, .row = row, .column = column, .minimum = 0,
          .maximum = static_cast<double>(maximum), .step = 1};
}

// The columns are taken by value and moved into the field, which avoids a second copy.
wk::Field Grid_Field(int id, int row, int span, int lines, std::vector<wk::Grid_Column> columns) {
  return {.id = id, .kind = wk::Field_Kind::Grid, .row = row, .column_span = span, .lines = lines,
          .columns = std::move(columns)};
}

// Adds the atom buttons in one row, with OK and Cancel in the row below.
void Add_Atom_Buttons(wk::Dialog_Layout& layout, int row, bool betas) {
  using K = wk::Field_Kind;
  int column = 0;
  // The first entry names std::pair so that the type of the list can be deduced; the others take
  // their type from it.
  for (const auto& [id, text] : {std::pair{1269, "Refine Positions"}, {1509, "Refine B_iso"},
                                 {1510, "Refine B_aniso"}, {1343, "Fix All"}}) {
    // Skipping comes before column is advanced, so no gap is left: "Fix All" is in column 3 with
    // the betas and in column 2 without them.
    if (id == 1510 && !betas) continue;
    layout.fields.push_back({.id = id, .kind = K::Push_Button, .text = text, .row = row, .column = column++});
  }
  Add_OK_Cancel(layout, row + 1);
}

namespace {

// The navigation buttons, the words of their names and their captions.
struct Navigation_Button {
  int id;
  const char* verb;
  int caption_id;
  const char* caption;
};
// The position in this table is the k of Paint_Navigation and Navigation_Picture, so moving an
// entry also means moving its case in the switch there.
constexpr Navigation_Button Navigation_Buttons[] = {
    {First_Button, "First", 1057, "Initial"},     {Previous_Button, "Previous", 1021, "Previous"},
    {Add_Button, "Add", 1012, "Add"},             {Delete_Button, "Delete", 1013, "Del"},
    {Next_Button, "Next", 1014, "Next"},          {Last_Button, "Last", 1056, "Last"}};
constexpr int Navigation_Picture_Side = 24;
constexpr wk::Colour Navy{0, 0, 128};

// The picture of navigation button k (0 to 5, in the order above) in the
// units of its square: a bar, a triangle or two, a plus or a minus.
void Paint_Navigation(int k) {
  wk::Set_Colour(Navy);
  wk::Set_Fill(wk::Fill_Style::Solid);
  // An isosceles triangle from 0.2 to 0.8 in height, its tip halfway at 0.5. A tip smaller than
  // the base points to lower x, as for the first and previous buttons; a larger one points the
  // other way.
  const auto triangle = [](double tip, double base) {
    const double x[] = {base, base, tip}, y[] = {0.2, 0.8, 0.5};
    wk::Draw_Polygon(x, y);
  };
  // The corners go round the rectangle in order; listed row by row, the outline would cross
  // itself.
  const auto bar = [](double x0, double x1, double y0, double y1) {
    const double x[] = {x0, x1, x1, x0}, y[] = {y0, y0, y1, y1};
    wk::Draw_Polygon(x, y);
  };
  switch (k) {
    // The bar ends at 0.3, exactly where the tip of the triangle starts, so the two shapes touch.
    case 0: bar(0.2, 0.3, 0.2, 0.8); triangle(0.3, 0.8); break;
    case 1: triangle(0.25, 0.75); break;
    // Two bars 0.16 thick cross at the centre to make the plus; the minus of the next case is the
    // first of them alone.
    case 2: bar(0.2, 0.8, 0.42, 0.58); bar(0.42, 0.58, 0.2, 0.8); break;
    case 3: bar(0.2, 0.8, 0.42, 0.58); break;
    case 4: triangle(0.75, 0.25); break;
    default: triangle(0.7, 0.2); bar(0.7, 0.8, 0.2, 0.8); break;
  }
}

// The bitmap of navigation button k, painted once for the run.
int Navigation_Picture(int k) {
  // Static, so the handles last between calls; they start at 0, which marks a picture not yet
  // painted. k is not checked and must be 0 to 5.
  static int bitmaps[std::size(Navigation_Buttons)] = {};
  int& b = bitmaps[static_cast<std::size_t>(k)];
  // A stored handle is used again only while its bitmap still exists; otherwise the picture is
  // painted anew and the handle replaced.
  if (b > 0 && wk::Bitmap_Exists(b)) return b;
  b = wk::Painted_Strip(1, Navigation_Picture_Side, wk::White, [k](int) { Paint_Navigation(k); });
  return b;
}

}  // namespace

// Takes two rows: the buttons in row and their captions in row + 1, both in columns 0 to 5. With
// item "Phase" the first button's text is "First Phase".
void Add_Navigation_Buttons(wk::Dialog_Layout& layout, int row, const std::string& item) {
  int column = 0;
  for (const Navigation_Button& b : Navigation_Buttons) {
    layout.fields.push_back({.id = b.id, .kind = wk::Field_Kind::Push_Button,
                             .text = std::string(b.verb) + " " + item, .row = row,
                             .column = column});
    layout.fields.push_back({.id = b.caption_id, .kind = wk::Field_Kind::Label, .text = b.caption,
                             .row = row + 1, .column = column});
    ++column;
  }
}

// Puts the pictures on the buttons and colours the captions to match. It finds the fields by id in
// the dialog, so the layout must have been through Add_Navigation_Buttons.
void Show_Navigation_Pictures(int dialog) {
  for (int k = 0; k < static_cast<int>(std::size(Navigation_Buttons)); ++k) {
    const Navigation_Button& b = Navigation_Buttons[k];
    wk::Set_Field_Bitmap(dialog, b.id, Navigation_Picture(k));
    wk::Set_Field_Type(dialog, b.caption_id, 0.0, false, Navy);
  }
}

// Gives the item to show after a navigation button, counted from 1 and held at the ends: from 3 of
// 5, Previous gives 2 and Next 4, while Next from 5 stays at 5. Other buttons, Add and Delete
// among them, give no value, so the caller can tell them apart. It expects at least one item,
// since First gives 1 whatever the count.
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
