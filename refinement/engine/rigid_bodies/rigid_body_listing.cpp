// The listings of the rigid-body groups: the TLS block of a listed TLS
// group (its tensors, T in A^2, L in degrees^2, S in A degrees) and the
// principal axes of T and L.
#include <cmath>
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "rigid_bodies_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_vector_algebra.h"

namespace Rigid_Bodies {

namespace {

constexpr float Degrees_Squared = 3282.8064f;  // (180/pi)^2
constexpr float Degrees = 57.29578f;

void Put(int unit, const std::string& line) { File_Units::Write_Line(unit, line); }

// The eigenvalues and eigenvectors of the symmetric tensor t (11, 22, 33,
// 12, 13, 23) times `factor`, under `title`.
void Principal_Axes(const std::string& title, const std::string& label, int group,
                    const std::array<float, 6>& t, float factor, int u1, int u2, bool both) {
  namespace va = ORBX_Vector_Algebra;
  const va::Real_Matrix3 m{{{factor * t[0], factor * t[3], factor * t[4]},
                            {factor * t[3], factor * t[1], factor * t[5]},
                            {factor * t[4], factor * t[5], factor * t[2]}}};
  va::Real_Vector3 e{};
  va::Real_Matrix3 v{};
  va::Jacobi_Diagonalize3(m, e, v);
  std::string label2 = label.substr(0, std::min<std::size_t>(2, label.size()));
  label2.resize(2, ' ');
  std::vector<std::string> lines = {
      Format_IO::Write("(a,i2,3a)", title, group, "(", label2, ")"),
      "    Eigen Value ---->    Eigen vector(Orth. syst.)"};
  for (int i = 0; i < 3; ++i)
    lines.push_back(Format_IO::Write("(3x,f10.4,'   ----',3(1x,f10.5))", e[i], v[0][i], v[1][i],
                                     v[2][i]));
  for (const std::string& l : lines) {
    Put(u1, l);
    if (both) Put(u2, l);
  }
}

}  // namespace

void Write_TL_Diagonalisation(const std::string& label, const std::array<float, 6>& t_tensor,
                              const std::array<float, 6>& l_tensor, int group, int unit1,
                              int unit2, int key1, int key2) {
  const bool both = key1 == key2;
  if (both) {
    Put(unit2, "");
    Put(unit2, " => TL-tensors of RBG defined for the refined phase(s) below:");
    Put(unit2, "");
  }
  Principal_Axes(" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.", label, group,
                 t_tensor, 100.0f, unit1, unit2, both);
  Principal_Axes(" => Diagonalization of L-tensor(degrees**2) of RBG no.", label, group, l_tensor,
                 Degrees_Squared, unit1, unit2, both);
  if (both) Put(unit2, " ");
}

void Write_Tls_Block(const Group_Record& G, int group, const Mat3& W, int listing, int summary,
                     bool last_cycle) {
  const Real3 m = Times(W, G.Mass_Centre);
  Put(listing, Format_IO::Write("(a,a,3f6.3)", " ==> TLS option: coord. ", "of centre of mass:",
                                G.Centre[0] + m[0], G.Centre[1] + m[1], G.Centre[2] + m[2]));
  const auto& T = G.T;
  const auto& L = G.L;
  const auto& S = G.S;  // S11 S22 S33 S12 S13 S23 S21 S31 S32
  const float d = Degrees_Squared, s = Degrees;
  for (const std::string& l : Format_IO::Write_Records(
           "('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',"
           "2(f6.4,' '),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/"
           " '    |              ',(f6.4,' '),'|    |              ',(f6.2,' '),'|    |', "
           "3(f6.4,' '),'|')",
           T[0], T[3], T[4], d * L[0], d * L[3], d * L[4], s * S[0], s * S[3], s * S[4], T[1],
           T[5], d * L[1], d * L[5], s * S[6], s * S[1], s * S[5], T[2], d * L[2], s * S[7],
           s * S[8], s * S[2]))
    Put(listing, l);
  Write_TL_Diagonalisation(G.Label, T, L, group, listing, summary, last_cycle ? 1 : 0, 1);
}

void Write_Ort_File(const Data_Model::Pattern_Calculation& c, int phase, int natoms, int offset,
                    const std::string& code) {
  const Rigid_Body_Tables& tb = Tables();
  const Mat3& W = c.phases[phase].Phase_Cell.Orth_Cr_cel;
  std::vector<std::string> lines;
  for (int i = 1; i <= natoms; ++i) {
    const int a = offset + i;
    const Data_Model::Atom_Param_Record& at = c.atoms[a];
    const auto& v = at.Atom_Values;
    std::array<float, 6> beta{};
    if (tb.Group_Atom_Number[a] == 0) {
      beta = {v[9], v[10], v[11], v[12], v[13], v[14]};
    } else {
      Real3 r{};
      const int cg = Tls_Group_Of(a, r);
      if (cg == 0) continue;
      const Group_Record& T = tb.Groups[cg];
      const Mat3 B = Crystal_Tensor(W, Tls_Displacement(T.T, T.L, T.S, r));
      const float t = 19.739208802178716f;
      beta = {t * B[0][0], t * B[1][1], t * B[2][2], t * B[0][1], t * B[0][2], t * B[1][2]};
    }
    std::string species(Data_Model::Cut_Field(at.Typ, 2));
    species.resize(2, ' ');
    lines.push_back(Format_IO::Write("(a,a,i2,3f8.5)", "ATOM      ", species, i, v[1], v[2], v[3]));
    lines.push_back(Format_IO::Write("(a,a,i2,1x,6f8.5)", "BETA      ", species, i, beta[0],
                                     beta[1], beta[2], beta[3], beta[4], beta[5]));
  }
  const std::string name = code + std::to_string(phase) + ".ort";
  if (!File_Units::Write_Replacing(name, lines))
    Run_Services::Fatal_Stop(" => Error writing file: " + name + " " + File_Units::Last_Error());
}

}  // namespace Rigid_Bodies
