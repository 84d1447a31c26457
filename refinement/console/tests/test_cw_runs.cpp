// KestranoC on constant-wavelength powder patterns of the kinds users
// run: each pattern is calculated by the program itself (Job 2 or 3, or
// for electrons Job 4 with nothing refined, at the generating values),
// given counting noise, and refined from moved starts back to the
// generating values at chi-squared near 1 -- one case per background kind,
// profile function, radiation, wavelength set, preferred orientation,
// asymmetry, excluded regions, two phases and the automatic codes, and
// an electron pattern, whose listed intensities are those of numpy's
// Mott-Bethe factors.  A refined Asy1 of the first phase that no
// reflection can feel stops the run while it orders the reflections.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "console/tests/support/tabbed_profile.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"

namespace {

// A value of the control file: the generating one, the start of the
// refinement and whether it is refined.
struct Value {
  float truth = 0, start = 0;
  bool refined = false;
};
Value Fixed(float v) { return {v, v, false}; }
Value Moved(float truth, float start) { return {truth, start, true}; }

struct Atom {
  const char* label;
  const char* type;
  float x, y, z, biso;
};

struct Phase_Spec {
  const char* name = "NaCl";
  const char* group = "F m -3 m";
  float atz = 233.771f;
  std::vector<Atom> atoms = {{"Na1", "NA", 0, 0, 0, 0.64f}, {"Cl1", "CL", 0.5f, 0.5f, 0.5f, 0.82f}};
  Value scale = Moved(0.0115f, 0.0127f), shape1 = Fixed(0);
  Value U = Moved(0.012f, 0.0132f), V = Moved(-0.007f, -0.0077f), W = Moved(0.006f, 0.0066f),
        X = Moved(0.035f, 0.0385f), Y = Moved(0.018f, 0.0198f);
  Value right[5] = {};  // Ur, Vr, Wr, Eta0r, Xr of the split profile
  Value a = Moved(5.6402f, 5.6447f);
  Value pa[8] = {};  // Pref1, Pref2, Asy1..Asy4, S_L, D_L
  float pr[3] = {0, 0, 1};
  int npr = -1;  // the profile function of the phase, when not the pattern's
};

struct Variant {
  const char* name;
  int job = 0, npr = 7, nba = 0, nor = 0, aut = 0;
  float lambda1 = 1.54056f, lambda2 = 1.54439f, ratio = 0.5f, asylim = 0;
  Value zero = Moved(-0.012f, 0.008f);
  Value lambda = Fixed(0);  // the refined wavelength of the zero line
  std::vector<Value> background = {Moved(420, 446), Moved(-50, -47.5f), Moved(100, 110)};
  std::vector<std::pair<float, Value>> points = {};  // interpolated background
  std::vector<std::pair<float, float>> excluded = {};
  bool points_out_of_order = false;  // in the refinement's file
  std::vector<Phase_Spec> phases = {Phase_Spec{}};
};

// The control file of a variant: with `refine` the starts and the codes
// (numbered in the order they appear, their generating values in
// `truth`), without it the pattern calculation at the generating values.
std::string Control_File(const Variant& o, bool refine, std::map<int, double>* truth = nullptr) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  int next = 0;
  const auto val = [&](const Value& v) { return refine ? v.start : v.truth; };
  const auto code = [&](const Value& v) -> float {
    if (!refine || !v.refined) return 0.0f;
    ++next;
    if (truth) (*truth)[next] = v.truth;
    return 10.0f * static_cast<float>(next) + 1.0f;
  };
  std::string t = "COMM NaCl, a constant-wavelength variant\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  const int nex = static_cast<int>(o.excluded.size()), nph = static_cast<int>(o.phases.size());
  const int nba = o.points.empty() ? o.nba : static_cast<int>(o.points.size());
  // Electrons have no job of their own for a calculation: Job 4 with
  // nothing refined is it.
  const int job = refine || o.job == 4 ? o.job : o.job + 2;
  t += f("(19i4)", job, o.npr, nph, nba, nex, 0, o.nor, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         refine ? o.aut : 0) + "\n!\n";
  t += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  t += "   0   0   1   1   1   0   0   0   0   3   0   0   0   0   0   0   0\n!\n";
  t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n";
  t += f("(2f9.6,f9.5,a,f8.2,a)", o.lambda1, o.lambda2, o.ratio, "   70.000 10.0000  0.8000  0.0000",
         o.asylim, "    0.0000  0.0000") + "\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  t += " 30  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000   110.0000   0.000   0.000\n";
  if (nex > 0) {
    t += "! Excluded regions (LowT  HighT) for Pattern#  1\n";
    for (const auto& [low, high] : o.excluded) t += f("(2f12.2)", low, high) + "\n";
  }
  // The codes are numbered as the reader meets them: the points first.
  std::vector<std::pair<float, Value>> listed = o.points;
  if (refine && o.points_out_of_order && listed.size() >= 6)
    std::swap(listed[1], listed[2]), std::swap(listed[4], listed[5]);
  std::string points;
  for (const auto& [x, height] : listed)
    points += f("(f12.4,f12.3,f9.2)", x, val(height), code(height)) + "\n";
  if (!points.empty()) t += "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n" + points;
  std::string body;
  body += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n";
  body += f("(f9.4,f7.2,a)", val(o.zero), code(o.zero), "  0.00000   0.00  0.00000   0.00");
  body += f("(f9.6,f8.2,a)", val(o.lambda), code(o.lambda), "   0") + "\n";
  body += "!   Background coefficients/codes\n";
  if (o.points.empty()) {
    std::size_t lines = o.nba == -1 ? 3 : o.nba <= -3 ? 2 : 1;
    for (std::size_t l = 0; l < lines; ++l) {
      std::string values, codes;
      for (std::size_t k = 6 * l; k < 6 * l + 6; ++k) {
        const Value v = k < o.background.size() ? o.background[k] : Fixed(0);
        values += f("(f12.4)", val(v));
        codes += f("(f12.2)", code(v));
      }
      body += values + "\n" + codes + "\n";
    }
  }
  for (const Phase_Spec& ph : o.phases) {
    const int npr = ph.npr >= 0 ? ph.npr : o.npr;
    body += "!-------------------------------------------------------------------------------\n";
    body += std::string(ph.name) + "\n!\n";
    body += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
    body += f("(i4,a,3f4.1,a,f12.3,a,i4,a)", static_cast<int>(ph.atoms.size()), "   0   0", ph.pr[0],
              ph.pr[1], ph.pr[2], "   0   0   0   0   0", ph.atz, "   0", npr, "   0") + "\n!\n";
    body += std::string(ph.group) + "                 <--Space group symbol\n";
    body += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
    for (const Atom& at : ph.atoms) {
      body += f("(a6,1x,a4,5f9.5,a)", at.label, at.type, at.x, at.y, at.z, at.biso, 0.020833f,
                "   0   0   0    0") + "\n";
      body += "                   0.00     0.00     0.00     0.00     0.00\n";
    }
    body += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
    body += f("(e14.6,f10.5,a)", val(ph.scale), val(ph.shape1),
              "   0.00000   0.00000   0.00000   0.00000       0") + "\n";
    body += f("(2f10.2,a)", code(ph.scale), code(ph.shape1), "  0.00  0.00  0.00  0.00") + "\n";
    body += "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n";
    body += f("(5f11.6,a)", val(ph.U), val(ph.V), val(ph.W), val(ph.X), val(ph.Y),
              "   0.000000   0.000000    0") + "\n";
    body += f("(5f11.2,a)", code(ph.U), code(ph.V), code(ph.W), code(ph.X), code(ph.Y),
              "      0.000      0.000") + "\n";
    if (npr == 11) {
      std::string values, codes;
      for (const Value& v : ph.right) values += f("(f11.6)", val(v)), codes += f("(f11.2)", code(v));
      body += "!       Ur        Vr        Wr       Eta0r       Xr\n" + values + "\n" + codes + "\n";
    }
    body += "!     a          b         c        alpha      beta       gamma\n";
    body += f("(3f11.6,a)", val(ph.a), val(ph.a), val(ph.a), "  90.000000  90.000000  90.000000") + "\n";
    const float ca = code(ph.a);
    body += f("(3f11.2,a)", ca, ca, ca, "       0.00       0.00       0.00") + "\n";
    // Eight on one line for the TCH profile, six and a line of S_L and
    // D_L with their codes above it.
    const int n = npr == 7 ? 8 : 6;
    std::string values, codes;
    for (int k = 0; k < n; ++k) values += f("(f9.5)", val(ph.pa[k])), codes += f("(f9.2)", code(ph.pa[k]));
    body += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n" + values +
            "\n" + codes + "\n";
    if (npr > 7) {
      const float sl = code(ph.pa[6]), dl = code(ph.pa[7]);
      body += f("(4f9.4)", val(ph.pa[6]), sl, val(ph.pa[7]), dl) + "\n";
    }
  }
  body += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n     10.000    110.000       1\n";
  t += "!\n" + f("(i8,a)", next, "    !Number of refined parameters") + "\n" + body;
  return t;
}

