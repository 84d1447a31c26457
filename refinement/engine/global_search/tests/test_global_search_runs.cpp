// Whole KestranoC runs of the global searches on single-crystal intensities
// of cctbx (tools/global_search/make_search_reference.py): simulated
// annealing from random starts finds the three atoms of a P 21/c structure
// (up to the group's origin choices, whose orbits gemmi wrote), the same
// seed gives the same files, and the Monte Carlo search keeps its best
// configurations in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/final_output/scene_file.h"
#include "engine/run_driver/run_driver.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"

namespace {

namespace fs = std::filesystem;

const fs::path Data_Dir = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data";

struct Start {
  std::string label, typ;
  std::array<float, 3> x;
  float biso;
};
const std::vector<Start> Atoms = {{"Fe1", "FE", {0.1234f, 0.2311f, 0.3412f}, 0.5f},
                                  {"O1", "O", {0.4321f, 0.1111f, 0.2222f}, 0.6f},
                                  {"Mn1", "MN", {0.7000f, 0.3300f, 0.0500f}, 1.1f}};

struct Search {
  int cry = 3;
  int seed = 2;
  int init_conf = 0;
  int num_temps = 120;
  int cycles = 30;  // NCyclM, or Nconfg of the Monte Carlo search
  int nsolu = 3;
  int num_ref = 0;
  float t_ini = 5.0f;
  float anneal = 0.95f;
  float accept = 0.001f;
  int ls2 = 0;
  int ipr = 0;  // -1: the observations are clusters of reflections
  int nalgor = 0;
  int bound = 1;
  int searched = 9;  // the first `searched` coordinates carry codes and limits
  int thermal_cycles = 5;
  std::vector<std::array<float, 3>> starts = {Atoms[0].x, Atoms[1].x, Atoms[2].x};
};

// The head and phase header in the layout of one pattern.
std::string Single_Pattern_Head(const Search& s) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t = "COMM Search for three atoms in P 21/c, neutrons\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  t += f("(a,2i4,a)", "   1   0   1   0   0   0   0   0   0   0   0   0   0", s.searched, s.cry,
         "   0   0   0   0\n!\n");
  t += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  t += f("(i4,a,i4,a)", s.ipr, "   0   1   0   1   0", s.ls2, "   0   0   0   0   0   0   0   0   0   0\n!\n");
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  // The range: sin(theta)/lambda of the data, or 2theta of a simulation.
  t += f("(a,f11.4,a)", "   1  0.10  1.00  1.00  1.00  1.00     0.0000   0.000000", s.cry == 4 ? 60.0f : 0.6f,
         "   0.000   0.000\n!\n");
  t += "       0    !Number of refined parameters\n";
  t += "!  Data for PHASE number:   1\nThree atoms\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   3   0   0 0.0 0.0 1.0   0   4   0   0   0        0.000   0   0   0\n!\n";
  return t;
}

// The same in the layout of several patterns, whose pattern line flags
// integrated intensities (the run kind -2 is not taken for them).
std::string Multi_Pattern_Head(const Search& s, const std::string& code) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t = "COMM Search for three atoms in P 21/c, neutrons\n";
  t += "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\nW_PAT   1.000\n";
  t += "!Nph Dum Ias Nre Cry Opt Aut\n";
  t += f("(a,2i4,a)", "   1   0   0", s.searched, s.cry, "   0   0\n");
  t += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  t += "   1   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1\n!\n";
  t += "!File names of data(patterns) files\n" + code + ".int\n!\n";
  t += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n";
  t += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  t += f("(a,i4,a)", "   0   0   1   0", s.ls2, "   0   0   0   0   0   0  !-> Patt#: 1\n!\n");
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.10  1.00  1.00  1.00  1.00\n!\n";
  t += "       0    !Number of refined parameters\n";
  t += "!  Data for PHASE number:   1\nThree atoms\n!\n";
  t += "!Nat Dis Ang Jbt Isy Str Furth        ATZ    Nvk More\n";
  t += "   3   0   0   0   0   0   0        0.0000   0   0\n";
  t += "! Contributions (0/1) of this phase to the  1 patterns\n   1\n";
  t += "! Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0   1   0   0\n";
  t += "!  Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n";
  t += "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n";
  return t;
}

std::string Control_File(const Search& s, const std::string& head) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::string t = head;
  t += "P 21/c                   <--Space group symbol\n";
  t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  for (std::size_t a = 0; a < Atoms.size(); ++a) {
    const Start& at = Atoms[a];
    t += f("(a6,1x,a4,2x,5f9.5,a)", at.label, at.typ, s.starts[a][0], s.starts[a][1],
           s.starts[a][2], at.biso, 1.0f, "   0   0   0    0\n");
    std::array<float, 3> codes{};
    for (int c = 0; c < 3; ++c) {
      const int p = static_cast<int>(3 * a) + c + 1;
      codes[static_cast<std::size_t>(c)] = p <= s.searched ? 10.0f * static_cast<float>(p) + 1.0f : 0.0f;
    }
    t += f("(13x,5f9.2)", codes[0], codes[1], codes[2], 0.0f, 0.0f) + "\n";
  }
  t += "!-------> Profile Parameters for Pattern #  1\n";
  t += "! Scale1   Scale2   Scale3   Scale4   Scale5   Scale6   Num_ScaleFact\n";
  t += "   1.0000   0.0000   0.0000   0.0000   0.0000   0.0000    1\n";
  t += "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += "!  Ext1     Ext2     Ext3     Ext4     Ext5     Ext6     Ext7   Ext-Model\n";
  t += "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000    0\n";
  t += "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  t += "   7.200000   9.100000  10.300000  90.000000 104.500000  90.000000\n";
  t += "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  t += "! x-Lambda/2  and spare parameters\n";
  t += "  0.00000  0.00000  0.00000  0.00000  0.00000\n";
  t += "     0.00     0.00     0.00     0.00     0.00\n";
  t += "! Limits for selected parameters (+ steps & BoundCond for SA):\n";
  const char* xyz = "XYZ";
  for (int p = 1; p <= s.searched; ++p)
    t += f("(i4,3f12.4,i4,2x,a)", p, 0.0f, 1.0f, 0.1f, s.bound,
           std::string(1, xyz[(p - 1) % 3]) + "_" + Atoms[static_cast<std::size_t>((p - 1) / 3)].label) +
         "\n";
  if (s.cry == 3) {
    t += "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random\n";
    t += f("(3f8.3,3i9,i13)", s.t_ini, s.anneal, s.accept, s.num_temps, s.thermal_cycles, s.init_conf,
           s.seed) + "\n";
    t += "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n";
    t += f("(5i8)", s.cycles, s.nsolu, s.num_ref, 1, s.nalgor) + "\n";
    t += "! ISwap     Var-Real/Imag\n       0       0\n";
  } else if (s.cry == 4) {
    t += "! Parameters for Single X-tal calculations\n! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n";
    t += "  1.2000       0       0   0.00000   0.00000    0\n";
  } else if (s.cry == 2) {
    t += "! Nconfg   Nsolu  Num_Ref  Nscalef\n";
    t += f("(4i8)", s.cycles, s.nsolu, s.num_ref, 1) + "\n";
  }
  return t;
}

// The atoms of a solution file: label and x y z.
std::map<std::string, std::array<double, 3>> Solution_Atoms(const std::string& file) {
  std::map<std::string, std::array<double, 3>> out;
  for (const std::string& l : Engine_Test::Read_Lines(file)) {
    for (const Start& a : Atoms)
      if (l.rfind(a.label + " ", 0) == 0) {
        std::istringstream w(l.substr(7));
        std::string typ;
        std::array<double, 3> x{};
        w >> typ >> x[0] >> x[1] >> x[2];
        out[a.label] = x;
      }
  }
  return out;
}

struct Truth {
  std::vector<std::array<double, 3>> origins;
  // per origin, per label: the orbit
  std::vector<std::map<std::string, std::vector<std::array<double, 3>>>> orbits;
};

Truth Read_Truth() {
  Truth t;
  std::ifstream in(Data_Dir / "annealing_truth.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    std::array<double, 3> v{};
    if (tag == "origin") {
      w >> v[0] >> v[1] >> v[2];
      t.origins.push_back(v);
      t.orbits.emplace_back();
    } else if (tag == "orbit") {
      std::string label;
      w >> label >> v[0] >> v[1] >> v[2];
      t.orbits.back()[label].push_back(v);
    }
  }
  return t;
}

