// Names for the codes of the control file that the engine compares: the
// profile function (Npr), the unit of the abscissa (Uni), the background
// kind (Nba with its sign), the job type of a pattern (Job) and of a phase
// (Jbt), and the run kind (Cry).
// The fields stay the integers the control file holds (they are read,
// written back and listed as such); code compares them with these names.
#pragma once

#include <cstdlib>

#include "engine/data_model/pattern_record.h"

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
inline constexpr int Integrated_Intensities = 10;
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
inline int Background_Kind(const Pattern_Record& pr) {
  return pr.NBCKGD_Sign < 0 ? -pr.NBCKGD : pr.NBCKGD;
}

// Job: 0 X-rays, 1 neutrons (constant wavelength), 2 and 3 the same
// calculated without refinement; a negative Job is the time-of-flight
// form of the same kind.
namespace Job {
inline constexpr int Xray = 0;
inline constexpr int Neutron = 1;
inline constexpr int Xray_Calculated = 2;
inline constexpr int Neutron_Calculated = 3;
}  // namespace Job
// |Job| < 2: the pattern's observations are fitted.
inline bool Job_Refines(const Pattern_Record& pr) { return std::abs(pr.JOBTYP) < 2; }
inline bool Job_Is_Xray(const Pattern_Record& pr) {
  return pr.JOBTYP == Job::Xray || pr.JOBTYP == Job::Xray_Calculated;
}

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
inline constexpr int Monte_Carlo = 2;
inline constexpr int Simulated_Annealing = 3;
inline constexpr int Integrated_Intensities = 4;
}  // namespace Run_Kind
inline bool Least_Squares_Run(int icryg) { return std::abs(icryg) < Run_Kind::Monte_Carlo; }

}  // namespace Data_Model
