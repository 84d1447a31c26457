// Writers of the XYSigma, free and instrument counts formats.  Each builds
// the whole file through Format_IO and hands it to Write_Replacing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_powder_data_internal.h"
#include "text_math/format_io.h"

namespace ORBX_Powder_Data {

namespace {

constexpr float Counts_Format_Limit = 1.0e9f;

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

void write_file(std::string_view file_name, const std::string& text) {
  if (!Detail::Write_Replacing(file_name, text))
    Detail::Fail(" Error opening the file: " + Detail::Field(file_name, std::string::npos) +
                 " for writing!");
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
  write_file(file_name, t);
}

void Write_Pattern_Free(std::string_view file_name, const Diffraction_Pattern& p) {
  Reset_Error_Pattern();
  const int n = points(p);
  std::string t = Format_IO::Write("(3(1x,f14.6),2x,a)", p.Xmin, p.Step, p.Xmax, p.Title);
  std::vector<int> counts(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) counts[i] = static_cast<int>(std::lround(p.Y[i]));
  t += '\n' + Format_IO::Write("(10i8)", counts);
  write_file(file_name, t);
}

void Write_Pattern_Instrument(std::string_view file_name, const Diffraction_Pattern& p,
                              std::optional<bool> with_sigma) {
  Reset_Error_Pattern();
  const int n = points(p);
  const std::string name = Detail::Field(file_name, std::string::npos);
  std::string t =
      p.Title + "\n" +
      Format_IO::Write("(a,f10.5)",
                       p.Kind + " " + p.Scat_Var + ", Wavelength (angstroms): ", p.Lambda1) +
      "\n! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor\n";
  // Counts above the format's limit still go to the file, with a warning
  // line, and the caller is told.
  const bool too_high = p.Ymax > Counts_Format_Limit;
  if (too_high)
    t +=
        Format_IO::Write("(a,f16.1)",
                         "!  Warning! Maximum number of counts above the allowed format ", p.Ymax) +
        "\n";
  t += Format_IO::Write("(i6,1x,2f10.3,i5,2f18.1)", p.Npts, p.TSample, p.TSetting,
                        with_sigma ? 1 : 0, p.Norm_Monitor, p.Monitor) +
       "\n" + Format_IO::Write("(3f12.5)", p.Xmin, p.Step, p.Xmax) + "\n";
  const std::span<const float> y(p.Y.data(), static_cast<std::size_t>(n));
  t += Format_IO::Write("(8f14.2)", y);
  if (with_sigma) t += "\n" + Format_IO::Write("(8f14.2)", deviations(p, n));
  write_file(name, t);
  if (too_high && !Pattern_Error)
    Detail::Fail(" Too high counts ... format error in the file: " + name + " at writing!");
}

}  // namespace ORBX_Powder_Data
