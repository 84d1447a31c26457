// One atom entry and the sites its space group generates in the cell.
#include <cmath>

#include "scene_lists.h"
#include "text_math/kit_text.h"

namespace Scene_Lists {

namespace {

// Coordinates below it are lifted to it, so that an atom on a cell face is
// drawn once inside a box from 0 to 1 and not also at the far face.
constexpr float Face_Nudge = 1.0e-4f;
// Two images are one site when their coordinates, modulo whole cells, differ
// by less than this in sum.
constexpr float Same_Site_Sum = 2.0e-4f;

// The distance sum of two positions modulo lattice translations: images of
// one site that reduce to 0.99995 and 0.0001, or to 0 and the nudged
// 0.0001, are one site.
float Distance_Modulo_Cells(const Vec3& a, const Vec3& b) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    s += std::fabs(d - std::round(d));
  }
  return s;
}

}  // namespace

// x - floor(x): a coordinate in the cell keeps every digit (adding 10 first
// would round 0.1 to 0.10000038), and any coordinate, also one below -10,
// lands in [0, 1).
Vec3 Reduce_Into_Cell(const Vec3& x) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) {
    r[i] = x[i] - std::floor(x[i]);
    if (!(r[i] < 1.0f)) r[i] = 0.0f;  // -1e-9 rounds to 1
  }
  return r;
}

// A given position as an atom keeps it: reduced into [0, 1) as above, but
// a coordinate below -10 into (-1, 0] (-10.3 gives -0.3); its sites are
// reduced again into the cell.
namespace {
Vec3 Reduce_Given_Position(const Vec3& x) {
  Vec3 r = Reduce_Into_Cell(x);
  for (int i = 0; i < 3; ++i)
    if (x[i] < -10.0f) r[i] = x[i] - std::ceil(x[i]) + 0.0f;  // + 0: no -0
  return r;
}
}  // namespace

void Atom_Entry_Regenerate(Atom_Entry& entry, const ORBX_Space_Groups::SpaceGroup_Record& group,
                           bool molecule_mode) {
  entry.Equivalents.clear();
  if (molecule_mode) {
    entry.Equivalents.push_back(entry.Position);
    return;
  }
  // The sites as reduced (compared) and as stored (nudged off the faces).
  std::vector<Vec3> reduced;
  Vec3 first = Reduce_Into_Cell(entry.Position);
  reduced.push_back(first);
  if (first[0] + first[1] + first[2] < Face_Nudge) first = {Face_Nudge, Face_Nudge, Face_Nudge};
  entry.Equivalents.push_back(first);
  const int m = std::min<int>(group.Multiplicity, static_cast<int>(group.Operators.size()));
  for (int k = 1; k < m; ++k) {
    const Vec3 v = Reduce_Into_Cell(ORBX_Space_Groups::Apply_Symmetry_Op(group.Operators[k],
                                                                         reduced.front()));
    bool known = false;
    for (const Vec3& w : reduced) {
      if (Distance_Modulo_Cells(v, w) < Same_Site_Sum) {
        known = true;
        break;
      }
    }
    if (known) continue;
    reduced.push_back(v);
    Vec3 stored = v;
    for (float& c : stored) c = std::fmax(c, Face_Nudge);
    entry.Equivalents.push_back(stored);
  }
}

Atom_Entry Atom_Entry_Create(std::string_view label, std::string_view species, const Vec3& position,
                             float spare_value, float radius, const Colour& colour,
                             const ORBX_Space_Groups::SpaceGroup_Record& group,
                             bool molecule_mode) {
  Atom_Entry e;
  e.Label = ORBX_Kit::Padded_To_Width(label, Label_Width);
  e.Species = ORBX_Kit::Padded_To_Width(species, Species_Width);
  e.Radius = radius;
  e.Spare_Value = spare_value;
  e.Colour_ = colour;
  e.Position = molecule_mode ? position : Reduce_Given_Position(position);
  Atom_Entry_Regenerate(e, group, molecule_mode);
  return e;
}

}  // namespace Scene_Lists
