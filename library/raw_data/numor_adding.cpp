// Adding powder numors: the entry by instrument, the plain sum of QB3 and
// QN5 numors, and one numor made into a pattern.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "orbx_raw_data_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace ORBX_Raw_Data {

namespace pd = ORBX_Powder_Data;

namespace {

using Internal::Fail;

constexpr float Same_Value_Tolerance = 0.1f;  // wavelengths and scan starts that add

// True when every active numor's value lies within the tolerance of the
// first active one's.
template <class Get>
bool Same_For_Active(std::span<const Powder_Numor_Record> numors,
                     const std::vector<int>& list, Get get) {
  // The list holds positions counted from 1, hence the - 1, and must not be empty. Values are
  // compared with the first one only: 1.30, 1.38 and 1.22 pass together although the last two
  // differ by 0.16.
  const float ref = get(numors[static_cast<std::size_t>(list.front() - 1)]);
  for (int i : list)
    if (std::fabs(get(numors[static_cast<std::size_t>(i - 1)]) - ref) > Same_Value_Tolerance)
      return false;
  return true;
}

}  // namespace

namespace Internal {

// Gives the active numors as positions from 1 to n in ascending order, so that front() and back()
// are the first and last active ones. An empty list always means that an error has been reported,
// and callers only need to test for that.
std::vector<int> Active_Positions(std::span<const Powder_Numor_Record> numors, int n,
                                  const std::vector<bool>& active) {
  std::vector<int> list;
  if (n < 1) {
    Fail(" Number of Numors in the List was zero!");
    return list;
  }
  // Both containers may be longer than n, and entries beyond n are ignored. The count is known to
  // be positive here, which makes the conversion to an unsigned size valid.
  if (numors.size() < static_cast<std::size_t>(n) || active.size() < static_cast<std::size_t>(n)) {
    Fail(" The numor list holds fewer numors or Active flags than its count " + std::to_string(n));
    return list;
  }
  for (int i = 1; i <= n; ++i)
    if (active[static_cast<std::size_t>(i - 1)]) list.push_back(i);
  if (list.empty()) Fail(" Number of active Numors in the List was zero!");
  return list;
}

std::string Pattern_Title(const Powder_Numor_Record& num) {
  std::string t(ORBX_Kit::Trim_Right(num.title));
  t += ", Instr: ";
  t += ORBX_Kit::Trim_Right(num.instrument);
  t += ", Header:";
  t += ORBX_Kit::Trim_Right(num.header);
  return ORBX_Kit::Cut_Text(t, pd::Title_Width);
}

void Set_Y_Range(pd::Diffraction_Pattern& pattern) {
  // Starting from reversed extremes lets the first point set both. The lower start is the negated
  // maximum because min() of a float is its smallest positive normal value. A pattern without
  // points keeps Ymin above Ymax.
  pattern.Ymin = std::numeric_limits<float>::max();
  pattern.Ymax = -std::numeric_limits<float>::max();
  for (int i = 0; i < pattern.Npts; ++i) {
    pattern.Ymin = std::min(pattern.Ymin, pattern.Y[static_cast<std::size_t>(i)]);
    pattern.Ymax = std::max(pattern.Ymax, pattern.Y[static_cast<std::size_t>(i)]);
  }
}

}  // namespace Internal

