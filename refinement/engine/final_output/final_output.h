// Final_Output: everything a refinement run leaves behind once its cycles
// are over, decided flag by flag from the records as the last cycle left
// them.
//
//   Final_Output             the dispatcher: the control file (the writer's
//                            end-of-run rule), correlations, the calculated
//                            pattern with its background, per pattern the
//                            weight fractions, the observed intensities and
//                            agreement factors of every phase, the profile
//                            file, then the list of refined parameters, the
//                            background array and the phase contributions
//   Weight_Fractions         the weight fraction of every phase in a pattern
//                            from its scale, cell volume, ATZ and Brindley
//                            coefficient
//   Reflection_Agreement     the Rietveld partition of the observed counts
//                            among the reflections of a phase: Iobs, Fobs and
//                            their deviations, R_Bragg, R_F and the chi
//                            sum of the phase
//   Write_Structure_Cif      the structure CIF (cif_files.cpp)
//   Write_Powder_Cif         the powder-pattern CIF (cif_files.cpp)
//   Write_Agreement_Blocks   the "BRAGG R-Factors and weight fractions" blocks
//   Write_Derived_Pattern    the background, difference or XYDATA file that
//                            a pattern's Ppl (2, 3, 4) asks for
//   Write_Simulated_Pattern  the calculated pattern with Poisson noise of the
//                            run's seed (Dum of a calculated pattern)
//   Write_Sequential_Summary the block of a run appended to the ".seq" file
//                            of a sequential series (Rpa -2, -3)
//   Write_Reflection_Table   the phase banners and reflection tables of the
//                            listing
//   Write_Reflection_Files   the Fourier, reflection and .sav files
//   Write_Microstructure_File the micro-structural analysis of a phase
//   Dimension_Report         the array limits of the run closing the listing
//   Write_Scene_Files        the scene files of the structure viewer
//   Write_Spr_File           the profile decomposition of a pattern
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"
#include "symmetry/orbx_space_groups.h"

