// The OpenGL 3D model window: its loop, its menu and commands, the scale
// and info dialogs, the picture of the scene, and the rendering of the
// scene on the window's GL pane.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "configuration.h"
#include "external_programs.h"
#include "os/os.h"
#include "text_math/format_io.h"
#include "model3d_scene.h"
#include "profile_list.h"
#include "root_window.h"
#include "series_views.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// The scene on show: Rebuild replaces it whole, Model3D_Render draws it and the info dialog counts
// it. It outlives the window, so until the first Rebuild of a new opening it is empty or still the
// previous model.
Model3D_Scene Scene;

constexpr int Scale_Dialog = 131, Info_Dialog = 132;

// Red is the low byte, green the next, blue the third. The default material 160 + 256 * 50 + 65536
// * 192 becomes about (0.63, 0.20, 0.75).
void Colour_Of(int rgb) {
  glColor3f((rgb & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, ((rgb >> 16) & 255) / 255.0f);
}

// The texts of the scene as pictures lying on the floor: the kit paints
// each text into a bitmap (the 3D layer has no font of its own), whose ink
// becomes the opaque part of a texture.
struct Text_Picture {
  // One cell per pixel, by rows from the top. Ink_Box reads the alpha as the cell's highest byte,
  // which matches this memory order on a little-endian machine.
  std::vector<std::uint32_t> rgba;  // bytes R, G, B, A in memory order
  int width = 0, height = 0;
  std::array<std::array<float, 3>, 4> corners{};  // from the top left, clockwise
  // 0 until Draw_Texts first draws the picture. The name belongs to the pane's GL context, so it
  // has to be deleted while that context is current.
  GLuint texture = 0;
};
// Filled by Paint_Texts, which needs no GL; Draw_Texts adds the textures later, when a context is
// sure to be current.
std::vector<Text_Picture> Pictures;
// Height of a title's letters on the floor, in scene units.
constexpr float Title_Height = 0.16f;
// The height of the bitmap of titles and numbers alike; more pixels sharpen the letters without
// changing their size on the floor.
constexpr int Title_Pixels = 48;
// The numbers of the axes: digits 0.12 deep along the floor, standing on
// their anchor, and narrowed to 0.05 / 0.12 of their width, which the
// floor seen from the usual low elevation gives back: wide letters of that
// depth would run into the pattern title and into each other.
constexpr float Label_Depth = 0.12f, Label_Narrowing = 0.05f / 0.12f;

// Select the window's GL context before calling this when textures exist. A second call in a row
// is harmless, as the list is then empty.
void Forget_Text_Textures() {
  for (Text_Picture& t : Pictures)
    if (t.texture != 0) glDeleteTextures(1, &t.texture);
  Pictures.clear();
}

// Looks at the characters alone: "-12.5" is a number, "Time 2" is not. An empty text would pass
// too, but Paint_Texts skips those beforehand.
bool Is_Number(const std::string& text) {
  return text.find_first_not_of("0123456789.-") == std::string::npos;
}

// The ink's box of a picture (columns x0..x1, rows y0..y1 from the top);
// false without ink.
bool Ink_Box(const std::vector<std::uint32_t>& alpha, int w, int h, std::array<int, 4>& box) {
  // The box starts inside out, so the first ink pixel sets all four sides; a right side still at
  // -1 at the end means that no pixel was at least half opaque.
  box = {w, -1, h, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((alpha[static_cast<std::size_t>(y * w + x)] >> 24) >= 128) {
        box[0] = std::min(box[0], x), box[1] = std::max(box[1], x);
        box[2] = std::min(box[2], y), box[3] = std::max(box[3], y);
      }
  return box[1] >= 0;
}

// A title centred on its anchor: the x title reading along +x with its top
// towards -z, the pattern title along +z with its top towards +x.
void Place_Title(Text_Picture& p, const Model3D_Text& t) {
  // The letters fill 0.8 of the bitmap's height, so the whole bitmap must be 0.16 / 0.8 = 0.2 deep
  // for letters of 0.16, which makes half_h 0.1. The width follows the bitmap's proportions: 480
  // by 48 pixels lie 2.0 long.
  const float half_h = Title_Height / 0.8f / 2,
              half_w = half_h * static_cast<float>(p.width) / static_cast<float>(p.height);
  // The small lift keeps the text from sharing its depth with surfaces drawn at the anchor's own
  // height, where the two would flicker through each other.
  const float x = t.anchor[0], y = t.anchor[1] + 0.002f, z = t.anchor[2];
  // Both branches give the corners in the order top left, top right, bottom right, bottom left of
  // the text as read; Draw_Texts pairs them with its texture coordinates by position, so another
  // order would turn or mirror the title.
  if (t.along_z)
    p.corners = {{{x + half_h, y, z - half_w}, {x + half_h, y, z + half_w}, {x - half_h, y, z + half_w}, {x - half_h, y, z - half_w}}};
  else
    p.corners = {{{x - half_w, y, z - half_h}, {x + half_w, y, z - half_h}, {x + half_w, y, z + half_h}, {x - half_w, y, z + half_h}}};
}

// A number reading along +x, its glyphs' foot on the anchor and their top
// towards -z; the ink centred on the anchor, or ending there (justification
// 2).
void Place_Label(Text_Picture& p, const Model3D_Text& t, const std::array<int, 4>& ink) {
  // Scene units per pixel, down (v) and across (u). Ink in rows 10..37 is 28 rows high, so v =
  // 0.12 / 28 = 0.0043 and u = 0.0018. The ink box must be a found one: an empty box would give a
  // meaningless height.
  const float v = Label_Depth / static_cast<float>(ink[3] - ink[2] + 1), u = v * Label_Narrowing;
  // The pixel column that falls on the anchor. For ink in columns 10..29 it is 30, the right edge,
  // when right-aligned, and 0.5 * (10 + 29 + 1) = 20, the middle, when centred. The + 1 counts the
  // last column's full width.
  const float across = t.justification == 2 ? static_cast<float>(ink[1] + 1)
                                            : 0.5f * static_cast<float>(ink[0] + ink[1] + 1);
  const float foot = static_cast<float>(ink[3] + 1);
  const float y = t.anchor[1] + 0.002f;
  // Maps a bitmap position to the floor: column across lands on the anchor's x, row foot on its z,
  // and rows further up go towards -z.
  const auto at = [&](float px, float py) -> std::array<float, 3> {
    return {t.anchor[0] + (px - across) * u, y, t.anchor[2] - (foot - py) * v};
  };
  const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
  // The corners are those of the whole bitmap, not of the ink, because the texture covers the
  // whole bitmap; its blank margin is transparent and simply overhangs.
  p.corners = {at(0, 0), at(w, 0), at(w, h), at(0, h)};
}

// Turns the scene's texts into pictures with their places. Rebuild calls it after each new scene,
// since the anchors and wording come from there.
void Paint_Texts(const Model3D_Scene& scene) {
  Forget_Text_Textures();
  for (const Model3D_Text& t : scene.texts) {
    if (t.text.empty()) continue;
    Text_Picture p;
    std::vector<std::uint32_t> cells;
    // A text whose bitmap fails is left out and the others still appear.
    if (!Paint_Model3D_Text(t.text, cells, p.width, p.height)) continue;
    p.rgba.resize(cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) {
      // Black ink on white: the darker, the more opaque.
      const std::uint32_t ink = 255u - ((cells[k] >> 16) & 0xFFu);
      // The colour bytes stay 0 and just the alpha varies: white paper gives 0, black ink 255, a
      // grey edge of 0x40 gives 191. Copying bytes rather than shifting them keeps the R, G, B, A
      // order that GL_UNSIGNED_BYTE expects.
      const unsigned char bytes[4] = {0, 0, 0, static_cast<unsigned char>(ink)};
      std::memcpy(&p.rgba[k], bytes, 4);
    }
    // A title is placed by its bitmap's middle, but a number by its measured ink, so that digits
    // of differing width still meet their anchor. A number without ink has nothing to place and is
    // dropped.
    std::array<int, 4> ink{};
    if (!Is_Number(t.text)) {
      Place_Title(p, t);
      Pictures.push_back(std::move(p));
    } else if (Ink_Box(p.rgba, p.width, p.height, ink)) {
      Place_Label(p, t, ink);
      Pictures.push_back(std::move(p));
    }
  }
}

// Runs last in the frame, with lighting and culling already off. The depth test stays as the
// render method set it: in the filled methods the landscape can hide a text.
void Draw_Texts() {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  // The alpha made in Paint_Texts decides how much ink covers what is already in the frame, so the
  // texts have to come after the surfaces.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor3f(0, 0, 0);
  for (Text_Picture& t : Pictures) {
    // Uploaded at the first draw and kept for later frames; the pixels stay in rgba.
    if (t.texture == 0) {
      glGenTextures(1, &t.texture);
      glBindTexture(GL_TEXTURE_2D, t.texture);
      // Needed because no mipmaps are uploaded: with GL's default minifying filter the texture
      // would count as incomplete and the quad would be drawn without it.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // Keeps the filter from mixing the opposite edge of the bitmap into the border pixels, which
      // repeating would do.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    }
    glBindTexture(GL_TEXTURE_2D, t.texture);
    // GL puts the first uploaded row at t = 0 and the bitmap's first row is its top, so the top
    // left corner takes (0, 0) and no flip is needed.
    static constexpr float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
      const auto& c = t.corners[static_cast<std::size_t>(k)];
      glTexCoord2f(st[k][0], st[k][1]);
      glVertex3f(c[0], c[1], c[2]);
    }
    glEnd();
  }
  // Texturing and blending go off again, or the next frame's landscape would be drawn with them.
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

}  // namespace

bool Paint_Model3D_Text(const std::string& text, std::vector<std::uint32_t>& cells, int& width, int& height) {
  // 32 pixels a character and 48 to spare: a text of 6 characters gets 192 + 48 = 240. The length
  // is counted in bytes, so a multi-byte character merely widens the margin.
  const int w = Title_Pixels * static_cast<int>(text.size()) * 2 / 3 + Title_Pixels;
  const int bitmap = wk::Create_Bitmap(w, Title_Pixels);
  if (bitmap == 0) return false;
  wk::Select_Bitmap(bitmap);
  // The whole bitmap with units 0..1 both ways, so that (0.5, 0.5) below is its centre.
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Background(wk::White);
  wk::Clear_Drawing();
  wk::Set_Colour(wk::Black);
  // This 0.8 is the share that Place_Title divides Title_Height by; changing one without the other
  // changes the size of the titles.
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.8, true);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
  wk::Draw_Text(0.5, 0.5, text);
  wk::Set_Text_Alignment(wk::Text_Across::Left);
  // The cells are copied out before the bitmap is destroyed, and the bitmap is destroyed whether
  // or not the copy succeeded. Drawing 0 is then selected, so later drawing does not aim at a
  // bitmap that is gone.
  const bool painted = wk::Bitmap_Cells(bitmap, cells, width, height);
  wk::Destroy_Bitmap(bitmap);
  wk::Select_Drawing(0);
  return painted;
}

void Render_Model3D_Scene(const Model3D_Scene& scene, const Model3D_State& s, int width, int height) {
  glViewport(0, 0, width, height);
  // A pane without width or height counts as square, which avoids a division by zero here and in
  // the field of view below.
  const double a = height > 0 && width > 0 ? static_cast<double>(width) / height : 1.0;
  // Near and far planes from the scene's box corners along the view.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  // Widens the box lo..hi by one point. Starting from the inverted box of +-1e30, the first point
  // sets both ends.
  const auto grow = [&](float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int q = 0; q < 3; ++q) lo[q] = std::min(lo[q], p[q]), hi[q] = std::max(hi[q], p[q]);
  };
  for (std::size_t v = 0; v < scene.x.size(); ++v) grow(scene.x[v], scene.y[v], scene.z[v]);
  for (const auto& r : scene.rods) grow(r[0], r[1], r[2]);
  // The distance from the eye to the origin, which is the point looked at. At 0 there is no view
  // direction, and the loop below is skipped rather than dividing by it.
  const double d = std::sqrt(s.eye_x * s.eye_x + s.eye_y * s.eye_y + s.eye_z * s.eye_z);
  double near_d = 1e30, far_d = 0;
  for (int c = 0; c < 8 && d > 0; ++c) {
    // The three bits of c choose the low or high side on x, y and z: c = 5 is high x, low y, high
    // z.
    const double p[3] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
    // The corner's depth from the eye along the line of sight, not its straight distance, as
    // clipping planes are measured that way. With the eye at (0, 0, 20), a corner at z = 1 lies at
    // 19 whatever its x and y.
    const double along = ((s.eye_x - p[0]) * s.eye_x + (s.eye_y - p[1]) * s.eye_y + (s.eye_z - p[2]) * s.eye_z) / d;
    near_d = std::min(near_d, along);
    far_d = std::max(far_d, along);
  }
  // One per cent of slack keeps the outermost corners from being clipped. The near plane must stay
  // positive, also when the eye is inside the box and a corner lies behind it, and the far plane
  // lies at least 1 beyond it. A tight range gives the depth buffer its best resolution.
  near_d = std::max(near_d * 0.99, 0.01);
  far_d = std::max(far_d * 1.01, near_d + 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // gluPerspective takes the vertical angle; dividing by the aspect keeps the horizontal one near
  // 19 degrees. At 800 by 600 the vertical angle is 19 / 1.333 = 14.25.
  gluPerspective(19.0 / a, a, near_d, far_d);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The up direction is +y, so the eye must never stand exactly above or below the origin; that is
  // why the elevation is kept within 89.9 degrees.
  gluLookAt(s.eye_x, s.eye_y, s.eye_z, 0, 0, 0, 0, 1, 0);
  glClearColor(192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const int method = s.render_method;
  // The facets are wound clockwise seen from above.
  glFrontFace(GL_CW);
  // GL keeps its state between frames, so each branch sets what the other one changes; a new
  // setting in one needs its counterpart in the other.
  if (method <= 1) {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  } else {
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    // The normals are sums over facets and not of unit length; unless GL rescales them, the
    // brightness would depend on the size and number of the facets.
    glEnable(GL_NORMALIZE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_CULL_FACE);
    if (method == 2) {
      glDisable(GL_LIGHTING);
    } else {
      glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
      // The fourth component 1 makes this a lamp at a place, not a direction. GL transforms the
      // position by the modelview matrix in force now, so this has to follow gluLookAt for the
      // lamp to stay fixed in the scene while the viewer moves.
      const GLfloat white[4] = {1, 1, 1, 1}, position[4] = {s.light_x, s.light_y, s.light_z, 1};
      glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
      glLightfv(GL_LIGHT0, GL_POSITION, position);
      glEnable(GL_LIGHT0);
      glEnable(GL_LIGHTING);
      // Lets glColor3f set the material's ambient and diffuse colour, so that Colour_Of works for
      // the lit methods as for the unlit ones.
      glEnable(GL_COLOR_MATERIAL);
      glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
      // Method 3 gives a facet one brightness; 4 and 5 both blend it between the vertices and so
      // look alike.
      glShadeModel(method == 3 ? GL_FLAT : GL_SMOOTH);
    }
  }
  // The edge colour comes straight from the state, the surface colour from the scene, where
  // Build_Model3D_Scene put it; a new material colour therefore shows only after Rebuild.
  Colour_Of(method <= 1 ? s.edge_colour : scene.materials[1]);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  // GL reads these arrays from the scene's own vectors during the draw call, so the scene must not
  // change before it returns.
  glVertexPointer(3, GL_FLOAT, 0, scene.xyz.data());
  glNormalPointer(GL_FLOAT, 0, scene.normals.data());
  glDrawElements(GL_QUADS, static_cast<GLsizei>(scene.quads.size()), GL_UNSIGNED_INT, scene.quads.data());
  // The rods have no normals: left on, this array would hand them those of unrelated vertices, and
  // could be read past its end.
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // The rods and texts are to be seen from both sides, whichever way they are wound.
  glDisable(GL_CULL_FACE);
  Colour_Of(scene.materials[6]);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, scene.rods.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scene.rods.size()));
  // Off before the texts, which would otherwise be shaded by the light instead of staying black.
  glDisable(GL_LIGHTING);
  glDisableClientState(GL_VERTEX_ARRAY);
  Draw_Texts();
  glFlush();
}

