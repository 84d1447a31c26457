// The species of a bond-valence atom list: names from the atoms' elements
// and charges, cations before anions, their radii, the species number and
// the occupancy weight of every atom.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_bond_valence_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace ORBX_Bond_Valence {

namespace {

// The charge to the nearest integer (halves away from zero); charges
// beyond two digits make no species name and are held there.
int Nearest(float x) {
  if (!(std::fabs(x) < 99.0f)) return x < 0.0f ? -99 : 99;
  return static_cast<int>(std::lround(x));
}

std::string Upper_Symbol(const ORBX_Atoms::Atom_Record& atom) {
  return std::string(ORBX_Kit::Trim_Right(ORBX_Text::Upper_Case_Copy(
      ORBX_Kit::Cut_To_Width(atom.chem_symbol, ORBX_Atoms::Chem_Symbol_Width))));
}

// "FE+3", "O-2": the symbol and the charge written in two columns, its
// first column "+" for a cation, blanks removed.
std::string Species_Name(const std::string& symbol, int q) {
  std::string charge = Format_IO::Write("(i2)", q);
  if (q > 0) charge[0] = '+';
  return ORBX_Kit::Cut_Text(ORBX_Kit::Without_Blanks(symbol + charge), Species_Width);
}

// The element and the signed charge of a species name ("FE+3": "FE", 3).
bool Split_Species(const std::string& name, std::string& symbol, int& charge) {
  std::size_t sign = name.find('+');
  if (sign == std::string::npos) sign = name.find('-');
  if (sign == std::string::npos || sign + 1 >= name.size()) return false;
  symbol = name.substr(0, sign);
  const char digit = name[sign + 1];
  if (digit < '0' || digit > '9') return false;
  charge = (name[sign] == '-' ? -1 : 1) * (digit - '0');
  return true;
}

}  // namespace

void Set_Species_Charges(Bvs_Atom_List& A, std::optional<int> multiplicity,
                         std::optional<float> tolerance) {
  const int n = std::min(A.Natoms, static_cast<int>(A.Atom.size()));
  if (A.Natoms <= 0 || n <= 0) return;
  if (tolerance) A.Tolerance = *tolerance;

  // Occupancy weights.  The files give a site's occupancy as its fraction
  // times its multiplicity over the general one, so with the general
  // multiplicity the weight is that fraction, whatever the order of the
  // atoms.  Written to five decimals, a full site's 1/48 reads 0.02083: an
  // occupancy within half a unit of the fifth decimal of the full value is
  // a full site.  A site without multiplicity keeps its plain occupancy.
  constexpr float Full_Site_Slack = 6.0e-6f;
  A.Total_Atoms = 0.0f;
  for (int i = 0; i < n; ++i) {
    auto& atom = A.Atom[static_cast<std::size_t>(i)];
    float f = 1.0f;
    atom.vars[0] = atom.occ;
    if (multiplicity && *multiplicity > 0 && atom.mult != 0) {
      f = static_cast<float>(*multiplicity) / static_cast<float>(atom.mult);
      const bool full = std::fabs(atom.occ - 1.0f / f) <= Full_Site_Slack;
      atom.vars[0] = full ? 1.0f : atom.occ * f;
    }
    atom.vars[1] = atom.occ_sigma * f;
    A.Total_Atoms += static_cast<float>(atom.mult) * atom.vars[0];
  }

  std::vector<std::string> cations, anions;
  for (int i = 0; i < n; ++i) {
    const auto& atom = A.Atom[static_cast<std::size_t>(i)];
    const int q = Nearest(atom.charge);
    if (q == 0) {
      Internal::Set_Error(" The Atom " + Internal::Label_Field(atom.label) + "has not charge");
      return;
    }
    const std::string name = Species_Name(Upper_Symbol(atom), q);
    auto& list = q > 0 ? cations : anions;
    if (std::find(list.begin(), list.end(), name) != list.end()) continue;
    list.push_back(name);
    if (static_cast<int>(cations.size() + anions.size()) >= Max_Species) break;
  }
  ORBX_Numerics::Sort_Strings(cations);
  ORBX_Numerics::Sort_Strings(anions);
  A.N_Cations = static_cast<int>(cations.size());
  A.N_Anions = static_cast<int>(anions.size());
  A.N_Species = A.N_Cations + A.N_Anions;
  A.Species = cations;
  A.Species.insert(A.Species.end(), anions.begin(), anions.end());

  // Radii: cations from the element table (0.8 where it has none), anions
  // from the table's anion list.  An anion outside that list takes its
  // element's radius the same way as a cation, so that the bond test of the
  // sums has a definite radius for it.
  A.Radius.assign(static_cast<std::size_t>(A.N_Species), 0.0f);
  for (int j = 0; j < A.N_Species; ++j) {
    const std::string& name = A.Species[static_cast<std::size_t>(j)];
    float& radius = A.Radius[static_cast<std::size_t>(j)];
    bool listed = false;
    if (j >= A.N_Cations)
      for (const auto& anion : Bvs_Anions)
        if (anion.Species == name) {
          radius = anion.Radius;
          listed = true;
          break;
        }
    if (listed) continue;
    std::string symbol;
    int charge = 0;
    Split_Species(name, symbol, charge);
    radius = ORBX_Element_Data::Ionic_Radius_Of(symbol, charge);
    if (radius < 0.01f) radius = 0.8f;
  }

  // The species number of every atom: the first species of its element and
  // rounded charge.  An atom of none of them keeps the number it had.
  for (int i = 0; i < n; ++i) {
    auto& atom = A.Atom[static_cast<std::size_t>(i)];
    const std::string symbol = Upper_Symbol(atom);
    const int q = Nearest(atom.charge);
    for (int j = 0; j < A.N_Species; ++j) {
      std::string s;
      int charge = 0;
      if (Split_Species(A.Species[static_cast<std::size_t>(j)], s, charge) && s == symbol &&
          charge == q) {
        atom.indices[0] = j + 1;
        break;
      }
    }
  }
}

}  // namespace ORBX_Bond_Valence
