// The 3D model's scene and the view rules of its window.
#include "model3d_scene.h"

#include <algorithm>
#include <cmath>

#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace {

// Holds the arithmetic of the 3D window: the view rules that move the eye and the light, and the
// builder that turns a pattern grid into vertices, facets, normals, axis rods and labels. Mouse,
// wheel and animation steps change angles or distance in the shared state and then recompute the
// eye position from them. The builder takes only the scale factors and the material colour from
// that state, so turning the view needs no new scene, while new scale factors do.
constexpr float Deg = 0.017453292f;

// Elevation is measured up from the x-z plane and rotation about y starting at +z: elevation 0 and
// rotation 90 at distance 10 give about (10, 0, 0).
void From_Angles(float elevation, float rotation, float d, float& x, float& y, float& z) {
  x = d * std::cos(elevation * Deg) * std::sin(rotation * Deg);
  y = d * std::sin(elevation * Deg);
  z = d * std::cos(elevation * Deg) * std::cos(rotation * Deg);
}

std::string F20_1(float v) {
  return std::string(ORBX_Kit::Trim(Format_IO::Write("(f20.1)", v)));
}

// A 4 x 4 transformation, composed as OpenGL composes: each call
// multiplies from the right.
struct Matrix {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
  // Forms m times b, so the transformation added last acts on a point first. The sum goes to a
  // separate array because m is still being read.
  void Multiply(const std::array<float, 16>& b) {
    std::array<float, 16> r{};
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k) r[c * 4 + row] += m[k * 4 + row] * b[c * 4 + k];
    m = r;
  }
  void Rotate(float degrees, int axis) {
    const float c = std::cos(degrees * Deg), s = std::sin(degrees * Deg);
    std::array<float, 16> r{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The plane turned: y-z about x, z-x about y, x-y about z.
    const int a = axis == 1 ? 1 : axis == 2 ? 2 : 0, b = axis == 1 ? 2 : axis == 2 ? 0 : 1;
    r[a * 4 + a] = c;
    r[b * 4 + b] = c;
    r[a * 4 + b] = s;
    r[b * 4 + a] = -s;
    Multiply(r);
  }
  void Translate(float x, float y, float z) { Multiply({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}); }
  void Scale(float x, float y, float z) { Multiply({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}); }
  std::array<float, 3> Apply(float x, float y, float z) const {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
  }
};

// A rod between positions p1 and p2 along the local y axis, revolved with
// 8 sides, as triangles through the transformation.
void Revolve_Rod(const Matrix& t, float p1, float p2, std::vector<std::array<float, 3>>& out) {
  // The inner discs stand at -q, 0 and q whatever p1 is, so the rod must be centred on zero with
  // p1 = -p2. Each profile pair is a position and a radius, and the zero radius at both ends
  // closes the rod.
  const float q = (p2 - p1) / 4;
  const std::array<std::array<float, 2>, 20> profile = {{{p1, 0},
                                                         {p1, 0.025f},
                                                         {p1 + 0.005f, 0.025f},
                                                         {p1 + 0.005f, 0.005f},
                                                         {-q, 0.005f},
                                                         {-q, 0.025f},
                                                         {-q + 0.005f, 0.025f},
                                                         {-q + 0.005f, 0.005f},
                                                         {-0.0025f, 0.005f},
                                                         {-0.0025f, 0.025f},
                                                         {0.0025f, 0.025f},
                                                         {0.0025f, 0.005f},
                                                         {q, 0.005f},
                                                         {q, 0.025f},
                                                         {q - 0.005f, 0.025f},
                                                         {q - 0.005f, 0.005f},
                                                         {p2, 0.005f},
                                                         {p2, 0.025f},
                                                         {p2 - 0.005f, 0.025f},
                                                         {p2 - 0.005f, 0}}};
  constexpr int sides = 8;
  const auto point = [&](int j, int side) {
    const float a = 2.0f * 3.14159265f * side / sides;
    return t.Apply(profile[j][1] * std::cos(a), profile[j][0], profile[j][1] * std::sin(a));
  };
  // The 19 profile steps times 8 sides give 304 triangles per rod. Side 8 comes out at a full
  // turn, which closes the ring on side 0.
  for (int j = 0; j + 1 < 20; ++j)
    for (int side = 0; side < sides; ++side) {
      const auto a = point(j, side), b = point(j + 1, side), c = point(j + 1, side + 1), d = point(j, side + 1);
      out.insert(out.end(), {a, b, c, a, c, d});
    }
}

}  // namespace

