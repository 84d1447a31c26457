// Whole runs of the fourier program on control files written here and the
// reflection files of tools/fourier/make_fourier_references.py: the map of
// every synthesis kind against numpy's sums at grid points, the peaks
// against the atom sites, the command line, and failing runs.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "fourier/fourier/fourier_map_file.h"
#include "fourier/fourier/tests/fourier_test_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Fourier_Test;

struct Point_Value {
  int i, j, k;
  double value;
};

struct Kind_Reference {
  double min = 0, max = 0;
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
      w >> r.kinds[current].min >> r.kinds[current].max;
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
    Fourier_Map_File::Binary_Map map;
    std::string message;
    ASSERT_TRUE(Fourier_Map_File::Read_Map_Binary((dir / (name + ".bin")).string(), map, message))
        << message;
    const double range = expected.max - expected.min;
    ASSERT_GT(range, 0.0);
    for (const Point_Value& p : expected.points)
      EXPECT_NEAR(map.Rho(p.i, p.j, p.k), p.value, 1e-4 * range)
          << "at " << p.i << " " << p.j << " " << p.k;
    EXPECT_NEAR(map.Header.Rho_Min, expected.min, 1e-4 * range);
    EXPECT_NEAR(map.Header.Rho_Max, expected.max, 1e-4 * range);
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
  for (const Atom_Site& a : ref.atoms) {
    SCOPED_TRACE(a.label);
    double best = 1e9;
    float occ = -1;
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
      }
    }
    EXPECT_LT(best, 0.05);
    EXPECT_NEAR(occ, static_cast<float>(a.orbit) / static_cast<float>(a.multiplicity), 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(Structures, Structure_Maps, ::testing::Values("nacl", "p21c", "p63m"));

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

// Every section: files, cell, group, FFT, atoms, peaks, the atoms of the
// cell, the structure factors and the distances around atoms and peaks,
// under a title cut to 72 characters and "...".
TEST(Fourier_Listing, EverySectionAsWritten) {
  const fs::path dir = Scratch_Dir();
  fs::copy_file(Data_Dir() / "nacl.fou", dir / "nacl.fou");
  fs::copy_file(Data_Dir() / "nacl_listing.inp", dir / "nacl.inp");
  ASSERT_EQ(Run_Fourier(dir, {"nacl"}), 0);
  const std::vector<std::string> got = Listing_Without_Clock(Read_File(dir / "nacl.fout"));
  const std::vector<std::string> want = Lines(Read_File(Data_Dir() / "nacl_listing.golden"));
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(got.size(), want.size());
}

}  // namespace
