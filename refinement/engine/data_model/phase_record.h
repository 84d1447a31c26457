// The phase family of the engine's records:
//
//   Phase_Record           everything kept for one phase slot (i = 1..NPHT):
//                          header lines, texts and COMMANDS, space group and
//                          cell, the symmetry read from the control file,
//                          propagation vectors, bond-valence line, soft
//                          constraints and the names of the further parameters
//
// What a phase has in one pattern slot is Phase_Pattern_Record
// (phase_pattern_record.h), the slots of its refinable parameters are named
// in phase_slot.h and the run's basis functions are in basis_functions.h:
// each its own header, so that a change of one rebuilds only its users.
//
// Defaults are the member values.
#pragma once

#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"
#include "engine/data_model/reflection_records.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Data_Model {

struct Phase_Pattern_Record;

// The space group and the cell of a phase: the library's records, with the
// comparison the engine's records need (field by field).
struct Phase_Space_Group : ORBX_Space_Groups::SpaceGroup_Record {
  Phase_Space_Group& operator=(const ORBX_Space_Groups::SpaceGroup_Record& group) {
    ORBX_Space_Groups::SpaceGroup_Record::operator=(group);
    return *this;
  }
};
bool operator==(const Phase_Space_Group& a, const Phase_Space_Group& b);

struct Phase_Cell_Record : ORBX_Cell::Cell_Type {
  Phase_Cell_Record& operator=(const ORBX_Cell::Cell_Type& cell) {
    ORBX_Cell::Cell_Type::operator=(cell);
    return *this;
  }
};
bool operator==(const Phase_Cell_Record& a, const Phase_Cell_Record& b);

// Soft constraints of a phase (NCONST of each kind).
struct Distance_Restraint_Record {
  static constexpr std::size_t Label_Width = 4;
  std::string Atom1, Atom2;
  Slots<int, 2> Atom_Numbers{};  // global atom numbers of Atom1 and Atom2 (0: not found)
  int Operator = 0;              // symmetry operator applied to Atom2
  Real3 Translation{};
  float Target = 0.0f, Sigma = 0.0f, Calculated = 0.0f;
  Slots<int, 2> Further_Integers{};
  Real3 Further_Values{};
  bool operator==(const Distance_Restraint_Record&) const = default;
};

struct Angle_Restraint_Record {
  static constexpr std::size_t Label_Width = 4;
  std::string Atom1, Atom2, Atom3;
  Slots<int, 3> Atom_Numbers{};  // global atom numbers (0: not found)
  Slots<int, 2> Operators{};     // applied to Atom2 and Atom3
  Slots<Real3, 2> Translations{};
  float Target = 0.0f, Sigma = 0.0f, Calculated = 0.0f;
  bool operator==(const Angle_Restraint_Record&) const = default;
};

struct Moment_Restraint_Record {
  static constexpr std::size_t Item_Width = 2;
  std::string Item;
  float Target = 0.0f, Sigma = 0.0f;
  bool operator==(const Moment_Restraint_Record&) const = default;
};

inline constexpr int Max_Phase_Commands = 20;
inline constexpr int Max_Shift_Conditions = 10;
inline constexpr int Max_Size_Conditions = 9;
inline constexpr int Max_PO_Axes = 5;

// One polarisation vector of a symmetry mode: the mode it belongs to, the
// atom it displaces, the irreducible representation of the mode, its
// coefficient in the mode and its components.
struct Mode_Vector_Record {
  static constexpr std::size_t Atm_Width = 6;
  static constexpr std::size_t Irrep_Width = 12;
  int Nm = 0;
  std::string Atm;
  std::string Irrep;
  float Coeff = 0.0f;
  float Vx = 0.0f, Vy = 0.0f, Vz = 0.0f;
  bool operator==(const Mode_Vector_Record&) const = default;
};

inline constexpr int Max_Sym_Lines = 7680;
inline constexpr int Max_Bond_Valence_Ions = 16;

struct Phase_Record {
  static constexpr std::size_t Title_Width = 164;
  static constexpr std::size_t SG_Symbol_Width = 20;
  static constexpr std::size_t Cell_Info_Width = 80;
  static constexpr std::size_t Command_Width = 132;
  static constexpr std::size_t Sym_Line_Width = 256;
  static constexpr std::size_t Amplitude_Name_Width = 14;
  static constexpr std::size_t Ion_Name_Width = 4;
  static constexpr std::size_t BVS_Flag_Width = 3;

