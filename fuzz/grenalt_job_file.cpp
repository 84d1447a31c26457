// Grenalt's job file on any text, read as the file of a CFL job (the
// structure lines and the job keywords) and as a CIF one, by the way of
// the input's size.
#include "calculators/grenalt/grenalt_job.h"
#include "fuzz_support.h"

namespace {

const bool Cif_Ways[] = {false, true};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz_Support::For_Ways(size, Cif_Ways, [&](bool cif) {
    const Fuzz_Support::Temp_File file(data, size, cif ? ".cif" : ".cfl");
    Grenalt_Job::Job_State s;
    Grenalt_Job::Reset_Job_Defaults(s);
    std::string message;
    const int status = Grenalt_Job::Read_Job_Structure(s, file.Path(), cif, message);
    if (status != 0 && message.empty()) __builtin_trap();
  });
  return 0;
}
