// The atoms of a rigid-body phase: its free atoms, its rigid blocks (name,
// atom count, position and orientation) and the internal coordinates, B and
// Occ of every block atom.  The phase's atom list is split by the labels
// as the control-file reader splits it; OK writes the free atoms followed
// by the atoms of each block, labelled by the block's name and their place.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/atom_label_digits.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/phase_record.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
constexpr int D = Rigid_Atoms_Dialog;
constexpr int Free_Count = 1411, Free_Grid = 1361, Block_Count = 1409, Block_Grid = 1407,
              Z_Matrix = 1311, Internal_Grid = 1408;
constexpr int Refine_Positions = 1269, Refine_Biso = 1509, Fix_All = 1343;
constexpr int Max_Rows = 500;
constexpr std::array<int, 5> Free_Slots = {1, 2, 3, 4, 5};
// X0, Y0, Z0, Theta, Phi, Chi of a block, held by its first atom.
constexpr std::array<int, 6> Block_Slots = {12, 13, 14, 7, 8, 15};
// Those every atom of the block holds as well (their codewords stay with
// the first atom): Theta and Phi share their slots with the atoms the
// others' Z-matrix coordinates refer to.
constexpr std::array<int, 4> Shared_Block_Slots = {12, 13, 14, 15};
// The internal coordinates, B and Occ of a block atom.
constexpr std::array<int, 5> Internal_Slots = {9, 10, 11, 4, 5};
constexpr int Max_Name = 2;  // a longer name would put the atom's number after place 3
// A block given as a Z-matrix: its first atom's P6 is 4, the others' P6
// to P8 name the atoms their distance, angle and torsion refer to.
constexpr int Group_Kind_Slot = 6, Z_Matrix_Kind = 4;
// The internal-coordinate grid shows B and Occ with their boxes from
// column 8, or, as a Z-matrix, the three atoms from column 8.
constexpr int First_Own_Column = 8, B_Occ_Columns = 4, Z_Atoms = 3;

// The internal-coordinate grid as defined: type, the three coordinates, B
// and Occ each with its box, and an integer column.
std::vector<wk::Grid_Column> Internal_Definition() {
  std::vector<wk::Grid_Column> internal = {{.title = "Type"}};
  for (const wk::Grid_Column& c : Value_Box_Columns({"R", "Theta", "Phi", "B", "Occ"}))
    internal.push_back(c);
  internal.push_back({.title = "N", .kind = wk::Cell_Kind::Integer});
  return internal;
}

// Its columns by the Z-matrix box: unticked, all but the integer one;
// ticked, the type and the coordinates named as a Z-matrix's, then the
// integer column three times for the atoms they refer to.
std::vector<wk::Grid_Column> Internal_Columns(bool z_matrix) {
  std::vector<wk::Grid_Column> all = Internal_Definition();
  const wk::Grid_Column atom = all.back();
  all.pop_back();
  if (!z_matrix) return all;
  all.resize(First_Own_Column - 1);
  const char* names[] = {"Distance", "Angle", "Torsion"};
  for (int k = 0; k < 3; ++k) all[static_cast<std::size_t>(2 * k + 1)].title = names[k];
  for (int k = 1; k <= Z_Atoms; ++k) {
    all.push_back(atom);
    all.back().title = "N" + std::to_string(k);
  }
  return all;
}

// A cell of the layout not on show, as it was left.
struct Kept_Cell {
  std::optional<double> value;
  bool ticked = false;
  wk::Colour colour{};
};

// The internal-coordinate grid's two layouts share the type and the
// coordinates; what the other columns of the layout not on show hold is
// kept aside by row, and put back when that layout comes back.
class Internal_Layout {
 public:
  bool Z_Matrix() const { return shown_ == 1; }

  void Show(bool z_matrix) {
    const int rows = wk::Grid_Rows(D, Internal_Grid);
    if (shown_ == (z_matrix ? 1 : 0)) return;
    if (shown_ != 1) Keep(b_occ_, B_Occ_Columns, rows);
    if (shown_ == 1) Keep(atoms_, Z_Atoms, rows);
    wk::Redefine_Grid_Columns(D, Internal_Grid, Internal_Columns(z_matrix));
    shown_ = z_matrix ? 1 : 0;
    Put_Back(z_matrix ? atoms_ : b_occ_, rows);
  }

