#include "text_math/file_units.h"
#include "text_math/file_units_batch.h"
#include "text_math/helper_threads.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

// The rest of a unit's records read at once, one string a record.
std::vector<std::string> Read_Rest_At_Once(int unit) {
  std::string text = "old";
  std::vector<std::size_t> starts = {7};
  EXPECT_EQ(Read_Records(unit, text, starts), 0) << Last_Error();
  std::vector<std::string> lines;
  EXPECT_FALSE(starts.empty());
  if (starts.empty()) return lines;
  EXPECT_EQ(starts.back(), text.size());
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    EXPECT_EQ(text[starts[k + 1] - 1], '\n');
    lines.push_back(text.substr(starts[k], starts[k + 1] - starts[k] - 1));
  }
  return lines;
}

// The rest of a unit's records taken `count` at a time by Append_Records
// after text already there, checking each call's status and that the
// records it appends are those that as many Read_Line calls give.
std::vector<std::string> Read_Rest_By(int unit, std::size_t count) {
  std::vector<std::string> lines;
  for (;;) {
    std::string text = "old";
    std::vector<std::size_t> ends = {3};
    const int ios = Append_Records(unit, count, text, ends);
    EXPECT_LE(ios, 0) << Last_Error();
    EXPECT_EQ(ends.back(), text.size());
    EXPECT_EQ(ends.size() - 1 == count, ios == 0);
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
      EXPECT_EQ(text[ends[k + 1] - 1], '\n');
      lines.push_back(text.substr(ends[k], ends[k + 1] - ends[k] - 1));
    }
    if (ios != 0) return lines;
  }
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

