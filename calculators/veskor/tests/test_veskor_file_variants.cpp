// Veskor's keyword file and reflection files as users' machines and
// editors hand them over: CRLF line ends, a byte-order mark, trailing
// blanks, no newline at the end; in the keyword file, the free-format
// reflection file and the CIF also tabs for blanks and indented lines, and
// keywords in any case.  (The SHELX reflection file is of fixed columns: a
// tab there is no column count and is not among its variants.)  Each
// variant gives the very report of the plain files; line ends of a lone CR
// in the keyword file (one line to the reader) are refused with a message.
// A keyword file whose name holds blanks and letters beyond ASCII is read
// as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "calculators/test_support/calculator_test_support.h"
#include "calculators/veskor/veskor.h"
#include "text_math/tests/support/text_variants.h"

namespace {

namespace fs = std::filesystem;
using namespace Text_Variants;

// The keyword file of a test of `data` in `format`.
std::string Keywords(const std::string& data, int format) {
  return "TITLE P 21/c crystal\nFILE " + data + "\nSYST M\nCENT Y\nTHRE 3.0\nHKL_ " +
         std::to_string(format) + "\n";
}

// Reads the keyword file `name` and runs the test in the current
// directory: the message of a refusal, "" when the report was written.
std::string Run_Test(const std::string& name) {
  Veskor::Veskor_Settings s = Veskor::Default_Settings();
  Veskor::Outcome o = Veskor::Read_Veskor_Cfl(name, s);
  if (!o.ok) return o.message.empty() ? "not read" : o.message;
  s.code = "run";
  Veskor::Test_Result r;
  o = Veskor::Test_Space_Groups(s, r);
  if (!o.ok) return o.message.empty() ? "not tested" : o.message;
  return r.report_written ? "" : "no report";
}

TEST(VeskorFileVariants, EveryVariantGivesThePlainFilesReportOrIsRefused) {
  Calculator_Test::Scratch_Dir scratch("veskor_variants");
  const fs::path root = fs::current_path();
  const auto run = [&](const std::string& dir, const std::string& keyword_file,
                       const std::string& keywords, const std::string& data,
                       const std::string& text) {
    fs::create_directories(root / dir);
    fs::current_path(root / dir);
    std::ofstream(keyword_file, std::ios::binary) << keywords;
    std::ofstream(data, std::ios::binary) << text;
    const std::string message = Run_Test(keyword_file);
    fs::current_path(root);
    return message;
  };

  struct File_Case {
    const char* data;
    int format;
    bool tabs;  // a file of free format
  };
  const File_Case files[] = {
      {"p21c.hkl", 0, false}, {"c2c.hkl", 1, true}, {"p21c_cif.cif", 2, true}};
  // The keyword file (its keywords in capitals): every row of a keyword
  // file, indented lines too.
  Keyword_File keyword_file;
  keyword_file.keyword = Every_Line;
  keyword_file.capitals = true;
  std::vector<Case> keyword_cases = Keyword_File_Cases(keyword_file);
  keyword_cases.push_back(
      {{"indented",
        [](const std::string& t) {
          return Each_Line(t, [](const std::string& l, int) { return l.empty() ? l : "  " + l; });
        }},
       true});
  // The reflection files: the line ends; tabs in those of free format.
  std::vector<Case> fixed_cases, free_cases;
  for (const Variant& v : Line_End_Variants()) fixed_cases.push_back({v, true});
  free_cases = fixed_cases;
  free_cases.push_back(
      {{"tabs", [](const std::string& t) { return Tabs_Between_Words(t, Every_Line); }}, true});
  free_cases.push_back(
      {{"leading_tab", [](const std::string& t) { return Leading_Tab(t, Every_Line); }}, true});

  for (const File_Case& f : files) {
    SCOPED_TRACE(f.data);
    const std::string keywords = Keywords(f.data, f.format);
    const std::string data = Text_Variants::File_Text(Calculator_Test::Data(f.data));
    const fs::path good = root / (std::string("plain_") + f.data);
    ASSERT_EQ(run(good.filename().string(), "job.cfl", keywords, f.data, data), "");
    for (const bool of_keywords : {true, false}) {
      SCOPED_TRACE(of_keywords ? "the keyword file" : "the reflection file");
      For_Each_Case(of_keywords ? keyword_cases
                    : f.tabs    ? free_cases
                                : fixed_cases,
                    of_keywords ? keywords : data, [&](const Case& c, const std::string& text) {
                      const std::string dir =
                          c.variant.name + (of_keywords ? "_keywords_" : "_reflections_") + f.data;
                      const std::string message = run(dir, "job.cfl", of_keywords ? text : keywords,
                                                      f.data, of_keywords ? data : text);
                      if (c.reads) {
                        ASSERT_EQ(message, "");
                        Expect_Same_Files(good, root / dir, {"run.spg"});
                      } else {
                        EXPECT_NE(message, "");
                        EXPECT_FALSE(fs::exists(root / dir / "run.spg"));
                      }
                    });
    }
    const std::string name = Awkward_Name("job") + ".cfl";
    const std::string dir = std::string("awkward_name_") + f.data;
    ASSERT_EQ(run(dir, name, keywords, f.data, data), "");
    Expect_Same_Files(good, root / dir, {"run.spg"});
  }
}

}  // namespace
