// The defaults of the engine's global records, set before every reading of
// a control file (after the dynamic arrays are allocated, before any line
// is read).
//
// Init_Globals leaves every record exactly as a freshly started program
// has it: every field at its default member value, every dynamic array at
// zero (blank texts), and the few defaults that depend on the slot.  That
// includes the fields that the control-file reader sets itself on each
// reading (Title, NPATT, Aut, Opt, the pattern flags and weights, the file
// names, Codes_Decoded, Maximum_Lcode, the chi-squared values, the domain
// sets and indices, Ang, Ext_Model, ...): they are cleared too, so that a
// second reading starts from the same state as the first and nothing of an
// earlier file (stale magnetic domains, angles, model flags) reaches a later
// one.  What the front end sets before a reading (Run_Services::Front_End)
// is not touched.
//
// The six steps, each a whole family of records:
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
#pragma once

namespace Data_Model {
struct Engine_Records;
}

namespace Run_Setup {

void Init_Globals();
void Init_Control_Defaults();
void Init_Pattern_Defaults();
void Init_Symmetry_Defaults();
void Init_Phase_Defaults();
void Init_Table_Defaults();
void Init_Object_Defaults();

// The record steps on a given set of records (the process's are
// Data_Model::Records()); tests compare with a fresh set.
void Init_Record_Defaults(Data_Model::Engine_Records& records);

}  // namespace Run_Setup
