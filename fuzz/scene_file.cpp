// The viewer's scene files: the input is the file's text; a file it reads
// keeps every moment on a K line of its own section.
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/final_output/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Scene_File::Scene scene;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!Scene_File::Read_Scene(text, scene, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  for (const Scene_File::Magnetic_Section& s : scene.sections)
    for (const Scene_File::Scene_Site& site : s.sites)
      for (const Scene_File::Scene_Moment& m : site.moments)
        if (m.k < 1 || static_cast<std::size_t>(m.k) > s.k.size()) std::abort();
  return 0;
}
