// Grenalt_Job: the powder-pattern job of the calculator, its job file and
// the pattern calculation.
//
// A job is everything one pattern needs: the structure (cell, group,
// atoms), radiation and wavelength, the resolution U, V, W, X, crystallite
// sizes, the 2theta range and step, a flat background, the optional
// supercell of randomly displaced atoms and the output switches.  The job
// file is a CFL keyword file: its Cell, Spgr and Atom lines go through the
// library's structure reader, the job keywords are read here.  Routines
// that can fail return false (or a run state) and leave the reason in
// `message`; the windowed program shows it in its error box.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "atoms_files/orbx_atoms.h"
#include "structure_files/orbx_structure_input.h"
#include "reflections_patterns/orbx_hkl.h"
#include "reflections_patterns/orbx_powder_data.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Grenalt_Job {

struct Pattern_Job {
  std::string title = "Default Powder Pattern (neutrons)";  // 140 characters
  int job_type = 1;                                          // 0 X-rays, 1 neutrons
  float lambda = 1.56f;
  float U = 0.02f, V = -0.02f, W = 0.12f;
  float X = 0.0015f;
  float Lorentzian_Size = 4900.0f;
  float Gaussian_Size = 4900.0f;
  float Thmin = 1.0f;
  float Thmax = 140.0f;
  float Step = 0.05f;
  float Rcell_Volume = 0.0f;  // 1/V of the cell of the last calculation
};

inline constexpr std::size_t Title_Width = 140;
inline constexpr std::size_t Data_File_Width = 80;

// The job and what belongs to it.
struct Job_State {
  Pattern_Job job;
  float background = 20.0f;
  float max_sintl = 0.0f;  // derived from 2theta max and lambda
  bool supercell = false;
  std::array<int, 3> supercell_size{1, 1, 1};
  float random_box = 0.0f;
  bool all_atoms = false;
  bool reflection_list = false;
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  ORBX_Structure_Input::Text_Line_List lines;
  // The file names of the run.
  std::string job_file, code, data_file, work_dir;
};

// The maximum sin(theta)/lambda: theta = (2theta max + 10)/2, at most 90.
void Derive_Max_Sintl(Job_State& s);
// Names blank; title, radiation, lambda, U, V, W, X, range, sizes and
// background to their defaults; the switches are kept.
void Reset_Job_Defaults(Job_State& s);

// Reads the job file named by s.job_file.  Returns the run state: 0 read,
// 1 failed (message set), -1 no job file named.
int Read_Pattern_Job(Job_State& s, std::string& message);
// The second half of the reading: the structure and, for a CFL job, the
// job keywords, from s.lines when it holds lines (the file `name` then
// only names them in messages), else from the file, whose lines it keeps.
int Read_Job_Structure(Job_State& s, const std::string& name, bool cif, std::string& message);
// Writes the job as a CFL job file that reads back the same job.
bool Write_Pattern_Job(const Job_State& s, std::string_view file_name, std::string& message);
// Writes the SrTiO3 template job to file_name and names it as the job
// (job file, code, data file).  The caller reads it back.
bool Write_Pattern_Template(Job_State& s, std::string_view file_name, std::string& message);

// What a calculation leaves in memory.
struct Pattern_Result {
  ORBX_Atoms::Atom_Array atoms;  // the working atoms
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Hkl::Reflection_Array reflections;
  ORBX_Powder_Data::Diffraction_Pattern pattern;
  std::array<float, 3> box{};  // fractional half-widths of a supercell's box
};

// Checks the values that would give no pattern (a cell that is no cell, a
// step or wavelength not above zero, a range ending below its start) or
// one beyond memory (too many points or reflections): true when
// calculable.
bool Check_Pattern_Range(const Job_State& s, std::string& message);

// The supercell working atoms, cell and group from the job, displaced by
// the generator seeded with `seed1`, `seed2`.
bool Generate_Supercell_Atoms(const Job_State& s, Pattern_Result& r, std::int32_t seed1,
                              std::int32_t seed2, std::string& message);

// Fills the pattern from the reflections (with |F| set) and the job; false
// when a peak has no real width or lies at 2theta = 180 (the first such
// reflection of the list is named).  The peaks are summed on `threads`
// threads (below 1: Pattern_Threads()); the pattern does not depend on
// their number.
bool Compute_Pattern_Profile(const Job_State& s, const ORBX_Hkl::Reflection_Array& reflections,
                             float recip_volume, ORBX_Powder_Data::Diffraction_Pattern& pattern,
                             std::string& message, int threads = 0);
// The threads a pattern calculation uses: KESTRANO_THREADS when it holds a
// positive number, else the processors, at most 8.
int Pattern_Threads();

// The whole calculation: working atoms, reflections, structure factors and
// profile, then the data file s.data_file and the listing <code>.powder
// in the current directory.  Nothing is written when any step fails.
// Seeds of 0 are taken from the clock.
bool Calc_Powder_Pattern(Job_State& s, Pattern_Result& r, std::string& message,
                         std::int32_t seed1 = 0, std::int32_t seed2 = 0);

}  // namespace Grenalt_Job
