// Magnetization-density maps: grid sizes, the normalisation of orbital
// densities (the map integrates to the site times orbital occupations),
// the spreading by the operators and the periodic closure, and the files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <tuple>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/structure_factors/density_maps/density_maps.h"
#include "engine/structure_factors/multipoles/multipole_form_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;
namespace dm = Density_Maps;

using Density_Test = Engine_Test::Quiet_Test<>;

// A phase of one orbital atom of the type, the radial integer n and the
// parameters from slot 19 on.
void Build(const char* symbol, float a, const char* typ, std::array<int, 3> exponents,
           const std::vector<float>& slots, float occupancy = 1.0f) {
  Engine_Test::Phase_Setup p{symbol, {a, a, a, 90, 90, 90}, {{"Cu1", typ, 0.21f, 0.33f, 0.12f}}, 10,
                             7, 1};
  Engine_Test::Build_Calculation({p}, {Engine_Test::Pattern_Setup{}},
                                 {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 10, .MaxPARAM = 10,
                                  .MaxOVERL = 5});
  Atom_Block_Records& b = Records().Atom_Blocks;
  b.Multipole_Count = 1;
  for (int i = 0; i < 3; ++i) b.Multipole[1].Exponents[i + 1] = exponents[static_cast<std::size_t>(i)];
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) b.Multipole[1].Frame_Matrix(r, c) = r == c ? 1.0f : 0.0f;
  Atom(1).Spc = 1;
  Atom(1).Atom_Values[5] = occupancy;
  for (std::size_t i = 0; i < slots.size(); ++i) Atom(1).Atom_Values[19 + static_cast<int>(i)] = slots[i];
}

// The integral over the cell: the points below the far faces times the
// volume of a grid cell.
double Integral(const dm::Density_Grid& C) {
  double sum = 0;
  for (int k = 1; k < C.nz; ++k)
    for (int j = 1; j < C.ny; ++j)
      for (int i = 1; i < C.nx; ++i) sum += C.At(i, j, k);
  const double volume = Phase(1).Phase_Cell.volume;
  return sum * volume / ((C.nx - 1.0) * (C.ny - 1.0) * (C.nz - 1.0));
}

TEST_F(Density_Test, GridSizesFollowTheCellLengths) {
  const std::pair<float, int> cases[] = {{6.0f, 32}, {10.0f, 50}, {12.4f, 61}, {20.0f, 61}, {6.5f, 32}};
  for (auto [length, n] : cases) EXPECT_EQ(dm::Map_Grid_Size(length), n) << length;
}

// p, d and f orbitals of Slater and hydrogen-like radial functions and an
// s-p hybrid: the map integrates to site occupancy times orbital
// occupation (the grid of 0.2 angstrom resolves functions of Z near 2).
TEST_F(Density_Test, OrbitalDensitiesIntegrateToTheirOccupations) {
  struct Case {
    const char* typ;
    std::array<int, 3> exponents;
    std::vector<float> slots;
    float occupancy;
  };
  const Case cases[] = {
      {"DIPO", {0, -2}, {0.8f, 2.0f, 0, 0, 0, 0, 2.5f}, 1.0f},
      {"DIPO", {0, 2}, {1.0f, 0.2f, -0.7f, 15, 0.4f, 120, 1.2f}, 0.5f},
      {"QUAD", {0, 3}, {1.0f, 0.7f, 0.2f, 30, 0.4f, 100, 0.1f, -45, 0.5f, 200, 2.0f}, 1.0f},
      {"QUAD", {0, -3}, {0.6f, 0.7f, 0.2f, 30, 0.4f, 100, 0.1f, -45, 0.5f, 200, 3.0f}, 1.0f},
      {"HXAP", {0, -4}, {1.0f, 0.3f, -0.2f, 10, 0.5f, 50, 0.1f, -80, 0.6f, 140, -0.4f, 75, 0.3f, -20, 3.5f}, 1.0f},
      {"DISP", {2, 1, -1}, {0.9f, 0.5f, 0.3f, 35, 0.6f, -60, 0.45f, 80, 3.0f, 2.5f}, 1.0f},
  };
  for (const Case& c : cases) {
    Build("P 1", 12.0f, c.typ, c.exponents, c.slots, c.occupancy);
    const dm::Density_Grid C = dm::Magnetization_Density(1, 0, 1, {}, false);
    EXPECT_EQ(C.nx, 60);
    EXPECT_NEAR(Integral(C), c.occupancy * c.slots[0], 0.02 * c.slots[0]) << c.typ;
  }
}

