// Oculane's reader, reciprocal frame, plane list and layer ranges.
#include <gtest/gtest.h>

#include <iostream>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "reciprocal_viewer/oculane/tests/oculane_fixtures.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace {

namespace fs = std::filesystem;
using namespace Oculane;

// A scratch directory that the test works in.
class Scratch {
 public:
  // The relative names that the tests put in HKLFIL, REFFIL and similar lines resolve against the
  // current directory, so the process has to move into the scratch directory before anything is
  // read.
  Scratch() { fs::current_path(dir_.Path()); }
  // This body runs before dir_ is destroyed, so the process has already left the directory by
  // then. The error_code overload keeps a failed change from throwing out of the destructor.
  ~Scratch() {
    std::error_code ec;
    fs::current_path(previous_, ec);
  }
  void Write(const std::string& name, const std::string& text) const {
    Oculane_Fixtures::Write_File(dir_.Path(), name, text);
  }

 private:
  // Declared first because members are initialised in declaration order and before the constructor
  // body, so this captures the directory from before the move.
  fs::path previous_ = fs::current_path();
  Oculane_Fixtures::Scratch_Directory dir_;
};

// Reads the file as Open does, over a freshly reset state.
void Read(const std::string& name) {
  // The reset comes first so that nothing from an earlier reading enters this one, and so that the
  // name set next cannot be lost to it. Tests that want leftovers to survive call READ_INPUT_FILE
  // directly.
  INIT_GLOBAL_PARAMETERS();
  State().Input_File = name;
  READ_INPUT_FILE();
}

const std::string Cubic = "TITLE cubic test\nCELL 4.0 4.0 4.0 90 90 90\nSPGR P m -3 m\n";
// Cell, group and two atoms, which is enough for calculated intensities. With a = 5.64, the 200
// spacing is 2.82.
const std::string Salt =
    "CELL 5.64 5.64 5.64 90 90 90\nSPGR F m -3 m\n"
    "ATOM Na1 NA 0.0 0.0 0.0 0.6 1.0\nATOM Cl1 CL 0.5 0.5 0.5 0.8 1.0\n";

// ---- the reader's failures, each with its message --------------------------

struct Failure_Case {
  const char* name;
  // An empty text means that in.cfl is not written at all, which is how the case of the missing
  // input file is made.
  std::string input;
  // File name to contents. An entry with empty contents still creates an empty file, which gives a
  // different message from a name that has no entry.
  std::map<std::string, std::string> files;
  // Compared as a prefix, so the reader may append further detail to a message without breaking
  // the case.
  std::string message;
};

TEST(Oculane_Reader, EveryFailureShowsItsMessageAndSetsTheFlag) {
  // The angle cases also fix how many numbers a geometry code demands: two are too few for code 0,
  // three for code 1, five for code 2, and four for codes 3 and 4. The binary text passes its
  // length of 17 because the constructor would otherwise stop at the first zero byte. Its literal
  // is split after \x7f because the E that follows is a hex digit and would join the escape.
  const std::vector<Failure_Case> cases = {
      {"cell items",
       Cubic + "CELL 4 4 4 90 90\n",
       {},
       "The number of items for defining the Cell Parameters is wrong (file in.cfl, line 4)"},
      {"wave", Cubic + "WAVE 1.5 1.6\n", {}, "Error reading the Wavelength (file in.cfl, line 4)"},
      {"reflection file missing",
       Cubic + "HKLFIL none.hkl\n",
       {},
       "Reflection file not found. Please check it! (file none.hkl)"},
      {"reflection file empty",
       Cubic + "HKLFIL empty.hkl\n",
       {{"empty.hkl", ""}},
       "No lines could be read for empty.hkl"},
      {"spot file missing",
       Cubic + "REFFIL none.spt\n",
       {},
       "Reflection file not found. Please check it! (file none.spt)"},
      {"spot file empty",
       Cubic + "REFFIL empty.spt\n",
       {{"empty.spt", ""}},
       "No lines could be read for empty.spt"},
      {"spot file without spots",
       Cubic + "REFFIL c.spt\n",
       {{"c.spt", "! only\n! comments\n"}},
       "No valid reflections information could be read for c.spt"},
      {"detector distance",
       Cubic + "DETSAMP 1 2\n",
       {},
       "Error reading the Distance between Detector and Sample (file in.cfl, line 4)"},
      {"geometry",
       Cubic + "DIFGEOM 1 2\n",
       {},
       "Error reading the Diffractometer Geometry (file in.cfl, line 4)"},
      {"electron file missing",
       Cubic + "ELDFIL none.eld\n",
       {},
       "Electron diffraction file not found. Please check it!"},
      {"angles file missing",
       Cubic + "ANGFIL none.ang\n",
       {},
       "Reflection file not found. Please check it! (file none.ang)"},
      {"angles file empty",
       Cubic + "ANGFIL e.ang\n",
       {{"e.ang", ""}},
       "No lines could be read for e.ang"},
      {"angles without geometry",
       Cubic + "ANGFIL a.ang\n",
       {{"a.ang", "1 2 3\n"}},
       "Diffractometer Geometry not known!"},
      {"bisecting angles",
       Cubic + "DIFGEOM 0\nANGFIL a.ang\n",
       {{"a.ang", "1 2 3\n1 2\n"}},
       "Error reading the angles for (bisecting geometry) (file a.ang, line 2)"},
      {"4C+0D angles",
       Cubic + "DIFGEOM 1\nANGFIL a.ang\n",
       {{"a.ang", "1 2 3\n"}},
       "Error reading the angles for (4C+0D) (file a.ang, line 1)"},
      {"4C+2D angles",
       Cubic + "DIFGEOM 2\nANGFIL a.ang\n",
       {{"a.ang", "1 2 3 4 5\n"}},
       "Error reading the angles for (4C+2D) (file a.ang, line 1)"},
      {"NB+0D angles",
       Cubic + "DIFGEOM 3\nANGFIL a.ang\n",
       {{"a.ang", "1 2 3 4\n"}},
       "Error reading the angles for (NB+0D) (file a.ang, line 1)"},
      {"NB+2D angles",
       Cubic + "DIFGEOM 4\nANGFIL a.ang\n",
       {{"a.ang", "1 2 3 4\n"}},
       "Error reading the angles for (NB+2D) (file a.ang, line 1)"},
      {"d_min zero",
       Cubic + "D_MIN 0.0\n",
       {},
       "D_MIN must be a positive d-spacing (file in.cfl, line 4)"},
      {"d_min negative",
       Cubic + "DMIN -1\n",
       {},
       "D_MIN must be a positive d-spacing (file in.cfl, line 4)"},
      {"list too large", Salt + "D_MIN 0.005\n", {}, "Too many reflections for D_MIN"},
      {"input file missing", "", {}, "Input file not found: in.cfl"},
      {"binary file",
       std::string("TITLE x\n\x7f"
                   "ELF\x02\x01\0\0\n",
                   17),
       {},
       "binary data, not the text of an Oculane input file (file in.cfl, line 2)"},
      {"file of blank lines",
       "  \n\t\n\n",
       {},
       "an empty file, not an Oculane input file (file in.cfl)"},
  };
  for (const Failure_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case: a file left by an earlier one would otherwise satisfy the
    // cases that need it to be absent.
    Scratch scratch;
    if (!c.input.empty()) scratch.Write("in.cfl", c.input);
    for (const auto& [name, text] : c.files) scratch.Write(name, text);
    Read("in.cfl");
    EXPECT_TRUE(State().Input_Error);
    // substr clamps its length, so a message shorter than the expected one fails the comparison
    // instead of throwing.
    EXPECT_EQ(State().Input_Error_Message.substr(0, c.message.size()), c.message);
  }
}