  // First header line: atoms, distance, angle and moment restraints, job
  // type, kind of symmetry input, strain switch, further parameters, More.
  int Nat = 0;
  int Dis = 0;
  int Ang = 0;
  int Mom = 0;
  int JBT = 0;
  int Isy = 0;
  int Str = 0;
  int Furth = 0;
  int More = 0;
  float ATZ = 0.0f;
  int Nvk = 0;                // number of propagation vectors
  std::string Nvk_Pair_Flag;  // one character
  // The More line ("!Jvi Jdi Hel Sol Mom Ter  N_Domains").
  int Jvi = 0, Jdi = 0, Hel = 0, Sol = 0, Mom_More = 0, Ter = 0, N_Domains = 0;

  // Symmetry header and bookkeeping.
  int Nsym = 0;
  int Cen = 0;
  int Laue = 0;
  int MagMat = 0;  // magnetic matrices per operator, or Ireps in basis-function mode
  int DepMat = 0;
  int N_Bas = 0;
  int Mult_Factor_Sq = 0;
  int Mag_Mark = 0;  // 1: job type +-10 or +-15 with "Mag" on the space-group line
  int Sym_Line_Count = 0;
  float Mult_Factor = 0.0f;

  // Model switches of the profile lines.
  int Strain_Model = 0;  // "Strain-Model"
  int Size_Model = 0;    // "Size-Model"
  int ModS = 0;          // shift model
  int Ext_Model = 0;     // "Ext-Model"
  int Aniso_Mode = 0;    // kind of atom parameters present, 0..3
  bool Phase_Fixed = false;
  bool Atoms_Fixed = false;    // no atom parameter of the phase is refined
  int Phase_Param_Count = 97;  // phase-parameter slots in use; further ones start at 98
  float Max_Amplitude = 2.0f;  // symmetry-mode amplitude limit
  int Max_Amplitude_Flag = 0;

  // Bond-valence line.
  float Max_dst = 2.5f;
  float Max_Angle = 0.0f;
  float Tolerance = 0.0f;  // per cent
  std::string BVS_Flag;
  int N_cations = 0;
  int N_anions = 0;
  Slots<std::string, Max_Bond_Valence_Ions> Cation_Names{};
  Slots<std::string, Max_Bond_Valence_Ions> Anion_Names{};

  // Texts of the phase block.
  std::string Phase_Title;
  Slots<std::string, Max_Phase_Commands> Phase_Commands{};
  int Phase_Command_Count = 0;
  int Layer_Axis = 0;    // 1, 2 or 3 for LAYER_A, LAYER_B, LAYER_C
  int MagDom_Index = 0;  // the phase's MagDom_Record (0 none)
  std::string SG_Symbol;
  std::string Cell_Info;  // text of the cell line from "#"
  // The raw symmetry lines of the block, kept for rewriting (at most
  // Max_Sym_Lines, each of Sym_Line_Width characters).
  std::vector<std::string> Sym_Lines;

  Phase_Space_Group Phase_SpaceGroup;
  Phase_Cell_Record Phase_Cell;
  bool Phase_Cell_Set = false;
  // Cell transformation of the phase: matrix and origin shift.
  Real33 Cell_Transformation{};
  Real3 Cell_Transformation_Origin{};

  // Symmetry read from the control file, by operator s = 1..N_EQ.
  Slots<int, N_EQ> SymOp_Index{};          // signed index in the library's rotation table
  Slots<Real3, N_EQ> SymOp_Trans{};        // translation in cell fractions
  Table<int, NMAGM, N_EQ> MagOp_Index{};   // (m, s)
  Table<float, NMAGM, N_EQ> MPhas{};       // (m, s)
  Table<int, NMAGM, N_EQ> DispOp_Index{};  // (d, s)
  Table<float, NMAGM, N_EQ> DPhas{};       // (d, s)
  Slots<int, N_EQ + 1> Time_Reversal{};    // the last entry is the centre of symmetry's
  Slots<int, NBASIS> Coef_Imag_Flags{};    // 1 when basis function k is imaginary
  // The operators by their place in the input, z = 1..Nsym_Read, with the
  // equivalents by the lattice centring that the table above leaves out:
  // the matrices of the operators are kept by the same place, and a phase
  // given its operators as matrices is written back with these.
  int Nsym_Read = 0;
  Slots<int, N_EQ> Read_Op_Index{};
  Slots<Real3, N_EQ> Read_Op_Trans{};

  // Propagation vectors (vector, component) and their use by the atoms.
  Table<float, N_EQ, 3> Kvec_Values{};
  Table<float, N_EQ, 3> Kvec_Codes{};
  Table<int, N_EQ, 3> Kvec_Numbers{};
  Slots<int, N_EQ> K_Used{};
  Slots<int, N_EQ + 1, 0> K_Used_15{};  // entry 0: the phase's atom block has begun

  // Single-crystal and axis values of the phase.
  bool UB_mat = false;  // a UB matrix is given with the single-crystal data
  Slots<Real33, 3> UB_matrix{};
  Slots<float, 4> Shift_Axis{};

