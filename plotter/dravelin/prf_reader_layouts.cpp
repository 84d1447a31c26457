// The profile-file reader's older and special layouts: the "3111" layout
// of value blocks on a regular grid, the integrated-intensity layout and
// the pair-distribution layout with its reflection files.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "os/os.h"
#include "prf_reader_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Dravelin::Prf_Detail {

namespace {

std::string At_Line(const char* what, std::size_t line) {
  return std::string(what) + " at line " + std::to_string(line);
}

// The abscissas are scanned for both ends, so the points need not be sorted. The largest intensity
// starts from the lowest float, so a pattern that is negative throughout still gets its true
// maximum; Largest_Outside, used by the older layout, starts from 0 instead. An empty pattern
// keeps the ranges it had.
void Smallest_And_Largest_X(Diffraction_Pattern& p) {
  if (p.X.empty()) return;
  const auto [lo, hi] = std::minmax_element(p.X.begin(), p.X.end());
  p.Xmin = *lo;
  p.Xmax = *hi;
  float ymax = -std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < p.X.size(); ++i) ymax = std::max({ymax, p.Y[i], p.Ycalc[i]});
  p.Ymax = ymax;
  p.Ymin = Smallest_Intensity(p);
}

}  // namespace

// The blocks carry no names, so their order here is the file's order: range, counts, counts per
// phase, observed, calculated, codes, positions, excluded regions, then vectors and their indices.
// Each read moves the shared cursor on, and a read left out or moved makes every later block start
// on the wrong line.
bool Read_Old_Layout(Lines& lines, Diffraction_Pattern& p, Profile_Companion& c,
                     std::string& message) {
  float thmax = 0, thmin = 0, step = 0;
  int ivers = 0;
  // The upper end of the range stands before the lower one on this line.
  if (!Fixed(lines, "(2f8.3,f8.5,i8)", thmax, thmin, step, ivers)) {
    message = "ERROR: thmax,thmin,ste,ivers";
    return false;
  }
  p.Xmax = thmax;
  p.Xmin = thmin;
  int nphases = 0, npts = 0;
  float lambda1 = 0, lambda2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
  if (!Fixed(lines, "(i3,i7,5f10.5)", nphases, npts, lambda1, lambda2, glb1, glb8, glb9)) {
    message = "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9";
    return false;
  }
  c.N_Phases = nphases;
  p.Lambda1 = lambda1;
  p.Lambda2 = lambda2;
  if (npts < 1) {
    message = "ERROR: npts <= 0";
    return false;
  }
  // The count is checked before it sizes any vector, since a negative one would turn into an
  // enormous size.
  if (nphases < 0 || nphases > Max_Prf_Phases) {
    message = Too_Many_Phases;
    return false;
  }
  p.Npts = npts;
  // Eight values to a line: a count beyond what the file holds fails at
  // the blocks, and is not allocated in full before.
  Allocate_Points(p, static_cast<int>(std::min<long long>(npts, 8LL * lines.text.size())), false);
  // The count lines as the refinement program writes them: 5-column
  // fields throughout, eight phases on the first line.
  std::vector<int> ic(nphases), nvk(nphases);
  {
    const int first = std::min(nphases, 8);
    // The line holds the reflection counts of all its phases first, then their vector counts. With
    // 3 phases the format is (6i5): v[0] to v[2] go to ic and v[3] to v[5] to nvk.
    std::vector<int> v(2 * first);
    const std::string f1 = "(" + std::to_string(std::max(2 * first, 1)) + "i5)";
    std::string line;
    // The line is taken even when there are no phases, so that the cursor stands at the next block
    // in either case.
    bool ok = lines.Get(line) && (v.empty() || Format_IO::Read(line, f1, v) == 0);
    if (!ok) {
      message = nphases <= 8 ? "ERROR: reading nphases <= 8" : "ERROR: reading nphases > 8 (Part 1)";
      return false;
    }
    for (int i = 0; i < first; ++i) {
      ic[i] = v[i];
      nvk[i] = v[first + i];
    }
    // The ninth and later phases follow on a second line, grouped in the same way. With 10 phases
    // rest is 2: w[0] and w[1] are the counts of phases 9 and 10, w[2] and w[3] their vector
    // counts.
    if (nphases > 8) {
      const int rest = nphases - 8;
      std::vector<int> w(2 * rest + 1);
      const std::string f2 = "(" + std::to_string(2 * rest + 1) + "i5)";
      if (!lines.Get(line) || Format_IO::Read(line, f2, w) != 0) {
        message = "ERROR: reading nphases > 8 (Part 2)";
        return false;
      }
      for (int i = 0; i < rest; ++i) {
        ic[8 + i] = w[i];
        nvk[8 + i] = w[rest + i];
      }
    }
  }
  // The sums are 64-bit because up to 16 int counts could overflow an int. Negative counts are
  // refused one by one, or they could cancel against others in the sum.
  long long n_refl = 0, n_vec = 0;
  for (int i = 0; i < nphases; ++i) {
    if (ic[i] < 0 || nvk[i] < 0) {
      message = nphases <= 8 ? "ERROR: reading nphases <= 8" : "ERROR: reading nphases > 8 (Part 1)";
      return false;
    }
    n_refl += ic[i];
    n_vec += nvk[i];
  }
  // Eight codes to a line, one vector to a line.
  if (n_refl > 8LL * static_cast<long long>(lines.Left())) {
    message = "ERROR: loading reflection codes";
    return false;
  }
  if (n_vec > static_cast<long long>(lines.Left())) {
    message = "ERROR: reading propagation vectors";
    return false;
  }
  c.N_Refl = static_cast<int>(n_refl);
  Allocate_Vectors(c, nvk);
  Allocate_Reflections(c, c.N_Refl);

  // Passing this test also shows that the point arrays have their full length: Left() never
  // exceeds the number of lines, so the smaller value taken at their allocation was npts. The
  // copies and the loop over X below write npts elements and depend on that.
  if (static_cast<long long>(npts) > 8LL * static_cast<long long>(lines.Left())) {
    message = "ERROR: reading Yobs values";
    return false;
  }
  std::vector<float> y(npts), yc(npts);
  // Each block starts on a fresh line: 20 points take 3 lines, and the calculated values begin on
  // the fourth.
  if (!Fixed_Block(lines, "(8(f7.0,1x))", 8, y)) {
    message = "ERROR: reading Yobs values";
    return false;
  }
  if (!Fixed_Block(lines, "(8(f7.0,1x))", 8, yc)) {
    message = "ERROR: reading Ycalc values";
    return false;
  }
  std::copy(y.begin(), y.end(), p.Y.begin());
  std::copy(yc.begin(), yc.end(), p.Ycalc.begin());
  // Without reflections this block and the positions take no line at all, as Fixed_Block returns
  // at once for an empty vector.
  if (!Fixed_Block(lines, "(8i10)", 8, c.Refl_Code)) {
    message = "ERROR: loading reflection codes";
    return false;
  }
  for (int j = 0; j < c.N_Refl; ++j) {
    const int code = c.Refl_Code[j];
    // 134217728 is 2^27, so for a positive code the division leaves the phase and drops the marker
    // and the hkl bytes. Phase 2 with hkl (1 0 0) is packed as 293699712, which gives 2.
    const int q = code / 134217728;
    c.Refl_Phase[j] = q < 0 ? 8 - q : q;
  }
  if (!Fixed_Block(lines, "(10f8.3)", 10, c.Refl_Pos)) {
    message = "ERROR: loading angular positions of reflections";
    return false;
  }
  int n_excl = 0;
  if (!Fixed(lines, "(i8)", n_excl)) {
    message = "ERROR: reading number of excluded regions";
    return false;
  }
  // The bound is tested before N_Excl is stored and before a region is written to its slot.
  if (n_excl < 0 || n_excl > Max_Excluded_Regions) {
    message = Too_Many_Regions;
    return false;
  }
  c.N_Excl = n_excl;
  for (int k = 0; k < n_excl; ++k) {
    if (!Fixed(lines, "(2f8.2)", c.Excl_Low[k], c.Excl_High[k])) {
      message = "ERROR: reading excluded regions";
      return false;
    }
    // The limits get the same correction as the points, each with the shift found at its own
    // uncorrected value. Largest_Outside can then compare them with the corrected abscissas.
    c.Excl_Low[k] -= Prf_Position_Shift(c.Excl_Low[k], glb1, glb8, glb9);
    c.Excl_High[k] -= Prf_Position_Shift(c.Excl_High[k], glb1, glb8, glb9);
  }
  // Without vectors the file has neither the vector lines nor the index block, and Refl_Kvec keeps
  // the 0 set at allocation.
  if (n_vec != 0) {
    for (int i = 0; i < nphases; ++i)
      for (int j = 0; j < nvk[i]; ++j) {
        auto& v = c.Phase_K_Vectors[i][j];
        if (!Fixed(lines, "(3f10.5)", v[0], v[1], v[2])) {
          message = "ERROR: reading propagation vectors";
          return false;
        }
      }
    if (!Fixed_Block(lines, "(24i3)", 24, c.Refl_Kvec)) {
      message = "ERROR: reading indices of propagation vectors";
      return false;
    }
  }
  // This pass has to wait for the vectors and their indices, because Finish_Reflection builds the
  // label from them. Each index is one byte with 128 added: in 293699712 the h byte is 129, so h
  // is 1, while the other two bytes are 128 and give 0.
  for (int j = 0; j < c.N_Refl; ++j) {
    const long long a = std::llabs(static_cast<long long>(c.Refl_Code[j]));
    const int h = static_cast<int>((a / 65536) % 256) - 128;
    const int k = static_cast<int>((a / 256) % 256) - 128;
    const int l = static_cast<int>(a % 256) - 128;
    Finish_Reflection(c, j, c.Refl_Phase[j], h, k, l);
  }
  for (int i = 0; i < npts; ++i) {
    // The abscissa is computed from the index rather than by adding the step repeatedly, so
    // rounding does not build up along the pattern.
    const float x = static_cast<float>(i) * step + thmin;
    p.X[i] = x - Prf_Position_Shift(x, glb1, glb8, glb9);
  }
  // The maximum needs the corrected abscissas and regions, so it comes after the loop that fills
  // X.
  p.Ymax = Largest_Outside(p, c);
  p.Ymin = Smallest_Intensity(p);
  // A first abscissa above 180 cannot be a scattering angle in degrees, so it is taken as a time
  // of flight.
  p.Scat_Var = p.X.front() > 180.0f ? "TOF" : "2theta";
  return true;
}

