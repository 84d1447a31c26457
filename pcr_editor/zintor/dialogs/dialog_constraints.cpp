// The Constraints dialog: one tree of relations per family of codewords
// (a relation is a parameter number carried by several codewords, its
// members the codewords besides the one that names it), and the buttons
// that make, change and undo such ties in the codewords themselves.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "engine/setup_base/codewords.h"
#include "engine/setup_base/parameter_names.h"
#include "engine/setup_base/symmetry_setup.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
namespace msg = ORBX_Messages;

// Shows which codewords share a parameter number, as one tree per family, and edits those ties.
// Dialog_Constraints first numbers and names the codewords, because a Constraints object builds
// its name lists and relations from them when it is made. The tree labels carry the parameter
// name, and that name leads through Named_Code back to the codeword to change. Modify, Delete and
// Add write codewords at once and keep the page's relations in step, since the trees are filled
// from those. If anything changed, OK numbers the codewords afresh.
constexpr int D = Constraints_Dialog, P = Parameter_Choice_Dialog;
constexpr int New_Button = 1449, Add_Button_Id = 1454, Delete_Button_Id = 1455, Modify_Button = 1453;
constexpr int Name_List = 1046, Factor_Field = 1444;

// The relations are what the tree is filled from, so an edit must reach them or it is lost at the
// next refill. An id up to 1000 is a relation's place in the list, counted from 1. A larger one is
// split by 1000 into relation and member: 2003 is member 3 of relation 2.
struct Page {
  Code_Family family;
  int tree;
  std::vector<std::string> names;
  std::vector<Constraint_Relation> relations;
};

wk::Dialog_Layout Constraints_Layout() {
  using K = wk::Field_Kind;
  // The page given here must match the place of the same tree in the list that the Constraints
  // constructor builds.
  auto tree = [](int id, int page) {
    // In the fixed-pitch font, so that the factors of the labels line up.
    return wk::Field{.id = id, .kind = K::Tree_View, .row = 0, .column_span = 4, .page = page,
                     .lines = 14, .fixed_pitch = true};
  };
  auto button = [](int id, const char* text, int row, int column) {
    return wk::Field{.id = id, .kind = K::Push_Button, .text = text, .row = row, .column = column};
  };
  return {.id = D,
          .title = "Constraints Definitions",
          .pages = {"Global Parameters", "Atomic Parameters", "Profile Parameters",
                    "Propagation Vectors"},
          .fields = {{.id = 1007, .kind = K::Label, .text = "Refine Parameters", .row = 0},
                     tree(1446, 1), tree(1448, 2), tree(1447, 3), tree(1445, 4),
                     button(New_Button, "New Constraint Relation", 2, 0),
                     button(Add_Button_Id, "Add Constraint", 2, 1),
                     button(Delete_Button_Id, "Delete Constraint", 2, 2),
                     button(Modify_Button, "Modify Constraint", 2, 3),
                     {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 3,
                      .closes = true},
                     {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 3,
                      .column = 1, .closes = true}},
          .default_button = wk::OK_Button};
}

// The factor of the codeword a name designates; 1.0 when it names none.
float Factor_Of_Name(std::string_view name) {
  const float* code = Named_Code(name);
  return code ? Split_Code(*code).factor : 1.0f;
}

// The name before "Factor:" in an item's text, and the number after it.
std::pair<std::string, float> Split_Item_Text(const std::string& text) {
  // "ABC   Factor: 0.5" gives "ABC" and 0.5, the blanks before the word being dropped. A text
  // without the word is all name, with factor 0.
  const std::size_t at = text.find("Factor:");
  std::string name = at == std::string::npos ? text : text.substr(0, at);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  float factor = 0.0f;
  if (at != std::string::npos) Format_IO::Read_List(text.substr(at + 7), factor);
  return {name, factor};
}

