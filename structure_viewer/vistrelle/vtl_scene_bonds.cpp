// Bond definitions: atoms paired by label (BOND) or species (CONN).
#include "text_math/kit_text.h"
#include "vtl_scene.h"

namespace Vtl_Scene {

namespace {

bool Add_Definition(Scene& s, std::string_view name1, std::string_view name2, float dmin,
                    float dmax, float radius, bool hidden, std::optional<Colour> colour,
                    bool by_species) {
  const auto a = by_species ? s.Atoms.Find_Species(name1) : s.Atoms.Find(name1);
  const auto b = by_species ? s.Atoms.Find_Species(name2) : s.Atoms.Find(name2);
  if (a.empty() || b.empty()) return false;
  Bond_Definition d;
  const std::size_t w = by_species ? Scene_Lists::Species_Width : Scene_Lists::Label_Width;
  d.Name1 = ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_To_Width(name1, w), Scene_Lists::Label_Width);
  d.Name2 = ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_To_Width(name2, w), Scene_Lists::Label_Width);
  d.Dmin = dmin;
  d.Dmax = dmax;
  d.Is_Conn = by_species;
  d.Colour_Given = colour.has_value();
  d.Radius = radius;
  d.Hidden = hidden;
  d.Pairs = Scene_Lists::Find_Bonds_In_Range(a, b, dmin, dmax, by_species, colour,
                                             Scene_Cr_Orth(s));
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

void Delete_Bond_Definition(Scene& s, int n) {
  if (n < 1 || n > static_cast<int>(s.Bonds.size())) return;
  s.Bonds.erase(s.Bonds.begin() + (n - 1));
}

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

std::vector<Scene_Lists::Bond_Pair> Collect_Bond_Pairs(const Scene& s, std::string_view name) {
  const std::string key = ORBX_Kit::Padded_To_Width(name, Scene_Lists::Label_Width);
  std::vector<Scene_Lists::Bond_Pair> pairs;
  for (const Bond_Definition& d : s.Bonds)
    if (d.Name1 == key && d.Name2 != key && d.Dmin < s.Max_Bond_Distance)
      pairs.insert(pairs.end(), d.Pairs.begin(), d.Pairs.end());
  return pairs;
}

}  // namespace Vtl_Scene
