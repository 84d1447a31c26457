// Whole runs of quendal on .smb files the tests write: the listing against
// golden files, the read path and its echo, the computed irreps written as
// a block and read back, and the runs that stop with a message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "os/os.h"
#include "representations/quendal/little_group.h"
#include "representations/quendal/tests/reference_characters.h"
#include "text_math/orbx_numerics.h"
#include "text_math/tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using Text_Math_Test_Support::Read_Lines;

class Quendal_Run : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) /
           ("quendal_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream f(dir_ / name);
    for (const auto& l : lines) f << l << "\n";
  }
  // Runs quendal in the test's directory; the exit status.
  int Run(const std::string& code) {
    const std::string here = fs::current_path().string();
    fs::current_path(dir_);
    const char* exe = std::getenv("QUENDAL");
    const int rc = OS::Run_Program_To_File({exe ? exe : "quendal", code}, (dir_ / "terminal.txt").string());
    fs::current_path(here);
    return rc;
  }
  std::vector<std::string> Lines(const std::string& name) { return Read_Lines(dir_ / name); }
  std::vector<std::string> Terminal() { return Lines("terminal.txt"); }
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // The lines from the first one that begins with `from` to the end.
  static std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& from) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(from, 0) == 0) return {lines.begin() + static_cast<long>(i), lines.end()};
    return {};
  }
  fs::path dir_;
};

TEST_F(Quendal_Run, Golden_Listings) {
  struct Case {
    std::string code;
    std::vector<std::string> smb;
  };
  const std::vector<Case> cases = {
      {"p21c_z", {"TITLE P 21/c at (0,0,1/2)", "SPGR  P 21/c", "KVEC   0.0000  0.0000  0.5000 Z", "BASIR AXIAL"}},
      {"fm3m_x", {"TITLE F m -3 m at (1,0,0)", "SPGR  F m -3 m", "KVEC   1.0000  0.0000  0.0000 X", "BASIR AXIAL"}},
  };
  for (const Case& c : cases) {
    Write(c.code + ".smb", c.smb);
    ASSERT_EQ(Run(c.code), 0) << c.code;
    const auto got = Lines(c.code + ".qdl");
    const auto want = Read_Lines(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + c.code + ".qdl");
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size()) << c.code;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << c.code << " line " << i + 1;
    EXPECT_EQ(Lines(c.code + ".zk").size(), 6u);
    const auto term = Terminal();
    EXPECT_TRUE(Has(term, " => Calculation of basis functions omitted ... no ATOM keywords given! "));
    EXPECT_TRUE(Has(term, " => Normal End ... Results in file: " + c.code + ".qdl"));
  }
}

TEST_F(Quendal_Run, Generators_And_Symbol_Give_The_Same_Little_Group) {
  Write("sym.smb", {"SPGR P 21/c", "KVEC 0.5 0 0.5 E"});
  Write("gen.smb", {"GEN -x,y+1/2,-z+1/2;-x,-y,-z", "KVEC 0.5 0 0.5 E"});
  // A symbol the standard table does not hold is built as a symbol.
  Write("hall.smb", {"SPGR -P 2ybc", "KVEC 0.5 0 0.5 E"});
  for (const char* c : {"sym", "gen", "hall"}) ASSERT_EQ(Run(c), 0) << c;
  const auto sym = From(Lines("sym.qdl"), " => Number of elements of G_k");
  ASSERT_FALSE(sym.empty());
  EXPECT_EQ(From(Lines("gen.qdl"), " => Number of elements of G_k"), sym);
  EXPECT_EQ(From(Lines("hall.qdl"), " => Number of elements of G_k"), sym);
}

TEST_F(Quendal_Run, Keywords_Take_Effect_In_File_Order) {
  // SPGR then GEN: the standard symbol builds the group; GEN then SPGR:
  // the later symbol, looked up again.
  Write("a.smb", {"SPGR P 21/c", "GEN -x,-y,-z", "KVEC 0 0 0"});
  Write("b.smb", {"GEN -x,-y,-z", "SPGR P 21/c", "KVEC 0 0 0"});
  for (const char* c : {"a", "b"}) {
    ASSERT_EQ(Run(c), 0) << c;
    EXPECT_TRUE(Has(Lines(std::string(c) + ".qdl"), " => Number of elements of G_k:   4")) << c;
  }
  // KVEC twice: both evaluations are listed, the later one holds.
  Write("c.smb", {"SPGR P 21/c", "KVEC 0 0 0 GM", "KVEC 0 0.5 0 Y"});
  ASSERT_EQ(Run("c"), 0);
  const auto qdl = Lines("c.qdl");
  int evaluations = 0;
  for (const auto& l : qdl)
    if (l == " => Alternative evaluation of the propagation vector group. ") ++evaluations;
  EXPECT_EQ(evaluations, 2);
  EXPECT_TRUE(Has(qdl, " The propagation vector is k=( 0.00000, 0.50000, 0.00000)"));
}

