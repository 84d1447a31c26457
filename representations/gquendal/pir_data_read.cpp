// The data base in memory: its reader, the constants of the matrix
// entries, the unpacking of a stored operator and of a stored point-operator
// matrix, and the k-vector forms.
#include <cmath>
#include <fstream>

#include "pir_data.h"
#include "pir_data_internal.h"

namespace Pir_Data {

namespace {

// Free-format groups of values: each group begins on a new line, runs over
// as many lines as its values need and ignores the rest of its last line.
class Group_Reader {
 public:
  // The lines are held by reference, so the vector given here must outlive the reader; the file
  // name is the reader's own and serves the error messages.
  Group_Reader(const std::vector<std::string>& lines, std::string file) : lines_(lines), file_(std::move(file)) {}
  bool At_End() const { return next_ >= lines_.size(); }
  std::size_t Line_Number() const { return line_; }
  const std::string& File() const { return file_; }
  // The next n tokens; false at the end of the file before they are read.
  bool Tokens(std::size_t n, std::vector<std::string>& out) {
    out.clear();
    while (out.size() < n) {
      if (next_ >= lines_.size()) return false;
      // Counted from 1 and set as each line is taken, so a message names the last line read, not
      // the one that follows.
      line_ = next_ + 1;
      // The position moves on before the line is scanned, so whatever stands behind the n-th value
      // is dropped and the next group starts on a fresh line.
      const std::string& l = lines_[next_++];
      std::size_t p = 0;
      while (out.size() < n && p < l.size()) {
        const char c = l[p];
        if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
          ++p;
          continue;
        }
        // Quotes keep blanks and commas inside one token, so "P 21/c" counts as a single value. A
        // quote left open takes the rest of its line.
        if (c == '"') {
          const std::size_t q = l.find('"', p + 1);
          if (q == std::string::npos) {
            out.push_back(l.substr(p + 1));
            p = l.size();
          } else {
            out.push_back(l.substr(p + 1, q - p - 1));
            p = q + 1;
          }
          continue;
        }
        std::size_t q = p;
        while (q < l.size() && l[q] != ' ' && l[q] != ',' && l[q] != '\t' && l[q] != '\r') ++q;
        out.push_back(l.substr(p, q - p));
        p = q;
      }
    }
    return true;
  }
  void Skip_Lines(std::size_t n) { next_ = std::min(lines_.size(), next_ + n); }

 private:
  const std::vector<std::string>& lines_;
  std::string file_;
  std::size_t next_ = 0, line_ = 0;
};

// The whole token must be a number: "12" passes, "12a" and "1.5" do not. The value v may be
// overwritten even when the answer is false.
bool To_Int(const std::string& t, long& v) {
  if (t.empty()) return false;
  char* end = nullptr;
  v = std::strtol(t.c_str(), &end, 10);
  return end && *end == '\0';
}

// Like To_Int, but the finite test also turns away "nan", "inf" and numbers too large for a
// double.
bool To_Real(const std::string& t, double& v) {
  if (t.empty()) return false;
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}

std::string Where(const Group_Reader& r) {
  return " (file " + r.File() + ", line " + std::to_string(r.Line_Number()) + ")";
}

// n integers of a group, each in lo..hi.
bool Integers(Group_Reader& r, std::size_t n, long lo, long hi, std::vector<long>& v, const std::string& what) {
  std::vector<std::string> t;
  if (!r.Tokens(n, t)) return Fail("The data base ends inside " + what + Where(r));
  v.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    if (!To_Int(t[i], v[i]) || v[i] < lo || v[i] > hi)
      return Fail("Unreadable " + what + ": \"" + t[i] + "\" is no integer in " + std::to_string(lo) + ".." +
                  std::to_string(hi) + Where(r));
  return true;
}

}  // namespace

void Reset_Pir_Error() {
  Pir_Error = false;
  Pir_Error_Message.clear();
}

// A two-way table: mode 1 turns an index of 1..17 into its value x, any other mode looks for the
// index that belongs to x. The argument that is sought stays unchanged on failure.
bool pir_data_constant(int mode, int& index, double& x) {
  if (mode == 1) {
    if (index < 1 || index > 17) return Fail("Error in pir_data_constant: invalid index");
    x = Pir_Constants[static_cast<std::size_t>(index - 1)];
    return true;
  }
  // The first constant within 0.0001 is taken, so an entry rounded to four decimals, at most
  // 0.00005 off, still finds its constant.
  for (int i = 1; i <= 17; ++i)
    if (std::fabs(x - Pir_Constants[static_cast<std::size_t>(i - 1)]) < 0.0001) {
      index = i;
      return true;
    }
  return Fail("Error in pir_data_constant: value of x not found.");
}

