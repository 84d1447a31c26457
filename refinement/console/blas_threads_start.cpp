// OpenBLAS's threads at its start.  The library (its OpenMP build), when it
// is loaded (before main), reserves a buffer of address space for each of
// the OpenMP threads, one for every processor; under a limit of the address
// space (ulimit -v) that cannot hold them the reservation is tried again
// for ever and the program never starts.  Its threads serve nothing here:
// the point stage runs on threads of its own and sets OpenBLAS to one
// thread before its first call (Profiles::Normal_Block), and the program
// has no OpenMP code of its own.  So under such a limit, unless the caller
// set OMP_NUM_THREADS or OPENBLAS_NUM_THREADS, the program starts itself
// again with OMP_NUM_THREADS=1, from the executable's pre-initialisation
// array, which runs before the initialisers of the shared libraries (a
// variable set there would not reach them: the C library's own start
// replaces the environment it finds with the one the program was given).
#include <alloca.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {

bool Names(const char* entry, const char* name) {
  const std::size_t n = std::strlen(name);
  return std::strncmp(entry, name, n) == 0 && entry[n] == '=';
}

void One_Blas_Thread(int, char** argv, char** envp) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  std::size_t n = 0;
  for (; envp[n]; ++n)
    if (Names(envp[n], "OMP_NUM_THREADS") || Names(envp[n], "OPENBLAS_NUM_THREADS")) return;
  char** env = static_cast<char**>(alloca((n + 2) * sizeof(char*)));
  std::memcpy(env, envp, n * sizeof(char*));
  static char one[] = "OMP_NUM_THREADS=1";
  env[n] = one;
  env[n + 1] = nullptr;
  ::execve("/proc/self/exe", argv, env);  // refused: the start goes on as before
}

__attribute__((section(".preinit_array"), used)) void (*const One_Blas_Thread_Entry)(
    int, char**, char**) = One_Blas_Thread;

}  // namespace
