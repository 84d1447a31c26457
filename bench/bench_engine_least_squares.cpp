// The refinement cycle of the engine, by stage, and its normal equations
// beside BLAS and LAPACK.
//
// The cycle: a constant-wavelength X-ray pattern of 10 000 points (2theta
// 10 - 109.99 degrees, two wavelengths, polynomial background) of two
// phases, corundum (R -3 c) and an eight-atom P 21/c structure, profile 7,
// with 60 refined parameters: the zero shift, six background terms; per
// phase the scale, the metric (2 and 4 independent terms), U, V, W, X, Y;
// the free coordinates and B of corundum's atoms; x, y, z of the eight
// atoms and B of seven of them.  The observed pattern is the calculated one
// at the generating values; the cycle starts from values moved by a few
// per cent.
//   Cycle/full             one whole cycle (Lsq_Cycles with NCY = 1)
//   Cycle/stage:0 order    the ordering of the contributing reflections
//                          and the tabulated background
//   Cycle/stage:1 sf       |F|^2 with derivatives of every reflection
//   Cycle/stage:2 peaks    the peak parameters of every reflection (|F|^2
//                          included)
//   Cycle/stage:3 points   the point loop as the cycle runs it: peak
//                          parameters, profiles, derivatives and the
//                          normal-equation terms of every point
//   Cycle/stage:4 accum    the normal-equation terms alone, replayed from
//                          the derivatives of every point
//   Cycle/stage:5 solve    the solution of the 60 x 60 equations
//   Cycle/stage:6 results  the shifts applied, the agreement factors (the
//                          Bragg R-factors pass over the profiles again)
//                          and the cycle's listing
// so that profiles and derivatives = points - sf - accum; what the full
// cycle adds to the stages (order, points, solve, results) is the chi2
// and the loop's own work.
//
// The normal equations alone, dense (every derivative non-zero), 10 000
// observations of n = 60 and 500 parameters:
//   Accumulation/n         Add_Normal_Equation_Terms per observation
//   Blocked/n              the point stage's Normal_Block: the observations
//                          in blocks of 256 rows, each added by OpenBLAS
//                          ssyrk, the block's sums added to RJAC and VX
//   OpenBLAS_Ssyrk/n       OpenBLAS cblas_ssyrk and cblas_sgemv (one thread)
//                          on the same weighted rows in one call each
//   Ssyrk/n                BLAS ssyrk (upper triangle of A^T A) and sgemv
//                          (A^T r) on the same weighted rows
//   Solution/n             Solve_Normal_Equations (double-precision
//                          Cholesky through LAPACK dpotrf, dpotrs and dpotri,
//                          Gauss-Jordan with pivoting when the matrix is not
//                          clearly positive definite: inverse and solution)
//   Spotrf_Spotri/n        LAPACK spotrf, spotrs and spotri (single
//                          precision Cholesky: solution and inverse)
//   Dpotrf_Dpotri/n        LAPACK dpotrf, dpotrs and dpotri on the same
//                          matrix already in double: Solution/n's reference
// BLAS and LAPACK are OpenBLAS's (libopenblas-dev), as the engine links.
//
// Measured on the development machine: see the closing note of the engine's
// least-squares work.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/least_squares/least_squares.h"
#include "engine/profiles/profiles.h"
#include "engine/results/cycle_results.h"
#include "engine/run_services/message_sink.h"
#include "engine/structure_factors/structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"

#ifdef ORBX_HAVE_LAPACK
extern "C" {
void ssyrk_(const char* uplo, const char* trans, const int* n, const int* k, const float* alpha,
            const float* a, const int* lda, const float* beta, float* c, const int* ldc,
            std::size_t, std::size_t);
void sgemv_(const char* trans, const int* m, const int* n, const float* alpha, const float* a,
            const int* lda, const float* x, const int* incx, const float* beta, float* y,
            const int* incy, std::size_t);
void spotrf_(const char* uplo, const int* n, float* a, const int* lda, int* info, std::size_t);
void spotrs_(const char* uplo, const int* n, const int* nrhs, const float* a, const int* lda,
             float* b, const int* ldb, int* info, std::size_t);
void spotri_(const char* uplo, const int* n, float* a, const int* lda, int* info, std::size_t);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda,
             double* b, const int* ldb, int* info, std::size_t);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
}
#endif