// A caller cannot take an empty message as success; Input_Error is what tells a failure.
TEST(Oculane_Reader, ABlankFileNameFailsWithoutAMessage) {
  Read("");
  EXPECT_TRUE(State().Input_Error);
  EXPECT_EQ(State().Input_Error_Message, "");
}

// The reset after a failed reading (Close, or the next test) leaves no
// failure behind.
TEST(Oculane_Reader, TheResetClearsTheLastFailure) {
  Read("");
  // Stops here if the reading did not fail, since the reset would then have nothing to clear.
  ASSERT_TRUE(State().Input_Error);
  // Set by hand because the blank name fails with an empty message, and clearing an empty string
  // would prove nothing.
  State().Input_Error_Message = "left over";
  INIT_GLOBAL_PARAMETERS();
  EXPECT_FALSE(State().Input_Error);
  EXPECT_EQ(State().Input_Error_Message, "");
}

// ---- what a file sets ------------------------------------------------------

TEST(Oculane_Reader, CellsDLimitsAndWavelength) {
  Scratch scratch;
  scratch.Write("one.cfl", Cubic + "D_MIN 0.8\nLAMBDA 0.7 0.8\n");
  Read("one.cfl");
  ASSERT_FALSE(State().Input_Error) << State().Input_Error_Message;
  EXPECT_EQ(State().N_Cells, 1);
  EXPECT_EQ(State().Title, "cubic test");
  EXPECT_FLOAT_EQ(State().D_min, 0.8f);
  // The limits are plus and minus 1/D_MIN on each axis: 1/0.8 = 1.25.
  for (const auto& lim : State().XYZ_Limits) {
    EXPECT_FLOAT_EQ(lim[0], -1.25f);
    EXPECT_FLOAT_EQ(lim[1], 1.25f);
  }
  EXPECT_FLOAT_EQ(State().Wavelength, 0.7f);  // LAMBDA with two numbers takes the first
  // No DIFGEOM line was read, and -1 marks the geometry as unknown. Code 0 cannot serve for that,
  // because it is a valid geometry.
  EXPECT_EQ(State().Geometry_Code, -1);

  // Cubic brings a CELL line of its own, so this file has four of them, one more than is kept.
  scratch.Write("four.cfl",
                Cubic + "CELL 5 6 7 90 91 92\nCELL 8 9 10 90 90 120\nCELL 3 3 3 90 90 90\n");
  Read("four.cfl");
  ASSERT_FALSE(State().Input_Error) << State().Input_Error_Message;
  EXPECT_EQ(State().N_Cells, 3);  // the fourth line is ignored
  EXPECT_FLOAT_EQ(State().Cells[1].lengths[1], 6.0f);
  EXPECT_FLOAT_EQ(State().Cells[2].angles[2], 120.0f);
  // The surplus cell of 3 3 3 must not wrap round and overwrite the first one.
  EXPECT_FLOAT_EQ(State().Cells[0].lengths[0], 4.0f);
  // This file has no wavelength line, so the value is the default and not the 0.7 of the file
  // before.
  EXPECT_FLOAT_EQ(State().Wavelength, 1.54056f);

  scratch.Write("none.cfl", "SPGR P 1\n");
  Read("none.cfl");
  // A file without a cell is accepted, so code that uses Cells has to check N_Cells first.
  EXPECT_FALSE(State().Input_Error) << State().Input_Error_Message;
  EXPECT_EQ(State().N_Cells, 0);
}

TEST(Oculane_Reader, TheDetectorBlockAndItsDefaults) {
  Scratch scratch;
  // The block keyword is found despite its indent and capitals, and the comment line inside the
  // block does not end it. The second pixel count is unreadable, which also discards the good 1024
  // before it.
  scratch.Write("psd.cfl", Cubic +
                               "  PSD_DATA\n name_inst  Big Detector\n ! comment\n"
                               "nh_nv_pixels 1024 x\npixel_mm_hv  1.25 0.75\n");
  Read("psd.cfl");
  ASSERT_FALSE(State().Input_Error);
  EXPECT_EQ(State().Psd.Name_Inst, "Big Detector");
  EXPECT_EQ(State().Psd.Counts, (std::array<int, 3>{640, 256, 3}));  // the read error: defaults
  EXPECT_FLOAT_EQ(State().Psd.Values[4], 1.25f);
  EXPECT_FLOAT_EQ(State().Psd.Values[5], 0.75f);
  // No line of the block sets this value, so the default stands beside the two values that were
  // read.
  EXPECT_FLOAT_EQ(State().Psd.Values[2], 764.0f);
  // Other text on the line does not start a block.
  State().Psd = {};
  // With another word after the keyword no block opens, so the name_inst line that follows is not
  // taken as the instrument's name.
  scratch.Write("no.cfl", Cubic + "psd_data here\nname_inst X\n");
  Read("no.cfl");
  EXPECT_EQ(State().Psd.Name_Inst, "");
}

