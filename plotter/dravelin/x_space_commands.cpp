// The present x-space in the main window: its titles and menu, the
// admission and conversion of profiles, and the wavelength and dtt dialogs.
#include "x_space_commands.h"

#include "root_window.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"
#include "x_space.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// Admits a new profile into the present x-space or converts all the loaded ones, with the dialogs
// that correct their wavelengths or dtt constants. Both routes test the constants first, offer a
// dialog when the test fails, and start converting only after a test has passed, so a refusal
// leaves the x values as they were. A conversion of the whole list ends in Set_Axis_Titles, which
// stores List().X_Space_Name, the state from which the next admission or conversion starts.
// Corrections made in a dialog go straight into the profile records.
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

void Report_Region(const std::string& text) { Show_Error_Box(text); }

// The correction and edit grid of the wavelengths (false) or the dtt
// constants (true): true when left with OK, which wrote the grid back.
bool Run_Grid_Dialog(bool dtt) {
  Profile_List& l = List();
  const int id = dtt ? Dtt_Grid_Dialog : Lambda_Grid_Dialog;
  const int grid = dtt ? Dtt_Grid : Lambda_Grid;
  using F = wk::Field;
  std::vector<F> fields;
  std::vector<wk::Grid_Column> columns =
      dtt ? std::vector<wk::Grid_Column>{{"Filename", wk::Cell_Kind::Text, -1, {}, false},
                                         {"dtt1", wk::Cell_Kind::Real, 4},
                                         {"dtt2", wk::Cell_Kind::Real, 4}}
          : std::vector<wk::Grid_Column>{{"Filename", wk::Cell_Kind::Text, -1, {}, false},
                                         {"Lambda 1", wk::Cell_Kind::Real, 4},
                                         {"Lambda 2", wk::Cell_Kind::Real, 4, {}, false}};
  fields.push_back({.id = grid, .kind = wk::Field_Kind::Grid, .row = 0, .column_span = 4,
                    .lines = 8, .columns = columns});
  if (dtt) {
    fields.push_back({.id = 0, .kind = wk::Field_Kind::Label, .text = "dtt1", .row = 1, .column = 0});
    fields.push_back({.id = Dtt_Set_1, .kind = wk::Field_Kind::Real, .text = "0.00", .row = 1,
                      .column = 1, .decimals = 2});
    fields.push_back({.id = 0, .kind = wk::Field_Kind::Label, .text = "dtt2", .row = 2, .column = 0});
    fields.push_back({.id = Dtt_Set_2, .kind = wk::Field_Kind::Real, .text = "0.0000", .row = 2,
                      .column = 1, .decimals = 4});
  } else {
    fields.push_back({.id = 0, .kind = wk::Field_Kind::Label, .text = "Set wavelength", .row = 1,
                      .column = 0});
    fields.push_back({.id = Lambda_Set_Value, .kind = wk::Field_Kind::Real, .text = "0.0000",
                      .row = 1, .column = 1, .decimals = 4});
  }
  fields.push_back({.id = Set_All_Button, .kind = wk::Field_Kind::Push_Button, .text = "Set all",
                    .row = 1, .column = 2});
  fields.push_back({.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK",
                    .row = 3, .column = 2});
  fields.push_back({.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button,
                    .text = "Cancel", .row = 3, .column = 3});
  wk::Load_Dialog({.id = id,
                   .title = dtt ? "Convert Xspace from TOF" : "Convert Xspace",
                   .fields = fields,
                   .default_button = wk::OK_Button});
  wk::Set_Grid_Rows(id, grid, l.nperfiles);
  // Grid rows count from 1 like the profile list, so row k is profile k both here and when OK
  // writes the cells back.
  for (int k = 1; k <= l.nperfiles; ++k) {
    wk::Set_Cell_Text(id, grid, k, 1, Trimmed(l.Companions[k].File_Name));
    // Lambda1 and Lambda2 also hold dtt1 and dtt2 for time-of-flight profiles, so columns 2 and 3
    // map to the same two fields in either grid.
    wk::Set_Cell_Real(id, grid, k, 2, l.Profiles[k].Lambda1);
    wk::Set_Cell_Real(id, grid, k, 3, l.Profiles[k].Lambda2);
  }
  bool ok = false;
  // The handler returns false to keep the dialog running and true to end it, which happens for OK
  // and Cancel.
  wk::Run_Dialog(id, [&](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    // Fills cells without touching the profiles; Cancel afterwards therefore drops the values. For
    // wavelengths only column 2, Lambda 1, is filled.
    if (m.value == Set_All_Button) {
      for (int k = 1; k <= l.nperfiles; ++k) {
        if (dtt) {
          wk::Set_Cell_Real(id, grid, k, 2, static_cast<float>(wk::Field_Real_Value(id, Dtt_Set_1)));
          wk::Set_Cell_Real(id, grid, k, 3, static_cast<float>(wk::Field_Real_Value(id, Dtt_Set_2)));
        } else {
          wk::Set_Cell_Real(id, grid, k, 2,
                            static_cast<float>(wk::Field_Real_Value(id, Lambda_Set_Value)));
        }
      }
      return false;
    }
    if (m.value == wk::OK_Button) {
      for (int k = 1; k <= l.nperfiles; ++k) {
        // A cell that yields no number leaves the old constant of its profile in place.
        if (auto v = wk::Cell_Real(id, grid, k, 2)) l.Profiles[k].Lambda1 = static_cast<float>(*v);
        if (auto v = wk::Cell_Real(id, grid, k, 3)) l.Profiles[k].Lambda2 = static_cast<float>(*v);
      }
      // Set on this path alone, so leaving the dialog in any other way reports false.
      ok = true;
      return true;
    }
    return m.value == wk::Cancel_Button;
  });
  wk::Unload_Dialog(id);
  return ok;
}

