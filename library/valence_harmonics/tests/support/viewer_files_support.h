// Test support of the valence-harmonics area: the files the writers make
// in the temporary directory and the fixtures they must equal.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "reflections_patterns/tests/support/reference_data.h"

namespace Viewer_Files_Test_Support {

inline std::string Read_Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string Output(const std::string& stem) {
  return ::testing::TempDir() + "orbx_viewer_" + std::to_string(::getpid()) + "_" + stem;
}

inline std::uint32_t Word_At(const std::string& bytes, std::size_t at) {
  std::uint32_t w = 0;
  for (int i = 3; i >= 0; --i) w = (w << 8) | static_cast<unsigned char>(bytes[at + i]);
  return w;
}

inline float Real_At(const std::string& bytes, std::size_t at) {
  const std::uint32_t w = Word_At(bytes, at);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// The file equals the committed fixture; on a difference the output is kept
// for a look (and, after a deliberate change, for the fixture and the
// read-back script).
inline void Expect_Fixture(const std::string& written, const std::string& fixture) {
  const std::string want = Read_Bytes(Test_Support::Data_Path(fixture));
  ASSERT_FALSE(want.empty()) << fixture;
  const std::string got = Read_Bytes(written);
  EXPECT_TRUE(got == want) << "the file differs from " << fixture << "; kept as " << written;
  if (got == want) std::remove(written.c_str());
}

}  // namespace Viewer_Files_Test_Support
