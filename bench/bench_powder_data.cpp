// Reading 100 000-point powder patterns: the free format (ten intensities a
// line) and the XYSigma format (x, y, sigma a line, as its writer writes
// them), through Read_Pattern_File; and a 1 000 000-point XYSigma file
// beside numpy.loadtxt and beside a plain std::from_chars loop over the
// same file in memory (the floor of any reader of it).  Beside each, in the same run and on
// the same file: numpy.loadtxt timed inside Python by
// bench/powder_loadtxt_numpy.py (median of its repeats; the Python start-up
// is not counted), and the raw reading speed of the layers below the
// readers (File_Units lines decoded by Format_IO, list-directed for the
// free format, by the writer's (3f14.5) layout for XYSigma).
//
// Figures and ratios are in the notes of the change that brought them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "loadtxt_reference.h"
#include "os/os.h"
#include "reflections_patterns/orbx_powder_data.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace {

namespace pd = ORBX_Powder_Data;

constexpr int Points = 100000;

float intensity(int i) {
  return 1000.0f + 800.0f * std::sin(0.01f * static_cast<float>(i)) +
         static_cast<float>((i * 7919) % 97);
}

std::string path_of(const char* name) {
  return OS::Join_Path(OS::Temporary_Directory(),
                       "orbx_bench_" + std::to_string(::getpid()) + "_" + name);
}

// The two files, written once by the library's own writers.
const std::string& free_file() {
  static const std::string path = [] {
    const std::string p = path_of("free.dat");
    pd::Diffraction_Pattern q;
    pd::Allocate_Pattern_Arrays(q, Points);
    q.Xmin = 5.0f;
    q.Step = 0.001f;
    q.Xmax = q.Xmin + static_cast<float>(Points - 1) * q.Step;
    q.Title = "benchmark pattern";
    for (int i = 0; i < Points; ++i) q.Y[i] = std::round(intensity(i));
    pd::Write_Pattern_Free(p, q);
    return p;
  }();
  return path;
}

void write_xysigma(const std::string& p, int points, float step) {
  pd::Diffraction_Pattern q;
  pd::Allocate_Pattern_Arrays(q, points);
  q.Title = "benchmark pattern";
  q.Scat_Var = "2theta";
  q.Constant_Step = true;
  for (int i = 0; i < points; ++i) {
    q.X[i] = 5.0f + step * static_cast<float>(i);
    q.Y[i] = intensity(i);
    q.Sigma[i] = q.Y[i];
  }
  pd::Write_Pattern_XYSigma(p, q);
}

const std::string& xysigma_file() {
  static const std::string path = [] {
    const std::string p = path_of("xysigma.xys");
    write_xysigma(p, Points, 0.001f);
    return p;
  }();
  return path;
}

constexpr int Million = 1000000;

const std::string& xysigma_1m_file() {
  static const std::string path = [] {
    const std::string p = path_of("xysigma_1m.xys");
    write_xysigma(p, Million, 0.0001f);
    return p;
  }();
  return path;
}

// One reading of a whole file per iteration; mode absent for the free format.
void BM_Read_Pattern_File(benchmark::State& state, const std::string& (*file)(), const char* mode) {
  const std::string& name = file();
  pd::Diffraction_Pattern p;
  for (auto _ : state) {
    if (*mode)
      pd::Read_Pattern_File(name, p, mode);
    else
      pd::Read_Pattern_File(name, p);
    if (pd::Pattern_Error || p.Npts != Points) state.SkipWithError("the file was not read");
    benchmark::DoNotOptimize(p.Y.data());
  }
}
BENCHMARK_CAPTURE(BM_Read_Pattern_File, Free_100k, free_file, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read_Pattern_File, XYSigma_100k, xysigma_file, "XYSIGMA")
    ->Unit(benchmark::kMillisecond);

void BM_Read_XYSigma_1M(benchmark::State& state) {
  const std::string& name = xysigma_1m_file();
  pd::Diffraction_Pattern p;
  for (auto _ : state) {
    pd::Read_Pattern_File(name, p, "XYSIGMA");
    if (pd::Pattern_Error || p.Npts != Million) state.SkipWithError("the file was not read");
    benchmark::DoNotOptimize(p.Y.data());
  }
}
BENCHMARK(BM_Read_XYSigma_1M)->Unit(benchmark::kMillisecond);

