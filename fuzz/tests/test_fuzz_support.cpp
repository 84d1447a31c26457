// The scratch directory of a fuzz target goes with its process, also when
// the process is killed (libFuzzer's fork mode kills a child that crashes,
// times out or takes too much memory: no destructor runs then).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "os/tests/support/wait_for.h"

namespace {

// A child makes its scratch directory with an input in it and dies by the
// signal; the directory's name, or empty when the child did not make one.
std::string Killed_Child_Directory(int signal) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    const std::uint8_t input[] = {'1', ' ', '2', '\n'};
    const Fuzz_Support::Temp_File file(input, sizeof input, ".dat");
    const std::string name = Fuzz_Support::Scratch_Directory().string() + "\n";
    if (::write(fds[1], name.data(), name.size()) < 0) ::_exit(2);
    ::raise(signal);
    ::_exit(3);
  }
  ::close(fds[1]);
  std::string name;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') name += c;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Under a sanitizer a fault is reported and the process exits instead.
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  return name;
}

bool Gone(const std::string& dir) {
  return Test_Wait::Until([&] { return !std::filesystem::exists(dir); });
}

TEST(Fuzz_Scratch_Directory, GoesWithAKilledProcess) {
  for (const int signal : {SIGKILL, SIGABRT, SIGSEGV}) {
    SCOPED_TRACE(signal);
    const std::string dir = Killed_Child_Directory(signal);
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.find("orbx_fuzz_"), std::string::npos);
    EXPECT_TRUE(Gone(dir)) << dir;
  }
}

TEST(Fuzz_Scratch_Directory, InputsAreWrittenIntoIt) {
  const std::uint8_t input[] = {'x'};
  const Fuzz_Support::Temp_File file(input, sizeof input, ".pcr");
  EXPECT_EQ(std::filesystem::path(file.Path()).parent_path(), Fuzz_Support::Scratch_Directory());
  EXPECT_EQ(std::filesystem::file_size(file.Path()), 1u);
}

}  // namespace
