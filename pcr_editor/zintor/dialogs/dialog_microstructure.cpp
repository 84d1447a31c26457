// The size and strain broadening of a phase in a pattern: its size-strain
// formulation, strain model and size model, and the parameters each uses,
// with their refinement codes.  The coefficient names of the Laue-class
// models are the words of the comment lines the control file writes above
// them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/control_file/microstructure_labels.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
namespace msg = ORBX_Messages;

constexpr int D = Microstructure_Dialog;
// Run's message handler uses these field numbers as case labels and Layout gives them to the
// fields, so the two must agree and no two may be equal.
constexpr int Model_Combo = 1413, Strain_Combo = 1310, Size_Combo = 1255, Strain_Class = 1392,
              Size_Class = 1393;
constexpr int Str_Grid = 1385, Xi_Grid = 1414, Axial_Grid = 1247, Additional_Grid = 1398,
              Quartic_Grid = 1402, Platelet_Grid = 1294, Rules_Grid = 1387, Harmonic_Grid = 1391,
              Sz_Grid = 1394;
constexpr int Refine_All = 1342, Fix_All = 1343;
// The tabs of the strain and the size halves, and the pages: the strain's
// inner pages, then the size's.
constexpr int Half_Tabs = 1208;
// Counted from 1 because the choice of the Half_Tabs bar is compared with these values directly:
// entry 1 is the strain, entry 2 the size.
enum Half { Strain_Half = 1, Size_Half };
// The order is that of the page titles in Layout, counted from 1. Changed also works pages out
// from box entries (strain entry e opens page e - 1, size entry e page Platelet + e - 2), so a
// page put in between shifts those sums.
enum Page { Axial = 1, Additional, Quartic, Platelet, Rules, Harmonics, Generalized };
constexpr int Last_Page = Generalized;
// Pages 1 to 3 belong to the strain and 4 to 7 to the size; this holds as long as Platelet stays
// the first page of the size half.
int Half_Of(int page) { return page >= Platelet ? Size_Half : Strain_Half; }
// The fields of each half above its pages (the size half's caption has an
// id of its own so that it can be hidden apart from the strain half's).
constexpr int Strain_Fields[] = {1010, Strain_Combo, 1012, Str_Grid, 1011, Xi_Grid};
constexpr int Size_Fields[] = {1013, Size_Combo};

// Str by the entry of the model box, and back.
constexpr int Str_Of_Entry[] = {0,
                                dm::Microstructure::Models,
                                dm::Microstructure::Laue_Strain,
                                dm::Microstructure::Quadratic_Size,
                                dm::Microstructure::Laue_Strain_Quadratic_Size,
                                dm::Microstructure::Quadratic_Size_Strain};
// Starts at 1 so that the filler at index 0 is not matched. A formulation outside the list gives
// 0, on which Fill leaves the model box as it is.
int Entry_Of_Str(int str) {
  for (int e = 1; e <= 5; ++e)
    if (Str_Of_Entry[e] == str) return e;
  return 0;
}

// Columns without refine boxes, for vectors: component k stands in column k, where the paired
// grids keep value k in column 2k - 1.
std::vector<wk::Grid_Column> Plain(const std::vector<const char*>& titles) {
  std::vector<wk::Grid_Column> c;
  for (const char* t : titles) c.push_back({.title = t, .kind = wk::Cell_Kind::Real, .decimals = 4});
  return c;
}

