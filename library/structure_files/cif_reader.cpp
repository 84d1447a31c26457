// Structures from CIF: the record layer over the items found by lines
// (cif_lines.cpp).  Values are the words the CIF 1.1 grammar gives (quoted
// or not, text fields, "?" and "." as unknown and inapplicable), tags are
// compared without regard to case.
#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "orbx_structure_input_internal.h"
#include "symmetry/orbx_cell_checks.h"

namespace ORBX_Structure_Input {

using namespace Internal;
namespace SG = ORBX_Space_Groups;

namespace {

constexpr float Eight_Pi2 = 78.95683f;  // U to B

// Lines first..last and the text fields read from them, kept while the
// values found there are used.
struct Cif_Range {
  Lines lines;
  int first = 1;
  int last = 0;
  std::deque<std::string> text_fields;
  Cif_Found Find(std::string_view tag) {
    return Find_Cif_Tag(lines, first, last, tag, text_fields);
  }
  bool Loop(std::string_view tag, Cif_Loop& loop, Cif_Loop_Fault* fault = nullptr) {
    return Find_Cif_Loop(lines, first, last, tag, text_fields, loop, fault);
  }
};

// One number with its optional deviation; "?", "." and text give 0, 0.
bool Value_Sigma(const Cif_Value* v, float& value, float& sigma) {
  value = sigma = 0.0f;
  if (!v || v->Is_Null()) return false;
  return Cif_Number(v->text, value, sigma);
}

// Chemical symbol of a type word or label: "Fe3+" -> "Fe", "O2-" -> "O".
std::string Chemical_Symbol(std::string_view word) {
  std::string s;
  if (word.empty()) return s;
  s += static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (word.size() > 1 && std::isalpha(static_cast<unsigned char>(word[1]))) {
    s += static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  }
  return s;
}

// The atoms of the atom-site loop of a range into atoms.  False when the
// range has no loop with the three coordinate columns, or with fault set
// when the rows of the atoms' loops are unsure: the atoms are then not
// read, as values in the wrong columns would make other atoms.
bool Atoms_From_Range(Cif_Range& range, Atom_Array& atoms, int& loop_line, Cif_Loop_Fault& fault) {
  Cif_Loop l;
  if (!range.Loop("_atom_site_fract_x", l, &fault)) return false;
  loop_line = l.line;
  const int cx = l.Column("_atom_site_fract_x");
  const int cy = l.Column("_atom_site_fract_y");
  const int cz = l.Column("_atom_site_fract_z");
  if (cy < 0 || cz < 0) {
    fault = {};
    return false;
  }
  Cif_Loop al;
  const bool aniso = range.Loop("_atom_site_aniso_label", al, fault.line ? nullptr : &fault);
  if (fault.line) return false;
  const int c_label = l.Column("_atom_site_label");
  const int c_type = l.Column("_atom_site_type_symbol");
  const int c_occ = l.Column("_atom_site_occupancy");
  const int c_u = l.Column("_atom_site_u_iso_or_equiv");
  const int c_b = l.Column("_atom_site_b_iso_or_equiv");
  Allocate_Atom_List(l.Rows(), atoms);
  for (int r = 0; r < l.Rows(); ++r) {
    Atom_Record& a = atoms.atom[r];
    const std::string_view label = c_label >= 0 ? l.At(r, c_label).text : std::string_view();
    a.label = Cut(label, ORBX_Atoms::Label_Width);
    if (c_type >= 0 && !l.At(r, c_type).Is_Null()) {
      const std::string_view t = l.At(r, c_type).text;
      a.scatt_symbol = Cut(t, ORBX_Atoms::Scatt_Symbol_Width);
      a.chem_symbol = Chemical_Symbol(t);
    } else {
      a.chem_symbol = Chemical_Symbol(label);
      a.scatt_symbol = a.chem_symbol;
    }
    const int xyz[3] = {cx, cy, cz};
    for (int i = 0; i < 3; ++i) Value_Sigma(&l.At(r, xyz[i]), a.x[i], a.x_sigma[i]);
    a.occ = 1.0f;
    if (c_occ >= 0 && !Value_Sigma(&l.At(r, c_occ), a.occ, a.occ_sigma)) a.occ = 1.0f;
    float u = 0.0f, s = 0.0f;
    if (c_u >= 0 && Value_Sigma(&l.At(r, c_u), u, s)) {
      a.u_equiv = u;
      a.biso = Eight_Pi2 * u;
      a.biso_sigma = Eight_Pi2 * s;
    } else if (c_b >= 0 && Value_Sigma(&l.At(r, c_b), u, s)) {
      a.biso = u;
      a.biso_sigma = s;
      a.u_equiv = u / Eight_Pi2;
    }
    a.u_type = "u_ij";
  }
  // The anisotropic loop, given as U or as B values; rows go to the atom of
  // the same label (whole labels: the rows of C1A do not go to C1).
  if (!aniso) return true;
  const int lc = al.Column("_atom_site_aniso_label");
  for (const char* kind : {"u", "b"}) {
    const std::string p = std::string("_atom_site_aniso_") + kind + "_";
    int cols[6];
    const char* ij[6] = {"11", "22", "33", "12", "13", "23"};
    bool all = true;
    for (int i = 0; i < 6; ++i) {
      cols[i] = al.Column(p + ij[i]);
      all = all && cols[i] >= 0;
    }
    if (!all) continue;
    // The first atom of each label, found by hashing: a large structure
    // would otherwise search the list once per anisotropic row.
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(atoms.atom.size());
    for (std::size_t i = atoms.atom.size(); i-- > 0;) index[atoms.atom[i].label] = i;
    for (int r = 0; r < al.Rows(); ++r) {
      const auto found = index.find(al.At(r, lc).text);
      if (found == index.end()) continue;
      Atom_Record& a = atoms.atom[found->second];
      for (int i = 0; i < 6; ++i) Value_Sigma(&al.At(r, cols[i]), a.u[i], a.u_sigma[i]);
      a.thermal_type = "aniso";
      a.u_type = kind[0] == 'u' ? "u_ij" : "b_ij";
      a.biso = 0.0f;
      a.biso_sigma = 0.0f;
    }
    break;
  }
  return true;
}

// The atoms of a range, or the failure (at fail_line when the atom loop is
// missing) with no atoms.
bool Read_Atoms(Cif_Range& range, Atom_Array& atoms, int& loop_line, int fail_line) {
  Cif_Loop_Fault fault;
  if (Atoms_From_Range(range, atoms, loop_line, fault)) return true;
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  if (fault.line) {
    Fail(" CIF syntax: " + fault.message + " (line " + std::to_string(fault.line) + ")",
         fault.line);
  } else {
    Fail(" Error reading atoms", fail_line);
  }
  return false;
}

// The six cell items of a range, each taken when it holds one number (with
// its deviation); the lines of the first and the last item.
struct Cell_Items {
  std::array<float, 6> cell = {1, 1, 1, 90, 90, 90};
  std::array<float, 6> dev = {};
  int a_line = 0;
  int gamma_line = 0;
};

Cell_Items Read_Cell_Items(Cif_Range& range) {
  Cell_Items c;
  const char* tags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (int i = 0; i < 6; ++i) {
    const Cif_Found f = range.Find(tags[i]);
    if (i == 0) c.a_line = f.line;
    if (i == 5) c.gamma_line = f.line;
    float v = 0.0f, s = 0.0f;
    if (Value_Sigma(f.One(), v, s)) {
      c.cell[i] = v;
      c.dev[i] = s;
    }
  }
  return c;
}

// The operator texts of a loop of either item name, the newer one first;
// line (when given) receives the line of the item they came from, else of
// the first item name present (0: none).
std::vector<std::string> Operator_Texts(Cif_Range& range, int* line = nullptr) {
  std::vector<std::string> texts;
  for (const char* tag : {"_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"}) {
    const Cif_Found f = range.Find(tag);
    if (f.looped) {
      // When the loop quotes its operators, only the quoted values are
      // operators (a number may stand before each); a loop of unquoted
      // operators is read as it stands.
      const bool quoted = std::any_of(f.values.begin(), f.values.end(), [](const Cif_Value& v) {
        return v.quote == '\'' || v.quote == '"';
      });
      for (const Cif_Value& v : f.values) {
        if (v.Is_Null() || (quoted && v.quote != '\'' && v.quote != '"')) continue;
        texts.emplace_back(Trim(v.text));
      }
    } else if (const Cif_Value* v = f.One(); v && !v->Is_Null()) {
      texts.emplace_back(Trim(v->text));
    }
    if (line && f.line && (*line == 0 || !texts.empty())) *line = f.line;
    if (!texts.empty()) break;
  }
  return texts;
}

// A space-group symbol: the first quoted value of the first of the item
// names whose value is one.  A symbol not in quotes counts as none: the
// words of "P 1 21 1" cannot be told from the values that follow an item,
// and its first word alone would name another group.  line is that item's
// line, else the line of the first item name present (0: none).
struct Symbol_Item {
  std::string text;
  int line = 0;
};

Symbol_Item Quoted_Symbol(Cif_Range& range, std::initializer_list<std::string_view> tags) {
  Symbol_Item s;
  for (std::string_view tag : tags) {
    const Cif_Found f = range.Find(tag);
    if (f.line == 0) continue;
    if (s.line == 0) s.line = f.line;
    std::vector<const Cif_Value*> candidates;
    if (f.looped) {
      for (const Cif_Value& v : f.values) candidates.push_back(&v);
    } else if (const Cif_Value* v = f.One()) {
      candidates.push_back(v);
    }
    for (const Cif_Value* v : candidates) {
      if (v->quote != '\'' && v->quote != '"') continue;
      const std::string_view t = Trim(v->text);
      if (t.empty() || t == "?" || t == ".") continue;
      s.text = std::string(t);
      s.line = f.line;
      return s;
    }
  }
  return s;
}

// A text item: the first line of its value that holds text ("?" gives
// blank), the words of an unquoted value joined by one blank.
std::string Text_Value(const Cif_Found& f) {
  std::string text;
  for (const Cif_Value& v : f.values) {
    if (f.looped && !text.empty()) break;
    if (!text.empty()) text += ' ';
    text += v.Is_Null() ? std::string_view() : v.text;
  }
  std::size_t b = 0;
  const std::string_view t = text;
  while (b < t.size()) {
    const std::size_t e = std::min(t.find('\n', b), t.size());
    const std::string_view part = Trim(t.substr(b, e - b));
    if (!part.empty()) return part == "?" ? std::string() : std::string(part);
    b = e + 1;
  }
  return std::string();
}

// Old files mark the setting by a letter at the end of the Hermann-Mauguin
// symbol: Z or S (origin choice 2, with "Z1"/"S1" for choice 1), H and R
// (the axes); the symbol is given the suffix the group constructor reads
// ("F d -3 m S" -> "F d -3 m", "R -3 m R" -> "R -3 m :R").  A lone H names
// the hexagonal axes that a symbol without suffix means already.
std::string Setting_Suffix_Normalised(std::string symbol) {
  const std::size_t n = symbol.size();
  // A symbol with a colon carries its suffix in the newer form already.
  if (n < 2 || symbol.find(':') != std::string::npos) return symbol;
  const char l = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[n - 1])));
  const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[n - 2])));
  const std::string head2 = symbol.substr(0, n - 2);
  const std::string head1 = symbol.substr(0, n - 1);
  if (l == '1') {
    if (p == 'Z' || p == 'S') symbol = std::string(Trim_Right(head2)) + " :1";
  } else if (l == 'S' || l == 'Z') {
    symbol = p == 'H' ? head2 : p == 'R' ? head2 + ":R" : head1;
  } else if (l == 'R') {
    symbol = p == 'H' ? head2 : head1 + ":R";
  } else if (l == 'H' && p == ' ') {
    symbol = head1;
  }
  return std::string(Trim_Right(symbol));
}

}  // namespace

