// GStovalen's ".red" reader on any text: a read ends with a message or a
// record within its bounds, and the record written and read again writes
// the same lines.  A number as wide as its field (or wider: asterisks)
// runs into its neighbour, and the line written then fails to read with its
// message: it is never read as other numbers, since each number written
// has its decimal point.
#include "fuzz_support.h"
#include "launchers/gstovalen/red_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GStovalen::Red_File red;
  const auto r = GStovalen::Read_Red_Text(Fuzz_Support::As_Text(data, size), red);
  if (red.Twin_Count < 0 || red.Twin_Count > GStovalen::Max_Twin_Domains) __builtin_trap();
  if (red.Red_Title.size() > GStovalen::Red_File::Title_Width) __builtin_trap();
  if (!r.ok) {
    if (r.message.empty()) __builtin_trap();
    return 0;
  }
  // A name read after "INPFI " may be one column longer than its written
  // line keeps; the windowed program refuses such a name before it saves.
  if (red.Red_Input_File.size() > GStovalen::Red_File::Input_File_Line_Width) return 0;
  const std::string once = GStovalen::Red_Text(red, "code");
  GStovalen::Red_File again;
  const auto back = GStovalen::Read_Red_Text(once, again);
  if (!back.ok) {
    if (back.message.rfind("Error reading", 0) != 0) __builtin_trap();
    return 0;
  }
  if (GStovalen::Red_Text(again, "code") != once) __builtin_trap();
  return 0;
}
