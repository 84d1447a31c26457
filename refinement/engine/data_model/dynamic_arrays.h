// Dynamic_Arrays: the engine's 54 large working arrays, sized by the four
// limits of Dynamic_Limits and the number of patterns NPAT, with the
// memory figure of the run and the operations that allocate, release,
// grow and shrink them.
//
// Shapes (first index fastest; lower bounds 1 except VALX and SVALX, which
// run from 0; a negative extent counts as 0; the pattern index is last):
//
//   NAMPAR (20-character names), ILI, NUMPAR, JPOUT, IANA, SHF, VLIM1,
//   VLIM2, VL_Ch, DERIV, VX, DVX            MaxPARAM
//   VALX, SVALX                             0:MaxPARAM
//   RJAC                                    MaxPARAM x MaxPARAM
//   TANN, TANN2, HSS                        MaxOVERL
//   DERSTO                                  MaxOVERL x MaxPARAM
//   SOLUC                                   MaxPARAM x NSOL
//   SPEC_REF, IREFS, extraSXinfo, MLT, ICOD, IHKL, FF, FHASEN, HALFL,
//   HALFG, GAM, GGI, CCI, ALFI, BETI, SL_I, DL_I, ASFA, BSFA, FOBS, SIGM,
//   CORR, FF_Mag                            MaxREFLT x NPAT
//   WGHT                                    NPAT (one weighting record each)
//   Code_ph                                 MaxREFLT x Pattern_Slots
//   REFS                                    MaxREFLT x 6 x NPAT
//   Mhv                                     3 x MaxREFLT x NPAT
//   TXV, Y, YC, BK, KR, IWW                 MaxPOINT x NPAT
//   VAR                                     MaxPOINT x max(NPAT, 2)
//
// Array_Memory_Counter is the approximate figure of array memory that the
// dimension report and the allocation report print.  It starts at
// Static_Array_Memory, the figure for the engine's fixed arrays, at every
// reading of a control file (so runs of one process print the same figure
// for the same file); each allocation of the catalogue adds the array's
// counted bytes (Counted_Bytes: not always the bytes our arrays take), the
// simulated-annealing Y and a pattern added or removed adjust it by their
// fixed amounts, and the tables that the control-file reader and the
// background set-up keep for themselves add their sizes once a reading
// (Count_Own_Table).  A release leaves it as it is.
//
// Array_Bytes_Held is the memory the arrays actually hold: it starts at the
// bytes of the fixed records, every allocation adds what it takes and every
// release subtracts it.  The allocation limit reads it, never the figure.
//
// A failed allocation is fatal (Report_Allocation_Failure).  Allocations
// fail when the system refuses them, when a single array would exceed the
// machine's memory, and when the bytes held would pass the limit that
// Set_Allocation_Limit sets (no limit unless one is set; tests use it to
// reach the failure paths).
#pragma once

#include <algorithm>
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"

