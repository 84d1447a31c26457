// The reflection list of a phase with its observed and calculated squared
// structure factors (the run's per-phase reflection file), and, for a phase
// with the command SAVE_MAG_STRF, the magnetic structure factors and
// magnetic interaction vectors of its reflections (".mstf").
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Final_Output {

namespace {

using Data_Model::Arrays;
using Vec3 = std::array<double, 3>;

// Adds propagation vector kv to the integer indices: (1,0,0) with k = (0,0,0.5) gives (1,0,0.5). A
// kv outside 1 to N_EQ, such as the 0 used for a phase without propagation vectors, leaves the
// indices as they are.
Vec3 Reflection_Vector(const Data_Model::Phase_Record& ph, const Reflection_Terms::Reflection_Code& rc,
                       int kv) {
  Vec3 h{static_cast<double>(rc.h), static_cast<double>(rc.k), static_cast<double>(rc.l)};
  if (kv >= 1 && kv <= Data_Model::N_EQ)
    for (int c = 0; c < 3; ++c) h[static_cast<std::size_t>(c)] += ph.Kvec_Values(kv, c + 1);
  return h;
}

// Builds the whole table in memory, one row per reflection of the phase, and replaces the file in
// one step.
void Write_Mstf(Data_Model::Engine_Records& R, int p, int nref, int phase) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const Data_Model::Dynamic_Arrays& A = Arrays();
  const std::string name = std::string(ORBX_Kit::Trim(Run_Services::Front_End().pcr_code)) + "_ph" +
                           std::to_string(phase) + ".mstf";
  std::vector<std::string> L = {
      "   Magnetic structure factor and Magnetic Interaction vector from Kestrano  ",
      "   They are calculated per a volume corresponding to the conventional crystallographic cell",
      "",
      "                                                  Real-Magnetic Structure Factor      "
      "Imag-Magnetic Structure Factor       Real-Magnetic Interaction Vector    "
      "Imag-Magnetic Interaction Vector",
      "   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx  "
      "       MIy         MIz           MpRx        MpRy        MpRz        MpIx        MpIy"
      "        MpIz        d-spacing"};
  // The magnetic array is used only if it is allocated, has three dimensions and reaches this
  // pattern. Otherwise M stays zero and the rows are still written.
  const bool mhv = A.Mhv.Size() > 0 && A.Mhv.Rank() == 3 && p <= A.Mhv.Extent(3);
  for (int i = 1; i <= nref; ++i) {
    const Reflection_Terms::Reflection_Code rc = Reflection_Terms::Decode_Reflection(A.IREFS(i, p));
    // The pattern's reflection list is shared by its phases; the phase number is packed into the
    // reflection code.
    if (rc.phase != phase) continue;
    const int kv = ph.Nvk > 0 ? A.IHKL(i, p) : 0;
    const Vec3 h = Reflection_Vector(ph, rc, kv);
    Structure_Factors::Complex3 M{};
    if (mhv && i <= A.Mhv.Extent(2))
      for (int c = 0; c < 3; ++c) M[static_cast<std::size_t>(c)] = A.Mhv(c + 1, i, p);
    // The vector passed on includes the propagation vector, because the interaction vector depends
    // on the true direction of the scattering vector.
    const Structure_Factors::Complex3 perp =
        Structure_Factors::Magnetic_Interaction_Vector(ph.Phase_Cell, h, M);
    Vec3 re{}, im{}, pre{}, pim{};
    for (std::size_t c = 0; c < 3; ++c) {
      re[c] = M[c].real(), im[c] = M[c].imag();
      pre[c] = perp[c].real(), pim[c] = perp[c].imag();
    }
    // The order is the three real parts, then the three imaginary ones, as the column heading has
    // them.
    std::vector<float> parts;
    for (const Vec3* v : {&re, &im}) for (double x : *v) parts.push_back(static_cast<float>(x));
    std::vector<float> perp_parts;
    for (const Vec3* v : {&pre, &pim})
      for (double x : *v) perp_parts.push_back(static_cast<float>(x));
    L.push_back(Format_IO::Write("(4i4,2x,3f9.4,6f12.5,2x,6f12.5,2x,f12.5)", rc.h, rc.k, rc.l, kv,
                                 static_cast<float>(h[0]), static_cast<float>(h[1]),
                                 static_cast<float>(h[2]), parts, perp_parts, A.REFS(i, 4, p)));
  }
  // A failure here is only reported on the screen and the run continues, unlike a failed open of
  // the reflection file, which stops it.
  if (!File_Units::Write_Replacing(name, L))
    Run_Services::Observer().Screen(" => The file " + name + " could not be written");
}

// One line of the reflection list, standing for one reflection or several merged ones. An entry
// that is not counted is still listed but stays out of the agreement factor.
struct Entry {
  int i = 0;  // the reflection that represents the entry
  double f2_calc = 0, f2_obs = 0;
  int mult = 0;
  bool counted = true;
};

}  // namespace

