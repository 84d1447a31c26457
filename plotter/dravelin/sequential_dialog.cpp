// The dialog of the refinement program's sequential mode and the run it
// starts, waited for.
#include <filesystem>

#include "generic_mode.h"
#include "os/os.h"
#include "root_window.h"
#include "sequential_run.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// Asks for the settings of a sequential run in a dialog and passes them on in one of two forms.
// Sequential_Dialog_Run loads the dialog, serves its file buttons, collects the fields into a
// Sequential_Run and unloads it again. Select_Temperature_Or_Pcr_File turns the result into an
// argument text and starts nothing, while Run_Sequential_Refinement starts the program and waits
// for it. Choosing a file in the dialog also changes the working directory.
constexpr int Sequential_Dialog = 151;
constexpr int Pcr_Field = 1326, Pcr_Button = 1400, Data_Field = 1407, First_Field = 1401,
              Last_Field = 1402, Temperature_Field = 1674, Temperature_Button = 1711;
// The order has to match the pointers in Dialog_Run: 1403 fills save_prf and 1710, the last, fills
// calc_files. Swapping two ids would exchange two switches without any error.
constexpr int Switch_Fields[5] = {1403, 1404, 1405, 1406, 1710};

void Load_Sequential_Dialog() {
  using F = wk::Field_Kind;
  const auto check = [](int id, const char* text, int row) {
    return wk::Field{.id = id, .kind = F::Check_Box, .text = text, .row = row, .column = 2};
  };
  wk::Load_Dialog(
      {.id = Sequential_Dialog,
       .title = "Sequential mode of Kestrano:",
       .fields = {{.id = 0, .kind = F::Label, .text = "Enter PCR filename :", .row = 0, .column = 0},
                  {.id = Pcr_Field, .kind = F::Text, .row = 0, .column = 1},
                  {.id = Pcr_Button, .kind = F::Push_Button, .text = "Select PCR file", .row = 0, .column = 2},
                  {.id = 0, .kind = F::Label, .text = "Data file code [.ext] :", .row = 1, .column = 0},
                  {.id = Data_Field, .kind = F::Text, .row = 1, .column = 1},
                  {.id = 0, .kind = F::Label, .text = "Enter first number :", .row = 2, .column = 0},
                  {.id = First_Field, .kind = F::Integer, .text = "1", .row = 2, .column = 1, .minimum = 1,
                   .maximum = 2147483647, .step = 1},
                  {.id = 0, .kind = F::Label, .text = "Enter last number :", .row = 3, .column = 0},
                  {.id = Last_Field, .kind = F::Integer, .text = "2", .row = 3, .column = 1, .minimum = 1,
                   .maximum = 2147483647, .step = 1},
                  check(1403, "Save PRF files", 2),
                  check(1404, "Save HKL files", 3),
                  check(1405, "Save MIC/SIZ/STR files", 4),
                  check(1406, "Save DIS files", 5),
                  check(1710, "Generate CALC files", 6),
                  {.id = 0, .kind = F::Label, .text = "File with temperatures (if needed)", .row = 7, .column = 0},
                  {.id = Temperature_Field, .kind = F::Text, .row = 7, .column = 1},
                  {.id = Temperature_Button, .kind = F::Push_Button, .text = "Select Temperature file",
                   .row = 7, .column = 2},
                  {.id = wk::OK_Button, .kind = F::Push_Button, .text = "OK", .row = 8, .column = 1},
                  {.id = wk::Cancel_Button, .kind = F::Push_Button, .text = "Cancel", .row = 8, .column = 2}},
       .default_button = wk::OK_Button});
  // An untouched dialog therefore gives a run from 1 to 2.
  wk::Set_Field_Integer(Sequential_Dialog, First_Field, 1);
  wk::Set_Field_Integer(Sequential_Dialog, Last_Field, 2);
}

// A chosen file's directory becomes the working directory.
std::optional<std::string> Choose(const char* filter, const char* title) {
  const auto chosen = wk::Select_File(wk::File_Mode::Open, filter, title);
  // Happens as soon as a file is chosen and is not undone when the dialog is cancelled later; a
  // cancelled file selection leaves the directory alone.
  if (chosen) Enter_Directory_Of(*chosen);
  return chosen;
}

