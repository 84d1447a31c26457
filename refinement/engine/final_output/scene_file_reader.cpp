// The reader of the viewer's scene files (scene_file.h).
#include "engine/final_output/scene_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Scene_File {

namespace {

// Parses the text of a scene into a Scene in a single pass. Read_Scene cuts the text into lines
// and hands each to Reader::Line, which sends it to Section_Line while a "{" is open and to
// Structure_Line otherwise; both take the items of the line from a Words cursor. An error travels
// back as a false return with a message, to which Read_Scene adds the line number and
// Read_Scene_File the path. The scene is filled in place, so after a failure it holds what was
// read up to that point.
constexpr std::size_t Max_Line = 256;

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// byte above 127 can be as a plain char.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}
// The carriage return counts as blank, so lines ending in CR LF give the same words as lines
// ending in LF.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// The words of a line with the position after each.
class Words {
 public:
  // Keeps a view and no copy: the line must outlive the Words object, as the local string in
  // Reader::Line does.
  explicit Words(std::string_view line) : line_(line) {}
  bool Next(std::string& w) {
    while (at_ < line_.size() && Blank(line_[at_])) ++at_;
    if (at_ >= line_.size()) return false;
    const std::size_t b = at_;
    while (at_ < line_.size() && !Blank(line_[at_])) ++at_;
    w.assign(line_.substr(b, at_ - b));
    return true;
  }
  // Takes the next word only if all of it is a finite number: "1.5x" fails on the end pointer,
  // "1e999" on errno, "nan" on v == v and "inf" on v - v. A refused word has still been consumed.
  bool Number(double& v) {
    std::string w;
    if (!Next(w)) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return end != w.c_str() && *end == '\0' && errno == 0 && v == v && v - v == 0.0;
  }
  // Reads through Number, so "2.0" and "1e3" are accepted and "2.5" is not.
  bool Integer(int& v) {
    double d = 0.0;
    // The range first: a larger value has no integer to compare with.
    if (!Number(d) || d < -1.0e6 || d > 1.0e6 || d != std::trunc(d)) return false;
    v = static_cast<int>(d);
    return true;
  }
  template <std::size_t N>
  bool Numbers(std::array<double, N>& v) {
    for (double& x : v)
      if (!Number(x)) return false;
    return true;
  }
  // Does not move the position, so it can be called repeatedly with the same result.
  std::string Rest() const { return Trim(at_ < line_.size() ? line_.substr(at_) : std::string_view()); }

 private:
  std::string_view line_;
  std::size_t at_ = 0;
};

// The state carried from line to line. The section pointer points into scene.sections; it stays
// valid because that vector grows only when no section is open.
struct Reader {
  Scene& scene;
  Magnetic_Section* section = nullptr;
  bool arrows_pending = false;
  std::string message;