void Cif_Get_Structure(Lines lines, int line_count, Cell_Type& cell, SpaceGroup_Record& group,
                       Atom_Array& atoms, std::optional<std::string_view> frame_choice,
                       std::optional<int> phase_number) {
  Reset_Outputs(group, atoms);
  line_count = Clamped_Count(line_count, lines);
  const std::vector<std::pair<int, int>> blocks = Cif_Block_Lines(lines, line_count);
  if (static_cast<int>(blocks.size()) > Max_Cif_Blocks) {
    Fail(" => Too many phases in this file ");
    return;
  }
  const int p = phase_number.value_or(1);
  const bool in_file = p >= 1 && p <= static_cast<int>(blocks.size());
  // A block beyond the file's reads as an empty one.
  Cif_Range range{lines, in_file ? blocks[p - 1].first : 1, in_file ? blocks[p - 1].second : 0, {}};
  const Cell_Items c = Read_Cell_Items(range);
  const std::array<float, 6>& par = c.cell;
  if (Structure_Input_Error) return;
  if (!ORBX_Cell_Checks::Cell_Parameters_Possible({par[0], par[1], par[2]},
                                                  {par[3], par[4], par[5]})) {
    Fail(" Bad Cell Parameters...", c.a_line);
    return;
  }
  ORBX_Cell::Build_Cell_Metrics({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell,
                                frame_choice.value_or("A"), Vec3{c.dev[0], c.dev[1], c.dev[2]},
                                Vec3{c.dev[3], c.dev[4], c.dev[5]});
  const int block_line = in_file ? range.first : 0;
  int loop_line = 0;
  if (!Read_Atoms(range, atoms, loop_line, block_line)) return;
  // Operators first: they state the setting whatever the symbols say; then
  // the Hall symbol, then the Hermann-Mauguin symbol.  A source whose group
  // cannot be built gives way to the next.
  bool built = false;
  bool any = false;
  std::pair<std::string, int> failed = {"the operators", block_line};
  const std::vector<std::string> ops = Operator_Texts(range);
  if (!ops.empty()) {
    any = true;
    SG::Set_SpaceGroup(" ", group, std::span<const std::string>(ops), static_cast<int>(ops.size()),
                       "GEN");
    built = !SG::Symmetry_Error && group.Multiplicity > 0;
  }
  // The Hall item is read as a Hall symbol ("P 2" is P 1 1 2, not the
  // Hermann-Mauguin P 1 2 1), the Hermann-Mauguin item with its setting
  // suffix normalised.
  struct Symbol_Source {
    std::initializer_list<std::string_view> tags;
    bool hall;
  };
  for (const Symbol_Source& source :
       {Symbol_Source{{"_space_group_name_hall", "_symmetry_space_group_name_hall"}, true},
        Symbol_Source{{"_space_group_name_h-m_alt", "_symmetry_space_group_name_h-m"}, false}}) {
    if (built) break;
    Symbol_Item item = Quoted_Symbol(range, source.tags);
    if (item.text.empty()) continue;
    any = true;
    if (source.hall) {
      SG::Set_SpaceGroup(item.text, group, "HAL");
    } else {
      item.text = Setting_Suffix_Normalised(item.text);
      SG::Set_SpaceGroup(item.text, group);
    }
    built = !SG::Symmetry_Error && group.Multiplicity > 0;
    if (!built) failed = {"\"" + item.text + "\"", item.line};
  }
  if (!any) {
    Fail(" => No Space Group/No Symmetry information in this file ", block_line);
    return;
  }
  if (!built) {
    // The atoms stay as read (not scaled to a group); the caller is told.
    Fail(" => No space group from " + failed.first + ": " +
             std::string(Trim(SG::Symmetry_Error_Message)),
         failed.second);
    return;
  }
  const float m = static_cast<float>(std::max(group.Multiplicity, 1));
  for (Atom_Record& a : atoms.atom) {
    a.mult = SG::Site_Multiplicity(a.x, group);
    a.occ = a.occ * static_cast<float>(a.mult) / m;
    if (a.occ < 1.0e-5f) a.occ = static_cast<float>(a.mult) / m;
    if (a.thermal_type == "aniso") {
      To_Beta(a, cell);
    } else {
      a.biso = Eight_Pi2 * a.u_equiv;
      a.thermal_type = "isotr";
    }
  }
}

void Cif_Get_Atoms(Lines lines, int& start, int end, Atom_Array& atoms) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  Cif_Range range{lines, start, end, {}};
  int loop_line = 0;
  if (Read_Atoms(range, atoms, loop_line, start)) start = loop_line;
}

