// ORBX_Space_Groups: symmetry operators (application, products,
// comparisons, lattice translations), the operator texts read and written,
// the text of a real affine map, and symmetry codes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "orbx_space_groups_internal.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

using namespace Internal;

// ===========================================================================
// Operators
// ===========================================================================

Real_Vector3 Apply_Symmetry_Op(const Symmetry_Operator& Op, const Real_Vector3& X) {
  // The result is the rotation applied to X plus the translation; it is not brought back into the
  // cell, so coordinates outside 0 to 1 pass through unchanged.
  Real_Vector3 y = Product(Op.Rotation, X);
  for (std::size_t i = 0; i < 3; ++i) y[i] += Op.Translation[i];
  return y;
}

// B acts first and A second, so swapping the arguments generally gives another operator.
Symmetry_Operator Operator_Product(const Symmetry_Operator& A, const Symmetry_Operator& B) {
  Symmetry_Operator c;
  c.Rotation = Product(A.Rotation, B.Rotation);
  // A(Bx) = Ra Rb x + (Ra tb + ta), and the bracket is A applied to the translation of B. With A =
  // -x,-y,z+1/2 and B = x+1/2,y,z it is (-1/2, 0, 1/2).
  c.Translation = Apply_Symmetry_Op(A, B.Translation);
  return c;
}

Symmetry_Operator Operator_Product_Reduced(const Symmetry_Operator& A, const Symmetry_Operator& B,
                                           bool Reduce) {
  Symmetry_Operator c = Operator_Product(A, B);
  // Without Reduce the translation keeps its whole cells and sign, which matters to callers that
  // compare with Operators_Equal.
  if (Reduce) c.Translation = Reduced_Into_Cell(c.Translation);
  return c;
}

// Translations are compared as they stand, not modulo the cell: shifts of 1/2 and -1/2 count as
// different. Reduce both operators first, or use Same_Operator_Lattice, where lattice translations
// should not matter.
bool Operators_Equal(const Symmetry_Operator& Op1, const Symmetry_Operator& Op2) {
  for (std::size_t i = 0; i < 3; ++i)
    if (std::fabs(Op1.Translation[i] - Op2.Translation[i]) > 2.0e-4f) return false;
  return Op1.Rotation == Op2.Rotation;
}

bool Is_New_Operator(const Symmetry_Operator& Op, int N, std::span<const Symmetry_Operator> List) {
  // N is capped by the list size, so a count larger than the list cannot read past its end. With N
  // zero or negative the loop does not run and the operator counts as new.
  const int n = std::min<int>(N, static_cast<int>(List.size()));
  for (int i = 0; i < n; ++i)
    if (Operators_Equal(Op, List[static_cast<std::size_t>(i)])) return false;
  return true;
}

// Two operators match here when their rotations are identical and their translations differ by
// whole cells or by a centring vector of Lattice.
bool Same_Operator_Lattice(const Symmetry_Operator& Op1, const Symmetry_Operator& Op2,
                           std::string_view Lattice) {
  return Is_Lattice_Translation(Difference(Op1.Translation, Op2.Translation), Lattice) &&
         Op1.Rotation == Op2.Rotation;
}

bool Is_Lattice_Translation(const Real_Vector3& V, std::string_view Lattice) {
  // Whole-cell shifts belong to any lattice, so they are accepted before the letter is looked at,
  // even when Lattice is blank or longer than one character.
  if (Near_Integer_Vector(V)) return true;
  const std::string_view l = Trim_Right(Lattice);
  if (l.size() != 1) return false;
  // "Z": the current centring ("z" is no letter of a centring).
  const bool current = l[0] == 'Z';
  // For "Z" the span starts at entry 1 of the shared current centring and holds Count - 1 vectors.
  // The bounds keep that length between 0 and the capacity; a Count of 0 would otherwise give -1,
  // a huge value once converted to size_t. The result for "Z" therefore depends on which centring
  // was set last.
  const std::span<const Real_Vector3> centrings =
      current ? std::span<const Real_Vector3>(
                    Current_Lattice_Centring.Vectors.data() + 1,
                    static_cast<std::size_t>(std::max(
                        0, std::min(Current_Lattice_Centring.Count, Max_Centring_Vectors) - 1)))
              : Centring_Vectors_Of(Upper(l[0]));
  // The difference from a centring vector may be any whole number of cells: with c = (1/2, 1/2,
  // 0), V = (-1/2, 1/2, 1) leaves (1, 0, -1) and is accepted.
  return std::any_of(centrings.begin(), centrings.end(),
                     [&](const Real_Vector3& c) { return Near_Integer_Vector(Difference(c, V)); });
}

