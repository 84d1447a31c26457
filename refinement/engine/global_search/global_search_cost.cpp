// The cost that the annealing minimises: the intensities of a reflection
// range for the current configuration, compared with the observed
// integrated intensities (or the powder clusters) as an R-factor or a
// reduced chi^2.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/global_search/global_search.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/structure_factors/structure_factors.h"
#include "global_search_internal.h"

namespace Global_Search {

namespace {

namespace Job = Data_Model::Phase_Job;
using Sxtal_Intensities::Slot::Scale_Slot_Table;
using Sxtal_Intensities::Slot::Max_Scale_Number;
using Sxtal_Intensities::Slot::Scale_Slot;

// Scores one phase's current configuration over a reflection range that runs from first down to
// the lower number last. Sa_Cost computes the intensities into FF, through a gathered-atom path or
// through Intensity, then compares their scaled sums with cluster totals or with FOBS. When
// Nscalef is not zero the scale is refitted in the phase record before the comparison, so a call
// can change the record as well as return a number. Accept_Negative chooses between a percentage
// R-factor and a chi^2 per degree of freedom, and Defined turns a result that is not finite into
// Undefined_Cost.
float Defined(double cost) {
  return std::isfinite(cost) ? static_cast<float>(cost) : Undefined_Cost;
}

// The intensity of reflection m by the phase's job type (the searches
// refuse the job types that have none here before they start).
float Intensity(const Data_Model::Pattern_Calculation& c, int first, int m, int phase,
                int atom_offset, const Real3& h, float s2, Structure_Factors::Sf_Workspace& work,
                Sxtal_Intensities::Extinction_Warning& warning) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  float f2 = 0.0f;
  switch (std::abs(ph.JBT)) {
    case Job::Magnetic:
    case Job::Magnetic_Spherical:
    case Job::Nuclear_Magnetic: {
      // The magnetic job types through the single-crystal dispatch, which
      // forms no derivatives outside the least-squares runs and takes the
      // magnetic form factors of the cache from the workspace.
      const Reflection_Terms::Reflection_Code code =
          Reflection_Terms::Decode_Reflection(std::abs(c.arrays.IREFS(m, c.p)));
      // When the dispatch returns false the reflection counts with zero intensity, whatever f2
      // holds by then.
      if (!Sxtal_Intensities::Sxtal_Sf_Dispatch(c, m, phase, {code.h, code.k, code.l}, h, s2, f2, work,
                                                warning))
        f2 = 0.0f;
      return f2;
    }
    case Job::Crystal_Structure:
      return Sa_Nuclear_Sf(c, first, m, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2);
    case Job::Rigid_Body:
      Rigid_Bodies::Rigid_Body_Sf_Fast(c, m, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2,
                                       f2);
      return f2;
    default:
      return 0.0f;
  }
}

// Element 0 of k stays zero so that index i matches Coefficients[i]; Sa_Cost reads a to f from
// elements 1 to 6.
struct Weighting {
  int scheme = 0;
  float mean_variance = 0;
  std::array<float, 7> k{};  // a .. f at 2 .. 7 (the WGHT record's reals)
};

}  // namespace

// Sa_Cost sets this count only when plot is true, so scoring calls in between leave the number of
// points in Y, YC and TXV untouched.
int& Plot_Point_Count() {
  static int n = 0;
  return n;
}

