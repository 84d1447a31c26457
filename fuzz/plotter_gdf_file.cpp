// The generic data file reader of the plotter's generic graphics mode: any
// text; a read file's curves lie inside its arrays and the 40-entry tables,
// and a refused one leaves no curve to draw.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "plotter_generic_fuzz.h"
#include "plotter/dravelin/generic_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [g, status, message] = Fuzz_Support::Read_Generic(data, size, "fuzz.gdf", Dravelin::Read_Gdf_Lines);
  if (status == 1) {
    if (message.empty() || g.n_plots != 0 || !g.x_values.empty()) std::abort();
    return 0;
  }
  if (status != 0 || g.n_plots < 1 || g.n_plots > Dravelin::Max_Generic_Curves) std::abort();
  const std::size_t cells = static_cast<std::size_t>(g.rows) * static_cast<std::size_t>(g.n_plots);
  if (g.x_values.size() != cells || g.y_values.size() != cells || g.e_values.size() != cells) std::abort();
  for (int k = 0; k < g.n_plots; ++k)
    if (g.n_points[k] < 0 || g.n_points[k] > g.rows) std::abort();
  return 0;
}
