// The operating-system layer on POSIX systems.
#include "os/os.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Programs started below get this environment as it stands at that moment, earlier setenv changes
// included.
extern char** environ;

namespace OS {
namespace {

// The last character is kept, so "/" and "//" both give "/", and empty text stays empty.
std::string Without_Trailing_Separators(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The first of the variables that is set and not empty.
std::optional<std::string> First_Env(std::initializer_list<std::string_view> names) {
  for (auto n : names) {
    auto v = Get_Env(n);
    if (v && !v->empty()) return v;
  }
  return std::nullopt;
}

// The pointers lead into the strings of `argv`, which must stay alive and unchanged until the
// program has been started. The null pointer at the end is how exec finds the end of the list.
std::vector<char*> C_Argv(const std::vector<std::string>& argv) {
  std::vector<char*> v;
  v.reserve(argv.size() + 1);
  for (const auto& a : argv) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

// Directories usually pass the X_OK test too, so the regular-file test is what keeps them out.
// stat follows links, so a link to a program counts.
bool Is_Executable_File(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's path as exec would find it: names with a separator stand
// as they are, others are looked up on PATH.
std::optional<std::string> Resolve_Program(const std::string& program) {
  if (program.empty()) return std::nullopt;
  // Returned without a look at the file: a wrong path shows only when exec fails, and
  // Program_Found has to test it itself.
  if (program.find('/') != std::string::npos) return program;
  std::string path = Get_Env("PATH").value_or("/bin:/usr/bin");
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path.find(':', start);
    std::string dir =
        path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry on PATH means the current directory: "/bin::/usr/bin" is searched as "/bin",
    // "." and "/usr/bin".
    std::string candidate = Join_Path(dir.empty() ? "." : dir, program);
    if (Is_Executable_File(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

// Waits for the program's end; with `serve`, polls it every `interval_ms`
// milliseconds and calls serve between the polls.
int Wait_For(pid_t pid, const std::function<void()>* serve = nullptr, int interval_ms = 100) {
  int status = 0;
  for (;;) {
    // With WNOHANG the result is 0 while the program still runs. Without `serve` the call blocks
    // and cannot give 0, so the code below that calls through `serve` is reached only when the
    // pointer is set.
    const pid_t ended = ::waitpid(pid, &status, serve ? WNOHANG : 0);
    if (ended == pid) break;
    if (ended < 0) {
      // A signal to us may interrupt the wait; giving up then would leave the program unreaped and
      // its status lost.
      if (errno != EINTR) return -1;
      continue;
    }
    (*serve)();
    ::usleep(static_cast<useconds_t>(interval_ms) * 1000);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // SIGTERM (15) gives 143, which a program's own exit with 143 would give as well.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Starts a program that nobody waits for.  The child forks the program
// and ends at once, so the program is adopted by init, which reaps it;
// only async-signal-safe calls run between fork and exec.  A close-on-exec
// pipe tells whether the exec succeeded.
int Start_Detached(const std::vector<std::string>& argv) {
  // The lookup and the argument array allocate memory, which is not async-signal-safe, so both are
  // finished before the fork.
  auto path = Resolve_Program(argv[0]);
  if (!path) return -1;
  auto args = C_Argv(argv);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return -1;
  }
  if (child == 0) {
    ::close(fds[0]);
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::setpgid(0, 0);  // its own process group: our terminal's interrupts are not its
      ::execve(path->c_str(), args.data(), environ);
      int e = errno;
      // Reached only when execve failed, since it does not return otherwise. The error number in
      // the pipe is what tells the caller.
      ssize_t ignored = ::write(fds[1], &e, sizeof e);
      (void)ignored;
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  ::close(fds[1]);
  // The child ends right after its fork, so this wait is short and leaves no zombie. A failed
  // second fork shows here as status 1.
  int child_status = Wait_For(child);
  int err = 0;
  ssize_t n;
  // The read ends once no write end is open: ours was closed above, the child's goes with its
  // exit, the program's with a successful exec. Then n is 0; after a failed exec n is the size of
  // the error number. With our own end still open, a successful start would block here.
  while ((n = ::read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(fds[0]);
  if (child_status != 0 || n > 0) return -1;
  return 0;
}

}  // namespace

std::string_view OS_Word() { return "UNIX"; }

char Separator() { return '/'; }

std::optional<std::string> Get_Env(std::string_view name) {
  // A string_view need not end in a null character, which getenv requires, hence the copy.
  std::string n(name);
  const char* v = std::getenv(n.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string Installation_Directory() {
  if (auto k = First_Env({"KESTRANO"})) return Without_Trailing_Separators(*k);
  if (auto h = First_Env({"HOME"})) return Join_Path(*h, ".qvx");
  return {};
}

std::string Temporary_Directory() {
  if (auto t = First_Env({"TEMP", "TMP", "USERPROFILE"})) return Without_Trailing_Separators(*t);
  return "/tmp";
}

std::string New_Temporary_File(std::string_view prefix, std::string_view suffix) {
  std::string name = Join_Path(Temporary_Directory(), std::string(prefix) + "XXXXXX");
  name += suffix;
  // mkostemps replaces the six X in place and needs the suffix length to find them: 4 for
  // "preview_XXXXXX.png".
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

std::string Join_Path(std::string_view directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (name.empty()) return std::string(directory);
  if (name.front() == '/') return std::string(name);
  std::string s(directory);
  if (s.back() != '/') s += '/';
  s += name;
  return s;
}

std::string Directory_Part(std::string_view path) {
  std::size_t k = path.rfind('/');
  if (k == std::string_view::npos) return {};
  // For "/c.pcr" the part before the separator is empty, which would read as no directory at all.
  if (k == 0) return "/";
  return std::string(path.substr(0, k));
}

std::string File_Part(std::string_view path) {
  std::size_t k = path.rfind('/');
  return std::string(k == std::string_view::npos ? path : path.substr(k + 1));
}

namespace {
// Where the extension of a file name starts (its size when it has none).
std::size_t Extension_Start(std::string_view file) {
  // Stem_Part and Extension_Part both cut here, so stem plus extension gives back the file part.
  // The last dot counts: "b.tar.gz" splits into "b.tar" and ".gz".
  std::size_t k = file.rfind('.');
  if (k == std::string_view::npos || k == 0 || file == "..")
    return file.size();  // ".profile" has no extension
  return k;
}
}  // namespace

std::string Extension_Part(std::string_view path) {
  std::string f = File_Part(path);
  return f.substr(Extension_Start(f));
}

std::string Stem_Part(std::string_view path) {
  std::string f = File_Part(path);
  f.resize(Extension_Start(f));
  return f;
}

std::string Current_Directory() {
  std::vector<char> buf(512);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    // ERANGE only means that the buffer is too small, so it is doubled; other errors, such as a
    // removed directory, give empty text.
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

bool Change_Directory(std::string_view path) {
  std::string p(path);
  return !p.empty() && ::chdir(p.c_str()) == 0;
}

int Run_Program(const std::vector<std::string>& argv, bool wait) {
  if (argv.empty() || argv[0].empty()) return -1;
  if (!wait) return Start_Detached(argv);
  auto args = C_Argv(argv);
  std::fflush(nullptr);  // what we printed comes before what the program prints
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ) != 0) return -1;
  return Wait_For(pid);
}

std::vector<std::string> Command_Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, in_word = false;
  for (const char c : text) {
    // A quote opens or closes a part without ending the word: a"b c"d gives the one word "ab cd".
    // Setting `in_word` here lets "" count as an empty word. When the closing quote is absent, the
    // rest of the text, blanks included, belongs to the word.
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

bool Program_Found(std::string_view program) {
  const auto path = Resolve_Program(std::string(program));
  return path && Is_Executable_File(*path);
}

int Run_Program_Serving(const std::vector<std::string>& argv, const std::function<void()>& serve,
                        int interval_ms) {
  if (argv.empty() || argv[0].empty()) return -1;
  auto args = C_Argv(argv);
  std::fflush(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ) != 0) return -1;
  // `serve` runs on the calling thread, first right after the start and not at all if the program
  // has already ended. A slow `serve` delays noticing the end.
  return Wait_For(pid, &serve, interval_ms);
}

int Run_Program_To_File(const std::vector<std::string>& argv, const std::string& output) {
  if (argv.empty() || argv[0].empty() || output.empty()) return -1;
  auto args = C_Argv(argv);
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
  int status = -1;
  // The file is opened in the new process, before the program runs. If that fails the spawn fails,
  // and `status` stays -1. The mode counts only for a file created here.
  if (::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600) == 0) {
    std::fflush(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ) == 0)
      status = Wait_For(pid);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  return status;
}

}  // namespace OS
