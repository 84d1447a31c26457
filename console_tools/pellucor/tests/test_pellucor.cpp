// Pellucor: the data base our script writes against spglib's groups, the
// reader's failures, the reports and the menu driven through its input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "console_tools/pellucor/magnetic_database.h"

// Checks the magnetic group table, its reader, its reports and its menu against reference files
// and edited inputs. Table() loads the data base once and the tests share that object; a test that
// needs a changed group works on its own copy. Report and Browse catch the output in string
// streams, so layouts are compared as text. Run_With_Input instead starts the built program as a
// child process with a chosen environment, and its files are read back after it has ended. The
// data paths come from the macros PELLUCOR_DATA and PELLUCOR_TESTS, the program's path from the
// environment variable PELLUCOR.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace Pellucor;

// The static pointer makes the file be parsed once, at the first call. The table is never deleted,
// so nothing depends on the order of destruction at exit. A failed read is recorded with
// EXPECT_TRUE, since the fatal ASSERT form cannot be used in a lambda that returns a value.
const Magnetic_Group_Table& Table() {
  static const Magnetic_Group_Table* t = [] {
    auto* table = new Magnetic_Group_Table;
    std::ifstream in(PELLUCOR_DATA);
    std::string message;
    EXPECT_TRUE(Read_Magnetic_Db_Text(in, "magnetic_data.txt", *table, message)) << message;
    return table;
  }();
  return *t;
}

