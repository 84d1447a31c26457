// MagDom_Record: a set of magnetic domains, selected by a phase's
// MagDom_Index (0: none).  The run has Max_MagDom_Records such sets.
#pragma once

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Data_Model {

inline constexpr int Max_MagDom_Records = 3;
inline constexpr int Max_Domains = 24;

struct MagDom_Record {
  int Domain_Count = 0;
  bool Chirality = false;  // chirality domains are refined
  bool Twin = false;       // the TWIN switch
  // Per domain d and component c (1 the domain's population, 2 that of its
  // chirality domain): value, parameter number (held as a real, as the
  // control file writes it) and codeword.
  Table<float, Max_Domains, 2> Population{};
  Table<float, Max_Domains, 2> Population_Number{};
  Table<float, Max_Domains, 2> Population_Code{};
  // The operator of each domain (MAGDOM or MAGDOMT command).
  Slots<Table<int, 3, 3>, Max_Domains> Rotation{};
  Slots<Real3, Max_Domains> Translation{};
  bool Time_Reversal = false;  // given by MAGDOMT
  bool operator==(const MagDom_Record&) const = default;
};

// The run's magnetic-domain records (engine_records.h holds them).
Slots<MagDom_Record, Max_MagDom_Records>& MagDom_Records();
Slots<MagDom_Record, Max_MagDom_Records>& MagDom_Records(Engine_Records& R);

}  // namespace Data_Model
