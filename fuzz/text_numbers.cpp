// Free-format numbers and words of ORBX_Text, each line of the input read
// by every reader: GETNUM, values with deviations, quoted words, the first
// word, the column count of a numeric format.  The number readers take no
// "NaN" word, so a NaN among their values is a fault of theirs.
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "text_math/orbx_text.h"

namespace {

void Check_No_NaN(std::span<const float> values) {
  for (float v : values)
    if (std::isnan(v)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace T = ORBX_Text;
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) {
    std::array<float, 12> values{}, sigmas{};
    std::array<int, 12> ints{};
    int n = 0;
    T::GETNUM(line, values, ints, n);
    Check_No_NaN(values);
    T::Numbers_With_Sigmas(line, values, sigmas, n);
    Check_No_NaN(values);
    Check_No_NaN(sigmas);
    std::array<std::string, 8> words;
    T::Split_Words_Quoted(line, words, n);
    std::string copy(line);
    int rest = 0, length = 0;
    std::string word;
    T::Cut_First_Word(copy, rest, word, length);
    T::NumCol_from_NumFmt(line, n);
    T::Reset_Error_Text();
  }
  return 0;
}
