// KestranoC on single-crystal neutron data simulated by numpy
// (tools/observed_data/make_sxtal_run.py): the agreement factors at the
// generating values equal numpy's, and scale, extinction, lambda/2 fraction,
// positions and displacements refine back from moved starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/tests/support/older_outputs.h"
#include "console/tests/support/refined_values.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/final_output/scene_file.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"

namespace {

using Console_Test::Expect_Refined_Back;
using Console_Test::Log_Tail;

const std::filesystem::path Data_Dir =
    std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "sxtal";

// One simulated data set: its extinction model, lambda/2 fraction and
// observation count, the generating values and numpy's agreement factors
// (RF2, RF2w, RF, chi2; for flipping ratios RFlip, RFlipW, R(1-Flip),
// R(1-Flip)W, chi2).
struct Truth_Case {
  std::string name;
  int model = 0;
  float half = 0;
  int reflections = 0;
  std::map<std::string, double> values;
  std::vector<double> agreement;
};

std::vector<Truth_Case> Read_Truth(const char* file = "truth.txt") {
  std::vector<Truth_Case> out;
  std::ifstream in(Data_Dir / file);
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "case") {
      Truth_Case c;
      w >> c.name >> c.model >> c.half >> c.reflections;
      out.push_back(c);
    } else if (tag == "value") {
      std::string name;
      double v = 0;
      w >> name >> v;
      out.back().values[name] = v;
    } else if (tag == "agreement") {
      for (double a = 0; w >> a;) out.back().agreement.push_back(a);
    }
  }
  return out;
}

// A value with its code (0 fixed).
struct Coded {
  float value = 0;
  int code = 0;
};
std::string Codes(std::initializer_list<Coded> v) {
  std::string s;
  for (const Coded& c : v) s += Format_IO::Write("(f9.2)", c.code == 0 ? 0.0f : 10.0f * c.code + 1.0f);
  return s;
}

// The generating structure (the script's), or its moved starts with codes.
struct Structure {
  Coded fe_x{0.1234f}, fe_y{0.2311f}, fe_z{0.3412f};
  Coded b11{0.004f}, b22{0.003f}, b33{0.0025f};
  Coded o_x{0.4321f}, o_b{0.6f}, c_y{0.33f}, c_b{1.1f};
  Coded scale{30.0f};
  std::array<Coded, 6> ext{};
  Coded half{0.0f};
  int model = 1, cycles = 1;
  int prf = 0;  // the profile-file option
  int fou = 0;  // the Fourier-file option
};

// The head of a single-crystal control file: title, flags, output options
// (profile, hkl and Fourier files), cycles and the refined count.
std::string Control_Head(const std::string& title, int cycles, int refined, int prf, int hkl,
                         int fou, int cry = 1) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t = "COMM " + title + "\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  t += f("(a,i4,a)", "   1   0   1   0   0   0   0   0   0   0   0   0   0   0", cry,
         "   0   0   0   0\n!\n");
  t += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  t += f("(a,i4,a,2i4,a)", "   0   0   1   0   1   0   0   0   0", prf, "   0   0   0", hkl, fou,
         "   0   0\n!\n");
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  // A simulation generates its reflections over a 2-theta range.
  t += f("(i4,a)", cycles,
         cry == 4 ? "  0.10  1.00  1.00  1.00  1.00    10.0000   0.000000    50.0000   0.000   0.000\n!\n"
                  : "  0.10  1.00  1.00  1.00  1.00     0.0000   0.000000     0.6000   0.000   0.000\n!\n");
  t += f("(i8,a)", refined, "    !Number of refined parameters\n");
  return t;
}

// The cell lines of the phase's pattern block and its x-Lambda/2 lines.
std::string Cell_And_Harmonic(const std::string& cell, const Coded& half) {
  std::string t = "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  t += cell + "\n";
  t += "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  t += "! x-Lambda/2  and spare parameters\n";
  t += Format_IO::Write("(f9.5,a)", half.value, "  0.00000  0.00000  0.00000  0.00000\n");
  t += Codes({half, {}, {}, {}, {}}) + "\n";
  return t;
}

std::string Control_File(const Structure& s) {
  int refined = 0;
  for (const Coded* c : {&s.fe_x, &s.fe_y, &s.fe_z, &s.b11, &s.b22, &s.b33, &s.o_x, &s.o_b, &s.c_y,
                         &s.c_b, &s.scale, &s.half})
    refined += c->code != 0;
  for (const Coded& c : s.ext) refined += c.code != 0;
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t =
      Control_Head("Simulated single crystal, P 21/c, neutrons", s.cycles, refined, s.prf, 0, s.fou);
  t += "!  Data for PHASE number:   1\nCrystal\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   3   0   0 0.0 0.0 1.0   0   4   0   0   0        0.000   0   0   0\n!\n";
  t += "P 21/c                   <--Space group symbol\n";
  t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  t += f("(a,3f9.5,a)", "Fe1    FE     ", s.fe_x.value, s.fe_y.value, s.fe_z.value,
         "  0.00000  1.00000   0   0   2    0\n");
  t += "              " + Codes({s.fe_x, s.fe_y, s.fe_z, {}, {}}) + "\n";
  t += f("(3f9.5,a)", s.b11.value, s.b22.value, s.b33.value, "  0.00040  0.00080 -0.00030\n");
  t += "              " + Codes({s.b11, s.b22, s.b33, {}, {}, {}}) + "\n";
  t += f("(a,f9.5,a,f9.5,a)", "O1     O      ", s.o_x.value, "  0.11110  0.22220", s.o_b.value,
         "  1.00000   0   0   0    0\n");
  t += "              " + Codes({s.o_x, {}, {}, s.o_b, {}}) + "\n";
  t += f("(a,f9.5,a,f9.5,a)", "C1     C        0.70000", s.c_y.value, "  0.05000", s.c_b.value,
         "  1.00000   0   0   0    0\n");
  t += "              " + Codes({{}, s.c_y, {}, s.c_b, {}}) + "\n";
  t += "!-------> Profile Parameters for Pattern #  1\n";
  t += "! Scale1   Scale2   Scale3   Scale4   Scale5   Scale6   Num_ScaleFact\n";
  t += f("(f9.4,a)", s.scale.value, "   0.0000   0.0000   0.0000   0.0000   0.0000    1\n");
  t += Codes({s.scale, {}, {}, {}, {}, {}}) + "\n";
  t += "!  Ext1     Ext2     Ext3     Ext4     Ext5     Ext6     Ext7   Ext-Model\n";
  for (const Coded& c : s.ext) t += f("(f9.4)", c.value);
  t += f("(a,i5)", "   0.0000", s.model) + "\n";
  t += Codes({s.ext[0], s.ext[1], s.ext[2], s.ext[3], s.ext[4], s.ext[5], {}}) + "\n";
  t += Cell_And_Harmonic("   7.200000   9.100000  10.300000  90.000000 104.500000  90.000000", s.half);
  return t;
}

class Sxtal_Runs : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static int Run(const std::string& code) {
    return OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true);
  }
  static void Prepare(const Truth_Case& c, const Structure& s) {
    std::filesystem::copy_file(Data_Dir / (c.name + ".int"), c.name + ".int",
                               std::filesystem::copy_options::overwrite_existing);
    Engine_Test::Write_Text_File(c.name + ".pcr", Control_File(s));
  }
  // The factors of the last block of the listing: RF2, RF2w, RF, chi2.
  static std::array<double, 4> Listed_Agreement(const std::string& listing) {
    std::array<double, 4> r{};
    const char* texts[] = {" =>    RF2 -factor : ", " =>    RF2w-factor : ",
                           " =>    RF  -factor : ", " =>    Chi2(Intens): "};
    for (const std::string& l : Engine_Test::Read_Lines(listing))
      for (int i = 0; i < 4; ++i)
        if (l.rfind(texts[i], 0) == 0) r[static_cast<std::size_t>(i)] = std::stod(l.substr(21));
    return r;
  }
};

Structure Generating(const Truth_Case& c) {
  Structure s;
  s.model = c.model;
  for (int i = 0; i < 6; ++i) {
    const auto v = c.values.find("Ext" + std::to_string(i + 1));
    if (v != c.values.end()) s.ext[static_cast<std::size_t>(i)].value = static_cast<float>(v->second);
  }
  s.half.value = c.half;
  return s;
}

