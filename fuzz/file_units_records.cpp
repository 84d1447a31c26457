// The record readers of File_Units.  The input is a file read as formatted
// lines (with backspacing and rewinding), as unformatted sequential records
// framed by their lengths, and as an unformatted stream.
#include <array>
#include <cstddef>
#include <string>

#include "fuzz_support.h"
#include "text_math/file_units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace F = File_Units;
  using Fuzz_Support::Open_Unit;
  Fuzz_Support::Temp_File file(data, size, ".txt");

  if (const int unit = Open_Unit(file.Path(), F::Action::Read); unit > 0) {
    std::string line;
    int lines = 0;
    while (F::Read_Line(unit, line) == 0 && lines < 10000) ++lines;
    F::Backspace(unit);
    F::Backspace(unit);
    F::Read_Line(unit, line);
    F::Rewind(unit);
    F::Read_Line(unit, line);
    int i = 0;
    float x = 0;
    F::Read(unit, "(i3,f8.3)", i, x);
    F::Close(unit);
  }

  std::array<std::byte, 64> buffer{};
  constexpr std::size_t Sizes[] = {4, 0, 12, 1, 64, 8, 3};
  if (const int unit = Open_Unit(file.Path(), F::Action::Read, F::Form::Unformatted); unit > 0) {
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t n : Sizes)
        if (F::Read_Bytes(unit, std::span(buffer).first(n)) < 0) break;
      F::Backspace(unit);
      F::Read_Bytes(unit, std::span(buffer).first(4));
      F::Rewind(unit);
    }
    F::Close(unit);
  }
  if (const int unit =
          Open_Unit(file.Path(), F::Action::Read, F::Form::Unformatted, F::Access::Stream);
      unit > 0) {
    for (std::size_t n : Sizes)
      if (F::Read_Bytes(unit, std::span(buffer).first(n)) != 0) break;
    F::Close(unit);
  }
  return 0;
}