Model3D_State& Model3D() {
  static Model3D_State s;
  return s;
}

// The eye is derived from the two angles and the distance, so this must follow any change to them.
void Update_View_Position(Model3D_State& s) {
  From_Angles(s.view_elevation, s.view_rotation, s.view_distance, s.eye_x, s.eye_y, s.eye_z);
}

void Update_Light_Position(Model3D_State& s) {
  From_Angles(s.light_elevation, s.light_rotation, s.light_distance, s.light_x, s.light_y, s.light_z);
}

void Wheel_Step(Model3D_State& s, bool away) {
  // Distance moves by one and is held between 2 and 30; the dialog's copy is cut to a whole
  // number.
  s.view_distance = away ? std::min(30.0f, s.view_distance + 1) : std::max(2.0f, s.view_distance - 1);
  s.view_dialog_distance = static_cast<int>(s.view_distance);
  Update_View_Position(s);
}

// A drag across the full window turns the view by 180 degrees: from 300 to 200 in a width of 400
// adds 45. The width and height must not be zero.
void Drag_Rotation(Model3D_State& s, float x, float y, float w, float h) {
  s.view_rotation += 180.0f * (s.drag_x - x) / w;
  s.view_elevation += 180.0f * (s.drag_y - y) / h;
  // The pointer position is kept so that the next call adds only the new movement.
  s.drag_x = x;
  s.drag_y = y;
  while (s.view_rotation > 180) s.view_rotation -= 360;
  while (s.view_rotation < -180) s.view_rotation += 360;
  // At exactly 90 degrees the eye would stand on the y axis, where the rotation no longer moves
  // it.
  if (s.view_elevation >= 90) s.view_elevation = 89.9f;
  if (s.view_elevation <= -90) s.view_elevation = -89.9f;
  s.view_dialog_rotation = static_cast<int>(s.view_rotation);
  s.view_dialog_elevation = static_cast<int>(s.view_elevation);
  Update_View_Position(s);
}

void Animation_Step(Model3D_State& s) {
  float r = s.view_rotation + s.animation_step;
  // Past the seam the angle restarts one step from the other end: 178 with a step of 5 becomes
  // -175. A negative step wraps the other way.
  if (r > 180) r = -180 + s.animation_step;
  if (r < -180) r = 180 + s.animation_step;
  s.view_rotation = r;
  s.view_dialog_rotation = static_cast<int>(r);
  Update_View_Position(s);
}

// All three factors are tested before one is stored, so a refusal leaves the old set whole. The
// limits 0.2 and 5 are allowed, NaN is not.
bool Set_Scale_Factors(Model3D_State& s, float x, float y, float z) {
  const auto ok = [](float v) { return v >= 0.2f && v <= 5.0f; };
  if (!ok(x) || !ok(y) || !ok(z)) return false;
  s.scale_x = x;
  s.scale_y = y;
  s.scale_z = z;
  return true;
}

