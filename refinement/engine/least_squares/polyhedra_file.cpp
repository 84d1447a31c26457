// The input of a polyhedra drawing program for a phase whose Jvi is 1 or
// 2: the atoms with the operators and centring translations (layout 1), or
// a header of drawing keywords with starting values followed by the atoms
// with their labels split into element and number (layout 2).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_record.h"
#include "engine/least_squares/least_squares.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Least_Squares {

namespace {

// The centring translations of a lattice letter, as the program reads them.
std::vector<std::string> Centring_Lines(char lattice) {
  // Only the translations besides the identity are listed, so F has three lines and R two. P or an
  // unknown letter gives an empty list, and the caller then writes nothing.
  switch (lattice) {
    case 'A': return {"X, 1/2+Y, 1/2+Z    "};
    case 'B': return {"1/2+X, Y, 1/2+Z    "};
    case 'C': return {"1/2+X, 1/2+Y, Z    "};
    case 'I': return {"1/2+X, 1/2+Y, 1/2+Z"};
    case 'R': return {"1/3+X, 2/3+Y, 2/3+Z", "2/3+X, 1/3+Y, 1/3+Z"};
    case 'F': return {"X, 1/2+Y, 1/2+Z    ", "1/2+X, Y, 1/2+Z    ", "1/2+X, 1/2+Y, Z    "};
    default: return {};
  }
}

// The label split into element and number: "O12 " gives "O" and "12 ",
// "Fe1 " "Fe" and "1  ", a label without a digit in its first three
// characters its first two and " 1".
std::string Split_Label(const std::string& label) {
  // The padding makes l[1], l[2] and the substrings valid for a short or empty label. Each of the
  // three results is five characters long, which keeps the coordinates after it in fixed columns:
  // "Ca" becomes "Ca", a space and " 1".
  const std::string l = ORBX_Kit::Padded_To_Width(label, 6);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(l[1])) return l.substr(0, 1) + " " + l.substr(1, 3);
  if (digit(l[2])) return l.substr(0, 2) + " " + l.substr(2, 2);
  return l.substr(0, 2) + " " + " 1";
}

}  // namespace

void Write_Polyhedra_File(int phase) { Write_Polyhedra_File(Data_Model::Records(), phase); }

void Write_Polyhedra_File(Data_Model::Engine_Records& R, int phase) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  // The file must be opened before its unit number is used, and a failed opening ends the run with
  // the message left in Run_Files().
  Run_Services::Open_Run_File(R, 15, 0, phase);
  if (Run_Services::Run_Files().open_error != 0)
    Run_Services::Fatal_Stop(Run_Services::Run_Files().open_message);
  const int unit = Run_Services::Run_File_Unit(15);
  // Every line goes through this check, so a failed write stops the run instead of leaving a file
  // with a line missing.
  const auto put = [&](const std::string& line) {
    if (File_Units::Write_Line(unit, line) != 0)
      Run_Services::Fatal_Stop(" => Error writing file: " + File_Units::Unit_File_Name(unit));
  };
  // Padding followed by the cut gives exactly 70 characters for the title and 20 for the symbol,
  // whether the stored text is shorter or longer.
  const std::string title = ORBX_Kit::Padded_To_Width(ph.Phase_Title, 70).substr(0, 70);
  const std::string symbol = ORBX_Kit::Padded_To_Width(ph.SG_Symbol, 20).substr(0, 20);
  const auto& c = ph.Phase_Cell;
  const std::string cell = Format_IO::Write("(a,6f10.4)", "CELL ", c.lengths[0], c.lengths[1],
                                            c.lengths[2], c.angles[0], c.angles[1], c.angles[2]);
  const auto& g = ph.Phase_SpaceGroup;
  // An empty lattice letter counts as P, which also keeps front() from being called on an empty
  // string.
  const char lattice = g.Lattice_Letter.empty() ? 'P' : g.Lattice_Letter.front();
  const int offset = Data_Model::Phase_Atom_Offset(R, phase);
  // Only the value 1 selects layout 1; any other value gets layout 2, so the caller decides for
  // which phases the routine is run.
  if (ph.Jvi == 1) {
    put("TITL " + title);
    put("Remark: " + symbol);
    put(cell);
    // A phase without atoms gets one blank line where the atom lines would stand.
    if (ph.Nat == 0) put("");
    // Atoms are numbered from 1 through all phases: with an offset of 5 and Nat = 3 the loop takes
    // atoms 6, 7 and 8. Values 1 to 3 are the coordinates.
    for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
      const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, i);
      put(Format_IO::Write("(a,a,a,3f10.5)", "ATOM ", ORBX_Kit::Padded_To_Width(a.Atom_Label, 6),
                           " ", a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]));
    }
    // The smaller of the two counts keeps the index inside Operators if Nsym is larger than the
    // list.
    const int n = std::min<int>(ph.Nsym, static_cast<int>(g.Operators.size()));
    for (int k = 0; k < n; ++k) {
      const auto& op = g.Operators[static_cast<std::size_t>(k)];
      // Each row of the operator adds its translation in 12 columns and three integers in 4
      // columns each, so a line has 5 + 3 * 24 = 77 characters.
      std::string line = "SYMM ";
      for (int r = 0; r < 3; ++r)
        line += Format_IO::Write("(f12.6,3i4)", op.Translation[r], op.Rotation[r][0],
                                 op.Rotation[r][1], op.Rotation[r][2]);
      put(line);
    }
    // The inversion is written as a duplication shifted by one cell, so 0.25 goes to 0.75 and
    // stays within the cell.
    if (ph.Cen == Data_Model::Centrosymmetry::Centric) put("DUPL  1-X,1-Y,1-Z");
    // The count includes the identity, so 1 means a primitive lattice.
    if (g.Centring_Count > 1)
      for (const std::string& t : Centring_Lines(lattice)) put("DUPL " + t);
    put("BOX    0.05  0.05  0.05");
    put("ADD");
    put("END");
  } else {
    put("TITL " + title + "   " + std::string(1, lattice));
    put(cell);
    put("SPGR " + symbol);
    // Fixed starting values, the same for every phase; END closes the keyword block and the atom
    // lines follow it.
    for (const char* line : {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20",
                             "OCTA 90 10 2.1 0.1", "TETR 109 10 1.7 0.36", "SHAD -1 ",
                             "BZRR 3.25 !Put here the correct information",
                             "PARA 1 1 1 1 1 1 1 3.3", "END"})
      put(line);
    for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
      const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, i);
      put(Split_Label(a.Atom_Label) + Format_IO::Write("(3f10.5)", a.Atom_Values[1],
                                                       a.Atom_Values[2], a.Atom_Values[3]));
    }
  }
  // Closing can still fail when buffered output is written out, so it is checked like the single
  // lines.
  if (File_Units::Close(unit) != 0)
    Run_Services::Fatal_Stop(" => Error writing file: polyhedra file of phase " +
                             std::to_string(phase));
}

}  // namespace Least_Squares