namespace {

using namespace Data_Model;

// ---- the two-phase pattern ----------------------------------------------------------

Engine_Test::Phase_Setup Corundum() {
  return {"R -3 c",
          {4.7589f, 4.7589f, 12.991f, 90, 90, 120},
          {{"Al1", "Al", 0, 0, 0.35216f, 0.25f}, {"O1", "O", 0.30624f, 0, 0.25f, 0.30f}},
          0,
          7,
          0,
          2e-3f};
}

Engine_Test::Phase_Setup Monoclinic() {
  Engine_Test::Site fe{
      "Fe1",   "Fe", 0.1234f, 0.2311f,
      0.3412f, 0.0f, 1.0f,    {0.004f, 0.003f, 0.0025f, 0.0004f, 0.0008f, -0.0003f},
      2};
  return {"P 1 21/c 1",
          {7.2f, 9.1f, 10.3f, 90, 104.5f, 90},
          {fe,
           {"O1", "O", 0.4321f, 0.1111f, 0.2222f, 0.6f},
           {"O2", "O", 0.0712f, 0.4170f, 0.1093f, 0.7f},
           {"O3", "O", 0.2868f, 0.0521f, 0.4719f, 0.8f},
           {"O4", "O", 0.6122f, 0.3305f, 0.3912f, 0.6f},
           {"C1", "C", 0.7f, 0.33f, 0.05f, 1.1f},
           {"C2", "C", 0.8451f, 0.1817f, 0.2520f, 1.0f},
           {"C3", "C", 0.9313f, 0.4467f, 0.3340f, 1.2f}},
          0,
          7,
          0,
          1e-3f};
}

constexpr int Refined_Count = 60;

void Refine_Profile(int phase) {
  auto& v = Phase_Pattern(phase, 1).Phase_Values;
  v[3] = 0.012f, v[4] = -0.010f, v[5] = 0.006f, v[15] = 0.04f, v[16] = 0.02f;
  Engine_Test::Refine_Phase(phase, 1, 1);  // scale
  for (int slot : {3, 4, 5, 15, 16}) Engine_Test::Refine_Phase(phase, 1, slot);
}

// Records and arrays of the pattern with its observed values; every
// refined value moved from the one that made the observations.
void Build_Two_Phase() {
  Run_Services::Message_Sink::Set_Echo(false);
  Engine_Test::Pattern_Setup pattern;
  pattern.thmin = 10.0f;
  pattern.step = 0.01f;
  pattern.thmax = 109.99f;
  pattern.wdt = 8.0f;
  pattern.cthm = 0.8f;
  Engine_Test::Build_Calculation(
      {Corundum(), Monoclinic()}, {pattern},
      {.NPAT = 1, .MaxPOINT = 10000, .MaxREFLT = 6000, .MaxPARAM = 64, .MaxOVERL = 2000});
  Engine_Test::Set_Points(1);
  Engine_Test::Generate_Reflections(1);
  Pattern_Record& pr = Pattern(1);
  pr.GLB_Value[14] = 120.0f, pr.GLB_Value[15] = -30.0f, pr.GLB_Value[16] = 12.0f;
  Engine_Test::Refine_Global(1, 1);  // zero
  for (int slot = 14; slot <= 19; ++slot) Engine_Test::Refine_Global(1, slot);
  // Corundum: A = B = F (slots 6, 7, 11) and C; z of Al, x of O, both B.
  Refine_Profile(1);
  const int a = Engine_Test::Refine_Phase(1, 1, 6);
  Engine_Test::Refine_Phase(1, 1, 7, 1.0f, a);
  Engine_Test::Refine_Phase(1, 1, 11, 1.0f, a);
  Engine_Test::Refine_Phase(1, 1, 8);
  Engine_Test::Refine_Atom(1, 3);
  Engine_Test::Refine_Atom(1, 4);
  Engine_Test::Refine_Atom(2, 1);
  Engine_Test::Refine_Atom(2, 4);
  // The monoclinic phase: A, B, C, E; x, y, z of every atom, B of the
  // isotropic ones.
  Refine_Profile(2);
  for (int slot : {6, 7, 8, 10}) Engine_Test::Refine_Phase(2, 1, slot);
  for (int atom = 3; atom <= 10; ++atom) {
    for (int slot = 1; slot <= 3; ++slot) Engine_Test::Refine_Atom(atom, slot);
    if (atom != 3) Engine_Test::Refine_Atom(atom, 4);
  }
  Global_Control& g = Global();
  g.IASG = 1;
  g.Eps = 0.1f;
  // The observations: one calculation at the generating values.
  pr.JOBTYP = 2;
  g.NCY = 1;
  int abnormal = 0, n = g.NREF_Count;
  Least_Squares::Lsq_Cycles(abnormal, n);
  pr.JOBTYP = 0;
  Dynamic_Arrays& A = Arrays();
  for (int i = 1; i <= pr.NPTS; ++i) {
    A.Y(i, 1) = A.YC(i, 1) + A.BK(i, 1);
    A.VAR(i, 1) = std::max(1.0f, A.Y(i, 1));
  }
  for (int phase = 1; phase <= 2; ++phase) {
    auto& v = Phase_Pattern(phase, 1).Phase_Values;
    v[1] *= 1.04f, v[3] *= 1.1f, v[5] *= 0.9f, v[15] *= 1.1f;
  }
  pr.GLB_Value[1] += 0.01f;
  pr.GLB_Value[14] *= 1.03f;
}

struct Two_Phase_Run {
  Engine_Test::Unit_Capture listing{7}, summary{8};
  std::unique_ptr<Engine_Records> start;
  Two_Phase_Run() {
    Build_Two_Phase();
    start = std::make_unique<Engine_Records>(Records());
  }
};

void BM_Cycle_Full(benchmark::State& state) {
  Two_Phase_Run run;
  if (Global().NREF_Count != Refined_Count) state.SkipWithError("not 60 parameters");
  for (auto _ : state) {
    state.PauseTiming();
    Records() = *run.start;
    Global().NCY = 1;
    Run_Services::Message_Sink::Clear();
    state.ResumeTiming();
    int abnormal = 0, n = Global().NREF_Count;
    Least_Squares::Lsq_Cycles(abnormal, n);
    if (abnormal != 0) state.SkipWithError("abnormal end");
  }
  state.counters["points"] = Pattern(1).NPTS;
  state.counters["reflections"] = Profiles::Pattern_Reflection_Count(1);
  state.counters["parameters"] = Global().NREF_Count;
}
BENCHMARK(BM_Cycle_Full)->Unit(benchmark::kMillisecond);

enum Stage { Order, Sf, Peaks, Points, Accumulation, Solve, Results_Stage };

// The point loop of a cycle; `rows` (when given) receives every point's
// derivatives, weight and residual.
struct Row {
  std::vector<float> d;
  float r, w;
};
void Point_Loop(Profiles::Cycle_State& st, std::vector<Row>* rows) {
  Dynamic_Arrays& A = Arrays();
  const int N = Global().NREF_Count;
  std::fill(A.VX.All().begin(), A.VX.All().begin() + N, 0.0f);
  for (int l = 1; l <= N; ++l) std::fill_n(&A.RJAC(1, l), N, 0.0f);
  Profiles::Point_Stage(Run_Pattern_Calculation(1), st, [&](int i, bool) {
    if (rows)
      rows->push_back({{A.DERIV.All().begin(), A.DERIV.All().begin() + N},
                       A.Y(i, 1) - A.YC(i, 1) - A.BK(i, 1),
                       1.0f / A.VAR(i, 1)});
  });
}

void BM_Cycle_Stage(benchmark::State& state) {
  Two_Phase_Run run;
  const Stage stage = static_cast<Stage>(state.range(0));
  Dynamic_Arrays& A = Arrays();
  const int N = Global().NREF_Count;
  const int nref = Profiles::Pattern_Reflection_Count(1);
  Profiles::Cycle_State st;
  Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  const Pattern_Calculation calc = Run_Pattern_Calculation(1);
  Profiles::Tabulate_Background(calc);
  std::vector<Row> rows;
  Point_Loop(st, &rows);
  for (int l = 1; l <= N; ++l)
    for (int i = 1; i < l; ++i) A.RJAC(l, i) = A.RJAC(i, l);
  const int ld = Limits().MaxPARAM;
  const std::vector<float> matrix(A.RJAC.All().begin(), A.RJAC.All().end());
  const std::vector<float> vector(A.VX.All().begin(), A.VX.All().end());
  std::vector<float> m, v;
  // The state the results of the cycle start from: the solved equations.
  std::vector<float> solved_matrix = matrix, solved_vector = vector;
  float condition = 0.0f;
  Least_Squares::Solve_Normal_Equations(solved_matrix, ld, solved_vector, N, condition);
  const auto cycle_records = std::make_unique<Engine_Records>(Records());
  for (auto _ : state) {
    switch (stage) {
      case Order:
        Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
        Profiles::Tabulate_Background(calc);
        break;
      case Sf:
        for (int i = 1; i <= nref; ++i) {
          const Profiles::Reflection_Code c = Profiles::Decode_Reflection(A.IREFS(i, 1));
          const Phase_Record& ph = Phase(c.phase);
          const auto& pv = Phase_Pattern(c.phase, 1).Phase_Values;
          const float h = static_cast<float>(c.h), k = static_cast<float>(c.k),
                      l = static_cast<float>(c.l);
          const float Q = pv[6] * h * h + pv[7] * k * k + pv[8] * l * l + pv[9] * k * l +
                          pv[10] * h * l + pv[11] * h * k;
          float f2 = 0.0f;
          Structure_Factors::Object_Phase_Sf(calc, i, c.phase, ph.Nsym, ph.Nat,
                                             Phase_Atom_Offset(c.phase), ph.Cen, {h, k, l},
                                             0.25f * Q, f2, &st.sf);
          benchmark::DoNotOptimize(f2);
        }
        break;
      case Peaks:
        for (int i = 1; i <= nref; ++i) Profiles::Peak_Parameters(calc, i, st);
        break;
      case Points:
        Point_Loop(st, nullptr);
        break;
      case Accumulation:
        for (const Row& r : rows)
          Profiles::Add_Normal_Equation_Terms(calc, r.d, r.r, r.w, st.nonzero, st.weighted);
        break;
      case Solve: {
        m = matrix;
        v = vector;
        Least_Squares::Solve_Normal_Equations(m, ld, v, N, condition);
        benchmark::DoNotOptimize(condition);
        break;
      }
      case Results_Stage:
        state.PauseTiming();
        Records() = *cycle_records;
        std::copy(solved_matrix.begin(), solved_matrix.end(), A.RJAC.All().begin());
        std::copy(solved_vector.begin(), solved_vector.end(), A.VX.All().begin());
        state.ResumeTiming();
        Results::Cycle_Results(1, 0);
        break;
    }
  }
  state.counters["points"] = static_cast<double>(rows.size());
  state.counters["reflections"] = nref;
  state.counters["parameters"] = N;
}
BENCHMARK(BM_Cycle_Stage)
    ->ArgName("stage")
    ->DenseRange(Order, Results_Stage)
    ->Unit(benchmark::kMicrosecond);

// ---- the normal equations beside BLAS and LAPACK -------------------------------------

constexpr int Observations = 10000;

struct Dense_Rows {
  std::vector<float> d, r, w;  // d: observation-major, Observations x n
};
Dense_Rows Random_Rows(int n, int observations = Observations) {
  std::mt19937 random(77u);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  Dense_Rows s;
  s.d.resize(static_cast<std::size_t>(observations) * static_cast<std::size_t>(n));
  for (float& x : s.d) x = u(random);
  for (int i = 0; i < observations; ++i) {
    s.r.push_back(u(random));
    s.w.push_back(1.25f + 0.75f * u(random));
  }
  return s;
}

// The rows times sqrt(w), observation-major (column-major n x
// Observations) or column-major Observations x n, and the residuals times
// sqrt(w).
struct Weighted_Rows {
  std::vector<float> a, rw;
};
Weighted_Rows Weighted(const Dense_Rows& s, int n, bool observation_major) {
  Weighted_Rows m{std::vector<float>(s.d.size()), std::vector<float>(static_cast<std::size_t>(Observations))};
  for (int o = 0; o < Observations; ++o) {
    const float q = std::sqrt(s.w[static_cast<std::size_t>(o)]);
    m.rw[static_cast<std::size_t>(o)] = q * s.r[static_cast<std::size_t>(o)];
    for (int j = 0; j < n; ++j) {
      const std::size_t e = static_cast<std::size_t>(o) * static_cast<std::size_t>(n) +
                            static_cast<std::size_t>(j);
      m.a[observation_major ? e
                            : static_cast<std::size_t>(j) * Observations +
                                  static_cast<std::size_t>(o)] = q * s.d[e];
    }
  }
  return m;
}

// The engine's arrays with room for n parameters.
void Allocate_For(int n) {
  Deallocate_Arrays();
  Limits() = {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 10, .MaxPARAM = n, .MaxOVERL = 5};
  Allocate_Arrays();
}

void BM_Accumulation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Dense_Rows s = Random_Rows(n);
  Allocate_For(n);
  std::vector<int> nonzero;
  std::vector<float> weighted;
  const Pattern_Calculation calc = Run_Pattern_Calculation(1);
  for (auto _ : state) {
    for (int i = 0; i < Observations; ++i)
      Profiles::Add_Normal_Equation_Terms(
          calc,
          {s.d.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(n),
           static_cast<std::size_t>(n)},
          s.r[static_cast<std::size_t>(i)], s.w[static_cast<std::size_t>(i)], nonzero, weighted);
    benchmark::DoNotOptimize(Arrays().RJAC.All().data());
  }
}
BENCHMARK(BM_Accumulation)->Arg(60)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Blocked(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Dense_Rows s = Random_Rows(n);
  Allocate_For(n);
  Profiles::Normal_Block block(n);
  const std::span<float> vx = Arrays().VX.All(), rjac = Arrays().RJAC.All();
  for (auto _ : state) {
    for (int i = 0; i < Observations; ++i)
      block.Add({s.d.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(n),
                 static_cast<std::size_t>(n)},
                s.r[static_cast<std::size_t>(i)], s.w[static_cast<std::size_t>(i)]);
    block.Add_To(vx, rjac, n);
    benchmark::DoNotOptimize(rjac.data());
  }
}
BENCHMARK(BM_Blocked)->Arg(60)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_OpenBLAS_Ssyrk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Dense_Rows s = Random_Rows(n);
  const Weighted_Rows m = Weighted(s, n, true);
  const std::vector<float>& a = m.a;
  const std::vector<float>& rw = m.rw;
  std::vector<float> c(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0f),
      vx(static_cast<std::size_t>(n), 0.0f);
  openblas_set_num_threads(1);
  for (auto _ : state) {
    cblas_ssyrk(CblasColMajor, CblasUpper, CblasNoTrans, n, Observations, 1.0f, a.data(), n,
                1.0f, c.data(), n);
    cblas_sgemv(CblasColMajor, CblasNoTrans, n, Observations, 1.0f, a.data(), n, rw.data(), 1,
                1.0f, vx.data(), 1);
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_OpenBLAS_Ssyrk)->Arg(60)->Arg(500)->Unit(benchmark::kMillisecond);

