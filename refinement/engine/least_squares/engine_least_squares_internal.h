// What the sources of the cycle loop share: the report of the cycles, which
// turns the results of the stages into the screen, listing and summary
// lines, through the run's observer.
#pragma once

#include <string>
#include <vector>

#include "engine/least_squares/cycle_stages.h"
#include "engine/run_services/run_observer.h"

namespace Least_Squares::Internal {

using Run_Services::Run_Observer;

// The head of a cycle: its number and the control and data files.
void Report_Cycle_Start(Run_Observer& o, int cycle, const std::vector<std::string>& files);
// The lines of the files of the run that every cycle's head repeats.
std::vector<std::string> Cycle_File_Lines(Data_Model::Engine_Records& R);
void Report_Pattern_Start(Run_Observer& o, int pattern);
void Report_Width_Warning(Run_Observer& o, const Pattern_Width_Warning& w);
// The strong divergence: listing and summary, screen, box.
void Report_Strong_Divergence(Run_Observer& o, int cycle, const Divergence_Result& d);
// The copies of the matrix MAT asks for, then a singular diagonal.
void Report_Solution(Run_Observer& o, int cycle, const Solution_Result& s);
// The shift that keeps the cycles going; the divergence of IDUM 2 is the
// run's fault (its lines and box), raised here.
void Report_Not_Converged(Run_Observer& o, const Convergence_Result& c);
[[noreturn]] void Stop_On_Divergence(int cycle);
// The end of the cycles.
void Report_Cycles_End(Run_Observer& o, bool width_warning);

}  // namespace Least_Squares::Internal
