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

// Everything, for a set of records of which nothing is known.
constexpr Records_In_Use Every_Slot{Pattern_Slots, NPHT, NATS, true};

// The fields a reading does not reset: the reader sets them itself on
// every reading (the head's title, counts and switches, the decoding's
// flags, the atom reader's transformation and mode tables, ...), or they
// belong to the run and its outputs (the chi-squared values, the parameter
// numbers handed out).  Each record's are taken before its reset and given
// back after it.
struct Global_Kept {
  std::string Title;
  bool Opt = false, Aut = false;
  int NPATT = 0;
  int Maximum_Lcode = 0;
  bool Codes_Decoded = false;
  bool Single_Pattern_Layout = false;
  float Chi2_Final = 0.0f, Chi2_Initial = 0.0f;

  static Global_Kept Of(const Global_Control& g) {
    return {g.Title,
            g.Opt,
            g.Aut,
            g.NPATT,
            g.Maximum_Lcode,
            g.Codes_Decoded,
            g.Single_Pattern_Layout,
            g.Chi2_Final,
            g.Chi2_Initial};
  }
  void Into(Global_Control& g) {
    g.Title = std::move(Title);
    g.Opt = Opt, g.Aut = Aut, g.NPATT = NPATT, g.Maximum_Lcode = Maximum_Lcode;
    g.Codes_Decoded = Codes_Decoded, g.Single_Pattern_Layout = Single_Pattern_Layout;
    g.Chi2_Final = Chi2_Final, g.Chi2_Initial = Chi2_Initial;
  }
};

struct Pattern_Kept {
  int Pattern_Used = 0;
  float W_PAT = 0.0f;
  std::string irf_name, Spr_File, Vary_Line, Fix_Line;
  bool Vary_Flag = false, Fix_Flag = false;

  static Pattern_Kept Of(const Pattern_Record& r) {
    return {r.Pattern_Used, r.W_PAT,    r.irf_name,  r.Spr_File,
            r.Vary_Line,    r.Fix_Line, r.Vary_Flag, r.Fix_Flag};
  }
  void Into(Pattern_Record& r) {
    r.Pattern_Used = Pattern_Used, r.W_PAT = W_PAT;
    r.irf_name = std::move(irf_name), r.Spr_File = std::move(Spr_File);
    r.Vary_Line = std::move(Vary_Line), r.Fix_Line = std::move(Fix_Line);
    r.Vary_Flag = Vary_Flag, r.Fix_Flag = Fix_Flag;
  }
};

// The symmetry-mode vectors go with their count.  Phase_Cell_Set is reset:
// the first cell constraint of the reading takes the cell again.
struct Phase_Kept {
  int Ang = 0;
  float Mult_Factor = 0.0f;
  int Ext_Model = 0;
  bool Phase_Fixed = false;
  Real33 Cell_Transformation{};
  Real3 Cell_Transformation_Origin{};
  Phase_Cell_Record Phase_Cell{};
  int N_vector_modes = 0;
  std::vector<Mode_Vector_Record> Mode_Vectors;
  int Num_Amplitudes = 0;
  Slots<int, MPAR - 97> Amplitude_Flags{};

  static Phase_Kept Of(const Phase_Record& ph) {
    return {ph.Ang,
            ph.Mult_Factor,
            ph.Ext_Model,
            ph.Phase_Fixed,
            ph.Cell_Transformation,
            ph.Cell_Transformation_Origin,
            ph.Phase_Cell,
            ph.N_vector_modes,
            ph.Mode_Vectors,
            ph.Num_Amplitudes,
            ph.Amplitude_Flags};
  }
  void Into(Phase_Record& ph) {
    ph.Ang = Ang, ph.Mult_Factor = Mult_Factor, ph.Ext_Model = Ext_Model;
    ph.Phase_Fixed = Phase_Fixed;
    ph.Cell_Transformation = Cell_Transformation;
    ph.Cell_Transformation_Origin = Cell_Transformation_Origin;
    ph.Phase_Cell = std::move(Phase_Cell);
    ph.N_vector_modes = N_vector_modes, ph.Mode_Vectors = std::move(Mode_Vectors);
    ph.Num_Amplitudes = Num_Amplitudes, ph.Amplitude_Flags = Amplitude_Flags;
  }
};

struct Phase_Pattern_Kept {
  int naxes = 0, N_Int_steps = 0;

  static Phase_Pattern_Kept Of(const Phase_Pattern_Record& pp) {
    return {pp.naxes, pp.N_Int_steps};
  }
  void Into(Phase_Pattern_Record& pp) const { pp.naxes = naxes, pp.N_Int_steps = N_Int_steps; }
  bool At_Defaults() const { return naxes == 0 && N_Int_steps == 0; }
};

struct Atom_Kept {
  int Nki = 0;
  static Atom_Kept Of(const Atom_Param_Record& a) { return {a.Nki}; }
  void Into(Atom_Param_Record& a) const { a.Nki = Nki; }
};

