// The typed blocks of numor files: counting, indexing and every block
// reader on each occurrence found.
#include <string>
#include <vector>

#include "raw_data_fuzz.h"

// Splits the input into lines, counts and indexes the typed blocks, then passes the line range of
// each counted occurrence to the reader of its kind. Counting and indexing come first because the
// loops take their bounds and ranges from the state kept in rd.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rd = ORBX_Raw_Data;
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size)))
    lines.emplace_back(l);
  const int n = static_cast<int>(lines.size());
  rd::Count_Numor_Blocks(lines, n);
  rd::Index_Numor_Blocks(lines, n);
  for (int k = 0; k < rd::Block_Kinds; ++k) {
    const auto kind = static_cast<rd::Block_Kind>(k);
    // Occurrences are numbered from 1, but Block_Counts is indexed by kind from 0.
    for (int j = 1; j <= rd::Block_Counts[static_cast<std::size_t>(k)]; ++j) {
      const int first = rd::Block_First_Line(kind, j), last = rd::Block_Last_Line(kind, j);
      int a = 0, b = 0, c = 0, d = 0, e = 0;
      std::string text;
      switch (kind) {
        case rd::Block_Kind::R: rd::Read_Block_R(lines, first, last, a, b); break;
        case rd::Block_Kind::A: rd::Read_Block_A(lines, first, last, a, text, 1024); break;
        case rd::Block_Kind::S: rd::Read_Block_S(lines, first, last, a, b, c, d, e); break;
        case rd::Block_Kind::F: rd::Read_Block_F(lines, first, last); break;
        case rd::Block_Kind::I: rd::Read_Block_I(lines, first, last); break;
        case rd::Block_Kind::J: rd::Read_Block_J(lines, first, last); break;
        case rd::Block_Kind::V: rd::Read_Block_V(lines, first, last); break;
      }
      // The sizes need to agree only when Numor_Error is clear; a reading that raised an error is
      // exempt.
      if (rd::Block_Reals.size() != static_cast<std::size_t>(rd::N_Block_Reals) &&
          !rd::Numor_Error)
        std::abort();
      Raw_Data_Fuzz::Check_Error();
    }
  }
  // Blocks read at lines outside the file.
  rd::Read_Block_F(lines, 0, n + 5);
  // Empty input makes n 0, so this asks for 0 to 5 of no lines.
  rd::Read_Block_I(lines, n, n + 5);
  return 0;
}