// Blocks of records go out as one write whatever their sizes: small ones
// join the unit's buffer behind a record written before them, large ones
// (and a run of blocks longer than the buffer) go out at once, in order.
TEST_F(FileUnits, BlocksOfRecordsKeepTheirOrderWhateverTheirSizes) {
  const std::string big(300000, 'b'), mid(40000, 'm');
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
  };
  const std::vector<Case> cases = {
      {"small blocks", {"one\n", "", "two\nthree\n"}},
      {"one large block", {big + "\n"}},
      {"small runs longer than the buffer", {mid + "\n", mid + "\n", "x\n", mid + "\n"}},
      {"many blocks", std::vector<std::string>(200, mid + "\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(10, path("b.txt"), {Status::Replace, Action::Write}), 0) << Last_Error();
    ASSERT_EQ(Write_Line(10, "head"), 0);
    const std::vector<std::string_view> views(c.blocks.begin(), c.blocks.end());
    ASSERT_EQ(Write_Lines(10, views), 0) << Last_Error();
    ASSERT_EQ(Write_Line(10, "tail"), 0);
    ASSERT_EQ(Close(10), 0);
    std::string expected = "head\n";
    for (const std::string& b : c.blocks) expected += b;
    EXPECT_EQ(Read_File(path("b.txt")), expected + "tail\n");
  }
  // A full device refuses them.
  ASSERT_EQ(Open(16, "/dev/full", {Status::Old, Action::Write}), 0) << Last_Error();
  const std::string_view blocks[] = {big, big};
  EXPECT_NE(Write_Lines(16, blocks), 0);
  Close(16);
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
      // A byte-order mark before the first record only.
      {"\xEF\xBB\xBF" "a\r\n\xEF\xBB\xBF" "b\r\n", {"a", "\xEF\xBB\xBF" "b"}},
      {"\xEF\xBB\xBF", {""}},
      {"\xEF\xBB\xBF\n", {""}},
  };
  for (const auto& c : cases) {
    Put_File(path("c.txt"), c.bytes);
    ASSERT_EQ(Open(12, path("c.txt"), {Status::Old, Action::Read}), 0);
    EXPECT_EQ(Read_All(12), c.lines) << "bytes: " << c.bytes;
    // Read at once, the records are the same, from the start or after the
    // first record; at the end, nothing more.
    ASSERT_EQ(Rewind(12), 0);
    EXPECT_EQ(Read_Rest_At_Once(12), c.lines) << "bytes: " << c.bytes;
    EXPECT_EQ(Read_Rest_At_Once(12), std::vector<std::string>{}) << "bytes: " << c.bytes;
    std::string line;
    EXPECT_EQ(Read_Line(12, line), -1);
    // Taken a few at a time, the same records, and the same position: the
    // records after the first and then nothing more.
    for (const std::size_t count : {1, 2, 3}) {
      ASSERT_EQ(Rewind(12), 0);
      EXPECT_EQ(Read_Rest_By(12, count), c.lines) << "bytes: " << c.bytes << " by " << count;
      EXPECT_EQ(Read_Line(12, line), -1);
      if (c.lines.empty()) continue;
      ASSERT_EQ(Rewind(12), 0);
      std::string text;
      std::vector<std::size_t> ends;
      ASSERT_EQ(Append_Records(12, 1, text, ends), 0);
      EXPECT_EQ(text, c.lines[0] + "\n");
      EXPECT_EQ(Read_All(12), std::vector<std::string>(c.lines.begin() + 1, c.lines.end()))
          << "bytes: " << c.bytes;
    }
    if (!c.lines.empty()) {
      ASSERT_EQ(Rewind(12), 0);
      ASSERT_EQ(Read_Line(12, line), 0);
      EXPECT_EQ(Read_Rest_At_Once(12), std::vector<std::string>(c.lines.begin() + 1, c.lines.end()))
          << "bytes: " << c.bytes;
    }
    Close(12);
  }
  // A free-format file's tabs are blanks either way.
  Put_File(path("t.txt"), "a\tb\r\n\tc\n");
  ASSERT_EQ(
      Open(12, path("t.txt"), {.status = Status::Old, .action = Action::Read, .free_format = true}),
      0);
  EXPECT_EQ(Read_Rest_At_Once(12), (std::vector<std::string>{"a b", " c"}));
  ASSERT_EQ(Rewind(12), 0);
  EXPECT_EQ(Read_Rest_By(12, 1), (std::vector<std::string>{"a b", " c"}));
  Close(12);
  // A unit not connected: Read_Line's answer.
  std::string text;
  std::vector<std::size_t> starts;
  EXPECT_GT(Read_Records(17, text, starts), 0);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(starts, std::vector<std::size_t>{0});
  EXPECT_GT(Append_Records(17, 4, text, starts), 0);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(starts, std::vector<std::size_t>{0});
}

TEST_F(FileUnits, AWholeFileReadsLineByLineWhateverItsLineEnds) {
  struct Case {
    const char* bytes;
    bool free_format;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb", false, {"a", "b"}},
      {"\xEF\xBB\xBF" "a\r\nb\r\n", false, {"a", "b"}},
      {"a\rb\r", false, {"a", "b"}},  // lone carriage returns
      {"a\r\rb\n", false, {"a", "", "b"}},
      {"a\tb \t\n", false, {"a\tb \t"}},
      {"a\tb \t\n", true, {"a b  "}},  // a free-format file's tabs are blanks
      {"", false, {}},
  };
  for (const auto& c : cases) {
    Put_File(path("w.txt"), c.bytes);
    std::vector<std::string> lines = {"old"};
    ASSERT_TRUE(Read_File_Lines(path("w.txt"), lines, c.free_format)) << c.bytes;
    EXPECT_EQ(lines, c.lines) << "bytes: " << c.bytes;
  }
  std::vector<std::string> lines;
  EXPECT_FALSE(Read_File_Lines(path("missing.txt"), lines));
  EXPECT_NE(Last_Error().find("missing.txt"), std::string::npos) << Last_Error();
}

