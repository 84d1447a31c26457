// The growing slots of the engine's large, mostly unused tables: a slot not
// written reads as the default, written slots keep their place, and two
// tables that read the same are equal however many slots each stores.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "engine/run/run_fault.h"
#include "engine/run/slot_tables.h"

namespace {

using Run_Services::Growing_Slots;
using Run_Services::Lazy_Slots;

struct Item {
  std::string Name;
  float Value = 0.0f;
  bool operator==(const Item&) const = default;
};

TEST(Growing_Slots_Test, UnwrittenSlotsReadAsTheDefault) {
  Growing_Slots<Item, 500> table;
  const auto& read = table;
  EXPECT_EQ(read.Stored(), 0);
  EXPECT_EQ(read[1], Item{});
  EXPECT_EQ(read[500], Item{});
  EXPECT_EQ(read.Stored(), 0);  // reading stores nothing
  table[3].Name = "Fe1";
  EXPECT_EQ(read.Stored(), 3);
  EXPECT_EQ(read[2], Item{});
  EXPECT_EQ(read[3].Name, "Fe1");
  EXPECT_EQ(read[4], Item{});
  EXPECT_EQ((Growing_Slots<int, 10>::size()), 10);
}

TEST(Growing_Slots_Test, ReferencesStayValidWhileLaterSlotsAreWritten) {
  Growing_Slots<Item, 500> table;
  Item& first = table[1];
  first.Name = "O1";
  for (int i = 2; i <= 500; ++i) table[i].Value = static_cast<float>(i);
  EXPECT_EQ(&first, &table[1]);
  EXPECT_EQ(first.Name, "O1");
  // So in a copy: its store is reserved whole as well.
  Growing_Slots<Item, 500> copy;
  copy[1].Name = "x";
  Growing_Slots<Item, 500> small;
  small[1].Name = "Cl1";
  copy = small;
  Item& kept = copy[1];
  copy[400].Value = 2.0f;
  EXPECT_EQ(&kept, &copy[1]);
  EXPECT_EQ(kept.Name, "Cl1");
}

TEST(Growing_Slots_Test, EqualWhenEverySlotReadsTheSame) {
  Growing_Slots<std::string, 100> a, b;
  EXPECT_EQ(a, b);
  b[50];  // stores 50 default slots
  EXPECT_EQ(a, b);
  EXPECT_EQ(b, a);
  a[2] = "Q2";
  EXPECT_NE(a, b);
  EXPECT_NE(b, a);
  b[2] = "Q2";
  EXPECT_EQ(a, b);
  b[50] = "Q50";
  EXPECT_NE(a, b);
  Growing_Slots<std::string, 100> c = b;
  EXPECT_EQ(c, b);
  EXPECT_EQ(c[50], "Q50");
  c = Growing_Slots<std::string, 100>{};  // back to the defaults
  EXPECT_EQ(c, a = {});
  EXPECT_EQ(std::as_const(c)[50], "");
  // A NaN is not equal to itself, stored or compared with a default.
  Growing_Slots<float, 4> n;
  n[2] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(n == n);
}

TEST(Growing_Slots_Test, AnIndexOutsideTheTableIsAnInternalFault) {
  Growing_Slots<int, 10> table;
  const auto& read = table;
  for (int i : {0, 11, -1}) {
    EXPECT_THROW(table[i] = 1, Run_Services::Run_Fault) << i;
    EXPECT_THROW((void)read[i], Run_Services::Run_Fault) << i;
  }
  EXPECT_EQ(read.Stored(), 0);
}

// The lazily made slots: reading makes nothing, a write makes its slot
// alone at the defaults, copies carry the made slots, a made slot at its
// defaults equals one not made, and references stay valid.
TEST(Lazy_Slots_Test, OnlyTheSlotsWrittenAreMade) {
  Lazy_Slots<Item, 80> table;
  const auto& read = table;
  EXPECT_EQ(read[7], Item{});
  EXPECT_FALSE(read.Made(7));
  Item& third = table[3];
  third.Name = "Fe1";
  table[40].Value = 2.0f;
  EXPECT_EQ(&third, &table[3]);
  for (int i = 1; i <= 80; ++i) EXPECT_EQ(read.Made(i), i == 3 || i == 40) << i;
  int made = 0;
  table.For_Each_Made([&](Item& x) {
    ++made;
    x.Value += 1.0f;
  });
  EXPECT_EQ(made, 2);
  EXPECT_EQ(read[40].Value, 3.0f);

  Lazy_Slots<Item, 80> copy = table;
  EXPECT_TRUE(copy == table);
  EXPECT_TRUE(copy.Made(3) && !copy.Made(4));
  copy[3].Name = "O1";
  EXPECT_EQ(read[3].Name, "Fe1");  // a copy shares nothing
  EXPECT_FALSE(copy == table);
  copy = table;
  EXPECT_TRUE(copy == table);
  Lazy_Slots<Item, 80> other;
  (void)other[5];  // made, at its defaults
  other[3] = {"Fe1", 1.0f};
  other[40].Value = 3.0f;
  EXPECT_TRUE(other == table);
  other = Lazy_Slots<Item, 80>{};
  EXPECT_FALSE(other.Made(5));
  EXPECT_THROW(table[81] = Item{}, Run_Services::Run_Fault);
  EXPECT_THROW((void)read[0], Run_Services::Run_Fault);
}

}  // namespace
