// The one instance of the engine's records and the comparisons of the
// library records they hold.
#include <memory>
#include <new>
#include <span>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/data_model/work_cell.h"

namespace Data_Model {

namespace {

// The process's records live on pages of their own: the constructor
// writes every byte of them (megabytes), and the first writes of fresh
// pages are taken on the run's threads before its serial writes.
struct Release_Records {
  // The object was built by placement new in mapped pages, so plain delete cannot release it. The
  // destructor must run first: the records' strings and vectors own storage of their own, and the
  // members that release it lie in the pages unmapped next. The size must match the one mapped in
  // Make_Records.
  void operator()(Engine_Records* r) const {
    r->~Engine_Records();
    Unmap_Zeroed_Pages(r, sizeof(Engine_Records));
  }
};

// Maps the pages, has them touched, then builds the records in place. The caller takes ownership
// and must release the result through Release_Records.
Engine_Records* Make_Records() {
  void* pages = Map_Zeroed_Pages(sizeof(Engine_Records));
  if (pages == nullptr) throw std::bad_alloc();
  const std::span<std::byte> block(static_cast<std::byte*>(pages), sizeof(Engine_Records));
  // The single block is passed as a span of one element. This has to come before the construction
  // below, while the pages hold no object that the threads' writes could disturb.
  First_Touch({&block, 1}, Requested_Threads());
  // Default-initialised: every member has its initialiser, and value
  // initialisation would first clear the whole object for the constructor
  // to write it again.
  return new (pages) Engine_Records;
}

}  // namespace

// The local static is built by the first call; concurrent first callers wait for it. If
// Make_Records throws, the static stays unset and the next call tries again. The records are
// released at program exit, so references to them must not be used after that.
Engine_Records& Records() {
  static const std::unique_ptr<Engine_Records, Release_Records> records(Make_Records());
  return *records;
}

Global_Control& Global(Engine_Records& R) { return R.Global; }
// Slots count from 1 here and in the accessors below that take an index, so p = 0 is outside the
// table and raises the internal fault of Slots.
Pattern_Record& Pattern(Engine_Records& R, int p) { return R.Patterns[p]; }
Phase_Record& Phase(Engine_Records& R, int i) { return R.Phases[i]; }
// The arguments come as phase, pattern but the table is stored by pattern first: Phase_Pattern(R,
// 2, 5) is R.Phase_Patterns[5][2].
Phase_Pattern_Record& Phase_Pattern(Engine_Records& R, int i, int p) {
  return R.Phase_Patterns[p][i];
}
// n counts through the atoms of all phases, not within one phase; Phase_Atom_Offset gives the
// atoms that precede a phase.
Atom_Param_Record& Atom(Engine_Records& R, int n) { return R.Atoms[n]; }
Atom_Block_Records& Atom_Blocks(Engine_Records& R) { return R.Atom_Blocks; }
Slots<MagDom_Record, Max_MagDom_Records>& MagDom_Records(Engine_Records& R) { return R.MagDom; }
Basis_Functions& Basis(Engine_Records& R) { return R.Basis; }
Work_Cell& Run_Work_Cell(Engine_Records& R) { return R.Cell; }
Reflection_Work_Record& Reflection_Work(Engine_Records& R) { return R.Reflection_Work; }
Object_Table_Record& Cycle_Objects(Engine_Records& R) { return R.Objects; }
Tabulated_Profile_Record& Profile_Table(Engine_Records& R) { return R.Profile_Table; }

// The forms without a record set work on the process's records. Code that was handed a set R must
// keep passing it on, or it would read and change the process's records instead.
Global_Control& Global() { return Global(Records()); }
Pattern_Record& Pattern(int p) { return Pattern(Records(), p); }
Phase_Record& Phase(int i) { return Phase(Records(), i); }
Phase_Pattern_Record& Phase_Pattern(int i, int p) { return Phase_Pattern(Records(), i, p); }
Atom_Param_Record& Atom(int n) { return Atom(Records(), n); }
Atom_Block_Records& Atom_Blocks() { return Atom_Blocks(Records()); }
Slots<MagDom_Record, Max_MagDom_Records>& MagDom_Records() { return MagDom_Records(Records()); }
Basis_Functions& Basis() { return Basis(Records()); }
Work_Cell& Run_Work_Cell() { return Run_Work_Cell(Records()); }
Reflection_Work_Record& Reflection_Work() { return Reflection_Work(Records()); }
Object_Table_Record& Cycle_Objects() { return Cycle_Objects(Records()); }
Tabulated_Profile_Record& Profile_Table() { return Profile_Table(Records()); }

// Refills the mode amplitudes of a phase from its slots in one phase-and-pattern record. The sign
// of JBT does not matter, and a phase of any other job keeps its Mode_Amplitudes untouched.
void Take_Mode_Amplitudes(Phase_Record& ph, const Phase_Pattern_Record& first) {
  if (std::abs(ph.JBT) != Phase_Job::Symmetry_Modes) return;
  // Limits the count to 0 through MPAR - 97 = 1703, which bounds the slots asked of Further(u):
  // Furth = -3 gives 0 and empties the list, 2000 gives 1703.
  const int n = ph.Furth < 0 ? 0 : (ph.Furth > MPAR - 97 ? MPAR - 97 : ph.Furth);
  ph.Mode_Amplitudes.resize(static_cast<std::size_t>(n));
  for (int u = 1; u <= n; ++u) {
    // u counts from 1 for the slots and from 0 in the vector, so Further(1) fills element 0.
    Mode_Amplitude_Record& m = ph.Mode_Amplitudes[static_cast<std::size_t>(u - 1)];
    m.Amplitude = first.Phase_Values[Phase_Slot::Further(u)];
    m.Number = first.Phase_Numbers[Phase_Slot::Further(u)];
    m.Multiplier = first.Phase_Codes[Phase_Slot::Further(u)];
  }
}

// Adds up the atoms of the phases before i. With Nat = 4, 6, 3 the offset of phase 3 is 10, so its
// first atom is slot 11; phase 1 gets 0.
int Phase_Atom_Offset(const Engine_Records& R, int i) {
  int s = 0;
  // The second bound keeps j inside the table when i is beyond it: i = NPHT + 1 gives the atoms of
  // all phases.
  for (int j = 1; j < i && j <= NPHT; ++j) s += R.Phases[j].Nat;
  return s;
}

int Phase_Atom_Offset(int i) { return Phase_Atom_Offset(Records(), i); }

// The lazy table's own size is taken out and its full size put in, so the figure stays the same
// however many rows exist. What strings and vectors hold outside the object is not counted.
long long Records_Memory() {
  // Every row of the phase-and-pattern table counted, made or not; the
  // bookkeeping of the resets is no record.
  return static_cast<long long>(sizeof(Engine_Records) - sizeof(Engine_Records::Phase_Patterns) -
                                sizeof(Engine_Records::Noted) +
                                decltype(Engine_Records::Phase_Patterns)::Full_Bytes);
}

namespace {

// Compares member by member; a member added to the orbit must be added here too, or differences in
// it go unnoticed.
bool Same_Orbit(const ORBX_Space_Groups::Wyckoff_Orbit& a,
                const ORBX_Space_Groups::Wyckoff_Orbit& b) {
  return a.Orbit_Multiplicity == b.Orbit_Multiplicity && a.Site_Text == b.Site_Text &&
         a.Position_Count == b.Position_Count && a.Reference_Text == b.Reference_Text &&
         a.Reference_Text_Set == b.Reference_Text_Set && a.Positions == b.Positions;
}

bool Same_Operators(const std::vector<ORBX_Space_Groups::Symmetry_Operator>& a,
                    const std::vector<ORBX_Space_Groups::Symmetry_Operator>& b) {
  // Equal sizes are needed before the loop, which indexes b by a's size. Order counts: the same
  // operators listed differently are unequal.
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k].Rotation != b[k].Rotation || a[k].Translation != b[k].Translation) return false;
  return true;
}

}  // namespace

