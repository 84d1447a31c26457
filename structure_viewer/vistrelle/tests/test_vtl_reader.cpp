// The scene-file reader: the golden scene files the refinement program
// writes, read into the scene model, hold what the engine's own test reader
// finds in them; keywords are words; bad input is named by file and line.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/final_output/scene_file.h"
#include "structure_viewer/vistrelle/vtl_reader.h"

namespace vs = Vtl_Scene;
namespace vr = Vtl_Reader;
namespace fs = std::filesystem;
using Scene_Lists::Vec3;

namespace {

// Lists the .vtl files directly inside three golden directories; subdirectories are not entered.
// directory_iterator throws when a directory does not exist, so a moved directory fails the test
// instead of quietly shortening the list.
std::vector<fs::path> Golden_Scene_Files() {
  // Two parent steps lead from the test data directory to the directory that holds "refinement":
  // /r/a/b gives /r. A trailing slash in ORBX_TEST_DATA_DIR would use up one of the steps.
  const fs::path root = fs::path(ORBX_TEST_DATA_DIR).parent_path().parent_path();
  std::vector<fs::path> files;
  for (const char* dir : {"refinement/console/tests/data/scenes",
                          "refinement/engine/final_output/tests/data/golden",
                          "refinement/console/tests/data/sxtal/golden"})
    for (const auto& e : fs::directory_iterator(root / dir))
      if (e.path().extension() == ".vtl") files.push_back(e.path());
  // The order of a directory iteration is unspecified; sorting makes the files come in the same
  // order on each machine.
  std::sort(files.begin(), files.end());
  return files;
}

// Strips blanks only, not tabs or line ends. "Fe1       " has b = 0 and e = 2 and gives "Fe1"; a
// string of blanks has no first non-blank and gives the empty string, which keeps substr from
// being called with npos.
std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The cast to unsigned char is needed because toupper is undefined for the negative values a plain
// char can hold.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Reads each golden file twice, with the engine's Scene_File reader (want) and with the reader
// under test (got), and compares the two results field by field. No expected values are written
// here, so a new golden file is covered as soon as it lies in one of the directories.
TEST(Golden_Scenes, HoldWhatTheEngineTestReaderFinds) {
  const auto files = Golden_Scene_Files();
  // With too few files the loop below would pass having checked little or nothing.
  ASSERT_GE(files.size(), 10u);
  for (const fs::path& f : files) {
    // The assertions in this loop are shared by the files; the trace adds the file's name to a
    // failure.
    SCOPED_TRACE(f.filename().string());
    Scene_File::Scene want;
    std::string error;
    ASSERT_TRUE(Scene_File::Read_Scene_File(f.string(), want, error)) << error;
    vs::Scene got;
    const vr::Read_Result r = vr::Read_Vtl_File(f.string(), got, true);
    ASSERT_TRUE(r.Ok) << r.Message;

    ASSERT_TRUE(got.Cell.has_value());
    const float cell[6] = {got.Cell->A,     got.Cell->B,    got.Cell->C,
                           got.Cell->Alpha, got.Cell->Beta, got.Cell->Gamma};
    // The tolerance is relative, one part in 100000: an angle of 90 may differ by 0.0009, an edge
    // of 4 by 0.00004.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(cell[i], want.cell[i], 1e-5 * want.cell[i]);
    // The engine's reader gives the group as text, so the symbol is first turned into a group
    // record. Comparing multiplicity and Hall symbol tests the operators' origin and setting too,
    // not just the spelling of the name.
    if (!want.space_group.empty()) {
      ORBX_Space_Groups::SpaceGroup_Record g;
      ORBX_Space_Groups::Set_SpaceGroup(Trimmed(want.space_group), g);
      EXPECT_EQ(got.Group.Multiplicity, g.Multiplicity) << want.space_group;
      EXPECT_EQ(got.Group.Hall_Symbol, g.Hall_Symbol);
    }
    // The atoms: the ATOM lines, or the magnetic atoms of a file without.
    std::vector<std::pair<std::string, Vec3>> atoms;
    for (const auto& a : want.atoms)
      atoms.push_back({a.label, {float(a.x[0]), float(a.x[1]), float(a.x[2])}});
    // Here the sites of all sections are taken, in file order, while the magnetic comparison
    // further down uses the first section only.
    if (atoms.empty())
      for (const auto& sec : want.sections)
        for (const auto& site : sec.sites)
          atoms.push_back({site.label, {float(site.x[0]), float(site.x[1]), float(site.x[2])}});
    // This has to be an ASSERT: the loop below uses one index for both lists and would run past
    // the end of the shorter one.
    ASSERT_EQ(got.Atoms.Count(), static_cast<int>(atoms.size()));
    for (int i = 0; i < got.Atoms.Count(); ++i) {
      const auto& e = got.Atoms.Nodes()[i].Entry;
      EXPECT_EQ(Trimmed(e.Label), atoms[i].first);
      // The scene stores positions already brought into the cell, the engine's reader gives them
      // as written. The expected position goes through the same reduction, so this compares the
      // reading of the numbers and does not test the reduction itself.
      const Vec3 x = Scene_Lists::Reduce_Into_Cell(atoms[i].second);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(e.Position[k], x[k], 1e-6);
    }
    // The engine's reader keeps bonds and connections in two lists; the scene has one list for
    // both, in which Is_Conn tells them apart.
    EXPECT_EQ(got.Bonds.size(), want.bonds.size() + want.connections.size());
    // A POLY line builds polyhedra from bonds; these files have none.
    EXPECT_EQ(got.Polyhedra.size(), got.Bonds.empty() ? 0u : want.polyhedra.size());
    // The checks after this block take sections.front(), which does not exist for a file without a
    // magnetic section, hence the continue.
    if (want.sections.empty()) {
      EXPECT_TRUE(got.Magnetic_Atoms.empty());
      continue;
    }
    // Only the first section is compared. The scene gathers magnetic atoms from each block, so the
    // count further down holds for golden files whose atoms with moments all stand in their first
    // section.
    const Scene_File::Magnetic_Section& sec = want.sections.front();
    EXPECT_EQ(got.Arrow_Offset, sec.arrows ? 0.0f : -0.5f);
    EXPECT_EQ(got.Magnetic.Lattice_Symbol, sec.lattice);
    ASSERT_EQ(got.Magnetic.K_Vectors.size(), sec.k.size());
    for (std::size_t i = 0; i < sec.k.size(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got.Magnetic.K_Vectors[i][k], sec.k[i][k], 1e-6);
    ASSERT_EQ(got.Magnetic.Symm_Texts.size(), sec.symmetry.size());
    for (std::size_t i = 0; i < sec.symmetry.size(); ++i) {
      // Both sides are put in capitals because the case of the operator letters carries no
      // meaning: x,y,z and X,Y,Z are the same operator.
      EXPECT_EQ(Upper(got.Magnetic.Symm_Texts[i]), Upper(Trimmed(sec.symmetry[i].symm)));
      // One moment operator per symmetry operator is what these files hold; the model allows
      // several, one for each MSYM line after a SYMM line.
      ASSERT_EQ(got.Magnetic.Msym_Texts[i].size(), 1u);
      EXPECT_EQ(Upper(got.Magnetic.Msym_Texts[i][0]), Upper(Trimmed(sec.symmetry[i].msym)));
    }
    // A site without moments gives no magnetic atom in the scene, so it is left out here and the
    // remaining indices of the two lists correspond. The pointers refer into want, which must stay
    // unchanged while they are used.
    std::vector<const Scene_File::Scene_Site*> moving;
    for (const auto& site : sec.sites)
      if (!site.moments.empty()) moving.push_back(&site);
    ASSERT_EQ(got.Magnetic_Atoms.size(), moving.size());
    for (std::size_t i = 0; i < moving.size(); ++i) {
      const vs::Magnetic_Atom& m = got.Magnetic_Atoms[i];
      EXPECT_EQ(Trimmed(m.Label), moving[i]->label);
      EXPECT_NEAR(m.Scale, moving[i]->scale, 1e-6);
      ASSERT_EQ(m.Sets.size(), moving[i]->moments.size());
      for (std::size_t j = 0; j < m.Sets.size(); ++j) {
        const auto& w = moving[i]->moments[j];
        EXPECT_EQ(m.Sets[j].K_Index, w.k);
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(m.Sets[j].Sk[k].real(), w.re[k], 1e-5);
          EXPECT_NEAR(m.Sets[j].Sk[k].imag(), w.im[k], 1e-5);
        }
        EXPECT_NEAR(m.Sets[j].Given_Phase, w.phase, 1e-6);
        // One site per operator and centring vector.
        EXPECT_EQ(m.Sets[j].Coefficients.size(), m.Sites.size());
      }
    }
  }
}

// Reads a text as the file "t.vtl".
vr::Read_Result Read(const std::string& text, vs::Scene& s, bool view = true) {
  // The text is passed on untouched, so the line numbers in messages count from its first line,
  // and "t.vtl" is the name these messages begin with.
  return vr::Read_Vtl_Text(text, "t.vtl", s, view);
}

// The text puts keywords where they are not the first word of a line: in labels, in part of a
// label, and as the symbol of potassium. A reader that searched a line for a keyword would take a
// second cell, a bond or a second k vector from it.
TEST(Reader, KeywordsAreWords) {
  vs::Scene s;
  const vr::Read_Result r = Read(
      "CELL 4 4 4 90 90 90\n"
      "ATOM CELL1 Fe 0.1 0.2 0.3\n"   // a label starting CELL is a label
      "ATOM Bondi O 0.5 0.5 0.5\n"    // a label holding BOND
      "{\nLATTICE P\nK 0 0 0.5\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
      "MATOM K K 0.1 0.2 0.3 SCALE 2.0\n"  // potassium, not a k vector
      "SKP 1 1 1 0 0 0 0 0 0.0\n}\n",
      s);
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_EQ(s.Cell->A, 4.0f);
  ASSERT_EQ(s.Atoms.Count(), 2);
  // Labels are stored padded with blanks to ten characters and species to two, so a comparison
  // needs the blanks or Trimmed.
  EXPECT_EQ(s.Atoms.Nodes()[0].Entry.Label, "CELL1     ");
  EXPECT_TRUE(s.Bonds.empty());
  EXPECT_EQ(s.Magnetic.K_Vectors.size(), 1u);
  ASSERT_EQ(s.Magnetic_Atoms.size(), 1u);
  EXPECT_EQ(s.Magnetic_Atoms[0].Species, "K ");
  EXPECT_EQ(s.Magnetic_Atoms[0].Scale, 2.0f);
}

// Outside a magnetic block a MATOM line reads as an ATOM line: an ordinary
// atom, no magnetic one; inside a block an ATOM line is passed over.
TEST(Reader, AMagneticAtomLineOutsideABlockIsAnAtomLine) {
  vs::Scene s;
  const vr::Read_Result r = Read(
      "CELL 4 4 4 90 90 90\nMATOM Fe1 Fe 0.1 0.2 0.3 SCALE 2.0\n"
      "{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nATOM O1 O 0.5 0.5 0.5\n}\n",
      s);
  ASSERT_TRUE(r.Ok) << r.Message;
  // Neither line counts as an error: both the MATOM outside the block and the ATOM inside it are
  // dealt with without a note.
  EXPECT_TRUE(r.Notes.empty());
  ASSERT_EQ(s.Atoms.Count(), 1);
  EXPECT_EQ(s.Atoms.Nodes()[0].Entry.Label, "Fe1       ");
  EXPECT_FLOAT_EQ(s.Atoms.Nodes()[0].Entry.Position[1], 0.2f);
  EXPECT_TRUE(s.Magnetic_Atoms.empty());
}

TEST(Reader, OrientationKeywords) {
  struct Case {
    const char* line;
    vs::Quaternion want;
  };
  // Quaternions have the scalar part first. A turn by 90 degrees has cos 45 = sin 45 = sqrt(0.5),
  // so {h, 0, 0, h} is 90 degrees about z and {h, 0, h, 0} is 90 degrees about y.
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {"VIEW 1 0 0", {h, 0, h, 0}},       // x towards the viewer: 90 degrees about y
      {"VIEW 0 0 1", {1, 0, 0, 0}},       // no turn
      {"ROTAX 90 0 0 1", {h, 0, 0, h}},
      {"ROTXYZ 0 0 90", {h, 0, 0, h}},
      {"SPHER 90 0", {h, 0, h, 0}},       // theta from z, phi the azimuth: x again
      {"SVIEW 90 0", {h, 0, h, 0}},       // what the refinement program writes
      {"VIEW 1 1 x", {1, 0, 0, 0}},       // unreadable: left alone
  };
  for (const Case& c : cases) {
    vs::Scene s;
    Read(std::string("CELL 4 4 4 90 90 90\n") + c.line + "\n", s);
    // The components are compared one by one, so the sign matters: q and -q are the same turn, but
    // a reader that gave -q would fail here.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.View.View[i], c.want[i], 1e-6) << c.line;
  }
  // Without the view argument the orientation is kept.
  vs::Scene s;
  // A half turn about x is neither the unit quaternion nor what VIEW 1 0 0 gives, so both a reset
  // and an applied VIEW line would show.
  s.View.View = {0, 1, 0, 0};
  Read("VIEW 1 0 0\n", s, false);
  EXPECT_EQ(s.View.View, (vs::Quaternion{0, 1, 0, 0}));
}

