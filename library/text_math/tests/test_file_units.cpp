#include "text_math/file_units.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text_math/tests/support/test_files.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace File_Units;

namespace {

using Text_Math_Test_Support::Read_File;

void Put_File(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::vector<std::string> Read_All(int unit) {
  std::vector<std::string> lines;
  std::string line;
  int ios;
  while ((ios = Read_Line(unit, line)) == 0) lines.push_back(line);
  EXPECT_EQ(ios, -1) << Last_Error();
  return lines;
}

class FileUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "file_units_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    for (int u = 1; u <= 60; ++u) Close(u);  // 5 and 6 stay on their streams
    fs::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

// ---- records -------------------------------------------------------------

TEST_F(FileUnits, LinesRoundTripThroughAFile) {
  const std::vector<std::string> lines = {"first", "", "  blanks kept  ", std::string(200000, 'x'),
                                          "last"};
  ASSERT_EQ(Open(10, path("a.txt"), {Status::New, Action::Write}), 0) << Last_Error();
  for (const auto& l : lines) ASSERT_EQ(Write_Line(10, l), 0);
  ASSERT_EQ(Close(10), 0);
  std::string expected;
  for (const auto& l : lines) expected += l + "\n";
  EXPECT_EQ(Read_File(path("a.txt")), expected);

  ASSERT_EQ(Open(11, path("a.txt"), {Status::Old, Action::Read}), 0) << Last_Error();
  EXPECT_EQ(Read_All(11), lines);
  std::string line = "junk";
  EXPECT_EQ(Read_Line(11, line), -1);  // still at the end
  EXPECT_EQ(line, "");
}

TEST_F(FileUnits, ReplacingWriteLeavesTheOldFileUntilItIsComplete) {
  Put_File(path("r.txt"), "old\n");
  const std::vector<std::string> lines = {"new 1", "", "new 3"};
  ASSERT_TRUE(Write_Replacing(path("r.txt"), lines));
  EXPECT_EQ(Read_File(path("r.txt")), "new 1\n\nnew 3\n");
  // A file that cannot be written (its directory is missing) is refused
  // and leaves nothing behind.
  EXPECT_FALSE(Write_Replacing(path("missing/r.txt"), lines));
  EXPECT_FALSE(Write_Replacing("", lines));
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u) << "no temporary left";
}

TEST_F(FileUnits, FormattedRecordsRoundTrip) {
  ASSERT_EQ(Open(9, path("f.txt"), {Status::Replace}), 0);
  ASSERT_EQ(Write(9, "(a5,i4/f8.3)", "ab", 42, 1.25f), 0);  // '/' starts a second record
  ASSERT_EQ(Rewind(9), 0);
  std::string word;
  int n = 0;
  float x = 0;
  ASSERT_EQ(Read(9, "(a5,i4)", word, n), 0) << Format_IO::Last_Error();
  ASSERT_EQ(Read(9, "(f8.3)", x), 0);
  EXPECT_EQ(word, "   ab");  // A5 of a shorter text is padded on the left
  EXPECT_EQ(n, 42);
  EXPECT_EQ(x, 1.25f);
  EXPECT_EQ(Read(9, "(i4)", n), -1);
  Close(9);
  EXPECT_EQ(Read_File(path("f.txt")), "   ab  42\n   1.250\n");
}

TEST_F(FileUnits, RecordEndsAreReadTheSameWhateverWroteThem) {
  struct Case {
    const char* bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},        // last line without its end of line
      {"a\r\nb\r\n", {"a", "b"}},  // written on Windows
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"", {}},
      {"\n", {""}},
      {"x\ry\n", {"x\ry"}},  // only a final carriage return is an end of line
  };
  for (const auto& c : cases) {
    Put_File(path("c.txt"), c.bytes);
    ASSERT_EQ(Open(12, path("c.txt"), {Status::Old, Action::Read}), 0);
    EXPECT_EQ(Read_All(12), c.lines) << "bytes: " << c.bytes;
    Close(12);
  }
}

