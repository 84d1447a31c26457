// INSTR 13: the PANalytical and Xcelerator files, the reader chosen by the
// data file's extension, and the readers of the ".jcp", ".udf" and ".csv"
// files (header records, then the counts).
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "observed_data_internal.h"

namespace Observed_Data::Detail {

namespace {

// Columns first..last (1-based, last < 1 counting from the end of the
// line without its trailing blanks: 0 is that end, -2 two before it).
std::string_view Columns(std::string_view line, std::size_t first, int last) {
  const std::string_view text = ORBX_Kit::Trim_Right(line);
  const long long end = last >= 1 ? last : static_cast<long long>(text.size()) + last;
  if (static_cast<long long>(first) > end || first > text.size()) return {};
  return text.substr(first - 1, static_cast<std::size_t>(end) - first + 1);
}

// A header value read in free format; a value that does not read leaves
// the target as it was.
template <class T>
void Read_Header_Value(std::string_view text, T& value) {
  ORBX_Data_Lines::Read_Number(text, value);
}

// A header record that is only listed: its keyword, the columns of its
// value (see Columns), and the caption; a text (the title) or a wavelength
// value (read and listed, not stored).
struct Listed_Key {
  std::string_view word;
  std::size_t first;
  int last;
  std::string_view caption;
  bool text;
};

// The title and the wavelength records of the three header formats.
constexpr Listed_Key Jcp_Listed[] = {
    {"## TITLE=", 10, 132, " -> Title: ", true},
    {"##$WAVELENGTH ALPHA1=", 22, 0, " -> K-Alpha1 wavelength: ", false},
    {"##$WAVELENGTH ALPHA2=", 22, 0, " -> K-Alpha2 wavelength: ", false},
    {"##$INTENSITY RATIO ALPHA2/ALPHA1=", 34, 0, " -> Ratio K-Alpha2/K-Alpha1: ", false}};
constexpr Listed_Key Udf_Listed[] = {
    {"SampleIdent,", 13, 132, " -> Sample Identification: ", true},
    {"LabdaAlpha1,", 23, -2, " -> K-Alpha1 wavelength: ", false},
    {"LabdaAlpha2,", 23, -2, " -> K-Alpha2 wavelength: ", false},
    {"RatioAlpha21,", 14, -2, " -> Ratio K-Alpha2/K-Alpha1: ", false}};
constexpr Listed_Key Csv_Listed[] = {
    {"Title 1", 8, 132, " -> Title of data file: ", true},
    {"K-Alpha1 wavelength", 21, 0, " -> K-Alpha1 wavelength: ", false},
    {"K-Alpha2 wavelength", 21, 0, " -> K-Alpha2 wavelength: ", false},
    {"Ratio K-Alpha2/K-Alpha1", 25, 0, " -> Ratio K-Alpha2/K-Alpha1: ", false}};

// Lists the line when it is one of the keys; true when it was.
bool List_Listed_Key(const Reading& r, std::string_view line, std::span<const Listed_Key> keys) {
  for (const Listed_Key& k : keys) {
    if (!line.starts_with(k.word)) continue;
    const std::string_view value = Columns(line, k.first, k.last);
    if (k.text) {
      r.List(std::string(k.caption) + std::string(value));
    } else {
      float v = 0.0f;
      Read_Header_Value(value, v);
      r.List_Format("(a,f10.5)", k.caption, v);
    }
    return true;
  }
  return false;
}

// The header of a scan document: the banner on the listing, then the lines
// up to the one that begins with `end`, each a listed-only record or handed
// to `record` (which returns false after setting the stop).  The end of the
// file stops the reading with `eof_message`.
template <class Record>
bool Read_Header(Reading& r, std::string_view banner, std::string_view end,
                 std::string_view eof_message, std::span<const Listed_Key> listed, Record record) {
  r.List("");
  r.List(banner);
  std::string line;
  for (;;) {
    if (r.Next(line) != 0) return r.Fail_Message(eof_message);
    if (line.starts_with(end)) return true;
    if (!List_Listed_Key(r, line, listed) && !record(std::string_view(line))) return false;
  }
}

// ---- JCP ------------------------------------------------------------------------

// The data lines after "## XYDATA= X++<Y..Y>": an x and five counts a line,
// until the header's points are covered.  A header record ends the data
// and is read again as a header record.  Returns the points covered, or
// nullopt after the stop for a line that does not read (a line that kept
// the values it did not supply would leave counts of an earlier reading).
std::optional<long long> Read_Jcp_Points(Reading& r, int npts) {
  const auto format = Format_IO::Parse("(f9.3,1x,5f11.3)");
  std::string line;
  long long covered = 0;
  for (int i = 1; i <= npts; i += 5) {
    if (r.Next(line) != 0) break;
    if (line.starts_with("##")) {
      r.lines.Back();
      break;
    }
    std::array<float, 5> dropped{};
    std::vector<Format_IO::In_Item> items;
    Format_IO::detail::add_in(items, r.TXV[static_cast<std::size_t>(i - 1)]);
    for (int k = 0; k < 5; ++k) {
      const int row = i + k;
      Format_IO::detail::add_in(items, row <= r.max_point ? r.Y[static_cast<std::size_t>(row - 1)]
                                                          : dropped[static_cast<std::size_t>(k)]);
    }
    const std::string_view record[] = {line};
    if (Format_IO::Read_Records(record, format, items) != 0) {
      r.Fail_Message(" Error reading a profile JCP-DATA file: the data line does not read");
      return std::nullopt;
    }
    for (int k = 1; k <= 4 && i + k <= r.max_point; ++k)
      r.TXV[static_cast<std::size_t>(i + k - 1)] =
          r.TXV[static_cast<std::size_t>(i - 1)] + static_cast<float>(k) * r.pattern.Step;
    covered = i + 4;
  }
  return std::min<long long>(covered, npts);
}

// The step of a scan whose points it spaces: the stop with `message` when
// it is not above zero (a slip in the header puts every point on one angle
// or runs them backwards).
bool Check_Scan_Step(Reading& r, std::string_view message) {
  return r.pattern.Step > 0.0f || r.Fail_Message(message);
}

// ---- UDF --------------------------------------------------------------------------

// Counts of eight columns and a separator, eight a line.  False, with the
// stop, at the end of the file or at a line that does not read (it would
// keep counts of an earlier reading).
bool Read_Udf_Counts(Reading& r, int npts) {
  const auto format = Format_IO::Parse("(8(f8.0,1x))");
  std::string line;
  for (int first = 0; first < npts; first += 8) {
    if (r.Next(line) != 0)
      return r.Fail_Message(" Error reading a profile UDF-DATA file: end of file!");
    const std::size_t n = static_cast<std::size_t>(std::min(8, npts - first));
    const std::string_view record[] = {line};
    if (Format_IO::Read_Records(record, format,
                                ORBX_Data_Lines::Items_Of(
                                    r.Y.subspan(static_cast<std::size_t>(first), n))) != 0)
      return r.Fail_Message(" Error reading a profile UDF-DATA file: the counts do not read");
  }
  return true;
}

}  // namespace

bool Read_Jcp(Reading& r) {
  auto& pat = r.pattern;
  pat.ConstantStep = 0;
  int npts = 0;
  long long covered = -1;  // points the data lines covered; -1 before the data
  const bool ok = Read_Header(r, " => Reading a profile DATA file in format: PANalytical-JCP",
                              "## END=", " Error reading a profile JCP-DATA file: end of file!",
                              Jcp_Listed, [&](std::string_view line) {
                                if (line.starts_with("## FIRSTX=")) {
                                  Read_Header_Value(Columns(line, 11, 0), pat.Thmin);
                                  r.List_Format("(a,f10.5)", " -> Initial angle: ", pat.Thmin);
                                } else if (line.starts_with("## LASTX= ")) {
                                  // Ten characters: a value that starts in column 10 is passed
                                  // over.
                                  Read_Header_Value(Columns(line, 11, 0), pat.Thmax);
                                  r.List_Format("(a,f10.5)", " -> Final   angle: ", pat.Thmax);
                                } else if (line.starts_with("## DELTAX=")) {
                                  Read_Header_Value(Columns(line, 11, 0), pat.Step);
                                  r.List_Format("(a,f10.6)", " -> Scan step size: ", pat.Step);
                                } else if (line.starts_with("## NPOINTS=")) {
                                  Read_Header_Value(Columns(line, 12, 0), npts);
                                  r.List_Format("(a,i5)", " -> No. of points: ", npts);
                                } else if (line.starts_with("## XYDATA= X++<Y..Y>")) {
                                  if (!r.Check_Some_Points(npts) || !r.Check_Point_Limit(npts) ||
                                      !Check_Scan_Step(r, " Error reading a profile JCP-DATA file:"
                                                          " the step (## DELTAX=) is not above zero"))
                                    return false;
                                  const auto points = Read_Jcp_Points(r, npts);
                                  if (!points) return false;
                                  // Data lines that end before the header's count (a file
                                  // cut short) are refused.
                                  if (*points < npts)
                                    return r.Fail_Message(
                                        " Error reading a profile JCP-DATA file: the header gives " +
                                        std::to_string(npts) + " points (## NPOINTS=), the data lines cover " +
                                        std::to_string(*points));
                                  covered = *points;
                                }
                                return true;
                              });
  if (!ok) return false;
  // The points are those the data lines covered, at most the header's
  // count (the text kept the first point of the last line only).
  if (!r.Check_Some_Points(covered)) return false;
  pat.NPTS = static_cast<int>(covered);
  Count_Variances(r, pat.NPTS);
  return true;
}

bool Read_Udf(Reading& r) {
  auto& pat = r.pattern;
  pat.ConstantStep = 1;
  // The count comes from this file's range and step only.
  pat.NPTS = 0;
  const bool ok =
      Read_Header(r, " => Reading a profile DATA file in format: PANalytical-UDF", "RawScan",
                  " Error reading a profile UDF-DATA file: end of file!", Udf_Listed,
                  [&](std::string_view line) {
                    if (line.starts_with("DataAngleRange,")) {
                      const std::string_view range = Columns(line, 16, -2);
                      const std::size_t comma = range.find(',');
                      Read_Header_Value(range.substr(0, comma), pat.Thmin);
                      if (comma != std::string_view::npos)
                        Read_Header_Value(range.substr(comma + 1), pat.Thmax);
                      r.List_Format("(a,2f10.5)", " -> Data angle range: ", pat.Thmin, pat.Thmax);
                    } else if (line.starts_with("ScanStepSize,")) {
                      Read_Header_Value(Columns(line, 14, -2), pat.Step);
                      r.List_Format("(a,f10.6)", " -> Scan step size: ", pat.Step);
                      if (!Set_Range_Points(r, 1.2f)) return false;
                      r.List_Format("(a,i5)", " -> No. of points: ", pat.NPTS);
                    }
                    return true;
                  });
  if (!ok) return false;
  if (!r.Check_Some_Points(pat.NPTS) || !r.Check_Point_Limit(pat.NPTS)) return false;
  // The end of the file inside the counts is refused: the counts not read
  // would be those of an earlier reading.
  if (!Read_Udf_Counts(r, pat.NPTS)) return false;
  r.Fill_Constant_Step(pat.NPTS);
  Count_Variances(r, pat.NPTS);
  return true;
}

bool Read_Csv(Reading& r) {
  auto& pat = r.pattern;
  pat.ConstantStep = 0;
  int npts = 0;
  const std::string_view eof = " Error reading a profile CSV-DATA file: end of file!";
  const bool ok =
      Read_Header(r, " => Reading a profile DATA file in format: Philips_Xcelerator (csv)",
                  "[Scan points]", eof, Csv_Listed, [&](std::string_view line) {
                    if (line.starts_with("Data angle range")) {
                      float first = pat.Thmin, last = pat.Thmax;
                      if (Format_IO::Read_List(Columns(line, 18, 0), first, last) == 0) {
                        pat.Thmin = first;
                        pat.Thmax = last;
                      }
                      r.List_Format("(a,2f10.5)", " -> Data angle range: ", pat.Thmin, pat.Thmax);
                    } else if (line.starts_with("Scan step size")) {
                      Read_Header_Value(Columns(line, 16, 0), pat.Step);
                      r.List_Format("(a,f10.6)", " -> Scan step size: ", pat.Step);
                    } else if (line.starts_with("No. of points")) {
                      Read_Header_Value(Columns(line, 15, 0), npts);
                      r.List_Format("(a,i5)", " -> No. of points: ", npts);
                    }
                    return true;
                  });
  if (!ok) return false;
  std::string line;
  // The column-heading line.
  if (r.Next(line) != 0) return r.Fail_Message(eof);
  if (!r.Check_Some_Points(npts) || !r.Check_Point_Limit(npts)) return false;
  // The points are the header's count of lines: a line whose angle or
  // count does not read, or the end of the file before the last, is
  // refused (the pattern would silently end there).
  int n = 0;
  while (n < npts) {
    if (r.Next(line) != 0)
      return r.Fail_Message(" Error reading a profile CSV-DATA file: the header gives " +
                            std::to_string(npts) + " points (No. of points), the file " +
                            std::to_string(n));
    const std::size_t i = static_cast<std::size_t>(n);
    const std::size_t comma = line.find(',');
    float x = 0.0f, y = 0.0f;
    const bool point =
        comma != std::string::npos
            ? ORBX_Data_Lines::Read_Number(std::string_view(line).substr(0, comma), x) &&
                  ORBX_Data_Lines::Read_Number(std::string_view(line).substr(comma + 1), y)
            : Format_IO::Read_List(line, x, y) == 0;
    if (!point)
      return r.Fail_Message(" Error reading a profile CSV-DATA file: the angle or the count"
                            " of the line does not read");
    r.TXV[i] = x;
    r.Y[i] = y;
    ++n;
  }
  if (!r.Check_Some_Points(n)) return false;
  pat.NPTS = n;
  Count_Variances(r, n);
  return true;
}

bool Read_Panalytical(Reading& r) {
  const std::string extension(ORBX_Kit::Trim_Right(Run_Services::Front_End().data_ext[r.p]));
  r.List("      Data from PANalytical formats");
  r.List("      Extension:  " +
         ORBX_Kit::Padded_To_Width(extension, Run_Services::Front_End_State::Extension_Width));
  struct Group {
    bool (*reader)(Reading&);
    std::array<std::string_view, 7> extensions;
  };
  static constexpr Group Groups[] = {
      {Read_Csv, {".csv", ".CSV", ".Csv", ".CSv"}},
      {Read_Udf, {".udf", ".UDF", ".Udf", ".UDf"}},
      {Read_Jcp, {".jcp", ".JCP", ".Jcp", ".JCp"}},
      {Read_Xrdml, {".XRDML", ".xrdml", ".Xrdml", ".XRdml", ".XRDml", ".XRDMl", ".xrdML"}}};
  for (const Group& g : Groups)
    for (std::string_view e : g.extensions)
      if (!e.empty() && e == extension) return g.reader(r);
  // The text reads nothing and says nothing, so that the pattern would keep
  // the values of an earlier reading: the file is refused.
  return r.Fail_Instr(" => The extension '" + extension +
                      "' is none of .csv, .udf, .jcp, .xrdml (in the cases the readers take)");
}

}  // namespace Observed_Data::Detail
