// Whole runs of every console program on broken inputs and broken output
// places, as a new user meets them: each run ends by itself (no hang, no
// signal, no abort) with status 0 or 1, a failed run says why on the
// terminal, no temporary file is left, and every file the user had stays
// as it was where the run did not replace it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "os/tests/support/run_tag.h"
#include "text_math/tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

using Text_Math_Test_Support::Read_File;
const auto& Contents = Read_File;

void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// One program as a user runs it: the words after its name, the files it
// reads (name and contents), the one whose contents the cases break, the
// files it writes, and what it reads on its standard input.
struct Program {
  std::string name;      // also the environment variable of its path, upper case
  std::vector<std::string> args;
  std::map<std::string, std::string> inputs;
  std::string broken;    // the input the cases break
  std::vector<std::string> outputs;
  std::string answers;   // the standard input
  bool prompts = false;  // asks for its input when given no words
};

std::string Data(const std::string& relative) {
  return Contents(fs::path(BAD_INPUTS_SOURCE_ROOT) / relative);
}

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {"KestranoC",
       {"nacl"},
       {{"nacl.pcr", Data("refinement/console/examples/nacl/nacl.pcr")},
        {"nacl.dat", Data("refinement/console/examples/nacl/nacl.dat")}},
       "nacl.pcr",
       {"nacl.out", "nacl.sum", "nacl.prf"},
       "",
       true},
      {"fourier",
       {"nacl"},
       {{"nacl.inp", Data("fourier/fourier/tests/data/nacl_listing.inp")},
        {"nacl.fou", Data("fourier/fourier/tests/data/nacl.fou")}},
       "nacl.inp",
       {"nacl.fout", "nacl.pks", "nacl.bin"},
       "",
       true},
      {"valtren",
       {"rutile"},
       {{"rutile.cfl", "Title rutile\nCell 4.594 4.594 2.959 90 90 90\nSpgr P 42/m n m\n"
                       "Atom Ti1 TI+4 0 0 0 0.5 0\nAtom O1 O-2 0.3053 0.3053 0 0.5 0\n"
                       "DISTANCE\nMAP 8 8 6 TI+4 3.0\n"}},
       "rutile.cfl",
       {"rutile.bvs", "rutile_sum.bvs", "rutile.map"},
       "",
       true},
      {"tesquin",
       {"ketone"},
       {{"ketone.cfl", "Cell 8 9 10 90 95 90\nMOLE 4 ketone C\nC1 C 0 0 0\nO1 O 1.2 0 0\n"
                       "C2 C -0.8 1.2 0\nC3 C -0.8 -1.2 0\nXYZ_Frame 0.1 0.1 0.1 0.2 0.1 0.1 0.1 "
                       "0.2 0.1\n"}},
       "ketone.cfl",
       {"ketone.tpcr"},
       "",
       true},
      {"quendal",
       {"cubic"},
       {{"cubic.smb", "TITLE cubic\nSPGR P m -3 m\nKVEC 0.5 0.5 0.5\nATOM Fe1 Fe 0 0 0\n"}},
       "cubic.smb",
       {"cubic.qdl", "cubic.zk"},
       "",
       true},
      {"pellucor",
       {},
       {},
       "",
       {"Pellucor_debug.txt"},
       "1\n5\n1.3\n\n0\n",
       false},
      {"lumbrest",
       {"mono.sat"},
       {{"mono.sat", Data("console_tools/lumbrest/tests/data/mono.sat")}},
       "mono.sat",
       {"mono.kup"},
       "\n",
       true},
      {"numbrel",
       {"-ins", "qb3", "-dir", "raw", "-num", "101", "102"},
       {{"raw/000101", Data("console_tools/numbrel/tests/data/qb3/000101")},
        {"raw/000102", Data("console_tools/numbrel/tests/data/qb3/000102")}},
       "raw/000102",
       {"qb3_000101.xys"},
       "\n",
       false},
  };
  return programs;
}

