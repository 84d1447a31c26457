// The excluded-region dialogs.
#include "excluded_regions.h"

#include <algorithm>

#include "preferences.h"
#include "profile_list.h"
#include "root_window.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

// Each descriptor in the format string takes one argument in order, so a changed piece of text or
// number needs its descriptor changed with it. The i2 field keeps the numbers aligned: region 3
// gives "( 3)" and region 12 gives "(12)".
std::string Excluded_Region_Label(int j, float low, float high) {
  return Format_IO::Write("(a,i2,a,f12.4,a,f12.4)", "(", j, ")", low, " /", high);
}

// Only j is range-checked here. The callers vouch for k: Delete_Selected tests it against
// nperfiles, and the "Delete all" loop runs from 1 to nperfiles.
void Delete_Excluded_Region(int k, int j) {
  Profile_Companion& c = List().Companions[k];
  if (j == 0) {
    c.N_Excl = 0;
    c.Excl_Low.fill(0.0f);
    c.Excl_High.fill(0.0f);
    return;
  }
  // A number outside the list changes nothing. With N_Excl at 0 every j from 1 up is refused here.
  if (j < 1 || j > c.N_Excl) return;
  // Regions count from 1 and the arrays from 0, so begin() + j is the element after the removed
  // one. With N_Excl = 4 and j = 2, elements 2 and 3 move to 1 and 2. The ranges overlap, which
  // std::copy allows because the destination starts before the source. Both arrays must move
  // alike, as a region is the pair at one index.
  std::copy(c.Excl_Low.begin() + j, c.Excl_Low.begin() + c.N_Excl, c.Excl_Low.begin() + j - 1);
  std::copy(c.Excl_High.begin() + j, c.Excl_High.begin() + c.N_Excl, c.Excl_High.begin() + j - 1);
  // The vacated last slot keeps its old bounds; only the first N_Excl elements count as regions.
  --c.N_Excl;
}

void ExclRegions_Tree_Refill() {
  const Profile_List& l = List();
  wk::Clear_Tree(Excl_Admin_Dialog, Excl_Tree);
  for (int k = 1; k <= l.nperfiles; ++k) {
    const Profile_Companion& c = l.Companions[k];
    // Every item carries a pair of numbers that Delete_Selected reads back: the profile k and the
    // region j. The profile's own node has j = 0, which Delete_Excluded_Region takes as all its
    // regions.
    const int node = wk::Insert_Tree_Item(Excl_Admin_Dialog, Excl_Tree, 0,
                                          ORBX_Kit::Trim_Right(c.File_Name), k, 0);
    const int n = std::min(c.N_Excl, Max_Excluded_Regions);
    for (int j = 1; j <= n; ++j)
      wk::Insert_Tree_Item(Excl_Admin_Dialog, Excl_Tree, node,
                           Excluded_Region_Label(j, c.Excl_Low[j - 1], c.Excl_High[j - 1]), k, j);
    // The placeholder carries j = 1, so it is not mistaken for the profile node; Delete_Selected
    // stops at N_Excl == 0 before that number is used.
    if (n == 0) wk::Insert_Tree_Item(Excl_Admin_Dialog, Excl_Tree, node, "No excluded regions", k, 1);
    wk::Set_Tree_Item_Expanded(Excl_Admin_Dialog, Excl_Tree, node, true);
  }
}

