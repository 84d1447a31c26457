// Reading a 5 000-atom P 1 CIF with deviations and an anisotropic loop:
// the whole road of Read_Structure_File (the file's lines, the CIF
// document, cell, group and atoms), and the document and records from lines
// already in memory.  ORBX_BENCH_CIF names the file (bench/cif_5000_atoms.py
// writes it and times gemmi's reader on the same file in the same run);
// without it the benchmark writes a file of the same kind itself.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "structure_files/orbx_structure_input.h"
#include "text_math/orbx_text.h"

namespace {

namespace SI = ORBX_Structure_Input;
constexpr int N_Atoms = 5000;

std::string Write_Default_File() {
  const std::string path =
      (std::filesystem::temp_directory_path() / "orbx_bench_p1_5000.cif").string();
  std::ofstream out(path);
  out << "data_p1_5000\n_cell_length_a 31.2345(4)\n_cell_length_b 32.3456(5)\n"
         "_cell_length_c 33.4567(6)\n_cell_angle_alpha 89.123(2)\n_cell_angle_beta 91.234(3)\n"
         "_cell_angle_gamma 92.345(4)\n_symmetry_space_group_name_Hall 'P 1'\n"
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
         "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
         "_atom_site_occupancy\n";
  char line[160];
  for (int i = 0; i < N_Atoms; ++i) {
    std::snprintf(line, sizeof line, "C%d C %.5f(%d) %.5f(%d) %.5f(%d) %.4f(%d) 1\n", i + 1,
                  std::fmod(i * 0.618033988749895, 1.0), 1 + i % 9,
                  std::fmod(i * 0.414213562373095, 1.0), 2 + i % 7,
                  std::fmod(i * 0.732050807568877, 1.0), 3 + i % 5, 0.01 + (i % 50) * 0.001,
                  1 + i % 4);
    out << line;
  }
  return path;
}

const std::string& File() {
  static const std::string path = [] {
    const char* env = std::getenv("ORBX_BENCH_CIF");
    return env ? std::string(env) : Write_Default_File();
  }();
  return path;
}

void BM_Read_Structure_File_Cif(benchmark::State& state) {
  SI::Cell_Type cell;
  SI::SpaceGroup_Record group;
  SI::Atom_Array atoms;
  for (auto _ : state) {
    SI::Read_Structure_File(File(), cell, group, atoms, "CIF");
    benchmark::DoNotOptimize(atoms.atom.data());
  }
  if (SI::Structure_Input_Error || atoms.natoms != N_Atoms) {
    state.SkipWithError(SI::Structure_Input_Message.c_str());
  }
  state.SetItemsProcessed(state.iterations() * N_Atoms);
}

void BM_Cif_Get_Structure_From_Lines(benchmark::State& state) {
  SI::Text_Line_List list;
  SI::File_To_Line_List(File(), list);
  SI::Cell_Type cell;
  SI::SpaceGroup_Record group;
  SI::Atom_Array atoms;
  for (auto _ : state) {
    SI::Cif_Get_Structure(list.line, list.nlines, cell, group, atoms);
    benchmark::DoNotOptimize(atoms.atom.data());
  }
  state.SetItemsProcessed(state.iterations() * N_Atoms);
}

BENCHMARK(BM_Read_Structure_File_Cif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cif_Get_Structure_From_Lines)->Unit(benchmark::kMillisecond);

}  // namespace
