// ORBX_Space_Groups: symmetry operators and space groups.
//
// Symmetry operators (integer rotation, real translation) with their text
// forms; Laue-class and point-group names; the rotation catalogue of m-3m
// and 6/mmm; Hermann-Mauguin symbol checks; rotation types, crystal system,
// lattice type and centring; point group from operators; the Hall-symbol
// interpreter and the Hall symbol of a built group; the space-group record
// and its constructor Set_SpaceGroup; the listing of a group and the
// geometric symbols of its operations; orbits, multiplication table and
// subgroups; setting changes; the binary block of a group; displacement
// constraints; operator and position texts.
//
// Conventions of this interface
// - Fractional coordinates; x' = Rotation . x + Translation.  Reals are
//   single precision (float).
// - A 3x3 matrix is std::array of three rows: m[i][j] is element (i+1, j+1)
//   of the crystallographic texts (row i+1, column j+1).  Binary files store
//   rotations column after column; that is the writer's business.
// - Arrays are 0-based C++ containers; every number a routine takes or gives
//   as a position, an operator number, a table entry or a count shown to
//   users is 1-based, as the suite counts them (operator k is
//   Operators[k-1], table entry i of the rotation catalogue is entry i).
// - Texts are std::string holding the text without blank padding; an empty
//   text is a blank field.  Where a field has a fixed width the width is
//   given below and texts written into it are cut to it where stated.
// - Failures set Symmetry_Error and Symmetry_Error_Message (at most
//   Symmetry_Error_Message_Length characters); the routines that can fail
//   clear both on entry unless they say otherwise.  Nothing here throws.
// - The module keeps its state (error state, current lattice centring,
//   hexagonal-axes flag) at namespace level: one instance per program, one
//   thread.  The working arrays of a call are its own, so that a routine
//   called again from inside another (Set_SpaceGroup from
//   Enumerate_Subgroups or similar_SG) leaves its caller's work alone.
//
// The routines that Set_SpaceGroup calls for modes GEN, HMS and ITC are
// declared in the section "Group builders from generators and H-M symbols".
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_math/kit_error.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

using Int_Matrix3 = ORBX_Vector_Algebra::Int_Matrix3;
using Int_Vector3 = ORBX_Vector_Algebra::Int_Vector3;
using Real_Matrix3 = ORBX_Vector_Algebra::Real_Matrix3;
using Real_Vector3 = ORBX_Vector_Algebra::Real_Vector3;

// ===========================================================================
// Module state: error state, current lattice centring, hexagonal axes
// ===========================================================================

inline constexpr std::size_t Symmetry_Error_Message_Length = ORBX_Kit::Error_Message_Length;
inline bool Symmetry_Error = false;
inline std::string Symmetry_Error_Message;  // empty = blank

// Flag false, message blank.
void Reset_Symmetry_Error();
// Flag true and the message, cut to Symmetry_Error_Message_Length
// characters (used by every routine of the module that fails).
void Set_Symmetry_Error(std::string_view message);

// Capacities of the module.
inline constexpr int Max_Centring_Vectors = 192;   // null vector included
inline constexpr int Max_Working_Operators = 384;  // operators a builder reads
inline constexpr int Max_Reduced_Operators = 24;   // reduced set of any space group

// The current lattice centring, set by Lattice_Centring_Vectors and read by
// Is_Lattice_Translation for the letter "Z".  Vectors[0] is always the null
// vector; Count counts it.  Code: P 1, A 2, B 3, C 4, I 5, R 6, F 7, Z 8
// (0 before the first centring is set).
struct Lattice_Centring_State {
  std::string Letter;
  int Code = 0;
  int Count = 1;
  std::array<Real_Vector3, Max_Centring_Vectors> Vectors{};
};
inline Lattice_Centring_State Current_Lattice_Centring;

// Copied by Set_SpaceGroup from the Hexagonal_Axes field of the group it
// built; chooses between the cubic and the hexagonal rotation catalogue.
inline bool Hexagonal_Axes_Flag = false;

// ===========================================================================
// Symmetry operators
// ===========================================================================

struct Symmetry_Operator {
  Int_Matrix3 Rotation{};
  Real_Vector3 Translation{};
};

// Rotation . X + Translation, each component ((R1 x1 + R2 x2) + R3 x3) + t.
Real_Vector3 Apply_Symmetry_Op(const Symmetry_Operator& Op, const Real_Vector3& X);
// A.B (B applied first): rotation RA RB, translation RA tB + tA.
Symmetry_Operator Operator_Product(const Symmetry_Operator& A, const Symmetry_Operator& B);
// The same with the translation brought into [0,1) unless Reduce is false.
Symmetry_Operator Operator_Product_Reduced(const Symmetry_Operator& A, const Symmetry_Operator& B,
                                           bool Reduce = true);
// Same rotation and translations within 2e-4 component by component (not
// modulo 1).
bool Operators_Equal(const Symmetry_Operator& Op1, const Symmetry_Operator& Op2);
// True when Op equals none of List[0..N-1] (true for N <= 0).
bool Is_New_Operator(const Symmetry_Operator& Op, int N, std::span<const Symmetry_Operator> List);
// Same rotation and translations that differ by a lattice translation.
bool Same_Operator_Lattice(const Symmetry_Operator& Op1, const Symmetry_Operator& Op2,
                           std::string_view Lattice);