// Reads the fields from the kit, so it has to run while the dialog is still loaded.
Sequential_Run Dialog_Run() {
  Sequential_Run r;
  r.pcr_code = wk::Field_Text(Sequential_Dialog, Pcr_Field);
  r.data_code = wk::Field_Text(Sequential_Dialog, Data_Field);
  r.first = wk::Field_Integer(Sequential_Dialog, First_Field);
  r.last = wk::Field_Integer(Sequential_Dialog, Last_Field);
  bool* switches[5] = {&r.save_prf, &r.save_hkl, &r.save_mic, &r.save_dis, &r.calc_files};
  for (int k = 0; k < 5; ++k) *switches[k] = wk::Field_Checked(Sequential_Dialog, Switch_Fields[k]);
  r.temperature_file = wk::Field_Text(Sequential_Dialog, Temperature_Field);
  return r;
}

// The dialog: the run chosen, or nullopt when cancelled.
std::optional<Sequential_Run> Sequential_Dialog_Run() {
  Load_Sequential_Dialog();
  // The handler returns true for OK and Cancel alone. The two file buttons fill their field and
  // return false, so the user can go on editing.
  const int button = wk::Run_Dialog(Sequential_Dialog, [](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == Pcr_Button) {
      if (const auto f = Choose("Input PCR File (*.pcr)|*.pcr|", "Select PCR file")) {
        const std::size_t slash = f->find_last_of('/'), dot = f->find_last_of('.');
        // A dot counts as the start of an extension only after the last slash. "/data/lab6.pcr"
        // becomes "/data/lab6", while "/data/run.1/lab6" has its dot before the last slash and is
        // kept whole.
        const bool has_dot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        wk::Set_Field_Text(Sequential_Dialog, Pcr_Field, has_dot ? f->substr(0, dot) : *f);
      }
      return false;
    }
    if (m.value == Temperature_Button) {
      if (const auto f = Choose("Input temp File |*.*|", "Select Temperature file")) {
        // Keeps the name alone, with its extension, as Choose has just made the file's directory
        // the working one: "/data/t.txt" becomes "t.txt".
        const std::size_t slash = f->find_last_of("\\/");
        wk::Set_Field_Text(Sequential_Dialog, Temperature_Field,
                           slash == std::string::npos ? *f : f->substr(slash + 1));
      }
      return false;
    }
    return m.value == wk::OK_Button || m.value == wk::Cancel_Button;
  });
  std::optional<Sequential_Run> run;
  // The fields are read before the dialog is unloaded; any button other than OK leaves the result
  // empty.
  if (button == wk::OK_Button) run = Dialog_Run();
  wk::Unload_Dialog(Sequential_Dialog);
  return run;
}

}  // namespace

// On cancel the status is -1 and `arguments` keeps its old content, so callers have to test the
// status first. On OK the status is 0 and the message a single blank. Code "lab6", data "run",
// numbers 1 and 2 and only the first switch on give "cyc", the two names, the numbers padded to
// six columns, then "Y N N N N".
void Select_Temperature_Or_Pcr_File(std::string& arguments, int& status, std::string& message) {
  const auto run = Sequential_Dialog_Run();
  if (!run) {
    status = -1;
    message = "Cancelled";
    return;
  }
  arguments = Sequential_Arguments(*run);
  status = 0;
  message = " ";
}

void Run_Sequential_Refinement() {
  const auto run = Sequential_Dialog_Run();
  if (!run) return;  // "Cancelled" is not shown
  const Program_Start start = Sequential_Start(*run);
  // Looked up before starting, so that a missing program is reported by its own name and nothing
  // is launched.
  if (!Program_Found(start.argv.at(start.program)))
    return Show_Error_Box("The program was not found: " + start.argv.at(start.program));
  // Only -1, a program that could not be started, brings up a box; an exit status from a program
  // that did run is not reported here.
  if (Run_Program_Waited(start.argv) == -1)
    Show_Error_Box("The program could not be started (not found?): " + start.argv.front());
}

}  // namespace Dravelin
