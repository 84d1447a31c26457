// The Output dialog: how the control file is written again, its layout,
// the extra files of a run, and the output flags of each pattern and phase
// on check-box grids (a column per pattern or phase, a row per option).
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;

constexpr int D = Output_Dialog;
constexpr int Pcr_List = 1016, Classical = 1299, Rpa_Box = 1019, Cif_Box = 1020, Sym_Box = 1018;
constexpr int Sho_Box = 1031, Mat_List = 1032;
constexpr int Out_Grid = 1514, Sim_Grid = 1515, Sum_Grid = 1516;
constexpr int Bac_Grid = 1517, Fou_Grid = 1518, Hkl_Grid = 1519, Prf_Grid = 1520, Sub_Grid = 1521,
              Sav_Grid = 1525, Plot_Grid = 1526;
constexpr int Sch_Grid = 1523, Int_Grid = 1513, Dis_Grid = 1524, Atm_Grid = 1522;
// These caps bound the loops of Output_Pages: a pattern or phase past them is neither shown nor
// changed by its grids. The two must differ, because Fill tells a pattern grid from a phase grid
// by its number of columns.
constexpr int Max_Patterns = 7, Max_Phases = 16;
constexpr int Max_Ions = dm::Max_Bond_Valence_Ions;
constexpr const char* Hkl_Row_1 = "Code, h,k,l,mult,d,2TH,FWHM, I_o, I_c, (I_o - I_c)";

// A grid of plain check boxes. The page is the sub-page number from 1 to 14, and rows holds one
// label per option.
struct Option_Grid {
  int id;
  int page;
  int columns;
  std::vector<std::string> rows;
};

// Built at the first call and shared afterwards. The order of the rows carries meaning: in several
// grids the row number is the code stored in the record (JFOU, JLKH, PL_PRF, Jvi), and in others
// it is offset by one, so moving a label changes what is stored.
const std::vector<Option_Grid>& Option_Grids() {
  static const std::vector<Option_Grid> grids = {
      {Out_Grid, 1, Max_Patterns,
       {"Reflection list is written before starting cycle", "Corrected profile intensities are written",
        "Merged reflections list is written", "Cal. and Obs. profile intensities are written",
        "Cal. and Obs. integrated intensities are written",
        "List reflec. from second wavelength is written"}},
      {Sim_Grid, 2, Max_Patterns, {"Simulation diffraction pattern File"}},
      {Sum_Grid, 3, Max_Patterns, {"Analysis of the goodness of the refinement"}},
      {Bac_Grid, 4, Max_Patterns, {"Background File", "Difference pattern File"}},
      {Fou_Grid, 5, Max_Patterns, {"CAMBRIDGE", "SHELX (hkl, ins)", "FOURIER (fou, inp)", "GHARMESK (fou,inp)"}},
      {Hkl_Grid, 6, Max_Patterns,
       {Hkl_Row_1, "h,k,l,mult,sin_TH/Lambda,2TH, FWHM,F**2,Sigm(F**2)",
        "h,k,l,mult,F_real,F_imag,2Theta,Intensity", "h,k,l,F**2,Sigma(F**2)",
        "h,k,l,mult,F_calc,T_hkl,d_hkl,Q_hkl"}},
      {Prf_Grid, 7, Max_Patterns,
       {"DRAVELIN", "DRAVELIN+IGOR", "DRAVELIN+KALEINDAGRAPH", "PICSURE, XVGR", "XGRACE"}},
      {Sub_Grid, 8, Max_Patterns,
       {"Calculate Profile for each Phase", "Calculate Profile + Backgrounf for each Phase"}},
      {Sch_Grid, 11, Max_Phases, {"SCHAKAL Format", "STRUPLO Format"}},
      {Int_Grid, 12, Max_Phases, {"Overlapped peaks"}},
      {Atm_Grid, 14, Max_Phases,
       {"Atoms within a primitive cell for magnetic phase", "Magnetic phase information for PLEONOR",
        "Atoms inside a conventional cell"}}};
  return grids;
}

// The columns of the geometric grid for that many cations and anions: up
// to the anions' count alone without any species, else the tolerance
// (with that many decimals) and a name column for each species.
std::vector<wk::Grid_Column> Dis_Grid_Columns(int cations, int anions, int tolerance_decimals) {
  std::vector<wk::Grid_Column> columns = {
      {.title = "GC", .kind = wk::Cell_Kind::Check_Box},
      {.title = "Max. Distance", .kind = wk::Cell_Kind::Real, .decimals = 4},
      {.title = "Max. Distance (Angle)", .kind = wk::Cell_Kind::Real, .decimals = 4},
      {.title = "BVS", .kind = wk::Cell_Kind::Check_Box},
      {.title = "N. Cations", .kind = wk::Cell_Kind::Integer},
      {.title = "N. Anions", .kind = wk::Cell_Kind::Integer}};
  // Without species the grid ends at column 6; Dis_Used must give the same number.
  if (cations + anions == 0) return columns;
  // The tolerance is column 7 and the names follow it, cations first. Two cations and one anion
  // give cations in 8 and 9 and the anion in 10, the numbers that Cation_Column and Anion_Column
  // compute.
  columns.push_back({.title = "(%) Tolerance", .kind = wk::Cell_Kind::Real, .decimals = tolerance_decimals});
  for (int i = 1; i <= cations; ++i) columns.push_back({.title = "Cation"});
  for (int j = 1; j <= anions; ++j) columns.push_back({.title = "Anion"});
  return columns;
}

