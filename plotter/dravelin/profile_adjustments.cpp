// Offset, scaling, shift and monitor normalisation of the loaded profiles.
#include "profile_adjustments.h"

#include <algorithm>
#include <limits>

#include "profile_list.h"
#include "root_window.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// The usable number of points: a negative Npts counts as 0, and the result never exceeds the
// length of X or Y, so loops up to it can index both.
std::size_t Points(const Diffraction_Pattern& p) {
  return std::min<std::size_t>(static_cast<std::size_t>(std::max(p.Npts, 0)), std::min(p.X.size(), p.Y.size()));
}

// Profiles are numbered from 1 and the selection from 0, so profile k is looked up at k - 1, and k
// must be at least 1. A selection shorter than the list leaves the remaining profiles unchosen.
bool Chosen(const std::vector<int>& selection, int k) {
  return k <= static_cast<int>(selection.size()) && selection[k - 1] == 1;
}

// The stored ranges from the points (an empty profile the empty range).
void Ranges_From_Points(Diffraction_Pattern& p) {
  // The limits start inverted so that the first point replaces both. Without points Xmin stays
  // above Xmax, and likewise for Y, which is how the empty range is recognised.
  const float big = std::numeric_limits<float>::max();
  p.Xmin = p.Ymin = big;
  p.Xmax = p.Ymax = -big;
  for (std::size_t i = 0; i < Points(p); ++i) {
    p.Xmin = std::min(p.Xmin, p.X[i]);
    p.Xmax = std::max(p.Xmax, p.X[i]);
    p.Ymin = std::min(p.Ymin, p.Y[i]);
    p.Ymax = std::max(p.Ymax, p.Y[i]);
  }
}

// True for the kinds that the choice dialogs do not let the user select. The comparison is exact
// apart from surrounding blanks, so case matters.
bool Fixed_Kind(const Profile_Companion& c) {
  const std::string_view kind = ORBX_Kit::Trim(c.File_Kind);
  return kind == "PRF" || kind == "MONO";
}

}  // namespace

// Adds dx and dy to the chosen profiles. The stored ranges move by the same amounts instead of
// being searched again, and the excluded regions follow X so that they cover the same points.
// Ycalc and the reflection positions are not touched; Run_Choice keeps PRF and MONO profiles out
// of its selection, but this function does not test the kind itself.
void Offset_Profiles(const std::vector<int>& selection, float dx, float dy) {
  Profile_List& l = List();
  for (int k = 1; k <= l.nperfiles; ++k) {
    if (!Chosen(selection, k)) continue;
    Diffraction_Pattern& p = l.Profiles[k];
    for (float& v : p.X) v += dx;
    for (float& v : p.Y) v += dy;
    p.Xmin += dx;
    p.Xmax += dx;
    p.Ymin += dy;
    p.Ymax += dy;
    Profile_Companion& c = l.Companions[k];
    // N_Excl is capped at the most regions a companion may hold, so the loop cannot run past them.
    for (int j = 0; j < std::min(c.N_Excl, Max_Excluded_Regions); ++j) {
      c.Excl_Low[j] += dx;
      c.Excl_High[j] += dx;
    }
  }
}

// Replaces each abscissa x of the chosen profiles by x * g + w. Range and excluded regions go
// through the same mapping, so all three stay in step: with g = 2 and w = -10, 10 stays 10 and 20
// becomes 30.
void Map_Profiles_X(const std::vector<int>& selection, float g, float w) {
  Profile_List& l = List();
  for (int k = 1; k <= l.nperfiles; ++k) {
    if (!Chosen(selection, k)) continue;
    Diffraction_Pattern& p = l.Profiles[k];
    for (std::size_t i = 0; i < Points(p); ++i) p.X[i] = p.X[i] * g + w;
    p.Xmin = p.Xmin * g + w;
    p.Xmax = p.Xmax * g + w;
    Profile_Companion& c = l.Companions[k];
    for (int j = 0; j < std::min(c.N_Excl, Max_Excluded_Regions); ++j) {
      c.Excl_Low[j] = c.Excl_Low[j] * g + w;
      c.Excl_High[j] = c.Excl_High[j] * g + w;
    }
  }
}

