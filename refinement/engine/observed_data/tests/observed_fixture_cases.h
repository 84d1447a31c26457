// What the tests of the format readers share: the expected reading of a
// fixture (its values and some of its points), the check of a reading
// against it, fixture texts to edit, and a reading whose pattern 2 holds
// sentinels, to show that nothing is written past MaxPOINT.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/tests/support/observed_reading.h"

namespace Observed_Cases {

using Engine_Test::Has_Line;
using Engine_Test::Observed_Fixture;
using Engine_Test::Observed_Run;
using Engine_Test::Pattern_Setup;
using Engine_Test::Run_Setup_Values;

struct Point {
  int i;  // 1-based
  float x, y, var;
  int iww = 1;
};

struct Fixture_Case {
  std::string fixture;
  int instr;
  int npts;
  float thmin, step, thmax;
  int constant_step;
  float cnorm;
  float tsamp = 0.0f;
  int numor = 0;
  std::vector<Point> points = {};
  std::vector<std::string> listing = {};  // lines the listing must hold
  int jobtyp = 2;
};

// The extension of a fixture's name, with its point.
inline std::string Extension_Of(const std::string& name) { return name.substr(name.rfind('.')); }

// Reads the fixture as pattern 1 of a one-pattern run and checks it.
inline void Check_Fixture(const Fixture_Case& c) {
  SCOPED_TRACE(c.fixture);
  Observed_Run run(
      {.patterns = {{.INSTR = c.instr, .JOBTYP = c.jobtyp, .data_ext = Extension_Of(c.fixture)}}});
  run.Copy_In(Observed_Fixture(c.fixture), "data" + Extension_Of(c.fixture));
  const auto stop = run.Read(1);
  ASSERT_EQ(stop, std::nullopt);
  const auto& p = run.Pattern(1);
  EXPECT_EQ(p.NPTS, c.npts);
  // The step of unequal points is a mean of single-precision spacings.
  auto near = [](float a, float b) { EXPECT_NEAR(a, b, 1.0e-5f * std::abs(b) + 1.0e-7f); };
  near(p.Thmin, c.thmin);
  near(p.Step, c.step);
  near(p.Thmax, c.thmax);
  EXPECT_EQ(p.ConstantStep, c.constant_step);
  EXPECT_NEAR(p.Cnorm, c.cnorm, 1.0e-5 * std::abs(c.cnorm));
  EXPECT_FLOAT_EQ(p.TSAMP, c.tsamp);
  EXPECT_EQ(p.NUMOR, c.numor);
  const auto x = run.TXV(1), y = run.Y(1), var = run.VAR(1);
  const auto iww = run.IWW(1);
  for (const Point& q : c.points) {
    SCOPED_TRACE("point " + std::to_string(q.i));
    ASSERT_LE(q.i, p.NPTS);
    const std::size_t k = static_cast<std::size_t>(q.i - 1);
    EXPECT_FLOAT_EQ(x[k], q.x);
    EXPECT_FLOAT_EQ(y[k], q.y);
    EXPECT_FLOAT_EQ(var[k], q.var);
    EXPECT_EQ(iww[k], q.iww);
  }
  const auto listing = run.Listing();
  for (const auto& line : c.listing) EXPECT_TRUE(Has_Line(listing, line)) << line;
}

// Reads pattern 1 of the run.  With `box` the reading must stop with that
// text; without it, it must succeed.  True when it succeeded as expected
// (the caller then checks what it read).
inline bool Read_As_Expected(const Observed_Run& run, const std::optional<std::string>& box) {
  const auto stop = run.Read(1);
  if (box) {
    EXPECT_TRUE(stop);
    if (stop) {
      EXPECT_EQ(stop->Box_Text, *box);
    }
    return false;
  }
  EXPECT_EQ(stop, std::nullopt);
  return !stop;
}

// The lines of a fixture, to be edited into a variant.
inline std::vector<std::string> Fixture_Lines(const std::string& name) {
  return Engine_Test::Read_Lines(Observed_Fixture(name));
}
inline std::string Joined(const std::vector<std::string>& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}

// Reads `text` as pattern 1 (INSTR, extension) of a run with MaxPOINT
// `max_point`, whose pattern 2 holds sentinels in every row of its
// columns; returns the stop and checks that no sentinel changed.
inline std::optional<Observed_Data::Data_Stop> Read_Beside_Sentinels(const std::string& text,
                                                                     int instr,
                                                                     const std::string& ext,
                                                                     int max_point) {
  Observed_Run run({.patterns = {{.INSTR = instr, .data_ext = ext}, {.data_name = "other"}},
                    .max_point = max_point});
  run.Write("data" + ext, text);
  auto& a = Data_Model::Arrays();
  constexpr float Sentinel = -7777.0f;
  for (auto* column : {&a.TXV, &a.Y, &a.VAR, &a.YC, &a.BK})
    for (float& v : column->Column(2)) v = Sentinel;
  for (int& v : a.IWW.Column(2)) v = -7;
  const auto stop = run.Read(1);
  for (auto* column : {&a.TXV, &a.Y, &a.VAR, &a.YC, &a.BK})
    for (float v : column->Column(2)) EXPECT_EQ(v, Sentinel);
  for (int v : a.IWW.Column(2)) EXPECT_EQ(v, -7);
  return stop;
}

// The text of a file.
inline std::string File_Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace Observed_Cases