TEST_F(Density_Test, OperatorsSpreadTheDensityAndTheFacesClose) {
  // P -1: the atom and its image; the integral doubles.
  Build("P -1", 10.0f, "DIPO", {0, -2}, {1.0f, 2.0f, 0, 0, 0, 0, 2.5f});
  const dm::Density_Grid C = dm::Magnetization_Density(1, 0, 1, {}, false);
  EXPECT_NEAR(Integral(C), 2.0, 0.04);
  // The inverted image: rho(x) = rho(-x) on the grid.
  for (int i = 2; i < C.nx; i += 7)
    for (int j = 2; j < C.ny; j += 5)
      for (int k = 2; k < C.nz; k += 3)
        EXPECT_FLOAT_EQ(C.At(i, j, k), C.At(C.nx + 1 - i, C.ny + 1 - j, C.nz + 1 - k));
  for (int j = 1; j <= C.ny; ++j)
    for (int k = 1; k <= C.nz; ++k) ASSERT_EQ(C.At(C.nx, j, k), C.At(1, j, k));
  for (int i = 1; i <= C.nx; ++i)
    for (int j = 1; j <= C.ny; ++j) ASSERT_EQ(C.At(i, j, C.nz), C.At(i, j, 1));
  // Every amplitude zero: no density; radial integers 0 .. l: none either.
  Build("P 1", 10.0f, "DIPO", {0, -2}, {1.0f, 0, 0, 0, 0, 0, 2.5f});
  EXPECT_EQ(Integral(dm::Magnetization_Density(1, 0, 1, {}, false)), 0.0);
  Build("P 1", 10.0f, "DIPO", {0, 1}, {1.0f, 2.0f, 0, 0, 0, 0, 2.5f});
  EXPECT_EQ(Integral(dm::Magnetization_Density(1, 0, 1, {}, false)), 0.0);
}

