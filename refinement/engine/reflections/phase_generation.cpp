// Generate_Phase_Reflections: the reflections of a powder phase in a
// pattern, from its group, with the satellites of its propagation vectors.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/profiles/profiles.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/listing_records.h"
#include "engine/run_services/run_observer.h"
#include "engine_reflection_lists_internal.h"
#include "reflections_patterns/orbx_hkl.h"
#include "text_math/kit_math.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Reflection_Lists {

namespace Profile = Data_Model::Profile;
namespace X_Unit = Data_Model::X_Unit;

namespace {

using namespace Data_Model;
namespace Slot = Phase_Slot;
using Internal::Half_Degree;
using Internal::Max_Bragg_Angle;
using Run_Services::Listing;

// Builds the reflection entries of one phase in one pattern. The range of the pattern is first
// turned into limits on s = 1/(2d), then a symmetry group is chosen, since the check on the size
// of the request needs its counts, and only then does the library generate the list of parent
// indices. Each parent is expanded into itself and its satellites, and the survivors go to
// Set_Reflection_Entry together with a context that carries the running reflection number and the
// accepted range. Ordering comes last, once the count of the phase is stored.
constexpr float Four_Pi = ORBX_Kit::Four_Pi_sp;
constexpr float Density_2Theta = 0.8772982f;  // 16 pi^2 / 180
// The packed code holds indices -128..127 only (Reflection_Terms).
bool Packable(const ORBX_Hkl::Int3& h) {
  return Reflection_Terms::Codable_Indices(h[0], h[1], h[2]);
}

// Here s is sin(theta)/lambda = 1/(2d) in A-1, d is in Angstroms and x is in the unit of the
// pattern's abscissa. s_low can lie below smin: it drops to zero where no largest d applies, while
// smin still matches the printed dmax.
struct Phase_Limits {
  float smin = 0.0f, smax = 0.0f, dmin = 0.0f, dmax = 0.0f, xmin = 0.0f, xmax = 0.0f;
  float rho = 0.0f;
  float s_low = 0.0f;  // the lower s of the generation and acceptance
  bool valid = true;
};

float Mean_Step(Data_Model::Engine_Records& R, int p) {
  const Pattern_Record& pat = Pattern(R, p);
  // With fewer than two points there is no interval to average, and the division below would be by
  // zero or less.
  if (pat.NPTS < 2) return pat.Step;
  const auto& txv = Arrays().TXV;
  return (txv(pat.NPTS, p) - txv(1, p)) / static_cast<float>(pat.NPTS - 1);
}

// The extension of the 2theta range beyond its last point: the range of
// the profile there, in degrees of 2theta.
float Extension(Data_Model::Engine_Records& R, int p, int phase, float theta) {
  const Pattern_Record& pat = Pattern(R, p);
  const Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, p);
  const auto& v = pp.Phase_Values;
  const float t = std::tan(theta), c = std::cos(theta);
  // The squared Gaussian width at this angle: U tan^2 + V tan + W plus a size term over cos^2.
  // Poor starting values can make it negative, hence the tiny width substituted before the root.
  const float sum = v[Slot::U] * t * t + v[Slot::V] * t + v[Slot::W] + v[Slot::GauSiz] / (c * c);
  float H = sum < 1e-20f ? 1e-10f : std::sqrt(sum);
  if (pp.Npr == Profile::Tch_Pseudo_Voigt) {
    const float hl = v[Slot::X] * t + v[Slot::Y] / c;
    float eta = 0.0f, total = 0.0f;
    Profiles::Tch_Eta(H, hl, total, eta);
    H = total;
  }
  // With Wdt = 8 and H = 0.2 degrees the allowance is 3.2 degrees, or 9.6 with propagation
  // vectors, because a satellite can lie well away from its parent. The wavelength adjustments
  // below act on this product.
  float E = H * pat.Wdt * (ph.Nvk != 0 ? 6.0f : 2.0f);
  if (pat.Lambda1 < 0.5f) E *= 0.5f;
  if (pat.Lambda1 > 2.5f) E *= 3.0f;
  return std::abs(ph.JBT) == Phase_Job::Profile_Matching_Scale ? 0.0f : E;
}