// The calculated profile of a pattern-calculation run's profile file.
std::vector<double> Calculated_Profile(const std::string& prf) {
  const auto lines = Engine_Test::Read_Lines(prf);
  std::vector<double> y;
  if (lines.size() < 2) return y;
  const int points = std::stoi(lines[1].substr(3, 7));
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind(" 2Theta", 0) != 0) ++at;
  for (std::size_t i = at + 1; i < lines.size() && static_cast<int>(y.size()) < points; ++i) {
    std::istringstream in(lines[i]);
    double x = 0, yobs = 0, ycal = 0;
    in >> x >> yobs >> ycal;
    y.push_back(ycal);
  }
  return y;
}

// Chi-squared of the summary's conventional R-factors with all points (the
// block of the points with Bragg contributions counts a set of points that
// moves with the widths).
double Final_Chi2(const std::string& sum) {
  const auto lines = Engine_Test::Read_Lines(sum);
  bool all = false;
  double chi2 = -1;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].find("==> RELIABILITY FACTORS") != std::string::npos)
      all = lines[i].find("ALL NON-EXCLUDED POINTS") != std::string::npos;
    if (all && lines[i].find(" => Conventional Rietveld R-factors for Pattern:  1") == 0)
      chi2 = std::stod(lines[i + 1].substr(lines[i + 1].find("Chi2:") + 5));
  }
  return chi2;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// A numerical profile: one column of a Gaussian of unit area and unit
