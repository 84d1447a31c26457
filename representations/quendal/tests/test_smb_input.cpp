// The reader of the .smb input: keywords, blocks and the messages that name
// the file and line.
#include <gtest/gtest.h>

#include "representations/quendal/smb_input.h"

namespace {

using namespace Quendal;

// The pointer returned refers into in.Items, so it is valid only while the Smb_Input lives. It is
// null when no item has the keyword, hence the ASSERT_NE on it before it is used.
const Smb_Item* First(const Smb_Input& in, Smb_Keyword k) {
  for (const Smb_Item& it : in.Items)
    if (it.Keyword == k) return &it;
  return nullptr;
}

TEST(Smb_Input, Kvector_Label_Is_The_End_Of_The_Line_And_k_Snaps) {
  struct Case {
    std::string line;
    Real_Vector3 k;
    std::string label;
  };
  // The label is the last two characters of the line once trailing blanks and tabs are dropped, so
  // DELTA gives "TA" and a lone X brings the blank before it. A component close to a simple
  // fraction snaps to it: 0.3333 becomes 1/3, while 0.3320, off by about 0.0013, stays as written.
  // Commas separate numbers as blanks do.
  const std::vector<Case> cases = {
      {"kvec 0.5 0 0.5 X", {0.5f, 0, 0.5f}, " X"},
      {"KVEC 0.3333 0 0 GM", {1.0f / 3, 0, 0}, "GM"},
      // Without a label the end of the last number stands for it.
      {"KVEC 0.3320 0 0", {0.332f, 0, 0}, " 0"},
      {"KVEC -0.6667,0.125, 0.0000", {-2.0f / 3, 0.125f, 0}, "00"},
      {"   KVEC 1 0 0 X  ", {1, 0, 0}, " X"},
      {"KVEC 0 0 0 GM\t", {0, 0, 0}, "GM"},
      {"KVEC 0 0 0 DELTA", {0, 0, 0}, "TA"},
  };
  for (const Case& c : cases) {
    const Smb_Input in = Read_Smb_Lines({"SPGR P 1", c.line}, "a.smb");
    ASSERT_TRUE(in.Ok) << in.Message;
    const Smb_Item* it = First(in, Smb_Keyword::Kvec);
    ASSERT_NE(it, nullptr) << c.line;
    // EXPECT_FLOAT_EQ allows only a few units in the last place, so an unsnapped 0.3333 would fail
    // against 1/3.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(it->Kvec[i], c.k[i]) << c.line;
    EXPECT_EQ(it->Kvec_Label, c.label) << c.line;
  }
}

TEST(Smb_Input, Keywords_Are_Whole_Words_In_Any_Case_And_Texts_Are_Read_Whole) {
  const std::string gens = "-x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2; x+1/2,y+1/2,-z+1/2";
  const Smb_Input in = Read_Smb_Lines({"! a comment", "TITL not a title", "title  A title",
                                       "gen " + gens, "basir AXIAL CEL", "# SPGR P 1"},
                                      "a.smb");
  ASSERT_TRUE(in.Ok);
  // Five lines give three items: the "!" and "#" lines are comments, and TITL is passed over
  // without failing the read, not taken as a short form of TITLE.
  ASSERT_EQ(in.Items.size(), 3u);
  EXPECT_EQ(in.Items[0].Keyword, Smb_Keyword::Title);
  EXPECT_EQ(in.Items[0].Text, "A title");
  EXPECT_EQ(in.Items[1].Text, gens);
  EXPECT_TRUE(in.Items[2].Axial);
  EXPECT_TRUE(in.Items[2].Keep_In_Cell);
  const Smb_Input polar = Read_Smb_Lines({"BASIR"}, "a.smb");
  EXPECT_FALSE(polar.Items[0].Axial);
}

TEST(Smb_Input, Basir_Options_Are_Found_Anywhere_On_The_Line_In_Capitals) {
  struct Case {
    std::string line;
    bool axial, cell;
  };
  // The keyword matches in any case, but the options are capital substrings: AXI is found inside
  // xAXIx and CEL inside CELL, while lower-case options leave both flags false.
  const std::vector<Case> cases = {
      {"BASIR AXIAL CEL", true, true},   {"BASIR AXI", true, false},
      {"BASIR POLAR CELL", false, true}, {"basir axial cel", false, false},
      {"BASIR Axial Cel", false, false}, {"BASIR xAXIx", true, false},
  };
  for (const Case& c : cases) {
    const Smb_Input in = Read_Smb_Lines({c.line}, "a.smb");
    ASSERT_EQ(in.Items.size(), 1u) << c.line;
    EXPECT_EQ(in.Items[0].Keyword, Smb_Keyword::Basir) << c.line;
    EXPECT_EQ(in.Items[0].Axial, c.axial) << c.line;
    EXPECT_EQ(in.Items[0].Keep_In_Cell, c.cell) << c.line;
  }
}

TEST(Smb_Input, Subl_Skips_Comment_Lines_Among_Its_Positions) {
  const Smb_Input in = Read_Smb_Lines({"SUBL Fe1 2", "! first", "At   0.1 0.2 0.3", "# second", "At   0.5 0.5 0.5",
                                       "ATOM O1 O 0.25 0.25 0.25"},
                                      "a.smb");
  ASSERT_TRUE(in.Ok) << in.Message;
  // Comment lines don't count towards the two positions SUBL announces. If they did, the second
  // position would be missed.
  ASSERT_EQ(in.Items.size(), 2u);
  ASSERT_EQ(in.Items[0].Atom.Positions.size(), 2u);
  EXPECT_FALSE(in.Items[0].Atom.Unreadable_Position);
  EXPECT_FLOAT_EQ(in.Items[0].Atom.Positions[1][0], 0.5f);
  EXPECT_EQ(in.Items[1].Atom.Name, "O1");
  const Smb_Input bad = Read_Smb_Lines({"SUBL Fe1 2", "At   0.1 zz", "At 0 0 0"}, "a.smb");
  // A bad position under SUBL doesn't fail the read; it only sets the flag on that atom.
  ASSERT_TRUE(bad.Ok);
  EXPECT_TRUE(bad.Items[0].Atom.Unreadable_Position);
}

TEST(Smb_Input, Irreps_Block_With_Signed_Dimensions) {
  // The header gives the operators, the irreps, then one dimension per irrep. A negative dimension
  // means that the irrep's moduli (IRREPR) are followed by a line of phases (IRREPP).
  const Smb_Input in = Read_Smb_Lines({"LITTLE_GROUP   2   2  1 -1", "SG_SYMM: x,y,z", "IRREPR#1  1",
                                       "IRREPR#2  1", "IRREPP#2  0", "SG_SYMM: -x+1/2,-y,z+1/2",
                                       "IRREPR#1  -1", "IRREPR#2  1", "IRREPP#2  0.25", "KVEC 0 0 0"},
                                      "b.smb");
  ASSERT_TRUE(in.Ok) << in.Message;
  ASSERT_EQ(in.Blocks.size(), 1u);
  const Smb_Irreps_Block& b = in.Blocks[0];
  EXPECT_FALSE(b.Full_Group);
  // One header plus two operators of four lines each (symmetry, IRREPR#1, IRREPR#2, IRREPP#2)
  // makes 9; the KVEC line ends the block and is read as an ordinary item.
  EXPECT_EQ(b.Line_Count, 9);
  EXPECT_EQ(b.Store.Irrep_Dimension, (std::vector<int>{1, 1}));
  EXPECT_EQ(b.Store.Irrep_Signed_Dimension, (std::vector<int>{1, -1}));
  // A real entry -1: modulus 1, phase 1/2.
  EXPECT_FLOAT_EQ(b.Store.Irrep_Modulus[0][1][0], 1.0f);
  // The indices are irrep, operator, matrix entry, all from zero, and phases are fractions of a
  // full turn.
  EXPECT_FLOAT_EQ(b.Store.Irrep_Phase[0][1][0], 0.5f);
  EXPECT_FLOAT_EQ(b.Store.Irrep_Phase[1][1][0], 0.25f);
  EXPECT_FLOAT_EQ(b.Store.Gk_Translation[1][2], 0.5f);
  EXPECT_EQ(b.Store.Gk_Name[1], "SYMM_K( 2)");
  ASSERT_NE(First(in, Smb_Keyword::Kvec), nullptr);
  // An operator longer than 20 characters is read whole.
  const Smb_Input longer = Read_Smb_Lines({"FULL_GROUP_IR 1 1 1", "SG_SYMM: x+1/2-1/2,y+1/3-1/3,z+1/4-1/4", "IRREPR#1  1"},
                                          "c.smb");
  ASSERT_TRUE(longer.Ok) << longer.Message;
  EXPECT_TRUE(longer.Blocks[0].Full_Group);
  // Cut at 20 characters, the operator would lose its whole z part. The shifts cancel only up to
  // rounding, so an absolute tolerance is used.
  for (float t : longer.Blocks[0].Store.Gk_Translation[0]) EXPECT_NEAR(t, 0.0f, 1e-6f);
}

TEST(Smb_Input, Unreadable_Lines_Name_The_File_And_Line) {
  struct Case {
    std::vector<std::string> lines;
    std::string words;
  };
  const std::vector<Case> cases = {
      {{"SPGR P 1", "KVEC 0.5 zero 0"}, "line 2 of file f.smb"},
      {{"LITTLE_GROUP 2"}, "line 1 of file f.smb"},
      {{"LITTLE_GROUP 49 1 1"}, "number of operators"},
      {{"LITTLE_GROUP 1 25 1"}, "number of irreps"},
      {{"LITTLE_GROUP 1 1 49"}, "irrep dimension"},
      {{"LITTLE_GROUP 1 1 2", "SG_SYMM: x,y,z", "IRREPR#1  1 0 0"}, "line 3 of file f.smb"},
      {{"LITTLE_GROUP 1 1 1", "SG_SYMM: x,q,z", "IRREPR#1  1"}, "line 2 of file f.smb"},
      {{"LITTLE_GROUP 2 1 1", "SG_SYMM: x,y,z", "IRREPR#1  1"}, "ends before operator 2"},
      {{"LITTLE_GROUP 1 1 -1", "SG_SYMM: x,y,z", "IRREPR#1  1"}, "ends before its matrices"},
      {{"LITTLE_GROUP 1 1 1", "SG_SYMM: x,y,z", "IRREPR#1  nan"}, "line 3"},
      {{"SUBL Fe 0"}, "number of atoms"},
      {{"ATOM Fe Fe 0 0"}, "three coordinates"},
  };
  for (const Case& c : cases) {
    const Smb_Input in = Read_Smb_Lines(c.lines, "f.smb");
    EXPECT_FALSE(in.Ok) << c.lines.back();
    EXPECT_NE(in.Message.find(c.words), std::string::npos) << in.Message;
  }
}

}  // namespace