// Equality means the same stored state, not the same symmetry: one group described by another Hall
// symbol or generator text compares unequal.
bool operator==(const Phase_Space_Group& a, const Phase_Space_Group& b) {
  if (a.Special_Positions.Orbit_Count != b.Special_Positions.Orbit_Count) return false;
  // Runs over the whole of Orbits rather than up to Orbit_Count, so entries held beyond the count
  // take part as well.
  for (std::size_t k = 0; k < a.Special_Positions.Orbits.size(); ++k)
    if (!Same_Orbit(a.Special_Positions.Orbits[k], b.Special_Positions.Orbits[k])) return false;
  return a.Group_Number == b.Group_Number && a.HM_Symbol == b.HM_Symbol &&
         a.Hall_Symbol == b.Hall_Symbol && a.Generators_Text == b.Generators_Text &&
         a.Crystal_System == b.Crystal_System && a.Laue_Class == b.Laue_Class &&
         a.Point_Group == b.Point_Group && a.Setting_Choice == b.Setting_Choice &&
         a.Setting_Type == b.Setting_Type && a.Hexagonal_Axes == b.Hexagonal_Axes &&
         a.Lattice_Letter == b.Lattice_Letter && a.Lattice_Symbol == b.Lattice_Symbol &&
         a.Centring_Count == b.Centring_Count && a.Centring_Vectors == b.Centring_Vectors &&
         a.Centring_Text == b.Centring_Text && a.Centrosymmetry_Text == b.Centrosymmetry_Text &&
         a.Centrosymmetry_Code == b.Centrosymmetry_Code &&
         a.Inversion_Centre == b.Inversion_Centre && a.Reduced_Count == b.Reduced_Count &&
         a.Multiplicity == b.Multiplicity && a.Generator_Count == b.Generator_Count &&
         Same_Operators(a.Operators, b.Operators) && a.Operator_Texts == b.Operator_Texts &&
         a.Asym_Unit == b.Asym_Unit && a.Texts_Set == b.Texts_Set;
}

bool operator==(const Phase_Cell_Record& a, const Phase_Cell_Record& b) {
  // The reciprocal cell, matrices and volumes are compared along with the lengths and angles, so
  // two records of the same cell differ while only one has these values filled in.
  return a.lengths == b.lengths && a.angles == b.angles && a.reserved == b.reserved &&
         a.length_sigmas == b.length_sigmas && a.angle_sigmas == b.angle_sigmas &&
         a.recip_lengths == b.recip_lengths && a.recip_angles == b.recip_angles && a.GD == b.GD &&
         a.GR == b.GR && a.Cr_Orth_cel == b.Cr_Orth_cel && a.Orth_Cr_cel == b.Orth_Cr_cel &&
         a.BL_M == b.BL_M && a.BL_Minv == b.BL_Minv && a.volume == b.volume &&
         a.recip_volume == b.recip_volume && a.frame == b.frame;
}

}  // namespace Data_Model
