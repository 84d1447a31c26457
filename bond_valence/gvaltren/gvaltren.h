// GValtren, the windowed front end of the bond-valence program: a form of
// one structure and its bond-valence instructions, saved as a CFL file,
// run through valtren (started by argument vector) and its results viewed.
#pragma once

#include <string>
#include <vector>

#include "bond_valence/gvaltren/gvaltren_form.h"

namespace GValtren {

inline constexpr int Form_Dialog = 101;
inline constexpr int Running_Dialog = 105;

namespace Field {
inline constexpr int Code = 1002, Work_Dir = 1022, Browse = 1023, Title = 1004, Space_Group = 1006,
                     Cell = 1012, Distances = 1009, Restraints = 1011, Atom_Count = 1020, Dmax = 1014,
                     Tolerance = 1016, Atoms = 1013, Map_Text = 1029, Map = 1028, Bv_Count = 1025,
                     Bv_Grid = 1015, Help = 9;
}

namespace Command {
inline constexpr int New = 40005, Open = 40006, Import_Cif = 40013, Save = 40008, Save_As = 40009,
                     File_Exit = 40011, Run = 40002, View_Bvs = 40007, View_Tpcr = 40010,
                     View_Summary = 40014, View_Results = 40012, Help = 40003, Edit_Input = 40102,
                     Exit = 40004;
}

// The program's form data.
Bvs_Form_Data& Form();

// The form's commands (the dialog must be loaded).
void Show_Form_Data();
// False (after its box) when a field could not be taken.
bool Get_Form_Data();
void Resize_Form_Grid(int spinner);
void Load_Cfl_Into_Form();
void Import_Cif_File();
bool Write_Valtren_Cfl();
void Save_Valtren_Cfl_As();
void Open_Cfl_File();
void New_Form();
void Browse_Directory();
void Load_Form_Dialog();

// The whole program on its arguments (an optional input file); returns
// its exit status.
int GValtren_Main(const std::vector<std::string>& arguments);

}  // namespace GValtren
