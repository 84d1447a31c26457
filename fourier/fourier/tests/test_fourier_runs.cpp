// Whole runs of the fourier program on control files written here and the
// reflection files of tools/fourier/make_fourier_references.py: the map of
// every synthesis kind, as the listing, the binary map and the VTK grid
// give it, against numpy's sums (checked there against cctbx's maps), the
// peaks against the atom sites and the map's values there, the command
// line, and failing runs.
#include <sys/mount.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "fourier/fourier/fourier_map_file.h"
#include "fourier/fourier/tests/fourier_test_support.h"
#include "os/os.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Fourier_Test;

struct Point_Value {
  int i, j, k;
  double value;
};

struct Kind_Reference {
  double min = 0, max = 0, mean = 0, sigma = 0;
  std::vector<Point_Value> points;
};

struct Atom_Site {
  std::string label;
  float x, y, z;
  int orbit, multiplicity;
};

struct Structure_Reference {
  std::string cell, spgr, grid, f000;
  std::vector<Atom_Site> atoms;
  std::map<std::string, Kind_Reference> kinds;
  std::map<std::string, double> peaks;  // the Fc map's value at each atom
};

Structure_Reference Read_Reference(const std::string& name) {
  Structure_Reference r;
  std::istringstream in(Read_File(Data_Dir() / (name + ".ref")));
  std::string line, current;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "cell") r.cell = line;
    else if (tag == "spgr") r.spgr = line;
    else if (tag == "grid") r.grid = line;
    else if (tag == "f000") r.f000 = line;
    else if (tag == "atoms") {
      int n = 0;
      w >> n;
      for (int a = 0; a < n && std::getline(in, line); ++a) {
        std::istringstream aw(line);
        Atom_Site s;
        aw >> s.label >> s.x >> s.y >> s.z >> s.orbit >> s.multiplicity;
        r.atoms.push_back(s);
      }
    } else if (tag == "kind") {
      w >> current;
      Kind_Reference& k = r.kinds[current];
      w >> k.min >> k.max >> k.mean >> k.sigma;
    } else if (tag == "peaks") {
      int n = 0;
      w >> n;
      for (int p = 0; p < n && std::getline(in, line); ++p) {
        std::istringstream pw(line);
        std::string label;
        double value = 0;
        pw >> label >> value;
        r.peaks[label] = value;
      }
      current.clear();
    } else if (!current.empty()) {
      Point_Value p;
      std::istringstream pw(line);
      pw >> p.i >> p.j >> p.k >> p.value;
      r.kinds[current].points.push_back(p);
    }
  }
  return r;
}

const std::map<std::string, std::string> Kind_Lines = {
    {"fobs", "Fourier fobs"},          {"fcal", "Fourier fcalc"},
    {"diff", "Fourier difference"},    {"fosq", "Fourier patterson fosq"},
    {"fcsq", "Fourier patterson fcsq"}, {"aabb", "Fourier aabb"}};

std::string Control_File(const Structure_Reference& r, const std::string& name,
                         const std::string& kind, const std::string& extra = "") {
  std::string text = " Title  " + name + " " + kind + "\n" + r.cell + "\n" + r.spgr + "\n";
  for (const Atom_Site& a : r.atoms)
    text += " Atom " + a.label + " " + std::to_string(a.x) + " " + std::to_string(a.y) + " " +
            std::to_string(a.z) + "\n";
  text += " " + Kind_Lines.at(kind) + "\n" + r.grid + "\n" + r.f000 + "\n";
  text += " File fou " + name + ".fou\n Form h k l fo fc ph a b\n File bin\n" + extra + " End\n";
  return text;
}

class Structure_Maps : public ::testing::TestWithParam<std::string> {};

// The four statistics of the listing's "FFT Information" (F12.3 each).
std::array<double, 4> Listed_Statistics(const std::string& listing) {
  std::array<double, 4> v{};
  for (const std::string& line : Lines(listing)) {
    std::size_t at = line.find("Density Max:");
    if (at != std::string::npos)
      std::sscanf(line.c_str() + at, "Density Max: %lf Density Min: %lf", &v[1], &v[0]);
    at = line.find("Average Den:");
    if (at != std::string::npos)
      std::sscanf(line.c_str() + at, "Average Den: %lf Sigma Den: %lf", &v[2], &v[3]);
  }
  return v;
}

// What VTK's own reader finds in a grid file: the sum of its density and
// its values at the reference points.
struct Vtk_Reading {
  std::string dims;
  double sum = 0;
  std::vector<double> values;
  std::vector<std::array<double, 3>> points;  // Cartesian, angstrom
};

