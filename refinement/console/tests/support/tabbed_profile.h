// The tabbed profile file of a run (Prf 3) as the whole-run tests read it
// back: the points after the column heading (x, observed, calculated with
// the background) and the reflection ticks that follow them, each with
// its position and the indices between its parentheses.
#pragma once

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"

namespace Console_Test {

struct Tabbed_Profile {
  std::vector<double> x, yobs, ycal;
  struct Tick {
    double x = 0;
    std::array<int, 3> h{};  // 0 0 0 where the line gives none
  };
  std::vector<Tick> ticks;
};

inline Tabbed_Profile Read_Tabbed_Profile(const std::string& prf) {
  const auto blank = [](const std::string& f) {
    return f.find_first_not_of(" ") == std::string::npos;
  };
  Tabbed_Profile p;
  bool table = false;
  for (const std::string& l : Engine_Test::Read_Lines(prf)) {
    // The heading: 2Theta, T.O.F. or Energy, then Yobs.
    if (!table) {
      table = l.find("\tYobs\t") != std::string::npos;
      continue;
    }
    std::vector<std::string> f;
    std::stringstream s(l);
    for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
    if (f.size() >= 5 && !blank(f[1])) {
      p.x.push_back(std::stod(f[0]));
      p.yobs.push_back(std::stod(f[1]));
      p.ycal.push_back(std::stod(f[2]));
    } else if (!f.empty() && !blank(f[0])) {
      Tabbed_Profile::Tick t;
      t.x = std::stod(f[0]);
      if (f.size() >= 7 && f[6].find('(') != std::string::npos) {
        std::istringstream hkl(f[6].substr(f[6].find('(') + 1));
        hkl >> t.h[0] >> t.h[1] >> t.h[2];
      }
      p.ticks.push_back(t);
    }
  }
  return p;
}

}  // namespace Console_Test
