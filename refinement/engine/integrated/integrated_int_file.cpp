// Write_Int_File: the calculated intensities of a simulation run as an
// integrated-intensity file that the program reads back as observations.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Sxtal_Intensities {

namespace {

constexpr int Int_Unit = 15;
constexpr float Pseudo_Sigma = 0.1f;

}  // namespace

void Write_Int_File(int phase, int pattern) { Write_Int_File(Data_Model::Records(), phase, pattern); }

void Write_Int_File(Data_Model::Engine_Records& R, int phase, int pattern) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const int u = Int_Unit;
  if (File_Units::Is_Connected(u)) File_Units::Close(u);
  Run_Services::Open_Run_Output(u, Run_Services::Front_End().pcr_code + ".int");
  const bool vectors = ph.Nvk != 0;
  File_Units::Write_Line(u, ORBX_Kit::Trim_Right(ORBX_Kit::Cut_Text(g.Title, g.Title_Width)));
  // The format line describes the fields the lines carry (with propagation
  // vectors the two reals after the code are 14 columns wide, then the real
  // indices).
  File_Units::Write_Line(u, vectors ? "(4i4,2f13.4,i3,2f14.4,4x,3f9.4)" : "(3i4,2f13.4,i3,4f8.4)");
  if (ph.UB_mat) {
    File_Units::Write_Line(u, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    File_Units::Write(u, "(f8.4,2i8,2f10.5,i5)", pp.Lambda, pp.itypd, pp.ipow, g.Polarp, g.Polarm, 1);
    for (int row = 1; row <= 3; ++row)
      File_Units::Write(u, "(3f9.4)", ph.UB_matrix[1](row, 1), ph.UB_matrix[1](row, 2),
                        ph.UB_matrix[1](row, 3));
  } else if (pp.itypd == Data_Model::Intensity_Data::Flipping_Ratios) {
    // Flipping ratios depend on the beam polarisations: without them the
    // file read back would be calculated with fully polarised beams.
    File_Units::Write_Line(u, "!  Lambda  Itypdata  iPow  polarp  polarm ");
    File_Units::Write(u, "(f8.4,2i8,2f10.5)", pp.Lambda, pp.itypd, pp.ipow, g.Polarp, g.Polarm);
  } else {
    File_Units::Write_Line(u, "!  Lambda  Itypdata  iPow ");
    File_Units::Write(u, "(f8.4,2i8)", pp.Lambda, pp.itypd, pp.ipow);
  }
  const int max_reflt = Data_Model::Limits().MaxREFLT;
  const int n = std::min(pp.Reflection_Counts, max_reflt);
  if (vectors) {
    File_Units::Write(u, "(i5)", ph.Nvk);
    for (int v = 1; v <= ph.Nvk; ++v)
      File_Units::Write(u, "(i5,3f10.5)", v, ph.Kvec_Values(v, 1), ph.Kvec_Values(v, 2),
                        ph.Kvec_Values(v, 3));
    File_Units::Write_Line(
        u, "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  } else {
    File_Units::Write_Line(u, "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  }
  for (int i = 0; i < n; ++i) {
    const int j = max_reflt - i;
    const Reflection_Terms::Reflection_Code c = Reflection_Terms::Decode_Reflection(A.IREFS(j, pattern));
    const int v = A.IHKL(j, pattern);
    if (vectors) {
      std::array<float, 3> H = {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
      if (v >= 1 && v <= Data_Model::N_EQ)
        for (int k = 0; k < 3; ++k) H[static_cast<std::size_t>(k)] += ph.Kvec_Values(v, k + 1);
      File_Units::Write(u, "(4i4,2f13.4,i3,2f14.4,4x,3f9.4)", c.h, c.k, c.l, v, A.FOBS(j, pattern),
                        Pseudo_Sigma, 1, A.CORR(j, pattern), A.GAM(j, pattern), H[0], H[1], H[2]);
    } else {
      // Every reflection is written (its q whatever it is), so that the file
      // read back gives the simulated reflections.
      File_Units::Write(u, "(3i4,2f13.4,i3,2f8.4)", c.h, c.k, c.l, A.FOBS(j, pattern), Pseudo_Sigma,
                        1, A.CORR(j, pattern), A.GAM(j, pattern));
    }
  }
  File_Units::Close(u);
}

}  // namespace Sxtal_Intensities
