// The Fourier program's reflection file, read with the default columns,
// with user coefficients and as magnetic structure factors, after a fixed
// control file; the table, the limits and the grid are then checked.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fourier/fourier/fourier_job.h"
#include "fuzz_support.h"
#include "text_math/file_units.h"

namespace {

struct Work_Directory {
  std::filesystem::path dir = Fuzz_Support::Scratch_Directory() / "fourier_reflections";
  Work_Directory() {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
};

const char* const Controls[] = {
    " Cell 7.5 9.2 8.1 90 104.6 90\n Spgr P 1 21/c 1\n Fourier fobs\n File fou\n",
    " Cell 5 5 5 90 90 90\n Spgr F m -3 m\n Fourier aabb\n File fou\n Form h k l fo a b\n",
    " Cell 9.4 9.4 6.9 90 90 120\n Spgr P 63/m\n Fourier fobs msf\n File fou\n Grid 16 16 16\n"
    " Refl sran 0.1 0.6\n"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Work_Directory work;
  {
    std::ofstream f("abc.fou", std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Fuzz_Support::For_Ways(size, Controls, [&](const char* control) {
    std::ofstream("abc.inp") << control;
    Fourier_Run::Fourier_Job job;
    Fourier_Run::Init_Fourier_Job(job);
    Fourier_Run::Read_Fourier_Command_Line(job, {"abc.inp", "/dev/null"});
    Fourier_Run::Open_Fourier_Files(job);
    if (!job.Run_Error) Fourier_Run::Read_Fourier_Inp(job);
    if (!job.Run_Error) Fourier_Run::Read_Fourier_Reflections(job);
    Fourier_Run::Close_Fourier_Files(job);
    if (job.N_Refl != static_cast<int>(job.Refl.size()) || job.N_Refl > Fourier_Run::Max_Reflections)
      std::abort();
    for (const auto& r : job.Refl)
      if (!(r.Phase >= 0.0f && r.Phase < 360.0f) && r.Phase == r.Phase) std::abort();
    if (!job.Run_Error)
      for (int g : job.Grid)
        if (g < 8 || g > Fourier_Run::Max_Grid || (g & (g - 1)) != 0) std::abort();
  });
  return 0;
}