// Describes fourteen sub-pages as if they were pages of the dialog. Nest_Sub_Pages then turns them
// into tabs, so a page number here is an index into Sub_Pages, counted from 1.
wk::Dialog_Layout Output_Layout() {
  using K = wk::Field_Kind;
  wk::Dialog_Layout d{.id = D,
                      .title = "Output Information",
                      .pages = {"Output Information File (OUT)", "Simulated Diffraction File (SIM)",
                                "Summary Parameters File (SUM)", "Background File (BAC)",
                                "Structure Factors File (FOU)", "Reflections File (HKL)",
                                "Refinement Profile File (PRF)", "Calculated Profile File (SUB)",
                                "List Reflections File (SAV)", "Refinement Plot on Screen",
                                "Graphical Format (SCH)", "Overlapped peaks List (INT)",
                                "Geometric Calculations (DIS)", "Atoms Information File (ATM)"},
                      .default_button = wk::OK_Button};
  auto& f = d.fields;
  f.push_back({.id = 1560, .kind = K::Group_Box, .text = "PCR Input File", .row = 0,
               .column_span = 2});
  f.push_back({.id = 1561, .kind = K::Group_Box, .text = "Output Files", .row = 2, .row_span = 2,
               .column_span = 2});
  f.push_back({.id = 1017, .kind = K::Label, .text = "PCR Update:", .row = 0});
  f.push_back({.id = Pcr_List, .kind = K::Combo_Box, .row = 0, .column = 1,
               .items = {"Overwrite PCR File", "Create CODFIL.NEW"}});
  f.push_back({.id = Classical, .kind = K::Check_Box,
               .text = "Classical Output Format for a Single Pattern in PCR File", .row = 1, .column_span = 2});
  f.push_back({.id = Rpa_Box, .kind = K::Check_Box, .text = "Summary of refined parameters (RPA)", .row = 2});
  f.push_back({.id = Cif_Box, .kind = K::Check_Box, .text = "Crystallographic Information File (CIF)",
               .row = 2, .column = 1});
  f.push_back({.id = Sym_Box, .kind = K::Check_Box, .text = "List of Symmetry operators on file (SYM)",
               .row = 3});
  f.push_back({.id = Sho_Box, .kind = K::Check_Box, .text = "Only Information from the last cycle is printed",
               .row = 4, .column_span = 2, .page = 1});
  f.push_back({.id = 1033, .kind = K::Label, .text = "Correlation Matrix Ouput:", .row = 5, .page = 1});
  f.push_back({.id = Mat_List, .kind = K::Combo_Box, .row = 5, .column = 1, .page = 1,
               .items = {"None", "Correlation Matrix", "Diagonal L.S. Matrix (every cycle)"}});
  // The number of visible lines equals the number of options, and the columns are numbered by
  // pattern or phase.
  for (const Option_Grid& g : Option_Grids()) {
    std::vector<wk::Grid_Column> columns;
    for (int c = 1; c <= g.columns; ++c)
      columns.push_back({.title = std::to_string(c), .kind = wk::Cell_Kind::Check_Box});
    f.push_back({.id = g.id, .kind = K::Grid, .row = 6, .column_span = 2, .page = g.page,
                 .lines = static_cast<int>(g.rows.size()), .columns = columns});
  }
  for (const auto& [id, page] : {std::pair{Sav_Grid, 9}, std::pair{Plot_Grid, 10}})
    f.push_back({.id = id, .kind = K::Grid, .row = 6, .column_span = 2, .page = page, .lines = 7,
                 .columns = {{.title = "", .kind = wk::Cell_Kind::Check_Box},
                             {.title = "TH_min", .kind = wk::Cell_Kind::Real, .decimals = 3},
                             {.title = "TH_max", .kind = wk::Cell_Kind::Real, .decimals = 3}}});
  // Room for the most species of either kind until the phases' own are
  // laid out.
  std::vector<wk::Grid_Column> dis = Dis_Grid_Columns(Max_Ions, Max_Ions, 3);
  // Index 7 is column 8, the first name column, so the tolerance keeps its title while the spare
  // name columns show none.
  for (std::size_t k = 7; k < dis.size(); ++k) dis[k].title = "";
  // The grids of a column per phase under their caption, and the first
  // five of a column per pattern under theirs.
  for (const auto& [id, page] : {std::pair{1529, 11}, std::pair{1530, 12}, std::pair{1531, 14}})
    f.push_back({.id = id, .kind = K::Label, .text = "Phases", .row = 5, .page = page});
  // Sub-pages 4 to 8 are the first five of the pattern tabs, from the background file to the
  // profile file.
  for (int k = 0; k < 5; ++k)
    f.push_back({.id = 1532 + k, .kind = K::Label, .text = "Patterns", .row = 5, .page = 4 + k});
  f.push_back({.id = 1527, .kind = K::Label, .text = "GC= Active the Geometric Calculations", .row = 5,
               .page = 13});
  f.push_back({.id = 1528, .kind = K::Label, .text = "BVS= Active the Bond Valence Sum calculations",
               .row = 5, .column = 1, .page = 13});
  f.push_back({.id = Dis_Grid, .kind = K::Grid, .row = 6, .column_span = 2, .page = 13, .lines = 8,
               .columns = dis});
  f.push_back({.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 7, .closes = true});
  f.push_back({.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 7,
               .column = 1, .closes = true});
  return d;
}

// The dialog's three pages each hold a tab bar of sub-pages; a sub-page's
// fields are shown while its tab is chosen.  Sub-pages are numbered 1 to
// 14 as the layout above gives them.
constexpr int General_Tabs = 1551, Pattern_Tabs = 1552, Phase_Tabs = 1553;
// Where a sub-page of the layout ends up.
struct Sub_Page {
  int page;  // the dialog's page
  int tabs;  // its tab bar
  int tab;   // the sub-page's tab (from 1)
};
// Entry k describes sub-page k + 1, and the entries of a bar must stand in tab order, because
// Nest_Sub_Pages builds the tab captions in the order of this table. Sub-page 9, the reflection
// list file, is the ninth entry: page 2, tab 6.
constexpr Sub_Page Sub_Pages[] = {
    {1, General_Tabs, 1}, {1, General_Tabs, 2}, {1, General_Tabs, 3}, {2, Pattern_Tabs, 1},
    {2, Pattern_Tabs, 2}, {2, Pattern_Tabs, 3}, {2, Pattern_Tabs, 4}, {2, Pattern_Tabs, 5},
    {2, Pattern_Tabs, 6}, {2, Pattern_Tabs, 7}, {3, Phase_Tabs, 1},   {3, Phase_Tabs, 2},
    {3, Phase_Tabs, 3},   {3, Phase_Tabs, 4}};
// The tabs that can be greyed. They repeat numbers from the table above and have to change with
// it.
constexpr int Sav_Tab = 6, Int_Tab = 2, Dis_Tab = 3, Atm_Tab = 4;
using Sub_Page_Fields = std::vector<std::vector<int>>;