TEST_F(FileUnits, LoneCarriageReturnsAreFoundWithoutMovingTheUnit) {
  // A CR at a chunk's end with its LF in the next chunk is a CRLF.
  const std::string chunk_edge = std::string(65535, 'x') + "\r\nb\n";
  struct Case {
    std::string bytes;
    bool lone;
  } cases[] = {
      {"a\rb\r", true},        {"a\nb\rc\n", true},  {std::string(65535, 'x') + "\rb", true},
      {"a\r\nb\r\n", false},  {"a\r\r\nb\n", false}, {"a\nb\r", false},
      {"a\0\rb", false},       {chunk_edge, false},   {"", false},
  };
  for (const auto& c : cases) {
    Put_File(path("cr.txt"), c.bytes);
    ASSERT_EQ(Open(14, path("cr.txt"), {Status::Old, Action::Read}), 0);
    std::string first;
    ASSERT_EQ(Read_Line(14, first) == 0, !c.bytes.empty());
    EXPECT_EQ(Has_Lone_Carriage_Returns(14), c.lone) << c.bytes.substr(0, 20);
    // The next record is the one after the first.
    std::string second;
    if (c.bytes == "a\nb\rc\n" || c.bytes == chunk_edge) {
      ASSERT_EQ(Read_Line(14, second), 0);
      EXPECT_EQ(second, c.bytes == chunk_edge ? "b" : "b\rc");
    }
    Close(14);
  }
  EXPECT_FALSE(Has_Lone_Carriage_Returns(15));  // not connected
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
  ASSERT_EQ(Rewind(13), 0);
  EXPECT_EQ(Read_Rest_At_Once(13), lines);
  // Taken many at a time, from the start and after the first record, the
  // records running over the buffer's ends; a free-format file's tabs as
  // blanks.
  for (const std::size_t count : {1000, 7777}) {
    ASSERT_EQ(Rewind(13), 0);
    EXPECT_EQ(Read_Rest_By(13, count), lines);
    ASSERT_EQ(Rewind(13), 0);
    std::string line;
    ASSERT_EQ(Read_Line(13, line), 0);
    EXPECT_EQ(Read_Rest_By(13, count), std::vector<std::string>(lines.begin() + 1, lines.end()));
  }
  Close(13);
  std::string tabbed;
  std::vector<std::string> blanked = lines;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    tabbed += (k % 5 == 0 ? "\t" : "") + lines[k] + (k % 3 == 0 ? "\r\n" : "\n");
    if (k % 5 == 0) blanked[k].insert(0, " ");
  }
  Put_File(path("tabs.txt"), tabbed);
  ASSERT_EQ(Open(13, path("tabs.txt"),
                 {.status = Status::Old, .action = Action::Read, .free_format = true}),
            0);
  EXPECT_EQ(Read_Rest_By(13, 5000), blanked);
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

