// The density of a run: the synthesis by FFT, or a density block read from
// a file and completed by symmetry.
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fourier_fft.h"
#include "fourier_job.h"
#include "fourier_program_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Fourier_Run {

namespace {

using Fourier_Fft::Complex;

void Fail(Fourier_Job& job, std::string_view text) { Stage_Error(job, text); }

void Statistics(Fourier_Job& job) {
  ORBX_Density_Grids::Map_Statistics(job.Rho, job.Rho_Max, job.Rho_Min, job.Rho_Mean,
                                     job.Rho_Sigma);
}

}  // namespace

std::string_view Synthesis_Name(int type) {
  static constexpr std::string_view Names[] = {"Fourier Fo     ", "Fourier Fc     ",
                                               "Differ. (Fo-Fc)", "Patterson (Fo) ",
                                               "Patterson (Fc) ", "Fourier (A,B)  ",
                                               "Fourier (A,B)  "};
  return type >= 1 && type <= 7 ? Names[type - 1] : std::string_view{};
}

int Wrap_Index(int i, int n) {
  if (i < 0) return ((i + 1) % n) + n - 1;
  if (i >= n) return i % n;
  return i;
}

void Set_Synthesis_Coefficients(Fourier_Job& job) {
  constexpr double To_Radians = 3.14159265358979323846 / 180.0;
  for (Fourier_Reflection& r : job.Refl) {
    const double phi = static_cast<double>(r.Phase) * To_Radians;
    const float c = static_cast<float>(std::cos(phi));
    const float s = static_cast<float>(std::sin(phi));
    switch (job.Synthesis_Type) {
      case 1: r.A_Syn = r.Weight * r.Fo * c; r.B_Syn = r.Weight * r.Fo * s; break;
      case 2: r.A_Syn = r.Weight * r.Fc * c; r.B_Syn = r.Weight * r.Fc * s; break;
      case 3: r.A_Syn = (r.Fo - r.Fc) * c; r.B_Syn = (r.Fo - r.Fc) * s; break;
      case 4: r.A_Syn = r.Fo * r.Fo; r.B_Syn = 0.0f; break;
      case 5: r.A_Syn = r.Fc * r.Fc; r.B_Syn = 0.0f; break;
      case 6:
      case 7: r.A_Syn = r.A; r.B_Syn = r.B; break;
      default: break;
    }
  }
}

namespace {

// The coefficients of a synthesis by their index, one per index of one
// half of reciprocal space (l > 0, or l = 0 and h > 0, or l = h = 0 and
// k >= 0); an index given again keeps the last value.  The map is the sum
// over the whole of reciprocal space, F(-h) being the conjugate of F(h):
// its real part is that of the half's sum with every index but (0, 0, 0)
// counted twice.  An index whose every component lies strictly within half
// the grid has a cell of its own (the cells of such indices are all
// different), so it is written into the grid at once; any other shares its
// cell with other indices, whose terms the grid must add: those are kept
// aside by their index and added at the end.
class Half_Space_Coefficients {
 public:
  Half_Space_Coefficients(std::vector<Complex>& grid, int nx, int ny, int nz)
      : grid_(grid), n_{nx, ny, nz} {}

  void Put(std::array<int, 3> h, Complex f) {
    bool own_cell = true;
    for (int d = 0; d < 3; ++d) own_cell = own_cell && 2 * std::abs(h[d]) < n_[d];
    if (!own_cell) {
      aside_[h] = f;
      return;
    }
    const bool origin = h[0] == 0 && h[1] == 0 && h[2] == 0;
    grid_[Cell(h)] = origin ? f : 2.0f * f;
  }

  // Adds the indices kept aside into their cells.
  void Finish() {
    for (const auto& [h, f] : aside_) grid_[Cell(h)] += 2.0f * f;
    aside_.clear();
  }

 private:
  std::size_t Cell(const std::array<int, 3>& h) const {
    const auto n = [&](int d) { return static_cast<std::size_t>(n_[d]); };
    const auto at = [&](int d) { return static_cast<std::size_t>(Wrap_Index(h[d], n_[d])); };
    return at(0) + n(0) * (at(1) + n(1) * at(2));
  }

  std::vector<Complex>& grid_;
  std::array<int, 3> n_;
  std::map<std::array<int, 3>, Complex> aside_;
};

}  // namespace