TEST(Oculane_Reader, AReflectionFileIsKeptAndItsFiveNumberLinesGetFcalc) {
  Scratch scratch;
  scratch.Write("salt.cfl", Salt + "HKLFIL salt.hkl\n");
  // Five numbers: F_calc from the atoms; six numbers: F_calc as given,
  // whichever line comes last.
  scratch.Write("salt.hkl",
                "2 0 0 10.0 1.0\n1 1 1 5.0 7.5 0.5\n2 2 0 8.0 0.8\n1 1 1 5.0 7.5 0.5\n");
  Read("salt.cfl");
  ASSERT_FALSE(State().Input_Error) << State().Input_Error_Message;
  const auto& obs = State().Obs_Reflections;
  // The repeated 1 1 1 stays as a separate entry: the list keeps the file's order and does not
  // merge duplicates.
  ASSERT_EQ(obs.NRef, 4);
  EXPECT_EQ(obs.Ref[0].H, (Int3{2, 0, 0}));
  EXPECT_FLOAT_EQ(obs.Ref[0].Fo, 10.0f);
  EXPECT_FLOAT_EQ(obs.Ref[0].SFo, 1.0f);
  // A coarse bound is enough here, as it only has to tell a value computed from the atoms from an
  // Fc left at zero.
  EXPECT_GT(obs.Ref[0].Fc, 100.0f);  // |F|^2 of 200 of NaCl
  // Six numbers carry their own Fc, and the atoms do not replace it although they could supply
  // one.
  EXPECT_FLOAT_EQ(obs.Ref[1].Fc, 7.5f);
  EXPECT_FLOAT_EQ(obs.Ref[1].SFo, 0.5f);
  EXPECT_GT(obs.Ref[2].Fc, 100.0f);
  // The spacing of 200 is 5.64/2 = 2.82, so s = 1/(2 × 2.82) = 1/5.64.
  EXPECT_NEAR(obs.Ref[0].S, 1.0f / 5.64f, 1e-6f);  // s = 1/(2d) of 200
}

// The meaning of the fifth number depends on how many there are: it is SFo in a line of five and
// Fc in a line of six, where SFo moves to sixth place. Without atoms, a line of five leaves Fc at
// zero.
TEST(Oculane_Reader, OnlyFiveOrSixNumberLinesGiveIndicesAndIntensities) {
  Scratch scratch;
  scratch.Write("c.cfl", Cubic + "HKLFIL c.hkl\n");
  // Lines of four, three, two and no numbers keep their entry's indices and
  // intensities zero; its s is that of the integers the line starts with.
  struct Line {
    const char* text;
    Int3 h;
    float fo, fc, sfo, s;
  };
  // Each s follows from a = 4 as sqrt(h²+k²+l²)/8. For "3 1 1" that is sqrt(11)/8 = 0.4145781, and
  // "0 2" counts as 0 2 0 and gives 2/8 = 0.25. An entry can therefore have an s that does not
  // belong to its zero indices.
  const std::vector<Line> lines = {
      {"2 0 0 5", {0, 0, 0}, 0, 0, 0, 0.25f},
      {"1 1 0 10.0 1.0", {1, 1, 0}, 10, 0, 1, 0.1767767f},
      {"3 1 1", {0, 0, 0}, 0, 0, 0, 0.4145781f},
      {"0 2", {0, 0, 0}, 0, 0, 0, 0.25f},
      {"! a comment", {0, 0, 0}, 0, 0, 0, 0.0f},
      {"0 0 1 4.0 3.0 0.5", {0, 0, 1}, 4, 3, 0.5f, 0.125f},
  };
  std::string text;
  for (const Line& l : lines) text += std::string(l.text) + "\n";
  scratch.Write("c.hkl", text);
  Read("c.cfl");
  ASSERT_FALSE(State().Input_Error) << State().Input_Error_Message;
  const auto& obs = State().Obs_Reflections;
  // Each line makes an entry, the comment included, so entry i always matches line i in the loop
  // below.
  ASSERT_EQ(obs.NRef, static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].text);
    const auto& e = obs.Ref[i];
    EXPECT_EQ(e.H, lines[i].h);
    EXPECT_FLOAT_EQ(e.Fo, lines[i].fo);
    EXPECT_FLOAT_EQ(e.Fc, lines[i].fc);
    EXPECT_FLOAT_EQ(e.SFo, lines[i].sfo);
    EXPECT_NEAR(e.S, lines[i].s, 1e-6f);
  }
}

TEST(Oculane_Reader, AtomsWithoutAReflectionFileGenerateTheList) {
  Scratch scratch;
  scratch.Write("salt.cfl", Salt + "D_MIN 1.5\n");
  Read("salt.cfl");
  ASSERT_FALSE(State().Input_Error) << State().Input_Error_Message;
  const auto& obs = State().Obs_Reflections;
  // Guards the loop that follows, which would pass without checking anything on an empty list.
  ASSERT_GT(obs.NRef, 10);
  float smax = 0.0f;
  for (int i = 0; i < obs.NRef; ++i) {
    // Two even sums are enough: if h+k and k+l are even, h+l is even too. Negative indices do no
    // harm, because an odd sum then leaves -1, which is also not 0.
    const Int3& h = obs.Ref[static_cast<std::size_t>(i)].H;
    // F-centred: mixed parities are absent and never generated.
    EXPECT_TRUE((h[0] + h[1]) % 2 == 0 && (h[1] + h[2]) % 2 == 0);
    smax = std::max(smax, obs.Ref[static_cast<std::size_t>(i)].S);
    EXPECT_GT(obs.Ref[static_cast<std::size_t>(i)].Fc, 0.0f);
  }
  EXPECT_LE(smax, 1.0f / 1.5f + 1e-6f);
  // Without atoms nothing is generated.
  scratch.Write("cubic.cfl", Cubic);
  Read("cubic.cfl");
  // The atoms of the file before are gone through the reset in Read, so none are left to generate
  // from.
  EXPECT_EQ(State().Obs_Reflections.NRef, 0);
}