// width, tabulated every tenth of its width out to four widths.
std::string Gaussian_Table() {
  std::string t = "a Gaussian of unit width\n   81    1\n  60.0\n";
  for (int i = 0; i <= 80; ++i) {
    const double u = -4.0 + 0.1 * i;
    const double g = 2.0 * std::sqrt(std::log(2.0) / M_PI) * std::exp(-4.0 * std::log(2.0) * u * u);
    t += Format_IO::Write("(f8.3,f12.7,a)", u, g, "  0.0") + "\n";
  }
  return t;
}

class Cw_Runs : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static int Run(const std::string& code) {
    return OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true);
  }
  // The variant's pattern, calculated at the generating values with Poisson
  // noise, as the data file <code>.dat.  The flat counts that a Job 4
  // calculation reads stand above its background, which a fitted pattern
  // keeps only below its largest count.
  static void Simulate(const Variant& o, const std::string& code) {
    Engine_Test::Write_Text_File("gen.pcr", Control_File(o, false));
    std::string flat = "flat\n10.0000 0.0200 110.0000\n";
    for (int i = 0; i < 5001; ++i) flat += i % 10 == 9 ? "10000\n" : "10000 ";
    Engine_Test::Write_Text_File("gen.dat", flat + "\n");
    ASSERT_EQ(Run("gen"), 0) << Engine_Test::Log_Tail("gen_run.log");
    const std::vector<double> y = Calculated_Profile("gen.prf");
    ASSERT_EQ(y.size(), 5001u);
    std::mt19937 random(20261228);
    std::string text = "simulated\n10.0000 0.0200 110.0000\n";
    for (std::size_t i = 0; i < y.size(); ++i) {
      ASSERT_TRUE(std::isfinite(y[i]) && y[i] > 0) << i;
      std::poisson_distribution<long> counts(y[i]);
      text += std::to_string(counts(random)) + (i % 10 == 9 ? "\n" : " ");
    }
    Engine_Test::Write_Text_File(code + ".dat", text + "\n");
  }
  // The variant's pattern refined from the starts: a normal end at
  // chi-squared near 1 with each refined value within four deviations of
  // its generating one, nothing in its listing that is not a number, and
  // the control file the run wrote reading back converged.
  static void Refine_Back(const Variant& o) {
    Simulate(o, o.name);
    std::map<int, double> truth;
    Engine_Test::Write_Text_File(std::string(o.name) + ".pcr", Control_File(o, true, &truth));
    ASSERT_EQ(Run(o.name), 0) << Engine_Test::Log_Tail(std::string(o.name) + "_run.log");
    const auto log = Engine_Test::Read_Lines(std::string(o.name) + "_run.log");
    EXPECT_TRUE(Has(log, " =>  Normal end, final calculations and writing..."));
    const double chi2 = Final_Chi2(std::string(o.name) + ".sum");
    EXPECT_GT(chi2, 0.85);
    EXPECT_LT(chi2, 1.2);
    const auto listing = Engine_Test::Read_Lines(std::string(o.name) + ".out");
    EXPECT_FALSE(Has(listing, "NaN"));
    EXPECT_FALSE(Has(listing, "Singular"));
    std::map<int, Engine_Test::Listed_Parameter> refined;
    for (const auto& p : Engine_Test::Listed_Parameters(std::string(o.name) + ".out"))
      refined[p.number] = p;
    EXPECT_EQ(refined.size(), truth.size());
    for (const auto& [number, value] : truth) {
      SCOPED_TRACE(number);
      ASSERT_EQ(refined.count(number), 1u);
      const Engine_Test::Listed_Parameter& p = refined.at(number);
      EXPECT_GT(p.sigma, 0.0) << p.name;
      EXPECT_NEAR(p.value, value, 4.0 * p.sigma) << p.name;
    }
    // The control file the run wrote reads back and stays converged.
    ASSERT_EQ(Run(o.name), 0) << Engine_Test::Log_Tail(std::string(o.name) + "_run.log");
    EXPECT_NEAR(Final_Chi2(std::string(o.name) + ".sum"), chi2, 0.02);
  }
};

