// The plotter's profile-file reader, every layout (the second line of the
// input chooses it), and the invariants of what it fills.
#include <cstdlib>

#include "fuzz_support.h"
#include "plotter/dravelin/prf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz_Support::Temp_File file(data, size, ".prf");
  Dravelin::Diffraction_Pattern p;
  Dravelin::Profile_Companion c;
  int status = 1;
  std::string message;
  Dravelin::Read_Prf_File(file.Path(), p, c, status, message);
  if (status != 0 && status != -1) std::abort();
  if (File_Units::Unit_Of_File(file.Path()) != -1) std::abort();  // always closed
  if (status == 0) {
    const auto n = static_cast<std::size_t>(p.Npts);
    if (p.X.size() < n || p.Y.size() < n || p.Ycalc.size() < n) std::abort();
    const auto r = static_cast<std::size_t>(c.N_Refl);
    if (c.N_Refl > 0 && (c.Refl_Pos.size() != r || c.Refl_Phase.size() != r ||
                         c.Refl_Code.size() != r || c.Refl_Label.size() != r))
      std::abort();
    if (c.N_Excl < 0 || c.N_Excl > Dravelin::Max_Excluded_Regions) std::abort();
  }
  return 0;
}
