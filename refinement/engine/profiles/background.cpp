// The background of a powder pattern: the table of a cycle (interpolation
// points, Chebyshev, cosine-series and polynomial forms, Debye-like terms,
// user-given curves), the value at a point (with the transformed background
// file), the Fourier-filtered background and the per-phase contribution
// files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/fourier_filter/fourier_filter.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine_profiles_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace Profiles {

using Data_Model::Arrays;
namespace G_Slot = Data_Model::Global_Slot;
namespace Background = Data_Model::Background;
namespace X_Unit = Data_Model::X_Unit;

// A zero result means the point has no usable Q, and the tabulation then skips the Debye-like
// terms at that point. The constants are 4 pi, 2 pi and the degrees in a radian.
float Debye_Q(const Data_Model::Pattern_Record& pr, float x) {
  // Q = 2 pi / d of the point in each unit: unit 3 is Q itself, unit 4 is
  // 1/d (as the reflection generation reads it).
  switch (pr.IXUNIT) {
    case X_Unit::Two_Theta:
      // Q = 4 pi sin(theta) / lambda, with x as 2theta in degrees: x = 60 gives sin(30) = 0.5, so
      // Q = 6.2831853 / Lambda1.
      return 12.566371f * std::sin(0.5f * x / 57.29578f) / pr.Lambda1;
    case X_Unit::Time_Of_Flight:
      return x != 0.0f ? 6.2831853f * Data_Model::Effective_Dtt1(pr) / x : 0.0f;
    case X_Unit::Energy: {
      const float ste1 = Data_Model::Effective_Dtt1(pr);
      return ste1 != 0.0f ? 6.2831853f * x / ste1 : 0.0f;
    }
    case X_Unit::Q:
      return x;
    case X_Unit::Inverse_D:
      return 6.2831853f * x;
    default:
      return 0.0f;
  }
}

// Returns the two background positions around point i and the weight t of the upper one; the
// caller blends the heights as (1 - t) * low + t * high. Where one height holds by itself, both
// indices are the same and t is 0. The positions must be in ascending order, because the search
// stops at the first one beyond x.
Interpolation_Weight Interpolated_Background_Weight(const Pattern_Calculation& c, int i) {
  const Data_Model::Pattern_Record& pr = c.pattern;
  const int N = std::clamp(pr.NBCKGD, 1, Data_Model::IBACP);
  const auto& P = pr.Bkg_Position;
  const float x = c.arrays.TXV(i, c.p);
  const float x_first = c.arrays.TXV(1, c.p);
  // Points up to the first position take its height.
  int flat = 0;
  if (P[1] >= x_first) {
    // On a constant step the index is rounded to the nearest point, counted from 1: with x_first =
    // 10, a step of 0.02 and P[1] = 10.1, 5 + 1.5 = 6.5 truncates to 6, the point at 10.1.
    // Otherwise the index is searched for in the x column.
    flat = pr.ConstantStep != 0
               ? static_cast<int>((P[1] - x_first) / pr.Step + 1.5f)
               : std::max(
                     1, ORBX_Numerics::Bisect_Interval_Index(
                            c.arrays.TXV.Column(c.p).subspan(0, static_cast<std::size_t>(pr.NPTS)),
                            pr.NPTS, P[1]));
  }
  if (i <= flat) return {1, 1, 0.0f};
  // Beyond the last position its height holds (the extension point at the
  // last x of the pattern).
  if (x >= P[N]) return {N, N, 0.0f};
  // The search begins at 2 so that position k - 1 exists.
  int k = 2;
  while (k <= N && !(P[k] > x)) ++k;
  if (k > N) return {N, N, 0.0f};
  const float width = P[k] - P[k - 1];
  // Positions this close count as one, which keeps the division below away from a width near zero.
  if (std::abs(width) <= 1e-4f) return {k - 1, k - 1, 0.0f};
  // Between positions 20 and 30, x = 22.5 gives t = 0.25: three quarters of the lower height and
  // one quarter of the upper.
  return {k - 1, k, (x - P[k - 1]) / width};
}

// Chunks are half-open ranges counted from 0. Each writes its own elements of BK and reads none of
// the others, so no chunk depends on the result of another. A negative NPTS counts as no points.
void Tabulate_Background(const Pattern_Calculation& c) {
  For_Each_Point_Chunk(
      static_cast<std::size_t>(std::max(c.pattern.NPTS, 0)),
      [&](std::size_t from, std::size_t to) { Tabulate_Background_Points(c, from, to); });
}