// The steps depend on each other: sorting by F2 within a position brings equal reflections
// together, the merge compares neighbours only, and the agreement factor is formed from the merged
// entries.
void Write_Phase_Reflections(Data_Model::Engine_Records& R, int p, int nref, int phase) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Dynamic_Arrays& A = Arrays();
  // The file name carries the phase but not the pattern, so only pattern 1 writes it; further
  // patterns would overwrite it.
  if (ph.SAVE_MAG_STRF && p == 1) Write_Mstf(R, p, nref, phase);

  Run_Services::Open_Run_File(R, 10, p, phase);
  if (Run_Services::Run_Files().open_error != 0)
    Run_Services::Fatal_Stop(Run_Services::Run_Files().open_message);
  const int unit = Run_Services::Run_File_Unit(10);

  // Selection, then position groups by decreasing F2.
  std::vector<int> sel;
  // Reflections with a calculated F2 below 0.001 are left out, which also keeps the sum f + g in
  // the merging test above zero.
  for (int i = 1; i <= nref; ++i)
    if (Reflection_Terms::Decode_Reflection(A.IREFS(i, p)).phase == phase && A.FF(i, p) >= 0.001f)
      sel.push_back(i);
  // A group grows while each reflection lies within 0.001 of the one before, so positions 20.0000,
  // 20.0008 and 20.0016 form one group although its ends are farther apart. Reflections at one
  // position must already be adjacent in the list.
  for (std::size_t a = 0; a < sel.size();) {
    std::size_t b = a + 1;
    while (b < sel.size() && std::abs(A.REFS(sel[b], 2, p) - A.REFS(sel[b - 1], 2, p)) <= 0.001f) ++b;
    // The stable sort leaves reflections with the same F2 in their list order, which keeps the
    // output reproducible.
    std::stable_sort(sel.begin() + static_cast<std::ptrdiff_t>(a),
                     sel.begin() + static_cast<std::ptrdiff_t>(b),
                     [&](int x, int y) { return A.FF(x, p) > A.FF(y, p); });
    a = b;
  }
  // Merging of equal reflections at one position.
  std::vector<Entry> entries;
  double sum_calc = 0, sum_obs = 0;
  int count = 0;
  // The sums run on while the next reflection matches the current one; at the first mismatch, or
  // at the end of the list, an entry is stored and the sums restart.
  for (std::size_t s = 0; s < sel.size(); ++s) {
    const int i = sel[s];
    sum_calc += A.FF(i, p);
    sum_obs += A.BSFA(i, p);
    ++count;
    if (s + 1 < sel.size()) {
      const int j = sel[s + 1];
      const double f = A.FF(i, p), g = A.FF(j, p);
      // Two F2 values are equal if they differ by less than 0.1 percent of their mean: 1000 and
      // 1000.9 merge (about 0.09), 1000 and 1002 do not (about 0.2).
      if (A.REFS(j, 2, p) - A.REFS(i, 2, p) < 0.001f && 200.0 * std::abs(f - g) / (f + g) < 0.1)
        continue;
    }
    // The merged reflections are equal: the entry lists their F2 once, with
    // their multiplicities summed, so that Mult x F2 stays the group's share.
    entries.push_back({i, sum_calc / count, sum_obs / count, count * A.MLT(i, p)});
    sum_calc = sum_obs = 0;
    count = 0;
  }
  // The agreement factor over the entries within the range and outside the
  // excluded regions.
  double num = 0, den = 0;
  const float zero = pr.GLB_Value[Data_Model::Global_Slot::Zero];
  for (Entry& e : entries) {
    // The zero shift is added to the calculated position before it is compared with the range and
    // the excluded regions.
    const float x = A.REFS(e.i, 2, p) + zero;
    e.counted = !(x < pr.Thmin || x > pr.Thmax || Data_Model::In_Excluded_Region(pr, x));
    if (!e.counted) continue;
    num += std::abs(e.f2_obs - e.f2_calc);
    den += e.f2_obs;
  }
  // Observed values 100 and 50 against calculated 90 and 55 give 100 x 15 / 150 = 10 percent. If
  // no entry is counted, the divisor 1 yields 0 instead of a division by zero.
  const float rf2 = static_cast<float>(100.0 * num / (den < 1e-20 ? 1.0 : den));

  std::vector<std::string> L;
  L.push_back(Format_IO::Write("(a,i3,1x,a)", "! Phase No: ", phase,
                               std::string(ORBX_Kit::Trim_Right(ph.Phase_Title))));
  L.push_back(Format_IO::Write("(2i8,f8.2,a,f6.2)", static_cast<int>(entries.size()), pr.NUMOR,
                               pr.TSAMP, " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2));
  // As wide as the remark "Excluded from RF2", so all lines of the list have the same length.
  const std::string blanks(17, ' ');
  if (ph.Nvk > 0) {
    L.push_back(Format_IO::Write("(a,i3)", " Number of propagation vectors:", ph.Nvk));
    L.push_back("          Kx        Ky        Kz ");
    for (int v = 1; v <= ph.Nvk; ++v)
      L.push_back(Format_IO::Write("(i3,2x,3f10.5)", v, ph.Kvec_Values(v, 1), ph.Kvec_Values(v, 2),
                                   ph.Kvec_Values(v, 3)));
    L.push_back("   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing");
    for (const Entry& e : entries) {
      const Reflection_Terms::Reflection_Code rc = Reflection_Terms::Decode_Reflection(A.IREFS(e.i, p));
      // IHKL is read only in this branch, for phases with propagation vectors; it selects the
      // vector that is added to the indices for the Q columns.
      const int kv = A.IHKL(e.i, p);
      const Vec3 h = Reflection_Vector(ph, rc, kv);
      L.push_back(Format_IO::Write("(4i4,i5,2f14.3,2x,3f8.4,f12.5,3x,a)", rc.h, rc.k, rc.l, kv, e.mult,
                                   static_cast<float>(e.f2_obs), static_cast<float>(e.f2_calc),
                                   static_cast<float>(h[0]), static_cast<float>(h[1]),
                                   static_cast<float>(h[2]), A.REFS(e.i, 4, p),
                                   e.counted ? blanks : std::string("Excluded from RF2")));
    }
  } else {
    L.push_back("   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing");
    for (const Entry& e : entries) {
      const Reflection_Terms::Reflection_Code rc = Reflection_Terms::Decode_Reflection(A.IREFS(e.i, p));
      L.push_back(Format_IO::Write("(3i4,i5,2f14.3,f12.5,3x,a)", rc.h, rc.k, rc.l, e.mult,
                                   static_cast<float>(e.f2_obs), static_cast<float>(e.f2_calc),
                                   A.REFS(e.i, 4, p), e.counted ? blanks : std::string("Excluded from RF2")));
    }
  }
  // Output starts only once all lines are complete, and the unit is then released.
  for (const std::string& l : L) File_Units::Write_Line(unit, l);
  File_Units::Close(unit);
}

}  // namespace Final_Output
