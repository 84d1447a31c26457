// The working space group, its generators as Seitz24 and the translational
// coset representatives.
#include <cmath>

#include "little_group.h"
#include "quendal_analysis_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace Quendal {

namespace SG = ORBX_Space_Groups;

namespace {

// A translation the Seitz24 form holds exactly: a multiple of 1/24.
bool On_24th_Grid(const Real_Vector3& t) {
  // The tolerance of 1e-3 applies to 24 x, about 4e-5 of a cell edge. It absorbs the float error
  // of 1/3 (24 x close to 8) but refuses 0.2, where 24 x = 4.8.
  for (float x : t) {
    const double v = 24.0 * static_cast<double>(x);
    if (std::fabs(v - std::round(v)) > 1e-3) return false;
  }
  return true;
}

}  // namespace

bool Build_Working_Group(const Group_Source& source, ORBX_Space_Groups::SpaceGroup_Record& g,
                         std::string& message) {
  SG::Reset_SpaceGroup_Record(g);
  // The symmetry error flag is shared by the whole symmetry module, so an error left by earlier
  // work would otherwise be read below as a failure of this group.
  SG::Reset_Symmetry_Error();
  if (source.Generators_As_Text) {
    std::vector<std::string> pieces;
    const std::string text = Trimmed(source.Text);
    std::size_t from = 0;
    for (;;) {
      const std::size_t at = text.find(';', from);
      // Pieces are trimmed and empty ones are kept: "-x,-y,z; -x,y,-z" gives two pieces, and a
      // closing ";" adds an empty third one that counts towards the limit of 7.
      pieces.push_back(Trimmed(std::string_view(text).substr(from, at == std::string::npos ? std::string::npos : at - from)));
      if (at == std::string::npos) break;
      from = at + 1;
    }
    if (pieces.size() > 7) {
      message = "More than 7 generators in the list: " + text;
      return false;
    }
    // The construction holds translations in 1/24 of the cell edges: a
    // generator off that grid would be made into another group.
    for (const std::string& piece : pieces) {
      Int_Matrix3 rot{};
      Real_Vector3 tr{};
      // Cleared for each piece, so that a piece that does not parse cannot switch off the grid
      // test for the pieces after it.
      SG::Reset_Symmetry_Error();
      SG::Parse_Operator_Text(piece, rot, tr, false);
      // A parse error is not reported here; such a piece is left to Set_SpaceGroup, and this loop
      // refuses only translations that were read and lie off the grid.
      if (!SG::Symmetry_Error && !On_24th_Grid(tr)) {
        message = "A generator translation is not a multiple of 1/24: " + piece;
        return false;
      }
    }
    // Removes errors raised by the trial parsing, so the test after the build sees only what
    // Set_SpaceGroup itself raised.
    SG::Reset_Symmetry_Error();
    SG::Set_SpaceGroup(text, g, std::span<const std::string>(pieces), static_cast<int>(pieces.size()),
                       "gen");
  } else if (source.Itc_Symbol) {
    SG::Set_SpaceGroup(*source.Itc_Symbol, g, "ITC");
  } else {
    SG::Set_SpaceGroup(source.Text, g);
  }
  if (SG::Symmetry_Error || g.Multiplicity < 1 || g.Operators.empty()) {
    message = "The space group cannot be built from: " + Trimmed(source.Text) +
              (SG::Symmetry_Error ? " (" + Trimmed(SG::Symmetry_Error_Message) + ")" : "");
    return false;
  }
  return true;
}

