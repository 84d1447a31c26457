// The solution store of the searches and the random configurations.
#include <algorithm>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_services/run_time.h"
#include "global_search_internal.h"
#include "text_math/format_io.h"

namespace Global_Search {

using namespace Internal;

// Draws each parameter uniformly between its two limits: with limits 0.2 and 0.4, a random number
// of 0.5 gives 0.3. Domain populations are not among the places visited, so they keep their
// values.
void Random_Configuration(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset,
                          int nat) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  Propagate(R, pattern, phase, atom_offset, nat, Atom_Places | Phase_Places, [&](int p) {
    return A.VLIM1(p) + Run_Services::Random_Uniform() * (A.VLIM2(p) - A.VLIM1(p));
  });
}

// Takes the values from slot 1 and, unlike the random draw, also covers domain places. The first
// place gets the stored value and constrained partners shift by their multiplier times the change:
// from 0.3 to 0.26 with multiplier -0.5, the partner moves by +0.02.
void Restore_Best_Solution(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset,
                           int nat) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  Propagate(R, pattern, phase, atom_offset, nat, Atom_Places | Phase_Places | Domain_Places,
            [&](int p) { return A.SOLUC(p, 1); });
}

// Returns false and sets value to zero when p has no place among those visited.
bool First_Place_Value(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset,
                       int nat, int p, float& value) {
  bool found = false;
  value = 0.0f;
  Visit_Places(R, pattern, phase, atom_offset, nat, Atom_Places | Phase_Places | Domain_Places,
               [&](const Place& pl) {
                 // The visit runs on after a match, so the flag keeps later constrained places
                 // from replacing the first value.
                 if (found || pl.number != p) return;
                 value = *pl.value;
                 found = true;
               });
  return found;
}

void Store_Solution(Data_Model::Engine_Records& R, int pattern, int slot, int configuration,
                    int phase, int atom_offset, int nat, float cost, int print) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  // A slot beyond Nsolu is still filled (the annealing keeps its best in
  // slot 1 when it lists none), only nothing moves down into it.
  const int nsolu = std::min(g.Nsolu, Data_Model::NSOL);
  if (slot < 1 || slot > Data_Model::NSOL) return;
  // Marks left in IANA by an earlier pass would make the visit below skip parameters.
  Clear_Seen(R);
  // Bounded by the first extent of SOLUC, so neither the shift nor the store indexes past a
  // column.
  const int params = static_cast<int>(std::min<long long>(g.NREF_Count, A.SOLUC.Extent(1)));
  // Runs from the last slot upwards so that each solution is copied before it is overwritten. With
  // three slots and an insertion at 1, slot 2 goes to 3, then 1 to 2, and the former third is
  // lost.
  for (int k = nsolu; k > slot; --k) {
    Solution_RF2()[k] = Solution_RF2()[k - 1];
    for (int p = 1; p <= params; ++p) A.SOLUC(p, k) = A.SOLUC(p, k - 1);
  }
  Solution_RF2()[slot] = cost;
  Visit_Places(R, pattern, phase, atom_offset, nat, Atom_Places | Phase_Places | Domain_Places,
               [&](const Place& pl) {
                 const int p = pl.number;
                 // Only the first place of a parameter is stored; a parameter without a place
                 // leaves the slot's entry as it was.
                 if (!Search_Parameter(p) || p > params || A.IANA(p) != 0) return;
                 A.SOLUC(p, slot) = *pl.value;
                 A.IANA(p) = 1;
               });
  if (print == 0) return;
  Run_Services::Run_Observer& o = Run_Services::Observer();
  if (configuration != 1)
    o.Screen_Values(" -> Parameters of configuration no.: ", configuration, 0.0f, 1);
  std::vector<float> values;
  for (int i = 1; i <= g.NRELL; ++i) values.push_back(A.SOLUC(A.ILI(i), slot));
  for (int group = 1; group <= Group_Count(R); ++group)
    for (const std::string& line : Group_Lines(R, group, {values}, false, 0)) o.Screen(line);
}

namespace Internal {

// Values follow the order of ILI, which Return_To relies on; a parameter without a place yields
// zero.
std::vector<float> Search_Values(Data_Model::Engine_Records& R, int pattern, int phase,
                                 int atom_offset, int nat) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  std::vector<float> v;
  for (int i = 1; i <= Data_Model::Global(R).NRELL; ++i) {
    float x = 0.0f;
    First_Place_Value(R, pattern, phase, atom_offset, nat, A.ILI(i), x);
    v.push_back(x);
  }
  return v;
}

void Return_To(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset, int nat,
               const std::vector<float>& values) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  Propagate(R, pattern, phase, atom_offset, nat, Atom_Places | Phase_Places | Domain_Places, [&](int p) {
    // Entry i belongs to search parameter i + 1, as Search_Values filled it.
    for (std::size_t i = 0; i < values.size(); ++i)
      if (A.ILI(static_cast<int>(i) + 1) == p) return values[i];
    // A parameter outside the list is given its present value, so it stays put.
    float x = 0.0f;
    First_Place_Value(R, pattern, phase, atom_offset, nat, p, x);
    return x;
  });
}

}  // namespace Internal

}  // namespace Global_Search
