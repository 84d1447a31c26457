// Smoothing, sum and average, multiply and shift, the efficiency correction
// and the difference of profiles: the dialogs over the calculations.
#include "calculation_commands.h"

#include <string>
#include <vector>

#include "profile_calculations.h"
#include "profile_list.h"
#include "root_window.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// Sets no closing flag, so pressing such a button only sends a message; the handler given to
// Run_Dialog decides whether the dialog ends.
wk::Field Button(int id, const char* text, int row, int column) {
  return {.id = id, .kind = wk::Field_Kind::Push_Button, .text = text, .row = row, .column = column};
}

// k counts from 1, like the other profile and grid row numbers here.
std::string Name(int k) { return std::string(ORBX_Kit::Trim(List().Companions[k].File_Name)); }

// Both the raw/smoothed ratios and the saved shifts and multipliers go to this one file. Neither
// caller looks at the result, since a failure has already been shown in the error box.
bool Write_Efficiency(const std::vector<std::string>& lines) {
  if (File_Units::Write_Replacing(Efficiency_File, lines)) return true;
  Show_Error_Box(std::string("ERROR writing the file ") + Efficiency_File);
  return false;
}

// The smoothed copy of profile 1 (0 when the list is full).
int Smoothed_Copy() {
  std::string message;
  // The copy is appended to the list and n is its number; 0 means that nothing was added and
  // message holds the reason.
  const int n = Append_Result_Profile(1, message);
  if (n == 0) {
    Show_Error_Box(message);
    return 0;
  }
  Profile_List& l = List();
  // The kind is padded with blanks to ten characters, so code that compares it with a bare word
  // has to trim it first.
  l.Companions[n].File_Kind = "SMOO      ";
  l.Profiles[n].Title = ORBX_Kit::Cut_Text(
      "Smoothing Fourier of " + ORBX_Kit::Padded_To_Width(l.Companions[1].File_Name, 250),
      ORBX_Powder_Data::Title_Width);
  l.Companions[n].File_Name = "<smoothing>";
  return n;
}

// Works in place: the old Y values of profile k are overwritten, so a caller that still needs them
// must smooth a copy. The window counts only for the Fourier branch.
void Smooth(int k, bool fourier, float window) {
  std::vector<float>& y = List().Profiles[k].Y;
  if (fourier) Fourier_Smooth_Array(y.data(), static_cast<int>(y.size()), window);
  else Smooth_Real_Array(y);
}