TEST(Reader, LinesThatCannotBeReadAreNamedByFileAndLine) {
  vs::Scene s;
  const vr::Read_Result r = Read(
      "! comment\nCELL 4 4 x 90 90 90\nBOX 0 1 0 1\nATOM Fe1 Fe 0.1\nSPGR Q 9 9\n", s);
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(r.Notes.size(), 4u);
  EXPECT_EQ(r.Notes[0], "t.vtl, line 2: the CELL values cannot be read; a 10 A cubic cell is used");
  // rfind with position 0 asks whether the text starts with this prefix. The file and line are
  // fixed by the test, the wording after them is not.
  EXPECT_EQ(r.Notes[1].rfind("t.vtl, line 3: ", 0), 0u);
  EXPECT_EQ(r.Notes[2].rfind("t.vtl, line 4: ", 0), 0u);
  EXPECT_EQ(r.Notes[3].rfind("t.vtl, line 5: ", 0), 0u);
  EXPECT_EQ(s.Cell->A, 10.0f);
  EXPECT_EQ(s.Group.Multiplicity, 1);
  // The BOX line has four numbers where six are needed. The upper x limit is still the default
  // 1.15 and not the 1 from the line, so a short line is not taken in part.
  EXPECT_EQ(s.Box[1], 1.15f);
}

