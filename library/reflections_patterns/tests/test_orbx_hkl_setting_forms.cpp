// Every setting gemmi names, and the monoclinic symbols of every lattice
// letter and unique axis, typed as its full Hermann-Mauguin symbol, its
// short symbol and its Hall symbol: the group built by Set_SpaceGroup has
// gemmi's operators, and its reflection list holds one reflection of each
// of gemmi's orbits with the orbit's multiplicity
// (tests/data/setting_forms_reference.txt, made by
// tools/space_group_settings/make_setting_forms.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reflections_patterns/orbx_hkl.h"
#include "support/reference_data.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "symmetry/tests/support/exact_operators.h"

namespace {

using namespace ORBX_Hkl;
namespace sts = Symmetry_Test_Support;

struct Setting_Case {
  std::string full, shortened, hall;
  int number = 0;
  std::array<float, 6> cell{};
  float smax = 0;
  std::set<sts::Op> operations;  // every operation modulo the lattice
  std::vector<std::array<int, 9>> rotations;
  std::map<Int3, int> orbits;  // their sizes by the largest member
};

std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::vector<std::string> Split(const std::string& s, char c) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, c);) parts.push_back(Trimmed(p));
  return parts;
}

const std::vector<Setting_Case>& Cases() {
  static const std::vector<Setting_Case> cases = [] {
    std::vector<Setting_Case> v;
    std::ifstream in(Test_Support::Data_Path("setting_forms_reference.txt"));
    std::vector<sts::Op> cosets;
    for (std::string line; std::getline(in, line);) {
      if (line.size() < 2 || line[0] == '#') continue;
      const std::string rest = line.substr(2);
      switch (line[0]) {
        case 'S': {
          const auto p = Split(rest, '|');
          v.emplace_back();
          v.back().full = p.at(0);
          v.back().shortened = p.at(1);
          v.back().hall = p.at(2);
          v.back().number = std::stoi(p.at(3));
          break;
        }
        case 'C': {
          std::istringstream s(rest);
          for (float& x : v.back().cell) s >> x;
          s >> v.back().smax;
          break;
        }
        case 'O':
          cosets.clear();
          for (const std::string& t : Split(rest, ';')) cosets.push_back(sts::Op_Of(t));
          for (const sts::Op& o : cosets) v.back().rotations.push_back(o.r);
          break;
        case 'L':
          for (const std::string& t : Split(rest, ';')) {
            std::istringstream s(t);
            sts::Op c = sts::Identity();
            s >> c.t[0] >> c.t[1] >> c.t[2];  // in 24ths
            for (const sts::Op& o : cosets)
              v.back().operations.insert(sts::Reduced(sts::Multiply(c, o)));
          }
          break;
        case 'R':
          for (const std::string& t : Split(rest, ';')) {
            std::istringstream s(t);
            Int3 h{};
            int m = 0;
            s >> h[0] >> h[1] >> h[2] >> m;
            v.back().orbits[h] = m;
          }
          break;
        default:
          break;
      }
    }
    return v;
  }();
  return cases;
}

// The group's operations modulo the lattice, translations in 24ths; false
// when a translation is no whole number of 24ths.
bool Operations_Of(const SpaceGroup_Record& g, std::set<sts::Op>& ops) {
  ops.clear();
  for (const Symmetry_Operator& o : g.Operators) {
    sts::Op e;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) e.r[3 * i + j] = o.Rotation[i][j];
      const float t = 24.0f * o.Translation[i];
      e.t[i] = static_cast<int>(std::lround(t));
      if (std::fabs(t - static_cast<float>(e.t[i])) > 1e-3f) return false;
    }
    ops.insert(sts::Reduced(e));
  }
  return true;
}

// The largest member of the Friedel-merged orbit of h under the reference
// rotations (h as a row vector times R).
Int3 Largest_Member(const Int3& h, const Setting_Case& c) {
  Int3 best{};
  bool first = true;
  for (const auto& r : c.rotations)
    for (int sign : {1, -1}) {
      Int3 e{};
      for (int j = 0; j < 3; ++j) e[j] = sign * (h[0] * r[j] + h[1] * r[3 + j] + h[2] * r[6 + j]);
      if (first || e > best) best = e;
      first = false;
    }
  return best;
}

// What is wrong with the group built from one form, empty when nothing.
std::string Faults(const Setting_Case& c, const std::string& form, const char* mode) {
  SpaceGroup_Record g;
  if (mode)
    ORBX_Space_Groups::Set_SpaceGroup(form, g, mode);
  else
    ORBX_Space_Groups::Set_SpaceGroup(form, g);
  if (ORBX_Space_Groups::Symmetry_Error)
    return "refused: " + ORBX_Space_Groups::Symmetry_Error_Message;
  std::set<sts::Op> ops;
  if (!Operations_Of(g, ops)) return "a translation of no whole 24ths";
  if (ops != c.operations || static_cast<int>(g.Operators.size()) != static_cast<int>(ops.size()))
    return "operators differ (" + std::to_string(g.Operators.size()) + " against " +
           std::to_string(c.operations.size()) + ", built " + g.HM_Symbol + " / " + g.Hall_Symbol +
           ")";
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({c.cell[0], c.cell[1], c.cell[2]},
                                {c.cell[3], c.cell[4], c.cell[5]}, cell);
  // One reflection of each orbit with and without Friedel's law; the
  // multiplicity with it is the orbit's size.
  std::ostringstream out;
  for (bool friedel : {true, false}) {
    std::vector<Reflection_Record> list(20000);
    int n = 0;
    Generate_Hkl_Sorted(cell, g, friedel, 0.0f, c.smax, "s", n, list);
    list.resize(static_cast<std::size_t>(n));
    std::set<Int3> seen;
    int repeated = 0, foreign = 0, wrong_mult = 0;
    for (const Reflection_Record& r : list) {
      const Int3 key = Largest_Member(r.H, c);
      const auto it = c.orbits.find(key);
      if (it == c.orbits.end()) {
        ++foreign;
        continue;
      }
      if (!seen.insert(key).second) ++repeated;
      if (friedel && r.Mult != it->second) ++wrong_mult;
    }
    const std::size_t missing = c.orbits.size() - seen.size();
    if (repeated || foreign || wrong_mult || missing)
      out << (friedel ? "Friedel" : "no Friedel") << ": " << repeated << " orbits listed twice, "
          << foreign << " reflections of no orbit, " << missing << " orbits missing, " << wrong_mult
          << " multiplicities wrong; ";
  }
  return out.str();
}

TEST(SettingForms, ReferenceCoversGemmisTableAndOtherMonoclinicSymbols) {
  ASSERT_EQ(Cases().size(), 623u);
  int monoclinic = 0;
  for (const Setting_Case& c : Cases()) monoclinic += c.number >= 3 && c.number <= 15;
  EXPECT_GT(monoclinic, 150);
  for (const Setting_Case& c : Cases()) ASSERT_FALSE(c.orbits.empty()) << c.full;
}

// Each spelling as users and files give it: the symbols to the constructor
// without a mode, the Hall symbol as a Hall symbol.
TEST(SettingForms, EverySpellingBuildsGemmisGroupAndOrbits) {
  int failures = 0;
  for (const Setting_Case& c : Cases()) {
    const std::pair<std::string, const char*> forms[] = {
        {c.full, nullptr}, {c.shortened, nullptr}, {c.hall, "HAL"}};
    for (const auto& [form, mode] : forms) {
      const std::string f = Faults(c, form, mode);
      if (!f.empty()) {
        ++failures;
        ADD_FAILURE() << "\"" << form << "\" (" << c.full << "): " << f;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
