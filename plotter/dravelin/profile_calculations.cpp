// Smoothing, profile arithmetic and the efficiency file.
#include "profile_calculations.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Dravelin {

// Smooths y values with a five-point filter or a Fourier low-pass, builds sums, averages and
// differences as new profiles, and saves, reads and applies the efficiency correction. A new
// profile starts as a copy that Append_Result_Profile puts at the end of the shared list; its y
// values are then changed and their range taken again. Shift_Multiply_Profile works in place and
// records what it did in the run's totals, which Totals_Lines turns into efficiency lines. The
// reader fills arrays that the caller has already sized, and Apply_Efficiency takes such arrays.
void Smooth_Real_Array(float* values, int n, int stride) {
  if (n < 5) return;
  std::vector<float> work(static_cast<std::size_t>(n));
  auto y = [&](int i) { return values[static_cast<std::ptrdiff_t>(i) * stride]; };
  for (int i = 0; i < n; ++i) work[i] = y(i);
  // The weights add up to 35, so a constant stays as it is; a lone 35 among zeros becomes 17.
  for (int i = 2; i < n - 2; ++i)
    work[i] = (-3.0f * y(i - 2) + 12.0f * y(i - 1) + 17.0f * y(i) + 12.0f * y(i + 1) -
               3.0f * y(i + 2)) /
              35.0f;
  // Written back only after the whole pass, since the filter must read unsmoothed neighbours.
  for (int i = 2; i < n - 2; ++i) values[static_cast<std::ptrdiff_t>(i) * stride] = work[i];
}

int Fourier_Length(int n, float window) {
  // For n = 1000 and window = 30 the target is 2060, m stops at 4096 and the length is 2048. With
  // a window of 0 or more the length is at least n, which the copy in Fourier_Smooth_Array relies
  // on.
  const int target = static_cast<int>(2.0f * static_cast<float>(n) + 2.0f * window);
  int m = 2;
  while (m < target) m *= 2;
  return m / 2;
}

std::vector<double> Fourier_Weights(int length, float window) {
  const int half = length / 2;
  std::vector<double> g(static_cast<std::size_t>(half) + 1, 0.0);
  g[0] = 1.0;
  const double w = window, m = 2.0 * length;
  for (int j = 1; j < half; ++j) {
    const double r = j * w / m;
    // For length 2048 and window 30, r = j * 30 / 4096: j = 68 gives a weight of about 0.75, and j
    // = 137 is the first to reach 0 and end the loop. The later weights keep the 0 they were
    // created with.
    g[j] = std::max(0.0, 1.0 - r * r);
    if (g[j] / length <= 1.0e-8) break;  // every higher frequency removed
  }
  if (half >= 1) g[half] = std::max(0.0, 1.0 - w * w / 4.0);
  return g;
}

void Fourier_Smooth_Array(float* values, int n, float window) {
  if (n < 3) return;
  const int length = Fourier_Length(n, window);
  const std::vector<double> g = Fourier_Weights(length, window);
  const int half = length / 2;
  float* x = fftwf_alloc_real(static_cast<std::size_t>(length));
  fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(half) + 1);
  fftwf_plan forward = fftwf_plan_dft_r2c_1d(length, x, spectrum, FFTW_ESTIMATE);
  fftwf_plan back = fftwf_plan_dft_c2r_1d(length, spectrum, x, FFTW_ESTIMATE);
  // The transform treats its input as periodic, so zeros after the n values separate the last
  // point from the first.
  std::fill(x, x + length, 0.0f);
  std::copy(values, values + n, x);
  fftwf_execute(forward);
  for (int k = 0; k <= half; ++k) {
    // FFTW does not normalise: forward and back together multiply by length, which is divided out
    // here along with the weighting.
    const float f = static_cast<float>(g[k] / length);
    spectrum[k][0] *= f;
    spectrum[k][1] *= f;
  }
  fftwf_execute(back);
  for (int i = 1; i < n - 1; ++i) values[i] = x[i];
  // The padding zeros pull the outermost smoothed values towards 0, so those are not used.
  values[0] = values[1];
  values[n - 1] = values[n - 2];
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(back);
  fftwf_free(spectrum);
  fftwf_free(x);
}

// Trimmed before comparing because a kind can be stored padded with blanks, as "DIFF      " is
// below.
bool Prf_Kind(const Profile_Companion& c) {
  const std::string_view kind = ORBX_Kit::Trim(c.File_Kind);
  return kind == "PRF" || kind == "MONO";
}

bool Data_Or_Smoothed(const Profile_Companion& c) {
  const std::string_view kind = ORBX_Kit::Trim(c.File_Kind);
  return kind == "DATA" || kind == "SMOO";
}

