// The packed reflection codes, and the first and last reflection that
// reach every point of a pattern (KR), with the reflection and point
// listings and the checks that stop a run which cannot work.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine_profiles_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace Profiles {

namespace Slot = Data_Model::Phase_Slot;
namespace G_Slot = Data_Model::Global_Slot;
namespace Profile = Data_Model::Profile;
namespace X_Unit = Data_Model::X_Unit;

namespace {

using Data_Model::Arrays;

[[noreturn]] void Stop(std::string_view box) { Run_Services::Fatal_Stop(box); }

// Pattern_Reflection_Count on the records of c.
int Reflection_Count(const Pattern_Calculation& c) {
  // Phases count from 1, and their reflections share one running number: in a pattern with 120
  // reflections of phase 1 and 80 of phase 2, r runs from 1 to 200 in the lists below.
  int n = 0;
  for (int ph = 1; ph <= c.global.NPHASE; ++ph) n += c.phase_patterns[ph].Reflection_Counts;
  return n;
}

}  // namespace

int Listing_Unit() { return Run_Services::Run_File_Unit(2); }

// The range is tested first, so a number outside 1..NPAT gives false before any record is looked
// up. In the single pattern layout a pattern in range counts as used even when its own
// Pattern_Used is 0.
bool Pattern_In_Use(Data_Model::Engine_Records& R, int pattern) {
  if (pattern < 1 || pattern > Data_Model::Limits().NPAT) return false;
  return Data_Model::Pattern(R, pattern).Pattern_Used != 0 ||
         Data_Model::Global(R).Single_Pattern_Layout;
}

bool Pattern_In_Use(int pattern) { return Pattern_In_Use(Data_Model::Records(), pattern); }

int Pattern_Reflection_Count(Data_Model::Engine_Records& R, int pattern) {
  int n = 0;
  for (int ph = 1; ph <= Data_Model::Global(R).NPHASE; ++ph)
    n += Data_Model::Phase_Pattern(R, ph, pattern).Reflection_Counts;
  return n;
}

int Pattern_Reflection_Count(int pattern) {
  return Pattern_Reflection_Count(Data_Model::Records(), pattern);
}

// Returns a view into TXV, not a copy, cut to the NPTS points of the pattern. It must not outlive
// the storage of TXV, and NPTS must not exceed the column.
std::span<const float> Pattern_X(int pattern) {
  const auto column = Arrays().TXV.Column(pattern);
  return column.subspan(0, static_cast<std::size_t>(Data_Model::Pattern(pattern).NPTS));
}

int Point_Index(Data_Model::Engine_Records& R, int pattern, float x) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  if (pr.ConstantStep != 0 && pr.Step != 0.0f)
    return static_cast<int>((x - pr.Thmin) / pr.Step + 1.5f);
  const auto xs = Arrays().TXV.Column(pattern).subspan(0, static_cast<std::size_t>(pr.NPTS));
  return ORBX_Numerics::Bisect_Interval_Index(xs, static_cast<int>(xs.size()), x);
}

int Point_Index(int pattern, float x) { return Point_Index(Data_Model::Records(), pattern, x); }

// The same rule on the records and arrays of c instead of the global ones. A change to the
// rounding belongs in both, or the two would place one x at different points.
int Point_Index(const Pattern_Calculation& c, float x) {
  const Data_Model::Pattern_Record& pr = c.pattern;
  if (pr.ConstantStep != 0 && pr.Step != 0.0f)
    return static_cast<int>((x - pr.Thmin) / pr.Step + 1.5f);
  const auto xs = c.arrays.TXV.Column(c.p).subspan(0, static_cast<std::size_t>(pr.NPTS));
  return ORBX_Numerics::Bisect_Interval_Index(xs, static_cast<int>(xs.size()), x);
}

