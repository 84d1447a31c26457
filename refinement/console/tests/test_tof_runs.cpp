// KestranoC on two time-of-flight banks of NaCl simulated by numpy and
// scipy (tools/refinement_examples/make_tof_examples.py), in the multi-bank
// and in the GSAS format: scale, cell, zero, Dtt1, the Gaussian and
// Lorentzian width terms, the rise and decay constants and the background
// refine from moved starts back to the generating values; a phase whose
// profile function has no time-of-flight laws stops the set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/tests/support/data_file_text.h"
#include "console/tests/support/refined_values.h"
#include "console/tests/support/tabbed_profile.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace {

const std::filesystem::path Data_Dir =
    std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "tof";

std::map<std::string, double> Read_Truth() {
  std::map<std::string, double> out;
  std::ifstream in(Data_Dir / "truth.txt");
  EXPECT_TRUE(in.good());
  std::string tag, name;
  double v = 0;
  while (in >> tag >> name >> v) out[name] = v;
  return out;
}

// The refined values and deviations of the listing's last table, by name
// and by number ("#n", for the parameters listed without a name).
std::map<std::string, std::pair<double, double>> Refined_Values(const std::string& listing) {
  std::map<std::string, std::pair<double, double>> out;
  for (const auto& p : Engine_Test::Listed_Parameters(listing)) {
    if (!p.name.empty()) out[p.name] = {p.value, p.sigma};
    out["#" + std::to_string(p.number)] = {p.value, p.sigma};
  }
  return out;
}

// The phase block of NaCl up to its atoms: its contributions to
// `patterns` patterns, each with profile `npr` and radiation `jtyp`.
// The NaCl phase; `irf` 1 reads its reflections (h k l and multiplicity)
// from <code>1.hkl.
std::string Nacl_Phase(int patterns, int npr, int jtyp, int irf = 0) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t = "!-------------------------------------------------------------------------------\n";
  t += "!  Data for PHASE number:   1\n";
  t += "!-------------------------------------------------------------------------------\nNaCl\n!\n";
  t += "!Nat Dis Ang Jbt Isy Str Furth        ATZ    Nvk More\n";
  t += "   2   0   0   0   0   0   0        0.0000   0   0\n!\n";
  t += f("(a,i2,a)", "! Contributions (0/1) of this phase to the ", patterns, " patterns\n");
  for (int p = 1; p <= patterns; ++p) t += "   1";
  t += "\n";
  for (int p = 1; p <= patterns; ++p) {
    t += f("(a,i2)", "! Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern# ", p) + "\n";
    t += f("(3i4,a)", irf, npr, jtyp, "   0   0\n");
    t += "!  Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n";
    t += "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n";
  }
  t += "!\nF m -3 m                 <--Space group symbol\n";
  t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  t += "Na1    NA      0.00000  0.00000  0.00000  0.64000  0.02083   0   0   0    0\n";
  t += "                  0.00     0.00     0.00     0.00     0.00\n";
  t += "Cl1    CL      0.50000  0.50000  0.50000  0.82000  0.02083   0   0   0    0\n";
  t += "                  0.00     0.00     0.00     0.00     0.00\n";
  return t;
}

struct Bank_Start {
  float zero, dtt1, sig1, gam1, alph1, beta0, scale;
  float bck0, bck1, bck2 = 0, bck3 = 0;
};

// The control file: two banks of one data file (format `ins`), profile
// `npr`, Chebyshev backgrounds; bank 1's Dtt1 is the calibration (fixed),
// the cell is refined against it.  Codes: 1 scale1, 2 zero1, 3 the cell,
// 4-7 background 1, 8 zero2, 9 Dtt1 2, 10-13 background 2, 14-16 Sig-1,
// Gam-1, alph1 of bank 1, 17 scale2, 18-20 those of bank 2, 21, 22 beta0.
// With `lookup` the banks take their widths, exponentials, zero and Dtt1
// from the look-up file "TOF_irf_file.irf" (Res 5): the phase's terms and
// the pattern's shifts are 0 and nothing is refined.
// The output options of the control file (the flags of both banks).
// With `series` the run is a sequential series of one file that keeps the
// calculated patterns.
struct Outputs {
  int rpa = 0, prf = 1, hkl = 0, fou = 0;
  bool series = false;
  int ana = 0;  // the analysis of the refinement
};

std::string Control_File(const std::string& data, int ins, int npr, float a,
                         const Bank_Start (&b)[2], bool lookup = false, Outputs out = {},
                         const std::string& data2 = {}) {
  const float on = lookup ? 0.0f : 1.0f;  // the codes, the width terms
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t = "COMM NaCl on two time-of-flight banks\n";
  t += "NPATT      2       1 1 <- Flags for patterns (1:refined, 0: excluded)\n";
  t += "W_PAT   1.000 1.000\n";
  t += "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n";
  t += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  for (int p = 1; p <= 2; ++p)
    t += f("(a,i4,a,i4,a,i2)", "  -1", npr, "  -5   0   0   0   0   0", lookup ? 5 : 0,
           "   0   1   0   0   0  !-> Patt#: ", p) + "\n";
  t += "!\n!File names of data(patterns) files\n" + data + "\n" + (data2.empty() ? data : data2) +
       "\n";
  if (lookup)
    for (int p = 1; p <= 2; ++p)
      t += f("(a,i2)", "!  Resolution file for Pattern# ", p) + "\nTOF_irf_file.irf\n";
  t += f("(a,i4,a)", "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0", out.rpa, "   0   0\n");
  t += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  for (int p = 1; p <= 2; ++p)
    t += f("(a,5i4,a,i2)", "   0   0   1   0   0   0", out.prf, ins, out.hkl, out.fou, out.ana,
           "  !-> Patt#: ", p) +
         "\n";
  t += "! Bkpos    Wdt    Iabscor  -> Patt# 1\n   10000.0   8.0    0\n";
  t += "! Bkpos    Wdt    Iabscor  -> Patt# 2\n    8000.0   8.0    0\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n 20  0.02  1.00  1.00  1.00  1.00\n";
  t += "!    TOF-min      <Step>       TOF-max  -> Patt#: 1\n  5000.0000     4.0000  18000.0000\n";
  t += "!    TOF-min      <Step>       TOF-max  -> Patt#: 2\n  3500.0000     4.0000  12500.0000\n";
  t += f("(i8,a)", lookup ? 0 : 22, "    !Number of refined parameters\n!\n");
  const float bank_angle[2] = {150.0f, 90.0f};
  for (int p = 0; p < 2; ++p) {
    const int base = p == 0 ? 0 : 6;
    t += f("(a,i2)", "!  Zero    Code    Dtt1    Code    Dtt2    Code 2ThetaBank ->Patt# ", p + 1) +
         "\n";
    t += f("(f10.4,f7.2,f11.4,f7.2,f9.4,a,f10.4)", on * b[p].zero, on * (10.0f * (base + 2) + 1.0f),
           on * b[p].dtt1, p == 0 ? 0.0f : on * 91.0f, on * (p == 0 ? -1.5f : -0.8f), "  0.00",
           bank_angle[p]) +
         "\n";
    t += "!   Background coefficients/codes  (Chebyshev)\n";
    t += f("(4f9.2,a)", b[p].bck0, b[p].bck1, b[p].bck2, b[p].bck3, "  0.00  0.00\n");
    t += f("(4f8.2,a)", on * (10.0f * (base + 4) + 1), on * (10.0f * (base + 5) + 1),
           on * (10.0f * (base + 6) + 1), on * (10.0f * (base + 7) + 1), "  0.00  0.00\n");
    t += "    0.00   0.00  0.00  0.00  0.00  0.00\n    0.00   0.00  0.00  0.00  0.00  0.00\n";
    t += "! No more Chebyshev coefficients\n";
  }
  t += Nacl_Phase(2, npr, 1);
  const float sig2[2] = {3.0f, 2.0f}, sig0[2] = {20.0f, 15.0f}, gam2[2] = {0.4f, 0.3f},
              beta1[2] = {0.006f, 0.005f};
  for (int p = 0; p < 2; ++p) {
    const float first = p == 0 ? 14.0f : 18.0f;
    t += f("(a,i2)", "!-------> Profile Parameters for Pattern # ", p + 1) + "\n";
    t += "!  Scale        Extinct      Bov      Str1      Str2      Str3   Strain-Model\n";
    t += f("(f10.4,a)", b[p].scale, "       0.0000   0.00000   0.00000   0.00000   0.00000       0\n");
    t += f("(f12.5,a)", on * (p == 0 ? 11.0f : 171.0f), "     0.000     0.000     0.000     0.000     0.000\n");
    t += "!  Sigma-2     Sigma-1     Sigma-0     Sigma-Q     Iso-GStrain Iso-GSize  Ani-LSize  Size-Model\n";
    t += f("(3f12.6,a)", on * sig2[p], on * b[p].sig1, on * sig0[p], "    0.000000    0.000000   0.000000   0.000000    0\n");
    t += f("(a,f11.3,a)", "       0.000", on * (10.0f * first + 1.0f), "      0.000      0.000      0.000      0.000      0.000\n");
    t += "!  Gamma-2     Gamma-1     Gamma-0      Iso-LorStrain    Iso-LorSize\n";
    t += f("(2f12.6,a)", on * gam2[p], on * b[p].gam1, "    0.000000    0.000000    0.000000\n");
    t += f("(a,f11.3,a)", "       0.000", on * (10.0f * (first + 1) + 1.0f), "      0.000      0.000      0.000\n");
    t += "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
    t += f("(3f11.6,a)", a, a, a, "  90.000000  90.000000  90.000000\n");
    t += f("(3f12.5,a)", on * 31.0f, on * 31.0f, on * 31.0f, "    0.00000    0.00000    0.00000\n");
    t += "!  Pref1    Pref2    alph0    beta0     alpha1    beta1\n";
    t += f("(a,3f9.5,a)", "  0.00000  0.00000  0.00000", on * b[p].beta0, on * b[p].alph1,
           on * beta1[p], "\n");
    t += f("(a,2f9.2,a)", "     0.00     0.00     0.00", on * (10.0f * (21 + p) + 1.0f),
           on * (10.0f * (first + 2) + 1.0f), "     0.00\n");
    t += "!  Absorption correction parameters\n  0.00000     0.00  0.00000     0.00\n";
  }
  t += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   5000.000  18000.000       1\n";
  return t;
}

using Engine_Test::Log_Tail;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The calculated column of a profile file (TOF, Yobs, Ycal, ...).
std::vector<double> Calculated(const std::string& prf) {
  return Console_Test::Read_Tabbed_Profile(prf).ycal;
}

// The look-up file of a run as its own lines ask it to be edited: the row
// count of each bank put on its list line in place of the word NPOINTS,
// and the line "NPOINTS n" below the rows removed.
void Fill_In_Lookup_Counts(const std::string& name) {
  std::vector<std::string> lines = Engine_Test::Read_Lines(name);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("NPOINTS", 0) == 0) continue;
    if (lines[i].rfind("LIST_SIG_GAM_ALF_BET_SHIFT", 0) == 0) {
      std::size_t end = i + 1;
      while (end < lines.size() && lines[end].rfind("NPOINTS", 0) != 0) ++end;
      EXPECT_LT(end, lines.size()) << "the count line of the list of line " << i + 1;
      text += Format_IO::Write("(a,i6)", "LIST_SIG_GAM_ALF_BET_SHIFT", static_cast<int>(end - i - 1)) +
              "\n";
      continue;
    }
    text += lines[i] + "\n";
  }
  Engine_Test::Write_Text_File(name, text);
}

