// The data base of physically irreducible representations: records of any
// shape; what is read is unpacked, and the small records go through the
// matrices of their operators and the multiplication test.
#include <cstdlib>

#include "fuzz_support.h"
#include "representations/gquendal/pir_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  if (!Pir_Data::pir_data_read_lines(lines, "fuzz.txt")) {
    if (Pir_Data::Pir_Error_Message.empty()) std::abort();
    return 0;
  }
  for (int i = 1; i <= Pir_Data::Max_Records; ++i) {
    const Pir_Data::Pir_Record& r = Pir_Data::Tables.Records[static_cast<std::size_t>(i)];
    if (r.sgnumber < 1) continue;
    if (r.irdim < 1 || r.irdim > Pir_Data::Max_Dim || r.nop < 1 || r.nop > Pir_Data::Max_Ops) std::abort();
    std::vector<double> m;
    if (!Pir_Data::irr_data_unpack_irmatrix_pointoperator(i, r.nop, m) || m.size() != static_cast<std::size_t>(r.irdim * r.irdim))
      std::abort();
    if (r.irdim <= 4 && r.nop <= 8 && r.nkvec <= r.irdim) Pir_Data::pir_data_test_multiplication_table(i);
  }
  return 0;
}
