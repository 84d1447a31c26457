// The input dialog of GStovalen: its table, the record shown in it, the
// reaction to edits and the checks that bring the record up to date.
#include <algorithm>
#include <array>
#include <span>

#include "launchers/gstovalen/gstovalen.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace GStovalen {

namespace {

namespace wk = Window_Kit;
using wk::Field_Kind;

// The position in this list is the HKL_T number. The combo box counts its choices from 1, so
// HKL_T=3 is choice 4. An entry put in the middle would shift the kinds after it in the record.
const std::vector<std::string> Hkl_Kinds = {
    "h, k, l, F^2, sigma(F^2) (Shelx Format, HKL_T=0)",
    "h, k, l, Int, Sigma (Free Format, HKL_T=1)",
    "Numor, h, k, l, Int, Sigma, Gamma, Nu, Phi (XR4 - QP1,Two lines/reflection, HKL_T=2)",
    "h, k, l, Int, Sigma, Code, 2Theta, Omega, Chi, Phi (Kestrano,HKL_T=3)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (VORN5 - hkl Integers, HKL_T=4)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (VORN5 - hkl reals, HKL_T=5)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (VORN5 - 9MZ, HKL_T=6)",
    "h, k, l, F^2, Sigma(F^2), Code,  Lambda, 2Theta, Absorpt, Tbar (SXD-ISIS, HKL_T=7)",
    "Flipping Ratios - QE (HKL_T=8)",
    "Numor,h,k,l,F2,SF2,Gamma,Omega,Chi,Phi (Ferrux, HKL_T=9)"};

// The twin controls, enabled only while the Twin box is ticked.
constexpr std::array<int, 16> Twin_Controls = {1026, 1033, 1029, 1031, 1035, 1040, 1041,
                                               Field::Twin_Name, Field::Diffractometer,
                                               Field::Twin_Type, Field::Twin_Space_Group,
                                               Field::Domains, Field::Twin_Grid,
                                               Field::Twin_UB, Field::Twin_UB_Transform, 0};

// The fewest grid rows laid out for a record: with one domain, rows 2 and 3 are there but blank
// and disabled.
constexpr int Grid_Rows_Shown = 3;

// Labels have ids of their own because those of the twin section are switched on and off with
// their fields through Twin_Controls.
wk::Field Label(int id, std::string text, int row, int column) {
  return {.id = id, .kind = Field_Kind::Label, .text = std::move(text), .row = row, .column = column};
}
wk::Field Text(int id, int row, int column, int span = 1) {
  return {.id = id, .kind = Field_Kind::Text, .row = row, .column = column, .column_span = span};
}
wk::Field Check(int id, std::string text, int row, int column, int span = 1) {
  return {.id = id, .kind = Field_Kind::Check_Box, .text = std::move(text), .row = row,
          .column = column, .column_span = span};
}
// The row count includes the row of the box's own title: a box at row 13 with 7 rows encloses rows
// 14 to 19.
wk::Field Group(int id, std::string text, int row, int rows) {
  return {.id = id, .kind = Field_Kind::Group_Box, .text = std::move(text), .row = row,
          .column = 0, .row_span = rows, .column_span = 4};
}

// Rows and columns are fixed numbers on a grid four columns wide. A new row in the middle means
// moving up the row of every later field and the span of the group box around it.
wk::Dialog_Layout Main_Layout() {
  wk::Dialog_Layout d{.id = Main_Dialog, .title = "GStovalen"};
  d.fields = {
      Group(1003, "CodeFile", 0, 2),
      Text(Field::Code, 1, 0, 2),
      Check(Field::Powder, "Create Output File for Powder Pattern Simulation in Kestrano", 1,
            2, 2),
      Group(1028, "General Information", 2, 4),
      Label(1001, "Title:", 3, 0),
      Text(Field::Title, 3, 1, 3),
      Label(1005, "Cell Parameters:", 4, 0),
      Text(Field::Cell, 4, 1, 3),
      Label(1007, "Space Group:", 5, 0),
      Text(Field::Space_Group, 5, 1),
      Label(1015, "Wavelength:", 5, 2),
      Text(Field::Wavelength, 5, 3),
      Group(1009, "Reflections Information", 6, 5),
      Label(1010, "File:", 7, 0),
      Text(Field::Input_File, 7, 1, 2),
      {.id = Field::Browse, .kind = Field_Kind::Push_Button, .text = "Browse...", .row = 7,
       .column = 3},
      Label(1013, "Format:", 8, 0),
      {.id = Field::Hkl_Kind, .kind = Field_Kind::Combo_Box, .row = 8, .column = 1,
       .column_span = 3, .items = Hkl_Kinds},
      Label(1018, "Transf. Matrix:", 9, 0),
      Text(Field::Transform, 9, 1, 3),
      Check(Field::Friedel, "Friedel Law is satisfied", 10, 1),
      Label(1044, "Scale Factor:", 10, 2),
      {.id = Field::Scale, .kind = Field_Kind::Text, .text = "1.0000", .row = 10, .column = 3},
      Group(1036, "Magnetic Information", 11, 2),
      Label(1020, "K-vector:", 12, 0),
      Text(Field::K_Vector, 12, 1, 2),
      Check(Field::Average_Domains, "Average K-domains", 12, 3),
      Group(1023, "TWIN Information", 13, 7),
      Check(Field::Twin, "Twin", 14, 0),
      Label(1026, "Name:", 14, 1),
      Text(Field::Twin_Name, 14, 2, 2),
      Label(1033, "Diffractometer:", 15, 0),
      Text(Field::Diffractometer, 15, 1),
      Label(1029, "Type:", 15, 2),
      {.id = Field::Twin_Type, .kind = Field_Kind::Combo_Box, .row = 15, .column = 3,
       .items = {"Type 1", "Type 2", "Type 3"}},
      Label(1031, "Space Group:", 16, 0),
      Text(Field::Twin_Space_Group, 16, 1),
      Label(1035, "N. Domains:", 16, 2),
      {.id = Field::Domains, .kind = Field_Kind::Integer, .text = "0", .row = 16, .column = 3,
       .minimum = 0, .maximum = Max_Twin_Domains, .step = 1},
      {.id = Field::Twin_Grid, .kind = Field_Kind::Grid, .row = 17, .column = 0,
       .column_span = 4, .lines = 5,
       .columns = {{.title = "Twin matrix (row by row)", .kind = wk::Cell_Kind::Text,
                    .width = 600}}},
      Label(1040, "UB-Matrix:", 18, 0),
      Text(Field::Twin_UB, 18, 1, 3),
      Label(1041, "UB-Matrix Transformation:", 19, 0),
      Text(Field::Twin_UB_Transform, 19, 1, 3),
  };
  return d;
}

// The 0 that ends Twin_Controls is a filler and is skipped. The matrix grid is switched on here
// whatever the number of domains, so a caller with no domains has to disable it again afterwards.
void Enable_Twin_Controls(bool enabled) {
  for (const int id : Twin_Controls)
    if (id != 0) wk::Enable_Field(Main_Dialog, id, enabled);
}

// What a field of `width` keeps of a text, without trailing blanks.
std::string Kept(std::string_view s, std::size_t width) {
  return std::string(ORBX_Kit::Cut_Field(s, width));
}

std::string Domain_Label(int n) { return "Domain " + std::to_string(n); }

// The numbers of a text as the library's reader counts them: words between
// blanks, so "0.5,0,0.5" is one word and no number; at most
// `values.size()` are kept.
int Count_Numbers(std::string_view text, std::span<float> values) {
  // The scratch arrays are larger than any field needs, and n goes back as GETNUM counted it, not
  // cut to the size of `values`. A caller can thus refuse four numbers where three are wanted.
  // `values` is overwritten even when the count is wrong, so callers pass a local array and copy
  // it on success.
  std::array<float, 64> v{};
  std::array<int, 64> iv{};
  int n = 0;
  ORBX_Text::GETNUM(text, v, iv, n);
  std::copy_n(v.begin(), std::min<std::size_t>(values.size(), v.size()), values.begin());
  return n;
}

// A real field: the value and whether the text held one.
bool Read_Real(std::string_view text, float& value) {
  // On a blank or unreadable text `value` keeps what it held; the number is read into a local
  // first for that reason.
  if (ORBX_Kit::Is_Blank(text)) return false;
  float v = 0.0f;
  if (Format_IO::Read_List(text, v) != 0) return false;
  value = v;
  return true;
}

// A matrix field: blank (a zero matrix, false), or exactly nine numbers;
// nullopt for any other text.
std::optional<bool> Read_Matrix(std::string_view text, Matrix9& m) {
  // A blank text is a valid answer here: the result holds false, which is not the same as nullopt.
  // Callers must test the optional itself to find a bad text.
  if (ORBX_Kit::Is_Blank(text)) {
    m = {};
    return false;
  }
  // Read into a local, so a text with eight or ten numbers leaves the matrix in the record
  // untouched.
  Matrix9 v{};
  if (Count_Numbers(text, v) != 9) return std::nullopt;
  m = v;
  return true;
}

std::string Field_Value(int field) {
  return std::string(ORBX_Kit::Trim_Right(wk::Field_Text(Main_Dialog, field)));
}

// Shows the message and records the status, but undoes nothing: values already copied into the
// record stay there. The caller has to return at once, hence the `return Reject(...)` form.
void Reject(const char* message, int status) {
  ORBX_Messages::Show_Error_Box(message);
  Front_End().Front_End_Status = status;
}

void Set_Text(int field, std::string_view text) {
  wk::Set_Field_Text(Main_Dialog, field, ORBX_Kit::Trim_Right(text));
}

}  // namespace

