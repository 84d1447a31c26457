// Numbered file units over POSIX file descriptors.
//
// A file unit keeps its own read and write buffers and addresses the file
// by offset (pread/pwrite), so that reading, writing and repositioning on
// one unit never disagree about where the file stands.  The write buffer
// of every open unit is also registered in a fixed table that the signal
// handler walks: on SIGINT, SIGTERM or SIGHUP the pending bytes are written
// with pwrite (async-signal-safe) before the signal is raised again with
// its default action.  Flushes and changes of the table run with those
// signals blocked, so the handler never sees a half-updated buffer.
//
// Units 5, 6 and 0 go through the C streams stdin, stdout and stderr, so
// that their output interleaves correctly with anything else the program
// prints.  Standard output is made line-buffered, so a termination signal
// loses at most an unfinished line of it.
//
// The layer is meant for one thread, as the programs of the suite are.
#include "text_math/file_units.h"
#include "text_math/file_units_batch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "file_units_internal.h"
#include "os/os.h"
#include "text_math/kit_text.h"

namespace File_Units {
namespace {

constexpr std::size_t Buffer_Size = std::size_t{1} << 16;
constexpr int Max_Live = 1024;  // file units open at the same time

// I/O status values other than those taken from errno.
constexpr int Error_Option = 5002;
constexpr int Error_Already_Open = 5004;
constexpr int Error_Bad_Unit = 5005;
constexpr int Error_Bad_Action = 5007;
constexpr int Error_Short_Record = 5016;
constexpr int Error_Corrupt = 5017;

enum class Kind { Std_In, Std_Out, Std_Err, File };

struct Unit {
  int number = 0;
  Kind kind = Kind::File;
  int fd = -1;
  std::string name;
  dev_t dev = 0;  // the file's identity (files other than scratch files)
  ino_t ino = 0;
  Open_Options opt;                   // as requested; the action granted is below
  Action action = Action::Readwrite;  // the action actually granted
  off_t pos = 0;                      // offset of the next transfer
  bool at_eof = false;                // an end of file was met by a read
  bool need_truncate = false;         // next sequential write ends the file there
  // Read buffer: bytes [rbuf_off, rbuf_off + rlen) of the file.
  std::unique_ptr<char[]> rbuf;
  off_t rbuf_off = 0;
  std::size_t rlen = 0;
  // Write buffer: bytes to go to [wbuf_off, wbuf_off + wlen); while it is
  // not empty, wbuf_off + wlen == pos.
  std::unique_ptr<char[]> wbuf;
  off_t wbuf_off = 0;
  std::atomic<std::size_t> wlen{0};
  bool scratch = false;
  int slot = -1;
  // Open_Replacing: the file that `name`, a temporary file, replaces when
  // the unit closes, as the caller named it, and the file renamed over (a
  // link's target); whether the unit was opened inside a replacement set.
  std::string replaces;
  std::string target;
  bool in_set = false;
  bool at_once = false;  // replaces its target when it closes, set or no set
  // The first failed write: its status and message, which the close
  // reports again (a later success does not mend a hole in the file).
  bool write_failed = false;
  int failure_code = 0;
  std::string failure;
};

// The unit table.  Allocated once and never destroyed, so that it is still
// there for whatever runs during the program's shutdown.
std::map<int, Unit*>& Units() {
  static auto* table = new std::map<int, Unit*>;
  return *table;
}

std::atomic<Unit*> g_live[Max_Live];
// Set by a stop on an error: the replacing units are not renamed.
bool g_abandon_replacements = false;

// A replacement set (Begin_Replacement_Set): the complete temporary files
// held for the commit, and its first failure.  The temporary names are
// also in g_held, a fixed table that the signal handler walks to remove
// them; the held record owns the characters.
struct Held_Replacement {
  std::unique_ptr<char[]> temporary;
  std::string target;
  std::string shown;  // the name the file was opened by
  int slot = -1;
};
struct Replacement_Set {
  bool open = false;
  int failure_code = 0;
  std::string failure;
  std::vector<Held_Replacement> held;
};
Replacement_Set& The_Set() {
  static auto* set = new Replacement_Set;
  return *set;
}
std::atomic<const char*> g_held[Max_Live];

// Tries of a temporary name before an open of it gives up (names left by
// programs that were killed, or taken by files of the same set).
constexpr int Max_Temporary_Tries = 100;

std::string& Error_Text() {
  static auto* text = new std::string;
  return *text;
}

const int g_signals[] = {SIGINT, SIGTERM, SIGHUP};

int Fail(int code, std::string message) {
  Error_Text() = std::move(message);
  return code;
}

int Fail_Errno(const std::string& what) {
  int e = errno != 0 ? errno : EIO;
  return Fail(e, what + ": " + std::strerror(e));
}

// The first failure of an open set, which keeps every older file.
void Note_Set_Failure(int code) {
  Replacement_Set& set = The_Set();
  if (!set.open || set.failure_code != 0) return;
  set.failure_code = code;
  set.failure = Error_Text();
}

// The name a unit's messages give: the file it replaces, not its
// temporary name.
const std::string& Shown_Name(const Unit& u) { return u.replaces.empty() ? u.name : u.replaces; }

// A write that failed: the file is marked, and so is the open set.
int Write_Error(Unit& u) {
  const int r = Fail_Errno("Error writing file '" + Shown_Name(u) + "'");
  if (!u.write_failed) {
    u.write_failed = true;
    u.failure_code = r;
    u.failure = Error_Text();
  }
  Note_Set_Failure(r);
  return r;
}

// True when u is connected to the file of the status `st`.
bool Is_File(const Unit& u, const struct stat& st) {
  return u.kind == Kind::File && !u.scratch && u.dev == st.st_dev && u.ino == st.st_ino;
}

Unit* Find_Unit(int unit) {
  auto& t = Units();
  auto it = t.find(unit);
  return it == t.end() ? nullptr : it->second;
}

int Not_Connected(int unit) {
  return Fail(Error_Bad_Unit, "Unit " + std::to_string(unit) + " is not connected");
}

bool Can_Read(const Unit& u) { return u.action != Action::Write; }
bool Can_Write(const Unit& u) { return u.action != Action::Read; }

int Bad_Read(const Unit& u) {
  return Fail(Error_Bad_Action,
              "Cannot read from file opened for WRITE (unit " + std::to_string(u.number) + ")");
}
int Bad_Write(const Unit& u) {
  return Fail(Error_Bad_Action,
              "Cannot write to file opened for READ (unit " + std::to_string(u.number) + ")");
}

// The C stream of unit 6 or 0 while it is on its standard stream, and the
// name of that stream for messages.
FILE* Output_Stream(const Unit& u) { return u.kind == Kind::Std_Err ? stderr : stdout; }
int Fail_Stream_Write(const Unit& u) {
  return Fail_Errno(u.kind == Kind::Std_Err ? "Error writing standard error"
                                            : "Error writing standard output");
}

bool Sequential_Records(const Unit& u) {
  return u.opt.form == Form::Unformatted && u.opt.access != Access::Stream;
}

// ---- writing -----------------------------------------------------------

int Pwrite_All(int fd, const char* p, std::size_t n, off_t off) {
  while (n > 0) {
    ssize_t w = pwrite(fd, p, n, off);
    if (w < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
    off += w;
  }
  return 0;
}

// The blocks one after the other at `off`, in as few calls as the system
// takes: a long text in one call goes to the page cache in larger pieces
// than the same bytes in a call for each block.
int Pwritev_All(int fd, std::span<const std::string_view> blocks, off_t off) {
  constexpr int Most = 64;  // blocks a call
  std::size_t b = 0, done = 0;  // the first block not wholly written, and its bytes written
  while (b < blocks.size()) {
    iovec v[Most];
    int n = 0;
    for (std::size_t k = b; k < blocks.size() && n < Most; ++k) {
      const std::size_t from = k == b ? done : 0;
      if (blocks[k].size() == from) continue;
      v[n].iov_base = const_cast<char*>(blocks[k].data() + from);
      v[n].iov_len = blocks[k].size() - from;
      ++n;
    }
    if (n == 0) break;
    const ssize_t w = pwritev(fd, v, n, off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = EIO;  // no progress on a regular file: not to be tried for ever
      return -1;
    }
    off += w;
    for (std::size_t left = static_cast<std::size_t>(w); b < blocks.size();) {
      const std::size_t rest = blocks[b].size() - done;
      if (left < rest) {
        done += left;
        break;
      }
      left -= rest;
      ++b;
      done = 0;
    }
  }
  return 0;
}

int Flush_Unit(Unit& u) {
  if (u.kind == Kind::Std_In) return 0;
  if (u.kind != Kind::File) return std::fflush(Output_Stream(u)) == 0 ? 0 : Fail_Stream_Write(u);
  std::size_t n = u.wlen.load();
  if (n == 0) return 0;
  Signal_Block block;
  int r = Pwrite_All(u.fd, u.wbuf.get(), n, u.wbuf_off);
  u.wlen.store(0);
  return r != 0 ? Write_Error(u) : 0;
}

// Makes the unit ready to write at its position.
int Begin_Write(Unit& u) {
  if (!Can_Write(u)) return Bad_Write(u);
  u.at_eof = false;
  if (u.wlen.load() == 0) {
    u.rlen = 0;  // the read buffer may no longer match the file
    u.wbuf_off = u.pos;
    if (u.need_truncate && u.opt.access == Access::Sequential) {
      if (ftruncate(u.fd, u.pos) != 0) return Write_Error(u);
    }
    u.need_truncate = false;
  }
  return 0;
}

int Put_Bytes(Unit& u, const char* p, std::size_t n) {
  if (n == 0) return 0;  // nothing to place (an empty span may hold no address)
  std::size_t len = u.wlen.load();
  if (len + n > Buffer_Size) {
    if (int r = Flush_Unit(u)) return r;
    u.wbuf_off = u.pos;
    len = 0;
    if (n > Buffer_Size) {
      Signal_Block block;
      if (Pwrite_All(u.fd, p, n, u.pos) != 0) return Write_Error(u);
      u.pos += static_cast<off_t>(n);
      u.wbuf_off = u.pos;
      return 0;
    }
  }
  std::memcpy(u.wbuf.get() + len, p, n);
  u.wlen.store(len + n);  // the bytes are in place before the handler can see them
  u.pos += static_cast<off_t>(n);
  return 0;
}

// ---- reading -----------------------------------------------------------

// Makes the read buffer cover the position; false at end of file or on an
// error (then errno is set and *err is true).
bool Fill_Buffer(Unit& u, bool* err) {
  *err = false;
  if (u.rlen > 0 && u.pos >= u.rbuf_off && u.pos < u.rbuf_off + static_cast<off_t>(u.rlen))
    return true;
  if (!u.rbuf) u.rbuf = std::make_unique<char[]>(Buffer_Size);
  u.rbuf_off = u.pos;
  u.rlen = 0;
  for (;;) {
    ssize_t r = pread(u.fd, u.rbuf.get(), Buffer_Size, u.pos);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      *err = true;
      return false;
    }
    u.rlen = static_cast<std::size_t>(r);
    return r > 0;
  }
}

int Begin_Read(Unit& u) {
  if (!Can_Read(u)) return Bad_Read(u);
  if (int r = Flush_Unit(u)) return r;
  return 0;
}

// Reads n raw bytes; returns the number read (less at end of file), or -1
// on an error.
long long Get_Bytes(Unit& u, char* dst, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    bool err = false;
    if (!Fill_Buffer(u, &err)) {
      if (err) return -1;
      break;
    }
    std::size_t off = static_cast<std::size_t>(u.pos - u.rbuf_off);
    std::size_t k = std::min(n - done, u.rlen - off);
    std::memcpy(dst + done, u.rbuf.get() + off, k);
    done += k;
    u.pos += static_cast<off_t>(k);
  }
  return static_cast<long long>(done);
}

void Strip_Cr(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

// The byte-order mark that Windows editors put at the start of a text
// file: no part of its first record.
constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";

// The part of the bytes of a line (without its '\n') that is the record:
// without the carriage return of a CRLF line end and the byte-order mark
// of the file's start.
std::string_view Record_Part(std::string_view bytes, bool first_record) {
  if (bytes.ends_with('\r')) bytes.remove_suffix(1);
  if (first_record && bytes.starts_with(Byte_Order_Mark))
    bytes.remove_prefix(Byte_Order_Mark.size());
  return bytes;
}

// A record as the unit gives it: its Record_Part, with the tabs of a
// free-format file as blanks.
int Record_Read(const Unit& u, std::string& line, bool first_record) {
  const std::string_view part = Record_Part(line, first_record);
  const auto from = static_cast<std::size_t>(part.data() - line.data());
  line.resize(from + part.size());
  line.erase(0, from);
  if (u.opt.free_format) ORBX_Kit::Tabs_To_Blanks(line);
  return 0;
}

// ---- the unit table ----------------------------------------------------

int Register_Live(Unit* u) {
  for (int i = 0; i < Max_Live; ++i) {
    if (g_live[i].load() == nullptr) {
      u->slot = i;
      g_live[i].store(u);
      return 0;
    }
  }
  return -1;
}

// Keeps a complete temporary file for the commit of the open set; a later
// file of the same target supersedes it.  With the table full, the file is
// renamed at once, as outside a set.
int Hold_Replacement(const Unit& u) {
  Replacement_Set& set = The_Set();
  Signal_Block block;
  for (auto it = set.held.begin(); it != set.held.end(); ++it) {
    if (it->target != u.target) continue;
    g_held[it->slot].store(nullptr);
    ::unlink(it->temporary.get());
    set.held.erase(it);
    break;
  }
  for (int i = 0; i < Max_Live; ++i) {
    if (g_held[i].load() != nullptr) continue;
    Held_Replacement h;
    h.temporary = std::make_unique<char[]>(u.name.size() + 1);
    std::memcpy(h.temporary.get(), u.name.c_str(), u.name.size() + 1);
    h.target = u.target;
    h.shown = u.replaces;
    h.slot = i;
    g_held[i].store(h.temporary.get());
    set.held.push_back(std::move(h));
    return 0;
  }
  if (::rename(u.name.c_str(), u.target.c_str()) == 0) return 0;
  const int r = Fail_Errno("Cannot rename '" + u.name + "' to '" + u.target + "'");
  ::unlink(u.name.c_str());
  Note_Set_Failure(r);
  return r;
}

int Close_Unit(Unit* u, bool delete_file) {
  // A termination signal waits for the whole close: between leaving the
  // table of live units and being held, renamed or removed, a replacing
  // file's temporary name is in no table the handler walks.
  Signal_Block block;
  int status = Flush_Unit(*u);
  Units().erase(u->number);
  if (u->slot >= 0) g_live[u->slot].store(nullptr);
  if (u->kind == Kind::File) {
    // A close can report what the writes could not (a disk that filled
    // while the system held the bytes).
    if (::close(u->fd) != 0 && status == 0) {
      status = Fail_Errno("Error closing file '" + Shown_Name(*u) + "'");
      Note_Set_Failure(status);
    }
    if (u->write_failed && status == 0) status = Fail(u->failure_code, u->failure);
    if (!u->replaces.empty()) {
      if (status != 0 || delete_file || g_abandon_replacements) {
        ::unlink(u->name.c_str());
      } else if (The_Set().open && !u->at_once) {
        status = Hold_Replacement(*u);
      } else if (::rename(u->name.c_str(), u->target.c_str()) != 0) {
        status = Fail_Errno("Cannot rename '" + u->name + "' to '" + u->target + "'");
        ::unlink(u->name.c_str());
      }
    } else if (delete_file && !u->scratch) {
      if (::unlink(u->name.c_str()) != 0 && status == 0)
        status = Fail_Errno("Cannot delete file '" + u->name + "'");
    }
  }
  delete u;
  return status;
}

// Connects unit 5, 6 or 0 to its standard stream; other units are left alone.
void Connect_Standard_Unit(int n) {
  Kind k = n == Stdin_Unit    ? Kind::Std_In
           : n == Stdout_Unit ? Kind::Std_Out
           : n == Stderr_Unit ? Kind::Std_Err
                              : Kind::File;
  if (k == Kind::File) return;
  auto* u = new Unit;
  u->number = n;
  u->kind = k;
  u->action = k == Kind::Std_In ? Action::Read : Action::Write;
  Units()[n] = u;
}

// ---- stop paths --------------------------------------------------------

extern "C" void On_Termination_Signal(int sig) {
  int saved = errno;
  for (auto& slot : g_live) {
    Unit* u = slot.load();
    if (u == nullptr) continue;
    if (!u->replaces.empty()) {  // a run stopped halfway keeps the older file
      ::unlink(u->name.c_str());
      continue;
    }
    std::size_t n = u->wlen.load();
    if (n > 0 && Pwrite_All(u->fd, u->wbuf.get(), n, u->wbuf_off) == 0) u->wlen.store(0);
  }
  // The files of an uncommitted set: complete, but not yet the user's.
  for (auto& held : g_held) {
    const char* name = held.load();
    if (name != nullptr) ::unlink(name);
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  raise(sig);
  errno = saved;
}

int Close_Units_And_Commit();
void Report_Lost_Outputs();

// An exit that would tell success after an output was lost tells failure.
extern "C" void Close_All_At_Exit() {
  if (Close_Units_And_Commit() == 0) return;
  Report_Lost_Outputs();
  std::_Exit(1);
}

// Connects the standard units and installs the stop-path handlers.
struct Startup {
  Startup() {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    for (int n : {Stdin_Unit, Stdout_Unit, Stderr_Unit}) Connect_Standard_Unit(n);
    for (int sig : g_signals) {
      struct sigaction old;
      if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
        continue;  // keep a chosen disposition
      struct sigaction sa;
      std::memset(&sa, 0, sizeof sa);
      sa.sa_handler = On_Termination_Signal;
      sigemptyset(&sa.sa_mask);
      for (int other : g_signals) sigaddset(&sa.sa_mask, other);
      sigaction(sig, &sa, nullptr);
    }
    std::atexit(Close_All_At_Exit);
  }
  ~Startup() { Close_All_At_Exit(); }
};
Startup g_startup;

}  // namespace

// ---- opening and closing -----------------------------------------------

namespace {

int Open_Unit(int unit, std::string_view file_name, const Open_Options& options) {
  if (unit < 0)
    return Fail(Error_Bad_Unit, "Bad unit number " + std::to_string(unit) + " in OPEN statement");
  if (options.status == Status::Scratch && options.access == Access::Append)
    return Fail(Error_Option, "Cannot open a scratch file for appending");
  std::string name = std::string(ORBX_Kit::Trim_Right(file_name));
  const bool scratch = options.status == Status::Scratch;
  if (name.empty() && !scratch) name = "fort." + std::to_string(unit);

  if (Unit* old = Find_Unit(unit)) {
    if (int r = Close_Unit(old, false)) return r;  // a standard stream is only flushed
  }

  if (!scratch) {
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) {
      for (auto& [n, u] : Units()) {
        if (Is_File(*u, st)) return Fail(Error_Already_Open, "File already opened in another unit");
      }
    }
  }

  int access_mode = options.action == Action::Read    ? O_RDONLY
                    : options.action == Action::Write ? O_WRONLY
                                                      : O_RDWR;
  int fd = -1;
  Action granted = options.action;
  if (scratch) {
    std::string tmpl = OS::Join_Path(OS::Temporary_Directory(), "orbxscratchXXXXXX");
    std::vector<char> path(tmpl.begin(), tmpl.end());
    path.push_back('\0');
    fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return Fail_Errno("Cannot open scratch file '" + tmpl + "'");
    name = path.data();
    ::unlink(name.c_str());  // gone whichever way the program ends
    granted = Action::Readwrite;
  } else {
    int flags = O_CLOEXEC;
    switch (options.status) {
      case Status::Old:
        break;
      case Status::New:
        flags |= O_CREAT | O_EXCL;
        break;
      case Status::Replace:
        flags |= O_CREAT | O_TRUNC;
        break;
      default:
        flags |= O_CREAT;
        break;
    }
    fd = ::open(name.c_str(), flags | access_mode, 0666);
    if (fd < 0 && options.action == Action::Readwrite && (errno == EACCES || errno == EROFS)) {
      // As for an OPEN without ACTION: fall back to the access the file allows.
      fd = ::open(name.c_str(), (flags & ~O_TRUNC) | O_RDONLY, 0666);
      granted = Action::Read;
      if (fd < 0 && errno == EACCES) {
        fd = ::open(name.c_str(), flags | O_WRONLY, 0666);
        granted = Action::Write;
      }
    }
    if (fd < 0) return Fail_Errno("Cannot open file '" + name + "'");
  }

  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int r = Fail_Errno("Cannot open file '" + name + "'");
    ::close(fd);
    return r;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Fail(EISDIR, "Cannot open file '" + name + "': " + std::strerror(EISDIR));
  }

  auto u = std::make_unique<Unit>();
  u->number = unit;
  u->fd = fd;
  u->name = name;
  u->scratch = scratch;
  u->dev = st.st_dev;
  u->ino = st.st_ino;
  u->opt = options;
  u->action = granted;
  u->wbuf = std::make_unique<char[]>(Buffer_Size);
  if (options.access == Access::Append) {
    u->pos = st.st_size;
  } else {
    // An empty plain file has nothing to cut.  Cutting it anyway is not
    // free: the file system then takes the file for one rewritten in place
    // and writes all of it out to the disk when it closes, while the
    // program waits (the temporary file of a replaced output is always
    // new).  A device is cut as before: one that takes no write (a full
    // one) refuses the first write at once, not when the buffer goes out.
    u->need_truncate = st.st_size != 0 || !S_ISREG(st.st_mode);
  }
  Signal_Block block;
  if (Register_Live(u.get()) != 0) {
    ::close(fd);
    return Fail(EMFILE, "Too many units open at once");
  }
  Units()[unit] = u.release();
  return 0;
}

// The temporary file held for `name` by the open set, or nullptr.
const char* Held_File(const std::string& name) {
  for (const Held_Replacement& h : The_Set().held)
    if (h.shown == name || h.target == name) return h.temporary.get();
  return nullptr;
}

}  // namespace

