// The form-factor lines of atoms of kind 4 and 5, and the lines of the
// scattering models that an atom's type names: the SASH record (a density
// of spherical-harmonic or orbital index terms in a local frame) and the
// multipole record (Slater exponents and the local frame of the atom).
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/run/reading_errors.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Reads the lines that describe how an atom scatters: pairs of a value line and a code line, then
// a SASH or multipole record if the atom's type names one, then betas. Read_Form_Factor_Lines
// leads, and the layout decides which of these parts may occur. The records sit in arrays shared
// by all atoms, with counters that only rise here, and an atom finds its record through the number
// put in its Spc.
constexpr int Index_Items = 3 * Max_SASH_Terms;

bool Read_SASH_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int atom) {
  Atom_Block_Records& blocks = Atom_Blocks(R);
  Atom_Param_Record& a = Atom(R, atom);
  if (blocks.SASH_Count >= Max_SASH_Records)
    return Fault_At_Line(" More than " + std::to_string(Max_SASH_Records) +
                         " SASH atoms in the control file; atom " + a.Atom_Label);
  // The new record's number, counted from 1, replaces the Spc read from the atom line. The limit
  // is tested first, so the number stays within the array.
  a.Spc = ++blocks.SASH_Count;
  SASH_Record& r = blocks.SASH[a.Spc];
  r = SASH_Record{};
  float f[9] = {};
  if (!lines.Numbers("4ifffffffff", r.Kind, r.N, f)) return false;
  // The frame is given column after column.
  float sum = 0.0f;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      // The second index moves slowest: f[1] goes to Frame(2,1) and f[3] to Frame(1,2).
      r.Frame(i, j) = f[3 * (j - 1) + (i - 1)];
      sum += std::fabs(r.Frame(i, j));
    }
  // The sum is cut to an integer, so a total below 1 counts as no frame given; nine blank fields
  // sum to 0 and give the identity.
  if (static_cast<int>(sum) == 0)
    for (int i = 1; i <= 3; ++i) r.Frame(i, i) = 1.0f;
  // Trimming and lower case let "KLJ" followed by a blank match "klj" below.
  r.Kind = ORBX_Text::Lower_Case_Copy(Trim_Right(r.Kind));
  const int per_term = r.Kind == "ylmp" ? 3 : r.Kind == "klj" ? 2 : 0;
  if (per_term == 0) return Fault({" Error in the type of SASH! allowed types: ylmp or klj ! "});
  if (r.N < 0 || r.N > Max_SASH_Terms)
    return Fault_At_Line(" Number of SASH terms outside 0.." + std::to_string(Max_SASH_Terms) +
                         " for atom " + a.Atom_Label);
  // The line is read for the largest possible number of indices whatever N is; those left out at
  // its end read as 0.
  int index[Index_Items] = {};
  if (!lines.Numbers(std::string(Index_Items, 'i'), index)) return false;
  // Terms are packed by their own length: the first index of term 2 is index[3] for ylmp but
  // index[2] for klj.
  for (int t = 1; t <= r.N; ++t)
    for (int i = 1; i <= per_term; ++i) r.Index(i, t) = index[per_term * (t - 1) + (i - 1)];
  return true;
}

bool Read_Multipole_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int atom) {
  Atom_Block_Records& blocks = Atom_Blocks(R);
  Atom_Param_Record& a = Atom(R, atom);
  if (blocks.Multipole_Count >= Max_Multipole_Records)
    return Fault_At_Line(" More than " + std::to_string(Max_Multipole_Records) +
                         " multipole atoms in the control file; atom " + a.Atom_Label);
  a.Spc = ++blocks.Multipole_Count;
  Multipole_Record& r = blocks.Multipole[a.Spc];
  r = Multipole_Record{};
  Slots<int, 6>& e = r.Exponents;
  if (!lines.Numbers("iiiiii", e[1], e[2], e[3], e[4], e[5], e[6])) return false;
  if (!lines.Numbers("ffff", r.Angle, r.Axis[1], r.Axis[2], r.Axis[3])) {
    // The frame may be given by two integers and four atom labels instead;
    // the first attempt's lines stay in the list in case that fails too.
    if (Run_Services::Error_Code() < 1) return false;
    Run_Services::Error_Code() = 0;
    // A copy is needed because Numbers_Of writes to the buffer this text comes from, and the text
    // is used again for Frame_Text.
    const std::string line = lines.Last_Numbers_Line();
    int ia = 0, ip = 0;
    std::string labels[4];
    if (!lines.Numbers_Of(line, "ii6666", ia, ip, labels)) return false;
    // The integers and labels just read serve only to check the layout; the record keeps the mode
    // -1 and the text of the line.
    r.Frame_Mode = -1;
    r.Frame_Text = Cut_Field(line, Multipole_Record::Frame_Text_Width);
  }
  // An axis of zero length has no direction, so (0,0,0) becomes (0,0,1).
  if (std::fabs(r.Axis[1]) + std::fabs(r.Axis[2]) + std::fabs(r.Axis[3]) <= 1e-7f) r.Axis[3] = 1.0f;
  return true;
}

}  // namespace

bool Is_Multipole_Type(std::string_view typ) {
  // Only the first four characters count, so a longer type that starts with "MULT" matches too.
  const std::string_view head = ORBX_Kit::Cut_To_Width(typ, 4);
  return head == "MULT" || head == "DIPO" || head == "QUAD" || head == "HXAP" || head == "DISP";
}

bool Read_Form_Factor_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int atom,
                            Atom_Layout layout) {
  Atom_Param_Record& a = Atom(R, atom);
  Slots<float, NAT_P>& v = a.Atom_Values;
  Slots<float, NAT_P>& c = a.Atom_Codes;
  const std::string_view head = ORBX_Kit::Cut_To_Width(a.Typ, 4);
  // Two pairs are the rule; only the nuclear-magnetic layout reads more, five for MULT and three
  // for HXAP.
  int pairs = 2;
  if (layout == Atom_Layout::Nuclear_Magnetic) {
    if (head == "MULT") pairs = 5;
    if (head == "HXAP") pairs = 3;
  }
  for (int p = 1; p <= pairs; ++p) {
    // Each pair fills seven slots from 19 on: pair 1 takes 19 to 25, pair 2 takes 26 to 32 and
    // pair 5 takes 47 to 53.
    const int s = 19 + 7 * (p - 1);
    if (!lines.Numbers("fffffff", v[s], v[s + 1], v[s + 2], v[s + 3], v[s + 4], v[s + 5],
                       v[s + 6]) ||
        !lines.Numbers("fffffff", c[s], c[s + 1], c[s + 2], c[s + 3], c[s + 4], c[s + 5], c[s + 6]))
      return false;
  }
  // These blocks must be read in the order of the file: SASH, multipole, then betas.
  if (layout != Atom_Layout::Per_Vector && a.Typ == "SASH" && !Read_SASH_Lines(R, lines, atom))
    return false;
  if (layout == Atom_Layout::Nuclear_Magnetic && Is_Multipole_Type(a.Typ) &&
      !Read_Multipole_Lines(R, lines, atom))
    return false;
  if (a.N_t == Atom_Kind::Form_Factor_Anisotropic && !Read_Beta_Lines(R, lines, atom))
    return false;
  return true;
}

}  // namespace Control_File
