// The numor commands' texts: the instrument a data directory names (line 1)
// is at most four characters with no separator outside quotes, and Numbrel's option line
// made of the values of line 2 ("first final monitor add-mode N dT format
// code-on label") and the code of line 3 is refused or read back by
// Numbrel's own parser to the same numors: two numbers never run together.
#include <cstdlib>
#include <sstream>
#include <string>

#include "console_tools/numbrel/numbrel.h"
#include "fuzz_support.h"
#include "plotter/dravelin/numor_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> lines = Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size));
  if (lines.empty()) return 0;
  const std::string inst = Dravelin::Instrument_From_Directory(lines[0]);
  // A separator can stand in it only inside quotes.
  const std::size_t slash = inst.find('/');
  if (inst.size() > Dravelin::Numor_Instrument_Width ||
      (slash != std::string::npos && inst.find('"') > slash))
    __builtin_trap();
  if (lines.size() < 2) return 0;
  std::istringstream in{std::string(lines[1])};
  long long first = 0, final = 0, mode = 1, block = 0, format = 1, code_on = 0, label = 0;
  double monitor = 0, dt = 0;
  in >> first >> final >> monitor >> mode >> block >> dt >> format >> code_on >> label;
  const auto to_int = [](long long v) { return static_cast<int>(v % 2147483647LL); };
  Dravelin::Numbrel_Request q{.Instrument = "QB3",
                              .Data_Dir = "/",
                              .First_Numor = to_int(first),
                              .Final_Numor = to_int(final),
                              .Monitor = static_cast<float>(monitor),
                              .Format = format == 2 ? 2 : 1,
                              .Code_On = code_on != 0,
                              .Code = lines.size() > 2 ? std::string(lines[2].substr(0, 20)) : "",
                              .Label_Temperature = label != 0,
                              .Add_Mode = static_cast<int>(mode % 5),
                              .Add_Block = to_int(block),
                              .Add_Dt = static_cast<float>(dt)};
  std::string line, message;
  if (!Dravelin::Numbrel_Option_Line(q, line, message)) {
    if (message.empty() || !line.empty()) __builtin_trap();
    return 0;
  }
  // No field overflows to stars (a code may hold a star of its own).
  const bool star_in_code = q.Code_On && q.Code.find('*') != std::string::npos;
  if (line.size() > Dravelin::Numbrel_Line_Width || (!star_in_code && line.find('*') != std::string::npos))
    __builtin_trap();
  if (q.First_Numor < 1 || q.Final_Numor < q.First_Numor) return 0;
  Numbrel::Numbrel_Options opt;
  std::ostringstream terminal;
  if (Numbrel::Parse_Numbrel_Options(line, opt, terminal) != 0) return 0;
  if (opt.Numor_Blocks != 1 || opt.Numor_Range[0][0] != q.First_Numor ||
      opt.Numor_Range[0][1] != q.Final_Numor)
    __builtin_trap();
  return 0;
}