// The same mapping for the intensities. The excluded regions are limits in X and therefore stay.
// With g = -1 and w = 0 a range of 2 to 5 becomes -2 to -5 and is then swapped to -5 to -2.
void Map_Profiles_Y(const std::vector<int>& selection, float g, float w) {
  Profile_List& l = List();
  for (int k = 1; k <= l.nperfiles; ++k) {
    if (!Chosen(selection, k)) continue;
    Diffraction_Pattern& p = l.Profiles[k];
    for (std::size_t i = 0; i < Points(p); ++i) p.Y[i] = p.Y[i] * g + w;
    p.Ymin = p.Ymin * g + w;
    p.Ymax = p.Ymax * g + w;
    if (p.Ymin > p.Ymax) std::swap(p.Ymin, p.Ymax);  // a negative factor turns the range round
  }
}

// Moves every profile by its place in the list: the first stays, the second moves by dx and dy,
// the third by twice that. The amounts add to whatever shift the points already have, so the
// caller passes only the change since the last call. No selection applies here.
void Stagger_Profiles(float dx, float dy) {
  Profile_List& l = List();
  for (int k = 1; k <= l.nperfiles; ++k) {
    const float f = static_cast<float>(k - 1);
    Diffraction_Pattern& p = l.Profiles[k];
    for (float& v : p.X) v += f * dx;
    for (float& v : p.Y) v += f * dy;
    Profile_Companion& c = l.Companions[k];
    for (int j = 0; j < std::min(c.N_Excl, Max_Excluded_Regions); ++j) {
      c.Excl_Low[j] += f * dx;
      c.Excl_High[j] += f * dx;
    }
    // The ranges are searched again from the moved points, so a stored range that differed from
    // the data is replaced.
    Ranges_From_Points(p);
  }
}

// Scales the intensities of every profile to one common monitor: for a monitor of 2000, a profile
// measured with 1000 is doubled. Each stored monitor must be nonzero because it is a divisor; the
// dialog refuses values below 1 before calling.
void Normalize_Profiles(float monitor) {
  Profile_List& l = List();
  for (int k = 1; k <= l.nperfiles; ++k) {
    Diffraction_Pattern& p = l.Profiles[k];
    const float factor = monitor / p.Monitor;
    for (std::size_t i = 0; i < Points(p); ++i) p.Y[i] *= factor;
    // Ranges_From_Points overwrites both ranges, so the X range is kept aside and put back. A
    // profile without points keeps the empty range instead.
    const float x0 = p.Xmin, x1 = p.Xmax;
    Ranges_From_Points(p);
    if (Points(p) > 0) {
      p.Xmin = x0;  // only the intensities changed
      p.Xmax = x1;
    }
    // The profiles now stand on the common monitor: a second normalisation
    // changes nothing.
    p.Monitor = monitor;
  }
}

