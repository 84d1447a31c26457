// The printable names of the refinable parameters, and the way back from a
// name to the quantity it names.
//
// Every refined quantity of a run has a parameter number k (1..N); its name
// (at most 20 characters) goes into NAMPAR(k), where the listings and the
// limits lines of the updated control file find it.  Forms:
//
//   atom parameters        prefix, label, "_ph" phase        X_Fe1_ph1, Rx_Mn_ph2,
//                                                             FF12_Ni_ph3
//   propagation vectors    "Kx_" vector "_ph" phase           Kz_2_ph10
//   magnetic domains       "Pop_MagD_" / "Pop_Chir_MagD_" domain "_ph" phase
//   phase parameters       base, "_ph" phase "_pat" pattern   Cell_A_ph2_pat1
//   pattern parameters     base, "_pat" pattern               Zero_pat1, Bck_5_pat1,
//                                                             Laue_flux_260_pat12
//
// Numbers are written with as many digits as they have (a vector number of
// 100 or more does not fit its two columns and shows as "**").  A name that
// does not fit the 20 characters keeps its first 16 and ends in the
// overflow marker " ..?" (only the chirality population of a domain
// numbered 10 or more in a phase numbered 10 or more, "PAR_unknown" of
// two-digit phases or patterns, and special-reflection names of high group
// numbers are that long).
#pragma once

#include <string>
#include <string_view>

#include "engine/data_model/record_declarations.h"

namespace Control_File {

// The routines that take records R work on those; their forms without R
// work on the process's records (Data_Model::Records()).

inline constexpr std::size_t Parameter_Name_Width = 20;
inline constexpr std::string_view Overflow_Marker = " ..?";

// Names NAMPAR(k) for every k in 1..N that some refinable quantity carries,
// by the first quantity met: per phase its atoms, vectors and domains; then
// per pattern the phase parameters of every phase and the pattern's own.
// The numbers are the decoded ones when Codes_Decoded is set, else those of
// the codewords.  Other entries keep what they hold.
void Write_Parameter_Names(Data_Model::Engine_Records& R, int N);
void Write_Parameter_Names(int N);

// The name of one quantity (without trailing blanks).  The atom is an index
// of the atom list of all phases, `phase` its phase.
std::string Atom_Parameter_Names(Data_Model::Engine_Records& R, int atom, int slot, int phase);
std::string Atom_Parameter_Names(int atom, int slot, int phase);
std::string Kvector_Parameter_Names(int phase, int vector, int component);
std::string Magdom_Parameter_Names(int phase, int component, int domain);
std::string Phase_Parameter_Names(Data_Model::Engine_Records& R, int phase, int slot, int pattern);
std::string Phase_Parameter_Names(int phase, int slot, int pattern);
std::string Pattern_Parameter_Names(Data_Model::Engine_Records& R, int slot, int pattern);
std::string Pattern_Parameter_Names(int slot, int pattern);

// The edit descriptors of a text with two numbers: "(a,i1,a,i1)" with i2 or
// i3 in the first place for a first number of 10-99 or 100 and more, and i2
// in the last place for a second number above 9.  `format` is left as it is
// when first is not positive.
void Pair_Suffix_Format(int first, int second, std::string& format);

// What a name names; all 0 when nothing is decoded.
struct Parameter_Reference {
  int kind = 0;  // 1 pattern parameter, 2 atom parameter, 3 phase parameter, 4 vector component
  int slot = 0;
  int atom = 0;  // index in the atom list (kind 2)
  int vector = 0;
  int phase = 0;
  int pattern = 0;
  bool operator==(const Parameter_Reference&) const = default;
};

// Decodes a name of one of the forms above against the current control
// file (phases, patterns, atom labels, further-parameter names, special
// reflections).  error: 0 decoded; 1 not recognised; the read status of a
// number in the name that cannot be read.  On any error the reference is
// all 0.
//
// A name matches exactly: its base (the text before "_ph" or "_pat") equals
// a table text (case ignored), its label equals an atom label of the phase
// (case kept), its numbers are whole numbers, and the phase, pattern,
// vector and slot exist.  When several readings fit, the one whose quantity
// the naming operations name so is taken.
void Decode_Parameter_Name(Data_Model::Engine_Records& R, std::string_view name,
                           Parameter_Reference& reference, int& error);
void Decode_Parameter_Name(std::string_view name, Parameter_Reference& reference, int& error);

// The built-in tables of the decoder, in their search order.
struct Name_Slot {
  std::string_view text;
  int slot;
};
extern const Name_Slot Pattern_Name_Table[17];
extern const Name_Slot Atom_Name_Table[51];
extern const Name_Slot Phase_Name_Table[133];

}  // namespace Control_File
