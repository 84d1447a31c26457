// Names for the codes of the control file that the engine compares: the
// profile function (Npr), the unit of the abscissa (Uni), the background
// kind (Nba with its sign), the job type of a pattern (Job) and of a phase
// (Jbt), the run kind (Cry), the data format (Ins) and the Laue class of a
// phase.
// The codes of one pattern's record (Background_Kind, Job_Refines, ...) are
// read beside the record, in pattern_record.h, so that a change of a record
// recompiles only what uses it.
// The fields stay the integers the control file holds (they are read,
// written back and listed as such); code compares them with these names.
#pragma once

#include <array>
#include <cstdlib>


namespace Data_Model {

// Npr: the profile function of a phase in a pattern.
namespace Profile {
inline constexpr int Gaussian = 0;
inline constexpr int Lorentzian = 1;
inline constexpr int Modified_Lorentzian_1 = 2;  // squared Lorentzian
inline constexpr int Modified_Lorentzian_2 = 3;  // Lorentzian to the power 3/2
inline constexpr int Triple_Pseudo_Voigt = 4;    // a pseudo-Voigt with two side peaks
inline constexpr int Pseudo_Voigt = 5;
inline constexpr int Pearson_Vii = 6;
inline constexpr int Tch_Pseudo_Voigt = 7;          // Thompson-Cox-Hastings, with axial divergence
inline constexpr int Numerical = 8;                 // tabulated (the profile file)
inline constexpr int Tof_Btb_Gauss = 9;             // back-to-back exponentials times a Gaussian
inline constexpr int Tof_Btb_Gauss_Crossover = 10;  // the same with an epithermal/thermal crossover
inline constexpr int Split_Pseudo_Voigt = 11;
inline constexpr int Asymmetric_Pseudo_Voigt = 12;  // with the axial divergence of S_L and D_L
inline constexpr int Tof_Btb_Pseudo_Voigt = 13;  // back-to-back exponentials times a pseudo-Voigt
inline constexpr int Last = 13;
}  // namespace Profile

// Uni: the abscissa of a pattern.
namespace X_Unit {
inline constexpr int Two_Theta = 0;
inline constexpr int Time_Of_Flight = 1;
inline constexpr int Energy = 2;
inline constexpr int Q = 3;                        // 4 pi sin(theta) / lambda
inline constexpr int Inverse_D = 4;                // 1/d
inline constexpr int Integrated_Intensities = 10;  // Laue and single-crystal data
}  // namespace X_Unit

// Nba with its sign (NBCKGD holds the magnitude, NBCKGD_Sign the sign):
// the analytic kinds are 0 and the negative values; a positive Nba above 1
// interpolates between that many points.
namespace Background {
inline constexpr int Polynomial = 0;         // sixth degree about Bkpos
inline constexpr int Debye_Polynomial = -1;  // Debye-like terms beside the polynomial
inline constexpr int Fourier_Filtered = -2;
inline constexpr int Polynomial_12 = -3;  // twelve terms
inline constexpr int Cosine_Series = -4;  // 12/18-term cosine Fourier series
inline constexpr int Chebyshev = -5;      // 24 Chebyshev polynomials
inline constexpr int From_File = 1;       // read from a file, not refined by points
}  // namespace Background

// The job of a pattern (JOBTYP) or of a phase in a pattern (Jtyp).
namespace Job_Type {
inline constexpr int Xray = 0;
inline constexpr int Neutron = 1;              // constant wavelength
inline constexpr int Neutron_Tof = -1;         // time of flight
inline constexpr int Xray_Calculation = 2;     // a pattern calculated, not refined
inline constexpr int Neutron_Calculation = 3;  // constant wavelength
inline constexpr int Neutron_Tof_Calculation = -3;
inline constexpr int Electron = 4;               // |JOBTYP| 4: electron diffraction
inline constexpr int Electron_Calculation = -4;  // its structure factors calculated
}  // namespace Job_Type
// The radiation of a job code (JOBTYP, or Jtyp of a phase in a pattern).
constexpr bool Xray_Job(int job) {
  return job == Job_Type::Xray || job == Job_Type::Xray_Calculation;
}
constexpr bool Neutron_Job(int job) {
  return job == Job_Type::Neutron || job == Job_Type::Neutron_Calculation;
}
constexpr bool Electron_Job(int job) {
  return job == Job_Type::Electron || job == Job_Type::Electron_Calculation;
}

// Calc_Mode: how the cycles compute a phase in a pattern (0..8, by its
// radiation and its job) and a pattern (the mode shared by all its phases,
// or General; plus Pseudo_Voigt_Offset when every phase of the pattern has
// the Thompson-Cox-Hastings pseudo-Voigt).
namespace Calculation_Mode {
inline constexpr int General = 0;
inline constexpr int Neutrons_Nuclear = 1;
inline constexpr int Neutrons_Magnetic = 2;
inline constexpr int Neutrons_Microstructure = 3;
inline constexpr int Neutrons_Rigid_Body = 4;
inline constexpr int Xrays = 5;
inline constexpr int Xrays_Microstructure = 6;
inline constexpr int Xrays_Rigid_Body = 7;
inline constexpr int Profile_Matching = 8;
inline constexpr int Pseudo_Voigt_Offset = 10;
inline constexpr int Last = Pseudo_Voigt_Offset + Profile_Matching;
}  // namespace Calculation_Mode

// Jbt: what a phase is and how its intensities are made (a negative Jbt
// is the same kind with other output).
namespace Phase_Job {
inline constexpr int Crystal_Structure = 0;
inline constexpr int Magnetic = 1;
inline constexpr int Profile_Matching_Scale = 2;        // profile matching, constant scale
inline constexpr int Profile_Matching_Intensities = 3;  // profile matching, constant intensities
inline constexpr int Rigid_Body = 4;
inline constexpr int Magnetic_Spherical = 5;  // moments in spherical components
inline constexpr int Symmetry_Modes = 6;      // positions from symmetry-mode amplitudes
inline constexpr int Nuclear_Magnetic = 10;
inline constexpr int Displacement_Modes = 15;
}  // namespace Phase_Job

// Cry: |ICRYG| below 2 is a least-squares (or calculation) run; 2 a Monte
// Carlo or grid search, 3 simulated annealing; 4 also calculates
// integrated intensities.
namespace Run_Kind {
inline constexpr int Pattern_Refinement = 0;  // of the patterns' profiles
inline constexpr int Integrated_Data = 1;     // of integrated intensities (single-crystal data)
inline constexpr int Grid_Search = -2;        // the grid search for a starting configuration
inline constexpr int Monte_Carlo = 2;
inline constexpr int Simulated_Annealing = 3;
inline constexpr int Integrated_Intensities = 4;
}  // namespace Run_Kind
inline bool Least_Squares_Run(int icryg) { return std::abs(icryg) < Run_Kind::Monte_Carlo; }

// The format of a pattern's data file (INSTR, header word Ins), by the
// reader that takes it.
namespace Data_Format {
inline constexpr int Free_Format = 0;
inline constexpr int Counter_Qa7 = 1;
inline constexpr int Counter_Qb3 = 2;
inline constexpr int Counter_Psd = 3;
inline constexpr int Synchrotron_Scan = 4;    // one scan
inline constexpr int Synchrotron_Scans = -4;  // several scans
inline constexpr int Two_Axis_General = 5;
inline constexpr int Summed_Counters = 6;
inline constexpr int Triplets = 7;
inline constexpr int Dmc = 8;
inline constexpr int Uxd = 9;
inline constexpr int Xy_Sigma = 10;
inline constexpr int Variable_Time = 11;  // and -11
inline constexpr int Gsas = 12;
inline constexpr int Panalytical = 13;
inline constexpr int Multi_Bank_Tof = 14;  // and -14
}  // namespace Data_Format

// The Laue class of a phase (Phase_Record::Laue), numbered as the symmetry
// library numbers them (ORBX_Space_Groups::Laue_Class_Number).
namespace Laue_Class {
inline constexpr int Triclinic = 1;          // -1
inline constexpr int Monoclinic = 2;         // 2/m
inline constexpr int Orthorhombic = 3;       // mmm
inline constexpr int Tetragonal_Low = 4;     // 4/m
inline constexpr int Tetragonal_High = 5;    // 4/mmm
inline constexpr int Rhombohedral_Low = 6;   // -3 R (rhombohedral axes)
inline constexpr int Rhombohedral_High = 7;  // -3m R
inline constexpr int Trigonal_Low = 8;       // -3 (hexagonal axes)
inline constexpr int Trigonal_3m1 = 9;       // -3m1
inline constexpr int Trigonal_31m = 10;      // -31m
inline constexpr int Hexagonal_Low = 11;     // 6/m
inline constexpr int Hexagonal_High = 12;    // 6/mmm
inline constexpr int Cubic_Low = 13;         // m-3
inline constexpr int Cubic_High = 14;        // m-3m
inline constexpr int Last = Cubic_High;
}  // namespace Laue_Class

// The cell that a Laue class fixes: the one table that the cell set-up,
// the broadening and the results read.
enum class Laue_Lattice {
  None,  // no class (0, or a number outside 1..14)
  Triclinic,
  Monoclinic,
  Orthorhombic,
  Tetragonal,
  Rhombohedral,  // a = b = c, alpha = beta = gamma (classes 6, 7)
  Hexagonal,     // a = b, gamma = 120 (classes 8..12, trigonal on hexagonal axes too)
  Cubic,
};

inline constexpr std::array<Laue_Lattice, Laue_Class::Last + 1> Laue_Lattice_Table = {
    Laue_Lattice::None,         Laue_Lattice::Triclinic,    Laue_Lattice::Monoclinic,
    Laue_Lattice::Orthorhombic, Laue_Lattice::Tetragonal,   Laue_Lattice::Tetragonal,
    Laue_Lattice::Rhombohedral, Laue_Lattice::Rhombohedral, Laue_Lattice::Hexagonal,
    Laue_Lattice::Hexagonal,    Laue_Lattice::Hexagonal,    Laue_Lattice::Hexagonal,
    Laue_Lattice::Hexagonal,    Laue_Lattice::Cubic,        Laue_Lattice::Cubic};

// The lattice of a class number; None outside the table.
constexpr Laue_Lattice Lattice_Of_Laue(int laue) {
  return laue >= 0 && laue <= Laue_Class::Last ? Laue_Lattice_Table[laue] : Laue_Lattice::None;
}
// Hexagonal axes: the trigonal and hexagonal classes 8..12.
constexpr bool Hexagonal_Axes(int laue) { return Lattice_Of_Laue(laue) == Laue_Lattice::Hexagonal; }
// A threefold or sixfold axis: the rhombohedral, trigonal and hexagonal
// classes 6..12.
constexpr bool Three_Or_Sixfold(int laue) {
  return Lattice_Of_Laue(laue) == Laue_Lattice::Rhombohedral || Hexagonal_Axes(laue);
}

}  // namespace Data_Model
