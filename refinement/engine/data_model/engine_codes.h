// Names for the codes of the control file that the engine compares: the
// profile function (Npr), the unit of the abscissa (Uni), the background
// kind (Nba with its sign), the job type of a pattern (Job) and of a phase
// (Jbt), the run kind (Cry), the kind of an atom (N_t), the symmetry input
// (Isy), the reflection source (Irf), the resolution file (Res), the
// optional pattern lines (MORE), the geometry (Ilo), the size-strain lines
// (Str) with the size and strain models, the helix (Hel), the weights
// (Iwg), the preferred orientation (Nor), the integrated data (Itypdata),
// the centre of symmetry (Cen), the coordinate outputs (Jdi), the models of
// Laue data (Inc_Spect, Abs_Model, Det_Eff), the data format (Ins), the
// output flags (Ipr, Ls2, Prf, Fou, Rpa), the absorption correction
// (Iabscor) and the Laue class of a phase.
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

// N_t: the kind of an atom, which selects the lines that follow its codes
// line in the atom block (a negative kind reads the lines of its
// magnitude's form-factor part but not its betas).
namespace Atom_Kind {
inline constexpr int Isotropic = 0;                // Biso alone
inline constexpr int Moment = 1;                   // a magnetic moment (slots 6-12)
inline constexpr int Anisotropic = 2;              // betas (slots 13-18)
inline constexpr int Moment_Anisotropic = 3;       // a moment and betas
inline constexpr int Form_Factor = 4;              // refinable form-factor parameters
inline constexpr int Form_Factor_Anisotropic = 5;  // form factor and betas
// The set-up turns Biso into betas that keep the site symmetry.
inline constexpr int Anisotropic_From_Biso = -2;
inline constexpr int Form_Factor_Anisotropic_From_Biso = -5;
}  // namespace Atom_Kind
// An atom whose betas (slots 13-18) damp its scattering (kinds 2, 3 and 5).
constexpr bool Beta_Kind(int n_t) {
  return n_t == Atom_Kind::Anisotropic || n_t == Atom_Kind::Moment_Anisotropic ||
         n_t == Atom_Kind::Form_Factor_Anisotropic;
}
// An atom that carries a magnetic moment (kinds 1 and 3).
constexpr bool Moment_Kind(int n_t) {
  return n_t == Atom_Kind::Moment || n_t == Atom_Kind::Moment_Anisotropic;
}

// Isy: where the symmetry of a phase comes from.
namespace Symmetry_Input {
inline constexpr int Symbol = 0;            // built from the space-group symbol
inline constexpr int Operators = 1;         // operators (and magnetic matrices) in the control file
inline constexpr int Shubnikov = 2;         // magnetic operators with time reversal
inline constexpr int Basis_Functions = -2;  // magnetic structure by basis functions
// Operators read as for Operators, that the scene files give as generators.
inline constexpr int Generator_Operators = -1;
}  // namespace Symmetry_Input

// Irf: where the reflections of a phase in a pattern come from.
namespace Reflection_Source {
inline constexpr int Generated = 0;               // from the space group
inline constexpr int Generated_Satellites = -1;   // progenitors generated, satellites by k-vectors
inline constexpr int List = 1;                    // h, k, l (and m), multiplicity read from a file
inline constexpr int List_Intensities = 2;        // the list with an intensity each
inline constexpr int List_Partial_Sf = 3;         // the list with partial structure factors A, B
inline constexpr int Integrated_Intensities = 4;  // observed integrated intensities
inline constexpr int Integrated_Partial_Sf = -4;  // those with partial structure factors
}  // namespace Reflection_Source

// Res (IRESO): the kind of a pattern's instrumental resolution file; the
// widths are functions of theta (Caglioti-like) or tables against 2theta.
namespace Resolution_Kind {
inline constexpr int None = 0;                 // no resolution file
inline constexpr int Tan_Theta = 1;            // U, V, W and X, Y, Z in tan and 1/cos theta
inline constexpr int Tan_Theta_Quadratic = 2;  // the Lorentzian width quadratic in 2theta
inline constexpr int Quadratic = 3;            // both widths quadratic in 2theta (or energy)
inline constexpr int Pseudo_Voigt = -1;        // U, V, W, Eta and X of a pseudo-Voigt
inline constexpr int Width_Table = 4;          // a table of the two widths
inline constexpr int Tof_Shifts = 5;           // time of flight: Zero, Dtt1, Dtt2 refined as shifts
inline constexpr int Tof_Shifts_Linear = 6;    // the same without Dtt2
inline constexpr int Width_Asymmetry_Table = 8;  // the widths and S_L, D_L tabulated
}  // namespace Resolution_Kind

