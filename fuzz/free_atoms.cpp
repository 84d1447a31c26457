// ATOM blocks of free atoms read into a list of four atoms, one block after
// another.
#include "atoms_files/orbx_atoms.h"
#include "fuzz_support.h"
#include "molecules/orbx_molecules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz_Support::Temp_File file(data, size, ".atm");
  const int unit = Fuzz_Support::Open_Unit(file.Path(), File_Units::Action::Read);
  if (unit < 0) return 0;
  for (int count = 0; count < 20; ++count) {
    std::vector<ORBX_Atoms::Atom_Record> atoms(4);
    int n = 0;
    ORBX_Molecules::Read_Free_Atoms(unit, atoms, n);
    if (ORBX_Molecules::Molecules_Error &&
        ORBX_Molecules::Molecules_Error_Message.starts_with("Atoms Information not found")) {
      break;
    }
  }
  File_Units::Close(unit);
  return 0;
}
