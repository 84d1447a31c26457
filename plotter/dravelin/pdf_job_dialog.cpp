// Dialog 184: the structure and the parameters of a pair-distribution
// calculation, written as the program's CFL job file.
#include <utility>

#include "structure_files/orbx_structure_input.h"
#include "pdf_job_file.h"
#include "root_window.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;
using ORBX_Kit::Trim;

namespace {

// Runs the dialog in which the user types or imports a crystal structure, sets the calculation's
// parameters and saves them as a job file. Prepare_Pdf_Cfl_File loads the dialog, refills it from
// the job kept between openings and handles its buttons. An import reads a file into the job's
// structure and rebuilds the three text panels from it. Save and Run go the other way: fields into
// the job, panel texts parsed into the structure, then the file written. The dialog must be loaded
// before a field is set and unloaded after the last button has been asked for.
struct Import_Kind {
  int button;
  const char* title;
  const char* kind;
  const char* filter;
  const char* no_atoms;
};
// Each row ties an import button to its file picker, the kind handed to the structure reader and
// the text shown when no atoms come out. A new row also needs its button in Load_Pdf_Dialog, since
// the message loop finds the row by button number.
constexpr Import_Kind Imports[] = {
    {Pdf_Import_Cif, "Import a CIF to a CFL file", "CIF", "Select a CIF file (*.cif)|*.cif|",
     "The number of atoms is zero!, Check the CIF file "},
    {Pdf_Import_Cfl, "Import a CFL file", "CFL", "Select a CFL file (*.cfl)|*.cfl|",
     "The number of atoms is zero!, Check the CFL file "},
    {Pdf_Import_Pcr, "Import a PCR file", "PCR", "Select a PCR file (*.pcr)|*.pcr|",
     "The number of atoms is zero!, Check the PCR file "},
    {Pdf_Import_Shelx, "Import a SHELX file", "SHX", "Select a SHELX file (*.res,*.inp)|*.res;*.inp|",
     "The number of atoms is zero!, Check the SHELX file "},
};

wk::Field Real_Field(int id, float value, int row, int column) {
  return {.id = id, .kind = wk::Field_Kind::Real, .text = Format_IO::Write("(F10.4)", value), .row = row,
          .column = column, .decimals = 4};
}

wk::Field Label(const char* text, int row, int column, int span = 1) {
  return {.kind = wk::Field_Kind::Label, .text = text, .row = row, .column = column, .column_span = span};
}

wk::Field Button(int id, const char* text, int row, int column) {
  return {.id = id, .kind = wk::Field_Kind::Push_Button, .text = text, .row = row, .column = column};
}

// Builds the dialog with the values a first opening shows. Prepare_Pdf_Cfl_File overwrites them
// afterwards when the job already holds a structure, so these numbers matter only until then.
void Load_Pdf_Dialog() {
  wk::Load_Dialog(
      {.id = Pdf_Dialog,
       .title = "Preparation of a CFL file appropriate for Trovask",
       .fields = {Label("a b c alpha beta gamma", 0, 0, 4),
                  {.id = Pdf_Cell_Field, .kind = wk::Field_Kind::Text, .row = 1, .column = 0, .column_span = 4},
                  Label("Space Group:", 2, 0),
                  {.id = Pdf_Group_Field, .kind = wk::Field_Kind::Text, .row = 2, .column = 1},
                  {.id = Pdf_Radiation, .kind = wk::Field_Kind::Radio_Group, .row = 2, .column = 2, .column_span = 2,
                   .items = {"Neutrons", "X-rays"}},
                  Label("Atoms window.        Enter atom strings as:     Label     Species       x/a     y/b     "
                        "z/c     Biso    Occ",
                        3, 0, 4),
                  {.id = Pdf_Atoms_Field, .kind = wk::Field_Kind::Text, .row = 4, .column = 0, .column_span = 4,
                   .lines = 12, .fixed_pitch = true},
                  Button(Pdf_Import_Cif, "Import Cif", 5, 0), Button(Pdf_Import_Cfl, "Import CFL", 5, 1),
                  Button(Pdf_Import_Pcr, "Import PCR", 5, 2), Button(Pdf_Import_Shelx, "Import SHELX", 5, 3),
                  Label("Rmin", 6, 0), Real_Field(Pdf_Rmin, 0.5f, 6, 1),
                  Label("Rmax", 6, 2), Real_Field(Pdf_Rmax, 20.0f, 6, 3),
                  Label("step", 7, 0), Real_Field(Pdf_Rstep, 0.01f, 7, 1),
                  Label("Qmax", 7, 2), Real_Field(Pdf_Qmax, 30.0f, 7, 3),
                  Label("Qdamp", 8, 0), Real_Field(Pdf_Qdamp, 0.012f, 8, 1),
                  Label("Qbroad", 8, 2), Real_Field(Pdf_Qbroad, 0.02f, 8, 3),
                  Label("Linear correlation sharpening coefficient", 9, 0, 3),
                  Real_Field(Pdf_Linear, 0.1f, 9, 3),
                  Label("Quadratic correlation sharpening coefficient", 10, 0, 3),
                  Real_Field(Pdf_Quadratic, 0.2f, 10, 3),
                  Label("Name of the output CFL file", 11, 0, 2),
                  {.id = Pdf_Output, .kind = wk::Field_Kind::Text, .text = "PDF_CFL_File.cfl", .row = 11, .column = 2,
                   .column_span = 2},
                  Button(Pdf_Save, "Save CFL", 12, 1), Button(Pdf_Run, "Run Trovask", 12, 2),
                  Button(wk::Cancel_Button, "Cancel", 12, 3)},
       .default_button = Pdf_Save});
  // Choices count from 1 in the order of the items, so 1 is Neutrons, matching the job's radiation
  // code. It stays selected when the job has no radiation yet.
  wk::Set_Field_Choice(Pdf_Dialog, Pdf_Radiation, 1);
  // Atom lines are typed in columns: a fixed-pitch face of 11 points.
  wk::Set_Field_Type(Pdf_Dialog, Pdf_Atoms_Field, 11.0, false, wk::Colour{0, 0, 0});
}

void Show_Panels(const Pdf_Job& job) {
  wk::Set_Field_Text(Pdf_Dialog, Pdf_Cell_Field, job.cell_text);
  wk::Set_Field_Text(Pdf_Dialog, Pdf_Group_Field, job.group_text);
  wk::Set_Field_Text(Pdf_Dialog, Pdf_Atoms_Field, job.atoms_text);
}

// Regenerates the stored texts from the structure before showing them, so the user's own spacing
// in the panels is replaced by the fixed columns of Pdf_Panel_Texts.
void Fill_Pdf_Panels(Pdf_Job& job) {
  Pdf_Panel_Texts(job.cell, job.group, job.atoms, job.cell_text, job.group_text, job.atoms_text);
  Show_Panels(job);
}

float Real_Of(int field) { return static_cast<float>(wk::Field_Real(Pdf_Dialog, field)); }

}  // namespace

