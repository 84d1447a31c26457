// Vtl_Scene: the structure viewer's scene and view.
//
// The quaternion arithmetic of the view; the scene record (display box,
// cell, axes, space group, change flags, atoms, bond definitions, magnetic
// symmetry and magnetic atoms, polyhedra lines, view state); the bond
// definitions; the magnetic atoms and the moment of every site image; the
// viewport and the virtual trackball.
//
// Conventions
// - Positions are fractional; Cartesian coordinates (angstrom) come from the
//   cell's crystal-to-Cartesian matrix (a along x, b in the x-y plane), or
//   are the fractional ones without a cell.
// - A quaternion is (w, x, y, z); angles are in degrees; a 4 x 4 matrix is
//   stored column after column, as OpenGL takes it.
// - The scene is one record; the program holds it and passes it (the drawing
//   module reads it, the reader fills it).  Nothing here throws.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "scene_lists.h"
#include "structure_viewer/chull3d/chull3d.h"
#include "symmetry/orbx_space_groups.h"

namespace Vtl_Scene {

using Scene_Lists::Colour;
using Scene_Lists::Mat3;
using Scene_Lists::Vec3;
using Quaternion = std::array<float, 4>;
using Matrix4 = std::array<float, 16>;
using Complex3 = std::array<std::complex<float>, 3>;

// ---- Quaternions --------------------------------------------------------------

Quaternion Quaternion_Multiply(const Quaternion& a, const Quaternion& b);
// The identity for an axis shorter than 1e-8.
Quaternion Axis_Angle_To_Quaternion(float angle, const Vec3& axis);
Vec3 Rotate_By_Quaternion(const Quaternion& q, const Vec3& v);
void Quaternion_To_Axis_Angle(const Quaternion& q, float& angle, Vec3& axis);
Matrix4 Quaternion_To_Matrix(const Quaternion& q);

// ---- Scene records ------------------------------------------------------------

struct Vtl_Cell {
  float A = 0, B = 0, C = 0, Alpha = 0, Beta = 0, Gamma = 0;
  float Volume = 0;
  Mat3 Cr_Orth{};    // crystal to Cartesian
  Mat3 Unit_Orth{};  // components along the unit cell vectors to Cartesian
  Colour Line_Colour{0.5f, 0.5f, 0.5f, 1.0f};
  float Line_Width = 1.45f;
  bool Hidden = false;
  bool Multiple = false;
};

struct Vtl_Axes {
  Vec3 Origin{-0.3f, -0.3f, -0.3f};
  float Length = 2.0f;
  bool Hidden = false;
};

struct Bond_Definition {
  std::string Name1, Name2;  // 10 characters each
  float Dmin = 0, Dmax = 0;
  bool Is_Conn = false;
  bool Colour_Given = false;
  Colour Given_Colour{1, 1, 1, 1};  // the bonds' colour when Colour_Given
  float Radius = 1.0f;
  std::vector<Scene_Lists::Bond_Pair> Pairs;
  bool Hidden = false;
};

// Limits of the magnetic data of one scene.
inline constexpr int Max_K_Vectors = 24;
inline constexpr int Max_Symmetry_Operators = 384;
inline constexpr int Max_Moment_Operator_Sets = 24;
inline constexpr int Max_Moment_Sets = 24;
inline constexpr int Max_Generators = 384;

struct Magnetic_Symmetry_Data {
  char Lattice_Symbol = 'P';
  bool Lattice_Given = false;  // a LATTICE line (or the dialog) set the symbol
  std::vector<Vec3> K_Vectors;
  std::vector<std::string> Symm_Texts;
  // Msym_Texts[w][s]: the moment operator of symmetry operator w in set s.
  std::vector<std::vector<std::string>> Msym_Texts;
};

struct Moment_Set {
  int K_Index = 1;   // column of K_Vectors (from 1)
  int Msym_Set = 1;  // operator set (from 1)
  Complex3 Sk{};     // along the unit cell vectors, as given
  float Given_Phase = 0;
  float Phase = 0;  // Given_Phase + k . (Position - given position)
  std::vector<Complex3> Coefficients;  // per site
  Colour Colour_{};
};

struct Magnetic_Atom {
  std::string Label, Species;
  Vec3 Given_Position{}, Position{};
  bool Hidden = false;
  bool Sum_Sets = false;
  float Scale = 1.0f;
  std::vector<Vec3> Sites;
  std::vector<Moment_Set> Sets;
  bool Envelope = false, Edge = false;
  Colour Envelope_Colour{0.4f, 0.4f, 0.0f, 0.5f};
  Colour Edge_Colour{0.0f, 0.4f, 0.0f, 1.0f};
  float Edge_Width = 1.0f;
  float Radius = 1.0f;
};

// One moment set as a magnetic atom is given it.
struct Moment_Input {
  int K_Index = 1, Msym_Set = 1;
  Complex3 Sk{};
  float Phase = 0;
  Colour Colour_{};
};

struct Envelope_Options {
  std::optional<Colour> Envelope_Colour;
  bool Edge = false;
  std::optional<Colour> Edge_Colour;
  std::optional<float> Edge_Width;
};

// The material's highlight and the one light of the frame.
struct Lighting_Settings {
  int Material_Shininess = 80;  // 0 to 128
  Colour Material_Specular{1, 1, 1, 1};
  Vec3 Light_Position{0, 0, 50};  // a direction (the light is at infinity)
  Colour Light_Diffuse{0.9f, 0.9f, 0.9f, 1};
};

struct View_State {
  std::array<int, 2> Pan{0, 0};
  float Zoom = 1.0f;
  int Window_Width = 0, Window_Height = 0;
  Matrix4 Rotation = Quaternion_To_Matrix({1, 0, 0, 0});
  Quaternion View{1, 0, 0, 0};
  Colour Background_Colour{0.9f, 0.9f, 0.9f, 1.0f};
  Lighting_Settings Lighting;
};

// The coordination polyhedra of the atoms carrying one label: one record
// per such atom, one polyhedron per equivalent position (its centre), whose
// corners are the far ends of the scene's bonds that leave that very
// position.  Each centre keeps its own corners; the hull of each is held in
// Cartesian coordinates about its centre's own place (translation zero).
struct Polyhedron_Record {
  Colour Colour_{};
  Vec3 Edge_Colour{};
  float Edge_Width = 1.0f;
  bool Draw_Edges = true;
  std::vector<Vec3> Centres;
  std::vector<std::vector<Vec3>> Corners;  // per centre, fractional, in gathering order
  std::vector<Chull3D::Hull_Result> Hulls;  // per centre
};

// One POLY line: the label, what it asked for, and what was built.
struct Poly_Entry {
  std::string Label;  // 10 characters
  bool Hidden = false;
  std::optional<Colour> Face_Colour;  // absent: each record takes its atom's colour
  bool Edge = true;
  Vec3 Edge_Colour{};
  float Edge_Width = 1.0f;
  std::vector<Polyhedron_Record> Polyhedra;
};

// Shape resolutions; the fast ones are used while the view is dragged.
struct Shape_Settings {
  double Arrow_Shaft_Radius = 0.07, Arrow_Head_Radius = 0.27, Arrow_Shaft_Length = 0.7;
  int Sphere_Slices = 20, Bond_Slices = 20, Bond_Stacks = 1, Arrow_Slices = 20, Arrow_Stacks = 1;
  int User_Sphere_Slices = 20, User_Bond_Slices = 20, User_Bond_Stacks = 1,
      User_Arrow_Slices = 20, User_Arrow_Stacks = 1;
};
// The settings of the view dialog, each ignored outside its range: the
// resolution (6 to 60 slices) of spheres, bond cylinders and arrows, the
// arrow's shaft radius (5 % or more of its length), its head radius (5 % or
// more, not below the shaft) and its head length (5 to 95 %).  True when
// taken; the drawing compiles its shapes again.
bool Set_Render_Resolution(Shape_Settings& s, int n);
bool Set_Arrow_Shaft_Radius(Shape_Settings& s, int percent);
bool Set_Arrow_Head_Radius(Shape_Settings& s, int percent);
bool Set_Arrow_Head_Length(Shape_Settings& s, int percent);
inline constexpr double Sphere_Radius = 0.3;  // of the unit sphere
inline constexpr double Bond_Radius = 0.05;   // of the unit bond cylinder

struct Scene {
  std::array<float, 6> Box{-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f};
  Vec3 Box_Centre{0.5f, 0.5f, 0.5f};
  double Box_Extent = 1.3;
  std::optional<Vtl_Cell> Cell;
  Vtl_Axes Axes;
  ORBX_Space_Groups::SpaceGroup_Record Group;
  bool Group_Set = false;
  bool Group_Changed = false, Box_Changed = false, Cell_Changed = false;
  bool Molecule_Mode = false;
  float Max_Bond_Distance = 1.9f;
  float Arrow_Offset = -0.5f;
  Scene_Lists::Atom_List Atoms;
  std::vector<Bond_Definition> Bonds;
  Magnetic_Symmetry_Data Magnetic;
  std::vector<Magnetic_Atom> Magnetic_Atoms;
  std::vector<Poly_Entry> Polyhedra;
  View_State View;
  Shape_Settings Shapes;
};

// ---- Scene model ---------------------------------------------------------------

void Scene_Set_Box(Scene& s, const std::array<float, 6>& box);
// The default box, without marking the box changed.
void Init_Box_Defaults(Scene& s);
// Ignored when a length or an angle is not positive.
void Scene_Set_Cell(Scene& s, const Vec3& lengths, const Vec3& angles);
Vec3 Scene_Frac_To_Cart(const Scene& s, const Vec3& x);
// The crystal-to-Cartesian matrix, the identity without a cell.
Mat3 Scene_Cr_Orth(const Scene& s);
bool Point_In_Box(const Scene& s, const Vec3& x);
// The group from a symbol, or from generators ("GEN") or a whole operator
// list ("FIX"); P 1 when the library cannot build it.  False then.
bool Scene_Set_SpaceGroup(Scene& s, std::string_view symbol,
                          const std::vector<std::string>* operators = nullptr,
                          bool whole_list = false);
void Set_Default_Group_P1(Scene& s);
// Lattice translations tried about a box: from trunc(min) - 1 to
// trunc(max) + extra.
std::array<int, 2> Translation_Range(float low, float high, int extra);

// The images of an atom's sites that are drawn: every site at every
// translation from trunc(min) - 1 to trunc(max) + 1 that lies in the box
// (translations outermost, the first axis first), or the atom's own
// position alone in molecule mode.
std::vector<Vec3> Site_Images_In_Box(const Scene& s, const Scene_Lists::Atom_Entry& e);

// The lattice translations of the cells drawn with Multiple: from
// trunc(min) to trunc(max) - 1 along each axis (empty ranges give none).
std::vector<std::array<int, 3>> Cell_Translations(const std::array<float, 6>& box);

// Atom list operations that need the scene's group and mode.
void Atom_List_Append(Scene& s, std::string_view label, std::string_view species,
                      const Vec3& position, float radius, bool hidden,
                      std::optional<Colour> colour);

// ---- Bond definitions -----------------------------------------------------------

// BOND (by labels) and CONN (by species): nothing when either name matches no
// atom.  True when a definition was added.
bool Add_Bond_Definition(Scene& s, std::string_view label1, std::string_view label2, float dmin,
                         float dmax, float radius, bool hidden, std::optional<Colour> colour);
bool Add_Conn_Definition(Scene& s, std::string_view species1, std::string_view species2,
                         float dmin, float dmax, float radius, bool hidden,
                         std::optional<Colour> colour);
void Delete_Bond_Definition(Scene& s, int n);
// The values of the n-th definition (from 1), the colour that of its first
// pair; for an n outside the list "???", "???", 0, 2, 1, CONN, colour
// given, shown, white.
struct Bond_Values {
  std::string Name1 = "???       ", Name2 = "???       ";
  float Dmin = 0, Dmax = 2, Radius = 1;
  bool Is_Conn = true, Colour_Given = true, Hidden = false;
  Colour Colour_{1, 1, 1, 1};
};
Bond_Values Get_Bond_Definition(const Scene& s, int n);
// The BOND and CONN lines of the scene file: keyword (5), the two names (10
// each), then with a colour dmin, dmax (2F7.3), " RADIUS" (F7.3), " COLOR"
// (4F6.3), without dmin, dmax (2F6.3), " RADIUS" (F6.3); then " NODISPLAY"
// or ten blanks.  A full name or a number filling its field is followed or
// preceded by a blank, so that the line reads back as written.
std::vector<std::string> Write_Bond_Lines(const Scene& s);
// Every definition's pairs found again, then every polyhedra entry built
// again, from the scene's atoms, group and cell as they are now: after a file
// is read and after any of these or the definitions change.
void Rebuild_Bonds_And_Polyhedra(Scene& s);
// "O1--Fe1" per definition (22 characters), then "-New bond-".
std::vector<std::string> Bond_Definition_Names(const Scene& s);
// The pairs of the definitions from a name to another, below the scene's
// longest bond.
std::vector<Scene_Lists::Bond_Pair> Collect_Bond_Pairs(const Scene& s, std::string_view name);

// ---- Coordination polyhedra ----------------------------------------------------

// The polyhedra around every equivalent position of the atoms labelled
// `label`: corners from the bonds of the definitions under the label (BOND)
// and under each atom's species (CONN), as Collect_Bond_Pairs finds them,
// whose start is that position (within 1e-5, fractional).  `found` is true
// when any centre has corners; a label no atom carries, or atoms without
// such definitions, give no record.
std::vector<Polyhedron_Record> Build_Polyhedra(const Scene& s, std::string_view label,
                                               bool draw_edges, const Vec3& edge_colour,
                                               float edge_width, std::optional<Colour> colour,
                                               bool& found);
// Builds the polyhedra of a label and appends them as one entry; nothing
// when the builder finds none.  True when an entry was appended.
bool Poly_List_Append(Scene& s, std::string_view label, bool hidden,
                      std::optional<Colour> colour = std::nullopt, bool edge = true,
                      const Vec3& edge_colour = {0, 0, 0}, float edge_width = 1.0f);
// Removes the n-th entry (from 1); nothing for an n outside the list.
void Poly_List_Remove(Scene& s, int n);
void Poly_List_Free(Scene& s);
// Every entry built again from the scene's atoms and bonds as they are now
// (after a change of group, cell or bonds).
void Poly_List_Rebuild_All(Scene& s);
// The lattice translations at which an entry's centres are tried: from
// trunc(min) - 1 to trunc(max) along each axis; a centre is drawn where it
// lies in the box.
std::vector<std::array<int, 3>> Poly_Translations(const std::array<float, 6>& box);
// One POLY line per entry: "POLY " + label (10; a full label is followed by
// a blank), " COLOR" + r, g, b, a (4F6.3) when the entry has a face colour
// of its own, " EDGE EDGECOL" + r, g, b (3F6.3) + " RADIUS" + width (F6.3)
// when its edges are drawn, then " NODISPLAY" or ten blanks.  Read back it
// gives the same entry.
std::vector<std::string> Write_Poly_Lines(const Scene& s);

// ---- Magnetic atoms ----------------------------------------------------------------

void Set_Magnetic_Symmetry(Scene& s, const Magnetic_Symmetry_Data& data);
// The magnetic lattice letter (P, A, B, C, I, R or F) set as given; every
// magnetic atom's sites and coefficients are built again with its centring.
void Set_Magnetic_Lattice(Scene& s, char letter);
// The magnetic symmetry operators and, per operator, its moment operators
// replaced (as the magnetic operators dialog edits them); every magnetic
// atom is built again.  An atom whose sets name an operator set that not
// every operator has keeps its sets but has no sites until they all have it
// again.  False, and nothing changed, for a text the library cannot read as
// an operator or a moment operator, or past the limits.
bool Set_Magnetic_Operators(Scene& s, const std::vector<std::string>& symm,
                            const std::vector<std::vector<std::string>>& msym);
// Appends a magnetic atom with its sites and the coefficients at each.
// False (nothing added) when a set names a k vector or an operator set the
// symmetry data lack.
bool Add_Magnetic_Atom(Scene& s, std::string_view label, std::string_view species,
                       const Vec3& position, const std::vector<Moment_Input>& sets, float scale,
                       bool hidden, bool sum_sets, bool envelope,
                       const Envelope_Options& options = {}, float radius = 1.0f);
void Delete_Magnetic_Atom(Scene& s, int n);
// k-vector edits rebuild every moment at once; deleting a k vector deletes
// the moment sets that use it (and a magnetic atom left without sets).
void Add_K_Vector(Scene& s, const Vec3& k);
void Set_K_Vector(Scene& s, int n, const Vec3& k);
void Delete_K_Vector(Scene& s, int n);
// Moment of set j (from 0) at site c (from 0) and lattice translation t,
// along the unit cell vectors.
Vec3 Site_Moment(const Scene& s, const Magnetic_Atom& m, int j, int c, const std::array<int, 3>& t);
// The moment drawn at one image: Cartesian (Unit_Orth applied when there is a
// cell), summed over the sets when Sum_Sets.
Vec3 Cartesian_Moment(const Scene& s, const Vec3& moment);
// Point q (0..200) of the envelope of site c: (Scale / 2) times the sum over
// the sets of Re[C exp(-2 pi i (phase + q / 200))], Cartesian.
Vec3 Envelope_Point(const Scene& s, const Magnetic_Atom& m, int c, int q);

// The magnetic section of the scene file: "{", "LATTICE " and the letter
// (when given), "K " + k (3F8.4) per propagation vector, "SYMM " + text
// (85 columns) per operator with "MSYM " + text (85 columns) per moment
// operator (only when both exist), then per magnetic atom its MATOM line
// ("MATOM " + label (10; a full label is followed by a blank) + species (2)
// + x, y, z (3F9.5) + " SCALE " + scale (F5.2, or as wide as it needs) + "
// GROUP" or 6 blanks; with an envelope " ENVELOP ENVELOPCOL " + 4F5.2, and
// with an edge also " EDGE EDGECOL " + 4F5.2 + " RADIUS " + F5.2; then "
// NODISPLAY" or 10 blanks) and one SKP line per moment set ("SKP " + k and
// set numbers (2I3) + real and imaginary parts and the phase (7F9.3) + "
// COLOR " + 4F6.3), and "}".
std::vector<std::string> Write_Vtl_Magnetic(const Scene& s);

// The listing of the moment of every magnetic atom at each of its sites and
// each lattice translation (trunc(min) - 1 to trunc(max) + 1) that keeps the
// site in the box: each moment set's part and their sum along the cell
// axes, and the sum's Cartesian length; "No moments found" for a scene
// without magnetic atoms.
std::vector<std::string> Magnetic_Listing(const Scene& s);

// ---- View -----------------------------------------------------------------------------

// The square viewport (x, y, size, size), centred both ways on the window.
std::array<int, 4> Scene_Viewport(const View_State& v);
// Half-width of the orthographic view: Zoom times the box extent (1 for an
// empty scene).
double View_Half_Width(const Scene& s);
void Pan_View(View_State& v, int x_old, int y_old, int x_new, int y_new);
Vec3 Trackball_Project(int x, int y, int width, int height);
Quaternion Trackball_Rotation(const Vec3& p1, const Vec3& p2);
// The drag increment put before the view; the rotation matrix follows.
void Apply_View_Rotation(View_State& v, const Quaternion& increment);
void Reset_View_Rotation(View_State& v);

}  // namespace Vtl_Scene