// Each record is a header of nine values, its k-vector forms, then for each operator the matrix, a
// shift where k has parameters, and the irrep matrix. Numbers go into shared stores and the record
// keeps only their positions. On a failure the group index at the end is not built.
bool pir_data_read_lines(const std::vector<std::string>& lines, std::string_view file_name) {
  Reset_Pir_Error();
  Tables = Pir_Data_Tables{};
  Tables.File_Name = std::string(file_name);
  Group_Reader r(lines, Tables.File_Name);
  r.Skip_Lines(3);
  std::vector<std::string> head;
  std::vector<long> v;
  while (!r.At_End()) {
    if (!r.Tokens(9, head)) break;  // a header cut by the end of the file
    long h[9] = {};
    bool ok = true;
    for (int i : {0, 1, 4, 5, 6, 7, 8}) ok = ok && To_Int(head[static_cast<std::size_t>(i)], h[i]);
    // A header whose number fields are not integers ends the reading without an error; only a
    // numeric header with a value out of range is one.
    if (!ok) break;  // the end of the records
    // Taken now, because later reads move the reader's line number on.
    const std::string at = Where(r);
    if (h[0] < 1 || h[0] > Max_Records) return Fail("Record number " + head[0] + " outside 1.." + std::to_string(Max_Records) + at);
    if (h[1] < 1 || h[1] > 230) return Fail("Space-group number " + head[1] + " outside 1..230" + at);
    if (h[4] < 1 || h[4] > Max_Dim) return Fail("Irrep dimension " + head[4] + " outside 1.." + std::to_string(Max_Dim) + at);
    if (h[7] < 1 || h[7] > Max_Dim) return Fail("Number of k vectors " + head[7] + " outside 1.." + std::to_string(Max_Dim) + at);
    if (h[8] < 1 || h[8] > Max_Ops) return Fail("Number of operators " + head[8] + " outside 1.." + std::to_string(Max_Ops) + at);
    Pir_Record rec;
    rec.sgnumber = static_cast<int>(h[1]);
    auto text = [](const std::string& t, std::size_t n) {
      std::string r = t.substr(0, n);
      while (!r.empty() && r.back() == ' ') r.pop_back();
      return r;
    };
    rec.sgsymbol = text(head[2], 10);
    rec.irlabel = text(head[3], 8);
    rec.irdim = static_cast<int>(h[4]);
    rec.irtype = static_cast<int>(h[5]);
    rec.nstar = static_cast<int>(h[6]);
    rec.nkvec = static_cast<int>(h[7]);
    rec.nop = static_cast<int>(h[8]);
    // Each k vector has 16 numbers, four groups of three numerators and a denominator: the
    // constant part, then the coefficients of three parameters. Decode_Kvector relies on this
    // layout.
    const std::size_t nk = 16 * static_cast<std::size_t>(rec.nkvec);
    if (Tables.Kvec_Store.size() + nk > Kvec_Store_Size) return Fail("The k-vector store is full" + at);
    if (!Integers(r, nk, -128, 127, v, "k-vector forms")) return false;
    rec.kvec_position = Tables.Kvec_Store.size();
    for (long x : v) Tables.Kvec_Store.push_back(static_cast<std::int8_t>(x));
    // Judged by the first arm alone, whose form still lies at the start of v. Entries 7, 11 and 15
    // are denominators and are not looked at.
    rec.kspecial = true;
    for (int e : {4, 5, 6, 8, 9, 10, 12, 13, 14})
      if (v[static_cast<std::size_t>(e)] != 0) rec.kspecial = false;
    const std::size_t d2 = static_cast<std::size_t>(rec.irdim * rec.irdim);
    for (int op = 0; op < rec.nop; ++op) {
      if (Tables.Op_Store.size() + 16 > Op_Store_Size) return Fail("The operator store is full" + Where(r));
      if (!Integers(r, 16, -128, 127, v, "an operator matrix")) return false;
      // The last entry is the common denominator by which users of the matrix divide.
      if (v[15] == 0) return Fail("An operator matrix with the denominator 0" + Where(r));
      // The position is noted before the 16 numbers are appended, so it points to the first of
      // them.
      rec.op_position.push_back(Tables.Op_Store.size());
      for (long x : v) Tables.Op_Store.push_back(static_cast<std::int8_t>(x));
      // Only records with a parameter in k carry this group in the file; for the others tshift
      // stays empty.
      if (!rec.kspecial) {
        if (!Integers(r, 4, -1000000, 1000000, v, "a translation shift")) return false;
        if (v[3] == 0) return Fail("A translation shift with the denominator 0" + Where(r));
        rec.tshift.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])});
      }
      if (Tables.Matrix_Store.size() + d2 > Matrix_Store_Size) return Fail("The matrix store is full" + Where(r));
      std::vector<std::string> t;
      if (!r.Tokens(d2, t)) return Fail("The data base ends inside a matrix" + Where(r));
      rec.matrix_position.push_back(Tables.Matrix_Store.size());
      for (const std::string& s : t) {
        double x = 0.0;
        int index = 0;
        if (!To_Real(s, x)) return Fail("Unreadable matrix entry \"" + s + "\"" + Where(r));
        // The matrix store holds the index of the constant, 1..17, in one byte instead of the
        // value itself.
        if (!pir_data_constant(0, index, x)) return Fail(Pir_Error_Message + " (\"" + s + "\")" + Where(r));
        Tables.Matrix_Store.push_back(static_cast<std::uint8_t>(index));
      }
    }
    // Filed under its own number only once read in full; a later record of the same number
    // replaces it.
    Tables.Records[static_cast<std::size_t>(h[0])] = std::move(rec);
  }
  // Done in a second pass by record number, so the order of the file does not matter. Records 5, 6
  // and 7 of one group give it the pair 5 and 7.
  for (int i = 1; i <= Max_Records; ++i) {
    const Pir_Record& rec = Tables.Records[static_cast<std::size_t>(i)];
    if (rec.sgnumber < 1) continue;
    auto& g = Tables.Group_Records[static_cast<std::size_t>(rec.sgnumber)];
    if (g[0] == 0) {
      g[0] = i;
      Tables.Group_Symbol[static_cast<std::size_t>(rec.sgnumber)] = rec.sgsymbol;
    }
    g[1] = i;
  }
  return true;
}

