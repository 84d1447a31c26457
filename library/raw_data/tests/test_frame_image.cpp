// Detector frame images: the four orientations of a 3 x 2 detector, with
// and without pixel efficiencies, and what does not fit.
#include <gtest/gtest.h>

#include <vector>

#include "raw_data/orbx_raw_data.h"

namespace rd = ORBX_Raw_Data;

namespace {

// Frame 2 holds 1 2 3 4 5 6; frame 1 other values.
rd::SXTAL_Numor_Record Numor() {
  rd::SXTAL_Numor_Record num;
  num.counts.Assign(6, 2, 0.0f);
  for (int k = 0; k < 6; ++k) {
    num.counts(k, 0) = 100.0f + static_cast<float>(k);
    num.counts(k, 1) = static_cast<float>(k + 1);
  }
  return num;
}

// Rows of the image by vertical position: {image(1..H, v)} for v = 1, 2.
std::vector<std::vector<float>> Rows(const rd::Real_Table& image) {
  std::vector<std::vector<float>> rows(2);
  for (int v = 0; v < 2; ++v)
    for (int h = 0; h < 3; ++h) rows[static_cast<std::size_t>(v)].push_back(image(h, v));
  return rows;
}

TEST(FrameImage, Orientations) {
  rd::Current_Instrm = {};
  rd::Current_Instrm.horiz_pixels = 3;
  rd::Current_Instrm.vert_pixels = 2;
  rd::Current_Instrm.det_alphas.Assign(3, 2, 0.0f);
  for (int h = 0; h < 3; ++h)
    for (int v = 0; v < 2; ++v) rd::Current_Instrm.det_alphas(h, v) = 0.5f * static_cast<float>(h + 1) + static_cast<float>(v);
  const rd::SXTAL_Numor_Record num = Numor();
  using R = std::vector<std::vector<float>>;
  struct Case {
    int code;
    R rows;
  };
  const std::vector<Case> cases = {{1, {{1, 2, 3}, {4, 5, 6}}}, {2, {{1, 2, 3}, {4, 5, 6}}},
                                   {3, {{5, 3, 1}, {6, 4, 2}}}, {4, {{6, 5, 4}, {3, 2, 1}}},
                                   {5, {{-1, -1, -1}, {-1, -1, -1}}}, {0, {{-1, -1, -1}, {-1, -1, -1}}}};
  for (const Case& c : cases) {
    for (std::optional<bool> eff : {std::optional<bool>{}, std::optional<bool>{false}, std::optional<bool>{true}}) {
      rd::Real_Table image(3, 2, -1.0f);
      rd::Numor_Frame_Image(2, c.code, num, image, eff);
      R want = c.rows;
      if (eff.value_or(false))
        for (int v = 0; v < 2; ++v)
          for (int h = 0; h < 3; ++h)
            want[static_cast<std::size_t>(v)][static_cast<std::size_t>(h)] *= rd::Current_Instrm.det_alphas(h, v);
      EXPECT_EQ(Rows(image), want) << "code " << c.code << " efficiency " << eff.value_or(false);
    }
  }
  // Frame 1 is its own column.
  rd::Real_Table image(3, 2, 0.0f);
  rd::Numor_Frame_Image(1, 1, num, image);
  EXPECT_EQ(Rows(image), (R{{100, 101, 102}, {103, 104, 105}}));
  // A frame the record lacks, an image smaller than the detector: unchanged.
  for (auto [frame, rows] : {std::pair{3, 3}, std::pair{0, 3}, std::pair{1, 2}}) {
    rd::Real_Table small(rows, 2, -1.0f);
    rd::Numor_Frame_Image(frame, 1, num, small, true);
    for (float x : small.Data) EXPECT_EQ(x, -1.0f);
  }
}

}  // namespace
