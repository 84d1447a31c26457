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
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <cblas.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine_profiles_internal.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "text_math/file_units.h"
#include "text_math/helper_threads.h"

#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/run_fault.h"

namespace Profiles {

namespace {

constexpr std::size_t Chunk_Points = Normal_Block::Rows;

// A helper thread's place in the process's pool, 1 up, from its start; 0
// on every other thread.
thread_local std::size_t Pool_Place = 0;

// Chunks 0 .. chunks - 1 in `count` ranges of neighbouring chunks, range r
// taken first by the thread at home in it (For_Each_Point_Chunk and the
// point stage give range r to the thread in place r of the pool, so that
// each pass over the points of a cycle gives a point to the thread that
// had it in the passes before, which finds its columns in its own cache: a
// line written on one core and read on another has to cross between them,
// and chunks taken in one order by all the threads moved every point's
// columns to another core at every pass).  A thread that ends its range
// takes the chunks left in the next ranges in turn: a thread the system
// holds back, or one that comes late, leaves its range to the others, and
// the heavy chunks (at high angles, where many reflections overlap) are
// shared out.  In one range the threads take the chunks in order.
class Home_Ranges {
 public:
  Home_Ranges(std::size_t chunks, std::size_t count) : ranges_(std::max<std::size_t>(count, 1)) {
    const std::size_t n = ranges_.size();
    for (std::size_t r = 0; r < n; ++r) {
      ranges_[r].next = r * chunks / n;
      ranges_[r].end = (r + 1) * chunks / n;
    }
  }
  // The next chunks [first, last), at most `batch` of them, of the thread
  // at home in range `home` that has ended `passed` ranges so far (0 at
  // first); false when none is left.
  bool Take(std::size_t home, std::size_t batch, std::size_t& passed, std::size_t& first,
            std::size_t& last) {
    const std::size_t n = ranges_.size();
    for (; passed < n; ++passed) {
      Range& range = ranges_[(home + passed) % n];
      if (range.next.load(std::memory_order_relaxed) >= range.end) continue;
      first = range.next.fetch_add(batch);
      if (first < range.end) {
        last = std::min(range.end, first + batch);
        return true;
      }
    }
    return false;
  }