// The map of records other than the process's (held meanwhile by another
// phase) is the map, and writes the files, that the same records give as
// the process's, and leaves the process's records as they were: the
// orbital atoms, their multipole records and the phase come from the
// records given.
TEST_F(Density_Test, TheMapOfOtherRecordsIsTheMapTheyGiveAsTheProcesss) {
  Engine_Test::Scratch_Directory scratch;
  Run_Services::Front_End().pcr_code = "fr";
  const auto bytes = [](const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    const char* symbol;
    const char* typ;
    std::array<int, 3> exponents;
    std::vector<float> slots;
  };
  const Case cases[] = {
      {"P -1", "DIPO", {0, -2}, {0.8f, 2.0f, 0.3f, 20, 0.1f, 0, 2.5f}},
      {"P 21/c", "QUAD", {0, 3}, {1.0f, 0.7f, 0.2f, 30, 0.4f, 100, 0.1f, -45, 0.5f, 200, 2.0f}},
      {"P 1", "HXAP", {0, -4}, {1.0f, 0.3f, -0.2f, 10, 0.5f, 50, 0.1f, -80, 0.6f, 140, -0.4f, 75, 0.3f, -20, 3.5f}},
      {"P 1", "DISP", {2, 1, -1}, {0.9f, 0.5f, 0.3f, 35, 0.6f, -60, 0.45f, 80, 3.0f, 2.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typ);
    Build(c.symbol, 7.0f, c.typ, c.exponents, c.slots);
    Phase(1).Phase_Title = "own";
    const dm::Density_Grid on_process = dm::Magnetization_Density(1, 0, 1);
    const std::string bin = bytes("fr_dens_1.bin"), vts = bytes("fr_dens_1.vts");
    const auto own = std::make_unique<Engine_Records>(Records());
    Build("P 1", 9.0f, "DIPO", {0, 4, 3}, {1.0f, 2.0f, 0, 0, 0, 0, 1.5f});
    Phase(1).Phase_Title = "held";
    // The held atom's local frame has x and y swapped.
    auto& frame = Records().Atom_Blocks.Multipole[1];
    frame.Frame_Matrix(1, 1) = frame.Frame_Matrix(2, 2) = 0.0f;
    frame.Frame_Matrix(1, 2) = frame.Frame_Matrix(2, 1) = 1.0f;
    const auto held = std::make_unique<Engine_Records>(Records());
    std::filesystem::remove("fr_dens_1.bin");
    std::filesystem::remove("fr_dens_1.vts");
    const dm::Density_Grid on_own = dm::Magnetization_Density(*own, 1, 0, 1);
    EXPECT_EQ(on_own.nx, on_process.nx);
    EXPECT_TRUE(on_own.values == on_process.values);
    EXPECT_TRUE(bytes("fr_dens_1.bin") == bin);
    EXPECT_TRUE(bytes("fr_dens_1.vts") == vts);
    EXPECT_TRUE(Records() == *held);
  }
}

TEST_F(Density_Test, HydrogenLikeRadialFunctions) {
  // H(1, 2): one Laguerre term; normalised over r^2 dr (r in angstrom).
  for (auto [l, n, Z] : {std::tuple{1, 2, 1.5f}, std::tuple{2, 3, 2.0f}, std::tuple{1, 3, 1.2f}}) {
    double sum = 0;
    const double dr = 1e-3;
    for (double r = dr / 2; r < 30; r += dr) {
      const double h = dm::Hydrogen_Like_Radial(l, n, Z, static_cast<float>(r));
      sum += h * h * r * r * dr;
    }
    EXPECT_NEAR(sum, 1.0, 2e-3) << l << " " << n;
  }
  EXPECT_EQ(dm::Hydrogen_Like_Radial(2, 2, 1.0f, 0.5f), 0.0f);
}

TEST_F(Density_Test, TheMapFilesAreWritten) {
  Engine_Test::Scratch_Directory scratch;
  Build("P 1", 6.0f, "DIPO", {0, -2}, {1.0f, 2.0f, 0, 0, 0, 0, 2.5f});
  Run_Services::Front_End().pcr_code = "fr";
  Phase(1).Phase_Title = "x";
  const dm::Density_Grid C = dm::Magnetization_Density(1, 0, 1);
  ASSERT_TRUE(std::filesystem::exists("fr_dens_1.bin"));
  ASSERT_TRUE(std::filesystem::exists("fr_dens_1.vts"));
  // The binary map ends with the density, nx ny nz reals, the last index
  // fastest.
  const auto size = std::filesystem::file_size("fr_dens_1.bin");
  std::ifstream in("fr_dens_1.bin", std::ios::binary);
  std::vector<char> bytes(size);
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  EXPECT_EQ(std::string(bytes.data(), 26), " Magnetization Density map");
  EXPECT_EQ(std::string(bytes.data() + 80, 5), "04.06");
  const std::size_t n = static_cast<std::size_t>(C.nx) * C.ny * C.nz;
  ASSERT_GT(size, 4 * n);
  const char* density = bytes.data() + size - 4 * n;
  float last = 0, second = 0;
  std::memcpy(&last, density + 4 * (n - 1), 4);
  std::memcpy(&second, density + 4, 4);
  EXPECT_EQ(last, C.At(C.nx, C.ny, C.nz));
  EXPECT_EQ(second, C.At(1, 1, 2));
  std::int32_t grid[3];
  std::memcpy(grid, density - 4 * (2 + 3 + 6 + 2 + 3), 12);
  EXPECT_EQ(grid[0], 32);
  EXPECT_EQ(grid[2], 32);
  // The VTK grid: the extents of the map.
  std::ifstream vts("fr_dens_1.vts");
  std::string head((std::istreambuf_iterator<char>(vts)), std::istreambuf_iterator<char>());
  EXPECT_NE(head.find("WholeExtent=\"0 31 0 31 0 31\""), std::string::npos) << head.substr(0, 400);
}

}  // namespace

