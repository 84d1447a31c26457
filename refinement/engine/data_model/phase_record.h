// The phase family of the engine's records:
//
//   Phase_Record           everything kept for one phase slot (i = 1..NPHT):
//                          header lines, texts and COMMANDS, space group and
//                          cell, the symmetry read from the control file,
//                          propagation vectors, bond-valence line, soft
//                          constraints and the names of the further parameters
//   Phase_Pattern_Record   what a phase has in one pattern slot: contribution,
//                          profile and reflection settings, cell, preferred
//                          orientation, run values and the refinable phase
//                          parameters of that pattern
//   Basis_Functions        the basis functions of irreducible representations,
//                          run-wide: the representations of a phase follow those
//                          counted for the phases before it
//
// Defaults are the member values; two depend on the slot (set by
// Run_Setup::Init_Globals): Jtyp = 2 and the profile starting values of
// phase 1 in pattern 1.
#pragma once

#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/reflection_records.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Data_Model {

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

// A special reflection of a phase in a pattern: its indices and the
// propagation vector it belongs to.
struct Special_Reflection_Record {
  int h = 0, k = 0, l = 0, nvk = 0;
  bool operator==(const Special_Reflection_Record&) const = default;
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
  int Mag_Mark = 0;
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
  int Hkl_Condition_Count = 0;
  Slots<Hkl_Condition_Record, Max_Hkl_Conditions> Hkl_Conditions{};
  int Size_Condition_Offset = 0;   // conditions before those of the size model
  int Shift_Condition_Offset = 0;  // conditions of other models before the shift model's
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
  // Working Cartesian matrices: crystal to Cartesian, Cartesian to
  // crystal, and the transpose of the latter.
  Real33 Work_Cr_Orth{}, Work_Orth_Cr{}, Work_Orth_Cr_T{};
  // ---- reflections ----
  int Magnetic_Group_Flag = 0;  // 1: job type +-10 or +-15 with "Mag" on the space-group line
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

// Slots of Phase_Values (and Phase_Codes, Phase_Numbers) of a powder
// phase, with the control file's header words.
namespace Phase_Slot {
inline constexpr int Scale = 1;
inline constexpr int Bov = 2;
inline constexpr int U = 3, V = 4, W = 5;  // time of flight: Sig-2, Sig-1, Sig-0
// The direct cell a, b, c, alpha, beta, gamma: Cell(1) .. Cell(6).
inline constexpr int Cell_a = 6, Cell_b = 7, Cell_c = 8;
inline constexpr int Cell_alpha = 9, Cell_beta = 10, Cell_gamma = 11;
inline constexpr int Cell(int k) { return 5 + k; }
inline constexpr int Pref1 = 12, Pref2 = 13;
inline constexpr int Asy1 = 14;  // time of flight: alph0
inline constexpr int X = 15, Y = 16;
inline constexpr int Shape1 = 17;                      // time of flight: Extinc
inline constexpr int Str1 = 18, Str2 = 19, Str3 = 20;  // time of flight: s2, s1, s0
inline constexpr int Lorentz_Strain = 33;              // the Lorentzian strain coefficient xi
inline constexpr int GauSiz = 34;                      // time of flight: Z1
inline constexpr int Lambda_Half = 35;                 // x-Lambda/2 of integrated intensities
inline constexpr int Asy2 = 35, Asy3 = 36, Asy4 = 37;  // time of flight: beta0, alph1, beta1
inline constexpr int Extra1 = 41, Extra2 = 42;         // S_L, D_L; ABSCOR1, ABSCOR2; Shp1, Shp2
inline constexpr int U2 = 43, V2 = 44, W2 = 45;
inline constexpr int Ur = 46, Vr = 47, Wr = 48;  // time of flight: Gam-2, Gam-1, Gam-0
inline constexpr int LSiz = 50;                  // time of flight: Lorentzian size
inline constexpr int LorSiz = 51;                // time of flight: Z0
inline constexpr int Alph0t = 60, Beta0t = 61, Alph1t = 62, Beta1t = 63;
// The reciprocal metric A, B, C, D, E, F of the phase (1/d^2 = A h^2 + B k^2
// + C l^2 + D k l + E h l + F h k): Metric(1) .. Metric(6).
inline constexpr int Metric(int k) { return 5 + k; }
// Strain parameter m = 1..15 of the strain models, size parameter m = 1..9
// of the size models, shift parameter e = 1..21 of the hkl-dependent shifts.
inline constexpr int Strain(int m) { return 17 + m; }
inline constexpr int Size(int m) { return 50 + m; }
inline constexpr int Shift1 = 38;  // the shift of |ModS| 1 and 2 (38-40)
inline constexpr int Shift(int e) { return 63 + e; }
// The right eta of the split pseudo-Voigt: Eta0_Right + X_Right 2theta.
inline constexpr int Eta0_Right = 49, X_Right = 50;
// The phase's own zero and displacement terms (Ph_Shift).
inline constexpr int Ph_Zero = 95, Ph_SyCos = 96, Ph_SySin = 97;
// The further parameters of the phase (named in its record): 98 on.
inline constexpr int Further(int j) { return 97 + j; }
// MD-r and fraction of preferred-orientation axis j: 83 + 2j, 84 + 2j.
inline constexpr int MD_r(int axis) { return 83 + 2 * axis; }
inline constexpr int PO_Fraction(int axis) { return 84 + 2 * axis; }
}  // namespace Phase_Slot

struct Phase_Pattern_Record {
  static constexpr std::size_t File_Name_Width = 512;

