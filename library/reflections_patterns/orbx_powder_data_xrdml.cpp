// XRDML documents, read with an XML parser (expat): the K-alpha
// wavelengths and their ratio, the 2theta range of the scan and its
// intensities in counts.
#include <expat.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "orbx_powder_data_internal.h"
#include "text_math/file_units.h"

namespace ORBX_Powder_Data {

namespace {

constexpr std::string_view Xrdml_Message = " Error reading a profile XRDML-DATA file: end of file";

// What the reader has found, in the order it searches the document: the
// three wavelength elements as consecutive siblings (kAlpha1, kAlpha2, one
// element between, the ratio), then the 2theta positions with their start
// and end, then the intensities.
enum class Stage {
  Alpha1,       // looking for <kAlpha1 unit="Angstrom">
  Alpha2,       // the next sibling must be <kAlpha2 unit="Angstrom">
  Skip_One,     // one sibling skipped (the K-beta line)
  Ratio,        // the next sibling must be <ratioKAlpha2KAlpha1>
  Positions,    // looking for <positions axis="2Theta" unit="deg">
  Start,        // then <startPosition>
  End,          // then <endPosition>
  Intensities,  // then <intensities unit="counts">
  Done
};

struct Scan {
  XML_Parser parser = nullptr;
  Stage stage = Stage::Alpha1;
  int depth = 0;
  int sibling_depth = 0;  // depth of the wavelength elements
  std::string capture;    // the element whose text is being read
  std::string text;
  float lambda1 = 0.0f, lambda2 = 0.0f, ratio = 0.0f, xmin = 0.0f, xmax = 0.0f;
  std::string intensities;
  bool bad_value = false;
};

std::string_view attribute(const XML_Char** atts, std::string_view name) {
  for (int i = 0; atts[i] != nullptr; i += 2)
    if (name == atts[i]) return atts[i + 1];
  return {};
}

void on_start(void* data, const XML_Char* name_c, const XML_Char** atts) {
  Scan& s = *static_cast<Scan*>(data);
  const std::string_view name(name_c);
  ++s.depth;
  auto capture = [&] {
    s.capture = name;
    s.text.clear();
  };
  switch (s.stage) {
    case Stage::Alpha1:
      if (name == "kAlpha1" && attribute(atts, "unit") == "Angstrom") {
        s.sibling_depth = s.depth;
        capture();
      }
      break;
    case Stage::Alpha2:
    case Stage::Skip_One:
    case Stage::Ratio:
      if (s.depth != s.sibling_depth) break;
      if (s.stage == Stage::Skip_One) {
        s.stage = Stage::Ratio;
      } else if (s.stage == Stage::Alpha2 && name == "kAlpha2" &&
                 attribute(atts, "unit") == "Angstrom") {
        capture();
      } else if (s.stage == Stage::Ratio && name == "ratioKAlpha2KAlpha1") {
        capture();
      } else {
        s.stage = Stage::Alpha1;  // not the three in a row: search again
        --s.depth;
        on_start(data, name_c, atts);
      }
      break;
    case Stage::Positions:
      if (name == "positions" && attribute(atts, "axis") == "2Theta" &&
          attribute(atts, "unit") == "deg")
        s.stage = Stage::Start;
      break;
    case Stage::Start:
      if (name == "startPosition") capture();
      break;
    case Stage::End:
      if (name == "endPosition") capture();
      break;
    case Stage::Intensities:
      if (name == "intensities" && attribute(atts, "unit") == "counts") capture();
      break;
    case Stage::Done:
      break;
  }
}

void on_text(void* data, const XML_Char* t, int len) {
  Scan& s = *static_cast<Scan*>(data);
  if (!s.capture.empty()) s.text.append(t, static_cast<std::size_t>(len));
}

void on_end(void* data, const XML_Char* name_c) {
  Scan& s = *static_cast<Scan*>(data);
  --s.depth;
  if (s.capture.empty() || s.capture != name_c) {
    // The wavelength siblings end with their parent.
    if (s.depth < s.sibling_depth - 1 &&
        (s.stage == Stage::Alpha2 || s.stage == Stage::Skip_One || s.stage == Stage::Ratio))
      s.stage = Stage::Alpha1;
    return;
  }
  s.capture.clear();
  auto number = [&](float& v) {
    if (!Detail::Read_Number(s.text, v)) {
      s.bad_value = true;
      XML_StopParser(s.parser, XML_FALSE);
    }
  };
  switch (s.stage) {
    case Stage::Alpha1:
      number(s.lambda1);
      s.stage = Stage::Alpha2;
      break;
    case Stage::Alpha2:
      number(s.lambda2);
      s.stage = Stage::Skip_One;
      break;
    case Stage::Ratio:
      number(s.ratio);
      s.stage = Stage::Positions;
      break;
    case Stage::Start:
      number(s.xmin);
      s.stage = Stage::End;
      break;
    case Stage::End:
      number(s.xmax);
      s.stage = Stage::Intensities;
      break;
    case Stage::Intensities:
      s.intensities.swap(s.text);
      s.stage = Stage::Done;
      XML_StopParser(s.parser, XML_FALSE);
      break;
    default:
      break;
  }
}

}  // namespace

void Read_Pattern_Xrdml(int unit, Diffraction_Pattern& p) {
  Detail::Start_Reading(p);
  Scan s;
  XML_Parser parser = XML_ParserCreate(nullptr);
  s.parser = parser;
  XML_SetUserData(parser, &s);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_text);
  // The parser releases its buffers on every path out of here.
  struct Release {
    XML_Parser p;
    ~Release() { XML_ParserFree(p); }
  } release{parser};

