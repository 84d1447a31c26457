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
#pragma once

#include <array>
#include <string>

#include "engine/data_model/engine_limits.h"

namespace Final_Output {

// Fractions (per cent) and their deviations by phase 1..NPHT.
struct Fractions {
  Data_Model::Slots<float, Data_Model::NPHT> fraction{}, sigma{};
};
// r gets the pattern's reflection count (the sum over its phases).
Fractions Weight_Fractions(int pattern, int& r);

struct Phase_Agreement {
  float r_bragg = 0.0f, r_f = 0.0f, chi_sum = 0.0f, sum_iobs = 0.0f;
};
// The reflection loop of one phase in a pattern of r reflections; FOBS
// (and BSFA for phases with symmetry operators given) of its reflections
// are set.
Phase_Agreement Reflection_Agreement(int pattern, int phase, int r);

void Write_Agreement_Blocks(int pattern, const Fractions& f,
                            const Data_Model::Slots<float, Data_Model::NPHT>& r_bragg,
                            const Data_Model::Slots<float, Data_Model::NPHT>& r_f);

// The structure CIF of a pattern (every phase's block) and the
// powder-pattern CIF of its profile points and reflections.  Each file is
// written whole or not at all; a failure stops the run naming the file.
void Write_Structure_Cif(const std::string& file_name, int phase_count, int pattern);
void Write_Powder_Cif(const std::string& file_name, int pattern);
// The CIF files a run with Rpa -1 leaves (the dispatcher's CIF step).
void Write_Cif_Files(int phase_count);

// The inputs of other structure programs, of phase 1, by the pattern's Fou:
// 2 the SHELX file, 7 the Superflip and EDMA files, 3 to 6 and above 7 the
// Fourier template (structure_program_inputs.cpp).
void Write_Shelx_Ins_File(int pattern);
void Write_Fourier_Template(int pattern);
void Write_Superflip_Input(int pattern);
void Write_Edma_Input(int pattern);
void Write_Structure_Program_Inputs(int pattern);

// The CFL file of a phase (Jdi 3 or 4) and the distance, restraint and
// bond-valence calculation of the library on it (cfl_bond_valence.cpp).
void Cfl_Bond_Valence(int phase);

// `phase_capacity` is the phase limit of the run (16).
void Final_Output(int phase_capacity);

}  // namespace Final_Output
