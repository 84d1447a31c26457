// Structures from CIF: the record layer over the CIF document.  Values are
// read as the CIF 1.1 grammar gives them (quoted or not, text fields, "?"
// and "." as unknown and inapplicable), tags without regard to case.
#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "orbx_structure_input_internal.h"
#include "symmetry/orbx_cell_checks.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Input {

using namespace Internal;
namespace SG = ORBX_Space_Groups;

namespace {

constexpr float Eight_Pi2 = 78.95683f;  // U to B

// The first non-null value of the first tag present, in the order given.
const Cif_Value* First_Value(const Cif_Block& b, std::initializer_list<std::string_view> tags) {
  for (std::string_view t : tags) {
    for (const Cif_Value* v : b.Values(t)) {
      if (!v->Is_Null()) return v;
    }
  }
  return nullptr;
}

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

struct Loop_Columns {
  const Cif_Loop* loop = nullptr;
  int label = -1, type = -1, x = -1, y = -1, z = -1, occ = -1, u = -1, b = -1;
};

// The atoms of the atom-site loop of a block into atoms.  False when the
// block has no loop with the three coordinate columns.
bool Atoms_From_Block(const Cif_Block& blk, Atom_Array& atoms, int& loop_line) {
  Loop_Columns c;
  c.loop = blk.Loop_Of("_atom_site_fract_x", &c.x);
  if (!c.loop) return false;
  const Cif_Loop& l = *c.loop;
  loop_line = l.line;
  c.y = l.Column("_atom_site_fract_y");
  c.z = l.Column("_atom_site_fract_z");
  if (c.y < 0 || c.z < 0) return false;
  c.label = l.Column("_atom_site_label");
  c.type = l.Column("_atom_site_type_symbol");
  c.occ = l.Column("_atom_site_occupancy");
  c.u = l.Column("_atom_site_u_iso_or_equiv");
  c.b = l.Column("_atom_site_b_iso_or_equiv");
  Allocate_Atom_List(l.Rows(), atoms);
  for (int r = 0; r < l.Rows(); ++r) {
    Atom_Record& a = atoms.atom[r];
    const std::string_view label = c.label >= 0 ? l.At(r, c.label).text : std::string_view();
    a.label = Cut(label, ORBX_Atoms::Label_Width);
    if (c.type >= 0 && !l.At(r, c.type).Is_Null()) {
      const std::string_view t = l.At(r, c.type).text;
      a.scatt_symbol = Cut(t, ORBX_Atoms::Scatt_Symbol_Width);
      a.chem_symbol = Chemical_Symbol(t);
    } else {
      a.chem_symbol = Chemical_Symbol(label);
      a.scatt_symbol = a.chem_symbol;
    }
    const int xyz[3] = {c.x, c.y, c.z};
    for (int i = 0; i < 3; ++i) Value_Sigma(&l.At(r, xyz[i]), a.x[i], a.x_sigma[i]);
    a.occ = 1.0f;
    if (c.occ >= 0 && !Value_Sigma(&l.At(r, c.occ), a.occ, a.occ_sigma)) a.occ = 1.0f;
    float u = 0.0f, s = 0.0f;
    if (c.u >= 0 && Value_Sigma(&l.At(r, c.u), u, s)) {
      a.u_equiv = u;
      a.biso = Eight_Pi2 * u;
      a.biso_sigma = Eight_Pi2 * s;
    } else if (c.b >= 0 && Value_Sigma(&l.At(r, c.b), u, s)) {
      a.biso = u;
      a.biso_sigma = s;
      a.u_equiv = u / Eight_Pi2;
    }
    a.u_type = "u_ij";
  }
  // The anisotropic loop, given as U or as B values; rows go to the atom of
  // the same label (whole labels: the rows of C1A do not go to C1).
  for (const char* kind : {"u", "b"}) {
    const std::string p = std::string("_atom_site_aniso_") + kind + "_";
    int lc = 0;
    const Cif_Loop* al = blk.Loop_Of("_atom_site_aniso_label", &lc);
    if (!al) break;
    int cols[6];
    const char* ij[6] = {"11", "22", "33", "12", "13", "23"};
    bool all = true;
    for (int i = 0; i < 6; ++i) {
      cols[i] = al->Column(p + ij[i]);
      all = all && cols[i] >= 0;
    }
    if (!all) continue;
    // The first atom of each label, found by hashing: a large structure
    // would otherwise search the list once per anisotropic row.
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(atoms.atom.size());
    for (std::size_t i = atoms.atom.size(); i-- > 0;) index[atoms.atom[i].label] = i;
    for (int r = 0; r < al->Rows(); ++r) {
      const auto found = index.find(al->At(r, lc).text);
      if (found == index.end()) continue;
      Atom_Record& a = atoms.atom[found->second];
      for (int i = 0; i < 6; ++i) Value_Sigma(&al->At(r, cols[i]), a.u[i], a.u_sigma[i]);
      a.thermal_type = "aniso";
      a.u_type = kind[0] == 'u' ? "u_ij" : "b_ij";
      a.biso = 0.0f;
      a.biso_sigma = 0.0f;
    }
    break;
  }
  return true;
}

// Every block's name and lines, as the structure reader numbers them: from
// the first block that is not data_global on.
std::vector<const Cif_Block*> Structure_Blocks(const Cif_Document& doc) {
  std::vector<const Cif_Block*> blocks;
  bool started = false;
  for (const Cif_Block& b : doc.blocks) {
    if (!started && Lower(b.name).rfind("global", 0) == 0) continue;
    started = true;
    blocks.push_back(&b);
  }
  return blocks;
}

bool Fail_On_Grammar(const Cif_Document& doc) {
  if (doc.error.empty()) return false;
  Fail(" CIF syntax: " + doc.error + " (line " + std::to_string(doc.error_line) + ")",
       doc.error_line);
  return true;
}

std::string Null_As_Blank(const Cif_Value* v) {
  return v && !v->Is_Null() ? std::string(Trim(v->text)) : std::string();
}

// The first value of a tag anywhere in the document of a range, with its
// line.
const Cif_Value* Find_In_Range(const Cif_Document& doc,
                               std::initializer_list<std::string_view> tags) {
  for (const Cif_Block& b : doc.blocks) {
    for (std::string_view t : tags) {
      const auto v = b.Values(t);
      if (!v.empty()) return v.front();
    }
  }
  return nullptr;
}

// The six cell items, each found by item (a tag's value or null).
template <class Find_Item>
void Read_Cell_Items(Find_Item item, std::array<float, 6>& cell, std::array<float, 6>& dev) {
  cell = {1, 1, 1, 90, 90, 90};
  dev = {};
  const char* tags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (int i = 0; i < 6; ++i) {
    float v = 0.0f, s = 0.0f;
    if (Value_Sigma(item(tags[i]), v, s)) {
      cell[i] = v;
      dev[i] = s;
    }
  }
}

std::vector<std::string> Operator_Texts(const Cif_Block& b) {
  std::vector<std::string> texts;
  for (const char* tag : {"_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"}) {
    for (const Cif_Value* v : b.Values(tag)) {
      if (!v->Is_Null()) texts.emplace_back(Trim(v->text));
    }
    if (!texts.empty()) break;
  }
  return texts;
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

// The value of an item read from its line, as the editor's importer and old
// files expect of the formula and the Hermann-Mauguin symbol: the rest of the
// item's line, or the next line when nothing follows the item.  Only a
// quoted value counts (single quotes, then double quotes when double_quotes
// is set); inner receives the text between the first and the last quote,
// and stays blank for "?", "#" and an unquoted value.  Reading line by line keeps a line that the grammar refuses
// elsewhere in the range from hiding the item.  start moves to the item's
// line when it is found.
bool Quoted_Item_Value(Lines lines, int& start, int end, std::string_view item,
                       bool double_quotes, std::string& inner) {
  inner.clear();
  int found = start;
  std::string value;
  ORBX_Text::Find_Key_Text_Plain(lines, found, end, item, value);
  const std::string_view at = Line(lines, found);
  if (found < 1 || found > end || Is_Comment_Line(at) ||
      Lower(at).find(Lower(item)) == std::string::npos) {
    return false;
  }
  start = found;
  std::string_view v = Trim(value);
  if (v.empty() && found < end) v = Trim(Line(lines, found + 1));
  if (v.empty() || v.front() == '?' || v.front() == '#') return true;
  for (const char quote : {'\'', '"'}) {
    if (quote == '"' && !double_quotes) break;
    const std::size_t first = v.find(quote);
    const std::size_t last = v.rfind(quote);
    if (first != std::string_view::npos && last > first) {
      inner = std::string(v.substr(first + 1, last - first - 1));
      return true;
    }
  }
  return true;
}

}  // namespace

void Cif_Get_Structure(Lines lines, int line_count, Cell_Type& cell, SpaceGroup_Record& group,
                       Atom_Array& atoms, std::optional<std::string_view> frame_choice,
                       std::optional<int> phase_number) {
  Reset_Outputs(group, atoms);
  line_count = Clamped_Count(line_count, lines);
  const Cif_Document doc = Parse_Cif(lines, 1, line_count);
  if (Fail_On_Grammar(doc)) return;
  std::vector<const Cif_Block*> blocks = Structure_Blocks(doc);
  if (static_cast<int>(blocks.size()) > Max_Cif_Blocks) {
    Fail(" => Too many phases in this file ");
    return;
  }
  const int p = phase_number.value_or(1);
  const Cif_Block* blk = p >= 1 && p <= static_cast<int>(blocks.size()) ? blocks[p - 1] : nullptr;
  std::array<float, 6> par{}, dev{};
  Read_Cell_Items([blk](std::string_view tag) { return blk ? blk->Item(tag) : nullptr; }, par, dev);
  if (Structure_Input_Error) return;
  if (!ORBX_Cell_Checks::Cell_Parameters_Possible({par[0], par[1], par[2]}, {par[3], par[4], par[5]})) {
    const Cif_Value* a = blk ? blk->Item("_cell_length_a") : nullptr;
    Fail(" Bad Cell Parameters...", a ? a->Item_Line() : 0);
    return;
  }
  ORBX_Cell::Build_Cell_Metrics({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell,
                                frame_choice.value_or("A"), Vec3{dev[0], dev[1], dev[2]},
                                Vec3{dev[3], dev[4], dev[5]});
  int loop_line = 0;
  if (!blk || !Atoms_From_Block(*blk, atoms, loop_line)) {
    Free_Atom_List(atoms);
    atoms.natoms = 0;
    Fail(" Error reading atoms", blk ? blk->first_line : 0);
    return;
  }
  // Operators first: they state the setting whatever the symbols say; then
  // the Hall symbol, then the Hermann-Mauguin symbol.  A source whose group
  // cannot be built gives way to the next.
  bool built = false;
  bool any = false;
  std::pair<std::string, int> failed = {"the operators", blk->first_line};
  const std::vector<std::string> ops = Operator_Texts(*blk);
  if (!ops.empty()) {
    any = true;
    SG::Set_SpaceGroup(" ", group, std::span<const std::string>(ops), static_cast<int>(ops.size()),
                       "GEN");
    built = !SG::Symmetry_Error && group.Multiplicity > 0;
  }
  // The Hall item is read as a Hall symbol ("P 2" is P 1 1 2, not the
  // Hermann-Mauguin P 1 2 1), the Hermann-Mauguin item with its setting
  // suffix normalised.
  struct Symbol_Item {
    std::initializer_list<std::string_view> tags;
    bool hall;
  };
  for (const Symbol_Item& item :
       {Symbol_Item{{"_space_group_name_hall", "_symmetry_space_group_name_hall"}, true},
        Symbol_Item{{"_space_group_name_h-m_alt", "_symmetry_space_group_name_h-m"}, false}}) {
    if (built) break;
    const Cif_Value* v = First_Value(*blk, item.tags);
    std::string symbol = Null_As_Blank(v);
    if (symbol.empty()) continue;
    any = true;
    if (item.hall) {
      SG::Set_SpaceGroup(symbol, group, "HAL");
    } else {
      symbol = Setting_Suffix_Normalised(symbol);
      SG::Set_SpaceGroup(symbol, group);
    }
    built = !SG::Symmetry_Error && group.Multiplicity > 0;
    if (!built) failed = {"\"" + symbol + "\"", v->Item_Line()};
  }
  if (!any) {
    Fail(" => No Space Group/No Symmetry information in this file ", blk->first_line);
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
  const Cif_Document doc = Parse_Cif(lines, start, end);
  if (Fail_On_Grammar(doc)) return;
  for (const Cif_Block& b : doc.blocks) {
    int loop_line = 0;
    if (b.Loop_Of("_atom_site_fract_x") && Atoms_From_Block(b, atoms, loop_line)) {
      start = loop_line;
      return;
    }
  }
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  Fail(" Error reading atoms", start);
}

void Cif_Get_Title(Lines lines, int& start, int end, std::string& title) {
  const Cif_Document doc = Parse_Cif(lines, start, end);
  const Cif_Value* v = Find_In_Range(doc, {"_publ_section_title"});
  title.clear();
  if (!v) return;
  start = v->Item_Line();
  // A text field gives its first line that holds text.
  std::string_view t = v->Is_Null() ? std::string_view() : std::string_view(v->text);
  std::size_t b = 0;
  while (b < t.size()) {
    std::size_t e = std::min(t.find('\n', b), t.size());
    const std::string_view part = Trim(t.substr(b, e - b));
    if (!part.empty()) {
      title = part == "?" ? std::string() : std::string(part);
      return;
    }
    b = e + 1;
  }
}

void Cif_Get_Chemical_Name(Lines lines, int& start, int end, std::string& name) {
  const Cif_Document doc = Parse_Cif(lines, start, end);
  name.clear();
  for (const char* tag : {"_chemical_name_common", "_chemical_name_systematic"}) {
    const Cif_Value* v = Find_In_Range(doc, {tag});
    if (!v) continue;
    name = Null_As_Blank(v);
    start = v->Item_Line();
    if (!name.empty()) {
      const std::size_t nl = name.find('\n');
      if (nl != std::string::npos) name = std::string(Trim(name.substr(0, nl)));
      return;
    }
  }
}

void Cif_Get_Formula(Lines lines, int& start, int end, int& count,
                     std::vector<std::string>& symbols, std::vector<float>* counts) {
  count = 0;
  std::fill(symbols.begin(), symbols.end(), std::string());
  if (counts) std::fill(counts->begin(), counts->end(), 0.0f);
  std::string formula;
  Quoted_Item_Value(lines, start, end, "_chemical_formula_sum", false, formula);
  for (const std::string& w : Words(formula)) {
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
  const Cif_Document doc = Parse_Cif(lines, start, end);
  const Cif_Value* v =
      Find_In_Range(doc, {"_space_group_name_hall", "_symmetry_space_group_name_hall"});
  symbol = Null_As_Blank(v);
  if (v) start = v->Item_Line();
}

void Cif_Get_HM(Lines lines, int& start, int end, std::string& symbol) {
  // The newer item name is read when the older one is absent.
  std::string text;
  if (!Quoted_Item_Value(lines, start, end, "_symmetry_space_group_name_H-M", true, text)) {
    Quoted_Item_Value(lines, start, end, "_space_group_name_H-M_alt", true, text);
  }
  symbol = Setting_Suffix_Normalised(std::string(Trim(text)));
}

void Cif_Get_Wavelength(Lines lines, int& start, int end, float& wavelength) {
  wavelength = 0.71073f;
  const Cif_Document doc = Parse_Cif(lines, start, end);
  const Cif_Value* v = Find_In_Range(doc, {"_diffrn_radiation_wavelength"});
  float w = 0.0f, s = 0.0f;
  if (v && Value_Sigma(v, w, s)) {
    wavelength = w;
    start = v->Item_Line();
  }
}

void Cif_Get_Z(Lines lines, int& start, int end, int& z) {
  z = 0;
  const Cif_Document doc = Parse_Cif(lines, start, end);
  const Cif_Value* v = Find_In_Range(doc, {"_cell_formula_units_z"});
  float w = 0.0f, s = 0.0f;
  if (v && Value_Sigma(v, w, s)) {
    z = static_cast<int>(w);
    start = v->Item_Line();
  }
}

void Cif_Get_Cell(Lines lines, int& start, int end, std::array<float, 6>& cell,
                  std::array<float, 6>* deviations) {
  const Cif_Document doc = Parse_Cif(lines, start, end);
  std::array<float, 6> dev{};
  // Each item over the whole range, as a range may begin with a block
  // (data_global) that holds no cell.
  Read_Cell_Items([&doc](std::string_view tag) { return Find_In_Range(doc, {tag}); }, cell, dev);
  if (deviations) *deviations = dev;
  if (const Cif_Value* g = Find_In_Range(doc, {"_cell_angle_gamma"})) start = g->Item_Line();
}

void Cif_Get_Symops(Lines lines, int& start, int end, int& count, std::vector<std::string>& texts) {
  count = 0;
  std::fill(texts.begin(), texts.end(), std::string());
  const Cif_Document doc = Parse_Cif(lines, start, end);
  for (const Cif_Block& b : doc.blocks) {
    const std::vector<std::string> ops = Operator_Texts(b);
    if (ops.empty()) continue;
    texts.resize(std::max(texts.size(), ops.size()));
    std::copy(ops.begin(), ops.end(), texts.begin());
    count = static_cast<int>(ops.size());
    return;
  }
}

}  // namespace ORBX_Structure_Input
