// Read_Xrdml_Data (INSTR 13, ".xrdml"): an XML text read line by line for
// four element texts in turn, each on a line after the previous one: the
// 2theta positions, their start and end, and the counts.
#include <string>
#include <vector>

#include "engine/data_model/pattern_record.h"
#include "observed_data_internal.h"

namespace Observed_Data::Detail {

namespace {

constexpr std::string_view Positions_Tag = "<positions axis=\"2Theta\" unit=\"deg\">";
constexpr std::string_view Intensities_Tag = "<intensities unit=\"counts\">";
// The element that later versions of the format write in its place.
constexpr std::string_view Counts_Tag = "<counts unit=\"counts\">";
constexpr std::string_view Message_Head = " Error reading a profile XRDML-DATA file: ";

// Reads lines up to the one that holds `tag`; false at the end of the file.
bool Find_Line(Reading& r, std::string_view tag, std::string& line) {
  while (r.Next(line) == 0)
    if (line.find(tag) != std::string::npos) return true;
  return false;
}

// The text between the opening tag and the closing one on the same line;
// nullopt when the line does not close the element (an element split over
// lines, or one cut by the line buffer).
std::optional<std::string_view> Element_Text(std::string_view line, std::string_view open,
                                             std::string_view close) {
  const std::size_t start = line.find(open) + open.size();
  const std::size_t end = line.find(close, start);
  if (end == std::string_view::npos) return std::nullopt;
  return line.substr(start, end - start);
}

// One of the two positions: the number of the element on its line.
bool Read_Position(Reading& r, std::string_view name, float& value) {
  const std::string open = "<" + std::string(name) + ">", close = "</" + std::string(name) + ">";
  std::string line;
  if (!Find_Line(r, open, line))
    return r.Fail_Message(std::string(Message_Head) + open + " string not found!");
  const auto text = Element_Text(line, open, close);
  if (!text) return r.Fail_Message(std::string(Message_Head) + open + " does not end on its line");
  if (!ORBX_Data_Lines::Read_Number(*text, value))
    return r.Fail_Message(std::string(Message_Head) + "error reading " + open);
  return true;
}

}  // namespace

bool Read_Xrdml(Reading& r) {
  auto& pat = r.pattern;
  std::string line;
  if (!Find_Line(r, Positions_Tag, line))
    return r.Fail_Message(std::string(Message_Head) + "end of file!");
  if (!Read_Position(r, "startPosition", pat.Thmin) || !Read_Position(r, "endPosition", pat.Thmax))
    return false;
  // The intensities, or the counts of the later versions.
  bool counts_element = false;
  while (true) {
    if (r.Next(line) != 0)
      return r.Fail_Message(std::string(Message_Head) + std::string(Intensities_Tag) +
                            " string not found!");
    if (line.find(Intensities_Tag) != std::string::npos) break;
    if (line.find(Counts_Tag) != std::string::npos) {
      counts_element = true;
      break;
    }
  }
  const auto text = counts_element ? Element_Text(line, Counts_Tag, "</counts>")
                                   : Element_Text(line, Intensities_Tag, "</intensities>");
  if (!text)
    return r.Fail_Message(std::string(Message_Head) +
                          "the intensities do not end on their line (at most 256000 characters)");
  const std::string_view counts = ORBX_Kit::Trim_Left(*text);
  const int npts = Count_Line_Words(counts);
  if (!r.Check_Point_Limit(npts)) return false;
  pat.NPTS = npts;
  // A single count has no step.  Several need an end position beyond the
  // start: the points would all lie on one angle or run backwards.
  pat.Step = npts > 1 ? (pat.Thmax - pat.Thmin) / static_cast<float>(npts - 1) : 0.0f;
  if (npts > 1 && !(pat.Step > 0.0f))
    return r.Fail_Message(std::string(Message_Head) +
                          "the end position does not lie beyond the start position");
  if (Format_IO::Read_List_Items(
          counts, ORBX_Data_Lines::Items_Of(r.Y.first(static_cast<std::size_t>(npts)))) != 0)
    return r.Fail_Message(std::string(Message_Head) + "error reading the intensities");
  r.Fill_Constant_Step(npts);
  Count_Variances(r, npts);
  return true;
}

}  // namespace Observed_Data::Detail
