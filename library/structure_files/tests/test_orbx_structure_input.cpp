// Tests of the CFL reader, the job information, reading a structure file by
// kind, the molecules of a CFL file and the splitting of files into blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "structure_files/orbx_structure_input.h"
#include "molecules/orbx_molecules.h"
#include "support/atoms_test_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

namespace {

using namespace ORBX_Structure_Input;
namespace SG = ORBX_Space_Groups;

using Atoms_Test::Structure;

// Reads one phase into a fresh Structure, so no cell, group, atom or job value carries over from
// an earlier read. The outcome is not returned: a test looks at Structure_Input_Error and
// Structure_Input_Message right after the call, before another read replaces them.
Structure Read(const std::string& path, int phase = 1, const char* mode = "CFL") {
  Structure s;
  SG::Reset_Symmetry_Error();
  Read_Structure_File(path, s.cell, s.group, s.atoms, mode, phase, &s.job);
  return s;
}

// Shared by the reader, writer and mode tests below. They rely on its exact content: two phases of
// two atoms each, two PATT_ lines, and the Fe1 atom on the last line but one, so an edit of the
// fixture has to be checked against all of them.
const std::string Two_Phases = Atoms_Test::Data_File("cfl_two_phases.cfl");

// ------------------------------------------------------------------ CFL files

TEST(CflReader, TwoPhasesWithAnisotropicLinesAndGenerators) {
  Structure p1 = Read(Two_Phases, 1);
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_FLOAT_EQ(p1.cell.lengths[2], 12.991f);
  EXPECT_FLOAT_EQ(p1.cell.length_sigmas[0], 0.0002f);
  EXPECT_FLOAT_EQ(p1.cell.length_sigmas[2], 0.001f);
  EXPECT_EQ(p1.group.Group_Number, 167);
  ASSERT_EQ(p1.atoms.natoms, 2);  // the atoms of this phase only
  const Atom_Record& al = p1.atoms.atom[0];
  EXPECT_EQ(al.chem_symbol, "Al");
  EXPECT_EQ(al.scatt_symbol, "Al3+");
  EXPECT_FLOAT_EQ(al.charge, 3.0f);
  EXPECT_FLOAT_EQ(al.x_sigma[2], 0.00003f);
  EXPECT_FLOAT_EQ(al.biso_sigma, 0.02f);
  EXPECT_EQ(al.mult, 12);
  // Group 167 on hexagonal axes has 36 general positions, so a site of multiplicity 12 gets 12 /
  // 36 = 0.333.
  EXPECT_FLOAT_EQ(al.occ, 12.0f / 36.0f);  // no occupancy: the site's share
  const Atom_Record& o = p1.atoms.atom[1];
  EXPECT_EQ(o.info, "oxygen");
  EXPECT_FLOAT_EQ(o.charge, -2.0f);
  EXPECT_FLOAT_EQ(o.occ, 0.5f);
  EXPECT_EQ(o.thermal_type, "aniso");
  EXPECT_EQ(o.u_type, "beta");
  // The file gives U values for this atom (AtomListsAndPointsGrowToTheirLines sees them as u_ij),
  // but the full read stores beta. The check therefore converts back, and it must use the cell of
  // the same phase, since the factors depend on the reciprocal axes.
  const auto u = ORBX_Cell::Aniso_Beta_to_U(o.u, p1.cell);
  EXPECT_NEAR(u[0], 0.0061f, 1e-7f);
  EXPECT_NEAR(u[5], 0.0016f, 1e-7f);
  // Between beta and U each component only has its own factor, so deviations go through the same
  // conversion as the values.
  EXPECT_NEAR(ORBX_Cell::Aniso_Beta_to_U(o.u_sigma, p1.cell)[0], 0.0002f, 1e-8f);

  // The second phase has its own cell, group and atoms; a count of two shows that the atoms of
  // phase 1 are not added to the list.
  Structure p2 = Read(Two_Phases, 2);
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_EQ(p2.group.Group_Number, 14);  // from the generators
  ASSERT_EQ(p2.atoms.natoms, 2);
  EXPECT_EQ(p2.atoms.atom[0].label, "C1");  // an indented ATOM line is read
  EXPECT_EQ(p2.atoms.atom[1].chem_symbol, "Fe");
  EXPECT_FLOAT_EQ(p2.atoms.atom[1].charge, 3.0f);
  EXPECT_FLOAT_EQ(p2.atoms.atom[1].moment, 4.5f);
  EXPECT_EQ(p2.atoms.atom[1].u_type, "beta");  // B_IJ values converted
  // The stored values are beta, so the B value of the file is recovered with the cell of phase 2
  // before it is compared.
  const auto b = ORBX_Cell::Aniso_Beta_to_B(p2.atoms.atom[1].u, p2.cell);
  EXPECT_NEAR(b[4], 0.1f, 1e-6f);
}

TEST(CflReader, JobInformationOfTheFile) {
  // The job information covers the whole file: although only phase 2 is read here, both phase
  // names and both patterns are expected.
  Structure s = Read(Two_Phases, 2);
  const Job_Info& j = s.job;
  EXPECT_EQ(j.title, "TWO PHASES FOR THE READER");  // stored in capitals
  EXPECT_EQ(j.pattern_count, 2);                    // PATT_ lines, not NPATT
  EXPECT_EQ(j.phase_count, 2);
  // The blank after the keyword stays part of a phase name, while the title above has none in
  // front.
  EXPECT_EQ(j.phase_name[0], " corundum");
  EXPECT_EQ(j.phase_name[1], " a monoclinic phase from generators");
  ASSERT_EQ(j.command_count, 1);
  EXPECT_EQ(j.command_line[0], "-cycles 10");
  EXPECT_EQ(j.pattern_kind[0], "XRAY_2THE");
  EXPECT_FLOAT_EQ(j.wavelengths[0][1], 1.54439f);
  EXPECT_FLOAT_EQ(j.wavelength_ratio[0], 0.5f);
  // The high end of the range is reached with the second wavelength.
  EXPECT_NEAR(j.range_stl[0][1], std::sin(60.0 * M_PI / 180.0) / 1.54439, 1e-6);
  // Q = 4 pi sin(theta) / lambda at the low end, with theta = 5 as half of a 2theta of 10 degrees
  // and with the first wavelength: about 0.711.
  EXPECT_NEAR(j.range_q[0][0], 4 * M_PI * std::sin(5.0 * M_PI / 180.0) / 1.54056, 1e-5);
  EXPECT_EQ(j.pattern_kind[1], "NEUT_TOF");
  EXPECT_EQ(j.range_tof[1], (Range{5000.0f, 10000.0f}));  // low above high: twice the low end
  // The time of flight is c1 d + c2 d^2, so d is a root of a quadratic. For 5000 this gives about
  // 0.6689, where 5000 / c1 alone would give 0.6687: the tolerance below is small enough to notice
  // a dropped c2.
  const float c1 = 7476.8f, c2 = -3.2f;
  const float d_low = (std::sqrt(c1 * c1 + 4 * c2 * 5000.0f) - c1) / (2 * c2);
  EXPECT_NEAR(j.range_d[1][0], d_low, 1e-5f);
  // The ends swap between d and sin(theta)/lambda: the smallest d gives the largest value, 0.5 /
  // 0.669 = 0.747.
  EXPECT_NEAR(j.range_stl[1][1], 0.5f / d_low, 1e-5f);
}

// NPATT is read but replaced by the count of PATT_ lines: a value that no
// int holds, or no number at all, leaves the structure readable.
TEST(CflReader, UnreadableNpattCountsOnePattern) {
  Atoms_Test::Temp_Dir dir;
  int k = 0;
  // Four ways to miss an int: a real that is too large, one beyond the range of a float as well, a
  // run of 22 digits that overflows even 64 bits, and a word. The second also puts NPATT on the
  // second line, after a title.
  for (const char* npatt : {"NPATT 1e20", "TITLE t\nNPATT 1E99", "NPATT 7777777777777777777770",
                            "NPATT two"}) {
    const std::string path = dir.File("np" + std::to_string(++k) + ".cfl");
    Atoms_Test::Write_File(path, std::string(npatt) +
                                     "\nCell 5 5 5 90 90 90\nSpgr P 1\nATOM O1 O 0 0 0\n");
    Structure s = Read(path);
    EXPECT_FALSE(Structure_Input_Error) << npatt << ": " << Structure_Input_Message;
    EXPECT_FLOAT_EQ(s.cell.lengths[0], 5.0f) << npatt;
    EXPECT_EQ(s.atoms.natoms, 1) << npatt;
    // None of these files has a PATT_ line, so the count falls back to one pattern.
    EXPECT_EQ(s.job.pattern_count, 1) << npatt;
    // The arrays per pattern must have the length of the final count, not of what NPATT asked for.
    EXPECT_EQ(s.job.pattern_kind.size(), 1u) << npatt;
  }
}

TEST(CflReader, JobInformationDefaultsAndPatternKinds) {
  struct Case {
    const char* line;
    const char* kind;
    Range d;
  };
  // Expected d ranges, traced from the lines. With zeros for its coefficients a TOF line takes d =
  // t / 1000, so 3000 to 6000 gives 3 to 6. In the last case the high end 5 lies below the low end
  // 10 and is replaced by 120 degrees: theta = 60 gives the smallest d, 0.889, and theta = 5 the
  // largest, 8.84.
  const Case cases[] = {
      {"PATT_1 XRAY_ENER 0 0 0 0", "XRAY_ENER", {6.2f, 1240.0f}},
      {"PATT_1 NEUT_TOF 0 0 3000 6000", "NEUT_TOF", {3.0f, 6.0f}},
      {"PATT_1 NEUT_2THE 1.54056 0 0 10 5",
       "NEUT_2THE",
       {0.5f / static_cast<float>(std::sin(M_PI / 3) / 1.54056),
        0.5f / static_cast<float>(std::sin(5 * M_PI / 180) / 1.54056)}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {c.line};
    Job_Info j;
    // The line range is one-based and includes both ends, so 1, 1 means the single line of the
    // vector.
    Cfl_Get_Job_Info(lines, 1, 1, j);
    EXPECT_EQ(j.pattern_kind[0], c.kind);
    // The tolerance is relative because the expected values run from 0.9 to 1240.
    EXPECT_NEAR(j.range_d[0][0], c.d[0], 1e-3f * c.d[0]) << c.line;
    EXPECT_NEAR(j.range_d[0][1], c.d[1], 1e-3f * c.d[1]) << c.line;
  }
  // Only a comment line: every field checked below must come from the defaults, and the phase
  // takes the title as its name.
  std::vector<std::string> none = {"! nothing"};
  Job_Info j;
  Cfl_Get_Job_Info(none, 1, 1, j);
  EXPECT_EQ(j.title, " General Job: Orbelix");
  EXPECT_EQ(j.phase_name[0], j.title);
  EXPECT_EQ(j.pattern_kind[0], "XRAY_2THE");
  EXPECT_EQ(j.range_2theta[0], (Range{0.0f, 120.0f}));
  // The default range starts at 2theta = 0, where sin(theta) is 0 and d = 0.5 / 0 has no finite
  // value.
  EXPECT_TRUE(std::isinf(j.range_d[0][1]));
}

TEST(CflReader, BadInputsGiveTheirMessagesWithFileAndLine) {
  struct Case {
    const char* text;
    std::string message;  // without the location
    // 0 when the fault belongs to no single line, such as a keyword that is absent; the location
    // is then the path alone.
    int line;
  };
  // A keyword that is absent and one with bad values share a message and differ only in the line
  // number. The case with phase_2 shows that a phase does not inherit the cell of the phase before
  // it. In the cell 10 10 170 the angles cannot close, as alpha + beta = 20 is less than gamma.
  const Case cases[] = {
      {"Spgr P 1\nATOM O1 O 0 0 0\n", " Bad Cell Parameters...", 0},
      {"Cell 5 5 5 90 90\nSpgr P 1\n", " Bad Cell Parameters...", 1},
      {"Cell 5 5 5 90 90 90\nATOM O1 O 0 0 0\n", " Problems reading the Space Group symbol/number",
       0},
      {"Cell 5 5 5 90 90 90\nSpgr P 1\nATOM O1 O 0.1 0.2\nATOM O2 O 0 0 0\n",
       "Error reading Coordinates of atom:O1", 3},
      {"Cell 5 5 5 90 90 90\nSpgr P 1\nATOM O1 O # none\n", "Error reading parameters of atom:O1",
       3},
      {"Cell 5 5 5 90 90 90\nSpgr P 1\nATOM O1 O 0 0 0\nU_IJ 1 2 3 4 5\n",
       "  Error reading the anisotropic thermal parameters of atom:O1", 4},
      {"Cell 5 5 5 90 90 90\nSpgr P 1\nATOM O1 O 0 0 0\nphase_2\nATOM X1 X 1 1 1\n",
       " Bad Cell Parameters...", 0},
      // Six numbers that make no cell.
      {"Cell 0 0 0 90 90 90\nSpgr P 1\n", " Bad Cell Parameters...", 1},
      {"Spgr P 1\nCell 5 -5 5 90 90 90\n", " Bad Cell Parameters...", 2},
      {"Cell 5 5 5 10 10 170\nSpgr P 1\n", " Bad Cell Parameters...", 1},
      {"Cell 5 5 inf 90 90 90\nSpgr P 1\n", " Bad Cell Parameters...", 1},
  };
  Atoms_Test::Temp_Dir dir;
  // A path longer than a message is kept whole with the line after it.
  for (const bool long_path : {false, true}) {
    const auto file = [&](const std::string& name) {
      return long_path ? dir.Long_File(name) : dir.File(name);
    };
    int k = 0;
    for (const Case& c : cases) {
      const std::string path = file("bad" + std::to_string(++k) + ".cfl");
      Atoms_Test::Write_File(path, c.text);
      // The seventh case is the one whose fault lies in its second phase. It is picked by
      // position, so a case added before it has to move this number too.
      Structure s = Read(path, k == 7 ? 2 : 1);
      EXPECT_TRUE(Structure_Input_Error) << c.text;
      const std::string where =
          c.line ? " (" + path + ", line " + std::to_string(c.line) + ")" : " (" + path + ")";
      EXPECT_EQ(Structure_Input_Message, c.message + where) << c.text;
    }
    // A file that does not exist is reported as one that contains nothing. The path is already
    // within the sentence, so no location follows it.
    Structure s = Read(file("missing.cfl"));
    EXPECT_EQ(Structure_Input_Message, "The file " + file("missing.cfl") + " contains nothing");
  }
}

// The words cell and spgr also occur in the title and in a trailing comment here. Taking either of
// those for a keyword would lose the real Cell or Spgr line.
TEST(CflReader, KeywordsAreWholeFirstWords) {
  const std::vector<std::string> lines = {
      "TITLE the cell of rock salt, spgr unknown", "Cell 5.64 5.64 5.64 90 90 90", "Spgr F m -3 m",
      "ATOM Na Na 0 0 0   # cell corner", "ATOM Cl Cl 0.5 0.5 0.5"};
  Structure s;
  // Cfl_Get_Structure is called directly, without Read_Structure_File around it, so an error left
  // by an earlier test is cleared by hand.
  Reset_Error_Structure_Input();
  Cfl_Get_Structure(lines, 5, s.cell, s.group, s.atoms);
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_FLOAT_EQ(s.cell.lengths[0], 5.64f);
  EXPECT_EQ(s.group.Group_Number, 225);
  EXPECT_EQ(s.atoms.natoms, 2);
}

TEST(CflReader, TypeWordsChargesAndLabels) {
  struct Case {
    const char* line;
    const char* label;
    const char* chem;
    float charge;
  };
  // The sign may stand before or after the digit of the type word, and no sign means charge 0. In
  // the Fe3 line the numbers after the coordinates are B, occupancy, moment and charge: the
  // explicit 2 wins over the 3 of Fe3+. A label is cut to five characters, and a type in small
  // letters is given its capital.
  const Case cases[] = {{"ATOM Fe1 Fe3+ 0 0 0", "Fe1", "Fe", 3},
                        {"ATOM O1 O2- 0 0 0", "O1", "O", -2},
                        {"ATOM Fe2 Fe+3 0 0 0", "Fe2", "Fe", 3},
                        {"ATOM Cu1 Cu 0 0 0", "Cu1", "Cu", 0},
                        {"ATOM Fe3 Fe3+ 0 0 0 0.5 1 0 2", "Fe3", "Fe", 2},
                        {"ATOM Fe1abc Fe 0 0 0", "Fe1ab", "Fe", 0},
                        {"ATOM H1 h 0 0 0", "H1", "H", 0}};
  for (const Case& c : cases) {
    std::string text = c.line;
    Atom_Record a;
    Cfl_Get_Atom(text, a);
    EXPECT_FALSE(Structure_Input_Error) << c.line;
    EXPECT_EQ(a.label, c.label);
    EXPECT_EQ(a.chem_symbol, c.chem);
    EXPECT_FLOAT_EQ(a.charge, c.charge) << c.line;
  }
  std::string text = "ATM O1 O 0 0 0";
  Atom_Record a;
  Cfl_Get_Atom(text, a);
  EXPECT_EQ(Structure_Input_Message, " Error reading the ATOM keyword");
}

// Each reader searches the given lines for its own keyword and passes over the others, so one list
// serves them all.
TEST(CflReader, SingleKeywordReaders) {
  const std::vector<std::string> lines = {"wave 1.5405 1.5443", "rngsl 0.8", "# trans a,b,c;0,0,0",
                                          "trans 0 1 0 1 0 0 0 0 -1 0 0 0", "cell 1 2 3 4 5 6"};
  float l1, l2, ratio, smin, smax;
  // The line gives no intensity ratio, so the default of 0.5 is expected with the two wavelengths.
  Cfl_Get_Wavelengths(lines, 1, 5, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l1, 1.5405f);
  EXPECT_FLOAT_EQ(l2, 1.5443f);
  EXPECT_FLOAT_EQ(ratio, 0.5f);
  // A single number is taken as the upper limit, with 0 as the lower one.
  Cfl_Get_Stl_Range(lines, 1, 5, smin, smax);
  EXPECT_FLOAT_EQ(smin, 0.0f);
  EXPECT_FLOAT_EQ(smax, 0.8f);
  Mat3 m{};
  Vec3 o{};
  // The line starting with # is skipped although it holds a valid setting. The one after it has
  // twelve numbers: nine for the matrix, row by row, then three for the origin.
  Cfl_Get_Setting_Change(lines, 1, 5, m, o);
  EXPECT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_EQ(m[0], (std::array<float, 3>{0, 1, 0}));
  EXPECT_EQ(m[2], (std::array<float, 3>{0, 0, -1}));
  std::array<float, 6> v{};
  Cfl_Read_Cell_Numbers(lines, 1, 5, v);
  EXPECT_FLOAT_EQ(v[5], 6.0f);
  Cfl_Get_Wavelengths(lines, 2, 5, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l1, 1.54056f);

  // The symbolic form: the axes, then the origin after the semicolon, where a fraction such as 1/2
  // is read as 0.5.
  const std::vector<std::string> text = {"trans a-b,a+b,c;1/2,0,0"};
  Cfl_Get_Setting_Change(text, 1, 1, m, o);
  EXPECT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_FLOAT_EQ(o[0], 0.5f);
  const std::vector<std::string> bad = {"trans"};
  Cfl_Get_Setting_Change(bad, 1, 1, m, o);
  EXPECT_EQ(Structure_Input_Message, " Bad matrix/origin setting...");
  // Five numbers fail on the values, while the next call has six good numbers and fails on its
  // keyword. No reset stands between these calls, so each new error has to replace the message of
  // the last one.
  Read_Cell_Line("CELL 1 2 3 90 90", v);
  EXPECT_EQ(Structure_Input_Message, " Error reading the Cell Parameters");
  Read_Cell_Line("CEL 1 2 3 90 90 90", v);
  EXPECT_EQ(Structure_Input_Message, " Error reading the CELL keyword");
  std::string sg;
  const std::vector<std::string> sub = {"spgr P 1", "subg P -1"};
  // The last argument asks for the subg line, so the spgr line before it must be passed over.
  Cfl_Get_Spacegroup_Text(sub, 1, 2, sg, true);
  EXPECT_EQ(sg, "P -1");
}

TEST(CflReader, AtomListsAndPointsGrowToTheirLines) {
  const std::vector<std::string> lines = Atoms_Test::Read_Lines(Two_Phases);
  Atom_Array atoms;  // allocated for none: it grows
  // The range spans the whole file with no regard to phases, hence four atoms where a read by
  // phase gives two.
  Cfl_Get_Atoms(lines, 1, static_cast<int>(lines.size()), atoms);
  EXPECT_EQ(atoms.natoms, 4);
  EXPECT_EQ(atoms.atom[1].u_type, "u_ij");  // no conversion here
  Atom_Point_List points;
  Cfl_Get_Atom_Points(lines, 1, static_cast<int>(lines.size()), points);
  ASSERT_EQ(points.npoints, 4);
  // Index 3 is the second atom of phase 2, the same Fe1 that the full read finds at index 1.
  EXPECT_EQ(points.point_name[3], "Fe1");
  EXPECT_EQ(points.point_xyz[2], (Vec3{0.1f, 0.2f, 0.3f}));
}

// ------------------------------------------------------------------ writer round trip

TEST(CflWriter, WrittenFileReadsBackWithItsDeviations) {
  Structure s = Read(Two_Phases, 1);
  ASSERT_FALSE(Structure_Input_Error);
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("written.cfl");
  const int unit = File_Units::Free_Unit(20, 99);
  ASSERT_EQ(File_Units::Open(unit, path, {File_Units::Status::Replace, File_Units::Action::Write}),
            0);
  Write_CFL(unit, s.cell, s.group, s.atoms, "round trip");
  // The reader opens the path by itself, so the unit has to be closed before the file is read
  // back.
  File_Units::Close(unit);
  Structure back = Read(path);
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_EQ(back.job.title, "ROUND TRIP");
  EXPECT_EQ(back.group.Group_Number, s.group.Group_Number);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(back.cell.lengths[i], s.cell.lengths[i]);
    EXPECT_FLOAT_EQ(back.cell.length_sigmas[i], s.cell.length_sigmas[i]);
  }
  ASSERT_EQ(back.atoms.natoms, s.atoms.natoms);
  for (int k = 0; k < s.atoms.natoms; ++k) {
    const Atom_Record& a = s.atoms.atom[k];
    const Atom_Record& b = back.atoms.atom[k];
    EXPECT_EQ(b.label, a.label);
    EXPECT_EQ(b.chem_symbol, a.chem_symbol);
    EXPECT_EQ(b.thermal_type, a.thermal_type);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(b.x[i], a.x[i], 1e-6f);
      EXPECT_NEAR(b.x_sigma[i], a.x_sigma[i], 1e-8f);
    }
    EXPECT_NEAR(b.biso, a.biso, 1e-6f);
    EXPECT_NEAR(b.occ, a.occ, 1e-5f);
    EXPECT_FLOAT_EQ(b.charge, a.charge);
    for (int i = 0; i < 6; ++i) {
      // beta values are written at the digits of their deviations
      EXPECT_NEAR(b.u[i], a.u[i], std::max(a.u_sigma[i], 1e-5f)) << i;
      // a deviation is written on its leading digit: half a unit of it
      const float digit =
          a.u_sigma[i] > 0 ? std::pow(10.0f, std::floor(std::log10(a.u_sigma[i]))) : 0;
      // For a deviation of 0.00023 the digit is 0.0001 and the tolerance 0.00005. A deviation of 0
      // gives a tolerance of 0: it must come back as exactly 0.
      EXPECT_NEAR(b.u_sigma[i], a.u_sigma[i], 0.5f * digit) << i;
    }
  }
}

