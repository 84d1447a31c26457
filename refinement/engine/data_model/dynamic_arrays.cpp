// Allocation and release of the dynamic arrays, the memory figure and the
// fatal report of a failed allocation.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <type_traits>
#include <vector>

#include "data_model_internal.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/run_messages.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/helper_threads.h"

namespace Data_Model {

void* Map_Zeroed_Pages(std::size_t bytes) {
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void Unmap_Zeroed_Pages(void* pages, std::size_t bytes) { ::munmap(pages, bytes); }

void* Map_Touched_Pages(std::size_t bytes) {
  void* pages = Map_Zeroed_Pages(bytes);
  if (pages != nullptr) {
    const std::span<std::byte> block(static_cast<std::byte*>(pages), bytes);
    First_Touch({&block, 1}, Requested_Threads(Limits()));
  }
  return pages;
}

void First_Touch(std::span<const std::span<std::byte>> blocks, int threads) {
  constexpr std::size_t Page = 4096, Piece = std::size_t{256} << 10;
  struct Piece_Of {
    std::byte* from;
    std::size_t bytes;
  };
  std::vector<Piece_Of> pieces;
  for (const std::span<std::byte> block : blocks)
    for (std::size_t at = 0; at < block.size(); at += Piece)
      pieces.push_back({block.data() + at, std::min(Piece, block.size() - at)});
  std::atomic<std::size_t> next{0};
  const auto touch = [&] {
    for (std::size_t q = next++; q < pieces.size(); q = next++) {
      // A byte of each page, by an atomic or of nothing: a write from the
      // first (a read and then a write would fault twice, on the shared
      // zero page and then for the copy of it), keeping the value.
      unsigned char* const b = reinterpret_cast<unsigned char*>(pieces[q].from);
      for (std::size_t k = 0; k < pieces[q].bytes; k += Page)
        __atomic_fetch_or(b + k, static_cast<unsigned char>(0), __ATOMIC_RELAXED);
    }
  };
  // No more threads than the cores the process may run on: the system
  // zeroes the pages, and threads beyond the cores only wait for it.
  threads = std::min(threads, Process_Cores());
  File_Units::Run_On_Helpers(
      static_cast<int>(std::min<std::size_t>(pieces.size(), static_cast<std::size_t>(std::max(threads, 1)))),
      touch);
}

namespace {

std::optional<long long>& Allocation_Limit() {
  static std::optional<long long> limit;
  return limit;
}

long long Physical_Memory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGE_SIZE);
  return pages > 0 && page > 0 ? static_cast<long long>(pages) * page : 0;
}

}  // namespace

Dynamic_Arrays& Arrays() {
  static Dynamic_Arrays arrays = [] {
    Dynamic_Arrays a;
    a.Array_Memory_Counter = Records_Memory();
    return a;
  }();
  return arrays;
}

void Set_Allocation_Limit(std::optional<long long> bytes) { Allocation_Limit() = bytes; }

bool Array_Memory_Available(long long bytes) {
  // One array larger than the machine's memory is refused here, before the
  // system is asked (which may promise it and fail later, when it is used).
  static const long long physical = Physical_Memory();
  if (physical > 0 && bytes > physical) return false;
  const auto& limit = Allocation_Limit();
  return !limit || Arrays().Array_Memory_Counter + bytes <= *limit;
}

Shape_Extents Extents_Of(Array_Shape shape, const Dynamic_Limits& l, long long columns) {
  const long long P = l.MaxPARAM, O = l.MaxOVERL, R = l.MaxREFLT, N = l.MaxPOINT;
  const long long npat = columns;
  switch (shape) {
    case Array_Shape::Param:
      return {{P, 0, 0}, 1, 1};
    case Array_Shape::Param_From_0:
      return {{std::max(P, -1LL) + 1, 0, 0}, 1, 0};
    case Array_Shape::Param_Param:
      return {{P, P, 0}, 2, 1};
    case Array_Shape::Param_Sol:
      return {{P, NSOL, 0}, 2, 1};
    case Array_Shape::Overl:
      return {{O, 0, 0}, 1, 1};
    case Array_Shape::Overl_Param:
      return {{O, P, 0}, 2, 1};
    case Array_Shape::Refl_Pat:
      return {{R, npat, 0}, 2, 1};
    case Array_Shape::Pat:
      return {{npat, 0, 0}, 1, 1};
    case Array_Shape::Refl_Slots:
      return {{R, Pattern_Slots, 0}, 2, 1};
    case Array_Shape::Refl_6_Pat:
      return {{R, 6, npat}, 3, 1};
    case Array_Shape::Mhv:
      return {{3, R, npat}, 3, 1};
    case Array_Shape::Point_Pat:
      return {{N, npat, 0}, 2, 1};
    case Array_Shape::Point_Var:
      return {{N, npat, 0}, 2, 1};
  }
  return {};
}

