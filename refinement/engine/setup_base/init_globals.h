// The defaults of the engine's global records, set before every reading of
// a control file (after the dynamic arrays are allocated, before any line
// is read).
//
// Init_Globals leaves every record as a freshly started program has it:
// every field at its default member value, every dynamic array at zero
// (blank texts), and the few defaults that depend on the slot, so that a
// second reading starts from the same state as the first.  It leaves alone
// the fields that the control-file reader sets itself on each reading, or
// that belong to the run and its outputs: of Global_Control, Title, Opt,
// Aut, NPATT, Maximum_Lcode, Codes_Decoded, Single_Pattern_Layout and the
// final and initial chi-squared; of each pattern, Pattern_Used, W_PAT, the
// resolution-file and profile-intensity file names and the VARY and FIX
// lines; of each phase, Ang, Mult_Factor, Ext_Model, Phase_Fixed, the cell
// transformation, Phase_Cell, the symmetry-mode vectors and amplitude
// flags; naxes and N_Int_steps of each phase in each pattern; Nki of each
// atom; and the magnetic-domain sets (a phase's MagDom_Index is cleared,
// and the reader starts a set afresh when a phase takes it).  What the
// front end sets before a reading (Run_Services::Front_End) is not touched.
// Init_Fresh_Records resets those fields too (a new document, a fresh run
// of a test).
//
// The six steps, each a whole family of records (each alone resets every
// slot of its tables):
//   Init_Control_Defaults   Global_Control, the atom-block records (SASH and
//                           multipole) and the file-open error state
//   Init_Pattern_Defaults   every Pattern_Record; pattern 1's wavelengths
//   Init_Symmetry_Defaults  every Phase_Record, every atom slot, the basis
//                           functions
//   Init_Phase_Defaults     every Phase_Pattern_Record; Jtyp and the profile
//                           starting values of phase 1 in pattern 1
//   Init_Table_Defaults     the dynamic arrays
//   Init_Object_Defaults    the magnetic-domain sets, the working cell and the
//                           reflection work record
//
// The slot tables are large (some tens of megabytes in all) and a control
// file uses a few of their slots: Init_Globals resets the pattern, phase
// and atom slots in use since the last reset (Records_Used) and, of the
// other slots, the few fields that the reader sets on every slot.  The
// steps called one by one do the same.
#pragma once

#include <memory>

#include "engine/data_model/record_declarations.h"
#include "engine/data_model/records_in_use.h"

namespace Run_Setup {

using Data_Model::Records_In_Use;
// What the counts of a set of records reach now (the pattern count and the
// patterns' limit, NPHASE and the atoms of those phases, at least the first
// pattern and phase), widened by what Note_Records_In_Use was told of them
// since their last reset.
Records_In_Use Records_Used(const Data_Model::Engine_Records& R);
Records_In_Use Records_Used();  // of the process's records
// For code that writes slots beyond the counts it leaves: the next reset
// of the same records covers them too.
void Note_Records_In_Use(Data_Model::Engine_Records& R, const Records_In_Use& used);
void Note_Records_In_Use(const Records_In_Use& used);

// The reset of a set of records (the control-file reader's, before its
// first line), and of the process's.  `arrays_just_allocated`: the dynamic
// arrays were made anew just before, so that their elements are at their
// defaults already (Zero_Dynamic_Arrays' rule).
void Init_Globals(Data_Model::Engine_Records& R, bool arrays_just_allocated = false);
void Init_Globals();
// The same reset, the fields a reading keeps included: the records of a
// freshly started program.
void Init_Fresh_Records(Data_Model::Engine_Records& R);
void Init_Fresh_Records();

// The slots in use of a set of records and the fields the reader sets
// on every other slot, kept aside while the same records serve another
// reading (the read-back of a text the writer made), and given back when
// it ends, every other slot that reading used brought back to its
// defaults.  Cost and memory follow the slots in use, not the tables.
class Records_Kept {
 public:
  explicit Records_Kept(Data_Model::Engine_Records& R);
  ~Records_Kept();
  Records_Kept(const Records_Kept&) = delete;
  Records_Kept& operator=(const Records_Kept&) = delete;

 private:
  struct Held;
  Data_Model::Engine_Records& records_;
  std::unique_ptr<Held> held_;
};
// The steps on the process's records.
void Init_Control_Defaults();
void Init_Pattern_Defaults();
void Init_Symmetry_Defaults();
void Init_Phase_Defaults();
void Init_Table_Defaults();
void Init_Object_Defaults();

// The record steps on a given set of records (the process's are
// Data_Model::Records()), every slot and every field (those a reading keeps
// included); tests compare with a fresh set.
void Init_Record_Defaults(Data_Model::Engine_Records& records);

}  // namespace Run_Setup
