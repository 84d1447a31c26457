// The structure of one phase of a refinement control file, found by the
// comment lines and tags that the control-file writer puts around the cell,
// space-group and atom lines.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "orbx_structure_input_internal.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Input {

using namespace Internal;
namespace SG = ORBX_Space_Groups;

namespace {

using ORBX_Numerics::Truncated_Int;

// The adjusted line: leading blanks removed, cut to 132 characters.
std::string Adjusted(Lines lines, int k) {
  return Cut(Trim_Left(Line(lines, k)), Working_Line_Width);
}

bool Is_Pcr_Comment(std::string_view adjusted) { return adjusted.empty() || adjusted[0] == '!'; }

// The text before a "#" at the second character or later.
std::string Without_Hash(std::string s) {
  const std::size_t k = s.find('#', 1);
  if (k != std::string::npos) s.resize(k);
  return s;
}

}  // namespace

// The number of phases the control file declares (0 when it declares none)
// and its phase starts; shared with the splitting of control files.
namespace Internal {

namespace {

// A declared phase count, or -1 with the error set when it is no int.
int Phase_Count_Of(float declared, int line) {
  const std::optional<int> n = Truncated_Int(declared);
  if (n) return *n;
  Fail(" => Problems reading the number of phases on PCR file ", line);
  return -1;
}

}  // namespace

int Pcr_Phase_Count(Lines lines, int line_count) {
  bool multi = false;
  for (int k = 1; k <= line_count && !multi; ++k) {
    const std::string a = Adjusted(lines, k);
    multi = !Is_Pcr_Comment(a) && a.find("NPATT ") != std::string::npos;
  }
  if (multi) {
    for (int k = 1; k < line_count; ++k) {
      if (Adjusted(lines, k).rfind("!Nph", 0) != 0) continue;
      const std::vector<float> v = Numbers(Line(lines, k + 1));
      if (v.size() >= 2) return Phase_Count_Of(v[0], k + 1);
    }
    return 0;
  }
  for (int k = 2; k <= line_count; ++k) {
    const std::string a = Adjusted(lines, k);
    if (Is_Pcr_Comment(a)) continue;
    const std::vector<float> v = Numbers(a);
    if (v.size() >= 4) return Phase_Count_Of(v[2], k);
  }
  return 0;
}

std::vector<int> Pcr_Phase_Starts(Lines lines, int line_count, int n_phases) {
  std::vector<int> starts;
  bool seeking = true;
  for (int k = 1; k <= line_count && static_cast<int>(starts.size()) < n_phases; ++k) {
    if (seeking) {
      if (std::string_view(Line(lines, k)).find("Data for PHASE") != std::string_view::npos) {
        seeking = false;
      }
      continue;
    }
    if (Adjusted(lines, k).rfind("!", 0) == 0) continue;
    starts.push_back(k);
    seeking = true;
  }
  return starts;
}

}  // namespace Internal

