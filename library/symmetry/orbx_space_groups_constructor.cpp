// ORBX_Space_Groups: the space-group record and its constructor
// Set_SpaceGroup with the special positions of the tabulated settings.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace ORBX_Space_Groups {

using namespace Internal;

void Reset_SpaceGroup_Record(SpaceGroup_Record& Group) {
  Group.Group_Number = 0;
  for (std::string* s : {&Group.HM_Symbol, &Group.Hall_Symbol, &Group.Generators_Text,
                         &Group.Crystal_System, &Group.Laue_Class, &Group.Point_Group,
                         &Group.Setting_Choice, &Group.Setting_Type, &Group.Lattice_Letter,
                         &Group.Lattice_Symbol, &Group.Centring_Text, &Group.Centrosymmetry_Text})
    s->clear();
  Group.Hexagonal_Axes = false;
  Group.Centring_Count = 0;
  Group.Centring_Vectors.clear();
  Group.Centrosymmetry_Code = 0;
  Group.Inversion_Centre = {};
  Group.Reduced_Count = 0;
  Group.Multiplicity = 0;
  Group.Generator_Count = 0;
  Group.Operators.clear();
  Group.Operator_Texts.clear();
  Group.Special_Positions.Orbit_Count = 0;
  for (Wyckoff_Orbit& o : Group.Special_Positions.Orbits) {
    o.Orbit_Multiplicity = 0;
    o.Site_Text.clear();
    o.Position_Count = 0;
    o.Reference_Text.clear();
    o.Reference_Text_Set = false;
    for (std::string& p : o.Positions)
      if (!p.empty()) p.clear();
  }
  Group.Asym_Unit = {};
  Group.Texts_Set = {};
}