void Fourier_Synthesis(Fourier_Job& job) {
  job.Run_Error = false;
  job.Refl_Used = 0;
  const auto [nx, ny, nz] = job.Grid;
  job.Map_Lim = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  if (nx < 1 || ny < 1 || nz < 1 || nx > Max_Grid || ny > Max_Grid || nz > Max_Grid) {
    Fail(job, "Grid dimensions not possible for the FFT");
    return;
  }
  job.Map_Step = {1.0f / static_cast<float>(nx), 1.0f / static_cast<float>(ny),
                  1.0f / static_cast<float>(nz)};
  Set_Synthesis_Coefficients(job);
  const std::size_t npoints =
      static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
  std::vector<Complex> w;
  try {
    job.Rho = ORBX_Density_Grids::Map_Values(nx, ny, nz);
  } catch (const std::bad_alloc&) {
    job.Rho = ORBX_Density_Grids::Map_Values{};
    Fail(job, "Allocating memory for RHO array");
    return;
  }
  try {
    w.assign(npoints, Complex(0.0f, 0.0f));
  } catch (const std::bad_alloc&) {
    Fail(job, "Allocating memory for Re[RHO]");
    return;
  }
  // A Patterson's coefficients are the squared moduli, the same for every
  // index of the Laue class: no phase goes with an operator's translation,
  // and its origin term is F(000) squared.
  const bool patterson = job.Synthesis_Type == 4 || job.Synthesis_Type == 5;
  const float c = 1.0f / job.Cell.volume;
  const float d = (patterson ? job.F000 * job.F000 : job.F000) / job.Cell.volume;
  Half_Space_Coefficients coefficients(w, nx, ny, nz);
  bool any = false;
  constexpr double Two_Pi = 6.28318530717958647692;
  for (const Fourier_Reflection& r : job.Refl) {
    if (!(job.S_Min <= r.S && r.S <= job.S_Max && r.Sigma * job.Sigma_Cut <= r.Fo)) continue;
    ++job.Refl_Used;
    any = true;
    const float a = c * r.A_Syn, b = c * r.B_Syn;
    const auto [h, k, l] = r.Hkl;
    for (const auto& op : job.SpG.Operators) {
      const auto& R = op.Rotation;
      std::array<int, 3> hp = {h * R[0][0] + k * R[1][0] + l * R[2][0],
                               h * R[0][1] + k * R[1][1] + l * R[2][1],
                               h * R[0][2] + k * R[1][2] + l * R[2][2]};
      // F(hR) = F(h) exp(-2 pi i h.t) for the operator (R, t).
      float re = a, im = b;
      if (!patterson) {
        const float psi = static_cast<float>(
            -Two_Pi * (h * static_cast<double>(op.Translation[0]) +
                       k * static_cast<double>(op.Translation[1]) +
                       l * static_cast<double>(op.Translation[2])));
        const float cp = std::cos(psi), sp = std::sin(psi);
        re = a * cp - b * sp;
        im = a * sp + b * cp;
      }
      if (hp[2] < 0 || (hp[2] == 0 && hp[0] < 0) || (hp[2] == 0 && hp[0] == 0 && hp[1] < 0)) {
        for (int& v : hp) v = -v;
        im = -im;
      }
      coefficients.Put(hp, Complex(re, im));
    }
  }
  coefficients.Finish();
  // The density is the real part of the unscaled backward transform of W
  // (N times Fft_Pass_Driver's mode -1): the real part alone is transformed.
  int status = 0;
  Fourier_Fft::Fft_Real_Part(w, nx, ny, nz, job.Rho.values, status);
  std::vector<Complex>().swap(w);
  const float dd = any ? d : 0.0f;
  float* rho = job.Rho.values.data();
  for (std::size_t i = 0; i < npoints; ++i) rho[i] = (rho[i] + dd) * job.Scale;
  Statistics(job);
}