TEST(Reader, AFilePastTheMagneticLimitsIsRefusedAndTheSceneKept) {
  struct Case {
    std::string what;
    std::string block;
    std::string message;
  };
  std::string many_k, many_sets = "SYMM x,y,z\n", many_skp = "MATOM Fe Fe 0 0 0\n",
                      many_ops;
  for (int i = 0; i < 25; ++i) many_k += "K 0 0 0\n";
  for (int i = 0; i < 25; ++i) many_sets += "MSYM u,v,w,0.0\n";
  for (int i = 0; i < 25; ++i) many_skp += "SKP 1 1 1 0 0 0 0 0 0\n";
  for (int i = 0; i < 385; ++i) many_ops += "SYMM x,y,z\nMSYM u,v,w,0.0\n";
  // A centred lattice doubles the operators once the whole file is read.
  std::string centred_ops = "LATTICE -P\n";
  for (int i = 0; i < 193; ++i) centred_ops += "SYMM x,y,z\nMSYM u,v,w,0.0\n";
  const Case cases[] = {
      {"k vectors", many_k, "t.vtl, line 27: more than 24 propagation vectors"},
      {"operator sets", many_sets, "t.vtl, line 28: more than 24 moment-operator sets"},
      {"moment sets", "K 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n" + many_skp,
       "t.vtl, line 31: more than 24 moment sets of one magnetic atom"},
      {"operators", many_ops, "t.vtl, line 771: more than 384 symmetry operators"},
      {"centred operators", centred_ops, "t.vtl, line 3: more than 384 symmetry operators"},
      // A picture or a map chosen by mistake: its bytes are no scene lines.
      {"binary data", std::string("K 0 0 0\n\x89PNG\x1a\n\0\0\x0dIHDR\n", 22),
       "t.vtl, line 4: binary data, not the text of a scene file"},
  };
  for (const Case& c : cases) {
    vs::Scene s;
    ASSERT_TRUE(Read("CELL 5 5 5 90 90 90\nATOM O1 O 0 0 0\n", s).Ok);
    // The refused text begins with a valid CELL line of 7 A. If the reader wrote into the scene
    // while still reading, the edge would be 7 afterwards and the atom would be gone.
    const vr::Read_Result r = Read("CELL 7 7 7 90 90 90\n{\n" + c.block + "}\n", s);
    EXPECT_FALSE(r.Ok) << c.what;
    EXPECT_EQ(r.Message, c.message + "; the file is not read") << c.what;
    EXPECT_EQ(s.Cell->A, 5.0f) << c.what;  // the scene read before stays
    EXPECT_EQ(s.Atoms.Count(), 1) << c.what;
  }
}