bool Read_Integrated_Layout(Lines& lines, Diffraction_Pattern& p, Profile_Companion& c,
                            std::string& message) {
  // Every line left is one reflection and also one point, so the number of lines sets both counts.
  // A line that does not yield its eight values fails the whole reading.
  const int n = static_cast<int>(lines.Left());
  p.Npts = n;
  Allocate_Points(p, n, true);
  c.N_Refl = n;
  c.N_Phases = 1;
  Allocate_Reflections(c, n);
  for (int j = 0; j < n; ++j) {
    std::string line;
    lines.Get(line);
    float v[5] = {};
    int hkl[3] = {};
    Format_IO::Clear_Error();
    // The order is position, observed, calculated, sigma, one more real and then hkl; the fifth
    // real is read to get to the indices.
    if (Format_IO::Read_List(line, v[0], v[1], v[2], v[3], v[4], hkl[0], hkl[1], hkl[2]) != 0) {
      message = At_Line("ERROR: reading the reflection", lines.Number());
      return false;
    }
    p.X[j] = v[0];
    p.Y[j] = v[1];
    p.Ycalc[j] = v[2];
    p.Sigma[j] = v[3];
    c.Refl_Pos[j] = v[0];
    c.Refl_Phase[j] = 1;
    c.Refl_Code[j] = Reflection_Code(1, hkl[0], hkl[1], hkl[2]);
    Finish_Reflection(c, j, 1, hkl[0], hkl[1], hkl[2]);
  }
  // A file without reflections still succeeds, but its ranges, Scat_Var and File_Kind are left as
  // they were.
  if (n >= 1) {
    Smallest_And_Largest_X(p);
    p.Scat_Var = "mono";
    c.File_Kind = "MONO";
  }
  return true;
}

