// The tables of a fixed reflection list: rotated indices and translation
// phases per operator, form factors per atom, the temperature table, and
// the record of what they were built for.
#include <algorithm>
#include <cmath>
#include <new>

#include "orbx_structure_factors.h"
#include "orbx_structure_factors_internal.h"
#include "scattering_tables/orbx_element_data.h"

namespace ORBX_Structure_Factors {

namespace ED = ORBX_Element_Data;

namespace {

// Rows x columns of zeros; false after the message when the storage cannot
// be obtained.
template <class T>
bool Shape(Column_Table<T>& t, int rows, int columns, std::string_view message) {
  try {
    // Both counts are widened before they are multiplied, so a large table does not overflow int.
    t.Values.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), T{});
  } catch (const std::bad_alloc&) {
    t = {};
    Internal::Set_Error(message);
    return false;
  }
  // The shape is recorded only once the storage exists, so the two agree after a successful call.
  t.Rows = rows;
  t.Columns = columns;
  return true;
}

bool Shape(std::vector<float>& v, int n, std::string_view message) {
  return Internal::Allocate_Zeros(v, n, message);
}

template <class T>
bool Has_Shape(const Column_Table<T>& t, int rows, int columns) {
  // The number of values is compared too, so a table whose shape and storage disagree is built
  // again.
  return t.Rows == rows && t.Columns == columns &&
         t.Values.size() == static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
}

// The tables a routine fills, given their shapes when they have others
// (a routine called on its own, or after a one-reflection set-up).
void Ensure_Form_Shapes(int atoms, int reflections) {
  // A table that already fits keeps its contents. The zeros that Setup_List_Tables put into AFP
  // therefore survive until the form table is filled, when no wavelength replaces them.
  if (!Has_Shape(AF0, atoms, reflections)) Shape(AF0, atoms, reflections, "Error on memory for AF0");
  if (static_cast<int>(AFP.size()) != atoms) Shape(AFP, atoms, "Error on memory for AFP");
  if (static_cast<int>(AFPP.size()) != atoms) Shape(AFPP, atoms, "Error on memory for AFPP");
}

// AF0 of every atom at every reflection: f(s) of its species by `factor`.
template <class Factor>
void Fill_Form_Table(const Reflection_Array& reflections, const Internal::Species_Lookup& species,
                     Factor factor) {
  const int nref = Internal::Reflection_Count(reflections);
  const int natoms = static_cast<int>(species.Entry_Of_Atom.size());
  // One value per distinct species, recomputed at each reflection. Atoms of the same species share
  // it, so the exponentials grow with the number of species and not of atoms.
  std::vector<double> f(species.Species_Entry.size());
  for (int i = 0; i < nref; ++i) {
    const float s = reflections.Ref[static_cast<std::size_t>(i)].S;
    const float s2 = s * s;
    for (std::size_t k = 0; k < f.size(); ++k) {
      // Species_Entry and Species_Of_Atom both count from 1, hence the two subtractions. If atom j
      // has species 2 and that species has entry 26, f[1] is computed from element 25 of the
      // table.
      const ED::Xray_Formfactor_Record& e =
          ED::Xray_Formfactor_Table[static_cast<std::size_t>(species.Species_Entry[k] - 1)];
      double sum = e.C;
      for (int m = 0; m < 4; ++m) sum += e.A[m] * std::exp(-static_cast<double>(e.B[m]) * s2);
      f[k] = sum;
    }
    for (int j = 0; j < natoms; ++j) {
      const int k = species.Species_Of_Atom[static_cast<std::size_t>(j)] - 1;
      // AFP is added before the factor is called, so the anomalous terms must be in place before
      // this runs. A later change of AFP does not reach AF0.
      AF0(j, i) = factor(species.Species_Entry[static_cast<std::size_t>(k)],
                         f[static_cast<std::size_t>(k)] + AFP[static_cast<std::size_t>(j)], s2);
    }
  }
}

// The start of a form table: the species of the atoms (the form-factor
// table filled by the caller) and the tables it fills, shaped.
Internal::Species_Lookup Begin_Form_Table(const Reflection_Array& reflections,
                                          const Atom_Array& atoms) {
  // The steps are ordered: the old error is cleared before shaping or the species look-up can
  // report a new one.
  Internal::Clear_Error();
  // While the owner is None, Listed_Structure_Factor refuses the tables, so a half-filled or
  // unscaled table is not used. Set_Form_Tables claims them again at its end.
  Internal::AFP_Owner = Internal::Afp_Owner::None;
  Ensure_Form_Shapes(Internal::Atom_Count(atoms), Internal::Reflection_Count(reflections));
  return Internal::Look_Up_Species(atoms);
}

