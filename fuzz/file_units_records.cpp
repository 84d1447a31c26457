// The record readers of File_Units.  The input is a file read as formatted
// lines (with backspacing and rewinding), as unformatted sequential records
// framed by their lengths, and as an unformatted stream.
#include <array>
#include <cstddef>
#include <string>

#include "fuzz_support.h"
#include "text_math/file_units.h"

namespace {

namespace F = File_Units;

int Open_Old(const std::string& path, F::Form form, F::Access access) {
  const int unit = F::Free_Unit(20, 99);
  F::Open_Options o;
  o.status = F::Status::Old;
  o.action = F::Action::Read;
  o.form = form;
  o.access = access;
  return F::Open(unit, path, o) == 0 ? unit : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz_Support::Temp_File file(data, size, ".txt");

  if (const int unit = Open_Old(file.Path(), F::Form::Formatted, F::Access::Sequential); unit > 0) {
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
  if (const int unit = Open_Old(file.Path(), F::Form::Unformatted, F::Access::Sequential);
      unit > 0) {
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t n : Sizes)
        if (F::Read_Bytes(unit, std::span(buffer).first(n)) < 0) break;
      F::Backspace(unit);
      F::Read_Bytes(unit, std::span(buffer).first(4));
      F::Rewind(unit);
    }
    F::Close(unit);
  }
  if (const int unit = Open_Old(file.Path(), F::Form::Unformatted, F::Access::Stream); unit > 0) {
    for (std::size_t n : Sizes)
      if (F::Read_Bytes(unit, std::span(buffer).first(n)) != 0) break;
    F::Close(unit);
  }
  return 0;
}
