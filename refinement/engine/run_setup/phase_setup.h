// The phase side of the run set-up: what Setup_Run_Conditions does for
// each phase after the patterns are ready, and the steps after the phase
// loop that list the limits, the varied parameters and the calculation
// modes.
//
// The order of the steps belongs to the driver of the set-up; it calls the
// step entry points below in this order:
//
//   for each phase k:
//     Phase_Heading_Lines(k)              heading, per-pattern model lines,
//                                         domains, profile-matching check
//     Phase_Symmetry_And_Counts(k)        data heading, counts, symmetry
//                                         (also into the symmetry file)
//     Phase_Atom_Setup(k)                 atom lines by phase kind, ATZ, cell
//                                         content and density (nothing for a
//                                         phase without an atom part)
//     for each pattern p of k:
//       Phase_Pattern_Profiles(k, p)      cell volume, cylinder absorption of
//                                         time of flight, profile parameters
//                                         and codewords, size, strain and shift
//                                         models, Laue class, cell metrics
//                                         and local axes (first pattern),
//                                         working matrices
//     Phase_Vectors_And_Constraints(k)    propagation vectors, soft constraints
//     for each pattern p of k:
//       Phase_Reflections_And_Factors(k, p)  reflections, plot range,
//                                         scattering factors, multiplicities
//                                         (with the reflection list)
//   Codes_Decoded_Again()                 false: the set-up ends here
//   Parameter_Limits_Listing()
//   Global_Optimisation_Settings()
//   Varied_Parameters_Listing()
//   Final_Checks()                      holes, zero counts, capacity, scale
//                                       estimate, calculation modes
//
// Everything goes to the listing (unit 7), the main facts to the summary
// (unit 8), the symmetry blocks to the symmetry file (unit 3) when Sym
// (JSY) is 1.  Stops raise the run's fault (Run_Services::Fatal_Stop).
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Run_Setup {

// The routines that take records R work on those; their forms without R
// work on the process's records (Data_Model::Records()).

// ---- steps of the phase loop and after it -----------------------------------
void Phase_Heading_Lines(Data_Model::Engine_Records& R, int phase);
void Phase_Heading_Lines(int phase);
void Phase_Symmetry_And_Counts(Data_Model::Engine_Records& R, int phase);
void Phase_Symmetry_And_Counts(int phase);
void Phase_Atom_Setup(Data_Model::Engine_Records& R, int phase);
void Phase_Atom_Setup(int phase);
void Phase_Pattern_Profiles(Data_Model::Engine_Records& R, int phase, int pattern);
void Phase_Pattern_Profiles(int phase, int pattern);
// A phase whose profile function or job type has no peak laws for its
// data (time-of-flight, energy-dispersive, or a time-of-flight shape on a
// constant-wavelength pattern) stops the set-up, naming phase and value
// (the step before Phase_Pattern_Profiles).
void Refuse_Phase_Without_Laws(Data_Model::Engine_Records& R, int phase, int pattern);
void Phase_Vectors_And_Constraints(Data_Model::Engine_Records& R, int phase);
void Phase_Vectors_And_Constraints(int phase);
void Phase_Reflections_And_Factors(Data_Model::Engine_Records& R, int phase, int pattern);
void Phase_Reflections_And_Factors(int phase, int pattern);
bool Codes_Decoded_Again(Data_Model::Engine_Records& R);
bool Codes_Decoded_Again();
void Parameter_Limits_Listing(Data_Model::Engine_Records& R);
void Parameter_Limits_Listing();
void Global_Optimisation_Settings(Data_Model::Engine_Records& R);
void Global_Optimisation_Settings();
void Varied_Parameters_Listing(Data_Model::Engine_Records& R);
void Varied_Parameters_Listing();
void Final_Checks(Data_Model::Engine_Records& R);
void Final_Checks();

// The first scale estimate g(k) of the integrated-intensity phases of
// a pattern (intensities simulated with the starting model against the
// observed ones), which the final checks apply where it is far from 1.  The
// simulation belongs to the single-crystal intensity cycles, which the
// engine does not have yet: while the source is empty no estimate is made
// and the starting scale factors and moments stay as given.  The source is
// given the set-up's records.
using Scale_Estimate = std::function<void(Data_Model::Engine_Records& R, int pattern,
                                          std::array<float, Data_Model::NPHT>& g)>;
Scale_Estimate& Scale_Estimate_Source();

// ---- the report routines the steps are made of ---------------------------------

// The symmetry block of a phase on `unit`: the group from its symbol (Isy
// 0) or the operators of the control file, one line per operator with its
// magnetic or displacement matrices or basis functions.  Sets Laue and Cen
// of the phase (symbol case) and the run's hexagonal-axes flag.  An
// unknown symbol stops the program.
void Write_Phase_Symmetry(Data_Model::Engine_Records& R, int phase, int unit);
void Write_Phase_Symmetry(int phase, int unit);

// The codewords of the profile parameters of a phase in a pattern.  Also
// clamps limited symmetry-mode amplitudes into their interval.
void Write_Profile_Codewords(Data_Model::Engine_Records& R, int phase, int pattern);
void Write_Profile_Codewords(int phase, int pattern);

// Fixed descriptions of the size and strain models (nothing for a number
// that names no model).
void Write_Size_Model_Text(int model);
void Write_Strain_Model_Text(int model);
// Description of an hkl-dependent shift model ("Sorry" for an unknown one).
void Write_Shift_Model_Text(int model);

// The rotation to the local Cartesian axes of a multipolar atom from an
// atom-information line "a b label1 label2 label3 label4": axis a along
// label1 -> label2, axis 6 - a - b normal to that and label3 -> label4.
// An unusable line (axis numbers, a label of no atom of the phase, a
// degenerate frame) leaves the unit matrix and a warning in the listing.
using Matrix3 = std::array<std::array<float, 3>, 3>;
using Vector3 = std::array<float, 3>;
void Local_Axes_From_Atoms(Data_Model::Engine_Records& R, int atoms_before, int phase,
                           std::string_view line, Matrix3& matrix);
void Local_Axes_From_Atoms(int atoms_before, int phase, std::string_view line, Matrix3& matrix);

// The limits of refined cell parameters (angstrom, degrees) turned into
// limits of the reciprocal metric coefficients the refinement varies, and
// the cell bounds of each phase for the control-file writer.  `found`:
// some limited parameter is a cell parameter.
void Convert_Cell_Limits(Data_Model::Engine_Records& R, bool& found);
void Convert_Cell_Limits(bool& found);

// Right-handed orthonormal frame from u and v: u normalised, w normal to
// both, v in their plane; flag 1 (and w = u x v unnormalised) when the
// inputs are degenerate.
void Orthonormal_Frame(Vector3& u, Vector3& v, Vector3& w, int& flag);

// The radiation line of a phase's data in a pattern, by the phase's Jtyp
// there (X-rays, neutrons, neutron time of flight, electrons; none for
// other values), to the listing and the summary; the heading writes it
// when that Jtyp is not the pattern's.
void Write_Radiation_Line(Data_Model::Engine_Records& R, int phase, int pattern);
void Write_Radiation_Line(int phase, int pattern);

// Stand-alone forms of blocks the steps also write in place.
void Write_Calculation_Modes(Data_Model::Engine_Records& R);
void Write_Calculation_Modes();
void Write_Rigid_Body_Heading(int phase);
void Write_Conical_Magnetic_Notes(int phase);

// The reflection list of a phase for a pattern (heading every 60
// reflections of the pattern's list).
void Write_Reflection_List(Data_Model::Engine_Records& R, int phase, int pattern);
void Write_Reflection_List(int phase, int pattern);

// The cell content of a phase: the occupation scale, the molar mass W of
// the cell, the calculated ATZ and the density in g/cm3 (1.66058 W / V).
struct Cell_Content {
  float scale = 0.0f;
  double mean_occupation = 0.0;
  float cell_mass = 0.0f;
  float atz = 0.0f;
  float density = 0.0f;
};
// From the atoms' site multiplicities and occupation numbers (set by the
// atom listing) and the phase's cell volume; changes nothing.
Cell_Content Compute_Cell_Content(Data_Model::Engine_Records& R, int phase);
Cell_Content Compute_Cell_Content(int phase);

// Names of the calculation modes 0..18 (15 characters, blank-padded).
std::string_view Calculation_Mode_Name(int mode);

}  // namespace Run_Setup
