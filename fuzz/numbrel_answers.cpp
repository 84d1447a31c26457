// Numbrel's answers for the HKL box and its divisions, on two numors of the
// two-dimensional detector: any answers end the run with 0 or 1.
#include <cstdlib>
#include <sstream>

#include "console_tools/numbrel/numbrel.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (Fuzz_Support::Enter_Directory("numbrel_answers"), true);
  (void)ready;
  std::string words[] = {"numbrel", "-ins", "qh", "-dir", NUMBREL_QH_DATA, "-num", "301", "302"};
  char* argv[std::size(words)];
  for (std::size_t i = 0; i < std::size(words); ++i) argv[i] = words[i].data();
  std::istringstream answers{std::string(Fuzz_Support::As_Text(data, size))};
  std::ostringstream terminal;
  const int status = Numbrel::Numbrel_Main(static_cast<int>(std::size(words)), argv, answers, terminal);
  if (status != 0 && status != 1) std::abort();
  return 0;
}