double Arrays_Bytes(const Dynamic_Limits& limits) {
  double bytes = 0.0;
  Dynamic_Arrays shapes;  // only the element types of its members are used
  For_Each_Array(
      [&](const auto& entry, auto& array) {
        using T = typename std::remove_reference_t<decltype(array)>::value_type;
        const long long columns = entry.shape == Array_Shape::Point_Var
                                      ? std::max(limits.NPAT, 2)
                                      : static_cast<long long>(limits.NPAT);
        const Shape_Extents e = Extents_Of(entry.shape, limits, columns);
        double n = static_cast<double>(sizeof(T));
        for (int d = 0; d < e.rank; ++d)
          n *= static_cast<double>(std::max(e.extent[static_cast<std::size_t>(d)], 0LL));
        bytes += n;
        return true;
      },
      shapes);
  return bytes;
}

long long Usable_Memory() {
  long long memory = Physical_Memory();
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const auto as = static_cast<long long>(limit.rlim_cur);
    if (memory == 0 || as < memory) memory = as;
  }
  return memory;
}

void Allocate_Arrays() {
  const Dynamic_Limits& limits = Limits();
  For_Each_Array(
      [&](const auto& entry, auto& array) {
        const long long columns = entry.shape == Array_Shape::Point_Var
                                      ? std::max(limits.NPAT, 2)
                                      : static_cast<long long>(limits.NPAT);
        if (!Allocate_Shape(array, Extents_Of(entry.shape, limits, columns)))
          Report_Allocation_Failure(entry.name, Arrays().Array_Memory_Counter);
        return true;
      },
      Arrays());
  // Allocation gives every element its default: WGHT records at (false,
  // 0.2, 0, 0, 0, 0, 1/3), the other arrays zero and the texts blank.
  Arrays().Arrays_Allocated = true;
}

void Allocate_Y_SimAnneal() {
  Dynamic_Array<float>& y = Arrays().Y;
  Release(y);
  if (!Allocate(y, {Limits().MaxPOINT, 2}))
    Report_Allocation_Failure("Y_SimAnneal", Arrays().Array_Memory_Counter);
}

void Deallocate_Arrays() {
  // WGHT, allocated after extraSXinfo, goes last.  A release cannot fail
  // here, so the release has no messages of its own.
  Dynamic_Arrays& arrays = Arrays();
  For_Each_Array(
      [](const auto& entry, auto& array) {
        if (entry.shape != Array_Shape::Pat) Release(array);
        return true;
      },
      arrays);
  Release(arrays.WGHT);
  arrays.Arrays_Allocated = false;
}

void Report_Allocation_Failure(std::string_view name, long long memory) {
  Deallocate_Arrays();
  Run_Services::Raise_Fault(
      {.Screen_Lines = {" => Error allocating " + std::string(ORBX_Kit::Trim_Right(name)),
                        Format_IO::Write("(a,i10,a)", "    Already allocated memory: ", memory,
                                         " bytes"),
                        "    Deallocation of memory and stop proceeds"},
       .Box_Text = " Error allocating " + std::string(ORBX_Kit::Trim_Right(name))});
}

void Zero_Dynamic_Arrays() {
  // The arrays written whole below have their pages first taken on the
  // run's threads (megabytes of the reflection-sized arrays and texts).
  std::vector<std::span<std::byte>> written;
  For_Each_Array(
      [&](const auto&, auto& array) {
        using T = typename std::remove_reference_t<decltype(array)>::value_type;
        if constexpr (!std::is_same_v<T, WGHT_Record>)
          if (array.Allocated() && (std::is_same_v<T, char> || array.Zeroes_In_Place()))
            written.push_back(std::as_writable_bytes(array.All()));
        return true;
      },
      Arrays());
  First_Touch(written, Requested_Threads(Limits()));
  For_Each_Array(
      [](const auto&, auto& array) {
        using T = typename std::remove_reference_t<decltype(array)>::value_type;
        if constexpr (std::is_same_v<T, char>) {
          array.Fill(' ');  // a one-character code: blank, not a NUL byte
        } else if constexpr (!std::is_same_v<T, WGHT_Record>) {
          array.Zero();  // zero, and blank names; WGHT keeps its records
        }
        return true;
      },
      Arrays());
}

}  // namespace Data_Model
