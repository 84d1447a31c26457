// Sorvanti's window: one form in the root window's client area, its
// buttons and the report box.
#pragma once

#include <string>
#include <vector>

#include "calculators/sorvanti/sorvanti.h"

namespace Sorvanti {

inline constexpr int Form = 102;

namespace Field {
inline constexpr int Symbol = 1008, Go = 1009, Setting = 1043, From_Generators = 1004,
                     Generators = 1037, Number = 1023, HM_Symbol = 1026, Hall_Symbol = 1027,
                     General_Symbol = 1044, Crystal_System = 1005, Laue_Class = 1029,
                     Point_Group = 1030, Lattice = 1031, Reduced_Count = 1024,
                     Multiplicity = 1025, Centrosymmetry = 1028, Cell_Axes = 1045,
                     Cell_Angles = 1048, Operator_List = 1032, Operators = 1034,
                     Symbol_Operators = 1006, Metrics = 1051, Wyckoff = 1002,
                     Extinctions = 1039, Orbit = 1040, Coordinates = 1042, Report = 1036;
}

// The program: the form until the close request; the exit status.
int Sorvanti_Main();

// The state behind the form (for the tests).
Sorvanti_State& State();

}  // namespace Sorvanti