void Cif_Get_Title(Lines lines, int& start, int end, std::string& title) {
  Cif_Range range{lines, start, end, {}};
  const Cif_Found f = range.Find("_publ_section_title");
  title = Text_Value(f);
  if (f.line) start = f.line;
}

void Cif_Get_Chemical_Name(Lines lines, int& start, int end, std::string& name) {
  Cif_Range range{lines, start, end, {}};
  name.clear();
  for (const char* tag : {"_chemical_name_common", "_chemical_name_systematic"}) {
    const Cif_Found f = range.Find(tag);
    if (!f.line) continue;
    name = Text_Value(f);
    start = f.line;
    if (!name.empty()) return;
  }
}

void Cif_Get_Formula(Lines lines, int& start, int end, int& count,
                     std::vector<std::string>& symbols, std::vector<float>* counts) {
  count = 0;
  std::fill(symbols.begin(), symbols.end(), std::string());
  if (counts) std::fill(counts->begin(), counts->end(), 0.0f);
  Cif_Range range{lines, start, end, {}};
  const Cif_Found f = range.Find("_chemical_formula_sum");
  if (f.line) start = f.line;
  // Only a formula in single quotes is read: unquoted, "Si O2" would be
  // two values, and the old files write no other form.
  const Cif_Value* v = f.looped ? nullptr : f.One();
  if (!v || v->quote != '\'') return;
  for (const std::string& w : Words(v->text)) {
    if (w == "?") continue;
    std::string symbol = w;
    float n = 1.0f;
    // "C12", "Cl2", "Cu", "O": the element is the leading letters (at most
    // two), the count what follows.
    std::size_t k = 0;
    while (k < w.size() && k < 2 && std::isalpha(static_cast<unsigned char>(w[k]))) ++k;
    if (k > 0 && k < w.size()) {
      float c = 0.0f;
      if (One_Number(w.substr(k), c)) {
        symbol = w.substr(0, k);
        n = c;
      }
    }
    symbols.resize(std::max<std::size_t>(symbols.size(), static_cast<std::size_t>(count + 1)));
    symbols[count] = symbol;
    if (counts) {
      counts->resize(std::max<std::size_t>(counts->size(), static_cast<std::size_t>(count + 1)));
      (*counts)[count] = n;
    }
    ++count;
  }
}