TEST_F(Quendal_Run, Read_Blocks_Are_Echoed_Line_For_Line) {
  struct Case {
    std::string keyword;
    std::vector<std::string> block;
    std::string title;
    bool echoed = true;
  };
  // Two operators and two real irreps of dimension 1 after the keyword.
  const auto real_block = [](const std::string& keyword) {
    return std::vector<std::string>{
        keyword + "   2   2  1  1", "SG_SYMM: x,y,z", "IRREPR#1   1", "IRREPR#2   1",
        "SG_SYMM: -x,-y,-z",        "IRREPR#1   1",   "IRREPR#2  -1"};
  };
  const std::vector<Case> cases = {
      {"LITTLE_GROUP", real_block("LITTLE_GROUP"),
       "  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS"},
      // A complex irrep whose phase lines hold no positive value is still
      // echoed in step.
      {"LITTLE_GROUP",
       {"LITTLE_GROUP   2   2  1 -1", "SG_SYMM: x,y,z", "IRREPR#1   1", "IRREPR#2   1",
        "IRREPP#2   0", "SG_SYMM: -x,-y,-z", "IRREPR#1   1", "IRREPR#2   1", "IRREPP#2   0"},
       "  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS"},
      {"FULL_GROUP_IR",
       {"FULL_GROUP_IR   2   2  1 -1", "SG_SYMM: x,y,z", "IRREPR#1   1", "IRREPR#2   1",
        "IRREPP#2   0", "SG_SYMM: -x,-y,-z", "IRREPR#1   1", "IRREPR#2   1", "IRREPP#2   0.5"},
       "  LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"},
      // Only the first 13 characters of the keyword are compared.
      {"FULL_GROUP_IRREPS", real_block("FULL_GROUP_IRREPS"),
       "  LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"},
      // A keyword in lower case is read, but its block is not echoed.
      {"little_group", real_block("little_group"),
       "  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> smb{"SPGR P -1"};
    smb.insert(smb.end(), c.block.begin(), c.block.end());
    smb.push_back("KVEC 0 0 0 GM");
    Write("read.smb", smb);
    ASSERT_EQ(Run("read"), 0) << c.block[0];
    const auto qdl = Lines("read.qdl");
    EXPECT_TRUE(Has(qdl, c.title));
    EXPECT_TRUE(Has(qdl, " => The conventional k-vector is: (  0.00000  0.00000  0.00000 )  with label: GM"));
    EXPECT_TRUE(Has(qdl, " => Number of elements of G_k:   2"));
    if (!c.echoed) {
      const auto head = From(qdl, " => The conventional k-vector is:");
      ASSERT_GE(head.size(), 3u);
      EXPECT_EQ(head[1], "  ");
      EXPECT_FALSE(Has(qdl, "SG_SYMM:")) << c.keyword;
      continue;
    }
    const auto echo = From(qdl, c.keyword);
    ASSERT_GE(echo.size(), c.block.size());
    for (std::size_t i = 0; i < c.block.size(); ++i) EXPECT_EQ(echo[i], c.block[i]);
    EXPECT_EQ(echo[c.block.size()], "");
  }
}

// A matrix element as the listing writes it: "1", "-0.5000", "i", "-2i",
// "1+i", "0.5000-0.8660i", "-0.7071i".
std::complex<double> Listed_Element(std::string t) {
  if (t.empty() || t.back() != 'i') return {std::stod(t), 0.0};
  t.pop_back();
  std::size_t cut = std::string::npos;
  for (std::size_t p = 1; p < t.size(); ++p)
    if ((t[p] == '+' || t[p] == '-') && t[p - 1] != 'e') cut = p;
  const std::string re = cut == std::string::npos ? "" : t.substr(0, cut);
  std::string im = cut == std::string::npos ? t : t.substr(cut);
  if (im.empty() || im == "+") im = "1";
  if (im == "-") im = "-1";
  return {re.empty() ? 0.0 : std::stod(re), std::stod(im)};
}

// The operators of G_k that a listing gives and the traces of the matrices
// of each irrep it lists for them; false, naming the line, when a matrix is
// not square.
struct Listed_Irreps {
  std::vector<Quendal::Int_Matrix3> rot;
  std::vector<Quendal::Real_Vector3> tr;
  std::vector<std::vector<Quendal_Test::Cx>> chars;
};

bool Read_Listed_Irreps(const std::vector<std::string>& qdl, Listed_Irreps& out, std::string& why) {
  out = {};
  std::size_t irrep = 0;
  for (std::size_t i = 0; i < qdl.size(); ++i) {
    const std::string& l = qdl[i];
    if (l.find("Writing of Irreps matrices in symbolic form") != std::string::npos) break;
    if (l.rfind(" -> SYMM_K(", 0) == 0) {
      Quendal::Int_Matrix3 r{};
      Quendal::Real_Vector3 t{};
      ORBX_Space_Groups::Parse_Operator_Text(l.substr(17, 25), r, t, false);
      out.rot.push_back(r);
      out.tr.push_back(t);
      irrep = 0;
      continue;
    }
    if (l.rfind("    Matrix of IRrep(", 0) != 0) continue;
    if (out.chars.size() <= irrep) out.chars.emplace_back();
    // The rows follow: the diagonal element of row r is its r-th word.
    std::vector<std::vector<std::string>> rows;
    while (i + 1 < qdl.size() && qdl[i + 1].rfind("                    ", 0) == 0) {
      std::istringstream words(qdl[++i]);
      rows.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    Quendal_Test::Cx trace = 0.0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].size() != rows.size()) {
        why = "not a square matrix: " + qdl[i];
        return false;
      }
      trace += Listed_Element(rows[r][r]);
    }
    out.chars[irrep++].push_back(trace);
  }
  return true;
}

// The traces of the matrices that a whole run lists for each operator of
// G_k are the characters of the independent construction, for every
// reference case (complex elements such as 0.7071i among them).
TEST_F(Quendal_Run, Listed_Matrices_Have_The_Reference_Characters) {
  for (const Quendal_Test::Reference_Case& ref : Quendal_Test::Reference_Cases()) {
    const std::string what = ref.symbol + " at (" + std::to_string(ref.k[0]) + "," +
                             std::to_string(ref.k[1]) + "," + std::to_string(ref.k[2]) + ")";
    Write("ref.smb", {"SPGR " + ref.symbol, "KVEC " + std::to_string(ref.k[0]) + " " +
                                                std::to_string(ref.k[1]) + " " +
                                                std::to_string(ref.k[2]) + " XX"});
    ASSERT_EQ(Run("ref"), 0) << what;
    Listed_Irreps listed;
    std::string why;
    ASSERT_TRUE(Read_Listed_Irreps(Lines("ref.qdl"), listed, why)) << what << ": " << why;
    ASSERT_EQ(listed.rot.size(), ref.rot.size()) << what;
    EXPECT_TRUE(Quendal_Test::Same_Characters(ref, listed.rot, listed.tr, listed.chars, 2e-4, why))
        << what << ": " << why;
  }
}