// V is a lattice translation of the lattice letter (A, B, C, I, R, F in either
// case; "Z" the current centring; anything else only integer vectors).
bool Is_Lattice_Translation(const Real_Vector3& V, std::string_view Lattice);

// ===========================================================================
// Operator texts
// ===========================================================================

// Reads an operator text such as "-x+1/2,y,-z" or "x-y,x,z+1/6" from
// position Istart (1-based).  Each component is a signed sum of terms: a
// letter x, y, z with an optional integer coefficient ("2x", "12x"), or a
// number (integer, decimal, or fraction with any denominator: "1/12").
// Repeated letters add ("x+x" is 2x) and signs combine ("--x" is x).
// Components end at "," or "*"; what follows the third is ignored.  Rot and
// Tr (when given) are filled; with Check, a singular rotation is an error.
// Errors: " Invalid character... <c> in operator string", " Blank operator
// field", " The above operator is wrong: <text>", and for a malformed number
// (also a coefficient beyond 999 in magnitude or a translation that does
// not fit a single-precision real) " Invalid number in operator string:
// <text>".
void Parse_Operator_Text(std::string_view Text, int Istart, Int_Matrix3& Rot, Real_Vector3* Tr,
                         bool Check = true);
inline void Parse_Operator_Text(std::string_view Text, int Istart, Int_Matrix3& Rot,
                                Real_Vector3& Tr, bool Check = true) {
  Parse_Operator_Text(Text, Istart, Rot, &Tr, Check);
}
inline void Parse_Operator_Text(std::string_view Text, Int_Matrix3& Rot, Real_Vector3& Tr,
                                bool Check = true) {
  Parse_Operator_Text(Text, 1, Rot, &Tr, Check);
}

// Reads a moment operator "u,-v,w", optionally after "msym"/"dsym" and
// optionally followed by a fourth field, the phase ("MSYM u,v,w,0.5").
// Without a fourth field the phase is 0.
void Read_SymOp_Text(std::string_view Text, Int_Matrix3& Rot, float& Phase, bool Check = false);

// "x,y+1/2,-z" text of an operator: letters first (x, y, z), then the
// translation as Number_Fraction_Text writes it; not reduced into [0,1).
void Operator_To_Text(const Int_Matrix3& Rot, const Real_Vector3& Tr, std::string& Text);
std::string Operator_To_Text(const Int_Matrix3& Rot, const Real_Vector3& Tr);
inline std::string Operator_To_Text(const Symmetry_Operator& Op) {
  return Operator_To_Text(Op.Rotation, Op.Translation);
}

// "(-x,y,z+1/2;u,-v,-w)", or with Mag "-x,y,z+1/2 mx,-my,-mz +1".
void Operator_Symbol_UVW(const Int_Matrix3& Rot, const Int_Matrix3& Mrot, const Real_Vector3& Tr,
                         std::string& Text, bool Mag = false);
// "(1/2,0,0; a,b,c)".
void Operator_Symbol_ABC(const Int_Matrix3& Rot, const Real_Vector3& Origin, std::string& Text);
// "( 1/2,0,-1/3)" (a positive component is preceded by a blank).
void Fraction_Vector_Text(const Real_Vector3& V, std::string& Text);
// "O1_3.564": N = 3, T = (0, 1, -1).  A label without "_" or with an
// unreadable number gives N = 1 and no translation.
void Parse_Symmetry_Code(std::string_view Label, int& N, Real_Vector3& T);

// Compact triplet of a real affine map ("x,1/4,z", "2x/3,x,0").
void Real_Operator_Text(const Real_Matrix3& Matrix, const Real_Vector3& Shift, std::string& Text);

// ===========================================================================
// Laue-class and point-group names
// ===========================================================================

// Laue table (16 entries, 15 and 16 second spellings of 13 and 14):
// "-1" "2/m" "mmm" "4/m" "4/mmm" "-3 R" "-3m R" "-3" "-3m1" "-31m" "6/m"
// "6/mmm" "m-3" "m-3m" "m3" "m3m".
int Laue_Class_Number(std::string_view Symbol);   // 1..14, 0 when not found
void Laue_Class_Name(int N, std::string& Text);   // error " Laue Number Incorrect"
int Point_Group_Number(std::string_view Symbol);  // 1..39, 0 when not found
void Point_Group_Name(int N, std::string& Text);  // error " Point Group Number Incorrect"

// ===========================================================================
// Rotation catalogue of m-3m and 6/mmm
// ===========================================================================