Phase_Limits Limits_Of(Data_Model::Engine_Records& R, int p, int phase) {
  const Pattern_Record& pat = Pattern(R, p);
  const float u = Phase_Pattern(R, phase, p).dlim;
  // A dlim of 0.001 or less means that the user set no smallest d; Generate_Phase_Reflections
  // repeats this test and the two must agree.
  const bool user = u > 0.001f;
  const float volume = Phase(R, phase).Phase_Cell.volume;
  const float step = Mean_Step(R, p);
  const float dtt1 = pat.Dtt1_Eff;
  Phase_Limits L;
  switch (pat.IXUNIT) {
    case X_Unit::Two_Theta: {
      const float theta = pat.Thmax * Half_Degree;
      const float E = Extension(R, p, phase, theta);
      // The floor on s keeps dmax finite when the pattern starts at zero angle: 0.001 corresponds
      // to d = 500 A.
      L.smin = std::max(std::sin(pat.Thmin * Half_Degree) / pat.Lambda1, 0.001f);
      L.smax = std::sin(std::min(theta + E * Half_Degree, Max_Bragg_Angle)) / pat.Lambda1;
      // At a fixed angle s goes as 1/lambda, so the longer of two wavelengths reaches smaller s
      // and the shorter one larger s. For 1.5406 and 1.5444 smin shrinks by the factor 0.9975.
      if (pat.Lambda2 > pat.Lambda1) L.smin *= pat.Lambda1 / pat.Lambda2;
      if (pat.Lambda2 > 0.0f && pat.Lambda2 < pat.Lambda1) L.smax *= pat.Lambda1 / pat.Lambda2;
      if (user) L.smax = std::min(L.smax, 0.5f / u);
      L.dmax = 0.5f / L.smin, L.dmin = 0.5f / L.smax;
      L.xmin = pat.Thmin, L.xmax = std::min(pat.Thmax + E, 179.0f);
      // Reciprocal lattice points per step are this value times sin^2(theta) cos(theta). It
      // follows from 4 pi R^2 V dR with R = 2 sin(theta)/lambda; only the part that does not
      // depend on the angle is kept here.
      L.rho = volume * Density_2Theta * step / (pat.Lambda1 * pat.Lambda1 * pat.Lambda1);
      L.s_low = L.smin;
      break;
    }
    case X_Unit::Time_Of_Flight: {
      L.dmax = pat.Thmax / (pat.NPROF == Profile::Tof_Btb_Gauss_Crossover ? pat.Dtt1t_Eff : dtt1);
      float x1 = pat.Thmin;
      // When the first excluded region covers the start of the pattern, the useful range begins at
      // the end of that region, which raises dmin and saves reflections nobody would use.
      if (pat.NEXCRG >= 1 && pat.Excl_Low[1] <= pat.Thmin && pat.Thmin < pat.Excl_High[1])
        x1 = pat.Excl_High[1];
      float t = x1 / dtt1;
      t -= Internal::Tof_D_Margin(t);
      // The margin admits peaks centred just before the first point. The floor of 0.1 A bounds
      // smax at 5, even if the margin takes t to zero or below.
      L.dmin = std::max(t, 0.1f);
      if (user) L.dmin = std::max(L.dmin, u);
      L.smin = 0.5f / L.dmax, L.smax = 0.5f / L.dmin;
      L.xmin = dtt1 * L.dmin, L.xmax = pat.Thmax;
      // Here the factor that depends on the reflection is 1/d^4, since R = dtt1/x; in the energy
      // case below, where R = x/dtt1, it is 1/d^2.
      L.rho = step * Four_Pi * volume / dtt1;
      L.s_low = 0.0f;  // arbitrarily large d: the printed limits keep dmax
      break;
    }
    case X_Unit::Energy: {
      float x2 = pat.Thmax;
      // Capped at IEXCL, so a larger count of regions does not index beyond that entry. Only the
      // last region is tested, for the high-energy end of the pattern.
      const int last = std::min(pat.NEXCRG, IEXCL);
      if (last >= 1 && pat.Excl_Low[last] < pat.Thmax && pat.Thmax < pat.Excl_High[last])
        x2 = pat.Excl_Low[last];
      // The reflections beyond either end whose tails reach into the
      // pattern.  A range that reaches down to no energy at all has no
      // lowest s: it is generated from s = 0, as time of flight is.
      const float x1 = pat.Thmin - Internal::Energy_Peak_Range(R, p, phase, pat.Thmin);
      const float E = Internal::Energy_Peak_Range(R, p, phase, x2);
      L.dmax = dtt1 / (x1 > 0.0f ? x1 : pat.Thmin);
      L.dmin = dtt1 / (x2 + E);
      L.smin = 0.5f / L.dmax, L.smax = 0.5f / L.dmin;
      if (user) {
        L.smax = std::min(L.smax, 0.5f / u);
        // dmin is derived again from the tightened smax so that the printed limit agrees with what
        // is generated.
        L.dmin = 0.5f / L.smax;
      }
      L.xmin = std::max(std::min(pat.Thmin, x1), 0.0f), L.xmax = std::max(pat.Thmax, x2 + E);
      L.rho = step * Four_Pi * volume / dtt1;
      L.s_low = x1 > 0.0f ? L.smin : 0.0f;
      break;
    }
    case X_Unit::Q:
    case X_Unit::Inverse_D: {
      // Q = 4 pi s and 1/d = 2 s. A Q of 10 gives s = 0.796 and d = 0.628 A. These two units get
      // no extension for peak tails, and rho stays zero.
      const float scale = pat.IXUNIT == X_Unit::Q ? Four_Pi : 2.0f;
      L.smin = pat.Thmin / scale, L.smax = pat.Thmax / scale;
      if (user) L.smax = std::min(L.smax, 0.5f / u);
      L.dmax = 0.5f / L.smin, L.dmin = 0.5f / L.smax;
      L.xmin = pat.Thmin, L.xmax = pat.Thmax;
      L.s_low = L.smin;
      break;
    }
    default:
      // Other scattering variables are not produced by the reader of the
      // control file; nothing is accepted.
      L.valid = false;
      break;
  }
  return L;
}

