// The Fourier program's atom file (File atom), read after a fixed control
// file and before a small reflection file: it ends with the atoms it read,
// each with a label and finite coordinates, or with a message.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "fourier_fuzz.h"

namespace {

const char* const Controls[] = {
    " Cell 7.5 9.2 8.1 90 104.6 90\n Spgr P 1 21/c 1\n File atom abc.atm\n Fourier fobs\n"
    " File fou\n",
    " Cell 5 5 5 90 90 90\n Spgr F m -3 m\n File atom abc.atm\n Fourier fcalc\n File fou\n"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (Fourier_Fuzz::Enter_Directory("fourier_atoms_file"),
                             std::ofstream("abc.fou") << "1 0 0 5 5 0\n0 1 1 4 4 0\n", true);
  (void)ready;
  Fourier_Fuzz::Write_Input("abc.atm", data, size);
  Fuzz_Support::For_Ways(size, Controls, [&](const char* control) {
    std::ofstream("abc.inp") << control;
    const Fourier_Run::Fourier_Job job = Fourier_Fuzz::Run(Fourier_Fuzz::Up_To::Reflections);
    if (job.Atoms.natoms < 0 || job.Atoms.natoms > Fourier_Run::Max_Atoms ||
        job.Atoms.natoms > static_cast<int>(job.Atoms.atom.size()))
      std::abort();
    for (int i = 0; i < job.Atoms.natoms; ++i) {
      const auto& a = job.Atoms.atom[static_cast<std::size_t>(i)];
      if (a.label.empty() && !job.Run_Error) std::abort();
    }
  });
  return 0;
}
