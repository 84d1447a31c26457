// CFL files: the structure of each phase with its job information, the
// molecules, and the single-keyword readers.
#include "structure_files/orbx_structure_input.h"
#include "fuzz_support.h"
#include "molecules/orbx_molecules.h"
#include "structure_fuzz_support.h"

namespace SI = ORBX_Structure_Input;

// Splits the text into lines once and runs the readers over them one after another, whatever the
// earlier ones made of the text. No result is compared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Structure_Fuzz::Lines(Fuzz_Support::As_Text(data, size));
  const int n = static_cast<int>(lines.size());
  Structure_Fuzz::Each_Phase([&](int phase, auto& cell, auto& group, auto& atoms) {
    // A new job record for each call, so nothing carries over from one phase to the next.
    SI::Job_Info job;
    SI::Cfl_Get_Structure(lines, n, cell, group, atoms, std::nullopt, phase, &job);
  });
  ORBX_Molecules::Molecular_Crystal_Record crystal;
  SI::Cfl_Get_Molecules(lines, n, crystal);
  SI::Mat3 m{};
  SI::Vec3 o{};
  // The keyword readers are given the range 1 to n, the whole text.
  SI::Cfl_Get_Setting_Change(lines, 1, n, m, o);
  float a = 0, b = 0, c = 0;
  SI::Cfl_Get_Wavelengths(lines, 1, n, a, b, c);
  SI::Atom_Point_List points;
  SI::Cfl_Get_Atom_Points(lines, 1, n, points);
  return 0;
}
