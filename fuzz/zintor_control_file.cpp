// The control file as the editor reads it (Open and Load): the input as
// "<code>.pcr" in a directory of its own (fuzz/control_file_fuzz.h), read
// into the records, its codes numbered afresh and the writer's text of the
// model made.  A refusal has a text; after a good reading the model's text
// is the same however often it is made, and the model counts as unchanged
// against the text it was read with; the digits typed in the file are kept
// on lines of the writer's text, all of which Save then writes in their
// places.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "control_file_fuzz.h"
#include "zintor/zintor_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Control_File_Fuzz::Work_Directory work;
  {
    std::ofstream f("abc.pcr", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Zintor::Editor_State& e = Zintor::Editor();
  Zintor::Code() = "abc";
  const std::optional<std::string> refusal = Zintor::Read_Control_File(true);
  if (refusal) {
    if (refusal->size() > 800) std::abort();
    return 0;
  }
  Zintor::Number_Codes_After_Reading();
  e.baseline = Zintor::Model_Text();
  if (e.baseline.empty() || Zintor::Model_Text() != e.baseline || Zintor::Model_Changed())
    std::abort();
  e.typed_lines = Zintor::Typed_Lines(Zintor::Read_File_Lines("abc.pcr"), e.baseline);
  std::vector<Zintor::Typed_Line> used;
  const std::string saved = Zintor::With_Typed_Lines(e.baseline, e.typed_lines, &used);
  if (used != e.typed_lines || saved.size() != e.baseline.size()) std::abort();
  return 0;
}