// Dialog 246: a parameter of the list and a factor; nullopt when cancelled.
std::optional<std::pair<std::string, float>> Choose_Parameter(const std::vector<std::string>& names,
                                                             int selected, float factor,
                                                             bool list_enabled) {
  using K = wk::Field_Kind;
  Load_Dialog_With_Help(
      {.id = P,
       .title = "Parameters Information",
       .fields = {{.id = 1007, .kind = K::Label, .text = "List Parameters on actual PCR File", .row = 0},
                  {.id = Name_List, .kind = K::Combo_Box, .row = 1, .column_span = 2, .items = names},
                  {.id = 1010, .kind = K::Label, .text = "Factor:", .row = 2},
                  {.id = Factor_Field, .kind = K::Real, .text = "0.0000", .row = 2, .column = 1,
                   .decimals = 4},
                  {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 3, .closes = true},
                  {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 3,
                   .column = 1, .closes = true}},
       .default_button = wk::OK_Button});
  // The choice counts from 1, so entry c of the list is names[c - 1].
  wk::Set_Field_Choice(P, Name_List, selected);
  wk::Set_Field_Real(P, Factor_Field, factor);
  // Modify passes false here: the name is then shown but only the factor can be changed.
  wk::Enable_Field(P, Name_List, list_enabled);
  const int button = Run_Dialog_Steps(
      P,
      [&](const wk::Message& m) {
        // Picking another name brings in the factor its codeword has now. With the list disabled,
        // the factor handed in by the caller stays.
        if (m.value != Name_List || !list_enabled) return;
        const int c = wk::Field_Choice(P, Name_List);
        if (c >= 1 && c <= static_cast<int>(names.size()))
          wk::Set_Field_Real(P, Factor_Field, Factor_Of_Name(names[c - 1]));
      },
      [](int) {});
  std::optional<std::pair<std::string, float>> chosen;
  if (button == wk::OK_Button) {
    // The clamp needs at least one name. New_Relation and Add check this through Offered, and
    // Modify puts in the item's own name when the list is empty.
    const int c = std::clamp(wk::Field_Choice(P, Name_List), 1, static_cast<int>(names.size()));
    chosen = std::make_pair(names[c - 1], wk::Field_Real(P, Factor_Field));
  }
  // The fields are read before this point, while the dialog is still loaded.
  wk::Unload_Dialog(P);
  return chosen;
}

// The phases' symmetry applied to the codewords, which are then numbered
// afresh.  The set-up adds the opposites of the vectors of a phase that
// has them added and doubles their count: the count is halved first.
void Renumber_Codewords() {
  // A phase with 2 vectors and their opposites holds a count of 4. Halved to 2 here, it comes back
  // to 4 in the set-up; without the halving it would grow to 8.
  for (int h = 1; h <= dm::Global(Document()).NPHASE; ++h)
    if (dm::Phase(Document(), h).Nvk_Pair_Flag == "Y") dm::Phase(Document(), h).Nvk /= 2;
  // The symmetry goes first because it acts on the codewords that the two later steps decode and
  // make again.
  Run_Setup::Phase_Symmetry_Setup(Document());
  Run_Setup::Decode_Codewords(Document());
  Run_Setup::Make_Codewords(Document());
}

class Constraints {
 public:
  Constraints() {
    // The order fixes the page numbers: pages_[k] is shown on page k + 1. The tree ids do not run
    // in that order, so a page must be found by its place and not by its id.
    for (const auto& [family, tree] : {std::pair{Code_Family::Global, 1446},
                                       std::pair{Code_Family::Atomic, 1448},
                                       std::pair{Code_Family::Profile, 1447},
                                       std::pair{Code_Family::Kvector, 1445}})
      pages_.push_back({family, tree, Build_Name_List(family), Build_Relation_Tree(family)});
  }

