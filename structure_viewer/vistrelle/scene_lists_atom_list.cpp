// The ordered atom list of a scene.
#include "scene_lists.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Scene_Lists {

// Pads the species before anything else, since the padded text is the key Default_Atom_Colour
// looks up: "H" is looked up as "H ". Atom_Entry_Create then stores the position and generates the
// sites, so the node is complete when it joins the end of the list.
void Atom_List::Append(std::string_view label, std::string_view species, const Vec3& position,
                       float spare_value, float radius, bool hidden, std::optional<Colour> colour,
                       const ORBX_Space_Groups::SpaceGroup_Record& group, bool molecule_mode) {
  const std::string sp = ORBX_Kit::Padded_To_Width(species, Species_Width);
  Atom_Node node;
  node.Entry = Atom_Entry_Create(label, sp, position, spare_value, radius,
                                 colour ? *colour : Default_Atom_Colour(sp), group, molecule_mode);
  // Set here because Atom_Entry_Create takes a colour without knowing where it came from;
  // Write_Atom_Lines relies on this flag.
  node.Entry.Colour_Is_Default = !colour.has_value();
  node.Hidden = hidden;
  nodes_.push_back(std::move(node));
}

// Later atoms move down by one: after Remove(2) in a list of three, the former atom 3 is atom 2,
// so numbers held by a caller must be renewed.
void Atom_List::Remove(int n) {
  if (n < 1 || n > Count()) return;
  nodes_.erase(nodes_.begin() + (n - 1));
}

void Atom_List::Flag_All(bool hidden) {
  for (Atom_Node& a : nodes_) a.Hidden = hidden;
}

void Atom_List::Flag_Hydrogens(bool hidden) {
  // The stored species is padded to two characters, hence the blank in each literal; other atoms
  // keep their flag.
  for (Atom_Node& a : nodes_)
    if (a.Entry.Species == "H " || a.Entry.Species == "D ") a.Hidden = hidden;
}

namespace {
// Copies of the entries whose field equals the key over the field's width.
std::vector<Atom_Entry> Matching(const std::vector<Atom_Node>& nodes, std::string_view key,
                                 std::string Atom_Entry::*field, std::size_t width) {
  // Padding the key makes the comparison exact over the field: "Fe1" finds "Fe1       " but not
  // "Fe10      ". Entries sharing a label are all returned, in list order.
  const std::string k = ORBX_Kit::Padded_To_Width(key, width);
  std::vector<Atom_Entry> found;
  for (const Atom_Node& a : nodes)
    if (a.Entry.*field == k) found.push_back(a.Entry);
  return found;
}
}  // namespace

std::vector<Atom_Entry> Atom_List::Find(std::string_view label) const {
  return Matching(nodes_, label, &Atom_Entry::Label, Label_Width);
}

std::vector<Atom_Entry> Atom_List::Find_Species(std::string_view species) const {
  return Matching(nodes_, species, &Atom_Entry::Species, Species_Width);
}

std::vector<std::string> Atom_List::Names() const {
  // Two characters of species, a blank and ten of label: the longest name just fits.
  constexpr std::size_t Name_Width = 13;
  std::vector<std::string> names;
  for (const Atom_Node& a : nodes_) {
    const std::string t = std::string(ORBX_Kit::Trim(a.Entry.Species)) + " " +
                          std::string(ORBX_Kit::Trim(a.Entry.Label));
    names.push_back(ORBX_Kit::Padded_To_Width(t, Name_Width));
  }
  names.push_back(ORBX_Kit::Padded_To_Width("-New atom-", Name_Width));
  return names;
}

Atom_Values Atom_List::Read(int n) const {
  Atom_Values v;
  if (n < 1 || n > Count()) return v;
  const Atom_Node& a = nodes_[n - 1];
  v.Label = a.Entry.Label;
  v.Species = a.Entry.Species;
  v.Position = a.Entry.Position;
  v.Spare_Value = a.Entry.Spare_Value;
  v.Radius = a.Entry.Radius;
  v.Hidden = a.Hidden;
  v.Colour_ = a.Entry.Colour_;
  v.Equivalent_Count = a.Entry.Equivalent_Count();
  v.Colour_Is_Default = a.Entry.Colour_Is_Default;
  return v;
}