// ===========================================================================
// Reading operator texts
// ===========================================================================

namespace {

// A number of an operator text: digits with an optional decimal part, then
// optionally "/" and a denominator of digits.  pos is advanced past it.
// Returns false for a malformed number (no digits, a missing or zero
// denominator).
bool Read_Operator_Number(std::string_view s, std::size_t& pos, double& value, bool& integral) {
  // The bounds test is part of the digit test, so each digit loop below also ends at the end of
  // the text.
  auto digit = [&](std::size_t p) { return p < s.size() && s[p] >= '0' && s[p] <= '9'; };
  double v = 0.0;
  bool any = false;
  integral = true;
  while (digit(pos)) {
    v = v * 10.0 + (s[pos] - '0');
    ++pos;
    any = true;
  }
  if (pos < s.size() && s[pos] == '.') {
    integral = false;
    ++pos;
    double scale = 0.1;
    while (digit(pos)) {
      // Each decimal digit adds its own weight: "1.25" goes 1, then 1.2, then 1.25.
      v += (s[pos] - '0') * scale;
      scale *= 0.1;
      ++pos;
      any = true;
    }
  }
  // A lone "." arrives here with no digit seen. On this and the later failure value is left
  // untouched, although pos has already moved.
  if (!any) return false;
  if (pos < s.size() && s[pos] == '/') {
    ++pos;
    double d = 0.0;
    bool den = false;
    while (digit(pos)) {
      d = d * 10.0 + (s[pos] - '0');
      ++pos;
      den = true;
    }
    if (!den || d == 0.0) return false;
    v /= d;
    // A quotient counts as non-integral even when it divides evenly, so "4/2" cannot serve as the
    // coefficient of a letter.
    integral = false;
  }
  value = v;
  return true;
}

// letters must hold at least three lower-case letters; the upper-case form is matched by shifting
// from 'a' to 'A'. The result is the column 0 to 2, or -1 for another character.
int Axis_Of_Letter(char c, std::string_view letters) {
  for (std::size_t k = 0; k < 3; ++k)
    if (c == letters[k] || c == static_cast<char>(letters[k] - 'a' + 'A'))
      return static_cast<int>(k);
  return -1;
}

}  // namespace