// A text with no scene keyword at all, an empty one or one of blank lines
// is refused and the scene kept; a file of comments only is an empty scene.
TEST(Reader, ATextWithoutSceneKeywordsOrAnEmptyOneIsRefused) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Dear reader,\n\nthis is a letter, not a crystal.\n",
       "t.vtl, line 1: no line starts with a keyword of a scene (CELL, SPACEG, ATOM, BOND, ...)"},
      {"", "t.vtl: an empty file, not a scene file"},
      {"\n \t\r\n\n", "t.vtl: an empty file, not a scene file"},
  };
  for (const auto& c : cases) {
    vs::Scene s;
    ASSERT_TRUE(Read("CELL 5 5 5 90 90 90\nATOM O1 O 0 0 0\n", s).Ok);
    const vr::Read_Result r = Read(c.text, s);
    EXPECT_FALSE(r.Ok) << c.text;
    EXPECT_EQ(r.Message, std::string(c.message) + "; the file is not read");
    EXPECT_EQ(s.Atoms.Count(), 1) << c.text;
  }
  // Lines starting with ! or # are comments, and they are enough to make the text count as a scene
  // file although it has no keyword.
  vs::Scene e;
  EXPECT_TRUE(Read("! only a comment\n# and another\n", e).Ok);
}

TEST(Reader, MoleculeGeneratorsCentreAndSphericalMoments) {
  vs::Scene s;
  ASSERT_TRUE(Read("MOLECULE\nATOM C1 C 1.5 -2 0.5\nATOM C2 C -0.5 3 0.25\n", s).Ok);
  // The box of a molecule is the extent of its atoms, as a lower and an upper limit per axis: x of
  // 1.5 and -0.5 gives -0.5 to 1.5.
  EXPECT_EQ(s.Box, (std::array<float, 6>{-0.5f, 1.5f, -2, 3, 0.25f, 0.5f}));
  // The positions of a molecule are kept as written; reduced into a cell, 1.5 and -2 would have
  // changed.
  EXPECT_EQ(s.Atoms.Nodes()[0].Entry.Position, (Vec3{1.5f, -2, 0.5f}));
  // An empty molecule gets the inverted box.
  ASSERT_TRUE(Read("MOLECULE\n", s).Ok);
  EXPECT_EQ(s.Box, (std::array<float, 6>{2, -2, 2, -2, 2, -2}));

  // Only the first run of GENR lines builds the group.
  ASSERT_TRUE(Read("GENR -x,-y,z\nGENR -x,y,-z\nCELL 4 5 6 90 90 90\nGENR -x,-y,-z\n", s).Ok);
  // Two twofold axes generate four operators, the identity, both axes and their product x,-y,-z.
  // The CELL line ends the run; the inversion after it would have doubled the group to eight.
  EXPECT_EQ(s.Group.Multiplicity, 4);

  // A centred magnetic lattice adds (-R, -t) partners; SPHERICAL moments are
  // modulus, azimuth and polar angle on the atom's first SKP line, the line
  // after it holds components as they stand.
  ASSERT_TRUE(Read("CELL 2 4 8 90 90 90\nSPHERICAL\n{\nLATTICE -P\nK 0 0 0\nSYMM x,y,z+1/2\n"
                   "MSYM u,v,w,0.0\nMATOM Fe Fe 0 0 0 GROUP\nSKP 1 1 2 90 90 0 0 0 0\n"
                   "SKP 1 1 0 0 3 0 0 0 0\n}\n",
                   s)
                  .Ok);
  ASSERT_EQ(s.Magnetic.Symm_Texts.size(), 2u);
  // The partner of x,y,z+1/2 has both rotation and translation negated, and the translation stays
  // as -1/2 instead of being brought back to +1/2.
  EXPECT_EQ(s.Magnetic.Symm_Texts[1], "-x,-y,-z-1/2");
  ASSERT_EQ(s.Magnetic_Atoms.size(), 1u);
  const vs::Magnetic_Atom& m = s.Magnetic_Atoms[0];
  // The word GROUP at the end of the MATOM line sets this flag.
  EXPECT_TRUE(m.Sum_Sets);
  ASSERT_EQ(m.Sets.size(), 2u);
  // Modulus 2, azimuth 90 and polar angle 90 give (2 sin 90 cos 90, 2 sin 90 sin 90, 2 cos 90) =
  // (0, 2, 0). The components are lengths along the axes; a division by b = 4 would give 0.5.
  EXPECT_NEAR(m.Sets[0].Sk[1].real(), 2, 1e-5);  // 2 along y: b
  EXPECT_NEAR(m.Sets[0].Sk[0].real(), 0, 1e-5);
  // Read as modulus and angles, this line's 0 0 3 would have modulus 0 and give no moment at all.
  EXPECT_NEAR(m.Sets[1].Sk[2].real(), 3, 1e-5);  // 3 along z: c
  // Sites count operators, not different positions: the two operators take 0,0,0 to 0,0,1/2 and
  // 0,0,-1/2, which differ by a whole cell edge and still make two.
  EXPECT_EQ(m.Sites.size(), 2u);
}

