// The cell of a phase by its Laue class: the values the class fixes (equal
// lengths, right or 120-degree angles) and the ties of the six cell
// codewords, which after the reading belong to the metric coefficients of
// 1/d^2 = A h^2 + B k^2 + C l^2 + D hk + E hl + F kl in the order A, B, C,
// F, E, D (slot 9 the kl term, 10 the hl term, 11 the hk term).
#include <cmath>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/work_cell.h"
#include "engine/setup_base/codewords.h"
#include "engine/setup_base/symmetry_setup.h"
#include "symmetry/orbx_cell.h"

namespace Run_Setup {

using namespace Data_Model;

namespace {

// The unique axis of a monoclinic setting: the first of the first two
// characters of the setting choice, the second when the first is "-".
char Unique_Axis(const Phase_Record& ph) {
  const std::string& s = ph.Phase_SpaceGroup.Setting_Choice;
  if (s.empty()) return ' ';
  if (s[0] == '-') return s.size() > 1 ? s[1] : ' ';
  return s[0];
}

// The class rule on the working cell and the codewords c6..c11; with
// `number_rhombohedral` the rhombohedral kl codeword (slot 9) gets a number
// of its own, as slot 6 does.
void Apply_Class_Rule(Data_Model::Engine_Records& R, int phase, Slots<float, MPAR>& c,
                      bool number_rhombohedral, int& maximum_lcode) {
  const Phase_Record& ph = Phase(R, phase);
  Work_Cell& w = Run_Work_Cell(R);
  switch (Lattice_Of_Laue(ph.Laue)) {
    case Laue_Lattice::Monoclinic:
      switch (Unique_Axis(ph)) {
        case 'b':
          w.alpha = w.gamma = 90.0f;
          c[Phase_Slot::Cell_alpha] = c[Phase_Slot::Cell_gamma] = 0.0f;
          break;
        case 'c':
          w.alpha = w.beta = 90.0f;
          c[Phase_Slot::Cell_alpha] = c[Phase_Slot::Cell_beta] = 0.0f;
          break;
        case 'a':
          w.beta = w.gamma = 90.0f;
          c[Phase_Slot::Cell_beta] = c[Phase_Slot::Cell_gamma] = 0.0f;
          break;
        default:
          break;
      }
      break;
    case Laue_Lattice::Orthorhombic:
      w.alpha = w.beta = w.gamma = 90.0f;
      c[Phase_Slot::Cell_alpha] = c[Phase_Slot::Cell_beta] = c[Phase_Slot::Cell_gamma] = 0.0f;
      break;
    case Laue_Lattice::Tetragonal:
      w.b = w.a;
      w.alpha = w.beta = w.gamma = 90.0f;
      c[Phase_Slot::Cell_b] = c[Phase_Slot::Cell_a];
      c[Phase_Slot::Cell_alpha] = c[Phase_Slot::Cell_beta] = c[Phase_Slot::Cell_gamma] = 0.0f;
      break;
    case Laue_Lattice::Rhombohedral:
      w.b = w.c = w.a;
      w.beta = w.gamma = w.alpha;
      if (number_rhombohedral && Codeword_Number(c[Phase_Slot::Cell_alpha]) == 0 &&
          std::fabs(c[Phase_Slot::Cell_alpha]) >= 0.01f)
        c[Phase_Slot::Cell_alpha] = static_cast<float>(10 * ++maximum_lcode + 1);
      c[Phase_Slot::Cell_b] = c[Phase_Slot::Cell_c] = c[Phase_Slot::Cell_a];
      c[Phase_Slot::Cell_beta] = c[Phase_Slot::Cell_gamma] = c[Phase_Slot::Cell_alpha];
      break;
    case Laue_Lattice::Hexagonal:
      // The hk coefficient 2 G*12 equals G*11 on hexagonal axes.
      w.b = w.a;
      w.alpha = w.beta = 90.0f;
      w.gamma = 120.0f;
      c[Phase_Slot::Cell_b] = c[Phase_Slot::Cell_gamma] = c[Phase_Slot::Cell_a];
      c[Phase_Slot::Cell_alpha] = c[Phase_Slot::Cell_beta] = 0.0f;
      break;
    case Laue_Lattice::Cubic:
      w.b = w.c = w.a;
      w.alpha = w.beta = w.gamma = 90.0f;
      c[Phase_Slot::Cell_b] = c[Phase_Slot::Cell_c] = c[Phase_Slot::Cell_a];
      c[Phase_Slot::Cell_alpha] = c[Phase_Slot::Cell_beta] = c[Phase_Slot::Cell_gamma] = 0.0f;
      break;
    case Laue_Lattice::Triclinic:
    case Laue_Lattice::None:
      break;
  }
}

}  // namespace

void CELL_const(Data_Model::Engine_Records& R, int phase, bool vary_cell, bool fix_cell) {
  int& lcode = Global(R).Maximum_Lcode;
  for (int p = 1; p <= Limits().NPAT; ++p) {
    Slots<float, MPAR>& c = Phase_Pattern(R, phase, p).Phase_Codes;
    if (vary_cell)
      for (int k = Phase_Slot::Cell_a; k <= Phase_Slot::Cell_gamma; ++k)
        if (std::fabs(c[k]) < 0.001f) c[k] = 1.0f;
    if (fix_cell)
      for (int k = Phase_Slot::Cell_a; k <= Phase_Slot::Cell_gamma; ++k) c[k] = 0.0f;
    if (Codeword_Number(c[Phase_Slot::Cell_a]) == 0 && std::fabs(c[Phase_Slot::Cell_a]) >= 0.01f)
      c[Phase_Slot::Cell_a] = static_cast<float>(10 * ++lcode + 1);
    Apply_Class_Rule(R, phase, c, true, lcode);
  }
}

void Cell_Constraints(Data_Model::Engine_Records& R, int phase, int pattern) {
  Phase_Record& ph = Phase(R, phase);
  int unused = 0;
  Apply_Class_Rule(R, phase, Phase_Pattern(R, phase, pattern).Phase_Codes, false, unused);
  Work_Cell& w = Run_Work_Cell(R);
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Reset_Cell_Error();
  ORBX_Cell::Build_Cell_Metrics({w.a, w.b, w.c}, {w.alpha, w.beta, w.gamma}, cell, "A");
  const bool is_cell = !ORBX_Cell::Cell_Error;
  w.A = cell.GR[0][0];
  w.B = cell.GR[1][1];
  w.C = cell.GR[2][2];
  w.D = 2.0f * cell.GR[0][1];
  w.E = 2.0f * cell.GR[0][2];
  w.F = 2.0f * cell.GR[1][2];
  // A cell with an edge of 0 (a file whose lines do not stand where its
  // layout puts them), or angles that make no cell, has no metrics: the
  // phase's cell is set by the first one that has.
  if (!ph.Phase_Cell_Set && is_cell && cell.volume > 0.0f) {
    ph.Phase_Cell = cell;
    ph.Phase_Cell_Set = true;
  }
}

}  // namespace Run_Setup
