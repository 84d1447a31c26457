// The iso-surface view and its atom cluster.
#include "fourier/gharmesk/isosurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fourier/gharmesk/sections.h"
#include "geometry_maps/orbx_density_grids.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace GHarmesk {

namespace {

// Turns the loaded map into a triangle surface and the lines of a cluster file into atom
// positions, both in Cartesian coordinates about the shared Iso_Centre. Rebuild_Iso_Mesh and
// Reset_Cluster_View work from the stored map and fractions, so they start unturned and unscaled;
// Rotate_View_Points then brings the points to the orientation held in Iso_Axes. Turns and zooms
// change the stored points in place. Once a cluster is read, Iso_Frame_Fixed makes its centre hold
// for the surface too.
struct Extent {
  float xmin = std::numeric_limits<float>::max(), xmax = -std::numeric_limits<float>::max();
  float ymin = std::numeric_limits<float>::max(), ymax = -std::numeric_limits<float>::max();
  void Add(float x, float y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
};

// An Extent that got no point still has xmin above xmax, and the window then stays as it was. With
// margin 0.2, x from -5 to 5 gives dx = 2 and a window from -7 to 7.
void Window_With_Margin(Map_View& v, const Extent& e, float margin) {
  if (e.xmin > e.xmax) return;
  const float dx = margin * std::fabs(e.xmax - e.xmin), dy = margin * std::fabs(e.ymax - e.ymin);
  v.Plot_Xmin = e.xmin - dx;
  v.Plot_Xmax = e.xmax + dx;
  v.Plot_Ymin = e.ymin - dy;
  v.Plot_Ymax = e.ymax + dy;
}

// The entries of A are the images of the x, y and z axes, so the result is their sum weighted by
// the coordinates of p.
Vec3 Turned(const Vec3& p, const std::array<Vec3, 3>& A) {
  Vec3 r{};
  for (int k = 0; k < 3; ++k) r[k] = p[0] * A[0][k] + p[1] * A[1][k] + p[2] * A[2][k];
  return r;
}

}  // namespace

void Rebuild_Iso_Mesh(GHarmesk_Session& s, bool set_window) {
  Iso_View& iso = s.Iso;
  const Loaded_Map& m = s.Map;
  const float level = m.Rho_Mean + s.View.Iso_Sigma_Level * m.Rho_Sigma;
  ORBX_Density_Grids::Isosurface_Mesh mesh;
  std::array<float, 6> lim{0, 1, 0, 1, 0, 1};
  std::array<int, 3> points{m.Rho.nx, m.Rho.ny, m.Rho.nz};
  if (s.View.Iso_Box_Active) {
    ORBX_Density_Grids::Map_Values box;
    lim = iso.Iso_Box;
    // The box is sampled with as many points as the whole map, so a smaller box gives a finer
    // mesh.
    ORBX_Density_Grids::Resample_Map_Box(m.Rho, {m.Rho.nx, m.Rho.ny, m.Rho.nz}, lim, box);
    points = {box.nx, box.ny, box.nz};
    ORBX_Density_Grids::Build_Isosurface_Triangles(box, points, level, mesh, false);
  } else if (!m.Rho.values.empty()) {
    ORBX_Density_Grids::Build_Isosurface_Triangles(m.Rho, points, level, mesh, true);
  }
  // Mesh coordinates of a box are fractions of its point count.
  auto frac = [&](const ORBX_Density_Grids::Vec3& g) {
    if (!s.View.Iso_Box_Active) return Vec3{g[0], g[1], g[2]};
    Vec3 f{};
    for (int a = 0; a < 3; ++a) {
      const float cells = static_cast<float>(std::max(points[a] - 1, 1));
      // Multiplying by the point count gives back the grid index, and dividing by the cells
      // between first and last point spreads it over the box. With 11 points, limits 0.2 to 0.6
      // and g = 5/11, the index is 5, 5/10 is half way, and f is 0.4.
      f[a] = lim[2 * a] + g[a] * static_cast<float>(points[a]) / cells * (lim[2 * a + 1] - lim[2 * a]);
    }
    return f;
  };
  iso.Iso_Vertices.clear();
  iso.Iso_Vertices.reserve(std::min<std::size_t>(mesh.triangles.size() * 3, Iso_View::Capacity));
  for (const auto& t : mesh.triangles) {
    // Stops before a triangle that would not fit whole, so the list stays in groups of three and
    // within Capacity.
    if (iso.Iso_Vertices.size() + 3 > static_cast<std::size_t>(Iso_View::Capacity)) break;
    for (int c = 0; c < 3; ++c) {
      const Vec3 X = Frac_To_Cartesian(s.Input.Cell, frac(mesh.vertices[static_cast<std::size_t>(t[c])]));
      iso.Iso_Vertices.push_back({X[0], X[1], X[2], 1.0f});
    }
  }
  iso.Iso_Vertex_Count = static_cast<int>(iso.Iso_Vertices.size());
  // With no vertices the old centre is kept, which also avoids dividing by zero. With a cluster,
  // the centre from Reset_Cluster_View stays, so that surface and atoms share one origin.
  if (!s.View.Iso_Frame_Fixed && iso.Iso_Vertex_Count > 0) {
    Vec3 c{};
    for (const auto& p : iso.Iso_Vertices)
      for (int k = 0; k < 3; ++k) c[k] += p[k];
    for (float& x : c) x /= static_cast<float>(iso.Iso_Vertex_Count);
    iso.Iso_Centre = c;
  }
  Extent e;
  for (auto& p : iso.Iso_Vertices) {
    for (int k = 0; k < 3; ++k) p[k] -= iso.Iso_Centre[k];
    e.Add(p[0], p[1]);
  }
  if (set_window && !s.View.Iso_Box_Active && !s.View.Iso_Frame_Fixed) Window_With_Margin(s.View, e, 0.2f);
}

// Computes Cluster_Cart afresh from Cluster_Frac, which drops earlier turns and zooms. An empty
// cluster leaves centre and window alone.
void Reset_Cluster_View(GHarmesk_Session& s) {
  Iso_View& iso = s.Iso;
  const std::size_t n = iso.Cluster_Frac.size();
  iso.Cluster_Cart.resize(n);
  Vec3 c{};
  for (std::size_t e = 0; e < n; ++e) {
    iso.Cluster_Cart[e] = Frac_To_Cartesian(s.Input.Cell, iso.Cluster_Frac[e]);
    for (int k = 0; k < 3; ++k) c[k] += iso.Cluster_Cart[e][k];
  }
  if (n == 0) return;
  for (float& x : c) x /= static_cast<float>(n);
  iso.Iso_Centre = c;
  Extent ext;
  for (Vec3& p : iso.Cluster_Cart) {
    for (int k = 0; k < 3; ++k) p[k] -= c[k];
    ext.Add(p[0], p[1]);
  }
  Window_With_Margin(s.View, ext, 0.2f);
}

void Read_Cluster_Lines(const std::vector<std::string>& lines, const std::string& file_name,
                        GHarmesk_Session& s, std::vector<std::string>& warnings) {
  if (lines.size() < 2) return;
  Iso_View& iso = s.Iso;
  const ORBX_Atoms::Atom_Array& atoms = s.Input.Atoms;
  const auto& group = s.Input.SpG;
  std::vector<Cluster_Entry> links;
  std::vector<Vec3> frac;
  std::vector<std::size_t> line_of;
  // Entries are limited to one less than the number of lines: a file of four lines can give three.
  const std::size_t room = lines.size() - 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text = Trimmed(std::string_view(lines[i]).substr(0, std::min<std::size_t>(150, lines[i].size())));
    if (text.empty() || text[0] == '!') continue;
    const std::string where = file_name + ", line " + std::to_string(i + 1) + ": ";
    if (links.size() >= room) {
      warnings.push_back(where + "more entries than the file has room for; skipped");
      continue;
    }
    std::array<float, 25> v{};
    std::array<int, 25> iv{};
    int n = 0;
    ORBX_Text::GETNUM(text, v, iv, n);
    if (n < 3) {
      warnings.push_back(where + "an entry needs the atom, the operator and the neighbour count; skipped");
      continue;
    }
    const int atom = iv[0], op = iv[1], count = iv[2];
    if (atom < 1 || atom > atoms.natoms) {
      warnings.push_back(where + "atom " + std::to_string(atom) + " is not in the atom list; skipped");
      continue;
    }
    if (op < 1 || op > static_cast<int>(group.Operators.size())) {
      warnings.push_back(where + "operator " + std::to_string(op) + " is not in the space group; skipped");
      continue;
    }
    // The first three numbers are atom, operator and count, so a line with n numbers can name at
    // most n - 3 neighbours. Five numbers allow a count of 2.
    if (count < 0 || count > 10 || count > n - 3) {
      warnings.push_back(where + "the neighbour count must be 0 to 10 and match the numbers given; skipped");
      continue;
    }
    Cluster_Entry e;
    e.Atom = atom;
    for (int k = 0; k < count; ++k) e.Neighbours.push_back(iv[static_cast<std::size_t>(3 + k)]);
    const auto& x = atoms.atom[static_cast<std::size_t>(atom - 1)].x;
    const auto y = ORBX_Space_Groups::Apply_Symmetry_Op(group.Operators[static_cast<std::size_t>(op - 1)],
                                                        {x[0], x[1], x[2]});
    links.push_back(std::move(e));
    frac.push_back({static_cast<float>(y[0]), static_cast<float>(y[1]), static_cast<float>(y[2])});
    line_of.push_back(i + 1);
  }
  // Neighbours must name entries of the cluster.
  for (std::size_t e = 0; e < links.size(); ++e) {
    auto& nb = links[e].Neighbours;
    for (auto it = nb.begin(); it != nb.end();) {
      if (*it < 1 || *it > static_cast<int>(links.size())) {
        warnings.push_back(file_name + ", line " + std::to_string(line_of[e]) + ": neighbour " +
                           std::to_string(*it) + " is not an entry of the cluster; skipped");
        it = nb.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Until here only local lists were filled, so a file without a usable entry leaves the previous
  // cluster in place.
  if (links.empty()) return;
  iso.Cluster_Links = std::move(links);
  iso.Cluster_Frac = std::move(frac);
  Reset_Cluster_View(s);
  s.View.Iso_Frame_Fixed = true;
}

void Rotate_View_Points(GHarmesk_Session& s) {
  Iso_View& iso = s.Iso;
  if (s.View.Iso_Frame_Fixed)
    for (Vec3& p : iso.Cluster_Cart) p = Turned(p, iso.Iso_Axes);
  for (int i = 0; i < iso.Iso_Vertex_Count; ++i) {
    auto& q = iso.Iso_Vertices[static_cast<std::size_t>(i)];
    const Vec3 r = Turned({q[0], q[1], q[2]}, iso.Iso_Axes);
    q[0] = r[0];
    q[1] = r[1];
    q[2] = r[2];
  }
}

void Turn_Iso_View(GHarmesk_Session& s, int axis, float degrees) {
  Iso_View& iso = s.Iso;
  // Any axis other than 0 or 1 is taken as z.
  const Axis_Rotation turn = Make_Axis_Rotation(axis == 0 || axis == 1 ? axis : 2, degrees);
  if (s.View.Iso_Frame_Fixed)
    for (Vec3& p : iso.Cluster_Cart) p = turn(p);
  for (int i = 0; i < iso.Iso_Vertex_Count; ++i) {
    auto& q = iso.Iso_Vertices[static_cast<std::size_t>(i)];
    const Vec3 r = turn({q[0], q[1], q[2]});
    q[0] = r[0];
    q[1] = r[1];
    q[2] = r[2];
  }
  // The axes take the same turn as the points, so Iso_Axes gathers all turns and
  // Rotate_View_Points can repeat them on a rebuilt mesh.
  for (Vec3& a : iso.Iso_Axes) a = turn(a);
}

// Scales the coordinates only; Iso_Axes stays a pure rotation.
void Zoom_Iso_View(GHarmesk_Session& s, float factor) {
  Iso_View& iso = s.Iso;
  if (s.View.Iso_Frame_Fixed)
    for (Vec3& p : iso.Cluster_Cart)
      for (float& x : p) x *= factor;
  for (int i = 0; i < iso.Iso_Vertex_Count; ++i)
    for (int k = 0; k < 3; ++k) iso.Iso_Vertices[static_cast<std::size_t>(i)][k] *= factor;
}

int Level_Colour_Index(float v, float lo, float hi) {
  // An empty range would divide by zero, so it gets the index of the low end.
  if (hi - lo == 0.0f) return 95;
  // With lo = 0 and hi = 12, v = 3 gives (249 + 855) / 12 = 92. Values below lo are held at 95,
  // while those above hi run on below 83: v = 24 gives 71.
  const float t = ((v - lo) * 83.0f - (v - hi) * 95.0f) / (hi - lo);
  return static_cast<int>(std::min(95.0f, t));
}

}  // namespace GHarmesk
