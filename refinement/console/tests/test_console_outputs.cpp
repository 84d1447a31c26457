// KestranoC and the user's files: the outputs of a run (control file,
// listing, summary, profile file, scene file) replace the older ones all
// together or not at all, whatever stops the run (a disk that fills, a
// file-size limit, a signal, a read-only directory), and a replaced file
// keeps what the user set on it (a link, its mode, its protection against
// writing).
// Every test runs the real program on the bundled example.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/tests/support/older_outputs.h"
#include "engine/tests/support/engine_test_support.h"

namespace fs = std::filesystem;

namespace {

const char* const Outputs[] = {"nacl.pcr", "nacl.out", "nacl.sum", "nacl.prf", "nacl1.vtl"};

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Program_End {
  bool exited = false;
  int status = -1;  // the exit status, or the signal that ended it
  std::string terminal;
  std::string errors;
};

struct Run_Options {
  std::optional<rlim_t> file_size_limit;  // RLIMIT_FSIZE, with SIGXFSZ ignored
  std::optional<std::chrono::microseconds> signal_after;
  int sig = SIGTERM;
  bool one_terminal = false;  // standard error to the file of standard output, as on a terminal
};

// KestranoC in `directory` on `args`, its standard output and error in
// files beside the scratch directory's (not in `directory`, which may be
// the small file system under test).
Program_End Run_KestranoC(const fs::path& directory, std::vector<std::string> args,
                          const fs::path& terminal_files, const Run_Options& options = {}) {
  std::vector<std::string> words = {std::getenv("KESTRANOC")};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string out = (terminal_files / "terminal.txt").string();
  const std::string err = (terminal_files / "errors.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    // The child: only calls that are safe after a fork, then the program.
    if (::chdir(directory.c_str()) != 0) _exit(126);
    const int in_fd = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(126);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(options.one_terminal ? out_fd : err_fd, 2);
    if (options.file_size_limit) {
      // With SIGXFSZ ignored a write beyond the limit fails with EFBIG, as
      // one on a full disk fails with ENOSPC.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*options.file_size_limit, *options.file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  Program_End end;
  if (pid < 0) return end;
  if (options.signal_after) {
    std::this_thread::sleep_for(*options.signal_after);
    ::kill(pid, options.sig);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  end.exited = WIFEXITED(status);
  end.status = end.exited ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  end.terminal = Contents(out);
  end.errors = Contents(err);
  return end;
}

// The outputs of a run as a map from name to contents (absent: not there).
std::map<std::string, std::string> Output_Files(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const char* f : Outputs)
    if (fs::exists(directory / f)) files[f] = Contents(directory / f);
  return files;
}

// No temporary file of a replacement is left in `directory`.
void Expect_No_Temporary_Files(const fs::path& directory) {
  for (const auto& e : fs::directory_iterator(directory))
    EXPECT_FALSE(Has(e.path().filename().string(), ".tmp")) << e.path();
}

// The outputs of a complete run of the example: listing and summary ended,
// a profile file of every point, a control file of the refined values, the
// scene of the phase.
void Expect_Complete_Run(const std::map<std::string, std::string>& files,
                         const std::string& start_pcr) {
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files.at("nacl1.vtl").rfind("!   FILE for Vistrelle", 0), 0u);
  for (const char* f : {"nacl.out", "nacl.sum"}) {
    const std::string& text = files.at(f);
    const std::size_t last = text.rfind(" => Run finished at:");
    EXPECT_NE(last, std::string::npos) << f;
    EXPECT_EQ(text.find('\n', last), text.size() - 1) << f;
  }
  EXPECT_GT(std::count(files.at("nacl.prf").begin(), files.at("nacl.prf").end(), '\n'), 5001);
  EXPECT_TRUE(files.at("nacl.pcr") != start_pcr) << "the control file written anew";
}

class Kestrano_C_Outputs : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  Engine_Test::Env_Setting temporary{"TEMP", (scratch.Path() / "temporary").string()};
  fs::path example = fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";

  void SetUp() override {
    // The outputs of a complete run of the example, made once per test in
    // a directory of their own: the "older files" that a failed run keeps.
    fs::create_directory(scratch.Path() / "older");
    fs::create_directory(scratch.Path() / "temporary");
    Copy_Example(scratch.Path() / "older");
    const Program_End first = Run_KestranoC(scratch.Path() / "older", {"nacl"}, scratch.Path());
    ASSERT_TRUE(first.exited && first.status == 0) << first.terminal << first.errors;
    // The run's checks of what it writes leave nothing behind.
    for (const auto& e : fs::directory_iterator(scratch.Path() / "temporary"))
      ADD_FAILURE() << "left in the temporary directory: " << e.path();
    older = Output_Files(scratch.Path() / "older");
    start_pcr = Contents(example / "nacl.pcr");
    Expect_Complete_Run(older, start_pcr);
    // A run of the example writes the same scene whatever it starts from:
    // the older one is marked, so that a replaced scene shows.
    older.at("nacl1.vtl") += "! the scene of an older run\n";
  }
  void Copy_Example(const fs::path& to) const {
    for (const char* f : {"nacl.pcr", "nacl.dat"})
      fs::copy_file(example / f, to / f, fs::copy_options::overwrite_existing);
  }
  // A directory with the example and the outputs of an older run.
  fs::path Directory_With_Older_Outputs(const std::string& name) const {
    const fs::path d = scratch.Path() / name;
    fs::create_directory(d);
    Copy_Example(d);
    for (const auto& [file, text] : older) Engine_Test::Write_Text_File(d / file, text);
    return d;
  }
  std::map<std::string, std::string> older;
  std::string start_pcr;
};

// A file that grows past the limit fails to be written: the run says which
// file and exits 1, and every output of the older run stays as it was (no
// new control file beside an older profile file).
TEST_F(Kestrano_C_Outputs, AWriteThatFailsKeepsEveryOlderOutputAndNamesTheFile) {
  // The profile file is the largest output and the first to reach the
  // limit (the listing, a little smaller, is written out only as it closes).
  const struct {
    rlim_t limit;
    const char* lost;
  } cases[] = {{120 * 1024, "nacl.prf"}, {32 * 1024, "nacl.prf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lost);
    const fs::path d = Directory_With_Older_Outputs(std::string("limit_") + c.lost);
    const auto before = Output_Files(d);
    Run_Options limited;
    limited.file_size_limit = c.limit;
    const Program_End end = Run_KestranoC(d, {"nacl"}, scratch.Path(), limited);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1) << end.terminal << end.errors;
    EXPECT_TRUE(Has(end.errors, std::string("Error writing file '") + c.lost + "'")) << end.errors;
    EXPECT_TRUE(Has(end.errors, "File too large")) << end.errors;
    EXPECT_TRUE(Has(end.terminal, c.lost)) << end.terminal;
    EXPECT_TRUE(Output_Files(d) == before);
    Expect_No_Temporary_Files(d);
  }
  // On one terminal (standard output and error the same file) each line of
  // the failure is told once.
  const fs::path d = Directory_With_Older_Outputs("limit_one_terminal");
  Run_Options limited;
  limited.file_size_limit = 32 * 1024;
  limited.one_terminal = true;
  const Program_End end = Run_KestranoC(d, {"nacl"}, scratch.Path(), limited);
  EXPECT_EQ(end.status, 1) << end.terminal;
  for (const std::string line : {" => Error writing file 'nacl.prf': File too large",
                                 " => The files of this run were not written; older files are kept"}) {
    std::size_t n = 0;
    for (std::size_t at = end.terminal.find(line); at != std::string::npos;
         at = end.terminal.find(line, at + 1))
      ++n;
    EXPECT_EQ(n, 1u) << line << "\n" << end.terminal;
  }
}

// A control file cut short at any line: the run stops naming the file and
// a line, whatever the reader's own message says.
TEST_F(Kestrano_C_Outputs, AControlFileCutShortIsToldWithItsLine) {
  const std::string pcr = Contents(example / "nacl.pcr");
  std::vector<std::size_t> ends;  // the offset after each line
  for (std::size_t at = pcr.find('\n'); at != std::string::npos; at = pcr.find('\n', at + 1))
    ends.push_back(at + 1);
  for (std::size_t cut = 3; cut + 3 < ends.size(); cut += 3) {
    SCOPED_TRACE(cut);
    const fs::path d = scratch.Path() / ("cut_" + std::to_string(cut));
    fs::create_directory(d);
    Copy_Example(d);
    Engine_Test::Write_Text_File(d / "nacl.pcr", pcr.substr(0, ends[cut - 1]));
    const Program_End end = Run_KestranoC(d, {"nacl"}, scratch.Path());
    EXPECT_EQ(end.status, 1) << end.terminal;
    EXPECT_TRUE(Has(end.terminal, "Error reading the PCR file")) << end.terminal;
    const bool named = Has(end.terminal, " => Control file nacl.pcr: the last line read is line " +
                                             std::to_string(cut) + "\n") ||
                       Has(end.terminal, "line: ");
    EXPECT_TRUE(named) << end.terminal;
  }
}

// The reporter's small disks: with room for some outputs but not all,
// nothing of the run is written (and with the older outputs there, they
// all stay); the program exits 1 and names the file.  Skipped where no
// file system can be mounted.
TEST_F(Kestrano_C_Outputs, AFullDiskKeepsEveryOlderOutput) {
  const struct {
    const char* size;
    bool with_older;
  } cases[] = {{"120k", false}, {"60k", false}, {"420k", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const fs::path d = scratch.Path() / (std::string("disk_") + c.size);
    fs::create_directory(d);
    const std::string options = std::string("size=") + c.size + ",mode=0755";
    if (::mount("tmpfs", d.c_str(), "tmpfs", 0, options.c_str()) != 0)
      GTEST_SKIP() << "cannot mount a small file system here";
    if (c.with_older) {
      for (const auto& [file, text] : older) Engine_Test::Write_Text_File(d / file, text);
    }
    Copy_Example(d);
    const auto before = Output_Files(d);
    const Program_End end = Run_KestranoC(d, {"nacl"}, scratch.Path());
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1) << end.terminal << end.errors;
    EXPECT_TRUE(Has(end.errors, "No space left on device")) << end.errors;
    EXPECT_TRUE(Output_Files(d) == before);
    Expect_No_Temporary_Files(d);
    ::umount(d.c_str());
  }
}

// A disk with no room at all: the run stops at the first file it cannot
// write, the terminal names that file and the reason (not the opening of a
// file the run could open), the program exits 1 and every older file stays.
TEST_F(Kestrano_C_Outputs, NoRoomAtAllNamesTheFileThatCouldNotBeWritten) {
  const fs::path d = scratch.Path() / "no_room";
  fs::create_directory(d);
  if (::mount("tmpfs", d.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  Copy_Example(d);
  {
    std::ofstream fill(d / "fill", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  const auto before = Output_Files(d);
  const Program_End end = Run_KestranoC(d, {"nacl"}, scratch.Path());
  const auto after = Output_Files(d);
  ::umount(d.c_str());
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 1);
  EXPECT_TRUE(Has(end.terminal, " => Error writing file 'nacl.pcr': No space left on device\n"))
      << end.terminal << end.errors;
  EXPECT_FALSE(Has(end.terminal + end.errors, "Error opening file")) << end.terminal;
  EXPECT_TRUE(after == before);
}

// A directory the program may not change: the run stops at its listing and
// nothing in the directory changes.  A read-only mount (the super-user may
// write any directory whatever its mode).
TEST_F(Kestrano_C_Outputs, AReadOnlyDirectoryChangesNothing) {
  const fs::path d = Directory_With_Older_Outputs("read_only");
  if (::mount(d.c_str(), d.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot mount here";
  if (::mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    ::umount(d.c_str());
    GTEST_SKIP() << "cannot mount read-only here";
  }
  const auto before = Output_Files(d);
  const Program_End end = Run_KestranoC(d, {"nacl"}, scratch.Path());
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 1);
  EXPECT_TRUE(Has(end.terminal, "nacl.out")) << end.terminal;
  EXPECT_TRUE(Output_Files(d) == before);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 6u);  // the five outputs and the data file
  ::umount(d.c_str());
}

// A termination signal at any moment of a run, also while the outputs are
// renamed: the outputs are either all those of the older run or all those
// of the new one, each whole, and no temporary file is left.
TEST_F(Kestrano_C_Outputs, ASignalAtAnyMomentLeavesOneWholeSetOfOutputs) {
  // The length of a run here, to spread the signals over it.
  const fs::path timing = Directory_With_Older_Outputs("timing");
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(Run_KestranoC(timing, {"nacl"}, scratch.Path()).status, 0);
  const auto run_time =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  constexpr int Tries = 30;
  int old_kept = 0, new_written = 0;
  for (int i = 0; i < Tries; ++i) {
    const int sig = signals[i % 3];
    // The first at once (the run has written nothing), two thirds spread
    // over the run, the last third well after its end (a loaded machine may
    // run a signalled run slower than the timing run).
    const auto after = i == 0   ? std::chrono::microseconds(0)
                       : i < 20 ? run_time * (i + 1) / 20
                                : run_time * 3;
    SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(after.count()) +
                 " us");
    const fs::path d = Directory_With_Older_Outputs("signal_" + std::to_string(i));
    Run_Options signalled;
    signalled.signal_after = after;
    signalled.sig = sig;
    const Program_End end = Run_KestranoC(d, {"nacl"}, scratch.Path(), signalled);
    if (end.exited)
      EXPECT_EQ(end.status, 0);
    else
      EXPECT_EQ(end.status, sig);
    const auto files = Output_Files(d);
    if (files == older) {
      ++old_kept;
    } else {
      ++new_written;
      Expect_Complete_Run(files, start_pcr);
      for (const auto& [file, text] : files) EXPECT_TRUE(text != older.at(file)) << file;
    }
    Expect_No_Temporary_Files(d);
    if (i == 0) EXPECT_EQ(files, older) << "a run stopped before it began keeps the older files";
  }
  // Where the others fell depends on the machine's load; the record says.
  RecordProperty("older_sets_kept", old_kept);
  RecordProperty("new_sets_written", new_written);
}

// A replaced file keeps what the user set on it: a link stays a link to a
// target that is replaced, the permission bits stay, and a file the user
// may not write is not replaced: the run stops naming it and changes
// nothing.
TEST_F(Kestrano_C_Outputs, AReplacedFileKeepsItsLinkAndMode) {
  const fs::path d = Directory_With_Older_Outputs("kept");
  fs::create_directory(d / "elsewhere");
  fs::rename(d / "nacl.prf", d / "elsewhere" / "profile.prf");
  fs::create_symlink("elsewhere/profile.prf", d / "nacl.prf");
  ::chmod((d / "nacl.sum").c_str(), 0600);
  ::chmod((d / "nacl.out").c_str(), 0664);
  ::chmod((d / "nacl.pcr").c_str(), 0640);
  const Program_End end = Run_KestranoC(d, {"nacl"}, scratch.Path());
  ASSERT_EQ(end.status, 0) << end.terminal << end.errors;
  EXPECT_TRUE(fs::is_symlink(d / "nacl.prf"));
  EXPECT_EQ(fs::read_symlink(d / "nacl.prf"), "elsewhere/profile.prf");
  EXPECT_NE(Contents(d / "elsewhere" / "profile.prf"), older.at("nacl.prf"));
  Expect_Complete_Run(Output_Files(d), start_pcr);
  const std::pair<const char*, mode_t> modes[] = {
      {"nacl.sum", 0600}, {"nacl.out", 0664}, {"nacl.pcr", 0640}};
  for (const auto& [file, mode] : modes) {
    struct stat st {};
    ASSERT_EQ(::stat((d / file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << file;
  }

  // Write-protected files of another user: the listing, or the profile
  // file only at the end of the run; and the files a run writes in place
  // (the log of a single run, that of a series, the listing of the control
  // file's lines that "print_pcr" in its title asks for, the summary a
  // series appends to), refused by the same rule.  A run stopped on the
  // profile file, on the listing of the control file's lines or on the
  // series summary is an error stop: its listing and summary (and the
  // series log) say why; every other file of the directory is the older
  // one.
  const std::set<std::string> listing_says_why = {"nacl.out", "nacl.sum"};
  const struct {
    const char* file;
    std::vector<std::string> args;
    std::set<std::string> says_why;
  } protected_cases[] = {
      {"nacl.out", {"nacl"}, {}},
      {"nacl.prf", {"nacl"}, listing_says_why},
      {"run1.log", {"nacl", "nacl", "run1"}, {}},
      {"nacl.log", {"seq", "nacl", "run_", "8", "8", "ynnnn", "n"}, {}},
      {"debug_PCR.lst", {"nacl"}, listing_says_why},
      {"nacl.seq",
       {"seq", "nacl", "run_", "8", "8", "ynnnn", "n"},
       {"nacl.out", "nacl.sum", "nacl.log"}},
  };
  for (const auto& c : protected_cases) {
    const std::string file = c.file;
    SCOPED_TRACE(file);
    const fs::path p = Directory_With_Older_Outputs("protected_" + file);
    if (!fs::exists(p / file)) Engine_Test::Write_Text_File(p / file, "an older " + file + "\n");
    if (c.args.front() == "seq") fs::copy_file(p / "nacl.dat", p / "run_008.dat");
    if (file == "debug_PCR.lst") {
      std::string pcr = Contents(p / "nacl.pcr");
      pcr.insert(pcr.find('\n'), " print_pcr");
      Engine_Test::Write_Text_File(p / "nacl.pcr", pcr);
    }
    ASSERT_EQ(::chmod((p / file).c_str(), 0444), 0);
    ASSERT_EQ(::chown((p / file).c_str(), 65534, 65534), 0);
    auto before = Console_Test::Directory_Files(p);
    const Program_End refused = Run_KestranoC(p, c.args, scratch.Path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Has(refused.terminal + refused.errors, file)) << refused.terminal << refused.errors;
    auto after = Console_Test::Directory_Files(p);
    for (const std::string& f : c.says_why) {
      ASSERT_TRUE(after.count(f) == 1) << f;
      EXPECT_TRUE(Has(after[f], file)) << f << ": " << after[f];
      for (auto* files : {&before, &after}) files->erase(f);
    }
    EXPECT_TRUE(after == before);
    for (const auto& [name, text] : after)
      EXPECT_TRUE(before.count(name) == 1 && before[name] == text) << name;
    struct stat st {};
    ASSERT_EQ(::stat((p / file).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    Expect_No_Temporary_Files(p);
  }
}

// A code as long as a file name may be with its extension: the temporary
// names stay within the directory's limit, and the run writes every output.
TEST_F(Kestrano_C_Outputs, ACodeOfTheLongestNameWritesItsOutputs) {
  for (const std::size_t length : {245u, 251u}) {
    SCOPED_TRACE(length);
    const fs::path d = scratch.Path() / ("long_" + std::to_string(length));
    fs::create_directory(d);
    const std::string code(length, 'n');
    fs::copy_file(example / "nacl.pcr", d / (code + ".pcr"));
    fs::copy_file(example / "nacl.dat", d / (code + ".dat"));
    const Program_End end = Run_KestranoC(d, {code}, scratch.Path());
    EXPECT_EQ(end.status, 0) << end.terminal << end.errors;
    for (const char* ext : {".out", ".sum", ".prf"})
      EXPECT_TRUE(fs::exists(d / (code + ext))) << ext;
    EXPECT_TRUE(Contents(d / (code + ".pcr")) != start_pcr) << "the control file written anew";
    Expect_No_Temporary_Files(d);
  }
}

// The copies a sequential series keeps under the data file's name replace
// older ones by the same rules: a copy that cannot be written ends the
// series naming the file, and the older copy stays as it was.
TEST_F(Kestrano_C_Outputs, ASeriesCopyThatCannotBeWrittenEndsTheSeries) {
  const fs::path d = scratch.Path() / "series";
  fs::create_directory(d);
  Copy_Example(d);
  fs::copy_file(d / "nacl.dat", d / "run_008.dat");
  Engine_Test::Write_Text_File(d / "run_008.prf", "an older copy\n");
  ASSERT_EQ(::chmod((d / "run_008.prf").c_str(), 0444), 0);
  ASSERT_EQ(::chown((d / "run_008.prf").c_str(), 65534, 65534), 0);
  const Program_End end =
      Run_KestranoC(d, {"seq", "nacl", "run_", "8", "8", "ynnnn", "n"}, scratch.Path());
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 1);
  EXPECT_TRUE(Has(Contents(d / "nacl.log"), "Cannot write file 'run_008.prf'"));
  EXPECT_TRUE(Contents(d / "run_008.prf") == "an older copy\n") << "the older copy kept";
  Expect_No_Temporary_Files(d);
}

}  // namespace