// Builds the form without touching the document; the values come later from Fill. Fields with page
// 0 stand above the pages and are shown or hidden by Show_Half, the others go with their page.
wk::Dialog_Layout Layout(int phase, int pattern) {
  using K = wk::Field_Kind;
  char caption[64];
  std::snprintf(caption, sizeof caption, "Size / Strain Information: Phase %2d   Pattern %1d ", phase, pattern);
  std::vector<std::string> strain_classes, size_classes;
  // The box lists the classes in the order of Strain_Classes, so entry e stands for element e - 1.
  // The blank entry added after them is number 16, which Strain_Model_Of_Entry turns into 0.
  for (const Laue_Model& m : Strain_Classes()) strain_classes.push_back(m.text);
  strain_classes.push_back(" ");
  // These texts run parallel to Size_Model_Of_Entry: "-1" is entry 1 and "4/mmm" entry 11. The
  // blank is entry 12, which Changed passes over and Store refuses.
  for (const char* t : {"-1", "2/m", "-3mH", "m3", "m3m", "mmm", "6/m", "6/mmm", "-3H", "4/m", "4/mmm", " "})
    size_classes.push_back(t);
  // A rule n1 h + n2 k + n3 l = n n4 +- n5 with its size parameter.
  std::vector<wk::Grid_Column> rules;
  for (const char* t : {"n1", "n2", "n3", "n4", "n5"})
    rules.push_back({.title = t, .kind = wk::Cell_Kind::Integer});
  // Fill, Changed and Store address the rule columns by number: 1 to 5 hold n1 to n5, 6 the size
  // and 7 its refine box.
  rules.push_back({.title = "Sz", .kind = wk::Cell_Kind::Real, .decimals = 5});
  rules.push_back({.title = "", .kind = wk::Cell_Kind::Check_Box});
  auto grid = [](int id, int row, int page, std::vector<wk::Grid_Column> columns, int lines = 1) {
    return wk::Field{.id = id, .kind = K::Grid, .row = row, .column_span = 3, .page = page,
                     .lines = lines, .columns = std::move(columns)};
  };
  auto combo = [](int id, int row, int column, int page, std::vector<std::string> items) {
    return wk::Field{.id = id, .kind = K::Combo_Box, .row = row, .column = column, .page = page,
                     .items = std::move(items)};
  };
  auto label = [](int id, const char* text, int row, int page = 0) {
    return wk::Field{.id = id, .kind = K::Label, .text = text, .row = row, .page = page};
  };
  // The combo entries carry meaning by position. The model box follows Str_Of_Entry, and entries 2
  // to 4 of the strain and size boxes follow the order of their pages, with entry 1 for none.
  // Reordering any of these lists changes what Store writes.
  wk::Dialog_Layout d{
      .id = D,
      .title = caption,
      .pages = {"Axial Vector", "Additional Parameters", "Broadening model (Quartic form)",
                "Platelets Vector", "Broadening rules on reflections", "Broadening Size (SH)",
                "Generalized Size Parameters"},
      .fields = {label(1007, "Model:", 0),
                 combo(Model_Combo, 0, 1, 0,
                       {"Strain/Size parameters according to selected models",
                        "General Strain formulation", "General Size formulation",
                        "General Size and Strain formulation (Quadratic form)",
                        "General Size and Strain formulation"}),
                 {.id = Half_Tabs, .kind = K::Tab_Bar, .row = 1, .column_span = 3,
                  .items = {"Strain", "Size"}},
                 label(1010, "Model:", 2),
                 combo(Strain_Combo, 2, 1, 0,
                       {"None", "Axial Vector", "Additional Strain Parameters",
                        "Broadening Model (Quartic form)"}),
                 label(1012, "Anisotropic strain parameters", 3),
                 grid(Str_Grid, 4, 0, Value_Box_Pairs("Str", 3)),
                 label(1011, "Lorentzian strain mixing coefficient", 5),
                 grid(Xi_Grid, 6, 0,
                      {{.title = "XI", .kind = wk::Cell_Kind::Real, .decimals = 5},
                       {.title = "", .kind = wk::Cell_Kind::Check_Box}}),
                 label(1013, "Model:", 7),
                 combo(Size_Combo, 7, 1, 0,
                       {"None", "Platelets Vector Size", "Rules for Broadening on reflections",
                        "Anisotropic Lorentzian size broadening (Spherical Harmonic)"}),
                 grid(Axial_Grid, 7, Axial, Plain({"Ax1", "Ax2", "Ax3"})),
                 grid(Additional_Grid, 7, Additional, Value_Box_Pairs("Str", 12, 4)),
                 label(1027, "Laue class:", 7, Quartic),
                 combo(Strain_Class, 7, 1, Quartic, strain_classes),
                 grid(Quartic_Grid, 8, Quartic, Value_Box_Pairs("Label", 15)),
                 grid(Platelet_Grid, 7, Platelet, Plain({"V1", "V2", "V3"})),
                 grid(Rules_Grid, 7, Rules, rules, 9),
                 label(1014, "n1 H + n2 K + n3 L = n4 N + n5", 8, Rules),
                 label(1024, "Laue class:", 7, Harmonics),
                 combo(Size_Class, 7, 1, Harmonics, size_classes),
                 grid(Harmonic_Grid, 8, Harmonics, Value_Box_Pairs("Label", 9)),
                 grid(Sz_Grid, 7, Generalized, Value_Box_Pairs("Sz", 6))},
      .rows_above_pages = 8};
  Add_Code_Buttons(d, 10);
  return d;
}

// Strain-Model by the entry of the quartic class box (1 to 15), and the
// harmonic Size-Model by the entry of its box (1 to 11).
constexpr int Size_Model_Of_Entry[] = {dm::Size_Model::None,
                                       dm::Size_Model::Harmonics_Triclinic,
                                       dm::Size_Model::Harmonics_Monoclinic,
                                       dm::Size_Model::Harmonics_Trigonal_High,
                                       dm::Size_Model::Harmonics_Cubic,
                                       dm::Size_Model::Harmonics_Cubic,
                                       dm::Size_Model::Harmonics_Orthorhombic,
                                       dm::Size_Model::Harmonics_Hexagonal,
                                       dm::Size_Model::Harmonics_Hexagonal,
                                       dm::Size_Model::Harmonics_Trigonal_Low,
                                       dm::Size_Model::Harmonics_Tetragonal,
                                       dm::Size_Model::Harmonics_Tetragonal};

// Entries count from 1, elements from 0: entry 3 reads classes[2], the "1 1 2/m" setting. An entry
// below 1 or past the list, such as the blank one, gives 0 and does not index the vector.
int Strain_Model_Of_Entry(int entry) {
  const auto& classes = Strain_Classes();
  return entry >= 1 && entry <= static_cast<int>(classes.size()) ? classes[entry - 1].model : 0;
}

// One run of the dialog for one phase in one pattern. Fill copies the records into the fields,
// Changed keeps pages, titles and open cells in step with the boxes, and Store copies the fields
// back. The edited values live in the window's cells until then; the members hold just the counts
// of titled coefficients and the page of each half.
class Microstructure {
 public:
  Microstructure(int phase, int pattern) : phase_(phase), pattern_(pattern) {}