TEST_F(FileUnits, LongFileIsReadAcrossBufferBoundaries) {
  std::string bytes;
  std::vector<std::string> lines;
  for (int k = 0; k < 30000; ++k) {
    lines.push_back(std::string(static_cast<std::size_t>(k % 37), char('a' + k % 26)) +
                    std::to_string(k));
    bytes += lines.back() + (k % 3 == 0 ? "\r\n" : "\n");
  }
  Put_File(path("long.txt"), bytes);
  ASSERT_EQ(Open(13, path("long.txt"), {Status::Old, Action::Read}), 0);
  EXPECT_EQ(Read_All(13), lines);
}

// ---- opening -------------------------------------------------------------

TEST_F(FileUnits, StatusRulesOfOpen) {
  Put_File(path("exists.txt"), "old contents\n");
  struct Case {
    Status status;
    const char* file;
    bool ok;
    const char* message_part;
  } cases[] = {
      {Status::Old, "exists.txt", true, ""},
      {Status::Old, "missing.txt", false, "No such file"},
      {Status::New, "exists.txt", false, "File exists"},
      {Status::New, "fresh.txt", true, ""},
      {Status::Replace, "exists.txt", true, ""},
      {Status::Unknown, "other.txt", true, ""},
  };
  for (const auto& c : cases) {
    int ios = Open(14, path(c.file), {c.status, Action::Read});
    if (c.ok) {
      EXPECT_EQ(ios, 0) << c.file << ": " << Last_Error();
    } else {
      EXPECT_GT(ios, 0) << c.file;
      EXPECT_NE(Last_Error().find(c.message_part), std::string::npos) << Last_Error();
      EXPECT_NE(Last_Error().find(c.file), std::string::npos) << Last_Error();
      EXPECT_FALSE(Is_Connected(14));
    }
    Close(14);
  }
  EXPECT_EQ(Read_File(path("exists.txt")), "");  // replaced
  EXPECT_TRUE(File_Exists(path("fresh.txt")));
  EXPECT_TRUE(File_Exists(path("other.txt")));
}

TEST_F(FileUnits, UnknownStatusKeepsAnExistingFileUntilWritten) {
  Put_File(path("k.txt"), "one\ntwo\n");
  ASSERT_EQ(Open(15, path("k.txt")), 0);
  std::string line;
  ASSERT_EQ(Read_Line(15, line), 0);
  EXPECT_EQ(line, "one");
  // A sequential write makes its record the last of the file.
  ASSERT_EQ(Write_Line(15, "uno"), 0);
  Close(15);
  EXPECT_EQ(Read_File(path("k.txt")), "one\nuno\n");
}

TEST_F(FileUnits, ActionIsEnforced) {
  Put_File(path("r.txt"), "data\n");
  ASSERT_EQ(Open(16, path("r.txt"), {Status::Old, Action::Read}), 0);
  EXPECT_GT(Write_Line(16, "no"), 0);
  EXPECT_NE(Last_Error().find("Cannot write"), std::string::npos);
  ASSERT_EQ(Open(17, path("w.txt"), {Status::Replace, Action::Write}), 0);
  std::string line;
  EXPECT_GT(Read_Line(17, line), 0);
  EXPECT_NE(Last_Error().find("Cannot read"), std::string::npos);
  Close(16);
  EXPECT_EQ(Read_File(path("r.txt")), "data\n");
}

TEST_F(FileUnits, AFileCannotBeOpenOnTwoUnits) {
  ASSERT_EQ(Open(18, path("same.txt"), {Status::Replace}), 0);
  // The same file by another spelling of its name.
  const std::string other = (dir / "." / "same.txt").string();
  EXPECT_GT(Open(19, other, {Status::Old}), 0);
  EXPECT_EQ(Last_Error(), "File already opened in another unit");
  EXPECT_FALSE(Is_Connected(19));
  EXPECT_EQ(Unit_Of_File(other), 18);
  EXPECT_EQ(Unit_Of_File(path("same.txt") + "   "), 18);  // trailing blanks are not part of a name
  EXPECT_EQ(Unit_Of_File(path("none.txt")), -1);
  EXPECT_EQ(Unit_File_Name(18), path("same.txt"));
  // Reopening on the same unit is allowed.
  EXPECT_EQ(Open(18, other, {Status::Old}), 0) << Last_Error();
}