void Pcr_Get_Structure(Lines lines, int line_count, Cell_Type& cell, SpaceGroup_Record& group,
                       Atom_Array& atoms, std::optional<std::string_view> frame_choice,
                       std::optional<int> phase_number) {
  Reset_Outputs(group, atoms);
  line_count = Clamped_Count(line_count, lines);
  const int n_ph = Pcr_Phase_Count(lines, line_count);
  if (n_ph < 0) return;
  if (n_ph == 0) {
    Fail(" No Phase information was found in this PCR file. Please, check it! ");
    return;
  }
  if (n_ph > Max_Phase_Blocks) {
    Fail(" Too many phases in this PCR file (at most 20)");
    return;
  }
  const std::vector<int> starts = Pcr_Phase_Starts(lines, line_count, n_ph);
  if (static_cast<int>(starts.size()) < n_ph) {
    Fail(" Locating Phases failed in this PCR. Please, check it!");
    return;
  }
  // A phase the file does not hold would leave an empty structure that a
  // caller could take for one read without fault; another phase in its
  // place would be worse.
  const int p = phase_number.value_or(1);
  if (p < 1 || p > n_ph) {
    Fail(" => Phase " + std::to_string(p) + " was asked for, but this PCR file holds " +
         std::to_string(n_ph) + (n_ph == 1 ? " phase" : " phases"));
    return;
  }
  const int first = starts[static_cast<std::size_t>(p - 1)];
  const int last = p < n_ph ? starts[static_cast<std::size_t>(p)] : line_count;
  auto next_data_line = [&](int from) {
    for (int k = from; k <= last; ++k) {
      if (!Is_Pcr_Comment(Adjusted(lines, k))) return k;
    }
    return 0;
  };
  // Cell: the first line after the "alpha ... gamma" comment.
  for (int k = first; k <= last; ++k) {
    const std::string_view l = Line(lines, k);
    if (l.find("alpha") == std::string_view::npos || l.find("gamma") == std::string_view::npos) {
      continue;
    }
    const int c = next_data_line(k + 1);
    const std::vector<float> v =
        c ? Numbers(Without_Hash(Adjusted(lines, c))) : std::vector<float>{};
    if (v.size() != 6) {
      Fail(" => Problems reading Cell Parameters on PCR file ", c ? c : k);
      return;
    }
    ORBX_Cell::Build_Cell_Metrics({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell,
                                  frame_choice.value_or("A"));
    break;
  }
  for (int k = first; k <= last; ++k) {
    const std::string a = Adjusted(lines, k);
    const std::size_t at = a.find("<--Space");
    if (Is_Pcr_Comment(a) || at == std::string::npos) continue;
    const std::string symbol = Cut(Trim(std::string_view(a).substr(0, at)), Space_Group_Text_Width);
    if (symbol.empty()) {
      Fail(" => Problems reading Space group on PCR file ", k);
      return;
    }
    SG::Set_SpaceGroup(symbol, group);
    break;
  }
  int n_at = 0;
  for (int k = first; k <= last; ++k) {
    if (Adjusted(lines, k).rfind("!Nat", 0) != 0) continue;
    const int c = next_data_line(k + 1);
    if (c) {
      const std::vector<float> v = Numbers(Columns(Adjusted(lines, c), 1, 5), 2);
      // The list is allocated before the atom lines are read: a count that
      // no int holds, or more atoms than the phase has lines, is refused
      // rather than allocated.
      const std::optional<int> n = v.empty() ? 0 : Truncated_Int(v[0]);
      if (!n || *n > last - first + 1) {
        Fail(" => Problems reading Atoms on PCR file ", c);
        return;
      }
      n_at = *n;
    }
    break;
  }
  if (n_at <= 0) return;
  Allocate_Atom_List(n_at, atoms);
  int header = 0;
  for (int k = first; k <= last && !header; ++k) {
    const std::string_view l = Line(lines, k);
    if (l.find("!Atom") != std::string_view::npos && l.find("Typ") != std::string_view::npos) {
      header = k;
    }
  }
  if (!header) return;
  int m = 0;
  for (int k = next_data_line(header + 1); k && k <= last && m < n_at;) {
    std::string text = Without_Hash(Adjusted(lines, k));
    Atom_Record& a = atoms.atom[static_cast<std::size_t>(m++)];
    std::string word, type;
    ORBX_Text::Cut_First_Word(text, nullptr, &word);
    ORBX_Text::Cut_First_Word(text, nullptr, &type);
    a.label = Cut(word, ORBX_Atoms::Label_Width);
    if (!type.empty()) {
      a.chem_symbol =
          std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(type[0]))));
      if (type.size() > 1) {
        a.chem_symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(type[1])));
      }
    }
    const std::vector<float> v = Numbers(text);
    if (v.size() < 5) {
      Fail(" => Problems reading Atoms on PCR file ", k);
      return;
    }
    a.x = {v[0], v[1], v[2]};
    a.mult = SG::Site_Multiplicity(a.x, group);
    a.biso = v[3];
    a.occ = v[4];
    a.thermal_type = "isotr";
    a.u_type = "beta";
    int skip = 1;  // the codes line
    if (v.size() >= 8 && Truncated_Int(v[7]) == 2) {
      const std::vector<float> b = Numbers(Line(lines, k + 2));
      a.thermal_type = "aniso";
      for (std::size_t i = 0; i < 6 && i < b.size(); ++i) a.u[i] = b[i];
      skip = 3;  // codes, beta values and their codes
    }
    for (int s = 0; s <= skip && k; ++s) k = next_data_line(k + 1);
  }
}

}  // namespace ORBX_Structure_Input