void Prepare_Pdf_Cfl_File(std::string& job_file, int& run_requested) {
  job_file.clear();
  run_requested = 0;
  // A reference to the lasting job, not a copy: whatever the handler below stores is kept for the
  // next opening, even when the dialog ends with Cancel.
  Pdf_Job& job = Pdf_Job_State();
  Load_Pdf_Dialog();
  // A job with a blank panel text counts as not yet filled, and the dialog keeps its starting
  // values. Otherwise the panels are rebuilt from the stored structure.
  if (!Trim(job.cell_text).empty() && !Trim(job.group_text).empty() && !Trim(job.atoms_text).empty()) {
    Fill_Pdf_Panels(job);
    const std::pair<int, float> values[] = {{Pdf_Rmin, job.rmin},     {Pdf_Rmax, job.rmax},
                                            {Pdf_Rstep, job.rstep},   {Pdf_Qmax, job.qmax},
                                            {Pdf_Qdamp, job.qdamp},   {Pdf_Qbroad, job.qbroad},
                                            {Pdf_Linear, job.linear}, {Pdf_Quadratic, job.quadratic}};
    for (const auto& [field, value] : values) wk::Set_Field_Real(Pdf_Dialog, field, value);
    wk::Set_Field_Text(Pdf_Dialog, Pdf_Output, job.output);
    // Radiation is 0 until a Save or Run has stored it; the Neutrons choice made at loading then
    // stands.
    if (job.radiation == 1 || job.radiation == 2) wk::Set_Field_Choice(Pdf_Dialog, Pdf_Radiation, job.radiation);
  }
  bool imported = false;
  // The handler's result tells whether the dialog ends: true for Cancel and for a finished Save or
  // Run, false to keep it open, as after an error the user can correct.
  wk::Run_Dialog(Pdf_Dialog, [&](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == wk::Cancel_Button) return true;
    for (const Import_Kind& k : Imports) {
      if (m.value != k.button) continue;
      imported = true;
      const auto chosen = wk::Select_File(wk::File_Mode::Open, k.filter, k.title, Trim(job.last_import));
      if (!chosen) return false;
      const std::string file(Trim(*chosen));
      Enter_Directory_Of(file);
      job.last_import = file;
      // The reader reports failure through a shared flag, so it is cleared first; an error left by
      // an earlier read would otherwise condemn this file too.
      ORBX_Structure_Input::Reset_Error_Structure_Input();
      ORBX_Structure_Input::Read_Structure_File(file, job.cell, job.group, job.atoms, k.kind);
      if (ORBX_Structure_Input::Structure_Input_Error || job.atoms.natoms < 1) {
        const std::string& why = ORBX_Structure_Input::Structure_Input_Message;
        // The reader's own message is shown if it flagged an error and gave a reason. A file read
        // without error but with zero atoms gets the text of its table row instead.
        Show_Error_Box(ORBX_Structure_Input::Structure_Input_Error && !Trim(why).empty() ? why : std::string(k.no_atoms));
        return false;
      }
      Fill_Pdf_Panels(job);
      return false;
    }
    if (m.value != Pdf_Save && m.value != Pdf_Run) return false;
    // The fields go into the job before anything is checked, so values typed before a failed save
    // are remembered.
    job.rmin = Real_Of(Pdf_Rmin);
    job.rmax = Real_Of(Pdf_Rmax);
    job.rstep = Real_Of(Pdf_Rstep);
    job.qmax = Real_Of(Pdf_Qmax);
    job.qdamp = Real_Of(Pdf_Qdamp);
    job.qbroad = Real_Of(Pdf_Qbroad);
    job.linear = Real_Of(Pdf_Linear);
    job.quadratic = Real_Of(Pdf_Quadratic);
    job.output = std::string(Trim(wk::Field_Text(Pdf_Dialog, Pdf_Output)));
    // Set before the checks, so a failed attempt leaves a name here; the test after the dialog
    // clears it if the user then gives up.
    job_file = job.output;
    // Anything other than 2 becomes 1, which keeps the code and the job word below in step.
    job.radiation = wk::Field_Choice(Pdf_Dialog, Pdf_Radiation) == 2 ? 2 : 1;
    job.job_word = job.radiation == 2 ? "X-rays" : "Neutrons";
    job.cell_text = wk::Field_Text(Pdf_Dialog, Pdf_Cell_Field);
    job.group_text = wk::Field_Text(Pdf_Dialog, Pdf_Group_Field);
    job.atoms_text = wk::Field_Text(Pdf_Dialog, Pdf_Atoms_Field);
    std::string message;
    if (job.output.empty()) {
      Show_Error_Box("Give the name of the output CFL file!");
      return false;
    }
    // The order matters: the file is written from the parsed structure, not from the texts, and
    // the short circuit skips writing when parsing fails. Whichever step fails supplies the
    // message.
    if (!Parse_Pdf_Panels(job.cell_text, job.group_text, job.atoms_text, job.cell, job.group, job.atoms, message) ||
        !Write_Pdf_Job_File(job, imported, message)) {
      Show_Error_Box(message);
      return false;
    }
    if (m.value == Pdf_Run) run_requested = -1;
    return true;
  });
  // After a failed Save followed by Cancel, job_file still holds the name while run_requested is 0
  // and the last button is not Save, so the name is cleared. A successful Run passes because
  // run_requested is -1.
  if (run_requested == 0 && wk::Last_Dialog_Button() != Pdf_Save) job_file.clear();
  wk::Unload_Dialog(Pdf_Dialog);
}

}  // namespace Dravelin
