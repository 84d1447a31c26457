// GValtren's reading of an input file's lines on any text: the form it gives
// is written and read again to the same lines (after one rewriting of the
// number texts, the written lines are a fixed point).
#include <string>
#include <vector>

#include "bond_valence/gvaltren/gvaltren_form.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  int atoms = 0;
  for (const std::string& l : lines) atoms += l.size() >= 4 && (l[0] == 'A' || l[0] == 'a');
  GValtren::Bvs_Form_Data f;
  GValtren::Read_Form_Lines(lines, atoms, f);
  if (static_cast<int>(f.atoms.size()) != atoms || f.bvpar.size() > GValtren::Max_Bv_Parameters) __builtin_trap();
  const auto once = GValtren::Valtren_Cfl_Lines(f);
  GValtren::Bvs_Form_Data g;
  GValtren::Read_Form_Lines(once, static_cast<int>(f.atoms.size()), g);
  const auto twice = GValtren::Valtren_Cfl_Lines(g);
  GValtren::Bvs_Form_Data h;
  GValtren::Read_Form_Lines(twice, static_cast<int>(g.atoms.size()), h);
  if (GValtren::Valtren_Cfl_Lines(h) != twice) __builtin_trap();
  return 0;
}
