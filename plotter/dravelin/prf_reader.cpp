// The profile-file reader: the common start, the current layouts +3 and -3
// and the reflection codes and labels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "prf_reader_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_math.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace Prf_Detail {

// Every array gets n zeroed entries, and a zero in Refl_Kvec means the reflection has no
// propagation vector. With n below 1 nothing is touched, so Refl_Allocated is raised here only
// when there is at least one reflection.
void Allocate_Reflections(Profile_Companion& c, int n) {
  if (n < 1) return;
  const auto m = static_cast<std::size_t>(n);
  c.Refl_Code.assign(m, 0);
  c.Refl_Kvec.assign(m, 0);
  c.Refl_Phase.assign(m, 0);
  c.Refl_Pos.assign(m, 0.0f);
  c.Refl_Label.assign(m, std::string());
  c.Refl_Allocated = true;
}

// The table is rectangular: each phase gets as many zeroed vectors as the largest count. Counts of
// 0, 2 and 1 give three rows of two, and Phase_Nvk keeps how many of each row the file declares.
void Allocate_Vectors(Profile_Companion& c, const std::vector<int>& nvk) {
  c.Phase_Nvk = nvk;
  const int m = nvk.empty() ? 0 : *std::max_element(nvk.begin(), nvk.end());
  c.Phase_K_Vectors.assign(nvk.size(), std::vector<std::array<float, 3>>(
                                           static_cast<std::size_t>(std::max(m, 0)),
                                           std::array<float, 3>{}));
  c.K_Vectors_Allocated = true;
}

// X, Y and Ycalc are always sized together, which the intensity scans below rely on. with_sigma
// picks Sigma or Bgr as the fourth array; the other one and its flags stay as they were.
void Allocate_Points(Diffraction_Pattern& p, int n, bool with_sigma) {
  const auto m = static_cast<std::size_t>(std::max(n, 0));
  p.X.assign(m, 0.0f);
  p.Y.assign(m, 0.0f);
  p.Ycalc.assign(m, 0.0f);
  p.Alloc_X = true;
  p.Alloc_Y = p.Has_Y = true;
  p.Alloc_Ycalc = p.Has_Ycalc = true;
  if (with_sigma) {
    p.Sigma.assign(m, 0.0f);
    p.Alloc_Sigma = p.Has_Sigma = true;
  } else {
    p.Bgr.assign(m, 0.0f);
    p.Alloc_Bgr = p.Has_Bgr = true;
  }
}

// Excluded points count here, unlike in Largest_Outside. An empty pattern gives 0 instead of the
// starting maximum.
float Smallest_Intensity(const Diffraction_Pattern& p) {
  float low = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < p.X.size(); ++i) low = std::min({low, p.Y[i], p.Ycalc[i]});
  return p.X.empty() ? 0.0f : low;
}

// The search starts at 0, so the result is never negative, and it is 0 when each point lies in an
// excluded region. Region limits count as inside, and they must be on the same corrected scale as
// X.
float Largest_Outside(const Diffraction_Pattern& p, const Profile_Companion& c) {
  float high = 0.0f;
  for (std::size_t i = 0; i < p.X.size(); ++i) {
    bool inside = false;
    for (int k = 0; k < c.N_Excl && !inside; ++k)
      inside = c.Excl_Low[k] <= p.X[i] && p.X[i] <= c.Excl_High[k];
    if (!inside) high = std::max({high, p.Y[i], p.Ycalc[i]});
  }
  return high;
}

// Refl_Kvec[j] and the vector table must be filled before this call. Phase and vector numbers
// count from 1; a number outside the table leaves v null, and the label then has no vector part.
void Finish_Reflection(Profile_Companion& c, int j, int phase, int h, int k, int l) {
  const int n = c.Refl_Kvec[j];
  const float* v = nullptr;
  if (n > 0 && phase >= 1 && phase <= static_cast<int>(c.Phase_K_Vectors.size()) &&
      n <= static_cast<int>(c.Phase_K_Vectors[phase - 1].size()))
    v = c.Phase_K_Vectors[phase - 1][n - 1].data();
  c.Refl_Label[j] = Reflection_Label(h, k, l, phase, v);
}

}  // namespace Prf_Detail

