// The dynamic arrays: shapes, the memory figure, release, the
// simulated-annealing Y, zeroing, and the fatal allocation report.
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"

namespace {

using namespace Data_Model;
namespace sink = Run_Services::Message_Sink;
using Shape = std::vector<long long>;

class Dynamic_Arrays_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    sink::Set_Echo(false);
    sink::Clear();
    Deallocate_Arrays();
    Set_Allocation_Limit(std::nullopt);
  }
  void TearDown() override { Deallocate_Arrays(); }
};

// The bytes of the arrays as the table of shapes gives them, with the
// element sizes of this build: 1-byte flags, 28-byte WGHT records, 8-byte
// complex values, 20- and 60-character texts.
long long Expected_Bytes(const Dynamic_Limits& l) {
  const long long P = l.MaxPARAM, O = l.MaxOVERL, R = l.MaxREFLT, N = l.MaxPOINT, n = l.NPAT;
  const long long per_parameter = 20 * P + 10 * 4 * P + 1 * P + 2 * 4 * (P + 1) + 4 * P * P;
  const long long per_overlap = 3 * 4 * O + 4 * O * P + 4 * P * NSOL;
  // Mhv: three complex values per reflection and pattern; KR: eight bytes.
  const long long per_reflection = (1 + 21 * 4 + 60 + 24 + 24) * R * n + 28 * n + 80 * R;
  const long long per_point = (5 * 4 + 8) * N * n + 4 * N * std::max(n, 2LL);
  return per_parameter + per_overlap + per_reflection + per_point;
}

// The memory figure that the arrays add, row by row of the table of counted
// bytes: one byte per flag, 25 per WGHT record, MaxPARAM elements of VALX
// and SVALX, 12 bytes per reflection of Mhv whatever NPAT is, KR at 4 bytes.
long long Counted_Figure(const Dynamic_Limits& l) {
  const long long P = l.MaxPARAM, O = l.MaxOVERL, R = l.MaxREFLT, N = l.MaxPOINT, n = l.NPAT;
  const long long parameters =
      20 * P + 4 * 4 * P + 3 * 4 * P + 1 * P + 3 * 4 * P + 2 * 4 * P + 4 * P * P;
  const long long overlaps = 3 * 4 * O + 4 * O * P + 40 * P;
  const long long reflections = 1 * R * n + 4 * R * n + 60 * R * n + 25 * n + 3 * 4 * R * n +
                                80 * R + 16 * 4 * R * n + 24 * R * n + 12 * R;
  const long long points = 4 * N * n + 4 * N * n + 4 * N * std::max(n, 2LL) + 4 * 4 * N * n;
  return parameters + overlaps + reflections + points;
}

TEST_F(Dynamic_Arrays_Test, DefaultLimitsGiveTheTabulatedShapesAndMemory) {
  Limits() = Dynamic_Limits{};
  const long long before = Arrays().Array_Bytes_Held;
  EXPECT_EQ(before, Records_Memory());
  Allocate_Arrays();
  EXPECT_TRUE(Arrays().Arrays_Allocated);
  const auto shapes = Engine_Test::Array_Shapes();
  EXPECT_EQ(shapes.size(), 54u);
  const std::pair<const char*, Shape> expected[] = {{"NAMPAR", {500}},
                                                    {"VL_Ch", {500}},
                                                    {"VALX", {501}},
                                                    {"RJAC", {500, 500}},
                                                    {"DERSTO", {2024, 500}},
                                                    {"SOLUC", {500, 10}},
                                                    {"SPEC_REF", {20000, 1}},
                                                    {"extraSXinfo", {20000, 1}},
                                                    {"WGHT", {1}},
                                                    {"Code_ph", {20000, 80}},
                                                    {"REFS", {20000, 6, 1}},
                                                    {"Mhv", {3, 20000, 1}},
                                                    {"TXV", {70000, 1}},
                                                    {"Y", {70000, 1}},
                                                    {"VAR", {70000, 2}},
                                                    {"IWW", {70000, 1}}};
  for (const auto& [name, shape] : expected) EXPECT_EQ(shapes.at(name), shape) << name;
  EXPECT_EQ(Arrays().VALX.Lower(1), 0);
  EXPECT_EQ(Arrays().SVALX.Lower(1), 0);
  EXPECT_EQ(Arrays().Array_Bytes_Held - before, Expected_Bytes(Limits()));
  EXPECT_EQ(Arrays().Array_Memory_Counter, 97726916 + Counted_Figure(Limits()));
  EXPECT_EQ(Arrays().WGHT(1), WGHT_Record{});
  EXPECT_EQ(Arrays().WGHT(1).Coefficients, (Slots<float, 6>{0.2f, 0, 0, 0, 0, 1.0f / 3.0f}));
}

