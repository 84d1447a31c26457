// GQuendal's reading of an .smb file into its form: any lines; the check
// of its text names the file, the form stays within its slots and what it
// holds is written again.
#include <cstdlib>

#include "fuzz_support.h"
#include "representations/gquendal/gquendal_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  const std::string fault = GQuendal::Smb_Text_Fault(lines, "fuzz.smb");
  if (!fault.empty() && fault.rfind("fuzz.smb, line ", 0) != 0) std::abort();
  GQuendal::Smb_Form_Data form;
  std::vector<std::string> notes;
  GQuendal::Read_Smb_Lines(lines, "fuzz.smb", form, notes);
  if (form.Atom_Count < 0 || form.Atom_Count > GQuendal::Max_Form_Atoms) std::abort();
  for (int a = 0; a < form.Atom_Count; ++a)
    if (form.Atoms[static_cast<std::size_t>(a)].Label.size() > GQuendal::Atom_Label_Width) std::abort();
  form.Full_Irreps = false;
  bool loaded = false;
  std::string why;
  const auto written = GQuendal::Smb_Lines(form, std::nullopt, loaded, why);
  if (written.size() < 4) std::abort();
  return 0;
}