Variant Profile_Variant(const char* name, int npr, std::function<void(Phase_Spec&)> change) {
  Variant o{.name = name, .npr = npr};
  Phase_Spec& ph = o.phases[0];
  ph.W = Moved(0.01f, 0.011f);
  ph.X = Fixed(0);
  ph.Y = Fixed(0);
  change(ph);
  return o;
}

std::vector<Variant> Variants() {
  std::vector<Variant> v;
  v.push_back({.name = "tch_doublet"});
  // Background kinds.
  v.push_back({.name = "debye_like", .nba = -1,
               .background = {Moved(420, 441), Moved(-50, -52.5f), Moved(100, 105), Fixed(0),
                              Fixed(0), Fixed(0), Moved(300, 330), Fixed(0), Fixed(0), Fixed(0),
                              Fixed(0), Fixed(0), Moved(2.8f, 2.9f)}});
  v.push_back({.name = "polynomial12", .nba = -3,
               .background = {Moved(420, 446), Moved(-50, -47.5f), Moved(100, 110), Moved(20, 26)}});
  v.push_back({.name = "cosine", .nba = -4,
               .background = {Moved(420, 446), Moved(30, 36.5f), Moved(-20, -16), Moved(10, 15.5f)}});
  v.push_back({.name = "chebyshev", .nba = -5,
               .background = {Moved(420, 446), Moved(30, 36.5f), Moved(-20, -16), Moved(10, 15.5f)}});
  v.push_back({.name = "points",
               .points = {{10, Moved(520, 546)}, {30, Moved(430, 451)}, {50, Moved(380, 399)},
                          {70, Moved(400, 420)}, {90, Moved(450, 472)}, {110, Moved(520, 546)}}});
  // The same points refined from a file that gives them out of order (the
  // background went back and forth between them).
  Variant unordered = v.back();
  unordered.name = "points_unordered";
  unordered.points_out_of_order = true;
  v.push_back(unordered);
  // Profile functions, with the shape parameters each has.
  const auto none = [](Phase_Spec&) {};
  for (const auto& [name, npr] : {std::pair{"gauss", 0}, {"lorentz", 1}, {"lorentz_mod1", 2},
                                  {"lorentz_mod2", 3}})
    v.push_back(Profile_Variant(name, npr, none));
  v.push_back(Profile_Variant("pseudo_voigt", 5, [](Phase_Spec& ph) {
    ph.shape1 = Moved(0.3f, 0.4f);  // eta = Shape1 + X 2theta
    ph.X = Moved(0.003f, 0.0033f);
  }));
  v.push_back(Profile_Variant("pearson", 6, [](Phase_Spec& ph) { ph.shape1 = Moved(2.0f, 2.5f); }));
  v.push_back(Profile_Variant("split", 11, [](Phase_Spec& ph) {
    ph.shape1 = Moved(0.3f, 0.4f);
    ph.right[0] = Fixed(0.015f), ph.right[1] = Fixed(-0.008f), ph.right[2] = Moved(0.012f, 0.015f);
    ph.right[3] = Moved(0.4f, 0.5f), ph.right[4] = Fixed(0);
  }));
  Variant axial = Profile_Variant("axial_pv", 12, [](Phase_Spec& ph) {
    ph.shape1 = Moved(0.3f, 0.4f);
    ph.X = Fixed(0.003f);
    ph.pa[6] = Moved(0.02f, 0.025f), ph.pa[7] = Fixed(0.015f);
  });
  axial.asylim = 60;
  v.push_back(axial);
  Variant tch_axial{.name = "tch_axial", .asylim = 60};
  tch_axial.phases[0].pa[6] = Fixed(0.02f), tch_axial.phases[0].pa[7] = Moved(0.015f, 0.02f);
  v.push_back(tch_axial);
  // A phase of the numerical profile (global.shp) on a pattern whose
  // default is the TCH function.
  Variant numerical{.name = "numerical"};
  numerical.phases[0].npr = 8;
  numerical.phases[0].W = Moved(0.01f, 0.011f), numerical.phases[0].X = Fixed(0);
  numerical.phases[0].Y = Fixed(0);
  v.push_back(numerical);
  // Radiation and wavelengths.
  Variant neutron{.name = "neutron", .job = 1, .lambda1 = 1.594f, .lambda2 = 1.594f, .ratio = 0};
  neutron.phases[0].scale = Moved(3.0f, 3.3f);
  v.push_back(neutron);
  v.push_back({.name = "single_line", .lambda2 = 1.54056f, .ratio = 0});
  // Widths started a fifth away: the first cycle's shifts take the square
  // of the Gaussian width below zero at some reflections (their width held
  // at its floor had a derivative of 1/HG that held the cycles there, at
  // chi-squared 5).
  Variant far{.name = "single_line_far", .lambda2 = 1.54056f, .ratio = 0};
  far.phases[0].U.start = 0.0154f, far.phases[0].V.start = -0.0074f;
  far.phases[0].W.start = 0.0082f, far.phases[0].X.start = 0.043f;
  far.phases[0].Y.start = 0.0226f;
  v.push_back(far);
  // The wavelength refined against the cell of a standard: the doublet
  // moves as one pair (it collapsed onto the first line, chi-squared 30).
  Variant wavelength{.name = "wavelength", .lambda = Moved(1.54056f, 1.541f)};
  wavelength.phases[0].a = Fixed(5.6402f);
  v.push_back(wavelength);
  // Preferred orientation, asymmetry, excluded regions, automatic codes.
  for (const auto& [name, nor, pref] : {std::tuple{"march_nor0", 0, Moved(0.15f, 0.05f)},
                                        {"march_nor1", 1, Moved(0.85f, 0.95f)},
                                        {"march_nor1_far", 1, Moved(0.85f, 0.4f)}}) {
    Variant o{.name = name, .nor = nor};
    o.phases[0].pr[0] = o.phases[0].pr[1] = 1;
    o.phases[0].pa[0] = pref;
    v.push_back(o);
  }
  Variant asy = Profile_Variant("asymmetry", 5, [](Phase_Spec& ph) {
    ph.shape1 = Moved(0.3f, 0.4f);
    ph.pa[2] = Moved(0.08f, 0.04f), ph.pa[3] = Moved(0.03f, 0);
  });
  asy.asylim = 50;
  v.push_back(asy);
  v.push_back({.name = "excluded", .excluded = {{10, 20}, {50, 52}, {105, 110}}});
  v.push_back({.name = "automatic", .aut = 1});
  // Two phases: MgO with its scale, width and cell refined.
  Variant two{.name = "two_phases"};
  Phase_Spec mgo;
  mgo.name = "MgO", mgo.atz = 161.216f;
  mgo.atoms = {{"Mg1", "MG", 0, 0, 0, 0.31f}, {"O1", "O", 0.5f, 0.5f, 0.5f, 0.45f}};
  mgo.scale = Moved(0.02f, 0.022f), mgo.a = Moved(4.2112f, 4.2146f);
  mgo.U = Fixed(0.012f), mgo.V = Fixed(-0.007f), mgo.W = Moved(0.006f, 0.0066f);
  mgo.X = Fixed(0.035f), mgo.Y = Fixed(0.018f);
  two.phases.push_back(mgo);
  v.push_back(two);
  return v;
}