namespace {

// Describes one of the choice dialogs, so that Run_Choice can build and run all three from the
// same code. The ids must be distinct within a dialog, since messages and values are told apart by
// them.
struct Choice_Dialog {
  int id;
  const char* caption;
  int grid;
  // Id and label of each number field. Run_Choice returns the values in this order and the callers
  // pick them by position, so reordering the list changes their meaning.
  std::vector<std::pair<int, const char*>> reals;
  int manual;
  const char* manual_text;
  // The message given when OK is pressed with no profile ticked.
  const char* no_choice;
  // Adds the note on PRF profiles and shows the numbers with one decimal instead of four.
  bool scaling;
};

const Choice_Dialog Offset_Layout{Offset_Dialog,
                                  "Offset/Align profiles",
                                  Offset_Grid,
                                  {{Offset_X_Field, "Offset X"}, {Offset_Y_Field, "Offset Y"}},
                                  Offset_Manual,
                                  "Align manually from graphic",
                                  "No files have been selected for offset/align. Operation cancelled",
                                  false};
// Scale_Dialog takes the three values as reference, present and new, in this order; the Y layout
// has to keep the same order.
const Choice_Dialog Scale_X_Layout{Scale_X_Dialog_Id,
                                   "Scaling X profiles",
                                   Scale_X_Grid,
                                   {{Scale_X_Reference, "X reference (fixe) :"},
                                    {Scale_X_Present, "Present X value :"},
                                    {Scale_X_New, "New X value :"}},
                                   Scale_X_Manual,
                                   "Scaling X manually from graphic",
                                   "No files have been selected for scaling X. Operation cancelled",
                                   true};
const Choice_Dialog Scale_Y_Layout{Scale_Y_Dialog_Id,
                                   "Scaling Y profiles",
                                   Scale_Y_Grid,
                                   {{Scale_Y_Reference, "Y reference (fixe) :"},
                                    {Scale_Y_Present, "Present Y value :"},
                                    {Scale_Y_New, "New Y value :"}},
                                   Scale_Y_Manual,
                                   "Scaling Y manually from graphic",
                                   "No files have been selected for scaling Y. Operation cancelled",
                                   true};

// The choice of profiles and the numbers: the values of the real fields
// when the user left the manual box unticked.
void Run_Choice(const Choice_Dialog& d, bool& manual, std::vector<int>& selection, int& status,
                std::string& message, std::vector<float>& values) {
  const Profile_List& l = List();
  std::vector<wk::Field> fields{{.id = d.grid,
                                 .kind = wk::Field_Kind::Grid,
                                 .row = 0,
                                 .column = 0,
                                 .column_span = 3,
                                 .columns = {{.title = "File"}, {.title = "Kind"},
                                             {.title = "Select", .kind = wk::Cell_Kind::Check_Box}}}};
  int row = 1;
  if (d.scaling)
    fields.push_back({.id = 0, .kind = wk::Field_Kind::Label, .text = "PRF type profiles can't be selected",
                      .row = row++, .column = 0, .column_span = 3});
  for (const auto& [id, label] : d.reals) {
    // The label uses the current row and the field after it advances the counter, so the two stand
    // side by side.
    fields.push_back({.id = 0, .kind = wk::Field_Kind::Label, .text = label, .row = row, .column = 0});
    fields.push_back({.id = id, .kind = wk::Field_Kind::Real, .text = "0.0", .row = row++, .column = 1,
                      .decimals = d.scaling ? 1 : 4});
  }
  fields.push_back({.id = d.manual, .kind = wk::Field_Kind::Check_Box, .text = d.manual_text, .row = row++,
                    .column = 0, .column_span = 3});
  fields.push_back({.id = Select_All_Button, .kind = wk::Field_Kind::Push_Button, .text = "Select all",
                    .row = row, .column = 0});
  fields.push_back({.id = Deselect_All_Button, .kind = wk::Field_Kind::Push_Button, .text = "Deselect all",
                    .row = row, .column = 1});
  fields.push_back({.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK", .row = row + 1,
                    .column = 0});
  fields.push_back({.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button, .text = "Cancel",
                    .row = row + 1, .column = 1});
  wk::Load_Dialog({.id = d.id, .title = d.caption, .fields = fields, .default_button = wk::OK_Button});
  wk::Set_Grid_Rows(d.id, d.grid, l.nperfiles);
  for (int k = 1; k <= l.nperfiles; ++k) {
    wk::Set_Grid_Row_Label(d.id, d.grid, k, std::to_string(k));
    wk::Set_Cell_Text(d.id, d.grid, k, 1, ORBX_Kit::Trim_Right(l.Companions[k].File_Name));
    wk::Set_Cell_Text(d.id, d.grid, k, 2, ORBX_Kit::Cut_Text(l.Companions[k].File_Kind, 10));
    // The check box of a PRF or MONO profile is disabled, and both "Select all" and the final
    // collection test the kind again.
    if (Fixed_Kind(l.Companions[k])) wk::Enable_Cell(d.id, d.grid, k, 3, false);
  }
  const auto enable_reals = [&d](bool on) {
    for (const auto& f : d.reals) wk::Enable_Field(d.id, f.first, on);
  };
  // The dialog opens with the manual box ticked and the number fields disabled. The handler below
  // keeps the flag and the fields in step whenever the box changes.
  manual = true;
  wk::Set_Field_Checked(d.id, d.manual, true);
  enable_reals(false);
  // The handler answers true for OK, Cancel and the value 0, and false for everything it deals
  // with itself, such as the manual box and the two selection buttons.
  const int button = wk::Run_Dialog(d.id, [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Field_Changed && m.value == d.manual) {
      manual = wk::Field_Checked(d.id, d.manual);
      enable_reals(!manual);
      return false;
    }
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    // One loop serves both buttons: the cells are ticked only for "Select all" and only for
    // selectable kinds, so a PRF profile ends up unticked either way.
    if (m.value == Select_All_Button || m.value == Deselect_All_Button) {
      for (int k = 1; k <= l.nperfiles; ++k)
        wk::Set_Cell_Checked(d.id, d.grid, k, 3, m.value == Select_All_Button && !Fixed_Kind(l.Companions[k]));
      return false;
    }
    return m.value == wk::OK_Button || m.value == wk::Cancel_Button || m.value == 0;
  });
  // Cancelled is the outcome unless OK was pressed. In that case selection and values keep what
  // the caller passed in, so status must be tested before either is used.
  status = -1;
  message = "Cancelled";
  if (button == wk::OK_Button) {
    selection.assign(static_cast<std::size_t>(l.nperfiles), 0);
    bool any = false;
    for (int k = 1; k <= l.nperfiles; ++k)
      if (wk::Cell_Checked(d.id, d.grid, k, 3) && !Fixed_Kind(l.Companions[k])) {
        selection[k - 1] = 1;
        any = true;
      }
    manual = wk::Field_Checked(d.id, d.manual);
    values.clear();
    // The numbers are read even when the manual box is ticked; the callers test manual before they
    // use them. All fields have to be read before the dialog is unloaded below.
    for (const auto& f : d.reals) values.push_back(wk::Field_Real(d.id, f.first));
    if (any) {
      status = 0;
      message.clear();
    } else {
      message = d.no_choice;
    }
  }
  wk::Unload_Dialog(d.id);
}

