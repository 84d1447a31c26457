// Delete, sort and show over the list of profiles.
#include "profile_list_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "hklgen_window.h"
#include "preferences.h"
#include "profile_list.h"
#include "root_window.h"
#include "tool_pictures.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// Runs the dialogs that delete, sort, show and play the loaded profiles, working directly on the
// shared list. Grid row k stands for profile k, so the ticks and keys read from a grid are list
// positions. The delete, sort and show dialogs handle their buttons in a callback that returns
// false to stay open and true to finish. The play dialog runs its own message loop, because it
// also has to serve a timer and the main window. Deleting and sorting move entries, so the
// position of the profile-file entry is found again afterwards.
wk::Field Button(int id, const char* text, int row, int column) {
  return {.id = id, .kind = wk::Field_Kind::Push_Button, .text = text, .row = row, .column = column};
}

// Sets the number of rows to the number of profiles, so it comes before the cells are filled.
void Label_Rows(int dialog, int grid) {
  const Profile_List& l = List();
  wk::Set_Grid_Rows(dialog, grid, l.nperfiles);
  for (int k = 1; k <= l.nperfiles; ++k) wk::Set_Grid_Row_Label(dialog, grid, k, Format_IO::Write("(i4)", k));
}

void Tick_All(int dialog, int grid, int column, bool on) {
  for (int k = 1; k <= List().nperfiles; ++k) wk::Set_Cell_Checked(dialog, grid, k, column, on);
}

std::string Name(int k) { return std::string(ORBX_Kit::Trim_Right(List().Companions[k].File_Name)); }

}  // namespace

// Closes the gaps by moving kept profiles forward in their order. With five profiles and 2 and 4
// ticked, 3 moves to place 2 and 5 to place 3; entries 4 and 5 are then cleared and nperfiles
// becomes 3.
void Remove_Profiles(const std::vector<int>& ticked) {
  Profile_List& l = List();
  const int n = l.nperfiles;
  // Marking by position makes duplicates harmless and lets numbers outside 1 to n be ignored.
  std::vector<bool> gone(static_cast<std::size_t>(n) + 1, false);
  for (int k : ticked)
    if (k >= 1 && k <= n) gone[static_cast<std::size_t>(k)] = true;
  int kept = 0;
  for (int k = 1; k <= n; ++k) {
    if (gone[static_cast<std::size_t>(k)]) continue;
    ++kept;
    if (kept != k) {
      std::swap(l.Profiles[kept], l.Profiles[k]);
      std::swap(l.Companions[kept], l.Companions[k]);
      // The elements of a vector<bool> are proxy objects, hence its own swap in place of
      // std::swap.
      l.Rietveld_Flags.swap(l.Rietveld_Flags[kept], l.Rietveld_Flags[k]);
    }
  }
  // After the swaps the entries behind the kept ones hold the removed profiles; clearing them also
  // frees their point arrays.
  for (int k = kept + 1; k <= n; ++k) {
    l.Profiles[k] = Diffraction_Pattern{};
    Companion_Reset(l.Companions[k]);
    l.Rietveld_Flags[k] = false;
  }
  l.nperfiles = kept;
  // The profile-file entry may have moved forward or been removed.
  Recompute_Prf_Active();
}

