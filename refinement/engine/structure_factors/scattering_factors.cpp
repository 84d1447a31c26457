// The chemical species of each pattern: scattering lengths, X-ray and
// electron coefficients with the anomalous terms, magnetic form factors,
// and the species of shaped objects and refinable form-factor models.
#include <algorithm>
#include <cctype>
#include <string>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "scattering_tables/orbx_element_data.h"
#include "structure_factors_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Structure_Factors {

namespace ed = ORBX_Element_Data;
using Data_Model::N_SPE;
using Data_Model::Species_Table_Record;

void List_Line(std::string_view line) {
  File_Units::Write_Line(Run_Services::Run_File_Unit(2), line);
}

// Callers have no fallback after this call: Create would go on to raise the count past N_SPE, and
// Xray_Scattering_Lookup to read table row -1. The final stop must therefore not return.
void Species_Failure(std::string_view line, std::string_view box, bool listed) {
  if (listed) List_Line(line);
  Run_Services::Observer().Screen(line.substr(0, std::min<std::size_t>(80, line.size())));
  Run_Services::Fatal_Stop(box);
}

bool Atom_Derivatives_Wanted(const Data_Model::Pattern_Calculation& c, int phase) {
  return c.global.NREF_Count != 0 && Data_Model::Least_Squares_Run(c.global.ICRYG) &&
         !c.phases[phase].Atoms_Fixed;
}

// s2 is already squared, and only the table lookup takes its root. A tabulated species returns
// before the job type is looked at, with its real part added and no Mott-Bethe conversion, while
// an analytic one is converted for electrons and gets no real part here.
float Species_Scattering_Factor(const Data_Model::Pattern_Calculation& c, int phase, int species,
                                float s2) {
  const Data_Model::Species_Table_Record& sp = c.pattern.Species;
  if (sp.Tabulated(c.pattern.NSCAT, species)) {
    float value = 1.0f;
    Form_Factor_Table_Value(sp, 2000.0f * std::sqrt(s2), species, value);
    return value + sp.Real_Part[species];
  }
  const float f = Analytic_Form_Factor(sp, species, s2);
  return std::abs(c.phase_patterns[phase].Jtyp) == Data_Model::Job_Type::Electron
             ? Mott_Bethe(sp, species, f, s2)
             : f;
}

// The position counts from 1 so that 0 can mean no object. The order of Object_Kind_Codes matters:
// callers treat positions 1 to 8 as shaped objects and 9 upwards as form-factor models, with
// position minus 9 as the order of an orbital.
int Object_Kind_Position(std::string_view type) {
  const std::string t = Field4(type);
  for (std::size_t j = 0; j < Object_Kind_Codes.size(); ++j)
    if (t == Object_Kind_Codes[j]) return static_cast<int>(j) + 1;
  return 0;
}

// Returned by reference because the branches below assign through it. A positive number is the
// slot of an ordinary atom; a negative one marks an object or model site, whose associated species
// is in the slot of the same number without the sign.
int& Atom_Species_Number(Data_Model::Engine_Records& R, int p, int a) {
  return Data_Model::Atom(R, a).Atom_Species_Index(1, p);
}
// Kept apart from the number above so that an atom of a phase with nuclear and magnetic scattering
// can point to two slots of the same table.
int& Atom_Magnetic_Species_Number(Data_Model::Engine_Records& R, int p, int a) {
  return Data_Model::Atom(R, a).Atom_Species_Index(2, p);
}
int& Atom_Species_Number(int p, int a) { return Atom_Species_Number(Data_Model::Records(), p, a); }
int& Atom_Magnetic_Species_Number(int p, int a) {
  return Atom_Magnetic_Species_Number(Data_Model::Records(), p, a);
}