// The layout's sub-pages put on the three pages behind their tab bars; the
// fields of each sub-page (from 1).
Sub_Page_Fields Nest_Sub_Pages(wk::Dialog_Layout& d) {
  // One element more than there are sub-pages, so that a sub-page number from 1 is used directly;
  // element 0 stays empty.
  Sub_Page_Fields fields(std::size(Sub_Pages) + 1);
  for (wk::Field& f : d.fields) {
    // A field without a sub-page, such as OK, is left alone and is not listed, so Show_Sub_Page
    // does not touch it.
    if (f.page < 1) continue;
    // The id has to be listed before the next line replaces the sub-page number by the page.
    fields[static_cast<std::size_t>(f.page)].push_back(f.id);
    f.page = Sub_Pages[f.page - 1].page;
  }
  // The old page titles become the tab captions, so they are collected before d.pages is replaced.
  std::vector<std::vector<std::string>> tabs(3);
  for (std::size_t k = 0; k < std::size(Sub_Pages); ++k)
    tabs[static_cast<std::size_t>(Sub_Pages[k].page - 1)].push_back(d.pages[k]);
  d.pages = {"General Output Information", "Patterns Output Information",
             "Phases Output Information"};
  // The bars are added after the loop over d.fields. They therefore stay out of the lists and are
  // not hidden with a sub-page, and the push_back cannot invalidate the references that loop uses.
  for (const int page : {1, 2, 3})
    d.fields.push_back({.id = page == 1 ? General_Tabs : page == 2 ? Pattern_Tabs : Phase_Tabs,
                        .kind = wk::Field_Kind::Tab_Bar, .row = 3, .column_span = 2,
                        .page = page, .items = tabs[static_cast<std::size_t>(page - 1)]});
  return fields;
}

// Shows the fields of the sub-page chosen on the tab bar, hides the others
// of that bar; a greyed tab gives way to the first.
void Show_Sub_Page(const Sub_Page_Fields& fields, int tabs) {
  // The code here greys tab 6 of the pattern bar and tabs 2 to 4 of the phase bar, but not a first
  // tab, so falling back to tab 1 finds an open one. The choice is read again below because of
  // this step.
  if (!wk::Field_Item_Enabled(D, tabs, wk::Field_Choice(D, tabs)))
    wk::Set_Field_Choice(D, tabs, 1);
  const int chosen = wk::Field_Choice(D, tabs);
  for (std::size_t k = 0; k < std::size(Sub_Pages); ++k) {
    // The other bars keep what they show.
    if (Sub_Pages[k].tabs != tabs) continue;
    for (const int id : fields[k + 1]) wk::Show_Field(D, id, Sub_Pages[k].tab == chosen);
  }
}

// Arguments go row first, then column, while a message carries the column in x and the row in y.
bool Ticked(int grid, int row, int column) { return wk::Cell_Checked(D, grid, row, column); }
void Tick(int grid, int row, int column, bool on) { wk::Set_Cell_Checked(D, grid, row, column, on); }

// The one row ticked in a column, 0 when none or several are.
int Only_Row(int grid, int rows, int column) {
  // Several ticks count as none, so the callers store 0, no output, rather than pick one: rows 2
  // and 4 ticked give 0, row 4 alone gives 4.
  int found = 0;
  for (int r = 1; r <= rows; ++r)
    if (Ticked(grid, r, column)) {
      if (found) return 0;
      found = r;
    }
  return found;
}

// Row r of the column ticked alone (or none when r is 0).
void Tick_Only(int grid, int rows, int column, int r) {
  // Writes every row of the column, so a tick left from before is cleared as well.
  for (int k = 1; k <= rows; ++k) Tick(grid, k, column, k == r);
}

// Columns past the items in use take no typing.
void Close_Columns(int grid, int rows, int columns, int used) {
  // With 2 patterns in a grid of 7, columns 3 to 7 get the label "-" and are disabled.
  for (int c = used + 1; c <= columns; ++c) {
    wk::Set_Grid_Column_Label(D, grid, c, "-");
    for (int r = 1; r <= rows; ++r) wk::Enable_Cell(D, grid, r, c, false);
  }
}

// Gives 0 for a grid that is not in the option table.
int Rows_Of(int grid) {
  for (const Option_Grid& g : Option_Grids())
    if (g.id == grid) return static_cast<int>(g.rows.size());
  return 0;
}

// Looks at all phases of the document, also those past Max_Phases. Fill_Phases and Store_Phases
// both ask it, so the atom grids are stored under the same condition under which they were filled.
bool Any_Atoms() {
  for (int h = 1; h <= dm::Global(Document()).NPHASE; ++h)
    if (dm::Phase(Document(), h).Nat > 0) return true;
  return false;
}

// Moves the grid options between the document and the dialog. Fill runs once after loading,
// Changed and Rpa_Or_Cif_Changed answer the user's edits, and Store runs after OK. The widths
// max_c_ and max_a_ must describe the geometric grid as it is laid out at the moment, since
// reading and writing its names depends on them.
class Output_Pages {
 public:
  // The counts are taken once, so an object serves for one run of the dialog.
  Output_Pages()
      : npat_(std::min(dm::Global(Document()).NPATT, Max_Patterns)),
        nph_(std::min(dm::Global(Document()).NPHASE, Max_Phases)) {}

  void Fill() {
    for (const Option_Grid& g : Option_Grids()) {
      wk::Set_Grid_Rows(D, g.id, static_cast<int>(g.rows.size()));
      for (std::size_t r = 0; r < g.rows.size(); ++r)
        wk::Set_Grid_Row_Label(D, g.id, static_cast<int>(r) + 1, g.rows[r]);
      // The number of columns tells which count applies: seven means patterns, otherwise phases.
      Close_Columns(g.id, static_cast<int>(g.rows.size()), g.columns,
                    g.columns == Max_Patterns ? npat_ : nph_);
    }
    Fill_General();
    Fill_Patterns();
    Fill_Phases();
  }

  // The order matters. JCIL is cleared first, then Store_Patterns may set it for the reflection
  // list, and Dialog_Output sets it last for RPA or CIF. Store_General writes LST2 and IOT, which
  // Store_Patterns then replaces where a plot or a profile per phase is chosen.
  void Store() {
    dm::Global(Document()).JCIL = 0;
    Store_General();
    Store_Patterns();
    Store_Phases();
  }