  // The dialog must be loaded before the titles and Fill, which address its fields, and it stays
  // loaded through failed attempts to store, so that what was typed is still there to be
  // corrected.
  void Run() {
    Load_Dialog_With_Help(Layout(phase_, pattern_));
    Title_Single_Rows(D, {{Str_Grid, "Coefficients"}, {Xi_Grid, "Coefficient"},
                          {Axial_Grid, "Coefficients"}, {Additional_Grid, "Coefficents"},
                          {Quartic_Grid, "Coefficients"}, {Platelet_Grid, "Coefficients"},
                          {Harmonic_Grid, "Coefficients"}, {Sz_Grid, "Coefficients"}});
    Fill();
    for (;;) {
      const int button = Run_Dialog_Steps(
          D, [&](const wk::Message& m) { Changed(m); },
          [&](int b) {
            // The words "refin" and "fixed" are the states Put_Code_Cell is given throughout, so
            // both buttons share one routine.
            if (b == Refine_All || b == Fix_All) Show_All(b == Refine_All ? "refin" : "fixed");
          });
      // Store is tried on OK alone. When it returns false the loop runs the dialog again; another
      // closing button ends the loop with nothing stored.
      if (button != wk::OK_Button || Store()) break;
    }
    wk::Unload_Dialog(D);
  }

 private:
  int phase_, pattern_;
  // Numbers of coefficients titled at present, set by Label_Strain and Label_Harmonics. Fill uses
  // them as slot counts, so labelling has to come before Put_Slots; while they are 0, no slot is
  // shown.
  int strain_n_ = 0, harmonic_n_ = 0;
  // The inner page of each half, on show while its half is.
  int page_of_[3] = {0, Axial, Platelet};

  // Chooses an inner page: at once when its half is on show, else for
  // when the half comes up.
  void Select_Page(int page) {
    page_of_[Half_Of(page)] = page;
    // Setting a page of the hidden half here would bring it up under the other half's fields, so
    // in that case the choice is just remembered for Show_Half.
    if (Half_Of(page) == wk::Field_Choice(D, Half_Tabs)) wk::Set_Dialog_Page(D, page);
  }

  // The fields and the pages of one half on show, on the page it was left
  // on; the other half's hidden.
  void Show_Half(int half) {
    for (const int f : Strain_Fields) wk::Show_Field(D, f, half == Strain_Half);
    for (const int f : Size_Fields) wk::Show_Field(D, f, half == Size_Half);
    // The order matters: the pages of the new half are shown first, then one of them is chosen,
    // and the other half's are hidden last. Thus the page on show is not among those being hidden.
    // Going to the size, pages 4 to 7 appear, the remembered one is set, then 1 to 3 go.
    for (int p = 1; p <= Last_Page; ++p)
      if (Half_Of(p) == half) wk::Show_Dialog_Page(D, p, true);
    wk::Set_Dialog_Page(D, page_of_[half]);
    for (int p = 1; p <= Last_Page; ++p)
      if (Half_Of(p) != half) wk::Show_Dialog_Page(D, p, false);
  }

  // Looked up at each call and returned by reference, so what Store assigns through it lands in
  // the document itself.
  dm::Phase_Record& Ph() const { return dm::Phase(Document(), phase_); }
  dm::Phase_Pattern_Record& Pp() const { return dm::Phase_Pattern(Document(), phase_, pattern_); }

  // Slot first + k goes to column 2k + 1 of row 1, with the refine state worked out from its code.
  // For first 21 and count 5, slots 21 to 25 fill columns 1, 3, 5, 7 and 9. Read_Slots is the way
  // back and must be given the same first slot.
  void Put_Slots(int grid, int first, int count, const Code_Number_Counts& counts) const {
    for (int k = 0; k < count; ++k)
      Put_Code_Cell(D, grid, 2 * k + 1, 1, Pp().Phase_Values[first + k],
                    counts.State(Pp().Phase_Codes[first + k]));
  }

  // Values from the odd columns into slots from `first`, codes by their
  // boxes; false when a cell cannot be read (the slots read before stay).
  bool Read_Slots(int grid, int row, int first_column, int first, int count) {
    for (int k = 0; k < count; ++k) {
      const int column = first_column + 2 * k;
      const auto v = wk::Cell_Real(D, grid, row, column);
      if (!v) return false;
      Pp().Phase_Values[first + k] = static_cast<float>(*v);
      float& code = Pp().Phase_Codes[first + k];
      // The old code is handed over along with the box, as the box says just whether the value is
      // refined, not which code number it has.
      code = Refine_Box_To_Code(wk::Cell_Checked(D, grid, row, column + 1), code);
    }
    return true;
  }

  // Of the strain model's pages only `page` can be chosen (0: none).
  static void Enable_Strain_Page(int page) {
    // Pages count from 1, so 0 matches none of the three and shuts them together.
    for (const int p : {Axial, Additional, Quartic}) wk::Enable_Dialog_Page(D, p, p == page);
  }

  // Of the size model's pages (the generalized parameters' aside) only
  // `page` can be chosen (0: none).
  static void Enable_Size_Page(int page) {
    for (const int p : {Platelet, Rules, Harmonics}) wk::Enable_Dialog_Page(D, p, p == page);
  }

  // Opens the first `used` pairs of value and box and shuts the rest up to `columns`. With used 6
  // and columns 30, columns 1 to 12 are open and 13 to 30 closed, which is also what makes
  // Show_All pass over them.
  static void Open_Pairs(int grid, int used, int columns) {
    for (int c = 1; c <= columns; ++c) wk::Enable_Cell(D, grid, 1, c, c <= 2 * used);
  }