namespace {

// The table searches, remembered by the text searched for: the tables never
// change once filled, and programs build the same few groups again and
// again.  At most a few thousand texts are kept.
template <int (*Search)(std::string_view)>
int Remembered_Search(std::string_view text) {
  static std::unordered_map<std::string, int> seen;
  const std::string key(text);
  if (const auto it = seen.find(key); it != seen.end()) return it->second;
  const int k = Search(text);
  if (seen.size() < 4096) seen.emplace(key, k);
  return k;
}

int Setting_By_HM_Symbol(std::string_view s) {
  return Remembered_Search<ORBX_Group_Tables::Find_Setting_By_HM_Symbol>(s);
}
int Setting_By_Hall_Symbol(std::string_view s) {
  return Remembered_Search<ORBX_Group_Tables::Find_Setting_By_Hall_Symbol>(s);
}
int Wyckoff_Row_Of_Symbol(std::string_view s) {
  return Remembered_Search<ORBX_Group_Tables::Find_Wyckoff_Row>(s);
}

constexpr std::array<std::string_view, 3> Centrosymmetry_Texts = {
    "Centric (-1 not at origin)", "Acentric", "Centric (-1 at origin)"};

// The work of one call of Set_SpaceGroup: the symbol and the mode it
// settled on, and what its builder gives besides the record.
struct Build_Work {
  std::string Mode;
  std::string Symbol;
  std::array<Int_Matrix3, Max_Working_Operators> Rotations{};
  std::array<Real_Vector3, Max_Working_Operators> Translations{};
  std::string Lattice_Symbol;
  Real_Vector3 Centre{};
};

// The record fields that every builder but the FIX list gives.
void Complete_From_Builder(SpaceGroup_Record& g, const Build_Work& work, int system, int code,
                           int lattice_index, int count, int generators) {
  const auto& c = Current_Lattice_Centring;
  Set_Text(g, Group_Text::Crystal_System,
           system >= 1 && system <= 7
               ? std::string(Crystal_System_Names[static_cast<std::size_t>(system - 1)])
               : std::string());
  Set_Text(g, Group_Text::Lattice_Letter, c.Letter);
  g.Centring_Count = c.Count;
  Set_Text(g, Group_Text::Lattice_Symbol, work.Lattice_Symbol);
  g.Centring_Vectors.assign(c.Vectors.begin(), c.Vectors.begin() + c.Count);
  Set_Text(g, Group_Text::Centring_Text,
           lattice_index >= 1 && lattice_index <= 8
               ? std::string(Centring_Texts[static_cast<std::size_t>(lattice_index - 1)])
               : std::string());
  g.Centrosymmetry_Code = code;
  Set_Text(g, Group_Text::Centrosymmetry_Text,
           code >= 0 && code <= 2
               ? std::string(Centrosymmetry_Texts[static_cast<std::size_t>(code)])
               : std::string());
  g.Inversion_Centre = work.Centre;
  g.Reduced_Count = count;
  g.Generator_Count = std::max(generators, 0);
}

// Generators of the standard settings by space-group number (H-M builds).
int Standard_Generator_Count(int number) {
  if (number <= 2) return 0;
  if (number <= 15) return 1;
  if (number <= 74) return 2;
  if (number <= 88) return 1;
  if (number <= 142) return 2;
  if (number <= 148) return 1;
  if (number <= 167) return 2;
  if (number <= 176) return 1;
  if (number <= 194) return 2;
  return 3;
}

// Reads n operator texts into the working arrays; false (with the reader's
// message) at the first text that cannot be read.
bool Read_Working_Operators(Build_Work& work, std::span<const std::string> texts, int n) {
  for (int i = 0; i < n; ++i) {
    Parse_Operator_Text(texts[static_cast<std::size_t>(i)], 1,
                        work.Rotations[static_cast<std::size_t>(i)],
                        &work.Translations[static_cast<std::size_t>(i)], true);
    if (Symmetry_Error) return false;
  }
  return true;
}

// The number of operator texts a FIX or GEN call uses, checked against the
// texts given and the working capacity; 0 with the error state set after an
// error.  GEN accepts no generators at all (the group of the identity).
int Checked_Text_Count(const std::optional<std::span<const std::string>>& texts,
                       const std::optional<int>& total, std::string_view missing,
                       bool none_allowed = false) {
  if (!texts || !total) {
    Set_Symmetry_Error(missing);
    return 0;
  }
  const int n = *total;
  if (n == 0 && none_allowed) return 0;
  if (n < 1) {
    Set_Symmetry_Error(" No operators given (the number of generators is " + std::to_string(n) +
                       ")");
    return 0;
  }
  if (n > static_cast<int>(texts->size())) {
    Set_Symmetry_Error(" The number of generators (" + std::to_string(n) +
                       ") exceeds the texts given (" + std::to_string(texts->size()) + ")");
    return 0;
  }
  if (n > Max_Working_Operators) {
    Set_Symmetry_Error(" Too many operators given: at most " +
                       std::to_string(Max_Working_Operators));
    return 0;
  }
  return n;
}

// The representative of an orbit of the Wyckoff table: its text and the
// singular map (W, w) it stands for; blank texts name no orbit.
struct Orbit_Representative {
  bool Blank = true;
  std::string Text;  // left-adjusted
  Int_Matrix3 W{};
  Real_Vector3 w{};
};

// The representatives of Wyckoff row k (1-based), read from the table's
// texts on first use.
const std::vector<Orbit_Representative>& Representatives_Of_Row(int k) {
  static std::vector<std::vector<Orbit_Representative>> rows;
  static std::vector<bool> read;
  const auto& table = ORBX_Group_Tables::Wyckoff_Table();
  const auto i = static_cast<std::size_t>(k - 1);
  if (rows.size() < table.size()) {
    rows.resize(table.size());
    read.resize(table.size(), false);
  }
  if (!read[i]) {
    const Kept_Error_State kept;  // a representative is a singular map, no operator
    const auto& row = table[i];
    for (int o = 0; o < std::min(row.Orbit_Count, Max_Wyckoff_Orbits); ++o) {
      Orbit_Representative r;
      const std::string& s = row.Representatives[static_cast<std::size_t>(o)];
      if (!Is_Blank(s)) {
        r.Blank = false;
        r.Text = std::string(Trim_Left(s));
        Parse_Operator_Text(s, 1, r.W, &r.w, false);
      }
      rows[i].push_back(std::move(r));
    }
    read[i] = true;
  }
  return rows[i];
}

// The special positions of the group's tabulated setting.
void Attach_Special_Positions(SpaceGroup_Record& g) {
  const int w = Wyckoff_Row_Of_Symbol(g.HM_Symbol);
  if (w == 0) return;
  const std::vector<Orbit_Representative>& representatives = Representatives_Of_Row(w);
  const int cosets = g.Centring_Count > 0 ? g.Multiplicity / g.Centring_Count : g.Multiplicity;
  g.Special_Positions.Orbit_Count =
      std::min(ORBX_Group_Tables::Wyckoff_Table()[static_cast<std::size_t>(w - 1)].Orbit_Count,
               Max_Wyckoff_Orbits);
  // A position is an affine map (M, f); two are the same position when their
  // matrices are equal and their constants differ by a lattice translation
  // (an integer vector or a centring vector).  Constants that are whole 24ths
  // (those of every tabulated group) are compared exactly through a key: the
  // rotation and the constant in 24ths, the smallest over the centring
  // vectors; any other constant is compared within 2e-4.
  auto in_24ths = [](const Real_Vector3& f, Int_Vector3& t) {
    t = Counts(f);
    for (std::size_t i = 0; i < 3; ++i)
      if (std::fabs(24.0f * f[i] - static_cast<float>(t[i])) > 2.4e-3f) return false;
    t = Residue(t);
    return true;
  };
  std::vector<Int_Vector3> centrings;
  bool exact = true;
  for (int L = 0; L < g.Centring_Count; ++L) {
    Int_Vector3 c{};
    exact = in_24ths(g.Centring_Vectors[static_cast<std::size_t>(L)], c) && exact;
    centrings.push_back(c);
  }
  // The key of a map, 0 when its constant is not in whole 24ths.
  auto key_of = [&](const Int_Matrix3& M, const Real_Vector3& f) -> std::uint64_t {
    Int_Vector3 t{};
    if (!exact || !in_24ths(f, t)) return 0;
    const std::uint64_t r = static_cast<std::uint64_t>(Rotation_Key(M)) << 15;
    std::uint64_t best = ~std::uint64_t{0};
    for (const Int_Vector3& c : centrings) {
      std::uint64_t k = r;
      for (std::size_t i = 0; i < 3; ++i) {
        const int x = t[i] + c[i];  // both in 0..23
        k |= static_cast<std::uint64_t>(x >= 24 ? x - 24 : x) << (10 - 5 * i);
      }
      best = std::min(best, k);
    }
    return best + 1;
  };
  struct Map {
    Int_Matrix3 M;
    Real_Vector3 f;
  };
  auto same = [&](const Map& a, const Int_Matrix3& M, const Real_Vector3& f) {
    if (a.M != M) return false;
    const Real_Vector3 d = Difference(a.f, f);
    for (int L = 0; L < g.Centring_Count; ++L)
      if (Near_Modulo_Integers(d, g.Centring_Vectors[static_cast<std::size_t>(L)])) return true;
    return false;
  };
  // The keys of the positions found, in an open-addressing table of at least
  // twice as many slots as an orbit has positions (0 marks a free slot).
  int bits = 3;
  while ((1 << bits) < 2 * cosets) ++bits;
  const std::size_t mask = (std::size_t{1} << bits) - 1;
  std::vector<std::uint64_t> keys(mask + 1);
  std::vector<Map> others;  // positions without a key
  std::vector<float> images;
  for (int o = 0; o < g.Special_Positions.Orbit_Count; ++o) {
    Wyckoff_Orbit& orbit = g.Special_Positions.Orbits[static_cast<std::size_t>(o)];
    const Orbit_Representative& rep = representatives[static_cast<std::size_t>(o)];
    if (rep.Blank) {
      orbit.Orbit_Multiplicity = 0;
      continue;
    }
    orbit.Position_Count = 1;
    orbit.Positions[0] = rep.Text;
    std::fill(keys.begin(), keys.end(), 0);
    others.clear();
    auto known = [&](const Int_Matrix3& M, const Real_Vector3& f, bool insert) {
      const std::uint64_t k = key_of(M, f);
      if (k != 0) {
        std::size_t h = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        while (keys[h] != 0) {
          if (keys[h] == k) return true;
          h = (h + 1) & mask;
        }
        if (insert) keys[h] = k;
        return false;
      }
      if (std::any_of(others.begin(), others.end(), [&](const Map& a) { return same(a, M, f); }))
        return true;
      if (insert) others.push_back({M, f});
      return false;
    };
    known(rep.W, rep.w, true);
    // The images of the representative's constant part, brought into the cell.
    images.clear();
    for (int i = 0; i < cosets; ++i) {
      const Real_Vector3 y = Apply_Symmetry_Op(g.Operators[static_cast<std::size_t>(i)], rep.w);
      images.insert(images.end(), y.begin(), y.end());
    }
    images = ORBX_Numerics::Reduce_Into_Cell(images);
    for (int i = 1; i < cosets; ++i) {
      const Int_Matrix3 M = Product(g.Operators[static_cast<std::size_t>(i)].Rotation, rep.W);
      const std::size_t b = 3 * static_cast<std::size_t>(i);
      const Real_Vector3 f = {images[b], images[b + 1], images[b + 2]};
      if (known(M, f, true)) continue;
      if (orbit.Position_Count >= Max_Orbit_Positions) {
        Set_Symmetry_Error(" More than 48 positions in a special orbit of " + g.HM_Symbol);
        return;
      }
      std::string text;
      Real_Operator_Text(Converted<float>(M), f, text);
      orbit.Positions[static_cast<std::size_t>(orbit.Position_Count++)] =
          std::string(Trim_Left(text));
    }
    orbit.Orbit_Multiplicity = g.Centring_Count * orbit.Position_Count;
  }
}

}  // namespace

