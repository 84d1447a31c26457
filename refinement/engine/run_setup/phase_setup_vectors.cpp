// The propagation vectors of a phase (which are equivalent to their
// opposite, which of an augmented list are not used) and the soft
// constraints on distances, angles and moments.
#include <cstdlib>
#include <string>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_text.h"
#include "valence_harmonics/orbx_propagation_vectors.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;
namespace sg = ORBX_Space_Groups;

namespace {

constexpr int Cubic_Rotations = 24;
constexpr std::size_t Operator_Field_Width = 14;

// The operation of an operator number of the soft constraints: cubic
// entry |op| (or its inverse, |op| + 24) up to 24, hexagonal entry
// |op| - 24 (or |op| - 12) above.
void Write_Constraint_Operator(int unit, int op, const Real3& t) {
  // The table follows from the size of the number alone, whatever axes the phase has. Operator 7
  // reads cubic entry 7 and -7 entry 31; 26 reads hexagonal entry 2 and -26 entry 14.
  const int a = std::abs(op);
  const bool hexagonal = a > Cubic_Rotations;
  const int it = hexagonal ? (op > 0 ? a - 24 : a - 12) : (op > 0 ? a : a + 24);
  const std::string form(sg::Catalogue_Operation_Texts(it, hexagonal).Coordinates);
  Put(unit, "(A,I2,A,A14,A,3F8.4,A)", "     (", it, ") ",
      ORBX_Kit::Cut_Text(form, Operator_Field_Width), " + {", t[1], t[2], t[3], "}");
}

std::string Label(std::string_view atom) {
  return ORBX_Kit::Padded_To_Width(atom, Distance_Restraint_Record::Label_Width);
}

// The heading goes to both outputs, with blank lines around it only in the listing.
void Constraint_Heading(std::string_view text, int phase) {
  Put(Listing_Unit, "(/,A,I3,/)", text, phase);
  Put(Summary_Unit, "(A,I3)", text, phase);
}

}  // namespace

// Marks the vectors before listing them. K_Equivalent belongs to the phase, but K_Vector_Used lies
// in the global record and is indexed by vector alone, so a later phase with vectors overwrites
// entries 1 to its own n. A phase without vectors returns early and leaves the flags as they were.
void Internal::Write_Propagation_Vectors(Data_Model::Engine_Records& R, int phase) {
  Phase_Record& ph = Phase(R, phase);
  const int n = ph.Nvk;
  if (n == 0) return;
  Global_Control& g = Global(R);
  const std::string lattice = ph.Phase_SpaceGroup.Lattice_Letter;
  for (int i = 1; i <= n; ++i) {
    // Every entry is set first, because the loop below only clears flags and would otherwise
    // inherit those of an earlier phase.
    g.K_Vector_Used[i] = true;
    // A vector is equivalent to its opposite when the two differ by a reciprocal lattice vector,
    // which is why the lattice letter is needed. In a primitive lattice (0.5, 0, 0) and its
    // opposite differ by (1, 0, 0), whereas (0.3, 0, 0) and its opposite differ by (0.6, 0, 0),
    // which is no lattice vector.
    ph.K_Equivalent[i] =
        ORBX_Propagation_Vectors::Kvector_Opposite_Equivalent(
            {ph.Kvec_Values(i, 1), ph.Kvec_Values(i, 2), ph.Kvec_Values(i, 3)}, lattice)
            ? 1
            : 0;
  }
  const std::string pm = ORBX_Kit::Cut_Text(ph.Nvk_Pair_Flag, 1);
  // In an augmented list the second half holds the opposites of the first. Only that half is
  // cleared, so one vector of each equivalent pair stays in use: with n = 4, vectors 3 and 4 can
  // be dropped but 1 and 2 cannot.
  if (pm == "Y")
    for (int i = n / 2 + 1; i <= n; ++i)
      if (ph.K_Equivalent[i] == 1) g.K_Vector_Used[i] = false;
  if (pm == "N") {
    Put(Listing_Unit, "(/,A,I3)", " => Number of propagation vectors [K] = ", n);
  } else {
    Put(Listing_Unit, "(/,A,/)", " => The list of [K] vectors has been augmented with [-K]");
    Put(Listing_Unit, "(/,A,I3,A)", " => Number of propagation vectors [K]+[-K] = ", n,
        " -> The effective number may be lower if some Ks are equivalent to -K");
  }
  // The note is read from the used flags, so this loop has to follow the clearing above.
  for (int i = 1; i <= n; ++i) {
    const std::string note = g.K_Vector_Used[i] ? "" : " -> Not used (eq. to a previous k-vector)";
    Put(Listing_Unit, "(A,I3,3F8.4,A)", " => Vector [K]: ", i, ph.Kvec_Values(i, 1),
        ph.Kvec_Values(i, 2), ph.Kvec_Values(i, 3), note);
    Put(Listing_Unit, "(A,I3,3F8.2)", "          Code: ", i, ph.Kvec_Codes(i, 1),
        ph.Kvec_Codes(i, 2), ph.Kvec_Codes(i, 3));
  }
}

