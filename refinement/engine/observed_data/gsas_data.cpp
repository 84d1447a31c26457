// Read_Gsas_Data (INSTR 12): one bank of a GSAS raw file, constant
// wavelength or time of flight (JOBTYP < 0); the data kinds STD, ESD and
// ALT with CONST (or CONS) or RALF binning, and FXYE, a point a line.  Consecutive patterns read consecutive
// banks of one open file.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/data_model/pattern_record.h"
#include "observed_data_internal.h"

namespace Observed_Data::Detail {

namespace {

constexpr int Heading_Lines = 7;
constexpr std::size_t Kind_Width = 8;
constexpr float Time_Units = 32.0f;  // ALT times are given in 1/32 microseconds

struct Bank_Line {
  int IBANK = 0, NCHAN = 0, NREC = 0;
  std::string BINTYP;
  std::array<float, 4> COEFFS{};
  std::string DATTYP = "STD";
};

// The blank-separated items of columns 5 to 80 of a bank line.
std::vector<std::string_view> Items(std::string_view line) {
  return Blank_Separated_Words(line.substr(std::min<std::size_t>(4, line.size())));
}

// The stop for data records that end, or do not read, before the bank's
// NCHAN points.
bool Short_Bank(Reading& r, int n) {
  return r.Fail_Instr(" => The BANK line gives " + std::to_string(n) +
                      " points: the data records end, or do not read, before the last");
}

// The items present, in their order.  False when an item does not read, or
// when the line lacks the items that every kind needs (NCHAN, BINTYP and
// the first two coefficients): the text would keep the values of an
// earlier bank.
bool Read_Bank_Line(const std::vector<std::string_view>& items, Bank_Line& b) {
  using ORBX_Data_Lines::Read_Number;
  constexpr std::size_t Needed = 6;
  if (items.size() < Needed) return false;
  if (!Read_Number(items[0], b.IBANK) || !Read_Number(items[1], b.NCHAN) ||
      !Read_Number(items[2], b.NREC))
    return false;
  b.BINTYP = std::string(ORBX_Kit::Trim_Right(items[3].substr(0, Kind_Width)));
  for (std::size_t k = 0; k < b.COEFFS.size() && 4 + k < items.size(); ++k)
    if (!Read_Number(items[4 + k], b.COEFFS[k])) return false;
  if (items.size() >= 9)
    b.DATTYP = std::string(ORBX_Kit::Trim_Right(items[8].substr(0, Kind_Width)));
  return true;
}

// Trims to the time-of-flight range of the resolution file (when both its
// limits exceed 1): points below TofMin are skipped, the first above TofMax
// ends the pattern; TXV, Y and VAR move together.
void Trim_To_Range(Reading& r) {
  auto& pat = r.pattern;
  if (!(pat.Resolution.Tof_min > 1.0f && pat.Resolution.Tof_max > 1.0f)) return;
  int kept = 0;
  for (int i = 0; i < pat.NPTS; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (r.TXV[k] < pat.Resolution.Tof_min) continue;
    if (r.TXV[k] > pat.Resolution.Tof_max) break;
    const std::size_t to = static_cast<std::size_t>(kept++);
    r.TXV[to] = r.TXV[k];
    r.Y[to] = r.Y[k];
    r.VAR[to] = r.VAR[k];
  }
  pat.NPTS = kept;
  if (kept == 0) return;
  pat.Thmin = r.TXV[0];
  pat.Thmax = r.TXV[static_cast<std::size_t>(kept - 1)];
}

// The data records of the bank: all NCHAN points, or the stop naming the
// record that does not read or the end of the file that comes first (a
// bank cut short, or a BANK line that promises more points than follow,
// would otherwise leave points of no count in the pattern).
bool Read_Records(Reading& r, std::string_view format, std::size_t per_line,
                  std::span<const std::span<float>> columns, int n) {
  for (const auto& c : columns) std::fill_n(c.begin(), n, 0.0f);
  return Read_Fixed_Rows(r, format, per_line, columns, 1, n) == 0 || Short_Bank(r, n);
}

}  // namespace

bool Read_Gsas(Reading& r) {
  auto& pat = r.pattern;
  std::string line;
  if (r.state.DataFileOpen == 0) {
    r.List("");
    r.List(" => Heading of GSAS file:");
    bool found = false;
    for (int k = 0; k < Heading_Lines && !found; ++k) {
      if (r.Next(line) != 0) return r.Fail(" => Error in the input GSAS-file: BANK not found!");
      r.List("    " + line);
      found = line.starts_with("BANK");
    }
    if (!found) return r.Fail(" => Error in the input GSAS-file: BANK not found!");
  } else if (r.Next(line) != 0) {
    return r.Fail_Instr(" => The bank line of the next bank is missing");
  }
  const float f = pat.JOBTYP >= 0 ? 100.0f : 1.0f;
  const auto items = Items(line);
  r.List_Format("(a,i2)",
                " => Number of items read in BANK line: ", static_cast<int>(items.size()));
  Bank_Line bank;
  if (!Read_Bank_Line(items, bank))
    return r.Fail_Instr(" => The BANK line lacks items or has unreadable ones");
  r.List_Format("(a,3i5)", " -> IBANK,NCHAN,NREC: ", bank.IBANK, bank.NCHAN, bank.NREC);
  r.List(" -> BINTYP          : " + bank.BINTYP);
  r.List_Format("(a,4f14.3)", " -> COEFFS          : ", bank.COEFFS);
  r.List(" -> DATTYP          : " + bank.DATTYP);
  if (!r.Check_Some_Points(bank.NCHAN) || !r.Check_Point_Limit(bank.NCHAN)) return false;
  pat.NPTS = bank.NCHAN;
  const int n = pat.NPTS;
  const std::size_t points = static_cast<std::size_t>(n);

  // Equally spaced points need a step above zero (a slip in the BANK
  // line would put them all on one angle).
  auto constant_range = [&] {
    pat.Thmin = bank.COEFFS[0] / f;
    pat.Step = bank.COEFFS[1] / f;
    pat.Thmax = pat.Thmin + static_cast<float>(n - 1) * pat.Step;
    return pat.Step > 0.0f ||
           r.Fail_Instr(" => The step of the BANK line (its second coefficient) is not above zero");
  };
  // "CONS" is how many writers spell the constant binning.
  if (bank.BINTYP == "CONS") bank.BINTYP = "CONST";
  if (bank.DATTYP == "STD") {
    pat.ConstantStep = 1;
    if (bank.BINTYP != "CONST") return r.Fail(" => Only BINTYP=CONST is allowed for standard data");
    if (!constant_range()) return false;
    if (pat.JOBTYP >= 0) {
      std::fill_n(r.Y.begin(), n, 0.0f);
      std::fill_n(r.IWW.begin(), n, 0);
      if (Read_Counter_Pairs(r, "(10(i2,f6.0))", 10, n) != 0) return Short_Bank(r, n);
    } else {
      const std::span<float> counts[] = {r.Y};
      if (!Read_Records(r, "(10f8.0)", 10, counts, n)) return false;
      std::fill(r.IWW.begin(), r.IWW.end(), 1);
    }
    if (!Counter_Variances(r, 1.0f, false)) return false;
    pat.Cnorm = 1.0f;
    return true;
  }
  std::vector<float> sigma(points);
  if (bank.DATTYP == "ESD") {
    if (bank.BINTYP != "CONST") return r.Fail(" => Only BINTYP=CONST is allowed for ESD data");
    if (!constant_range()) return false;
    pat.ConstantStep = 1;
    const std::span<float> pairs[] = {r.Y, sigma};
    if (!Read_Records(r, "(10f8.0)", 10, pairs, n)) return false;
    if (!r.Check_Column(r.Y, points, "count") || !r.Check_Column(sigma, points, "deviation"))
      return false;
    for (std::size_t i = 0; i < points; ++i) r.VAR[i] = sigma[i] * sigma[i];
    pat.Cnorm = Mean_Variance_Ratio(r, n);
    r.Fill_Constant_Step(n);
  } else if (bank.DATTYP == "ALT") {
    const std::span<float> triplets[] = {r.TXV, r.Y, sigma};
    if (bank.BINTYP == "RALF") {
      pat.ConstantStep = 0;
      r.List(" => Input Data for format RALF are internally modified");
      r.List(" => The format of the triplets TOF,Y,Sigma is read as");
      r.List("                FMT = 4(F8.0,F7.4,F5.4)");
      r.List("    The input TOF is divided by 32 and then ");
      r.List("    Intensities and Standard deviations are trasformed as:");
      r.List("          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))");
      r.List("          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))");
      // The last point has no interval: one point leaves none.
      if (n < 2) return r.Fail_Instr(" => A RALF bank needs two points at least");
      if (!Read_Records(r, "(4(f8.0,f7.4,f5.4))", 12, triplets, n)) return false;
      if (!r.Check_Column(r.Y, points, "count") || !r.Check_Column(sigma, points, "deviation"))
        return false;
      for (std::size_t i = 0; i < points; ++i) r.TXV[i] /= Time_Units;
      float sum = 0.0f;
      for (std::size_t i = 0; i + 1 < points; ++i) {
        const float d = r.TXV[i + 1] - r.TXV[i];
        if (d == 0.0f) return r.Fail_Instr(" => Two consecutive times of the bank are equal");
        r.Y[i] = 1000.0f * r.Y[i] / d;
        const float s = 1000.0f * sigma[i] / d;
        r.VAR[i] = s * s;
        sum += r.VAR[i] / std::max(r.Y[i], 0.001f);
      }
      pat.NPTS = n - 1;
      pat.Cnorm = sum / static_cast<float>(n - 1);
      pat.Thmin = bank.COEFFS[0] / Time_Units;
      pat.Step = bank.COEFFS[1] / Time_Units;
      pat.Thmax = r.TXV[static_cast<std::size_t>(n - 2)];
    } else if (bank.BINTYP == "CONST") {
      pat.ConstantStep = 1;
      if (!Read_Records(r, "(4(f8.0,f7.4,f5.4))", 12, triplets, n)) return false;
      for (std::size_t i = 0; i < points; ++i) {
        r.TXV[i] /= Time_Units;
        r.VAR[i] = sigma[i] * sigma[i];
      }
      pat.Cnorm = Mean_Variance_Ratio(r, n);
      pat.Thmin = bank.COEFFS[0];
      pat.Step = bank.COEFFS[1];
      pat.Thmax = r.TXV[points - 1];
    } else {
      return r.Fail(" => Only BINTYP=RALF or CONST is allowed for ALT data");
    }
  } else if (bank.DATTYP == "FXYE") {
    // One point a line: x (centidegrees, or microseconds), count and
    // deviation in free format.
    pat.ConstantStep = 0;
    std::string point;
    for (std::size_t i = 0; i < points; ++i) {
      float x = 0.0f, y = 0.0f, e = 0.0f;
      if (r.Next(point) != 0 || Format_IO::Read_List(point, x, y, e) != 0) return Short_Bank(r, n);
      r.TXV[i] = x / f;
      r.Y[i] = y;
      sigma[i] = e;
    }
    if (!r.Check_Column(r.Y, points, "count") || !r.Check_Column(sigma, points, "deviation"))
      return false;
    for (std::size_t i = 0; i < points; ++i) r.VAR[i] = sigma[i] * sigma[i];
    pat.Cnorm = Mean_Variance_Ratio(r, n);
    pat.Thmin = r.TXV[0];
    pat.Thmax = r.TXV[points - 1];
    pat.Step = n > 1 ? (pat.Thmax - pat.Thmin) / static_cast<float>(n - 1) : 0.0f;
  } else {
    return r.Fail_Instr(" => The data kind of the BANK line is not STD, ESD, ALT or FXYE");
  }
  Trim_To_Range(r);
  return r.Check_Some_Points(pat.NPTS);
}

}  // namespace Observed_Data::Detail
