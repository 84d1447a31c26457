// The data tree: directories from the environment, year-and-cycle names,
// the search for a numor's file in a temporary tree, and compressed numors
// unpacked into the temporary directory.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raw_data/orbx_raw_data.h"
#include "raw_data/tests/support/compressed_numor.h"
#include "raw_data/tests/support/numor_test_files.h"

namespace rd = ORBX_Raw_Data;
namespace fs = std::filesystem;
using Numor_Test::Data;

namespace {

// A tree of its own under the test's scratch directory, VKRDATA and TEMP
// pointing into it.
struct Tree {
  fs::path root, temp;
  explicit Tree(const std::string& name) {
    root = fs::path(Numor_Test::Scratch(name)) / "vkr";
    temp = fs::path(Numor_Test::Scratch(name)) / "tmp";
    // The parent holds both vkr and tmp, so leftovers of an earlier run must be removed before
    // either directory is made.
    fs::remove_all(root.parent_path());
    fs::create_directories(root);
    fs::create_directories(temp);
    ::setenv("VKRDATA", root.c_str(), 1);  // no final separator
    ::setenv("TEMP", temp.c_str(), 1);
    // The searches below do not set the data directory themselves, and Build_Numor_Path takes it
    // from VKRDATA while this flag is down. The Environment test leaves the flag up with a blank
    // directory, which would otherwise carry over.
    rd::Data_Dir_Ok = false;
    // The command is shared state too, and other tests leave one set.
    rd::Uncompress_Command.clear();
    // The search walks back through the cycles from the clock's year. A fixed 2014 makes it start
    // at 147 whatever today's date is, so that it meets 146 and 145 first.
    rd::Set_Cycle_Clock(2014);
  }
  // The clock goes back to its default for later tests; VKRDATA and TEMP stay set, and each new
  // Tree overwrites them.
  ~Tree() { rd::Set_Cycle_Clock(std::nullopt); }
  // For the search tests the place and name of the copy matter, not its content, so one fixture
  // can stand for any instrument.
  std::string Put(const std::string& relative, const std::string& from = Data("qh.num")) const {
    const fs::path p = root / relative;
    fs::create_directories(p.parent_path());
    fs::copy_file(from, p, fs::copy_options::overwrite_existing);
    return p.string();
  }
};

using Numor_Test::Compress;

TEST(NumorDirectories, CycleNames) {
  rd::Set_Cycle_Clock(2002);
  std::string name;
  // With true the walk starts at cycle 7 of the clock's year, 027 for 2002. Calls without the
  // argument step back one cycle at a time, and below cycle 1 they go to cycle 7 of the year
  // before.
  rd::Cycle_Directory_Name(name, true);
  std::vector<std::string> got = {name};
  for (int k = 0; k < 21; ++k) {
    rd::Cycle_Directory_Name(name);
    got.push_back(name);
  }
  // Three years of seven cycles give 21 names; the 22nd crosses the century, from 001 to 997.
  const std::vector<std::string> want = {"027", "026", "025", "024", "023", "022", "021", "017",
                                         "016", "015", "014", "013", "012", "011", "007", "006",
                                         "005", "004", "003", "002", "001", "997"};
  EXPECT_EQ(got, want);
  rd::Cycle_Directory_Name(name, false);
  // Passing false is not the same as leaving the argument out: the present name comes back without
  // a step.
  EXPECT_EQ(name, "997");
  // The tree ends at year 72.
  rd::Set_Cycle_Clock(1972);
  rd::Cycle_Directory_Name(name, true);
  EXPECT_TRUE(name.empty());
  // No Tree restores the clock here. A failed EXPECT does not leave the test, so this line is
  // reached in any case.
  rd::Set_Cycle_Clock(std::nullopt);
}

TEST(NumorDirectories, Environment) {
  ::unsetenv("VKRDATA");
  rd::Set_Data_Directory_Env();
  EXPECT_TRUE(rd::Data_Directory.empty());
  EXPECT_FALSE(rd::Data_Dir_Ok);
  const std::string t = Numor_Test::Scratch("");
  struct Case {
    const char *temp, *tmp, *profile;
    std::string want;
  };
  // The first variable that names something wins, in the order TEMP, TMP, USERPROFILE. "/nope"
  // stands in the later ones to show that they are not consulted.
  for (const Case& c : {Case{t.c_str(), "/nope", "/nope", t}, Case{nullptr, t.c_str(), "/nope", t},
                        Case{"", "", t.c_str(), t}, Case{nullptr, nullptr, nullptr, ""}}) {
    const std::pair<const char*, const char*> vars[] = {{"TEMP", c.temp}, {"TMP", c.tmp}, {"USERPROFILE", c.profile}};
    // A null pointer means that the variable is absent, which needs unsetenv, since setenv must be
    // given a string.
    for (auto [n, v] : vars) v ? ::setenv(n, v, 1) : ::unsetenv(n);
    rd::Set_Temp_Directory();
    // The directory is kept with one final separator, added when the variable has none.
    EXPECT_EQ(rd::Temp_Directory, c.want.empty() ? "" : fs::path(c.want).string() + (c.want.back() == '/' ? "" : "/"));
    EXPECT_EQ(rd::Temp_Dir_Ok, !c.want.empty());
  }
  // Without VKRDATA the search says why it found nothing.
  ::setenv("TEMP", t.c_str(), 1);
  rd::Data_Dir_Ok = false;
  // Both outputs start with a text, so that the checks below show them being blanked and not
  // merely left alone.
  std::string path = "x", found = "x";
  rd::Build_Numor_Path(12345, "QH", path, std::nullopt, std::nullopt, &found);
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(rd::Numor_Error_Message, " The data directory is not set: VKRDATA names no directory");
  // A data directory set by the caller.
  rd::Set_Data_Directory_Path("/no/such/root");
  // The separator is added before the directory is looked for, so the message shows the path with
  // it.
  EXPECT_EQ(rd::Numor_Error_Message, "The VKR directory: '/no/such/root/' doesn't exist");
  // A long directory is named whole, with the text after it.
  const std::string deep = "/no/such/" + std::string(160, 'r') + "/";
  rd::Set_Data_Directory_Path(deep);
  EXPECT_EQ(rd::Numor_Error_Message, "The VKR directory: '" + deep + "' doesn't exist");
  rd::Set_Data_Directory_Path("  ");
  // A blank path is accepted: the flag is up and the directory stays blank.
  EXPECT_TRUE(rd::Data_Dir_Ok);
  EXPECT_TRUE(rd::Data_Directory.empty());
}

TEST(NumorDirectories, InstrumentDirectories) {
  Tree tree("instrm");
  rd::Set_Data_Directory();
  ASSERT_TRUE(rd::Data_Dir_Ok);
  EXPECT_EQ(rd::Data_Directory, tree.root.string() + "/");
  fs::create_directories(tree.root / "142" / "QH");
  rd::Set_Instrm_Directory(std::nullopt, "QH", 2014, 2);
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  // Year and cycle form the directory name, 2014 and 2 giving 142. The instrument keeps its
  // capitals here, while the searches below look in lower-case directories.
  EXPECT_EQ(rd::Instrm_Directory, tree.root.string() + "/142/QH/");
  rd::Set_Instrm_Directory(std::nullopt, "QH");
  // Without year and cycle the place is "data", which this tree does not have. The refusal also
  // clears the directory set just before.
  EXPECT_EQ(rd::Numor_Error_Message, "The INSTRM directory: '" + tree.root.string() + "/data/QH/' doesn't exist");
  EXPECT_TRUE(rd::Instrm_Directory.empty());
  struct Case {
    std::optional<std::string_view> dir, instrument;
    std::string message;
  };
  for (const Case& c : {Case{"", std::nullopt, "Provided working directory string is empty"},
                        Case{std::nullopt, std::nullopt, "A working directory or an instrument name must be at least provided."},
                        Case{std::nullopt, " ", "An instrument name must be at least provided"}}) {
    // A good directory is set before each case, so that one cleared by the refusal can be told
    // from one that was never set.
    rd::Set_Instrm_Directory(tree.temp.string());
    rd::Set_Instrm_Directory(c.dir, c.instrument);
    EXPECT_EQ(rd::Numor_Error_Message, c.message);
    // A blank working directory is taken before it is refused.
    if (c.dir) EXPECT_TRUE(rd::Instrm_Directory.empty()) << rd::Instrm_Directory;
  }
  rd::Set_Instrm_Directory(tree.temp.string());
  EXPECT_EQ(rd::Instrm_Directory, tree.temp.string() + "/");
  rd::Set_Instrm_Geom_Directory("/no/geom");
  EXPECT_EQ(rd::Numor_Error_Message, "The INSTRM Geometry directory doesn't exist, current directory assumed");
  // A blank geometry directory stands for the current one, so a missing directory gives a message
  // and this fallback.
  EXPECT_TRUE(rd::Instrm_Geom_Directory.empty());
  rd::Set_Instrm_Geom_Directory(tree.temp.string());
  EXPECT_TRUE(rd::Geom_Dir_Ok);
  rd::Set_Instrm_Geom_Directory();
  EXPECT_TRUE(rd::Geom_Dir_Ok);
  EXPECT_TRUE(rd::Instrm_Geom_Directory.empty());
}

TEST(NumorDirectories, SearchOrder) {
  Tree tree("search");
  const std::string r = tree.root.string();
  std::string path, found;
  const auto search = [&](const std::string& instrument, std::optional<int> year = std::nullopt,
                          std::optional<int> cycle = std::nullopt) {
    rd::Build_Numor_Path(34567, instrument, path, year, cycle, &found);
  };
  // The file name is the numor in six digits, and the block directory ends in its ten-thousands:
  // 34567 gives qn5_3 and 034567, as 12345 gives qh_1 and 012345 further down.
  tree.Put("145/qn5/qn5_3/034567");
  search("QN5");
  EXPECT_EQ(path, r + "/145/qn5/qn5_3/034567");
  EXPECT_EQ(found, path);
  // "data-1" comes before the cycles, "data" before "data-1".
  tree.Put("data-1/qn5/qn5_3/034567");
  // Files put earlier stay in the tree, so each new hit shows which place comes first, not merely
  // that the file can be found.
  search("QN5");
  EXPECT_EQ(path, r + "/data-1/qn5/qn5_3/034567");
  tree.Put("data/qn5/qn5_3/034567");
  search("qn5");
  EXPECT_EQ(path, r + "/data/qn5/qn5_3/034567");
  // A year and cycle given come first; when the numor is not there the
  // search goes on.
  tree.Put("133/qn5/qn5_3/034567");
  search("QN5", 2013, 3);
  // The 2013 cycle 3 directory, 133, wins although "data" and "data-1" hold the numor as well.
  EXPECT_EQ(path, r + "/133/qn5/qn5_3/034567");
  search("QN5", 2013, 4);
  EXPECT_EQ(path, r + "/data/qn5/qn5_3/034567");
  // QA7 has no block directory.
  tree.Put("146/qa7/034567");
  search("QA7");
  EXPECT_EQ(path, r + "/146/qa7/034567");
  // Not in the tree: blank.
  search("QH");
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(found.empty());
  // A numor that is nowhere in the tree is no error: callers must look at the path, not at the
  // flag.
  EXPECT_FALSE(rd::Numor_Error);
  // Refused: a numor beyond six digits, a name that is not one directory.
  for (const std::string& instrument : {std::string("../qn5"), std::string("qn5/.."), std::string("a b")}) {
    search(instrument);
    EXPECT_TRUE(path.empty());
    // The 22 characters compared are the fixed start of the message, up to the opening quote
    // before the name.
    EXPECT_EQ(rd::Numor_Error_Message.substr(0, 22), " The instrument name '") << instrument;
  }
  rd::Build_Numor_Path(1000000, "QN5", path);
  EXPECT_EQ(rd::Numor_Error_Message, " The numor 1000000 does not fit a six-digit file name");
}

TEST(NumorDirectories, CompressedNumors) {
  Tree tree("packed");
  const std::string r = tree.root.string();
  rd::SXTAL_Numor_Record plain, unpacked;
  // The fixture read directly is the reference for every unpacked copy.
  rd::Read_SXTAL_Numor(Data("qh.num"), "QH", plain);
  ASSERT_FALSE(rd::Numor_Error);
  struct Case {
    std::string how, command;
  };
  // libarchive's writer, compress of ncompress, each unpacked by libarchive
  // and by a command run by argument vector.
  for (const Case& c : {Case{"libarchive", ""}, Case{"ncompress", ""}, Case{"libarchive", "gzip -dc"},
                        Case{"ncompress", "gzip -d -c"}}) {
    fs::remove_all(tree.root);
    // A numor unpacked in the round before must go, or it could pass for the result of this one.
    fs::remove(tree.temp / "012345");
    const fs::path z = tree.root / "146" / "qh" / "qh_1" / "012345.Z";
    fs::create_directories(z.parent_path());
    if (c.how == "libarchive")
      Compress(Data("qh.num"), z.string());
    else
      fs::copy_file(Data("qh_ncompress.Z"), z);
    // It holds another numor's data, so taking it by mistake would also show in the comparison of
    // the contents.
    tree.Put("145/qh/qh_1/012345", Data("qj2.num"));  // an older cycle is not reached
    rd::Set_Uncompress_Command(c.command);
    std::string path, found;
    rd::Build_Numor_Path(12345, "QH", path, std::nullopt, std::nullopt, &found);
    ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
    // The path to read is the unpacked copy, named without ".Z" in the temporary directory, while
    // found keeps the packed file in the tree.
    EXPECT_EQ(path, tree.temp.string() + "/012345") << c.how << " " << c.command;
    EXPECT_EQ(found, z.string());
    EXPECT_EQ(Numor_Test::Read_Text(path), Numor_Test::Read_Text(Data("qh.num")));
    rd::Read_SXTAL_Numor(path, "QH", unpacked);
    EXPECT_FALSE(rd::Numor_Error);
    EXPECT_EQ(unpacked.counts.Data, plain.counts.Data);
  }
  // Damaged, or a command that fails or gives nothing: blank path and a
  // message naming the file.
  const fs::path z = tree.root / "146" / "qh" / "qh_1" / "012345.Z";
  std::string bytes = Numor_Test::Read_Text(Data("qh_ncompress.Z"));
  struct Bad {
    std::string content, command, reason;
  };
  std::string bad_bits = bytes;
  bad_bits[2] = '\x1f';  // 31-bit codes
  // The command "true" succeeds but writes nothing, so the exit status alone does not decide:
  // output without data is refused separately. A command that cannot be started is reported with
  // status -1.
  for (const Bad& b : {Bad{bad_bits, "", ""}, Bad{bytes.substr(0, 2), "", ""},
                       Bad{"not compressed at all\n", "", "not a file packed by compress"},
                       Bad{bytes, "false", "the command false ended with status 1"},
                       Bad{bytes, "true", "the command gave no data"},
                       Bad{bytes, "no-such-unpacker-orbx", "ended with status -1"}}) {
    // The stream is a temporary and closes at the end of this statement, so the whole content is
    // on disk before the search opens the file.
    std::ofstream(z, std::ios::binary) << b.content;
    fs::remove(tree.temp / "012345");
    rd::Set_Uncompress_Command(b.command);
    std::string path = "x", found;
    rd::Build_Numor_Path(12345, "QH", path, std::nullopt, std::nullopt, &found);
    EXPECT_TRUE(path.empty()) << b.command;
    // Unlike a numor that is not in the tree, one that fails to unpack is still named in found.
    EXPECT_EQ(found, z.string());
    EXPECT_TRUE(rd::Numor_Error);
    EXPECT_EQ(rd::Numor_Error_Message.rfind(" Unpacking failed (", 0), 0u) << rd::Numor_Error_Message;
    EXPECT_NE(rd::Numor_Error_Message.find(") for " + z.string()), std::string::npos);
    EXPECT_NE(rd::Numor_Error_Message.find(b.reason), std::string::npos) << "[" << rd::Numor_Error_Message << "]";
    // A failed unpacking must leave no partial file that a later search or reader could take for a
    // numor.
    EXPECT_FALSE(fs::exists(tree.temp / "012345"));
  }
  // A ".Z" cut short unpacks into a numor cut short (compress marks no
  // end), which the reader refuses.
  std::ofstream(z, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  rd::Set_Uncompress_Command("");
  std::string path;
  rd::Build_Numor_Path(12345, "QH", path);
  // Unpacking itself succeeds here, so the path has to be there before the reader can be tested on
  // it.
  ASSERT_FALSE(path.empty()) << rd::Numor_Error_Message;
  rd::Read_SXTAL_Numor(path, "QH", unpacked);
  EXPECT_TRUE(rd::Numor_Error);
}

}  // namespace
