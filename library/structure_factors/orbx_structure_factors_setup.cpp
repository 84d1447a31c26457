// The module's error state, the radiation key, the species look-up of the
// X-ray form-factor table, the anomalous terms by wavelength, the Fermi
// lengths and the set-up of the one-reflection family.
#include <algorithm>
#include <cmath>
#include <new>

#include "orbx_structure_factors.h"
#include "orbx_structure_factors_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Factors {

namespace ED = ORBX_Element_Data;
using Error = ORBX_Kit::Module_Error<SF_Error_Flag, SF_Error_Message>;

namespace Internal {

void Set_Error(std::string_view text) { Error::Set(text); }
void Clear_Error() { Error::Clear(); }

// With natoms = 12 and ten stored atoms this gives 10, and a negative count gives 0, so loops
// bounded by it stay inside the array.
int Atom_Count(const Atom_Array& atoms) {
  return std::clamp(atoms.natoms, 0, static_cast<int>(atoms.atom.size()));
}

int Reflection_Count(const Reflection_Array& reflections) {
  return std::clamp(reflections.NRef, 0, static_cast<int>(reflections.Ref.size()));
}

// Both " nuclear" and "Nuc" give NUC. Only a missing text becomes XRA; a blank one yields an empty
// key, which matches none of the three radiations.
std::string Radiation_Key(std::optional<std::string_view> radiation) {
  if (!radiation) return "XRA";
  const std::string_view text = ORBX_Kit::Trim_Left(*radiation);
  return ORBX_Text::Upper_Case_Copy(text.substr(0, Radiation_Width));
}

// Four reduced operators give 8 for code 0 but 4 for code 2, where the factor 2 of
// Centric_Lattice_Factor stands for the inversion. The length of the operator list is the upper
// bound.
int Summed_Operator_Count(const SpaceGroup_Record& group) {
  const int reduced = std::max(group.Reduced_Count, 0);
  const int n = group.Centrosymmetry_Code == 0 ? 2 * reduced : reduced;
  return std::min(n, static_cast<int>(group.Operators.size()));
}

bool Forbidden_By_Centring(const Int3& h, const SpaceGroup_Record& group) {
  // This exit matters for an empty vector list too, whose sum of 0 would otherwise mark each
  // reflection as forbidden.
  if (group.Centring_Count <= 1) return false;
  double sum = 0.0;
  for (const auto& t : group.Centring_Vectors)
    sum += std::cos(6.283185307179586 * (h[0] * static_cast<double>(t[0]) +
                                         h[1] * static_cast<double>(t[1]) +
                                         h[2] * static_cast<double>(t[2])));
  // Apart from rounding the sum is the number of vectors or 0, and 0.5 lies between. With (0,0,0)
  // and (1/2,1/2,1/2), h = (1,0,0) gives 1 - 1 = 0, forbidden, and (1,1,0) gives 2, allowed.
  return sum < 0.5;
}

bool Centric(const SpaceGroup_Record& group) { return group.Centrosymmetry_Code == 2; }

float Centric_Lattice_Factor(const SpaceGroup_Record& group) {
  float f = Centric(group) ? 2.0f : 1.0f;
  if (group.Centring_Count > 1) f *= static_cast<float>(group.Centring_Count);
  return f;
}

Species_Lookup Look_Up_Species(const Atom_Array& atoms) {
  const int n = Atom_Count(atoms);
  Species_Lookup s;
  s.Entry_Of_Atom.assign(static_cast<std::size_t>(n), 0);
  s.Species_Of_Atom.assign(static_cast<std::size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    const std::string& symbol = atoms.atom[static_cast<std::size_t>(j)].scatt_symbol;
    const int entry = ED::Xray_Formfactor_Row_Of(symbol);
    if (entry == 0) {
      // Only the first missing symbol is kept, while the loop goes on with the other atoms.
      // Padding to four characters makes the text non-empty even for a blank symbol, which matters
      // because Set_Xray_Coefficients takes an empty Missing_Symbol as success.
      if (s.Missing_Symbol.empty())
        s.Missing_Symbol = ORBX_Kit::Padded_To_Width(
            ORBX_Text::Lower_Case_Copy(ORBX_Kit::Cut_To_Width(symbol, 4)), 4);
      continue;
    }
    s.Entry_Of_Atom[static_cast<std::size_t>(j)] = entry;
    // Species are told apart by table row and numbered by first appearance: rows 8, 6, 8 give
    // Species_Entry 8, 6, species numbers 1, 2, 1 and first atoms 0, 1.
    const auto known = std::find(s.Species_Entry.begin(), s.Species_Entry.end(), entry);
    if (known == s.Species_Entry.end()) {
      s.Species_Entry.push_back(entry);
      s.First_Atom.push_back(j);
      s.Species_Of_Atom[static_cast<std::size_t>(j)] = static_cast<int>(s.Species_Entry.size());
    } else {
      s.Species_Of_Atom[static_cast<std::size_t>(j)] =
          static_cast<int>(known - s.Species_Entry.begin()) + 1;
    }
  }
  return s;
}

void Set_Missing_Species_Error(const Species_Lookup& species) {
  Set_Error("The Species " + species.Missing_Symbol + " was not found");
}

void Set_Anomalous_Terms(const Atom_Array& atoms, float wavelength) {
  const Table_Use table(ED::Anomalous_Table, ED::Fill_Anomalous_Table, ED::Free_Anomalous_Table);
  const int column = ED::Anomalous_Column_Nearest(wavelength);
  // The two vectors are not resized here, so the caller must size them first for every atom to be
  // reached.
  const int n = std::min(Atom_Count(atoms), static_cast<int>(std::min(AFP.size(), AFPP.size())));
  for (int j = 0; j < n; ++j) {
    const int row = ED::Anomalous_Row_Of(atoms.atom[static_cast<std::size_t>(j)].chem_symbol);
    // An element without a row keeps what AFP and AFPP already hold, which is 0 after
    // Scattering_Factors_Alloc has cleared them.
    if (row == 0) continue;
    const ED::Anomalous_Record& r = ED::Anomalous_Table[static_cast<std::size_t>(row - 1)];
    AFP[static_cast<std::size_t>(j)] = r.Fprime[static_cast<std::size_t>(column - 1)];
    AFPP[static_cast<std::size_t>(j)] = r.Fdprime[static_cast<std::size_t>(column - 1)];
  }
}

float Electron_Factor(float z, const std::array<float, 4>& a, const std::array<float, 4>& b,
                      double f, float s2) {
  constexpr double Mott_Bethe = 0.023934;
  // At s = 0 both z - f and s2 vanish for a neutral atom, so the quotient cannot be used. For
  // small s, exp(-b s^2) is about 1 - b s^2, which makes z - f about s^2 times the sum of a_i b_i,
  // the limit formed below.
  if (s2 > 0.0f) return static_cast<float>(Mott_Bethe * (z - f) / s2);
  // The limit s -> 0 of a neutral atom, whose Z is sum a_i + c.
  double limit = 0.0;
  for (int i = 0; i < 4; ++i) limit += static_cast<double>(a[i]) * b[i];
  return static_cast<float>(Mott_Bethe * limit);
}

bool Allocate_Zeros(std::vector<float>& v, int n, std::string_view message) {
  try {
    v.assign(static_cast<std::size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    // An empty vector fails the size tests made before the sums when there are atoms to sum.
    v.clear();
    Set_Error(message);
    return false;
  }
  return true;
}

}  // namespace Internal

void Scattering_Factors_Alloc(const Atom_Array& atoms, std::optional<std::string_view> radiation,
                              std::optional<float> wavelength, std::optional<int> unit) {
  SF_Radiation = Internal::Radiation_Key(radiation);
  Internal::Clear_Error();
  // AFP and AFPP now belong to this atom list, no longer to the list tables.
  Internal::AFP_Owner = Internal::Afp_Owner::None;
  const int n = Internal::Atom_Count(atoms);
  if (!Internal::Allocate_Zeros(AFP, n, "Error on memory for AFP")) return;
  if (!Internal::Allocate_Zeros(AFPP, n, "Error on memory for AFPP")) return;
  if (SF_Radiation == "XRA")
    Set_Xray_Coefficients(atoms, wavelength, false, unit);
  else if (SF_Radiation == "ELE")
    Set_Xray_Coefficients(atoms, std::nullopt, true, unit);
  else if (SF_Radiation == "NUC")
    Set_Fermi_Lengths(atoms, unit);
  if (!SF_Error_Flag) {
    // The list code tests this flag too, so it alone does not say which tables are ready; the
    // owner set next tells them apart.
    SF_Tables_Ready = true;
    Internal::AFP_Owner = Internal::Afp_Owner::One_Reflection;
  }
}

void Set_Xray_Coefficients(const Atom_Array& atoms, std::optional<float> wavelength,
                           bool electron, std::optional<int> unit) {
  Internal::Clear_Error();
  Internal::AFP_Owner = Internal::Afp_Owner::None;
  const Internal::Table_Use table(ED::Xray_Formfactor_Table, ED::Fill_Xray_Formfactor_Table,
                                  ED::Free_Xray_Formfactor_Table);
  const int n = Internal::Atom_Count(atoms);
  const Internal::Species_Lookup species = Internal::Look_Up_Species(atoms);
  // Zeroed before the look-up is judged, so a missing species leaves no atom pointing at
  // coefficients of an earlier list. The owner also stays None then.
  Species_Of_Atom.assign(static_cast<std::size_t>(n), 0);
  if (!species.Missing_Symbol.empty()) {
    Internal::Set_Missing_Species_Error(species);
    return;
  }
  Internal::AFP_Owner = Internal::Afp_Owner::One_Reflection;
  Species_Of_Atom = species.Species_Of_Atom;
  Num_Species = static_cast<int>(species.Species_Entry.size());
  // One entry per species: number k in Species_Of_Atom, counted from 1, is found at index k - 1.
  Coeff_A.assign(static_cast<std::size_t>(Num_Species), {});
  Coeff_B.assign(static_cast<std::size_t>(Num_Species), {});
  Coeff_C.assign(static_cast<std::size_t>(Num_Species), 0.0f);
  Coeff_Z.assign(static_cast<std::size_t>(Num_Species), 0.0f);
  for (int k = 0; k < Num_Species; ++k) {
    const ED::Xray_Formfactor_Record& e =
        ED::Xray_Formfactor_Table[static_cast<std::size_t>(species.Species_Entry[k] - 1)];
    Coeff_A[static_cast<std::size_t>(k)] = e.A;
    Coeff_B[static_cast<std::size_t>(k)] = e.B;
    Coeff_C[static_cast<std::size_t>(k)] = e.C;
    Coeff_Z[static_cast<std::size_t>(k)] = static_cast<float>(e.Z);
  }
  // Electrons need Z and the coefficients but no anomalous terms, so this path ends before AFP and
  // AFPP are sized or filled.
  if (electron) {
    if (unit) {
      Internal::Write_Electron_Heading(*unit);
      Internal::Write_Electron_Coefficients(*unit, atoms, species);
    }
    return;
  }
  if (unit) Internal::Write_Xray_Heading(*unit);
  // AFP and AFPP belong to the atom list: they are sized for it here when
  // the routine is called on its own.
  if (static_cast<int>(AFP.size()) != n) AFP.assign(static_cast<std::size_t>(n), 0.0f);
  if (static_cast<int>(AFPP.size()) != n) AFPP.assign(static_cast<std::size_t>(n), 0.0f);
  if (wavelength)
    Internal::Set_Anomalous_Terms(atoms, *wavelength);
  else if (unit)
    Internal::Write_Missed_Lambda(*unit);
  // Comes last because the table prints the AFP and AFPP values set just above.
  if (unit) Internal::Write_Xray_Coefficients(*unit, atoms, species);
}

void Set_Fermi_Lengths(const Atom_Array& atoms, std::optional<int> unit) {
  Internal::Clear_Error();
  Internal::AFP_Owner = Internal::Afp_Owner::None;
  const Internal::Table_Use table(ED::Element_Table, ED::Fill_Element_Table,
                                  ED::Free_Element_Table);
  const int n = Internal::Atom_Count(atoms);
  if (static_cast<int>(AFP.size()) != n) AFP.assign(static_cast<std::size_t>(n), 0.0f);
  std::vector<Internal::Fermi_Species> species;
  for (int j = 0; j < n; ++j) {
    // Two characters are looked up in upper case, padded to four: "Fe" and "fe3+" both become "FE"
    // and two blanks.
    const std::string symbol = ORBX_Kit::Padded_To_Width(
        ORBX_Text::Upper_Case_Copy(
            ORBX_Kit::Cut_To_Width(atoms.atom[static_cast<std::size_t>(j)].chem_symbol, 2)),
        4);
    const float b = ED::Fermi_Length_Of(symbol);
    // A length near 0 is taken as not found. The absolute value is needed because some nuclei,
    // hydrogen among them, have negative lengths. On this return the owner stays None, although
    // earlier atoms have already been written to AFP.
    if (std::abs(b) < 1.0e-4f) {
      Internal::Set_Error("The Fermi Length of Species " + symbol + " was not found");
      return;
    }
    AFP[static_cast<std::size_t>(j)] = b;
    // AFP gets a value per atom, the listing one line per symbol.
    if (std::none_of(species.begin(), species.end(),
                     [&](const Internal::Fermi_Species& s) { return s.Symbol == symbol; }))
      species.push_back({symbol, b});
  }
  Internal::AFP_Owner = Internal::Afp_Owner::One_Reflection;  // the list's set-up scales them next
  if (unit) Internal::Write_Fermi_Lengths(*unit, species);
}

}  // namespace ORBX_Structure_Factors
