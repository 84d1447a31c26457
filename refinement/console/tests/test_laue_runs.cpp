// KestranoC on Laue data simulated by cctbx and numpy
// (tools/observed_data/make_laue_run.py): the observations are read,
// indexed and refined back (scale, flux and efficiency coefficients,
// extinction) from moved starts; the wavelength histogram and the
// correction factors equal numpy's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/tests/support/older_outputs.h"
#include "console/tests/support/refined_values.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"

namespace {

using Console_Test::Expect_Refined_Back;
using Console_Test::Log_Tail;

const std::filesystem::path Data_Dir =
    std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "laue";

// The starts of a run: values and whether each is refined.
struct Laue_Start {
  bool table = false;  // the tabulated spectrum and the phase column
  float scale = 50.0f, ext1 = 1.5f;
  std::array<float, 3> flux{0.35f, -0.15f, 0.08f};
  std::array<float, 2> eff{0.06f, -0.04f};
  bool refine_ext = true, refine_spectrum = true;
  int cycles = 10;
  int iwgt = 0;
  int fou = 0;  // the Fourier-file option
  int cry = 0;  // the run kind (4: a simulation)
  bool refine_scale = true;
  std::string file;  // the reflection file, when not that of the flux kind
  int domains = 0;   // twin domains of the phase
  float fraction = 0.0f;  // the first domain's fraction
  // A spectrum interpolated between points of the control file instead of
  // the Chebyshev one: wavelength, flux and code of each.
  std::vector<std::array<float, 3>> histogram;
};

std::string Control_File(const Laue_Start& s) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t = std::string("COMM Simulated Laue data, ") + (s.table ? "tabulated" : "Chebyshev") +
                  " flux\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  t += f("(a,i4,a,i4,a)", "   1   0   1   0   0   0   0   0", s.iwgt, "   0   0   0   0   0",
         s.cry, "  10   0   0   1\n!\n");
  t += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  t += f("(a,i4,a)", "   0   0   1   0   1   0   0   0   0   1   0   0   0   0", s.fou, "   0   0\n!\n");
  t += "!   Information about Laue patterns\n";
  t += "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    "
       "Delta(SinT/Lamb)\n";
  const int spectrum = s.table ? 2 : s.histogram.empty() ? 1 : static_cast<int>(s.histogram.size());
  t += f("(a,i12,a,i10,a)", "     1", spectrum, "           0", s.table ? 0 : 1,
         "        0.0500            0.6000             0.0050\n");
  t += "!   List of Intensity files:\n";
  t += !s.file.empty() ? s.file + "\n" : s.table ? "table.int\n" : "cheb.int\n";
  if (s.table) {
    t += "VARY multiphase\n";
    t += "! The incident spectrum is fixed and stored in the file below\nW_HISTOGRAM  flux.his\n";
  } else if (!s.histogram.empty()) {
    t += "VARY eff_2\n!\n! Histogram coefficients for interpolating the incident spectrum\n";
    t += "!    Wavelength         Flux             Code\n";
    for (const auto& [lambda, flux, code] : s.histogram)
      t += f("(2f15.5,f15.2)", lambda, flux, code) + "\n";
    t += "! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)\n";
    t += f("(2f9.5,a)", s.eff[0], s.eff[1], "  0.00000  0.00000  0.00000  0.00000\n");
    t += "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
  } else {
    if (s.refine_spectrum) t += "VARY eff_2 flux_3\n";
    t += "!   Lambda_min     Lambda_max    Lambda_norm\n    0.80000        2.00000        1.40000\n";
    t += "! Chebychev coefficients for modelling the incident spectrum (up to 60 values)\n";
    t += f("(3f9.5,a)", s.flux[0], s.flux[1], s.flux[2], "  0.00000  0.00000  0.00000\n");
    for (int l = 0; l < 9; ++l) t += "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
    t += "! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)\n";
    t += f("(2f9.5,a)", s.eff[0], s.eff[1], "  0.00000  0.00000  0.00000  0.00000\n");
    t += "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
  }
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  t += f("(i4,a)", s.cycles,
         "  0.01  1.00  1.00  1.00  1.00      0.0000   0.000000     0.0000   0.000   0.000\n!\n");
  const bool refines = s.cry != 4 && (s.refine_scale || s.refine_ext || s.refine_spectrum);
  const int refined = refines ? 9 : 0;
  t += f("(i8,a)", refined, "    !Number of refined parameters\n");
  t += "!  Data for PHASE number:   1\nSimulated P 21 21 21\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += s.domains != 0 ? "   3   0   0 0.0 0.0 1.0   0   4   0   0   0        0.000   0   0   1\n"
                      : "   3   0   0 0.0 0.0 1.0   0   4   0   0   0        0.000   0   0   0\n";
  if (s.domains != 0) {
    t += "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n";
    t += f("(a,i4,a)", "   0   0   0   0   0   0  1.0000  1.0000  0.0000  0.0000    -1     0       0",
           s.domains, "\n");
  }
  t += "!\nP 21 21 21               <--Space group symbol\n";
  t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  for (const char* atom : {"Fe1    FE      0.12340  0.23110  0.34120  0.50000  1.00000   0   0   0    0\n",
                           "O1     O       0.43210  0.11110  0.22220  0.80000  1.00000   0   0   0    0\n",
                           "C1     C       0.70000  0.33000  0.05000  1.10000  1.00000   0   0   0    0\n"})
    t += std::string(atom) + "                  0.00     0.00     0.00     0.00     0.00\n";
  t += "!-------> Profile Parameters for Pattern #  1\n";
  t += "! Scale1   Scale2   Scale3   Scale4   Scale5   Scale6   Num_ScaleFact\n";
  t += f("(f9.4,f9.4,a)", s.scale, s.fraction, "   0.0000   0.0000   0.0000   0.0000    1\n");
  t += s.refine_scale ? "    1.00     0.00     0.00     0.00     0.00     0.00\n"
                      : "    0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += "!  Ext1     Ext2     Ext3     Ext4     Ext5     Ext6     Ext7   Ext-Model\n";
  t += f("(f9.4,a)", s.ext1, "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000    1\n");
  t += s.refine_ext ? "    1.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                    : "    0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  t += "   5.200000   6.100000   7.300000  90.000000  90.000000  90.000000\n";
  t += "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  t += "! x-Lambda/2  and spare parameters\n  0.00000  0.00000  0.00000  0.00000  0.00000\n";
  t += "     0.00     0.00     0.00     0.00     0.00\n";
  if (s.cry == 4)
    t += "! Parameters for Single X-tal calculations\n"
         "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n"
         "  1.2000       0       0   0.00000   0.00000    0\n";
  return t;
}