TEST(Oculane_Reader, AnAnglesFileTakesTheReflectionFileNameAndTheSpotCount) {
  Scratch scratch;
  scratch.Write("m.cfl", Cubic + "HKLFIL r.hkl\nREFFIL s.spt\nDIFGEOM 2\nANGFIL a.ang\n");
  scratch.Write("r.hkl", "1 0 0 3.0 0.1\n");
  // Two usable spots: the first line is a comment, and the last has three numbers where a spot
  // needs a fourth for its intensity.
  scratch.Write("s.spt", "! spots\n0.5 0 0 100\n1 0 0 200\n1 1 0\n");
  scratch.Write("a.ang", "1 2 3 4 5 6\n7 8 9 10 11 12\n9 9 9 9 9 9\n");
  Read("m.cfl");
  ASSERT_FALSE(State().Input_Error) << State().Input_Error_Message;
  // One counter serves the spots and the angle records: the angles file's
  // lines replace the spot count, and its name the reflection file's.
  EXPECT_EQ(State().N_Spots, 3);
  EXPECT_EQ(State().Hkl_File, "a.ang");
  EXPECT_EQ(State().Spot_File, "s.spt");
  // The spot list itself is not resized to the angles file, so N_Spots (3) can exceed its size
  // (2). A loop over Spot_List must not run to N_Spots alone.
  ASSERT_EQ(State().Spot_List.size(), 2u);
  EXPECT_FLOAT_EQ(State().Spot_List[0][0], 0.5f);
  // The intensity, fourth on the line, is stored at index 6 of the record.
  EXPECT_FLOAT_EQ(State().Spot_List[1][6], 200.0f);
  ASSERT_EQ(State().Angle_Records.size(), 3u);
  EXPECT_TRUE(State().Angles_Data);
  // 4C+2D: the six numbers at positions 1, 3, 4, 5, 6, 7.
  const std::array<float, 10> first{1, 0, 2, 3, 4, 5, 6, 0, 0, 0};
  EXPECT_EQ(State().Angle_Records[0], first);
  // The 3D points come from every angle record, and the contour spots stop
  // at the two records the spot list holds.
  REFLEC_ANG_3D();
  EXPECT_EQ(State().N_Points_3D, 3);
  State().View_Axis = 3;
  // The smaller of the two sizes decides: three records counted, two spots held.
  EXPECT_EQ(Contour_Spots({1, 0, 0}).size(), 2u);

  // Fewer angle lines than spots: the count is the angles file's.
  scratch.Write("s.spt", "0.5 0 0 100\n1 0 0 200\n1.1 0 0 300\n");
  scratch.Write("a.ang", "1 2 3 4 5 6\n");
  Read("m.cfl");
  ASSERT_FALSE(State().Input_Error) << State().Input_Error_Message;
  EXPECT_EQ(State().N_Spots, 1);
  EXPECT_EQ(State().Spot_List.size(), 3u);
  EXPECT_EQ(State().Angle_Records.size(), 1u);
  State().View_Axis = 3;
  EXPECT_EQ(Contour_Spots({1, 0, 0}).size(), 1u);
  REFLEC_ANG_3D();
  EXPECT_EQ(State().N_Points_3D, 1);

  // Planes and angles together: no angle is read, yet the count is set.
  scratch.Write("e.cfl", Cubic + "ELDFIL e.eld\nANGFIL a.ang\n");
  scratch.Write("e.eld", "0.2 0.3 90\n");
  scratch.Write("a.ang", "1 2 3\n4 5 6\n");
  Read("e.cfl");
  ASSERT_FALSE(State().Input_Error) << State().Input_Error_Message;
  EXPECT_EQ(State().Geometry_Code, 5);
  EXPECT_EQ(State().N_Spots, 2);
  EXPECT_EQ(State().Hkl_File, "a.ang");
  EXPECT_TRUE(State().Angles_Data);
  // The records exist, one for each line, but stay zero: a nonzero N_Spots does not prove that
  // angles were read.
  EXPECT_EQ(State().Angle_Records[1], (std::array<float, 10>{}));
}

// What the reader leaves of an input file, as text.
std::string Read_State() {
  std::ostringstream o;
  o.precision(7);
  const auto& st = State();
  // The error flag goes first, so that a reading that fails differs from one that succeeds even if
  // all else agrees.
  o << st.Input_Error << ' ' << st.Title << '|' << st.Radiation << '|' << st.Laue_Class << '|'
    << st.D_min << ' ' << st.D_max << ' ' << st.Wavelength << ' ' << st.Geometry_Code << ' '
    << st.Detector_Distance << '|' << st.Hkl_File << '|' << st.Spot_File << '\n';
  // The count is written and then bounds the loop, so whatever the unused cell slots hold has no
  // effect on the comparison.
  o << st.N_Cells;
  for (int c = 0; c < st.N_Cells; ++c)
    for (int i = 0; i < 3; ++i)
      o << ' ' << st.Cells[static_cast<std::size_t>(c)].lengths[static_cast<std::size_t>(i)] << ' '
        << st.Cells[static_cast<std::size_t>(c)].angles[static_cast<std::size_t>(i)];
  o << '\n' << st.Space_Group.HM_Symbol << ' ' << st.Space_Group.Multiplicity << '\n';
  for (int a = 0; a < st.Atoms.natoms; ++a) {
    const auto& r = st.Atoms.atom[static_cast<std::size_t>(a)];
    o << r.label << ' ' << r.x[0] << ' ' << r.x[1] << ' ' << r.x[2] << ' ' << r.biso << ' ' << r.occ
      << '\n';
  }
  for (int i = 0; i < st.Obs_Reflections.NRef; ++i) {
    const auto& r = st.Obs_Reflections.Ref[static_cast<std::size_t>(i)];
    o << r.H[0] << ' ' << r.H[1] << ' ' << r.H[2] << ' ' << r.Fo << ' ' << r.Fc << ' ' << r.S << '\n';
  }
  for (const auto& spot : st.Spot_List)
    for (float v : spot) o << v << ' ';
  o << '\n' << st.Psd.Name_Inst;
  for (float v : st.Psd.Values) o << ' ' << v;
  for (int v : st.Psd.Counts) o << ' ' << v;
  return o.str();
}