TEST_F(Sxtal_Runs, AgreementAtTheGeneratingValuesEqualsNumpys) {
  for (const Truth_Case& c : Read_Truth()) {
    Prepare(c, Generating(c));
    ASSERT_EQ(Run(c.name), 0) << c.name;
    const auto got = Listed_Agreement(c.name + ".out");
    // The listing's G10.3: three significant digits.
    ASSERT_EQ(c.agreement.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(got[i], c.agreement[i], 5e-3 * c.agreement[i] + 1e-9) << c.name << " " << i;
    const auto out = Engine_Test::Read_Lines(c.name + ".out");
    bool counted = false;
    for (const std::string& l : out)
      counted = counted || l.find(" -> Nobserv (I>n*sigma): " +
                                  Format_IO::Write("(i6)", c.reflections)) == 0;
    EXPECT_TRUE(counted) << c.name;
  }
}

TEST_F(Sxtal_Runs, EveryExtinctionModelRefinesBackToTheGeneratingValues) {
  for (const Truth_Case& c : Read_Truth()) {
    Structure s = Generating(c);
    s.cycles = 30;
    int code = 0;
    const auto move = [&code](Coded& v, float by) {
      v.value += by;
      v.code = ++code;
    };
    move(s.scale, -4.0f);
    move(s.fe_x, 0.004f);
    move(s.fe_y, -0.003f);
    move(s.fe_z, 0.003f);
    move(s.b11, 0.001f);
    move(s.b22, -0.0005f);
    move(s.b33, 0.0005f);
    move(s.o_x, -0.003f);
    move(s.o_b, 0.3f);
    move(s.c_y, 0.003f);
    move(s.c_b, -0.3f);
    // The Becker-Coppens models refine the mosaic spread; the particle
    // size stays at its generating value (with these data the two trade
    // against each other along a valley of equal chi-squared).
    const int first_ext = c.model == 2 || c.model == 3 ? 1 : 0;
    const int n_ext = c.model == 4 ? 6 : c.model == 1 ? 1 : 2;
    for (int i = first_ext; i < n_ext; ++i)
      move(s.ext[static_cast<std::size_t>(i)], 0.3f * s.ext[static_cast<std::size_t>(i)].value);
    if (c.half > 0) move(s.half, 0.03f);
    Prepare(c, s);
    ASSERT_EQ(Run(c.name), 0) << c.name << Log_Tail(c.name + "_run.log");
    std::map<std::string, double> want = c.values;
    if (first_ext == 1) want.erase("Ext1");
    if (const auto h = want.find("x-Lambda/2"); h != want.end()) {
      want["x-Lamb1_2"] = h->second;
      want.erase(h);
    }
    want["X_Fe1"] = 0.1234, want["Y_Fe1"] = 0.2311, want["Z_Fe1"] = 0.3412;
    want["bet11_Fe1"] = 0.004, want["bet22_Fe1"] = 0.003, want["bet33_Fe1"] = 0.0025;
    want["X_O1"] = 0.4321, want["Biso_O1"] = 0.6, want["Y_C1"] = 0.33, want["Biso_C1"] = 1.1;
    Expect_Refined_Back(c.name, want);
    const auto got = Listed_Agreement(c.name + ".out");
    EXPECT_LT(got[3], 1.3) << c.name;
  }
}

// The control file of the simulation tests: two atoms in P 21/c, the scale
// and its code, the refined count and the lines after the phase block.
std::string Simulation_Control(int cry, float scale, const std::string& scale_code, int refined,
                               const std::string& tail) {
    return "COMM Simulated single crystal\n"
           "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n" +
           Format_IO::Write("(a,i4,a)", "   1   0   1   0   0   0   0   0   0   0   0   0   0   0",
                            cry, "   0   0   0   0\n") +
           "!\n!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
           "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n!\n"
           "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
           "  1  0.10  1.00  1.00  1.00  1.00    10.0000   0.000000    50.0000   0.000   0.000\n!\n" +
           Format_IO::Write("(i8)", refined) + "    !Number of refined parameters\n"
           "!  Data for PHASE number:   1\nCrystal\n!\n"
           "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
           "   2   0   0 0.0 0.0 1.0   0   4   0   0   0        0.000   0   0   0\n!\n"
           "P 21/c                   <--Space group symbol\n"
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
           "Fe1    FE      0.12340  0.23110  0.34120  0.50000  1.00000   0   0   0    0\n"
           "                  0.00     0.00     0.00     0.00     0.00\n"
           "O1     O       0.43210  0.11110  0.22220  0.60000  1.00000   0   0   0    0\n"
           "                  0.00     0.00     0.00     0.00     0.00\n"
           "!-------> Profile Parameters for Pattern #  1\n"
           "! Scale1   Scale2   Scale3   Scale4   Scale5   Scale6   Num_ScaleFact\n" +
           Format_IO::Write("(f8.4)", scale) + "   0.0000   0.0000   0.0000   0.0000   0.0000    1\n" +
           scale_code + "     0.00     0.00     0.00     0.00     0.00\n"
           "!  Ext1     Ext2     Ext3     Ext4     Ext5     Ext6     Ext7   Ext-Model\n"
           "  0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000    0\n"
           "    0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   7.200000   9.100000  10.300000  90.000000 104.500000  90.000000\n"
           "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "! x-Lambda/2  and spare parameters\n  0.00000  0.00000  0.00000  0.00000  0.00000\n"
           "     0.00     0.00     0.00     0.00     0.00\n" + tail;
}

// h k l and the value of every reflection line of a written .int (the
// lines after the five of its head).
std::vector<std::array<double, 4>> Int_File_Rows(const std::vector<std::string>& lines) {
  std::vector<std::array<double, 4>> rows;
  for (std::size_t i = 5; i < lines.size(); ++i) {
    std::istringstream w(lines[i]);
    std::array<double, 4> r{};
    w >> r[0] >> r[1] >> r[2] >> r[3];
    rows.push_back(r);
  }
  return rows;
}

const char* const Sxtal_Tail =
    "! Parameters for Single X-tal calculations\n"
    "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n"
    "  1.2000       0       0   0.00000   0.00000    0\n";

// A simulation run (Cry 4) writes its calculated intensities as "<code>.int";
// that file read back as the observations of a refinement gives the same
// reflections and values.
TEST_F(Sxtal_Runs, SimulatedIntensityFileReadsBack) {
  const auto pcr = [](int cry, const std::string& scale_code, const std::string& tail) {
    return Simulation_Control(cry, 30.0f, scale_code, cry == 4 ? 0 : 1, tail);
  };
  Engine_Test::Write_Text_File(
      "sim.pcr", pcr(4, "    0.00",
                     "! Parameters for Single X-tal calculations\n"
                     "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n"
                     "  1.2000       0       0   0.00000   0.00000    0\n"));
  ASSERT_EQ(Run("sim"), 0) << Log_Tail("sim_run.log");
  const auto written = Engine_Test::Read_Lines("sim.int");
  ASSERT_GT(written.size(), 100u);
  EXPECT_EQ(written[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(written[3], "  1.2000       0       0");
  const std::vector<std::array<double, 4>> simulated = Int_File_Rows(written);  // h k l F2
  std::filesystem::copy_file("sim.int", "back.int");
  Engine_Test::Write_Text_File("back.pcr", pcr(1, "   11.00", ""));
  ASSERT_EQ(Run("back"), 0) << Log_Tail("back_run.log");
  std::vector<std::array<double, 4>> read;
  for (const std::string& l : Console_Test::Table_Lines("back.out", "   h   k   l ivk   cod      F2obs", 88)) {
    std::istringstream w(l);
    std::array<double, 4> r{};
    double v = 0, cod = 0;
    w >> r[0] >> r[1] >> r[2] >> v >> cod >> r[3];
    read.push_back(r);
  }
  EXPECT_EQ(read, simulated);
}

// h k l and a value of every row of a listing's reflection table (column
// `column` after h k l ivk cod).
std::vector<std::array<double, 4>> Listed_Reflections(const std::string& listing, int column) {
  std::vector<std::array<double, 4>> rows;
  for (const std::string& l : Console_Test::Table_Lines(listing, "   h   k   l ivk   cod      F2obs", 88)) {
    std::istringstream w(l);
    std::array<double, 4> r{};
    double skip = 0;
    w >> r[0] >> r[1] >> r[2] >> skip >> skip;
    for (int c = 1; c < column; ++c) w >> skip;
    w >> r[3];
    rows.push_back(r);
  }
  return rows;
}

// The intensities a simulation run writes are the calculated values of a
// least-squares run at the same parameters.
TEST_F(Sxtal_Runs, SimulatedIntensitiesAreThoseOfTheLeastSquaresRun) {
  Engine_Test::Write_Text_File("sim.pcr", Simulation_Control(4, 30.0f, "    0.00", 0, Sxtal_Tail));
  ASSERT_EQ(Run("sim"), 0) << Log_Tail("sim_run.log");
  std::filesystem::copy_file("sim.int", "lsq.int");
  Engine_Test::Write_Text_File("lsq.pcr", Simulation_Control(1, 30.0f, "    0.00", 0, ""));
  ASSERT_EQ(Run("lsq"), 0) << Log_Tail("lsq_run.log");
  const auto simulated = Int_File_Rows(Engine_Test::Read_Lines("sim.int"));  // h k l Gcalc
  ASSERT_GT(simulated.size(), 100u);
  EXPECT_EQ(Listed_Reflections("lsq.out", 2), simulated);  // F2cal
  EXPECT_EQ(Listed_Reflections("lsq.out", 1), simulated);  // F2obs
}

// The set-up rescales a refined scale whose observed-to-calculated ratio
// is off by more than 50 % before the first cycle (the cycle's shift is
// then nought) and leaves one within 50 % to the refinement.
TEST_F(Sxtal_Runs, TheSetUpRescalesAScaleOffByMoreThanHalf) {
  Engine_Test::Write_Text_File("sim.pcr", Simulation_Control(4, 30.0f, "    0.00", 0, Sxtal_Tail));
  ASSERT_EQ(Run("sim"), 0) << Log_Tail("sim_run.log");
  // After the first cycle (a first shift downwards is halved by the
  // damping of oscillating shifts).
  struct Case {
    float start;
    double value, shift;
  };
  for (const Case c : {Case{12.0f, 30.0, 0.0}, Case{70.0f, 30.0, 0.0}, Case{22.0f, 30.0, 8.0},
                       Case{45.0f, 37.5, -7.5}}) {
    std::filesystem::copy_file("sim.int", "scale.int", std::filesystem::copy_options::overwrite_existing);
    Engine_Test::Write_Text_File("scale.pcr", Simulation_Control(1, c.start, "   11.00", 1, ""));
    ASSERT_EQ(Run("scale"), 0) << c.start << Log_Tail("scale_run.log");
    const auto out = Engine_Test::Read_Lines("scale.out");
    const auto cycle = std::find(out.begin(), out.end(), " => CYCLE No.:    1");
    ASSERT_NE(cycle, out.end()) << c.start;
    const auto block = std::find(cycle, out.end(), " => Scale factors ( 1: 6): ");
    ASSERT_LT(std::distance(block, out.end()), std::distance(cycle, out.end())) << c.start;
    ASSERT_NE(block, out.end()) << c.start;
    std::istringstream w(*std::next(block));
    double value = 0, shift = 0;
    w >> value >> shift;
    EXPECT_NEAR(value, c.value, 1e-4) << c.start;
    EXPECT_NEAR(shift, c.shift, 1e-4) << c.start;
  }
}

// The Fourier reflection file of a single crystal in each layout (golden
// files of the first lines); the moduli of layout 4 follow the listed
// F2obs, F2cal and extinction.
TEST_F(Sxtal_Runs, FourierFileLayouts) {
  const Truth_Case c = Read_Truth().front();
  for (int fou = 1; fou <= 5; ++fou) {
    SCOPED_TRACE(fou);
    Structure s = Generating(c);
    s.fou = fou == 5 ? -5 : fou;  // -5: the layout of 5 without the merging
    Prepare(c, s);
    ASSERT_EQ(Run(c.name), 0) << Log_Tail(c.name + "_run.log");
    Console_Test::Expect_Golden_Head(c.name + ".fou",
                                     Data_Dir / "golden" / ("sxtal_fou" + std::to_string(fou) + ".fou"), 40);
    if (fou != 4) continue;
    std::vector<std::array<double, 3>> table;  // F2obs, F2cal, y
    for (const std::string& l :
         Console_Test::Table_Lines(c.name + ".out", "   h   k   l ivk   cod      F2obs", 88))
      table.push_back({std::stod(l.substr(22, 13)), std::stod(l.substr(35, 13)), std::stod(l.substr(76, 12))});
    std::vector<std::array<double, 3>> fourier;  // |Fo| |Fc| phi
    for (const std::string& l : Engine_Test::Read_Lines(c.name + ".fou"))
      fourier.push_back({std::stod(l.substr(12, 12)), std::stod(l.substr(24, 12)), std::stod(l.substr(36, 12))});
    ASSERT_EQ(table.size(), fourier.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      const auto [fo, fc, y] = table[i];
      if (fc < 1.0) continue;
      const double Fc = std::sqrt(fc / (30.0 * y));
      EXPECT_NEAR(fourier[i][1], Fc, 2e-3 * Fc + 1e-4) << i;
      EXPECT_NEAR(fourier[i][0], std::sqrt(std::max(fo, 0.0) / fc) * Fc, 2e-3 * Fc + 1e-4) << i;
    }
  }
}

}  // namespace

// ---- flipping ratios ----------------------------------------------------------------

namespace {

struct Flipping_Start {
  Coded c0{2.2f}, scale2{0.8f}, ext1{0.0f};
  int model = 0, cycles = 1;
  int prf = 0, hkl = 0, fou = 0;  // the profile-file, hkl-file and Fourier options
  int cry = 1;
};

std::string Flipping_Control_File(const Flipping_Start& s) {
  const int refined = (s.c0.code != 0) + (s.scale2.code != 0) + (s.ext1.code != 0);
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t = Control_Head("Simulated flipping ratios, P 21/c ferromagnet", s.cycles, refined,
                               s.prf, s.hkl, s.fou, s.cry);
  t += "!  Data for PHASE number:   1\nFerromagnet\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   2   0   0 0.0 0.0 1.0  10   4   0   0   0        0.000   0   0   0\n!\n";
  t += "P 21/c                   <--Space group symbol\n";
  t += "!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ     N_t Spc\n";
  t += "Fe3a   MPOL   1   0  0.12340  0.23110  0.34120  0.40000  1.00000   4   0\n";
  t += "                  0.00     0.00     0.00     0.00     0.00\n";
  t += f("(f9.5,a)", s.c0.value, "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n");
  t += Codes({s.c0, {}, {}, {}, {}, {}, {}}) + "\n";
  t += "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
  t += "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += "O1     O      0   0  0.43210  0.11110  0.22220  0.60000  1.00000   0   0\n";
  t += "                  0.00     0.00     0.00     0.00     0.00\n";
  t += "!-------> Profile Parameters for Pattern #  1\n";
  t += "! Scale1   Scale2   Scale3   Scale4   Scale5   Scale6   Num_ScaleFact\n";
  t += f("(a,f9.4,a)", "   1.0000", s.scale2.value, "   0.0000   0.0000   0.0000   0.0000    2\n");
  t += Codes({{}, s.scale2, {}, {}, {}, {}}) + "\n";
  t += "!  Ext1     Ext2     Ext3     Ext4     Ext5     Ext6     Ext7   Ext-Model\n";
  t += f("(f9.4,a,i5)", s.ext1.value, "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000",
         s.model) + "\n";
  t += Codes({s.ext1, {}, {}, {}, {}, {}, {}}) + "\n";
  t += Cell_And_Harmonic("   7.200000   9.100000  10.300000  90.000000 104.500000  90.000000", {});
  // A simulation takes the data kind and polarisations from here.
  if (s.cry == 4)
    t += "! Parameters for Single X-tal calculations\n"
         "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n"
         "  0.8400       2       0   0.95000   0.92000    0\n";
  return t;
}

// The five factors of the last flipping-ratio block of a listing.
std::array<double, 5> Listed_Flipping_Agreement(const std::string& listing) {
  std::array<double, 5> r{};
  const char* texts[] = {" =>    RFlip-factor ", " =>    RFlipW-factor ", " =>    R(1-Flip)-factor ",
                         " =>    R(1-Flip)W-factor ", " =>    Chi2(I+/I-) "};
  for (const std::string& l : Engine_Test::Read_Lines(listing))
    for (int i = 0; i < 5; ++i)
      if (l.rfind(texts[i], 0) == 0) r[static_cast<std::size_t>(i)] = std::stod(l.substr(l.rfind('=') + 1));
  return r;
}

}  // namespace

TEST_F(Sxtal_Runs, FlippingRatiosAgreeWithNumpyAndRefineBack) {
  for (const Truth_Case& c : Read_Truth("flip_truth.txt")) {
    const std::string code = "flip_" + c.name;
    std::filesystem::copy_file(Data_Dir / (code + ".int"), code + ".int");
    Flipping_Start s;
    s.model = c.model;
    if (c.model != 0) s.ext1.value = static_cast<float>(c.values.at("Ext1"));
    Engine_Test::Write_Text_File(code + ".pcr", Flipping_Control_File(s));
    ASSERT_EQ(Run(code), 0) << code << Log_Tail(code + "_run.log");
    const auto at_truth = Listed_Flipping_Agreement(code + ".out");
    ASSERT_EQ(c.agreement.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_NEAR(at_truth[i], c.agreement[i], 6e-4 * c.agreement[i] + 1e-4) << code << " " << i;
    // From moved starts.
    s.cycles = 30;
    s.c0 = {1.8f, 1};
    s.scale2 = {0.7f, 2};
    if (c.model != 0) s.ext1 = {0.7f * s.ext1.value, 3};
    Engine_Test::Write_Text_File(code + ".pcr", Flipping_Control_File(s));
    ASSERT_EQ(Run(code), 0) << code << Log_Tail(code + "_run.log");
    std::map<std::string, double> want = {{"FF1_Fe3a", c.values.at("FF1_Fe3a")},
                                          {"Scale2", c.values.at("Scale2")}};
    if (c.model != 0) want["Ext1"] = c.values.at("Ext1");
    Expect_Refined_Back(code, want);
    EXPECT_LT(Listed_Flipping_Agreement(code + ".out")[4], 1.3) << code;
  }
}

// A simulation of flipping ratios writes the ratios a least-squares run
// calculates at the same parameters, and that file read back gives the
// same reflections.
TEST_F(Sxtal_Runs, SimulatedFlippingRatiosAreThoseOfTheLeastSquaresRun) {
  Flipping_Start s;
  s.cry = 4;
  Engine_Test::Write_Text_File("fsim.pcr", Flipping_Control_File(s));
  ASSERT_EQ(Run("fsim"), 0) << Log_Tail("fsim_run.log");
  std::filesystem::copy_file("fsim.int", "flsq.int");
  s.cry = 1;
  Engine_Test::Write_Text_File("flsq.pcr", Flipping_Control_File(s));
  ASSERT_EQ(Run("flsq"), 0) << Log_Tail("flsq_run.log");
  const auto written = Engine_Test::Read_Lines("fsim.int");
  ASSERT_GT(written.size(), 30u);
  EXPECT_EQ(written[3], "  0.8400       2       0   0.95000   0.92000");
  const auto simulated = Int_File_Rows(written);  // h k l ratio
  std::vector<std::array<double, 4>> observed, calculated;
  for (const std::string& l : Console_Test::Table_Lines("flsq.out", "   h   k   l ivk   cod  (I+/I-)obs", 88)) {
    std::istringstream w(l);
    std::array<double, 4> o{}, c{};
    double skip = 0;
    w >> o[0] >> o[1] >> o[2] >> skip >> skip >> o[3] >> c[3];
    std::copy_n(o.begin(), 3, c.begin());
    observed.push_back(o), calculated.push_back(c);
  }
  EXPECT_EQ(observed, simulated);
  EXPECT_EQ(calculated, simulated);
}

// ---- the listings and reflection files ------------------------------------------------

namespace {

const std::filesystem::path Golden_Dir = Data_Dir / "golden";

// The lines of `file` from the first that begins with `from` up to the
// first empty one after it (all of them when `from` is empty).
std::vector<std::string> Block(const std::string& file, const std::string& from) {
  std::vector<std::string> out;
  bool in = from.empty();
  for (const std::string& l : Engine_Test::Read_Lines(file)) {
    if (!in && l.rfind(from, 0) == 0) in = true;
    if (!in) continue;
    if (!from.empty() && l.empty()) break;
    out.push_back(l);
  }
  return out;
}

// The lines against the golden file (written anew when SXTAL_GOLDEN is set).
void Expect_Golden(const std::vector<std::string>& lines, const std::string& golden) {
  ASSERT_FALSE(lines.empty()) << golden;
  const std::filesystem::path path = Golden_Dir / golden;
  if (std::getenv("SXTAL_GOLDEN") != nullptr) {
    std::filesystem::create_directories(Golden_Dir);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    Engine_Test::Write_Text_File(path, text);
  }
  EXPECT_EQ(lines, Engine_Test::Read_Lines(path)) << golden;
}

}  // namespace

TEST_F(Sxtal_Runs, TheListingsAndReflectionFilesAreThoseOfTheGoldenFiles) {
  const auto truth = Read_Truth();
  // Single-crystal intensities with a lambda/2 harmonic: the listing's
  // table, the profile list and the worst reflections.
  const Truth_Case& half = truth.back();
  ASSERT_EQ(half.name, "half");
  Structure s = Generating(half);
  s.prf = 1;
  Prepare(half, s);
  ASSERT_EQ(Run(half.name), 0) << Log_Tail(half.name + "_run.log");
  Expect_Golden(Block("half.out", " => F2cal= scale*Corr*F2"), "half_table.txt");
  Expect_Golden(Block("half.prf", ""), "half.prf");
  Expect_Golden(Block("half_bad_refl.hkl", ""), "half_bad_refl.hkl");
  Expect_Golden(Block("half.sum", "     R-Factors and Chi2 for Integrated Intensity Pattern #"),
                "half_summary.txt");
  // Flipping ratios: the listing's table and the hkl file.
  const auto flipping = Read_Truth("flip_truth.txt");
  const std::string code = "flip_" + flipping.front().name;
  std::filesystem::copy_file(Data_Dir / (code + ".int"), code + ".int");
  Flipping_Start f;
  f.hkl = 2;
  Engine_Test::Write_Text_File(code + ".pcr", Flipping_Control_File(f));
  ASSERT_EQ(Run(code), 0) << Log_Tail(code + "_run.log");
  Expect_Golden(Block(code + ".out", " => Flipping Ratios (I+/I-):"), "flip_table.txt");
  Expect_Golden(Block(code + ".hkl", ""), "flip.hkl");
  // Its nuclear and magnetic structure factors (A and B of each) are
  // numpy's (tools/observed_data/make_flipping_run.py).
  std::map<std::array<int, 3>, std::array<double, 4>> numpy;
  for (const std::string& l : Engine_Test::Read_Lines(Data_Dir / "flip_structure_factors.txt")) {
    std::istringstream w(l);
    std::string tag;
    std::array<int, 3> h{};
    std::array<double, 4> f{};
    w >> tag >> h[0] >> h[1] >> h[2] >> f[0] >> f[1] >> f[2] >> f[3];
    numpy[h] = f;
  }
  int compared = 0;
  for (const std::string& l : Block(code + ".hkl", "")) {
    std::istringstream w(l);
    std::array<int, 3> h{};
    int cod = 0;
    std::array<double, 3> ratios{};
    std::array<double, 4> f{};
    if (!(w >> h[0] >> h[1] >> h[2] >> cod >> ratios[0] >> ratios[1] >> ratios[2] >> f[0] >> f[1] >>
          f[2] >> f[3]))
      continue;
    ASSERT_TRUE(numpy.count(h)) << l;
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(f[k], numpy[h][k], 1e-4) << l;
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(numpy.size()));
}

// ---- groups of observations and the Fourier file of a pattern refinement -------------

namespace {

// The strongest reflection of the shelx data set, and two others.
constexpr std::string_view Strongest = "   4   0  -6", Second = "   5   1  -4",
                           Third = "   1   1   2";

// "<code>.int": the data set `from` with iPow `ipow` on its third line and,
// before the line of reflection `before`, a line of each reflection of
// `members` with the observation -1 (the mark of a group's member).
void Write_Grouped_Int(const std::string& from, const std::string& code, int ipow,
                       std::string_view before, const std::vector<std::string_view>& members) {
  const auto lines = Engine_Test::Read_Lines(Data_Dir / (from + ".int"));
  const auto line_of = [&lines](std::string_view hkl) {
    const auto at = std::find_if(lines.begin() + 3, lines.end(),
                                 [&](const std::string& l) { return l.rfind(hkl, 0) == 0; });
    EXPECT_NE(at, lines.end()) << hkl;
    return at == lines.end() ? std::string() : *at;
  };
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    if (i == 2) l.replace(12, 4, Format_IO::Write("(i4)", ipow));  // Lambda, Itypdata, iPow
    if (i > 2 && l.rfind(before, 0) == 0)
      for (std::string_view m : members) text += line_of(m).replace(12, 12, "       -1.00") + "\n";
    text += l + "\n";
  }
  Engine_Test::Write_Text_File(code + ".int", text);
}

const std::string Table_Header = "   h   k   l ivk   cod      F2obs";

}  // namespace

// In single-crystal data (iPow 0) a negative observation marks no member of
// a group: the reflection is listed with its own values, no difference and
// " Excl", and the one after it is compared with its own calculated value,
// so the factors and the other lines are those of the data without it.
TEST_F(Sxtal_Runs, ANegativeSingleCrystalObservationFormsNoGroup) {
  const Truth_Case c = Read_Truth().front();
  ASSERT_EQ(c.name, "shelx");
  Prepare(c, Generating(c));
  ASSERT_EQ(Run(c.name), 0) << Log_Tail(c.name + "_run.log");
  Write_Grouped_Int(c.name, "negative", 0, Strongest, {Strongest});
  Engine_Test::Write_Text_File("negative.pcr", Control_File(Generating(c)));
  ASSERT_EQ(Run("negative"), 0) << Log_Tail("negative_run.log");
  EXPECT_EQ(Listed_Agreement("negative.out"), Listed_Agreement(c.name + ".out"));
  auto rows = Console_Test::Table_Lines("negative.out", Table_Header, 88);
  const auto member = std::find_if(rows.begin(), rows.end(), [](const std::string& l) {
    return l.substr(22, 13) == "      -1.0000";  // F2obs
  });
  ASSERT_NE(member, rows.end());
  EXPECT_EQ(member->substr(0, 12), Strongest);
  EXPECT_EQ(member->substr(62, 14), "        0.0000");  // Dif/sig
  EXPECT_EQ(member->substr(88, 5), " Excl");
  rows.erase(member);
  EXPECT_EQ(rows, Console_Test::Table_Lines(c.name + ".out", Table_Header, 88));
}

// Grouped intensities (iPow 1): each member of a group is listed when met,
// with its own calculated value and the blank mark of a calculated
// reflection; the reflection that closes the group compares its
// observation with the sum of the three calculated values.
TEST_F(Sxtal_Runs, TheMembersOfAGroupAreListedWithABlankMark) {
  const Truth_Case c = Read_Truth().front();
  Write_Grouped_Int(c.name, "grouped", 1, Strongest, {Second, Third});
  Engine_Test::Write_Text_File("grouped.pcr", Control_File(Generating(c)));
  ASSERT_EQ(Run("grouped"), 0) << Log_Tail("grouped_run.log");
  const auto table = Block("grouped.out", " => F2cal= scale*Corr*F2");
  const auto closing = std::find_if(table.begin() + 2, table.end(), [](const std::string& l) {
    return l.rfind(Strongest, 0) == 0;
  });
  ASSERT_LT(std::distance(table.begin(), closing), static_cast<std::ptrdiff_t>(table.size()) - 1);
  ASSERT_GE(std::distance(table.begin(), closing), 4);
  const std::string& first = closing[-2];
  const std::string& second = closing[-1];
  EXPECT_EQ(first.substr(0, 12), Second);
  EXPECT_EQ(second.substr(0, 12), Third);
  double sum = 0;
  for (const std::string* l : {&first, &second, &*closing}) {
    EXPECT_EQ(l->substr(88, 5), "     ") << *l;
    sum += std::stod(l->substr(35, 13));  // the reflection's own calculated value
  }
  const std::string& observed = closing[1];  // Fo and G of the group, its difference
  EXPECT_EQ(observed.substr(22, 13), "    1318.3900");
  EXPECT_NEAR(std::stod(observed.substr(35, 13)), sum, 3e-4);
}

namespace {

// The shelx data set as the integrated-intensity pattern (Int 1) of a
// refinement of patterns (Cry 0) in the layout of several patterns, with
// Fourier option `fou`.
std::string Pattern_Refinement_Control(int fou) {
  std::string t =
      "COMM Single crystal as the integrated-intensity pattern of a refinement of patterns\n"
      "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n"
      "W_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      "   1   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1\n"
      "!\n!File names of data(patterns) files\nshelx.int\n"
      "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
      "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  t += Format_IO::Write("(a,i4,a)", "   0   0   1   0   0   0   0   0   0", fou,
                        "   0  !-> Patt#: 1\n");
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n   1  0.10  1.00  1.00  1.00  1.00\n!\n"
       "       0    !Number of refined parameters\n"
       "!  Data for PHASE number:   1\nSimulated single crystal, P 21/c, neutrons\n!\n"
       "!Nat Dis Ang Jbt Isy Str Furth        ATZ    Nvk More\n"
       "   3   0   0   0   0   0   0        0.0000   0   0\n"
       "! Contributions (0/1) of this phase to the  1 patterns\n   1\n"
       "! Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0   1   0   0\n"
       "!  Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
       "  0.000  0.000  1.000  1.000  1.000  0.000  0.000\n!\n"
       "P 21/c                   <--Space group symbol\n"
       "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
       "Fe1    FE       0.12340  0.23110  0.34120  0.00000  1.00000   0   0   2    0\n"
       "                   0.00     0.00     0.00     0.00     0.00\n"
       "  0.00400  0.00300  0.00250  0.00040  0.00080 -0.00030\n"
       "     0.00     0.00     0.00     0.00     0.00     0.00\n"
       "O1     O        0.43210  0.11110  0.22220  0.60000  1.00000   0   0   0    0\n"
       "                   0.00     0.00     0.00     0.00     0.00\n"
       "C1     C        0.70000  0.33000  0.05000  1.10000  1.00000   0   0   0    0\n"
       "                   0.00     0.00     0.00     0.00     0.00\n"
       "!-------> Profile Parameters for Pattern #  1\n"
       "! Scale1   Scale2   Scale3   Scale4   Scale5   Scale6\n"
       " 30.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n"
       "    0.00     0.00     0.00     0.00     0.00     0.00\n"
       "!  Ext1     Ext2     Ext3     Ext4     Ext5     Ext6     Ext7   Ext-Model\n"
       "  3.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000    1\n"
       "    0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  return t + Cell_And_Harmonic("   7.200000   9.100000  10.300000  90.000000 104.500000  90.000000",
                               {});
}

}  // namespace

