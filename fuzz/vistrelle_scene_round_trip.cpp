// The structure viewer's scene file written and read back: a text the
// reader takes is written and read again, twice.  The written scene reads
// without a refusal and holds as many atoms, bonds, magnetic atoms and
// polyhedra as the scene read; the second writing equals the third (the
// first may still bring values into the cell or a group symbol into its
// standard form).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "structure_viewer/vistrelle/vtl_reader.h"
#include "structure_viewer/vistrelle/vtl_writer.h"

namespace {

std::vector<std::string> Write_And_Read(const Vtl_Scene::Scene& s, Vtl_Scene::Scene& back) {
  const auto lines = Vtl_Writer::Scene_File_Lines(s, s.View.View);
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  if (!Vtl_Reader::Read_Vtl_Text(text, "w.vtl", back, true).Ok) std::abort();
  return lines;
}

void Same_Counts(const Vtl_Scene::Scene& a, const Vtl_Scene::Scene& b) {
  if (a.Atoms.Count() != b.Atoms.Count() || a.Bonds.size() != b.Bonds.size() ||
      a.Magnetic_Atoms.size() != b.Magnetic_Atoms.size() ||
      a.Polyhedra.size() != b.Polyhedra.size()) {
    std::fprintf(stderr, "atoms %d %d, bonds %zu %zu, magnetic atoms %zu %zu, polyhedra %zu %zu\n",
                 a.Atoms.Count(), b.Atoms.Count(), a.Bonds.size(), b.Bonds.size(),
                 a.Magnetic_Atoms.size(), b.Magnetic_Atoms.size(), a.Polyhedra.size(),
                 b.Polyhedra.size());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  Vtl_Scene::Scene scene;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!Vtl_Reader::Read_Vtl_Text(text, "f.vtl", scene, true).Ok) return 0;
  Vtl_Scene::Scene second, third;
  Write_And_Read(scene, second);
  Same_Counts(scene, second);
  const auto lines2 = Write_And_Read(second, third);
  const auto lines3 = Vtl_Writer::Scene_File_Lines(third, third.View.View);
  if (lines2 != lines3) {
    // The first line that differs, for the reproducer's report.
    for (std::size_t i = 0; i < std::max(lines2.size(), lines3.size()); ++i)
      if (i >= lines2.size() || i >= lines3.size() || lines2[i] != lines3[i]) {
        std::fprintf(stderr, "line %zu:\n  %s\n  %s\n", i + 1,
                     i < lines2.size() ? lines2[i].c_str() : "(none)",
                     i < lines3.size() ? lines3[i].c_str() : "(none)");
        break;
      }
    std::abort();
  }
  return 0;
}