// One dialog serves both commands. The fourier flag picks the label, whether the window can be
// edited, which profile kinds are accepted and whether an efficiency file can be written.
void Smoothing_Command(bool fourier) {
  wk::Load_Dialog(
      {.id = Smoothing_Dialog,
       .title = "Smoothing / filtering",
       .fields = {{.id = Smoothing_Over, .kind = wk::Field_Kind::Radio_Group, .text = "Apply over",
                   .row = 0, .column = 0, .column_span = 2,
                   .items = {"First profile", "All profiles"}},
                  {.id = Smoothing_New, .kind = wk::Field_Kind::Check_Box,
                   .text = "Create a new smoothed profile", .row = 1, .column = 0, .column_span = 2},
                  {.id = Smoothing_Label, .kind = wk::Field_Kind::Label,
                   .text = fourier ? "No. points for Fourier window" : "Select order polynomial",
                   .row = 2, .column = 0},
                  {.id = Smoothing_Window, .kind = wk::Field_Kind::Integer, .text = "5", .row = 2,
                   .column = 1, .minimum = 1, .maximum = 250, .step = 1},
                  {.id = Smoothing_Efficiency, .kind = wk::Field_Kind::Check_Box,
                   .text = "Efficiency file: Raw/Smoothed", .row = 3, .column = 0,
                   .column_span = 2},
                  Button(wk::OK_Button, "OK", 4, 0), Button(wk::Cancel_Button, "Cancel", 4, 1)},
       .default_button = wk::OK_Button});
  wk::Set_Field_Choice(Smoothing_Dialog, Smoothing_Over, 1);
  wk::Set_Field_Checked(Smoothing_Dialog, Smoothing_New, true);
  wk::Set_Field_Integer(Smoothing_Dialog, Smoothing_Window, 5);
  const bool single = Root().Plot_Mode == "single";
  // In single plot mode the choice stays locked on the first profile; the computation of "all"
  // below tests the mode again.
  wk::Enable_Field(Smoothing_Dialog, Smoothing_Over, !single);
  // The polynomial branch takes no window, so the field is only shown, greyed out.
  if (!fourier) wk::Enable_Field(Smoothing_Dialog, Smoothing_Window, false);
  // The handler returns true, which ends the dialog, only for OK and Cancel. A change of the radio
  // group just switches the "new profile" box, which can be edited only while "First profile" is
  // chosen.
  const int pressed = wk::Run_Dialog(Smoothing_Dialog, [](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Field_Changed && m.value == Smoothing_Over) {
      wk::Enable_Field(Smoothing_Dialog, Smoothing_New,
                       wk::Field_Choice(Smoothing_Dialog, Smoothing_Over) == 1);
      return false;
    }
    return m.kind == wk::Message_Kind::Push_Button &&
           (m.value == wk::OK_Button || m.value == wk::Cancel_Button);
  });
  // The fields are read before Unload_Dialog, on Cancel too; the values are then simply dropped.
  const long long window = wk::Field_Integer(Smoothing_Dialog, Smoothing_Window);
  const bool all = !single && wk::Field_Choice(Smoothing_Dialog, Smoothing_Over) == 2;
  const bool create = wk::Field_Checked(Smoothing_Dialog, Smoothing_New);
  // The efficiency tick is ignored for polynomial smoothing. Further down it takes effect only
  // when a new copy is created, because the ratio needs both raw and smoothed values.
  const bool efficiency = fourier && wk::Field_Checked(Smoothing_Dialog, Smoothing_Efficiency);
  wk::Unload_Dialog(Smoothing_Dialog);
  if (pressed != wk::OK_Button) return;
  // The range is tested again here, apart from the limits given to the field. The polynomial case
  // skips the test because it does not use the number.
  if (fourier && (window < 1 || window > 250)) {
    Show_Error_Box("Incorrect value of parameter ");
    return;
  }
  const float w = static_cast<float>(window);
  Profile_List& l = List();
  // Fourier filtering takes only data or smoothed profiles, while polynomial smoothing takes any
  // kind except PRF.
  auto eligible = [fourier](int k) {
    return fourier ? Data_Or_Smoothed(List().Companions[k]) : !Prf_Kind(List().Companions[k]);
  };
  if (all) {
    // With all profiles chosen the smoothing is done in place and the "new profile" tick is
    // ignored. An unsuitable profile gets its own error box and the loop goes on with the next
    // one.
    for (int k = 1; k <= l.nperfiles; ++k) {
      if (eligible(k)) Smooth(k, fourier, w);
      else
        Show_Error_Box("Profile " + Name(k) + "\r" +
                       (fourier ? "is not of DATA type. It will be ignored"
                                : "is of PRF type. It will be ignored"));
    }
    return;
  }
  if (l.nperfiles < 1) return;
  if (!eligible(1)) {
    Show_Error_Box("Operation not permitted over this profile type");
    return;
  }
  if (!create) {
    Smooth(1, fourier, w);
    return;
  }
  // The copy is made first and only the copy is smoothed, so profile 1 still holds the raw values
  // for the ratio below.
  const int n = Smoothed_Copy();
  if (n == 0) return;
  Smooth(n, fourier, w);
  if (!efficiency) return;
  std::vector<std::string> lines;
  const std::vector<float>& raw = l.Profiles[1].Y;
  const std::vector<float>& smooth = l.Profiles[n].Y;
  // Each point, numbered from 1, gets the ratio raw/smoothed with a shift of 0: raw 120 over
  // smoothed 100 gives 1.2. Where the smoothed value is zero or negative the ratio is set to 1,
  // which avoids a division by zero and a negative efficiency from a negative divisor. The shorter
  // array sets the number of lines.
  for (std::size_t i = 0; i < raw.size() && i < smooth.size(); ++i)
    lines.push_back(Efficiency_Line(static_cast<int>(i) + 1, 0.0f,
                                    smooth[i] > 0.0f ? raw[i] / smooth[i] : 1.0f));
  Write_Efficiency(lines);
}

// Sets or clears the check boxes of a whole column. With skip_prf, PRF rows are passed over when
// ticking, but clearing reaches every row.
void Tick_All(int dialog, int grid, int column, bool on, bool skip_prf) {
  for (int k = 1; k <= wk::Grid_Rows(dialog, grid); ++k)
    if (!(on && skip_prf && Prf_Kind(List().Companions[k])))
      wk::Set_Cell_Checked(dialog, grid, k, column, on);
}

}  // namespace

void Polynomial_Smoothing() { Smoothing_Command(false); }
void Fourier_Filtering() { Smoothing_Command(true); }