namespace Data_Model {

// KR of a point: the first and the last reflection whose peaks reach it,
// packed as first + MaxREFLT x last (0: none; MaxREFLT itself, first 0 and
// last 1: a point in an excluded region).  In 64 bits: the product leaves
// 32 bits from MaxREFLT = 46341 on, and the dimension file allows far more.
using KR_Code = std::int64_t;
struct KR_Range {
  int first = 0, last = 0;
};
constexpr KR_Code Pack_KR(int first, int last, int maxreflt) {
  return first + static_cast<KR_Code>(maxreflt) * last;
}
constexpr KR_Range Unpack_KR(KR_Code kr, int maxreflt) {
  return {static_cast<int>(kr % maxreflt), static_cast<int>((kr / maxreflt) % maxreflt)};
}
constexpr bool Excluded_KR(KR_Code kr, int maxreflt) { return kr == maxreflt; }

// True when `bytes` more may be allocated (see Set_Allocation_Limit).
bool Array_Memory_Available(long long bytes);

// An allocatable array of up to three indices.
// Fresh zeroed pages of the system for `bytes` (null when refused), and
// their release.
//
// Writes every page of the blocks once, keeping their values, in pieces
// on up to `threads` threads (never more threads than pieces).  The first
// write of a fresh page is the system's fault and its zeroing, about a
// millisecond a megabyte here; blocks that one thread then writes in a
// serial loop (the records' constructor, a long pattern's columns) have
// that work shared by the run's threads.  (Huge pages do not pay for it:
// one thread zeroes a whole one while the others wait.)
void First_Touch(std::span<const std::span<std::byte>> blocks, int threads);
void* Map_Zeroed_Pages(std::size_t bytes);
void Unmap_Zeroed_Pages(void* pages, std::size_t bytes);
// Zeroed pages as Map_Zeroed_Pages gives them, every one first written on
// the threads the run asks for (First_Touch), for an array written whole.
void* Map_Touched_Pages(std::size_t bytes);

template <class T>
class Dynamic_Array {
 public:
  using value_type = T;
  static constexpr int Max_Rank = 3;

  bool Allocated() const { return allocated_; }
  int Rank() const { return rank_; }
  // Extent and lower bound of index d (1..Rank).
  long long Extent(int d) const { return extent_[static_cast<std::size_t>(d - 1)]; }
  long long Lower(int d) const { return lower_[static_cast<std::size_t>(d - 1)]; }
  long long Size() const { return size_; }
  long long Bytes() const { return size_ * static_cast<long long>(sizeof(T)); }

  T& operator()(long long i) { return data_[Offset({i})]; }
  T& operator()(long long i, long long j) { return data_[Offset({i, j})]; }
  T& operator()(long long i, long long j, long long k) { return data_[Offset({i, j, k})]; }
  const T& operator()(long long i) const { return data_[Offset({i})]; }
  const T& operator()(long long i, long long j) const { return data_[Offset({i, j})]; }
  const T& operator()(long long i, long long j, long long k) const {
    return data_[Offset({i, j, k})];
  }

  // The same elements for the inner loops of the numerical core: their
  // bounds are checked in the sanitizer and debug builds only.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG) || defined(ORBX_CHECKED_ARRAYS)
  T& Unchecked(long long i, long long j) { return (*this)(i, j); }
  T& Unchecked(long long i, long long j, long long k) { return (*this)(i, j, k); }
  const T& Unchecked(long long i, long long j) const { return (*this)(i, j); }
  const T& Unchecked(long long i, long long j, long long k) const { return (*this)(i, j, k); }
#else
  T& Unchecked(long long i, long long j) { return data_[Raw_Offset(i, j)]; }
  T& Unchecked(long long i, long long j, long long k) { return data_[Raw_Offset(i, j, k)]; }
  const T& Unchecked(long long i, long long j) const { return data_[Raw_Offset(i, j)]; }
  const T& Unchecked(long long i, long long j, long long k) const {
    return data_[Raw_Offset(i, j, k)];
  }
#endif

