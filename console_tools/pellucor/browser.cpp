// The magnetic-group browser's menu: queries by number, symbol and label and
// the lists of a space group's family.  The end of the input ends it; the
// console is cleared with a terminal control sequence and the pause waits
// for one line.
#include <sstream>
#include <string_view>

#include "console_tools/pellucor/magnetic_database.h"
#include "pellucor_internal.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Pellucor {
namespace {

using namespace Internal;

// One width serves both input loops, in Query and in Family: what is typed past 14 characters is
// dropped before anything is compared.
constexpr std::size_t Query_Width = 14;


// The first integer of a free-format text; false when it is not a number.
bool Free_Integer(const std::string& text, int& n) {
  // Extraction skips leading blanks and stops at the next one, so "12 5" gives 12; a text of
  // blanks yields no word and fails.
  std::istringstream s(text);
  std::string word;
  if (!(s >> word)) return false;
  // A comma ends the number as a blank does: "12,5" gives 12, while ",5" leaves an empty word, on
  // which stoi throws.
  if (const std::size_t c = word.find(','); c != std::string::npos) word.resize(c);
  std::size_t used = 0;
  try {
    n = std::stoi(word, &used);
  } catch (...) {
    // stoi throws both for a word with no number at its start and for a value beyond int; n then
    // keeps its old value.
    return false;
  }
  // stoi stops quietly at the first character that does not fit: "12abc" uses 2 of its 5
  // characters and is refused here, although n is already 12. Family relies on this refusal to
  // take such a text as a symbol.
  return used == word.size();
}

// Holds one session. Run shows the menu and hands the choice to Query or Family; both take their
// answers through Line, and a false from it climbs back through them to Run, which stops. Run
// returns 0 either way, so input_ended_ is what tells a cut-off session from one the user closed.
class Browser {
 public:
  Browser(std::istream& in, std::ostream& out, std::ostream& log, const Magnetic_Group_Table& t)
      : in_(in), out_(out), log_(log), t_(t) {}

  int Run() {
    bool asked = false;
    while (true) {
      Banner();
      // The operator form is asked for once, under the first banner, and holds for the whole
      // session.
      if (!asked) {
        asked = true;
        out_ << " => Please entre the option: (1) use uvw-like operators (2) use mxmymz operators: ";
        std::string a;
        if (!Line(a, 4)) return 0;
        // An answer other than 2, an empty line included, keeps the first form.
        moment_ = Trimmed(a) == "2";
      }
      Menu();
      std::string option;
      // An empty option closes the session like 0 and leaves input_ended_ false, so it counts as a
      // normal end.
      if (!Line(option, 4) || Trimmed(option).empty()) return 0;
      const std::string o = Trimmed(ORBX_Kit::Trim_Left(option));
      // The flag lives outside this class and Query sets it for a hexagonal family; without this
      // reset it would stay set for the next group, which may not be hexagonal.
      ORBX_Space_Groups::Hexagonal_Axes_Flag = false;
      if (o == "0") return 0;
      if (o.size() == 1 && o[0] >= '1' && o[0] <= '5') {
        if (!Query(o[0] - '0')) return 0;
      } else if (o == "6" || o == "7") {
        if (!Family(o == "6")) return 0;
        // Family is left by an empty answer, so the menu comes back at once without a second
        // <enter>.
        continue;
      } else {
        out_ << " => Error in the previous command ...\n";
      }
      out_ << " \n";
      if (!Pause()) return 0;
    }
  }

