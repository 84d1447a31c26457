// Formatted input and output by Fortran-style edit descriptors.
//
// A format text is parsed once into a flat list of nodes (edit descriptors
// and group brackets) and cached per thread.  Writing and reading walk that
// list with a small stack of group repeat counters; the number conversions
// rely on std::to_chars / std::from_chars, which round exactly (ties to even
// on binary-exact halves, as the C library's printf does), so the digits
// are those of the exact binary value of the item.
#include "text_math/format_io.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "text_math/kit_error.h"
#include "text_math/kit_text.h"

namespace Format_IO {

// ---------------------------------------------------------------------------
// Parsed format
// ---------------------------------------------------------------------------
namespace {

enum class Op : std::uint8_t {
  // data edit descriptors
  I,
  B,
  O,
  Z,
  F,
  E,
  EN,
  ES,
  D,
  G,
  A,
  L,
  // control and literal edit descriptors
  X,
  T,
  TL,
  TR,
  Slash,
  Colon,
  Dollar,
  Lit,
  P,
  SP,
  SS,
  S,
  BN,
  BZ,
  // structure
  Group_Begin,
  Group_End,
  End
};

constexpr bool is_data(Op op) { return op <= Op::L; }

constexpr int Max_Depth = 32;           // nesting of parentheses
constexpr int Max_Numeric_Width = 500;  // w and d of numeric descriptors
constexpr int Max_Scale = 100;          // |k| of kP
constexpr long Max_Position = 1000000;  // widths of A, positions and skips
constexpr long Max_Repeat = 100000;     // repeat counts

// Bounds of one write or read.  Repeated groups multiply their counts, so a
// short format can ask for more than memory holds or than a call should
// take: a record longer than Max_Record, or more than Max_Free steps
// between two items (or before the first, after the last) ends the call
// with a message instead.  A step is a character of literal text, a record
// end or any other descriptor the walk meets; groups of positioning only
// cost one.  Both lie far beyond any layout of the suite.
constexpr long long Max_Record = 1LL << 26;
constexpr long long Max_Free = 1LL << 16;

// Positions are kept below 2^60 so that folded repetition cannot overflow;
// any such position lies past Max_Record anyway.
constexpr long long Position_Ceiling = 1LL << 60;

struct Node {
  Op op;
  int rep = 1;    // repeat count of a data descriptor, a group or '/'
  int w = -1;     // width (-1 absent); position for T; count for X/TL/TR; k for P
  int d = -1;     // digits after the point; minimum digits m for I
  int e = -1;     // exponent digits (Ee)
  int link = 0;   // group: index of the matching bracket; literal: offset
  int len = 0;    // literal length
  int fold = -1;  // group of positioning only: its entry in Parsed_Format::folds
};

// The effect on the column p of descriptors that only move it: either a
// T somewhere among them sets it (then the result is `c` whatever p was),
// or it is max(p + s, m).  X, TR and TL are of the second form (TL stops
// at the start of the record), and compositions and repetitions of these
// stay within the two forms, so that a repeated group of positioning
// costs one step however often it repeats.
struct Position_Map {
  bool absolute = false;
  long long c = 0;
  long long s = 0;
  long long m = 0;

  long long apply(long long p) const { return absolute ? c : std::max(p + s, m); }
};

long long clamp_position(long long v) { return std::clamp(v, -Position_Ceiling, Position_Ceiling); }

// g after f.
Position_Map then(const Position_Map& f, const Position_Map& g) {
  if (g.absolute) return g;
  if (f.absolute) return {true, clamp_position(g.apply(f.c)), 0, 0};
  // max(max(p + s1, m1) + s2, m2) = max(p + s1 + s2, max(m1 + s2, m2))
  return {false, 0, clamp_position(f.s + g.s), clamp_position(std::max(f.m + g.s, g.m))};
}

// a k (k >= 1), held within the ceiling.
long long times(long long a, long long k) {
  if (a == 0 || k == 0) return 0;
  if (std::abs(a) > Position_Ceiling / k) return a < 0 ? -Position_Ceiling : Position_Ceiling;
  return a * k;
}

// f applied k >= 1 times: max(p + k s, m + (k - 1) s) when s >= 0; when
// s < 0 the floor m stays.
Position_Map repeated(const Position_Map& f, long long k) {
  if (f.absolute) return f;
  const long long m = f.s >= 0 ? clamp_position(f.m + times(f.s, k - 1)) : f.m;
  return {false, 0, times(f.s, k), m};
}

// A group made of positioning and mode descriptors only (X T TL TR P S SP
// SS BN BZ : and such groups): what one pass of all its repetitions does.
struct Fold {
  Position_Map map;
  int last_scale = -1;  // the P, sign and blank descriptors that are in
  int last_sign = -1;   // force after the group (node indices, -1: none)
  int last_blank = -1;
  bool colon = false;  // the group stops the transfer when the items are done
};

}  // namespace

class Parsed_Format {
 public:
  std::vector<Node> nodes;
  std::string literals;     // texts of the literal descriptors
  std::vector<Fold> folds;  // the groups of positioning only
  int revert = 0;           // where format reversion resumes
  bool has_data = false;    // a data edit descriptor somewhere
};

namespace {

thread_local std::string g_error;

void set_error(std::string_view msg) { ORBX_Kit::Set_Error_Message(g_error, msg); }

std::string quote(std::string_view s) {
  std::string q = "'";
  q.append(s.substr(0, 60));
  q += '\'';
  return q;
}

// Marks the groups of positioning only and what each does (one pass, the
// innermost groups first), and whether the format has data descriptors.
void fold_positioning(Parsed_Format& f) {
  struct Open {
    Fold fold;
    bool only_positioning = true;
  };
  std::vector<Open> open(1);  // open[0]: the text outside every group
  for (std::size_t i = 0; i < f.nodes.size(); ++i) {
    const Node& n = f.nodes[i];
    Open& top = open.back();
    const int at = static_cast<int>(i);
    auto move = [&](Position_Map g) { top.fold.map = then(top.fold.map, g); };
    switch (n.op) {
      case Op::Group_Begin:
        open.emplace_back();
        break;
      case Op::Group_End: {
        Open inner = open.back();
        open.pop_back();
        Open& outer = open.back();
        if (!inner.only_positioning) {
          outer.only_positioning = false;
          break;
        }
        Node& begin = f.nodes[static_cast<std::size_t>(n.link)];
        inner.fold.map = repeated(inner.fold.map, begin.rep);
        begin.fold = static_cast<int>(f.folds.size());
        f.folds.push_back(inner.fold);
        outer.fold.map = then(outer.fold.map, inner.fold.map);
        for (auto [mine, theirs] : {std::pair{&outer.fold.last_scale, inner.fold.last_scale},
                                    {&outer.fold.last_sign, inner.fold.last_sign},
                                    {&outer.fold.last_blank, inner.fold.last_blank}})
          if (theirs >= 0) *mine = theirs;
        outer.fold.colon = outer.fold.colon || inner.fold.colon;
        break;
      }
      case Op::X:
      case Op::TR:
        move({false, 0, n.w, 0});
        break;
      case Op::TL:
        move({false, 0, -n.w, 0});
        break;
      case Op::T:
        move({true, n.w - 1, 0, 0});
        break;
      case Op::P:
        top.fold.last_scale = at;
        break;
      case Op::SP:
      case Op::SS:
      case Op::S:
        top.fold.last_sign = at;
        break;
      case Op::BN:
      case Op::BZ:
        top.fold.last_blank = at;
        break;
      case Op::Colon:
        top.fold.colon = true;
        break;
      case Op::End:
        break;
      default:  // data descriptors, literals, '/' and '$' act on the output
        if (is_data(n.op)) f.has_data = true;
        top.only_positioning = false;
        break;
    }
  }
}

// Recursive-descent parser over the raw text; blanks outside literals are
// skipped and letters compared in upper case.
class Parser {
 public:
  explicit Parser(std::string_view t) : text_(t) {}