  // The atoms a Z-matrix row refers to, for the row while they are not
  // on show.
  void Keep_Atoms(int row, const std::array<long, Z_Atoms>& atoms) {
    if (static_cast<int>(atoms_.size()) < row) atoms_.resize(static_cast<std::size_t>(row));
    std::vector<Kept_Cell>& cells = atoms_[static_cast<std::size_t>(row - 1)];
    cells.clear();
    for (const long n : atoms) cells.push_back({.value = static_cast<double>(n)});
  }

  // B and Occ of a row of the Z-matrix layout into the atom record, with
  // their codes, from what was kept of them; false when they cannot be
  // read (a row added since, or a cell left empty).
  bool Store_B_Occ(int row, int atom) const {
    if (row < 1 || row > static_cast<int>(b_occ_.size())) return false;
    const std::vector<Kept_Cell>& cells = b_occ_[static_cast<std::size_t>(row - 1)];
    dm::Atom_Param_Record& a = dm::Atom(Document(), atom);
    if (cells.size() != B_Occ_Columns) return false;
    for (std::size_t k = 0; k < 2; ++k) {
      if (!cells[2 * k].value) return false;
      const int slot = Internal_Slots[3 + k];
      a.Atom_Values[slot] = static_cast<float>(*cells[2 * k].value);
      a.Atom_Codes[slot] = Refine_Box_To_Code(cells[2 * k + 1].ticked, a.Atom_Codes[slot]);
    }
    return true;
  }

 private:
  using Rows = std::vector<std::vector<Kept_Cell>>;

  static void Keep(Rows& kept, int columns, int rows) {
    kept.assign(static_cast<std::size_t>(rows), {});
    for (int r = 1; r <= rows; ++r)
      for (int c = First_Own_Column; c < First_Own_Column + columns; ++c)
        kept[static_cast<std::size_t>(r - 1)].push_back(
            {wk::Cell_Real(D, Internal_Grid, r, c), wk::Cell_Checked(D, Internal_Grid, r, c),
             wk::Cell_Text_Colour(D, Internal_Grid, r, c)});
  }

  static void Put_Back(const Rows& kept, int rows) {
    for (int r = 1; r <= std::min(rows, static_cast<int>(kept.size())); ++r) {
      const std::vector<Kept_Cell>& cells = kept[static_cast<std::size_t>(r - 1)];
      for (std::size_t k = 0; k < cells.size(); ++k) {
        const int c = First_Own_Column + static_cast<int>(k);
        if (cells[k].value) wk::Set_Cell_Real(D, Internal_Grid, r, c, *cells[k].value);
        wk::Set_Cell_Checked(D, Internal_Grid, r, c, cells[k].ticked);
        wk::Set_Cell_Text_Colour(D, Internal_Grid, r, c, cells[k].colour);
      }
    }
  }

  int shown_ = -1;  // as loaded: the defined columns, B and Occ where unticked has them
  Rows b_occ_, atoms_;
};

struct Block {
  std::string name;
  std::vector<int> atoms;  // slots of the phase's atoms, from the header
};

wk::Dialog_Layout Layout(int phase) {
  using K = wk::Field_Kind;
  std::vector<wk::Grid_Column> free = {{.title = "Label"}, {.title = "Ntyp"}};
  for (const wk::Grid_Column& c : Value_Box_Columns({"X", "Y", "Z", "B", "Occ"})) free.push_back(c);
  std::vector<wk::Grid_Column> blocks = {{.title = "Name"},
                                         {.title = "N. Atoms", .kind = wk::Cell_Kind::Integer}};
  for (const wk::Grid_Column& c : Value_Box_Columns({"X", "Y", "Z", "Theta", "Phi", "Chi"}))
    blocks.push_back(c);
  char title[40];
  std::snprintf(title, sizeof title, "Atoms Information: Phase %4d", phase);
  wk::Dialog_Layout d{
      .id = D,
      .title = title,
      .fields = {{.id = 1015, .kind = K::Label, .text = "Free Atoms", .row = 0},
                 {.id = 1412, .kind = K::Label, .text = "Number of free Atoms:", .row = 1},
                 Count_Spinner(Free_Count, 1, 1, Max_Rows),
                 Grid_Field(Free_Grid, 2, 3, 4, free),
                 {.id = 1050, .kind = K::Label, .text = "Rigid Block Definition", .row = 3},
                 {.id = 1410, .kind = K::Label, .text = "Number of rigid blocks:", .row = 4},
                 Count_Spinner(Block_Count, 4, 1, Max_Rows),
                 Grid_Field(Block_Grid, 5, 3, 3, blocks),
                 {.id = 1010, .kind = K::Label, .text = "Internal Coordinates", .row = 6},
                 {.id = Z_Matrix,
                  .kind = K::Check_Box,
                  .text = "Z Matrix Representation",
                  .row = 6,
                  .column = 1},
                 Grid_Field(Internal_Grid, 7, 3, 5, Internal_Definition())},
  };
  Add_Atom_Buttons(d, 8, false);
  return d;
}