namespace {

// Redraws the present scene with the present state, without rebuilding anything. When the pane has
// no context yet it does nothing, so it may be called early.
void Model3D_Render() {
  const int w = Model3D().window;
  if (!wk::Select_GL(w)) return;
  Render_Model3D_Scene(Scene, Model3D(), wk::Drawing_Width(w), wk::Drawing_Height(w));
  wk::Show_GL(w);
}

// Needed after a change of the grid, the scale or a material colour, which are built into the
// scene; a new view, light or render method needs Model3D_Render alone.
void Rebuild() {
  Scene = Build_Model3D_Scene(Grid(), Model3D(), Root().X_Axis_Title, List().nperfiles);
  // The old textures go with the context current.
  if (wk::Select_GL(Model3D().window)) Forget_Text_Textures();
  // Painting the texts selects bitmaps and then drawing 0; Model3D_Render selects the GL pane
  // again for itself.
  Paint_Texts(Scene);
  Model3D_Render();
}

// The render methods 0..5 are the items 40050..40055; 1 and 5 stay greyed.
wk::Menu Model3D_Menu() {
  using wk::Item, wk::Popup, wk::Separator;
  // The items start unticked; Check_Method sets the tick once the window is open.
  const auto method = [](int command, std::string text) {
    wk::Menu_Item item = wk::Check_Item(command, std::move(text), false);
    item.enabled = command != 40051 && command != 40055;
    return item;
  };
  return {Popup("&File", {Item(40032, "Save as..."), Item(40039, "Print..."), Separator(), Item(40036, "Empty"),
                          Separator(), Item(40041, "Exit 3D OpenGL Model")}),
          Popup("&Render", {method(40050, "Wireframe"), method(40051, "Wireframe / Hidden lines"),
                            method(40052, "Solid / unlit"), method(40053, "Lit / Flat shading"),
                            method(40054, "Lit / Gouraud shading"), method(40055, "Lit / Phong shading")}),
          Popup("&Options", {Item(40046, "Light position"), Item(40047, "View position"),
                             Item(40062, "Scale factor"), Item(40061, "LowPass Filter"), Separator(),
                             Item(40063, "Color of model material"), Item(40048, "Color of edge lines")}),
          Popup("&Animation", {Item(40040, "High"), Item(40060, "Medium"), Item(40071, "Low"), Separator(),
                               Item(40073, "Clockwise"), Item(40074, "Anti Clockwise"), Separator(),
                               Item(40059, "Stop")}),
          Popup("&Help", {Item(40065, "Dravelin-2006/Kestrano Web Site"), Item(40078, "Info model"), Separator(),
                          Item(40066, "About...")})};
}

void Scale_Factor_Dialog() {
  Model3D_State& s = Model3D();
  using F = wk::Field_Kind;
  const auto real = [](int id, int row) {
    // The field's own limits are wide open: a value such as 0.1 is refused by Set_Scale_Factors,
    // with a message, rather than by the field.
    return wk::Field{.id = id, .kind = F::Real, .row = row, .column = 1, .minimum = -1e30, .maximum = 1e30};
  };
  wk::Load_Dialog({.id = Scale_Dialog,
                   .title = "Scaling model 3D",
                   .fields = {{.id = 0, .kind = F::Label, .text = "X Axis (Right/Left)", .row = 0, .column = 0},
                              real(1308, 0),
                              {.id = 0, .kind = F::Label, .text = "0.2-5.0", .row = 0, .column = 2},
                              {.id = 0, .kind = F::Label, .text = "Y Axis (Up/Down)", .row = 1, .column = 0},
                              real(1309, 1),
                              {.id = 0, .kind = F::Label, .text = "0.2-5.0", .row = 1, .column = 2},
                              {.id = 0, .kind = F::Label, .text = "Z Axis (Front/Back)", .row = 2, .column = 0},
                              real(1310, 2),
                              {.id = 0, .kind = F::Label, .text = "0.2-5.0", .row = 2, .column = 2},
                              {.id = wk::OK_Button, .kind = F::Push_Button, .text = "OK", .row = 3, .column = 1,
                               .closes = true},
                              {.id = wk::Cancel_Button, .kind = F::Push_Button, .text = "Cancel", .row = 3,
                               .column = 2, .closes = true}},
                   .default_button = wk::OK_Button});
  wk::Set_Field_Real(Scale_Dialog, 1308, s.scale_x);
  wk::Set_Field_Real(Scale_Dialog, 1309, s.scale_y);
  wk::Set_Field_Real(Scale_Dialog, 1310, s.scale_z);
  const int b = wk::Run_Dialog(Scale_Dialog);
  // Read before the dialog is unloaded, and used only after OK.
  const float x = wk::Field_Real(Scale_Dialog, 1308), y = wk::Field_Real(Scale_Dialog, 1309),
              z = wk::Field_Real(Scale_Dialog, 1310);
  wk::Unload_Dialog(Scale_Dialog);
  if (b != wk::OK_Button) return;
  // One value out of range refuses all three; the model stays as it was and the dialog is already
  // closed.
  if (!Set_Scale_Factors(s, x, y, z)) return ORBX_Messages::Show_Error_Box("Invalid value. Try again.");
  Rebuild();
}

void Info_Model_Dialog() {
  using F = wk::Field_Kind;
  const auto field = [](int id, int row) { return wk::Field{.id = id, .kind = F::Integer, .row = row, .column = 1}; };
  wk::Load_Dialog({.id = Info_Dialog,
                   .title = "Info model",
                   .fields = {{.id = 0, .kind = F::Label, .text = "Vertices :", .row = 0, .column = 0},
                              field(1246, 0),
                              {.id = 0, .kind = F::Label, .text = "Facets :", .row = 1, .column = 0},
                              field(1261, 1),
                              {.id = 0, .kind = F::Label, .text = "Max. Vertices :", .row = 2, .column = 0},
                              field(1312, 2),
                              {.id = 0, .kind = F::Label, .text = "Max. Facets :", .row = 3, .column = 0},
                              field(1313, 3),
                              {.id = wk::OK_Button, .kind = F::Push_Button, .text = "OK", .row = 4, .column = 1,
                               .closes = true}},
                   .default_button = wk::OK_Button});
  // The first two figures are what the scene really holds, the last two the capacities of its
  // store.
  wk::Set_Field_Integer(Info_Dialog, 1246, static_cast<long long>(Scene.x.size()));
  wk::Set_Field_Integer(Info_Dialog, 1261, static_cast<long long>(Scene.facets.size()));
  wk::Set_Field_Integer(Info_Dialog, 1312, Scene.max_vertices);
  wk::Set_Field_Integer(Info_Dialog, 1313, Scene.max_facets);
  wk::Set_Field_Read_Only(Info_Dialog, 1246, true);
  wk::Run_Dialog(Info_Dialog);
  wk::Unload_Dialog(Info_Dialog);
}

// ---- the light and view control dialogs --------------------------------------

constexpr int Light_Dialog = 130, View_Dialog = 123, Close_Control = 1257;

// What tells the light dialog from the view dialog, so that Run_Control and Draw_Preview can serve
// both.
struct Control {
  int dialog;
  const char* title;
  const char* group;
  std::array<int, 3> xyz_fields;
  int picture;
  int background;  // of the preview
  int marker;      // fill of the markers
};
constexpr Control Light_Control{Light_Dialog, "Dravelux 3D Light Control", "Light position", {1271, 1272, 1293},
                                1045, 100 + 256 * 162 + 65536 * 80, 220 + 256 * 220 + 65536 * 220};
constexpr Control View_Control{View_Dialog, "Dravelux 3D Obs. Control", "Pos. Obs.", {1268, 1269, 1270},
                               1311, 194 + 256 * 162 + 65536 * 156, 255 + 256 * 50 + 65536 * 50};

// Two decimals without the padding of the eight columns: -45 gives "-45.00".
std::string F8_2(float v) { return std::string(ORBX_Kit::Trim(Format_IO::Write("(f8.2)", v))); }

// The 300 x 100 preview: the top view (+x right, +z down) and the side
// view (+y up) of the model as a box and the light or viewer as a circle.
void Draw_Preview(const Control& c, float elevation, float rotation, std::array<float, 3> position) {
  const Model3D_State& s = Model3D();
  for (int q = 0; q < 3; ++q) wk::Set_Field_Text(c.dialog, c.xyz_fields[q], F8_2(position[q]));
  const int bitmap = wk::Create_Bitmap(300, 100);
  wk::Select_Bitmap(bitmap);
  wk::Set_Area(0, 0, 1, 1);
  // Units equal pixels, with y growing upwards: the top view is centred on (75, 50), the side view
  // on (225, 50).
  wk::Set_Units(0, 0, 300, 100);
  wk::Set_Background(wk::Colour_Of_Number(c.background));
  wk::Clear_Drawing();
  wk::Set_Colour(wk::Black);
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Draw_Rectangle(0, 0, 150, 100);
  wk::Draw_Rectangle(150, 0, 300, 100);
  wk::Draw_Line(75, 5, 75, 95);
  wk::Draw_Line(20, 50, 130, 50);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.16);
  wk::Draw_Text(135, 60, "+X");
  wk::Draw_Text(100, 10, "+Z");
  wk::Draw_Text(205, 90, "+Y");
  wk::Draw_Text(205, 10, "-Y");
  wk::Draw_Circle(75, 50, 40);
  wk::Draw_Arc(225, 50, 40, 270, 180);
  // The left edges of the two model boxes, 12 wide, so that they are centred on 75 and 225.
  for (double x0 : {69.0, 219.0}) {
    wk::Set_Fill(wk::Fill_Style::Solid);
    wk::Set_Colour(s.material_colour);
    wk::Draw_Rectangle(x0, 46, x0 + 12, 54);
    wk::Set_Fill(wk::Fill_Style::Outline);
    wk::Set_Colour(wk::Blue);
    wk::Draw_Rectangle(x0, 46, x0 + 12, 54);
  }
  const double r = rotation * 0.017453292, e = elevation * 0.017453292;
  // Markers sit on the circles of radius 40, so they show the angles but not the distance.
  // Rotation -45 puts the first at (46.7, 21.7), to the left and front; elevation 22.5 puts the
  // second at (262.0, 65.3), above the middle line.
  for (const auto& [x, y] : {std::pair{75 + 40 * std::sin(r), 50 - 40 * std::cos(r)},
                             std::pair{225 + 40 * std::cos(e), 50 + 40 * std::sin(e)}}) {
    wk::Set_Fill(wk::Fill_Style::Solid);
    wk::Set_Colour(c.marker);
    wk::Draw_Circle(x, y, 5);
    wk::Set_Fill(wk::Fill_Style::Outline);
    wk::Set_Colour(wk::Blue);
    wk::Draw_Circle(x, y, 5);
  }
  // The picture field is filled from a file, so the bitmap passes through a temporary PNG, removed
  // again even if saving it failed.
  const std::string file = OS::New_Temporary_File("dravelin_preview_", ".png");
  if (!file.empty() && wk::Save_Bitmap_Png(bitmap, file)) wk::Set_Field_Picture(c.dialog, c.picture, file);
  wk::Destroy_Bitmap(bitmap);
  if (!file.empty()) std::remove(file.c_str());
}