// Every variant finishes normally at chi-squared near 1 with each refined
// value within four deviations of its generating one, and nothing in its
// listing that is not a number.
TEST_F(Cw_Runs, EveryVariantRefinesBackToItsGeneratingValues) {
  Engine_Test::Write_Text_File("global.shp", Gaussian_Table());
  for (const Variant& o : Variants()) {
    SCOPED_TRACE(o.name);
    Refine_Back(o);
  }
}

// The electron factors of NaCl: scale started a tenth away.
Variant Electron_Variant(const char* name) {
  Variant o{.name = name, .job = 4, .lambda2 = 1.54056f, .ratio = 0};
  o.phases[0].scale = Moved(0.3f, 0.33f);
  return o;
}

// An electron pattern (Job 4) is fitted as the others are: its counts are
// its data (they were replaced by the calculation) and its parameters have
// derivatives (the first cycle ended on a singular matrix at the scale).
TEST_F(Cw_Runs, AnElectronPatternRefinesBackToItsGeneratingValues) {
  Refine_Back(Electron_Variant("electron"));
}

// Icalc / CORR of the reflections of a Job 4 calculation is the scale times
// the |F|^2 of the Mott-Bethe factors that numpy gives
// (tools/refinement_examples/electron_intensities.py), the Gaussian peaks
// (X = Y = 0) losing nothing beyond the peak base; and the counts read are
// kept in the profile file.
TEST_F(Cw_Runs, AnElectronCalculationListsTheMottBetheIntensities) {
  std::map<std::array<int, 3>, double> reference;
  for (const std::string& l :
       Engine_Test::Read_Lines(std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests" / "data" /
                               "nacl_electron_reference.txt")) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    std::array<int, 3> h{};
    double f2 = 0;
    in >> h[0] >> h[1] >> h[2] >> f2;
    reference[h] = f2;
  }
  ASSERT_EQ(reference.size(), 10u);
  Variant o = Electron_Variant("electron");
  o.phases[0].X = o.phases[0].Y = Fixed(0);
  Simulate(o, o.name);
  // Rows of "No. Code H K L Mult Hw 2theta Icalc Iobs Sigma ... CORR" (a
  // wide Sigma meets Iobs, so only Icalc and CORR are taken by place).
  const auto out = Engine_Test::Read_Lines("gen.out");
  const auto heading = std::find_if(out.begin(), out.end(), [](const std::string& l) {
    return l.rfind("   No.  Code     H   K   L  Mult", 0) == 0;
  });
  ASSERT_NE(heading, out.end()) << Engine_Test::Log_Tail("gen.out");
  std::size_t checked = 0;
  for (auto row = heading + 2; row != out.end() && !row->empty(); ++row) {
    std::istringstream in(*row);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    ASSERT_GE(f.size(), 10u) << *row;
    const std::array<int, 3> h{std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])};
    const auto at = reference.find(h);
    if (at == reference.end()) continue;
    SCOPED_TRACE(*row);
    EXPECT_NEAR(std::stod(f[8]) / std::stod(f.back()) / (0.3 * at->second), 1.0, 2e-3);
    ++checked;
  }
  EXPECT_EQ(checked, reference.size());
  const Console_Test::Tabbed_Profile prf = Console_Test::Read_Tabbed_Profile("gen.prf");
  ASSERT_EQ(prf.yobs.size(), 5001u);
  EXPECT_EQ(std::count(prf.yobs.begin(), prf.yobs.end(), 10000.0), 5001);
}