// The first sequential write ends the file after its record whatever the
// file held when it was opened, empty or not, with every status.
TEST_F(FileUnits, AFirstWriteEndsTheFileWhateverItHeld) {
  struct Case {
    const char* held;  // nullptr: no file before the open
    Status status;
    bool read_first;
    const char* expected;
  };
  const Case cases[] = {
      {"", Status::Old, false, "new\n"},
      {"", Status::Unknown, true, "new\n"},
      {"one\ntwo\nthree\n", Status::Old, false, "new\n"},
      {"one\ntwo\nthree\n", Status::Unknown, true, "one\nnew\n"},
      {"one\ntwo\n", Status::Replace, false, "new\n"},
      {nullptr, Status::New, false, "new\n"},
      {nullptr, Status::Unknown, false, "new\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = path("first" + std::to_string(n++) + ".txt");
    if (c.held) Put_File(name, c.held);
    ASSERT_EQ(Open(16, name, {c.status}), 0) << name << ": " << Last_Error();
    std::string line;
    if (c.read_first) Read_Line(16, line);
    ASSERT_EQ(Write_Line(16, "new"), 0);
    ASSERT_EQ(Close(16), 0);
    EXPECT_EQ(Read_File(name), c.expected) << name;
  }
  // A device (empty to look at) that takes no byte refuses the first write.
  ASSERT_EQ(Open(16, "/dev/full", {Status::Old, Action::Write}), 0) << Last_Error();
  EXPECT_NE(Write_Line(16, "new"), 0);
  Close(16);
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

// A text read as a file through a scratch unit: its records as the lines
// of the text, and nothing left in the temporary directory, even when the
// unit is opened and closed while a replacement set holds its files.
TEST_F(FileUnits, AScratchTextIsReadAsAFileAndLeavesNothing) {
  // TEMP names the temporary directory for the time of the test.
  struct Temporary_Directory_Setting {
    std::optional<std::string> before;
    explicit Temporary_Directory_Setting(const fs::path& d) {
      if (const char* t = std::getenv("TEMP")) before = t;
      ::setenv("TEMP", d.c_str(), 1);
    }
    ~Temporary_Directory_Setting() {
      if (before) ::setenv("TEMP", before->c_str(), 1);
      else ::unsetenv("TEMP");
    }
  };
  const fs::path temporary = dir / "temporary";
  fs::create_directory(temporary);
  {
    Temporary_Directory_Setting setting(temporary);
    Begin_Replacement_Set();
    for (const auto& [text, records] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"first\n\n  third  \n", {"first", "", "  third  "}},
             {"no line end", {"no line end"}},
             {"", {}}}) {
      const int unit = Open_Scratch_Text(text);
      ASSERT_GE(unit, 0) << Last_Error();
      EXPECT_EQ(Read_All(unit), records) << text;
      EXPECT_EQ(Close(unit), 0);
    }
    EXPECT_EQ(Commit_Replacement_Set(), 0) << Last_Error();
  }
  EXPECT_TRUE(fs::is_empty(temporary));
  // A temporary directory that is not there: no unit, and why.
  Temporary_Directory_Setting setting(dir / "missing");
  EXPECT_EQ(Open_Scratch_Text("text\n"), -1);
  EXPECT_NE(Last_Error().find("missing"), std::string::npos) << Last_Error();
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

// A prompt written by "(a,$)" and its answer share one line: the record is
// written without its end, and the next record continues it.
TEST_F(FileUnits, AFormatWithADollarLeavesItsRecordOpen) {
  ASSERT_EQ(Open(Stdout_Unit, path("terminal.txt")), 0);
  ASSERT_EQ(Write(Stdout_Unit, "(a,$)", std::string("  ==> Give the code: ")), 0);
  ASSERT_EQ(Write_Line(Stdout_Unit, "nacl"), 0);
  ASSERT_EQ(Write(Stdout_Unit, "(a/a,$)", std::string("one"), std::string("two")), 0);
  ASSERT_EQ(Close(Stdout_Unit), 0);
  EXPECT_EQ(Read_File(path("terminal.txt")), "  ==> Give the code: nacl\none\ntwo");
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

// A file opened to replace an older one, still open or closed into a
// replacement set that is still open: an orderly end renames the new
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
  for (const char* mode : {"replacing", "held"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(mode) + " " + c.how + " " + std::to_string(c.sig));
      const std::string file =
          path(std::string("rep_") + mode + c.how + std::to_string(c.sig) + ".txt");
      Put_File(file, older);
      Run_Helper(file, c.how, c.sig, mode);
      EXPECT_EQ(Read_File(file), c.replaced ? complete : older);
      EXPECT_EQ(Read_File(file + ".second"), "second file\n");  // an ordinary unit
    }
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

// ---- replacement sets and what the user set on a file ---------------------

// `body` in a child process of its own, which ends the way the body says
// (or with status 0 when it returns): the child's exit status, or 128 and
// the signal that ended it.  A file-size limit of `limit` bytes (with
// SIGXFSZ ignored, so that a write past it fails with EFBIG as one on a
// full disk does) applies to the child alone.
int In_Child(const std::function<void()>& body, rlim_t limit = RLIM_INFINITY) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (limit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit l{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &l) != 0) _exit(126);
    }
    body();
    std::exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The files of a set replace the older ones together when every write and
// close of the set succeeded, and none does otherwise; the first failure is
// named.  Each case runs in a child: `work` writes the set's files (a line
// "new <name>" each) and `end` ends it.
TEST_F(FileUnits, AReplacementSetReplacesAllOrNothing) {
  const std::vector<std::string> names = {"c.pcr", "c.out", "c.prf"};
  const std::string big(200 * 1024, 'x');
  enum class End { Commit, Return, Stop_On_Error, Stop_Ok };
  struct Case {
    const char* what;
    rlim_t limit;
    bool big_profile;    // the profile file carries `big`, past the limit
    bool plain_failure;  // a write of an ordinary unit fails instead
    End end;
    int status;         // of the child
    bool replaced;      // every file new (else every file old)
    std::string error;  // what the commit names ("" when it succeeds)
  } cases[] = {
      {"committed", RLIM_INFINITY, true, false, End::Commit, 0, true, ""},
      {"committed at the program's end", RLIM_INFINITY, true, false, End::Return, 0, true, ""},
      {"committed by a stop without error", RLIM_INFINITY, false, false, End::Stop_Ok, 0, true, ""},
      {"a stop on an error", RLIM_INFINITY, false, false, End::Stop_On_Error, 3, false, ""},
      {"a file past the limit", 64 * 1024, true, false, End::Commit, 0, false,
       "Error writing file '" + path("c.prf") + "': File too large"},
      {"a file past the limit at the program's end", 64 * 1024, true, false, End::Return, 1, false,
       ""},
      {"an ordinary file past the limit", 64 * 1024, false, true, End::Commit, 0, false,
       "Error writing file '" + path("plain.log") + "': File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& n : names) Put_File(path(n), "old " + n + "\n");
    const std::string report = path("report.txt");
    const int status = In_Child(
        [&] {
          Begin_Replacement_Set();
          if (c.plain_failure) {
            Open(40, path("plain.log"), {Status::Replace, Action::Write});
            Write_Line(40, big);
            Close(40);
          }
          for (std::size_t i = 0; i < names.size(); ++i) {
            const int unit = 30 + static_cast<int>(i);
            if (Open_Replacing(unit, path(names[i]), {Status::Replace, Action::Write}) != 0)
              _exit(2);
            Write_Line(unit, "new " + names[i]);
            if (names[i] == "c.prf" && c.big_profile) Write_Line(unit, big);
            // The last file stays open: the commit closes it.
            if (i + 1 < names.size()) Close(unit);
          }
          switch (c.end) {
            case End::Commit: {
              const int r = Commit_Replacement_Set();
              std::ofstream(report) << (r == 0 ? std::string() : Last_Error());
              break;
            }
            case End::Return:
              break;
            case End::Stop_On_Error:
              Stop_Program(3);
            case End::Stop_Ok:
              Stop_Program(0);
          }
        },
        c.limit);
    EXPECT_EQ(status, c.status);
    for (const std::string& n : names) {
      const std::string text = Read_File(path(n));
      EXPECT_EQ(text.substr(0, text.find('\n') + 1), (c.replaced ? "new " : "old ") + n + "\n")
          << n;
    }
    if (c.end == End::Commit) {
      EXPECT_EQ(Read_File(report), c.error);
    }
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// Inside a set a file written twice is replaced by its last version, and a
// file its writer discards (Close with delete) is no failure of the set.
TEST_F(FileUnits, AReplacementSetKeepsTheLastVersionOfAFile) {
  Put_File(path("a.txt"), "old a\n");
  Put_File(path("b.txt"), "old b\n");
  Begin_Replacement_Set();
  EXPECT_TRUE(Replacement_Set_Open());
  ASSERT_TRUE(Write_Replacing_Text(path("a.txt"), "first a\n"));
  ASSERT_TRUE(Write_Replacing_Text(path("a.txt"), "second a\n"));
  ASSERT_EQ(Open_Replacing(30, path("b.txt"), {Status::Replace, Action::Write}), 0);
  ASSERT_EQ(Write_Line(30, "discarded b"), 0);
  ASSERT_EQ(Close(30, true), 0);
  EXPECT_EQ(Read_File(path("a.txt")), "old a\n");  // held until the commit
  // ... but to this program the name already means the new file.
  const int reader = Open_For_Reading(path("a.txt"));
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Read_All(reader), std::vector<std::string>{"second a"});
  ASSERT_EQ(Close(reader), 0);
  ASSERT_TRUE(Write_Replacing_Text(path("new.txt"), "created\n"));
  EXPECT_TRUE(File_Exists(path("new.txt")));
  EXPECT_FALSE(fs::exists(dir / "new.txt"));
  EXPECT_EQ(Commit_Replacement_Set(), 0) << Last_Error();
  EXPECT_FALSE(Replacement_Set_Open());
  EXPECT_EQ(Read_File(path("a.txt")), "second a\n");
  EXPECT_EQ(Read_File(path("b.txt")), "old b\n");
  EXPECT_EQ(Read_File(path("new.txt")), "created\n");
  // Outside a set a replacing file is renamed as it closes.
  ASSERT_TRUE(Write_Replacing_Text(path("b.txt"), "new b\n"));
  EXPECT_EQ(Read_File(path("b.txt")), "new b\n");
  EXPECT_EQ(Commit_Replacement_Set(), 0);  // no set: nothing to do
  // A directory where a file of the set goes stops the commit before its
  // first rename.
  fs::create_directory(dir / "busy");
  Begin_Replacement_Set();
  ASSERT_TRUE(Write_Replacing_Text(path("b.txt"), "newer b\n"));
  ASSERT_TRUE(Write_Replacing_Text(path("busy"), "a file\n"));
  EXPECT_EQ(Commit_Replacement_Set(), EISDIR);
  EXPECT_NE(Last_Error().find(path("busy")), std::string::npos) << Last_Error();
  EXPECT_EQ(Read_File(path("b.txt")), "new b\n");
  EXPECT_TRUE(fs::is_directory(dir / "busy"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A replaced file keeps what the user set: a link (also a chain of links,
// relative or absolute, and one whose target is missing) stays a link and
// its target gets the new records; the permission bits, owner and group
// stay; a new file gets the bits of any new file (0666 less the umask).
TEST_F(FileUnits, AReplacedFileKeepsItsLinkOwnerAndMode) {
  fs::create_directory(dir / "real");
  Put_File(dir / "real" / "data.prf", "old\n");
  fs::create_symlink("real/data.prf", dir / "link.prf");         // relative
  fs::create_symlink(dir / "link.prf", dir / "chain.prf");       // absolute, to a link
  fs::create_symlink("real/missing.prf", dir / "dangling.prf");  // a target to create
  struct Case {
    std::string name, target;
  } links[] = {{"link.prf", "real/data.prf"},
               {"chain.prf", "real/data.prf"},
               {"dangling.prf", "real/missing.prf"}};
  for (const Case& c : links) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Write_Replacing_Text(path(c.name), "new " + c.name + "\n")) << Last_Error();
    EXPECT_TRUE(fs::is_symlink(dir / c.name));
    EXPECT_EQ(Read_File(path(c.target)), "new " + c.name + "\n");
  }
  EXPECT_EQ(fs::read_symlink(dir / "link.prf"), "real/data.prf");

  for (const mode_t mode : {0600u, 0664u, 0640u, 0755u}) {
    SCOPED_TRACE(mode);
    const std::string file = path("mode.txt");
    Put_File(file, "old\n");
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    ASSERT_TRUE(Write_Replacing_Text(file, "new\n"));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(Read_File(file), "new\n");
  }
  if (geteuid() == 0) {  // another owner can only be set up by the super-user
    const std::string file = path("theirs.txt");
    Put_File(file, "old\n");
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    ASSERT_TRUE(Write_Replacing_Text(file, "new\n"));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  const mode_t mask = umask(022);
  ASSERT_TRUE(Write_Replacing_Text(path("fresh.txt"), "new\n"));
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(path("fresh.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A file the user may not write is not replaced: the open fails naming it
// and the file stays as it was; Check_May_Write_Over says the same.  The
// super-user may write every file, so for him a file without any write bit
// counts as write-protected; an ordinary user (a child process given the
// ids of "nobody", in a directory that everyone may write) is held to the
// file's mode and owner.
TEST_F(FileUnits, AFileTheUserMayNotWriteIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "the cases need files of other owners";
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool as_nobody;
    bool replaced;
  } cases[] = {
      {"read-only, another owner", 65534, 0444, false, false},
      {"read-only, the user's own", 0, 0444, false, false},
      {"writable by its owner only", 65534, 0644, false, true},
      {"an ordinary user, another owner's file", 0, 0644, true, false},
      {"an ordinary user, a file all may write", 0, 0666, true, true},
      {"an ordinary user, his own file", 65534, 0644, true, true},
  };
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("protected.txt");
    Put_File(file, "old\n");
    ASSERT_EQ(chown(file.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    const std::string report = path("report.txt");
    Put_File(report, "");
    ASSERT_EQ(chmod(report.c_str(), 0666), 0);
    const int status = In_Child([&] {
      if (c.as_nobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
      // The check that the files written in place make tells the same.
      const bool may = Check_May_Write_Over(file) == 0;
      const int r = Open_Replacing(30, file, {Status::Replace, Action::Write});
      if (may != (r == 0)) _exit(125);
      if (r == 0) {
        Write_Line(30, "new");
        Close(30);
      }
      std::ofstream(report) << (r == 0 ? "" : Last_Error());
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Read_File(file), c.replaced ? "new\n" : "old\n");
    if (!c.replaced) {
      EXPECT_EQ(Read_File(report), "Cannot write file '" + file + "': it is write-protected");
    }
    fs::remove(file);
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// The longest names the directory allows: the temporary names are cut to
// its limit and still apart, so two such files that differ only at their
// ends are written at once, each to its own file.
TEST_F(FileUnits, TemporaryNamesStayWithinTheNameLimit) {
  const long name_max = pathconf(dir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(name_max, 8);
  const std::string stem(static_cast<std::size_t>(name_max) - 4, 'n');
  const std::string a = path(stem + ".pcr"), b = path(stem + ".prf");
  Put_File(a, "old a\n");
  ASSERT_EQ(Open_Replacing(30, a, {Status::Replace, Action::Write}), 0) << Last_Error();
  ASSERT_EQ(Open_Replacing(31, b, {Status::Replace, Action::Write}), 0) << Last_Error();
  EXPECT_EQ(Unit_File_Name(30), a);
  EXPECT_EQ(Unit_File_Name(31), b);
  ASSERT_EQ(Write_Line(30, "new a"), 0);
  ASSERT_EQ(Write_Line(31, "new b"), 0);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_LE(e.path().filename().string().size(), static_cast<std::size_t>(name_max));
  ASSERT_EQ(Close(31), 0);
  ASSERT_EQ(Close(30), 0);
  EXPECT_EQ(Read_File(a), "new a\n");
  EXPECT_EQ(Read_File(b), "new b\n");
}

// One call of Run_On_Helpers: every thread that runs the work waits until
// all the asked ones have entered it, so the call passes only when they run
// at the same time on as many distinct threads, each with the termination
// signals blocked unless it is the caller.
struct Helpers_Call {
  explicit Helpers_Call(int asked) : threads(asked) {}
  const int threads;
  std::atomic<int> entered{0};
  std::atomic<int> left{0};
  std::atomic<bool> all_met{true};
  std::atomic<bool> masks_right{true};
  std::mutex lock;
  std::set<std::thread::id> ids;
  std::thread::id caller = std::this_thread::get_id();
  std::function<void()> inside;  // more work run by each thread, if set

  void operator()() {
    {
      const std::lock_guard<std::mutex> held(lock);
      ids.insert(std::this_thread::get_id());
    }
    if (std::this_thread::get_id() != caller) {
      sigset_t now;
      pthread_sigmask(SIG_BLOCK, nullptr, &now);
      if (!sigismember(&now, SIGTERM) || !sigismember(&now, SIGINT)) masks_right = false;
    }
    entered.fetch_add(1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (entered.load() < threads) {
      if (std::chrono::steady_clock::now() > give_up) {
        all_met = false;
        break;
      }
      std::this_thread::yield();
    }
    if (inside) inside();
    left.fetch_add(1);
  }

  void Run() {
    File_Units::Run_On_Helpers(threads, [this] { (*this)(); });
  }

  // Checked after the call has returned.
  ::testing::AssertionResult Ran_As_Asked() const {
    if (entered.load() != threads || left.load() != threads)
      return ::testing::AssertionFailure()
             << threads << " threads asked, " << entered.load() << " entered, " << left.load()
             << " ended";
    if (static_cast<int>(ids.size()) != threads)
      return ::testing::AssertionFailure() << ids.size() << " distinct threads of " << threads;
    if (!all_met) return ::testing::AssertionFailure() << "the threads did not run together";
    if (!masks_right) return ::testing::AssertionFailure() << "a helper takes termination signals";
    return ::testing::AssertionSuccess();
  }
};

TEST(HelperThreads, ManyCallsInARowEachRunTheWorkOnTheAskedThreads) {
  // Growing, shrinking and single-thread calls: the kept helpers serve each.
  const int counts[] = {2, 8, 3, 1, 15, 4, 8, 2};
  for (int round = 0; round < 100; ++round)
    for (int threads : counts) {
      Helpers_Call call(threads);
      call.Run();
      ASSERT_TRUE(call.Ran_As_Asked()) << "round " << round;
    }
}

TEST(HelperThreads, ACallFromInsideTheWorkRunsOnThreadsOfItsOwn) {
  for (int round = 0; round < 20; ++round) {
    std::mutex lock;
    std::vector<std::unique_ptr<Helpers_Call>> inner;
    Helpers_Call outer(4);
    outer.inside = [&] {
      auto call = std::make_unique<Helpers_Call>(3);
      call->Run();
      const std::lock_guard<std::mutex> held(lock);
      inner.push_back(std::move(call));
    };
    outer.Run();
    ASSERT_TRUE(outer.Ran_As_Asked());
    ASSERT_EQ(inner.size(), 4u);
    for (const auto& call : inner) ASSERT_TRUE(call->Ran_As_Asked());
  }
}

TEST(HelperThreads, CallsFromTwoThreadsAtOnceEachRunOnTheAskedThreads) {
  std::atomic<int> failures{0};
  auto calls = [&](int threads) {
    for (int round = 0; round < 200; ++round) {
      Helpers_Call call(threads);
      call.Run();
      if (!call.Ran_As_Asked()) failures.fetch_add(1);
    }
  };
  std::thread a(calls, 4), b(calls, 5);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  // The kept helpers still serve a call after the contention.
  Helpers_Call after(6);
  after.Run();
  EXPECT_TRUE(after.Ran_As_Asked());
}

}  // namespace