// Entries 1..24: the proper rotations of m-3m; 25..36: those of 6/mmm.  Ind
// is +i for entry i, -i when Rot is minus entry i, 0 (and an error) when it
// is not in N1..N2.
void Rotation_Symbol_Index(const Int_Matrix3& Rot, int N1, int N2, int& Ind);
// Entry Ind (1..36) of the catalogue; the identity for any other Ind.
Int_Matrix3 Rotation_Catalogue_Entry(int Ind);
void Rotation_Moment_Text(const Int_Matrix3& Rot, std::string& Text);     // "(-Mx,-My,-Mz)      "
void Rotation_Element_Symbol(const Int_Matrix3& Rot, std::string& Text);  // " 3+ ( x, x, x)"
void Rotation_H_Number_Text(const Int_Matrix3& Rot, std::string& Text);   // "  2 ( 0, 0, z) ->  h4"
// The texts of operation Number (1-based) of the general position of
// P m -3 m (1..48, the order of the catalogue's entries and then their
// products with the inversion) or, with Hexagonal, of P 6/m m m (1..24):
// the coordinate form ("( x, y, z)", 10 characters; "( x  ,   y, z)", 14
// on hexagonal axes), the moment form (19 characters) and the element
// symbol (14).  Empty texts for a number outside the table.
struct Catalogue_Operation {
  std::string_view Coordinates, Moment, Element;
};
Catalogue_Operation Catalogue_Operation_Texts(int Number, bool Hexagonal);
// "{-x,-y, z|  0  1/2-1/4}" for operation Ind (1-based) of the coordinate
// table; returns the 1-based position of "}".  Text is made at least 27
// characters long; characters after the brace are left as they were.
int Operator_Braces_Text(int Ind, const Real_Vector3& Tr, std::string& Text);
// "(2z|0,0,1/2)" for position Ind (1-based) of the short-symbol table, with
// "'" after it when Prime is -1.
void Operator_Symbol_Short(int Ind, int Prime, const Real_Vector3& Tr, std::string& Text);

// ===========================================================================
// Hermann-Mauguin symbol checks
// ===========================================================================

// S[d][p]: direction d (0..2), position p (0..3), blank where empty.
using HM_Table = std::array<std::array<char, 4>, 3>;
void Check_HM_Table(const HM_Table& S);
bool Is_Axis_Digit(std::string_view C);    // "1".."6"
bool Is_Digit(std::string_view C);         // a run of "0123456789"
bool Is_Glide_Letter(std::string_view C);  // "A" "B" "C" "D" "M" "N"
bool Is_Axis_Letter(std::string_view C);   // x X y Y z Z

// ===========================================================================
// Rotation types and crystal system
// ===========================================================================

// Crystal-system names by index 1..7.
inline constexpr std::array<std::string_view, 7> Crystal_System_Names = {
    "Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"};

// 1, 2, 3, 4, 6 proper, -1, -2, -3, -4, -6 improper, 0 none of these.
int Rotation_Type(const Int_Matrix3& Rot);
// System 1..7 and family letter a m o t h h c of the first N rotations.
// Error " Axes rotation wrong" (outputs unchanged).  Does not clear the
// error state.
void Crystal_System_From_Rotations(int N, std::span<const Int_Matrix3> Rots, int& System,
                                   char& Family);
bool Has_Hexagonal_Rotations(int N, std::span<const Int_Matrix3> Rots);
void Crystal_System_From_Texts(int N, std::span<const std::string> Texts, int& System,
                               char& Family);

// ===========================================================================
// Lattice type and centring vectors
// ===========================================================================

// Sets the current lattice centring from the first character of Letter that
// is neither "-" nor blank.  "Z" needs N vectors (at most 191).
void Lattice_Centring_Vectors(std::string_view Letter);
void Lattice_Centring_Vectors(std::string_view Letter, int N,
                              std::span<const Real_Vector3> Vectors);
// Letter of a list of centring vectors (null vector not included).
void Lattice_Type_From_Vectors(int N, std::span<const Real_Vector3> V, char& Letter);
void Lattice_Type_Or_Z_From_Vectors(int N, std::span<const Real_Vector3> V, char& Letter);
// Lattice letter, centrosymmetry, crystal system and lattice symbol of a
// list of operators (a reduced set, or a complete list: centring copies and
// inversion products are recognised).  Given (not "P"): the lattice letter.
void Lattice_Type_From_Operators(int& System, int& Centre_Code, int& Code, int N,
                                 std::span<const Int_Matrix3> Rots,
                                 std::span<const Real_Vector3> Trans, std::string& Symbol,
                                 Real_Vector3& Centre, char& Letter,
                                 std::optional<char> Given = std::nullopt);

// ===========================================================================
// Space-group record
// ===========================================================================

inline constexpr int Max_Wyckoff_Orbits = 26;
inline constexpr int Max_Orbit_Positions = 48;

struct Wyckoff_Orbit {
  int Orbit_Multiplicity = 0;  // Centring_Count x Position_Count
  static constexpr std::size_t Site_Text_Width = 6;
  std::string Site_Text;   // not set here
  int Position_Count = 0;  // 0..48
  static constexpr std::size_t Reference_Text_Width = 40;
  std::string Reference_Text;       // not set by Set_SpaceGroup
  bool Reference_Text_Set = false;  // given a value, blank or not (see Group_Texts_Set)
  static constexpr std::size_t Position_Width = 40;
  std::array<std::string, Max_Orbit_Positions> Positions;  // "x,1/4,z"; [0] the representative
};

struct Wyckoff_Orbits {
  int Orbit_Count = 0;  // 0..26
  std::array<Wyckoff_Orbit, Max_Wyckoff_Orbits> Orbits;
};