  std::span<T> All() { return {data_.get(), static_cast<std::size_t>(size_)}; }
  std::span<const T> All() const { return {data_.get(), static_cast<std::size_t>(size_)}; }
  // Number of values of the last index, and the block of one of them (a
  // pattern's column), contiguous in storage.
  long long Columns() const { return rank_ == 0 ? 0 : Extent(rank_); }
  long long Column_Size() const { return Columns() == 0 ? 0 : size_ / Columns(); }
  std::span<T> Column(long long c) {
    Check_Column(c);
    return All().subspan(static_cast<std::size_t>((c - Lower(rank_)) * Column_Size()),
                         static_cast<std::size_t>(Column_Size()));
  }
  std::span<const T> Column(long long c) const {
    Check_Column(c);
    return All().subspan(static_cast<std::size_t>((c - Lower(rank_)) * Column_Size()),
                         static_cast<std::size_t>(Column_Size()));
  }
  // Byte values (texts, flags) are set in one memset.
  void Fill(const T& value) {
    if constexpr (sizeof(T) == 1 && std::is_trivially_copyable_v<T>) {
      unsigned char byte = 0;
      std::memcpy(&byte, &value, 1);
      if (size_ > 0) std::memset(data_.get(), byte, static_cast<std::size_t>(size_));
    } else {
      for (T& x : All()) x = value;
    }
  }
  // Every element T{}: an array of plain values on mapped pages takes
  // fresh zeroed pages (its untouched pages then cost nothing: a memset
  // would fault in every page of an array just mapped, which is zero
  // already), a smaller one is cleared in one memset (T{} of a plain value
  // is all zero bytes), others are filled.
  void Zero() {
    if constexpr (Plain) {
      const std::size_t n = static_cast<std::size_t>(size_);
      if (n * sizeof(T) >= Mapped_Bytes) {
        if (Storage fresh = Zeroed_Storage(n)) {
          data_ = std::move(fresh);
          return;
        }
      }
      if (n > 0) std::memset(static_cast<void*>(data_.get()), 0, n * sizeof(T));
    } else {
      Fill(T{});
    }
  }

  // Whether Zero writes every element where it is (an array on mapped
  // pages takes fresh ones instead).
  bool Zeroes_In_Place() const {
    if constexpr (Plain)
      return static_cast<std::size_t>(size_) * sizeof(T) < Mapped_Bytes;
    else
      return true;
  }

  // Storage management; use Allocate and Release below, which keep the
  // memory figure.
  bool Take_Storage(std::initializer_list<long long> extents, long long first_lower) {
    if (allocated_ || extents.size() == 0 || extents.size() > Max_Rank) return false;
    long long size = 1;
    std::array<long long, Max_Rank> e{}, l{};
    std::size_t d = 0;
    for (long long x : extents) {
      e[d] = x < 0 ? 0 : x;
      l[d] = d == 0 ? first_lower : 1;
      if (__builtin_mul_overflow(size, e[d], &size)) return false;
      ++d;
    }
    long long bytes = 0;
    if (__builtin_mul_overflow(size, static_cast<long long>(sizeof(T)), &bytes)) return false;
    if (!Array_Memory_Available(bytes)) return false;
    Storage p = Zeroed_Storage(static_cast<std::size_t>(size));
    if (!p) return false;
    data_ = std::move(p);
    allocated_ = true;
    rank_ = static_cast<int>(extents.size());
    extent_ = e;
    lower_ = l;
    size_ = size;
    return true;
  }
  void Drop_Storage() { *this = Dynamic_Array(); }

 private:
  std::size_t Offset(std::initializer_list<long long> index) const {
    if (static_cast<int>(index.size()) != rank_) [[unlikely]]
      Slot_Index_Fault(static_cast<long long>(index.size()), rank_, rank_);
    std::size_t offset = 0, stride = 1, d = 0;
    for (long long i : index) {
      const long long k = i - lower_[d];
      if (k < 0 || k >= extent_[d]) [[unlikely]]
        Slot_Index_Fault(i, lower_[d], lower_[d] + extent_[d] - 1);
      offset += static_cast<std::size_t>(k) * stride;
      stride *= static_cast<std::size_t>(extent_[d]);
      ++d;
    }
    return offset;
  }
  std::size_t Raw_Offset(long long i, long long j) const {
    return static_cast<std::size_t>((i - lower_[0]) + (j - 1) * extent_[0]);
  }
  std::size_t Raw_Offset(long long i, long long j, long long k) const {
    return static_cast<std::size_t>((i - lower_[0]) +
                                    ((j - 1) + (k - 1) * extent_[1]) * extent_[0]);
  }
  void Check_Column(long long c) const {
    if (rank_ == 0 || c < Lower(rank_) || c >= Lower(rank_) + Columns()) [[unlikely]]
      Slot_Index_Fault(c, rank_ == 0 ? 1 : Lower(rank_),
                       rank_ == 0 ? 0 : Lower(rank_) + Columns() - 1);
  }