// The floor: the whole file read at once, each line after the head split at
// its blanks and its three numbers converted by std::from_chars.
void BM_From_Chars_Loop_XYSigma_1M(benchmark::State& state) {
  const std::string& name = xysigma_1m_file();
  std::vector<float> x(Million), y(Million), s(Million);
  for (auto _ : state) {
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    std::size_t at = 0, n = 0;
    int line = 0;
    while (at < text.size() && n < static_cast<std::size_t>(Million)) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      if (++line > 6 && text[at] != '!') {
        const char* p = text.data() + at;
        const char* e = text.data() + end;
        float* v[3] = {&x[n], &y[n], &s[n]};
        for (float* f : v) {
          while (p < e && *p == ' ') ++p;
          p = std::from_chars(p, e, *f).ptr;
        }
        ++n;
      }
      at = end + 1;
    }
    if (n != static_cast<std::size_t>(Million)) state.SkipWithError("the file was not read");
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_From_Chars_Loop_XYSigma_1M)->Unit(benchmark::kMillisecond);

// The lines of a file through File_Units, each decoded by decode(line).
template <class Decode>
void read_lines(const std::string& file, Decode decode) {
  const int unit = File_Units::Free_Unit();
  File_Units::Open(unit, file,
                   {.status = File_Units::Status::Old, .action = File_Units::Action::Read});
  std::string line;
  while (File_Units::Read_Line(unit, line) == 0) decode(line);
  File_Units::Close(unit);
}

void BM_Format_IO_Raw_Free_100k(benchmark::State& state) {
  const std::string& file = free_file();
  std::vector<float> y(Points);
  for (auto _ : state) {
    std::size_t n = 0;
    bool head = true;
    read_lines(file, [&](const std::string& line) {
      if (head) {
        head = false;
        return;
      }
      float* v = y.data() + n;
      Format_IO::Read_List(line, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
      n += 10;
    });
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_Format_IO_Raw_Free_100k)->Unit(benchmark::kMillisecond);

void BM_Format_IO_Raw_XYSigma_100k(benchmark::State& state) {
  const std::string& file = xysigma_file();
  std::vector<float> x(Points), y(Points), s(Points);
  const Format_IO::Format_Handle layout = Format_IO::Parse("(3f14.5)");
  for (auto _ : state) {
    std::size_t n = 0, line_number = 0;
    read_lines(file, [&](const std::string& line) {
      if (++line_number <= 9) return;  // the head of the file
      const Format_IO::In_Item items[] = {{Format_IO::In_Item::Kind::Real4, &x[n]},
                                          {Format_IO::In_Item::Kind::Real4, &y[n]},
                                          {Format_IO::In_Item::Kind::Real4, &s[n]}};
      const std::string_view rec[1] = {line};
      Format_IO::Read_Records(rec, layout, items);
      ++n;
    });
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_Format_IO_Raw_XYSigma_100k)->Unit(benchmark::kMillisecond);

// One call of the helper per iteration; its median is the iteration time.
void BM_Numpy_Loadtxt(benchmark::State& state, const char* kind, const std::string& (*file_of)()) {
  const std::string& file = file_of();
  const std::string script = std::string(ORBX_SOURCE_DIR) + "/bench/powder_loadtxt_numpy.py";
  const std::string output = path_of("numpy.out");
  Bench::Run_Loadtxt(state, {"/usr/bin/python3", script, kind, file, "7", output}, output);
}
BENCHMARK_CAPTURE(BM_Numpy_Loadtxt, Free_100k, "free", free_file)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Numpy_Loadtxt, XYSigma_100k, "xysigma", xysigma_file)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Numpy_Loadtxt, XYSigma_1M, "xysigma", xysigma_1m_file)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The files go when the run ends.
struct Remove_Files {
  ~Remove_Files() {
    std::remove(path_of("free.dat").c_str());
    std::remove(path_of("xysigma.xys").c_str());
    std::remove(path_of("xysigma_1m.xys").c_str());
  }
} remove_files;

}  // namespace
