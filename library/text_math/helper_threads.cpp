// Helper threads started with the termination signals blocked, kept from
// call to call: between calls they sleep on a condition variable.
#include "text_math/helper_threads.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "text_math/file_units.h"

namespace File_Units {

namespace {

// The kept helpers. One call at a time owns them (`busy`); a call made
// while they are owned starts threads of its own. The set is never
// destroyed, so that sleeping helpers outlive the static destructors at
// exit; a child process made by fork gets a new set, since the parent's
// helpers do not exist in it.
struct Kept_Helpers {
  std::atomic<bool> busy{false};
  pid_t owner = getpid();
  std::mutex lock;
  // Each helper's own wake-up: a call wakes only the helpers it takes, so
  // that the others do not take the cores from those with work.
  std::vector<std::unique_ptr<std::condition_variable>> wakes;
  std::condition_variable finished;  // the last helper of a call has ended
  std::vector<std::thread> threads;
  const std::function<void()>* work = nullptr;
  unsigned long call = 0;  // counts the calls, so that a helper sees a new one
  int taking = 0;          // helpers 0 .. taking-1 run the present call's work
  int running = 0;         // those of them not yet ended

  // Helpers are woken in a tree: the caller wakes helpers 0 and 1, helper
  // i helpers 2i + 2 and 2i + 3 (those the call takes): a wake-up of a
  // sleeping thread costs its waker tens of microseconds on a virtual
  // machine, and the caller that woke them all began its own share late.
  void Wake_Children(int first, int count) {
    for (int k = first; k < std::min(first + 2, count); ++k)
      wakes[static_cast<std::size_t>(k)]->notify_one();
  }

  void Serve(int index, std::condition_variable* wake) {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      wake->wait(held, [&] { return call != seen && index < taking; });
      seen = call;
      const std::function<void()>* const job = work;
      const int count = taking;
      held.unlock();
      Wake_Children(2 * index + 2, count);
      (*job)();
      held.lock();
      if (--running == 0) finished.notify_one();
    }
  }

  // Starts helpers up to `wanted` under a Signal_Block; the count started
  // stays lower when the system refuses one.
  void Grow(int wanted) {
    if (static_cast<int>(threads.size()) >= wanted) return;
    const Signal_Block masked;
    try {
      while (static_cast<int>(threads.size()) < wanted) {
        const int index = static_cast<int>(threads.size());
        wakes.push_back(std::make_unique<std::condition_variable>());
        std::condition_variable* const wake = wakes.back().get();
        threads.emplace_back([this, index, wake] { Serve(index, wake); });
      }
    } catch (const std::system_error&) {
      // A thread the system refuses leaves its share to the others.
    }
    wakes.resize(threads.size());
  }
};

Kept_Helpers* The_Kept_Helpers() {
  static std::atomic<Kept_Helpers*> kept{new Kept_Helpers};
  Kept_Helpers* k = kept.load(std::memory_order_acquire);
  if (k->owner != getpid()) {
    // In a forked child: leave the parent's set as it is (its lock may be held
    // by a thread that is not here) and take a new one.
    k = new Kept_Helpers;
    kept.store(k, std::memory_order_release);
  }
  return k;
}

// New threads for one call, joined before it returns.
void Run_On_New_Threads(int threads, const std::function<void()>& work) {
  std::vector<std::thread> pool;
  {
    const Signal_Block masked;
    try {
      for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
      // A thread the system refuses leaves its share to the others.
    }
  }
  work();
  for (std::thread& t : pool) t.join();
}

}  // namespace

void Run_On_Helpers(int threads, const std::function<void()>& work) {
  if (threads <= 1) {
    work();
    return;
  }
  Kept_Helpers& kept = *The_Kept_Helpers();
  if (kept.busy.exchange(true, std::memory_order_acquire)) {
    // Called from inside a call's work, or from another thread during one.
    Run_On_New_Threads(threads, work);
    return;
  }
  kept.Grow(threads - 1);
  {
    const std::lock_guard<std::mutex> held(kept.lock);
    kept.work = &work;
    kept.taking = std::min(threads - 1, static_cast<int>(kept.threads.size()));
    kept.running = kept.taking;
    ++kept.call;
  }
  kept.Wake_Children(0, kept.taking);
  // The helpers are waited for even when the work on this thread throws.
  struct Wait_For_Helpers {
    Kept_Helpers& kept;
    ~Wait_For_Helpers() {
      std::unique_lock<std::mutex> held(kept.lock);
      kept.finished.wait(held, [&] { return kept.running == 0; });
      kept.work = nullptr;
      held.unlock();
      kept.busy.store(false, std::memory_order_release);
    }
  } const waiting{kept};
  work();
}

int Requested_Threads() {
  if (const char* text = std::getenv("KESTRANO_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1) return static_cast<int>(std::min(n, 1024L));
  }
  return 0;
}

}  // namespace File_Units