// Reads three components separated by "," or "*", filling one row of Rot and one element of Tr for
// each. Failure is reported through the shared error state alone, and Rot and Tr then keep what
// was read so far, so callers must test Symmetry_Error before using them. With Tr null the
// translations are still checked but dropped. Text after a third separator is not read.
void Parse_Operator_Text(std::string_view Text, int Istart, Int_Matrix3& Rot, Real_Vector3* Tr,
                         bool Check) {
  Reset_Symmetry_Error();
  Rot = {};
  if (Tr) *Tr = {};
  const std::string_view s = Trim_Right(Text);
  // Istart counts from 1, and values below 1 also mean the beginning. A start past the end of the
  // text ends as a blank field.
  std::size_t pos = Istart > 1 ? static_cast<std::size_t>(Istart - 1) : 0;
  auto invalid = [&](char c) {
    Set_Symmetry_Error(std::string(" Invalid character... ") + c + " in operator string");
  };
  for (std::size_t i = 0; i < 3; ++i) {
    bool content = false;
    double translation = 0.0;
    bool first_term = true;
    while (true) {
      while (pos < s.size() && s[pos] == ' ') ++pos;
      // The separator is left unread here, because the end of the component still has to tell a
      // separator from the end of the text.
      if (pos >= s.size() || s[pos] == ',' || s[pos] == '*') break;
      // Terms after the first begin with a sign.
      if (!first_term && s[pos] != '+' && s[pos] != '-') {
        // In "x1/2" the digit after x has no sign and is refused, while "x+1/2" and "1/2+x" are
        // both read.
        invalid(s[pos]);
        return;
      }
      first_term = false;
      // One term: signs, an optional number, an optional letter.
      int sign = 1;
      bool signed_term = false;
      while (pos < s.size() && (s[pos] == '+' || s[pos] == '-' || s[pos] == ' ')) {
        // Signs multiply, so "--x" reads as +x, and blanks between a sign and its number or letter
        // are skipped.
        if (s[pos] == '-') sign = -sign;
        if (s[pos] != ' ') signed_term = true;
        ++pos;
      }
      double number = 0.0;
      bool integral = true, has_number = false;
      if (pos < s.size() && ((s[pos] >= '0' && s[pos] <= '9') || s[pos] == '.')) {
        if (!Read_Operator_Number(s, pos, number, integral)) {
          Set_Symmetry_Error(std::string(" Invalid number in operator string: ") + std::string(s));
          return;
        }
        has_number = true;
        while (pos < s.size() && s[pos] == ' ') ++pos;
      }
      const int j = pos < s.size() ? Axis_Of_Letter(s[pos], "xyz") : -1;
      if (j >= 0) {
        // Coefficients are small integers; a larger one (or a sum of terms
        // beyond the bound) is refused before it can overflow.
        if (has_number && (!integral || number > Max_Text_Coefficient)) {
          Set_Symmetry_Error(std::string(" Invalid number in operator string: ") + std::string(s));
          return;
        }
        // A letter without a number counts once: "x" gives 1 and "2x" gives 2.
        const int coefficient = has_number ? static_cast<int>(number) : 1;
        int& e = Rot[i][static_cast<std::size_t>(j)];
        // Terms in the same letter add up: "x+x" gives 2, and "x-x" gives 0 yet still counts as
        // content.
        e += sign * coefficient;
        // Tested after every term, so the sum before the test is at most twice the bound and the
        // int cannot overflow, however many terms the text has.
        if (std::abs(e) > Max_Text_Coefficient) {
          Set_Symmetry_Error(std::string(" Invalid number in operator string: ") + std::string(s));
          return;
        }
        ++pos;
        content = true;
      } else if (has_number) {
        // Several numbers in one component are summed, so "x+1/4+1/4" has the translation 1/2.
        translation += sign * number;
        // A very long run of digits can exceed the range of a float; it is refused rather than
        // stored as infinity.
        if (!std::isfinite(static_cast<float>(translation))) {
          Set_Symmetry_Error(std::string(" Invalid number in operator string: ") + std::string(s));
          return;
        }
        content = true;
        if (Tr) (*Tr)[i] = static_cast<float>(translation);
      } else if (signed_term && (pos >= s.size() || s[pos] == ',' || s[pos] == '*')) {
        content = true;  // a sign that ends the component adds nothing
      } else {
        invalid(pos < s.size() ? s[pos] : ' ');
        return;
      }
    }
    if (Tr) (*Tr)[i] = static_cast<float>(translation);
    if (!content) {
      Set_Symmetry_Error(" Blank operator field");
      return;
    }
    if (i < 2) {
      // The text ended before the third component, as in "x,y"; without this test the next pass
      // would start beyond the last separator.
      if (pos >= s.size()) {
        Set_Symmetry_Error(" Blank operator field");
        return;
      }
      ++pos;  // the separator
    }
  }
  // A row of zeros or two dependent rows, as in "x,x,z", give determinant 0, and such a matrix has
  // no inverse. Rot stays filled; only the error state tells.
  if (Check && ORBX_Vector_Algebra::Determinant_Int3(Rot) == 0)
    Set_Symmetry_Error(std::string(" The above operator is wrong: ") + std::string(Trim(Text)));
}

