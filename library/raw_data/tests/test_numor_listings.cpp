// Listings of powder numors and QN5 tables against golden texts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "raw_data/tests/support/numor_test_files.h"
#include "raw_data/orbx_raw_data.h"
#include "text_math/file_units.h"

namespace rd = ORBX_Raw_Data;
using Numor_Test::Data;

namespace {

using Numor_Test::Listing;

using Numor_Test::Golden;

// Builds a record in memory, so the listings do not depend on a reader. Negative, zero and very
// wide values are mixed in to exercise the columns.
rd::Powder_Numor_Record Small_Numor() {
  rd::Powder_Numor_Record r;
  rd::Init_Powder_Numor(r, 2, 25, 2);
  r.numor = 7;
  r.instrument = "QA7";
  r.header = "exp-7        27-Dec-26";
  r.title = "";
  r.scan_type = "2theta";
  r.angles = {1.5f, -2.25f, 30.0f, 0.0f, 123456.789f};
  r.scan = {10.0f, 0.05f, 3.0f};
  r.monitor = 100000.0f;
  r.time = 60.5f;
  r.environment = {300.0f, 299.5f, 299.75f, -1.25f, 12345678.0f};
  r.calc_angle_type = 3;
  r.principal_angle = 4;
  // Most cells hold 1000 * (c + 1 + f), from 1000 up to 26000. Cell 4 is 1 in both frames, and
  // cell 3 is 0 in the second frame but 4000 in the first.
  for (int f = 0; f < 2; ++f)
    for (int c = 0; c < 25; ++c)
      r.counts(c, f) = (c == 3 && f == 1) ? 0.0f : (c == 4 ? 1.0f : static_cast<float>(1000 * (c + 1 + f)));
  return r;
}

TEST(NumorListings, HeaderAndInfo) {
  const rd::Powder_Numor_Record r = Small_Numor();
  EXPECT_EQ(Listing("header.txt", [&](int u) { rd::Write_Powder_Numor_Header(r, u); }),
            Golden("listing_header.txt"));
  EXPECT_EQ(Listing("info.txt", [&](int u) { rd::Write_Powder_Numor_Info(r, u); }),
            Golden("listing_info.txt"));
  // A numor number beyond I6 prints as asterisks.
  rd::Powder_Numor_Record big = r;
  big.numor = 1234567;
  // The number is too wide for its six columns, but the rest of the line is still written.
  const std::string text = Listing("big.txt", [&](int u) { rd::Write_Powder_Numor_Header(big, u); });
  EXPECT_NE(text.find("NUMOR: ****** of instrument QA7"), std::string::npos) << text;
}

TEST(NumorListings, QN5Tables) {
  rd::QN5_Numor_Tables t;
  rd::Read_Numor_QN5_Tables(Data("qn5.num"), t);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  t.block_f1.names[2].clear();  // a blank name is skipped
  EXPECT_EQ(Listing("qn5.txt", [&](int u) { rd::Write_Numor_Parameter_Lists(t, u); }),
            Golden("listing_qn5.txt"));
  // QB3: flags, acquisition parameters and three counts; another
  // instrument (qn5 in lower case): the general part only.
  rd::QN5_Numor_Tables b = t;
  // The tables are copied from the QN5 file, and the instrument name alone selects the sections.
  // Each table is a number of entries, then names, then values, and the three must agree.
  b.instrument = "QB3";
  b.numor = 7;
  b.spare_1 = {2, {"flag one", ""}, {1, 2}};
  b.block_f5 = {2, {"time", "monitor"}, {60.5f, 1.0e7f}};
  b.block_j1 = {3, {"counts", "time", "monitor"}, {12345, 120000, 98765}};
  EXPECT_EQ(Listing("qb3.txt", [&](int u) { rd::Write_Numor_Parameter_Lists(b, u); }),
            Golden("listing_qb3.txt"));
  b.instrument = "qn5";
  const std::string general = Listing("general.txt", [&](int u) { rd::Write_Numor_Parameter_Lists(b, u); });
  // The first heading of any kind is the sample information, so no instrument's own section comes
  // before it.
  EXPECT_EQ(general.find("#----"), general.find("#---- Sample Information ----#"));
  EXPECT_EQ(general.find("#---- Counts"), std::string::npos);
}

}  // namespace
