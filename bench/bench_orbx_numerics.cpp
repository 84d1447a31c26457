// Dense linear algebra beside reference LAPACK (liblapack, reference BLAS),
// single precision, at n = 100 and 500:
//   Invert_Matrix_LU           against sgetrf + sgetri
//   Diagonalize_SYMM (values)  against ssyev jobz = 'N'
//   Diagonalize_SYMM (vectors) against ssyev jobz = 'V'
// Each iteration copies the input matrix, as both sides overwrite theirs.
// The matrices are random (fixed seed); the general one is dominated by no
// row or column, so that partial pivoting exchanges rows.  LAPACK reads
// the row-major data as the transposed matrix, which costs the same.
//
// Measured on the development machine (RelWithDebInfo, g++ 12, reference
// LAPACK 3.11 of Debian, shared machine, one thread; medians of 7
// repetitions, three sessions), time of ours / time of LAPACK:
//   inverse, n = 100   1.49-1.79 before the row-wise solves, 0.28-0.32 after
//   inverse, n = 500   1.46-2.04 before,                     0.21-0.30 after
//   eigenvalues only, n = 100 / 500      1.0-1.1 / 1.4-1.5
//   with eigenvectors, n = 100 / 500     1.0-1.1 / 1.2-1.5
// (for example 138 us against 496 us for the inverse at n = 100).
#include "text_math/orbx_numerics.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#ifdef ORBX_HAVE_LAPACK
extern "C" {
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void sgetri_(const int* n, float* a, const int* lda, const int* ipiv, float* work, const int* lwork,
             int* info);
void ssyev_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda, float* w,
            float* work, const int* lwork, int* info, std::size_t jobz_length,
            std::size_t uplo_length);
}
#endif

namespace {

using ORBX_Numerics::Real_Matrix;

Real_Matrix Random_Matrix(int n, bool symmetric) {
  std::mt19937 rng(20240531u + static_cast<unsigned>(n));
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  Real_Matrix a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = u(rng);
  if (symmetric)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < i; ++j) a(i, j) = a(j, i);
  return a;
}

void BM_Invert_Matrix_LU(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Real_Matrix a = Random_Matrix(n, false);
  Real_Matrix b;
  bool singular = false;
  for (auto _ : state) {
    ORBX_Numerics::Invert_Matrix_LU(a, b, singular);
    benchmark::DoNotOptimize(b.Data.data());
  }
  if (singular) state.SkipWithError("singular");
}

void BM_Diagonalize_SYMM(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool vectors = state.range(1) != 0;
  const Real_Matrix a = Random_Matrix(n, true);
  std::vector<float> w;
  Real_Matrix v;
  for (auto _ : state) {
    if (vectors)
      ORBX_Numerics::Diagonalize_SYMM(a, n, w, v);
    else
      ORBX_Numerics::Diagonalize_SYMM(a, n, w);
    benchmark::DoNotOptimize(w.data());
  }
}

#ifdef ORBX_HAVE_LAPACK
void BM_LAPACK_sgetrf_sgetri(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Real_Matrix a = Random_Matrix(n, false);
  std::vector<float> work_matrix(a.Data.size());
  std::vector<int> pivots(static_cast<std::size_t>(n));
  int info = 0, lwork = -1;
  float best = 0;
  sgetri_(&n, work_matrix.data(), &n, pivots.data(), &best, &lwork, &info);  // size query
  lwork = static_cast<int>(best);
  std::vector<float> work(static_cast<std::size_t>(lwork));
  for (auto _ : state) {
    work_matrix = a.Data;
    sgetrf_(&n, &n, work_matrix.data(), &n, pivots.data(), &info);
    sgetri_(&n, work_matrix.data(), &n, pivots.data(), work.data(), &lwork, &info);
    benchmark::DoNotOptimize(work_matrix.data());
  }
  if (info != 0) state.SkipWithError("singular");
}

void BM_LAPACK_ssyev(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const char jobz = state.range(1) != 0 ? 'V' : 'N', uplo = 'U';
  const Real_Matrix a = Random_Matrix(n, true);
  std::vector<float> work_matrix(a.Data.size()), w(static_cast<std::size_t>(n));
  int info = 0, lwork = -1;
  float best = 0;
  ssyev_(&jobz, &uplo, &n, work_matrix.data(), &n, w.data(), &best, &lwork, &info, 1, 1);
  lwork = static_cast<int>(best);
  std::vector<float> work(static_cast<std::size_t>(lwork));
  for (auto _ : state) {
    work_matrix = a.Data;
    ssyev_(&jobz, &uplo, &n, work_matrix.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    benchmark::DoNotOptimize(w.data());
  }
  if (info != 0) state.SkipWithError("no convergence");
}
#endif

}  // namespace

BENCHMARK(BM_Invert_Matrix_LU)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Diagonalize_SYMM)
    ->ArgsProduct({{100, 500}, {0, 1}})
    ->ArgNames({"n", "vectors"})
    ->Unit(benchmark::kMicrosecond);
#ifdef ORBX_HAVE_LAPACK
BENCHMARK(BM_LAPACK_sgetrf_sgetri)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LAPACK_ssyev)
    ->ArgsProduct({{100, 500}, {0, 1}})
    ->ArgNames({"n", "vectors"})
    ->Unit(benchmark::kMicrosecond);
#endif
