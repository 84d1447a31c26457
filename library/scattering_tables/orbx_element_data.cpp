// ORBX_Element_Data: fill and release of the built-in tables, element
// look-ups, and the evaluation of the form-factor fits.
#include "scattering_tables/orbx_element_data.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <new>

#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace ORBX_Element_Data {

namespace {

// Constant rows, one layout per table; the .inc files hold the values.
struct Element_Constant {
  const char* Symbol;
  const char* Name;
  int Z;
  float Atomic_Weight, Covalent_Radius, Waals_Radius, Atomic_Volume;
  int Oxidation_States[5];
  float Ionic_Radii[5];
  float Fermi_Length, Incoherent_Cross_Section, Absorption_Cross_Section;
};

struct Anomalous_Constant {
  const char* Symbol;
  float Fprime[5];
  float Fdprime[5];
};

struct Xray_Constant {
  const char* Label;
  int Z;
  float A[4];
  float B[4];
  float C;
};

struct Magnetic_Constant {
  const char* Label;
  float Coeff[7];
};

#include "orbx_element_data_anomalous.inc"
#include "orbx_element_data_elements.inc"
#include "orbx_element_data_magnetic.inc"
#include "orbx_element_data_xray.inc"

static_assert(std::size(Element_Constants) == Element_Table_Rows);
static_assert(std::size(Anomalous_Constants) == Anomalous_Table_Rows);
static_assert(std::size(Xray_Constants) == Xray_Formfactor_Table_Rows);
static_assert(std::size(Magnetic_J0_Table_Constants) == Magnetic_J0_Table_Rows);
static_assert(std::size(Magnetic_J2_Table_Constants) == Magnetic_J2_Table_Rows);
static_assert(std::size(Magnetic_J4_Table_Constants) == Magnetic_J4_Table_Rows);
static_assert(std::size(Magnetic_J6_Table_Constants) == Magnetic_J6_Table_Rows);

using ORBX_Text::Lower_Case_Copy;
using ORBX_Text::Upper_Case_Copy;

Element_Record Make_Record(const Element_Constant& c) {
  return {c.Symbol,
          c.Name,
          c.Z,
          c.Atomic_Weight,
          c.Covalent_Radius,
          c.Waals_Radius,
          c.Atomic_Volume,
          std::to_array(c.Oxidation_States),
          std::to_array(c.Ionic_Radii),
          c.Fermi_Length,
          c.Incoherent_Cross_Section,
          c.Absorption_Cross_Section};
}

Anomalous_Record Make_Record(const Anomalous_Constant& c) {
  return {c.Symbol, std::to_array(c.Fprime), std::to_array(c.Fdprime)};
}

Xray_Formfactor_Record Make_Record(const Xray_Constant& c) {
  return {c.Label, c.Z, std::to_array(c.A), std::to_array(c.B), c.C};
}

Magnetic_Formfactor_Record Make_Record(const Magnetic_Constant& c) {
  return {c.Label, std::to_array(c.Coeff)};
}

// Creates `table` with N rows when it is absent (keeping its storage when it
// is present) and writes every row from the constants.
template <class Record, class Constant, std::size_t N>
void Fill_From(std::vector<Record>& table, const Constant (&rows)[N]) {
  try {
    if (table.size() != N) table.assign(N, Record{});
    for (std::size_t i = 0; i < N; ++i) table[i] = Make_Record(rows[i]);
  } catch (const std::bad_alloc&) {
    std::abort();  // no storage for a built-in table: nothing can go on
  }
}

// Returns the table's storage; an absent table stays absent.
template <class Record>
void Release(std::vector<Record>& table) {
  std::vector<Record>().swap(table);
}

// The text as a key of the width of a table's symbols or labels.
using ORBX_Kit::Padded_To_Width;

// Two-character upper-case key of the symbol look-ups; with `blank_non_letter`
// a second character outside A-Z becomes a blank.
std::string Symbol_Key(std::string_view symbol, bool blank_non_letter) {
  std::string key = Upper_Case_Copy(Padded_To_Width(symbol, Element_Record::Symbol_Width));
  if (blank_non_letter && (key[1] < 'A' || key[1] > 'Z')) key[1] = ' ';
  return key;
}

// First row whose symbol equals the key (the table is filled when absent).
const Element_Record* Find_Element(const std::string& key) {
  if (Element_Table.empty()) Fill_Element_Table();
  for (const Element_Record& row : Element_Table)
    if (row.Symbol == key) return &row;
  return nullptr;
}

// Field of the element's row, or the default when no row holds the symbol.
float Element_Field(std::string_view symbol, bool blank_non_letter, float Element_Record::*field,
                    float missing) {
  const Element_Record* row = Find_Element(Symbol_Key(symbol, blank_non_letter));
  return row ? row->*field : missing;
}

// 1-based row of the first record whose label equals the key, 0 when none.
template <class Record>
int Row_Of(const std::vector<Record>& table, std::string Record::*label, const std::string& key) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].*label == key) return static_cast<int>(i) + 1;
  return 0;
}