  void Changed(const wk::Message& m) {
    const int grid = m.value, c = m.x, r = m.y;
    // Drops messages that do not name a cell of a grid.
    if (r < 1 || c < 1) return;
    switch (grid) {
      case Out_Grid:
        // Rows 5 and 6 share the one number IPC, where 2 means both. Row 6 therefore cannot stand
        // without row 5: clearing 5 clears 6, and ticking 6 ticks 5.
        if (r == 5 && !Ticked(grid, 5, c)) Tick(grid, 6, c, false);
        if (r == 6 && Ticked(grid, 6, c)) Tick(grid, 5, c, true);
        break;
      case Bac_Grid: case Sub_Grid: case Fou_Grid: case Hkl_Grid: case Prf_Grid: case Sch_Grid:
      case Atm_Grid:
        // The record holds one code per column, so a new tick clears the others. Clearing a tick
        // leaves the column empty, which is stored as 0.
        if (Ticked(grid, r, c)) {
          for (int k = 1; k <= Rows_Of(grid); ++k)
            if (k != r) Tick(grid, k, c, false);
        }
        break;
      case Sav_Grid:
        // The rows of this grid are patterns. The choice is a single global code, so a tick in one
        // row is copied to all patterns together with the state of their range cells.
        if (c == 1) {
          const bool on = Ticked(grid, r, 1);
          for (int p = 1; p <= npat_; ++p) {
            Tick(grid, p, 1, on);
            Open_Range(grid, p, on);
          }
        }
        break;
      case Plot_Grid:
        // Here the choice belongs to the pattern, so its own row alone follows the tick.
        if (c == 1) Open_Range(grid, r, Ticked(grid, r, 1));
        break;
      case Dis_Grid: Dis_Changed(r, c); break;
      default: break;
    }
  }

  // JCIL holds one choice among RPA, CIF and the reflection list. Ticking one box clears the
  // other, and the list is greyed while either is ticked. Ticks already in its grid stay, but
  // Dialog_Output writes RPA or CIF after Store and so overrides them.
  void Rpa_Or_Cif_Changed(int box) {
    if (wk::Field_Checked(D, box)) wk::Set_Field_Checked(D, box == Rpa_Box ? Cif_Box : Rpa_Box, false);
    Enable_Sav(!(wk::Field_Checked(D, Rpa_Box) || wk::Field_Checked(D, Cif_Box)));
  }

  // The grid and its tab go together. If the tab is the one in view, the caller must run
  // Show_Sub_Page afterwards to leave it.
  void Enable_Sav(bool on) {
    wk::Enable_Field(D, Sav_Grid, on);
    wk::Enable_Field_Item(D, Pattern_Tabs, Sav_Tab, on);
  }

 private:
  int npat_, nph_;
  int max_c_ = 0, max_a_ = 0;

  // Columns 2 and 3 are the lower and upper limit of the pattern in this row.
  static void Open_Range(int grid, int row, bool on) {
    wk::Enable_Cell(D, grid, row, 2, on);
    wk::Enable_Cell(D, grid, row, 3, on);
  }

  void Fill_General() {
    const dm::Global_Control& g = dm::Global(Document());
    wk::Set_Field_Checked(D, Sho_Box, g.ISHOR > 0);
    // MAT counts from 0 and the list from 1. A value outside 0 to 2 leaves the list as it was
    // loaded.
    if (g.MAT >= 0 && g.MAT <= 2) wk::Set_Field_Choice(D, Mat_List, g.MAT + 1);
    for (int p = 1; p <= npat_; ++p) {
      const dm::Pattern_Record& t = dm::Pattern(Document(), p);
      Tick(Out_Grid, 1, p, t.LST1 == 1);
      Tick(Out_Grid, 2, p, t.LST2 == dm::Cycle_Output::Corrected_Points);
      Tick(Out_Grid, 3, p, t.LST3 == 1);
      Tick(Out_Grid, 4, p, t.IOT == dm::Point_Output::Listing_Table);
      // IPC = 1 ticks row 5 alone; IPC = 2 ticks rows 5 and 6.
      Tick(Out_Grid, 5, p, t.IPC == 1 || t.IPC == 2);
      Tick(Out_Grid, 6, p, t.IPC == 2);
      // The sign of JOBTYP is ignored. For job types below Xray_Calculation the cell is closed,
      // and Store_General counts only open cells.
      if (std::abs(t.JOBTYP) < dm::Job_Type::Xray_Calculation) {
        Tick(Sim_Grid, 1, p, false);
        wk::Enable_Cell(D, Sim_Grid, 1, p, false);
      } else {
        // IDUM belongs to the whole document, so the open cells of this grid show the same state.
        Tick(Sim_Grid, 1, p, g.IDUM == 1);
      }
      Tick(Sum_Grid, 1, p, t.IANALY != 0);
    }
  }

  void Store_General() {
    dm::Global_Control& g = dm::Global(Document());
    g.ISHOR = wk::Field_Checked(D, Sho_Box) ? 1 : 0;
    // If the list reports choice 0, the difference is -1 and is raised to 0.
    g.MAT = std::max(wk::Field_Choice(D, Mat_List) - 1, 0);
    bool simulated = false;
    for (int p = 1; p <= npat_; ++p) {
      dm::Pattern_Record& t = dm::Pattern(Document(), p);
      t.LST1 = Ticked(Out_Grid, 1, p);
      t.LST2 = Ticked(Out_Grid, 2, p);
      t.LST3 = Ticked(Out_Grid, 3, p);
      t.IOT = Ticked(Out_Grid, 4, p);
      // Row 6 is asked first because it includes row 5.
      t.IPC = Ticked(Out_Grid, 6, p) ? 2 : Ticked(Out_Grid, 5, p) ? 1 : 0;
      simulated = simulated || (wk::Cell_Enabled(D, Sim_Grid, 1, p) && Ticked(Sim_Grid, 1, p));
      t.IANALY = Ticked(Sum_Grid, 1, p) ? 1 : 0;
    }
    if (simulated) g.IDUM = 1;
  }

  // Fills one of the two grids that have a row per pattern. The callback tells whether a pattern
  // is ticked; its limits are then shown, otherwise the range cells are closed and stay without
  // values.
  void Fill_Range_Grid(int grid, const std::function<bool(int)>& on) {
    // Shows four rows at the least. With two patterns, rows 3 and 4 get a blank label and closed
    // cells.
    const int rows = std::max(npat_, 4);
    wk::Set_Grid_Rows(D, grid, rows);
    for (int r = 1; r <= rows; ++r) {
      wk::Set_Grid_Row_Label(D, grid, r, r <= npat_ ? "Pattern " + std::to_string(r) : " ");
      if (r > npat_)
        for (int c = 1; c <= 3; ++c) wk::Enable_Cell(D, grid, r, c, false);
    }
    for (int p = 1; p <= npat_; ++p) {
      const dm::Pattern_Record& t = dm::Pattern(Document(), p);
      if (on(p)) {
        Tick(grid, p, 1, true);
        wk::Set_Cell_Real(D, grid, p, 2, t.Th1_TOF1);
        wk::Set_Cell_Real(D, grid, p, 3, t.Th2_TOF2);
      } else {
        Open_Range(grid, p, false);
      }
    }
  }