TEST_F(Dynamic_Arrays_Test, ShapesFollowTheLimitsAndThePatterns) {
  struct Case {
    Dynamic_Limits limits;
    std::vector<std::pair<const char*, Shape>> shapes;
  };
  const Case cases[] = {
      {{.NPAT = 0, .MaxPOINT = 10, .MaxREFLT = 4, .MaxPARAM = 3, .MaxOVERL = 2},
       {{"IREFS", {4, 0}},
        {"REFS", {4, 6, 0}},
        {"WGHT", {0}},
        {"TXV", {10, 0}},
        {"VAR", {10, 2}},
        {"Code_ph", {4, 80}}}},
      {{.NPAT = 3, .MaxPOINT = 10, .MaxREFLT = 4, .MaxPARAM = 3, .MaxOVERL = 2},
       {{"IREFS", {4, 3}},
        {"REFS", {4, 6, 3}},
        {"WGHT", {3}},
        {"VAR", {10, 3}},
        {"DERSTO", {2, 3}}}},
      // Negative limits count as zero.
      {{.NPAT = 1, .MaxPOINT = -5, .MaxREFLT = -1, .MaxPARAM = -3, .MaxOVERL = -2},
       {{"NAMPAR", {0}}, {"VALX", {0}}, {"RJAC", {0, 0}}, {"Mhv", {3, 0, 1}}, {"VAR", {0, 2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limits.NPAT);
    Limits() = c.limits;
    const long long before = Arrays().Array_Bytes_Held;
    Allocate_Arrays();
    const auto shapes = Engine_Test::Array_Shapes();
    for (const auto& [name, shape] : c.shapes) EXPECT_EQ(shapes.at(name), shape) << name;
    Dynamic_Limits counted = c.limits;
    for (int* l : {&counted.MaxPOINT, &counted.MaxREFLT, &counted.MaxPARAM, &counted.MaxOVERL})
      *l = std::max(*l, 0);
    if (c.limits.MaxPARAM >= 0) {
      EXPECT_EQ(Arrays().Array_Bytes_Held - before, Expected_Bytes(counted));
    }
    EXPECT_EQ(Arrays().Array_Memory_Counter, 97726916 + Counted_Figure(counted));
    Deallocate_Arrays();
    EXPECT_EQ(Arrays().Array_Bytes_Held, before);
  }
}

// The bytes held go back with a release; the printed figure does not, and
// starts again from the static figure at the next allocation (a reading),
// so that every reading of the same file prints the same figure.
TEST_F(Dynamic_Arrays_Test, ReleaseIsSafeAtAnyTimeAndGivesTheMemoryBack) {
  const long long start = Arrays().Array_Bytes_Held;
  Deallocate_Arrays();
  Deallocate_Arrays();
  EXPECT_FALSE(Arrays().Arrays_Allocated);
  EXPECT_EQ(Arrays().Array_Bytes_Held, start);
  Limits() = {.NPAT = 2, .MaxPOINT = 100, .MaxREFLT = 50, .MaxPARAM = 20, .MaxOVERL = 10};
  const long long figure = 97726916 + Counted_Figure(Limits());
  for (int reading = 0; reading < 3; ++reading) {
    Deallocate_Arrays();
    Allocate_Arrays();
    EXPECT_EQ(Arrays().Array_Memory_Counter, figure) << reading;
  }
  EXPECT_EQ(Arrays().Array_Bytes_Held - start, Expected_Bytes(Limits()));
  Deallocate_Arrays();
  EXPECT_FALSE(Arrays().NAMPAR.Allocated());
  EXPECT_FALSE(Arrays().WGHT.Allocated());
  EXPECT_EQ(Arrays().Array_Bytes_Held, start);
  EXPECT_EQ(Arrays().Array_Memory_Counter, figure);
  EXPECT_TRUE(sink::Lines().empty());
}

TEST_F(Dynamic_Arrays_Test, SimulatedAnnealingGivesYTwoColumns) {
  Limits() = {.NPAT = 3, .MaxPOINT = 100, .MaxREFLT = 5, .MaxPARAM = 4, .MaxOVERL = 3};
  Allocate_Arrays();
  const long long before = Arrays().Array_Memory_Counter;
  const long long held = Arrays().Array_Bytes_Held;
  Allocate_Y_SimAnneal();
  EXPECT_EQ(Arrays().Y.Columns(), 2);
  EXPECT_EQ(Arrays().Y.Extent(1), 100);
  EXPECT_EQ(Arrays().Array_Memory_Counter - before, 8 * 100 - 4 * 100 * 3);
  EXPECT_EQ(Arrays().Array_Bytes_Held - held, 4 * 100 * (2 - 3));
  // A second call takes off the figure the NPAT columns, not the two of
  // the Y it replaces.
  Allocate_Y_SimAnneal();
  EXPECT_EQ(Arrays().Array_Memory_Counter - before, 2 * (8 * 100 - 4 * 100 * 3));
}

TEST_F(Dynamic_Arrays_Test, ZeroingClearsEveryArrayButKeepsTheWeightingRecords) {
  Engine_Test::Build_Model({});
  Arrays().WGHT(2).Refine = true;
  Zero_Dynamic_Arrays();
  EXPECT_TRUE(Arrays().WGHT(2).Refine);
  For_Each_Array(
      [](const auto& entry, const auto& array) {
        using T = typename std::remove_cvref_t<decltype(array)>::value_type;
        if constexpr (std::is_same_v<T, char>) {
          for (char c : array.All()) EXPECT_EQ(c, ' ') << entry.name;
        } else if constexpr (!std::is_same_v<T, WGHT_Record>) {
          for (const T& x : array.All()) EXPECT_EQ(x, T{}) << entry.name;
        }
        return true;
      },
      Arrays());
  EXPECT_EQ(Arrays().NAMPAR(4).View(), "");
  EXPECT_EQ(Arrays().NAMPAR(4).chars, Parameter_Name::Blank());
}

// Codes and texts of megabytes are zeroed on the threads in pieces of whole
// elements (not a multiple of a piece here): every element of every array
// at its zero state, whatever it held, on one thread and on several.  Arrays
// just allocated are zeroed by blanking their codes alone, to the same
// state.
TEST_F(Dynamic_Arrays_Test, ZeroingOnThreadsLeavesNoElementOfALargeArrayAsItWas) {
  for (const bool just_allocated : {false, true})
    for (const char* threads : {"1", "3", "8"}) {
      const std::string context =
          std::string(just_allocated ? "arrays just allocated" : "arrays written") + " on " +
          threads + " threads";
      const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
      Deallocate_Arrays();
      Limits() = {.NPAT = 2, .MaxPOINT = 1000, .MaxREFLT = 20001, .MaxPARAM = 50, .MaxOVERL = 30};
      Allocate_Arrays();
      ASSERT_GE(Arrays().Code_ph.Bytes(), 1 << 20);
      ASSERT_GE(Arrays().extraSXinfo.Bytes(), 2 << 20);
      Arrays().WGHT(2).Refine = true;
      if (!just_allocated)
        For_Each_Array(
            [](const auto&, auto& array) {
              using T = typename std::remove_cvref_t<decltype(array)>::value_type;
              if constexpr (!std::is_same_v<T, WGHT_Record> && std::is_trivially_copyable_v<T>)
                if (!array.All().empty())
                  std::memset(static_cast<void*>(array.All().data()), 'A',
                              array.All().size_bytes());
              return true;
            },
            Arrays());
      Zero_Dynamic_Arrays(just_allocated);
      EXPECT_TRUE(Arrays().WGHT(2).Refine) << context;
      For_Each_Array(
          [&](const auto& entry, const auto& array) {
            using T = typename std::remove_cvref_t<decltype(array)>::value_type;
            std::size_t wrong = 0;
            if constexpr (std::is_same_v<T, char>) {
              wrong = static_cast<std::size_t>(std::count_if(
                  array.All().begin(), array.All().end(), [](char c) { return c != ' '; }));
            } else if constexpr (!std::is_same_v<T, WGHT_Record>) {
              wrong = static_cast<std::size_t>(
                  std::count_if(array.All().begin(), array.All().end(),
                                [](const T& x) { return !(x == T{}); }));
            }
            EXPECT_EQ(wrong, 0u) << entry.name << ", " << context;
            return true;
          },
          Arrays());
    }
}

// Every element of an array starts at its default, and Zero brings it back,
// whichever storage its size takes (the heap below some pages, mapped pages
// from there, texts written on the threads' pages) and whatever the memory
// held before: arrays of each size are written, released and taken again.
TEST(Dynamic_Array_Storage, EveryElementStartsAndIsZeroedToItsDefaultAtEverySize) {
  const auto check = [](auto tag, auto other, const char* type) {
    using T = decltype(tag);
    constexpr long long Page_Elements = 65536 / static_cast<long long>(sizeof(T));
    for (const char* threads : {"1", "8"}) {
      const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
      for (long long n :
           {1LL, Page_Elements - 1, Page_Elements, Page_Elements + 1, 40 * Page_Elements + 3}) {
        SCOPED_TRACE(std::string(type) + ", " + std::to_string(n) + " elements, " + threads +
                     " threads");
        const auto off_default = [](const Dynamic_Array<T>& a) {
          return std::count_if(a.All().begin(), a.All().end(),
                               [](const T& x) { return !(x == T{}); });
        };
        for (int round = 0; round < 2; ++round) {
          Dynamic_Array<T> a;
          ASSERT_TRUE(Allocate(a, {n}));
          EXPECT_EQ(off_default(a), 0);
          a.Fill(other);
          a.Zero();
          EXPECT_EQ(off_default(a), 0);
          a.Fill(other);  // what the next round's storage may find
          Release(a);
        }
      }
    }
  };
  Parameter_Name name;
  name.Set("SCALE");
  Extra_SX_Info rest;
  rest.Set("F2 of a twin");
  check(0.0f, -1.5f, "float");
  check(std::complex<float>{}, std::complex<float>{2.0f, -3.0f}, "complex");
  check(Parameter_Name{}, name, "20-character text");
  check(Extra_SX_Info{}, rest, "60-character text");
}

// The pages written first on the threads keep every byte: fresh mapped
// pages stay zero, written blocks keep their bytes, on one thread and on
// several, blocks of a piece and less, of pieces, and not of whole pages.
TEST(First_Touch, EveryByteStaysAsItWasOnOneAndOnSeveralThreads) {
  constexpr std::size_t Page = 4096, Piece = std::size_t{256} << 10;
  const std::size_t sizes[] = {1, Page - 1, Page + 1, Piece, 3 * Piece + 5 * Page + 17};
  for (const int threads : {1, 3, 8}) {
    std::vector<std::unique_ptr<std::byte[]>> written;
    std::vector<std::pair<std::byte*, std::size_t>> mapped;
    std::vector<std::span<std::byte>> blocks;
    std::vector<std::vector<std::byte>> before;
    for (const std::size_t n : sizes) {
      written.push_back(std::make_unique<std::byte[]>(n));
      for (std::size_t k = 0; k < n; ++k) written.back()[k] = static_cast<std::byte>(k * 7 + n);
      blocks.emplace_back(written.back().get(), n);
      auto* pages = static_cast<std::byte*>(Map_Zeroed_Pages(n));
      ASSERT_NE(pages, nullptr);
      mapped.emplace_back(pages, n);
      blocks.emplace_back(pages, n);
    }
    blocks.emplace_back();  // an empty block
    for (const auto& b : blocks) before.emplace_back(b.begin(), b.end());
    First_Touch(blocks, threads);
    for (std::size_t k = 0; k < blocks.size(); ++k)
      EXPECT_TRUE(
          std::equal(blocks[k].begin(), blocks[k].end(), before[k].begin(), before[k].end()))
          << "block " << k << " on " << threads << " threads";
    for (const auto& [pages, n] : mapped) Unmap_Zeroed_Pages(pages, n);
  }
  First_Touch({}, 8);  // nothing to touch
}

// Every page that holds a byte of a block is present after First_Touch,
// and no other: blocks across 2 MiB boundaries, several in one 2 MiB,
// ends part of the way into a page, a byte at a page's end, on one
// thread (the system's call) and on several (pieces in turn from each
// 2 MiB).
TEST(First_Touch, EveryPageOfTheBlocksIsPresentAndNoOther) {
  constexpr std::size_t Page = 4096, Table = std::size_t{2} << 20, Mapped = 4 * Table;
  struct Cut {
    std::size_t from, bytes;
  };
  const Cut cuts[] = {{100, Table + 5 * Page},          // from a page's start + 100
                      {Table + 9 * Page + 3000, 2000},  // over a page's end
                      {2 * Table - 1, 1},               // the last byte of a 2 MiB
                      {2 * Table + 4 * Page, Table + 17 * Page + 1}};
  for (const int threads : {1, 2, 8}) {
    auto* pages = static_cast<std::byte*>(Map_Zeroed_Pages(Mapped));
    ASSERT_NE(pages, nullptr);
    std::vector<std::span<std::byte>> blocks;
    std::vector<bool> held(Mapped / Page, false);
    for (const Cut& c : cuts) {
      blocks.emplace_back(pages + c.from, c.bytes);
      for (std::size_t k = c.from / Page; k <= (c.from + c.bytes - 1) / Page; ++k) held[k] = true;
    }
    First_Touch(blocks, threads);
    std::vector<unsigned char> present(Mapped / Page);
    ASSERT_EQ(::mincore(pages, Mapped, present.data()), 0);
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < held.size(); ++k)
      if (((present[k] & 1) != 0) != held[k]) ++wrong;
    EXPECT_EQ(wrong, 0u) << "pages present or missing wrongly on " << threads << " threads";
    EXPECT_TRUE(std::all_of(pages, pages + Mapped, [](std::byte b) { return b == std::byte{0}; }));
    Unmap_Zeroed_Pages(pages, Mapped);
  }
}

// The arrays' pages given back on the threads at the program's end: every
// array released and the memory figure back where it was, as by
// Deallocate_Arrays, and no byte beyond the arrays changed (a mapping and
// a heap block made beside them keep theirs), on one thread and on several.
TEST_F(Dynamic_Arrays_Test, ReleaseOnThreadsFreesEveryArrayAndTouchesNothingElse) {
  constexpr std::size_t Guard = std::size_t{3} << 18;
  for (const int threads : {1, 3, 8}) {
    auto* before_pages = static_cast<std::byte*>(Map_Zeroed_Pages(Guard));
    ASSERT_NE(before_pages, nullptr);
    std::vector<std::byte> heap_before(Guard, std::byte{0x5A});
    std::fill_n(before_pages, Guard, std::byte{0x5A});
    const long long memory = Arrays().Array_Bytes_Held;
    Limits() = {.NPAT = 2, .MaxPOINT = 70001, .MaxREFLT = 5003, .MaxPARAM = 130, .MaxOVERL = 40};
    Allocate_Arrays();
    auto* after_pages = static_cast<std::byte*>(Map_Zeroed_Pages(Guard));
    ASSERT_NE(after_pages, nullptr);
    std::vector<std::byte> heap_after(Guard, std::byte{0x5A});
    std::fill_n(after_pages, Guard, std::byte{0x5A});
    For_Each_Array(
        [](const auto&, auto& array) {
          using T = typename std::remove_cvref_t<decltype(array)>::value_type;
          if constexpr (std::is_trivially_copyable_v<T>)
            if (!array.All().empty())
              std::memset(static_cast<void*>(array.All().data()), 'A', array.All().size_bytes());
          return true;
        },
        Arrays());
    Release_Arrays_On_Threads(threads);
    For_Each_Array(
        [&](const auto& entry, const auto& array) {
          EXPECT_FALSE(array.Allocated()) << entry.name << " on " << threads << " threads";
          return true;
        },
        Arrays());
    EXPECT_FALSE(Arrays().Arrays_Allocated);
    EXPECT_EQ(Arrays().Array_Bytes_Held, memory) << threads << " threads";
    const auto kept = [](const std::byte* b) {
      return std::all_of(b, b + Guard, [](std::byte x) { return x == std::byte{0x5A}; });
    };
    EXPECT_TRUE(kept(before_pages) && kept(after_pages)) << "mappings, " << threads << " threads";
    EXPECT_TRUE(kept(heap_before.data()) && kept(heap_after.data()))
        << "heap blocks, " << threads << " threads";
    Unmap_Zeroed_Pages(before_pages, Guard);
    Unmap_Zeroed_Pages(after_pages, Guard);
  }
}

using Dynamic_Arrays_Fault_Test = Dynamic_Arrays_Test;

TEST_F(Dynamic_Arrays_Fault_Test, AllocatingTwiceStopsAtTheFirstArray) {
  Limits() = {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 5, .MaxPARAM = 4, .MaxOVERL = 3};
  Allocate_Arrays();
  sink::Set_Echo(true);
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] { Allocate_Arrays(); }),
      ::testing::ContainsRegex(
          "^ => Error allocating NAMPAR\n =>    Already allocated memory:   97726916 bytes\n"
          " =>    Deallocation of memory and stop proceeds\n"));
}