// MORE of a pattern: which optional lines its parameter block holds.
namespace Pattern_More {
inline constexpr int None = 0;
inline constexpr int Microabsorption = 1;      // the microabsorption line
inline constexpr int Background_Profiles = 2;  // the additional background profiles
inline constexpr int Both = 3;
}  // namespace Pattern_More
constexpr bool More_Microabsorption(int more) {
  return more == Pattern_More::Microabsorption || more == Pattern_More::Both;
}
constexpr bool More_Background_Profiles(int more) {
  return more == Pattern_More::Background_Profiles || more == Pattern_More::Both;
}

// Ilo (ILOR): the geometry of a pattern, which fixes its Lorentz,
// polarisation and absorption factors.
namespace Lorentz_Geometry {
inline constexpr int Bragg_Brentano = 0;  // Debye-Scherrer for neutrons
inline constexpr int No_Correction = -1;  // the profile is corrected already
inline constexpr int Flat_Plate_Psd = 1;  // a flat plate seen by a position-sensitive detector
inline constexpr int Transmission = 2;    // a flat sample in transmission
inline constexpr int Debye_Scherrer_Xray = -2;
inline constexpr int Synchrotron = 3;               // synchrotron Debye-Scherrer
inline constexpr int Transmission_Fixed_Angle = 4;  // the incidence angle in PSD
inline constexpr int Layered = 5;                   // phases in layers, each under those before
inline constexpr int Layered_Slit = 6;              // the same with the illuminated length of Sent0
}  // namespace Lorentz_Geometry

// Str of a phase: which size and strain lines its pattern blocks hold,
// beside the Size-Model and Strain-Model numbers.
namespace Microstructure {
inline constexpr int Models = 0;       // the size and strain models alone
inline constexpr int Laue_Strain = 1;  // the Laue class's strain terms (12 general with model 0)
inline constexpr int Laue_Strain_Quadratic_Size = -1;  // and the quadratic-form size
inline constexpr int Quadratic_Size = 2;               // the quadratic-form size alone
inline constexpr int Quadratic_Size_Strain = 3;        // it and twelve general strain terms
inline constexpr int Harmonic_Strain = 4;              // the strain as spherical harmonics
}  // namespace Microstructure

// Size-Model of a phase (read when Str is 1 or less, or 4): the law of its
// Lorentzian size broadening.
namespace Size_Model {
inline constexpr int None = 0;
inline constexpr int Platelet = 1;  // Y + e cos(Phi), Phi the angle of [hkl] to the axis
inline constexpr int Needle = -1;   // Y + e sin(Phi)
// 2..14: only one class of reflections is broadened.
inline constexpr int Only_00l = 2;
inline constexpr int Only_0k0 = 3;
inline constexpr int Only_h00 = 4;
inline constexpr int Only_hk0 = 5;
inline constexpr int Only_h0l = 6;
inline constexpr int Only_0kl = 7;
inline constexpr int Only_Satellites = 8;
inline constexpr int Only_Odd_H_Odd_K = 9;
inline constexpr int Only_h0l_Even_Sum = 10;  // h0l with h + l even
inline constexpr int Only_H_Not_K = 11;
inline constexpr int Only_Odd_H = 12;
inline constexpr int Only_Even_H_Odd_K = 13;
inline constexpr int Only_Odd_L_Not_Even_Hk = 14;  // l odd, h and k not both even
inline constexpr int Mixed_Parity = -14;           // all but h, k, l of one parity
// -2..-9: that many hkl conditions, each with its own size parameter.
inline constexpr int Conditions_Fewest = -2;
inline constexpr int Conditions_Most = -9;
// 15..22: symmetrised harmonics of a Laue class.
inline constexpr int Harmonics_Monoclinic = 15;     // 2/m, b unique
inline constexpr int Harmonics_Trigonal_High = 16;  // -3m, hexagonal axes
inline constexpr int Harmonics_Cubic = 17;
inline constexpr int Harmonics_Orthorhombic = 18;
inline constexpr int Harmonics_Hexagonal = 19;
inline constexpr int Harmonics_Trigonal_Low = 20;  // -3, hexagonal axes
inline constexpr int Harmonics_Tetragonal = 21;
inline constexpr int Harmonics_Triclinic = 22;
inline constexpr int Quadratic_Form = 30;  // the six terms of the quadratic form
}  // namespace Size_Model
// The models of selective conditions (-9..-2) and of harmonics (15..22).
constexpr bool Size_Conditions(int model) {
  return model <= Size_Model::Conditions_Fewest && model >= Size_Model::Conditions_Most;
}
constexpr bool Size_Harmonics(int model) {
  return model >= Size_Model::Harmonics_Monoclinic && model <= Size_Model::Harmonics_Triclinic;
}

