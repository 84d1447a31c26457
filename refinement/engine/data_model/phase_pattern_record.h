// Phase_Pattern_Record: what a phase has in one pattern slot: contribution,
// profile and reflection settings, cell, preferred orientation, run values
// and the refinable phase parameters of that pattern (their slots by name in
// phase_slot.h).
//
// Defaults are the member values; two depend on the slot (set by
// Run_Setup::Init_Globals): Jtyp = 2 and the profile starting values of
// phase 1 in pattern 1.
#pragma once

#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/record_declarations.h"
#include "engine/data_model/reflection_records.h"

namespace Data_Model {

// A special reflection of a phase in a pattern: its indices and the
// propagation vector it belongs to.
struct Special_Reflection_Record {
  int h = 0, k = 0, l = 0, nvk = 0;
  bool operator==(const Special_Reflection_Record&) const = default;
};

struct Phase_Pattern_Record {
  static constexpr std::size_t File_Name_Width = 512;

  int Phase_Contributes = 0;  // 0/1
  int Irf = 0;                // reflection source
  int Npr = 0;                // profile function of the phase in the pattern
  int Jtyp = 0;
  int Nsp_Ref = 0;
  int Ph_Shift = 0;
  int Num_ScaleFact = 0;
  int naxes = 0;  // preferred-orientation axes
  int N_Int_steps = 0;
  float Brind = 0.0f;
  float RMua = 0.0f, RMub = 0.0f, RMuc = 0.0f;
  float dlim = 0.0f;                 // smallest d-spacing of the phase's reflections
  Slots<float, 6> Cell_Constants{};  // a, b, c, alpha, beta, gamma
  Table<float, 4, 5> PO_Axis_Hkl{};  // (Pr1, Pr2, Pr3 and the squared length; axis)
  std::string Phase_Reflection_File;
  // Integrated-intensity data of the phase.
  int ipow = 0;
  int itypd = 0;
  float Lambda = 0.0f;
  // Run values.
  int Reflection_Counts = 0;  // reflections of the phase in the pattern
  float R_Bragg = 0.0f;
  float Cell_Volume = 0.0f;
  float Cell_Volume_Variance = 0.0f;
  float Scale_Variance = 0.0f;
  float Chi2_Integrated = 0.0f;  // of the phase's integrated intensities
  Profile_Shape_State Shape{};   // ETA_SHAPE, ETA_SHAPE_R, the Pearson VII constants

  // ---- filled by the phase-block readers ---------------------------------------
  // The special reflections of the phase in the pattern, Nsp_Ref of them.
  std::vector<Special_Reflection_Record> Special_Reflections;

  // Refinable phase parameters: value, codeword and parameter number by
  // slot (1 Scale, 3-5 U V W, 6-11 the cell, 15 X, 98 on the further ones).
  Slots<float, MPAR> Phase_Values{};
  Slots<float, MPAR> Phase_Codes{};
  Slots<int, MPAR> Phase_Numbers{};

  // ---- reflections ----
  // Chi2_Integrated (above) is the variance factor of the integrated
  // intensities of the phase.
  Intensity_Statistics Int_Stats{};

  bool operator==(const Phase_Pattern_Record&) const = default;
};

// The record of phase i in pattern slot p (engine_records.h holds them).
Phase_Pattern_Record& Phase_Pattern(int i, int p);
Phase_Pattern_Record& Phase_Pattern(Engine_Records& R, int i, int p);

}  // namespace Data_Model
