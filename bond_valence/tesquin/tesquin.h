// Tesquin: the molecules of a keyword file placed in the frames of three
// reference points, converted between coordinate kinds and written as
// rigid-body blocks (".tpcr") for the refinement control file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "molecules/orbx_molecules.h"
#include "symmetry/orbx_cell.h"

namespace Tesquin {

inline constexpr int Max_Molecules = 10;
inline constexpr int Input_Unit = 21;
inline constexpr int Output_Unit = 22;

struct File_Names {
  std::string Cfl_File_Name;
  std::string Tpcr_File_Name;
  bool Names_Error = false;
};

// The input and output names from the command-line arguments (program name
// excluded); with none the two prompts are answered from standard input.
// The input takes ".cfl" when its file part has no "."; the output is the
// output name given (or the input's) up to the last "." of its file part,
// with "tpcr" after that "." (".tpcr" added when there is none).
File_Names Get_File_Names(const std::vector<std::string>& args);

using Frame_Points = std::array<ORBX_Cell::Vec3, 3>;  // P1, P2, P3, fractional

// "xyz_frame" lines: the nine numbers from the tenth character of the
// left-adjusted line; false when the line is no such line or lacks a number.
bool Read_Frame_Line(std::string_view line, Frame_Points& points);
// "cel" lines: six numbers from the fifth character; false otherwise.
bool Read_Cell_Values(std::string_view line, std::array<float, 6>& values);

// The representations of one molecule whose conversion failed.
struct Failed_Representations {
  bool Fractional = false, Spherical = false, Cartesian = false, Zmatrix = false;
  bool Any() const { return Fractional || Spherical || Cartesian || Zmatrix; }
};

// The data of one run.
struct Tesquin_Data {
  int N_Molecules = 0;
  std::vector<ORBX_Molecules::Molecule_Record> Input_Molecules;
  std::vector<Frame_Points> Reference_Points;
  std::vector<bool> Has_Reference;
  bool Cell_Given = false;
  ORBX_Cell::Cell_Type Cell;
  // A CELL line whose six numbers can be no cell (an edge not above 0,
  // angles that close no cell): its number in the file, from 1, and text.
  int Bad_Cell_Line = 0;
  std::string Bad_Cell_Text;
  // A molecule block with fewer atom lines than its count, cut short by the
  // next MOLE line: the reader's message, and that line's number (from 1)
  // and text.
  std::string Cut_Short_Message;
  int Cut_Short_Line = 0;
  std::string Cut_Short_Text;
  ORBX_Molecules::Molecule_Record Mol_Fractional, Mol_Spherical, Mol_Cartesian, Mol_Zmatrix;
};

// Reads the molecules, their frames and the cell from the file open on
// Input_Unit.
// `file_name` is the file's name for the messages.
void Read_Molecules(Tesquin_Data& d, std::string_view file_name = {});

// The frame of P1, P2, P3: z along Cr_Orth_cel (P1 - P3), y along
// z x Cr_Orth_cel (P2 - P3), x = y x z (the columns of `matrix`) and its
// Euler angles; false, with a message, when the points span no plane.
bool Reference_Frame(const Frame_Points& p, const ORBX_Cell::Cell_Type& cell, float& phi,
                     float& theta, float& chi, ORBX_Cell::Mat3& matrix, std::string& message);

// Lists every molecule in the output file, converted, with its blocks.
void Convert_Molecules(Tesquin_Data& d);

// The spherical, Cartesian and Z-matrix blocks of the molecule now in the
// four working molecules, leaving out the failed ones; on `unit`.
void Write_Rigid_Body_Block(const Tesquin_Data& d, const Failed_Representations& failed, int unit);
// One block of representation r (its kind 0 spherical, 1 Cartesian, 3
// Z-matrix), as lines.
std::vector<std::string> Rigid_Body_Block_Lines(const ORBX_Molecules::Molecule_Record& r,
                                                const ORBX_Molecules::Molecule_Record& fractional,
                                                int kind);

// The whole run; the exit status.
int Tesquin_Main(int argc, char** argv);

}  // namespace Tesquin
