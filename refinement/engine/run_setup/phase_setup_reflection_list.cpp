// The reflection list of a phase for a pattern: the phases' reflections
// follow one another in the pattern's list, and the column heading comes
// before reflections 1, 61, 121 ... of that list.
#include <cstdlib>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

// The test uses r, the position in the pattern's whole list, so a phase does not start a heading
// of its own. A phase holding reflections 71 to 100 prints none, because the headings fall at 61
// and 121.
constexpr int Lines_Per_Heading = 60;

// Each index takes one byte with an offset of 128, so h, k and l run from -128 to 127 and the code
// from 0 to 7.
struct Packed_Reflection {
  int h, k, l, code;
};

// |value|: L = v mod 256 - 128, K = v / 256 mod 256 - 128, H = v / 65536
// mod 256 - 128, the code v / 16777216 mod 8.
Packed_Reflection Unpack(int value) {
  // Widening before taking the absolute value keeps the most negative int representable. The sign
  // is dropped, so a value and its negative give the same reflection. For example 25264258 leaves
  // 130, 128 and 129 in the three low bytes and 1 above them: l = 2, k = 0, h = 1, code 1.
  const long long v = std::llabs(static_cast<long long>(value));
  return {static_cast<int>((v / 65536) % 256) - 128, static_cast<int>((v / 256) % 256) - 128,
          static_cast<int>(v % 256) - 128, static_cast<int>((v / 16777216) % 8)};
}

}  // namespace

// Both ends are 1-based and inclusive, and they are summed anew from the counts on each call, so
// the counts of all earlier phases must already be final. With counts 70 and 30, phase 2 gets last
// = 100 and first = 71. A phase without reflections gets first = last + 1, which callers detect as
// last < first.
void Internal::Reflection_Range(Data_Model::Engine_Records& R, int phase, int pattern, int& first,
                                int& last) {
  last = 0;
  for (int k = 1; k <= phase; ++k) last += Phase_Pattern(R, k, pattern).Reflection_Counts;
  first = last - Phase_Pattern(R, phase, pattern).Reflection_Counts + 1;
}

void Write_Reflection_List(Data_Model::Engine_Records& R, int phase, int pattern) {
  int first = 0, last = 0;
  Reflection_Range(R, phase, pattern, first, last);
  if (last < first) return;
  const Dynamic_Arrays& a = Arrays();
  const bool pseudo_voigt = Phase_Pattern(R, phase, pattern).Npr == Profile::Tch_Pseudo_Voigt;
  const bool vectors = Phase(R, phase).Nvk > 0;
  std::string_view heading;
  // The same two flags choose the heading here and the row format in the loop below, so a column
  // added to one layout has to be added in both places.
  if (!pseudo_voigt && !vectors)
    heading =
        "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing  "
        "    TOF_alpha      TOF_Beta";
  else if (!pseudo_voigt)
    heading =
        "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    "
        "d-spacing      TOF_alpha      TOF_Beta";
  else if (!vectors)
    heading =
        "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       "
        "HWG     ETA ";
  else
    heading =
        "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL "
        "      HwG     ETA ";
  for (int r = first; r <= last; ++r) {
    const Packed_Reflection x = Unpack(a.IREFS(r, pattern));
    if ((r - 1) % Lines_Per_Heading == 0) Put(Listing_Unit, "(A,/)", heading);
    const auto refs = [&](int j) { return a.REFS(r, j, pattern); };
    if (!pseudo_voigt && !vectors)
      Put(Listing_Unit, "(1X,2I4,3X,3I4,I6,2F12.3,4F14.4)", r, x.code, x.h, x.k, x.l,
          a.MLT(r, pattern), refs(1), refs(2), refs(3), refs(4), refs(5), refs(6));
    else if (!pseudo_voigt)
      Put(Listing_Unit, "(1X,2I4,3X,3I4,I6,I5,2F12.3,4F14.4)", r, x.code, x.h, x.k, x.l,
          a.IHKL(r, pattern), a.MLT(r, pattern), refs(1), refs(2), refs(3), refs(4), refs(5),
          refs(6));
    else if (!vectors)
      Put(Listing_Unit, "(1X,2I4,3X,3I4,I6,2F12.3,F14.4,3F8.3)", r, x.code, x.h, x.k, x.l,
          a.MLT(r, pattern), refs(1), refs(2), refs(3), a.HALFL(r, pattern), a.HALFG(r, pattern),
          a.GAM(r, pattern));
    else
      Put(Listing_Unit, "(1X,2I4,3X,3I4,I5,I6,2F12.3,F14.4,3F8.3)", r, x.code, x.h, x.k, x.l,
          a.IHKL(r, pattern), a.MLT(r, pattern), refs(1), refs(2), refs(3), a.HALFL(r, pattern),
          a.HALFG(r, pattern), a.GAM(r, pattern));
  }
}

void Write_Reflection_List(int phase, int pattern) {
  Write_Reflection_List(Data_Model::Records(), phase, pattern);
}

}  // namespace Run_Setup