// Fills BK for the points from + 1 to `to`, counted from 1. Interpolation goes before the kind:
// when Background_Interpolated is set, the kind no longer selects a form. The user-given curves
// are added to the form's value, and the range test comes last, on the sum.
void Tabulate_Background_Points(const Pattern_Calculation& c, std::size_t from, std::size_t to) {
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int pattern = c.p;
  const Data_Model::Pattern_Record& pr = c.pattern;
  const auto& G = pr.GLB_Value;
  const int kind = Data_Model::Background_Kind(pr);
  const int npts = pr.NPTS;
  // The polynomial's coefficients, read once.
  std::array<float, 12> poly{};
  for (int k = 0; k <= 11; ++k) poly[static_cast<std::size_t>(k)] = G[G_Slot::Bkg_Term(k)];
  const float bkpos = pr.Bkpos;
  // What every point reads, read once (the stores to BK would make the
  // compiler read the records again at each point).
  const bool interpolated = pr.Background_Interpolated;
  const bool with_profiles = Data_Model::More_Background_Profiles(pr.MORE);
  const bool clamped = Data_Model::Job_Refines(pr);
  const float ymax = pr.YMAX;
  const bool debye = kind == Background::Debye_Polynomial;
  // Terms 9..11 (a / x^n): when none is set, their sum is that of the
  // coefficients (the zeros' signs), with no divisions.
  const bool inverse_terms = poly[9] != 0.0f || poly[10] != 0.0f || poly[11] != 0.0f;
  const float no_inverse = poly[9] + poly[10] + poly[11];
  const std::size_t points = static_cast<std::size_t>(std::max(npts, 0));
  // The column begins at the array's lower bound, so the offset 1 - Lower(1) puts point 1 at
  // element 0 of the span. The BK span is shifted in the same way by its own bound.
  const std::span<const float> txv =
      A.TXV.Column(pattern).subspan(static_cast<std::size_t>(1 - A.TXV.Lower(1)), points);
  const std::span<float> bk_of =
      A.BK.Column(pattern).subspan(static_cast<std::size_t>(1 - A.BK.Lower(1)), points);
  // The polynomial of terms 0..11 at x, a float or lanes of floats (each
  // lane with the same operations in the same order).
  const auto polynomial = [&](auto x) {
    using V = decltype(x);
    // Adding to a zero V spreads the constant over all lanes when V is a vector, and works
    // unchanged for a plain float.
    const V low = V{} + 0.1f;
    const V xx = low < x ? x : low;  // std::max(0.1f, x)
    // t is the relative distance from Bkpos: x = 75 with Bkpos = 50 gives 0.5, and at Bkpos itself
    // the terms 1 to 8 vanish. The floor of 0.1 on x also keeps the divisions by powers of x
    // finite.
    const V t = xx / bkpos - 1.0f;
    // The powers t^0 .. t^8 in order, written out.
    const V t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t, t6 = t5 * t, t7 = t6 * t,
            t8 = t7 * t;
    V bk = V{};
    bk += poly[0];
    bk += poly[1] * t;
    bk += poly[2] * t2;
    bk += poly[3] * t3;
    bk += poly[4] * t4;
    bk += poly[5] * t5;
    bk += poly[6] * t6;
    bk += poly[7] * t7;
    bk += poly[8] * t8;
    if (inverse_terms)
      bk += poly[9] / xx + poly[10] / (xx * xx) + poly[11] / (xx * xx * xx);
    else
      bk += no_inverse;
    return bk;
  };
  // The polynomial alone (the usual background) without the tests of the
  // other kinds at each point.
  const bool polynomial_alone = !interpolated && kind != Background::Chebyshev &&
                                kind != Background::Cosine_Series && !debye && !with_profiles;
  // The argument's type, not its value, carries the choice: with std::true_type the tests of the
  // other kinds are dropped when the lambda is compiled.
  const auto tabulate = [&](auto alone) {
    for (int i = static_cast<int>(from) + 1; i <= static_cast<int>(to); ++i) {
      const float x = txv[static_cast<std::size_t>(i - 1)];
      float bk = 0.0f;
      if constexpr (decltype(alone)::value) {
        bk = polynomial(x);
      } else if (interpolated) {
        const Interpolation_Weight w = Interpolated_Background_Weight(c, i);
        bk = (1.0f - w.t) * G[G_Slot::Bkg_Point(w.low)] + w.t * G[G_Slot::Bkg_Point(w.high)];
      } else if (kind == Background::Chebyshev) {
        // Maps Thmin..Thmax onto -1..1 and uses T_n(xp) = cos(n acos(xp)). With a range of 10 to
        // 110, x = 85 gives xp = 0.5 and a = 60 degrees, so term 2 is cos(120) = -0.5.
        float xp = 2.0f * (x - 0.5f * (pr.Thmin + pr.Thmax)) / (pr.Thmax - pr.Thmin);
        // Rounding at the ends of the range can carry xp just past 1 in size, where acos would
        // give NaN.
        xp = std::clamp(xp, -1.0f, 1.0f);
        const float a = std::acos(xp);
        for (int n = 0; n <= 23; ++n)
          bk += G[G_Slot::Bkg_Term(n)] * std::cos(static_cast<float>(n) * a);
      } else if (kind == Background::Cosine_Series) {
        // Times of flight are scaled so that Thmax falls on 180 degrees; in the other units x
        // itself is taken as an angle in degrees.
        const float f = pr.IXUNIT == X_Unit::Time_Of_Flight ? 180.0f / pr.Thmax : 1.0f;
        bk = G[G_Slot::Bkg_Origin_Term];
        for (int n = 1; n <= 17; ++n)
          bk += G[G_Slot::Bkg_Term(n)] *
                ORBX_Numerics::Cosine_Degrees_sp(static_cast<float>(n) * f * x);
      } else {
        bk = polynomial(x);
        if (debye) {
          const float Q = Debye_Q(pr, x);
          if (Q > 0.0f)
            for (int j = 1; j <= 6; ++j) {
              // A distance of zero switches its term off, which also avoids 0 / 0 in sin(qr) / qr.
              const float qr = Q * G[G_Slot::Debye_Distance(j)];
              if (qr != 0.0f) bk += G[G_Slot::Debye_Amplitude(j)] * std::sin(qr) / qr;
            }
        }
      }
      // A curve shorter than the pattern adds nothing beyond its last point.
      if (!decltype(alone)::value && with_profiles)
        for (std::size_t k = 0; k < pr.Background_Profiles.size(); ++k)
          if (static_cast<std::size_t>(i) <= pr.Background_Profiles[k].size())
            bk += G[G_Slot::Bkg_Profile(static_cast<int>(k) + 1)] *
                  pr.Background_Profiles[k][static_cast<std::size_t>(i - 1)];
      // A value outside 0..YMAX becomes 0, not the nearer limit: with YMAX = 1000, a background of
      // 1200 is stored as 0. The vector loop below must keep the same rule.
      if (clamped && (bk < 0.0f || bk > ymax)) bk = 0.0f;
      bk_of[static_cast<std::size_t>(i - 1)] = bk;
    }
  };
  if (!polynomial_alone) return tabulate(std::false_type{});
  // The polynomial alone four points at a time.
  using Lanes = float __attribute__((vector_size(16)));
  std::size_t q = from;
  // Takes whole groups of four; up to three points remain. For the range 0 to 10 the groups start
  // at 0 and 4, q ends at 8, and the scalar pass does points 9 and 10.
  for (; q + 4 <= to; q += 4) {
    Lanes x;
    // Copying through memcpy asks for no alignment, so a chunk may begin at any element.
    std::memcpy(&x, txv.data() + q, sizeof x);
    Lanes bk = polynomial(x);
    // The comparisons give a mask for each lane, so one value out of range does not affect its
    // three neighbours.
    if (clamped) bk = (bk < 0.0f) | (bk > ymax) ? Lanes{} : bk;
    std::memcpy(bk_of.data() + q, &bk, sizeof bk);
  }
  from = q;
  tabulate(std::true_type{});
}