// Centring texts by lattice index 1..8 (P A B C I R F Z).
inline constexpr std::array<std::string_view, 8> Centring_Texts = {
    "  P: { 000 }",
    "  A: { 000;  0  1/2 1/2 }+",
    "  B: { 000; 1/2  0  1/2 }+",
    "  C: { 000; 1/2 1/2  0  }+",
    "  I: { 000; 1/2 1/2 1/2 }+",
    "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
    "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
    "  Z: { 000;  Unconventional Z-centering vectors  }+"};
inline constexpr std::string_view Lattice_Letters = " PABCIRFZ";  // by lattice index 0..8

// The text fields of the space-group records, in their order in the
// record.
enum class Group_Text : std::uint8_t {
  HM_Symbol,
  Hall_Symbol,
  Generators_Text,
  Crystal_System,
  Laue_Class,
  Point_Group,
  Setting_Choice,
  Setting_Type,
  Lattice_Letter,
  Lattice_Symbol,
  Centring_Text,
  Centrosymmetry_Text,
};
inline constexpr std::size_t Group_Text_Count = 12;

// Which text fields of a record were given a value.  An empty text is a
// blank field, and a field the builder never wrote (a group of no tabulated
// setting has no setting note) is told apart from one it wrote blank (the
// blank note of P n m a): the binary block writes the first as NUL bytes and
// the second as blanks, and reads each back as it was.  A text that is not
// empty was given a value whether it is noted here or not.
struct Group_Texts_Set {
  std::bitset<Group_Text_Count> Bits;
  void Note(Group_Text f) { Bits.set(static_cast<std::size_t>(f)); }
  bool Noted(Group_Text f) const { return Bits.test(static_cast<std::size_t>(f)); }
  bool operator==(const Group_Texts_Set&) const = default;
};

// Text fields have the widths beside them: what a text written into the
// field keeps, and the width of the field in the binary block.
struct SpaceGroup_Record {
  int Group_Number = 0;  // 1..230, 0 when unknown
  static constexpr std::size_t HM_Symbol_Width = 20;
  std::string HM_Symbol;  // "P 21/c", "P n m a"; "unknown" in mode FIX
  static constexpr std::size_t Hall_Symbol_Width = 16;
  std::string Hall_Symbol;  // "-P 2ybc"; "unknown" in mode FIX
  static constexpr std::size_t Generators_Text_Width = 90;
  std::string Generators_Text;  // mode GEN only
  static constexpr std::size_t Crystal_System_Width = 12;
  std::string Crystal_System;  // one of Crystal_System_Names; blank in mode FIX
  static constexpr std::size_t Laue_Class_Width = 5;
  std::string Laue_Class;
  static constexpr std::size_t Point_Group_Width = 5;
  std::string Point_Group;
  static constexpr std::size_t Setting_Choice_Width = 5;
  std::string Setting_Choice;  // "b1", "1", "2", "H", "R", "ba-c", ...
  static constexpr std::size_t Setting_Type_Width = 90;
  std::string Setting_Type;  // how the group was made
  bool Hexagonal_Axes = false;
  static constexpr std::size_t Lattice_Letter_Width = 1;
  std::string Lattice_Letter;  // P A B C I R F Z
  static constexpr std::size_t Lattice_Symbol_Width = 2;
  std::string Lattice_Symbol;                  // family letter and lattice letter ("mP")
  int Centring_Count = 0;                      // null translation included
  std::vector<Real_Vector3> Centring_Vectors;  // [0] = (0,0,0)
  static constexpr std::size_t Centring_Text_Width = 51;
  std::string Centring_Text;
  static constexpr std::size_t Centrosymmetry_Text_Width = 80;
  std::string Centrosymmetry_Text;
  int Centrosymmetry_Code = 0;      // 0 centric off the origin, 1 acentric, 2 centric at the origin
  Real_Vector3 Inversion_Centre{};  // used when the code is 0
  int Reduced_Count = 0;            // operators without inversion and centring
  int Multiplicity = 0;             // number of Operators
  int Generator_Count = 0;          // generators, -1 and lattice translations excluded
  // Reduced set first, then the inversion products (codes 0 and 2), then one
  // block per further centring vector.
  std::vector<Symmetry_Operator> Operators;
  static constexpr std::size_t Operator_Text_Width = 50;
  std::vector<std::string> Operator_Texts;  // "x,y+1/2,-z"
  Wyckoff_Orbits Special_Positions;
  std::array<Real_Vector3, 2> Asym_Unit{};  // [0] lower x, y, z; [1] upper x, y, z
  Group_Texts_Set Texts_Set;
};

// Gives a record its reset contents (numbers 0, flags false, texts and
// arrays empty, no text given a value, no special positions).
void Reset_SpaceGroup_Record(SpaceGroup_Record& Group);

// ===========================================================================
// Point group and Laue class from operators
// ===========================================================================

// Names the point group and Laue class of a group's reduced set (fields
// read: Reduced_Count, Operators, Centrosymmetry_Code, Hexagonal_Axes), with
// the names of the Laue and point-group tables.  A complete operator list is
// accepted as well (centring copies and inversion products are recognised).
void Point_Group_From_Operators(const SpaceGroup_Record& SpG, std::string& Laue, std::string& PG);

// ===========================================================================
// Hall symbols
// ===========================================================================

