// Default colours and radii of the elements.
#include <cctype>

#include "scene_lists.h"

namespace Scene_Lists {

namespace {

struct Element_Look {
  const char* symbol;
  float red, green, blue, radius;
};

constexpr Element_Look Element_Looks[] = {
#include "scene_lists_colours.inc"
};

constexpr Colour Unlisted_Colour{0.5f, 0.5f, 0.5f, 1.0f};
constexpr float Unlisted_Radius = 1.0f;

// The table entry of a 2-character species: a one-letter symbol in upper
// case followed by a blank, a two-letter one as "Fe" or "FE".
const Element_Look* Look_Of(std::string_view species) {
  if (species.size() < Species_Width) return nullptr;
  const char a = species[0], b = species[1];
  for (const Element_Look& e : Element_Looks) {
    const std::string_view s(e.symbol);
    if (s.size() == 1) {
      if (a == s[0] && b == ' ') return &e;
    } else if (a == s[0] && (b == s[1] || b == static_cast<char>(std::toupper(
                                                       static_cast<unsigned char>(s[1]))))) {
      return &e;
    }
  }
  return nullptr;
}

}  // namespace

Colour Default_Atom_Colour(std::string_view species) {
  const Element_Look* e = Look_Of(species);
  return e ? Colour{e->red, e->green, e->blue, 1.0f} : Unlisted_Colour;
}

float Default_Atom_Radius(std::string_view species) {
  const Element_Look* e = Look_Of(species);
  return e ? e->radius : Unlisted_Radius;
}

}  // namespace Scene_Lists