int Open(int unit, std::string_view file_name, const Open_Options& options) {
  // Until its set commits, the name of a held file means the new file to
  // the program that wrote it (a file read back later in the same run).
  const std::string name(ORBX_Kit::Trim_Right(file_name));
  const char* held = options.status == Status::Old ? Held_File(name) : nullptr;
  int status = Open_Unit(unit, held != nullptr ? std::string_view(held) : file_name, options);
  if (status != 0 && Find_Unit(unit) == nullptr)
    Connect_Standard_Unit(unit);  // 0, 5 and 6 are never left unconnected
  return status;
}

int Close(int unit, bool delete_file) {
  Unit* u = Find_Unit(unit);
  if (u == nullptr) return 0;                        // closing an unconnected unit does nothing
  if (u->kind != Kind::File) return Flush_Unit(*u);  // the standard streams stay connected
  int status = Close_Unit(u, delete_file);
  Connect_Standard_Unit(unit);  // a file on 0, 5 or 6 gives its unit back to the stream
  return status;
}

namespace {

// Every unit closed and the open set committed: 0, or the status of the
// failure that kept the older files.
int Close_Units_And_Commit() {
  std::vector<int> open;
  for (auto& [n, u] : Units())
    if (u->kind == Kind::File) open.push_back(n);
  for (int n : open) Close(n);
  const int status = Commit_Replacement_Set();
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

// The last word of a program whose outputs could not all be written, on
// standard error, since the terminal may be all that is left to write to.
void Report_Lost_Outputs() {
  std::fprintf(stderr, " => %s\n => The files of this run were not written; older files are kept\n",
               Error_Text().c_str());
  std::fflush(stderr);
}

}  // namespace

void Close_All_Units() { Close_Units_And_Commit(); }

void Stop_Program(int code) {
  // A write that failed before is still told; the stop itself is not.
  Replacement_Set& set = The_Set();
  bool quiet = false;
  if (code != 0) {
    // A stop on an error ends the work of an open set unfinished: nothing of
    // it replaces anything, neither the files still open nor those held.
    g_abandon_replacements = true;
    if (set.open && set.failure_code == 0) {
      set.failure_code = Error_Option;
      set.failure = "Stopped on an error";
      quiet = true;
    }
  }
  if (Close_Units_And_Commit() != 0 && !quiet) {
    Report_Lost_Outputs();
    if (code == 0) code = 1;
  }
  std::exit(code);
}

void Begin_Replacement_Set() {
  Commit_Replacement_Set();  // one set at a time: an older one ends here
  Replacement_Set& set = The_Set();
  set.open = true;
  set.failure_code = 0;
  set.failure.clear();
}

bool Replacement_Set_Open() { return The_Set().open; }

namespace {
int Commit_Set(const std::span<const std::string>* keep);
}  // namespace

int Commit_Replacement_Set() { return Commit_Set(nullptr); }

int Commit_Replacement_Set_Keeping(std::span<const std::string> keep) { return Commit_Set(&keep); }

namespace {

// The commit of the open set; `keep`, when given, names the files that stay
// in it.
int Commit_Set(const std::span<const std::string>* keep) {
  Replacement_Set& set = The_Set();
  if (!set.open) return 0;
  // The files of the set still open are outputs of the same work: closed
  // (and so held, or failed) first.
  std::vector<int> members;
  for (auto& [n, u] : Units())
    if (u->kind == Kind::File && u->in_set) members.push_back(n);
  for (int n : members) Close(n);
  if (keep != nullptr) {
    // Only the files named stay in the set; the others are given up.
    Signal_Block block;
    std::erase_if(set.held, [&](const Held_Replacement& h) {
      if (std::find(keep->begin(), keep->end(), h.shown) != keep->end()) return false;
      ::unlink(h.temporary.get());
      g_held[h.slot].store(nullptr);
      return true;
    });
  }
  int status = set.failure_code;
  // What can be known to stop a rename is looked for before the first one
  // (a directory where a file of the set goes), so that the renames do not
  // stop halfway.
  for (const Held_Replacement& h : set.held) {
    struct stat st;
    if (status == 0 && ::lstat(h.target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      status = Fail(EISDIR, "Cannot write file '" + h.target + "': " + std::strerror(EISDIR));
      set.failure = Error_Text();
    }
  }
  {
    // No signal between the renames: they all happen, or (the set failed)
    // none does, and a signal that comes meanwhile is taken after them.
    Signal_Block block;
    for (Held_Replacement& h : set.held) {
      if (status == 0 && ::rename(h.temporary.get(), h.target.c_str()) != 0)
        status = Fail_Errno("Cannot write file '" + h.target + "'");
      if (status != 0) ::unlink(h.temporary.get());
      g_held[h.slot].store(nullptr);
    }
    set.held.clear();
    set.open = false;
  }
  if (set.failure_code != 0 || !set.failure.empty()) Error_Text() = set.failure;
  set.failure.clear();
  return status;
}

}  // namespace

// ---- positioning -------------------------------------------------------

int Rewind(int unit) {
  Unit* u = Find_Unit(unit);
  if (u == nullptr) return Not_Connected(unit);
  if (u->kind != Kind::File) return 0;
  if (int r = Flush_Unit(*u)) return r;
  u->pos = 0;
  u->at_eof = false;
  u->need_truncate = true;
  return 0;
}

int Backspace(int unit) {
  Unit* u = Find_Unit(unit);
  if (u == nullptr) return Not_Connected(unit);
  if (u->kind != Kind::File) return 0;
  if (u->opt.access == Access::Stream)
    return Fail(Error_Option, "Cannot BACKSPACE a file opened for STREAM access (unit " +
                                  std::to_string(unit) + ")");
  if (int r = Flush_Unit(*u)) return r;
  u->need_truncate = true;
  if (u->at_eof) {  // step back over the end of file only
    u->at_eof = false;
    return 0;
  }
  if (u->pos == 0) return 0;
  u->rlen = 0;
  if (Sequential_Records(*u)) {
    std::int32_t len = 0;
    // The length is whatever the file holds: off_t arithmetic, so that a
    // damaged one near 2^31 cannot overflow.
    if (u->pos < 8 || pread(u->fd, &len, sizeof len, u->pos - 4) != 4 || len < 0 ||
        static_cast<off_t>(len) + 8 > u->pos)
      return Fail(Error_Corrupt, "Unformatted file structure has been corrupted (unit " +
                                     std::to_string(unit) + ")");
    u->pos -= static_cast<off_t>(len) + 8;
    return 0;
  }
  // Formatted: back to the start of the record that ends just before pos.
  off_t p = u->pos;
  char c = 0;
  if (pread(u->fd, &c, 1, p - 1) == 1 && c == '\n') --p;
  char chunk[4096];
  while (p > 0) {
    off_t from = p > static_cast<off_t>(sizeof chunk) ? p - static_cast<off_t>(sizeof chunk) : 0;
    ssize_t n = pread(u->fd, chunk, static_cast<std::size_t>(p - from), from);
    if (n <= 0) return Fail_Errno("Error reading file '" + u->name + "'");
    const void* nl = memrchr(chunk, '\n', static_cast<std::size_t>(n));
    if (nl != nullptr) {
      p = from + (static_cast<const char*>(nl) - chunk) + 1;
      break;
    }
    p = from;
  }
  u->pos = p;
  return 0;
}

int Flush(int unit) {
  Unit* u = Find_Unit(unit);
  if (u == nullptr) return Not_Connected(unit);
  return Flush_Unit(*u);
}

// ---- inquiries ---------------------------------------------------------

bool Is_Connected(int unit) { return Find_Unit(unit) != nullptr; }

std::string Unit_File_Name(int unit) {
  Unit* u = Find_Unit(unit);
  if (u == nullptr) return {};
  if (u->kind == Kind::Std_Out) return "*";
  return u->replaces.empty() ? u->name : u->replaces;
}

bool Has_Lone_Carriage_Returns(int unit) {
  Unit* u = Find_Unit(unit);
  if (u == nullptr || u->kind != Kind::File || u->fd < 0) return false;
  constexpr std::size_t chunk = 1 << 16;
  std::unique_ptr<char[]> buffer(new char[chunk + 1]);
  bool lone = false;
  bool after_cr = false;  // the last byte of the chunk before was a CR
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(u->fd, buffer.get(), chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const char* const b = buffer.get();
    const std::size_t m = static_cast<std::size_t>(n);
    if (std::memchr(b, '\0', m) != nullptr) return false;  // a binary file: its bytes are no line ends
    // The byte after each CR (the first of this chunk after one that ended
    // the chunk before).
    if (after_cr && b[0] != '\n' && b[0] != '\r') lone = true;
    for (const char* cr = static_cast<const char*>(std::memchr(b, '\r', m)); cr != nullptr;
         cr = static_cast<const char*>(std::memchr(cr + 1, '\r', m - static_cast<std::size_t>(cr + 1 - b)))) {
      if (cr + 1 < b + m && cr[1] != '\n' && cr[1] != '\r') lone = true;
      if (cr + 1 == b + m) break;
    }
    after_cr = b[m - 1] == '\r';
    at += n;
  }
  return lone;
}

bool Steps_Back_Over_Records(int unit) {
  const Unit* u = Find_Unit(unit);
  return u != nullptr && u->kind == Kind::File && u->fd >= 0 &&
         u->opt.access == Access::Sequential && u->opt.form != Form::Unformatted;
}

int Unit_Of_File(std::string_view file_name) {
  std::string name = std::string(ORBX_Kit::Trim_Right(file_name));
  if (name.empty()) return -1;
  if (name == "*")
    return Is_Connected(Stdout_Unit) && Find_Unit(Stdout_Unit)->kind == Kind::Std_Out ? Stdout_Unit
                                                                                      : -1;
  struct stat st;
  bool have = ::stat(name.c_str(), &st) == 0;
  for (auto& [n, u] : Units()) {
    if (u->kind != Kind::File) continue;
    if (u->replaces == name || (have ? Is_File(*u, st) : u->name == name)) return n;
  }
  return -1;
}

int Free_Unit(int first, int last) {
  for (int n = std::max(first, 0); n <= last; ++n)
    if (!Is_Connected(n)) return n;
  return -1;
}

int Open_For_Reading(std::string_view file_name) {
  const int unit = Free_Unit();
  if (unit < 0) return -1;
  if (Open(unit, file_name, {.status = Status::Old, .action = Action::Read}) != 0) return -1;
  return unit;
}

bool File_Exists(std::string_view file_name) {
  std::string name = std::string(ORBX_Kit::Trim_Right(file_name));
  if (const char* held = Held_File(name)) name = held;
  struct stat st;
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool Directory_Exists(std::string_view path) {
  std::string name = std::string(ORBX_Kit::Trim_Right(path));
  struct stat st;
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const std::string& Last_Error() { return Error_Text(); }

namespace {

// The file that writing over `name` changes, refused when the user may not
// write it (see Check_May_Write_Over).
int Resolve_Writable_Target(const std::string& name, Internal::Replace_Target& target) {
  if (const int e = Internal::Resolve_Replace_Target(name, target))
    return Fail(e, "Cannot write file '" + name + "': " + std::strerror(e));
  if (target.exists && S_ISREG(target.status.st_mode) && !Internal::User_May_Write(target))
    return Fail(EACCES, "Cannot write file '" + name + "': it is write-protected");
  return 0;
}

}  // namespace

int Check_May_Write_Over(std::string_view file_name) {
  const std::string name(ORBX_Kit::Trim_Right(file_name));
  Internal::Replace_Target target;
  return Resolve_Writable_Target(name, target);
}

int Open_Replacing(int unit, std::string_view file_name, const Open_Options& options) {
  const std::string name(ORBX_Kit::Trim_Right(file_name));
  if (name.empty() || options.status == Status::Scratch || options.access == Access::Append)
    return Fail(Error_Option, "Cannot open '" + name + "' to replace it");
  Internal::Replace_Target target;
  if (const int e = Resolve_Writable_Target(name, target)) return e;
  // Renaming over a device or a pipe would put a file in its place.
  if (target.exists && !S_ISREG(target.status.st_mode) && !S_ISDIR(target.status.st_mode))
    return Fail(Error_Option, "Cannot write file '" + name + "': not a regular file");
  Open_Options o = options;
  o.status = Status::New;  // a name of its own: two files of one set never share one
  if (o.action == Action::Read) o.action = Action::Write;
  // A termination signal waits until the unit is known as a replacing one,
  // so that its handler removes the temporary file it finds.
  Signal_Block block;
  for (int attempt = 0;; ++attempt) {
    // A name in use (another unit's temporary file, whose cut name may be
    // the same) is passed over; the exclusive creation catches the rest.
    const std::string temporary = Internal::Temporary_Name(target.path, attempt);
    struct stat st;
    const bool taken = ::lstat(temporary.c_str(), &st) == 0;
    const int r = taken ? EEXIST : Open(unit, temporary, o);
    if (r == 0) break;
    if (r != EEXIST || attempt + 1 == Max_Temporary_Tries)
      return Fail(r, "Cannot write file '" + name +
                         "': " + (r < Error_Option ? std::string(std::strerror(r)) : Last_Error()));
  }
  Unit* u = Find_Unit(unit);
  u->replaces = name;
  u->target = target.path;
  u->in_set = The_Set().open && !options.outside_set;
  u->at_once = options.outside_set;
  Internal::Keep_Ownership_And_Mode(u->fd, target);
  return 0;
}

Replace_Status Write_Replacing(int unit, std::string_view file_name,
                               const std::function<bool(int unit)>& write, Form form) {
  const Open_Options options{Status::Replace, Action::Write, form,
                             form == Form::Unformatted ? Access::Stream : Access::Sequential};
  if (unit < 0 || Open_Replacing(unit, file_name, options) != 0) return Replace_Status::Not_Opened;
  const bool written = write(unit);
  return Close(unit, !written) == 0 && written ? Replace_Status::Replaced
                                               : Replace_Status::Not_Written;
}

Replace_Status Write_Replacing(std::string_view file_name,
                               const std::function<bool(int unit)>& write, Form form) {
  return Write_Replacing(Free_Unit(), file_name, write, form);
}

// ---- records -----------------------------------------------------------

int Read_Line(int unit, std::string& line) {
  line.clear();
  Unit* u = Find_Unit(unit);
  if (u == nullptr) return Not_Connected(unit);
  if (!Can_Read(*u)) return Bad_Read(*u);
  if (u->kind == Kind::Std_In) {
    char* buf = nullptr;
    std::size_t cap = 0;
    const ssize_t n = ::getline(&buf, &cap, stdin);
    const std::unique_ptr<char, decltype(&std::free)> held(buf, &std::free);
    if (n < 0) {
      if (std::ferror(stdin)) return Fail_Errno("Error reading standard input");
      return -1;
    }
    line.assign(buf, static_cast<std::size_t>(n));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    Strip_Cr(line);
    return 0;
  }
  if (u->opt.form == Form::Unformatted)
    return Fail(Error_Option, "Formatted READ on unit " + std::to_string(unit) +
                                  " opened for UNFORMATTED transfers");
  if (int r = Begin_Read(*u)) return r;
  if (u->at_eof) return -1;
  const bool first_record = u->pos == 0;
  bool any = false;
  for (;;) {
    bool err = false;
    if (!Fill_Buffer(*u, &err)) {
      if (err) return Fail_Errno("Error reading file '" + u->name + "'");
      break;
    }
    std::size_t off = static_cast<std::size_t>(u->pos - u->rbuf_off);
    const char* b = u->rbuf.get() + off;
    std::size_t avail = u->rlen - off;
    const char* nl = static_cast<const char*>(std::memchr(b, '\n', avail));
    if (nl != nullptr) {
      line.append(b, static_cast<std::size_t>(nl - b));
      u->pos += (nl - b) + 1;
      return Record_Read(*u, line, first_record);
    }
    line.append(b, avail);
    u->pos += static_cast<off_t>(avail);
    any = true;
  }
  if (any)  // a last line without its end of line
    return Record_Read(*u, line, first_record);
  u->at_eof = true;
  return -1;
}

int Append_Records(int unit, std::size_t count, std::string& text,
                   std::vector<std::size_t>& ends) {
  Unit* u = Find_Unit(unit);
  if (u == nullptr || u->kind != Kind::File || u->opt.form == Form::Unformatted || !Can_Read(*u)) {
    // Standard input, and the refusals of Read_Line: record by record.
    std::string line;
    for (std::size_t k = 0; k < count; ++k) {
      if (const int ios = Read_Line(unit, line)) return ios;
      text += line;
      text += '\n';
      ends.push_back(text.size());
    }
    return 0;
  }
  if (int r = Begin_Read(*u)) return r;
  // The record that runs over the end of the buffer (or starts the file):
  // Read_Line's steps, straight from the unit's buffer into the text; 1
  // when it is read.
  const auto one_record = [&]() -> int {
    if (u->at_eof) return -1;
    const bool first_record = u->pos == 0;
    const std::size_t from = text.size();
    bool any = false, ended = false;
    for (;;) {
      bool err = false;
      if (!Fill_Buffer(*u, &err)) {
        if (err) {
          text.resize(from);
          return Fail_Errno("Error reading file '" + u->name + "'");
        }
        break;
      }
      const auto off = static_cast<std::size_t>(u->pos - u->rbuf_off);
      const char* b = u->rbuf.get() + off;
      const std::size_t avail = u->rlen - off;
      const char* nl = static_cast<const char*>(std::memchr(b, '\n', avail));
      if (nl != nullptr) {
        text.append(b, static_cast<std::size_t>(nl - b));
        u->pos += (nl - b) + 1;
        ended = true;
        break;
      }
      text.append(b, avail);
      u->pos += static_cast<off_t>(avail);
      any = true;
    }
    if (!ended && !any) {
      u->at_eof = true;
      return -1;
    }
    const std::string_view part =
        Record_Part(std::string_view(text).substr(from), first_record);
    const auto skipped = static_cast<std::size_t>(part.data() - (text.data() + from));
    text.resize(from + skipped + part.size());
    text.erase(from, skipped);
    if (u->opt.free_format)  // Tabs_To_Blanks of the record
      std::replace(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), '\t', ' ');
    text += '\n';
    ends.push_back(text.size());
    return 1;
  };
  for (std::size_t k = 0; k < count;) {
    if (u->at_eof) return -1;
    if (u->pos == 0) {  // the byte-order mark
      if (const int s = one_record(); s != 1) return s;
      ++k;
      continue;
    }
    bool err = false;
    if (!Fill_Buffer(*u, &err)) {
      if (err) return Fail_Errno("Error reading file '" + u->name + "'");
      u->at_eof = true;
      return -1;
    }
    // The records wholly in the buffer at once: their bytes as they are
    // when no line ends with a carriage return, then the one that runs
    // over the buffer's end.
    const auto off = static_cast<std::size_t>(u->pos - u->rbuf_off);
    const char* const b = u->rbuf.get() + off;
    const char* const e = u->rbuf.get() + u->rlen;
    const std::size_t from = text.size(), first = ends.size();
    const char* at = b;
    for (; k < count; ++k) {
      const char* nl =
          static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(e - at)));
      if (nl == nullptr) break;
      at = nl + 1;
      ends.push_back(from + static_cast<std::size_t>(at - b));
    }
    const auto whole = static_cast<std::size_t>(at - b);
    if (std::memchr(b, '\r', whole) == nullptr) {
      text.append(b, whole);
    } else {
      // Each record without the carriage return that ends it.
      ends.resize(first);
      for (const char* line = b; line < at;) {
        const char* nl =
            static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(at - line)));
        text.append(
            Record_Part(std::string_view(line, static_cast<std::size_t>(nl - line)), false));
        text += '\n';
        ends.push_back(text.size());
        line = nl + 1;
      }
    }
    u->pos += static_cast<off_t>(whole);
    if (u->opt.free_format && std::memchr(text.data() + from, '\t', text.size() - from) != nullptr)
      std::replace(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), '\t', ' ');
    if (k == count || at == e) continue;
    if (const int s = one_record(); s != 1) return s;
    ++k;
  }
  return 0;
}

