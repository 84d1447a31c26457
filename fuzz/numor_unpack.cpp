// A compressed numor found in a data tree, unpacked in the program and read
// as a QH numor.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "raw_data_fuzz.h"

// Writes the input as a compressed numor at a fixed place in a scratch tree, has Build_Numor_Path
// find and unpack it, and reads the result. An empty path must come with Numor_Error set.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rd = ORBX_Raw_Data;
  namespace fs = std::filesystem;
  static const fs::path root = [] {
    const fs::path r = Fuzz_Support::Scratch_Directory() / "tree";
    fs::create_directories(r / "147" / "qh" / "qh_1");
    fs::create_directories(r / "tmp");
    rd::Set_Data_Directory_Path(r.string());
    ::setenv("TEMP", (r / "tmp").c_str(), 1);
    // Runs after TEMP is set, so that the lookup can see the scratch directory.
    rd::Set_Temp_Directory();
    rd::Set_Cycle_Clock(2014);
    return r;
  }();
  const fs::path z = root / "147" / "qh" / "qh_1" / "012345.Z";
  if (std::FILE* f = std::fopen(z.c_str(), "wb")) {
    // Empty input still leaves a zero-length file to be found.
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::string path, found;
  rd::Build_Numor_Path(12345, "QH", path, std::nullopt, std::nullopt, &found);
  Raw_Data_Fuzz::Check_Error(z.string());
  // The compressed file must be reported even when unpacking fails.
  if (found != z.string()) std::abort();
  if (!path.empty()) {
    if (path != (root / "tmp" / "012345").string()) std::abort();
    rd::SXTAL_Numor_Record num;
    rd::Read_SXTAL_Numor(path, "QH", num);
    Raw_Data_Fuzz::Check(num, path);
    // Removed so that the next input cannot meet this one's unpacked file.
    fs::remove(path);
  } else if (!rd::Numor_Error) {
    std::abort();  // a failed unpacking says why
  }
  return 0;
}