  // Numbers and other plain values come from the system's zeroed pages
  // (the pages of a large array that a run never touches cost nothing);
  // other types are value-initialised.  An array from a few pages on is
  // mapped directly: through calloc, once an array had been freed, the
  // allocator kept its pages and cleared every byte of the next, and the
  // first writes of fresh heap pages were taken one by one on one thread
  // (the arrays are sized by the limits, the data fill a part: a
  // reflection-sized array of the maxima is some tens of kilobytes, of which
  // a run may touch a page).  A complex value of zero is all zero bytes, as
  // a number's.
  static constexpr bool Plain =
      (std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>) ||
      std::is_same_v<T, std::complex<float>> || std::is_same_v<T, std::complex<double>>;
  // A large array of other values (texts, written whole to their blanks) has
  // its pages first written on the run's threads, then its elements made.
  static constexpr bool Mapped_Values = !Plain && std::is_trivially_destructible_v<T>;
  static constexpr std::size_t Mapped_Bytes = std::size_t{64} << 10;
  struct Release_Storage {
    std::size_t mapped = 0;  // the bytes of a mapped array, else 0
    void operator()(T* p) const {
      if (mapped != 0) {
        Unmap_Zeroed_Pages(p, mapped);  // nothing to destroy: see Mapped_Values
      } else if constexpr (Plain) {
        std::free(p);
      } else {
        delete[] p;
      }
    }
  };
  using Storage = std::unique_ptr<T[], Release_Storage>;
  static Storage Zeroed_Storage(std::size_t size) {
    const std::size_t bytes = std::max<std::size_t>(size, 1) * sizeof(T);
    if constexpr (Plain) {
      if (bytes >= Mapped_Bytes)
        if (void* pages = Map_Zeroed_Pages(bytes))
          return Storage(static_cast<T*>(pages), Release_Storage{bytes});
      return Storage(static_cast<T*>(std::calloc(std::max<std::size_t>(size, 1), sizeof(T))));
    } else {
      if constexpr (Mapped_Values) {
        if (bytes >= Mapped_Bytes)
          if (void* pages = Map_Touched_Pages(bytes)) {
            std::uninitialized_value_construct_n(static_cast<T*>(pages), size);
            return Storage(static_cast<T*>(pages), Release_Storage{bytes});
          }
      }
      return Storage(new (std::nothrow) T[size]());
    }
  }