TEST_F(FileUnits, OpeningAConnectedUnitClosesItFirst) {
  ASSERT_EQ(Open(20, path("first.txt"), {Status::Replace, Action::Write}), 0);
  ASSERT_EQ(Write_Line(20, "kept"), 0);
  ASSERT_EQ(Open(20, path("second.txt"), {Status::Replace, Action::Write}), 0);
  EXPECT_EQ(Read_File(path("first.txt")), "kept\n");
  EXPECT_EQ(Unit_Of_File(path("first.txt")), -1);
  EXPECT_EQ(Unit_File_Name(20), path("second.txt"));
}

TEST_F(FileUnits, ScratchFileVanishesAndWorks) {
  ASSERT_EQ(Open(21, "", {Status::Scratch}), 0) << Last_Error();
  const std::string name = Unit_File_Name(21);
  EXPECT_FALSE(name.empty());
  EXPECT_FALSE(File_Exists(name));  // removed from the directory while still usable
  ASSERT_EQ(Write_Line(21, "temporary"), 0);
  ASSERT_EQ(Rewind(21), 0);
  std::string line;
  ASSERT_EQ(Read_Line(21, line), 0);
  EXPECT_EQ(line, "temporary");
  EXPECT_EQ(Close(21), 0);
}

TEST_F(FileUnits, AppendAndDeleteOnClose) {
  Put_File(path("log.txt"), "old\n");
  ASSERT_EQ(
      Open(22, path("log.txt"), {Status::Old, Action::Write, Form::Formatted, Access::Append}), 0);
  ASSERT_EQ(Write_Line(22, "new"), 0);
  ASSERT_EQ(Close(22), 0);
  EXPECT_EQ(Read_File(path("log.txt")), "old\nnew\n");
  ASSERT_EQ(Open(22, path("log.txt"), {Status::Old}), 0);
  ASSERT_EQ(Close(22, true), 0);
  EXPECT_FALSE(File_Exists(path("log.txt")));
}

TEST_F(FileUnits, BadOpensAreReported) {
  fs::create_directory(dir / "sub");
  EXPECT_GT(Open(23, path("sub"), {Status::Old}), 0);
  EXPECT_NE(Last_Error().find("directory"), std::string::npos) << Last_Error();
  EXPECT_GT(Open(-3, path("x.txt")), 0);
  EXPECT_GT(Open(23, path("nodir/x.txt"), {Status::New}), 0);
  EXPECT_FALSE(Is_Connected(23));
  std::string line;
  EXPECT_GT(Read_Line(23, line), 0);
  EXPECT_NE(Last_Error().find("not connected"), std::string::npos);
  EXPECT_GT(Write_Line(23, "x"), 0);
  EXPECT_EQ(Close(23), 0);  // closing a unit that is not connected does nothing
}

// ---- inquiries -----------------------------------------------------------

TEST_F(FileUnits, StandardUnitsAreConnectedAndFreeUnitSkipsUsedOnes) {
  for (int u : {Stdin_Unit, Stdout_Unit, Stderr_Unit}) EXPECT_TRUE(Is_Connected(u)) << u;
  EXPECT_EQ(Unit_Of_File("*"), Stdout_Unit);
  EXPECT_EQ(Free_Unit(5, 7), 7);
  EXPECT_EQ(Free_Unit(0, 0), -1);
  EXPECT_EQ(Free_Unit(1, 499), 1);
  EXPECT_EQ(Close(Stdout_Unit), 0);  // the standard streams stay connected
  EXPECT_TRUE(Is_Connected(Stdout_Unit));
  // A file may take unit 6 for a while; closing it gives the unit back to the stream.
  ASSERT_EQ(Open(Stdout_Unit, path("six.txt")), 0);
  ASSERT_EQ(Write_Line(Stdout_Unit, "to the file"), 0);
  EXPECT_EQ(Unit_Of_File("*"), -1);
  ASSERT_EQ(Close(Stdout_Unit), 0);
  EXPECT_EQ(Read_File(path("six.txt")), "to the file\n");
  EXPECT_EQ(Unit_Of_File("*"), Stdout_Unit);
  EXPECT_GT(Open(Stdout_Unit, path("missing.txt"), {Status::Old}), 0);
  EXPECT_EQ(Unit_Of_File("*"), Stdout_Unit);
  ASSERT_EQ(Open(1, path("u1")), 0);
  ASSERT_EQ(Open(2, path("u2")), 0);
  EXPECT_EQ(Free_Unit(1, 499), 3);
  EXPECT_EQ(Free_Unit(1, 2), -1);
  Close(1);
  EXPECT_EQ(Free_Unit(1, 499), 1);
}