// For most kinds this is a lookup in BK. For From_File, BK holds the curve to be transformed: x is
// stretched and shifted to xp, the curve is interpolated there, and the result is scaled and
// offset. BK itself stays unchanged, so new transform parameters need no new table.
float Background_At_Point(const Pattern_Calculation& c, int i) {
  const Data_Model::Pattern_Record& pr = c.pattern;
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  const int pattern = c.p;
  if (Data_Model::Background_Kind(pr) != Background::From_File) return A.BK.Unchecked(i, pattern);
  const auto& G = pr.GLB_Value;
  const float x = A.TXV.Unchecked(i, pattern);
  // Bkg_File_Slope acts here as a constant shift of x; the stretch comes from Bkg_File_X_Slope.
  const float xp = (1.0f + G[G_Slot::Bkg_File_X_Slope]) * x + G[G_Slot::Bkg_File_Slope];
  // h is a fractional point number counted from 1. With Thmin = 10 and a step of 0.02, xp = 10.05
  // gives h = 3.5, halfway between points 3 and 4. Without a constant step, the mean step from
  // Thmin to this point stands in for Step.
  float h;
  if (pr.ConstantStep != 0)
    h = 1.0f + (xp - pr.Thmin) / pr.Step;
  else
    h = i >= 2 && x != pr.Thmin
            ? 1.0f + static_cast<float>(i - 1) * (xp - pr.Thmin) / (x - pr.Thmin)
            : 1.0f;
  // The interval is clamped but h is not, so a position outside the pattern follows the straight
  // line through the first or last two points. With a single point b1 equals b0 and the curve is
  // flat.
  const int t = std::clamp(static_cast<int>(h), 1, std::max(1, pr.NPTS - 1));
  const float b0 = A.BK.Unchecked(t, pattern);
  const float b1 = pr.NPTS >= 2 ? A.BK.Unchecked(t + 1, pattern) : b0;
  return (b0 + (b1 - b0) * (h - static_cast<float>(t))) * G[G_Slot::Bkg_File_Scale] +
         G[G_Slot::Bkg_File_Offset];
}

