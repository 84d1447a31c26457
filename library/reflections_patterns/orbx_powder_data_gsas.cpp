// GSAS raw data files: a title, BANK lines with the binning and the data
// type, and the data records of the types STD, ESD and ALT.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_powder_data_internal.h"
#include "text_math/format_io.h"

namespace ORBX_Powder_Data {

namespace {

constexpr std::size_t Gsas_Line_Width = 80;
constexpr int Header_Lines = 7;

bool is_bank_line(const std::string& line) { return line.compare(0, 4, "BANK") == 0; }

// The blank-separated words of columns 5 to 80 of a BANK line.
std::vector<std::string> bank_words(const std::string& line) {
  std::vector<std::string> words;
  const std::string_view s = std::string_view(line).substr(std::min<std::size_t>(4, line.size()));
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t b = s.find_first_not_of(' ', i);
    if (b == std::string_view::npos) break;
    const std::size_t e = std::min(s.find(' ', b), s.size());
    words.emplace_back(s.substr(b, e - b));
    i = e;
  }
  return words;
}

struct Bank_Line {
  int bank = 0;
  int nchan = 0;
  std::string bintyp;
  float bcoef1 = 0.0f, bcoef2 = 0.0f;
  std::string data_type = "STD";
};

// Reads the words of a BANK line; false when a numeric word is not a number.
bool read_bank_line(const std::vector<std::string>& w, Bank_Line& b) {
  auto word = [&](std::size_t k) {
    return k < w.size() ? std::string_view(w[k]) : std::string_view();
  };
  int records = 0;
  float coef[4] = {};
  if (!Detail::Read_Number(word(0), b.bank)) return false;
  if (w.size() > 1 && !Detail::Read_Number(word(1), b.nchan)) return false;
  if (w.size() > 2 && !Detail::Read_Number(word(2), records)) return false;
  b.bintyp = Detail::Field(word(3), 8);
  for (std::size_t k = 0; k < 4; ++k)
    if (w.size() > 4 + k && !Detail::Read_Number(word(4 + k), coef[k])) return false;
  b.bcoef1 = coef[0];
  b.bcoef2 = coef[1];
  if (w.size() >= 9) b.data_type = Detail::Field(word(8), 8);
  return true;
}

}  // namespace