// Opens the grid only if some profile has invalid constants, then tests the whole list once more
// after OK. ierr is 0 when all pass, which includes an empty list. Values accepted in the grid
// stay in the profiles even if the second test fails.
void Check_All(bool dtt, int& ierr, std::string& message) {
  Profile_List& l = List();
  const auto valid = [dtt](const Diffraction_Pattern& p) {
    return dtt ? Dtt_Valid(p) : Wavelength_Valid(p);
  };
  bool all = true;
  // One invalid profile is enough to need the grid, so the loop stops at the first.
  for (int k = 1; k <= l.nperfiles && all; ++k) all = valid(l.Profiles[k]);
  if (all) {
    ierr = 0;
    return;
  }
  if (!Run_Grid_Dialog(dtt)) {
    ierr = -1;
    message = "Conversion of xspace cancelled";
    return;
  }
  // The heading is stored before the second test, so message holds text even when ierr ends as 0;
  // Convert_XSpace reads it only on failure.
  message = std::string(dtt ? "Invalid values of ddt1/dtt2 found for:"
                            : "Invalid value of wavelength found in:") + "\r";
  bool bad = false;
  for (int k = 1; k <= l.nperfiles; ++k)
    if (!valid(l.Profiles[k])) {
      message = Trimmed(message) + Trimmed(l.Companions[k].File_Name) + "\r";
      bad = true;
    }
  ierr = bad ? -1 : 0;
}

// The prompt of one profile's wavelength (false) or dtt constants (true).
bool Run_Prompt(Diffraction_Pattern& p, std::string_view file, bool dtt) {
  const int id = dtt ? Dtt_Prompt_Dialog : Lambda_Prompt_Dialog;
  std::vector<wk::Field> fields = {
      {.id = 0, .kind = wk::Field_Kind::Label, .text = "Filename :", .row = 0, .column = 0},
      {.id = Prompt_File, .kind = wk::Field_Kind::Text, .row = 0, .column = 1, .column_span = 2,
       .enabled = false}};
  if (dtt) {
    fields.push_back({.id = 0, .kind = wk::Field_Kind::Label, .text = "dtt1 :", .row = 1});
    fields.push_back({.id = Prompt_Dtt1, .kind = wk::Field_Kind::Real, .text = "0.0000", .row = 1,
                      .column = 1, .decimals = 4});
    fields.push_back({.id = 0, .kind = wk::Field_Kind::Label, .text = "dtt2 :", .row = 2});
    fields.push_back({.id = Prompt_Dtt2, .kind = wk::Field_Kind::Real, .text = "0.0000", .row = 2,
                      .column = 1, .decimals = 4});
  } else {
    fields.push_back({.id = 0, .kind = wk::Field_Kind::Label, .text = "Lambda :", .row = 1});
    fields.push_back({.id = Prompt_Lambda, .kind = wk::Field_Kind::Real, .text = "0.0000",
                      .row = 1, .column = 1, .minimum = 0.0, .maximum = 50.0, .decimals = 4});
  }
  fields.push_back({.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK",
                    .row = 3, .column = 1, .closes = true});
  fields.push_back({.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button,
                    .text = "Cancel", .row = 3, .column = 2, .closes = true});
  wk::Load_Dialog({.id = id,
                   .title = dtt ? "Set dtt1/dtt2 to..." : "Set lambda to...",
                   .fields = fields,
                   .default_button = wk::OK_Button});
  wk::Set_Field_Text(id, Prompt_File, Trimmed(file));
  if (dtt) {
    // The prompt opens with the present constants, again taken from Lambda1 and Lambda2 for both
    // kinds.
    wk::Set_Field_Real(id, Prompt_Dtt1, p.Lambda1);
    wk::Set_Field_Real(id, Prompt_Dtt2, p.Lambda2);
  } else {
    wk::Set_Field_Real(id, Prompt_Lambda, p.Lambda1);
  }
  const int button = wk::Run_Dialog(id);
  // The fields must be read before Unload_Dialog takes the dialog away.
  if (dtt) {
    p.Lambda1 = static_cast<float>(wk::Field_Real_Value(id, Prompt_Dtt1));
    p.Lambda2 = static_cast<float>(wk::Field_Real_Value(id, Prompt_Dtt2));
  } else {
    p.Lambda1 = static_cast<float>(wk::Field_Real_Value(id, Prompt_Lambda));
  }
  wk::Unload_Dialog(id);
  // A result of 0 counts as a cancel, just like the Cancel button.
  return button != wk::Cancel_Button && button != 0;
}

}  // namespace

