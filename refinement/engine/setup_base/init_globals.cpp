// Init_Globals and its six steps.
#include "engine/setup_base/init_globals.h"
#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/data_model/work_cell.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/run_services/run_files.h"

namespace Run_Setup {

namespace {

using namespace Data_Model;

// One default instance per record type, kept for the resets (some records
// are too large to be made on the stack at every reset).
template <class T>
const T& Default() {
  static const T value{};
  return value;
}

template <class Table>
void Reset_All(Table& table) {
  using T = std::remove_cvref_t<decltype(*table.begin())>;
  for (auto& entry : table) entry = Default<T>();
}

// Slots 1..count of a table back to their defaults.
template <class Table>
void Reset_First(Table& table, int count) {
  using T = std::remove_cvref_t<decltype(*table.begin())>;
  for (int k = 1; k <= count; ++k) table[k] = Default<T>();
}

// Everything, for a set of records of which nothing is known.
constexpr Records_In_Use Every_Slot{Pattern_Slots, NPHT, NATS, true};

// What the reader and the run set-up set on every pattern slot, in use or
// not (the head's flags and weights, the switches of single-crystal and
// sequential runs, Dum 3, the calculation modes): a slot beyond those in use
// gets these back, and nothing else of it can have changed.
struct Pattern_Switches {
  decltype(Pattern_Record::Pattern_Used) Pattern_Used;
  decltype(Pattern_Record::W_PAT) W_PAT;
  decltype(Pattern_Record::NPROF) NPROF;
  decltype(Pattern_Record::NBCKGD) NBCKGD;
  decltype(Pattern_Record::NEXCRG) NEXCRG;
  decltype(Pattern_Record::IRESO) IRESO;
  decltype(Pattern_Record::ISTEP) ISTEP;
  decltype(Pattern_Record::IOT) IOT;
  decltype(Pattern_Record::IPL) IPL;
  decltype(Pattern_Record::IPC) IPC;
  decltype(Pattern_Record::LST1) LST1;
  decltype(Pattern_Record::LST3) LST3;
  decltype(Pattern_Record::JLKH) JLKH;
  decltype(Pattern_Record::JFOU) JFOU;
  decltype(Pattern_Record::IANALY) IANALY;
  decltype(Pattern_Record::Ratio) Ratio;
  decltype(Pattern_Record::Calc_Mode) Calc_Mode;
  decltype(Pattern_Record::Dum3_Factor) Dum3_Factor;
};

template <class From, class To>
void Copy_Pattern_Switches(const From& d, To& r) {
  r.Pattern_Used = d.Pattern_Used;
  r.W_PAT = d.W_PAT;
  r.NPROF = d.NPROF;
  r.NBCKGD = d.NBCKGD;
  r.NEXCRG = d.NEXCRG;
  r.IRESO = d.IRESO;
  r.ISTEP = d.ISTEP;
  r.IOT = d.IOT;
  r.IPL = d.IPL;
  r.IPC = d.IPC;
  r.LST1 = d.LST1;
  r.LST3 = d.LST3;
  r.JLKH = d.JLKH;
  r.JFOU = d.JFOU;
  r.IANALY = d.IANALY;
  r.Ratio = d.Ratio;
  r.Calc_Mode = d.Calc_Mode;
  r.Dum3_Factor = d.Dum3_Factor;
}

// Whether phase-and-pattern slot (i, p) lies in the slots in use.
bool In_Use(const Records_In_Use& used, int p, int i) {
  return p <= used.patterns && i <= used.phases;
}

Records_In_Use Widest(const Records_In_Use& a, const Records_In_Use& b) {
  return {std::max(a.patterns, b.patterns), std::max(a.phases, b.phases),
          std::max(a.atoms, b.atoms), a.basis || b.basis};
}

void Control_Defaults(Engine_Records& r) {
  r.Global = Default<Global_Control>();
  r.Atom_Blocks = Default<Atom_Block_Records>();
}

void Pattern_Defaults(Engine_Records& r, const Records_In_Use& used) {
  Reset_First(r.Patterns, used.patterns);
  for (int p = used.patterns + 1; p <= Pattern_Slots; ++p)
    Copy_Pattern_Switches(Default<Pattern_Record>(), r.Patterns[p]);
  Pattern_Record& first = r.Patterns[1];
  first.Lambda1 = 1.54056f;
  first.Lambda2 = 1.54439f;
  first.Ratio = {1.0f, 0.5f};
}

void Symmetry_Defaults(Engine_Records& r, const Records_In_Use& used) {
  Reset_First(r.Phases, used.phases);
  for (int i = used.phases + 1; i <= NPHT; ++i) r.Phases[i].Calc_Mode = 0;
  Reset_First(r.Atoms, used.atoms);
  if (used.basis) r.Basis = Default<Basis_Functions>();
}

void Phase_Defaults(Engine_Records& r, const Records_In_Use& used) {
  for (int p = 1; p <= Pattern_Slots; ++p) {
    // The reader clears the reflection counts of every slot (a row not made
    // is at its defaults).
    if (p > used.patterns && !r.Phase_Patterns.Made(p)) continue;
    Slots<Phase_Pattern_Record, NPHT>& phases = r.Phase_Patterns[p];
    for (int i = 1; i <= NPHT; ++i)
      if (In_Use(used, p, i))
        phases[i] = Default<Phase_Pattern_Record>();
      else
        phases[i].Reflection_Counts = 0;
  }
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

Records_In_Use Records_Used(const Engine_Records& r) {
  const int phases = std::clamp(r.Global.NPHASE, 1, NPHT);
  int atoms = 0;
  for (int i = 1; i <= phases; ++i) atoms += std::max(r.Phases[i].Nat, 0);
  const Records_In_Use counted{
      std::clamp(std::max({r.Global.NPATT, Limits().NPAT, 1}), 1, Pattern_Slots), phases,
      std::min(atoms, NATS), r.Basis.Irreps_Total != 0};
  return Widest(counted, r.Noted.used);
}
Records_In_Use Records_Used() { return Records_Used(Records()); }

void Note_Records_In_Use(Engine_Records& R, const Records_In_Use& used) {
  R.Noted.used = Widest(R.Noted.used, used);
}
void Note_Records_In_Use(const Records_In_Use& used) { Note_Records_In_Use(Records(), used); }

namespace {

void Control_Step(Engine_Records& R) {
  Run_Services::Run_File_State& files = Run_Services::Run_Files();
  files.open_error = 0;
  files.open_message.clear();
  Control_Defaults(R);
}

}  // namespace

void Init_Control_Defaults() { Control_Step(Records()); }
void Init_Pattern_Defaults() { Pattern_Defaults(Records(), Every_Slot); }
void Init_Symmetry_Defaults() { Symmetry_Defaults(Records(), Every_Slot); }
void Init_Phase_Defaults() { Phase_Defaults(Records(), Every_Slot); }
void Init_Table_Defaults() { Zero_Dynamic_Arrays(); }
void Init_Object_Defaults() { Object_Defaults(Records()); }

void Init_Record_Defaults(Engine_Records& records) {
  Control_Defaults(records);
  Pattern_Defaults(records, Every_Slot);
  Symmetry_Defaults(records, Every_Slot);
  Phase_Defaults(records, Every_Slot);
  Object_Defaults(records);
}

void Init_Globals(Engine_Records& R, bool arrays_just_allocated) {
  // The extent first: the counts it reads are reset with the rest.
  const Records_In_Use used = Records_Used(R);
  Control_Step(R);
  Pattern_Defaults(R, used);
  Symmetry_Defaults(R, used);
  Phase_Defaults(R, used);
  Zero_Dynamic_Arrays(arrays_just_allocated);
  Object_Defaults(R);
  R.Noted.used = {};
}
void Init_Globals() { Init_Globals(Records()); }

// ---- the records kept aside ------------------------------------------------

struct Records_Kept::Held {
  Records_In_Use used, noted;
  Global_Control global;
  Atom_Block_Records blocks;
  std::vector<Pattern_Record> patterns;         // 1..used.patterns
  std::vector<Pattern_Switches> switches;       // the others
  std::vector<Phase_Record> phases;             // 1..used.phases
  std::vector<int> phase_modes;                 // the others' Calc_Mode
  std::vector<Phase_Pattern_Record> pairs;      // the slots in use, pattern by pattern
  std::vector<int> counts;                      // the others' Reflection_Counts
  std::vector<Atom_Param_Record> atoms;         // 1..used.atoms
  Slots<MagDom_Record, Max_MagDom_Records> magdom;
  std::unique_ptr<Basis_Functions> basis;       // when in use
  Work_Cell cell;
  Reflection_Work_Record reflection_work;
  Object_Table_Record objects;
  Tabulated_Profile_Record profile_table;
};

Records_Kept::Records_Kept(Engine_Records& r) : records_(r), held_(std::make_unique<Held>()) {
  Held& h = *held_;
  h.used = Records_Used(r);
  h.noted = r.Noted.used;
  h.global = r.Global;
  h.blocks = r.Atom_Blocks;
  // Reserved: a record moved on a reallocation would be copied whole.
  h.patterns.reserve(static_cast<std::size_t>(h.used.patterns));
  h.phases.reserve(static_cast<std::size_t>(h.used.phases));
  h.pairs.reserve(static_cast<std::size_t>(h.used.patterns * h.used.phases));
  for (int p = 1; p <= Pattern_Slots; ++p)
    if (p <= h.used.patterns)
      h.patterns.push_back(r.Patterns[p]);
    else
      Copy_Pattern_Switches(r.Patterns[p], h.switches.emplace_back());
  for (int i = 1; i <= NPHT; ++i)
    if (i <= h.used.phases)
      h.phases.push_back(r.Phases[i]);
    else
      h.phase_modes.push_back(r.Phases[i].Calc_Mode);
  // Read through the const table: a row not made reads as its defaults
  // and stays not made (making every row would touch the whole table).
  const auto& phase_patterns = std::as_const(r.Phase_Patterns);
  for (int p = 1; p <= Pattern_Slots; ++p)
    for (int i = 1; i <= NPHT; ++i)
      if (In_Use(h.used, p, i))
        h.pairs.push_back(phase_patterns[p][i]);
      else
        h.counts.push_back(phase_patterns[p][i].Reflection_Counts);
  h.atoms.assign(r.Atoms.begin(), r.Atoms.begin() + h.used.atoms);
  h.magdom = r.MagDom;
  if (h.used.basis) h.basis = std::make_unique<Basis_Functions>(r.Basis);
  h.cell = r.Cell;
  h.reflection_work = r.Reflection_Work;
  h.objects = r.Objects;
  h.profile_table = r.Profile_Table;
}

Records_Kept::~Records_Kept() {
  Engine_Records& r = records_;
  Held& h = *held_;
  // What the other reading used beyond the kept slots was at its defaults
  // before it: it goes back to them, and the kept slots get their values.
  const Records_In_Use other = Records_Used(r);
  std::size_t k = 0, s = 0;
  for (int p = 1; p <= Pattern_Slots; ++p) {
    if (p <= h.used.patterns) {
      r.Patterns[p] = std::move(h.patterns[k++]);
      continue;
    }
    if (p <= other.patterns) r.Patterns[p] = Default<Pattern_Record>();
    Copy_Pattern_Switches(h.switches[s++], r.Patterns[p]);
  }
  k = s = 0;
  for (int i = 1; i <= NPHT; ++i) {
    if (i <= h.used.phases) {
      r.Phases[i] = std::move(h.phases[k++]);
      continue;
    }
    if (i <= other.phases) r.Phases[i] = Default<Phase_Record>();
    r.Phases[i].Calc_Mode = h.phase_modes[s++];
  }
  k = s = 0;
  for (int p = 1; p <= Pattern_Slots; ++p)
    for (int i = 1; i <= NPHT; ++i) {
      // A row not made is at its defaults: it is made only to hold a value.
      if (!In_Use(h.used, p, i) && !r.Phase_Patterns.Made(p) && h.counts[s] == 0) {
        ++s;
        continue;
      }
      Phase_Pattern_Record& pp = r.Phase_Patterns[p][i];
      if (In_Use(h.used, p, i)) {
        pp = std::move(h.pairs[k++]);
        continue;
      }
      if (In_Use(other, p, i)) pp = Default<Phase_Pattern_Record>();
      pp.Reflection_Counts = h.counts[s++];
    }
  for (int a = 1; a <= NATS && (a <= h.used.atoms || a <= other.atoms); ++a)
    r.Atoms[a] = a <= h.used.atoms ? std::move(h.atoms[static_cast<std::size_t>(a - 1)])
                                   : Default<Atom_Param_Record>();
  if (h.basis)
    r.Basis = std::move(*h.basis);
  else if (other.basis)
    r.Basis = Default<Basis_Functions>();
  r.Global = std::move(h.global);
  r.Atom_Blocks = std::move(h.blocks);
  r.MagDom = std::move(h.magdom);
  r.Cell = h.cell;
  r.Reflection_Work = h.reflection_work;
  r.Objects = std::move(h.objects);
  r.Profile_Table = std::move(h.profile_table);
  r.Noted.used = h.noted;
}

}  // namespace Run_Setup