// The keywords are found wherever they stand: the structure lines, the
// viewer's keywords and the detector block in other orders give the state
// of the usual order.
TEST(Oculane_Reader, AnyOrderOfTheLinesGivesTheSameState) {
  // Each fragment below ends in a newline, so they can be joined in any order without two lines
  // running together. In all the orders "second" comes after "cell", because the cells are stored
  // in the order they are read and a swap would be a different state.
  Scratch scratch;
  const std::string title = "TITLE salt\n", cell = "CELL 5.64 5.64 5.64 90 90 90\n",
                    group = "SPGR F m -3 m\n",
                    atoms = "ATOM Na1 NA 0.0 0.0 0.0 0.6 1.0\nATOM Cl1 CL 0.5 0.5 0.5 0.8 1.0\n",
                    second = "CELL 4 5 6 90 100 90\n",
                    keys = "RADIATION Neutrons\nD_MIN 1.2\nWAVE 0.9\nDETSAMP 120\nDIFGEOM 2\n",
                    files = "HKLFIL salt.hkl\nREFFIL salt.spt\n",
                    psd = "PSD_DATA\nname_inst  Flat one\nnh_nv_pixels 512 256 1\n";
  // The lines of 200 and 220 have five numbers and need the atoms, the cell and the group for
  // their Fc. Orders that name this file before the atoms therefore show that Fc is worked out
  // only once the whole input has been read.
  scratch.Write("salt.hkl", "2 0 0 10.0 1.0\n1 1 1 5.0 7.5 0.5\n2 2 0 8.0 0.8\n");
  scratch.Write("salt.spt", "0.5 0 0 100\n1 0 0 200\n");
  scratch.Write("usual.cfl", title + cell + group + atoms + second + keys + files + psd);
  Read("usual.cfl");
  ASSERT_FALSE(State().Input_Error) << State().Input_Error_Message;
  // Without these three checks, a reading that found nothing could serve as the pattern, and the
  // comparisons would pass on empty states.
  ASSERT_EQ(State().N_Cells, 2);
  ASSERT_EQ(State().Atoms.natoms, 2);
  ASSERT_EQ(State().Obs_Reflections.NRef, 3);
  const std::string want = Read_State();
  // In three of the four orders the detector block is followed by a structure line, TITLE or SPGR,
  // which the block must not swallow.
  const std::pair<const char*, std::string> orders[] = {
      {"keywords first", keys + files + psd + title + cell + group + atoms + second},
      {"atoms before the group and cell", title + atoms + group + cell + second + files + keys + psd},
      {"the detector block between", title + cell + psd + group + keys + atoms + second + files},
      {"title last", cell + second + group + atoms + keys + files + psd + title},
  };
  for (const auto& [what, text] : orders) {
    scratch.Write("other.cfl", text);
    Read("other.cfl");
    EXPECT_EQ(Read_State(), want) << what;
  }
}

TEST(Oculane_Reader, OpenDoesNotResetWhatTheNextFileLeavesOut) {
  Scratch scratch;
  scratch.Write("a.cfl", Cubic + "REFFIL s.spt\n");
  scratch.Write("s.spt", "1 0 0 5\n");
  scratch.Write("b.cfl", Cubic);
  Read("a.cfl");
  // Read is avoided on purpose, since its reset would clear the spots that this test expects to
  // survive.
  State().Input_File = "b.cfl";
  READ_INPUT_FILE();
  EXPECT_FALSE(State().Input_Error);
  // The spot of a.cfl is still there although b.cfl names no spot file. Whoever wants a clean
  // start has to call INIT_GLOBAL_PARAMETERS before reading.
  EXPECT_EQ(State().N_Spots, 1);
  INIT_GLOBAL_PARAMETERS();
  EXPECT_EQ(State().N_Spots, 0);
  EXPECT_TRUE(State().Spot_List.empty());
  EXPECT_EQ(State().Plane_List.NRef, 0);
}

// ---- the plane list against numpy ------------------------------------------

struct Reference_Case {
  std::string name;
  std::array<float, 6> cell{};
  std::string group;
  Vec3 u1{}, u2{};
  float dmin = 0.0f;
  // Number of candidates the list is sized for, compared with Ref.size(); count is the number of
  // entries in use, compared with NRef.
  int estimate = 0;
  int count = 0;
  float spot_base = 0.0f;
  // Stored by axis: frame[k] is the image of axis k. The matrix from GET_RECIP_TO_CART has that
  // image in column k, so the comparison swaps the two indices.
  std::array<std::array<double, 3>, 3> frame{};
  struct Row {
    Int3 h;
    // The d-spacing, which the plane list carries in the field S. The observed list uses the same
    // field for s = 1/(2d), so the two must not be mixed.
    double d, x, y, z;
    int absent;
  };
  std::vector<Row> rows;
};

// Parses blocks of one "case" line, its "frame" line and then one row for each point. Frames and
// rows go to the latest case, so a case line has to come before them. If the file cannot be
// opened, the result is empty and the size check in the test catches it.
std::vector<Reference_Case> Reference_Cases() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/plane_lists.txt");
  std::vector<Reference_Case> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    // The lattice blocks follow the cases and have rows of another layout, so reading must end
    // before them.
    if (line.rfind("lattice ", 0) == 0) break;
    if (line.rfind("case ", 0) == 0) {
      Reference_Case c;
      std::string word;
      is >> word >> c.name;
      for (float& v : c.cell) is >> v;
      is >> c.group;
      // The group is written with underscores because >> stops at a blank; the space group lookup
      // gets the symbol with its blanks back.
      for (char& ch : c.group)
        if (ch == '_') ch = ' ';
      is >> c.u1[0] >> c.u1[1] >> c.u1[2] >> c.u2[0] >> c.u2[1] >> c.u2[2] >> c.dmin >>
          c.estimate >> c.count >> c.spot_base;
      out.push_back(c);
    } else if (line.rfind("frame ", 0) == 0) {
      std::string word;
      is >> word;
      for (auto& row : out.back().frame)
        for (double& v : row) is >> v;
    } else if (!line.empty()) {
      // Any line that is neither a case, a frame nor blank is taken as a row.
      Reference_Case::Row r{};
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.d >> r.x >> r.y >> r.z >> r.absent;
      out.back().rows.push_back(r);
    }
  }
  return out;
}