// ------------------------------------------------------------------ reading by kind

TEST(StructureFile, ModesLineListsAndLongLines) {
  struct Case {
    const char* mode;
    bool cfl;
  };
  // The mode is compared without regard to case. An unknown word such as xyz, or no mode at all,
  // means CFL, whereas Cif is recognised and then fails on CFL text.
  const Case cases[] = {
      {"CFL", true}, {"cfl", true}, {"xyz", true}, {nullptr, true}, {"Cif", false}};
  for (const Case& c : cases) {
    Structure s;
    // A null mode stands for leaving the argument out, so that the default of the function itself
    // is tested.
    if (c.mode) {
      Read_Structure_File(Two_Phases, s.cell, s.group, s.atoms, c.mode);
    } else {
      Read_Structure_File(Two_Phases, s.cell, s.group, s.atoms);
    }
    EXPECT_EQ(Structure_Input_Error, !c.cfl) << (c.mode ? c.mode : "none");
  }
  Text_Line_List list;
  Structure s;
  // The list is empty at this first call, so the file is read and its lines are handed back in it.
  Read_Structure_File(Two_Phases, s.cell, s.group, s.atoms, "CFL", 2, nullptr, &list);
  EXPECT_GT(list.nlines, 10);
  // Passed again, the lines are read from the list: the file is not opened.
  list.line[list.nlines - 2] = "ATOM Fe1 Fe+3 0.125 0.25 0.25 0.5 1.0 4.5";
  // The path does not exist, so success can only come from the list; the x of 0.125 is that of the
  // line just replaced, which must therefore be the Fe1 line.
  Read_Structure_File("/nonexistent.cfl", s.cell, s.group, s.atoms, "CFL", 2, nullptr, &list);
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_FLOAT_EQ(s.atoms.atom[1].x[0], 0.125f);

  Text_Line_List long_lines;
  long_lines.line = {"Cell 5 5 5 90 90 90", "Spgr P 1",
                     "ATOM O1 O 0.1 0.2 0.3" + std::string(120, ' ') + "0.5"};
  // The count is kept apart from the vector and has to be set with it. In the third line the text
  // takes 21 columns and the blanks 120, so the 0.5 starts at column 142.
  long_lines.nlines = 3;
  Read_Structure_File("", s.cell, s.group, s.atoms, "CFL", 1, nullptr, &long_lines);
  ASSERT_EQ(s.atoms.natoms, 1);
  EXPECT_FLOAT_EQ(s.atoms.atom[0].biso, 0.0f);  // beyond column 132: cut off

  // The list still holds the edited lines and is refilled from the file. The title keeps its small
  // letters here; only the job information has it in capitals.
  File_To_Line_List(Two_Phases, list);
  EXPECT_EQ(list.line[0], "TITLE Two phases for the reader");
  File_To_Line_List("/nonexistent.cfl", list);
  EXPECT_EQ(Structure_Input_Message, "The file /nonexistent.cfl contains nothing");
}

