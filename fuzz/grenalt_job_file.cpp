// Grenalt's job file: the structure lines and the job keywords.
#include "calculators/grenalt/grenalt_job.h"
#include "fuzz_support.h"
#include "structure_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Grenalt_Job::Job_State s;
  Grenalt_Job::Reset_Job_Defaults(s);
  const auto lines = Structure_Fuzz::Lines(Fuzz_Support::As_Text(data, size));
  if (lines.empty()) return 0;
  s.lines.line = lines;
  s.lines.nlines = static_cast<int>(lines.size());
  std::string message;
  Grenalt_Job::Read_Job_Structure(s, "fuzz.cfl", false, message);
  return 0;
}