void Cif_Get_Hall(Lines lines, int& start, int end, std::string& symbol) {
  Cif_Range range{lines, start, end, {}};
  const Symbol_Item item =
      Quoted_Symbol(range, {"_space_group_name_hall", "_symmetry_space_group_name_hall"});
  symbol = item.text;
  if (item.line) start = item.line;
}

void Cif_Get_HM(Lines lines, int& start, int end, std::string& symbol) {
  // The newer item name is read when the older one gives no symbol.
  Cif_Range range{lines, start, end, {}};
  const Symbol_Item item =
      Quoted_Symbol(range, {"_symmetry_space_group_name_h-m", "_space_group_name_h-m_alt"});
  symbol = Setting_Suffix_Normalised(item.text);
  if (item.line) start = item.line;
}

void Cif_Get_Wavelength(Lines lines, int& start, int end, float& wavelength) {
  wavelength = 0.71073f;
  Cif_Range range{lines, start, end, {}};
  const Cif_Found f = range.Find("_diffrn_radiation_wavelength");
  float w = 0.0f, s = 0.0f;
  if (Value_Sigma(f.One(), w, s)) {
    wavelength = w;
    start = f.line;
  }
}

void Cif_Get_Z(Lines lines, int& start, int end, int& z) {
  z = 0;
  Cif_Range range{lines, start, end, {}};
  const Cif_Found f = range.Find("_cell_formula_units_z");
  float w = 0.0f, s = 0.0f;
  if (Value_Sigma(f.One(), w, s)) {
    z = static_cast<int>(w);
    start = f.line;
  }
}