Vtk_Reading Read_Vtk(const fs::path& dir, const std::string& name,
                     const std::vector<Point_Value>& points) {
  const fs::path reader =
      fs::path(ORBX_TEST_DATA_DIR) / ".." / ".." / "tools" / "structure_factors" / "read_density_grid.py";
  std::vector<std::string> argv = {"/usr/bin/python3", reader.string(), (dir / (name + ".vts")).string(),
                                   (dir / "vtk.txt").string()};
  for (const Point_Value& p : points)
    for (int v : {p.i - 1, p.j - 1, p.k - 1}) argv.push_back(std::to_string(v));
  Vtk_Reading r;
  if (OS::Run_Program(argv, true) != 0) return r;
  const std::vector<std::string> lines = Lines(Read_File(dir / "vtk.txt"));
  for (const std::string& line : lines) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "dims") r.dims = line.substr(5);
    else if (tag == "sum") w >> r.sum;
    else if (tag != "points") {
      double x, y, z, value;
      int j, k;
      w >> j >> k >> x >> y >> z >> value;
      r.values.push_back(value);
      r.points.push_back({x, y, z});
    }
  }
  return r;
}

// The map in e/A^3 of every kind, as the listing's statistics, the binary
// map and the VTK grid give it.
TEST_P(Structure_Maps, EveryKindEqualsTheSumAtGridPoints) {
  const std::string name = GetParam();
  const Structure_Reference ref = Read_Reference(name);
  const fs::path dir = Scratch_Dir();
  fs::copy_file(Data_Dir() / (name + ".fou"), dir / (name + ".fou"));
  for (const auto& [kind, expected] : ref.kinds) {
    SCOPED_TRACE(kind);
    Write_File(dir / (name + ".inp"), Control_File(ref, name, kind));
    ASSERT_EQ(Run_Fourier(dir, {name}), 0) << Read_File(dir / (name + ".fout"));
    const std::string listing = Read_File(dir / (name + ".fout"));
    EXPECT_TRUE(Contains(listing, "Fourier Program finished OK"));
    const double range = expected.max - expected.min;
    ASSERT_GT(range, 0.0);
    const std::array<double, 4> listed = Listed_Statistics(listing);
    const std::array<double, 4> want = {expected.min, expected.max, expected.mean, expected.sigma};
    for (int s = 0; s < 4; ++s) EXPECT_NEAR(listed[s], want[s], 5e-4 + 1e-4 * range) << "statistic " << s;
    Fourier_Map_File::Binary_Map map;
    std::string message;
    ASSERT_TRUE(Fourier_Map_File::Read_Map_Binary((dir / (name + ".bin")).string(), map, message))
        << message;
    for (const Point_Value& p : expected.points)
      EXPECT_NEAR(map.Rho(p.i, p.j, p.k), p.value, 1e-4 * range)
          << "at " << p.i << " " << p.j << " " << p.k;
    EXPECT_NEAR(map.Header.Rho_Min, expected.min, 1e-4 * range);
    EXPECT_NEAR(map.Header.Rho_Max, expected.max, 1e-4 * range);
    EXPECT_NEAR(map.Header.Rho_Mean, expected.mean, 1e-4 * range);
    EXPECT_NEAR(map.Header.Rho_Sigma, expected.sigma, 1e-4 * range);
    const Vtk_Reading vtk = Read_Vtk(dir, name, expected.points);
    ASSERT_EQ(vtk.values.size(), expected.points.size()) << "VTK's reader found no grid";
    EXPECT_EQ(vtk.dims, std::to_string(map.Header.Grid[0]) + " " + std::to_string(map.Header.Grid[1]) +
                            " " + std::to_string(map.Header.Grid[2]));
    // Each point where the cell puts grid point (i, j, k) of the whole cell.
    const auto& m = map.Header.Cell.Cr_Orth_cel;
    for (std::size_t p = 0; p < vtk.values.size(); ++p) {
      const Point_Value& at = expected.points[p];
      EXPECT_NEAR(vtk.values[p], at.value, 1e-4 * range) << "VTK point " << p;
      const double f[3] = {(at.i - 1.0) / map.Header.Grid[0], (at.j - 1.0) / map.Header.Grid[1],
                           (at.k - 1.0) / map.Header.Grid[2]};
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(vtk.points[p][c], m[c][0] * f[0] + m[c][1] * f[1] + m[c][2] * f[2], 2e-5)
            << "VTK point " << p << " coordinate " << c;
    }
    const double n = static_cast<double>(map.Header.Grid[0]) * map.Header.Grid[1] * map.Header.Grid[2];
    EXPECT_NEAR(vtk.sum / n, expected.mean, 1e-4 * range);
  }
}

// The minimum distance (A) between a position and the images of a site.
double Distance_Modulo_Group(const ORBX_Cell::Cell_Type& cell,
                             const ORBX_Space_Groups::SpaceGroup_Record& group,
                             const std::array<float, 3>& p, const std::array<float, 3>& site) {
  double best = 1e9;
  for (const auto& op : group.Operators) {
    std::array<double, 3> q{};
    for (int r = 0; r < 3; ++r) {
      q[r] = op.Translation[r];
      for (int c = 0; c < 3; ++c) q[r] += op.Rotation[r][c] * site[c];
    }
    std::array<double, 3> d{};
    for (int r = 0; r < 3; ++r) {
      d[r] = p[r] - q[r];
      d[r] -= std::round(d[r]);
    }
    std::array<double, 3> xc{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) xc[r] += cell.Cr_Orth_cel[r][c] * d[c];
    best = std::min(best, std::sqrt(xc[0] * xc[0] + xc[1] * xc[1] + xc[2] * xc[2]));
  }
  return best;
}