// Scaling by its reference r, present value p and new value q.
void Scale_Dialog(const Choice_Dialog& d, bool along_x, bool& manual, std::vector<int>& selection, int& status,
                  std::string& message) {
  std::vector<float> v;
  Run_Choice(d, manual, selection, status, message, v);
  // In manual mode nothing is scaled here: the caller gets status 0, manual set and the selection,
  // and the profiles are unchanged.
  if (status != 0 || manual) return;
  const float r = v[0], p = v[1], q = v[2];
  // With the present value on the reference, the divisor of both coefficients below would be zero.
  if (p == r) {
    // x -> r + (x - r)(q - r)/(p - r) has no factor then.
    status = -1;
    message = std::string("Scaling impossible: the present ") + (along_x ? "X" : "Y") +
              " value equals the reference value";
    return;
  }
  // The factor and offset are chosen so that r stays in place and p lands on q. With r = 10, p =
  // 20 and q = 30, g is 2 and w is -10, so 10 stays 10 and 20 becomes 30.
  const float g = (q - r) / (p - r), w = r * (p - q) / (p - r);
  if (along_x) Map_Profiles_X(selection, g, w);
  else Map_Profiles_Y(selection, g, w);
}

}  // namespace

void Offset_Align_Dialog(bool& manual, std::vector<int>& selection, int& status, std::string& message) {
  std::vector<float> v;
  Run_Choice(Offset_Layout, manual, selection, status, message, v);
  // With status 0 the vector holds one value per field of the layout, here the X and Y offsets, so
  // both indices exist.
  if (status == 0 && !manual) Offset_Profiles(selection, v[0], v[1]);
}

void Scale_X_Dialog(bool& manual, std::vector<int>& selection, int& status, std::string& message) {
  Scale_Dialog(Scale_X_Layout, true, manual, selection, status, message);
}

void Scale_Y_Dialog(bool& manual, std::vector<int>& selection, int& status, std::string& message) {
  Scale_Dialog(Scale_Y_Layout, false, manual, selection, status, message);
}

namespace {

wk::Field Real_Field(int id, int row, int column, bool enabled = true) {
  return {.id = id, .kind = wk::Field_Kind::Real, .row = row, .column = column, .enabled = enabled};
}
wk::Field Label(const char* text, int row, int column) {
  return {.id = 0, .kind = wk::Field_Kind::Label, .text = text, .row = row, .column = column};
}
// The button closes the dialog by itself, because the two dialogs below run without a message
// handler, unlike Run_Choice.
wk::Field Button(int id, const char* text, int row, int column) {
  return {.id = id, .kind = wk::Field_Kind::Push_Button, .text = text, .row = row, .column = column,
          .closes = true};
}

}  // namespace

