// Test support of the text and maths area: its fixtures and the files its
// tests read back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Text_Math_Test_Support {

// A fixture of the area's tests: tests/data/<name>.
std::string Data_File(std::string_view name);
// The lines of a text file, without their line ends (none for a missing
// file).
std::vector<std::string> Read_Lines(const std::filesystem::path& path);
// Every byte of a file (empty for a missing file).
std::string Read_File(const std::filesystem::path& path);

}  // namespace Text_Math_Test_Support