// Keeps a direct pointer into the BK column for the kinds whose background is a plain lookup, so
// BK must not be reallocated while this object is in use. For From_File the pointer is not set
// here, as those values need the transform.
Point_Background::Point_Background(const Pattern_Calculation& c) : c_(c) {
  if (Data_Model::Background_Kind(c.pattern) == Background::From_File) return;
  table_ = c.arrays.BK.Column(c.p).data();
  first_ = static_cast<int>(c.arrays.BK.Lower(1));
}

// Smooths what the model leaves over, Y - YC - BK, and adds it to BK. YC must therefore not
// include the background, or it would be subtracted twice. BK is changed in place: a second call
// without a new table builds on the filtered background.
void Fourier_Filter_Driver(const Pattern_Calculation& calc, int n) {
  const int pattern = calc.p;
  Data_Model::Dynamic_Arrays& A = calc.arrays;
  const Data_Model::Pattern_Record& pr = calc.pattern;
  const int npts = pr.NPTS;
  // Element 0 is unused so that w counts points from 1. The elements after npts stay zero and pad
  // the data to the 2 * npts values handed to the filter.
  std::vector<float> w(static_cast<std::size_t>(std::max(n, 2 * npts)) + 1, 0.0f);
  for (int i = 1; i <= npts; ++i)
    w[static_cast<std::size_t>(i)] = A.Y(i, pattern) - A.YC(i, pattern) - A.BK(i, pattern);
  for (int r = 1; r <= pr.NEXCRG && r <= Data_Model::IEXCL; ++r) {
    // A region that ends at or before Thmin is skipped; clamping would otherwise move both its
    // ends to point 1 and blank that point.
    if (!(pr.Excl_High[r] > pr.Thmin)) continue;
    const int lo = std::clamp(Point_Index(calc, pr.Excl_Low[r]), 1, npts);
    const int hi = std::clamp(Point_Index(calc, pr.Excl_High[r]), 1, npts);
    for (int i = lo; i <= hi; ++i) w[static_cast<std::size_t>(i)] = 0.0f;
    // Once a region reaches the last point the rest are not looked at, which relies on the regions
    // being in ascending order.
    if (hi == npts) break;
  }
  Fourier_Filter::Fourier_Filter_Background(std::span<float>(w).subspan(1), 2 * npts,
                                            pr.Fourier_Window, n);
  for (int i = 1; i <= npts; ++i) A.BK(i, pattern) += 2.0f * w[static_cast<std::size_t>(i)];
}

