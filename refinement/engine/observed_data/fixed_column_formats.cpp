// INSTR 6, 7 and 8: the fixed-column instrument formats with short
// headings (QA7/QC9 files of the summing program, QF/QN5 triplets, DMC
// blocks of counts and deviations).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "observed_data_internal.h"

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"

namespace Observed_Data::Detail {

namespace {

constexpr float End_Mark = -1000.0f;
constexpr int Pairs_Per_Record = 10;
constexpr int Min_Dmc_Points = 20;

// INSTR 6: title, step, first angle, monitors, then records of ten
// (counters, count) pairs up to the record that begins with the end mark.
bool Read_Summed_Counters(Reading& r) {
  auto& pat = r.pattern;
  r.List(" -> Heading of input data:");
  r.List("");
  std::string title, line;
  if (r.Next(title) != 0 || !Read_Tsamp(title, pat.TSAMP)) return r.Fail_Instr();
  r.List("   ->   Title: " + title);
  r.List("");
  if (r.Next(line) != 0 || Format_IO::Read(line, "(16x,f8.0)", pat.Step) != 0)
    return r.Fail_Instr();
  r.List_Format("(a,f6.3)", "   ->    Step: ", pat.Step);
  if (r.Next(line) != 0 || Format_IO::Read(line, "(f8.0)", pat.Thmin) != 0) return r.Fail_Instr();
  r.List_Format("(a,f8.3)", "   ->   Thmin: ", pat.Thmin);
  float m1 = 0.0f, m2 = 0.0f;
  if (r.Next(line) != 0 || Format_IO::Read(line, "(2f8.0)", m1, m2) != 0) return r.Fail_Instr();
  if (m2 < 1.0f) {
    m2 = m1;
    pat.Cnorm = 1.0f;
  } else {
    pat.Cnorm = m1 / m2;
  }
  r.List_Format("(a,2f8.0)", "   -> Monitors: ", m1, m2);

  // At most NINT(18/step) records; a step that allows none is refused.
  const long long records = Nearest_Integer(18.0 / static_cast<double>(pat.Step));
  if (!std::isfinite(18.0f / pat.Step) || records < 1)
    return r.Fail_Instr(" => The step allows no point record");
  const auto format = Format_IO::Parse("(10(i2,f6.0))");
  long long before_mark = records;
  for (long long k = 1; k <= records; ++k) {
    std::array<int, Pairs_Per_Record> counters{};
    std::array<float, Pairs_Per_Record> counts{};
    std::vector<Format_IO::In_Item> items;
    for (int j = 0; j < Pairs_Per_Record; ++j) {
      Format_IO::detail::add_in(items, counters[static_cast<std::size_t>(j)]);
      Format_IO::detail::add_in(items, counts[static_cast<std::size_t>(j)]);
    }
    if (r.lines.Read_Fixed(format, items, items.size()) != 0) return r.Fail_Instr();
    if (std::abs(counts[0] - End_Mark) < 0.001f) {
      before_mark = k - 1;
      break;
    }
    // The end-mark record and the one before it are not counted, so the
    // points grow by ten with every record after the first.
    if (!r.Check_Point_Limit(Pairs_Per_Record * (k - 1))) return false;
    for (int j = 0; j < Pairs_Per_Record; ++j) {
      const long long row = Pairs_Per_Record * (k - 1) + j;
      if (row >= r.max_point) break;
      r.IWW[static_cast<std::size_t>(row)] = counters[static_cast<std::size_t>(j)];
      r.Y[static_cast<std::size_t>(row)] = counts[static_cast<std::size_t>(j)];
    }
  }
  const long long npts = Pairs_Per_Record * before_mark - Pairs_Per_Record;
  if (!r.Check_Some_Points(npts)) return false;
  pat.NPTS = static_cast<int>(npts);
  pat.Thmax = pat.Thmin + static_cast<float>(pat.NPTS - 1) * pat.Step;
  if (!Counter_Variances(r, pat.Cnorm, false)) return false;
  r.Write_Datt();
  return true;
}

// INSTR 7: points, temperature and title, then (x, y, error) triplets.
bool Read_Triplets(Reading& r) {
  auto& pat = r.pattern;
  std::string line, title;
  int npts = 0;
  if (r.Next(line) != 0 ||
      Format_IO::Read(line, "(i5,1x,f5.0,1x,a72)", npts, pat.TSAMP, title) != 0)
    return r.Fail_Instr();
  // The step comes from the first two points.
  if (npts < 2) return r.Fail_Instr(" => The file gives fewer than two points");
  if (!r.Check_Point_Limit(npts)) return false;
  pat.NPTS = npts;
  std::vector<float> errors(static_cast<std::size_t>(npts));
  const std::span<float> columns[] = {r.TXV, r.Y, errors};
  std::vector<Format_IO::In_Item> items;
  for (std::size_t i = 0; i < errors.size(); ++i)
    for (const auto& c : columns) Format_IO::detail::add_in(items, c[i]);
  // A point record that does not read is refused: the text's silent end
  // would keep the contents of an earlier reading in the points not read.
  if (r.lines.Read_Fixed(Format_IO::Parse("(5(f7.2,f8.1,f5.1))"), items, 15) != 0)
    return r.Fail_Instr();
  pat.ConstantStep = 0;
  pat.Thmin = r.TXV[0];
  pat.Step = r.TXV[1] - r.TXV[0];
  pat.Thmax = r.TXV[static_cast<std::size_t>(npts - 1)];
  for (std::size_t i = 0; i < errors.size(); ++i) r.VAR[i] = 0.5f * errors[i] * errors[i];
  pat.Cnorm = Mean_Variance_Ratio(r, npts);
  r.Write_Datt();
  return true;
}

// INSTR 8: title, a second heading line, the range, then a block of counts
// and a block of deviations, ten to a record.
bool Read_Dmc(Reading& r) {
  auto& pat = r.pattern;
  r.List(" -> Heading of input data:");
  r.List("");
  std::string title, second;
  if (r.Next(title) != 0 || !Read_Tsamp(title, pat.TSAMP) || r.Next(second) != 0)
    return r.Fail_Instr();
  r.List("   -> " + title);
  r.List("   -> " + second);
  r.List("");
  if (r.lines.Read_Free_Values(pat.Thmin, pat.Step, pat.Thmax) != 0) return r.Fail_Instr();
  if (!Check_Range_Step(r)) return false;
  const auto n = Range_Points(pat.Thmin, pat.Step, pat.Thmax, 1.005f);
  if (!n || *n < Min_Dmc_Points) return r.Fail_Instr(" => The range gives fewer than 20 points");
  if (!r.Check_Point_Limit(*n)) return false;
  pat.NPTS = static_cast<int>(*n);
  const std::size_t points = static_cast<std::size_t>(pat.NPTS);
  // An end of the file inside either block is refused too (the text ends
  // the reading there and keeps what the arrays held before).
  if (r.lines.Read_Fixed(Format_IO::Parse("(10f8.0)"), ORBX_Data_Lines::Items_Of(r.Y.first(points)),
                         10) != 0 ||
      r.lines.Read_Fixed(Format_IO::Parse("(10f8.0)"),
                         ORBX_Data_Lines::Items_Of(r.VAR.first(points)), 10) != 0)
    return r.Fail_Instr();
  for (std::size_t i = 0; i < points; ++i) r.VAR[i] = r.VAR[i] * r.VAR[i];
  pat.Cnorm = Mean_Variance_Ratio(r, pat.NPTS);
  r.Fill_Constant_Step(pat.NPTS);
  r.Write_Datt();
  return true;
}

}  // namespace

bool Read_Fixed_Columns(Reading& r) {
  switch (r.pattern.INSTR) {
    case Data_Model::Data_Format::Summed_Counters:
      return Read_Summed_Counters(r);
    case Data_Model::Data_Format::Triplets:
      return Read_Triplets(r);
    default:
      return Read_Dmc(r);
  }
}

}  // namespace Observed_Data::Detail