// A phase of its own numerical profile reads the table the pattern's
// default profile does not ask for; without the file the run stops naming
// it (the profile was zero everywhere and the run ended on a singular
// matrix at the scale).
TEST_F(Cw_Runs, APhaseOfTheNumericalProfileReadsItsTable) {
  Variant o{.name = "numerical"};
  o.phases[0].npr = 8;
  o.phases[0].X = o.phases[0].Y = Fixed(0);
  Engine_Test::Write_Text_File("global.shp", Gaussian_Table());
  Simulate(o, o.name);
  const std::vector<double> y = Calculated_Profile("gen.prf");
  ASSERT_EQ(y.size(), 5001u);
  // The strongest peak (200, near 31.7 degrees) stands far above the
  // background of some 500 counts.
  EXPECT_GT(*std::max_element(y.begin(), y.end()), 5000.0);
  std::filesystem::remove("global.shp");
  Engine_Test::Write_Text_File("numerical.pcr", Control_File(o, true));
  EXPECT_EQ(Run(o.name), 1);
  const auto log = Engine_Test::Read_Lines("numerical_run.log");
  EXPECT_TRUE(Has(log, " => Error opening file: global.shp")) << Engine_Test::Log_Tail("numerical_run.log");
  EXPECT_FALSE(Has(log, "Singular"));
}