// A file of binary data given for a structure file of any kind: refused
// with its first binary line named, before a reader takes its bytes for a
// cell or a group, and no line of it handed back.  Text bytes that are not
// ASCII and a form feed are no binary data.
TEST(StructureFile, BinaryDataIsRefusedWithItsLine) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    const char* mode;
    std::string text;
    int line;  // 0: the file reads
  };
  // The s suffix is needed where a text holds a zero byte, as a plain literal would end there when
  // made into a string. "\x7f" stands apart from "ELF" because the E would otherwise be read as
  // another hex digit. Each kind of reader has a case, and the faulty byte is not always on the
  // first line.
  const Case cases[] = {
      {"elf.cfl", "CFL", "\x7f" "ELF\x02\x01\x01\0\0\0\nCell 5 5 5 90 90 90\n"s, 1},
      {"nul.cfl", "CFL", "Title t\nCell 5 5 5 90 90 90\nSpgr P 1\0 x\nATOM O O 0 0 0\n"s, 3},
      {"bell.cif", "CIF", "data_x\n_cell_length_a 5\n\x07\x1b[0m\n", 3},
      {"shelx.ins", "SHX", "TITL t\nCELL 1 5 5 5 90 90 90\nSFAC O\x7f\n", 3},
      {"latin.cfl", "CFL", "Title Fe\xe9 caf\xc3\xa9\f\nCell 5 5 5 90 90 90\nSpgr P 1\nATOM O O 0 0 0\n", 0},
  };
  Atoms_Test::Temp_Dir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    Atoms_Test::Write_File(path, c.text);
    Structure s;
    Text_Line_List list;
    // The list is passed so that the test can see that a refused file leaves no lines in it.
    Read_Structure_File(path, s.cell, s.group, s.atoms, c.mode, 1, nullptr, &list);
    if (c.line == 0) {
      EXPECT_FALSE(Structure_Input_Error) << Structure_Input_Message;
      EXPECT_EQ(s.atoms.natoms, 1);
      continue;
    }
    EXPECT_TRUE(Structure_Input_Error);
    EXPECT_EQ(Structure_Input_Message, "binary data, not the text of a structure file (" + path + ", line " +
                                           std::to_string(c.line) + ")");
    // The line number is also available by itself, without taking the message apart.
    EXPECT_EQ(Structure_Input_Line, c.line);
    EXPECT_EQ(list.nlines, 0);
    EXPECT_TRUE(list.line.empty());
    EXPECT_EQ(s.atoms.natoms, 0);
  }
}