 private:
  // One answer line cut to Width; false at the end of the input.
  bool Line(std::string& text, std::size_t width) {
    // The prompts end without a newline; the flush makes them visible before the read blocks.
    out_.flush();
    // A last line without a newline is still delivered; the read fails once no characters are
    // left.
    if (!std::getline(in_, text)) {
      out_ << "\n => End of the input before the session was ended (option 0): Pellucor stops\n";
      input_ended_ = true;
      return false;
    }
    // Lines with CR LF ends keep their CR after getline, and "2\r" would not compare equal to "2".
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() > width) text.resize(width);
    return true;
  }
  bool Pause() {
    out_ << " Press <enter> to continue ...";
    std::string l;
    return Line(l, 1);
  }
  void Banner() {
    out_ << "\033[H\033[2J"
         << " --------------------------------------------\n"
         << " ----  MAGNETIC SPACE GROUPS INFORMATION ----\n"
         << " --------------------------------------------\n"
         << "  Program to get information about magnetic groups \n"
         << "  The program uses following database:  \n"
         << "  Magnetic Space Groups\n"
         << "  Tables of the 1651 Shubnikov groups in the BNS and OG settings,\n"
         << "  generated for the Kestrano suite from public crystallographic tables\n"
         << "  June 2010\n"
         << "  These data are based on data from:\n"
         << "  - an article on the types of magnetic space groups (2001)\n"
         << "  - and its tables of the groups in both settings;\n"
         << "  - a book on the mathematical theory of symmetry in solids (1972)\n"
         << "  - and its tables of the space-group representations.\n"
         << " \n"
         << "  Pellucor, the Kestrano suite's magnetic-group browser\n"
         << " \n";
  }
  void Menu() {
    for (const char* l :
         {" ", "     Main Menu ", " ======================", " ", " ", " [0] Exit", " ",
          " [1] Get Full Information from the Litvin final number",
          " [2] Get Full Information from the OG symbol",
          " [3] Get Full Information from the OG full number label",
          " [4] Get Full Information from the BNS symbol",
          " [5] Get Full Information from the BNS full number label",
          " [6] List of Shubnikov groups from the family of a Space Group (OG)",
          " [7] List of Shubnikov groups from the family of a Space Group (BNS)", " "})
      out_ << l << "\n";
    out_ << " OPTION: ";
  }

  // Compares the whole symbol, case included, with trailing blanks ignored on both sides. Returns
  // the 1-based serial number of the first match, so that 0 is free to mean none.
  int Symbol_Match(const std::string& text, bool og) const {
    const std::string want = Trimmed(text);
    for (std::size_t g = 0; g < t_.Groups.size(); ++g)
      if (Trimmed(og ? t_.Groups[g].Og_Symbol : t_.Groups[g].Bns_Symbol) == want)
        return static_cast<int>(g + 1);
    return 0;
  }

  // False only at the end of the input.
  bool Query(int option) {
    // Slot 0 is a filler that lets the menu digits 1 to 5 index the prompts directly.
    static constexpr const char* prompts[] = {
        "",
        " => Enter the number of the Shubnikov group (Litvin last number): ",
        " => Enter the symbol of the Shubnikov group (OG setting): ",
        " => Enter the full label number of the group (OG setting, eg: 55.4.444): ",
        " => Enter the symbol of the Shubnikov group (BNS setting): ",
        " => Enter the full label number of the group (BNS setting, eg: 45.237): "};
    const int count = static_cast<int>(t_.Groups.size());
    int group = 0;
    // A wrong value leaves group at 0 and the prompt is repeated; an empty answer, or a non-number
    // under option 1, breaks out instead and ends in the error message below.
    while (group == 0) {
      out_ << "\n" << prompts[option];
      std::string text;
      if (!Line(text, Query_Width)) return false;
      if (Trimmed(text).empty()) break;
      if (option == 1) {
        int n = 0;
        if (!Free_Integer(text, n)) break;
        if (n < 1 || n > Magnetic_Group_Count) {
          out_ << " => The number of the Shubnikov group should be between 1 and 1651!\n";
          continue;
        }
        // The wanted number usually lies near the record's own place, so a window is tried first:
        // n = 1000 in a table of 1651 gives 820 to 1180, and n = 100 is clamped to 1 to 280.
        const int lo = std::max(1, n - 180), hi = std::min(count, n + 180);
        for (int g = lo; g <= hi && group == 0; ++g)
          if (t_.Groups[static_cast<std::size_t>(g - 1)].Og_Number[2] == n) group = g;
        // Serial and Litvin numbers part by up to 272: the rest of the table
        // is searched too.
        for (int g = 1; g <= count && group == 0; ++g)
          if (t_.Groups[static_cast<std::size_t>(g - 1)].Og_Number[2] == n) group = g;
        if (group == 0)
          out_ << " => The Shubnikov group number n_OG=" << I(n, 4) << "    is outside the range: " << I(lo, 5)
               << I(hi, 5) << "\n";
      } else if (option == 2 || option == 4) {
        group = Symbol_Match(text, option == 2);
        if (group == 0)
          out_ << (option == 2 ? " => The OG symbol: " : " => The BNS symbol: ") << Trimmed(text)
               << " is illegal! \n";
      } else {
        const std::string want = Trimmed(text);
        for (int g = 1; g <= count && group == 0; ++g) {
          const Magnetic_Group_Record& r = t_.Groups[static_cast<std::size_t>(g - 1)];
          // The label is rebuilt from the stored numbers, not taken from the label text; with the
          // padding squeezed out, 55, 4 and 444 compare as 55.4.444, the form the prompt shows.
          const std::string label = option == 3 ? I(r.Og_Number[0], 3) + "." + I(r.Og_Number[1], 3) + "." +
                                                      I(r.Og_Number[2], 4)
                                                : I(r.Bns_Number[0], 3) + "." + I(r.Bns_Number[1], 3);
          if (Trimmed(ORBX_Text::Squeeze_Blanks(label)) == want) group = g;
        }
        // A label answer is told at the whole width it was read to, blanks
        // kept; a symbol answer (above) without its trailing ones.
        if (group == 0)
          out_ << (option == 3 ? " => The Litvin (OG) number: " : " => The BNS number: ")
               << Fixed(text, Query_Width) << " is not correct! \n";
      }
    }
    if (group == 0) {
      out_ << " => Error in the previous command ...\n";
      // A failed query is still true: the input goes on, and Run pauses and returns to the menu.
      return true;
    }
    const int family = t_.Groups[static_cast<std::size_t>(group - 1)].Og_Number[0];
    // This has to come before the two reports, whose operator texts are made while the flag is in
    // force.
    if (family >= 143 && family <= 194) ORBX_Space_Groups::Hexagonal_Axes_Flag = true;
    // The same group is written twice: the short layout for the console, then the log copy with
    // matrices and decimals.
    Write_Group_Report(t_, group, out_, false, moment_);
    Write_Group_Report(t_, group, log_, true, moment_);
    log_.flush();
    return true;
  }