TEST_P(Structure_Maps, PeaksLieOnTheAtomSitesWithTheirSiteOccupancy) {
  const std::string name = GetParam();
  Structure_Reference ref = Read_Reference(name);
  ref.grid = " Grid 64 64 64";
  const fs::path dir = Scratch_Dir();
  fs::copy_file(Data_Dir() / (name + ".fou"), dir / (name + ".fou"));
  const int wanted = static_cast<int>(ref.atoms.size());
  Write_File(dir / (name + ".inp"),
             Control_File(ref, name, "fcal", " Scan " + std::to_string(wanted) + "\n"));
  ASSERT_EQ(Run_Fourier(dir, {name + ".inp"}), 0) << Read_File(dir / (name + ".fout"));
  Fourier_Map_File::Binary_Map map;
  std::string message;
  ASSERT_TRUE(Fourier_Map_File::Read_Map_Binary((dir / (name + ".bin")).string(), map, message))
      << message;
  // The peaks file: one line per peak after the four heading lines.
  const std::vector<std::string> pks = Lines(Read_File(dir / (name + ".pks")));
  ASSERT_EQ(pks.size(), 4u + static_cast<std::size_t>(wanted));
  const std::string listing = Read_File(dir / (name + ".fout"));
  const double top = std::max(std::abs(map.Header.Rho_Max), std::abs(map.Header.Rho_Min));
  for (const Atom_Site& a : ref.atoms) {
    SCOPED_TRACE(a.label);
    double best = 1e9;
    float occ = -1, height = 0;
    for (std::size_t l = 4; l < pks.size(); ++l) {
      std::istringstream w(pks[l]);
      std::string label;
      std::array<float, 3> p{};
      float o = 0, rho = 0;
      w >> label >> p[0] >> p[1] >> p[2] >> o >> rho;
      const double d = Distance_Modulo_Group(map.Header.Cell, map.Header.SpG, p, {a.x, a.y, a.z});
      if (d < best) {
        best = d;
        occ = o;
        height = rho;
      }
    }
    EXPECT_LT(best, 0.05);
    EXPECT_NEAR(occ, static_cast<float>(a.orbit) / static_cast<float>(a.multiplicity), 1e-4);
    // The peak's height is the map's largest value there, in e/A^3 (a peak
    // is found on the map's values rounded to a thousandth of its largest).
    EXPECT_NEAR(height, ref.peaks.at(a.label), 1e-3 * top + 1e-4);
  }
  // The listing's lines of the peaks are the peaks file's.
  for (std::size_t l = 4; l < pks.size(); ++l) EXPECT_TRUE(Contains(listing, pks[l] + "\n")) << pks[l];
}

INSTANTIATE_TEST_SUITE_P(Structures, Structure_Maps,
                         ::testing::Values("nacl", "p21c", "p63m", "si"));

// Maps of one or two reflections, whose whole sum is written out here: the
// indices of the reflections' orbits and Friedel mates, each term
// c cos(2 pi h.x - phi), and the origin term over V.
TEST(Fourier_Maps, SmallSumsAtEveryGridPoint) {
  struct Term {
    std::array<int, 3> h;
    double c, phi;  // phi in turns
  };
  struct Small_Map {
    const char* what;
    std::string cell, group, kind, fou;
    double origin;  // the origin term before the division by V
    std::array<int, 3> grid;
    std::vector<Term> terms;
  };
  std::vector<Small_Map> cases = {
      // Laue class 2/m: (1 1 0) has four images, (2 0 0) two; no phase of
      // the screw axis and the glide; F000 = 3 gives 9 at the origin.
      {"a Patterson in P 1 21/c 1", " Cell 5 6 7 90 100 90", "P 1 21/c 1",
       " Fourier patterson fosq\n F000 3", " 1 1 0 10 10\n 2 0 0 5 5\n", 9.0, {32, 32, 32},
       {{{1, 1, 0}, 100, 0}, {{-1, -1, 0}, 100, 0}, {{1, -1, 0}, 100, 0}, {{-1, 1, 0}, 100, 0},
        {{2, 0, 0}, 25, 0}, {{-2, 0, 0}, 25, 0}}},
      // F(h R) = F(h) exp(-2 pi i h.t): (1 1 2) of phase 30 degrees under
      // the screw axis (t = (0, 1/2, 0)) becomes (-1 1 -2) of phase 30 - 180.
      {"a density in P 1 21 1", " Cell 5 6 7 90 100 90", "P 1 21 1",
       " Fourier fcalc\n F000 20", " 1 1 2 4 8 30\n", 20.0, {32, 32, 32},
       {{{1, 1, 2}, 8, 30.0 / 360}, {{-1, -1, -2}, 8, -30.0 / 360},
        {{-1, 1, -2}, 8, -150.0 / 360}, {{1, -1, 2}, 8, 150.0 / 360}}},
      // On the 16 x 8 x 8 grid of (4 1 1) in P m -3 m, (1 4 1) and (1 -4 1)
      // are two images in one cell, and so are others of the 24.
      {"images sharing a cell", " Cell 1 1 1 90 90 90", "P m -3 m", " Fourier fcalc",
       " 4 1 1 10 10 0\n", 0.0, {16, 8, 8}, {}},
  };
  // The images of (4 1 1) in m-3m: every order of its components, every sign.
  for (const std::array<int, 3>& order : {std::array<int, 3>{4, 1, 1}, {1, 4, 1}, {1, 1, 4}})
    for (int signs = 0; signs < 8; ++signs)
      cases.back().terms.push_back({{signs & 1 ? -order[0] : order[0], signs & 2 ? -order[1] : order[1],
                                     signs & 4 ? -order[2] : order[2]},
                                    10,
                                    0});
  const fs::path scratch = Scratch_Dir();
  for (const Small_Map& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch / std::to_string(&c - cases.data());
    fs::create_directories(dir);
    Write_File(dir / "small.inp", " Title small\n" + c.cell + "\n Spgr " + c.group + "\n" + c.kind +
                                      "\n File fou small.fou\n File bin\n End\n");
    Write_File(dir / "small.fou", c.fou);
    ASSERT_EQ(Run_Fourier(dir, {"small"}), 0) << Read_File(dir / "small.fout");
    Fourier_Map_File::Binary_Map map;
    std::string message;
    ASSERT_TRUE(Fourier_Map_File::Read_Map_Binary((dir / "small.bin").string(), map, message))
        << message;
    const double v = map.Header.Cell.volume;
    ASSERT_EQ(map.Header.Grid, c.grid);
    const auto [nx, ny, nz] = map.Header.Grid;
    double largest = std::abs(c.origin);
    for (const Term& t : c.terms) largest += std::abs(t.c);
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j)
        for (int k = 0; k < nz; ++k) {
          double sum = c.origin;
          for (const Term& t : c.terms)
            sum += t.c * std::cos(2 * M_PI * (t.h[0] * i / double(nx) + t.h[1] * j / double(ny) +
                                              t.h[2] * k / double(nz) - t.phi));
          ASSERT_NEAR(map.Rho(i + 1, j + 1, k + 1), sum / v, 1e-5 * largest / v)
              << "at " << i << " " << j << " " << k;
        }
  }
}

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