TEST(Oculane_Plane_List, EqualsTheNumpyListsOfCubicMonoclinicAndTriclinicCells) {
  const auto cases = Reference_Cases();
  // Fatal, because the checks after the loop index cases[0].
  ASSERT_EQ(cases.size(), 5u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    INIT_GLOBAL_PARAMETERS();
    Viewer_State& s = State();
    // LIST_REFLEC_PLANE takes neither cell nor group as an argument; the cell has to be in the
    // state before the call.
    ORBX_Cell::Build_Cell_Metrics({c.cell[0], c.cell[1], c.cell[2]},
                                  {c.cell[3], c.cell[4], c.cell[5]}, s.Cells[0]);
    ORBX_Space_Groups::Set_SpaceGroup(c.group, s.Space_Group);
    LIST_REFLEC_PLANE(c.u1, c.u2, c.dmin);
    ASSERT_FALSE(s.Input_Error);
    // Ref stays at the size of the estimate, with just the first NRef entries filled. A loop over
    // the list has to stop at NRef.
    EXPECT_EQ(static_cast<int>(s.Plane_List.Ref.size()), c.estimate);
    ASSERT_EQ(s.Plane_List.NRef, c.count);
    EXPECT_NEAR(s.Spot_Base_Length, c.spot_base, 1e-5);
    for (int i = 0; i < c.count; ++i) {
      const auto& r = c.rows[static_cast<std::size_t>(i)];
      const auto& e = s.Plane_List.Ref[static_cast<std::size_t>(i)];
      const auto& x = s.Plane_Cartesian[static_cast<std::size_t>(i)];
      // Fatal on the first mismatch, since one entry out of order would make every comparison
      // after it fail too.
      ASSERT_EQ(e.H, r.h) << "entry " << i;
      EXPECT_NEAR(e.S, r.d, 2e-5 * r.d);
      EXPECT_NEAR(x[0], r.x, 2e-5);
      EXPECT_NEAR(x[1], r.y, 2e-5);
      // Both chosen axes lie in the xy plane of the frame, so each point of the plane has z = 0.
      EXPECT_NEAR(x[2], 0.0, 2e-5);
      // Reflections that the space group forbids are still listed; whoever uses the list has to
      // ask for the absence separately.
      EXPECT_EQ(ORBX_Hkl::Hkl_Absent(e.H, s.Space_Group), r.absent != 0) << "entry " << i;
    }
    // The whole frame, third axis included, is the metric's own and
    // right-handed.
    Mat3 R{};
    GET_RECIP_TO_CART(c.u1, c.u2, s.Cells[0], R);
    for (int k = 0; k < 3; ++k)
      for (int p = 0; p < 3; ++p)
        EXPECT_NEAR(R[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)],
                    c.frame[static_cast<std::size_t>(k)][static_cast<std::size_t>(p)], 2e-5)
            << "image of axis " << k << " component " << p;
  }
  // The cubic case: 121 candidates, 48 points, the first (-4, 0, 0), the
  // point (4, 0, 0) at d = 1 exactly listed.
  EXPECT_EQ(cases[0].estimate, 121);
  EXPECT_EQ(cases[0].count, 48);
  EXPECT_EQ(cases[0].rows[0].h, (Int3{-4, 0, 0}));
  EXPECT_EQ(cases[0].rows.back().h, (Int3{4, 0, 0}));
  EXPECT_NEAR(cases[0].spot_base, 0.175, 1e-6);
}

TEST(Oculane_Lattice_3D, EqualsTheNumpyLatticesInTheFrameOfAStarAndBStar) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/plane_lists.txt");
  std::string line;
  int lattices = 0;
  while (std::getline(in, line)) {
    // Skips the cases at the head of the file. The rows of a lattice do not get here, because the
    // inner loop takes them from the same stream.
    if (line.rfind("lattice ", 0) != 0) continue;
    ++lattices;
    std::istringstream is(line);
    std::string word, name;
    std::array<float, 6> cell{};
    float dmin = 0.0f;
    int estimate = 0, count = 0;
    is >> word >> name;
    for (float& v : cell) is >> v;
    is >> dmin >> estimate >> count;
    SCOPED_TRACE(name);
    INIT_GLOBAL_PARAMETERS();
    Viewer_State& s = State();
    ORBX_Cell::Build_Cell_Metrics({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]},
                                  s.Cells[0]);
    // LIST_REFLEC_3D has no parameters, so the limit and the cell both have to be in the state
    // before the call.
    s.D_min = dmin;
    LIST_REFLEC_3D();
    ASSERT_FALSE(s.Input_Error);
    EXPECT_EQ(static_cast<int>(s.Plane_List.Ref.size()), estimate);
    ASSERT_EQ(s.Plane_List.NRef, count);
    for (int i = 0; i < count; ++i) {
      // Exactly count rows follow each header. Reading one too many or too few would lose the next
      // header.
      ASSERT_TRUE(std::getline(in, line));
      std::istringstream row(line);
      Int3 h{};
      double d, x, y, z;
      row >> h[0] >> h[1] >> h[2] >> d >> x >> y >> z;
      const auto& p = s.Plane_Cartesian[static_cast<std::size_t>(i)];
      ASSERT_EQ(s.Plane_List.Ref[static_cast<std::size_t>(i)].H, h) << "entry " << i;
      EXPECT_NEAR(s.Plane_List.Ref[static_cast<std::size_t>(i)].S, d, 2e-5 * d);
      EXPECT_NEAR(p[0], x, 2e-5);
      EXPECT_NEAR(p[1], y, 2e-5);
      EXPECT_NEAR(p[2], z, 2e-5);
    }
    EXPECT_EQ(s.N_Points_3D, 0);  // no observed reflections: no points
  }
  // Zero if the data file cannot be opened, so the test cannot pass without having compared
  // anything.
  EXPECT_EQ(lattices, 3);
}

TEST(Oculane_Lattice_3D, ObservedReflectionsBecomeThePointsAndStayWithoutThem) {
  INIT_GLOBAL_PARAMETERS();
  Viewer_State& s = State();
  ORBX_Cell::Build_Cell_Metrics({4, 4, 4}, {90, 90, 90}, s.Cells[0]);
  ORBX_Hkl::Init_Reflection_List(s.Obs_Reflections, 2);
  s.Obs_Reflections.Ref[0].H = {1, 0, 0};
  s.Obs_Reflections.Ref[0].Fo = 3.0f;
  s.Obs_Reflections.Ref[0].Fc = 5.0f;
  // Deliberately not the true s of 100 in this cell, which is 0.125: it shows below that the
  // point's d comes from this field and not from the cell.
  s.Obs_Reflections.Ref[0].S = 0.25f;
  s.Obs_Reflections.Ref[1].H = {0, 0, 2};
  s.Intensity_Mode = 2;
  LIST_REFLEC_3D();
  ASSERT_EQ(s.N_Points_3D, 2);
  // The lattice is built beside the points. For a = 4 and a limit of d = 1, 257 integer triples
  // have h²+k²+l² of at most 16, and leaving out the origin gives 256.
  EXPECT_EQ(s.Plane_List.NRef, 256);
  EXPECT_NEAR(s.Points_3D[0][0], 0.25f, 1e-6f);
  // Mode 2 plots the difference: 3 - 5 = -2. The value may be negative, unlike an intensity.
  EXPECT_FLOAT_EQ(s.Points_3D[0][3], -2.0f);  // observed minus calculated
  // d = 1/(2 × 0.25) = 2, where the cell itself would give 4 for 100.
  EXPECT_FLOAT_EQ(s.Points_3D[0][4], 2.0f);   // d of s = 0.25
  EXPECT_NEAR(s.Points_3D[1][2], 0.5f, 1e-6f);
  EXPECT_EQ(s.Point_HKL[1], (Int3{0, 0, 2}));
  // Called without a count, this empties the observed list. The next LIST_REFLEC_3D then leaves
  // the earlier points in place, so a caller that wants none has to clear N_Points_3D itself.
  ORBX_Hkl::Init_Reflection_List(s.Obs_Reflections);
  LIST_REFLEC_3D();
  EXPECT_EQ(s.N_Points_3D, 2);
}