void Sum_Average_Profiles(int mode, int& status, std::string& message) {
  // Set first, so each early return reports failure without further work; only
  // Sum_Average_Selected can replace it.
  status = -1;
  const Profile_List& l = List();
  wk::Load_Dialog(
      {.id = Sum_Dialog,
       .title = "Summation/Average of profiles",
       .fields = {{.id = Sum_Label, .kind = wk::Field_Kind::Label,
                   .text = mode == 0 ? "Sum of profiles" : "Average of profiles", .row = 0,
                   .column = 0, .column_span = 4},
                  {.id = Sum_Grid, .kind = wk::Field_Kind::Grid, .row = 1, .column = 0,
                   .column_span = 4,
                   .columns = {{.title = "Profile"}, {.title = "Kind"}, {.title = "Points"},
                               {.title = "Select", .kind = wk::Cell_Kind::Check_Box}}},
                  Button(wk::OK_Button, "OK", 2, 0), Button(wk::Cancel_Button, "Cancel", 2, 1),
                  Button(Select_All_Button, "Selec. All", 2, 2),
                  Button(Deselect_All_Button, "Deselec. All", 2, 3)},
       .default_button = wk::OK_Button});
  wk::Set_Grid_Rows(Sum_Dialog, Sum_Grid, l.nperfiles);
  for (int k = 1; k <= l.nperfiles; ++k) {
    wk::Set_Cell_Text(Sum_Dialog, Sum_Grid, k, 1, Name(k));
    wk::Set_Cell_Text(Sum_Dialog, Sum_Grid, k, 2, ORBX_Kit::Trim(l.Companions[k].File_Kind));
    wk::Set_Cell_Integer(Sum_Dialog, Sum_Grid, k, 3, static_cast<long long>(l.Profiles[k].X.size()));
    wk::Set_Cell_Checked(Sum_Dialog, Sum_Grid, k, 4, false);
    // PRF profiles are listed but cannot be ticked. The same test is made again when the ticks are
    // collected, so the selection does not rest on the cell state alone.
    if (Prf_Kind(l.Companions[k])) wk::Enable_Cell(Sum_Dialog, Sum_Grid, k, 4, false);
  }
  const int pressed = wk::Run_Dialog(Sum_Dialog, [](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == Select_All_Button || m.value == Deselect_All_Button) {
      // The two selection buttons change the grid and return false, which keeps the dialog open.
      Tick_All(Sum_Dialog, Sum_Grid, 4, m.value == Select_All_Button, true);
      return false;
    }
    return m.value == wk::OK_Button || m.value == wk::Cancel_Button;
  });
  // The ticks must be collected while the dialog is still loaded, hence before the test for OK.
  // The numbers come out in ascending order, and an empty selection is passed on as it is.
  std::vector<int> selected;
  for (int k = 1; k <= l.nperfiles; ++k)
    if (!Prf_Kind(l.Companions[k]) && wk::Cell_Checked(Sum_Dialog, Sum_Grid, k, 4))
      selected.push_back(k);
  wk::Unload_Dialog(Sum_Dialog);
  if (pressed != wk::OK_Button) {
    message = "Cancelled";
    return;
  }
  // Any mode other than 0 asks for the average.
  Sum_Average_Selected(selected, mode != 0, status, message);
}

