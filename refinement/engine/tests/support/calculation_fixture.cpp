// The fixture builder of the calculation tests.
#include "calculation_fixture.h"
#include "reflection_fixtures.h"

#include <unistd.h>

#include <cmath>
#include <fstream>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/setup_base/init_globals.h"
#include "engine/structure_factors/structure_factors.h"
#include "reflections_patterns/orbx_hkl.h"
#include "scattering_tables/orbx_element_data.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

namespace Engine_Test {

namespace {

using namespace Data_Model;

// Positions of a site over all operators, lattice translations removed.
int Site_Multiplicity(const ORBX_Space_Groups::SpaceGroup_Record& g, float x, float y, float z) {
  // A site on a symmetry element is mapped onto itself by several operators, so the images kept
  // here can be fewer than the operators. With the operators x,y,z and -x,-y,-z, the site (0, 0,
  // 0) counts 1 and (0.1, 0.2, 0.3) counts 2.
  std::vector<std::array<float, 3>> seen;
  for (const auto& op : g.Operators) {
    std::array<float, 3> p{};
    const float v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      float s = op.Translation[static_cast<std::size_t>(i)];
      for (int j = 0; j < 3; ++j)
        s += op.Rotation[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * v[j];
      // The 1e-5 keeps a coordinate that rounding left just under a whole number from landing at
      // the far end of the cell: 0.999995 becomes about -0.000005, not 0.999995.
      p[static_cast<std::size_t>(i)] = s - std::floor(s + 1e-5f);
    }
    bool known = false;
    for (const auto& q : seen) {
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        float d = std::abs(p[static_cast<std::size_t>(i)] - q[static_cast<std::size_t>(i)]);
        // Distance around the cell edge: 0.99995 and 0 differ by 0.00005 here, not by 0.99995, and
        // so count as one position.
        d = std::min(d, 1.0f - d);
        same = same && d < 1e-4f;
      }
      known = known || same;
    }
    if (!known) seen.push_back(p);
  }
  return static_cast<int>(seen.size());
}

// Numbers start at 1, which leaves 0 free as the request for the next one. Gaps are not filled:
// after a given 7 the next is 8.
int Next_Number() { return Global().NREF_Count + 1; }

// A given number below NREF_Count leaves the count alone; a higher one raises it, so giving 5 when
// the count is 2 also counts 3 and 4, which get no name here. Registering a number twice just sets
// the same name again.
int Register(int number) {
  Global_Control& g = Global();
  if (number == 0) number = Next_Number();
  g.NREF_Count = std::max(g.NREF_Count, number);
  Arrays().NAMPAR(number).Set("par_" + std::to_string(number));
  return number;
}

}  // namespace

