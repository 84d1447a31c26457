// The binary atom-list block, decoded from memory and read from a stream
// file.
#include "atoms_files/orbx_atoms.h"
#include "fuzz_support.h"
#include "text_math/file_units.h"

// Feeds the same bytes to the two decoders, first straight from memory, then through a temporary
// file. Neither result is checked, so a run fails only by crashing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ORBX_Atoms::Atom_Array atoms;
  bool ok = false;
  ORBX_Atoms::Decode_Atom_List(
      std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size), atoms, ok);
  Fuzz_Support::Temp_File file(data, size, ".bin");
  const int unit = File_Units::Free_Unit(100, 200);
  if (File_Units::Open(unit, file.Path(),
                       {File_Units::Status::Old, File_Units::Action::Read,
                        File_Units::Form::Unformatted, File_Units::Access::Stream}) == 0) {
    // The list and flag come here as the memory decode left them, not fresh.
    ORBX_Atoms::Read_Atom_List_Binary(atoms, unit, ok);
    File_Units::Close(unit);
  }
  return 0;
}