  // Fits the quartic grid to a strain model: class box, number of columns, titles and open cells.
  // It serves Fill, where the model comes from the record, and Changed, where it comes from the
  // box. A model without names leaves the grid and strain_n_ as they were.
  void Label_Strain(int model) {
    const std::vector<std::string> names = Strain_Names(model);
    if (names.empty()) return;
    const auto& classes = Strain_Classes();
    for (std::size_t e = 0; e < classes.size(); ++e)
      if (classes[e].model == model) wk::Set_Field_Choice(D, Strain_Class, static_cast<int>(e) + 1);
    strain_n_ = static_cast<int>(names.size());
    // Twice the coefficients, at least 8: the pairs of the classes of
    // fewer than 4 stay untitled and read-only.
    wk::Set_Grid_Columns(D, Quartic_Grid, std::max(2 * strain_n_, 8));
    // Runs over the 15 pairs the grid was laid out with, not just those in use, so that titles
    // left from a class with more coefficients are blanked.
    for (int k = 1; k <= 15; ++k)
      wk::Set_Grid_Column_Label(D, Quartic_Grid, 2 * k - 1, k <= strain_n_ ? names[k - 1] : " ");
    // With 3 coefficients the grid has 8 columns, of which 1 to 6 are open; columns 7 and 8 are
    // the untitled pair.
    Open_Pairs(Quartic_Grid, strain_n_, 30);
  }

  // The counterpart of Label_Strain for the harmonics. The values in the cells are not moved when
  // the class changes: the same columns just get the titles of the new class.
  void Label_Harmonics(int model) {
    const std::vector<std::string> names = Harmonic_Names(model);
    if (names.empty()) return;
    for (int e = 1; e <= 11; ++e)
      if (Size_Model_Of_Entry[e] == std::abs(model)) {
        wk::Set_Field_Choice(D, Size_Class, e);
        // Some models stand in the table twice, and the first entry wins. Choosing "m3m" (entry 5)
        // gives the cubic model, found first at entry 4, so the box goes to "m3". What is stored
        // is the same, since both entries give one model.
        break;
      }
    harmonic_n_ = static_cast<int>(names.size());
    wk::Set_Grid_Columns(D, Harmonic_Grid, 2 * harmonic_n_);
    // Nine pairs is the longest list, that of the monoclinic class. The cubic one has 5 names, so
    // its grid gets 10 columns and the titles of pairs 6 to 9 are blanked.
    for (int k = 1; k <= 9; ++k)
      wk::Set_Grid_Column_Label(D, Harmonic_Grid, 2 * k - 1, k <= harmonic_n_ ? names[k - 1] : " ");
    Open_Pairs(Harmonic_Grid, harmonic_n_, 18);
  }

