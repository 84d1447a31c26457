// Allocation and release of the dynamic arrays, the memory figure and the
// fatal report of a failed allocation.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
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
    First_Touch({&block, 1}, Requested_Threads());
  }
  return pages;
}

namespace {

constexpr std::size_t Page = 4096;

// A byte of each page of [from, from + bytes), by an atomic or of nothing:
// a write from the first (a read and then a write would fault twice, on
// the shared zero page and then for the copy of it), keeping the value.
void Touch_Pages(std::byte* from, std::size_t bytes) {
  if (bytes == 0) return;
  unsigned char* const b = reinterpret_cast<unsigned char*>(from);
  const auto at = reinterpret_cast<std::uintptr_t>(b);
  __atomic_fetch_or(b, static_cast<unsigned char>(0), __ATOMIC_RELAXED);
  for (std::size_t k = (at / Page + 1) * Page - at; k < bytes; k += Page)
    __atomic_fetch_or(b + k, static_cast<unsigned char>(0), __ATOMIC_RELAXED);
}

// The system makes the pages of a block present in one call, without a
// fault taken for each: on one thread the records' 7.4 MB take about 4 ms
// so, against 7 ms page by page.
bool Populate_Pages(std::byte* from, std::size_t bytes) {
  const auto at = reinterpret_cast<std::uintptr_t>(from);
  const std::uintptr_t first = at / Page * Page, end = (at + bytes + Page - 1) / Page * Page;
  return ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
}

// The blocks in pieces cut at boundaries of 256 KiB, taken in turn from
// each 2 MiB of them: the faults of one 2 MiB (one page table) wait for
// each other on its lock, so threads that start together work in
// different ones (eight pieces in order would all be in the same).
std::vector<std::span<std::byte>> Pieces_In_Turn(std::span<const std::span<std::byte>> blocks) {
  constexpr std::size_t Piece = std::size_t{256} << 10, Table = std::size_t{2} << 20;
  std::vector<std::vector<std::span<std::byte>>> tables;
  std::uintptr_t last_table = 0;
  for (const std::span<std::byte> block : blocks) {
    for (std::size_t at = 0; at < block.size();) {
      const auto address = reinterpret_cast<std::uintptr_t>(block.data() + at);
      const std::size_t bytes =
          std::min<std::size_t>((address / Piece + 1) * Piece - address, block.size() - at);
      if (tables.empty() || address / Table != last_table) tables.emplace_back();
      last_table = address / Table;
      tables.back().push_back(block.subspan(at, bytes));
      at += bytes;
    }
  }
  std::vector<std::span<std::byte>> pieces;
  for (std::size_t rank = 0, more = 1; more != 0; ++rank) {
    more = 0;
    for (const std::vector<std::span<std::byte>>& table : tables)
      if (rank < table.size()) {
        pieces.push_back(table[rank]);
        more += table.size() - rank - 1;
      }
  }
  return pieces;
}

// Work on each piece, on up to `threads` threads (not more than pieces).
template <class Piece, class Work>
void On_Pieces(const std::vector<Piece>& pieces, int threads, const Work& work) {
  if (pieces.empty()) return;
  const std::size_t helpers =
      std::min(pieces.size(), static_cast<std::size_t>(std::max(threads, 1)));
  std::atomic<std::size_t> next{0};
  File_Units::Run_On_Helpers(static_cast<int>(helpers), [&] {
    for (std::size_t q = next++; q < pieces.size(); q = next++) work(pieces[q]);
  });
}

}  // namespace

