// The QN5 powder numor readers: into a powder numor record, or whole into
// named value tables.
#include <sstream>
#include <string>

#include "orbx_raw_data_internal.h"
#include "text_math/kit_text.h"

namespace ORBX_Raw_Data {

namespace {

using Internal::Block_Reader;
using Internal::Fail;
using Internal::Value;

constexpr int QN5_Cells = 1600;
constexpr std::size_t QN5_Long_Text = 1024;  // the A text buffer of the table reader
constexpr std::array<int, Block_Kinds> QN5_Blocks{1, 2, 1, 6, 0, 1, 0};


// The common start of both readers; false after a failure.
bool Start_QN5(std::string_view file_name, std::vector<std::string>& lines) {
  Numor_Error = false;
  if (!Internal::Read_Numor_Lines(file_name, "QN5", lines, "numor")) return false;
  if (Block_Counts != QN5_Blocks) {
    Fail("This numor does not correspond with QN5 Format");
    return false;
  }
  Index_Numor_Blocks(lines, static_cast<int>(lines.size()));
  return true;
}

// text from 1-based position `from` for `count` characters (none when not
// positive), trailing blanks removed.
std::string Piece(std::string_view text, long long from, long long count) {
  if (count <= 0 || from < 1 || from > static_cast<long long>(text.size())) return {};
  return std::string(ORBX_Kit::Trim_Right(
      text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count))));
}

}  // namespace

void Read_Numor_QN5(std::string_view file_name, Powder_Numor_Record& num) {
  Init_Powder_Numor(num);
  std::vector<std::string> lines;
  if (!Start_QN5(file_name, lines)) return;
  Block_Reader block{lines, file_name};
  num.scan_type = "2theta";
  num.n_frames = 1;
  num.n_pixels = QN5_Cells;
  num.scan[1] = 0.1f;
  if (!block.R(1, num.numor)) return;
  int n_chars = 0;
  std::string text;
  if (!block.A(1, n_chars, text)) return;
  if (n_chars > 0) Internal::Set_Header_Texts(text, num.instrument, num.header);
  if (!block.A(2, n_chars, text, QN5_Long_Text)) return;
  if (n_chars > 0) {
    const auto pos = [&](std::string_view what) {
      const std::size_t p = text.find(what);
      return p == std::string::npos ? 0LL : static_cast<long long>(p) + 1;
    };
    const long long t = pos("Title :"), l = pos("Local");
    std::string title;
    if (t > 0) title = Piece(text, t + 7, l - t - 8);
    const long long s = pos("SAMPLE             :"), e = pos("Experimentalist");
    if (s > 0) title = Piece(text, s + 20, e - s - 21) + "--" + std::string(ORBX_Kit::Trim_Right(title));
    num.title = Internal::Field(title, Numor_Title_Width);
  }
  if (!block.F(1)) return;
  if (N_Block_Reals > 0) num.wavelength = Value(Block_Reals, 4);
  if (!block.F(5)) return;
  if (N_Block_Reals > 0) {
    num.monitor = Value(Block_Reals, 51);
    num.time = Value(Block_Reals, 52);
  }
  if (!block.F(6)) return;
  if (N_Block_Reals > 0) {
    num.environment[0] = Value(Block_Reals, 2);
    num.environment[1] = Value(Block_Reals, 3);
    num.environment[2] = Value(Block_Reals, 4);
    num.scan[0] = Value(Block_Reals, 5);
  }
  if (Header_Only) return;
  if (!block.J(1)) return;
  if (N_Block_Ints != QN5_Cells) return;
  num.counts.Assign(QN5_Cells, 1, 0.0f);
  for (int i = 1; i <= QN5_Cells; ++i) num.counts(i - 1, 0) = static_cast<float>(Value(Block_Ints, i));
}

void Read_Numor_QN5_Tables(std::string_view file_name, QN5_Numor_Tables& tables) {
  tables = QN5_Numor_Tables{};
  std::vector<std::string> lines;
  if (!Start_QN5(file_name, lines)) return;
  Block_Reader block{lines, file_name};
  if (!block.R(1, tables.numor)) return;
  int n_chars = 0;
  std::string text;
  if (!block.A(1, n_chars, text)) return;
  if (n_chars > 0) {
    tables.instrument = Internal::Field(text.substr(0, 4), 4);
    tables.header_a = Internal::Field(text.substr(4, 10), 10);
    tables.header_b = Internal::Field(text.substr(14, 18), 20);
  }
  if (!block.A(2, n_chars, text, QN5_Long_Text)) return;
  auto& items = tables.header_items;
  if (n_chars > 0 && n_chars <= 80) {
    items.n = 4;
    items.names = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
    items.values.assign(4, {});
    items.values[0] = Internal::Field(text, Table_Text_Width);
    tables.title = Internal::Field(text, 80);
  } else if (n_chars > 80) {
    // The items that the text holds, each ended by a TAB; text after the
    // last TAB (the data lines' padding) is no item.  The line feeds that
    // join the data lines are no part of the items.
    std::string joined;
    for (char c : text)
      if (c != '\n') joined += c;
    std::string_view rest(joined);
    while (true) {
      const std::size_t tab = rest.find('\t');
      if (tab == std::string_view::npos) break;
      const std::string_view item = rest.substr(0, tab);
      rest.remove_prefix(tab + 1);
      const std::size_t colon = item.find(':');
      if (colon == std::string_view::npos) {
        items.names.emplace_back();
        items.values.push_back(Internal::Field(item, Table_Text_Width));
      } else {
        items.names.push_back(Internal::Field(item.substr(0, colon), Table_Name_Width));
        items.values.push_back(Internal::Field(item.substr(colon + 1), Table_Text_Width));
      }
    }
    items.n = static_cast<int>(items.names.size());
  }
  Numor_Table<float>* f_tables[] = {&tables.block_f1, &tables.block_f2, &tables.block_f3,
                                    &tables.block_f4, &tables.block_f5, &tables.block_f6};
  for (int b = 1; b <= 6; ++b) {
    if (!block.F(b)) return;
    if (N_Block_Reals <= 0) continue;
    auto& table = *f_tables[b - 1];
    const int n = N_Block_Reals;
    table.n = n;
    table.names.assign(static_cast<std::size_t>(n), {});
    table.values.assign(Block_Reals.begin(), Block_Reals.end());
    // Five names a free-text line, from the second line on; a line of fewer
    // names fills what it has, names beyond the values are dropped.
    for (std::size_t j = 2; j <= Block_Text.size(); ++j) {
      std::istringstream words(Block_Text[j - 1]);
      std::string word;
      for (int w = 1; w <= 5 && (words >> word); ++w) {
        const long long k = 5LL * static_cast<long long>(j - 2) + w;
        if (k <= n) table.names[static_cast<std::size_t>(k - 1)] = Internal::Field(word, Table_Name_Width);
      }
    }
  }
  if (!block.J(1)) return;
  if (N_Block_Ints > 0) {
    tables.block_j1.n = N_Block_Ints;
    tables.block_j1.names = {" N. of Counts"};
    tables.block_j1.values = Block_Ints;
  }
}

}  // namespace ORBX_Raw_Data