int Read_Records(int unit, std::string& text, std::vector<std::size_t>& starts) {
  text.clear();
  starts.assign(1, 0);  // then the end of each record read
  Unit* u = Find_Unit(unit);
  if (u == nullptr || u->kind != Kind::File || u->opt.form == Form::Unformatted || !Can_Read(*u)) {
    // Standard input, and the refusals of Read_Line: record by record.
    std::string line;
    int ios = 0;
    while ((ios = Read_Line(unit, line)) == 0) {
      text += line;
      text += '\n';
      starts.push_back(text.size());
    }
    return ios < 0 ? 0 : ios;
  }
  if (int r = Begin_Read(*u)) return r;
  if (u->at_eof) return 0;
  // The bytes from the position to the end through the unit's buffer, into
  // room made for the whole file at once.
  const off_t start = u->pos;
  struct stat st;
  if (::fstat(u->fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > start)
    text.reserve(static_cast<std::size_t>(st.st_size - start) + 1);
  int status = 0;
  for (;;) {
    bool err = false;
    if (!Fill_Buffer(*u, &err)) {
      if (err) status = Fail_Errno("Error reading file '" + u->name + "'");
      break;
    }
    const auto off = static_cast<std::size_t>(u->pos - u->rbuf_off);
    text.append(u->rbuf.get() + off, u->rlen - off);
    u->pos += static_cast<off_t>(u->rlen - off);
  }
  const std::size_t bytes = text.size();
  // Each line's record (Read_Line's) moved up over what was dropped before
  // it, and ended by '\n'; after a failed read, the lines wholly read.
  text.resize(bytes + 1);
  char* const b = text.data();
  const bool first_record = start == 0;
  std::size_t at = 0, out = 0;
  while (at < bytes) {
    const void* nl = std::memchr(b + at, '\n', bytes - at);
    if (nl == nullptr && status != 0) break;
    const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - b) : bytes;
    const std::string_view part =
        Record_Part(std::string_view(b + at, end - at), first_record && at == 0);
    if (part.data() != b + out) std::memmove(b + out, part.data(), part.size());
    out += part.size();
    b[out++] = '\n';
    starts.push_back(out);
    at = end + 1;
  }
  text.resize(out);
  if (u->opt.free_format) ORBX_Kit::Tabs_To_Blanks(text);
  u->pos = start + static_cast<off_t>(std::min(at, bytes));
  u->at_eof = status == 0;
  return status;
}

