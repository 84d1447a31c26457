// Syntax and keyword lines of the structure files: trimming, words,
// numbers, and the search for a keyword that opens a line.
#include <algorithm>

#include "orbx_structure_input_internal.h"
#include "text_math/kit_error.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Input {

void Reset_Error_Structure_Input() {
  Structure_Input_Error = false;
  Structure_Input_Message.clear();
  Structure_Input_Line = 0;
}

namespace Internal {

// The line is stored beside the message, not written into it; Locate_Failure appends it later.
void Fail(std::string_view message, int line) {
  ORBX_Kit::Module_Error<Structure_Input_Error, Structure_Input_Message>::Set(message);
  Structure_Input_Line = line;
}

// The name is passed apart from the text around it, so that a long path can be kept whole in the
// message. The error flag is set here by hand, because Set_Error_Message is handed just the
// message.
void Fail_Naming(std::string_view before, std::string_view name, std::string_view after, int line) {
  Structure_Input_Error = true;
  ORBX_Kit::Set_Error_Message(Structure_Input_Message, before, name, after);
  Structure_Input_Line = line;
}

void Clear() { Reset_Error_Structure_Input(); }

// The cell is not reset here; a caller that needs default cell values must set them elsewhere.
void Reset_Outputs(SpaceGroup_Record& group, Atom_Array& atoms) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  ORBX_Space_Groups::Reset_SpaceGroup_Record(group);
}

std::string Upper(std::string_view s) { return ORBX_Text::Upper_Case_Copy(s); }
std::string Lower(std::string_view s) { return ORBX_Text::Lower_Case_Copy(s); }

// Columns count from 1 and both ends are included; a range past the end is cut short. Columns 10
// to 15 of "XYZ_FRAME 1 0 0" are " 1 0 0", and a start beyond the text gives an empty string.
std::string Columns(std::string_view s, std::size_t from, std::size_t to) {
  if (from < 1 || from > s.size() || to < from) return std::string();
  return std::string(s.substr(from - 1, to - from + 1));
}

// Compares a prefix, not a word: "CELLS" starts with "cell" here, while Find_Line_Keyword would
// not match the two.
bool Starts_With_Nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  return Upper(s.substr(0, prefix.size())) == Upper(prefix);
}

// Blanks alone separate words; a tab stays inside its word.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    // Without a further blank, find gives npos and min turns it into the end of the text. After
    // trailing blanks j equals i, so no empty word is added.
    const std::size_t j = std::min(text.find(' ', i), text.size());
    if (j > i) w.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return w;
}

// The result is as long as the count of numbers read, which callers test through size(). The
// capacity must not be negative, as it sizes both buffers.
std::vector<float> Numbers(std::string_view text, int capacity) {
  std::vector<float> v(static_cast<std::size_t>(capacity));
  std::vector<int> iv(static_cast<std::size_t>(capacity));
  int n = 0;
  ORBX_Text::GETNUM(text, v, iv, n);
  v.resize(static_cast<std::size_t>(std::clamp(n, 0, capacity)));
  return v;
}

// On false, value is left as it was.
bool One_Number(std::string_view text, float& value) {
  const std::vector<std::string> w = Words(text);
  if (w.size() != 1) return false;
  // Room for two numbers, so that a word yielding a second one is refused instead of being read as
  // its first.
  const std::vector<float> v = Numbers(w[0], 2);
  if (v.size() != 1 || ORBX_Text::Text_Error_Flag) return false;
  value = v[0];
  return true;
}

Values_Sigmas Numbers_With_Sigmas(std::string_view text, int capacity) {
  Values_Sigmas r;
  r.values.resize(static_cast<std::size_t>(capacity));
  r.sigmas.resize(static_cast<std::size_t>(capacity));
  int n = 0;
  ORBX_Text::Numbers_With_Sigmas(text, r.values, r.sigmas, n);
  // Copied at once, because the flag is shared and a later text call may change it.
  r.error = ORBX_Text::Text_Error_Flag;
  n = std::clamp(n, 0, capacity);
  r.values.resize(static_cast<std::size_t>(n));
  r.sigmas.resize(static_cast<std::size_t>(n));
  return r;
}

// Lines count from 1. A number out of range gives an empty view, which Is_Comment_Line treats as a
// line to skip. The view points into lines and must not outlive them.
std::string_view Line(Lines lines, int k) {
  if (k < 1 || k > static_cast<int>(lines.size())) return std::string_view();
  return lines[static_cast<std::size_t>(k - 1)];
}

bool Is_Comment_Line(std::string_view line, std::optional<char> comment) {
  const std::string_view t = Trim_Left(line);
  return t.empty() || t[0] == '!' || (comment && t[0] == *comment);
}

// Returns the first line whose whole first word is the keyword, in either case, with the trimmed
// rest: "cell" finds "  Cell 5 6 7" and returns "5 6 7". Without a match the result is a default
// Keyword_Line.
Keyword_Line Find_Line_Keyword(Lines lines, int first, int last, std::string_view keyword,
                               std::optional<char> comment) {
  const std::string key = Lower(Trim(keyword));
  last = std::min<int>(last, static_cast<int>(lines.size()));
  for (int k = std::max(first, 1); k <= last; ++k) {
    const std::string_view line = Line(lines, k);
    if (Is_Comment_Line(line, comment)) continue;
    const std::string_view t = Trim_Left(line);
    const std::size_t end = std::min(t.find(' '), t.size());
    const std::string word = Lower(t.substr(0, end));
    // The aliases work one way: key "spaceg" accepts the word "spacegroup", but key "spacegroup"
    // does not accept "spaceg".
    const bool alias =
        (key == "spaceg" && word == "spacegroup") || (key == "wave" && word == "wavelength");
    if (word != key && !alias) continue;
    return {k, std::string(Trim(t.substr(end)))};
  }
  return {};
}

// The conversion uses the cell, so the cell must be read first. Values under any other tag are
// kept and just relabelled, so a second call changes nothing.
void To_Beta(Atom_Record& a, const Cell_Type& cell) {
  if (a.u_type == "u_ij") {
    a.u = ORBX_Cell::Aniso_U_to_Beta(a.u, cell);
    a.u_sigma = ORBX_Cell::Aniso_U_to_Beta(a.u_sigma, cell);
  } else if (a.u_type == "b_ij") {
    a.u = ORBX_Cell::Aniso_B_to_Beta(a.u, cell);
    a.u_sigma = ORBX_Cell::Aniso_B_to_Beta(a.u_sigma, cell);
  }
  a.u_type = "beta";
}

}  // namespace Internal
}  // namespace ORBX_Structure_Input
