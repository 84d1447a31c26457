// Least-squares speed: a profile of five pseudo-Voigt peaks on a flat
// background, 10 000 points, 21 parameters (height, centre, FWHM and mixing
// of each peak, and the background), weighted residuals (y - f)/sqrt(y).
// The same model code, templated on the real type, feeds
//   - Lm_Der_Core (single precision) and cminpack's lmder (double), each
//     fitting from the same start to the same tolerance; the time is
//     reported per outer iteration (one Jacobian, a QR factorisation and
//     the Levenberg-Marquardt search with its trial evaluations);
//   - Marquardt_Step, one Marquardt cycle (one derivative pass, one trial).
// "per_cycle" below is the time of one cycle.
//
// Measured on the development machine (RelWithDebInfo, g++ 12, shared
// machine, one thread, three runs in one session; both fits end with
// outcome 3 after 4 iterations):
//   Lm_Der_Core (single)     3.0-4.3 ms per iteration
//   cminpack lmder (double)  6.5-9.4 ms per iteration
//   Marquardt_Step           1.9-2.3 ms per cycle
// The column dot products of the QR factorisation dominate; they are
// accumulated in eight partial sums, which lets them vectorise.
#include "text_math/orbx_fitting.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <span>
#include <vector>

#ifdef ORBX_HAVE_CMINPACK
#include <cminpack.h>
#endif

