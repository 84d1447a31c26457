// The Fourier program's control file: the whole file read into a job, in a
// directory of its own (the files it names are looked for there).
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fourier/fourier/fourier_job.h"
#include "fuzz_support.h"
#include "text_math/file_units.h"

namespace {

struct Work_Directory {
  std::filesystem::path dir = Fuzz_Support::Scratch_Directory() / "fourier_control_file";
  Work_Directory() {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream("abc.fou") << " 1 0 0 5 5 0\n";
    std::ofstream("abc.atm") << "C1 0 0 0\n";
    std::ofstream("rho.mem") << "density\n";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Work_Directory work;
  {
    std::ofstream f("abc.inp", std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Fourier_Run::Fourier_Job job;
  Fourier_Run::Init_Fourier_Job(job);
  Fourier_Run::Read_Fourier_Command_Line(job, {"abc.inp", "/dev/null"});
  Fourier_Run::Open_Fourier_Files(job);
  if (!job.Run_Error) Fourier_Run::Read_Fourier_Inp(job);
  Fourier_Run::Close_Fourier_Files(job);
  if (job.Atoms.natoms < 0 || job.Atoms.natoms > Fourier_Run::Max_Atoms) std::abort();
  for (int c : job.Refl_Columns)
    if (c < 0 || c > 15) std::abort();
  if (job.List_Mode < 0 || job.List_Mode > 3 || job.Files_Given < 0 || job.Files_Given > 3)
    std::abort();
  if (job.Synthesis_Type < 1 || job.Synthesis_Type > 6) std::abort();
  return 0;
}