void Delete_Profiles() {
  const Profile_List& l = List();
  if (l.nperfiles < 1) return;
  wk::Load_Dialog({.id = Delete_Dialog,
                   .title = "Delete profiles",
                   .fields = {{.id = Delete_Grid,
                               .kind = wk::Field_Kind::Grid,
                               .row = 0,
                               .column = 0,
                               .column_span = 4,
                               .columns = {{.title = "File"},
                                           {.title = "Delete", .kind = wk::Cell_Kind::Check_Box},
                                           {.title = "Kind"}, {.title = "Variable"}, {.title = "Title"}}},
                              Button(wk::OK_Button, "OK", 1, 0), Button(wk::Cancel_Button, "Cancel", 1, 1),
                              Button(Delete_Select_All, "Select all", 1, 2),
                              Button(Delete_Deselect_All, "Deselect all", 1, 3)},
                   .default_button = wk::OK_Button});
  Label_Rows(Delete_Dialog, Delete_Grid);
  for (int k = 1; k <= l.nperfiles; ++k) {
    wk::Set_Cell_Text(Delete_Dialog, Delete_Grid, k, 1, Name(k));
    wk::Set_Cell_Text(Delete_Dialog, Delete_Grid, k, 3, ORBX_Kit::Trim_Right(l.Companions[k].File_Kind));
    wk::Set_Cell_Text(Delete_Dialog, Delete_Grid, k, 4, ORBX_Kit::Trim_Right(l.Profiles[k].Scat_Var));
    wk::Set_Cell_Text(Delete_Dialog, Delete_Grid, k, 5, ORBX_Kit::Trim_Right(l.Profiles[k].Title));
  }
  wk::Run_Dialog(Delete_Dialog, [&l](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == Delete_Select_All || m.value == Delete_Deselect_All) {
      Tick_All(Delete_Dialog, Delete_Grid, 2, m.value == Delete_Select_All);
      return false;
    }
    // Cancel ends the dialog here with nothing deleted.
    if (m.value != wk::OK_Button) return true;
    std::vector<int> ticked;
    std::string question = "The following profiles will be delete:\r\r";
    for (int k = 1; k <= l.nperfiles; ++k)
      if (wk::Cell_Checked(Delete_Dialog, Delete_Grid, k, 2)) {
        ticked.push_back(k);
        question += Name(k) + "\r";
      }
    // OK without a tick closes the dialog without asking.
    if (ticked.empty()) return true;
    question += "\rAre you sure?";
    // Any answer but Yes returns to the dialog with the ticks still set, so the choice can be
    // changed.
    if (wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Exclamation, question, "Warning", 2) !=
        wk::Pressed_Yes)
      return false;
    // Deleting everything goes through the full reset, which also puts back list-wide state that
    // Remove_Profiles leaves alone, such as the x-space name and the last shift.
    if (static_cast<int>(ticked.size()) == l.nperfiles) {
      Reset_All_Profiles();
      HklGen_Profiles_Reset();
      Menu_State_None();
    } else {
      Remove_Profiles(ticked);
    }
    return true;
  });
  wk::Unload_Dialog(Delete_Dialog);
}

// Also called after each sort, so it writes the rows in the new order and numbers the custom
// column 1, 2, 3 again. Values typed into the grid therefore serve as keys for one Apply and are
// then replaced.
void Sort_Profiles_Grid_Fill() {
  const Profile_List& l = List();
  Label_Rows(Sort_Dialog, Sort_Grid);
  for (int k = 1; k <= l.nperfiles; ++k) {
    wk::Set_Cell_Text(Sort_Dialog, Sort_Grid, k, 1, Name(k));
    wk::Set_Cell_Text(Sort_Dialog, Sort_Grid, k, 2, ORBX_Kit::Trim_Right(l.Profiles[k].Title));
    wk::Set_Cell_Real(Sort_Dialog, Sort_Grid, k, 3, l.Profiles[k].TSample);
    wk::Set_Cell_Real(Sort_Dialog, Sort_Grid, k, 4, static_cast<float>(k));
  }
}

void Sort_Profiles_Dialog() {
  wk::Load_Dialog({.id = Sort_Dialog,
                   .title = "Sorting profiles",
                   .fields = {{.id = Sort_Grid,
                               .kind = wk::Field_Kind::Grid,
                               .row = 0,
                               .column = 0,
                               .column_span = 4,
                               .columns = {{.title = "File", .enabled = false},
                                           {.title = "Title", .enabled = false},
                                           {.title = "Temperature", .kind = wk::Cell_Kind::Real},
                                           {.title = "Custom", .kind = wk::Cell_Kind::Real}}},
                              {.id = Sort_Key_Radio, .kind = wk::Field_Kind::Radio_Group, .text = "Sort by",
                               .row = 1, .column = 0,
                               .items = {"Filename", "Title", "Temperature", "Custom field"}},
                              {.id = Sort_Order_Radio, .kind = wk::Field_Kind::Radio_Group, .text = "Order",
                               .row = 1, .column = 1, .items = {"Ascending", "Descending"}},
                              Button(Sort_Apply, "Apply", 1, 2), Button(wk::OK_Button, "Return", 1, 3)},
                   .default_button = wk::OK_Button});
  // The file name and the title are no keys to sort by.
  wk::Enable_Field_Item(Sort_Dialog, Sort_Key_Radio, 1, false);
  // With both text keys disabled, temperature is preselected as item 3.
  wk::Enable_Field_Item(Sort_Dialog, Sort_Key_Radio, 2, false);
  wk::Set_Field_Choice(Sort_Dialog, Sort_Key_Radio, 3);
  wk::Set_Field_Choice(Sort_Dialog, Sort_Order_Radio, 1);
  Sort_Profiles_Grid_Fill();
  wk::Run_Dialog(Sort_Dialog, [](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    // Apply sorts and keeps the dialog open; any other button closes it.
    if (m.value != Sort_Apply) return true;
    const int n = List().nperfiles;
    // Item numbers of the radio group and grid columns agree here: item 4 reads the custom column
    // 4, anything else the temperatures in column 3.
    const int column = wk::Field_Choice(Sort_Dialog, Sort_Key_Radio) == 4 ? 4 : 3;
    // keys[k - 1] belongs to row k, as Sort_Profiles_By_Key expects. A cell without a value counts
    // as 0 and so sorts before positive keys in ascending order.
    std::vector<float> keys(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k)
      keys[k - 1] = static_cast<float>(wk::Cell_Real(Sort_Dialog, Sort_Grid, k, column).value_or(0.0));
    Sort_Profiles_By_Key(wk::Field_Choice(Sort_Dialog, Sort_Order_Radio) == 2 ? 2 : 1, keys);
    // The sort may have moved the profile-file entry, so its position is updated before the grid
    // and the plot are refreshed.
    Recompute_Prf_Active();
    Sort_Profiles_Grid_Fill();
    Plot_Redraw();
    return false;
  });
  wk::Unload_Dialog(Sort_Dialog);
}