// Sum of the three Gaussians and the constant of a magnetic fit at s^2.
float Magnetic_Sum(const Magnetic_Formfactor_Record& row, float s2) {
  const auto& c = row.Coeff;
  return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) +
         c[6];
}

}  // namespace

// ---------------------------------------------------------------- element table
void Fill_Element_Table() { Fill_From(Element_Table, Element_Constants); }
void Free_Element_Table() { Release(Element_Table); }

float Atomic_Weight_Of(std::string_view symbol) {
  return Element_Field(symbol, false, &Element_Record::Atomic_Weight, 0.0f);
}
float Atomic_Volume_Of(std::string_view symbol) {
  return Element_Field(symbol, false, &Element_Record::Atomic_Volume, 0.0f);
}
float Covalent_Radius_Of(std::string_view symbol) {
  return Element_Field(symbol, true, &Element_Record::Covalent_Radius, 1.4f);
}
float Fermi_Length_Of(std::string_view symbol) {
  return Element_Field(symbol, true, &Element_Record::Fermi_Length, 0.0f);
}
float Incoherent_Cross_Section_Of(std::string_view symbol) {
  return Element_Field(symbol, true, &Element_Record::Incoherent_Cross_Section, 0.0f);
}
float Absorption_Cross_Section_Of(std::string_view symbol) {
  return Element_Field(symbol, true, &Element_Record::Absorption_Cross_Section, 0.0f);
}

float Ionic_Radius_Of(std::string_view symbol, int valence) {
  const Element_Record* row = Find_Element(Symbol_Key(symbol, true));
  if (!row) return 0.0f;
  for (std::size_t j = 0; j < row->Oxidation_States.size(); ++j)
    if (row->Oxidation_States[j] == valence) return row->Ionic_Radii[j];
  return 0.0f;
}

void Element_From_Label(std::string_view label, std::string& symbol) {
  std::string key = Padded_To_Width(ORBX_Kit::Trim_Left(label), Element_Record::Symbol_Width);
  if (std::string_view("1234567890+-.").find(key[1]) != std::string_view::npos) key[1] = ' ';
  symbol = Upper_Case_Copy(key.substr(0, 1)) + Lower_Case_Copy(key.substr(1));
}

void Element_From_Label(std::string_view label, std::string& symbol, int& atomic_number) {
  Element_From_Label(label, symbol);
  if (const Element_Record* row = Find_Element(Symbol_Key(symbol, false))) atomic_number = row->Z;
}

// ---------------------------------------------------------------- anomalous table
void Fill_Anomalous_Table() { Fill_From(Anomalous_Table, Anomalous_Constants); }
void Free_Anomalous_Table() { Release(Anomalous_Table); }