// Interprets a Hall symbol ("-P 2ybc", "P 2 2 -1n", "P 31 2c (0 0 1)") into
// the reduced operator set (Rotations, Translations: at least 24 entries;
// entries Operator_Count+1..24 are zeroed, later ones left), the crystal-system index, the
// centrosymmetry code, the lattice index 1..7, the lattice pair ("mP"), the
// inversion centre and the number of rotation tokens.  Sets the current
// lattice centring.  Every failure has a message.
void Group_From_Hall(int& Crystal_Index, int& Centre_Code, int& Lattice_Index, int& Operator_Count,
                     std::span<Int_Matrix3> Rotations, std::span<Real_Vector3> Translations,
                     std::string& Lattice_Pair, Real_Vector3& Centre, int& Token_Count,
                     std::string_view Hall_Text);

// Derives the Hall symbol of a built group from its reduced set, lattice
// and centrosymmetry, stores it in Hall_Symbol and names the group from the
// settings table (number, H-M symbol, Laue class, point group, setting and
// asymmetric unit) when the group is tabulated; otherwise HM_Symbol becomes
// "Unknown" and Setting_Choice "User-".  The symbol is read back and must
// generate the group: when it does not, the group is described about a
// shifted origin ("P 31 2c (0 0 1)"); a tabulated group that the rules spell
// otherwise gets the table's symbol; a group of lattice P..F for which no
// symbol is found gets a blank Hall_Symbol (lattice Z groups get the symbol
// unchecked).  Hall (when given) receives the stored symbol, with its leading
// blank when it does not start with "-".  Does not clear the error state;
// " Error in generators" when more than four generator entries are needed.
void Hall_Symbol_From_Operators(SpaceGroup_Record& Group, std::string* Hall = nullptr);

// ===========================================================================
// Group builders from generators and H-M symbols
// ===========================================================================

// Reduced set of the group of an H-M symbol as a user types it (short or
// full symbol, any case, blanks between the directions, screw axes as plain
// digits: "P 21/c", "p 1 21/c 1", "I 41/a m d", "F d -3 m").  The group is
// placed as in the International Tables: unique axis from the symbol,
// rhombohedral groups on hexagonal axes, origin choice 2, inversion at the
// origin.  System_Index 1..7, Centre_Code 1 or 2, Lattice_Index P 1 A 2 B 3
// C 4 I 5 R 6 F 7, Lattice_Symbol "mP".  Translations in [0,1).  Sets the
// current lattice centring.  "P 1 1 1" names P 1; a lattice letter alone or
// a blank symbol is " Wrong space-group symbol: " and the symbol; the
// messages of Check_HM_Table for a symbol that breaks its rules.
void Group_From_HM_Symbol(int& System_Index, int& Centre_Code, int& Lattice_Index,
                          int& Reduced_Count, std::span<Int_Matrix3> Rotations,
                          std::span<Real_Vector3> Translations, std::string& Lattice_Symbol,
                          std::string_view HM_Symbol);
// Every one of the first Count vectors brought into [0,1); Centre_Code (when
// given) = 2 - Centre_Flag.
void Reduce_Translations(int Count, int Centre_Flag, std::span<Real_Vector3> Vectors,
                         int* Centre_Code = nullptr);

// Reduced set of the group generated by Count operators (in: the given
// operators; out: the reduced set, identity first, translations in [0,1)).
// Pure translations give the lattice (P A B C I R F, or Z with the completed
// list), the inversion gives Centro (1 acentric, 2 at the origin, 0 at
// Centre) and leaves the list; one operator of each pair {g, -1.g} is kept.
// Lattice_Index P 1 .. F 7, Z 8; Generator_Count: the generators left.  Sets
// the current lattice centring.  Errors " Dimension of Table exceeded (I)",
// " Dimension of Table exceeded (II):    25" (the generators make no space
// group), and too many generators (23) or translations (191).  Centring_Count
// and Centring_List (both or neither) receive the centring translations.
void Group_From_Operators(int& System, int& Centro, int& Lattice_Index, int& Count,
                          std::span<Int_Matrix3> Rotations, std::span<Real_Vector3> Translations,
                          std::string& Lattice_Symbol, Real_Vector3& Centre, int& Generator_Count,
                          std::string& Letter, int* Centring_Count = nullptr,
                          std::vector<Real_Vector3>* Centring_List = nullptr);

// Completes the first Count centring translations of List (each brought
// into [0,1), null and repeated vectors removed, closed under addition
// modulo whole cell translations) and names them: P, A, B, C, I, R, F or Z.
// List is resized to the new Count.  More than 191 vectors: the module error
// " The centring translations do not close within 191 vectors" and "Z".
void Operator_Translations_Work(int& Count, std::vector<Real_Vector3>& List, std::string& Letter);

// Descriptive text of a group given by generators ("-P 2 2", "C 2",
// "P 4 m", "P 2 -1(1/4,1/4,1/4)"), at most 90 characters.  The first text is
// a lattice symbol only when it is one ("P", "-C": an upper-case lattice
// letter with an optional "-", nothing else).  A reading error of a text is
// left in the module error state.
void Derive_Group_Symbol(std::span<const std::string> Texts, int N, std::string& Result);

