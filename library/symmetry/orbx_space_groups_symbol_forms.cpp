// ORBX_Space_Groups: space-group symbols as users, files and other
// programs write them, read in front of the table search and the
// Hermann-Mauguin interpreter.
//
// The settings table spells its symbols one way: upper case, one blank
// between the parts of a symbol, origin choice 2 and hexagonal axes without
// a suffix, ":1" and ":R" for the others.  Symbols arrive as "P21/c",
// "Fd-3m", "P4_2/mnm", "P n n n:2", "F d -3 m :2", "R -3 m:H" or "C m c e".
// Each is compared with the table with its blanks and underscores removed
// and its suffix taken apart; a symbol the table does not hold is read, when
// it is written without blanks, by the grammar of the Hermann-Mauguin parts
// into a symbol with blanks for the interpreter.
//
// Where the references disagree, the table's convention holds: a symbol
// without a suffix names origin choice 2 and hexagonal axes, as the
// blank-separated form always has (cctbx reads "Fd-3m" so; gemmi takes origin
// choice 1).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "symmetry/orbx_group_tables.h"

namespace ORBX_Space_Groups {

using namespace Internal;

namespace {

// A symbol in upper case without blanks and without the underscores of
// screw axes written as subscripts ("P4_2/mnm").
std::string Compact_Key(std::string_view s) {
  std::string k;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '_') k += Upper(c);
  return k;
}

// The base of a symbol and its suffix: the text before and after the first
// ":", each trimmed ("F d -3 m :2" is "F d -3 m" and "2").
struct Split_Symbol {
  std::string base;
  std::string suffix;
};
Split_Symbol Split_Suffix(std::string_view s) {
  const std::size_t c = s.find(':');
  if (c == std::string_view::npos) return {std::string(Trim(s)), ""};
  std::string suffix;
  for (char x : Trim(s.substr(c + 1))) suffix += Upper(x);
  return {std::string(Trim(s.substr(0, c))), suffix};
}

// The settings table by compact key: for each row its key and its own
// suffix ("1", "R" or none).
struct Row_Key {
  std::string base;
  std::string suffix;
};
const std::vector<Row_Key>& Row_Keys() {
  static const std::vector<Row_Key> keys = [] {
    ORBX_Group_Tables::Fill_SpaceGroup_Settings_Table();
    std::vector<Row_Key> k;
    for (const auto& row : ORBX_Group_Tables::SpaceGroup_Settings_Table()) {
      const Split_Symbol s = Split_Suffix(row.HM_Symbol);
      k.push_back({Compact_Key(s.base), s.suffix});
    }
    return k;
  }();
  return keys;
}

// The first row (1-based) whose key is base and whose suffix is the one
// given; 0 for none.
int Row_With(std::string_view base, std::string_view suffix) {
  const std::vector<Row_Key>& keys = Row_Keys();
  for (std::size_t k = 0; k < keys.size(); ++k)
    if (keys[k].base == base && keys[k].suffix == suffix) return static_cast<int>(k) + 1;
  return 0;
}

// The row a compact key and a suffix name.  "2" and "H" name the row
// without a suffix, and only for a symbol tabulated with the other choice
// (":1", ":R"); any other suffix must be the row's own.
int Row_Of(std::string_view key, std::string_view suffix) {
  if (suffix.empty()) return Row_With(key, "");
  if (suffix == "2") return Row_With(key, "1") != 0 ? Row_With(key, "") : 0;
  if (suffix == "H") return Row_With(key, "R") != 0 ? Row_With(key, "") : 0;
  return Row_With(key, suffix);
}

// The row that spellings of one group name: the first found, when every
// row found holds the same group; 0 for none (or for rows of different
// groups).
int Row_Of_Spellings(const std::vector<std::string>& spellings, std::string_view suffix) {
  const auto& groups = Tabulated_Groups();
  int found = 0;
  for (const std::string& c : spellings) {
    const int k = Row_Of(c, suffix);
    if (k == 0) continue;
    if (found == 0)
      found = k;
    else if (groups[static_cast<std::size_t>(k - 1)] != groups[static_cast<std::size_t>(found - 1)])
      return 0;
  }
  return found;
}

// The row of a key that may hold the double glide e of newer symbols
// ("C m c e" for "C m c a"): e stands for either of its two glides, so each
// e is tried as a, b and c; the rows found must all be the same group.  No
// symbol has more than one e plane in each of its three directions.
int Row_With_Glide_E(const std::string& key, std::string_view suffix) {
  constexpr std::size_t most_e_planes = 3;
  if (std::count(key.begin(), key.end(), 'E') > static_cast<long>(most_e_planes)) return 0;
  std::vector<std::string> candidates = {key};
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] != 'E' || i == 0) continue;
    std::vector<std::string> next;
    for (const std::string& c : candidates)
      for (char g : {'A', 'B', 'C'}) {
        std::string s = c;
        s[i] = g;
        next.push_back(s);
      }
    candidates = std::move(next);
  }
  if (candidates.size() == 1) return 0;
  return Row_Of_Spellings(candidates, suffix);
}