namespace {

// The text after the first ":" (the whole line without one), left-adjusted.
std::string After_Colon(std::string_view line) {
  const std::size_t k = line.find(':');
  return std::string(ORBX_Kit::Trim(k == std::string_view::npos ? line : line.substr(k + 1)));
}

// The lines of a reflection file named in a pair-distribution file:
// relative names are sought where the profile file lies when they are not
// found from the current directory.
bool Read_Reflection_File(const std::string& entry, std::string_view prf_name,
                          std::vector<std::string>& out) {
  std::string name = entry;
  // An absolute name is not tried again in the profile file's directory.
  if (!File_Units::File_Exists(name) && !name.starts_with('/')) {
    const std::string dir = OS::Directory_Part(prf_name);
    if (!dir.empty()) name = OS::Join_Path(dir, entry);
  }
  const int unit = File_Units::Open_For_Reading(name);
  if (unit < 0) return false;
  for (std::string l; File_Units::Read_Line(unit, l) == 0;) out.push_back(std::move(l));
  File_Units::Close(unit);
  return true;
}

struct Phase_Block {
  std::string name;
  // Reflection_Head refuses a negative count, so the first pass can add the counts up and the
  // second can use them as loop bounds.
  int count = 0;
};

// The phases of a reflection file and where each phase's reflections
// begin; false when the file's head cannot be read.
bool Reflection_Head(Lines& f, std::vector<Phase_Block>& phases) {
  std::string line;
  int np = 0;
  if (!f.Get(line) || !f.Get(line)) return false;
  // Each phase needs a count line of its own, so a number above the lines left is refused before
  // the vector is sized. On success the cursor stands at the first phase's heading lines, where
  // the second pass goes on reading.
  if (Format_IO::Read_List(After_Colon(line), np) != 0 || np < 0 ||
      np > static_cast<int>(f.Left()))
    return false;
  if (!f.Get(line)) return false;
  phases.assign(np, {});
  for (int m = 0; m < np; ++m)
    if (!Fixed(f, "(i8)", phases[m].count) || phases[m].count < 0) return false;
  return true;
}

}  // namespace

