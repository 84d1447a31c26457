// ORBX_Powder_Data: powder diffraction patterns.
//
// The pattern record Diffraction_Pattern and the allocation of its arrays;
// the readers of every powder-data format, chosen by a mode word or a file
// extension (Read_Pattern_File); the writers of the XYSigma, free and
// instrument counts formats; backgrounds from files, points or polynomials;
// pattern utilities (peak width, merging, background estimate, noisy points).
//
// Conventions of this interface
// - Reals are single precision (float), counts and indices 32-bit.
// - The point arrays are 0-based C++ vectors: point i of the pattern (1-based,
//   as users count them) is element i-1.  After a successful reading X, Y and
//   Sigma hold at least Npts values, the first Npts being the pattern.
// - Sigma holds variances (the squares of the standard deviations): readers
//   store squares, writers print square roots.
// - Texts are std::string holding the text without blank padding; an empty
//   text is a blank field.  The width of each text field is given beside it;
//   texts stored into a field are cut to it.
// - File names split at the operating system's separator.  File_Path keeps
//   its trailing separator ("./" for a name without a directory).
// - Every reader takes a unit opened through File_Units and the pattern,
//   clears the module's error state first and leaves closing the unit to its
//   caller.  A failure sets Pattern_Error and Pattern_Error_Message (the
//   message as the suite prints it) and, where a file line is at fault,
//   Pattern_Error_File and Pattern_Error_Line; Pattern_Error_Report() joins
//   them for a listing.  Nothing here throws.
// - The module state is its error state only; the work arrays of a call are
//   locals.  One thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_math/kit_error.h"