// The text that stands against each Laue class in the symbol of a magnetic
// phase's lattice group.
std::string_view Laue_Text(std::string_view laue) {
  static constexpr std::pair<std::string_view, std::string_view> Table[] = {
      {"-1", " -1"},         {"2/m", " 2/m"},  {"mmm", " m m m"},  {"4/m", " 4/m"},
      {"4/mmm", " 4/m m m"}, {"-3", " -3"},    {"-3m", " -3 m"},   {"6/m", " 6/m"},
      {"6/mmm", " 6/m m m"}, {"m-3", " m -3"}, {"m-3m", " m -3 m"}};
  const std::string_view key = ORBX_Kit::Trim(laue);
  for (const auto& [k, text] : Table)
    if (k == key) return text;
  // An unmatched class falls back to the lowest Laue symmetry, which merges only h with -h and so
  // yields a longer list instead of losing reflections.
  return " -1";
}

ORBX_Space_Groups::SpaceGroup_Record Generation_Group(Data_Model::Engine_Records& R, int p,
                                                      int phase, const Listing& out) {
  Phase_Record& ph = Phase(R, phase);
  ORBX_Space_Groups::SpaceGroup_Record group;
  const int jbt = std::abs(ph.JBT);
  const auto laue_record = [&](const std::string& laue) {
    out.List({" => Laue symmetry ", ORBX_Kit::Padded_To_Width(laue, 5),
              " will be used to generate HKL for pattern# ", p});
  };
  // The group comes from one of three sources: the symbol read afresh, a symbol composed from
  // lattice letter and Laue class, or the group the phase already holds. The first branch can also
  // change the phase itself.
  if (ph.Isy != Symmetry_Input::Symbol) {
    static constexpr std::string_view Triclinic[] = {"P 1", "A 1", "B 1", "C 1",
                                                     "I 1", "F 1", "R 1"};
    if (jbt == Phase_Job::Magnetic || jbt == Phase_Job::Magnetic_Spherical ||
        jbt == Phase_Job::Nuclear_Magnetic)
      for (std::string_view t : Triclinic)
        if (ORBX_Kit::Trim_Right(ph.SG_Symbol) == t) ph.SG_Symbol = std::string(1, t[0]) + " -1";
    // For the magnetic job types a triclinic symbol without a centre gains one, so "A 1" becomes
    // "A -1". The new symbol is stored in the phase, not just in the local group, so later readers
    // of SG_Symbol see it.
    ORBX_Space_Groups::Set_SpaceGroup(ph.SG_Symbol, group);
    laue_record(group.Laue_Class);
  } else if ((jbt == Phase_Job::Nuclear_Magnetic || jbt == Phase_Job::Displacement_Modes) &&
             ph.Mag_Mark == 1) {
    const auto& own = ph.Phase_SpaceGroup;
    // Letter "I" with class "4/mmm" gives "I 4/m m m". Such a symbol has no screw axes or glide
    // planes, so only the absences due to centring remain.
    const std::string symbol = std::string(own.Lattice_Letter.empty() ? "P" : own.Lattice_Letter) +
                               std::string(Laue_Text(own.Laue_Class));
    ORBX_Space_Groups::Set_SpaceGroup(symbol, group);
    laue_record(group.Laue_Class);
    out.List({" => Only Lattice reflection conditions are considered (magnetic phase)"});
  } else {
    group = ph.Phase_SpaceGroup;
    laue_record(group.Laue_Class);
  }
  return group;
}