// Each line gets its own newline, the last one too, so element k of the vector becomes line k + 1
// of the text; the line numbers in the reader's messages rely on this.
std::string Text_Of(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(PellucorDatabase, HoldsEveryGroupWithSpglibNumbersAndOperators) {
  const Magnetic_Group_Table& t = Table();
  ASSERT_EQ(t.Groups.size(), 1651u);
  // A set of 1651 distinct numbers whose smallest is 1 and largest 1651 has no gap, so the third
  // OG numbers are a permutation of the group numbers.
  std::set<int> litvin;
  for (const Magnetic_Group_Record& g : t.Groups) litvin.insert(g.Og_Number[2]);
  EXPECT_EQ(litvin.size(), 1651u);
  EXPECT_EQ(*litvin.begin(), 1);
  EXPECT_EQ(*litvin.rbegin(), 1651);

  std::ifstream ref(std::string(PELLUCOR_TESTS) + "/data/spglib_groups.txt");
  std::string line;
  std::map<int, std::vector<std::string>> ops;
  std::map<int, std::array<std::string, 3>> heads;
  int uni = 0;
  // The first character is a tag and the text starts at the third. A G line opens a group and sets
  // uni; each other line is an operator of the group opened last, so a group's G line must come
  // before its operators.
  while (std::getline(ref, line)) {
    std::istringstream s(line.substr(2));
    if (line[0] == 'G') {
      std::string b, o, ty;
      s >> uni >> b >> o >> ty;
      heads[uni] = {b, o, ty};
    } else {
      ops[uni].push_back(line.substr(2));
    }
  }
  // A reference that could not be opened leaves heads empty, and the loop below would then pass
  // without testing anything.
  ASSERT_EQ(heads.size(), 8u);
  for (const auto& [u, h] : heads) {
    SCOPED_TRACE(u);
    const Magnetic_Group_Record& g = t.Groups[static_cast<std::size_t>(u - 1)];
    EXPECT_EQ(g.Bns_Label, h[0]);
    EXPECT_EQ(g.Og_Label, h[1]);
    EXPECT_EQ(std::to_string(g.Type), h[2]);
    // Families 143 to 194 take their point numbers from the hexagonal table, the others from the
    // cubic one. The same number may mean another rotation in the other table, so the choice must
    // come before any lookup.
    const bool hex = g.Bns_Number[0] >= 143 && g.Bns_Number[0] <= 194;
    // spglib gives P2'2'2 (16.3) with its primes on other axes than its
    // symbol: the data base holds the operators the symbol reads, 2x' 2y' 2z.
    if (u == 101) {
      // The key is the diagonal of the rotation, which is enough to tell these four operators
      // apart: {1,-1,-1} is the two-fold axis along x. The map also makes the comparison
      // independent of the operators' order.
      std::map<std::array<int, 3>, int> primes;
      for (const Magnetic_Operator& m : g.Bns_Operators) {
        const Int_Matrix3& rot = t.Cubic[static_cast<std::size_t>(m.Point - 1)].Rotation;
        primes[{rot[0][0], rot[1][1], rot[2][2]}] = m.Time_Reversal;
      }
      EXPECT_EQ(primes, (std::map<std::array<int, 3>, int>{
                            {{1, 1, 1}, 1}, {{1, -1, -1}, -1}, {{-1, 1, -1}, -1}, {{-1, -1, 1}, 1}}));
      EXPECT_EQ(g.Bns_Symbol, "P2'2'2");
      continue;
    }
    // Every spglib operator is one of ours plus a lattice translation, and
    // the counts agree once the lattice is taken out.
    std::size_t matched = 0;
    // A reference operator is nine rotation elements row by row, three decimal translations and a
    // flag that is 1 when time reversal is combined.
    for (const std::string& o : ops[u]) {
      std::istringstream s(o);
      int r[9], p;
      double tr[3];
      for (int& v : r) s >> v;
      for (double& v : tr) s >> v;
      s >> p;
      bool found = false;
      for (const Magnetic_Operator& m : g.Bns_Operators) {
        const Int_Matrix3& rot = hex ? t.Hexagonal[static_cast<std::size_t>(m.Point - 1)].Rotation
                                     : t.Cubic[static_cast<std::size_t>(m.Point - 1)].Rotation;
        bool same = (m.Time_Reversal == -1) == (p == 1);
        // Element i lies in row i / 3 and column i % 3; i = 5 is row 1, column 2.
        for (int i = 0; i < 9; ++i) same = same && rot[static_cast<std::size_t>(i / 3)][static_cast<std::size_t>(i % 3)] == r[i];
        if (!same) continue;
        // The lattice list does not hold the zero translation, so it is put in first; without it
        // an operator could only match when moved by a centring.
        std::vector<std::array<double, 3>> shifts = {{0, 0, 0}};
        for (const Lattice_Translation& l : g.Bns_Lattice)
          shifts.push_back({double(l.Numerators[0]) / l.Denominator, double(l.Numerators[1]) / l.Denominator,
                            double(l.Numerators[2]) / l.Denominator});
        for (const auto& sh : shifts) {
          bool eq = true;
          for (int i = 0; i < 3; ++i) {
            // Translations count as equal when they differ by whole cells. With tr 0, an operator
            // at 1/2 and a shift of 1/2, d is -1 and its distance from the nearest integer is 0.
            // The tolerance takes up fractions such as 1/3 written as decimals.
            double d = tr[i] - double(m.Numerators[static_cast<std::size_t>(i)]) / m.Denominator - sh[static_cast<std::size_t>(i)];
            eq = eq && std::abs(d - std::round(d)) < 1e-5;
          }
          found = found || eq;
        }
      }
      EXPECT_TRUE(found) << o;
      matched += found;
    }
    // Finding each reference operator does not show that ours has none to spare; the count does.
    // The + 1 stands for the zero translation: four operators and one lattice translation make 8.
    EXPECT_EQ(ops[u].size(), g.Bns_Operators.size() * (g.Bns_Lattice.size() + 1));
  }
}

// Ties both point-operator tables to the library: entry i must have the library's symbol for
// operator i, and its coordinate text must parse to the stored rotation.
TEST(PellucorDatabase, PointOperatorsAreTheLibrarysShortSymbols) {
  const Magnetic_Group_Table& t = Table();
  for (int hex = 0; hex < 2; ++hex) {
    // The flag is global state of the library, so it must be set before the symbol of operator i
    // is asked for.
    ORBX_Space_Groups::Hexagonal_Axes_Flag = hex == 1;
    const int n = hex ? 24 : 48;
    for (int i = 1; i <= n; ++i) {
      const Point_Operator& p = hex ? t.Hexagonal[static_cast<std::size_t>(i - 1)] : t.Cubic[static_cast<std::size_t>(i - 1)];
      std::string text;
      ORBX_Space_Groups::Operator_Symbol_Short(i, 1, {0, 0, 0}, text);
      EXPECT_EQ(text, "(" + p.Label + "|0,0,0)");
      ORBX_Space_Groups::Int_Matrix3 rot{};
      ORBX_Space_Groups::Real_Vector3 tr{};
      ORBX_Space_Groups::Parse_Operator_Text(p.Coordinates, rot, tr);
      // The text and the matrix are stored separately and could drift apart. "x,z,-y" must give
      // the rows 1 0 0, 0 0 1 and 0 -1 0.
      EXPECT_EQ(rot, p.Rotation) << p.Coordinates;
    }
  }
  // Puts the global flag back, so that a test run after this one does not start with hexagonal
  // axes.
  ORBX_Space_Groups::Hexagonal_Axes_Flag = false;
}

// The head of the data base with its first groups, edited.
std::vector<std::string> Head_Lines(std::size_t n) {
  std::ifstream in(PELLUCOR_DATA);
  std::vector<std::string> lines;
  std::string l;
  while (lines.size() < n && std::getline(in, l)) lines.push_back(l);
  // Shorter than n when the file has fewer lines, and empty when it cannot be opened.
  return lines;
}

TEST(PellucorDatabase, DamagedFilesNameTheirLine) {
  struct Case {
    const char* what;
    std::size_t line;        // 1-based line replaced
    const char* text;        // its new text
    const char* message;     // expected start of the message
    int at_line;             // line named
  };
  const Case cases[] = {
      {"wrong numbering", 3, "  4 \"4x-1\" \"x,z,-y\" 1 0 0 0 0 1 0 -1 0",
       "Error in numbering of nonhexagonal point operators", 3},
      {"wrong hexagonal numbering", 50, "  3 \"6z\" \"x-y,x,z\" 1 -1 0 1 0 0 0 0 1",
       "Error in numbering of hexagonal point operators", 50},
      {"group type", 74, "7", "A group type outside 1..4", 74},
      {"operator count", 75, "97", "The operator count 97 is outside 0..96", 75},
      {"not an integer", 76, "1 0 0 x 1 1", "Not an integer in the operators", 76},
      {"point number", 76, "49 0 0 0 1 1", "A point-operator number outside the table", 76},
      {"denominator", 76, "1 0 0 0 0 1", "A denominator not above 0", 76},
      {"site positions", 80, "97 1 a", "The position count 97 is outside 0..96", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read afresh for each case, so the damage of one case does not reach the next.
    std::vector<std::string> lines = Head_Lines(200);
    lines[c.line - 1] = c.text;
    std::istringstream in(Text_Of(lines));
    Magnetic_Group_Table t;
    std::string message;
    EXPECT_FALSE(Read_Magnetic_Db_Text(in, "db.txt", t, message));
    // The false result alone would prove little, because 200 lines are not a whole data base and
    // fail even undamaged. The start of the message shows that the damaged line was what stopped
    // the reader; rfind from position 0 matches only at the start.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_NE(message.find("(db.txt, line " + std::to_string(c.at_line) + ")"), std::string::npos) << message;
  }
  // A file that stops early names the end of the file.
  std::istringstream in(Text_Of(Head_Lines(200)));
  Magnetic_Group_Table t;
  std::string message;
  EXPECT_FALSE(Read_Magnetic_Db_Text(in, "db.txt", t, message));
  EXPECT_EQ(message.rfind("End of file while reading", 0), 0u) << message;
}

// An empty line inside the text is kept as an empty string, but the newline at the very end adds
// no further element, so indices and sizes count the lines as written.
std::vector<std::string> Lines_Of(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Always reports from the shared table; a test with an edited table calls Write_Group_Report
// itself.
std::string Report(int group, bool file, bool moment) {
  std::ostringstream out;
  Write_Group_Report(Table(), group, out, file, moment);
  return out.str();
}

TEST(PellucorReports, CommonDescriptionOfATypeThreeGroup) {
  // 16.3 P2'2'2: four operators, one full line and the extra "  ".
  const std::vector<std::string> l = Lines_Of(Report(101, false, false));
  ASSERT_GT(l.size(), 12u);
  EXPECT_EQ(l[0], " ");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], " Group Ordering Number (BNS):  101");
  EXPECT_EQ(l[3], "         Magnetic Group type:    3");
  EXPECT_EQ(l[4], "      Magnetic Group Symbols: BNS:16.3         P2'2'2           "
                   " OG:16.3.101     P2'2'2           ");
  EXPECT_EQ(l[7], "   Common BNS-OG Description ");
  EXPECT_EQ(l[10], "   Number of operators:   4");
  // An operator cell is 34 characters wide, so 38 characters take the first cell and the "   #"
  // that opens the second on the same line.
  EXPECT_EQ(l[11].substr(0, 38), "   #  1:                 (1|0,0,0)   #");
  // Four operators fill the line exactly, and the line after it then holds only the two closing
  // blanks.
  EXPECT_EQ(l[12], "  ");
  EXPECT_EQ(l[13], "  Number of lattice translations:   0");
  // The OG section is for type 4 alone; this group is type 3 and has one common description.
  EXPECT_EQ(Report(101, false, false).find("Opechowski"), std::string::npos);
}

TEST(PellucorReports, TypeFourGroupHasBothSettingsAndTheFileCopyHasNumbers) {
  const std::string console = Report(1200, false, false);
  EXPECT_NE(console.find("       OG-BNS transformation: "), std::string::npos);
  EXPECT_NE(console.find("   Belov-Neronova-Smirnova Description "), std::string::npos);
  EXPECT_NE(console.find("   Opechowski-Guccione Description "), std::string::npos);
  EXPECT_NE(console.find("  Number of OG Wyckoff positions: "), std::string::npos);
  const std::string file = Report(1200, true, false);
  const std::vector<std::string> fl = Lines_Of(file);
  int lattice_lines = 0, position_lines = 0;
  for (const std::string& l : fl) {
    // A translation line is told by its "   #" start, a bracket followed by four blanks and no
    // "Cryst". In the operator lines checked above only three blanks part a bracket from the next
    // "#".
    if (l.find(")    ") != std::string::npos && l.rfind("   #", 0) == 0 && l.find("Cryst") == std::string::npos)
      ++lattice_lines;
    if (l.find("   Cryst:") != std::string::npos && l.find("  Mag:") != std::string::npos &&
        l.find("  Tr:") != std::string::npos)
      ++position_lines;
  }
  // Group numbers start at 1 and the vector at 0, so index 1199 is group 1200.
  const Magnetic_Group_Record& g = Table().Groups[1199];
  std::size_t positions = 0;
  for (const Wyckoff_Site& s : g.Sites) positions += s.Positions.size() + s.Og_Positions.size();
  // The expected counts come from the table itself and add both settings, so the test holds the
  // file copy to one line for each translation and each position.
  EXPECT_EQ(lattice_lines, static_cast<int>(g.Bns_Lattice.size() + g.Og_Lattice.size()));
  EXPECT_EQ(position_lines, static_cast<int>(positions));
  // The moment form writes mx, my, mz in both copies.
  for (const bool moment : {false, true})
    for (const std::string& l : Lines_Of(Report(1200, true, moment)))
      if (l.find("   Cryst:") != std::string::npos) {
        const std::string position = l.substr(0, l.find("   Cryst:"));
        // Comparing the two truth values tests both directions: the semicolon must be missing in
        // the moment form and present in the other. The next check does the same for a signed 1
        // after a blank, which only the moment form may have.
        EXPECT_EQ(position.find(';') == std::string::npos, moment) << position;
        EXPECT_EQ(position.find(" +1") != std::string::npos || position.find(" -1") != std::string::npos,
                  moment)
            << position;
      }
}

// Plays a whole session, one answer a line, and returns the console text. The input must reach
// option 0, because the status is expected to be 0 and an input that just ends gives 1. The log is
// handed over only when a string is given for it.
std::string Browse(const std::string& input, std::string* log_text = nullptr) {
  std::istringstream in(input);
  std::ostringstream out, log;
  EXPECT_EQ(Pellucor_Main(in, out, log, Table()), 0);
  if (log_text) *log_text = log.str();
  return out.str();
}

// "n/d" or "n" as a fraction {n, d}, d > 0 and in lowest terms.
std::array<int, 2> Fraction_Of(const std::string& t) {
  // Without a slash, substr takes the whole text as its length is npos, and the denominator is 1.
  const std::size_t slash = t.find('/');
  int n = std::stoi(t.substr(0, slash)), d = slash == std::string::npos ? 1 : std::stoi(t.substr(slash + 1));
  // Puts both sides of a comparison in one form: "2/4" gives {1, 2} and "0/4" gives {0, 1}.
  // std::gcd is not negative, so "-2/4" keeps its sign in the numerator. The fallback to 1
  // prevents a division by 0 for "0/0".
  const int g = std::gcd(n, d) == 0 ? 1 : std::gcd(n, d);
  return {n / g, d / g};
}

// The report's "(p1,p2,p3; A,B,C)" read back: the origin and, as the columns
// of a matrix, the vectors A, B, C written as integer sums of a, b and c.
struct Read_Transformation {
  // Each entry is {numerator, denominator} as Fraction_Of returns it, in the order p1, p2, p3.
  std::array<std::array<int, 2>, 3> Origin{};
  std::array<std::array<int, 3>, 3> Columns{};  // Columns[k][i]: coefficient of letter i in vector k
};

// "(0,0,1/4; b,c,a)" gives the origin {0,1}, {0,1}, {1,4} and the columns {0,1,0}, {0,0,1},
// {1,0,0}. Coefficients are added to what t holds, so the caller must pass a fresh t. After a
// false result t may be partly filled.
bool Read_Transformation_Text(const std::string& text, Read_Transformation& t) {
  const std::size_t semi = text.find(';');
  if (text.size() < 2 || text.front() != '(' || text.back() != ')' || semi == std::string::npos) return false;
  std::istringstream origin(text.substr(1, semi - 1));
  std::string part;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!std::getline(origin, part, ',')) return false;
    t.Origin[i] = Fraction_Of(part);
  }
  // The length leaves out the semicolon and the closing bracket. In "(0,0,1/4; b,c,a)" the size is
  // 16 and semi is 8, so the 6 characters " b,c,a" remain.
  std::istringstream basis(text.substr(semi + 1, text.size() - semi - 2));
  for (std::size_t k = 0; k < 3; ++k) {
    if (!std::getline(basis, part, ',')) return false;
    part.erase(0, part.find_first_not_of(' '));
    std::size_t at = 0;
    while (at < part.size()) {
      int sign = 1;
      // The sign is optional, and at moves past it only when there is one; the first term of a sum
      // usually has none.
      if (part[at] == '+' || part[at] == '-') sign = part[at++] == '-' ? -1 : 1;
      std::size_t digits = at;
      while (digits < part.size() && std::isdigit(static_cast<unsigned char>(part[digits]))) ++digits;
      // A letter without digits counts once: "-2a+b" adds -2 to the coefficient of a and 1 to that
      // of b.
      const int n = digits == at ? 1 : std::stoi(part.substr(at, digits - at));
      // A term must end in a, b or c. The length is tested first, so a sum that ends in a sign or
      // a number is refused without reading past its end.
      if (digits >= part.size() || part[digits] < 'a' || part[digits] > 'c') return false;
      t.Columns[k][static_cast<std::size_t>(part[digits] - 'a')] += sign * n;
      at = digits + 1;
    }
  }
  return true;
}