// The block counts the block grid shows (a cell that cannot be read: 0).
std::vector<int> Shown_Counts(int blocks) {
  std::vector<int> counts;
  for (int b = 1; b <= blocks; ++b)
    counts.push_back(
        std::max(0, static_cast<int>(wk::Cell_Integer(D, Block_Grid, b, 2).value_or(0))));
  return counts;
}

// The internal-coordinate grid: one row per block atom, labelled by its
// block; the total.  Its columns change only with the Z-matrix box.
int Size_Internal_Grid(const std::vector<int>& counts) {
  int rows = 0;
  for (const int n : counts) rows += n;
  rows = std::min(rows, Max_Rows);
  wk::Enable_Field(D, Internal_Grid, rows > 0);
  wk::Set_Grid_Rows(D, Internal_Grid, rows);
  int r = 0;
  for (std::size_t b = 0; b < counts.size(); ++b)
    for (int k = 0; k < counts[b] && r < rows; ++k)
      wk::Set_Grid_Row_Label(D, Internal_Grid, ++r, "#" + std::to_string(b + 1));
  return rows;
}

// No blocks: the block and internal-coordinate grids are closed, and keep
// their rows for a count raised again.
int Size_Block_Grid(int blocks) {
  wk::Enable_Field(D, Block_Grid, blocks > 0);
  if (blocks == 0) {
    wk::Enable_Field(D, Internal_Grid, false);
    return 0;
  }
  wk::Set_Grid_Rows(D, Block_Grid, blocks);
  for (int b = 1; b <= blocks; ++b)
    wk::Set_Grid_Row_Label(D, Block_Grid, b, "#" + std::to_string(b));
  return Size_Internal_Grid(Shown_Counts(blocks));
}

// The free-atom rows: numbered in three places as the dialog opens, and
// with no blanks once their count has been changed.  None closes the
// grid, which keeps its rows.
void Size_Free_Grid(int n, bool opening) {
  wk::Enable_Field(D, Free_Grid, n > 0);
  if (n == 0 && !opening) return;
  wk::Set_Grid_Rows(D, Free_Grid, n);
  for (int r = 1; r <= n; ++r)
    wk::Set_Grid_Row_Label(D, Free_Grid, r,
                           opening ? Atom_Row_Label(r) : "Atom #" + std::to_string(r));
}

// Why a block name cannot be used, or empty: the labels made of it must
// read back as the atoms of its block.
std::string Name_Fault(const std::string& name) {
  if (name.empty()) return "A rigid block needs a name";
  if (name.size() > Max_Name)
    return "The name of a rigid block has at most two characters: the labels of its atoms (" +
           name + "1 ...) would not read back as its atoms";
  if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return "The name of a rigid block holds no digit: " + name;
  return {};
}

}  // namespace

std::optional<int> Rigid_Label_Number(std::string_view label) {
  if (dm::No_Nonzero_Digit(label)) return 0;
  if (dm::Read_Flag_Digit(label)) return 1;
  // A further atom of the block: its number where it reads.
  const std::string text(ORBX_Kit::Trim_Right(label));
  const std::size_t from =
      text.size() >= 2 && std::isdigit(static_cast<unsigned char>(text[1])) ? 1 : 2;
  const std::string digits = text.substr(std::min(from, text.size()), 3);
  try {
    std::size_t used = 0;
    const int n = std::stoi(digits, &used);
    if (used == digits.size() && n >= 2) return n;
  } catch (...) {
  }
  return std::nullopt;
}

