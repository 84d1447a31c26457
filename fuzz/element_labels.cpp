// Atom labels and element symbols read by the element and form-factor
// tables: each line of the input looked up by every reader.
#include <string>

#include "fuzz_support.h"
#include "scattering_tables/orbx_element_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace E = ORBX_Element_Data;
  static const bool filled = [] {
    E::Fill_Element_Table();
    E::Fill_Anomalous_Table();
    E::Fill_Xray_Formfactor_Table();
    E::Fill_Magnetic_Formfactor_Tables();
    return true;
  }();
  (void)filled;
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) {
    std::string symbol;
    int z = 0;
    E::Element_From_Label(line, symbol, z);
    E::Atomic_Weight_Of(line);
    E::Ionic_Radius_Of(line, static_cast<int>(line.size() % 9) - 4);
    E::Anomalous_Row_Of(line);
    E::Xray_Formfactor_Row_Of(line);
    E::Xray_Formfactor_Row_Of(line, true);
    const int row = E::Magnetic_J0_Row_Of(line);
    if (row > 0) {
      E::Magnetic_J2_J4_Partner_Row(row);
      E::Magnetic_J6_Partner_Row(row);
    }
    E::Mpol_Formfactor_Key(line);
  }
  return 0;
}
