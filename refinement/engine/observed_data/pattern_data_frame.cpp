// Read_Pattern_Data: the frame around the format readers (opening or
// keeping the data file, the dispatch by INSTR) and the common tail of
// every format.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "observed_data_internal.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace Observed_Data {

namespace {

using Detail::For_Row_Pieces;
using Detail::Reading;
using Detail::Row_Pieces;

// The formats whose lines are longer or shorter than the rule's 132
// characters.
std::size_t Line_Width_Of(int instr, std::string_view extension) {
  if (instr == Data_Model::Data_Format::Gsas) return Detail::Gsas_Line_Width;
  if (instr == Data_Model::Data_Format::Panalytical) {
    std::string lower(extension);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ".xrdml") return Detail::Xrdml_Line_Width;
  }
  return Detail::Data_Line_Width;
}

bool Dispatch(Reading& r) {
  switch (const int instr = r.pattern.INSTR) {
    case Data_Model::Data_Format::Free_Format:
      return Detail::Read_Free_Format(r);
    case Data_Model::Data_Format::Counter_Qa7:
    case Data_Model::Data_Format::Counter_Qb3:
    case Data_Model::Data_Format::Counter_Psd:
      return Detail::Read_Counter_File(r);
    case Data_Model::Data_Format::Synchrotron_Scan:
    case Data_Model::Data_Format::Synchrotron_Scans:
      return Detail::Read_Synchrotron_Scans(r);
    case Data_Model::Data_Format::Two_Axis_General:
      return Detail::Read_Two_Axis_General(r);
    case Data_Model::Data_Format::Summed_Counters:
    case Data_Model::Data_Format::Triplets:
    case Data_Model::Data_Format::Dmc:
      return Detail::Read_Fixed_Columns(r);
    case Data_Model::Data_Format::Uxd:
      if (!Detail::Read_Uxd(r)) return false;
      r.Fill_Constant_Step(r.pattern.NPTS);
      return true;
    case Data_Model::Data_Format::Xy_Sigma:
      return Detail::Read_XY_Sigma(r);
    case Data_Model::Data_Format::Variable_Time:
    case -Data_Model::Data_Format::Variable_Time:
      return Detail::Read_Variable_Time(r);
    case Data_Model::Data_Format::Gsas:
      return Detail::Read_Gsas(r);
    case Data_Model::Data_Format::Panalytical:
      return Detail::Read_Panalytical(r);
    case Data_Model::Data_Format::Multi_Bank_Tof:
    case -Data_Model::Data_Format::Multi_Bank_Tof:
      return Detail::Read_Multi_Bank(r);
    default:
      (void)instr;
      return r.Fail_Lines({}, Invalid_Instr_Text);
  }
}

// Closes the data file after the run's last pattern and after a pattern
// whose successor names another file; keeps it open otherwise.
void Close_Or_Keep(int p, int unit) {
  const int npat = Data_Model::Limits().NPAT;
  const auto& fe = Run_Services::Front_End();
  auto file_of = [&](int k) {
    return std::string(ORBX_Kit::Trim_Right(fe.data_name[k])) +
           std::string(ORBX_Kit::Trim_Right(fe.data_ext[k]));
  };
  if (npat <= 1 || p >= npat || p + 1 > Data_Model::Pattern_Slots || file_of(p + 1) != file_of(p)) {
    File_Units::Close(unit);
    Reader().DataFileOpen = 0;
  } else {
    Reader().DataFileOpen = -1;
  }
}

// ISTEP > 1: the first point of each group of k is kept, nothing summed.
void Reduce_Points(Reading& r) {
  const int k = r.pattern.ISTEP;
  if (k <= 1) return;
  auto& pat = r.pattern;
  // A reduction that would leave no point keeps the first.
  pat.NPTS = std::max(1, pat.NPTS / k);
  pat.Step = static_cast<float>(k) * pat.Step;
  pat.Thmax = pat.Thmin + static_cast<float>(pat.NPTS - 1) * pat.Step;
  for (int i = 2; i <= pat.NPTS; ++i) {
    const std::size_t to = static_cast<std::size_t>(i - 1);
    const std::size_t from = static_cast<std::size_t>((i - 1) * k);
    r.Y[to] = r.Y[from];
    r.VAR[to] = r.VAR[from];
    r.IWW[to] = r.IWW[from];
    r.TXV[to] = r.TXV[from];
  }
}

// Variances of zero or less are kept as read; the listing says how many
// there are and that their weights are floored.
void Report_Nonpositive_Variances(const Reading& r) {
  const std::span<const float> var = r.VAR;
  const auto rows = static_cast<std::size_t>(std::max(r.pattern.NPTS, 0));
  std::vector<int> counts(Row_Pieces(rows), 0);
  For_Row_Pieces(rows, [&](std::size_t q, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from; i < to; ++i) n += var[i] > 0.0f ? 0 : 1;
    counts[q] = n;
  });
  const int n = std::accumulate(counts.begin(), counts.end(), 0);
  if (n == 0) return;
  r.List_Format("(a,i8,a)", "   -> ", n,
                " points with a variance of zero or less: kept as read; their least-squares");
  r.List("      weights use the magnitude of the variance, at least that of one count (Cnorm)");
}

