// The argument line of a sequential series, as both front ends read it:
// any line is refused or gives a series whose extension starts with its
// point and keeps to six characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/run_driver/sequential_series.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ss = Sequential_Series;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const ss::Line_Dialect d : {ss::Line_Dialect::Windowed, ss::Line_Dialect::Console}) {
    const auto series = ss::Parse_Series_Line(text, d);
    if (!series) continue;
    if (series->data_ext.size() > ss::Extension_Width) __builtin_trap();
    if (series->data_ext != ".dat" && series->data_ext.front() != '.') __builtin_trap();
    ss::Series_File_Name(series->data_root, series->first_number, 0);
  }
  return 0;
}