// Replaces the first `from` of a control file's text, which must hold it.
void Replace_Once(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

class Tof_Runs : public ::testing::TestWithParam<int> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static int Run(const std::string& code) {
    return OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true);
  }
};

// The moved starts of both banks.
constexpr Bank_Start Starts[2] = {{5.5f, 7000.0f, 38.0f, 1.6f, 0.24f, 0.033f, 18.0f, 110.0f, -10.0f},
                                  {-2.0f, 4604.0f, 25.0f, 1.5f, 0.15f, 0.032f, 18.0f, 80.0f, 5.0f}};

TEST_P(Tof_Runs, BothBanksRefineBackToTheGeneratingValues) {
  const int ins = GetParam();
  const std::string data = ins == 14 ? "nacl_banks.his" : "nacl_banks.gsa";
  std::filesystem::copy_file(Data_Dir / data, data);
  Engine_Test::Write_Text_File("tof.pcr", Control_File(data, ins, 9, 5.6420f, Starts));
  ASSERT_EQ(Run("tof"), 0) << Log_Tail("tof_run.log");
  const auto truth = Read_Truth();
  const std::map<std::string, std::string> names = {
      {"Scale_ph1_pat1", "scale"},  {"Scale_ph1_pat2", "scale"},   {"Cell_A_ph1_pat1", "a"},
      {"Zero_pat1", "zero1"},       {"Zero_pat2", "zero2"},        {"Dtt1_pat2", "dtt12"},
      {"Sig-1_ph1_pat1", "sig11"},  {"Sig-1_ph1_pat2", "sig12"},   {"Gam-1_ph1_pat1", "gam11"},
      {"Gam-1_ph1_pat2", "gam12"},  {"Alpha1_ph1_pat1", "alph11"}, {"Alpha1_ph1_pat2", "alph12"},
      {"Beta0_ph1_pat1", "beta01"}, {"Beta0_ph1_pat2", "beta02"},  {"Bck_0_pat1", "bck0_1"},
      {"Bck_1_pat1", "bck1_1"},     {"Bck_2_pat1", "bck2_1"},      {"Bck_3_pat1", "bck3_1"},
      {"Bck_0_pat2", "bck0_2"},     {"Bck_1_pat2", "bck1_2"},      {"Bck_2_pat2", "bck2_2"},
      {"Bck_3_pat2", "bck3_2"}};
  const auto refined = Refined_Values("tof.out");
  EXPECT_EQ(refined.size(), 2 * names.size());  // by name and by number
  for (const auto& [name, key] : names) {
    const auto r = refined.find(name);
    ASSERT_NE(r, refined.end()) << name;
    EXPECT_GT(r->second.second, 0.0) << name;
    EXPECT_NEAR(r->second.first, truth.at(key), 3.0 * r->second.second)
        << name << " sigma " << r->second.second;
  }
  // The last cycle reaches the counting noise in both banks (all points and
  // those with reflections).
  std::vector<double> chi2;
  for (const std::string& l : Engine_Test::Read_Lines("tof.out"))
    if (l.rfind(" => Conventional Rietveld Rp,Rwp,Re and Chi2:", 0) == 0)
      chi2.push_back(std::stod(l.substr(75)));
  ASSERT_GE(chi2.size(), 8u);
  for (std::size_t i = chi2.size() - 4; i < chi2.size(); ++i) EXPECT_LT(chi2[i], 1.15);

  // The run leaves its profile as a look-up file of two banks; a run that
  // takes it as its resolution, once its counts are filled in as its lines
  // ask, with the refined scale, cell and backgrounds, calculates the same
  // pattern.
  const auto irf = Engine_Test::Read_Lines("TOF_irf_file.irf");
  ASSERT_GE(irf.size(), 4u);
  EXPECT_EQ(irf[0], "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  int banks = 0, ends = 0;
  for (const std::string& l : irf) {
    banks += l.rfind("! ----------------------------------------------------  Bank", 0) == 0;
    ends += l == "END";
  }
  EXPECT_EQ(banks, 2);
  EXPECT_EQ(ends, 2);
  const auto v = [&](const char* name) { return static_cast<float>(refined.at(name).first); };
  Bank_Start fitted[2] = {
      {0, 0, 0, 0, 0, 0, v("Scale_ph1_pat1"), v("Bck_0_pat1"), v("Bck_1_pat1"), v("Bck_2_pat1"),
       v("Bck_3_pat1")},
      {0, 0, 0, 0, 0, 0, v("Scale_ph1_pat2"), v("Bck_0_pat2"), v("Bck_1_pat2"), v("Bck_2_pat2"),
       v("Bck_3_pat2")}};
  for (int p = 1; p <= 2; ++p)
    std::filesystem::rename("tof_" + std::to_string(p) + ".prf", "first_" + std::to_string(p) + ".prf");
  Fill_In_Lookup_Counts("TOF_irf_file.irf");
  Engine_Test::Write_Text_File("tof.pcr",
                               Control_File(data, ins, 9, v("Cell_A_ph1_pat1"), fitted, true));
  ASSERT_EQ(Run("tof"), 0) << Log_Tail("tof_run.log");
  for (int p = 1; p <= 2; ++p) {
    const auto first = Calculated("first_" + std::to_string(p) + ".prf");
    const auto second = Calculated("tof_" + std::to_string(p) + ".prf");
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    double worst = 0, top = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
      worst = std::max(worst, std::abs(first[i] - second[i]));
      top = std::max(top, first[i]);
    }
    EXPECT_LT(worst, 0.01 * top) << "bank " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Tof_Runs, ::testing::Values(14, 12),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return p.param == 14 ? std::string("MultiBank") : std::string("Gsas");
                         });

// ---- the look-up file read back as it is written -----------------------------------

class Tof_Lookup_File : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

// A run whose bank 2 lists no reflections (Ioc 0) writes that bank's block
// with "NPOINTS 0"; the next run takes the file as it is as the resolution
// of both banks: each list, without a count, is passed over with its rows,
// and each bank reads its own block.
TEST_F(Tof_Lookup_File, ABankWithoutRowsReadsBackInTheNextRun) {
  std::filesystem::copy_file(Data_Dir / "nacl_banks.his", "nacl_banks.his");
  std::string pcr = Control_File("nacl_banks.his", 14, 9, 5.6420f, Starts);
  const auto replace = [&pcr](const std::string& from, const std::string& to) {
    Replace_Once(pcr, from, to);
  };
  replace(" 20  0.02", "  1  0.02");
  replace("   0   0   1   0   0   0   1  14   0   0   0  !-> Patt#:  2",
          "   0   0   0   0   0   0   1  14   0   0   0  !-> Patt#:  2");
  Engine_Test::Write_Text_File("tof.pcr", pcr);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "tof", "tof", "tof_run"}, true), 0)
      << Log_Tail("tof_run.log");
  // Each block's conversion line and bank angle, and bank 2's empty list.
  std::vector<std::vector<std::string>> written;
  int empty = 0;
  for (const std::string& l : Engine_Test::Read_Lines("TOF_irf_file.irf")) {
    if (l.rfind("ZD2TOF", 0) == 0) written.push_back(Words(l));
    if (l.rfind("TWOTH", 0) == 0) written.back().push_back(Words(l).at(1));
    empty += l.rfind("NPOINTS     0", 0) == 0;
  }
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(empty, 1);

  for (const char* p : {" 1", " 2"})  // Res 5
    replace(std::string("   0   0   1   0   0   0  !-> Patt#: ") + p,
            std::string("   5   0   1   0   0   0  !-> Patt#: ") + p);
  replace("nacl_banks.his\nnacl_banks.his\n",
          "nacl_banks.his\nnacl_banks.his\n!  Resolution file for Pattern#  1\nTOF_irf_file.irf\n"
          "!  Resolution file for Pattern#  2\nTOF_irf_file.irf\n");
  Engine_Test::Write_Text_File("irf.pcr", pcr);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "irf", "irf", "irf_run"}, true), 0)
      << Log_Tail("irf_run.log");
  // The listing's resolution of each bank: Dtt1_i Dtt2_i TwoThetaBank Zero_i.
  const auto out = Engine_Test::Read_Lines("irf.out");
  std::vector<std::vector<std::string>> read;
  for (std::size_t i = 0; i + 1 < out.size(); ++i)
    if (Words(out[i]) == std::vector<std::string>{"Dtt1_i", "Dtt2_i", "TwoThetaBank", "Zero_i"})
      read.push_back(Words(out[i + 1]));
  ASSERT_EQ(read.size(), 2u);
  for (std::size_t b = 0; b < 2; ++b) {
    SCOPED_TRACE(b + 1);
    ASSERT_EQ(read[b].size(), 4u);
    ASSERT_EQ(written[b].size(), 5u);
    EXPECT_NEAR(std::stod(read[b][0]), std::stod(written[b][2]), 1e-3);  // Dtt1
    EXPECT_NEAR(std::stod(read[b][1]), std::stod(written[b][3]), 1e-3);  // Dtt2
    EXPECT_NEAR(std::stod(read[b][2]), std::stod(written[b][4]), 1e-3);  // the bank angle
    EXPECT_NEAR(std::stod(read[b][3]), std::stod(written[b][1]), 1e-3);  // Zero
  }
}

// A run whose title asks for the debugging listing ("print_pcr") copies
// into it the list lines of its resolution file and each table row, by its
// number in 8 columns and two blanks.
TEST_F(Tof_Lookup_File, APrintPcrRunCopiesTheListsOfItsResolutionFile) {
  std::filesystem::copy_file(Data_Dir / "nacl_banks.his", "nacl_banks.his");
  std::string pcr = Control_File("nacl_banks.his", 14, 9, 5.6420f, Starts);
  Replace_Once(pcr, " 20  0.02", "  1  0.02");
  Engine_Test::Write_Text_File("tof.pcr", pcr);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "tof", "tof", "tof_run"}, true), 0)
      << Log_Tail("tof_run.log");
  Fill_In_Lookup_Counts("TOF_irf_file.irf");
  std::vector<std::string> rows;  // bank 1's list line and its rows, trimmed
  for (const std::string& l : Engine_Test::Read_Lines("TOF_irf_file.irf")) {
    if (l.rfind("LIST_SIG_GAM_ALF_BET_SHIFT", 0) == 0 && !rows.empty()) break;
    if (l.rfind("LIST_SIG_GAM_ALF_BET_SHIFT", 0) == 0 || (!rows.empty() && l.rfind("END", 0) != 0))
      rows.push_back(l);
    else if (!rows.empty())
      break;
  }
  ASSERT_GT(rows.size(), 2u);
  for (const char* p : {" 1", " 2"})  // Res 5
    Replace_Once(pcr, std::string("   0   0   1   0   0   0  !-> Patt#: ") + p,
                 std::string("   5   0   1   0   0   0  !-> Patt#: ") + p);
  Replace_Once(pcr, "nacl_banks.his\nnacl_banks.his\n",
               "nacl_banks.his\nnacl_banks.his\n!  Resolution file for Pattern#  1\nTOF_irf_file.irf\n"
               "!  Resolution file for Pattern#  2\nTOF_irf_file.irf\n");
  pcr.insert(pcr.find('\n'), " print_pcr");
  Engine_Test::Write_Text_File("irf.pcr", pcr);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "irf", "irf", "irf_run"}, true), 0)
      << Log_Tail("irf_run.log");
  const auto debug = Engine_Test::Read_Lines("debug_PCR.lst");
  const auto at = std::find(debug.begin(), debug.end(), ORBX_Kit::Trim(rows[0]));
  ASSERT_NE(at, debug.end()) << rows[0];
  for (std::size_t i = 1; i < rows.size(); ++i) {
    ASSERT_LT(static_cast<std::size_t>(at - debug.begin()) + i, debug.size());
    EXPECT_EQ(at[i], Format_IO::Write("(i8)", static_cast<int>(i)) + "  " +
                         std::string(ORBX_Kit::Trim(rows[i])));
  }
}