void Build_Calculation(const std::vector<Phase_Setup>& phases,
                       const std::vector<Pattern_Setup>& patterns, const Dynamic_Limits& limits) {
  // The arrays are freed before the limits change and allocated after, so that they are made with
  // the new sizes. The caller's NPAT is replaced by the number of patterns.
  Deallocate_Arrays();
  Limits() = limits;
  Limits().NPAT = static_cast<int>(patterns.size());
  Allocate_Arrays();
  Run_Setup::Init_Record_Defaults(Records());
  // The tables have to be filled before the last loop, which picks an anomalous column and sets up
  // the scattering factors.
  ORBX_Element_Data::Fill_Element_Table();
  ORBX_Element_Data::Fill_Anomalous_Table();
  ORBX_Element_Data::Fill_Xray_Formfactor_Table();
  ORBX_Element_Data::Fill_Magnetic_Formfactor_Tables();
  Global_Control& g = Global();
  g.NPHASE = static_cast<int>(phases.size());
  g.NPATT = static_cast<int>(patterns.size());
  g.Codes_Decoded = true;
  g.NCY = 10;
  for (std::size_t q = 0; q < patterns.size(); ++q) {
    // The setups count from 0, the records from 1: patterns[0] fills Pattern(1).
    const int p = static_cast<int>(q) + 1;
    const Pattern_Setup& s = patterns[q];
    Pattern_Record& pr = Pattern(p);
    // Starting from a fresh record gives the fields not named below their default values, among
    // them NSCAT, which the last loop reads.
    pr = Pattern_Record{};
    pr.Pattern_Used = 1;
    pr.W_PAT = 1.0f;
    pr.JOBTYP = s.jobtyp;
    pr.Lambda1 = s.lambda1;
    pr.Lambda2 = s.lambda2;
    // With a ratio of 0, Generate_Reflections works with Lambda1 alone.
    pr.Ratio = {1.0f, s.ratio};
    pr.Thmin = s.thmin;
    pr.Step = s.step;
    pr.Thmax = s.thmax;
    pr.Wdt = s.wdt;
    pr.Cthm = s.cthm;
    pr.Bkpos = 70.0f;
    pr.NBCKGD = 0;
    pr.YMAX = 1e30f;
    // The flag follows the pattern's jobtyp, while the species further down follow the phase's
    // jtyp. Each is taken as given, so a caller who wants another radiation sets both.
    pr.Job_Ilo_Flag = s.jobtyp == 1 || s.jobtyp == 3;
  }
  // Atoms of all phases share one run of records, and offset is the number taken by the phases
  // before. With 2 and 3 sites, the second phase has atoms 3 to 5.
  int offset = 0;
  for (std::size_t f = 0; f < phases.size(); ++f) {
    const int n = static_cast<int>(f) + 1;
    const Phase_Setup& s = phases[f];
    Phase_Record& ph = Phase(n);
    ph.JBT = s.jbt;
    ph.Nat = static_cast<int>(s.sites.size());
    ph.SG_Symbol = s.symbol;
    ORBX_Space_Groups::SpaceGroup_Record group;
    ORBX_Space_Groups::Set_SpaceGroup(s.symbol, group);
    ph.Phase_SpaceGroup = group;
    ORBX_Cell::Cell_Type cell;
    ORBX_Cell::Build_Cell_Metrics({s.cell[0], s.cell[1], s.cell[2]},
                                  {s.cell[3], s.cell[4], s.cell[5]}, cell);
    ph.Phase_Cell = cell;
    // The structure factor runs over the operators without centring (and,
    // with the inversion at the origin, without inversion); the multipliers
    // give back the whole group.
    const int code = group.Centrosymmetry_Code;
    // With code 0 the inverted operators are counted in Nsym; with code 2 they are left to the
    // multiplier. A Reduced_Count of 24, a Centring_Count of 4 and code 2 give Nsym 24,
    // Mult_Factor 8 and its square 64, and 24 times 8 covers the 192 operators.
    ph.Nsym = code == 0 ? 2 * group.Reduced_Count : group.Reduced_Count;
    ph.Cen = code == 2 ? 2 : 1;
    ph.Mult_Factor = static_cast<float>(group.Centring_Count * (code == 2 ? 2 : 1));
    ph.Mult_Factor_Sq = static_cast<int>(ph.Mult_Factor * ph.Mult_Factor);
    for (std::size_t a = 0; a < s.sites.size(); ++a) {
      const Site& site = s.sites[a];
      Atom_Param_Record& at = Atom(offset + static_cast<int>(a) + 1);
      at = Atom_Param_Record{};
      at.Atom_Label = site.label;
      at.Typ = site.typ;
      at.N_t = site.n_t;
      at.Atom_Values[1] = site.x;
      at.Atom_Values[2] = site.y;
      at.Atom_Values[3] = site.z;
      at.Atom_Values[4] = site.biso;
      // A sum over the whole group meets an atom on a special position several times, so its
      // occupancy is scaled by site over group multiplicity. A full site at the origin of a group
      // with only the identity and the inversion is stored as 1 * 1 / 2 = 0.5; a general position
      // keeps its occupancy.
      at.Atom_Values[5] = site.occupancy *
                          static_cast<float>(Site_Multiplicity(group, site.x, site.y, site.z)) /
                          static_cast<float>(group.Multiplicity);
      for (int b = 0; b < 6; ++b) at.Atom_Values[13 + b] = site.beta[static_cast<std::size_t>(b)];
    }
    for (std::size_t q = 0; q < patterns.size(); ++q) {
      const int p = static_cast<int>(q) + 1;
      Phase_Pattern_Record& pp = Phase_Pattern(n, p);
      pp = Phase_Pattern_Record{};
      pp.Phase_Contributes = 1;
      pp.Npr = s.npr;
      pp.Jtyp = s.jtyp;
      pp.Phase_Values[1] = s.scale;
      Engine_Test::Store_Metric_Slots(pp, cell);
      for (int c = 0; c < 6; ++c) pp.Cell_Constants[c + 1] = s.cell[static_cast<std::size_t>(c)];
      pp.Phase_Values[5] = 0.01f;  // W
    }
    offset += ph.Nat;
  }
  for (std::size_t f = 0; f < phases.size(); ++f) {
    const int n = static_cast<int>(f) + 1;
    for (std::size_t q = 0; q < patterns.size(); ++q) {
      const int p = static_cast<int>(q) + 1;
      // The sign of jtyp plays no part. Types 1 and 3 take column 0; for the others the column is
      // chosen by Lambda1 only, even when the pattern has a second wavelength.
      const int job = std::abs(phases[f].jtyp);
      const int column =
          job == 1 || job == 3
              ? 0
              : ORBX_Element_Data::Anomalous_Column_First_Shorter(Pattern(p).Lambda1);
      Structure_Factors::Scattering_Factors(p, n, Phase(n).Nat, std::abs(Pattern(p).NSCAT), column,
                                            job);
    }
  }
}