void Scale(std::vector<float>& v, float factor) {
  for (float& x : v) x *= factor;
}

}  // namespace

void Setup_List_Tables(const Reflection_Array& reflections, const Atom_Array& atoms,
                       const SpaceGroup_Record& group, std::optional<std::string_view> radiation,
                       std::optional<float> wavelength, std::optional<int> unit) {
  Internal::Clear_Error();
  // Withdrawn before any work, so each early return below leaves Tables_Belong_To answering false.
  Internal::List_Tables_Source.Valid = false;
  Internal::AFP_Owner = Internal::Afp_Owner::None;
  const int natoms = Internal::Atom_Count(atoms);
  const int nref = Internal::Reflection_Count(reflections);
  const int nops = Internal::Summed_Operator_Count(group);
  // Every table is zeroed even if its shape already fits, and the first failure ends the set-up
  // with the message of that table.
  if (!Shape(AF0, natoms, nref, "Error on memory for AF0")) return;
  if (!Shape(AFP, natoms, "Error on memory for AFP")) return;
  if (!Shape(AFPP, natoms, "Error on memory for AFPP")) return;
  if (!Shape(HR, nops, nref, "Error on memory for HR")) return;
  if (!Shape(HTR, nops, nref, "Error on memory for HTR")) return;
  if (!Shape(TEMP_OCC, natoms, nref, "Error on memory for TEMP_OCC")) return;
  if (!Shape(Aj, natoms, nref, "Error in Memory for Aj(h)")) return;
  if (!Shape(Bj, natoms, nref, "Error in Memory for Bj(h)")) return;
  Set_Form_Tables(reflections, atoms, group, radiation, wavelength, unit);
  // After an error the source stays invalid, so the tables are not taken as matching any list.
  if (SF_Error_Flag) return;
  SF_Tables_Ready = true;
  // Records the key in SF_Radiation and not the caller's text, so Tables_Belong_To has to be given
  // the key in the same form.
  Internal::List_Tables_Source =
      Internal::Source_Of(reflections, atoms, group, SF_Radiation, wavelength);
}

void Setup_List_With_Temperature(const Reflection_Array& reflections, const Atom_Array& atoms,
                                 const SpaceGroup_Record& group,
                                 std::optional<std::string_view> radiation,
                                 std::optional<float> wavelength, std::optional<int> unit) {
  Setup_List_Tables(reflections, atoms, group, radiation, wavelength, unit);
  // A separate step because occupancy and Biso are not part of the recorded source. When only
  // these change, this table can be redone without the form factors.
  Set_Temperature_Table(reflections, atoms);
}

void Set_Form_Tables(const Reflection_Array& reflections, const Atom_Array& atoms,
                     const SpaceGroup_Record& group, std::optional<std::string_view> radiation,
                     std::optional<float> wavelength, std::optional<int> unit) {
  SF_Radiation = Internal::Radiation_Key(radiation);
  // Rotated indices and phases do not depend on the radiation, so they are filled before the
  // branches.
  Set_Hkl_Operator_Tables(reflections, group);
  // The lattice factor is applied once, after the form routine has filled its table. A form
  // routine called on its own leaves unscaled values, with the owner still None.
  const float factor = Internal::Centric_Lattice_Factor(group);
  if (SF_Radiation == "XRA") {
    Set_Xray_Form_Table(reflections, atoms, wavelength, unit);
    Scale(AF0.Values, factor);
    // AFP is not scaled for X-rays, since its contribution is already inside AF0.
    Scale(AFPP, factor);
  } else if (SF_Radiation == "ELE") {
    Set_Electron_Form_Table(reflections, atoms, unit);
    Scale(AF0.Values, factor);
    // With AFPP zero, the c and d totals of Reflection_Sum vanish.
    std::fill(AFPP.begin(), AFPP.end(), 0.0f);
  } else if (SF_Radiation == "NUC") {
    Set_Fermi_Lengths(atoms, unit);
    // For neutrons Listed_Structure_Factor reads AFP in place of AF0, so the factor goes there.
    Scale(AFP, factor);
  }
  // Has to come last, because Begin_Form_Table resets the owner.
  Internal::AFP_Owner = Internal::Afp_Owner::List_Tables;
}

