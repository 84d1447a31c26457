// The OpenGL frame of a scene: unit shapes, atoms, bonds, moments, cell and
// axes.
#include "vtl_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <vector>

namespace Vtl_Drawing {

namespace {

using Scene_Lists::Colour;
using Scene_Lists::Vec3;
using Vtl_Scene::Scene;

// With lighting on, surfaces take their colour from the material and not from glColor, so lit
// shapes call this before drawing. It needs four floats, the last being alpha, which the blending
// uses.
void Material(const Colour& c) { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c.data()); }

// Keeps an id once it has one. glNewList on an existing id replaces its contents, so a rebuild
// leaks no lists, and lists that call this id pick up the new shape.
unsigned New_List(unsigned id) { return id ? id : glGenLists(1); }

// Turns the x axis onto d (the unit shapes lie along +x) and gives its length.
float Orient_Along(const Vec3& d) {
  // s holds length, azimuth about z and elevation above the xy plane, with the angles in degrees.
  // OpenGL applies the last rotation first, so x is tilted up by s[2] and then swung round by
  // s[1]. The current matrix is changed, so callers wrap the call in a push and pop.
  const Vec3 s = Scene_Lists::Cart_To_Spherical(d);
  glRotatef(s[1], 0, 0, 1);
  glRotatef(-s[2], 0, 1, 0);
  return s[0];
}

// An arrow of length 1 along +x with its tail at `offset`.
void Arrow_Shape(GLUquadric* q, double offset, double shaft_r, double shaft_l, double head_r,
                 int slices, int stacks) {
  glPushMatrix();
  glTranslated(offset, 0, 0);
  glPushMatrix();
  // GLU builds cylinders and disks along +z, and this quarter turn about y lays them along +x. The
  // disks are set to GLU_INSIDE because they close the tail and the back of the head, so their
  // normals must point backwards. The head takes the rest of the unit length: a shaft of 0.7
  // leaves 0.3.
  glRotatef(90, 0, 1, 0);
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0, shaft_r, slices, stacks);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluCylinder(q, shaft_r, shaft_r, shaft_l, slices, stacks);
  glTranslated(0, 0, shaft_l);
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0, head_r, slices, stacks);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluCylinder(q, head_r, 0.005, 1 - shaft_l, slices, stacks);
  glPopMatrix();
  glPopMatrix();
}

// Records what draw emits into list id without executing it. The quadric can be deleted straight
// afterwards because the list stores the generated vertices and normals, not the quadric.
template <class Draw>
void Compile(unsigned id, Draw draw) {
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  gluQuadricDrawStyle(q, GLU_FILL);
  glNewList(id, GL_COMPILE);
  draw(q);
  glEndList();
  gluDeleteQuadric(q);
}

// The letters a, b, c of the axes, upright and facing the viewer, as solid
// strokes (the window kit has no text for OpenGL panes): a bowl of radius
// 0.15 A about the letter's centre, with a stem on its right (a) or a tall
// one on its left (b), or open on its right (c).  Each stroke is a band of
// quads, so that the letter reads as one piece at any line width the
// driver allows.
void Letter_Stroke(const std::vector<std::array<float, 2>>& points, float width) {
  glBegin(GL_QUADS);
  // Writing the test as k + 1 < size keeps an empty list from wrapping the unsigned subtraction;
  // fewer than two points draw nothing.
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    const auto& p = points[k];
    const auto& q = points[k + 1];
    float nx = -(q[1] - p[1]), ny = q[0] - p[0];
    const float n = std::sqrt(nx * nx + ny * ny);
    // A segment of zero length has no direction, and the scaling below would divide by zero.
    if (n <= 0) continue;
    // Half a width across, and as much along at both ends, to close joins.
    nx *= width / (2 * n);
    ny *= width / (2 * n);
    // The normal turned back by a quarter is the half width along the stroke. For the stem of "a",
    // from (0.15, -0.15) to (0.15, 0.15) at width 0.07, the normal is (-0.035, 0) and this is (0,
    // 0.035), so the quad covers x 0.115 to 0.185 and y -0.185 to 0.185.
    const float ax = ny, ay = -nx;
    glVertex3f(p[0] - ax + nx, p[1] - ay + ny, 0);
    glVertex3f(p[0] - ax - nx, p[1] - ay - ny, 0);
    glVertex3f(q[0] + ax - nx, q[1] + ay - ny, 0);
    glVertex3f(q[0] + ax + nx, q[1] + ay + ny, 0);
  }
  glEnd();
}

