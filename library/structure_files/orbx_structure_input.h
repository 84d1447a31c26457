// ORBX_Structure_Input: readers and writers of crystal-structure files.
//
// CFL keyword files (cell, space group by symbol, number, generator or
// operator lines, atoms with anisotropic lines, wavelengths, ranges,
// setting changes, phase blocks, job information, molecules), CIF (read
// through the CIF 1.1 grammar: quoted and unquoted values, text fields,
// loops), the phase blocks of refinement control files, SHELX instruction
// files, the dispatcher that reads a structure file by kind, the writers of
// CFL and SHELX files and of the two CIF templates, and the splitting of a
// file into its CIF data blocks or control-file phases.
//
// Conventions of this interface
// - The readers work on the lines of a file held in memory: a span of
//   texts, lines numbered from 1 as users count them (line k is lines[k-1]).
//   First and last line numbers are inclusive.
// - Texts hold their characters without blank padding.  Reals are single
//   precision; cells and groups are those of ORBX_Cell and
//   ORBX_Space_Groups, atoms those of ORBX_Atoms.
// - Failures set Structure_Input_Error and Structure_Input_Message (its own
//   text at most 150 characters; a file name in it is kept whole) and, where
//   a line is at fault, Structure_Input_Line (its number, 0 when none).
//   Read_Structure_File and the splitting routines add the file name and
//   the line to the message.  The errors of the cell
//   and space-group constructors stay in their own modules' error states.
//   Nothing here throws.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "molecules/orbx_molecules.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_error.h"