void Set_Xray_Form_Table(const Reflection_Array& reflections, const Atom_Array& atoms,
                         std::optional<float> wavelength, std::optional<int> unit) {
  // Declared before the species look-up, which needs the filled table, and kept in scope to the
  // end because Fill_Form_Table reads its entries.
  const Internal::Table_Use table(ED::Xray_Formfactor_Table, ED::Fill_Xray_Formfactor_Table,
                                  ED::Free_Xray_Formfactor_Table);
  const Internal::Species_Lookup species = Begin_Form_Table(reflections, atoms);
  if (unit) Internal::Write_Xray_Heading(*unit);
  // Must precede Fill_Form_Table, which adds AFP into every element of AF0.
  if (wavelength)
    Internal::Set_Anomalous_Terms(atoms, *wavelength);
  else if (unit)
    Internal::Write_Missed_Lambda(*unit);
  // If a species is missing, AF0 is left unfilled and the error is set, which makes
  // Setup_List_Tables stop before it marks the tables ready.
  if (!species.Missing_Symbol.empty())
    Internal::Set_Missing_Species_Error(species);
  else
    Fill_Form_Table(reflections, species,
                    [](int, double f, float) { return static_cast<float>(f); });
  if (unit) Internal::Write_Xray_Coefficients(*unit, atoms, species);
}

void Set_Electron_Form_Table(const Reflection_Array& reflections, const Atom_Array& atoms,
                             std::optional<int> unit) {
  const Internal::Table_Use table(ED::Xray_Formfactor_Table, ED::Fill_Xray_Formfactor_Table,
                                  ED::Free_Xray_Formfactor_Table);
  const Internal::Species_Lookup species = Begin_Form_Table(reflections, atoms);
  if (unit) Internal::Write_Electron_Heading(*unit);
  if (!species.Missing_Symbol.empty()) {
    Internal::Set_Missing_Species_Error(species);
  } else {
    // The entry number is passed along because the conversion from the X-ray factor also needs Z
    // and the coefficients of the species.
    Fill_Form_Table(reflections, species, [](int entry, double f, float s2) {
      const ED::Xray_Formfactor_Record& e =
          ED::Xray_Formfactor_Table[static_cast<std::size_t>(entry - 1)];
      return Internal::Electron_Factor(static_cast<float>(e.Z), e.A, e.B, f, s2);
    });
  }
  if (unit) Internal::Write_Electron_Coefficients(*unit, atoms, species);
}

void Set_Hkl_Operator_Tables(const Reflection_Array& reflections, const SpaceGroup_Record& group) {
  const int nref = Internal::Reflection_Count(reflections);
  const int nops = Internal::Summed_Operator_Count(group);
  if (!Has_Shape(HR, nops, nref)) Shape(HR, nops, nref, "Error on memory for HR");
  if (!Has_Shape(HTR, nops, nref)) Shape(HTR, nops, nref, "Error on memory for HTR");
  // Tests the shapes again, since either allocation above may have failed. The message is already
  // set by then.
  if (!Has_Shape(HR, nops, nref) || !Has_Shape(HTR, nops, nref)) return;
  // One flag per reflection. The operator tables are filled for forbidden reflections too, and
  // Listed_Structure_Factor uses the flag to skip them.
  Internal::Forbidden_Reflections.assign(static_cast<std::size_t>(nref), 0);
  for (int i = 0; i < nref; ++i) {
    const Int3& h = reflections.Ref[static_cast<std::size_t>(i)].H;
    Internal::Forbidden_Reflections[static_cast<std::size_t>(i)] =
        Internal::Forbidden_By_Centring(h, group);
    for (int k = 0; k < nops; ++k) {
      const ORBX_Space_Groups::Symmetry_Operator& op = group.Operators[static_cast<std::size_t>(k)];
      HR(k, i) = ORBX_Hkl::Hkl_Times_Rotation_Int(h, op.Rotation);
      // Summed in double and rounded once on storing. Indices (1, 2, 3) with translation (1/2, 0,
      // 1/2) give 0.5 + 1.5 = 2. Whole cycles are kept here, as Sums_Of removes them.
      HTR(k, i) = static_cast<float>(static_cast<double>(h[0]) * op.Translation[0] +
                                     static_cast<double>(h[1]) * op.Translation[1] +
                                     static_cast<double>(h[2]) * op.Translation[2]);
    }
  }
}

// Holds the isotropic part only; an atom's betas are applied per operator in Sums_Of. Call it
// again after a change of occupancy, Biso, or the reflection list.
void Set_Temperature_Table(const Reflection_Array& reflections, const Atom_Array& atoms) {
  const int nref = Internal::Reflection_Count(reflections);
  const int natoms = Internal::Atom_Count(atoms);
  if (!Has_Shape(TEMP_OCC, natoms, nref) &&
      !Shape(TEMP_OCC, natoms, nref, "Error on memory for TEMP_OCC"))
    return;
  for (int i = 0; i < nref; ++i) {
    const float s = reflections.Ref[static_cast<std::size_t>(i)].S;
    const double s2 = static_cast<double>(s) * s;
    for (int j = 0; j < natoms; ++j) {
      const ORBX_Atoms::Atom_Record& a = atoms.atom[static_cast<std::size_t>(j)];
      // Occupancy 0.5, Biso 2 and s = 0.5 give 0.5 exp(-0.5), about 0.303.
      TEMP_OCC(j, i) = static_cast<float>(a.occ * std::exp(-a.biso * s2));
    }
  }
}