Model3D_Scene Build_Model3D_Scene(const Pattern_Grid& g, const Model3D_State& st,
                                  const std::string& x_axis_title, int nperfiles) {
  Model3D_Scene sc;
  const int nx = g.nx(), ny = g.ny();
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  // Fewer than two columns or rows would make the spacings below divide by zero, and a z array of
  // another size would be misread; the caller gets an empty scene.
  if (nx < 2 || ny < 2 || g.z.size() != n) return sc;
  sc.max_vertices = static_cast<int>(3 * n);
  sc.max_facets = static_cast<int>(9 * n);
  const float L = 3 * st.scale_x, W = 2 * st.scale_z, H = 2.5f * st.scale_y, h = H / 3;
  const auto [lo, hi] = std::minmax_element(g.z.begin(), g.z.end());
  const float zmin = *lo, zmax = *hi;
  const float dx = L / (nx - 1), dz = W / (ny - 1);
  // A flat grid lies flat on the floor.
  const float s = zmax > zmin ? H / (zmax - zmin) : 0.0f;
  sc.x.resize(n);
  sc.y.resize(n);
  sc.z.resize(n);
  for (int k = 0; k < ny; ++k)
    for (int i = 0; i < nx; ++i) {
      const std::size_t v = static_cast<std::size_t>(k) * nx + i;
      sc.x[v] = -L / 2 + i * dx;
      sc.z[v] = -W / 2 + k * dz;
      // The lowest value lies at -h and the highest at H - h. With scale 1 that is from about
      // -0.83 to 1.67.
      sc.y[v] = (g.At(i, k) - zmin) * s - h;
    }
  sc.facets.reserve(static_cast<std::size_t>(nx - 1) * (ny - 1));
  for (int k = 1; k <= ny - 1; ++k)
    for (int i = 1; i <= nx - 1; ++i) {
      const int a = (k - 1) * nx + i;
      // Corner numbers count from 1, and the first is repeated to close the outline: with nx 3 the
      // first facet is 1, 2, 5, 4, 1. The quads built below use the first four, counted from 0.
      sc.facets.push_back({a, a + 1, a + nx + 1, a + nx, a});
    }
  sc.xyz.resize(3 * n);
  for (std::size_t v = 0; v < n; ++v) {
    sc.xyz[3 * v] = sc.x[v];
    sc.xyz[3 * v + 1] = sc.y[v];
    sc.xyz[3 * v + 2] = sc.z[v];
  }
  sc.normals.assign(3 * n, 0.0f);
  sc.quads.reserve(4 * sc.facets.size());
  for (const auto& f : sc.facets) {
    const auto p = [&](int j) { return &sc.xyz[3 * static_cast<std::size_t>(f[j] - 1)]; };
    const float* a = p(0);
    const float* b = p(1);
    const float* d = p(3);
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    const float c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    for (int j = 0; j < 4; ++j) {
      const std::size_t v = static_cast<std::size_t>(f[j] - 1);
      // The edges run along +x and +z, whose cross product points down, so it is subtracted to
      // make the normals point up. Each vertex sums its neighbouring facets, and the result is not
      // scaled to unit length.
      for (int q = 0; q < 3; ++q) sc.normals[3 * v + q] -= c[q];
      sc.quads.push_back(static_cast<unsigned>(v));
    }
  }
  // The x rod, its labels and title.
  Matrix t;
  t.Rotate(-90, 3);
  // The shift is given in the turned axes, where local x points down: h puts the rod at floor
  // level, just beyond the front edge of the surface.
  t.Translate(h, 0, 1.1f * st.scale_z);
  Revolve_Rod(t, -L / 2, L / 2, sc.rods);
  const float x1 = g.x.front(), xn = g.x.back();
  for (int q = 0; q <= 4; ++q) {
    // The labels stand at the quarter points, where the rod has its discs. An axis from 10 to 90
    // reads 10.0, 30.0, 50.0, 70.0 and 90.0.
    const float a = -L / 2 + q * L / 4;
    sc.texts.push_back({F20_1(x1 + 0.25f * q * (xn - x1)), {a, -h, 0.625f * W}, false, 1});
  }
  // Takes the last label from the end value itself, free of interpolation rounding. It must come
  // before the title is added, as it rewrites the last text.
  sc.texts.back().text = F20_1(xn);
  sc.texts.push_back({std::string(ORBX_Kit::Trim(x_axis_title)), {0, -h, 0.7f * W}, false, 1});
  // The pattern rod, its labels and title.
  Matrix p;
  p.Rotate(90, 1);
  // After this turn local z points down, so h again lowers the rod to the floor, here along the
  // left side.
  p.Translate(-0.55f * L, 0, h);
  Revolve_Rod(p, -W / 2, W / 2, sc.rods);
  // Row numbers count from 1 and start with the last row, which lies at +W/2. With 8 rows they are
  // 8, 6, 4, 2 and 1.
  const std::array<int, 5> rows = {ny, 3 * ny / 4, ny / 2, ny / 4, 1};
  for (int q = 0; q < 5; ++q) {
    const float c = -W / 2 + q * W / 4;
    // With four files or fewer only the two end labels carry text; the middle ones stay as empty
    // entries.
    const bool shown = q == 0 || q == 4 || nperfiles > 4;
    // With fewer than four rows ny / 4 is zero, which would index before the start of g.y.
    const int row = std::max(rows[q], 1);
    sc.texts.push_back({shown ? F20_1(g.y[static_cast<std::size_t>(row - 1)]) : std::string(),
                        {-0.56f * L, -h, -c}, false, 2});
  }
  sc.texts.push_back({std::string(ORBX_Kit::Trim(g.y_title)), {-0.7f * L, -h, 0}, true, 1});
  sc.materials = {0, st.material_colour, 30 + 256 * 212 + 65536 * 192, 192, 256 * 192, 65536 * 192, 0};
  return sc;
}

}  // namespace Dravelin