 private:
  // Each range's counter on a cache line of its own (the range's takers
  // write it).
  struct alignas(64) Range {
    std::atomic<std::size_t> next{0};
    std::size_t end = 0;
  };
  std::vector<Range> ranges_;
};

using Stage_Table = Cycle_State::Stage_Table;
using Stage_Block = Cycle_State::Stage_Block;

// A point of the stage and the reflections that reach it.
struct Stage_Point {
  int i, first, last;
};

// What one thread keeps from chunk to chunk, on cache lines of its own:
// its profile work, the derivatives of one point (MaxPARAM) and the block
// that sums a chunk's normal equations.
struct alignas(64) Chunk_Work {
  explicit Chunk_Work(int n) : block(n) {}
  Profile_Work work;
  std::vector<float> deriv;
  // The optimised modes' points four at a time: their derivatives side by
  // side, then each point's.
  std::vector<float> lanes, derivs;
  Normal_Block block;
};

// The chunks' sums and their ordered adding, and the first fault of a
// thread.  Chunk k leaves its sums in slot k mod (number of slots), once
// the chunk that used that slot before has been added; the chunks that are
// ready in order are added by one thread at a time, outside the mutex (the
// adding moves the pattern's sums from core to core: under the mutex it
// held every other thread at the end of its chunk).  There are as
// many slots as chunks when their sums fit in Slot_Bytes, so that no thread
// ever waits for another (a thread the system holds back, on a loaded
// machine, holds back no other); else at least two a thread.
//
// With a slot for every chunk, the chunks go in as many home ranges as
// threads, as For_Each_Point_Chunk's go; the sums are added in chunk order
// all the same.
struct Chunk_Order {
  static constexpr std::size_t Slot_Bytes = std::size_t{32} << 20;
  // The slots are kept in `kept` from call to call.
  Chunk_Order(std::size_t chunks, std::size_t threads, int n,
              std::vector<Cycle_State::Chunk_Sums>& kept)
      : sums(kept), ranges(chunks, 1) {
    const std::size_t terms = static_cast<std::size_t>(std::max(n, 0));
    const std::size_t bytes = std::max<std::size_t>(1, sizeof(float) * terms * (terms + 1));
    const std::size_t slots =
        std::max<std::size_t>(1, std::min(chunks, std::max(2 * threads, Slot_Bytes / bytes)));
    if (sums.size() < slots) sums.resize(slots);
    ready.assign(slots, 0);
  }
  // The ranges of `threads` threads, when every chunk has a slot.
  void Homes(std::size_t chunks, std::size_t threads) {
    if (threads >= 2 && ready.size() >= chunks) ranges = Home_Ranges(chunks, threads);
  }
  std::mutex mutex;
  std::condition_variable turn;
  std::vector<Cycle_State::Chunk_Sums>& sums;  // slots ready.size() and up unused
  std::vector<char> ready;    // by slot: its chunk is computed (under the mutex)
  std::size_t committed = 0;  // the chunks added so far (under the mutex)
  std::size_t waiting = 0;    // the threads waiting for a slot (under the mutex)
  bool adding = false;        // a thread adds chunks (under the mutex)
  Home_Ranges ranges;         // one range (the chunks in order) unless Homes
  std::atomic<bool> failed{false};
  std::exception_ptr fault;
};

// The order's mutex, held for a microsecond at a time: a thread that finds
// it taken tries again a short while before it sleeps (a sleeping thread
// woken on a loaded machine may come much later than the lock is free).
void Lock_Order(std::mutex& mutex) {
  for (int k = 0; k < 64; ++k) {
    if (mutex.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  mutex.lock();
}

// Chunk `chunk` of the stage's points: the stage points chunk x
// Chunk_Points on, as the blocks of points hold them.
void Compute_Chunk(const Pattern_Calculation& c, const Cycle_State& st, const Stage_Table& table,
                   Point_Profiles& profiles, std::size_t chunk, Chunk_Work& cw,
                   std::span<float> deriv, bool accumulate,
                   const std::function<void(int, bool)>* visit) {
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  const std::size_t n = static_cast<std::size_t>(std::max(c.global.NREF_Count, 0));
  const std::vector<std::size_t>& before = table.points_before;
  const std::size_t from = chunk * Chunk_Points;
  const std::size_t to = std::min(before.back(), from + Chunk_Points);
  // The block of the chunk's first point: the last with no more points
  // before it (empty blocks passed).
  const auto after = std::upper_bound(before.begin(), before.end(), from);
  std::size_t b = static_cast<std::size_t>(after - before.begin()) - 1;
  const bool fast = st.fast.pattern == c.p;
  // The optimised modes take four points at a time, unless every point is
  // visited as it is computed.
  const bool grouped = fast && !(visit && *visit);
  Fast_Point group[4];
  Point_Weight weights[4];
  int grouped_points = 0;
  // The point sums are long calls between short reads of a dozen tables
  // and columns, which the processor does not fetch ahead by itself (on a
  // loaded machine it waited for nearly every point's first reads): the
  // lines some Ahead points on are asked for, once every 16 points.
  constexpr std::size_t Ahead = 48;
  const std::size_t npts = static_cast<std::size_t>(std::max(c.pattern.NPTS, 1));
  const float* const columns[] = {&A.TXV.Unchecked(1, c.p), &A.Y.Unchecked(1, c.p),
                                  &A.VAR.Unchecked(1, c.p), &A.BK.Unchecked(1, c.p),
                                  &A.YC.Unchecked(1, c.p)};
  const std::size_t stage_size = table.points.size(), table_size = profiles.first.size();
  for (std::size_t e = from; e < to; ++e) {
    while (e >= before[b + 1]) ++b;
    const std::size_t at = b * Chunk_Points + (e - before[b]);
    const int i = table.points[at];
    const std::size_t s = static_cast<std::size_t>(i);
    if (e % 16 == 0) {
      __builtin_prefetch(table.points.data() + std::min(at + Ahead, stage_size - 1));
      const std::size_t t = std::min(s + Ahead, table_size - 1);
      __builtin_prefetch(profiles.first.data() + t);
      __builtin_prefetch(profiles.last.data() + t);
      __builtin_prefetch(profiles.offset.data() + t);
      const std::size_t q = std::min(s - 1 + Ahead, npts - 1);
      for (const float* column : columns) __builtin_prefetch(column + q);
    }
    const int first = profiles.first[s], last = profiles.last[s];
    float* phi = first != 0 && last >= first
                     ? profiles.value.data() + profiles.block_value[b] + profiles.offset[s]
                     : nullptr;
    const float x = A.TXV.Unchecked(i, c.p);
    if (grouped) {
      group[grouped_points++] = {.b = i, .x = x, .first = first, .last = last, .phi = phi};
      if (grouped_points < 4 && e + 1 < to) continue;
      Point_Values_Fast(c, grouped_points, group, st, cw.lanes, cw.derivs, weights);
      for (int j = 0; accumulate && j < grouped_points; ++j)
        if (weights[j].w != 0.0f)
          cw.block.Add(
              std::span<const float>(cw.derivs).subspan(static_cast<std::size_t>(j) * n, n),
              weights[j].r, weights[j].w);
      grouped_points = 0;
      continue;
    }
    const Point_Weight pw = fast ? Point_Value_Fast(c, i, x, first, last, st, deriv, phi)
                                 : Point_Value(c, i, x, first, last, st, cw.work, deriv, phi);
    if (visit && *visit) (*visit)(i, first != 0 && last != 0);
    if (accumulate && pw.w != 0.0f) cw.block.Add(deriv.first(n), pw.r, pw.w);
  }
}

// The chunks a thread takes, its range `home` first.
void Run_Chunks(const Pattern_Calculation& c, const Cycle_State& st, const Stage_Table& table,
                Point_Profiles& profiles, Chunk_Order& order, Chunk_Work& cw,
                std::span<float> deriv, bool accumulate,
                const std::function<void(int, bool)>* visit, std::size_t home) {
  const std::size_t chunks = (table.points_before.back() + Chunk_Points - 1) / Chunk_Points;
  const std::size_t slots = order.ready.size();
  try {
    std::size_t passed = 0, chunk = 0, last = 0;
    while (!order.failed && order.ranges.Take(home, 1, passed, chunk, last)) {
      const std::size_t slot = chunk % slots;
      if (chunk >= slots) {
        // The slot's chunk before this one must have been added.
        Lock_Order(order.mutex);
        std::unique_lock lock(order.mutex, std::adopt_lock);
        const auto free = [&] { return chunk < order.committed + slots || order.failed; };
        if (!free()) {
          ++order.waiting;
          order.turn.wait(lock, free);
          --order.waiting;
        }
        if (order.failed) return;
      }
      Compute_Chunk(c, st, table, profiles, chunk, cw, deriv, accumulate, visit);
      Cycle_State::Chunk_Sums& sums = order.sums[slot];
      if (accumulate) cw.block.Take_Sums(sums.matrix, sums.vector);
      Lock_Order(order.mutex);
      std::unique_lock lock(order.mutex, std::adopt_lock);
      order.ready[slot] = 1;
      // One thread at a time adds the chunks that are ready in order, with
      // the mutex free: the others leave theirs to it (it looks again, under
      // the mutex, before it stops adding).
      if (order.adding) continue;
      order.adding = true;
      for (;;) {
        const std::size_t from = order.committed;
        std::size_t to = from;
        for (; to < chunks && order.ready[to % slots]; ++to) order.ready[to % slots] = 0;
        if (to == from) break;
        lock.unlock();
        if (accumulate)
          for (std::size_t k = from; k < to; ++k)
            Normal_Block::Add_Sums(order.sums[k % slots].matrix, order.sums[k % slots].vector,
                                   c.vx, c.rjac, c.limits.MaxPARAM);
        Lock_Order(order.mutex);
        lock = std::unique_lock(order.mutex, std::adopt_lock);
        order.committed = to;
        if (order.waiting != 0) order.turn.notify_all();
      }
      order.adding = false;
    }
  } catch (...) {
    std::lock_guard lock(order.mutex);
    if (!order.fault) order.fault = std::current_exception();
    order.failed = true;
    order.turn.notify_all();
  }
}

// The helper threads of the point stage, made once for the process (with
// the termination signals blocked) and kept waiting between calls: a cycle
// asks for them several times, and starting threads anew each time cost
// more than the work of a short pattern.  A call runs fn(0) on the calling
// thread and fn(1) .. fn(helpers) on the helpers that come while the caller
// works; the caller does not wait for a helper that has not started, so
// fn must leave its work to whichever threads run it (the chunks are taken
// from a shared counter).  Calls from several threads at once share the
// helpers.
//
// A helper has started when it has entered fn, not when it has taken its
// share: a loaded machine may hold a helper back for milliseconds between
// the two, and one that comes to fn after the caller is done leaves it
// (the call's record is shared, so that it outlives the call).
class Helper_Threads {
 public:
  static Helper_Threads& Process() {
    static Helper_Threads* const helpers = new Helper_Threads;  // never ended
    return *helpers;
  }

  void Run(std::size_t helpers, const std::function<void(std::size_t)>& fn) {
    std::shared_ptr<Job> job;
    if (helpers > 0) {
      job = std::make_shared<Job>(&fn, helpers);
      std::size_t wakes = 0;
      {
        std::lock_guard lock(mutex_);
        Grow(helpers);
        jobs_.push_back(job);
        posted_.fetch_add(1, std::memory_order_release);
        wakes = job->Pass_Wakes();
      }
      Wake(wakes);
    }
    std::exception_ptr fault;
    try {
      fn(0);
    } catch (...) {
      fault = std::current_exception();
    }
    if (helpers > 0) {
      {
        std::lock_guard lock(mutex_);
        job->wanted = job->taken;  // no helper takes it any more
        jobs_.erase(std::find(jobs_.begin(), jobs_.end(), job));
      }
      // No helper enters fn after this (each looks after entering); those
      // inside end their last chunks within microseconds, as a rule: the
      // caller watches for them a few microseconds before it sleeps.
      job->closed.store(true);
      if (job->inside.load() != 0) {
        Watch([&] { return job->inside.load() == 0; });
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return job->inside.load() == 0; });
      }
    }
    if (fault) std::rethrow_exception(fault);
  }

 private:
  struct Job {
    Job(const std::function<void(std::size_t)>* f, std::size_t w) : fn(f), wanted(w) {}
    const std::function<void(std::size_t)>* fn;  // the caller's, while open
    std::size_t wanted, taken = 0;                // under the mutex
    std::size_t woken = 0;  // the wake-ups sent for it so far (under the mutex)
    // The wake-ups a thread that has posted or taken the job sends on (under
    // the mutex): two, while the job wants more helpers than were woken.
    std::size_t Pass_Wakes() {
      const std::size_t n = std::min(Wake_Fanout, wanted - std::min(wanted, woken));
      woken += n;
      return n;
    }
    std::atomic<bool> closed{false};              // the caller is done
    std::atomic<std::size_t> inside{0};           // the helpers in fn (or looking)
  };

  // At least `helpers` threads (under the mutex); a thread the system
  // refuses leaves its share to the others.
  void Grow(std::size_t helpers) {
    const File_Units::Signal_Block masked;
    try {
      while (threads_.size() < helpers)
        threads_.emplace_back([this, place = threads_.size() + 1] {
          Pool_Place = place;
          Serve();
        });
    } catch (const std::system_error&) {
    }
  }

  // The job a helper may take (under the mutex), or null.
  std::shared_ptr<Job> Open_Job() const {
    for (const std::shared_ptr<Job>& j : jobs_)
      if (j->taken < j->wanted) return j;
    return nullptr;
  }

  // A helper that finds no job watches for the next one a few microseconds
  // (a caller that posts two jobs back to back finds it awake), then sleeps
  // on the condition: watching any longer took a tenth of a short run's
  // processor time from the threads with work, on a loaded machine most.
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      std::shared_ptr<Job> job = Open_Job();
      if (!job) {
        const std::uint64_t seen = posted_.load(std::memory_order_acquire);
        lock.unlock();
        Watch([&] { return posted_.load(std::memory_order_acquire) != seen; });
        lock.lock();
        work_.wait(lock, [&] { return (job = Open_Job()) != nullptr; });
      }
      const std::size_t t = ++job->taken;
      const std::size_t wakes = job->Pass_Wakes();
      lock.unlock();
      Wake(wakes);
      // Entered, then the caller's state looked at (the caller closes,
      // then looks at who is inside: one of the two sees the other).
      job->inside.fetch_add(1);
      if (!job->closed.load()) (*job->fn)(t);  // fn catches what it raises
      if (job->inside.fetch_sub(1) == 1 && job->closed.load()) {
        lock.lock();
        done_.notify_all();
        lock.unlock();
      }
      job.reset();
      lock.lock();
    }
  }