// ---- profile parameters fixed after the cycle ------------------------------------

// One cycle from the moved starts in which bank 1's extinction and its
// absorption (Iabscor 4) share the number of its scale, which rises, with
// multipliers -0.01: both fall below 0.  Without limits the absorption is
// fixed as its shift is applied and the extinction after the heading; with
// limits both after the heading.  The cycle's listing and summary show the
// fixed 0.0001, the listing beside the shift the cycle computed.
class Tof_Fixed_Parameters : public ::testing::TestWithParam<bool> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

TEST_P(Tof_Fixed_Parameters, TheCycleListsTheFixedValues) {
  const bool limits = GetParam();
  std::filesystem::copy_file(Data_Dir / "nacl_banks.gsa", "nacl_banks.gsa");
  std::string pcr = Control_File("nacl_banks.gsa", 12, 9, 5.6420f, Starts);
  const auto replace = [&pcr](const std::string& from, const std::string& to) {
    Replace_Once(pcr, from, to);
  };
  replace(" 20  0.02", "  1  0.02");
  replace("   10000.0   8.0    0", "   10000.0   8.0    4");
  replace("   18.0000       0.0000", "   18.0000       0.0010");
  replace("    11.00000     0.000", "    11.00000   -10.010");
  replace("  0.00000     0.00  0.00000     0.00", "  0.00100   -10.01  0.00000     0.00");
  if (limits) {
    replace("!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0",
            "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   1");
    replace("!  2Th1/TOF1",
            "! Limits for selected parameters :\n"
            "  13     -1000.0000     1000.0000      0.0000   0  Bck\n!  2Th1/TOF1");
  }
  Engine_Test::Write_Text_File("fix.pcr", pcr);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "fix", "fix", "fix_run"}, true), 0)
      << Log_Tail("fix_run.log");
  const auto out = Engine_Test::Read_Lines("fix.out");
  for (const char* warning :
       {" WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2",
        limits ? " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2"
               : " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2"})
    EXPECT_NE(std::find(out.begin(), out.end(), warning), out.end()) << warning;
  constexpr std::string_view heading = " ==> PROFILE PARAMETERS FOR PATTERN#  1";
  Console_Test::Expect_Fixed_Rows("fix", {" => T.O.F. extinct. parameter : ", 0, 0, 10, heading},
                                  {" => T.O.F. extinction    : ", 0, 0, 10, heading}, 0.0001);
  Console_Test::Expect_Fixed_Rows("fix", {" => Absorption parameters: ", 1, 5, 10, heading},
                                  {" => Absorption parameters: ", 1, 27, 10, heading}, 0.0001);
}

INSTANTIATE_TEST_SUITE_P(Limits, Tof_Fixed_Parameters, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? std::string("UnderLimits") : std::string("Free");
                         });

// ---- the constants of the scattering variable after the cycles -------------------

// The lines of `file` that begin with `label`, in order, each as the
// numbers after the label.
std::vector<std::vector<double>> Labelled_Rows(const std::string& file, const std::string& label) {
  std::vector<std::vector<double>> rows;
  for (const std::string& l : Engine_Test::Read_Lines(file)) {
    if (l.rfind(label, 0) != 0) continue;
    std::istringstream w(l.substr(label.size()));
    std::vector<double> row;
    for (double v = 0; w >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// Bank 2 with the epithermal and thermal regimes of profile 10 (both
// banks otherwise as Tof_Runs starts them, one cycle): its thermal zero,
// Dtt1t (refined from 4590 with the number of Dtt1, which stays fixed:
// the thermal regime holds every reflection of the bank), Dtt2t,
// cross-over and width, and its thermal exponentials.
std::string Thermal_Bank_Control_File() {
  std::string pcr = Control_File("nacl_banks.gsa", 12, 9, 5.6420f, Starts);
  const auto replace = [&pcr](const std::string& from, const std::string& to, int nth = 1) {
    std::size_t at = std::string::npos;
    for (int n = 0; n < nth; ++n) at = pcr.find(from, at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return false;
    pcr.replace(at, from.size(), to);
    return true;
  };
  const bool all =
      replace(" 20  0.02", "  1  0.02") && replace(" 4604.0000  91.00", " 4604.0000   0.00") &&
      replace("  -1   9  -5   0   0   0   0   0   0   0   1   0   0   0  !-> Patt#:  2",
              "  -1  10  -5   0   0   0   0   0   0   0   1   0   0   0  !-> Patt#:  2") &&
      replace("   90.0000\n",
              "   90.0000\n!  Zero_t  Dtt1t  Dtt2t  x-cross  Width\n"
              "    0.000  4590.000  0.000  1.500  10.000\n"
              "     0.00     91.00     0.00     0.00     0.00\n") &&
      replace("Pattern#  2\n   0   9   1", "Pattern#  2\n   0  10   1") &&
      replace("!  Absorption correction parameters",
              "!     alph0t      beta0t      alph1t      beta1t\n"
              "    0.200000    0.035000    0.000000    0.000000\n"
              "        0.00        0.00        0.00        0.00\n"
              "!  Absorption correction parameters",
              2);
  return all ? pcr : std::string();
}

// The five constants of the thermal regime follow Dtt1 and Dtt2 in the
// listing (value, shift, deviation) and the summary (value, deviation) of
// bank 2 alone; the refined Dtt1t is the listing's last value, moved by
// its shift from the start.
TEST(Tof_Constants, TheThermalConstantsOfProfileTenAreListedAfterDtt1AndDtt2) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  std::filesystem::copy_file(Data_Dir / "nacl_banks.gsa", "nacl_banks.gsa");
  const std::string pcr = Thermal_Bank_Control_File();
  ASSERT_FALSE(pcr.empty());
  Engine_Test::Write_Text_File("thermal.pcr", pcr);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "thermal", "thermal", "thermal_run"}, true),
            0)
      << Log_Tail("thermal_run.log");
  const auto refined = Refined_Values("thermal.out");
  ASSERT_TRUE(refined.count("Dtt1t_pat2"));
  const auto [dtt1t, sigma] = refined.at("Dtt1t_pat2");
  ASSERT_GT(sigma, 0.0);
  const std::vector<std::string> labels = {
      " => T.O.F.- Zero-Thermal component      :", " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):",
      " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", " => T.O.F.- X-cross-over (in 1/dsp)     :",
      " => T.O.F.- Width of cross-over in  dsp :"};
  const double fixed[] = {0.0, 0.0, 0.0, 1.5, 10.0};
  for (const char* file : {"thermal.out", "thermal.sum"}) {
    SCOPED_TRACE(file);
    const bool listing = std::string(file) == "thermal.out";
    // Each line once per call of the cycle, directly after Dtt2 of bank 2.
    const auto lines = Engine_Test::Read_Lines(file);
    std::vector<std::size_t> dtt2;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(" => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):", 0) == 0) dtt2.push_back(i);
    ASSERT_FALSE(dtt2.empty());
    for (std::size_t k = 0; k < labels.size(); ++k) {
      const auto rows = Labelled_Rows(file, labels[k]);
      ASSERT_EQ(rows.size(), dtt2.size() / 2) << labels[k];
      ASSERT_LT(dtt2.back() + 1 + k, lines.size());
      EXPECT_EQ(lines[dtt2.back() + 1 + k].rfind(labels[k], 0), 0u) << labels[k];
      const std::vector<double>& last = rows.back();
      ASSERT_EQ(last.size(), listing ? 3u : 2u) << labels[k];
      if (k == 1) {
        EXPECT_NEAR(last[0], dtt1t, 1e-4);
        EXPECT_NEAR(last.back(), sigma, 1e-4);
        if (listing) {
          EXPECT_NEAR(last[0] - last[1], 4590.0, 1e-3);
          EXPECT_GT(std::abs(last[1]), 1e-3);
        }
      } else {
        for (std::size_t v = 0; v < last.size(); ++v)
          EXPECT_EQ(last[v], v == 0 ? fixed[k] : 0.0) << labels[k];
      }
    }
  }
}

// The analysis of the refinement places the first and last reflections of
// each bank in d by the bank's Dtt1 after the cycles (bank 2's refined from
// its start of 4604), not by the value read.
TEST(Tof_Constants, TheAnalysisTakesTheRefinedDtt1) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  std::filesystem::copy_file(Data_Dir / "nacl_banks.gsa", "nacl_banks.gsa");
  Outputs out;
  out.ana = 1;
  Engine_Test::Write_Text_File("ana.pcr",
                               Control_File("nacl_banks.gsa", 12, 9, 5.6420f, Starts, false, out));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "ana", "ana", "ana_run"}, true), 0)
      << Log_Tail("ana_run.log");
  const auto refined = Refined_Values("ana.out");
  ASSERT_TRUE(refined.count("Dtt1_pat2"));
  const double dtt1[2] = {7000.0, refined.at("Dtt1_pat2").first};
  ASSERT_GT(std::abs(dtt1[1] - Starts[1].dtt1), 1.0);
  const auto positions =
      Labelled_Rows("ana.sum", "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ");
  const auto s = Labelled_Rows("ana.sum", "    s (angstroms-1) => ");
  const auto d = Labelled_Rows("ana.sum", "    D (angstroms  ) => ");
  ASSERT_EQ(positions.size(), 2u);
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(d.size(), 2u);
  for (int b = 0; b < 2; ++b)
    for (int e = 0; e < 2; ++e) {
      ASSERT_EQ(positions[b].size(), 2u);
      EXPECT_NEAR(s[b][e], dtt1[b] / positions[b][e], 6e-5) << "bank " << b + 1;
      EXPECT_NEAR(d[b][e], positions[b][e] / dtt1[b], 6e-5) << "bank " << b + 1;
    }
}

// ---- one pair of banks in every time-of-flight format -------------------------------

// The points of a bank: time of flight, count and its deviation.
struct Bank_Points {
  std::vector<double> x, y, s;
};