double Periodic_Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  double worst = 0.0;
  for (int i = 0; i < 3; ++i) {
    double d = std::fmod(std::abs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]), 1.0);
    worst = std::max(worst, std::min(d, 1.0 - d));
  }
  return worst;
}

// The largest deviation (fractional, per coordinate) of the found atoms from
// the generating structure at the origin choice that fits them best.
double Structure_Deviation(const std::map<std::string, std::array<double, 3>>& found) {
  const Truth t = Read_Truth();
  double best = 1.0;
  for (std::size_t o = 0; o < t.origins.size(); ++o) {
    double worst = 0.0;
    for (const Start& a : Atoms) {
      const auto f = found.find(a.label);
      if (f == found.end()) return 1.0;
      double nearest = 1.0;
      for (const auto& p : t.orbits[o].at(a.label)) nearest = std::min(nearest, Periodic_Distance(f->second, p));
      worst = std::max(worst, nearest);
    }
    best = std::min(best, worst);
  }
  return best;
}

// The cost of stored solution k from the listing's " Sol#:" lines.
std::vector<double> Listed_Solutions(const std::string& listing) {
  std::vector<double> out;
  for (const std::string& l : Engine_Test::Read_Lines(listing)) {
    if (l.rfind(" Sol#:", 0) != 0) continue;
    // The cost after the label's colon; a position no configuration
    // filled shows asterisks.
    const auto rf2 = l.find("RF2=");
    const std::string cost = rf2 != std::string::npos ? l.substr(rf2 + 4) : l.substr(l.find(": ", 8) + 2);
    out.push_back(cost.find('*') != std::string::npos ? 1e30 : std::stod(cost));
  }
  return out;
}

std::string Log_Tail(const std::string& log) {
  const auto lines = Engine_Test::Read_Lines(log);
  std::string t;
  for (std::size_t i = lines.size() > 25 ? lines.size() - 25 : 0; i < lines.size(); ++i) t += "\n" + lines[i];
  return t;
}

class Search_Runs : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static int Run(const std::string& code, const Search& s, bool multi = false) {
    fs::copy_file(Data_Dir / "annealing.int", code + ".int", fs::copy_options::overwrite_existing);
    Engine_Test::Write_Text_File(
        code + ".pcr", Control_File(s, multi ? Multi_Pattern_Head(s, code) : Single_Pattern_Head(s)));
    return OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true);
  }
};

TEST_F(Search_Runs, AnnealingFromTheGeneratingStructureScoresItNearZero) {
  Search s;
  s.init_conf = 1;
  s.num_temps = 0;
  ASSERT_EQ(Run("start", s), 0) << Log_Tail("start_run.log");
  const auto costs = Listed_Solutions("start.out");
  ASSERT_FALSE(costs.empty());
  // Intensities written with two decimals: RF2 at the true structure is
  // the rounding alone.
  EXPECT_LT(costs[0], 0.05);
  EXPECT_LT(Structure_Deviation(Solution_Atoms("start1.so")), 1e-4);
}

TEST_F(Search_Runs, AnnealingFindsTheStructureFromRandomStartsAndRepeatsWithItsSeed) {
  Search s;
  s.starts = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
  for (const char* dir : {"first", "second"}) {
    fs::create_directory(dir);
    fs::current_path(dir);
    ASSERT_EQ(Run("sa", s), 0) << Log_Tail("sa_run.log");
    fs::current_path("..");
  }
  const auto costs = Listed_Solutions("first/sa.out");
  ASSERT_EQ(costs.size(), 3u);
  EXPECT_LT(costs[0], 3.0);
  EXPECT_TRUE(std::is_sorted(costs.begin(), costs.end()));
  EXPECT_LT(Structure_Deviation(Solution_Atoms("first/sa1.so")), 0.02);
  for (const char* ext : {".anl", ".cfg", "1.so"})
    EXPECT_EQ(Engine_Test::Read_Lines(std::string("first/sa") + ext),
              Engine_Test::Read_Lines(std::string("second/sa") + ext))
        << ext;
  // The control file written carries the best configuration, the steps the
  // walk adapted and the count of reflections compared.
  EXPECT_LT(Structure_Deviation(Solution_Atoms("first/sa.pcr")), 0.02);
  const auto pcr = Engine_Test::Read_Lines("first/sa.pcr");
  const auto at = std::find(pcr.begin(), pcr.end(), "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
  ASSERT_NE(at, pcr.end());
  EXPECT_EQ(at[1], "      30       3     352       1       0");
  int adapted = 0;
  for (auto l = std::find(pcr.begin(), pcr.end(), "! Limits for selected parameters (+ steps & BoundCond for SA):") + 1;
       l != pcr.end() && l->rfind("!", 0) != 0; ++l)
    adapted += l->substr(28, 12) != "      0.1000";
  EXPECT_EQ(adapted, 9);

  // The best solution file pasted into the control file as its phase block
  // gives the same cost again.
  const std::string so = [] {
    std::ifstream in("first/sa1.so");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  std::string text = Control_File(s, Single_Pattern_Head(s));
  const auto from = text.find("!  Data for PHASE number:"), to = text.find("!-------> Profile");
  text = text.substr(0, from) + so.substr(so.find("!  Data for PHASE number:")) + text.substr(to);
  for (const std::string key : {"InitConf  Seed_Random\n"}) {
    const auto line = text.find(key) + key.size();
    text.replace(line, text.find('\n', line) - line,
                 Format_IO::Write("(3f8.3,3i9,i13)", s.t_ini, s.anneal, s.accept, 0, 5, 1, s.seed));
  }
  fs::copy_file(Data_Dir / "annealing.int", "paste.int");
  Engine_Test::Write_Text_File("paste.pcr", text);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "paste", "paste", "paste_run"}, true), 0)
      << Log_Tail("paste_run.log");
  // (positions written with five decimals).
  EXPECT_NEAR(Listed_Solutions("paste.out").at(0), costs[0], 5e-3);

  s.seed = 5;
  ASSERT_EQ(Run("other", s), 0) << Log_Tail("other_run.log");
  EXPECT_LT(Listed_Solutions("other.out").at(0), 3.0);
  EXPECT_LT(Structure_Deviation(Solution_Atoms("other1.so")), 0.02);
  EXPECT_NE(Engine_Test::Read_Lines("other.cfg"), Engine_Test::Read_Lines("first/sa.cfg"));
}

}  // namespace

namespace {

// RF2 (per cent) of a structure against the observed intensities of the
// data file, the scale fitted as the search does (sum Fo / sum Ic), summed
// here directly in double precision: the four operators of P 21/c and the
// scattering lengths of the reference script.  Without `fitted` the scale
// is 1 (a run that does not rescale).
double Recomputed_Rf2(const std::map<std::string, std::array<double, 3>>& atoms, bool fitted = true) {
  const std::map<std::string, double> b = {{"Fe1", 0.945}, {"O1", 0.5803}, {"Mn1", -0.373}};
  const std::map<std::string, double> biso = {{"Fe1", 0.5}, {"O1", 0.6}, {"Mn1", 1.1}};
  const double pi = 3.141592653589793;
  const double beta = 104.5 * pi / 180;
  const double a = 7.2, bb = 9.1, c = 10.3;
  std::vector<double> fo, ic;
  const auto lines = Engine_Test::Read_Lines(Data_Dir / "annealing.int");
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::istringstream w(lines[i]);
    int h, k, l;
    double f, sigma;
    w >> h >> k >> l >> f >> sigma;
    const double sb = std::sin(beta), cb = std::cos(beta);
    const double inv_d2 = (h * h / (a * a) + k * k * sb * sb / (bb * bb) + l * l / (c * c) -
                           2.0 * h * l * cb / (a * c)) /
                          (sb * sb);
    const double s2 = inv_d2 / 4;
    std::complex<double> F = 0;
    for (const auto& [label, x] : atoms) {
      const double t = b.at(label) * std::exp(-biso.at(label) * s2);
      const double ops[4][3] = {{x[0], x[1], x[2]},
                                {-x[0], x[1] + 0.5, -x[2] + 0.5},
                                {-x[0], -x[1], -x[2]},
                                {x[0], -x[1] + 0.5, x[2] + 0.5}};
      for (const auto& p : ops) F += t * std::polar(1.0, 2 * pi * (h * p[0] + k * p[1] + l * p[2]));
    }
    fo.push_back(f);
    ic.push_back(std::norm(F));
  }
  double so = 0, sc = 0, num = 0;
  for (std::size_t i = 0; i < fo.size(); ++i) so += fo[i], sc += ic[i];
  const double k = fitted ? so / sc : 1.0;
  for (std::size_t i = 0; i < fo.size(); ++i) num += std::abs(fo[i] - k * ic[i]);
  return 100 * num / so;
}