std::map<std::string, double> Truth(const std::string& name, int* observations = nullptr) {
  std::map<std::string, double> out;
  std::ifstream in(Data_Dir / "truth.txt");
  std::string line;
  bool mine = false;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag, a;
    double v = 0;
    w >> tag >> a >> v;
    if (tag == "case") {
      mine = a == name;
      if (mine && observations) *observations = static_cast<int>(v);
    } else if (tag == "value" && mine) {
      out[a] = v;
    }
  }
  return out;
}

std::vector<std::vector<double>> Numbers_Of(const std::filesystem::path& file, int skip) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(file);
  std::string line;
  for (int i = 0; i < skip; ++i) std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::vector<double> row;
    for (double v = 0; w >> v;) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// The final list of a data-reduction file: h k l <Y> sigma Fcalc Phase s.
std::vector<std::vector<double>> Unique_Reflections(const std::string& mrg) {
  std::vector<std::vector<double>> list;
  bool in_list = false;
  for (const std::string& l : Engine_Test::Read_Lines(mrg)) {
    if (l.rfind("   h   k   l       Fobs", 0) == 0) {
      in_list = true;
      continue;
    }
    if (!in_list) continue;
    if (l.empty()) break;
    std::istringstream w(l);
    std::vector<double> row;
    for (double v = 0; w >> v;) row.push_back(v);
    list.push_back(row);
  }
  return list;
}

bool Log_Has(const std::string& log, const std::string& text) {
  for (const std::string& l : Engine_Test::Read_Lines(log))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class Laue_Runs : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static int Run(const std::string& code, const Laue_Start& s) {
    for (const char* f : {"cheb.int", "table.int", "flux.his"})
      std::filesystem::copy_file(Data_Dir / f, f, std::filesystem::copy_options::overwrite_existing);
    Engine_Test::Write_Text_File(code + ".pcr", Control_File(s));
    return OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true);
  }
};

