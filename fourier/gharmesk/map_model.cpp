// The loaded map: arrays, closed box grid, binary and ASCII map readers and
// the section text.
#include "fourier/gharmesk/map_model.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "structure_files/orbx_structure_input.h"
#include "fourier/fourier/fourier_map_file.h"
#include "fourier/gharmesk/control_file.h"
#include "fourier/gharmesk/sections.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace GHarmesk {

namespace {

// The same tolerance is used for fractional coordinates and for cell angles in degrees, so
// changing it moves both kinds of test.
constexpr float Tol = 1.0e-4f;

// The two neighbouring planes (from 1) and the fraction between them of a
// fractional coordinate on a periodic axis of n points.
struct Axis_Cell {
  int lower = 1, upper = 1;
  float fraction = 0.0f;
};
// Scans the n intervals for the one holding u and turns the offset into a fraction. With n = 4, u
// = 0.3 lies between 0.25 and 0.5, giving planes 2 and 3 with fraction 0.2; u = -0.1 becomes 0.9,
// giving planes 4 and 1 with fraction 0.6, so it blends across the cell edge.
Axis_Cell Box_Axis_Cell(float u, int n) {
  // Snapping comes before wrapping, so rounding noise such as -0.00001 becomes 0 instead of
  // 0.99999.
  if (std::fabs(u) <= Tol) u = 0.0f;
  else if (std::fabs(u - 1.0f) <= Tol) u = 1.0f;
  else if (u < 0.0f || u > 1.0f) u -= std::floor(u);
  int p = n + 1;
  for (int q = 1; q <= n; ++q) {
    const float lo = static_cast<float>(q - 1) / static_cast<float>(n);
    const float hi = static_cast<float>(q) / static_cast<float>(n);
    // A point exactly on an upper edge belongs to the interval below it: with n = 4, u = 0.25
    // gives planes 1 and 2 with fraction 1, which puts the whole weight on plane 2.
    if (std::fabs(lo - u) <= Tol || (lo < u && u <= hi)) {
      p = q;
      break;
    }
  }
  // The modulus n + 1 leaves planes 1 to n as they are and sends plane n + 1 back to plane 1.
  const int m = n + 1;
  auto wrap = [m](int i) {
    const int r = i % m;
    return r == 0 ? 1 : r;
  };
  Axis_Cell c;
  c.lower = wrap(p);
  c.upper = wrap(p + 1);
  c.fraction = (u - static_cast<float>(c.lower - 1) / static_cast<float>(n)) * static_cast<float>(n);
  if (std::fabs(c.fraction) <= Tol) c.fraction = 0.0f;
  return c;
}

}  // namespace

// Reallocates an array only when its size differs, so values already stored in a matching Rho
// survive the call. Negative dimensions count as 0. Rho_Box has one more plane per axis to hold
// the repeated closing face.
void Allocate_Map_Arrays(Loaded_Map& map, const std::array<int, 3>& grid) {
  const int n1 = std::max(grid[0], 0), n2 = std::max(grid[1], 0), n3 = std::max(grid[2], 0);
  if (map.Rho.nx != n1 || map.Rho.ny != n2 || map.Rho.nz != n3 ||
      map.Rho.values.size() != static_cast<std::size_t>(n1) * n2 * n3)
    map.Rho = ORBX_Density_Grids::Map_Values(n1, n2, n3);
  if (map.Rho_Box.nx != n1 + 1 || map.Rho_Box.ny != n2 + 1 || map.Rho_Box.nz != n3 + 1)
    map.Rho_Box = ORBX_Density_Grids::Map_Values(n1 + 1, n2 + 1, n3 + 1);
}

