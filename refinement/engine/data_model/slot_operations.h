// Adding, copying and deleting patterns and phases: the slot operations of
// the data model.  They fill or move slots of every per-pattern or
// per-phase record and leave the counts to their callers: after a
// successful Copy_Pattern the caller raises NPAT (Limits()) by one, after
// Delete_Pattern it lowers it, and likewise NPHASE (Global()) after
// Copy_Phase and Delete_Phase.  Refusals are reported by a message line
// starting with " =>"; a slot number outside the model changes nothing.
//
// What moves with a pattern: its Pattern_Record, the Phase_Pattern_Record
// of every phase for it, its data-file name and extension
// (Run_Services::Front_End_State), its WGHT record, its column of Code_ph
// and its column of every pattern-sized dynamic array.  What moves with a
// phase: its Phase_Record (space group deep-copied), its Phase_Pattern_Record
// for every pattern slot, and its atoms in the atom list.
#pragma once

#include "engine/data_model/record_declarations.h"

namespace Data_Model {

// The routines that take records R work on those; their forms without R
// work on the process's records (Data_Model::Records()).

// Removes pattern k: the patterns after it move down one slot (slot NPAT
// keeps a copy of the old last pattern), then Decrease_Patterns(k).
void Delete_Pattern(Data_Model::Engine_Records& R, int k);
void Delete_Pattern(int k);
// Duplicates pattern k into slot NPAT + 1 (Increment_Pattern_Arrays makes
// its columns).  False when refused or when the arrays could not grow; the
// caller then leaves NPAT as it was.
bool Copy_Pattern(Data_Model::Engine_Records& R, int k);
bool Copy_Pattern(int k);
// Duplicates phase k into slot NPHASE + 1, its atoms behind the last atom
// in use.  Refused when all NPHT slots are used or the atoms would not fit.
void Copy_Phase(Data_Model::Engine_Records& R, int k);
void Copy_Phase(int k);
// Removes phase k: the phases after it and their atoms move down (slot
// NPHASE keeps a copy of the old last phase).
void Delete_Phase(Data_Model::Engine_Records& R, int k);
void Delete_Phase(int k);

}  // namespace Data_Model