namespace {

// Anything but OK counts as a refusal, so a deletion needs the explicit button.
bool Confirmed(const std::string& text) {
  return wk::Message_Box(wk::Box_Buttons::OK_Cancel, wk::Box_Icon::Question, text, "Confirmation....", 1) ==
         wk::Pressed_OK;
}

// The tree and the plot both show the regions, so every edit made from this dialog ends here. The
// refill replaces all tree items, so an item number obtained earlier must not be used afterwards.
void After_Change() {
  ExclRegions_Tree_Refill();
  Plot_Redraw();
}

void Delete_Selected() {
  const int item = wk::Tree_Selection(Excl_Admin_Dialog, Excl_Tree);
  if (item == 0) return;
  const auto [k, j] = wk::Tree_Item_Data(Excl_Admin_Dialog, Excl_Tree, item);
  const Profile_List& l = List();
  // The bounds on k are tested first because the last condition indexes Companions with it. A
  // profile without regions ends here, before any question is asked.
  if (k < 1 || k > l.nperfiles || l.Companions[k].N_Excl == 0) return;
  const std::string name(ORBX_Kit::Trim_Right(l.Companions[k].File_Name));
  const std::string text =
      j == 0 ? "Do you want to delete ALL excluded regions\rof profile: " + name + " ?"
             : "Do you want to delete the excluded region\rNo " + Format_IO::Write("(i3)", j) +
                   " of profile: " + name + " ?";
  if (!Confirmed(text)) return;
  Delete_Excluded_Region(k, j);
  After_Change();
}

}  // namespace

void ExclRegions_Admin() {
  wk::Load_Dialog({.id = Excl_Admin_Dialog,
                   .title = "Admin. Excluded Regions",
                   .fields = {{.id = Excl_Tree, .kind = wk::Field_Kind::Tree_View, .row = 0, .column = 0,
                               .row_span = 4},
                              {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "Return",
                               .row = 0, .column = 1},
                              {.id = Excl_Insert_Button, .kind = wk::Field_Kind::Push_Button,
                               .text = "Insert", .row = 1, .column = 1},
                              {.id = Excl_Delete_Button, .kind = wk::Field_Kind::Push_Button,
                               .text = "Delete", .row = 2, .column = 1},
                              {.id = Excl_Delete_All_Button, .kind = wk::Field_Kind::Push_Button,
                               .text = "Delete all", .row = 3, .column = 1}},
                   .default_button = wk::OK_Button});
  ExclRegions_Tree_Refill();
  // The handler returns true to leave the dialog and false to keep it open, so the user can make
  // several edits in a row.
  wk::Run_Dialog(Excl_Admin_Dialog, [](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    switch (m.value) {
      case wk::OK_Button:
      case wk::Cancel_Button:
      case 0: return true;
      case Excl_Delete_Button: Delete_Selected(); return false;
      case Excl_Delete_All_Button:
        if (Confirmed("Do you want to delete ALL excluded regions\rof ALL profiles?")) {
          // Each profile is emptied with j = 0, and the tree and plot are refreshed once after the
          // loop, not once per profile.
          for (int k = 1; k <= List().nperfiles; ++k) Delete_Excluded_Region(k, 0);
          After_Change();
        }
        return false;
      case Excl_Insert_Button: {
        int status = -1;
        std::string message;
        // The insertion dialog runs inside this handler. Only status 0 means that regions were
        // stored, so only then are the tree and plot redone; "Cancelled" is the user's own choice
        // and raises no box.
        ExclRegions_Insert(0.0f, 0.0f, status, message);
        if (status == 0) After_Change();
        else if (message != "Cancelled") Show_Error_Box(message);
        return false;
      }
      default: return false;
    }
  });
  wk::Unload_Dialog(Excl_Admin_Dialog);
}