  // Helpers are woken in a tree: the caller wakes two and each helper that
  // takes the job two more, until the job has as many as it wants.  A
  // wake-up of a sleeping thread costs its waker some ten microseconds on
  // a virtual machine (the sleeping processor is woken by the host): the
  // caller that woke all seven helpers began its own share some seventy
  // microseconds late, at every call, while the helpers it woke last
  // waited.
  static constexpr std::size_t Wake_Fanout = 2;
  void Wake(std::size_t wakes) {
    for (; wakes > 0; --wakes) work_.notify_one();
  }

  // Until `seen` holds, for at most Watch_Time.
  static constexpr std::chrono::microseconds Watch_Time{5};
  template <class Seen>
  static void Watch(const Seen& seen) {
    const auto until = std::chrono::steady_clock::now() + Watch_Time;
    for (unsigned k = 1; !seen(); ++k) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      if (k % 64 == 0 && std::chrono::steady_clock::now() >= until) return;
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::atomic<std::uint64_t> posted_{0};  // the jobs posted so far
  std::vector<std::shared_ptr<Job>> jobs_;
  std::vector<std::thread> threads_;
};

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
  const float* __restrict e = d.data();
  if (w > 0.0f) {
    const float s = std::sqrt(w);
    float* __restrict row = rows_.data() + static_cast<std::size_t>(m_) * n_;
    const std::size_t n = n_;
    // Four lanes at a time (the optimised build does not vectorise by itself).
    using Lanes = float __attribute__((vector_size(16)));
    std::size_t q = 0;
    for (; q + 4 <= n; q += 4) {
      Lanes v;
      std::memcpy(&v, e + q, sizeof v);
      v *= s;
      std::memcpy(row + q, &v, sizeof v);
    }
    for (; q < n; ++q) row[q] = e[q] * s;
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
  Add_Sums(matrix_, vector_, vx, rjac, ld);
}

void Normal_Block::Take_Sums(std::vector<float>& matrix, std::vector<float>& vector) {
  Flush();
  if (matrix.size() != matrix_.size()) matrix.assign(matrix_.size(), 0.0f);
  if (vector.size() != vector_.size()) vector.assign(vector_.size(), 0.0f);
  matrix_.swap(matrix);
  vector_.swap(vector);
}

void Normal_Block::Add_Sums(std::vector<float>& matrix, std::vector<float>& vector,
                            std::span<float> vx, std::span<float> rjac, int ld) {
  const std::size_t n = vector.size();
  const std::size_t stride = static_cast<std::size_t>(ld);
  for (std::size_t q = 0; q < n; ++q) {
    vx[q] += vector[q];
    vector[q] = 0.0f;
  }
  for (std::size_t l = 0; l < n; ++l) {
    float* to = rjac.data() + l * stride;
    float* from = matrix.data() + l * n;
    for (std::size_t i = 0; i <= l; ++i) to[i] += from[i];
    std::fill(from, from + l + 1, 0.0f);
  }
}

namespace {

// Each thread that calls OpenBLAS takes a buffer of address space of its own
// at its first call (128 MiB in the builds of this system), and under a
// limit of the address space (ulimit -v) that cannot hold one more,
// OpenBLAS tries again for ever.  Under such a limit the threads are as many
// as a half of the address space left free at the stage's first use holds
// buffers; when it holds none the run's working storage is refused (as a
// refused allocation is), instead of waiting for ever.  The count is fixed
// at that first use, so that buffers taken since do not count against it.
// The results do not depend on the number of threads.
unsigned long long Address_Space_In_Use() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long long pages = 0;
  const int read = std::fscanf(f, "%llu", &pages);
  std::fclose(f);
  return read == 1 ? pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) : 0;
}

