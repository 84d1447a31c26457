// The reader of the magnetic space-group data base.  Every read starts at a
// new line and takes its values in free format (blank- or comma-separated,
// texts in quotes when they hold blanks, commas or slashes) over as many
// lines as it needs; the rest of its last line is skipped.
#include <charconv>
#include <fstream>
#include <cstdlib>
#include <string_view>

#include "console_tools/pellucor/magnetic_database.h"
#include "text_math/kit_error.h"

namespace Pellucor {
namespace {

// Turns lines into values on request. Nothing of a line is kept between two calls of Read, so the
// layout of the file must agree with the sequence of reads; one read too many or too few shifts
// whatever follows.
class Record_Reader {
 public:
  Record_Reader(std::istream& in, const std::string& name) : in_(in), name_(name) {}

  // The next N values of one read; false at a short file.
  bool Read(std::size_t n, std::vector<std::string>& values) {
    values.clear();
    // A read of no values still uses up one line. A count of 0 for operators or translations is
    // therefore followed by a line of its own in the file.
    if (n == 0) return Next_Line();
    // A line with too few values, or a blank one, just makes the loop go on to the next.
    while (values.size() < n) {
      if (!Next_Line()) return false;
      Split(values, n);
    }
    return true;
  }
  int Line() const { return line_; }
  std::string Where() const { return name_ + ", line " + std::to_string(line_); }