namespace {

std::string Upper(std::string s) {
  // The cast matters where char is signed: toupper has undefined behaviour for negative values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// Leading blanks removed, blank-padded to 4.
std::string Normalised(std::string_view s) {
  // A field of blanks has no first character to cut from, and substr at npos would throw, so it is
  // passed on as an empty view.
  const std::size_t k = s.find_first_not_of(' ');
  return Field4(k == std::string_view::npos ? std::string_view{} : s.substr(k));
}
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Characters 2-3 of a magnetic form-factor code and two blanks, a digit in
// the second place blanked ("MFE3" gives "FE", "MV4" gives "V").
std::string Element_Of_Magnetic_Code(const std::string& code4) {
  std::string k = code4.substr(1, 2) + "  ";
  if (Is_Digit(k[1])) k[1] = ' ';
  return k;
}

// The listing of one phase's species in one pattern.
class Species_Builder {
 public:
  // Phase 1 starts the pattern's table afresh and later phases go on from the stored count, so
  // they share species already listed. Phases must therefore be handled in order, with Store
  // called after each.
  Species_Builder(Data_Model::Engine_Records& R, int pattern, int phase, int additional)
      : R_(R), p_(pattern), sp_(Data_Model::Pattern(R, pattern).Species), additional_(additional) {
    count_ = phase == 1 ? 0 : sp_.Count;
  }

  // The label is four characters without a terminator and is compared blanks included, so a key
  // must be padded to four characters to match.
  std::string Label(int i) const { return std::string(sp_.Label[i].chars.data(), 4); }
  // The slot whose label equals key (count raised to the additional
  // factors first), 0 when none.
  int Find(const std::string& key) {
    // Raising the count here makes the additional factors, which occupy the first slots, both
    // searchable and protected. With phase 1 and two additional factors the count goes from 0 to
    // 2, and the next Create returns 3. Each branch therefore has to call Find before its first
    // Create.
    count_ = std::max(count_, additional_);
    for (int i = 1; i <= count_; ++i)
      if (Label(i) == key) return i;
    return 0;
  }
  // Slots count from 1. The new slot is not cleared and may hold values from an earlier listing,
  // so the caller has to set the label and the values it relies on.
  int Create() {
    if (count_ + 1 > N_SPE)
      Species_Failure(Format_IO::Write("(a,i2)", " => Maximum number of chemical species: ", N_SPE),
                      " Too many chemical species", false);
    ++count_;
    return count_;
  }
  void Clear_Coefficients(int i) {
    for (int k = 1; k <= Data_Model::N_FORM; ++k) sp_.Coefficients(k, i) = 0.0f;
  }
  // Coefficients 1-9 (a1, b1, ..., c), f(0) and Z of X-ray table row `row`.
  void Set_Xray(int i, int row) {
    const ed::Xray_Formfactor_Record& x = ed::Xray_Formfactor_Table[row - 1];
    // The pairs interleave: k = 0 fills slots 1 and 2, k = 3 fills slots 7 and 8, which leaves
    // slot 9 for the constant.
    for (int k = 0; k < 4; ++k) {
      sp_.Coefficients(2 * k + 1, i) = x.A[k];
      sp_.Coefficients(2 * k + 2, i) = x.B[k];
    }
    sp_.Coefficients(9, i) = x.C;
    // At s = 0 each exponential is one, so f(0) is the plain sum of the amplitudes and the
    // constant.
    sp_.Coefficients(Data_Model::Coef_F0_Slot, i) = x.A[0] + x.A[1] + x.A[2] + x.A[3] + x.C;
    sp_.Coefficients(Data_Model::Coef_Z_Slot, i) = static_cast<float>(x.Z);
    sp_.Label[i].Set(x.Label);
  }
  void Set_Anomalous(int i, int z, int column) {
    // Zeroing first means the early return below leaves defined values in a slot that may have
    // been used before.
    sp_.Real_Part[i] = 0.0f;
    sp_.Imag_Part[i] = 0.0f;
    if (column < 1 || column > 5 || z < 1 || z > static_cast<int>(ed::Anomalous_Table.size()))
      return;  // an X-ray phase in a neutron pattern: no anomalous terms
    sp_.Real_Part[i] = ed::Anomalous_Table[z - 1].Fprime[column - 1];
    sp_.Imag_Part[i] = ed::Anomalous_Table[z - 1].Fdprime[column - 1];
  }
  // The 13 values of an X-ray species line.
  std::string Xray_Line(const std::string& label, int i) const {
    // The order must match the heading Xray_Branch writes: the nine coefficients, f(0), Z, then
    // the two anomalous terms.
    std::array<float, 13> v{};
    for (int k = 1; k <= 11; ++k) v[k - 1] = sp_.Coefficients(k, i);
    v[11] = sp_.Real_Part[i];
    v[12] = sp_.Imag_Part[i];
    return Format_IO::Write("(1x,a4,1x,13f9.4)", Upper(label), v);
  }
  // The argument first picks one block of seven coefficients: 1 for <j0>, 8 for <j2>, 15 for <j4>.
  std::string Seven_Line(const std::string& label, std::string_view tag, int i, int first) const {
    std::array<float, 7> v{};
    for (int k = 0; k < 7; ++k) v[k] = sp_.Coefficients(first + k, i);
    return Format_IO::Write("(1x,a4,1x,a,7f9.4)", label, tag, v);
  }
  // Slots are written straight into the pattern's record, but its count changes only here. Without
  // this call the next phase would start from the old count and overwrite the new species.
  void Store() { sp_.Count = count_; }

  Data_Model::Engine_Records& R_;
  int p_;
  Species_Table_Record& sp_;
  int additional_;
  int count_ = 0;
};

// The element of an object site's atom label: its first two characters, a
// digit in the second place blanked, upper case, blank-padded to 4.
std::string Neutron_Object_Element(const std::string& atom_label) {
  // Padding first guarantees two characters to test, even for a one-letter label. "Fe1" gives "FE"
  // and "V4" gives "V", each followed by blanks.
  std::string e = Field4(atom_label).substr(0, 2);
  if (Is_Digit(e[1])) e[1] = ' ';
  return Upper(e) + "  ";
}

// The Element_Table row whose symbol equals the first two characters of
// key in upper case, 0 when none.
int Element_Row(const std::string& key) {
  // Only two characters count, so "Fe3+" finds the row of "FE". A one-letter symbol needs its
  // trailing blank in the key.
  const std::string symbol = Upper(key.substr(0, 2));
  for (std::size_t r = 0; r < ed::Element_Table.size(); ++r)
    if (ed::Element_Table[r].Symbol == symbol) return static_cast<int>(r) + 1;
  return 0;
}

// Gives the site a species from the element in its atom label, since its type holds the object
// code. Unlike an ordinary atom, a site with an unknown element does not stop the run: it gets a
// slot with zero scattering length.
void Neutron_Object_Site(Species_Builder& b, int phase, int a, int j) {
  Data_Model::Atom_Param_Record& atom = Data_Model::Atom(b.R_, a);
  Data_Model::Phase(b.R_, phase).Object_Site_Count += 1;
  const std::string element = Neutron_Object_Element(atom.Atom_Label);
  int slot = b.Find(element);
  bool found = slot != 0;
  if (slot != 0) {
    // The minus sign tells an object site from an ordinary atom that may share this slot.
    Atom_Species_Number(b.R_, b.p_, a) = -slot;
  } else {
    slot = b.Create();
    b.Clear_Coefficients(slot);
    b.sp_.Imag_Part[slot] = 0.0f;
    const int row = Element_Row(element);
    found = row != 0;
    b.sp_.Real_Part[slot] = found ? ed::Element_Table[row - 1].Fermi_Length : 0.0f;
    b.sp_.Label[slot].Set(found ? ed::Element_Table[row - 1].Symbol : "");
    Atom_Species_Number(b.R_, b.p_, a) = -slot;
  }
  // Positions above 8 are the refinable models. The distinction changes only the wording of the
  // listing, not the stored values.
  const bool model = j > 8;
  List_Line(Format_IO::Write(
      "(1x,a6,3x,a4,1x,a)",
      Data_Model::Padded_To_Width(atom.Atom_Label, Data_Model::Atom_Param_Record::Label_Width),
      Field4(atom.Typ),
      model ? "  User-supplied Refinable Magnetic Form-factor  "
            : "  Form-factor of an user-supplied object"));
  // For an unknown element the listing names the site but gives no length, so the zero stored
  // above does not appear there.
  if (found)
    List_Line(Format_IO::Write("(a,a4,1x,f9.4)",
                               model ? " => Associated Fermi length: "
                                     : " => Fermi length of the Chemical Species of the object: ",
                               element, b.sp_.Real_Part[slot]));
}

// Each atom is tried as a listed species, then as an object, then as an element, and the run stops
// if all three fail. The atoms of the phase are first + 1 to first + nat.
void Neutron_Branch(Species_Builder& b, int phase, int first, int nat) {
  const int jbt = std::abs(Data_Model::Phase(b.R_, phase).JBT);
  List_Line(" => Scattering lengths:");
  List_Line("");
  for (int a = first + 1; a <= first + nat; ++a) {
    const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(b.R_, a);
    const std::string typ = Field4(atom.Typ);
    std::string key = Normalised(atom.Typ);
    // In a phase with both kinds of scattering, the type of an atom with a moment is a magnetic
    // code. Its nuclear length needs the element inside it, so "MFE3" is looked up as "FE".
    if ((jbt == Data_Model::Phase_Job::Nuclear_Magnetic ||
         jbt == Data_Model::Phase_Job::Displacement_Modes) &&
        Data_Model::Moment_Kind(atom.N_t))
      key = Element_Of_Magnetic_Code(typ);
    // A species is listed once, for the first atom that has it; later atoms take over its slot
    // without a new line.
    if (const int i = b.Find(key); i != 0) {
      Atom_Species_Number(b.R_, b.p_, a) = i;
      continue;
    }
    // The object codes come before the element symbols: "PARA" would
    // otherwise be taken for protactinium.
    if (const int j = Object_Kind_Position(typ); j != 0) {
      Neutron_Object_Site(b, phase, a, j);
      continue;
    }
    if (const int row = Element_Row(key); row != 0) {
      const int i = b.Create();
      // The label keeps the case of the atom's type while Element_Row ignores case, so "Fe" and
      // "FE" get two slots with the same length.
      b.sp_.Label[i].Set(key);
      b.sp_.Real_Part[i] = ed::Element_Table[row - 1].Fermi_Length;
      Atom_Species_Number(b.R_, b.p_, a) = i;
      List_Line(Format_IO::Write("(1x,a4,1x,f8.4)", key, b.sp_.Real_Part[i]));
      continue;
    }
    Species_Failure(" => scattering length NOT FOUND for *" + key + "*",
                    " Some scattering length NOT FOUND");
  }
}

// An orbital atom of order l ("DIPO", "QUAD", "HXAP" for l = 1, 2, 3; the
// hybrid and the multipole model have no tabulated option) whose radial
// model is 0..l.
bool Tabulated_Orbital(Data_Model::Engine_Records& R, const Data_Model::Atom_Param_Record& atom,
                       int l) {
  // An atom without a valid multipole record counts as not tabulated, and the test of Spc has to
  // come before it is used as an index.
  const Data_Model::Atom_Block_Records& blocks = Data_Model::Atom_Blocks(R);
  if (l > 3 || atom.Spc < 1 || atom.Spc > blocks.Multipole_Count) return false;
  // For l = 2, models 0, 1 and 2 take their integrals from the table, while 3 or a negative number
  // does not.
  const int model = blocks.Multipole[atom.Spc].Exponents[2];
  return model >= 0 && model <= l;
}

// Fills the second species number of each atom. An ordinary ion gets the seven <j0> coefficients
// only, whereas a model site also gets <j2>, <j4> and <j6> and is identified by its atom label,
// because its type names the model.
void Magnetic_Branch(Species_Builder& b, int phase, int first, int nat) {
  List_Line("");
  List_Line(" => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
  List_Line("");
  for (int a = first + 1; a <= first + nat; ++a) {
    const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(b.R_, a);
    const std::string key = Field4(atom.Typ);
    // After Neutron_Branch the same builder still holds the nuclear species. An atom without a
    // moment, typed "FE" for example, finds its nuclear slot here and needs no row in the magnetic
    // table.
    if (const int i = b.Find(key); i != 0) {
      Atom_Magnetic_Species_Number(b.R_, b.p_, a) = i;
      continue;
    }
    if (const int e = ed::Magnetic_J0_Row_Of(key); e != 0) {
      const int i = b.Create();
      Atom_Magnetic_Species_Number(b.R_, b.p_, a) = i;
      const ed::Magnetic_Formfactor_Record& j0 = ed::Magnetic_J0_Table[e - 1];
      for (int k = 0; k < 7; ++k) b.sp_.Coefficients(k + 1, i) = j0.Coeff[k];
      b.sp_.Label[i].Set(j0.Label);
      b.sp_.Real_Part[i] = 0.0f;
      b.sp_.Imag_Part[i] = 0.0f;
      List_Line(b.Seven_Line(b.Label(i), "", i, 1));
      continue;
    }
    const std::string model = Field4(ed::Mpol_Formfactor_Key(atom.Atom_Label));
    // Position 9 always needs the table. From 10 on, j - 9 is the orbital order, so 10, 11 and 12
    // stand for l = 1, 2 and 3. A site that needs no table is counted, but its magnetic species
    // number is left as it was.
    const int j = Object_Kind_Position(key);
    if (j >= 9) {
      Data_Model::Phase(b.R_, phase).Object_Site_Count += 1;
      // These models carry their own parameters, except an orbital whose
      // radial model (0..l) takes its integrals from this table.
      if (j > 9 && !Tabulated_Orbital(b.R_, atom, j - 9)) continue;
      if (const int i = b.Find(model); i != 0) {
        Atom_Magnetic_Species_Number(b.R_, b.p_, a) = -i;
        List_Line(" => Spin component of the magnetic moment <j0> :");
        List_Line(b.Seven_Line(b.Label(i), "", i, 1));
        continue;
      }
      if (const int e = ed::Magnetic_J0_Row_Of(model); e != 0) {
        const int i = b.Create();
        Atom_Magnetic_Species_Number(b.R_, b.p_, a) = -i;
        // An ion may have no partner rows for the higher integrals. Clearing first makes those
        // blocks zero instead of leaving old values in them.
        b.Clear_Coefficients(i);
        const auto copy = [&](const ed::Magnetic_Formfactor_Record& r, int first_slot) {
          for (int k = 0; k < 7; ++k) b.sp_.Coefficients(first_slot + k, i) = r.Coeff[k];
        };
        // The four blocks of seven follow one another: <j0> in slots 1 to 7, <j2> in 8 to 14, <j4>
        // in 15 to 21 and <j6> in 22 to 28.
        copy(ed::Magnetic_J0_Table[e - 1], 1);
        // One row number serves both the <j2> and the <j4> table, so these two must stay in step.
        // <j6> has a lookup of its own.
        if (const int r = ed::Magnetic_J2_J4_Partner_Row(e); r != 0) {
          copy(ed::Magnetic_J2_Table[r - 1], 8);
          copy(ed::Magnetic_J4_Table[r - 1], 15);
        }
        if (const int r = ed::Magnetic_J6_Partner_Row(e); r != 0)
          copy(ed::Magnetic_J6_Table[r - 1], 22);
        b.sp_.Label[i].Set(ed::Magnetic_J0_Table[e - 1].Label);
        b.sp_.Real_Part[i] = 0.0f;
        b.sp_.Imag_Part[i] = 0.0f;
        List_Line(Format_IO::Write("(1x,a4,1x,a)", key,
                                   "  Magnetic Form-factor of an user-supplied object"));
        List_Line(b.Seven_Line(b.Label(i), "<j0>: ", i, 1));
        List_Line(b.Seven_Line(b.Label(i), "<j2>: ", i, 8));
        List_Line(b.Seven_Line(b.Label(i), "<j4>: ", i, 15));
        continue;
      }
    }
    // Also reached by a model site whose atom label matches no row of the magnetic table. The
    // message shows the type, so for such a site it names the model and not the ion.
    Species_Failure(" => Scattering coefficients NOT FOUND for *" + key + "*",
                    " Some scattering coefficients NOT FOUND");
  }
}

void Xray_Object_Site(Species_Builder& b, int phase, int a, int column) {
  Data_Model::Atom_Param_Record& atom = Data_Model::Atom(b.R_, a);
  Data_Model::Phase(b.R_, phase).Object_Site_Count += 1;
  // Find is case-sensitive. Lower case matches the keys of Xray_Branch, so the site can share a
  // slot with an ordinary atom of the same element.
  const std::string element = Field4(Lower(Field4(atom.Atom_Label).substr(0, 2)));
  const std::string object_line = Format_IO::Write("(1x,a4,1x,a)", Field4(atom.Typ),
                                                   "  Form-factor of an user-supplied object");
  int slot = b.Find(element);
  bool found = slot != 0;
  if (slot == 0) {
    slot = b.Create();
    b.Clear_Coefficients(slot);
    b.sp_.Label[slot].Set("");
    // This value stays only when the element has no table row; otherwise Set_Anomalous replaces
    // it.
    b.sp_.Real_Part[slot] = 1.0f;
    b.sp_.Imag_Part[slot] = 0.0f;
    if (const int row = ed::Xray_Formfactor_Row_Of(element); row != 0) {
      found = true;
      b.Set_Xray(slot, row);
      b.Set_Anomalous(slot, ed::Xray_Formfactor_Table[row - 1].Z, column);
    }
  }
  // Set after both paths, so a shared slot and a new one are marked as an object site in the same
  // way.
  Atom_Species_Number(b.R_, b.p_, a) = -slot;
  List_Line(object_line);
  if (found) {
    List_Line(" => X-ray chemical Species form-factor associated to the object:");
    List_Line(b.Xray_Line(element, slot));
  }
}

// Works like Neutron_Branch but with lower-case keys, and it tries the element table before the
// object codes. The column selects the wavelength entry of the anomalous table; one outside 1 to 5
// gives no anomalous terms.
void Xray_Branch(Species_Builder& b, int phase, int first, int nat, int column, int job) {
  const int jbt = std::abs(Data_Model::Phase(b.R_, phase).JBT);
  List_Line("");
  List_Line(" => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  List_Line("");
  if (job == Data_Model::Job_Type::Electron) {
    List_Line(
        "    These coefficients are used together with the Mott-Bethe formula { fe(s) = "
        "0.023934 * (Z-fx(s))/s^2 } ");
    List_Line("    for calculating Electron Diffraction Scattering Factors.");
    List_Line(
        "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= "
        "Sum{a(i)exp(-b(i)*s^2)}+c  ");
    List_Line("");
  }
  for (int a = first + 1; a <= first + nat; ++a) {
    const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(b.R_, a);
    std::string key = Lower(Normalised(atom.Typ));
    if ((jbt == Data_Model::Phase_Job::Nuclear_Magnetic ||
         jbt == Data_Model::Phase_Job::Displacement_Modes) &&
        Data_Model::Moment_Kind(atom.N_t))
      key = Element_Of_Magnetic_Code(key);
    if (const int i = b.Find(key); i != 0) {
      Atom_Species_Number(b.R_, b.p_, a) = i;
      continue;
    }
    if (const int row = ed::Xray_Formfactor_Row_Of(key); row != 0) {
      const int i = b.Create();
      Atom_Species_Number(b.R_, b.p_, a) = i;
      b.Set_Xray(i, row);
      b.Set_Anomalous(i, ed::Xray_Formfactor_Table[row - 1].Z, column);
      // Electron scattering takes no anomalous terms. They are cleared before the line is written,
      // so the listing shows the zeros that are stored.
      if (job == Data_Model::Job_Type::Electron) b.sp_.Real_Part[i] = b.sp_.Imag_Part[i] = 0.0f;
      List_Line(b.Xray_Line(b.Label(i), i));
      continue;
    }
    // Only shaped objects are accepted here. A refinable magnetic model, at position 9 or above,
    // falls through to the failure below.
    if (const int j = Object_Kind_Position(atom.Typ); j >= 1 && j <= 8) {
      Xray_Object_Site(b, phase, a, column);
      continue;
    }
    Species_Failure(" => Scattering coefficients NOT FOUND for *" + Field4(atom.Typ) + "*",
                    " Some scattering coefficients NOT FOUND");
  }
}

}  // namespace

// A neutron phase that is purely magnetic runs only Magnetic_Branch, a mixed one runs both
// branches with the same builder, and any other runs only Neutron_Branch. Each other job uses the
// X-ray table, electrons included.
void Scattering_Factors(Data_Model::Engine_Records& R, int pattern, int phase, int atom_count,
                        int additional_count, int anomalous_column, int job) {
  Species_Builder b(R, pattern, phase, additional_count);
  const int first = Data_Model::Phase_Atom_Offset(R, phase);
  List_Line(" => Scattering coefficients from internal table");
  List_Line("");
  if (Data_Model::Neutron_Job(job)) {
    const int jbt = std::abs(Data_Model::Phase(R, phase).JBT);
    if (jbt != Data_Model::Phase_Job::Magnetic &&
        jbt != Data_Model::Phase_Job::Magnetic_Spherical) {
      Neutron_Branch(b, phase, first, atom_count);
      // A nuclear phase returns just below, so its count has to be stored here. A mixed phase
      // stores again at the end, when the magnetic species have been added.
      b.Store();
      if (jbt != Data_Model::Phase_Job::Nuclear_Magnetic &&
          jbt != Data_Model::Phase_Job::Displacement_Modes)
        return;
    }
    Magnetic_Branch(b, phase, first, atom_count);
  } else {
    Xray_Branch(b, phase, first, atom_count, anomalous_column, job);
  }
  b.Store();
}

void Scattering_Factors(int pattern, int phase, int atom_count, int additional_count,
                        int anomalous_column, int job) {
  Scattering_Factors(Data_Model::Records(), pattern, phase, atom_count, additional_count,
                     anomalous_column, job);
}

// Refills a slot from the label it already carries, so the label must be set beforehand. The
// anomalous terms of the slot are not touched.
void Xray_Scattering_Lookup(Data_Model::Engine_Records& R, int slot, int pattern) {
  Species_Table_Record& sp = Data_Model::Pattern(R, pattern).Species;
  const std::string key = Lower(std::string(sp.Label[slot].chars.data(), 4));
  const int row = ed::Xray_Formfactor_Row_Of(key);
  if (row == 0)
    Species_Failure(" => Scattering coefficients NOT FOUND for *" + key + "*",
                    " Some scattering coefficients NOT FOUND");
  // Any phase other than 1 would do. The builder serves only for Set_Xray, and since Store is not
  // called the pattern's count stays as it is.
  Species_Builder b(R, pattern, 2, 0);  // keeps the stored count
  b.Set_Xray(slot, row);
  // Set_Xray has just replaced the label with the one of the table. Putting the lower-case key
  // back lets a later Find in Xray_Branch match this slot.
  sp.Label[slot].Set(key);
}

void Xray_Scattering_Lookup(int slot, int pattern) {
  Xray_Scattering_Lookup(Data_Model::Records(), slot, pattern);
}

}  // namespace Structure_Factors