  bool Family(bool og) {
    while (true) {
      out_ << "\n => Enter the symbol (or the number) of the crystallographic space group "
              "(eg: P2_12_12_1,P6_3/mmc,...): ";
      std::string text;
      if (!Line(text, Query_Width)) return false;
      if (Trimmed(text).empty()) return true;
      int family = 0;
      // The text is tried as a number first. Otherwise it is looked up among the BNS symbols, for
      // both lists, and the matching record's first BNS number becomes the family; -1 marks no
      // match.
      if (!Free_Integer(text, family)) {
        const int g = Symbol_Match(text, false);
        family = g ? t_.Groups[static_cast<std::size_t>(g - 1)].Bns_Number[0] : -1;
      }
      int k = 0;
      for (std::size_t g = 0; g < t_.Groups.size(); ++g) {
        const Magnetic_Group_Record& r = t_.Groups[g];
        // A family that no record carries prints nothing, and the loop simply asks again.
        if ((og ? r.Og_Number[0] : r.Bns_Number[0]) != family) continue;
        out_ << "  #" << I(++k, 4) << " -> Group Number: " << I(static_cast<int>(g + 1), 4) << " BNS: "
             << Fixed(r.Bns_Label, 12) << " " << Fixed(r.Bns_Symbol, 14) << "  OG: " << Fixed(r.Og_Label, 12)
             << " " << Fixed(r.Og_Symbol, 14) << "     Magnetic Group type:" << I(r.Type, 1) << "\n";
        // The reader fills the transformation for type 4 alone, so other types have none to show.
        if (r.Type == 4)
          out_ << "           OG-BNS transformation: " << Og_Bns_Transformation_Text(r) << "\n";
      }
    }
  }

  // The streams and the table are held by reference and must outlive the Browser.
  std::istream& in_;
  std::ostream& out_;
  std::ostream& log_;
  const Magnetic_Group_Table& t_;
  bool moment_ = false;

 public:
  // Whether the input ended at a prompt, the session not ended by its
  // user: a run that did not finish as asked.
  bool input_ended_ = false;
};

}  // namespace

int Pellucor_Main(std::istream& In, std::ostream& Out, std::ostream& Log, const Magnetic_Group_Table& Table) {
  Browser browser(In, Out, Log, Table);
  const int status = browser.Run();
  return browser.input_ended_ ? 1 : status;
}

}  // namespace Pellucor
