// Error state, seeds and the random permutation.
#include <string>
#include <vector>

#include "orbx_random_numbers_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace ORBX_Random_Numbers {

void Reset_Error_Random() { Internal::Error::Clear(); }

int Random_Seed_Size() { return Uniform_Random::Seed_Size(); }

void Set_Random_Seeds(std::span<const int> seeds) { Uniform_Random::Set_Seed(seeds); }

void Prompt_Random_Seeds(std::optional<int> input_unit, std::optional<int> output_unit) {
  const int k = Random_Seed_Size();
  const int in = input_unit.value_or(File_Units::Stdin_Unit);
  const int out = output_unit.value_or(File_Units::Stdout_Unit);
  File_Units::Write(File_Units::Stdout_Unit, "(a,i2,a)", " Enter ", k,
                    " integers for random no. seeds: ");
  // Free format: the integers may stand on several lines, so lines are
  // joined until they hold k values.  A line that is not a list of integers,
  // or the end of the input, is the user's error: reported, seed unchanged.
  std::vector<int> seeds(static_cast<std::size_t>(k), 0);
  std::string text, line;
  for (;;) {
    if (File_Units::Read_Line(in, line) != 0) break;
    text += line;
    text += ' ';
    const int ios = Format_IO::Read_List(text, std::span<int>(seeds));
    if (ios == Format_IO::Status_End) continue;
    if (ios != 0) break;
    File_Units::Write(out, "(a,(7i10))", " Random no. seeds: ", seeds);
    Set_Random_Seeds(seeds);
    return;
  }
  Internal::Set_Error("Random no. seeds: " + std::to_string(k) + " integers expected on unit " +
                      std::to_string(in));
}

void Random_Permutation(std::vector<int>& order, int n) {
  order.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0);
  for (int i = 1; i <= n; ++i) order[static_cast<std::size_t>(i - 1)] = i;
  for (int i = n; i >= 2; --i) {
    int j = 1 + static_cast<int>(static_cast<float>(i) * Internal::U());
    if (j > i) j = i;  // i U rounded up to i in single precision
    if (j < i)
      std::swap(order[static_cast<std::size_t>(i - 1)], order[static_cast<std::size_t>(j - 1)]);
  }
}

}  // namespace ORBX_Random_Numbers
