// The plotter's preferences file: any input reads or fails with a message,
// and a file read whole writes back as 59 lines.
#include <cstdlib>

#include "fuzz_support.h"
#include "plotter/dravelin/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz_Support::Temp_File file(data, size, ".set");
  Dravelin::Preferences() = Dravelin::Plotter_Preferences{};
  bool error = false;
  std::string message;
  Dravelin::Read_Preferences_File(file.Path(), error, message);
  if (error && message.empty()) std::abort();
  if (!error && Dravelin::Preferences_Lines(Dravelin::Preferences()).size() != 59) std::abort();
  return 0;
}