void First_Touch(std::span<const std::span<std::byte>> blocks, int threads) {
  // No more threads than the cores the process may run on: the system
  // zeroes the pages, and threads beyond the cores only wait for it.
  threads = std::min(threads, Process_Cores());
  const std::vector<std::span<std::byte>> pieces = Pieces_In_Turn(blocks);
  if (std::min<std::size_t>(pieces.size(), static_cast<std::size_t>(std::max(threads, 1))) <= 1) {
    for (const std::span<std::byte> block : blocks)
      if (!block.empty() && !Populate_Pages(block.data(), block.size()))
        Touch_Pages(block.data(), block.size());  // a system without the call
    return;
  }
  On_Pieces(pieces, threads,
            [](std::span<std::byte> piece) { Touch_Pages(piece.data(), piece.size()); });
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
    a.Array_Bytes_Held = Records_Memory();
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
  return !limit || Arrays().Array_Bytes_Held + bytes <= *limit;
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
        const Shape_Extents e =
            Extents_Of(entry.shape, limits, Allocated_Columns(entry.shape, limits));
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
  // Each reading of a control file counts its arrays from the static figure
  // again: the release before it took nothing off, and a process that runs
  // several files would otherwise print a figure growing with every run.
  Dynamic_Arrays& arrays = Arrays();
  arrays.Array_Memory_Counter = Static_Array_Memory;
  arrays.Own_Table_Counted = {};
  For_Each_Array(
      [&](const auto& entry, auto& array) {
        if (!Allocate_Shape(
                array, Extents_Of(entry.shape, limits, Allocated_Columns(entry.shape, limits))))
          Report_Allocation_Failure(entry.name, arrays.Array_Memory_Counter);
        arrays.Array_Memory_Counter += Counted_Bytes(entry, limits);
        return true;
      },
      arrays);
  // Allocation gives every element its default: WGHT records at (false,
  // 0.2, 0, 0, 0, 0, 1/3), the other arrays zero and the texts blank.
  arrays.Arrays_Allocated = true;
}

void Allocate_Reading_Arrays() {
  const Dynamic_Limits& limits = Limits();
  Dynamic_Arrays& arrays = Arrays();
  For_Each_Array(
      [&](const auto& entry, auto& array) {
        if (entry.shape != Array_Shape::Param && entry.shape != Array_Shape::Param_From_0 &&
            entry.shape != Array_Shape::Pat)
          return true;
        if (!Allocate_Shape(
                array, Extents_Of(entry.shape, limits, Allocated_Columns(entry.shape, limits))))
          Report_Allocation_Failure(entry.name, arrays.Array_Memory_Counter);
        return true;
      },
      arrays);
}

void Allocate_Y_SimAnneal() {
  Dynamic_Arrays& arrays = Arrays();
  const long long points = std::max(Limits().MaxPOINT, 0);
  if (arrays.Y.Allocated()) arrays.Array_Memory_Counter -= 4 * points * std::max(Limits().NPAT, 0);
  Release(arrays.Y);
  if (!Allocate(arrays.Y, {Limits().MaxPOINT, 2}))
    Report_Allocation_Failure("Y_SimAnneal", arrays.Array_Memory_Counter);
  arrays.Array_Memory_Counter += 8 * points;
}