// Strain-Model of a phase: with Str 0 one of the fixed laws below; with Str
// 1, -1 and 4 the Laue class of the anisotropic terms (Laue_Class numbers,
// and Monoclinic_C), 0 being the twelve general terms.
namespace Strain_Model {
inline constexpr int None = 0;  // Str 0: no strain model; else the general terms
// |h^2 - k^2|: an orthorhombic strain of a tetragonal cell.
inline constexpr int Tetragonal_Orthorhombic = 1;
inline constexpr int Along_A = 2;
inline constexpr int Along_110 = 3;            // of a P112/m cell
inline constexpr int Along_110_And_1m10 = 4;   // the same with [1,-1,0]
inline constexpr int Along_A_B = 5;            // orthorhombic, with corr(a, b)
inline constexpr int Along_A_B_C = 6;          // orthorhombic, fixed correlations
inline constexpr int Uniaxial = 7;             // along Strain_Axis
inline constexpr int Hexagonal_Spreads = 8;    // spreads of A, C and their correlation
inline constexpr int LaNi5 = 9;                // four terms of hexagonal intermetallics
inline constexpr int Orthogonal_Spreads = 10;  // spreads of A, B, C and correlations
inline constexpr int Monoclinic_Spreads = 11;  // the same with D hk (001 the twofold axis)
// Str not 0: 2/m with c unique (Laue_Class::Monoclinic has b unique).
inline constexpr int Monoclinic_C = -2;
}  // namespace Strain_Model
// The laws above Hexagonal_Spreads read five further terms (slots 21-25).
constexpr bool Strain_Further_Terms(int model) { return model > Strain_Model::Hexagonal_Spreads; }

// Hel of a magnetic phase (its More line): how a helical structure is
// described.
namespace Helix_Kind {
inline constexpr int None = 0;
inline constexpr int Fourier_Orthogonal = 1;  // S = 1/2 (m1 u + i m2 v) with u.v = 0 imposed
inline constexpr int Real_Space = 2;          // Mr, Mi, Chi, Phi, Theta and a phase per atom
}  // namespace Helix_Kind

// Iwg (IWGT): the weights of a pattern's observations; the integrated
// intensities read the same codes in their own way.
namespace Weight_Scheme {
inline constexpr int Conventional = 0;        // 1 / variance of the observation
inline constexpr int Maximum_Likelihood = 1;  // integrated: one weight, the mean variance
inline constexpr int Unit = 2;                // integrated: the modified weights
inline constexpr int User_Coefficients = 3;   // the variance widened by the coefficients of WGHT
}  // namespace Weight_Scheme

// Nor (NORI): the preferred-orientation function of a pattern.
namespace Orientation_Model {
inline constexpr int Rietveld_Toraya = 0;
inline constexpr int March_Dollase = 1;
inline constexpr int Multi_Axial_March_Dollase = 2;
inline constexpr int Multi_Axial_Wright = 3;  // March-Dollase-Wright, integrated in steps
}  // namespace Orientation_Model

// Itypdata of an intensity file (itypd of the phase in the pattern): what
// the observations are.
namespace Intensity_Data {
inline constexpr int F_Squared = 0;        // F^2 and its sigma
inline constexpr int F = 1;                // F and its sigma, turned into F^2
inline constexpr int Flipping_Ratios = 2;  // R = I+ / I-
}  // namespace Intensity_Data

// Cen of a phase: whether its operators leave out a centre of symmetry at
// the origin (the set-up takes a centre off the origin as acentric).
namespace Centrosymmetry {
inline constexpr int Acentric = 1;
inline constexpr int Centric = 2;  // the centre at the origin, -x, -y, -z not listed
}  // namespace Centrosymmetry

// Jdi of a phase (its More line): what is made of its refined coordinates
// besides the listing.
namespace Coordinate_Output {
inline constexpr int None = 0;
inline constexpr int Atom_File = 1;                  // the file of atom coordinates
inline constexpr int Atom_File_Moments = -1;         // the same with the moments' lines
inline constexpr int Multiple_Cell = 2;              // a supercell: (a', b', c') = (a, b, c) M
inline constexpr int Multiple_Cell_Transposed = -2;  // (a', b', c')t = M (a, b, c)t
inline constexpr int Bond_Valence_Restraints = 3;    // the bond-valence file, with distances
inline constexpr int Bond_Valence = 4;               // the bond-valence file alone
}  // namespace Coordinate_Output

// The models of Laue and single-crystal data sets: the incident spectrum
// (Inc_Spect), the absorption (Abs_Model) and the detector efficiency
// (Det_Eff); 0 is none for each.
namespace Spectrum_Model {
inline constexpr int None = 0;
inline constexpr int Chebyshev = 1;       // a Chebyshev series in the wavelength
inline constexpr int Histogram_File = 2;  // fixed, from the histogram file
// 3 or more: that many histogram points in the control file.
}  // namespace Spectrum_Model
namespace Absorption_Model {
inline constexpr int None = 0;
inline constexpr int Exponential_Chebyshev = 1;  // an exponential with Chebyshev terms
inline constexpr int Pseudo_Spherical = 2;
}  // namespace Absorption_Model
namespace Efficiency_Model {
inline constexpr int None = 0;
inline constexpr int Twelve_Coefficients = 1;
}  // namespace Efficiency_Model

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