// nperfiles is raised last, once the entry is complete. The lists have a fixed size, so references
// to other entries stay valid across the call.
int Append_Result_Profile(int source, std::string& message) {
  Profile_List& l = List();
  const int n = l.nperfiles + 1;
  if (n > Profile_Capacity) {
    message = Capacity_Message;
    return 0;
  }
  Profile_Reset(l.Profiles[n]);
  Companion_Reset(l.Companions[n]);
  Profile_Copy(l.Profiles[source], l.Profiles[n]);
  Profile_Companion_Copy(l.Companions[source], l.Companions[n]);
  l.Profile_Shown[n] = true;
  l.Rietveld_Flags[n] = false;
  l.nperfiles = n;
  return n;
}

// A NaN fails both comparisons and so leaves the range untouched.
void Y_Range_From_Points(Diffraction_Pattern& p) {
  const float big = std::numeric_limits<float>::max();
  p.Ymin = big;
  p.Ymax = -big;
  for (float v : p.Y) {
    p.Ymin = std::min(p.Ymin, v);
    p.Ymax = std::max(p.Ymax, v);
  }
}

namespace {

// Exact equality of the x values, a NaN counting as different.
bool Same_X(const Diffraction_Pattern& a, const Diffraction_Pattern& b) {
  // Reads b up to the size of a, so callers compare the sizes first.
  for (std::size_t i = 0; i < a.X.size(); ++i)
    if (!(a.X[i] == b.X[i])) return false;
  return true;
}

}  // namespace

void Sum_Average_Selected(const std::vector<int>& selected, bool average, int& status,
                          std::string& message) {
  status = -1;
  Profile_List& l = List();
  const int k = static_cast<int>(selected.size());
  if (k == 0) {
    message = "ERROR: No profile selected to make sum/average";
    return;
  }
  if (k == 1) {
    message = "ERROR: Only one profile selected to make sum/average";
    return;
  }
  const Diffraction_Pattern& ref = l.Profiles[selected[0]];
  // The checks come before the append so that a refusal leaves the list as it was.
  for (int s = 1; s < k; ++s) {
    const Diffraction_Pattern& p = l.Profiles[selected[s]];
    if (p.X.size() != ref.X.size()) {
      message = "ERROR: The X step size of selected profiles are not equal";
      return;
    }
    if (!Same_X(ref, p)) {
      message = "ERROR: The points of selected profiles are at different positions ";
      return;
    }
  }
  const int n = Append_Result_Profile(selected[0], message);
  if (n == 0) return;
  Diffraction_Pattern& r = l.Profiles[n];
  // r already holds the y values of selected[0], so adding starts at the second: 10, 20 and 30
  // give 60, or 20 as the average.
  for (int s = 1; s < k; ++s) {
    const std::vector<float>& y = l.Profiles[selected[s]].Y;
    for (std::size_t i = 0; i < r.Y.size() && i < y.size(); ++i) r.Y[i] += y[i];
  }
  if (average)
    for (float& v : r.Y) v /= static_cast<float>(k);
  Y_Range_From_Points(r);
  l.Companions[n].File_Kind = average ? "AVER      " : "SUMM      ";
  r.Title = ORBX_Kit::Padded_To_Width(average ? "Average of profiles " : "Summation of profiles ",
                                      ORBX_Powder_Data::Title_Width);
  l.Companions[n].File_Name = average ? "<Average>" : "<summation>";
  status = 0;
}

void Difference_Of(int a, int b, int& status, std::string& message) {
  status = -1;
  Profile_List& l = List();
  if (Prf_Kind(l.Companions[a]) || Prf_Kind(l.Companions[b])) {
    message = "Difference operation in PRF file is not permitted";
    return;
  }
  const Diffraction_Pattern& pa = l.Profiles[a];
  const Diffraction_Pattern& pb = l.Profiles[b];
  if (pa.X.size() != pb.X.size()) {
    message = "Size of selected profiles must be the same";
    return;
  }
  if (!Same_X(pa, pb)) {
    message = "X arrays of each profiles are diferents";
    return;
  }
  const std::string title = "Difference of profiles: " +
                            std::string(ORBX_Kit::Trim(l.Companions[a].File_Name)) + " - " +
                            std::string(ORBX_Kit::Trim(l.Companions[b].File_Name));
  const std::vector<float> yb = pb.Y;
  const int n = Append_Result_Profile(a, message);
  if (n == 0) return;
  Diffraction_Pattern& r = l.Profiles[n];
  for (std::size_t i = 0; i < r.Y.size() && i < yb.size(); ++i) r.Y[i] -= yb[i];
  Y_Range_From_Points(r);
  l.Companions[n].File_Kind = "DIFF      ";
  r.Title = ORBX_Kit::Cut_Text(title, ORBX_Powder_Data::Title_Width);
  l.Companions[n].File_Name = "<difference>";
  status = 0;
}

