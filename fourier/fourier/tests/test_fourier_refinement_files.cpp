// The Fourier template and reflection file that the refinement program
// writes at the end of a run, mapped by a run of the real fourier program.
#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fourier/fourier/fourier_map_file.h"
#include "fourier/fourier/tests/fourier_test_support.h"

using namespace Fourier_Test;

namespace {

// A run of the refinement program on nacl.pcr in `dir`; true when it ends
// with status 0.
bool Run_Kestrano(const char* kestranoc, const fs::path& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execl(kestranoc, kestranoc, "nacl", "nacl", "run", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The Fourier template and reflection file that the refinement program
// writes at the end of a run (its Fou flag 3: A, B and Fobs; 4: Fobs, Fcalc
// and phase), mapped by a run of the real program.
TEST(Fourier_Refinement_Files, TheRefinementProgramsTemplateRuns) {
  const char* kestranoc = std::getenv("KESTRANOC");
  ASSERT_NE(kestranoc, nullptr);
  const fs::path example = fs::path(ORBX_SOURCE_ROOT) / "refinement" / "console" / "examples" / "nacl";
  for (int fou : {3, 4}) {
    SCOPED_TRACE(fou);
    const fs::path dir = Scratch_Dir();
    fs::copy_file(example / "nacl.dat", dir / "nacl.dat");
    // The Fou flag: the 15th number of the line under "!Ipr".
    std::vector<std::string> pcr = Lines(Read_File(example / "nacl.pcr"));
    for (std::size_t i = 0; i + 1 < pcr.size(); ++i) {
      if (pcr[i].rfind("!Ipr", 0) != 0) continue;
      std::istringstream w(pcr[i + 1]);
      std::string line;
      int n = 0;
      for (std::string v; w >> v; ++n) {
        if (n == 14) v = std::to_string(fou);
        line += std::string(v.size() < 4 ? 4 - v.size() : 1, ' ') + v;
      }
      pcr[i + 1] = line;
    }
    std::string text;
    for (const std::string& l : pcr) text += l + "\n";
    Write_File(dir / "nacl.pcr", text);
    ASSERT_TRUE(Run_Kestrano(kestranoc, dir));
    ASSERT_TRUE(fs::exists(dir / "nacl.inp"));
    ASSERT_TRUE(fs::exists(dir / "nacl.fou"));
    EXPECT_EQ(Run_Fourier(dir, {"nacl.inp", "map.fout"}), 0) << Read_File(dir / "map.fout");
    const std::string listing = Read_File(dir / "map.fout");
    EXPECT_TRUE(Contains(listing, "Fourier Program finished OK")) << listing;
    Fourier_Map_File::Binary_Map map;
    std::string message;
    ASSERT_TRUE(Fourier_Map_File::Read_Map_Binary((dir / "nacl.bin").string(), map, message)) << message;
    // The strongest peak of a NaCl map stands on an atom site: the origin
    // or the cell's centre (modulo the F centring).
    ASSERT_GE(map.Peaks.natoms, 1);
    const std::vector<std::string> pks = Lines(Read_File(dir / "nacl.pks"));
    ASSERT_GE(pks.size(), 5u);
    std::istringstream first(pks[4]);
    std::string label;
    std::array<float, 3> p{};
    first >> label >> p[0] >> p[1] >> p[2];
    double off = 0;
    for (float v : p) off += std::fabs(v * 2 - std::round(v * 2));
    EXPECT_LT(off, 0.01) << pks[4];
  }
}

// The size and strain diagrams of a run with a resolution file (Res 1 and
// Jvi 5 on the example) read by the programs' own map reader: a 61^3 grid
// of a sphere (the example's broadening is isotropic) of density 5 inside,
// up to 1/1.05 of the half cube from its centre.
TEST(Fourier_Refinement_Files, TheSizeAndStrainDiagramsAreMapFilesOfTheFourierPrograms) {
  const char* kestranoc = std::getenv("KESTRANOC");
  ASSERT_NE(kestranoc, nullptr);
  const fs::path example = fs::path(ORBX_SOURCE_ROOT) / "refinement" / "console" / "examples" / "nacl";
  const fs::path dir = Scratch_Dir();
  fs::copy_file(example / "nacl.dat", dir / "nacl.dat");
  std::vector<std::string> pcr = Lines(Read_File(example / "nacl.pcr")), out;
  const auto words = [](const std::string& l) {
    std::istringstream w(l);
    std::vector<std::string> v;
    for (std::string s; w >> s;) v.push_back(s);
    return v;
  };
  for (std::size_t i = 0; i < pcr.size(); ++i) {
    out.push_back(pcr[i]);
    const bool job = i > 0 && pcr[i - 1].rfind("!Job", 0) == 0;
    if (!job && (i == 0 || pcr[i - 1].rfind("!Nat", 0) != 0)) continue;
    // The flag line under "!Job": Res (the 12th) 1 and the resolution
    // file's name two lines below; under "!Nat": More 1 and the line of
    // further flags with Jvi 5.
    std::vector<std::string> w = words(pcr[i]);
    (job ? w.at(11) : w.back()) = "1";
    std::string line;
    for (const std::string& v : w) line += "   " + v;
    out.back() = line;
    if (job) {
      out.push_back(pcr.at(++i));
      out.push_back("nacl.irf");
    } else {
      out.push_back("   5   0   0   0   0   0   1.0000   0.0000   0.0000   0.0000   0   0   0   0");
    }
  }
  std::string text;
  for (const std::string& l : out) text += l + "\n";
  Write_File(dir / "nacl.pcr", text);
  Write_File(dir / "nacl.irf",
             "Instrumental resolution of the example\n"
             "  0.004000 -0.002000  0.003000  0.000000  0.005000  0.000000\n"
             "  0.004000 -0.002000  0.003000  0.000000  0.005000  0.000000\n");
  ASSERT_TRUE(Run_Kestrano(kestranoc, dir));
  for (const char* file : {"nacl_size_1.bin", "nacl_strain_1.bin"}) {
    SCOPED_TRACE(file);
    Fourier_Map_File::Binary_Map map;
    std::string message;
    ASSERT_TRUE(Fourier_Map_File::Read_Map_Binary((dir / file).string(), map, message)) << message;
    ASSERT_EQ(map.Header.Grid, (std::array<int, 3>{61, 61, 61}));
    EXPECT_EQ(map.Header.Version, "04.06");
    const auto n = map.Rho.extents();
    ASSERT_EQ(n[0], 61);
    // Inside voxels (density 5) and the largest distance of one from the
    // centre, in units of the half cube.
    long inside = 0;
    double radius = 0;
    for (int i = 1; i <= 61; ++i)
      for (int j = 1; j <= 61; ++j)
        for (int k = 1; k <= 61; ++k)
          if (map.Rho(i, j, k) > 2.5f) {
            ++inside;
            radius = std::max(radius, std::sqrt((i - 31.0) * (i - 31.0) + (j - 31.0) * (j - 31.0) +
                                                (k - 31.0) * (k - 31.0)) / 30.0);
          }
    const double sphere = 4.0 / 3.0 * M_PI * std::pow(30.0 / 1.05, 3);
    EXPECT_NEAR(static_cast<double>(inside), sphere, 0.01 * sphere);
    EXPECT_LE(radius, 1.0 / 1.05 + 1e-4);
    EXPECT_GT(radius, 1.0 / 1.05 - 1.0 / 30.0);
  }
}

}  // namespace
