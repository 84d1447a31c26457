// Listings of single-crystal numors against golden texts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "raw_data/orbx_raw_data.h"
#include "raw_data/tests/support/numor_test_files.h"
#include "text_math/file_units.h"

namespace rd = ORBX_Raw_Data;
using Numor_Test::Data;

namespace {

using Numor_Test::Listing;

using Numor_Test::Golden;

// Two frames of three pixels: counts 2.5 and -2.5 round away from zero; a
// component too wide for its field.
rd::SXTAL_Numor_Record Small_Numor() {
  rd::SXTAL_Numor_Record r;
  r.numor = 1234;
  r.instrument = "QM8";
  r.header = "exp-sx       28-Dec-26";
  r.title = "small crystal";
  r.scan_type = "omega";
  r.hkl_min = {-1.5f, 12345.0f, 0.25f};
  r.hkl_max = {2.0f, 3.0f, -4.125f};
  r.delta_hkl = {0.01f, 0.02f, 0.03f};
  r.angles = {10.0f, 20.5f, -30.25f, 40.0f, 0.0f};
  r.scan = {12.5f, 0.1f, 6.0f};
  r.preset = 100000.0f;
  r.coupling_factor = 0.5f;
  r.environment = {300.0f, 299.5f, 299.75f, -1.25f, 12345678.0f};
  r.ub = {{{0.1234567f, -0.0012345f, 0.0f}, {0.0f, 0.2f, -0.3f}, {1.0f, -1.0f, 0.0000001f}}};
  r.calc_angle_type = 2;
  r.principal_angle = 3;
  r.n_frames = 2;
  r.n_angles = 2;
  r.n_pixels = 3;
  // Both tables are indexed (value, frame), so a frame is one column. The five rows are three
  // values and then n_angles = 2 angles.
  r.frame_params.Assign(5, 2, 0.0f);
  r.counts.Assign(3, 2, 0.0f);
  const float fp[2][5] = {{1.0f, 10000.0f, 2.5f, 12.5f, 45.0f}, {1.0f, 10001.0f, -2.5f, 12.6f, 45.0f}};
  for (int f = 0; f < 2; ++f) {
    for (int k = 0; k < 5; ++k) r.frame_params(k, f) = fp[f][k];
    // Gives 10.25, 11.25, 12.25 for frame 1 and 20.25, 21.25, 22.25 for frame 2, so a mix-up of
    // frames or pixels shows in the listing.
    for (int k = 0; k < 3; ++k) r.counts(k, f) = static_cast<float>(10 * (f + 1) + k) + 0.25f;
  }
  return r;
}

TEST(SxtalListings, HeaderAndFull) {
  // Current_Instrm is shared by the whole program and the listing takes its angle unit from it.
  // Resetting it first keeps the golden texts independent of tests run earlier.
  rd::Current_Instrm = {};
  rd::Current_Instrm.angl_units = "deg";
  const rd::SXTAL_Numor_Record r = Small_Numor();
  EXPECT_EQ(Listing("sx_info.txt", [&](int u) { rd::Write_SXTAL_Numor_Info(r, u); }),
            Golden("listing_sxtal_info.txt"));
  EXPECT_EQ(Listing("sx_full.txt", [&](int u) { rd::Write_SXTAL_Numor_Full_Info(r, u); }),
            Golden("listing_sxtal_full.txt"));
}

TEST(SxtalListings, UnitsBlanksAndFramesNotHeld) {
  rd::Current_Instrm = {};
  rd::Current_Instrm.angl_units = "rad";
  rd::SXTAL_Numor_Record r = Small_Numor();
  struct Case {
    std::string scan_type, unit;
  };
  for (const Case& c : {Case{"phi", " r.l.u."}, Case{"omega", " rad "}, Case{"q-scan", " rad "},
                        Case{"", " rad "}}) {
    r.scan_type = c.scan_type;
    const std::string text = Listing("units.txt", [&](int u) { rd::Write_SXTAL_Numor_Info(r, u); });
    // The blank after "rad" belongs to the match, since the newline must follow the unit at once.
    EXPECT_NE(text.find("     SCAN_START:         12.500" + c.unit + "\n"), std::string::npos)
        << c.scan_type << "\n" << text;
  }
  // A blank header: the label alone, or the label and 32 blanks.
  r.header.clear();
  // Seven digits do not fit the field of six, which is then filled with asterisks.
  r.numor = 1234567;
  const std::string info = Listing("blank.txt", [&](int u) { rd::Write_SXTAL_Numor_Info(r, u); });
  EXPECT_NE(info.find("\n         HEADER: \n"), std::string::npos);
  EXPECT_NE(info.find("NUMOR: ****** of instrument QM8"), std::string::npos);
  // A numor read with the header only lists its frames as not held; a
  // single angle leaves the second angle's field blank.
  r.frame_params = {};
  // n_frames is still 2 here, and the closing line of the full listing reports that number
  // although both tables are empty.
  r.counts = {};
  std::string full = Listing("full.txt", [&](int u) { rd::Write_SXTAL_Numor_Full_Info(r, u); });
  EXPECT_NE(full.find("         HEADER: " + std::string(32, ' ') + "\n"), std::string::npos);
  // The expected last line is exactly 40 characters long with its newline. If its wording changes,
  // the 40 must change too.
  EXPECT_EQ(full.substr(full.size() - 40), "  Frames not held in the record:      2\n");
  r = Small_Numor();
  r.n_angles = 1;
  r.frame_params.Assign(4, 2, 1.0f);
  full = Listing("one.txt", [&](int u) { rd::Write_SXTAL_Numor_Full_Info(r, u); });
  // The 12 blanks are the field of the missing second angle. The 34 agrees with the counts of
  // frame 1: 10.25 + 11.25 + 12.25 = 33.75, rounded.
  EXPECT_NE(full.find("\n        1.00        1.00        1.00" + std::string(12, ' ') +
                      "       1      34\n"),
            std::string::npos)
      << full;
}

}  // namespace
