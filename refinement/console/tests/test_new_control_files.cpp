// KestranoC runs whose control file asks for its new values in "<code>.new"
// (Pcr 2): the file written reads back, and a run on it holds the structure
// of the first run.  A layered phase gives its coordinate along the layer
// axis in angstrom, which the run turns into a fraction of the cell: the new
// file gives it in angstrom again.  A magnetic phase whose operators, given
// as text, include equivalents by the lattice centring that the reading
// drops: the new file gives the count of the operators it writes; given
// as matrices, the operators it writes are those read, so that a run on it
// finds the group of the first run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;

const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
const fs::path Data_Dir = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "new_control_files";

std::string Text_Of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Runs KestranoC in the working directory on <code>.pcr (and the data
// file when given): the exit status.
int Run_Kestrano(const std::string& code, const std::string& data = {}) {
  std::vector<std::string> argv{std::getenv("KESTRANOC"), code};
  if (!data.empty()) argv.push_back(data);
  argv.push_back("run");
  return OS::Run_Program(argv, true);
}

// The values of the first line after the one that starts with `head`.
std::vector<double> Values_After(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<double> values;
  for (std::size_t i = 0; i + 1 < lines.size() && values.empty(); ++i)
    if (lines[i].rfind(head, 0) == 0) {
      std::istringstream in(lines[i + 1]);
      for (double v = 0; in >> v;) values.push_back(v);
    }
  return values;
}

// The operator and matrix lines under the symmetry counts, comments left
// out, up to the atom block.
std::vector<std::string> Operator_Lines(const std::vector<std::string>& lines) {
  std::vector<std::string> operators;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind("!Nsym", 0) != 0) ++i;
  for (i += 2; i < lines.size() && lines[i].rfind("!Atom", 0) != 0; ++i)
    if (lines[i].rfind('!', 0) != 0) operators.push_back(lines[i]);
  return operators;
}

// The line of the listing that holds `text`.
std::string Listing_Line(const fs::path& listing, const std::string& text) {
  for (const std::string& l : Engine_Test::Read_Lines(listing))
    if (l.find(text) != std::string::npos) return l;
  return {};
}

// X, Y, Z of the atom whose line starts with `label`.
std::vector<double> Atom_Position(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines)
    if (l.rfind(label, 0) == 0) {
      std::istringstream in(l.substr(14));
      double x = 0, y = 0, z = 0;
      in >> x >> y >> z;
      return {x, y, z};
    }
  return {};
}

TEST(New_Control_Files, ALayeredPhaseWritesItsLayerCoordinateInAngstromAndReadsBackTheSame) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  fs::copy_file(Example / "nacl.dat", "nacl.dat");
  std::vector<std::string> lines = Engine_Test::Read_Lines(Example / "nacl.pcr");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& l = lines[i];
    if (l.rfind("!Ipr", 0) == 0) lines[i + 1].replace(16, 4, "   2");  // Pcr 2
    if (l.rfind("Cl1 ", 0) == 0) l.replace(l.find("0.50000  0.82000"), 7, "2.82210");
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "NaCl") {
      lines.insert(lines.begin() + static_cast<long>(i) + 2,
                   {"COMMANDS", "LAYER_C 4", "END COMMANDS"});
      break;
    }
  Engine_Test::Write_Text_File("nacl.pcr", Text_Of(lines));

  // The run, then a run on the new file it wrote.
  std::vector<std::vector<double>> z_fractions;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    fs::remove("nacl.new");
    ASSERT_EQ(Run_Kestrano("nacl", "nacl.dat"), 0) << Engine_Test::Log_Tail("run.log");
    ASSERT_TRUE(fs::exists("nacl.new")) << Engine_Test::Log_Tail("run.log");
    const std::vector<std::string> written = Engine_Test::Read_Lines("nacl.new");
    const std::vector<double> cell = Values_After(written, "!     a          b         c");
    ASSERT_EQ(cell.size(), 6u);
    const std::vector<double> cl = Atom_Position(written, "Cl1 ");
    ASSERT_EQ(cl.size(), 3u);
    // x and y stay fractions; z is in angstrom, half the refined c.
    EXPECT_DOUBLE_EQ(cl[0], 0.5);
    EXPECT_NEAR(cl[2] / cell[2], 0.5, 1e-5) << "z " << cl[2] << ", c " << cell[2];
    EXPECT_DOUBLE_EQ(Atom_Position(written, "Na1 ")[2], 0.0);
    z_fractions.push_back({cl[2] / cell[2]});
    fs::copy_file("nacl.new", "nacl.pcr", fs::copy_options::overwrite_existing);
  }
  EXPECT_NEAR(z_fractions[0][0], z_fractions[1][0], 1e-5);
}

// Runs KestranoC on the test's <code>.pcr and then on the new file it
// wrote, copied to again.pcr: the two new files, without their head
// comment (it names the control file).  The first gives the symmetry
// counts `counts`.
void Run_On_Its_New_File(const std::string& code, const std::vector<double>& counts,
                         std::vector<std::string>& first, std::vector<std::string>& second) {
  fs::copy_file(Data_Dir / (code + ".pcr"), code + ".pcr");
  ASSERT_EQ(Run_Kestrano(code, code), 0) << Engine_Test::Log_Tail("run.log");
  first = Engine_Test::Read_Lines(code + ".new");
  EXPECT_EQ(Values_After(first, "!Nsym Cen Laue MagMat"), counts);
  fs::copy_file(code + ".new", "again.pcr");
  ASSERT_EQ(Run_Kestrano("again", code), 0) << Engine_Test::Log_Tail("run.log");
  second = Engine_Test::Read_Lines("again.new");
  ASSERT_EQ(first.size(), second.size());
  ASSERT_GT(first.size(), 1u);
  first.erase(first.begin() + 1);
  second.erase(second.begin() + 1);
}

// C 1 2 1 with a moment on every operator, given with its two operators
// moved by the centring (which the reading drops): a calculation whose new
// file gives the four operators it writes, and reads back into the same
// file.
TEST(New_Control_Files, OperatorsTheReadingDropsAsCentringEquivalentsAreCountedAsWritten) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  std::vector<std::string> first, second;
  ASSERT_NO_FATAL_FAILURE(Run_On_Its_New_File("ccent", {4, 1, 2, 1}, first, second));
  EXPECT_EQ(second, first);
}

// The same phase with its operators given as matrices, the two moved by
// the centring carrying magnetic matrices of their own: the new file gives
// the four operators as read, each with its matrix, and a run on it finds
// the group of four operators of the first run.
TEST(New_Control_Files, OperatorsGivenAsMatricesInACentredCellReadBackToTheSameGroup) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  std::vector<std::string> first, second;
  ASSERT_NO_FATAL_FAILURE(Run_On_Its_New_File("cmat", {4, 1, 2, 1}, first, second));
  const std::vector<std::string> given = Operator_Lines(Engine_Test::Read_Lines("cmat.pcr"));
  ASSERT_EQ(given.size(), 8u);
  EXPECT_EQ(Operator_Lines(first), given);
  for (const char* listing : {"cmat.out", "again.out"}) {
    SCOPED_TRACE(listing);
    EXPECT_NE(Listing_Line(listing, "General multiplicity:   4"), "");
  }
  EXPECT_EQ(Listing_Line("again.out", "the program has calculated:"),
            Listing_Line("cmat.out", "the program has calculated:"));
  EXPECT_EQ(second, first);
}

}  // namespace