  std::shared_ptr<Parsed_Format> run() {
    auto f = std::make_shared<Parsed_Format>();
    f_ = f.get();
    skip();
    if (pos_ < text_.size() && text_[pos_] == '(') {
      ++pos_;
      top_ = 1;
      if (!list(1)) return nullptr;
      // Text after the closing parenthesis is ignored.
    } else {
      if (!list(0)) return nullptr;
    }
    f_->nodes.push_back({Op::End});
    fold_positioning(*f_);
    return f;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  Parsed_Format* f_ = nullptr;
  int top_ = 0;  // the level of the outermost groups: 1 inside outer parentheses

  bool fail(const char* why) {
    set_error(std::string("Format error: ") + why + " at position " + std::to_string(pos_ + 1) +
              " of " + quote(text_));
    return false;
  }
  void skip() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  int peek() {
    skip();
    if (pos_ >= text_.size()) return -1;
    char c = text_[pos_];
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  }
  // Unsigned decimal number, -1 when absent; -2 when too large.
  long number() {
    if (peek() < '0' || peek() > '9') return -1;
    long v = 0;
    while (true) {
      int c = peek();
      if (c < '0' || c > '9') break;
      v = v * 10 + (c - '0');
      if (v > 100000000) return -2;
      ++pos_;
    }
    return v;
  }

  // Parses descriptors up to the closing ')' of this level (level 0: end of
  // text).  Commas separate items; they may be left out where unambiguous.
  bool list(int level) {
    if (level > Max_Depth) return fail("parentheses nested too deeply");
    while (true) {
      int c = peek();
      if (c == -1) {
        if (level > 0) return fail("missing ')'");
        return true;
      }
      if (c == ')') {
        if (level == 0) return fail("unexpected ')'");
        ++pos_;
        return true;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (!item(level)) return false;
    }
  }

  bool item(int level) {
    auto& nodes = f_->nodes;
    int c = peek();
    bool negative = false;
    if (c == '-' || c == '+') {
      negative = c == '-';
      ++pos_;
      if (peek() < '0' || peek() > '9') return fail("sign without a number");
    }
    long n = number();
    if (n == -2) return fail("number too large");
    c = peek();
    if (c == 'P') {
      if (n < 0) return fail("P needs a scale factor");
      if (n > Max_Scale) return fail("scale factor too large");
      ++pos_;
      Node p{Op::P};
      p.w = negative ? -static_cast<int>(n) : static_cast<int>(n);
      nodes.push_back(p);
      return true;
    }
    if (negative) return fail("a signed number must be a scale factor");
    if (n > Max_Position || (n > Max_Repeat && c != 'X' && c != 'H'))
      return fail("number too large");
    if (n == 0 && c != 'X') return fail("zero repeat count");
    if (c == '(') {
      ++pos_;
      Node g{Op::Group_Begin};
      g.rep = n < 0 ? 1 : static_cast<int>(n);
      int begin = static_cast<int>(nodes.size());
      // Reversion resumes at the last outermost group: without outer
      // parentheses that is a group of level 0, never one nested in it.
      if (level == top_) f_->revert = begin;
      nodes.push_back(g);
      if (!list(level + 1)) return false;
      Node e{Op::Group_End};
      e.link = begin;
      nodes[begin].link = static_cast<int>(nodes.size());
      nodes.push_back(e);
      return true;
    }
    if (c == '\'' || c == '"') {
      if (n >= 0) return fail("repeat count before a literal");
      return literal(static_cast<char>(c));
    }
    if (c == 'H') {
      if (n <= 0) return fail("H needs a character count");
      ++pos_;
      if (pos_ + static_cast<std::size_t>(n) > text_.size())
        return fail("H text runs past the end");
      Node l{Op::Lit};
      l.link = static_cast<int>(f_->literals.size());
      l.len = static_cast<int>(n);
      f_->literals.append(text_.substr(pos_, static_cast<std::size_t>(n)));
      pos_ += static_cast<std::size_t>(n);
      nodes.push_back(l);
      return true;
    }
    if (c == '/' || c == 'X') {  // r/ and nX, the count 1 when absent
      ++pos_;
      Node s{c == '/' ? Op::Slash : Op::X};
      (c == '/' ? s.rep : s.w) = n < 0 ? 1 : static_cast<int>(n);
      nodes.push_back(s);
      return true;
    }
    if (c == -1) return fail("format ends after a number");
    ++pos_;
    const bool repeat = n > 0;
    Node d{};
    d.rep = repeat ? static_cast<int>(n) : 1;
    auto control = [&]() {
      if (repeat) return fail("repeat count not allowed here");
      nodes.push_back(d);
      return true;
    };
    switch (c) {
      case ':':
        d.op = Op::Colon;
        return control();
      case '$':
        d.op = Op::Dollar;
        return control();
      case 'T': {
        d.op = variant(Op::T, 'L', Op::TL, 'R', Op::TR);
        long m = number();
        if (m < 0 || (d.op == Op::T && m == 0)) return fail("tab needs a positive position");
        if (m > Max_Position) return fail("tab position too large");
        d.w = static_cast<int>(m);
        return control();
      }
      case 'S':
        d.op = variant(Op::S, 'P', Op::SP, 'S', Op::SS);
        return control();
      case 'B':
        d.op = variant(Op::B, 'N', Op::BN, 'Z', Op::BZ);
        if (d.op != Op::B) return control();
        return data(d, true, false);
      case 'I':
        d.op = Op::I;
        return data(d, true, false);
      case 'O':
        d.op = Op::O;
        return data(d, true, false);
      case 'Z':
        d.op = Op::Z;
        return data(d, true, false);
      case 'F':
        d.op = Op::F;
        return data(d, false, false);
      case 'D':
        d.op = Op::D;
        return data(d, false, false);
      case 'E':
        d.op = variant(Op::E, 'N', Op::EN, 'S', Op::ES);
        return data(d, false, true);
      case 'G':
        d.op = Op::G;
        return data(d, false, true);
      case 'L': {
        d.op = Op::L;
        long w = number();
        if (w <= 0 || w > Max_Numeric_Width) return fail("L needs a positive width");
        d.w = static_cast<int>(w);
        nodes.push_back(d);
        return true;
      }
      case 'A': {
        d.op = Op::A;
        long w = number();
        if (w == 0 || w == -2 || w > Max_Position) return fail("A needs a positive width");
        d.w = static_cast<int>(w);
        nodes.push_back(d);
        return true;
      }
      default:
        --pos_;
        return fail("unknown edit descriptor");
    }
  }

  // The descriptor of the letter just read, or of its two-letter form
  // when the next letter is `a` or `b`.
  Op variant(Op plain, int a, Op op_a, int b, Op op_b) {
    int c2 = peek();
    if (c2 != a && c2 != b) return plain;
    ++pos_;
    return c2 == a ? op_a : op_b;
  }

  // Width and digits of a numeric descriptor.  int_like: Iw[.m]; otherwise
  // w.d is required (G0 alone allowed) and exp_ok allows Ee.
  bool data(Node& d, bool int_like, bool exp_ok) {
    long w = number();
    if (w < 0) return fail("width required");
    if (w > Max_Numeric_Width) return fail("width too large");
    d.w = static_cast<int>(w);
    if (peek() == '.') {
      ++pos_;
      long m = number();
      if (m < 0 || m > Max_Numeric_Width) return fail("digits required after '.'");
      d.d = static_cast<int>(m);
    } else if (!int_like && !(d.op == Op::G && w == 0)) {
      return fail("'.' and digits required");
    }
    if (exp_ok && d.d >= 0 && peek() == 'E') {
      ++pos_;
      long e = number();
      if (e <= 0 || e > 20) return fail("exponent width required");
      d.e = static_cast<int>(e);
    }
    if (w == 0 && (d.op == Op::E || d.op == Op::EN || d.op == Op::ES || d.op == Op::D))
      return fail("zero width not allowed");
    f_->nodes.push_back(d);
    return true;
  }

  bool literal(char q) {
    ++pos_;
    Node l{Op::Lit};
    l.link = static_cast<int>(f_->literals.size());
    while (true) {
      if (pos_ >= text_.size()) return fail("unterminated literal");
      char c = text_[pos_++];
      if (c == q) {
        if (pos_ < text_.size() && text_[pos_] == q) {
          f_->literals += q;
          ++pos_;
          continue;
        }
        break;
      }
      f_->literals += c;
    }
    l.len = static_cast<int>(f_->literals.size()) - l.link;
    f_->nodes.push_back(l);
    return true;
  }
};

// Per-thread cache of parsed formats keyed by their text.
struct Text_Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct Cache {
  std::unordered_map<std::string, Format_Handle, Text_Hash, std::equal_to<>> map;
  std::string last_text;
  Format_Handle last;
};
thread_local Cache g_cache;

const Format_Handle& cached(std::string_view text) {
  Cache& c = g_cache;
  if (c.last && c.last_text == text) return c.last;
  auto it = c.map.find(text);
  if (it == c.map.end()) {
    Format_Handle h = Parser(text).run();
    if (!h) {
      static const Format_Handle none;
      return none;
    }
    if (c.map.size() >= 512) c.map.clear();
    it = c.map.emplace(std::string(text), std::move(h)).first;
  }
  c.last_text.assign(text);
  c.last = it->second;
  return c.last;
}

// Walks the nodes, expanding repeats and groups.  next() returns the next
// descriptor to act on; End is returned at the end of the format and the
// caller either stops or calls revert().  A group of positioning only is
// returned as its Group_Begin, for the caller to apply at once.
class Walker {
 public:
  explicit Walker(const Parsed_Format& f) : n_(f.nodes.data()), revert_(f.revert) {}

  const Node& next() {
    if (rep_left_ > 0) {
      --rep_left_;
      return n_[cur_];
    }
    while (true) {
      const Node& n = n_[idx_];
      switch (n.op) {
        case Op::Group_Begin:
          if (n.fold >= 0) {
            idx_ = n.link + 1;
            return n;
          }
          stack_[depth_++] = n.rep;
          ++idx_;
          continue;
        case Op::Group_End:
          if (--stack_[depth_ - 1] > 0) {
            idx_ = n.link + 1;
          } else {
            --depth_;
            ++idx_;
          }
          continue;
        case Op::End:
          return n;
        default:
          cur_ = idx_++;
          if (is_data(n.op) && n.rep > 1) rep_left_ = n.rep - 1;
          return n;
      }
    }
  }

  void revert() {
    idx_ = revert_;
    depth_ = 0;
    rep_left_ = 0;
  }

 private:
  const Node* n_;
  int revert_;
  int idx_ = 0;
  int cur_ = 0;
  int rep_left_ = 0;
  int depth_ = 0;
  int stack_[Max_Depth + 2];  // repeats left of the open groups (set as each opens)
};

// The type name of an item, for messages.
const char* kind_name(Out_Item::Kind k) {
  switch (k) {
    case Out_Item::Kind::Integer:
      return "INTEGER";
    case Out_Item::Kind::Real4:
    case Out_Item::Kind::Real8:
      return "REAL";
    case Out_Item::Kind::Logical:
      return "LOGICAL";
    case Out_Item::Kind::Text:
      return "CHARACTER";
  }
  return "?";
}

// ---------------------------------------------------------------------------
// Output conversions.  Each writes a field into `out` (capacity Out_Cap) and
// returns its length.
// ---------------------------------------------------------------------------
enum class Sign_Mode : std::uint8_t { Default, Plus, Suppress };

constexpr int Out_Cap = 1200;

int stars(char* out, int w) {
  std::memset(out, '*', static_cast<std::size_t>(w));
  return w;
}

// Right-justifies s (length len) into w columns of out; w == 0: as it is.
int justify(char* out, const char* s, int len, int w) {
  if (w == 0) {
    std::memmove(out, s, static_cast<std::size_t>(len));
    return len;
  }
  if (len > w) return stars(out, w);
  std::memmove(out + (w - len), s, static_cast<std::size_t>(len));
  std::memset(out, ' ', static_cast<std::size_t>(w - len));
  return w;
}

int put_integer(char* out, long long v, int w, int m, Sign_Mode sm) {
  char buf[64];
  char* p = buf;
  unsigned long long u =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  if (v < 0)
    *p++ = '-';
  else if (sm == Sign_Mode::Plus)
    *p++ = '+';
  if (m == 0 && u == 0) {
    // Iw.0 of zero is all blanks.
    if (w == 0) w = 1;
    std::memset(out, ' ', static_cast<std::size_t>(w));
    return w;
  }
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, u);
  int nd = static_cast<int>(r.ptr - digits);
  if (m > nd) {
    if (m > 40) return stars(out, w == 0 ? m : w);
    std::memset(p, '0', static_cast<std::size_t>(m - nd));
    p += m - nd;
  }
  std::memcpy(p, digits, static_cast<std::size_t>(nd));
  p += nd;
  return justify(out, buf, static_cast<int>(p - buf), w);
}

// The digits are those of the item's bit pattern in its own storage size.
int put_radix(char* out, long long v, int bytes, int w, int m, int bits) {
  char buf[80];
  unsigned long long u = static_cast<unsigned long long>(v);
  if (bytes < 8) u &= (1ULL << (8 * bytes)) - 1;
  auto r = std::to_chars(buf, buf + sizeof buf, u, 1 << bits);
  int nd = static_cast<int>(r.ptr - buf);
  for (int k = 0; k < nd; ++k)
    if (buf[k] >= 'a') buf[k] = static_cast<char>(buf[k] - 'a' + 'A');
  if (m == 0 && u == 0) {
    if (w == 0) w = 1;
    std::memset(out, ' ', static_cast<std::size_t>(w));
    return w;
  }
  char tmp[128];
  int len = 0;
  if (m > nd && m <= 60) {
    std::memset(tmp, '0', static_cast<std::size_t>(m - nd));
    len = m - nd;
  }
  std::memcpy(tmp + len, buf, static_cast<std::size_t>(nd));
  len += nd;
  return justify(out, tmp, len, w);
}

int put_logical(char* out, bool b, int w) {
  std::memset(out, ' ', static_cast<std::size_t>(w - 1));
  out[w - 1] = b ? 'T' : 'F';
  return w;
}

// Infinity and NaN in a real field of width w (0: minimal).
int put_nonfinite(char* out, double x, int w, Sign_Mode sm) {
  if (std::isnan(x)) {
    if (w == 0) w = 3;
    if (w < 3) return stars(out, w);
    return justify(out, "NaN", 3, w);
  }
  char sign = std::signbit(x) ? '-' : (sm == Sign_Mode::Plus ? '+' : 0);
  if (w == 0) w = sign ? 4 : 3;
  int need = sign ? 4 : 3;
  if (w < need) return stars(out, w);
  char buf[16];
  int len = 0;
  if (sign) buf[len++] = sign;
  if (w >= need + 5) {
    std::memcpy(buf + len, "Infinity", 8);
    len += 8;
  } else {
    std::memcpy(buf + len, "Inf", 3);
    len += 3;
  }
  return justify(out, buf, len, w);
}

// Sign, optional "0" before the point, and the body; drops the leading zero
// when the field is too narrow for it, then right-justifies.
int finish_fixed(char* out, bool neg, Sign_Mode sm, const char* body, int blen, int w,
                 bool zero_optional, bool keep_zero = false) {
  char buf[Out_Cap];
  int len = 0;
  if (neg)
    buf[len++] = '-';
  else if (sm == Sign_Mode::Plus)
    buf[len++] = '+';
  const char* b = body;
  int bl = blen;
  // "0." is dropped only when digits follow the point.
  if (zero_optional && bl >= 3 && b[0] == '0' && b[1] == '.' &&
      ((w == 0 && !keep_zero) || (w > 0 && len + bl > w))) {
    ++b;
    --bl;
  }
  if (len + bl > Out_Cap) return stars(out, w == 0 ? 1 : w);
  std::memcpy(buf + len, b, static_cast<std::size_t>(bl));
  len += bl;
  return justify(out, buf, len, w);
}

// Decimal digits of |x| rounded to n significant digits (n >= 1): digits
// into dig, returns the decimal exponent of the first digit (x = d.ddd 10^E).
int sci_digits(double ax, int n, char* dig) {
  char buf[Out_Cap];
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, n - 1);
  if (r.ec != std::errc()) {  // not reached: n is bounded by the parser
    std::memset(dig, '0', static_cast<std::size_t>(n));
    return 0;
  }
  const char* p = buf;
  int k = 0;
  dig[k++] = *p++;
  if (p < r.ptr && *p == '.') {
    ++p;
    while (p < r.ptr && *p != 'e') dig[k++] = *p++;
  }
  while (p < r.ptr && *p != 'e') ++p;
  int ex = 0;
  if (p < r.ptr) std::from_chars(p + 1 + (p[1] == '+'), r.ptr, ex);
  if (ax == 0.0) ex = 0;
  return ex;
}

// 10^n for 0 <= n <= 308 (approximate beyond 10^22: used as a bound only).
double power_of_ten_table(int n) {
  static const auto table = [] {
    std::array<double, 309> t{};
    for (int i = 0; i < 309; ++i) t[static_cast<std::size_t>(i)] = std::pow(10.0, i);
    return t;
  }();
  return n <= 0 ? 1.0 : table[static_cast<std::size_t>(n)];
}

// ax 10^prec rounded to the nearest integer, ties to even (as
// std::to_chars rounds the exact binary value), for a finite ax >= 0 and
// 0 <= prec <= 9, by exact integer arithmetic: ax = M 2^E, so
// ax 10^prec = M 5^prec 2^(E + prec).  False where the result does not
// fit in 64 bits (or prec is out of range).
bool scaled_integer(double ax, int prec, std::uint64_t& result) {
  if (prec < 0 || prec > 9) return false;
  static constexpr std::uint32_t Five[] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125};
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(ax);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  using U128 = unsigned __int128;
  const U128 n = static_cast<U128>(m) * Five[prec];  // below 2^75
  const int shift = e + prec;
  U128 q;
  if (shift >= 0) {
    if (shift > 52) return false;
    q = n << shift;
  } else if (shift <= -127) {
    q = 0;  // n is below half of 2^-shift
  } else {
    const int r = -shift;
    q = n >> r;
    const U128 rest = n & ((U128{1} << r) - 1), half = U128{1} << (r - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  }
  if (q >> 64 != 0) return false;
  result = static_cast<std::uint64_t>(q);
  return true;
}

// std::to_chars(first, last, ax, std::chars_format::fixed, prec) for a
// finite ax >= 0 and 0 <= prec <= 9 whose digits fit in 64 bits (by
// scaled_integer).  Null where it does not apply (the caller then takes
// to_chars itself).
char* fixed_chars(char* first, double ax, int prec) {
  std::uint64_t q;
  if (!scaled_integer(ax, prec, q)) return nullptr;
  char digits[24];
  const int nd = static_cast<int>(std::to_chars(digits, digits + sizeof digits, q).ptr - digits);
  char* p = first;
  if (nd <= prec) {
    // 0.00ddd
    *p++ = '0';
    if (prec > 0) {
      *p++ = '.';
      std::memset(p, '0', static_cast<std::size_t>(prec - nd));
      p += prec - nd;
      std::memcpy(p, digits, static_cast<std::size_t>(nd));
      p += nd;
    }
    return p;
  }
  std::memcpy(p, digits, static_cast<std::size_t>(nd - prec));
  p += nd - prec;
  if (prec > 0) {
    *p++ = '.';
    std::memcpy(p, digits + nd - prec, static_cast<std::size_t>(prec));
    p += prec;
  }
  return p;
}

int put_fixed(char* out, double x, int w, int d, int k, Sign_Mode sm, bool keep_zero = false) {
  if (!std::isfinite(x)) return put_nonfinite(out, x, w, sm);
  bool neg = std::signbit(x);
  double ax = std::fabs(x);
  int prec = d + k;
  // Values that cannot fit are not converted at all.
  if (w > 0 && w - k <= 308 && ax >= power_of_ten_table(w - k)) return stars(out, w);
  char buf[Out_Cap];
  int len;
  if (char* end = fixed_chars(buf, ax, prec)) {
    len = static_cast<int>(end - buf);
  } else {
    auto r = prec >= 0
                 ? std::to_chars(buf, buf + sizeof buf - 4, ax, std::chars_format::fixed, prec)
                 : std::to_chars(buf, buf + sizeof buf - 4, ax * std::pow(10.0, k),
                                 std::chars_format::fixed, d);
    if (r.ec != std::errc()) return stars(out, w == 0 ? 1 : w);
    len = static_cast<int>(r.ptr - buf);
    if (prec < 0) k = 0;
  }
  if (prec == 0 || (prec < 0 && d == 0)) buf[len++] = '.';
  if (k != 0 && prec >= 0) {
    // Move the decimal point k places: digits D with point at position pt.
    char dig[Out_Cap];
    int nd = 0, pt = 0;
    for (int i = 0; i < len; ++i) {
      if (buf[i] == '.')
        pt = nd;
      else
        dig[nd++] = buf[i];
    }
    pt += k;
    len = 0;
    if (pt <= 0) {
      buf[len++] = '0';
      buf[len++] = '.';
      for (int i = pt; i < 0; ++i) buf[len++] = '0';
      for (int i = 0; i < nd; ++i) buf[len++] = dig[i];
    } else {
      int i = 0;
      while (i < pt - 1 && i < nd && dig[i] == '0') ++i;  // leading zeros
      for (; i < pt; ++i) buf[len++] = i < nd ? dig[i] : '0';
      buf[len++] = '.';
      for (; i < nd; ++i) buf[len++] = dig[i];
    }
    // Keep exactly d decimals.
    int dot = static_cast<int>(std::find(buf, buf + len, '.') - buf);
    len = dot + 1 + d;
  }
  return finish_fixed(out, neg, sm, buf, len, w, true, keep_zero);
}

// put_fixed(out, x, w, d, 0, sm) for a field of w > 0 columns and d <= 9
// decimals, the common F field: the digits are made right to left straight
// from the scaled integer, with the same sign, leading zero, asterisks and
// blanks.  -1 where it does not apply (the caller then takes put_fixed).
int put_fixed_field(char* out, double x, int w, int d, Sign_Mode sm) {
  if (!std::isfinite(x)) return -1;
  const bool neg = std::signbit(x);
  const double ax = std::fabs(x);
  if (w <= 308 && ax >= power_of_ten_table(w)) return stars(out, w);
  std::uint64_t q;
  if (!scaled_integer(ax, d, q)) return -1;
  char buf[48];
  char* const end = buf + sizeof buf;
  char* p = end;
  for (int i = 0; i < d; ++i, q /= 10) *--p = static_cast<char>('0' + q % 10);
  *--p = '.';
  const bool below_one = q == 0;
  do *--p = static_cast<char>('0' + q % 10);
  while ((q /= 10) != 0);
  const bool sign = neg || sm == Sign_Mode::Plus;
  if (sign) *--p = neg ? '-' : '+';
  int len = static_cast<int>(end - p);
  // "0." gives way to the digits after it when the field is too narrow.
  if (len > w && below_one && d > 0) {
    if (sign) p[1] = p[0];
    ++p;
    --len;
  }
  if (len > w) return stars(out, w);
  std::memset(out, ' ', static_cast<std::size_t>(w - len));
  std::memcpy(out + (w - len), p, static_cast<std::size_t>(len));
  return w;
}

// Exponent part: letter (or none for 3-digit exponents), sign and digits.
// Returns its length or -1 when it does not fit.
int exponent_part(char* p, int ex, int e, char letter) {
  int a = ex < 0 ? -ex : ex;
  char sign = ex < 0 ? '-' : '+';
  int len = 0;
  if (e > 0) {
    int lim = 1;
    for (int i = 0; i < e && lim <= 100000000; ++i) lim *= 10;
    if (e <= 8 && a >= lim) return -1;
    p[len++] = letter;
    p[len++] = sign;
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, a);
    int nd = static_cast<int>(r.ptr - tmp);
    for (int i = nd; i < e; ++i) p[len++] = '0';
    std::memcpy(p + len, tmp, static_cast<std::size_t>(nd));
    return len + nd;
  }
  if (a <= 99) {
    p[len++] = letter;
    p[len++] = sign;
    p[len++] = static_cast<char>('0' + a / 10);
    p[len++] = static_cast<char>('0' + a % 10);
    return len;
  }
  if (a <= 999) {
    p[len++] = sign;
    p[len++] = static_cast<char>('0' + a / 100);
    p[len++] = static_cast<char>('0' + a / 10 % 10);
    p[len++] = static_cast<char>('0' + a % 10);
    return len;
  }
  return -1;
}

// E, D, ES and EN forms.  e_zero: exponent width 0 (G0's E form): minimal.
int put_exp(char* out, double x, int w, int d, int e, int k, Op op, Sign_Mode sm,
            bool min_exp = false) {
  if (!std::isfinite(x)) return put_nonfinite(out, x, w, sm);
  bool neg = std::signbit(x);
  double ax = std::fabs(x);
  char dig[Out_Cap];
  char body[Out_Cap];
  int bl = 0;
  int ex;
  if (op == Op::ES) {
    int n = d + 1;
    int e10 = sci_digits(ax, n, dig);
    body[bl++] = dig[0];
    body[bl++] = '.';
    std::memcpy(body + bl, dig + 1, static_cast<std::size_t>(d));
    bl += d;
    ex = e10;
  } else if (op == Op::EN) {
    // Exponent a multiple of 3 with 1 to 3 digits before the point; a
    // rounding carry moves to the next exponent.
    int e10 = sci_digits(ax, 17, dig);
    auto e3_of = [](int v) { return (v >= 0 ? v / 3 : -((-v + 2) / 3)) * 3; };
    int before = e10 - e3_of(e10) + 1;
    if (sci_digits(ax, d + before, dig) > e10) {
      // Rounded up to 10^(e10+1).
      ++e10;
      before = e10 - e3_of(e10) + 1;
      dig[0] = '1';
      std::memset(dig + 1, '0', static_cast<std::size_t>(d + before - 1));
    }
    std::memcpy(body, dig, static_cast<std::size_t>(before));
    bl = before;
    body[bl++] = '.';
    std::memcpy(body + bl, dig + before, static_cast<std::size_t>(d));
    bl += d;
    ex = e3_of(e10);
  } else {
    // E and D with scale factor k.
    if (k <= -d || k >= d + 2) return stars(out, w);
    int n = k > 0 ? d + 1 : d + k;
    int e10 = 0;
    if (n > 0) e10 = sci_digits(ax, n, dig);
    if (ax == 0.0) {
      std::memset(dig, '0', static_cast<std::size_t>(n));
      e10 = k - 1;  // prints as exponent 0
    }
    if (k > 0) {
      std::memcpy(body, dig, static_cast<std::size_t>(k));
      bl = k;
      body[bl++] = '.';
      std::memcpy(body + bl, dig + k, static_cast<std::size_t>(n - k));
      bl += n - k;
    } else {
      body[bl++] = '0';
      body[bl++] = '.';
      for (int i = 0; i < -k; ++i) body[bl++] = '0';
      std::memcpy(body + bl, dig, static_cast<std::size_t>(n));
      bl += n;
    }
    ex = e10 + 1 - k;
  }
  if (ax == 0.0 && op != Op::E && op != Op::D) ex = 0;
  char letter = op == Op::D ? 'D' : 'E';
  int el;
  if (min_exp) {
    // G0: exponent with as many digits as it needs.
    int a = ex < 0 ? -ex : ex;
    el = exponent_part(body + bl, ex, a >= 100 ? 3 : a >= 10 ? 2 : 1, letter);
  } else {
    el = exponent_part(body + bl, ex, e, letter);
  }
  if (el < 0) return stars(out, w);
  bl += el;
  return finish_fixed(out, neg, sm, body, bl, w, op == Op::E || op == Op::D, min_exp);
}

// 10^d by repeated multiplication in the item's precision.
template <class T>
T power_of_ten(int d) {
  T r = 1;
  for (int i = 0; i < (d >= 0 ? d : -d); ++i) r *= 10;
  return d >= 0 ? r : T(1) / r;
}

// Number of digits before the point that G editing gives |x| with d
// significant digits (N + 1 in the usual notation: 1 for 0.1 <= x < 1),
// or 0 when the E form is taken.  The bounds 10^(N-1) (1 - 0.5 10^-d) are
// computed in the item's own precision, so that values next to a bound
// switch forms where gfortran's run-time switches them.
template <class T>
int general_mid(T m, int d) {
  volatile T temp;
  const T r = 0.5;
  T exp_d = power_of_ten<T>(d);
  T r_sc = 1 - r / exp_d;
  temp = static_cast<T>(0.1 * r_sc);
  if (m > 0 && (m < temp || r >= exp_d - m)) return 0;
  int low = 0, high = d + 1, lbound = 0, ubound = d + 1, mid = 0;
  while (low <= high) {
    mid = (low + high) / 2;
    temp = power_of_ten<T>(mid - 1) * r_sc;
    if (m < temp) {
      ubound = mid;
      if (ubound == lbound + 1) break;
      high = mid - 1;
    } else if (m > temp) {
      lbound = mid;
      if (ubound == lbound + 1) {
        ++mid;
        break;
      }
      low = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  return mid;
}

// G editing of a real.  w == 0: G0 (or G0.d), d given or the precision of
// the kind, without padding blanks.
int put_general(char* out, double x, int w, int d, int e, int k, Sign_Mode sm, bool real4) {
  bool g0 = w == 0;
  if (g0 && d < 0) d = real4 ? 9 : 17;
  if (!std::isfinite(x)) return put_nonfinite(out, x, w, sm);
  double ax = std::fabs(x);
  int mid = 1;
  if (d == 0)
    mid = 0;
  else if (ax != 0.0)
    mid = real4 ? general_mid<float>(static_cast<float>(ax), d) : general_mid<double>(ax, d);
  if (mid == 0) return put_exp(out, x, w, d == 0 ? 1 : d, e, k, Op::E, sm, g0);
  int decimals = ax == 0.0 ? d - 1 : d + 1 - mid;
  if (g0) return put_fixed(out, x, 0, decimals, 0, sm, true);
  int nb = e > 0 ? e + 2 : 4;  // trailing blanks of the F form
  if (nb >= w) nb = w - 1;
  int len = put_fixed(out, x, w - nb, decimals, 0, sm);
  if (out[0] == '*') return stars(out, w);
  std::memset(out + len, ' ', static_cast<std::size_t>(nb));
  return len + nb;
}

// Position, scale factor and the walk over the format shared by writing
// and reading.  Io supplies item(), next_record() and other() (literals,
// sign and blank control), each returning 0 or the status that ends the
// transfer, and Stops_With_Items: a read has nothing left to do once its
// items are filled.
struct Transfer_State {
  long long pos_ = 0;   // current column, 0-based (below Position_Ceiling)
  int scale_ = 0;       // kP
  long long free_ = 0;  // steps since the last item

  // Counts the work that no item paid for; false past Max_Free.
  bool spend_free(long long n) {
    free_ += n;
    if (free_ <= Max_Free) return true;
    set_error("Format error: more than " + std::to_string(Max_Free) +
              " steps of literal text, records and positioning between two items");
    return false;
  }
};

template <class Io, class Item>
int drive(const Parsed_Format& f, std::span<const Item> items, Io& io) {
  if (Io::Stops_With_Items && items.empty()) return 0;
  if (!f.has_data && !items.empty() && Io::Stops_With_Items) {
    set_error("Format error: no data edit descriptor for the items");
    return Status_Format_Error;
  }
  Walker wk(f);
  std::size_t next = 0;
  bool data_since_revert = false;
  while (true) {
    const Node& n = wk.next();
    if (is_data(n.op)) {
      if (next >= items.size()) return 0;
      int s = io.item(n, items[next], next + 1);
      if (s != 0) return s;
      ++next;
      if (Io::Stops_With_Items && next == items.size()) return 0;
      io.free_ = 0;
      data_since_revert = true;
      continue;
    }
    const long long steps = n.op == Op::Lit ? std::max(n.len, 1) : n.op == Op::Slash ? n.rep : 1;
    if (!io.spend_free(steps)) return Status_Format_Error;
    int s = 0;
    switch (n.op) {
      case Op::End:
        // Reversion: a new record, then the last top-level group again.
        if (next >= items.size()) return 0;
        if (!data_since_revert) {
          set_error("Format error: no data edit descriptor for the items");
          return Status_Format_Error;
        }
        s = io.next_record(1);
        wk.revert();
        data_since_revert = false;
        break;
      case Op::Group_Begin: {  // a group of positioning only, all its repeats at once
        const Fold& g = f.folds[static_cast<std::size_t>(n.fold)];
        if (g.colon && next >= items.size()) return 0;
        io.pos_ = std::clamp(g.map.apply(io.pos_), 0LL, Position_Ceiling);
        if (g.last_scale >= 0) io.scale_ = f.nodes[static_cast<std::size_t>(g.last_scale)].w;
        for (int k : {g.last_sign, g.last_blank})
          if (k >= 0) s = io.other(f.nodes[static_cast<std::size_t>(k)], f);
        break;
      }
      case Op::Colon:
        if (next >= items.size()) return 0;
        break;
      case Op::Slash:
        s = io.next_record(n.rep);
        break;
      case Op::X:
      case Op::TR:
        io.pos_ += n.w;
        break;
      case Op::TL:
        io.pos_ = std::max(io.pos_ - n.w, 0LL);
        break;
      case Op::T:
        io.pos_ = n.w - 1;
        break;
      case Op::P:
        io.scale_ = n.w;
        break;
      default:
        s = io.other(n, f);
        break;
    }
    if (s != 0) return s;
  }
}

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------
class Writer : public Transfer_State {
 public:
  static constexpr bool Stops_With_Items = false;

  Writer(std::string& out, std::vector<std::string>* recs, Record_Tail tail = Record_Tail::Cut)
      : out_(out), recs_(recs), tail_(tail) {
    start_ = out_.size();
  }

  void run(const Parsed_Format& f, std::span<const Out_Item> items) {
    drive(f, items, *this);
    end_record();
  }
  bool ends_record() const { return ends_record_; }

  int next_record(int n) {
    for (int r = 0; r < n; ++r) new_record();
    return 0;
  }
  int other(const Node& n, const Parsed_Format& f) {
    switch (n.op) {
      case Op::Lit:
        return put(f.literals.data() + n.link, static_cast<std::size_t>(n.len));
      case Op::SP:
        sign_ = Sign_Mode::Plus;
        break;
      case Op::SS:
        sign_ = Sign_Mode::Suppress;
        break;
      case Op::S:
        sign_ = Sign_Mode::Default;
        break;
      case Op::Dollar:
        ends_record_ = false;
        break;
      default:
        break;  // BN, BZ: input only
    }
    return 0;
  }

  int item(const Node& n, const Out_Item& it, std::size_t index) {
    using K = Out_Item::Kind;
    switch (n.op) {
      case Op::I:
      case Op::B:
      case Op::O:
      case Op::Z: {
        if (it.kind != K::Integer) return mismatch(n, it, index);
        int len = n.op == Op::I ? put_integer(buf_, it.i, n.w, n.d, sign_)
                                : put_radix(buf_, it.i, it.bytes, n.w, n.d,
                                            n.op == Op::B   ? 1
                                            : n.op == Op::O ? 3
                                                            : 4);
        return put(buf_, static_cast<std::size_t>(len));
      }
      case Op::F:
      case Op::E:
      case Op::EN:
      case Op::ES:
      case Op::D: {
        double x;
        if (it.kind == K::Real4 || it.kind == K::Real8)
          x = it.r;
        else if (it.kind == K::Integer)
          x = static_cast<double>(it.i);
        else
          return mismatch(n, it, index);
        int len = -1;
        if (n.op == Op::F && scale_ == 0 && n.w > 0 && n.d >= 0 && n.d <= 9)
          len = put_fixed_field(buf_, x, n.w, n.d, sign_);
        if (len < 0)
          len = n.op == Op::F ? put_fixed(buf_, x, n.w, n.d, scale_, sign_)
                              : put_exp(buf_, x, n.w, n.d, n.e, scale_, n.op, sign_);
        return put(buf_, static_cast<std::size_t>(len));
      }
      case Op::G: {
        int len;
        switch (it.kind) {
          case K::Integer:
            len = put_integer(buf_, it.i, n.w, -1, sign_);
            break;
          case K::Logical:
            len = put_logical(buf_, it.i != 0, n.w == 0 ? 1 : n.w);
            break;
          case K::Text:
            if (n.w == 0) return put(it.t.data(), it.t.size());
            return text(it.t, n.w);
          default:
            len = put_general(buf_, it.r, n.w, n.d, n.e, scale_, sign_, it.kind == K::Real4);
        }
        return put(buf_, static_cast<std::size_t>(len));
      }
      case Op::A:
        if (it.kind != K::Text) return mismatch(n, it, index);
        if (n.w < 0) return put(it.t.data(), it.t.size());
        return text(it.t, n.w);
      case Op::L:
        if (it.kind != K::Logical) return mismatch(n, it, index);
        return put(buf_, static_cast<std::size_t>(put_logical(buf_, it.i != 0, n.w)));
      default:
        return 0;
    }
  }

 private:
  std::string& out_;
  std::vector<std::string>* recs_;
  std::size_t start_;  // start of the current record in out_
  Record_Tail tail_;
  Sign_Mode sign_ = Sign_Mode::Default;
  bool ends_record_ = true;  // no "$" met
  char buf_[Out_Cap];

  void end_record() {
    // The positions moved over at the end, as blanks; none past the
    // longest record, as for any other field.
    if (tail_ == Record_Tail::Blanks) {
      if (pos_ > Max_Record)
        set_error("Format error: record longer than " + std::to_string(Max_Record) + " characters");
      else if (out_.size() < start_ + static_cast<std::size_t>(pos_))
        out_.resize(start_ + static_cast<std::size_t>(pos_), ' ');
    }
    if (recs_) {
      recs_->emplace_back(out_, start_);
      out_.resize(start_);
    }
  }
  void new_record() {
    end_record();
    if (!recs_) out_ += '\n';
    start_ = out_.size();
    pos_ = 0;
  }
  // Room for len characters at the current column, the record padded with
  // blanks up to it; null past Max_Record (the message is set).
  char* room(std::size_t len) {
    if (pos_ + static_cast<long long>(len) > Max_Record) {
      set_error("Format error: record longer than " + std::to_string(Max_Record) + " characters");
      return nullptr;
    }
    std::size_t at = start_ + static_cast<std::size_t>(pos_);
    if (out_.size() < at + len) out_.resize(at + len, ' ');
    pos_ += static_cast<long long>(len);
    return &out_[at];
  }
  int put(const char* s, std::size_t len) {
    // At the end of the text (a record made left to right): appended.
    if (len != 0 && start_ + static_cast<std::size_t>(pos_) == out_.size() &&
        pos_ + static_cast<long long>(len) <= Max_Record) {
      out_.append(s, len);
      pos_ += static_cast<long long>(len);
      return 0;
    }
    char* to = room(len);
    if (!to) return Status_Format_Error;
    if (len != 0) std::memcpy(to, s, len);  // an empty text may have no storage
    return 0;
  }
  int fill(char c, std::size_t len) {
    char* to = room(len);
    if (!to) return Status_Format_Error;
    std::memset(to, c, len);
    return 0;
  }
  // A width of A may exceed the conversion buffer: the asterisks go straight
  // into the record.
  int mismatch(const Node& n, const Out_Item& it, std::size_t index) {
    static const char* names[] = {"I", "B", "O", "Z", "F", "E", "EN", "ES", "D", "G", "A", "L"};
    set_error(std::string("Format error: ") + names[static_cast<int>(n.op)] +
              " edit descriptor for item " + std::to_string(index) + " of type " +
              kind_name(it.kind));
    return fill('*', static_cast<std::size_t>(n.w > 0 ? n.w : 1));  // the write goes on
  }

  // Aw: the first w characters, or the text right-justified in w columns.
  int text(std::string_view t, int w) {
    std::size_t uw = static_cast<std::size_t>(w);
    if (t.size() >= uw) return put(t.data(), uw);
    char* to = room(uw);
    if (!to) return Status_Format_Error;
    std::memset(to, ' ', uw - t.size());
    if (!t.empty()) std::memcpy(to + uw - t.size(), t.data(), t.size());
    return 0;
  }
};

// ---------------------------------------------------------------------------
// Input conversions
// ---------------------------------------------------------------------------
template <class T>
bool store_int(void* p, long long v) {
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
  *static_cast<T*>(p) = static_cast<T>(v);
  return true;
}

// Status of a field conversion.
enum class Conv : std::uint8_t { Ok, Bad, Overflow };

// An integer field.  BN: blanks ignored; BZ: blanks after the first
// non-blank are zeros.  An all-blank field is zero.
Conv parse_int_field(std::string_view f, bool bz, long long& v) {
  std::size_t i = 0;
  while (i < f.size() && (f[i] == ' ' || f[i] == '\t')) ++i;
  bool neg = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) {
    neg = f[i] == '-';
    ++i;
  }
  const bool signed_field = i > 0 && (f[i - 1] == '+' || f[i - 1] == '-');
  if (!bz && signed_field && f.find_first_not_of(" \t", i) == std::string_view::npos)
    return Conv::Bad;  // a sign without digits
  unsigned long long u = 0;
  const unsigned long long lim = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; i < f.size(); ++i) {
    char c = f[i];
    int dgt;
    if (c >= '0' && c <= '9')
      dgt = c - '0';
    else if (c == ' ' || c == '\t') {
      if (!bz) continue;
      dgt = 0;
    } else
      return Conv::Bad;
    if (u > (lim - static_cast<unsigned long long>(dgt)) / 10) return Conv::Overflow;
    u = u * 10 + static_cast<unsigned long long>(dgt);
  }
  v = neg ? static_cast<long long>(0ULL - u) : static_cast<long long>(u);
  return Conv::Ok;
}

// s equals the upper-case word, letters of s in either case.
bool iequal(std::string_view s, std::string_view word) {
  if (s.size() != word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

// A real field: [sign] digits [. digits] [exponent], exponent being
// E/D/Q [sign] digits or sign digits.  Without a point the last d digits
// are decimals; without an exponent the scale factor k divides by 10^k.
// The value is rounded once, from the decimal text, to the target type.
template <class T>
Conv parse_real_field(std::string_view f, int d, int k, bool bz, T& out) {
  std::size_t i = 0, n = f.size();
  while (i < n && (f[i] == ' ' || f[i] == '\t')) ++i;
  if (!bz)
    while (n > i && (f[n - 1] == ' ' || f[n - 1] == '\t')) --n;
  bool neg = false;
  if (i < n && (f[i] == '+' || f[i] == '-')) {
    neg = f[i] == '-';
    ++i;
  }
  if (i < n && ((f[i] | 0x20) == 'i' || (f[i] | 0x20) == 'n')) {
    std::string_view w = f.substr(i, n - i);
    if (iequal(w, "INF") || iequal(w, "INFINITY")) {
      out = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
      return Conv::Ok;
    }
    if (w.size() >= 3 && iequal(w.substr(0, 3), "NAN") &&
        (w.size() == 3 || (w[3] == '(' && w.back() == ')'))) {
      out = std::numeric_limits<T>::quiet_NaN();
      return Conv::Ok;
    }
    return Conv::Bad;
  }
  constexpr int Max_Digits = 800;
  char buf[Max_Digits + 40];
  int nd = 0;        // significant digits kept
  long frac = 0;     // digits after the point (kept or dropped zeros)
  long dropped = 0;  // integer digits dropped beyond Max_Digits
  bool point = false, sticky = false;
  for (; i < n; ++i) {
    char c = f[i];
    if (c == ' ' || c == '\t') {
      if (!bz) continue;
      c = '0';
    }
    if (c >= '0' && c <= '9') {
      if (point) ++frac;
      if (nd == 0 && c == '0') continue;
      if (nd < Max_Digits)
        buf[nd++] = c;
      else {
        if (c != '0') sticky = true;
        if (!point)
          ++dropped;
        else
          --frac;
      }
      continue;
    }
    if (c == '.') {
      if (point) return Conv::Bad;
      point = true;
      continue;
    }
    break;
  }
  long ex = 0;
  bool has_exp = false;
  if (i < n) {
    char c = f[i];
    char u = static_cast<char>(c & ~0x20);
    if (u == 'E' || u == 'D' || u == 'Q') {
      ++i;
      while (i < n && f[i] == ' ') ++i;
    } else if (c != '+' && c != '-') {
      return Conv::Bad;
    }
    bool eneg = false;
    if (i < n && (f[i] == '+' || f[i] == '-')) {
      eneg = f[i] == '-';
      ++i;
    }
    bool edig = false;
    for (; i < n; ++i) {
      char e = f[i];
      if (e == ' ' || e == '\t') {
        if (!bz) continue;
        e = '0';
      }
      if (e < '0' || e > '9') return Conv::Bad;
      edig = true;
      if (ex < 100000000) ex = ex * 10 + (e - '0');
    }
    if (!edig) return Conv::Bad;
    if (eneg) ex = -ex;
    has_exp = true;
  }
  if (nd == 0) {
    out = neg ? -T(0) : T(0);
    return Conv::Ok;
  }
  if (sticky) buf[nd++] = '1', --frac;
  long scale = ex + dropped - (point ? frac : d) - (has_exp ? 0 : k);
  // Exact fast path: the digits and the power of ten are both exact in T,
  // so one multiplication or division rounds correctly.
  constexpr int Exact_Digits = std::is_same_v<T, float> ? 7 : 15;
  constexpr long Exact_Pow = std::is_same_v<T, float> ? 10 : 22;
  if (nd <= Exact_Digits && scale >= -Exact_Pow && scale <= Exact_Pow) {
    std::int64_t m = 0;
    for (int q = 0; q < nd; ++q) m = m * 10 + (buf[q] - '0');
    static constexpr double p10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    T v = static_cast<T>(m);
    T p = static_cast<T>(p10[scale < 0 ? -scale : scale]);
    v = scale < 0 ? v / p : v * p;
    out = neg ? -v : v;
    return Conv::Ok;
  }
  int len = nd;
  buf[len++] = 'e';
  auto r = std::to_chars(buf + len, buf + sizeof buf, scale);
  len = static_cast<int>(r.ptr - buf);
  T v{};
  auto res = std::from_chars(buf, buf + len, v, std::chars_format::scientific);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow gives infinity, underflow zero (as strtod does).
    v = scale > 0 ? std::numeric_limits<T>::infinity() : T(0);
  } else if (res.ec != std::errc()) {
    return Conv::Bad;
  }
  out = neg ? -v : v;
  return Conv::Ok;
}

// A logical field: blanks, optional '.', then T or F; the rest is ignored.
Conv parse_logical_field(std::string_view f, bool& b) {
  std::size_t i = 0;
  while (i < f.size() && (f[i] == ' ' || f[i] == '\t')) ++i;
  if (i < f.size() && f[i] == '.') ++i;
  if (i >= f.size()) return Conv::Bad;
  char c = static_cast<char>(f[i] & ~0x20);
  if (c == 'T')
    b = true;
  else if (c == 'F')
    b = false;
  else
    return Conv::Bad;
  return Conv::Ok;
}

using ORBX_Kit::Trim_Right;

// The type name of an input item: the integer kinds map onto Integer.
static_assert(static_cast<int>(In_Item::Kind::Text) - static_cast<int>(In_Item::Kind::Int64) ==
              static_cast<int>(Out_Item::Kind::Text));
const char* in_kind_name(In_Item::Kind k) {
  int v = static_cast<int>(k) - static_cast<int>(In_Item::Kind::Int64);
  return kind_name(static_cast<Out_Item::Kind>(v < 0 ? 0 : v));
}

// Stores an integer value into an integer item; false when out of range.
bool store_integer(const In_Item& it, long long v) {
  switch (it.kind) {
    case In_Item::Kind::Int8:
      return store_int<std::int8_t>(it.p, v);
    case In_Item::Kind::Int16:
      return store_int<std::int16_t>(it.p, v);
    case In_Item::Kind::Int32:
      return store_int<std::int32_t>(it.p, v);
    case In_Item::Kind::Int64:
      return store_int<std::int64_t>(it.p, v);
    default:
      return false;
  }
}

bool is_int_kind(In_Item::Kind k) { return k <= In_Item::Kind::Int64; }

// Converts one field into an item; 0 or a positive status with the message.
int convert_field(std::string_view field, const In_Item& it, std::size_t index, int d, int k,
                  bool bz, bool text_ok, bool numeric_ok, bool logical_ok, const char* what) {
  auto bad = [&](const char* why) {
    set_error(std::string(why) + " for item " + std::to_string(index) + " (" +
              in_kind_name(it.kind) + ") in " + what + ": " + quote(field));
    return Status_Bad_Value;
  };
  using K = In_Item::Kind;
  if (is_int_kind(it.kind)) {
    if (!numeric_ok) return bad("Wrong edit descriptor");
    long long v = 0;
    Conv c = parse_int_field(field, bz, v);
    if (c == Conv::Bad) return bad("Bad integer");
    if (c == Conv::Overflow || !store_integer(it, v)) return bad("Integer overflow");
    return 0;
  }
  if (it.kind == K::Real4 || it.kind == K::Real8) {
    if (!numeric_ok) return bad("Wrong edit descriptor");
    Conv c = it.kind == K::Real4 ? parse_real_field(field, d, k, bz, *static_cast<float*>(it.p))
                                 : parse_real_field(field, d, k, bz, *static_cast<double*>(it.p));
    if (c != Conv::Ok) return bad("Bad real number");
    return 0;
  }
  if (it.kind == K::Logical) {
    if (!logical_ok) return bad("Wrong edit descriptor");
    if (parse_logical_field(field, *static_cast<bool*>(it.p)) != Conv::Ok)
      return bad("Bad logical value");
    return 0;
  }
  if (!text_ok) return bad("Wrong edit descriptor");
  static_cast<std::string*>(it.p)->assign(Trim_Right(field));
  return 0;
}

// A B, O or Z field (1, 3 or 4 bits a digit) into an integer item.  The
// digits are the item's bit pattern: up to the item's width they may set
// its sign bit (Z'FFFFFFFF' reads -1 into a 32-bit item), and a 64-bit
// pattern gives its value as a 64-bit integer.  More bits than that are an
// overflow.
int convert_radix(std::string_view f, const In_Item& it, std::size_t index, int bits) {
  const unsigned base = 1u << bits;
  unsigned long long u = 0;
  bool overflow = false;
  for (char c : f) {
    if (c == ' ') continue;
    const int lower = c | 0x20;
    const unsigned dg = c >= '0' && c <= '9'           ? static_cast<unsigned>(c - '0')
                        : lower >= 'a' && lower <= 'f' ? static_cast<unsigned>(lower - 'a' + 10)
                                                       : base;
    if (dg >= base) {
      set_error("Bad digit for item " + std::to_string(index) + " in formatted read: " + quote(f));
      return Status_Bad_Value;
    }
    if (u >> (64 - bits) != 0) overflow = true;
    u = (u << bits) | dg;
  }
  if (!overflow && !store_integer(it, static_cast<long long>(u))) {
    static_assert(static_cast<int>(In_Item::Kind::Int32) == 2);
    const int width = 8 << static_cast<int>(it.kind);  // Int8, Int16, Int32: 8, 16, 32 bits
    overflow = (u >> width) != 0;
    if (!overflow) {
      const unsigned long long sign = 1ULL << (width - 1);
      store_integer(it, u >= sign ? static_cast<long long>(u) - static_cast<long long>(sign << 1)
                                  : static_cast<long long>(u));
    }
  }
  if (overflow) {
    set_error("Integer overflow for item " + std::to_string(index) +
              " (INTEGER) in formatted read: " + quote(f));
    return Status_Bad_Value;
  }
  return 0;
}

class Reader : public Transfer_State {
 public:
  static constexpr bool Stops_With_Items = true;

  explicit Reader(std::span<const std::string_view> recs) : recs_(recs) {}

  int run(const Parsed_Format& f, std::span<const In_Item> items) { return drive(f, items, *this); }

  // Items remain whenever a read moves on (it stops once they are filled),
  // so moving past the last record is the end at once.
  int next_record(int n) {
    rec_ += static_cast<std::size_t>(n);
    pos_ = 0;
    if (rec_ < recs_.size()) return 0;
    set_error("End of records before the items were read");
    return Status_End;
  }
  int other(const Node& n, const Parsed_Format&) {
    switch (n.op) {
      case Op::Lit:  // skips its width
        pos_ += n.len;
        break;
      case Op::BN:
        bz_ = false;
        break;
      case Op::BZ:
        bz_ = true;
        break;
      default:
        break;  // sign control and "$": output only
    }
    return 0;
  }

  int item(const Node& n, const In_Item& it, std::size_t index) {
    if (rec_ >= recs_.size()) return end_of_records(index);
    return convert(n, it, index);
  }

 private:
  std::span<const std::string_view> recs_;
  std::size_t rec_ = 0;
  bool bz_ = false;

  int end_of_records(std::size_t index) {
    set_error("End of records while reading item " + std::to_string(index));
    return Status_End;
  }
  // The next w characters of the record (fewer at its end: the rest reads
  // as blanks); w < 0: the rest of the record.
  std::string_view field(int w) {
    std::string_view r = recs_[rec_];
    const long long size = static_cast<long long>(r.size());
    std::size_t at = static_cast<std::size_t>(std::min(pos_, size));
    std::size_t len = w < 0 ? r.size() - at : std::min(static_cast<std::size_t>(w), r.size() - at);
    pos_ = w < 0 ? std::max(pos_, size) : pos_ + w;
    return r.substr(at, len);
  }

  int convert(const Node& n, const In_Item& it, std::size_t index) {
    constexpr const char* Where = "formatted read";
    switch (n.op) {
      case Op::A:
        return convert_field(field(n.w), it, index, 0, 0, bz_, true, false, false, Where);
      case Op::L:
        return convert_field(field(n.w), it, index, 0, 0, bz_, false, false, true, Where);
      case Op::B:
      case Op::O:
      case Op::Z:
        if (!is_int_kind(it.kind))
          return convert_field(field(n.w), it, index, 0, 0, bz_, false, false, false, Where);
        return convert_radix(field(n.w), it, index, n.op == Op::B ? 1 : n.op == Op::O ? 3 : 4);
      default:
        break;
    }
    // I, F, E, EN, ES, D and G: numbers; G also takes texts and logicals.
    if (n.w == 0) {
      set_error("Format error: zero width in a read format");
      return Status_Format_Error;
    }
    const bool integer = n.op == Op::I, general = n.op == Op::G;
    return convert_field(field(n.w), it, index, integer ? 0 : std::max(n.d, 0),
                         integer ? 0 : scale_, bz_, general, true, general, Where);
  }
};

// ---------------------------------------------------------------------------
// List-directed input
// ---------------------------------------------------------------------------
bool is_sep(char c) { return c == ' ' || c == ',' || c == '/' || c == '\t'; }

}  // namespace

// ---------------------------------------------------------------------------
// Public entry points
// ---------------------------------------------------------------------------
char* detail::Fixed_Chars(char* first, double ax, int prec) { return fixed_chars(first, ax, prec); }

Format_Handle Parse(std::string_view format_text) { return cached(format_text); }

const std::string& Last_Error() { return g_error; }

void Clear_Error() { g_error.clear(); }

void Write_Into(std::string& out, const Format_Handle& f, std::span<const Out_Item> items) {
  if (!f) {
    set_error("Format error: no format");
    return;
  }
  Writer w(out, nullptr);
  w.run(*f, items);
}

void Write_Into(std::string& out, std::string_view format_text, std::span<const Out_Item> items) {
  const Format_Handle& f = cached(format_text);
  if (!f) return;
  Write_Into(out, f, items);
}

std::vector<std::string> Write_Records(const Format_Handle& f, std::span<const Out_Item> items,
                                       Record_Tail tail) {
  return Write_Unit_Records(f, items, tail).records;
}

Unit_Records Write_Unit_Records(const Format_Handle& f, std::span<const Out_Item> items,
                                Record_Tail tail) {
  Unit_Records out;
  if (!f) {
    set_error("Format error: no format");
    return out;
  }
  std::string scratch;
  Writer w(scratch, &out.records, tail);
  w.run(*f, items);
  out.last_ends = w.ends_record();
  return out;
}

Unit_Records Write_Unit_Records(std::string_view format_text, std::span<const Out_Item> items,
                                Record_Tail tail) {
  const Format_Handle& f = cached(format_text);
  if (!f) return {};
  return Write_Unit_Records(f, items, tail);
}

std::vector<std::string> Write_Records(std::string_view format_text,
                                       std::span<const Out_Item> items, Record_Tail tail) {
  const Format_Handle& f = cached(format_text);
  if (!f) return {};
  return Write_Records(f, items, tail);
}

int Read_Records(std::span<const std::string_view> records, const Format_Handle& f,
                 std::span<const In_Item> items) {
  if (!f) {
    set_error("Format error: no format");
    return Status_Format_Error;
  }
  Reader r(records);
  return r.run(*f, items);
}

int Read_Records(std::span<const std::string_view> records, std::string_view format_text,
                 std::span<const In_Item> items) {
  const Format_Handle& f = cached(format_text);
  if (!f) return Status_Format_Error;
  return Read_Records(records, f, items);
}

int Read_List_Items(std::string_view rec, std::span<const In_Item> items) {
  std::size_t i = 0, n = rec.size();
  std::size_t next = 0;
  std::string token;
  auto skip_blanks = [&]() {
    while (i < n && (rec[i] == ' ' || rec[i] == '\t')) ++i;
  };
  // After a value: blanks, then at most one comma, then blanks.
  auto skip_separator = [&]() {
    skip_blanks();
    if (i < n && rec[i] == ',') {
      ++i;
      skip_blanks();
    }
  };
  skip_blanks();
  while (next < items.size()) {
    if (i >= n) {
      set_error("End of record while reading item " + std::to_string(next + 1) + " in list input");
      return Status_End;
    }
    if (rec[i] == '/') return 0;
    if (rec[i] == ',') {  // null value
      ++next;
      ++i;
      skip_blanks();
      continue;
    }
    // Optional repeat count r*.
    std::size_t j = i;
    while (j < n && rec[j] >= '0' && rec[j] <= '9') ++j;
    long rep = 1;
    if (j > i && j < n && rec[j] == '*') {
      rep = 0;
      std::from_chars(rec.data() + i, rec.data() + j, rep);
      if (rep <= 0) {
        set_error("Bad repeat count in list input: " + quote(rec.substr(i, j - i + 1)));
        return Status_Bad_Value;
      }
      i = j + 1;
      if (i >= n || is_sep(rec[i])) {  // r* : r null values
        next += static_cast<std::size_t>(rep);
        skip_separator();
        continue;
      }
    }
    // The value text: quoted or up to the next separator.
    bool quoted = false;
    token.clear();
    if (rec[i] == '\'' || rec[i] == '"') {
      char q = rec[i++];
      quoted = true;
      while (true) {
        if (i >= n) {
          set_error("Unterminated character constant in list input");
          return Status_Bad_Value;
        }
        char c = rec[i++];
        if (c == q) {
          if (i < n && rec[i] == q) {
            token += q;
            ++i;
            continue;
          }
          break;
        }
        token += c;
      }
    } else {
      std::size_t s = i;
      while (i < n && !is_sep(rec[i])) ++i;
      token.assign(rec.substr(s, i - s));
    }
    skip_separator();
    for (long r = 0; r < rep && next < items.size(); ++r, ++next) {
      const In_Item& it = items[next];
      if (it.kind == In_Item::Kind::Text) {
        static_cast<std::string*>(it.p)->assign(token);
        continue;
      }
      if (quoted) {
        set_error("Character value for item " + std::to_string(next + 1) + " (" +
                  in_kind_name(it.kind) + ") in list input");
        return Status_Bad_Value;
      }
      if (is_int_kind(it.kind)) {
        long long v = 0;
        // The token holds no blanks: it ends at the first separator.
        if (parse_int_field(token, false, v) != Conv::Ok || !store_integer(it, v)) {
          set_error("Bad integer for item " + std::to_string(next + 1) +
                    " in list input: " + quote(token));
          return Status_Bad_Value;
        }
        continue;
      }
      int s = convert_field(token, it, next + 1, 0, 0, false, false, true, true, "list input");
      if (s != 0) return s;
    }
  }
  return 0;
}

}  // namespace Format_IO
