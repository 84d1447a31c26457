// Background files: the first line is the mode ("POL" or "INT"), the rest
// the file, applied to a pattern of 50 points.
#include <string>

#include "powder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pd = ORBX_Powder_Data;
  const std::string_view text = Fuzz_Support::As_Text(data, size);
  const std::size_t cut = std::min(text.find('\n'), text.size());
  const std::string_view rest = text.substr(std::min(cut + 1, text.size()));
  Fuzz_Support::Temp_File file(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size(),
                               ".bgr");
  pd::Diffraction_Pattern p;
  pd::Allocate_Pattern_Arrays(p, 50);
  p.Xmin = 10.0f;
  p.Step = 0.5f;
  p.Xmax = 34.5f;
  p.Constant_Step = true;
  for (int i = 0; i < 50; ++i) p.X[i] = p.Xmin + static_cast<float>(i) * p.Step;
  pd::Read_Background_File(file.Path(), text.substr(0, cut), p);
  if (p.Bgr.size() < 50) std::abort();
  return 0;
}
