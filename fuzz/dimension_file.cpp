// The dimension file: the four limits and the "shorten" line.
#include "engine/data_model/dynamic_limits.h"
#include "engine/run_services/message_sink.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Services::Message_Sink::Clear();
  const Fuzz_Support::Temp_File file(data, size, ".dim");
  Data_Model::Dynamic_Limits limits;
  Data_Model::Read_Dimension_File(file.Path(), limits);
  Data_Model::Read_Shorten(file.Path());
  return 0;
}