void Set_Points(int p) {
  Pattern_Record& pr = Pattern(p);
  // Both ends are points: (120 - 20) / 0.02 = 5000 steps give 5001 points. Rounding, not
  // truncating, keeps the last point when the float quotient falls just short. The step must not
  // be 0, and the arrays need room for NPTS points.
  pr.NPTS = static_cast<int>(std::lround((pr.Thmax - pr.Thmin) / pr.Step)) + 1;
  pr.ConstantStep = 1;
  for (int i = 1; i <= pr.NPTS; ++i) {
    // Computed from the index and not by repeated adding, so rounding errors do not pile up along
    // the pattern.
    Arrays().TXV(i, p) = pr.Thmin + static_cast<float>(i - 1) * pr.Step;
    Arrays().Y(i, p) = 0.0f;
    Arrays().VAR(i, p) = 1.0f;
    Arrays().IWW(i, p) = 1;
  }
}

void Generate_Reflections(int p, float margin) {
  Pattern_Record& pr = Pattern(p);
  Dynamic_Arrays& A = Arrays();
  // Runs on through all phases and both wavelengths, so MaxREFLT has to cover their sum and not
  // just the reflections of one phase.
  int n = 0;
  const float lambdas[2] = {pr.Lambda1, pr.Lambda2};
  const int waves = pr.Ratio[2] > 0.0f && pr.Lambda2 != pr.Lambda1 ? 2 : 1;
  for (int ph = 1; ph <= Global().NPHASE; ++ph) {
    Phase_Pattern_Record& pp = Phase_Pattern(ph, p);
    const int start = n;
    // The cap at 179 degrees keeps the half angle below 90, beyond which the sine would fall
    // again. The shorter wavelength reaches the largest s, so one list serves both: 122 degrees at
    // 1.54056 gives smax of about 0.568.
    const float top = std::min(179.0f, pr.Thmax + margin);
    const float smax = std::sin(0.5f * top / 57.29578f) / std::min(pr.Lambda1, pr.Lambda2);
    ORBX_Hkl::Reflection_Array list;
    ORBX_Hkl::Generate_Hkl_Sorted_Alloc(Phase(ph).Phase_Cell, Phase(ph).Phase_SpaceGroup, true,
                                        0.0f, smax, "s", Limits().MaxREFLT, list);
    for (int w = 1; w <= waves; ++w) {
      for (int r = 0; r < list.NRef; ++r) {
        const auto& ref = list.Ref[static_cast<std::size_t>(r)];
        const float s2 = ref.S * ref.S * lambdas[w - 1] * lambdas[w - 1];
        // s2 is the squared sine of theta: S = 0.3 at 1.54056 gives 0.2136, a two_theta of about
        // 55.05. At 1 or more this wavelength cannot reach the reflection, and a value near 0 has
        // no usable angle.
        if (s2 >= 1.0f || s2 < 1e-10f) continue;
        const float two_theta = 2.0f * std::asin(std::sqrt(s2)) * 57.29578f;
        // The list starts at s = 0 and reaches as far as the shorter wavelength needs, so the
        // range is checked again for each wavelength.
        if (two_theta < pr.Thmin - margin || two_theta > pr.Thmax + margin) continue;
        ++n;
        // The code carries phase and wavelength number, so an entry can still be traced to its
        // origin after the ordering.
        A.IREFS(n, p) = Profiles::Encode_Reflection({ph, w, ref.H[0], ref.H[1], ref.H[2]});
        A.MLT(n, p) = ref.Mult;
        A.REFS(n, 2, p) = two_theta;
        float lp = 0.0f;
        Reflection_Terms::Lorentz_Polar_Absorption(ph, p, s2, std::sqrt(s2), std::sqrt(1.0f - s2),
                                                   two_theta, lp, w);
        A.REFS(n, 3, p) = lp * static_cast<float>(ref.Mult);
        A.REFS(n, 4, p) = s2;
        A.REFS(n, 1, p) = 0.1f;
        A.FF(n, p) = 1.0f;
        A.CORR(n, p) = 1.0f;
      }
    }
    // Counts entries, not distinct hkl: a reflection in range for both wavelengths counts twice.
    pp.Reflection_Counts = n - start;
    // A single phase is ordered here under its own number. With several, the ordering waits until
    // all their reflections are in the arrays and runs once, with 1000 in place of a phase number.
    if (Global().NPHASE == 1) Reflection_Terms::Order_Reflections(p, Limits().MaxREFLT, ph);
  }
  if (Global().NPHASE > 1) Reflection_Terms::Order_Reflections(p, Limits().MaxREFLT, 1000);
}