// The instrument of the first active numor decides which adding scheme is used. The pattern is
// emptied and the error flag reset first, so the flag tells afterwards whether this call
// succeeded.
void Add_Powder_Numors(std::span<const Powder_Numor_Record> numors, int n,
                       const std::vector<bool>& active, pd::Diffraction_Pattern& pattern,
                       std::optional<float> norm_monitor, std::optional<int> bank,
                       const Detector_Calibration* calibration) {
  pattern = pd::Diffraction_Pattern{};
  Reset_Error_Numor();
  const std::vector<int> list = Internal::Active_Positions(numors, n, active);
  if (list.empty()) return;
  const Powder_Numor_Record& first = numors[static_cast<std::size_t>(list.front() - 1)];
  // Four characters are taken before the leading blanks are removed, and case is ignored: " qb3"
  // gives "QB3".
  const std::string code = Internal::Field(
      ORBX_Text::Upper_Case_Copy(ORBX_Kit::Trim_Left(ORBX_Kit::Cut_To_Width(first.instrument, 4))), 4);
  if (code.empty()) return Fail(" The Instrument name for the first active numor was empty!");
  if (code == "QB3" || code == "QN5") {
    Powder_Numor_Record sum;
    Add_Numors_Sum(numors, n, active, sum, calibration);
    // Sigma holds variances, not their roots. With an efficiency of 2, 100 counts become 50 in the
    // sum and in Sigma, and the further division below gives 25, which is 100 / 4. Normalisation
    // multiplies by a constant, so it may come before that division.
    if (!Numor_Error) Numor_to_Pattern(sum, pattern, norm_monitor);
    // The sum holds each cell's counts divided by its efficiency e, whose
    // variance is the counts divided by e squared: the variance the pattern
    // took from the sum is divided by e once more.
    if (!Numor_Error && calibration)
      for (int j = 0; j < pattern.Npts; ++j)
        pattern.Sigma[static_cast<std::size_t>(j)] /= calibration->effic(0, j);
  } else if (code == "QA7") {
    Add_Numors_QA7(numors, n, active, pattern, norm_monitor, calibration);
  } else if (code == "QF") {
    Add_Numors_QF(numors, n, active, pattern, norm_monitor, bank, calibration);
  } else {
    // QC9 numors and those of the single-crystal instruments have no
    // adding scheme: an empty pattern would pass for a result.
    Fail(" The numors of instrument " + code + " cannot be added into a powder pattern");
  }
  // Catches an adding scheme that ended without an error but also without points; an error already
  // reported is not replaced.
  if (!Numor_Error && pattern.Npts < 1) Fail(" The numors added gave no point of a pattern");
  // The range names the first and last active numors in list order, which need not be the lowest
  // and highest numbers.
  const std::string range =
      Format_IO::Write("(a,i7,a,i7)", " Numors added from ", first.numor, " to ",
                       numors[static_cast<std::size_t>(list.back() - 1)].numor);
  pattern.Title = ORBX_Kit::Cut_Text(std::string(ORBX_Kit::Trim_Right(pattern.Title)) + " " +
                                         std::string(ORBX_Kit::Trim_Right(range)),
                                     pd::Title_Width);
}

// All checks run before anything is added, so a refused list leaves sum in its initial state.
// Since sum is initialised first, it must not be one of the records in numors.
void Add_Numors_Sum(std::span<const Powder_Numor_Record> numors, int n,
                    const std::vector<bool>& active, Powder_Numor_Record& sum,
                    const Detector_Calibration* calibration) {
  Init_Powder_Numor(sum);
  Reset_Error_Numor();
  const std::vector<int> list = Internal::Active_Positions(numors, n, active);
  if (list.empty()) return;
  if (!Same_For_Active(numors, list, [](const Powder_Numor_Record& r) { return r.wavelength; }))
    return Fail(
        "Impossible to add the numors selected. Not all Numors have the same Wavelength!");
  // Counts are added cell by cell on their index, so the scans must start at the same angle for a
  // cell to mean the same position.
  if (!Same_For_Active(numors, list, [](const Powder_Numor_Record& r) { return r.scan[0]; }))
    return Fail(
        "Impossible to add the numors selected. Not all Numors have the same initial Angle!");
  const Powder_Numor_Record& first = numors[static_cast<std::size_t>(list.front() - 1)];
  // A negative cell count is treated as none; the sum then has no cells, and Numor_to_Pattern
  // refuses it.
  const int cells = std::max(first.n_pixels, 0);
  // Every active numor gives frame 1 of as many cells as the first; a
  // calibration gives as many first-row efficiencies.
  if (cells > 0 && first.n_frames < 1)
    return Fail(" The first active numor " + std::to_string(first.numor) + " holds no frame");
  // Numors with more cells than the first are accepted, and their surplus cells are not added.
  for (int i : list) {
    const Powder_Numor_Record& r = numors[static_cast<std::size_t>(i - 1)];
    if (cells > 0 && (r.counts.rows() < cells || r.counts.cols() < 1))
      return Fail(" Numor " + std::to_string(r.numor) + " holds fewer counts than the " +
                  std::to_string(cells) + " cells of the first active numor");
  }
  if (calibration && cells > 0 &&
      (calibration->effic.rows() < 1 || calibration->effic.cols() < cells))
    return Fail(" The calibration holds fewer efficiencies than the " + std::to_string(cells) +
                " cells of the numors");
  // The totals are kept apart because sum starts as a copy of the first numor, monitor and time
  // included; adding onto those fields would count that numor twice.
  float monitor = 0.0f, time = 0.0f;
  for (int i : list) {
    const Powder_Numor_Record& r = numors[static_cast<std::size_t>(i - 1)];
    if (i == list.front()) {
      // The copy supplies the title, scan and wavelength of the result. Its counts are replaced by
      // zeros, and only the first frame is filled below.
      sum = r;
      sum.counts.Assign(cells, std::max(r.n_frames, 0), 0.0f);
    }
    monitor += r.monitor;
    time += r.time;
    for (int j = 0; j < cells; ++j) {
      // The index order differs between the tables: efficiencies have the cell as second index,
      // counts as first. An efficiency of 0.5 turns 100 counts into 200.
      const float e = calibration ? calibration->effic(0, j) : 1.0f;
      sum.counts(j, 0) += r.counts(j, 0) / e;
    }
  }
  sum.monitor = monitor;
  sum.time = time;
}