long long Buffers_The_Address_Space_Holds() {
  constexpr unsigned long long Blas_Buffer_Bytes = 128ULL << 20;
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
  const unsigned long long used = Address_Space_In_Use();
  const unsigned long long free = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
  return static_cast<long long>(free / 2 / Blas_Buffer_Bytes);
}

int Threads_The_Address_Space_Holds(int threads) {
  static const long long held = Buffers_The_Address_Space_Holds();
  if (held < 0) return threads;
  if (held == 0) throw std::bad_alloc();
  return static_cast<int>(std::min<long long>(held, threads));
}

}  // namespace

int Point_Stage_Threads() {
  return Threads_The_Address_Space_Holds(Data_Model::Requested_Threads());
}

namespace {

// For_Each_Chunk's threads and chunks: in as many home ranges as threads
// with `homes`, else in one range that the threads take in order (for
// callers that use the chunks in order as they come).
void Run_Chunked(std::size_t items, const std::function<void(std::size_t, std::size_t)>& body,
                 std::size_t chunk, std::size_t per_thread, bool homes) {
  chunk = std::max<std::size_t>(chunk, 1);
  per_thread = std::max<std::size_t>(per_thread, 1);
  const std::size_t chunks = (items + chunk - 1) / chunk;
  if (chunks == 0) return;
  const std::size_t threads = std::clamp<std::size_t>(
      chunks / per_thread, 1, static_cast<std::size_t>(Point_Stage_Threads()));
  // The threads take the chunks a few at a time where there are many of
  // them (each taking is a step on a cache line that the range's takers
  // write), some sixteen takings a thread.
  const std::size_t batch = std::max<std::size_t>(1, chunks / (16 * threads));
  const std::size_t count = homes ? threads : 1;
  Home_Ranges ranges(chunks, count);
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::exception_ptr fault;
  const auto run = [&](std::size_t home) {
    try {
      std::size_t passed = 0, first = 0, last = 0;
      while (!failed && ranges.Take(home, batch, passed, first, last))
        for (std::size_t q = first; q < last && !failed; ++q)
          body(q * chunk, std::min(items, (q + 1) * chunk));
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!fault) fault = std::current_exception();
      failed = true;
    }
  };
  Helper_Threads::Process().Run(threads - 1,
                                [&](std::size_t t) { run(t == 0 ? 0 : Pool_Place % count); });
  if (fault) std::rethrow_exception(fault);
}

}  // namespace

