// The Fourier program's control file: the whole file read into a job, in a
// directory of its own (the files it names are looked for there).
#include <cstdlib>
#include <fstream>

#include "fourier_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    Fourier_Fuzz::Enter_Directory("fourier_control_file");
    std::ofstream("abc.fou") << " 1 0 0 5 5 0\n";
    std::ofstream("abc.atm") << "C1 0 0 0\n";
    std::ofstream("rho.mem") << "density\n";
    return true;
  }();
  (void)ready;
  Fourier_Fuzz::Write_Input("abc.inp", data, size);
  const Fourier_Run::Fourier_Job job = Fourier_Fuzz::Run(Fourier_Fuzz::Up_To::Control_File);
  if (job.Atoms.natoms < 0 || job.Atoms.natoms > Fourier_Run::Max_Atoms) std::abort();
  for (int c : job.Refl_Columns)
    if (c < 0 || c > 15) std::abort();
  if (job.List_Mode < 0 || job.List_Mode > 3 || job.Files_Given < 0 || job.Files_Given > 3)
    std::abort();
  if (job.Synthesis_Type < 1 || job.Synthesis_Type > 6) std::abort();
  return 0;
}