// Fills Rho_Box from Rho, then derives the density range and the oblique flags. Rho, Map_Lim and
// Map_Step must be set beforehand.
void Build_Closed_Grid(Loaded_Map& map, const ORBX_Cell::Cell_Type& cell) {
  const int n1 = map.Rho.nx, n2 = map.Rho.ny, n3 = map.Rho.nz;
  Allocate_Map_Arrays(map, {n1, n2, n3});
  const auto& L = map.Map_Lim;
  // Limits of 0 to 1 on all three axes mean box points coincide with grid points, so values can be
  // copied without interpolation.
  const bool whole = std::fabs(L[0]) <= Tol && std::fabs(L[2]) <= Tol && std::fabs(L[4]) <= Tol &&
                     std::fabs(L[1] - 1.0f) <= Tol && std::fabs(L[3] - 1.0f) <= Tol &&
                     std::fabs(L[5] - 1.0f) <= Tol;
  if (n1 > 0 && n2 > 0 && n3 > 0) {
    if (whole) {
      for (int k = 1; k <= n3 + 1; ++k)
        for (int j = 1; j <= n2 + 1; ++j)
          for (int i = 1; i <= n1 + 1; ++i)
            map.Rho_Box(i, j, k) = map.Rho(i <= n1 ? i : 1, j <= n2 ? j : 1, k <= n3 ? k : 1);
    } else {
      // The planes and fractions of one axis do not depend on the other two indices, so they are
      // worked out once per axis before the triple loop.
      std::vector<Axis_Cell> ca(static_cast<std::size_t>(n1 + 1)), cb(static_cast<std::size_t>(n2 + 1)),
          cc(static_cast<std::size_t>(n3 + 1));
      // Rho is treated here as one full period of n1 points, while the box samples it at the map's
      // own limits and step. With n1 = 4, a lower limit of 0 and a step of 0.125, point i = 2 lies
      // at 0.125, halfway between planes 1 and 2.
      for (int i = 1; i <= n1 + 1; ++i)
        ca[static_cast<std::size_t>(i - 1)] = Box_Axis_Cell(L[0] + static_cast<float>(i - 1) * map.Map_Step[0], n1);
      for (int j = 1; j <= n2 + 1; ++j)
        cb[static_cast<std::size_t>(j - 1)] = Box_Axis_Cell(L[2] + static_cast<float>(j - 1) * map.Map_Step[1], n2);
      for (int k = 1; k <= n3 + 1; ++k)
        cc[static_cast<std::size_t>(k - 1)] = Box_Axis_Cell(L[4] + static_cast<float>(k - 1) * map.Map_Step[2], n3);
      const auto& R = map.Rho;
      for (int k = 1; k <= n3 + 1; ++k) {
        const Axis_Cell& w = cc[static_cast<std::size_t>(k - 1)];
        for (int j = 1; j <= n2 + 1; ++j) {
          const Axis_Cell& v = cb[static_cast<std::size_t>(j - 1)];
          for (int i = 1; i <= n1 + 1; ++i) {
            const Axis_Cell& u = ca[static_cast<std::size_t>(i - 1)];
            // Trilinear blend: first along c, then b, then a, taking eight values of Rho for each
            // box point.
            auto along_c = [&](int a, int b) {
              return (1.0f - w.fraction) * R(a, b, w.lower) + w.fraction * R(a, b, w.upper);
            };
            auto along_b = [&](int a) {
              return (1.0f - v.fraction) * along_c(a, v.lower) + v.fraction * along_c(a, v.upper);
            };
            map.Rho_Box(i, j, k) = (1.0f - u.fraction) * along_b(u.lower) + u.fraction * along_b(u.upper);
          }
        }
      }
    }
  }
  // The range is taken over the closed box and replaces any earlier Rho_Min and Rho_Max; for an
  // interpolated box it is therefore the range of the interpolated values. Mean and sigma are left
  // alone.
  map.Rho_Min = std::numeric_limits<float>::max();
  map.Rho_Max = -std::numeric_limits<float>::max();
  for (float x : map.Rho_Box.values) {
    map.Rho_Min = std::min(map.Rho_Min, x);
    map.Rho_Max = std::max(map.Rho_Max, x);
  }
  // The flags are only raised here, never lowered, so a caller loading a new cell has to clear
  // them first. Flag 0 covers the angle between a and b, flag 1 that between b and c, flag 2 that
  // between c and a, the same order as the section kinds.
  if (std::fabs(cell.angles[2] - 90.0f) > Tol) map.Oblique[0] = 1;
  if (std::fabs(cell.angles[0] - 90.0f) > Tol) map.Oblique[1] = 1;
  if (std::fabs(cell.angles[1] - 90.0f) > Tol) map.Oblique[2] = 1;
}