// Reads the u,v,w form, in which components hold signs and letters but no numbers, so each letter
// contributes +1 or -1. It shares the error state with Parse_Operator_Text and likewise leaves a
// partly filled Rot on failure.
void Read_SymOp_Text(std::string_view Text, Int_Matrix3& Rot, float& Phase, bool Check) {
  Reset_Symmetry_Error();
  Rot = {};
  Phase = 0.0f;
  const std::string lower = ORBX_Text::Lower_Case_Copy(Trim(Text));
  // body is a view into lower, so lower must outlive it and stay unmodified while the components
  // are read.
  std::string_view body = lower;
  if (body.substr(0, 4) == "msym" || body.substr(0, 4) == "dsym") body.remove_prefix(4);
  // A fourth comma-separated field is the phase.
  if (std::count(body.begin(), body.end(), ',') >= 3) {
    const std::size_t last = body.rfind(',');
    float p = 0.0f;
    // An unreadable phase raises no error; Phase keeps the 0 set above.
    if (Format_IO::Read_List(body.substr(last + 1), p) == 0) Phase = p;
    body = body.substr(0, last);
  }
  const std::string whole(Trim(Text));
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    bool content = false;
    int sign = 1;
    while (pos < body.size() && body[pos] != ',' && body[pos] != '*') {
      const char c = body[pos++];
      if (c == ' ') continue;
      // A plus leaves the pending sign alone, so "-+u" is still -u.
      if (c == '+') continue;
      if (c == '-') {
        sign = -sign;
        continue;
      }
      const int j = Axis_Of_Letter(c, "uvw");
      if (j < 0) {
        Set_Symmetry_Error(std::string(" Invalid character... ") + c + " in Sym. Op.");
        return;
      }
      Rot[i][static_cast<std::size_t>(j)] += sign;
      // The sign belongs to one letter: after "-u" the next letter starts positive again, and
      // "-u+v" gives -1 and +1.
      sign = 1;
      content = true;
    }
    // Catches a component without a letter as well as a text that ends before its third component.
    if (!content || (i < 2 && pos >= body.size())) {
      Set_Symmetry_Error(" Blank operator field " + whole);
      return;
    }
    ++pos;
  }
  if (Check && ORBX_Vector_Algebra::Determinant_Int3(Rot) == 0)
    Set_Symmetry_Error(" The above operator is wrong " + whole);
}

Int_Matrix3 Internal::Rotation_From_Text(std::string_view text) {
  // Must be constructed before the parse, which clears the shared error state and may set it. The
  // caller gets no sign of an unreadable text: the matrix then holds the coefficients read up to
  // the failure.
  const Kept_Error_State kept;
  Int_Matrix3 r{};
  Parse_Operator_Text(text, 1, r, nullptr, false);
  return r;
}

// ===========================================================================
// Writing operator texts
// ===========================================================================

void Operator_To_Text(const Int_Matrix3& Rot, const Real_Vector3& Tr, std::string& Text) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  Text.clear();
  std::string c;
  for (std::size_t i = 0; i < 3; ++i) {
    c.clear();
    for (std::size_t j = 0; j < 3; ++j) {
      const int e = Rot[i][j];
      if (e == 1) {
        c += '+';
      } else if (e == -1) {
        c += '-';
      } else if (e != 0) {
        if (e > 0) c += '+';
        // to_string writes the minus itself, so a sign is added only for positive coefficients: 2
        // gives "+2x" and -2 gives "-2x".
        c += std::to_string(e);
      }
      if (e != 0) c += letters[j];
    }
    // A shift up to 2e-4 is left out, the same tolerance as in Operators_Equal. A zero row with no
    // shift thus gives an empty component, which Zero_Empty_Components fills where a "0" is
    // wanted.
    if (std::fabs(Tr[i]) > 2.0e-4f) c += Fraction_Text(Tr[i]);
    if (c.find(' ') != std::string::npos) c = Without_Blanks(c);
    // Terms are built with their signs, and a leading plus is then skipped: the row (1, -1, 0)
    // becomes "+x-y" and is appended as "x-y".
    Text.append(c, !c.empty() && c[0] == '+' ? 1 : 0);
    if (i < 2) Text += ',';
  }
}

std::string Operator_To_Text(const Int_Matrix3& Rot, const Real_Vector3& Tr) {
  std::string t;
  Operator_To_Text(Rot, Tr, t);
  return t;
}