TEST_F(FileUnits, OpenForReadingTakesTheFirstFreeUnitAndNeverCreatesTheFile) {
  Put_File(path("in.txt"), "first\n");
  ASSERT_EQ(Open(1, path("u1")), 0);
  const int unit = Open_For_Reading(path("in.txt"));
  EXPECT_EQ(unit, 2);
  std::string line;
  ASSERT_EQ(Read_Line(unit, line), 0);
  EXPECT_EQ(line, "first");
  EXPECT_GT(Write_Line(unit, "x"), 0);  // opened for reading only
  Close(unit);
  Close(1);
  EXPECT_EQ(Open_For_Reading(path("absent.txt")), -1);
  EXPECT_FALSE(File_Exists(path("absent.txt")));
  EXPECT_EQ(Free_Unit(1, 499), 1);  // a failed open leaves no unit taken
}

TEST_F(FileUnits, ExistenceTests) {
  Put_File(path("f"), "");
  EXPECT_TRUE(File_Exists(path("f")));
  EXPECT_FALSE(File_Exists(dir.string()));
  EXPECT_FALSE(File_Exists(path("g")));
  EXPECT_TRUE(Directory_Exists(dir.string()));
  EXPECT_TRUE(Directory_Exists(dir.string() + "/"));
  EXPECT_FALSE(Directory_Exists(path("f")));
  EXPECT_FALSE(Directory_Exists(""));
}

// ---- positioning ---------------------------------------------------------

TEST_F(FileUnits, RewindAndBackspace) {
  Put_File(path("p.txt"), "one\ntwo\r\nthree");
  ASSERT_EQ(Open(24, path("p.txt"), {Status::Old}), 0);
  std::string line;
  ASSERT_EQ(Read_Line(24, line), 0);
  ASSERT_EQ(Read_Line(24, line), 0);
  ASSERT_EQ(Backspace(24), 0);
  ASSERT_EQ(Read_Line(24, line), 0);
  EXPECT_EQ(line, "two");
  ASSERT_EQ(Read_Line(24, line), 0);
  EXPECT_EQ(line, "three");
  EXPECT_EQ(Read_Line(24, line), -1);
  // After the end of file, the first backspace steps back over the end only.
  ASSERT_EQ(Backspace(24), 0);
  EXPECT_EQ(Read_Line(24, line), -1);
  ASSERT_EQ(Backspace(24), 0);
  ASSERT_EQ(Backspace(24), 0);
  ASSERT_EQ(Read_Line(24, line), 0);
  EXPECT_EQ(line, "three");
  ASSERT_EQ(Rewind(24), 0);
  ASSERT_EQ(Read_Line(24, line), 0);
  EXPECT_EQ(line, "one");
  ASSERT_EQ(Backspace(24), 0);
  ASSERT_EQ(Backspace(24), 0);  // at the start nothing moves
  ASSERT_EQ(Read_Line(24, line), 0);
  EXPECT_EQ(line, "one");
}

TEST_F(FileUnits, WriteReadBackAndOverwriteOnOneUnit) {
  ASSERT_EQ(Open(25, path("rw.txt"), {Status::Replace}), 0);
  for (auto* s : {"a", "b", "c"}) ASSERT_EQ(Write_Line(25, s), 0);
  ASSERT_EQ(Backspace(25), 0);
  std::string line;
  ASSERT_EQ(Read_Line(25, line), 0);
  EXPECT_EQ(line, "c");
  ASSERT_EQ(Rewind(25), 0);
  ASSERT_EQ(Read_Line(25, line), 0);
  ASSERT_EQ(Write_Line(25, "B"), 0);  // ends the file after it
  ASSERT_EQ(Flush(25), 0);
  EXPECT_EQ(Read_File(path("rw.txt")), "a\nB\n");
  ASSERT_EQ(Rewind(25), 0);
  EXPECT_EQ(Read_All(25), (std::vector<std::string>{"a", "B"}));
}

