// MOLE and MOLEX blocks, from lines held in memory one after another and
// from a file, each molecule then taken through the conversions its kind
// allows (in a triclinic cell).
#include "fuzz_support.h"
#include "molecules/orbx_molecules.h"
#include "structure_fuzz_support.h"

namespace M = ORBX_Molecules;

namespace {

void Convert(const M::Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell) {
  M::Molecule_Record out;
  M::Molecule_Record copy = mol;
  M::Fractional_to_Spherical(copy, cell, &out);
  M::Zmatrix_to_Fractional(copy, cell, &out);
  M::Spherical_to_Fractional(copy, cell, &out);
  M::Cartesian_to_Fractional(copy, cell, &out);
  M::Zmatrix_to_Cartesian(copy);
  M::Cartesian_to_Spherical(copy, &out);
  M::Fix_Orient_Cartesian(copy, &out);
  M::Fix_Reference(copy, nullptr, 3, 1, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ORBX_Cell::Cell_Type& cell = Structure_Fuzz::Triclinic_Cell();
  const auto lines = Structure_Fuzz::Lines(Fuzz_Support::As_Text(data, size));
  const int last = static_cast<int>(lines.size());
  for (int first = 1, count = 0; first <= last && count < 20; ++first, ++count) {
    M::Molecule_Record mol;
    M::Read_Molecule_Lines(lines, first, last, mol);
    if (!M::Molecules_Error) Convert(mol, cell);
  }
  Fuzz_Support::Temp_File file(data, size, ".mol");
  const int unit = Fuzz_Support::Open_Unit(file.Path(), File_Units::Action::Read);
  if (unit < 0) return 0;
  for (int count = 0; count < 20; ++count) {
    M::Molecule_Record mol;
    M::Read_Molecule_File(unit, mol);
    if (M::Molecules_Error && M::Molecules_Error_Message.starts_with("Molecule not found")) break;
  }
  File_Units::Close(unit);
  return 0;
}
