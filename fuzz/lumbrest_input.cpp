// Lumbrest's keyword input on any text: a read ends with a message or a
// state whose peaks have positive d* and windows, and a commensurate search
// on what it read runs to its end.
#include <cmath>
#include <sstream>

#include "console_tools/lumbrest/lumbrest.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Lumbrest::Lumbrest_State state;
  state = Lumbrest::Lumbrest_State{};
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  std::ostringstream listing, terminal;
  if (!Lumbrest::Read_Lumbrest_Text(lines, state, listing, terminal)) return 0;
  if (state.N_Obs < 1 || state.N_Obs > Lumbrest::Max_Obs) __builtin_trap();
  for (int i = 0; i < state.N_Obs; ++i)
    if (!(state.Dstar_Obs[static_cast<std::size_t>(i)] > 0) || !std::isfinite(state.Dstar_Err[static_cast<std::size_t>(i)]))
      __builtin_trap();
  if (state.Solutions_Kept < 1 || state.Solutions_Kept > Lumbrest::Max_Solutions) __builtin_trap();
  state.Commensurate_Only = true;
  Lumbrest::Search_K_Vectors(state, listing, terminal);
  return 0;
}