namespace {

// Every letter of from replaced by the text at the same place in to.
std::string Replace_Letters(std::string_view s, std::string_view from,
                            std::initializer_list<std::string_view> to) {
  std::string r;
  for (char c : s) {
    const std::size_t k = from.find(c);
    if (k == std::string_view::npos) {
      r += c;
    } else {
      // to needs an entry for each letter of from, since the index is not checked; an empty entry
      // deletes the letter. Inserted text is not scanned again, so "u" can become "mx" without its
      // x being replaced.
      r += *(to.begin() + k);
    }
  }
  return r;
}

// Empty components of an operator text become "0".
std::string Zero_Empty_Components(std::string_view s) {
  const std::array<std::string_view, 3> f = ORBX_Kit::Split_Triplet(s);
  std::string r;
  for (std::size_t i = 0; i < 3; ++i) {
    r += f[i].empty() ? std::string("0") : std::string(f[i]);
    if (i < 2) r += ',';
  }
  return Without_Blanks(r);
}

// Number_Fraction_Text of the three components, each cut to its field
// and followed by a comma.
constexpr std::size_t Fraction_Field_Width = 6;
std::string Fraction_Fields(const Real_Vector3& v) {
  std::string r;
  for (float x : v) r += Cut_Text(Fraction_Text(x), Fraction_Field_Width) + ",";
  return r;
}

}  // namespace

std::string Internal::Blank_Signed_Fields(const Real_Vector3& v) {
  std::string t = Fraction_Fields(v);
  // Fraction_Fields ends with a comma, which is overwritten here; the plus signs become blanks
  // rather than being removed, so the fields keep their widths.
  t.back() = ' ';
  std::replace(t.begin(), t.end(), '+', ' ');
  return t;
}

void Operator_Symbol_UVW(const Int_Matrix3& Rot, const Int_Matrix3& Mrot, const Real_Vector3& Tr,
                         std::string& Text, bool Mag) {
  const std::string t1 = Zero_Empty_Components(Operator_To_Text(Rot, Tr));
  const std::string t2 = Zero_Empty_Components(
      Replace_Letters(Operator_To_Text(Mrot, Real_Vector3{}), "xyz", {"u", "v", "w"}));
  if (!Mag) {
    Text = "(" + t1 + ";" + t2 + ")";
    return;
  }
  const std::string t3 = Replace_Letters(t2, "uvw", {"mx", "my", "mz"});
  // A magnetic moment is an axial vector and turns with det(R) R. For the inversion det is -1, so
  // the expected matrix is the identity and an identity Mrot gives "+1". A difference in a single
  // element is enough for "-1".
  const int d = ORBX_Vector_Algebra::Determinant_Int3(Rot);
  bool same = true;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (Mrot[i][j] != d * Rot[i][j]) same = false;
  Text = t1 + " " + t3 + " " + (same ? "+1" : "-1");
}

void Operator_Symbol_ABC(const Int_Matrix3& Rot, const Real_Vector3& Origin, std::string& Text) {
  const std::string basis =
      Replace_Letters(Operator_To_Text(Rot, Real_Vector3{}), "xyz", {"a", "b", "c"});
  std::string origin = Fraction_Fields(Origin);
  // The comma after the third field becomes the semicolon that divides the origin from the basis
  // vectors.
  origin.back() = ';';
  origin = Without_Blanks(Replace_Letters(origin, "+", {""}));
  Text = "(" + origin + " " + basis + ")";
}

void Fraction_Vector_Text(const Real_Vector3& V, std::string& Text) {
  Text = "(" + std::string(Trim_Right(Blank_Signed_Fields(V))) + ")";
}

// The field of an atom label.
constexpr std::size_t Label_Width = 20;

void Parse_Symmetry_Code(std::string_view Label, int& N, Real_Vector3& T) {
  // These defaults, the first operator and no shift, stay in place for a blank label, one without
  // "_", or an unreadable number.
  N = 1;
  T = {};
  const std::string label = Cut_Text(Trim_Left(Label), Label_Width);
  const std::size_t u = label.find('_');
  if (Is_Blank(label) || u == std::string::npos) return;
  // The search starts at the underscore, so a dot earlier in the label is not mistaken for the
  // start of the translation code.
  const std::size_t dot = label.find('.', u);
  int n = 0;
  const std::string number =
      label.substr(u + 1, dot == std::string::npos ? std::string::npos : dot - u - 1);
  if (Is_Blank(number) || Format_IO::Read_List(number, n) != 0) return;
  // Set before the translation code is read, so a bad code still leaves a valid N with a null T.
  N = n;
  if (dot == std::string::npos) return;
  int c = 0;
  const std::string code = label.substr(dot + 1);
  if (Is_Blank(code) || Format_IO::Read_List(code, c) != 0) return;
  // Each digit is a cell shift raised by 5: "_3.565" gives N = 3 and T = (0, 1, 0), from 5-5, 6-5
  // and 5-5. This is the inverse of Symmetry_Code_Text.
  T = {static_cast<float>(c / 100 - 5), static_cast<float>((c % 100) / 10 - 5),
       static_cast<float>(c % 10 - 5)};
}