namespace Final_Output {

// Fractions (per cent) and their deviations by phase 1..NPHT.
struct Fractions {
  Data_Model::Slots<float, Data_Model::NPHT> fraction{}, sigma{};
};
// r gets the pattern's reflection count (the sum over its phases).
Fractions Weight_Fractions(Data_Model::Engine_Records& R, int pattern, int& r);

// The results of one reflection that the per-reflection outputs list.
struct Reflection_Result {
  int X = 0;                 // the reflection in the pattern's list
  float iobs = 0.0f, icalc = 0.0f, sigma_i = 0.0f;
  float fobs = 0.0f, fcalc = 0.0f, sigma_f = 0.0f;
  float D = 1.0f;            // sqrt(w / a), 1 without observed counts
  float a = 0.0f, s = 0.0f;  // the observed share and its variance sum
  float I0 = 0.0f;           // |S L FF CORR|
  float imag = 0.0f;         // the magnetic intensity of a nuclear + magnetic phase
  // The calculated structure factor's real and imaginary part, as the
  // cycles left them (BSFA then takes F2obs of a phase given operators).
  float asfa = 0.0f, bsfa = 0.0f;
  float x_peak = 0.0f;       // the position with zero and displacements
  float eta = 0.0f, eta_right = 0.0f, hwg = 0.0f, hwl = 0.0f;
};
struct Phase_Agreement {
  float r_bragg = 0.0f, r_f = 0.0f, chi_sum = 0.0f, sum_iobs = 0.0f;
  std::vector<Reflection_Result> reflections;  // in reflection order
};
// The reflection loop of one phase in a pattern of r reflections; FOBS
// (and BSFA for phases with symmetry operators given) of its reflections
// are set.
Phase_Agreement Reflection_Agreement(Data_Model::Engine_Records& R, int pattern, int phase, int r);

void Write_Agreement_Blocks(Data_Model::Engine_Records& R, int pattern, const Fractions& f,
                            const Data_Model::Slots<float, Data_Model::NPHT>& r_bragg,
                            const Data_Model::Slots<float, Data_Model::NPHT>& r_f);

// The magnetic CIF in P1 of phase `phase` (its atoms after `atom_offset`),
// "<code><phase>.mcif": false, with the reason in the listing, when its
// propagation vector has a component other than 0 and 1/2 or the file
// cannot be written.
bool Write_Magnetic_Cif(Data_Model::Engine_Records& R, int phase, int atom_offset);

// The reflection list of a phase in pattern p (its reflections among the
// pattern's nref, F2obs in BSFA, F2calc in FF; equal reflections at one
// position merged) on the per-phase reflection file, preceded, for a phase
// with SAVE_MAG_STRF in pattern 1, by its "<code>_ph<phase>.mstf" file of
// magnetic structure factors and interaction vectors.
void Write_Phase_Reflections(Data_Model::Engine_Records& R, int pattern, int nref, int phase);

// Written before the background enters YC.
void Write_Derived_Pattern(Data_Model::Engine_Records& R, int pattern);
// Y of the pattern becomes the noisy pattern that the file holds.
void Write_Simulated_Pattern(Data_Model::Engine_Records& R, int pattern);
// R_Bragg and R_F of the phases in pattern 1 and the fractions of the last
// pattern; Rpa -3 creates the file and becomes -2, -2 appends.
void Write_Sequential_Summary(Data_Model::Engine_Records& R,
                              const Data_Model::Slots<float, Data_Model::NPHT>& r_bragg,
                              const Data_Model::Slots<float, Data_Model::NPHT>& r_f,
                              const Fractions& last_fractions);
void Dimension_Report(int unit);

// The listing's phase banner and, as the pattern's Ioc asks, the table of
// the phase's reflections (a header before every 60 rows).
void Write_Reflection_Table(Data_Model::Engine_Records& R, int pattern, int phase,
                            const Phase_Agreement& a);

// "TOF_irf_file.irf": the refined profile of every time-of-flight pattern
// without a resolution file as a numerical look-up table, one block per
// bank (its rows the distinct d-spacings of the listed reflections).
// Opened before the pattern loop when some pattern qualifies; each bank's
// block starts before its phases, takes each phase's rows after its
// reflection table and ends after its last phase.
struct Tof_Irf_File {
  static constexpr const char* Name = "TOF_irf_file.irf";
  int unit = 0;     // 0: no file
  int pattern = 0;  // the bank being written
  int rows = 0;
  float last_d = 0.0f;
};
void Open_Tof_Irf_File(Data_Model::Engine_Records& R, Tof_Irf_File& f, int patterns);
void Tof_Irf_Bank_Start(Data_Model::Engine_Records& R, Tof_Irf_File& f, int pattern);
void Tof_Irf_Rows(Data_Model::Engine_Records& R, Tof_Irf_File& f, int pattern, int phase,
                  const Phase_Agreement& a);
void Tof_Irf_Bank_End(Tof_Irf_File& f, int pattern);
void Close_Tof_Irf_File(Tof_Irf_File& f);
// The reflection files of a pattern: the Fourier file (Fou), the
// reflection file (Hkl, not 0 or 10) and the extracted intensities (.sav,
// Rpa 2) opened with the pattern; each phase writes its block and, for a
// profile-matching phase (Jbt 2, -2), its own reflection file.
void Open_Reflection_Files(Data_Model::Engine_Records& R, int pattern);
void Write_Reflection_Files(Data_Model::Engine_Records& R, int pattern, int phase,
                            const Phase_Agreement& a);
void Close_Pattern_Reflection_Files(Data_Model::Engine_Records& R,
                                    int pattern);            // ends the .sav block
void Close_Reflection_Files(Data_Model::Engine_Records& R);  // after the last pattern
// The micro-structural analysis (Res not 0): the running sums of the
// apparent sizes and maximum strains of a phase.
struct Micro_Sums {
  double size = 0.0, strain = 0.0, size2 = 0.0, strain2 = 0.0;
};
// The header of the file on its unit, by the pattern's unit of the
// scattering variable.
void Write_Micro_Header(Data_Model::Engine_Records& R, int phase, int pattern);
// One reflection's line; no_size / no_strain become 1 when the reflection
// adds nothing to that average.
void Reflection_Microstructure(Data_Model::Engine_Records& R, int pattern, int reflection,
                               float icalc, float iobs, Micro_Sums& sums, int& no_size,
                               int& no_strain);
// Whether the phase's listed reflections get lines (Ioc not 0, profiles 7,
// 9, 10, 13, no propagation vectors, Jbt not +-10).
bool Microstructure_Row(Data_Model::Engine_Records& R, int pattern, int phase);
// The whole ".mic" file of a phase: header, lines, averages (profile 7).
void Write_Microstructure_File(Data_Model::Engine_Records& R, int pattern, int phase,
                               const Phase_Agreement& a);
// The size (".siz") and strain (".str") files of a phase with propagated
// deviations along every direction (theta 0..90, phi 0..360), each with
// its diagram; Jvi +-5.
void Write_Size_File(Data_Model::Engine_Records& R, int phase, int pattern);
void Write_Strain_File(Data_Model::Engine_Records& R, int phase, int pattern);
// 91 x 361 values, theta fastest: the value of direction (t, f) at f * 91 + t.
using Direction_Grid = std::vector<float>;
// The ".bin" diagram of a grid scaled to at most 1/1.05; kind "size" or
// another ("strain").
void Write_Broadening_Diagram(Data_Model::Engine_Records& R, int phase, const Direction_Grid& grid,
                              const std::string& stem, std::string_view kind);
// The table layout: 0-5 the family of profiles 7, 9, 10 and 13 (T1..T6),
// 6-8 the split pseudo-Voigt, 9-11 the others; each with propagation
// vectors, nuclear + magnetic, or neither.
int Reflection_Table_Layout(int npr, bool vectors, bool magnetic_nuclear, bool tof);

// The structure CIF of a pattern (every phase's block) and the
// powder-pattern CIF of its profile points and reflections.  Each file is
// written whole or not at all; a failure stops the run naming the file.
void Write_Structure_Cif(Data_Model::Engine_Records& R, const std::string& file_name,
                         int phase_count, int pattern);
void Write_Powder_Cif(Data_Model::Engine_Records& R, const std::string& file_name, int pattern);
// The CIF files a run with Rpa -1 leaves (the dispatcher's CIF step).
void Write_Cif_Files(Data_Model::Engine_Records& R, int phase_count);

// The inputs of other structure programs, of phase 1, by the pattern's Fou:
// 2 the SHELX file, 7 the Superflip and EDMA files, 3 to 6 and above 7 the
// Fourier template (structure_program_inputs.cpp).
void Write_Shelx_Ins_File(Data_Model::Engine_Records& R, int pattern);
void Write_Fourier_Template(Data_Model::Engine_Records& R, int pattern);
void Write_Superflip_Input(Data_Model::Engine_Records& R, int pattern);
void Write_Edma_Input(Data_Model::Engine_Records& R, int pattern);
void Write_Structure_Program_Inputs(Data_Model::Engine_Records& R, int pattern);

// The CFL file of a phase (Jdi 3 or 4) and the distance, restraint and
// bond-valence calculation of the library on it (cfl_bond_valence.cpp).
void Cfl_Bond_Valence(Data_Model::Engine_Records& R, int phase);

// An operator of a magnetic phase with the code of its moment rotation
// (signed entry of the rotation table; 0 no moment) and phase shift in each
// of the phase's magnetic-matrix sets.
struct Magnetic_Operator {
  ORBX_Space_Groups::Int_Matrix3 rotation{};
  std::array<double, 3> translation{};
  std::vector<int> codes;     // by set - 1
  std::vector<float> phases;  // by set - 1
};
// The operators of a magnetic phase, completed by the centre of symmetry
// when the phase is centric (Cen 2); the identity alone for job type 5 or a
// phase without operators.
std::vector<Magnetic_Operator> Magnetic_Operators(const Data_Model::Phase_Record& ph);

// The scene of one phase for the structure viewer on an open unit; mode 0
// the structure, -1 a magnetic phase alone, -10 a nuclear and magnetic
// phase, k >= 1 the magnetic section appended to the file of phase k.
void Write_Vistrelle_File(Data_Model::Engine_Records& R, int phase, int atom_offset, int unit,
                          int mode);
// The same on the process's records (the global search's scenes).
void Write_Vistrelle_File(int phase, int atom_offset, int unit, int mode);
// The "<code><k>.vtl" files of the first `phase_count` phases, on units
// 130 + k (closed when every phase is written), each replacing the older
// file only when it closes whole: with the run's other outputs when a
// replacement set is open, or at once with `at_once` (the scenes after each
// cycle, which a viewer follows while the run goes on).
void Write_Scene_Files(Data_Model::Engine_Records& R, int phase_count, bool at_once = false);

// The structures of a phase of symmetry modes (|Jbt| 6): the single-mode or
// representation structures in the listing and their scene files, the
// final structure with propagated deviations in the listing, the summary
// and the phase's CFL file; the final positions then replace the phase's
// atom coordinates (mode_structures.cpp).
void Write_Mode_Structures(Data_Model::Engine_Records& R, int phase, int nat);

// The "<code>_ph<k>_dom<d>.vtl" scene of every domain of a magnetic phase's
// domain set (none for a TWIN set): the structure with the domain's
// rotation applied to the moments, and to the positions for MAGDOMT.
void Write_Magnetic_Domain_Files(Data_Model::Engine_Records& R, int phase);

// The profile-decomposition file of a pattern (Ipr -1) with `points`
// points: the weights of the reflections of its profile-matching phase at
// the points of their peaks (profile_decomposition.cpp).
void Write_Spr_File(Data_Model::Engine_Records& R, int pattern, int points);

// The "<code><k>.atm" file of a phase (Jdi not 0): every position its
// operators generate, in the transformed cell, kept once.
void Write_Atom_Coordinates_File(Data_Model::Engine_Records& R, int phase, int atom_offset);

// `phase_capacity` is the phase limit of the run (16).
void Final_Output(Data_Model::Engine_Records& R, int phase_capacity);

}  // namespace Final_Output