// ---- unformatted ---------------------------------------------------------

TEST_F(FileUnits, UnformattedSequentialRecords) {
  const std::array<int, 3> a = {1, -2, 300000};
  const std::array<double, 2> b = {0.5, -1e300};
  ASSERT_EQ(Open(26, path("u.bin"), {Status::Replace, Action::Readwrite, Form::Unformatted}), 0);
  ASSERT_EQ(Write_Bytes(26, std::as_bytes(std::span(a))), 0);
  ASSERT_EQ(Write_Bytes(26, std::as_bytes(std::span(b))), 0);
  ASSERT_EQ(Flush(26), 0);
  // Each record is framed by its length in bytes, before and after.
  EXPECT_EQ(fs::file_size(path("u.bin")), 4u + 12u + 4u + 4u + 16u + 4u);
  ASSERT_EQ(Rewind(26), 0);
  std::array<int, 3> a2{};
  std::array<double, 2> b2{};
  ASSERT_EQ(Read_Bytes(26, std::as_writable_bytes(std::span(a2))), 0);
  ASSERT_EQ(Read_Bytes(26, std::as_writable_bytes(std::span(b2))), 0);
  EXPECT_EQ(a2, a);
  EXPECT_EQ(b2, b);
  EXPECT_EQ(Read_Bytes(26, std::as_writable_bytes(std::span(a2))), -1);
  // Back to the first record; read part of it, then the record after is the next one.
  ASSERT_EQ(Backspace(26), 0);  // over the end of file
  ASSERT_EQ(Backspace(26), 0);
  ASSERT_EQ(Backspace(26), 0);
  int first = 0;
  ASSERT_EQ(Read_Bytes(26, std::as_writable_bytes(std::span(&first, 1))), 0);
  EXPECT_EQ(first, 1);
  // Asking for more than the record holds is an error.
  std::array<double, 3> too_many{};
  EXPECT_GT(Read_Bytes(26, std::as_writable_bytes(std::span(too_many))), 0);
  EXPECT_NE(Last_Error().find("past end of record"), std::string::npos);
  std::string line;
  EXPECT_GT(Read_Line(26, line), 0);  // no formatted transfers here
}

// Damaged framing is reported as such (5017), never read as data: a length
// beyond the file, a trailing length that differs from the leading one,
// and lengths near 2^31 read backwards.
TEST_F(FileUnits, DamagedUnformattedRecords) {
  auto length = [](std::uint32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); };
  struct Case {
    const char* what;
    std::string bytes;
    bool backspace;  // step back over the record instead of reading it
  } cases[] = {
      {"length beyond the file", length(0x7fffffff) + "abcd", false},
      {"trailer differs", length(4) + "abcd" + length(5), false},
      {"trailer missing", length(4) + "abcd", false},
      {"negative length", length(0xfffffff0u) + "abcd" + length(0xfffffff0u), false},
      {"backwards past the start", length(4) + "abcd" + length(0x7fffffff), true},
      {"backwards, length near 2^31", length(4) + "abcd" + length(0x7ffffffa), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put_File(path("bad.bin"), c.bytes);
    // Backspacing starts from the end of the file.
    const Access access = c.backspace ? Access::Append : Access::Sequential;
    ASSERT_EQ(Open(27, path("bad.bin"), {Status::Old, Action::Read, Form::Unformatted, access}), 0);
    std::array<char, 4> got{};
    const int ios = c.backspace ? Backspace(27)
                                : Read_Bytes(27, std::as_writable_bytes(std::span(got).first(1)));
    EXPECT_EQ(ios, 5017) << Last_Error();
    EXPECT_NE(Last_Error().find("corrupted"), std::string::npos) << Last_Error();
    Close(27);
  }
}

