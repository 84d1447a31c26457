// Refinement-code cells: the state of a codeword, its cell and box.
#include <cmath>
#include <cstdio>
#include <span>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {

namespace dm = Data_Model;

// The number of a codeword of the records: |c| / 10, the fraction dropped.
int Stored_Number(float code) { return static_cast<int>(std::fabs(code) / 10.0f); }

// The number of the codeword a cell shows: |c| rounded, then / 10; 0 for
// the states that need no count.
int Shown_Number(float code, bool& decided, std::string& state) {
  const float a = std::fabs(code);
  decided = true;
  if (a <= 0.001f) {
    state = "fixed";
    return 0;
  }
  if (std::fabs(1.0f - a) <= 0.001f) {
    state = "refin";
    return 0;
  }
  const int n = static_cast<int>(std::lround(a)) / 10;
  if (n == 0) {
    state = "refin";
    return 0;
  }
  decided = false;
  return n;
}

template <class Visit>
void For_Each_Code(Visit&& visit) {
  const dm::Global_Control& g = dm::Global(Document());
  int atom = 0;
  for (int i = 1; i <= g.NPHASE && i <= dm::NPHT; ++i) {
    const dm::Phase_Record& ph = dm::Phase(Document(), i);
    for (int a = 1; a <= ph.Nat && atom < dm::NATS; ++a) {
      ++atom;
      for (const float c : dm::Atom(Document(), atom).Atom_Codes) visit(c);
    }
    for (int v = 1; v <= ph.Nvk && v <= dm::N_EQ; ++v)
      for (int k = 1; k <= 3; ++k) visit(ph.Kvec_Codes(v, k));
  }
  for (int p = 1; p <= g.NPATT && p <= dm::Pattern_Slots; ++p) {
    for (int i = 1; i <= g.NPHASE && i <= dm::NPHT; ++i)
      for (const float c : dm::Phase_Pattern(Document(), i, p).Phase_Codes) visit(c);
    for (const float c : dm::Pattern(Document(), p).GLB_Code) visit(c);
  }
}

}  // namespace

std::string Code_Cell_State(float code) {
  bool decided = false;
  std::string state;
  const int n = Shown_Number(code, decided, state);
  if (decided) return state;
  int count = 0;
  For_Each_Code([&](float c) {
    if (Stored_Number(c) == n) ++count;
  });
  return count >= 2 ? "refco" : "refin";
}

Code_Number_Counts::Code_Number_Counts() {
  For_Each_Code([this](float c) {
    const int n = Stored_Number(c);
    if (n <= 0) return;
    if (static_cast<std::size_t>(n) >= users_.size()) users_.resize(n + 1, 0);
    ++users_[n];
  });
}

std::string Code_Number_Counts::State(float code) const {
  bool decided = false;
  std::string state;
  const int n = Shown_Number(code, decided, state);
  if (decided) return state;
  return Users(n) >= 2 ? "refco" : "refin";
}

int Code_Number_Counts::Users(int n) const {
  return n > 0 && static_cast<std::size_t>(n) < users_.size() ? users_[n] : 0;
}

float Refine_Box_To_Code(bool ticked, float code) {
  if (!ticked) return 0.0f;
  return std::fabs(code) < 0.001f ? 1.0f : code;
}

void Put_Code_Cell(int dialog, int grid, int column, int row, double value,
                   std::string_view state) {
  namespace wk = Window_Kit;
  if (state == "refco") wk::Set_Cell_Text_Colour(dialog, grid, row, column, wk::Red);
  else if (state == "refin") wk::Set_Cell_Text_Colour(dialog, grid, row, column, wk::Blue);
  else if (state == "fixed") wk::Set_Cell_Text_Colour(dialog, grid, row, column, wk::Black);
  wk::Set_Cell_Real(dialog, grid, row, column, value);
  wk::Set_Cell_Checked(dialog, grid, row, column + 1, state != "fixed");
}

void Refine_Box_Toggled(int dialog, const Window_Kit::Message& changed,
                        const std::function<float(int row, int column)>& stored_code) {
  const int column = changed.x, row = changed.y;
  if (column < 2 || column % 2 != 0 || row < 1) return;
  Show_Box_State(dialog, changed.value, row, column - 1,
                 [&] { return stored_code(row, column - 1); });
}

void Show_Box_State(int dialog, int grid, int row, int value_column,
                    const std::function<float()>& stored_code) {
  namespace wk = Window_Kit;
  const bool ticked = wk::Cell_Checked(dialog, grid, row, value_column + 1);
  const std::optional<double> v = wk::Cell_Real(dialog, grid, row, value_column);
  if (!v) return;
  const std::string state =
      ticked ? Code_Number_Counts().State(Refine_Box_To_Code(true, stored_code())) : "fixed";
  Put_Code_Cell(dialog, grid, value_column, row, *v, state);
}

}  // namespace Zintor::Dialogs

namespace Zintor::Dialogs {

void Fill_Slot_Columns(int dialog, int grid, int row, int first_column, int atom,
                       std::span<const int> slots, const Code_Number_Counts& counts) {
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(Document(), atom);
  for (std::size_t k = 0; k < slots.size(); ++k)
    Put_Code_Cell(dialog, grid, first_column + 2 * static_cast<int>(k), row, a.Atom_Values[slots[k]],
                  counts.State(a.Atom_Codes[slots[k]]));
}

bool Store_Slot_Columns(int dialog, int grid, int row, int first_column, int atom,
                        std::span<const int> slots) {
  namespace wk = Window_Kit;
  Data_Model::Atom_Param_Record& a = Data_Model::Atom(Document(), atom);
  bool all_read = true;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const int column = first_column + 2 * static_cast<int>(k);
    const std::optional<double> v = wk::Cell_Real(dialog, grid, row, column);
    if (v) a.Atom_Values[slots[k]] = static_cast<float>(*v);
    else all_read = false;
    float& code = a.Atom_Codes[slots[k]];
    code = Refine_Box_To_Code(wk::Cell_Checked(dialog, grid, row, column + 1), code);
  }
  return all_read;
}

void Show_Code_Columns(int dialog, int grid, int rows, std::initializer_list<int> columns,
                       std::string_view state) {
  namespace wk = Window_Kit;
  for (int r = 1; r <= rows; ++r)
    for (const int c : columns)
      if (const std::optional<double> v = wk::Cell_Real(dialog, grid, r, c))
        Put_Code_Cell(dialog, grid, c, r, *v, state);
}

std::string Atom_Row_Label(int n) {
  char label[24];
  std::snprintf(label, sizeof label, "Atom #%3d", n);
  return label;
}

}  // namespace Zintor::Dialogs