// ICOD, CORR and the observed values must be in place before the call, while FF is overwritten for
// the range. sum_obs serves the reflection list only; the cluster branch normalises by Sum_Yobs
// instead.
float Sa_Cost(Data_Model::Engine_Records& R, const Data_Model::Pattern_Calculation& c, int phase,
              int atom_offset, int first, int last, float sum_obs, bool plot) {
  const int p = c.p;
  Data_Model::Dynamic_Arrays& A = c.arrays;
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, p);
  const Data_Model::Global_Control& g = c.global;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  // The displaced positions of a symmetry-mode phase are built anew at
  // every call, on its first reflection.
  if (phase >= 1 && phase <= Data_Model::NPHT)
    c.objects.Mode_Phases[phase].Done = false;
  const bool modes = std::abs(ph.JBT) == Job::Symmetry_Modes;
  if (ph.JBT == Job::Crystal_Structure || modes) {
    // The atoms gathered once for the whole range (Sa_Nuclear_Sf's sum, or
    // Sim_Sf_Terms' at the displaced positions).
    Nuclear_Phase n(c, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen);
    if (modes) Displace_By_Modes(n, c, phase, atom_offset);
    const float* cache = A.VAR.Column(1).data();
    // The cache holds nat values per reflection and begins with reflection first: with first = 500
    // and nat = 10, reflection 498 reads from offset 20. The offset is formed in long long so that
    // a long range with many atoms does not overflow int.
    for (int m = first; m >= last; --m) {
      const float stl = A.REFS(m, 4, p);
      A.FF(m, p) = Nuclear_Intensity(n, cache + static_cast<long long>(first - m) * n.nat,
                                               Scattering_Vector(c, phase, m), stl * stl,
                                               A.ASFA(m, p), A.BSFA(m, p));
    }
  } else {
    Structure_Factors::Sf_Workspace work;
    // The magnetic form factors of the cache (its second column).
    if (A.VAR.Allocated() && A.VAR.Columns() >= 2) {
      work.magnetic_form_factors = std::as_const(A.VAR).Column(2);
      work.form_factor_top = first;
    }
    Sxtal_Intensities::Extinction_Warning warning;
    for (int m = first; m >= last; --m) {
      const Real3 h = Scattering_Vector(c, phase, m);
      const float stl = A.REFS(m, 4, p);
      A.FF(m, p) = Intensity(c, first, m, phase, atom_offset, h, stl * stl, work, warning);
    }
  }
  Weighting w;
  w.scheme = c.pattern.IWGT;
  w.mean_variance = pp.Int_Stats.Mean_Variance;
  for (int i = 1; i <= 6; ++i) w.k[static_cast<std::size_t>(i)] = A.WGHT(p).Coefficients[i];
  const float a = w.k[1], b = w.k[2], cc = w.k[3], d = w.k[4], e = w.k[5], f = w.k[6];

  const int ipr = c.pattern.IOT;
  if (Data_Model::Decomposition_Clusters(ipr)) {
    Data_Model::Profile_Intensity_Data& data = Data_Model::Global(R).Profile_Intensities;
    // The factors are stored in the opposite order to the positions: with NRef = 3, position
    // Last_Position + 0 takes factor 2 and Last_Position + 2 takes factor 0. A factor beyond the
    // stored ones counts as zero, so its reflection adds nothing.
    const auto cluster_sum = [&](const Data_Model::Profile_Intensity_Record& cl) {
      double s = 0.0;
      const int n = cl.NRef;
      for (int k = 0; k < n; ++k) {
        const std::size_t at = static_cast<std::size_t>(n - k - 1);
        const float factor = at < cl.jLPC_x_Omega.size() ? cl.jLPC_x_Omega[at] : 0.0f;
        s += factor * A.FF(cl.Last_Position + k, p);
      }
      return s;
    };
    // The total already contains the present scale, so the ratio corrects it rather than replaces
    // it: scale 2 with total 500 and Sum_Yobs 250 becomes scale 1. A total that is zero, negative
    // or not finite leaves the scale alone.
    if (g.Nscalef != 0) {
      double total = 0.0;
      for (const auto& cl : data.Clusters)
        total += pp.Phase_Values[Data_Model::Phase_Slot::Scale] * cluster_sum(cl);
      if (total > 0.0 && std::isfinite(total))
        pp.Phase_Values[Data_Model::Phase_Slot::Scale] *= static_cast<float>(data.Sum_Yobs / total);
    }
    double num = 0.0;
    for (auto& cl : data.Clusters) {
      cl.ycal =
          static_cast<float>(pp.Phase_Values[Data_Model::Phase_Slot::Scale] * cluster_sum(cl));
      const float dy = cl.yobs - cl.ycal;
      if (!g.Accept_Negative) {
        num += std::abs(dy);
        continue;
      }
      float V = cl.sigma2;
      // A scheme other than 1, 2 or 3 keeps the cluster's own sigma2 as the variance.
      if (w.scheme == 1) {
        V = data.Mean_Sigma2;
      } else if (w.scheme == 2) {
        // P leans two to one towards the calculated value: yobs = 90 and ycal = 105 give P = 100,
        // which adds 400 to sigma2.
        const float P = (cl.yobs + 2.0f * cl.ycal) / 3.0f;
        V = cl.sigma2 + 0.04f * P * P;
      } else if (w.scheme == 3) {
        const float P = f * cl.yobs + (1.0f - f) * cl.ycal;
        V = (a * P) * (a * P) + cl.sigma2 + d + b * P;
      }
      num += dy * dy / V;
    }
    if (plot) {
      int n = 0;
      for (const auto& cl : data.Clusters) {
        ++n;
        if (n > c.limits.MaxPOINT) break;
        A.Y(n, p) = cl.yobs, A.YC(n, p) = cl.ycal, A.TXV(n, p) = cl.Cluster_Position;
      }
      // The loop leaves n one above the limit when it breaks, so the count is cut back: 150
      // clusters with MaxPOINT = 100 end at n = 101 and report 100.
      Plot_Point_Count() = std::min(n, c.limits.MaxPOINT);
    }
    if (!g.Accept_Negative) return data.Sum_Yobs > 0 ? Defined(100.0 * num / data.Sum_Yobs) : Undefined_Cost;
    const int dof = data.N_Clusters - g.NRELL;
    return dof > 0 ? Defined(num / dof) : Undefined_Cost;
  }

  // The reflection list.
  const auto scaled = [&](int m) {
    return pp.Phase_Values[Scale_Slot(A.ICOD(m, p))] * A.CORR(m, p) * A.FF(m, p);
  };
  // One common factor goes to the slots of the scale table, so the calculated total matches
  // sum_obs while the scales keep their ratios. It must come before the comparison loop, because
  // scaled reads the slots afresh at each call.
  if (g.Nscalef != 0) {
    double total = 0.0;
    for (int m = first; m >= last; --m)
      if (A.ICOD(m, p) != 0) total += scaled(m);
    if (total > 0.0 && std::isfinite(total)) {
      const float factor = static_cast<float>(sum_obs / total);
      for (int n = 1; n <= Max_Scale_Number; ++n)
        pp.Phase_Values[Scale_Slot_Table[static_cast<std::size_t>(n)]] *= factor;
    }
  }
  double num = 0.0;
  float G = 0.0f;
  int n_plot = 0;
  for (int m = first; m >= last; --m) {
    if (A.ICOD(m, p) == 0) continue;
    G += scaled(m);
    const float fo = A.FOBS(m, p);
    // A negative FOBS marks a reflection without an observation of its own; its calculated part
    // stays in G until the next one with FOBS >= 0. With FOBS -1, -1, 120 and calculated 30, 40,
    // 45, the single difference is 120 - 115 = 5.
    if (fo < 0.0f) continue;
    const float dif = fo - G;
    if (!g.Accept_Negative) {
      num += std::abs(dif);
    } else {
      const float sigma = A.SIGM(m, p);
      float V = sigma * sigma, q = 1.0f;
      if (w.scheme == 1) {
        V = w.mean_variance;
      } else if (w.scheme == 2) {
        const float P = (fo + 2.0f * G) / 3.0f;
        V = sigma * sigma + 0.04f * P * P;
      } else if (w.scheme == 3) {
        const float s = A.REFS(m, 4, p);
        const float P = f * fo + (1.0f - f) * G;
        V = e * s + d + (a * P) * (a * P) + b * P + sigma * sigma;
        // The sign of cc picks the form of the extra weight. With s = 0.5, cc = -2 gives q = 1 -
        // exp(-0.5), about 0.39, which rises towards 1 with s; cc = 2 gives exp(0.5), about 1.65,
        // which keeps growing with s. Between -1e-4 and 1e-4 q stays 1.
        if (cc < -1e-4f)
          q = 1.0f - std::exp(cc * s * s);
        else if (cc > 1e-4f)
          q = std::exp(cc * s * s);
      }
      num += q * dif * dif / V;
    }
    // The limit cuts the plotted points only; reflections past it still count in the cost.
    if (plot && n_plot < c.limits.MaxPOINT) {
      ++n_plot;
      A.Y(n_plot, p) = fo, A.YC(n_plot, p) = G, A.TXV(n_plot, p) = A.REFS(m, 4, p);
    }
    G = 0.0f;
  }
  if (plot) Plot_Point_Count() = n_plot;
  if (!g.Accept_Negative) return sum_obs > 0.0f ? Defined(100.0 * num / sum_obs) : Undefined_Cost;
  // The parameters varied for this phase, as in the phase's agreement
  // factors: in a search over several phases NRELL counts those of all.
  const int dof = pp.Int_Stats.Nobserv - Sxtal_Intensities::Phase_Parameter_Count(c, phase);
  return dof > 0 ? Defined(num / dof) : Undefined_Cost;
}

}  // namespace Global_Search