  auto fail = [&](int line) {
    Detail::Fail(Xrdml_Message);
    Pattern_Error_File = File_Units::Unit_File_Name(unit);
    Pattern_Error_Line = line;
  };
  std::string line;
  int line_number = 0;
  bool stopped = false;
  while (!stopped) {
    const int status = File_Units::Read_Line(unit, line);
    if (status > 0) return fail(line_number + 1);
    const bool last = status == -1;
    if (!last) {
      ++line_number;
      line += '\n';
    }
    const XML_Status r = XML_Parse(parser, line.data(), last ? 0 : static_cast<int>(line.size()),
                                   last ? XML_TRUE : XML_FALSE);
    if (r == XML_STATUS_ERROR) {
      if (XML_GetErrorCode(parser) == XML_ERROR_ABORTED) break;
      return fail(static_cast<int>(XML_GetCurrentLineNumber(parser)));
    }
    if (last) break;
  }
  if (s.bad_value || s.stage != Stage::Done) {
    fail(static_cast<int>(XML_GetCurrentLineNumber(parser)));
    Pattern_Error_At_End = s.stage != Stage::Done && !s.bad_value;
    return;
  }
  p.Lambda1 = s.lambda1;
  p.Lambda2 = s.lambda2;
  p.Lambda_Ratio = s.ratio;
  p.Xmin = s.xmin;
  p.Xmax = s.xmax;
  // The intensities are blank-separated words; XML white space is blank.
  for (char& c : s.intensities)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  int words = 0;
  for (std::size_t i = 0; i < s.intensities.size();) {
    const std::size_t b = s.intensities.find_first_not_of(' ', i);
    if (b == std::string::npos) break;
    ++words;
    i = std::min(s.intensities.find(' ', b), s.intensities.size());
  }
  if (words < 1) return fail(static_cast<int>(XML_GetCurrentLineNumber(parser)));
  if (words > Max_Pattern_Points) {
    fail(static_cast<int>(XML_GetCurrentLineNumber(parser)));
    Pattern_Error_Message = Detail::Too_Many_Points_Message;
    return;
  }
  Allocate_Pattern_Arrays(p, words);
  // The step comes from the range and the number of intensities, never from
  // the document's own step values; a single intensity has none.
  p.Step = p.Npts > 1 ? (p.Xmax - p.Xmin) / static_cast<float>(p.Npts - 1) : 0.0f;
  if (Format_IO::Read_List_Items(s.intensities, Detail::Items_Of(std::span<float>(p.Y))) != 0)
    return fail(static_cast<int>(XML_GetCurrentLineNumber(parser)));
  Detail::Count_Variances(p);
  Detail::Fill_Constant_Step(p, p.Npts);
  Detail::Finish_Counts(unit, p);
}

}  // namespace ORBX_Powder_Data
