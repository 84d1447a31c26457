// Writers of the XYSigma, free and instrument counts formats.  Each builds
// the whole file through Format_IO and hands it, with the layout of the
// values it wrote, to the read-back guard (Detail::Write_Read_Back).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "orbx_powder_data_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace ORBX_Powder_Data {

namespace {

constexpr float Counts_Format_Limit = 1.0e9f;
// The largest count an I8 field holds.
constexpr double Int_Field_Limit = 99'999'999.0;

// The points the pattern's arrays hold.
int points(const Diffraction_Pattern& p) {
  return std::clamp<int>(p.Npts, 0, static_cast<int>(std::min(p.X.size(), p.Y.size())));
}

// Standard deviations of the variances.  A negative variance (the free
// format keeps the sign of a negative count) is written by its magnitude
// instead of as not-a-number.
std::vector<float> deviations(const Diffraction_Pattern& p, int n) {
  std::vector<float> s(static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < n && i < static_cast<int>(p.Sigma.size()); ++i)
    s[i] = std::sqrt(std::abs(p.Sigma[i]));
  return s;
}

using Detail::Written_Column;

float x_of(const Diffraction_Pattern& b, int i) { return i < b.Npts ? b.X[i] : NAN; }
float y_of(const Diffraction_Pattern& b, int i) { return i < b.Npts ? b.Y[i] : NAN; }
float s_of(const Diffraction_Pattern& b, int i) { return i < b.Npts ? std::sqrt(b.Sigma[i]) : NAN; }

// The deviations as the readers keep them: a variance below 1e-6 of the
// printed deviation is replaced by the reader (not-a-number: not compared).
std::vector<float> kept_deviations(std::vector<float> s, int decimals) {
  const float unit = std::pow(10.0f, static_cast<float>(decimals));
  for (float& v : s) {
    const float printed = std::nearbyint(v * unit) / unit;
    if (printed * printed < 1.0e-6f) v = NAN;
  }
  return s;
}

// Lines of a text before its next line.
int line_count(const std::string& t) {
  return static_cast<int>(std::count(t.begin(), t.end(), '\n')) + 1;
}

}  // namespace

void Write_Pattern_XYSigma(std::string_view file_name, const Diffraction_Pattern& p) {
  Reset_Error_Pattern();
  const int n = points(p);
  std::string t = "XYDATA\nTITLE " + p.Title + "\nCOND: " + p.Kind + "-" + p.Scat_Var + "-" +
                  p.Instrument + "\nFILE: " + Detail::Field(file_name, std::string::npos) + "\n";
  t += Format_IO::Write("(a,2f10.3)", "TEMP", p.TSample, p.TSetting);
  t += "\n" + Format_IO::Write("(a,2f8.4,i3,f8.5,a)", "INTER ", 1.0f, 1.0f, p.Constant_Step ? 2 : 0,
                               0.0f, " <- internal multipliers for X, Y-Sigma, Interpol, StepIn");
  t += "\n" + Format_IO::Write("(a,f12.2,i8)", "! MONITOR & N POINTS ", p.Monitor, p.Npts);
  t += "\n! Scatt. Var., Profile Intensity, Standard Deviation \n";
  // A10 of the 20-character field: its first ten characters, blank-padded.
  std::string scat_var = p.Scat_Var;
  scat_var.resize(Scat_Var_Width, ' ');
  t += Format_IO::Write("(a,a10,a)", "!     ", scat_var, "        Y          Sigma ");
  const std::vector<float> s = deviations(p, n);
  static const Format_IO::Format_Handle point = Format_IO::Parse("(3f14.5)");
  for (int i = 0; i < n; ++i) {
    t += '\n';
    const Format_IO::Out_Item items[] = {{Format_IO::Out_Item::Kind::Real4, 0, p.X[i], {}},
                                         {Format_IO::Out_Item::Kind::Real4, 0, p.Y[i], {}},
                                         {Format_IO::Out_Item::Kind::Real4, 0, s[i], {}}};
    Format_IO::Write_Into(t, point, items);
  }
  // The points from the line after the column heading: X, Y, Sigma in F14.5.
  const int first = line_count(t) - n + 1;
  const Written_Column columns[] = {
      {"X", std::vector<float>(p.X.begin(), p.X.begin() + n), x_of, 5, first, 1, 1, 14},
      {"Y", std::vector<float>(p.Y.begin(), p.Y.begin() + n), y_of, 5, first, 1, 15, 14},
      {"Sigma", kept_deviations(s, 5), s_of, 5, first, 1, 29, 14}};
  Detail::Write_Read_Back(file_name, t, Read_Pattern_XYSigma, columns);
}

