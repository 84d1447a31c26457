// The derivative search of peaks, shoulders and background points on the
// synthetic patterns of tools/plotter/peak_detection_reference.py, against
// scipy.signal.find_peaks and the model that made them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/peak_detection.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "text_math/file_units.h"

namespace {

using namespace Dravelin;
namespace fs = std::filesystem;
using ORBX_Powder_Data::Diffraction_Pattern;

struct Synthetic {
  Diffraction_Pattern p;
  std::vector<float> true_background, model;
  std::map<std::string, std::vector<float>> keys;
};

Synthetic Read_Synthetic(const std::string& name) {
  Synthetic s;
  for (const std::string& line : Engine_Test::Read_Lines(Dravelin_Runs::Data / name)) {
    std::istringstream in(line);
    if (std::isalpha(static_cast<unsigned char>(line[0]))) {
      std::string key;
      in >> key;
      for (float v; in >> v;) s.keys[key].push_back(v);
      continue;
    }
    float x, y, b, m;
    in >> x >> y >> b >> m;
    s.model.push_back(m);
    s.p.X.push_back(x);
    s.p.Y.push_back(y);
    s.true_background.push_back(b);
  }
  s.p.Npts = static_cast<int>(s.p.X.size());
  s.p.Sigma = s.p.Y;
  s.p.Scat_Var = "2theta";
  s.p.File_Name = name;
  s.p.Instrument = "XYDATA";
  return s;
}

class Peak_Detection : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  fs::path previous = fs::current_path();
  void SetUp() override {
    fs::current_path(scratch.Path());
    Detection_Settings() = Detection_Settings_Record{};
  }
  void TearDown() override {
    File_Units::Close_All_Units();
    fs::current_path(previous);
  }
  static Detection_Result Run(const Diffraction_Pattern& p, const char* mode, float lo = -1e30f,
                              float hi = 1e30f) {
    Detection_Result r;
    Detect_Peaks_And_Background(p, lo, hi, mode, r);
    return r;
  }
};

// A noise-free pattern of pseudo-Voigt peaks (positions, heights) on a
// flat background of 100 counts, 2theta step 0.01.
Diffraction_Pattern Noise_Free(const std::vector<std::pair<float, float>>& peaks, float from = 35.0f,
                               float to = 45.0f, float fwhm = 0.05f) {
  Diffraction_Pattern p;
  for (float x = from; x <= to + 1e-4f; x += 0.01f) {
    double y = 100.0;
    for (const auto& [c, h] : peaks) {
      const double t = (x - c) / fwhm;
      y += h * (0.5 * std::exp(-4.0 * std::log(2.0) * t * t) + 0.5 / (1.0 + 4.0 * t * t));
    }
    p.X.push_back(x);
    p.Y.push_back(static_cast<float>(y));
  }
  p.Npts = static_cast<int>(p.X.size());
  p.Instrument = "XYDATA";
  p.File_Name = "pair.xy";
  return p;
}

void Expect_Near_Each(const std::vector<float>& got, int count, const std::vector<float>& want,
                      float tolerance, const std::string& what) {
  ASSERT_EQ(count, static_cast<int>(want.size())) << what;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " peak " << i;
}