  void Fill_Patterns() {
    for (int p = 1; p <= npat_; ++p) {
      const dm::Pattern_Record& t = dm::Pattern(Document(), p);
      // IPL 2 and 3 stand for rows 1 and 2; Store_Patterns adds the one back.
      if (t.IPL == 2 || t.IPL == 3) Tick_Only(Bac_Grid, 2, p, t.IPL - 1);
      if (t.JFOU >= dm::Fourier_Output::Cambridge && t.JFOU <= dm::Fourier_Output::Density_Maps)
        Tick_Only(Fou_Grid, 4, p, t.JFOU);
      // The row is the size of the code without its sign, so -4 ticks row 4.
      const int hkl = std::abs(t.JLKH);
      if (hkl >= 1 && hkl <= 5) Tick_Only(Hkl_Grid, 5, p, hkl);
      if (hkl == 1 && std::abs(t.JOBTYP) > dm::Job_Type::Neutron)
        wk::Set_Grid_Row_Label(D, Hkl_Grid, 1, "h,k,l,mult,I_calc,2TH,d_hkl");
      // Two codes are shown on row 1. From Igor to Pl the code is the row number itself.
      if (t.PL_PRF == dm::Profile_File::Column_Blocks ||
          t.PL_PRF == dm::Profile_File::Tabbed_Reflections)
        Tick_Only(Prf_Grid, 5, p, 1);
      else if (t.PL_PRF >= dm::Profile_File::Igor && t.PL_PRF <= dm::Profile_File::Pl)
        Tick_Only(Prf_Grid, 5, p, t.PL_PRF);
      // IOT is shared with row 4 of the first output grid, which shows its Listing_Table value.
      // The two codes for profiles per phase are one above their rows.
      if (t.IOT == dm::Point_Output::Phase_Contributions ||
          t.IOT == dm::Point_Output::Phase_Contributions_Background)
        Tick_Only(Sub_Grid, 2, p, t.IOT - 1);
    }
    const int rpa = dm::Global(Document()).JCIL;
    // The callback ignores the pattern, as this choice is global: either all patterns are ticked
    // or none.
    Fill_Range_Grid(Sav_Grid, [&](int) { return rpa == dm::Parameter_Output::Rpa_Extracted; });
    Fill_Range_Grid(Plot_Grid, [](int p) { return dm::Pattern(Document(), p).LST2 == dm::Cycle_Output::Plot; });
  }

  // Has to run after Store_General, because it replaces some of the values written there.
  void Store_Patterns() {
    bool sav = false;
    for (int p = 1; p <= npat_; ++p) {
      dm::Pattern_Record& t = dm::Pattern(Document(), p);
      const int bac = Only_Row(Bac_Grid, 2, p);
      // Row 1 gives 2 and row 2 gives 3; no row, or both, gives 0.
      t.IPL = bac == 0 ? 0 : bac + 1;
      t.JFOU = Only_Row(Fou_Grid, 4, p);
      t.JLKH = Only_Row(Hkl_Grid, 5, p);
      t.PL_PRF = Only_Row(Prf_Grid, 5, p);
      // Without a choice in this grid, the IOT from Store_General stays.
      if (const int sub = Only_Row(Sub_Grid, 2, p)) t.IOT = sub + 1;
      sav = sav || Ticked(Sav_Grid, p, 1);
    }
    // A limit whose cell cannot be read keeps its stored value.
    const auto read_range = [](int grid, int p) {
      dm::Pattern_Record& t = dm::Pattern(Document(), p);
      if (const auto v = wk::Cell_Real(D, grid, p, 2)) t.Th1_TOF1 = static_cast<float>(*v);
      if (const auto v = wk::Cell_Real(D, grid, p, 3)) t.Th2_TOF2 = static_cast<float>(*v);
    };
    if (sav) {
      dm::Global(Document()).JCIL = dm::Parameter_Output::Rpa_Extracted;
      // Both range grids write the same two limits of a pattern. The plot grid is read afterwards,
      // so its limits win where both are ticked.
      for (int p = 1; p <= npat_; ++p) read_range(Sav_Grid, p);
    }
    for (int p = 1; p <= npat_; ++p)
      if (Ticked(Plot_Grid, p, 1)) {
        // Replaces the LST2 that Store_General took from row 2 of the first output grid.
        dm::Pattern(Document(), p).LST2 = 4;
        read_range(Plot_Grid, p);
      }
  }

  // ---- phases ----------------------------------------------------------------------

  int Cation_Column(int i) const { return 7 + i; }
  // The place of an anion depends on the number of cation columns. When max_c_ grows from 1 to 2,
  // the first anion moves from column 9 to 10, so cells must be read before max_c_ changes.
  int Anion_Column(int j) const { return 7 + max_c_ + j; }

  // The last column of the present layout: 6 without species, 10 for two cations and one anion.
  int Dis_Used() const { return max_c_ + max_a_ == 0 ? 6 : 7 + max_c_ + max_a_; }

  // The geometric grid's columns for max_c_ cations and max_a_ anions, its
  // rows for the phases (three at the least, the spare ones closed).  The
  // tolerance shows three decimals as the file gives it, four once the
  // user has changed the layout.
  void Lay_Out_Dis(int tolerance_decimals) {
    // Takes its widths from max_c_ and max_a_, which the callers set beforehand.
    wk::Redefine_Grid_Columns(D, Dis_Grid, Dis_Grid_Columns(max_c_, max_a_, tolerance_decimals));
    const int rows = std::max(nph_, 3);
    wk::Set_Grid_Rows(D, Dis_Grid, rows);
    for (int r = 1; r <= rows; ++r) {
      wk::Set_Grid_Row_Label(D, Dis_Grid, r, r <= nph_ ? "Phase " + std::to_string(r) : " ");
      // Opens all cells of the phase rows, also those closed earlier. Put_Dis_Row only closes what
      // a phase does not use, so it depends on this step.
      for (int c = 1; c <= Dis_Used(); ++c) wk::Enable_Cell(D, Dis_Grid, r, c, r <= nph_);
    }
  }

  static constexpr float Empty = std::numeric_limits<float>::quiet_NaN();
  // One row of the geometric grid, independent of the column layout. This is how a phase's entries
  // survive a change of columns.
  struct Dis_Row {
    bool gc = false, bvs = false;
    // Empty cells read as NaN: the stored value stays.
    float dist = Empty, angle = Empty, tolerance = Empty;
    long long cations = 0, anions = 0;
    std::vector<std::string> cation_names, anion_names;
    // With "BVS" ticked, the counts, the tolerance and the names are shown
    // open; a calculation the file asks for without the species' "BVS"
    // word keeps them closed.
    bool species = true;
  };