void Draw_Light_Preview() {
  const Model3D_State& s = Model3D();
  Draw_Preview(Light_Control, s.light_elevation, s.light_rotation, {s.light_x, s.light_y, s.light_z});
}

void Draw_View_Preview() {
  const Model3D_State& s = Model3D();
  Draw_Preview(View_Control, s.view_elevation, s.view_rotation, {s.eye_x, s.eye_y, s.eye_z});
  // The model window's status bar repeats the two angles, so it follows the dialog's track bars.
  wk::Set_Window_Status_Text(s.window, 3, " Rotation : " + F8_2(s.view_rotation));
  wk::Set_Window_Status_Text(s.window, 4, " Elevation : " + F8_2(s.view_elevation));
}

// A control dialog: its track bars (id, caption, range), shown modeless;
// its messages are read here until its close button.
void Run_Control(const Control& c, const std::vector<std::array<int, 3>>& bars,
                 const std::function<void(int field, int value)>& moved, const std::function<void()>& preview) {
  using F = wk::Field_Kind;
  std::vector<wk::Field> fields;
  // The light has two bars and no distance, so its third name is never read.
  const std::array<const char*, 3> bar_names = c.dialog == Light_Dialog
                                                   ? std::array<const char*, 3>{"Ang. Elevation", "Ang. Rotation", ""}
                                                   : std::array<const char*, 3>{"Ang. Elevation", "Ang. Rotation", "Distance"};
  for (std::size_t b = 0; b < bars.size(); ++b) {
    fields.push_back({.id = 0, .kind = F::Label, .text = bar_names[b], .row = static_cast<int>(b), .column = 0});
    fields.push_back({.id = bars[b][0], .kind = F::Track_Bar, .row = static_cast<int>(b), .column = 1,
                      .column_span = 2, .minimum = static_cast<double>(bars[b][1]),
                      .maximum = static_cast<double>(bars[b][2]), .step = 1});
  }
  const int row = static_cast<int>(bars.size());
  fields.push_back({.id = 0, .kind = F::Label, .text = c.group, .row = row, .column = 0});
  const char* names[3] = {"X", "Y", "Z"};
  for (int q = 0; q < 3; ++q) {
    fields.push_back({.id = 0, .kind = F::Label, .text = names[q], .row = row + 1, .column = q});
    fields.push_back({.id = c.xyz_fields[q], .kind = F::Read_Only_Text, .row = row + 2, .column = q});
  }
  fields.push_back({.id = c.picture, .kind = F::Picture, .row = row + 3, .column = 0, .column_span = 3});
  // Does not close the dialog by itself as the OK buttons above do: its message reaches the loop
  // below, which then ends.
  fields.push_back({.id = Close_Control, .kind = F::Push_Button,
                    .text = c.dialog == Light_Dialog ? "Close Light Control" : "Close Obs. Control",
                    .row = row + 4, .column = 1});
  wk::Load_Dialog({.id = c.dialog, .title = c.title, .fields = fields, .default_button = Close_Control});
  const Model3D_State& s = Model3D();
  for (const auto& b : bars) {
    // The start value is chosen by the bar's id; what is none of the four named ones is the
    // distance.
    const float v = b[0] == 1258 ? s.light_elevation : b[0] == 1259 ? s.light_rotation
                    : b[0] == 1263 ? s.view_elevation : b[0] == 1265 ? s.view_rotation : s.view_distance;
    // Whole numbers only: an elevation of 22.5 shows as 22, while the state keeps 22.5 until that
    // bar is moved.
    wk::Set_Field_Integer(c.dialog, b[0], static_cast<long long>(v));
  }
  wk::Show_Dialog(c.dialog);
  // Fills the coordinates and the picture once before anything is moved.
  preview();
  // The earlier setting is remembered and put back after the loop, as other windows share it.
  const bool field_messages = wk::Message_Enabled(wk::Message_Kind::Field_Changed);
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    // Messages of other windows are read and dropped, so the model window's menu and mouse do
    // nothing while the dialog is open.
    if (m.window != c.dialog) continue;
    if (m.kind == wk::Message_Kind::Close_Request ||
        (m.kind == wk::Message_Kind::Push_Button && (m.value == wk::Cancel_Button || m.value == Close_Control)))
      break;
    if (m.kind != wk::Message_Kind::Field_Changed) continue;
    for (const auto& b : bars)
      if (m.value == b[0]) {
        // The order matters: moved puts the value into the state and recomputes the position,
        // which the preview and the frame then read.
        moved(b[0], static_cast<int>(wk::Field_Integer(c.dialog, b[0])));
        preview();
        Model3D_Render();
      }
  }
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, field_messages);
  wk::Unload_Dialog(c.dialog);
}

