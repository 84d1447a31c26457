// Reading by mode word: the first line is the mode, the rest the file.
#include <string>

#include "powder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pd = ORBX_Powder_Data;
  const std::string_view text = Fuzz_Support::As_Text(data, size);
  const std::size_t cut = std::min(text.find('\n'), text.size());
  const std::string_view rest = text.substr(std::min(cut + 1, text.size()));
  Fuzz_Support::Temp_File file(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
  pd::Diffraction_Pattern p;
  pd::Read_Pattern_File(file.Path(), p, text.substr(0, cut));
  Powder_Fuzz::Check(p);
  return 0;
}