namespace {

constexpr int M = 10000;
constexpr int Peaks = 5;
constexpr int N = 4 * Peaks + 1;

std::size_t sz(int i) { return static_cast<std::size_t>(i); }

template <class T>
struct Profile {
  std::vector<T> x, y, inv_sigma;
};

// Pseudo-Voigt peaks: p[0] background, then per peak height, centre, FWHM, eta.
// f = background + sum A (eta L + (1 - eta) G), G = exp(-4 ln2 u^2), L = 1/(1 + 4 u^2),
// u = (x - c)/w.  d receives df/dp (n values) when not null.
template <class T>
T pseudo_voigt(T x, const T* p, T* d) {
  const T a = T(2.772588722239781);  // 4 ln 2
  T f = p[0];
  if (d) d[0] = T(1);
  for (int k = 0; k < Peaks; ++k) {
    const T* q = p + 1 + 4 * k;
    const T u = (x - q[1]) / q[2], u2 = u * u;
    // far from the peak the Gaussian is 0 (and exp's underflow path is slow)
    const T g = a * u2 < T(80) ? std::exp(-a * u2) : T(0), l = T(1) / (T(1) + T(4) * u2);
    const T shape = q[3] * l + (T(1) - q[3]) * g;
    f += q[0] * shape;
    if (d) {
      T* e = d + 1 + 4 * k;
      const T dshape_du2 = q[3] * (T(-4) * l * l) + (T(1) - q[3]) * (-a * g);
      e[0] = shape;
      e[1] = q[0] * dshape_du2 * (T(-2) * u / q[2]);
      e[2] = q[0] * dshape_du2 * (T(-2) * u2 / q[2]);
      e[3] = q[0] * (l - g);
    }
  }
  return f;
}

const double True_Params[N] = {50,  1000, 15,  1.2, 0.3, 600, 32,  1.6, 0.5, 800, 50,
                               1.0, 0.7,  400, 68,  1.8, 0.4, 300, 85,  1.4, 0.6};
const double Start_Params[N] = {40,  800, 15.1, 1.45, 0.5, 480, 31.9, 1.9,  0.5, 640, 50.1,
                                1.2, 0.5, 320,  67.9, 2.1, 0.5, 240,  85.1, 1.7, 0.5};

template <class T>
const Profile<T>& profile() {
  static const Profile<T> p = [] {
    Profile<T> r;
    T tp[N];
    for (int j = 0; j < N; ++j) tp[j] = T(True_Params[j]);
    for (int i = 0; i < M; ++i) {
      const T x = T(0.01) * T(i);
      const T y0 = pseudo_voigt<T>(x, tp, nullptr);
      const T y = y0 + std::sqrt(y0) * T(0.8) * T(std::sin(0.37 * i) * std::cos(1.91 * i));
      r.x.push_back(x);
      r.y.push_back(y);
      r.inv_sigma.push_back(T(1) / std::sqrt(y));
    }
    return r;
  }();
  return p;
}

// Residuals (iflag 1) or Jacobian (iflag 2) into column-major storage.
template <class T>
void evaluate(const T* p, T* fvec, T* fjac, int ld, int iflag) {
  const Profile<T>& d = profile<T>();
  T der[N];
  for (int i = 0; i < M; ++i) {
    const T s = d.inv_sigma[sz(i)];
    if (iflag == 1) {
      fvec[i] = (d.y[sz(i)] - pseudo_voigt<T>(d.x[sz(i)], p, nullptr)) * s;
    } else {
      pseudo_voigt<T>(d.x[sz(i)], p, der);
      for (int j = 0; j < N; ++j) fjac[sz(j) * sz(ld) + sz(i)] = -der[j] * s;
    }
  }
}

constexpr float Tol = 1.0e-5f;

// Counters of a fitting benchmark: the outcome, the cycles of one fit and
// the time of one cycle.
void report(benchmark::State& state, int info, int cycles_per_fit, long cycles) {
  state.counters["info"] = info;
  state.counters["cycles_per_fit"] = cycles_per_fit;
  state.counters["per_cycle"] = benchmark::Counter(
      static_cast<double>(cycles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Orbx_Lm_Der_Core(benchmark::State& state) {
  using namespace ORBX_Fitting;
  Residual_Jacobian_Routine fcn = [](int, int, std::span<const float> x, std::span<float> f,
                                     Jacobian_Matrix& J, int& iflag) {
    evaluate<float>(x.data(), f.data(), J.Data.data(), J.Rows, iflag);
  };
  std::vector<float> x(N), f(M);
  std::vector<int> ipvt(N);
  Jacobian_Matrix J(M, N);
  long cycles = 0;
  int info = 0, nfev = 0, njev = 0;
  for (auto _ : state) {
    for (int j = 0; j < N; ++j) x[sz(j)] = static_cast<float>(Start_Params[j]);
    Lm_Der_Core(fcn, M, N, x, f, J, Tol, Tol, 0.0f, 100 * (N + 1), 1, 100.0f, 0, info, nfev, njev,
                ipvt);
    cycles += njev;
    benchmark::DoNotOptimize(x.data());
  }
  report(state, info, njev, cycles);
}
BENCHMARK(BM_Orbx_Lm_Der_Core)->Unit(benchmark::kMillisecond);

#ifdef ORBX_HAVE_CMINPACK
int cminpack_fcn(void*, int, int, const double* x, double* f, double* J, int ld, int iflag) {
  evaluate<double>(x, f, J, ld, iflag);
  return 0;
}

void BM_Cminpack_lmder(benchmark::State& state) {
  std::vector<double> x(N), f(M), J(sz(M) * N), diag(N), qtf(N), w1(N), w2(N), w3(N), w4(M);
  std::vector<int> ipvt(N);
  long cycles = 0;
  int info = 0, nfev = 0, njev = 0;
  for (auto _ : state) {
    for (int j = 0; j < N; ++j) x[sz(j)] = Start_Params[j];
    info = lmder(cminpack_fcn, nullptr, M, N, x.data(), f.data(), J.data(), M, Tol, Tol, 0.0,
                 100 * (N + 1), diag.data(), 1, 100.0, 0, &nfev, &njev, ipvt.data(), qtf.data(),
                 w1.data(), w2.data(), w3.data(), w4.data());
    cycles += njev;
    benchmark::DoNotOptimize(x.data());
  }
  report(state, info, njev, cycles);
}
BENCHMARK(BM_Cminpack_lmder)->Unit(benchmark::kMillisecond);
#endif

void BM_Orbx_Marquardt_Step(benchmark::State& state) {
  using namespace ORBX_Fitting;
  const Profile<float>& d = profile<float>();
  std::vector<float> w(sz(M)), yc(sz(M));
  for (int i = 0; i < M; ++i) w[sz(i)] = d.inv_sigma[sz(i)] * d.inv_sigma[sz(i)];
  Model_Routine model = [](int, const float& x, float& y, std::span<const float> v,
                           std::span<float> der) {
    y = pseudo_voigt<float>(x, v.data(), der.empty() ? nullptr : der.data());
  };
  Fit_Conditions cond;
  cond.Free_Count = N;
  std::vector<float> v(N), sig(N);
  long cycles = 0;
  for (auto _ : state) {
    for (int j = 0; j < N; ++j) v[sz(j)] = static_cast<float>(Start_Params[j]);
    float lambda = 0.001f, chi2 = 0.0f;
    int ifail = 0, ntrials = 0;
    Marquardt_Step(model, d.x, d.y, w, M, cond, v, sig, lambda, yc, chi2, ifail, ntrials);
    ++cycles;
    benchmark::DoNotOptimize(v.data());
  }
  report(state, 0, 1, cycles);
}
BENCHMARK(BM_Orbx_Marquardt_Step)->Unit(benchmark::kMillisecond);

}  // namespace