// The basis functions of an atom's whole orbit, irrep by irrep, against
// an independent count (gemmi and numpy:
// tools/representations/site_function_counts.py, the decomposition of the
// magnetic or mechanical representation of the orbit under G_k; the same
// counts come from spglib's operators and the character table of G_k made
// a finite group: tools/representations/check_site_function_counts.py):
// the run splits the orbit into the sub-orbits of G_k, and d times the
// multiplicities of GAMMA over all of them, as well as the basis functions
// the block file gives each irrep, add up to the count, every sub-orbit
// analysed (twelve at a line of P m -3 m, where each of the four irreps
// has 36 functions, 48 at its general point).
TEST_F(Quendal_Run, Basis_Functions_Of_A_Whole_Orbit_Have_The_Independent_Count) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/site_function_counts.txt");
  ASSERT_TRUE(in) << "no site_function_counts.txt";
  int cases = 0;
  for (std::string word; in >> word;) {
    ASSERT_EQ(word, "CASE");
    std::string head;
    std::getline(in, head);
    std::vector<std::string> parts;
    std::istringstream split(head.substr(1));
    for (std::string p; std::getline(split, p, '|');) parts.push_back(p);
    ASSERT_EQ(parts.size(), 4u) << head;
    Quendal_Test::Reference_Case ref;
    ref.symbol = parts[0];
    std::istringstream(parts[1]) >> ref.k[0] >> ref.k[1] >> ref.k[2];
    int atoms = 0, m = 0;
    const int n = Quendal_Test::Read_Operators(in, ref);
    in >> word >> atoms >> word >> m;
    std::vector<int> count(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
      in >> count[static_cast<std::size_t>(j)];
      std::vector<Quendal_Test::Cx> chi(static_cast<std::size_t>(n));
      for (auto& z : chi) {
        double re = 0, im = 0;
        in >> re >> im;
        z = {re, im};
      }
      ref.chars.push_back(chi);
    }
    ++cases;
    SCOPED_TRACE(head);
    Write("c.smb", {"TITLE whole orbit", "SPGR " + parts[0], "KVEC " + parts[1], "BASIR " + parts[3],
                    "ATOM A A " + parts[2]});
    ASSERT_EQ(Run("c"), 0);
    const auto qdl = Lines("c.qdl");
    Listed_Irreps listed;
    std::string why;
    ASSERT_TRUE(Read_Listed_Irreps(qdl, listed, why)) << why;
    std::vector<std::size_t> irrep_of;
    ASSERT_TRUE(Quendal_Test::Match_Characters(ref, listed.rot, listed.tr, listed.chars, 2e-4, irrep_of, why))
        << why;
    // "-> GAMMA(Magnetic):   3 Irep_k( 1) + 1 Irep_k( 3)", one line a site.
    std::vector<int> held(static_cast<std::size_t>(m), 0);
    int sites = 0, listed_atoms = 0;
    for (const std::string& l : qdl) {
      if (l.rfind(" -> A", 0) == 0 && l.find("_") != std::string::npos) ++listed_atoms;
      const auto at = l.find(parts[3] == "AXIAL" ? "GAMMA(Magnetic):" : "GAMMA(Mechanic):");
      if (at == std::string::npos) continue;
      ++sites;
      std::istringstream terms(l.substr(at + 16));
      for (std::string term; std::getline(terms, term, '+');) {
        int times = 0, j = 0;
        ASSERT_EQ(std::sscanf(term.c_str(), " %d Irep_k( %d)", &times, &j), 2) << l;
        ASSERT_GE(j, 1) << l;
        ASSERT_LE(j, m) << l;
        const std::size_t r = irrep_of[static_cast<std::size_t>(j - 1)];
        held[r] += times * static_cast<int>(std::lround(ref.chars[r][0].real()));
      }
    }
    // " => Basis functions of Representation IRrep( 1) ...", then
    // "    Number of basis functions:  3", one pair a site and irrep.
    std::vector<int> functions(static_cast<std::size_t>(m), 0);
    std::size_t irrep = 0;
    for (const std::string& l : Lines("c.zk")) {
      int j = 0, number = 0;
      if (std::sscanf(l.c_str(), " => Basis functions of Representation IRrep( %d)", &j) == 1) {
        ASSERT_GE(j, 1) << l;
        ASSERT_LE(j, m) << l;
        irrep = irrep_of[static_cast<std::size_t>(j - 1)];
      } else if (std::sscanf(l.c_str(), " Number of basis functions: %d", &number) == 1) {
        functions[irrep] += number;
      }
    }
    EXPECT_EQ(listed_atoms, atoms);
    EXPECT_GE(sites, 1);
    EXPECT_EQ(held, count);
    EXPECT_EQ(functions, count);
  }
  EXPECT_EQ(cases, 10);
}