void Axis_Letter(int axis) {
  constexpr float Pi = 3.14159265f, R = 0.15f, Width = 0.07f;
  // For "c" the arc runs from 45 to 315 degrees, which leaves a quarter open on the right; "a" and
  // "b" take the full circle. The 24 steps are then 11.25 or 15 degrees each.
  const float from = axis == 2 ? Pi / 4 : 0, to = axis == 2 ? 7 * Pi / 4 : 2 * Pi;
  std::vector<std::array<float, 2>> bowl;
  for (int k = 0; k <= 24; ++k) {
    const float t = from + (to - from) * k / 24;
    bowl.push_back({R * std::cos(t), R * std::sin(t)});
  }
  Letter_Stroke(bowl, Width);
  if (axis == 0) Letter_Stroke({{R, -R}, {R, R}}, Width);
  if (axis == 1) Letter_Stroke({{-R, -R}, {-R, 3 * R}}, Width);
}

// Moves the current matrix to a fractional position, so it belongs inside a push and pop. What
// follows is drawn in Cartesian units relative to that point.
void At(const Scene& s, const Vec3& frac) {
  const Vec3 c = Vtl_Scene::Scene_Frac_To_Cart(s, frac);
  glTranslatef(c[0], c[1], c[2]);
}

// One hull: its faces lit in the colour, and its edges as lines; the
// lighting is given back afterwards, the edges' width and colour stay.
void Hull_Draw(const Chull3D::Hull_Result& h, const Colour& colour, bool draw_edges,
               const Vec3& edge_colour, float edge_width) {
  if (h.Faces.empty()) return;
  Material(colour);
  glBegin(GL_TRIANGLES);
  for (int f = 0; f < static_cast<int>(h.Faces.size()); ++f) {
    // One normal serves the whole face, which gives flat facets in spite of smooth shading.
    // GL_TRIANGLES takes vertices in threes, so a face must list exactly three point indices.
    const Vec3 n = Chull3D::Face_Normal(h, f);
    glNormal3fv(n.data());
    for (int k : h.Faces[static_cast<std::size_t>(f)]) glVertex3fv(h.Points[k].data());
  }
  glEnd();
  if (!draw_edges || h.Edges.empty()) return;
  glPushAttrib(GL_LIGHTING_BIT);  // the edges' width and colour stay set
  glDisable(GL_LIGHTING);
  glLineWidth(edge_width);
  glColor3fv(edge_colour.data());
  glBegin(GL_LINES);
  for (const auto& e : h.Edges) {
    glVertex3fv(h.Points[e[0]].data());
    glVertex3fv(h.Points[e[1]].data());
  }
  glEnd();
  glPopAttrib();
}

}  // namespace