bool Read_File_Lines(std::string_view file_name, std::vector<std::string>& lines, bool free_format) {
  lines.clear();
  const int unit = Free_Unit();
  if (unit < 0) {
    Fail(Error_Bad_Unit, "No free unit to read '" + std::string(file_name) + "'");
    return false;
  }
  if (Open(unit, file_name, {.status = Status::Old, .action = Action::Read, .free_format = free_format}) != 0)
    return false;
  std::string line;
  int ios = 0;
  while ((ios = Read_Line(unit, line)) == 0) {
    // A file of the old Macintosh line ends (a lone carriage return) is one
    // record to Read_Line: its lines are split at them here.
    std::size_t from = 0;
    for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', from)) {
      lines.push_back(line.substr(from, cr - from));
      from = cr + 1;
    }
    lines.push_back(line.substr(from));
  }
  Close(unit);
  return ios < 0;
}

namespace {

// The blocks, one after the other, as formatted bytes of the unit: small
// ones through its buffer, the rest written at once.
int Write_Texts(int unit, std::span<const std::string_view> blocks) {
  Unit* u = Find_Unit(unit);
  if (u == nullptr) return Not_Connected(unit);
  if (!Can_Write(*u)) return Bad_Write(*u);
  if (u->kind != Kind::File) {
    FILE* f = Output_Stream(*u);
    for (const std::string_view b : blocks)
      if (std::fwrite(b.data(), 1, b.size(), f) != b.size()) return Fail_Stream_Write(*u);
    return 0;
  }
  if (u->opt.form == Form::Unformatted)
    return Fail(Error_Option, "Formatted WRITE on unit " + std::to_string(unit) +
                                  " opened for UNFORMATTED transfers");
  if (int r = Begin_Write(*u)) return r;
  std::size_t total = 0;
  for (const std::string_view b : blocks) total += b.size();
  if (u->wlen.load() + total > Buffer_Size) {
    if (int r = Flush_Unit(*u)) return r;
    u->wbuf_off = u->pos;
    if (total > Buffer_Size) {
      Signal_Block block;
      if (Pwritev_All(u->fd, blocks, u->pos) != 0) return Write_Error(*u);
      u->pos += static_cast<off_t>(total);
      u->wbuf_off = u->pos;
      return 0;
    }
  }
  for (const std::string_view b : blocks)
    if (int r = Put_Bytes(*u, b.data(), b.size())) return r;
  return 0;
}

// The bytes of text, then an end of record when `end` is set.
int Write_Text(int unit, std::string_view text, bool end) {
  const std::string_view blocks[] = {text, "\n"};
  return Write_Texts(unit, std::span(blocks).first(end ? 2 : 1));
}

}  // namespace

