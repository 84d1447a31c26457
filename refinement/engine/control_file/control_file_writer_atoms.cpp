// The atom lines of a phase in the layouts the reader reads: nuclear atoms
// with their betas, form-factor and SASH lines and the symmetry modes of a
// mode phase; the general magnetic layout; the layout per propagation
// vector; and the nuclear-and-magnetic layout with moments, betas,
// multipoles and orbitals.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "control_file_writer_internal.h"
#include "engine/control_file/control_file.h"
#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"

namespace Control_File::Writer {

namespace {

std::string Label(const Atom_Param_Record& a) {
  return Padded_To_Width(a.Atom_Label, Atom_Param_Record::Label_Width);
}
std::string Type(const Atom_Param_Record& a) {
  return Padded_To_Width(a.Typ, Atom_Param_Record::Typ_Width);
}

// The atom's first write, its comment last.
template <class... A>
void Put_Atom(Context& c, const Atom_Param_Record& a, std::string_view format, const A&... items) {
  // The comment is handed over twice, on its own and as the last item of the write, so the format
  // of every caller has to end in a character field for it. The value line is the one line of an
  // atom that carries it; the code line below is written by the caller.
  const std::string comment(Trim_Right(a.Atom_Comment));
  c.Put_Commented(comment, format, items..., comment);
}

// Values of the slots, then their codes, in one write of `format`.
void Put_Slots(Context& c, const Atom_Param_Record& a, std::string_view format,
               const std::vector<int>& slots, std::string_view tag = {}) {
  // The values and codes of the slots go out as two runs of equal length, so the format needs as
  // many numeric fields before its "/" as there are slots, and as many after. Six betas, for
  // instance, fit "(6F10.5,A,/,6F10.2)"; with fewer fields in the first half, values would spill
  // onto the code line.
  std::vector<float> values, codes;
  for (int s : slots) {
    values.push_back(a.Atom_Values[s]);
    codes.push_back(a.Atom_Codes[s]);
  }
  // The tag takes an A field of its own between the two runs. Without a tag no item is passed for
  // it, so a format may have that field exactly when a tag is given.
  if (tag.empty())
    c.Put(format, values, codes);
  else
    c.Put(format, values, tag, codes);
}

// Slots 13 to 18 hold beta11, beta22, beta33, beta12, beta13 and beta23, in the order of the title
// lines. The layouts that write a full beta line share this list, so a change of order here
// changes all of them.
const std::vector<int>& Betas() {
  static const std::vector<int> slots{13, 14, 15, 16, 17, 18};
  return slots;
}

// Writes the next SASH record, not one looked up by atom: the counter in the context moves on by
// one at each call and the table counts from 1. Atoms must therefore be written in the order in
// which their records are stored, with one call for each atom that owns one. Once the table is
// used up, nothing is written.
void Write_SASH(Context& c) {
  if (c.sash_count >= Max_SASH_Records) return;
  const SASH_Record& s = c.r.Atom_Blocks.SASH[++c.sash_count];
  std::vector<float> frame(s.Frame.begin(), s.Frame.end());
  const int n = std::clamp(s.N, 0, Max_SASH_Terms);
  // The kind is read back from four columns ("klj " before its count).
  c.Put("(A,I3,9F8.4)", Padded_To_Width(s.Kind, SASH_Record::Kind_Width), s.N, frame);
  // The number within a term runs fastest, so the indices of one term stand together. Two "ylmp"
  // terms give Index(1,1), Index(2,1), Index(3,1), Index(1,2), Index(2,2), Index(3,2), which the
  // format prints as two groups of three. A "klj" term has two indices, and any other kind has no
  // index line.
  std::vector<int> index;
  if (s.Kind == "ylmp") {
    for (int t = 1; t <= n; ++t)
      for (int i = 1; i <= 3; ++i) index.push_back(s.Index(i, t));
    c.Put("(12(1X,3I3))", index);
  } else if (Trim_Right(s.Kind) == "klj") {
    for (int t = 1; t <= n; ++t)
      for (int i = 1; i <= 2; ++i) index.push_back(s.Index(i, t));
    // All twelve pairs on one record: the reader takes the indices from
    // one line, and a thirteenth-column wrap would be read as the next atom.
    c.Put("(12(2X,2I3))", index);
  }
}

// ---- nuclear layout -------------------------------------------------------------

void Write_Nuclear(Context& c, int phase, int first, int last) {
  const Phase_Record& ph = c.ph(phase);
  // The factors count from 1 like the atom's slots. Those of slots 4 and 5 stay 1, so multiplying
  // them leaves Biso and occupancy as they are.
  const std::array<float, 6> f = Coordinate_Factors(c, phase);
  c.Put("(A,A)", "!Atom   Typ       X        Y        Z     Biso",
        "       Occ     In Fin N_t Spc /Codes");
  if (ph.Aniso_Mode != 0)
    c.Put("(A,A)", "!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes");
  for (int n = first; n <= last; ++n) {
    const Atom_Param_Record& a = c.atom(n);
    const auto& v = a.Atom_Values;
    const auto& k = a.Atom_Codes;
    Put_Atom(c, a, "(a,1x,a,2x,4f9.5,f10.5,3i4,i5,2x,a)", Label(a), Type(a), v[1] * f[1],
             v[2] * f[2], v[3] * f[3], v[4] * f[4], v[5] * f[5], a.In, a.Fin, a.N_t, a.Spc);
    // Codes are written without the coordinate factors: a codeword is tied to the parameter and
    // does not change with the unit of the coordinate.
    c.Put("(13x,4f9.2,f10.2)", k[1], k[2], k[3], k[4], k[5]);
    // The reader takes betas for kinds 2 and 5 alone, form factors for 4
    // and 5 of either sign.
    if (a.N_t == Data_Model::Atom_Kind::Anisotropic) {
      Put_Slots(c, a, "(4X,5F9.5,F10.5,/,4X,5F9.2,F10.2)", Betas());
    } else if (std::abs(a.N_t) == Data_Model::Atom_Kind::Form_Factor ||
               std::abs(a.N_t) == Data_Model::Atom_Kind::Form_Factor_Anisotropic) {
      c.Line("! Form-factor refinable parameters");
      // The fourteen form-factor parameters go out as two groups of seven, slots 19 to 25 and 26
      // to 32, each a line of values followed by a line of codes.
      Put_Slots(c, a, "(7F10.4,/,7F10.2)", {19, 20, 21, 22, 23, 24, 25});
      Put_Slots(c, a, "(7F10.4,/,7F10.2)", {26, 27, 28, 29, 30, 31, 32});
      if (a.Typ == "SASH") Write_SASH(c);
      // The sign counts here, unlike in the test above: an atom of the negative kind gets its
      // form-factor lines but no beta lines.
      if (a.N_t == Data_Model::Atom_Kind::Form_Factor_Anisotropic)
        Put_Slots(c, a, "(4X,5F9.5,F10.5,A,/,4X,5F9.2,F10.2)", Betas(),
                  " <- Betas 11,22,33,12,13,21");
    }
  }
}

// The A_MODES line in a form the mode reader takes back: n alone when
// every amplitude is selected, -n when none is (for more than two
// amplitudes: the reader keeps a first value of at most 2 as the first
// flag), else the flags themselves when the first is within -2..2 (the
// reader keeps them as read), else the number of entries of a list of +k
// (selected) and -k (not selected).
void Write_Amplitude_Selection(Context& c, const Phase_Record& ph) {
  constexpr int Flags_On_Line = 100;
  // The amplitudes occupy the phase parameters from 98 on, so MPAR - 97 is the most a phase can
  // hold. Write_Modes uses the same bound for its amplitude lines, which keeps their number equal
  // to the count written here.
  const int n = std::clamp(ph.Num_Amplitudes, 0, MPAR - 97);
  const auto& f = ph.Amplitude_Flags;
  // Flags other than 0 and 1, such as the -1 of an unspecified amplitude, enter neither count, so
  // a single one of them rules out both short forms.
  int ones = 0, zeros = 0;
  for (int k = 1; k <= n; ++k) {
    ones += f[k] == 1;
    zeros += f[k] == 0;
  }
  // With five amplitudes all selected the line is "5 5": Select_Amplitudes finds its first integer
  // equal to the number of amplitudes and sets every flag to 1. With none selected the branch
  // below gives "5 -5", which sets them all to 0.
  if (n == 0 || (n > 2 && ones == n)) {
    c.Put("(A,I4,4X,I5)", "A_MODES ", n, n);
  } else if (n > 2 && zeros == n) {
    c.Put("(A,I4,4X,I5)", "A_MODES ", n, -n);
  } else if (std::abs(f[1]) <= 2 && n <= Flags_On_Line) {
    // The reader takes at most 100 integers after the number of amplitudes, so the flags can be
    // listed one by one up to that many; a longer set has to go through the list below.
    std::vector<int> flags(f.begin(), f.begin() + n);
    c.Put("(A,I4,4X,400I2)", "A_MODES ", n, flags);
  } else {
    // The first entry holds the place of the count, which is known after the loop. If amplitude 5
    // is selected, 7 is not, 9 is, and the others are -1, the list becomes 3, 5, -7, 9.
    // Select_Amplitudes then sets all flags to -1 and applies the three entries, so unspecified
    // amplitudes need no entry. The count takes one of the 100 places, leaving 99 for amplitudes.
    std::vector<int> list{0};
    for (int k = 1; k <= n && static_cast<int>(list.size()) < Flags_On_Line; ++k)
      if (f[k] == 1 || f[k] == 0) list.push_back(f[k] == 1 ? k : -k);
    list[0] = static_cast<int>(list.size()) - 1;
    c.Put("(A,I4,4X,100I5)", "A_MODES ", n, list);
  }
}

// The blocks follow the order of Read_Symmetry_Modes: number of vectors, vectors, selection,
// maximum amplitude, amplitudes. The number on the V_MODES line tells the reader how many vector
// lines to take, so it must agree with the size of Mode_Vectors, as it does after reading.
void Write_Modes(Context& c, int phase) {
  const Phase_Record& ph = c.ph(phase);
  c.Line("! Polarisation Vectors of Symmetry Modes for each atom ");
  c.Put("(A,I4)", "V_MODES ", ph.N_vector_modes);
  c.Line("! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
  for (const Mode_Vector_Record& m : ph.Mode_Vectors)
    c.Put("(I4,2(2X,A),2X,3F10.6,F12.6)", m.Nm,
          Padded_To_Width(m.Atm, Mode_Vector_Record::Atm_Width),
          Padded_To_Width(m.Irrep, Mode_Vector_Record::Irrep_Width), m.Vx, m.Vy, m.Vz, m.Coeff);
  c.Line("! Amplitudes of Symmetry Modes  ");
  Write_Amplitude_Selection(c, ph);
  // The line is left out when the phase had none. Read_Max_Amplitude then meets the first
  // amplitude line, puts it back and leaves the flag at 0, so the absence survives a round trip.
  if (ph.Max_Amplitude_Flag != 0) c.Put("(A,F9.4)", "Max_Amplitude ", ph.Max_Amplitude);
  // Amplitudes belong to the phase as a whole, but the reader stores their values and codes in the
  // record of pattern 1, so they are taken from there whatever patterns the phase contributes to.
  const Phase_Pattern_Record& pp = c.pp(phase, 1);
  for (int j = 1; j <= std::clamp(ph.Num_Amplitudes, 0, MPAR - 97); ++j)
    c.Put("(A,2F14.6)",
          "      " + Padded_To_Width(ph.Amplitude_Name[j], Phase_Record::Amplitude_Name_Width),
          pp.Phase_Values[Data_Model::Phase_Slot::Further(j)],
          pp.Phase_Codes[Data_Model::Phase_Slot::Further(j)]);
}

// ---- magnetic layouts -------------------------------------------------------------

void Write_General_Magnetic(Context& c, int phase, int first, int last) {
  const Phase_Record& ph = c.ph(phase);
  constexpr std::string_view Head = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  // The job, its sign, the symmetry input and the helix kind choose the column titles alone; the
  // atoms below are written from the same slots in the same formats in every case. The narrower
  // test of each sign comes first, since the plain test after it would match as well.
  std::string_view rest, second;
  if (ph.JBT == Data_Model::Phase_Job::Magnetic &&
      ph.Isy == Data_Model::Symmetry_Input::Basis_Functions) {
    rest = "   Biso    Occ      C1      C2      C3";
    second = "!     C4     C5     C6      C7      C8      C9      MagPh";
  } else if (ph.JBT == Data_Model::Phase_Job::Magnetic) {
    rest = "   Biso    Occ      Rx      Ry      Rz";
    second = "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh";
  } else if (ph.JBT == -Data_Model::Phase_Job::Magnetic &&
             ph.Hel == Data_Model::Helix_Kind::Real_Space) {
    rest = "   Biso    Occ      Mr       Mi     Chi";
    second = "!   Phi    Theta  unused  beta11  beta22  beta33    MagPh";
  } else if (ph.JBT == -Data_Model::Phase_Job::Magnetic) {
    rest = "   Biso    Occ      Rm      Rphi  Rtheta";
    second = "!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh";
  } else {
    rest = "   Biso    Occ      Mom     Phic   Phase";
    second = "!   Phi & Theta  of Cone-axis + unused params";
  }
  c.Put("(A,A)", Head, rest);
  c.Line(second);
  const std::array<float, 6> f = Coordinate_Factors(c, phase);
  for (int n = first; n <= last; ++n) {
    const Atom_Param_Record& a = c.atom(n);
    const auto& v = a.Atom_Values;
    const auto& k = a.Atom_Codes;
    Put_Atom(c, a, "(a,1x,a,i3,1x,i2,1x,4f8.5,f9.5,3f8.3,2x,a)", Label(a), Type(a), a.Mag, a.Vek,
             v[1] * f[1], v[2] * f[2], v[3] * f[3], v[4] * f[4], v[5] * f[5], v[6], v[7], v[8]);
    c.Put("(tr18,4f8.2,f9.2,3f8.2)", k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8]);
    // Slot 12, the magnetic phase, is written last, after slots 13 to 15, to stand under the MagPh
    // title at the end of the line. The code line below has to keep this order, or codewords would
    // move to other parameters.
    c.Put("(tr2,6f8.3,f9.5)", v[9], v[10], v[11], v[13], v[14], v[15], v[12]);
    c.Put("(tr2,6f8.2,f9.2)", k[9], k[10], k[11], k[13], k[14], k[15], k[12]);
  }
}

void Write_Per_Vector(Context& c, int phase, int first, int last) {
  const Phase_Record& ph = c.ph(phase);
  c.Put("(A,A,A,/,A)", "!Atom   Typ    Mag Vek      X         Y    ",
        "     Z       Biso      Occ    N_type", " Nki", "!Line below:Codes");
  if (ph.JBT < 0)
    c.Put("(A,A,A,/,A)", "!       Rm      Rphi   Rtheta        Im   ",
          "    Rphi     Rtheta      MagPh", "  Dep  Dvek", "!Line below:Codes");
  else
    c.Put("(A,A,A,/,A)", "!       Rx       Ry        Rz        Ix   ",
          "     Iy        Iz      MagPh", "  Dep  Dvek", "!Line below:Codes ");
  c.Put("(A,A)", "!      beta11   beta22   beta33   beta12",
        "   beta13   beta23  /Line below:Codes");
  const std::array<float, 6> f = Coordinate_Factors(c, phase);
  for (int n = first; n <= last; ++n) {
    const Atom_Param_Record& a = c.atom(n);
    const auto& v = a.Atom_Values;
    const auto& k = a.Atom_Codes;
    // The last integer is Nki, the number of dependent lines that follow. Write_Nuclear_Magnetic
    // has the same format but puts Spc in that place, so the two lines look alike and mean
    // different things.
    Put_Atom(c, a, "(A,1X,A,3X,I4,1X,I2,1X,5F10.5,2I5,2X,A)", Label(a), Type(a), a.Mag, a.Vek,
             v[1] * f[1], v[2] * f[2], v[3] * f[3], v[4] * f[4], v[5] * f[5], a.N_t, a.Nki);
    c.Put("(22X,5F10.2)", k[1], k[2], k[3], k[4], k[5]);
    // The lines of each kind as the reader takes them: form factors (and
    // betas for 5) for 4 and 5, betas for 2, nothing for 0, moments else.
    switch (a.N_t) {
      case Data_Model::Atom_Kind::Form_Factor:
      case Data_Model::Atom_Kind::Form_Factor_Anisotropic:
        Put_Slots(c, a, "(7F10.4,/,7F10.2)", {19, 20, 21, 22, 23, 24, 25});
        Put_Slots(c, a, "(7F10.4,/,7F10.2)", {26, 27, 28, 29, 30, 31, 32});
        if (a.N_t == Data_Model::Atom_Kind::Form_Factor_Anisotropic)
          Put_Slots(c, a, "(6F10.5,A,/,6F10.2)", Betas(), " <-Betas");
        break;
      case Data_Model::Atom_Kind::Isotropic:
        break;
      case Data_Model::Atom_Kind::Anisotropic:
        Put_Slots(c, a, "(6F10.5,A,/,6F10.2)", Betas(), " <-Betas");
        break;
      // Every kind not named above ends here, negative ones included, and gets the magnetic
      // parameters of slots 6 to 12.
      default:
        Put_Slots(c, a, "(7F10.5,A,/,7F10.2)", {6, 7, 8, 9, 10, 11, 12}, " <-MagPar");
        break;
    }
    for (int j = 1; j <= std::clamp(a.Nki, 0, Max_K_Lines); ++j) {
      const int s = 7 * j + 12;
      c.Put("(7F10.5,2I5,A)", v[s], v[s + 1], v[s + 2], v[s + 3], v[s + 4], v[s + 5], v[s + 6],
            a.K_Line_Mag[j], a.K_Line_Vek[j], " <-DepPar");
      c.Put("(7F10.2)", k[s], k[s + 1], k[s + 2], k[s + 3], k[s + 4], k[s + 5], k[s + 6]);
    }
  }
}

// ---- nuclear and magnetic layout --------------------------------------------------

// The reader takes every form-factor pair as seven values and every
// exponent line as six integers: a shorter pair or line of the layout is
// written whole when what it leaves out is not zero.
constexpr int Pair_Width = 7;
constexpr int Exponent_Width = 6;

void Pair(Context& c, const Atom_Param_Record& a, int first, int count, std::string_view tag = {}) {
  // Looks through the slots the short form would drop and widens the pair to seven at the first
  // value or code that is not zero, which also ends the loop. Pair(c, a, 47, 4) normally writes
  // slots 47 to 50; a code in slot 52 makes it write 47 to 53. A pair of seven skips the search.
  for (int s = first + count; s < first + Pair_Width && count < Pair_Width; ++s)
    if (a.Atom_Values[s] != 0.0f || a.Atom_Codes[s] != 0.0f) count = Pair_Width;
  std::vector<float> values, codes;
  for (int s = first; s < first + count; ++s) {
    values.push_back(a.Atom_Values[s]);
    codes.push_back(a.Atom_Codes[s]);
  }
  // The count is put into both halves of the format, so values and codes stay in step: a count of
  // 4 gives "(4F10.5,/,4F10.2)".
  const std::string n = std::to_string(count);
  if (tag.empty())
    c.Put("(" + n + "F10.5,/," + n + "F10.2)", values, codes);
  else
    c.Put("(" + n + "F10.5,A,/," + n + "F10.2)", values, tag, codes);
}

void Write_Multipole_Frame(Context& c, const Multipole_Record& m) {
  // A frame defined through atoms is kept as text and goes out as it stands; otherwise the
  // rotation is written from its numbers, the angle and then the three components of the axis.
  if (m.Frame_Mode != 0) {
    c.Line("! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
    c.Line(Trim_Right(m.Frame_Text));
  } else {
    c.Line("! Angle and axis of rotation matrix to local orthogonal frame");
    c.Put("(F8.4,2X,3F8.4)", m.Angle, m.Axis[1], m.Axis[2], m.Axis[3]);
  }
}

// Writes, in this order, the parameter pairs, the exponents, the local frame, the SASH record and
// the betas. The type of the atom decides how many pairs there are and their titles. Pairs begin
// at slot 19 and each next one seven slots further, even where fewer than seven values are shown:
// MULT reaches slot 50 with its fifth pair, begun at 47.
void Write_Form_Factor_Block(Context& c, const Atom_Param_Record& a) {
  const std::string_view t = ORBX_Kit::Cut_To_Width(a.Typ, 4);
  const bool multipole = Is_Multipole_Type(t);
  // Stays null for a type without a multipole record, or when the table is used up. As with the
  // SASH records, the counter in the context pairs atoms with records by order of writing, so each
  // atom of such a type must pass here once.
  const Multipole_Record* m = nullptr;
  if (multipole && c.multipole_count < Max_Multipole_Records)
    m = &c.r.Atom_Blocks.Multipole[++c.multipole_count];
  const auto exponents = [&](int count, std::string_view label) {
    c.Line(label);
    // Extends a short exponent line to all six when one of those left out is not zero: with a
    // count of 2 and a non-zero fifth exponent, six integers are written. Without a record the
    // loop does not run, and the line holds zeros in the short form.
    for (int k = count + 1; m && k <= Exponent_Width; ++k)
      if (m->Exponents[k] != 0) count = Exponent_Width;
    std::vector<int> e;
    for (int k = 1; k <= count; ++k) e.push_back(m ? m->Exponents[k] : 0);
    c.Put("(" + std::to_string(count) + "I3)", e);
  };
  if (t == "MULT") {
    c.Line("!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ");
    Pair(c, a, 19, 7, " <-Multipole");
    c.Line("!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ");
    Pair(c, a, 26, 7);
    c.Line("!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ");
    Pair(c, a, 33, 7);
    c.Line("!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ");
    Pair(c, a, 40, 7);
    c.Line("!   A(42+)    A(43+)    A(44+)    Zed(4)");
    Pair(c, a, 47, 4);
    exponents(6, "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):");
  } else if (t == "DIPO") {
    c.Line("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff");
    Pair(c, a, 19, 7, " <- p-orbital");
    Pair(c, a, 26, 7);
    exponents(2, "! Exponent(n) & Radial Model :");
  } else if (t == "QUAD") {
    c.Line("!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)");
    Pair(c, a, 19, 7, " <- d-orbital");
    c.Line("! Phi(21-)    A(20+)  Phi(20+)      Zeff");
    Pair(c, a, 26, 4);
    exponents(2, "! Exponent(n) & Radial Model :");
  } else if (t == "HXAP") {
    c.Line("!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)");
    Pair(c, a, 19, 7, " <- f-orbital");
    c.Line("! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)");
    Pair(c, a, 26, 7);
    c.Line("!     Zeff");
    Pair(c, a, 33, 1);
    exponents(2, "! Exponent(n) & Radial Model :");
  } else if (t == "DISP") {
    c.Line("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ");
    Pair(c, a, 19, 7, " <- sp-hybrid orbital");
    c.Line("! Phi(00+)   Zeff(p)   Zeff(s)");
    Pair(c, a, 26, 3);
    exponents(3, "! Exponents(np, ns) & Radial Model :");
  } else {
    Pair(c, a, 19, 7, " <-FormFactor");
    Pair(c, a, 26, 7);
  }
  if (m) Write_Multipole_Frame(c, *m);
  if (a.Typ == "SASH") Write_SASH(c);
  if (a.N_t == Data_Model::Atom_Kind::Form_Factor_Anisotropic) {
    c.Line("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
    Put_Slots(c, a, "(6F10.5,A,/,6F10.2)", Betas(), " <-Betas");
  }
}

void Write_Nuclear_Magnetic(Context& c, int phase, int first, int last) {
  const Phase_Record& ph = c.ph(phase);
  c.Put("(A,A)", "!Atom   Typ    Mag Vek      X         Y    ",
        "     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
  if (ph.JBT < 0 && ph.Hel == Data_Model::Helix_Kind::Real_Space)
    c.Put("(A,A)", "!       Mr       Mi        Chi        Phi   ",
          "   Theta   unused      MagPh  / Line below:Codes");
  else if (ph.JBT < 0)
    c.Put("(A,A)", "!       Rm      Rphi   Rtheta        Im   ",
          "    Rphi     Rtheta      MagPh  / Line below:Codes");
  else if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions)
    c.Put("(A,A)", "!       C1       C2        C3        C4   ",
          "     C5        C6      MagPh  / Line below:Codes");
  else
    c.Put("(A,A)", "!       Rx       Ry        Rz        Ix   ",
          "     Iy        Iz      MagPh  / Line below:Codes");
  c.Put("(A,A)", "!      beta11   beta22   beta33   beta12",
        "   beta13   beta23  / Line below:Codes");
  const std::array<float, 6> f = Coordinate_Factors(c, phase);
  for (int n = first; n <= last; ++n) {
    const Atom_Param_Record& a = c.atom(n);
    const auto& v = a.Atom_Values;
    const auto& k = a.Atom_Codes;
    Put_Atom(c, a, "(A,1X,A,3X,I4,1X,I2,1X,5F10.5,2I5,2X,A)", Label(a), Type(a), a.Mag, a.Vek,
             v[1] * f[1], v[2] * f[2], v[3] * f[3], v[4] * f[4], v[5] * f[5], a.N_t, a.Spc);
    c.Put("(22X,5F10.2)", k[1], k[2], k[3], k[4], k[5]);
    // The kind alone decides which blocks follow the two coordinate lines. A kind without a case,
    // such as an isotropic atom, has none, so no moment line may be added for it here.
    switch (a.N_t) {
      case Data_Model::Atom_Kind::Moment:
      case Data_Model::Atom_Kind::Moment_Anisotropic:
        Put_Slots(c, a, "(2X,7F10.5,A,/,2X,7F10.2)", {6, 7, 8, 9, 10, 11, 12}, " <-MagPar");
        if (a.N_t == Data_Model::Atom_Kind::Moment_Anisotropic)
          Put_Slots(c, a, "(2X,6F10.5,A,/,2X,6F10.2)", Betas(), " <-Betas");
        break;
      case Data_Model::Atom_Kind::Anisotropic:
        Put_Slots(c, a, "(2X,6F10.5,A,/,2X,6F10.2)", Betas(), " <-Betas");
        break;
      case Data_Model::Atom_Kind::Form_Factor:
      case Data_Model::Atom_Kind::Form_Factor_Anisotropic:
        Write_Form_Factor_Block(c, a);
        break;
      default:
        break;
    }
  }
}

}  // namespace

// Gives the factors that turn stored coordinates into written ones, indexed from 1 with element 0
// unused. All are 1 unless the phase keeps its layer axis in fractions; then that axis gets the
// cell length, so a stored 0.25 with a length of 40 is written as 10. The length has to be the one
// the reader divides by, or the atoms would shift on the next run.
std::array<float, 6> Coordinate_Factors(const Context& c, int phase) {
  std::array<float, 6> f{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  const Phase_Record& ph = c.ph(phase);
  const int axis = ph.Layer_Axis;
  if (!ph.Layer_In_Fractions || axis < 1 || axis > 3) return f;
  // The reader takes the length of the cell of the first pattern the phase
  // contributes to; the run's cell of the phase stands for it otherwise.
  float length = ph.Phase_Cell.lengths[static_cast<std::size_t>(axis - 1)];
  // The search stops at the first pattern the phase contributes to, even when its cell constant is
  // not positive; in that case the length of the phase's own cell stays in use.
  for (int p = 1; p <= c.npatt; ++p) {
    const Phase_Pattern_Record& pp = c.pp(phase, p);
    if (pp.Phase_Contributes == 0) continue;
    if (pp.Cell_Constants[axis] > 0.0f) length = pp.Cell_Constants[axis];
    break;
  }
  f[static_cast<std::size_t>(axis)] = length;
  return f;
}

void Write_Atoms(Context& c, int phase) {
  const Phase_Record& ph = c.ph(phase);
  const int jbt = std::abs(ph.JBT);
  // Atoms of all phases share one global numbering from 1, and first and last bound this phase's
  // part of it, both included. The end is held to NATS, the size of the atom table.
  const int first = Phase_Atom_Offset(c.r, phase) + 1;
  const int last = std::min(first - 1 + std::max(ph.Nat, 0), NATS);
  // The reader reads no atom lines of a phase whose reflections come from
  // a file (|Jbt| 3).
  if (!Reads_Atom_Block(ph)) return;
  // A phase without atoms gets no title lines either, but control still reaches the test after
  // this chain, so a mode phase writes its mode block even with no atoms.
  if (ph.Nat == 0) {
  } else if (jbt == Data_Model::Phase_Job::Crystal_Structure ||
             jbt == Data_Model::Phase_Job::Profile_Matching_Scale ||
             jbt == Data_Model::Phase_Job::Symmetry_Modes) {
    Write_Nuclear(c, phase, first, last);
  } else if (jbt == Data_Model::Phase_Job::Rigid_Body) {
    Write_Rigid_Atoms(c, phase);
  } else if (jbt == Data_Model::Phase_Job::Nuclear_Magnetic) {
    Write_Nuclear_Magnetic(c, phase, first, last);
  } else if (jbt == Data_Model::Phase_Job::Displacement_Modes) {
    Write_Per_Vector(c, phase, first, last);
  } else {
    Write_General_Magnetic(c, phase, first, last);
  }
  // The modes come after the nuclear atom lines of the same phase. A phase that reads no atom
  // block has already returned above and writes no modes.
  if (jbt == Data_Model::Phase_Job::Symmetry_Modes) Write_Modes(c, phase);
}

}  // namespace Control_File::Writer