// Expects the positions and widths in REFS to be set for this cycle, as the point ranges come from
// them. The steps depend on each other: the list is put in order, each reflection gets its range
// of points, the ranges are turned into a first and last reflection per point, and only then come
// the listing and the checks that may stop the run. `points` is the number of points to fill,
// counted from 1.
void Order_Contributing_Reflections(const Pattern_Calculation& calc, int points) {
  const int pattern = calc.p;
  Data_Model::Dynamic_Arrays& A = calc.arrays;
  const Data_Model::Pattern_Record& pr = calc.pattern;
  const int maxreflt = calc.limits.MaxREFLT;
  const int nref = Reflection_Count(calc);
  const int unit = Listing_Unit();
  Run_Services::Observer().Screen_Values(
      " Ordering reflections contributing to each point for pattern:", pattern, 0.0f, 1);
  // KR keeps only a first and a last number for a point, so everything between them counts as
  // contributing; the order of the list therefore decides how many reflections a point has. A
  // single phase keeps the order it already has.
  if (calc.global.NPHASE > 1)
    Reflection_Terms::Order_Reflections(calc.records, pattern, maxreflt, 1000);

  if (pr.LST3 != 0 && nref > 0) {
    for (int r = 1; r <= nref; ++r) {
      const Reflection_Code c = Decode_Reflection(A.IREFS(r, pattern));
      // The phase is tested against 1..NPHT before it is used as an index, so an odd code only
      // loses the IVK column.
      const bool vectors =
          c.phase >= 1 && c.phase <= Data_Model::NPHT && calc.phases[c.phase].Nvk != 0;
      // The heading comes back every 100 rows, at r = 1, 101, 201 and so on.
      if ((r - 1) % 100 == 0) {
        File_Units::Write_Line(
            unit, vectors ? " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF "
                          : " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ");
        File_Units::Write_Line(unit, "");
      }
      std::array<float, 6> refs{};
      for (int q = 1; q <= 6; ++q) refs[static_cast<std::size_t>(q - 1)] = A.REFS(r, q, pattern);
      if (vectors)
        File_Units::Write_Line(
            unit, Format_IO::Write("(1x,2i4,3x,4i4,i8,6f12.3)", r, c.wavelength, c.h, c.k, c.l,
                                   A.IHKL(r, pattern), c.phase, refs));
      else
        File_Units::Write_Line(unit, Format_IO::Write("(1x,2i4,3x,3i4,i6,6f12.3)", r, c.wavelength,
                                                      c.h, c.k, c.l, c.phase, refs));
    }
    File_Units::Flush(unit);
  }

  // The points each reflection reaches, each reflection apart.
  const std::size_t reflections = static_cast<std::size_t>(std::max(nref, 0));
  // Element 0 is unused, as reflections count from 1. The starting pair lo = 1, hi = 0 is an empty
  // range, which the tests lo <= hi below pass over.
  std::vector<int> lo(reflections + 1, 1), hi(reflections + 1, 0);
  For_Each_Chunk(
      reflections,
      [&](std::size_t from, std::size_t to) {
        // A pass writes only lo[r] and hi[r] of its own reflection, so the chunks need no order
        // among themselves.
        for (int r = static_cast<int>(from) + 1; r <= static_cast<int>(to); ++r) {
          const Reflection_Code c = Decode_Reflection(A.IREFS(r, pattern));
          // The clamp keeps the index into phase_patterns valid even when the decoded phase is out
          // of range.
          const int ph = std::clamp(c.phase, 1, Data_Model::NPHT);
          const Data_Model::Phase_Pattern_Record& pp = calc.phase_patterns[ph];
          const float H = A.REFS(r, 1, pattern), W = pr.Wdt;
          // The reach on each side is the width times Wdt: a width of 0.2 with Wdt 10 gives 2.0 to
          // the left and 2.0 to the right. A split pseudo-Voigt takes its right width from HALFL,
          // so its range may be lopsided.
          float left = H * W,
                right = pp.Npr == Profile::Split_Pseudo_Voigt ? A.HALFL(r, pattern) * W : H * W;
          float s = 0.0f;
          const float x = A.REFS(r, 2, pattern);
          if (pr.IXUNIT == X_Unit::Two_Theta) {
            // REFS holds the position without the zero and the sine and cosine shifts, so they are
            // gathered in s, pattern and phase parts together. The position is in degrees and the
            // functions need radians.
            const float t2 = x / 57.29578f;
            const float c2 = pr.Job_Ilo_Flag ? std::cos(t2) : std::cos(0.5f * t2);
            s = pr.GLB_Value[G_Slot::Zero] + pp.Phase_Values[Slot::Ph_Zero] +
                (pr.GLB_Value[G_Slot::SySin] + pp.Phase_Values[Slot::Ph_SySin]) * std::sin(t2) +
                (pr.GLB_Value[G_Slot::SyCos] + pp.Phase_Values[Slot::Ph_SyCos]) * c2;
          } else if (pr.IXUNIT == X_Unit::Time_Of_Flight) {
            // The rise constant in REFS 5 widens the left side and the decay constant in REFS 6
            // the right one; the smaller the constant, the longer the tail that must be covered.
            // Tch_Pseudo_Voigt is left out because Tof_Peak_Parameters stores 0 for both constants
            // there, and the division would give an infinite range.
            if (pp.Npr != Profile::Tch_Pseudo_Voigt) {
              left = W * (H + 1.3862944f / A.REFS(r, 5, pattern));
              right = W * (H + 1.3862944f / A.REFS(r, 6, pattern));
            }
            s = Dispersive_Position_Offset(pr, pp.Npr, A.REFS(r, 4, pattern));
          } else if (pr.IXUNIT == X_Unit::Energy) {
            s = Dispersive_Position_Offset(pr, pp.Npr, A.REFS(r, 4, pattern));
          }
          const int b = Point_Index(calc, x - left + s);
          const int e = Point_Index(calc, x + right + s);
          // The end is limited only from above and the start on both sides. With 1000 points,
          // indices -4 and 6 give the range 1..6, while -9 and -2 give lo 1 and hi -2, an empty
          // range, so a peak that ends before the pattern is dropped.
          hi[static_cast<std::size_t>(r)] = std::min(points, e);
          lo[static_cast<std::size_t>(r)] = std::min(points, std::max(1, b));
        }
      },
      64);
  // The point ranges of the excluded regions, in their order (a region
  // that reaches the last point ends the list).
  std::vector<std::array<int, 2>> excluded;
  for (int region = 1; region <= pr.NEXCRG && region <= Data_Model::IEXCL; ++region) {
    // A region that ends at or before the first abscissa covers no point. One that starts before
    // the pattern is kept and cut to point 1 below.
    if (!(pr.Excl_High[region] > pr.Thmin)) continue;
    const int d = Point_Index(calc, pr.Excl_Low[region]);
    const int e = Point_Index(calc, pr.Excl_High[region]);
    const int end = std::min(points, e);
    if (std::max(1, d) <= end) excluded.push_back({std::max(1, d), end});
    // Regions must be in ascending order, since those after this one are not looked at. With 500
    // points, a region over 480..520 is stored as 480..500 and closes the list.
    if (end == points) break;
  }
  // KR of every point (its first and last reflection, none in an excluded
  // region) by blocks of points on the threads: each block takes the
  // reflections that reach it, in order (those of each block listed first,
  // in order).  By block: the first point whose first reflection is not
  // the first of all, the first of too many reflections and the first
  // with reflections.
  const std::size_t npoints = static_cast<std::size_t>(std::max(points, 0));
  constexpr std::size_t Block = Normal_Block_Rows;
  const std::size_t blocks = (npoints + Block - 1) / Block;
  // A counting sort by block. The counts go one place up, so the running sum turns them into
  // starts: counts 2, 0, 3 become 0, 2, 2, 5, and block k owns the entries from block_start[k] up
  // to, not including, block_start[k + 1]. A reflection that spans several blocks is entered in
  // each.
  std::vector<std::size_t> block_start(blocks + 1, 0);
  const auto block_of = [](int i) { return static_cast<std::size_t>(i - 1) / Block; };
  for (std::size_t r = 1; r <= reflections; ++r)
    if (lo[r] <= hi[r])
      for (std::size_t k = block_of(lo[r]); k <= block_of(hi[r]); ++k) ++block_start[k + 1];
  for (std::size_t k = 0; k < blocks; ++k) block_start[k + 1] += block_start[k];
  std::vector<int> block_reflections(block_start[blocks]);
  {
    // `next` is the write position of each block. Going through r in ascending order leaves each
    // block's list ascending, which the search for first and last reflections relies on.
    std::vector<std::size_t> next(block_start.begin(), block_start.end() - 1);
    for (std::size_t r = 1; r <= reflections; ++r)
      if (lo[r] <= hi[r])
        for (std::size_t k = block_of(lo[r]); k <= block_of(hi[r]); ++k)
          block_reflections[next[k]++] = static_cast<int>(r);
  }
  const int maxoverl = calc.limits.MaxOVERL;
  // One past the last point means "not found". Being larger than any real point, it also lets
  // std::min further down replace it without a separate test.
  const int none = points + 1;
  struct Block_Firsts {
    int later = 0, overlap = 0, with = 0;
  };
  std::vector<Block_Firsts> firsts(blocks, {none, none, none});
  // The loops below write through a bare pointer, so both ends of 1..points are checked against
  // the column of KR once, here and in the next test.
  if (npoints > 0 && A.KR.Lower(1) > 1)
    Data_Model::Slot_Index_Fault(1, A.KR.Lower(1), A.KR.Lower(1) + A.KR.Column_Size() - 1);
  if (npoints > 0 && static_cast<long long>(npoints) - A.KR.Lower(1) >= A.KR.Column_Size())
    Data_Model::Slot_Index_Fault(points, A.KR.Lower(1), A.KR.Lower(1) + A.KR.Column_Size() - 1);
  Data_Model::KR_Code* const kr_of = A.KR.Column(pattern).data() - A.KR.Lower(1);  // i = 1..points
  For_Each_Light_Chunk(npoints, [&](std::size_t from, std::size_t to) {
    // This needs chunks that start at a multiple of Block and hold at most Block points: k picks
    // the list of exactly one block, and the two arrays have room for Block points only.
    const std::size_t k = from / Block;
    const int begin = static_cast<int>(from) + 1, end = static_cast<int>(to);
    std::array<int, Block> first{}, last{};
    for (std::size_t e = block_start[k]; e < block_start[k + 1]; ++e) {
      const int r = block_reflections[e];
      const int b1 = std::max(begin, lo[static_cast<std::size_t>(r)]);
      const int e1 = std::min(end, hi[static_cast<std::size_t>(r)]);
      for (int i = b1; i <= e1; ++i) {
        const std::size_t q = static_cast<std::size_t>(i - begin);
        // As r ascends, the last writer is the highest reflection and `first` is set only once. If
        // 3 and 7 reach a point and 5 does not, the pair is still 3 and 7, and 5 lies inside it.
        last[q] = r;
        if (first[q] == 0) first[q] = r;
      }
    }
    for (const auto& [x_lo, x_hi] : excluded)
      for (int i = std::max(begin, x_lo); i <= std::min(end, x_hi); ++i) {
        // Done after the reflections so that it overrides them. The pair 0, 1 marks an excluded
        // point and stays distinct from 0, 0, a point that no reflection reaches.
        first[static_cast<std::size_t>(i - begin)] = 0;
        last[static_cast<std::size_t>(i - begin)] = 1;
      }
    // Counted in a local: the blocks' firsts share cache lines.
    Block_Firsts b{none, none, none};
    for (int i = begin; i <= end; ++i) {
      const int f = first[static_cast<std::size_t>(i - begin)];
      const int l = last[static_cast<std::size_t>(i - begin)];
      const Data_Model::KR_Code kr = Data_Model::Pack_KR(f, l, maxreflt);
      kr_of[i] = kr;
      if (f > 1 && b.later == none) b.later = i;
      // Both ends belong to the range: first 3 and last 7 are 5 reflections.
      if (l - f + 1 > maxoverl && b.overlap == none) b.overlap = i;
      if (kr != 0 && !Data_Model::Excluded_KR(kr, maxreflt) && b.with == none) b.with = i;
    }
    firsts[k] = b;
  });
  // Blocks are in ascending order of points, so the first block with a find holds the lowest point
  // of the pattern. Points count from 1, which leaves 0 free for "none".
  const auto first_of = [&](int Block_Firsts::*of) {
    for (const Block_Firsts& b : firsts)
      if (b.*of != none) return b.*of;
    return 0;
  };
  // The first point whose first reflection is a later one starts at the
  // first reflection.
  if (const int i = first_of(&Block_Firsts::later); i != 0) {
    const int l = Data_Model::Unpack_KR(kr_of[i], maxreflt).last;
    kr_of[i] = Data_Model::Pack_KR(1, l, maxreflt);
    // Widening the range changes its count, so the overlap test is repeated: a point with 4..9 had
    // 6 reflections and now has 1..9, that is 9. The find goes to the block of i, where std::min
    // keeps the lower point, and first_of then still returns the lowest one.
    int& overlap = firsts[block_of(i)].overlap;
    if (l > maxoverl) overlap = std::min(overlap, i);
  }
  const auto first_reflection = [&](int i) {
    return Data_Model::Unpack_KR(kr_of[i], maxreflt).first;
  };
  const auto last_reflection = [&](int i) {
    return Data_Model::Unpack_KR(kr_of[i], maxreflt).last;
  };

  if (pr.LST2 == Data_Model::Cycle_Output::Corrected_Points) {
    static constexpr const char* Labels[] = {"  2theta  ", " T.O.F. us", "Energy Kev", "  Q-value ",
                                             "  S-value "};
    // A unit outside the table takes the 2theta label instead of reading past its end.
    const char* label = pr.IXUNIT >= 0 && pr.IXUNIT <= Data_Model::X_Unit::Inverse_D
                            ? Labels[pr.IXUNIT]
                            : Labels[0];
    File_Units::Write_Line(unit, "");
    if (pr.ConstantStep != 0)
      File_Units::Write_Line(
          unit, Format_IO::Write("(a,f15.6,a,f15.6,a,f11.6,a,a10)", " Pattern from ", pr.Thmin,
                                 " to", pr.Thmax, " in steps of ", pr.Step, " ", label));
    else
      File_Units::Write_Line(unit, Format_IO::Write("(a,f15.6,a,f15.6,a,1x,a10)", "Pattern from ",
                                                    pr.Thmin, " to ", pr.Thmax, " in", label));
    File_Units::Write_Line(unit, std::string("   ") + label + "       Ytotal         Backg" +
                                     "         Ynet      Variance  K11  K21");
    for (int i = 1; i <= points; ++i) {
      const float bk = Background_At_Point(calc, i);
      File_Units::Write_Line(
          unit,
          Format_IO::Write("(1x,f12.3,3f14.2,f12.3,2i5)", A.TXV(i, pattern), A.Y(i, pattern), bk,
                           A.Y(i, pattern) - bk, A.VAR(i, pattern),
                           first_reflection(i), last_reflection(i)));
    }
    File_Units::Flush(unit);
  }

  // This comes after the point listing, which has been written and flushed by now, so it can be
  // consulted when the run stops here.
  if (const int i = first_of(&Block_Firsts::overlap); i != 0) {
    const int count = last_reflection(i) - first_reflection(i) + 1;
    Run_Services::Observer().Screen(" Excessive peak overlap! (see *.OUT)");
    File_Units::Write_Line(
        unit, Format_IO::Write("(a,i3)", " => Excessive peak overlap for pattern ", pattern));
    File_Units::Write_Line(unit, Format_IO::Write("(a,i5,a,i5,a)", "    at the ", i,
                                                  "th step there are ", count, " reflections"));
    File_Units::Write_Line(unit, " => Solutions: ");
    File_Units::Write_Line(
        unit,
        Format_IO::Write("(a,f8.3)", "    Decrease the value of *WDT* which is now ", pr.Wdt));
    File_Units::Write_Line(unit, "    Perhaps the FWHM parameters give too broad peaks");
    File_Units::Write_Line(unit, "    Change the starting values of FWHM parameters!");
    File_Units::Write_Line(unit, "    The maximun allowed number of reflections contributing");
    File_Units::Write_Line(unit,
                           Format_IO::Write("(a,i6)", "    to a single point is: ", maxoverl));
    Stop(" Excessive peak overlap");
  }
  // `with` stays 0 when each point is either excluded or out of reach of all reflections.
  const int with = first_of(&Block_Firsts::with);
  if (with == 0) Stop(" NO REFLECTIONS FOUND -> Check your input data");
  // The asymmetry acts only on reflections below AsyLim: a refined Asy1 of
  // the first phase with none there cannot work.
  if (const int r = first_reflection(with); r >= 1 && A.REFS(r, 2, pattern) >= pr.AsyLim &&
                                            calc.phase_patterns[1].Phase_Numbers[Slot::Asy1] != 0 &&
                                            pr.IXUNIT == X_Unit::Two_Theta) {
    File_Units::Write_Line(unit, " => Asymmetry parameters usage invalid !!");
    Run_Services::Observer().Screen(
        " Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
    Stop(" Asymmetry parameters usage invalid !!");
  }
  // A phase stops the run when its Pref2 is refined while Pref1 and Pref2 are both zero within
  // 1e-7. Zero values that are not refined are accepted.
  for (int ph = 1; ph <= calc.global.NPHASE; ++ph) {
    const Data_Model::Phase_Pattern_Record& pp = calc.phase_patterns[ph];
    if (std::abs(pp.Phase_Values[Slot::Pref1]) <= 1e-7f &&
        std::abs(pp.Phase_Values[Slot::Pref2]) <= 1e-7f && pp.Phase_Numbers[Slot::Pref2] != 0) {
      File_Units::Write_Line(unit, " => Preferred orientation usage invalid !!");
      Run_Services::Observer().Screen(" Preferred orientation usage invalid !!");
      Stop(" Preferred orientation usage invalid !!");
    }
  }
}

}  // namespace Profiles