  void Run() {
    Load_Dialog_With_Help(Constraints_Layout());
    // One phase with a propagation vector is enough to open the fourth page; otherwise its tree is
    // disabled and left unfilled.
    bool vectors = false;
    for (int h = 1; h <= dm::Global(Document()).NPHASE; ++h)
      vectors = vectors || dm::Phase(Document(), h).Nvk > 0;
    wk::Enable_Field(D, 1445, vectors);
    wk::Enable_Dialog_Page(D, 4, vectors);
    for (std::size_t k = 0; k < pages_.size(); ++k)
      if (k != 3 || vectors) Fill_Tree(pages_[k]);
    // Sets the New and Add buttons for the first page before any event arrives.
    Page_Entered(1);
    const int button = Run_Dialog_Steps(
        D,
        [&](const wk::Message& m) {
          // An event from a tree makes its page the current one, so the buttons act on the tree
          // the user last touched.
          for (std::size_t k = 0; k < pages_.size(); ++k)
            if (m.value == pages_[k].tree) {
              wk::Set_Dialog_Page(D, static_cast<int>(k) + 1);
              Page_Entered(static_cast<int>(k) + 1);
            }
        },
        [&](int pressed) {
          // The page is asked for at each press, as the user may have changed it since the last
          // one.
          Page& p = Current();
          if (pressed == New_Button) New_Relation(p);
          if (pressed == Modify_Button) Modify(p);
          if (pressed == Delete_Button_Id) Delete(p);
          if (pressed == Add_Button_Id) Add(p);
          Page_Entered(page_);
        });
    // Numbering again is needed only when an edit was made and the dialog was left by OK.
    if (button == wk::OK_Button && changed_) Renumber_Codewords();
    wk::Unload_Dialog(D);
  }

 private:
  std::vector<Page> pages_;
  // The last page known, counted from 1; Current falls back on it when the window gives a number
  // outside 1 to 4.
  int page_ = 1;
  // Set by each of the four edits and never cleared while the dialog runs.
  bool changed_ = false;

  Page& Current() {
    const int shown = wk::Dialog_Page(D);
    if (shown >= 1 && shown <= 4) page_ = shown;
    return pages_[page_ - 1];
  }

  // New and Add need a parameter of the page's family to offer.
  void Page_Entered(int page) {
    page_ = page;
    const bool any = !pages_[page - 1].names.empty();
    wk::Enable_Field(D, New_Button, any);
    wk::Enable_Field(D, Add_Button_Id, any);
  }

  static int Relation_Item(const Page& p, int relation) {
    // Items at the top level have parent 0 and are the relations. The search goes by the id stored
    // with the item, because an item's own number depends on what stands in the tree. The result 0
    // means not found and serves as false.
    for (int item = 1; item <= wk::Tree_Item_Count(D, p.tree); ++item)
      if (wk::Tree_Item_Parent(D, p.tree, item) == 0 && wk::Tree_Item_Data(D, p.tree, item)[0] == relation)
        return item;
    return 0;
  }

  static void Fill_Tree(const Page& p) {
    // Cleared first, so that filling again does not add a second set of items.
    wk::Clear_Tree(D, p.tree);
    for (const Constraint_Relation& r : p.relations) {
      const int item = wk::Insert_Tree_Item(D, p.tree, 0, r.label, r.id);
      for (std::size_t k = 0; k < r.member_labels.size(); ++k)
        wk::Insert_Tree_Item(D, p.tree, item, r.member_labels[k], r.member_ids[k]);
    }
  }

  // The id of the selected item (-1 when none) and its text.
  static std::pair<int, std::string> Selected(const Page& p) {
    const int item = wk::Tree_Selection(D, p.tree);
    // Item 0 means no selection. The id -1 fails the range tests of the callers, so no relation is
    // touched.
    if (item == 0) return {-1, {}};
    return {wk::Tree_Item_Data(D, p.tree, item)[0], wk::Tree_Item_Label(D, p.tree, item)};
  }

  // The tree shown again from the records, with the relations opened as
  // they were.
  static void Refill(const Page& p) {
    // The open relations must be noted before Fill_Tree clears the tree. They are kept by id,
    // since item numbers may differ afterwards.
    std::vector<int> open;
    for (int item = 1; item <= wk::Tree_Item_Count(D, p.tree); ++item)
      if (wk::Tree_Item_Parent(D, p.tree, item) == 0 && wk::Tree_Item_Expanded(D, p.tree, item))
        open.push_back(wk::Tree_Item_Data(D, p.tree, item)[0]);
    Fill_Tree(p);
    // An id that no longer has an item is passed over.
    for (const int r : open)
      if (const int item = Relation_Item(p, r)) wk::Set_Tree_Item_Expanded(D, p.tree, item, true);
  }