  // Reads a row by the present layout. Cells that the ticks do not call for are not read, so their
  // members keep the defaults: NaN for numbers, 0 for counts and no names.
  Dis_Row Read_Dis_Row(int r) const {
    Dis_Row d;
    d.gc = Ticked(Dis_Grid, r, 1);
    d.bvs = Ticked(Dis_Grid, r, 4);
    if (d.gc || d.bvs) {
      if (const auto v = wk::Cell_Real(D, Dis_Grid, r, 2)) d.dist = static_cast<float>(*v);
      if (const auto v = wk::Cell_Real(D, Dis_Grid, r, 3)) d.angle = static_cast<float>(*v);
    }
    if (d.bvs) {
      // A blank count becomes 0, and a count outside 0 to Max_Ions is brought to the nearer limit,
      // so it can bound the name loops.
      d.cations = std::clamp<long long>(wk::Cell_Integer(D, Dis_Grid, r, 5).value_or(0), 0, Max_Ions);
      d.anions = std::clamp<long long>(wk::Cell_Integer(D, Dis_Grid, r, 6).value_or(0), 0, Max_Ions);
      if (d.cations + d.anions > 0) {
        if (const auto v = wk::Cell_Real(D, Dis_Grid, r, 7)) d.tolerance = static_cast<float>(*v);
        // Goes over all name columns of the layout and not just the row's own count, so the
        // vectors have max_c_ and max_a_ entries.
        for (int i = 1; i <= max_c_; ++i) d.cation_names.push_back(wk::Cell_Text(D, Dis_Grid, r, Cation_Column(i)));
        for (int j = 1; j <= max_a_; ++j) d.anion_names.push_back(wk::Cell_Text(D, Dis_Grid, r, Anion_Column(j)));
      }
    }
    return d;
  }

  // Expects a row that Lay_Out_Dis has just opened. Values that are NaN are not written, and cells
  // the ticks do not call for are closed.
  void Put_Dis_Row(int r, const Dis_Row& d) {
    Tick(Dis_Grid, r, 1, d.gc);
    Tick(Dis_Grid, r, 4, d.bvs);
    if (d.gc || d.bvs) {
      if (!std::isnan(d.dist)) wk::Set_Cell_Real(D, Dis_Grid, r, 2, d.dist);
      if (!std::isnan(d.angle)) wk::Set_Cell_Real(D, Dis_Grid, r, 3, d.angle);
    } else {
      wk::Enable_Cell(D, Dis_Grid, r, 2, false);
      wk::Enable_Cell(D, Dis_Grid, r, 3, false);
    }
    if (d.bvs && d.species) {
      wk::Set_Cell_Integer(D, Dis_Grid, r, 5, d.cations);
      wk::Set_Cell_Integer(D, Dis_Grid, r, 6, d.anions);
      if (d.cations + d.anions >= 1 && !std::isnan(d.tolerance))
        wk::Set_Cell_Real(D, Dis_Grid, r, 7, d.tolerance);
      // Every name cell is written: a column the new layout opens (or one
      // that held an anion before) starts empty.
      for (int i = 1; i <= max_c_; ++i) {
        wk::Set_Cell_Text(D, Dis_Grid, r, Cation_Column(i),
                          i <= static_cast<int>(d.cation_names.size()) ? d.cation_names[i - 1] : "");
        // The columns are as many as the widest phase needs. A phase with one cation in a layout
        // of three has the second and third closed.
        wk::Enable_Cell(D, Dis_Grid, r, Cation_Column(i), i <= d.cations);
      }
      for (int j = 1; j <= max_a_; ++j) {
        wk::Set_Cell_Text(D, Dis_Grid, r, Anion_Column(j),
                          j <= static_cast<int>(d.anion_names.size()) ? d.anion_names[j - 1] : "");
        wk::Enable_Cell(D, Dis_Grid, r, Anion_Column(j), j <= d.anions);
      }
    } else {
      for (int c = 5; c <= Dis_Used(); ++c) wk::Enable_Cell(D, Dis_Grid, r, c, false);
    }
  }

  void Dis_Changed(int r, int c) {
    // Spare rows below the last phase have no record behind them.
    if (r > nph_) return;
    const bool gc = Ticked(Dis_Grid, r, 1), bvs = Ticked(Dis_Grid, r, 4);
    if (c == 1) {
      // Both calculations use the distances, so these cells stay open as long as either box is
      // ticked.
      wk::Enable_Cell(D, Dis_Grid, r, 2, gc || bvs);
      wk::Enable_Cell(D, Dis_Grid, r, 3, gc || bvs);
    } else if (c == 4) {
      if (bvs) {
        for (const int k : {2, 3, 5, 6}) wk::Enable_Cell(D, Dis_Grid, r, k, true);
      } else {
        // The counts, the tolerance and the names belong to the valence sum alone, whereas the
        // distances may still be needed for "GC".
        for (int k = 5; k <= Dis_Used(); ++k) wk::Enable_Cell(D, Dis_Grid, r, k, false);
        wk::Enable_Cell(D, Dis_Grid, r, 2, gc);
        wk::Enable_Cell(D, Dis_Grid, r, 3, gc);
      }
    } else if (c == 5 || c == 6) {
      // The names typed so far keep their places in the new layout.
      std::vector<Dis_Row> kept;
      // The rows are read before max_c_ or max_a_ changes below, because the name columns are
      // found through them.
      for (int h = 1; h <= nph_; ++h) kept.push_back(Read_Dis_Row(h));
      // The largest count of any phase sets the width for all rows: cation counts 1, 3 and 2 give
      // three cation columns. The width of the other species stays as it was.
      int most = 0;
      for (int h = 1; h <= nph_; ++h)
        most = std::max<long long>(most, std::clamp<long long>(wk::Cell_Integer(D, Dis_Grid, h, c).value_or(0), 0, Max_Ions));
      (c == 5 ? max_c_ : max_a_) = most;
      Lay_Out_Dis(4);
      for (int h = 1; h <= nph_; ++h) Put_Dis_Row(h, kept[h - 1]);
    }
  }

