// Fourier_Run: the console Fourier-map program.
//
// One run reads a control file and a reflection file, computes a density
// map of the unit cell (Fourier, difference, Patterson or user-coefficient
// synthesis, or a density read from a file), searches it for peaks and
// writes a listing, a peaks file, a binary map, a VTK grid and a PDB file.
// The run's whole state is one Fourier_Job; the stages take it as their
// argument and report a failure by setting Run_Error (their messages go to
// the listing as " => Message Error: " lines).  Nothing here throws.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "geometry_maps/orbx_density_grids.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Fourier_Run {

// Units of the run's files.
inline constexpr int Inp_Unit = 21;
inline constexpr int Out_Unit = 22;
inline constexpr int Fou_Unit = 23;
inline constexpr int Atm_Unit = 24;
inline constexpr int Pks_Unit = 25;
inline constexpr int Bin_Unit = 26;
inline constexpr int Mem_Unit = 27;
inline constexpr int Console_Unit = 6;

inline constexpr int Max_Atoms = 800;
inline constexpr int Max_Reflections = 100000;
inline constexpr int Max_Grid = 1 << 20;
inline constexpr std::string_view Release = "04.06";
inline constexpr std::string_view Default_Version_Text = "(Version: Windows XP/Vista/7)   ";

// One reflection of the table.
struct Fourier_Reflection {
  std::array<int, 3> Hkl{};
  int Mult = 0;
  float Fo = 0.0f, Fc = 0.0f, Sigma = 0.0f, S = 0.0f, Weight = 1.0f, Phase = 0.0f;
  float A = 0.0f, B = 0.0f, A_Syn = 0.0f, B_Syn = 0.0f;
};

// Column numbers of the reflection file (0 = absent).
enum Refl_Column { Col_H, Col_K, Col_L, Col_Fo, Col_Fc, Col_Sigma, Col_Phase, Col_A, Col_B };

struct Fourier_Job {
  // Files.
  std::string Inp_Name, Out_Name = "fourier.out", Code, Pdb_Code, Fou_Name, Atm_Name, Pks_Name,
      Bin_Name, Mem_Name;
  std::string Version_Text{Default_Version_Text};
  bool Run_Error = false;
  // Marks of what the control file gave.
  int Got_Title = 0, Got_Cell = 0, Got_Spgr = 0, Got_Grid = 0, Got_Atoms = 0, Got_Four = 0,
      Got_Tran = 0, Got_Limits = 0, Got_Scan = 0, Files_Given = 0, Got_Bin = 0, Got_Form = 0,
      List_Mode = 0;
  // Crystal.
  std::string Title, Short_Title;
  ORBX_Cell::Cell_Type Cell;
  ORBX_Space_Groups::SpaceGroup_Record SpG;
  ORBX_Atoms::Atom_Array Atoms;
  // Synthesis and selection.
  int Synthesis_Type = 1;
  bool Use_Msf = false, Use_Sflist = false, Use_Mem = false;
  float F000 = 0.0f, Scale = 1.0f;
  std::array<int, 3> Grid{};
  std::array<std::array<float, 3>, 3> U_Matrix{};
  float S_Min = 0.0f, S_Max = 0.0f, Sigma_Cut = 0.0f;
  // Which limits a "refl" line gave (a sigma cut alone leaves both to the data).
  bool S_Min_Given = false, S_Max_Given = false;
  std::array<int, 9> Refl_Columns{};
  int Peaks_Wanted = 0, Peaks_Found = 0;
  float Dist_Min = 1.0f, Dist_Max = 2.5f, Angle_Dist = 0.0f;
  // Reflections.
  int N_Refl = 0;
  std::vector<Fourier_Reflection> Refl;  // N_Refl rows
  std::array<int, 3> Hkl_Min{}, Hkl_Max{};
  // Density.
  ORBX_Density_Grids::Map_Values Rho;
  int Refl_Used = 0;
  float Rho_Max = 0.0f, Rho_Min = 0.0f, Rho_Mean = 0.0f, Rho_Sigma = 0.0f;
  std::array<float, 6> Map_Lim{};  // x low, x high, y low, y high, z low, z high
  std::array<float, 3> Map_Step{};
  // Peaks: x, y, z, site occupancy, density.
  std::vector<std::array<float, 5>> Peaks;
  // Processor time.
  float Cpu_Start = 0.0f, Cpu_End = 0.0f;
};

// ---------------------------------------------------------------------------
// Driver
// ---------------------------------------------------------------------------

void Init_Fourier_Job(Fourier_Job& job);
// args: the command-line arguments after the program name.  With none the
// two names are asked for on the console and read from standard input.
void Read_Fourier_Command_Line(Fourier_Job& job, const std::vector<std::string>& args);
void Write_Fourier_Banner(const Fourier_Job& job, std::optional<int> unit = std::nullopt);
void Write_End_Banner(const Fourier_Job& job, std::optional<int> unit = std::nullopt);
void Free_Fourier_Arrays(Fourier_Job& job);
void Close_Fourier_Files(const Fourier_Job& job);
// The whole run; returns 0 when it ended OK, 1 when it ended in error.
int Fourier_Main(const std::vector<std::string>& args);

// Messages of the stages: " => Message Error: " + text and " => " + text.
void Error_Message(std::string_view text, int unit);
void Message_Line(std::string_view text, int unit);

// ---------------------------------------------------------------------------
// Control file
// ---------------------------------------------------------------------------

void Open_Fourier_Files(Fourier_Job& job);
void Read_Fourier_Inp(Fourier_Job& job);

// ---------------------------------------------------------------------------
// Reflections
// ---------------------------------------------------------------------------

void Read_Fourier_Reflections(Fourier_Job& job);

// ---------------------------------------------------------------------------
// Density
// ---------------------------------------------------------------------------

// The 15-character names of the synthesis types 1..7 ("" outside).
std::string_view Synthesis_Name(int type);
int Wrap_Index(int i, int n);
void Set_Synthesis_Coefficients(Fourier_Job& job);
// The map in electrons per cubic angstrom (times Scale): rho(x) = (F000 +
// sum over the whole of reciprocal space but (0, 0, 0) of F(h) exp(-2 pi i
// h.x)) / V, every reflection spread over its equivalents by the group's
// operators.  A Patterson is the cosine sum of the squared moduli over the
// Laue class (no translation phases) with F000 squared at the origin.
void Fourier_Synthesis(Fourier_Job& job);
void Read_Mem_Density(Fourier_Job& job);

// ---------------------------------------------------------------------------
// Peaks
// ---------------------------------------------------------------------------

void Find_Map_Peaks(Fourier_Job& job);
void Write_Peaks_List(const Fourier_Job& job, std::optional<int> unit = std::nullopt);
// The peaks for the atom-merging routine: x, y, z and, as the occupancy
// of the peaks it lists, the site occupancy.
std::vector<ORBX_Atoms::Map_Peak> Found_Peaks(const Fourier_Job& job);

// ---------------------------------------------------------------------------
// Listing and binary map
// ---------------------------------------------------------------------------

void Write_Fourier_Listing(Fourier_Job& job, std::optional<int> unit = std::nullopt);
void Write_FFT_Info(const Fourier_Job& job, std::optional<int> unit = std::nullopt);
void Write_Map_Binary(Fourier_Job& job);

}  // namespace Fourier_Run