bool Space_Group_Generators(int lun, const Group_Source& source, Little_Group_State& state,
                            std::string& message) {
  // A reference into the state: the group built here is the one that the coset listing and the
  // choice of G_k read later.
  SG::SpaceGroup_Record& g = state.Working_Space_Group;
  if (!Build_Working_Group(source, g, message)) return false;
  SG::Write_SpaceGroup_Info(g, lun, true);

  const int n = g.Generator_Count;
  const bool centric = g.Centrosymmetry_Code != 1;
  // The inversion of a centric group counts as one more generator, so a centric group may bring at
  // most 4 others. Generators are read from Operators[1] to Operators[n], hence the need for n + 1
  // entries.
  if (n + (centric ? 1 : 0) > Max_Sg_Generators || n + 1 > static_cast<int>(g.Operators.size())) {
    message = "The space group has more than " + std::to_string(Max_Sg_Generators) +
              " generators: " + Trimmed(source.Text);
    return false;
  }
  state.Sg_Generators.clear();
  for (int m = 1; m <= n; ++m) {
    const SG::Symmetry_Operator& op = g.Operators[static_cast<std::size_t>(m)];
    // Must come before To_Seitz24, which rounds: a translation of 1/5 gives 4.8, would be stored
    // as 5, and would turn into 5/24 without notice.
    if (!On_24th_Grid(op.Translation)) {
      message = "A generator translation is not a multiple of 1/24: " +
                SG::Operator_To_Text(op);
      return false;
    }
    state.Sg_Generators.push_back(To_Seitz24(op.Rotation, op.Translation));
  }
  // In a centric group the entry just after the first Reduced_Count operators is taken as the
  // inversion.
  const auto inv_index = static_cast<std::size_t>(g.Reduced_Count);
  if (centric) {
    if (inv_index >= g.Operators.size()) {
      message = "The space group has no inversion operator: " + Trimmed(source.Text);
      return false;
    }
    Int_Matrix3 minus{};
    for (std::size_t i = 0; i < 3; ++i) minus[i][i] = -1;
    Real_Vector3 t{};
    // Only code 0 takes the translation from the operator list; for the other centric codes the
    // inversion is placed at the origin with t = 0.
    if (g.Centrosymmetry_Code == 0) t = g.Operators[inv_index].Translation;
    if (!On_24th_Grid(t)) {
      message = "The inversion translation is not a multiple of 1/24: " +
                SG::Operator_To_Text(g.Operators[inv_index]);
      return false;
    }
    // The inversion goes in last, so its position equals count, the number it is listed under
    // below. Coset_Representatives closes the generators in this same order.
    state.Sg_Generators.push_back(To_Seitz24(minus, t));
  }
  const int count = static_cast<int>(state.Sg_Generators.size());
  File_Units::Write_Line(lun, "");
  File_Units::Write(lun, "(a,i3)", " => Number of generators of space group: ", count);
  File_Units::Write_Line(lun, "");
  auto text_of = [&](std::size_t i) {
    // The stored text is preferred, and an operator without one has its text made from the matrix.
    return i < g.Operator_Texts.size() ? g.Operator_Texts[i] : SG::Operator_To_Text(g.Operators[i]);
  };
  for (int m = 1; m <= n; ++m)
    File_Units::Write(lun, "(a,i1,2a)", " GEN(", m, "): ", Padded(text_of(static_cast<std::size_t>(m)), 50));
  if (centric) File_Units::Write(lun, "(a,i1,2a)", " GEN(", count, "): ", Padded(text_of(inv_index), 50));
  return true;
}

bool Coset_Representatives(int lun, const Group_Source& source, int listing_option,
                           Little_Group_State& state, std::string& message) {
  if (!Space_Group_Generators(lun, source, state, message)) return false;
  state.Coset_List.assign(1, Identity_Seitz24());
  // Slot 1 holds the identity, so the first free slot is 2. Each call then takes the whole list
  // built so far as the group H to extend.
  int next_free = 2;
  for (const Seitz24& gen : state.Sg_Generators)
    if (!Add_Generator_Cosets(gen, state.Coset_List, next_free)) {
      message = "The closure of the space-group generators needs more than 48 operators: " +
                Trimmed(source.Text);
      return false;
    }
  // Cleared before the early return, so with listing_option 1 the texts stay empty and cannot be
  // left over from an earlier run.
  state.Coset_Texts.clear();
  if (listing_option == 1) return true;
  for (const Seitz24& e : state.Coset_List)
    state.Coset_Texts.push_back(SG::Operator_To_Text(Rotation_Of(e), Translation_Of(e)));
  const SG::SpaceGroup_Record& g = state.Working_Space_Group;
  File_Units::Write_Line(lun, "");
  File_Units::Write_Line(lun, "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: " +
                                  Padded(source.Text, source.Generators_As_Text ? 120 : 20));
  File_Units::Write_Line(lun, "");
  File_Units::Write_Line(lun, "  Num          Symmetry-Element                  Eqv. Positions ");
  File_Units::Write_Line(lun, " -------------------------------------------------------------- ");
  for (std::size_t e = 0; e < state.Coset_List.size(); ++e) {
    std::string symbol;
    if (e < g.Operator_Texts.size()) SG::Symbol_Of_Operator_Text(g.Operator_Texts[e], symbol);
    File_Units::Write(lun, "(a,i3,3a)", " (", static_cast<int>(e + 1), ")   ", Padded(Trimmed(symbol), 40),
                      Trimmed(state.Coset_Texts[e]));
  }
  File_Units::Write_Line(lun, " ");
  return true;
}

int Operator_Outside_Group(const Little_Group_Store& store,
                           const ORBX_Space_Groups::SpaceGroup_Record& group) {
  for (int i = 0; i < store.Gk_Count; ++i) {
    const Int_Matrix3& r = store.Gk_Rotation[static_cast<std::size_t>(i)];
    const Real_Vector3& t = store.Gk_Translation[static_cast<std::size_t>(i)];
    bool found = false;
    for (const SG::Symmetry_Operator& op : group.Operators) {
      // Several operators of a centred group can share one rotation, so a failed translation test
      // moves on to the next operator and does not end the search.
      if (op.Rotation != r) continue;
      const Real_Vector3 d{t[0] - op.Translation[0], t[1] - op.Translation[1],
                           t[2] - op.Translation[2]};
      // The difference may be a centring vector as well as a whole cell translation: (1/2, 1/2, 0)
      // is accepted for a C lattice but not for a P lattice. An empty store gives -1, since there
      // is nothing to refuse.
      if (SG::Is_Lattice_Translation(d, group.Lattice_Letter)) {
        found = true;
        break;
      }
    }
    if (!found) return i;
  }
  return -1;
}

}  // namespace Quendal