// A record back to its defaults but for the fields Kept names, or wholly
// (a fresh set of records).
template <class Kept, class T>
void Reset_Keeping(T& record, bool keep) {
  if (!keep) {
    record = Default<T>();
    return;
  }
  Kept kept = Kept::Of(std::as_const(record));
  record = Default<T>();
  kept.Into(record);
}

// What the reader and the run set-up set on every pattern slot, in use or
// not (the switches of single-crystal and sequential runs, Dum 3, the
// calculation modes): a slot beyond those in use gets these back, and
// nothing else of it can have changed but the fields a reading keeps (the
// head's flags and weights among them).
struct Pattern_Switches {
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

void Control_Defaults(Engine_Records& r, bool keep) {
  Reset_Keeping<Global_Kept>(r.Global, keep);
  r.Atom_Blocks = Default<Atom_Block_Records>();
}

void Pattern_Defaults(Engine_Records& r, const Records_In_Use& used, bool keep) {
  for (int p = 1; p <= used.patterns; ++p) Reset_Keeping<Pattern_Kept>(r.Patterns[p], keep);
  for (int p = used.patterns + 1; p <= Pattern_Slots; ++p) {
    Copy_Pattern_Switches(Default<Pattern_Record>(), r.Patterns[p]);
    if (!keep) Pattern_Kept{}.Into(r.Patterns[p]);
  }
  Pattern_Record& first = r.Patterns[1];
  first.Lambda1 = 1.54056f;
  first.Lambda2 = 1.54439f;
  first.Ratio = {1.0f, 0.5f};
}

void Symmetry_Defaults(Engine_Records& r, const Records_In_Use& used, bool keep) {
  for (int i = 1; i <= used.phases; ++i) Reset_Keeping<Phase_Kept>(r.Phases[i], keep);
  for (int i = used.phases + 1; i <= NPHT; ++i) {
    r.Phases[i].Calc_Mode = 0;
    if (!keep) Phase_Kept{}.Into(r.Phases[i]);
  }
  for (int a = 1; a <= NATS; ++a)
    if (a <= used.atoms)
      Reset_Keeping<Atom_Kept>(r.Atoms[a], keep);
    else if (!keep)
      Atom_Kept{}.Into(r.Atoms[a]);
  if (used.basis) r.Basis = Default<Basis_Functions>();
}

void Phase_Defaults(Engine_Records& r, const Records_In_Use& used, bool keep) {
  for (int p = 1; p <= Pattern_Slots; ++p) {
    // The reader clears the reflection counts of every slot (a row not made
    // is at its defaults).
    if (p > used.patterns && !r.Phase_Patterns.Made(p)) continue;
    Slots<Phase_Pattern_Record, NPHT>& phases = r.Phase_Patterns[p];
    for (int i = 1; i <= NPHT; ++i)
      if (In_Use(used, p, i)) {
        Reset_Keeping<Phase_Pattern_Kept>(phases[i], keep);
      } else {
        phases[i].Reflection_Counts = 0;
        if (!keep) Phase_Pattern_Kept{}.Into(phases[i]);
      }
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

void Object_Defaults(Engine_Records& r, bool keep) {
  if (!keep)
    for (MagDom_Record& set : r.MagDom) set = Default<MagDom_Record>();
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

void Control_Step(Engine_Records& R, bool keep) {
  Run_Services::Run_File_State& files = Run_Services::Run_Files();
  files.open_error = 0;
  files.open_message.clear();
  Control_Defaults(R, keep);
}

void Reset_Records(Engine_Records& R, bool arrays_just_allocated, bool keep) {
  // The extent first: the counts it reads are reset with the rest.
  const Records_In_Use used = Records_Used(R);
  Control_Step(R, keep);
  Pattern_Defaults(R, used, keep);
  Symmetry_Defaults(R, used, keep);
  Phase_Defaults(R, used, keep);
  Zero_Dynamic_Arrays(arrays_just_allocated);
  Object_Defaults(R, keep);
  R.Noted.used = {};
}

}  // namespace

void Init_Control_Defaults() { Control_Step(Records(), true); }
void Init_Pattern_Defaults() { Pattern_Defaults(Records(), Every_Slot, true); }
void Init_Symmetry_Defaults() { Symmetry_Defaults(Records(), Every_Slot, true); }
void Init_Phase_Defaults() { Phase_Defaults(Records(), Every_Slot, true); }
void Init_Table_Defaults() { Zero_Dynamic_Arrays(); }
void Init_Object_Defaults() { Object_Defaults(Records(), true); }

void Init_Record_Defaults(Engine_Records& records) {
  Control_Defaults(records, false);
  Pattern_Defaults(records, Every_Slot, false);
  Symmetry_Defaults(records, Every_Slot, false);
  Phase_Defaults(records, Every_Slot, false);
  Object_Defaults(records, false);
}

void Init_Globals(Engine_Records& R, bool arrays_just_allocated) {
  Reset_Records(R, arrays_just_allocated, true);
}
void Init_Globals() { Init_Globals(Records()); }

void Init_Fresh_Records(Engine_Records& R) { Reset_Records(R, false, false); }
void Init_Fresh_Records() { Init_Fresh_Records(Records()); }

// ---- the records kept aside ------------------------------------------------

struct Records_Kept::Held {
  Records_In_Use used, noted;
  Global_Control global;
  Atom_Block_Records blocks;
  // Of the slots beyond those in use, what the reader sets on every slot
  // and the fields a reading keeps.
  struct Other_Pattern {
    Pattern_Switches switches;
    Pattern_Kept kept;
  };
  struct Other_Phase {
    int calc_mode = 0;
    Phase_Kept kept;
  };
  struct Other_Pair {
    int counts = 0;
    Phase_Pattern_Kept kept;
  };
  std::vector<Pattern_Record> patterns;         // 1..used.patterns
  std::vector<Other_Pattern> other_patterns;    // the others
  std::vector<Phase_Record> phases;             // 1..used.phases
  std::vector<Other_Phase> other_phases;
  std::vector<Phase_Pattern_Record> pairs;      // the slots in use, pattern by pattern
  std::vector<Other_Pair> other_pairs;
  std::vector<Atom_Param_Record> atoms;         // 1..used.atoms
  std::vector<Atom_Kept> other_atoms;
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
    if (p <= h.used.patterns) {
      h.patterns.push_back(r.Patterns[p]);
    } else {
      Held::Other_Pattern& o = h.other_patterns.emplace_back();
      Copy_Pattern_Switches(r.Patterns[p], o.switches);
      o.kept = Pattern_Kept::Of(r.Patterns[p]);
    }
  for (int i = 1; i <= NPHT; ++i)
    if (i <= h.used.phases) {
      h.phases.push_back(r.Phases[i]);
    } else {
      h.other_phases.push_back({r.Phases[i].Calc_Mode, Phase_Kept::Of(r.Phases[i])});
    }
  // Read through the const table: a row not made reads as its defaults
  // and stays not made (making every row would touch the whole table).
  const auto& phase_patterns = std::as_const(r.Phase_Patterns);
  for (int p = 1; p <= Pattern_Slots; ++p)
    for (int i = 1; i <= NPHT; ++i)
      if (In_Use(h.used, p, i))
        h.pairs.push_back(phase_patterns[p][i]);
      else
        h.other_pairs.push_back(
            {phase_patterns[p][i].Reflection_Counts, Phase_Pattern_Kept::Of(phase_patterns[p][i])});
  h.atoms.assign(r.Atoms.begin(), r.Atoms.begin() + h.used.atoms);
  for (int a = h.used.atoms + 1; a <= NATS; ++a) h.other_atoms.push_back(Atom_Kept::Of(r.Atoms[a]));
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
    Held::Other_Pattern& o = h.other_patterns[s++];
    Copy_Pattern_Switches(o.switches, r.Patterns[p]);
    o.kept.Into(r.Patterns[p]);
  }
  k = s = 0;
  for (int i = 1; i <= NPHT; ++i) {
    if (i <= h.used.phases) {
      r.Phases[i] = std::move(h.phases[k++]);
      continue;
    }
    if (i <= other.phases) r.Phases[i] = Default<Phase_Record>();
    Held::Other_Phase& o = h.other_phases[s++];
    r.Phases[i].Calc_Mode = o.calc_mode;
    o.kept.Into(r.Phases[i]);
  }
  k = s = 0;
  for (int p = 1; p <= Pattern_Slots; ++p)
    for (int i = 1; i <= NPHT; ++i) {
      // A row not made is at its defaults: it is made only to hold a value.
      if (!In_Use(h.used, p, i) && !r.Phase_Patterns.Made(p) && h.other_pairs[s].counts == 0 &&
          h.other_pairs[s].kept.At_Defaults()) {
        ++s;
        continue;
      }
      Phase_Pattern_Record& pp = r.Phase_Patterns[p][i];
      if (In_Use(h.used, p, i)) {
        pp = std::move(h.pairs[k++]);
        continue;
      }
      if (In_Use(other, p, i)) pp = Default<Phase_Pattern_Record>();
      pp.Reflection_Counts = h.other_pairs[s].counts;
      h.other_pairs[s++].kept.Into(pp);
    }
  for (int a = 1; a <= NATS && (a <= h.used.atoms || a <= other.atoms); ++a) {
    if (a <= h.used.atoms) {
      r.Atoms[a] = std::move(h.atoms[static_cast<std::size_t>(a - 1)]);
      continue;
    }
    r.Atoms[a] = Default<Atom_Param_Record>();
    h.other_atoms[static_cast<std::size_t>(a - h.used.atoms - 1)].Into(r.Atoms[a]);
  }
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
