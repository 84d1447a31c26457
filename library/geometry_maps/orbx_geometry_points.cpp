// Point lists: allocation, release, re-expression in a new cell and
// numbering by orbits of a space group.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "orbx_geometry.h"
#include "orbx_geometry_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Geometry {

using namespace Internal;

// Arrays that already have elements keep their size whatever n is; only empty ones are sized here.
// Status 1 for n of zero or less leaves the list untouched, and status 2 means memory ran out.
void Allocate_Point_List(int n, Point_List& list, int& status) {
  if (n <= 0) {
    status = 1;
    return;
  }
  status = 0;
  const auto count = static_cast<std::size_t>(n);
  try {
    if (list.Labels.empty()) list.Labels.resize(count);
    if (list.Tags.empty()) list.Tags.resize(count);
    if (list.Coords.empty()) list.Coords.resize(count);
  } catch (const std::bad_alloc&) {
    status = 2;
  }
  // The clearing also runs after a failed allocation, so whatever arrays exist start blank and the
  // list counts no points.
  list.Num_Points = 0;
  std::fill(list.Labels.begin(), list.Labels.end(), std::string());
  std::fill(list.Tags.begin(), list.Tags.end(), 0);
  std::fill(list.Coords.begin(), list.Coords.end(), Vec3{});
}

void Deallocate_Point_List(Point_List& list) {
  // Allocate_Point_List sizes empty arrays only, so a list must pass through here before it can
  // take another size.
  list.Labels = {};
  list.Tags = {};
  list.Coords = {};
}

namespace {

// "<label>_<n>" within the label width: the number is kept whole and the
// label gives way, so that the labels of one list stay distinct.
std::string numbered_label(std::string_view label, int n) {
  const std::string_view trimmed = ORBX_Kit::Trim_Right(label);
  const std::string suffix = "_" + std::to_string(n);
  // If the width were 8, "Oxygen1" numbered 12 would keep five characters and become "Oxyge_12". A
  // suffix as wide as the field leaves no room for the label at all.
  const std::size_t room =
      Point_Label_Width > suffix.size() ? Point_Label_Width - suffix.size() : 0;
  return std::string(trimmed.substr(0, room)) + suffix;
}

long nint(float x) { return std::lround(x); }

}  // namespace

// The rows of M are the new axes in old coordinates and O is the new origin. The arrays of out
// must be allocated beforehand, since their size is the capacity. Status 1 means M could not be
// inverted, 2 that out is full.
void Points_In_New_Cell(const Mat3& M, const Vec3& O, const Point_List& in, Point_List& out,
                        int& status) {
  status = 0;
  Mat3 inv{};
  ORBX_Vector_Algebra::Invert_Matrix3_Checked(M, inv, status);
  if (status == 1) return;

  // The seven corners of the new cell other than its origin, in old
  // coordinates; the translations tried span them and the old cell.
  const Vec3 r1 = M[0], r2 = M[1], r3 = M[2];
  const std::array<Vec3, 7> corners = {
      r1, r2, r3, Plus(r1, r2), Plus(r1, r3), Plus(r2, r3), Plus(Plus(r1, r2), r3)};
  std::array<long, 3> lo{}, hi{};
  for (int k = 0; k < 3; ++k) {
    // Starting from 0 and 1 keeps the old cell in the range. With rows (1,1,0), (-1,1,0), (0,0,1)
    // the translations run from -1 to 1, 0 to 2 and 0 to 1.
    float mn = 0.0f, mx = 1.0f;
    for (const Vec3& c : corners) {
      mn = std::min(mn, c[k]);
      mx = std::max(mx, c[k]);
    }
    lo[k] = nint(mn);
    hi[k] = nint(mx);
  }

  const auto capacity = static_cast<int>(out.Coords.size());
  int count = 0;
  for (int p = 0; p < in.Num_Points; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    for (long tx = lo[0]; tx <= hi[0]; ++tx)
      for (long ty = lo[1]; ty <= hi[1]; ++ty)
        for (long tz = lo[2]; tz <= hi[2]; ++tz) {
          const Vec3 t = {static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tz)};
          const Vec3 d = Minus(Plus(in.Coords[pi], t), O);
          Vec3 x{};
          // The new axes are rows, so d is the sum of x[i] times M[i], and solving for x takes the
          // transpose of the inverse.
          for (int i = 0; i < 3; ++i) x[i] = inv[0][i] * d[0] + inv[1][i] * d[1] + inv[2][i] * d[2];
          x = Reduce_Point_Into_Cell(x);
          bool repeat = false;
          // Only whole translations of the new cell make a repeat here, hence "P": points related
          // by a centring of the new cell are all kept.
          for (int q = count - 1; q >= 0 && !repeat; --q)
            repeat = ORBX_Space_Groups::Is_Lattice_Translation(
                Minus(out.Coords[static_cast<std::size_t>(q)], x), "P");
          if (repeat) continue;
          if (count >= capacity) {
            // The points found so far stay valid and counted when the list is full.
            out.Num_Points = count;
            status = 2;
            Set_Error(" => No room in the point list for more than " + std::to_string(capacity) +
                      " points in the new cell");
            return;
          }
          out.Coords[static_cast<std::size_t>(count)] = x;
          ++count;
          const std::string_view label =
              pi < in.Labels.size() ? std::string_view(in.Labels[pi]) : std::string_view();
          if (static_cast<std::size_t>(count) <= out.Labels.size())
            out.Labels[static_cast<std::size_t>(count - 1)] = numbered_label(label, count);
        }
  }
  out.Num_Points = count;
}

// Tags become orbit numbers from 1 upwards, in the order in which each orbit's first point stands
// in the list. With the operators x,y,z and -x,-y,-z and a P lattice, the points 0.1,0,0 and
// 0.9,0,0 get 1 and 0.5,0,0 gets 2.
void Assign_Point_Orbits(const ORBX_Space_Groups::SpaceGroup_Record& group, Point_List& list) {
  std::fill(list.Tags.begin(), list.Tags.end(), 0);
  const int n = std::min(list.Num_Points, static_cast<int>(list.Coords.size()));
  int norb = 0;
  for (int k = 0; k < n; ++k) {
    const auto ki = static_cast<std::size_t>(k);
    // Zero means not yet reached; a tagged point belongs to an earlier orbit and must not open
    // another.
    if (list.Tags[ki] != 0) continue;
    list.Tags[ki] = ++norb;
    const Vec3 p = list.Coords[ki];
    for (int j = 0; j < group.Multiplicity; ++j) {
      const Vec3 y = Reduce_Point_Into_Cell(
          ORBX_Space_Groups::Apply_Symmetry_Op(group.Operators[static_cast<std::size_t>(j)], p));
      for (int q = 0; q < n; ++q) {
        const auto qi = static_cast<std::size_t>(q);
        // The lattice letter makes points that differ by a centring translation members of one
        // orbit.
        if (list.Tags[qi] == 0 && ORBX_Space_Groups::Is_Lattice_Translation(
                                      Minus(list.Coords[qi], y), group.Lattice_Letter))
          list.Tags[qi] = norb;
      }
    }
  }
}

}  // namespace ORBX_Geometry