Shift_Totals& Totals() {
  static Shift_Totals t;
  return t;
}

void Shift_Multiply_Profile(int k, float s, float f) {
  Diffraction_Pattern& p = List().Profiles[k];
  for (float& v : p.X) v += s;
  for (float& v : p.Y) v *= f;
  p.Ymin *= f;
  p.Ymax *= f;
  // Shifts add and multipliers multiply: factors 2 and then 3 leave a total of 6.
  Totals().Total_X_Shift[k] += s;
  Totals().Total_Y_Multiplier[k] *= f;
}

std::string Efficiency_Line(int point, float shift, float efficiency) {
  return Format_IO::Write("(I5,2F14.5)", point, shift, efficiency);
}

// The efficiency is the reciprocal of the multiplier because the correction divides by it: a
// multiplier of 4 is written as 0.25.
std::vector<std::string> Totals_Lines(int rows) {
  std::vector<std::string> out;
  const Shift_Totals& t = Totals();
  for (int i = 1; i <= rows && i <= Profile_Capacity; ++i)
    out.push_back(Efficiency_Line(i, t.Total_X_Shift[i], 1.0f / t.Total_Y_Multiplier[i]));
  return out;
}

// Records are collected first and stored at the end, so a refused point number leaves both arrays
// untouched. The efficiency array must be at least as long as the shift array.
void Read_Efficiency_Lines(std::span<const std::string> lines, const std::string& file_name,
                           std::vector<float>& shift, std::vector<float>& efficiency, int& status,
                           std::string& message) {
  status = 0;
  const std::size_t big = shift.size();
  std::vector<std::pair<int, std::pair<float, float>>> read;
  std::size_t line = 0;
  for (std::size_t records = 0; records < big && line < lines.size(); ++records) {
    std::size_t first = line;  // the line of the point number
    std::string record = lines[line++];
    int k = 0;
    float s = 0.0f, e = 1.0f;
    int ios = Format_IO::Read_List(record, k, s, e);
    // A record short of values goes on over the next lines.
    while (ios == -1 && line < lines.size()) {
      // While the text so far is blank, the record has not begun, so the line reported in an error
      // moves on.
      if (ORBX_Kit::Is_Blank(record)) first = line;
      record += ' ';
      record += lines[line++];
      ios = Format_IO::Read_List(record, k, s, e);
    }
    // An unreadable or incomplete record ends the reading without an error; the records before it
    // still count.
    if (ios != 0) break;
    if (k < 1 || static_cast<std::size_t>(k) > big) {
      status = -1;
      message = "ERROR in the efficiency file " + std::string(ORBX_Kit::Trim(file_name)) +
                ", line " + std::to_string(first + 1) + ": point number " + std::to_string(k) +
                " outside 1 to " + std::to_string(big);
      return;
    }
    read.push_back({k, {s, e}});
  }
  // If a point number occurs twice, the later record wins.
  for (const auto& [k, v] : read) {
    shift[k - 1] = v.first;
    efficiency[k - 1] = v.second;
  }
}

void Read_Efficiency_File(const std::string& file_name, std::vector<float>& shift,
                          std::vector<float>& efficiency, int& status, std::string& message) {
  const int unit = File_Units::Open_For_Reading(file_name);
  if (unit < 0) {
    status = -1;
    message = "ERROR opening the file " + std::string(ORBX_Kit::Trim(file_name));
    return;
  }
  std::vector<std::string> lines;
  for (std::string l; File_Units::Read_Line(unit, l) == 0;) lines.push_back(std::move(l));
  File_Units::Close(unit);
  Read_Efficiency_Lines(lines, file_name, shift, efficiency, status, message);
}

// The arrays are taken by value, so replacing low efficiencies does not reach the caller's copies.
void Apply_Efficiency(std::vector<float> shift, std::vector<float> efficiency) {
  // Written as a negated comparison so that a NaN also becomes 1.
  for (float& e : efficiency)
    if (!(e >= 1.0e-4f)) e = 1.0f;
  Profile_List& l = List();
  for (int j = 1; j <= l.nperfiles; ++j) {
    Diffraction_Pattern& p = l.Profiles[j];
    // Points beyond the shortest of these lengths stay uncorrected.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(p.Npts, 0)), p.X.size(),
                                    p.Y.size(), shift.size()});
    for (std::size_t i = 0; i < n; ++i) {
      p.X[i] += shift[i];
      p.Y[i] /= efficiency[i];
    }
  }
}

}  // namespace Dravelin
