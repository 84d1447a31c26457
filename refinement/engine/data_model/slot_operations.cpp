// The pattern and phase slot operations.
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/slot_operations.h"

#include <algorithm>

#include "data_model_internal.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run/progress_lines.h"

namespace Data_Model {

// The data-file names of the front end move with the pattern slots.
static_assert(Run_Services::Data_File_Slots == Pattern_Slots);

namespace {

// Moves entries first+1..last of a slot table down by one (an overlapping
// move, element by element in ascending order); entry `last` keeps its
// value.
template <class Table>
void Move_Down(Table& t, int first, int last) {
  for (int j = first; j < last; ++j) t[j] = t[j + 1];
}

// The per-pattern entries kept outside the records of the data model.
template <class F>
void For_Each_Pattern_Table(Engine_Records& r, F&& f) {
  Run_Services::Front_End_State& fe = Run_Services::Front_End();
  f(r.Patterns);
  f(r.Phase_Patterns);
  f(fe.data_name);
  f(fe.data_ext);
}

}  // namespace

void Delete_Pattern(Data_Model::Engine_Records& R, int k) {
  const int npat = Limits().NPAT;
  if (k < 1 || k > npat) return;
  For_Each_Pattern_Table(R, [&](auto& table) { Move_Down(table, k, npat); });
  Dynamic_Arrays& a = Arrays();
  if (a.WGHT.Allocated()) {
    const int last = static_cast<int>(std::min<long long>(npat, a.WGHT.Size()));
    for (int p = k; p < last; ++p) a.WGHT(p) = a.WGHT(p + 1);
  }
  // Code_ph has a column per pattern slot whatever NPAT is; its columns
  // follow their patterns like the other per-pattern data.
  if (a.Code_ph.Allocated()) {
    for (int p = k; p < npat; ++p) {
      const auto from = a.Code_ph.Column(p + 1);
      std::copy(from.begin(), from.end(), a.Code_ph.Column(p).begin());
    }
  }
  Decrease_Patterns(k);
}

bool Copy_Pattern(Data_Model::Engine_Records& R, int k) {
  const int npat = Limits().NPAT;
  if (npat >= Pattern_Slots) {
    Run_Services::Progress_Line(
        " => Error copying the Pattern. You already have the maximum number of patterns "
        "allowed!");
    return false;
  }
  if (k < 1 || k > npat) return false;
  For_Each_Pattern_Table(R, [&](auto& table) { table[npat + 1] = table[k]; });
  if (!Increment_Pattern_Arrays()) return false;
  Dynamic_Arrays& a = Arrays();
  For_Each_Array(
      [&](const auto& entry, auto& array) {
        if (!Follows_Patterns(entry.shape) || !array.Allocated()) return true;
        const auto from = array.Column(k);
        std::copy(from.begin(), from.end(), array.Column(npat + 1).begin());
        return true;
      },
      a);
  if (a.WGHT.Allocated() && a.WGHT.Size() > npat) a.WGHT(npat + 1) = a.WGHT(k);
  if (a.Code_ph.Allocated()) {
    const auto from = a.Code_ph.Column(k);
    std::copy(from.begin(), from.end(), a.Code_ph.Column(npat + 1).begin());
  }
  return true;
}

void Copy_Phase(Data_Model::Engine_Records& R, int k) {
  const int nphase = Global(R).NPHASE;
  if (nphase > NPHT - 1) {
    Run_Services::Progress_Line(
        " => Error copying the Phase. You already have the maximum number of phases allowed!");
    return;
  }
  if (k < 1 || k > nphase) return;
  const int total = Phase_Atom_Offset(R, nphase + 1);
  const int atoms = Phase(R, k).Nat;
  if (total + atoms > NATS) {
    Run_Services::Progress_Line(
        " => Error copying the Phase. The maximum number of atoms allowed was superada!");
    return;
  }
  const int first = Phase_Atom_Offset(R, k);
  R.Phases[nphase + 1] = R.Phases[k];
  R.Phase_Patterns.For_Each_Made([&](auto& phases) { phases[nphase + 1] = phases[k]; });
  for (int n = 1; n <= atoms; ++n) R.Atoms[total + n] = R.Atoms[first + n];
}

void Delete_Phase(Data_Model::Engine_Records& R, int k) {
  const int nphase = Global(R).NPHASE;
  if (nphase == 0) {
    Run_Services::Progress_Line(
        " => Error deleting Phase. None phase is defined at the moment!");
    return;
  }
  if (k < 1 || k > nphase) return;
  // The atom offsets come from the Nat values on entry: the move below
  // changes them too.
  const int first = Phase_Atom_Offset(R, k);
  const int end = first + Phase(R, k).Nat;
  const int total = Phase_Atom_Offset(R, nphase + 1);
  Move_Down(R.Phases, k, nphase);
  R.Phase_Patterns.For_Each_Made([&](auto& phases) { Move_Down(phases, k, nphase); });
  for (int n = end + 1; n <= total; ++n) R.Atoms[n - (end - first)] = R.Atoms[n];
}

// On the process's records.
void Delete_Pattern(int k) { Delete_Pattern(Data_Model::Records(), k); }
bool Copy_Pattern(int k) { return Copy_Pattern(Data_Model::Records(), k); }
void Copy_Phase(int k) { Copy_Phase(Data_Model::Records(), k); }
void Delete_Phase(int k) { Delete_Phase(Data_Model::Records(), k); }

}  // namespace Data_Model
