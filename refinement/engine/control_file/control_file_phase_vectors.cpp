// The end of a pattern's phase block (the named extra parameters of a
// rigid-body phase, the cell turned into the metric coefficients that are
// refined, the 1/d^2 of the phase's direction vectors, the special
// reflections) and the lines after the pattern loop: the propagation
// vectors and the chiral fractions of a magnetic phase whose vectors are
// not equivalent to their opposites.
#include <algorithm>
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/work_cell.h"
#include "engine/run/reading_errors.h"
#include "engine/setup_base/symmetry_setup.h"
#include "valence_harmonics/orbx_propagation_vectors.h"

namespace Control_File {

using namespace Data_Model;

namespace {

constexpr int Values_Per_Special_Reflection = Data_Model::Phase_Slot::Special_Reflection_Slots;
// The memory figure counts the special reflections as one table of h, k, l
// and the vector number (4-byte integers) for at least this many
// reflections, by phase and by pattern, made at the first phase and pattern
// that has any.
constexpr long long Special_Reflections_Counted_At_Least = 200;

// 1/d^2 = A h^2 + B k^2 + C l^2 + D h k + E h l + F k l.
float Inverse_D_Squared(const Work_Cell& w, float h, float k, float l) {
  return w.A * h * h + w.B * k * k + w.C * l * l + w.D * h * k + w.E * h * l + w.F * k * l;
}

bool Read_Extra_Parameters(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                           int pattern) {
  Phase_Record& ph = Phase(R, phase);
  if (ph.Furth == 0 || std::abs(ph.JBT) != Phase_Job::Rigid_Body) return true;
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  for (int j = 1; j <= ph.Furth; ++j) {
    std::string name;
    if (!lines.Numbers("9ff", name, pp.Phase_Values[Data_Model::Phase_Slot::Further(j)],
                       pp.Phase_Codes[Data_Model::Phase_Slot::Further(j)]))
      return false;
    ph.Amplitude_Name[j] = Trim_Right(name);
  }
  ph.Phase_Param_Count = 97 + ph.Furth;
  return true;
}

void Set_Cell_Metrics(Data_Model::Engine_Records& R, int phase, int pattern) {
  Phase_Record& ph = Phase(R, phase);
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  Slots<float, MPAR>& v = pp.Phase_Values;
  Work_Cell& w = Run_Work_Cell(R);
  w.a = v[Phase_Slot::Cell(1)];
  w.b = v[Phase_Slot::Cell(2)];
  w.c = v[Phase_Slot::Cell(3)];
  w.alpha = v[Phase_Slot::Cell(4)];
  w.beta = v[Phase_Slot::Cell(5)];
  w.gamma = v[Phase_Slot::Cell(6)];
  Run_Setup::Cell_Constraints(R, phase, pattern);
  const float constrained[6] = {w.a, w.b, w.c, w.alpha, w.beta, w.gamma};
  for (int k = 1; k <= 6; ++k) pp.Cell_Constants[k] = constrained[k - 1];
  v[Phase_Slot::Cell(1)] = w.A;
  v[Phase_Slot::Cell(2)] = w.B;
  v[Phase_Slot::Cell(3)] = w.C;
  v[Phase_Slot::Cell(4)] = w.F;
  v[Phase_Slot::Cell(5)] = w.E;
  v[Phase_Slot::Cell(6)] = w.D;
  const auto set = [&](auto& axis_h, auto& axis_k, auto& axis_l, float& out) {
    out = Inverse_D_Squared(w, axis_h, axis_k, axis_l);
  };
  set(ph.Strain_Axis[1], ph.Strain_Axis[2], ph.Strain_Axis[3], ph.Strain_Axis[4]);
  set(pp.PO_Axis_Hkl(1, 1), pp.PO_Axis_Hkl(2, 1), pp.PO_Axis_Hkl(3, 1), pp.PO_Axis_Hkl(4, 1));
  set(ph.Size_Axis[1], ph.Size_Axis[2], ph.Size_Axis[3], ph.Size_Axis[4]);
  set(ph.Shift_Axis[1], ph.Shift_Axis[2], ph.Shift_Axis[3], ph.Shift_Axis[4]);
  const int nori = Pattern(R, pattern).NORI;
  if (nori == Orientation_Model::Multi_Axial_March_Dollase ||
      nori == Orientation_Model::Multi_Axial_Wright)
    for (int j = 1; j <= std::min(pp.naxes, Max_PO_Axes); ++j)
      set(pp.PO_Axis_Hkl(1, j), pp.PO_Axis_Hkl(2, j), pp.PO_Axis_Hkl(3, j), pp.PO_Axis_Hkl(4, j));
}

bool Lattice_Allows_Opposite(const Phase_Record& ph, int v) {
  ORBX_Propagation_Vectors::Vector3 k{ph.Kvec_Values(v, 1), ph.Kvec_Values(v, 2),
                                      ph.Kvec_Values(v, 3)};
  // Any lattice letter outside the tabulated centrings is taken as C.
  std::string letter = ph.Phase_SpaceGroup.Lattice_Letter;
  if (letter.empty() || std::string_view("PABCIRF").find(letter[0]) == std::string_view::npos)
    letter = "C";
  return ORBX_Propagation_Vectors::Kvector_Opposite_Equivalent(k, letter);
}

bool Read_Chiral_Fractions(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  ph.K_Not_Equiv = false;
  for (int v = 1; v <= ph.Nvk && !ph.K_Not_Equiv; ++v)
    ph.K_Not_Equiv = !Lattice_Allows_Opposite(ph, v);
  if (ph.K_Not_Equiv && ph.Nvk == 1 && ph.Nvk_Pair_Flag == "N") {
    Run_Services::Set_Reading_Error(
        {"  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!"},
        -2);
    return false;
  }
  if (ph.K_Not_Equiv) {
    std::string text;
    if (!lines.Line(text)) {
      ph.K_Not_Equiv = false;
      Run_Services::Error_Code() = 0;
    } else if (text.find("Chiral") == std::string::npos) {
      ph.K_Not_Equiv = false;
      lines.Put_Back();
    } else {
      for (int d = 1; d <= Limits().NPAT; ++d) {
        Phase_Pattern_Record& pp = Phase_Pattern(R, phase, d);
        if (!lines.Numbers("ff", pp.Phase_Values[Phase_Slot::Chiral_Fraction],
                           pp.Phase_Codes[Phase_Slot::Chiral_Fraction]))
          return false;
      }
    }
  }
  for (int d = 1; d <= Limits().NPAT; ++d)
    if (Phase_Pattern(R, phase, d).Irf == Reflection_Source::Generated)
      Phase_Pattern(R, phase, d).Irf = -1;
  return true;
}

}  // namespace

void Read_Special_Reflections(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                              int pattern) {
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const int n = pp.Nsp_Ref;
  if (n == 0) return;
  int before = 0;
  for (int j = 1; j < phase; ++j) before += std::max(Phase_Pattern(R, j, pattern).Nsp_Ref, 0);
  const int base = Phase(R, phase).Phase_Param_Count + Values_Per_Special_Reflection * before;
  // Each phase and pattern holds as many reflections as it has, and their
  // values must stay within the phase-parameter slots.
  if (n < 0 || base + Values_Per_Special_Reflection * n > MPAR) {
    Fault_At_Line(With_Number(" Special reflections of phase", phase, "i3") +
                  Format_IO::Write("(a,i3,a,i6,a,i0,a)", " in pattern", pattern, ":", n,
                                   " beyond the ", MPAR, " phase-parameter slots"));
    return;
  }
  Count_Own_Table(Own_Table::Special_Reflections,
                  4 * 4 * std::max<long long>(n, Special_Reflections_Counted_At_Least) *
                      std::max(Global(R).NPHASE, 0) * std::max(Global(R).NPATT, 0));
  pp.Special_Reflections.assign(static_cast<std::size_t>(n), Special_Reflection_Record{});
  for (int j = 1; j <= n; ++j) {
    Special_Reflection_Record& r = pp.Special_Reflections[static_cast<std::size_t>(j - 1)];
    float pairs[2 * Values_Per_Special_Reflection] = {};
    if (!lines.Numbers("iiiiffffffffff", r.h, r.k, r.l, r.nvk, pairs)) return;
    for (int q = 1; q <= Values_Per_Special_Reflection; ++q) {
      const int slot = base + Values_Per_Special_Reflection * (j - 1) + q;
      pp.Phase_Values[slot] = pairs[2 * (q - 1)];
      pp.Phase_Codes[slot] = pairs[2 * q - 1];
    }
  }
}

bool Read_Pattern_Block_End(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                            int pattern) {
  if (!Read_Extra_Parameters(R, lines, phase, pattern)) return false;
  Set_Cell_Metrics(R, phase, pattern);
  Read_Special_Reflections(R, lines, phase, pattern);
  return Run_Services::Error_Code() == 0;
}

bool Read_Propagation_Vectors(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  if (ph.Nvk <= 0) return true;
  for (int i = 1; i <= std::min(ph.Nvk, N_EQ); ++i)
    if (!lines.Numbers("fff", ph.Kvec_Values(i, 1), ph.Kvec_Values(i, 2), ph.Kvec_Values(i, 3)) ||
        !lines.Numbers("fff", ph.Kvec_Codes(i, 1), ph.Kvec_Codes(i, 2), ph.Kvec_Codes(i, 3)))
      return false;
  if (std::abs(ph.JBT) == Phase_Job::Magnetic) return Read_Chiral_Fractions(R, lines, phase);
  return true;
}

}  // namespace Control_File