void Multiply_Shift_Normalize(int& status, std::string& message) {
  // These two values stand for an ordinary close. The status stays -1 on every path, even after
  // profiles were changed, and the message is replaced only when Apply finds no ticked row.
  status = -1;
  message = "Cancelled";
  // The row count is taken once, as the dialog's own actions do not add or remove profiles.
  const int rows = List().nperfiles;
  auto real_field = [](int id, int row) {
    return wk::Field{.id = id, .kind = wk::Field_Kind::Real, .text = "0.0000", .row = row,
                     .column = 0, .decimals = 4};
  };
  wk::Load_Dialog(
      {.id = Multiply_Dialog,
       .title = "Multiply Y / Shift X",
       .fields = {{.id = 1008, .kind = wk::Field_Kind::Label,
                   .text = "Multiply-Y / Shift-X patterns by user given values", .row = 0,
                   .column = 0, .column_span = 3},
                  {.id = Multiply_Grid, .kind = wk::Field_Kind::Grid, .row = 1, .column = 0,
                   .column_span = 3,
                   .columns = {{.title = "Profile"},
                               {.title = "Select", .kind = wk::Cell_Kind::Check_Box},
                               {.title = "X shift", .kind = wk::Cell_Kind::Real},
                               {.title = "Y multiplier", .kind = wk::Cell_Kind::Real}}},
                  real_field(Multiply_Shift_Field, 2), Button(Multiply_Set_Shift, "Set X-Shift", 2, 1),
                  real_field(Multiply_Factor_Field, 3),
                  Button(Multiply_Set_Factor, "Set Y-Multiplier", 3, 1),
                  real_field(Multiply_Target_Field, 4),
                  Button(Multiply_Normalize, "Set Y-Multipliers to normalize maxima to the given value",
                         4, 1),
                  Button(Select_All_Button, "Selec. All", 5, 0),
                  Button(Deselect_All_Button, "Deselec. All", 5, 1),
                  Button(Multiply_Apply, "Apply", 6, 0), Button(Multiply_Save, "Save Shifts/Mult", 6, 1),
                  Button(Multiply_Close, "Close", 6, 2)},
       .default_button = Multiply_Apply});
  // The shared field template starts at 0, which would wipe out Y as a multiplier, so this field
  // is raised to the neutral 1.
  wk::Set_Field_Real(Multiply_Dialog, Multiply_Factor_Field, 1.0f);
  wk::Set_Grid_Rows(Multiply_Dialog, Multiply_Grid, rows);
  for (int k = 1; k <= rows; ++k) {
    wk::Set_Cell_Text(Multiply_Dialog, Multiply_Grid, k, 1, Name(k));
    wk::Set_Cell_Checked(Multiply_Dialog, Multiply_Grid, k, 2, false);
    // A shift of 0 and a multiplier of 1 are the neutral values: a row that is ticked but not
    // edited is applied with no change intended.
    wk::Set_Cell_Real(Multiply_Dialog, Multiply_Grid, k, 3, 0.0f);
    wk::Set_Cell_Real(Multiply_Dialog, Multiply_Grid, k, 4, 1.0f);
  }
  // Fills a column in every row, ticked or not; the ticks matter only on Apply.
  auto column_to = [rows](int column, float v) {
    for (int k = 1; k <= rows; ++k) wk::Set_Cell_Real(Multiply_Dialog, Multiply_Grid, k, column, v);
  };
  // Cell_Real may give no value, for which the caller's fallback is used: 0 for a shift and 1 for
  // a multiplier.
  auto cell = [](int k, int column, float fallback) {
    const auto v = wk::Cell_Real(Multiply_Dialog, Multiply_Grid, k, column);
    return v ? static_cast<float>(*v) : fallback;
  };
  wk::Run_Dialog(Multiply_Dialog, [&](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    switch (m.value) {
      case Select_All_Button:
      case Deselect_All_Button:
        // PRF rows are not skipped here, so unlike in the sum dialog they can be selected, shifted
        // and multiplied.
        Tick_All(Multiply_Dialog, Multiply_Grid, 2, m.value == Select_All_Button, false);
        return false;
      case Multiply_Set_Shift:
        column_to(3, wk::Field_Real(Multiply_Dialog, Multiply_Shift_Field));
        return false;
      case Multiply_Set_Factor:
        column_to(4, wk::Field_Real(Multiply_Dialog, Multiply_Factor_Field));
        return false;
      case Multiply_Normalize: {
        // The multiplier that brings a profile's maximum to the target is target / Ymax: a target
        // of 1000 and a maximum of 250 give 4. Only the cells are filled in; the profiles change
        // when Apply is pressed.
        const float target = wk::Field_Real(Multiply_Dialog, Multiply_Target_Field);
        for (int k = 1; k <= rows; ++k) {
          const float top = List().Profiles[k].Ymax;
          // A zero maximum cannot be scaled to the target and would divide by zero, so the row
          // keeps its multiplier and the loop continues.
          if (top == 0.0f) {
            Show_Error_Box("Profile " + Name(k) +
                           "\rhas a zero maximum: its Y-multiplier is left unchanged");
            continue;
          }
          wk::Set_Cell_Real(Multiply_Dialog, Multiply_Grid, k, 4, target / top);
        }
        return false;
      }
      case Multiply_Apply: {
        std::vector<int> ticked;
        for (int k = 1; k <= rows; ++k)
          if (wk::Cell_Checked(Multiply_Dialog, Multiply_Grid, k, 2)) ticked.push_back(k);
        // Apply without a ticked row ends the whole dialog, so that the error reaches the caller
        // through message.
        if (ticked.empty()) {
          message = "ERROR: No profile selected to multiply";
          return true;
        }
        // After applying, the dialog stays open and the cells are not reset, so a second press
        // hands the same shifts and multipliers over again. Closing the dialog later undoes
        // nothing.
        for (int k : ticked) Shift_Multiply_Profile(k, cell(k, 3, 0.0f), cell(k, 4, 1.0f));
        Plot_Redraw();
        return false;
      }
      case Multiply_Save: Write_Efficiency(Totals_Lines(rows)); return false;
      case Multiply_Close:
      // No field here carries the Cancel id, but a message with it is treated like Close.
      case wk::Cancel_Button: return true;
      default: return false;
    }
  });
  wk::Unload_Dialog(Multiply_Dialog);
}

