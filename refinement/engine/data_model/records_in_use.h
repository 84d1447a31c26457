// The extent of a set of records that may hold other than their defaults,
// by which the resets of Run_Setup (Init_Globals) and the read-back's
// keeping aside go no further than the slots in use.
#pragma once

namespace Data_Model {

// The pattern slots (with their phase-and-pattern records), phase slots
// and atom slots that may hold other than their defaults.
struct Records_In_Use {
  int patterns = 0;
  int phases = 0;
  int atoms = 0;
  bool basis = false;  // the basis functions of irreducible representations
};

// What code wrote beyond the counts of a set of records since its last
// reset (Run_Setup::Note_Records_In_Use), kept with the records: the
// bookkeeping of their resets, not one of their values, so that it
// compares equal whatever it holds.
struct Noted_Records_In_Use {
  Records_In_Use used{};
  bool operator==(const Noted_Records_In_Use&) const { return true; }
};

}  // namespace Data_Model