bool Read_Distribution_Layout(Lines& lines, std::string_view file_name, Diffraction_Pattern& p,
                              Profile_Companion& c, std::string& message) {
  std::vector<std::string> pairs;
  std::string line;
  for (;;) {
    if (!lines.Get(line)) {
      message = "ERROR: the pair-distribution file ends before its number of points";
      return false;
    }
    // The first line without "Pairs" ends the list and stays in line, since it is the one that
    // gives the number of points.
    if (line.find("Pairs") == std::string::npos) break;
    if (static_cast<int>(pairs.size()) == Max_Prf_Phases) {
      message = "ERROR: the pair-distribution file names more than 16 reflection files";
      return false;
    }
    pairs.push_back(ORBX_Kit::Cut_Text(After_Colon(line), 200));
  }
  int npts = 0;
  // The colon is required separately because After_Colon returns the whole line when there is
  // none, and a bare number would then be accepted.
  if (line.find(':') == std::string::npos || Format_IO::Read_List(After_Colon(line), npts) != 0 ||
      npts < 1) {
    message = At_Line("ERROR: no number of points (\"...: npts\") in the pair-distribution file",
                      lines.Number());
    return false;
  }
  // This is only a lower bound made before allocation, as two heading lines still come before the
  // points. A file short by one or two lines is caught in the loop.
  if (npts > static_cast<int>(lines.Left())) {
    message = "ERROR: the pair-distribution file holds fewer than its " + std::to_string(npts) +
              " points";
    return false;
  }
  p.Npts = npts;
  Allocate_Points(p, npts, true);
  lines.Get(line);
  lines.Get(line);
  for (int i = 0; i < npts; ++i) {
    float v[4] = {};
    if (!lines.Get(line) || Format_IO::Read_List(line, v[0], v[1], v[2], v[3]) != 0) {
      message = At_Line("ERROR: reading the pair-distribution point", lines.Number());
      return false;
    }
    p.X[i] = v[0];
    // Observed, sigma and calculated values take the same factor and so stay comparable: 0.25
    // becomes 250. Sigma is the third column and the calculated value the fourth.
    p.Y[i] = v[1] * 1000.0f;
    p.Sigma[i] = v[2] * 1000.0f;
    p.Ycalc[i] = v[3] * 1000.0f;
  }
  // Two passes over the reflection files: the counts, then the reflections.
  std::vector<std::vector<std::string>> files(pairs.size());
  std::vector<bool> readable(pairs.size(), false);
  long long total = 0;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    // A reflection file that is blank, missing or has an unreadable head is passed over without
    // failing the profile. The readable flags make the second pass skip the same files.
    if (ORBX_Kit::Is_Blank(pairs[k]) || !Read_Reflection_File(pairs[k], file_name, files[k]))
      continue;
    Lines f{files[k]};
    std::vector<Phase_Block> phases;
    if (!Reflection_Head(f, phases)) continue;
    readable[k] = true;
    for (const Phase_Block& b : phases) total += b.count;
  }
  // The cap limits the allocation and keeps the conversion to int in range; the second pass stops
  // when N_Refl entries are filled.
  total = std::min<long long>(total, 10'000'000);
  c.N_Refl = static_cast<int>(total);
  Allocate_Reflections(c, c.N_Refl);
  if (c.N_Refl > 0) std::fill(c.Refl_Phase.begin(), c.Refl_Phase.end(), 1);
  int j = 0;
  for (std::size_t k = 0; k < pairs.size() && j < c.N_Refl; ++k) {
    if (!readable[k]) continue;
    Lines f{files[k]};
    std::vector<Phase_Block> phases;
    // The result needs no test, since the same lines passed in the first pass. The call is
    // repeated to bring this new cursor past the head.
    Reflection_Head(f, phases);
    for (std::size_t m = 0; m < phases.size(); ++m) {
      std::string a, b, d3;
      f.Get(a);
      f.Get(b);
      f.Get(d3);
      // The phase name is the first word of the second of three heading lines: "  Ni fcc" gives
      // "Ni".
      const std::string_view word = ORBX_Kit::Trim_Left(b);
      const std::string name(ORBX_Kit::Cut_Text(word.substr(0, word.find(' ')), 60));
      for (int r = 0; r < phases[m].count && j < c.N_Refl; ++r) {
        int skip = 0, mult = 0;
        float d = 0, unused = 0;
        if (!f.Get(line) || Format_IO::Read_List(line, skip, d, unused, mult) != 0) {
          message = "ERROR: reading reflection " + std::to_string(r + 1) + " of phase " +
                    std::to_string(m + 1) + " in the reflection file " + pairs[k];
          return false;
        }
        c.Refl_Pos[j] = d;
        // Here the phase is the place of the file in the list, and the code is the phase number
        // inside that file, not a packed hkl. The third phase of the second file gets phase 2 and
        // code 3.
        c.Refl_Phase[j] = static_cast<int>(k) + 1;
        c.Refl_Code[j] = static_cast<int>(m) + 1;
        // For d = 2.034, phase Ni and multiplicity 8 the label reads " d=  2.0340 Ni mult=   8".
        c.Refl_Label[j] = Format_IO::Write("(a,f8.4,a,i4)", " d=", d,
                                           " " + std::string(ORBX_Kit::Trim_Right(name)) + " mult=",
                                           mult);
        ++j;
      }
    }
  }
  // Files that were passed over still count here, because the reflection phases are numbered by
  // position in the list.
  c.N_Phases = c.N_Refl != 0 ? static_cast<int>(pairs.size()) : 1;
  Smallest_And_Largest_X(p);
  p.Scat_Var = "Distance";
  // Fixed_Kind in the profile adjustments tests for this very text, and for "MONO" from the
  // integrated layout, to keep such profiles out of the choice.
  c.File_Kind = "PRF";
  return true;
}

}  // namespace Dravelin::Prf_Detail
