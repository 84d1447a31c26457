// Magnetic atoms: their sites, the moment coefficients at each site and the
// moment of every site image.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "text_math/kit_text.h"
#include "text_math/kit_matrix.h"
#include "vtl_scene.h"

namespace Vtl_Scene {

namespace {

constexpr float Two_Pi = 2.0f * std::numbers::pi_v<float>;

// exp(-2 pi i x)
std::complex<float> Phase_Factor(float x) { return std::polar(1.0f, -Two_Pi * x); }


// The centring vectors of a lattice letter, the null vector first; the
// library's current centring is left as it was.
std::vector<Vec3> Centring_Of(char letter) {
  // The library keeps its centring in shared state that the next call overwrites, hence the copy
  // here and the restore before returning.
  const ORBX_Space_Groups::Lattice_Centring_State saved =
      ORBX_Space_Groups::Current_Lattice_Centring;
  ORBX_Space_Groups::Lattice_Centring_Vectors(std::string(1, letter));
  std::vector<Vec3> v;
  if (!ORBX_Space_Groups::Symmetry_Error) {
    const auto& c = ORBX_Space_Groups::Current_Lattice_Centring;
    // At least one vector is taken even when the count is zero.
    v.assign(c.Vectors.begin(), c.Vectors.begin() + std::max(1, c.Count));
  }
  // A letter the library rejects falls back to the null vector alone, so Build_Sites still makes
  // one pass over the operators.
  if (v.empty()) v.push_back({0, 0, 0});
  ORBX_Space_Groups::Reset_Symmetry_Error();
  ORBX_Space_Groups::Current_Lattice_Centring = saved;
  return v;
}

// Checks that the 1-based indices of each set can be used with all operators, because Build_Sites
// reads Msym_Texts[w][Msym_Set - 1] for each w. The shortest list decides: with 2, 1 and 2 moment
// operators, set 2 is refused. An empty list of sets passes once operators are there.
bool Sets_Valid(const Magnetic_Symmetry_Data& d, const std::vector<Moment_Input>& sets) {
  const int nk = static_cast<int>(d.K_Vectors.size());
  if (d.Symm_Texts.empty() || d.Msym_Texts.size() != d.Symm_Texts.size()) return false;
  // The sets every operator has.
  std::size_t nsets = d.Msym_Texts.front().size();
  for (const auto& texts : d.Msym_Texts) nsets = std::min(nsets, texts.size());
  for (const Moment_Input& m : sets)
    if (m.K_Index < 1 || m.K_Index > nk || m.Msym_Set < 1 ||
        m.Msym_Set > static_cast<int>(nsets))
      return false;
  return true;
}

// The sites of a magnetic atom and the coefficient of every set at each:
// C = (M Re Sk + i M Im Sk) exp(-2 pi i (k . delta + phi_w)), delta the
// centring vector and whole-cell shift that brought the image into the cell.
void Build_Sites(const Scene& s, Magnetic_Atom& m) {
  const Magnetic_Symmetry_Data& d = s.Magnetic;
  std::vector<Vec3> centring = Centring_Of(d.Lattice_Symbol);
  const int nsym = static_cast<int>(d.Symm_Texts.size());
  // Cleared before the validity check, so an atom whose sets no longer fit the symmetry data ends
  // with no sites instead of outdated ones.
  m.Sites.clear();
  for (Moment_Set& set : m.Sets) set.Coefficients.clear();
  std::vector<Moment_Input> sets;
  // Sets_Valid reads just the two indices, so phase and colour are filled with placeholders.
  for (const Moment_Set& set : m.Sets) sets.push_back({set.K_Index, set.Msym_Set, set.Sk, 0, {}});
  if (!Sets_Valid(d, sets)) return;
  for (Moment_Set& set : m.Sets) {
    const Vec3& k = d.K_Vectors[set.K_Index - 1];
    Vec3 shift{m.Position[0] - m.Given_Position[0], m.Position[1] - m.Given_Position[1],
               m.Position[2] - m.Given_Position[2]};
    // Moving the atom into the cell must not change the moment at the position the user gave. If x
    // goes from 1.25 to 0.25, the shift is -1, and k = 0.5 adds -0.5 to the phase. The given
    // position is then translation +1, whose k . t of +0.5 cancels it.
    set.Phase = set.Given_Phase + ORBX_Kit::Dot(k, shift);
    set.Coefficients.clear();
  }
  for (const Vec3& L : centring) {
    // Sites and coefficients are pushed in the same order, so one index serves both: centring
    // number times nsym plus operator number, all from 0. With 4 operators, the third operator
    // under the second centring vector is site 6.
    for (int w = 0; w < nsym; ++w) {
      ORBX_Space_Groups::Int_Matrix3 R{};
      ORBX_Space_Groups::Real_Vector3 t{};
      ORBX_Space_Groups::Parse_Operator_Text(d.Symm_Texts[w], R, t, false);
      const Vec3 p = ORBX_Space_Groups::Apply_Symmetry_Op({R, t}, m.Position);
      const Vec3 site = Scene_Lists::Reduce_Into_Cell({p[0] + L[0], p[1] + L[1], p[2] + L[2]});
      m.Sites.push_back(site);
      const Vec3 delta{site[0] - p[0], site[1] - p[1], site[2] - p[2]};
      for (Moment_Set& set : m.Sets) {
        ORBX_Space_Groups::Int_Matrix3 M{};
        float phi = 0;
        ORBX_Space_Groups::Read_SymOp_Text(d.Msym_Texts[w][set.Msym_Set - 1], M, phi);
        const Vec3& k = d.K_Vectors[set.K_Index - 1];
        // Both terms are in cycles, not radians; Phase_Factor applies the 2 pi.
        const std::complex<float> f = Phase_Factor(ORBX_Kit::Dot(k, delta) + phi);
        Complex3 c = ORBX_Kit::Product(ORBX_Kit::Converted<float>(M), set.Sk);
        for (auto& e : c) e *= f;
        set.Coefficients.push_back(c);
      }
    }
  }
  ORBX_Space_Groups::Reset_Symmetry_Error();
}

// Sites and coefficients derive from the operators, lattice letter and k-vectors, so the setters
// that change one of these end with this call.
void Rebuild_All(Scene& s) {
  for (Magnetic_Atom& m : s.Magnetic_Atoms) Build_Sites(s, m);
}

}  // namespace

// Stores the data without a rebuild. Atoms added afterwards use it at once, while those already in
// the scene take it up at the next call that rebuilds.
void Set_Magnetic_Symmetry(Scene& s, const Magnetic_Symmetry_Data& data) { s.Magnetic = data; }

bool Set_Magnetic_Operators(Scene& s, const std::vector<std::string>& symm,
                            const std::vector<std::vector<std::string>>& msym) {
  // Each operator needs its own list of moment operators, though a list may be empty.
  if (symm.size() != msym.size() || symm.size() > static_cast<std::size_t>(Max_Symmetry_Operators))
    return false;
  // The error flag is shared by the whole library, so an earlier failure has to be cleared before
  // it can tell anything about these texts.
  ORBX_Space_Groups::Reset_Symmetry_Error();
  bool readable = true;
  // Everything is parsed as a trial first and the results are dropped. The scene is written to
  // only once all texts have proved readable, so a refused call leaves the old operators and sites
  // in place.
  for (std::size_t w = 0; w < symm.size() && readable; ++w) {
    ORBX_Space_Groups::Int_Matrix3 R{};
    ORBX_Space_Groups::Real_Vector3 t{};
    ORBX_Space_Groups::Parse_Operator_Text(symm[w], R, t, false);
    readable = !ORBX_Space_Groups::Symmetry_Error &&
               msym[w].size() <= static_cast<std::size_t>(Max_Moment_Operator_Sets);
    for (const std::string& text : msym[w]) {
      float phase = 0;
      ORBX_Space_Groups::Read_SymOp_Text(text, R, phase);
      readable = readable && !ORBX_Space_Groups::Symmetry_Error;
    }
  }
  ORBX_Space_Groups::Reset_Symmetry_Error();
  if (!readable) return false;
  s.Magnetic.Symm_Texts = symm;
  s.Magnetic.Msym_Texts = msym;
  Rebuild_All(s);
  return true;
}

void Set_Magnetic_Lattice(Scene& s, char letter) {
  s.Magnetic.Lattice_Symbol = letter;
  s.Magnetic.Lattice_Given = true;
  Rebuild_All(s);
}

bool Add_Magnetic_Atom(Scene& s, std::string_view label, std::string_view species,
                       const Vec3& position, const std::vector<Moment_Input>& sets, float scale,
                       bool hidden, bool sum_sets, bool envelope, const Envelope_Options& options,
                       float radius) {
  // The sets are checked against the symmetry data as it stands now, so k-vectors and operators
  // must be set before the atoms that use them.
  if (!Sets_Valid(s.Magnetic, sets)) return false;
  Magnetic_Atom m;
  m.Label = ORBX_Kit::Padded_To_Width(label, Scene_Lists::Label_Width);
  m.Species = ORBX_Kit::Padded_To_Width(species, Scene_Lists::Species_Width);
  // Both positions are kept: the given one goes back to the scene file and fixes the phase, while
  // the reduced one is the start for the symmetry images.
  m.Given_Position = position;
  m.Position = Scene_Lists::Reduce_Into_Cell(position);
  m.Hidden = hidden;
  m.Sum_Sets = sum_sets;
  m.Scale = scale;
  m.Radius = radius;
  for (const Moment_Input& in : sets) {
    Moment_Set set;
    set.K_Index = in.K_Index;
    set.Msym_Set = in.Msym_Set;
    set.Sk = in.Sk;
    set.Given_Phase = in.Phase;
    set.Colour_ = in.Colour_;
    m.Sets.push_back(set);
  }
  if (envelope) {
    m.Envelope = true;
    const Colour first = sets.empty() ? Colour{0.4f, 0.4f, 0.0f, 1.0f} : sets.front().Colour_;
    // Without an explicit colour the envelope takes that of the first set at half opacity. The
    // fallback colour covers an atom that has no sets.
    m.Envelope_Colour = options.Envelope_Colour.value_or(Colour{first[0], first[1], first[2], 0.5f});
    m.Edge = options.Edge;
    m.Edge_Colour = options.Edge_Colour.value_or(Colour{0, 0, 0, 1});
    m.Edge_Width = options.Edge_Width.value_or(2.0f);
  }
  // Sites must exist before the atom joins the scene, since Site_Moment and Envelope_Point index
  // the coefficients without a check.
  Build_Sites(s, m);
  s.Magnetic_Atoms.push_back(std::move(m));
  return true;
}

void Delete_Magnetic_Atom(Scene& s, int n) {
  if (n < 1 || n > static_cast<int>(s.Magnetic_Atoms.size())) return;
  s.Magnetic_Atoms.erase(s.Magnetic_Atoms.begin() + (n - 1));
}

void Add_K_Vector(Scene& s, const Vec3& k) {
  s.Magnetic.K_Vectors.push_back(k);
  Rebuild_All(s);
}

void Set_K_Vector(Scene& s, int n, const Vec3& k) {
  if (n < 1 || n > static_cast<int>(s.Magnetic.K_Vectors.size())) return;
  s.Magnetic.K_Vectors[n - 1] = k;
  Rebuild_All(s);
}

void Delete_K_Vector(Scene& s, int n) {
  auto& ks = s.Magnetic.K_Vectors;
  if (n < 1 || n > static_cast<int>(ks.size())) return;
  ks.erase(ks.begin() + (n - 1));
  for (Magnetic_Atom& m : s.Magnetic_Atoms) {
    // Sets that used the deleted vector go, and higher indices drop by one to follow the shortened
    // list. When vector 2 of 3 is deleted, a set with K_Index 3 gets 2 and still means the same
    // vector.
    std::erase_if(m.Sets, [n](const Moment_Set& set) { return set.K_Index == n; });
    for (Moment_Set& set : m.Sets)
      if (set.K_Index > n) --set.K_Index;
  }
  // An atom left without sets has no moment to show and is dropped, which renumbers the atoms
  // after it.
  std::erase_if(s.Magnetic_Atoms, [](const Magnetic_Atom& m) { return m.Sets.empty(); });
  Rebuild_All(s);
}

// Returns the real part of coefficient times phase factor, in components along the cell axes. j
// and c count from 0 and must lie within the sets and sites; t is the whole-cell translation. With
// k = (0.5, 0, 0), phase 0 and t = (1, 0, 0), the factor is exp(-i pi) = -1, so the moment is
// reversed in the next cell.
Vec3 Site_Moment(const Scene& s, const Magnetic_Atom& m, int j, int c,
                 const std::array<int, 3>& t) {
  const Moment_Set& set = m.Sets[j];
  const Vec3& k = s.Magnetic.K_Vectors[set.K_Index - 1];
  const std::complex<float> f =
      Phase_Factor(ORBX_Kit::Dot(k, Vec3{static_cast<float>(t[0]), static_cast<float>(t[1]),
                                         static_cast<float>(t[2])}) +
                   set.Phase);
  const Complex3& coef = set.Coefficients[c];
  return {(coef[0] * f).real(), (coef[1] * f).real(), (coef[2] * f).real()};
}

// Unit_Orth has axis vectors of length 1, so the result keeps the moment's own unit and does not
// grow with the cell edges.
Vec3 Cartesian_Moment(const Scene& s, const Vec3& moment) {
  return s.Cell ? ORBX_Kit::Product(s.Cell->Unit_Orth, moment) : moment;
}

// Adds q/200 of a full turn to the phase of all sets together, so q from 0 to 200 traces a closed
// curve. At q = 50 the factor is -i when the set's phase is 0, which picks out the imaginary part
// of the coefficient. No translation enters, so the curve is the same in each cell.
Vec3 Envelope_Point(const Scene& s, const Magnetic_Atom& m, int c, int q) {
  Vec3 sum{};
  for (const Moment_Set& set : m.Sets) {
    const std::complex<float> f = Phase_Factor(set.Phase + static_cast<float>(q) / 200.0f);
    for (int i = 0; i < 3; ++i) sum[i] += (set.Coefficients[c][i] * f).real();
  }
  const Vec3 v = Cartesian_Moment(s, sum);
  return {0.5f * m.Scale * v[0], 0.5f * m.Scale * v[1], 0.5f * m.Scale * v[2]};
}

}  // namespace Vtl_Scene
