// The keyword structure file: its title, cell, space group and atoms.
#include <algorithm>
#include <cctype>

#include "text_math/orbx_text.h"
#include "zintor/zintor_files.h"

namespace Zintor {

namespace {

std::string Trimmed_Right(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.pop_back();
  return text;
}

// The keyword file's lookup: the first line, not blank and not starting
// with a blank or "!", whose lower-case text holds the keyword; the text
// after the keyword's word.  `from` (1-based) moves to that line.
std::optional<std::string> Keyword_Text(const std::vector<std::string>& lines, int& from,
                                        std::string_view keyword) {
  for (int k = from; k <= static_cast<int>(lines.size()); ++k) {
    const std::string& line = lines[static_cast<std::size_t>(k - 1)];
    if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '!') continue;
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = lower.find(keyword);
    if (at == std::string::npos) continue;
    std::string rest = line.substr(at);
    ORBX_Text::Cut_First_Word(rest);
    from = k;
    return Trimmed_Right(rest);
  }
  return std::nullopt;
}

// The numbers of a text as GETNUM reads them (at most `limit`).
std::vector<float> Numbers_Of(std::string_view text, std::size_t limit) {
  std::vector<float> values(limit, 0.0f);
  std::vector<int> ivalues(limit, 0);
  int count = 0;
  ORBX_Text::GETNUM(text, values, ivalues, count);
  values.resize(static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(limit))));
  return values;
}

}  // namespace

Keyword_Structure Read_Keyword_Structure(const std::vector<std::string>& lines) {
  Keyword_Structure k;
  int from = 1;
  k.title = Keyword_Text(lines, from, "title").value_or("");
  from = 1;
  k.cell = Numbers_Of(Keyword_Text(lines, from, "cell").value_or(""), 7);
  from = 1;
  k.space_group = Keyword_Text(lines, from, "spgr").value_or("").substr(0, 20);
  const int n = static_cast<int>(lines.size());
  for (int line = 1; line <= n; ++line) {
    int at = line;
    const std::optional<std::string> text = Keyword_Text(lines, at, "atom");
    if (!text) break;
    line = at;
    std::string rest = *text, label, type;
    ORBX_Text::Cut_First_Word(rest, nullptr, &label);
    ORBX_Text::Cut_First_Word(rest, nullptr, &type);
    const std::vector<float> v = Numbers_Of(rest, 10);
    if (v.size() < 3) continue;
    Keyword_Structure::Atom a;
    a.label = label.substr(0, 6);
    a.type = type.substr(0, 2);
    a.x = {v[0], v[1], v[2]};
    a.biso = v.size() >= 4 ? v[3] : 1.0f;
    a.occ = v.size() >= 5 ? v[4] : 1.0f;
    k.atoms.push_back(a);
  }
  return k;
}

}  // namespace Zintor