// Needs a current OpenGL context. GL_NORMALIZE matters because the unit shapes are stretched with
// glScalef, which would otherwise spoil the length of their normals and so the lighting. The two
// flags at the end make the next Draw_Scene compile its lists afresh.
void Scene_Renderer::Init_GL_View() {
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glEnable(GL_NORMALIZE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  units_built_ = false;
  edited_ = true;
}

// Compiles the shapes that the scene lists call by id. A nested list is looked up when it is
// executed, so recompiling under the same ids changes the look of atoms, bonds and arrows without
// rebuilding the scene lists; the quality switches below depend on this.
void Scene_Renderer::Build_Unit_Lists(const Scene& s) {
  const auto& sh = s.Shapes;
  sphere_ = New_List(sphere_);
  cylinder_ = New_List(cylinder_);
  arrow_ = New_List(arrow_);
  axis_arrow_ = New_List(axis_arrow_);
  Compile(sphere_, [&](GLUquadric* q) {
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluSphere(q, Vtl_Scene::Sphere_Radius, sh.Sphere_Slices, sh.Sphere_Slices);
  });
  // A closed cylinder from x = 0 to 1 with radius Bond_Radius. The bond's own Radius multiplies
  // that thickness later, when the list is called under a scale.
  Compile(cylinder_, [&](GLUquadric* q) {
    const double r = Vtl_Scene::Bond_Radius;
    glPushMatrix();
    glRotatef(90, 0, 1, 0);
    gluQuadricOrientation(q, GLU_INSIDE);
    gluDisk(q, 0, r, sh.Bond_Slices, sh.Bond_Stacks);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluCylinder(q, r, r, 1, sh.Bond_Slices, sh.Bond_Stacks);
    glTranslatef(0, 0, 1);
    gluQuadricOrientation(q, GLU_INSIDE);
    gluDisk(q, 0, r, sh.Bond_Slices, sh.Bond_Stacks);
    glPopMatrix();
  });
  Compile(arrow_, [&](GLUquadric* q) {
    Arrow_Shape(q, s.Arrow_Offset, sh.Arrow_Shaft_Radius, sh.Arrow_Shaft_Length,
                sh.Arrow_Head_Radius, sh.Arrow_Slices, sh.Arrow_Stacks);
  });
  // The tail at -0.5 centres this arrow on the origin, which is why the axes code shifts it by
  // half a length before drawing.
  Compile(axis_arrow_, [&](GLUquadric* q) { Arrow_Shape(q, -0.5, 0.07, 0.7, 0.27, 15, 1); });
  units_built_ = true;
}

// Bakes the scene's present positions, colours and Hidden flags into the lists, so a later change
// shows only after another build. The unit lists come first because glNewList calls cannot be
// nested. Hidden or absent items still get a freshly compiled list, which clears what was drawn
// before.
void Scene_Renderer::Build_Scene_Lists(Scene& s) {
  // The arrow's tail follows the scene's arrow offset.
  Build_Unit_Lists(s);
  // Must precede the atom loop, which reads the regenerated nodes. The flag itself is left set
  // here and cleared by Draw_Scene.
  if (s.Group_Changed && s.Group_Set) s.Atoms.Regenerate_All(s.Group, s.Molecule_Mode);
  const auto& b = s.Box;
  // These ranges supply candidate translations for the moments, while the bonds make their own
  // with 0 as the last argument. In both loops Point_In_Box has the final say on what is drawn.
  const auto rx = Vtl_Scene::Translation_Range(b[0], b[1], 1);
  const auto ry = Vtl_Scene::Translation_Range(b[2], b[3], 1);
  const auto rz = Vtl_Scene::Translation_Range(b[4], b[5], 1);

  // Atoms: a sphere at every site and translation inside the box.
  atoms_ = New_List(atoms_);
  glNewList(atoms_, GL_COMPILE);
  for (const Scene_Lists::Atom_Node& n : s.Atoms.Nodes()) {
    if (n.Hidden) continue;
    const Scene_Lists::Atom_Entry& e = n.Entry;
    Material(e.Colour_);
    for (const Vec3& q : Vtl_Scene::Site_Images_In_Box(s, e)) {
      glPushMatrix();
      At(s, q);
      glScalef(e.Radius, e.Radius, e.Radius);
      glCallList(sphere_);
      glPopMatrix();
    }
  }
  glEndList();

  // Bonds: two half cylinders, each in its atom's colour, between images
  // that both lie in the box.
  bonds_ = New_List(bonds_);
  glNewList(bonds_, GL_COMPILE);
  const auto bx = Vtl_Scene::Translation_Range(b[0], b[1], 0);
  const auto by = Vtl_Scene::Translation_Range(b[2], b[3], 0);
  const auto bz = Vtl_Scene::Translation_Range(b[4], b[5], 0);
  for (const Vtl_Scene::Bond_Definition& d : s.Bonds) {
    if (d.Hidden) continue;
    for (const Scene_Lists::Bond_Pair& p : d.Pairs)
      for (int tx = bx[0]; tx <= bx[1]; ++tx)
        for (int ty = by[0]; ty <= by[1]; ++ty)
          for (int tz = bz[0]; tz <= bz[1]; ++tz)
            for (const auto& g : p.Segments) {
              // A segment holds two fractional ends, three numbers each, and both move by the same
              // translation. If either end falls outside the box the whole bond is dropped, not
              // cut at the border.
              const Vec3 p1{g[0] + tx, g[1] + ty, g[2] + tz}, p2{g[3] + tx, g[4] + ty, g[5] + tz};
              if (!Vtl_Scene::Point_In_Box(s, p1) || !Vtl_Scene::Point_In_Box(s, p2)) continue;
              // Coincident ends give no direction to orient the cylinder along.
              if (p1 == p2) continue;
              const Vec3 c1 = Vtl_Scene::Scene_Frac_To_Cart(s, p1);
              const Vec3 c2 = Vtl_Scene::Scene_Frac_To_Cart(s, p2);
              const Vec3 dv{c2[0] - c1[0], c2[1] - c1[1], c2[2] - c1[2]};
              const Vec3 mid{(c1[0] + c2[0]) / 2, (c1[1] + c2[1]) / 2, (c1[2] + c2[2]) / 2};
              // Both halves point the same way, the second starting at the midpoint. For ends at x
              // = 0 and x = 2, r is 2, each half is scaled to length 1, and they start at 0 and 1.
              for (int half = 0; half < 2; ++half) {
                const Vec3& from = half == 0 ? c1 : mid;
                glPushMatrix();
                glTranslatef(from[0], from[1], from[2]);
                const float r = Orient_Along(dv);
                Material(half == 0 ? p.Colour1 : p.Colour2);
                glScalef(r / 2, d.Radius, d.Radius);
                glCallList(cylinder_);
                glPopMatrix();
              }
            }
  }
  glEndList();

  // Moments: an arrow at every site image in the box; envelopes of the
  // summed moments.
  moments_ = New_List(moments_);
  glNewList(moments_, GL_COMPILE);
  for (const Vtl_Scene::Magnetic_Atom& m : s.Magnetic_Atoms) {
    if (m.Hidden) continue;
    // Stretches the arrow along its own axis only, so thickness does not grow with the moment: a
    // moment of 3 with Scale 0.5 gives length 1.5. The tail offset stretches too, so an offset of
    // -0.5 keeps the arrow centred on its site. Moments up to 1e-4 have no usable direction and
    // are skipped.
    auto arrow = [&](const Vec3& cart, const Colour& colour) {
      glPushMatrix();
      const float r = Orient_Along(cart);
      if (r > 1e-4f) {
        glScalef(r * m.Scale, 1, 1);
        Material(colour);
        glCallList(arrow_);
      }
      glPopMatrix();
    };
    for (std::size_t c = 0; c < m.Sites.size(); ++c)
      for (int tx = rx[0]; tx <= rx[1]; ++tx)
        for (int ty = ry[0]; ty <= ry[1]; ++ty)
          for (int tz = rz[0]; tz <= rz[1]; ++tz) {
            const Vec3 p{m.Sites[c][0] + tx, m.Sites[c][1] + ty, m.Sites[c][2] + tz};
            if (!Vtl_Scene::Point_In_Box(s, p)) continue;
            glPushMatrix();
            At(s, p);
            Vec3 sum{};
            for (std::size_t j = 0; j < m.Sets.size(); ++j) {
              // The cell translation goes into the moment as well as into the position, so images
              // of one site may carry different moments.
              const Vec3 v = Vtl_Scene::Cartesian_Moment(
                  s, Vtl_Scene::Site_Moment(s, m, static_cast<int>(j), static_cast<int>(c),
                                            {tx, ty, tz}));
              if (!m.Sum_Sets) arrow(v, m.Sets[j].Colour_);
              for (int i = 0; i < 3; ++i) sum[i] += v[i];
            }
            // The summed arrow borrows the first set's colour, hence the check for empty sets. The
            // envelope sits inside this branch, so it is not drawn while the sets are shown
            // separately.
            if (m.Sum_Sets && !m.Sets.empty()) {
              arrow(sum, m.Sets.front().Colour_);
              if (m.Envelope) {
                Material(m.Envelope_Colour);
                glBegin(GL_TRIANGLE_FAN);
                glVertex3f(0, 0, 0);
                // Indices 0 to 200 inclusive give 201 rim points and so 200 triangles around the
                // site.
                for (int q = 0; q <= 200; ++q) {
                  const Vec3 v = Vtl_Scene::Envelope_Point(s, m, static_cast<int>(c), q);
                  glVertex3f(v[0], v[1], v[2]);
                }
                glEnd();
                if (m.Edge) {
                  // Saves line width and current colour besides the lighting state, so the
                  // outline's settings do not reach later drawing.
                  glPushAttrib(GL_LIGHTING_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
                  glDisable(GL_LIGHTING);
                  glLineWidth(m.Edge_Width);
                  glColor4fv(m.Edge_Colour.data());
                  glBegin(GL_LINE_STRIP);
                  for (int q = 0; q <= 200; ++q) {
                    const Vec3 v = Vtl_Scene::Envelope_Point(s, m, static_cast<int>(c), q);
                    glVertex3f(v[0], v[1], v[2]);
                  }
                  glEnd();
                  glPopAttrib();
                }
              }
            }
            glPopMatrix();
          }
  }
  glEndList();

  // Polyhedra: each centre's hull at every translation that keeps the
  // centre in the box.
  polyhedra_ = New_List(polyhedra_);
  glNewList(polyhedra_, GL_COMPILE);
  const auto poly_translations = Vtl_Scene::Poly_Translations(b);
  for (const Vtl_Scene::Poly_Entry& e : s.Polyhedra) {
    if (e.Hidden) continue;
    for (const auto& t : poly_translations)
      for (const Vtl_Scene::Polyhedron_Record& r : e.Polyhedra)
        for (std::size_t c = 0; c < r.Centres.size(); ++c) {
          const Vec3 p{r.Centres[c][0] + t[0], r.Centres[c][1] + t[1], r.Centres[c][2] + t[2]};
          if (!Vtl_Scene::Point_In_Box(s, p)) continue;
          glPushMatrix();
          // Shifts by the translation alone, because the hull points already include the centre's
          // place in the cell. A centre at (0.5, 0.5, 0.5) with t = (1, 0, 0) is tested at (1.5,
          // 0.5, 0.5), but its hull moves by one cell along a. Hulls and Centres must run
          // parallel, as c indexes both.
          At(s, {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])});
          Hull_Draw(r.Hulls[c], r.Colour_, r.Draw_Edges, r.Edge_Colour, r.Edge_Width);
          glPopMatrix();
        }
  }
  glEndList();

  // The cell: its twelve edges, once or at every translation in the box.
  cell_ = New_List(cell_);
  glNewList(cell_, GL_COMPILE);
  if (s.Cell && !s.Cell->Hidden && !s.Molecule_Mode) {
    glDisable(GL_LIGHTING);
    glLineWidth(s.Cell->Line_Width);
    glColor4fv(s.Cell->Line_Colour.data());
    const int corners[12][2][3] = {
        {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, {1, 0, 1}}, {{0, 1, 0}, {1, 1, 0}},
        {{0, 1, 0}, {0, 1, 1}}, {{0, 0, 1}, {1, 0, 1}}, {{0, 0, 1}, {0, 1, 1}},
        {{1, 1, 0}, {1, 1, 1}}, {{1, 0, 1}, {1, 1, 1}}, {{0, 1, 1}, {1, 1, 1}}};
    auto one_cell = [&](int i, int j, int k) {
      glBegin(GL_LINES);
      for (const auto& e : corners)
        for (const auto& c : e) {
          const Vec3 v = Vtl_Scene::Scene_Frac_To_Cart(
              s, {static_cast<float>(c[0] + i), static_cast<float>(c[1] + j),
                  static_cast<float>(c[2] + k)});
          glVertex3f(v[0], v[1], v[2]);
        }
      glEnd();
    };
    if (s.Cell->Multiple) {
      for (const auto& t : Vtl_Scene::Cell_Translations(b)) one_cell(t[0], t[1], t[2]);
    } else {
      one_cell(0, 0, 0);
    }
    // The list changes real state when it runs, and the atoms, bonds and arrows called after it
    // rely on lighting being on.
    glEnable(GL_LIGHTING);
  }
  glEndList();

  // The axes symbol: three arrows of Length along a, b, c, each with its letter.
  axes_ = New_List(axes_);
  glNewList(axes_, GL_COMPILE);
  if (s.Cell && !s.Axes.Hidden && !s.Molecule_Mode) {
    glPushMatrix();
    At(s, s.Axes.Origin);
    const Colour colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int a = 0; a < 3; ++a) {
      Vec3 e{};
      e[a] = s.Axes.Length;
      const Vec3 d = Vtl_Scene::Cartesian_Moment(s, e);  // along the unit cell vectors
      glPushMatrix();
      const float r = Orient_Along(d);
      glScalef(r, 0.7f, 0.7f);
      // Acts in scaled units: with r = 2 the arrow, spanning -0.5 to 0.5, ends up from 0 to 2, its
      // tail on the axes' origin.
      glTranslatef(0.5f, 0, 0);
      Material(colours[a]);
      glCallList(axis_arrow_);
      glPopMatrix();
      // The letter at the tip, turned as its arrow, in the axis colour.
      glPushMatrix();
      glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT);
      glDisable(GL_LIGHTING);
      // The letter is a flat figure that turns with its axis, so it can be seen from behind;
      // culling would make it vanish there.
      glDisable(GL_CULL_FACE);
      glTranslatef(d[0], d[1], d[2]);
      glColor3f(colours[a][0], colours[a][1], colours[a][2]);
      Orient_Along(d);
      glScalef(1.5f, 1.5f, 1.5f);
      Axis_Letter(a);
      glPopAttrib();
      glPopMatrix();
    }
    glPopMatrix();
  }
  glEndList();
  edited_ = false;
}