// The values after a screen text in the run's log.
std::vector<double> Logged_Values(const std::string& log, const std::string& text) {
  std::vector<double> out;
  for (const std::string& l : Engine_Test::Read_Lines(log))
    if (const auto at = l.find(text); at != std::string::npos)
      out.push_back(std::stod(l.substr(at + text.size())));
  return out;
}

bool Logged(const std::string& log, const std::string& text) {
  for (const std::string& l : Engine_Test::Read_Lines(log))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(Search_Runs, MonteCarloKeepsItsBestConfigurationsInOrderAndScoresTheBestOnAll) {
  Search s;
  s.cry = 2;
  s.searched = 3;  // Fe1 alone, O1 and Mn1 at their places
  s.cycles = 2000;
  s.nsolu = 4;
  s.num_ref = 120;
  s.starts[0] = {0.5f, 0.5f, 0.5f};
  ASSERT_EQ(Run("mc", s), 0) << Log_Tail("mc_run.log");
  const auto costs = Listed_Solutions("mc.out");
  ASSERT_EQ(costs.size(), 4u);
  EXPECT_TRUE(std::is_sorted(costs.begin(), costs.end()));
  EXPECT_TRUE(Logged("mc_run.log", "**** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****"));
  const auto all = Logged_Values("mc_run.log", " => RF2-Factor for the best solution (all reflections): ");
  ASSERT_EQ(all.size(), 1u);
  const auto best = Solution_Atoms("mc1.so");
  EXPECT_NEAR(all[0], Recomputed_Rf2(best), 2e-3 * all[0] + 2e-3);
  // The control file written carries the best configuration and the
  // compared count.
  EXPECT_EQ(Solution_Atoms("mc.pcr").at("Fe1"), best.at("Fe1"));

  // The grid title, no draws and no search line (so no rescaling): the
  // final pass scores the structure as read.
  s.cry = -2;
  s.starts[0] = Atoms[0].x;
  ASSERT_EQ(Run("grid", s, true), 0) << Log_Tail("grid_run.log");
  EXPECT_TRUE(Logged("grid_run.log", "**** GRID SEARCH FOR STARTING CONFIGURATION ****"));
  const auto grid = Logged_Values("grid_run.log", " => RF2-Factor for the best solution (all reflections): ");
  ASSERT_EQ(grid.size(), 1u);
  EXPECT_NEAR(grid[0], Recomputed_Rf2(Solution_Atoms("grid.pcr"), false), 2e-3 * grid[0]);
  EXPECT_FALSE(fs::exists("grid1.so"));
  EXPECT_NEAR(Solution_Atoms("grid.pcr").at("Fe1")[0], Atoms[0].x[0], 1e-5);
}

// The structure as two phases on the first 20 reflections of the data (each
// phase reads the pattern's file), the first varying x y z of its Fe1, the
// second x y of its own: the reduced chi^2 of each phase divides by its
// observations less the parameters it varies, as the run's closing
// agreement of the phase does, not by the five of the whole search.
TEST_F(Search_Runs, TheChiSquaredOfEachPhaseCountsTheParametersItVaries) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  Search s;
  s.searched = 3;
  s.init_conf = 1;
  s.num_temps = 0;
  s.accept = -0.001f;  // the cost is chi^2
  s.starts[0] = {0.45f, 0.15f, 0.25f};
  std::string t = Control_File(s, Single_Pattern_Head(s));
  const std::string job = "   1   0   1   0   0   0   0   0   0   0   0   0   0   3   3";
  ASSERT_NE(t.find(job), std::string::npos);
  t.replace(t.find(job), job.size(),
            "   1   0   2   0   0   0   0   0   0   0   0   0   0   5   3");
  const auto from = t.find("!  Data for PHASE number:   1"), to = t.find("! Limits");
  std::string second = t.substr(from, to - from);
  second.replace(second.find("number:   1"), 11, "number:   2");
  const std::string fe_codes = "    11.00    21.00    31.00";
  ASSERT_NE(second.find(fe_codes), std::string::npos);
  second.replace(second.find(fe_codes), fe_codes.size(), "    41.00    51.00     0.00");
  t.insert(to, second);
  const auto limits_end = t.find("! T_ini");
  t.insert(limits_end, f("(i4,3f12.4,i4,2x,a)", 4, 0.0f, 1.0f, 0.1f, 1, "X_Fe1_2") + "\n" +
                           f("(i4,3f12.4,i4,2x,a)", 5, 0.0f, 1.0f, 0.1f, 1, "Y_Fe1_2") + "\n");
  const auto data = Engine_Test::Read_Lines(Data_Dir / "annealing.int");
  ASSERT_GT(data.size(), 23u);
  std::string first_20;
  for (std::size_t i = 0; i < 23; ++i) first_20 += data[i] + "\n";
  Engine_Test::Write_Text_File("chi.pcr", t);
  Engine_Test::Write_Text_File("chi.int", first_20);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "chi", "chi", "chi_run"}, true), 0)
      << Log_Tail("chi_run.log");
  const auto initial = Logged_Values("chi.out", " => Initial configuration cost: ");
  const auto closing = Logged_Values("chi.out", " =>    Chi2(Intens): ");
  ASSERT_EQ(initial.size(), 2u) << Log_Tail("chi_run.log");
  ASSERT_EQ(closing.size(), 2u) << Log_Tail("chi_run.log");
  // (the closing value is listed with three digits).
  for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(initial[k], closing[k], 6e-3 * closing[k]) << k;
}

}  // namespace

namespace {

struct Bad_Input {
  std::string name;
  Search search;
  int status;
  std::string message;
  // The line of the listing and the summary before a stop of the run's
  // set-up; empty for a fault of the control file, which names its line.
  std::string listed;
};

TEST_F(Search_Runs, BadSearchSettingsStopOrAreClampedWithTheirMessage) {
  const auto with = [](auto change) {
    Search s;
    s.num_temps = 2;
    change(s);
    return s;
  };
  const std::vector<Bad_Input> cases = {
      {"sa_cool", with([](Search& s) { s.anneal = 0.0f; }), 1,
       "The cooling factor Anneal of simulated annealing must be above 0"},
      {"sa_ncyc", with([](Search& s) { s.cycles = 5; }), 1,
       "NCyclM of simulated annealing must be above NumThCyc"},
      {"sa_none", with([](Search& s) { s.searched = 0; }), 1,
       "Simulated Annealing for 0 parameters???",
       " => Simulated Annealing for a number of   0 parameters"},
      {"mc_none", with([](Search& s) { s.cry = 2, s.searched = 0; }), 1,
       "Montecarlo search for 0 parameters???",
       " => Montecarlo search for a number of   0 parameters"},
      {"sa_many", with([](Search& s) { s.nsolu = 12; }), 0, " => Nsolu =    12 is above the 10"},
  };
  for (const Bad_Input& c : cases) {
    EXPECT_EQ(Run(c.name, c.search), c.status) << c.name << Log_Tail(c.name + "_run.log");
    EXPECT_TRUE(Logged(c.name + "_run.log", c.message)) << c.name << Log_Tail(c.name + "_run.log");
    if (!c.listed.empty()) {
      EXPECT_TRUE(Logged(c.name + ".out", c.listed)) << c.name;
      EXPECT_TRUE(Logged(c.name + ".sum", c.listed)) << c.name;
    } else if (c.status != 0) {
      EXPECT_TRUE(Logged(c.name + "_run.log", " => Please check your input file at line:")) << c.name;
    }
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(c.name + ".anl")) << c.name;
      EXPECT_FALSE(fs::exists(c.name + "1.so")) << c.name;
    }
  }
  // A Monte Carlo search that keeps no solution leaves the structure as it
  // was read.
  Search none = with([](Search& s) { s.nsolu = 0; });
  none.cry = 2;
  ASSERT_EQ(Run("mc_keep_none", none), 0) << Log_Tail("mc_keep_none_run.log");
  EXPECT_LT(Structure_Deviation(Solution_Atoms("mc_keep_none.pcr")), 1e-5);
  EXPECT_FALSE(fs::exists("mc_keep_none1.so"));
  // The annealing keeps its best configuration all the same: the walk of
  // the same seed that keeps one solution ends in the same structure.
  none.cry = 3;
  Search one = none;
  one.nsolu = 1;
  ASSERT_EQ(Run("sa_keep_none", none), 0) << Log_Tail("sa_keep_none_run.log");
  ASSERT_EQ(Run("sa_keep_one", one), 0) << Log_Tail("sa_keep_one_run.log");
  EXPECT_FALSE(fs::exists("sa_keep_none1.so"));
  const auto best = Solution_Atoms("sa_keep_one1.so");
  EXPECT_GT(Structure_Deviation(best), 1e-3) << "a walk that ends where it started";
  EXPECT_EQ(Solution_Atoms("sa_keep_none.pcr"), best);
  EXPECT_EQ(Solution_Atoms("sa_keep_one.pcr"), best);
  // Ten solutions kept, nine files (the digits 9 down to 1).
  EXPECT_TRUE(fs::exists("sa_many9.so"));
  EXPECT_FALSE(fs::exists("sa_many10.so"));
  EXPECT_EQ(Listed_Solutions("sa_many.out").size(), 10u);
}

}  // namespace

