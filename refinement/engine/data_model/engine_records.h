// The engine's global records in one place, behind one accessor.
//
//   Global_Control        global_control.h
//   Pattern_Record        pattern_record.h      one per pattern slot
//   Phase_Record          phase_record.h        one per phase slot
//   Phase_Pattern_Record  phase_pattern_record.h  one per phase and pattern slot
//                         (its slots by name in phase_slot.h)
//   Atom_Param_Record     atom_param_record.h   one per atom slot
//   SASH_Record, Multipole_Record  atom_block_records.h
//   MagDom_Record         magdom_record.h
//   Basis_Functions       basis_functions.h
//   Work_Cell             work_cell.h
//   Resolution_Record, Intensity_Statistics, Reflection_Work_Record
//                         reflection_records.h
//   the calculation's records (species, agreement, objects, the numerical
//   profile)              calculation_records.h
//
// The dynamic arrays sized by the dimension file are in dynamic_arrays.h,
// their limits in dynamic_limits.h.
//
// Each record's header declares its accessor (Global(), Pattern(p),
// Phase(i), Phase_Pattern(i, p), Atom(n), Atom_Blocks(), MagDom_Records(),
// Basis(), Run_Work_Cell(), Reflection_Work(), Cycle_Objects(),
// Profile_Table()), so that a source includes the
// headers of the records it uses and a change of one record rebuilds only
// those.  Each accessor has a form on a given set of records (Global(R),
// Pattern(R, p), ...): the control-file reader and writer and the run
// set-up, with the readers and reflection routines it calls, the final
// outputs with the pattern files and the routines of other modules they
// reach, the run driver, the global searches and the cycle loop with the
// cycle results work on the set they are given, which the front ends hand
// to the run driver (the process's, Records(), when they give none).  This
// header, with every record and the one
// instance, is for the code that handles the records as a whole (the slot
// operations, the memory figure, Pattern_Calculation's maker).
//
// Every record's default member values are its defaults at each reading of
// a control file (Run_Setup::Init_Globals).  Every record compares with ==,
// so that tests and the slot operations can check whole slots.
#pragma once

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/records_in_use.h"
#include "engine/data_model/reflection_records.h"
#include "engine/data_model/work_cell.h"

namespace Data_Model {

struct Engine_Records {
  Global_Control Global{};
  Slots<Pattern_Record, Pattern_Slots> Patterns{};
  Slots<Phase_Record, NPHT> Phases{};
  // [pattern][phase]: the phase index varies fastest, as the texts lay
  // their phase-and-pattern tables out.  A pattern's row is made when first
  // written (the rows of all pattern slots were four fifths of the records).
  Lazy_Slots<Slots<Phase_Pattern_Record, NPHT>, Pattern_Slots> Phase_Patterns{};
  Slots<Atom_Param_Record, NATS> Atoms{};
  Atom_Block_Records Atom_Blocks{};
  Slots<MagDom_Record, Max_MagDom_Records> MagDom{};
  Basis_Functions Basis{};
  Work_Cell Cell{};
  Reflection_Work_Record Reflection_Work{};
  Object_Table_Record Objects{};             // shaped objects of the cycle
  Tabulated_Profile_Record Profile_Table{};  // numerical profile (profile 8)
  Noted_Records_In_Use Noted{};              // slots written beyond the counts

  bool operator==(const Engine_Records&) const = default;
};

// The process's records (made on first use, some tens of megabytes).
Engine_Records& Records();

// The bytes of the records: the static share of the array memory figure.
long long Records_Memory();

}  // namespace Data_Model