void Light_Position_Dialog() {
  // Brings the coordinates in line with the angles before the preview prints them.
  Update_Light_Position(Model3D());
  Run_Control(Light_Control, {{1258, -90, 90}, {1259, -180, 180}},
              [](int field, int v) {
                Model3D_State& s = Model3D();
                if (field == 1258) s.light_elevation = static_cast<float>(v);
                else s.light_rotation = static_cast<float>(v);
                Update_Light_Position(s);
              },
              Draw_Light_Preview);
}

void View_Position_Dialog() {
  Run_Control(View_Control, {{1263, -90, 90}, {1265, -180, 180}, {1262, 2, 30}},
              [](int field, int v) {
                Model3D_State& s = Model3D();
                // The bar reaches 90 but the state stops at 89.9, short of the pole where the view
                // would have no upward direction.
                if (field == 1263) s.view_elevation = std::clamp(static_cast<float>(v), -89.9f, 89.9f);
                else if (field == 1265) s.view_rotation = static_cast<float>(v);
                else s.view_distance = static_cast<float>(v);
                // The rendering uses the eye's coordinates, not the angles, so without this call
                // the bars would change nothing in the picture.
                Update_View_Position(s);
              },
              Draw_View_Preview);
}

// The model's picture into the hardcopy selected by the saving or the
// printing: the frame rendered now, over the whole page, and the signature.
void Draw_Model_Hardcopy() {
  const int w = Model3D().window;
  // A fresh frame first, because GL_Picture takes its pixels from the pane; without a picture
  // nothing is drawn on the page, not even the signature.
  Model3D_Render();
  std::vector<std::uint32_t> cells;
  int width = 0, height = 0;
  if (!wk::GL_Picture(w, cells, width, height)) return;
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Draw_Pixels(0, 0, 1, 1, width, height, cells);
  Draw_Plot_Signature();
}

