// The propagation-vector search: parent reflections of the cell, the
// special vectors, the grid of k, the matching of the satellites to the
// peaks, their R-factor and the ranked list of solutions.
#include <algorithm>
#include <cmath>

#include "console_tools/lumbrest/lumbrest.h"
#include "text_math/format_io.h"

namespace Lumbrest {
namespace {

using Format_IO::Write;

// The thirds are cut to five decimals, so k vectors built from them are close to 1/3 and 2/3 but
// not the nearest float values. These one-letter names reach the whole namespace, and some loops
// below reuse e, q and k for their own locals.
constexpr float t = 0.33333f, u = 0.66667f, e = 0.125f, h = 0.5f, q = 0.25f;
// Order matters: Search_K_Vectors tests the entries from first to last and remembers the probable
// one by its position plus one, so on equal R-factors the place in the table decides which vector
// is reported.
constexpr std::array<Vec3, 90> Internal_K_Vectors = {{
    {0, 0, 0}, {h, 0, 0}, {0, h, 0}, {0, 0, h},    {h, h, 0},    {h, 0, h},    {0, h, h}, {h, h, h},
    {q, 0, 0}, {0, q, 0}, {0, 0, q}, {q, q, 0},    {q, 0, q},    {0, q, q},    {q, q, q}, {h, q, q},
    {q, h, q}, {q, q, h}, {h, h, q}, {q, h, h},    {h, q, h},    {h, 0, q},    {0, h, q}, {h, q, 0},
    {0, q, h}, {q, 0, h}, {q, h, 0}, {1.5f, 0, 0}, {0, 1.5f, 0}, {0, 0, 1.5f}, {1, 0, 0}, {0, 1, 0},
    {0, 0, 1}, {t, 0, 0}, {0, t, 0}, {0, 0, t},    {t, t, 0},    {t, 0, t},    {0, t, t}, {t, t, t},
    {t, u, 0}, {u, t, 0}, {u, u, 0}, {u, 0, u},    {0, u, u},    {u, t, u},    {u, u, t}, {t, u, u},
    {e, 0, 0}, {0, e, 0}, {0, 0, e}, {e, e, 0},    {e, 0, e},    {0, e, e},    {e, e, e}, {e, q, 0},
    {e, 0, q}, {0, e, q}, {q, e, 0}, {q, 0, e},    {0, q, e},    {q, q, e},    {q, e, q}, {e, q, q},
    {e, q, e}, {e, e, q}, {0, h, e}, {h, 0, e},    {h, e, 0},    {0, e, h},    {e, 0, h}, {e, h, 0},
    {e, h, h}, {h, e, h}, {h, h, e}, {h, e, e},    {e, h, e},    {e, e, h},    {t, h, 0}, {t, 0, h},
    {0, t, h}, {h, t, 0}, {h, 0, t}, {0, h, t},    {h, t, h},    {h, h, t},    {t, h, h}, {t, h, t},
    {t, t, h}, {h, t, t},
}};

// Tells whether the lattice centring lets the parent (hh, k, l) exist; a code without a case here,
// 1 among them, lets all of them through. Indices may be negative, which is why the remainder is
// compared with 0 only: in C++ -1 % 3 is -1, not 2. With code 2, (1,0,1) gives 0 and stays, while
// (1,0,0) gives -1 and goes.
bool Allowed(int code, int hh, int k, int l) {
  switch (code) {
    case 2:
      return (-hh + k + l) % 3 == 0;
    case 3:
      return (hh + k) % 2 == 0 && (k + l) % 2 == 0;
    case 4:
      return (hh + k + l) % 2 == 0;
    case 5:
      return (hh + k) % 2 == 0;
    case 6:
      return (k + l) % 2 == 0;
    case 7:
      return (hh + l) % 2 == 0;
    default:
      return true;
  }
}

std::string K_Text(const Vec3& k) { return Write("(3F7.4)", k[0], k[1], k[2]); }

// Peaks at the position of a parent reflection, within their windows, are
// the structure's own (k = 0) peaks that the users' lists hold beside the
// satellites: they are set aside, listed, and the search and its R-factors
// take the satellites alone.  A list of nothing but such peaks stays whole
// (its vector is k = 0).
void Set_Aside_Nuclear_Peaks(Lumbrest_State& s, const std::array<float, 6>& g, std::ostream& L,
                             std::ostream& T) {
  // With k = 0 the calculated positions are those of the parents themselves, and entry j of
  // Dstar_Calc belongs to Parent_Hkl[j]. This overwrites Dstar_Calc and N_Calc, which the search
  // fills again for each vector.
  Satellite_Positions(s, g, {0, 0, 0}, false);
  // Holds for each peak the index of the first parent inside its window, or -1. The reflection 0 0
  // 0 is passed over, as its d* of 0 could fall in the window of a peak whose error is as large as
  // its position.
  std::vector<int> parent(static_cast<std::size_t>(s.N_Obs), -1);
  int nuclear = 0;
  for (int i = 0; i < s.N_Obs; ++i) {
    const std::size_t p = static_cast<std::size_t>(i);
    for (int j = 0; j < s.N_Parents && parent[p] < 0; ++j)
      if (s.Parent_Hkl[static_cast<std::size_t>(j)] != std::array<int, 3>{0, 0, 0} &&
          std::abs(s.Dstar_Calc[static_cast<std::size_t>(j)] - s.Dstar_Obs[p]) <= s.Dstar_Err[p])
        parent[p] = j;
    nuclear += parent[p] >= 0;
  }
  // In both cases the peak list, N_Obs and the R limits stay as they were on entry.
  if (nuclear == 0 || nuclear == s.N_Obs) return;
  for (std::ostream* o : {&L, &T})
    *o << "\n"
       << Write("(A,I3)", " => Peaks at parent positions (k = 0), set aside as nuclear:", nuclear)
       << "\n"
       << (s.Cw_Data ? "      Peak     2*Theta      Dstar        H  K  L\n"
                     : "      Peak         TOF      Dstar        H  K  L\n");
  // The satellites are moved to the front of the same arrays. kept is never larger than i, so a
  // write can't destroy a peak not yet read, and the order of the peaks is preserved. Entries from
  // kept onward are left over and lie outside N_Obs.
  int kept = 0;
  for (int i = 0; i < s.N_Obs; ++i) {
    const std::size_t p = static_cast<std::size_t>(i);
    if (parent[p] < 0) {
      const std::size_t q = static_cast<std::size_t>(kept++);
      s.X_Obs[q] = s.X_Obs[p];
      s.Dstar_Obs[q] = s.Dstar_Obs[p];
      s.Dstar_Err[q] = s.Dstar_Err[p];
      continue;
    }
    // The parent of the pair H, -H whose first index not 0 is positive.
    auto H = s.Parent_Hkl[static_cast<std::size_t>(parent[p])];
    // H and -H lie at the same d*, and the parents are generated from the negative indices upward,
    // so the first match is often the negative one. A match of (-1,2,0) is printed as (1,-2,0).
    const int first = H[0] != 0 ? H[0] : (H[1] != 0 ? H[1] : H[2]);
    if (first < 0) H = {-H[0], -H[1], -H[2]};
    const std::string line =
        Write("(5X,I5,F12.3,F11.4,4X,3I3)", i + 1, s.X_Obs[p], s.Dstar_Obs[p], H[0], H[1], H[2]);
    L << line << "\n";
    T << line << "\n";
  }
  // N_Obs has to shrink first, because Set_Expected_R sums over N_Obs peaks. The acceptance limit
  // then belongs to the satellites that remain.
  s.N_Obs = kept;
  Set_Expected_R(s);
  const std::string expected = Write("(A,I3,A,F10.4)", " => The expected maximum R-factor for the",
                                     s.N_Obs, " satellites is: ", s.R_Expected);
  L << expected << "\n";
  T << expected << "\n";
}

}  // namespace

void Set_Expected_R(Lumbrest_State& s) {
  s.R_Expected = 0;
  for (int i = 0; i < s.N_Obs; ++i)
    s.R_Expected +=
        s.Dstar_Err[static_cast<std::size_t>(i)] / s.Dstar_Obs[static_cast<std::size_t>(i)];
  s.R_Expected *= 100.0f;
  s.R_Accept = 2.0f * s.R_Expected;
}

// Records for each peak the indices of the calculated positions within its error, and gives up at
// the first peak that has none. After a false return the entries of the later peaks still belong
// to an earlier vector, so s.Match may be used only after true. With no peaks it returns true and
// writes nothing.
bool Match_Satellites(Lumbrest_State& s, int N_Calc, int N_Obs) {
  if (N_Obs <= 0) return true;
  const float* calc = s.Dstar_Calc.data();
  for (int i = 0; i < N_Obs; ++i) {
    const std::size_t p = static_cast<std::size_t>(i);
    int& n = s.Match.N_Match[p];
    n = 0;
    if (N_Calc <= 0) return false;
    const float obs = s.Dstar_Obs[p], err = s.Dstar_Err[p];
    for (int j = 0; j < N_Calc; ++j) {
      if (std::abs(calc[j] - obs) <= err) {
        s.Match.Match_Index[p][static_cast<std::size_t>(n++)] = j;
        // The row of Match_Index is full here; stopping keeps the next write inside it. The
        // matches kept are the first ones in index order.
        if (n == Max_Matches) break;
      }
    }
    if (n == 0) return false;
  }
  return true;
}

// Sums over the peaks the relative distance to the nearest matched position, in percent. A peak at
// 0.5 with matches at 0.498 and 0.503 has distances 0.004 and 0.006 and adds 0.4. It reads the
// indices that Match_Satellites left and the positions they point to, so both must come from the
// same k.
float Satellite_R_Factor(const Lumbrest_State& s, int N_Obs) {
  float r = 0;
  for (int i = 0; i < N_Obs; ++i) {
    const std::size_t p = static_cast<std::size_t>(i);
    // This starting value survives only for a peak without matches and then makes the result huge,
    // so such a vector can't look good.
    float term = 1e30f;
    for (int m = 0; m < s.Match.N_Match[p]; ++m)
      term = std::min(term, std::abs(s.Dstar_Obs[p] -
                                     s.Dstar_Calc[static_cast<std::size_t>(
                                         s.Match.Match_Index[p][static_cast<std::size_t>(m)])]) /
                                s.Dstar_Obs[p]);
    r += term;
  }
  return 100.0f * r;
}

// Keeps Best_R in rising order with Best_K in step, and drops the last entry when a new one goes
// in. With {1, 2, 3} and R = 1.5 the list becomes {1, 1.5, 2}. Inclusive decides a tie with the
// best: true puts the newcomer in front, false puts it behind its equals. Solutions_Kept must be
// at least 1, because n - 1 is unsigned. Vectors aren't compared, so the same K given twice can
// take two places.
void Insert_Solution(Lumbrest_State& s, float R, const Vec3& K, bool Inclusive, float& R_Best) {
  const std::size_t n = static_cast<std::size_t>(s.Solutions_Kept);
  if (R < R_Best || (Inclusive && R == R_Best)) {
    // Source and target overlap with the target one place higher, so the copy has to run from the
    // back; a forward copy would spread the first entry over the whole list.
    std::copy_backward(s.Best_K.begin(), s.Best_K.begin() + static_cast<long>(n - 1),
                       s.Best_K.begin() + static_cast<long>(n));
    std::copy_backward(s.Best_R.begin(), s.Best_R.begin() + static_cast<long>(n - 1),
                       s.Best_R.begin() + static_cast<long>(n));
    s.Best_K[0] = K;
    s.Best_R[0] = R;
    R_Best = R;
    // The final table needs the matches and positions of the best vector, but the next vector
    // tested overwrites both, so they are saved here. The caller must therefore insert K before it
    // calculates another one.
    s.Best_Match = s.Match;
    s.Best_Dstar_Calc.assign(s.Dstar_Calc.begin(), s.Dstar_Calc.begin() + s.N_Calc);
    return;
  }
  // Slot 0 needs no test, as the best was handled above. If no entry is larger than R, the
  // solution isn't good enough for the list and is left out.
  for (std::size_t i = 1; i < n; ++i)
    if (s.Best_R[i] > R) {
      std::copy_backward(s.Best_K.begin() + static_cast<long>(i),
                         s.Best_K.begin() + static_cast<long>(n - 1),
                         s.Best_K.begin() + static_cast<long>(n));
      std::copy_backward(s.Best_R.begin() + static_cast<long>(i),
                         s.Best_R.begin() + static_cast<long>(n - 1),
                         s.Best_R.begin() + static_cast<long>(n));
      s.Best_K[i] = K;
      s.Best_R[i] = R;
      return;
    }
}

// Writes the length of H - k for each parent H into Dstar_Calc, using the reciprocal metric g,
// whose last three terms already carry their factor 2. H - k and -H + k are equally long, so a
// parent list holding both H and -H covers the satellites on both sides. With g[0] = 1/16 and the
// rest 0, H = (1,0,0) and k = (0.5,0,0) give 0.125.
void Satellite_Positions(Lumbrest_State& s, const std::array<float, 6>& g, const Vec3& K,
                         bool Harmonic) {
  const int np = s.N_Parents;
  float* out = s.Dstar_Calc.data();
  const auto fill = [&](const Vec3& k, float* d) {
    for (int j = 0; j < np; ++j) {
      const auto& H = s.Parent_Hkl[static_cast<std::size_t>(j)];
      const float x = static_cast<float>(H[0]) - k[0], y = static_cast<float>(H[1]) - k[1],
                  z = static_cast<float>(H[2]) - k[2];
      d[j] = std::sqrt(g[0] * x * x + g[1] * y * y + g[2] * z * z + g[3] * x * y + g[4] * x * z +
                       g[5] * y * z);
    }
  };
  fill(K, out);
  s.N_Calc = np;
  if (Harmonic && s.Harmonic_Order != 0) {
    const float n = static_cast<float>(s.Harmonic_Order);
    // The harmonic of parent j goes to index N_Parents + j, and the satellite table at the end of
    // the search relies on this layout. Dstar_Calc must have room for twice the parents.
    fill({n * K[0], n * K[1], n * K[2]}, out + np);
    s.N_Calc = 2 * np;
  }
}

// Builds the parents from the cell, sets the nuclear peaks aside, then tests the special vectors
// and, unless Commensurate_Only is set, the grid of general ones. Both passes share one ranked
// list, r_best and the count S. For each vector the order is fixed: positions, matching, R-factor,
// insertion, since each step reads what the one before left in s.
void Search_K_Vectors(Lumbrest_State& s, std::ostream& L, std::ostream& T) {
  const auto& c = s.Cell_Params;
  const double a = c[0], b = c[1], cc = c[2];
  const double ca = std::cos(c[3] * M_PI / 180), cb = std::cos(c[4] * M_PI / 180),
               cg = std::cos(c[5] * M_PI / 180);
  const double D = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  const double V = a * b * cc * std::sqrt(std::max(D, 0.0));
  // The reciprocal metric, with the angles entering through D, the squared volume of a cell with
  // unit edges. For right angles D is 1 and g becomes 1/a², 1/b², 1/c² and three zeros.
  const std::array<float, 6> g = {static_cast<float>((1 - ca * ca) / (a * a * D)),
                                  static_cast<float>((1 - cb * cb) / (b * b * D)),
                                  static_cast<float>((1 - cg * cg) / (cc * cc * D)),
                                  static_cast<float>(2 * (ca * cb - cg) / (a * b * D)),
                                  static_cast<float>(2 * (ca * cg - cb) / (a * cc * D)),
                                  static_cast<float>(2 * (cb * cg - ca) / (b * cc * D))};
  // Rounding can carry a cosine a little past 1; the absolute value keeps the root from turning
  // into NaN.
  const auto sine = [](double x) { return std::sqrt(std::abs(1 - x * x)); };
  const double sa = sine(ca), sb = sine(cb), sg = sine(cg);
  const double cas = (cb * cg - ca) / (sb * sg), cbs = (ca * cg - cb) / (sa * sg),
               cgs = (ca * cb - cg) / (sa * sb);
  const double sas = sine(cas), sbs = sine(cbs), sgs = sine(cgs);
  // The last peak is taken as the one of largest d*, so the peaks must be in rising order and
  // there must be at least one.
  const double smax = s.Dstar_Obs[static_cast<std::size_t>(s.N_Obs - 1)];
  const double ua = V / (b * cc * sg), ub = V / (a * cc * sb), uc = V / (a * b * sa);
  // |h| <= S_max*a on each axis (in an oblique cell the products with the
  // reciprocal angles' sines fall short of it), plus the largest k offset.
  const double reach = 2.0;
  // Beyond 1000 on an axis the 50000 parents are used up anyway.
  const auto box = [](double x, double y, double z) {
    return static_cast<int>(std::min(std::max({x, y, z, 0.0}), 1000.0));
  };
  // With right angles ua is simply a. For smax = 0.5 and a = 10 the products give 5, the reach
  // makes it 7, and h runs from -7 to 7.
  const int hmax = box(smax * ua * sgs, smax * ua * sbs, smax * a + reach);
  const int kmax = box(smax * ub * sgs, smax * ub * sas, smax * b + reach);
  const int lmax = box(smax * uc * sbs, smax * uc * sas, smax * cc + reach);
  L << "\n" << Write("(A,3I3)", " => Calculated H,K,L(MAX) =", hmax, kmax, lmax) << "\n";
  // With a harmonic each parent needs two places in Dstar_Calc, so only half as many parents are
  // allowed.
  const int limit = s.Harmonic_Order != 0 ? Max_Parents / 2 : Max_Parents;
  s.Parent_Hkl.clear();
  bool full = false;
  // Each of the three loops tests full, so reaching the limit ends them all at once.
  for (int hh = -hmax; hh <= hmax && !full; ++hh)
    for (int k = -kmax; k <= kmax && !full; ++k)
      for (int l = -lmax; l <= lmax && !full; ++l)
        if (Allowed(s.Lattice_Code, hh, k, l)) {
          s.Parent_Hkl.push_back({hh, k, l});
          full = static_cast<int>(s.Parent_Hkl.size()) == limit;
        }
  s.N_Parents = static_cast<int>(s.Parent_Hkl.size());
  L << Write("(A,I8)", " => Total number of generated parent reflections: ", s.N_Parents) << "\n";
  if (full) {
    const std::string m = Write("(A,I6,A)", " => The parent reflections were cut at ", limit,
                                ": satellites of larger d* are not calculated");
    L << m << "\n";
    T << m << "\n";
  }

  // Needs the finished parents and has to come before the first test of a vector, since it may
  // reduce N_Obs and change R_Accept.
  Set_Aside_Nuclear_Peaks(s, g, L, T);

  const std::size_t kept = static_cast<std::size_t>(s.Solutions_Kept);
  s.Best_R.assign(kept, Unused_R);
  s.Best_K.assign(kept, Vec3{0, 0, 0});
  // Follows Best_R[0] through Insert_Solution, which takes it by reference. Starting at Unused_R,
  // it shows at the end whether any solution ever reached the front.
  float r_best = Unused_R;
  // S counts the vectors that explain all peaks, Accepted_Count only those that also pass
  // R_Accept. probable is a table position counted from 1, so that 0 can mean none.
  int S = 0, probable = 0;
  float probable_r = 0;

  T << " => Testing 90 internal k-vectors\n";
  for (std::size_t e = 0; e < Internal_K_Vectors.size(); ++e) {
    const Vec3& k = Internal_K_Vectors[e];
    // Code 1 excludes no parent, so a shift of k by a whole index only renumbers them: (1,0,0)
    // would repeat (0,0,0). The limit of 0.51 drops the components 0.66667, 1 and 1.5 and leaves
    // 0.5 in.
    if (s.Lattice_Code == 1 && (k[0] > 0.51f || k[1] > 0.51f || k[2] > 0.51f)) continue;
    // The special vectors are tested without the harmonic, even if an order is set, so their
    // matches always point to plain parents.
    Satellite_Positions(s, g, k, false);
    if (!Match_Satellites(s, s.N_Calc, s.N_Obs)) continue;
    ++S;
    const float R = Satellite_R_Factor(s, s.N_Obs);
    T << Write("(A,I8,A,A,A,F8.4)", "     Solution:", S, " k =(", K_Text(k), ")  R-F: ", R) << "\n";
    if (R <= s.R_Accept) {
      L << Write("(A,I8,A,A,A,F8.4)", "     Solution: ", S, "   k =(", K_Text(k),
                 ")    R-Factor: ", R)
        << "\n";
      ++s.Accepted_Count;
      // On a tie the later table entry becomes the probable one, while Insert_Solution, called
      // with Inclusive false, leaves the earlier vector at the front.
      if (R <= r_best) {
        probable = static_cast<int>(e) + 1;
        probable_r = R;
      }
      Insert_Solution(s, R, k, false, r_best);
    }
  }
  if (S > 0) {
    T << " => Special k-vector solutions found! \n";
    L << " => Special k-vector solutions found! \n";
    if (!s.Commensurate_Only) {
      L << "    Try these solutions before others with better R-factors!\n";
      T << "    Try these solutions before others with better R-factors!\n";
    }
  } else if (s.Commensurate_Only) {
    for (std::ostream* o : {&T, &L})
      *o << " => No solutions found! for commensurate special k-vectors\n"
         << "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!\n";
    return;
  }

  if (!s.Commensurate_Only) {
    T << " => End special k-vectors test ... continuing with general k-vectors\n";
    std::array<int, 3> n{};
    std::array<float, 3> r{};
    for (std::size_t a3 = 0; a3 < 3; ++a3) {
      r[a3] = s.K_Max[a3] - s.K_Min[a3];
      // An axis with no range is held at K_Min with a single point. Otherwise K_Div intervals give
      // K_Div + 1 points, as both ends are tested.
      n[a3] = r[a3] < 0.000001f ? 0 : s.K_Div[a3];
    }
    // Multiplied as double, because the product of three int counts can exceed the int range. With
    // 100 divisions on each axis it is 101 cubed, or 1030301.
    const double total = double(n[0] + 1) * (n[1] + 1) * (n[2] + 1);
    T << Write("(A,I12)",
               " =>  Total number of points in the grid :", static_cast<long long>(total))
      << "\n";
    L << "\n"
      << Write("(A,I12)",
               " =>  Total number of points in the grid :", static_cast<long long>(total))
      << "\n\n";
    static constexpr const char* names[] = {"I", "J", "K"};
    static constexpr const char* ranges[] = {"  for (Kxmin, Kxmax) = (", "  for (Kymin, Kymax) = (",
                                             "  for (Kzmin, Kzmax) = ("};
    for (std::size_t a3 = 0; a3 < 3; ++a3)
      L << Write("(5X,A,A,I5,A,I9,A,2F8.4,A)", names[a3], " from", 0, " to", n[a3], ranges[a3],
                 s.K_Min[a3], s.K_Max[a3], ")")
        << "\n";
    L << "\n";
    long long p = 0;
    int since = 0;
    for (int i = 0; i <= n[0]; ++i)
      for (int j = 0; j <= n[1]; ++j)
        for (int l = 0; l <= n[2]; ++l) {
          ++p;
          // Each point is computed from its index instead of adding a step repeatedly, so rounding
          // errors don't pile up along an axis. From 0 to 0.5 in 50 divisions, i = 10 gives 0.1.
          // K_Div divides on each axis, one held at a single point included, so it must not be 0.
          const Vec3 k = {
              s.K_Min[0] + static_cast<float>(i) * r[0] / static_cast<float>(s.K_Div[0]),
              s.K_Min[1] + static_cast<float>(j) * r[1] / static_cast<float>(s.K_Div[1]),
              s.K_Min[2] + static_cast<float>(l) * r[2] / static_cast<float>(s.K_Div[2])};
          Satellite_Positions(s, g, k, true);
          if (!Match_Satellites(s, s.N_Calc, s.N_Obs)) continue;
          ++since;
          ++S;
          const float R = Satellite_R_Factor(s, s.N_Obs);
          const double pct = 100.0 * static_cast<double>(p) / total;
          // This and the next lambda build their text only when called, which spares the
          // formatting for points that aren't printed. The R-best shown is the one before the
          // current point is inserted.
          const auto progress = [&] {
            return Write("(F7.2,A,I8,A,A,A,F8.4,A,F8.4)", pct, "%  S:", S, " k =(", K_Text(k),
                         ")  R-F: ", R, "   R-best:", r_best);
          };
          const auto solution = [&] {
            return Write("(A,I8,A,A,A,F8.4)", "  Solution: ", S, "   k =(", K_Text(k),
                         ")    R-Factor: ", R);
          };
          bool accept = R <= s.R_Accept;
          if (s.Long_Output) {
            T << progress() << "\n";
            if (accept) L << solution() << "\n";
          } else if (s.Short_Output) {
            // since counts solutions, not grid points, so in the short form the terminal gets a
            // line for every hundredth vector that explains all peaks, however far apart they lie
            // in the grid.
            if (since == 100) {
              T << progress() << "\n";
              since = 0;
            } else if (accept && since == 99) {
              L << solution() << "\n";
            }
          }
          if (accept) {
            ++s.Accepted_Count;
            // Inclusive is true here, so a general vector that equals the best R-factor so far
            // takes the front, even from a special one.
            Insert_Solution(s, R, k, true, r_best);
          }
        }
  }

  // Leaving here also protects the tables below: without a solution at the front, Best_Match and
  // Best_Dstar_Calc hold nothing from this search.
  if (s.Accepted_Count == 0 || r_best >= Unused_R) {
    const std::string m =
        s.Accepted_Count == 0
            ? Write("(A,F12.4)", " => No solution found within the given tolerance: Error <",
                    s.Peak_Tolerance)
            : std::string(" => No solution with an R-factor below 30 was found");
    T << m << "\n";
    L << m << "\n";
    return;
  }
  for (std::ostream* o : {&T, &L}) {
    *o << "\n"
       << Write("(A,I2,A,I2,A)", " => List of the best ", s.Solutions_Kept, " solutions for ",
                s.N_Obs, " satellites")
       << "\n\n       Kx          Ky          Kz         R-factor \n";
    // The list is in rising order, so the first R-factor above 29 ends the printing, and fewer
    // lines than Solutions_Kept may appear.
    for (std::size_t i = 0; i < kept && s.Best_R[i] <= 29.0f; ++i)
      *o << Write("(3F12.6,F14.6)", s.Best_K[i][0], s.Best_K[i][1], s.Best_K[i][2], s.Best_R[i])
         << "\n";
  }
  if (probable != 0) {
    const Vec3& k = Internal_K_Vectors[static_cast<std::size_t>(probable - 1)];
    for (std::ostream* o : {&T, &L})
      *o << "\n"
         << Write("(A,3F8.4,A)", " => A probable solution is the special kvector ks =(", k[0], k[1],
                  k[2], ")")
         << "\n"
         << Write("(A,F12.4)", " => The corresponding R-factor is: ", probable_r) << "\n\n";
  }
  const Vec3& kb = s.Best_K[0];
  L << "\n => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:\n\n"
    << Write("(4X,A,F7.4,4X,A,F7.4,4X,A,F7.4)", "       Kx=", kb[0], "Ky=", kb[1], "Kz=", kb[2])
    << "\n\n";
  if (s.Cw_Data)
    L << "     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) \n"
      << "     ------------------------------------------------------------------------- \n";
  else
    L << "     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) \n"
      << "     ----------------------------------------------------------------------------- \n";
  for (int i = 0; i < s.N_Obs; ++i) {
    const std::size_t pi = static_cast<std::size_t>(i);
    // Takes the last match of the peak. Only vectors that matched all peaks reach Insert_Solution,
    // so N_Match is at least 1 and the index can't fall below 0.
    const int m =
        s.Best_Match.Match_Index[pi][static_cast<std::size_t>(s.Best_Match.N_Match[pi] - 1)];
    // Undoes the layout of Satellite_Positions: with 1000 parents, index 1004 is the harmonic of
    // parent 4, and index 4 is that parent's first-order satellite.
    const bool harmonic = m >= s.N_Parents;
    const auto& H = s.Parent_Hkl[static_cast<std::size_t>(harmonic ? m - s.N_Parents : m)];
    const int order = harmonic ? s.Harmonic_Order : 1;
    const float dc = s.Best_Dstar_Calc[static_cast<std::size_t>(m)];
    if (s.Cw_Data) {
      // Bragg's law in terms of d*: a wavelength of 2 and d* = 0.5 give asin(0.5), 30 degrees, and
      // so 2Theta = 60. The cap at 1 keeps asin in its domain when a position lies beyond what the
      // wavelength can reach.
      const float tc = static_cast<float>(
          2.0 * std::asin(std::min(1.0, double(s.Wavelength) * dc / 2.0)) * 180.0 / M_PI);
      L << Write("(3X,3I3,I4,5(4X,F8.4))", H[0], H[1], H[2], order, dc, s.Dstar_Obs[pi], tc,
                 s.X_Obs[pi], s.X_Obs[pi] - tc)
        << "\n";
    } else {
      // Time of flight is proportional to d = 1/d*, so Dtt1 = 5000 and d* = 0.5 give 10000.
      const float tc = s.Dtt1 / dc;
      L << Write("(3X,3I3,I4,4X,F8.4,4X,F8.4,3(2X,F12.3))", H[0], H[1], H[2], order, dc,
                 s.Dstar_Obs[pi], tc, s.X_Obs[pi], s.X_Obs[pi] - tc)
        << "\n";
    }
  }
  L << "\n"
    << Write("(A,F8.4,A)", " =>  Best R-factor:", r_best, " %  for propagation vector: ") << "\n"
    << Write("(A,3F8.4,A)", "                                   k  = (", kb[0], kb[1], kb[2], ") ")
    << "\n";
  if (s.Harmonic_Order != 0) {
    const float n = static_cast<float>(s.Harmonic_Order);
    L << Write("(A,I2,A,3F8.4,A)", "     and its harmonic of order ", s.Harmonic_Order, ", kn = (",
               n * kb[0], n * kb[1], n * kb[2], ") ")
      << "\n";
  }
}

}  // namespace Lumbrest