// The entries of the Fourier file and their merging belong to runs of
// integrated intensities (Cry not 0): the integrated-intensity pattern of a
// refinement of patterns gets the phase line of layouts 1 and 2 alone, and
// layout 5 neither entries nor a merged file, while its factors are those
// of the single-crystal run.
TEST_F(Sxtal_Runs, APatternRefinementWritesNoFourierEntriesOfItsIntensities) {
  std::filesystem::copy_file(Data_Dir / "shelx.int", "shelx.int");
  for (const int fou : {2, 5}) {
    SCOPED_TRACE(fou);
    std::filesystem::remove("patterns.fou");
    Engine_Test::Write_Text_File("patterns.pcr", Pattern_Refinement_Control(fou));
    ASSERT_EQ(Run("patterns"), 0) << Log_Tail("patterns_run.log");
    const auto fourier = Engine_Test::Read_Lines("patterns.fou");
    if (fou == 2)
      EXPECT_EQ(fourier,
                std::vector<std::string>{" Phase no.:   1 Simulated single crystal, P 21"});
    else
      EXPECT_TRUE(fourier.empty()) << fourier.front();
    EXPECT_FALSE(std::filesystem::exists("patterns.mrg"));
    EXPECT_NEAR(Listed_Agreement("patterns.out")[0], Read_Truth().front().agreement[0], 5e-3);
  }
}

