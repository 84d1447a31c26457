// The whole-run check that a run which cannot write one of its outputs
// changes nothing of the older ones: every file of the directory, but the
// listing, the summary and the log that say why, as the older run left it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/tests/support/engine_test_support.h"

namespace Console_Test {

// The regular files of a directory, name by name, with their bytes.
inline std::map<std::string, std::string> Directory_Files(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    files[e.path().filename().string()] = s.str();
  }
  return files;
}

// One output of a run made write-protected for another user (the
// super-user that runs the tests may write any file it owns), its older
// text marked so that a replacement shows: the run again stops with
// status 1 naming the file, and every file of the directory but the
// listing, the summary and the log that say why (`says_why`) is
// byte-identical to what the older run left.
inline void Expect_Protected_Output_Kept(const std::string& protected_file,
                                         const std::function<int()>& run,
                                         const std::set<std::string>& says_why,
                                         const std::string& log) {
  ASSERT_TRUE(std::filesystem::exists(protected_file))
      << "the older run wrote no " << protected_file;
  {
    std::ofstream mark(protected_file, std::ios::app | std::ios::binary);
    mark << "\n! the file of an older run\n";
  }
  ASSERT_EQ(::chmod(protected_file.c_str(), 0444), 0);
  ASSERT_EQ(::chown(protected_file.c_str(), 65534, 65534), 0);
  auto before = Directory_Files(".");
  EXPECT_EQ(run(), 1);
  bool named = false;
  for (const std::string& l : Engine_Test::Read_Lines(log))
    named = named || l.find(protected_file) != std::string::npos;
  EXPECT_TRUE(named) << Engine_Test::Log_Tail(log);
  auto after = Directory_Files(".");
  for (auto* files : {&before, &after})
    for (const std::string& f : says_why) files->erase(f);
  for (const auto& [name, text] : after) {
    const auto older = before.find(name);
    if (older == before.end())
      ADD_FAILURE() << name << " is new";
    else
      EXPECT_TRUE(text == older->second) << name << " was replaced";
  }
  for (const auto& [name, text] : before) EXPECT_TRUE(after.count(name) == 1) << name << " is gone";
  ::chown(protected_file.c_str(), 0, 0);
  ::chmod(protected_file.c_str(), 0644);
}

}  // namespace Console_Test
