// Scan files of laboratory diffractometers: the comma-separated scan file,
// the UDF scan file and the JCAMP-DX spectrum.
#include <algorithm>
#include <cmath>
#include <string>

#include "orbx_powder_data_internal.h"

namespace ORBX_Powder_Data {

namespace {

// The line buffer of the UDF and JCAMP-DX readers.
constexpr std::size_t Scan_Line_Width = 132;

// Blanks and letter case must match exactly. A line shorter than the key compares unequal, so it
// is simply not a match.
bool starts(const std::string& s, std::string_view key) {
  return s.compare(0, key.size(), key) == 0;
}

// The part of a line from 1-based column c to its end, without trailing
// blanks (empty when the line is shorter).
std::string from_column(const std::string& line, std::size_t c) {
  // The bounds test comes first because substr throws when its start lies past the end of the
  // text.
  return c - 1 < line.size() ? Detail::Field(std::string_view(line).substr(c - 1), line.size())
                             : std::string();
}

// The first line of the file is the title; false (error set) when there
// is none.
bool title_line(Detail::Line_Source& lines, Diffraction_Pattern& p, std::string_view message) {
  std::string line;
  if (lines.Next(line) != 0) {
    lines.Fail(message);
    return false;
  }
  Detail::Set_Field(p.Title, line, Title_Width);
  return true;
}

}  // namespace

void Read_Pattern_Csv(int unit, Diffraction_Pattern& p) {
  Detail::Start_Reading(p);
  constexpr std::string_view End_Message = " Error reading a profile CSV-DATA file: end of file";
  // Lines are read at the title's width here, not at Scan_Line_Width as in the other two readers.
  Detail::Line_Source lines(unit, Title_Width);
  std::string line;
  int npts = 0;
  // A header value that does not read leaves its field as it was.
  for (;;) {
    if (lines.Next(line) != 0) return lines.Fail(End_Message);
    if (starts(line, "[Scan points]")) break;
    if (starts(line, "Title 1")) {
      Detail::Set_Field(p.Title, from_column(line, 8), Title_Width);
    } else if (starts(line, "K-Alpha1 wavelength")) {
      Detail::Read_Number(from_column(line, 21), p.Lambda1);
    } else if (starts(line, "K-Alpha2 wavelength")) {
      Detail::Read_Number(from_column(line, 21), p.Lambda2);
    } else if (starts(line, "Ratio K-Alpha2/K-Alpha1")) {
      Detail::Read_Number(from_column(line, 25), p.Lambda_Ratio);
    } else if (starts(line, "Data angle range")) {
      // The pair is read into copies, so a line where only one of the two numbers reads cannot
      // change half of the range.
      float a = p.Xmin, b = p.Xmax;
      if (Format_IO::Read_List(from_column(line, 18), a, b) == 0) {
        p.Xmin = a;
        p.Xmax = b;
      }
    } else if (starts(line, "Scan step size")) {
      Detail::Read_Number(from_column(line, 16), p.Step);
    } else if (starts(line, "No. of points")) {
      Detail::Read_Number(from_column(line, 15), npts);
    }
  }
  if (lines.Next(line) != 0) return lines.Fail(End_Message);  // the column headings
  // npts is still 0 here when the header gave no readable point count.
  if (!Detail::Allocate_Points(lines, p, npts,
                               " Error in (Csv)Intensity file, Number of points negative or zero!"))
    return;
  p.Constant_Step = false;
  int n = 0;
  // The count is tested before the read, so no line is consumed after the last point. A file that
  // ends early is accepted with the points it has.
  while (n < p.Npts && lines.Next(line) == 0) {
    float x = 0.0f, y = 0.0f;
    const std::size_t comma = line.find(',');
    // With a comma, "10.02,153" splits into x = 10.02 and y = 153; without one, the line is read
    // as a list of two values.
    const bool ok = comma == std::string::npos
                        ? Format_IO::Read_List(line, x, y) == 0
                        : Detail::Read_Number(std::string_view(line).substr(0, comma), x) &&
                              Detail::Read_Number(std::string_view(line).substr(comma + 1), y);
    // A line that does not read ends the data without an error, and the points before it are kept.
    if (!ok) break;
    p.X[n] = x;
    p.Y[n] = y;
    // Sigma holds a variance, not a deviation: 400 counts give 400, which is a deviation of 20.
    // The magnitude keeps it from going negative.
    p.Sigma[n] = std::abs(y);
    ++n;
  }
  // Npts drops from the announced count to the points stored, before the closing step uses the
  // pattern.
  p.Npts = n;
  Detail::Finish_Counts(unit, p);
}

void Read_Pattern_Udf(int unit, Diffraction_Pattern& p) {
  Detail::Start_Reading(p);
  constexpr std::string_view End_Message = " Error reading a profile UDF-DATA file: end of file";
  Detail::Line_Source lines(unit, Scan_Line_Width);
  if (!title_line(lines, p, End_Message)) return;
  std::string line;
  // A UDF value ends two characters before the end of its line: the
  // trailing separator and the terminator are not part of it.
  auto value = [&](std::size_t c) {
    const std::string t = Detail::Field(line, line.size());
    // For "ScanStepSize,0.020,/" and c = 14 the text has 20 characters, so 20 - 2 - 13 = 5 are
    // taken: "0.020". The size test keeps this unsigned subtraction from wrapping on a short line.
    return t.size() >= c + 1 ? t.substr(c - 1, t.size() - 2 - (c - 1)) : std::string();
  };
  int npts = 0;
  for (;;) {
    if (lines.Next(line) != 0) return lines.Fail(End_Message);
    if (starts(line, "RawScan")) break;
    // Lines with an unknown key leave ok true and are skipped. A known key whose value does not
    // read ends the reading with an error, unlike in the CSV reader.
    bool ok = true;
    if (starts(line, "LabdaAlpha1,")) {
      ok = Detail::Read_Number(value(23), p.Lambda1);
    } else if (starts(line, "LabdaAlpha2,")) {
      ok = Detail::Read_Number(value(23), p.Lambda2);
    } else if (starts(line, "RatioAlpha21,")) {
      ok = Detail::Read_Number(value(14), p.Lambda_Ratio);
    } else if (starts(line, "DataAngleRange,")) {
      const std::string v = value(16);
      const std::size_t comma = v.find(',');
      ok = comma != std::string::npos &&
           Detail::Read_Number(std::string_view(v).substr(0, comma), p.Xmin) &&
           Detail::Read_Number(std::string_view(v).substr(comma + 1), p.Xmax);
    } else if (starts(line, "ScanStepSize,")) {
      ok = Detail::Read_Number(value(14), p.Step);
      if (ok) {
        // The count uses the range as it stands, so DataAngleRange has to come before this line.
        // From 5 to 80 by 0.02 gives 3750 + 1.2, cut to 3751: 1 for the end point, 0.2 against
        // rounding.
        const double n = std::trunc((p.Xmax - p.Xmin) / p.Step + 1.2f);
        // A zero step gives infinity or not-a-number, which becomes 0 points. The clamp makes the
        // conversion to int defined, yet leaves an excessive count just above the limit, so it
        // still shows as too large.
        npts =
            std::isfinite(n) ? static_cast<int>(std::clamp(n, -1.0, Max_Pattern_Points + 1.0)) : 0;
      }
    }
    if (!ok) return lines.Fail(End_Message);
  }
  if (!Detail::Allocate_Points(lines, p, npts, End_Message)) return;
  static const Format_IO::Format_Handle eight = Format_IO::Parse("(7(f8.0,1x),f8.0)");
  // Unlike in the CSV reader, a block that cannot be read in full is an error, not a shorter
  // pattern.
  if (lines.Read_Fixed(eight, Detail::Items_Of(std::span<float>(p.Y)), 8) != 0)
    return lines.Fail(End_Message);
  // The block holds intensities alone, with no x column, so the points are taken as evenly spaced.
  p.Constant_Step = true;
  Detail::Count_Variances(p);
  Detail::Fill_Constant_Step(p, p.Npts);
  Detail::Finish_Counts(unit, p);
}

void Read_Pattern_Jcamp(int unit, Diffraction_Pattern& p) {
  Detail::Start_Reading(p);
  constexpr std::string_view End_Message = " Error reading a profile JCP-DATA file: end of file";
  Detail::Line_Source lines(unit, Scan_Line_Width);
  if (!title_line(lines, p, End_Message)) return;
  std::string line;
  // Each data line carries its own x, so the spacing is not assumed constant across lines.
  p.Constant_Step = false;
  int npts = 0;
  bool data_read = false;
  static const Format_IO::Format_Handle data = Format_IO::Parse("(f9.3,1x,5f11.3)");
  for (;;) {
    if (lines.Next(line) != 0) return lines.Fail(End_Message);
    // This is the only successful way out of the loop; a file without the END line fails even
    // after its data were read.
    if (starts(line, "## END=")) break;
    bool ok = true;
    if (starts(line, "##$WAVELENGTH ALPHA1=")) {
      // This value has its own message, so it returns at once instead of going through ok.
      if (!Detail::Read_Number(from_column(line, 22), p.Lambda1))
        return lines.Fail(" Error reading a profile  file: end of file");
    } else if (starts(line, "##$WAVELENGTH ALPHA2=")) {
      ok = Detail::Read_Number(from_column(line, 22), p.Lambda2);
    } else if (starts(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      ok = Detail::Read_Number(from_column(line, 34), p.Lambda_Ratio);
    } else if (starts(line, "## FIRSTX=")) {
      ok = Detail::Read_Number(from_column(line, 11), p.Xmin);
    } else if (starts(line, "## LASTX= ")) {
      // The key includes the blank after the equals sign, so its value starts in column 11 like
      // that of FIRSTX.
      ok = Detail::Read_Number(from_column(line, 11), p.Xmax);
    } else if (starts(line, "## DELTAX=")) {
      ok = Detail::Read_Number(from_column(line, 11), p.Step);
    } else if (starts(line, "## NPOINTS=")) {
      ok = Detail::Read_Number(from_column(line, 12), npts) && npts > 0;
    } else if (starts(line, "## XYDATA= X++<Y..Y>")) {
      // NPOINTS and DELTAX must come before this line, since the count sizes the arrays and the
      // step places the points as they are read.
      if (npts > Max_Pattern_Points) return lines.Fail(Detail::Too_Many_Points_Message);
      Allocate_Pattern_Arrays(p, npts);
      // Allocation reports failure through the shared Pattern_Error flag, so it is checked before
      // the arrays are indexed.
      if (Pattern_Error) return lines.Fail(Pattern_Error_Message);
      // Five intensities a line from the x of the line at the header's step.
      for (int k = 0; k < p.Npts; k += 5) {
        float x = 0.0f, y[5] = {};
        if (lines.Next(line) != 0) return lines.Fail(End_Message);
        std::string_view rec[1] = {line};
        std::vector<Format_IO::In_Item> items;
        Format_IO::detail::add_in(items, x);
        for (float& v : y) Format_IO::detail::add_in(items, v);
        if (Format_IO::Read_Records(rec, data, items) != 0) return lines.Fail(End_Message);
        // The second test stops a partly used last line from writing past the arrays: with 12
        // points the third line stores only two values.
        for (int j = 0; j < 5 && k + j < p.Npts; ++j) {
          // With x = 10.000 on the line and a step of 0.02, the fourth value (j = 3) lies at
          // 10.06.
          p.X[k + j] = x + static_cast<float>(j) * p.Step;
          p.Y[k + j] = y[j];
        }
      }
      data_read = true;
    }
    if (!ok) return lines.Fail(End_Message);
  }
  // A file without its data block holds no pattern.
  if (!data_read) return lines.Fail(End_Message);
  Detail::Count_Variances(p);
  Detail::Finish_Counts(unit, p);
}

}  // namespace ORBX_Powder_Data