  bool Offered(const Page& p) {
    if (!p.names.empty()) return true;
    msg::Show_Error_Box("No refined parameter of this kind");
    return false;
  }

  void New_Relation(Page& p) {
    // The document's Maximum_Lcode also bounds the number of relations on a page.
    if (static_cast<int>(p.relations.size()) >= dm::Global(Document()).Maximum_Lcode) {
      msg::Show_Error_Box("Exceed limits on List Constraints");
      return;
    }
    if (!Offered(p)) return;
    // The list opens at its first name, so the factor shown is that of the same name.
    const auto chosen = Choose_Parameter(p.names, 1, Factor_Of_Name(p.names[0]), true);
    if (!chosen) return;
    Constraint_Relation r;
    // Ids run from 1 without gaps, which lets the other methods find a relation as relations[id -
    // 1].
    r.id = static_cast<int>(p.relations.size()) + 1;
    r.label = Factor_Text(chosen->first, chosen->second, r.id > 1000 ? 30 : 28, true).substr(0, 50);
    // Only the record and the tree gain the relation here. Codewords take part in a tie through
    // Add, which gives a new member the number of the relation's named parameter.
    p.relations.push_back(r);
    wk::Insert_Tree_Item(D, p.tree, 0, r.label, r.id);
    changed_ = true;
  }

  void Modify(Page& p) {
    const auto [id, text] = Selected(p);
    // Without a selection the press is passed over in silence, unlike Delete and Add, which show a
    // message.
    if (id < 1) return;
    auto [name, factor] = Split_Item_Text(text);
    float* code = Named_Code(name);
    int number = 0;
    // When the name leads to a codeword, its factor replaces the one read from the label, and its
    // number is kept for writing it back.
    if (code) std::tie(number, factor) = std::pair{Split_Code(*code).number, Split_Code(*code).factor};
    int selected = 1;
    for (std::size_t k = 0; k < p.names.size(); ++k) {
      std::string n = p.names[k];
      while (!n.empty() && n.back() == ' ') n.pop_back();
      // The first listed name found inside the item's name is shown as chosen. An empty name is
      // left out because it would match any text.
      if (!n.empty() && name.find(n) != std::string::npos) {
        selected = static_cast<int>(k) + 1;
        break;
      }
    }
    const std::vector<std::string> shown = p.names.empty() ? std::vector<std::string>{name} : p.names;
    // The list is disabled, so only the factor of the answer is used; the name stays that of the
    // selected item.
    const auto chosen = Choose_Parameter(shown, selected, factor, false);
    if (!chosen) return;
    const std::string new_text = Factor_Text(name, chosen->second, id <= 1000 ? 28 : 30, true);
    // The record takes the new text (the tree is shown again from them).
    const int r = id > 1000 ? id / 1000 : id;
    if (r >= 1 && r <= static_cast<int>(p.relations.size())) {
      Constraint_Relation& rel = p.relations[r - 1];
      // Member 0 stands for the relation itself, whose own label is then changed; members count
      // from 1.
      const int m = id > 1000 ? id % 1000 : 0;
      if (m == 0) rel.label = new_text.substr(0, 50);
      else if (m <= static_cast<int>(rel.member_labels.size())) rel.member_labels[m - 1] = new_text.substr(0, 50);
    }
    Refill(p);
    // The number is kept and only the factor is new, so the parameter stays in its tie.
    if (code) *code = Make_Code(number, chosen->second);
    changed_ = true;
  }