// Reads into a local map first, so a failed read leaves the session unchanged. On success it
// copies the header into the input data, moves the arrays into the map and rebuilds the closed
// grid.
bool Load_Binary_Map(const std::string& file_name, GHarmesk_Session& s, std::string& message) {
  Fourier_Map_File::Binary_Map bin;
  if (!Fourier_Map_File::Read_Map_Binary(file_name, bin, message)) {
    if (message.empty()) message = "Error reading the binary file";
    message = file_name + ": " + message;
    return false;
  }
  const auto& h = bin.Header;
  Map_Input_Data& d = s.Input;
  d.Title = Trimmed(h.Title);
  // The viewer's Cartesian frame: a along x, b in the x-y plane.
  ORBX_Cell::Build_Cell_Metrics(h.Cell.lengths, h.Cell.angles, d.Cell, "A");
  d.SpG = h.SpG;
  d.Spg_Symbol = Trimmed(h.SpG.HM_Symbol);
  d.Atoms = h.Atoms;
  s.State.Input_File = Trimmed(h.Input_File);
  d.Refl_File = Trimmed(h.Refl_File);
  d.Atoms_File = Trimmed(h.Atoms_File);
  d.Refl_Columns = h.Refl_Columns;
  d.List_Code = h.List_Code;
  d.Dist_Dmin = h.Distances[0];
  d.Dist_Dmax = h.Distances[1];
  d.Angle_Dmax = h.Distances[2];
  d.F000 = h.F000;
  d.Scale = h.Scale;
  d.Fourier_Kind = h.Fourier_Kind;
  d.S_Min = h.S_Min;
  d.S_Max = h.S_Max;
  d.Sigma_Cut = h.Sigma_Cut;
  d.Peak_Count = h.Peak_Count;
  d.Peaks_Active = h.Peak_Count > 0;
  d.Grid = h.Grid;
  Loaded_Map& m = s.Map;
  Allocate_Map_Arrays(m, h.Grid);
  // The density and peaks are moved, not copied; h stays usable because it refers only to the
  // header.
  m.Rho = std::move(bin.Rho);
  m.Rho_Min = h.Rho_Min;
  m.Rho_Max = h.Rho_Max;
  m.Rho_Mean = h.Rho_Mean;
  m.Rho_Sigma = h.Rho_Sigma;
  m.Map_Lim = h.Map_Lim;
  m.Map_Step = h.Map_Step;
  m.Peaks = std::move(bin.Peaks);
  // Needed before Build_Closed_Grid, which would otherwise keep flags raised for the previous
  // cell.
  m.Oblique = {};
  // Runs after density, limits, step and cell are in place, since it reads all of them.
  Build_Closed_Grid(m, d.Cell);
  s.View.Cell_Atoms_Ready = false;
  return true;
}