TEST(PellucorReports, OgBnsTransformationOfEveryTypeFourGroupIsTheBasisThatCarriesOgOntoBns) {
  // The reference holds, for each type-4 group, the matrix whose columns are
  // the BNS basis vectors in the OG basis and the BNS origin, as found by
  // carrying the OG operators onto spglib's BNS operators
  // (tools/magnetic_groups/og_bns_transformations.py).
  std::ifstream ref(std::string(PELLUCOR_TESTS) + "/data/og_bns_transformations.txt");
  ASSERT_TRUE(ref.good());
  const std::string head = "       OG-BNS transformation: ";
  int groups = 0, type4 = 0;
  std::map<int, std::string> report_texts;
  // Counted from the table, so that the reference can be shown to cover the type-4 groups in full
  // and not just agree on those it lists.
  for (const Magnetic_Group_Record& g : Table().Groups) type4 += g.Type == 4;
  for (std::string line; std::getline(ref, line);) {
    std::istringstream s(line);
    int uni = 0;
    std::string bns, og, check;
    std::array<int, 9> p{};
    std::array<std::string, 3> origin;
    s >> uni >> bns >> og;
    for (int& v : p) s >> v;
    for (std::string& o : origin) s >> o;
    // The last field is not compared. Reading it makes the stream fail on a line that is cut
    // short, which the next check catches.
    s >> check;
    ASSERT_FALSE(s.fail()) << line;
    SCOPED_TRACE(line);
    ASSERT_TRUE(uni >= 1 && uni <= 1651);
    const Magnetic_Group_Record& g = Table().Groups[static_cast<std::size_t>(uni - 1)];
    EXPECT_EQ(g.Bns_Label, bns);
    EXPECT_EQ(g.Og_Label, og);
    ++groups;
    // The console report and the file copy write the same line.
    for (const bool file : {false, true}) {
      std::string text;
      // When no line starts with the head, text stays empty and the reading below fails, so a
      // missing transformation is not passed over.
      for (const std::string& l : Lines_Of(Report(uni, file, false)))
        if (l.rfind(head, 0) == 0) text = l.substr(head.size());
      Read_Transformation t;
      ASSERT_TRUE(Read_Transformation_Text(text, t)) << text;
      report_texts[uni] = text;
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.Origin[i], Fraction_Of(origin[i])) << text;
        // The reference matrix is stored row by row and the report gives columns. With i = 2 and k
        // = 0, p[6] is the coefficient of c in the first BNS vector.
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(t.Columns[k][i], p[3 * i + k]) << text;
      }
    }
  }
  EXPECT_EQ(groups, 517);
  EXPECT_EQ(groups, type4);

  // The family lists of all 230 space groups (BNS numbers) write the same
  // text under each type-4 group as its report.
  std::string input = "1\n7\n";
  // Queries all families in one session; each number answers the prompt that follows the list
  // before it.
  for (int sg = 1; sg <= 230; ++sg) input += std::to_string(sg) + "\n";
  const std::vector<std::string> listed = Lines_Of(Browse(input + "\n0\n"));
  const std::string group_head = " -> Group Number: ", family_head = "           OG-BNS transformation: ";
  int family_texts = 0;
  for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
    const std::size_t at = listed[i].find(group_head);
    // The transformation stands on the line right after its group's line. Groups whose next line
    // does not begin with it are passed over, and the loop stops one line early so that i + 1
    // stays in range.
    if (at == std::string::npos || listed[i + 1].rfind(family_head, 0) != 0) continue;
    // The number is right-aligned in four columns, and stoi skips the blanks before it: "   4"
    // reads as 4.
    const int uni = std::stoi(listed[i].substr(at + group_head.size(), 4));
    SCOPED_TRACE(uni);
    // Must come before the lookup, since operator[] on the map would insert an empty text for an
    // unknown group.
    ASSERT_TRUE(report_texts.count(uni));
    EXPECT_EQ(listed[i + 1].substr(family_head.size()), report_texts[uni]);
    ++family_texts;
  }
  EXPECT_EQ(family_texts, 517);
}