  // Sets the dialog from the records. Strain and size are handled in turn by one scheme: shut the
  // half's pages, set its box to "None", then let the branch that fits the record open its page
  // and fill its grid. The pages are brought up at the end by Show_Half.
  void Fill() {
    const dm::Phase_Record& ph = Ph();
    const dm::Phase_Pattern_Record& pp = Pp();
    const Code_Number_Counts counts;
    if (const int e = Entry_Of_Str(ph.Str)) wk::Set_Field_Choice(D, Model_Combo, e);
    // Strain.
    const bool own_strain =
        ph.Str == dm::Microstructure::Models ||
        ph.Str == dm::Microstructure::Quadratic_Size_Strain ||
        (ph.Str == dm::Microstructure::Laue_Strain && ph.Strain_Model == dm::Strain_Model::None);
    // Str1 to Str3 are shown where the formulation has them. Otherwise fixed zeros are put in,
    // which keep the cells readable for Store; it repeats this test before writing, so the zeros
    // do not replace what the slots hold.
    if (own_strain) Put_Slots(Str_Grid, dm::Phase_Slot::Str1, 3, counts);
    else
      for (int k = 0; k < 3; ++k) Put_Code_Cell(D, Str_Grid, 2 * k + 1, 1, 0.0, "fixed");
    // The mixing coefficient needs both a strain description and a profile function numbered from
    // Tch_Pseudo_Voigt up. Where the field is shut, Store leaves its slot alone.
    if ((ph.Strain_Model != dm::Strain_Model::None || ph.Str == dm::Microstructure::Laue_Strain ||
         ph.Str == dm::Microstructure::Quadratic_Size_Strain) &&
        pp.Npr >= dm::Profile::Tch_Pseudo_Voigt)
      Put_Slots(Xi_Grid, dm::Phase_Slot::Lorentz_Strain, 1, counts);
    else
      wk::Enable_Field(D, Xi_Grid, false);
    Enable_Strain_Page(0);
    wk::Set_Field_Choice(D, Strain_Combo, 1);
    // The grid of the additional parameters holds the twelve general ones
    // too; as loaded it shows nine pairs, Str4 to Str12.
    wk::Set_Grid_Columns(D, Additional_Grid, 18);
    const int str = std::abs(ph.Str);
    // The branches below go from the particular to the general: a strain model of its own is
    // tested before the case that takes what is left of the same formulation, so their order has
    // to be kept.
    if (str == dm::Microstructure::Models && ph.Strain_Model == dm::Strain_Model::Uniaxial) {
      wk::Set_Field_Choice(D, Strain_Combo, 2);
      Enable_Strain_Page(Axial);
      Select_Page(Axial);
      for (int k = 1; k <= 3; ++k) wk::Set_Cell_Real(D, Axial_Grid, 1, k, ph.Strain_Axis[k]);
    } else if (str == dm::Microstructure::Models && dm::Strain_Further_Terms(ph.Strain_Model)) {
      wk::Set_Field_Choice(D, Strain_Combo, 3);
      Enable_Strain_Page(Additional);
      Select_Page(Additional);
      // Five further terms make ten columns, filled from slots 21 to 25. Store reads the same five
      // under this formulation.
      wk::Set_Grid_Columns(D, Additional_Grid, 10);
      Put_Slots(Additional_Grid, 21, 5, counts);
    } else if (str == dm::Microstructure::Models) {
      // No further strain model: the axial page is put up as the half's page, but with its grid
      // shut. Changed does the same for entry 1 of the strain box.
      Select_Page(Axial);
      wk::Enable_Field(D, Axial_Grid, false);
    } else if (str == dm::Microstructure::Laue_Strain &&
               ph.Strain_Model != dm::Strain_Model::None) {
      wk::Set_Field_Choice(D, Strain_Combo, 4);
      Enable_Strain_Page(Quartic);
      Select_Page(Quartic);
      // Must come before Put_Slots, as it sets strain_n_, the number of slots to show, and opens
      // that many pairs.
      Label_Strain(ph.Strain_Model);
      Put_Slots(Quartic_Grid, 18, strain_n_, counts);
    } else if (str == dm::Microstructure::Laue_Strain ||
               ph.Str == dm::Microstructure::Quadratic_Size_Strain) {
      wk::Set_Field_Choice(D, Strain_Combo, 3);
      // The general parameters of the formulation of size and strain are
      // shown on their page, which takes no change.
      wk::Set_Dialog_Page_Text(D, Additional, "General Parameters");
      Enable_Strain_Page(ph.Str == dm::Microstructure::Quadratic_Size_Strain ? 0 : Additional);
      Select_Page(Additional);
      // Twelve pairs take 24 columns and slots 21 to 32. The titles are set anew because the grid
      // was laid out with its numbering starting at Str4.
      wk::Set_Grid_Columns(D, Additional_Grid, 24);
      for (int k = 1; k <= 12; ++k) wk::Set_Grid_Column_Label(D, Additional_Grid, 2 * k - 1, "Str" + std::to_string(k));
      Put_Slots(Additional_Grid, 21, 12, counts);
    }
    // Size.
    for (const int g : {Platelet_Grid, Rules_Grid, Harmonic_Grid, Size_Class, Sz_Grid})
      wk::Enable_Field(D, g, false);
    // The size grids have just been shut; the entry stays at "None" unless a branch below finds a
    // size model in the record.
    wk::Set_Field_Choice(D, Size_Combo, 1);
    const bool generalized = ph.Str == dm::Microstructure::Laue_Strain_Quadratic_Size ||
                             ph.Str == dm::Microstructure::Quadratic_Size ||
                             ph.Str == dm::Microstructure::Quadratic_Size_Strain;
    // The generalized parameters depend on the formulation, not on the size model, so their page
    // is opened and shut apart from the other three, here and when the model box changes.
    wk::Enable_Field(D, Sz_Grid, generalized);
    wk::Enable_Dialog_Page(D, Generalized, generalized);
    if (generalized) {
      Select_Page(Generalized);
      // The six parameters take slots 51 to 56. The harmonic coefficients start at slot 51 as
      // well, so the two grids look at the same values and codes.
      Put_Slots(Sz_Grid, 51, 6, counts);
    }
    const int size = ph.Size_Model;
    Enable_Size_Page(0);
    if (dm::Size_Conditions(size)) {
      wk::Set_Field_Choice(D, Size_Combo, 3);
      Enable_Size_Page(Rules);
      Select_Page(Rules);
      wk::Enable_Field(D, Rules_Grid, true);
      // The size model itself holds the number of rules, as a negative number: -3 means three
      // rules, shown in rows 1 to 3. Store writes it back the same way.
      for (int i = 1; i <= -size; ++i) {
        // The rule numbers are kept in the record as real values and are rounded for the integer
        // cells.
        for (int k = 1; k <= 5; ++k)
          wk::Set_Cell_Integer(D, Rules_Grid, i, k, std::lround(ph.Size_Cond_Values(k, i)));
        Put_Code_Cell(D, Rules_Grid, 6, i, pp.Phase_Values[dm::Phase_Slot::Size(i)],
                      counts.State(pp.Phase_Codes[dm::Phase_Slot::Size(i)]));
      }
    } else if (size == dm::Size_Model::Platelet || size == dm::Size_Model::Needle) {
      wk::Set_Field_Choice(D, Size_Combo, 2);
      Enable_Size_Page(Platelet);
      Select_Page(Platelet);
      wk::Enable_Field(D, Platelet_Grid, true);
      for (int k = 1; k <= 3; ++k) wk::Set_Cell_Real(D, Platelet_Grid, 1, k, ph.Size_Axis[k]);
    } else if (dm::Size_Harmonics(size)) {
      wk::Set_Field_Choice(D, Size_Combo, 4);
      Enable_Size_Page(Harmonics);
      Select_Page(Harmonics);
      wk::Enable_Field(D, Harmonic_Grid, true);
      wk::Enable_Field(D, Size_Class, true);
      // Sets harmonic_n_, on which the next line relies for its count.
      Label_Harmonics(size);
      Put_Slots(Harmonic_Grid, 51, harmonic_n_, counts);
    } else {
      Select_Page(Platelet);
    }
    // Has to come last: Select_Page may have only noted a page for a half, and this call shows the
    // fields and the noted page of the half the tab stands on.
    Show_Half(wk::Field_Choice(D, Half_Tabs));
  }