void Read_Pattern_Gsas(int unit, Diffraction_Pattern& p, std::optional<std::string_view> tof_tag) {
  Detail::Start_Reading(p);
  int wanted = 1;
  float divisor = 100.0f;  // centidegrees
  if (tof_tag) {
    divisor = 1.0f;
    const std::string tag = Detail::Field(*tof_tag, 4);
    if (tag.size() > 3 && !Detail::Read_Number(tag.substr(3, 1), wanted)) wanted = 1;
  }
  Detail::Line_Source lines(unit, Gsas_Line_Width);
  constexpr std::string_view Not_Found = " => Error in the input GSAS-file: BANK not found!";
  std::string line;
  bool found = false;
  for (int k = 0; k < Header_Lines && !found; ++k) {
    if (lines.Next(line) != 0) return lines.Fail(Not_Found);
    if (k == 0) Detail::Set_Field(p.Title, line, Title_Width);
    found = is_bank_line(line);
  }
  if (!found) return lines.Fail(Not_Found);

  Bank_Line bank;
  for (;;) {
    if (!read_bank_line(bank_words(line), bank)) return lines.Fail(Detail::Instr_Message);
    if (bank.bank == wanted) break;
    do {
      if (lines.Next(line) != 0)
        return lines.Fail(Format_IO::Write(
            "(a,i2,a)", " Error in Intensity file, BANK number: ", wanted, " not found!"));
    } while (!is_bank_line(line));
  }
  if (!Detail::Allocate_Points(lines, p, bank.nchan, Detail::Instr_Message)) return;
  const int n = p.Npts;
  std::vector<int> counts(static_cast<std::size_t>(n), 1);

  // A bad number or the end of the file in the data is not reported: the
  // file steps back one record and the values read so far stand.
  auto read = [&](const char* format, std::span<const Format_IO::In_Item> items,
                  std::size_t per_line) {
    if (lines.Read_Fixed(Format_IO::Parse(format), items, per_line) != 0) lines.Back();
  };
  auto values = [](std::initializer_list<std::span<float>> columns, int n_points) {
    std::vector<Format_IO::In_Item> items;
    items.reserve(columns.size() * static_cast<std::size_t>(n_points));
    for (int i = 0; i < n_points; ++i)
      for (auto c : columns) Format_IO::detail::add_in(items, c[static_cast<std::size_t>(i)]);
    return items;
  };
  const std::string& type = bank.data_type;
  std::vector<float> sd(static_cast<std::size_t>(n));
  if (type == "STD" || type == "ESD") {
    // A standard bank is marked as a constant step even when its binning is
    // then refused; an ESD bank only once its binning is accepted.
    if (type == "STD") p.Constant_Step = true;
    if (bank.bintyp != "CONST")
      return lines.Fail(type == "STD" ? " => Only BINTYP=CONST is allowed for standard data"
                                      : " => Only BINTYP=CONST is allowed for ESD data");
    p.Constant_Step = true;
    p.Xmin = bank.bcoef1 / divisor;
    p.Step = bank.bcoef2 / divisor;
    p.Xmax = p.Xmin + static_cast<float>(n - 1) * p.Step;
    if (type == "ESD") {
      read("(10f8.0)", values({p.Y, sd}, n), 10);
      for (int i = 0; i < n; ++i) p.Sigma[i] = sd[i] * sd[i];
    } else {
      if (tof_tag) {
        read("(10f8.0)", values({p.Y}, n), 10);
      } else {
        std::vector<Format_IO::In_Item> items;
        for (int i = 0; i < n; ++i) {
          Format_IO::detail::add_in(items, counts[i]);
          Format_IO::detail::add_in(items, p.Y[i]);
        }
        read("(10(i2,f6.0))", items, 20);
      }
      for (int& c : counts)
        if (c == 0) c = 1;
      for (int i = 0; i < n; ++i) p.Sigma[i] = std::abs(p.Y[i]) / static_cast<float>(counts[i]);
    }
    Detail::Fill_Constant_Step(p, n);
  } else if (type == "ALT") {
    if (bank.bintyp == "RALF" || bank.bintyp == "CONST") {
      read("(4(f8.0,f7.0,f5.0))", values({p.X, p.Y, sd}, n), 12);
      for (float& x : p.X) x /= 32.0f;  // 1/32 microsecond units
    }
    if (bank.bintyp == "RALF") {
      p.Constant_Step = false;
      // Counts per unit time of flight of each bin (the last bin has no width).
      for (int i = 0; i + 1 < n; ++i) {
        const float w = p.X[i + 1] - p.X[i];
        p.Y[i] = 1000.0f * p.Y[i] / w;
        const float s = 1000.0f * sd[i] / w;
        p.Sigma[i] = s * s;
      }
      p.Npts = n - 1;
      p.Xmin = bank.bcoef1 / 32.0f;
      p.Step = bank.bcoef2 / 32.0f;
      p.Xmax = p.Npts > 0 ? p.X[p.Npts - 1] : p.Xmin;
    } else if (bank.bintyp == "CONST") {
      p.Constant_Step = true;
      for (int i = 0; i < n; ++i) p.Sigma[i] = sd[i] * sd[i];
      p.Xmin = bank.bcoef1;
      p.Step = bank.bcoef2;
      p.Xmax = p.X[n - 1];
    } else {
      lines.Fail(" =>  Only BINTYP=RALF or CONST is allowed for ALT data");
    }
  }
  Detail::Finish_Counts(unit, p);
}

}  // namespace ORBX_Powder_Data