void Apply_Efficiency_Correction(int& status, std::string& message) {
  status = -1;
  const Profile_List& l = List();
  int most = 0;
  // The largest point count sizes the two correction arrays, so that they cover the longest
  // profile.
  for (int j = 1; j <= l.nperfiles; ++j) most = std::max(most, l.Profiles[j].Npts);
  // When profiles are loaded but all are empty, the command stops before asking for a file.
  if (l.nperfiles > 0 && most == 0) {
    message = "ERROR zero points in profiles!";
    return;
  }
  const auto chosen = wk::Select_File(wk::File_Mode::Open, "Input Efficiency File |*.eff;*.xy|",
                                      "Select Eff files to open");
  if (!chosen) {
    message = "Cancelled";
    return;
  }
  // The arrays start neutral, with shift 0 and efficiency 1, so a point for which the file sets
  // nothing keeps those values.
  std::vector<float> shift(static_cast<std::size_t>(most), 0.0f);
  std::vector<float> efficiency(static_cast<std::size_t>(most), 1.0f);
  Read_Efficiency_File(*chosen, shift, efficiency, status, message);
  if (status != 0) return;
  // Status is already 0 from the reader and is left so. The arrays are moved away and must not be
  // used after this call.
  Apply_Efficiency(std::move(shift), std::move(efficiency));
}

void Difference_Profiles(int& status, std::string& message) {
  status = -1;
  const Profile_List& l = List();
  if (l.nperfiles < 1) {
    message = "ERROR: No profile loaded";
    return;
  }
  std::vector<std::string> entries;
  // The number takes five places and ". " two, so 13 of the 20 characters are left for the name.
  // Cutting is harmless to the choice: entries stand in profile order, and the position in the
  // list is the profile number.
  for (int k = 1; k <= l.nperfiles; ++k)
    entries.push_back(ORBX_Kit::Cut_Text(Format_IO::Write("(i5)", k) + ". " + Name(k), 20));
  wk::Load_Dialog({.id = Difference_Dialog,
                   .title = "Difference of profiles",
                   .fields = {{.id = 1224, .kind = wk::Field_Kind::Label, .text = "Profile A", .row = 0, .column = 0},
                              {.id = 1225, .kind = wk::Field_Kind::Label, .text = "Profile B", .row = 0, .column = 1},
                              {.id = Difference_A, .kind = wk::Field_Kind::List_Box, .row = 1,
                               .column = 0, .items = entries, .lines = 8},
                              {.id = Difference_B, .kind = wk::Field_Kind::List_Box, .row = 1,
                               .column = 1, .items = entries, .lines = 8},
                              {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK",
                               .row = 2, .column = 0, .closes = true},
                              {.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button,
                               .text = "Cancel", .row = 2, .column = 1, .closes = true}},
                   .default_button = wk::OK_Button});
  // Both lists start on profile 1. Equal choices are not refused here, so pressing OK at once
  // passes 1 and 1 on.
  wk::Set_Field_Choice(Difference_Dialog, Difference_A, 1);
  wk::Set_Field_Choice(Difference_Dialog, Difference_B, 1);
  // No handler is needed, because both buttons are declared with closes set.
  const int pressed = wk::Run_Dialog(Difference_Dialog);
  const int a = wk::Field_Choice(Difference_Dialog, Difference_A);
  const int b = wk::Field_Choice(Difference_Dialog, Difference_B);
  wk::Unload_Dialog(Difference_Dialog);
  if (pressed != wk::OK_Button) {
    message = "Cancelled";
    return;
  }
  // Catches a list without a selection as well as a number outside the loaded profiles, before
  // either is used as an index.
  if (a < 1 || a > l.nperfiles || b < 1 || b > l.nperfiles) {
    message = "ERROR: No profile selected";
    return;
  }
  Difference_Of(a, b, status, message);
}

}  // namespace Dravelin
