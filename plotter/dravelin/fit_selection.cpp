// The calculation tools' tables.
#include "fit_selection.h"

namespace Dravelin {

// Keeps each table as a function-local static, built on first call and shared by reference with
// callers.
Fit_Peak_Table& Fit_Selection() {
  static Fit_Peak_Table t;
  return t;
}

HKL_Gen_List& Generated_Reflections() {
  static HKL_Gen_List g;
  return g;
}

void Reset_Peak_Lists() {
  Fit_Selection() = Fit_Peak_Table{};
  Fit_Peak_Limit = 30;
}

}  // namespace Dravelin