void Count_Own_Table(Own_Table table, long long bytes) {
  Dynamic_Arrays& arrays = Arrays();
  bool& counted = arrays.Own_Table_Counted[static_cast<std::size_t>(table)];
  if (counted) return;
  counted = true;
  arrays.Array_Memory_Counter += bytes;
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

void Release_Arrays_On_Threads(int threads) {
  // The whole pages of the arrays the release frees, those of values with
  // nothing to destroy, go back to the system first on the threads, in
  // disjoint pieces: freeing tens of megabytes page by page took this
  // thread milliseconds at the end of a run.  What is released after them
  // then holds nothing.
  constexpr std::uintptr_t Page_Size = Page;
  std::vector<std::span<std::byte>> pages;
  For_Each_Array(
      [&](const auto& entry, auto& array) {
        using T = typename std::remove_reference_t<decltype(array)>::value_type;
        if constexpr (std::is_trivially_destructible_v<T>)
          if (entry.shape != Array_Shape::Pat && array.Allocated()) {
            const std::span<std::byte> bytes = std::as_writable_bytes(array.All());
            const auto from = reinterpret_cast<std::uintptr_t>(bytes.data());
            const std::uintptr_t first = (from + Page_Size - 1) / Page_Size * Page_Size;
            const std::uintptr_t end = (from + bytes.size()) / Page_Size * Page_Size;
            if (end > first)
              pages.push_back(bytes.subspan(first - from, static_cast<std::size_t>(end - first)));
          }
        return true;
      },
      Arrays());
  On_Pieces(
      Pieces_In_Turn(pages), std::min(threads, Process_Cores()),
      [](std::span<std::byte> piece) { ::madvise(piece.data(), piece.size(), MADV_DONTNEED); });
  Deallocate_Arrays();
}

void Report_Allocation_Failure(std::string_view name, long long memory) {
  Deallocate_Arrays();
  Run_Services::Raise_Fault(
      {.Screen_Lines = {" => Error allocating " + std::string(ORBX_Kit::Trim_Right(name)),
                        Format_IO::Write("(a,i10,a)", "    Already allocated memory: ", memory,
                                         " bytes"),
                        "    Deallocation of memory and stop proceeds"},
       .Box_Text = " Error allocating " + std::string(ORBX_Kit::Trim_Right(name)),
       .Box_On_Console = false});
}

namespace {

// An array's elements at their zero state: a one-character code blank,
// not a NUL byte; any other value T{} (zero, or a blank name).
template <class T>
void Write_Zero_State(std::span<T> elements) {
  if constexpr (std::is_same_v<T, char>) {
    if (!elements.empty()) std::memset(elements.data(), ' ', elements.size());
  } else {
    std::fill(elements.begin(), elements.end(), T{});
  }
}

}  // namespace

void Zero_Dynamic_Arrays(bool just_allocated) {
  // The arrays written whole where they are: the codes and texts of a
  // quarter megabyte and more (megabytes of them) are written on the run's
  // threads in pieces of whole elements, the first writes of their pages
  // shared with the writes; the smaller ones have their pages first taken
  // on the threads, then are written here.
  constexpr std::size_t Piece = std::size_t{256} << 10;
  const int threads = std::min(Requested_Threads(), Process_Cores());
  const auto in_place = [just_allocated](const auto& array) {
    using T = typename std::remove_reference_t<decltype(array)>::value_type;
    if constexpr (std::is_same_v<T, WGHT_Record>)
      return false;  // WGHT keeps its records
    else if constexpr (std::is_same_v<T, char>)
      return array.Allocated();
    else
      return !just_allocated && array.Allocated() && array.Zeroes_In_Place();
  };
  const auto on_threads = [&](const auto& array) {
    return threads > 1 && in_place(array) && array.Bytes() >= static_cast<long long>(Piece);
  };
  std::vector<std::function<void()>> pieces;
  std::vector<std::span<std::byte>> written;
  For_Each_Array(
      [&](const auto&, auto& array) {
        using T = typename std::remove_reference_t<decltype(array)>::value_type;
        if (on_threads(array)) {
          const std::span<T> all = array.All();
          const std::size_t per = std::max<std::size_t>(Piece / sizeof(T), 1);
          for (std::size_t at = 0; at < all.size(); at += per) {
            const std::span<T> piece = all.subspan(at, std::min(per, all.size() - at));
            pieces.emplace_back([piece] { Write_Zero_State(piece); });
          }
        } else if (in_place(array)) {
          written.push_back(std::as_writable_bytes(array.All()));
        }
        return true;
      },
      Arrays());
  On_Pieces(pieces, threads, [](const std::function<void()>& piece) { piece(); });
  First_Touch(written, threads);
  For_Each_Array(
      [&](const auto&, auto& array) {
        using T = typename std::remove_reference_t<decltype(array)>::value_type;
        if (on_threads(array)) return true;
        if constexpr (std::is_same_v<T, char>) {
          Write_Zero_State(array.All());
        } else if constexpr (!std::is_same_v<T, WGHT_Record>) {
          if (!just_allocated) array.Zero();  // zero, and blank names
        }
        return true;
      },
      Arrays());
}

}  // namespace Data_Model
