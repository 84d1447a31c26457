// The job file of the pair-distribution-function program: a structure typed
// or imported (CIF, CFL, control or SHELX file) and the calculation's
// parameters, written as a CFL file by dialog 184.  The panels' texts, their
// reading and the file's writing need no window (pdf_job_file.cpp); the
// dialog is the window's (pdf_job_dialog.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Dravelin {

inline constexpr int Pdf_Dialog = 184;
inline constexpr int Pdf_Cell_Field = 1709, Pdf_Group_Field = 1373, Pdf_Radiation = 1700, Pdf_Atoms_Field = 1687;
inline constexpr int Pdf_Import_Cif = 1452, Pdf_Import_Cfl = 1681, Pdf_Import_Pcr = 1685, Pdf_Import_Shelx = 1686;
inline constexpr int Pdf_Rmin = 1689, Pdf_Rmax = 1691, Pdf_Rstep = 1693, Pdf_Qmax = 1695, Pdf_Qdamp = 1697,
                     Pdf_Qbroad = 1699, Pdf_Linear = 1703, Pdf_Quadratic = 1705, Pdf_Output = 1707;
inline constexpr int Pdf_Save = 1706, Pdf_Run = 1708;

// What the dialog remembers for the rest of the program's run.
struct Pdf_Job {
  std::string cell_text, group_text, atoms_text;
  float rmin = 0, rmax = 0, rstep = 0, qmax = 0, qdamp = 0, qbroad = 0, linear = 0, quadratic = 0;
  std::string output;
  int radiation = 0;  // 1 neutrons, 2 X-rays, 0 none chosen
  std::string job_word;
  std::string last_import;
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
};
Pdf_Job& Pdf_Job_State();

// The three panel texts of a structure: the cell line, the group symbol
// and one "Atom ..." line per atom (an anisotropic atom adds its line), each
// line ended by "\n".
void Pdf_Panel_Texts(const ORBX_Cell::Cell_Type& cell, const ORBX_Space_Groups::SpaceGroup_Record& group,
                     const ORBX_Atoms::Atom_Array& atoms, std::string& cell_text, std::string& group_text,
                     std::string& atoms_text);
// The panels back into a structure; false with the reason.  Only lines ended
// by a line feed are read; blank lines are dropped, at most 400 are kept.
bool Parse_Pdf_Panels(std::string_view cell_text, std::string_view group_text, std::string_view atoms_text,
                      ORBX_Cell::Cell_Type& cell, ORBX_Space_Groups::SpaceGroup_Record& group,
                      ORBX_Atoms::Atom_Array& atoms, std::string& message);
// The job file to job.output, replacing a file of that name: the title
// ("created by" or, after an import, "imported from file:" and its name),
// the structure as the CFL writer gives it, the calculation's lines.
bool Write_Pdf_Job_File(const Pdf_Job& job, bool imported, std::string& message);

// Dialog 184 (the window's): job_file the output name after "Save CFL" or "Run Trovask"
// (blank otherwise), run_requested -1 after "Run Trovask", else 0.
void Prepare_Pdf_Cfl_File(std::string& job_file, int& run_requested);

}  // namespace Dravelin
