// Init_Globals and its six steps.
#include "engine/run_setup/init_globals.h"

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/run_services/run_files.h"

namespace Run_Setup {

namespace {

using namespace Data_Model;

// One default instance per record type, kept for the resets (some records
// are too large to be made on the stack at every reset).
template <class T>
const T& Default() {
  // Built at the first call for each type and then kept. The braces give zero to fields without a
  // default of their own. It has to stay const, because later resets copy from it.
  static const T value{};
  return value;
}

// Works on anything that can be iterated; the record type is taken from what the iterator yields,
// without its reference.
template <class Table>
void Reset_All(Table& table) {
  using T = std::remove_cvref_t<decltype(*table.begin())>;
  for (auto& entry : table) entry = Default<T>();
}

void Control_Defaults(Engine_Records& r) {
  r.Global = Default<Global_Control>();
  r.Atom_Blocks = Default<Atom_Block_Records>();
}

void Pattern_Defaults(Engine_Records& r) {
  Reset_All(r.Patterns);
  // The special values follow the reset, which would otherwise wipe them out.
  Pattern_Record& first = r.Patterns[1];
  first.Lambda1 = 1.54056f;
  first.Lambda2 = 1.54439f;
  first.Ratio = {1.0f, 0.5f};
}

void Symmetry_Defaults(Engine_Records& r) {
  Reset_All(r.Phases);
  Reset_All(r.Atoms);
  r.Basis = Default<Basis_Functions>();
}

void Phase_Defaults(Engine_Records& r) {
  // The table is nested and Reset_All goes down one level, so each inner table is reset by itself.
  for (auto& phases : r.Phase_Patterns) Reset_All(phases);
  // The starting profile of phase 1 in pattern 1: scale, U, V, W and X.
  Phase_Pattern_Record& first = r.Phase_Patterns[1][1];
  first.Jtyp = 2;
  first.Phase_Values[Data_Model::Phase_Slot::Scale] = 0.001f;
  first.Phase_Values[Data_Model::Phase_Slot::U] = 0.004133f;
  first.Phase_Values[Data_Model::Phase_Slot::V] = -0.007618f;
  first.Phase_Values[Data_Model::Phase_Slot::W] = 0.006255f;
  first.Phase_Values[Data_Model::Phase_Slot::X] = 0.018961f;
}

void Object_Defaults(Engine_Records& r) {
  Reset_All(r.MagDom);
  r.Cell = Default<Work_Cell>();
  r.Reflection_Work = Default<Reflection_Work_Record>();
  r.Objects = Default<Object_Table_Record>();
  r.Profile_Table = Default<Tabulated_Profile_Record>();
}

}  // namespace

void Init_Control_Defaults() {
  Run_Services::Run_File_State& files = Run_Services::Run_Files();
  // An open error stays until someone clears it, so one left by an earlier run would look like a
  // failure of this one. The other fields of the file state are kept.
  files.open_error = 0;
  files.open_message.clear();
  Control_Defaults(Records());
}
void Init_Pattern_Defaults() { Pattern_Defaults(Records()); }
void Init_Symmetry_Defaults() { Symmetry_Defaults(Records()); }
void Init_Phase_Defaults() { Phase_Defaults(Records()); }
// The dynamic arrays lie outside Engine_Records, which is why this step has no form that takes
// records.
void Init_Table_Defaults() { Zero_Dynamic_Arrays(); }
void Init_Object_Defaults() { Object_Defaults(Records()); }

// Touches nothing but the given records: unlike Init_Globals it leaves the file-open error and the
// dynamic arrays alone.
void Init_Record_Defaults(Engine_Records& records) {
  Control_Defaults(records);
  Pattern_Defaults(records);
  Symmetry_Defaults(records);
  Phase_Defaults(records);
  Object_Defaults(records);
}

void Init_Globals() {
  Init_Control_Defaults();
  Init_Pattern_Defaults();
  Init_Symmetry_Defaults();
  Init_Phase_Defaults();
  Init_Table_Defaults();
  Init_Object_Defaults();
}

}  // namespace Run_Setup