// The output flags of a pattern (the line "Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins
// Hkl Fou Ana") and the run's Rpa.
// Ipr (IOT): what is made of the pattern's points at the end of the run.
namespace Point_Output {
inline constexpr int None = 0;
inline constexpr int Listing_Table = 1;        // observed and calculated points in the listing
inline constexpr int Phase_Contributions = 2;  // each phase's share of the points (.sub files)
inline constexpr int Phase_Contributions_Background = 3;  // the same with the background added
// The profile decomposition (.spr), whose clusters a global search also
// takes as its observations: named by the control-file code, or by the
// name that the control file gives.
inline constexpr int Decomposition = -1;
inline constexpr int Decomposition_Named = -2;
}  // namespace Point_Output
constexpr bool Decomposition_Clusters(int iot) {
  return iot == Point_Output::Decomposition || iot == Point_Output::Decomposition_Named;
}

// Ls2 (LST2): the points listed, or the pattern shown after each cycle.
namespace Cycle_Output {
inline constexpr int None = 0;
inline constexpr int Corrected_Points = 1;  // the corrected data in the listing
inline constexpr int Plot = 4;              // the pattern redrawn after each cycle
inline constexpr int Plot_Stop_File = -4;   // the same, reading the stop-request file
inline constexpr int Scene_Files = 5;       // a scene file of each phase per cycle
inline constexpr int Annealing_Movie = 6;   // the configurations of an annealing run (.snl)
}  // namespace Cycle_Output

// Prf (PL_PRF): the profile file for the plotter, or other pattern files.
namespace Profile_File {
inline constexpr int None = 0;
inline constexpr int Column_Blocks = 1;  // made Tabbed_Reflections when the step varies
inline constexpr int Igor = 2;
inline constexpr int Tabbed = 3;               // the points, then a line per reflection
inline constexpr int Tabbed_Reflections = -3;  // the reflections on the points' lines
inline constexpr int Pl_Free = 4;              // .pl1/.pl2 files, list-directed
inline constexpr int Pl = 5;
inline constexpr int Pl_Alt = 6;
inline constexpr int Grace = 7;
}  // namespace Profile_File

// Fou (JFOU): the structure-factor file, which also asks for the phases of
// the structure factors.  A negative value is a variant of its layout: for
// 1 and 2 the observed moduli drawn from the calculated ones through the
// profile's share, for 6 the calculated parts; -3 and -4 write as 3 and 4.
namespace Fourier_Output {
inline constexpr int None = 0;
inline constexpr int Cambridge = 1;
inline constexpr int Shelx = 2;
inline constexpr int Fourier = 3;
// Fo, Fc and the phase in degrees; flipping ratios also give the
// magnetisation density.
inline constexpr int Density_Maps = 4;
inline constexpr int Merged = 5;           // the Fourier file with its equivalents merged
inline constexpr int Observed_Parts = 6;   // the real and imaginary parts of Fo
inline constexpr int Charge_Flipping = 7;  // Fo lines without phase headers, with their inputs
}  // namespace Fourier_Output

// Rpa (JCIL) of the run: the parameter file and the other run files.
namespace Parameter_Output {
inline constexpr int Sequential_New = -3;  // a new .seq summary (then Sequential)
inline constexpr int Sequential = -2;      // a block appended to the .seq summary
inline constexpr int Cif = -1;             // the CIF files, with the phases of F
inline constexpr int None = 0;
inline constexpr int Rpa = 1;            // the refined parameters (.rpa)
inline constexpr int Rpa_Extracted = 2;  // and the extracted intensities (.sav)
}  // namespace Parameter_Output
// The run writes the .rpa file (Rpa 1 or more).
constexpr bool Rpa_File(int jcil) { return jcil >= Parameter_Output::Rpa; }

// Iabscor of a pattern: the absorption correction (the reader makes it
// Transmission or Cylinder_Hewat from the geometry, Cylinder_Lobanov when
// muR is negative).
namespace Absorption_Correction {
inline constexpr int None = 0;
inline constexpr int Transmission = 1;      // a flat plate in transmission (time of flight: a slab)
inline constexpr int Cylinder_Hewat = 2;    // Debye-Scherrer cylinder, Hewat's formula
inline constexpr int Exponential = 3;       // time of flight: exp(-a1 x)
inline constexpr int Cylinder_Lobanov = 4;  // Lobanov and alte da Veiga's formula
}  // namespace Absorption_Correction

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