TEST_F(Laue_Runs, ChebyshevFluxEfficiencyAndExtinctionRefineBack) {
  Laue_Start s;
  s.scale = 45.0f, s.ext1 = 1.0f;
  s.flux = {0.25f, -0.10f, 0.05f};
  s.eff = {0.03f, -0.02f};
  ASSERT_EQ(Run("cheb_run", s), 0) << Log_Tail("cheb_run_run.log");
  int n = 0;
  Expect_Refined_Back("cheb_run", Truth("cheb", &n), true);
  // Every observation is a fundamental of the phase, matched to one
  // generated reflection.
  EXPECT_TRUE(Log_Has("cheb_run_run.log", Format_IO::Write("(a,i5)", " => Asigned      reflections: ", n)));
  EXPECT_TRUE(Log_Has("cheb_run_run.log", " => Unasigned    reflections:     0"));
  // The histogram of the observed wavelengths: numpy's counts on the grid.
  const auto h = Numbers_Of("exp_wavelength_histogram.dat", 1);
  const auto want = Numbers_Of(Data_Dir / "cheb_histogram.txt", 0);
  std::vector<double> got;
  for (const auto& row : h) got.insert(got.end(), row.begin(), row.end());
  ASSERT_EQ(want.size(), 1u);
  EXPECT_EQ(got, want[0]);
  const auto head = Numbers_Of("exp_wavelength_histogram.dat", 0);
  ASSERT_FALSE(head.empty());
  EXPECT_NEAR(head[0][0], 0.8, 1e-6);
  EXPECT_NEAR(head[0][1], 1.2 / 99.0, 1e-5);
  EXPECT_NEAR(head[0][2], 2.0, 1e-6);
}

// A spectrum of four points, the first three refined: each cycle lists
// the wavelength, flux, shift and deviation of every point, the summary
// the wavelength, flux and deviation of each, and the fluxes and
// deviations are those of the refined parameters.
TEST_F(Laue_Runs, AHistogramSpectrumListsItsPointsWithTheirShifts) {
  Laue_Start s;
  s.histogram = {{0.8f, 14.55077f, 31.0f},
                 {1.2f, 21.60508f, 41.0f},
                 {1.8f, 30.01905f, 51.0f},
                 {2.4f, 15.0f, 0.0f}};
  s.scale = 13.63f, s.ext1 = 1.511f;
  s.eff = {0.08208f, -0.03816f};
  s.cycles = 2;
  ASSERT_EQ(Run("hist", s), 0) << Log_Tail("hist_run.log");
  const std::string title = " =>  Histogram coefficients for interpolating the incident spectrum ";
  // The rows after each title (with `header` below it in the listing),
  // blank lines skipped in the summary.
  const auto blocks = [&](const std::string& file, bool listing) {
    std::vector<std::vector<std::vector<double>>> out;
    const auto lines = Engine_Test::Read_Lines(file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != title) continue;
      std::size_t at = i + 1;
      if (listing) {
        EXPECT_EQ(lines[at], "    Wavelength       Flux          Shift          Sigma ");
        ++at;
      }
      std::vector<std::vector<double>> rows;
      for (std::size_t k = 0; k < s.histogram.size() && at < lines.size(); ++k, ++at) {
        std::istringstream w(lines[at]);
        std::vector<double> row;
        for (double v = 0; w >> v;) row.push_back(v);
        rows.push_back(row);
        if (!listing) EXPECT_EQ(lines[++at], "") << "after row " << k + 1;
      }
      out.push_back(rows);
    }
    return out;
  };
  const auto listed = blocks("hist.out", true);
  const auto summary = blocks("hist.sum", false);
  ASSERT_GE(listed.size(), 2u);
  ASSERT_EQ(summary.size(), 1u);
  std::map<std::string, std::pair<double, double>> refined;
  for (const auto& p : Engine_Test::Listed_Parameters("hist.out"))
    refined[p.name] = {p.value, p.sigma};
  for (std::size_t c = 0; c < listed.size(); ++c)
    for (std::size_t k = 0; k < s.histogram.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "call " << c + 1 << ", point " << k + 1);
      const std::vector<double>& row = listed[c][k];
      ASSERT_EQ(row.size(), 4u);
      EXPECT_NEAR(row[0], s.histogram[k][0], 1e-5);
      if (s.histogram[k][2] == 0.0f) {
        EXPECT_EQ(row[1], s.histogram[k][1]);
        EXPECT_EQ(row[2], 0.0);
        EXPECT_EQ(row[3], 0.0);
        continue;
      }
      EXPECT_GT(row[3], 0.0);
      // Each call moves the flux of the call before by its shift.
      if (c > 0) EXPECT_NEAR(row[1] - row[2], listed[c - 1][k][1], 2e-5);
      if (c + 1 < listed.size()) continue;
      const auto& [value, sigma] = refined.at("Laue_flux_" + std::to_string(k + 1) + "_pat1");
      EXPECT_NEAR(row[1], value, 1e-5 + 1e-6 * std::abs(value));
      EXPECT_NEAR(row[3], sigma, 1e-5 + 1e-6 * sigma);
      EXPECT_EQ(summary[0][k], (std::vector<double>{row[0], row[1], row[3]}));
    }
}

