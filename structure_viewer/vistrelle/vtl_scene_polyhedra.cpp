// Coordination polyhedra: corners from the scene's bonds, hulls of the
// corners, the list of POLY entries and their lines.
#include <algorithm>
#include <cmath>

#include "text_math/kit_text.h"
#include "vtl_scene.h"

namespace Vtl_Scene {

namespace {

// Measured in fractional coordinates, not in lengths.
constexpr float Same_Position = 1e-5f;

// Corners are fractional, but a hull needs true geometry, so they are converted first. The order
// is kept, so point i of the hull input is corner i.
Chull3D::Hull_Result Hull_Of(const Scene& s, const std::vector<Vec3>& corners) {
  std::vector<Vec3> cart;
  cart.reserve(corners.size());
  for (const Vec3& c : corners) cart.push_back(Scene_Frac_To_Cart(s, c));
  return Chull3D::Hull_Build(cart);
}

std::string Padded_Label(std::string_view label) {
  return ORBX_Kit::Padded_To_Width(label, Scene_Lists::Label_Width);
}

}  // namespace

// Bond segments that start at a centre supply its corners with their far ends. Bonds must
// therefore be up to date before this runs. found tells whether at least one centre got a corner;
// if not, the result is empty.
std::vector<Polyhedron_Record> Build_Polyhedra(const Scene& s, std::string_view label,
                                               bool draw_edges, const Vec3& edge_colour,
                                               float edge_width, std::optional<Colour> colour,
                                               bool& found) {
  found = false;
  const std::vector<Scene_Lists::Atom_Entry> atoms = s.Atoms.Find(Padded_Label(label));
  if (atoms.empty()) return {};
  // The bonds under the label (block 0), then those under each atom's
  // species in the atoms' order: a species held by several atoms has its
  // bonds gathered once for each of them.  Each species is looked up once,
  // as its own block, and `gathering` lists the blocks in gathering order.
  std::vector<std::vector<Scene_Lists::Bond_Pair>> blocks{Collect_Bond_Pairs(s, label)};
  std::vector<std::string> species;
  std::vector<std::size_t> gathering{0};
  bool any = !blocks[0].empty();
  for (const Scene_Lists::Atom_Entry& a : atoms) {
    auto known = std::find(species.begin(), species.end(), a.Species);
    if (known == species.end()) {
      species.push_back(a.Species);
      blocks.push_back(Collect_Bond_Pairs(s, a.Species));
      any = any || !blocks.back().empty();
      // push_back may have moved the array, so the iterator is taken afresh.
      known = species.end() - 1;
    }
    // The added 1 skips block 0, the label's own bonds. Atoms with species A, B, A give the
    // gathering order 0, 1, 2, 1.
    gathering.push_back(static_cast<std::size_t>(known - species.begin()) + 1);
  }
  if (!any) return {};
  // The segments, block by block, and their order by the start's x, so
  // that a centre looks only at the starts that can lie within reach.
  std::vector<const std::array<float, 6>*> segments;
  std::vector<std::size_t> block_start;
  // segments holds pointers into blocks, so blocks must not change from here on.
  for (const auto& block : blocks) {
    block_start.push_back(segments.size());
    for (const Scene_Lists::Bond_Pair& p : block)
      for (const auto& g : p.Segments) segments.push_back(&g);
  }
  // A closing entry, so that block_start[b + 1] also exists for the last block. Blocks of 2 and 3
  // segments give 0, 2, 5, and block 1 owns numbers 2 to 4.
  block_start.push_back(segments.size());
  std::vector<std::size_t> by_x(segments.size());
  for (std::size_t i = 0; i < by_x.size(); ++i) by_x[i] = i;
  std::sort(by_x.begin(), by_x.end(),
            [&](std::size_t a, std::size_t b) { return (*segments[a])[0] < (*segments[b])[0]; });
  std::vector<std::size_t> hits;
  std::vector<Polyhedron_Record> out;
  out.reserve(atoms.size());
  for (const Scene_Lists::Atom_Entry& a : atoms) {
    Polyhedron_Record r;
    r.Colour_ = colour.value_or(a.Colour_);
    r.Edge_Colour = edge_colour;
    r.Edge_Width = edge_width;
    r.Draw_Edges = draw_edges;
    r.Centres = a.Equivalents;
    for (const Vec3& c : r.Centres) {
      hits.clear();
      // The binary search finds the first start within the tolerance in x. The loop leaves at the
      // first one beyond it, and the full distance is tested only in between.
      auto at = std::lower_bound(by_x.begin(), by_x.end(), c[0] - Same_Position,
                                 [&](std::size_t i, float x) { return (*segments[i])[0] < x; });
      for (; at != by_x.end() && (*segments[*at])[0] <= c[0] + Same_Position; ++at) {
        const auto& g = *segments[*at];
        const Vec3 d{c[0] - g[0], c[1] - g[1], c[2] - g[2]};
        if (Scene_Lists::Vector_Norm(d) < Same_Position) hits.push_back(*at);
      }
      // Hits were found in x order. Sorting by segment number restores the block order, which the
      // search below relies on and which fixes the order of the corners.
      std::sort(hits.begin(), hits.end());
      std::vector<Vec3> corners;
      // A block listed twice adds its corners twice, so Corners can contain repeated points.
      for (std::size_t b : gathering) {
        auto from = std::lower_bound(hits.begin(), hits.end(), block_start[b]);
        for (; from != hits.end() && *from < block_start[b + 1]; ++from) {
          const auto& g = *segments[*from];
          corners.push_back({g[3], g[4], g[5]});
        }
      }
      if (!corners.empty()) found = true;
      // A centre without corners still gets a hull and an empty corner list, which keeps Hulls and
      // Corners in step with Centres.
      r.Hulls.push_back(Hull_Of(s, corners));
      r.Corners.push_back(std::move(corners));
    }
    out.push_back(std::move(r));
  }
  if (!found) out.clear();
  return out;
}

bool Poly_List_Append(Scene& s, std::string_view label, bool hidden, std::optional<Colour> colour,
                      bool edge, const Vec3& edge_colour, float edge_width) {
  bool found = false;
  auto records = Build_Polyhedra(s, label, edge, edge_colour, edge_width, colour, found);
  // A label without atoms or without bonds adds no entry.
  if (!found) return false;
  Poly_Entry e;
  e.Label = Padded_Label(label);
  e.Hidden = hidden;
  e.Face_Colour = colour;
  e.Edge = edge;
  e.Edge_Colour = edge_colour;
  e.Edge_Width = edge_width;
  e.Polyhedra = std::move(records);
  s.Polyhedra.push_back(std::move(e));
  return true;
}

void Poly_List_Remove(Scene& s, int n) {
  if (n < 1 || n > static_cast<int>(s.Polyhedra.size())) return;
  s.Polyhedra.erase(s.Polyhedra.begin() + (n - 1));
}

void Poly_List_Free(Scene& s) { s.Polyhedra.clear(); }

// Each entry keeps its settings and gets new polyhedra from the present atoms and bonds. One that
// finds no corners stays in the list with no polyhedra, and can fill again at a later rebuild.
void Poly_List_Rebuild_All(Scene& s) {
  for (Poly_Entry& e : s.Polyhedra) {
    bool found = false;
    e.Polyhedra = Build_Polyhedra(s, e.Label, e.Edge, e.Edge_Colour, e.Edge_Width, e.Face_Colour,
                                  found);
  }
}

// No box test is made here, so the whole range is returned: the default box gives -1 to 1 on each
// axis, 27 translations.
std::vector<std::array<int, 3>> Poly_Translations(const std::array<float, 6>& box) {
  const auto rx = Translation_Range(box[0], box[1], 0), ry = Translation_Range(box[2], box[3], 0),
             rz = Translation_Range(box[4], box[5], 0);
  std::vector<std::array<int, 3>> out;
  for (int tx = rx[0]; tx <= rx[1]; ++tx)
    for (int ty = ry[0]; ty <= ry[1]; ++ty)
      for (int tz = rz[0]; tz <= rz[1]; ++tz) out.push_back({tx, ty, tz});
  return out;
}

std::vector<std::string> Write_Poly_Lines(const Scene& s) {
  std::vector<std::string> lines;
  for (const Poly_Entry& e : s.Polyhedra) {
    std::string l = "POLY " + (e.Label.back() == ' ' ? e.Label : e.Label + " ");
    // Without a face colour nothing is written, and Build_Polyhedra uses the colour of each atom
    // instead.
    if (e.Face_Colour) {
      const Colour& c = *e.Face_Colour;
      l += " COLOR" + Scene_Lists::Scene_Fields({c[0], c[1], c[2], c[3]}, 6, 3);
    }
    if (e.Edge) {
      const Vec3& c = e.Edge_Colour;
      l += " EDGE EDGECOL" + Scene_Lists::Scene_Fields({c[0], c[1], c[2]}, 6, 3) + " RADIUS" +
           Scene_Lists::Scene_Fields({e.Edge_Width}, 6, 3);
    }
    l += e.Hidden ? " NODISPLAY" : "          ";
    lines.push_back(l);
  }
  return lines;
}

}  // namespace Vtl_Scene