  void Changed(const wk::Message& m) {
    // Turns a column into its slot by integer division, so that a value and its box give the same
    // one: columns 5 and 6 both give 2, the third slot from first_slot. The first slot passed in
    // must be the one Fill used for that grid.
    const auto toggled = [&](int first_slot) {
      Refine_Box_Toggled(D, m, [&](int, int column) { return Pp().Phase_Codes[first_slot + (column - 1) / 2]; });
    };
    switch (m.value) {
      case Half_Tabs: {
        // The page the half left was on, for when it comes back.
        const int left = wk::Dialog_Page(D);
        // Read before Show_Half, which sets another page. The test keeps a page number below 1,
        // meaning none, out of the remembered pages.
        if (left >= 1) page_of_[Half_Of(left)] = left;
        Show_Half(wk::Field_Choice(D, Half_Tabs));
        break;
      }
      case Model_Combo: {
        // Entries 3, 4 and 5 are the three formulations with quadratic size, the same ones that
        // Fill and Store test by their Str values.
        const bool generalized = wk::Field_Choice(D, Model_Combo) >= 3;
        wk::Enable_Field(D, Sz_Grid, generalized);
        wk::Enable_Dialog_Page(D, Generalized, generalized);
        break;
      }
      case Strain_Combo: {
        const int e = wk::Field_Choice(D, Strain_Combo);
        // Entry 2 gives page 1 (axial), 3 gives 2 and 4 gives 3 (quartic). Entry 1, or no entry,
        // gives 0, which shuts the three pages.
        const int page = e >= 2 && e <= 4 ? e - 1 : 0;
        Enable_Strain_Page(page);
        Select_Page(page == 0 ? Axial : page);
        if (page == Axial || page == 0) wk::Enable_Field(D, Axial_Grid, page == Axial);
        if (page == Additional) wk::Enable_Field(D, Additional_Grid, true);
        if (page == Quartic)
          for (const int f : {Strain_Class, Quartic_Grid}) wk::Enable_Field(D, f, true);
        // The class box may already hold a class, so the grid is titled from it at once and does
        // not wait for the class to be chosen again.
        if (e == 4) Label_Strain(Strain_Model_Of_Entry(wk::Field_Choice(D, Strain_Class)));
        break;
      }
      case Strain_Class: Label_Strain(Strain_Model_Of_Entry(wk::Field_Choice(D, Strain_Class))); break;
      case Size_Combo: {
        const int e = wk::Field_Choice(D, Size_Combo);
        // Entry 2 gives Platelet, 3 Rules and 4 Harmonics. For entry 1 the pages are shut and, as
        // no page is selected below, the half stays on the page it had.
        Enable_Size_Page(e >= 2 && e <= 4 ? Platelet + e - 2 : 0);
        wk::Enable_Field(D, Platelet_Grid, e == 2);
        wk::Enable_Field(D, Rules_Grid, e == 3);
        wk::Enable_Field(D, Harmonic_Grid, e == 4);
        wk::Enable_Field(D, Size_Class, e == 4);
        if (e >= 2) Select_Page(Platelet + e - 2);
        if (e == 4) {
          const int c = wk::Field_Choice(D, Size_Class);
          if (c >= 1 && c <= 11) Label_Harmonics(Size_Model_Of_Entry[c]);
        }
        break;
      }
      case Size_Class: {
        const int c = wk::Field_Choice(D, Size_Class);
        if (c >= 1 && c <= 11) Label_Harmonics(Size_Model_Of_Entry[c]);
        break;
      }
      case Str_Grid: toggled(dm::Phase_Slot::Str1); break;
      case Xi_Grid: toggled(dm::Phase_Slot::Lorentz_Strain); break;
      case Additional_Grid: toggled(21); break;
      case Quartic_Grid: toggled(18); break;
      case Harmonic_Grid: case Sz_Grid: toggled(51); break;
      case Rules_Grid:
        // Here the slot follows from the row, one size for each rule, and the box is column 7;
        // changes in the other columns need no answer.
        if (m.x == 7)
          Refine_Box_Toggled(D, m, [&](int row, int) { return Pp().Phase_Codes[dm::Phase_Slot::Size(row)]; });
        break;
      default: break;
    }
  }

  // "Refine All" and "Fix All": the values of the grids in use on show.
  void Show_All(std::string_view state) {
    // Goes over the value columns, by twos from 1, or over the single column `only`. The number is
    // read from the cell and put back with the new state, so values typed but not yet stored are
    // kept. Shut grids, shut cells and empty cells are passed over, and the document is not
    // changed.
    const auto odd = [&](int grid, int columns, int rows = 1, int only = 0) {
      if (!wk::Field_Enabled(D, grid)) return;
      for (int r = 1; r <= rows; ++r)
        for (int c = only ? only : 1; c <= (only ? only : columns); c += 2)
          if (wk::Cell_Enabled(D, grid, r, c))
            if (const auto v = wk::Cell_Real(D, grid, r, c)) Put_Code_Cell(D, grid, c, r, *v, state);
    };
    const int page = wk::Dialog_Page(D);
    if (wk::Field_Choice(D, Half_Tabs) == Strain_Half) {
      odd(Str_Grid, 5);
      odd(Xi_Grid, 1);
      // This grid has 10, 18 or 24 columns depending on the formulation, so the last value column
      // is worked out: 9, 17 or 23. The others go by the widest layout and rely on the closed
      // cells being skipped.
      if (page == Additional) odd(Additional_Grid, wk::Grid_Columns(D, Additional_Grid) - 1);
      if (page == Quartic) odd(Quartic_Grid, 29);
    } else {
      // Column 6 of the nine rows; the integers beside it have no refine state.
      if (page == Rules) odd(Rules_Grid, 6, 9, 6);
      if (page == Harmonics) odd(Harmonic_Grid, 17);
      if (page == Generalized) odd(Sz_Grid, 11);
    }
  }

