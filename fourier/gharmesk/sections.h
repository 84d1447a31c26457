// GHarmesk_Sections: the two-dimensional section of the loaded map that
// the graphics part draws: a grid plane perpendicular to a cell axis (with
// sums of layers), the same plane re-sampled on a Cartesian grid when its
// axes are not perpendicular, or a free plane placed by the user; the
// coordinate conversions and the read-out of the density at a plot point.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fourier/gharmesk/gharmesk_data.h"

namespace GHarmesk {

// nu x nv values, the first index fastest: value(i, j) at [i-1 + nu (j-1)].
struct Section_Grid {
  int nu = 0, nv = 0;
  std::vector<float> values;
  float& operator()(int i, int j) { return values[static_cast<std::size_t>(i - 1 + nu * (j - 1))]; }
  float operator()(int i, int j) const {
    return values[static_cast<std::size_t>(i - 1 + nu * (j - 1))];
  }
};

Vec3 Frac_To_Cartesian(const ORBX_Cell::Cell_Type& cell, const Vec3& x);
Vec3 Cartesian_To_Frac(const ORBX_Cell::Cell_Type& cell, const Vec3& X);
Vec3 Map_Rotation_X(const Vec3& v, float angle);
Vec3 Map_Rotation_Y(const Vec3& v, float angle);
Vec3 Map_Rotation_Z(const Vec3& v, float angle);
// One of the three rotations with its cosine and sine taken once, for
// turning many points by the same angle (the same values as the three).
struct Axis_Rotation {
  int axis = 0;  // 0 x, 1 y, 2 z
  float c = 1.0f, s = 0.0f;
  Vec3 operator()(const Vec3& v) const;
};
Axis_Rotation Make_Axis_Rotation(int axis, float angle);
Vec3 Plane_To_Cartesian(const Map_View& view, const Vec3& p);
Vec3 Cartesian_To_Plane(const Map_View& view, const Vec3& X);

// Grid points of the map along the u, v and w axes of the section kind,
// and the axis numbers (0 a, 1 b, 2 c).
std::array<int, 3> Section_Axes(int section_kind);

// Steps 1 and 2 (frame and oblique frame) of a drawing: the Sec_ and Plot_
// fields, Outline and Outline_Kind.
void Build_Section_Frame(GHarmesk_Session& s);
// Step 3: the values of the current section.
Section_Grid Fill_Section(const GHarmesk_Session& s);
// Both steps.
Section_Grid Build_Section(GHarmesk_Session& s);
// The first and last layer of a sum range (indices from 1 along w): the
// layers whose positions Sec_W0 + (L-1) Sec_Dw lie in [low, high].
std::array<int, 2> Sum_Range_Layers(const Map_View& view, float low, float high, int n_w);

// The density at plot point (h, v) of the section, by bilinear
// interpolation; nullopt outside the section's grid.
std::optional<float> Section_Density_At(const GHarmesk_Session& s, const Section_Grid& section,
                                        float h, float v);

// The wrapped coordinate x + 10 - floor(x + 10).
float Wrap_Unit(float x);

}  // namespace GHarmesk
