// The density file of the Fourier program's maximum-entropy path, read
// after a fixed control file in P -1 (the expansion by symmetry included);
// a density read must fill the grid it reports.
#include <cstdlib>
#include <fstream>

#include "fourier_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    Fourier_Fuzz::Enter_Directory("fourier_density_file");
    std::ofstream("abc.inp") << " Cell 5 6 7 90 95 90\n Spgr P -1\n Fourier fobs mem rho.mem\n";
    return true;
  }();
  (void)ready;
  Fourier_Fuzz::Write_Input("rho.mem", data, size);
  const Fourier_Run::Fourier_Job job = Fourier_Fuzz::Run(Fourier_Fuzz::Up_To::Density_File);
  if (!job.Run_Error) {
    if (job.Rho.nx != job.Grid[0] || job.Rho.ny != job.Grid[1] || job.Rho.nz != job.Grid[2])
      std::abort();
    if (job.Rho_Max < job.Rho_Min) std::abort();
  }
  return 0;
}
