// The point stage of one pattern: the walk over the points that the cycle
// loop, the tests and the benchmarks share.
//
// The peak parameters of every reflection are worked out first, in order,
// on the calling thread (they write the listing, the shaped objects and
// the reflection's stored terms).  The points then go in fixed chunks of
// Chunk_Points to the threads; each chunk sums its own normal equations
// (the weighted derivatives of its points as the rows of a block, added by
// one rank-k update of the optimised BLAS) and the chunks' sums are added
// to the pattern's normal equations in chunk order.  The chunks do not
// depend on the number of threads, so neither does a single bit of the
// result.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <cblas.h>

#include "engine_profiles_internal.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "text_math/file_units.h"

namespace Profiles {

namespace {

constexpr std::size_t Chunk_Points = Normal_Block::Rows;

// A point of the stage and the reflections that reach it.
struct Stage_Point {
  int i, first, last;
};

// What one thread keeps from chunk to chunk, on cache lines of its own.
struct alignas(64) Chunk_Work {
  Profile_Work work;
  std::vector<float> deriv;  // MaxPARAM: the derivatives of one point
};

// The chunks' sums and their ordered adding, and the first fault of a
// thread.  Chunk k sums into slot k mod (number of slots) once the chunk
// that used that slot before has been added; a finished chunk's slot is
// added by the thread that finds it next in order, so that a thread never
// waits for a slower one unless every slot is taken.
struct Chunk_Order {
  explicit Chunk_Order(std::size_t slots, int n) : ready(slots, 0) {
    sums.reserve(slots);
    for (std::size_t s = 0; s < slots; ++s) sums.emplace_back(n);
  }
  std::mutex mutex;
  std::condition_variable turn;
  // Each slot on cache lines of its own: the threads write them at once.
  struct alignas(64) Slot {
    explicit Slot(int n) : block(n) {}
    Normal_Block block;
  };
  std::vector<Slot> sums;
  std::vector<char> ready;    // by slot: its chunk is computed (under the mutex)
  std::size_t committed = 0;  // the chunks added so far (under the mutex)
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr fault;
};

void Compute_Chunk(const Pattern_Calculation& c, const Cycle_State& st,
                   const std::vector<Stage_Point>& points, Point_Profiles& profiles,
                   std::size_t chunk, Chunk_Work& cw, Normal_Block& block,
                   std::span<float> deriv, bool accumulate,
                   const std::function<void(int, bool)>* visit) {
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  const std::size_t n = static_cast<std::size_t>(std::max(c.global.NREF_Count, 0));
  const std::size_t from = chunk * Chunk_Points;
  const std::size_t to = std::min(points.size(), from + Chunk_Points);
  for (std::size_t e = from; e < to; ++e) {
    const Stage_Point& pt = points[e];
    float* phi = pt.first != 0 && pt.last >= pt.first
                     ? profiles.value.data() + profiles.offset[static_cast<std::size_t>(pt.i)]
                     : nullptr;
    const Point_Weight pw = Point_Value(c, pt.i, A.TXV.Unchecked(pt.i, c.p), pt.first, pt.last,
                                        st, cw.work, deriv, phi);
    if (visit && *visit) (*visit)(pt.i, pt.first != 0 && pt.last != 0);
    if (accumulate && pw.w != 0.0f) block.Add(deriv.first(n), pw.r, pw.w);
  }
}

void Run_Chunks(const Pattern_Calculation& c, const Cycle_State& st,
                const std::vector<Stage_Point>& points, Point_Profiles& profiles,
                Chunk_Order& order, Chunk_Work& cw,
                std::span<float> deriv, bool accumulate,
                const std::function<void(int, bool)>* visit) {
  const std::size_t chunks = (points.size() + Chunk_Points - 1) / Chunk_Points;
  const std::size_t slots = order.sums.size();
  try {
    for (;;) {
      const std::size_t chunk = order.next.fetch_add(1);
      if (chunk >= chunks || order.failed) return;
      const std::size_t slot = chunk % slots;
      {
        std::unique_lock lock(order.mutex);
        order.turn.wait(lock, [&] { return chunk < order.committed + slots || order.failed; });
        if (order.failed) return;
      }
      Compute_Chunk(c, st, points, profiles, chunk, cw, order.sums[slot].block, deriv,
                    accumulate, visit);
      std::lock_guard lock(order.mutex);
      order.ready[slot] = 1;
      while (order.committed < chunks && order.ready[order.committed % slots]) {
        const std::size_t next = order.committed % slots;
        order.ready[next] = 0;
        if (accumulate) order.sums[next].block.Add_To(c.vx, c.rjac, c.limits.MaxPARAM);
        ++order.committed;
      }
      order.turn.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(order.mutex);
    if (!order.fault) order.fault = std::current_exception();
    order.failed = true;
    order.turn.notify_all();
  }
}


}  // namespace

Normal_Block::Normal_Block(int n)
    : n_(static_cast<std::size_t>(std::max(n, 0))),
      rows_(static_cast<std::size_t>(Rows) * n_, 0.0f),
      matrix_(n_ * n_, 0.0f),
      vector_(n_, 0.0f),
      residuals_(static_cast<std::size_t>(Rows), 0.0f) {
  // The rank-k updates are small: the BLAS's own threads would only compete
  // with the point stage's.
  static std::once_flag single;
  std::call_once(single, [] { openblas_set_num_threads(1); });
}

void Normal_Block::Add(std::span<const float> d, float r, float w) {
  const float* e = d.data();
  if (w > 0.0f) {
    const float s = std::sqrt(w);
    float* row = rows_.data() + static_cast<std::size_t>(m_) * n_;
    for (std::size_t q = 0; q < n_; ++q) row[q] = e[q] * s;
    residuals_[static_cast<std::size_t>(m_)] = r * s;
    if (++m_ == Rows) Flush();
  } else {
    // A negative weight (a pattern's negative weight): its terms directly.
    float* vx = vector_.data();
    for (std::size_t q = 0; q < n_; ++q) vx[q] += r * (e[q] * w);
    for (std::size_t l = 0; l < n_; ++l) {
      const float dl = e[l] * w;
      if (dl == 0.0f) continue;
      float* col = matrix_.data() + l * n_;
      for (std::size_t i = 0; i <= l; ++i) col[i] += e[i] * dl;
    }
  }
}

void Normal_Block::Flush() {
  if (m_ > 0 && n_ > 0) {
    const int n = static_cast<int>(n_);
    cblas_ssyrk(CblasColMajor, CblasUpper, CblasNoTrans, n, m_, 1.0f, rows_.data(), n, 1.0f,
                matrix_.data(), n);
    cblas_sgemv(CblasColMajor, CblasNoTrans, n, m_, 1.0f, rows_.data(), n, residuals_.data(), 1,
                1.0f, vector_.data(), 1);
  }
  m_ = 0;
}

void Normal_Block::Add_To(std::span<float> vx, std::span<float> rjac, int ld) {
  Flush();
  const std::size_t stride = static_cast<std::size_t>(ld);
  for (std::size_t q = 0; q < n_; ++q) {
    vx[q] += vector_[q];
    vector_[q] = 0.0f;
  }
  for (std::size_t l = 0; l < n_; ++l) {
    float* to = rjac.data() + l * stride;
    float* from = matrix_.data() + l * n_;
    for (std::size_t i = 0; i <= l; ++i) to[i] += from[i];
    std::fill(from, from + l + 1, 0.0f);
  }
}

int Point_Stage_Threads() {
  if (const char* text = std::getenv("KESTRANO_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1) return static_cast<int>(std::min(n, 1024L));
  }
  if (const int n = Data_Model::Limits().Threads; n >= 1) return std::min(n, 1024);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void For_Each_Chunk(std::size_t items, const std::function<void(std::size_t, std::size_t)>& body) {
  const std::size_t chunks = (items + Chunk_Points - 1) / Chunk_Points;
  constexpr std::size_t Chunks_Per_Thread = 8;
  const std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(Point_Stage_Threads()),
                            (chunks + Chunks_Per_Thread - 1) / Chunks_Per_Thread);
  if (chunks == 0) return;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::exception_ptr fault;
  const auto run = [&] {
    try {
      for (std::size_t k = next.fetch_add(1); k < chunks && !failed; k = next.fetch_add(1))
        body(k * Chunk_Points, std::min(items, (k + 1) * Chunk_Points));
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!fault) fault = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> pool;
  {
    const File_Units::Signal_Block masked;
    try {
      for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(run);
    } catch (const std::system_error&) {
    }
  }
  run();
  for (std::thread& t : pool) t.join();
  if (fault) std::rethrow_exception(fault);
}

void Point_Stage(const Pattern_Calculation& c, Cycle_State& st,
                 const std::function<void(int point, bool with_reflections)>& visit) {
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const Data_Model::Pattern_Record& pr = c.pattern;
  const int maxreflt = c.limits.MaxREFLT;
  // The set-up, on this thread: the quadrature of the asymmetric profiles,
  // the parameter groups, the peak parameters of every reflection before
  // the first point it reaches, and the points to compute.
  if (!ORBX_Peak_Shapes::Quadrature_Ready) ORBX_Peak_Shapes::Init_Profile_Quadrature();
  if (st.groups_pattern != p) Build_Groups(c, st);
  std::vector<Stage_Point> points;
  int next = 1;
  for (int i = 1; i <= pr.NPTS; ++i) {
    const int kr = A.KR(i, p);
    if (kr == maxreflt) continue;  // excluded
    const int first = kr % maxreflt, last = (kr / maxreflt) % maxreflt;
    const bool with_reflections = first != 0 && last != 0;
    if (with_reflections) {
      for (int r = next; r <= last; ++r) Peak_Parameters(c, r, st);
      next = std::max(next, last + 1);
    }
    if (with_reflections || pr.Background_Tabulated) {
      points.push_back({i, first, last});
    } else if (visit) {
      visit(i, false);
    }
  }
  if (!points.empty()) {
    st.first[p] = points.back().first;
    st.last[p] = points.back().last;
  }
  // Room for the profiles of every point's reflections.
  if (st.profiles.size() <= static_cast<std::size_t>(p))
    st.profiles.resize(static_cast<std::size_t>(p) + 1);
  Point_Profiles& profiles = st.profiles[static_cast<std::size_t>(p)];
  const std::size_t npts = static_cast<std::size_t>(std::max(pr.NPTS, 0));
  profiles.pattern = p;
  profiles.offset.assign(npts + 1, 0);
  profiles.first.assign(npts + 1, 0);
  profiles.last.assign(npts + 1, 0);
  std::size_t values = 0;
  for (const Stage_Point& pt : points) {
    if (pt.first == 0 || pt.last < pt.first) continue;
    const std::size_t i = static_cast<std::size_t>(pt.i);
    profiles.offset[i] = values;
    profiles.first[i] = pt.first;
    profiles.last[i] = pt.last;
    values += static_cast<std::size_t>(pt.last - pt.first + 1);
  }
  profiles.value.assign(values, 0.0f);
  const int N = c.global.NREF_Count;
  const bool accumulate = Data_Model::Job_Refines(pr) && N > 0;
  const std::size_t chunks = (points.size() + Chunk_Points - 1) / Chunk_Points;
  // A visit of every point in order runs on this thread alone, with the
  // derivatives of each point in the calculation's own vector.
  // Each thread takes at least Chunks_Per_Thread chunks: a small pattern
  // does not pay the start of more threads than its points can use.
  constexpr std::size_t Chunks_Per_Thread = 8;
  const std::size_t threads =
      visit ? std::min<std::size_t>(1, chunks)
            : std::min<std::size_t>(static_cast<std::size_t>(Point_Stage_Threads()),
                                    (chunks + Chunks_Per_Thread - 1) / Chunks_Per_Thread);
  if (threads == 0) return;
  std::vector<Chunk_Work> work(threads);
  for (std::size_t t = 1; t < threads; ++t) work[t].deriv.assign(c.deriv.size(), 0.0f);
  Chunk_Order order(2 * threads, accumulate ? N : 0);
  const std::function<void(int, bool)>* visit_each = visit ? &visit : nullptr;
  std::vector<std::thread> pool;
  {
    // The workers keep the termination signals blocked: the file units'
    // handler runs on this thread, which blocks them while it changes what
    // the handler reads.
    const File_Units::Signal_Block masked;
    // A thread the system refuses leaves its chunks to the others.
    try {
      for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back([&, t] {
          Run_Chunks(c, st, points, profiles, order, work[t], work[t].deriv, accumulate,
                     nullptr);
        });
    } catch (const std::system_error&) {
    }
  }
  Run_Chunks(c, st, points, profiles, order, work[0], c.deriv, accumulate, visit_each);
  for (std::thread& t : pool) t.join();
  if (order.fault) std::rethrow_exception(order.fault);
}

}  // namespace Profiles