// Builds the dialog and its starting state. Choices count from 1, so the format starts at HKL_T=0.
// The twin controls are disabled last, to agree with a Twin box that is not yet ticked.
void Load_Main_Dialog() {
  wk::Load_Dialog(Main_Layout());
  wk::Set_Field_Checked(Main_Dialog, Field::Friedel, true);
  wk::Set_Field_Choice(Main_Dialog, Field::Hkl_Kind, 1);
  wk::Set_Field_Choice(Main_Dialog, Field::Twin_Type, 1);
  wk::Set_Grid_Rows(Main_Dialog, Field::Twin_Grid, 5);
  for (int n = 1; n <= 5; ++n) wk::Set_Grid_Row_Label(Main_Dialog, Field::Twin_Grid, n, Domain_Label(n));
  Enable_Twin_Controls(false);
}

// Copies the record into the controls. The Has_ flags decide between a value and a blank or
// default text, so a missing cell is shown blank and not as six zeros.
void Show_Red_Values() {
  const Red_File& r = Red();
  Set_Text(Field::Code, Front_End().Run_Code);
  Set_Text(Field::Title, r.Red_Title);
  wk::Set_Field_Checked(Main_Dialog, Field::Powder, r.Red_Powder);
  wk::Set_Field_Text(Main_Dialog, Field::Cell,
                     r.Has_Cell ? Format_IO::Write("(3f12.6,2x,3f12.4)", r.Red_Cell) : "");
  Set_Text(Field::Space_Group, r.Red_Space_Group);
  // A record without a wavelength is shown as 1.00000. Check_Red_Values reads the field's text, so
  // from then on that counts as a given wavelength. The scale factor below works the same way.
  wk::Set_Field_Text(Main_Dialog, Field::Wavelength,
                     r.Has_Wavelength ? Format_IO::Write("(f12.5)", r.Red_Wavelength)
                                      : Format_IO::Write("(f12.5)", 1.0f));
  Set_Text(Field::Input_File, r.Red_Input_File);
  // The record counts formats from 0 and the combo box from 1; Check_Red_Values takes the 1 off
  // again.
  wk::Set_Field_Choice(Main_Dialog, Field::Hkl_Kind, r.Red_Hkl_Kind + 1);
  wk::Set_Field_Text(Main_Dialog, Field::Transform,
                     r.Has_Transform ? Format_IO::Write("(9f12.4)", r.Red_Transform) : "");
  wk::Set_Field_Checked(Main_Dialog, Field::Friedel, r.Red_Friedel);
  wk::Set_Field_Text(Main_Dialog, Field::Scale, r.Has_Scale ? G12_4(r.Red_Scale) : G12_4(1.0f));
  wk::Set_Field_Text(Main_Dialog, Field::K_Vector,
                     r.Has_K_Vector ? Format_IO::Write("(3f10.4)", r.Red_K_Vector) : "");
  // The box is ticked only when there is a k vector, the same condition under which
  // Stovalen_Field_Changed lets a tick stand.
  if (!r.Red_Average_Domains)
    wk::Set_Field_Checked(Main_Dialog, Field::Average_Domains, false);
  else if (r.Has_K_Vector)
    wk::Set_Field_Checked(Main_Dialog, Field::Average_Domains, true);
  // Two domains give three rows, five domains give five.
  const int rows = std::max(Grid_Rows_Shown, r.Twin_Count);
  wk::Set_Grid_Rows(Main_Dialog, Field::Twin_Grid, rows);
  if (!r.Red_Twin) {
    wk::Set_Field_Checked(Main_Dialog, Field::Twin, false);
    Enable_Twin_Controls(false);
    return;
  }
  wk::Set_Field_Checked(Main_Dialog, Field::Twin, true);
  // This has to come before the test for no domains below: it enables the grid, which that test
  // then disables.
  Enable_Twin_Controls(true);
  Set_Text(Field::Twin_Name, r.Twin_Name);
  Set_Text(Field::Diffractometer, r.Twin_Diffractometer);
  // The combo box has three entries, so a type outside 1 to 3 is brought to the nearest one: 0 is
  // shown as Type 1.
  wk::Set_Field_Choice(Main_Dialog, Field::Twin_Type, std::clamp(r.Twin_Type, 1, 3));
  if (r.Has_Twin_Space_Group) Set_Text(Field::Twin_Space_Group, r.Twin_Space_Group);
  if (r.Has_Twin_UB) wk::Set_Field_Text(Main_Dialog, Field::Twin_UB, Format_IO::Write("(9f10.4)", r.Twin_UB));
  if (r.Has_Twin_Transform)
    wk::Set_Field_Text(Main_Dialog, Field::Twin_UB_Transform,
                       Format_IO::Write("(9f10.4)", r.Twin_Transform));
  wk::Set_Field_Integer(Main_Dialog, Field::Domains, r.Twin_Count);
  if (r.Twin_Count == 0) {
    wk::Enable_Field(Main_Dialog, Field::Twin_Grid, false);
    return;
  }
  // Grid rows count from 1 and the matrices from 0. Rows past Twin_Count are blanked without
  // looking at Twin_Matrices, as there may be more rows than domains.
  for (int n = 1; n <= rows; ++n) {
    const bool used = n <= r.Twin_Count;
    wk::Set_Grid_Row_Label(Main_Dialog, Field::Twin_Grid, n, used ? Domain_Label(n) : "");
    wk::Enable_Cell(Main_Dialog, Field::Twin_Grid, n, 1, used);
    wk::Set_Cell_Text(Main_Dialog, Field::Twin_Grid, n, 1,
                      used ? Format_IO::Write("(9f10.4)", r.Twin_Matrices[n - 1]) : "");
  }
}