TEST_F(Quendal_Run, Read_Path_Builds_The_Group_As_The_Computed_Path) {
  // A standard symbol by its standard generators, another by its
  // Hermann-Mauguin symbol; neither is taken as a Hall symbol.
  struct Case {
    std::string symbol, setting;
  };
  for (const Case& c : {Case{"P 21/c", "Generated from explicit IT generators"},
                        Case{"P 1 21/n 1", "IT (Generated from Hermann-Mauguin symbol)"}}) {
    Write("g.smb", {"SPGR " + c.symbol, "LITTLE_GROUP 1 1 1", "SG_SYMM: x,y,z", "IRREPR#1  1", "KVEC 0 0 0"});
    ASSERT_EQ(Run("g"), 0) << c.symbol;
    const auto qdl = Lines("g.qdl");
    EXPECT_TRUE(Has(qdl, " =>  Number of Space group:  14")) << c.symbol;
    EXPECT_TRUE(Has(qdl, "Setting Type: " + c.setting)) << c.symbol;
    EXPECT_TRUE(Has(qdl, " => Number of generators of space group:   2")) << c.symbol;
  }
}

// Elements too small to list but "0": the leading blank follows the signs
// of the parts however small they are, so that a row's columns line up
// with those of its neighbours.
TEST_F(Quendal_Run, Tiny_Elements_Keep_The_Blank_Their_Signs_Give) {
  struct Case {
    std::string phase, row;
  };
  const std::vector<Case> cases = {
      {"0.4", "                      0 "},  // Re < 0, Im > 0, both near zero
      {"0.6", "                     0 "},   // Re < 0, Im < 0
      {"0.1", "                      0 "},  // Re > 0, Im > 0
  };
  std::vector<std::string> smb = {"SPGR P 1", "LITTLE_GROUP 1 3 -1 -1 -1", "SG_SYMM: x,y,z"};
  for (const Case& c : cases) smb.insert(smb.end(), {"IRREPR#1  0.0008", "IRREPP#1  " + c.phase});
  smb.push_back("KVEC 0 0 0 GM");
  Write("t.smb", smb);
  ASSERT_EQ(Run("t"), 0);
  const auto qdl = Lines("t.qdl");
  for (std::size_t j = 0; j < cases.size(); ++j) {
    const std::string head = "    Matrix of IRrep( " + std::to_string(j + 1) + "):";
    const auto at = std::find(qdl.begin(), qdl.end(), head);
    ASSERT_NE(at, qdl.end()) << head;
    ASSERT_NE(at + 1, qdl.end()) << head;
    EXPECT_EQ(*(at + 1), cases[j].row) << "phase " << cases[j].phase;
  }
}

TEST_F(Quendal_Run, Computed_Irreps_Written_As_A_Block_Read_Back_The_Same) {
  struct Case {
    std::string symbol;
    Quendal::Real_Vector3 k;
    std::string kline;
  };
  const std::vector<Case> cases = {
      {"P 21/c", {0, 0, 0.5f}, "KVEC 0 0 0.5 Z"},
      {"P 63/m m c", {1.0f / 3, 1.0f / 3, 0}, "KVEC 0.333333 0.333333 0 K"},
      {"P 42/m n m", {0.5f, 0.5f, 0.5f}, "KVEC 0.5 0.5 0.5 A"},
      {"F m -3 m", {0.5f, 0.5f, 0.5f}, "KVEC 0.5 0.5 0.5 L"},
  };
  for (const Case& c : cases) {
    Write("computed.smb", {"SPGR " + c.symbol, c.kline});
    ASSERT_EQ(Run("computed"), 0);
    ORBX_Numerics::Set_Comparison_Tolerance(0.001f);
    Quendal::Little_Group_State state;
    std::string message;
    bool ok = false;
    Text_Math_Test_Support::Written_Lines([&](int u) {
      ok = Quendal::Little_Group_Generators(u, c.k, 0, "  ", {c.symbol, false, c.symbol}, 0, state, message);
    });
    ASSERT_TRUE(ok) << message;
    std::vector<std::string> smb{"SPGR " + c.symbol};
    for (const std::string& l : Quendal::Little_Group_Block(state.Store)) smb.push_back(l);
    smb.push_back(c.kline);
    Write("back.smb", smb);
    ASSERT_EQ(Run("back"), 0);
    const auto computed = From(Lines("computed.qdl"), " => Number of elements of G_k");
    ASSERT_FALSE(computed.empty());
    EXPECT_EQ(From(Lines("back.qdl"), " => Number of elements of G_k"), computed) << c.symbol;
  }
}

TEST_F(Quendal_Run, Stops_With_A_Message_In_Its_Files) {
  struct Case {
    std::vector<std::string> smb;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {{"TITLE no group", "KVEC 0 0 0"},
       {" => No information on space group is given, please provide SPGR/GEN before KVEC !",
        " => (KVEC at line 2 of file bad.smb)"}},
      {{"SPGR P 1", "LITTLE_GROUP 1 1 2", "SG_SYMM: x,y,z", "IRREPR#1  1 0 zero 1", "KVEC 0 0 0"},
       {" => Error reading line 4 of file bad.smb"}},
      {{"SPGR P 1", "KVEC 0 0"}, {" => Error reading line 2 of file bad.smb"}},
      // A component the listings could not show is not taken for another.
      {{"SPGR P m -3 m", "KVEC 1e30 0 0.5", "ATOM Fe1 Fe 0 0 0"},
       {" => Error reading line 2 of file bad.smb: a component of the propagation vector not "
        "between -10 and 10: KVEC 1e30 0 0.5"}},
      {{"SPGR P 1", "KVEC 0 -10 0"}, {" => Error reading line 2 of file bad.smb"}},
      {{"TITLE gen", "GEN -x+1/5,-y,z", "KVEC 0 0 0"},
       {"not a multiple of 1/24: -x+1/5,-y,z", " => (GEN at line 2 of file bad.smb)"}},
      // The line blamed for a group that cannot be built is the one that
      // gave it, not the propagation vector after it.
      {{"TITLE q", "SPGR Q 9 9", "KVEC 0 0 0"},
       {"The space group cannot be built from: Q 9 9", "is neither a tabulated space-group symbol",
        " => (SPGR at line 2 of file bad.smb)"}},
      {{"SPGR P 1"}, {" => Calculation of IRreps omitted ... no KVEC keyword given! "}},
  };
  for (const Case& c : cases) {
    Write("bad.smb", c.smb);
    EXPECT_NE(Run("bad"), 0) << c.smb.back();
    const auto qdl = Lines("bad.qdl");
    const auto term = Terminal();
    for (const std::string& m : c.messages) {
      EXPECT_TRUE(Has(qdl, m)) << m;
      EXPECT_TRUE(Has(term, m)) << m;
    }
    EXPECT_FALSE(Has(term, "IBRAVL")) << c.smb.back();
  }
}