TEST_F(Dynamic_Arrays_Fault_Test, AnArrayLargerThanTheMachineStopsWithItsName) {
  // 10^6 x 10^6 reals: 4 TB for RJAC alone.
  Limits() = {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 5, .MaxPARAM = 1000000, .MaxOVERL = 3};
  sink::Set_Echo(true);
  EXPECT_THAT(Engine_Test::Fault_Text([&] { Allocate_Arrays(); }),
              ::testing::ContainsRegex("^ => Error allocating RJAC\n"));
}

// The limit reads the bytes held; the report prints the figure counted up
// to the array before the one refused.
TEST_F(Dynamic_Arrays_Fault_Test, TheReportShowsTheMemoryBeforeTheFailedArray) {
  Limits() = {.NPAT = 1, .MaxPOINT = 1000, .MaxREFLT = 5, .MaxPARAM = 4, .MaxOVERL = 3};
  const long long start = Arrays().Array_Bytes_Held;
  // Everything up to TXV fits; Y does not.
  // Y, VAR (2), YC, BK and IWW of four bytes a point, KR of eight.
  const long long before_y = Expected_Bytes(Limits()) - 1000 * (4 * 6 + 8);
  Set_Allocation_Limit(start + before_y + 100);
  sink::Set_Echo(true);
  // The figure of every row but the last six, which Y begins.
  const long long counted_before_y = Counted_Figure(Limits()) - 1000 * (4 + 4 * 2 + 4 * 4);
  const std::string figure = std::to_string(97726916 + counted_before_y);
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] { Allocate_Arrays(); }),
      ::testing::ContainsRegex("^ => Error allocating Y\n =>    Already allocated memory: +" +
                               figure + " bytes\n"));
}

TEST_F(Dynamic_Arrays_Fault_Test, SimulatedAnnealingReportsItsOwnName) {
  Limits() = {.NPAT = 1, .MaxPOINT = 1000, .MaxREFLT = 5, .MaxPARAM = 4, .MaxOVERL = 3};
  Allocate_Arrays();
  Set_Allocation_Limit(Arrays().Array_Bytes_Held);
  sink::Set_Echo(true);
  // The figure without the Y that was released.
  const std::string figure = std::to_string(Arrays().Array_Memory_Counter - 4 * 1000);
  EXPECT_THAT(Engine_Test::Fault_Text([&] { Allocate_Y_SimAnneal(); }),
              ::testing::ContainsRegex("^ => Error allocating Y_SimAnneal\n =>    Already "
                                       "allocated memory: +" +
                                       figure + " bytes\n"));
}

}  // namespace