TEST(StructureFile, MoleculesOfACflFile) {
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("mol.cfl");
  // Fe1 stands before the first molecule and is therefore the one free atom. The water molecule
  // gets its place from the XYZ_FRAME line, the ion from the numbers on the line after its
  // heading.
  Atoms_Test::Write_File(path,
                         "TITLE Molecular crystal\n"
                         "Cell 10 10 10 90 90 90\nSpgr P 1\nATOM Fe1 Fe 0 0 0\n"
                         "! molecules follow\n"
                         "MOLE 2 water C\nO1 O 0 0 0\nH1 H 0.96 0 0\n"
                         "XYZ_FRAME 0.1 0 0  0 0.1 0  0 0 0\n"
                         "MOLEX 1 ion F\n0.5 0.5 0.5 10 20 30 E none\n0 0 0 0 0 0\nNa1 Na 0 0 0\n");
  ORBX_Molecules::Molecular_Crystal_Record crystal;
  Read_Molecular_Crystal_File(path, crystal);
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_EQ(crystal.N_Free, 1);
  ASSERT_EQ(crystal.N_Mol, 2);
  const auto& water = crystal.Molecules[0];
  EXPECT_EQ(water.Molecule_Name, "water");
  EXPECT_TRUE(water.Is_Positioned);
  EXPECT_TRUE(water.Euler_Matrix_Set);
  EXPECT_EQ(water.Centre, (Vec3{0, 0, 0}));
  // z' along a, x' towards b: theta 90, phi 0, chi 90.
  EXPECT_NEAR(water.Orientation[1], 90.0f, 1e-4f);
  // Phi is stored at index 0, ahead of the other two angles.
  EXPECT_NEAR(water.Orientation[0], 0.0f, 1e-4f);
  EXPECT_NEAR(water.Orientation[2], 90.0f, 1e-4f);
  const auto& ion = crystal.Molecules[1];
  EXPECT_EQ(ion.Orientation_Type, 'E');
  // The three numbers before the code E are kept as they are written, with no conversion.
  EXPECT_EQ(ion.Orientation, (Vec3{10, 20, 30}));
  EXPECT_TRUE(ion.Is_Positioned);  // a cell is given

  // A molecule of 0 atoms is refused, and the message quotes the line as well as its place. The
  // first path overwrites the good file used above.
  for (const std::string& bad : {path, dir.Long_File("mol.cfl")}) {
    Atoms_Test::Write_File(bad, "Cell 10 10 10 90 90 90\nSpgr P 1\nMOLE 0 bad C\n");
    Read_Molecular_Crystal_File(bad, crystal);
    EXPECT_EQ(
        Structure_Input_Message,
        "Error reading the number of atoms in a molecule: MOLE 0 bad C (" + bad + ", line 3)");
  }
}