TEST_F(Laue_Runs, CorrectionFactorsAtTheGeneratingValuesEqualNumpys) {
  for (const bool table : {false, true}) {
    SCOPED_TRACE(table ? "tabulated flux" : "Chebyshev flux");
    Laue_Start s;
    s.table = table;
    s.refine_ext = false, s.refine_spectrum = false;
    s.cycles = 1;
    ASSERT_EQ(Run("factors", s), 0) << Log_Tail("factors_run.log");
    // Both in order of wavelength (and of the factors at equal ones).
    auto got = Numbers_Of("correction_file.inf", 1);
    auto want = Numbers_Of(Data_Dir / (table ? "table_factors.txt" : "cheb_factors.txt"), 0);
    ASSERT_EQ(got.size(), want.size());
    // correction_file.inf: h k l lambda flux absorption efficiency extinction;
    // numpy: lambda flux efficiency extinction.  Both as lambda, extinction,
    // flux, efficiency (and absorption).
    for (auto& r : got) r = {r[3], r[7], r[4], r[6], r[5]};
    for (auto& r : want) r = {r[0], r[3], r[1], r[2]};
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i][0], want[i][0], 1e-5) << i;
      for (std::size_t k = 1; k <= 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 2e-5 * (1 + want[i][k])) << i << " " << k;
      EXPECT_EQ(got[i][4], 1.0);  // no absorption model
    }
  }
}

TEST_F(Laue_Runs, TabulatedFluxAndPhaseColumnRefineBack) {
  Laue_Start s;
  s.table = true;
  s.scale = 44.0f, s.ext1 = 0.9f;
  ASSERT_EQ(Run("table_run", s), 0) << Log_Tail("table_run_run.log");
  Expect_Refined_Back("table_run", Truth("table"), true);
}

// A negative isotropic extinction parameter is used as 1e-5 and kept so: the
// control file a run writes back holds 1e-5, in a simulation as in a
// refinement.
TEST_F(Laue_Runs, ANegativeExtinctionParameterIsStoredAsItsFloor) {
  for (const int cry : {4, 0}) {
    SCOPED_TRACE(cry);
    Laue_Start s;
    s.cry = cry;
    s.ext1 = -0.5f;
    s.refine_ext = false, s.refine_spectrum = false;
    s.cycles = 1;
    std::filesystem::remove("floor.new");
    ASSERT_EQ(Run("floor", s), 0) << Log_Tail("floor_run.log");
    // A refinement whose chi2 grew writes the values beside the control file.
    const std::string written = std::filesystem::exists("floor.new") ? "floor.new" : "floor.pcr";
    const std::vector<std::string> lines = Engine_Test::Read_Lines(written);
    std::optional<double> ext1;
    for (std::size_t i = 0; i + 1 < lines.size() && !ext1; ++i)
      if (lines[i].find("Ext-Model") != std::string::npos) ext1 = std::stod(lines[i + 1]);
    ASSERT_TRUE(ext1.has_value()) << written;
    EXPECT_NEAR(*ext1, 1e-5, 1e-9) << written;
  }
}

// The chi2 of a phase divides by the observations less the phase's own
// refined parameters: with the scale and, by VARY eff_2 flux_3, two
// efficiency and three flux coefficients refined on twenty observations it
// is C/19 (C recomputed from the Dif/sig column of the final table), not
// C/14.
TEST_F(Laue_Runs, ChiSquareCountsOnlyThePhasesRefinedParameters) {
  {
    const std::vector<std::string> all = Engine_Test::Read_Lines(Data_Dir / "cheb.int");
    ASSERT_GT(all.size(), 22u);
    std::string text;
    for (std::size_t i = 0; i < 22; ++i) text += all[i] + "\n";
    Engine_Test::Write_Text_File("few.int", text);
  }
  Laue_Start s;
  s.file = "few.int";
  s.refine_ext = false;
  s.cycles = 1;
  ASSERT_EQ(Run("few", s), 0) << Log_Tail("few_run.log");
  int observations = 0;
  std::optional<double> chi2;
  for (const std::string& l : Engine_Test::Read_Lines("few.out")) {
    if (const auto at = l.find("-> Nobserv (I>n*sigma):"); at != std::string::npos)
      observations = std::stoi(l.substr(at + 23));
    if (const auto at = l.find(" =>    Chi2(Intens):"); at != std::string::npos)
      chi2 = std::stod(l.substr(at + 20));
  }
  ASSERT_EQ(observations, 20);
  ASSERT_TRUE(chi2.has_value());
  double C = 0;
  int accepted = 0;
  for (const std::string& l : Console_Test::Table_Lines("few.out", "   h   k   l ivk   cod      Iobs", 121)) {
    std::istringstream w(l);
    std::vector<std::string> v;
    for (std::string t; w >> t;) v.push_back(t);
    ASSERT_GE(v.size(), 9u) << l;
    const double d = std::stod(v[8]);
    C += d * d;
    ++accepted;
  }
  ASSERT_EQ(accepted, observations);
  // The listed chi2 has three digits.
  EXPECT_NEAR(*chi2, C / (observations - 1), 0.006 * *chi2) << C;
}