// A run that ends without sites (no KVEC, or no atoms) replaces the
// outputs of an earlier run together: the block file then holds its head
// alone.
TEST_F(Quendal_Run, A_Run_Without_Sites_Leaves_The_Head_Of_The_Block_File) {
  const std::vector<std::string> head = {"   -------------------------------",
                                         "   Output of Quendal for Kestrano",
                                         "   -------------------------------",
                                         "   The group of lines starting with the symbol of space groups and ",
                                         "   finishing with the last keyword BASI, may be pasted into the PCR file",
                                         "  "};
  struct Case {
    std::vector<std::string> smb;
    bool normal_end;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"TITLE x", "SPGR P 1"}, false, " => Calculation of IRreps omitted ... no KVEC keyword given! "},
      {{"TITLE x", "SPGR P 1", "KVEC 0 0 0 GM"}, true,
       " => Calculation of basis functions omitted ... no ATOM keywords given! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.smb.back());
    Write("nk.zk", {"old"});
    Write("nk.qdl", {"old"});
    Write("nk.smb", c.smb);
    EXPECT_EQ(Run("nk") == 0, c.normal_end);
    EXPECT_EQ(Lines("nk.zk"), head);
    EXPECT_TRUE(Has(Lines("nk.qdl"), c.message));
    EXPECT_EQ(Has(Terminal(), " => Normal End ... Results in file: nk.qdl"), c.normal_end);
  }
}