void Begin_Frame(const Scene& s) {
  const Vtl_Scene::View_State& v = s.View;
  const auto& bg = v.Background_Colour;
  glClearColor(bg[0], bg[1], bg[2], bg[3]);
  const Vtl_Scene::Lighting_Settings& light = v.Lighting;
  glMaterialfv(GL_FRONT, GL_SPECULAR, light.Material_Specular.data());
  glMateriali(GL_FRONT, GL_SHININESS, light.Material_Shininess);
  const auto vp = Vtl_Scene::Scene_Viewport(v);
  glViewport(vp[0], vp[1], vp[2], vp[3]);
  const double h = Vtl_Scene::View_Half_Width(s);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The depth range of ten half widths either side leaves room for parts of the scene well in
  // front of or behind the centre when the view is zoomed in.
  glOrtho(-h, h, -h, h, -10 * h, 10 * h);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const GLfloat ambient[4] = {0.05f, 0.05f, 0.05f, 1};
  const GLfloat position[4] = {light.Light_Position[0], light.Light_Position[1],
                               light.Light_Position[2], 0};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, light.Light_Diffuse.data());
  // The fourth component 0 makes this a directional light. OpenGL transforms the position by the
  // modelview matrix at the time of the call, still the identity here, so the light stays fixed to
  // the viewer while the scene turns. Setting it after the rotation would make it turn with the
  // scene.
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  const Vec3& c = s.Box_Centre;
  glPushMatrix();
  // The translation is written last and so acts first: the box centre moves to the origin, and the
  // scene then turns about it. The matrix pushed above stays on the stack until End_Frame.
  glMultMatrixf(v.Rotation.data());
  glTranslatef(-c[0], -c[1], -c[2]);
}