// The multipole expansion: its monopole integrates to sqrt(4 pi) times the
// population, the higher orders to 0; a zero radial integer removes a term.
TEST_F(Density_Test, MultipoleDensityIntegratesToItsMonopoles) {
  std::vector<float> slots(32, 0.0f);
  slots[0] = 1.0f, slots[1] = 3.0f;    // A(00+), Zed(s1)
  slots[2] = 0.5f, slots[3] = 4.0f;    // B(00+), Zed(s2)
  slots[6] = 0.3f, slots[7] = 3.5f;    // A(11+), Zed(1)
  slots[12] = -0.2f, slots[13] = 3.0f; // A(22+), Zed(2)
  Build("P 1", 12.0f, "MULT", {2, 3, 0}, slots, 0.8f);
  Records().Atom_Blocks.Multipole[1].Exponents[4] = 2;  // n2
  const double integral = Integral(dm::Magnetization_Density(1, 0, 1, {}, false));
  EXPECT_NEAR(integral, 0.8 * 3.5449078 * (1.0 + 0.5), 0.02);
  // ns2 = 0: the second monopole is absent.
  Records().Atom_Blocks.Multipole[1].Exponents[2] = 0;
  EXPECT_NEAR(Integral(dm::Magnetization_Density(1, 0, 1, {}, false)), 0.8 * 3.5449078, 0.02);
}

// Within 1e-5 A of the nucleus every angular sum is y(0,0,+), whatever
// the populations: the point next to the atom holds o (sum of the radial
// values) / (2 sqrt(pi)) for each set of populations.
TEST_F(Density_Test, NextToTheNucleusEveryMultipoleSumIsTheMonopoleHarmonic) {
  // Exponents Zed of the six radial functions, all with radial integer 1.
  const int zed_slot[6] = {1, 3, 7, 13, 21, 31};  // slots 20, 22, 26, 32, 40, 50
  const float zed[6] = {3.0f, 4.5f, 3.5f, 5.0f, 6.0f, 4.0f};
  struct Populations {
    float a00, b00, others;
  };
  const Populations cases[] = {{1.0f, 1.0f, 0.0f}, {2.0f, -0.5f, 0.7f}, {-1.5f, 3.0f, -0.4f}};
  for (const Populations& c : cases) {
    std::vector<float> slots(32, c.others);
    for (int t = 0; t < 6; ++t) slots[static_cast<std::size_t>(zed_slot[t])] = zed[t];
    slots[0] = c.a00, slots[2] = c.b00;
    Build("P 1", 12.0f, "MULT", {1, 1, 1}, slots, 0.8f);
    for (int e = 4; e <= 6; ++e) Records().Atom_Blocks.Multipole[1].Exponents[e] = 1;
    // 1.2e-6 A from the grid point (1, 1, 1).
    const float x = 1e-7f;
    Atom(1).Atom_Values[1] = x, Atom(1).Atom_Values[2] = Atom(1).Atom_Values[3] = 0.0f;
    const double r = 12.0 * x;
    double radial = 0;
    for (float z : zed) radial += std::pow(z, 4.0) / 6.0 * r * std::exp(-z * r);
    const double want = 0.8 * radial * 0.28209479;
    const dm::Density_Grid C = dm::Magnetization_Density(1, 0, 1, {}, false);
    EXPECT_NEAR(C.At(1, 1, 1), want, 1e-4 * want) << c.a00 << " " << c.b00 << " " << c.others;
  }
}

