// The structure viewer's reader of scene and CFL files: the input is the
// file's text.  A text is read or refused with a message naming the file
// and line; what is read stays within the limits of the magnetic data, and
// every moment set names a k vector and an operator set that exist.
#include <cstdlib>
#include <string>
#include <string_view>

#include "structure_viewer/vistrelle/vtl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Long texts only repeat what short ones reach, at the bond search's cost.
  if (size > 8192) return 0;
  Vtl_Scene::Scene scene;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Vtl_Reader::Read_Result r = Vtl_Reader::Read_Vtl_Text(text, "f.vtl", scene, true);
  if (!r.Ok) {
    // A line at fault is named; a fault of the whole file (an empty one)
    // names the file alone.
    if (r.Message.rfind("f.vtl, line ", 0) != 0 && r.Message.rfind("f.vtl: ", 0) != 0)
      std::abort();
    return 0;
  }
  for (const std::string& n : r.Notes)
    if (n.rfind("f.vtl, line ", 0) != 0) std::abort();
  const Vtl_Scene::Magnetic_Symmetry_Data& m = scene.Magnetic;
  if (m.K_Vectors.size() > Vtl_Scene::Max_K_Vectors ||
      m.Symm_Texts.size() > Vtl_Scene::Max_Symmetry_Operators)
    std::abort();
  for (const auto& sets : m.Msym_Texts)
    if (sets.size() > Vtl_Scene::Max_Moment_Operator_Sets) std::abort();
  for (const Vtl_Scene::Magnetic_Atom& a : scene.Magnetic_Atoms) {
    if (a.Sets.size() > Vtl_Scene::Max_Moment_Sets) std::abort();
    for (const Vtl_Scene::Moment_Set& s : a.Sets) {
      if (s.K_Index < 1 || s.K_Index > static_cast<int>(m.K_Vectors.size())) std::abort();
      if (s.Coefficients.size() != a.Sites.size()) std::abort();
    }
  }
  for (const auto& node : scene.Atoms.Nodes())
    if (node.Entry.Equivalents.empty()) std::abort();
  return 0;
}
