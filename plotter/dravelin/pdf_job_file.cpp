// The pair-distribution job: the structure's panel texts, their reading
// back and the CFL job file (the window's dialog 184 is in
// pdf_job_dialog.cpp).
#include "pdf_job_file.h"

#include <algorithm>
#include <cmath>

#include "structure_files/orbx_structure_input.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Dravelin {

using ORBX_Kit::Trim;
using ORBX_Kit::Trim_Left;
using ORBX_Kit::Trim_Right;

// Converts a crystal structure to editable panel texts and back, and writes it with the
// calculation's parameters as a job file. The dialog shows what Pdf_Panel_Texts makes, hands the
// edited texts to Parse_Pdf_Panels and, if that succeeds, calls Write_Pdf_Job_File, which takes
// the structure and not the texts. The one job returned here is created on first use and lives
// until the program ends, so callers share its contents. Failures come back as false with a
// message.
Pdf_Job& Pdf_Job_State() {
  static Pdf_Job job;
  return job;
}

void Pdf_Panel_Texts(const ORBX_Cell::Cell_Type& cell, const ORBX_Space_Groups::SpaceGroup_Record& group,
                     const ORBX_Atoms::Atom_Array& atoms, std::string& cell_text, std::string& group_text,
                     std::string& atoms_text) {
  // The columns are for the reader's eye only: Parse_Pdf_Panels reads the six numbers in free
  // format, so the user may retype them with other spacing.
  cell_text = Format_IO::Write("(3F12.5,3F10.4)", cell.lengths, cell.angles);
  group_text = std::string(Trim_Right(ORBX_Kit::Cut_To_Width(group.HM_Symbol, 20)));
  atoms_text.clear();
  for (int i = 0; i < atoms.natoms && i < static_cast<int>(atoms.atom.size()); ++i) {
    const ORBX_Atoms::Atom_Record& a = atoms.atom[static_cast<std::size_t>(i)];
    std::string symbol(ORBX_Kit::Cut_To_Width(a.chem_symbol, 2));
    // A one-letter symbol is padded to two characters so that the numbers after it stay in line
    // with those of two-letter symbols.
    symbol.resize(2, ' ');
    atoms_text += "Atom " + std::string(Trim_Right(a.label)) + "  " + symbol + "  " +
                  Format_IO::Write("(5F9.5)", a.x, a.biso, a.occ) + "\n";
    // The six anisotropic values take a line of their own directly below the atom, headed by their
    // kind instead of the word Atom, so the atom count in Parse_Pdf_Panels passes over them.
    if (Trim(a.thermal_type) == "aniso") {
      std::string kind(ORBX_Kit::Cut_To_Width(a.u_type, 4));
      kind.resize(4, ' ');
      atoms_text += kind + "    " + Format_IO::Write("(6F12.6)", a.u) + "\n";
    }
  }
}

