// Formatted I/O speed: one million F12.5 values written and one million
// F12.5 fields read, one call per value and one call for the whole array;
// the profile file's lines beside a plain std::to_chars writer of the same
// bytes (see BM_Write_Profile_Lines).
//
// Measured on the development machine (RelWithDebInfo, g++ 12; shared
// machine, figures of three or more runs), against gfortran 12 -O2 doing the
// same internal writes and reads (tools/format_golden/timing.sh, best of 5):
//                                      gfortran          Format_IO
//   write 1e6 F12.5, one call each    1088-1308 ms      137-209 ms
//   read  1e6 F12.5, one call each     766-795 ms        77-89 ms
//   write 1e6 F12.5, one array call    469-548 ms       144-203 ms
//   read  1e6 F12.5, one array call    180-185 ms        55-61 ms
//
// The profile file's 500 000 lines (five runs of each, interleaved, one
// core; the machine at load 45 on 15 cores, medians): Format_IO 250 ms,
// the std::to_chars writer 238 ms (1.31x, per run 0.92x to 2.36x); before
// the quick F digits and unset item storage Format_IO took 388 ms, 2.16x
// its to_chars writer.  Instructions a line (callgrind, one call of each):
// Format_IO 4 100, before 6 030; the to_chars writer 3 300.  With the
// fields appended at the end of the text (no blank padding first) and the
// items of one-item arguments made in place: Format_IO 3 344 a line.
#include "text_math/format_io.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int N = 1000000;

const std::vector<double>& values() {
  static const std::vector<double> x = [] {
    std::vector<double> v(N);
    for (int i = 0; i < N; ++i) v[i] = std::fmod(i * 0.618033988749895, 1.0) * 2000.0 - 1000.0;
    return v;
  }();
  return x;
}

const std::vector<std::string>& fields() {
  static const std::vector<std::string> f = [] {
    std::vector<std::string> v;
    v.reserve(N);
    for (double x : values()) v.push_back(Format_IO::Write("(f12.5)", x));
    return v;
  }();
  return f;
}

void BM_Write_F12_5_Per_Value(benchmark::State& state) {
  const auto& x = values();
  std::vector<std::string> out(N);
  for (auto _ : state) {
    for (int i = 0; i < N; ++i) out[i] = Format_IO::Write("(f12.5)", x[i]);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Read_F12_5_Per_Value(benchmark::State& state) {
  const auto& f = fields();
  std::vector<double> y(N);
  for (auto _ : state) {
    for (int i = 0; i < N; ++i) Format_IO::Read(f[i], "(f12.5)", y[i]);
    benchmark::DoNotOptimize(y.data());
  }
}

void BM_Write_F12_5_Array(benchmark::State& state) {
  const auto& x = values();
  std::vector<Format_IO::Out_Item> items;
  items.reserve(N);
  for (double v : x) items.push_back({Format_IO::Out_Item::Kind::Real8, 0, v, {}});
  Format_IO::Format_Handle h = Format_IO::Parse("(f12.5)");
  for (auto _ : state) {
    auto recs = Format_IO::Write_Records(h, items);
    benchmark::DoNotOptimize(recs.data());
  }
}

void BM_Read_F12_5_Array(benchmark::State& state) {
  const auto& f = fields();
  std::vector<std::string_view> recs(f.begin(), f.end());
  std::vector<double> y(N);
  std::vector<Format_IO::In_Item> items;
  items.reserve(N);
  for (double& v : y) items.push_back({Format_IO::In_Item::Kind::Real8, &v});
  Format_IO::Format_Handle h = Format_IO::Parse("(f12.5)");
  for (auto _ : state) {
    int ios = Format_IO::Read_Records(recs, h, items);
    benchmark::DoNotOptimize(ios);
  }
}

// The profile file's lines: 500 000 lines of "(f12.4,4(a,f8.2))" (a
// position, a tab before each of four intensities) appended to one text by
// a parsed format, and the same bytes by a plain std::to_chars writer (the
// reference: the least a writer of these lines can do).
struct Profile_Point {
  float x, y, yc, d, b;
};
const std::vector<Profile_Point>& profile_points() {
  static const std::vector<Profile_Point> p = [] {
    std::vector<Profile_Point> v;
    for (int i = 0; i < 500000; ++i) {
      const float x = 10.0f + 0.0002f * static_cast<float>(i);
      const float y = 50.0f + 9000.0f * std::abs(std::sin(0.37f * x)) * std::exp(-0.02f * x);
      v.push_back({x, y, y * 0.98f + 3.0f, 0.02f * y - 2500.0f, 40.0f + 0.1f * x});
    }
    return v;
  }();
  return p;
}

std::string profile_lines_format_io() {
  const Format_IO::Format_Handle h = Format_IO::Parse("(f12.4,4(a,f8.2))");
  std::string out;
  out.reserve(profile_points().size() * 50);
  for (const Profile_Point& q : profile_points()) {
    Format_IO::Append(out, h, q.x, "\t", q.y, "\t", q.yc, "\t", q.d, "\t", q.b);
    out += '\n';
  }
  return out;
}

std::string profile_lines_to_chars() {
  std::string out;
  out.resize(profile_points().size() * 50);
  char* p = out.data();
  const auto field = [&](float v, int w, int d) {
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v),
                                 std::chars_format::fixed, d);
    const int n = static_cast<int>(r.ptr - buf);
    std::memset(p, ' ', static_cast<std::size_t>(w - n));
    std::memcpy(p + (w - n), buf, static_cast<std::size_t>(n));
    p += w;
  };
  for (const Profile_Point& q : profile_points()) {
    field(q.x, 12, 4);
    for (float v : {q.y, q.yc, q.d, q.b}) {
      *p++ = '\t';
      field(v, 8, 2);
    }
    *p++ = '\n';
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

void BM_Write_Profile_Lines(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(profile_lines_format_io());
  if (profile_lines_format_io() != profile_lines_to_chars())
    state.SkipWithError("the two writers differ");
}

void BM_Write_Profile_Lines_To_Chars(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(profile_lines_to_chars());
}

}  // namespace

BENCHMARK(BM_Write_Profile_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Profile_Lines_To_Chars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_F12_5_Per_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_F12_5_Per_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_F12_5_Array)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_F12_5_Array)->Unit(benchmark::kMillisecond);