void ShowProfile_Config() {
  Profile_List& l = List();
  Root_State& r = Root();
  if (l.nperfiles < 1) {
    std::fprintf(stderr, "Fault /drvlo_dialogs/ShowProfile_Config/017\n");
    return;
  }
  // Decides for the whole dialog whether the calculated curve, difference and reflection boxes can
  // be used. ProfilePRFactive is a list position only when this is true, so the caption reads it
  // only then.
  const bool prf = l.Prf_In_Memory;
  const std::string caption =
      prf ? "File PRF loaded : " + Name(l.ProfilePRFactive) : "File PRF loaded : <<< none >>> ";
  wk::Load_Dialog({.id = Show_Dialog,
                   .title = "GRAPH SHOW",
                   .fields = {{.id = Show_Group, .kind = wk::Field_Kind::Group_Box, .text = caption, .row = 0,
                               .column = 0, .column_span = 3, .enabled = prf},
                              {.id = Show_Ycalc_Box, .kind = wk::Field_Kind::Check_Box, .text = "Y calc.", .row = 0,
                               .column = 0, .enabled = prf},
                              {.id = Show_Ydif_Box, .kind = wk::Field_Kind::Check_Box, .text = "Y obs. - Y calc.",
                               .row = 0, .column = 1, .enabled = prf},
                              {.id = Show_Refl_Box, .kind = wk::Field_Kind::Check_Box, .text = "Reflexions",
                               .row = 0, .column = 2, .enabled = prf},
                              {.id = Show_Grid,
                               .kind = wk::Field_Kind::Grid,
                               .row = 1,
                               .column = 0,
                               .column_span = 4,
                               .columns = {{.title = "File"}, {.title = "Kind"},
                                           {.title = "Show", .kind = wk::Cell_Kind::Check_Box},
                                           {.title = "Title"}}},
                              Button(wk::OK_Button, "Apply", 2, 0), Button(wk::Cancel_Button, "Return", 2, 1),
                              Button(Show_Select_All, "Select all", 2, 2),
                              Button(Show_Deselect_All, "Deselect all", 2, 3)},
                   .default_button = wk::OK_Button});
  // Without a profile-file entry the boxes stay unset and disabled, and Apply does not read them
  // back, so the stored settings survive.
  if (prf) {
    wk::Set_Field_Checked(Show_Dialog, Show_Ycalc_Box, r.Show_Ycalc);
    wk::Set_Field_Checked(Show_Dialog, Show_Ydif_Box, r.Show_Ydif);
    wk::Set_Field_Checked(Show_Dialog, Show_Refl_Box, r.Show_Reflections);
  }
  Label_Rows(Show_Dialog, Show_Grid);
  for (int k = 1; k <= l.nperfiles; ++k) {
    wk::Set_Cell_Text(Show_Dialog, Show_Grid, k, 1, Name(k));
    wk::Set_Cell_Text(Show_Dialog, Show_Grid, k, 2, ORBX_Kit::Trim_Right(l.Companions[k].File_Kind));
    wk::Set_Cell_Checked(Show_Dialog, Show_Grid, k, 3, l.Profile_Shown[k]);
    wk::Set_Cell_Text(Show_Dialog, Show_Grid, k, 4, ORBX_Kit::Trim_Right(l.Profiles[k].Title));
  }
  wk::Run_Dialog(Show_Dialog, [&](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    switch (m.value) {
      case Show_Select_All:
      case Show_Deselect_All:
        // The two buttons change the list's flags at once along with the ticks, but the plot is
        // not redrawn until Apply.
        for (int k = 1; k <= l.nperfiles; ++k) l.Profile_Shown[k] = m.value == Show_Select_All;
        Tick_All(Show_Dialog, Show_Grid, 3, m.value == Show_Select_All);
        return false;
      case Command::Save_Buffer: Write_Buffer_File(); return false;
      // This button is labelled "Apply": it takes over the ticks, redraws and leaves the dialog
      // open. Return reaches the default case and closes it.
      case wk::OK_Button:
        if (prf) {
          r.Show_Ycalc = wk::Field_Checked(Show_Dialog, Show_Ycalc_Box);
          r.Show_Ydif = wk::Field_Checked(Show_Dialog, Show_Ydif_Box);
          r.Show_Reflections = wk::Field_Checked(Show_Dialog, Show_Refl_Box);
        }
        for (int k = 1; k <= l.nperfiles; ++k) l.Profile_Shown[k] = wk::Cell_Checked(Show_Dialog, Show_Grid, k, 3);
        Plot_Redraw();
        return false;
      default: return true;
    }
  });
  wk::Unload_Dialog(Show_Dialog);
}

