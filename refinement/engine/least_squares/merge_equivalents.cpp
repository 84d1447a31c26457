// Merging of equivalent reflections: sorting, grouping, weighted means and
// internal agreement, the data-reduction listing, the rewritten Fourier file
// and the merged integrated-intensity file.
#include "engine/data_model/engine_limits.h"
#include "engine/least_squares/merge_equivalents.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Least_Squares {

namespace {

// Two reflections further apart than this in s are never compared for equivalence.
constexpr float Same_Stl = 1e-5f;
// The tolerance on the calculated intensity by which Merge_Equivalents_Kvec recognises
// equivalents.
constexpr float Same_Intensity = 1e-4f;
constexpr int Merged_Int_Unit = 15;

// A millionth of the value, but at least 1e-6: y = 5000 gives 0.005 and y = 0.2 gives 1e-6. A
// positive floor keeps the weights 1/sigma² finite.
float Sigma_Floor(float y) { return 1e-6f * std::max(std::abs(y), 1.0f); }

// The data-reduction listing of a merge.
struct Listing_Kind {
  bool kvec = false;     // the observations of a phase (else the Fourier file)
  bool vectors = false;  // the phase has propagation vectors
};

// Writes the merge in two passes over the groups: first the members of each group with its mean,
// then one line per unique reflection, followed by the totals. real_indices is read just for a
// phase with propagation vectors and must then hold one entry per group, in the same order;
// otherwise it may be empty.
void Write_Listing(Data_Model::Engine_Records& R, int u, const Merge_Result& m,
                   const Listing_Kind& kind, int phase,
                   const std::vector<std::array<float, 3>>& real_indices, float rf) {
  const auto line = [u](const std::string& t) { File_Units::Write_Line(u, t); };
  line(" DATA REDUCTION FILE ");
  line("");
  if (!kind.kvec) {
    ORBX_Space_Groups::Write_SpaceGroup_Info(Data_Model::Phase(R, phase).Phase_SpaceGroup, u);
    ORBX_Cell::Write_Cell_Metrics(Data_Model::Phase(R, phase).Phase_Cell, u);
  }
  for (const std::string& f : m.floored) line(f);
  line("");
  line("    DETAILED TREATMENT OF REFLECTIONS");
  line("    =================================");
  line("");
  // Tells the vector layout apart: the ivk column and the real indices appear only when it is
  // true.
  const bool v = kind.kvec && kind.vectors;
  if (!kind.kvec)
    line("  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
  else if (v)
    line("  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
  else
    line("  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
  // Takes the 1-based position in the sorted list, which is also the number printed in the first
  // column.
  const auto member = [&](int n) {
    const Merge_Record& r = m.sorted[static_cast<std::size_t>(n - 1)];
    if (v)
      File_Units::Write(u, "(i5,3i4,i3,18x,2f12.3,12x,f10.4)", n, r.h, r.k, r.l, r.ivk, r.y, r.sigma, r.s);
    else
      File_Units::Write(u, "(i5,3i4,18x,2f12.3,12x,f10.4)", n, r.h, r.k, r.l, r.y, r.sigma, r.s);
  };
  for (std::size_t g = 0; g < m.groups.size(); ++g) {
    const Merge_Group& G = m.groups[g];
    // From ini to fin is a span, not a list of members: reflections of other groups with nearly
    // the same s can lie between them. If a group has members 4 and 6, position 5 is passed over
    // here because group_of names another group.
    for (int n = G.ini; n <= G.fin; ++n)
      if (m.group_of[static_cast<std::size_t>(n - 1)] == static_cast<int>(g) + 1) member(n);
    // The leader is the first member in sorted order and lends its indices to the whole group.
    const Merge_Record& r = m.sorted[static_cast<std::size_t>(G.leader - 1)];
    if (v)
      File_Units::Write(u, "(a,3i4,i3,3i6,2f12.3)", "   =>", r.h, r.k, r.l, r.ivk, G.neqv, G.ini,
                        G.fin, G.mean, G.sigma);
    else
      File_Units::Write(u, "(a,3i4,3i6,2f12.3)", "   =>", r.h, r.k, r.l, G.neqv, G.ini, G.fin,
                        G.mean, G.sigma);
    line("");
  }
  line("");
  line("  FINAL LIST OF UNIQUE REFLECTIONS");
  line("  ================================");
  line("");
  if (!kind.kvec)
    line("   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda");
  else if (v)
    line("   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3");
  else
    line("   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda");
  for (std::size_t g = 0; g < m.groups.size(); ++g) {
    const Merge_Group& G = m.groups[g];
    const Merge_Record& r = m.sorted[static_cast<std::size_t>(G.leader - 1)];
    if (!kind.kvec) {
      File_Units::Write(u, "(3i4,5f14.8)", r.h, r.k, r.l, G.mean, G.sigma, r.fcalc, r.phase, r.s);
    } else if (v) {
      const auto& H = real_indices[g];
      File_Units::Write(u, "(4i4,2f13.4,i3,2f10.4,3f8.2)", r.h, r.k, r.l, r.ivk, G.mean, G.sigma,
                        r.cod, r.ic, r.s, H[0], H[1], H[2]);
    } else {
      File_Units::Write(u, "(3i4,2f13.4,i3,2f8.4)", r.h, r.k, r.l, G.mean, G.sigma, r.cod, r.ic, r.s);
    }
  }
  line("");
  const int L = static_cast<int>(m.groups.size());
  File_Units::Write(u, "(a,i6)", " => Number of reflections read               : ",
                    static_cast<int>(m.sorted.size()));
  File_Units::Write(u, "(a,i6)", " => Number of valid independent   reflections: ", L);
  File_Units::Write(u, "(a,i6)", " => Number of equivalent          reflections: ", m.equivalent);
  File_Units::Write(u, "(a,f6.2)", " => R-internal for equivalent reflections (%): ", m.r_internal);
  File_Units::Write(u, "(a,f6.2)", " => R-weighted for equivalent reflections (%): ", m.r_weighted);
  File_Units::Write(u, "(a,f6.2)", " => Average sigfob  equivalent reflections   : ", m.average_sigma);
  if (kind.kvec) File_Units::Write(u, "(a,f6.2)", " => RF-factor (obs-calc) after averaging     : ", rf);
}

// A listing that cannot be written stops the run naming it.
bool Open_Listing(int u, const std::string& name) {
  Run_Services::Open_Run_Output(u, name);
  return true;
}

}  // namespace

// Raises small sigmas, sorts by s, then lets each ungrouped reflection gather its equivalents
// among those that follow. Candidates are compared with the leader alone, so the predicate should
// not depend on which member leads. The positions stored in groups and group_of refer to the
// sorted list, counted from 1, and not to the order of the input.
Merge_Result Merge_Records(std::vector<Merge_Record> records, const Equivalence& equivalent) {
  Merge_Result m;
  for (Merge_Record& r : records)
    if (!(r.sigma >= Sigma_Floor(r.y))) {
      const float floor = Sigma_Floor(r.y);
      m.floored.push_back(Format_IO::Write("(a,3i4,a,g12.4,a,g12.4)", " => WARNING: reflection ",
                                           r.h, r.k, r.l, " has sigma", r.sigma,
                                           ", taken as", floor));
      r.sigma = floor;
    }
  std::vector<std::size_t> order(records.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorting is stable, so among equal s the record given first comes first and becomes the leader.
  // The early exit in the search below depends on this ascending order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return records[a].s < records[b].s; });
  for (std::size_t i : order) m.sorted.push_back(records[i]);
  const int N = static_cast<int>(m.sorted.size());
  m.group_of.assign(static_cast<std::size_t>(N), 0);
  const auto rec = [&](int n) -> const Merge_Record& { return m.sorted[static_cast<std::size_t>(n - 1)]; };
  double total_sigma = 0.0, A1 = 0, A2 = 0, B1 = 0, B2 = 0;
  for (int i = 1; i <= N; ++i) {
    // Already taken by an earlier leader; every reflection ends in exactly one group.
    if (m.group_of[static_cast<std::size_t>(i - 1)] != 0) continue;
    Merge_Group G{.leader = i, .neqv = 1, .ini = i, .fin = i};
    const int l = static_cast<int>(m.groups.size()) + 1;
    m.group_of[static_cast<std::size_t>(i - 1)] = l;
    G.weight = 1.0 / (static_cast<double>(rec(i).sigma) * rec(i).sigma);
    for (int j = i + 1; j <= N; ++j) {
      // As s rises along the list, no later reflection can be closer, so the search may stop here.
      // With a leader at 0.25000, one at 0.25002 already ends it.
      if (std::abs(rec(i).s - rec(j).s) > Same_Stl) break;
      if (!equivalent(rec(i), rec(j))) continue;
      m.group_of[static_cast<std::size_t>(j - 1)] = l;
      ++G.neqv;
      G.fin = j;
      G.weight += 1.0 / (static_cast<double>(rec(j).sigma) * rec(j).sigma);
    }
    double mean = 0.0, V = 0.0, span_sigma = 0.0;
    // Visits the members of the current group, relying on ini and fin being final by now.
    const auto members = [&](auto&& f) {
      for (int k = G.ini; k <= G.fin; ++k)
        if (m.group_of[static_cast<std::size_t>(k - 1)] == l) f(rec(k));
    };
    // Weights are 1/sigma² over their sum. For y = 100 with sigma 1 and y = 110 with sigma 2 they
    // are 1/1.25 = 0.8 and 0.25/1.25 = 0.2, so the mean is 80 + 22 = 102.
    members([&](const Merge_Record& r) { mean += (1.0 / (r.sigma * static_cast<double>(r.sigma))) / G.weight * r.y; });
    // The weighted scatter about that mean: 0.8 * 4 + 0.2 * 64 = 16 in the same example, a spread
    // of 4. It needs the finished mean, hence the second pass.
    members([&](const Merge_Record& r) {
      V += (1.0 / (r.sigma * static_cast<double>(r.sigma))) / G.weight * (mean - r.y) * (mean - r.y);
    });
    for (int k = G.ini; k <= G.fin; ++k) span_sigma += rec(k).sigma;
    const double S1 = span_sigma / std::max(1, G.fin - G.ini);
    G.mean = static_cast<float>(mean);
    // The larger of the two estimates wins. In the example the sigmas give (1 + 2) / 1 = 3 and the
    // spread 4, so sigma is 4. A lone reflection has no spread and a divisor of 1, and keeps its
    // own sigma.
    G.sigma = static_cast<float>(std::max(S1, std::sqrt(V)));
    total_sigma += G.sigma;
    // Lone reflections say nothing about agreement and are left out of the sums. The example adds
    // 2 + 8 = 10 to A1 and 210 to A2, an internal R of 4.76 %.
    if (G.neqv >= 2)
      members([&](const Merge_Record& r) {
        A1 += std::abs(mean - r.y);
        A2 += r.y;
        const double s2 = static_cast<double>(r.sigma) * r.sigma;
        B1 += (1.0 / G.weight) * (mean - r.y) * (mean - r.y) / s2;
        B2 += (1.0 / G.weight) * (r.y * static_cast<double>(r.y)) / s2;
        // Counts all members of such groups, the leader included: a pair adds 2.
        ++m.equivalent;
      });
    m.groups.push_back(G);
  }
  // The floor of 1 on both denominators gives an R of 0 when no group has two members.
  m.r_internal = static_cast<float>(100.0 * A1 / std::max(1.0, A2));
  m.r_weighted = static_cast<float>(100.0 * std::sqrt(B1 / std::max(1.0, B2)));
  // No group: an average of 0 (nothing to average).
  m.average_sigma = m.groups.empty() ? 0.0f : static_cast<float>(total_sigma / static_cast<double>(m.groups.size()));
  return m;
}

// Reads into a local record and copies it out at the end, so r is untouched when the line is
// rejected.
bool Read_Fourier_Record(std::string_view line, Merge_Record& r) {
  Merge_Record x;
  // The calculated values stand before the observed ones in this layout: fcalc and phase, then the
  // intensity, its sigma and s.
  if (Format_IO::Read(line, "(3i4,5f14.6)", x.h, x.k, x.l, x.fcalc, x.phase, x.y, x.sigma, x.s) != 0)
    return false;
  for (float v : {x.fcalc, x.phase, x.y, x.sigma, x.s})
    if (!std::isfinite(v)) return false;
  r = x;
  return true;
}

void Merge_Equivalents(int unit, int phase) { Merge_Equivalents(Data_Model::Records(), unit, phase); }

// Reads the Fourier file on the unit, merges by the symmetry of the phase, writes the listing and
// then replaces the file by its unique reflections. The unit must be connected on entry and is
// connected again on return, to a file in a different layout.
void Merge_Equivalents(Data_Model::Engine_Records& R, int unit, int phase) {
  // For jobs other than X-ray the equivalence test is asked to treat Friedel mates as equivalent.
  const bool friedel = Data_Model::Pattern(R, 1).JOBTYP != Data_Model::Job_Type::Xray;
  // What was written must reach the file before it is read back from its start.
  File_Units::Flush(unit);
  File_Units::Rewind(unit);
  std::vector<Merge_Record> records;
  std::string line;
  // Lines that do not parse, or that hold a value that is not finite, are skipped without a
  // message.
  while (File_Units::Read_Line(unit, line) == 0) {
    Merge_Record r;
    if (Read_Fourier_Record(line, r)) records.push_back(r);
  }
  const auto& group = Data_Model::Phase(R, phase).Phase_SpaceGroup;
  const Merge_Result m = Merge_Records(std::move(records), [&](const Merge_Record& a, const Merge_Record& b) {
    return ORBX_Hkl::Hkl_Equivalent_Int({a.h, a.k, a.l}, {b.h, b.k, b.l}, group, friedel);
  });
  for (const std::string& f : m.floored) Run_Services::Observer().Screen(f);
  const std::string code = Run_Services::Front_End().pcr_code;
  const int u = File_Units::Free_Unit(100);
  if (Open_Listing(u, code + ".mrg")) {
    // The empty kind selects the Fourier layout, which does not use the real indices or the RF
    // factor.
    Write_Listing(R, u, m, {}, phase, {}, 0.0f);
    File_Units::Close(u);
  }
  // The Fourier file again, holding the unique reflections only: its
  // temporary copy is dropped (the older file stays until this one is
  // complete) and it is opened anew on its unit.
  const std::string name = File_Units::Unit_File_Name(unit);
  // The name had to be fetched while the unit was still connected, as it is needed to open the
  // file again.
  File_Units::Close(unit, true);
  Run_Services::Open_Run_Output(unit, name, {.action = File_Units::Action::Readwrite});
  for (const Merge_Group& G : m.groups) {
    const Merge_Record& r = m.sorted[static_cast<std::size_t>(G.leader - 1)];
    // The fields differ from those read above: the mean comes first, then fcalc and phase of the
    // leader, with no sigma or s. The file can therefore not be passed through Read_Fourier_Record
    // again with the same meaning.
    File_Units::Write(unit, "(3i4,2f14.8,f12.4)", r.h, r.k, r.l, G.mean, r.fcalc, r.phase);
  }
}

float Merge_Equivalents_Kvec(int pattern, int phase) {
  return Merge_Equivalents_Kvec(Data_Model::Records(), pattern, phase);
}

// Merges the observations of one phase in one pattern, taking as equivalent those with the same s
// and the same calculated intensity, without consulting the space group. Writes the listing and
// the merged intensity file, and returns the RF factor in per cent.
float Merge_Equivalents_Kvec(Data_Model::Engine_Records& R, int pattern, int phase) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
  // The phases are stacked down from the top end of the reflection arrays, phase 1 highest. With
  // MaxREFLT 1000 and 100 and 50 reflections in phases 1 and 2, phase 2 has through = 150 and
  // first = 851, and so occupies 851 to 900.
  int through = 0;
  for (int q = 1; q <= phase; ++q) through += Data_Model::Phase_Pattern(R, q, pattern).Int_Stats.NREF_INT;
  const int first = std::max(0, Data_Model::Limits().MaxREFLT - through) + 1;
  const int n = pp.Int_Stats.NREF_INT;
  std::vector<Merge_Record> records;
  // Runs from the highest index down, so that among equal s the reflection stored highest leads
  // its group.
  for (int i = first + n - 1; i >= first; --i) {
    const Reflection_Terms::Reflection_Code c = Reflection_Terms::Decode_Reflection(A.IREFS(i, pattern));
    Merge_Record r{.h = c.h, .k = c.k, .l = c.l, .y = A.FOBS(i, pattern), .sigma = A.SIGM(i, pattern),
                   .s = A.REFS(i, 4, pattern), .ivk = A.IHKL(i, pattern), .cod = A.ICOD(i, pattern)};
    // The absolute code chooses the scale factor, clamped so that a code out of range cannot index
    // past the slot table.
    const int g = std::clamp(std::abs(r.cod), 0, Sxtal_Intensities::Slot::Max_Scale_Number);
    const float S = pp.Phase_Values[Sxtal_Intensities::Slot::Scale_Slot_Table[static_cast<std::size_t>(g)]];
    // The calculated intensity on the scale of the observations. The grouping, the RF factor and
    // the cut-off in the merged file all use it.
    r.ic = A.FF(i, pattern) * S * A.CORR(i, pattern);
    records.push_back(r);
  }
  const Merge_Result m = Merge_Records(std::move(records), [](const Merge_Record& a, const Merge_Record& b) {
    return std::abs(b.ic - a.ic) < Same_Intensity;
  });
  for (const std::string& f : m.floored) Run_Services::Observer().Screen(f);
  const bool vectors = ph.Nvk != 0;
  std::vector<std::array<float, 3>> H;
  double R1 = 0, R2 = 0;
  for (const Merge_Group& G : m.groups) {
    const Merge_Record& r = m.sorted[static_cast<std::size_t>(G.leader - 1)];
    std::array<float, 3> h = {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
    // Adds the propagation vector to the integer indices: 1 0 0 with a vector of 0.5 0 0 becomes
    // 1.5 0 0. An ivk outside the range leaves the indices whole.
    if (r.ivk >= 1 && r.ivk <= Data_Model::N_EQ)
      for (int c = 0; c < 3; ++c) h[static_cast<std::size_t>(c)] += ph.Kvec_Values(r.ivk, c + 1);
    // Pushed for every group without exception, so H can be indexed by group number further down.
    H.push_back(h);
    // The mean is compared with the calculated intensity of the leader. Means of 100 and 50
    // against 98 and 51 give 3 / 150, an RF of 2 %.
    R1 += std::abs(G.mean - r.ic);
    R2 += G.mean;
  }
  const float rf = static_cast<float>(100.0 * R1 / std::max(1e-4, R2));
  // Phase and pattern are part of the name, so merges of other phases or patterns do not overwrite
  // this one.
  const std::string stem = Run_Services::Front_End().pcr_code + "_" + std::to_string(phase) + "_" +
                           std::to_string(pattern);
  const int u = File_Units::Free_Unit(100);
  if (Open_Listing(u, stem + ".mrg")) {
    Write_Listing(R, u, m, {.kvec = true, .vectors = vectors}, phase, H, rf);
    File_Units::Close(u);
  }
  // The merged file, in the layout of the integrated-intensity files, closed
  // when done.  Its format line is the one every integrated-intensity file
  // written by the refinement carries, four reals after the code: with
  // propagation vectors the two-decimal fields read through their decimal
  // point, and the third real index lies beyond the format.
  const int iu = Merged_Int_Unit;
  // The unit number is fixed, so a file still connected to it has to be closed first.
  if (File_Units::Is_Connected(iu)) File_Units::Close(iu);
  Run_Services::Open_Run_Output(iu, stem + "_merged.int");
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  File_Units::Write_Line(iu, ORBX_Kit::Trim_Right(g.Title));
  File_Units::Write_Line(iu, vectors ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)");
  // The longer header and the three matrix rows belong together: the closing 1 on the values line
  // stands under the UB_mat title and goes with the rows that follow.
  if (ph.UB_mat) {
    File_Units::Write_Line(iu, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    File_Units::Write(iu, "(f8.4,2i8,2f10.5,i5)", pp.Lambda, pp.itypd, pp.ipow, g.Polarp, g.Polarm, 1);
    for (int row = 1; row <= 3; ++row)
      File_Units::Write(iu, "(3f9.4)", ph.UB_matrix[1](row, 1), ph.UB_matrix[1](row, 2), ph.UB_matrix[1](row, 3));
  } else {
    File_Units::Write_Line(iu, "!  Lambda  Itypdata  iPow ");
    File_Units::Write(iu, "(f8.4,2i8)", pp.Lambda, pp.itypd, pp.ipow);
  }
  if (vectors) {
    // The number of vectors comes first, then each with its number, which is what the ivk column
    // of the reflections refers to.
    File_Units::Write(iu, "(i5)", ph.Nvk);
    for (int v = 1; v <= ph.Nvk; ++v)
      File_Units::Write(iu, "(i5,3f10.5)", v, ph.Kvec_Values(v, 1), ph.Kvec_Values(v, 2), ph.Kvec_Values(v, 3));
  }
  for (std::size_t k = 0; k < m.groups.size(); ++k) {
    const Merge_Group& G = m.groups[k];
    const Merge_Record& r = m.sorted[static_cast<std::size_t>(G.leader - 1)];
    // Groups whose leader has almost no calculated intensity, or one that is not a number, are
    // left out of this file. They remain in the listing and in the RF factor.
    if (!(r.ic > 0.01f)) continue;
    if (vectors)
      File_Units::Write(iu, "(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)", r.h, r.k, r.l, r.ivk, G.mean, G.sigma,
                        r.cod, r.ic, r.s, H[k][0], H[k][1], H[k][2]);
    else
      File_Units::Write(iu, "(3i4,2f13.4,i3,f8.4,f8.4)", r.h, r.k, r.l, G.mean, G.sigma, r.cod, r.ic, r.s);
  }
  File_Units::Close(iu);
  return rf;
}

}  // namespace Least_Squares
