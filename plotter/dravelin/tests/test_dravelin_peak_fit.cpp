// The constant-wavelength profile fit from "Start Refinement" in the
// running program: dialog 170 answered through the window kit's seam, the
// fitted values against scipy's curve_fit of the same model, the listing
// and the resolution lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/fit_selection.h"
#include "plotter/dravelin/peak_commands.h"
#include "plotter/dravelin/peak_fit_commands.h"
#include "plotter/dravelin/peak_fit_cw.h"
#include "plotter/dravelin/peak_fit_tof.h"
#include "plotter/dravelin/picking.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace seam = Window_Kit::Test_Seam;
namespace wk = Window_Kit;
namespace fs = std::filesystem;
using namespace Dravelin;

struct Reference_Parameter {
  std::string name;
  double start = 0, fitted = 0, sigma = 0;
};

class Dravelin_Peak_Fit : public Dravelin_Tests::Window_Test {
 protected:
  std::vector<Reference_Parameter> reference;
  double reference_chi2 = 0;
  int observations = 0;
  // The reference pattern as an XYDATA file with its standard deviations.
  fs::path Reference_Pattern(const std::string& name = "cw_peak_fit_reference.txt",
                             const std::string& file_name = "six.doublets.xy") {
    std::string text = "XYDATA\nTITLE six Cu doublets\n!\n!\n!\n!\n";  // the five header lines
    for (const std::string& line : Engine_Test::Read_Lines(Dravelin_Runs::Data / name)) {
      std::istringstream in(line);
      std::string key;
      in >> key;
      if (key == "CHI2") {
        std::string nobs;
        in >> reference_chi2 >> nobs >> observations;
      } else if (key == "PARAM") {
        Reference_Parameter p;
        in >> p.name >> p.start >> p.fitted >> p.sigma;
        reference.push_back(p);
      } else if (key == "DATA") {
        double x, y, v;
        in >> x >> y >> v;
        char row[80];
        std::snprintf(row, sizeof row, "%.6f %.1f %.6f\n", x, y, std::sqrt(v));
        text += row;
      }
    }
    const fs::path file = scratch.Path() / file_name;
    Engine_Test::Write_Text_File(file, text);
    return file;
  }
  const Reference_Parameter& Parameter(const std::string& name) const {
    for (const auto& p : reference)
      if (p.name == name) return p;
    ADD_FAILURE() << name;
    return reference.front();
  }
  double Start(const std::string& name) const { return Parameter(name).start; }
  void Tof_Case(const std::string& reference, bool refuse_first);
  int Peak_Count() const {
    int n = 0;
    for (const auto& p : reference) n += p.name.rfind("Bragg_Pos_", 0) == 0;
    return n;
  }
  // The selection as the mouse would leave it: the range, the peaks.
  void Select_Range_And_Peaks(float from = 24.0f, float to = 76.0f) const {
    Fit_Peak_Table& t = Fit_Selection();
    t.Bgr_X1 = from, t.Bgr_X2 = to;
    t.Bgr_Y1 = static_cast<float>(Start("background_1")), t.Bgr_Y2 = static_cast<float>(Start("background_2"));
    t.Bgr_Set1 = t.Bgr_Set2 = true;
    t.Bgr_Flag1 = t.Bgr_Flag2 = 1;
    t.Lambda1 = 1.54060f, t.Lambda2 = 1.54439f, t.Ratio = 0.5f;
    const char* globals[8] = {"Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                              "W-Caglioti",  "Z-parameter", "Eta0-PV",    "X-PV"};
    for (int k = 0; k < 8; ++k) {
      t.Global[static_cast<std::size_t>(k)] = static_cast<float>(Start(globals[k]));
      t.Global_Flag[static_cast<std::size_t>(k)] = Parameter(globals[k]).sigma != 0;
    }
    t.N_Peaks = Peak_Count();
    for (int n = 0; n < t.N_Peaks; ++n) {
      Fit_Peak& p = t.Peaks[static_cast<std::size_t>(n)];
      p = Fit_Peak{};
      p.Position = static_cast<float>(Start("Bragg_Pos_" + std::to_string(n + 1)));
      p.Refine = {1, 1, 0, 0};
    }
  }
  // Dialog 170 with the intensities typed into the peak grid (the width
  // terms are 0, so the grid shows none).
  seam::Dialog_Answer Fit_Answer(int output) const {
    seam::Dialog_Answer a{.dialog = CW_Fit_Dialog, .entries = {{CW_Fit_Cycles, 50LL}, {CW_Fit_Output, static_cast<long long>(output)}}};
    for (int n = 1; n <= Peak_Count(); ++n)
      a.cells.push_back({.field = CW_Fit_Peaks, .row = n, .column = 4, .value = Start("Intensity_" + std::to_string(n))});
    return a;
  }
};

// A peak picked with the mouse after the selection was emptied comes to
// the fit dialog with all four of its values to refine.
TEST_F(Dravelin_Peak_Fit, APickedPeakComesToTheDialogWithItsFourValuesRefined) {
  const fs::path file = Reference_Pattern();
  std::vector<bool> ticked;
  seam::Script_Menu_Command(40095);  // Profile fitting > Enable: the selection emptied
  seam::Script_Action([&] {
    Select_Fit_Peak(24.0f, static_cast<float>(Start("background_1")), false);
    Select_Fit_Peak(76.0f, static_cast<float>(Start("background_2")), false);
    Select_Fit_Peak(static_cast<float>(Start("Bragg_Pos_1")), 900.0f, false);
    seam::Dialog_Answer a{.dialog = CW_Fit_Dialog, .button = wk::Cancel_Button};
    a.look = [&] {
      for (int column : {1, 3, 5, 7, 9}) ticked.push_back(wk::Cell_Checked(CW_Fit_Dialog, CW_Fit_Peaks, 1, column));
    };
    seam::Queue_Dialog_Answer(a);
  });
  seam::Script_Menu_Command(40150);
  Run({file.string()});
  ASSERT_EQ(Fit_Selection().N_Peaks, 1);
  // The use box, then position, intensity, width and mixing.
  EXPECT_EQ(ticked, std::vector<bool>(5, true));
}

TEST_F(Dravelin_Peak_Fit, ConstantWavelengthFitEqualsScipyCurveFit) {
  const fs::path file = Reference_Pattern();
  fs::path cwd;
  std::vector<float> values, sigmas;
  std::vector<std::string> names;
  bool converged = false;
  float chi2 = 0;
  Fit_Peak_Table after;
  seam::Script_Menu_Command(40095);  // Profile fitting > Enable
  std::vector<int> frames;
  seam::Script_Action([&] {
    cwd = fs::current_path();
    Select_Range_And_Peaks();
    seam::Dialog_Answer a = Fit_Answer(2);
    a.look = [&] {
      for (int f : {CW_Fit_Background, CW_Fit_Wavelength, CW_Fit_Profile, CW_Fit_Asymmetry, CW_Fit_Irf_Name, CW_Fit_Peaks})
        frames.push_back(seam::Field_Group(CW_Fit_Dialog, f));
    };
    seam::Queue_Dialog_Answer(a);
  });
  seam::Script_Menu_Command(40150);
  seam::Script_Action([&] {
    const CW_Fit_Work& w = CW_Work();
    values.assign(w.State.Values.begin(), w.State.Values.begin() + w.State.Param_Count);
    sigmas.assign(w.State.Sigmas.begin(), w.State.Sigmas.begin() + w.State.Param_Count);
    names.assign(w.State.Names.begin(), w.State.Names.begin() + w.State.Param_Count);
    converged = w.Conditions.Converged;
    chi2 = w.Chi2;
    after = Fit_Selection();
    seam::Queue_Dialog_Answer(Fit_Answer(2));
  });
  // A second run starts from the fitted values and appends its widths.
  seam::Script_Menu_Command(40150);
  Run({file.string()});
  // Each group of the dialog in its frame.
  EXPECT_EQ(frames, std::vector<int>(std::begin(CW_Fit_Frames), std::end(CW_Fit_Frames)));
  EXPECT_TRUE(converged);
  ASSERT_EQ(values.size(), reference.size());  // np = 11 + 4 npk
  int free = 0;
  for (const auto& r : reference) free += r.sigma != 0;
  EXPECT_EQ(free, 19);
  // The engine gives chi2 per degree of freedom.
  const double reduced = reference_chi2 / (observations - free);
  EXPECT_NEAR(chi2, reduced, 1e-4 * reduced);
  for (std::size_t k = 0; k < reference.size(); ++k) {
    const Reference_Parameter& r = reference[k];
    EXPECT_EQ(names[k].substr(0, r.name.size()), r.name);
    if (r.sigma == 0) {
      EXPECT_FLOAT_EQ(values[k], static_cast<float>(r.fitted)) << r.name;
      continue;
    }
    EXPECT_NEAR(values[k], r.fitted, 0.1 * r.sigma) << r.name;
    EXPECT_NEAR(sigmas[k], r.sigma, 0.1 * r.sigma) << r.name;
  }
  // fityk (cfityk, the doublets tied by variables) on the same pattern and
  // start: within the fitted deviations (it computes every component over
  // the whole range, the plotter within 40 widths).
  int compared = 0;
  for (const std::string& line : Engine_Test::Read_Lines(Dravelin_Runs::Data / "cw_peak_fit_fityk.txt")) {
    std::istringstream in(line);
    std::string key, name;
    double value = 0, sigma = 0;
    in >> key >> name >> value >> sigma;
    for (std::size_t k = 0; k < reference.size(); ++k)
      if (reference[k].name == name) {
        EXPECT_NEAR(values[k], value, reference[k].sigma) << name << " against fityk";
        ++compared;
      }
  }
  EXPECT_EQ(compared, 19);
  // The fitted values stay in the selection for the next run; with no
  // width term the height comes from the peak's whole width.
  EXPECT_FLOAT_EQ(after.Peaks[2].Position, values[19]);
  for (int n = 0; n < 6; ++n) {
    EXPECT_TRUE(std::isfinite(after.Peaks[static_cast<std::size_t>(n)].Height));
    EXPECT_GT(after.Peaks[static_cast<std::size_t>(n)].Height, 1000.0f);
  }
  EXPECT_FLOAT_EQ(after.Global[2], values[3]);

  const auto listing = Engine_Test::Read_Lines(cwd / "six.doublets_pf.out");
  const auto has = [&listing](const std::string& line) {
    return std::find(listing.begin(), listing.end(), line) != listing.end();
  };
  EXPECT_TRUE(has("                  --- PROGRAM: ZOLMA ---"));
  EXPECT_TRUE(has(" => 2Theta(init)    :    24.000000"));
  EXPECT_TRUE(has(" => Number of peaks :     6"));
  EXPECT_TRUE(has(" => Number of background points :     2"));
  EXPECT_TRUE(has(" => Wave (A)               :      1.540600      1.544390"));
  EXPECT_TRUE(has(" => Kalph2/Kalph1 ratio    :      0.500000  0"));
  EXPECT_TRUE(has(" => Total number of refined parameters:   19"));
  // The two runs' resolution lines in one file with one header.
  const auto irf = Engine_Test::Read_Lines(cwd / "six.doublets_pf.IRF");
  ASSERT_EQ(irf.size(), 2u + 12u);
  EXPECT_EQ(irf[0], "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
  EXPECT_EQ(irf[1], "       6    <<<< Include number of points in the following list");
  for (std::size_t i = 2; i < irf.size(); ++i) {
    ASSERT_EQ(irf[i].size(), 1u + 12u + 1u + 48u) << irf[i];
    const float hg = std::stof(irf[i].substr(14, 12)), hl = std::stof(irf[i].substr(26, 12));
    EXPECT_GT(hg, 0.0f);
    EXPECT_GT(hl, 0.0f);
  }
  EXPECT_NEAR(std::stof(irf[4].substr(1, 12)), reference[19].fitted, 0.1 * reference[19].sigma);
}

// Without a background line the dialog is refused; a peak row that
// cannot be read leaves that peak out with its message; a range holding no
// point is refused before any file is written.
TEST_F(Dravelin_Peak_Fit, DialogAndRangeRefusals) {
  const fs::path file = Reference_Pattern();
  fs::path cwd;
  int param_count = 0;
  seam::Script_Menu_Command(40095);
  seam::Script_Menu_Command(40150);
  seam::Script_Action([&] {
    cwd = fs::current_path();
    Select_Range_And_Peaks();
    seam::Dialog_Answer a = Fit_Answer(1);
    a.cells.push_back({.field = CW_Fit_Peaks, .row = 3, .column = 2, .value = std::string("4x.1")});
    seam::Queue_Dialog_Answer(a);
  });
  seam::Script_Menu_Command(40150);
  seam::Script_Action([&] {
    param_count = CW_Work().State.Param_Count;
    EXPECT_EQ(Fit_Selection().Peaks[2].Use, 0);
    Fit_Selection().Bgr_X1 = 80.0f, Fit_Selection().Bgr_X2 = 90.0f;
    fs::remove(cwd / "six.doublets_pf.out");
    seam::Queue_Dialog_Answer(Fit_Answer(1));
  });
  seam::Script_Menu_Command(40150);
  Run({file.string()});
  EXPECT_TRUE(Box_Was_Shown("ERROR: The background line is not yet selected!"));
  EXPECT_TRUE(Box_Was_Shown(" Error in the Peak parameters on line:  3!"));
  EXPECT_EQ(param_count, 11 + 4 * 5);
  EXPECT_TRUE(Box_Was_Shown("ERROR: No point of the profile lies inside the fitting range!"));
  EXPECT_FALSE(fs::exists(cwd / "six.doublets_pf.out"));
}

}  // namespace

namespace {

// "Auto detection" of the profile fitting: the plotted range with its
// observed ends as the background line, the K-alpha1 peaks found there as
// the peaks to fit, each with its half-height mark; the fit then runs from
// them alone and finds the reference positions.
TEST_F(Dravelin_Peak_Fit, AutomaticChoiceOfPeaksPreparesTheFit) {
  const fs::path file = Reference_Pattern();
  Fit_Peak_Table chosen, fitted;
  std::vector<float> y_ends;
  seam::Script_Menu_Command(40095);
  seam::Script_Action([&] {
    Root().View_X_Min = 20.0f;  // before the first point
    Root().View_X_Max = 76.0f;  // beyond the last
    const auto& y = List().Profiles[1].Y;
    y_ends = {y.front(), y.back()};
    seam::Queue_Dialog_Answer({.dialog = Peak_Detection_Dialog, .entries = {{Detect_Peak_Type, 2LL}}});
  });
  seam::Script_Menu_Command(40194);
  seam::Script_Action([&] {
    chosen = Fit_Selection();
    seam::Queue_Dialog_Answer({.dialog = CW_Fit_Dialog, .entries = {{CW_Fit_Cycles, 50LL}}});
  });
  seam::Script_Menu_Command(40150);
  seam::Script_Action([&] { fitted = Fit_Selection(); });
  Run({file.string()});
  EXPECT_TRUE(chosen.Bgr_Set1 && chosen.Bgr_Set2);
  EXPECT_EQ(chosen.Bgr_X1, 20.0f);
  ASSERT_EQ(y_ends.size(), 2u);
  EXPECT_EQ(chosen.Bgr_Y1, y_ends[0]);
  EXPECT_EQ(chosen.Bgr_Y2, y_ends[1]);
  ASSERT_EQ(chosen.N_Peaks, 6);
  EXPECT_FLOAT_EQ(chosen.Lambda1, 1.54060f);
  for (int n = 0; n < 6; ++n) {
    const Fit_Peak& p = chosen.Peaks[static_cast<std::size_t>(n)];
    const Reference_Parameter& r = reference[11 + 4 * static_cast<std::size_t>(n)];
    EXPECT_NEAR(p.Position, r.fitted, 0.02) << r.name;
    EXPECT_TRUE(p.Defined && p.Width_Defined);
    EXPECT_GT(p.Full_Width, 0.05f);
    EXPECT_LT(p.Full_Width, 0.3f);
    EXPECT_FLOAT_EQ(p.Half_X, p.Position - 0.5f * p.Full_Width);
    EXPECT_NEAR(fitted.Peaks[static_cast<std::size_t>(n)].Position, r.fitted, 5 * r.sigma) << r.name;
  }
}

}  // namespace

namespace {

// The time-of-flight fit from "Start Refinement" on a TOF profile: dialog
// 178 answered, the fitted values against scipy's curve_fit of the same
// model (`reference`); with `refuse_first` a DTT of 0 is given first and
// refused before anything is written.
void Dravelin_Peak_Fit::Tof_Case(const std::string& reference, bool refuse_first) {
  std::vector<Reference_Parameter> ref;
  double dtt = 0, chi2_ref = 0;
  int nobs = 0;
  std::vector<int> tof_frames;
  std::string text = "XYDATA\nTITLE five TOF peaks\n!\n!\n!\n!\n";
  for (const std::string& line : Engine_Test::Read_Lines(Dravelin_Runs::Data / reference)) {
    std::istringstream in(line);
    std::string key, word;
    in >> key;
    if (key == "DTT") in >> dtt;
    else if (key == "CHI2") in >> chi2_ref >> word >> nobs;
    else if (key == "PARAM") {
      Reference_Parameter p;
      in >> p.name >> p.start >> p.fitted >> p.sigma;
      ref.push_back(p);
    } else if (key == "DATA") {
      double x, y, v;
      in >> x >> y >> v;
      char row[80];
      std::snprintf(row, sizeof row, "%.3f %.1f %.6f\n", x, y, std::sqrt(v));
      text += row;
    }
  }
  const fs::path file = scratch.Path() / "tof_five.xy";
  Engine_Test::Write_Text_File(file, text);
  fs::path cwd;
  std::vector<float> values, sigmas;
  float chi2 = 0;
  bool converged = false, lorentzian = false;
  seam::Script_Menu_Command(40095);
  seam::Script_Action([&] {
    cwd = fs::current_path();
    List().Profiles[1].Scat_Var = "TOF";
    Fit_Peak_Table& t = Fit_Selection();
    t.Bgr_X1 = 9000.0f, t.Bgr_X2 = 16000.0f;
    t.Bgr_Y1 = static_cast<float>(ref[6].start), t.Bgr_Y2 = static_cast<float>(ref[7].start);
    t.Bgr_Set1 = t.Bgr_Set2 = true;
    t.Bgr_Flag1 = t.Bgr_Flag2 = 1;
    for (int k = 0; k < 6; ++k) {
      t.Global[static_cast<std::size_t>(2 + k)] = static_cast<float>(ref[static_cast<std::size_t>(k)].start);
      t.Global_Flag[static_cast<std::size_t>(2 + k)] = ref[static_cast<std::size_t>(k)].sigma != 0;
    }
    t.N_Peaks = 5;
    for (int n = 0; n < 5; ++n) {
      Fit_Peak& p = t.Peaks[static_cast<std::size_t>(n)];
      p = Fit_Peak{};
      p.Position = static_cast<float>(ref[8 + 6 * static_cast<std::size_t>(n)].start);
      p.Height = static_cast<float>(ref[9 + 6 * static_cast<std::size_t>(n)].start);
      p.Refine = {1, 1, 0, 0};
    }
    if (refuse_first)
      seam::Queue_Dialog_Answer({.dialog = TOF_Fit_Dialog, .entries = {{TOF_Fit_Cycles, 50LL}, {TOF_Fit_DTT, 0.0}}});
    seam::Queue_Dialog_Answer({.dialog = TOF_Fit_Dialog,
                               .entries = {{TOF_Fit_Cycles, 50LL}, {TOF_Fit_DTT, dtt}},
                               .look = [&tof_frames] {
                                 for (int f : {TOF_Fit_Irf_Name, TOF_Fit_Background, TOF_Fit_Globals, TOF_Fit_Peaks})
                                   tof_frames.push_back(seam::Field_Group(TOF_Fit_Dialog, f));
                               }});
  });
  if (refuse_first) {
    seam::Script_Menu_Command(40150);
    seam::Script_Action([&] { EXPECT_FALSE(fs::exists(cwd / "tof_five_pf.out")); });
  }
  seam::Script_Menu_Command(40150);
  seam::Script_Action([&] {
    const TOF_Fit_Work& w = TOF_Work();
    values.assign(w.State.Values.begin(), w.State.Values.begin() + w.State.Param_Count);
    sigmas.assign(w.State.Sigmas.begin(), w.State.Sigmas.begin() + w.State.Param_Count);
    chi2 = w.Chi2;
    converged = w.Conditions.Converged;
    lorentzian = w.Lorentzian;
  });
  Run({file.string()});
  EXPECT_EQ(tof_frames, (std::vector<int>{1383, 1019, 1111, 1113}));  // the dialog's frames
  if (refuse_first) { EXPECT_TRUE(Box_Was_Shown("ERROR: the d to TOF coefficient is zero")); }
  EXPECT_TRUE(converged);
  EXPECT_EQ(lorentzian, ref[5].sigma != 0);
  ASSERT_EQ(values.size(), ref.size());  // np = 8 + 6 npk
  int free = 0;
  for (const auto& r : ref) free += r.sigma != 0;
  EXPECT_NEAR(chi2, chi2_ref / (nobs - free), 1e-3 * chi2_ref / (nobs - free));
  for (std::size_t k = 0; k < ref.size(); ++k) {
    if (ref[k].sigma == 0) continue;
    EXPECT_NEAR(values[k], ref[k].fitted, 0.1 * ref[k].sigma) << ref[k].name;
    EXPECT_NEAR(sigmas[k], ref[k].sigma, 0.1 * ref[k].sigma) << ref[k].name;
  }
  const auto listing = Engine_Test::Read_Lines(cwd / "tof_five_pf.out");
  EXPECT_NE(std::find(listing.begin(), listing.end(), "                  --- PROGRAM: KERVAT ---"), listing.end());
  EXPECT_NE(std::find(listing.begin(), listing.end(), " => TOF(init)       :       9000.000"), listing.end());
  EXPECT_NE(std::find(listing.begin(), listing.end(), " => Number of peaks :     5"), listing.end());
}

TEST_F(Dravelin_Peak_Fit, TimeOfFlightFitEqualsScipyCurveFit) { Tof_Case("tof_peak_fit_reference.txt", true); }

// Global-eta refined: the Lorentzian part (exp1 of complex argument in the
// reference) is on for every peak.
TEST_F(Dravelin_Peak_Fit, TimeOfFlightFitWithTheLorentzianPartEqualsScipyCurveFit) {
  Tof_Case("tof_lorentzian_fit_reference.txt", false);
}

}  // namespace

namespace {

// The asymmetry on: the same run against curve_fit of the numpy
// axial-divergence profile (tools/plotter/cw_asymmetric_fit_reference.py).
TEST_F(Dravelin_Peak_Fit, AsymmetricFitEqualsScipyCurveFitOfTheNumpyProfile) {
  const fs::path file = Reference_Pattern("cw_asymmetric_fit_reference.txt", "asym.xy");
  std::vector<float> values, sigmas;
  bool converged = false, asymmetric = false;
  seam::Script_Menu_Command(40095);
  seam::Script_Action([&] {
    Select_Range_And_Peaks(9.0f, 30.0f);
    seam::Queue_Dialog_Answer(Fit_Answer(1));
  });
  seam::Script_Menu_Command(40150);
  seam::Script_Action([&] {
    const CW_Fit_Work& w = CW_Work();
    values.assign(w.State.Values.begin(), w.State.Values.begin() + w.State.Param_Count);
    sigmas.assign(w.State.Sigmas.begin(), w.State.Sigmas.begin() + w.State.Param_Count);
    converged = w.Conditions.Converged;
    asymmetric = w.Asymmetry_On;
  });
  Run({file.string()});
  EXPECT_TRUE(converged);
  EXPECT_TRUE(asymmetric);
  ASSERT_EQ(values.size(), reference.size());
  for (std::size_t k = 0; k < reference.size(); ++k) {
    const Reference_Parameter& r = reference[k];
    if (r.sigma == 0) continue;
    EXPECT_NEAR(values[k], r.fitted, 0.2 * r.sigma) << r.name;
    // S_L and D_L are strongly correlated, so that the small difference
    // between the two quadratures shows in their deviations most.
    const bool asymmetry = r.name.rfind("Asym-", 0) == 0;
    EXPECT_NEAR(sigmas[k], r.sigma, (asymmetry ? 0.25 : 0.1) * r.sigma) << r.name;
  }
}

}  // namespace

namespace {

// A peak thinner-tailed than a Gaussian (tools/plotter/
// cw_mixing_bound_reference.py): its mixing ends at the pseudo-Voigt's
// lower bound, held there, from two starts; the values, their deviations
// (curve_fit with absolute sigmas, the held mixing with none) and the
// weighted sum of the curve drawn agree with scipy's bounded fit.
TEST_F(Dravelin_Peak_Fit, MixingStaysInItsBoundAndTheFitReportsWhatItDraws) {
  const fs::path file = Reference_Pattern("cw_mixing_bound_reference.txt", "thin.xy");
  struct Outcome {
    std::vector<float> values, sigmas;
    std::vector<std::int16_t> codes;
    bool converged = false;
    float chi2 = 0;
    double drawn = 0;  // sum of w (y - yc)^2 of the curve in the profile
  };
  Outcome out[2];
  const auto select = [&](float eta1, float eta2, float shift) {
    Select_Range_And_Peaks(40.0f, 50.0f);
    Fit_Peak_Table& t = Fit_Selection();
    for (int n = 0; n < 2; ++n) {
      Fit_Peak& p = t.Peaks[static_cast<std::size_t>(n)];
      p.Position += shift;
      p.Eta_Shift = n == 0 ? eta1 : eta2;
      p.Refine = {1, 1, 0, 1};
    }
    seam::Queue_Dialog_Answer(Fit_Answer(1));
  };
  const auto keep = [&](Outcome& o) {
    const CW_Fit_Work& w = CW_Work();
    o.values.assign(w.State.Values.begin(), w.State.Values.begin() + w.State.Param_Count);
    o.sigmas.assign(w.State.Sigmas.begin(), w.State.Sigmas.begin() + w.State.Param_Count);
    o.codes.assign(w.State.Codes.begin(), w.State.Codes.begin() + w.State.Param_Count);
    o.converged = w.Conditions.Converged;
    o.chi2 = w.Chi2;
    const auto& p = List().Profiles[1];
    for (int i = 0; i < p.Npts; ++i)
      if (40.0f < p.X[static_cast<std::size_t>(i)] && p.X[static_cast<std::size_t>(i)] < 50.0f) {
        const double r = p.Y[static_cast<std::size_t>(i)] - p.Ycalc[static_cast<std::size_t>(i)];
        o.drawn += r * r / std::max(1.0f, p.Y[static_cast<std::size_t>(i)]);
      }
  };
  seam::Script_Menu_Command(40095);
  seam::Script_Action([&] { select(0.3f, 0.4f, 0.0f); });
  seam::Script_Menu_Command(40150);
  seam::Script_Action([&] {
    keep(out[0]);
    select(0.02f, 0.9f, -0.004f);
  });
  seam::Script_Menu_Command(40150);
  seam::Script_Action([&] { keep(out[1]); });
  Run({file.string()});
  const std::size_t eta1 = 14, eta2 = 18;  // Shf_EtaPV_1, Shf_EtaPV_2
  ASSERT_EQ(reference[eta1].name, "Shf_EtaPV_1");
  for (const Outcome& o : out) {
    EXPECT_TRUE(o.converged);
    ASSERT_EQ(o.values.size(), reference.size());
    EXPECT_FLOAT_EQ(o.values[eta1], 1.0e-6f);
    EXPECT_EQ(o.sigmas[eta1], 0.0f);
    EXPECT_EQ(o.codes[eta1], 1);  // the peak's refine switch is as it was
    for (std::size_t k = 0; k < reference.size(); ++k) {
      const Reference_Parameter& r = reference[k];
      if (r.sigma == 0) continue;
      EXPECT_NEAR(o.values[k], r.fitted, 0.05 * r.sigma) << r.name;
      EXPECT_NEAR(o.sigmas[k], r.sigma, 0.02 * r.sigma) << r.name;
    }
    EXPECT_GT(o.values[eta2], 0.1f);
    // The reported values are those of the curve drawn: its weighted sum
    // is scipy's, and the engine's reduced chi2 is of eight free values.
    EXPECT_NEAR(o.drawn, reference_chi2, 1e-3 * reference_chi2);
    EXPECT_NEAR(o.chi2, reference_chi2 / (observations - 8), 1e-3 * o.chi2);
  }
  for (std::size_t k = 0; k < reference.size(); ++k)
    if (reference[k].sigma != 0) EXPECT_NEAR(out[0].values[k], out[1].values[k], 0.02 * reference[k].sigma);
}

}  // namespace
