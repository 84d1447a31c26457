// The fitting dialogs' resolution-file reader: every keyword and number
// line, with the record's tables kept within their rows.
#include <cstdlib>

#include "fuzz_support.h"
#include "plotter/dravelin/resolution_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz_Support::Temp_File file(data, size, ".irf");
  const std::string stem = file.Path().substr(0, file.Path().size() - 4);
  int status = -1;
  std::string message;
  Dravelin::Read_Irf_File(stem, status, message);
  if (status != 0 && status != 1) std::abort();
  const Dravelin::Irf_Resolution& r = Dravelin::Resolution();
  if (r.Irf_Table_Rows < 0 || r.Irf_Table_Rows > 60) std::abort();
  if (File_Units::Unit_Of_File(file.Path()) != -1) std::abort();
  return 0;
}