const std::string Small_Control =
    " Title small\n Cell 5.6402 5.6402 5.6402 90 90 90\n Spgr F m -3 m\n Fourier fcalc\n"
    " Grid 16 16 16\n File fou nacl.fou\n Form h k l fo fc ph a b\n End\n";

struct Command_Case {
  const char* what;
  std::vector<std::string> args;
  const char* input;
  const char* inp;      // control file written (relative)
  const char* listing;  // listing expected, "" for none
  const char* absent;   // a file that must not be there, "" for none
  int status;
};

class Command_Lines : public ::testing::TestWithParam<Command_Case> {};

TEST_P(Command_Lines, NameTheFilesOfTheRun) {
  const Command_Case& c = GetParam();
  const fs::path dir = Scratch_Dir();
  fs::create_directories(dir / "data.old");
  fs::copy_file(Data_Dir() / "nacl.fou", dir / "nacl.fou");
  fs::copy_file(Data_Dir() / "nacl.fou", dir / "data.old" / "nacl.fou");
  std::string control = Small_Control;
  if (std::string(c.inp).rfind("data.old/", 0) == 0)
    control.replace(control.find("nacl.fou"), 8, "data.old/nacl.fou");
  Write_File(dir / c.inp, control);
  EXPECT_EQ(Run_Fourier(dir, c.args, c.input), c.status) << Read_File(dir / "console.txt");
  if (*c.listing) {
    ASSERT_TRUE(fs::exists(dir / c.listing)) << Read_File(dir / "console.txt");
    EXPECT_TRUE(Contains(Read_File(dir / c.listing), "Fourier Program finished OK"));
  }
  if (*c.absent) { EXPECT_FALSE(fs::exists(dir / c.absent)); }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Command_Lines,
    ::testing::Values(
        Command_Case{"code", {"abc"}, "", "abc.inp", "abc.fout", "", 0},
        Command_Case{"listing without dot", {"abc.inp", "res"}, "", "abc.inp", "res.fout",
                     "abc.fout", 0},
        Command_Case{"listing with dot", {"abc.inp", "res.lst"}, "", "abc.inp", "res.lst",
                     "abc.fout", 0},
        Command_Case{"dot in directory", {"data.old/abc.inp"}, "", "data.old/abc.inp",
                     "data.old/abc.fout", "data.fout", 0},
        Command_Case{"three arguments", {"abc.inp", "x", "y"}, "", "abc.inp", "", "abc.fout", 1},
        Command_Case{"prompts", {}, "abc.inp\nres\n", "abc.inp", "res.fout", "abc.fout", 0},
        Command_Case{"empty second answer", {}, "abc.inp\n\n", "abc.inp", "", "abc.fout", 1}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Fourier_Command_Line, CodeFilesFollowTheControlFileName) {
  const fs::path dir = Scratch_Dir();
  fs::copy_file(Data_Dir() / "nacl.fou", dir / "abc.fou");
  std::string control = Small_Control;
  control.replace(control.find(" File fou nacl.fou"), 18, " File fou\n File bin\n Scan 2");
  Write_File(dir / "abc.inp", control);
  ASSERT_EQ(Run_Fourier(dir, {"abc"}), 0) << Read_File(dir / "abc.fout");
  for (const char* f : {"abc.fout", "abc.pks", "abc.bin", "abc.vts", "abc.pdb"})
    EXPECT_TRUE(fs::exists(dir / f)) << f;
  EXPECT_TRUE(Contains(Read_File(dir / "console.txt"), "") );
}

TEST(Fourier_Command_Line, ThreeArgumentsAreRefusedOnTheConsole) {
  const fs::path dir = Scratch_Dir();
  EXPECT_EQ(Run_Fourier(dir, {"a", "b", "c"}), 1);
  EXPECT_TRUE(Contains(Read_File(dir / "console.txt"),
                       " => Message Error: Wrong arguments in command line"));
}

// ---------------------------------------------------------------------------
// Failing runs
// ---------------------------------------------------------------------------

TEST(Fourier_Failures, AReflectionStageFailureEndsTheRunAndKeepsTheOldMap) {
  const fs::path dir = Scratch_Dir();
  fs::copy_file(Data_Dir() / "nacl.fou", dir / "nacl.fou");
  Write_File(dir / "abc.bin", "an older map");
  // No cell: the reflection stage stops the run.
  Write_File(dir / "abc.inp",
             " Spgr F m -3 m\n Fourier fcalc\n File fou nacl.fou\n File bin\n End\n");
  EXPECT_EQ(Run_Fourier(dir, {"abc"}), 1);
  const std::string listing = Read_File(dir / "abc.fout");
  EXPECT_TRUE(Contains(listing, " => Message Error: You must provide cell parameters"));
  EXPECT_TRUE(Contains(listing, "Fourier Program finished in Error"));
  EXPECT_FALSE(Contains(listing, "FFT Information"));
  // The header box is written again before the end block.
  std::size_t boxes = 0;
  for (std::size_t p = listing.find("FOURIER MAPS CALCULATION PROGRAM"); p != std::string::npos;
       p = listing.find("FOURIER MAPS CALCULATION PROGRAM", p + 1))
    ++boxes;
  EXPECT_EQ(boxes, 2u);
  EXPECT_EQ(Read_File(dir / "abc.bin"), "an older map");
  EXPECT_FALSE(fs::exists(dir / "abc.vts"));
  EXPECT_FALSE(fs::exists(dir / "abc.pdb"));
}

// A stage that fails after the map was made (no peaks to find): the run
// stops non-zero and says so on the error stream, and the map's VTK and PDB
// files replace the older ones beside the listing; the stages after the
// failing one leave nothing.
TEST(Fourier_Failures, AFailureAfterTheMapKeepsItsViewerFilesWithTheListing) {
  const fs::path dir = Scratch_Dir();
  const fs::path terminal = dir / "terminal";
  fs::create_directory(terminal);
  Write_File(dir / "cosx.fou", "1 0 0 1000 0\n");
  Write_File(dir / "abc.inp",
             " Cell 10 10 10 90 90 90\n Spgr P 1\n Atom C1 0.1 0.2 0.3\n Fourier aabb\n"
             " File fou cosx.fou\n File bin\n Form h k l a b\n Scan 0\n");
  Write_File(dir / "abc.vts", "an older grid");
  Write_File(dir / "abc.pdb", "an older structure");
  EXPECT_EQ(Run_Fourier(dir, {"abc"}, "", terminal), 1);
  const std::string listing = Read_File(dir / "abc.fout");
  EXPECT_TRUE(Contains(listing, " => Message Error: Number of peaks to found is zero")) << listing;
  EXPECT_TRUE(Contains(listing, "Fourier Program finished in Error"));
  EXPECT_TRUE(Contains(Read_File(terminal / "errors.txt"),
                       " => Fourier Program finished in Error on abc.inp: see abc.fout"));
  EXPECT_TRUE(Contains(Read_File(dir / "abc.vts"), "density"));
  EXPECT_TRUE(Contains(Read_File(dir / "abc.pdb"), "CRYST1"));
  EXPECT_TRUE(Contains(Read_File(dir / "abc.pdb"), "ATOM"));
  for (const char* output : {"abc.bin", "abc.pks"}) EXPECT_FALSE(fs::exists(dir / output)) << output;
}

// A line of a user's file that does not read: the run stops non-zero, its
// listing gives the message and then the file and the line, and it leaves
// no map, peaks, VTK or PDB file.
TEST(Fourier_Failures, ABadLineIsToldWithItsFileAndLine) {
  struct Bad_Line {
    const char* what;
    std::string inp, atm, fou;
    std::vector<std::string> listed;  // lines of the listing, each whole
  };
  const std::string head = " Title bad lines\n Cell 10 10 10 90 90 90\n Spgr P 1\n";
  const std::string tail = " Fourier fobs\n File fou bad.fou\n File bin\n Scan 2\n End\n";
  const std::string fou = "1 0 0 5 5 0\n0 1 0 4 4 0\n";
  const std::vector<Bad_Line> cases = {
      {"a number that does not read", " Title x\n Cell 10 10 1x 90 90 90\n" + tail, "", fou,
       {" => Message Error: Cell Parameters in Input File",
        " => At line 2 of the Input File bad.inp: Cell 10 10 1x 90 90 90"}},
      {"a keyword without its values", head + "\n ! grid\n Grid 8 8\n" + tail, "", fou,
       {" => Message Error: In Grid values", " => At line 6 of the Input File bad.inp: Grid 8 8"}},
      {"a matrix row cut short", head + " Tran matr 1 0 0\n 0 1 0\n 0 1\n" + tail, "", fou,
       {" => Message Error: Invalid format for transformation U matrix",
        " => At line 6 of the Input File bad.inp: 0 1"}},
      {"an atom line cut short", head + " File atom bad.atm\n" + tail, "C1 0 0 0\nO1 0.1 0.2\n", fou,
       {" => Message Error: In coordinates of the atom", " => At line 2 of the file bad.atm"}},
      {"an atom without its name", head + " File atom bad.atm\n" + tail, "C1 0 0 0\n12 0 0 0\n", fou,
       {" => Message Error: Name of the atom not found", " => At line 2 of the file bad.atm"}},
      // An empty name in quotes is no name either: the atom would be listed
      // and mapped without one.
      {"an atom of an empty name", head + " File atom bad.atm\n" + tail, "C1 0 0 0\n\"\" 0 0 0\n",
       fou, {" => Message Error: Name of the atom not found", " => At line 2 of the file bad.atm"}},
      {"an atom line of an empty name", head + " Atom \"\" 0.1 0.2 0.3\n" + tail, "", fou,
       {" => Message Error: Name of the atom not found",
        " => At line 4 of the Input File bad.inp: Atom \"\" 0.1 0.2 0.3"}},
      {"reflections cut short", head + tail, "",
       "title\nheading\nh k l\n1 0 0 5 5 0\n! a comment\nfour\n",
       {" => Message Error: In the Reflections File... (bad.fou, line 6)"}},
  };
  for (const Bad_Line& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = Scratch_Dir();
    Write_File(dir / "bad.inp", c.inp);
    Write_File(dir / "bad.fou", c.fou);
    if (!c.atm.empty()) Write_File(dir / "bad.atm", c.atm);
    EXPECT_EQ(Run_Fourier(dir, {"bad"}), 1);
    const std::vector<std::string> listing = Lines(Read_File(dir / "bad.fout"));
    for (const std::string& want : c.listed)
      EXPECT_NE(std::find(listing.begin(), listing.end(), want), listing.end())
          << want << "\n" << Read_File(dir / "bad.fout");
    EXPECT_TRUE(Contains(Read_File(dir / "bad.fout"), "Fourier Program finished in Error"));
    for (const char* output : {"bad.bin", "bad.pks", "bad.vts", "bad.pdb"})
      EXPECT_FALSE(fs::exists(dir / output)) << output;
  }
}

// A full disk: the run fails, exits 1 and says on the terminal which file
// could not be written and why, and it points at no listing, as none was
// written; no output is left.  A failing stage (the peaks file) and a bad
// line (whose listing could not be written either).  Skipped where no file
// system can be mounted.
TEST(Fourier_Failures, AFullDiskIsToldAndNoListingIsPointedAt) {
  const struct {
    const char* what;
    std::string inp;
    const char* unwritten;
  } cases[] = {
      {"peaks asked for", Read_File(Data_Dir() / "nacl_listing.inp"), "nacl.pks"},
      {"a bad line", " Title x\n Cell 10 10 1x 90 90 90\n File fou nacl.fou\n End\n", "nacl.fout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path terminal = Scratch_Dir();
    const fs::path disk = terminal / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
      GTEST_SKIP() << "cannot mount a small file system here";
    Write_File(disk / "nacl.inp", c.inp);
    fs::copy_file(Data_Dir() / "nacl.fou", disk / "nacl.fou");
    {
      // The rest of the disk filled: a write of the run finds no room.
      std::ofstream fill(disk / "fill", std::ios::binary);
      const std::string block(4096, 'x');
      while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    const int status = Run_Fourier(disk, {"nacl"}, "", terminal);
    const std::string told =
        Read_File(terminal / "console.txt") + Read_File(terminal / "errors.txt");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(disk)) left.push_back(e.path().filename().string());
    ::umount(disk.c_str());
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(Contains(
        told, std::string("Error writing file '") + c.unwritten + "': No space left on device"))
        << told;
    EXPECT_TRUE(Contains(told, "The files of this run were not written")) << told;
    EXPECT_FALSE(Contains(told, "see nacl.fout")) << told;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"fill", "nacl.fou", "nacl.inp"}));
  }
}