// Makes one point per cell from the first frame. The error flag is not reset here, so an error
// from before the call remains set.
void Numor_to_Pattern(const Powder_Numor_Record& num, pd::Diffraction_Pattern& pattern,
                      std::optional<float> norm_monitor) {
  pattern = pd::Diffraction_Pattern{};
  const int n = num.n_pixels;
  // A numor without cells (what a failed sum leaves) gives no pattern.
  if (n < 1) return Fail(" The numor " + std::to_string(num.numor) + " holds no cells to make a pattern of");
  if (num.counts.rows() < n || num.counts.cols() < 1)
    return Fail(" The numor " + std::to_string(num.numor) + " holds fewer counts than its " +
                std::to_string(n) + " cells");
  pd::Allocate_Pattern_Arrays(pattern, n);
  for (int j = 0; j < n; ++j) {
    const auto u = static_cast<std::size_t>(j);
    // Computed from the index rather than by repeated addition, so rounding does not build up
    // along the scan: start 10, step 0.1 and cell 3 give 10.3.
    pattern.X[u] = num.scan[0] + static_cast<float>(j) * num.scan[1];
    pattern.Y[u] = num.counts(j, 0);
    // For counting statistics the variance of a count is the count itself, so Sigma starts equal
    // to Y.
    pattern.Sigma[u] = num.counts(j, 0);
    pattern.Ncount[u] = 1;
  }
  pattern.Title = Internal::Pattern_Title(num);
  pattern.Kind = "neutrons_cw";
  pattern.Scat_Var = "2theta";
  pattern.Instrument = Internal::Field(num.instrument, pd::Instrument_Width);
  pattern.Monitor = num.monitor;
  pattern.Count_Time = num.time;
  pattern.Xmin = num.scan[0];
  pattern.Xmax = pattern.X[static_cast<std::size_t>(n - 1)];
  pattern.Step = num.scan[1];
  pattern.TSetting = num.environment[0];
  pattern.TSample = num.environment[2];
  pattern.Lambda1 = num.wavelength;
  Internal::Set_Y_Range(pattern);
  // Without a monitor to normalise to, the counts stay as they are and the numor's own monitor is
  // recorded.
  if (!norm_monitor) {
    pattern.Norm_Monitor = num.monitor;
    return;
  }
  // This guards the division below. The pattern keeps its unscaled counts, and the error tells the
  // caller that they are not normalised.
  if (num.monitor == 0.0f) {
    pattern.Norm_Monitor = num.monitor;
    return Fail(" The monitor of numor " + std::to_string(num.numor) +
                " is zero: its counts cannot be normalised");
  }
  pattern.Norm_Monitor = *norm_monitor;
  const float f = *norm_monitor / num.monitor;
  for (int j = 0; j < n; ++j) {
    const auto u = static_cast<std::size_t>(j);
    pattern.Y[u] *= f;
    // A variance scales with the square of the factor: a norm of 1000 on a monitor of 4000 gives f
    // = 0.25, so 400 counts become Y = 100 and Sigma = 25.
    pattern.Sigma[u] = pattern.Sigma[u] * f * f;
  }
}

}  // namespace ORBX_Raw_Data