// The listing receives each constraint with its symmetry operation; the summary receives the
// constraint alone and then a pointer to the listing. A count of zero leaves out the whole block,
// heading included.
void Internal::Write_Soft_Constraints(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  constexpr std::string_view see_out = "    (See output file *.OUT for symmetry details)";
  constexpr std::string_view op_heading = "    ITnum  Rotation part       Associated Translation";
  if (ph.Dis != 0) {
    Constraint_Heading(" => Constraints on distances for phase", phase);
    for (int i = 1; i <= ph.Dis; ++i) {
      const Distance_Restraint_Record& d = ph.Distance_Restraint[i];
      // The line is formatted once and written to both outputs, so their wording and numbers
      // cannot drift apart.
      const std::string line = Format_IO::Write("(A,A,A,A,A,F9.5,A,F9.5)", "    Distance between ",
                                                Label(d.Atom1), " and ", Label(d.Atom2), " is ",
                                                d.Target, " with standard error: ", d.Sigma);
      File_Units::Write_Line(Listing_Unit, line);
      Put(Listing_Unit, "(A)", " -> The following operation will be applied to the second atom:");
      Put(Listing_Unit, "(A)", op_heading);
      Write_Constraint_Operator(Listing_Unit, d.Operator, d.Translation);
      File_Units::Write_Line(Summary_Unit, line);
    }
    Put(Summary_Unit, "(A)", see_out);
  }
  if (ph.Ang != 0) {
    Constraint_Heading(" => Constraints on angles for phase", phase);
    for (int i = 1; i <= ph.Ang; ++i) {
      const Angle_Restraint_Record& a = ph.Angle_Restraint[i];
      const std::string line =
          Format_IO::Write("(A,A,A,A,A,A,A,F9.5,A,F9.5)", "    Angle between atoms ",
                           Label(a.Atom1), ", ", Label(a.Atom2), " and ", Label(a.Atom3), " is ",
                           a.Target, " with standard error: ", a.Sigma);
      File_Units::Write_Line(Listing_Unit, line);
      Put(Listing_Unit, "(A)",
          " -> The following operation will be applied to the second and third atoms:");
      Put(Listing_Unit, "(A)", op_heading);
      // The first atom is taken as given. Operator and translation 1 belong to the second atom, 2
      // to the third.
      Write_Constraint_Operator(Listing_Unit, a.Operators[1], a.Translations[1]);
      Write_Constraint_Operator(Listing_Unit, a.Operators[2], a.Translations[2]);
      File_Units::Write_Line(Summary_Unit, line);
    }
    Put(Summary_Unit, "(A)", see_out);
  }
  if (ph.Mom != 0) {
    Constraint_Heading(" => Constraints on magnetic moments for phase", phase);
    for (int i = 1; i <= ph.Mom; ++i) {
      const Moment_Restraint_Record& m = ph.Moment_Restraint[i];
      // A moment involves no symmetry operation, so both outputs get the same line and no pointer
      // to the listing follows.
      for (int unit : {Listing_Unit, Summary_Unit})
        Put(unit, "(A,A,A,F8.3,A,F8.5,/)", "    Moment of ",
            ORBX_Kit::Padded_To_Width(m.Item, Moment_Restraint_Record::Item_Width), " is ",
            m.Target, " with standard error: ", m.Sigma);
    }
  }
}

// The constraints use nothing that the first call sets; the order only fixes the sequence in the
// output.
void Phase_Vectors_And_Constraints(Data_Model::Engine_Records& R, int phase) {
  Write_Propagation_Vectors(R, phase);
  Write_Soft_Constraints(R, phase);
}

void Phase_Vectors_And_Constraints(int phase) {
  Phase_Vectors_And_Constraints(Data_Model::Records(), phase);
}

}  // namespace Run_Setup