// Stores the name, clears the menu states and then turns on just what Axis_Titles_Of lists, so
// nothing of the former space lingers. For an unknown space the name is stored and the menu stays
// cleared, while both titles keep their text.
void Set_Axis_Titles(std::string_view space, bool marker) {
  List().X_Space_Name = Trimmed(space);
  for (int c : {40042, 40043}) wk::Set_Menu_Checked(c, false);
  for (int c : {40017, 40089, 40081}) {
    wk::Set_Menu_Enabled(c, false);
    wk::Set_Menu_Checked(c, false);
  }
  // These two items open dialogs and carry no check mark, so only their enabled state is reset.
  for (int c : {40087, 40088}) wk::Set_Menu_Enabled(c, false);
  const Axis_Titles_Row row = Axis_Titles_Of(space, marker);
  if (!row.known) return;
  Root().X_Axis_Title = row.x_title;
  Root().Y_Axis_Title = row.y_title;
  for (int c : row.checked) wk::Set_Menu_Checked(c, true);
  for (int c : row.enabled) wk::Set_Menu_Enabled(c, true);
}

bool Prompt_Profile_Wavelength(Diffraction_Pattern& p, std::string_view file) {
  return Run_Prompt(p, file, false);
}
bool Prompt_Profile_Dtt(Diffraction_Pattern& p, std::string_view file) {
  return Run_Prompt(p, file, true);
}

void Check_All_Wavelengths(int& ierr, std::string& message) { Check_All(false, ierr, message); }
void Check_All_Dtt(int& ierr, std::string& message) { Check_All(true, ierr, message); }
// OK gives 0 whatever numbers were entered; they are tested when a conversion needs them.
void Change_Wavelength_Dialog(int& ierr) { ierr = Run_Grid_Dialog(false) ? 0 : -1; }
void Change_Dtt_Dialog(int& ierr) { ierr = Run_Grid_Dialog(true) ? 0 : -1; }