// The slot checks of the profile parameters hold for an integrated-
// intensity phase too: with profile code 7 its third extinction parameter
// (the slot of X) overshot below zero by a relaxation factor of 4 is put
// to 0.0001 with its multiplier halved, as the listing and the control
// file written say.
TEST_F(Sxtal_Runs, ANegativeExtinctionInTheSlotOfXIsFixedAsInAPowderPhase) {
  const auto truth = Read_Truth();
  const auto aniso = std::find_if(truth.begin(), truth.end(),
                                  [](const Truth_Case& c) { return c.name == "aniso"; });
  ASSERT_NE(aniso, truth.end());
  Structure s = Generating(*aniso);
  s.ext[2] = {0.3f, 1};  // 0.15 generates the data
  Prepare(*aniso, s);
  std::string pcr = Control_File(s);
  const auto replace = [&pcr](const std::string& from, const std::string& to) {
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  replace("   1  0.10  1.00  1.00  1.00  1.00", "   1  0.10  1.00  1.00  4.00  1.00");
  replace("   3   0   0 0.0 0.0 1.0   0   4   0   0   0        0.000   0   0   0",
          "   3   0   0 0.0 0.0 1.0   0   4   0   0   0        0.000   0   7   0");
  Engine_Test::Write_Text_File(aniso->name + ".pcr", pcr);
  ASSERT_EQ(Run(aniso->name), 0) << Log_Tail(aniso->name + "_run.log");
  const auto out = Engine_Test::Read_Lines(aniso->name + ".out");
  EXPECT_TRUE(std::find(out.begin(), out.end(),
                        " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2") !=
              out.end());
  const auto written = Engine_Test::Read_Lines(aniso->name + ".pcr");
  const auto head = std::find_if(written.begin(), written.end(),
                                 [](const std::string& l) { return l.rfind("! Ext1", 0) == 0; });
  ASSERT_GE(written.end() - head, 3);
  std::istringstream values(head[1]), codes(head[2]);
  std::array<double, 3> v{}, c{};
  values >> v[0] >> v[1] >> v[2];
  codes >> c[0] >> c[1] >> c[2];
  EXPECT_NEAR(v[2], 0.0001, 1e-6) << head[1];
  EXPECT_NEAR(c[2], 10.5, 1e-6) << head[2];
}

// A scale factor of a single-crystal phase overshot below zero (a start of
// 45 against 30, relaxation factor 8) is put to 1e-10 with its multiplier
// halved; the cycle's scale blocks show 1e-10, in the listing beside the
// shift the cycle computed.
TEST_F(Sxtal_Runs, ANegativeScaleFactorIsListedAsFixed) {
  const Truth_Case c = Read_Truth().front();
  Structure s = Generating(c);
  s.scale = {45.0f, 1};
  Prepare(c, s);
  std::string pcr = Control_File(s);
  const std::string cycle = "   1  0.10  1.00  1.00  1.00  1.00";
  const auto at = pcr.find(cycle);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, cycle.size(), "   1  0.10  1.00  1.00  8.00  1.00");
  Engine_Test::Write_Text_File(c.name + ".pcr", pcr);
  ASSERT_EQ(Run(c.name), 0) << Log_Tail(c.name + "_run.log");
  const auto out = Engine_Test::Read_Lines(c.name + ".out");
  EXPECT_NE(std::find(out.begin(), out.end(),
                      " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"),
            out.end());
  constexpr std::string_view heading = " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#";
  const Console_Test::Listed_Row scale{" => Scale factors ( 1: 6): ", 1, 5, 16, heading};
  Console_Test::Expect_Fixed_Rows(c.name, scale, scale, 1e-10);
}

// A phase of twin domains: the control file's More line gives their number
// (line 18 of the file) and, with more than six, three further lines of
// fractions with their codes.
std::string Twinned_Control_File(const Structure& s, int domains) {
  std::string pcr = Control_File(s);
  const std::string header =
      "   3   0   0 0.0 0.0 1.0   0   4   0   0   0        0.000   0   0   0\n";
  const auto at = pcr.find(header);
  EXPECT_NE(at, std::string::npos);
  pcr.replace(
      at, header.size(),
      "   3   0   0 0.0 0.0 1.0   0   4   0   0   0        0.000   0   0   1\n"
      "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
      "   0   0   0   0   0   0  1.0000 1.0000 0.0000 0.0000   1      0       0" +
          Format_IO::Write("(i7)", domains) + "\n");
  const std::string extinction = "!  Ext1 ";
  std::string fractions;
  for (int line = 0; line < 3; ++line)
    fractions += "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n" +
                 Codes({{}, {}, {}, {}, {}, {}}) + "\n";
  pcr.insert(pcr.find(extinction), fractions);
  return pcr;
}

// Twenty-four twin domains, every reflection in the last one: the fractions
// of the other 23 are 0, so the last one's, their complement, is 1 and the
// agreement at the generating values is numpy's for the untwinned crystal.
TEST_F(Sxtal_Runs, TheLastOfTwentyFourTwinDomainsTakesTheComplementOfTheOthers) {
  const Truth_Case c = Read_Truth().front();
  Engine_Test::Write_Text_File(c.name + ".pcr", Twinned_Control_File(Generating(c), 24));
  auto data = Engine_Test::Read_Lines(Data_Dir / (c.name + ".int"));
  std::string text;
  for (std::size_t i = 0; i < data.size(); ++i) {
    // The domain of each reflection: the I5 after h, k, l, F2 and sigma.
    if (i >= 3) {
      ASSERT_EQ(data[i].substr(36, 5), "    1") << data[i];
      data[i].replace(36, 5, "   24");
    }
    text += data[i] + "\n";
  }
  Engine_Test::Write_Text_File(c.name + ".int", text);
  ASSERT_EQ(Run(c.name), 0) << Log_Tail(c.name + "_run.log");
  const auto got = Listed_Agreement(c.name + ".out");
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(got[i], c.agreement[i], 5e-3 * c.agreement[i] + 1e-9) << i;
  const auto out = Engine_Test::Read_Lines(c.name + ".out");
  EXPECT_NE(std::find(out.begin(), out.end(),
                      "                     (19:24):    0.000   0.000   0.000   0.000   0.000"),
            out.end());
}

// More twin domains than the fractions can be given for: the reader's
// message names the control file's line (18: that of N_Domains), and the
// run stops.
TEST_F(Sxtal_Runs, TooManyTwinDomainsStopWithTheLine) {
  const Truth_Case c = Read_Truth().front();
  std::filesystem::copy_file(Data_Dir / (c.name + ".int"), c.name + ".int");
  Engine_Test::Write_Text_File(c.name + ".pcr", Twinned_Control_File(Generating(c), 25));
  EXPECT_EQ(Run(c.name), 1);
  const auto log = Engine_Test::Read_Lines(c.name + "_run.log");
  const auto has = [&](const std::string& text) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("N_Domains of phase  1: 25 lies beyond 0..24")) << Log_Tail(c.name + "_run.log");
  EXPECT_TRUE(has("Please check your input file at line:     18")) << Log_Tail(c.name + "_run.log");
}

