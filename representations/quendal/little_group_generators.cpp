// The little group of k: the coset representatives that leave k invariant
// modulo the reciprocal lattice of the centred cell, their generators in
// the order of preference of the construction, the closure, the irreps and
// their export into the store.
#include <cctype>
#include <cmath>

#include "little_group.h"
#include "quendal_analysis_internal.h"
#include "text_math/file_units.h"
#include "text_math/orbx_vector_algebra.h"
#include "text_math/format_io.h"

namespace Quendal {

namespace SG = ORBX_Space_Groups;

namespace {

// Finds the operators of a space group that leave k unchanged up to a reciprocal lattice vector,
// picks a short list of generators for them, and has the irreps built and listed.
// Coset_Representatives supplies the operators, the candidates are filtered from them, and
// Add_Generator_Cosets then rebuilds the same set in generator order as Generated_Group. That
// order numbers the operators from then on, in the listings as in the store. A failing step
// returns false with a message, and nothing after it runs.
bool In_Centred_Reciprocal_Lattice(const std::array<int, 3>& K, const std::string& symbol) {
  // The second character is the centring letter; a shorter symbol counts as primitive. The
  // comparisons need capitals, so the caller converts the symbol first.
  const char c = symbol.size() > 1 ? symbol[1] : 'P';
  // Also right for negative sums, since -3 % 2 is -1 and not 0.
  auto even = [](int v) { return v % 2 == 0; };
  switch (c) {
    case 'A': return even(K[1] + K[2]);
    case 'B': return even(K[0] + K[2]);
    case 'C': return even(K[0] + K[1]);
    default: break;
  }
  // Reflection condition of the rhombohedral lattice on hexagonal axes in the obverse setting, -h
  // + k + l = 3n: (1, 0, 1) belongs, (1, 0, 0) does not.
  if (symbol == "HR") return (-K[0] + K[1] + K[2]) % 3 == 0;
  // Two even sums are enough for F, because they make K[0] + K[2] even as well.
  if (c == 'F') return even(K[0] + K[1]) && even(K[1] + K[2]);
  if (c == 'I') return even(K[0] + K[1] + K[2]);
  return true;
}

// An operator of G_k with the properties that rank it as a generator. flag[1] to flag[3] mark
// diagonal matrices, trace 0 and twofold rotations; flag[4] means not yet generated, and flag[5]
// means a proper rotation.
struct Candidate {
  Seitz24 m{};
  std::array<bool, 6> flag{};  // 1..5 used
};

}  // namespace

bool Little_Group_Generators(int lun, const Real_Vector3& k, int coset_option,
                             std::string_view label, const Group_Source& source,
                             int irreps_option, Little_Group_State& state, std::string& message) {
  state.Generated_Group.assign(1, Identity_Seitz24());
  File_Units::Write_Line(lun, " ");
  File_Units::Write_Line(lun, "  ");
  if (!Coset_Representatives(lun, source, coset_option, state, message)) return false;
  const int N = static_cast<int>(state.Coset_List.size());

  state.Lattice_Symbol = state.Working_Space_Group.Lattice_Symbol;
  File_Units::Write_Line(lun, "");
  File_Units::Write_Line(lun, " => The lattice symbol is " + state.Lattice_Symbol);
  for (char& ch : state.Lattice_Symbol) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

  File_Units::Write_Line(lun, "");
  File_Units::Write_Line(lun, "");
  File_Units::Write_Line(lun, " The conventional k-vector is");
  File_Units::Write(lun, "(3(a,f9.5))", "   ", k[0], "   ", k[1], "   ", k[2]);
  File_Units::Write_Line(lun, "");
  File_Units::Write_Line(lun, " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + Label2(label));
  File_Units::Write_Line(lun, "");

  // Selection of G_k.
  std::vector<Candidate> cand(1);
  cand[0].m = Identity_Seitz24();
  // flag[4] stays false for the identity, which Generated_Group holds from the start.
  cand[0].flag[1] = cand[0].flag[5] = true;
  int inversion = 0;
  for (int m = 2; m <= N; ++m) {
    const Seitz24& e = state.Coset_List[static_cast<std::size_t>(m - 1)];
    bool belongs = true;
    std::array<int, 3> K{};
    for (int i = 0; i < 3; ++i) {
      double d = 0.0;
      // Multiplies k as a row vector by R, as fits a vector of reciprocal space, so d becomes
      // component i of k R - k.
      for (int j = 0; j < 3; ++j) d += static_cast<double>(k[static_cast<std::size_t>(j)]) * At(e, j, i);
      d -= static_cast<double>(k[static_cast<std::size_t>(i)]);
      K[static_cast<std::size_t>(i)] = Nint(d);
      if (std::fabs(d - K[static_cast<std::size_t>(i)]) >= 1e-4) belongs = false;
    }
    // An integer K is not enough in a centred cell. For k = (1/2, 0, 0) and an R that reverses x,
    // K = (-1, 0, 0): a P lattice accepts the operator, a C lattice refuses it because K[0] + K[1]
    // is odd.
    if (!belongs || !In_Centred_Reciprocal_Lattice(K, state.Lattice_Symbol)) continue;
    Candidate c;
    c.m = e;
    const Int_Matrix3 r = Rotation_Of(e);
    bool diagonal = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (i != j && r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != 0) diagonal = false;
    const int trace = r[0][0] + r[1][1] + r[2][2];
    const int det = ORBX_Vector_Algebra::Determinant_Int3(r);
    c.flag[1] = diagonal;
    c.flag[2] = trace == 0;
    c.flag[3] = trace == -1 && det == 1;
    c.flag[4] = true;
    c.flag[5] = det > 0;
    cand.push_back(c);
    // The size is taken after the push, so it is the 1-based number of this candidate, and 0 can
    // stand for no inversion.
    if (det <= 0 && trace == -3 && det == -1) inversion = static_cast<int>(cand.size());
  }
  const int gk = static_cast<int>(cand.size());

  // Generators, proper rotations first.
  int next_free = 2;
  int count = 0;
  state.Generator_Position.fill(0);
  state.Generator_Position[0] = 1;
  auto add = [&](int c, bool update_flags) {
    // The slot where the new generator will land, noted before the closure moves next_free on.
    const int pos = next_free;
    if (!Add_Generator_Cosets(cand[static_cast<std::size_t>(c - 1)].m, state.Generated_Group, next_free))
      return false;
    // Clears flag[4] of the candidates whose rotation the group now contains, so that later passes
    // choose only generators that enlarge it. The final call skips this because no choice follows.
    if (update_flags)
      for (int e = std::max(1, pos - 1); e < next_free; ++e)
        for (int q = 2; q <= gk; ++q)
          if (Same_Rotation(cand[static_cast<std::size_t>(q - 1)].m,
                            state.Generated_Group[static_cast<std::size_t>(e - 1)]))
            cand[static_cast<std::size_t>(q - 1)].flag[4] = false;
    // Slot 0 is kept for the identity, which leaves room for 7 generators in the 8 positions.
    if (count + 1 >= static_cast<int>(state.Generator_Position.size())) return false;
    ++count;
    state.Generator_Position[static_cast<std::size_t>(count)] = pos;
    return true;
  };
  auto overflow = [&]() {
    message = "The closure of the generators of G_k needs more than 48 operators or 7 generators";
    return false;
  };
  // Passes take diagonal matrices, then trace 0 (threefold), then twofold rotations, then whatever
  // is left. For a fourfold axis the twofold rotation comes first at slot 2, and the fourfold one
  // follows at slot 3 and completes the four operators.
  for (int p = 1; p <= 4; ++p)
    for (int c = 2; c <= gk; ++c) {
      const auto& f = cand[static_cast<std::size_t>(c - 1)].flag;
      if (f[static_cast<std::size_t>(p)] && f[4] && f[5])
        if (!add(c, true)) return overflow();
    }
  // The proper rotations are now all generated, and they make up either the whole of G_k or
  // exactly half of it. In the second case one improper operator supplies the rest: the inversion
  // if G_k has it, otherwise the first one left in the same pass order.
  if (next_free != gk + 1) {
    int last = inversion;
    for (int p = 1; p <= 4 && last == 0; ++p)
      for (int c = 2; c <= gk && last == 0; ++c) {
        const auto& f = cand[static_cast<std::size_t>(c - 1)].flag;
        if (f[static_cast<std::size_t>(p)] && f[4]) last = c;
      }
    if (last != 0 && !add(last, false)) return overflow();
  }
  // Compares the closure with the direct selection, since the irreps must belong to exactly the
  // operators that leave k unchanged.
  if (static_cast<int>(state.Generated_Group.size()) != gk) {
    message = "The generators of G_k do not produce its " + std::to_string(gk) + " operators";
    return false;
  }
  state.Generator_Count = count;
  const int listed = std::max(count, 1);
  // With the identity alone there is no generator, so the listing shows the identity as its single
  // element.
  if (count == 0) state.Generator_Position[1] = 1;

  if (listed > 1) {
    File_Units::Write(lun, "(a,a,i1,a)", " The little group can ", "be generated from the following ",
                      listed, " elements:-");
  } else {
    File_Units::Write(lun, "(a,a)", " The little group can be ", "generated from the following elements: ");
  }
  File_Units::Write_Line(lun, "");
  auto text_of = [&](int pos) {
    const Seitz24& e = state.Generated_Group[static_cast<std::size_t>(pos - 1)];
    return Trimmed(SG::Operator_To_Text(Rotation_Of(e), Translation_Of(e)));
  };
  for (int i = 1; i <= listed; ++i)
    File_Units::Write(lun, "(a,i1,a,a)", "  => GENk(", i, "): ",
                      text_of(state.Generator_Position[static_cast<std::size_t>(i)]));

  // Needs Generated_Group, the generator positions and their count complete. It fills the store
  // whatever irreps_option says; that option only decides whether the matrices are printed.
  if (!Build_Little_Group_Irreps(k, state, message)) return false;
  Little_Group_Store& store = state.Store;

  File_Units::Write_Line(lun, "");
  File_Units::Write_Line(lun, " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + Label2(label));
  File_Units::Write_Line(lun, "");
  for (int i = 1; i <= gk; ++i)
    File_Units::Write(lun, "(a,i2,a,a)", "  Operator of Gk Number(", i, "): ", text_of(i));

  if (irreps_option == 1) {
    File_Units::Write_Line(lun, "");
    File_Units::Write_Line(lun, " REPRESENTATIONS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + Label2(label));
    File_Units::Write_Line(lun, "");
    File_Units::Write(lun, "(a,i2,a,a)", " There are ", store.Irrep_Count, " little-group ",
                      "representations for this k-vector.");
    File_Units::Write_Line(lun, "");
    File_Units::Write(lun, "(a,40i2)", " The dimensions are, respectively: ", store.Irrep_Dimension);
    File_Units::Write_Line(lun, " The representative matrices are given in pairs  Ir=(M, PH): ");
    File_Units::Write_Line(lun, " Where M has as components the modul of the components of Ir  ");
    File_Units::Write_Line(lun, " PH has as components the phase (in fraction of 2PI) of the components of Ir  ");
    File_Units::Write_Line(lun, "");
    const std::string rule = "  " + std::string(82, '-');
    for (int i = 1; i <= gk; ++i) {
      const std::string t = text_of(i);
      File_Units::Write_Line(lun, "");
      File_Units::Write_Line(lun, rule);
      File_Units::Write(lun, "(a,i2,a,a)", "  REPRESENTATIVE MATRICES OF OPERATOR of Gk NUMBER(", i, "): ", t);
      File_Units::Write_Line(lun, rule);
      File_Units::Write_Line(lun, "");
      for (int j = 0; j < store.Irrep_Count; ++j) {
        const int d = store.Irrep_Dimension[static_cast<std::size_t>(j)];
        const auto& mo = store.Irrep_Modulus[static_cast<std::size_t>(j)][static_cast<std::size_t>(i - 1)];
        const auto& ph = store.Irrep_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(i - 1)];
        File_Units::Write_Line(lun, "");
        File_Units::Write(lun, "(a,i2,a,i2,a,a)", "  IRREP Number(", j + 1, ") for operator(", i, "): ", t);
        if (d == 1) {
          File_Units::Write(lun, "(21x,2f8.4)", mo[0], ph[0]);
        } else {
          for (int r = 0; r < d; ++r) {
            // Cuts row r out of the row-by-row matrix: for d = 2 and r = 1 these are elements 2
            // and 3. The format is put together from d, so moduli and phases of one row stand side
            // by side.
            std::vector<float> rm(mo.begin() + r * d, mo.begin() + (r + 1) * d);
            std::vector<float> rp(ph.begin() + r * d, ph.begin() + (r + 1) * d);
            const std::string n = std::to_string(d);
            File_Units::Write(lun, "(4x," + n + "f10.6,4x," + n + "f10.6)", rm, rp);
          }
        }
      }
    }
  }
  return true;
}

}  // namespace Quendal
