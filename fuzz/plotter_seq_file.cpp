// The sequential-summary reader of the plotter's generic graphics mode: any
// text, then every quantity chosen against the first; the curves built
// read only lines of their blocks and a refused file leaves no curve.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "plotter_generic_fuzz.h"
#include "plotter/dravelin/generic_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [g, status, message] = Fuzz_Support::Read_Generic(data, size, "fuzz.seq", Dravelin::Read_Seq_Lines);
  if (status == 1) {
    if (message.empty() || g.n_plots != 0) std::abort();
    return 0;
  }
  if (status != 0 || g.n_names < 2 || g.n_blocks < 1 ||
      g.select_y.size() != static_cast<std::size_t>(g.n_names))
    std::abort();
  for (int i = 0; i < g.n_names && i < Dravelin::Max_Generic_Curves; ++i) g.select_y[i] = 1;
  Dravelin::Build_Seq_Curves(g, "fuzz.seq", status, message);
  if (status == 1) {
    if (message.empty() || g.n_plots != 0) std::abort();
  } else if (status != 0 || g.x_values.size() != static_cast<std::size_t>(g.rows) * g.n_plots) {
    std::abort();
  }
  return 0;
}