void Dialog_Rigid_Atoms(int phase) {
  const dm::Phase_Record& ph = dm::Phase(Document(), phase);
  Load_Dialog_With_Help(Layout(phase));
  wk::Set_Field_Colour(D, Free_Count, wk::Yellow);
  wk::Set_Field_Colour(D, Block_Count, wk::Yellow);
  const int offset = dm::Phase_Atom_Offset(Document(), phase);
  // The phase's atoms split as the reader splits them: a label of number
  // 1 heads a block, one without a digit 1-9 is free, any other belongs to
  // the block before it (free when no block came before).
  std::vector<int> free;
  std::vector<Block> blocks;
  for (int i = 1; i <= std::min(ph.Nat, Max_Rows); ++i) {
    const std::string& label = dm::Atom(Document(), offset + i).Atom_Label;
    const int n = Rigid_Label_Number(label).value_or(2);
    if (n == 1) {
      const std::string text(ORBX_Kit::Trim_Right(label));
      blocks.push_back({text.substr(0, text.find('1')), {offset + i}});
    } else if (n == 0 || blocks.empty()) {
      free.push_back(offset + i);
    } else {
      blocks.back().atoms.push_back(offset + i);
    }
  }
  // The records behind the rows, kept for what the dialog does not show.
  std::vector<int> internal_atoms;
  for (const Block& b : blocks)
    internal_atoms.insert(internal_atoms.end(), b.atoms.begin(), b.atoms.end());
  const int nfree = static_cast<int>(free.size()), nblocks = static_cast<int>(blocks.size());
  wk::Set_Field_Integer(D, Free_Count, nfree);
  wk::Set_Field_Integer(D, Block_Count, nblocks);
  Size_Free_Grid(nfree, true);
  const Code_Number_Counts counts;
  for (int r = 1; r <= nfree; ++r) {
    const dm::Atom_Param_Record& a = dm::Atom(Document(), free[r - 1]);
    wk::Set_Cell_Text(D, Free_Grid, r, 1, a.Atom_Label);
    wk::Set_Cell_Text(D, Free_Grid, r, 2, a.Typ);
    Fill_Slot_Columns(D, Free_Grid, r, 3, free[r - 1], Free_Slots, counts);
  }
  wk::Set_Grid_Rows(D, Block_Grid, nblocks);
  for (int b = 1; b <= nblocks; ++b) {
    wk::Set_Cell_Text(D, Block_Grid, b, 1, blocks[b - 1].name);
    wk::Set_Cell_Integer(D, Block_Grid, b, 2, static_cast<long long>(blocks[b - 1].atoms.size()));
    Fill_Slot_Columns(D, Block_Grid, b, 3, blocks[b - 1].atoms.front(), Block_Slots, counts);
  }
  Internal_Layout layout;
  Size_Block_Grid(nblocks);
  for (std::size_t q = 1; q <= internal_atoms.size() && q <= Max_Rows; ++q) {
    const int atom = internal_atoms[q - 1];
    const int row = static_cast<int>(q);
    wk::Set_Cell_Text(D, Internal_Grid, row, 1, dm::Atom(Document(), atom).Typ);
    Fill_Slot_Columns(D, Internal_Grid, row, 2, atom, Internal_Slots, counts);
    // The atoms a Z-matrix row refers to (none for a block's first atom),
    // for when the box is ticked: it is clear as the dialog opens.
    const bool head = std::any_of(blocks.begin(), blocks.end(),
                                  [&](const Block& b) { return b.atoms.front() == atom; });
    const auto& values = dm::Atom(Document(), atom).Atom_Values;
    if (!head)
      layout.Keep_Atoms(row, {std::lround(values[Group_Kind_Slot]), std::lround(values[Group_Kind_Slot + 1]),
                              std::lround(values[Group_Kind_Slot + 2])});
  }
  wk::Set_Field_Checked(D, Z_Matrix, false);
  if (ph.Nat == 0) wk::Enable_Field(D, Free_Grid, false);
  // A phase without blocks gets none here.
  const bool no_blocks = nblocks == 0;
  for (const int f : {Block_Count, Block_Grid, Z_Matrix, Internal_Grid})
    if (no_blocks) wk::Enable_Field(D, f, false);
  const auto stored = [&](int grid, int row, int column) -> float {
    const int k = grid == Internal_Grid ? (column - 2) / 2 : (column - 3) / 2;
    if (grid == Free_Grid)
      return row <= nfree
                 ? dm::Atom(Document(), free[row - 1]).Atom_Codes[Free_Slots[std::clamp(k, 0, 4)]]
                 : 0.0f;
    if (grid == Block_Grid)
      return row <= nblocks ? dm::Atom(Document(), blocks[row - 1].atoms.front())
                                  .Atom_Codes[Block_Slots[std::clamp(k, 0, 5)]]
                            : 0.0f;
    return row <= static_cast<int>(internal_atoms.size())
               ? dm::Atom(Document(), internal_atoms[row - 1])
                     .Atom_Codes[Internal_Slots[std::clamp(k, 0, 4)]]
               : 0.0f;
  };
  const auto changed = [&](const wk::Message& m) {
    if (m.value == Free_Count)
      Size_Free_Grid(static_cast<int>(wk::Field_Integer(D, Free_Count)), false);
    if (m.value == Block_Count || m.value == Z_Matrix || (m.value == Block_Grid && m.x == 2)) {
      const int rows = Size_Block_Grid(static_cast<int>(wk::Field_Integer(D, Block_Count)));
      if (m.value == Z_Matrix && rows > 0) layout.Show(wk::Field_Checked(D, Z_Matrix));
    }
    if ((m.value == Free_Grid || m.value == Block_Grid) && m.x >= 4)
      Refine_Box_Toggled(
          D, m, [&, grid = m.value](int row, int column) { return stored(grid, row, column); });
    const int last_box = layout.Z_Matrix() ? First_Own_Column - 1 : First_Own_Column + B_Occ_Columns - 1;
    if (m.value == Internal_Grid && m.x >= 3 && m.x <= last_box && m.x % 2 == 1 && m.y >= 1)
      Show_Box_State(D, Internal_Grid, m.y, m.x - 1,
                     [&] { return stored(Internal_Grid, m.y, m.x - 1); });
  };
  const auto pressed = [&](int b) {
    const int nf = static_cast<int>(wk::Field_Integer(D, Free_Count));
    const int nb = static_cast<int>(wk::Field_Integer(D, Block_Count));
    const int ni = wk::Grid_Rows(D, Internal_Grid);
    // The columns on show, which follow the box whenever the grid has rows.
    const bool z = layout.Z_Matrix();
    if (b == Refine_Positions) {
      Show_Code_Columns(D, Free_Grid, nf, {3, 5, 7}, "refin");
      Show_Code_Columns(D, Block_Grid, nb, {3, 5, 7, 9, 11, 13}, "refin");
      Show_Code_Columns(D, Internal_Grid, ni, {2, 4, 6}, "refin");
    }
    if (b == Refine_Biso) {
      Show_Code_Columns(D, Free_Grid, nf, {9}, "refin");
      if (!z) Show_Code_Columns(D, Internal_Grid, ni, {8}, "refin");
    }
    if (b == Fix_All) {
      Show_Code_Columns(D, Free_Grid, nf, {3, 5, 7, 9, 11}, "fixed");
      Show_Code_Columns(D, Block_Grid, nb, {3, 5, 7, 9, 11, 13}, "fixed");
      if (z)
        Show_Code_Columns(D, Internal_Grid, ni, {2, 4, 6}, "fixed");
      else
        Show_Code_Columns(D, Internal_Grid, ni, {2, 4, 6, 8, 10}, "fixed");
    }
  };
  while (Run_Dialog_Steps(D, changed, pressed) == wk::OK_Button) {
    const int nf =
        std::min(static_cast<int>(wk::Field_Integer(D, Free_Count)), wk::Grid_Rows(D, Free_Grid));
    const int nb = wk::Field_Enabled(D, Block_Count)
                       ? std::min(static_cast<int>(wk::Field_Integer(D, Block_Count)),
                                  wk::Grid_Rows(D, Block_Grid))
                       : 0;
    const std::vector<int> sizes = Shown_Counts(nb);
    std::string fault;
    // A block of no atoms writes none, and its name is not used.
    for (int b = 1; b <= nb && fault.empty(); ++b)
      if (sizes[b - 1] > 0) fault = Name_Fault(std::string(ORBX_Kit::Trim(wk::Cell_Text(D, Block_Grid, b, 1))));
    for (int r = 1; r <= nf && fault.empty(); ++r) {
      const std::string label = wk::Cell_Text(D, Free_Grid, r, 1);
      if (Rigid_Label_Number(label).value_or(2) != 0)
        fault =
            "The label " + label + " of a free atom would read back as an atom of a rigid block";
    }
    if (!fault.empty()) {
      ORBX_Messages::Show_Error_Box(fault);
      continue;
    }
    // The new atom list: the records behind the rows, blank for new rows.
    std::vector<dm::Atom_Param_Record> list;
    for (int r = 1; r <= nf; ++r)
      list.push_back(r <= nfree ? dm::Atom(Document(), free[r - 1]) : dm::Atom_Param_Record{});
    int q = 0;
    for (int b = 1; b <= nb; ++b)
      for (int k = 1; k <= sizes[b - 1]; ++k, ++q)
        list.push_back(q < static_cast<int>(internal_atoms.size())
                           ? dm::Atom(Document(), internal_atoms[q])
                           : dm::Atom_Param_Record{});
    if (!Set_Phase_Atom_Count(phase, static_cast<int>(list.size()))) continue;
    for (std::size_t k = 0; k < list.size(); ++k)
      dm::Atom(Document(), offset + 1 + static_cast<int>(k)) = list[k];
    // Free atoms; the first row that cannot be read ends them.
    for (int r = 1; r <= nf; ++r) {
      dm::Atom_Param_Record& a = dm::Atom(Document(), offset + r);
      a.Atom_Label =
          dm::Cut_Field(wk::Cell_Text(D, Free_Grid, r, 1), dm::Atom_Param_Record::Label_Width);
      a.Typ = dm::Cut_Field(wk::Cell_Text(D, Free_Grid, r, 2), dm::Atom_Param_Record::Typ_Width);
      a.N_t = 2;
      if (!Store_Slot_Columns(D, Free_Grid, r, 3, offset + r, Free_Slots)) {
        ORBX_Messages::Show_Error_Box("Some Cells are undefined in free atoms area");
        break;
      }
    }
    // Block atoms: labelled name + place; the block's position and
    // orientation held by its first atom with their codewords, its
    // position and Chi and its kind of coordinates by all.
    int j = offset + nf;
    q = 0;
    const bool z_shown = layout.Z_Matrix();
    // As a Z-matrix the grid shows the coordinates only; B and Occ are
    // those it showed before the box was ticked.
    const std::span<const int> shown_slots(Internal_Slots.data(), z_shown ? 3 : Internal_Slots.size());
    for (int b = 1; b <= nb; ++b) {
      const std::string name(ORBX_Kit::Trim(wk::Cell_Text(D, Block_Grid, b, 1)));
      const int head = j + 1;
      bool skip = false;
      for (int k = 1; k <= sizes[b - 1]; ++k) {
        ++q, ++j;
        if (skip) continue;
        dm::Atom_Param_Record& a = dm::Atom(Document(), j);
        a.Atom_Label = name + std::to_string(k);
        a.Typ =
            dm::Cut_Field(wk::Cell_Text(D, Internal_Grid, q, 1), dm::Atom_Param_Record::Typ_Width);
        a.N_t = 0;
        bool read = q <= wk::Grid_Rows(D, Internal_Grid) &&
                    Store_Slot_Columns(D, Internal_Grid, q, 2, j, shown_slots);
        if (z_shown) read = layout.Store_B_Occ(q, j) && read;
        if (k == 1) {
          read = Store_Slot_Columns(D, Block_Grid, b, 3, j, Block_Slots) && read;
        } else {
          const dm::Atom_Param_Record& first = dm::Atom(Document(), head);
          a.Mag = first.Mag, a.Vek = first.Vek;
          // The block refines them through its first atom: a codeword here
          // too would read as one shared with another parameter.
          for (const int s : Shared_Block_Slots)
            a.Atom_Values[s] = first.Atom_Values[s], a.Atom_Codes[s] = 0.0f;
        }
        if (z_shown && k == 1) a.Atom_Values[Group_Kind_Slot] = Z_Matrix_Kind;
        for (int n = 0; n < 3 && z_shown && k > 1; ++n) {
          const auto atom_n = wk::Cell_Integer(D, Internal_Grid, q, First_Own_Column + n);
          if (atom_n)
            a.Atom_Values[Group_Kind_Slot + n] = static_cast<float>(*atom_n);
          else
            read = false;
        }
        if (!read) {
          ORBX_Messages::Show_Error_Box("Some Cells are undefined in ridig blocks area");
          skip = true;
        }
      }
    }
    break;
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