// ---- what a case does to the broken input -----------------------------

std::string Replace_Numbers(const std::string& text, const std::string& by) {
  static const std::regex number(R"((^|[ \t])[-+]?[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?(?=[ \t\r\n]|$))");
  return std::regex_replace(text, number, "$1" + by);
}

std::string Lines_Of(const std::string& text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < n && at != std::string::npos; ++k) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? text : text.substr(0, at);
}

std::string Every(const std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  for (char c : text) out += std::string(1, c) == from ? to : std::string(1, c);
  return out;
}

const std::map<std::string, std::function<std::string(const std::string&)>>& Breakages() {
  static const std::map<std::string, std::function<std::string(const std::string&)>> b = {
      {"empty", [](const std::string&) { return std::string(); }},
      {"truncated_at_ten_lines", [](const std::string& t) { return Lines_Of(t, 10); }},
      {"cut_in_a_line", [](const std::string& t) { return t.substr(0, t.size() * 3 / 5); }},
      {"binary",
       [](const std::string&) {
         std::mt19937 g(12345);
         std::string s(4096, '\0');
         for (char& c : s) c = static_cast<char>(g() & 0xff);
         return s;
       }},
      {"nul_bytes",
       [](const std::string& t) {
         std::string s = t;
         for (std::size_t at = s.find('\n'); at != std::string::npos && at + 3 < s.size();
              at = s.find('\n', at + 40))
           s[at + 2] = '\0';
         return s;
       }},
      {"bom_and_crlf", [](const std::string& t) { return "\xEF\xBB\xBF" + Every(t, "\n", "\r\n"); }},
      {"lone_cr", [](const std::string& t) { return Every(t, "\n", "\r"); }},
      {"tabs", [](const std::string& t) { return Every(t, " ", "\t"); }},
      {"ten_megabyte_line",
       [](const std::string& t) {
         const std::string first = Lines_Of(t, 1);
         return first + std::string(10 << 20, '7') + "\n" + t.substr(first.size());
       }},
      {"huge_counts", [](const std::string& t) { return Replace_Numbers(t, "2147483647"); }},
      {"not_a_number", [](const std::string& t) { return Replace_Numbers(t, "NaN"); }},
      {"infinite", [](const std::string& t) { return Replace_Numbers(t, "Inf"); }},
      {"zeros", [](const std::string& t) { return Replace_Numbers(t, "0"); }},
      {"negative", [](const std::string& t) { return Replace_Numbers(t, "-7"); }},
  };
  return b;
}

// The cases beside the broken contents.
const std::vector<std::string> Place_Cases = {"missing_input",  "output_is_a_folder",
                                             "write_protected_output",
                                             "read_only_folder", "full_disk",
                                             "blanks_and_accents_in_the_name",
                                             "end_of_input_at_the_prompt"};

struct Run_End {
  bool ended = false;     // by itself, within the bound
  bool signalled = false;
  int status = -1;
  std::string terminal;   // standard output and error
};