// Resolved peaks as scipy finds them, within one step (0.02 deg); K-alpha2
// companions found as peaks with type 1 and dropped with type 2; the
// shoulders where the model puts them.
TEST_F(Peak_Detection, PeaksEqualTheReferencesOfTheSyntheticPatterns) {
  struct Case {
    const char* file;
    int type;
    std::vector<std::string> keys;
    float tolerance;
    bool background_checked = true;  // false: the lowest points lie on the strong peak's tails
  };
  for (const Case& c : std::vector<Case>{{"peak_search_resolved.txt", 1, {"FIND"}, 0.02f},
                                         {"peak_search_doublets.txt", 1, {"FIND"}, 0.02f},
                                         {"peak_search_doublets.txt", 2, {"TRUE"}, 0.02f},
                                         {"peak_search_shoulders.txt", 1, {"TRUE", "SHOULDER"}, 0.02f, false}}) {
    const Synthetic s = Read_Synthetic(c.file);
    Detection_Settings().Peak_Type = c.type;
    std::vector<float> want;
    for (const std::string& k : c.keys) want.insert(want.end(), s.keys.at(k).begin(), s.keys.at(k).end());
    std::sort(want.begin(), want.end());
    const Detection_Result r = Run(s.p, " ");
    ASSERT_FALSE(Detection_Error()) << Detection_Message();
    const std::string what = std::string(c.file) + " type " + std::to_string(c.type);
    Expect_Near_Each(r.position, r.count, want, c.tolerance, what);
    ASSERT_EQ(r.background.size(), static_cast<std::size_t>(r.count));
    for (int i = 0; i < r.count; ++i) {
      const auto k = static_cast<std::size_t>(
          std::lower_bound(s.p.X.begin(), s.p.X.end(), r.position[i]) - s.p.X.begin());
      // The intensity is the curve's at the peak; the background the
      // spline's through the background points under it.
      const float top = *std::max_element(s.model.begin() + static_cast<long>(k) - 2,
                                          s.model.begin() + static_cast<long>(k) + 2);
      EXPECT_NEAR(r.intensity[i], top, 0.05f * top) << what;
      if (c.background_checked) {
        EXPECT_NEAR(r.background[i], s.true_background[k], 0.2f * s.true_background[k]) << what;
      }
    }
  }
}

// Background points lie within the noise of the true background wherever
// the peaks add less than one standard deviation; none lies on a peak.
TEST_F(Peak_Detection, BackgroundPointsLieWithinTheNoiseOfTheTrueBackground) {
  for (const char* file : {"peak_search_resolved.txt", "peak_search_doublets.txt"}) {
    const Synthetic s = Read_Synthetic(file);
    const Detection_Result r = Run(s.p, "background");
    ASSERT_FALSE(Detection_Error()) << Detection_Message();
    EXPECT_GE(r.count, 30) << file;  // floor(sqrt(3001)) = 54 segments
    int judged = 0;
    for (int i = 0; i < r.count; ++i) {
      if (i > 0) { EXPECT_LT(r.position[i - 1], r.position[i]); }
      const auto k = static_cast<std::size_t>(
          std::lower_bound(s.p.X.begin(), s.p.X.end(), r.position[i]) - s.p.X.begin());
      const float sigma = std::sqrt(s.true_background[k]);
      EXPECT_LT(s.model[k] - s.true_background[k], 0.2f * s.true_background[k]) << file << " at " << r.position[i];
      if (s.model[k] - s.true_background[k] > sigma) continue;
      ++judged;
      EXPECT_NEAR(r.intensity[i], s.true_background[k], 4.0f * sigma) << file << " at " << r.position[i];
    }
    EXPECT_GE(judged, r.count / 2) << file;
  }
}

// 40.000 and 40.104 deg with net heights 2:1 (sine ratio 1.0025): the Cu
// doublet rule drops the second; single peaks, another tube or another
// height ratio keep both.
TEST_F(Peak_Detection, KAlpha2CompanionIsDroppedOnlyForItsTubeAndHeightRatio) {
  struct Case {
    int type;
    float second, second_height;
    int kept;
  };
  for (const Case& c : std::vector<Case>{{1, 40.104f, 5000, 2},
                                         {2, 40.104f, 5000, 1},
                                         {3, 40.104f, 5000, 1},  // Mo: 1.006 - 1.0025 < 0.005
                                         {3, 40.24f, 5000, 1},
                                         {2, 40.5f, 5000, 2},
                                         {2, 40.104f, 10000, 2},
                                         {2, 40.104f, 2500, 2}}) {
    Detection_Settings().Peak_Type = c.type;
    const Detection_Result r = Run(Noise_Free({{40.0f, 10000}, {c.second, c.second_height}}), " ");
    ASSERT_FALSE(Detection_Error()) << Detection_Message();
    ASSERT_EQ(r.count, c.kept) << "type " << c.type << " at " << c.second << " height " << c.second_height;
    EXPECT_NEAR(r.position[0], 40.0f, 0.01f);
    if (c.kept == 2) { EXPECT_NEAR(r.position[1], c.second, 0.01f); }
  }
}

