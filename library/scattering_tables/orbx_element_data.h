// ORBX_Element_Data: the built-in element and scattering tables.
//
//   Element_Table            108 elements and species: symbol, name, Z, atomic
//                            weight, radii, atomic volume, oxidation states
//                            with ionic radii, neutron scattering length and
//                            cross-sections
//   Anomalous_Table          98 rows: f' and f'' of H..Bk and "ze" at Cr, Fe,
//                            Cu, Mo and Ag K-alpha
//   Xray_Formfactor_Table    214 four-Gaussian X-ray form-factor fits of atoms
//                            and ions, each with its atomic number
//   Magnetic_J0/J2/J4/J6_Table  fits of <j0>, <j2>, <j4>, <j6> of magnetic
//                            ions (117, 96, 96 and 38 rows)
//
// Every table is a module-level vector that is empty while the table is
// absent.  Its fill routine creates it when absent (keeping the storage when
// present) and writes every row from the compiled-in constants, so a refill
// restores any row a caller changed; its release routine frees it, and the
// next fill creates it again with the same contents.  The look-ups of the
// element table fill it themselves; the other tables are filled by their
// users.  Nothing is locked: single-threaded use only.
//
// Numbering: rows are 1-based as the suite counts them; row n of a table is
// element [n - 1] of its vector, and every row number that a routine below
// takes or returns is 1-based (0 means "no row").  Anomalous_Table row n is the
// element of atomic number n (n = 1..97); row 98 is the zero scatterer.
//
// Texts keep the blank padding of their fixed-width fields, because users
// compare whole fields: Element_Record::Symbol has 2 characters ("H ", "FE"),
// Name 12, Anomalous_Record::Symbol 2 ("h ", "fe"), Xray and magnetic labels
// 4 ("fe+3", "h   ", "MV0 ").
//
// Storage that cannot be obtained ends the program (abort); nothing else can
// fail and nothing is reported.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ORBX_Element_Data {

// ---------------------------------------------------------------- sizes
inline constexpr int Element_Table_Rows = 108;
inline constexpr int Anomalous_Table_Rows = 98;
inline constexpr int Xray_Formfactor_Table_Rows = 214;
inline constexpr int Magnetic_J0_Table_Rows = 117;
inline constexpr int Magnetic_J2_Table_Rows = 96;
inline constexpr int Magnetic_J4_Table_Rows = 96;
inline constexpr int Magnetic_J6_Table_Rows = 38;

// ---------------------------------------------------------------- element table
// One element.  0 in a numeric field (or all five slots) means "no value".
struct Element_Record {
  static constexpr std::size_t Symbol_Width = 2;
  std::string Symbol;  // upper case: "H ", "FE"
  static constexpr std::size_t Name_Width = 12;
  std::string Name;                       // blank-padded; blank when none
  int Z = 0;                              // atomic number
  float Atomic_Weight = 0.0f;             // g/mol
  float Covalent_Radius = 0.0f;           // angstrom
  float Waals_Radius = 0.0f;              // van der Waals radius, angstrom
  float Atomic_Volume = 0.0f;             // cm3/mol
  std::array<int, 5> Oxidation_States{};  // stored order; empty slots 0, at the end
  std::array<float, 5> Ionic_Radii{};     // radius of the ion in the same slot's state
  float Fermi_Length = 0.0f;              // coherent scattering length, 1e-12 cm
  float Incoherent_Cross_Section = 0.0f;  // barn
  float Absorption_Cross_Section = 0.0f;  // barn, thermal neutrons (2200 m/s)
};

// Rows 1..105: the elements of atomic number 1..105; 106 "BS" (boron-11),
// 107 "ZE" (zero scatterer), 108 "D " (deuterium).  Empty while absent.
inline std::vector<Element_Record> Element_Table;

// Creates the table when absent and writes all 108 rows.
void Fill_Element_Table();
// Releases the table; does nothing when it is absent.
void Free_Element_Table();

// Look-ups by element symbol.  Only the first two characters count (blank-
// padded when shorter), letters turned to upper case.  The covalent radius,
// neutron and ionic-radius look-ups also blank a second character outside A-Z
// ("O2", "O-" and "o" all mean O; "Fe3+" means Fe); the atomic weight and
// volume look-ups do not ("O2" finds no row there).  Each fills the table when
// it is absent and returns the field of the first row whose symbol equals the
// key, or the default when no row does: 0, or 1.4 for the covalent radius.
float Atomic_Weight_Of(std::string_view symbol);
float Atomic_Volume_Of(std::string_view symbol);
float Covalent_Radius_Of(std::string_view symbol);
float Fermi_Length_Of(std::string_view symbol);
float Incoherent_Cross_Section_Of(std::string_view symbol);
float Absorption_Cross_Section_Of(std::string_view symbol);
// Ionic radius of the element in the given oxidation state: the radius of the
// first slot whose state equals the valence, 0 when the element lists no such
// state (valence 0 included).
float Ionic_Radius_Of(std::string_view symbol, int valence);

// Element symbol of an atom label: leading blanks removed, the first two
// characters taken, a second character among "1234567890+-." blanked, then
// written as "Fe", "Ca", "O ".  `symbol` receives these two characters.  The
// overload with `atomic_number` also fills the element table when absent and
// sets the atomic number of the row whose symbol equals the key in upper
// case; when no row does (a label "Ow1", "H'", "1H" or a blank label) the
// atomic number keeps the value it had.
void Element_From_Label(std::string_view label, std::string& symbol);
void Element_From_Label(std::string_view label, std::string& symbol, int& atomic_number);

