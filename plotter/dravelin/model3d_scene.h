// The 3D model of a pattern series: the landscape of the pattern grid
// (vertices, four-sided facets), the two axis rods, the labels and titles,
// the six materials, and the rules of the model window's view (viewer and
// light positions from their angles, the wheel, the drag and the
// animation).  No drawing here: model3d_window.cpp renders the scene on
// OpenGL.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "series_grid.h"

namespace Dravelin {

struct Model3D_State {
  int window = 0;
  int render_method = 4;  // 0 wireframe ... 5 Phong (as Gouraud)
  float light_elevation = 45, light_rotation = 0, light_distance = 12;
  float view_elevation = 22.5f, view_rotation = -45, view_distance = 20;
  float scale_x = 1, scale_y = 1, scale_z = 1;
  float eye_x = 0, eye_y = 0, eye_z = 0, light_x = 0, light_y = 0, light_z = 0;
  int view_dialog_rotation = 0, view_dialog_elevation = 0, view_dialog_distance = 0;
  int edge_colour = 0;
  int material_colour = 160 + 256 * 50 + 65536 * 192;
  float animation_step = 4;
  bool dragging = false;
  float drag_x = 0, drag_y = 0;
};
Model3D_State& Model3D();

// The viewer's and the light's positions from their angles.
void Update_View_Position(Model3D_State& s);
void Update_Light_Position(Model3D_State& s);
// A wheel step away from the user (true) or towards: the distance within
// 2..30.
void Wheel_Step(Model3D_State& s, bool away);
// A drag from the remembered position to (x, y) in units of a window
// w by h: the rotation wrapped into -180..180, the elevation kept within
// -89.9..89.9.
void Drag_Rotation(Model3D_State& s, float x, float y, float w, float h);
// One tick of the animation (wraps from the opposite end).
void Animation_Step(Model3D_State& s);
// The scale dialog's three values: false (nothing changed) unless each lies
// within 0.2..5.0.
bool Set_Scale_Factors(Model3D_State& s, float x, float y, float z);

struct Model3D_Text {
  std::string text;
  std::array<float, 3> anchor{};  // where the text stands in the scene
  bool along_z = false;           // read along +z (the pattern title)
  int justification = 1;          // 1 centred, 2 right-aligned at the anchor
};
struct Model3D_Scene {
  std::vector<float> x, y, z;                 // the vertices, v = k nx + i
  std::vector<std::array<int, 5>> facets;     // 4 vertex numbers (from 1) and the first again
  std::vector<std::array<float, 3>> rods;     // triangles of the two rods, 3 points each
  std::vector<Model3D_Text> texts;            // 5 x labels, x title, 5 pattern labels, pattern title
  std::array<int, 7> materials{};             // colour of material 1..6 (index 0 unused)
  int max_vertices = 0, max_facets = 0;       // the store's capacities: 3 n and 9 n
  // For drawing: the vertices interleaved (x, y, z), their normals (the
  // sum of their facets' upward normals) and the facets' vertex indices
  // (from 0), four to a facet.
  std::vector<float> xyz, normals;
  std::vector<unsigned> quads;
};
// The scene of the grid with the state's scale factors and colours.
Model3D_Scene Build_Model3D_Scene(const Pattern_Grid& grid, const Model3D_State& s,
                                  const std::string& x_axis_title, int nperfiles);
// A text of the scene as the model window paints it before laying it on
// the floor: black on white in the kit's face, cells 0xAARRGGBB by rows
// from the top (model3d_window.cpp); false when no bitmap could be made.
bool Paint_Model3D_Text(const std::string& text, std::vector<std::uint32_t>& cells, int& width, int& height);
// The scene drawn on the current OpenGL context over w by h pixels with the
// state's viewer, light and render method (model3d_window.cpp).
void Render_Model3D_Scene(const Model3D_Scene& scene, const Model3D_State& s, int w, int h);

}  // namespace Dravelin