// A garbled reflection file stops the run: exit status 1, and the listing
// names the file and the line.
TEST_F(Laue_Runs, AGarbledReflectionFileStopsTheRunNamingFileAndLine) {
  Laue_Start s;
  s.cycles = 1;
  Engine_Test::Write_Text_File("bad.pcr", Control_File(s));
  std::ofstream(std::filesystem::path("cheb.int"), std::ios::trunc)
      << "title\n   1   2   3   100.0   2.0   0.0   1.5   0.0   10.0\n";
  const int status = OS::Run_Program({std::getenv("KESTRANOC"), "bad", "bad", "bad_run"}, true);
  EXPECT_EQ(status, 1);
  bool said = false;
  for (const std::string& l : Engine_Test::Read_Lines("bad.out"))
    said = said || l.find("Error reading the Laue reflection file cheb.int, line 2: too few values") !=
                       std::string::npos;
  EXPECT_TRUE(said) << Log_Tail("bad_run.log");
}

// The final listing's table, the profile list and the bad-reflection file.
TEST_F(Laue_Runs, ListingProfileListAndBadReflectionsAreGolden) {
  Laue_Start s;
  s.refine_ext = false, s.refine_spectrum = false;
  s.cycles = 1;
  ASSERT_EQ(Run("listing", s), 0) << Log_Tail("listing_run.log");
  std::vector<std::string> table;
  bool in_table = false;
  for (const std::string& l : Engine_Test::Read_Lines("listing.out")) {
    in_table = in_table || l.rfind(" => Ical= scale*Corr*F2", 0) == 0;
    if (in_table && table.size() < 40) table.push_back(l);
  }
  {
    std::ofstream o("listing_table.txt");
    for (const auto& l : table) o << l << "\n";
  }
  const auto golden = Data_Dir / "golden";
  Console_Test::Expect_Golden_Head("listing_table.txt", golden / "laue_table.txt", 40);
  Console_Test::Expect_Golden_Head("listing.prf", golden / "laue.prf", 40);
  Console_Test::Expect_Golden_Head("listing_bad_refl.hkl", golden / "laue_bad_refl.hkl", 40);
  // The profile list runs in increasing sin(theta)/lambda.
  const auto prf = Numbers_Of("listing.prf", 2);
  ASSERT_GT(prf.size(), 100u);
  for (std::size_t i = 1; i < prf.size(); ++i) EXPECT_LE(prf[i - 1][0], prf[i][0]) << i;
}

// A file of the final outputs that cannot be written (a directory of its
// name in the way) stops the run naming it, exit status 1.
TEST_F(Laue_Runs, AnOutputThatCannotBeWrittenStopsTheRunNamingIt) {
  Laue_Start s;
  s.refine_ext = false, s.refine_spectrum = false;
  s.cycles = 1;
  for (const std::string blocked : {"listing_bad_refl.hkl", "correction_file.inf"}) {
    SCOPED_TRACE(blocked);
    std::filesystem::create_directory(blocked);
    EXPECT_EQ(Run("listing", s), 1);
    EXPECT_TRUE(Log_Has("listing_run.log", " => Error opening file: " + blocked))
        << Log_Tail("listing_run.log");
    std::filesystem::remove_all(blocked);
  }
}

