// GHarmesk_Iso: the iso-surface of the loaded map at mean + k sigma, the
// atom cluster read from the ".enl" file, and the turns and zooms of the
// view.  The surface is the library's interpolated triangle mesh, kept as
// groups of three vertices (code 1) in Cartesian coordinates about the
// view centre.
#pragma once

#include <string>
#include <vector>

#include "fourier/gharmesk/gharmesk_data.h"

namespace GHarmesk {

// The level, the mesh (inside Iso_Box when Iso_Box_Active), the centre
// (the vertices' mean unless the cluster fixes it) and, with margins, the
// plot window unless a box or the cluster fixes it.
void Rebuild_Iso_Mesh(GHarmesk_Session& s, bool set_window = true);
// Reads the cluster lines (a line starting with "!" is a comment; entry:
// atom number, operator number, neighbour count, neighbours).  Entries,
// operators or neighbours out of range are skipped with a message naming
// the line (one per skipped item, in `warnings`).  Fewer than two lines:
// nothing changes.  Sets the cluster's centre and window and
// Iso_Frame_Fixed when an entry was read.
void Read_Cluster_Lines(const std::vector<std::string>& lines, const std::string& file_name,
                        GHarmesk_Session& s, std::vector<std::string>& warnings);
void Reset_Cluster_View(GHarmesk_Session& s);
// Applies Iso_Axes to the cluster (when fixed) and the vertices.
void Rotate_View_Points(GHarmesk_Session& s);
// Turns the vertices, the cluster (when fixed) and the axes about x, y or
// z (axis 0, 1, 2) by the angle in degrees; scales vertices and cluster.
void Turn_Iso_View(GHarmesk_Session& s, int axis, float degrees);
void Zoom_Iso_View(GHarmesk_Session& s, float factor);
// 95 at v = lo, 83 at v = hi, linear between (truncated), at most 95.
int Level_Colour_Index(float v, float lo, float hi);

}  // namespace GHarmesk