TEST_F(FileUnits, StreamBytesAndEndOfFile) {
  ASSERT_EQ(Open(27, path("s.bin"),
                 {Status::Replace, Action::Readwrite, Form::Unformatted, Access::Stream}),
            0);
  std::vector<std::byte> big(100000);
  for (std::size_t k = 0; k < big.size(); ++k) big[k] = std::byte(k * 7 % 256);
  ASSERT_EQ(Write_Bytes(27, big), 0);
  ASSERT_EQ(Rewind(27), 0);
  std::vector<std::byte> back(big.size());
  ASSERT_EQ(Read_Bytes(27, back), 0);
  EXPECT_EQ(back, big);
  std::byte one[1];
  EXPECT_EQ(Read_Bytes(27, one), -1);
  EXPECT_GT(Backspace(27), 0);  // no records to step over
  Close(27);
  EXPECT_EQ(fs::file_size(path("s.bin")), big.size());
}

// ---- files that replace a user's file -----------------------------------

TEST_F(FileUnits, ReplacingFilesChangeOnlyWhenComplete) {
  struct Case {
    const char* what;
    std::string name;  // as the caller gives it
    bool write_succeeds;
    Replace_Status status;
    std::string content;  // of user.dat afterwards
  };
  const std::string target = path("user.dat");
  fs::create_directory(dir / "busy");
  Put_File(dir / "busy" / "inside", "x");
  const Case cases[] = {
      {"complete", target, true, Replace_Status::Replaced, "line 1\nline 2\n"},
      {"trailing blanks", target + "   ", true, Replace_Status::Replaced, "line 1\nline 2\n"},
      {"write fails halfway", target, false, Replace_Status::Not_Written, "old\n"},
      {"no such directory", path("none/user.dat"), true, Replace_Status::Not_Opened, "old\n"},
      {"a directory in the way", path("busy"), true, Replace_Status::Not_Written, "old\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put_File(target, "old\n");
    int used = -1;
    const Replace_Status status = Write_Replacing(c.name, [&](int unit) {
      used = unit;
      EXPECT_EQ(Write_Line(unit, "line 1"), 0);
      if (!c.write_succeeds) return false;
      return Write_Line(unit, "line 2") == 0;
    });
    EXPECT_EQ(status, c.status);
    if (status != Replace_Status::Not_Opened) {
      EXPECT_FALSE(Is_Connected(used));
    }
    EXPECT_EQ(Read_File(target), c.content);
    // Nothing of the temporary file is left beside the target.
    for (const auto& e : fs::recursive_directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  EXPECT_TRUE(fs::is_directory(dir / "busy"));

  // On a given unit, unformatted as a stream: the bytes and nothing else.
  const std::vector<std::byte> bytes = {std::byte{1}, std::byte{0}, std::byte{255}};
  EXPECT_EQ(Write_Replacing(
                33, target, [&](int unit) { return unit == 33 && Write_Bytes(unit, bytes) == 0; },
                Form::Unformatted),
            Replace_Status::Replaced);
  EXPECT_EQ(Read_File(target), std::string("\x01\x00\xff", 3));
  EXPECT_FALSE(Is_Connected(33));
}

// ---- stop paths ----------------------------------------------------------

#ifdef FILE_UNITS_STOP_HELPER
struct Helper_Run {
  int status = 0;
  std::string out;
};

// Runs the helper, and sends `sig` once it says it is ready (0: none).
Helper_Run Run_Helper(const std::string& file, const char* how, int sig,
                      const char* mode = nullptr) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::string prog = FILE_UNITS_STOP_HELPER;
  std::vector<char*> argv = {prog.data(), const_cast<char*>(file.c_str()), const_cast<char*>(how),
                             const_cast<char*>(mode), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  Helper_Run r;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) {
    r.out.append(buf, static_cast<std::size_t>(n));
    if (sig != 0 && r.out.find("ready\n") != std::string::npos) {
      kill(pid, sig);
      sig = 0;
    }
  }
  close(fds[0]);
  waitpid(pid, &r.status, 0);
  return r;
}

TEST_F(FileUnits, EveryStopPathLeavesCompleteFiles) {
  std::string expected;
  for (int k = 1; k <= 1000; ++k) expected += "record " + std::to_string(k) + "\n";
  struct Case {
    const char* how;
    int sig;
    int exit_code;  // when it exits normally
  } cases[] = {
      {"return", 0, 0},      {"exit", 0, 4},         {"stop", 0, 3},
      {"signal", SIGINT, 0}, {"signal", SIGTERM, 0}, {"signal", SIGHUP, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.sig));
    const std::string file = path(std::string("stop_") + c.how + std::to_string(c.sig) + ".txt");
    Helper_Run r = Run_Helper(file, c.how, c.sig);
    if (c.sig != 0) {
      ASSERT_TRUE(WIFSIGNALED(r.status));  // the signal still ends the program as it would
      EXPECT_EQ(WTERMSIG(r.status), c.sig);
      EXPECT_EQ(r.out, "ready\n");
    } else {
      ASSERT_TRUE(WIFEXITED(r.status));
      EXPECT_EQ(WEXITSTATUS(r.status), c.exit_code);
    }
    EXPECT_EQ(Read_File(file), expected);
    EXPECT_EQ(Read_File(file + ".second"), "second file\n");
  }
}

// A file opened to replace an older one: an orderly end renames the new
// records over it; a stop on an error or a termination signal leaves the
// older file, and no temporary file is left either way.
TEST_F(FileUnits, AReplacingUnitReplacesOnlyOnAnOrderlyEnd) {
  std::string complete;
  for (int k = 1; k <= 1000; ++k) complete += "record " + std::to_string(k) + "\n";
  const std::string older = "older run\n";
  struct Case {
    const char* how;
    int sig;
    bool replaced;
  } cases[] = {
      {"return", 0, true},        {"exit", 0, true},         {"stop", 0, false},
      {"signal", SIGTERM, false}, {"signal", SIGINT, false}, {"signal", SIGHUP, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.sig));
    const std::string file = path(std::string("rep_") + c.how + std::to_string(c.sig) + ".txt");
    Put_File(file, older);
    Run_Helper(file, c.how, c.sig, "replacing");
    EXPECT_EQ(Read_File(file), c.replaced ? complete : older);
    EXPECT_EQ(Read_File(file + ".second"), "second file\n");  // an ordinary unit
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}
#endif

TEST_F(FileUnits, AReplacingUnitShowsTheOlderFileUntilItCloses) {
  const std::string target = path("run.prf");
  struct Case {
    const char* what;
    bool discard;
    std::string content;
  } cases[] = {{"closed", false, "new\n"}, {"closed and deleted", true, "old\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put_File(target, "old\n");
    ASSERT_EQ(Open_Replacing(12, target, {Status::Replace, Action::Write}), 0) << Last_Error();
    EXPECT_EQ(Unit_File_Name(12), target);
    EXPECT_EQ(Unit_Of_File(target), 12);
    ASSERT_EQ(Write_Line(12, "new"), 0);
    ASSERT_EQ(Flush(12), 0);
    EXPECT_EQ(Read_File(target), "old\n");
    ASSERT_EQ(Close(12, c.discard), 0);
    EXPECT_EQ(Read_File(target), c.content);
  }
  // Read back before the close on a read-write unit, as a scratch copy is.
  ASSERT_EQ(Open_Replacing(13, target, {Status::Replace, Action::Readwrite}), 0);
  ASSERT_EQ(Write_Line(13, "again"), 0);
  ASSERT_EQ(Rewind(13), 0);
  EXPECT_EQ(Read_All(13), std::vector<std::string>{"again"});
  ASSERT_EQ(Close(13), 0);
  EXPECT_EQ(Read_File(target), "again\n");
  // Nothing that cannot be replaced: no name, a scratch file, appending.
  EXPECT_NE(Open_Replacing(14, "", {}), 0);
  EXPECT_NE(Open_Replacing(14, target, {.status = Status::Scratch}), 0);
  EXPECT_NE(Open_Replacing(14, target, {.access = Access::Append}), 0);
  EXPECT_FALSE(Is_Connected(14));
}

}  // namespace