namespace {

// Golden files of a short walk (two temperatures of six cycles); set
// ORBX_WRITE_GOLDEN to write them anew.
TEST_F(Search_Runs, TheAnnealingFilesAndTheCycleSceneAsWritten) {
  Search s;
  s.num_temps = 2;
  s.cycles = 6;
  s.nsolu = 2;
  s.ls2 = 5;
  s.starts = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
  ASSERT_EQ(Run("short", s), 0) << Log_Tail("short_run.log");
  for (const char* ext : {".anl", ".cfg", "1.so"}) {
    const fs::path golden = Data_Dir / (std::string("golden_short") + ext);
    if (std::getenv("ORBX_WRITE_GOLDEN")) fs::copy_file("short" + std::string(ext), golden, fs::copy_options::overwrite_existing);
    EXPECT_EQ(Engine_Test::Read_Lines("short" + std::string(ext)), Engine_Test::Read_Lines(golden)) << ext;
  }
  // The scene of the last cycle holds the configuration of the last line
  // of the configuration file.
  Scene_File::Scene scene;
  std::string error;
  ASSERT_TRUE(Scene_File::Read_Scene_File("simann.vtl", scene, error)) << error;
  ASSERT_EQ(scene.atoms.size(), 3u);
  const auto cfg = Engine_Test::Read_Lines("short.cfg");
  std::istringstream last(cfg.back());
  double nt, t, e;
  last >> nt >> t >> e;
  for (const Scene_File::Scene_Atom& a : scene.atoms)
    for (int c = 0; c < 3; ++c) {
      double x = 0;
      last >> x;
      EXPECT_NEAR(a.x[static_cast<std::size_t>(c)], x, 1e-4) << a.label;
    }
}

// A write-protected cycle scene of an older run is kept, also when the run
// is the super-user's, whom the system lets write any file: the walk goes
// on without its scene.
TEST_F(Search_Runs, AWriteProtectedCycleSceneIsKept) {
  Search s;
  s.num_temps = 2;
  s.cycles = 6;
  s.nsolu = 2;
  s.ls2 = 5;
  s.starts = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
  { std::ofstream("simann.vtl") << "the scene of an older run\n"; }
  fs::permissions("simann.vtl", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(Run("kept", s), 0) << Log_Tail("kept_run.log");
  EXPECT_EQ(Engine_Test::Read_Lines("simann.vtl"),
            std::vector<std::string>{"the scene of an older run"});
  fs::permissions("simann.vtl", fs::perms::owner_write, fs::perm_options::add);
}

// A directory where a file of the search goes: the run stops when it opens
// that file, naming it (for the annealing files before any walk), leaves
// none of the search's other files and keeps the directory.
TEST_F(Search_Runs, AFileOfTheSearchThatCannotBeOpenedStopsTheRunThere) {
  struct Case {
    std::string code, file;
    int ls2;
    bool before_walk;
  };
  const Case cases[] = {{"in_anl", "in_anl.anl", 0, true},
                        {"in_cfg", "in_cfg.cfg", 0, true},
                        {"in_snl", "in_snl.snl", 6, true},
                        {"in_so", "in_so1.so", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Search s;
    s.num_temps = 2;
    s.cycles = 6;
    s.ls2 = c.ls2;
    fs::create_directory(c.file);
    EXPECT_EQ(Run(c.code, s), 1) << Log_Tail(c.code + "_run.log");
    EXPECT_TRUE(Logged(c.code + "_run.log", " => Error opening file: " + c.file +
                                                " Cannot write file '" + c.file +
                                                "': Is a directory"))
        << Log_Tail(c.code + "_run.log");
    EXPECT_EQ(Logged(c.code + "_run.log", " => Initial configuration cost:"), !c.before_walk);
    EXPECT_TRUE(fs::is_directory(c.file));
    for (const char* ext : {".anl", ".cfg", "1.so"})
      EXPECT_FALSE(fs::is_regular_file(c.code + ext)) << ext;
  }
}

}  // namespace

namespace {

// A simulation run (Cry 4) of the same phase: its reflections generated
// and their intensities calculated from the searches' cache, whose
// agreement with the least-squares calculation the unit tests show.
TEST_F(Search_Runs, ASimulationRunCalculatesTheSingleCrystalIntensities) {
  Search s;
  s.cry = 4;
  s.searched = 0;
  ASSERT_EQ(Run("simulation", s), 0) << Log_Tail("simulation_run.log");
  EXPECT_TRUE(Logged("simulation_run.log", " Simulation of single crystal intensities"));
  EXPECT_FALSE(Logged("simulation.out", "The final number of reflections is:            0"));
}

}  // namespace

namespace {

// A rigid hexagon of carbon atoms searched on its centre and orientation
// (six search parameters): the control file of a rigid-body phase.
std::string Rigid_Control_File(const Search& s, const std::array<float, 6>& start) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  Search head = s;
  head.searched = 6;
  std::string t = Single_Pattern_Head(head);
  t = t.substr(0, t.find("!Nat Dis Ang"));
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   6   0   0 0.0 0.0 1.0   4   4   0   0   0        0.000   0   0   0\n!\n";
  t += "P 21/c                   <--Space group symbol\n";
  t += "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n";
  t += "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND\n";
  const double pi = 3.141592653589793;
  // start: theta, phi, X0, Y0, Z0, chi
  for (int j = 0; j < 6; ++j) {
    t += f("(a6,1x,a4,2x,8f9.5,a)", "C" + std::to_string(j + 1), "C", 0.0f, 0.0f, 0.0f, 1.2f, 1.0f,
           j == 0 ? 1.0f : 0.0f, j == 0 ? start[0] : 0.0f, j == 0 ? start[1] : 0.0f, "   0\n");
    t += f("(8x,8f9.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, j == 0 ? 11.0f : 0.0f, j == 0 ? 21.0f : 0.0f) +
         "\n";
    const float d = 1.39f, theta = static_cast<float>(pi / 2), phi = static_cast<float>(pi / 3 * j);
    if (j == 0) {
      t += f("(2x,8f9.5,a)", d, theta, phi, start[2], start[3], start[4], start[5], 0.0f, "   0    0\n");
      t += f("(8x,7f9.2)", 0.0f, 0.0f, 0.0f, 31.0f, 41.0f, 51.0f, 61.0f) + "\n";
    } else {
      t += f("(2x,8f9.5)", d, theta, phi, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f) + "\n";
      t += f("(8x,7f9.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f) + "\n";
    }
  }
  std::string body = Control_File(s, "");
  body = body.substr(body.find("!-------> Profile"));
  // The limits: theta, phi, the centre, chi.
  const auto limits = body.find("! Limits for selected parameters");
  const auto after = body.find("! T_ini");
  std::string lim = "! Limits for selected parameters (+ steps & BoundCond for SA):\n";
  const char* names[6] = {"Theta_C1", "Phi_C1", "X0_C1", "Y0_C1", "Z0_C1", "Chi_C1"};
  const float hi[6] = {static_cast<float>(pi), static_cast<float>(2 * pi), 1, 1, 1, static_cast<float>(2 * pi)};
  for (int p = 1; p <= 6; ++p)
    lim += f("(i4,3f12.4,i4,2x,a)", p, 0.0f, hi[p - 1], 0.1f, 1, names[p - 1]) + "\n";
  return t + body.substr(0, limits) + lim + body.substr(after);
}

// Every found atom near a generating position (any of the ring's atoms,
// which the hexagon's own symmetry permutes) at the best origin choice.
double Ring_Deviation(const std::map<std::string, std::array<double, 3>>& found) {
  Truth t;
  std::ifstream in(Data_Dir / "rigid_body_truth.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag, label;
    std::array<double, 3> v{};
    w >> tag;
    if (tag == "origin") {
      t.orbits.emplace_back();
    } else if (tag == "orbit") {
      w >> label >> v[0] >> v[1] >> v[2];
      t.orbits.back()["ring"].push_back(v);
    }
  }
  double best = 1.0;
  for (const auto& o : t.orbits) {
    double worst = found.empty() ? 1.0 : 0.0;
    for (const auto& [label, x] : found) {
      double nearest = 1.0;
      for (const auto& p : o.at("ring")) nearest = std::min(nearest, Periodic_Distance(x, p));
      worst = std::max(worst, nearest);
    }
    best = std::min(best, worst);
  }
  return best;
}

std::map<std::string, std::array<double, 3>> Ring_Atoms(const std::string& file) {
  std::map<std::string, std::array<double, 3>> out;
  for (const std::string& l : Engine_Test::Read_Lines(file))
    for (int j = 1; j <= 6; ++j)
      if (l.rfind("C" + std::to_string(j) + " ", 0) == 0) {
        std::istringstream w(l.substr(7));
        std::string typ;
        std::array<double, 3> x{};
        w >> typ >> x[0] >> x[1] >> x[2];
        out["C" + std::to_string(j)] = x;
      }
  return out;
}

TEST_F(Search_Runs, ARigidBodyIsScoredAtItsGeneratingValuesAndFoundFromRandomStarts) {
  fs::copy_file(Data_Dir / "rigid_body.int", "ring.int");
  Search s;
  s.init_conf = 1;
  s.num_temps = 0;
  Engine_Test::Write_Text_File("ring.pcr", Rigid_Control_File(s, {0.6f, 0.9f, 0.21f, 0.33f, 0.41f, 0.3f}));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "ring", "ring", "ring_run"}, true), 0)
      << Log_Tail("ring_run.log");
  ASSERT_FALSE(Listed_Solutions("ring.out").empty());
  EXPECT_LT(Listed_Solutions("ring.out")[0], 0.05);
  EXPECT_LT(Ring_Deviation(Ring_Atoms("ring1.so")), 1e-4);

  s.init_conf = 0;
  s.num_temps = 120;
  fs::copy_file(Data_Dir / "rigid_body.int", "ring_sa.int");
  Engine_Test::Write_Text_File("ring_sa.pcr", Rigid_Control_File(s, {1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f}));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "ring_sa", "ring_sa", "ring_sa_run"}, true), 0)
      << Log_Tail("ring_sa_run.log");
  EXPECT_LT(Listed_Solutions("ring_sa.out").at(0), 3.0);
  EXPECT_LT(Ring_Deviation(Ring_Atoms("ring_sa1.so")), 0.02);
}