// Fou 4 on a flipping-ratio run: the spin-density map of the phase, as a
// binary map and a VTK grid of the cell's grid sizes (the MPOL iron is in
// the map's atom list and adds no density).
TEST_F(Sxtal_Runs, AFlippingRatioRunWritesTheSpinDensityMaps) {
  const std::string code = "flip_plain";
  std::filesystem::copy_file(Data_Dir / (code + ".int"), code + ".int");
  Flipping_Start f;
  f.fou = 4;
  Engine_Test::Write_Text_File(code + ".pcr", Flipping_Control_File(f));
  ASSERT_EQ(Run(code), 0) << Log_Tail(code + "_run.log");
  ASSERT_TRUE(std::filesystem::exists(code + "_dens_1.bin"));
  ASSERT_TRUE(std::filesystem::exists(code + "_dens_1.vts"));
  std::ifstream vts(code + "_dens_1.vts");
  const std::string text((std::istreambuf_iterator<char>(vts)), std::istreambuf_iterator<char>());
  // a = 7.2, b = 9.1, c = 10.3 angstrom: 36, 45 and 51 points.
  EXPECT_NE(text.find("WholeExtent=\"0 35 0 44 0 50\""), std::string::npos);
  // VTK's own reader finds the grid, the cell's points and the density of
  // the binary map (last index fastest there, first index fastest here).
  const auto bin_size = std::filesystem::file_size(code + "_dens_1.bin");
  const std::size_t n = std::size_t{36} * 45 * 51;
  ASSERT_GT(bin_size, 4 * n);
  std::ifstream bin(code + "_dens_1.bin", std::ios::binary);
  std::vector<float> map(n);
  bin.seekg(static_cast<std::streamoff>(bin_size - 4 * n));
  bin.read(reinterpret_cast<char*>(map.data()), static_cast<std::streamsize>(4 * n));
  const auto bin_at = [&](int i, int j, int k) { return map[static_cast<std::size_t>((i * 45 + j) * 51 + k)]; };
  const std::filesystem::path reader = std::filesystem::path(ORBX_TEST_DATA_DIR) / ".." / ".." /
                                       "tools" / "structure_factors" / "read_density_grid.py";
  const int corner[][3] = {{0, 0, 0}, {35, 0, 0}, {0, 44, 0}, {0, 0, 50}, {7, 30, 12}, {20, 3, 41}};
  std::vector<std::string> argv = {"/usr/bin/python3", reader.string(), code + "_dens_1.vts", "grid.txt"};
  for (const auto& c : corner)
    for (int v : c) argv.push_back(std::to_string(v));
  ASSERT_EQ(OS::Run_Program(argv, true), 0);
  const auto read = Engine_Test::Read_Lines("grid.txt");
  ASSERT_EQ(read.size(), 3u + std::size(corner));
  EXPECT_EQ(read[0], "dims 36 45 51");
  EXPECT_EQ(read[1], "points " + std::to_string(n));
  double sum = 0;
  for (float v : map) sum += v;
  EXPECT_NEAR(std::stod(read[2].substr(4)), sum, 1e-5 * std::abs(sum) + 1e-6);
  std::vector<std::array<double, 4>> at;
  for (std::size_t p = 0; p < std::size(corner); ++p) {
    std::istringstream line(read[3 + p]);
    int i = -1, j = -1, k = -1;
    std::array<double, 4> v{};
    line >> i >> j >> k >> v[0] >> v[1] >> v[2] >> v[3];
    ASSERT_EQ(i, corner[p][0]) << read[3 + p];
    EXPECT_NEAR(v[3], bin_at(corner[p][0], corner[p][1], corner[p][2]),
                1e-6 * std::abs(v[3]) + 1e-12) << read[3 + p];
    at.push_back(v);
  }
  // The origin at 0; the edges along a, b and c of the cell's lengths,
  // beta between a and c.
  EXPECT_NEAR(std::hypot(at[0][0], at[0][1], at[0][2]), 0.0, 1e-6);
  const auto length = [&](int p) { return std::hypot(at[static_cast<std::size_t>(p)][0], at[static_cast<std::size_t>(p)][1], at[static_cast<std::size_t>(p)][2]); };
  EXPECT_NEAR(length(1), 7.2, 1e-4);
  EXPECT_NEAR(length(2), 9.1, 1e-4);
  EXPECT_NEAR(length(3), 10.3, 1e-4);
  const double dot = at[1][0] * at[3][0] + at[1][1] * at[3][1] + at[1][2] * at[3][2];
  EXPECT_NEAR(std::acos(dot / (length(1) * length(3))) * 180.0 / M_PI, 104.5, 1e-3);
  const auto log = Engine_Test::Read_Lines(code + "_run.log");
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("Generating binary file with calculated spin density") != std::string::npos;
  }));
}

// ---- a nuclear and magnetic phase -----------------------------------------------------

namespace {

// The phase of tools/observed_data/make_sxtal_magnetic_run.py (k = (0, 0,
// 1/2)): Mn's moment and the scale, with their codes; job type 10 with O,
// or 1, Mn alone.
struct Magnetic_Start {
  Coded scale{300.0f};
  std::array<Coded, 3> moment{{{2.8f}, {0.9f}, {1.6f}}};
  int cycles = 1;
  int jbt = 10;
  bool merge = false;  // the command MAG_MERGE
  std::array<Coded, 3> kvec{{{0.0f}, {0.0f}, {0.5f}}};
};

// The P 1 symmetry block of the magnetic phases: the identity and its
// magnetic matrix.
constexpr const char* Magnetic_Identity_Block =
    "!Nsym Cen Laue MagMat\n   1   1   1   1\n"
    "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
    "   1   0   0   0   1   0   0   0   1    0.000000\n";

// The pattern block of the magnetic phases (a = 4.2, b = 4.6, c = 5.1
// orthogonal, no extinction): the scale with its code and the one
// propagation vector.
std::string Magnetic_Pattern_Block(
    const Coded& scale, const std::string& kvec,
    const char* cell = "   4.200000   4.600000   5.100000  90.000000  90.000000  90.000000",
    const std::string& kvec_codes = "    0.000000    0.000000    0.000000") {
  std::string t = "!-------> Profile Parameters for Pattern #  1\n";
  t += "! Scale1   Scale2   Scale3   Scale4   Scale5   Scale6   Num_ScaleFact\n";
  t += Format_IO::Write("(f9.4,a)", scale.value, "   0.0000   0.0000   0.0000   0.0000   0.0000    1\n");
  t += Codes({scale, {}, {}, {}, {}, {}}) + "\n";
  t += "!  Ext1     Ext2     Ext3     Ext4     Ext5     Ext6     Ext7   Ext-Model\n";
  t += "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000    0\n";
  t += Codes({{}, {}, {}, {}, {}, {}, {}}) + "\n";
  t += Cell_And_Harmonic(cell, {});
  t += "! Propagation vectors:\n";
  t += "   " + kvec + "           Propagation Vector  1\n";
  t += kvec_codes + "\n";
  return t;
}

std::string Magnetic_Control_File(const Magnetic_Start& s) {
  int refined = s.scale.code != 0;
  for (const Coded& m : s.moment) refined += m.code != 0;
  for (const Coded& k : s.kvec) refined += k.code != 0;
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t = Control_Head("Simulated single crystal, nuclear and magnetic phase", s.cycles,
                               refined, 0, 0, 0);
  t += "!  Data for PHASE number:   1\nMn and O, k = (0,0,1/2)\n!\n";
  if (s.merge) t += "COMMANDS\nMAG_MERGE\nEND COMMANDS\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  // A k unlike -k takes Nvk = -1 (its opposite the second vector).
  bool half = true;
  for (const Coded& k : s.kvec) half = half && std::fabs(2.0f * k.value - std::round(2.0f * k.value)) < 1e-6f;
  t += f("(a,i4,a,i4,a)", s.jbt == 1 ? "   1   0   0 0.0 0.0 1.0" : "   2   0   0 0.0 0.0 1.0", s.jbt,
         "   4   1   0   0        0.000", half ? 1 : -1, "   0   0\n!\n");
  t += "P -1                     <--Space group symbol for hkl generation\n";
  t += Magnetic_Identity_Block;
  t += "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n";
  if (s.jbt == 1) {
    // The magnetic layout: the moment on the atom's line.
    t += f("(a,3f9.4,a)", "Mn   MMN2  1  0   0.00000  0.00000  0.00000  0.30000  1.00000",
           s.moment[0].value, s.moment[1].value, s.moment[2].value, "\n");
    t += "  " + Codes({{}, {}, {}, {}, {}, s.moment[0], s.moment[1], s.moment[2]}) + "\n";
    t += "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n";
    t += Codes({{}, {}, {}, {}, {}, {}, {}}) + "\n";
  } else {
    t += "Mn   MMN2  1  0   0.00000  0.00000  0.00000  0.30000  1.00000   1   0\n";
    t += "                   0.00     0.00     0.00     0.00     0.00\n";
    t += f("(3f9.4,a)", s.moment[0].value, s.moment[1].value, s.moment[2].value,
           "   0.0000   0.0000   0.0000   0.0000\n");
    t += Codes({s.moment[0], s.moment[1], s.moment[2], {}, {}, {}, {}}) + "\n";
  }
  if (s.jbt != 1) {
    t += "O    O     0  0   0.50000  0.50000  0.50000  0.50000  1.00000   0   0\n";
    t += "                   0.00     0.00     0.00     0.00     0.00\n";
  }
  std::string kvec, kvec_codes;
  for (const Coded& k : s.kvec) {
    kvec += f("(f12.7)", k.value);
    kvec_codes += f("(f12.6)", k.code == 0 ? 0.0f : 10.0f * k.code + 1.0f);
  }
  return t + Magnetic_Pattern_Block(s.scale, kvec.substr(3),
                                    "   4.200000   4.600000   5.100000  90.000000  90.000000  90.000000",
                                    kvec_codes);
}

}  // namespace

