// The pattern record: allocation of its arrays, release by kind, and the
// error state.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "reflections_patterns/orbx_powder_data.h"

namespace {

namespace pd = ORBX_Powder_Data;

// Title and Xmin are set before the call so that the test can show allocation touches the arrays,
// their flags and Npts but leaves these scalars as they were.
TEST(Allocate_Pattern_Arrays, Fills_Every_Array_And_Flag) {
  pd::Diffraction_Pattern p;
  p.Title = "kept";
  p.Xmin = 3.0f;
  pd::Reset_Error_Pattern();
  pd::Allocate_Pattern_Arrays(p, 7);
  EXPECT_FALSE(pd::Pattern_Error);
  EXPECT_EQ(p.Npts, 7);
  for (const auto* v : {&p.X, &p.Y, &p.Sigma, &p.Ycalc, &p.Bgr}) {
    // The size must be checked first, and fatally, because all_of is true for an empty vector and
    // would hide an array that was not allocated.
    ASSERT_EQ(v->size(), 7u);
    EXPECT_TRUE(std::all_of(v->begin(), v->end(), [](float x) { return x == 0.0f; }));
  }
  EXPECT_EQ(p.Istat, std::vector<int>(7, 1));
  EXPECT_EQ(p.Ncount, std::vector<int>(7, 0));
  EXPECT_TRUE(p.Has_Y && p.Has_Ycalc && p.Has_Bgr && p.Has_Sigma);
  EXPECT_TRUE(p.Alloc_X && p.Alloc_Y && p.Alloc_Ycalc && p.Alloc_Bgr && p.Alloc_Sigma &&
              p.Alloc_Istat);
  EXPECT_EQ(p.Title, "kept");
  EXPECT_EQ(p.Xmin, 3.0f);

  // Again, smaller and from the record's own Npts: everything refilled.
  p.Y[0] = 5.0f;
  // Y[0] and Istat[0] now differ from their start values 0 and 1, so a resize from 7 to 3 that
  // kept the old leading elements would fail below.
  p.Istat[0] = 0;
  p.Npts = 3;
  pd::Allocate_Pattern_Arrays(p);
  EXPECT_EQ(p.Y, std::vector<float>(3, 0.0f));
  EXPECT_EQ(p.Istat, std::vector<int>(3, 1));
}

TEST(Allocate_Pattern_Arrays, Refuses_No_Points_And_Keeps_The_Arrays) {
  pd::Diffraction_Pattern p;
  pd::Allocate_Pattern_Arrays(p, 4);
  // The reset comes after the good allocation, so the error seen below can come from the refused
  // call alone.
  pd::Reset_Error_Pattern();
  pd::Allocate_Pattern_Arrays(p, 0);
  EXPECT_TRUE(pd::Pattern_Error);
  EXPECT_EQ(pd::Pattern_Error_Message,
            " Attempt to allocate Diffraction_Pattern with 0-dimension ");
  EXPECT_EQ(p.Npts, 0);  // stored before it was refused
  EXPECT_EQ(p.Y.size(), 4u);
  // A later success does not clear the error: the routine only sets it.
  pd::Allocate_Pattern_Arrays(p, 2);
  EXPECT_TRUE(pd::Pattern_Error);
}

TEST(Set_Pattern_Kind, Releases_What_The_Kind_Does_Not_Use) {
  struct Case {
    const char* kind;
    bool sigma, istat, ycalc, bgr;  // kept
  };
  // Case is ignored ("datas") and so is a trailing blank ("DATA "). "DAT" matches no kind, and
  // then nothing is released.
  const Case cases[] = {
      {"DATA", false, false, false, false},  {"datas", true, false, false, false},
      {"DATA ", false, false, false, false}, {"RIETV", true, false, true, true},
      {"Graph", true, true, false, false},   {"DAT", true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    pd::Diffraction_Pattern p;
    pd::Allocate_Pattern_Arrays(p, 5);
    pd::Set_Pattern_Kind(p, c.kind);
    EXPECT_EQ(p.X.size(), 5u);
    EXPECT_EQ(p.Y.size(), 5u);
    EXPECT_EQ(p.Ncount.size(), 5u);
    EXPECT_EQ(p.Sigma.size(), c.sigma ? 5u : 0u);
    EXPECT_EQ(p.Has_Sigma && p.Alloc_Sigma, c.sigma);
    EXPECT_EQ(p.Istat.size(), c.istat ? 5u : 0u);
    EXPECT_EQ(p.Alloc_Istat, c.istat);
    EXPECT_EQ(p.Ycalc.size(), c.ycalc ? 5u : 0u);
    // With || a released array must have both flags down.
    EXPECT_EQ(p.Has_Ycalc || p.Alloc_Ycalc, c.ycalc);
    EXPECT_EQ(p.Bgr.size(), c.bgr ? 5u : 0u);
    EXPECT_EQ(p.Has_Bgr || p.Alloc_Bgr, c.bgr);
  }
}

TEST(Set_Pattern_Kind, Clears_The_Flags_Of_Arrays_Never_Allocated) {
  pd::Diffraction_Pattern p;
  // The flags are raised by hand on a record without arrays, so clearing them must not depend on
  // there being something to release.
  p.Has_Ycalc = p.Has_Bgr = p.Has_Sigma = true;
  pd::Set_Pattern_Kind(p, "DATA");
  EXPECT_FALSE(p.Has_Ycalc || p.Has_Bgr || p.Has_Sigma);
}

}  // namespace