// Expects a title on the second line, a GRID line somewhere after it, DENSITY_MAP on the very next
// line, then the values. The outputs may be partly filled when it returns false.
bool Parse_Map_Ascii_Lines(const std::vector<std::string>& lines, std::string& title,
                           std::array<int, 3>& grid, std::vector<float>& values,
                           std::string& message) {
  auto head = [&](std::size_t i) { return lines[i].substr(0, std::min<std::size_t>(80, lines[i].size())); };
  if (lines.size() < 2) {
    message = "the map ends before its title line";
    return false;
  }
  title = Trimmed(head(1));
  std::size_t g = 2;
  while (g < lines.size() && ORBX_Kit::Trim_Left(head(g)).substr(0, 4) != "GRID") ++g;
  if (g >= lines.size()) {
    message = "no GRID line";
    return false;
  }
  const std::string where = "line " + std::to_string(g + 1) + ": ";
  const std::string after(ORBX_Kit::Trim_Left(head(g)).substr(4));
  std::array<float, 25> v{};
  std::array<int, 25> iv{};
  int n = 0;
  ORBX_Text::GETNUM(ORBX_Kit::Trim(after), v, iv, n);
  if (n < 3 || iv[0] == 0 || iv[1] == 0 || iv[2] == 0) {
    message = where + "Opening the Ascii File in MAP format (Grid Dimensions)";
    return false;
  }
  // The product is formed in double because three ints can overflow: 2000 x 2000 x 2000 is 8e9. A
  // grid of 512 x 512 x 512 is exactly 2^27 and still passes.
  if (iv[0] < 0 || iv[1] < 0 || iv[2] < 0 ||
      static_cast<double>(iv[0]) * iv[1] * iv[2] > static_cast<double>(1LL << 27)) {
    message = where + "the grid dimensions must be positive and at most 2^27 points";
    return false;
  }
  grid = {iv[0], iv[1], iv[2]};
  // Unlike GRID, this keyword must start in the first column; text after it on the line is
  // ignored.
  if (g + 1 >= lines.size() || lines[g + 1].substr(0, std::min<std::size_t>(11, lines[g + 1].size())) != "DENSITY_MAP") {
    message = "line " + std::to_string(g + 2) + ": Keyword DENSITY_MAP not provided!";
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(grid[0]) * grid[1] * grid[2];
  values.assign(count, 0.0f);
  std::size_t got = 0;
  // Values may be spread over lines in any way and are stored in file order. Reading stops once
  // count is reached, so whatever follows is not examined.
  for (std::size_t i = g + 2; i < lines.size() && got < count; ++i) {
    const std::string& line = lines[i];
    std::size_t p = 0;
    // A run of blanks, commas, tabs or carriage returns is one separator, so "1.0,,2.0" yields two
    // values, not an empty one between them.
    while (p < line.size() && got < count) {
      while (p < line.size() && (line[p] == ' ' || line[p] == ',' || line[p] == '\t' || line[p] == '\r')) ++p;
      if (p >= line.size()) break;
      std::size_t e = p;
      while (e < line.size() && line[e] != ' ' && line[e] != ',' && line[e] != '\t' && line[e] != '\r') ++e;
      const std::string word = line.substr(p, e - p);
      char* end = nullptr;
      errno = 0;
      const float x = std::strtof(word.c_str(), &end);
      // The whole word must be a number: "1.5x" and "1.0D+00" stop early and are rejected, while
      // "nan" and an overflowing "1e99" fail the finite test.
      if (end == nullptr || *end != '\0' || !std::isfinite(x)) {
        message = "line " + std::to_string(i + 1) + ": Error reading the Ascii File in MAP format (data)";
        return false;
      }
      values[got++] = x;
      p = e;
    }
  }
  if (got < count) {
    message = "Error reading the Ascii File in MAP format (data): " + std::to_string(got) +
              " values of " + std::to_string(count);
    return false;
  }
  return true;
}

// Converts the text map to a binary file and then loads that file, so both formats fill the
// session through Load_Binary_Map.
bool Read_Map_Ascii(const std::string& ascii_name, const std::string& bin_name, GHarmesk_Session& s,
                    std::string& message) {
  Map_Input_Data& d = s.Input;
  // The error flag is shared state outside this function, so it is cleared before the call whose
  // result it reports.
  ORBX_Structure_Input::Structure_Input_Error = false;
  ORBX_Structure_Input::Read_Structure_File(ascii_name, d.Cell, d.SpG, d.Atoms, "CFL");
  if (ORBX_Structure_Input::Structure_Input_Error) {
    message = ascii_name + ": " + Trimmed(ORBX_Structure_Input::Structure_Input_Message);
    return false;
  }
  std::vector<std::string> lines;
  if (!Read_Text_Lines(ascii_name, lines)) {
    message = ascii_name + ": Opening the Ascii File";
    return false;
  }
  std::string title;
  std::array<int, 3> grid{};
  std::vector<float> values;
  if (!Parse_Map_Ascii_Lines(lines, title, grid, values, message)) {
    message = ascii_name + ", " + message;
    return false;
  }
  Fourier_Map_File::Map_Header h;
  h.Title = title;
  h.Cell = d.Cell;
  h.SpG = d.SpG;
  h.Atoms = d.Atoms;
  h.Bin_File = bin_name;
  h.Atoms_File = d.Atoms_File;
  h.Refl_Columns = d.Refl_Columns;
  h.List_Code = d.List_Code;
  h.Distances = {d.Dist_Dmin, d.Dist_Dmax, d.Angle_Dmax};
  h.F000 = 0.0f;
  h.Scale = 1.0f;
  h.Fourier_Kind = 1;
  h.S_Min = d.S_Min;
  h.S_Max = d.S_Max;
  h.Sigma_Cut = d.Sigma_Cut;
  h.Peak_Count = 0;
  h.Grid = grid;
  ORBX_Density_Grids::Map_Values rho(grid[0], grid[1], grid[2]);
  // The sizes agree because the parser succeeds only with exactly grid[0] * grid[1] * grid[2]
  // values.
  rho.values = std::move(values);
  ORBX_Density_Grids::Map_Statistics(rho, h.Rho_Max, h.Rho_Min, h.Rho_Mean, h.Rho_Sigma);
  // The text map is taken to cover the whole cell, so the step is one over the grid size (64
  // points give 0.015625) and the closed grid is built by plain copying.
  h.Map_Lim = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 3; ++i) h.Map_Step[i] = 1.0f / static_cast<float>(grid[i]);
  const auto status = File_Units::Write_Replacing(
      bin_name, [&](int unit) { return Fourier_Map_File::Write_Map_File(unit, h, rho, nullptr); },
      File_Units::Form::Unformatted);
  if (status != File_Units::Replace_Status::Replaced) {
    message = bin_name + ": Opening the Binary File";
    return false;
  }
  return Load_Binary_Map(bin_name, s, message);
}