// The hexagon with its head's angles in degrees (DEG 1) and limits given
// out of the order of their parameters, under the names of the rigid-body
// angles: each angle's limits and step go to radians under its own name,
// once, and the rewritten control file gives them back as they were.
TEST_F(Search_Runs, TheRigidBodyAngleLimitsOutOfOrderEachGoToRadiansUnderTheirOwnName) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  Search s;
  s.init_conf = 1;
  s.num_temps = 0;
  std::string t = Rigid_Control_File(s, {34.0f, 52.0f, 0.21f, 0.33f, 0.41f, 17.0f});
  const auto head = t.find("   0    0\n");
  ASSERT_NE(head, std::string::npos);
  t.replace(head, 10, "   1    0\n");
  struct Limit {
    int p;
    float low, high, step;
    const char* name;
  };
  // The centre's x first, then theta and phi, so that no angle's entry
  // has its parameter's number; the second theta entry shares the limits
  // of the first.
  const Limit limits[] = {
      {3, 0.0f, 1.0f, 0.1f, "X_RGB_C1"},    {1, 0.0f, 180.0f, 10.0f, "ThRGB_C1"},
      {2, 0.0f, 360.0f, 20.0f, "PhRGB_C1"}, {4, 0.0f, 1.0f, 0.1f, "Y_RGB_C1"},
      {5, 0.0f, 1.0f, 0.1f, "Z_RGB_C1"},    {6, 0.0f, 360.0f, 30.0f, "ChRGB_C1"},
      {1, 0.0f, 180.0f, 5.0f, "ThRGB_C1"}};
  std::vector<std::string> block;
  for (const Limit& l : limits)
    block.push_back(f("(i4,3f12.4,i4,2x,a)", l.p, l.low, l.high, l.step, 1, l.name));
  const auto from = t.find("\n", t.find("! Limits for selected parameters")) + 1;
  const auto to = t.find("! T_ini");
  std::string text;
  for (const std::string& l : block) text += l + "\n";
  t.replace(from, to - from, text);
  // Nre: seven entries.
  const auto nre = t.find("   6   3   0   0   0   0\n");
  ASSERT_NE(nre, std::string::npos);
  t.replace(nre, 4, "   7");
  fs::copy_file(Data_Dir / "rigid_body.int", "angles.int");
  Engine_Test::Write_Text_File("angles.pcr", t);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "angles", "angles", "angles_run"}, true), 0)
      << Log_Tail("angles_run.log");
  const std::string prefix = std::string(15, ' ') + "Limits and step for Simulated Annealing: ";
  std::vector<std::string> converted;
  for (const std::string& l : Engine_Test::Read_Lines("angles.out"))
    if (l.rfind(prefix, 0) == 0) converted.push_back(l.substr(prefix.size()));
  EXPECT_EQ(converted, (std::vector<std::string>{"ThRGB_C1    0.0000    3.1416    0.1745",
                                                 "PhRGB_C1    0.0000    6.2832    0.3491",
                                                 "ChRGB_C1    0.0000    6.2832    0.5236",
                                                 "ThRGB_C1    0.0000    3.1416    0.0873"}));
  const std::vector<std::string> rewritten = Engine_Test::Read_Lines("angles.pcr");
  const auto at = std::find_if(rewritten.begin(), rewritten.end(), [](const std::string& l) {
    return l.rfind("! Limits for selected parameters", 0) == 0;
  });
  ASSERT_GE(rewritten.end() - at, static_cast<std::ptrdiff_t>(block.size()) + 1);
  // The limits and names as given (the steps are the search's own by the
  // end of it).
  const auto without_step = [](const std::string& l) { return l.substr(0, 28) + l.substr(40); };
  for (std::size_t k = 0; k < block.size(); ++k)
    EXPECT_EQ(without_step(*(at + 1 + static_cast<std::ptrdiff_t>(k))), without_step(block[k]));
}


// The internal angle of a further atom of the group is searched in radians
// under the name the run gives it ("PhiIn_C2"): the rewritten file holds
// (here further.new: Pcr 2) its limits in degrees again, as given, so that
// the next run starts from
// the same range.
TEST_F(Search_Runs, AFurtherAtomsAngleLimitsAreWrittenBackInDegrees) {
  fs::copy_file(Data_Dir / "rigid_further_atom.pcr", "further.pcr");
  fs::copy_file(Data_Dir / "rigid_further_atom.int", "further.int");
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "further", "further", "further_run"}, true),
            0)
      << Log_Tail("further_run.log");
  std::vector<std::string> limits;
  for (const std::string& l : Engine_Test::Read_Lines("further.new"))
    if (l.size() > 40 && (l.ends_with("_C1") || l.ends_with("_C2")))
      limits.push_back(l.substr(0, 28) + l.substr(40));
  // The steps are the search's own by the end of it.
  EXPECT_EQ(limits, (std::vector<std::string>{"   1      0.0000    180.0000   1  ThRGB_C1",
                                              "   2      0.0000    360.0000   1  PhRGB_C1",
                                              "   3     10.0000    350.0000   1  ChRGB_C1",
                                              "   4      0.0000    360.0000   1  PhiIn_C2"}));
}
}  // namespace