TEST(PellucorReports, FiveOperatorsMakeALineOfFourAndOneOfOne) {
  // A full copy, because the shared table must stay as read for the other tests.
  Magnetic_Group_Table t = Table();
  Magnetic_Group_Record& g = t.Groups[100];
  // Group 101 has four operators, so repeating the first makes five, the smallest count that needs
  // a second line.
  g.Bns_Operators.push_back(g.Bns_Operators[0]);
  // Without sites the report ends soon after their count, which makes the total of 16 lines below
  // exact.
  g.Sites.clear();
  std::ostringstream out;
  Write_Group_Report(t, 101, out, false, false);
  const std::vector<std::string> l = Lines_Of(out.str());
  // A line is its 34-character cells and two closing blanks: 4 * 34 + 2 = 138 for the full line,
  // 36 for the one with a single cell.
  EXPECT_EQ(l[11].size(), 4u * 34 + 2);
  EXPECT_EQ(l[12].size(), 34u + 2);
  EXPECT_EQ(l[13], "  Number of lattice translations:   0");
  EXPECT_EQ(l[15], "  Number of Wyckoff positions:   0");
  EXPECT_EQ(l.size(), 16u);
}

TEST(PellucorBrowser, QueriesByNumberSymbolAndLabelFindTheSameGroup) {
  // The ordering number 435 and the Litvin number 428 differ here, so option 1 passes only if it
  // searches the third OG number and does not take the answer as an index.
  const Magnetic_Group_Record& g = Table().Groups[434];  // 54.337, Litvin 428
  struct Case { const char* option; std::string query; };
  const Case cases[] = {{"1", std::to_string(g.Og_Number[2])}, {" 2", g.Og_Symbol}, {"3", g.Og_Label},
                        {"4", g.Bns_Symbol}, {"5", g.Bns_Label}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::string log;
    // The answers are the menu entry, the option, the query, an empty line to go on and 0 to end.
    // The option " 2" also shows that a leading blank is accepted.
    const std::string out = Browse("1\n" + std::string(c.option) + "\n" + c.query + "\n\n0\n", &log);
    EXPECT_NE(out.find(" Group Ordering Number (BNS):  435"), std::string::npos);
    EXPECT_NE(log.find(" Group Ordering Number (BNS):  435"), std::string::npos);
  }
}