// With no reflection below AsyLim at the first point with reflections, a
// refined Asy1 of the first phase stops the run while it orders the
// reflections: the listing line, the text-pane line and the stop box, and
// nothing else. The other asymmetry parameters, and Asy1 of a later phase,
// pass that check (the solution then names a parameter that moves nothing).
TEST_F(Cw_Runs, OnlyAsy1OfTheFirstPhaseAboveAsyLimStopsTheOrdering) {
  struct Case {
    Variant variant;
    bool stops;
  } cases[] = {
      {Profile_Variant("asy1_first", 5, [](Phase_Spec& ph) { ph.pa[2] = Moved(0.03f, 0.0f); }),
       true},
      {Profile_Variant("asy2_first", 5, [](Phase_Spec& ph) { ph.pa[3] = Moved(0.03f, 0.0f); }),
       false},
      {Profile_Variant("sl_first", 12,
                       [](Phase_Spec& ph) {
                         ph.shape1 = Fixed(0.3f);
                         ph.pa[6] = Moved(0.02f, 0.025f), ph.pa[7] = Fixed(0.015f);
                       }),
       false},
      {Variant{.name = "asy1_second", .asylim = 5}, false},
  };
  cases[3].variant.phases.push_back(cases[3].variant.phases[0]);
  cases[3].variant.phases[1].name = "NaCl2";
  cases[3].variant.phases[1].pa[2] = Moved(0.02f, 0.0f);
  const std::string listed = " => Asymmetry parameters usage invalid !!";
  const std::string shown =
      " Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!";
  for (const Case& c : cases) {
    const std::string code = c.variant.name;
    SCOPED_TRACE(code);
    Simulate(c.variant, code);
    Engine_Test::Write_Text_File(code + ".pcr", Control_File(c.variant, true));
    const int rc = Run(code);
    const auto log = Engine_Test::Read_Lines(code + "_run.log");
    const auto out = Engine_Test::Read_Lines(code + ".out");
    EXPECT_FALSE(Has(log, "no reflection lies below") || Has(out, "no reflection lies below"));
    if (c.stops) {
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(std::count(out.begin(), out.end(), listed), 1)
          << Engine_Test::Log_Tail(code + "_run.log");
      EXPECT_TRUE(Has(log, shown)) << Engine_Test::Log_Tail(code + "_run.log");
      EXPECT_FALSE(Has(log, "Singular"));
      // The stop comes before the first cycle's solution.
      EXPECT_FALSE(Has(out, "Singular") || Has(out, "CYCLE:       2"));
    } else {
      EXPECT_FALSE(Has(log, "Asymmetry parameters usage invalid"))
          << Engine_Test::Log_Tail(code + "_run.log");
      EXPECT_FALSE(Has(out, listed));
      EXPECT_TRUE(Has(log, "Singular")) << Engine_Test::Log_Tail(code + "_run.log");
    }
  }
}

// A data file with no count above zero (an empty detector, the wrong file)
// stops the set-up naming the file; it went to a normal end with agreement
// factors of hundreds of per cent.
TEST_F(Cw_Runs, DataWithoutCountsStopsNamingTheFile) {
  Variant o{.name = "empty"};
  std::string text = "nothing counted\n10.0000 0.0200 110.0000\n";
  for (int i = 0; i < 5001; ++i) text += i % 10 == 9 ? "0\n" : "0 ";
  Engine_Test::Write_Text_File("empty.dat", text + "\n");
  Engine_Test::Write_Text_File("empty.pcr", Control_File(o, true));
  EXPECT_EQ(Run(o.name), 1);
  const auto log = Engine_Test::Read_Lines("empty_run.log");
  const std::string line =
      " => Pattern  1: none of its    5001 counts is above zero in the data file empty.dat";
  EXPECT_TRUE(Has(log, line)) << Engine_Test::Log_Tail("empty_run.log");
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("empty.sum"), line));
  EXPECT_FALSE(Has(log, "Normal end"));
}

}  // namespace