  // Returns false so that a caller can record the message and leave in one expression, as in
  // "condition || Fail(...)".
  bool Fail(const std::string& m) {
    message = m;
    return false;
  }
  bool Line(std::string_view raw) {
    // Measured on the raw line, so surrounding blanks count towards the limit.
    if (raw.size() > Max_Line) return Fail("line longer than 256 characters");
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '!' || line[0] == '#') {
      // The title is carried by a comment line, so it must be picked out before comments are
      // dropped. Unlike the keywords, this mark is matched with its exact case.
      if (line.rfind("!Title:", 0) == 0) scene.title = Trim(line.substr(7));
      return true;
    }
    const std::string up = Upper(line);
    Words w(line);
    std::string key;
    w.Next(key);
    key = Upper(key);
    if (key == "{") {
      if (section != nullptr) return Fail("\"{\" inside a magnetic section");
      scene.sections.emplace_back();
      section = &scene.sections.back();
      // The flag set by an earlier ARROW_DISP goes to this section and is cleared, so the next
      // section starts without it.
      section->arrows = arrows_pending;
      arrows_pending = false;
      return true;
    }
    if (key == "}") {
      if (section == nullptr) return Fail("\"}\" without \"{\"");
      section = nullptr;
      return true;
    }
    // The assignment is also the return value: it sets the flag and reports success.
    if (key == "ARROW_DISP") return arrows_pending = true;
    if (section != nullptr) return Section_Line(key, w);
    return Structure_Line(key, w, line);
  }
  bool Structure_Line(const std::string& key, Words& w, const std::string& line) {
    if (key == "SPACEG") {
      scene.space_group = w.Rest();
      return !scene.space_group.empty() || Fail("SPACEG without a symbol");
    }
    if (key == "GENR") {
      scene.generators.push_back(w.Rest());
      return !scene.generators.back().empty() || Fail("GENR without an operator");
    }
    if (key == "CELL") {
      if (!w.Numbers(scene.cell)) return Fail("CELL needs six numbers");
      scene.cell_tail = w.Rest();
      return true;
    }
    if (key == "BOX") return w.Numbers(scene.box) || Fail("BOX needs six numbers");
    if (key == "VIEW" || key == "SVIEW" || key == "ROTAX" || key == "ROTXYZ") {
      scene.view = line;
      return true;
    }
    if (key == "BKG") {
      scene.background = w.Rest();
      return true;
    }
    if (key == "ATOM") {
      Scene_Atom a;
      if (!w.Next(a.label) || !w.Next(a.species) || !w.Numbers(a.x))
        return Fail("ATOM needs a label, a species and three coordinates");
      a.text = w.Rest();
      scene.atoms.push_back(std::move(a));
      return true;
    }
    // push_back returns nothing, so the comma operator supplies the true result.
    if (key == "BOND") return scene.bonds.push_back(line), true;
    if (key == "CONN") return scene.connections.push_back(line), true;
    if (key == "POLY") return scene.polyhedra.push_back(line), true;
    // Lines of other keywords are the viewer's own: kept out of the scene.
    return true;
  }
  // Stricter than Structure_Line: a keyword not known here is an error, not passed over.
  bool Section_Line(const std::string& key, Words& w) {
    Magnetic_Section& s = *section;
    if (key == "LATTICE") {
      std::string l;
      if (!w.Next(l) || l.size() != 1) return Fail("LATTICE needs one letter");
      s.lattice = static_cast<char>(std::toupper(static_cast<unsigned char>(l[0])));
      return true;
    }
    if (key == "K") {
      Vec3 k{};
      if (!w.Numbers(k)) return Fail("K needs three numbers");
      s.k.push_back(k);
      return true;
    }
    if (key == "SYMM") {
      s.symmetry.push_back({w.Rest(), {}});
      return !s.symmetry.back().symm.empty() || Fail("SYMM without an operator");
    }
    if (key == "MSYM") {
      // An empty msym marks an operator still waiting for its partner, so a second MSYM after the
      // same SYMM is refused.
      if (s.symmetry.empty() || !s.symmetry.back().msym.empty())
        return Fail("MSYM without its SYMM line");
      s.symmetry.back().msym = w.Rest();
      return !s.symmetry.back().msym.empty() || Fail("MSYM without an operator");
    }
    if (key == "MATOM") {
      Scene_Site site;
      if (!w.Next(site.label) || !w.Next(site.species) || !w.Numbers(site.x))
        return Fail("MATOM needs a label, a species and three coordinates");
      std::string word;
      // Words other than SCALE and ENVELOP are passed over. ENVELOP takes the rest of the line as
      // its text, so it ends the loop, and a SCALE after it is not read as a factor.
      while (w.Next(word)) {
        const std::string u = Upper(word);
        if (u == "SCALE") {
          if (!w.Number(site.scale)) return Fail("SCALE needs a number");
        } else if (u == "GROUP") {
          continue;
        } else if (u.rfind("ENVELOP", 0) == 0) {
          site.envelope = word + (w.Rest().empty() ? "" : " " + w.Rest());
          break;
        }
      }
      s.sites.push_back(std::move(site));
      return true;
    }
    if (key == "SKP") {
      if (s.sites.empty()) return Fail("SKP before the first MATOM line of its section");
      Scene_Moment m;
      if (!w.Integer(m.k) || !w.Integer(m.mag) || !w.Numbers(m.re) || !w.Numbers(m.im) ||
          !w.Number(m.phase))
        return Fail("SKP needs two integers and seven numbers");
      // Checked against the K lines read so far, so they must precede the SKP lines: after two K
      // lines, 1 and 2 pass and 3 fails. Testing below 1 first keeps a negative number from
      // turning into a huge unsigned one.
      if (m.k < 1 || static_cast<std::size_t>(m.k) > s.k.size())
        return Fail("SKP refers to K line " + std::to_string(m.k) + " of a section with " +
                    std::to_string(s.k.size()));
      m.text = w.Rest();
      s.sites.back().moments.push_back(std::move(m));
      return true;
    }
    return Fail("unknown keyword in a magnetic section: " + key);
  }
};

}  // namespace

bool Read_Scene(std::string_view text, Scene& scene, std::string& error) {
  scene = Scene{};
  Reader r{scene, nullptr, false, {}};
  std::size_t n = 0, at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    ++n;
    if (!r.Line(text.substr(at, end - at))) {
      error = "line " + std::to_string(n) + ": " + r.message;
      return false;
    }
    // Steps over the newline. For a last line without one this passes the end of the text and
    // stops the loop; a final newline does not add an empty line.
    at = end + 1;
  }
  if (r.section != nullptr) {
    error = "line " + std::to_string(n) + ": magnetic section without its closing \"}\"";
    return false;
  }
  return true;
}

bool Read_Scene_File(const std::string& path, Scene& scene, std::string& error) {
  // Binary mode hands the bytes over unchanged on every platform; Blank deals with the carriage
  // returns.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (!Read_Scene(s.str(), scene, error)) {
    error = path + ", " + error;
    return false;
  }
  return true;
}

}  // namespace Scene_File