// The two banks of the multi-bank file.
std::vector<Bank_Points> Read_Banks() {
  std::vector<Bank_Points> banks;
  for (const std::string& l : Engine_Test::Read_Lines(Data_Dir / "nacl_banks.his")) {
    if (l.rfind("BANK", 0) == 0) {
      banks.emplace_back();
      continue;
    }
    const auto w = Words(l);
    if (banks.empty() || w.size() != 3) continue;
    banks.back().x.push_back(std::stod(w[0]));
    banks.back().y.push_back(std::stod(w[1]));
    banks.back().s.push_back(std::stod(w[2]));
  }
  return banks;
}

constexpr auto F = [](const char* format, auto... v) { return Console_Test::Written(format, v...); };
using Console_Test::With_Crlf;

// Lines of `per_line` items of a bank, item i written by `item`.
std::string Bank_Rows(const Bank_Points& b, std::size_t per_line,
                      const std::function<std::string(std::size_t)>& item) {
  return Console_Test::Rows(b.x.size(), per_line, item);
}

// A format of the two banks: its code, the data files of the banks (one
// when both are in one file), and the text of each file.
struct Tof_Format {
  const char* name;
  int ins;
  std::vector<std::string> files;
  std::function<std::string(const std::vector<Bank_Points>&, std::size_t file)> text;
};

std::vector<Tof_Format> Tof_Formats() {
  std::vector<Tof_Format> f;
  f.push_back({"multi_bank", 14, {"mb.his"}, [](const std::vector<Bank_Points>& banks, std::size_t) {
                 std::string t = "Simulated NaCl, two banks T=295.0K\nInstrument: SIMTOF\nfac_y 1.0\n";
                 for (std::size_t k = 0; k < banks.size(); ++k)
                   t += F("(a,i1,i5,i5,a)", "BANK ", k + 1, banks[k].x.size(), banks[k].x.size(),
                          " SLOG 5000.0 18000.0 0.0 0 FXYE") + "\n" +
                        Bank_Rows(banks[k], 1, [&](std::size_t i) {
                          return F("(f10.3,f9.1,f9.3)", banks[k].x[i], banks[k].y[i], banks[k].s[i]);
                        });
                 return t;
               }});
  // The same from a Windows machine: CRLF, tabs, comment lines between the
  // points, exponents.
  f.push_back({"multi_bank_crlf", 14, {"mbw.his"}, [](const std::vector<Bank_Points>& banks, std::size_t) {
                 std::string t = "Simulated NaCl T=295.0K\nfac_y 1.0\n";
                 for (std::size_t k = 0; k < banks.size(); ++k)
                   t += F("(a,i1,i5,i5,a)", "BANK ", k + 1, banks[k].x.size(), banks[k].x.size(),
                          " SLOG 5000.0 18000.0 0.0 0 FXYE") + "\n# time  counts  sigma\n" +
                        Bank_Rows(banks[k], 1, [&](std::size_t i) {
                          return F("(f10.3,a,es13.6,a,es12.5)", banks[k].x[i], "\t", banks[k].y[i],
                                   "\t", banks[k].s[i]);
                        });
                 return With_Crlf(t);
               }});
  f.push_back({"multi_bank_negative", -14, {"mb.his"},
               [](const std::vector<Bank_Points>& banks, std::size_t) {
                 std::string t = "Simulated NaCl, two banks\nfac_y 1.0\n";
                 for (std::size_t k = 0; k < banks.size(); ++k)
                   t += F("(a,i1,a)", "BANK ", k + 1, " 3251 3251 SLOG 5000.0 18000.0 0.0 0 FXYE") +
                        "\n" + Bank_Rows(banks[k], 1, [&](std::size_t i) {
                          return F("(f10.3,f9.1,f9.3)", banks[k].x[i], banks[k].y[i], banks[k].s[i]);
                        });
                 return t;
               }});
  f.push_back({"gsas_esd", 12, {"esd.gsa"}, [](const std::vector<Bank_Points>& banks, std::size_t) {
                 std::string t = "NaCl, two banks in deviations\n";
                 for (std::size_t k = 0; k < banks.size(); ++k)
                   t += F("(a,i1,i5,i5,a,f8.2,a)", "BANK ", k + 1, banks[k].x.size(),
                          (banks[k].x.size() + 4) / 5, " CONST ", banks[k].x[0], " 4.00 0 0 ESD") +
                        "\n" + Bank_Rows(banks[k], 5, [&](std::size_t i) {
                          return F("(f8.0,f8.3)", banks[k].y[i], banks[k].s[i]);
                        });
                 return t;
               }});
  f.push_back({"gsas_alt", 12, {"alt.gsa"}, [](const std::vector<Bank_Points>& banks, std::size_t) {
                 std::string t = "NaCl, two banks in time, count and deviation\n";
                 for (std::size_t k = 0; k < banks.size(); ++k)
                   t += F("(a,i1,i5,i5,a,f8.2,a)", "BANK ", k + 1, banks[k].x.size(),
                          (banks[k].x.size() + 3) / 4, " CONST ", banks[k].x[0], " 4.00 0 0 ALT") +
                        "\n" + Bank_Rows(banks[k], 4, [&](std::size_t i) {
                          return F("(f8.0,f7.1,f5.2)", 32.0 * banks[k].x[i], banks[k].y[i],
                                   banks[k].s[i]);
                        });
                 return t;
               }});
  f.push_back({"gsas_fxye", 12, {"fxye.gsa"}, [](const std::vector<Bank_Points>& banks, std::size_t) {
                 std::string t = "NaCl, two banks a point a line\n";
                 for (std::size_t k = 0; k < banks.size(); ++k)
                   t += F("(a,i1,i5,i5,a)", "BANK ", k + 1, banks[k].x.size(), banks[k].x.size(),
                          " SLOG 5000.0 18000.0 0.0 0 FXYE") +
                        "\n" + Bank_Rows(banks[k], 1, [&](std::size_t i) {
                          return F("(f10.3,f9.1,f9.3)", banks[k].x[i], banks[k].y[i], banks[k].s[i]);
                        });
                 return t;
               }});
  f.push_back({"gsas_std", 12, {"std.gsa"}, [](const std::vector<Bank_Points>& banks, std::size_t) {
                 std::string t = "NaCl, two banks of counts\n";
                 for (std::size_t k = 0; k < banks.size(); ++k)
                   t += F("(a,i1,i5,i5,a,f8.2,a)", "BANK ", k + 1, banks[k].x.size(),
                          (banks[k].x.size() + 9) / 10, " CONST ", banks[k].x[0], " 4.00 0 0 STD") +
                        "\n" + Bank_Rows(banks[k], 10, [&](std::size_t i) {
                          return F("(f8.0)", banks[k].y[i]);
                        });
                 return t;
               }});
  // The free format: a BANK line (columns 5-41 the bank and its points,
  // 47-90 the first time and the step) before the counts of each bank.
  f.push_back({"free_banks", 0, {"free.dat"}, [](const std::vector<Bank_Points>& banks, std::size_t) {
                 std::string t;
                 for (std::size_t k = 0; k < banks.size(); ++k) {
                   std::string bank = F("(a,i1,i6)", "BANK ", k + 1, banks[k].x.size());
                   bank.resize(46, ' ');
                   t += "! bank " + std::to_string(k + 1) + "\n" + bank + F("(f9.2,a)", banks[k].x[0], " 4.0") +
                        "\n" + Bank_Rows(banks[k], 10, [&](std::size_t i) {
                          return " " + std::to_string(std::lround(banks[k].y[i]));
                        });
                 }
                 return t;
               }});
  // X, Y, sigma: a file for each bank.
  f.push_back({"xys", 10, {"bank1.xys", "bank2.xys"},
               [](const std::vector<Bank_Points>& banks, std::size_t file) {
                 const Bank_Points& b = banks[file];
                 return "XYDATA\nTITLE NaCl, one bank\n! TOF  Y  sigma\nthree\nfour\nfive\n" +
                        Bank_Rows(b, 1, [&](std::size_t i) {
                          return F("(f10.3,f10.1,f10.4)", b.x[i], b.y[i], b.s[i]);
                        });
               }});
  return f;
}

// Every format of the two banks refines to the values of the multi-bank
// file.
TEST(Tof_Formats, EveryFormatRefinesToTheSameValues) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  const std::vector<Bank_Points> banks = Read_Banks();
  ASSERT_EQ(banks.size(), 2u);
  std::map<std::string, std::pair<double, double>> reference;
  for (const Tof_Format& format : Tof_Formats()) {
    SCOPED_TRACE(format.name);
    for (std::size_t k = 0; k < format.files.size(); ++k)
      Engine_Test::Write_Text_File(format.files[k], format.text(banks, k));
    const std::string code = format.name;
    Engine_Test::Write_Text_File(code + ".pcr",
                                 Control_File(format.files.front(), format.ins, 9, 5.6420f, Starts,
                                              false, {}, format.files.back()));
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true), 0)
        << Log_Tail(code + "_run.log");
    const auto refined = Refined_Values(code + ".out");
    if (reference.empty()) {
      ASSERT_EQ(refined.size(), 44u);
      reference = refined;
      continue;
    }
    ASSERT_EQ(refined.size(), reference.size());
    double worst = 0;
    std::string worst_name;
    for (const auto& [name, value] : reference) {
      ASSERT_EQ(refined.count(name), 1u) << name;
      const double off = std::abs(refined.at(name).first - value.first) / value.second;
      if (off > worst) worst = off, worst_name = name;
    }
    EXPECT_LT(worst, 0.02) << worst_name;
  }
}

// Bad files of the time-of-flight formats stop the run naming the file and
// its line: a letter in a count, a BANK line that promises more points
// than its records hold, the second bank cut short.
TEST(Tof_Formats, BadFilesStopTheRunNamingTheFileAndLine) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  const std::vector<Bank_Points> banks = Read_Banks();
  ASSERT_EQ(banks.size(), 2u);
  std::map<std::string, Tof_Format> formats;
  for (const Tof_Format& f : Tof_Formats()) formats.emplace(f.name, f);
  const auto cut = [](std::string t) {
    t.resize(t.size() * 9 / 10);
    return t;
  };
  const auto letter = [](std::string t) {
    const std::size_t at = t.find_first_of("123456789", t.find('\n', t.find("BANK 2")) + 12);
    t[at] = 'O';
    return t;
  };
  const auto more = [](std::string t) {
    const std::size_t at = t.find("BANK 1 3251");
    t.replace(at, 11, "BANK 1 3351");
    return t;
  };
  struct Case {
    const char* name;
    const char* format;
    std::function<std::string(std::string)> spoil;
    std::string says;
  } cases[] = {
      {"multi_bank_letter", "multi_bank", letter, " => Data file: mb.his, line 3257"},
      {"gsas_esd_more", "gsas_esd", more, " => Data file: esd.gsa, line 654"},
      {"gsas_alt_letter", "gsas_alt", letter, " => Data file: alt.gsa, line 817"},
      {"gsas_alt_cut", "gsas_alt", cut, " => Data file: alt.gsa, end of file"},
      {"gsas_std_more", "gsas_std", more, " => Data file: std.gsa, line 329"},
      {"free_cut", "free_banks", cut, " => Data file: free.dat, end of file"},
      {"free_letter", "free_banks", letter, " => Data file: free.dat, line 331"},
      // Both banks naming a file of one bank: the second reads on after the
      // first and is told why it meets the end of the file.
      {"free_one_bank", "free_banks",
       [](std::string t) {
         t.resize(t.find("! bank 2"));
         return t;
       },
       " => Pattern  2 reads on in the data file of pattern  1 after its data"},
      // More lines in a bank than the program holds points.
      {"multi_bank_too_many", "multi_bank",
       [](std::string t) {
         for (int i = 0; i < 70000; ++i) t += F("(f10.3,a)", 12500.0 + 0.1 * i, " 100.0 10.0\n");
         return t;
       },
       " =>  Too many points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Tof_Format& format = formats.at(c.format);
    Engine_Test::Write_Text_File(format.files.front(), c.spoil(format.text(banks, 0)));
    const std::string code = c.name;
    Engine_Test::Write_Text_File(code + ".pcr", Control_File(format.files.front(), format.ins, 9,
                                                             5.6420f, Starts));
    EXPECT_NE(OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true), 0);
    const std::string log = Log_Tail(code + "_run.log");
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
    EXPECT_EQ(log.find("Normal end"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(code + "_1.prf"));
  }
}

