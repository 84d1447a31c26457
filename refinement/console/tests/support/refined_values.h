// What the whole-run tests of KestranoC read back from a run: the refined
// values and deviations of the listing, the check that they came back to
// the generating values, and the tail of the run's log.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "engine/tests/support/engine_test_support.h"

namespace Console_Test {

// The last values and sigmas of the refined parameters in the listing.
inline std::map<std::string, std::pair<double, double>> Refined_Values(const std::string& listing) {
  std::map<std::string, std::pair<double, double>> out;
  for (const auto& p : Engine_Test::Listed_Parameters(listing)) out[p.name] = {p.value, p.sigma};
  return out;
}

// Each wanted value refined (listed with a deviation above 0) to within
// four deviations of its generating value; `code` names the run.
inline void Expect_Refined_Back(const std::string& code, const std::map<std::string, double>& want,
                         bool only_these = false) {
  const auto refined = Refined_Values(code + ".out");
  std::string names;
  for (const auto& [name, v] : refined) names += " " + name;
  if (only_these) {
    EXPECT_EQ(refined.size(), want.size()) << code << ":" << names;
  }
  for (const auto& [name, value] : want) {
    const auto r = refined.find(name);
    ASSERT_NE(r, refined.end()) << code << " " << name << ":" << names;
    EXPECT_GT(r->second.second, 0.0) << code << " " << name;
    EXPECT_NEAR(r->second.first, value, 4.0 * r->second.second)
        << code << " " << name << " sigma " << r->second.second;
  }
}

using Engine_Test::Log_Tail;

// The first `lines` lines of a run's file equal those of its golden file
// (written anew with ORBX_WRITE_GOLDEN set).
inline void Expect_Golden_Head(const std::filesystem::path& file, const std::filesystem::path& golden,
                               std::size_t lines) {
  auto got = Engine_Test::Read_Lines(file);
  if (got.size() > lines) got.resize(lines);
  if (std::getenv("ORBX_WRITE_GOLDEN")) {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream o(golden);
    for (const auto& l : got) o << l << "\n";
  }
  const auto want = Engine_Test::Read_Lines(golden);
  ASSERT_FALSE(want.empty()) << golden;
  EXPECT_EQ(got, want) << file;
}

// The lines of a listing's table: those after the first line that begins
// with `header`, up to the first shorter than `width` columns.
inline std::vector<std::string> Table_Lines(const std::string& listing, std::string_view header,
                                            std::size_t width) {
  std::vector<std::string> rows;
  bool in_table = false;
  for (const std::string& l : Engine_Test::Read_Lines(listing)) {
    if (!in_table) {
      in_table = l.rfind(header, 0) == 0;
      continue;
    }
    if (l.size() < width) break;
    rows.push_back(l);
  }
  return rows;
}

// A row of a labelled block of a listing or summary: line `row` after the
// first line that begins with `label` past the first that begins with
// `after` (0: the label's own line), read as fields of `width` columns
// from column `first` (0: right after the label).
struct Listed_Row {
  std::string_view label;
  int row = 0;
  std::size_t first = 0, width = 10;
  std::string_view after = {};
};

// The numbers of that row in `file`; none when the block or the row is
// missing.  The fields are cut by their columns, not by blanks, as a
// negative number may fill its field.
inline std::vector<double> Row_Numbers(const std::string& file, const Listed_Row& r) {
  const auto lines = Engine_Test::Read_Lines(file);
  std::size_t at = 0;
  if (!r.after.empty())
    while (at < lines.size() && lines[at].rfind(r.after, 0) != 0) ++at;
  while (at < lines.size() && lines[at].rfind(r.label, 0) != 0) ++at;
  at += static_cast<std::size_t>(r.row);
  if (at >= lines.size()) return {};
  const std::string& l = lines[at];
  std::vector<double> out;
  for (std::size_t c = r.first == 0 ? r.label.size() : r.first; c + r.width <= l.size();
       c += r.width)
    out.push_back(std::stod(l.substr(c, r.width)));
  return out;
}

// A value a check fixed after the cycle's shift, as <code>.out lists it
// (value, shift, sigma: beside the shift the cycle computed, not 0) and
// <code>.sum sums it up (value, sigma).
inline void Expect_Fixed_Rows(const std::string& code, const Listed_Row& listed,
                              const Listed_Row& summed, double fixed) {
  const std::vector<double> l = Row_Numbers(code + ".out", listed);
  ASSERT_EQ(l.size(), 3u) << listed.label;
  EXPECT_NEAR(l[0], fixed, 1e-6) << listed.label;
  EXPECT_NE(l[1], 0.0) << listed.label << ": the shift of the cycle";
  const std::vector<double> s = Row_Numbers(code + ".sum", summed);
  ASSERT_EQ(s.size(), 2u) << summed.label;
  EXPECT_NEAR(s[0], fixed, 1e-5) << summed.label;
}

}  // namespace Console_Test