  // Returns false so that a check in Store can show its message and refuse in one statement, which
  // sends Run back to the dialog.
  bool Fail(const char* message) {
    msg::Show_Error_Box(message);
    return false;
  }

  // Reads the fields into the records and returns false at the first one that cannot be read. The
  // order is fixed by what depends on what: the formulation first, then the strain model, then
  // Str1 to Str3, whose use depends on both, then the size model and the generalized parameters.
  bool Store() {
    dm::Phase_Record& ph = Ph();
    dm::Phase_Pattern_Record& pp = Pp();
    const int model = wk::Field_Choice(D, Model_Combo);
    // Set before the rest because the tests below on ph.Str must see the formulation just chosen,
    // not the one the dialog was opened with.
    if (model >= 1 && model <= 5) ph.Str = Str_Of_Entry[model];
    // Held aside for now: whether these three belong in the record is known only once the strain
    // model is set below. They must be readable in any case, which the zeros put in by Fill see
    // to.
    float str[3], str_codes[3];
    for (int k = 0; k < 3; ++k) {
      const auto v = wk::Cell_Real(D, Str_Grid, 1, 2 * k + 1);
      if (!v) return Fail("Undefine Values parameters");
      str[k] = static_cast<float>(*v);
      str_codes[k] = Refine_Box_To_Code(wk::Cell_Checked(D, Str_Grid, 1, 2 * k + 2),
                                        pp.Phase_Codes[dm::Phase_Slot::Str1 + k]);
    }
    if (wk::Field_Enabled(D, Xi_Grid) && !Read_Slots(Xi_Grid, 1, 1, dm::Phase_Slot::Lorentz_Strain, 1))
      return Fail("Lorentzian Strain mixing is undefined");
    switch (wk::Field_Choice(D, Strain_Combo)) {
      case 1:
        ph.Strain_Model = dm::Strain_Model::None;
        break;
      case 2:
        ph.Strain_Model = dm::Strain_Model::Uniaxial;
        for (int k = 1; k <= 3; ++k) {
          const auto v = wk::Cell_Real(D, Axial_Grid, 1, k);
          if (!v) return Fail("Axial vector is undefined");
          ph.Strain_Axis[k] = static_cast<float>(*v);
        }
        break;
      case 3:
        // One entry, two meanings. Under the selected-models formulation it is a strain model with
        // five terms; under the others the twelve general parameters are read and no strain model
        // is set. The latter also lets Str1 to Str3 be stored under the Laue strain formulation.
        ph.Strain_Model =
            ph.Str == dm::Microstructure::Models ? dm::Strain_Model::LaNi5 : dm::Strain_Model::None;
        if (!Read_Slots(Additional_Grid, 1, 1, 21, ph.Str == dm::Microstructure::Models ? 5 : 12))
          return Fail("Additional Strain Parameters are undefined");
        break;
      case 4: {
        const int m = Strain_Model_Of_Entry(wk::Field_Choice(D, Strain_Class));
        if (m == dm::Strain_Model::None) return Fail("Broadening model was not completly fill");
        ph.Strain_Model = m;
        // The count comes from the names of the model being stored, so as many slots are read as
        // that class has coefficients.
        if (!Read_Slots(Quartic_Grid, 1, 1, 18, static_cast<int>(Strain_Names(m).size())))
          return Fail("Broadening model was not completly fill");
        break;
      }
      default: break;
    }
    // The same three cases as own_strain in Fill, tested after the switch because the last one
    // needs the new strain model. With a quartic model under the Laue strain formulation the three
    // values are dropped.
    if (ph.Str == dm::Microstructure::Models ||
        ph.Str == dm::Microstructure::Quadratic_Size_Strain ||
        (ph.Str == dm::Microstructure::Laue_Strain && ph.Strain_Model == dm::Strain_Model::None))
      for (int k = 0; k < 3; ++k) {
        pp.Phase_Values[dm::Phase_Slot::Str1 + k] = str[k];
        pp.Phase_Codes[dm::Phase_Slot::Str1 + k] = str_codes[k];
      }
    switch (wk::Field_Choice(D, Size_Combo)) {
      case 1:
        ph.Size_Model = dm::Size_Model::None;
        break;
      case 2:
        for (int k = 1; k <= 3; ++k) {
          const auto v = wk::Cell_Real(D, Platelet_Grid, 1, k);
          if (!v) return Fail("Platelets vector is undefined");
          ph.Size_Axis[k] = static_cast<float>(*v);
        }
        ph.Size_Model = dm::Size_Model::Platelet;
        break;
      case 3: {
        // The complete rows from the first; at least two.
        int rules = 0;
        for (int i = 1; i <= dm::Max_Size_Conditions; ++i) {
          // Filled up to the first empty cell; the numbers are used further down only when all
          // five were read.
          int n[5];
          bool complete = true;
          for (int k = 0; k < 5 && complete; ++k) {
            const auto v = wk::Cell_Integer(D, Rules_Grid, i, k + 1);
            complete = v.has_value();
            if (v) n[k] = static_cast<int>(*v);
          }
          const auto sz = wk::Cell_Real(D, Rules_Grid, i, 6);
          // The first incomplete row ends the list, so a gap hides what follows: with rows 1, 2
          // and 4 filled, two rules are stored.
          if (!complete || !sz) break;
          for (int k = 0; k < 5; ++k) ph.Size_Cond_Values(k + 1, i) = static_cast<float>(n[k]);
          pp.Phase_Values[dm::Phase_Slot::Size(i)] = static_cast<float>(*sz);
          float& code = pp.Phase_Codes[dm::Phase_Slot::Size(i)];
          code = Refine_Box_To_Code(wk::Cell_Checked(D, Rules_Grid, i, 7), code);
          rules = i;
        }
        if (rules < 2) return Fail("Incorrect number of rules");
        // The count with its sign turned, -2 for two rules; Fill takes the number of rows from it.
        ph.Size_Model = -rules;
        break;
      }
      case 4: {
        const int c = wk::Field_Choice(D, Size_Class);
        if (c < 1 || c > 11) return Fail("Broadening Spherical Model are undefined");
        const int m = Size_Model_Of_Entry[c];
        if (!Read_Slots(Harmonic_Grid, 1, 1, 51, static_cast<int>(Harmonic_Names(m).size())))
          return Fail("Broadening Spherical Model are undefined");
        ph.Size_Model = m;
        break;
      }
      default: break;
    }
    // Tested on the formulation just stored. These six are read after the size model, so where
    // harmonics were chosen as well, slots 51 to 56 end up with the values of this grid.
    if ((ph.Str == dm::Microstructure::Laue_Strain_Quadratic_Size ||
         ph.Str == dm::Microstructure::Quadratic_Size ||
         ph.Str == dm::Microstructure::Quadratic_Size_Strain) &&
        !Read_Slots(Sz_Grid, 1, 1, 51, 6))
      return Fail("Generalized Size Parameters undefined");
    return true;
  }
};

}  // namespace