// Fou -5 writes the records that Fou 5 then merges: the groups and means of
// the data-reduction file equal cctbx's merge_equivalents on those records
// (Friedel pairs merged for neutrons), the internal agreement numpy's
// evaluation of the same sums (tools/least_squares/make_merge_reference.py),
// and the Fourier file holds the unique reflections.
TEST_F(Laue_Runs, MergedFourierRecordsAgreeWithCctbx) {
  Laue_Start s;
  s.refine_ext = false, s.refine_spectrum = false;
  s.cycles = 1;
  s.fou = -5;
  ASSERT_EQ(Run("merge", s), 0) << Log_Tail("merge_run.log");
  EXPECT_FALSE(std::filesystem::exists("merge.mrg"));
  Console_Test::Expect_Golden_Head("merge.fou", Data_Dir / "merge_input.fou", 100000);
  s.fou = 5;
  ASSERT_EQ(Run("merge", s), 0) << Log_Tail("merge_run.log");
  // The reference: "group MEAN h k l h k l ..." lines and the statistics.
  std::map<std::array<int, 3>, double> mean_of;
  std::map<std::string, double> stats;
  std::size_t groups = 0;
  {
    std::ifstream in(Data_Dir / "merge_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      std::string tag;
      w >> tag;
      if (tag == "group") {
        double mean = 0;
        w >> mean;
        ++groups;
        for (std::array<int, 3> h; w >> h[0] >> h[1] >> h[2];) mean_of[h] = mean;
      } else {
        w >> stats[tag];
      }
    }
  }
  ASSERT_GT(groups, 100u);
  const std::vector<std::vector<double>> list = Unique_Reflections("merge.mrg");
  ASSERT_EQ(list.size(), groups);
  for (const auto& row : list) {
    const std::array<int, 3> h = {static_cast<int>(row[0]), static_cast<int>(row[1]), static_cast<int>(row[2])};
    const auto r = mean_of.find(h);
    ASSERT_NE(r, mean_of.end()) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_NEAR(row[3], r->second, 2e-6 * std::abs(r->second) + 2e-8) << h[0] << " " << h[1] << " " << h[2];
  }
  const auto value = [](const std::string& l) { return std::stod(l.substr(l.find(':') + 1)); };
  for (const std::string& l : Engine_Test::Read_Lines("merge.mrg")) {
    if (l.find("R-internal") != std::string::npos) { EXPECT_NEAR(value(l), stats["r_internal"], 0.006); }
    if (l.find("R-weighted") != std::string::npos) { EXPECT_NEAR(value(l), stats["r_weighted"], 0.006); }
    if (l.find("valid independent") != std::string::npos) { EXPECT_EQ(value(l), static_cast<double>(groups)); }
    if (l.find("Number of equivalent") != std::string::npos) { EXPECT_EQ(value(l), stats["equivalent"]); }
  }
  EXPECT_EQ(Engine_Test::Read_Lines("merge.fou").size(), groups);
}

// The Fourier reflection file in each layout: golden files, and the moduli
// and deviations of layout 5 recomputed from the listed Iobs, Ical and
// correction of every reflection and the sigma of the reflection file.
TEST_F(Laue_Runs, FourierFileLayoutsFollowTheListedIntensities) {
  for (int fou = 1; fou <= 5; ++fou) {
    SCOPED_TRACE(fou);
    Laue_Start s;
    s.refine_ext = false, s.refine_spectrum = false;
    s.cycles = 1;
    s.fou = fou == 5 ? -5 : fou;  // -5: the layout of 5 without the merging
    ASSERT_EQ(Run("fourier", s), 0) << Log_Tail("fourier_run.log");
    Console_Test::Expect_Golden_Head("fourier.fou", Data_Dir / "golden" / ("laue_fou" + std::to_string(fou) + ".fou"), 40);
    if (fou != 5) continue;
    // The listing's table: h k l ivk cod Iobs Ical Ical(mag) Dif/sig y mark stl lambda.
    std::vector<std::vector<double>> table;
    for (const std::string& l :
         Console_Test::Table_Lines("fourier.out", "   h   k   l ivk   cod      Iobs", 121))
      table.push_back({std::stod(l.substr(22, 13)), std::stod(l.substr(35, 13)), std::stod(l.substr(76, 12))});
    const auto sigma = Numbers_Of(Data_Dir / "cheb.int", 2);
    const auto fourier = Numbers_Of("fourier.fou", 0);
    ASSERT_EQ(table.size(), sigma.size());
    ASSERT_EQ(fourier.size(), sigma.size());
    const double scale = 50.0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      const double fo = table[i][0], fc = table[i][1], y = table[i][2], sg = sigma[i][4];
      if (fc < 1.0) continue;  // the listing's four decimals carry too few digits
      const double Fc = std::sqrt(fc / (scale * y)), rho = std::sqrt(fo / fc);
      // The deviation of |Fo| = rho |Fc| from that of rho (of one sigma for
      // a zero observation).
      const double sF = std::max(0.001 * rho * Fc, fo > 0 ? Fc * rho * sg / (2 * fo) : Fc * std::sqrt(sg / fc));
      EXPECT_NEAR(fourier[i][3], Fc, 2e-3 * Fc + 1e-5) << i;
      EXPECT_NEAR(fourier[i][5], rho * Fc, 2e-3 * rho * Fc + 1e-5) << i;
      EXPECT_NEAR(fourier[i][6], sF, 3e-3 * sF + 2e-6) << i;
      EXPECT_NEAR(fourier[i][7], 0.5 / sigma[i][6], 1e-5) << i;
    }
  }
}