void Cif_Get_Cell(Lines lines, int& start, int end, std::array<float, 6>& cell,
                  std::array<float, 6>* deviations) {
  // Each item over the whole range, as a range may begin with a block
  // (data_global) that holds no cell.
  Cif_Range range{lines, start, end, {}};
  const Cell_Items c = Read_Cell_Items(range);
  cell = c.cell;
  if (deviations) *deviations = c.dev;
  if (c.gamma_line) start = c.gamma_line;
}

void Cif_Get_Symops(Lines lines, int& start, int end, int& count, std::vector<std::string>& texts) {
  count = 0;
  std::fill(texts.begin(), texts.end(), std::string());
  Cif_Range range{lines, start, end, {}};
  int line = 0;
  const std::vector<std::string> ops = Operator_Texts(range, &line);
  texts.resize(std::max(texts.size(), ops.size()));
  std::copy(ops.begin(), ops.end(), texts.begin());
  count = static_cast<int>(ops.size());
  // Start moves as the other item readers move it, and on past the
  // operators, so that a caller reads on after them: to the line after the
  // first blank line below the item, else to the item's line.
  if (!line) return;
  start = line;
  const int last = std::min<int>(end, static_cast<int>(lines.size()));
  for (int k = line + 1; k <= last; ++k) {
    if (Trim(Line(lines, k)).empty()) {
      start = k + 1;
      return;
    }
  }
}

}  // namespace ORBX_Structure_Input