  Storage data_;
  bool allocated_ = false;
  int rank_ = 0;
  std::array<long long, Max_Rank> extent_{};
  std::array<long long, Max_Rank> lower_{};
  long long size_ = 0;
};

// The weighting coefficients of one pattern, on the control file's line
// "WGHT ... fixed|refine".
struct WGHT_Record {
  bool Refine = false;
  Slots<float, 6> Coefficients{0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f};
  bool operator==(const WGHT_Record&) const = default;
};

// The figure of array memory for the engine's fixed arrays, where the
// printed figure starts at each reading of a control file.
inline constexpr long long Static_Array_Memory = 97726916;

// The tables that engine components keep for themselves beside the
// catalogue and count in the figure once a reading.
enum class Own_Table {
  Special_Reflections,  // the special reflections of the phases
  Background_Profiles,  // the additional background profiles of the patterns
};
inline constexpr std::size_t Own_Tables = 2;

using Parameter_Name = Fixed_Text<20>;
// The rest of an integrated-intensity record after its numbers.
using Extra_SX_Info = Fixed_Text<60>;

struct Dynamic_Arrays {
  // Sized by MaxPARAM.
  Dynamic_Array<Parameter_Name> NAMPAR;  // printable names of the refinable parameters
  Dynamic_Array<int> ILI;
  Dynamic_Array<int> NUMPAR;
  Dynamic_Array<int> JPOUT;
  Dynamic_Array<int> IANA;
  Dynamic_Array<float> SHF;    // shifts
  Dynamic_Array<float> VLIM1;  // lower limits
  Dynamic_Array<float> VLIM2;  // upper limits
  Dynamic_Array<bool> VL_Ch;   // limit flag per parameter
  Dynamic_Array<float> DERIV;  // derivatives
  Dynamic_Array<float> VX;     // normal-equation vector
  Dynamic_Array<float> DVX;
  Dynamic_Array<float> VALX;   // parameter values, 0:MaxPARAM
  Dynamic_Array<float> SVALX;  // their standard deviations, 0:MaxPARAM
  Dynamic_Array<float> RJAC;   // normal matrix
  // Sized by MaxOVERL.
  Dynamic_Array<float> TANN;
  Dynamic_Array<float> TANN2;
  Dynamic_Array<float> HSS;
  Dynamic_Array<float> DERSTO;  // stored derivatives
  Dynamic_Array<float> SOLUC;   // stored solutions of the global searches
  // Per reflection and pattern.
  Dynamic_Array<bool> SPEC_REF;
  Dynamic_Array<int> IREFS;  // packed reflection codes
  Dynamic_Array<Extra_SX_Info> extraSXinfo;
  Dynamic_Array<WGHT_Record> WGHT;  // per pattern
  Dynamic_Array<int> MLT;           // multiplicities
  Dynamic_Array<int> ICOD;          // reflection codes
  Dynamic_Array<int> IHKL;
  Dynamic_Array<char> Code_ph;  // one code per reflection and pattern slot
  Dynamic_Array<float> FF;      // calculated squared structure factors
  Dynamic_Array<float> FHASEN;  // structure-factor phases
  Dynamic_Array<float> HALFL;   // Lorentzian half widths
  Dynamic_Array<float> HALFG;   // Gaussian half widths
  Dynamic_Array<float> GAM;
  Dynamic_Array<float> GGI;
  Dynamic_Array<float> CCI;
  Dynamic_Array<float> ALFI;
  Dynamic_Array<float> BETI;
  Dynamic_Array<float> SL_I;
  Dynamic_Array<float> DL_I;
  Dynamic_Array<float> ASFA;
  Dynamic_Array<float> BSFA;
  Dynamic_Array<float> FOBS;
  Dynamic_Array<float> SIGM;
  Dynamic_Array<float> CORR;
  // The magnetic share of the squared structure factor of a reflection of a
  // nuclear and magnetic phase, kept for the agreement factors and the
  // listings.  (Stored in the tail of BK it would overwrite the background
  // of a pattern with more than MaxPOINT - MaxREFLT points.)
  Dynamic_Array<float> FF_Mag;
  // Six values per reflection: half width, 2theta or time of flight,
  // Lorentz factor, d-spacing, alpha, beta.
  Dynamic_Array<float> REFS;
  // The magnetic structure factor of a reflection (its three components
  // along the unit vectors of the cell axes), for the listings.  Per
  // pattern: the patterns' reflections share their slots, and patterns may
  // be computed at once.
  Dynamic_Array<std::complex<float>> Mhv;
  // Per point and pattern.
  Dynamic_Array<float> TXV;   // scattering variable
  Dynamic_Array<float> Y;     // observed counts
  Dynamic_Array<float> VAR;   // variances
  Dynamic_Array<float> YC;    // calculated counts
  Dynamic_Array<float> BK;    // background
  Dynamic_Array<KR_Code> KR;  // the reflections reaching each point (Pack_KR)
  Dynamic_Array<int> IWW;

