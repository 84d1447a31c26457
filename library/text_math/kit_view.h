// The turn-and-tilt view of the windowed programs' 3D pictures drawn
// without OpenGL (surfaces of a map section, of a reciprocal-space grid, of
// a pattern series): a point of the model box, centred on its middle, is
// turned about the vertical by the azimuth and seen from the elevation above
// its floor, then projected along the line of sight.
//
// Axes: u across and v in depth on the floor, w up.  After the turn,
//   across      = u cos(az) - v sin(az)
//   floor_depth = u sin(az) + v cos(az)
// and after the tilt (the eye above the floor's far side looking down)
//   up    = w cos(el) + floor_depth sin(el)
//   depth = floor_depth cos(el) - w sin(el)
// The sums are evaluated as written, so each program's drawing is the same
// to the last bit as when each had its own copy.  The caller scales across
// and up to its window and sorts by depth (or by floor_depth, which orders
// points on one floor level alike) to paint from the back.
#pragma once

#include <cmath>

namespace ORBX_Kit {

// The angles' cosines and sines, taken once for a whole picture.
struct Turn_Tilt_View {
  double cos_azimuth = 1, sin_azimuth = 0, cos_elevation = 1, sin_elevation = 0;
};

// A point in the view: across (right) and up on the picture, depth along
// the line of sight (larger is farther), floor_depth before the tilt.
struct Turned_Point {
  double across = 0, up = 0, depth = 0, floor_depth = 0;
};

inline Turn_Tilt_View Make_Turn_Tilt_View(double azimuth_radians, double elevation_radians) {
  return {std::cos(azimuth_radians), std::sin(azimuth_radians), std::cos(elevation_radians),
          std::sin(elevation_radians)};
}

inline Turned_Point Turn_And_Tilt(const Turn_Tilt_View& view, double u, double v, double w) {
  Turned_Point p;
  p.across = u * view.cos_azimuth - v * view.sin_azimuth;
  p.floor_depth = u * view.sin_azimuth + v * view.cos_azimuth;
  p.up = w * view.cos_elevation + p.floor_depth * view.sin_elevation;
  p.depth = p.floor_depth * view.cos_elevation - w * view.sin_elevation;
  return p;
}

}  // namespace ORBX_Kit