// Comment lines between the points of a bank take no row: a program
// dimensioned for fewer lines than the banks hold, but room for their
// points and reflections, reads both banks whole and refines them.
TEST(Tof_Formats, CommentLinesBetweenThePointsDoNotCountAgainstMaxPoint) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  const std::vector<Bank_Points> banks = Read_Banks();
  ASSERT_EQ(banks.size(), 2u);
  std::string t = "Simulated NaCl, two banks T=295.0K\nfac_y 1.0\n";
  for (std::size_t k = 0; k < banks.size(); ++k)
    t += F("(a,i1,i5,i5,a)", "BANK ", k + 1, banks[k].x.size(), banks[k].x.size(),
           " SLOG 5000.0 18000.0 0.0 0 FXYE") + "\n" +
         Bank_Rows(banks[k], 1, [&](std::size_t i) {
           return (i % 5 == 0 ? "! points from " + std::to_string(i + 1) + "\n" : std::string()) +
                  F("(f10.3,f9.1,f9.3)", banks[k].x[i], banks[k].y[i], banks[k].s[i]);
         });
  Engine_Test::Write_Text_File("mb.his", t);
  const std::size_t lines = banks[0].x.size() + (banks[0].x.size() + 4) / 5;
  const std::size_t limit = banks[0].x.size() + 250;
  ASSERT_LT(limit, lines);
  Engine_Test::Write_Text_File("kestrano.dim",
                               F("(a,i6,a)", "MaxPOINT = ", limit,
                                 " !\nMaxREFLX = 20000 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n"));
  Engine_Test::Write_Text_File("comments.pcr", Control_File("mb.his", 14, 9, 5.6420f, Starts));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "comments", "comments", "comments_run"}, true),
            0)
      << Log_Tail("comments_run.log");
  for (std::size_t k = 0; k < 2; ++k)
    EXPECT_EQ(
        Console_Test::Read_Tabbed_Profile("comments_" + std::to_string(k + 1) + ".prf").x.size(),
        banks[k].x.size())
        << "bank " << k + 1;
}

// A time-of-flight phase whose profile function or job type has no laws
// stops the set-up with a message that names the phase and the value.
TEST(Tof_Bad_Input, AProfileWithoutTimeOfFlightLawsStopsTheSetUp) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  std::filesystem::copy_file(Data_Dir / "nacl_banks.his", "nacl_banks.his");
  Engine_Test::Write_Text_File("bad.pcr", Control_File("nacl_banks.his", 14, 5, 5.6402f, Starts));
  EXPECT_NE(OS::Run_Program({std::getenv("KESTRANOC"), "bad", "bad", "bad_run"}, true), 0);
  std::ifstream in("bad_run.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find(" => Phase  1: profile function   5 has no laws for time-of-flight data"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" => profile function not available for phase  1"), std::string::npos) << log;
}

// ---- energy-dispersive data ----------------------------------------------------------

// The pattern of an energy-dispersive control file: its data file and
// range, and whether its parameters are refined.
struct Energy_Pattern {
  const char* data = "nacl_energy.dat";
  float emin = 22.0f, emax = 58.0f;
  bool refined = true;
  float bck1 = -10.0f, bck2 = 0.0f, bck3 = 0.0f;  // the background after its first term
  int irf = 0;                                    // the phase's reflections from a file (1)
};

// The control file of the energy-dispersive pattern: profile 7, Chebyshev
// background; StE1 fixed, the cell refined against it.  Codes: 1 scale,
// 2 zero, 3 the cell, 4-7 background, 8 W, 9 X, 10 U (all 0, and one
// cycle, when the pattern is not refined).
std::string Energy_Control_File(float scale, float zero, float a, float U, float W, float X,
                                float bck0, int npr, int prf = 1, const Energy_Pattern& e = {}) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  // A code of the refined file, as written there, or none.
  const auto c = [&](const char* code) {
    return e.refined ? std::string(code)
                     : std::string(std::string_view(code).size(), ' ')
                           .replace(std::string_view(code).size() - 4, 4, "0.00");
  };
  std::string t = "COMM NaCl, energy-dispersive X-rays\n";
  t += "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n";
  t += "W_PAT   1.000\n";
  t += "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n";
  t += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  t += f("(a,i4,a)", "   0", npr, "  -5   0   0   0   0   0   0   0   2   0   0   0  !-> Patt#: 1\n");
  t += std::string("!\n!File names of data(patterns) files\n") + e.data + "\n";
  t += "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n";
  t += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  t += f("(a,i4,a)", "   0   0   1   0   0   0", prf, "   0   0   0   0  !-> Patt#: 1\n");
  t += "! Bkpos    Wdt    Iabscor  -> Patt# 1\n     40.0  10.0    0\n";
  t += f("(a,i3,a)", "!NCY  Eps  R_at  R_an  R_pr  R_gl\n", e.refined ? 20 : 1,
         "  0.02  1.00  1.00  1.00  1.00\n");
  t += "!      Emin      <Step>       Emax    -> Patt#: 1\n";
  t += f("(f11.4,a,f11.4,a)", e.emin, "     0.0100", e.emax, "\n");
  t += f("(a,i8,a)", "!\n", e.refined ? 10 : 0, "    !Number of refined parameters\n!\n");
  t += "!  Zero    Code    StE1    Code    StE2    Code 2ThetaBank ->Patt# 1\n";
  t += f("(f9.4,a)", zero, c("  21.00") + "  71.1000  0.00   0.0000  0.00  10.0000\n");
  t += "!   Background coefficients/codes  (Chebyshev)\n";
  t += f("(f9.2,f8.2,2f6.2,a)", bck0, e.bck1, e.bck2, e.bck3, "  0.00  0.00\n");
  t += c("   41.00") + c("   51.00") + c("   61.00") + c("   71.00") + "  0.00  0.00\n";
  t += "    0.00   0.00  0.00  0.00  0.00  0.00\n    0.00   0.00  0.00  0.00  0.00  0.00\n";
  t += "! No more Chebyshev coefficients\n";
  t += Nacl_Phase(1, npr, 0, e.irf);
  t += "!-------> Profile Parameters for Pattern #  1\n";
  t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
  t += f("(f12.6,a)", scale, "       0.0000   0.00000   0.00000   0.00000   0.00000       0\n");
  t += c("    11.00000") + "     0.000     0.000     0.000     0.000     0.000\n";
  t += "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n";
  t += f("(f12.7,a,2f11.6,a)", U, "   0.001000", W, X, "   0.010000   0.000000   0.000000    0\n");
  t += c("     101.000") + "      0.000" + c("     81.000") + c("     91.000") +
       "      0.000      0.000      0.000\n";
  t += "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  t += f("(3f11.6,a)", a, a, a, "  90.000000  90.000000  90.000000\n");
  t += c("    31.00000") + c("   31.00000") + c("   31.00000") +
       "    0.00000    0.00000    0.00000\n";
  t += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n";
  t += "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
  t += "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += f("(a,2f11.3,a)", "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n", e.emin, e.emax,
         "       1\n");
  return t;
}

TEST(Energy_Run, AnEnergyDispersivePatternRefinesBackToItsGeneratingValues) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  std::filesystem::copy_file(Data_Dir / "nacl_energy.dat", "nacl_energy.dat");
  Engine_Test::Write_Text_File("energy.pcr",
                               Energy_Control_File(0.017f, 0.0f, 5.6415f, 3e-5f, 0.03f, 0.0015f,
                                                   140.0f, 7));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "energy", "nacl_energy", "energy_run"}, true),
            0)
      << Log_Tail("energy_run.log");
  std::map<std::string, double> truth;
  {
    std::ifstream in(Data_Dir / "energy_truth.txt");
    std::string tag, name;
    double v = 0;
    while (in >> tag >> name >> v) truth[name] = v;
  }
  truth["a"] = 5.6402;
  const auto refined = Refined_Values("energy.out");
  // Every parameter within three deviations, the scale among them (its
  // X-ray scattering with f' and f'' of the column the record's wavelength
  // 1.0 selects).
  const std::map<std::string, std::string> names = {
      {"Scale_ph1_pat1", "scale"}, {"Zero_pat1", "zero"}, {"Cell_A_ph1_pat1", "a"},
      {"Bck_0_pat1", "bck0"},      {"Bck_1_pat1", "bck1"}, {"Bck_2_pat1", "bck2"},
      {"Bck_3_pat1", "bck3"},      {"#10", "U"},          {"#8", "W"},
      {"#9", "X"}};
  for (const auto& [name, key] : names) {
    const auto r = refined.find(name);
    ASSERT_NE(r, refined.end()) << name;
    EXPECT_GT(r->second.second, 0.0) << name;
    EXPECT_NEAR(r->second.first, truth.at(key), 3.0 * r->second.second)
        << name << " sigma " << r->second.second;
  }
}