// Reacts to an edit in two stages: any change marks the dialog as unsaved and enables Save and
// Run, while the dependent controls are adjusted only if the changed control has the focus. Apart
// from the k vector flag and the domain count, the record is left for Check_Red_Values to fill.
void Stovalen_Field_Changed(int changed, int focus) {
  Red_File& r = Red();
  if (changed == Field::K_Vector) {
    std::array<float, 3> k{};
    const std::string text = Field_Value(Field::K_Vector).substr(0, 120);
    // Only the flag is refreshed, so that the Average K-domains box can be judged while the user
    // types: "0.5 0 0.5" sets it, "0.5 0" clears it. The vector itself is stored by
    // Check_Red_Values.
    r.Has_K_Vector = Count_Numbers(text, k) == 3;
  }
  Front_End().Changed = true;
  wk::Set_Menu_Enabled(Command::Save, true);
  wk::Set_Menu_Enabled(Command::Run, true);
  // A control that changes while the focus is elsewhere gets no further reaction.
  if (changed != focus) return;
  if (changed == Field::Average_Domains) {
    // Averaging needs a k vector, so a tick without one is taken back at once.
    if (wk::Field_Checked(Main_Dialog, Field::Average_Domains) && !r.Has_K_Vector)
      wk::Set_Field_Checked(Main_Dialog, Field::Average_Domains, false);
  } else if (changed == Field::Twin) {
    if (!wk::Field_Checked(Main_Dialog, Field::Twin)) {
      Enable_Twin_Controls(false);
      return;
    }
    Enable_Twin_Controls(true);
    const int rows = std::max(Grid_Rows_Shown, r.Twin_Count);
    // Rows are added here but never removed, so texts already in the grid are kept.
    if (wk::Grid_Rows(Main_Dialog, Field::Twin_Grid) < rows)
      wk::Set_Grid_Rows(Main_Dialog, Field::Twin_Grid, rows);
    for (int n = 1; n <= rows; ++n) {
      const bool used = n <= r.Twin_Count;
      wk::Enable_Cell(Main_Dialog, Field::Twin_Grid, n, 1, used);
      wk::Set_Grid_Row_Label(Main_Dialog, Field::Twin_Grid, n, used ? Domain_Label(n) : "");
    }
    // Enable_Twin_Controls has just enabled the grid; with no domains it must be disabled again.
    wk::Enable_Field(Main_Dialog, Field::Twin_Grid, r.Twin_Count > 0);
  } else if (changed == Field::Domains) {
    const int now = static_cast<int>(wk::Field_Integer(Main_Dialog, Field::Domains));
    // Twin_Count still holds the number before this edit; comparing the two tells which way the
    // count went.
    const int old = r.Twin_Count;
    if (now == 0 && old == 0) return;
    if (now < old) {
      // From 4 to 3 domains the grid is cut to three rows. From 3 to 2 the three rows stay, and
      // row 3 is blanked and disabled instead.
      if (now >= Grid_Rows_Shown) {
        wk::Set_Grid_Rows(Main_Dialog, Field::Twin_Grid, now);
      } else {
        wk::Set_Cell_Text(Main_Dialog, Field::Twin_Grid, old, 1, "");
        wk::Enable_Cell(Main_Dialog, Field::Twin_Grid, old, 1, false);
        wk::Set_Grid_Row_Label(Main_Dialog, Field::Twin_Grid, old, "");
      }
    } else {
      // From 3 to 4 a row is added, while from 1 to 2 the row is already there and only needs
      // enabling. The grid itself may still be disabled from a count of 0.
      if (now > Grid_Rows_Shown) wk::Set_Grid_Rows(Main_Dialog, Field::Twin_Grid, now);
      wk::Enable_Field(Main_Dialog, Field::Twin_Grid, true);
      wk::Enable_Cell(Main_Dialog, Field::Twin_Grid, now, 1, true);
      wk::Set_Grid_Row_Label(Main_Dialog, Field::Twin_Grid, now, Domain_Label(now));
    }
    // Stored last, because the next edit takes it as the old count.
    r.Twin_Count = now;
  }
}

