// The observed-calculated table of the listing and the calculated-pattern
// file of a sequential series.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/results/pattern_files.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "engine_pattern_files_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Pattern_Files {

namespace {

// A page is 60 lines of four points, hence 240. The formats and loops below write the 4, and the
// formats also the 60, as literals, so these have to change together.
constexpr int Page_Points = 240, Page_Lines = 60;

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

}  // namespace

// Points run down the columns: row r of a page holds points r, r + 60, r + 120 and r + 180 counted
// from the page's base. Full pages are written through one format, the remaining points row by
// row.
std::vector<std::string> Obs_Calc_Compact_Lines(Data_Model::Engine_Records& R, int p) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const bool no_decimals = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight ||
                           pr.IXUNIT == Data_Model::X_Unit::Energy;
  const std::string label = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight ? "T.O.F."
                            : pr.IXUNIT == Data_Model::X_Unit::Energy       ? "Energy"
                                                                            : "2THETA";
  const std::string x = no_decimals ? "f7.0" : "f7.3";
  // The leading 1 is the Fortran carriage control for a new page. All three labels have six
  // characters, so a heading group is 32 wide, the same as one blank, an f7 field and three f8.0
  // fields.
  std::string heading = "'1 ',4('" + label + "   YOBS    YCALC VARIANCE ')";
  const std::string page_fmt = "(" + heading + ",/,60(4(' '," + x + ",3f8.0),/))";
  const std::string row_fmt = "(4(1x," + x + ",3f8.0))";
  // A negative point count is treated as zero.
  const int n = std::max(pr.NPTS, 0);
  const auto group = [&](std::vector<float>& v, int j) {
    v.insert(v.end(), {A.TXV(j, p), A.Y(j, p), A.YC(j, p), A.VAR(j, p)});
  };
  std::vector<std::string> out;
  const auto add = [&](const std::vector<std::string>& r) { out.insert(out.end(), r.begin(), r.end()); };
  const int pages = n / Page_Points;
  // Below 240 points there are no values to pass, so this adds the heading part of the page
  // format. With no points at all, the table ends there.
  if (pages == 0) add(Format_IO::Write_Records(page_fmt));
  for (int k = 1; k <= pages; ++k) {
    std::vector<float> items;
    const int base = Page_Points * (k - 1);
    // The format consumes values along a row, so the column loop must be the inner one: the first
    // row of page 2 takes points 241, 301, 361 and 421.
    for (int r = 1; r <= Page_Lines; ++r)
      for (int c = 0; c < 4; ++c) group(items, base + Page_Lines * c + r);
    add(Format_IO::Write_Records(page_fmt, items));
  }
  // With 500 points two pages hold 480, and the remaining 20 go to a partial page; an exact
  // multiple of 240 needs none.
  if (n - Page_Points * pages == 0) return out;
  out.emplace_back();
  out.push_back(Format_IO::Write("(" + heading + ")"));
  const int base = Page_Points * pages;
  // The partial page always has 60 rows. With 70 points left, rows 1 to 10 hold two points and
  // rows 11 to 60 one; with 20 left, rows 21 to 60 are empty lines.
  for (int r = 1; r <= Page_Lines; ++r) {
    std::vector<float> items;
    for (int c = 0; c < 4; ++c)
      if (base + Page_Lines * c + r <= n) group(items, base + Page_Lines * c + r);
    out.push_back(items.empty() ? std::string() : Format_IO::Write(row_fmt, items));
  }
  return out;
}

void Write_Obs_Calc_Compact(Data_Model::Engine_Records& R, int p) {
  const int unit = Run_Services::Run_File_Unit(2);
  for (const std::string& line : Obs_Calc_Compact_Lines(R, p)) File_Units::Write_Line(unit, line);
}

// A constant step gives a range line followed by intensities only, otherwise each point is written
// with its position. ymax only selects the number of decimals, so it should not be below the
// largest value written.
std::vector<std::string> Calc_Pattern_Lines(Data_Model::Engine_Records& R, int p, float ymax) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  const std::string code = Trimmed(fe.data_name[p]);
  const std::string title = Trimmed(Data_Model::Global(R).Title);
  const int n = std::max(pr.NPTS, 0);
  std::vector<std::string> out;
  if (pr.ConstantStep != 0) {
    out.push_back("! Calculated Pattern for " + code);
    out.push_back("! TITLE: " + title);
    out.push_back(Format_IO::Write("(3f15.6,a,f10.3)", pr.Th1_TOF1, pr.Step, pr.Th2_TOF2,
                                   "   TSAMP ", pr.TSAMP));
    // The output range is clipped to the pattern's points.
    const int b = std::max(1, Internal::Truncated((pr.Th1_TOF1 - pr.Thmin) / pr.Step + 1.05f));
    // Adding 1.05 makes the index count from 1 and absorbs a quotient rounded just below a whole
    // number: 99.9999 + 1.05 still truncates to 101. Step is a divisor here and must not be zero.
    // If the end falls before the start, no values are written.
    const int e = std::min(n, Internal::Truncated((pr.Th2_TOF2 - pr.Thmin) / pr.Step + 1.05f));
    std::vector<float> v;
    for (int j = b; j <= e; ++j) v.push_back(A.YC(j, p));
    const double y = ymax;
    // Decimals shrink as ymax grows so that a value still fits seven characters: 99.9999 in f7.4,
    // 12345.6 in f7.1. From 1e5 on the field widens to nine.
    const char* fmt = y < 100.0     ? "(8(f7.4,1x))"
                      : y < 1000.0  ? "(8(f7.3,1x))"
                      : y < 10000.0 ? "(8(f7.2,1x))"
                      : y < 1.0e5   ? "(8(f7.1,1x))"
                                    : "(8(f9.0,1x))";
    // Every value keeps the blank after it, the last of a line too.
    for (std::string& r : Format_IO::Write_Records(Format_IO::Record_Tail::Blanks, fmt, v))
      out.push_back(std::move(r));
  } else {
    const std::span<const float> x = A.TXV.Column(p);
    // Bisection relies on the positions of the first n points being in order.
    const int i = ORBX_Numerics::Bisect_Interval_Index(x, n, pr.Th1_TOF1);
    const int j = ORBX_Numerics::Bisect_Interval_Index(x, n, pr.Th2_TOF2);
    out.push_back("XYDATA");
    out.push_back("! Calculated pattern for data  file: " + code);
    out.push_back("! Calculated pattern using PCR file: " + Trimmed(fe.pcr_code));
    out.push_back("! Step size is not constant");
    out.push_back("! TITLE: " + title);
    out.push_back(Format_IO::Write("(a,f10.3)", "TEMP  ", pr.TSAMP));
    // The clamps keep the loop within points 1 to n whatever indices the two searches return.
    for (int k = std::max(i, 1); k <= std::min(j, n); ++k)
      out.push_back(Format_IO::Write("(2f14.4)", A.TXV(k, p), A.YC(k, p)));
  }
  return out;
}

// An empty pattern returns before the file is touched, so an existing one stays as it is. A failed
// write stops the run with the system's message.
void Write_Calc_Pattern(Data_Model::Engine_Records& R, int p, float ymax) {
  if (Data_Model::Pattern(R, p).NPTS <= 0) return;
  const std::string name = Run_Services::Data_File_Name(p, ".calc");
  if (!File_Units::Write_Replacing(name, Calc_Pattern_Lines(R, p, ymax)))
    Run_Services::Fatal_Stop(" => Error writing file: " + name + " " + File_Units::Last_Error());
}

}  // namespace Pattern_Files
