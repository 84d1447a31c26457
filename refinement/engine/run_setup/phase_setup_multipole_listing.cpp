// The initial magnetic form factors of the orbital and multipole atoms of a
// phase, listed at 100 values of sin(theta)/lambda for the direction (1, 0,
// 0) of each atom's local axes.
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/structure_factors/multipoles/multipole_form_factors.h"
#include "phase_setup_internal.h"
#include "text_math/kit_text.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

// Points times Step gives the end value 1.00. The heading below spells out 100, 0.01 and 1.00 as
// text, so all of these must change together.
constexpr int Points = 100;
constexpr float Step = 0.01f;

bool Listed(std::string_view type) {
  return type == "MULT" || type == "DIPO" || type == "QUAD" || type == "HXAP" || type == "DISP" ||
         type == "MPOL";
}

}  // namespace

// Atoms of other types are skipped without a line. For each listed atom the curve is computed in
// full before it is written.
void Internal::Write_Initial_Multipole_Form_Factors(Data_Model::Engine_Records& R, int phase,
                                                    int pattern) {
  namespace mff = Multipole_Form_Factors;
  const Phase_Record& ph = Phase(R, phase);
  for (int i = 1; i <= ph.Nat; ++i) {
    const int n = Atom_Number(R, phase, i);
    const Atom_Param_Record& a = Atom(R, n);
    const std::string type = ORBX_Kit::Padded_To_Width(a.Typ, Atom_Param_Record::Typ_Width);
    if (!Listed(type)) continue;
    Put(Listing_Unit, "(/,A,A,A,A)", " => Initial magnetic form-factor for atom: ",
        ORBX_Kit::Padded_To_Width(a.Atom_Label, Atom_Param_Record::Label_Width), "  ", type);
    Put(Listing_Unit, "(A,/)",
        "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 "
        "(step=0.01): ");
    std::vector<float> values(Points), imaginary(Points);
    for (int p = 1; p <= Points; ++p) {
      // Counting from 1 makes the first point 0.01, so zero is never evaluated. The form-factor
      // routines take the square, s2.
      const float s = Step * static_cast<float>(p), s2 = s * s;
      float& v = values[static_cast<std::size_t>(p - 1)];
      float& vi = imaginary[static_cast<std::size_t>(p - 1)];
      // MPOL atoms take their amplitude from the species index, passed with its sign reversed, and
      // need no direction. The other types are evaluated along the local x axis. Both calls also
      // fill the imaginary part, which is not listed.
      if (type == "MPOL")
        mff::Magnetic_Amplitude_Multipoles(R, pattern, -a.Atom_Species_Index(2, pattern), n, s2, v,
                                           vi);
      else
        mff::Multipole_Form_Factor(R, pattern, n, s2, {1.0f, 0.0f, 0.0f}, v, vi);
    }
    // Ten values fit on a line, so the 100 points fill ten lines.
    Put(Listing_Unit, "(10F12.5)", values);
  }
}

}  // namespace Run_Setup