// A symmetric positive-definite matrix (column-major, n x n) and a vector:
// the normal equations of 4n random observations.
void Normal_Matrix(int n, std::vector<float>& c, std::vector<float>& b) {
  const int observations = 4 * n;
  const Dense_Rows s = Random_Rows(n, observations);
  c.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0f);
  b.assign(static_cast<std::size_t>(n), 0.0f);
  std::vector<double> sum(c.size(), 0.0);
  for (int o = 0; o < observations; ++o) {
    const float* d = s.d.data() + static_cast<std::size_t>(o) * static_cast<std::size_t>(n);
    for (int l = 0; l < n; ++l) {
      b[static_cast<std::size_t>(l)] += d[l] * s.r[static_cast<std::size_t>(o)];
      for (int i = 0; i < n; ++i)
        sum[static_cast<std::size_t>(l) * static_cast<std::size_t>(n) +
            static_cast<std::size_t>(i)] += static_cast<double>(d[i]) * d[l];
    }
  }
  for (std::size_t e = 0; e < c.size(); ++e) c[e] = static_cast<float>(sum[e] / observations);
}

void BM_Solution(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  openblas_set_num_threads(1);  // as the program runs it (Normal_Block)
  std::vector<float> c, b, m, v;
  Normal_Matrix(n, c, b);
  float condition = 0.0f;
  for (auto _ : state) {
    m = c;
    v = b;
    Least_Squares::Solve_Normal_Equations(m, n, v, n, condition);
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["condition"] = condition;
}
BENCHMARK(BM_Solution)->Arg(60)->Arg(500)->Unit(benchmark::kMillisecond);

#ifdef ORBX_HAVE_LAPACK
void BM_Ssyrk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Dense_Rows s = Random_Rows(n);
  const Weighted_Rows m = Weighted(s, n, false);
  const std::vector<float>& a = m.a;
  const std::vector<float>& rw = m.rw;
  std::vector<float> c(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0f),
      vx(static_cast<std::size_t>(n), 0.0f);
  const float one = 1.0f;
  const int k = Observations, inc = 1;
  for (auto _ : state) {
    ssyrk_("U", "T", &n, &k, &one, a.data(), &k, &one, c.data(), &n, 1, 1);
    sgemv_("T", &k, &n, &one, a.data(), &k, rw.data(), &inc, &one, vx.data(), &inc, 1);
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_Ssyrk)->Arg(60)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Spotrf_Spotri(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  openblas_set_num_threads(1);  // as the program runs it (Normal_Block)
  std::vector<float> c, b, m, v;
  Normal_Matrix(n, c, b);
  const int one = 1;
  for (auto _ : state) {
    m = c;
    v = b;
    int info = 0;
    spotrf_("U", &n, m.data(), &n, &info, 1);
    spotrs_("U", &n, &one, m.data(), &n, v.data(), &n, &info, 1);
    spotri_("U", &n, m.data(), &n, &info, 1);
    if (info != 0) state.SkipWithError("not positive definite");
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_Spotrf_Spotri)->Arg(60)->Arg(500)->Unit(benchmark::kMillisecond);

// The same in double precision on the matrix and vector already in double
// (dpotrf, dpotrs, dpotri): the LAPACK work inside Solution/n.
void BM_Dpotrf_Dpotri(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  openblas_set_num_threads(1);  // as the program runs it (Normal_Block)
  std::vector<float> c, b;
  Normal_Matrix(n, c, b);
  const std::vector<double> cd(c.begin(), c.end()), bd(b.begin(), b.end());
  std::vector<double> m, v;
  const int one = 1;
  for (auto _ : state) {
    m = cd;
    v = bd;
    int info = 0;
    dpotrf_("L", &n, m.data(), &n, &info, 1);
    dpotrs_("L", &n, &one, m.data(), &n, v.data(), &n, &info, 1);
    dpotri_("L", &n, m.data(), &n, &info, 1);
    if (info != 0) state.SkipWithError("not positive definite");
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_Dpotrf_Dpotri)->Arg(60)->Arg(500)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
