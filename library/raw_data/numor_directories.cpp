// The facility's data tree: the data, temporary, instrument and geometry
// directories, the year-and-cycle directory names, the search for the file
// of a numor and the unpacking of a compressed (".Z") numor into the
// temporary directory.
#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "orbx_raw_data_internal.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace ORBX_Raw_Data {

namespace {

using Internal::Fail;
using Internal::Fail_Naming;

// Keeps the directories of the data tree with a flag for whether each exists, and turns a numor
// and an instrument name into the path of a readable file. Build_Numor_Path tries the given cycle,
// then the two current-data branches, then the cycle names that Cycle_Directory_Name yields
// backwards in time. A compressed file goes through Unpack into the temporary directory, so both
// the data and the temporary directory must be known before a search. The directories, flags,
// saved cycle and error state are shared by the whole module, so calls affect one another.
constexpr char Sep = '/';

void Clear_Error() {
  Numor_Error = false;
  Numor_Error_Message.clear();
}

// A blank directory stays without a separator; a lone "/" would turn it into the root of the file
// system.
std::string With_Separator(std::string_view dir) {
  std::string d(ORBX_Kit::Trim_Right(dir));
  if (!d.empty() && d.back() != Sep) d += Sep;
  return Internal::Field(d, Directory_Width);
}

bool Is_Directory(const std::string& dir) {
  return !dir.empty() && File_Units::Directory_Exists(dir);
}

bool Is_File(const std::string& path) {
  return File_Units::File_Exists(path) && !File_Units::Directory_Exists(path);
}

std::string Lower(std::string_view s) {
  std::string t(s);
  // The cast is needed because tolower is undefined for negative char values.
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// Saved between calls of Cycle_Directory_Name.
int Saved_Year = 0;
// Runs from 7 down to 1 within a year.
int Saved_Cycle = 7;
std::optional<int> Clock_Year;

int Year_Today() {
  // A year set with Set_Cycle_Clock takes the place of the system clock, which is read in UTC.
  if (Clock_Year) return *Clock_Year;
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::gmtime_r(&now, &parts);
  return parts.tm_year + 1900;
}

// "yyc": the last two digits of the year and the cycle digit.
std::string Cycle_Name(int year, int cycle) {
  char b[16];
  // Year 2023 and cycle 4 print as "00234", from which substr takes "234". The double remainder
  // brings a negative year into 0 to 99, and 16 bytes hold even the longest int. One character is
  // kept for the cycle, so it should lie in 1 to 9.
  std::snprintf(b, sizeof b, "%04d%d", ((year % 100) + 100) % 100, cycle);
  return std::string(b).substr(2, 3);
}

// An instrument name usable as one directory of the tree: letters, digits,
// "_" and "-" only, at most 8 characters, so that no name leads out of
// the data directory.
bool Safe_Instrument(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// The bytes that libarchive unpacks from a compress (".Z") file; false
// with a message when the file is damaged.
bool Unpack_With_Archive_Library(const std::string& from, std::string& bytes,
                                 std::string& problem) {
  // The deleter frees the archive on each return below.
  const std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(),
                                                                 &archive_read_free);
  if (!a) {
    problem = "the unpacking library could not start";
    return false;
  }
  archive_read_support_filter_compress(a.get());
  archive_read_support_format_raw(a.get());
  if (archive_read_open_filename(a.get(), from.c_str(), 65536) != ARCHIVE_OK) {
    problem = archive_error_string(a.get()) ? archive_error_string(a.get()) : "not a compressed file";
    return false;
  }
  // The raw format takes any file: only compress-packed ones are numors
  // here.
  archive_entry* entry = nullptr;
  // The filter is known only once a header has been read, so the two tests keep this order.
  if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK ||
      archive_filter_code(a.get(), 0) != ARCHIVE_FILTER_COMPRESS) {
    problem = "not a file packed by compress";
    return false;
  }
  char buffer[65536];
  for (;;) {
    // Zero marks the end of the data and a negative result an error. After an error, bytes may
    // hold the part already unpacked, which Unpack drops.
    const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      problem = archive_error_string(a.get()) ? archive_error_string(a.get()) : "damaged data";
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The words of the unpacking command, split at blanks.
std::vector<std::string> Command_Words(std::string_view command) {
  // Quotes have no effect here, so a program path containing blanks is split into several words.
  std::istringstream in{std::string(command)};
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The compressed numor `from` unpacked as `to`: by the command set with
// Set_Uncompress_Command when there is one (started by argument vector,
// the file's path its last argument, its standard output written to a
// temporary file that replaces `to` once the command has succeeded), by
// libarchive otherwise.  False, with a message naming the file, when the
// unpacking failed or gave nothing.
bool Unpack(const std::string& from, const std::string& to) {
  const auto fail = [&](const std::string& reason) {
    Fail_Naming(" Unpacking failed (" + reason + ") for ", from);
  };
  const std::string command(ORBX_Kit::Trim_Right(Uncompress_Command));
  if (!command.empty()) {
    std::vector<std::string> argv = Command_Words(command);
    // Added after the split, so blanks in the file's path do not break it up.
    argv.push_back(from);
    // The process number keeps two processes that unpack the same numor from writing to one
    // partial file. It lies beside the target, so the rename stays within one directory.
    const std::string part = to + ".part" + std::to_string(::getpid());
    const int status = OS::Run_Program_To_File(argv, part);
    std::error_code ec;
    const auto size = std::filesystem::file_size(part, ec);
    // A command that ends with status 0 but writes nothing counts as a failure too; the target is
    // then left untouched.
    if (status != 0 || ec || size == 0) {
      std::filesystem::remove(part, ec);
      fail(status != 0 ? "the command " + argv[0] + " ended with status " + std::to_string(status)
                       : std::string("the command gave no data"));
      return false;
    }
    std::filesystem::rename(part, to, ec);
    if (ec) {
      std::filesystem::remove(part, ec);
      fail("it could not be written as " + to);
      return false;
    }
    return true;
  }
  std::string bytes, problem;
  if (!Unpack_With_Archive_Library(from, bytes, problem)) {
    fail(problem);
    return false;
  }
  if (bytes.empty()) {
    fail("it holds no data");
    return false;
  }
  if (!File_Units::Write_Replacing_Text(to, bytes)) {
    fail("it could not be written as " + to);
    return false;
  }
  return true;
}

}  // namespace

bool Unpack_Numor_File(std::string_view compressed, std::string_view target) {
  Clear_Error();
  return Unpack(std::string(ORBX_Kit::Trim_Right(compressed)), std::string(ORBX_Kit::Trim_Right(target)));
}

void Set_Data_Directory_Env() {
  const std::optional<std::string> root = OS::Get_Env("VKRDATA");
  // No built-in location: without VKRDATA the data directory is unknown.
  Data_Directory = With_Separator(root.value_or(""));
  // This flag decides whether Build_Numor_Path reads the environment again.
  Data_Dir_Ok = Is_Directory(Data_Directory);
}

void Set_Temp_Directory() {
  std::string dir;
  for (const char* name : {"TEMP", "TMP", "USERPROFILE"}) {
    dir = OS::Get_Env(name).value_or("");
    // The first variable that is not blank wins, even if it names no directory: with TEMP naming a
    // missing directory, TMP is not tried and Temp_Dir_Ok becomes false.
    if (!ORBX_Kit::Is_Blank(dir)) break;
  }
  Temp_Directory = With_Separator(dir);
  Temp_Dir_Ok = Is_Directory(Temp_Directory);
}

void Set_Data_Directory() {
  Set_Data_Directory_Env();
  Set_Temp_Directory();
}

void Set_Data_Directory_Path(std::string_view directory) {
  Clear_Error();
  if (ORBX_Kit::Is_Blank(directory)) {
    Data_Directory.clear();
    // A blank path means the current directory: the empty prefix makes the search paths relative,
    // and the true flag stops Build_Numor_Path from going back to VKRDATA. It then does not look
    // up the temporary directory either, so Set_Temp_Directory must have been called.
    Data_Dir_Ok = true;
    return;
  }
  Data_Directory = With_Separator(directory);
  Data_Dir_Ok = Is_Directory(Data_Directory);
  if (!Data_Dir_Ok) Fail_Naming("The VKR directory: '", Data_Directory, "' doesn't exist");
}

void Set_Instrm_Directory(std::optional<std::string_view> working_directory,
                          std::optional<std::string_view> instrument, std::optional<int> year,
                          std::optional<int> cycle) {
  Clear_Error();
  // A working directory takes precedence over the other arguments.
  if (working_directory) {
    if (ORBX_Kit::Is_Blank(*working_directory)) {
      Instrm_Directory.clear();
      return Fail("Provided working directory string is empty");
    }
    Instrm_Directory = With_Separator(*working_directory);
  } else {
    if (!instrument) return Fail("A working directory or an instrument name must be at least provided.");
    if (ORBX_Kit::Is_Blank(*instrument)) return Fail("An instrument name must be at least provided");
    const std::string name(ORBX_Kit::Trim(*instrument));
    // The cycle branch needs both year and cycle; one alone falls back to "data". Instrument qb3
    // with 2023 and 4 gives "234/qb3/" below the data directory.
    const std::string branch = year && cycle ? Cycle_Name(*year, *cycle) : std::string("data");
    Instrm_Directory = With_Separator(Data_Directory + branch + Sep + name);
  }
  Instrm_Dir_Ok = Is_Directory(Instrm_Directory);
  if (!Instrm_Dir_Ok) {
    Fail_Naming("The INSTRM directory: '", Instrm_Directory, "' doesn't exist");
    Instrm_Directory.clear();
  }
}

void Set_Instrm_Geom_Directory(std::optional<std::string_view> directory) {
  // No argument selects the current directory and leaves an earlier error standing.
  if (!directory) {
    Instrm_Geom_Directory.clear();
    Geom_Dir_Ok = true;
    return;
  }
  Instrm_Geom_Directory = With_Separator(*directory);
  Clear_Error();
  Geom_Dir_Ok = Is_Directory(Instrm_Geom_Directory);
  if (!Geom_Dir_Ok) {
    Fail("The INSTRM Geometry directory doesn't exist, current directory assumed");
    Instrm_Geom_Directory.clear();
  }
}

// An empty value returns to the system clock.
void Set_Cycle_Clock(std::optional<int> year) { Clock_Year = year; }

void Cycle_Directory_Name(std::string& name, std::optional<bool> start) {
  // True restarts at cycle 7 of the present year, false repeats the current name, and no value
  // steps one cycle back. From 2023 the names run 237, 236 down to 231, then 227, with year 00
  // followed by 99.
  if (start) {
    if (*start) {
      Saved_Year = Year_Today() % 100;
      Saved_Cycle = 7;
    }
  } else if (Saved_Cycle <= 1) {
    Saved_Cycle = 7;
    Saved_Year = Saved_Year == 0 ? 99 : Saved_Year - 1;
  } else {
    --Saved_Cycle;
  }
  // The walk ends with an empty name at year 72, so 731 is the last one given; starting in 2023
  // that makes 51 years of 7 cycles, 357 names.
  if (Saved_Year == 72) {
    name.clear();
    return;
  }
  name = Cycle_Name(Saved_Year, Saved_Cycle);
}

void Build_Numor_Path(int numor, std::string_view instrument, std::string& path,
                      std::optional<int> year, std::optional<int> cycle, std::string* found) {
  Clear_Error();
  path.clear();
  std::string last;
  const auto done = [&] {
    if (found) *found = last;
  };
  if (!Data_Dir_Ok) {
    Set_Data_Directory_Env();
    Set_Temp_Directory();
  }
  if (!Data_Dir_Ok || !Temp_Dir_Ok) {
    if (ORBX_Kit::Is_Blank(Data_Directory))
      Fail(" The data directory is not set: VKRDATA names no directory");
    else if (!Data_Dir_Ok)
      Fail_Naming(" The data directory ", Data_Directory, " does not exist");
    else
      Fail(" The temporary directory (TEMP, TMP) does not exist");
    return done();
  }
  // The limit also guarantees that "%06d" and its terminator fit in digits.
  if (numor < 0 || numor > 999999) {
    Fail(" The numor " + std::to_string(numor) + " does not fit a six-digit file name");
    return done();
  }
  const std::string inst = Lower(ORBX_Kit::Trim(instrument));
  if (!Safe_Instrument(inst)) {
    Fail(" The instrument name '" + std::string(ORBX_Kit::Trim(instrument)) +
         "' cannot name a directory of the data tree");
    return done();
  }
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06d", numor);
  const std::string file = digits;
  static const char* const blocked[] = {"qb3", "qn5", "qh", "qk6", "qm8", "ql4"};
  std::string block;
  for (const char* b : blocked)
    if (inst == b) block = inst + "_" + file[1] + Sep;
  // These instruments have a subdirectory chosen by the second digit: numor 12345 of qb3 becomes
  // "data/qb3/qb3_1/012345" below the root.
  const std::string root(ORBX_Kit::Trim_Right(Data_Directory));
  const auto candidate = [&](const std::string& branch) {
    return root + branch + Sep + inst + Sep + block + file;
  };
  // The numor as it stands, or unpacked from its ".Z" beside it.
  const auto try_branch = [&](const std::string& branch, bool packed) {
    last = candidate(branch);
    if (Is_File(last)) {
      path = last;
      return true;
    }
    if (!packed || !Is_File(last + ".Z")) return false;
    last += ".Z";
    const std::string to = std::string(ORBX_Kit::Trim_Right(Temp_Directory)) + file;
    // True is returned even when unpacking fails: the search stops there with path empty, the
    // error set and found naming the ".Z" file. The copy is named by its digits alone, so another
    // numor with the same number replaces it.
    if (Unpack(last, to)) path = to;
    return true;
  };
  if (year && cycle && *year >= 0 && *cycle >= 1 && *cycle <= 9 &&
      try_branch(Cycle_Name(*year, *cycle), true))
    return done();
  // These two branches are searched for plain files only.
  if (try_branch("data", false) || try_branch("data-1", false)) return done();
  std::string name;
  // The walk restarts the saved year and cycle, so a caller stepping through Cycle_Directory_Name
  // itself loses its place.
  for (Cycle_Directory_Name(name, true); !name.empty(); Cycle_Directory_Name(name))
    if (try_branch(name, true)) return done();
  // A numor found nowhere leaves path and found empty and sets no error, so callers must test
  // path.
  last.clear();
  done();
}

}  // namespace ORBX_Raw_Data