namespace ORBX_Structure_Input {

using ORBX_Atoms::Atom_Array;
using ORBX_Atoms::Atom_Record;
using ORBX_Cell::Cell_Type;
using ORBX_Space_Groups::SpaceGroup_Record;
using Lines = std::span<const std::string>;
using Vec3 = std::array<float, 3>;
using Mat3 = std::array<std::array<float, 3>, 3>;

// ---------------------------------------------------------------------------
// Error state, shared by every reader, writer and splitting routine
// ---------------------------------------------------------------------------

inline constexpr std::size_t Structure_Input_Message_Length = ORBX_Kit::Error_Message_Length;
inline bool Structure_Input_Error = false;
inline std::string Structure_Input_Message;
inline int Structure_Input_Line = 0;

void Reset_Error_Structure_Input();

// ---------------------------------------------------------------------------
// Job information of a CFL file
// ---------------------------------------------------------------------------

inline constexpr std::size_t Job_Title_Width = 120;
inline constexpr std::size_t Pattern_Kind_Width = 16;
inline constexpr std::size_t Phase_Name_Width = 128;
inline constexpr std::size_t Command_Line_Width = 128;

// A (low, high) pair.
using Range = std::array<float, 2>;

struct Job_Info {
  std::string title;
  int phase_count = 0;
  int pattern_count = 0;
  int command_count = 0;
  std::vector<std::string> pattern_kind;  // "XRAY_2THE", "NEUT_2THE", "XRAY_SXTA", "NEUT_SXTA",
                                          // "NEUT_TOF", "XRAY_ENER"
  std::vector<std::string> phase_name;
  std::vector<std::string> command_line;
  std::vector<Range> range_stl;     // sin(theta)/lambda, 1/A
  std::vector<Range> range_q;       // 4 pi sin(theta)/lambda, 1/A
  std::vector<Range> range_d;       // A
  std::vector<Range> range_2theta;  // degrees
  std::vector<Range> range_energy;  // keV
  std::vector<Range> range_tof;     // microseconds
  std::vector<Range> wavelengths;   // lambda1, lambda2
  std::vector<float> wavelength_ratio;
  std::vector<float> dtt1;  // tof = dtt1 d + dtt2 d^2; E d (keV A) for energy patterns
  std::vector<float> dtt2;
};

void Reset_Job_Info(Job_Info& job);
// Fills job from the job keywords (TITLE, NPATT, PHASE_, CMDL, PATT_) of
// lines first..last.  An NPATT number that is no int is an error of this
// module naming its line; a PATT_ line that the format-guided reader cannot
// decode ends the reading (its own error state tells why).
void Cfl_Get_Job_Info(Lines lines, int first, int last, Job_Info& job);

// ---------------------------------------------------------------------------
// CFL files
// ---------------------------------------------------------------------------

inline constexpr int Max_Phase_Blocks = 20;
inline constexpr int Max_Generator_Texts = 192;
inline constexpr std::size_t Generator_Text_Width = 40;
inline constexpr std::size_t Cfl_Label_Width = 5;
inline constexpr std::size_t Cfl_Type_Width = 5;
inline constexpr std::size_t Space_Group_Text_Width = 20;

struct Atom_Point_List {
  int npoints = 0;
  std::vector<std::string> point_name;  // 12 characters
  std::vector<int> point_tag;
  std::vector<Vec3> point_xyz;
};

// One phase of a CFL file: cell, group (from spgr/spaceg, or gen or symm
// lines) and atoms, with the job information when job is given.  Keywords
// are whole first words of their lines.
void Cfl_Get_Structure(Lines lines, int line_count, Cell_Type& cell, SpaceGroup_Record& group,
                       Atom_Array& atoms,
                       std::optional<std::string_view> frame_choice = std::nullopt,
                       std::optional<int> phase_number = std::nullopt, Job_Info* job = nullptr);
void Cfl_Get_Cell(Lines lines, int first, int last, Cell_Type& cell,
                  std::optional<std::string_view> frame_choice = std::nullopt);
// One ATOM line; text is consumed (its words are cut away).
void Cfl_Get_Atom(std::string& text, Atom_Record& atom);
// One U_IJ, B_IJ or BETA line; kind "u_ij", "b_ij" or "beta".
void Cfl_Get_Aniso(std::string_view text, Atom_Record& atom, std::string_view kind);
// The ATOM lines of the range with their anisotropic lines; the list grows
// when it holds fewer records.
void Cfl_Get_Atoms(Lines lines, int first, int last, Atom_Array& atoms);
void Cfl_Get_Atom_Points(Lines lines, int first, int last, Atom_Point_List& points);
void Cfl_Read_Cell_Numbers(Lines lines, int first, int last, std::array<float, 6>& values);
void Cfl_Get_Wavelengths(Lines lines, int first, int last, float& lambda1, float& lambda2,
                         float& ratio);
void Cfl_Get_Stl_Range(Lines lines, int first, int last, float& stl_min, float& stl_max);
void Cfl_Get_Spacegroup_Text(Lines lines, int first, int last, std::string& text,
                             bool sub_group = false);
void Cfl_Get_Setting_Change(Lines lines, int first, int last, Mat3& matrix, Vec3& origin);
// "CELL a b c alpha beta gamma" on one line.
void Read_Cell_Line(std::string_view text, std::array<float, 6>& values);

// Title, cell, space group and atoms as a CFL file on an open unit; values
// with their deviations in parentheses.
void Write_CFL(int unit, const Cell_Type& cell, const SpaceGroup_Record& group,
               const Atom_Array& atoms, std::optional<std::string_view> title = std::nullopt);
void Write_CFL_Atoms(const Atom_Array& atoms, std::optional<int> unit = std::nullopt,
                     const Cell_Type* cell = nullptr);
// The same as a file that replaces file_name only when the CFL reader
// reads it back with the cell and the atoms' values and deviations as they
// were; else the old file is kept, the text goes to "<name>.new" and the
// error names the field and the line.
void Write_CFL_File(std::string_view file_name, const Cell_Type& cell,
                    const SpaceGroup_Record& group, const Atom_Array& atoms,
                    std::optional<std::string_view> title = std::nullopt);

// ---------------------------------------------------------------------------
// Control-file phases
// ---------------------------------------------------------------------------

void Pcr_Get_Structure(Lines lines, int line_count, Cell_Type& cell, SpaceGroup_Record& group,
                       Atom_Array& atoms,
                       std::optional<std::string_view> frame_choice = std::nullopt,
                       std::optional<int> phase_number = std::nullopt);

// ---------------------------------------------------------------------------
// CIF
// ---------------------------------------------------------------------------

inline constexpr int Max_Cif_Blocks = 20;

// Data block phase_number (1 by default) of a CIF: cell with deviations,
// atoms, and the group from its operators, else its Hall symbol, else its
// Hermann-Mauguin symbol.
void Cif_Get_Structure(Lines lines, int line_count, Cell_Type& cell, SpaceGroup_Record& group,
                       Atom_Array& atoms,
                       std::optional<std::string_view> frame_choice = std::nullopt,
                       std::optional<int> phase_number = std::nullopt);
// The atom-site loop (and the anisotropic loop) of lines start..end.
void Cif_Get_Atoms(Lines lines, int& start, int end, Atom_Array& atoms);

// Item readers over lines start..end; start moves to the line of the item.
void Cif_Get_Title(Lines lines, int& start, int end, std::string& title);
void Cif_Get_Chemical_Name(Lines lines, int& start, int end, std::string& name);
// Element symbols and counts of "_chemical_formula_sum" ("C12 H22 O11").
void Cif_Get_Formula(Lines lines, int& start, int end, int& count,
                     std::vector<std::string>& symbols, std::vector<float>* counts = nullptr);
void Cif_Get_Hall(Lines lines, int& start, int end, std::string& symbol);
// The Hermann-Mauguin symbol with an old-style setting suffix made explicit
// ("R -3 m R" -> "R -3 m :R", "P 4/n m m Z1" -> "P 4/n m m :1").
void Cif_Get_HM(Lines lines, int& start, int end, std::string& symbol);
void Cif_Get_Wavelength(Lines lines, int& start, int end, float& wavelength);
void Cif_Get_Z(Lines lines, int& start, int end, int& z);
void Cif_Get_Cell(Lines lines, int& start, int end, std::array<float, 6>& cell,
                  std::array<float, 6>* deviations = nullptr);
void Cif_Get_Symops(Lines lines, int& start, int end, int& count, std::vector<std::string>& texts);

// ---------------------------------------------------------------------------
// SHELX instruction files
// ---------------------------------------------------------------------------

inline constexpr int Max_Sfac_Elements = 15;
inline constexpr int Max_Free_Variables = 10;

void Shx_Get_Structure(Lines lines, int line_count, Cell_Type& cell, SpaceGroup_Record& group,
                       Atom_Array& atoms,
                       std::optional<std::string_view> frame_choice = std::nullopt);
// Atom lines of start..end with fixed coordinates, free-variable
// occupancies and riding displacement values resolved.  An SFAC number
// outside the element list is an error naming the line.
void Shx_Get_Atoms(Lines lines, int& start, int end, int n_fvar, std::span<const float> fvar,
                   std::span<const std::string> elements, const Cell_Type& cell, Atom_Array& atoms);
void Shx_Get_Title(Lines lines, int& start, int end, std::string& title);
// A Z (ZERR) or a lattice type (LATT) that is no int is an error naming its
// line.
void Shx_Get_Cell(Lines lines, int& start, int end, std::array<float, 6>& cell,
                  std::array<float, 6>* deviations = nullptr, float* wavelength = nullptr,
                  int* z = nullptr);
void Shx_Get_Latt(Lines lines, int& start, int end, int& latt);
void Shx_Get_Symm(Lines lines, int& start, int end, int& count, std::vector<std::string>& texts);
void Shx_Get_Sfac_Unit(Lines lines, int& start, int end, int& count,
                       std::vector<std::string>& elements, std::vector<float>* counts = nullptr);
void Shx_Get_Fvar(Lines lines, int& start, int end, int& count, std::vector<float>& values);

// job: 0 Patterson (PATT), 1 direct methods (TREF), 2 least squares with the
// atoms.  The file lists the elements of the atoms in SFAC and their
// numbers in UNIT, and each atom carries its SFAC number.
void Write_Shx_File(std::string_view file_name, int job, std::string_view title, float wavelength,
                    int z, const Cell_Type& cell, const SpaceGroup_Record& group,
                    const Atom_Array& atoms);

// ---------------------------------------------------------------------------
// CIF templates
// ---------------------------------------------------------------------------

// The skeleton of a powder-profile block; block_number 0 writes "?".
void Write_Cif_Powder_Profile(std::string_view file_name, int block_number);
// The empty submission form: data_kind 0 single crystal, 1 powder, other
// values the common lines only.
void Write_Cif_Submission_Form(std::string_view file_name, int data_kind,
                               std::string_view block_code);

// ---------------------------------------------------------------------------
// Reading a structure file by kind
// ---------------------------------------------------------------------------

inline constexpr std::size_t Text_Line_Width = 256;
inline constexpr std::size_t Working_Line_Width = 132;

struct Text_Line_List {
  int nlines = 0;
  std::vector<std::string> line;
};

// mode: first three letters "cif", "pcr", "shx" in any case; anything else
// or none, CFL.  line_list, when given with lines, is read instead of the
// file; given empty, it receives the file's lines.  A file of binary data
// (a line holding a control byte, as ORBX_Kit::Holds_Binary_Bytes tells)
// is refused with "binary data, not the text of a structure file (<file>,
// line <n>)" and leaves the list empty.
void Read_Structure_File(std::string_view file_name, Cell_Type& cell, SpaceGroup_Record& group,
                         Atom_Array& atoms, std::optional<std::string_view> mode = std::nullopt,
                         std::optional<int> phase_number = std::nullopt, Job_Info* job = nullptr,
                         Text_Line_List* line_list = nullptr,
                         std::optional<std::string_view> frame_choice = std::nullopt);
void Read_Molecular_Crystal_File(std::string_view file_name,
                                 ORBX_Molecules::Molecular_Crystal_Record& crystal,
                                 std::optional<std::string_view> mode = std::nullopt,
                                 std::optional<int> phase_number = std::nullopt,
                                 Job_Info* job = nullptr, Text_Line_List* line_list = nullptr,
                                 std::optional<std::string_view> frame_choice = std::nullopt);
void File_To_Line_List(std::string_view file_name, Text_Line_List& line_list);
// The MOLE and MOLEX blocks of a CFL file, each with its XYZ_FRAME line.
void Cfl_Get_Molecules(Lines lines, int line_count,
                       ORBX_Molecules::Molecular_Crystal_Record& crystal);

// ---------------------------------------------------------------------------
// Splitting a file into data blocks or phases
// ---------------------------------------------------------------------------

// ranges[i] = (first line, last line) of block or phase i + 1.  The arrays
// bound the number of blocks: more than they hold is an error.
void Split_Structure_File(std::string_view file_name, int& block_count,
                          std::span<std::string> block_names,
                          std::span<std::array<int, 2>> line_ranges);
void Split_Cif_Data_Blocks(std::string_view file_name, int& block_count,
                           std::span<std::string> block_names,
                           std::span<std::array<int, 2>> line_ranges);
void Split_Pcr_Phases(std::string_view file_name, int& block_count,
                      std::span<std::string> block_names,
                      std::span<std::array<int, 2>> line_ranges);

}  // namespace ORBX_Structure_Input