// ---------------------------------------------------------------- anomalous table
// Column order of Fprime/Fdprime: 1 Cr, 2 Fe, 3 Cu, 4 Mo, 5 Ag K-alpha (index
// k - 1 in the arrays).
struct Anomalous_Record {
  static constexpr std::size_t Symbol_Width = 2;
  std::string Symbol;              // lower case: "h ", "fe", "ze"
  std::array<float, 5> Fprime{};   // f', electrons
  std::array<float, 5> Fdprime{};  // f'', electrons, never negative
};

inline std::vector<Anomalous_Record> Anomalous_Table;

void Fill_Anomalous_Table();
void Free_Anomalous_Table();

// Row (1..98) of the first row whose symbol equals the first two characters
// of `symbol` (blank-padded) with letters A-Z turned to lower case; 0 when
// none ("cf" and heavier elements).  Reads the table as it stands: 0 while
// it is absent.
int Anomalous_Row_Of(std::string_view symbol);

// Column (1..5) chosen for a wavelength in angstrom.  First-shorter rule: the
// first of columns 1-4 whose reference wavelength (2.28962, 1.93597, 1.54051,
// 0.70926) is shorter than lambda + 0.1, else 5.  Nearest rule: the column
// whose K-alpha1 wavelength (2.28988, 1.93631, 1.54059, 0.70932, 0.55942) is
// nearest to lambda, a tie going to the earlier column.
int Anomalous_Column_First_Shorter(float lambda);
int Anomalous_Column_Nearest(float lambda);

// ---------------------------------------------------------------- X-ray form factors
// f0(s) = A[0] exp(-B[0] s^2) + ... + A[3] exp(-B[3] s^2) + C, s = sin(theta)/lambda.
struct Xray_Formfactor_Record {
  static constexpr std::size_t Label_Width = 4;
  std::string Label;         // "fe+3", "h   ", "o-2 "
  int Z = 0;                 // atomic number, 1..98
  std::array<float, 4> A{};  // a1..a4, electrons
  std::array<float, 4> B{};  // b1..b4, angstrom^2
  float C = 0.0f;            // c, electrons
};

inline std::vector<Xray_Formfactor_Record> Xray_Formfactor_Table;

void Fill_Xray_Formfactor_Table();
void Free_Xray_Formfactor_Table();

// Row (1..214) of the first entry whose 4-character label equals the key, 0
// when none.  The key is `label` with letters A-Z turned to lower case, cut or
// blank-padded to 4 characters; with `left_adjust` leading blanks are removed
// first.  Reads the table as it stands: 0 while it is absent.
int Xray_Formfactor_Row_Of(std::string_view label, bool left_adjust = false);

// f0 at s = sin(theta)/lambda (1/angstrom) of one entry.
float Xray_Formfactor(const Xray_Formfactor_Record& entry, float s);

// ---------------------------------------------------------------- magnetic form factors
// Coeff = A, a, B, b, C, c, D.
//   <j0>(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D
//   <jl>(s) = s^2 (A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D), l = 2, 4, 6
struct Magnetic_Formfactor_Record {
  static constexpr std::size_t Label_Width = 4;
  std::string Label;  // upper case: "MFE3", "FE3 ", "MV0 "
  std::array<float, 7> Coeff{};
};

inline std::vector<Magnetic_Formfactor_Record> Magnetic_J0_Table;
inline std::vector<Magnetic_Formfactor_Record> Magnetic_J2_Table;
inline std::vector<Magnetic_Formfactor_Record> Magnetic_J4_Table;
inline std::vector<Magnetic_Formfactor_Record> Magnetic_J6_Table;

// Creates each of the four tables that is absent, then writes all their rows.
void Fill_Magnetic_Formfactor_Tables();
// Releases the four magnetic tables, each only when present.
void Free_Scattering_Tables();

// Row (1..117) of the first row of Magnetic_J0_Table whose label equals the
// key exactly (case counts; the key is cut or blank-padded to 4 characters),
// 0 when none.  Reads the table as it stands: 0 while it is absent.
int Magnetic_J0_Row_Of(std::string_view key);
// Key of an atom whose form factor is refined from the four integrals: "M"
// and the first three characters of the atom name, or its first two and a
// blank when the second is a digit, in upper case ("Ho3a" -> "MHO3",
// "V3" -> "MV3 ").
std::string Mpol_Formfactor_Key(std::string_view atom_name);
// Partner rows of a Magnetic_J0_Table row: row i of Magnetic_J2_Table and
// Magnetic_J4_Table for i <= 95, row i - 57 of Magnetic_J6_Table for
// 58 <= i <= 95; 0 when the row has no partner.
int Magnetic_J2_J4_Partner_Row(int j0_row);
int Magnetic_J6_Partner_Row(int j0_row);

// <j0>(s) and <jl>(s) (l = 2, 4, 6) of one row at s = sin(theta)/lambda.
float Magnetic_J0(const Magnetic_Formfactor_Record& row, float s);
float Magnetic_Jl(const Magnetic_Formfactor_Record& row, float s);

}  // namespace ORBX_Element_Data
