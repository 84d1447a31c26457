// The structure viewer on a 4 000-atom P 1 scene with CONN bonds.
//
// The bond search (Find_Bonds_In_Range over the 27 translations of the
// sites) beside scipy's cKDTree over the same periodic images, timed inside
// Python by bench/vistrelle_bonds_ckdtree.py (median of its repeats, the
// tree's building included, Python's start-up not).
//
// Under xvfb-run with Mesa (LIBGL_ALWAYS_SOFTWARE=1, QT_QPA_PLATFORM=xcb):
// reading the scene file to its first frame, and one frame of a drag at the
// fast quality; beside them plain OpenGL drawing of the same spheres and
// bond halves (a GLU sphere and cylinder per object, every frame, no display
// lists) at the same resolutions.  Every frame ends with glFinish.
//
// Figures of the development machine are in the branch's closing note.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "numpy_reference.h"
#include "os/os.h"
#include "structure_viewer/vistrelle/vtl_drawing.h"
#include "structure_viewer/vistrelle/vtl_reader.h"
#include "window_kit/window_kit.h"

namespace {

namespace vs = Vtl_Scene;
using Scene_Lists::Vec3;

constexpr int Atoms = 4000;
constexpr float D_Min = 0.5f, D_Max = 1.9f;
const float Cell[6] = {38, 39, 40, 90, 95, 90};

std::vector<Vec3> Random_Sites() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<Vec3> x(Atoms);
  for (Vec3& p : x) p = {u(rng), u(rng), u(rng)};
  return x;
}

// The scene file of the sites: one species, bonded by CONN.
std::string Scene_File() {
  static const std::string path =
      OS::Join_Path(OS::Temporary_Directory(), "orbx_bench_vistrelle_4000.vtl");
  std::ofstream out(path);
  out << "CELL";
  for (float c : Cell) out << " " << c;
  out << "\nSPACEG P 1\n";
  out.precision(7);
  int n = 0;
  for (const Vec3& p : Random_Sites())
    out << "ATOM C" << ++n << " C " << p[0] << " " << p[1] << " " << p[2] << "\n";
  out << "CONN C C " << D_Min << " " << D_Max << "\n";
  return path;
}

std::vector<Scene_Lists::Atom_Entry> Entries(const vs::Scene& s) {
  return s.Atoms.Find_Species("C ");
}

vs::Scene Site_Scene() {
  vs::Scene s;
  vs::Scene_Set_Cell(s, {Cell[0], Cell[1], Cell[2]}, {Cell[3], Cell[4], Cell[5]});
  vs::Set_Default_Group_P1(s);
  int n = 0;
  for (const Vec3& p : Random_Sites())
    vs::Atom_List_Append(s, "C" + std::to_string(++n), "C ", p, 1, false, {});
  return s;
}

long Bond_Count(const vs::Scene& s) {
  const auto atoms = Entries(s);
  const auto pairs =
      Scene_Lists::Find_Bonds_In_Range(atoms, atoms, D_Min, D_Max, true, {}, vs::Scene_Cr_Orth(s));
  long bonds = 0;
  for (const auto& p : pairs) bonds += static_cast<long>(p.Segments.size());
  return bonds;
}

long Our_Bond_Count() { return Bond_Count(Site_Scene()); }

void BM_Find_Bonds_In_Range(benchmark::State& state) {
  const vs::Scene s = Site_Scene();
  long bonds = 0;
  for (auto _ : state) {
    bonds = Bond_Count(s);
    benchmark::DoNotOptimize(bonds);
  }
  state.counters["bonds"] = static_cast<double>(bonds);
}
BENCHMARK(BM_Find_Bonds_In_Range)->Unit(benchmark::kMillisecond);

void BM_cKDTree_Same_Images(benchmark::State& state) {
  const std::string input = OS::Join_Path(OS::Temporary_Directory(), "orbx_bench_vistrelle_sites");
  {
    std::ofstream out(input);
    out << "cell";
    for (float c : Cell) out << " " << c;
    out << "\nrange " << D_Min << " " << D_Max << "\n";
    out.precision(9);
    for (const Vec3& p : Random_Sites()) out << p[0] << " " << p[1] << " " << p[2] << "\n";
  }
  const std::string output = input + ".out";
  Bench::Run_Numpy_Reference(
      state,
      {"/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/vistrelle_bonds_ckdtree.py",
       input, "3", output},
      output, "bonds", static_cast<double>(Our_Bond_Count()));
  std::remove(output.c_str());
  std::remove(input.c_str());
}
BENCHMARK(BM_cKDTree_Same_Images)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Frames ---------------------------------------------------------------------------

// A window with a GL pane, its context current; 0 without a display.
int GL_Window() {
  static int w = 0;
  if (!w) {
    w = Window_Kit::Open_Child_Window("Bench", 800, 800);
    if (!Window_Kit::Make_GL_Pane(w)) return 0;
    for (int k = 0; k < 300 && !Window_Kit::Select_GL(w); ++k) Window_Kit::Wait_Message_For(10);
  }
  return Window_Kit::Select_GL(w) ? w : 0;
}

void Read_Scene(vs::Scene& s, int w) {
  Vtl_Reader::Read_Vtl_File(Scene_File(), s, true);
  s.View.Window_Width = Window_Kit::Drawing_Width(w);
  s.View.Window_Height = Window_Kit::Drawing_Height(w);
}

// The pane for a frame benchmark, with the scene read and the renderer's GL
// state set up; false (the benchmark skipped) without a display.
bool Frame_Set_Up(benchmark::State& state, vs::Scene& s, Vtl_Drawing::Scene_Renderer& r) {
  const int w = GL_Window();
  if (!w) {
    state.SkipWithError("no OpenGL pane (run under xvfb-run)");
    return false;
  }
  Read_Scene(s, w);
  r.Init_GL_View();
  return true;
}

