// The Fourier program's map of a P 21/c structure on a 256^3 grid from
// 30 000 reflections: the three-dimensional transform beside a plain FFTW
// plan and execute of the same grid (single precision, FFTW_ESTIMATE, in
// place), and the whole density stage (coefficients, transform, map,
// statistics) beside numpy.fft.ifftn of the same coefficient grid with the
// map's statistics (bench/fourier_ifftn_numpy.py, timed inside Python), all
// in the same run.  Then the program's last costly stage, the VTK grid file
// of the map (points and density, 16 bytes a grid point), beside the
// transform that made the map (the complex-to-real transform of the
// synthesis) on the same grid, 128^3 and 256^3, and beside the floor of
// any writer of that file: its bytes ready in memory, written in one go.
//
// Measured on the development machine (RelWithDebInfo, g++ 12, ext4, shared
// machine at load 9-15), medians of 9 interleaved runs of this build and of
// the writer before (one byte at a time into a 64 KB buffer, each point
// made anew):
//   grid   transform   write before   write now   floor     write/transform
//   128^3   12.8 ms      83.7 ms       10.6 ms    10.2 ms   6.5 -> 0.83
//   256^3    270 ms       650 ms       85.4 ms    96.9 ms   2.3 -> 0.32
// The write is now the floor: what is left is the system's allocating and
// copying of the file's pages.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fourier/fourier/fourier_fft.h"
#include "fourier/fourier/fourier_job.h"
#include "numpy_reference.h"
#include "text_math/file_units.h"
#include "valence_harmonics/orbx_viewer_files.h"

namespace {

constexpr int N = 256;
constexpr int Reflections = 30000;

// 30 000 reflections of a P 21/c cell in order of sin(theta)/lambda, with
// smooth pseudo-random amplitudes and phases.
Fourier_Run::Fourier_Job Job() {
  Fourier_Run::Fourier_Job job;
  Fourier_Run::Init_Fourier_Job(job);
  ORBX_Cell::Build_Cell_Metrics({20.1f, 22.3f, 18.4f}, {90.0f, 103.2f, 90.0f}, job.Cell);
  ORBX_Space_Groups::Set_SpaceGroup("P 1 21/c 1", job.SpG);
  for (int h = -40; h <= 40 && job.N_Refl < Reflections; ++h)
    for (int k = 0; k <= 40 && job.N_Refl < Reflections; ++k)
      for (int l = 0; l <= 40 && job.N_Refl < Reflections; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        Fourier_Run::Fourier_Reflection r;
        r.Hkl = {h, k, l};
        r.Fo = 50.0f * std::exp(-0.01f * (h * h + k * k + l * l)) + 1.0f;
        r.Fc = r.Fo;
        r.Phase = std::fmod(37.0f * h + 11.0f * k * k + 23.0f * l + 720.0f, 360.0f);
        r.S = 0.1f;
        job.Refl.push_back(r);
        ++job.N_Refl;
      }
  job.Synthesis_Type = 2;
  job.Grid = {N, N, N};
  job.S_Min = 0.0f;
  job.S_Max = 1.0f;
  job.F000 = 1000.0f;
  return job;
}

// A coefficient grid as the synthesis fills it (for the transform runs).
std::vector<Fourier_Fft::Complex> Coefficient_Grid(int n = N) {
  std::vector<Fourier_Fft::Complex> w(static_cast<std::size_t>(n) * n * n);
  std::uint32_t seed = 12345;
  for (int c = 0; c < 4 * Reflections; ++c) {
    seed = seed * 1664525u + 1013904223u;
    w[seed % w.size()] = Fourier_Fft::Complex(static_cast<float>(seed % 1000) * 0.01f,
                                              static_cast<float>((seed >> 10) % 1000) * 0.01f);
  }
  return w;
}

void BM_Fourier_Transform(benchmark::State& state) {
  const std::vector<Fourier_Fft::Complex> source = Coefficient_Grid();
  std::vector<Fourier_Fft::Complex> w = source;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(w.data(), source.data(), w.size() * sizeof(w[0]));
    state.ResumeTiming();
    int status = 1;
    Fourier_Fft::Fft_Pass_Driver(w, N, N, N, -1, status);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_Fourier_Transform)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FFTW_Plan_Execute(benchmark::State& state) {
  const std::vector<Fourier_Fft::Complex> source = Coefficient_Grid();
  std::vector<Fourier_Fft::Complex> w = source;
  auto* data = reinterpret_cast<fftwf_complex*>(w.data());
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(w.data(), source.data(), w.size() * sizeof(w[0]));
    state.ResumeTiming();
    fftwf_plan plan = fftwf_plan_dft_3d(N, N, N, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_FFTW_Plan_Execute)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Fourier_Synthesis(benchmark::State& state) {
  Fourier_Run::Fourier_Job job = Job();
  for (auto _ : state) {
    Fourier_Run::Fourier_Synthesis(job);
    benchmark::DoNotOptimize(job.Rho.values.data());
  }
  state.counters["refl_used"] = job.Refl_Used;
  state.counters["rho_max"] = job.Rho_Max;
}
BENCHMARK(BM_Fourier_Synthesis)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same coefficient grid as the synthesis stores it, handed to numpy.
void BM_Numpy_Ifftn(benchmark::State& state) {
  Fourier_Run::Fourier_Job job = Job();
  Fourier_Run::Fourier_Synthesis(job);
  // The sum of squares of the map without F000/V, as numpy's is.
  const double d = job.F000 / job.Cell.volume;
  double ours = 0;
  for (float v : job.Rho.values) ours += (v - d) * (v - d);
  // Rebuild the stored cells: the synthesis's coefficients by operator in
  // one half of reciprocal space, every index but the origin twice (for
  // its Friedel mate; no index of these data lies beyond half the grid).
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_fourier_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "grid.bin").string(), output = (dir / "numpy.out").string();
  {
    std::vector<Fourier_Fft::Complex> w(static_cast<std::size_t>(N) * N * N);
    const float c = 1.0f / job.Cell.volume;
    for (const auto& r : job.Refl) {
      for (const auto& op : job.SpG.Operators) {
        const auto& R = op.Rotation;
        int hp = r.Hkl[0] * R[0][0] + r.Hkl[1] * R[1][0] + r.Hkl[2] * R[2][0];
        int kp = r.Hkl[0] * R[0][1] + r.Hkl[1] * R[1][1] + r.Hkl[2] * R[2][1];
        int lp = r.Hkl[0] * R[0][2] + r.Hkl[1] * R[1][2] + r.Hkl[2] * R[2][2];
        const double psi = -6.283185307179586 * (r.Hkl[0] * op.Translation[0] +
                                                 r.Hkl[1] * op.Translation[1] +
                                                 r.Hkl[2] * op.Translation[2]);
        Fourier_Fft::Complex f = c * Fourier_Fft::Complex(r.A_Syn, r.B_Syn) *
                                 Fourier_Fft::Complex(static_cast<float>(std::cos(psi)),
                                                      static_cast<float>(std::sin(psi)));
        if (lp < 0 || (lp == 0 && hp < 0) || (lp == 0 && hp == 0 && kp < 0)) {
          hp = -hp, kp = -kp, lp = -lp;
          f = std::conj(f);
        }
        if (hp != 0 || kp != 0 || lp != 0) f *= 2.0f;
        w[static_cast<std::size_t>(Fourier_Run::Wrap_Index(hp, N)) +
          N * (static_cast<std::size_t>(Fourier_Run::Wrap_Index(kp, N)) +
               N * static_cast<std::size_t>(Fourier_Run::Wrap_Index(lp, N)))] = f;
      }
    }
    std::vector<std::int32_t> out = {N, N, N, 0};
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (w[i] == Fourier_Fft::Complex(0, 0)) continue;
      float re = w[i].real(), im = w[i].imag();
      std::int32_t a, b;
      std::memcpy(&a, &re, 4);
      std::memcpy(&b, &im, 4);
      out.insert(out.end(), {static_cast<std::int32_t>(i), a, b});
      ++out[3];
    }
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()),
               static_cast<std::streamsize>(out.size() * sizeof(out[0])));
  }
  Bench::Run_Numpy_Reference(
      state,
      {"/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/fourier_ifftn_numpy.py", input,
       "3", output},
      output, "points", ours);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Numpy_Ifftn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The map's own transform on an n^3 grid: the real part of the backward
