// The pattern calculation: working atoms, reflections, structure factors,
// the summed pseudo-Voigt peaks, the data file and the listing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "calculators/grenalt/grenalt_job.h"
#include "calculators/grenalt/profile_shape_functions.h"
#include "reflections_patterns/orbx_hkl_parallel.h"
#include "structure_factors/orbx_structure_factors.h"
#include "symmetry/orbx_cell_checks.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/helper_threads.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Grenalt_Job {
namespace {

std::string Trim(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

// The reflections of a sphere of the range that a calculation takes on:
// some 230 angstrom of a cubic cell to 2theta = 140 degrees.
constexpr int Max_Reflections = 50000000;

// L'Ecuyer's combined multiplicative congruential generator, uniform on
// [0, 1).
struct Lecuyer_Uniform {
  std::int32_t s1, s2;
  double Next() {
    std::int32_t k = s1 / 53668;
    s1 = 40014 * (s1 - k * 53668) - k * 12211;
    if (s1 < 0) s1 += 2147483563;
    k = s2 / 52774;
    s2 = 40692 * (s2 - k * 52774) - k * 3791;
    if (s2 < 0) s2 += 2147483399;
    std::int32_t z = s1 - s2;
    if (z < 1) z += 2147483562;
    return (z - 1) * 4.656613057391769e-10;
  }
};

// The orbit of a point in the unit cell: the point itself, then its images
// by the other operators brought into [0, 1), without lattice repeats.
std::vector<ORBX_Space_Groups::Real_Vector3> Orbit(const ORBX_Space_Groups::SpaceGroup_Record& g,
                                                   const ORBX_Space_Groups::Real_Vector3& x) {
  std::vector<ORBX_Space_Groups::Real_Vector3> out{x};
  for (int k = 1; k < g.Multiplicity; ++k) {
    const auto& op = g.Operators[k];
    ORBX_Space_Groups::Real_Vector3 y{};
    for (int i = 0; i < 3; ++i) {
      float v = op.Translation[i];
      for (int j = 0; j < 3; ++j) v += static_cast<float>(op.Rotation[i][j]) * x[j];
      y[i] = v - std::floor(v);
    }
    bool repeat = false;
    for (const auto& p : out) {
      bool same = true;
      for (int i = 0; i < 3 && same; ++i) {
        const float d = y[i] - p[i];
        same = std::fabs(d - std::nearbyint(d)) < 1.0e-4f;
      }
      if (same) {
        repeat = true;
        break;
      }
    }
    if (!repeat) out.push_back(y);
  }
  return out;
}

bool Module_Error(std::string& message) {
  if (!ORBX_Structure_Factors::SF_Error_Flag) return false;
  message = Trim(ORBX_Structure_Factors::SF_Error_Message.substr(0, 150));
  return true;
}

}  // namespace

bool Check_Pattern_Range(const Job_State& s, std::string& message) {
  const Pattern_Job& j = s.job;
  const std::string fault = ORBX_Cell_Checks::Cell_Parameters_Fault(s.cell.lengths, s.cell.angles);
  if (!fault.empty()) {
    message = "Bad cell parameters: " + fault + "!";
    return false;
  }
  if (!(j.Step > 0.0f)) {
    message = "The step of the pattern must be positive!";
    return false;
  }
  if (!(j.Thmax >= j.Thmin)) {
    message = "The end of the 2Theta range lies below its start!";
    return false;
  }
  if (!(j.lambda > 0.0f)) {
    message = "The wavelength must be positive!";
    return false;
  }
  if (!(j.Gaussian_Size > 0.0f) || !(j.Lorentzian_Size > 0.0f)) {
    message = "The Lorentzian and Gaussian sizes must be positive!";
    return false;
  }
  if ((j.Thmax - j.Thmin) / j.Step > 5.0e7f) {
    message = "Too many points in the pattern: the step is too small for the range!";
    return false;
  }
  // A cell of edges far beyond any crystal's would ask for more reflections
  // than memory holds.
  if (ORBX_Hkl::Estimate_Reflection_Count(s.max_sintl, s.cell.volume) > Max_Reflections) {
    message = "Too many reflections in the range: the cell of volume " +
              Format_IO::Write("(G12.5)", s.cell.volume) + " A^3 is too large for it!";
    return false;
  }
  return true;
}

bool Generate_Supercell_Atoms(const Job_State& s, Pattern_Result& r, std::int32_t seed1,
                              std::int32_t seed2, std::string& message) {
  const auto& n = s.supercell_size;
  if (n[0] < 1 || n[1] < 1 || n[2] < 1) {
    message = "Problem reading the Merivant dimensions!";
    return false;
  }
  const float R = s.random_box;
  r.box = {0.5f * R / s.cell.lengths[0], 0.5f * R / s.cell.lengths[1],
           0.5f * R / s.cell.lengths[2]};
  ORBX_Cell::Build_Cell_Metrics(
      {s.cell.lengths[0] * n[0], s.cell.lengths[1] * n[1], s.cell.lengths[2] * n[2]},
      s.cell.angles, r.cell);
  struct Entry {
    ORBX_Space_Groups::Real_Vector3 x;
    std::string symbol;
    float biso;
  };
  std::vector<Entry> table;
  for (int i = 0; i < s.atoms.natoms; ++i) {
    const auto& a = s.atoms.atom[i];
    for (const auto& p : Orbit(s.group, {a.x[0], a.x[1], a.x[2]}))
      table.push_back({p, a.chem_symbol.substr(0, 4), a.biso});
  }
  ORBX_Space_Groups::Set_SpaceGroup("P 1", r.group);
  const long total = static_cast<long>(n[0]) * n[1] * n[2] * static_cast<long>(table.size());
  if (total > 5000000) {
    message = "Error allocating the atom list";
    return false;
  }
  ORBX_Atoms::Allocate_Atom_List(static_cast<int>(total), r.atoms);
  Lecuyer_Uniform rng{seed1, seed2};
  int m = 0;
  for (int i = 0; i < n[0]; ++i)
    for (int j = 0; j < n[1]; ++j)
      for (int k = 0; k < n[2]; ++k)
        for (const Entry& e : table) {
          const double r1 = rng.Next(), r2 = rng.Next(), r3 = rng.Next();
          auto& a = r.atoms.atom[m++];
          const float dx = static_cast<float>(2.0 * r1 - 1.0) * r.box[0];
          const float dy = static_cast<float>(2.0 * r2 - 1.0) * r.box[1];
          const float dz = static_cast<float>(2.0 * r3 - 1.0) * r.box[2];
          a.x = {(i + dx + e.x[0]) / n[0], (j + dy + e.x[1]) / n[1], (k + dz + e.x[2]) / n[2]};
          a.label = Trim(e.symbol) + "_" + Format_IO::Write("(3i2.2)", i, j, k);
          a.chem_symbol = e.symbol;
          a.scatt_symbol = e.symbol;
          a.occ = 1.0f;
          a.biso = e.biso;
        }
  return true;
}

namespace {

// One reflection's peak: position, width, mixing, integrated intensity and
// the 1-based range of points it reaches.
struct Peak {
  float tth, H, eta, I, reach;  // reach: of the Gaussian term, in widths
  int i1, i2;
};

// Beyond this many widths from the centre exp(-4 ln2 (x/H)^2) is below
// exp(-105), which rounds to zero in single precision: there the peak is
// its Lorentzian part alone, exactly as the full expression gives it.
constexpr float Gaussian_Reach = 6.16f;

// The widths from the centre beyond which the Gaussian term (1-eta) G is
// below 2^-28 of the Lorentzian term eta L, less than half a unit in the
// last place of it even after the rounding of both: their single-precision
// sum is then eta L itself.  The ratio falls monotonically beyond
// u = (x/H)^2 = 0.11; the reach solves
//   log(ratio at the centre) - 4 ln2 u + log(1 + 4u) = log(2^-28)
// from below by fixed-point steps (each shrinks the error some 25 times),
// is widened and checked in double precision, and is never more than
// Gaussian_Reach.
float Gaussian_Term_Reach(float eta) {
  using namespace Profile_Shape_Functions;
  const double kg = kG;
  const double c =
      std::log((1.0 - eta) * CG / (static_cast<double>(eta) * CL)) + 28.0 * std::log(2.0);
  auto excess = [&](double u) { return c - kg * u + std::log1p(4.0 * u); };
  double u = std::max(c / kg, 0.0);
  for (int k = 0; k < 3; ++k) u = std::max((c + std::log1p(4.0 * u)) / kg, 0.0);
  u = 1.02 * u + 0.2;
  if (!(excess(u) < 0.0) || !(u > 0.11)) return Gaussian_Reach;
  return std::min(Gaussian_Reach, static_cast<float>(std::sqrt(u) * 1.0001));
}
// Widths below this would make H*H lose precision: the whole range then
// takes the full expression.
constexpr float Smallest_Windowed_Width = 1.0e-15f;

// Bisect_Interval_Index(x, n, v) of the pattern's ascending grid: 1 up
// to x[0], n from x[n-1] on (and for NaN), else the count of points below
// v, found from the grid's start and step and corrected against the
// points themselves.
int Grid_Interval_Index(std::span<const float> x, float v) {
  const int n = static_cast<int>(x.size());
  if (n < 1) return 0;
  if (v <= x[0]) return 1;
  if (v >= x[n - 1] || std::isnan(v)) return n;
  const double step = n > 1 ? (static_cast<double>(x[n - 1]) - x[0]) / (n - 1) : 1.0;
  const double guess = std::ceil((static_cast<double>(v) - x[0]) / step);
  int k = static_cast<int>(std::clamp(guess, 1.0, static_cast<double>(n - 1)));
  while (k > 1 && !(x[k - 1] < v)) --k;
  while (k < n && x[k] < v) ++k;
  return k;
}

// The peak of one reflection, or false with the reason in `message`.
bool Make_Peak(const Pattern_Job& j, const ORBX_Hkl::Reflection_Sf_Record& ref, float recip_volume,
               float g, float l, std::span<const float> x, Peak& peak, std::string& message) {
  const int n = static_cast<int>(x.size());
  const float sn = ref.S * j.lambda;
  const float cs = std::sqrt(std::fabs(1.0f - sn * sn));
  if (cs < 1.0e-6f) {
    message = "A reflection lies at 2Theta = 180 degrees (cos(Theta) = 0): lower 2Theta max!";
    return false;
  }
  const float tn = sn / cs;
  const float tth = 2.0f * ORBX_Numerics::Arcsin_Degrees_sp(sn);
  const float var = g * g / (cs * cs) + j.W + (j.U * tn + j.V) * tn;
  if (!(var >= 0.0f)) {
    message = "Negative Gaussian variance at 2Theta = " + Trim(Format_IO::Write("(f10.3)", tth)) +
              ": check U, V, W!";
    return false;
  }
  const float hg = std::sqrt(var);
  const float hl = l / cs + j.X * tn;
  const float H = Profile_Shape_Functions::TCH_Width(hg, hl);
  if (!(H > 0.0f)) {
    message = "Zero peak width at 2Theta = " + Trim(Format_IO::Write("(f10.3)", tth)) +
              ": check U, V, W, X and the sizes!";
    return false;
  }
  const float eta = Profile_Shape_Functions::TCH_Mixing(hl, H);
  const int k = static_cast<int>(std::lround(10.0f * eta));
  const float f = k <= 2 ? 25.0f : k <= 5 ? 45.0f : k <= 7 ? 60.0f : 90.0f;
  const int i1 = Grid_Interval_Index(x, tth - f * H);
  const int i2 = Grid_Interval_Index(x, tth + f * H);
  peak.tth = tth;
  peak.H = H;
  peak.eta = eta;
  peak.reach = Gaussian_Term_Reach(eta);
  peak.I = static_cast<float>(ref.Mult) * recip_volume * ref.Fc * ref.Fc * 0.5f / (cs * sn * sn);
  peak.i1 = std::max(i1, 1);
  peak.i2 = std::min(i2, n);
  return true;
}

// Four single-precision lanes; each operation on them rounds as the scalar
// one does.
typedef float V4 __attribute__((vector_size(16)));

// y[k] += I * eta * L(x[k] - tth) over [lo, hi) (0-based), four points at
// a time; every operation is the scalar one, in the same order.
void Add_Lorentzian_Tail(float* y, const float* x, int lo, int hi, float tth, float H2, float cl,
                         float eta, float I) {
  int i = lo;
  for (; i + 4 <= hi; i += 4) {
    V4 xv, yv;
    __builtin_memcpy(&xv, x + i, sizeof xv);
    __builtin_memcpy(&yv, y + i, sizeof yv);
    const V4 d = xv - tth;
    const V4 L = cl / (1.0f + 4.0f * d * d / H2);
    yv += I * (eta * L);
    __builtin_memcpy(y + i, &yv, sizeof yv);
  }
  for (; i < hi; ++i) {
    const float d = x[i] - tth;
    const float L = cl / (1.0f + 4.0f * d * d / H2);
    y[i] += I * (eta * L);
  }
}

// Adds one peak to the points [lo, hi] (1-based) of y, with the value of
// Pseudo_Voigt_Profile at every point, exponentials taken only where they
// change the sum.
void Add_Peak(const Peak& p, std::span<const float> x, double x0, double step, int lo, int hi,
              float* y) {
  using namespace Profile_Shape_Functions;
  const float H = p.H, H2 = H * H, eta = p.eta, a = 1.0f - eta;
  const float cg = CG / H, cl = CL / H;
  // The points within the Gaussian's reach, from the grid's start and
  // step, widened by two points against rounding.
  int g1 = lo, g2 = hi;
  if (H >= Smallest_Windowed_Width) {
    const double reach = static_cast<double>(p.reach) * H;
    const double first = std::floor((p.tth - reach - x0) / step);
    const double last = std::ceil((p.tth + reach - x0) / step) + 2.0;
    g1 = static_cast<int>(std::clamp(first, static_cast<double>(lo), hi + 1.0));
    g2 = static_cast<int>(std::clamp(last, lo - 1.0, static_cast<double>(hi)));
  }
  if (g1 > g2) {
    Add_Lorentzian_Tail(y, x.data(), lo - 1, hi, p.tth, H2, cl, eta, p.I);
    return;
  }
  Add_Lorentzian_Tail(y, x.data(), lo - 1, g1 - 1, p.tth, H2, cl, eta, p.I);
  int i = g1 - 1;
  for (; i + 4 <= g2; i += 4) {
    V4 d, yv;
    __builtin_memcpy(&d, x.data() + i, sizeof d);
    __builtin_memcpy(&yv, y + i, sizeof yv);
    d -= p.tth;
    const V4 u = -kG * d * d / H2;
    const V4 e = {std::exp(u[0]), std::exp(u[1]), std::exp(u[2]), std::exp(u[3])};
    const V4 G = cg * e;
    const V4 L = cl / (1.0f + 4.0f * d * d / H2);
    yv += p.I * (a * G + eta * L);
    __builtin_memcpy(y + i, &yv, sizeof yv);
  }
  for (; i < g2; ++i) {
    const float d = x[i] - p.tth;
    const float G = cg * std::exp(-kG * d * d / H2);
    const float L = cl / (1.0f + 4.0f * d * d / H2);
    y[i] += p.I * (a * G + eta * L);
  }
  Add_Lorentzian_Tail(y, x.data(), g2, hi, p.tth, H2, cl, eta, p.I);
}

// Runs body(c) for c = 0 .. count-1 on up to `threads` threads, each
// taking the next chunk left.
template <class Body>
void Run_Chunks(int count, int threads, const Body& body) {
  threads = std::min(threads, count);
  if (threads <= 1) {
    for (int c = 0; c < count; ++c) body(c);
    return;
  }
  std::atomic<int> next{0};
  auto work = [&] {
    for (int c; (c = next.fetch_add(1)) < count;) body(c);
  };
  File_Units::Run_On_Helpers(threads, work);
}

constexpr int Reflections_Per_Chunk = 16384;
constexpr int Peaks_Per_Piece = 1024;
constexpr int Points_Per_Chunk = 64;
constexpr long long Values_Per_Helper = 1 << 18;

}  // namespace

int Pattern_Threads() {
  if (const int n = File_Units::Requested_Threads(); n >= 1) return n;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

bool Compute_Pattern_Profile(const Job_State& s, const ORBX_Hkl::Reflection_Array& reflections,
                             float recip_volume, ORBX_Powder_Data::Diffraction_Pattern& pattern,
                             std::string& message, int threads) {
  const Pattern_Job& j = s.job;
  pattern = ORBX_Powder_Data::Diffraction_Pattern{};
  const int n = static_cast<int>((j.Thmax - j.Thmin) / j.Step + 1.02f);
  ORBX_Powder_Data::Allocate_Pattern_Arrays(pattern, n);
  std::string title = Trim(j.title);
  title += " " + std::string(" => lambda,Ls,Gs: ") +
           Format_IO::Write("(f7.4,2f7.1)", j.lambda, j.Lorentzian_Size, j.Gaussian_Size);
  pattern.Title = title.substr(0, 180);
  pattern.Scat_Var = "2-Theta";
  pattern.Xmin = j.Thmin;
  pattern.Xmax = j.Thmax;
  pattern.Step = j.Step;
  pattern.Npts = n;
  pattern.Lambda1 = pattern.Lambda2 = j.lambda;
  pattern.Lambda_Ratio = 0.0f;
  for (int i = 0; i < n; ++i) pattern.X[i] = j.Thmin + static_cast<float>(i) * j.Step;
  if (threads < 1) threads = Pattern_Threads();

  const float to_deg = static_cast<float>(57.29577951308232);
  const float g = j.lambda * to_deg / j.Gaussian_Size;
  const float l = j.lambda * to_deg / j.Lorentzian_Size;
  const std::span<const float> x(pattern.X.data(), n);
  // The reflections go in fixed chunks, in list order: a chunk's peaks are
  // made (on the threads), then summed into the points they reach, each
  // chunk of points by one thread; so every point sums its peaks in list
  // order, the pattern is the same for any number of threads, and only one
  // chunk's peak records are held, whatever the number of reflections.  The
  // first refused reflection in list order is the one reported.
  const int nref = reflections.NRef;
  if (n < 1) {
    for (int r = 0; r < nref; ++r) {
      Peak p;
      if (!Make_Peak(j, reflections.Ref[r], recip_volume, g, l, x, p, message)) return false;
    }
    return true;
  }
  float* y = pattern.Ycalc.data();
  std::vector<Peak> peaks;
  std::vector<int> last_end, next_start;
  for (int from = 0; from < nref; from += Reflections_Per_Chunk) {
    const int count = std::min(Reflections_Per_Chunk, nref - from);
    peaks.resize(static_cast<std::size_t>(count));
    const int pieces = (count + Peaks_Per_Piece - 1) / Peaks_Per_Piece;
    std::vector<int> refused(static_cast<std::size_t>(pieces), count);
    Run_Chunks(pieces, threads, [&](int c) {
      std::string why;
      const int end = std::min(count, (c + 1) * Peaks_Per_Piece);
      for (int r = c * Peaks_Per_Piece; r < end; ++r)
        if (!Make_Peak(j, reflections.Ref[from + r], recip_volume, g, l, x, peaks[r], why)) {
          refused[c] = r;
          return;
        }
    });
    for (const int r : refused)
      if (r < count) {
        Peak p;
        Make_Peak(j, reflections.Ref[from + r], recip_volume, g, l, x, p, message);
        std::fill(pattern.Ycalc.begin(), pattern.Ycalc.end(), 0.0f);
        return false;
      }
    // A point chunk takes the reflections between the first whose range (or
    // an earlier one's) ends at or after its start and the last whose range
    // (or a later one's) begins at or before its end.
    last_end.resize(peaks.size());
    next_start.resize(peaks.size());
    last_end[0] = peaks[0].i2;
    for (int r = 1; r < count; ++r) last_end[r] = std::max(last_end[r - 1], peaks[r].i2);
    next_start[count - 1] = peaks[count - 1].i1;
    for (int r = count - 2; r >= 0; --r) next_start[r] = std::min(next_start[r + 1], peaks[r].i1);
    int lo_point = n + 1, hi_point = 0;
    long long values = 0;
    for (const Peak& p : peaks) {
      if (p.i1 > p.i2) continue;
      lo_point = std::min(lo_point, p.i1);
      hi_point = std::max(hi_point, p.i2);
      values += p.i2 - p.i1 + 1;
    }
    if (values == 0) continue;
    // A sum of few point values is quicker on this thread alone.
    const int sum_threads = values < Values_Per_Helper ? 1 : threads;
    const int first_chunk = (lo_point - 1) / Points_Per_Chunk;
    const int pchunks = (hi_point - 1) / Points_Per_Chunk - first_chunk + 1;
    Run_Chunks(pchunks, sum_threads, [&](int k) {
      const int c = first_chunk + k;
      const int lo = c * Points_Per_Chunk + 1, hi = std::min(n, (c + 1) * Points_Per_Chunk);
      const int first = static_cast<int>(std::lower_bound(last_end.begin(), last_end.end(), lo) -
                                         last_end.begin());
      const int last = static_cast<int>(std::upper_bound(next_start.begin(), next_start.end(), hi) -
                                        next_start.begin());
      for (int r = first; r < last; ++r) {
        const Peak& p = peaks[r];
        const int a = std::max(lo, p.i1), b = std::min(hi, p.i2);
        if (a <= b) Add_Peak(p, x, j.Thmin, j.Step, a, b, y);
      }
    });
  }
  return true;
}

namespace {

bool Write_Listing(const Job_State& s, const Pattern_Result& r, std::string& message) {
  const std::string name = Trim(s.code) + ".powder";
  const int unit = File_Units::Free_Unit(20);
  if (unit < 0 || File_Units::Open_Replacing(unit, name) != 0) {
    message = "The listing " + name + " could not be opened";
    return false;
  }
  const Pattern_Job& j = s.job;
  auto put = [unit](std::string_view t) { File_Units::Write_Line(unit, t); };
  put("");
  put("");
  put("              ------ PROGRAM: POWDER PATTERN CALCULATION  ------");
  put("                     ---- Version 0.1 April-2009----");
  put("    ***********************************************************************");
  put("    * Calculates powder diffraction patterns from a *.CFL or a *.CIF file *");
  put("    ***********************************************************************");
  put(std::string(28, ' ') + "(April 2009)");
  put("");
  ORBX_Cell::Write_Cell_Metrics(s.cell, unit);
  ORBX_Space_Groups::Write_SpaceGroup_Info(s.group, unit);
  if (s.supercell) {
    put("");
    put(" -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
    put(" -- The Effective Space Group after atom ramdomization is 'P 1' ");
    put(" -- Box side for atom generation in angstroms: " + Format_IO::Write("(f8.4)", s.random_box));
    put("    Merivant : " + Format_IO::Write("(i3,' x ',i3,' x ',i3)", s.supercell_size));
    put("    Fractional (Subcell) Box Values for atom generation: " +
        Format_IO::Write("(3f9.5)", r.box));
    ORBX_Cell::Write_Cell_Metrics(r.cell, unit);
    put("");
    put("    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... ");
  }
  ORBX_Atoms::Write_Atom_List_Info(r.atoms, std::nullopt, unit);
  put(" ");
  put(" ");
  put("");
  put(j.job_type == 0 ? " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN "
                      : " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN");
  put(" => Resolution parameters UVWX: " + Format_IO::Write("(4f10.5)", j.U, j.V, j.W, j.X));
  put(" => Lambda: " + Format_IO::Write("(f10.5)", j.lambda));
  put(" => Background level: " + Format_IO::Write("(f10.5)", s.background) + " counts");
  put(" => Lorentzian and Gaussian sizes: " +
      Format_IO::Write("(2f10.2)", j.Lorentzian_Size, j.Gaussian_Size));
  put(" => 2Theta range and step: " + Format_IO::Write("(3f10.5)", j.Thmin, j.Step, j.Thmax));
  put(" => Maximum sin(Theta)/Lambda (for generating reflections): " +
      Format_IO::Write("(f10.5)", s.max_sintl));
  if (s.reflection_list)
    ORBX_Structure_Factors::Write_Structure_Factors_List(unit, r.reflections,
                                                         j.job_type == 0 ? "XRA" : "NUC");
  if (File_Units::Close(unit) != 0) {
    message = "The listing " + name + " could not be written";
    return false;
  }
  return true;
}

}  // namespace

bool Calc_Powder_Pattern(Job_State& s, Pattern_Result& r, std::string& message,
                         std::int32_t seed1, std::int32_t seed2) {
  message.clear();
  Derive_Max_Sintl(s);
  if (!Check_Pattern_Range(s, message)) return false;
  if (s.atoms.natoms <= 0) {
    message = "No atoms was defined!";
    return false;
  }
  if (!s.supercell) {
    r.atoms = s.atoms;
    r.cell = s.cell;
    r.group = s.group;
  } else {
    if (seed1 == 0 || seed2 == 0) {
      const auto t = std::chrono::system_clock::now().time_since_epoch().count();
      seed1 = static_cast<std::int32_t>(1 + (t % 2147483562));
      seed2 = static_cast<std::int32_t>(1 + ((t / 7 + std::clock()) % 2147483398));
    }
    if (!Generate_Supercell_Atoms(s, r, seed1, seed2, message)) return false;
  }
  // The estimate over the group's operators falls short for high-symmetry
  // groups, whose special reflections have fewer equivalents, and the list
  // would lose reflections inside the range: the whole sphere sizes it.
  const int maxref = ORBX_Hkl::Estimate_Reflection_Count(s.max_sintl, r.cell.volume, 0.0f, 1);
  // Generated in slabs on the pattern threads: the list of one thread.
  const int threads = Pattern_Threads();
  const ORBX_Hkl::Chunk_Runner on_threads = [threads](int count,
                                                      const std::function<void(int)>& body) {
    Run_Chunks(count, threads, body);
  };
  ORBX_Hkl::Generate_Hkl_Sorted_Alloc_On(on_threads, r.cell, r.group, true, 0.0f, s.max_sintl, "s",
                                         maxref, r.reflections);
  const bool xray = s.job.job_type == 0;
  ORBX_Structure_Factors::SF_Error_Flag = false;
  if (xray)
    ORBX_Structure_Factors::Scattering_Factors_Alloc(r.atoms, "XRA", s.job.lambda);
  else
    ORBX_Structure_Factors::Scattering_Factors_Alloc(r.atoms, "NUC");
  if (Module_Error(message)) return false;
  // Each reflection's structure factor reads only the tables set up above;
  // the first shows whether they serve these atoms before the others are
  // shared among threads.
  const int nref = r.reflections.NRef;
  auto structure_factors = [&](int first, int end) {
    for (int i = first; i < end; ++i) {
      auto& ref = r.reflections.Ref[i];
      float sf2 = 0.0f;
      std::complex<float> fc;
      ORBX_Structure_Factors::Structure_Factors_Calc("P", xray ? "X" : "N", ref.H, ref.S * ref.S,
                                                     r.atoms, r.group, sf2, std::nullopt, &fc);
      ref.Fc = std::sqrt(sf2);
      ref.A = fc.real();
      ref.B = fc.imag();
      ref.Phase = ORBX_Numerics::Arctan2_Degrees_sp(fc.imag(), fc.real());
    }
  };
  structure_factors(0, std::min(nref, 1));
  if (Module_Error(message)) return false;
  const int chunks = (nref - 1 + Reflections_Per_Chunk - 1) / Reflections_Per_Chunk;
  Run_Chunks(chunks, threads, [&](int c) {
    structure_factors(1 + c * Reflections_Per_Chunk,
                      std::min(nref, 1 + (c + 1) * Reflections_Per_Chunk));
  });
  if (Module_Error(message)) return false;
  s.job.Rcell_Volume = 1.0f / r.cell.volume;
  if (!Compute_Pattern_Profile(s, r.reflections, s.job.Rcell_Volume, r.pattern, message))
    return false;

  // The data file, then the listing; both replace older files only when
  // complete.
  const Pattern_Job& j = s.job;
  std::string data = "!" + Trim(r.pattern.Title) + "\n" +
                     Format_IO::Write("(3f10.4)", j.Thmin, j.Step, j.Thmax) + "\n";
  std::vector<float> yb(r.pattern.Npts);
  for (int i = 0; i < r.pattern.Npts; ++i) yb[i] = r.pattern.Ycalc[i] + s.background;
  if (!yb.empty()) data += Format_IO::Write("(8f16.4)", yb) + "\n";
  const std::string dname = Trim(s.data_file).empty() ? Trim(s.code) + "_grenalt.dat"
                                                      : Trim(s.data_file);
  if (!File_Units::Write_Replacing_Text(dname, data)) {
    message = "The data file " + dname + " could not be written";
    return false;
  }
  return Write_Listing(s, r, message);
}

}  // namespace Grenalt_Job
