// ORBX_Group_Tables: the built-in space-group tables (see the header).
#include "symmetry/orbx_group_tables.h"

#include "text_math/kit_error.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace ORBX_Group_Tables {

namespace {

// ------------------------------------------------------------------ constant rows
struct Setting_Constant {
  int number;
  const char* hm;
  const char* hall;
  int laue;
  int pg;
  int asu[6];
  const char* note;
};

constexpr Setting_Constant Settings_Constants[] = {
#include "orbx_group_tables_settings.inc"
};
static_assert(std::size(Settings_Constants) == SpaceGroup_Settings_Count);

constexpr const char* Generator_Constants[] = {
#include "orbx_group_tables_generators.inc"
};
static_assert(std::size(Generator_Constants) == Space_Group_Types);

struct Equivalence_Constant {
  const char* schoenflies;
  const char* ml;
  const char* ko;
  const char* bc;
  const char* za;
};

constexpr Equivalence_Constant Equivalence_Constants[] = {
#include "orbx_group_tables_equivalences.inc"
};
static_assert(std::size(Equivalence_Constants) == Space_Group_Types);

struct Wyckoff_Constant {
  const char* symbol;
  int count;
  const char* reps[Wyckoff_Slots];
};

constexpr Wyckoff_Constant Wyckoff_Constants[] = {
#include "orbx_group_tables_wyckoff.inc"
};
static_assert(std::size(Wyckoff_Constants) == Wyckoff_Table_Count);

// ------------------------------------------------------------------ module state
// A table is built while its vector holds rows (a built table is never empty).
std::vector<SpaceGroup_Setting> Settings_Rows;
std::vector<Setting_Equivalence> Equivalence_Rows;
std::vector<Wyckoff_Table_Row> Wyckoff_Rows;

std::array<std::string, Space_Group_Types> Generator_Rows;
bool Generators_Filled = false;

constexpr std::string_view Generator_Error_Text =
    " Error in the symbol or number of the space group";

// ------------------------------------------------------------------ text helpers
// Symbols and numbers typed by users: a tab counts as a blank.
constexpr std::string_view Blanks = ORBX_Kit::Spaces_And_Tabs;
using ORBX_Kit::Trim;
using ORBX_Kit::Trim_Left;
using ORBX_Kit::Trim_Right;

using ORBX_Text::Upper_Case_Copy;

// True when `text` with a-z turned to A-Z equals `upper_key` (already in upper
// case): a case-blind comparison without an upper-case copy of the text.
bool Equal_In_Upper_Case(std::string_view upper_key, std::string_view text) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return upper_key.size() == text.size() &&
         std::equal(upper_key.begin(), upper_key.end(), text.begin(),
                    [&](char k, char t) { return k == upper(t); });
}

// Free-format read of one integer: leading blanks skipped, an optional sign and
// a run of digits ended by a blank, a comma, a slash or the end of the text.
// Returns false when the first item is not such an integer.  Values too large
// for an int saturate (they lie outside every valid range anyway).
bool Read_Integer(std::string_view s, long long& value) {
  s = Trim_Left(s, Blanks);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const std::size_t first_digit = i;
  long long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (v < 1000000000000LL) v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (i == first_digit) return false;
  if (i < s.size() && !(Blanks.find(s[i]) != std::string_view::npos || s[i] == ',' || s[i] == '/'))
    return false;
  value = negative ? -v : v;
  return true;
}

using Error = ORBX_Kit::Module_Error<Group_Tables_Error, Group_Tables_Error_Message>;

void Set_Generator_Error() { Error::Set(Generator_Error_Text); }

// Rows of the tables built from their constants.
SpaceGroup_Setting Make_Row(const Setting_Constant& c) {
  return {c.number, c.hm, c.hall, c.laue, c.pg, std::to_array(c.asu), c.note};
}

Setting_Equivalence Make_Row(const Equivalence_Constant& c) {
  return {c.schoenflies, c.ml, c.ko, c.bc, c.za};
}

Wyckoff_Table_Row Make_Row(const Wyckoff_Constant& c) {
  Wyckoff_Table_Row row;
  row.Setting_Symbol = c.symbol;
  row.Orbit_Count = c.count;
  for (int k = 0; k < c.count; ++k) row.Representatives[k] = c.reps[k];
  return row;
}

// Builds a table from its constants unless it is built.
template <typename Row, typename Constant, std::size_t N>
void Fill_Once(std::vector<Row>& rows, const Constant (&constants)[N]) {
  if (!rows.empty()) return;
  rows.reserve(N);
  for (const Constant& c : constants) rows.push_back(Make_Row(c));
}

// Frees a table's storage; nothing when it is not built.
template <typename Row>
void Release(std::vector<Row>& rows) {
  std::vector<Row>().swap(rows);
}

// 1-based position of the first settings row that satisfies `match`, or 0.
template <typename Match>
int First_Setting(Match match) {
  Fill_SpaceGroup_Settings_Table();
  for (std::size_t k = 0; k < Settings_Rows.size(); ++k)
    if (match(Settings_Rows[k])) return static_cast<int>(k) + 1;
  return 0;
}

}  // namespace