  // Soft constraints (stored up to the last one read).
  Growing_Slots<Distance_Restraint_Record, NCONST> Distance_Restraint;
  Growing_Slots<Angle_Restraint_Record, NCONST> Angle_Restraint;
  Growing_Slots<Moment_Restraint_Record, NCONST> Moment_Restraint;

  // Names of the further parameters n = 1..Furth (further parameter n is
  // phase-parameter slot 97 + n; stored up to the last one named).
  Growing_Slots<std::string, MPAR> Amplitude_Name;

  // ---- structure factors, broadening, shifts and restraints ----
  int Object_Site_Count = 0;             // sites of object codes (counted once per pattern)
  Slots<float, 3> Layer_Coefficients{};  // of Layer_Axis a, b, c
  bool Shift_Model_21 = false;           // the phase has the 21-term shift model
  std::vector<Mode_Amplitude_Record> Mode_Amplitudes;  // by mode number - 1
  Slots<Restraint_Statistics, 3> Restraint_Stats{};    // distance, angle, moment

  // ---- filled by the control-file reader ---------------------------------------
  // Results of the COMMANDS block.
  bool Content_Flag = false;  // the phase has a CONTENT command
  int Supercell_Order = 0;    // of the layered structure (LAYER_A, _B, _C)
  bool MAG_MERGE = false;
  bool EFF_MOMENT = false;
  bool SAVE_MAG_STRF = false;
  // How the space group was given: 0 by its symbol, 1 by a Hall symbol
  // (the line begins with "HALL"), 2 by operators (Isy not 0).
  int SpaceGroup_Mode = 0;

  // ---- set by the run set-up (phase side) --------------------------------------
  float Occupation_Scale = 0.0f;    // occupation number of a full site
  Slots<int, N_EQ> K_Equivalent{};  // 1 when vector k is equivalent to -k
  int Shift_Null_Conditions = 0;    // shift conditions whose n1, n2 and n3 are all 0
  int Refined_Atom_Parameters = 0;
  int Calc_Mode = 0;  // calculation mode of the phase, 0..7
  // The atoms' coordinates along Layer_Axis, given in angstrom by the
  // control file, have been turned into fractions of the cell length.
  bool Layer_In_Fractions = false;
  // Working Cartesian matrices: crystal to Cartesian, Cartesian to
  // crystal, and the transpose of the latter.
  Real33 Work_Cr_Orth{}, Work_Orth_Cr{}, Work_Orth_Cr_T{};
  // ---- reflections ----
  // Reference value x0 of the time-of-flight extinction (the bank's d*g
  // at which the extinction parameter is given).
  float Tof_Ext_Reference = 1.0f;
  // The chemical content of the cell, when known.
  bool Content_Known = false;
  std::vector<Cell_Content_Entry> Cell_Content;

  // ---- filled by the phase-block readers (atoms, phase parameters) -------------
  // Symmetry modes (|JBT| 6): the phase's polarisation vectors, as many as
  // it gives, and the selection flags of its amplitudes (1 selected, 0 not,
  // -1 not specified).
  int N_vector_modes = 0;
  std::vector<Mode_Vector_Record> Mode_Vectors;
  int Num_Amplitudes = 0;
  Slots<int, MPAR - 97> Amplitude_Flags{};  // one per amplitude the phase may have
  // Axes of the size and strain models (component 4: their 1/d^2), the
  // shift conditions (n1..n5) and the selective size conditions.
  Slots<float, 4> Size_Axis{};
  Slots<float, 4> Strain_Axis{};
  Table<int, 5, Max_Shift_Conditions> Shift_Cond{};
  Table<int, 3, Max_Size_Conditions> Size_Cond_Hkl{};
  Table<float, 5, Max_Size_Conditions> Size_Cond_Values{};
  int Size_Cond_Zero_Count = 0;  // conditions whose first three values are all 0
  // Some propagation vector is not equivalent to its opposite and the
  // chiral fractions were read.
  bool K_Not_Equiv = false;
  // Lower and upper limits of the six cell slots 6..11 (as 1..6).
  Table<float, 2, 6> Cell_Limits{};

  bool operator==(const Phase_Record&) const = default;
};

// The record of phase slot i (engine_records.h holds them).
Phase_Record& Phase(int i);
Phase_Record& Phase(Engine_Records& R, int i);

// The amplitudes of a phase of symmetry modes (|Jbt| 6) as its further
// parameters of the first pattern hold them: value, refined-parameter
// number and multiplier (after the decoding of the codes); the slots are
// the amplitudes' one store, which the cycles shift and the control file
// writes back.
void Take_Mode_Amplitudes(Phase_Record& ph, const Phase_Pattern_Record& first);

}  // namespace Data_Model