// Whether the reflection lies on the layer axis with an index that is no
// multiple of the layer order.
bool Off_Layer(const Phase_Record& ph, const ORBX_Hkl::Int3& h) {
  const int axis = ph.Layer_Axis, order = ph.Supercell_Order;
  // A zero order has to leave here, because it would be the divisor of the remainder below.
  if (axis < 1 || axis > 3 || order == 0) return false;
  // The other two axes follow cyclically: axis 3 gives a = 2, b = 0, c = 1. With order 3 on that
  // axis (0 0 4) is rejected, while (0 0 6) and (1 0 4) are kept.
  const int a = axis - 1, b = axis % 3, c = (axis + 1) % 3;
  return h[static_cast<std::size_t>(b)] == 0 && h[static_cast<std::size_t>(c)] == 0 &&
         h[static_cast<std::size_t>(a)] % order != 0;
}

// The indices the library's generation looks at for s up to s_high: h in
// -m..m with m = nint(2 a s_high + 1), and so on, at most.
double Generation_Candidates(const ORBX_Cell::Cell_Type& cell, double s_high) {
  // Kept in double because the product can exceed an int. A cubic cell of 10 A at s = 0.5 gives m
  // = 11, thus 23 values per index and 12167 candidates.
  double n = 1.0;
  for (float a : cell.lengths) n *= 2.0 * std::round(2.0 * a * s_high + 1.0) + 1.0;
  return n;
}