// Gives the next position, or 0 when the end is reached without repeat. With five profiles, 5
// going forward leads to 1 with repeat and to 0 without; in reverse, 1 leads to 5 or 0.
int Next_Play_Position(int position, int count, bool reverse, bool repeat) {
  if (!reverse) return position < count ? position + 1 : repeat ? 1 : 0;
  return position > 1 ? position - 1 : repeat ? count : 0;
}

void Play_Profiles_Dialog() {
  Profile_List& l = List();
  const int n = l.nperfiles;
  if (n < 1) return;
  // Playing overwrites the shown flags and the styles, so both are copied first and put back after
  // the loop.
  const std::vector<bool> saved_shown = l.Profile_Shown;
  const auto saved_styles = Preferences().Profile_Styles;
  // Giving the other styles the values of the first keeps the look of the curve the same from one
  // profile to the next.
  for (std::size_t s = 1; s < saved_styles.size(); ++s) Preferences().Profile_Styles[s] = saved_styles[0];
  wk::Load_Dialog({.id = Play_Dialog,
                   .title = "Playing control",
                   .fields = {{.id = 0, .kind = wk::Field_Kind::Label, .text = "Speed", .row = 0, .column = 0},
                              {.id = Play_Slow_End, .kind = wk::Field_Kind::Label, .text = "0.2", .row = 0,
                               .column = 1},
                              {.id = Play_Speed, .kind = wk::Field_Kind::Track_Bar, .text = "10", .row = 0,
                               .column = 2, .column_span = 2, .minimum = 2, .maximum = 40, .step = 1},
                              {.id = Play_Fast_End, .kind = wk::Field_Kind::Label, .text = "4", .row = 0,
                               .column = 4},
                              Button(Play_Start, "Play", 1, 0), Button(Play_Stop, "Stop", 1, 1),
                              Button(Play_First, "First", 1, 2), Button(Play_Step, "Step", 1, 3),
                              Button(Play_Leave, "Leave", 1, 4),
                              {.id = Play_Repeat, .kind = wk::Field_Kind::Check_Box, .text = "Auto repeat",
                               .row = 2, .column = 0},
                              {.id = Play_Reverse, .kind = wk::Field_Kind::Check_Box, .text = "Reverse", .row = 2,
                               .column = 1},
                              {.id = 0, .kind = wk::Field_Kind::Label, .text = "Profile :", .row = 3, .column = 0},
                              {.id = Play_Name, .kind = wk::Field_Kind::Label, .row = 3, .column = 1, .column_span = 4},
                              {.id = 0, .kind = wk::Field_Kind::Label, .text = "Title :", .row = 4, .column = 0},
                              {.id = Play_Title, .kind = wk::Field_Kind::Label, .row = 4, .column = 1, .column_span = 4},
                              {.id = Play_Position, .kind = wk::Field_Kind::Integer, .row = 5, .column = 0,
                               .minimum = 1, .maximum = static_cast<double>(n), .enabled = false}}});
  // The buttons show the program's pictures (their words become their tips).
  const std::pair<int, Play_Picture> pictures[] = {{Play_Start, Play_Picture::Play},
                                                   {Play_Stop, Play_Picture::Stop},
                                                   {Play_First, Play_Picture::First},
                                                   {Play_Step, Play_Picture::Step},
                                                   {Play_Leave, Play_Picture::Leave}};
  for (const auto& [button, picture] : pictures)
    wk::Set_Field_Bitmap(Play_Dialog, button, Play_Picture_Bitmap(picture));
  wk::Set_Field_Integer(Play_Dialog, Play_Speed, 10);
  wk::Set_Field_Checked(Play_Dialog, Play_Repeat, true);
  // The starting interval matches the speed of 10 set above: 10000 / 10 = 1000.
  int interval = 1000, position = 1;
  bool playing = false;
  // Makes p the single shown profile and brings the number, name and title in the dialog into step
  // with it before redrawing.
  const auto show = [&](int p) {
    position = p;
    for (int k = 1; k <= n; ++k) l.Profile_Shown[k] = k == p;
    wk::Set_Field_Integer(Play_Dialog, Play_Position, p);
    wk::Set_Field_Text(Play_Dialog, Play_Name, Name(p));
    wk::Set_Field_Text(Play_Dialog, Play_Title, ORBX_Kit::Trim_Right(l.Profiles[p].Title));
    Plot_Redraw();
  };
  // Clearing the flag matters as well as stopping the timer: a timer message that is already
  // waiting is then ignored by the loop.
  const auto stop = [&] {
    playing = false;
    wk::Stop_Timer(Play_Timer);
    wk::Enable_Field(Play_Dialog, Play_Start, true);
    wk::Enable_Field(Play_Dialog, Play_Step, true);
  };
  // tick tells a timer step from a press of Step. At the end without repeat, a timer step stops
  // the playing, while Step just shows the same profile again.
  const auto step = [&](bool tick) {
    const int next = Next_Play_Position(position, n, wk::Field_Checked(Play_Dialog, Play_Reverse),
                                        wk::Field_Checked(Play_Dialog, Play_Repeat));
    if (next == 0) {
      if (tick) stop();
      show(position);
    } else {
      show(next);
    }
  };
  wk::Show_Dialog(Play_Dialog);
  show(1);
  // Leaving goes through the loop condition, not a return, so the clean-up below is reached from
  // each of these branches.
  for (bool leave = false; !leave;) {
    const wk::Message m = wk::Wait_Message();
    using K = wk::Message_Kind;
    if (m.kind == K::Timer && m.value == Play_Timer && playing) {
      step(true);
    } else if (m.kind == K::Field_Changed && m.window == Play_Dialog && m.value == Play_Speed) {
      // The interval is the inverse of the speed: 2 gives 5000 and 40 gives 250, the same ratio of
      // 20 as between the end labels 0.2 and 4. The lower bound of 1 avoids a division by zero.
      interval = 10000 / static_cast<int>(std::max<long long>(1, wk::Field_Integer(Play_Dialog, Play_Speed)));
      // Restarting the timer applies the new speed during playing; otherwise the next Play picks
      // up the interval.
      if (playing) wk::Start_Timer(Play_Timer, interval);
    } else if (m.kind == K::Push_Button && m.window == Play_Dialog) {
      switch (m.value) {
        case Play_Start:
          playing = true;
          // Play and Step stay disabled until stop() enables them again, so a manual step cannot
          // mix with the timer's.
          wk::Enable_Field(Play_Dialog, Play_Start, false);
          wk::Enable_Field(Play_Dialog, Play_Step, false);
          wk::Start_Timer(Play_Timer, interval);
          break;
        case Play_Stop: stop(); break;
        case Play_First: stop(); show(1); break;
        case Play_Step: step(false); break;
        case Play_Leave: leave = true; break;
        default: break;
      }
    } else if (m.kind == K::Close_Request && (m.window == Play_Dialog || m.window == 0)) {
      leave = true;
      if (m.window == 0) wk::Post_Message(m);  // the main window's own close comes after
    } else if (m.kind == K::Menu_Command) {
      // A command of the main window ends the playing first.
      leave = true;
      // The message goes back into the queue for the caller's loop. Since leave is already set,
      // this loop does not wait again and cannot take it back, and the command is met after the
      // saved flags and styles have returned.
      wk::Post_Message(m);
    } else if (m.kind == K::Expose && m.window == 0) {
      // The main window still has to be repainted while this loop takes the messages.
      Plot_Refresh();
    }
  }
  // Leaving during playing does not pass through stop(), so the timer is stopped here.
  wk::Stop_Timer(Play_Timer);
  wk::Unload_Dialog(Play_Dialog);
  l.Profile_Shown = saved_shown;
  Preferences().Profile_Styles = saved_styles;
}

}  // namespace Dravelin
