// Basis, origin and setting texts of ORBX_Text ("a-b,a+b,c;1/2,0,0",
// "-a+2c", "3/4"): each line of the input read by every reader.  Every
// coefficient and shift they give is finite, whatever the text.
#include <array>
#include <cmath>
#include <span>

#include "fuzz_support.h"
#include "text_math/orbx_text.h"

namespace {

void Check_Finite(std::span<const float> values) {
  for (float v : values)
    if (!std::isfinite(v)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace T = ORBX_Text;
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) {
    float value = 0;
    T::Parse_Fraction_Component(line, value);
    Check_Finite({&value, 1});
    std::array<float, 3> coefficients{};
    T::Parse_Basis_Symbol(line, coefficients, "abc");
    Check_Finite(coefficients);
    T::Matrix3 matrix{};
    T::Vector3 origin{};
    T::Parse_Basis_Matrix(line, matrix, "xyz");
    for (const auto& row : matrix) Check_Finite(row);
    for (std::string_view symbols : {"abc;", "xyz|"}) {
      T::Parse_Setting_Text(line, matrix, origin, symbols);
      for (const auto& row : matrix) Check_Finite(row);
      Check_Finite(origin);
    }
    T::Reset_Error_Text();
  }
  return 0;
}