TEST(Oculane_Plane_List, ThirdAxisCandidatesAndDegenerateRequests) {
  INIT_GLOBAL_PARAMETERS();
  Viewer_State& s = State();
  ORBX_Cell::Build_Cell_Metrics({4, 4, 4}, {90, 90, 90}, s.Cells[0]);
  Mat3 R{};
  // b*, a*: the third axis is -c*, so c* still points up.
  GET_RECIP_TO_CART({0, 1, 0}, {1, 0, 0}, s.Cells[0], R);
  // Columns stand for a*, b*, c* and rows for x, y, z, so R[0][1] is the x component of b*.
  EXPECT_NEAR(R[0][1], 0.25f, 1e-6);   // b* along x
  EXPECT_NEAR(R[1][0], 0.25f, 1e-6);   // a* along y
  EXPECT_NEAR(R[2][2], -0.25f, 1e-6);  // right-handed: c* down
  // A d-limit above every spacing: an empty list, no message.
  LIST_REFLEC_PLANE({1, 0, 0}, {0, 1, 0}, 5.0f);
  // The largest spacing of this cell is 4, so nothing reaches 5. An empty list is a valid result
  // and does not raise the flag.
  EXPECT_FALSE(s.Input_Error);
  EXPECT_EQ(s.Plane_List.NRef, 0);
  // Beyond what can be held: refused, the list left as it was.
  LIST_REFLEC_PLANE({1, 0, 0}, {0, 1, 0}, 1.0f);
  LIST_REFLEC_PLANE({1, 0, 0}, {0, 1, 0}, 1.0e-5f);
  EXPECT_TRUE(s.Input_Error);
  EXPECT_EQ(s.Plane_List.NRef, 48);
  // Cleared by hand, or the flag of the refused request would satisfy the next expectation by
  // itself.
  s.Input_Error = false;
  LIST_REFLEC_PLANE({1, 0, 0}, {0, 1, 0}, 0.0f);
  EXPECT_TRUE(s.Input_Error);
}

// The starting layer is the larger of the lowest index and 0: -3 to 5 gives 0, 2 to 5 gives 2, and
// -5 to -2 gives 0. Code that steps through layers cannot assume that the start lies inside
// Layer_Limits.
TEST(Oculane_Layers, TheStartingLayerIsTheLowestObservedIndexButNotBelowZero) {
  struct Case {
    int lo, hi, layer;
  };
  // A range wholly below zero starts at layer 0, outside the range.
  for (const Case c : {Case{-3, 5, 0}, Case{2, 5, 2}, Case{-5, -2, 0}, Case{0, 0, 0}}) {
    INIT_GLOBAL_PARAMETERS();
    auto& obs = State().Obs_Reflections;
    ORBX_Hkl::Init_Reflection_List(obs, 2);
    // The second index falls from 1 to -1 while the first rises, so its limits of -1 and 1 come
    // out right only if both ends are searched for, not taken from the first and last reflection.
    obs.Ref[0].H = {c.lo, 1, 0};
    obs.Ref[1].H = {c.hi, -1, 0};
    REFLEC_OBS_LIMITS();
    EXPECT_EQ(State().Layer_Limits[0], (std::array<int, 2>{c.lo, c.hi}));
    EXPECT_EQ(State().Layer[0], c.layer);
    EXPECT_EQ(State().Layer_Limits[1], (std::array<int, 2>{-1, 1}));
    EXPECT_EQ(State().Layer[3], 0);
  }
}

// ---- electron-diffraction input ---------------------------------------------

std::vector<std::string> Split_Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

struct ED_Expect {
  float u1, u2, angle, reference;
};

struct ED_Case {
  const char* name;
  std::string file;
  // In the order that the reader leaves them after sorting, which need not be the order of the
  // file.
  std::vector<ED_Expect> planes;
};

