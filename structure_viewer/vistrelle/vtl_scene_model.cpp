// The scene model: display box, cell, space group and change flags.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "text_math/kit_matrix.h"
#include "vtl_scene.h"

namespace Vtl_Scene {

namespace {

// One cell plus a margin of 0.15 on each side, so that atoms on a face, edge or corner show at
// both ends: x = 0 appears at 0 and at 1.
constexpr std::array<float, 6> Default_Box{-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f};


// Derives the centre and largest edge from both box and cell, so it has to run after either
// changes. Edge widths are scaled by the cell lengths: the default width 1.3 with edges 4, 5 and
// 10 gives an extent of 13. Without a cell the box limits are used as lengths directly.
void Box_Centre_And_Extent(Scene& s) {
  const auto& b = s.Box;
  const Vec3 centre{(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
  s.Box_Centre = Scene_Frac_To_Cart(s, centre);
  Vec3 w{b[1] - b[0], b[3] - b[2], b[5] - b[4]};
  if (s.Cell) {
    w[0] *= s.Cell->A;
    w[1] *= s.Cell->B;
    w[2] *= s.Cell->C;
  }
  s.Box_Extent = std::max({w[0], w[1], w[2]});
}

}  // namespace

void Scene_Set_Box(Scene& s, const std::array<float, 6>& box) {
  s.Box = box;
  s.Box_Changed = true;
  Box_Centre_And_Extent(s);
}

// Unlike Scene_Set_Box, this does not raise Box_Changed.
void Init_Box_Defaults(Scene& s) {
  s.Box = Default_Box;
  Box_Centre_And_Extent(s);
}

void Scene_Set_Cell(Scene& s, const Vec3& l, const Vec3& angles) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  // The old cell then stays and no flag is raised.
  for (int i = 0; i < 3; ++i)
    if (!(l[i] > 0) || !(angles[i] > 0)) return;
  // Starts from the present cell, so members not assigned below keep their values.
  Vtl_Cell c = s.Cell.value_or(Vtl_Cell{});
  c.A = l[0];
  c.B = l[1];
  c.C = l[2];
  c.Alpha = angles[0];
  c.Beta = angles[1];
  c.Gamma = angles[2];
  constexpr float rad = std::numbers::pi_v<float> / 180.0f;
  const float ca = std::cos(angles[0] * rad), cb = std::cos(angles[1] * rad),
              cg = std::cos(angles[2] * rad), sg = std::sin(angles[2] * rad);
  // For angles that cannot form a cell, or through rounding, the expression can fall below zero;
  // the clamp gives volume 0 instead of NaN.
  c.Volume = l[0] * l[1] * l[2] *
             std::sqrt(std::fmax(0.0f, 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg));
  // Volume over base area is the height of the c axis above the ab plane, its z component. With
  // right angles it is simply c.
  const float zc = c.Volume / (l[0] * l[1] * sg);
  // The columns are the cell axes: a along x, b in the xy plane, c completing the set. Fractional
  // coordinates times this matrix give Cartesian ones.
  c.Cr_Orth = {{{l[0], l[1] * cg, l[2] * cb},
                {0, l[1] * sg, l[2] * (ca - cb * cg) / sg},
                {0, 0, zc}}};
  // The same columns, each divided by its cell length, for vectors such as moments that have a
  // direction but no cell scale.
  c.Unit_Orth = {{{1, cg, cb}, {0, sg, (ca - cb * cg) / sg}, {0, 0, zc / l[2]}}};
  s.Cell = c;
  s.Cell_Changed = true;
  // Must follow the assignment of s.Cell, which it reads for the new centre and extent.
  Box_Centre_And_Extent(s);
}

Mat3 Scene_Cr_Orth(const Scene& s) {
  if (s.Cell) return s.Cell->Cr_Orth;
  return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

Vec3 Scene_Frac_To_Cart(const Scene& s, const Vec3& x) {
  return s.Cell ? ORBX_Kit::Product(s.Cell->Cr_Orth, x) : x;
}

// Limits count as inside, so a point exactly on a face is kept.
bool Point_In_Box(const Scene& s, const Vec3& x) {
  const auto& b = s.Box;
  return b[0] <= x[0] && x[0] <= b[1] && b[2] <= x[1] && x[1] <= b[3] && b[4] <= x[2] &&
         x[2] <= b[5];
}

std::array<int, 2> Translation_Range(float low, float high, int extra) {
  return {static_cast<int>(std::trunc(low)) - 1, static_cast<int>(std::trunc(high)) + extra};
}

std::vector<Vec3> Site_Images_In_Box(const Scene& s, const Scene_Lists::Atom_Entry& e) {
  // A molecule has no lattice repeats, so the first position is returned without a box test. The
  // entry must hold at least one equivalent.
  if (s.Molecule_Mode) return {e.Equivalents.front()};
  const auto& b = s.Box;
  const auto rx = Translation_Range(b[0], b[1], 1), ry = Translation_Range(b[2], b[3], 1),
             rz = Translation_Range(b[4], b[5], 1);
  std::vector<Vec3> out;
  for (int tx = rx[0]; tx <= rx[1]; ++tx)
    for (int ty = ry[0]; ty <= ry[1]; ++ty)
      for (int tz = rz[0]; tz <= rz[1]; ++tz)
        for (const Vec3& p : e.Equivalents) {
          const Vec3 q{p[0] + tx, p[1] + ty, p[2] + tz};
          if (Point_In_Box(s, q)) out.push_back(q);
        }
  return out;
}

// Gives the lower corners of the cells to draw. Limits 0 and 2 give 0 and 1, while the default
// limits give just 0. A high limit of 0.8 with a low one of 0 gives the range 0 to -1, so the list
// is empty.
std::vector<std::array<int, 3>> Cell_Translations(const std::array<float, 6>& box) {
  std::array<int, 2> r[3];
  for (int k = 0; k < 3; ++k)
    r[k] = {static_cast<int>(std::trunc(box[2 * k])),
            static_cast<int>(std::trunc(box[2 * k + 1])) - 1};
  std::vector<std::array<int, 3>> t;
  for (int i = r[0][0]; i <= r[0][1]; ++i)
    for (int j = r[1][0]; j <= r[1][1]; ++j)
      for (int k = r[2][0]; k <= r[2][1]; ++k) t.push_back({i, j, k});
  return t;
}

bool Set_Render_Resolution(Shape_Settings& s, int n) {
  // A refused count leaves all settings untouched.
  if (n < 6 || n > 60) return false;
  s.Sphere_Slices = s.User_Sphere_Slices = n;
  s.Bond_Slices = s.User_Bond_Slices = n;
  s.Arrow_Slices = s.User_Arrow_Slices = n;
  // The slices take the new value, but the stacks go back to the user's own settings.
  s.Bond_Stacks = s.User_Bond_Stacks;
  s.Arrow_Stacks = s.User_Arrow_Stacks;
  return true;
}

bool Set_Arrow_Shaft_Radius(Shape_Settings& s, int percent) {
  if (percent < 5) return false;
  s.Arrow_Shaft_Radius = percent / 100.0;
  return true;
}

bool Set_Arrow_Head_Radius(Shape_Settings& s, int percent) {
  // The head may not be thinner than the shaft: with a shaft radius of 0.10, 8 percent is refused.
  // The shaft should therefore be set first when both change.
  if (percent < 5 || percent / 100.0 < s.Arrow_Shaft_Radius) return false;
  s.Arrow_Head_Radius = percent / 100.0;
  return true;
}

bool Set_Arrow_Head_Length(Shape_Settings& s, int percent) {
  if (percent < 5 || percent > 95) return false;
  // Head and shaft share a total length of 1, and the shaft is what is stored: a head of 30
  // percent leaves 0.7.
  s.Arrow_Shaft_Length = (100 - percent) / 100.0;
  return true;
}

void Set_Default_Group_P1(Scene& s) {
  ORBX_Space_Groups::Set_SpaceGroup("P 1", s.Group);
  s.Group_Set = true;
  s.Group_Changed = true;
}

bool Scene_Set_SpaceGroup(Scene& s, std::string_view symbol,
                          const std::vector<std::string>* operators, bool whole_list) {
  // The group is built in a local record, so a half-read one never reaches the scene. On failure
  // the scene does not keep its former group but falls back to P 1, and Group_Changed is raised
  // either way. The return value tells the two outcomes apart.
  ORBX_Space_Groups::SpaceGroup_Record g;
  ORBX_Space_Groups::Reset_Symmetry_Error();
  if (operators && !operators->empty()) {
    ORBX_Space_Groups::Set_SpaceGroup(symbol, g, *operators, static_cast<int>(operators->size()),
                                      whole_list ? "FIX" : "GEN");
  } else {
    ORBX_Space_Groups::Set_SpaceGroup(symbol, g);
  }
  const bool ok = !ORBX_Space_Groups::Symmetry_Error && g.Multiplicity >= 1 &&
                  !g.Operators.empty();
  if (ok) {
    s.Group = std::move(g);
    s.Group_Set = true;
    s.Group_Changed = true;
  } else {
    Set_Default_Group_P1(s);
  }
  // Clears the shared flag, so a failure reported through the return value does not show up again
  // in a later reading.
  ORBX_Space_Groups::Reset_Symmetry_Error();
  return ok;
}

void Atom_List_Append(Scene& s, std::string_view label, std::string_view species,
                      const Vec3& position, float radius, bool hidden,
                      std::optional<Colour> colour) {
  // Append needs a group to work with, so a scene that has none yet gets P 1.
  if (!s.Group_Set) Set_Default_Group_P1(s);
  // The fixed 0.5 every creator passes is the entry's spare value.
  constexpr float Spare = 0.5f;
  s.Atoms.Append(label, species, position, Spare, radius, hidden, colour, s.Group,
                 s.Molecule_Mode);
}

}  // namespace Vtl_Scene