// ===========================================================================
// Real affine maps
// ===========================================================================

void Real_Operator_Text(const Real_Matrix3& Matrix, const Real_Vector3& Shift, std::string& Text) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  std::string t;
  for (std::size_t i = 0; i < 3; ++i) {
    bool first = true;
    for (std::size_t j = 0; j < 3; ++j) {
      const float m = Matrix[i][j];
      // Only exact zeros are skipped; a tiny coefficient still counts as a written term.
      if (m == 0.0f) continue;
      std::string c(Trim_Left(Fraction_Text(m)));
      if (std::fabs(std::fabs(m) - 1.0f) <= 2.0e-4f) {
        c = first ? (m < 0.0f ? "-" : "") : (m < 0.0f ? "-" : "+");
      } else if (first && !c.empty() && c[0] == '+') {
        c.erase(0, 1);
      }
      const std::size_t p = c.find('/');
      if (p != std::string::npos) {
        if (p > 0 && c[p - 1] == '1')
          c[p - 1] = letters[j];
        else
          c.insert(p, 1, letters[j]);
      } else {
        c += letters[j];
      }
      t += c;
      first = false;
    }
    const float sum = std::fabs(Matrix[i][0]) + std::fabs(Matrix[i][1]) + std::fabs(Matrix[i][2]);
    // A negligible shift is dropped only when a term in x, y or z was written; a row without terms
    // writes its shift even if it is 0.
    if (!(std::fabs(Shift[i]) <= 2.0e-4f && !first)) {
      std::string d(Trim_Left(Fraction_Text(Shift[i])));
      if (sum <= 0.0006f && !d.empty() && d[0] == '+') d.erase(0, 1);
      t += d;
    }
    if (i < 2) t += ',';  // the separator ", " without its blank, all blanks being removed
  }
  Text = Without_Blanks(t);
}

// ===========================================================================
// Products of operator texts and symmetry codes
// ===========================================================================

void Operator_Product_Text(std::string_view Text1, std::string_view Text2, std::string& Product,
                           bool Reduce) {
  Symmetry_Operator a, b;
  Parse_Operator_Text(Text1, 1, a.Rotation, &a.Translation, true);
  // The second parse clears the shared error state, so the outcome of the first is saved here and
  // put back if the second succeeds. When both texts fail, the message of the second remains.
  const bool flag = Symmetry_Error;
  const std::string message = Symmetry_Error_Message;
  Parse_Operator_Text(Text2, 1, b.Rotation, &b.Translation, true);
  if (flag && !Symmetry_Error) {
    Symmetry_Error = flag;
    Symmetry_Error_Message = message;
  }
  // The product is written even after a failed parse, from whatever was read, so the caller must
  // test Symmetry_Error before using it.
  Product = Operator_To_Text(Operator_Product_Reduced(a, b, Reduce));
}

void Symmetry_Code_Text(int N, const Real_Vector3& T, std::string& Code) {
  Code.clear();
  if (N < 1) return;
  Code = "_" + std::string(Trim(Format_IO::Write("(i3)", N)));
  std::array<int, 3> i{};
  // Clamped first, so that a value beyond the integers is a "*" too.
  for (std::size_t k = 0; k < 3; ++k)
    i[k] = std::isnan(T[k]) ? 100 : Nint(std::clamp(T[k], -100.0f, 100.0f));
  if (i[0] != 0 || i[1] != 0 || i[2] != 0) {
    Code += '.';
    // One digit can hold shifts from -5 to 4; others become "*", including NaN, which was set to
    // 100. N = 3 with T = (0, 1, 0) gives "_3.565".
    for (int v : i) Code += v + 5 >= 0 && v + 5 <= 9 ? static_cast<char>('0' + v + 5) : '*';
  } else if (N == 1) {
    // The first operator without a shift has an empty code, which Parse_Symmetry_Code reads back
    // as N = 1 and a null T.
    Code.clear();
  }
}

}  // namespace ORBX_Space_Groups
