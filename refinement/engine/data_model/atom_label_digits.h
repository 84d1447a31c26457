// The two tests on atom labels that decide where a rigid group starts.  The
// control-file reader, its writer, the Monte Carlo output and the run
// set-up apply the same tests, so that all of them agree on the heads of
// the groups: a label starts a group when it holds no digit 1-9, or when
// the integer read from its second (else third) character on, where that
// character is a digit 1-9, is exactly 1.
//
// The angles of the rigid groups follow from the same tests: the set-up
// turns them into radians for the calculation and the writers of control
// files turn them back into the degrees the files hold.
#pragma once

#include <string_view>
#include <vector>

#include "engine/data_model/atom_param_record.h"

namespace Data_Model {

bool No_Nonzero_Digit(std::string_view text);
bool Read_Flag_Digit(std::string_view text);

// The slots of an atom of a rigid-group phase that hold angles: P7, P8 and
// P15 (the orientation) of a group's head, and among the internal
// coordinates of kind `kind` P10 and P11 (spherical 0, Z-matrix 3) or P10
// (cylindrical 2).
std::vector<int> Rigid_Angle_Slots(bool head, int kind);
// The angle slots of `a` whose unit is degrees in the control file (its DEG,
// Vek, is 1); none when the file gives radians.
std::vector<int> Rigid_Angle_Slots(const Atom_Param_Record& a);
// The atom's angles in radians for the calculation, once: the record keeps
// that they are (Rigid_Angles_In_Radians).
void Rigid_Angles_To_Radians(Atom_Param_Record& a);
// The atom's values as a control file holds them: angles the set-up turned
// into radians back in degrees.
Slots<float, NAT_P> Rigid_Values_In_File_Units(const Atom_Param_Record& a);

}  // namespace Data_Model
