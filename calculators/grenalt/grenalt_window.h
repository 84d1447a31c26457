// Grenalt's window: the main window with its menu and tool bar, the job
// dialog that fills it, the commands, and the start of the plotter on the
// data file of a calculation.
#pragma once

#include <string>

#include "calculators/grenalt/grenalt_job.h"

namespace Grenalt_Window {

inline constexpr int Job_Dialog = 102;

namespace Command {
inline constexpr int New = 40004, Template = 40014, Open = 40002, Close = 40005, Save = 40003,
                     Save_As = 40006, Print = 40007, Exit = 40008, Calculate = 40009,
                     View_Results = 40013, About = 40012, Manual = 40011;
}

namespace Field {
inline constexpr int Title = 1002, Cell = 1004, Space_Group = 1013, Radiation = 1014,
                     Lambda = 1017, UVWX = 1018, Range = 1019, Background = 1023,
                     Lorentzian = 1038, Gaussian = 1039, Supercell = 1037, Random_Box = 1031,
                     Supercell_Size = 1028, Atom_Count = 1033, Atoms = 1034, Work_Directory = 1042,
                     Browse = 1044, Data_File = 1045, All_Atoms = 1036, Reflection_List = 1046;
}

// The program: the main window until Exit or the close request.
int Grenalt_Main();

// The job behind the window (for the tests).
Grenalt_Job::Job_State& Job();
// Whether a job is open (the job commands enabled).
bool Job_Open();

// The plotter started on the data file of a calculation, by argument
// vector: this program and the file name.  "Dravelin" (found on the
// search path) unless set otherwise.
std::string& Plotter_Program();

// Reads the dialog into the job; false after the error box.
bool Check_Job_Values();
// Writes the job into the dialog and enables the commands and fields.
void Show_Job_Values();

}  // namespace Grenalt_Window