// The calculated pattern of an energy-dispersive run at the generating
// values is the numpy pattern of tools/refinement_examples/
// make_energy_edge_pattern.py (its counts, the model itself) at every point
// of the range, the last ones too, where most counts come from the tail of
// (4 0 0) at 50.45 keV, past the end of the range, and, for the range from
// 36 keV, the first ones, where most come from the tail of (2 2 0) at 35.69
// keV, before its start: with the reflections generated, and read from a
// file that lists them to (5 1 1).
TEST(Energy_Run, TheTailsOfReflectionsPastTheEndsReachThePattern) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  // h k l and multiplicity in m-3m; (1 1 1) and (2 0 0) lie below 30 keV.
  Engine_Test::Write_Text_File("energy1.hkl",
                               "NaCl reflections\n! h k l mult\n"
                               "1 1 1 8\n2 0 0 6\n2 2 0 12\n3 1 1 24\n2 2 2 8\n4 0 0 6\n"
                               "3 3 1 24\n4 2 0 24\n4 2 2 24\n5 1 1 24\n3 3 3 8\n");
  const struct {
    const char* data;
    float emin;
    double first_above;  // the numpy count of the first point is above it
  } ranges[] = {{"nacl_energy_edge", 30.0f, 0.0}, {"nacl_energy_low_edge", 36.0f, 1000.0}};
  for (const auto& range : ranges) {
    const std::string data = std::string(range.data) + ".dat";
    std::filesystem::copy_file(Data_Dir / data, data);
    for (const int irf : {0, 1}) {
      SCOPED_TRACE(data + " Irf " + std::to_string(irf));
      const Energy_Pattern edge{.data = data.c_str(),
                                .emin = range.emin,
                                .emax = 50.0f,
                                .refined = false,
                                .bck1 = -20.0f,
                                .bck2 = 8.0f,
                                .bck3 = -3.0f,
                                .irf = irf};
      Engine_Test::Write_Text_File(
          "energy.pcr",
          Energy_Control_File(0.02f, 0.03f, 5.6402f, 4e-5f, 0.02f, 0.002f, 150.0f, 7, 3, edge));
      std::filesystem::remove("energy.prf");
      ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "energy", range.data, "energy_run"},
                                true),
                0)
          << Log_Tail("energy_run.log");
      // Energy Yobs Ycal ... of the profile file.
      std::vector<std::array<double, 3>> points;
      for (const std::string& l : Engine_Test::Read_Lines("energy.prf")) {
        std::istringstream w(l);
        std::array<double, 3> p{};
        double background = 0.0;
        if (w >> p[0] >> p[1] >> p[2] >> background >> background &&
            p[0] >= range.emin - 0.01 && p[0] <= 50.01)
          points.push_back(p);
      }
      ASSERT_EQ(points.size(), static_cast<std::size_t>(std::lround((50.0f - range.emin) * 100.0f)) + 1);
      for (const auto& [x, numpy, calculated] : points)
        EXPECT_NEAR(calculated, numpy, 0.15 + 5e-4 * numpy) << x;
      // The last point: the tail of (4 0 0) above a background of 150.
      EXPECT_GT(points.back()[1], 250.0);
      EXPECT_GT(points.front()[1], range.first_above);
    }
  }
}

// The plot files of an energy-dispersive run (IGOR, .pl1/.pl2 read by
// xyconv, the Grace project opened by gracebat) place their points on the
// pattern's energy grid, 22 to 58 keV in steps of 0.01, and their ticks at
// Zero + StE1/d of each NaCl reflection generated (d = a/sqrt(h^2 + k^2 +
// l^2), h, k, l all even or all odd, a and Zero as refined): from the
// dmax to the end of the generation that the listing gives, before 22 keV
// and past 58 keV by the peaks' range.
TEST(Energy_Run, ThePlotFilesPlacePointsAndTicksInEnergy) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  std::filesystem::copy_file(Data_Dir / "nacl_energy.dat", "nacl_energy.dat");
  const auto run = [](int prf) {
    Engine_Test::Write_Text_File("energy.pcr",
                                 Energy_Control_File(0.017f, 0.0f, 5.6415f, 3e-5f, 0.03f, 0.0015f,
                                                     140.0f, 7, prf));
    return OS::Run_Program({std::getenv("KESTRANOC"), "energy", "nacl_energy", "energy_run"}, true);
  };
  const auto numbers = [](const std::string& line) {
    std::vector<double> v;
    std::istringstream w(line);
    for (double d; w >> d;) v.push_back(d);
    return v;
  };
  const auto rows_of = [&](const std::string& file) {
    std::vector<std::vector<double>> rows;
    for (const std::string& l : Engine_Test::Read_Lines(file))
      if (!l.empty() && l[0] != '#' && l[0] != '@' && l != "&" && !numbers(l).empty())
        rows.push_back(numbers(l));
    return rows;
  };
  const auto expected_ticks = [] {
    const auto refined = Refined_Values("energy.out");
    const double a = refined.at("Cell_A_ph1_pat1").first, zero = refined.at("Zero_pat1").first;
    constexpr std::string_view caption = " => The max. scatt. variable (gen.ref.) is: ";
    constexpr std::string_view dmax_caption = "dmax:";
    double end = 0.0, dmax = 0.0;
    for (const std::string& l : Engine_Test::Read_Lines("energy.out")) {
      if (const auto at = l.find(caption); at != std::string::npos)
        end = std::stod(l.substr(at + caption.size()));
      if (const auto at = l.find(dmax_caption); at != std::string::npos)
        dmax = std::stod(l.substr(at + dmax_caption.size()));
    }
    // One tick per reflection: (5 1 1) and (3 3 3) are two at one position.
    std::vector<double> e;
    for (int h = 0; h <= 12; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= k; ++l) {
          const bool allowed = (h % 2 == k % 2) && (k % 2 == l % 2);
          const int n = h * h + k * k + l * l;
          if (!allowed || n == 0) continue;
          const double x = zero + 71.1 * std::sqrt(n) / a;
          if (a / std::sqrt(n) <= dmax && x <= end) e.push_back(x);
        }
    std::sort(e.begin(), e.end());
    return e;
  };
  const auto check_grid = [](const std::vector<double>& x) {
    ASSERT_EQ(x.size(), 3601u);
    for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], 22.0 + 0.01 * i, 1e-3) << i;
  };
  const auto check_ticks = [](const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t j = 0; j < got.size(); ++j) EXPECT_NEAR(got[j], want[j], 2e-3) << j;
  };

  // .pl1 / .pl2 (form 4).
  ASSERT_EQ(run(4), 0) << Log_Tail("energy_run.log");
  const std::vector<double> ticks = expected_ticks();
  // (111) before the pattern, (200) ... (420) within it, (422), (511), (333) past it.
  ASSERT_EQ(ticks.size(), 11u);
  for (const char* ext : {".pl1", ".pl2"})
    ASSERT_EQ(OS::Run_Program({"xyconv", "-t", "text", std::string("energy") + ext,
                               std::string("energy") + ext + ".xy"},
                              true),
              0)
        << ext;
  {
    std::vector<double> x, t;
    for (const auto& r : rows_of("energy.pl1.xy")) x.push_back(r[0]);
    for (const auto& r : rows_of("energy.pl2.xy")) t.push_back(r[0]);
    check_grid(x);
    check_ticks(t, ticks);
  }

  // IGOR text: the points, then the ticks of phase 1.
  ASSERT_EQ(run(2), 0) << Log_Tail("energy_run.log");
  {
    const auto l = Engine_Test::Read_Lines("energy.prf");
    const auto waves = std::find(l.begin(), l.end(), "WAVES     Phase1, tik1");
    ASSERT_NE(waves, l.end());
    std::vector<double> x, t;
    for (auto it = l.begin(); it != waves; ++it)
      if (const auto v = numbers(*it); v.size() == 4) x.push_back(v[0]);
    for (auto it = waves + 2; it != l.end() && *it != "END"; ++it) t.push_back(numbers(*it).at(0));
    check_grid(x);
    check_ticks(t, ticks);
  }

  // Grace: sets 0 (the counts) and 3 (the ticks) as gracebat writes them.
  ASSERT_EQ(run(7), 0) << Log_Tail("energy_run.log");
  {
    std::ofstream bat("sets.bat");
    for (int k : {0, 3}) bat << "WRITE G0.S" << k << " FILE \"s" << k << ".dat\"\n";
  }
  ASSERT_EQ(OS::Run_Program({"gracebat", "-nosafe", "-batch", "sets.bat", "energy.agr", "-hardcopy",
                             "-hdevice", "PNG", "-printfile", "energy.png"},
                            true),
            0);
  {
    std::vector<double> x, t;
    for (const auto& r : rows_of("s0.dat")) x.push_back(r[0]);
    for (const auto& r : rows_of("s3.dat")) t.push_back(r[0]);
    check_grid(x);
    check_ticks(t, ticks);
  }
}

}  // namespace

// ---- the files of the end of a time-of-flight run ------------------------------------

namespace {

namespace fs = std::filesystem;


// The numeric rows of a text file (comment lines skipped).
std::vector<std::vector<double>> Number_Rows(const std::string& file) {
  std::vector<std::vector<double>> rows;
  for (const std::string& l : Engine_Test::Read_Lines(file)) {
    if (l.empty() || l[0] == '#' || l == "&") continue;
    std::istringstream w(l);
    std::vector<double> v;
    for (double d; w >> d;) v.push_back(d);
    if (!v.empty()) rows.push_back(v);
  }
  return rows;
}


// The reflection tables of the listing, one per bank, by "h k l": the
// position, Icalc, Iobs, sigma and d.
struct Listed_Reflection {
  double position, icalc, iobs, sigma, d;
};
std::vector<std::map<std::string, Listed_Reflection>> Listed_Banks(const std::string& out) {
  std::vector<std::map<std::string, Listed_Reflection>> banks;
  bool table = false;
  for (const std::string& l : Engine_Test::Read_Lines(out)) {
    if (l.rfind("   No.  Code     H   K   L  Mult     Hw     2theta/TOF", 0) == 0) {
      banks.emplace_back();
      table = true;
      continue;
    }
    if (!table) continue;
    const std::vector<std::string> w = Words(l);
    if (w.empty()) continue;
    if (w.size() != 17 || w[1] != "1") {
      table = banks.back().empty();  // the table ends at its first other line
      continue;
    }
    banks.back()[w[2] + " " + w[3] + " " + w[4]] = {std::stod(w[7]), std::stod(w[8]),
                                                   std::stod(w[9]), std::stod(w[10]),
                                                   std::stod(w[14])};
  }
  return banks;
}

// Each run of the table writes one set of files; each set is checked by
// its own reader against the run's listing or its tabbed profile file.
struct Output_Case {
  const char* name;
  Outputs out;
};
void PrintTo(const Output_Case& c, std::ostream* os) { *os << c.name; }

class Tof_Output_Files : public ::testing::TestWithParam<Output_Case> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static void Run_With(const Outputs& out) {
    fs::copy_file(Data_Dir / "nacl_banks.his", "nacl_banks.his", fs::copy_options::skip_existing);
    Engine_Test::Write_Text_File(
        "tof.pcr", Control_File("nacl_banks.his", 14, 9, 5.6420f, Starts, false, out));
    if (out.series) {
      // The series names the data file of both banks: banks1.his.
      fs::copy_file("nacl_banks.his", "banks1.his", fs::copy_options::skip_existing);
      ASSERT_EQ(OS::Run_Program_To_File({std::getenv("KESTRANOC"), "seq", "tof", "banks.his", "1",
                                         "1", "ynnny", "n"},
                                        "tof_run.log"),
                0)
          << Log_Tail("tof_run.log");
      return;
    }
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "tof", "tof", "tof_run"}, true), 0)
        << Log_Tail("tof_run.log");
  }
  // The run of the case after a reference run that writes the tabbed
  // profile files (the runs are deterministic): the banks of the reference.
  static std::vector<Console_Test::Tabbed_Profile> Reference_Then_Run(const Outputs& out) {
    Run_With(Outputs{});
    std::vector<Console_Test::Tabbed_Profile> banks;
    for (int p = 1; p <= 2; ++p)
      banks.push_back(Console_Test::Read_Tabbed_Profile("tof_" + std::to_string(p) + ".prf"));
    Run_With(out);
    return banks;
  }
};

