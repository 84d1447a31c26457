// The atom lines of a rigid-group phase: each atom in the form its label
// gives it (head of a group, head without digits, further atom), with its
// internal coordinates by the group's kind.
#include <algorithm>
#include <array>
#include <cmath>

#include "control_file_writer_internal.h"
#include "engine/control_file/control_file.h"
#include "engine/data_model/atom_label_digits.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"

namespace Control_File::Writer {

namespace {

// Angle limits of a simulated-annealing run still held in radians are
// written in degrees once a group works in degrees.
void Mark_Angle_Limits(Context& c) {
  const Dynamic_Arrays& a = c.arrays;
  if (c.g().ICRYG != Data_Model::Run_Kind::Simulated_Annealing || !a.ILI.Allocated() ||
      !a.NAMPAR.Allocated() || !a.VL_Ch.Allocated())
    return;
  const int entries = std::min<long long>(c.g().NRELL, a.ILI.Size());
  for (int i = 1; i <= entries; ++i) {
    const int p = a.ILI(i);
    if (p < 1 || p > a.NAMPAR.Size() || !a.VL_Ch(i)) continue;
    const std::string_view name = a.NAMPAR(p).View();
    // The names as the run holds them: "PhiIn_<label>" and "?hRGB_<label>".
    if (name.starts_with("PhiIn") || (name.size() >= 5 && name.substr(1, 4) == "hRGB"))
      c.limit_in_degrees[static_cast<std::size_t>(i)] = true;
  }
}

}  // namespace

void Write_Rigid_Atoms(Context& c, int phase) {
  const Phase_Record& ph = c.ph(phase);
  const int first = Phase_Atom_Offset(c.r, phase) + 1;
  const int last = std::min(first - 1 + std::max(ph.Nat, 0), NATS);
  c.Line(
      "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  bool z_matrix = false;
  for (int n = first; n <= last; ++n)
    z_matrix = z_matrix || std::lround(std::fabs(c.atom(n).Atom_Values[6])) == 4;
  c.Line(z_matrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    "
                    "Connectiv DEG  KIND"
                  : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT  "
                    " DEG  KIND");
  bool angles = false;
  const std::array<float, 6> f = Coordinate_Factors(c, phase);
  for (int n = first; n <= last; ++n) {
    const Atom_Param_Record& a = c.atom(n);
    // The reader keeps the angles in degrees (it converts those a file
    // gives in radians); those the set-up turned into radians go back.
    auto v = Data_Model::Rigid_Values_In_File_Units(a);
    const auto& k = a.Atom_Codes;
    const int deg = a.Vek, kind = a.Mag;
    angles = angles || deg >= 1;
    const std::string label = Padded_To_Width(a.Atom_Label, Atom_Param_Record::Label_Width);
    const std::string type = Padded_To_Width(a.Typ, Atom_Param_Record::Typ_Width);
    const std::string comment(Trim_Right(a.Atom_Comment));
    if (Read_Flag_Digit(a.Atom_Label)) {
      // The origin of a group is its coordinate along a layer axis.
      for (int s = 1; s <= 5; ++s) v[11 + s] *= f[static_cast<std::size_t>(s)];
      // A kind outside 0-3 is written as kinds 0 and 3 are (angles in F9.3,
      // which keeps a blank before each), rather than left out, which would
      // leave the file one atom short.
      std::string_view format =
          "(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A,/,13X,8F9.2,/,4X,F9.5,2F9.3,3F9.5,2F9.3,2I6,/,4X,7F9.2)";
      if (deg < 1)
        format = "(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/ 4x,7f9.2)";
      else if (kind == 1)
        format = "(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A,/,13X,8F9.2,/,4X,6F9.5,2F9.3,2I6,/,4X,7F9.2)";
      else if (kind == 2)
        format =
            "(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A,/,13X,8F9.2,/,4X,F9.5,F9.3,4F9.5,2F9.3,2I6,/,4X,7F9.2)";
      c.Put_Commented(comment, format, label, type, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                      a.Spc, comment, k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], v[9], v[10],
                      v[11], v[12], v[13], v[14], v[15], v[16], deg, kind, k[9], k[10], k[11],
                      k[12], k[13], k[14], k[15]);
    } else if (No_Nonzero_Digit(a.Atom_Label)) {
      // A free atom: the reader takes its lines as a head's (slots 1-16 and
      // the codes of 1-15, its DEG and KIND always 0), so all of them are
      // written, P6 (negative: the atom is listed) and P15 (1: P9-P14 are
      // Uij still to be turned into betas) included, in the columns of the
      // heads.
      c.Put_Commented(comment, "(A,1X,A,2X,8F9.5,I3,2X,A)", label, type, v[1], v[2], v[3], v[4],
                      v[5], v[6], v[7], v[8], a.Spc, comment);
      c.Put("(13X,8F9.2,/,4X,8F9.5,/,4X,7F9.2)", k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8],
            v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], k[9], k[10], k[11], k[12],
            k[13], k[14], k[15]);
    } else {
      c.Put_Commented(comment, "(A,1X,A,2X,5F9.5,8X,3I4,7X,I3,2X,A)", label, type, v[1], v[2], v[3],
                      v[4], v[5], static_cast<int>(std::lround(v[6])),
                      static_cast<int>(std::lround(v[7])), static_cast<int>(std::lround(v[8])),
                      a.Spc, comment);
      std::string_view format = "(13X,5F9.2,/,4X,F9.5,2F9.3,/,4X,3F9.2)";
      if (deg < 1 || kind == 1)
        format = "(13X,5F9.2,/,4X,3F9.5,/,4X,3F9.2)";
      else if (kind == 2)
        format = "(13X,5F9.2,/,4X,F9.5,F9.3,F9.5,/,4X,3F9.2)";
      c.Put(format, k[1], k[2], k[3], k[4], k[5], v[9], v[10], v[11], k[9], k[10], k[11]);
    }
  }
  if (angles) Mark_Angle_Limits(c);
}

}  // namespace Control_File::Writer