// ------------------------------------------------------------------ compact symbols
// The readings of a compact symbol after its lattice letter by the grammar
// of the parts of a Hermann-Mauguin symbol: each part an axis (1, 2, 3, 4,
// 6, with a screw digit below its order), a rotoinversion (-1, -3, -4, -6),
// an axis of order 2, 4 or 6 over a plane ("21/c", "4/n"), or a plane
// (a, b, c, d, e, m, n); one to three parts.
constexpr std::string_view Plane_Letters = "ABCDEMN";

bool Is_Axis_Digit(char c) { return c == '1' || c == '2' || c == '3' || c == '4' || c == '6'; }

void Read_Parts(std::string_view rest, std::vector<std::string>& parts,
                std::vector<std::vector<std::string>>& readings) {
  if (rest.empty()) {
    if (!parts.empty()) readings.push_back(parts);
    return;
  }
  if (parts.size() == 3) return;
  auto take = [&](std::size_t n) {
    parts.emplace_back(rest.substr(0, n));
    Read_Parts(rest.substr(n), parts, readings);
    parts.pop_back();
  };
  const char c = rest[0];
  if (Plane_Letters.find(c) != std::string_view::npos) {
    take(1);
    return;
  }
  if (c == '-') {
    if (rest.size() > 1 && (rest[1] == '1' || rest[1] == '3' || rest[1] == '4' || rest[1] == '6'))
      take(2);
    return;
  }
  if (!Is_Axis_Digit(c)) return;
  const int order = c - '0';
  // The axis alone, with a screw digit, and either over a plane.
  std::vector<std::size_t> axes = {1};
  if (rest.size() > 1 && rest[1] >= '1' && rest[1] - '0' < order) axes.push_back(2);
  for (std::size_t n : axes) {
    take(n);
    if (order != 1 && order != 3 && rest.size() > n + 1 && rest[n] == '/' &&
        Plane_Letters.find(rest[n + 1]) != std::string_view::npos)
      take(n + 2);
  }
}

// A reading of the parts as a symbol of the Tables has one part, three, or
// two of a cubic group (the second a three-fold axis: "P 2 3", "P m -3").
bool Well_Formed(const std::vector<std::string>& parts) {
  return parts.size() == 1 || parts.size() == 3 ||
         (parts.size() == 2 && (parts[1] == "3" || parts[1] == "-3"));
}

// The symbol with blanks between its parts, when the compact key reads one
// way only, or one way only as a symbol of the Tables ("C21" is C 21, not
// C 2 1; "A211" is A 2 1 1); empty otherwise.
std::string Spaced_Reading(const std::string& key) {
  if (key.size() < 2 || std::string_view("PABCFIR").find(key[0]) == std::string_view::npos)
    return "";
  std::vector<std::string> parts;
  std::vector<std::vector<std::string>> readings;
  Read_Parts(std::string_view(key).substr(1), parts, readings);
  if (readings.size() > 1) {
    std::erase_if(readings, [](const std::vector<std::string>& r) { return !Well_Formed(r); });
  }
  if (readings.size() != 1) return "";
  std::string s(1, key[0]);
  for (const std::string& p : readings[0]) s += " " + p;
  return s;
}

// The row of an orthorhombic symbol spelt with other planes than the
// table's where the lattice centring makes them the same operations: normal
// to the centring's own axis (a for A, b for B, c for C, every axis for F)
// the centring vector lies in the plane, so m and n are one plane there, and
// so are the glides along the two axes of the plane ("A b a m" is the table's
// "A c a m").
int Row_With_Centred_Planes(const std::string& key, std::string_view suffix) {
  if (key.size() < 4) return 0;
  const char lattice = key[0];
  std::vector<std::string> parts;
  std::vector<std::vector<std::string>> readings;
  Read_Parts(std::string_view(key).substr(1), parts, readings);
  if (readings.size() != 1 || readings[0].size() != 3) return 0;
  std::vector<std::string> spellings = {std::string(1, lattice)};
  for (int d = 0; d < 3; ++d) {
    const std::string& part = readings[0][static_cast<std::size_t>(d)];
    if (part.find_first_of("346") != std::string::npos) return 0;  // not orthorhombic
    const char own = "ABC"[d];
    const bool in_plane = lattice == 'F' || lattice == own;
    const char plane = part.back();
    std::string alternatives(1, plane);
    if (in_plane && (plane == 'M' || plane == 'N')) alternatives = "MN";
    if (in_plane && plane != own && std::string_view("ABC").find(plane) != std::string_view::npos)
      for (char g : std::string_view("ABC"))
        if (g != own && g != plane) alternatives += g;
    std::vector<std::string> next;
    for (const std::string& sp : spellings)
      for (char g : alternatives) next.push_back(sp + part.substr(0, part.size() - 1) + g);
    spellings = std::move(next);
  }
  if (spellings.size() == 1) return 0;
  return Row_Of_Spellings(spellings, suffix);
}