using namespace Prf_Detail;

// Returns the amount callers subtract from a position. Time of flight uses the constant glb1
// alone; otherwise x is an angle in degrees and its half enters the terms. For x = 60 the shift is
// glb1 + 0.866 glb8 + 0.5 glb9.
float Prf_Position_Shift(float x, float glb1, float glb8, float glb9, bool time_of_flight) {
  if (time_of_flight) return glb1;
  const float half = 0.5f * x * ORBX_Kit::Degrees_To_Radians_sp;
  return glb1 + glb8 * std::cos(half) + glb9 * std::sin(half);
}

// Counts the places where a non-blank follows a blank, plus one for the first word, so runs of
// blanks count once. Fixed-width numbers that touch with no blank between them count as one
// column.
int Count_Columns(std::string_view line) {
  const std::string_view s = ORBX_Kit::Trim(line);
  if (s.empty()) return 0;
  int n = 1;
  for (std::size_t i = 1; i < s.size(); ++i) n += s[i] != ' ' && s[i - 1] == ' ';
  return n;
}

// Phases 1 to 8 keep their number and later ones turn negative: 9 gives -1, 10 gives -2.
int Phase_Code(int phase) { return phase <= 8 ? phase : 8 - phase; }

// Packs the phase code and the three indices into one integer, a byte per index, offset by 128 so
// that -128 to 127 fits without carrying into the next field. Phase 1 with 1 0 0 gives 159481984.
// The sum is made in 64 bits and then reduced to its low 32, so a large phase number wraps without
// signed overflow.
int Reflection_Code(int phase, int h, int k, int l) {
  const auto w = [](int i) { return static_cast<std::int64_t>(i); };
  const std::int64_t v = w(Phase_Code(phase)) * 134217728 + 16777216 + (w(h) + 128) * 65536 +
                         (w(k) + 128) * 256 + (w(l) + 128);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Indices 1 0 -2 of phase 1 give " (  1  0 -2) ph: 1"; the vector is appended only when v is not
// null.
std::string Reflection_Label(int h, int k, int l, int phase, const float* v) {
  std::string s = Format_IO::Write("(a,3i3,a,i2)", " (", h, k, l, ") ph:", phase);
  if (v) s += Format_IO::Write("(a,3f7.4,a)", ", nvk[", v[0], v[1], v[2], "]");
  return ORBX_Kit::Cut_Text(s, 60);
}

namespace {

std::string Cut(std::string_view s, std::size_t w) { return ORBX_Kit::Cut_Text(s, w); }

// The current layout after line 2.
bool Read_Current_Layout(Lines& lines, const std::string& line2, Diffraction_Pattern& p,
                         Profile_Companion& c, std::string& message) {
  const int n = Count_Columns(line2);
  int nphases = 0, npts = 0, flag = 0;
  float lambda1 = 0, lambda2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
  if (n == 7) {
    if (Format_IO::Read(line2, "(i3,i7,5f12.5)", nphases, npts, lambda1, lambda2, glb1, glb8,
                        glb9) != 0) {
      message = "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ...";
      return false;
    }
  } else if (n == 8) {
    if (Format_IO::Read(line2, "(i3,i7,5f12.5,i5)", nphases, npts, lambda1, lambda2, glb1, glb8,
                        glb9, flag) != 0) {
      message = "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...";
      return false;
    }
  } else {
    message = "Error in number of columns";
    return false;
  }
  c.N_Phases = nphases;
  // Seven columns carry no flag, so a glb8 above 10 marks time of flight; with eight columns the
  // flag decides. In time of flight, Lambda1 and Lambda2 take glb8 and glb9 in place of the
  // wavelengths.
  const bool tof = n == 7 ? glb8 > 10.0f : flag == 1;
  p.Scat_Var = tof ? "TOF" : "2theta";
  p.Lambda1 = tof ? glb8 : lambda1;
  p.Lambda2 = tof ? glb9 : lambda2;
  // The range and the largest intensity further down use the first point without a check, so at
  // least one is required here.
  if (npts < 1) {
    message = "ERROR Format Special: npts <= 0";
    return false;
  }
  if (nphases < 0 || nphases > Max_Prf_Phases) {
    message = Too_Many_Phases;
    return false;
  }
  p.Npts = npts;
  // A file holds a line per point: a count beyond its lines fails at the
  // data lines, and is not allocated in full before.
  Allocate_Points(p, static_cast<int>(std::min<std::size_t>(npts, lines.text.size())), false);

  // Counts: eight phases on the first line when there are more.
  std::vector<int> ic(nphases), nvk(nphases);
  int n_excl = 0;
  {
    const int first = std::min(nphases, 8);
    // All reflection counts come first, then all vector counts, then the number of excluded
    // regions. Three phases make 7 integers; ten make 16 in the first read and 5 in the second,
    // where the region count then stands last.
    std::vector<int> v(2 * first + (nphases <= 8 ? 1 : 0));
    bool ok = Free(lines, std::span<int>(v));
    std::vector<int> w;
    if (ok && nphases > 8) {
      w.assign(2 * (nphases - 8) + 1, 0);
      ok = Free(lines, std::span<int>(w));
    }
    if (!ok) {
      message = "Error reading: ic, nvk";
      return false;
    }
    for (int i = 0; i < first; ++i) {
      ic[i] = v[i];
      nvk[i] = v[first + i];
    }
    if (nphases <= 8) {
      n_excl = v.back();
    } else {
      const int rest = nphases - 8;
      for (int i = 0; i < rest; ++i) {
        ic[8 + i] = w[i];
        nvk[8 + i] = w[rest + i];
      }
      n_excl = w.back();
    }
  }
  long long n_refl = 0, n_vec = 0;
  for (int i = 0; i < nphases; ++i) {
    // These counts become array sizes and loop bounds, so a negative one must stop the read before
    // anything is allocated from them.
    if (ic[i] < 0 || nvk[i] < 0) {
      message = "Error reading: ic, nvk";
      return false;
    }
    n_refl += ic[i];
    n_vec += nvk[i];
  }
  if (n_excl < 0 || n_excl > Max_Excluded_Regions) {
    message = Too_Many_Regions;
    return false;
  }
  // A -3 file may declare more reflections than it has lines (those past
  // its points are not read), so only the capacity bounds the count.
  if (n_refl > Max_Prf_Reflections) {
    message = Too_Many_Reflections;
    return false;
  }
  // Each vector takes a line of its own, so a count beyond the remaining lines is refused before
  // the table is allocated.
  if (n_vec > static_cast<long long>(lines.Left())) {
    message = "Error reading propagation vectors";
    return false;
  }
  c.N_Refl = static_cast<int>(n_refl);
  Allocate_Vectors(c, nvk);
  Allocate_Reflections(c, c.N_Refl);
  for (int i = 0; i < nphases; ++i)
    for (int j = 0; j < nvk[i]; ++j) {
      auto& v = c.Phase_K_Vectors[i][j];
      if (!Fixed(lines, "(3f10.5)", v[0], v[1], v[2])) {
        message = "Error reading propagation vectors";
        return false;
      }
    }
  c.N_Excl = n_excl;
  for (int k = 0; k < n_excl; ++k) {
    if (!Fixed(lines, "(2f14.5)", c.Excl_Low[k], c.Excl_High[k])) {
      message = "Error reading excluded regions";
      return false;
    }
    // The limits get the same correction as the points, since Largest_Outside compares the two
    // directly.
    c.Excl_Low[k] -= Prf_Position_Shift(c.Excl_Low[k], glb1, glb8, glb9, tof);
    c.Excl_High[k] -= Prf_Position_Shift(c.Excl_High[k], glb1, glb8, glb9, tof);
  }
  std::string headings;
  if (!lines.Get(headings)) {
    message = "Error reading headings of columns";
    return false;
  }
  headings = Cut(headings, 200);
  // The heading's width alone tells the layouts apart: 46 characters for +3, 52 for -3. Trailing
  // blanks are dropped first, but leading ones count.
  const std::size_t len = ORBX_Kit::Trim_Right(headings).size();
  if (len != 46 && len != 52) {
    message = "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " +
              std::string(ORBX_Kit::Trim(headings));
    return false;
  }
  const bool minus = len == 52;
  const auto correct = [&](float x) { return x - Prf_Position_Shift(x, glb1, glb8, glb9, tof); };

  std::vector<float> tick(c.N_Refl, 0.0f);
  std::vector<std::array<int, 3>> hkl(c.N_Refl, std::array<int, 3>{});
  // In a -3 file a reflection shares the line of the point with the same index. With 500 points
  // and 620 reflections the last 120 keep their zeros, and their tick value of 0 puts them in
  // phase 1.
  const int n_long = minus ? std::min(npts, c.N_Refl) : 0;
  std::string line, s[9];
  float diff = 0.0f;
  for (int i = 0; i < npts; ++i) {
    const bool with_refl = i < n_long;
    // The arrays may be shorter than npts, because their size was capped by the file's line count,
    // so the index is checked before it is used.
    if (!lines.Get(line) || i >= static_cast<int>(p.X.size())) {
      message = minus ? "Error reading profile for Prf=-3" : "Error reading profile for Prf=+3";
      return false;
    }
    int tk = 0, status;
    if (with_refl)
      status = Format_IO::Read(line, "(f12.4,4(a1,f8.0),a1,f12.4,a1,i8,a1,a1,3i3,a1,a1,i3)",
                               p.X[i], s[0], p.Y[i], s[1], p.Ycalc[i], s[2], diff, s[3], p.Bgr[i],
                               s[4], c.Refl_Pos[i], s[5], tk, s[6], s[7], hkl[i][0], hkl[i][1],
                               hkl[i][2], s[8], s[0], c.Refl_Kvec[i]);
    else
      status = Format_IO::Read(line, "(f12.4,4(a1,f8.0))", p.X[i], s[0], p.Y[i], s[1],
                               p.Ycalc[i], s[2], diff, s[3], p.Bgr[i]);
    if (status != 0) {
      message = minus ? "Error reading profile for Prf=-3" : "Error reading profile for Prf=+3";
      return false;
    }
    p.X[i] = correct(p.X[i]);
    if (with_refl) {
      c.Refl_Pos[i] = correct(c.Refl_Pos[i]);
      tick[i] = static_cast<float>(tk);
    }
  }
  // In a +3 file the reflections follow all the points, one per line. The position stands where a
  // point has its X, and 37x skips the width of the four intensity fields and a separator.
  if (!minus)
    for (int j = 0; j < c.N_Refl; ++j) {
      int tk = 0;
      if (!lines.Get(line) || Format_IO::Read(line, "(f12.4,37x,i8,a1,a1,3i3,a1,a1,i3)",
                                              c.Refl_Pos[j], tk, s[0], s[1], hkl[j][0],
                                              hkl[j][1], hkl[j][2], s[2], s[3],
                                              c.Refl_Kvec[j]) != 0) {
        message = "Error reading reflections for Prf=+3";
        return false;
      }
      c.Refl_Pos[j] = correct(c.Refl_Pos[j]);
      tick[j] = static_cast<float>(tk);
    }

  // Phases: each reflection belongs to the phase whose tick row lies
  // nearest to its tick value (rows one step apart below 0).
  // The largest intensity of all, negative when all are: the rows then
  // climb above 0.
  float ymax_all = std::max(p.Y[0], p.Ycalc[0]);
  for (int i = 1; i < npts; ++i) ymax_all = std::max({ymax_all, p.Y[i], p.Ycalc[i]});
  // The step is cut to a whole number: a largest intensity of 1000 gives 62, with rows at 0, -62
  // and -124. A tick of -120 is then 120, 58 and 4 away and goes to phase 3.
  const auto step = static_cast<long long>(ymax_all * 0.0625f);
  for (int j = 0; j < c.N_Refl; ++j) {
    int best = 1;
    double gap = std::numeric_limits<double>::max();
    for (int ph = 1; ph <= std::max(nphases, 1); ++ph) {
      const double d = std::abs(tick[j] + static_cast<double>(ph - 1) * step);
      // The strict comparison keeps the lowest phase on a tie. This also settles a step of 0, when
      // all rows coincide and phase 1 is chosen.
      if (d < gap) {
        gap = d;
        best = ph;
      }
    }
    c.Refl_Phase[j] = best;
    c.Refl_Code[j] = Reflection_Code(best, hkl[j][0], hkl[j][1], hkl[j][2]);
    Finish_Reflection(c, j, best, hkl[j][0], hkl[j][1], hkl[j][2]);
  }
  // The range comes from the first and last points without a search, so it relies on the file
  // listing X in ascending order.
  p.Xmin = p.X.front();
  p.Xmax = p.X.back();
  p.Ymax = Largest_Outside(p, c);
  p.Ymin = Smallest_Intensity(p);
  return true;
}

int error_line = 0;

}  // namespace

// Belongs to the latest Read_Prf_File call, which resets it. It stays 0 after a success and when
// the file is not found or cannot be opened.
int Prf_Error_Line() { return error_line; }

// Both records are reset before anything is checked, so a failed read loses their earlier contents
// and may leave them partly filled. status stays -1 until a layout reader has succeeded; callers
// should test it before using the records.
void Read_Prf_File(std::string_view file_name, Diffraction_Pattern& p, Profile_Companion& c,
                   int& status, std::string& message) {
  Companion_Reset(c);
  Profile_Reset(p);
  status = -1;
  error_line = 0;
  const std::string name(ORBX_Kit::Trim_Right(file_name));
  if (!File_Units::File_Exists(name) || File_Units::Directory_Exists(name)) {
    message = "ERROR 00: File not found";
    return;
  }
  const int unit = File_Units::Open_For_Reading(name);
  if (unit < 0) {
    message = "Error open file";
    return;
  }
  Lines lines;
  for (std::string l; File_Units::Read_Line(unit, l) == 0;) lines.text.push_back(std::move(l));
  File_Units::Close(unit);

  const std::size_t slash = name.rfind('/');
  // "run/a.prf" splits into "run" and "a.prf". A name with no slash, or with its only slash at the
  // start, goes whole into File_Name.
  if (slash == std::string::npos || slash == 0) {
    c.File_Name = Cut(name, 250);
  } else {
    c.File_Dir = Cut(name.substr(0, slash), 250);
    c.File_Name = Cut(name.substr(slash + 1), 250);
  }
  c.File_Kind = "PRF";
  std::string line1, line2;
  if (!lines.Get(line1)) {
    message = "ERROR: Reading line 1";
    error_line = 1;
    return;
  }
  line1 = Cut(line1, 200);
  if (line1.rfind("IGOR", 0) == 0) {
    message = "ERROR: file type IGOR";
    error_line = 1;
    return;
  }
  std::string_view title = ORBX_Kit::Trim_Left(line1);
  // Leading blanks are removed first so that an indented prefix is still recognised. Blanks after
  // the prefix stay in the title.
  if (title.substr(0, 6) == "Title:") title.remove_prefix(6);
  p.Title = Cut(ORBX_Kit::Trim_Right(title), 180);
  if (!lines.Get(line2)) {
    message = "ERROR: Reading line 2";
    error_line = 2;
    return;
  }
  line2 = Cut(line2, 200);
  bool ok;
  if (line2.rfind("3111", 0) == 0)
    ok = Read_Old_Layout(lines, p, c, message);
  else if (line2.rfind(" Sin", 0) == 0)
    ok = Read_Integrated_Layout(lines, p, c, message);
  else if (line2.rfind("# R ", 0) == 0)
    ok = Read_Distribution_Layout(lines, name, p, c, message);
  else
    ok = Read_Current_Layout(lines, line2, p, c, message);
  if (ok) status = 0;
  else error_line = static_cast<int>(std::max<std::size_t>(lines.Number(), 1));
}

}  // namespace Dravelin
