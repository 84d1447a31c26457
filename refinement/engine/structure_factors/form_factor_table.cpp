// Linear interpolation in a tabulated form factor.
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/pattern_record.h"
#include "structure_factors_internal.h"

namespace Structure_Factors {

void Form_Factor_Table_Value(int pattern, float x, int species, float& value) {
  Form_Factor_Table_Value(Data_Model::Pattern(pattern).Species, x, species, value);
}

void Form_Factor_Table_Value(const Data_Model::Species_Table_Record& sp, float x, int species,
                             float& value) {
  const int n = sp.Table_Points[species];
  if (n < 1) return;
  const auto X = [&](int i) { return sp.Table_Abscissa(i, species); };
  const auto Y = [&](int i) { return sp.Coefficients(i, species); };
  // The end values hold outside the table; the ends are tested first, so x
  // on the first or last abscissa gives that point's value.
  if (x <= X(1)) {
    value = Y(1);
    return;
  }
  if (x >= X(n)) {
    value = Y(n);
    return;
  }
  for (int i = 1; i < n; ++i) {
    if (X(i) <= x && x < X(i + 1)) {
      value = Y(i) + (x - X(i)) * (Y(i + 1) - Y(i)) / (X(i + 1) - X(i));
      return;
    }
  }
}

}  // namespace Structure_Factors
