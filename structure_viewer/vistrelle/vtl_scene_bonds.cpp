// Bond definitions: atoms paired by label (BOND) or species (CONN).
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "vtl_scene.h"

namespace Vtl_Scene {

namespace {

// Looks up both ends by the stored names and replaces Pairs with a fresh search, so Pairs is
// derived data. It goes stale when atoms or cell change, until Rebuild_Bonds_And_Polyhedra runs
// this again for each definition. Without a cell, Scene_Cr_Orth supplies the identity matrix.
void Find_Pairs(const Scene& s, Bond_Definition& d) {
  const auto a = d.Is_Conn ? s.Atoms.Find_Species(d.Name1) : s.Atoms.Find(d.Name1);
  const auto b = d.Is_Conn ? s.Atoms.Find_Species(d.Name2) : s.Atoms.Find(d.Name2);
  d.Pairs = Scene_Lists::Find_Bonds_In_Range(
      a, b, d.Dmin, d.Dmax, d.Is_Conn,
      d.Colour_Given ? std::optional<Colour>(d.Given_Colour) : std::nullopt, Scene_Cr_Orth(s));
}

bool Add_Definition(Scene& s, std::string_view name1, std::string_view name2, float dmin,
                    float dmax, float radius, bool hidden, std::optional<Colour> colour,
                    bool by_species) {
  const auto a = by_species ? s.Atoms.Find_Species(name1) : s.Atoms.Find(name1);
  const auto b = by_species ? s.Atoms.Find_Species(name2) : s.Atoms.Find(name2);
  // Both names must match an atom before anything is stored. A definition whose distance range
  // yields no pairs is still added, so Pairs can be empty later on.
  if (a.empty() || b.empty()) return false;
  Bond_Definition d;
  const std::size_t w = by_species ? Scene_Lists::Species_Width : Scene_Lists::Label_Width;
  // Species are cut to their own width, yet both kinds are padded to the label width.
  // Collect_Bond_Pairs compares against a key padded the same way, so another padding here would
  // make its comparison miss.
  d.Name1 = ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_To_Width(name1, w), Scene_Lists::Label_Width);
  d.Name2 = ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_To_Width(name2, w), Scene_Lists::Label_Width);
  d.Dmin = dmin;
  d.Dmax = dmax;
  d.Is_Conn = by_species;
  d.Colour_Given = colour.has_value();
  if (colour) d.Given_Colour = *colour;
  d.Radius = radius;
  d.Hidden = hidden;
  Find_Pairs(s, d);
  s.Bonds.push_back(std::move(d));
  return true;
}

}  // namespace

bool Add_Bond_Definition(Scene& s, std::string_view label1, std::string_view label2, float dmin,
                         float dmax, float radius, bool hidden, std::optional<Colour> colour) {
  return Add_Definition(s, label1, label2, dmin, dmax, radius, hidden, colour, false);
}

bool Add_Conn_Definition(Scene& s, std::string_view species1, std::string_view species2,
                         float dmin, float dmax, float radius, bool hidden,
                         std::optional<Colour> colour) {
  return Add_Definition(s, species1, species2, dmin, dmax, radius, hidden, colour, true);
}

void Rebuild_Bonds_And_Polyhedra(Scene& s) {
  // Bonds come first because the polyhedra take their corners from the Pairs refreshed here.
  for (Bond_Definition& d : s.Bonds) Find_Pairs(s, d);
  Poly_List_Rebuild_All(s);
}

void Delete_Bond_Definition(Scene& s, int n) {
  // n counts from 1, and a number out of range leaves the list alone. After an erase the later
  // definitions move down by one, so numbers held by a caller shift too.
  if (n < 1 || n > static_cast<int>(s.Bonds.size())) return;
  s.Bonds.erase(s.Bonds.begin() + (n - 1));
}

Bond_Values Get_Bond_Definition(const Scene& s, int n) {
  Bond_Values v;
  if (n < 1 || n > static_cast<int>(s.Bonds.size())) return v;
  const Bond_Definition& d = s.Bonds[n - 1];
  v.Name1 = d.Name1;
  v.Name2 = d.Name2;
  v.Dmin = d.Dmin;
  v.Dmax = d.Dmax;
  v.Radius = d.Radius;
  v.Is_Conn = d.Is_Conn;
  v.Colour_Given = d.Colour_Given;
  v.Hidden = d.Hidden;
  // The colour reported is that of the first pair found, not Given_Colour. With no pairs it keeps
  // the default of Bond_Values.
  if (!d.Pairs.empty()) v.Colour_ = d.Pairs.front().Colour1;
  return v;
}

std::vector<std::string> Write_Bond_Lines(const Scene& s) {
  // Fw.3, widened when the value needs it; a field that its value fills
  // gets a blank before it.
  auto number = [](float x, int w) { return Scene_Lists::Scene_Fields({x}, w, 3); };
  // A name that fills its width has no trailing blank and gets one, so that it cannot run into the
  // next field. back() needs a non-empty string, which the padding in Add_Definition provides.
  auto name = [](const std::string& n) { return n.back() == ' ' ? n : n + " "; };
  std::vector<std::string> lines;
  for (const Bond_Definition& d : s.Bonds) {
    std::string l = std::string(d.Is_Conn ? "CONN " : "BOND ") + name(d.Name1) + name(d.Name2);
    if (d.Colour_Given) {
      l += number(d.Dmin, 7) + number(d.Dmax, 7) + " RADIUS" +
           number(d.Radius, 7) + " COLOR";
      // A definition without pairs has no pair colour to take, so opaque white is written instead.
      const Colour c = d.Pairs.empty() ? Colour{1, 1, 1, 1} : d.Pairs.front().Colour1;
      for (float x : c) l += number(x, 6);
    } else {
      l += number(d.Dmin, 6) + number(d.Dmax, 6) + " RADIUS" +
           number(d.Radius, 6);
    }
    // The blanks are as long as the keyword, ten characters, which keeps the line length the same
    // for shown and hidden bonds.
    l += d.Hidden ? " NODISPLAY" : "          ";
    lines.push_back(l);
  }
  return lines;
}

// Entry n names definition n as Get_Bond_Definition counts them. The extra last entry stands for a
// bond yet to be made, so an empty scene still gives one name.
std::vector<std::string> Bond_Definition_Names(const Scene& s) {
  constexpr std::size_t Name_Width = 22;
  std::vector<std::string> names;
  for (const Bond_Definition& d : s.Bonds)
    names.push_back(ORBX_Kit::Padded_To_Width(
        std::string(ORBX_Kit::Trim(d.Name1)) + "--" + std::string(ORBX_Kit::Trim(d.Name2)),
        Name_Width));
  names.push_back(ORBX_Kit::Padded_To_Width("-New bond-", Name_Width));
  return names;
}

// Direction matters: a definition A-B yields its pairs for A but not for B, and A-A yields none.
// BOND and CONN definitions are matched alike, so the name may be a label or a species.
std::vector<Scene_Lists::Bond_Pair> Collect_Bond_Pairs(const Scene& s, std::string_view name) {
  const std::string key = ORBX_Kit::Padded_To_Width(name, Scene_Lists::Label_Width);
  std::vector<Scene_Lists::Bond_Pair> pairs;
  for (const Bond_Definition& d : s.Bonds)
    if (d.Name1 == key && d.Name2 != key && d.Dmin < s.Max_Bond_Distance)
      pairs.insert(pairs.end(), d.Pairs.begin(), d.Pairs.end());
  return pairs;
}

}  // namespace Vtl_Scene