void End_Frame() { glPopMatrix(); }

void Scene_Renderer::Draw_Scene(Scene& s) {
  if (!units_built_) Build_Unit_Lists(s);
  // edited_ covers changes reported to the renderer, and the other three flags those recorded in
  // the scene. They are cleared at the end of the frame, after the rebuild has used them.
  if (edited_ || s.Group_Changed || s.Box_Changed || s.Cell_Changed) Build_Scene_Lists(s);
  Begin_Frame(s);
  glCallList(cell_);
  glCallList(axes_);
  glCallList(atoms_);
  glCallList(bonds_);
  glCallList(moments_);
  // Polyhedra come last so that translucent faces blend over what is already drawn. Drawn earlier,
  // they would fill the depth buffer and hide the atoms and bonds behind them.
  glCallList(polyhedra_);
  End_Frame();
  s.Group_Changed = s.Box_Changed = s.Cell_Changed = false;
}

// Lowers the working counts and recompiles just the unit shapes, which is cheap compared with a
// scene rebuild. The User_ counts are left alone, so Set_Full_Quality_Lists can restore them.
void Scene_Renderer::Set_Fast_Quality_Lists(Scene& s) {
  s.Shapes.Sphere_Slices = 6;
  s.Shapes.Arrow_Slices = 6;
  s.Shapes.Arrow_Stacks = 1;
  s.Shapes.Bond_Slices = 2;
  s.Shapes.Bond_Stacks = 1;
  Build_Unit_Lists(s);
}

void Scene_Renderer::Set_Full_Quality_Lists(Scene& s) {
  auto& sh = s.Shapes;
  sh.Sphere_Slices = sh.User_Sphere_Slices;
  sh.Bond_Slices = sh.User_Bond_Slices;
  sh.Bond_Stacks = sh.User_Bond_Stacks;
  sh.Arrow_Slices = sh.User_Arrow_Slices;
  sh.Arrow_Stacks = sh.User_Arrow_Stacks;
  Build_Unit_Lists(s);
}

// The context that owns the lists must be current. Zeroing the ids makes New_List ask for new
// ones, and the flags force a complete rebuild at the next Draw_Scene; a second call finds only
// zeros and deletes nothing.
void Scene_Renderer::Release() {
  for (unsigned* id : {&sphere_, &cylinder_, &arrow_, &axis_arrow_, &atoms_, &bonds_, &moments_,
                       &polyhedra_, &cell_, &axes_}) {
    if (*id) glDeleteLists(*id, 1);
    *id = 0;
  }
  units_built_ = false;
  edited_ = true;
}

}  // namespace Vtl_Drawing
