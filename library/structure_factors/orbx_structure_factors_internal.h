// What the sources of ORBX_Structure_Factors share: the species look-up,
// the anomalous terms, the listings of the coefficients, the operators and
// factors of a group, and the record of what the list tables were built
// for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orbx_structure_factors.h"

namespace ORBX_Structure_Factors::Internal {

void Set_Error(std::string_view text);
void Clear_Error();

// The use of one of the element-data tables for the length of a set-up:
// filled at the start, released at the end unless it was present before
// (another user of the program keeps it then).
class Table_Use {
 public:
  template <class Table>
  Table_Use(const Table& table, void (*fill)(), void (*release)())
      : present_before_(!table.empty()), release_(release) {
    fill();
  }
  ~Table_Use() {
    if (!present_before_) release_();
  }
  Table_Use(const Table_Use&) = delete;
  Table_Use& operator=(const Table_Use&) = delete;

 private:
  bool present_before_;
  void (*release_)();
};

// n zeros; false after the message when the storage cannot be obtained.
bool Allocate_Zeros(std::vector<float>& v, int n, std::string_view message);

// Counts that a routine may trust: natoms and NRef within their arrays,
// never below 0.
int Atom_Count(const Atom_Array& atoms);
int Reflection_Count(const Reflection_Array& reflections);

// The radiation key of a set-up: "XRA" without a text, else the text
// without leading blanks, its first three characters in upper case.
std::string Radiation_Key(std::optional<std::string_view> radiation);

// The operators summed: the reduced list, and for a centre off the origin
// (code 0) its inversion products after it.
int Summed_Operator_Count(const SpaceGroup_Record& group);
// A reflection that the lattice centring forbids (sum of exp(2 pi i h.t)
// over the centring vectors zero): its structure factor is 0, whatever
// the reduced operators sum to.
bool Forbidden_By_Centring(const Int3& h, const SpaceGroup_Record& group);
// Per reflection of the list tables, Forbidden_By_Centring.
inline std::vector<unsigned char> Forbidden_Reflections;
bool Centric(const SpaceGroup_Record& group);  // code 2: the centre at the origin
// 2 for code 2, times the number of lattice points when above 1.
float Centric_Lattice_Factor(const SpaceGroup_Record& group);

// The X-ray form-factor table entries of an atom list (the table filled).
struct Species_Lookup {
  std::vector<int> Entry_Of_Atom;    // table row, 1-based; 0 when missing
  std::vector<int> Species_Of_Atom;  // 1-based species; 0 when missing
  std::vector<int> Species_Entry;    // per species, its table row
  std::vector<int> First_Atom;       // per species, its first atom (0-based)
  std::string Missing_Symbol;        // lower-case symbol of the first missing atom
};
Species_Lookup Look_Up_Species(const Atom_Array& atoms);
// "The Species <symbol> was not found".
void Set_Missing_Species_Error(const Species_Lookup& species);

// f' and f'' of every atom's element at the anomalous table column nearest
// the wavelength into AFP and AFPP (zero for an element the table lacks).
void Set_Anomalous_Terms(const Atom_Array& atoms, float wavelength);

// Electron form factor at s^2 of an atom of atomic number z whose X-ray
// form factor there is f, a and b its Gaussian coefficients (for s = 0).
float Electron_Factor(float z, const std::array<float, 4>& a, const std::array<float, 4>& b,
                      double f, float s2);

// cos(2 pi t) and sin(2 pi t) of n values t in [-1/2, 1/2] turns, within
// 2e-7; t, c and s hold room for n rounded up to a multiple of four.
void Cos_Sin_Turns(const float* t, float* c, float* s, int n);

// Listings of the set-ups.
void Write_Xray_Heading(int unit);
void Write_Missed_Lambda(int unit);
void Write_Xray_Coefficients(int unit, const Atom_Array& atoms, const Species_Lookup& species);
void Write_Electron_Heading(int unit);
void Write_Electron_Coefficients(int unit, const Atom_Array& atoms,
                                 const Species_Lookup& species);
struct Fermi_Species {
  std::string Symbol;  // 4 characters, upper case
  float Length = 0.0f;
};
void Write_Fermi_Lengths(int unit, const std::vector<Fermi_Species>& species);

// Whose AFP and AFPP the module holds: the two families share them, each
// with its own factors, and each refuses (or rebuilds) the other's.
enum class Afp_Owner { None, One_Reflection, List_Tables };
inline Afp_Owner AFP_Owner = Afp_Owner::None;

// What the list tables were built for; Tables_Belong_To is false until a
// Setup_List_Tables succeeded, and after a one-reflection set-up replaced
// AFP and AFPP.
struct Table_Source {
  bool Valid = false;
  std::vector<Int3> H;
  std::vector<float> S;
  std::vector<std::string> Symbols;  // chemical and scattering symbols
  std::vector<ORBX_Space_Groups::Symmetry_Operator> Operators;
  int Centrosymmetry_Code = 0;
  int Centring_Count = 0;
  std::string Radiation;
  std::optional<float> Wavelength;
};
Table_Source Source_Of(const Reflection_Array& reflections, const Atom_Array& atoms,
                       const SpaceGroup_Record& group, const std::string& radiation,
                       std::optional<float> wavelength);
inline Table_Source List_Tables_Source;
// The list tables hold this list's AFP and AFPP (the owner is the list).
bool Tables_Belong_To(const Reflection_Array& reflections, const Atom_Array& atoms,
                      const SpaceGroup_Record& group, const std::string& radiation,
                      std::optional<float> wavelength);

}  // namespace ORBX_Structure_Factors::Internal