// Numbers read as reals and used as counts or codes (found by fuzzing: the
// conversion of an infinite or huge value to int): a value that no int
// holds, or a count that the file's lines cannot hold, is a read error
// naming the file and the line.
TEST(StructureFile, CountsBeyondAnIntAreReadErrorsWithFileAndLine) {
  struct Case {
    const char* mode;
    std::string text;
    std::string message;  // without the location (and its trailing blanks)
    int line;
  };
  const std::string shx_head = "TITL t\nCELL 0.71 5 5 5 90 90 90\n";
  const std::string pcr_phase = "COMM t\n1 7 1 0\nData for PHASE 1\ntitle\n!Nat\n";
  const std::string pcr_atom = "\n!Atom Typ\nC1 C 0 0 0 1 1\n";
  const Case cases[] = {
      {"SHX", shx_head + "LATT 1E99\nSFAC C\nC1 1 0 0 0 11 0.05\n",
       " Error reading the LATT instruction", 3},
      {"SHX", shx_head + "LATT -1\nSFAC C\nC1 3E9 0 0 0 11 0.05\n",
       "SFAC number 3E9 of atom C1 is outside the 1 SFAC elements", 5},
      {"PCR", "COMM t\n1 7 -1E30 0\n", " => Problems reading the number of phases on PCR file", 2},
      {"PCR", "COMM t\nNPATT 2 1 1\n!Nph Dum Ias Nre\n 1E38 0 0 0\n",
       " => Problems reading the number of phases on PCR file", 4},
      {"PCR", pcr_phase + "1E30" + pcr_atom, " => Problems reading Atoms on PCR file", 6},
      // Fits an int but not the phase's lines: the list is allocated before
      // the atom lines are read.
      {"PCR", pcr_phase + "99999" + pcr_atom, " => Problems reading Atoms on PCR file", 6},
  };
  Atoms_Test::Temp_Dir dir;
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "big" + std::to_string(++k) + "." + c.mode;
    for (const std::string& path : {dir.File(name), dir.Long_File(name)}) {
      Atoms_Test::Write_File(path, c.text);
      Structure s = Read(path, 1, c.mode);
      EXPECT_TRUE(Structure_Input_Error) << c.text;
      EXPECT_EQ(Structure_Input_Message,
                c.message + " (" + path + ", line " + std::to_string(c.line) + ")")
          << c.text;
    }
  }
}