// Applies the changes in a fixed order, and an n outside the list changes nothing. Only a new
// position regenerates the sites; a new species alone leaves colour and radius as they were.
void Atom_List::Write(int n, const Atom_Changes& c,
                      const ORBX_Space_Groups::SpaceGroup_Record& group, bool molecule_mode) {
  if (n < 1 || n > Count()) return;
  Atom_Node& a = nodes_[n - 1];
  if (c.Label) a.Entry.Label = ORBX_Kit::Padded_To_Width(*c.Label, Label_Width);
  if (c.Species) a.Entry.Species = ORBX_Kit::Padded_To_Width(*c.Species, Species_Width);
  if (c.Spare_Value) a.Entry.Spare_Value = *c.Spare_Value;
  if (c.Hidden) a.Hidden = *c.Hidden;
  if (c.Radius) a.Entry.Radius = *c.Radius;
  if (c.Position) {
    // Stored as given; the sites come from it reduced into the cell.
    a.Entry.Position = *c.Position;
    Atom_Entry_Regenerate(a.Entry, group, molecule_mode);
  }
  if (c.Colour_) {
    a.Entry.Colour_ = *c.Colour_;
    a.Entry.Colour_Is_Default = false;
  }
  // Comes last, so it looks up the species just written and overrides a colour given in the same
  // call.
  if (c.Colour_Reset) {
    a.Entry.Colour_ = Default_Atom_Colour(a.Entry.Species);
    a.Entry.Colour_Is_Default = true;
  }
}

std::string Scene_Fields(std::initializer_list<float> values, int w, int d) {
  const std::string fixed = "(F" + std::to_string(w) + "." + std::to_string(d) + ")";
  const std::string wide = "(F0." + std::to_string(d) + ")";
  std::string out;
  for (float x : values) {
    // With w = 9 and d = 5, 0.25 gives "  0.25000" and is kept; 100.5 fills the field as
    // "100.50000" and gains a blank; 1000.5 needs ten characters, comes back as asterisks and is
    // written again with F0.5.
    std::string t = Format_IO::Write_Records(fixed, x).front();
    if (t.find('*') != std::string::npos) t = Format_IO::Write_Records(wide, x).front();
    out += t.front() == ' ' ? t : " " + t;
  }
  return out;
}

std::vector<std::string> Atom_List::Write_Atom_Lines() const {
  std::vector<std::string> lines;
  for (const Atom_Node& a : nodes_) {
    const Atom_Entry& e = a.Entry;
    // Both tails are ten characters long, so hiding an atom does not change the length of its
    // line.
    const std::string tail = a.Hidden ? " NODISPLAY" : "          ";
    const Vec3& x = e.Position;
    // A label filling its ten columns is kept apart from the species by a
    // blank, so that the line reads back as written.
    const std::string label = e.Label.back() == ' ' ? e.Label : e.Label + " ";
    std::string l = "ATOM " + label + e.Species + Scene_Fields({x[0], x[1], x[2]}, 9, 5);
    // A table colour is left out of the line; only an atom's own colour is written.
    if (!e.Colour_Is_Default) {
      const Colour& c = e.Colour_;
      l += " COLOR" + Scene_Fields({c[0], c[1], c[2], c[3]}, 6, 3);
    }
    lines.push_back(l + " RADIUS" + Scene_Fields({e.Radius}, 6, 3) + tail);
  }
  return lines;
}

// The sites are stored in each entry, so a change of space group or of molecule mode reaches them
// only through this call. Positions themselves stay untouched.
void Atom_List::Regenerate_All(const ORBX_Space_Groups::SpaceGroup_Record& group,
                               bool molecule_mode) {
  for (Atom_Node& a : nodes_) Atom_Entry_Regenerate(a.Entry, group, molecule_mode);
}

}  // namespace Scene_Lists
