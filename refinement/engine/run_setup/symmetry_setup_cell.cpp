// The cell of a phase by its Laue class: the values the class fixes (equal
// lengths, right or 120-degree angles) and the ties of the six cell
// codewords, which after the reading belong to the metric coefficients of
// 1/d^2 = A h^2 + B k^2 + C l^2 + D hk + E hl + F kl in the order A, B, C,
// F, E, D (slot 9 the kl term, 10 the hl term, 11 the hk term).
#include <cmath>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/run_setup/codewords.h"
#include "engine/run_setup/symmetry_setup.h"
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
void Apply_Class_Rule(int phase, Slots<float, MPAR>& c, bool number_rhombohedral,
                      int& maximum_lcode) {
  const Phase_Record& ph = Phase(phase);
  Work_Cell& w = Records().Cell;
  switch (ph.Laue) {
    case 2:
      switch (Unique_Axis(ph)) {
        case 'b':
          w.alpha = w.gamma = 90.0f;
          c[9] = c[11] = 0.0f;
          break;
        case 'c':
          w.alpha = w.beta = 90.0f;
          c[9] = c[10] = 0.0f;
          break;
        case 'a':
          w.beta = w.gamma = 90.0f;
          c[10] = c[11] = 0.0f;
          break;
        default:
          break;
      }
      break;
    case 3:
      w.alpha = w.beta = w.gamma = 90.0f;
      c[9] = c[10] = c[11] = 0.0f;
      break;
    case 4:
    case 5:
      w.b = w.a;
      w.alpha = w.beta = w.gamma = 90.0f;
      c[7] = c[6];
      c[9] = c[10] = c[11] = 0.0f;
      break;
    case 6:
    case 7:
      w.b = w.c = w.a;
      w.beta = w.gamma = w.alpha;
      if (number_rhombohedral && Codeword_Number(c[9]) == 0 && std::fabs(c[9]) >= 0.01f)
        c[9] = static_cast<float>(10 * ++maximum_lcode + 1);
      c[7] = c[8] = c[6];
      c[10] = c[11] = c[9];
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      // The hk coefficient 2 G*12 equals G*11 on hexagonal axes.
      w.b = w.a;
      w.alpha = w.beta = 90.0f;
      w.gamma = 120.0f;
      c[7] = c[11] = c[6];
      c[9] = c[10] = 0.0f;
      break;
    case 13:
    case 14:
      w.b = w.c = w.a;
      w.alpha = w.beta = w.gamma = 90.0f;
      c[7] = c[8] = c[6];
      c[9] = c[10] = c[11] = 0.0f;
      break;
    default:
      break;
  }
}

}  // namespace

void CELL_const(int phase, bool vary_cell, bool fix_cell) {
  int& lcode = Global().Maximum_Lcode;
  for (int p = 1; p <= Limits().NPAT; ++p) {
    Slots<float, MPAR>& c = Phase_Pattern(phase, p).Phase_Codes;
    if (vary_cell)
      for (int k = 6; k <= 11; ++k)
        if (std::fabs(c[k]) < 0.001f) c[k] = 1.0f;
    if (fix_cell)
      for (int k = 6; k <= 11; ++k) c[k] = 0.0f;
    if (Codeword_Number(c[6]) == 0 && std::fabs(c[6]) >= 0.01f)
      c[6] = static_cast<float>(10 * ++lcode + 1);
    Apply_Class_Rule(phase, c, true, lcode);
  }
}

void Cell_Constraints(int phase, int pattern) {
  Phase_Record& ph = Phase(phase);
  int unused = 0;
  Apply_Class_Rule(phase, Phase_Pattern(phase, pattern).Phase_Codes, false, unused);
  Work_Cell& w = Records().Cell;
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({w.a, w.b, w.c}, {w.alpha, w.beta, w.gamma}, cell, "A");
  w.A = cell.GR[0][0];
  w.B = cell.GR[1][1];
  w.C = cell.GR[2][2];
  w.D = 2.0f * cell.GR[0][1];
  w.E = 2.0f * cell.GR[0][2];
  w.F = 2.0f * cell.GR[1][2];
  if (!ph.Phase_Cell_Set) {
    ph.Phase_Cell = cell;
    ph.Phase_Cell_Set = true;
  }
}

}  // namespace Run_Setup
