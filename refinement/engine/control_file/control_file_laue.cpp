// The block of a Laue or monochromatic multiphase single-crystal pattern:
// intensity files, incident spectrum, absorption and detector efficiency,
// and the keywords of its VARY and FIX lines.
#include <algorithm>
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Caps how much of a line is kept: Line cuts the record at this width before the blanks are
// adjusted, so a name must end within it, leading blanks included.
constexpr std::size_t Name_Line_Width = Pattern_Record::Intensity_File_Width;

// The next line that is not a comment ("!" or "#") nor empty, left-adjusted.
bool Next_File_Line(Pcr_Lines& lines, std::string& text) {
  std::string raw;
  do {
    if (!lines.Line(raw, Name_Line_Width)) return false;
    text = Adjusted(raw);
  } while (text.empty() || text[0] == '!' || text[0] == '#');
  return true;
}

// The count must be 4 or 6. Any other count takes the six-field branch, while the loop sets only
// the first count pointers.
bool Values_And_Codes(Pcr_Lines& lines, Pattern_Record& r, int first, int count) {
  // Four or six values on a line, then as many codes.
  float* v[6];
  float* c[6];
  for (int k = 0; k < count; ++k) {
    v[k] = &r.GLB_Value[first + k];
    c[k] = &r.GLB_Code[first + k];
  }
  if (count == 4)
    return lines.Numbers("ffff", *v[0], *v[1], *v[2], *v[3]) &&
           lines.Numbers("ffff", *c[0], *c[1], *c[2], *c[3]);
  return lines.Numbers("ffffff", *v[0], *v[1], *v[2], *v[3], *v[4], *v[5]) &&
         lines.Numbers("ffffff", *c[0], *c[1], *c[2], *c[3], *c[4], *c[5]);
}

// Six values per line into slots first, first + 1, ...
bool Value_Lines(Pcr_Lines& lines, Pattern_Record& r, int first, int line_count) {
  for (int l = 0; l < line_count; ++l) {
    Slots<float, NGL>& v = r.GLB_Value;
    // With first 17 and four lines, the last line (l = 3) starts at slot 35 and ends at slot 40.
    // Only values are read, so the codes of these slots are left as they were.
    const int s = first + 6 * l;
    if (!lines.Numbers("ffffff", v[s], v[s + 1], v[s + 2], v[s + 3], v[s + 4], v[s + 5]))
      return false;
  }
  return true;
}

// Each model has its own lines; a value that matches no branch reads nothing, succeeds and leaves
// the wavelength range at the zeros set by the caller.
bool Read_Spectrum(Data_Model::Engine_Records& R, Pcr_Lines& lines, int p) {
  Pattern_Record& r = Pattern(R, p);
  if (r.Inc_Spect == Spectrum_Model::Chebyshev) {
    return lines.Numbers("fff", r.Lambda_min, r.Lambda_max, r.Lambda_norm) &&
           Value_Lines(lines, r, 41, 10);
  }
  if (r.Inc_Spect == Spectrum_Model::Histogram_File) {
    constexpr std::string_view Key = "W_HISTOGRAM";
    std::string text;
    for (;;) {
      if (!Next_File_Line(lines, text))
        return Fault({With_Number(
            " Error reading the name of Flux vs. wavelength histogram file of pattern ", p)});
      const std::size_t at = text.find(Key);
      // Lines without the keyword are skipped, so when it is missing the search consumes the rest
      // of the input before it fails.
      if (at == std::string::npos) continue;
      r.Histogram_File = Adjusted(std::string_view(text).substr(at + Key.size()));
      if (!Named_File_Exists(r.Histogram_File))
        return Fault({With_Number(
            " The F(L) histogram file: " + r.Histogram_File + " does not exist! -> Pattern#", p)});
      return true;
    }
  }
  if (r.Inc_Spect >= 3) {
    for (int k = 1; k <= r.Inc_Spect; ++k)
      if (!lines.Numbers("fff", r.Bkg_Position[k], r.GLB_Value[Data_Model::Global_Slot::Flux(k)],
                         r.GLB_Code[Data_Model::Global_Slot::Flux(k)]))
        return false;
    // The range is taken from the first and last points as read; their order is not checked here.
    r.Lambda_min = r.Bkg_Position[1];
    r.Lambda_max = r.Bkg_Position[r.Inc_Spect];
  }
  return true;
}

