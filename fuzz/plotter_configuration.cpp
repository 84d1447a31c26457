// The plotter's start-up files on any text: its directory file
// (dravelin.dir), the refinement program's directory file (.kestrano_dir)
// and its recent-file list (dravelin.mlf), one by the way of the input's
// size.  Each is read or refused with a message; the recent files keep
// their width and their number.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz_support.h"
#include "plotter/dravelin/configuration.h"

namespace {

namespace fs = std::filesystem;

enum class Start_File { Directory_File, Kestrano_Directory_File, Recent_List };
const Start_File Ways[] = {Start_File::Directory_File, Start_File::Kestrano_Directory_File,
                           Start_File::Recent_List};

void Write(const fs::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream f(file, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A home and an installation of their own; the reading may move the
  // process into the directory a file names, so it comes back after.
  static const fs::path root = [] {
    const fs::path r = Fuzz_Support::Scratch_Directory() / "plotter_configuration";
    fs::create_directories(r / "home" / ".qvx");
    fs::create_directories(r / "installation");
    fs::create_directories(r / "start");
    ::setenv("HOME", (r / "home").c_str(), 1);
    ::setenv("KESTRANO", (r / "installation").c_str(), 1);
    return r;
  }();
  fs::current_path(root / "start");
  for (const char* f : {"home/.qvx/dravelin.dir", "home/.kestrano_dir", "start/dravelin.mlf"})
    fs::remove(root / f);
  Fuzz_Support::For_Ways(size, Ways, [&](Start_File way) {
    Dravelin::init_configure();
    switch (way) {
      case Start_File::Directory_File:
        Write(root / "home" / ".qvx" / "dravelin.dir", data, size);
        break;
      case Start_File::Kestrano_Directory_File:
        Write(root / "home" / ".kestrano_dir", data, size);
        break;
      case Start_File::Recent_List:
        Write(root / "start" / "dravelin.mlf", data, size);
        Dravelin::Load_Recent_Files();
        for (const std::string& r : Dravelin::Start().Recent_Files)
          if (r.size() > 200) std::abort();
        return;
    }
    for (const Dravelin::Start_Message& m : Dravelin::Locate_Installation())
      if (m.text.empty()) std::abort();
    if (Dravelin::Start().Last_Directory.size() > 512) std::abort();
    std::error_code ec;
    fs::current_path(root / "start", ec);
  });
  fs::current_path(root / "start");
  return 0;
}