namespace ORBX_Powder_Data {

// ===========================================================================
// The pattern record
// ===========================================================================

inline constexpr std::size_t Title_Width = 180;
inline constexpr std::size_t Kind_Width = 20;
inline constexpr std::size_t Scat_Var_Width = 20;
inline constexpr std::size_t Legend_Width = 30;
inline constexpr std::size_t Instrument_Width = 20;
inline constexpr std::size_t File_Name_Width = 512;
inline constexpr std::size_t File_Path_Width = 512;

struct Diffraction_Pattern {
  std::string Title;       // Title_Width
  std::string Kind;        // Kind_Width: "neutrons_cw", "xrays_cw", "neutrons_tof",
                           // "constant_wavelength" or "unknown"
  std::string Scat_Var;    // Scat_Var_Width: "2theta" or "TOF"
  std::string Legend_X;    // Legend_Width
  std::string Legend_Y;    // Legend_Width
  std::string Instrument;  // Instrument_Width: instrument number, "  - " and the mode word
  std::string File_Name;   // File_Name_Width: the data file without its directory
  std::string File_Path;   // File_Path_Width: its directory with the trailing separator
  float Xmin = 0.0f;
  float Xmax = 0.0f;
  float Ymin = 0.0f;
  float Ymax = 0.0f;
  float Monitor = 0.0f;
  float Norm_Monitor = 0.0f;
  float Count_Time = 0.0f;
  float Step = 0.0f;
  float TSample = 0.0f;
  float TSetting = 0.0f;
  int Npts = 0;
  bool Constant_Step = false;
  bool Has_Y = false;
  bool Has_Ycalc = false;
  bool Has_Bgr = false;
  bool Has_Sigma = false;
  bool Alloc_X = false;
  bool Alloc_Y = false;
  bool Alloc_Ycalc = false;
  bool Alloc_Bgr = false;
  bool Alloc_Sigma = false;
  bool Alloc_Istat = false;
  float Lambda1 = 0.0f;
  float Lambda2 = 0.0f;
  float Lambda_Ratio = 0.0f;  // I(K-alpha2) / I(K-alpha1)
  std::vector<float> X;
  std::vector<float> Y;
  std::vector<float> Sigma;  // variances
  std::vector<int> Istat;    // 1 after allocation
  std::vector<float> Ycalc;
  std::vector<float> Bgr;
  std::vector<int> Ncount;  // patterns merged or detectors summed behind each point
};

// The most points a reader allocates: a header that asks for more (a step
// of almost nothing, a range of millions of degrees) is refused instead of
// exhausting the memory.
inline constexpr int Max_Pattern_Points = 10'000'000;

// ===========================================================================
// Error state
// ===========================================================================

inline constexpr std::size_t Pattern_Error_Message_Length = ORBX_Kit::Error_Message_Length;

inline bool Pattern_Error = false;
inline std::string Pattern_Error_Message;  // empty = blank
// Where the failure was found: the file and its 1-based line (empty and 0
// when no line of a file is at fault).
inline std::string Pattern_Error_File;
inline int Pattern_Error_Line = 0;
inline bool Pattern_Error_At_End = false;  // the file ended after Pattern_Error_Line

// Flag false, message blank, no location.
void Reset_Error_Pattern();
// The message followed by the file and line at fault when they are known:
// " Error in Intensity file, ... (file 'a.dat', line 12)".
std::string Pattern_Error_Report();

// ===========================================================================
// Allocation and kinds
// ===========================================================================

// Stores npts into Npts when given, then (re)allocates every array for Npts
// points: Istat all 1, every other array 0, the Has_ and Alloc_ flags true.
// Npts <= 0 sets the error " Attempt to allocate Diffraction_Pattern with
// 0-dimension " and changes nothing else.  Never clears the error state.
void Allocate_Pattern_Arrays(Diffraction_Pattern& pattern, std::optional<int> npts = std::nullopt);

// Releases the arrays that the kind ("DATA", "DATAS", "RIETV", "GRAPH", any
// case, trailing blanks ignored) does not use; any other text does nothing.
void Set_Pattern_Kind(Diffraction_Pattern& pattern, std::string_view kind);

// ===========================================================================
// Utilities
// ===========================================================================

// Full width at half maximum of the peak at x (y_peak over y_bgr), searched
// within width (x units; 0.5 when absent) on either side; -1 on failure.
// An x outside [X(1), X(Npts)] is refused with the index message.
float Pattern_Interpolate_At(const Diffraction_Pattern& pattern, float x, float y_peak, float y_bgr,
                             std::optional<float> width = std::nullopt);

// Merges the selected ones of the first n patterns into one at constant step
// (the smallest step, from the smallest Xmin to the largest Xmax), each
// scaled to monitor (or to the largest Ymax).  merged may be one of them.
void Merge_Patterns(std::span<const Diffraction_Pattern> patterns, int n,
                    const std::vector<bool>& selected, Diffraction_Pattern& merged,
                    std::optional<float> monitor = std::nullopt);

// Background over [x_first, x_last] (the whole pattern by default) by
// clipping and n_cycles smoothing passes of half-width half_width points.
void Estimate_Background(Diffraction_Pattern& pattern, int n_cycles, int half_width,
                         std::optional<float> x_first = std::nullopt,
                         std::optional<float> x_last = std::nullopt);

// Replaces isolated spikes by the mean of their neighbours; with report true
// also writes "NoisyPoints.inf" in the working directory.
void Correct_Noisy_Points(Diffraction_Pattern& pattern, int& n_noisy,
                          std::optional<bool> report = std::nullopt);

// ===========================================================================
// Backgrounds
// ===========================================================================

// Background from a file of number pairs: mode "POL" (polynomial
// coefficients in X/50 - 1) or "INT" (points joined by straight lines); the
// first three characters of mode count, in any case.
void Read_Background_File(std::string_view file_name, std::string_view mode,
                          Diffraction_Pattern& pattern);

// Bgr from n background points (increasing positions) joined by straight
// lines, flat before the first and after the last.  Bgr must be allocated.
// The caller's arrays are only read (n is limited to their sizes).
void Background_From_Points(Diffraction_Pattern& pattern, std::span<const float> values,
                            std::span<const float> positions, int n);

// Bgr(i) = sum of coefficients(k) * t^k, t = X(i) / x0 - 1; Bgr reallocated.
void Background_From_Polynomial(Diffraction_Pattern& pattern, float x0,
                                std::span<const float> coefficients, int n);

// ===========================================================================
// Reading
// ===========================================================================

// Reads one pattern from a file of any supported format: mode (any case) is
// an instrument or format word, "PANALYTICAL" chooses by the extension, and
// any other word or none reads the free format.  Sets the descriptive texts
// and the file's name and directory.
void Read_Pattern_File(std::string_view file_name, Diffraction_Pattern& pattern,
                       std::optional<std::string_view> mode = std::nullopt);

// Several patterns from one file: mode "ISIS" reads the multi-bank profile
// format; "XYSIGMA" and "GSAS" are recognised and read nothing.  n_pat is
// the room of the list on entry and the number read on return.
void Read_Pattern_Multi(std::string_view file_name, std::span<Diffraction_Pattern> patterns,
                        int& n_pat, std::optional<std::string_view> mode = std::nullopt);
void Read_Pattern_Isis(int unit, std::span<Diffraction_Pattern> patterns, int& n_pat);

// Counts formats of the powder instruments.
void Read_Pattern_QA7_Format(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Old_QA7_Format(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Nls(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Psd_Format(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Instrument(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Three_Line_Header(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Time_Variable(int unit, Diffraction_Pattern& pattern);

// One bank of a GSAS file; tof_tag "TOF " reads bank 1 as time of flight,
// "TOF" and a digit that bank; without the tag bank 1 in centidegrees.
void Read_Pattern_Gsas(int unit, Diffraction_Pattern& pattern,
                       std::optional<std::string_view> tof_tag = std::nullopt);

// The suite's free format and its own XYSigma format.
void Read_Pattern_Free(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_XYSigma(int unit, Diffraction_Pattern& pattern);

// Diffractometer scan documents.
void Read_Pattern_Uxd(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Csv(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Udf(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Jcamp(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Xrdml(int unit, Diffraction_Pattern& pattern);

// ===========================================================================
// Writing (each file is written under a temporary name and renamed when
// complete, so a failed write leaves an older file as it was).  The text is
// first read back by its format's reader: a value too wide for its field,
// or one that fills it and runs into its neighbour, keeps an older file,
// the text goes to "<name>.new" and the error names the field and line.
// ===========================================================================

void Write_Pattern_XYSigma(std::string_view file_name, const Diffraction_Pattern& pattern);
void Write_Pattern_Free(std::string_view file_name, const Diffraction_Pattern& pattern);
// With with_sigma given (whatever its value) the deviations follow the
// intensities and the variance column reads 1.
void Write_Pattern_Instrument(std::string_view file_name, const Diffraction_Pattern& pattern,
                              std::optional<bool> with_sigma = std::nullopt);

}  // namespace ORBX_Powder_Data