namespace {

// Number `number` (the next free one when 0) in a number cell, with its
// multiplier in the code cell.
int Refine_Cell(int& cell, float& code, float m, int number) {
  // The number is returned so that a caller can pass it to a second call: both cells then hold the
  // same number, each with its own multiplier.
  number = Register(number);
  cell = number;
  code = m;
  return number;
}

}  // namespace

int Refine_Phase(int phase, int pattern, int slot, float m, int number) {
  Phase_Pattern_Record& pp = Phase_Pattern(phase, pattern);
  return Refine_Cell(pp.Phase_Numbers[slot], pp.Phase_Codes[slot], m, number);
}

int Refine_Global(int pattern, int slot, float m, int number) {
  Pattern_Record& pr = Pattern(pattern);
  return Refine_Cell(pr.GLB_Number[slot], pr.GLB_Code[slot], m, number);
}

// The atom is counted over all phases, as Build_Calculation lays them out, not within its phase.
int Refine_Atom(int atom, int slot, float m, int number) {
  Atom_Param_Record& a = Atom(atom);
  return Refine_Cell(a.Atom_Numbers[slot], a.Atom_Codes[slot], m, number);
}

int Refine_Vector(int phase, int vector, int component, float m, int number) {
  Phase_Record& ph = Phase(phase);
  return Refine_Cell(ph.Kvec_Numbers(vector, component), ph.Kvec_Codes(vector, component), m,
                     number);
}

// f takes no argument, so v must be the very variable that f reads. On return v is restored, but
// whatever f stored elsewhere still belongs to v - step. The step must not vanish in float: 1000 +
// 0.00001 is still 1000, and the result would be 0.
double Central_Difference(float& v, float step, const std::function<double()>& f) {
  const float keep = v;
  v = keep + step;
  const double up = f();
  v = keep - step;
  const double down = f();
  v = keep;
  return (up - down) / (2.0 * static_cast<double>(step));
}

Unit_Capture::Unit_Capture(int unit)
    : unit_(unit),
      path_(std::filesystem::temp_directory_path() /
            ("orbx_unit_" + std::to_string(::getpid()) + "_" + std::to_string(unit) + ".txt")) {
  File_Units::Open_Options o;
  o.status = File_Units::Status::Replace;
  o.action = File_Units::Action::Write;
  File_Units::Open(unit_, path_.string(), o);
}

Unit_Capture::~Unit_Capture() {
  // The unit is closed before its file is removed. The error code form of remove reports a failure
  // without throwing, as a destructor needs.
  File_Units::Close(unit_);
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

std::vector<std::string> Unit_Capture::Lines() const {
  // Text still buffered in the unit would be absent from the file, which is read here through a
  // second stream while the unit stays open.
  File_Units::Flush(unit_);
  std::vector<std::string> lines;
  std::ifstream in(path_);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace Engine_Test