  void Delete(Page& p) {
    const auto [id, text] = Selected(p);
    const int r = id > 1000 ? id / 1000 : id;
    const int m = id > 1000 ? id % 1000 : 0;
    // Also catches an empty selection, whose id of -1 falls below 1.
    if (r < 1 || r > static_cast<int>(p.relations.size())) {
      msg::Show_Error_Box("Not found the Parent");
      return;
    }
    // The parameter named leaves the tie: refined alone, numbered anew.
    if (float* code = Named_Code(Split_Item_Text(text).first)) *code = 1.0f;
    Constraint_Relation& rel = p.relations[r - 1];
    // Only a member of a relation with two or more can go alone. Removing the last member, or the
    // relation's own item, takes the whole relation away, since one parameter by itself makes no
    // tie.
    if (m > 0 && rel.member_labels.size() >= 2) {
      if (m <= static_cast<int>(rel.member_labels.size()))
        rel.member_labels.erase(rel.member_labels.begin() + (m - 1));
      // The members after the removed one have moved up, so their ids are given anew to match
      // their places.
      Number_Members(rel);
    } else {
      p.relations.erase(p.relations.begin() + (r - 1));
      // Ids must follow the places in the list: with relation 2 of 4 removed, 3 and 4 become 2 and
      // 3. The member ids contain the relation's number and are renewed too.
      for (std::size_t k = 0; k < p.relations.size(); ++k) {
        p.relations[k].id = static_cast<int>(k) + 1;
        Number_Members(p.relations[k]);
      }
    }
    Refill(p);
    changed_ = true;
  }

  void Add(Page& p) {
    const auto [id, text] = Selected(p);
    // A selected member stands for its relation: with 2003 selected the new parameter joins
    // relation 2.
    const int r = id > 1000 ? id / 1000 : id;
    if (r < 1 || r > static_cast<int>(p.relations.size())) {
      msg::Show_Error_Box("Not found the Parent");
      return;
    }
    Constraint_Relation& rel = p.relations[r - 1];
    // Tested before the choice is offered, so the user does not pick a parameter that cannot be
    // taken in.
    if (static_cast<int>(rel.member_labels.size()) >= Max_Relation_Members) {
      msg::Show_Error_Box("A constraint relation holds at most " + std::to_string(Max_Relation_Members) +
                          " parameters");
      return;
    }
    if (!Offered(p)) return;
    // The number comes from the codeword named in the relation's own label, and the new member
    // will carry the same number.
    const float* parent = Named_Code(Split_Item_Text(rel.label).first);
    const int number = parent ? Split_Code(*parent).number : 0;
    const auto chosen = Choose_Parameter(p.names, 1, Factor_Of_Name(p.names[0]), true);
    if (!chosen) return;
    rel.member_labels.push_back(Factor_Text(chosen->first, chosen->second, 28, true).substr(0, 50));
    // Must come before the insertion below, which takes the new member's id from the end of
    // member_ids.
    Number_Members(rel);
    // One item is added under its relation, so the tree need not be filled again and keeps its
    // open branches.
    if (const int item = Relation_Item(p, r))
      wk::Insert_Tree_Item(D, p.tree, item, rel.member_labels.back(), rel.member_ids.back());
    // The shared number makes the tie, while the chosen factor belongs to this member alone.
    if (float* code = Named_Code(chosen->first)) *code = Make_Code(number, chosen->second);
    changed_ = true;
  }
};

}  // namespace

void Dialog_Constraints() {
  // The codewords constrained by symmetry, numbered afresh and named, even
  // when the dialog is then cancelled.
  Renumber_Codewords();
  // Read after the codewords were numbered afresh, so that it fits the new numbering.
  const int n = dm::Global(Document()).Maximum_Lcode;
  Control_File::Write_Parameter_Names(Document(), n);
  // Without a numbered codeword there is nothing to tie, so the dialog is not opened.
  if (n < 1) {
    msg::Show_Error_Box("Nor refinable parameters were found!");
    return;
  }
  // Made only now, because its constructor takes the names and relations from the codewords as
  // they stand.
  Constraints dialog;
  dialog.Run();
}

}  // namespace Zintor::Dialogs
