// The viewer's reading of scene files as users' machines and editors hand
// them over: CRLF line ends, a byte-order mark, trailing blanks, no newline
// at the end, tabs for blanks, indented lines, comment and blank lines,
// keywords in any case, very long lines.  Each variant of the golden scene
// files reads to the scene of the plain file (the scene file written from
// it is the same); line ends of a lone CR (one line to the reader, a
// comment) read no atom.  A file whose name holds blanks and letters beyond
// ASCII reads as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "structure_viewer/vistrelle/vtl_reader.h"
#include "structure_viewer/vistrelle/vtl_writer.h"
#include "text_math/tests/support/text_variants.h"

namespace {

namespace fs = std::filesystem;
using namespace Text_Variants;

bool Keyword_Line(const std::string& l) { return !l.empty() && l[0] != '!' && l[0] != '#' && l[0] != ' '; }

// The scene read from `text` in a file named `name`, as the lines of the
// scene file written from it; Ok (and no line noted as unread) and the
// number of atoms in `ok`, `atoms`.
std::vector<std::string> Read_Back(const fs::path& name, const std::string& text, bool& ok,
                                   std::size_t& atoms) {
  std::ofstream(name, std::ios::binary) << text;
  Vtl_Scene::Scene scene;
  const Vtl_Reader::Read_Result r = Vtl_Reader::Read_Vtl_File(name.string(), scene, true);
  ok = r.Ok && r.Notes.empty();
  atoms = static_cast<std::size_t>(scene.Atoms.Count());
  return Vtl_Writer::Scene_File_Lines(scene, scene.View.View);
}

TEST(VtlFileVariants, EveryVariantReadsToThePlainFilesScene) {
  const fs::path root = fs::temp_directory_path() / ("vtl_variants_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path scenes = fs::path(ORBX_TEST_DATA_DIR).parent_path().parent_path() / "refinement" /
                          "console" / "tests" / "data" / "scenes";
  // Comments of either kind; the files' keywords are in capitals.
  Keyword_File file;
  file.comment = "# ";
  file.keyword = Keyword_Line;
  file.capitals = true;
  const std::vector<Case> cases = Keyword_File_Cases(file);

  for (const char* file : {"nacl1.vtl", "hel1.vtl"}) {
    SCOPED_TRACE(file);
    const std::string plain = File_Text(scenes / file);
    ASSERT_FALSE(plain.empty());
    bool ok = false;
    std::size_t atoms = 0;
    const std::vector<std::string> want = Read_Back(root / "plain.vtl", plain, ok, atoms);
    ASSERT_TRUE(ok);
    ASSERT_GT(atoms, 0u);
    For_Each_Case(cases, plain, [&](const Case& c, const std::string& text) {
      std::size_t n = 0;
      const std::vector<std::string> got = Read_Back(root / (c.variant.name + ".vtl"), text, ok, n);
      if (c.reads) {
        ASSERT_TRUE(ok);
        EXPECT_EQ(got, want);
      } else {
        EXPECT_EQ(n, 0u);
      }
    });
    std::size_t n = 0;
    EXPECT_EQ(Read_Back(root / (Awkward_Name("scene") + ".vtl"), plain, ok, n), want);
  }
  if (!HasFailure()) fs::remove_all(root);
}

}  // namespace