bool pir_data_read(std::optional<std::string_view> directory) {
  Reset_Pir_Error();
  std::string name = directory ? std::string(*directory) : std::string();
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The name is appended as it is, so the directory must end with its separator; without a
  // directory the file is sought in the working directory.
  name += Data_Base_File;
  std::ifstream in(name);
  if (!in) {
    // A failed opening also drops the tables of an earlier reading.
    Tables = Pir_Data_Tables{};
    return Fail("The data base of physically irreducible representations " + name + " cannot be opened");
  }
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return pir_data_read_lines(lines, name);
}

// Gives the stored integers row by row, not yet divided by op[3][3]. Row 1, column 3 is entry 4 *
// 1 + 3 = 7 of the operator.
bool pir_data_unpack_operatormatrix(int irnumber, int opnumber, Operator_Matrix& op) {
  const Pir_Record* r = Record_Of(irnumber);
  if (!r) return Fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  if (opnumber < 1 || opnumber > r->nop) return Fail("Error in pir_data_unpack_operatormatrix: invalid value of opnumber");
  const std::size_t p = r->op_position[static_cast<std::size_t>(opnumber - 1)];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) op[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = Tables.Op_Store[p + static_cast<std::size_t>(4 * i + j)];
  return true;
}

bool irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, std::vector<double>& m) {
  const Pir_Record* r = Record_Of(irnumber);
  if (!r) return Fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of irnumber");
  if (opnumber < 1 || opnumber > r->nop) return Fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of opnumber");
  const std::size_t d2 = static_cast<std::size_t>(r->irdim * r->irdim);
  const std::size_t p = r->matrix_position[static_cast<std::size_t>(opnumber - 1)];
  m.assign(d2, 0.0);
  // Stored indices count from 1, the array of constants from 0.
  for (std::size_t e = 0; e < d2; ++e) m[e] = Pir_Constants[Tables.Matrix_Store[p + e] - 1u];
  return true;
}

// Adds the parameter terms to the constant part. With a constant part of 0 and a first group 1 1 0
// 2, the parameter 0.2 gives (0.1, 0.1, 0). An invalid record or arm returns zeros and sets no
// error.
std::array<double, 3> Decode_Kvector(int irnumber, int arm, const Kparams& p, bool all_terms) {
  const Pir_Record* r = Record_Of(irnumber);
  std::array<double, 3> k{};
  if (!r || arm < 1 || arm > r->nkvec) return k;
  const std::int8_t* e = &Tables.Kvec_Store[r->kvec_position + 16 * static_cast<std::size_t>(arm - 1)];
  const double d0 = e[3] == 0 ? 1.0 : e[3];
  for (int j = 0; j < 3; ++j) k[static_cast<std::size_t>(j)] = e[j] / d0;
  if (!all_terms && r->kspecial) return k;
  for (int q = 1; q <= 3; ++q) {
    const int den = e[4 * q + 3];
    // A term with denominator 0 is left out, unless all terms are asked for; then it counts with
    // the denominator 1.
    if (den == 0 && !all_terms) continue;
    const double dd = den == 0 ? 1.0 : den;
    for (int j = 0; j < 3; ++j) k[static_cast<std::size_t>(j)] += e[4 * q + j] * p[static_cast<std::size_t>(q - 1)] / dd;
  }
  return k;
}

}  // namespace Pir_Data