void For_Each_Chunk(std::size_t items, const std::function<void(std::size_t, std::size_t)>& body,
                    std::size_t chunk, std::size_t per_thread) {
  Run_Chunked(items, body, chunk, per_thread, false);
}

void For_Each_Point_Chunk(std::size_t items,
                          const std::function<void(std::size_t, std::size_t)>& body,
                          std::size_t chunk, std::size_t per_thread) {
  Run_Chunked(items, body, chunk, per_thread, true);
}

void For_Each_Light_Chunk(std::size_t items,
                          const std::function<void(std::size_t, std::size_t)>& body) {
  // Threads pay for light loops only on long patterns.
  constexpr std::size_t Spread_Chunks = 512;
  const std::size_t chunks = (items + Chunk_Points - 1) / Chunk_Points;
  if (chunks >= Spread_Chunks)
    For_Each_Point_Chunk(items, body);
  else
    for (std::size_t k = 0; k < chunks; ++k)
      body(k * Chunk_Points, std::min(items, (k + 1) * Chunk_Points));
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
  const std::size_t npts = static_cast<std::size_t>(std::max(pr.NPTS, 0));
  const std::span<const Data_Model::KR_Code> kr_column = A.KR.Column(p);
  const long long kr_lower = A.KR.Lower(1);
  if (pr.NPTS > 0 && pr.NPTS - kr_lower >= static_cast<long long>(kr_column.size()))
    Data_Model::Slot_Index_Fault(pr.NPTS, kr_lower,
                                 kr_lower + static_cast<long long>(kr_column.size()) - 1);
  // The points of the stage and their reflections, by KR.
  const auto point_of = [&](std::size_t i, Stage_Point& pt) {
    const Data_Model::KR_Code kr = kr_column[i - static_cast<std::size_t>(kr_lower)];
    if (Data_Model::Excluded_KR(kr, maxreflt)) return false;
    const Data_Model::KR_Range range = Data_Model::Unpack_KR(kr, maxreflt);
    pt = {static_cast<int>(i), range.first, range.last};
    return (pt.first != 0 && pt.last != 0) || pr.Background_Tabulated;
  };
  const auto values_of = [](const Stage_Point& pt) {
    return pt.first == 0 || pt.last < pt.first ? std::size_t{0}
                                               : static_cast<std::size_t>(pt.last - pt.first + 1);
  };
  // The stage's tables, block of points by block apart on the threads
  // (with a tabulated background, after the block's BK): the points it
  // computes, the first and last reflection of each and the offset of its
  // profile values in the block, and the block's counts.  A block whose KR
  // has not changed since the last call keeps them.
  const std::size_t blocks = (npts + Chunk_Points - 1) / Chunk_Points;
  if (st.profiles.size() <= static_cast<std::size_t>(p))
    st.profiles.resize(static_cast<std::size_t>(p) + 1);
  if (st.stage_tables.size() <= static_cast<std::size_t>(p))
    st.stage_tables.resize(static_cast<std::size_t>(p) + 1);
  Point_Profiles& profiles = st.profiles[static_cast<std::size_t>(p)];
  Stage_Table& table = st.stage_tables[static_cast<std::size_t>(p)];
  const bool kept = table.valid && profiles.pattern == p && table.kr.size() == npts &&
                    table.maxreflt == maxreflt &&
                    table.background_tabulated == pr.Background_Tabulated;
  table.valid = false;  // until every block is made
  profiles.pattern = p;
  profiles.offset.resize(npts + 1);
  profiles.first.resize(npts + 1);
  profiles.last.resize(npts + 1);
  profiles.offset[0] = 0;
  profiles.first[0] = profiles.last[0] = 0;
  profiles.block_value.resize(blocks + 1);
  table.maxreflt = maxreflt;
  table.background_tabulated = pr.Background_Tabulated;
  table.kr.resize(npts);
  table.blocks.resize(blocks);
  if (table.points.size() < blocks * Chunk_Points) table.points.resize(blocks * Chunk_Points);
  table.points_before.resize(blocks + 1);
  const Data_Model::KR_Code* const kr_points =
      kr_column.data() + (1 - kr_lower);  // KR of point i at [i - 1]
  const bool background = pr.Background_Tabulated;
  const auto table_block = [&](std::size_t from, std::size_t to) {
    if (background) Tabulate_Background_Points(c, from, to);
    if (kept && std::equal(kr_points + from, kr_points + to, table.kr.data() + from)) return;
    std::copy(kr_points + from, kr_points + to, table.kr.data() + from);
    // Counted in a local: the blocks' counts share cache lines.
    Stage_Block b;
    int* const stage = table.points.data() + from;
    for (std::size_t i = from + 1; i <= to; ++i) {
      Stage_Point pt{};
      const bool in_stage = point_of(i, pt);
      if (!Data_Model::Excluded_KR(kr_points[i - 1], maxreflt)) {
        ++b.used;
        if (pt.first != 0 && pt.last != 0) ++b.bragg;
      }
      const std::size_t n = in_stage ? values_of(pt) : 0;
      profiles.offset[i] = static_cast<std::uint32_t>(n != 0 ? b.values : 0);
      profiles.first[i] = in_stage ? pt.first : 0;
      profiles.last[i] = in_stage ? pt.last : 0;
      if (!in_stage) continue;
      stage[b.points++] = pt.i;
      b.values += n;
      if (pt.first != 0 && pt.last != 0) b.last = std::max(b.last, pt.last);
    }
    table.blocks[from / Chunk_Points] = b;
  };
  if (!visit)
    For_Each_Light_Chunk(npts, table_block);
  else
    for (std::size_t k = 0; k < blocks; ++k)
      table_block(k * Chunk_Points, std::min(npts, (k + 1) * Chunk_Points));
  table.valid = true;
  if (visit)
    for (std::size_t i = 1; i <= npts; ++i) {
      // The points without reflections, visited in order.
      Stage_Point pt;
      if (!point_of(i, pt) && !Data_Model::Excluded_KR(kr_points[i - 1], maxreflt))
        visit(static_cast<int>(i), false);
    }
  int last_reached = 0;
  st.points_used = st.points_bragg = 0;
  table.points_before[0] = 0;
  profiles.block_value[0] = 0;
  for (std::size_t k = 0; k < blocks; ++k) {
    const Stage_Block& b = table.blocks[k];
    last_reached = std::max(last_reached, b.last);
    st.points_used += b.used;
    st.points_bragg += b.bragg;
    table.points_before[k + 1] = table.points_before[k] + b.points;
    profiles.block_value[k + 1] = profiles.block_value[k] + b.values;
  }
  // Every reflection that reaches a point, in order, before the points.
  Peak_Parameters_Of(c, last_reached, st, static_cast<bool>(visit));
  if (!Build_Fast_Point_Table(c, st, last_reached)) Build_General_Point_Table(c, st, last_reached);
  // Every value is written by the point that holds it, on its chunk's thread.
  Resize_Rewritten(profiles.value, profiles.block_value[blocks]);
  for (std::size_t k = blocks; k-- > 0;)
    if (const std::size_t m = table.blocks[k].points; m != 0) {
      // The reflections of the stage's last point.
      const std::size_t i = static_cast<std::size_t>(table.points[k * Chunk_Points + m - 1]);
      st.first[p] = profiles.first[i];
      st.last[p] = profiles.last[i];
      break;
    }
  const int N = c.global.NREF_Count;
  const bool accumulate = Data_Model::Job_Refines(pr) && N > 0;
  const std::size_t chunks = (table.points_before.back() + Chunk_Points - 1) / Chunk_Points;
  // A visit of every point in order runs on this thread alone, with the
  // derivatives of each point in the calculation's own vector.
  // Each thread takes at least Chunks_Per_Thread chunks (some sixteen
  // thousand points): below that the waking of the helpers and the
  // transfer of the tables to their caches cost more than their share of
  // the points saves, on a loaded machine many times more, so a pattern of
  // some tens of thousands of points runs on this thread alone.
  constexpr std::size_t Chunks_Per_Thread = 64;
  const std::size_t threads =
      visit ? std::min<std::size_t>(1, chunks)
            : std::clamp<std::size_t>(chunks / Chunks_Per_Thread, std::min<std::size_t>(1, chunks),
                                      static_cast<std::size_t>(Point_Stage_Threads()));
  if (threads == 0) return;
  std::vector<Chunk_Work> work;
  work.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    work.emplace_back(accumulate ? N : 0);
    const std::size_t n = static_cast<std::size_t>(std::max(N, 0));
    work.back().lanes.assign(4 * (n + 1 + Group_Factors::Size), 0.0f);
    work.back().derivs.assign(4 * n, 0.0f);
  }
  for (std::size_t t = 1; t < threads; ++t) work[t].deriv.assign(c.deriv.size(), 0.0f);
  Chunk_Order order(chunks, threads, accumulate ? N : 0, st.chunk_sums);
  order.Homes(chunks, threads);
  const std::function<void(int, bool)>* visit_each = visit ? &visit : nullptr;
  // The helpers keep the termination signals blocked: the file units'
  // handler runs on this thread, which blocks them while it changes what
  // the handler reads.
  Helper_Threads::Process().Run(threads - 1, [&](std::size_t t) {
    if (t == 0)
      Run_Chunks(c, st, table, profiles, order, work[0], c.deriv, accumulate, visit_each, 0);
    else
      Run_Chunks(c, st, table, profiles, order, work[t], work[t].deriv, accumulate, nullptr,
                 Pool_Place % threads);
  });
  if (order.fault) {
    st.chunk_sums.clear();  // a slot may hold sums not added
    std::rethrow_exception(order.fault);
  }
}

}  // namespace Profiles