// The map's Fourier transform at reciprocal-lattice points equals the
// magnetic form factor the refinement uses for the same atom (divided by
// its 0.2696 per Bohr magneton): map and form factor read one model in one
// unit.
TEST_F(Density_Test, TheMapsTransformIsTheFormFactorOfTheRefinement) {
  struct Case {
    const char* typ;
    std::array<int, 3> exponents;
    std::vector<float> slots;
  };
  const Case cases[] = {{"DIPO", {0, -2}, {1.0f, 2.0f, 0.5f, 30, 0.8f, -40, 2.5f}},
                        {"QUAD", {0, 3}, {1.0f, 0.7f, 0.2f, 30, 0.4f, 100, 0.1f, -45, 0.5f, 200, 2.0f}},
                        {"HXAP", {0, -4}, {1.0f, 0.3f, -0.2f, 10, 0.5f, 50, 0.1f, -80, 0.6f, 140, -0.4f, 75, 0.3f, -20, 3.5f}},
                        {"DISP", {2, 1, -1}, {0.9f, 0.5f, 0.3f, 35, 0.6f, -60, 0.45f, 80, 3.0f, 2.5f}}};
  for (const Case& c : cases) {
    Build("P 1", 12.0f, c.typ, c.exponents, c.slots);
    const dm::Density_Grid C = dm::Magnetization_Density(1, 0, 1, {}, false);
    const ORBX_Cell::Cell_Type& cell = Phase(1).Phase_Cell;
    const float x0[3] = {Atom(1).Atom_Values[1], Atom(1).Atom_Values[2], Atom(1).Atom_Values[3]};
    for (const std::array<int, 3>& h : {std::array<int, 3>{1, 0, 0}, {0, 2, 1}, {1, 1, -2}}) {
      double re = 0, im = 0;
      for (int k = 1; k < C.nz; ++k)
        for (int j = 1; j < C.ny; ++j)
          for (int i = 1; i < C.nx; ++i) {
            const double x[3] = {(i - 1.0) / (C.nx - 1), (j - 1.0) / (C.ny - 1), (k - 1.0) / (C.nz - 1)};
            double arg = 0;
            for (int a = 0; a < 3; ++a) arg += h[static_cast<std::size_t>(a)] * (x[a] - x0[a]);
            arg *= 2 * M_PI;
            re += C.At(i, j, k) * std::cos(arg);
            im += C.At(i, j, k) * std::sin(arg);
          }
      const double dv = cell.volume / ((C.nx - 1.0) * (C.ny - 1.0) * (C.nz - 1.0));
      re *= dv, im *= dv;
      // The unit scattering vector in Cartesian axes and (sin(theta)/lambda)^2.
      std::array<float, 3> g{}, u{};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
          g[static_cast<std::size_t>(a)] += cell.GR[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] * h[static_cast<std::size_t>(b)];
      float s2 = 0;
      for (int a = 0; a < 3; ++a) s2 += 0.25f * g[static_cast<std::size_t>(a)] * h[static_cast<std::size_t>(a)];
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
          u[static_cast<std::size_t>(a)] += cell.Cr_Orth_cel[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] * g[static_cast<std::size_t>(b)];
      const float norm = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      for (float& x : u) x /= norm;
      float f_re = 0, f_im = 0;
      Multipole_Form_Factors::Multipole_Form_Factor(1, 1, s2, u, f_re, f_im);
      const double f = std::hypot(f_re, f_im) / Multipole_Form_Factors::Magnetic_Length;
      EXPECT_NEAR(std::hypot(re, im), f, 0.02 * c.slots[0]) << c.typ << " " << h[0] << h[1] << h[2]
                                                             << " map " << re << " " << im << " ff "
                                                             << f_re << " " << f_im;
    }
  }
}
