// Scene_Lists: the structure viewer's atoms and what is built on them.
//
// The default colours and radii of the elements, the small vector
// operations of the viewer's geometry, one atom entry with the positions
// its space group generates in the cell, the ordered atom list of a scene,
// and the bond search between two groups of atoms.
//
// Conventions
// - Positions are fractional; lengths are Cartesian (angstrom) through the
//   crystal-to-Cartesian matrix given (the identity without a cell).
// - Reals are single precision; colours RGBA in 0..1.
// - Labels keep 10 characters, species 2 (blank-padded); a species is the
//   key of the colour and radius tables as it stands (case-sensitive).
// - Display lists are the drawing module's business; these records hold the
//   model only.  Nothing here throws.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/orbx_space_groups.h"

namespace Scene_Lists {

using Vec3 = std::array<float, 3>;
using Colour = std::array<float, 4>;
using Mat3 = std::array<std::array<float, 3>, 3>;  // m[row][column]

inline constexpr std::size_t Label_Width = 10;
inline constexpr std::size_t Species_Width = 2;

// ---- Default colours and radii ----------------------------------------------

// Colour of a species; grey (0.5, 0.5, 0.5, 1) when the table lacks it.
Colour Default_Atom_Colour(std::string_view species);
// Radius of a species; 1.0 when the table lacks it.
float Default_Atom_Radius(std::string_view species);

// ---- Vector operations --------------------------------------------------------

float Vector_Norm(const Vec3& u);
Vec3 Vector_Normalize(const Vec3& u);  // no guard for the null vector
float Vector_Dot(const Vec3& u, const Vec3& w);
// (length, azimuth atan2(y, x), elevation 90 - angle to z), degrees; the
// null vector gives (0, 0, 90).
Vec3 Vector_To_Azimuth_Elevation(const Vec3& u);
// The same triple, named as the drawing code calls it.
inline Vec3 Cart_To_Spherical(const Vec3& u) { return Vector_To_Azimuth_Elevation(u); }

// ---- Atom entry ------------------------------------------------------------------

struct Atom_Entry {
  std::string Label;    // 10 characters
  std::string Species;  // 2 characters
  float Radius = 1.0f;
  float Spare_Value = 0.0f;
  Colour Colour_{};
  Vec3 Position{};
  bool Colour_Is_Default = true;
  // The generated sites in the cell, the atom's own first; each site once
  // modulo lattice translations.
  std::vector<Vec3> Equivalents;
  int Equivalent_Count() const { return static_cast<int>(Equivalents.size()); }
};

// Each component brought into [0, 1).
Vec3 Reduce_Into_Cell(const Vec3& x);
// A new entry; the position is brought into the cell unless molecule mode.
Atom_Entry Atom_Entry_Create(std::string_view label, std::string_view species, const Vec3& position,
                             float spare_value, float radius, const Colour& colour,
                             const ORBX_Space_Groups::SpaceGroup_Record& group,
                             bool molecule_mode);
// Generates the sites again from the stored position.
void Atom_Entry_Regenerate(Atom_Entry& entry, const ORBX_Space_Groups::SpaceGroup_Record& group,
                           bool molecule_mode);

// ---- Fields of the scene file ---------------------------------------------------

// Each value as Fw.d, or as wide as it needs (F0.d) when it does not fit;
// a value that fills its field is preceded by a blank, so that every value
// reads back as a word of its own.
std::string Scene_Fields(std::initializer_list<float> values, int w, int d);

// ---- Atom list -------------------------------------------------------------------

struct Atom_Node {
  Atom_Entry Entry;
  bool Hidden = false;
};

// The values Atom_Entry_Read gives of one atom.
struct Atom_Values {
  std::string Label = "???       ";
  std::string Species = "??";
  Vec3 Position{};
  float Spare_Value = 0.0f;
  float Radius = 1.0f;
  bool Hidden = false;
  Colour Colour_{};
  int Equivalent_Count = 0;
  bool Colour_Is_Default = true;
};

// The changes Atom_Entry_Write makes; absent members are left as they are.
struct Atom_Changes {
  std::optional<std::string> Label, Species;
  std::optional<Vec3> Position;
  std::optional<float> Spare_Value, Radius;
  std::optional<bool> Hidden;
  std::optional<Colour> Colour_;
  bool Colour_Reset = false;
};

class Atom_List {
 public:
  // Appends an atom; without a colour it takes the species colour and is
  // marked as coloured from the table.
  void Append(std::string_view label, std::string_view species, const Vec3& position,
              float spare_value, float radius, bool hidden, std::optional<Colour> colour,
              const ORBX_Space_Groups::SpaceGroup_Record& group, bool molecule_mode);
  // Removes the n-th atom (from 1); nothing for an n outside the list.
  void Remove(int n);
  void Free() { nodes_.clear(); }
  void Flag_All(bool hidden);
  // Hides or shows the atoms of species "H " and "D ".
  void Flag_Hydrogens(bool hidden);
  // Copies of the entries whose label (species) equals the text over its
  // whole width.
  std::vector<Atom_Entry> Find(std::string_view label) const;
  std::vector<Atom_Entry> Find_Species(std::string_view species) const;
  // "Fe Fe1" per atom, then "-New atom-   ".
  std::vector<std::string> Names() const;
  Atom_Values Read(int n) const;
  void Write(int n, const Atom_Changes& changes,
             const ORBX_Space_Groups::SpaceGroup_Record& group, bool molecule_mode);
  void Regenerate_All(const ORBX_Space_Groups::SpaceGroup_Record& group, bool molecule_mode);

  // The ATOM lines of the scene file: "ATOM " + label (10; a label of ten
  // characters is followed by a blank) + species (2) +
  // x, y, z (3F9.5), " COLOR" + r, g, b, a (4F6.3) for an atom coloured on
  // its own, " RADIUS" + radius (F6.3), then " NODISPLAY" or ten blanks.
  std::vector<std::string> Write_Atom_Lines() const;

  const std::vector<Atom_Node>& Nodes() const { return nodes_; }
  int Count() const { return static_cast<int>(nodes_.size()); }

 private:
  std::vector<Atom_Node> nodes_;
};

// ---- Bond search -----------------------------------------------------------------

struct Bond_Pair {
  Colour Colour1{}, Colour2{};
  // One bond per element: (x1, y1, z1, x2, y2, z2), fractional.
  std::vector<std::array<float, 6>> Segments;
};

// Every bond from a site of an atom of group A to a site of an atom of group
// B shifted by -1, 0 or 1 cell along each axis, whose Cartesian length
// (cr_orth applied to the fractional difference) lies in [d_min, d_max] and
// exceeds 0.01 A.  Groups whose first atoms share a label (species_mode:
// species) are one group: each unordered pair is examined once.  One record
// per pair examined, in the order of group A, then of group B; a pair
// without a bond holds one segment of six zeros.
std::vector<Bond_Pair> Find_Bonds_In_Range(const std::vector<Atom_Entry>& group_a,
                                           const std::vector<Atom_Entry>& group_b, float d_min,
                                           float d_max, bool species_mode,
                                           std::optional<Colour> colour, const Mat3& cr_orth);

}  // namespace Scene_Lists
