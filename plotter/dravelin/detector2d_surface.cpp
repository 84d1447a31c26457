// The 2D mode's 3D surface of the zoomed zone in its OpenGL window: one
// four-sided facet per cell of the pixel grid, turned by dragging and
// moved nearer or farther by the wheel, with a message loop of its own
// until the window closes.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "detector2d.h"
#include "detector2d_window.h"
#include "preferences.h"
#include "text_math/orbx_numerics.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

struct Surface_Grid {
  int ix1 = 1, ix2 = 1, iy1 = 1, iy2 = 1;
  std::vector<float> x, y, z;  // vertices, row by row
  double side = 1;
};

// The zone as pixel (or, in reciprocal space, grid) indices of the image.
Surface_Grid Zone_Grid(const TwoD_Mode_State& s) {
  Surface_Grid g;
  const int nx = int(s.image_x.size()), ny = int(s.image_y.size());
  const std::array<int, 4> zone = Zone_Indices(s);
  g.ix1 = zone[0], g.ix2 = zone[1], g.iy1 = zone[2], g.iy2 = zone[3];
  if (g.ix2 < g.ix1 || g.iy2 < g.iy1 || s.image.size() < std::size_t(nx) * ny) return g;
  const float top = *std::max_element(s.image.begin(), s.image.end());
  g.side = std::max(g.ix2 - g.ix1, g.iy2 - g.iy1);
  // Heights scaled so that the image's greatest value stands as high as
  // the zone is wide.
  const double scale = top > 0 ? g.side / top : 1.0;
  for (int y = g.iy1; y <= g.iy2; ++y)
    for (int x = g.ix1; x <= g.ix2; ++x) {
      g.x.push_back(float(x));
      g.y.push_back(float(y));
      g.z.push_back(float(s.image[std::size_t(y - 1) * nx + x - 1] * scale));
    }
  return g;
}

// The view: eye distance and the accumulated rotation (column-major).
struct Surface_View {
  double d = 30;
  std::array<double, 16> R{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

void Rotate(std::array<double, 16>& R, double degrees, int axis) {
  const double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
  std::array<double, 16> M{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (axis == 1)
    M[5] = c, M[6] = s, M[9] = -s, M[10] = c;
  else
    M[0] = c, M[2] = -s, M[8] = s, M[10] = c;
  std::array<double, 16> out{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) out[col * 4 + row] += R[k * 4 + row] * M[col * 4 + k];
  R = out;
}

void Paint(const Surface_Grid& g, const Surface_View& v, int w, int h) {
  const Plotter_Preferences& p = Preferences();
  const wk::Colour bg = wk::Colour_Of_Number(p.Surface_Background);
  glViewport(0, 0, w, h);
  glEnable(GL_DEPTH_TEST);
  glClearColor(bg.red / 255.0f, bg.green / 255.0f, bg.blue / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30.0, double(w) / std::max(h, 1), v.d * 0.02, v.d * 20.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // One light at the eye: a facet is the brighter the more it faces the
  // viewer, so the relief shows in the one material colour.
  const GLfloat at_eye[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f}, dim[4] = {0.15f, 0.15f, 0.15f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, at_eye);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, dim);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  const double cx = 0.5 * (g.ix1 + g.ix2), cy = 0.5 * (g.iy1 + g.iy2);
  // The eye on the turned z axis, the turned y axis up.
  gluLookAt(cx + v.d * v.R[8], cy + v.d * v.R[9], v.d * v.R[10], cx, cy, 0.0, v.R[4], v.R[5],
            v.R[6]);
  // Material 1: blue.
  const GLfloat blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, blue);
  const int n = g.ix2 - g.ix1 + 1;
  const auto vertex = [&](int x, int y) { return std::size_t(y - g.iy1) * n + (x - g.ix1); };
  glBegin(GL_QUADS);
  for (int y = g.iy1; y < g.iy2; ++y)
    for (int x = g.ix1; x < g.ix2; ++x) {
      const std::size_t q[4] = {vertex(x, y), vertex(x + 1, y), vertex(x + 1, y + 1),
                                vertex(x, y + 1)};
      // The facet's normal from its diagonals.
      const float ax = g.x[q[2]] - g.x[q[0]], ay = g.y[q[2]] - g.y[q[0]], az = g.z[q[2]] - g.z[q[0]];
      const float bx = g.x[q[3]] - g.x[q[1]], by = g.y[q[3]] - g.y[q[1]], bz = g.z[q[3]] - g.z[q[1]];
      glNormal3f(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
      for (std::size_t k : q) glVertex3f(g.x[k], g.y[k], g.z[k]);
    }
  glEnd();
  glDisable(GL_LIGHTING);
}

}  // namespace

void Surface3D_View() {
  TwoD_Mode_State& s = TwoD();
  const int window = s.surface_window;
  if (window <= 0 || !wk::Window_Exists(window)) return;
  const Surface_Grid g = Zone_Grid(s);
  s.surface_facets = 0;
  if (std::abs(g.ix2 - g.ix1) <= 2 || std::abs(g.iy2 - g.iy1) <= 2) {
    wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Information,
                    "You need to increase the zone to PLOT", "Information Message");
    wk::Select_Drawing(s.graphics_pane);
    return;
  }
  s.surface_facets = (g.ix2 - g.ix1) * (g.iy2 - g.iy1);
  Surface_View v;
  v.d = 3.0 * g.side;
  const auto redraw = [&] {
    wk::Set_GL_Painter(window, [g, &v, window] {
      Paint(g, v, wk::Drawing_Width(window), wk::Drawing_Height(window));
    });
    if (wk::Select_GL(window)) {
      Paint(g, v, wk::Drawing_Width(window), wk::Drawing_Height(window));
      wk::Show_GL(window);
    }
  };
  redraw();
  bool dragging = false;
  int px = 0, py = 0;
  using K = wk::Message_Kind;
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    if (!wk::Window_Exists(window)) break;
    if (m.window != window) continue;
    const int w = std::max(wk::Drawing_Width(window), 1);
    if (m.kind == K::Mouse_Down && m.value == wk::Left_Button) {
      px = m.x, py = m.y, dragging = true;
      wk::Set_Message_Enabled(K::Mouse_Up, true);
    } else if (m.kind == K::Mouse_Down &&
               (m.value == wk::Wheel_Away || m.value == wk::Wheel_Towards)) {
      v.d = m.value == wk::Wheel_Away ? std::max(v.d - 5, 10.0) : std::min(v.d + 5, 500.0);
      redraw();
    } else if (m.kind == K::Mouse_Up && m.value == wk::Left_Button) {
      dragging = false;
      wk::Set_Message_Enabled(K::Mouse_Up, false);
    } else if (m.kind == K::Mouse_Move && dragging) {
      Rotate(v.R, (px - m.x) * 180.0 / w, 2);
      Rotate(v.R, (m.y - py) * 180.0 / w, 1);
      px = m.x, py = m.y;
      redraw();
    } else if (m.kind == K::Expose || m.kind == K::Resize) {
      redraw();
    } else if (m.kind == K::Close_Request) {
      break;
    }
  }
  if (wk::Window_Exists(window)) wk::Close_Window(window);
  s.surface_window = -1;
  s.surface_rotation = v.R;
  wk::Select_Drawing(s.graphics_pane);
}

}  // namespace Dravelin
