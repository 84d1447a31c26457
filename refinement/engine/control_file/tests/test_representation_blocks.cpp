// The block of lines that the representation analysis writes for a
// magnetic phase, pasted into a control file and read by the engine's
// reader: the same operators and the same basis functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_fault.h"
#include "os/os.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Data_Model;
namespace fs = std::filesystem;
namespace sg = ORBX_Space_Groups;

class Representation_Block_Test : public Pcr_Fixtures::Reading_Test {};

// The newline of each line is dropped. A file that can't be opened gives an empty list, which the
// test then meets as a block that was not found.
std::vector<std::string> Lines_Of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> r;
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

TEST_F(Representation_Block_Test, Block_Of_A_Site_Reads_Back_Into_A_Magnetic_Phase) {
  {
    // The inner scope closes the stream, so the input is complete on disk before the program opens
    // it.
    std::ofstream smb("co.smb");
    smb << "TITLE Co at the origin, k = (1/2,0,1/2)\nSPGR P 21/c\nKVEC 0.5 0 0.5\nBASIR AXIAL\n"
           "ATOM Co Co 0.0 0.0 0.0\n";
  }
  const char* exe = std::getenv("QUENDAL");
  ASSERT_EQ(OS::Run_Program_To_File({exe ? exe : "quendal", "co"}, "co_terminal.txt"), 0);
  const std::vector<std::string> zk = Lines_Of("co.zk");
  // The block: from the space-group line to the last BASI line.
  std::size_t from = 0, to = 0;
  // The first marker line fixes the start, while each later BASI line moves the end on, so the
  // last one wins. A marker at index 9 gives from = 10, which leaves 0 free to mean "no marker".
  for (std::size_t i = 0; i < zk.size(); ++i) {
    if (zk[i] == " ----- Block-of-lines for PCR start just below this line" && from == 0) from = i + 1;
    if (zk[i].rfind("BASI", 0) == 0) to = i;
  }
  ASSERT_GT(from, 0u);
  ASSERT_GT(to, from);
  std::string block;
  std::vector<std::string> symm, basr, basi;
  for (std::size_t i = from; i <= to; ++i) {
    block += zk[i] + "\n";
    // SYMM drops its keyword and one blank, because the operator text is parsed as a string. The
    // BASR and BASI rests keep their leading blanks, which stream extraction skips.
    if (zk[i].rfind("SYMM", 0) == 0) symm.push_back(zk[i].substr(5));
    if (zk[i].rfind("BASR", 0) == 0) basr.push_back(zk[i].substr(4));
    if (zk[i].rfind("BASI", 0) == 0) basi.push_back(zk[i].substr(4));
  }
  ASSERT_EQ(symm.size(), 2u);

  const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get("sa");
  const std::string text = Pcr_Fixtures::Text(f);
  const std::string first = "P -1                     <--Space group symbol\n";
  const std::string last = "BASR  1 0 0\n";
  const auto a = text.find(first), b = text.find(last);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // The cut runs from the start of the space-group line through the end of the BASR line, so both
  // anchors must match the fixture's text to the blank.
  const std::string pasted = text.substr(0, a) + block + text.substr(b + last.size());
  int read = -1;
  try {
    read = Pcr_Fixtures::Read(f, pasted);
  } catch (const Run_Services::Run_Fault& fault) {
    std::string why;
    for (const auto& l : fault.Screen_Lines) why += l + "\n";
    for (const auto& l : fault.Listing_Lines) why += l + "\n";
    FAIL() << "the reading stopped: " << why << pasted;
  }
  ASSERT_EQ(read, 0);

  const Phase_Record& ph = Phase(1);
  EXPECT_EQ(ph.Nsym, 2);
  EXPECT_EQ(ph.MagMat, -1);
  EXPECT_EQ(ph.N_Bas, 6);
  for (std::size_t z = 0; z < symm.size(); ++z) {
    sg::Int_Matrix3 r{};
    sg::Real_Vector3 t{};
    sg::Parse_Operator_Text(symm[z], r, t);
    int index = 0;
    sg::Rotation_Symbol_Index(r, 1, 24, index);
    // Operators and components count from 1 in the records but from 0 in the lists here.
    const int s = static_cast<int>(z) + 1;
    EXPECT_EQ(ph.SymOp_Index[s], index) << symm[z];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ph.SymOp_Trans[s][i + 1], t[static_cast<std::size_t>(i)], 1e-6) << symm[z];
    std::istringstream re(basr[z]), im(basi[z]);
    // A line holds its numbers function by function, three components each: component c of
    // function k is number 3(k - 1) + c, so k = 2, c = 3 is the sixth.
    for (int k = 1; k <= 6; ++k)
      for (int c = 1; c <= 3; ++c) {
        // Parsing into float, the type of the tables, lets the comparison below be exact.
        float x = 0.0f, y = 0.0f;
        re >> x;
        im >> y;
        EXPECT_EQ(Basis().BASR(c, k, 1, s), x) << "operator " << s << " function " << k;
        EXPECT_EQ(Basis().BASI(c, k, 1, s), y) << "operator " << s << " function " << k;
      }
  }
}

}  // namespace