namespace Internal {

// Copies what the form and operator tables depend on. Coordinates, occupancies and thermal
// parameters are left out, so refining them does not make the tables out of date.
Table_Source Source_Of(const Reflection_Array& reflections, const Atom_Array& atoms,
                       const SpaceGroup_Record& group, const std::string& radiation,
                       std::optional<float> wavelength) {
  Table_Source t;
  t.Valid = true;
  const int nref = Reflection_Count(reflections);
  for (int i = 0; i < nref; ++i) {
    t.H.push_back(reflections.Ref[static_cast<std::size_t>(i)].H);
    t.S.push_back(reflections.Ref[static_cast<std::size_t>(i)].S);
  }
  const int natoms = Atom_Count(atoms);
  for (int j = 0; j < natoms; ++j) {
    const ORBX_Atoms::Atom_Record& a = atoms.atom[static_cast<std::size_t>(j)];
    // The bar keeps the two symbols apart; without it C with O1 and CO with 1 would give the same
    // text.
    t.Symbols.push_back(a.chem_symbol + '|' + a.scatt_symbol);
  }
  // Only the operators that are summed are kept, because only these have rows in HR and HTR.
  t.Operators.assign(group.Operators.begin(),
                     group.Operators.begin() + Summed_Operator_Count(group));
  t.Centrosymmetry_Code = group.Centrosymmetry_Code;
  t.Centring_Count = group.Centring_Count;
  t.Radiation = radiation;
  // The wavelength is dropped for the other radiations, so a change of it does not force a rebuild
  // there.
  t.Wavelength = radiation == "XRA" ? wavelength : std::nullopt;
  return t;
}

bool Tables_Belong_To(const Reflection_Array& reflections, const Atom_Array& atoms,
                      const SpaceGroup_Record& group, const std::string& radiation,
                      std::optional<float> wavelength) {
  const Table_Source& t = List_Tables_Source;
  if (!t.Valid || AFP_Owner != Afp_Owner::List_Tables || t.Radiation != radiation) return false;
  // Two absent wavelengths count as equal, an absent and a given one do not. Given values must
  // match exactly, without tolerance.
  if (radiation == "XRA" && t.Wavelength != wavelength) return false;
  const int nref = Reflection_Count(reflections);
  const int natoms = Atom_Count(atoms);
  const int nops = Summed_Operator_Count(group);
  // The counts are compared before the loops below, which index both sides by the same number.
  if (static_cast<int>(t.H.size()) != nref || static_cast<int>(t.Symbols.size()) != natoms ||
      static_cast<int>(t.Operators.size()) != nops ||
      t.Centrosymmetry_Code != group.Centrosymmetry_Code || t.Centring_Count != group.Centring_Count)
    return false;
  for (int i = 0; i < nref; ++i) {
    const ORBX_Hkl::Reflection_Sf_Record& r = reflections.Ref[static_cast<std::size_t>(i)];
    if (r.H != t.H[static_cast<std::size_t>(i)] || r.S != t.S[static_cast<std::size_t>(i)])
      return false;
  }
  for (int j = 0; j < natoms; ++j) {
    const ORBX_Atoms::Atom_Record& a = atoms.atom[static_cast<std::size_t>(j)];
    const std::string& s = t.Symbols[static_cast<std::size_t>(j)];
    // Compares the joined text in place, without building a new string. The length test comes
    // first and guarantees that the second compare starts inside the string.
    if (s.size() != a.chem_symbol.size() + 1 + a.scatt_symbol.size() ||
        s.compare(0, a.chem_symbol.size(), a.chem_symbol) != 0 ||
        s.compare(a.chem_symbol.size() + 1, std::string::npos, a.scatt_symbol) != 0)
      return false;
  }
  for (int k = 0; k < nops; ++k) {
    const auto& a = group.Operators[static_cast<std::size_t>(k)];
    const auto& b = t.Operators[static_cast<std::size_t>(k)];
    if (a.Rotation != b.Rotation || a.Translation != b.Translation) return false;
  }
  return true;
}

}  // namespace Internal

}  // namespace ORBX_Structure_Factors
