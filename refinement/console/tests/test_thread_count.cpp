// The number of threads of the point stage changes no result: KestranoC on
// the bundled example with 1, 3, 4 and 8 threads writes the same profile
// file, summary and listing, byte
// for byte, and with 1 and 4 threads the same files of every kind, apart
// from the lines that tell the date, the time and the CPU time.  A run
// under a limit of the address space starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"

namespace fs = std::filesystem;

namespace {

// The file without the lines that tell when the run ran and how long.
std::string Without_Times(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream kept;
  std::string line;
  while (std::getline(in, line))
    if (line.find("Date:") == std::string::npos && line.find("CPU Time") == std::string::npos &&
        line.find(" minutes") == std::string::npos)
      kept << line << '\n';
  return kept.str();
}

// The outputs of a run of the example with `threads` threads, in a
// directory of its own.
std::vector<std::string> Run_With_Threads(const fs::path& root, const std::string& threads) {
  const fs::path example = fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
  const fs::path d = root / ("threads_" + threads);
  fs::create_directories(d);
  for (const char* f : {"nacl.pcr", "nacl.dat"})
    fs::copy_file(example / f, d / f, fs::copy_options::overwrite_existing);
  const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
  const fs::path previous = fs::current_path();
  fs::current_path(d);
  const int status = OS::Run_Program({std::getenv("KESTRANOC"), "nacl", "nacl", "run"}, true);
  fs::current_path(previous);
  EXPECT_EQ(status, 0) << threads << " threads";
  std::vector<std::string> files;
  for (const char* f : {"nacl.prf", "nacl.sum", "nacl.out", "nacl.pcr"})
    files.push_back(Without_Times(d / f));
  return files;
}

// Every file a run left in its directory, by name, without the lines that
// tell when it ran.
std::map<std::string, std::string> Run_Outputs(const fs::path& root, const std::string& threads) {
  Run_With_Threads(root, threads);
  std::map<std::string, std::string> outputs;
  for (const fs::directory_entry& e : fs::directory_iterator(root / ("threads_" + threads)))
    if (e.is_regular_file()) outputs[e.path().filename().string()] = Without_Times(e.path());
  return outputs;
}

// Every output, the profile file written in chunks and the reflection
// tables shared out among the threads among them.
TEST(Kestrano_C_Threads, EveryOutputIsTheSameWithOneAndFourThreads) {
  const Engine_Test::Scratch_Directory scratch;
  const std::map<std::string, std::string> one = Run_Outputs(scratch.Path(), "1");
  const std::map<std::string, std::string> four = Run_Outputs(scratch.Path(), "4");
  EXPECT_GE(one.size(), 6u);
  ASSERT_EQ(one.size(), four.size());
  for (const auto& [name, text] : one) {
    ASSERT_TRUE(four.count(name)) << name << " is missing with 4 threads";
    EXPECT_TRUE(text == four.at(name)) << name << " differs between 1 and 4 threads";
  }
}

TEST(Kestrano_C_Threads, OneAndFourThreadsWriteTheSameFiles) {
  const Engine_Test::Scratch_Directory scratch;
  const std::vector<std::string> one = Run_With_Threads(scratch.Path(), "1");
  const std::vector<std::string> four = Run_With_Threads(scratch.Path(), "4");
  const char* names[] = {"nacl.prf", "nacl.sum", "nacl.out", "nacl.pcr"};
  for (std::size_t f = 0; f < one.size(); ++f) {
    EXPECT_GT(one[f].size(), 1000u) << names[f];
    EXPECT_TRUE(one[f] == four[f]) << names[f] << " differs between 1 and 4 threads";
  }
  const std::vector<std::string> eight = Run_With_Threads(scratch.Path(), "8");
  const std::vector<std::string> three = Run_With_Threads(scratch.Path(), "3");
  for (std::size_t f = 0; f < one.size(); ++f) {
    EXPECT_TRUE(one[f] == eight[f]) << names[f] << " differs between 1 and 8 threads";
    EXPECT_TRUE(one[f] == three[f]) << names[f] << " differs between 1 and 3 threads";
  }
}

// Under a limit of the address space well below what OpenBLAS would
// reserve for its threads at its start and for 64 point-stage threads (a
// buffer each), the program starts and ends as without the limit.
TEST(Kestrano_C_Threads, ARunUnderAnAddressSpaceLimitStarts) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than the limit";
#endif
  const Engine_Test::Scratch_Directory scratch;
  const fs::path example = fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
  const fs::path d = scratch.Path() / "limited";
  fs::create_directories(d);
  for (const char* f : {"nacl.pcr", "nacl.dat"})
    fs::copy_file(example / f, d / f, fs::copy_options::overwrite_existing);
  const Engine_Test::Env_Setting count{"KESTRANO_THREADS", "64"};
  const Engine_Test::Env_Setting blas{"OPENBLAS_NUM_THREADS", std::nullopt};
  const Engine_Test::Env_Setting omp{"OMP_NUM_THREADS", std::nullopt};
  const fs::path previous = fs::current_path();
  fs::current_path(d);
  // 1 GB: the program's own needs with room to spare.
  const std::string command = "ulimit -v 1000000 && exec \"" + std::string(std::getenv("KESTRANOC")) +
                              "\" nacl nacl run >run_output.txt 2>&1";
  const int status = OS::Run_Program({"/bin/sh", "-c", command}, true);
  fs::current_path(previous);
  EXPECT_EQ(status, 0);
  EXPECT_GT(Without_Times(d / "nacl.prf").size(), 1000u);
}

}  // namespace