// Checks the rotation part of one generator text: integral with determinant
// +-1.  Kind: the rotation kind ("2 or 21  [undet. loc.]").  Errors "The
// matrix corresponding to a generator has non-integer values!" and "The
// matrix corresponding to a generator has a determinant with absolute value
// different of 1.0".
void Parse_Generators(std::string_view Generator, bool& Valid, std::string* Kind = nullptr);
// The settings-table row (1-based) of the group built from a reduced set
// (with the current lattice centring): K itself when its group is that one,
// else the first row of the same space-group number whose group is (the
// origin choice 2 of the standard generators), else K.
int Matching_Setting_Row(int K, int Count, std::span<const Int_Matrix3> Rotations,
                         std::span<const Real_Vector3> Translations, int Centre_Code,
                         const Real_Vector3& Centre);
// Checks the first N generator texts (Parse_Generators, then the operator
// reader for a text it accepts).  False when one is bad: a single bad text keeps its
// message; several give " Wrong generators 2,4 of 5: " and the message of
// the first, so that every bad text is named.
bool Check_Generator_Texts(std::span<const std::string> Texts, int N);

// ===========================================================================
// Space-group constructor
// ===========================================================================

// Builds Group from a number ("14"), a tabulated H-M symbol ("P 21/c",
// "P N N N:1"), a Hall symbol ("-P 2ybc"; "Hall: P 2" for one that also
// reads as an H-M symbol, P 2 being P 1 2 1 so), generators (mode GEN) or a
// complete operator list (mode FIX, Symbol's first character the lattice
// letter or "P").  Mode: "HMS", "ITC", "HAL", "GEN", "FIX" (first three
// characters after blanks, any case).  Use_Hall: build a tabulated H-M
// symbol through its Hall symbol.  Generator_Total: the number of
// Generators used (at most their number).  Failure: the module error state;
// the record is then not valid.
void Set_SpaceGroup(std::string_view Symbol, SpaceGroup_Record& Group,
                    std::optional<std::span<const std::string>> Generators,
                    std::optional<int> Generator_Total, std::optional<std::string_view> Mode,
                    bool Use_Hall = false);
inline void Set_SpaceGroup(std::string_view Symbol, SpaceGroup_Record& Group) {
  Set_SpaceGroup(Symbol, Group, std::nullopt, std::nullopt, std::nullopt);
}
inline void Set_SpaceGroup(std::string_view Symbol, SpaceGroup_Record& Group,
                           std::string_view Mode) {
  Set_SpaceGroup(Symbol, Group, std::nullopt, std::nullopt, Mode);
}
inline void Set_SpaceGroup(std::string_view Symbol, SpaceGroup_Record& Group,
                           std::span<const std::string> Generators, int Generator_Total,
                           std::optional<std::string_view> Mode = std::nullopt) {
  Set_SpaceGroup(Symbol, Group, std::optional<std::span<const std::string>>(Generators),
                 std::optional<int>(Generator_Total), Mode);
}

// ===========================================================================
// Symmetry-element symbols
// ===========================================================================

// Geometric symbol of an operation: "1", "t (1/2,1/2,0)", "-1 1/4,0,0",
// "m x,y,0", "c x,1/4,z", "n (1/2,1/2,0) x,y,1/4", "2 (0,1/2,0) 1/4,y,1/4",
// "4+ 0,0,z", "-4+ 0,0,z; 0,0,0".  Glide letters and screw parts are named
// modulo lattice translations ("x-1/2,y,-z" is an a-glide).  Blank for a
// matrix that is no crystallographic rotation.  Clears the error state.
void Symmetry_Element_Symbol(const Int_Matrix3& W, const Real_Vector3& T, std::string& Symbol);
void Operator_Element_Symbol(const Symmetry_Operator& Op, std::string& Symbol);
// The symbol of an operator text; a text that cannot be read leaves the
// reader's error and a blank symbol.
void Symbol_Of_Operator_Text(std::string_view Text, std::string& Symbol);
// "x,-x+1/2,1/4" from a solution set x(j) = x0(j) + c(j) v(n(j)).
void Element_Location_Text(const Real_Vector3& X0, const Real_Vector3& C, const Int_Vector3& N,
                           std::string& Text);

// ===========================================================================
// Listings
// ===========================================================================

// Prints the group on unit Lun (6 when absent): the short form lists the
// reduced set two per line; Full lists every operator with its symbol, the
// centring vectors and the special positions.
void Write_SpaceGroup_Info(const SpaceGroup_Record& SpG, std::optional<int> Lun = std::nullopt,
                           bool Full = false);
// Prints special positions; Sort true orders them by number of positions,
// orbits with equal numbers keeping their table order.
void Write_Wyckoff_Positions(const Wyckoff_Orbits& Wyckoff, std::string_view Symbol,
                             std::optional<int> Lun = std::nullopt,
                             std::optional<bool> Sort = std::nullopt);

// ===========================================================================
// Orbits, site multiplicity, multiplication table and subgroups
// ===========================================================================