void ExclRegions_Insert(float x1, float x2, int& status, std::string& message) {
  const Profile_List& l = List();
  // The result starts as a cancellation, so every way out of the dialog other than OK needs no
  // further handling.
  status = -1;
  message = "Cancelled";
  wk::Load_Dialog(
      {.id = Excl_Insert_Dialog,
       .title = "Add exclude region",
       .fields = {{.id = Excl_Grid, .kind = wk::Field_Kind::Grid, .row = 0, .column = 0, .column_span = 4,
                   .lines = 0,
                   .columns = {{.title = "File"}, {.title = "Kind"},
                               {.title = "Apply", .kind = wk::Cell_Kind::Check_Box}}},
                  {.id = 0, .kind = wk::Field_Kind::Label, .text = "from", .row = 1, .column = 0},
                  {.id = Excl_From, .kind = wk::Field_Kind::Real, .row = 1, .column = 1, .decimals = 2},
                  {.id = 0, .kind = wk::Field_Kind::Label, .text = "to", .row = 1, .column = 2},
                  {.id = Excl_To, .kind = wk::Field_Kind::Real, .row = 1, .column = 3, .decimals = 2},
                  {.id = Excl_Select_All, .kind = wk::Field_Kind::Push_Button, .text = "Selec all", .row = 2,
                   .column = 0},
                  {.id = Excl_Deselect_All, .kind = wk::Field_Kind::Push_Button, .text = "Deselect all",
                   .row = 2, .column = 1},
                  {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK", .row = 2, .column = 2},
                  {.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button, .text = "Cancel", .row = 2,
                   .column = 3}},
       .default_button = wk::OK_Button});
  wk::Set_Grid_Rows(Excl_Insert_Dialog, Excl_Grid, l.nperfiles);
  // Row k stands for profile k, so the ticks can be read back below as profile numbers without a
  // lookup.
  for (int k = 1; k <= l.nperfiles; ++k) {
    wk::Set_Grid_Row_Label(Excl_Insert_Dialog, Excl_Grid, k, std::to_string(k));
    wk::Set_Cell_Text(Excl_Insert_Dialog, Excl_Grid, k, 1, ORBX_Kit::Trim_Right(l.Companions[k].File_Name));
    wk::Set_Cell_Text(Excl_Insert_Dialog, Excl_Grid, k, 2, ORBX_Kit::Cut_Text(l.Companions[k].File_Kind, 10));
  }
  // Only the proposal is put in order: 32.5 and 30 appear as from 30 to 32.5. What the user then
  // types is checked after OK.
  wk::Set_Field_Real(Excl_Insert_Dialog, Excl_From, std::min(x1, x2));
  wk::Set_Field_Real(Excl_Insert_Dialog, Excl_To, std::max(x1, x2));
  const int button = wk::Run_Dialog(Excl_Insert_Dialog, [&l](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == Excl_Select_All || m.value == Excl_Deselect_All) {
      for (int k = 1; k <= l.nperfiles; ++k)
        wk::Set_Cell_Checked(Excl_Insert_Dialog, Excl_Grid, k, 3, m.value == Excl_Select_All);
      return false;
    }
    return m.value == wk::OK_Button || m.value == wk::Cancel_Button || m.value == 0;
  });
  if (button == wk::OK_Button) {
    // The fields and ticks are read before the dialog is unloaded, as they belong to it.
    const float from = wk::Field_Real(Excl_Insert_Dialog, Excl_From);
    const float to = wk::Field_Real(Excl_Insert_Dialog, Excl_To);
    std::vector<int> ticked;
    for (int k = 1; k <= l.nperfiles; ++k)
      if (wk::Cell_Checked(Excl_Insert_Dialog, Excl_Grid, k, 3)) ticked.push_back(k);
    // Equal bounds are refused too, so the 0 and 0 proposed by ExclRegions_Admin must be edited
    // before OK succeeds. Both checks come before the first write, so a refused entry leaves every
    // profile untouched.
    if (from >= to) {
      message = "ERROR: minimal X value >= maximal X value";
    } else if (ticked.empty()) {
      message = "ERROR: No profile selected to add excluded region";
    } else {
      for (int k : ticked) {
        Profile_Companion& c = List().Companions[k];
        // A full profile gets its own box and is passed over, while the other ticked ones still
        // receive the region.
        if (c.N_Excl >= Max_Excluded_Regions) {
          Show_Error_Box("Profile No " + Format_IO::Write("(i5)", k) + " has too many Excluded Regions");
          continue;
        }
        // The region is appended as entered, with no sorting or merging: with N_Excl = 2 it goes
        // to element 2 and becomes region 3.
        c.Excl_Low[c.N_Excl] = from;
        c.Excl_High[c.N_Excl] = to;
        ++c.N_Excl;
      }
      status = 0;
      message.clear();
    }
  }
  wk::Unload_Dialog(Excl_Insert_Dialog);
}

}  // namespace Dravelin
