// The powder-pattern calculator on a 6 x 6 x 6 supercell of SrTiO3 (1 080
// atoms in P 1, neutrons, 2theta 1 to 140 degrees): the whole calculation
// (atoms, reflections, structure factors, peaks and both files) beside
// cctbx's direct structure factors of the same atoms and reflections plus
// a numpy sum of the same pseudo-Voigt peaks
// (bench/grenalt_pattern_reference.py, timed inside Python).  The counter
// "relative_sum" compares the two patterns' sums.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "calculators/grenalt/grenalt_job.h"
#include "numpy_reference.h"
#include "os/os.h"
#include "structure_factors/orbx_structure_factors.h"

namespace {

Grenalt_Job::Job_State Supercell_Job() {
  Grenalt_Job::Job_State s;
  Grenalt_Job::Reset_Job_Defaults(s);
  std::string msg;
  const std::string dir = OS::Temporary_Directory();
  std::filesystem::current_path(dir);
  Grenalt_Job::Write_Pattern_Template(s, "orbx_bench_grenalt.cfl", msg);
  Grenalt_Job::Read_Pattern_Job(s, msg);
  s.supercell = true;
  s.supercell_size = {6, 6, 6};
  s.random_box = 0.1f;
  return s;
}

double Sum(const Grenalt_Job::Pattern_Result& r) {
  double t = 0.0;
  for (float v : r.pattern.Ycalc) t += v;
  return t;
}

void BM_Grenalt_Supercell(benchmark::State& state) {
  Grenalt_Job::Job_State s = Supercell_Job();
  Grenalt_Job::Pattern_Result r;
  std::string msg;
  for (auto _ : state) {
    Grenalt_Job::Calc_Powder_Pattern(s, r, msg, 12345, 678);
    benchmark::DoNotOptimize(r.pattern.Ycalc.data());
  }
  state.counters["reflections"] = r.reflections.NRef;
  state.counters["atoms"] = r.atoms.natoms;
}
BENCHMARK(BM_Grenalt_Supercell)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Cctbx_Numpy_Supercell(benchmark::State& state) {
  Grenalt_Job::Job_State s = Supercell_Job();
  Grenalt_Job::Pattern_Result r;
  std::string msg;
  Grenalt_Job::Calc_Powder_Pattern(s, r, msg, 12345, 678);
  const std::string job = OS::Join_Path(OS::Temporary_Directory(), "orbx_bench_grenalt_job.txt");
  const std::string output = OS::Join_Path(OS::Temporary_Directory(), "orbx_bench_grenalt_out.txt");
  {
    std::ofstream f(job);
    f.precision(9);
    f << "cell";
    for (float v : r.cell.lengths) f << ' ' << v;
    for (float v : r.cell.angles) f << ' ' << v;
    const auto& j = s.job;
    f << "\ngrid " << j.Thmin << ' ' << j.Step << ' ' << j.Thmax << ' ' << j.lambda << ' ' << j.U
      << ' ' << j.V << ' ' << j.W << ' ' << j.X << ' ' << j.Lorentzian_Size << ' '
      << j.Gaussian_Size << '\n';
    // The library's Fermi lengths of the three species, as prepared.
    for (int i = 0; i < r.atoms.natoms && i < 5; ++i)
      f << "b " << r.atoms.atom[i].chem_symbol << ' ' << ORBX_Structure_Factors::AFP[i] << '\n';
    for (const auto& a : r.atoms.atom)
      f << "atom " << a.chem_symbol << ' ' << a.x[0] << ' ' << a.x[1] << ' ' << a.x[2] << ' '
        << a.biso << '\n';
    for (int i = 0; i < r.reflections.NRef; ++i) {
      const auto& ref = r.reflections.Ref[i];
      f << "refl " << ref.H[0] << ' ' << ref.H[1] << ' ' << ref.H[2] << ' ' << ref.Mult << '\n';
    }
  }
  const std::string script = std::string(ORBX_SOURCE_DIR) + "/bench/grenalt_pattern_reference.py";
  Bench::Run_Numpy_Reference(state, {"/usr/bin/python3", script, job, output}, output,
                             "reflections", Sum(r));
  std::remove(job.c_str());
  std::remove(output.c_str());
}
BENCHMARK(BM_Cctbx_Numpy_Supercell)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