// The stop of limits that the generation cannot meet (see
// Generate_Phase_Reflections).
void Refuse_Unbounded_Limits(const Phase_Limits& L, const Phase_Record& ph,
                             const ORBX_Space_Groups::SpaceGroup_Record& group,
                             int max_reflections) {
  const double lo = L.s_low, hi = L.smax;
  const bool finite = std::isfinite(lo) && std::isfinite(hi);
  const double estimate =
      finite ? Estimated_Reflections(ph.Phase_Cell.volume, group.Reduced_Count,
                                     group.Centring_Count, lo, hi)
             : 0.0;
  const double candidates = finite ? Generation_Candidates(ph.Phase_Cell, hi) : 0.0;
  // The estimate is a volume count and not exact, so up to twice the capacity passes and the exact
  // checks come later. The candidates are tested separately: a large cell with high symmetry or
  // centring can have few reflections yet a very long search.
  if (finite && estimate <= 2.0 * max_reflections && candidates <= Max_Generation_Candidates)
    return;
  char line[2][160];
  std::snprintf(line[0], sizeof line[0], " => Reflections asked between S(1/d) = %g and %g A-1",
                2.0 * lo, 2.0 * hi);
  if (!finite)
    std::snprintf(line[1], sizeof line[1], " => Limits without end: check the wavelength and range");
  else
    std::snprintf(line[1], sizeof line[1],
                  " => About %.3g reflections (%.3g indices to search) for a capacity of %d",
                  estimate, candidates, max_reflections);
  Listing().Line(line[0]);
  Listing().Line(line[1]);
  Run_Services::Observer().Screen(line[0]);
  Run_Services::Observer().Screen(line[1]);
  Run_Services::Fatal_Stop(" Too many reflections ");
}

// listed adds the message to the listing; the screen message and the stop happen in either case.
[[noreturn]] void Too_Many(int max_reflections, bool listed) {
  if (listed) Listing().List({max_reflections, "  Too many reflections"});
  Run_Services::Observer().Screen_Values(" Too many reflections", max_reflections, 0.0f, 1);
  Run_Services::Fatal_Stop(" Too many reflections ");
}

}  // namespace

double Estimated_Reflections(double cell_volume, int reduced_count, int centring_count,
                             double s_low, double s_high) {
  // Points of the reciprocal lattice in a sphere of radius R = 2 s: 4/3 pi
  // R^3 over the reciprocal cell's volume 1 / V.
  const auto points = [cell_volume](double s) {
    const double r = 2.0 * std::max(s, 0.0);
    return 4.0 / 3.0 * 3.14159265358979 * r * r * r * std::abs(cell_volume);
  };
  // The Laue order is twice the reduced count, as h and -h are equivalent. For V = 1000 A^3 and s
  // from 0 to 0.5 there are about 4189 points; a reduced count of 4 leaves 524, and a body-centred
  // lattice half of that. Counts of zero are treated as one.
  const double laue = 2.0 * std::max(reduced_count, 1);
  return std::max(points(s_high) - points(s_low), 0.0) / (laue * std::max(centring_count, 1));
}