void BM_Read_To_First_Frame(benchmark::State& state) {
  vs::Scene s;
  Vtl_Drawing::Scene_Renderer r;
  if (!Frame_Set_Up(state, s, r)) return;
  const int w = GL_Window();
  for (auto _ : state) {
    vs::Scene fresh;
    Read_Scene(fresh, w);
    r.Draw_Scene(fresh);
    glFinish();
  }
  r.Release();
}
BENCHMARK(BM_Read_To_First_Frame)->Unit(benchmark::kMillisecond);

void BM_Fast_Drag_Frame(benchmark::State& state) {
  vs::Scene s;
  Vtl_Drawing::Scene_Renderer r;
  if (!Frame_Set_Up(state, s, r)) return;
  r.Draw_Scene(s);
  r.Set_Fast_Quality_Lists(s);
  const vs::Quaternion step = vs::Axis_Angle_To_Quaternion(1, {0, 1, 0});
  for (auto _ : state) {
    vs::Apply_View_Rotation(s.View, step);
    r.Draw_Scene(s);
    glFinish();
  }
  r.Release();
}
BENCHMARK(BM_Fast_Drag_Frame)->Unit(benchmark::kMillisecond);

// The objects of the scene as the viewer draws them: spheres at the site
// images in the box, two half cylinders per bond image in the box.
struct Placed {
  bool sphere;
  Vec3 at;
  float length, radius, azimuth, elevation;
  Scene_Lists::Colour colour;
};
std::vector<Placed> Objects(const vs::Scene& s) {
  std::vector<Placed> out;
  const auto& b = s.Box;
  for (const auto& n : s.Atoms.Nodes())
    for (const Vec3& q : vs::Site_Images_In_Box(s, n.Entry))
      out.push_back(
          {true, vs::Scene_Frac_To_Cart(s, q), 0, n.Entry.Radius, 0, 0, n.Entry.Colour_});
  for (const auto& d : s.Bonds)
    for (const auto& p : d.Pairs)
      for (int tx = static_cast<int>(b[0]) - 1; tx <= static_cast<int>(b[1]); ++tx)
        for (int ty = static_cast<int>(b[2]) - 1; ty <= static_cast<int>(b[3]); ++ty)
          for (int tz = static_cast<int>(b[4]) - 1; tz <= static_cast<int>(b[5]); ++tz)
            for (const auto& g : p.Segments) {
              const Vec3 p1{g[0] + tx, g[1] + ty, g[2] + tz}, p2{g[3] + tx, g[4] + ty, g[5] + tz};
              if (!vs::Point_In_Box(s, p1) || !vs::Point_In_Box(s, p2)) continue;
              const Vec3 c1 = vs::Scene_Frac_To_Cart(s, p1), c2 = vs::Scene_Frac_To_Cart(s, p2);
              const Vec3 dv{c2[0] - c1[0], c2[1] - c1[1], c2[2] - c1[2]};
              const Vec3 sp = Scene_Lists::Cart_To_Spherical(dv);
              const Vec3 mid{(c1[0] + c2[0]) / 2, (c1[1] + c2[1]) / 2, (c1[2] + c2[2]) / 2};
              out.push_back({false, c1, sp[0] / 2, d.Radius, sp[1], sp[2], p.Colour1});
              out.push_back({false, mid, sp[0] / 2, d.Radius, sp[1], sp[2], p.Colour2});
            }
  return out;
}

// Plain OpenGL: the same projection and light, then a GLU sphere or
// cylinder per object.
void Plain_Frame(const vs::Scene& s, const std::vector<Placed>& objects, GLUquadric* q,
                 int sphere_slices, int bond_slices) {
  Vtl_Drawing::Begin_Frame(s);
  for (const Placed& o : objects) {
    glPushMatrix();
    glTranslatef(o.at[0], o.at[1], o.at[2]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, o.colour.data());
    if (o.sphere) {
      glScalef(o.radius, o.radius, o.radius);
      gluSphere(q, vs::Sphere_Radius, sphere_slices, sphere_slices);
    } else {
      glRotatef(o.azimuth, 0, 0, 1);
      glRotatef(-o.elevation, 0, 1, 0);
      glScalef(o.length, o.radius, o.radius);
      glRotatef(90, 0, 1, 0);
      gluCylinder(q, vs::Bond_Radius, vs::Bond_Radius, 1, bond_slices, 1);
    }
    glPopMatrix();
  }
  Vtl_Drawing::End_Frame();
}

void BM_Plain_GL_Frame(benchmark::State& state) {
  vs::Scene s;
  Vtl_Drawing::Scene_Renderer r;  // the same GL state
  if (!Frame_Set_Up(state, s, r)) return;
  const auto objects = Objects(s);
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  const int sphere_slices = static_cast<int>(state.range(0)), bond_slices = static_cast<int>(state.range(1));
  const vs::Quaternion step = vs::Axis_Angle_To_Quaternion(1, {0, 1, 0});
  for (auto _ : state) {
    vs::Apply_View_Rotation(s.View, step);
    Plain_Frame(s, objects, q, sphere_slices, bond_slices);
    glFinish();
  }
  gluDeleteQuadric(q);
  state.counters["objects"] = static_cast<double>(objects.size());
}
// Full quality (the first frame's) and the fast quality of a drag.
BENCHMARK(BM_Plain_GL_Frame)->Args({20, 20})->Args({6, 2})->Unit(benchmark::kMillisecond);

}  // namespace
