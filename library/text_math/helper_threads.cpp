// Helper threads started with the termination signals blocked.
#include "text_math/helper_threads.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "text_math/file_units.h"

namespace File_Units {

void Run_On_Helpers(int threads, const std::function<void()>& work) {
  std::vector<std::thread> pool;
  {
    const Signal_Block masked;
    try {
      for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
      // A thread the system refuses leaves its share to the others.
    }
  }
  work();
  for (std::thread& t : pool) t.join();
}

int Requested_Threads() {
  if (const char* text = std::getenv("KESTRANO_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1) return static_cast<int>(std::min(n, 1024L));
  }
  return 0;
}

}  // namespace File_Units