// The two files: three heading lines, then one line of 45 (peaks) or 30
// (background) characters per entry, read back as the result's values.
TEST_F(Peak_Detection, FilesHoldTheHeadingAndOneFixedLinePerEntry) {
  Diffraction_Pattern p = Noise_Free({{38.0f, 8000}, {42.5f, 3000}});
  p.File_Path = "/data/run/";
  const Detection_Result peaks = Run(p, " ");
  ASSERT_FALSE(Detection_Error()) << Detection_Message();
  ASSERT_EQ(peaks.count, 2);
  EXPECT_FALSE(fs::exists(Background_Detection_File));
  auto lines = Engine_Test::Read_Lines(Peak_Detection_File);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "! Data file: /data/run/pair.xy");
  EXPECT_EQ(lines[1], "! Format:    XYDATA");
  EXPECT_EQ(lines[2], "! peak_position   peak_intensity   background");
  for (int i = 0; i < 2; ++i) {
    const std::string& l = lines[3 + static_cast<std::size_t>(i)];
    ASSERT_EQ(l.size(), 45u);
    EXPECT_NEAR(std::stof(l.substr(0, 15)), peaks.position[i], 1e-5f);
    EXPECT_NEAR(std::stof(l.substr(15, 15)), peaks.intensity[i], 1e-5f * peaks.intensity[i]);
    EXPECT_NEAR(std::stof(l.substr(30, 15)), peaks.background[i], 1e-3f);
    EXPECT_GE(peaks.background[i], 100.0f);  // the lowest points lie on the peaks' tails
    EXPECT_LT(peaks.background[i], 0.05f * peaks.intensity[i]);
  }
  fs::remove(Peak_Detection_File);
  const Detection_Result bg = Run(p, "background");
  ASSERT_FALSE(Detection_Error()) << Detection_Message();
  EXPECT_FALSE(fs::exists(Peak_Detection_File));
  EXPECT_TRUE(bg.background.empty());
  lines = Engine_Test::Read_Lines(Background_Detection_File);
  ASSERT_EQ(lines.size(), 3u + static_cast<std::size_t>(bg.count));
  EXPECT_EQ(lines[2], "! position      background_value");
  for (int i = 0; i < bg.count; ++i) {
    const std::string& l = lines[3 + static_cast<std::size_t>(i)];
    ASSERT_EQ(l.size(), 30u);
    EXPECT_NEAR(std::stof(l.substr(0, 15)), bg.position[i], 1e-5f);
    EXPECT_NEAR(std::stof(l.substr(15, 15)), bg.intensity[i], 1e-4f);
  }
}

// The window: the points between the plot's limits; a window beginning
// beyond the last point is the whole profile; fewer than four points
// (fewer than two background segments) fail before any division, the
// result left as it came; the error does not carry into the next run.
TEST_F(Peak_Detection, WindowLimitsAndTooFewBackgroundPoints) {
  const Diffraction_Pattern p = Noise_Free({{38.0f, 8000}, {42.5f, 3000}});
  Detection_Result r = Run(p, " ", 40.0f, 45.0f);
  ASSERT_FALSE(Detection_Error());
  Expect_Near_Each(r.position, r.count, {42.5f}, 0.01f, "40..45");
  r = Run(p, " ", 50.0f, 60.0f);
  Expect_Near_Each(r.position, r.count, {38.0f, 42.5f}, 0.01f, "beyond the last point");
  const std::string too_low = " The number of determined background points is too low, peak search impossible!";
  for (const auto& [lo, hi] : std::vector<std::pair<float, float>>{{38.0f, 38.025f}, {38.0f, 37.0f}}) {
    Detection_Result kept;
    kept.count = 7;
    Detect_Peaks_And_Background(p, lo, hi, "background", kept);
    EXPECT_TRUE(Detection_Error());
    EXPECT_EQ(Detection_Message(), too_low);
    EXPECT_EQ(kept.count, 7);
  }
  r = Run(p, "background");
  EXPECT_FALSE(Detection_Error());
  EXPECT_TRUE(Detection_Message().empty());
  EXPECT_GT(r.count, 2);
}