 private:
  // The counter moves only on success, so after a short file Where names the last line that was
  // there.
  bool Next_Line() {
    if (!std::getline(in_, text_)) return false;
    ++line_;
    return true;
  }
  // Stops as soon as n values are held, which drops the rest of the line. Separators in a row
  // count as one: "1,,2" gives two values, and an empty value needs a pair of quotes.
  void Split(std::vector<std::string>& values, std::size_t n) {
    std::size_t i = 0;
    while (i < text_.size() && values.size() < n) {
      const char c = text_[i];
      if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
        // The CR of a CR LF line end is skipped as a separator and does not stick to the last
        // value.
        ++i;
      } else if (c == '"' || c == '\'') {
        // A quote opens a text only at the start of a value and is closed by the same character,
        // so "P2'" in double quotes keeps its apostrophe. Without a closing quote the text runs to
        // the end of the line.
        const std::size_t e = text_.find(c, i + 1);
        const std::size_t end = e == std::string::npos ? text_.size() : e;
        values.emplace_back(text_.substr(i + 1, end - i - 1));
        i = end + 1;
      } else {
        // Only separators end a bare word; a quote inside it, as in P2', stays part of the value.
        std::size_t e = text_.find_first_of(" ,\t\r", i);
        if (e == std::string::npos) e = text_.size();
        values.emplace_back(text_.substr(i, e - i));
        i = e;
      }
    }
  }
  std::istream& in_;
  std::string name_, text_;
  int line_ = 0;
};

// The whole text must be one decimal integer within int: "-1" passes, while "+3", "1.0" and an
// empty text fail.
bool To_Int(const std::string& s, int& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The checking layer over Record_Reader. Its methods return false with the reason already in
// message, so callers just pass the false on. The list v is replaced by each Read: values have to
// be converted or copied before the next one.
struct Parse {
  Record_Reader& reader;
  std::string& message;
  std::vector<std::string> v;

  bool Fail(const std::string& why) {
    message = why + " (" + reader.Where() + ")";
    return false;
  }
  bool Read(std::size_t n, const char* what) {
    if (!reader.Read(n, v)) return Fail(std::string("End of file while reading ") + what);
    return true;
  }
  // Takes v[from] to v[from + n - 1] without a bounds check; the Read before it must have asked
  // for at least that many.
  bool Ints(std::size_t from, std::size_t n, int* out, const char* what) {
    for (std::size_t k = 0; k < n; ++k)
      if (!To_Int(v[from + k], out[k])) return Fail(std::string("Not an integer in ") + what);
    return true;
  }
  bool Count(int limit, const char* what, int& n) {
    if (!Read(1, what) || !Ints(0, 1, &n, what)) return false;
    // Checked before the count is used: a negative one cast to size_t would become a huge size for
    // the lists below.
    if (n < 0 || n > limit)
      return Fail(std::string("The ") + what + " " + std::to_string(n) + " is outside 0.." +
                  std::to_string(limit));
    return true;
  }
  // Denominators pass through here because the reports divide by them.
  bool Positive(int d, const char* what) { return d > 0 ? true : Fail(std::string("A denominator not above 0 in ") + what); }

  bool Point_Operators(Point_Operator* table, int count, const char* error) {
    for (int i = 1; i <= count; ++i) {
      if (!Read(12, "the point operators")) return false;
      int n = 0;
      if (!Ints(0, 1, &n, "the point operators")) return false;
      // Group operators refer to a point operator by its number, so the numbering has to run 1, 2,
      // 3 without gaps for number i to sit at index i - 1.
      if (n != i) return Fail(error);
      Point_Operator& p = table[i - 1];
      p.Label = v[1];
      p.Coordinates = v[2];
      int m[9];
      if (!Ints(3, 9, m, "the point operators")) return false;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.Rotation[r][c] = m[3 * r + c];
    }
    return true;
  }

  // Reads one setting's block in file order: operators, lattice translations, Wyckoff sites. The
  // flag og picks the lists to fill, while g.Sites is shared by both settings.
  bool Setting(Magnetic_Group_Record& g, bool og, int point_limit) {
    int n = 0;
    if (!Count(Max_Group_Operators, "operator count", n)) return false;
    std::vector<Magnetic_Operator>& ops = og ? g.Og_Operators : g.Bns_Operators;
    // The operators come in a single read, six values apiece, so they may be spread over lines
    // freely; operator k = 2 uses v[12] to v[17].
    if (!Read(6 * static_cast<std::size_t>(n), "the operators")) return false;
    ops.assign(static_cast<std::size_t>(n), {});
    for (std::size_t k = 0; k < ops.size(); ++k) {
      int f[6];
      if (!Ints(6 * k, 6, f, "the operators")) return false;
      if (f[0] < 1 || f[0] > point_limit) return Fail("A point-operator number outside the table");
      if (!Positive(f[4], "the operators")) return false;
      if (f[5] != 1 && f[5] != -1) return Fail("A time-reversal flag other than 1 or -1");
      ops[k] = {f[0], {f[1], f[2], f[3]}, f[4], f[5]};
    }
    if (!Count(Max_Lattice_Translations, "lattice translation count", n)) return false;
    std::vector<Lattice_Translation>& lat = og ? g.Og_Lattice : g.Bns_Lattice;
    if (!Read(4 * static_cast<std::size_t>(n), "the lattice translations")) return false;
    lat.assign(static_cast<std::size_t>(n), {});
    for (std::size_t k = 0; k < lat.size(); ++k) {
      int f[4];
      if (!Ints(4 * k, 4, f, "the lattice translations") || !Positive(f[3], "the lattice translations"))
        return false;
      lat[k] = {{f[0], f[1], f[2]}, f[3]};
    }
    if (!Count(Max_Wyckoff_Sites, "Wyckoff site count", n)) return false;
    // resize and not assign: on the OG pass the sites still hold their BNS positions, which new
    // elements would lose.
    g.Sites.resize(static_cast<std::size_t>(n));
    for (Wyckoff_Site& s : g.Sites) {
      int m = 0;
      // The order matters: the || stops at a failed Read, before Ints touches v.
      if (!Read(3, "a Wyckoff site") || !Ints(0, 1, &m, "a Wyckoff site") ||
          !Ints(1, 1, &s.Multiplicity, "a Wyckoff site"))
        return false;
      if (m < 0 || m > Max_Site_Positions)
        return Fail("The position count " + std::to_string(m) + " is outside 0..96");
      // The label is one character; an empty quoted text becomes a blank.
      s.Label = v[2].empty() ? ' ' : v[2][0];
      std::vector<Wyckoff_Position>& pos = og ? s.Og_Positions : s.Positions;
      pos.assign(static_cast<std::size_t>(m), {});
      for (Wyckoff_Position& p : pos) {
        int f[22];
        if (!Read(22, "a Wyckoff position") || !Ints(0, 22, f, "a Wyckoff position") ||
            !Positive(f[3], "a Wyckoff position"))
          return false;
        p.Numerators = {f[0], f[1], f[2]};
        p.Denominator = f[3];
        for (int c = 0; c < 3; ++c)
          for (int r = 0; r < 3; ++r) {
            // After three numerators and a denominator come two matrices by columns, 4 + 9 + 9 =
            // 22 values. Row 2 of column 1 is f[9] for the position and f[18] for the moment.
            p.Position[r][c] = f[4 + 3 * c + r];
            p.Moment[r][c] = f[13 + 3 * c + r];
          }
      }
    }
    return true;
  }
};

}  // namespace

// On false the table may be partly filled, with the point operators and the groups read so far;
// use it only after true.
bool Read_Magnetic_Db_Text(std::istream& In, const std::string& Name, Magnetic_Group_Table& Table,
                           std::string& Message) {
  Message = " ";
  Record_Reader reader(In, Name);
  Parse p{reader, Message, {}};
  if (!p.Point_Operators(Table.Cubic.data(), 48, "Error in numbering of nonhexagonal point operators") ||
      !p.Point_Operators(Table.Hexagonal.data(), 24, "Error in numbering of hexagonal point operators"))
    return false;
  // Reading into a used table replaces its groups instead of adding to them.
  Table.Groups.clear();
  for (int g = 1; g <= Magnetic_Group_Count; ++g) {
    Magnetic_Group_Record rec;
    if (!p.Read(9, "a group's numbers and symbols")) return false;
    if (!p.Ints(0, 2, rec.Bns_Number.data(), "a group's numbers") ||
        !p.Ints(4, 3, rec.Og_Number.data(), "a group's numbers"))
      return false;
    // The texts are copied now because the read of the type overwrites v.
    rec.Bns_Label = p.v[2];
    rec.Bns_Symbol = p.v[3];
    rec.Og_Label = p.v[7];
    rec.Og_Symbol = p.v[8];
    if (!p.Read(1, "the group type") || !p.Ints(0, 1, &rec.Type, "the group type")) return false;
    if (rec.Type < 1 || rec.Type > 4) return p.Fail("A group type outside 1..4");
    if (rec.Type == 4) {
      int f[13];
      if (!p.Read(13, "the OG-BNS transformation") || !p.Ints(0, 13, f, "the OG-BNS transformation") ||
          !p.Positive(f[12], "the OG-BNS transformation"))
        return false;
      for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) rec.Og_Bns_Matrix[r][c] = f[3 * c + r];
      rec.Origin_Shift = {f[9], f[10], f[11]};
      rec.Origin_Denominator = f[12];
    }
    // Families 143 to 194 number their operators in the 24-entry hexagonal table, the others in
    // the 48-entry one; 194 gives 24 and 195 gives 48.
    const bool hex = rec.Bns_Number[0] >= 143 && rec.Bns_Number[0] <= 194;
    if (!p.Setting(rec, false, hex ? 24 : 48)) return false;
    if (rec.Type == 4) {
      // The OG block's counts, multiplicities and labels replace the BNS ones.
      if (!p.Setting(rec, true, hex ? 24 : 48)) return false;
    }
    // A record is added once it is complete, so its index plus 1 is the serial number the browser
    // shows.
    Table.Groups.push_back(std::move(rec));
  }
  return true;
}