// The phase that an observation takes over from the generated reflection it
// measures (through an operator's translation, or a Friedel mate) is printed
// within one turn in every file that lists it: the Fourier file in each
// layout with a phase, and with the merging the data-reduction listing and
// the rewritten Fourier file.  The fixture's observations are screw-axis
// images and Friedel mates of the generated reflections, whose carried
// phases run over several turns either way.
TEST_F(Laue_Runs, FourierPhasesAreWithinOneTurnInEveryFile) {
  const struct {
    int fou;
    std::size_t first;         // the first line of the reflections
    std::size_t begin, width;  // the columns of the phase
  } cases[] = {{1, 1, 25, 10}, {-1, 1, 25, 10}, {4, 0, 36, 12}, {-5, 0, 26, 14}, {5, 0, 40, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fou);
    Laue_Start s;
    s.refine_ext = false, s.refine_spectrum = false;
    s.cycles = 1;
    s.fou = c.fou;
    ASSERT_EQ(Run("phases", s), 0) << Log_Tail("phases_run.log");
    std::vector<std::string> lines = Engine_Test::Read_Lines("phases.fou");
    ASSERT_GT(lines.size(), c.first + 100);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(c.first));
    if (c.fou == 5) {
      const std::vector<std::vector<double>> list = Unique_Reflections("phases.mrg");
      EXPECT_EQ(list.size(), lines.size());
      for (const std::vector<double>& row : list) {
        ASSERT_EQ(row.size(), 8u);
        EXPECT_GE(row[6], 0.0) << row[0] << " " << row[1] << " " << row[2];
        EXPECT_LT(row[6], 360.0) << row[0] << " " << row[1] << " " << row[2];
      }
    }
    for (const std::string& l : lines) {
      ASSERT_GE(l.size(), c.begin + c.width) << l;
      const double phi = std::stod(l.substr(c.begin, c.width));
      EXPECT_GE(phi, 0.0) << l;
      EXPECT_LT(phi, 360.0) << l;
    }
  }
}

// A simulation run (Cry 4) of a Laue pattern calculates every observation
// of its reflection files with the pattern's corrections: the intensities
// it writes as "<code>.int" are numpy's without noise, beside each
// observation's deviation, d, angle and wavelength; read back by a
// refinement from moved starts they give the generating values.
TEST_F(Laue_Runs, SimulationCalculatesTheObservationsAndItsFileReadsBack) {
  Laue_Start s;
  s.cry = 4;
  s.cycles = 1;
  ASSERT_EQ(Run("sim", s), 0) << Log_Tail("sim_run.log");
  const auto written = Numbers_Of("sim.int", 2);
  const auto want = Numbers_Of(Data_Dir / "cheb_ical.txt", 0);
  const auto observed = Numbers_Of(Data_Dir / "cheb.int", 2);
  ASSERT_EQ(written.size(), want.size());
  ASSERT_EQ(written.size(), observed.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(written[i].size(), 12u) << i;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(written[i][k], want[i][k]) << i;
    EXPECT_NEAR(written[i][3], want[i][3], 2e-5 * want[i][3] + 1e-4) << i;
    // sigma, d, beta and lambda of the observation.
    for (std::size_t k : {4u, 6u, 8u, 9u}) EXPECT_NEAR(written[i][k], observed[i][k], 1e-6) << i << " " << k;
  }
  Laue_Start back;
  back.file = "sim.int";
  back.scale = 45.0f, back.ext1 = 1.0f;
  back.flux = {0.25f, -0.10f, 0.05f};
  back.eff = {0.03f, -0.02f};
  back.cycles = 15;
  ASSERT_EQ(Run("back", back), 0) << Log_Tail("back_run.log");
  // Without noise the values come back to a small part of their deviations.
  const auto refined = Console_Test::Refined_Values("back.out");
  for (const auto& [name, value] : Truth("cheb")) {
    const auto r = refined.find(name);
    ASSERT_NE(r, refined.end()) << name;
    EXPECT_NEAR(r->second.first, value, 0.05 * r->second.second + 1e-5) << name;
  }
}

