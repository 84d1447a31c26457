// Refinement codewords: decoding into parameter numbers and multipliers,
// automatic numbering, and encoding back.
//
// A codeword c is sign(m) * (10 n + |m|): n the parameter number (0 for a
// fixed quantity), m the multiplier.  Every refinable quantity has a value,
// a code cell and a number cell: atom parameters (Atom_Param_Record),
// propagation-vector components (Phase_Record), magnetic-domain
// populations (MagDom_Record, the number held as a real), phase parameters
// (Phase_Pattern_Record) and global parameters (Pattern_Record).  While
// Global_Control::Codes_Decoded is set the code cells hold multipliers.
//
// Decoding visits, per phase, the atoms, then the vectors, then the
// domains; then per pattern in use the phase parameters of every phase and
// the pattern's global parameters.  Automatic numbering (Aut, or forced for
// one call when a pattern is excluded) gives numbers first to the global
// parameters, then per phase to its phase parameters, vectors, domains and
// atoms, filling the holes of the numbers in use before it goes past the
// highest; the numbers are then compacted to 1..NREF_Count.
//
// Faults go to the reading error state (Run_Services::Error_Code and
// Message_Buffer): a number above MaxPARAM in a codeword, and automatic
// numbering that would need numbers above MaxPARAM (refused: VALX has no
// room for them).
#pragma once

#include <vector>

#include "engine/data_model/record_declarations.h"

namespace Run_Setup {

// The routines that take records R work on those; their forms without R
// work on the process's records (Data_Model::Records()).

// The parameter number of a codeword: |c| / 10 in single precision,
// truncated (21.0 and -21.0 give 2, 10.5 gives 1, 9.99 gives 0).
int Codeword_Number(float code);
// The multiplier of a codeword whose number is n.
float Codeword_Multiplier(float code, int n);
// sign(m) * (10 n + |m|), 10 n formed as an integer first.
float Make_Codeword(int n, float m);

// The complete decoding: phase exclusion, decoding pass with the
// anisotropy modes and the helix rule, automatic numbering and compaction
// when Aut is set, Maximum_Lcode and Codes_Decoded.
void Decode_Codewords(Data_Model::Engine_Records& R);
void Decode_Codewords();
// Phase exclusion and the decoding pass only; `highest` is the highest
// number met.
void Decode_All_Codewords(Data_Model::Engine_Records& R, int& highest);
// The helix constraint of a Hel 1 phase on atom `atom`: job type 1 makes
// the imaginary part perpendicular to the real one (slot 11 derived and
// fixed), job type -1 derives the azimuth of the imaginary part (slot 10);
// a real part along which no value can do so leaves the slot as it is.
void Apply_Helix_Rule(Data_Model::Engine_Records& R, int phase, int atom, float cos_a, float cos_b,
                      float cos_g);
void Apply_Helix_Rule(int phase, int atom, float cos_a, float cos_b, float cos_g);
// The highest number of all codewords (nothing is changed).
void Highest_Code_Number(Data_Model::Engine_Records& R, int& highest);
// The atom part of the decoding pass for the atoms offset+1..offset+count
// of `phase`; every code is cleared first when `fixed`.
void Decode_Phase_Atom_Codes(Data_Model::Engine_Records& R, int phase, int atom_count,
                             int atom_offset, int& highest, bool fixed);
// Free numbers, automatic numbering and compaction for the given highest
// number, ending with NREF_Count.
void Renumber_Codes(Data_Model::Engine_Records& R, int highest);
// After a decoding of a file that numbers its codes itself (Aut off):
// every multiplier without a number (a value an editor marked "refine"
// with the code 1.0) takes the next number after the highest in use, in
// the order of the automatic numbering; the numbers in use stay as they
// are.  NREF_Count and Maximum_Lcode count the new numbers.
void Number_Unnumbered_Codes(Data_Model::Engine_Records& R);
void Number_Unnumbered_Codes();
// Atoms_Fixed of every phase of which nothing atomic is refined.
void Phase_Has_Atom_Codes(Data_Model::Engine_Records& R);
void Phase_Has_Atom_Codes();

// Rebuilds every codeword from its number and multiplier and clears
// Codes_Decoded.  Does nothing when Codes_Decoded is already clear: the
// code cells then hold codewords, which the formula would corrupt.
void Make_Codewords(Data_Model::Engine_Records& R);
void Make_Codewords();

// The code cells that Make_Codewords rewrites, kept so that a caller that
// needs the codewords for a moment (the control-file writer) can give the
// decoded cells back: Keep_Decoded_Codes takes them (none when the codes
// are not decoded), Restore_Decoded_Codes puts them back in the same walk
// and sets Codes_Decoded again.  Nothing else of the records is kept: the
// walk and Make_Codewords change no other cell.
struct Decoded_Codes {
  bool decoded = false;
  std::vector<float> codes;
};
Decoded_Codes Keep_Decoded_Codes(Data_Model::Engine_Records& R);
void Restore_Decoded_Codes(Data_Model::Engine_Records& R, const Decoded_Codes& kept);

}  // namespace Run_Setup