namespace {

// One line of the density file, or a message naming the file and line.
bool Next_Line(Fourier_Job& job, int& line_number, std::string& line) {
  ++line_number;
  if (File_Units::Read_Line(Mem_Unit, line) == 0) return true;
  Fail(job, "Reading the density file " + job.Mem_Name + ": line " + std::to_string(line_number) +
                " is missing");
  return false;
}

bool Bad_Line(Fourier_Job& job, int line_number) {
  Fail(job, "Reading the density file " + job.Mem_Name + ": wrong numbers in line " +
                std::to_string(line_number));
  return false;
}

// A real of a fixed-width field (a blank field is not a number).
bool Field_Value(std::string_view line, std::size_t start, std::size_t width, float& value) {
  if (start >= line.size()) return false;
  const std::string field(ORBX_Kit::Trim(line.substr(start, width)));
  if (field.empty()) return false;
  char* end = nullptr;
  value = std::strtof(field.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

}  // namespace

void Read_Mem_Density(Fourier_Job& job) {
  job.Run_Error = false;
  File_Units::Open_Options o;
  o.status = File_Units::Status::Old;
  o.action = File_Units::Action::Read;
  if (File_Units::Open(Mem_Unit, job.Mem_Name, o) != 0) {
    Fail(job, "Opening the density file: " + job.Mem_Name);
    return;
  }
  auto finish = [&] { File_Units::Close(Mem_Unit); };
  std::string line;
  int ln = 0;
  std::array<int, 3> block{};
  if (!Next_Line(job, ln, line) || !Next_Line(job, ln, line)) return finish();
  if (Format_IO::Read(line, "(3i4)", block[0], block[1], block[2]) != 0) {
    Bad_Line(job, ln);
    return finish();
  }
  for (int d = 0; d < 3; ++d) {
    if (!Next_Line(job, ln, line)) return finish();
    if (!Field_Value(line, 0, 6, job.Map_Lim[2 * d]) ||
        !Field_Value(line, 6, 6, job.Map_Lim[2 * d + 1])) {
      Bad_Line(job, ln);
      return finish();
    }
  }
  std::array<int, 3> mult{1, 1, 1};
  bool expand = false;
  for (int d = 0; d < 3; ++d) {
    const float high = job.Map_Lim[2 * d + 1];
    if (!(high > 0.0f)) {
      Fail(job, "The density file " + job.Mem_Name + " gives a high limit that is not positive");
      return finish();
    }
    if (high < 1.0f) expand = true;
  }
  std::array<int, 3> full{};
  std::int64_t total = 1;
  for (int d = 0; d < 3; ++d) {
    if (expand) {
      const double copies = 1.0 / static_cast<double>(job.Map_Lim[2 * d + 1]);
      if (copies > 192.5) {
        Fail(job, "The density block of " + job.Mem_Name + " does not fit a map grid");
        return finish();
      }
      mult[d] = static_cast<int>(std::lround(copies));
      job.Map_Lim[2 * d + 1] = 1.0f;
    }
    if (block[d] < 1 || mult[d] < 1 ||
        static_cast<std::int64_t>(block[d]) * mult[d] > Max_Grid) {
      Fail(job, "The density block of " + job.Mem_Name + " does not fit a map grid");
      return finish();
    }
    full[d] = block[d] * mult[d];
    total *= full[d];
  }
  // No group has more than 192 operators: a block smaller than 1/192 of
  // the cell cannot be completed by symmetry.
  if (total > (std::int64_t{1} << 28) || static_cast<std::int64_t>(mult[0]) * mult[1] * mult[2] > 192) {
    Fail(job, "The density block of " + job.Mem_Name + " does not fit a map grid");
    return finish();
  }
  // Each value takes a field of 10 characters: a file too short for its
  // block is refused before the map is allocated for it.
  const std::int64_t block_values = static_cast<std::int64_t>(block[0]) * block[1] * block[2];
  std::error_code ec;
  const auto file_size = std::filesystem::file_size(job.Mem_Name, ec);
  if (!ec && static_cast<std::uint64_t>(block_values) * 10 > file_size) {
    Fail(job, "The density file " + job.Mem_Name + " is shorter than its block of " +
                  std::to_string(block_values) + " values");
    return finish();
  }
  for (int d = 0; d < 3; ++d) job.Map_Step[d] = 1.0f / static_cast<float>(full[d]);
  try {
    job.Rho = ORBX_Density_Grids::Map_Values(full[0], full[1], full[2]);
  } catch (const std::bad_alloc&) {
    job.Rho = ORBX_Density_Grids::Map_Values{};
    Fail(job, "Allocating memory for RHO array");
    return finish();
  }
  std::vector<char> mask(job.Rho.values.size(), 0);
  if (!Next_Line(job, ln, line)) return finish();
  const std::int64_t count = block_values;
  std::int64_t got = 0;
  while (got < count) {
    if (!Next_Line(job, ln, line)) return finish();
    for (int f = 0; f < 8 && got < count; ++f, ++got) {
      float value = 0.0f;
      if (!Field_Value(line, static_cast<std::size_t>(10 * f), 10, value)) {
        Bad_Line(job, ln);
        return finish();
      }
      const int i = static_cast<int>(got % block[0]) + 1;
      const int j = static_cast<int>((got / block[0]) % block[1]) + 1;
      const int k = static_cast<int>(got / (static_cast<std::int64_t>(block[0]) * block[1])) + 1;
      job.Rho(i, j, k) = value;
      mask[job.Rho.index(i, j, k)] = 1;
    }
  }
  finish();
  if (expand) {
    std::vector<ORBX_Space_Groups::Real_Vector3> orbit;
    for (int i = 1; i <= block[0]; ++i)
      for (int j = 1; j <= block[1]; ++j)
        for (int k = 1; k <= block[2]; ++k) {
          const ORBX_Space_Groups::Real_Vector3 x = {
              static_cast<float>(i - 1) * job.Map_Step[0], static_cast<float>(j - 1) * job.Map_Step[1],
              static_cast<float>(k - 1) * job.Map_Step[2]};
          int m = 0;
          ORBX_Space_Groups::Point_Orbit(x, job.SpG, m, orbit);
          for (int p = 1; p < m && p < static_cast<int>(orbit.size()); ++p) {
            std::array<int, 3> q{};
            for (int d = 0; d < 3; ++d)
              q[d] = static_cast<int>(std::lround(orbit[static_cast<std::size_t>(p)][d] /
                                                  job.Map_Step[d])) + 1;
            if (q[0] < 1 || q[0] > full[0] || q[1] < 1 || q[1] > full[1] || q[2] < 1 ||
                q[2] > full[2])
              continue;
            const std::size_t at = job.Rho.index(q[0], q[1], q[2]);
            if (mask[at]) continue;
            mask[at] = 1;
            job.Rho.values[at] = job.Rho(i, j, k);
          }
        }
  }
  job.Grid = full;
  Statistics(job);
}

}  // namespace Fourier_Run
