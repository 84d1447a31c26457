// The crystallographic components of the Fourier coefficients of the
// moments of a phase given in spherical form (modulus, azimuth and polar
// angle of R and I), for the run's listing.
#include <algorithm>
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_services/run_files.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "magnetic_sf_internal.h"
#include "structure_factors_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Structure_Factors {

void Fourier_Moment_Listing(const Data_Model::Pattern_Calculation& c, int phase, int first_atom) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Magnetic_Cell cell = Magnetic_Cell_Of(c.phase_patterns[phase]);
  List_Line("");
  List_Line(" => Crystallographic components of Fourier Coefficients of Magnetic Moments");
  List_Line("");
  List_Line("    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
  List_Line("");
  const int last = std::min(first_atom + std::max(ph.Nat, 0), Data_Model::NATS);
  for (int n = first_atom + 1; n <= last; ++n) {
    const Data_Model::Atom_Param_Record& atom = c.atoms[n];
    const auto& v = atom.Atom_Values;
    Real3 m[2];
    for (int part = 0; part < 2; ++part) {
      const int s0 = 6 + 3 * part;
      Real3 u, du_phi, du_theta;
      Spherical_Unit(v[s0 + 1], v[s0 + 2], u, du_phi, du_theta);
      m[part] = Crystal_Components(ph, cell, u);
      for (float& x : m[part]) x *= v[s0];
    }
    // The labels stand under the heading's "Atom", the values under theirs.
    const std::string label = ORBX_Kit::Padded_To_Width(
        atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width);
    List_Line(Format_IO::Write("(2x,a,7f10.4)", label, m[0][0], m[0][1], m[0][2], m[1][0],
                               m[1][1], m[1][2], v[12]));
  }
}

}  // namespace Structure_Factors
