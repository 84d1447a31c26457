// What the plotter's tests of whole refinement runs share: KestranoC run
// on the bundled example or the two-phase example with a chosen
// profile-file layout, and the reference parser's view of a profile file
// (tools/plotter/prf_reference.py, run by the system's numpy).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "plotter/dravelin/profile_list.h"

namespace Dravelin_Runs {

namespace fs = std::filesystem;

inline const fs::path Source = fs::path(ORBX_TEST_DATA_DIR) / ".." / "..";
inline const fs::path Data = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data";

enum class Example { Nacl, Two_Phase };

// KestranoC on the example in `dir` with the profile-file option `prf`
// (3, -3, or 1 for the "3111" layout); the profile file's path.
inline fs::path Run_Example(const fs::path& dir, Example e, int prf) {
  fs::create_directories(dir);
  const bool nacl = e == Example::Nacl;
  const fs::path from = nacl ? Source / "refinement/console/examples/nacl" : Source / "bench/data";
  const std::string stem = nacl ? "nacl" : "nacl_mgo_20000";
  fs::copy_file(from / (stem + ".dat"), dir / "run.dat", fs::copy_options::overwrite_existing);
  std::vector<std::string> pcr = Engine_Test::Read_Lines(from / (stem + ".pcr"));
  std::ofstream out(dir / "run.pcr");
  for (std::size_t i = 0; i < pcr.size(); ++i) {
    if (i > 0 && pcr[i - 1].rfind("!Ipr", 0) == 0) {
      char field[8];
      std::snprintf(field, sizeof field, "%4d", prf);
      pcr[i].replace(36, 4, field);
    }
    out << pcr[i] << "\n";
  }
  out.close();
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  const int rc = OS::Run_Program({std::getenv("KESTRANOC"), "run"}, true);
  fs::current_path(back);
  EXPECT_EQ(rc, 0);
  return dir / "run.prf";
}

struct Reference_Reflection {
  double pos = 0;
  int phase = 0, h = 0, k = 0, l = 0, kvec = 0, code = 0;
  std::string label;
};
struct Reference {
  std::vector<double> x, yobs, ycalc;
  std::vector<Reference_Reflection> reflections;
};

// The reference parser's lines (as tools/plotter/prf_reference.py prints
// them) read back.
inline Reference Parse_Reference(const fs::path& lines_file) {
  Reference r;
  for (const std::string& line : Engine_Test::Read_Lines(lines_file)) {
    std::istringstream w(line.substr(2));
    if (line[0] == 'P') {
      double x, y, c;
      w >> x >> y >> c;
      r.x.push_back(x);
      r.yobs.push_back(y);
      r.ycalc.push_back(c);
    } else if (line[0] == 'R') {
      Reference_Reflection f;
      w >> f.pos >> f.phase >> f.h >> f.k >> f.l >> f.kvec >> f.code;
      r.reflections.push_back(f);
    } else if (line[0] == 'L') {
      r.reflections.back().label = line.substr(2);
    }
  }
  return r;
}

// What the reference parser gives of a profile file.
inline Reference Reference_Of(const fs::path& prf) {
  const fs::path out = prf.string() + ".ref";
  const int rc = OS::Run_Program_To_File(
      {"/usr/bin/python3", (Source / "tools/plotter/prf_reference.py").string(), prf.string()},
      out.string());
  EXPECT_EQ(rc, 0) << prf;
  return Parse_Reference(out);
}

// The records of a read against the reference, point by point and
// reflection by reflection.
inline void Expect_Matches(const Dravelin::Diffraction_Pattern& p,
                           const Dravelin::Profile_Companion& c, const Reference& r) {
  ASSERT_EQ(p.Npts, static_cast<int>(r.x.size()));
  ASSERT_GT(p.Npts, 0);
  int bad = 0;
  for (int i = 0; i < p.Npts && bad < 5; ++i) {
    const bool ok = std::abs(p.X[i] - r.x[i]) <= 2e-5 * std::max(1.0, std::abs(r.x[i])) &&
                    p.Y[i] == static_cast<float>(r.yobs[i]) &&
                    p.Ycalc[i] == static_cast<float>(r.ycalc[i]);
    if (!ok) {
      ++bad;
      ADD_FAILURE() << "point " << i + 1 << ": " << p.X[i] << " " << p.Y[i] << " " << p.Ycalc[i]
                    << " against " << r.x[i] << " " << r.yobs[i] << " " << r.ycalc[i];
    }
  }
  ASSERT_EQ(c.N_Refl, static_cast<int>(r.reflections.size()));
  for (int j = 0; j < c.N_Refl && bad < 5; ++j) {
    const Reference_Reflection& f = r.reflections[j];
    const bool ok = std::abs(c.Refl_Pos[j] - f.pos) <= 2e-5 * std::max(1.0, std::abs(f.pos)) &&
                    c.Refl_Phase[j] == f.phase && c.Refl_Kvec[j] == f.kvec &&
                    c.Refl_Code[j] == f.code && c.Refl_Label[j] == f.label;
    if (!ok) {
      ++bad;
      ADD_FAILURE() << "reflection " << j + 1 << ": " << c.Refl_Pos[j] << " ph "
                    << c.Refl_Phase[j] << " code " << c.Refl_Code[j] << " '" << c.Refl_Label[j]
                    << "' against " << f.pos << " ph " << f.phase << " code " << f.code << " '"
                    << f.label << "'";
    }
  }
}

}  // namespace Dravelin_Runs