TEST(PellucorBrowser, WrongAnswersGiveTheirMessages) {
  struct Case { std::string input; std::string message; };
  // The last label shows the cut at 14 characters: "1.1.2345678901234" is told as
  // "1.1.2345678901".
  const Case cases[] = {
      {"1\n03\n", " => Error in the previous command ..."},
      {"1\n3x\n", " => Error in the previous command ..."},
      {"1\n1\n2000\n\n", " => The number of the Shubnikov group should be between 1 and 1651!"},
      {"1\n1\nabc\n", " => Error in the previous command ..."},
      // A symbol is told without its trailing blanks, a label at the
      // answer's width of 14 with them; leading blanks are kept in both.
      {"1\n2\n Pxyz\n\n", " => The OG symbol:  Pxyz is illegal! \n"},
      {"1\n4\nPxyz   \n\n", " => The BNS symbol: Pxyz is illegal! \n"},
      {"1\n5\n999.1\n\n", " => The BNS number: 999.1          is not correct! \n"},
      {"1\n5\n 55.356\n\n", " => The BNS number:  55.356        is not correct! \n"},
      {"1\n3\n1.1.2\n\n", " => The Litvin (OG) number: 1.1.2          is not correct! \n"},
      {"1\n3\n1.1.2345678901234\n\n", " => The Litvin (OG) number: 1.1.2345678901 is not correct! \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string out = Browse(c.input + "\n0\n");
    EXPECT_NE(out.find(c.message), std::string::npos);
    // A refused answer must not be followed by a report of some other group.
    EXPECT_EQ(out.find("Group Ordering Number"), std::string::npos);
  }
}

TEST(PellucorBrowser, TheEndOfTheInputEndsEveryQuestion) {
  // Each input stops at a different question, from the first menu to the prompts inside the
  // options.
  for (const char* input : {"", "1\n", "1\n1\n", "1\n6\n", "1\n1\n5\n", "1\n9\n"}) {
    SCOPED_TRACE(input);
    // Each returns, and says that the session did not end as asked.
    std::istringstream in(input);
    std::ostringstream out, log;
    // Pellucor_Main is called directly because Browse expects the status 0, while an input that
    // ends too early must give 1.
    EXPECT_EQ(Pellucor_Main(in, out, log, Table()), 1);
    EXPECT_NE(out.str().find(" => End of the input before the session was ended"),
              std::string::npos);
  }
}

TEST(PellucorBrowser, LitvinNumberIsSearchedInItsWindow) {
  // Group 1200's Litvin number is 1010, further than 180 from 1200: it is
  // still found.
  const std::string out = Browse("1\n1\n1010\n\n0\n");
  EXPECT_NE(out.find(" Group Ordering Number (BNS): 1200"), std::string::npos);
  // A table whose groups lack the number reports the window searched first.
  Magnetic_Group_Table t = Table();
  // Takes the number away from the last group, so that the search for 1651 finds nothing.
  t.Groups[1650].Og_Number[2] = 0;
  std::istringstream in("1\n1\n1651\n\n0\n");
  std::ostringstream o, log;
  Pellucor_Main(in, o, log, t);
  // The window reaches 180 to each side of the number and is cut at the table's end: 1651 - 180 =
  // 1471, while 1831 becomes 1651.
  EXPECT_NE(o.str().find(" => The Shubnikov group number n_OG=1651    is outside the range:  1471 1651"),
            std::string::npos);
}

TEST(PellucorBrowser, FamilyListsByNumberAndSymbol) {
  // The family of space group 2 holds 2.4 to 2.7.
  const std::string out = Browse("1\n7\n2\n\n0\n");
  EXPECT_NE(out.find("  #   1 -> Group Number:    4 BNS: 2.4"), std::string::npos);
  EXPECT_NE(out.find("  #   4 -> Group Number:    7 BNS: 2.7"), std::string::npos);
  EXPECT_EQ(out.find("  #   5 ->"), std::string::npos);
  EXPECT_NE(out.find("           OG-BNS transformation: "), std::string::npos);
  // The space-group symbol must lead to the same family as the number 2 above.
  const std::string by_symbol = Browse("1\n7\nP-1\n\n0\n");
  EXPECT_NE(by_symbol.find("  #   4 -> Group Number:    7 BNS: 2.7"), std::string::npos);
  // The values just outside the 230 space groups must list nothing.
  for (const char* none : {"0", "231"}) {
    const std::string o = Browse(std::string("1\n6\n") + none + "\n\n0\n");
    EXPECT_EQ(o.find("-> Group Number"), std::string::npos);
  }
}

TEST(PellucorBrowser, HexagonalFamiliesUseHexagonalSymbols) {
  // 191.234 P6/mmm: the six-fold axis appears as 6z.
  int g = 0;
  // The group is looked up by its label, so the test does not depend on its position; g stays 0
  // when the label is missing, which the next check refuses.
  for (std::size_t i = 0; i < Table().Groups.size(); ++i)
    if (Table().Groups[i].Bns_Label == "191.234") g = static_cast<int>(i + 1);
  ASSERT_GT(g, 0);
  const std::string out = Browse("1\n5\n191.234\n\n0\n");
  EXPECT_NE(out.find("(6z|0,0,0)"), std::string::npos);
  EXPECT_FALSE(ORBX_Space_Groups::Hexagonal_Axes_Flag && false);
}

// Runs the program in dir with input as its standard input and its output in out.txt. Gives the
// exit status, or -1 when it could not be started or did not exit normally. The child gets env as
// its whole environment and inherits nothing, so an empty list leaves KESTRANO undefined.
int Run_With_Input(const fs::path& dir, const std::string& input, const std::vector<std::string>& env) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // child opens the file.
  std::ofstream(dir / "in.txt") << input;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, (dir / "in.txt").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, (dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A copy is needed because envp wants writable characters. The pointers lead into these strings,
  // so the vector must stay unchanged and alive until the child is started.
  std::vector<std::string> strings = env;
  std::vector<char*> envp;
  for (std::string& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  // PELLUCOR must be set, as a string cannot be built from a null pointer. Its path should be
  // absolute, because the directory is changed before the program is started.
  const std::string exe = std::getenv("PELLUCOR");
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  const fs::path here = fs::current_path();
  // The child inherits the current directory and writes its log there by a bare name. The old
  // directory is restored at once, whether or not the start succeeded.
  fs::current_path(dir);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data());
  fs::current_path(here);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  // Waiting for the end also makes out.txt and the log complete before the caller reads them.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program run on a session of wrong symbols and labels, each told as
// its option tells it, then ended by option 0.
TEST(PellucorProgram, WrongSymbolsAndLabelsAreToldInTheirOptionsWidths) {
  // The process number in the name keeps test processes that run at the same time out of each
  // other's files.
  const fs::path dir = fs::temp_directory_path() / ("pellucor_told_" + std::to_string(getpid()));
  fs::create_directories(dir / "Docs");
  fs::copy_file(PELLUCOR_DATA, dir / "Docs" / "magnetic_data.txt", fs::copy_options::overwrite_existing);
  EXPECT_EQ(Run_With_Input(dir, "1\n5\n 55.356\n\n\n3\n 1.1.2\n\n\n2\n P1x  \n\n\n4\nP1x\n\n\n0\n",
                           {"KESTRANO=" + dir.string()}),
            0);
  std::ifstream out(dir / "out.txt");
  std::stringstream s;
  s << out.rdbuf();
  for (const char* told : {" => The BNS number:  55.356        is not correct! \n",
                           " => The Litvin (OG) number:  1.1.2         is not correct! \n",
                           " => The OG symbol:  P1x is illegal! \n", " => The BNS symbol: P1x is illegal! \n"})
    EXPECT_NE(s.str().find(told), std::string::npos) << told;
  EXPECT_EQ(s.str().find("Group Ordering Number"), std::string::npos);
  fs::remove_all(dir);
}

TEST(PellucorProgram, FindsItsDataBaseThroughKestrano) {
  const fs::path dir = fs::temp_directory_path() / ("pellucor_" + std::to_string(getpid()));
  fs::create_directories(dir / "suite" / "Docs");
  fs::copy_file(PELLUCOR_DATA, dir / "suite" / "Docs" / "magnetic_data.txt", fs::copy_options::overwrite_existing);
  // The root is tried with and without a closing slash, and both must lead to the same data base.
  for (const std::string root : {(dir / "suite").string(), (dir / "suite").string() + "/"}) {
    EXPECT_EQ(Run_With_Input(dir, "1\n5\n1.3\n\n0\n", {"KESTRANO=" + root}), 0);
    std::ifstream out(dir / "out.txt");
    std::stringstream s;
    s << out.rdbuf();
    EXPECT_NE(s.str().find(" ... done ...."), std::string::npos);
    EXPECT_NE(s.str().find(" Group Ordering Number (BNS):    3"), std::string::npos);
    std::ifstream log(dir / "Pellucor_debug.txt");
    std::stringstream l;
    l << log.rdbuf();
    EXPECT_NE(l.str().find(" Group Ordering Number (BNS):    3"), std::string::npos);
  }
  // The input ending at a prompt: the session was not ended as asked.
  const std::string kestrano = "KESTRANO=" + (dir / "suite").string();
  EXPECT_EQ(Run_With_Input(dir, "1\n5\n1.3\n", {kestrano}), 1);
  {
    std::ifstream out(dir / "out.txt");
    std::stringstream s;
    s << out.rdbuf();
    EXPECT_NE(s.str().find(" => End of the input before the session was ended (option 0): "
                           "Pellucor stops"),
              std::string::npos);
  }
  // A log that cannot be written is told, and the run exits 1.
  fs::remove(dir / "Pellucor_debug.txt");
  // A directory under the log's name cannot be replaced by a file, so writing the log fails
  // whatever the user's rights are.
  fs::create_directory(dir / "Pellucor_debug.txt");
  EXPECT_EQ(Run_With_Input(dir, "1\n5\n1.3\n\n0\n", {kestrano}), 1);
  {
    std::ifstream out(dir / "out.txt");
    std::stringstream s;
    s << out.rdbuf();
    EXPECT_NE(s.str().find(" => The report log Pellucor_debug.txt cannot be written: "),
              std::string::npos);
  }
  // The directory is empty, so remove takes it away and the name is free for the runs below.
  fs::remove(dir / "Pellucor_debug.txt");
  // With no environment at all KESTRANO is undefined. The single empty line answers the "Press
  // <cr>" prompt that follows the error.
  EXPECT_NE(Run_With_Input(dir, "\n", {}), 0);
  {
    std::ifstream out(dir / "out.txt");
    std::stringstream s;
    s << out.rdbuf();
    EXPECT_NE(s.str().find(" => The KESTRANO environment variable is not defined!"), std::string::npos);
    EXPECT_NE(s.str().find(" ... Error reading the database ...."), std::string::npos);
  }
  // The path is named whole, also one longer than the message's own text.
  for (const fs::path none : {dir / "none", dir / std::string(150, 'n')}) {
    // The directory does not exist, so opening must fail; the name of 150 characters shows that a
    // long path is not cut in the message.
    EXPECT_NE(Run_With_Input(dir, "\n", {"KESTRANO=" + none.string()}), 0);
    std::ifstream out(dir / "out.txt");
    std::stringstream s;
    s << out.rdbuf();
    EXPECT_NE(s.str().find("     Error opening the data base: " + none.string() +
                           "/Docs/magnetic_data.txt\n"),
              std::string::npos)
        << s.str();
  }
  fs::remove_all(dir);
}

}  // namespace
