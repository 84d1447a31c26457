// The powder-pattern calculator on a 6 x 6 x 6 supercell of SrTiO3 (1 080
// atoms in P 1, neutrons, 2theta 1 to 140 degrees): the whole calculation
// (atoms, reflections, structure factors, peaks and both files) beside
// cctbx's direct structure factors of the same atoms and reflections plus
// a numpy sum of the same pseudo-Voigt peaks
// (bench/grenalt_pattern_reference.py, timed inside Python).  The counter
// "relative_sum" compares the two patterns' sums.
//
// Then a large cell, 70 angstrom P 1 with three atoms (1.4 million
// reflections to 2theta = 140 degrees, neutrons): the whole calculation,
// its peak sum alone on one thread and on all, beside numpy's vectorised
// sum of the same reflections' peaks
// (tools/calculators/grenalt_profile_sum_numpy.py); and the SrTiO3 job
// the program starts with, the typical small one.
//
// Figures (cores 2, 4, 7, 10, medians, load 12; "before" is the plain
// single-threaded sum of the same program, timed interleaved on the same
// cores): large cell whole run 769 ms (before 10.1 s: 11x; on core 7
// alone 2.06 s against 8.99 s: 4.4x); its peak sum 945 ms on one thread,
// 333 ms on all, numpy 7.5 to 10.7 s (8x to 11x and 23x to 32x); the
// template job 1.2 ms, writing its files.  The 100 angstrom cell (4
// million reflections): 29.1 s before, 2.30 s after (12.6x); on core 7
// 29.1 s and 5.65 s (5.2x).  Reflections generated on the pattern threads
// and the peaks held one chunk of 16 384 at a time (36 bytes a reflection
// before, 145 MB for 4 million): the large cell's peak resident memory
// 149 MB before, 134 MB after (its list of 1.36 million records is most of
// it); the generation of its reflections 190-265 ms on one thread, 135-193
// ms on eight (load 29).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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

Grenalt_Job::Job_State Template_Job() {
  Grenalt_Job::Job_State s;
  Grenalt_Job::Reset_Job_Defaults(s);
  std::string msg;
  std::filesystem::current_path(OS::Temporary_Directory());
  Grenalt_Job::Write_Pattern_Template(s, "orbx_bench_grenalt.cfl", msg);
  Grenalt_Job::Read_Pattern_Job(s, msg);
  return s;
}

Grenalt_Job::Job_State Large_Cell_Job() {
  Grenalt_Job::Job_State s = Template_Job();
  {
    std::ofstream f("orbx_bench_grenalt_large.cfl");
    f << "Title  Large P 1 cell\nCell 70.0 70.0 70.0 90.0 90.0 90.0\nSpgr  P 1\n"
         "Atom Si1 Si 0.10 0.20 0.30 0.50 1.0\nAtom O1 O 0.40 0.15 0.70 0.80 1.0\n"
         "Atom O2 O 0.65 0.55 0.05 0.80 1.0\n";
  }
  s.job_file = "orbx_bench_grenalt_large.cfl";
  std::string msg;
  Grenalt_Job::Read_Pattern_Job(s, msg);
  s.code = "orbx_bench_grenalt_large";
  s.data_file = "orbx_bench_grenalt_large.dat";
  return s;
}

void Run_Job(benchmark::State& state, Grenalt_Job::Job_State s) {
  Grenalt_Job::Pattern_Result r;
  std::string msg;
  for (auto _ : state) {
    if (!Grenalt_Job::Calc_Powder_Pattern(s, r, msg)) state.SkipWithError(msg.c_str());
    benchmark::DoNotOptimize(r.pattern.Ycalc.data());
  }
  state.counters["reflections"] = r.reflections.NRef;
  state.counters["points"] = r.pattern.Npts;
}

void BM_Grenalt_Large_Cell(benchmark::State& state) { Run_Job(state, Large_Cell_Job()); }
BENCHMARK(BM_Grenalt_Large_Cell)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Grenalt_Template(benchmark::State& state) { Run_Job(state, Template_Job()); }
BENCHMARK(BM_Grenalt_Template)->Unit(benchmark::kMicrosecond);

// The reflections of the large cell with their structure factors, once.
struct Large_Cell {
  Grenalt_Job::Job_State s = Large_Cell_Job();
  Grenalt_Job::Pattern_Result r;
  Large_Cell() {
    std::string msg;
    Grenalt_Job::Calc_Powder_Pattern(s, r, msg);
  }
};
const Large_Cell& Large() {
  static const Large_Cell cell;
  return cell;
}

// The peak sum alone on state.range(0) threads (0: all).
void BM_Grenalt_Large_Cell_Peaks(benchmark::State& state) {
  const Large_Cell& c = Large();
  Grenalt_Job::Pattern_Result r;
  std::string msg;
  for (auto _ : state) {
    Grenalt_Job::Compute_Pattern_Profile(c.s, c.r.reflections, c.s.job.Rcell_Volume, r.pattern, msg,
                                         static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(r.pattern.Ycalc.data());
  }
  state.counters["threads"] =
      state.range(0) > 0 ? static_cast<double>(state.range(0)) : Grenalt_Job::Pattern_Threads();
  state.counters["sum"] = Sum(r);
}
BENCHMARK(BM_Grenalt_Large_Cell_Peaks)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_Numpy_Large_Cell_Peaks(benchmark::State& state) {
  const Large_Cell& c = Large();
  const std::string dir = OS::Temporary_Directory();
  const std::string job = OS::Join_Path(dir, "orbx_bench_grenalt_peaks_job.txt");
  const std::string peaks = OS::Join_Path(dir, "orbx_bench_grenalt_peaks.bin");
  const std::string output = OS::Join_Path(dir, "orbx_bench_grenalt_peaks_out.txt");
  {
    std::ofstream f(peaks, std::ios::binary);
    for (int i = 0; i < c.r.reflections.NRef; ++i) {
      const auto& ref = c.r.reflections.Ref[i];
      const float v[3] = {ref.S, static_cast<float>(ref.Mult), ref.Fc};
      f.write(reinterpret_cast<const char*>(v), sizeof v);
    }
    std::ofstream g(job);
    g.precision(9);
    const auto& j = c.s.job;
    g << "grid " << j.Thmin << ' ' << j.Step << ' ' << j.Thmax << ' ' << j.lambda << ' ' << j.U
      << ' ' << j.V << ' ' << j.W << ' ' << j.X << ' ' << j.Lorentzian_Size << ' '
      << j.Gaussian_Size << ' ' << j.Rcell_Volume << "\npeaks " << peaks << '\n';
  }
  const std::string script =
      std::string(ORBX_SOURCE_DIR) + "/tools/calculators/grenalt_profile_sum_numpy.py";
  Bench::Run_Numpy_Reference(state, {"/usr/bin/python3", script, job, output}, output,
                             "reflections", Sum(c.r));
  std::remove(job.c_str());
  std::remove(peaks.c_str());
  std::remove(output.c_str());
}
BENCHMARK(BM_Numpy_Large_Cell_Peaks)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