  void Fill_Phases() {
    for (int h = 1; h <= nph_; ++h) {
      const dm::Phase_Record& ph = dm::Phase(Document(), h);
      // Jvi holds one code for two grids: 1 and 2 are rows of the graphical formats, 11 is the
      // list of overlapped peaks.
      if (ph.Jvi == 1 || ph.Jvi == 2) Tick_Only(Sch_Grid, 2, h, ph.Jvi);
      Tick(Int_Grid, 1, h, ph.Jvi == 11);
    }
    // One phase of this kind is enough to open the grid of overlapped peaks. Store_Phases checks
    // the kind of each phase again.
    bool pm = false;
    for (int h = 1; h <= nph_; ++h)
      pm = pm || dm::Phase(Document(), h).JBT == dm::Phase_Job::Profile_Matching_Scale;
    wk::Enable_Field(D, Int_Grid, pm);
    wk::Enable_Field_Item(D, Phase_Tabs, Int_Tab, pm);
    const bool atoms = Any_Atoms();
    wk::Enable_Field(D, Dis_Grid, atoms);
    wk::Enable_Field(D, Atm_Grid, atoms);
    wk::Enable_Field_Item(D, Phase_Tabs, Dis_Tab, atoms);
    wk::Enable_Field_Item(D, Phase_Tabs, Atm_Tab, atoms);
    // Without atoms the two grids stay disabled, and Store_Phases leaves Jdi and the species
    // untouched.
    if (!atoms) return;
    for (int h = 1; h <= nph_; ++h) {
      // The widths must cover the phase with the most species before the columns are laid out, and
      // the rows can be written only after that.
      max_c_ = std::max(max_c_, std::clamp(dm::Phase(Document(), h).N_cations, 0, Max_Ions));
      max_a_ = std::max(max_a_, std::clamp(dm::Phase(Document(), h).N_anions, 0, Max_Ions));
    }
    Lay_Out_Dis(3);
    // The atom files' grid: a column for each phase, ten at the least.
    const int atm_columns = std::max(nph_, 10);
    std::vector<wk::Grid_Column> atm;
    for (int c = 1; c <= atm_columns; ++c)
      atm.push_back({.title = std::to_string(c), .kind = wk::Cell_Kind::Check_Box});
    wk::Redefine_Grid_Columns(D, Atm_Grid, atm);
    // The columns have just been defined anew, so the ones past the last phase are closed once
    // more: with 3 phases, columns 4 to 10.
    Close_Columns(Atm_Grid, 3, atm_columns, nph_);
    for (int h = 1; h <= nph_; ++h) {
      const dm::Phase_Record& ph = dm::Phase(Document(), h);
      Dis_Row d;
      d.gc = ph.Jdi == dm::Coordinate_Output::Bond_Valence_Restraints;
      d.bvs = ph.Jdi == dm::Coordinate_Output::Bond_Valence || ph.BVS_Flag == "BVS";
      // The distances only for the calculations that use them.
      if (ph.Jdi == dm::Coordinate_Output::Bond_Valence_Restraints ||
          ph.Jdi == dm::Coordinate_Output::Bond_Valence)
        d.dist = ph.Max_dst, d.angle = ph.Max_Angle;
      // A valence calculation without the "BVS" word ticks the box but leaves the counts and the
      // names closed.
      d.species = ph.BVS_Flag == "BVS";
      if (d.species) {
        d.cations = std::clamp(ph.N_cations, 0, Max_Ions);
        d.anions = std::clamp(ph.N_anions, 0, Max_Ions);
        d.tolerance = ph.Tolerance;
        // The names in the record count from 1 and those in Dis_Row from 0.
        for (int i = 1; i <= d.cations; ++i) d.cation_names.push_back(ph.Cation_Names[i]);
        for (int j = 1; j <= d.anions; ++j) d.anion_names.push_back(ph.Anion_Names[j]);
      }
      Put_Dis_Row(h, d);
      // Species kept with no calculation asked for show their distances closed.
      if (ph.Jdi != dm::Coordinate_Output::Bond_Valence_Restraints &&
          ph.Jdi != dm::Coordinate_Output::Bond_Valence) {
        wk::Enable_Cell(D, Dis_Grid, h, 2, false);
        wk::Enable_Cell(D, Dis_Grid, h, 3, false);
      }
      if (ph.Jdi == dm::Coordinate_Output::Atom_File ||
          ph.Jdi == dm::Coordinate_Output::Atom_File_Moments ||
          ph.Jdi == dm::Coordinate_Output::Multiple_Cell)
        Tick_Only(Atm_Grid, 3, h,
                  ph.Jdi == dm::Coordinate_Output::Atom_File           ? 1
                  : ph.Jdi == dm::Coordinate_Output::Atom_File_Moments ? 2
                                                                       : 3);
      if (ph.Jdi == dm::Coordinate_Output::Bond_Valence_Restraints ||
          ph.Jdi == dm::Coordinate_Output::Bond_Valence) {
        // Jdi holds either a geometric calculation or an atom file. For a phase with such a
        // calculation the column is closed, and Store_Phases sees this from its first cell.
        wk::Set_Grid_Column_Label(D, Atm_Grid, h, "-");
        for (int r = 1; r <= 3; ++r) wk::Enable_Cell(D, Atm_Grid, r, h, false);
      }
    }
  }