// Both the list of the class box and the way from its entry to a model, so texts and numbers
// cannot drift apart. Built at the first call and kept, which makes the returned reference good
// for the rest of the run. A class added here also becomes an entry of the box, before the blank
// one.
const std::vector<Laue_Model>& Strain_Classes() {
  static const std::vector<Laue_Model> classes = {
      {dm::Laue_Class::Triclinic, "-1"},           {dm::Laue_Class::Monoclinic, "1 2/m 1"},
      {dm::Strain_Model::Monoclinic_C, "1 1 2/m"}, {dm::Laue_Class::Orthorhombic, "mmm"},
      {dm::Laue_Class::Tetragonal_Low, "4/m"},     {dm::Laue_Class::Tetragonal_High, "4/mmm"},
      {dm::Laue_Class::Rhombohedral_Low, "-3R"},   {dm::Laue_Class::Rhombohedral_High, "-3mR"},
      {dm::Laue_Class::Trigonal_Low, "-3"},        {dm::Laue_Class::Trigonal_3m1, "-3m1"},
      {dm::Laue_Class::Trigonal_31m, "-31m"},      {dm::Laue_Class::Hexagonal_Low, "6/m"},
      {dm::Laue_Class::Hexagonal_High, "6/mmm"},   {dm::Laue_Class::Cubic_Low, "m3"},
      {dm::Laue_Class::Cubic_High, "m3m"}};
  return classes;
}

// The number of names matters as much as their text: it sets the width of the quartic grid and how
// many slots Store reads.
std::vector<std::string> Strain_Names(int model) {
  return Control_File::Coefficient_Names(Control_File::Strain_Term_Lines(model, false));
}

// The harmonics in the order the refinement holds them (its listing of
// the size model names them so): the writer's comment lines order the
// monoclinic class otherwise and misspell the tetragonal Y64-, so they
// cannot name the dialog's columns.
std::vector<std::string> Harmonic_Names(int model) {
  // Position in a list fixes the slot: name k, counted from 1, titles the value in slot 50 + k.
  // For the cubic model "K00" is slot 51 and "K81" slot 55, so reordering names would put them
  // over the wrong coefficients.
  static const std::map<int, std::vector<std::string>> names = {
      {dm::Size_Model::Harmonics_Triclinic, {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}},
      {dm::Size_Model::Harmonics_Monoclinic,
       {"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"}},
      {dm::Size_Model::Harmonics_Trigonal_High,
       {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"}},
      {dm::Size_Model::Harmonics_Cubic, {"K00", "K41", "K61", "K62", "K81"}},
      {dm::Size_Model::Harmonics_Orthorhombic, {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}},
      {dm::Size_Model::Harmonics_Hexagonal, {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}},
      {dm::Size_Model::Harmonics_Trigonal_Low, {"Y00", "Y20", "Y40", "Y43+", "Y43-"}},
      {dm::Size_Model::Harmonics_Tetragonal,
       {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}}};
  // An unknown model gives an empty list, which Label_Harmonics takes as nothing to title.
  const auto n = names.find(model);
  return n == names.end() ? std::vector<std::string>{} : n->second;
}

// Returns when the dialog is closed. The object lasts for this call, so the remembered pages start
// afresh at the next one.
void Dialog_Microstructure(int phase, int pattern) {
  Microstructure dialog(phase, pattern);
  dialog.Run();
}

}  // namespace Zintor::Dialogs