// ================================================================== settings table
void Fill_SpaceGroup_Settings_Table() { Fill_Once(Settings_Rows, Settings_Constants); }

void Remove_SpaceGroup_Settings_Table() { Release(Settings_Rows); }

bool SpaceGroup_Settings_Table_Allocated() { return !Settings_Rows.empty(); }

const std::vector<SpaceGroup_Setting>& SpaceGroup_Settings_Table() { return Settings_Rows; }

int Find_Setting_By_Number(int number) {
  if (number < 1 || number > Space_Group_Types) return 0;
  return First_Setting([&](const SpaceGroup_Setting& s) { return s.SG_Number == number; });
}

int Find_Setting_By_HM_Symbol(std::string_view symbol) {
  const std::string work = Upper_Case_Copy(ORBX_Kit::Field_Text(symbol, HM_Symbol_Width, Blanks));
  if (work.empty()) return 0;
  return First_Setting([&](const SpaceGroup_Setting& s) { return s.HM_Symbol == work; });
}

int Find_Setting_By_Hall_Symbol(std::string_view symbol) {
  const std::string work = Upper_Case_Copy(ORBX_Kit::Field_Text(symbol, Hall_Symbol_Width, Blanks));
  if (work.empty()) return 0;
  return First_Setting(
      [&](const SpaceGroup_Setting& s) { return Equal_In_Upper_Case(work, s.Hall_Symbol); });
}

int Find_Setting_By_Composed_Hall(std::string_view hall) {
  const std::string_view work = Trim_Right(hall, Blanks);
  if (work.empty()) return 0;
  return First_Setting([&](const SpaceGroup_Setting& s) { return s.Hall_Symbol == work; });
}

// ================================================================== generators
void Reset_Group_Tables_Error() { Error::Clear(); }

void Fill_Standard_Generators_Table() {
  for (int n = 0; n < Space_Group_Types; ++n) Generator_Rows[n] = Generator_Constants[n];
  Generators_Filled = true;
}

bool Generators_Table_Filled() { return Generators_Filled; }

const std::array<std::string, Space_Group_Types>& Standard_Generators_Table() {
  return Generator_Rows;
}

void Lookup_Standard_Generators(std::string_view text, std::string& generators) {
  Group_Tables_Error = false;
  if (!Generators_Filled) Fill_Standard_Generators_Table();

  // Characters 12 on of a row: the operator list with its leading blank.
  auto operators_of = [](const std::string& row) {
    return std::string(Trim_Right(std::string_view(row).substr(11), Blanks));
  };

  long long number = 0;
  if (Read_Integer(text, number)) {
    if (number < 1 || number > Space_Group_Types) {
      generators = operators_of(Generator_Rows[0]);  // " x,y,z"
      Set_Generator_Error();
      return;
    }
    generators = operators_of(Generator_Rows[number - 1]);
    return;
  }

  // The symbol as the table writes it: no leading blank, nothing but blanks
  // after it.
  const std::string wanted = Upper_Case_Copy(Trim_Right(text, " "));
  if (!wanted.empty()) {
    for (const std::string& row : Generator_Rows) {
      if (Equal_In_Upper_Case(wanted, Trim(std::string_view(row).substr(0, 10), Blanks))) {
        generators = operators_of(row);
        return;
      }
    }
  }
  Set_Generator_Error();
}

// ================================================================== equivalences
void Fill_Setting_Equivalence_Table() { Fill_Once(Equivalence_Rows, Equivalence_Constants); }

void Remove_Setting_Equivalence_Table() { Release(Equivalence_Rows); }

bool Setting_Equivalence_Table_Allocated() { return !Equivalence_Rows.empty(); }

const std::vector<Setting_Equivalence>& Setting_Equivalence_Table() { return Equivalence_Rows; }

// ================================================================== Wyckoff table
void Fill_Wyckoff_Table() { Fill_Once(Wyckoff_Rows, Wyckoff_Constants); }

void Remove_Wyckoff_Table() { Release(Wyckoff_Rows); }

bool Wyckoff_Table_Allocated() { return !Wyckoff_Rows.empty(); }

const std::vector<Wyckoff_Table_Row>& Wyckoff_Table() { return Wyckoff_Rows; }

namespace {

int Wyckoff_Row_Of(std::string_view symbol) {
  for (std::size_t k = 0; k < Wyckoff_Rows.size(); ++k)
    if (Wyckoff_Rows[k].Setting_Symbol == symbol) return static_cast<int>(k) + 1;
  return 0;
}

}  // namespace

int Find_Wyckoff_Row(std::string_view symbol) {
  Fill_SpaceGroup_Settings_Table();
  Fill_Wyckoff_Table();
  // The symbol as the rows write it: another spelling of the same setting
  // (a full monoclinic symbol, a cubic one without its bar) has no row.
  const std::string_view key = Trim_Right(ORBX_Kit::Cut_To_Width(symbol, HM_Symbol_Width), " ");
  if (Trim_Left(key, " ").empty()) return 0;
  return Wyckoff_Row_Of(key);
}

}  // namespace ORBX_Group_Tables
