// Run_Refinement: one complete refinement run for the control-file code
// that the front end has set (Run_Services::Front_End().pcr_code): the
// control file and the run's listing and summary opened, the banner and
// the dates, the control file read and the run set up, the least-squares
// cycles, the final outputs, the time report and the end date.  Every way
// of starting a run (the console program, the sequential series) ends
// here.  A stop is a Run_Services::Run_Fault, which leaves Run_Refinement
// for the front end that started the run; the front end hands it to
// Close_Faulted_Run and decides what follows.  The files the run replaces
// (control file, listing, summary, profile file, ...) are one replacement
// set: they replace the older files together at the end of the run, or,
// when one of them could not be written, none does and the run stops
// naming it (exit status 1).
//
// The run set-up after the reading (tables, codewords, reflections,
// observed data of every pattern) is the engine's Setup_Run_Conditions;
// a test may put another in Run_Driver_Hooks().
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/data_model/record_declarations.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_observer.h"

namespace Run_Driver {

// The stages of a run, in order: the reading of the control and data files
// with the set-up, the least-squares cycles, the final outputs.
enum class Run_Stage { Set_Up, Cycles, Final_Outputs };

struct Driver_Hooks {
  // When set, replaces the engine's set-up after the control file is read;
  // faults go to the reading error state (a positive code stops the run) or to the
  // run-file open error.
  std::function<void()> Setup_Run_Conditions;
  // When set, called as each stage ends (a benchmark times them).
  std::function<void(Run_Stage)> Stage_Done;
};
Driver_Hooks& Run_Driver_Hooks();

// The six lines of the program's banner in the listing and the summary.
std::string Banner_Line(int n);

// The screen line " => START Date:" (or " => END   Date:") with the date
// and time of the last Date_Time_Text.
std::string Date_Screen_Line(bool start);

// How a run that returns ended: Normal, or Abnormal when the cycles ended
// on a strong divergence or a singular diagonal of the normal matrix (the
// listing and the summary say which; the final outputs are not written),
// or Set_Aside when the final outputs are written but the text of a file
// they replace was refused by its reader: the older file is kept, the new
// text is beside it (Run_Files().set_aside), and the listing and the
// screen say why.  Only Normal is a success.
enum class Run_End { Normal, Abnormal, Set_Aside };

// plot_request 1 asks the reader for the pattern to be drawn after every
// cycle; the run's lines (from the reading of the control file to the
// final outputs) and the cycles' hooks go through `observer`.  Raises the
// run's fault when it stops.
//
// The control file is read into the records R, which the set-up, the
// global searches, the cycles, the scene files and the final outputs work
// on.  The front end's hooks after a cycle (the live plot, the request to
// finish) read the front end's records, so that a front end with hooks
// passes those.  Without R, on the process's records.
Run_End Run_Refinement(Data_Model::Engine_Records& R, std::optional<int> plot_request,
                       Run_Services::Run_Observer& observer);
Run_End Run_Refinement(std::optional<int> plot_request = std::nullopt,
                       Run_Services::Run_Observer& observer = Run_Services::Message_Observer());

// The CPU-time report and the line " => Run finished at:" with the date, in
// the listing and the summary; `date` and `time` get the date's texts.
void Write_Run_End(std::string& date, std::string& time);

// The end of a run stopped by `fault`: for an error, its listing lines, its
// screen lines and " => Run stopped: " with the box text in the listing and
// the summary (when they are open; no CPU time and no end date, there or
// on the screen), which are then closed and kept; every other file of the run is abandoned, and
// the data reader's state is that of a fresh program.  For
// an interruption or an internal fault every file is abandoned, so the
// files of the run before it stay.  The front end shows the fault after.
void Close_Faulted_Run(const Run_Services::Run_Fault& fault);

}  // namespace Run_Driver