// A symbol written with blanks whose parts each read as one part of the
// grammar, one to three of them after a lattice letter: the parts in upper
// case with one blank between them; empty for any other text.
std::string Spaced_As_Written(std::string_view base) {
  const std::vector<std::string_view> words = ORBX_Kit::Split_At(base, ' ');
  std::vector<std::string> parts;
  for (std::string_view w : words)
    if (!w.empty()) parts.push_back(Compact_Key(w));
  if (parts.size() < 2 || parts.size() > 4 || parts[0].size() != 1 ||
      std::string_view("PABCFIR").find(parts[0][0]) == std::string_view::npos)
    return "";
  std::string s = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::vector<std::string> one;
    std::vector<std::vector<std::string>> readings;
    Read_Parts(parts[i], one, readings);
    if (std::none_of(readings.begin(), readings.end(),
                     [](const std::vector<std::string>& r) { return r.size() == 1; }))
      return "";
    s += " " + parts[i];
  }
  return s;
}

// Names of settings with a shifted origin that files written by
// macromolecular programs carry (from their symmetry library, as gemmi
// lists them), by compact key, with the Hall symbol of each.
std::string_view Other_Name_Hall(std::string_view key) {
  struct Other_Name {
    std::string_view key, hall;
  };
  static constexpr Other_Name names[] = {{"P21212(A)", "P 2ab 2a"}, {"C2221A)", "C 2ac 2"},
                                         {"C222A", "C 2ab 2b"},     {"F222A", "F 2 2c"},
                                         {"I222A", "I 2ab 2bc"},    {"P42212A", "P 4bc 2a"},
                                         {"I23A", "I 2ab 2bc 3"}};
  for (const Other_Name& n : names)
    if (n.key == key) return n.hall;
  return {};
}

}  // namespace

Symbol_Reading Internal::Read_Symbol_Form(std::string_view symbol) {
  const std::string_view s = Trim(symbol);
  // "Hall: P 2" names the Hall symbol of a text that also reads as a
  // Hermann-Mauguin symbol (P 2 is P 1 2 1 so, P 1 1 2 as a Hall symbol).
  constexpr std::string_view hall_prefix = "HALL:";
  if (s.size() > hall_prefix.size() && Compact_Key(s.substr(0, hall_prefix.size())) == hall_prefix)
    return {Symbol_Reading::Form::Hall, std::string(Trim(s.substr(hall_prefix.size())))};
  // Numbers, Hall symbols of a centric group ("-P 2ybc") and empty texts are
  // read as they stand.
  if (s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) return {};
  // A symbol the table holds as written, and a Hall symbol of the table.
  if (ORBX_Group_Tables::Find_Setting_By_HM_Symbol(s) != 0 ||
      ORBX_Group_Tables::Find_Setting_By_Hall_Symbol(s) != 0)
    return {};
  const Split_Symbol split = Split_Suffix(s);
  const std::string key = Compact_Key(split.base);
  int k = Row_Of(key, split.suffix);
  if (k == 0) k = Row_With_Glide_E(key, split.suffix);
  if (k == 0) k = Row_With_Centred_Planes(key, split.suffix);
  const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
  if (k != 0)
    return {Symbol_Reading::Form::Table_Row, table[static_cast<std::size_t>(k - 1)].HM_Symbol};
  // A suffix that names no tabulated setting ("P 21/c:2") is no reading to
  // guess at: the text goes on as written.
  if (!split.suffix.empty()) return {};
  if (const std::string_view hall = Other_Name_Hall(key); !hall.empty())
    return {Symbol_Reading::Form::Hall, std::string(hall)};
  // Any other Hall symbol is read as one, unless a part after the lattice
  // letter is the one-fold axis "1" beside other parts: no Hall symbol
  // writes it so (only "P 1" and the centre "-1" stand for it), while full
  // monoclinic symbols do ("C 1 1 2", "A 2 1 1", read as Hall symbols they
  // would put the two-fold on another axis).
  const bool spaced = split.base.find_first_of(" \t") != std::string::npos;
  const std::vector<std::string_view> words = ORBX_Kit::Split_At(split.base, ' ');
  const long parts =
      std::count_if(words.begin(), words.end(), [](std::string_view w) { return !w.empty(); });
  const bool one_fold_part =
      parts == 4 && std::count(words.begin() + 1, words.end(), std::string_view("1")) > 0;
  Hall_Result hall;
  if (!one_fold_part && Interpret_Hall(s, hall)) return {};
  // A symbol without blanks that reads one way only goes to the
  // interpreter with its parts apart, and so does a symbol with blanks
  // whose parts are parts of the grammar; the interpreter judges the rest.
  const std::string reading = spaced ? Spaced_As_Written(split.base) : Spaced_Reading(key);
  if (reading.empty()) return {};
  return {Symbol_Reading::Form::Hermann_Mauguin, reading};
}

}  // namespace ORBX_Space_Groups