TEST(Fourier_Failures, AMissingControlFileIsToldOnTheConsole) {
  const fs::path dir = Scratch_Dir();
  EXPECT_EQ(Run_Fourier(dir, {"none"}), 1);
  EXPECT_TRUE(Contains(Read_File(dir / "console.txt"),
                       " => Message Error: Input Control File does not exist"));
  EXPECT_FALSE(fs::exists(dir / "none.fout"));
}

}  // namespace

namespace {

// The listing with the clock's readings blanked out.
std::vector<std::string> Listing_Without_Clock(const std::string& text) {
  std::vector<std::string> out;
  for (std::string line : Lines(text)) {
    if (line.rfind(" !****  Date: ", 0) == 0) line = " !****  Date: (the date and time)";
    if (line.rfind("       Cpu Time: ", 0) == 0) line = "       Cpu Time: (the run's time)";
    out.push_back(line);
  }
  return out;
}

// A whole run on the rock-salt control file that asks for every section:
// the text of its listing.
void Run_Every_Section(std::string& listing) {
  const fs::path dir = Scratch_Dir();
  fs::copy_file(Data_Dir() / "nacl.fou", dir / "nacl.fou");
  fs::copy_file(Data_Dir() / "nacl_listing.inp", dir / "nacl.inp");
  ASSERT_EQ(Run_Fourier(dir, {"nacl"}), 0);
  listing = Read_File(dir / "nacl.fout");
}

// Every section: files, cell, group, FFT, atoms, peaks, the atoms of the
// cell, the structure factors and the distances around atoms and peaks,
// under a title cut to 72 characters and "...".
TEST(Fourier_Listing, EverySectionAsWritten) {
  std::string listing;
  ASSERT_NO_FATAL_FAILURE(Run_Every_Section(listing));
  const std::vector<std::string> got = Listing_Without_Clock(listing);
  const std::vector<std::string> want = Lines(Read_File(Data_Dir() / "nacl_listing.golden"));
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(got.size(), want.size());
}

}  // namespace

