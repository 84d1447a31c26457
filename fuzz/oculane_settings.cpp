// Oculane's settings file, $HOME/.qvx/ocln.set.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz_support.h"
#include "reciprocal_viewer/oculane/oculane_init.h"

// Writes the input as the settings file under a scratch home and loads it. HOME is set once,
// before the first load, and the working directory is restored afterwards so that one input cannot
// move the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path home = [] {
    const fs::path h = Fuzz_Support::Scratch_Directory() / "home";
    fs::create_directories(h / ".qvx");
    ::setenv("HOME", h.c_str(), 1);
    ::unsetenv("KESTRANO");
    return h;
  }();
  const fs::path start = fs::current_path();
  {
    // The inner scope closes the stream, so the bytes are on file before loading.
    std::ofstream out(home / ".qvx" / "ocln.set", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Oculane::LOAD_SETTINGS_OCLN();
  fs::current_path(start);
  return 0;
}