// The label of k is the last two characters of the KVEC line, as the
// listing shows it wherever it names the point.
TEST_F(Quendal_Run, The_Label_Of_k_Is_The_End_Of_Its_Line) {
  struct Case {
    std::string kvec;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"kvec 0.5 0 0.5 X", " X"},
      {"KVEC 0 0 0.5 GM  ", "GM"},
      {"KVEC   0.0000  0.0000  0.5000", "00"},
      {"KVEC 0.5,0,0.5,LD", "LD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kvec);
    Write("k.smb", {"SPGR P 21/c", c.kvec});
    EXPECT_EQ(Run("k"), 0);
    const auto qdl = Lines("k.qdl");
    for (const std::string& line : {" => BZ-point labelled as " + c.label,
                                    " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + c.label})
      EXPECT_NE(std::find(qdl.begin(), qdl.end(), line), qdl.end()) << "[" << line << "]";
  }
}

TEST_F(Quendal_Run, Input_Codes) {
  Write("abc.smb", {"SPGR P 1", "KVEC 0 0 0"});
  EXPECT_EQ(Run("abc.smb"), 0);
  EXPECT_TRUE(fs::exists(dir_ / "abc.qdl"));
  EXPECT_TRUE(fs::exists(dir_ / "abc.zk"));
  fs::remove(dir_ / "abc.qdl");
  EXPECT_EQ(Run("abc!a comment"), 0);
  EXPECT_TRUE(fs::exists(dir_ / "abc.qdl"));
  // A .cfl file of the same code is read first.
  Write("abc.cfl", {"TITLE from the cfl", "SPGR P 1", "KVEC 0 0 0"});
  EXPECT_EQ(Run("abc"), 0);
  EXPECT_TRUE(Has(Lines("abc.qdl"), " => Title:from the cfl"));
  // A code without a file: the message naming it, and the outputs of an
  // earlier run as they were.
  Write("none.qdl", {"an earlier listing"});
  Write("none.zk", {"an earlier block"});
  EXPECT_NE(Run("none"), 0);
  EXPECT_TRUE(Has(Terminal(), "  => Error opening the input file of code: none"));
  EXPECT_TRUE(Has(Terminal(), "  => The file none.smb does not exist"));
  EXPECT_EQ(Lines("none.qdl"), std::vector<std::string>{"an earlier listing"});
  EXPECT_EQ(Lines("none.zk"), std::vector<std::string>{"an earlier block"});
  // The extension is cut in the file's own name, and the outputs go beside
  // the input.
  fs::create_directories(dir_ / "sub.v2");
  Write("sub.v2/x", {"SPGR P 1", "KVEC 0 0 0"});
  Write("sub.v2/y.smb", {"SPGR P 1", "KVEC 0 0 0"});
  EXPECT_EQ(Run("sub.v2/x"), 1);  // "sub.v2/x.smb" does not exist
  EXPECT_TRUE(Has(Terminal(), "  => The file sub.v2/x.smb does not exist"));
  EXPECT_EQ(Run("sub.v2/y"), 0);
  EXPECT_TRUE(fs::exists(dir_ / "sub.v2" / "y.qdl"));
  EXPECT_TRUE(fs::exists(dir_ / "sub.v2" / "y.zk"));
  EXPECT_FALSE(fs::exists(dir_ / "sub.qdl"));
  EXPECT_FALSE(fs::exists(dir_ / ".qdl"));
  // A listing that cannot be written: the run says which and why, exit 1.
  fs::create_directory(dir_ / "folder.qdl");
  Write("folder.smb", {"SPGR P 1", "KVEC 0 0 0"});
  EXPECT_EQ(Run("folder"), 1);
  EXPECT_TRUE(Has(Terminal(), "folder.qdl"));
  EXPECT_FALSE(Has(Terminal(), " => Normal End"));
  EXPECT_FALSE(fs::exists(dir_ / "folder.zk"));
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace

namespace {

// The lines of `lines` that begin with `head`.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> r;
  for (const auto& l : lines)
    if (l.rfind(head, 0) == 0) r.push_back(l);
  return r;
}

TEST_F(Quendal_Run, Sites_Their_Atoms_And_Their_Blocks) {
  // Inversion without and with CEL; a site whose GAMMA holds irrep 2 only
  // gets its atom list before that irrep's section and none for irrep 1.
  Write("a.smb", {"SPGR P -1", "KVEC 0 0 0", "ATOM Fe Fe 0.1 0.2 0.3", "ATOM Co Co 0 0 0"});
  Write("b.smb", {"SPGR P -1", "KVEC 0 0 0", "BASIR CEL", "ATOM Fe Fe 0.1 0.2 0.3", "ATOM Co Co 0 0 0"});
  ASSERT_EQ(Run("a"), 0);
  ASSERT_EQ(Run("b"), 0);
  const auto a = Lines("a.zk"), b = Lines("b.zk");
  EXPECT_TRUE(Has(a, " -> Fe_2    :  -0.1000 -0.2000 -0.3000  : (-x,-y,-z)" + std::string(50, ' ')));
  EXPECT_TRUE(Has(b, " -> Fe_2    :   0.9000  0.8000  0.7000  : (-x,-y,-z) + (1,1,1)" + std::string(38, ' ')));
  EXPECT_TRUE(Has(b, "SYMM -x+1,-y+1,-z+1"));
  const auto co = From(b, "                 X       Y       Z           for site:  2");
  ASSERT_GE(co.size(), 4u);
  EXPECT_EQ(co[3], " => Basis functions of Representation IRrep( 2) of dimension  1 contained 3 times in GAMMA");
  EXPECT_EQ(Starting(co, " => Basis functions of Representation").size(), 1u);
  EXPECT_TRUE(Has(Lines("b.qdl"), "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  "));

  // A general k splits the orbit of a general position in two sites.
  Write("c.smb", {"SPGR P 21/c", "KVEC 0.123 0 0", "BASIR AXIAL", "ATOM Fe Fe 0.1 0.2 0.3"});
  ASSERT_EQ(Run("c"), 0);
  const auto c = Lines("c.qdl");
  EXPECT_TRUE(Has(c, "   -> The atom site: Fe    is split in  2 orbits"));
  EXPECT_TRUE(Has(c, "   -> The total number of sites has been increased consequently"));
  EXPECT_TRUE(Has(c, " => No. of sites:    2"));
  EXPECT_TRUE(Has(c, " -> Fe2_1   :"));
  EXPECT_TRUE(Has(c, "       We consider only the propagation vector pair (k,-k) with k = ( 0.12300, 0.00000, 0.00000)"));

  // k = (1/2,0,1/2): the sign rule of the moments and the counts line of
  // a site of two atoms with six functions.
  Write("d.smb", {"SPGR P 21/c", "KVEC 0.5 0 0.5", "BASIR AXIAL", "ATOM Co Co 0 0 0"});
  ASSERT_EQ(Run("d"), 0);
  EXPECT_TRUE(Has(Lines("d.qdl"), "m(L,j) = Sk(j)(-1)^{1 L1 + 0 L2 + 1 L3 }"));
  EXPECT_TRUE(Has(Lines("d.qdl"), " -> GAMMA(Magnetic):   3 Irep_k( 1)"));
  EXPECT_EQ(Starting(Lines("d.zk"), "     2     1     1    -1     6").size(), 1u);

  // Forty-eight atoms of a general position: the tenth is Cu_10.
  Write("e.smb", {"SPGR P m -3 m", "KVEC 0 0 0", "BASIR AXIAL", "ATOM Cu Cu 0.1 0.2 0.3"});
  ASSERT_EQ(Run("e"), 0);
  const auto e = Lines("e.zk");
  EXPECT_TRUE(Has(e, " -> Cu_10   :"));
  EXPECT_TRUE(Has(e, " -> Cu_48   :"));
  EXPECT_FALSE(Has(Terminal(), "Warning"));
}

TEST_F(Quendal_Run, Sites_That_Stop_Or_Overflow) {
  // Atoms of a SUBL block that are not one orbit of G_k.
  Write("s.smb", {"SPGR P -1", "KVEC 0 0 0", "SUBL Fe 2", "POS 0 0 0", "POS 0.5 0.5 0.5"});
  EXPECT_NE(Run("s"), 0);
  const auto s = Lines("s.qdl");
  EXPECT_TRUE(Has(s, " Fatal error: analysis for site  1"));
  EXPECT_TRUE(Has(s, " => The atom at (  0.5000  0.5000  0.5000) does not belong to the same sublattice as that of (  0.0000  0.0000  0.0000)"));
  EXPECT_TRUE(Has(Terminal(), " => The program has finished with errors!"));

  // A SUBL block that leaves out an atom of the orbit (the image of the
  // first atom by the c glide of P 21/c) stops the run naming it, before
  // any GAMMA is made.
  Write("m.smb", {"SPGR P 21/c", "KVEC 0 0 0", "BASIR AXIAL", "SUBL Fe 3", "At   0.1 0.2 0.3",
                  "At   0.9 0.7 0.2", "At   0.9 0.8 0.7"});
  EXPECT_NE(Run("m"), 0);
  const std::string missing =
      " => The atom at (  0.1000  0.3000  0.8000), the image of Fe_1 (  0.1000  0.2000  0.3000) by "
      "x,-y+1/2,z+1/2, "
      "is missing from the SUBL block of Fe";
  EXPECT_TRUE(Has(Terminal(), missing));
  EXPECT_TRUE(Has(Terminal(), " => (SUBL at line 4 of file m.smb)"));
  EXPECT_TRUE(Has(Lines("m.qdl"), missing));
  EXPECT_FALSE(Has(Lines("m.qdl"), "GAMMA(Magnetic)"));

  // An orbit split into more sub-orbits than a one-digit suffix names:
  // every sub-orbit is a site, from the tenth on with two digits.
  Write("o.smb", {"SPGR P -1", "KVEC 0.1 0.2 0.3", "ATOM A A 0.1 0.2 0.3", "ATOM B B 0 0 0"});
  EXPECT_EQ(Run("o"), 0);
  const auto o = Lines("o.qdl");
  EXPECT_TRUE(Has(o, "   -> The atom site: A     is split in  2 orbits"));
  Write("p.smb", {"SPGR P m -3 m", "KVEC 0.1 0.2 0.3", "ATOM Abcde A 0.1 0.2 0.3"});
  EXPECT_EQ(Run("p"), 0);
  const auto p = Lines("p.qdl");
  EXPECT_TRUE(Has(p, "   -> The atom site: Abcde is split in 48 orbits"));
  EXPECT_TRUE(Has(p, " => No. of sites:   48"));
  for (const std::string name : {"Abcde_1 ", "Abcd9_1 ", "Abc10_1 ", "Abc48_1 "})
    EXPECT_TRUE(Has(p, " -> " + name + ":")) << name;
  EXPECT_FALSE(Has(Terminal(), "Warning"));

  // More sites than the table holds, from ATOM lines and from SUBL blocks.
  for (const bool subl : {false, true}) {
    std::vector<std::string> smb{"SPGR P 1", "KVEC 0 0 0"};
    for (int i = 0; i < 251; ++i) {
      const std::string x = std::to_string(0.001 * i);
      if (subl) {
        smb.push_back("SUBL A 1");
        smb.push_back("POS " + x + " 0 0");
      } else {
        smb.push_back("ATOM A A " + x + " 0 0");
      }
    }
    Write("t.smb", smb);
    EXPECT_EQ(Run("t"), 0);
    const auto t = Lines("t.qdl");
    EXPECT_TRUE(Has(t, " => Too many sites! Diminish the input number of atoms!")) << subl;
    EXPECT_TRUE(Has(t, " => The number of sites is limited to: 250")) << subl;
    EXPECT_TRUE(Has(Terminal(), " => Calculation of basis functions omitted ... too many atoms given! ")) << subl;
    EXPECT_EQ(Lines("t.zk").size(), 6u) << subl;
  }
}

// The sites are made from the whole file and a propagation vector takes
// the file's irreps block wherever it stands: ATOM and SUBL lines before
// KVEC or BASIR, BASIR last, the block after KVEC give the listing and the
// block file of the usual order.
TEST_F(Quendal_Run, Unusual_Orders_Of_The_Lines_Give_The_Usual_Analysis) {
  const std::vector<std::string> title{"TITLE P 21/c at (0,0,1/2)", "SPGR  P 21/c"},
      kvec{"KVEC   0.0000  0.0000  0.5000 Z"}, basir{"BASIR AXIAL CEL"},
      atoms{"ATOM Fe1 Fe 0.1 0.2 0.3", "SUBL Mn 2", "At   0.5 0.0 0.5", "At   0.5 0.5 0.0",
            "ATOM O1 O 0 0 0"};
  const std::vector<std::string> p1{"SPGR P -1"},
      block{"LITTLE_GROUP   2   2  1 -1", "SG_SYMM: x,y,z", "IRREPR#1   1", "IRREPR#2   1",
            "IRREPP#2   0", "SG_SYMM: -x,-y,-z", "IRREPR#1   1", "IRREPR#2   1", "IRREPP#2   0.5"},
      gamma{"KVEC 0 0 0 GM"}, axial{"BASIR AXIAL"}, one{"ATOM Cu1 Cu 0.1 0.2 0.3"};
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* what;
    std::vector<std::string> usual, unusual;
  };
  const Case cases[] = {
      {"the atoms first", join({title, kvec, basir, atoms}), join({title, atoms, kvec, basir})},
      {"between the group and k", join({title, kvec, basir, atoms}),
       join({title, basir, atoms, kvec})},
      {"BASIR last", join({title, kvec, basir, atoms}), join({title, kvec, atoms, basir})},
      {"the irreps block after k", join({p1, block, gamma, axial, one}),
       join({p1, gamma, block, one, axial})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("usual.smb", c.usual);
    ASSERT_EQ(Run("usual"), 0);
    Write("unusual.smb", c.unusual);
    ASSERT_EQ(Run("unusual"), 0);
    const auto want = Lines("usual.qdl"), got = Lines("unusual.qdl");
    EXPECT_TRUE(Has(want, "DATA ABOUT ATOMS"));
    // The listing echoes the block where it stands in the file.
    const std::string first = c.usual == join({p1, block, gamma, axial, one}) ? " => Propagation" : "";
    EXPECT_EQ(From(got, first), From(want, first));
    EXPECT_EQ(Lines("unusual.zk"), Lines("usual.zk"));
    EXPECT_GT(Lines("usual.zk").size(), 6u);
  }
}

// The listing of the site calculations: per operator its images, phases
// and returning vectors in groups of four atoms and its characters.
TEST_F(Quendal_Run, Site_Calculations_Are_Listed_Line_For_Line) {
  const std::string rule(80, '-');
  const std::vector<std::string> head = {
      "     CALCULATIONS FOR SITE : 1", "", std::string(80, '='),
      "       Sym.Op.     Atoms Numbers, phases and returning Vectors",
      "      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ", std::string(80, '=')};
  struct Case {
    const char* what;
    std::vector<std::string> smb;
    std::size_t from;  // the first line of `want` counted from the head
    std::vector<std::string> want;
  };
  // k = (1/2,0,0) is equivalent to -k: inversion sends the atom at
  // (1/2,0,0) onto itself by (1,0,0), cos(pi) = -1 gives the sign "-" and
  // -1 in the permutation character; the axial vector does not turn under
  // inversion, the polar one does.
  const std::vector<std::string> inversion = {
      " SYMM_K( 1): x,y,z                          :   1            ->  h1         ",
      "       Atoms:          1", "       Phase:          +", "      Vector:     0.0 0.0 0.0",
      "      Vector Representation: x,y,z", "      Ch(V):  3.0  Chr(P):  1.0  Chr(T):  3.0", rule,
      " SYMM_K( 2): -x,-y,-z                       :  -1            -> h25         ",
      "       Atoms:          1", "       Phase:          -", "      Vector:     1.0 0.0 0.0"};
  auto with = [](std::vector<std::string> v, std::initializer_list<std::string> more) {
    v.insert(v.end(), more);
    return v;
  };
  const std::string zeros4 = "      Vector:     0.0 0.0 0.0     0.0 0.0 0.0     0.0 0.0 0.0     0.0 0.0 0.0";
  const std::string phases4 = "       Phase:       0.0000          0.0000          0.0000          0.0000   ";
  const std::vector<std::string> axial =
      with(inversion, {"      Vector Representation: x,y,z",
                       "      Ch(V):  3.0  Chr(P): -1.0  Chr(T): -3.0", rule, ""});
  const std::vector<std::string> polar =
      with(inversion, {"      Vector Representation: -x,-y,-z",
                       "      Ch(V): -3.0  Chr(P): -1.0  Chr(T):  3.0", rule, ""});
  const Case cases[] = {
      {"axial, k equivalent to -k",
       {"SPGR P -1", "KVEC 0.5 0 0", "BASIR AXIAL", "ATOM Fe Fe 0.5 0 0"},
       0,
       axial},
      {"polar, k equivalent to -k",
       {"SPGR P -1", "KVEC 0.5 0 0", "BASIR POLAR", "ATOM Fe Fe 0.5 0 0"},
       0,
       polar},
      // The keyword is read in any case, its options only in capitals.
      {"axial in lower case",
       {"SPGR P -1", "KVEC 0.5 0 0", "basir axial", "ATOM Fe Fe 0.5 0 0"},
       0,
       polar},
      {"AXI alone", {"SPGR P -1", "KVEC 0.5 0 0", "Basir AXI", "ATOM Fe Fe 0.5 0 0"}, 0, axial},
      // Six atoms: a group of four and one of two, the later group's first
      // image in 13 columns; a general k writes the phases as numbers.
      {"six atoms, general k",
       {"SPGR P 6", "KVEC 0 0 0.3", "BASIR AXIAL", "ATOM Fe Fe 0.1 0.2 0.3"},
       10,
       {" SYMM_K( 2): -x,-y,z                        :   2 ( 0, 0, z) ->  h4         ",
        "       Atoms:          2               1               4               3", phases4, zeros4,
        "                       6               5", "       Phase:       0.0000          0.0000   ",
        "      Vector:     0.0 0.0 0.0     0.0 0.0 0.0", "      Vector Representation: -x,-y,z",
        "      Ch(V): -1.000 Chr(P):  0.000 Chi(P):  0.000 Chr(T): -0.000 Chi(T): -0.000", rule}},
      // The two-fold screw of I 41 with the centring sends both atoms of
      // (0,0,z) onto themselves by r = -(1/2,1/2,1/2): each adds
      // exp(-2 pi i k.r) = exp(0.3 pi i), 2 cos(0.3 pi) = 1.176 and
      // 2 sin(0.3 pi) = 1.618; the four-fold screws exchange the atoms.
      {"general k, atoms on themselves by a centring vector",
       {"SPGR I 41", "KVEC 0 0 0.3", "BASIR AXIAL", "ATOM Fe Fe 0 0 0.1"},
       7,
       {" SYMM_K( 2): -x+1/2,-y+1/2,z+1/2            :   2 ( 0, 0, z) ->  h4         ",
        "       Atoms:          1               2", "       Phase:      -0.1500         -0.1500   ",
        "      Vector:    -0.5-0.5-0.5    -0.5 0.5-0.5", "      Vector Representation: -x,-y,z",
        "      Ch(V): -1.000 Chr(P):  1.176 Chi(P):  1.618 Chr(T): -1.176 Chi(T): -1.618", rule,
        " SYMM_K( 3): -y,x+1/2,z+1/4                 :  4+ ( 0, 0, z) -> h14         ",
        "       Atoms:          2               1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("s.smb", c.smb);
    ASSERT_EQ(Run("s"), 0);
    const auto listing = Lines("s.qdl");
    const auto got = From(listing, head[0]);
    ASSERT_GE(got.size(), head.size() + c.from + c.want.size());
    // Two empty lines before the head.
    const auto at = static_cast<std::size_t>(listing.size() - got.size());
    ASSERT_GE(at, 2u);
    EXPECT_EQ(listing[at - 1], "");
    EXPECT_EQ(listing[at - 2], "");
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(got[i], head[i]) << "line " << i;
    for (std::size_t i = 0; i < c.want.size(); ++i)
      EXPECT_EQ(got[head.size() + c.from + i], c.want[i]) << "line " << head.size() + c.from + i;
    EXPECT_FALSE(Has(Terminal(), "Warning"));
  }
}

}  // namespace
