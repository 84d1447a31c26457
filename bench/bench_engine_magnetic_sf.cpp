// Magnetic structure factors of the refinement engine on a 64-atom phase
// with 8 operators (the point group mmm with the translations of P n m a,
// moments turned as axial vectors) and its reflections to d = 1 angstrom:
//   - |M_perp|^2 of every reflection by Magnetic_Sf, values only;
//   - the same with x, y, z, Biso and the three moment components of every
//     atom refined (448 derivatives per reflection, as a cycle needs);
//   - numpy's vectorised sums of the same F_M and |M_perp|^2 over all
//     reflections at once (bench/magnetic_sf_numpy.py, timed inside Python,
//     median of its passes), in the same run; "relative_sum" compares the
//     two sums of |M_perp|^2, "cpu_ms" is numpy's processor time per pass.
// and the modulated structure factor of a 2 x 2 x 2 supercell beside
// numpy's placement of every displaced atom and one matrix product
// (bench/modulated_sf_numpy.py).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "numpy_reference.h"
#include "os/os.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Data_Model;

constexpr int Atoms = 64;
// The limit applies to S = 1/(2d), so d = 1 gives 0.5, and the squares stored by Build stay at or
// below 0.25.
constexpr float Smax = 0.5f;  // d = 1 angstrom
const std::array<float, 6> Cell{10.2f, 11.1f, 9.7f, 90.0f, 90.0f, 90.0f};
// Both sides get these seven numbers in this order: Build copies them to Coefficients 1 to 7, and
// the numpy benchmark appends them to each atom line.
const std::array<float, 7> Fe3_J0{0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};

// One symmetry operator: R and t act on positions, M on moments or displacement vectors. The
// builders set diagonal elements only, so the empty braces are needed to make the other six
// elements of R and M zero.
struct Bench_Op {
  ORBX_Vector_Algebra::Int_Matrix3 R{}, M{};
  std::array<float, 3> t{};
  float phase = 0;
};

// The model as plain numbers, kept beside the engine's records so that the numpy script can be
// handed the same values. h and s2 run in parallel, one entry per reflection.
struct Magnetic_Phase {
  std::vector<Bench_Op> ops;
  std::vector<std::array<float, 8>> atoms;  // x y z B occ Rx Ry Rz
  std::vector<std::array<float, 3>> h;
  std::vector<float> s2;
};