// Recomputes one phase's share of the calculated pattern point by point from the reflection lists
// and writes it to its own file. The reflections, their FF and CORR values and the KR ranges must
// already be in place.
void Write_Phase_Contributions(const Pattern_Calculation& calc, int phase,
                               std::span<const float> background) {
  const int pattern = calc.p;
  Data_Model::Dynamic_Arrays& A = calc.arrays;
  const Data_Model::Pattern_Record& pr = calc.pattern;
  const Data_Model::Phase_Pattern_Record& pp = calc.phase_patterns[phase];
  Run_Services::Open_Run_File(19, pattern, phase);
  if (Run_Services::Run_Files().open_error != 0) {
    Run_Services::Fatal_Stop(Run_Services::Run_Files().open_message);
  }
  const int unit = Run_Services::Run_File_Unit(19);
  const auto& G = pr.GLB_Value;
  const std::string title = calc.phases[phase].Phase_Title.substr(
      0, std::min<std::size_t>(30, calc.phases[phase].Phase_Title.size()));
  if (pr.ConstantStep != 0)
    File_Units::Write_Line(
        unit, Format_IO::Write("(f10.4,f10.6,f10.4,a,i3,1x,a30)", pr.Thmin - G[G_Slot::Zero],
                               pr.Step, pr.Thmax - G[G_Slot::Zero], "   ! Phase No: ", phase,
                               Data_Model::Padded_To_Width(title, 30)));
  else
    File_Units::Write_Line(unit, Format_IO::Write("(a,i3,1x,a30)", "! Phase No: ", phase,
                                                  Data_Model::Padded_To_Width(title, 30)));
  Run_Services::Observer().Screen_Values(" Contribution to Yi for phase: ", phase, 0.0f, 1);

  const int maxreflt = calc.limits.MaxREFLT;
  const int npts = pr.NPTS;
  std::vector<float> c(static_cast<std::size_t>(npts) + 1, 0.0f);
  Profile_Work work;
  const auto& v = pp.Phase_Values;
  for (int i = 1; i <= npts; ++i) {
    const Data_Model::KR_Code kr = A.KR(i, pattern);
    // KR packs the first and last reflection that reach this point. Excluded points and those
    // without reflections keep a contribution of zero, so the file still has a value for them.
    const auto [first, last] = Data_Model::Unpack_KR(kr, maxreflt);
    if (Data_Model::Excluded_KR(kr, maxreflt) || first == 0 || last == 0) continue;
    for (int k = first; k <= last; ++k) {
      // The range can mix reflections of several phases.
      if (Decode_Reflection(A.IREFS(k, pattern)).phase != phase) continue;
      const float tt = A.REFS(k, 2, pattern);
      const float tan_t = std::tan(0.5f * tt / 57.29578f);
      // tan(2theta) has a pole at 90 degrees; a huge finite number stands in for it there.
      const float tan_2t = std::abs(tt - 90.0f) < 1e-5f ? 1e37f : std::tan(tt / 57.29578f);
      Reflection_Point rp;
      if (!Reflection_Profile_At(calc, k, A.TXV(i, pattern), tan_t, tan_2t, work, rp)) continue;
      const float x = rp.x, Afac = rp.A;
      c[static_cast<std::size_t>(i)] += v[Data_Model::Phase_Slot::Scale] * A.REFS(k, 3, pattern) *
                                        A.FF(k, pattern) * A.CORR(k, pattern) *
                                        Profile_Value(calc, pp.Npr, x, work, work.x_point) * Afac;
    }
  }
  // Unless the output is the bare contributions, the background is added. The span counts from 0
  // and c from 1; points past the end of a short span get none.
  if (pr.IOT != Data_Model::Point_Output::Phase_Contributions)
    for (int i = 1; i <= npts && static_cast<std::size_t>(i) <= background.size(); ++i)
      c[static_cast<std::size_t>(i)] += background[static_cast<std::size_t>(i - 1)];
  if (pr.ConstantStep != 0) {
    std::vector<int> values(static_cast<std::size_t>(npts));
    // The conversion cuts the fraction off: 12.9 is written as 12.
    for (int i = 1; i <= npts; ++i)
      values[static_cast<std::size_t>(i - 1)] = static_cast<int>(c[static_cast<std::size_t>(i)]);
    for (const std::string& line : Format_IO::Write_Records("(10i8)", values))
      File_Units::Write_Line(unit, line);
  } else if (pr.IXUNIT == X_Unit::Two_Theta || pr.IXUNIT == X_Unit::Time_Of_Flight) {
    for (int i = 1; i <= npts; ++i) {
      const float x = A.TXV(i, pattern);
      // The x written has the zero shift removed and, for 2theta, also the sine and cosine shifts.
      // At x = 60 with Zero = 0.02, SySin = 0.01 and SyCos = 0, xc = 60 - (0.02 + 0.01 * sin 30) =
      // 59.975.
      float xc = x - G[G_Slot::Zero];
      if (pr.IXUNIT == X_Unit::Two_Theta) {
        const float th = 0.5f * x;
        // With Job_Ilo_Flag set, the SyCos shift follows cos(2theta) in place of cos(theta).
        const float cc = pr.Job_Ilo_Flag ? ORBX_Numerics::Cosine_Degrees_sp(2.0f * th)
                                         : ORBX_Numerics::Cosine_Degrees_sp(th);
        xc = x - (G[G_Slot::Zero] + G[G_Slot::SySin] * ORBX_Numerics::Sine_Degrees_sp(th) +
                  G[G_Slot::SyCos] * cc);
      }
      File_Units::Write_Line(unit,
                             Format_IO::Write("(f14.6,f14.4)", xc, c[static_cast<std::size_t>(i)]));
    }
  }
  File_Units::Close(unit);
}

}  // namespace Profiles
