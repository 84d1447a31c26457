// Names for the codes that the control file gives as numbers and the
// records keep as int: the profile function (NPROF, Npr), the abscissa
// unit (IXUNIT), the job (JOBTYP, Jtyp), the data format (INSTR), the
// Laue class of a phase (Laue).
// The records keep the numbers the file gave (the writer writes them back
// unchanged); code compares them with these names, never with bare numbers.
#pragma once

#include <array>

namespace Data_Model {

// The profile function of a pattern (NPROF) or of a phase in a pattern (Npr).
namespace Profile {
inline constexpr int Gaussian = 0;
inline constexpr int Lorentzian = 1;
inline constexpr int Modified_Lorentzian = 2;      // (1 + 4(sqrt 2 - 1) x)^-2
inline constexpr int Intermediate_Lorentzian = 3;  // (1 + 4(2^(2/3) - 1) x)^-1.5
inline constexpr int Tripled_Pseudo_Voigt = 4;
inline constexpr int Pseudo_Voigt = 5;
inline constexpr int Pearson_VII = 6;
inline constexpr int Tch_Pseudo_Voigt = 7;  // Thompson-Cox-Hastings, axial divergence (2theta)
inline constexpr int Numerical = 8;         // the user's table of the profile file
inline constexpr int Tof_Exponential_Pseudo_Voigt = 9;
inline constexpr int Tof_Exponential_Thermal = 10;  // as 9, with the thermal-neutron terms
inline constexpr int Split_Pseudo_Voigt = 11;
inline constexpr int Pseudo_Voigt_Axial = 12;  // pseudo-Voigt with axial-divergence asymmetry
inline constexpr int Tof_Ikeda_Carpenter = 13;
}  // namespace Profile

// The abscissa of a pattern (IXUNIT, header word Uni).
namespace X_Unit {
inline constexpr int Two_Theta = 0;
inline constexpr int Time_Of_Flight = 1;
inline constexpr int Energy = 2;       // keV
inline constexpr int Integrated = 10;  // integrated intensities (Laue, single crystal)
}  // namespace X_Unit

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