// Fills the engine's global records (Phase(1), Pattern(1), Atom(a)) and returns the same model as
// plain numbers. Engine_Pass uses both, so it must follow the Build whose result it is given. The
// flag changes what is refined, not the atoms or the reflections.
Magnetic_Phase Build(bool refined) {
  Run_Services::Message_Sink::Set_Echo(false);
  Magnetic_Phase s;
  // mmm with the translations of P n m a.
  const int signs[8][3] = {{1, 1, 1},   {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1},
                           {-1, -1, -1}, {1, 1, -1},  {1, -1, 1},  {-1, 1, 1}};
  // The last four operators are the first four times the inversion. They can repeat the same
  // translations because each component is 0 or 1/2, and -1/2 equals 1/2 modulo a lattice
  // translation.
  const float shifts[8][3] = {{0, 0, 0},       {0.5f, 0, 0.5f}, {0, 0.5f, 0},    {0.5f, 0.5f, 0.5f},
                              {0, 0, 0},       {0.5f, 0, 0.5f}, {0, 0.5f, 0},    {0.5f, 0.5f, 0.5f}};
  for (int g = 0; g < 8; ++g) {
    Bench_Op op;
    const int det = signs[g][0] * signs[g][1] * signs[g][2];
    for (int i = 0; i < 3; ++i) {
      op.R[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = signs[g][i];
      // Inversion leaves an axial vector unchanged, hence the factor det. For g = 5 the signs are
      // (1, 1, -1) and det is -1, so M has the diagonal (-1, -1, 1), the same as for g = 1.
      op.M[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = det * signs[g][i];
      op.t[static_cast<std::size_t>(i)] = shifts[g][i];
    }
    op.phase = g == 3 || g == 6 ? 0.5f : 0.0f;
    s.ops.push_back(op);
  }
  // The fixed seed gives each Build in a run the same atoms, so the engine and numpy benchmarks
  // work on one structure.
  std::mt19937 random(20260611u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Engine_Test::Phase_Setup phase;
  // The phase is set up in P 1; its eight operators are written into the records by hand once
  // Build_Calculation has run.
  phase.symbol = "P 1";
  phase.cell = Cell;
  phase.jbt = 1;
  phase.jtyp = 1;
  for (int a = 0; a < Atoms; ++a) {
    // A braced list is evaluated left to right, so the draws go to x, y, z, B and the moment
    // components in that order. B lies between 0.2 and 1.2, each moment component between -2 and
    // 2.
    s.atoms.push_back({unit(random), unit(random), unit(random), 0.2f + unit(random), 1.0f,
                       4 * unit(random) - 2, 4 * unit(random) - 2, 4 * unit(random) - 2});
    phase.sites.push_back({"Fe" + std::to_string(a + 1), "MFE3"});
  }
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = 1;
  // MaxPARAM is 7 * 64 + 1 = 449, enough for the 448 parameters of the refined case.
  Engine_Test::Build_Calculation(
      {phase}, {pattern},
      {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 40000, .MaxPARAM = 7 * Atoms + 1, .MaxOVERL = 5});
  Phase_Record& ph = Phase(1);
  ph.Nsym = 8;
  ph.Cen = 1;
  ph.MagMat = 1;
  ph.Mult_Factor = 1;
  ph.Mult_Factor_Sq = 1;
  ph.Phase_SpaceGroup.Operators.resize(8);
  for (int g = 0; g < 8; ++g) {
    auto& op = ph.Phase_SpaceGroup.Operators[static_cast<std::size_t>(g)];
    op.Rotation = s.ops[static_cast<std::size_t>(g)].R;
    op.Translation = s.ops[static_cast<std::size_t>(g)].t;
    int index = 0;
    // The engine's record holds the moment matrix as an index, looked up here from M. Operators
    // counts from 0, but MagOp_Index and MPhas count from 1, hence g + 1.
    ORBX_Space_Groups::Rotation_Symbol_Index(s.ops[static_cast<std::size_t>(g)].M, 1, 36, index);
    ph.MagOp_Index(1, g + 1) = index;
    ph.MPhas(1, g + 1) = s.ops[static_cast<std::size_t>(g)].phase;
  }
  Species_Table_Record& sp = Pattern(1).Species;
  // The coefficients go into species slot N_SPE, and each atom's species index is pointed at that
  // slot below, so engine and script use the same form factor.
  for (int k = 0; k < 7; ++k) sp.Coefficients(k + 1, N_SPE) = Fe3_J0[static_cast<std::size_t>(k)];
  for (int a = 1; a <= Atoms; ++a) {
    Atom_Param_Record& at = Atom(a);
    at.N_t = 1;
    at.Mag = 1;
    for (int v = 0; v < 8; ++v)
      at.Atom_Values[v + 1] = s.atoms[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(v)];
    at.Atom_Species_Index(2, 1) = N_SPE;
    // Slots follow the order of the atoms array, counted from 1. Slot 5, the occupancy, is left
    // out, which makes 7 parameters per atom.
    if (refined)
      for (int slot : {1, 2, 3, 4, 6, 7, 8}) Engine_Test::Refine_Atom(a, slot);
  }
  Global().ICRYG = 0;
  ph.Atoms_Fixed = !refined;
  ORBX_Space_Groups::SpaceGroup_Record p1;
  // The list is generated in P -1 instead of from the eight operators: one of each Friedel pair is
  // kept, and reflections that the translations would extinguish stay in.
  ORBX_Space_Groups::Set_SpaceGroup("P -1", p1);
  ORBX_Hkl::Reflection_Array list;
  ORBX_Hkl::Generate_Hkl_Sorted_Alloc(ph.Phase_Cell, p1, true, 0.0f, Smax, "s", Limits().MaxREFLT,
                                      list);
  for (int r = 0; r < list.NRef; ++r) {
    const auto& ref = list.Ref[static_cast<std::size_t>(r)];
    s.h.push_back({static_cast<float>(ref.H[0]), static_cast<float>(ref.H[1]),
                   static_cast<float>(ref.H[2])});
    s.s2.push_back(ref.S * ref.S);
  }
  return s;
}

// Sums |M_perp|^2 over the reflections, in double so that adding thousands of floats loses little.
// The sum serves as the benchmark's result and as the reference for numpy.
double Engine_Pass(const Magnetic_Phase& s) {
  const Phase_Record& ph = Phase(1);
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(1);
  double sum = 0;
  for (std::size_t r = 0; r < s.h.size(); ++r) {
    float f2 = 0.0f;
    // All reflections share one derivative buffer, so it is cleared before each call; this
    // clearing is part of the timed work.
    std::fill(calc.deriv.begin(), calc.deriv.end(), 0.0f);
    Structure_Factors::Magnetic_Sf(calc, 1, 1, ph.Nsym, ph.Nat, 0, 1, s.h[r], s.s2[r], f2,
                                   {.kvec = 0});
    sum += f2;
  }
  return sum;
}

void BM_Engine_Magnetic_Sf(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  // The benchmark argument selects values only (0) or refined parameters (1). Building happens
  // before the loop and is not timed.
  const Magnetic_Phase s = Build(state.range(0) != 0);
  double sum = 0;
  for (auto _ : state) {
    sum = Engine_Pass(s);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["reflections"] = static_cast<double>(s.h.size());
  state.counters["derivatives"] = Global().NREF_Count;
}
BENCHMARK(BM_Engine_Magnetic_Sf)->ArgName("refined")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Runs the engine once, untimed, for the sum that the script's result is compared with, then
// passes the model on in text files. Build(false) is enough, as the sum needs no derivatives.
void BM_Numpy_Magnetic_Sf(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Magnetic_Phase s = Build(false);
  const double ours = Engine_Pass(s);
  const auto temporary = [](const char* name) {
    return OS::Join_Path(OS::Temporary_Directory(), std::string("orbx_bench_msf_") + name);
  };
  const std::string phase = temporary("phase.txt"), reflections = temporary("reflections.txt"),
                    output = temporary("numpy.txt");
  {
    // The enclosing block ends before the script starts, so the destructors of f and g have
    // flushed and closed both files by then.
    std::ofstream f(phase);
    for (float v : Cell) f << v << ' ';
    f << '\n';
    for (const Bench_Op& op : s.ops) {
      // An operator line holds 22 numbers: nine of R by rows, three of t, nine of M by rows, and
      // the phase.
      f << "op";
      for (const auto& row : op.R)
        for (int v : row) f << ' ' << v;
      for (float v : op.t) f << ' ' << v;
      for (const auto& row : op.M)
        for (int v : row) f << ' ' << v;
      f << ' ' << op.phase << '\n';
    }
    for (const auto& a : s.atoms) {
      f << "atom";
      for (float v : a) f << ' ' << v;
      for (float v : Fe3_J0) f << ' ' << v;
      f << '\n';
    }
    std::ofstream g(reflections);
    // Nine significant digits are enough to recover a float exactly, so the script reads the same
    // s2 as the engine was given.
    g.precision(9);
    for (std::size_t r = 0; r < s.h.size(); ++r)
      g << s.h[r][0] << ' ' << s.h[r][1] << ' ' << s.h[r][2] << ' ' << s.s2[r] << '\n';
  }
  const std::string script = std::string(ORBX_SOURCE_DIR) + "/bench/magnetic_sf_numpy.py";
  Bench::Run_Numpy_Reference(state, {"/usr/bin/python3", script, phase, reflections, "5", output}, output,
                              "reflections", ours);
  for (const std::string& f : {phase, reflections, output}) std::remove(f.c_str());
}
// With manual time the benchmark reports the time handed to it, not the duration of the loop body,
// which includes starting Python.
BENCHMARK(BM_Numpy_Magnetic_Sf)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A modulated phase of 16 atoms, 4 operators and one mode each on k =
// (1/2,1/2,1/2): a 2 x 2 x 2 supercell, neutron scattering lengths, its
// reflections (and satellites) to d = 1 angstrom.
struct Modulated_Phase {
  std::vector<Bench_Op> ops;
  // Entries 0 to 4 go to Atom_Values 1 to 5, and entries 7 to 13 (R, I, psi) to Atom_Values 19 to
  // 25. Entries 5 and 6 are written to the script's file.
  std::vector<std::array<float, 14>> atoms;  // x y z B occ b vector R I psi
  std::vector<std::array<float, 3>> h;
  std::vector<float> s2;
};

// Works like Build, for displacements instead of moments and with nothing refined. Modulated_Pass
// depends on the global records left here.
Modulated_Phase Build_Modulated() {
  Run_Services::Message_Sink::Set_Echo(false);
  Modulated_Phase s;
  const int signs[4][3] = {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
  const float shifts[4][3] = {{0, 0, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}};
  for (int g = 0; g < 4; ++g) {
    Bench_Op op;
    for (int i = 0; i < 3; ++i) {
      op.R[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = signs[g][i];
      // Displacements are polar vectors, so M is R itself, without the determinant factor.
      op.M[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = signs[g][i];
      op.t[static_cast<std::size_t>(i)] = shifts[g][i];
    }
    op.phase = 0.1f * static_cast<float>(g);
    s.ops.push_back(op);
  }
  std::mt19937 random(20261228u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Engine_Test::Phase_Setup phase;
  phase.symbol = "P 1";
  phase.cell = Cell;
  phase.jbt = 15;
  phase.jtyp = 1;
  constexpr int Count = 16;
  for (int a = 0; a < Count; ++a) {
    // The sixth value is replaced by a common one below, but its draw still advances the
    // generator: dropping it would change the later numbers.
    s.atoms.push_back({unit(random), unit(random), unit(random), 0.2f + unit(random), 1.0f,
                       0.5f + unit(random), 1.0f, 0.05f * unit(random), 0.05f * unit(random),
                       0.05f * unit(random), 0.05f * unit(random), 0.05f * unit(random),
                       0.05f * unit(random), unit(random)});
    phase.sites.push_back({"A" + std::to_string(a + 1), "FE"});
  }
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = 1;
  Engine_Test::Build_Calculation(
      {phase}, {pattern},
      {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 40000, .MaxPARAM = 10, .MaxOVERL = 5});
  Phase_Record& ph = Phase(1);
  ph.Nsym = 4, ph.Cen = 1, ph.DepMat = 1, ph.Mult_Factor = 1, ph.Mult_Factor_Sq = 1;
  ph.Nvk = 1;
  for (int c = 1; c <= 3; ++c) ph.Kvec_Values(1, c) = 0.5f;
  ph.Phase_SpaceGroup.Operators.resize(4);
  for (int g = 0; g < 4; ++g) {
    auto& op = ph.Phase_SpaceGroup.Operators[static_cast<std::size_t>(g)];
    op.Rotation = s.ops[static_cast<std::size_t>(g)].R;
    op.Translation = s.ops[static_cast<std::size_t>(g)].t;
    int index = 0;
    ORBX_Space_Groups::Rotation_Symbol_Index(s.ops[static_cast<std::size_t>(g)].M, 1, 36, index);
    ph.DispOp_Index(1, g + 1) = index;
    ph.DPhas(1, g + 1) = s.ops[static_cast<std::size_t>(g)].phase;
  }
  Species_Table_Record& sp = Pattern(1).Species;
  for (int a = 1; a <= Count; ++a) {
    const auto& v = s.atoms[static_cast<std::size_t>(a - 1)];
    Atom_Param_Record& at = Atom(a);
    for (int q = 0; q < 5; ++q) at.Atom_Values[q + 1] = v[static_cast<std::size_t>(q)];
    at.N_t = 1;
    at.Nki = 1;
    at.K_Line_Mag[1] = 1;
    at.K_Line_Vek[1] = 1;
    for (int q = 0; q < 7; ++q) at.Atom_Values[19 + q] = v[static_cast<std::size_t>(7 + q)];
    // One species per atom would exceed the table: the first slot's length.
    at.Atom_Species_Index(1, 1) = N_SPE;
  }
  // With all coefficients and the imaginary part zero, the scattering length is the real part
  // alone, the same at every angle.
  for (int k = 1; k <= 11; ++k) sp.Coefficients(k, N_SPE) = 0.0f;
  sp.Real_Part[N_SPE] = 0.945f;
  sp.Imag_Part[N_SPE] = 0.0f;
  // All atoms share one species slot in the engine, so the script's copy must carry that slot's
  // value too.
  for (auto& a : s.atoms) a[5] = 0.945f;
  ORBX_Space_Groups::SpaceGroup_Record p1;
  ORBX_Space_Groups::Set_SpaceGroup("P -1", p1);
  ORBX_Hkl::Reflection_Array list;
  ORBX_Hkl::Generate_Hkl_Sorted_Alloc(ph.Phase_Cell, p1, true, 0.0f, Smax, "s", Limits().MaxREFLT,
                                      list);
  for (int r = 0; r < list.NRef; ++r) {
    const auto& ref = list.Ref[static_cast<std::size_t>(r)];
    // Each entry is shifted by k, for example (1, 0, 2) to (1.5, 0.5, 2.5), and only shifted
    // vectors are stored. The shift follows the Smax cut, so some may lie slightly beyond it.
    s.h.push_back({ref.H[0] + 0.5f, ref.H[1] + 0.5f, ref.H[2] + 0.5f});
    const auto& h = s.h.back();
    const auto& m = Phase_Pattern(1, 1).Phase_Values;
    // The list's S belongs to the unshifted indices, so s2 is recomputed as 1/(4d^2) from the
    // reciprocal metric. For (0.5, 0.5, 0.5) the three squares give 0.25 * 0.25 * 0.02836 =
    // 0.00177; the cross terms vanish in this right-angled cell.
    s.s2.push_back(0.25f * (m[6] * h[0] * h[0] + m[7] * h[1] * h[1] + m[8] * h[2] * h[2] +
                            m[9] * h[1] * h[2] + m[10] * h[0] * h[2] + m[11] * h[0] * h[1]));
  }
  return s;
}

double Modulated_Pass(const Modulated_Phase& s) {
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(1);
  double sum = 0;
  for (std::size_t r = 0; r < s.h.size(); ++r) {
    float f2 = 0.0f;
    // The literals 4 and 16 must match the operator and atom counts set in Build_Modulated.
    Structure_Factors::Modulated_Sf(calc, 1, 1, 4, 16, 0, 1, s.h[r], s.s2[r], f2);
    sum += f2;
  }
  return sum;
}

void BM_Engine_Modulated_Sf(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Modulated_Phase s = Build_Modulated();
  double sum = 0;
  for (auto _ : state) {
    sum = Modulated_Pass(s);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["reflections"] = static_cast<double>(s.h.size());
}
BENCHMARK(BM_Engine_Modulated_Sf)->Unit(benchmark::kMillisecond);

void BM_Numpy_Modulated_Sf(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Modulated_Phase s = Build_Modulated();
  const double ours = Modulated_Pass(s);
  const auto temporary = [](const char* name) {
    return OS::Join_Path(OS::Temporary_Directory(), std::string("orbx_bench_mod_") + name);
  };
  const std::string phase = temporary("phase.txt"), reflections = temporary("reflections.txt"),
                    output = temporary("numpy.txt");
  {
    std::ofstream f(phase);
    for (float v : Cell) f << v << ' ';
    // Doubling each axis makes k integral in the supercell: (1.5, 0.5, 2.5) becomes (3, 1, 5). The
    // leading line break ends the cell line.
    f << "\nsuper 2 2 2\nkvec 0.5 0.5 0.5\n";
    for (const Bench_Op& op : s.ops) {
      f << "op";
      for (const auto& row : op.R)
        for (int v : row) f << ' ' << v;
      for (float v : op.t) f << ' ' << v;
      for (const auto& row : op.M)
        for (int v : row) f << ' ' << v;
      f << ' ' << op.phase << '\n';
    }
    for (const auto& a : s.atoms) {
      f << "atom";
      for (float v : a) f << ' ' << v;
      f << '\n';
    }
    std::ofstream g(reflections);
    g.precision(9);
    for (std::size_t r = 0; r < s.h.size(); ++r)
      g << s.h[r][0] << ' ' << s.h[r][1] << ' ' << s.h[r][2] << ' ' << s.s2[r] << '\n';
  }
  const std::string script = std::string(ORBX_SOURCE_DIR) + "/bench/modulated_sf_numpy.py";
  Bench::Run_Numpy_Reference(state, {"/usr/bin/python3", script, phase, reflections, "5", output}, output,
                              "reflections", ours);
  for (const std::string& f : {phase, reflections, output}) std::remove(f.c_str());
}
BENCHMARK(BM_Numpy_Modulated_Sf)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