// The highest count of the whole column, as std::max takes it value after
// value from the lowest float: a NaN is passed over, and of equal values
// (+0 and -0) the first stays.  Each piece folds its own values from the
// same start, never reaching a NaN, and the pieces' highest are folded in
// their order the same way, which gives the same value to the bit.
float Highest_Count(std::span<const float> y) {
  constexpr float Lowest = -std::numeric_limits<float>::max();
  std::vector<float> highest(Row_Pieces(y.size()), Lowest);
  For_Row_Pieces(y.size(), [&](std::size_t q, std::size_t from, std::size_t to) {
    float m = Lowest;
    for (std::size_t i = from; i < to; ++i) m = std::max(m, y[i]);
    highest[q] = m;
  });
  float m = Lowest;
  for (float h : highest) m = std::max(m, h);
  return m;
}

// A column of the pattern's arrays set to one value, a long one in pieces
// on the run's threads: the first writes to its pages are most of the time.
template <class T>
void Fill_Column(std::span<T> column, T value) {
  For_Row_Pieces(column.size(), [&](std::size_t, std::size_t from, std::size_t to) {
    std::fill(column.begin() + static_cast<std::ptrdiff_t>(from),
              column.begin() + static_cast<std::ptrdiff_t>(to), value);
  });
}

void Common_Tail(Reading& r, int unit) {
  Close_Or_Keep(r.p, unit);
  Reduce_Points(r);
  auto& pat = r.pattern;
  pat.YMAX = Highest_Count(r.Y);
  Fill_Column(r.YC, 0.0f);
  // One x beyond the last point, extrapolated from the last two: there is
  // no row for it when the pattern fills every row, and a pattern of one
  // point extrapolates by its step.
  const int n = pat.NPTS;
  if (n >= 1 && n < r.max_point) {
    const std::size_t last = static_cast<std::size_t>(n - 1);
    r.TXV[last + 1] = n >= 2 ? 2.0f * r.TXV[last] - r.TXV[last - 1] : r.TXV[last] + pat.Step;
  }
  Report_Nonpositive_Variances(r);
}

}  // namespace

Reader_State& Reader() {
  static Reader_State state;
  return state;
}

std::optional<Data_Stop> Read_Pattern_Data_Checked(Data_Model::Engine_Records& R, int p) {
  const int npat = Data_Model::Limits().NPAT;
  if (p < 1 || p > npat) Data_Model::Slot_Index_Fault(p, 1, npat);
  Data_Model::Pattern_Record& pat = Data_Model::Pattern(R, p);
  Reader_State& state = Reader();
  pat.ConstantStep = 1;
  pat.Cnorm = 1.0f;
  state.Constant_One = 1.0f;

  auto& files = Run_Services::Run_Files();
  const bool opening = state.DataFileOpen == 0;
  if (opening) {
    state.Line_Count = 0;
    ORBX_Text::Reset_Format_Reader(0);
    files.open_error = 0;
    Run_Services::Open_Run_File(R, Detail::Data_File_Kind, p, 0);
    if (files.open_error != 0) return Data_Stop{{}, files.open_message};
  }
  const int unit = Run_Services::Run_File_Unit(Detail::Data_File_Kind);
  // A text file of lone carriage returns is one record to the readers.
  if (opening && File_Units::Has_Lone_Carriage_Returns(unit)) {
    const auto text = Run_Services::Lone_Carriage_Return_Lines(File_Units::Unit_File_Name(unit));
    File_Units::Close(unit);
    state.DataFileOpen = 0;
    return Data_Stop{{text[0], text[1]}, std::string(Program_Interrupted_Text)};
  }

  Detail::Line_Source lines(unit, Line_Width_Of(pat.INSTR, Run_Services::Front_End().data_ext[p]));
  lines.Set_Line(state.Line_Count);
  Reading r = Detail::Start_Reading(R, p, lines);

  r.List("");
  r.List(" => Reading Intensity data  =>>");
  r.List("");
  Fill_Column(r.IWW, 1);

  r.first_line = state.Line_Count;
  const bool ok = Dispatch(r) && r.Check_Counts();
  state.Line_Count = lines.Line();
  if (!ok) {
    File_Units::Close(unit);
    state.DataFileOpen = 0;
    // Every reader that fails says why; should one not, its failure is
    // still a stop, never a pattern read.
    Data_Stop stop = r.stop.value_or(Data_Stop{{}, std::string(Instr_Error_Text)});
    // A file named by two patterns in a row holds a block for each: one
    // that holds a single block fails at the next pattern's first line,
    // which the reader's own line does not say.
    if (!opening)
      stop.Screen_Lines.push_back(Format_IO::Write(
          "(a,i3,a,i3,a)", " => Pattern", p, " reads on in the data file of pattern", p - 1,
          " after its data: each pattern needs its own block of the file"));
    return stop;
  }
  Common_Tail(r, unit);
  return std::nullopt;
}

std::optional<Data_Stop> Read_Pattern_Data_Checked(int p) {
  return Read_Pattern_Data_Checked(Data_Model::Records(), p);
}

void Read_Pattern_Data(Data_Model::Engine_Records& R, int p) {
  if (const auto stop = Read_Pattern_Data_Checked(R, p)) Detail::Stop_With(*stop);
}

void Read_Pattern_Data(int p) { Read_Pattern_Data(Data_Model::Records(), p); }

float Least_Squares_Variance(float variance, float cnorm) {
  if (variance > 0.0f && std::isfinite(variance)) return variance;
  const float one_count = cnorm > 0.0f && std::isfinite(cnorm) ? cnorm : 1.0f;
  const float magnitude = std::abs(variance);
  return std::isfinite(magnitude) ? std::max(magnitude, one_count) : one_count;
}

}  // namespace Observed_Data
