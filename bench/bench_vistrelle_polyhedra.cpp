// The structure viewer's coordination polyhedra of a 2 000-centre scene:
// TiO6 octahedra of a 10 x 10 x 20 perovskite supercell in P 1 (oxygen
// moved up to 0.05 A at random), bonded by one CONN line.
//
// Building the polyhedra (Build_Polyhedra: the corners gathered from the
// bonds of every centre and each centre's hull through Qhull) beside
// scipy.spatial.ConvexHull of the same corner sets, timed inside Python by
// bench/vistrelle_polyhedra_scipy.py (median of its repeats, Python's
// start-up and the reading of the corners not).
//
// Figures of the development machine are in the branch's closing note.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "numpy_reference.h"
#include "os/os.h"
#include "structure_viewer/vistrelle/vtl_scene.h"

namespace {

namespace vs = Vtl_Scene;
using Scene_Lists::Vec3;

constexpr int Nx = 10, Ny = 10, Nz = 20;
constexpr float Spacing = 3.905f;

const vs::Scene& Perovskite() {
  static const vs::Scene scene = [] {
    vs::Scene s;
    vs::Scene_Set_Cell(s, {Nx * Spacing, Ny * Spacing, Nz * Spacing}, {90, 90, 90});
    vs::Set_Default_Group_P1(s);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    const float n[3] = {Nx, Ny, Nz};
    for (int i = 0; i < Nx; ++i)
      for (int j = 0; j < Ny; ++j)
        for (int k = 0; k < Nz; ++k) {
          const Vec3 ti{(i + 0.5f) / Nx, (j + 0.5f) / Ny, (k + 0.5f) / Nz};
          vs::Atom_List_Append(s, "Ti1", "TI", ti, 1, false, std::nullopt);
          for (int a = 0; a < 3; ++a) {
            Vec3 o = ti;
            o[a] += 0.5f / n[a];
            for (int b = 0; b < 3; ++b) o[b] += jitter(rng) / (n[b] * Spacing);
            vs::Atom_List_Append(s, "O1", "O", o, 1, false, std::nullopt);
          }
        }
    vs::Add_Conn_Definition(s, "TI", "O", 0.0f, 2.3f, 1, false, std::nullopt);
    return s;
  }();
  return scene;
}

std::vector<vs::Polyhedron_Record> Build() {
  bool found = false;
  return vs::Build_Polyhedra(Perovskite(), "Ti1", true, {0, 0, 0}, 1, std::nullopt, found);
}

long Faces(const std::vector<vs::Polyhedron_Record>& records) {
  long n = 0;
  for (const auto& r : records)
    for (const auto& h : r.Hulls) n += static_cast<long>(h.Faces.size());
  return n;
}

void BM_Build_Polyhedra(benchmark::State& state) {
  long faces = 0, centres = 0;
  Perovskite();
  for (auto _ : state) {
    const auto records = Build();
    faces = Faces(records);
    centres = static_cast<long>(records.size());
    benchmark::DoNotOptimize(faces);
  }
  state.counters["centres"] = static_cast<double>(centres);
  state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_Build_Polyhedra)->Unit(benchmark::kMillisecond);

void BM_Scipy_ConvexHull_Same_Corners(benchmark::State& state) {
  const auto records = Build();
  const std::string input =
      OS::Join_Path(OS::Temporary_Directory(), "orbx_bench_vistrelle_corners");
  {
    std::ofstream out(input);
    out.precision(9);
    for (const auto& r : records)
      for (const auto& corners : r.Corners) {
        for (const Vec3& c : corners) {
          const Vec3 x = vs::Scene_Frac_To_Cart(Perovskite(), c);
          out << x[0] << " " << x[1] << " " << x[2] << " ";
        }
        out << "\n";
      }
  }
  const std::string output = input + ".out";
  Bench::Run_Numpy_Reference(
      state,
      {"/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/vistrelle_polyhedra_scipy.py",
       input, "3", output},
      output, "faces", static_cast<double>(Faces(records)));
  std::remove(output.c_str());
  std::remove(input.c_str());
}
BENCHMARK(BM_Scipy_ConvexHull_Same_Corners)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