void Write_Pattern_Free(std::string_view file_name, const Diffraction_Pattern& p) {
  Reset_Error_Pattern();
  const int n = points(p);
  std::string t = Format_IO::Write("(3(1x,f14.6),2x,a)", p.Xmin, p.Step, p.Xmax,
                                   std::string(ORBX_Kit::Trim_Right(p.Title)));
  std::vector<int> counts(static_cast<std::size_t>(n));
  std::vector<float> written(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // A count beyond an int is written as one too wide for its field, not
    // as the int its conversion would wrap to.
    const double rounded = std::copysign(std::floor(std::abs(static_cast<double>(p.Y[i])) + 0.5),
                                         static_cast<double>(p.Y[i]));
    counts[i] = std::isfinite(rounded) && std::abs(rounded) <= Int_Field_Limit
                    ? static_cast<int>(rounded)
                    : std::numeric_limits<int>::max();
    written[i] = static_cast<float>(rounded);
  }
  t += '\n' + Format_IO::Write("(10i8)", counts);
  // The start line (3(1x,F14.6)) and the counts, ten I8 fields a line.
  const Written_Column columns[] = {
      {"Xmin", {p.Xmin}, [](const Diffraction_Pattern& b, int) { return b.Xmin; }, 6, 1, 1, 2, 14},
      {"Step", {p.Step}, [](const Diffraction_Pattern& b, int) { return b.Step; }, 6, 1, 1, 17, 14},
      {"Xmax", {p.Xmax}, nullptr, 6, 1, 1, 32, 14},
      {"count", written, y_of, 0, 2, 10, 1, 8}};
  Detail::Write_Read_Back(file_name, t, Detail::Read_Pattern_Free_Any_Length, columns);
}

void Write_Pattern_Instrument(std::string_view file_name, const Diffraction_Pattern& p,
                              std::optional<bool> with_sigma) {
  Reset_Error_Pattern();
  const int n = points(p);
  const std::string name = Detail::Field(file_name, std::string::npos);
  std::string t = std::string(ORBX_Kit::Trim_Right(p.Title)) + "\n" +
                  Format_IO::Write("(a,f10.5)",
                                   std::string(ORBX_Kit::Trim_Right(p.Kind)) + " " +
                                       std::string(ORBX_Kit::Trim_Right(p.Scat_Var)) +
                                       ", Wavelength (angstroms): ",
                                   p.Lambda1) +
                  "\n! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor\n";
  // Counts above the format's limit still go to the file, with a warning
  // line, and the caller is told.
  const bool too_high = p.Ymax > Counts_Format_Limit;
  if (too_high)
    t +=
        Format_IO::Write("(a,f16.1)",
                         "!  Warning! Maximum number of counts above the allowed format ", p.Ymax) +
        "\n";
  const int head = line_count(t);
  t += Format_IO::Write("(i6,1x,2f10.3,i5,2f18.1)", p.Npts, p.TSample, p.TSetting,
                        with_sigma ? 1 : 0, p.Norm_Monitor, p.Monitor) +
       "\n" + Format_IO::Write("(3f12.5)", p.Xmin, p.Step, p.Xmax) + "\n";
  const std::span<const float> y(p.Y.data(), static_cast<std::size_t>(n));
  t += Format_IO::Write("(8f14.2)", y);
  const int y_lines = (n + 7) / 8;
  const std::vector<float> s = deviations(p, n);
  if (with_sigma) t += "\n" + Format_IO::Write("(8f14.2)", s);
  // The counts line (its heading names the fields), the range line, the
  // intensities and the deviations eight F14.2 fields a line.
  const auto monitor = [](const Diffraction_Pattern& b, int) { return b.Monitor; };
  const Written_Column columns[] = {
      {"TSample",
       {p.TSample},
       [](const Diffraction_Pattern& b, int) { return b.TSample; },
       3,
       head,
       1,
       8,
       10},
      {"TSetting",
       {p.TSetting},
       [](const Diffraction_Pattern& b, int) { return b.TSetting; },
       3,
       head,
       1,
       18,
       10},
      {"Norm-Monitor", {p.Norm_Monitor}, monitor, 1, head, 1, 33, 18},
      {"Monitor", {p.Monitor}, nullptr, 1, head, 1, 51, 18},
      {"Xmin",
       {p.Xmin},
       [](const Diffraction_Pattern& b, int) { return b.Xmin; },
       5,
       head + 1,
       1,
       1,
       12},
      {"Step",
       {p.Step},
       [](const Diffraction_Pattern& b, int) { return b.Step; },
       5,
       head + 1,
       1,
       13,
       12},
      {"Y", std::vector<float>(y.begin(), y.end()), y_of, 2, head + 2, 8, 1, 14},
      {"Sigma", with_sigma ? kept_deviations(s, 2) : std::vector<float>{}, s_of, 2,
       head + 2 + y_lines, 8, 1, 14}};
  Detail::Write_Read_Back(name, t, Read_Pattern_Instrument, columns);
  if (too_high && !Pattern_Error)
    Detail::Fail(" Too high counts ... format error in the file: " + name + " at writing!");
}

}  // namespace ORBX_Powder_Data
