// The VARY and FIX lines of a pattern and their keywords.
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/pattern_record.h"

namespace Control_File {

namespace {

bool Is_Separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Position of the first word of `line` that begins with `keyword` (and,
// when `whole`, is nothing else), or npos.
std::size_t Word_Beginning_With(std::string_view line, std::string_view keyword, bool whole) {
  if (keyword.empty()) return std::string_view::npos;
  for (std::size_t p = line.find(keyword); p != std::string_view::npos;
       p = line.find(keyword, p + 1)) {
    const bool starts = p == 0 || Is_Separator(line[p - 1]);
    const std::size_t end = p + keyword.size();
    const bool ends = end == line.size() || Is_Separator(line[end]);
    if (starts && (ends || !whole)) return p;
  }
  return std::string_view::npos;
}

}  // namespace

bool Has_Keyword(std::string_view line, std::string_view keyword) {
  return Word_Beginning_With(line, keyword, true) != std::string_view::npos;
}

std::optional<int> Keyword_Number(std::string_view line, std::string_view keyword) {
  const std::size_t p = Word_Beginning_With(line, keyword, false);
  if (p == std::string_view::npos) return std::nullopt;
  int n = 0;
  if (Format_IO::Read_List(line.substr(p + keyword.size()), n) != 0) return std::nullopt;
  return n;
}

bool Vary_Has(Data_Model::Engine_Records& R, int pattern, std::string_view keyword) {
  const Data_Model::Pattern_Record& p = Data_Model::Pattern(R, pattern);
  return p.Vary_Flag && Has_Keyword(p.Vary_Line, keyword);
}

bool Fix_Has(Data_Model::Engine_Records& R, int pattern, std::string_view keyword) {
  const Data_Model::Pattern_Record& p = Data_Model::Pattern(R, pattern);
  return p.Fix_Flag && Has_Keyword(p.Fix_Line, keyword);
}

void Vary_Fix_Slots(Data_Model::Engine_Records& R, int pattern,
                    std::initializer_list<std::string_view> keywords, int first, int last) {
  bool vary = false, fix = false;
  for (std::string_view k : keywords) {
    vary = vary || Vary_Has(R, pattern, k);
    fix = fix || Fix_Has(R, pattern, k);
  }
  Data_Model::Pattern_Record& p = Data_Model::Pattern(R, pattern);
  for (int s = first; s <= last; ++s) {
    if (vary && std::fabs(p.GLB_Code[s]) < 0.001f) p.GLB_Code[s] = 1.0f;
    if (fix) p.GLB_Code[s] = 0.0f;
  }
}

void Read_Vary_Fix_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int pattern) {
  Data_Model::Pattern_Record& p = Data_Model::Pattern(R, pattern);
  // The next line that has no "!" in column 1 (comments before it are
  // consumed and counted); false at the end of the file.
  const auto candidate = [&](std::string& text) {
    while (lines.Line(text, Line_Width, false))
      if (text.empty() || text[0] != '!') return true;
    return false;
  };
  // The VARY line, then the FIX line; a line that is not one is put back.
  const auto probe = [&](std::string_view keyword, std::string& kept, bool& flag) {
    std::string text;
    if (!candidate(text)) return;
    if (!Has_Keyword(text, keyword)) {
      lines.Put_Back();
      return;
    }
    kept = Trim_Right(text);
    flag = true;
  };
  probe("VARY", p.Vary_Line, p.Vary_Flag);
  probe("FIX", p.Fix_Line, p.Fix_Flag);
}

}  // namespace Control_File