// SPHERICAL: an atom's first SKP line gives modulus, azimuth and polar
// angle (of the real and of the imaginary part); the SKP lines directly
// after it give components along the axes as they are written.
TEST(Reader, OnlyTheFirstMomentLineOfAnAtomIsInModulusAndAngles) {
  struct Case {
    const char* what;
    std::string lines;
    std::vector<std::vector<vs::Complex3>> want;  // per magnetic atom, per set
  };
  using C = std::complex<float>;
  // In the first case the first line has real part 2, 90, 90, which becomes (0, 2, 0), and
  // imaginary part 1, 0, 0, which becomes (0, 0, 1). The second line's 3 90 90 stays as it is, so
  // its 90s are moments and not angles. A new MATOM line starts the rule again, as atom B shows.
  const Case cases[] = {
      {"two lines", "SPHERICAL\nMATOM Fe Fe 0 0 0\nSKP 1 1 2 90 90 1 0 0 0\nSKP 1 1 3 90 90 0 0 1 0\n",
       {{{C(0, 0), C(2, 0), C(0, 1)}, {C(3, 0), C(90, 0), C(90, 1)}}}},
      {"three lines", "SPHERICAL\nMATOM Fe Fe 0 0 0\nSKP 1 1 2 0 90 0 0 0 0\n"
                      "SKP 1 1 2 0 90 0 0 0 0\nSKP 1 1 0 0 1 0 0 0 0\n",
       {{{C(2, 0), C(0, 0), C(0, 0)}, {C(2, 0), C(0, 0), C(90, 0)}, {C(0, 0), C(0, 0), C(1, 0)}}}},
      {"each atom's first line", "SPHERICAL\nMATOM A Fe 0 0 0\nSKP 1 1 2 90 90 0 0 0 0\n"
                                 "MATOM B Fe 0.5 0 0\nSKP 1 1 3 0 0 0 0 0 0\nSKP 1 1 3 0 0 0 0 0 0\n",
       {{{C(0, 0), C(2, 0), C(0, 0)}}, {{C(0, 0), C(0, 0), C(3, 0)}, {C(3, 0), C(0, 0), C(0, 0)}}}},
      {"without SPHERICAL", "MATOM Fe Fe 0 0 0\nSKP 1 1 2 90 90 0 0 0 0\nSKP 1 1 3 0 0 0 0 0 0\n",
       {{{C(2, 0), C(90, 0), C(90, 0)}, {C(3, 0), C(0, 0), C(0, 0)}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vs::Scene s;
    const vr::Read_Result r =
        Read("CELL 2 4 8 90 90 90\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n" + c.lines + "}\n", s);
    ASSERT_TRUE(r.Ok) << r.Message;
    // The sizes are asserted before the loops because these index the scene with the bounds of the
    // expected lists.
    ASSERT_EQ(s.Magnetic_Atoms.size(), c.want.size());
    for (std::size_t a = 0; a < c.want.size(); ++a) {
      ASSERT_EQ(s.Magnetic_Atoms[a].Sets.size(), c.want[a].size());
      for (std::size_t j = 0; j < c.want[a].size(); ++j)
        for (int i = 0; i < 3; ++i) {
          EXPECT_NEAR(s.Magnetic_Atoms[a].Sets[j].Sk[i].real(), c.want[a][j][i].real(), 1e-5)
              << "atom " << a << " set " << j << " component " << i;
          EXPECT_NEAR(s.Magnetic_Atoms[a].Sets[j].Sk[i].imag(), c.want[a][j][i].imag(), 1e-5)
              << "atom " << a << " set " << j << " component " << i;
        }
    }
  }
}

// Every magnetic block has its own propagation vectors and operators; the
// scene takes those of the block holding the file's first MATOM line (the
// first block when none has one), and the magnetic atoms of every block.
TEST(Reader, EachMagneticBlockStartsItsVectorsAndOperatorsAfresh) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Vec3> k;
    std::vector<std::string> symm;
    std::size_t magnetic_atoms;
    std::size_t sites;  // of each magnetic atom
    int group = 1;
  };
  // The blocks are left without their closing brace so that a case can add atoms first, or leave
  // the last block open. substr(2) in the named form drops the opening brace and its line end,
  // since MAG_STRUCTURE opens the block instead.
  const std::string block1 = "{\nLATTICE P\nK 0.5 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                             "SYMM -x,-y,z\nMSYM -u,-v,w,0.0\n",
                    block2 = "{\nK 0 0.5 0\nK 0 0 0.5\nSYMM x,y,z\nMSYM u,v,w,0.0\n",
                    fe = "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 1 0 0 0 0 0 0\n",
                    co = "MATOM Co1 Co 0.6 0.7 0.8\nSKP 1 1 0 1 0 0 0 0 0\n";
  // Two blocks of 20 vectors make 40, more than the limit of 24 if they were added up, but each
  // block is within it.
  std::string many_k;
  for (int i = 0; i < 20; ++i) many_k += "K 0 0 0\n";
  const Case cases[] = {
      {"two blocks with magnetic atoms", block1 + fe + "}\n" + block2 + co + "}\n",
       {{0.5f, 0, 0}}, {"x,y,z", "-x,-y,z"}, 2, 2},
      {"the first block without magnetic atoms", block1 + "}\n" + block2 + co + "}\n",
       {{0, 0.5f, 0}, {0, 0, 0.5f}}, {"x,y,z"}, 1, 1},
      {"no magnetic atoms", block1 + "}\n" + block2 + "}\n", {{0.5f, 0, 0}}, {"x,y,z", "-x,-y,z"},
       0, 0},
      {"blocks by name", "MAG_STRUCTURE\n" + block1.substr(2) + fe + "END_MAG_STRUCTURE\n" +
                             "MAG_STRUCTURE\n" + block2.substr(2) + co + "END_MAG_STRUCTURE\n",
       {{0.5f, 0, 0}}, {"x,y,z", "-x,-y,z"}, 2, 2},
      {"the last block left open", block1 + "}\n" + block2 + co, {{0, 0.5f, 0}, {0, 0, 0.5f}},
       {"x,y,z"}, 1, 1},
      {"the limits hold per block", "{\n" + many_k + "SYMM x,y,z\nMSYM u,v,w,0.0\n" + fe + "}\n{\n" +
                                        many_k + "}\n",
       std::vector<Vec3>(20, Vec3{0, 0, 0}), {"x,y,z"}, 1, 1},
      {"the table of the last block builds the group",
       "{\nK 0 0 0\n N Symm U,V,W\n 1 x,y,z u,v,w\n 2 -x,-y,z -u,-v,w\n}\n"
       "{\nK 0 0 0\n N Symm U,V,W\n 1 x,y,z u,v,w\n 2 -x,-y,-z u,v,w\n 3 x,-y,z -u,v,-w\n"
       " 4 -x,y,-z -u,v,-w\n" + co + "}\n",
       {{0, 0, 0}}, {"x,y,z", "-x,-y,-z", "x,-y,z", "-x,y,-z"}, 1, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vs::Scene s;
    const vr::Read_Result r = Read("CELL 5 6 7 90 90 90\n" + c.text, s);
    ASSERT_TRUE(r.Ok) << r.Message;
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(r.Notes.empty()) << r.Notes.front();
    EXPECT_EQ(s.Magnetic.K_Vectors, c.k);
    EXPECT_EQ(s.Magnetic.Symm_Texts, c.symm);
    EXPECT_EQ(s.Magnetic.Msym_Texts.size(), c.symm.size());
    ASSERT_EQ(s.Magnetic_Atoms.size(), c.magnetic_atoms);
    // The sites come from the operators the scene has taken, also for atoms of other blocks. In
    // the first case Co1 stands in a block with one operator and still gets two sites, from the
    // two operators of Fe1's block.
    for (const vs::Magnetic_Atom& m : s.Magnetic_Atoms) EXPECT_EQ(m.Sites.size(), c.sites);
    // The group can come from another block than the vectors: a table in the last block sets it,
    // and the four operators there give 4, where the first block's table has two.
    EXPECT_EQ(s.Group.Multiplicity, c.group);
  }
}

// The third column of a table may be in mx,my,mz or in u,v,w, or be a bare sign; the reader turns
// each form into the text of an MSYM line, with the phase 0.0 added.
TEST(Reader, OperatorTablesAndMatomWithoutMoments) {
  vs::Scene s;
  ASSERT_TRUE(Read("CELL 4 4 4 90 90 90\n{\nK 0 0 0\n  N  Symm  U,V,W\n"
                   " 1  x,y,z  mx,my,mz\n 2  -x,-y,z  mx,my,-mz\n 3  -x,y,-z  +1\n 4 x,-y,-z u,-v,-w\n"
                   "MATOM A Fe 0.1 0.2 0.3\nMATOM B Fe 0.3 0.2 0.1\nSKP 1 1 1 0 0 0 0 0 0\n}\n",
                   s)
                  .Ok);
  ASSERT_EQ(s.Magnetic.Symm_Texts.size(), 4u);
  EXPECT_EQ(s.Magnetic.Msym_Texts[1][0], "u,v,-w,0.0");
  // -x,y,-z has the determinant (-1)(1)(-1) = +1, so with the sign +1 the moment turns exactly as
  // the position does.
  EXPECT_EQ(s.Magnetic.Msym_Texts[2][0], "-u,v,-w,0.0");  // det(R) R for a proper turn
  EXPECT_EQ(s.Group.Multiplicity, 4);  // the table builds the group without ATOM lines
  ASSERT_EQ(s.Magnetic_Atoms.size(), 1u);  // A has no SKP line
  EXPECT_EQ(s.Magnetic_Atoms[0].Label, "B         ");
  // A has no moments and so is no magnetic atom, but the file has no ATOM lines, and then each
  // MATOM line also gives an ordinary atom.
  EXPECT_EQ(s.Atoms.Count(), 2);
}

// The second SYMM line has no MSYM line after it, so the moment operators are incomplete. Only the
// atom is dropped: Ok stays true, and its two SKP lines give a single note, which names the MATOM
// line.
TEST(Reader, AnOperatorWithoutItsMomentOperatorRefusesTheMagneticAtom) {
  vs::Scene s;
  const vr::Read_Result r = Read(
      "CELL 4 4 4 90 90 90\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,z\n"
      "MATOM Ti Ti 0.5 0.5 0.5\nSKP 1 1 0 0 2 0 0 0 0\nSKP 2 1 0 0 2 0 0 0 0\n}\n",
      s);
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(s.Magnetic_Atoms.empty());
  ASSERT_EQ(r.Notes.size(), 1u);
  EXPECT_EQ(r.Notes[0], "t.vtl, line 7: the moment sets of Ti name a k vector or an operator set "
                        "that not every operator of the file has");
}

TEST(Reader, AtomLinesWrittenReadBackTheSame) {
  vs::Scene s;
  ASSERT_TRUE(Read("CELL 4 4 4 90 90 90\n"
                   "ATOM Fe1 Fe 0.1 0.2 0.3\n"
                   "ATOM Label10Chr O 0.5 0.25 0.125 RADIUS 0.4 COLOR 0.1 0.2 0.3 0.5 NODISPLAY\n",
                   s)
                  .Ok);
  const std::vector<std::string> lines = s.Atoms.Write_Atom_Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The radius was not given and is written all the same, as the value the atom holds. The default
  // colour is left out, so on reading back the atom again counts as having the default one.
  EXPECT_EQ(lines[0], "ATOM Fe1       Fe  0.10000  0.20000  0.30000 RADIUS 0.750          ");
  // The options come out in a fixed order, COLOR before RADIUS, whatever their order in the input
  // was; the reader must therefore accept both.
  EXPECT_EQ(lines[1],
            "ATOM Label10Chr O   0.50000  0.25000  0.12500 COLOR 0.100 0.200 0.300 0.500 RADIUS"
            " 0.400 NODISPLAY");
  vs::Scene back;
  std::string text = "CELL 4 4 4 90 90 90\n";
  for (const auto& l : lines) text += l + "\n";
  ASSERT_TRUE(Read(text, back).Ok);
  ASSERT_EQ(back.Atoms.Count(), 2);
  // Read counts atoms from 1, whereas Nodes() is indexed from 0. Exact comparison works because
  // the inputs fit into the decimals written, so both texts give the same floats.
  for (int n = 1; n <= 2; ++n) {
    const auto a = s.Atoms.Read(n), b = back.Atoms.Read(n);
    EXPECT_EQ(a.Label, b.Label);
    EXPECT_EQ(a.Species, b.Species);
    EXPECT_EQ(a.Position, b.Position);
    EXPECT_EQ(a.Radius, b.Radius);
    EXPECT_EQ(a.Hidden, b.Hidden);
    EXPECT_EQ(a.Colour_Is_Default, b.Colour_Is_Default);
    EXPECT_EQ(a.Colour_, b.Colour_);
  }
}

TEST(Reader, BondLinesWrittenReadBackTheSame) {
  vs::Scene s;
  ASSERT_TRUE(Read("CELL 4 4 4 90 90 90\n"
                   "ATOM O1 O 0 0 0\nATOM Fe1 Fe 0.5 0 0\nATOM Label10Chr Si 0 0.5 0\n"
                   "BOND O1 Fe1 0.0 2.5\n"
                   "CONN O Si 0.5 12.25 RADIUS 0.5 COLOR 0.1 0.2 0.3 1.0 NODISPLAY\n"
                   "BOND Label10Chr O1 1.0 2.5\n",
                   s)
                  .Ok);
  const std::vector<std::string> lines = vs::Write_Bond_Lines(s);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "BOND O1        Fe1        0.000 2.500 RADIUS 1.000          ");
  // The blanks at the end belong to the format and are easily lost in an editor; the length states
  // them as a number.
  EXPECT_EQ(lines[0].size(), 60u);
  EXPECT_EQ(lines[1], "CONN O         Si          0.500 12.250 RADIUS  0.500 COLOR 0.100 0.200"
                      " 0.300 1.000 NODISPLAY");
  EXPECT_EQ(lines[1].size(), 93u);
  EXPECT_EQ(lines[2].rfind("BOND Label10Chr O1        ", 0), 0u);
  // A bond line holds only names, so the new scene is given the same three atoms before the
  // written lines.
  vs::Scene back;
  std::string text = "CELL 4 4 4 90 90 90\nATOM O1 O 0 0 0\nATOM Fe1 Fe 0.5 0 0\n"
                     "ATOM Label10Chr Si 0 0.5 0\n";
  for (const auto& l : lines) text += l + "\n";
  ASSERT_TRUE(Read(text, back).Ok);
  ASSERT_EQ(back.Bonds.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    const vs::Bond_Values a = vs::Get_Bond_Definition(s, n), b = vs::Get_Bond_Definition(back, n);
    EXPECT_EQ(a.Name1, b.Name1);
    EXPECT_EQ(a.Name2, b.Name2);
    EXPECT_EQ(a.Dmin, b.Dmin);
    EXPECT_EQ(a.Dmax, b.Dmax);
    EXPECT_EQ(a.Radius, b.Radius);
    EXPECT_EQ(a.Is_Conn, b.Is_Conn);
    EXPECT_EQ(a.Colour_Given, b.Colour_Given);
    EXPECT_EQ(a.Hidden, b.Hidden);
    EXPECT_EQ(a.Colour_, b.Colour_);
  }
  // Bond numbers start at 1. Number 0 names no bond and yields placeholder values instead of an
  // error, so a caller has to check the number and not the result.
  const vs::Bond_Values none = vs::Get_Bond_Definition(s, 0);
  EXPECT_EQ(none.Name1, "???       ");
  EXPECT_EQ(none.Dmax, 2.0f);
  EXPECT_TRUE(none.Is_Conn);
}

TEST(Reader, AMissingFileLeavesTheScene) {
  vs::Scene s;
  ASSERT_TRUE(Read("CELL 5 5 5 90 90 90\n", s).Ok);
  // The message for a file that cannot be opened has no line number and lacks the usual ending
  // about the file not being read.
  const vr::Read_Result r = vr::Read_Vtl_File("/nonexistent/x.vtl", s, true);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Message, "The file /nonexistent/x.vtl cannot be opened");
  EXPECT_EQ(s.Cell->A, 5.0f);
}

}  // namespace

