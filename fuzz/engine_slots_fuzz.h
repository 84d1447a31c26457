// What the fuzz targets of the engine's phase readers share: the records of
// the slots a reading uses, back at their defaults for every reading.
// Init_Globals resets every slot (some 39 MB of records): once per reading it
// took nearly all of a target's time, so the defaults are taken from it once
// and copied into the few slots a target uses.  The dynamic arrays are made
// once, with the target's small limits, and zeroed for every reading.
#pragma once

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/setup_base/init_globals.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

#include <string>
#include <string_view>

namespace Engine_Slots_Fuzz {

// The arrays sized by `limits` (made at the first call only).
inline void Make_Arrays(const Data_Model::Dynamic_Limits& limits) {
  static const bool made = [&] {
    Data_Model::Deallocate_Arrays();
    Data_Model::Limits() = limits;
    Data_Model::Allocate_Arrays();
    return true;
  }();
  (void)made;
}

// Patterns 1..patterns, the phase-pattern records of phases 1..phases in
// them (and those phases' own records unless phase_records is false: a
// reader that does not touch them), the global records, the working records
// of the reflections and the dynamic arrays as Init_Globals leaves them.
inline void Reset_Slots(int patterns, int phases, bool phase_records = true) {
  using namespace Data_Model;
  struct Defaults {
    Global_Control global;
    Pattern_Record first_pattern, pattern;
    Phase_Record phase;
    Phase_Pattern_Record first_phase_pattern, phase_pattern;
  };
  // Pattern 1 and phase 1 in pattern 1 have defaults of their own.
  static const Defaults* const d = [] {
    Run_Setup::Init_Globals();
    return new Defaults{Global(), Pattern(1), Pattern(2), Phase(1), Phase_Pattern(1, 1),
                        Phase_Pattern(2, 2)};
  }();
  Run_Setup::Init_Control_Defaults();
  Run_Setup::Init_Object_Defaults();
  Run_Setup::Init_Table_Defaults();
  Global() = d->global;
  for (int p = 1; p <= patterns; ++p) {
    Pattern(p) = p == 1 ? d->first_pattern : d->pattern;
    for (int i = 1; i <= phases; ++i)
      Phase_Pattern(i, p) = i == 1 && p == 1 ? d->first_phase_pattern : d->phase_pattern;
  }
  if (phase_records)
    for (int i = 1; i <= phases; ++i) Phase(i) = d->phase;
}

// The group and cell of a phase, made at the first call of a target (a
// target uses one of each) and copied into the phase at every call.
inline void Set_Phase_Symmetry(int phase, std::string_view symbol, const ORBX_Cell::Vec3& lengths,
                               const ORBX_Cell::Vec3& angles) {
  struct Symmetry {
    ORBX_Space_Groups::SpaceGroup_Record group;
    ORBX_Cell::Cell_Type cell;
  };
  static const Symmetry* const made = [&] {
    auto* s = new Symmetry;
    ORBX_Space_Groups::Set_SpaceGroup(std::string(symbol), s->group);
    ORBX_Cell::Build_Cell_Metrics(lengths, angles, s->cell);
    return s;
  }();
  Data_Model::Phase(phase).Phase_SpaceGroup = made->group;
  Data_Model::Phase(phase).Phase_Cell = made->cell;
}

}  // namespace Engine_Slots_Fuzz