int Anomalous_Row_Of(std::string_view symbol) {
  return Row_Of(Anomalous_Table, &Anomalous_Record::Symbol,
                Lower_Case_Copy(Padded_To_Width(symbol, Anomalous_Record::Symbol_Width)));
}

int Anomalous_Column_First_Shorter(float lambda) {
  constexpr float reference[4] = {2.28962f, 1.93597f, 1.54051f, 0.70926f};
  for (int k = 0; k < 4; ++k)
    if (reference[k] < lambda + 0.1f) return k + 1;
  return 5;
}

int Anomalous_Column_Nearest(float lambda) {
  constexpr float k_alpha1[5] = {2.28988f, 1.93631f, 1.54059f, 0.70932f, 0.55942f};
  int best = 0;
  for (int k = 1; k < 5; ++k)
    if (std::fabs(k_alpha1[k] - lambda) < std::fabs(k_alpha1[best] - lambda)) best = k;
  return best + 1;
}

// ---------------------------------------------------------------- X-ray form factors
void Fill_Xray_Formfactor_Table() { Fill_From(Xray_Formfactor_Table, Xray_Constants); }
void Free_Xray_Formfactor_Table() { Release(Xray_Formfactor_Table); }

int Xray_Formfactor_Row_Of(std::string_view label, bool left_adjust) {
  if (left_adjust) label = ORBX_Kit::Trim_Left(label);
  return Row_Of(Xray_Formfactor_Table, &Xray_Formfactor_Record::Label,
                Lower_Case_Copy(Padded_To_Width(label, Xray_Formfactor_Record::Label_Width)));
}

float Xray_Formfactor(const Xray_Formfactor_Record& entry, float s) {
  const float s2 = s * s;
  float f = entry.C;
  for (std::size_t i = 0; i < entry.A.size(); ++i) f += entry.A[i] * std::exp(-entry.B[i] * s2);
  return f;
}

// ---------------------------------------------------------------- magnetic form factors
void Fill_Magnetic_Formfactor_Tables() {
  Fill_From(Magnetic_J0_Table, Magnetic_J0_Table_Constants);
  Fill_From(Magnetic_J2_Table, Magnetic_J2_Table_Constants);
  Fill_From(Magnetic_J4_Table, Magnetic_J4_Table_Constants);
  Fill_From(Magnetic_J6_Table, Magnetic_J6_Table_Constants);
}

void Free_Scattering_Tables() {
  Release(Magnetic_J0_Table);
  Release(Magnetic_J2_Table);
  Release(Magnetic_J4_Table);
  Release(Magnetic_J6_Table);
}

int Magnetic_J0_Row_Of(std::string_view key) {
  return Row_Of(Magnetic_J0_Table, &Magnetic_Formfactor_Record::Label,
                Padded_To_Width(key, Magnetic_Formfactor_Record::Label_Width));
}

std::string Mpol_Formfactor_Key(std::string_view atom_name) {
  // "M" and the first characters of the name make a label.
  std::string body = Padded_To_Width(atom_name, Magnetic_Formfactor_Record::Label_Width - 1);
  if (body[1] >= '0' && body[1] <= '9') body[2] = ' ';
  return Upper_Case_Copy("M" + body);
}

int Magnetic_J2_J4_Partner_Row(int j0_row) { return (j0_row >= 1 && j0_row <= 95) ? j0_row : 0; }
int Magnetic_J6_Partner_Row(int j0_row) { return (j0_row >= 58 && j0_row <= 95) ? j0_row - 57 : 0; }

float Magnetic_J0(const Magnetic_Formfactor_Record& row, float s) {
  return Magnetic_Sum(row, s * s);
}

float Magnetic_Jl(const Magnetic_Formfactor_Record& row, float s) {
  const float s2 = s * s;
  return s2 * Magnetic_Sum(row, s2);
}

}  // namespace ORBX_Element_Data