int Write_Line(int unit, std::string_view text) { return Write_Text(unit, text, true); }

int Write_Lines(int unit, std::string_view lines) { return Write_Text(unit, lines, false); }

int Write_Open_Record(int unit, std::string_view text) {
  if (const int ios = Write_Text(unit, text, false)) return ios;
  Unit* u = Find_Unit(unit);
  return u->kind == Kind::File ? 0 : Flush_Unit(*u);
}

int Write_Lines(int unit, std::span<const std::string_view> blocks) {
  return Write_Texts(unit, blocks);
}

bool Write_Replacing(std::string_view file_name, std::span<const std::string> lines) {
  const auto write = [&](int unit) {
    for (const std::string& line : lines)
      if (Write_Line(unit, line) != 0) return false;
    return true;
  };
  return Write_Replacing(file_name, write) == Replace_Status::Replaced;
}

namespace {

// `text` as records, one per line of it (a last line without its line end
// is a record too).
int Write_Text_Records(int unit, std::string_view text) {
  if (text.empty() || text.back() == '\n') return Write_Lines(unit, text);
  const std::string_view blocks[] = {text, "\n"};
  return Write_Lines(unit, blocks);
}

}  // namespace

bool Write_Replacing_Text(std::string_view file_name, std::string_view text) {
  const auto write = [&](int unit) { return Write_Text_Records(unit, text) == 0; };
  return Write_Replacing(file_name, write) == Replace_Status::Replaced;
}

