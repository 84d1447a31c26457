// The Fourier program's map of a P 21/c structure on a 256^3 grid from
// 30 000 reflections: the three-dimensional transform beside a plain FFTW
// plan and execute of the same grid (single precision, FFTW_ESTIMATE, in
// place), and the whole density stage (coefficients, transform, map,
// statistics) beside numpy.fft.ifftn of the same coefficient grid with the
// map's statistics (bench/fourier_ifftn_numpy.py, timed inside Python), all
// in the same run.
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
std::vector<Fourier_Fft::Complex> Coefficient_Grid() {
  std::vector<Fourier_Fft::Complex> w(static_cast<std::size_t>(N) * N * N);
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

}  // namespace