// Brings the record up to date from the controls, in the order of the dialog, and stops at the
// first value it rejects. Fields after that one are not read, so the record is then part new and
// part old, and the status of 1 tells the caller not to rely on it.
void Check_Red_Values() {
  Red_File& r = Red();
  Front_End_State& fe = Front_End();
  fe.Run_Code = Kept(Field_Value(Field::Code), Front_End_State::Code_Width);
  r.Red_Title = Kept(Field_Value(Field::Title), Red_File::Title_Width);
  r.Red_Powder = wk::Field_Checked(Main_Dialog, Field::Powder);
  std::array<float, 6> cell{};
  // The cell is required: a blank field counts as no numbers and is rejected like any other wrong
  // count.
  if (Count_Numbers(Field_Value(Field::Cell), cell) != 6) {
    r.Has_Cell = false;
    return Reject("Bad Cell Parameters were introduced!", 1);
  }
  r.Red_Cell = cell;
  r.Has_Cell = true;
  r.Red_Space_Group = Kept(Field_Value(Field::Space_Group), Red_File::Space_Group_Width);
  // An unreadable wavelength is not rejected; it just counts as not given. The same holds for the
  // scale factor.
  r.Has_Wavelength = Read_Real(Field_Value(Field::Wavelength), r.Red_Wavelength);
  r.Red_Input_File = Kept(Field_Value(Field::Input_File), Red_File::File_Width);
  // A longer name would be written whole and read back cut.
  if (r.Red_Input_File.size() > Red_File::Input_File_Line_Width)
    return Reject("The name of the input file is too long: at most 125 characters!", 1);
  // Choice 4 becomes HKL_T=3; the lower limit of 1 makes a result of 0 count as the first format
  // instead of giving -1.
  r.Red_Hkl_Kind = std::max(1, wk::Field_Choice(Main_Dialog, Field::Hkl_Kind)) - 1;
  const auto transform = Read_Matrix(Field_Value(Field::Transform), r.Red_Transform);
  // The flag is cleared for both a blank and a bad text, but only the bad one is rejected on the
  // next line.
  r.Has_Transform = transform.value_or(false);
  if (!transform) return Reject("Incorrect Transformation Matrix!", 1);
  r.Red_Friedel = wk::Field_Checked(Main_Dialog, Field::Friedel);
  r.Has_Scale = Read_Real(Field_Value(Field::Scale), r.Red_Scale);
  const std::string k_text = Field_Value(Field::K_Vector);
  // Unlike the cell, the k vector may be left blank.
  if (ORBX_Kit::Is_Blank(k_text)) {
    r.Has_K_Vector = false;
  } else {
    std::array<float, 3> k{};
    if (Count_Numbers(k_text, k) != 3) {
      r.Has_K_Vector = false;
      return Reject("Incorrect Propagation Vector!", 1);
    }
    r.Red_K_Vector = k;
    r.Has_K_Vector = true;
    r.Red_Average_Domains = wk::Field_Checked(Main_Dialog, Field::Average_Domains);
  }
  // With the box unticked only Red_Twin changes; the other twin values in the record stay as they
  // were.
  if (!wk::Field_Checked(Main_Dialog, Field::Twin)) {
    r.Red_Twin = false;
    return;
  }
  r.Twin_Name = Kept(Field_Value(Field::Twin_Name), Red_File::Twin_Name_Width);
  r.Twin_Diffractometer =
      Kept(Field_Value(Field::Diffractometer), Red_File::Diffractometer_Width);
  const std::string spg = Field_Value(Field::Twin_Space_Group);
  r.Has_Twin_Space_Group = !ORBX_Kit::Is_Blank(spg);
  // Leading blanks are removed before the cut, so they do not use up the width of the symbol.
  if (r.Has_Twin_Space_Group)
    r.Twin_Space_Group = Kept(ORBX_Kit::Trim_Left(spg), Red_File::Twin_Space_Group_Width);
  r.Twin_Type = std::max(1, wk::Field_Choice(Main_Dialog, Field::Twin_Type));
  // Limited before use, since the count is the bound for indexing Twin_Matrices below.
  r.Twin_Count = std::clamp(static_cast<int>(wk::Field_Integer(Main_Dialog, Field::Domains)), 0,
                            Max_Twin_Domains);
  for (int n = 1; n <= r.Twin_Count; ++n) {
    // This tests the optional and not the bool inside it: a blank row passes and stores a zero
    // matrix, while a row of eight numbers is rejected.
    if (!Read_Matrix(wk::Cell_Text(Main_Dialog, Field::Twin_Grid, n, 1), r.Twin_Matrices[n - 1]))
      return Reject("Bad TWIN Matrix parameters!", 1);
  }
  // Cleared before reading, so a rejected text does not leave the flag of an earlier matrix set.
  r.Has_Twin_UB = false;
  const auto ub = Read_Matrix(Field_Value(Field::Twin_UB), r.Twin_UB);
  if (!ub) return Reject("Bad UB Matrix parameters!", 1);
  r.Has_Twin_UB = *ub;
  r.Has_Twin_Transform = false;
  const auto trf = Read_Matrix(Field_Value(Field::Twin_UB_Transform), r.Twin_Transform);
  // A rejected value leaves the program running with the dialog as it is.
  if (!trf) return Reject("Bad UB-Tranf Vector parameters!", 1);
  r.Has_Twin_Transform = *trf;
  // Set only after every twin value has been accepted.
  r.Red_Twin = true;
}

}  // namespace GStovalen