// Job type 10 on fundamentals and satellites refines the scale and the
// moment; job type 1 on the satellites alone the moment at the scale of the
// nuclear phase (the two trade against each other there).
// MAG_MERGE: the observations of the magnetic phase merged by equal
// calculated intensities into "<code>_1_1.mrg" and "<code>_1_1_merged.int",
// whose format line is that of every integrated-intensity file the
// refinement writes (four reals after the code, read through the decimal
// points of the records' own fields); the merged file read back gives the
// merged reflections.
TEST_F(Sxtal_Runs, MagneticMergingWritesAFileThatReadsBack) {
  const std::string code = "magnetic_sat";
  std::filesystem::copy_file(Data_Dir / (code + ".int"), code + ".int");
  Magnetic_Start s;
  s.jbt = 1;
  s.merge = true;
  Engine_Test::Write_Text_File(code + ".pcr", Magnetic_Control_File(s));
  ASSERT_EQ(Run(code), 0) << Log_Tail(code + "_run.log");
  const auto merged = Engine_Test::Read_Lines(code + "_1_1_merged.int");
  ASSERT_GT(merged.size(), 8u);
  EXPECT_EQ(merged[1], "(4i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(merged[2], "!  Lambda  Itypdata  iPow ");
  EXPECT_EQ(merged[4], "    1");
  // Each line: h k l ivk <Y> sigma cod Ic s h1 h2 h3, h3 = l + 0.5 for ivk 1,
  // as 4i4,2f13.4,i3,f8.2,f8.4,3f8.2.
  std::vector<std::array<double, 5>> lines;  // h k l ivk <Y>
  for (std::size_t i = 6; i < merged.size(); ++i) {
    ASSERT_EQ(merged[i].size(), 85u) << merged[i];
    for (std::size_t point : {50u, 56u, 66u, 74u, 82u})
      EXPECT_EQ(merged[i][point], '.') << merged[i];
    std::istringstream w(merged[i]);
    std::array<double, 12> v{};
    for (double& x : v) w >> x;
    EXPECT_NEAR(v[11], v[2] + (v[3] == 1 ? 0.5 : 0.0), 1e-6) << merged[i];
    lines.push_back({v[0], v[1], v[2], v[3], v[4]});
  }
  bool listed = false;
  for (const std::string& l : Engine_Test::Read_Lines(code + "_1_1.mrg"))
    listed = listed || l.find(" => RF-factor (obs-calc) after averaging     : ") == 0;
  EXPECT_TRUE(listed);
  // Read back as the observations of a run of its own.
  std::filesystem::copy_file(code + "_1_1_merged.int", "merged_back.int");
  s.merge = false;
  Engine_Test::Write_Text_File("merged_back.pcr", Magnetic_Control_File(s));
  ASSERT_EQ(Run("merged_back"), 0) << Log_Tail("merged_back_run.log");
  std::vector<std::array<double, 5>> read;
  for (const std::string& l :
       Console_Test::Table_Lines("merged_back.out", "   h   k   l ivk   cod      F2obs", 88)) {
    std::istringstream w(l);
    std::array<double, 5> r{};
    double cod = 0;
    w >> r[0] >> r[1] >> r[2] >> r[3] >> cod >> r[4];
    read.push_back(r);
  }
  ASSERT_EQ(read.size(), lines.size());
  for (std::size_t i = 0; i < read.size(); ++i)
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(read[i][k], lines[i][k], 1e-3) << i << " " << k;
}

// A file of the final outputs that cannot be written (a directory of its
// name in the way) stops the run naming it, exit status 1.
TEST_F(Sxtal_Runs, AnOutputThatCannotBeWrittenStopsTheRunNamingIt) {
  const std::string code = "magnetic_sat";
  for (const std::string blocked :
       {code + "_bad_refl.hkl", code + "_1_1.mrg", code + "_1_1_merged.int"}) {
    SCOPED_TRACE(blocked);
    std::filesystem::remove_all(blocked);
    std::filesystem::copy_file(Data_Dir / (code + ".int"), code + ".int",
                               std::filesystem::copy_options::overwrite_existing);
    Magnetic_Start s;
    s.jbt = 1;
    s.merge = true;
    Engine_Test::Write_Text_File(code + ".pcr", Magnetic_Control_File(s));
    std::filesystem::create_directory(blocked);
    EXPECT_EQ(Run(code), 1);
    bool named = false;
    for (const std::string& l : Engine_Test::Read_Lines(code + "_run.log"))
      named = named || l.find(" => Error opening file: " + blocked) != std::string::npos;
    EXPECT_TRUE(named) << Log_Tail(code + "_run.log");
    std::filesystem::remove_all(blocked);
  }
}

TEST_F(Sxtal_Runs, AMagneticPhaseAgreesWithNumpyAndRefinesBack) {
  const auto truth = Read_Truth("magnetic_truth.txt");
  ASSERT_EQ(truth.size(), 2u);
  for (const Truth_Case& c : truth) {
    const bool alone = c.name == "magnetic_sat";
    const int jbt = alone ? 1 : 10;
    const std::string code = c.name;
    std::filesystem::copy_file(Data_Dir / (code + ".int"), code + ".int");
    // At the generating values: numpy's agreement factors.
    Engine_Test::Write_Text_File(code + ".pcr", Magnetic_Control_File({.jbt = jbt}));
    ASSERT_EQ(Run(code), 0) << code << Log_Tail(code + "_run.log");
    const auto at_truth = Listed_Agreement(code + ".out");
    ASSERT_EQ(c.agreement.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(at_truth[i], c.agreement[i], 5e-3 * c.agreement[i] + 1e-9) << code << " " << i;
    // From moved starts: the scale and the moment back within their deviations.
    Magnetic_Start s;
    s.jbt = jbt;
    s.cycles = 30;
    int n = 0;
    if (!alone) s.scale = {260.0f, ++n};
    s.moment = {{{2.3f, n + 1}, {1.3f, n + 2}, {1.2f, n + 3}}};
    Engine_Test::Write_Text_File(code + ".pcr", Magnetic_Control_File(s));
    ASSERT_EQ(Run(code), 0) << code << Log_Tail(code + "_run.log");
    std::map<std::string, double> want = c.values;
    if (alone) want.erase("Scale1");
    Expect_Refined_Back(code, want, true);
    EXPECT_LT(Listed_Agreement(code + ".out")[3], 1.3) << code;
  }
}

// The propagation vector refined on the satellites alone (job type 1, the
// moment held at the generating values): the intensities follow k through
// H + k (the form factor and the direction of the scattering vector), and
// its component moved off k = (0,0,1/2) comes back within its deviation.
TEST_F(Sxtal_Runs, APropagationVectorRefinesBackOnTheSatellites) {
  const std::string code = "magnetic_sat";
  // The data file names the phase's two vectors, k and -k (Nvk = -1).
  auto data = Engine_Test::Read_Lines(Data_Dir / (code + ".int"));
  ASSERT_EQ(data[3], "   1");
  data[3] = "   2";
  data.insert(data.begin() + 5, "   2   0.0000   0.0000  -0.5000");
  std::string text;
  for (const std::string& l : data) text += l + "\n";
  Engine_Test::Write_Text_File(code + ".int", text);
  for (const float start : {0.47f, 0.535f}) {
    SCOPED_TRACE(start);
    Magnetic_Start s;
    s.jbt = 1;
    s.cycles = 30;
    s.kvec[2] = {start, 1};
    // With k unlike -k the moment is the sum of S_k and its conjugate,
    // each half the Fourier coefficient: twice the generating values.
    for (Coded& m : s.moment) m.value *= 2.0f;
    Engine_Test::Write_Text_File(code + ".pcr", Magnetic_Control_File(s));
    ASSERT_EQ(Run(code), 0) << Log_Tail(code + "_run.log");
    const auto refined = Console_Test::Refined_Values(code + ".out");
    std::string names;
    for (const auto& [name, v] : refined) names += " " + name;
    ASSERT_EQ(refined.size(), 1u) << names;
    const auto& [value, sigma] = refined.begin()->second;
    EXPECT_EQ(refined.begin()->first.substr(0, 3), "Kz_") << names;
    EXPECT_GT(sigma, 0.0);
    EXPECT_LT(sigma, 0.01);
    EXPECT_NEAR(value, 0.5, 4.0 * sigma);
    EXPECT_LT(Listed_Agreement(code + ".out")[3], 1.3);
  }
}

// The magnetic columns of the reflection listing: F_M (Ms) and the
// magnetic interaction vector (MiV), real and imaginary part of each
// component, with F2cal(mag) = scale |M_perp|^2, against numpy's
// real-space sums (tools/observed_data/make_sxtal_magnetic_vectors.py) for
// a phase of job type 1 with two moments in a monoclinic cell, on the
// satellites of magnetic_sat.int.  MiV is perpendicular to the scattering
// vector: it is M_perp itself.  The Fourier file (option 1) gives |F| =
// |M_perp|.
TEST_F(Sxtal_Runs, TheMagneticColumnsOfTheListingAreThoseOfNumpy) {
  const std::string code = "vectors";
  std::filesystem::copy_file(Data_Dir / "magnetic_sat.int", code + ".int");
  std::string t = Control_Head("Two moments in a monoclinic cell, k = (0,0,1/2)", 1, 0, 0, 0, 1);
  t += "!  Data for PHASE number:   1\nTwo Mn moments\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   2   0   0 0.0 0.0 1.0   1   4   1   0   0        0.000   1   0   0\n!\n";
  t += "P -1                     <--Space group symbol for hkl generation\n";
  t += Magnetic_Identity_Block;
  t += "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n";
  const char* atoms[] = {
      "Mn1  MMN2  1  0   0.00000  0.00000  0.00000  0.30000  1.00000   2.8000   0.9000   1.6000\n",
      "Mn2  MMN2  1  0   0.23000  0.61000  0.37000  0.40000  1.00000  -1.2000   2.0000   0.5000\n"};
  for (const char* atom : atoms) {
    t += atom;
    t += "  " + Codes({{}, {}, {}, {}, {}, {}, {}, {}}) + "\n";
    t += "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n";
    t += Codes({{}, {}, {}, {}, {}, {}, {}}) + "\n";
  }
  t += Magnetic_Pattern_Block({300.0f}, "0.0000000   0.0000000   0.5000000",
                              "   4.200000   4.600000   5.100000  90.000000 101.500000  90.000000");
  Engine_Test::Write_Text_File(code + ".pcr", t);
  ASSERT_EQ(Run(code), 0) << Log_Tail(code + "_run.log");

  // numpy: h k l ivk |M_perp|^2, then the twelve columns.
  std::map<std::array<int, 4>, std::vector<double>> want;
  for (const std::string& l : Engine_Test::Read_Lines(Data_Dir / "magnetic_vectors.txt")) {
    std::istringstream w(l);
    std::string tag;
    std::array<int, 4> hkl{};
    w >> tag >> hkl[0] >> hkl[1] >> hkl[2] >> hkl[3];
    std::vector<double> v(13);
    for (double& x : v) w >> x;
    want[hkl] = v;
  }
  // h k l ivk cod F2obs F2cal F2cal(mag) Dif/sig y [Excl] stl L, Ms, MiV.
  const auto rows =
      Console_Test::Table_Lines(code + ".out", "   h   k   l ivk   cod      F2obs", 200);
  ASSERT_EQ(rows.size(), want.size());
  double largest = 0.0;
  for (const std::string& row : rows) {
    std::istringstream w(row);
    std::vector<std::string> items;
    for (std::string item; w >> item;)
      if (item != "Excl") items.push_back(item);
    ASSERT_EQ(items.size(), 24u) << row;
    const std::array<int, 4> hkl{std::stoi(items[0]), std::stoi(items[1]), std::stoi(items[2]),
                                 std::stoi(items[3])};
    const auto it = want.find(hkl);
    ASSERT_NE(it, want.end()) << row;
    const std::vector<double>& v = it->second;
    EXPECT_NEAR(std::stod(items[7]), 300.0 * v[0], 2e-4 * 300.0 * v[0] + 1e-3) << row;
    for (std::size_t c = 0; c < 12; ++c)
      EXPECT_NEAR(std::stod(items[12 + c]), v[1 + c], 3e-5) << row << " column " << c;
    for (std::size_t c = 7; c < 13; ++c) largest = std::max(largest, std::abs(v[c]));
  }
  // The interaction vector has parts off the axes of the reflections.
  EXPECT_GT(largest, 0.3);
  // h k l |Fc| phase |Fo| sigma of the satellites (ivk 1 for all).
  int fourier = 0;
  for (const std::string& l : Engine_Test::Read_Lines(code + ".fou")) {
    std::istringstream w(l);
    std::array<int, 4> hkl{0, 0, 0, 1};
    double fc = 0.0;
    if (!(w >> hkl[0] >> hkl[1] >> hkl[2] >> fc)) continue;
    const auto it = want.find(hkl);
    ASSERT_NE(it, want.end()) << l;
    EXPECT_NEAR(fc, std::sqrt(it->second[0]), 1e-4) << l;
    ++fourier;
  }
  EXPECT_EQ(fourier, static_cast<int>(want.size()));
}

// ---- a magnetic phase with a domain set of both chiralities ---------------------------

namespace {

// Two manganese atoms of a helix-like structure (k = (1/3, 0, 0), real and
// imaginary components, phases apart) in P 1; the domain set of the
// identity and the exchange of u and v, each in both chiralities, its
// populations (the last the complement of the others) and the scale with
// their codes.
struct Domain_Start {
  Coded scale{300.0f};
  std::array<Coded, 3> populations{{{0.40f}, {0.25f}, {0.20f}}};
  int cycles = 1;
  int hkl = 0;  // the hkl-file option (10: the domain file)
};

std::string Domain_Control_File(const Domain_Start& s) {
  int refined = s.scale.code != 0;
  for (const Coded& p : s.populations) refined += p.code != 0;
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  const auto code = [](const Coded& c) { return c.code == 0 ? 0.0f : 10.0f * c.code + 1.0f; };
  const auto& p = s.populations;
  std::string t =
      Control_Head("Simulated single crystal, magnetic domains", s.cycles, refined, 0, s.hkl, 0);
  t += "!  Data for PHASE number:   1\nMn helix, k = (1/3,0,0)\n!\n";
  t += "   commands\n";
  t += f("(a,2f9.5,2f9.2)", "MAGDOM  u,v,w,1.0 : ", p[0].value, p[1].value, code(p[0]), code(p[1])) + "\n";
  t += f("(a,2f9.5,2f9.2)", "MAGDOM  v,u,w,1.0 : ", p[2].value,
         1.0f - p[0].value - p[1].value - p[2].value, code(p[2]), 0.0f) + "\n";
  t += "End of commands\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   2   0   0 0.0 0.0 1.0   1   4   1   0   0        0.000  -1   0   0\n!\n";
  t += "P 1                      <--Space group symbol for hkl generation\n";
  t += Magnetic_Identity_Block;
  t += "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n";
  t += "Mn1  MMN2  1  0   0.00000  0.00000  0.00000  0.30000  1.00000   0.5000   2.5000   0.0000\n";
  t += "  " + Codes({{}, {}, {}, {}, {}, {}, {}, {}}) + "\n";
  t += "   0.0000   0.0000   2.0000   0.0000   0.0000   0.0000   0.0000\n";
  t += Codes({{}, {}, {}, {}, {}, {}, {}}) + "\n";
  t += "Mn2  MMN2  1  0   0.31000  0.12000  0.58000  0.30000  1.00000   1.2000  -0.8000   0.9000\n";
  t += "  " + Codes({{}, {}, {}, {}, {}, {}, {}, {}}) + "\n";
  t += "   0.7000   1.1000  -0.5000   0.0000   0.0000   0.0000   0.1300\n";
  t += Codes({{}, {}, {}, {}, {}, {}, {}}) + "\n";
  return t + Magnetic_Pattern_Block(s.scale, "0.3333333   0.0000000   0.0000000");
}

struct Satellite {
  int h = 0, k = 0, l = 0;
  double f2 = 100.0, sigma = 1.0;
};

void Write_Satellites(const std::string& file, const std::vector<Satellite>& list) {
  std::string t = "Simulated single-crystal neutron data: magnetic domains\n(4i4,2f12.2,i5,3f8.4)\n"
                  "  1.2000   0   0   0.0000   0.0000   0   0   0\n   2\n   1   0.3333   0.0000   0.0000\n"
                  "   2  -0.3333   0.0000   0.0000\n";
  for (const Satellite& s : list)
    t += Format_IO::Write("(4i4,2f12.2,i5,a)", s.h, s.k, s.l, 1, static_cast<float>(s.f2),
                          static_cast<float>(s.sigma), 1, "  0.0000  0.0000  0.0000\n");
  Engine_Test::Write_Text_File(file, t);
}

}  // namespace

// Intensities of the satellites calculated by the program for the domain
// set at its generating populations, with noise of a fixed seed: the
// populations of both chiralities and the scale refine back from moved
// starts to within four deviations, and the dependent population is the
// complement of the refined ones.
TEST_F(Sxtal_Runs, DomainPopulationsOfBothChiralitiesRefineBack) {
  std::vector<Satellite> list;
  for (int h = -4; h <= 4; ++h)
    for (int k = 0; k <= 5; ++k)
      for (int l = -5; l <= 5; ++l) {
        const double q = (h + 1.0 / 3) / 4.2, r = k / 4.6, s = l / 5.1;
        if (std::sqrt(q * q + r * r + s * s) / 2 <= 0.55) list.push_back({h, k, l});
      }
  ASSERT_GT(list.size(), 60u);
  const Domain_Start truth;
  Write_Satellites("dom.int", list);
  Engine_Test::Write_Text_File("dom.pcr", Domain_Control_File(truth));
  ASSERT_EQ(Run("dom"), 0) << Log_Tail("dom_run.log");
  const std::vector<std::string> table = Block("dom.out", " => F2cal= scale*Corr*F2");
  ASSERT_EQ(table.size(), list.size() + 2);
  std::map<std::array<int, 3>, double> calculated;
  for (std::size_t i = 2; i < table.size(); ++i) {
    std::istringstream w(table[i]);
    std::array<int, 3> hkl{};
    int ivk = 0, cod = 0;
    double obs = 0, cal = 0;
    ASSERT_TRUE(w >> hkl[0] >> hkl[1] >> hkl[2] >> ivk >> cod >> obs >> cal) << table[i];
    calculated[hkl] = cal;
  }
  std::mt19937 random(4141);
  for (Satellite& s : list) {
    const auto c = calculated.find({s.h, s.k, s.l});
    ASSERT_NE(c, calculated.end()) << s.h << " " << s.k << " " << s.l;
    s.sigma = 0.01 * c->second + 0.5;
    s.f2 = std::max(0.0, c->second + std::normal_distribution<double>(0, s.sigma)(random));
  }
  Write_Satellites("dom.int", list);
  Domain_Start start;
  start.cycles = 30;
  start.scale = {270.0f, 1};
  start.populations = {{{0.30f, 2}, {0.30f, 3}, {0.25f, 4}}};
  Engine_Test::Write_Text_File("dom.pcr", Domain_Control_File(start));
  ASSERT_EQ(Run("dom"), 0) << Log_Tail("dom_run.log");
  Engine_Test::Expect_Refined_Back_From_Starts(
      "dom.out", {{"Scale1", {truth.scale.value, start.scale.value}},
                  {"Pop_MagD_1", {truth.populations[0].value, start.populations[0].value}},
                  {"Pop_Chir_MagD_1", {truth.populations[1].value, start.populations[1].value}},
                  {"Pop_MagD_2", {truth.populations[2].value, start.populations[2].value}}});
  const auto refined = Console_Test::Refined_Values("dom.out");
  EXPECT_LT(Listed_Agreement("dom.out")[3], 1.3);
  // The control file the run wrote: the last population the complement
  // of the refined three.
  std::vector<float> populations;
  for (const std::string& l : Engine_Test::Read_Lines("dom.pcr"))
    if (l.rfind("MAGDOM", 0) == 0) {
      // Two populations, then their codes.
      std::istringstream w(l.substr(l.find(':') + 1));
      float plus = 0, minus = 0;
      if (w >> plus >> minus) populations.insert(populations.end(), {plus, minus});
    }
  ASSERT_EQ(populations.size(), 4u);
  float sum = 0;
  for (const auto& [name, r] : refined)
    if (name != "Scale1") sum += static_cast<float>(r.first);
  EXPECT_NEAR(populations.back(), 1.0f - sum, 2e-4f);
}

// ---- a displacively modulated phase (job type 15) -------------------------------------

namespace {

// The phase of tools/observed_data/make_sxtal_modulated_run.py: Ba with one
// wave of k = (1/2, 0, 0) (its real amplitude, A), O without one, in P 1;
// the supercell given as the cell transformation (2a, b, c), so that the
// atom-coordinate file lists the supercell's atoms.
struct Modulated_Start {
  Coded scale{200.0f};
  std::array<Coded, 3> wave{{{0.20f}, {-0.15f}, {0.10f}}};
  int cycles = 1;
};

std::string Modulated_Control_File(const Modulated_Start& s) {
  int refined = s.scale.code != 0;
  for (const Coded& w : s.wave) refined += w.code != 0;
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t = Control_Head("Simulated single crystal, displacively modulated phase", s.cycles,
                               refined, 0, 0, 0);
  t += "!  Data for PHASE number:   1\nBa and O, modulated by k = (1/2,0,0)\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   2   0   0 0.0 0.0 1.0  15   4  -1   0   0        0.000   1   0   1\n!\n";
  t += "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n";
  t += "   0   2   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0      0\n!\n";
  t += "P 1                      <--Space group symbol for hkl generation\n";
  t += "!Nsym Cen Laue DepMat MagMat\n   1   1   1   1   0\n!\n";
  t += "SYMM x,y,z\nDSYM u,v,w,0.0\n";
  t += "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ   N_type  Nki /Codes\n";
  t += "Ba   BA    0  0   0.10000  0.20000  0.30000  0.40000  1.00000   0   1\n";
  t += "                   0.00     0.00     0.00     0.00     0.00\n";
  t += f("(3f9.4,a)", s.wave[0].value, s.wave[1].value, s.wave[2].value,
         "   0.0000   0.0000   0.0000   0.0000   1   1\n");
  t += Codes({s.wave[0], s.wave[1], s.wave[2], {}, {}, {}, {}}) + "\n";
  t += "O    O     0  0   0.60000  0.70000  0.80000  0.50000  1.00000   0   0\n";
  t += "                   0.00     0.00     0.00     0.00     0.00\n";
  t += "   2.0   0.0   0.0   0.0000\n   0.0   1.0   0.0   0.0000\n   0.0   0.0   1.0   0.0000\n";
  t += "!-------> Profile Parameters for Pattern #  1\n";
  t += "! Scale1   Scale2   Scale3   Scale4   Scale5   Scale6   Num_ScaleFact\n";
  t += f("(f9.4,a)", s.scale.value, "   0.0000   0.0000   0.0000   0.0000   0.0000    1\n");
  t += Codes({s.scale, {}, {}, {}, {}, {}}) + "\n";
  t += "!  Ext1     Ext2     Ext3     Ext4     Ext5     Ext6     Ext7   Ext-Model\n";
  t += "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000    0\n";
  t += Codes({{}, {}, {}, {}, {}, {}, {}}) + "\n";
  t += Cell_And_Harmonic("   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000", {});
  t += "! Propagation vectors:\n";
  t += "   0.5000000   0.0000000   0.0000000           Propagation Vector  1\n";
  t += "    0.000000    0.000000    0.000000\n";
  return t;
}

}  // namespace

// At the generating values the agreement factors are numpy's; the
// atom-coordinate file lists every atom in each cell of the supercell at
// the position numpy placed it (the cell transformation 2a, b, c), with
// its cell and displacement, and the scene file of the phase reads back.
// From moved starts the scale and the wave's amplitudes refine back to
// within four deviations.
TEST_F(Sxtal_Runs, AModulatedPhaseAgreesWithNumpyAndRefinesBack) {
  const auto truth = Read_Truth("modulated_truth.txt");
  ASSERT_EQ(truth.size(), 1u);
  const Truth_Case& c = truth[0];
  const std::string code = c.name;
  std::filesystem::copy_file(Data_Dir / (code + ".int"), code + ".int");
  Engine_Test::Write_Text_File(code + ".pcr", Modulated_Control_File({}));
  ASSERT_EQ(Run(code), 0) << Log_Tail(code + "_run.log");
  const auto at_truth = Listed_Agreement(code + ".out");
  ASSERT_EQ(c.agreement.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(at_truth[i], c.agreement[i], 5e-3 * c.agreement[i] + 1e-9) << i;

  // The atom-coordinate file: the header of a supercell phase, then two
  // lines per atom and cell (label, type, Mag, Vek, the position in the
  // supercell, Biso, occupancy, two zeros, the position in the cell, the
  // cell; then the codes and the displacement).
  const auto atm = Engine_Test::Read_Lines(code + "1.atm");
  ASSERT_GE(atm.size(), 12u);
  EXPECT_EQ(atm[3], "JBTV   1");
  EXPECT_EQ(atm[4], "VECK   1");
  EXPECT_EQ(atm[6], "M_CEL   2   1   1");
  EXPECT_EQ(atm[7], "CELL_T   2.0   0.0   0.0   0.000");
  std::map<std::string, std::array<double, 3>> want;
  {
    std::ifstream in(Data_Dir / "modulated_positions.txt");
    std::string label;
    int n1 = 0, n2 = 0, n3 = 0;
    std::array<double, 3> p{};
    while (in >> label >> n1 >> n2 >> n3 >> p[0] >> p[1] >> p[2])
      want[label + " " + std::to_string(n1) + std::to_string(n2) + std::to_string(n3)] = p;
  }
  ASSERT_EQ(want.size(), 4u);
  ASSERT_EQ(atm.size(), 10u + 2 * want.size());
  for (std::size_t i = 10; i < atm.size(); i += 2) {
    std::istringstream w(atm[i]);
    std::string label, type;
    int mag = 0, vek = 0, z1 = 0, z2 = 0;
    std::array<double, 3> p{}, r{}, cell{};
    double biso = 0, occ = 0;
    ASSERT_TRUE(w >> label >> type >> mag >> vek >> p[0] >> p[1] >> p[2] >> biso >> occ >> z1 >>
                z2 >> r[0] >> r[1] >> r[2] >> cell[0] >> cell[1] >> cell[2])
        << atm[i];
    const std::string key = label + " " + std::to_string(static_cast<int>(cell[0])) +
                            std::to_string(static_cast<int>(cell[1])) +
                            std::to_string(static_cast<int>(cell[2]));
    const auto found = want.find(key);
    ASSERT_NE(found, want.end()) << atm[i];
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(p[k], found->second[k], 2e-5) << atm[i];
    EXPECT_NEAR(occ, 1.0, 1e-9);
  }
  Expect_Golden(atm, "modulated1.atm");
  Scene_File::Scene scene;
  std::string error;
  ASSERT_TRUE(Scene_File::Read_Scene_File(code + "1.vtl", scene, error)) << error;
  Expect_Golden(Engine_Test::Read_Lines(code + "1.vtl"), "modulated1.vtl");
  EXPECT_NEAR(scene.cell[0], 5.0, 1e-4);
  ASSERT_EQ(scene.atoms.size(), 2u);
  EXPECT_NEAR(scene.atoms[0].x[0], 0.1, 1e-5);

  // From moved starts.
  Modulated_Start s;
  s.cycles = 30;
  s.scale = {170.0f, 1};
  s.wave = {{{0.15f, 2}, {-0.11f, 3}, {0.13f, 4}}};
  Engine_Test::Write_Text_File(code + ".pcr", Modulated_Control_File(s));
  ASSERT_EQ(Run(code), 0) << Log_Tail(code + "_run.log");
  Engine_Test::Expect_Refined_Back_From_Starts(
      code + ".out", {{"Scale1", {200.0, 170.0}},
                      {"FF1_Ba", {0.20, 0.15}},
                      {"FF2_Ba", {-0.15, -0.11}},
                      {"FF3_Ba", {0.10, 0.13}}});
  EXPECT_LT(Listed_Agreement(code + ".out")[3], 1.3);
}

namespace {

// A phase of job type 15 whose one vector k = (1/2, 0, 0) carries the
// moment of Mn and no displacement wave; O, without moment, at `o`.
std::string Vector_Moment_Control_File(const char* o) {
  std::string t = Control_Head("Single crystal, a moment on a vector without waves", 1, 0, 0, 0, 0);
  t += "!  Data for PHASE number:   1\nMn and O, the moment on k = (1/2,0,0)\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   2   0   0 0.0 0.0 1.0  15   4  -1   0   0        0.000   1   0   1\n!\n";
  t += "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n";
  t += "   0   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0      0\n!\n";
  t += "P 1                      <--Space group symbol for hkl generation\n";
  t += "!Nsym Cen Laue DepMat MagMat\n   1   1   1   0   1\n!\n";
  t += "SYMM x,y,z\nMSYM u,v,w,0.0\n";
  t += "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ   N_type  Nki /Codes\n";
  t += "Mn   MMN2  1  1   0.10000  0.20000  0.30000  0.40000  1.00000   1   0\n";
  t += "                   0.00     0.00     0.00     0.00     0.00\n";
  t += "   2.0000   0.5000   1.0000   0.0000   0.0000   0.0000   0.0000\n";
  t += Codes({{}, {}, {}, {}, {}, {}, {}}) + "\n";
  t += std::string("O    O     0  0   ") + o + "  0.50000  1.00000   0   0\n";
  t += "                   0.00     0.00     0.00     0.00     0.00\n";
  return t + Magnetic_Pattern_Block({30.0f}, "0.5000000   0.0000000   0.0000000",
                                    "   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000");
}

}  // namespace

// Job type 15: a satellite of a vector that carries only a moment gets the
// magnetic part alone, whatever the atoms without moment do; the
// fundamentals keep their nuclear part.
TEST_F(Sxtal_Runs, ASatelliteOfAVectorWithoutWavesIsTheMagneticPartAlone) {
  std::string data = "Single crystal: fundamentals and satellites of k = (1/2,0,0)\n"
                     "(4i4,2f12.2,i5,3f8.4)\n  1.2000   0   0   0.0000   0.0000   0   0   0\n   1\n"
                     "   1   0.5000   0.0000   0.0000\n";
  int satellites = 0;
  for (int h = -2; h <= 2; ++h)
    for (int k = 0; k <= 2; ++k)
      for (int l = 0; l <= 2; ++l)
        for (int ivk = 0; ivk <= 1; ++ivk) {
          if (ivk == 0 && h == 0 && k == 0 && l == 0) continue;
          data += Format_IO::Write("(4i4,2f12.2,i5,a)", h, k, l, ivk, 100.0f, 1.0f, 1,
                                   "  0.0000  0.0000  0.0000\n");
          satellites += ivk;
        }
  std::map<std::array<int, 4>, double> calculated[2];
  const char* places[2] = {"0.60000  0.70000  0.80000", "0.15000  0.45000  0.95000"};
  for (int run = 0; run < 2; ++run) {
    Engine_Test::Write_Text_File("vm.int", data);
    Engine_Test::Write_Text_File("vm.pcr", Vector_Moment_Control_File(places[run]));
    ASSERT_EQ(Run("vm"), 0) << Log_Tail("vm_run.log");
    for (const std::string& l :
         Console_Test::Table_Lines("vm.out", "   h   k   l ivk   cod      F2obs", 88)) {
      std::istringstream w(l);
      std::array<int, 4> key{};
      double cod = 0, obs = 0, cal = 0;
      ASSERT_TRUE(w >> key[0] >> key[1] >> key[2] >> key[3] >> cod >> obs >> cal) << l;
      calculated[run][key] = cal;
    }
  }
  ASSERT_EQ(calculated[0].size(), calculated[1].size());
  int seen = 0, moved = 0;
  double largest = 0;
  for (const auto& [key, value] : calculated[0]) {
    const double other = calculated[1].at(key);
    if (key[3] == 1) {
      ++seen;
      largest = std::max(largest, value);
      EXPECT_NEAR(other, value, 1e-4 * value + 1e-4) << key[0] << key[1] << key[2];
    } else if (std::abs(other - value) > 1e-2 * value) {
      ++moved;
    }
  }
  EXPECT_EQ(seen, satellites);
  EXPECT_GT(largest, 1.0);  // the moment scatters into the satellites
  EXPECT_GT(moved, 10);     // O's place counts in the fundamentals
}

// A phase with a domain set writes one record of the domain file for each
// reflection of the first cycle also when its job type computes no
// magnetic part (a crystal structure, flipping ratios): the indices and a
// magnetic part of 0, no domain values.
TEST_F(Sxtal_Runs, EveryReflectionOfAPhaseWithDomainsHasItsDomainRecord) {
  const std::string domains = "   commands\nMAGDOM  u,v,w,1.0 :  1.00000  0.00000     0.00     0.00\n"
                              "End of commands\n";
  // The hkl option 10 and the commands after the phase's name.
  const auto with_domains = [&](std::string t, const std::string& name) {
    const std::size_t at = t.find(name + "\n!\n");
    EXPECT_NE(at, std::string::npos) << name;
    t.insert(at + name.size() + 3, domains);
    return t;
  };
  struct Case {
    const char* code;
    std::function<std::string()> control;
    std::function<void()> data;
    std::size_t head;  // lines before the reflections of its data file
  };
  const std::vector<Case> cases = {
      {"crystal",
       [&] {
         std::string t = with_domains(Simulation_Control(1, 30.0f, "    0.00", 0, ""), "Crystal");
         const std::string options = "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n";
         const std::size_t at = t.find(options);
         EXPECT_NE(at, std::string::npos);
         t.replace(at, options.size(),
                   "   0   0   1   0   1   0   0   0   0   0   0   0   0  10   0   0   0\n");
         return t;
       },
       [] {
         Engine_Test::Write_Text_File("sim.pcr",
                                      Simulation_Control(4, 30.0f, "    0.00", 0, Sxtal_Tail));
         ASSERT_EQ(Run("sim"), 0) << Log_Tail("sim_run.log");
         std::filesystem::copy_file("sim.int", "crystal.int");
       },
       5},
      {"flipping",
       [&] {
         Flipping_Start s;
         s.hkl = 10;
         return with_domains(Flipping_Control_File(s), "Ferromagnet");
       },
       [] { std::filesystem::copy_file(Data_Dir / "flip_plain.int", "flipping.int"); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    c.data();
    Engine_Test::Write_Text_File(std::string(c.code) + ".pcr", c.control());
    ASSERT_EQ(Run(c.code), 0) << Log_Tail(std::string(c.code) + "_run.log");
    const std::size_t reflections =
        Engine_Test::Read_Lines(std::string(c.code) + ".int").size() - c.head;
    ASSERT_GT(reflections, 10u);
    std::vector<std::string> records;
    for (const std::string& l : Engine_Test::Read_Lines(std::string(c.code) + "_mdom.hkl")) {
      std::istringstream w(l);
      std::vector<double> v;
      for (double x; w >> x;) v.push_back(x);
      // (The rows of the domain matrices in the head hold three integers.)
      if (!w.eof() || v.size() < 4) continue;
      records.push_back(l);
      EXPECT_EQ(v.size(), 4u) << l;
      EXPECT_EQ(v.back(), 0.0) << l;
    }
    EXPECT_EQ(records.size(), reflections);
  }
}

// A simulation (Cry 4) of the nuclear and magnetic phase with the vector
// k = 0 keeps the satellite of each reflection beside it, the magnetic
// part of that point: each reflection's entries sum to the nuclear plus
// magnetic intensity of the same phase without vector.
TEST_F(Sxtal_Runs, ASimulationWithAZoneCentreVectorKeepsTheMagneticPart) {
  std::map<std::array<int, 3>, double> summed[2];
  int satellites = 0;
  for (const bool vector : {false, true}) {
    SCOPED_TRACE(vector ? "k = 0" : "no vector");
    std::string t = Magnetic_Control_File({.kvec = {{{0.0f}, {0.0f}, {0.0f}}}});
    // A simulation over the 2theta range, the wavelength of its data.
    const std::size_t cry = t.find("   0   0   0   0   0   1   0   0   0   0\n");
    ASSERT_NE(cry, std::string::npos);
    t.replace(cry, 40, "   0   0   0   0   0   4   0   0   0   0\n");
    const std::size_t range = t.find("     0.0000   0.000000     0.6000");
    ASSERT_NE(range, std::string::npos);
    t.replace(range, 33, "    10.0000   0.000000    50.0000");
    if (!vector) {
      const std::size_t nvk = t.find("        0.000   1   0   0\n");
      ASSERT_NE(nvk, std::string::npos);
      t.replace(nvk, 26, "        0.000   0   0   0\n");
      t.erase(t.find("! Propagation vectors:"));
    }
    t += Sxtal_Tail;
    Engine_Test::Write_Text_File("zc.pcr", t);
    ASSERT_EQ(Run("zc"), 0) << Log_Tail("zc_run.log");
    const auto rows = Engine_Test::Read_Lines("zc.int");
    ASSERT_GT(rows.size(), 30u);
    // After the head (with the vector, also its count and its line): h k l
    // (ivk) F2 of each entry.
    for (std::size_t i = vector ? 7 : 5; i < rows.size(); ++i) {
      std::istringstream w(rows[i]);
      std::array<int, 3> h{};
      int ivk = 0;
      double f2 = 0;
      ASSERT_TRUE(w >> h[0] >> h[1] >> h[2]) << rows[i];
      if (vector) w >> ivk;
      ASSERT_TRUE(w >> f2) << rows[i];
      summed[vector][h] += f2;
      satellites += ivk;
    }
  }
  EXPECT_GT(satellites, 10);
  ASSERT_EQ(summed[1].size(), summed[0].size());
  for (const auto& [h, f2] : summed[0]) {
    ASSERT_TRUE(summed[1].count(h)) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_NEAR(summed[1].at(h), f2, 2e-4 * f2 + 2e-3) << h[0] << " " << h[1] << " " << h[2];
  }
}

namespace {

// Each file that a single-crystal run writes beside its listing, made
// write-protected after a whole run: the run again stops naming it, exit
// status 1, and every older file stays as it was (no file of the run
// replaces an older one while another could not be written).
TEST_F(Sxtal_Runs, AProtectedOutputKeepsEveryOlderFile) {
  std::vector<Satellite> satellites;
  for (int h = -2; h <= 2; ++h)
    for (int k = 0; k <= 2; ++k)
      for (int l = -2; l <= 2; ++l) satellites.push_back({h, k, l});
  const std::string sim_tail =
      "! Parameters for Single X-tal calculations\n"
      "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n"
      "  1.2000       0       0   0.00000   0.00000    0\n";
  const Truth_Case first = Read_Truth().front();
  const struct {
    std::string code;
    std::function<void()> prepare;
    std::vector<std::string> outputs;
  } cases[] = {
      {"magnetic_sat",
       [] {
         std::filesystem::copy_file(Data_Dir / "magnetic_sat.int", "magnetic_sat.int",
                                    std::filesystem::copy_options::overwrite_existing);
         Magnetic_Start s;
         s.jbt = 1;
         s.merge = true;
         Engine_Test::Write_Text_File("magnetic_sat.pcr", Magnetic_Control_File(s));
       },
       {"magnetic_sat_1_1.mrg", "magnetic_sat_1_1_merged.int", "magnetic_sat_bad_refl.hkl"}},
      {first.name,
       [&first] {
         Structure s = Generating(first);
         s.fou = 5;  // the Fourier file of the merged reflections
         Prepare(first, s);
       },
       {first.name + ".mrg", first.name + ".fou"}},
      {"sim",
       [&sim_tail] {
         Engine_Test::Write_Text_File("sim.pcr",
                                      Simulation_Control(4, 30.0f, "    0.00", 0, sim_tail));
       },
       {"sim.int"}},
      {"flip_plain",
       [] {
         std::filesystem::copy_file(Data_Dir / "flip_plain.int", "flip_plain.int",
                                    std::filesystem::copy_options::overwrite_existing);
         Flipping_Start f;
         f.fou = 4;
         Engine_Test::Write_Text_File("flip_plain.pcr", Flipping_Control_File(f));
       },
       {"flip_plain_dens_1.bin", "flip_plain_dens_1.vts"}},
      {"dom",
       [&satellites] {
         Write_Satellites("dom.int", satellites);
         Domain_Start d;
         d.hkl = 10;
         Engine_Test::Write_Text_File("dom.pcr", Domain_Control_File(d));
       },
       {"dom_mdom.hkl"}},
  };
  for (const auto& c : cases) {
    for (const std::string& output : c.outputs) {
      SCOPED_TRACE(output);
      const std::filesystem::path d = scratch.Path() / ("protected_" + output);
      std::filesystem::create_directory(d);
      std::filesystem::current_path(d);
      c.prepare();
      ASSERT_EQ(Run(c.code), 0) << Log_Tail(c.code + "_run.log");
      Console_Test::Expect_Protected_Output_Kept(
          output, [&c] { return Run(c.code); },
          {c.code + ".out", c.code + ".sum", c.code + "_run.log"}, c.code + "_run.log");
      std::filesystem::current_path(scratch.Path());
    }
  }
}

}  // namespace
