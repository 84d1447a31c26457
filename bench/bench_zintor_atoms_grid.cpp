// Opening the structure-atoms grid of the control-file editor on an
// 830-atom phase (label, type and five values with their refine boxes and
// state colours per atom), beside filling the same grid with the same texts
// and colours through the window kit alone, without the code-cell states.
// The states come from one count of the code numbers, so the fill stays
// linear in the atoms whatever the number of codewords.
//
// Figures (offscreen platform, default build, machine load 11, medians of
// 5), with the thermal-kind and species columns: the editor's fill 42.5 ms,
// the kit alone 50.1 ms (0.85; another run 66.8 ms against 47.1 ms, 1.42).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace {

namespace wk = Window_Kit;
namespace dm = Data_Model;
constexpr int Atoms = 830, Dialog = 900, Grid = 1100;

void Set_Up_Model() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  dm::Global(Zintor::Document()).NPHASE = 1;
  dm::Global(Zintor::Document()).NPATT = 1;
  dm::Phase(Zintor::Document(), 1).Nat = Atoms;
  for (int n = 1; n <= Atoms; ++n) {
    dm::Atom_Param_Record& a = dm::Atom(Zintor::Document(), n);
    a.Atom_Label = "A" + std::to_string(n);
    a.Typ = "O";
    for (int k = 1; k <= 5; ++k) {
      a.Atom_Values[k] = 0.001f * static_cast<float>(n * k % 997);
      // Refined, some numbers shared by two atoms, some fixed.
      a.Atom_Codes[k] = k == 5 ? 0.0f : static_cast<float>(10 * ((n * 5 + k) / 2) + 1);
    }
  }
  std::vector<wk::Grid_Column> columns = {{.title = "Label"}, {.title = "Type"}};
  for (const char* name : {"X", "Y", "Z", "Biso", "Occ"}) {
    columns.push_back({.title = name, .kind = wk::Cell_Kind::Real, .decimals = 5});
    columns.push_back({.title = "Ref", .kind = wk::Cell_Kind::Check_Box});
  }
  columns.push_back({.title = "Therm. Fact.",
                     .kind = wk::Cell_Kind::Choice,
                     .items = {"Isotropic", "Anisotropic", "SpecFormFactor", "BIso -> BAniso"}});
  columns.push_back({.title = "Species", .kind = wk::Cell_Kind::Integer});
  wk::Load_Dialog({.id = Dialog,
                   .fields = {{.id = Grid, .kind = wk::Field_Kind::Grid, .lines = 10,
                               .columns = columns}}});
}

void BM_Editor_Atoms_Grid(benchmark::State& state) {
  Set_Up_Model();
  for (auto _ : state) {
    wk::Set_Grid_Rows(Dialog, Grid, 0);
    Zintor::Dialogs::Fill_Structure_Atoms_Grid(Dialog, Grid, 1, true);
  }
  state.SetItemsProcessed(state.iterations() * Atoms);
}
BENCHMARK(BM_Editor_Atoms_Grid)->Unit(benchmark::kMillisecond);

void BM_Kit_Only_Atoms_Grid(benchmark::State& state) {
  Set_Up_Model();
  for (auto _ : state) {
    wk::Set_Grid_Rows(Dialog, Grid, 0);
    wk::Set_Grid_Rows(Dialog, Grid, Atoms);
    for (int n = 1; n <= Atoms; ++n) {
      const dm::Atom_Param_Record& a = dm::Atom(Zintor::Document(), n);
      char label[24];
      std::snprintf(label, sizeof label, "Atom #%3d", n);
      wk::Set_Grid_Row_Label(Dialog, Grid, n, label);
      wk::Set_Cell_Text(Dialog, Grid, n, 1, a.Atom_Label);
      wk::Set_Cell_Text(Dialog, Grid, n, 2, a.Typ);
      for (int k = 1; k <= 5; ++k) {
        const int column = 3 + 2 * (k - 1);
        const bool refined = a.Atom_Codes[k] != 0.0f;
        wk::Set_Cell_Text_Colour(Dialog, Grid, n, column, refined ? wk::Blue : wk::Black);
        wk::Set_Cell_Real(Dialog, Grid, n, column, static_cast<double>(a.Atom_Values[k]));
        wk::Set_Cell_Checked(Dialog, Grid, n, column + 1, refined);
      }
      wk::Set_Cell_Choice(Dialog, Grid, n, 13, 1);
      wk::Set_Cell_Integer(Dialog, Grid, n, 14, a.Spc);
    }
  }
  state.SetItemsProcessed(state.iterations() * Atoms);
}
BENCHMARK(BM_Kit_Only_Atoms_Grid)->Unit(benchmark::kMillisecond);

}  // namespace
