// Every line the module lists: the coefficients of the set-ups and the
// reflection list with its structure factors.
#include <string>

#include "orbx_structure_factors.h"
#include "orbx_structure_factors_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace ORBX_Structure_Factors {

namespace ED = ORBX_Element_Data;

namespace {

void Put(int unit, std::string_view line) { File_Units::Write_Line(unit, line); }

// The padding gives each symbol the same width, so the numbers after it line up. j counts from 0
// and must lie within the list, as it is not checked here.
std::string Chemical_Symbol(const Atom_Array& atoms, int j) {
  return ORBX_Kit::Padded_To_Width(atoms.atom[static_cast<std::size_t>(j)].chem_symbol,
                                   ORBX_Atoms::Chem_Symbol_Width);
}

void Write_Species_Count(int unit, int count) {
  Put(unit, Format_IO::Write("(a,i3)", "   Number of chemically different species: ", count));
}

}  // namespace

namespace Internal {

void Write_Xray_Heading(int unit) {
  Put(unit, "");
  Put(unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  Put(unit, "  ===================================================");
  Put(unit, "");
}

// Set_Xray_Coefficients writes this between heading and table, and only when it has a unit but no
// wavelength.
void Write_Missed_Lambda(int unit) {
  Put(unit, "  Missed lambda, anomalous dipersion corrections not applied   ");
  Put(unit, "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
}

// One line per species, not per atom. The rows named in Species_Entry are read from
// Xray_Formfactor_Table, so the table must still be filled; Set_Xray_Coefficients keeps it so with
// a Table_Use that lives until the listing is done.
void Write_Xray_Coefficients(int unit, const Atom_Array& atoms, const Species_Lookup& species) {
  Put(unit, "");
  Put(unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
  Put(unit, "");
  Write_Species_Count(unit, static_cast<int>(species.Species_Entry.size()));
  Put(unit, "");
  Put(unit,
      "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      "
      "Dfp     Dfpp");
  for (std::size_t k = 0; k < species.Species_Entry.size(); ++k) {
    const ED::Xray_Formfactor_Record& e =
        ED::Xray_Formfactor_Table[static_cast<std::size_t>(species.Species_Entry[k] - 1)];
    // First_Atom counts from 0, unlike Species_Entry, so nothing is subtracted here. The anomalous
    // terms are stored per atom, and the first atom of a species speaks for the rest; a vector too
    // short for it lists 0.
    const auto first = static_cast<std::size_t>(species.First_Atom[k]);
    const float fp = first < AFP.size() ? AFP[first] : 0.0f;
    const float fpp = first < AFPP.size() ? AFPP[first] : 0.0f;
    // Eleven numbers follow the symbol: nine coefficients and two anomalous terms. Their order
    // must stay that of the column heading, and f9.5 leaves room for positive values up to
    // 999.99999.
    Put(unit, Format_IO::Write("(5x,a,11f9.5)", Chemical_Symbol(atoms, species.First_Atom[k]),
                               e.A[0], e.B[0], e.A[1], e.B[1], e.A[2], e.B[2], e.A[3], e.B[3], e.C,
                               fp, fpp));
  }
  Put(unit, "");
  Put(unit, "");
  Put(unit, "");
}

void Write_Electron_Heading(int unit) {
  Put(unit, "");
  Put(unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)");
  Put(unit, "  ==============================================================================");
  Put(unit, "");
}

// Runs like the X-ray table but reads neither AFP nor AFPP: the line ends with the atomic number,
// which the electron factor needs besides the coefficients.
void Write_Electron_Coefficients(int unit, const Atom_Array& atoms,
                                 const Species_Lookup& species) {
  Put(unit, "");
  Put(unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number ");
  Put(unit, "");
  Write_Species_Count(unit, static_cast<int>(species.Species_Entry.size()));
  Put(unit, "");
  Put(unit,
      "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       "
      "Z");
  for (std::size_t k = 0; k < species.Species_Entry.size(); ++k) {
    const ED::Xray_Formfactor_Record& e =
        ED::Xray_Formfactor_Table[static_cast<std::size_t>(species.Species_Entry[k] - 1)];
    Put(unit, Format_IO::Write("(5x,a,9f9.5,i7)", Chemical_Symbol(atoms, species.First_Atom[k]),
                               e.A[0], e.B[0], e.A[1], e.B[1], e.A[2], e.B[2], e.A[3], e.B[3], e.C,
                               e.Z));
  }
  Put(unit, "");
  Put(unit, "");
  Put(unit, "");
}

// The species come from Set_Fermi_Lengths in order of first appearance, one entry per symbol with
// its own length, so neither the atom list nor the element table is needed here.
void Write_Fermi_Lengths(int unit, const std::vector<Fermi_Species>& species) {
  Put(unit, "");
  Put(unit, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
  Put(unit, "  ===================================================");
  Put(unit, "");
  Put(unit, "  FERMI LENGTHS ");
  Write_Species_Count(unit, static_cast<int>(species.size()));
  Put(unit, "");
  Put(unit, "   Atom     Fermi Length [10^(-12) cm]");
  for (const Fermi_Species& s : species)
    Put(unit, Format_IO::Write("(5x,a,f15.6)", s.Symbol, s.Length));
  Put(unit, "");
  Put(unit, "");
  Put(unit, "");
}

}  // namespace Internal

void Write_Structure_Factors_List(int unit, const Reflection_Array& reflections,
                                  std::optional<std::string_view> radiation) {
  // The text is compared as given, without trimming and only in all upper or all lower case;
  // anything else, or no text, lists under the X-ray title.
  const std::string_view key = radiation ? radiation->substr(0, Radiation_Width) : "";
  if (radiation) {
    Put(unit, "");
    Put(unit, "");
  }
  if (key == "NUC" || key == "nuc") {
    Put(unit, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    Put(unit, "    ===================================================");
  } else if (key == "ELE" || key == "ele") {
    Put(unit, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)");
    Put(unit, "    ====================================================");
  } else {
    Put(unit, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    Put(unit, "    =================================================");
  }
  Put(unit, "");
  Put(unit,
      "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real  "
      "      F-Imag       |Fc|^2      Num");
  Put(unit, "");
  const int n = Internal::Reflection_Count(reflections);
  for (int i = 0; i < n; ++i) {
    const ORBX_Hkl::Reflection_Sf_Record& r = reflections.Ref[static_cast<std::size_t>(i)];
    // r.S is sin(theta)/lambda, so Bragg's law gives the spacing as 1/(2 s): s = 0.25 lists d = 2.
    const float d = 0.5f / r.S;  // a zero s gives asterisks
    // The three indices fill 3i4 from the single argument r.H, so the multiplicity is the value
    // for i5. The last column counts reflections from 1.
    Put(unit, Format_IO::Write("(3i4,i5,6f14.5,f14.3,i8)", r.H, r.Mult, r.S, d, r.Fc, r.Phase,
                               r.A, r.B, r.Fc * r.Fc, i + 1));
  }
}

}  // namespace ORBX_Structure_Factors