// Lets Merge_Rule decide from the present space and the variable of the profile, and converts only
// the record passed in. A conversion always goes through d: a 2theta profile joining "q-space"
// runs Convert_2Theta_To_D and then Convert_D_To_Q, while one joining "d-space" stops after the
// first step.
void Add_Profile_Checked(Diffraction_Pattern& profile, Profile_Companion& companion, bool& failed,
                         std::string& message) {
  // Starts as a refusal, so an early return that does not clear the flag rejects the profile.
  failed = true;
  Profile_List& l = List();
  // A blank variable is taken as 2theta and stored in the profile, so the rule and the titles
  // below see the same value.
  if (ORBX_Kit::Trim_Right(profile.Scat_Var).empty()) profile.Scat_Var = "2theta";
  // A list that holds no other profile takes this one as its first, in
  // the x-space a profile-file reader may have set for it already: that
  // reader's titles (the pair distribution's "G(R) x 1000") stay.
  int others = 0;
  // Compares addresses because the profile may already be an entry of the list and must not count
  // as another one: with one entry, passed in here, others is 0.
  for (int k = 1; k <= l.nperfiles; ++k) others += &l.Profiles[k] != &profile;
  // The name "----" stands for no space yet, so Merge_Rule tells here whether this variable could
  // open one. If so, and the space already bears its name, Set_Axis_Titles is skipped.
  if (others == 0 && l.X_Space_Name == Trimmed(profile.Scat_Var) &&
      Merge_Rule("----", profile.Scat_Var).action == Merge_Action::Set_First) {
    failed = false;
    message = "noerror";
    return;
  }
  // An emptied list keeps its x-space until a reset: numors replacing
  // the list join the space it was in.
  const std::string space =
      Trimmed(l.X_Space_Name).empty() ? std::string("----") : l.X_Space_Name;
  const Merge_Outcome o = Merge_Rule(space, profile.Scat_Var);
  const std::string target = Trimmed(space);
  switch (o.action) {
    case Merge_Action::Set_First:
      Set_Axis_Titles(profile.Scat_Var);
      [[fallthrough]];
    case Merge_Action::Accept:
      failed = false;
      message = "noerror";
      return;
    case Merge_Action::Refuse:
      // failed is still true here, so the caller gets the reason from the rule.
      message = o.message;
      return;
    case Merge_Action::Convert_2Theta:
    case Merge_Action::Convert_Tof: {
      const bool tof = o.action == Merge_Action::Convert_Tof;
      const auto check = tof ? Check_Profile_Dtt : Check_Profile_Wavelength;
      int ierr = -1;
      std::string m;
      // Valid constants go on without a prompt. Invalid ones get a single chance of correction; if
      // they fail again, the text of the second check becomes the reason.
      check(profile, companion.File_Name, ierr, m);
      if (ierr != 0) {
        if (!Run_Prompt(profile, companion.File_Name, tof)) {
          message = "Load profile cancelled";
          return;
        }
        check(profile, companion.File_Name, ierr, m);
        if (ierr != 0) {
          message = m;
          return;
        }
      }
      (tof ? Convert_Tof_To_D : Convert_2Theta_To_D)(profile, companion, Report_Region);
      // The x values are in d by now, so Q or s takes one more step: d = 2 becomes Q = 3.1416 or s
      // = 0.5.
      if (target == "q-space") Convert_D_To_Q(profile, companion, Report_Region);
      if (target == "s-space") Convert_D_To_S(profile, companion, Report_Region);
      failed = false;
      return;
    }
  }
}

// Plans, checks and only then converts, so a refused plan or a cancelled grid returns with every
// point unchanged and ierr at -1.
void Convert_XSpace(std::string_view target, int& ierr, std::string& message) {
  ierr = -1;
  Profile_List& l = List();
  const Conversion_Plan plan = Plan_Conversion(target, l.X_Space_Name, Root().Mixed_Scat_Var);
  if (!plan.ok) {
    message = plan.message;
    return;
  }
  if (plan.check != 0) {
    int e = -1;
    std::string m;
    (plan.check == 1 ? Check_All_Wavelengths : Check_All_Dtt)(e, m);
    if (e != 0) {
      message = m;
      return;
    }
  }
  // Each profile runs through the whole chain in its given order, since a step expects the
  // variable that the step before it produced.
  for (int k = 1; k <= l.nperfiles; ++k)
    for (Profile_Conversion f : plan.chain) f(l.Profiles[k], l.Companions[k], Report_Region);
  // Done last, so the stored space changes only once every profile has been converted. With an
  // empty list just the space, titles and menu change.
  Set_Axis_Titles(target);
  ierr = 0;
}

// Returns true for each command of this menu, even when its conversion was refused. The two
// commands for constants only edit them and return without rebuilding the plot.
bool X_Space_Command(int command) {
  const char* target = nullptr;
  switch (command) {
    case 40042: target = "2theta"; break;
    case 40043: target = "TOF"; break;
    case 40017: target = "d-space"; break;
    case 40089: target = "q-space"; break;
    case 40081: target = "s-space"; break;
    case 40087: {
      int ierr = -1;
      Change_Wavelength_Dialog(ierr);
      return true;
    }
    case 40088: {
      int ierr = -1;
      Change_Dtt_Dialog(ierr);
      return true;
    }
    default: return false;
  }
  // Profiles of different origin have no common measured variable to return to, so 2theta and TOF
  // are refused; d, Q and s go on.
  if ((command == 40042 || command == 40043) && Root().Mixed_Scat_Var) {
    Show_Error_Box(Mixed_Message);
    return true;
  }
  int ierr = -1;
  std::string message;
  Convert_XSpace(target, ierr, message);
  // A refusal is shown, but the view still returns to 2D and the plot is rebuilt below.
  if (ierr == -1) Show_Error_Box(Trimmed(message));
  // The rebuild serves the 2D modes: from a calculation or a 3D or contour
  // view the plot returns to the 2D one, whose limits follow the new space.
  const std::string& mode = Root().Plot_Mode;
  if (mode != "none" && mode != "single" && mode != "multi") {
    // The calculation is ended before the 2D state is chosen: multi for two or more profiles,
    // otherwise single.
    if (mode == "calculation") Menu_State_Calculation(0);
    if (List().nperfiles > 1) Menu_State_Multi();
    else Menu_State_Single();
  }
  Plot_ReMake();
  return true;
}

}  // namespace Dravelin