// True when both groups have the same non-zero Multiplicity and every
// operator text of G1 is among those of G2 (texts compared as written).
bool Same_SpaceGroup_Ops(const SpaceGroup_Record& G1, const SpaceGroup_Record& G2);
// Number of positions of the orbit of X in the cell (centring copies
// included), and that number divided by the general multiplicity.
int Site_Multiplicity(const Real_Vector3& X, const SpaceGroup_Record& SpG);
float Site_Occupancy_Factor(const Real_Vector3& X, const SpaceGroup_Record& SpG);
// The orbit of X: Orb[0] = X as given, then the new images reduced into the
// cell; Ptr[j] the 1-based number of the operator that gave position j.
// By default centring copies are listed; Convl merges them.  Tbox lowers
// every component >= 0.5 by 1.  Orb and Ptr are resized to Mult.
void Point_Orbit(const Real_Vector3& X, const SpaceGroup_Record& SpG, int& Mult,
                 std::vector<Real_Vector3>& Orb, std::vector<int>* Ptr = nullptr,
                 bool Convl = false, bool Tbox = false);
// The operators (1-based numbers in Ind) that map X onto itself with a
// lattice translation of components -1, 0, 1 (Tr); Ind[0] = 1.
void Point_Stabilizer_Ops(const Real_Vector3& X, const SpaceGroup_Record& SpG, int& N,
                          std::vector<int>& Ind, std::vector<Real_Vector3>& Tr);
// The orbit of X (centring copies merged, or not with Prim) divided into
// classes (1-based in Class) under the operators numbered in Ptr, a list
// ending at its first 0.
void Orbit_Split_By_Subgroup(const Real_Vector3& X, const SpaceGroup_Record& SpG,
                             std::span<const int> Ptr, int& Mult, std::vector<Real_Vector3>& Orb,
                             std::vector<int>& Class, bool Prim = false);

// Table[i-1][j-1] = k (1-based): operator i applied after operator j is
// operator k modulo the lattice.  The operators are the reduced set and its
// inversion products, or with All every operator (lattice P).  Error
// " Problems constructing the multiplication Table of the space group: "
// and the symbol when the operators are not closed.
void SpaceGroup_Multiplication_Table(const SpaceGroup_Record& SpG,
                                     std::vector<std::vector<int>>& Table, bool All = false);

// The translation-equivalent subgroups generated by the centring
// translations and at most two operators (and the inversion for a centric
// group), each built with Set_SpaceGroup (mode GEN) and named; repeats and
// failed builds are not stored.  Every element of Subgroups is reset; Count
// is at most its size.
void Enumerate_Subgroups(const SpaceGroup_Record& Group, std::span<SpaceGroup_Record> Subgroups,
                         int& Count);

// ===========================================================================
// Setting changes
// ===========================================================================

struct Real_Symmetry_Operator {
  Real_Matrix3 Rotation{};
  Real_Vector3 Translation{};
};

// A space group in an arbitrary cell and origin: the fields of
// SpaceGroup_Record without Hexagonal_Axes, Special_Positions and
// Asym_Unit, with real rotations; the text fields have the widths of those
// of SpaceGroup_Record.
struct NonConv_SpaceGroup_Record {
  int Group_Number = 0;
  std::string HM_Symbol;
  std::string Hall_Symbol;
  std::string Generators_Text;
  std::string Crystal_System;
  std::string Laue_Class;
  std::string Point_Group;
  std::string Setting_Choice;  // never written by the setting change
  std::string Setting_Type;    // the transformation text
  std::string Lattice_Letter;
  std::string Lattice_Symbol;
  int Centring_Count = 0;
  std::vector<Real_Vector3> Centring_Vectors;
  std::string Centring_Text;
  std::string Centrosymmetry_Text;
  int Centrosymmetry_Code = 0;
  Real_Vector3 Inversion_Centre{};
  int Reduced_Count = 0;
  int Multiplicity = 0;
  int Generator_Count = 0;
  std::vector<Real_Symmetry_Operator> Operators;
  std::vector<std::string> Operator_Texts;
  Group_Texts_Set Texts_Set;
};
void Reset_NonConv_SpaceGroup_Record(NonConv_SpaceGroup_Record& G);

// The transformation (M, origin P) as "a'=a-b, b'=a+b, c'=c  -> Origin:
// (1/2,0,0)".  Without the convention (or with one other than "it"/"IT")
// the rows of M are the new basis vectors; with "it"/"IT" its columns.
void Setting_Change_Text(const Real_Matrix3& M, const Real_Vector3& P, std::string& Text,
                         std::optional<std::string_view> Convention = std::nullopt);
// The group in the new cell and origin: x' = W^-1 (x - P), W the matrix
// whose columns are the new basis vectors.  The centring of the new cell is
// found and completed (its letter may be Z), the operators are transformed
// (one per rotation), the inversion is placed anew (code 2 when it lands on
// a lattice point of the new cell, else code 0 with its centre), and the
// list is expanded; a complete list (mode FIX) keeps its inversion among
// its operators.  Errors "Inversion Matrix Failed on:
// Setting_Change_NonConv" for a singular matrix and " The new cell holds
// more lattice points than a centring can list (at most 192)" (|det M|
// times the centring count above 192); New_Group stays fresh.
void Setting_Change_NonConv(const Real_Matrix3& M, const Real_Vector3& P,
                            const SpaceGroup_Record& Group, NonConv_SpaceGroup_Record& New_Group,
                            std::optional<std::string_view> Convention = std::nullopt);
// Inverse of (R, t): the rounded integer inverse rotation and -R^-1 t (not
// reduced).  Meant for unimodular R; error "Inversion Matrix Failed" for a
// singular one.
void Invert_Symmetry_Operator(const Int_Matrix3& R, const Real_Vector3& T, Int_Matrix3& R_Inverse,
                              Real_Vector3& T_Inverse);