namespace {

// A listing line laid out by columns (from 1), the columns between the
// texts blank: what the layout of the listing says a line holds.
std::string At(std::initializer_list<std::pair<std::size_t, std::string>> parts) {
  std::string line;
  for (const auto& [column, text] : parts) {
    if (line.size() < column - 1) line.resize(column - 1, ' ');
    line = line.substr(0, column - 1) + text;
  }
  return line;
}

std::string Number(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}
std::string Number(const char* format, int value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The lines of a whole run's listing that the program lays out itself,
// to the last blank: the heading block of the FFT section, its body (the
// H, K and L lines end in five blanks), the lines of one blank that close
// every section, and the boxes at the start and the end.
TEST(Fourier_Listing, LinesKeepTheirTrailingBlanks) {
  std::string listing;
  ASSERT_NO_FATAL_FAILURE(Run_Every_Section(listing));
  const std::vector<std::string> got = Lines(listing);
  const std::string version = "(Version: Windows XP/Vista/7)   ";
  ASSERT_EQ(version.size(), 32u);
  const std::string title =
      "sodium chloride rock salt structure, calculated factors, a title of 80 chars";
  const std::string short_title = title.substr(0, 72) + "...";
  const std::string star = " !" + std::string(75, '*') + "!";

  const auto fft = std::find(got.begin(), got.end(), " !----     FFT Information");
  ASSERT_NE(fft, got.end());
  ASSERT_GE(fft - got.begin(), 2);
  const std::vector<std::string> want = {
      " !----",
      " !----  FOURIER  PROGRAM " + version,
      " !----     FFT Information",
      " !----  " + short_title,
      " !----",
      " ",
      At({{8, "Type: Fourier Fo     "}}),
      " ",
      At({{8, "Grid Dimensions:    Nx = " + Number("%4d", 32)},
          {40, "Dx = " + Number("%6.3f", 1.0 / 32)}}),
      At({{28, "Ny = " + Number("%4d", 32)}, {40, "Dy = " + Number("%6.3f", 1.0 / 32)}}),
      At({{28, "Nz = " + Number("%4d", 32)}, {40, "Dz = " + Number("%6.3f", 1.0 / 32)}}),
      " ",
      At({{8, "Reflections used: " + Number("%8d", 15)}}),
      " ",
      At({{28, "H max = " + Number("%4d", 3) + "     H min = " + Number("%4d", 0) + "     "}}),
      At({{28, "K max = " + Number("%4d", 6) + "     K min = " + Number("%4d", 1) + "     "}}),
      At({{28, "L max = " + Number("%4d", 4) + "     L min = " + Number("%4d", 0) + "     "}}),
      " ",
      At({{8, "F000 = " + Number("%10.3f", 112.0)}, {38, "Scale = " + Number("%10.3f", 1.0)}}),
      " ",
  };
  const std::size_t first = static_cast<std::size_t>(fft - got.begin()) - 2;
  ASSERT_GE(got.size(), first + want.size() + 3);
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(got[first + i], want[i]) << "line " << first + i + 1;
  // The density lines: their labels at columns 8 and 38, numbers in 12.
  for (std::size_t i : {want.size(), want.size() + 1}) {
    const std::string& line = got[first + i];
    ASSERT_EQ(line.size(), 62u) << line;
    EXPECT_EQ(line.substr(0, 20), At({{8, i == want.size() ? "Density Max: " : "Average Den: "}}));
    EXPECT_EQ(line.substr(37, 13), i == want.size() ? "Density Min: " : "  Sigma Den: ");
  }
  EXPECT_EQ(got[first + want.size() + 2], " ") << "the line that closes the section";

  // Every heading block ends in a line of one blank, and so does every
  // section before the next heading.
  for (std::size_t i = 1; i + 5 < got.size(); ++i)
    if (got[i] == " !----" && got[i + 4] == " !----") {
      EXPECT_EQ(got[i + 5], " ") << "line " << i + 6;
      // (but the structure-factor list, which ends in three empty lines)
      const bool after_list =
          i >= 3 && got[i - 1].empty() && got[i - 2].empty() && got[i - 3].empty();
      EXPECT_TRUE(got[i - 1] == " " || after_list) << "line " << i;
    }

  // The box at the start and the block at the end.
  const std::vector<std::string> head = {
      star, " !****  FOURIER MAPS CALCULATION PROGRAM " + version + "****!"};
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(got[i], head[i]);
  EXPECT_EQ(got[2].size(), 78u);
  EXPECT_EQ(got[3], " !****  " + std::string(63, ' ') + "  ****!");
  EXPECT_EQ(got[5], star);
  EXPECT_EQ(got[6], " ");
  const std::size_t n = got.size();
  ASSERT_GE(n, 10u);
  EXPECT_EQ(got[n - 10], " ");
  EXPECT_EQ(got[n - 9].substr(0, 17), At({{8, "Cpu Time: "}}));
  EXPECT_EQ(got[n - 9].size(), 30u) << got[n - 9];
  EXPECT_EQ(got[n - 9].substr(25), " secs");
  EXPECT_EQ(got[n - 8], " ");
  EXPECT_EQ(got[n - 7], At({{8, "Fourier Program finished OK"}}));
  EXPECT_EQ(got[n - 6], " ");
  EXPECT_EQ(got[n - 5], star);
  EXPECT_EQ(got[n - 4], " !****  " + short_title.substr(0, 63) + "  ****!");
  EXPECT_EQ(got[n - 2], " !****" + std::string(67, ' ') + "****!");
  EXPECT_EQ(got[n - 1], star);
  for (const std::string& date : {got[4], got[n - 3]}) {
    ASSERT_EQ(date.size(), 78u) << date;
    EXPECT_EQ(date.substr(0, 14), " !****  Date: ");
    EXPECT_EQ(date.substr(24, 33), std::string(33, ' ')) << date;
    EXPECT_EQ(date.substr(57, 6), "Time: ");
    EXPECT_EQ(date.substr(71), "  ****!");
  }
}

}  // namespace

namespace {

// A crowded cell overflows the distance module: 64 atoms on a 4 x 4 x 4
// net of a 2 A cube in P 1 give some 900 images within 3 A of each atom,
// more than the room of max(64 atoms x 1 operator, (3 / 0.4)^3) = 421
// neighbours an atom.  The listing keeps the first atom's 421 complete
// lines, then an empty line, the module's message in its field of 150
// characters, the warning, and the line of one blank that closes the
// section; no other atom's distances follow, and the run ends well.
TEST(Fourier_Listing, ADistanceListBeyondTheModulesRoomIsCutWithItsMessage) {
  const fs::path dir = Scratch_Dir();
  fs::copy_file(Data_Dir() / "nacl.fou", dir / "crowd.fou");
  std::string control = " Title  crowded cell\n Cell 2.0 2.0 2.0 90 90 90\n Spgr P 1\n";
  for (int n = 0; n < 64; ++n)
    control += " Atom  C" + std::to_string(n + 1) + " " + Number("%.4f", 0.125 + (n / 16) / 4.0) +
               " " + Number("%.4f", 0.125 + (n / 4 % 4) / 4.0) + " " +
               Number("%.4f", 0.125 + (n % 4) / 4.0) + "\n";
  control += " Fourier fobs\n Grid 8 8 8\n File fou crowd.fou\n Form h k l fo fc ph a b\n"
             " List dist 2.0 3.0\n End\n";
  Write_File(dir / "crowd.inp", control);
  ASSERT_EQ(Run_Fourier(dir, {"crowd"}), 0) << Read_File(dir / "console.txt");
  const std::vector<std::string> got = Lines(Read_File(dir / "crowd.fout"));
  const auto warning =
      std::find(got.begin(), got.end(), " WARNING: Further distance calculations suppressed! ");
  ASSERT_NE(warning, got.end());
  ASSERT_GE(warning - got.begin(), 2);
  ASSERT_NE(warning + 1, got.end());
  std::string message = " => Too many distances around atom: C1";
  message.resize(150, ' ');
  EXPECT_EQ(*(warning - 1), message);
  EXPECT_EQ(*(warning - 2), "");
  EXPECT_EQ(*(warning + 1), " ");
  long first_atom = 0, others = 0;
  for (const std::string& line : got) {
    if (Contains(line, "  (C1   )-(")) ++first_atom;
    if (line.rfind("    Distances less than", 0) == 0 && !Contains(line, "atom: C1 ")) ++others;
  }
  EXPECT_EQ(first_atom, 421);
  EXPECT_EQ(others, 0);
  EXPECT_TRUE(Contains(Read_File(dir / "crowd.fout"), "Fourier Program finished OK"));
}

}  // namespace