namespace {

// The same reader takes this style of file: keywords in mixed case, a title line, standard
// deviations in brackets and two further numbers after the position. None of this may cause a
// note.
TEST(Reader, ACflFileOpensAsAScene) {
  vs::Scene s;
  const vr::Read_Result r = Read(
      "Title  Fe oxide\n"
      "Spgr  P 21/c\n"
      "Cell   5.1(1)  6.2  7.3  90  103.5(2)  90\n"
      "Atom  Fe1  Fe  0.1(3)  0.2  0.3  0.5  1.0\n"
      "Atom  O1   O   0.25   0.55 0.05 0.8 1.0\n"
      "Conn  Fe O 0.0 2.5\n"
      "Poly  Fe1 COLOR 0.5 0.5 0.5 0.4\n",
      s);
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_TRUE(r.Notes.empty()) << r.Notes.front();
  EXPECT_EQ(s.Group.Multiplicity, 4);
  // The bracketed deviation is dropped, so 103.5(2) is read as 103.5.
  EXPECT_FLOAT_EQ(s.Cell->Beta, 103.5f);
  ASSERT_EQ(s.Atoms.Count(), 2);
  EXPECT_FLOAT_EQ(s.Atoms.Nodes()[0].Entry.Position[0], 0.1f);
  // P 21/c has four operators and Fe1 lies on none of its inversion centres, so each operator
  // gives a different site; the polyhedra below have as many centres.
  EXPECT_EQ(s.Atoms.Nodes()[0].Entry.Equivalent_Count(), 4);
  ASSERT_EQ(s.Bonds.size(), 1u);
  EXPECT_TRUE(s.Bonds[0].Is_Conn);
  // The upper limit of the CONN line is the largest in the file and so becomes the bond search
  // distance of the scene.
  EXPECT_EQ(s.Max_Bond_Distance, 2.5f);
  // The polyhedra of Fe1 from the CONN bonds: one record, a centre per site.
  ASSERT_EQ(s.Polyhedra.size(), 1u);
  EXPECT_EQ(s.Polyhedra[0].Label, "Fe1       ");
  ASSERT_EQ(s.Polyhedra[0].Polyhedra.size(), 1u);
  EXPECT_EQ(s.Polyhedra[0].Polyhedra[0].Centres.size(), 4u);
  EXPECT_EQ(s.Polyhedra[0].Polyhedra[0].Colour_, (vs::Colour{0.5f, 0.5f, 0.5f, 0.4f}));
  EXPECT_FALSE(s.Polyhedra[0].Edge);
}

}  // namespace
