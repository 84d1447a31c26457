// Keyword files of ORBX_Text: the input is the file, counted and loaded
// into lines, then searched for keywords (a few usual ones and the first
// word of its first line) by every finder.
#include <array>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text_math/orbx_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace T = ORBX_Text;
  Fuzz_Support::Temp_File file(data, size, ".cfl");
  int n = 0;
  T::Count_File_Lines(file.Path(), n, "end");
  T::Count_File_Lines(file.Path(), n);
  std::vector<std::string> lines;
  T::Read_Text_File_Lines(file.Path(), n, lines);
  if (T::Text_Error_Flag) {
    T::Reset_Error_Text();
    return 0;
  }
  std::string first = lines.empty() ? std::string() : lines[0].substr(0, 20);
  int rest = 0, length = 0;
  std::string keyword;
  T::Cut_First_Word(first, rest, keyword, length);
  const std::array<std::string, 5> keywords = {"cell", "spgr", "atom", "title", keyword};
  std::array<float, 10> values{}, sigmas{};
  std::array<int, 10> ints{};
  for (const std::string& key : keywords) {
    for (const std::optional<char> comment : {std::optional<char>(), std::optional<char>('#')}) {
      std::string text;
      int count = 0;
      int at = 1;
      T::Find_Key_Text_Plain(lines, at, n, key, text, comment);
      at = 1;
      T::Find_Key_Text(lines, at, n, key, text, values, ints, count, comment);
      at = 1;
      T::Find_Key_Values(lines, at, n, key, values, ints, count, comment, &text);
      at = 1;
      T::Find_Key_Values_Sigma(lines, at, n, key, values, sigmas, count, comment);
      T::Reset_Error_Text();
    }
  }
  return 0;
}
