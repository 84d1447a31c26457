// Stub programs for the launchers' tests: shell scripts put into a folder
// in front of PATH (or anywhere) that record the argument vector they were
// started with, one argument a line, in "<folder>/<name>.args", and may
// then write files of their own.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace Launcher_Stubs {

// Writes the stub `name` into `folder`; `then` is more shell lines run
// after the arguments are recorded (in the stub's working directory).
inline void Write_Stub(const std::filesystem::path& folder, const std::string& name,
                       const std::string& then = {}) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path script = folder / name;
  const std::filesystem::path record = folder / (name + ".args");
  {
    std::ofstream out(script);
    out << "#!/bin/sh\n"
        << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string() << ".part'\n"
        << "mv '" << record.string() << ".part' '" << record.string() << "'\n"
        << then << "\n";
  }
  ::chmod(script.c_str(), 0755);
}

// The argument vector a stub recorded (without the program name); waits up
// to five seconds for a stub started without waiting.  Empty when it was
// never started.
inline std::vector<std::string> Recorded_Arguments(const std::filesystem::path& folder,
                                                   const std::string& name, bool wait = true) {
  const std::filesystem::path record = folder / (name + ".args");
  for (int i = 0; wait && i < 500 && !std::filesystem::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::vector<std::string> args;
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) args.push_back(line);
  return args;
}

inline bool Was_Started(const std::filesystem::path& folder, const std::string& name) {
  return std::filesystem::exists(folder / (name + ".args"));
}

inline std::string Read_Text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace Launcher_Stubs