void Set_SpaceGroup(std::string_view Symbol, SpaceGroup_Record& Group,
                    std::optional<std::span<const std::string>> Generators,
                    std::optional<int> Generator_Total, std::optional<std::string_view> Mode,
                    bool Use_Hall) {
  Reset_SpaceGroup_Record(Group);
  Reset_Symmetry_Error();
  Group.Asym_Unit[1] = {1.0f, 1.0f, 1.0f};
  Set_Text(Group, Group_Text::Generators_Text, "");
  ORBX_Group_Tables::Fill_SpaceGroup_Settings_Table();
  ORBX_Group_Tables::Fill_Wyckoff_Table();
  const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
  auto hall_of = [&](int k) { return table[static_cast<std::size_t>(k - 1)].Hall_Symbol; };

  // The symbol as a record field, the table searches on the fields of the
  // settings table.
  constexpr std::size_t hm_width = SpaceGroup_Record::HM_Symbol_Width;
  constexpr std::size_t table_hm_width = ORBX_Group_Tables::HM_Symbol_Width;
  constexpr std::size_t table_hall_width = ORBX_Group_Tables::Hall_Symbol_Width;
  Build_Work work;
  constexpr std::size_t mode_width = 3;
  if (Mode) work.Mode = ORBX_Text::Upper_Case_Copy(Cut_Text(Trim_Left(*Mode), mode_width));
  // H-M symbols as users and files write them ("P21/c", "P n n n:2",
  // "R -3 m:H") are read first, in the spelling of the table or with blanks
  // between their parts; Hall symbols, numbers and the lattice letter of
  // the operator modes are taken as written.
  Symbol_Reading reading;
  if (!Mode || work.Mode == "HMS" || work.Mode == "ITC") reading = Read_Symbol_Form(Symbol);
  const std::string_view symbol =
      reading.form == Symbol_Reading::Form::As_Written ? Symbol : std::string_view(reading.text);
  const bool hm_reading = reading.form == Symbol_Reading::Form::Hermann_Mauguin;
  work.Symbol = ORBX_Text::Upper_Case_Copy(Cut_Text(Trim_Left(symbol), hm_width));
  // A Hall symbol with an origin shift may run past the width of an H-M
  // symbol ("P 2ac 2ab 3 (0 -4 -3)"): the Hall reader gets all of it.
  const std::string whole_symbol = ORBX_Text::Upper_Case_Copy(Trim(symbol));
  bool symbol_from_table = false;  // the working symbol is a row's Hall symbol
  int k = 0;
  bool unmatched = false;  // the symbol matched nothing and is tried as a Hall symbol
  if (Mode) {
    if (work.Mode == "HMS") {
      k = Setting_By_HM_Symbol(Cut_Text(work.Symbol, table_hm_width));
    } else if (work.Mode == "ITC") {
      int n = 0;
      if (Format_IO::Read_List(Cut_Text(work.Symbol, table_hm_width), n) == 0)
        k = ORBX_Group_Tables::Find_Setting_By_Number(n);
      else
        k = Setting_By_HM_Symbol(Cut_Text(work.Symbol, table_hm_width));
    } else if (work.Mode == "HAL") {
      k = Setting_By_Hall_Symbol(Cut_Text(work.Symbol, table_hall_width));
    }
  } else if (hm_reading) {
    work.Mode = "HMS";  // a symbol of no tabulated setting, for the interpreter
  } else if (reading.form == Symbol_Reading::Form::Hall) {
    work.Mode = "HAL";
    k = Setting_By_Hall_Symbol(Cut_Text(work.Symbol, table_hall_width));
  } else {
    constexpr std::size_t most_numbers = 20;  // the numbers GETNUM may read off the symbol
    std::array<float, most_numbers> values{};
    std::array<int, most_numbers> integers{};
    int count = 0;
    ORBX_Text::GETNUM(work.Symbol, values, integers, count);
    if (count == 1) {
      const int n = integers[0];
      if (n < 1 || n > 230) {
        Set_Symmetry_Error(" Number of Space Group out of limits");
        return;
      }
      k = ORBX_Group_Tables::Find_Setting_By_Number(n);
      work.Symbol = hall_of(k);
      symbol_from_table = true;
      work.Mode = "HAL";
    } else {
      k = Setting_By_HM_Symbol(Cut_Text(work.Symbol, table_hm_width));
      if (k != 0) {
        work.Mode = "HMS";
        if (Use_Hall) {
          work.Mode = "HAL";
          work.Symbol = hall_of(k);
          symbol_from_table = true;
        }
        static constexpr int through_hall[] = {211, 213, 215, 375, 429, 457, 463};
        if (work.Mode == "HMS" && std::find(std::begin(through_hall), std::end(through_hall), k) !=
                                      std::end(through_hall)) {
          work.Mode = "HAL";
          work.Symbol = hall_of(k);
          symbol_from_table = true;
        }
      } else {
        k = Setting_By_Hall_Symbol(Cut_Text(work.Symbol, table_hall_width));
        work.Mode = "HAL";
        if (k == 0) {
          unmatched = true;
          if (Generators) work.Mode = "GEN";
        }
      }
    }
  }

  int system = 0, code = 1, lattice_index = 0, count = 0, generators = 0;
  work.Lattice_Symbol.clear();
  work.Centre = {0.0f, 0.0f, 0.0f};
  const std::string_view mode = work.Mode;
  if (mode == "FIX") {
    k = 0;
    const int n = Checked_Text_Count(Generators, Generator_Total,
                                     " Generators should be provided if FIX option is Used");
    // The operators are read as they stand (no generator checks): the
    // first text that cannot be read ends the call with the reader's message.
    if (n == 0 || !Read_Working_Operators(work, *Generators, n)) return;
    const char first = work.Symbol.empty() ? ' ' : work.Symbol[0];
    char letter = ' ';
    Lattice_Type_From_Operators(system, code, lattice_index, n, work.Rotations, work.Translations,
                                work.Lattice_Symbol, work.Centre, letter, first);
    if (Symmetry_Error) return;
    if (letter == ' ') {
      Set_Symmetry_Error(" Lattice Type couldn't be determined");
      return;
    }
    Set_Text(Group, Group_Text::HM_Symbol, "unknown");
    Set_Text(Group, Group_Text::Hall_Symbol, "unknown");
    Set_Text(
        Group, Group_Text::Setting_Choice,
        Cut_Text("Fixed symmetry operators (no info)", SpaceGroup_Record::Setting_Choice_Width));
    Set_Text(Group, Group_Text::Setting_Type, "Non-Conventional (user-given operators)");
    Complete_From_Builder(Group, work, system, code, Current_Lattice_Centring.Code, n, n - 1);
    // A fixed list names no crystal system (its lattice symbol still
    // carries the family letter).
    Set_Text(Group, Group_Text::Crystal_System, "");
  } else if (mode == "GEN") {
    k = 0;
    const int n =
        Checked_Text_Count(Generators, Generator_Total,
                           " Generators should be provided in GEN calling Set_SpaceGroup", true);
    if (Symmetry_Error) return;
    // Every bad generator is named, not only the first.
    if (n > 0 && !Check_Generator_Texts(*Generators, n)) return;
    Derive_Group_Symbol(*Generators, n, Group.Generators_Text);
    Group.Texts_Set.Note(Group_Text::Generators_Text);
    if (!Read_Working_Operators(work, *Generators, n)) return;
    count = n;
    std::string letter;
    Group_From_Operators(system, code, lattice_index, count, work.Rotations, work.Translations,
                         work.Lattice_Symbol, work.Centre, generators, letter);
    if (Symmetry_Error) return;
    Set_Text(Group, Group_Text::Setting_Type, "Non-Conventional (user-given operators)");
    Complete_From_Builder(Group, work, system, code, lattice_index, count, generators);
  } else if (mode == "HAL") {
    if (!symbol_from_table) work.Symbol = whole_symbol;
    Group_From_Hall(system, code, lattice_index, count, work.Rotations, work.Translations,
                    work.Lattice_Symbol, work.Centre, generators, work.Symbol);
    if (Symmetry_Error) {
      if (unmatched) {
        // The Hall reader's word for a first letter that is no lattice
        // letter means nothing to the user of a symbol.
        const std::string why = Symmetry_Error_Message == No_Lattice_Letter_Message
                                    ? std::string(
                                          " its first letter is none of the lattice letters "
                                          "P, A, B, C, I, R, F")
                                    : Symmetry_Error_Message;
        Set_Symmetry_Error(" The symbol \"" + std::string(Trim(Symbol)) +
                           "\" is neither a tabulated space-group symbol nor a Hall symbol:" + why);
      }
      return;
    }
    // A Hall symbol spelt otherwise than the table's ("P 31 2 (0 0 4)" for
    // "P 31 2c (0 0 1)") names the tabulated setting of its group.
    if (k == 0) {
      Hall_Result r;
      if (Interpret_Hall(work.Symbol, r)) k = Tabulated_Row_Of_Group(Expanded_Hall_Group(r));
    }
    if (k != 0)
      Fill_From_Setting(Group, k);
    else
      Set_Text(Group, Group_Text::Hall_Symbol, std::string(Trim_Right(work.Symbol)));
    Set_Text(Group, Group_Text::Setting_Type, "Generated from Hall symbol");
    Complete_From_Builder(Group, work, system, code, lattice_index, count, generators);
  } else if (mode == "HMS") {
    const std::size_t c = symbol.find(':');
    // A tabulated symbol is built through its Hall symbol when it carries a
    // setting choice.
    const bool through_hall = k != 0 && c != std::string_view::npos;
    if (through_hall) {
      work.Symbol = hall_of(k);
      Group_From_Hall(system, code, lattice_index, count, work.Rotations, work.Translations,
                      work.Lattice_Symbol, work.Centre, generators, work.Symbol);
    } else {
      work.Symbol = Cut_Text(c == std::string_view::npos ? symbol : symbol.substr(0, c), hm_width);
      Group_From_HM_Symbol(system, code, lattice_index, count, work.Rotations, work.Translations,
                           work.Lattice_Symbol, work.Symbol);
      generators = 0;
    }
    if (Symmetry_Error) return;
    if (k != 0)
      Fill_From_Setting(Group, k);
    else
      Set_Text(Group, Group_Text::HM_Symbol, Cut_Text(symbol, hm_width));
    int gen_count = 0;
    if (through_hall) {
      Set_Text(Group, Group_Text::Setting_Type, "Generated from Hall symbol");
      gen_count = std::max(generators, 0);
    } else {
      Set_Text(Group, Group_Text::Setting_Type, "IT (Generated from Hermann-Mauguin symbol)");
      if (k != 0) gen_count = Standard_Generator_Count(Group.Group_Number);
    }
    Complete_From_Builder(Group, work, system, code, lattice_index, count, gen_count);
  } else if (mode == "ITC") {
    std::string text;
    ORBX_Group_Tables::Lookup_Standard_Generators(work.Symbol, text);
    if (ORBX_Group_Tables::Group_Tables_Error) {
      Set_Symmetry_Error(" Problems in SpaceGroup: " + std::string(Trim(work.Symbol)) +
                         " => the HM symbol or the number is incorrect ");
      return;
    }
    std::vector<std::string> pieces;
    for (std::string_view p : ORBX_Kit::Split_At(Trim(text), ';')) pieces.emplace_back(Trim(p));
    if (static_cast<int>(pieces.size()) > Max_Working_Operators) {
      Set_Symmetry_Error(" Too many standard generators");
      return;
    }
    if (!Read_Working_Operators(work, pieces, static_cast<int>(pieces.size()))) return;
    count = static_cast<int>(pieces.size());
    std::string letter;
    Group_From_Operators(system, code, lattice_index, count, work.Rotations, work.Translations,
                         work.Lattice_Symbol, work.Centre, generators, letter);
    if (Symmetry_Error) return;
    if (k != 0) {
      // The setting whose group the generators give (origin choice 2 where
      // the tables give two origins).
      k = Matching_Setting_Row(k, count, work.Rotations, work.Translations, code, work.Centre);
      Fill_From_Setting(Group, k);
      Set_Text(Group, Group_Text::Setting_Type, "Generated from explicit IT generators");
    } else {
      // Without a tabulated setting the setting type stays unset.
      Set_Text(Group, Group_Text::HM_Symbol, Cut_Text(symbol, hm_width));
    }
    Complete_From_Builder(Group, work, system, code, lattice_index, count, generators);
  } else {
    Set_Symmetry_Error(" Problems in SpaceGroup");
    return;
  }
  if (Symmetry_Error) return;

  // Hexagonal axes, multiplicity and the complete operator list.
  const int nr = Group.Reduced_Count;
  Group.Hexagonal_Axes = Has_Hexagonal_Rotations(nr, work.Rotations);
  Hexagonal_Axes_Flag = Group.Hexagonal_Axes;
  const bool fix = mode == "FIX";
  const int factor = Group.Centrosymmetry_Code == 1 ? 1 : 2;
  Group.Multiplicity = fix ? nr : nr * Group.Centring_Count * factor;
  Group.Operators.resize(static_cast<std::size_t>(Group.Multiplicity));
  for (int j = 0; j < nr; ++j)
    Group.Operators[static_cast<std::size_t>(j)] = {work.Rotations[static_cast<std::size_t>(j)],
                                                    work.Translations[static_cast<std::size_t>(j)]};
  if (!fix) {
    // The translations of the added operators, brought into the cell at once.
    std::vector<float> t;
    t.reserve(3 * static_cast<std::size_t>(Group.Multiplicity));
    int m = nr;
    if (Group.Centrosymmetry_Code != 1) {
      const Real_Vector3 c2 =
          Group.Centrosymmetry_Code == 0
              ? Real_Vector3{2.0f * Group.Inversion_Centre[0], 2.0f * Group.Inversion_Centre[1],
                             2.0f * Group.Inversion_Centre[2]}
              : Real_Vector3{0.0f, 0.0f, 0.0f};
      for (int j = 0; j < nr; ++j) {
        const Symmetry_Operator& o = Group.Operators[static_cast<std::size_t>(j)];
        Group.Operators[static_cast<std::size_t>(m++)].Rotation = Negated(o.Rotation);
        for (std::size_t i = 0; i < 3; ++i) t.push_back(c2[i] - o.Translation[i]);
      }
      t = ORBX_Numerics::Reduce_Into_Cell(t);
      for (int j = 0; j < nr; ++j)
        for (std::size_t i = 0; i < 3; ++i)
          Group.Operators[static_cast<std::size_t>(nr + j)].Translation[i] =
              t[3 * static_cast<std::size_t>(j) + i];
    }
    const int filled = m;
    t.clear();
    for (int L = 1; L < Group.Centring_Count; ++L) {
      const Real_Vector3& c = Group.Centring_Vectors[static_cast<std::size_t>(L)];
      for (int j = 0; j < filled; ++j) {
        const Symmetry_Operator& o = Group.Operators[static_cast<std::size_t>(j)];
        Group.Operators[static_cast<std::size_t>(m++)].Rotation = o.Rotation;
        for (std::size_t i = 0; i < 3; ++i) t.push_back(c[i] + o.Translation[i]);
      }
    }
    if (!t.empty()) {
      t = ORBX_Numerics::Reduce_Into_Cell(t);
      for (int e = filled; e < m; ++e)
        for (std::size_t i = 0; i < 3; ++i)
          Group.Operators[static_cast<std::size_t>(e)].Translation[i] =
              t[3 * static_cast<std::size_t>(e - filled) + i];
    }
  }
  Group.Operator_Texts.resize(Group.Operators.size());
  for (std::size_t i = 0; i < Group.Operators.size(); ++i)
    Operator_To_Text(Group.Operators[i].Rotation, Group.Operators[i].Translation,
                     Group.Operator_Texts[i]);

  if (k == 0) {
    Point_Group_From_Operators(Group, Group.Laue_Class, Group.Point_Group);
    if (Symmetry_Error) return;
    Group.Texts_Set.Note(Group_Text::Laue_Class);
    Group.Texts_Set.Note(Group_Text::Point_Group);
  }
  if (Group.Centrosymmetry_Code == 0) {
    // The inversion: the first inversion product, or in a FIX list the
    // operator of the list that decided the centre.
    int inversion = fix ? -1 : nr;
    if (fix)
      for (int i = 0; i < nr; ++i)
        if (Is_Minus_Identity(Group.Operators[static_cast<std::size_t>(i)].Rotation)) inversion = i;
    if (inversion >= 0 && inversion < Group.Multiplicity)
      Set_Text(Group, Group_Text::Centrosymmetry_Text,
               Cut_Text(std::string(Trim_Right(Group.Centrosymmetry_Text)) + "  Gen(-1):" +
                            Group.Operator_Texts[static_cast<std::size_t>(inversion)],
                        SpaceGroup_Record::Centrosymmetry_Text_Width));
  }
  if (mode == "GEN") {
    Hall_Symbol_From_Operators(Group);
    if (Symmetry_Error) return;
  }
  if (Is_Blank(Group.HM_Symbol)) return;
  Attach_Special_Positions(Group);
  if (Symmetry_Error) return;
  // The letters after the lattice letter in lower case, within the field.
  const std::size_t n = std::min<std::size_t>(Group.HM_Symbol.size(), hm_width);
  if (n > 1)
    Group.HM_Symbol.replace(1, n - 1, ORBX_Text::Lower_Case_Copy(Group.HM_Symbol.substr(1, n - 1)));
}

}  // namespace ORBX_Space_Groups
