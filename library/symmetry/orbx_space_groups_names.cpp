// ORBX_Space_Groups: Laue-class and point-group names, the rotation
// catalogue of m-3m and 6/mmm with its texts, and the checks of split
// Hermann-Mauguin symbols.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "orbx_space_groups_internal.h"

namespace ORBX_Space_Groups {

using namespace Internal;

// ===========================================================================
// Laue-class and point-group names
// ===========================================================================

namespace {

// A Laue number is the place in this list counted from 1, so the order must not change. Places 15
// and 16 are second spellings of 13 and 14.
constexpr std::array<std::string_view, 16> Laue_Class_Table = {
    "-1",   "2/m",  "mmm", "4/m",   "4/mmm", "-3 R", "-3m R", "-3",
    "-3m1", "-31m", "6/m", "6/mmm", "m-3",   "m-3m", "m3",    "m3m"};

// Place counted from 1 is the point-group number. Different settings of one group keep numbers of
// their own: mm2, m2m and 2mm are 7, 8 and 9, and nothing folds them together as the Laue lookup
// does with its second spellings.
constexpr std::array<std::string_view, 39> Point_Group_Table = {
    "1",   "-1",   "2",    "m",     "2/m", "222",  "mm2",  "m2m",   "2mm", "mmm",
    "4",   "-4",   "4/m",  "422",   "4mm", "-42m", "-4m2", "4/mmm", "3",   "-3",
    "32",  "3m",   "-3m",  "312",   "31m", "-31m", "6",    "-6",    "6/m", "622",
    "6mm", "-62m", "-6m2", "6/mmm", "23",  "m-3",  "432",  "-43m",  "m-3m"};

// The left-adjusted symbol as a field of the width, against the entries as
// such fields.
template <std::size_t N>
int Table_Position(const std::array<std::string_view, N>& table, std::string_view symbol,
                   std::size_t width) {
  // Leading blanks are dropped and trailing ones vanish in the padding, but blanks inside still
  // count, so "-3 R" and "-3" stay different classes. The comparison is case-sensitive.
  const std::string s = ORBX_Kit::Padded_To_Width(Trim_Left(symbol), width);
  for (std::size_t k = 0; k < N; ++k)
    if (ORBX_Kit::Padded_To_Width(table[k], width) == s) return static_cast<int>(k) + 1;
  // Zero means not found; real positions start at 1.
  return 0;
}

}  // namespace

// Returns 0 for an unknown symbol and sets no error, so the caller has to test the result.
int Laue_Class_Number(std::string_view Symbol) {
  const int n = Table_Position(Laue_Class_Table, Symbol, SpaceGroup_Record::Laue_Class_Width);
  // Folds the second spellings onto the main ones: "m3" is found at 15 and returned as 13, "m3m"
  // at 16 as 14. Results therefore run from 0 to 14.
  return n == 15 ? 13 : n == 16 ? 14 : n;
}

// Accepts 15 and 16 as well, so number and name do not always round-trip: 15 gives "m3", which
// Laue_Class_Number turns back into 13. On a bad number Text keeps its old content and only the
// error state tells of the failure.
void Laue_Class_Name(int N, std::string& Text) {
  Reset_Symmetry_Error();
  if (N < 1 || N > 16) {
    Set_Symmetry_Error(" Laue Number Incorrect");
    return;
  }
  Text = std::string(Laue_Class_Table[static_cast<std::size_t>(N - 1)]);
}

// As with the Laue lookup, an unknown symbol gives 0 without touching the error state.
int Point_Group_Number(std::string_view Symbol) {
  return Table_Position(Point_Group_Table, Symbol, SpaceGroup_Record::Point_Group_Width);
}

// Inverse of Point_Group_Number for 1 to 39. Outside that range the error is set and Text is left
// as it was.
void Point_Group_Name(int N, std::string& Text) {
  Reset_Symmetry_Error();
  if (N < 1 || N > 39) {
    Set_Symmetry_Error(" Point Group Number Incorrect");
    return;
  }
  Text = std::string(Point_Group_Table[static_cast<std::size_t>(N - 1)]);
}

// ===========================================================================
// Rotation catalogue
// ===========================================================================

namespace {

// One row of the short-symbol tables. Operator_Symbol_Short selects a row by position and copies
// Symbol; Operation records which operation that position stands for.
struct Short_Symbol {
  std::string_view Operation;
  std::string_view Symbol;
};

// Coordinate, moment, element and h-number texts of the 48 operations of
// m-3m (cubic axes), in the order of the general position of P m -3 m.
constexpr std::array<Rotation_Texts, 48> Cubic_Operations = {{
    {"( x, y, z)", "( Mx, My, Mz)      ", "  1           ", " h1"},
    {"(-x,-y, z)", "(-Mx,-My, Mz)      ", "  2 ( 0, 0, z)", " h4"},
    {"(-x, y,-z)", "(-Mx, My,-Mz)      ", "  2 ( 0, y, 0)", " h3"},
    {"( x,-y,-z)", "( Mx,-My,-Mz)      ", "  2 ( x, 0, 0)", " h2"},
    {"( z, x, y)", "( Mz, Mx, My)      ", " 3+ ( x, x, x)", " h9"},
    {"( z,-x,-y)", "( Mz,-Mx,-My)      ", " 3+ (-x, x,-x)", "h10"},
    {"(-z,-x, y)", "(-Mz,-Mx, My)      ", " 3+ ( x,-x,-x)", "h12"},
    {"(-z, x,-y)", "(-Mz, Mx,-My)      ", " 3+ (-x,-x, x)", "h11"},
    {"( y, z, x)", "( My, Mz, Mx)      ", " 3- ( x, x, x)", " h5"},
    {"(-y, z,-x)", "(-My, Mz,-Mx)      ", " 3- ( x,-x,-x)", " h7"},
    {"( y,-z,-x)", "( My,-Mz,-Mx)      ", " 3- (-x,-x, x)", " h6"},
    {"(-y,-z, x)", "(-My,-Mz, Mx)      ", " 3- (-x, x,-x)", " h8"},
    {"( y, x,-z)", "( My, Mx,-Mz)      ", "  2 ( x, x, 0)", "h16"},
    {"(-y,-x,-z)", "(-My,-Mx,-Mz)      ", "  2 ( x,-x, 0)", "h13"},
    {"( y,-x, z)", "( My,-Mx, Mz)      ", " 4- ( 0, 0, z)", "h15"},
    {"(-y, x, z)", "(-My, Mx, Mz)      ", " 4+ ( 0, 0, z)", "h14"},
    {"( x, z,-y)", "( Mx, Mz,-My)      ", " 4- ( x, 0, 0)", "h20"},
    {"(-x, z, y)", "(-Mx, Mz, My)      ", "  2 ( 0, y, y)", "h18"},
    {"(-x,-z,-y)", "(-Mx,-Mz,-My)      ", "  2 ( 0, y,-y)", "h17"},
    {"( x,-z, y)", "( Mx,-Mz, My)      ", " 4+ ( x, 0, 0)", "h19"},
    {"( z, y,-x)", "( Mz, My,-Mx)      ", " 4+ ( 0, y, 0)", "h24"},
    {"( z,-y, x)", "( Mz,-My, Mx)      ", "  2 ( x, 0, x)", "h23"},
    {"(-z, y, x)", "(-Mz, My, Mx)      ", " 4- ( 0, y, 0)", "h22"},
    {"(-z,-y,-x)", "(-Mz,-My,-Mx)      ", "  2 (-x, 0, x)", "h21"},
    {"(-x,-y,-z)", "(-Mx,-My,-Mz)      ", " -1           ", "h25"},
    {"( x, y,-z)", "( Mx, My,-Mz)      ", "  m ( x, y, 0)", "h28"},
    {"( x,-y, z)", "( Mx,-My, Mz)      ", "  m ( x, 0, z)", "h27"},
    {"(-x, y, z)", "(-Mx, My, Mz)      ", "  m ( 0, y, z)", "h26"},
    {"(-z,-x,-y)", "(-Mz,-Mx,-My)      ", "-3+ ( x, x, x)", "h33"},
    {"(-z, x, y)", "(-Mz, Mx, My)      ", "-3+ (-x, x,-x)", "h34"},
    {"( z, x,-y)", "( Mz, Mx,-My)      ", "-3+ ( x,-x,-x)", "h36"},
    {"( z,-x, y)", "( Mz,-Mx, My)      ", "-3+ (-x,-x, x)", "h35"},
    {"(-y,-z,-x)", "(-My,-Mz,-Mx)      ", "-3- ( x, x, x)", "h29"},
    {"( y,-z, x)", "( My,-Mz, Mx)      ", "-3- ( x,-x,-x)", "h31"},
    {"(-y, z, x)", "(-My, Mz, Mx)      ", "-3- (-x,-x, x)", "h30"},
    {"( y, z,-x)", "( My, Mz,-Mx)      ", "-3- (-x, x,-x)", "h32"},
    {"(-y,-x, z)", "(-My,-Mx, Mz)      ", "  m ( x,-x, z)", "h40"},
    {"( y, x, z)", "( My, Mx, Mz)      ", "  m ( x, x, z)", "h37"},
    {"(-y, x,-z)", "(-My, Mx,-Mz)      ", "-4- ( 0, 0, z)", "h39"},
    {"( y,-x,-z)", "( My,-Mx,-Mz)      ", "-4+ ( 0, 0, z)", "h38"},
    {"(-x,-z, y)", "(-Mx,-Mz, My)      ", "-4- ( x, 0, 0)", "h44"},
    {"( x,-z,-y)", "( Mx,-Mz,-My)      ", "  m ( x, y,-y)", "h42"},
    {"( x, z, y)", "( Mx, Mz, My)      ", "  m ( x, y, y)", "h41"},
    {"(-x, z,-y)", "(-Mx, Mz,-My)      ", "-4+ ( x, 0, 0)", "h43"},
    {"(-z,-y, x)", "(-Mz,-My, Mx)      ", "-4+ ( 0, y, 0)", "h48"},
    {"(-z, y,-x)", "(-Mz, My,-Mx)      ", "  m (-x, y, x)", "h47"},
    {"( z,-y,-x)", "( Mz,-My,-Mx)      ", "-4- ( 0, y, 0)", "h46"},
    {"( z, y, x)", "( Mz, My, Mx)      ", "  m ( x, y, x)", "h45"},
}};
// The same for the 24 operations of 6/mmm (hexagonal axes).
constexpr std::array<Rotation_Texts, 24> Hexagonal_Operations = {{
    {"( x  ,   y, z)", "( Mx   ,    My, Mz)", "  1           ", " h1"},
    {"(  -y, x-y, z)", "(   -My, Mx-My, Mz)", " 3+ ( 0, 0, z)", " h3"},
    {"(-x+y,-x  , z)", "(-Mx+My,-Mx   , Mz)", " 3- ( 0, 0, z)", " h5"},
    {"(-x  ,  -y, z)", "(-Mx   ,   -My, Mz)", "  2 ( 0, 0, z)", " h4"},
    {"(   y,-x+y, z)", "(    My,-Mx+My, Mz)", " 6- ( 0, 0, z)", " h6"},
    {"( x-y, x  , z)", "( Mx-My, Mx   , Mz)", " 6+ ( 0, 0, z)", " h2"},
    {"(   y, x  ,-z)", "(    My, Mx   ,-Mz)", "  2 ( x, x, 0)", "h11"},
    {"( x-y,  -y,-z)", "( Mx-My,   -My,-Mz)", "  2 ( x, 0, 0)", " h9"},
    {"(-x  ,-x+y,-z)", "(-Mx   ,-Mx+My,-Mz)", "  2 ( 0, y, 0)", " h7"},
    {"(  -y,-x  ,-z)", "(   -My,-Mx   ,-Mz)", "  2 ( x,-x, 0)", " h8"},
    {"(-x+y,   y,-z)", "(-Mx+My,    My,-Mz)", "  2 ( x,2x, 0)", "h12"},
    {"( x  , x-y,-z)", "( Mx   , Mx-My,-Mz)", "  2 (2x, x, 0)", "h10"},
    {"(-x  ,  -y,-z)", "(-Mx   ,   -My,-Mz)", " -1           ", "h13"},
    {"(   y,-x+y,-z)", "(    My,-Mx+My,-Mz)", "-3+ ( 0, 0, z)", "h15"},
    {"( x-y, x  ,-z)", "( Mx-My, Mx   ,-Mz)", "-3- ( 0, 0, z)", "h17"},
    {"( x  ,   y,-z)", "( Mx   ,    My,-Mz)", "  m ( x, y, 0)", "h16"},
    {"(  -y, x-y,-z)", "(   -My, Mx-My,-Mz)", "-6- ( 0, 0, z)", "h18"},
    {"(-x+y,-x  ,-z)", "(-Mx+My,-Mx   ,-Mz)", "-6+ ( 0, 0, z)", "h14"},
    {"(  -y,-x  , z)", "(   -My,-Mx   , Mz)", "  m ( x,-x, z)", "h23"},
    {"(-x+y,   y, z)", "(-Mx+My,    My, Mz)", "  m ( x,2x, z)", "h21"},
    {"( x  , x-y, z)", "( Mx   , Mx-My, Mz)", "  m (2x, x, z)", "h19"},
    {"(   y, x  , z)", "(    My, Mx   , Mz)", "  m ( x, x, z)", "h20"},
    {"( x-y,  -y, z)", "( Mx-My,   -My, Mz)", "  m ( x, 0, z)", "h24"},
    {"(-x  ,-x+y, z)", "(-Mx   ,-Mx+My, Mz)", "  m ( 0, y, z)", "h22"},
}};
// Short symbols: the operation each stands for and its symbol, on cubic
// axes and on hexagonal axes.
constexpr std::array<Short_Symbol, 48> Cubic_Short_Symbols = {{
    {"x,y,z", "1"},        {"x,-z,y", "4x"},        {"x,z,-y", "4x-1"},   {"z,y,-x", "4y"},
    {"-z,y,x", "4y-1"},    {"-y,x,z", "4z"},        {"y,-x,z", "4z-1"},   {"x,-y,-z", "2x"},
    {"-x,y,-z", "2y"},     {"-x,-y,z", "2z"},       {"y,x,-z", "2xy"},    {"-y,-x,-z", "2-xy"},
    {"-x,z,y", "2yz"},     {"-x,-z,-y", "2-yz"},    {"z,-y,x", "2xz"},    {"-z,-y,-x", "2-xz"},
    {"z,x,y", "3xyz"},     {"y,z,x", "3xyz-1"},     {"-y,z,-x", "3-xyz"}, {"-z,-x,y", "3-xyz-1"},
    {"-y,-z,x", "3x-yz"},  {"z,-x,-y", "3x-yz-1"},  {"y,-z,-x", "3xy-z"}, {"-z,x,-y", "3xy-z-1"},
    {"-x,-y,-z", "-1"},    {"-x,z,-y", "-4x"},      {"-x,-z,y", "-4x-1"}, {"-z,-y,x", "-4y"},
    {"z,-y,-x", "-4y-1"},  {"y,-x,-z", "-4z"},      {"-y,x,-z", "-4z-1"}, {"-x,y,z", "mx"},
    {"x,-y,z", "my"},      {"x,y,-z", "mz"},        {"-y,-x,z", "mxy"},   {"y,x,z", "m-xy"},
    {"x,-z,-y", "myz"},    {"x,z,y", "m-yz"},       {"-z,y,-x", "mxz"},   {"z,y,x", "m-xz"},
    {"-z,-x,-y", "-3xyz"}, {"-y,-z,-x", "-3xyz-1"}, {"y,-z,x", "-3-xyz"}, {"z,x,-y", "-3-xyz-1"},
    {"y,z,-x", "-3x-yz"},  {"-z,x,y", "-3x-yz-1"},  {"-y,z,x", "-3xy-z"}, {"z,-x,y", "-3xy-z-1"},
}};
// The row order is not that of Hexagonal_Operations: row 2 here is the sixfold rotation x-y,x,z,
// which is operation 6 there. An index for one table must not be used in the other; the same holds
// for the two cubic tables.
constexpr std::array<Short_Symbol, 24> Hexagonal_Short_Symbols = {{
    {"x,y,z", "1"},        {"x-y,x,z", "6z"},      {"-y,x-y,z", "3z"},   {"-x,-y,z", "2z"},
    {"-x+y,-x,z", "3z-1"}, {"y,-x+y,z", "6z-1"},   {"x-y,-y,-z", "2x"},  {"y,x,-z", "2xy"},
    {"-x,-x+y,-z", "2y"},  {"x,x-y,-z", "21"},     {"-x+y,y,-z", "22"},  {"-y,-x,-z", "23"},
    {"-x,-y,-z", "-1"},    {"-x+y,-x,-z", "-6z"},  {"y,-x+y,-z", "-3z"}, {"x,y,-z", "mz"},
    {"x-y,x,-z", "-3z-1"}, {"-y,x-y,-z", "-6z-1"}, {"-x+y,y,z", "mx"},   {"-y,-x,z", "mxy"},
    {"x,x-y,z", "my"},     {"-x,-x+y,z", "m1"},    {"x-y,-y,z", "m2"},   {"y,x,z", "m3"},
}};

// The 36 proper rotations of the catalogue: entries 1..24 those of the
// first 24 cubic operations, 25..36 those of the first 12 hexagonal ones,
// read from their coordinate texts once.
const std::array<Int_Matrix3, 36>& Rotation_Catalogue() {
  // A function-local static is filled on the first call and then shared, so the texts are parsed a
  // single time and the references handed out stay valid.
  static const std::array<Int_Matrix3, 36> table = [] {
    std::array<Int_Matrix3, 36> t{};
    for (std::size_t k = 0; k < 36; ++k) {
      const std::string_view c =
          k < 24 ? Cubic_Operations[k].Coordinates : Hexagonal_Operations[k - 24].Coordinates;
      // Cuts off the enclosing parentheses, so "(-x,-y, z)" is parsed as "-x,-y, z".
      t[k] = Rotation_From_Text(c.substr(1, c.size() - 2));
    }
    return t;
  }();
  return table;
}

// Picks the wording from the range that was searched: exactly 1 to 24 names the cubic group,
// exactly 25 to 36 the hexagonal one, and any other range names both.
void Catalogue_Miss(int n1, int n2) {
  std::string m = " Try to re-write your S.O. using a rotational part";
  if (n1 == 1 && n2 == 24)
    m += " identical to a S.O. of the space group P m -3 m";
  else if (n1 == 25 && n2 == 36)
    m += " identical to a S.O. of the space group P 6/m m m";
  else
    m += " identical to a S.O. of the space group P m -3 m or P 6/m m m";
  Set_Symmetry_Error(m);
}

}  // namespace

// Returns the catalogue entry of a rotation, negative when the matrix is minus that entry, or 0
// when neither matches. The mirror x,y,-z on cubic axes is minus -x,-y,z, which is entry 2, so the
// result is -2.
int Internal::Catalogue_Search(const Int_Matrix3& rot, int n1, int n2) {
  const auto& table = Rotation_Catalogue();
  // Bounds are inclusive and clamped to the catalogue. A range that is empty after clamping simply
  // finds nothing.
  const int lo = std::max(n1, 1), hi = std::min(n2, 36);
  // The catalogue holds proper rotations only, and negating a 3x3 matrix flips the sign of its
  // determinant, so at most one of the two passes can match and the sign is unambiguous.
  for (int s : {1, -1}) {
    const Int_Matrix3 r = s > 0 ? rot : Negated(rot);
    // Some matrices are in both halves, such as -x,-y,z at entries 2 and 28. The lowest entry
    // wins, so a search over 1 to 36 reports the cubic one.
    for (int i = lo; i <= hi; ++i)
      if (table[static_cast<std::size_t>(i - 1)] == r) return s * i;
  }
  return 0;
}

// Cubic entries give cubic operation |e| or |e| + 24, hexagonal entries
// hexagonal operation |e| - 24 or |e| - 12.
int Internal::Operation_Number(int e) {
  // Relies on the second half of each operation table being the negatives of the first half in the
  // same order. Entry -2 gives 26, the cubic x,y,-z; entry -28 gives 28 - 12 = 16, the hexagonal
  // x,y,-z. The entry must not be 0, the mark of a failed search, since that would come out as 24.
  const int a = std::abs(e);
  if (a <= 24) return e > 0 ? a : a + 24;
  return e > 0 ? a - 24 : a - 12;
}

// The size of the entry selects the table, not Hexagonal_Axes_Flag, so entries from a search over
// both halves work too. Callers must rule out 0 first.
const Rotation_Texts& Internal::Operation_Of_Entry(int e) {
  const auto k = static_cast<std::size_t>(Operation_Number(e) - 1);
  return std::abs(e) <= 24 ? Cubic_Operations[k] : Hexagonal_Operations[k];
}

// Searches only the half that belongs to the current axes. The resulting operation number
// therefore fits the table that Operator_Braces_Text chooses by the same flag. A miss sets the
// error but nothing is reset here; callers clear the error state beforehand.
int Internal::Catalogue_Entry_By_Axes(const Int_Matrix3& rot) {
  const int n1 = Hexagonal_Axes_Flag ? 25 : 1, n2 = Hexagonal_Axes_Flag ? 36 : 24;
  const int e = Catalogue_Search(rot, n1, n2);
  if (e == 0) Catalogue_Miss(n1, n2);
  return e;
}

// Ind receives the signed entry, negative for an improper operation, or 0 together with an error.
// The message is chosen from N1 and N2 as passed, before any clamping.
void Rotation_Symbol_Index(const Int_Matrix3& Rot, int N1, int N2, int& Ind) {
  Reset_Symmetry_Error();
  Ind = Catalogue_Search(Rot, N1, N2);
  if (Ind == 0) Catalogue_Miss(N1, N2);
}

// Searches both halves whatever the axes flag says. A matrix common to both gets its cubic text,
// so -x,-y,z gives "(-Mx,-My, Mz)" with its trailing blanks.
void Rotation_Moment_Text(const Int_Matrix3& Rot, std::string& Text) {
  Reset_Symmetry_Error();
  const int e = Catalogue_Search(Rot, 1, 36);
  if (e == 0) {
    Catalogue_Miss(1, 36);
    Text.clear();
    return;
  }
  Text = std::string(Operation_Of_Entry(e).Moment);
}

// Unlike the moment text, this follows the axes flag, so the same matrix can be found on one set
// of axes and missed on the other. A miss clears Text and sets the error.
void Rotation_Element_Symbol(const Int_Matrix3& Rot, std::string& Text) {
  Reset_Symmetry_Error();
  const int e = Catalogue_Entry_By_Axes(Rot);
  Text = e == 0 ? std::string() : std::string(Operation_Of_Entry(e).Element);
}

void Rotation_H_Number_Text(const Int_Matrix3& Rot, std::string& Text) {
  Reset_Symmetry_Error();
  const int e = Catalogue_Entry_By_Axes(Rot);
  if (e == 0) {
    Text.clear();
    return;
  }
  const Rotation_Texts& r = Operation_Of_Entry(e);
  // The table texts are joined with their own leading blanks: the cubic -x,-y,z gives "  2 ( 0, 0,
  // z) ->  h4".
  Text = std::string(r.Element) + " -> " + std::string(r.H_Number);
}

// An index outside 1 to 36 yields the identity and no error. That includes the negative entries a
// search returns for improper operations, so pass the absolute value and negate the result for
// those.
Int_Matrix3 Rotation_Catalogue_Entry(int Ind) {
  if (Ind < 1 || Ind > 36) return Rotation_Catalogue()[0];
  return Rotation_Catalogue()[static_cast<std::size_t>(Ind - 1)];
}

// Writes the operation and its translation in braces and returns the length written. Ind is an
// operation number as given by Operation_Number, not a signed catalogue entry. Cubic operation 2
// with (0.5, 0, 0.5) gives "{-x,-y, z| 1/2  0  1/2}" and returns 23.
int Operator_Braces_Text(int Ind, const Real_Vector3& Tr, std::string& Text) {
  static constexpr std::array<std::pair<float, std::string_view>, 16> fractions = {
      {{0.0f, " 0 "},
       {0.5f, "1/2"},
       {1.0f / 3.0f, "1/3"},
       {2.0f / 3.0f, "2/3"},
       {0.25f, "1/4"},
       {0.75f, "3/4"},
       {1.0f / 6.0f, "1/6"},
       {5.0f / 6.0f, "5/6"},
       {0.125f, "1/8"},
       {0.375f, "3/8"},
       {0.625f, "5/8"},
       {0.875f, "7/8"},
       {1.0f, "1  "},
       {2.0f, "2  "},
       {3.0f, "3  "},
       {4.0f, "4  "}}};
  const int count = Hexagonal_Axes_Flag ? 24 : 48;
  // Returns 0 with Text untouched and no error set.
  if (Ind < 1 || Ind > count) return 0;
  const std::string_view c =
      Hexagonal_Axes_Flag ? Hexagonal_Operations[static_cast<std::size_t>(Ind - 1)].Coordinates
                          : Cubic_Operations[static_cast<std::size_t>(Ind - 1)].Coordinates;
  std::string t = "{" + std::string(c.substr(1, c.size() - 2)) + "|";
  for (float x : Tr) {
    for (const auto& [value, text] : fractions) {
      // The size is compared without its sign, which is written separately. The tolerance is far
      // below the gap between any two listed values, so at most one can match and their order does
      // not matter.
      if (std::fabs(std::fabs(x) - value) <= 2.0e-4f) {
        // A blank stands in for a plus sign, so each matched value takes four characters and the
        // columns line up.
        t += x < 0.0f ? '-' : ' ';
        t += text;
        break;
      }
    }
  }
  t += '}';
  // The longest result is 27 characters: a 12-character hexagonal triplet, three 4-character
  // values and three delimiters. Text is grown to that length at least but never shortened.
  if (Text.size() < std::max<std::size_t>(27, t.size()))
    Text.resize(std::max<std::size_t>(27, t.size()), ' ');
  // Overwrites only the front of Text; whatever the caller had beyond the returned length stays.
  // Write_Operator_Symbols passes a blank field for this reason.
  Text.replace(0, t.size(), t);
  return static_cast<int>(t.size());
}

// Ind counts rows of the short-symbol tables, so a number from Operation_Number does not fit here.
// An index out of range leaves the symbol part empty and still writes the translation.
void Operator_Symbol_Short(int Ind, int Prime, const Real_Vector3& Tr, std::string& Text) {
  const int count = Hexagonal_Axes_Flag ? 24 : 48;
  std::string symbol;
  if (Ind >= 1 && Ind <= count)
    symbol = std::string(Hexagonal_Axes_Flag
                             ? Hexagonal_Short_Symbols[static_cast<std::size_t>(Ind - 1)].Symbol
                             : Cubic_Short_Symbols[static_cast<std::size_t>(Ind - 1)].Symbol);
  // Blanks are removed from the finished text, so cubic row 6 starts with "(4z|". The prime is
  // added afterwards, behind the closing parenthesis, and only for Prime equal to -1.
  Text = Without_Blanks("(" + symbol + " | " + Blank_Signed_Fields(Tr) + ")");
  if (Prime == -1) Text += '\'';
}

// ===========================================================================
// Hermann-Mauguin symbol checks
// ===========================================================================

namespace {

// Trailing blanks are ignored but leading ones are not: "2 " counts as a single character, " 2"
// does not. An empty or blank text gives false.
bool One_Of(std::string_view c, std::string_view set) {
  const std::string_view t = Trim_Right(c);
  return t.size() == 1 && set.find(t[0]) != std::string_view::npos;
}

// The digit 5 passes here because it can be the second part of a screw axis such as 65;
// Check_HM_Table rejects it in first place.
bool Axis_Digit(char c) { return c >= '1' && c <= '6'; }
bool Plane_Letter(char c) { return std::string_view("ABCDMN").find(c) != std::string_view::npos; }

}  // namespace

bool Is_Axis_Digit(std::string_view C) { return One_Of(C, "123456"); }
bool Is_Glide_Letter(std::string_view C) { return One_Of(C, "ABCDMN"); }
bool Is_Axis_Letter(std::string_view C) { return One_Of(C, "xXyYzZ"); }
bool Is_Digit(std::string_view C) {
  const std::string_view t = Trim_Right(C);
  // The emptiness test is needed because find reports an empty text as present at position 0.
  return !t.empty() && std::string_view("0123456789").find(t) != std::string_view::npos;
}

// Checks each symmetry direction, a row of four characters, in several passes and stops at the
// first failure, so the error names one problem only. Later passes rely on the earlier ones having
// succeeded. Success is an error state left clear.
void Check_HM_Table(const HM_Table& S) {
  Reset_Symmetry_Error();
  static constexpr std::string_view allowed = "123456ABCDMNP/- ";
  for (const auto& d : S)
    for (std::size_t p = 0; p < 4; ++p) {
      // Letters must already be in upper case; a lower-case "m" is refused here.
      if (allowed.find(d[p]) == std::string_view::npos) {
        Set_Symmetry_Error(std::string(" The symbol: ") + d[p] + " is not allowed");
        return;
      }
      if (p == 0 && d[p] == '5') {
        Set_Symmetry_Error(" The fivefold axis is not allowed");
        return;
      }
    }
  for (const auto& d : S)
    for (std::size_t p = 0; p < 3; ++p) {
      // Only the first three places are visited because the tests below read the next one.
      const char c = d[p];
      if (c == ' ') continue;
      // Any character other than a blank may occur once per direction, signs and slashes included.
      if (std::find(d.begin() + static_cast<std::ptrdiff_t>(p) + 1, d.end(), c) != d.end()) {
        Set_Symmetry_Error(std::string(" The symbol: ") + c +
                           " has been repeated within the same symmetry direction");
        return;
      }
      // Only direct neighbours clash: "4M" is refused while "4/M" passes, because the slash stands
      // between them.
      if (Axis_Digit(c) && Plane_Letter(d[p + 1])) {
        Set_Symmetry_Error(
            " A rotation axis cannot be immediately followed by a plane\r within the same symmetry "
            "direction");
        return;
      }
      if (Plane_Letter(c) && Axis_Digit(d[p + 1])) {
        Set_Symmetry_Error(
            " A mirror plane cannot be immediately followed by a rotation axis\r within the same "
            "symmetry direction");
        return;
      }
    }
  for (const auto& d : S)
    if (std::count_if(d.begin(), d.end(), Plane_Letter) > 1) {
      Set_Symmetry_Error(" There is more than one plane within the same symmetry direction");
      return;
    }
  for (const auto& d : S)
    if (std::count_if(d.begin(), d.end(), Axis_Digit) > 1 && d[0] < d[1]) {
      Set_Symmetry_Error(std::string(" Screw axis: ") + d[0] + " " + d[1] + " not allowed");
      return;
    }
}

}  // namespace ORBX_Space_Groups