// The listing's times of flight are those of the whole relation
// T = Zero + Dtt1 d + Dtt2 d^2 at the refined values; its columns carry
// into the .hkl file, and the deviation of each Fobs of the .fou file is
// that of Iobs carried through F = sqrt(I / (L S)): sigma(I) F / (2 I).
void Check_Reflection_Files() {
  const auto listed = Listed_Banks("tof.out");
  ASSERT_EQ(listed.size(), 2u);
  const auto refined = Refined_Values("tof.out");
  const double zero[2] = {refined.at("Zero_pat1").first, refined.at("Zero_pat2").first};
  const double dtt1[2] = {7000.0, refined.at("Dtt1_pat2").first}, dtt2[2] = {-1.5, -0.8};
  for (int p = 1; p <= 2; ++p) {
    const auto& table = listed[static_cast<std::size_t>(p - 1)];
    ASSERT_GT(table.size(), 20u) << p;
    for (const auto& [hkl, r] : table) {
      const double t = zero[p - 1] + dtt1[p - 1] * r.d + dtt2[p - 1] * r.d * r.d;
      // d has six decimals, the time three.
      EXPECT_NEAR(r.position, t, 0.5e-6 * dtt1[p - 1] + 1e-3) << p << " " << hkl;
    }
    const std::string bank = "tof_" + std::to_string(p);
    std::size_t rows = 0;
    for (const std::string& l : Engine_Test::Read_Lines(bank + ".hkl")) {
      const std::vector<std::string> w = Words(l);
      if (w.size() != 11 || w[0] == "Code") continue;
      const Listed_Reflection& r = table.at(w[1] + " " + w[2] + " " + w[3]);
      EXPECT_NEAR(std::stod(w[5]), r.d, 2e-6) << l;
      EXPECT_NEAR(std::stod(w[6]), r.position, 2e-3) << l;
      EXPECT_NEAR(std::stod(w[8]), r.iobs, 0.051) << l;
      EXPECT_NEAR(std::stod(w[9]), r.icalc, 0.051) << l;
      ++rows;
    }
    EXPECT_EQ(rows, table.size()) << p;
    std::size_t strong = 0;
    for (const std::string& l : Engine_Test::Read_Lines(bank + ".fou")) {
      const std::vector<std::string> w = Words(l);
      if (w.size() != 7) continue;
      const Listed_Reflection& r = table.at(w[0] + " " + w[1] + " " + w[2]);
      if (r.iobs < 1 || r.icalc < 1) continue;
      const double fc = std::stod(w[3]), fo = std::stod(w[5]), sf = std::stod(w[6]);
      // The listing's intensities have one decimal, the file's moduli four.
      const double ratio = std::sqrt(r.iobs / r.icalc);
      EXPECT_NEAR(fo / fc, ratio, ratio * (0.026 / r.iobs + 0.026 / r.icalc + 1e-4 / fc) + 1e-4)
          << l;
      EXPECT_GT(sf, 0.0) << l;
      if (r.iobs >= 50) {
        // Iobs has one decimal, sigma three, the file's deviation four.
        const double expected = r.sigma * fo / (2 * r.iobs);
        EXPECT_NEAR(sf, expected, expected * (0.06 / r.iobs + 0.0006 / r.sigma) + 1e-4 + 1e-4 * fo / fc)
            << l;
      }
      ++strong;
    }
    EXPECT_GT(strong, 5u) << p;
  }
}

// gemmi and PyCifRW read both banks' structure and powder CIFs; the powder
// CIF of a bank holds its own points, at the d-spacings of the whole
// time-of-flight relation T = Zero + Dtt1 d + Dtt2 d^2.
void Check_Cif_Files() {
  const std::string script =
      std::string(ORBX_TEST_DATA_DIR) + "/../../tools/final_output/read_cif_files.py";
  ASSERT_EQ(OS::Run_Program_To_File({"/usr/bin/python3", script, ".", "tof_1.cif", "tof_2.cif",
                                     "nacl_banks_1_prof.cif", "nacl_banks_2_prof.cif"},
                                    "read.txt"),
            0)
      << Log_Tail("read.txt");
  const auto refined = Refined_Values("tof.out");
  const auto [a, sigma_a] = refined.at("Cell_A_ph1_pat1");
  std::vector<std::vector<std::string>> cells, groups, points, pycifrw;
  std::size_t atoms = 0;
  for (const std::string& l : Engine_Test::Read_Lines("read.txt")) {
    const std::vector<std::string> w = Words(l);
    if (w.empty()) continue;
    if (w[0] == "cell") cells.push_back(w);
    if (w[0] == "group") groups.push_back(w);
    if (w[0] == "points") points.push_back(w);
    if (w[0] == "pycifrw") pycifrw.push_back(w);
    atoms += w[0] == "atom";
  }
  ASSERT_EQ(cells.size(), 2u);
  for (const auto& c : cells) {
    // The cell as the CIF rounds it: to the two digits of its s.u.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(std::stod(c[1 + 2 * k]), a, 0.5e-4 + 1e-7);
      EXPECT_NEAR(std::stod(c[2 + 2 * k]), sigma_a, 0.5e-4 + 1e-7);
    }
  }
  ASSERT_EQ(groups.size(), 2u);
  for (const auto& g : groups) {
    EXPECT_EQ(g[6], "192");
    EXPECT_EQ(g[8], "1");  // the operators equal gemmi's
  }
  EXPECT_EQ(atoms, 4u);
  EXPECT_EQ(pycifrw.size(), 4u);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0][1], "3251");
  EXPECT_EQ(points[1][1], "2251");
  // The structure CIF gives a bank's range in microseconds as a comment,
  // never under the items of an angular range.
  for (int p = 1; p <= 2; ++p) {
    const auto lines = Engine_Test::Read_Lines("tof_" + std::to_string(p) + ".cif");
    for (const std::string& l : lines) EXPECT_EQ(l.find("_2theta_range"), std::string::npos) << l;
    const auto at = std::find(lines.begin(), lines.end(),
                              "# Measured range (min, max, increment) in the pattern's unit:");
    ASSERT_NE(at, lines.end()) << p;
    const std::vector<std::string> w = Words(at[1].substr(1));
    ASSERT_EQ(w.size(), 3u) << at[1];
    EXPECT_EQ(std::stod(w[0]), p == 1 ? 5000.0 : 3500.0);
    EXPECT_EQ(std::stod(w[1]), p == 1 ? 18000.0 : 12500.0);
    EXPECT_EQ(std::stod(w[2]), 4.0);
  }
  const double zero[2] = {refined.at("Zero_pat1").first, refined.at("Zero_pat2").first};
  const double dtt1[2] = {7000.0, refined.at("Dtt1_pat2").first}, dtt2[2] = {-1.5, -0.8};
  const double first[2] = {5000.0, 3500.0};
  for (int p = 0; p < 2; ++p) {
    const auto lines = Engine_Test::Read_Lines("nacl_banks_" + std::to_string(p + 1) + "_prof.cif");
    std::size_t i = 0;
    while (i < lines.size() && Words(lines[i]) != std::vector<std::string>{"_pd_proc_d_spacing"}) ++i;
    ASSERT_LT(i, lines.size()) << p;
    std::size_t n = 0;
    for (; i < lines.size(); ++i) {
      const std::vector<std::string> w = Words(lines[i]);
      if (w.size() != 5 || w[0][0] == '_') continue;
      const double d = std::stod(w[1]);
      const double t = first[p] + 4.0 * (std::stod(w[0]) - 1);
      // d has four decimals: Dtt1 times half a unit of the last.
      EXPECT_NEAR(zero[p] + dtt1[p] * d + dtt2[p] * d * d, t, 0.5e-4 * dtt1[p] + 1e-3) << lines[i];
      ++n;
    }
    EXPECT_EQ(n, p == 0 ? 3251u : 2251u);
  }
}

// .pl1 and .pl2 read by xyconv: the points and the ticks in microseconds.
void Check_Plain_Files(int form, const std::vector<Console_Test::Tabbed_Profile>& ref) {
  for (int p = 1; p <= 2; ++p) {
    const Console_Test::Tabbed_Profile& b = ref[static_cast<std::size_t>(p - 1)];
    const std::string bank = "tof_" + std::to_string(p);
    for (const char* ext : {".pl1", ".pl2"})
      ASSERT_EQ(OS::Run_Program({"xyconv", "-t", "text", bank + ext, bank + ext + ".xy"}, true), 0)
          << bank << ext;
    const auto pl1 = Number_Rows(bank + ".pl1.xy"), pl2 = Number_Rows(bank + ".pl2.xy");
    ASSERT_EQ(pl1.size(), b.x.size()) << p;
    for (std::size_t i = 0; i < pl1.size(); ++i) {
      EXPECT_NEAR(pl1[i][0], b.x[i], 1e-3) << p << " point " << i;
      const double tol = form == 5 ? 1.0 : 0.051;
      EXPECT_NEAR(pl1[i][1], form == 5 ? std::trunc(b.yobs[i]) : b.yobs[i], tol) << p << " " << i;
      EXPECT_NEAR(pl1[i][2], form == 5 ? std::trunc(b.ycal[i]) : b.ycal[i], tol) << p << " " << i;
    }
    ASSERT_EQ(pl2.size(), b.ticks.size()) << p;
    for (std::size_t j = 0; j < pl2.size(); ++j)
      EXPECT_NEAR(pl2[j][0], b.ticks[j].x, 2e-3) << p << " " << j;
  }
}

// The IGOR text of each bank: TOF, Iobs, Icalc and the ticks.
void Check_Igor_Files(const std::vector<Console_Test::Tabbed_Profile>& ref) {
  for (int p = 1; p <= 2; ++p) {
    const Console_Test::Tabbed_Profile& b = ref[static_cast<std::size_t>(p - 1)];
    const auto l = Engine_Test::Read_Lines("tof_" + std::to_string(p) + ".prf");
    ASSERT_GT(l.size(), b.x.size() + 5) << p;
    EXPECT_EQ(l[0], "IGOR");
    EXPECT_EQ(l[1], "WAVES     TOF,       Iobs,   Icalc,  Diff");
    for (std::size_t i = 0; i < b.x.size(); ++i) {
      const std::vector<std::string> w = Words(l[3 + i]);
      ASSERT_EQ(w.size(), 4u) << l[3 + i];
      EXPECT_NEAR(std::stod(w[0]), b.x[i], 1e-3) << i;
      EXPECT_NEAR(std::stod(w[1]), b.yobs[i], 0.051) << i;
      EXPECT_NEAR(std::stod(w[2]), b.ycal[i], 0.051) << i;
    }
    EXPECT_EQ(l[3 + b.x.size()], "END");
    EXPECT_EQ(l[4 + b.x.size()], "WAVES     Phase1, tik1");
    std::size_t at = 6 + b.x.size();
    for (const auto& t : b.ticks) EXPECT_NEAR(std::stod(l.at(at++)), t.x, 2e-3) << p;
    EXPECT_EQ(l.at(at), "END");
  }
}