void Generate_Phase_Reflections(Data_Model::Engine_Records& R, int p, int max_reflections,
                                int phase) {
  Pattern_Record& pat = Pattern(R, p);
  Phase_Record& ph = Phase(R, phase);
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, p);
  const Listing out;
  const float u = pp.dlim;
  const bool user = u > 0.001f;

  Entry_Context ctx;
  ctx.pattern = p, ctx.phase = phase;
  const int n_start = Internal::Earlier_Reflections(R, p, phase);
  // Numbering continues after the earlier phases of the pattern, so max_reflections is a capacity
  // shared by the phases and not one for each.
  ctx.n = n_start;
  ctx.atom_offset = Phase_Atom_Offset(R, phase);
  for (int i = 1; i < phase; ++i) ctx.sp_ref_offset += Phase_Pattern(R, i, p).Nsp_Ref;
  // With the -k vectors appended and effective moments, h + k and -h - k
  // are told apart and each satellite counts for the whole set of vectors.
  const bool pairs = ph.Nvk_Pair_Flag == "Y" && ph.EFF_MOMENT;
  const float tolerance = pairs ? 1e-5f : 1e-4f;
  ctx.vector_factor = pairs ? ph.Nvk : 1;

  Phase_Limits L = Limits_Of(R, p, phase);
  ctx.rho = L.rho;
  Reflection_Work(R).Further_Ints.fill(0);
  const auto group = Generation_Group(R, p, phase, out);

  // The list is allocated at full capacity before the call. A negative capacity is taken as zero,
  // since the cast would turn it into an enormous size.
  std::vector<ORBX_Hkl::Reflection_Record> list(
      static_cast<std::size_t>(std::max(max_reflections, 0)));
  int count = 0;
  // This must precede the generation, whose search grows with the cube of s. With invalid limits
  // both calls are skipped and count stays zero, so the loop below adds nothing.
  if (L.valid) Refuse_Unbounded_Limits(L, ph, group, max_reflections);
  if (L.valid)
    ORBX_Hkl::Generate_Hkl_List(ph.Phase_Cell, group, true, L.s_low, L.smax, count, list);
  out.List({" => Reflections generated between S(1/d)min:", 1.0f / L.dmax,
            " A-1 and S(1/d)max:", 1.0f / L.dmin, " A-1"});
  out.List({" =>                                    dmax:", L.dmax, " A   and      dmin:", L.dmin,
            " A"});
  out.List({" => The number of reflections generated is: ", count});
  out.List({" => The max. scatt. variable (gen.ref.) is: ", L.xmax});
  if (ph.Isy != Symmetry_Input::Symbol) {
    if (pp.Irf == Reflection_Source::Generated)
      out.List({" => A new file with relevant HKLs for the present model will be written",
                "    because isym/=0"});
    else if (pp.Irf < 0)
      out.List({" => (hkl) progenitors generated from space group symbol",
                "     a file with hkl-satellites relevant to the present model",
                "     will be written"});
  }
  if (user) {
    out.List({" => Generation of reflections limited by user to d > dmin: ", u, " Angstroms"});
    if (pat.IXUNIT == X_Unit::Two_Theta) {
      // The user's d limit also has to narrow the abscissa range: for lambda = 1.54 and d = 1.0
      // the end is 2 asin(0.77) = 100.7 degrees.
      L.xmax = std::min(L.xmax, 2.0f * ORBX_Numerics::Arcsin_Degrees_sp(0.5f * pat.Lambda1 / u));
      out.List({"                                         2Theta(max) = ", L.xmax, " degrees "});
    } else if (pat.IXUNIT == X_Unit::Time_Of_Flight) {
      L.xmin = std::max(L.xmin, pat.Dtt1_Eff * u);
      out.List(
          {"                                         T.O.F.(min) = ", L.xmin, " micro-seconds "});
    } else if (pat.IXUNIT == X_Unit::Energy) {
      L.xmax = std::min(L.xmax, pat.Dtt1_Eff / u);
      out.List({"                                         Energy(max) = ", L.xmax, " KeV "});
    }
  }
  // Set only now, after the user limit has narrowed the range, because set_up hands ctx to every
  // entry.
  ctx.xmin = L.xmin, ctx.xmax = L.xmax;

  const int nvk = ph.Nvk;
  // A second wavelength counts only if it is present and differs from the first; otherwise each
  // reflection would be entered twice at the same place.
  const int components =
      std::abs(pat.Lambda2) >= 0.001f && std::abs(pat.Lambda2 - pat.Lambda1) >= 1e-6f ? 2 : 1;
  // The stored vectors by kind: those of the reflections themselves
  // (v = 0) and those of the satellites.  A satellite falls on a reflection
  // of the lattice only when its vector is the zone centre (k = 0 or a
  // vector of the reciprocal lattice); it is the magnetic or modulated part
  // of that point, not a repeat of its nuclear part, so the two kinds are
  // never duplicates of each other.
  struct Stored {
    std::array<float, 3> H;
    bool satellite;
  };
  std::vector<Stored> stored;
  const auto duplicate = [&](const std::array<float, 3>& H, bool satellite) {
    for (const auto& [S, kind] : stored) {
      if (kind != satellite) continue;
      bool plus = true, minus = true;
      for (int c = 0; c < 3; ++c) {
        const std::size_t k = static_cast<std::size_t>(c);
        plus = plus && std::abs(H[k] + S[k]) < tolerance;
        minus = minus && std::abs(H[k] - S[k]) < tolerance;
      }
      if (plus || (!pairs && minus)) return true;
    }
    return false;
  };
  // Tries one entry for each wavelength. Only accepted vectors are remembered, and only when there
  // are propagation vectors, as nothing else can coincide. The duplicate test is made before this
  // call, so the second component is not taken for a repeat of the first.
  const auto set_up = [&](Entry_Candidate e) {
    for (int c = 1; c <= components; ++c) {
      e.component = c;
      if (!Set_Reflection_Entry(R, e, ctx) || nvk < 1) continue;
      if (static_cast<int>(stored.size()) >= max_reflections) Too_Many(max_reflections, false);
      stored.push_back({e.H, e.v >= 1});
    }
  };
  bool opened = false;
  for (int g = 0; g < count; ++g) {
    const auto& ref = list[static_cast<std::size_t>(g)];
    const auto& h = ref.H;
    if (!Packable(h)) continue;
    if (Off_Layer(ph, h)) continue;
    // The satellites of the origin have no parent in the list, so they are added once, ahead of
    // the first usable parent. An empty list therefore yields none.
    if (!opened && nvk >= 1) {
      opened = true;
      for (int v = 1; v <= nvk; ++v) {
        const auto k = Internal::Kvec(R, phase, v);
        // A zero vector would put the satellite on the origin itself, where s = 0.
        if (std::abs(k[0]) + std::abs(k[1]) + std::abs(k[2]) < 1e-5f) continue;
        // Leaves room for both wavelength components of the next candidate: with a capacity of
        // 100, n = 98 still passes and 99 stops.
        if (ctx.n > max_reflections - 2) Too_Many(max_reflections, true);
        Entry_Candidate e{.H = k, .h = {0, 0, 0}, .sign = 1, .v = v, .origin = true, .mult = 1};
        e.s = ORBX_Hkl::Hkl_Length_Real(k, ph.Phase_Cell);
        set_up(e);
      }
    }
    for (int sign : {1, -1}) {
      if (sign == -1 && nvk < 1) break;
      // The lattice reflection, v = 0, is tried only with the positive sign and is left out when
      // satellites alone are asked for. Two vectors thus give five candidates per parent, or four
      // without the parent itself.
      const int v_start = sign == -1 || pp.Irf == Reflection_Source::Generated_Satellites ? 1 : 0;
      for (int v = v_start; v <= nvk; ++v) {
        const auto H = Internal::Scattering_Vector(R, phase, sign, h, v);
        if (nvk >= 1 && !stored.empty() && duplicate(H, v >= 1)) continue;
        const float s = ORBX_Hkl::Hkl_Length_Real(H, ph.Phase_Cell);
        // The generator bounded the parents only; adding a vector can carry a satellite across
        // either limit.
        if (s > L.smax || s < L.s_low) continue;
        if (ctx.n > max_reflections - 2) Too_Many(max_reflections, true);
        set_up({.H = H, .h = h, .sign = sign, .v = v, .mult = ref.Mult, .s = s});
      }
    }
  }
  // The count covers this phase alone. It is stored before the ordering, whose arguments do not
  // include it.
  pp.Reflection_Counts = ctx.n - n_start;
  if (user) out.List({" => The effective number of generated reflections is: ", ctx.n});
  Reflection_Terms::Order_Reflections(R, p, max_reflections, phase);
}

void Generate_Phase_Reflections(int p, int max_reflections, int phase) {
  Generate_Phase_Reflections(Data_Model::Records(), p, max_reflections, phase);
}

}  // namespace Reflection_Lists