int Open_Scratch_Text(std::string_view text) {
  const int unit = Free_Unit();
  if (unit < 0) return -1;
  if (Open(unit, "", {Status::Scratch, Action::Readwrite}) != 0) return -1;
  if (Write_Text_Records(unit, text) != 0 || Rewind(unit) != 0) {
    const std::string why = Last_Error();  // the close must not take the reason
    Close(unit);
    Error_Text() = why;
    return -1;
  }
  return unit;
}

bool Copy_Replacing(std::string_view from, std::string_view to) {
  const std::string source(ORBX_Kit::Trim_Right(from));
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail_Errno("Cannot read file '" + source + "'");
    return false;
  }
  std::string bytes;
  std::vector<char> chunk(Buffer_Size);
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail_Errno("Cannot read file '" + source + "'");
      ::close(fd);
      return false;
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  const auto write = [&](int unit) {
    return Write_Bytes(unit, std::as_bytes(std::span(bytes.data(), bytes.size()))) == 0;
  };
  return Write_Replacing(to, write, Form::Unformatted) == Replace_Status::Replaced;
}

int Write_Bytes(int unit, std::span<const std::byte> bytes) {
  Unit* u = Find_Unit(unit);
  if (u == nullptr) return Not_Connected(unit);
  if (!Can_Write(*u)) return Bad_Write(*u);
  const char* p = reinterpret_cast<const char*>(bytes.data());
  if (u->kind != Kind::File) {
    if (std::fwrite(p, 1, bytes.size(), Output_Stream(*u)) != bytes.size())
      return Fail_Stream_Write(*u);
    return 0;
  }
  if (int r = Begin_Write(*u)) return r;
  if (Sequential_Records(*u)) {
    if (bytes.size() > 0x7fffffffu)
      return Fail(Error_Option, "Record too long for unit " + std::to_string(unit));
    auto len = static_cast<std::int32_t>(bytes.size());
    if (int r = Put_Bytes(*u, reinterpret_cast<const char*>(&len), sizeof len)) return r;
    if (int r = Put_Bytes(*u, p, bytes.size())) return r;
    return Put_Bytes(*u, reinterpret_cast<const char*>(&len), sizeof len);
  }
  return Put_Bytes(*u, p, bytes.size());
}