namespace {

// The movie of a walk (Ls2 6): a header, then one frame per cycle of every
// atom's orbit, the labels in the first frame only.
TEST_F(Search_Runs, TheAnnealingMovieHoldsAFramePerCycle) {
  Search s;
  s.num_temps = 2;
  s.cycles = 6;
  s.ls2 = 6;
  ASSERT_EQ(Run("movie", s), 0) << Log_Tail("movie_run.log");
  const auto l = Engine_Test::Read_Lines("movie.snl");
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[0], "   Kestrano Simulated Annealing for:  Search for three atoms in P 21/c, neutrons");
  EXPECT_EQ(l[1], "NFRAMES   12");
  // The single-precision cell with seven decimals.
  EXPECT_EQ(l[2], "CELL    7.1999998   9.1000004  10.3000002  90.0000000 104.5000000  90.0000000");
  EXPECT_EQ(l[3], "LATT P");
  EXPECT_EQ(l[4], "Crystal Structure ");
  // 12 frames of 3 atoms x 4 positions, each after a line of three blanks.
  ASSERT_EQ(l.size(), 5u + 12u * 13u);
  for (int f = 0; f < 12; ++f) {
    EXPECT_EQ(l[5 + 13 * static_cast<std::size_t>(f)], "   ") << f;
    const std::string& first = l[6 + 13 * static_cast<std::size_t>(f)];
    EXPECT_EQ(first.substr(52), f == 0 ? "FE    Fe1       " : std::string(16, ' ')) << f;
  }
  // The positions of a frame are the orbit of its first: x, then -x+... of P 21/c.
  std::istringstream a(l[6].substr(0, 42)), b(l[7].substr(0, 42));
  double x1, y1, z1, x2, y2, z2;
  a >> x1 >> y1 >> z1;
  b >> x2 >> y2 >> z2;
  EXPECT_NEAR(std::fmod(x1 + x2, 1.0), 0.0, 1e-6);
  EXPECT_NEAR(std::fmod(y2 - y1 + 1.5, 1.0), 0.0, 1e-6);
}

}  // namespace

namespace {

// Clusters of two neighbouring reflections of the data file as the
// profile-intensity file of a profile-matching run would give them (no
// writer of that file exists yet): the sum of their observations, unit
// factors, the first reflection's number as position.
void Write_Cluster_File(const std::string& name) {
  const auto lines = Engine_Test::Read_Lines(Data_Dir / "annealing.int");
  std::vector<double> fo;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::istringstream w(lines[i]);
    int h, k, l;
    double f;
    w >> h >> k >> l >> f;
    fo.push_back(f);
  }
  const int n = static_cast<int>(fo.size()) / 2;
  std::string t = "Clusters of two reflections\n";
  t += Format_IO::Write("(2i4)", n, 2 * n) + "\n";
  t += "!   i  j  first  last    yobs   sigma2   ycal   backg  position\n!\n";
  for (int c = 0; c < n; ++c) {
    const double y = fo[static_cast<std::size_t>(2 * c)] + fo[static_cast<std::size_t>(2 * c + 1)];
    t += Format_IO::Write("(2i4,2i5,5f12.4)", c + 1, c + 1, 2 * c + 1, 2 * c + 2, static_cast<float>(y), 4.0f,
                          0.0f, 1.0f, static_cast<float>(2 * c + 1)) +
         "\n";
    t += Format_IO::Write("(24x,2f12.4)", 1.0f, 1.0f) + "\n";
  }
  Engine_Test::Write_Text_File(name, t);
}

TEST_F(Search_Runs, ClustersOfPowderReflectionsAreScoredAndSearched) {
  Search s;
  s.ipr = -1;
  s.init_conf = 1;
  s.num_temps = 0;
  Write_Cluster_File("clusters.spr");
  const int status = Run("clusters", s);
  ASSERT_EQ(status, 0) << Log_Tail("clusters_run.log");
  const auto costs = Listed_Solutions("clusters.out");
  ASSERT_FALSE(costs.empty());
  EXPECT_LT(costs[0], 0.05);
  // The observed and calculated profile of the best configuration: the
  // cluster's observation plus background, its calculated value plus
  // background, the background.
  const auto out = Engine_Test::Read_Lines("clusters.out");
  const auto at = std::find(out.begin(), out.end(),
                            "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
  ASSERT_NE(at, out.end());
  ASSERT_GT(at - out.begin(), 3);
  ASSERT_GT(out.end() - at, 5);
  // Two empty lines, the dashes, the title, the dashes, two empty lines.
  const std::string dashes(92, '-');
  EXPECT_EQ((std::vector<std::string>(at - 3, at + 4)),
            (std::vector<std::string>{"", "", dashes, *at, dashes, "", ""}));
  std::istringstream first(at[4]);
  double position, yo, yc, bk;
  first >> position >> yo >> yc >> bk;
  EXPECT_EQ(position, 1.0);
  EXPECT_EQ(bk, 1.0);
  EXPECT_NEAR(yc, yo, 0.01 * yo);
  // The block is the listing's alone: the summary goes on after the last
  // solution's values with its one empty line.
  const auto sum = Engine_Test::Read_Lines("clusters.sum");
  EXPECT_EQ(std::find(sum.begin(), sum.end(), dashes), sum.end());
  const auto last = std::find_if(sum.rbegin(), sum.rend(), [](const std::string& l) {
                      return l.rfind(" Sol#:", 0) == 0;
                    }).base();
  ASSERT_GT(sum.end() - last, 7);
  EXPECT_EQ(last[6], "");
  EXPECT_NE(last[7], "");

  s.init_conf = 0;
  s.num_temps = 120;
  s.starts = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
  Write_Cluster_File("cluster_sa.spr");
  ASSERT_EQ(Run("cluster_sa", s), 0) << Log_Tail("cluster_sa_run.log");
  EXPECT_LT(Listed_Solutions("cluster_sa.out").at(0), 3.0);
  EXPECT_LT(Structure_Deviation(Solution_Atoms("cluster_sa1.so")), 0.02);
}

}  // namespace

namespace {

// The nuclear and magnetic phase of the single-crystal runs (Mn at the
// origin with its moment, O at the centre, k = (0, 0, 1/2); data of
// tools/observed_data/make_sxtal_magnetic_run.py): the moment searched on
// its three components from a random start.
// Job type 10 searches the moment on its three components; job type -10
// on its two angles at the known modulus (spherical components, degrees).
// Job type -1: Mn alone as a magnetic phase on the satellites, its moment
// searched on its two angles.
std::string Moment_Control_File(int jbt, int ls2 = 0, int cry = 3) {
  Search s;
  s.cry = cry;
  s.searched = jbt > 0 ? 3 : 2;
  s.num_temps = 80;
  s.ls2 = ls2;
  const bool alone = std::abs(jbt) == 1;
  std::string head = Single_Pattern_Head(s);
  head = head.substr(0, head.find("!  Data for PHASE number:"));
  std::string t = head + "!  Data for PHASE number:   1\nMn and O, k = (0,0,1/2)\n!\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += Format_IO::Write("(a,i4,a)", alone ? "   1   0   0 0.0 0.0 1.0" : "   2   0   0 0.0 0.0 1.0", jbt,
                        "   4   1   0   0        0.000   1   0   0\n!\n");
  t += "P -1                     <--Space group symbol for hkl generation\n";
  t += "!Nsym Cen Laue MagMat\n   1   1   1   1\n";
  t += "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n";
  t += "   1   0   0   0   1   0   0   0   1    0.000000\n";
  t += "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n";
  if (alone) {
    // The magnetic layout: the moment (modulus, phi, theta) on the atom's line.
    t += "Mn   MMN2  1  0   0.00000  0.00000  0.00000  0.30000  1.00000   3.3481  90.0000  90.0000\n";
    t += "                   0.00     0.00     0.00     0.00     0.00     0.00    11.00    21.00\n";
    t += "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n";
    t += "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  } else {
    t += "Mn   MMN2  1  0   0.00000  0.00000  0.00000  0.30000  1.00000   1   0\n";
    t += "                   0.00     0.00     0.00     0.00     0.00\n";
  }
  if (alone) {
  } else if (jbt > 0) {
    t += "   1.0000   1.0000   1.0000   0.0000   0.0000   0.0000   0.0000\n";
    t += "    11.00    21.00    31.00     0.00     0.00     0.00     0.00\n";
  } else {
    t += "   3.3481  90.0000  90.0000   0.0000   0.0000   0.0000   0.0000\n";
    t += "     0.00    11.00    21.00     0.00     0.00     0.00     0.00\n";
  }
  if (!alone) {
    t += "O    O     0  0   0.50000  0.50000  0.50000  0.50000  1.00000   0   0\n";
    t += "                   0.00     0.00     0.00     0.00     0.00\n";
  }
  std::string body = Control_File(s, "");
  body = body.substr(body.find("!-------> Profile"));
  body.replace(body.find("   7.200000   9.100000  10.300000  90.000000 104.500000  90.000000"), 66,
               "   4.200000   4.600000   5.100000  90.000000  90.000000  90.000000");
  const auto limits = body.find("! Limits for selected parameters"),
             after = body.find(cry == 2 ? "! Nconfg" : "! T_ini");
  std::string lim = "! Limits for selected parameters (+ steps & BoundCond for SA):\n";
  if (jbt > 0) {
    const char* names[3] = {"Rx_Mn", "Ry_Mn", "Rz_Mn"};
    for (int p = 1; p <= 3; ++p)
      lim += Format_IO::Write("(i4,3f12.4,i4,2x,a)", p, -4.0f, 4.0f, 0.5f, 0, names[p - 1]) + "\n";
  } else {
    lim += Format_IO::Write("(i4,3f12.4,i4,2x,a)", 1, 0.0f, 360.0f, 20.0f, 1, "Rphi_Mn") + "\n";
    lim += Format_IO::Write("(i4,3f12.4,i4,2x,a)", 2, 0.0f, 180.0f, 20.0f, 0, "Rthe_Mn") + "\n";
  }
  body = body.substr(0, limits) + lim + body.substr(after);
  const auto search = body.find("! Limits for selected parameters");
  body.insert(search, "! Propagation vectors:\n   0.0000000   0.0000000   0.5000000           Propagation Vector  1\n"
                      "    0.000000    0.000000    0.000000\n");
  return t + body;
}