// Grace opens each bank's project, prints it and writes its sets: the
// counts, the calculation and the ticks at their times of flight.
void Check_Grace_Files(const std::vector<Console_Test::Tabbed_Profile>& ref) {
  {
    std::ofstream bat("sets.bat");
    for (int s = 0; s < 4; ++s) bat << "WRITE G0.S" << s << " FILE \"s" << s << ".dat\"\n";
  }
  for (int p = 1; p <= 2; ++p) {
    const Console_Test::Tabbed_Profile& b = ref[static_cast<std::size_t>(p - 1)];
    const std::string bank = "tof_" + std::to_string(p);
    ASSERT_EQ(OS::Run_Program({"gracebat", "-nosafe", "-batch", "sets.bat", bank + ".agr", "-hardcopy",
                               "-hdevice", "PNG", "-printfile", bank + ".png"},
                              true),
              0)
        << p;
    EXPECT_GT(fs::file_size(bank + ".png"), 1000u);
    for (int s = 0; s < 2; ++s) {
      const auto set = Number_Rows("s" + std::to_string(s) + ".dat");
      ASSERT_EQ(set.size(), b.x.size()) << p << " " << s;
      for (std::size_t i = 0; i < set.size(); ++i) {
        EXPECT_NEAR(set[i][0], b.x[i], 1e-3) << p << " " << i;
        EXPECT_NEAR(set[i][1], s == 0 ? b.yobs[i] : b.ycal[i], 0.051) << p << " " << i;
      }
    }
    const auto ticks = Number_Rows("s3.dat");
    ASSERT_EQ(ticks.size(), b.ticks.size()) << p;
    for (std::size_t j = 0; j < ticks.size(); ++j)
      EXPECT_NEAR(ticks[j][0], b.ticks[j].x, 2e-3) << p;
  }
}

// The calculated pattern that a series keeps of each bank of its one data
// file: a file of its own per bank (XYDATA, the banks' steps being their
// own), with that bank's points and calculated counts; and each bank's
// profile file.
void Check_Calc_Files(const std::vector<Console_Test::Tabbed_Profile>& ref) {
  for (int p = 1; p <= 2; ++p) {
    const Console_Test::Tabbed_Profile& b = ref[static_cast<std::size_t>(p - 1)];
    const std::string name = "banks1_" + std::to_string(p) + ".calc";
    const std::vector<std::string> l = Engine_Test::Read_Lines(name);
    ASSERT_GT(l.size(), 6u) << name;
    EXPECT_EQ(l[0], "XYDATA");
    EXPECT_EQ(l[1], "! Calculated pattern for data  file: banks1");
    const auto rows = Number_Rows(name);
    ASSERT_EQ(rows.size(), b.x.size()) << name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 2u) << name << " " << i;
      EXPECT_NEAR(rows[i][0], b.x[i], 1e-3) << name << " " << i;
      EXPECT_NEAR(rows[i][1], b.ycal[i], 0.051) << name << " " << i;
    }
  }
  EXPECT_FALSE(fs::exists("banks1.calc"));
  // The profile file of each bank is kept beside the data file's name.
  for (int p = 1; p <= 2; ++p) {
    const std::string bank = std::to_string(p);
    ASSERT_TRUE(fs::exists("banks1_" + bank + ".prf")) << p;
    EXPECT_EQ(Engine_Test::Read_Lines("banks1_" + bank + ".prf"),
              Engine_Test::Read_Lines("tof_" + bank + ".prf"));
  }
}

TEST_P(Tof_Output_Files, EachFileOfBothBanksAgreesWithTheRun) {
  const Outputs out = GetParam().out;
  if (out.series) {
    Check_Calc_Files(Reference_Then_Run(out));
    return;
  }
  if (out.prf == 1) {
    Run_With(out);
    if (out.hkl != 0) Check_Reflection_Files();
    if (out.rpa == -1) Check_Cif_Files();
    return;
  }
  const std::vector<Console_Test::Tabbed_Profile> ref = Reference_Then_Run(out);
  ASSERT_FALSE(ref[0].ticks.empty());
  if (out.prf == 2) Check_Igor_Files(ref);
  if (out.prf >= 4 && out.prf <= 6) Check_Plain_Files(out.prf, ref);
  if (out.prf == 7) Check_Grace_Files(ref);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tof_Output_Files,
    ::testing::Values(Output_Case{"HklAndFou", {0, 1, 1, 1}}, Output_Case{"Cif", {-1, 1, 0, 0}},
                      Output_Case{"Igor", {0, 2, 0, 0}}, Output_Case{"Plain4", {0, 4, 0, 0}},
                      Output_Case{"Plain5", {0, 5, 0, 0}}, Output_Case{"Plain6", {0, 6, 0, 0}},
                      Output_Case{"Grace", {0, 7, 0, 0}},
                      Output_Case{"SeriesCalc", {0, 1, 0, 0, true}}),
    [](const ::testing::TestParamInfo<Output_Case>& p) { return std::string(p.param.name); });

// ---- Debye-like background terms ------------------------------------------------

// A time-of-flight pattern whose background is a flat 50 and one
// Debye-like term of amplitude 100 at 2.5 A (the NaCl phase at scale 0, so
// the calculated profile is the background): the term takes Q = 2 pi Dtt1/t
// with Dtt1 the resolution file's value plus the control file's shift,
// whichever of the two holds it.
TEST(Tof_Background, TheDebyeLikeTermTakesTheResolutionFilesDtt1WithItsShift) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  std::string data = "XYDATA\n";
  for (int i = 0; i <= 1250; ++i)
    data += Format_IO::Write("(f10.2,2f10.3)", 6000.0f + 4.0f * static_cast<float>(i), 100.0f, 10.0f) + "\n";
  Engine_Test::Write_Text_File("deb.dat", data);
  const struct {
    float file, shift;
  } cases[] = {{5000.0f, 0.0f}, {3800.0f, 1200.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Format_IO::Write("(a,f7.1,a,f7.1)", "file", c.file, " shift", c.shift));
    Engine_Test::Write_Text_File(
        "bank.irf", Format_IO::Write("(a,f8.1,a)", "TOF bank\nJOBT TOF\nNPROF 9\nD2TOF ", c.file,
                                     " 0.0\nTWOTH 150.0\nEND\n"));
    const std::string dtt1 = Format_IO::Write("(a,f11.4,a)", "    0.0000   0.00", c.shift,
                                              "   0.00   0.0000  0.00  150.0000\n");
    const std::string control = std::string(
      "COMM Debye-like background on a time-of-flight pattern\n"
      "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n"
      "W_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n"
      "   1   0   0   0   0   0   0\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      "  -1   9  -1   0   0   0   0   0   5   0   1   0   0   0  !-> Patt#: 1\n"
      "!\n"
      "!File names of data(patterns) files\n"
      "deb.dat\n"
      "!  Resolution file for Pattern#  1\n"
      "bank.irf\n"
      "!Mat Pcr NLI Rpa Sym Sho\n"
      "   0   0   0   0   0   0\n"
      "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
      "   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: 1\n"
      "! Bkpos    Wdt    Iabscor  -> Patt# 1\n"
      "   8000.0   8.0    0\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
      "  1  0.02  1.00  1.00  1.00  1.00\n"
      "!    TOF-min      <Step>       TOF-max  -> Patt#: 1\n"
      "  6000.0000     4.0000  11000.0000\n"
      "!\n"
      "       0    !Number of refined parameters\n"
      "!\n"
      "!  Zero    Code    Dtt1    Code    Dtt2    Code 2ThetaBank ->Patt# 1\n"
      ) + dtt1 + std::string(
      "!   Background coefficients/codes  for Pattern#  1  (Debye-like + Polynomial of 6th degree)\n"
      "      50.000       0.000       0.000       0.000       0.000       0.000\n"
      "        0.00        0.00        0.00        0.00        0.00        0.00\n"
      "!  Additional background coefficients/codes for Pattern#  1\n"
      "     100.000       0.000       0.000       0.000       0.000       0.000\n"
      "        0.00        0.00        0.00        0.00        0.00        0.00\n"
      "       2.500       0.000       0.000       0.000       0.000       0.000\n"
      "        0.00        0.00        0.00        0.00        0.00        0.00\n"
      "!-------------------------------------------------------------------------------\n"
      "!  Data for PHASE number:   1\n"
      "!-------------------------------------------------------------------------------\n"
      "NaCl\n"
      "!\n"
      "!Nat Dis Ang Jbt Isy Str Furth        ATZ    Nvk More\n"
      "   2   0   0   0   0   0   0        0.0000   0   0\n"
      "!\n"
      "! Contributions (0/1) of this phase to the  1 patterns\n"
      "   1\n"
      "! Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
      "   0   9   1   0   0\n"
      "!  Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n"
      "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
      "!\n"
      "F m -3 m                 <--Space group symbol\n"
      "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
      "Na1    NA      0.00000  0.00000  0.00000  0.64000  0.02083   0   0   0    0\n"
      "                  0.00     0.00     0.00     0.00     0.00\n"
      "Cl1    CL      0.50000  0.50000  0.50000  0.82000  0.02083   0   0   0    0\n"
      "                  0.00     0.00     0.00     0.00     0.00\n"
      "!-------> Profile Parameters for Pattern #  1\n"
      "!  Scale        Extinct      Bov      Str1      Str2      Str3   Strain-Model\n"
      "    0.0000       0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
      "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
      "!  Sigma-2     Sigma-1     Sigma-0     Sigma-Q     Iso-GStrain Iso-GSize  Ani-LSize  Size-Model\n"
      "    3.000000   30.000000   20.000000    0.000000    0.000000   0.000000   0.000000    0\n"
      "       0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
      "!  Gamma-2     Gamma-1     Gamma-0      Iso-LorStrain    Iso-LorSize\n"
      "    0.400000    1.500000    0.000000    0.000000    0.000000\n"
      "       0.000      0.000      0.000      0.000      0.000\n"
      "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      "   5.640000   5.640000   5.640000  90.000000  90.000000  90.000000\n"
      "     0.00000     0.00000     0.00000    0.00000    0.00000    0.00000\n"
      "!  Pref1    Pref2    alph0    beta0     alpha1    beta1\n"
      "  0.00000  0.00000  0.00000  0.03000  0.20000  0.00600\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "!  Absorption correction parameters\n"
      "  0.00000     0.00  0.00000     0.00\n"
      "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
      "   6000.000  11000.000       1\n");
    Engine_Test::Write_Text_File("deb.pcr", control);
    std::filesystem::remove("deb.prf");
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "deb", "deb", "deb_run"}, true), 0)
        << Log_Tail("deb_run.log");
    std::map<double, double> background;
    for (const std::string& l : Engine_Test::Read_Lines("deb.prf")) {
      std::istringstream w(l);
      double t = 0, obs = 0, calc = 0;
      if (w >> t >> obs >> calc) background[t] = calc;
    }
    ASSERT_TRUE(background.count(7000.0) && background.count(10000.0));
    EXPECT_NEAR(background.at(7000.0), 41.3108, 2e-3);
    EXPECT_NEAR(background.at(10000.0), 62.7324, 2e-3);
  }
}

}  // namespace