// Re-expresses the operators of Group between the tabulated conventions
// "IT", "ML", "KO", "BC" and "ZA" (first two characters, any case) with the
// setting-equivalence table; the transformations and their inverses are
// multiplied exactly (also those that change the cell), translations
// reduced into [0,1).  Setting_Type = "Changed from XX to YY".  Text1: the
// tabulated transformation read last; Text2: the backward transformation.
// Errors " Blank Option", " Space Group Not Defined...", "Inversion Matrix
// Failed", a transformation under which a rotation is not integral (the
// group is then not in the from-setting; operators unchanged), and
// translations beyond 1e6 that no fraction holds (operators unchanged).
void Change_Setting_Tabulation(std::string_view From, std::string_view To, SpaceGroup_Record& Group,
                               std::string& Text1, std::string& Text2);

// The group generated, in the new cell, by the centring of the new cell
// (or of Lattice's first letter), the transformed reduced operators that
// look like conventional ones, and the inversion; built with Set_SpaceGroup
// (mode GEN) and named by its Hall symbol.  The number of lattice points of
// the new cell is the determinant of M rounded.  Error "Inversion Matrix
// Failed on: similar_SG", the lattice-point limit of Setting_Change_NonConv
// (without Lattice); errors of the build are left in the error state.
void similar_SG(const Real_Matrix3& M, const Real_Vector3& P, const SpaceGroup_Record& Group,
                SpaceGroup_Record& New_Group,
                std::optional<std::string_view> Convention = std::nullopt,
                std::optional<std::string_view> Lattice = std::nullopt);

// ===========================================================================
// Binary space-group block, record copy
// ===========================================================================

// The group as a little-endian byte block (header, 12 bytes per centring
// vector, 98 per operator, asymmetric unit, special positions) written at
// the current position of a unit open for unformatted stream output.
// Texts are blank-padded to their field widths.
void Write_SpaceGroup_Binary(const SpaceGroup_Record& SpG, int Lun);
// Reads the block back (SpG reset first).  OK false on a failed read or
// counts beyond what a record holds (192 centring vectors, 9216 operators,
// 26 orbits, 48 positions); the fields read so far stay.  Texts lose their
// trailing blanks and NUL bytes.
void Read_SpaceGroup_Binary(SpaceGroup_Record& SpG, int Lun, bool& OK);
// Copies a non-conventional group whose rotations are integral (each
// element within 0.005 of an integer); error "No copy was possible for
// SpgN to Spg " otherwise (Spg reset).
void Copy_NonConv_SpaceGroup(const NonConv_SpaceGroup_Record& SpgN, SpaceGroup_Record& Spg);

// ===========================================================================
// Symmetry constraints of anisotropic displacement parameters
// ===========================================================================

// Components 1 b11, 2 b22, 3 b33, 4 b12, 5 b13, 6 b23 of the displacement
// tensor in fractional coordinates, which x -> R x carries to R b R^T.
// Code[k-1] = j, Mult[k-1] = m: component k = m x component j; Code k with
// Mult 1 is free, with Mult 0 fixed at zero.  Dependent components point to
// a free one (b33 = b22 = b11 for a three-fold along [111]).  The list form
// gives the constraints of a whole site symmetry.  Error "Symmetry
// relations in B Factors are wrong! " (Code -1) for a component that would
// follow two free ones, and (every Code -1) for rotation elements beyond
// 1000 or equations too large for exact 64-bit fractions.
void Aniso_Symmetry_Constraints(const Int_Matrix3& R, std::array<int, 6>& Code,
                                std::array<float, 6>& Mult);
void Aniso_Symmetry_Constraints(std::span<const Int_Matrix3> Rotations, std::array<int, 6>& Code,
                                std::array<float, 6>& Mult);
void Aniso_Symmetry_Constraints_Text(std::string_view Text, std::array<int, 6>& Code,
                                     std::array<float, 6>& Mult);

// ===========================================================================
// Operator line with tabulated symbols, operator and position texts
// ===========================================================================

// "   N :: <element> :: <h-number> :: <operator> :: <Seitz>" and, with Long,
// "      ( N): <moment> MPhas: <phase>" on unit Lun; the rotation is looked
// up in the cubic or (with the hexagonal-axes flag) hexagonal catalogue.
void Write_Operator_Symbols(int Lun, int N, const Int_Matrix3& W, const Real_Vector3& T,
                            float Phase, bool Long);
// The product of two operator texts (the second applied first), its
// translation reduced into [0,1) unless Reduce is false.
void Operator_Product_Text(std::string_view Text1, std::string_view Text2, std::string& Product,
                           bool Reduce = true);
// "_3", "_3.654" (lattice translation + 5 per digit, "*" outside 0..9);
// blank for N < 1 and for "_1" without translation.
void Symmetry_Code_Text(int N, const Real_Vector3& T, std::string& Code);
// The distinct triplets of the orbit of a position text ("x,1/4,z") under
// the operators without centring translation; List[0] the position itself.
void Position_Orbit_Texts(const SpaceGroup_Record& SpG, std::string_view Text, int& Count,
                          std::vector<std::string>& List);

}  // namespace ORBX_Space_Groups