// Shifts the profiles against each other by an amount per place in the list. The user enters the
// total shift, and the function applies only its difference from the last one. It is refused while
// a PRF profile is in memory.
void Shift_Profiles_Dialog(int& status, std::string& message) {
  Profile_List& l = List();
  status = -1;
  if (l.Prf_In_Memory) {
    message = "Profile PRF in memory. Operation not permitted";
    return;
  }
  wk::Load_Dialog({.id = Shift_Dialog,
                   .title = "Shift profiles",
                   .fields = {Label("New value", 0, 1), Label("Last value", 0, 2), Label("Shift X :", 1, 0),
                              Real_Field(Shift_X_Field, 1, 1), Real_Field(Shift_Last_X, 1, 2, false),
                              Label("Shift Y :", 2, 0), Real_Field(Shift_Y_Field, 2, 1),
                              Real_Field(Shift_Last_Y, 2, 2, false), Button(wk::OK_Button, "OK", 3, 1),
                              Button(wk::Cancel_Button, "Cancel", 3, 2)},
                   .default_button = wk::OK_Button});
  // Both columns start from the last shift, so pressing OK without an edit moves nothing.
  for (int f : {Shift_X_Field, Shift_Last_X}) wk::Set_Field_Real(Shift_Dialog, f, l.Last_Shift_X);
  for (int f : {Shift_Y_Field, Shift_Last_Y}) wk::Set_Field_Real(Shift_Dialog, f, l.Last_Shift_Y);
  wk::Set_Field_Read_Only(Shift_Dialog, Shift_Last_X, true);
  wk::Set_Field_Read_Only(Shift_Dialog, Shift_Last_Y, true);
  const int button = wk::Run_Dialog(Shift_Dialog);
  // The values are fetched while the dialog is still loaded; whether they are used is decided by
  // the button afterwards.
  const float sx = wk::Field_Real(Shift_Dialog, Shift_X_Field), sy = wk::Field_Real(Shift_Dialog, Shift_Y_Field);
  wk::Unload_Dialog(Shift_Dialog);
  if (button != wk::OK_Button) {
    message = "Cancelled";
    return;
  }
  // The points already carry the last shift. With 0.5 applied and 0.75 entered, each place moves
  // by a further 0.25, and entering 0 takes the staggering back, apart from rounding.
  Stagger_Profiles(sx - l.Last_Shift_X, sy - l.Last_Shift_Y);
  // The new totals must be stored after the move, as the next call takes its difference from them.
  l.Last_Shift_X = sx;
  l.Last_Shift_Y = sy;
  status = 0;
  message.clear();
}

// Asks for a monitor, with the average as the proposal, and scales all profiles to it. All
// conditions are tested before the dialog opens, so a refusal leaves every profile unchanged.
void Normalize_Monitor_Dialog(int& status, std::string& message) {
  const Profile_List& l = List();
  status = -1;
  if (l.Prf_In_Memory) {
    message = "Profile PRF in memory. Operation not permitted";
    return;
  }
  if (!l.Uniform_Profiles) {
    message = "Normalization impossible: non-uniform profiles";
    return;
  }
  float sum = 0;
  for (int k = 1; k <= l.nperfiles; ++k) {
    // One monitor below 1 refuses the whole operation, since Normalize_Profiles divides by each of
    // them.
    if (l.Profiles[k].Monitor < 1.0f) {
      message = "Normalization impossible: some profile has no valid monitor";
      return;
    }
    sum += l.Profiles[k].Monitor;
  }
  // The inner bound avoids a division by zero for an empty list and the outer one keeps the
  // proposal at 1 or more. Monitors of 1000 and 3000 give 2000.
  const float average = std::max(sum / static_cast<float>(std::max(l.nperfiles, 1)), 1.0f);
  wk::Load_Dialog({.id = Normalize_Dialog,
                   .title = "Normalize Profiles (Same Monitor)",
                   .fields = {Label("Average Monitor:", 0, 0), Real_Field(Average_Monitor_Field, 0, 1, false),
                              Label("Normalization Monitor:", 1, 0), Real_Field(Normalization_Monitor_Field, 1, 1),
                              Button(wk::OK_Button, "OK", 2, 0), Button(wk::Cancel_Button, "Cancel", 2, 1)},
                   .default_button = wk::OK_Button});
  wk::Set_Field_Real(Normalize_Dialog, Average_Monitor_Field, average);
  wk::Set_Field_Real(Normalize_Dialog, Normalization_Monitor_Field, average);
  const int button = wk::Run_Dialog(Normalize_Dialog);
  const float chosen = wk::Field_Real(Normalize_Dialog, Normalization_Monitor_Field);
  wk::Unload_Dialog(Normalize_Dialog);
  if (button != wk::OK_Button) {
    message = "Cancelled";
    return;
  }
  // An entry below 1 is replaced by the average without a message, so the new monitor stays valid
  // as a divisor for a later normalisation.
  Normalize_Profiles(chosen >= 1.0f ? chosen : average);
  status = 0;
  message.clear();
}

}  // namespace Dravelin
