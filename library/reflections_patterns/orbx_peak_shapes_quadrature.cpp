// Gauss-Legendre nodes and weights of the fourteen orders of the
// asymmetry convolution.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <thread>
#include <vector>

#include "orbx_peak_shapes.h"

#include "text_math/helper_threads.h"
#include "text_math/kit_math.h"

namespace ORBX_Peak_Shapes {

namespace {

// Node i (1..N/2) of the positive half of the N-point rule, N even, by
// Newton's method on P_N from the asymptotic first guess
// cos(pi (i - 1/4) / (N + 1/2)); the three-term recurrence is exact to
// rounding in double precision, so the values agree with the standard
// tables to the last bit of a float.
void Fill_Node(int n, int i, float* nodes, float* weights) {
  const int half = n / 2;
  double x = std::cos(ORBX_Kit::Pi * (i - 0.25) / (n + 0.5));
  double dp = 0.0;
  for (int iteration = 0; iteration < 100; ++iteration) {
    double p0 = 1.0, p1 = x;
    for (int k = 2; k <= n; ++k) {
      const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
      p0 = p1;
      p1 = p2;
    }
    dp = n * (x * p1 - p0) / (x * x - 1.0);
    const double step = p1 / dp;
    x -= step;
    if (std::abs(step) <= 1.0e-16) break;
  }
  // The guesses fall from x near 1; the block stores increasing nodes.
  const std::size_t slot = static_cast<std::size_t>(half - i);
  nodes[slot] = static_cast<float>(x);
  weights[slot] = static_cast<float>(2.0 / ((1.0 - x * x) * dp * dp));
}

}  // namespace

void Init_Profile_Quadrature() {
  // Every node on its own: the nodes go in groups to a few threads (the
  // high orders cost most of a run's set-up on one).
  struct Node {
    int block, i;
  };
  std::vector<Node> work;
  work.reserve(static_cast<std::size_t>(Quad_Table_Size));
  for (int b = Quad_Order_Count - 1; b >= 0; --b)
    for (int i = 1; i <= Quad_Orders[static_cast<std::size_t>(b)] / 2; ++i) work.push_back({b, i});
  std::atomic<std::size_t> next{0};
  constexpr std::size_t Group = 16;
  const auto run = [&] {
    for (std::size_t g = next.fetch_add(Group); g < work.size(); g = next.fetch_add(Group))
      for (std::size_t e = g; e < std::min(work.size(), g + Group); ++e) {
        const auto b = static_cast<std::size_t>(work[e].block);
        const auto at = static_cast<std::size_t>(Quad_Offsets[b]);
        Fill_Node(Quad_Orders[b], work[e].i, &Quad_Abscissas[at], &Quad_Weights[at]);
      }
  };
  const unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  File_Units::Run_On_Helpers(static_cast<int>(threads), run);
  Quadrature_Ready = true;
}

}  // namespace ORBX_Peak_Shapes