void Check_Method(int method) {
  Model3D_State& s = Model3D();
  s.render_method = method;
  // Goes through all six items, so that the previous method loses its tick; item 40050 + m belongs
  // to method m.
  for (int m = 0; m <= 5; ++m) wk::Set_Tool_Checked(s.window, 40050 + m, m == method);
  Model3D_Render();
}

// A command of the window: false when the window must close.
bool Model3D_Command(int c) {
  Model3D_State& s = Model3D();
  switch (c) {
    case 40032: Save_Picture_File(s.window, Draw_Model_Hardcopy, false); return true;
    case 40039: Print_Picture(s.window, Draw_Model_Hardcopy, "Incorrect Filename "); return true;
    case 40066: About_Box(); return true;
    case 40041: return false;
    case 40050: case 40051: case 40052: case 40053: case 40054: case 40055:
      Check_Method(c - 40050);
      return true;
    case 40062: Scale_Factor_Dialog(); return true;
    case 40061:
      Model3D_LowPass_Filter();
      Rebuild();
      return true;
    case 40063:
    case 40048: {
      // A reference, so the choice below lands in the right one of the two colours; a cancelled
      // choice leaves both the colour and the scene alone.
      int& colour = c == 40063 ? s.material_colour : s.edge_colour;
      if (const auto chosen = wk::Choose_Colour(wk::Colour_Of_Number(colour))) {
        colour = wk::Colour_Number(*chosen);
        Rebuild();
      }
      return true;
    }
    case 40040: case 40060: case 40071:
      // A speed is always positive, so choosing one also turns an anti-clockwise animation back to
      // clockwise.
      s.animation_step = c == 40040 ? 5.0f : c == 40060 ? 2.0f : 1.0f;
      wk::Set_Message_Enabled(wk::Message_Kind::Timer, true);
      // Timer 1 is the number that the main loop answers to and that Stop and the closing of the
      // window end.
      wk::Start_Timer(1, 30, s.window);
      return true;
    // The direction is the sign of the step and the speed its size: 2 becomes -2 and back. Neither
    // command starts the timer.
    case 40073: s.animation_step = std::abs(s.animation_step); return true;
    case 40074: s.animation_step = -std::abs(s.animation_step); return true;
    case 40059: wk::Stop_Timer(1); return true;
    case 40078: Info_Model_Dialog(); return true;
    case 40065:
      // The product's web site in the browser of the preferences.
      if (const auto start = External_Start(40130)) Start_External(*start);
      return true;
    case 40046: Light_Position_Dialog(); return true;
    case 40047: View_Position_Dialog(); return true;
    default: return true;
  }
}

