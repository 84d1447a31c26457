// Reader of the irreps input file (.smb).
#include <algorithm>
#include <cctype>
#include <cmath>

#include "smb_input.h"
#include "quendal_analysis_internal.h"
#include "text_math/format_io.h"

namespace Quendal {

namespace {

// Turns the raw lines of an .smb file into keyword items in file order, with irreps blocks kept in
// a list of their own that items point to by index. All lines are left-adjusted first; then one
// index walks them and the upper-cased first word chooses the branch. Branches that read several
// lines (irreps blocks and SUBL) move that index past what they consumed. An error ends the walk
// through the fail lambda, except a bad SUBL position, which is just flagged on its item for the
// caller.
std::string Upper(std::string_view t) {
  std::string s(t);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Left_Adjusted(std::string_view t) {
  // The cut comes before the trimming, so leading blanks count towards the length limit. A tab
  // becomes one blank and is not expanded, which matters to the readers that go by column.
  std::string s(t.substr(0, std::min(t.size(), Smb_Line_Length)));
  for (char& c : s)
    if (c == '\t') c = ' ';
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// The text after the first word.
std::string After_Keyword(const std::string& line) {
  const auto sp = line.find(' ');
  return sp == std::string::npos ? std::string() : Trimmed(std::string_view(line).substr(sp + 1));
}

// The text from 1-based column `col` on.
std::string From_Column(const std::string& line, std::size_t col) {
  // The length test keeps substr from throwing on a short line. In "SG_SYMM: x,y,z" column 10 is
  // the "x"; in "POS 0 0 0" column 5 is the first 0.
  return line.size() >= col ? Trimmed(std::string_view(line).substr(col - 1)) : std::string();
}

std::vector<std::string> Words(std::string_view t) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : t) {
    // Runs of blanks and commas count as one separator, so "0.5,,0" gives two words: an empty
    // field is not kept, and later words move up.
    if (c == ' ' || c == ',') {
      if (!cur.empty()) w.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

// The caller sizes v to the number of values it wants before the call. Infinities and NaN are
// refused here, so range tests further on deal with finite numbers.
bool Read_Reals(std::string_view text, std::vector<float>& v) {
  if (Format_IO::Read_List(text, v) != 0) return false;
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

bool Read_Ints(std::string_view text, std::vector<int>& v) { return Format_IO::Read_List(text, v) == 0; }

// Looks at the first character alone, so it relies on the line being left-adjusted; a "!" further
// along starts no comment.
bool Is_Comment(const std::string& line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }

constexpr float Max_Kvec_Component = 10.0f;

// Neighbouring fractions lie more than 0.04 apart, so with a tolerance of 0.001 at most one can
// match and their order is free. Neither 0 nor 1 is in the table: 0.0005 stays as it is.
constexpr std::array<float, 11> Snap_Fractions = {0.5f,     1.0f / 3, 2.0f / 3, 0.25f,  0.75f, 1.0f / 6,
                                                  5.0f / 6, 0.125f,   0.375f,   0.625f, 0.875f};

}  // namespace

// Nothing is reduced modulo 1: -0.3334 becomes -1/3, but 1.3334 is left alone.
Real_Vector3 Snap_Kvector(const Real_Vector3& k) {
  Real_Vector3 s = k;
  for (float& x : s)
    for (float f : Snap_Fractions)
      if (std::fabs(std::fabs(x) - f) <= 0.001f) {
        x = std::copysign(f, x);
        break;
      }
  return s;
}

Smb_Input Read_Smb_Lines(const std::vector<std::string>& raw_lines, std::string_view file_name) {
  Smb_Input in;
  in.File_Name = std::string(file_name);
  // Blank and comment lines are kept too, so an index into Lines is also the index of the raw
  // line, and the line numbers in messages agree with the file.
  for (const std::string& l : raw_lines) in.Lines.push_back(Left_Adjusted(l));
  const auto n = static_cast<int>(in.Lines.size());
  // Takes a 0-based index and prints it 1-based. The result is a copy of what has been read so
  // far, so items before the error are still in it.
  auto fail = [&](int line, const std::string& what) {
    in.Ok = false;
    in.Message = " => Error reading line " + std::to_string(line + 1) + " of file " + in.File_Name + ": " + what;
    return in;
  };
  for (int i = 0; i < n; ++i) {
    const std::string& line = in.Lines[static_cast<std::size_t>(i)];
    if (line.empty() || Is_Comment(line)) continue;
    // Thirteen characters is the length of FULL_GROUP_IR, the longest keyword. A longer first word
    // is cut to that, so FULL_GROUP_IRREPS is taken as the same keyword.
    const std::string word = Upper(line.substr(0, std::min<std::size_t>(13, line.find(' '))));
    Smb_Item item;
    item.Line = i;
    if (word == "TITLE") {
      item.Keyword = Smb_Keyword::Title;
      item.Text = After_Keyword(line).substr(0, 132);
    } else if (word == "SPGR") {
      item.Keyword = Smb_Keyword::Spgr;
      item.Text = After_Keyword(line).substr(0, 20);
    } else if (word == "GEN") {
      item.Keyword = Smb_Keyword::Gen;
      item.Text = After_Keyword(line);
    } else if (word == "LITTLE_GROUP" || word == "FULL_GROUP_IR") {
      Smb_Irreps_Block block;
      block.Full_Group = word == "FULL_GROUP_IR";
      block.Line = i;
      // The counts line is read twice, since its length depends on its second number. "2 2 1 1"
      // first gives nop = 2 and nir = 2; once both are in range, four values are read and the last
      // two are the dimensions.
      std::vector<int> head(2, 0);
      const std::string counts = After_Keyword(line);
      if (!Read_Ints(counts, head)) return fail(i, "the counts of operators and irreps: " + line);
      const int nop = head[0], nir = head[1];
      if (nop < 1 || nop > Max_Gk_Ops)
        return fail(i, "the number of operators must lie in 1.." + std::to_string(Max_Gk_Ops) + ": " + line);
      if (nir < 1 || nir > Max_Irreps)
        return fail(i, "the number of irreps must lie in 1.." + std::to_string(Max_Irreps) + ": " + line);
      std::vector<int> all(static_cast<std::size_t>(2 + nir), 0);
      if (!Read_Ints(counts, all)) return fail(i, "the dimensions of the irreps: " + line);
      std::vector<int> signed_dims(all.begin() + 2, all.end()), dims;
      for (int d : signed_dims) {
        if (d == 0 || std::abs(d) > Max_Irrep_Dim)
          return fail(i, "an irrep dimension must lie in 1.." + std::to_string(Max_Irrep_Dim) + ": " + line);
        dims.push_back(std::abs(d));
      }
      // The store is sized by the absolute dimensions. The sign is kept beside them, as it tells
      // how many lines each matrix takes.
      Size_Store(block.Store, nop, dims);
      block.Store.Irrep_Signed_Dimension = signed_dims;
      int at = i + 1;
      for (int op = 0; op < nop; ++op) {
        // From here lines are taken by count: a blank or comment line inside the block is not
        // skipped but read as an operator or matrix. At the end of the file `at` is out of range,
        // so the message names the last line present.
        if (at >= n) return fail(at - 1, "the irreps block ends before operator " + std::to_string(op + 1));
        const std::string& ol = in.Lines[static_cast<std::size_t>(at)];
        const std::string text = From_Column(ol, 10);
        // The parser reports through a shared flag, which must be cleared first or an earlier
        // failure would be blamed on this operator.
        ORBX_Space_Groups::Reset_Symmetry_Error();
        Int_Matrix3 rot{};
        Real_Vector3 tr{};
        ORBX_Space_Groups::Parse_Operator_Text(text, rot, tr, true);
        if (text.empty() || ORBX_Space_Groups::Symmetry_Error)
          return fail(at, "the operator " + text + " (" + Trimmed(ORBX_Space_Groups::Symmetry_Error_Message) + ")");
        for (float t : tr)
          if (!std::isfinite(t) || std::fabs(t) > 1e4f) return fail(at, "the operator translation: " + text);
        block.Store.Gk_Rotation[static_cast<std::size_t>(op)] = rot;
        block.Store.Gk_Translation[static_cast<std::size_t>(op)] = tr;
        ++at;
        for (int j = 0; j < nir; ++j) {
          const int d = dims[static_cast<std::size_t>(j)];
          auto& mo = block.Store.Irrep_Modulus[static_cast<std::size_t>(j)][static_cast<std::size_t>(op)];
          auto& ph = block.Store.Irrep_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(op)];
          // A negative dimension has two lines per matrix, moduli then phases; a positive one has
          // a single line of signed numbers. Each line holds all d*d entries, four for d = 2.
          for (int part = 0; part < (signed_dims[static_cast<std::size_t>(j)] < 0 ? 2 : 1); ++part) {
            if (at >= n) return fail(at - 1, "the irreps block ends before its matrices are complete");
            const std::string& ml = in.Lines[static_cast<std::size_t>(at)];
            std::vector<float> v(static_cast<std::size_t>(d * d), 0.0f);
            if (!Read_Reals(From_Column(ml, 10), v)) return fail(at, "a matrix line of the irreps block: " + ml);
            (part == 0 ? mo : ph) = v;
            ++at;
          }
          // An entry of -1 becomes modulus 1 with phase 0.5, in turns.
          if (signed_dims[static_cast<std::size_t>(j)] > 0) {
            // Signed real entries: the modulus and a phase of 0 or 1/2.
            for (std::size_t a = 0; a < mo.size(); ++a)
              if (mo[a] < 0.0f) mo[a] = -mo[a], ph[a] = 0.5f;
          }
        }
      }
      // With the keyword at index 1, two operators and two irreps of dimension 1, `at` ends at 1 +
      // 1 + 2*3 = 8, giving 7 lines; the walk resumes at index 8 after the loop's own increment.
      block.Line_Count = at - i;
      item.Keyword = Smb_Keyword::Irreps_Block;
      item.Block = static_cast<int>(in.Blocks.size());
      in.Blocks.push_back(std::move(block));
      in.Items.push_back(item);
      i = at - 1;
      continue;
    } else if (word == "KVEC") {
      item.Keyword = Smb_Keyword::Kvec;
      const std::vector<std::string> w = Words(After_Keyword(line));
      if (w.size() < 3) return fail(i, "three components of the propagation vector: " + line);
      for (std::size_t c = 0; c < 3; ++c) {
        std::vector<float> v(1, 0.0f);
        if (!Read_Reals(w[c], v)) return fail(i, "three components of the propagation vector: " + line);
        // Any k is a lattice vector away from one within a unit of the
        // origin: a component of ten or more is a slip of the pen, and the
        // listings, which give k in eight columns, could not show it.
        if (!(std::fabs(v[0]) < Max_Kvec_Component))
          return fail(i, "a component of the propagation vector not between -10 and 10: " + line);
        item.Kvec[c] = v[0];
      }
      item.Kvec = Snap_Kvector(item.Kvec);
      // The label closes the line (GQuendal writes it there after a blank),
      // so a one-letter label keeps the blank before it.
      item.Kvec_Label = line.substr(line.size() - std::min<std::size_t>(2, line.size()));
    } else if (word == "BASIR") {
      item.Keyword = Smb_Keyword::Basir;
      // The options are found as written, in capitals: the keyword is read
      // in any case, but "basir axial" asks for polar vectors.
      item.Axial = line.find("AXI") != std::string::npos;
      item.Keep_In_Cell = line.find("CEL") != std::string::npos;
    } else if (word == "ATOM") {
      item.Keyword = Smb_Keyword::Atom;
      // The keyword is word 0, so the name is word 1, the type word 2 and the coordinates words 3
      // to 5.
      const std::vector<std::string> w = Words(line.substr(0, std::min<std::size_t>(120, line.size())));
      if (w.size() < 6) return fail(i, "an atom name, type and three coordinates: " + line);
      item.Atom.Name = w[1].substr(0, 5);
      Real_Vector3 x{};
      for (std::size_t c = 0; c < 3; ++c) {
        std::vector<float> v(1, 0.0f);
        if (!Read_Reals(w[3 + c], v)) return fail(i, "the coordinates of the atom: " + line);
        x[c] = v[0];
      }
      item.Atom.Positions.push_back(x);
    } else if (word == "SUBL") {
      item.Keyword = Smb_Keyword::Subl;
      const std::vector<std::string> w = Words(line);
      std::vector<int> count(1, 0);
      if (w.size() < 3 || !Read_Ints(w[2], count) || count[0] < 1 || count[0] > 48)
        return fail(i, "a site name and a number of atoms in 1..48: " + line);
      item.Atom.Name = w[1].substr(0, 5);
      int at = i + 1;
      // Unlike in an irreps block, blank and comment lines are passed over here and do not count
      // as positions.
      while (static_cast<int>(item.Atom.Positions.size()) < count[0] && at < n) {
        const std::string& pl = in.Lines[static_cast<std::size_t>(at++)];
        if (pl.empty() || Is_Comment(pl)) continue;
        std::vector<float> v(3, 0.0f);
        if (!Read_Reals(From_Column(pl, 5), v)) {
          // Reading goes on after a bad position. Any POS lines left over reach the main loop,
          // where POS is no keyword, and are passed over.
          item.Atom.Unreadable_Position = true;
          break;
        }
        item.Atom.Positions.push_back({v[0], v[1], v[2]});
      }
      if (static_cast<int>(item.Atom.Positions.size()) < count[0]) item.Atom.Unreadable_Position = true;
      in.Items.push_back(item);
      i = at - 1;
      continue;
    } else {
      // An unknown first word is no error; the line leaves no item.
      continue;
    }
    in.Items.push_back(item);
  }
  return in;
}

}  // namespace Quendal