  void Store_Phases() {
    for (int h = 1; h <= nph_; ++h) {
      dm::Phase_Record& ph = dm::Phase(Document(), h);
      // No tick gives 0. The next line puts 11 in its place if overlapped peaks are asked for, so
      // that choice wins over a graphical format.
      ph.Jvi = Only_Row(Sch_Grid, 2, h);
      if (ph.JBT == dm::Phase_Job::Profile_Matching_Scale && Ticked(Int_Grid, 1, h)) ph.Jvi = 11;
    }
    if (Any_Atoms()) {
      for (int h = 1; h <= nph_; ++h) {
        dm::Phase_Record& ph = dm::Phase(Document(), h);
        const Dis_Row d = Read_Dis_Row(h);
        ph.BVS_Flag = "   ";
        // With both boxes ticked Jdi records "GC", and the valence sum is kept through BVS_Flag,
        // from which Fill_Phases ticks the second box again.
        ph.Jdi = d.gc    ? dm::Coordinate_Output::Bond_Valence_Restraints
                 : d.bvs ? dm::Coordinate_Output::Bond_Valence
                         : dm::Coordinate_Output::None;
        if (d.bvs) ph.BVS_Flag = "BVS";
        // A distance left empty keeps the stored one; a negative one is 0.
        if (ph.Jdi == dm::Coordinate_Output::Bond_Valence_Restraints ||
            ph.Jdi == dm::Coordinate_Output::Bond_Valence) {
          if (!std::isnan(d.dist)) ph.Max_dst = std::max(d.dist, 0.0f);
          if (!std::isnan(d.angle)) ph.Max_Angle = std::max(d.angle, 0.0f);
        }
        // Without "BVS" the stored species, tolerance and names remain in the record.
        if (ph.BVS_Flag == "BVS") {
          ph.N_cations = static_cast<int>(d.cations);
          ph.N_anions = static_cast<int>(d.anions);
          if (!std::isnan(d.tolerance)) ph.Tolerance = std::max(d.tolerance, 0.0f);
          for (int i = 1; i <= ph.N_cations; ++i) {
            // A name is stored with at most four characters, and an empty cell or a missing entry
            // becomes four blanks. Entries past the count are not changed.
            ph.Cation_Names[i] = "    ";
            if (i <= static_cast<int>(d.cation_names.size()) && !d.cation_names[i - 1].empty())
              ph.Cation_Names[i] = d.cation_names[i - 1].substr(0, 4);
          }
          for (int j = 1; j <= ph.N_anions; ++j) {
            ph.Anion_Names[j] = "    ";
            if (j <= static_cast<int>(d.anion_names.size()) && !d.anion_names[j - 1].empty())
              ph.Anion_Names[j] = d.anion_names[j - 1].substr(0, 4);
          }
        }
        // An atom file replaces the Jdi set above, but only in a column that is open. Without a
        // single ticked row, the value from the geometric grid stands.
        if (wk::Cell_Enabled(D, Atm_Grid, 1, h))
          if (const int row = Only_Row(Atm_Grid, 3, h))
            ph.Jdi = row == 1   ? dm::Coordinate_Output::Atom_File
                     : row == 2 ? dm::Coordinate_Output::Atom_File_Moments
                                : dm::Coordinate_Output::Multiple_Cell;
      }
    }
    // Runs last because it depends on the final Jvi and Jdi. It also covers documents without
    // atoms, where Jvi may have changed.
    for (int h = 1; h <= nph_; ++h) {
      dm::Phase_Record& ph = dm::Phase(Document(), h);
      if (ph.Jvi != 0 || ph.Jdi != dm::Coordinate_Output::None) ph.More = 1;
    }
  }
};

}  // namespace

// Keeps the flag and the mark in the title in agreement. A mark already present is not added
// twice.
void Set_Classical_Layout(bool classical) {
  dm::Global_Control& g = dm::Global(Document());
  g.Single_Pattern_Layout = classical;
  // Only a leading "COMM " is the layout's mark; a later "COMM" (in
  // "COMMON", say) belongs to the title.
  const bool marked = g.Title.starts_with("COMM ") || g.Title == "COMM";
  // The mark takes five characters, so a title that fills the whole width loses its last five.
  if (classical && !marked) g.Title = ("COMM " + g.Title).substr(0, dm::Global_Control::Title_Width);
  // "COMM Test" becomes "Test"; "COMM" alone has nothing after the mark and becomes empty.
  if (!classical && marked) g.Title = g.Title.size() > 5 ? g.Title.substr(5) : "";
}

void Dialog_Output() {
  wk::Dialog_Layout layout = Output_Layout();
  // Has to come before loading, as it changes the layout; the field lists it returns are needed as
  // long as the dialog runs.
  const Sub_Page_Fields sub_pages = Nest_Sub_Pages(layout);
  Load_Dialog_With_Help(layout);
  dm::Global_Control& g = dm::Global(Document());
  // Any value other than 1 shows as the second choice, a new file.
  wk::Set_Field_Choice(D, Pcr_List, g.NXT == 1 ? 1 : 2);
  // The classical layout is for a single pattern. With two or more the box is greyed and left
  // unset, and OK then stores false.
  if (g.NPATT >= 2) wk::Enable_Field(D, Classical, false);
  else wk::Set_Field_Checked(D, Classical, g.Single_Pattern_Layout);
  wk::Set_Field_Checked(D, Cif_Box, g.JCIL <= dm::Parameter_Output::Cif);
  wk::Set_Field_Checked(D, Rpa_Box, g.JCIL == dm::Parameter_Output::Rpa);
  wk::Set_Field_Checked(D, Sym_Box, g.JSY >= 1);
  Output_Pages pages;
  pages.Fill();
  pages.Enable_Sav(std::abs(g.JCIL) != dm::Parameter_Output::Rpa);
  // Comes after the filling, which may have greyed tabs, so that each bar starts on an open tab
  // with the fields of its other tabs hidden.
  for (const int tabs : {General_Tabs, Pattern_Tabs, Phase_Tabs}) Show_Sub_Page(sub_pages, tabs);
  const int button = Run_Dialog_Steps(
      D,
      [&](const wk::Message& m) {
        if (m.value == General_Tabs || m.value == Pattern_Tabs || m.value == Phase_Tabs) {
          Show_Sub_Page(sub_pages, m.value);
        } else if (m.value == Rpa_Box || m.value == Cif_Box) {
          pages.Rpa_Or_Cif_Changed(m.value);
          // The box may have greyed the tab in view on the pattern page, so that bar is brought up
          // to date.
          Show_Sub_Page(sub_pages, Pattern_Tabs);
        } else {
          pages.Changed(m);
        }
      },
      [](int) {},
      [] {
        // The dialog's page, then the page of what its tab shows.
        Show_Help_Topic("dialog_output.htm");
        // Pages 2 and 3 have topics of their own; any other page gets the general one.
        const int page = wk::Dialog_Page(D);
        Show_Help_Topic(page == 2   ? "dialog_outputpattern.htm"
                        : page == 3 ? "dialog_outputphase.htm"
                                    : "dialog_outputgeneral.htm");
      });
  if (button == wk::OK_Button) {
    // Must come before the RPA and CIF lines below, since it resets JCIL.
    pages.Store();
    g.NXT = wk::Field_Choice(D, Pcr_List) == 2 ? 2 : 1;
    // Set_Classical_Layout also edits the title, so it is called instead of writing the flag
    // directly.
    Set_Classical_Layout(wk::Field_Enabled(D, Classical) && wk::Field_Checked(D, Classical));
    if (wk::Field_Checked(D, Rpa_Box)) g.JCIL = dm::Parameter_Output::Rpa;
    if (wk::Field_Checked(D, Cif_Box)) g.JCIL = dm::Parameter_Output::Cif;
    g.JSY = wk::Field_Checked(D, Sym_Box) ? 1 : 0;
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