// VARY is applied before FIX, so a slot named by both ends up fixed.
void Apply_Laue_Keywords(Data_Model::Engine_Records& R, int p) {
  Pattern_Record& r = Pattern(R, p);
  Slots<float, NGL>& code = r.GLB_Code;
  // Codes already set are kept, so a code read from the file survives a VARY keyword; only those
  // below 0.001 in size become 1.
  const auto free_if_fixed = [&](int first, int last) {
    for (int s = first; s <= last; ++s)
      if (std::fabs(code[s]) < 0.001f) code[s] = 1.0f;
  };
  const auto fix = [&](int first, int last) {
    for (int s = first; s <= last; ++s) code[s] = 0.0f;
  };
  if (r.Vary_Flag) {
    const std::string& v = r.Vary_Line;
    // The number is how many coefficients to free, cut to the limit: "eff_20" frees slots 1 to 11,
    // and "flux_7" frees 41 to 47.
    if (const auto n = Keyword_Number(v, "eff_"); n && *n > 0) free_if_fixed(1, std::min(*n, 11));
    if (const auto n = Keyword_Number(v, "flux_"); n && *n > 0)
      free_if_fixed(41, 40 + std::min(*n, Max_Histogram_Points));
    if (const auto n = Keyword_Number(v, "abs_"); n && *n > 0) {
      const int m = std::min(*n, 12);
      // Two runs of twelve slots are freed alike: "abs_5" sets 17 to 21 and 29 to 33, here
      // overwriting any code already present.
      for (int s = 17; s <= 16 + m; ++s) code[s] = 1.0f;
      for (int s = 29; s <= 28 + m; ++s) code[s] = 1.0f;
    }
    if (Has_Keyword(v, "multiphase")) r.Multiphase_Flag = true;
  }
  if (r.Fix_Flag) {
    const std::string& f = r.Fix_Line;
    // In FIX the number is the first coefficient to fix, not a count: "flux_5" zeroes slot 45 and
    // all above it, "abs_4" slots 20 to 28 and 32 to 40. A number beyond the limit is ignored, not
    // cut.
    if (const auto n = Keyword_Number(f, "flux_"); n && *n >= 0 && *n <= Max_Histogram_Points)
      fix(40 + *n, NGL);
    if (const auto n = Keyword_Number(f, "abs_"); n && *n >= 0 && *n <= 12) {
      fix(16 + *n, 28);
      fix(28 + *n, 40);
    }
    if (Has_Keyword(f, "multiphase")) r.Multiphase_Flag = true;
  }
}

}  // namespace

bool Read_Laue_Block(Data_Model::Engine_Records& R, Pcr_Lines& lines, int p) {
  Pattern_Record& r = Pattern(R, p);
  if (!lines.Numbers("iiiifff", r.Laue_Sets, r.Inc_Spect, r.Abs_Model, r.Det_Eff, r.Thmin, r.Thmax,
                     r.Delta_Stl))
    return false;
  if (r.Laue_Sets < 0)
    return Fault_At_Line(With_Number(" Negative number of intensity files of pattern ", p));
  // Read_Spectrum uses this number as a count of points to index its tables, so it must be bounded
  // before that call.
  if (r.Inc_Spect < 0 || r.Inc_Spect > Max_Histogram_Points)
    return Fault_At_Line(With_Number(" Incident spectrum (Inc_Spect) outside 0.." +
                                         Format_IO::Write("(i0)", Max_Histogram_Points) +
                                         " for pattern ",
                                     p));
  if (r.Delta_Stl <= 1e-6f) r.Delta_Stl = 0.01f;

  // Emptied first, so that reading a pattern again does not append to the earlier names.
  r.Intensity_Files.clear();
  for (int k = 1; k <= r.Laue_Sets; ++k) {
    std::string name;
    if (!Next_File_Line(lines, name))
      return Fault(
          {With_Number(" Error reading the names of Laue reflections files of pattern ", p)});
    if (!Named_File_Exists(name))
      return Fault(
          {With_Number(" The LAUE reflection file: " + name + " does not exist! -> Pattern#", p)});
    r.Intensity_Files.push_back(name);
  }
  // These lines stand between the file names and the spectrum, but their keywords are applied only
  // at the end, because the code lines read in between would overwrite the result.
  Read_Vary_Fix_Lines(R, lines, p);
  r.Lambda_min = r.Lambda_max = 0.0f;
  if (!Read_Spectrum(R, lines, p)) return false;

  if (r.Abs_Model == Absorption_Model::Exponential_Chebyshev) {
    if (!Values_And_Codes(lines, r, 13, 4) || !Value_Lines(lines, r, 17, 4)) return false;
  } else if (r.Abs_Model == Absorption_Model::Pseudo_Spherical) {
    if (!Values_And_Codes(lines, r, 13, 6)) return false;
  }
  if (r.Det_Eff == Efficiency_Model::Twelve_Coefficients && !Value_Lines(lines, r, 1, 2))
    return false;
  Apply_Laue_Keywords(R, p);
  return true;
}

}  // namespace Control_File
