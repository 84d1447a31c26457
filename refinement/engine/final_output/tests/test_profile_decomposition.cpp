// The profile-decomposition file of a whole KestranoC run: profile
// matching (Ipr -1) of the bundled pattern with one wavelength, refined to
// convergence, where the extracted intensities have settled with the
// parameters.  The file is held to its golden copy; at each listed point
// the weighted contributions sum to the calculated pattern less its
// background, and the net count is the observed one less the background,
// both as the run's profile file gives them; the control-file reader of a
// later run takes the file back to one cluster per listed point with the
// file's weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;

const fs::path Data = fs::path(ORBX_TEST_DATA_DIR) / "tests/data";
const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "../../console/examples/nacl";

std::vector<double> Numbers(const std::string& s) {
  std::istringstream w(s);
  std::vector<double> v;
  for (double x; w >> x;) v.push_back(x);
  return v;
}

// One point record of the file with its weights.
struct Point_Record {
  std::vector<double> values;  // m, i, NRef1, NRef2, five intensities and x, two positions
  std::vector<double> weights;
};
std::vector<Point_Record> Records_Of(const std::vector<std::string>& lines) {
  std::vector<Point_Record> r;
  for (std::size_t n = 4; n < lines.size(); ++n) {
    if (lines[n].compare(0, 24, std::string(24, ' ')) == 0) {
      for (double w : Numbers(lines[n])) r.back().weights.push_back(w);
      continue;
    }
    r.push_back({Numbers(lines[n]), {}});
  }
  return r;
}

class Profile_Decomposition : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

TEST_F(Profile_Decomposition, AProfileMatchingRunWritesItsDecomposition) {
  fs::copy_file(Data / "profile_matching.pcr", "pm.pcr");
  fs::copy_file(Example / "nacl.dat", "pm.dat");
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "pm"}, true), 0);
  // The checks below hold for a refinement that has converged: after an
  // unconverged last cycle the intensities the file carries are not yet
  // those of the last calculated pattern.
  const std::vector<std::string> out = Engine_Test::Read_Lines("pm.out");
  ASSERT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& l) {
    return l.find("Convergence reached at this CYCLE") != std::string::npos;
  }));
  const std::vector<std::string> spr = Engine_Test::Read_Lines("pm.spr");
  EXPECT_EQ(spr, Engine_Test::Read_Lines(Data / "golden/pm.spr"));
  ASSERT_GE(spr.size(), 4u);
  const std::vector<double> head = Numbers(spr[1]);
  ASSERT_EQ(head.size(), 3u);
  const int npoi = static_cast<int>(head[0]);

  // The profile file's columns at each point: x, Yobs, Ycal (with the
  // background); its rows follow the caption line, after the excluded
  // regions.
  const std::vector<std::string> prf = Engine_Test::Read_Lines("pm.prf");
  const auto caption = std::find_if(prf.begin(), prf.end(), [](const std::string& l) {
    return l.find("2Theta\tYobs\tYcal") != std::string::npos;
  });
  ASSERT_NE(caption, prf.end());
  const std::size_t row0 = static_cast<std::size_t>(caption - prf.begin());
  const std::vector<Point_Record> records = Records_Of(spr);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(npoi));
  ASSERT_GE(npoi, 10);
  // Neighbouring points may weigh the same reflections (broad peaks reach
  // each other's points), but both ends of the range never move back.
  int previous_first = 0, previous_last = 0;
  for (const Point_Record& r : records) {
    ASSERT_EQ(r.values.size(), 11u);
    const int i = static_cast<int>(r.values[1]);
    const int first = static_cast<int>(r.values[2]), last = static_cast<int>(r.values[3]);
    SCOPED_TRACE(i);
    EXPECT_EQ(r.weights.size(), static_cast<std::size_t>(last - first + 1));
    EXPECT_GE(first, previous_first);
    EXPECT_GE(last, previous_last);
    EXPECT_GE(last, first);
    previous_first = first;
    previous_last = last;
    std::string row = prf.at(row0 + static_cast<std::size_t>(i));
    for (char& c : row) c = c == '\t' ? ' ' : c;
    const std::vector<double> p = Numbers(row);
    ASSERT_GE(p.size(), 3u);
    const double bg = r.values[7];
    EXPECT_NEAR(r.values[8], p[0], 1e-3);                     // x
    EXPECT_NEAR(r.values[6], std::max(0.0, p[1] - bg), 2e-3 + 1e-7 * p[1]);  // net count
    EXPECT_NEAR(r.values[4], p[2] - bg, 0.06 + 2e-4 * p[2]);   // the calculated peaks
    EXPECT_LE(r.values[9], r.values[8] + 0.05);                // the first peak reaches x
  }

  // Read back as a later run reads it.
  Data_Model::Dynamic_Limits limits;
  limits.MaxREFLT = 200;
  Engine_Test::Fresh_Run(limits);
  Data_Model::Pattern(1).Spr_File = "pm";
  ASSERT_TRUE(Control_File::Read_Profile_Intensity_File(1));
  const Data_Model::Profile_Intensity_Data& t = Data_Model::Global().Profile_Intensities;
  EXPECT_EQ(Data_Model::Global().Num_Ref, static_cast<int>(head[1]));
  ASSERT_EQ(t.Clusters.size(), records.size());
  for (std::size_t n = 0; n < records.size(); ++n) {
    const Data_Model::Profile_Intensity_Record& c = t.Clusters[n];
    EXPECT_FLOAT_EQ(c.yobs, static_cast<float>(records[n].values[4]));
    EXPECT_FLOAT_EQ(c.Cluster_Position, static_cast<float>(records[n].values[8]));
    ASSERT_EQ(c.jLPC_x_Omega.size(), records[n].weights.size());
    for (std::size_t k = 0; k < c.jLPC_x_Omega.size(); ++k)
      EXPECT_FLOAT_EQ(c.jLPC_x_Omega[k], static_cast<float>(records[n].weights[k]));
  }
}

}  // namespace