  int Phase_Contributes = 0;  // 0/1
  int Irf = 0;                // reflection source
  int Npr = 0;                // profile function of the phase in the pattern
  int Jtyp = 0;
  int Nsp_Ref = 0;
  int Ph_Shift = 0;
  int Num_ScaleFact = 0;
  int naxes = 0;  // preferred-orientation axes
  int N_Int_steps = 0;
  float Brind = 0.0f;
  float RMua = 0.0f, RMub = 0.0f, RMuc = 0.0f;
  float dlim = 0.0f;                 // smallest d-spacing of the phase's reflections
  Slots<float, 6> Cell_Constants{};  // a, b, c, alpha, beta, gamma
  Table<float, 4, 5> PO_Axis_Hkl{};  // (Pr1, Pr2, Pr3 and the squared length; axis)
  std::string Phase_Reflection_File;
  // Integrated-intensity data of the phase.
  int ipow = 0;
  int itypd = 0;
  float Lambda = 0.0f;
  // Run values.
  int Reflection_Counts = 0;  // reflections of the phase in the pattern
  float R_Bragg = 0.0f;
  float Cell_Volume = 0.0f;
  float Cell_Volume_Variance = 0.0f;
  float Scale_Variance = 0.0f;
  float Chi2_Integrated = 0.0f;  // of the phase's integrated intensities
  Profile_Shape_State Shape{};   // ETA_SHAPE, ETA_SHAPE_R, the Pearson VII constants

  // ---- filled by the phase-block readers ---------------------------------------
  // The special reflections of the phase in the pattern, Nsp_Ref of them.
  std::vector<Special_Reflection_Record> Special_Reflections;

  // Refinable phase parameters: value, codeword and parameter number by
  // slot (1 Scale, 3-5 U V W, 6-11 the cell, 15 X, 98 on the further ones).
  Slots<float, MPAR> Phase_Values{};
  Slots<float, MPAR> Phase_Codes{};
  Slots<int, MPAR> Phase_Numbers{};

  // ---- reflections ----
  // Chi2_Integrated (above) is the variance factor of the integrated
  // intensities of the phase.
  Intensity_Statistics Int_Stats{};

  bool operator==(const Phase_Pattern_Record&) const = default;
};

struct Basis_Functions {
  // (component c, basis function k, representation j, operator s)
  Table<float, 3, NBASIS, NIREPS, N_EQ> BASR{};
  Table<float, 3, NBASIS, NIREPS, N_EQ> BASI{};
  int Irreps_Total = 0;
  bool operator==(const Basis_Functions&) const = default;
};

// The records of phase slot i and of phase i in pattern slot p of the run
// (engine_records.h holds them).
Phase_Record& Phase(int i);
Phase_Pattern_Record& Phase_Pattern(int i, int p);
// The run's basis functions.
Basis_Functions& Basis();

// The amplitudes of a phase of symmetry modes (|Jbt| 6) as its further
// parameters of the first pattern hold them: value, refined-parameter
// number and multiplier (after the decoding of the codes); the slots are
// the amplitudes' one store, which the cycles shift and the control file
// writes back.
inline void Take_Mode_Amplitudes(Phase_Record& ph, const Phase_Pattern_Record& first) {
  if (ph.JBT != 6 && ph.JBT != -6) return;
  const int n = ph.Furth < 0 ? 0 : (ph.Furth > MPAR - 97 ? MPAR - 97 : ph.Furth);
  ph.Mode_Amplitudes.resize(static_cast<std::size_t>(n));
  for (int u = 1; u <= n; ++u) {
    Mode_Amplitude_Record& m = ph.Mode_Amplitudes[static_cast<std::size_t>(u - 1)];
    m.Amplitude = first.Phase_Values[Phase_Slot::Further(u)];
    m.Number = first.Phase_Numbers[Phase_Slot::Further(u)];
    m.Multiplier = first.Phase_Codes[Phase_Slot::Further(u)];
  }
}

}  // namespace Data_Model
