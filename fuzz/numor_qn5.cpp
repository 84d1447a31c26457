// QN5 powder numors, read whole and header only, and into their tables.
#include "raw_data_fuzz.h"

// Reads the input as a powder record through For_Ways, then writes it to a separate file for the
// table reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rd = ORBX_Raw_Data;
  const bool modes[] = {false, true};
  Fuzz_Support::For_Ways(size, modes, [&](bool header_only) {
    Raw_Data_Fuzz::Run<rd::Powder_Numor_Record>(data, size, [&](const std::string& f, auto& num) {
      rd::Read_Powder_Numor(f, "QN5", num, header_only);
    });
  });
  Fuzz_Support::Temp_File file(data, size, ".num");
  rd::QN5_Numor_Tables tables;
  rd::Read_Numor_QN5_Tables(file.Path(), tables);
  Raw_Data_Fuzz::Check_Error(file.Path());
  // Names and values pair up by index, so their lengths must match even if Numor_Error is set.
  if (tables.block_f1.names.size() != tables.block_f1.values.size()) std::abort();
  return 0;
}
