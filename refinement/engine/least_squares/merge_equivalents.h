// Merging of equivalent reflections: the weighted means of the sets the
// symmetry (or equal calculated intensities) makes equal, the data-reduction
// listing with its internal agreement factors, and the files of the unique
// reflections.
//
//   Merge_Records             the sort, grouping and statistics, on records
//                             given (the core of both routines)
//   Merge_Equivalents         the Fourier file of a run (Fou 5): "<code>.mrg",
//                             and the file rewritten with the unique ones
//   Merge_Equivalents_Kvec    the observations of a phase of an
//                             integrated-intensity pattern (MAG_MERGE):
//                             "<code>_<phase>_<pattern>.mrg" and
//                             "<code>_<phase>_<pattern>_merged.int"
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/record_declarations.h"

namespace Least_Squares {

struct Merge_Record {
  int h = 0, k = 0, l = 0;
  float y = 0.0f, sigma = 0.0f, s = 0.0f;
  float fcalc = 0.0f, phase = 0.0f;  // of the Fourier file
  int ivk = 0, cod = 0;              // of the observations
  float ic = 0.0f;                   // their calculated intensity
};

struct Merge_Group {
  int leader = 0;  // numbers 1..N of the sorted records
  int neqv = 0, ini = 0, fin = 0;
  float mean = 0.0f, sigma = 0.0f;
  double weight = 0.0;  // the sum of 1/sigma^2
};

struct Merge_Result {
  std::vector<Merge_Record> sorted;  // ascending sin(theta)/lambda
  std::vector<int> group_of;         // [n - 1]: the group (1..L) of record n
  std::vector<Merge_Group> groups;
  int equivalent = 0;  // members of the groups of two or more
  float r_internal = 0.0f, r_weighted = 0.0f, average_sigma = 0.0f;
  std::vector<std::string> floored;  // records whose sigma was raised to the floor
};

// a, b: records in sorted order; true when b joins a's group.
using Equivalence = std::function<bool(const Merge_Record& a, const Merge_Record& b)>;
// A sigma below 1e-6 max(|y|, 1) (0 included) is raised to that floor,
// so that no weight is infinite; such records are named in `floored`.
Merge_Result Merge_Records(std::vector<Merge_Record> records, const Equivalence& equivalent);

// One record of the Fourier file, layout 3I4, 5F14.6: h k l Fcalc Phase Y
// sigma s.  False for a line that does not hold one.
bool Read_Fourier_Record(std::string_view line, Merge_Record& r);

// The Fourier file on `unit` (open for reading and writing, flushed by the
// caller), the symmetry of phase `phase`; Friedel's law unless pattern 1 is
// an X-ray job.  The unit stays open, holding the unique reflections.
// On the records R; without R on the process's.
void Merge_Equivalents(Data_Model::Engine_Records& R, int unit, int phase);
void Merge_Equivalents(int unit, int phase);
// Returns the RF factor of the merged observed against calculated values.
float Merge_Equivalents_Kvec(Data_Model::Engine_Records& R, int pattern, int phase);
float Merge_Equivalents_Kvec(int pattern, int phase);

}  // namespace Least_Squares