// Writes the title, the cell and one line per point of the current section: two in-plane
// coordinates and the density. With an empty box only the two heading lines are written.
bool Write_Map_Section_Ascii(const std::string& file_name, const GHarmesk_Session& s) {
  const Loaded_Map& m = s.Map;
  const Map_View& v = s.View;
  const ORBX_Cell::Cell_Type& c = s.Input.Cell;
  std::string text = Format_IO::Write("(a)", std::string(s.Input.Title).substr(0, 80)) + "\n";
  text += Format_IO::Write("(a,6f12.5)", "CELL ", c.lengths[0], c.lengths[1], c.lengths[2],
                           c.angles[0], c.angles[1], c.angles[2]) + "\n";
  const int n1 = m.Rho.nx, n2 = m.Rho.ny, n3 = m.Rho.nz;
  // The in-plane axes run cyclically: a and b for kind 1, b and c for kind 2, c and a otherwise.
  const int nu = v.Section_Kind == 1 ? n1 : v.Section_Kind == 2 ? n2 : n3;
  const int nv = v.Section_Kind == 1 ? n2 : v.Section_Kind == 2 ? n3 : n1;
  for (int i = 1; i <= nu + 1 && m.Rho_Box.values.size() > 0; ++i)
    for (int j = 1; j <= nv + 1; ++j) {
      // Layer holds box indices counted from 1, and the entry used is that of the axis held fixed.
      // In the last case i runs along c and j along a, hence the swapped order.
      const float value = v.Section_Kind == 1   ? m.Rho_Box(i, j, v.Layer[2])
                          : v.Section_Kind == 2 ? m.Rho_Box(v.Layer[0], i, j)
                                                : m.Rho_Box(j, v.Layer[1], i);
      text += Format_IO::Write("(2f10.4,3x,f15.3)", v.Sec_U0 + static_cast<float>(i - 1) * v.Sec_Du,
                               v.Sec_V0 + static_cast<float>(j - 1) * v.Sec_Dv, value) + "\n";
    }
  return File_Units::Write_Replacing_Text(file_name, text);
}

}  // namespace GHarmesk