// Every candidate rejected: success with count 0, and an older "peak.aps"
// stays as it was.  A flat profile has no candidate at all.
TEST_F(Peak_Detection, RejectedCandidatesLeaveTheOldFileAndNoCandidateFails) {
  File_Units::Write_Replacing_Text(Peak_Detection_File, "older\n");
  Detection_Settings().peak_threshold = 0.5f;  // a peak must reach 1.5 times its background
  const Detection_Result r = Run(Noise_Free({{40.0f, 40}}), " ");
  EXPECT_FALSE(Detection_Error()) << Detection_Message();
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(Engine_Test::Read_Lines(Peak_Detection_File), std::vector<std::string>{"older"});
  Detection_Settings() = Detection_Settings_Record{};
  // A parabola: background points (every point is flat enough at this
  // threshold) but no maximum and no shoulder anywhere.
  Detection_Settings().bkg_threshold = 1.5f;
  Diffraction_Pattern bowl = Noise_Free({});
  for (std::size_t i = 0; i < bowl.Y.size(); ++i) bowl.Y[i] += (bowl.X[i] - 35.0f) * (bowl.X[i] - 35.0f);
  Run(bowl, " ");
  EXPECT_TRUE(Detection_Error());
  EXPECT_EQ(Detection_Message(), " ! No peak detected ! ");
}

// Satellites: the peaks of observed - calculated + background, clamped at
// zero; the peak the model explains is not among them.  Without a
// calculated pattern the mode is refused.
TEST_F(Peak_Detection, SatellitesAreThePeaksTheModelDoesNotExplain) {
  Diffraction_Pattern p = Noise_Free({{38.0f, 8000}, {41.3f, 900}});
  // The model overshoots the first peak: the residual there is clamped to 0.
  const Diffraction_Pattern calc = Noise_Free({{38.0f, 9000}});
  p.Bgr.assign(p.X.size(), 100.0f);
  p.Ycalc = calc.Y;
  const Detection_Result r = Run(p, "satellites");
  ASSERT_FALSE(Detection_Error()) << Detection_Message();
  Expect_Near_Each(r.position, r.count, {41.3f}, 0.01f, "satellites");
  p.Ycalc.clear();
  Detection_Result none;
  Detect_Peaks_And_Background(p, -1e30f, 1e30f, "satellites", none);
  EXPECT_TRUE(Detection_Error());
  EXPECT_EQ(none.count, 0);
}

// A gap in x leaves background segments without points: no point is taken
// twice, so the spline under the peaks never sees equal abscissae.
TEST_F(Peak_Detection, GapsInXGiveNoRepeatedBackgroundPoint) {
  Diffraction_Pattern p = Noise_Free({{36.0f, 8000}, {44.0f, 3000}});
  Diffraction_Pattern gapped;
  for (std::size_t i = 0; i < p.X.size(); ++i)
    if (p.X[i] < 37.0f || p.X[i] > 43.0f || (p.X[i] > 39.0f && p.X[i] < 39.1f)) {
      gapped.X.push_back(p.X[i]);
      gapped.Y.push_back(p.Y[i]);
    }
  gapped.Npts = static_cast<int>(gapped.X.size());
  const Detection_Result bg = Run(gapped, "background");
  ASSERT_FALSE(Detection_Error()) << Detection_Message();
  for (int i = 1; i < bg.count; ++i) EXPECT_LT(bg.position[i - 1], bg.position[i]);
  const Detection_Result peaks = Run(gapped, " ");
  ASSERT_FALSE(Detection_Error()) << Detection_Message();
  for (int i = 0; i < peaks.count; ++i) EXPECT_TRUE(std::isfinite(peaks.background[i]));
}

}  // namespace
