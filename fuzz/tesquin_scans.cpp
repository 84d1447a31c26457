// Tesquin's CELL and XYZ_Frame scans over every line of an input: a line
// taken gives finite numbers, and a cell line that is taken builds a cell
// or is refused by the cell constructor, never anything else.
#include <cmath>
#include <cstdlib>

#include "bond_valence/tesquin/tesquin.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) {
    Tesquin::Frame_Points p{};
    if (Tesquin::Read_Frame_Line(l, p)) {
      for (const auto& v : p)
        for (float x : v)
          if (!std::isfinite(x)) std::abort();
      ORBX_Cell::Cell_Type cell;
      ORBX_Cell::Build_Cell_Metrics({10, 10, 10}, {90, 90, 90}, cell, "A");
      float phi = 0, theta = 0, chi = 0;
      ORBX_Cell::Mat3 m{};
      std::string message;
      if (!Tesquin::Reference_Frame(p, cell, phi, theta, chi, m, message) && message.empty()) std::abort();
    }
    std::array<float, 6> c{};
    if (Tesquin::Read_Cell_Values(l, c)) {
      for (float x : c)
        if (!std::isfinite(x)) std::abort();
      ORBX_Cell::Cell_Type cell;
      ORBX_Cell::Build_Cell_Metrics({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, "A");
    }
  }
  return 0;
}
