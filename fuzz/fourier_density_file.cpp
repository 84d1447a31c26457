// The density file of the Fourier program's maximum-entropy path, read
// after a fixed control file in P -1 (the expansion by symmetry included);
// a density read must fill the grid it reports.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fourier/fourier/fourier_job.h"
#include "fuzz_support.h"
#include "text_math/file_units.h"

namespace {

struct Work_Directory {
  std::filesystem::path dir = Fuzz_Support::Scratch_Directory() / "fourier_density_file";
  Work_Directory() {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream("abc.inp") << " Cell 5 6 7 90 95 90\n Spgr P -1\n Fourier fobs mem rho.mem\n";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Work_Directory work;
  {
    std::ofstream f("rho.mem", std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Fourier_Run::Fourier_Job job;
  Fourier_Run::Init_Fourier_Job(job);
  Fourier_Run::Read_Fourier_Command_Line(job, {"abc.inp", "/dev/null"});
  Fourier_Run::Open_Fourier_Files(job);
  if (!job.Run_Error) Fourier_Run::Read_Fourier_Inp(job);
  if (!job.Run_Error) Fourier_Run::Read_Fourier_Reflections(job);
  if (!job.Run_Error) Fourier_Run::Read_Mem_Density(job);
  Fourier_Run::Close_Fourier_Files(job);
  if (!job.Run_Error) {
    if (job.Rho.nx != job.Grid[0] || job.Rho.ny != job.Grid[1] || job.Rho.nz != job.Grid[2])
      std::abort();
    if (job.Rho_Max < job.Rho_Min) std::abort();
  }
  return 0;
}
