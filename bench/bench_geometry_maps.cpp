// Distances and iso-surfaces of the geometry and density-map area.
//
// Distances: every neighbour within 3.5 A of every atom (the coordination
// arrays, no listing) of 2 000 random atoms in a P 1 cell of 27 x 28 x 29 A
// and of 200 random atoms of the asymmetric unit of F d -3 m (a = 50 A,
// 38 400 atoms in the cell); beside them, in the same run, gemmi's
// NeighborSearch on the same atoms (populate and one search per atom of the
// asymmetric unit), timed inside Python by bench/geometry_maps_reference.py
// (median of its repeats; the Python start-up is not counted).
//
// Iso-surface: the indexed mesh of a 128^3 grid of overlapping Gaussian
// blobs at one level, beside scikit-image's marching cubes of the same
// grid; and the viewers' polygon layout of the same map (stopped by its
// 150 000-vertex array, so over a 64^3 grid).
//
// Figures of the development machine are in the branch's closing note.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "geometry_maps/orbx_density_grids.h"
#include "geometry_maps/orbx_geometry.h"
#include "os/os.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace {

struct Structure_Case {
  const char* name;
  const char* symbol;
  ORBX_Cell::Vec3 lengths, angles;
  int atoms;
};

const Structure_Case P1 = {"P1", "P 1", {27, 28, 29}, {88, 92, 95}, 2000};
const Structure_Case Fd3m = {"Fd-3m", "F d -3 m", {50, 50, 50}, {90, 90, 90}, 200};

ORBX_Atoms::Atom_Array Random_Atoms(int n) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  ORBX_Atoms::Atom_Array a;
  ORBX_Atoms::Allocate_Atom_List(n, a);
  for (int k = 0; k < n; ++k) {
    a.atom[static_cast<std::size_t>(k)].label = "C" + std::to_string(k + 1);
    a.atom[static_cast<std::size_t>(k)].x = {u(rng), u(rng), u(rng)};
  }
  return a;
}

void BM_Coordination(benchmark::State& state, const Structure_Case& c) {
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics(c.lengths, c.angles, cell);
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Set_SpaceGroup(c.symbol, group);
  const auto atoms = Random_Atoms(c.atoms);
  int max = 0;
  long total = 0;
  for (auto _ : state) {
    ORBX_Geometry::Allocate_Coordination(c.atoms, group.Multiplicity, 3.5f, max);
    ORBX_Geometry::Compute_Coordination(max, 3.5f, cell, group, atoms);
    total = 0;
    for (int n : ORBX_Geometry::Coordination_Info.Neighbour_Count) total += n;
    benchmark::DoNotOptimize(total);
  }
  state.counters["neighbours"] = static_cast<double>(total);
}
BENCHMARK_CAPTURE(BM_Coordination, P1_2000, P1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Coordination, Fd3m_200, Fd3m)->Unit(benchmark::kMillisecond);

std::string Helper() { return std::string(ORBX_SOURCE_DIR) + "/bench/geometry_maps_reference.py"; }

// One call of the helper per iteration; its median is the iteration time.
void Run_Helper(benchmark::State& state, const std::string& kind, const std::string& input,
                const char* counter) {
  const std::string output = input + ".out";
  for (auto _ : state) {
    const int status =
        OS::Run_Program({"/usr/bin/python3", Helper(), kind, input, "3", output}, true);
    double seconds = 0;
    long count = 0;
    std::ifstream in(output);
    if (status != 0 || !(in >> seconds >> count)) {
      state.SkipWithError("the reference packages (python3-gemmi, python3-skimage) are missing");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters[counter] = static_cast<double>(count);
  }
  std::remove(output.c_str());
  std::remove(input.c_str());
}

void BM_Gemmi_Neighbours(benchmark::State& state, const Structure_Case& c) {
  const std::string input =
      OS::Join_Path(OS::Temporary_Directory(), std::string("orbx_bench_neighbours_") + c.name);
  {
    std::ofstream out(input);
    out << "cell " << c.lengths[0] << " " << c.lengths[1] << " " << c.lengths[2] << " "
        << c.angles[0] << " " << c.angles[1] << " " << c.angles[2] << "\n";
    out << "group " << c.symbol << "\n";
    out.precision(9);
    for (const auto& a : Random_Atoms(c.atoms).atom)
      out << a.x[0] << " " << a.x[1] << " " << a.x[2] << "\n";
  }
  Run_Helper(state, "neighbours", input, "neighbours");
}
BENCHMARK_CAPTURE(BM_Gemmi_Neighbours, P1_2000, P1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gemmi_Neighbours, Fd3m_200, Fd3m)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

ORBX_Density_Grids::Map_Values Blobs(int n) {
  ORBX_Density_Grids::Map_Values m(n, n, n);
  const float centres[4][3] = {
      {0.3f, 0.35f, 0.4f}, {0.62f, 0.5f, 0.55f}, {0.45f, 0.7f, 0.3f}, {0.7f, 0.25f, 0.7f}};
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        float v = 0;
        for (const auto& c : centres) {
          const float dx = static_cast<float>(i - 1) / n - c[0],
                      dy = static_cast<float>(j - 1) / n - c[1],
                      dz = static_cast<float>(k - 1) / n - c[2];
          v += std::exp(-(dx * dx + dy * dy + dz * dz) / 0.01f);
        }
        m(i, j, k) = v;
      }
  return m;
}

constexpr float Level = 0.4f;

void BM_Isosurface_Triangles(benchmark::State& state) {
  const auto m = Blobs(128);
  ORBX_Density_Grids::Isosurface_Mesh mesh;
  for (auto _ : state) {
    ORBX_Density_Grids::Build_Isosurface_Triangles(m, m.extents(), Level, mesh, false);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(mesh.vertices.size());
  state.counters["triangles"] = static_cast<double>(mesh.triangles.size());
}
BENCHMARK(BM_Isosurface_Triangles)->Unit(benchmark::kMillisecond);

void BM_Skimage_Marching_Cubes(benchmark::State& state) {
  const auto m = Blobs(128);
  const std::string input = OS::Join_Path(OS::Temporary_Directory(), "orbx_bench_isosurface");
  {
    std::ofstream out(input, std::ios::binary);
    out << m.nx << " " << m.ny << " " << m.nz << " " << Level << "\n";
    out.write(reinterpret_cast<const char*>(m.values.data()),
              static_cast<std::streamsize>(m.values.size() * sizeof(float)));
  }
  Run_Helper(state, "isosurface", input, "vertices");
}
BENCHMARK(BM_Skimage_Marching_Cubes)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Isosurface_Polygons(benchmark::State& state) {
  const auto m = Blobs(64);
  std::vector<int> counts;
  std::vector<ORBX_Density_Grids::Isosurface_Vertex> v;
  const std::vector<float> levels = {Level};
  for (auto _ : state) {
    ORBX_Density_Grids::Build_Isosurface_Mesh(m, m.extents(), levels, "TT", counts, v);
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["vertices"] = static_cast<double>(v.size());
}
BENCHMARK(BM_Isosurface_Polygons)->Unit(benchmark::kMillisecond);

}  // namespace
