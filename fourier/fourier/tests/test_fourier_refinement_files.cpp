// The Fourier template and reflection file that the refinement program
// writes at the end of a run, mapped by a run of the real fourier program.
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "fourier/fourier/fourier_map_file.h"
#include "fourier/fourier/tests/fourier_test_support.h"

using namespace Fourier_Test;

namespace {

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
    {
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
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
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

}  // namespace