// Runs `words` in `dir` with `answers` as standard input; the terminal goes
// to files in `aside` (beside the directory, which may be full).
Run_End Run_Program(const fs::path& dir, const fs::path& aside, const std::vector<std::string>& words,
            const std::string& answers) {
  Write(aside / "answers.txt", answers);
  const std::string out = (aside / "terminal.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(126);
    const int in = ::open((aside / "answers.txt").c_str(), O_RDONLY);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || fd < 0) _exit(126);
    ::dup2(in, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  Run_End end;
  if (pid < 0) return end;
  // A generous bound: the runs take a second or two; one that has not
  // ended by then hangs.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      end.terminal = Contents(out);
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  end.ended = true;
  end.signalled = WIFSIGNALED(status);
  end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  end.terminal = Contents(out);
  return end;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Executable(const Program& p) {
  const char* exe = std::getenv(Upper(p.name).c_str());
  return exe ? exe : p.name;
}

// The files of a directory, recursively, by name relative to it.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = Contents(e.path());
  return files;
}

class Bad_Input : public ::testing::TestWithParam<std::tuple<std::size_t, std::string>> {
 protected:
  void SetUp() override {
    const auto& [index, name] = GetParam();
    root = fs::current_path() / ("bad_inputs_" + Test_Run::Tag() + "_" + Programs()[index].name +
                                 "_" + name);
    fs::remove_all(root);
    fs::create_directories(root / "run");
  }
  void TearDown() override {
    if (mounted) ::umount((root / "run").c_str());
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  fs::path root;
  bool mounted = false;
};

// The older outputs a user has from an earlier run.
std::map<std::string, std::string> Older_Outputs(const Program& p) {
  std::map<std::string, std::string> older;
  for (const std::string& o : p.outputs) older[o] = "an older " + o + " of the user's\n";
  return older;
}

TEST_P(Bad_Input, EndsSaysWhyAndKeepsTheUsersFiles) {
  const auto& [index, name] = GetParam();
  const Program& p = Programs()[index];
  const fs::path dir = root / "run";
  std::map<std::string, std::string> inputs = p.inputs;
  std::vector<std::string> args = p.args;
  std::string answers = p.answers;
  std::vector<std::string> env;
  if (p.name == "pellucor") {
    // The data base is the program's own, found through the installation.
    fs::create_directories(root / "suite" / "Docs");
    Write(root / "suite" / "Docs" / "magnetic_data.txt",
          Data("console_tools/pellucor/data/magnetic_data.txt"));
    ::setenv("KESTRANO", (root / "suite").c_str(), 1);
  }
  const auto breakage = Breakages().find(name);
  if (breakage != Breakages().end()) {
    if (p.broken.empty()) {
      answers = breakage->second(answers);  // pellucor's input is its answers
    } else {
      inputs[p.broken] = breakage->second(inputs[p.broken]);
    }
  } else if (name == "missing_input") {
    if (p.broken.empty()) GTEST_SKIP() << "reads no file of the user's";
    inputs.clear();
  } else if (name == "blanks_and_accents_in_the_name") {
    if (p.broken.empty() || p.name == "numbrel") GTEST_SKIP() << "names no file of the user's";
    // The files of the code also under a name of blanks and accents (the
    // files an input names by their own name stay there too).
    const std::string code = p.args[0].substr(0, p.args[0].find('.'));
    const std::string other = "crème brûlée x";
    for (const auto& [file, text] : p.inputs)
      if (file.rfind(code, 0) == 0) inputs[other + file.substr(code.size())] = text;
    args[0] = other + args[0].substr(code.size());
  } else if (name == "end_of_input_at_the_prompt") {
    if (!p.prompts && p.name != "pellucor") GTEST_SKIP() << "asks nothing";
    if (p.prompts) args.clear();
    answers.clear();
  } else if (name == "full_disk") {
    // A file system of its own with some room for the listing's first
    // lines, not for every output.
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=2m,mode=0755") != 0)
      GTEST_SKIP() << "cannot mount a small file system here";
    mounted = true;
  }
  for (const auto& [file, text] : inputs) {
    fs::create_directories((dir / file).parent_path());
    Write(dir / file, text);
  }
  const auto older = Older_Outputs(p);
  for (const auto& [file, text] : older) Write(dir / file, text);
  if (name == "output_is_a_folder") {
    fs::remove(dir / p.outputs[0]);
    fs::create_directory(dir / p.outputs[0]);
  }
  if (name == "write_protected_output")  // the same rule for the super-user too
    fs::permissions(dir / p.outputs[0], fs::perms::owner_read | fs::perms::group_read |
                                            fs::perms::others_read);
  if (name == "full_disk") {
    // Fill the disk.
    std::ofstream f(dir / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) f.flush();
  }
  bool read_only = false;
  if (name == "read_only_folder") {
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0)
      GTEST_SKIP() << "cannot mount here";
    mounted = true;
    if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      GTEST_SKIP() << "cannot mount read-only here";
    read_only = true;
  }
  const auto before = Files(dir);

  std::vector<std::string> words = {Executable(p)};
  words.insert(words.end(), args.begin(), args.end());
  const Run_End end = Run_Program(dir, root, words, answers);

  ASSERT_TRUE(end.ended) << "no end within the bound\n" << end.terminal.substr(0, 4000);
  EXPECT_FALSE(end.signalled) << end.terminal.substr(0, 4000);
  EXPECT_TRUE(end.status == 0 || end.status == 1) << end.status << "\n"
                                                  << end.terminal.substr(0, 4000);
  EXPECT_EQ(end.terminal.find("AddressSanitizer"), std::string::npos) << end.terminal;
  EXPECT_EQ(end.terminal.find("runtime error:"), std::string::npos) << end.terminal;
  const auto after = Files(dir);
  for (const auto& [file, text] : after)
    EXPECT_EQ(file.find(".tmp"), std::string::npos) << "a temporary file is left: " << file;
  // The inputs are the user's: never changed (the refinement's control
  // file is an output too, of a run that went through).
  for (const auto& [file, text] : inputs) {
    if (p.name == "KestranoC" && file.ends_with(".pcr") && end.status == 0) continue;
    if (!before.count(file)) continue;
    EXPECT_TRUE(after.count(file) && after.at(file) == before.at(file)) << file << " changed";
  }
  if (name == "output_is_a_folder" || name == "read_only_folder" || name == "full_disk" ||
      name == "missing_input" || name == "write_protected_output") {
    EXPECT_EQ(end.status, 1) << end.terminal.substr(0, 4000);
  }
  if (name == "blanks_and_accents_in_the_name" || name == "bom_and_crlf") {
    EXPECT_EQ(end.status, 0) << end.terminal.substr(0, 4000);
  }
  if (name == "end_of_input_at_the_prompt") {
    EXPECT_EQ(end.status, 1) << end.terminal.substr(0, 4000);
  }
  if (end.status != 0) {
    EXPECT_NE(end.terminal.find_first_not_of(" \n"), std::string::npos) << "a silent failure";
    // A refusal of a file names it.
    if (breakage != Breakages().end() && !p.broken.empty()) {
      const std::string base = fs::path(p.broken).filename().string();
      EXPECT_NE(end.terminal.find(base), std::string::npos)
          << "the refusal does not name " << base << "\n" << end.terminal.substr(0, 6000);
    }
  }
  if (name == "full_disk" || read_only || name == "missing_input") {
    // Nothing of the run could be written (or nothing should be): every
    // older output stays as it was.
    for (const auto& [file, text] : older)
      EXPECT_TRUE(after.count(file) && after.at(file) == text) << file << " was not kept";
  }
  if (name == "write_protected_output") {
    EXPECT_EQ(after.at(p.outputs[0]), older.at(p.outputs[0])) << "a protected file was replaced";
    EXPECT_NE(end.terminal.find(p.outputs[0]), std::string::npos)
        << "the output is not named\n" << end.terminal.substr(0, 4000);
  }
  if (name == "output_is_a_folder") {
    EXPECT_TRUE(fs::is_directory(dir / p.outputs[0]));
    EXPECT_NE(end.terminal.find(p.outputs[0]), std::string::npos)
        << "the output is not named\n" << end.terminal.substr(0, 4000);
  }
}

std::vector<std::string> Case_Names() {
  std::vector<std::string> names;
  for (const auto& [name, f] : Breakages()) names.push_back(name);
  names.insert(names.end(), Place_Cases.begin(), Place_Cases.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(
    Every_Console_Program, Bad_Input,
    ::testing::Combine(::testing::Range<std::size_t>(0, 8), ::testing::ValuesIn(Case_Names())),
    [](const ::testing::TestParamInfo<Bad_Input::ParamType>& info) {
      return Programs()[std::get<0>(info.param)].name + "_" + std::get<1>(info.param);
    });

}  // namespace