void Close_Model_Window() {
  Model3D_State& s = Model3D();
  wk::Stop_Timer(1);
  // The textures go while the window and its context still exist. The list is then cleared once
  // more for the case that the context could not be selected.
  if (wk::Select_GL(s.window)) Forget_Text_Textures();
  Pictures.clear();
  if (wk::Window_Exists(s.window)) wk::Close_Window(s.window);
  wk::Select_Drawing(0);
  // The main window gets back the menu of the plot it was showing. An unknown mode is reported on
  // stderr and the closing goes on.
  const std::string& mode = Root().Plot_Mode;
  if (mode == "multi") Menu_State_Multi();
  else if (mode == "graph2dcontour" || mode == "graph_2dcontour") Menu_State_Graph2DContour();
  else if (mode == "graph3d") Menu_State_Graph3D();
  else if (mode == "graph3dsurf") Menu_State_Graph3DSurf();
  else std::fprintf(stderr, "Fault: /drvlo_3dmodel/Model3D_Main/019\n");
  Update_Recent_Files_Menu();
  Plot_Redraw();
}

}  // namespace

// Opens the window and runs its own message loop; it returns when the model is closed, so the
// caller waits that long.
void Model3D_Main() {
  // Without OpenGL there is no model to show: the plot stays as it was.
  if (!wk::GL_Available()) {
    wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Exclamation, wk::No_GL_Text,
                    "3D OpenGL Model");
    return;
  }
  Model3D_State& s = Model3D();
  const Identity& id = Program_Identity();
  s.window = wk::Open_Child_Window({.title = std::string(ORBX_Kit::Trim_Right(id.Program_Name)) + " " +
                                             std::string(ORBX_Kit::Trim_Right(id.Program_Version)),
                                    .width = 800,
                                    .height = 600,
                                    .menu = Model3D_Menu(),
                                    .status_parts = {4500, 1500, 1500, 1500}});
  // The window already exists here, so a failure goes through the ordinary closing, which also
  // restores the menus and the plot.
  if (!wk::Make_GL_Pane(s.window)) return Close_Model_Window();
  wk::Set_Window_Status_Text(s.window, 5, "Model 3D");
  // Each opening starts from the same view, light and scale; the two colours and the animation
  // step keep their last values.
  s.render_method = 4;
  s.light_elevation = 45, s.light_rotation = 0, s.light_distance = 12;
  s.view_elevation = 22.5f, s.view_rotation = -45, s.view_distance = 20;
  s.scale_x = s.scale_y = s.scale_z = 1;
  s.dragging = false;
  Update_View_Position(s);
  Update_Light_Position(s);
  Check_Method(4);
  Model3D_LowPass_Filter();
  // The pane's context comes when the window is first shown.
  for (int k = 0; k < 200 && !wk::Select_GL(s.window); ++k) wk::Wait_Message_For(10);
  // Reached even if the context did not come within the 200 waits: the scene is then ready, and a
  // later Expose or Resize message tries to draw it again.
  Rebuild();
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    // Ticks are handled before the test for the window below; those of other timers are ignored.
    if (m.kind == wk::Message_Kind::Timer) {
      if (m.value == 1) {
        Animation_Step(s);
        Model3D_Render();
      }
      continue;
    }
    if (m.kind == wk::Message_Kind::Close_Request && m.window == 0) {
      // The main window's close box ends the model and then the program.
      Close_Model_Window();
      // The message was taken from the queue here, so it is posted again for the main window's own
      // loop, after the model has been closed.
      wk::Post_Message(m);
      return;
    }
    if (m.window != s.window) continue;
    // Pixels become units of a 1200 by 800 window with y upwards, so a drag turns the model
    // equally at any window size. In a pane of 800 by 600, the pixel (400, 150) is (600, 600). The
    // floor of 1 avoids dividing by zero.
    const float gx = 1200.0f * m.x / std::max(wk::Drawing_Width(s.window), 1);
    const float gy = 800.0f * (1.0f - static_cast<float>(m.y) / std::max(wk::Drawing_Height(s.window), 1));
    switch (m.kind) {
      case wk::Message_Kind::Menu_Command:
        if (!Model3D_Command(m.value)) return Close_Model_Window();
        break;
      case wk::Message_Kind::Mouse_Down:
        if (m.value == wk::Left_Button) {
          // Releases are asked for only while a drag is on; the release itself switches them off
          // again.
          wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, true);
          s.drag_x = gx;
          s.drag_y = gy;
          s.dragging = true;
        } else if (m.value == wk::Wheel_Away || m.value == wk::Wheel_Towards) {
          // The wheel arrives as a Mouse_Down with its own button values and starts no drag.
          Wheel_Step(s, m.value == wk::Wheel_Away);
          Model3D_Render();
        }
        break;
      case wk::Message_Kind::Mouse_Up:
        wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, false);
        s.dragging = false;
        break;
      case wk::Message_Kind::Mouse_Move:
        if (s.dragging) {
          // The 1200 and 800 must match the units of gx and gy above.
          Drag_Rotation(s, gx, gy, 1200, 800);
          Model3D_Render();
        }
        break;
      case wk::Message_Kind::Expose:
      case wk::Message_Kind::Resize: Model3D_Render(); break;
      case wk::Message_Kind::Close_Request: return Close_Model_Window();
      default: break;
    }
  }
}

}  // namespace Dravelin
