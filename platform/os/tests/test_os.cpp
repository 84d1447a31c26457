/*
 * Runs the operating-system layer against the real system: environment, directories, paths,
 * temporary files and started programs. Many tests walk a table of inputs and expected results.
 * Changes to the environment go through Env_Guard, which undoes them at the end of its scope, so
 * one case does not colour the next. Programs hand their results back through exit statuses or
 * scratch files, which carry the process id in their names and are read with Slurp. The working
 * directory belongs to the whole process, so the test that changes it also goes back.
 */
#include "os/os.h"
#include "os/tests/support/wait_for.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back.
class Env_Guard {
 public:
  void set(const std::string& name, std::optional<std::string> value) {
    // Only the value from before the first change is kept. A test that sets ORBX_TEST_VAR three
    // times would otherwise get its own second value back.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      // The text is copied because a later setenv may invalidate the pointer. nullopt records that
      // the variable was not set, so that the destructor removes it and does not leave it empty.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // Runs as well when a failed ASSERT leaves the test early.
  ~Env_Guard() {
    for (auto& [n, v] : saved_) {
      if (v)
        setenv(n.c_str(), v->c_str(), 1);
      else
        unsetenv(n.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A file that cannot be opened gives empty text, so a missing file and an empty one look alike
// here.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using Opt = std::optional<std::string>;

TEST(OS, WordAndSeparator) {
  EXPECT_EQ(OS::OS_Word(), "UNIX");
  EXPECT_EQ(OS::Separator(), '/');
}

TEST(OS, EnvironmentTellsUnsetFromEmpty) {
  Env_Guard env;
  env.set("ORBX_TEST_VAR", std::nullopt);
  EXPECT_EQ(OS::Get_Env("ORBX_TEST_VAR"), std::nullopt);
  env.set("ORBX_TEST_VAR", "");
  EXPECT_EQ(OS::Get_Env("ORBX_TEST_VAR"), Opt(""));
  // The value itself holds a "=": only the first one in an environment entry separates the name
  // from the value.
  env.set("ORBX_TEST_VAR", "a b=c");
  EXPECT_EQ(OS::Get_Env("ORBX_TEST_VAR"), Opt("a b=c"));
}

TEST(OS, InstallationDirectory) {
  struct Case {
    Opt kestrano, home;
    std::string expected;
  } cases[] = {
      {"/opt/kestrano", "/home/u", "/opt/kestrano"},
      {"/opt/kestrano/", "/home/u", "/opt/kestrano"},
      {std::nullopt, "/home/u", "/home/u/.qvx"},
      {"", "/home/u/", "/home/u/.qvx"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // Made anew in the loop, so each case starts from the original environment. The fourth case
    // has an empty KESTRANO, which must fall through to HOME, whose trailing separator must not be
    // doubled.
    Env_Guard env;
    env.set("KESTRANO", c.kestrano);
    env.set("HOME", c.home);
    EXPECT_EQ(OS::Installation_Directory(), c.expected) << c.kestrano.value_or("(unset)");
  }
}

TEST(OS, TemporaryDirectoryOrder) {
  struct Case {
    Opt temp, tmp, profile;
    std::string expected;
  } cases[] = {
      {"/t1", "/t2", "/t3", "/t1"},
      {std::nullopt, "/t2/", "/t3", "/t2"},
      {"", std::nullopt, "/t3", "/t3"},
      {std::nullopt, std::nullopt, std::nullopt, "/tmp"},
  };
  // In the third case TEMP is set but empty and TMP is unset, so USERPROFILE decides.
  for (const auto& c : cases) {
    Env_Guard env;
    env.set("TEMP", c.temp);
    env.set("TMP", c.tmp);
    env.set("USERPROFILE", c.profile);
    EXPECT_EQ(OS::Temporary_Directory(), c.expected);
  }
}

// Each new temporary file is another one, empty and of this user's alone,
// with the name's two ends as asked; a directory that is not there gives
// none.
TEST(OS, NewTemporaryFilesAreTheUsersOwn) {
  char tmpl[] = "/tmp/orbx_os_XXXXXX";
  // mkdtemp writes the final name into `tmpl`, which therefore has to be a writable array.
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  {
    Env_Guard env;
    env.set("TEMP", dir);
    const std::string a = OS::New_Temporary_File("preview_", ".png");
    const std::string b = OS::New_Temporary_File("preview_", ".png");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    for (const std::string& f : {a, b}) {
      // Searching backwards from position 0 can match only at the start, so this is a test for the
      // prefix.
      EXPECT_EQ(f.rfind(dir + "/preview_", 0), 0u) << f;
      EXPECT_EQ(f.size(), dir.size() + std::string("/preview_XXXXXX.png").size()) << f;
      EXPECT_EQ(f.substr(f.size() - 4), ".png");
      struct stat st {};
      // lstat does not follow links, so a symbolic link under this name would fail the
      // regular-file test below.
      ASSERT_EQ(::lstat(f.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_size, 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      std::remove(f.c_str());
    }
    // The layer does not create the directory, so making the file fails and the name comes back
    // empty.
    env.set("TEMP", dir + "/missing");
    EXPECT_EQ(OS::New_Temporary_File("preview_"), "");
  }
  ::rmdir(dir.c_str());
}

TEST(OS, PathParts) {
  struct Case {
    const char* path;
    const char *dir, *file, *stem, *ext;
  } cases[] = {
      {"a/b/c.pcr", "a/b", "c.pcr", "c", ".pcr"},
      {"c.pcr", "", "c.pcr", "c", ".pcr"},
      {"/c.pcr", "/", "c.pcr", "c", ".pcr"},
      {"a.d/b", "a.d", "b", "b", ""},
      {"a/b.tar.gz", "a", "b.tar.gz", "b.tar", ".gz"},
      {"a/.profile", "a", ".profile", ".profile", ""},
      {"a/b/", "a/b", "", "", ""},
      {"", "", "", "", ""},
  };
  // In "a.d/b" the dot belongs to the directory; it must not be taken for the start of an
  // extension.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OS::Directory_Part(c.path), c.dir);
    EXPECT_EQ(OS::File_Part(c.path), c.file);
    EXPECT_EQ(OS::Stem_Part(c.path), c.stem);
    EXPECT_EQ(OS::Extension_Part(c.path), c.ext);
  }
}

TEST(OS, JoinPath) {
  struct Case {
    const char *dir, *name, *expected;
  } cases[] = {
      {"a", "b.txt", "a/b.txt"}, {"a/", "b.txt", "a/b.txt"}, {"", "b.txt", "b.txt"}, {"a", "", "a"},
      {"/", "b", "/b"},          {"a", "/abs/b", "/abs/b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OS::Join_Path(c.dir, c.name), c.expected) << c.dir << " + " << c.name;
}

TEST(OS, CurrentDirectoryFollowsChanges) {
  const std::string start = OS::Current_Directory();
  ASSERT_FALSE(start.empty());
  // getcwd reports a path with its links resolved, so the expected one is resolved too; otherwise
  // the comparison would fail where the temporary directory is a link.
  const std::string tmp = fs::canonical(fs::temp_directory_path()).string();
  ASSERT_TRUE(OS::Change_Directory(tmp));
  EXPECT_EQ(OS::Current_Directory(), tmp);
  EXPECT_FALSE(OS::Change_Directory("/no/such/directory"));
  EXPECT_FALSE(OS::Change_Directory(""));
  // Neither failed change may have moved the process.
  EXPECT_EQ(OS::Current_Directory(), tmp);
  ASSERT_TRUE(OS::Change_Directory(start));
}

TEST(OS, RunProgramAndWait) {
  struct Case {
    std::vector<std::string> argv;
    int expected;
  } cases[] = {
      {{"true"}, 0},
      {{"false"}, 1},
      {{"sh", "-c", "exit 7"}, 7},
      {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
      {{"no-such-program-orbx"}, -1},
      {{"/no/such/program"}, -1},
      {{""}, -1},
      {{}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OS::Run_Program(c.argv, true), c.expected)
        << (c.argv.empty() ? "(empty)" : c.argv[0]);
    // The count is not checked: a quick program may end before the first poll, and then `serve` is
    // never called. What matters here is that both ways of waiting give the same status, 143 for
    // the shell that ends itself with SIGTERM.
    int served = 0;
    EXPECT_EQ(OS::Run_Program_Serving(
                  c.argv, [&served] { ++served; }, 5),
              c.expected)
        << (c.argv.empty() ? "(empty)" : c.argv[0]);
  }
}

TEST(OS, AProgramWaitedForWhileServingIsPolledUntilItEnds) {
  // The program ends only once it was served ten times: served meanwhile,
  // not once at the end (or the wait would never end but by the bound).
  const fs::path go = fs::temp_directory_path() / ("orbx_os_serving_" + std::to_string(getpid()));
  // A file left under this name would end the program's loop at once, before it was served ten
  // times.
  fs::remove(go);
  int served = 0;
  const auto serve = [&] {
    if (++served == 10) std::ofstream(go.string()) << "go";
  };
  // The shell sees the path as $0 and looks for it up to 12000 times, sleeping 0.01 seconds each
  // time, so about two minutes at least. It exits with 3 whether or not the file came; the count
  // below tells the two apart.
  EXPECT_EQ(OS::Run_Program_Serving({"sh", "-c",
                                     "i=0; while [ ! -e \"$0\" ] && [ $i -lt 12000 ]; do sleep "
                                     "0.01; i=$((i+1)); done; exit 3",
                                     go.string()},
                                    serve, 10),
            3);
  EXPECT_GE(served, 10);
  fs::remove(go);
}

TEST(OS, CommandWordsSplitAtBlanksAndKeepQuotedParts) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"xterm -e", {"xterm", "-e"}},
      {"  cmd\t/t:0e  /c ", {"cmd", "/t:0e", "/c"}},
      {"\"/opt/my tools/edit\" -w", {"/opt/my tools/edit", "-w"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"", {}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(OS::Command_Words(text), words) << text;
}

TEST(OS, ArgumentsReachTheProgramVerbatim) {
  const fs::path out = fs::temp_directory_path() / ("orbx_os_args_" + std::to_string(getpid()));
  // No shell stands between: quotes, blanks, $ and ; arrive as they are.
  const std::string arg = "a b;$HOME 'q' \"d\" *";
  // After the script, "sh" becomes $0, `arg` $1 and the file $2. The shell does not evaluate the
  // expanded "$1" again, so the file shows what really arrived.
  ASSERT_EQ(
      OS::Run_Program({"sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", arg, out.string()}, true), 0);
  EXPECT_EQ(Slurp(out), arg);
  fs::remove(out);
}

TEST(OS, ProgramStartedWithoutWaitingRunsAndIsReaped) {
  const fs::path out = fs::temp_directory_path() / ("orbx_os_nowait_" + std::to_string(getpid()));
  fs::remove(out);
  ASSERT_EQ(OS::Run_Program({"sh", "-c", "sleep 0.2; echo done > \"$0\"", out.string()}, false), 0);
  // The program is not our child, so it can never linger as our zombie.
  errno = 0;
  // The program still sleeps at this point, so a child of ours would give 0 here. -1 with ECHILD
  // means that there is no child at all, the intermediate one having been reaped already.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // The redirection creates the file before echo writes to it, so waiting for its mere existence
  // could read it too early.
  EXPECT_TRUE(Test_Wait::For_Content(out, "done\n")) << Slurp(out);
  fs::remove(out);
  // The first name already fails in the PATH lookup; the second has a separator, gets as far as
  // execve and is reported through the pipe.
  EXPECT_EQ(OS::Run_Program({"no-such-program-orbx"}, false), -1);
  EXPECT_EQ(OS::Run_Program({"/no/such/program"}, false), -1);
}

TEST(OS, ProgramOutputToAFile) {
  const fs::path out = fs::temp_directory_path() / ("orbx_os_output_" + std::to_string(getpid()));
  // printf uses its format once for each argument, so each gets its own "|". "$HOME" stays as it
  // is because no shell expands it.
  ASSERT_EQ(OS::Run_Program_To_File({"printf", "%s|", "a b", "$HOME"}, out.string()), 0);
  EXPECT_EQ(Slurp(out), "a b|$HOME|");
  // A program that fails still leaves what it printed, and its own status is passed on.
  EXPECT_EQ(OS::Run_Program_To_File({"sh", "-c", "printf x; exit 3"}, out.string()), 3);
  EXPECT_EQ(Slurp(out), "x");  // emptied, then written
  EXPECT_EQ(OS::Run_Program_To_File({"no-such-program-orbx"}, out.string()), -1);
  // "true" can be started, so the -1 comes from the output file that could not be opened.
  EXPECT_EQ(OS::Run_Program_To_File({"true"}, "/no/such/dir/out"), -1);
  fs::remove(out);
}

}  // namespace
