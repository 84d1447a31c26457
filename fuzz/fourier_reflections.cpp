// The Fourier program's reflection file, read with the default columns,
// with user coefficients and as magnetic structure factors, after a fixed
// control file; the table, the limits and the grid are then checked.
#include <cstdlib>
#include <fstream>

#include "fourier_fuzz.h"

namespace {

const char* const Controls[] = {
    " Cell 7.5 9.2 8.1 90 104.6 90\n Spgr P 1 21/c 1\n Fourier fobs\n File fou\n",
    " Cell 5 5 5 90 90 90\n Spgr F m -3 m\n Fourier aabb\n File fou\n Form h k l fo a b\n",
    " Cell 9.4 9.4 6.9 90 90 120\n Spgr P 63/m\n Fourier fobs msf\n File fou\n Grid 16 16 16\n"
    " Refl sran 0.1 0.6\n"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (Fourier_Fuzz::Enter_Directory("fourier_reflections"), true);
  (void)ready;
  Fourier_Fuzz::Write_Input("abc.fou", data, size);
  Fuzz_Support::For_Ways(size, Controls, [&](const char* control) {
    std::ofstream("abc.inp") << control;
    const Fourier_Run::Fourier_Job job = Fourier_Fuzz::Run(Fourier_Fuzz::Up_To::Reflections);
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