TEST_F(Search_Runs, AMagneticPhaseIsSearchedOnItsMoment) {
  const fs::path data = fs::path(ORBX_TEST_DATA_DIR) / ".." / ".." / "console" / "tests" / "data" /
                        "sxtal" / "magnetic.int";
  const double truth[3] = {2.8, 0.9, 1.6};
  for (const int jbt : {10, -10}) {
    const std::string code = jbt > 0 ? "moment" : "angles";
    fs::copy_file(data, code + ".int");
    Engine_Test::Write_Text_File(code + ".pcr", Moment_Control_File(jbt));
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true), 0)
        << Log_Tail(code + "_run.log");
    EXPECT_LT(Listed_Solutions(code + ".out").at(0), 8.0) << code;
    // The moment of the best solution, up to its sign.
    const auto lines = Engine_Test::Read_Lines(code + "1.so");
    const auto mn = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("Mn     MMN2", 0) == 0; });
    ASSERT_NE(mn, lines.end());
    std::istringstream w(mn[2]);
    double v[3];
    w >> v[0] >> v[1] >> v[2];
    double m[3] = {v[0], v[1], v[2]};
    if (jbt < 0) {
      const double d = 3.141592653589793 / 180;
      m[0] = v[0] * std::sin(v[2] * d) * std::cos(v[1] * d);
      m[1] = v[0] * std::sin(v[2] * d) * std::sin(v[1] * d);
      m[2] = v[0] * std::cos(v[2] * d);
    }
    const double sign = m[0] < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sign * m[i], truth[i], 0.15) << code << " " << i;
    // The operator with its magnetic matrix, as the control file has them.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   1   0   0   0   1   0   0   0   1    0.000000"),
              lines.end());
  }
  // The listing of the spherical moments along the cell axes.
  EXPECT_TRUE(Logged("angles.out", " => Crystallographic components of Fourier Coefficients of Magnetic Moments"));
}

// The magnetic atom alone as a phase of job type -1 on the satellites: the
// cost takes the cached magnetic form factors, the search finds the
// moment's direction from a random start, and the movie (Ls2 6) holds the
// phase's propagation vector, its operator lines once and a magnetic frame
// per cycle with the moment of the cycle.
TEST_F(Search_Runs, AMagneticPhaseAloneIsSearchedOnItsMomentAnglesWithItsFrames) {
  const fs::path data = fs::path(ORBX_TEST_DATA_DIR) / ".." / ".." / "console" / "tests" / "data" /
                        "sxtal" / "magnetic_sat.int";
  const std::string code = "alone";
  fs::copy_file(data, code + ".int");
  Engine_Test::Write_Text_File(code + ".pcr", Moment_Control_File(-1, 6));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true), 0)
      << Log_Tail(code + "_run.log");
  EXPECT_LT(Listed_Solutions(code + ".out").at(0), 8.0);
  const auto lines = Engine_Test::Read_Lines(code + "1.so");
  const auto mn = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("Mn     MMN2", 0) == 0; });
  ASSERT_NE(mn, lines.end());
  // Mag, Vek, x, y, z, B, occ, then the modulus, phi and theta.
  std::istringstream w(mn->substr(11));
  double v[10];
  for (double& x : v) w >> x;
  const double d = 3.141592653589793 / 180, r = v[7], phi = v[8] * d, theta = v[9] * d;
  const double m[3] = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                       r * std::cos(theta)};
  const double truth[3] = {2.8, 0.9, 1.6};
  const double sign = m[0] < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(sign * m[i], truth[i], 0.15) << i;

  const auto movie = Engine_Test::Read_Lines(code + ".snl");
  ASSERT_GT(movie.size(), 10u);
  EXPECT_NE(std::find(movie.begin(), movie.end(), "Magnetic Structure "), movie.end());
  EXPECT_NE(std::find(movie.begin(), movie.end(), "VECK   1"), movie.end());
  EXPECT_NE(std::find(movie.begin(), movie.end(), "Vk_1   0.00000  0.00000  0.50000"), movie.end());
  EXPECT_EQ(std::count(movie.begin(), movie.end(), "MULT   1  1"), 1);
  EXPECT_EQ(std::count(movie.begin(), movie.end(), "SYMM " + std::string("x,y,z") + std::string(45, ' ')), 1);
  // One frame per cycle: its count line, the atom and its Fourier component.
  int frames = 0;
  for (std::size_t i = 0; i + 2 < movie.size(); ++i) {
    if (movie[i] != "     1") continue;
    ++frames;
    ASSERT_TRUE(movie[i + 1].starts_with("ATOM Mn          0.00000     0.00000     0.00000     MMN2")) << movie[i + 1];
    ASSERT_TRUE(movie[i + 2].starts_with("Sk_j ")) << movie[i + 2];
    std::istringstream k(movie[i + 2].substr(5));
    double f[7];
    for (double& x : f) k >> x;
    EXPECT_NEAR(std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]), 3.3481, 2e-3) << i;
    EXPECT_EQ(f[3], 0.0);
  }
  EXPECT_GE(frames, 30);
}

// The moment of the same data from three basis functions along the axes,
// the second one starting imaginary: the switch moves of the search make it
// real again, the control file written at the end keeps the indicators of
// the best configuration and the coefficients give the moment.
std::string Basis_Control_File() {
  std::string t = Moment_Control_File(1);  // three search parameters
  const auto phase = t.find("!Nat Dis Ang"), atoms_end = t.find("!-------> Profile");
  std::string block = "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  block += "   1   0   0 0.0 0.0 1.0   1   4  -2   0   0        0.000   1   0   0\n!\n";
  block += "P -1                     <--Space group symbol\n";
  block += "!  Nsym   Cen  Laue Ireps N_Bas\n   1   1   1   1   3\n";
  block += "! Real(0)-Imaginary(1) indicator for Ci\n   0   1   0\n!\n";
  block += "SYMM x,y,z\nBASR  1 0 0  0 1 0  0 0 1\n";
  block += "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      C1      C2      C3\n";
  block += "Mn     MMN2  1  0  0.00000  0.00000  0.00000  0.30000  1.00000   1.000   1.000   1.000\n";
  block += "                   0.00     0.00     0.00     0.00     0.00    11.00    21.00    31.00\n";
  block += "                  0.000   0.000   0.000   0.00000 0.00000 0.00000  0.00000\n";
  block += "                   0.00    0.00    0.00      0.00    0.00    0.00     0.00\n";
  t = t.substr(0, phase) + block + t.substr(atoms_end);
  const auto limits = t.find("! Limits for selected parameters"), after = t.find("! T_ini");
  std::string lim = "! Limits for selected parameters (+ steps & BoundCond for SA):\n";
  const char* names[3] = {"C1_Mn", "C2_Mn", "C3_Mn"};
  for (int p = 1; p <= 3; ++p)
    lim += Format_IO::Write("(i4,3f12.4,i4,2x,a)", p, -4.0f, 4.0f, 0.5f, 0, names[p - 1]) + "\n";
  t = t.substr(0, limits) + lim + t.substr(after);
  t.replace(t.find("! ISwap     Var-Real/Imag\n       0       0\n"), 42,
            "! ISwap     Var-Real/Imag\n       0       1\n! Coefficients for Real/Imag switch\n       2\n");
  return t;
}

