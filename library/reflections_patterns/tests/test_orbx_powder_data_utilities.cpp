// Pattern utilities and backgrounds: peak width, merging, background
// estimate, noisy points, background files, points and polynomials.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reflections_patterns/orbx_powder_data.h"
#include "support/powder_files.h"

namespace {

namespace pd = ORBX_Powder_Data;
using Powder_Test::Fixture;
using Powder_Test::Scratch_File;

// A constant-step pattern of n points from x0 with intensities f(x).
template <class F>
pd::Diffraction_Pattern pattern(int n, float x0, float step, F f) {
  pd::Diffraction_Pattern p;
  pd::Allocate_Pattern_Arrays(p, n);
  p.Xmin = x0;
  p.Step = step;
  // The last point is n - 1 steps from the first: 21 points from 10 by 0.1 end at 12. The
  // expression matches the one for X below, so Xmax and the last X agree.
  p.Xmax = x0 + static_cast<float>(n - 1) * step;
  p.Constant_Step = true;
  // The seeds lie close to the limits of float with the signs swapped, so the first point replaces
  // both.
  p.Ymin = 3.4e38f;
  p.Ymax = -3.4e38f;
  for (int i = 0; i < n; ++i) {
    p.X[i] = x0 + static_cast<float>(i) * step;
    p.Y[i] = f(p.X[i]);
    // Sigma holds a variance, not a deviation, and is set equal to the intensity as for plain
    // counts. The absolute value keeps it from going negative where f does.
    p.Sigma[i] = std::abs(p.Y[i]);
    p.Ymin = std::min(p.Ymin, p.Y[i]);
    p.Ymax = std::max(p.Ymax, p.Y[i]);
  }
  return p;
}

// The peak is 100 at x = 1 and reaches 0 at 0.8 and 1.2. Half height, 50, falls at 0.9 and 1.1,
// which gives the width of 0.2 expected below.
auto triangle = [](float x) { return std::max(0.0f, 100.0f * (1.0f - std::abs(x - 1.0f) / 0.2f)); };

TEST(Pattern_Interpolate_At, Width_Of_A_Triangle_At_Half_Height) {
  const auto p = pattern(201, 0.0f, 0.01f, triangle);
  EXPECT_NEAR(pd::Pattern_Interpolate_At(p, 1.0f, 100.0f, 0.0f), 0.2f, 1e-4);
  // 1.003 lies between the points 1.00 and 1.01; the width must not depend on the peak position
  // falling on a point.
  EXPECT_NEAR(pd::Pattern_Interpolate_At(p, 1.003f, 100.0f, 0.0f, 0.3f), 0.2f, 1e-4);
  EXPECT_FALSE(pd::Pattern_Error);
}

TEST(Pattern_Interpolate_At, Refuses_An_X_Outside_The_Points) {
  const auto p = pattern(201, 0.0f, 0.01f, triangle);
  // The points run from 0 to 2, so one value lies below them and one above.
  for (const float x : {-0.5f, 2.5f}) {
    EXPECT_EQ(pd::Pattern_Interpolate_At(p, x, 100.0f, 0.0f), -1.0f);
    EXPECT_TRUE(pd::Pattern_Error);
    EXPECT_EQ(pd::Pattern_Error_Message, "The index for X(i1) <= x < X(i1+1) was zero!");
  }
  // The last point itself is inside: no reading past the arrays (the
  // sanitizer build checks), a finite width.
  EXPECT_TRUE(std::isfinite(pd::Pattern_Interpolate_At(p, 2.0f, 100.0f, 0.0f)));
  EXPECT_FALSE(pd::Pattern_Error);
  // A record without points gives the same -1 instead of reading an empty array.
  EXPECT_EQ(pd::Pattern_Interpolate_At(pd::Diffraction_Pattern{}, 0.0f, 1.0f, 0.0f), -1.0f);
}

TEST(Merge_Patterns, One_Pattern_Reproduces_Itself) {
  const auto p = pattern(41, 10.0f, 0.05f, [](float x) { return 50.0f + 10.0f * std::sin(x); });
  pd::Diffraction_Pattern merged;
  pd::Merge_Patterns(std::span(&p, 1), 1, {true}, merged);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
  ASSERT_EQ(merged.Npts, 41);
  for (int i = 0; i < 41; ++i) {
    EXPECT_NEAR(merged.X[i], p.X[i], 1e-5);
    EXPECT_NEAR(merged.Y[i], p.Y[i], 1e-3);
    EXPECT_EQ(merged.Ncount[i], 1);
  }
  // With no norm passed, the pattern's own maximum becomes the monitor. The scale factor is then
  // 1, which is why the intensities above come back unchanged.
  EXPECT_FLOAT_EQ(merged.Monitor, p.Ymax);
}

TEST(Merge_Patterns, Two_Ranges_Onto_The_Smaller_Step) {
  std::vector<pd::Diffraction_Pattern> ps;
  // The first range is 10 to 12 by 0.1 and the second 11 to 12 by 0.05. Together they give 10 to
  // 12 by 0.05, that is 2 / 0.05 + 1 = 41 points. The third would pull Xmin down to 0 if it were
  // taken in.
  ps.push_back(pattern(21, 10.0f, 0.1f, [](float) { return 100.0f; }));
  ps.push_back(pattern(21, 11.0f, 0.05f, [](float) { return 50.0f; }));
  ps.push_back(pattern(5, 0.0f, 1.0f, [](float) { return 1.0f; }));  // not selected
  pd::Diffraction_Pattern merged;
  pd::Merge_Patterns(ps, 3, {true, true, false}, merged, 200.0f);
  ASSERT_FALSE(pd::Pattern_Error);
  EXPECT_FLOAT_EQ(merged.Xmin, 10.0f);
  EXPECT_FLOAT_EQ(merged.Xmax, 12.0f);
  EXPECT_FLOAT_EQ(merged.Step, 0.05f);
  EXPECT_EQ(merged.Npts, 41);
  EXPECT_FLOAT_EQ(merged.Monitor, 200.0f);
  // Both scaled to 200 (flat splines), then averaged.
  EXPECT_NEAR(merged.Y[20], 200.0f, 1e-3);
  // The count is 2 at x below 11 as well, where the second pattern has no points of its own.
  for (int i = 0; i < merged.Npts; ++i) EXPECT_EQ(merged.Ncount[i], 2);
  // The variance sum over two patterns divided by 4.
  EXPECT_NEAR(merged.Sigma[20], (100.0f + 50.0f) / 4.0f, 1e-3);

  // The output may be one of the inputs.
  pd::Merge_Patterns(ps, 2, {true, true}, ps[0]);
  // ps[0] had 21 points, so 41 shows that the result replaced it after both inputs had been used.
  EXPECT_EQ(ps[0].Npts, 41);
}

TEST(Merge_Patterns, Empty_Selections_And_Bad_Steps) {
  auto p = pattern(5, 0.0f, 1.0f, [](float) { return 1.0f; });
  // The output starts as a filled copy, so the zero Npts and empty Y below prove that an empty
  // selection clears what was there.
  pd::Diffraction_Pattern merged = p;
  pd::Merge_Patterns(std::span(&p, 1), 1, {false}, merged);
  EXPECT_FALSE(pd::Pattern_Error);
  EXPECT_EQ(merged.Npts, 0);
  EXPECT_TRUE(merged.Y.empty());
  p.Step = 0.0f;
  pd::Merge_Patterns(std::span(&p, 1), 1, {true}, merged);
  EXPECT_EQ(pd::Pattern_Error_Message, "Step size in the new Pattern was close to zero! ");
  // The step is made valid again first, so that the missing points are the one thing left to
  // complain about.
  p.Step = 1.0f;
  p.Npts = 0;
  pd::Merge_Patterns(std::span(&p, 1), 1, {true}, merged);
  EXPECT_EQ(pd::Pattern_Error_Message, "Number of Points in the new Pattern was zero! ");
}

TEST(Estimate_Background, Clips_Then_Smooths) {
  const std::vector<float> y = {10, 10, 10, 100, 10, 10, 10};
  // x runs from 1 to 7 in whole steps, which float holds exactly, so the cast gives the indices 0
  // to 6.
  auto p = pattern(7, 1.0f, 1.0f, [&](float x) { return y[static_cast<int>(x) - 1]; });
  pd::Estimate_Background(p, 0, 1);
  ASSERT_FALSE(pd::Pattern_Error);
  // The clipping level is the mean plus twice its distance from the minimum: the mean is 22.857,
  // so t = 22.857 + 2 * 12.857 = 48.571, and the 100 is cut to that.
  const float mean = 160.0f / 7.0f, t = mean + (mean - 10.0f) * 2.0f;
  EXPECT_NEAR(p.Bgr[3], t, 1e-3);  // no cycle: the clipped intensity
  pd::Estimate_Background(p, 1, 1);
  // A single smoothing cycle brings the clipped spike down to the level of its neighbours.
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(p.Bgr[i], 10.0f, 1e-4) << i;
}

TEST(Estimate_Background, Ranges_On_Points_Only) {
  auto p = pattern(11, 0.0f, 1.0f, [](float x) { return 5.0f + x; });
  // The limits 3 and 7 are themselves points of the pattern, which the first case below shows to
  // be required.
  pd::Estimate_Background(p, 2, 2, 3.0f, 7.0f);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
  EXPECT_EQ(p.Bgr[0], 0.0f);  // outside the range
  EXPECT_GT(p.Bgr[5], 0.0f);
  EXPECT_EQ(p.Bgr[8], 0.0f);
  struct Case {
    float a, b;
    const char* message;
  };
  // The points are 0, 1, ... 10. 3.5 falls between two of them, 20 to 30 holds none, and 4 to 4
  // gives one index for both ends.
  const Case cases[] = {
      {3.5f, 7.0f, "Error in total numbers of points into the defined range"},
      {20.0f, 30.0f, "No background points was determined into the range"},
      {4.0f, 4.0f, "Lower and Upper index for Xmin and Xmax are the same"},
  };
  for (const auto& c : cases) {
    pd::Estimate_Background(p, 1, 1, c.a, c.b);
    EXPECT_TRUE(pd::Pattern_Error);
    EXPECT_EQ(pd::Pattern_Error_Message, c.message);
  }
  pd::Diffraction_Pattern empty;
  pd::Estimate_Background(empty, 1, 1);
  EXPECT_EQ(pd::Pattern_Error_Message, "No Pattern points are defined");
}

TEST(Correct_Noisy_Points, Replaces_An_Isolated_Spike) {
  auto p = pattern(9, 0.0f, 1.0f, [](float) { return 100.0f; });
  p.Title = "spiky";
  p.Y[4] = 1000.0f;
  // Starting at -1 shows that the routine sets the count itself.
  int n = -1;
  pd::Correct_Noisy_Points(p, n, true);
  EXPECT_FALSE(pd::Pattern_Error);
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(p.Y[4], 100.0f);
  // The true passed above asks for a report, which goes to the working directory. It is read whole
  // and removed before the checks, so it does not stay behind for another test.
  std::ifstream in("NoisyPoints.inf");
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  std::remove("NoisyPoints.inf");
  EXPECT_EQ(text.substr(0, text.find('\n')), " => Analysis of Noisy points of Pattern spiky");
  // The report gives two counts on each side of the point, with the old value 1000 followed by its
  // replacement 100 in brackets.
  EXPECT_NE(text.find("\n   Counts-left:    100   100 Counts:   1000 (   100) Counts-right:    100"
                      "   100\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n\n => Only one noisy point was found for this Pattern!"),
            std::string::npos);
}

TEST(Correct_Noisy_Points, Leaves_Short_Monotonic_And_Zero_Neighbourhoods) {
  int n = -1;
  // The spike at x = 1 has one point to its left and two to its right, fewer than the two on each
  // side that a correction uses.
  auto four = pattern(4, 0.0f, 1.0f, [](float x) { return x == 1.0f ? 1000.0f : 100.0f; });
  pd::Correct_Noisy_Points(four, n);
  EXPECT_EQ(n, 0);
  auto zero = pattern(7, 0.0f, 1.0f, [](float) { return 100.0f; });
  zero.Y[3] = 1000.0f;
  // The zero stands right beside the spike. It is enough to leave the 1000 alone, although seven
  // points would otherwise give it two neighbours on each side.
  zero.Y[4] = 0.0f;
  pd::Correct_Noisy_Points(zero, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(zero.Y[3], 1000.0f);
  pd::Diffraction_Pattern empty;
  pd::Correct_Noisy_Points(empty, n);
  EXPECT_EQ(pd::Pattern_Error_Message, "No Pattern points are defined");
}

TEST(Read_Background_File, Points_And_Polynomials) {
  auto p = pattern(31, 0.0f, 1.0f, [](float) { return 1.0f; });
  pd::Read_Background_File(Fixture("background_int.bgr"), "Integral", p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
  // The background is flat at 5 up to x = 10 and at 15 from x = 20. Between them it is a straight
  // line: 5 + 10 * (15 - 10) / 10 = 10 at x = 15.
  for (int i = 0; i <= 10; ++i) EXPECT_FLOAT_EQ(p.Bgr[i], 5.0f) << i;
  EXPECT_FLOAT_EQ(p.Bgr[15], 10.0f);
  for (int i = 20; i <= 30; ++i) EXPECT_FLOAT_EQ(p.Bgr[i], 15.0f) << i;

  auto q = pattern(101, 0.0f, 1.0f, [](float) { return 1.0f; });
  // The mode is accepted in lower case, and "Integral" above and "INT" below both select points.
  // "LIN" is refused even though the file can be read.
  pd::Read_Background_File(Fixture("background_pol.bgr"), "pol", q);
  ASSERT_FALSE(pd::Pattern_Error);
  EXPECT_FLOAT_EQ(q.Bgr[100], 110.0f);
  EXPECT_FLOAT_EQ(q.Bgr[50], 100.0f);

  pd::Read_Background_File(Fixture("background_pol.bgr"), "LIN", q);
  EXPECT_EQ(pd::Pattern_Error_Message, " Not a valid mode");
  pd::Read_Background_File("missing.bgr", "INT", q);
  EXPECT_EQ(pd::Pattern_Error_Message, " The file missing.bgr doesn't exist");
  Scratch_File bad("10.0 5.0\n12.0\n", "bad.bgr");
  pd::Read_Background_File(bad.Path(), "INT", q);
  EXPECT_EQ(pd::Pattern_Error_Message, " Error reading background file!");
  EXPECT_EQ(pd::Pattern_Error_Line, 2);
}

TEST(Background_From_Points, Joins_Points_Without_Writing_The_Callers_Arrays) {
  auto p = pattern(31, 0.0f, 1.0f, [](float) { return 1.0f; });
  // Exactly two entries: the end point is held apart, not stored after them.
  const std::vector<float> values = {5.0f, 15.0f}, positions = {10.0f, 20.0f};
  pd::Background_From_Points(p, values, positions, 2);
  // x = 0 lies before the first position, 10, and x = 30 after the last, 20; the end values are
  // carried outwards rather than the slope.
  EXPECT_FLOAT_EQ(p.Bgr[0], 5.0f);
  EXPECT_FLOAT_EQ(p.Bgr[15], 10.0f);
  EXPECT_FLOAT_EQ(p.Bgr[30], 15.0f);
  EXPECT_EQ(values.size(), 2u);

  // A first point below Xmin; a last one beyond Xmax (nothing appended);
  // a count larger than the arrays is limited to them.
  const std::vector<float> v2 = {0.0f, 10.0f, 40.0f}, x2 = {-10.0f, 10.0f, 40.0f};
  pd::Background_From_Points(p, v2, x2, 99);
  // Points outside the pattern still shape the line inside it: from (-10, 0) to (10, 10) gives 5
  // at x = 0, and from (10, 10) to (40, 40) gives 30 at x = 30.
  EXPECT_FLOAT_EQ(p.Bgr[0], 5.0f);
  EXPECT_FLOAT_EQ(p.Bgr[30], 30.0f);

  // Two points closer than 1e-4: a flat segment, no division by zero.
  const std::vector<float> v3 = {1.0f, 7.0f, 7.0f}, x3 = {0.0f, 15.0f, 15.00001f};
  pd::Background_From_Points(p, v3, x3, 3);
  // x = 15 is where the two close positions meet, so a slope taken over their tiny distance would
  // show here.
  EXPECT_TRUE(std::isfinite(p.Bgr[15]));
  EXPECT_FLOAT_EQ(p.Bgr[30], 7.0f);
}

TEST(Background_From_Polynomial, Reduced_Variable_About_X0) {
  auto p = pattern(101, 0.0f, 1.0f, [](float) { return 1.0f; });
  const std::vector<float> c = {100.0f, 10.0f};
  pd::Background_From_Polynomial(p, 50.0f, c, 2);
  EXPECT_FLOAT_EQ(p.Bgr[50], 100.0f);
  // The variable is x / x0 - 1. It is 0 at x = 50, leaving the constant 100, and 1 at x = 100,
  // giving 100 + 10 * 1 = 110.
  EXPECT_FLOAT_EQ(p.Bgr[100], 110.0f);
  pd::Background_From_Polynomial(p, 50.0f, c, 0);
  // With no coefficients the sum is empty, and the 110 of the previous call is overwritten with 0
  // rather than kept.
  EXPECT_FLOAT_EQ(p.Bgr[100], 0.0f);
}

}  // namespace