// sum, as the synthesis runs it.
void BM_Map_Transform(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Fourier_Fft::Complex> w = Coefficient_Grid(n);
  std::vector<float> rho(w.size());
  for (auto _ : state) {
    int status = 1;
    Fourier_Fft::Fft_Real_Part(w, n, n, n, rho, status);
    benchmark::DoNotOptimize(rho.data());
  }
}
BENCHMARK(BM_Map_Transform)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Writes of a new file map.vts in a directory of its own, timed by `state`
// (the file of the last iteration is removed outside the timing): `write`
// (the file's name without ".vts") returns false when it failed.
template <class Write>
void Time_New_Files(benchmark::State& state, const Write& write) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_fourier_vtk_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string name = (dir / "map").string();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(name + ".vts");
    state.ResumeTiming();
    if (!write(name)) {
      state.SkipWithError("the file was not written");
      break;
    }
  }
  std::error_code ec;
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(name + ".vts", ec)) / 1e6;
  std::filesystem::remove_all(dir);
}

// The VTK grid file of that map over the whole cell, as the program writes
// it at the end of its run.  Wall time: the writer makes points on a helper
// thread.
void BM_Vtk_Grid_Write(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Fourier_Fft::Complex> w = Coefficient_Grid(n);
  std::vector<float> rho(w.size());
  int status = 1;
  Fourier_Fft::Fft_Real_Part(w, n, n, n, rho, status);
  const Fourier_Run::Fourier_Job job = Job();
  Time_New_Files(state, [&](const std::string& name) {
    return ORBX_Viewer_Files::Write_Vtk_Grid(rho, n, n, n, job.Cell, 0, 1, 0, 1, 0, 1, name);
  });
}
BENCHMARK(BM_Vtk_Grid_Write)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// The floor of that writer: as many bytes, ready in memory, through the
// same file layer (a temporary file renamed over the old one) in one write.
void BM_Vtk_Grid_Bytes_Floor(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<std::byte> bytes(16 * n * n * n + 1000, std::byte{0x5a});
  Time_New_Files(state, [&](const std::string& name) {
    return File_Units::Write_Replacing(
               name + ".vts", [&](int unit) { return File_Units::Write_Bytes(unit, bytes) == 0; },
               File_Units::Form::Unformatted) == File_Units::Replace_Status::Replaced;
  });
}
BENCHMARK(BM_Vtk_Grid_Bytes_Floor)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