TEST_F(Search_Runs, TheSwitchMovesMakeAnImaginaryBasisCoefficientReal) {
  const fs::path data = fs::path(ORBX_TEST_DATA_DIR) / ".." / ".." / "console" / "tests" / "data" /
                        "sxtal" / "magnetic_sat.int";
  const std::string code = "basis";
  fs::copy_file(data, code + ".int");
  Engine_Test::Write_Text_File(code + ".pcr", Basis_Control_File());
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true), 0)
      << Log_Tail(code + "_run.log");
  EXPECT_LT(Listed_Solutions(code + ".out").at(0), 8.0);
  const auto pcr = Engine_Test::Read_Lines(code + ".pcr");
  const auto flags = std::find(pcr.begin(), pcr.end(), "! Real(0)-Imaginary(1) indicator for Ci");
  ASSERT_NE(flags, pcr.end());
  std::istringstream f(flags[1]);
  int k[3] = {-1, -1, -1};
  f >> k[0] >> k[1] >> k[2];
  EXPECT_EQ(k[0], 0);
  EXPECT_EQ(k[1], 0) << "the switched coefficient";
  EXPECT_EQ(k[2], 0);
  const auto mn =
      std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.rfind("Mn     MMN2", 0) == 0; });
  ASSERT_NE(mn, pcr.end());
  std::istringstream w(mn->substr(11));
  double v[10];
  for (double& x : v) w >> x;
  // The direction of the moment: its length trades with the scale, which
  // the search rescales at every evaluation.
  const double truth[3] = {2.8, 0.9, 1.6}, t = std::sqrt(2.8 * 2.8 + 0.9 * 0.9 + 1.6 * 1.6);
  const double r = std::sqrt(v[7] * v[7] + v[8] * v[8] + v[9] * v[9]);
  ASSERT_GT(r, 0.0);
  const double sign = v[7] < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(sign * v[7 + i] / r, truth[i] / t, 0.03) << i;
}

}  // namespace

namespace {

// A whole search run of `code` through the driver on the records R, in a
// directory of its own where `inputs` writes its control and data files:
// the files it leaves.
std::map<std::string, std::string> Search_Run_On(Data_Model::Engine_Records& R,
                                                 const std::string& code,
                                                 const std::function<void()>& inputs) {
  // The Monte Carlo search seeds its draws from the clock: the run is given
  // a seed after its set-up, that two runs draw alike.
  return Engine_Test::Whole_Run_On(R, code, inputs, [&R](Run_Driver::Run_Stage stage) {
    Data_Model::Global_Control& g = Data_Model::Global(R);
    if (stage == Run_Driver::Run_Stage::Set_Up && g.Seed_Words[1] == 0) g.Seed_Words.fill(7);
  });
}

// The magnetic intensity of every reflection a search compares is kept as
// the reflection's magnetic share (FF_Mag, where the engine keeps it for
// the agreement factors and listings) beside FF, by the annealing and by
// the Monte Carlo search alike: the moment alone (job type -1) on the
// satellites, whose intensity is all magnetic.  The shares are cleared at
// the end of the set-up and read when the search is done.
TEST_F(Search_Runs, TheSearchesKeepTheMagneticShareOfTheReflectionsTheyCompare) {
  const fs::path data = fs::path(ORBX_TEST_DATA_DIR) / ".." / ".." / "console" / "tests" / "data" /
                        "sxtal" / "magnetic_sat.int";
  for (const int cry : {3, 2}) {
    SCOPED_TRACE(cry);
    int compared = 0, magnetic = 0;
    Engine_Test::Whole_Run_On(
        Data_Model::Records(), "share",
        [&] {
          Engine_Test::Write_Text_File("share.pcr", Moment_Control_File(-1, 0, cry));
          fs::copy_file(data, "share.int");
        },
        [&](Run_Driver::Run_Stage stage) {
          Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
          const int top = Data_Model::Limits().MaxREFLT;
          const int n = Data_Model::Phase_Pattern(1, 1).Int_Stats.NREF_INT;
          for (int r = top; r > top - n; --r) {
            if (stage == Run_Driver::Run_Stage::Set_Up) A.FF_Mag(r, 1) = -5.0f;
            if (stage != Run_Driver::Run_Stage::Cycles || A.ICOD(r, 1) == 0) continue;
            ++compared;
            magnetic += A.FF(r, 1) > 0.0f;
            EXPECT_EQ(A.FF_Mag(r, 1), A.FF(r, 1)) << r;
          }
        });
    EXPECT_GT(compared, 10);
    EXPECT_GT(magnetic, compared / 2);
  }
}

// A search run through the driver on records of its own (a copy of the
// process's, which hold another model meanwhile) writes every file the same
// run writes on the process's records (listing, summary, control file,
// solution files, annealing files, scenes and movies), and leaves the
// process's records as they were: the annealing of atoms (with its cycle
// scene), of a rigid body, of powder clusters, of a magnetic moment with the
// switch moves of its basis coefficients, the movies of atoms and of a
// magnetic phase, and the Monte Carlo search.  What the program writes once
// (a movie's first frames: the atoms' labels, a phase's operator lines; a
// rigid body's atom file and the banner of its listing) is written by a run
// before the two compared.
TEST_F(Search_Runs, ASearchOnOtherRecordsWritesTheSameFilesAndLeavesTheProcesssRecordsAlone) {
  const fs::path sxtal = fs::path(ORBX_TEST_DATA_DIR) / ".." / ".." / "console" / "tests" / "data" / "sxtal";
  const auto files = [](const std::string& code, const std::string& pcr, const fs::path& data,
                        bool clusters = false) {
    return [=] {
      Engine_Test::Write_Text_File(code + ".pcr", pcr);
      fs::copy_file(data, code + ".int");
      if (clusters) Write_Cluster_File(code + ".spr");
    };
  };
  const auto search = [](auto change) {
    Search s;
    s.num_temps = 2;
    s.cycles = 6;
    s.nsolu = 2;
    s.starts = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
    change(s);
    return s;
  };
  const Search scene = search([](Search& s) { s.ls2 = 5; });
  const Search movie = search([](Search& s) { s.ls2 = 6; });
  const Search monte_carlo = search([](Search& s) {
    s.cry = 2;
    s.cycles = 300;
    s.nsolu = 3;
  });
  const Search clusters = search([](Search& s) { s.ipr = -1; });
  struct Case {
    std::string code;
    std::function<void()> inputs;
    bool once_per_program = false;
  };
  const fs::path annealing = Data_Dir / "annealing.int";
  const Case cases[] = {
      {"scene", files("scene", Control_File(scene, Single_Pattern_Head(scene)), annealing)},
      {"movie", files("movie", Control_File(movie, Single_Pattern_Head(movie)), annealing), true},
      {"mc", files("mc", Control_File(monte_carlo, Single_Pattern_Head(monte_carlo)), annealing)},
      {"ring",
       files("ring", Rigid_Control_File(search([](Search&) {}), {1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f}),
             Data_Dir / "rigid_body.int"),
       true},
      {"clusters",
       files("clusters", Control_File(clusters, Single_Pattern_Head(clusters)), annealing, true)},
      {"alone", files("alone", Moment_Control_File(-1, 6), sxtal / "magnetic_sat.int"), true},
      {"basis", files("basis", Basis_Control_File(), sxtal / "magnetic_sat.int")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    if (c.once_per_program) Search_Run_On(Data_Model::Records(), c.code, c.inputs);
    const auto on_process = Search_Run_On(Data_Model::Records(), c.code, c.inputs);
    ASSERT_TRUE(on_process.count(c.code + ".out"));
    ASSERT_TRUE(on_process.count(c.code + "1.so"));

    Engine_Test::Build_Model({});
    const auto held = std::make_unique<Data_Model::Engine_Records>(Data_Model::Records());
    const auto own = std::make_unique<Data_Model::Engine_Records>(Data_Model::Records());
    const auto on_own = Search_Run_On(*own, c.code, c.inputs);
    EXPECT_TRUE(Data_Model::Records() == *held);
    EXPECT_FALSE(*own == *held);
    Engine_Test::Expect_Same_Files(on_own, on_process);
  }
}

}  // namespace