bool Parse_Pdf_Panels(std::string_view cell_text, std::string_view group_text, std::string_view atoms_text,
                      ORBX_Cell::Cell_Type& cell, ORBX_Space_Groups::SpaceGroup_Record& group,
                      ORBX_Atoms::Atom_Array& atoms, std::string& message) {
  float a = 0, b = 0, c = 0, al = 0, be = 0, ga = 0;
  // Written as negated "greater than" tests so that a NaN is refused as well as zero and negative
  // numbers. The variables start at 0, so a value that was not read cannot pass either.
  if (Format_IO::Read_List(cell_text, a, b, c, al, be, ga) != 0 || !(a > 0 && b > 0 && c > 0) ||
      !(al > 0 && be > 0 && ga > 0)) {
    message = "The cell panel needs six positive numbers: a b c alpha beta gamma!";
    return false;
  }
  // The cell and symmetry routines report through shared flags, which are cleared before each call
  // so that the test after it sees this call's result alone.
  ORBX_Cell::Cell_Error = false;
  ORBX_Cell::Build_Cell_Metrics({a, b, c}, {al, be, ga}, cell);
  if (ORBX_Cell::Cell_Error) {
    message = "Error in the cell parameters:" + ORBX_Cell::Cell_Error_Message;
    return false;
  }
  ORBX_Space_Groups::Symmetry_Error = false;
  ORBX_Space_Groups::Set_SpaceGroup(Trim(group_text), group);
  // A blank symbol is refused here whether or not the symmetry routine flags it.
  if (ORBX_Space_Groups::Symmetry_Error || Trim(group_text).empty()) {
    message = "Error in the space group: " + std::string(Trim(group_text)) + " " +
              ORBX_Space_Groups::Symmetry_Error_Message;
    return false;
  }
  // Lines ended by a line feed (a carriage return before it dropped); what
  // follows the last line feed is not read.
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t lf = atoms_text.find('\n'); lf != std::string_view::npos; lf = atoms_text.find('\n', from)) {
    std::string line(atoms_text.substr(from, lf - from));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    from = lf + 1;
    // Blank lines are skipped before the limit is tested, so they use up none of the 400 places.
    if (Trim(line).empty()) continue;
    if (lines.size() < 400) lines.emplace_back(ORBX_Kit::Cut_To_Width(line, 132));
  }
  // The list must be sized before the atoms are read into it. Only lines starting with ATOM in
  // either case count: two atoms, one with an anisotropic line, make three lines but n = 2.
  int n = 0;
  for (const std::string& l : lines)
    if (ORBX_Text::Upper_Case_Copy(std::string(Trim_Left(l))).rfind("ATOM", 0) == 0) ++n;
  int err = 0;
  ORBX_Structure_Input::Reset_Error_Structure_Input();
  ORBX_Atoms::Allocate_Atom_List(n, atoms, &err);
  if (err != 0 || n == 0) {
    message = "Error reading the atoms panel!";
    return false;
  }
  // The line range is given as 1 to the number of lines, both ends included.
  ORBX_Structure_Input::Cfl_Get_Atoms(lines, 1, static_cast<int>(lines.size()), atoms);
  if (ORBX_Structure_Input::Structure_Input_Error) {
    message = "Error reading the atoms panel!";
    return false;
  }
  return true;
}

bool Write_Pdf_Job_File(const Pdf_Job& job, bool imported, std::string& message) {
  const auto write = [&](int unit) {
    File_Units::Write_Line(unit, imported ? "Title   CFL-file imported from file:" + std::string(Trim_Right(job.last_import))
                                          : std::string("Title   CFL-file created by Dravelin-2006:"));
    ORBX_Structure_Input::Write_CFL(unit, job.cell, job.group, job.atoms);
    File_Units::Write_Line(unit, "!        Rmin    Rstep     Rmax ");
    // The step stands between the limits, as the heading line above it says: 0.5, 0.01 and 20 are
    // written as 0.5000, 0.0100 and 20.0000.
    File_Units::Write_Line(unit, Format_IO::Write("(A,3F9.4)", "PDF_R ", job.rmin, job.rstep, job.rmax));
    File_Units::Write_Line(unit, Format_IO::Write("(A,F9.4)", "QMAX  ", job.qmax));
    File_Units::Write_Line(unit, Format_IO::Write("(A,F9.4)", "DAMP  ", job.qdamp));
    File_Units::Write_Line(unit, Format_IO::Write("(A,F9.4)", "BROAD ", job.qbroad));
    // Both sharpening coefficients share this line, linear first. The keywords of these records
    // are filled to six characters, so the first number's field starts at the same column in each.
    File_Units::Write_Line(unit, Format_IO::Write("(A,2F9.4)", "DELTAS", job.linear, job.quadratic));
    return File_Units::Write_Line(unit, "JOBTYPE " + job.job_word) == 0;
  };
  if (File_Units::Write_Replacing(Trim(job.output), write) == File_Units::Replace_Status::Replaced) return true;
  message = "The file " + std::string(Trim(job.output)) + " could not be written: " + File_Units::Last_Error();
  return false;
}

}  // namespace Dravelin
