// The dimension report closing the listing: the dynamic limits of the run,
// the memory of the engine's arrays and the fixed dimensions.
#include <string>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/final_output/final_output.h"
#include "final_output_internal.h"

namespace Final_Output {

namespace {

struct Dimension_Line {
  const char* name;
  long long value;
  const char* description;
  std::size_t width;
};

std::string Padded(const char* text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

void Dimension_Report(int unit) {
  using Detail::Put;
  const Data_Model::Dynamic_Limits& d = Data_Model::Limits();
  const Dimension_Line dynamic[] = {
      {"    MaxPOINT= ", d.MaxPOINT, " Max.num. of points(+int. Inten.)/diffraction pattern", 60},
      {"    MaxREFLT= ", d.MaxREFLT, " Max.num. of reflections/diffraction pattern", 59},
      {"    MaxPARAM= ", d.MaxPARAM, " Max.num. of refinable parameters", 59},
      {"    MaxOVERL= ", d.MaxOVERL, " Max.num. of overlapping reflections", 59},
  };
  const Dimension_Line fixed[] = {
      {"    NPATT   = ", Data_Model::Pattern_Slots, " Max.num. of powder diffraction patterns", 60},
      {"    NATS    = ", Data_Model::NATS, " Max.num. of atoms (all kind) in asymmetric unit", 60},
      {"    MPAR    = ", Data_Model::MPAR, " Max.num. of non atomic parameters/phase", 60},
      {"    IEXCL   = ", Data_Model::IEXCL, " Max.num. of excluded regions", 60},
      {"    IBACP   = ", Data_Model::IBACP, " Max.num. of background points for interpolation", 60},
      {"    NPHT    = ", Data_Model::NPHT, " Max.num. of phases", 60},
      {"    NMAGM   = ", Data_Model::NMAGM,
       " Max.num. of rotation-matrices sets for magnetic structure", 60},
      {"    NBASIS  = ", Data_Model::NBASIS,
       " Max.num. of basis functions associated to a single atom", 60},
      {"    NIREPS  = ", Data_Model::NIREPS,
       " Max.num. of irreducible representations to be combined", 60},
      {"    N_EQ    = ", Data_Model::N_EQ,
       " Max.num. of user-supplied symmetry operators/propagation vectors", 65},
      {"    NGL     = ", Data_Model::NGL, " Max.num. of global parameters/diffraction pattern", 60},
      {"    N_LINC  = ", Data_Model::N_LINC, " Max.num. of global linear restraints", 61},
      {"    NAT_P   = ", Data_Model::NAT_P, " Max.num. of atomic parameters per atom", 60},
      {"    NCONST  = ", Data_Model::NCONST, " Max.num. of slack constraints per phase", 60},
      {"    N_SPE   = ", Data_Model::N_SPE, " Max.num. of different chemical species", 60},
      {"    N_FORM  = ", Data_Model::N_FORM, " Max.num. of scattering factor values in a table", 60},
      {"    NPR     = ", Data_Model::Max_Profile_Abscissas, " Max.num. of points defining a numerical profile", 60},
      {"    INPR    = ", Data_Model::Max_Profile_Columns, " Max.num. of different numerical peak shapes", 60},
      {"    NPRC    = ", Data_Model::Max_Correction_Entries,
       " Max.num. of terms in the table for correcting intensities", 60},
      {"    NSOL    = ", Data_Model::NSOL,
       " Max.num. of solutions to be stored in Montecarlo searchs", 60},
  };
  const std::string long_rule = " " + std::string(66, '-');
  const std::string short_rule = " " + std::string(58, '-');
  constexpr int Real_Bytes = static_cast<int>(sizeof(float));
  Put(unit, "(/,a)", long_rule);
  Put(unit, "(a,i2)", " => Number of bytes for floating point variables:", Real_Bytes);
  Put(unit, "(a)", " => Dimensions of dynamic allocated arrays in this run of Kestrano:");
  Put(unit, "(a,/)", long_rule);
  Put(unit, "(a,i9,a,/)", " => Total approximate array memory (dynamic + static): ",
      Data_Model::Arrays().Array_Memory_Counter, " bytes");
  for (const Dimension_Line& l : dynamic)
    Put(unit, "(a,i8,a)", l.name, l.value, Padded(l.description, l.width));
  Put(unit, "(/,a)", short_rule);
  Put(unit, "(a,i2)", " => Number of bytes for floating point arrays:", Real_Bytes);
  Put(unit, "(a)", " => Dimensions of fixed arrays in this release of Kestrano:");
  Put(unit, "(a,/)", short_rule);
  for (const Dimension_Line& l : fixed)
    Put(unit, "(a,i8,a)", l.name, l.value, Padded(l.description, l.width));
}

}  // namespace Final_Output