int Read_Bytes(int unit, std::span<std::byte> bytes) {
  Unit* u = Find_Unit(unit);
  if (u == nullptr) return Not_Connected(unit);
  if (!Can_Read(*u)) return Bad_Read(*u);
  char* p = reinterpret_cast<char*>(bytes.data());
  if (u->kind == Kind::Std_In) {
    std::size_t n = std::fread(p, 1, bytes.size(), stdin);
    if (n < bytes.size())
      return std::ferror(stdin) ? Fail_Errno("Error reading standard input") : -1;
    return 0;
  }
  if (int r = Begin_Read(*u)) return r;
  if (u->at_eof) return -1;
  const std::string where = " (unit " + std::to_string(unit) + ")";
  if (Sequential_Records(*u)) {
    std::int32_t len = 0;
    long long got = Get_Bytes(*u, reinterpret_cast<char*>(&len), sizeof len);
    if (got < 0) return Fail_Errno("Error reading file '" + u->name + "'");
    if (got == 0) {
      u->at_eof = true;
      return -1;
    }
    if (got < 4 || len < 0)
      return Fail(Error_Corrupt, "Unformatted file structure has been corrupted" + where);
    off_t record_end = u->pos + len;
    std::size_t want = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(len));
    got = Get_Bytes(*u, p, want);
    if (got < 0) return Fail_Errno("Error reading file '" + u->name + "'");
    if (static_cast<std::size_t>(got) < want)
      return Fail(Error_Corrupt, "Unformatted file structure has been corrupted" + where);
    // The trailing length must repeat the leading one: a record that claims
    // more bytes than the file holds is damaged, not read.
    u->pos = record_end;
    std::int32_t trailer = -1;
    got = Get_Bytes(*u, reinterpret_cast<char*>(&trailer), sizeof trailer);
    if (got < 0) return Fail_Errno("Error reading file '" + u->name + "'");
    if (got < 4 || trailer != len)
      return Fail(Error_Corrupt, "Unformatted file structure has been corrupted" + where);
    if (bytes.size() > static_cast<std::size_t>(len))
      return Fail(Error_Short_Record, "I/O past end of record on unformatted file" + where);
    return 0;
  }
  long long got = Get_Bytes(*u, p, bytes.size());
  if (got < 0) return Fail_Errno("Error reading file '" + u->name + "'");
  if (static_cast<std::size_t>(got) < bytes.size()) {
    u->at_eof = true;
    return -1;
  }
  return 0;
}

Signal_Block::Signal_Block() {
  sigset_t s;
  sigemptyset(&s);
  for (int sig : g_signals) sigaddset(&s, sig);
  pthread_sigmask(SIG_BLOCK, &s, &old_);
}
Signal_Block::~Signal_Block() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace File_Units