// ------------------------------------------------------------------ splitting

TEST(SplitFiles, CifBlocksAndNames) {
  // Four slots for a file of two blocks: n tells how many of them are filled.
  std::array<std::string, 4> names;
  std::array<std::array<int, 2>, 4> ranges{};
  int n = 0;
  Split_Structure_File(Atoms_Test::Data_File("cif_awkward_multiblock.cif"), n, names, ranges);
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  ASSERT_EQ(n, 2);
  EXPECT_EQ(names[0], "phase_a");
  EXPECT_EQ(names[1], "phase_b");
  const auto lines = Atoms_Test::Read_Lines(Atoms_Test::Data_File("cif_awkward_multiblock.cif"));
  // Line numbers in the ranges are one-based, so 1 is subtracted to index the vector.
  EXPECT_EQ(lines[ranges[0][0] - 1], "data_phase_a");
  // The blocks follow each other without a gap, and the last one runs to the end of the file.
  EXPECT_EQ(ranges[0][1], ranges[1][0] - 1);
  EXPECT_EQ(ranges[1][1], static_cast<int>(lines.size()));

  struct Case {
    std::string name;
    std::string message;
  };
  Atoms_Test::Temp_Dir dir;
  // In dir.cif/file the dot belongs to the folder, and what follows it, cif/file, is no valid
  // extension. A name without any dot has its own message.
  const Case cases[] = {
      {"noextension", "No extension was found in the name of the file!"},
      {"file.ci", "Extension for this file not valid!"},
      {"dir.cif/file", "Extension for this file not valid!"},
      {dir.File("missing.cif"), "No lines were readen for " + dir.File("missing.cif") + " !!"},
      {dir.Long_File("missing.cif"),
       "No lines were readen for " + dir.Long_File("missing.cif") + " !!"}};
  for (const Case& c : cases) {
    Split_Structure_File(c.name, n, names, ranges);
    EXPECT_EQ(Structure_Input_Message, c.message);
    // n still holds the count of the split before, so a failure has to set it back to 0.
    EXPECT_EQ(n, 0);
  }
  // Blocks beyond the arrays are an error, not a write past them.
  std::array<std::string, 1> one;
  std::array<std::array<int, 2>, 1> one_range{};
  // The file has two blocks and the arrays hold one, so the capacity has to come from the arrays
  // passed in.
  Split_Cif_Data_Blocks(Atoms_Test::Data_File("cif_awkward_multiblock.cif"), n, one, one_range);
  EXPECT_TRUE(Structure_Input_Error);
  // The same overflow from a path of great length: the message must keep the path whole and still
  // end with the capacity.
  const std::string copy = dir.Long_File("multi.cif");
  std::filesystem::copy_file(Atoms_Test::Data_File("cif_awkward_multiblock.cif"), copy);
  Split_Cif_Data_Blocks(copy, n, one, one_range);
  EXPECT_EQ(Structure_Input_Message, "More blocks in " + copy + " than the 1 that the arrays hold");
}

}  // namespace