// Layout 5 of the Fourier file at the generating values (nothing refined):
// numpy's records from cctbx's structure factors of the observed indices,
// the numpy corrections and the observations of the file
// (tools/observed_data/make_laue_run.py).  A zero observation gets the
// deviation of the modulus of one sigma, never 0.
TEST_F(Laue_Runs, FourierLayoutFiveEqualsNumpy) {
  Laue_Start s;
  s.refine_scale = s.refine_ext = s.refine_spectrum = false;
  s.cycles = 1;
  s.fou = -5;
  ASSERT_EQ(Run("fourier5", s), 0) << Log_Tail("fourier5_run.log");
  const auto got = Numbers_Of("fourier5.fou", 0);
  const auto want = Numbers_Of(Data_Dir / "cheb_fourier5.txt", 0);
  ASSERT_EQ(got.size(), want.size());
  int zero = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].size(), 8u) << i;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(got[i][k], want[i][k]) << i;
    for (std::size_t k : {3u, 5u, 6u}) EXPECT_NEAR(got[i][k], want[i][k], 3e-5 * want[i][k] + 2e-6) << i << " " << k;
    if (want[i][3] > 0.05) {
      const double turn = std::remainder(got[i][4] - want[i][4], 360.0);
      EXPECT_NEAR(turn, 0.0, 0.02) << i << ": " << got[i][0] << " " << got[i][1] << " " << got[i][2] << " "
                                   << got[i][4] << " " << want[i][4];
    }
    EXPECT_NEAR(got[i][7], want[i][7], 2e-6) << i;
    if (want[i][5] == 0.0) {
      ++zero;
      EXPECT_GT(got[i][6], 0.0) << i;
    }
  }
  EXPECT_GT(zero, 0);  // the fixture holds zero observations
}

// The twin-domain form of a whole Laue run (a phase with N_Domains): every
// observation of a reflection file is of the first domain, its intensity
// scale t1 y F^2 without the Lorentz factor, spectrum or efficiency, y at
// the observation's own wavelength; the scale and the extinction refine
// back from moved starts.
TEST_F(Laue_Runs, TwinDomainFormRefinesBack) {
  Laue_Start s;
  s.file = "twin.int";
  s.domains = 2, s.fraction = 0.7f;
  s.scale = 44.0f, s.ext1 = 1.0f;
  s.refine_spectrum = false;
  std::filesystem::copy_file(Data_Dir / "twin.int", "twin.int");
  ASSERT_EQ(Run("twin", s), 0) << Log_Tail("twin_run.log");
  // A twinned phase names its scale "Scale".
  const auto truth = Truth("twin");
  Expect_Refined_Back("twin", {{"Scale", truth.at("Scale1")}, {"Ext1", truth.at("Ext1")}}, true);
  int rows = 0;
  for (const std::string& l : Console_Test::Table_Lines("twin.out", "   h   k   l ivk   cod      Iobs", 121)) {
    const double ical = std::stod(l.substr(35, 13)), y = std::stod(l.substr(76, 12));
    EXPECT_LT(y, 1.0 + 1e-6) << l;  // an extinction factor alone
    EXPECT_GE(ical, 0.0) << l;
    ++rows;
  }
  EXPECT_EQ(rows, 307);
}

}  // namespace

namespace {

// Each file that a Laue run writes beside its listing, made write-protected
// after a whole run: the run again stops naming it, exit status 1, and
// every older file stays as it was.
TEST_F(Laue_Runs, AProtectedOutputKeepsEveryOlderFile) {
  Laue_Start refinement;
  refinement.cycles = 1;
  Laue_Start simulation;
  simulation.cry = 4;
  simulation.cycles = 1;
  const struct {
    const Laue_Start* start;
    std::string output;
  } cases[] = {{&refinement, "laue_bad_refl.hkl"},
               {&refinement, "correction_file.inf"},
               {&refinement, "exp_wavelength_histogram.dat"},
               {&simulation, "laue.int"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const std::filesystem::path d = scratch.Path() / ("protected_" + c.output);
    std::filesystem::create_directory(d);
    std::filesystem::current_path(d);
    ASSERT_EQ(Run("laue", *c.start), 0) << Log_Tail("laue_run.log");
    // The same run on the files as the older run left them.
    const auto again = [] {
      return OS::Run_Program({std::getenv("KESTRANOC"), "laue", "laue", "laue_run"}, true);
    };
    Console_Test::Expect_Protected_Output_Kept(c.output, again,
                                               {"laue.out", "laue.sum", "laue_run.log"},
                                               "laue_run.log");
    std::filesystem::current_path(scratch.Path());
  }
}

}  // namespace
