// Test support of the reflections and patterns area: the reference files
// under tests/data (one record per line, a tag and blank-separated fields,
// "#" comments), a numerical integrator for unit areas, and the lines that
// a writer puts on a unit.
#pragma once

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text_math/file_units.h"
#include "text_math/tests/support/test_files.h"

namespace Test_Support {

inline std::string Data_Path(const std::string& name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}

// The records of a reference file by tag, each as its fields after the tag.
inline std::map<std::string, std::vector<std::vector<std::string>>> Read_Reference(
    const std::string& name) {
  std::map<std::string, std::vector<std::vector<std::string>>> records;
  std::ifstream in(Data_Path(name));
  EXPECT_TRUE(in.good()) << "missing reference file " << name;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string tag, w;
    words >> tag;
    std::vector<std::string> fields;
    while (words >> w) fields.push_back(w);
    records[tag].push_back(fields);
  }
  return records;
}

inline double Number(const std::string& field) { return std::stod(field); }

// Adaptive Simpson rule in double precision.
inline double Integrate(const std::function<double(double)>& f, double a, double b,
                        double tolerance = 1e-9, int depth = 40) {
  const std::function<double(double, double, double, double, double, double, int)> step =
      [&](double lo, double hi, double flo, double fmid, double fhi, double whole, int d) {
        const double mid = (lo + hi) / 2, lm = (lo + mid) / 2, mh = (mid + hi) / 2;
        const double flm = f(lm), fmh = f(mh);
        const double left = (mid - lo) / 6 * (flo + 4 * flm + fmid);
        const double right = (hi - mid) / 6 * (fmid + 4 * fmh + fhi);
        if (d <= 0 || std::abs(left + right - whole) <= 15 * tolerance)
          return left + right + (left + right - whole) / 15;
        return step(lo, mid, flo, flm, fmid, left, d - 1) +
               step(mid, hi, fmid, fmh, fhi, right, d - 1);
      };
  // Panels first, so that narrow peaks in a wide range are not stepped over.
  constexpr int Panels = 400;
  double total = 0;
  for (int i = 0; i < Panels; ++i) {
    const double lo = a + (b - a) * i / Panels, hi = a + (b - a) * (i + 1) / Panels;
    const double flo = f(lo), fmid = f((lo + hi) / 2), fhi = f(hi);
    total += step(lo, hi, flo, fmid, fhi, (hi - lo) / 6 * (flo + 4 * fmid + fhi), depth);
  }
  return total;
}

// The lines that a writer puts on a unit.
using Text_Math_Test_Support::Written_Lines;

}  // namespace Test_Support