std::string Magnetic_Db_Path() {
  const char* v = std::getenv("KESTRANO");
  std::string value = v ? v : "";
  while (!value.empty() && value.back() == ' ') value.pop_back();
  // An unset variable and one of blanks alone both give an empty path, which Read_Magnetic_Db
  // takes as not defined.
  if (value.empty()) return {};
  // One trailing separator is removed to avoid a doubled slash: "/opt/suite/" gives
  // "/opt/suite/Docs/magnetic_data.txt".
  if (value.back() == '/' || value.back() == '\\') value.pop_back();
  return value + "/Docs/magnetic_data.txt";
}

// The text of a failed open is held to Open_Failure_Length; the path after
// it is kept whole, so that a long one still says which file it is.
constexpr std::string_view Open_Failure = "     Error opening the data base: ";
constexpr std::size_t Open_Failure_Length = 140;

// With no path, the hint goes to Console as well as a reason to Message; a failed open or a bad
// file is reported through Message alone.
bool Read_Magnetic_Db(Magnetic_Group_Table& Table, std::string& Message, std::ostream& Console) {
  Message = " ";
  const std::string path = Magnetic_Db_Path();
  if (path.empty()) {
    Console << " => The KESTRANO environment variable is not defined!\n"
            << "    This is needed for localizing the data base: magnetic_data.txt\n"
            << "    that should be within the $KESTRANO/Docs directory\n";
    Message =
        "The environment variable KESTRANO, pointing to the directory where the Kestrano Suite is "
        "installed, needs to be defined";
    return false;
  }
  std::ifstream in(path);
  if (!in) {
    ORBX_Kit::Set_Error_Message(Message, ORBX_Kit::Cut_To_Width(Open_Failure, Open_Failure_Length),
                                path, {});
    return false;
  }
  // The path is passed as the name, so a parse error reports the file together with its line.
  return Read_Magnetic_Db_Text(in, path, Table, Message);
}

}  // namespace Pellucor