  bool Arrays_Allocated = false;
  long long Array_Memory_Counter = Static_Array_Memory;
  long long Array_Bytes_Held = 0;
  // The own tables already counted in this reading (Count_Own_Table).
  std::array<bool, Own_Tables> Own_Table_Counted{};
};

// The process's arrays (the bytes held start at Records_Memory()).
Dynamic_Arrays& Arrays();

// ---- storage of one array, keeping the bytes held ---------------------------

// These keep the bytes held; the printed figure is counted by the
// operations themselves.
template <class T>
bool Allocate(Dynamic_Array<T>& a, std::initializer_list<long long> extents,
              long long first_lower = 1) {
  if (!a.Take_Storage(extents, first_lower)) return false;
  Arrays().Array_Bytes_Held += a.Bytes();
  return true;
}
template <class T>
void Release(Dynamic_Array<T>& a) {
  if (!a.Allocated()) return;
  Arrays().Array_Bytes_Held -= a.Bytes();
  a.Drop_Storage();
}

// No limit when nullopt.
void Set_Allocation_Limit(std::optional<long long> bytes);

// The bytes the arrays of the catalogue take for the limits (NPAT
// included), in double precision so that no product overflows.
double Arrays_Bytes(const Dynamic_Limits& limits);
// The memory a process of this machine may hold: its physical memory, or
// the address-space limit (RLIMIT_AS) when that is lower; 0 when unknown.
long long Usable_Memory();

// ---- the operations ----------------------------------------------------------

// Allocates the 54 arrays in their order for the current limits and NPAT,
// every WGHT record at its default.  None may be allocated (the reader
// releases them first); an array still allocated, or one that cannot be
// had, is reported by Report_Allocation_Failure, which stops the run.
void Allocate_Arrays();
// The arrays a reading of a control file fills, alone: those sized by
// MaxPARAM and the WGHT records of NPAT patterns, for a reading that only
// checks a text while the run's own arrays are held (a few kilobytes where
// the whole set may take gigabytes).  The others stay unallocated and the
// figure is not counted; a failure is reported as in Allocate_Arrays.
void Allocate_Reading_Arrays();
// Y as MaxPOINT x 2 for simulated annealing, whatever NPAT is; the figure
// loses 4 x MaxPOINT x NPAT for the Y it replaces and gains 8 x MaxPOINT.
void Allocate_Y_SimAnneal();
// Releases every allocated array (WGHT last); safe at any time.
void Deallocate_Arrays();
// Deallocate_Arrays, the pages of the arrays it frees first given back on
// up to `threads` threads: for the end of the program, when no array is
// read again.
void Release_Arrays_On_Threads(int threads);
// Releases all arrays and raises the run's fault: the screen lines
// " => Error allocating <name>", the memory figure and "Deallocation of
// memory and stop proceeds", the box " Error allocating <name>".
[[noreturn]] void Report_Allocation_Failure(std::string_view name, long long memory);

// One pattern column more in the 31 pattern-sized arrays, the columns of
// patterns 1..NPAT kept; WGHT gets a default record for the new pattern.
// The new columns are allocated before anything is released, so that a
// failure (" => Error Allocating the incremented Pattern Arrays") leaves
// every array and the memory figure as they were.  NPAT is not changed.
// False when nothing was added (also at the limit of Pattern_Slots).  The
// figure gains 121 x MaxREFLT + 24 x MaxPOINT, and 4 x MaxPOINT more when
// NPAT is above 1 (VAR had its second column already).
bool Increment_Pattern_Arrays();
// Column k removed from the same 31 arrays (VAR keeps NPAT - 1 columns);
// NPAT and WGHT are not changed.  With NPAT 1 or less only the message "0
// Patterns to delete"; a failure leaves everything as it was.  The figure
// loses what an increment from NPAT - 1 adds.
void Decrease_Patterns(int k);

// ---- the memory figure ---------------------------------------------------------

// Adds the bytes of an own table to the figure, unless the table was
// counted already in this reading (as the table once made is kept).
void Count_Own_Table(Own_Table table, long long bytes);

// ---- the catalogue of the arrays ----------------------------------------------

enum class Array_Shape {
  Param,         // MaxPARAM
  Param_From_0,  // 0:MaxPARAM
  Param_Param,   // MaxPARAM x MaxPARAM
  Param_Sol,     // MaxPARAM x NSOL
  Overl,         // MaxOVERL
  Overl_Param,   // MaxOVERL x MaxPARAM
  Refl_Pat,      // MaxREFLT x NPAT
  Pat,           // NPAT
  Refl_Slots,    // MaxREFLT x Pattern_Slots
  Refl_6_Pat,    // MaxREFLT x 6 x NPAT
  Mhv,           // 3 x MaxREFLT x NPAT
  Point_Pat,     // MaxPOINT x NPAT
  Point_Var,     // MaxPOINT x max(NPAT, 2)
};

// The arrays whose last index is the pattern and which follow NPAT when a
// pattern is added or removed (WGHT is handled apart).
constexpr bool Follows_Patterns(Array_Shape s) {
  return s == Array_Shape::Refl_Pat || s == Array_Shape::Refl_6_Pat || s == Array_Shape::Mhv ||
         s == Array_Shape::Point_Pat || s == Array_Shape::Point_Var;
}

template <class T>
struct Array_Entry {
  Dynamic_Array<T> Dynamic_Arrays::*member;
  std::string_view name;
  Array_Shape shape;
  // The bytes the memory figure counts per element: 4 per number and per
  // 8-byte KR, 1 per flag, 25 per 28-byte WGHT record, 4 per complex value
  // of Mhv (of one pattern only), none for this program's own FF_Mag.
  int counted;
};

// The 54 arrays in their allocation order (FF_Mag, this program's own, after CORR).
inline constexpr auto Array_Catalogue = std::make_tuple(
    Array_Entry<Parameter_Name>{&Dynamic_Arrays::NAMPAR, "NAMPAR", Array_Shape::Param, 20},
    Array_Entry<int>{&Dynamic_Arrays::ILI, "ILI", Array_Shape::Param, 4},
    Array_Entry<int>{&Dynamic_Arrays::NUMPAR, "NUMPAR", Array_Shape::Param, 4},
    Array_Entry<int>{&Dynamic_Arrays::JPOUT, "JPOUT", Array_Shape::Param, 4},
    Array_Entry<int>{&Dynamic_Arrays::IANA, "IANA", Array_Shape::Param, 4},
    Array_Entry<float>{&Dynamic_Arrays::SHF, "SHF", Array_Shape::Param, 4},
    Array_Entry<float>{&Dynamic_Arrays::VLIM1, "VLIM1", Array_Shape::Param, 4},
    Array_Entry<float>{&Dynamic_Arrays::VLIM2, "VLIM2", Array_Shape::Param, 4},
    Array_Entry<bool>{&Dynamic_Arrays::VL_Ch, "VL_Ch", Array_Shape::Param, 1},
    Array_Entry<float>{&Dynamic_Arrays::DERIV, "DERIV", Array_Shape::Param, 4},
    Array_Entry<float>{&Dynamic_Arrays::VX, "VX", Array_Shape::Param, 4},
    Array_Entry<float>{&Dynamic_Arrays::DVX, "DVX", Array_Shape::Param, 4},
    Array_Entry<float>{&Dynamic_Arrays::VALX, "VALX", Array_Shape::Param_From_0, 4},
    Array_Entry<float>{&Dynamic_Arrays::SVALX, "SVALX", Array_Shape::Param_From_0, 4},
    Array_Entry<float>{&Dynamic_Arrays::RJAC, "RJAC", Array_Shape::Param_Param, 4},
    Array_Entry<float>{&Dynamic_Arrays::TANN, "TANN", Array_Shape::Overl, 4},
    Array_Entry<float>{&Dynamic_Arrays::TANN2, "TANN2", Array_Shape::Overl, 4},
    Array_Entry<float>{&Dynamic_Arrays::HSS, "HSS", Array_Shape::Overl, 4},
    Array_Entry<float>{&Dynamic_Arrays::DERSTO, "DERSTO", Array_Shape::Overl_Param, 4},
    Array_Entry<float>{&Dynamic_Arrays::SOLUC, "SOLUC", Array_Shape::Param_Sol, 4},
    Array_Entry<bool>{&Dynamic_Arrays::SPEC_REF, "SPEC_REF", Array_Shape::Refl_Pat, 1},
    Array_Entry<int>{&Dynamic_Arrays::IREFS, "IREFS", Array_Shape::Refl_Pat, 4},
    Array_Entry<Extra_SX_Info>{&Dynamic_Arrays::extraSXinfo, "extraSXinfo", Array_Shape::Refl_Pat,
                               60},
    Array_Entry<WGHT_Record>{&Dynamic_Arrays::WGHT, "WGHT", Array_Shape::Pat, 25},
    Array_Entry<int>{&Dynamic_Arrays::MLT, "MLT", Array_Shape::Refl_Pat, 4},
    Array_Entry<int>{&Dynamic_Arrays::ICOD, "ICOD", Array_Shape::Refl_Pat, 4},
    Array_Entry<int>{&Dynamic_Arrays::IHKL, "IHKL", Array_Shape::Refl_Pat, 4},
    Array_Entry<char>{&Dynamic_Arrays::Code_ph, "Code_ph", Array_Shape::Refl_Slots, 1},
    Array_Entry<float>{&Dynamic_Arrays::FF, "FF", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::FHASEN, "FHASEN", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::HALFL, "HALFL", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::HALFG, "HALFG", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::GAM, "GAM", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::GGI, "GGI", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::CCI, "CCI", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::ALFI, "ALFI", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::BETI, "BETI", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::SL_I, "SL_I", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::DL_I, "DL_I", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::ASFA, "ASFA", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::BSFA, "BSFA", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::FOBS, "FOBS", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::SIGM, "SIGM", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::CORR, "CORR", Array_Shape::Refl_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::FF_Mag, "FF_Mag", Array_Shape::Refl_Pat, 0},
    Array_Entry<float>{&Dynamic_Arrays::REFS, "REFS", Array_Shape::Refl_6_Pat, 4},
    Array_Entry<std::complex<float>>{&Dynamic_Arrays::Mhv, "Mhv", Array_Shape::Mhv, 4},
    Array_Entry<float>{&Dynamic_Arrays::TXV, "TXV", Array_Shape::Point_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::Y, "Y", Array_Shape::Point_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::VAR, "VAR", Array_Shape::Point_Var, 4},
    Array_Entry<float>{&Dynamic_Arrays::YC, "YC", Array_Shape::Point_Pat, 4},
    Array_Entry<float>{&Dynamic_Arrays::BK, "BK", Array_Shape::Point_Pat, 4},
    Array_Entry<KR_Code>{&Dynamic_Arrays::KR, "KR", Array_Shape::Point_Pat, 4},
    Array_Entry<int>{&Dynamic_Arrays::IWW, "IWW", Array_Shape::Point_Pat, 4});

// Calls f(entry, a.*member, b.*member, ...) for every array of the
// catalogue, in its order; f returns false to stop.  Returns false when f
// stopped.
template <class F, class... D>
bool For_Each_Array(F&& f, D&... d) {
  return std::apply(
      [&](const auto&... entry) {
        const auto one = [&](const auto& e) { return f(e, (d.*(e.member))...); };
        return (one(entry) && ...);
      },
      Array_Catalogue);
}

// Every allocated array set to zero (texts to blanks), as each reading of a
// control file starts.  Arrays just allocated are at that state already but
// for the one-character codes (zero bytes, not blanks): `just_allocated`
// blanks those and leaves the rest, whose untouched pages then cost
// nothing.
void Zero_Dynamic_Arrays(bool just_allocated = false);

}  // namespace Data_Model
