// What the sources of Grenalt's window share.
#pragma once

#include "calculators/grenalt/grenalt_window.h"
#include "window_kit/window_kit.h"

namespace Grenalt_Window::Internal {

struct Program_State {
  Grenalt_Job::Job_State job;
  bool job_open = false;
  std::string plotter = "Dravelin";
};
Program_State& State();

// The job dialog's layout.
Window_Kit::Dialog_Layout Job_Dialog_Layout();
// The job commands and the dialog's job fields enabled or disabled (the
// supercell fields and the atom grid always disabled here).
void Enable_Job_Commands(bool enabled);
// New: default names and values, shown in a dialog cleared of the
// structure, with the commands and fields enabled.
void Default_Job_Values();
// The enabling rules of the supercell box, the atom count and the list
// switches.
void Job_Dialog_Field_Callback(int field);

}  // namespace Grenalt_Window::Internal