TEST(Oculane_ED_Input, PlanesTheirReferenceAnglesCentringsAndOrder) {
  // One plane line more than the 40 that can be held.
  std::string forty_one = "reciprocal_bases\n";
  for (int k = 0; k < 41; ++k) forty_one += "0.5 0.5 90 0\n";
  // A plane without a reference angle gets 10 degrees more than the one before, so 35 is followed
  // by 45. The C net 0.1 by 0.2 is reduced to a primitive one: the first length doubles to 0.2,
  // the second becomes sqrt(0.1² + 0.2²) = 0.2236, and the angle is atan(0.2/0.1) = 63.43,
  // whatever angle the file gives. The L net doubles its first length and keeps its angle.
  const std::vector<ED_Case> cases = {
      {"running reference angles",
       "reciprocal_bases\n0.2 0.3 90\n0.2 0.3 90\n0.2 0.3 90\nend_reciprocal_bases\n",
       {{0.2f, 0.3f, 90, 0}, {0.2f, 0.3f, 90, 10}, {0.2f, 0.3f, 90, 20}}},
      {"a given reference angle sets the base",
       "reciprocal_bases\n0.2 0.3 90 35\n0.25 0.3 60\n",
       {{0.2f, 0.3f, 90, 35}, {0.25f, 0.3f, 60, 45}}},
      {"a C net", "reciprocal_bases\n0.1 0.2 0 0 C\n", {{0.2f, 0.2236068f, 63.434948f, 0}}},
      {"an L net", "reciprocal_bases\n0.1 0.2 70 5 l\n", {{0.2f, 0.2f, 70, 5}}},
      {"a letter counts only after a reference angle",
       "reciprocal_bases\n0.1 0.2 75 C\n",
       {{0.1f, 0.2f, 75, 0}}},
      {"camera constant, then sorted by the first and second lengths",
       "camera_constant 2\nreciprocal_bases\n0.3 0.2 90 0\n0.1 0.4 90 0\n0.1 0.3 90 0\n! end\n",
       {{0.2f, 0.6f, 90, 0}, {0.2f, 0.8f, 90, 0}, {0.6f, 0.4f, 90, 0}}},
      {"a later equal pair keeps its order",
       "reciprocal_bases\n0.1 0.2 90 0\n0.3 0.9 90 0\n0.3 0.5 90 0\n",
       {{0.1f, 0.2f, 90, 0}, {0.3f, 0.9f, 90, 0}, {0.3f, 0.5f, 90, 0}}},
  };
  for (const ED_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // READ_INPUT_ED is called here without the reset that Read makes, so the count and the scale
    // of the previous case are put back by hand.
    State().N_ED_Planes = 0;
    State().Camera_Constant = 1.0f;
    READ_INPUT_ED(Split_Lines(c.file));
    ASSERT_EQ(State().N_ED_Planes, static_cast<int>(c.planes.size()));
    for (std::size_t k = 0; k < c.planes.size(); ++k) {
      const ED_Plane& p = State().ED_Planes[k];
      EXPECT_NEAR(p.U1_Length, c.planes[k].u1, 1e-5f) << "plane " << k;
      EXPECT_NEAR(p.U2_Length, c.planes[k].u2, 1e-5f) << "plane " << k;
      EXPECT_NEAR(p.Basis_Angle, c.planes[k].angle, 1e-3f) << "plane " << k;
      EXPECT_NEAR(p.Reference_Angle, c.planes[k].reference, 1e-5f) << "plane " << k;
      // C and L nets come out as P as well: the letter describes the input, and the stored lengths
      // and angle are already those of the primitive net.
      EXPECT_EQ(p.Centring_Type, 'P');
      EXPECT_TRUE(p.Plane_Active);
    }
  }
  // The 41st line is no plane; the keyword scan reads it (and what follows).
  State().Camera_Constant = 1.0f;
  READ_INPUT_ED(Split_Lines(forty_one + "camera_constant 3\n"));
  EXPECT_EQ(State().N_ED_Planes, 40);
  EXPECT_FLOAT_EQ(State().Camera_Constant, 3.0f);
  // The keyword stands after the planes and still scales them: 0.5 × 3 = 1.5. The position of
  // camera_constant in the file therefore does not matter.
  EXPECT_FLOAT_EQ(State().ED_Planes[0].U1_Length, 1.5f);  // scaled after the whole file
}

TEST(Oculane_ED_Input, TolerancesFallBackWithAConsoleLine) {
  std::ostringstream console;
  // The old buffer has to be put back before the string stream goes out of scope, or std::cout
  // would keep a pointer to a destroyed object.
  auto* old = std::cout.rdbuf(console.rdbuf());
  READ_INPUT_ED(
      Split_Lines("! tolerances\nANGULAR_TOLERANCE abc\nmax_unindexed 7\n"
                  "reciprocal_length_tolerance 0.004\ncamera_constant x\n"));
  std::cout.rdbuf(old);
  EXPECT_FLOAT_EQ(State().Angular_Tolerance, 3.0f);
  EXPECT_EQ(State().Max_Unindexed, 7);
  EXPECT_FLOAT_EQ(State().Reciprocal_Length_Tolerance, 0.004f);
  EXPECT_FLOAT_EQ(State().Camera_Constant, 1.0f);
  // The echoed line is in lower case although the file has capitals. The good values and the
  // comment line print nothing, and a bad value does not stop the lines after it from being read.
  EXPECT_EQ(console.str(),
            " => Error reading angular_tolerance, line-> angular_tolerance abc\n"
            " => Error reading camera_constant, line-> camera_constant x\n");
}

TEST(Oculane_ED_Input, ValuesBeyondTheirTypeFallBackWithAConsoleLine) {
  std::ostringstream console;
  auto* old = std::cout.rdbuf(console.rdbuf());
  // Both are well-formed numbers that do not fit: the first exceeds an int, and the second fits a
  // double but not a float. They must count as read errors and not come through cut short or as
  // infinity.
  READ_INPUT_ED(Split_Lines("max_unindexed 53333333333333333333333\ncamera_constant 1e300\n"));
  std::cout.rdbuf(old);
  EXPECT_EQ(State().Max_Unindexed, 0);
  EXPECT_FLOAT_EQ(State().Camera_Constant, 1.0f);
  EXPECT_EQ(console.str(),
            " => Error reading max_unindexed, line-> max_unindexed 53333333333333333333333\n"
            " => Error reading camera_constant, line-> camera_constant 1e300\n");
}

TEST(Oculane_ED_Input, TheConsoleListsTheBannerAndThePlanes) {
  Scratch scratch;
  scratch.Write("ed.cfl", Cubic + "ELDFIL ed.eld\n");
  scratch.Write("ed.eld", "reciprocal_bases\n0.1 0.2 0 0 C ! first net  \n0.3 0.4 80\n");
  std::ostringstream console;
  auto* old = std::cout.rdbuf(console.rdbuf());
  Read("ed.cfl");
  // Restored before the ASSERT, which returns from the test when it fails and would leave
  // std::cout on a destroyed buffer.
  std::cout.rdbuf(old);
  ASSERT_FALSE(State().Input_Error) << State().Input_Error_Message;
  EXPECT_TRUE(State().ED_Data);
  EXPECT_EQ(State().Geometry_Code, 5);
  // The label is the text after the exclamation mark, with its leading blank kept and its trailing
  // blanks dropped. A plane without such text gets a label with its number, counted from 1.
  EXPECT_EQ(State().Plane_Labels[0], " first net");
  EXPECT_EQ(State().Plane_Labels[1], " Input plane number:   2");
  // The table shows the planes as stored, not as written: the C net appears with its reduced
  // lengths and type P, and the second plane with the reference angle of 10 that it was given.
  EXPECT_EQ(console.str(),
            "\n-------------------------------------------------\n"
            "-----  Output screen of the program Oculane  -----\n"
            "-------------------------------------------------\n\n"
            " => List of processed Electron Diffraction reciprocal experimental planes\n"
            "   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type\n"
            "       0.2000       0.2236      63.4349       0.0000          P\n"
            "       0.3000       0.4000      80.0000      10.0000          P\n");
}

}  // namespace
